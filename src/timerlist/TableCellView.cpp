/*
 * Builds a row of the timer list, places its parts for the current width, fades the remove button
 * with the pointer and forwards presses and finished edits to the delegate. makeFromNib() creates
 * the subviews and connects them; the cell refers to them weakly, so layout, hover and edit
 * handling cope with a missing part. Texts, colours and the represented timer are set from
 * outside, by the list that hands the cell out.
 */
#include "timerlist/TableCellView.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Path.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "toolkit/ClockView.h"
#include "toolkit/QLRFont.h"
#include "toolkit/TimeFormatter.h"
#include "toolkit/ToolkitViews.h"

namespace quillory {

using namespace platform::graphics;
using platform::ui::Button;
using platform::ui::Label;
using platform::ui::TextField;

namespace {
// The nib's geometry (y-up, in a cell of defaultWidth × height).
constexpr double clockSize = 40;
constexpr double clockX = 14;
// The clock ends at 14 + 40 = 54, which leaves 12 points before the texts.
constexpr double textX = 66;
constexpr double absoluteWidth = 84;

Image removeButtonImage()
{
    return Image::drawn(Size(16, 16), [](DrawingContext& context, const Rect& rect) {
        const Color grey(0.55, 0.55, 0.58, 1.0);
        context.fill(Path::ellipse(rect.insetBy(1, 1)), grey);
        // In a 16-point square the disc is 14 points across and the cross runs from 5 to 11 on
        // both axes, well inside it.
        const Rect cross = rect.insetBy(5, 5);
        context.stroke(Path::line(cross.origin, Point(cross.maxX(), cross.maxY())), Color::white(), 1.6);
        context.stroke(Path::line(Point(cross.minX(), cross.maxY()), Point(cross.maxX(), cross.minY())), Color::white(), 1.6);
    });
}
} // namespace

QString defaultTimerDescription(const QDateTime& from, const QDateTime& to)
{
    return TimeFormatter::defaultTimerTitle(from, to);
}

Color TableCellView::dueTextColor() { return Color::rgb(0.23, 0.23, 0.26, 1.0); }
Color TableCellView::overdueTextColor() { return Color::system(SystemColor::SecondaryLabel); }
Color TableCellView::dueClockColor() { return Color::rgb(0.23, 0.23, 0.26, 1.0); }
Color TableCellView::overdueClockColor() { return Color::rgb(0.85, 0.85, 0.85, 1.0); }

TableCellView::TableCellView(const Rect& frame)
    : View(frame)
{
}

// Defined here because the header only forward-declares ObserverToken, and destroying the
// unique_ptr to it needs the complete type.
TableCellView::~TableCellView() = default;

std::unique_ptr<TableCellView> TableCellView::makeFromNib()
{
    auto cell = std::make_unique<TableCellView>(Rect(0, 0, defaultWidth, height));
    auto& clock = cell->addSubview(std::make_unique<ClockView>(Rect(clockX, (height - clockSize) / 2, clockSize, clockSize)));
    auto& timer = cell->addSubview(std::make_unique<Label>());
    timer.setFont(QLRFont::fontOfSize(15, QLRFontWeight::QLRFontWeightMedium));
    timer.setIdentifier(QStringLiteral("timerLabel"));
    auto& absolute = cell->addSubview(std::make_unique<Label>());
    absolute.setFont(QLRFont::fontOfSize(13, QLRFontWeight::QLRFontWeightRegular));
    absolute.setAlignment(platform::ui::TextAlignment::Right);
    absolute.setIdentifier(QStringLiteral("absoluteTimeLabel"));
    auto& field = cell->addSubview(std::make_unique<TextField>());
    field.setFont(QLRFont::fontOfSize(13, QLRFontWeight::QLRFontWeightRegular));
    field.setBordered(false);
    field.setIdentifier(QStringLiteral("descriptionTextField"));
    auto& remove = cell->addSubview(std::make_unique<Button>());
    remove.setBordered(false);
    remove.setImage(removeButtonImage());
    remove.setImagePosition(platform::ui::ImagePosition::ImageOnly);
    remove.setIdentifier(QStringLiteral("removeButton"));
    // Shown by the pointer entering the row.
    remove.setHidden(true);
    auto& separator = cell->addSubview(std::make_unique<QLRSeparatorView>());
    separator.setIdentifier(QStringLiteral("separatorView"));

    // The lambda needs the cell's own address: the unique_ptr is moved out to the caller, while
    // the object stays where it is.
    TableCellView* self = cell.get();
    remove.setAction([self](Button& sender) { self->removeAction(&sender); });
    cell->setClockView(&clock);
    cell->setTimerLabel(&timer);
    cell->setAbsoluteTimeLabel(&absolute);
    // More than a plain setter: this also starts listening for the field's end of editing.
    cell->setDescriptionTextField(&field);
    cell->setRemoveButton(&remove);
    cell->setSeparatorView(&separator);
    // The labels, field, button and separator were made without frames. The layout skips
    // unconnected outlets, so it has to come after the setters.
    cell->layoutOutlets();
    return cell;
}

void TableCellView::setDescriptionTextField(TextField* field)
{
    m_descriptionTextField = field;
    // The cell listens to one field at a time: the old observation ends before a new one starts,
    // and a null field leaves none.
    m_endEditingToken.reset();
    if (!field)
        return;
    m_endEditingToken = std::make_unique<platform::foundation::ObserverToken>(
        platform::foundation::NotificationCenter::defaultCenter().addObserver(
            TextField::didEndEditingNotification, field,
            [this](const platform::foundation::Notification& n) { controlTextDidEndEditing(n); }));
}

void TableCellView::setFrame(const Rect& frame)
{
    // The base class must take the new frame first, since the layout reads bounds().
    View::setFrame(frame);
    layoutOutlets();
}

void TableCellView::layoutOutlets()
{
    const double w = bounds().width();
    // At the default width of 320, right is 308: the timer label spans 66 to 220 and the due time
    // 224 to 308; the description spans 64 to 282 and the button 286 to 308. The max() calls keep
    // widths from going negative in a very narrow row.
    const double right = w - rightMargin;
    // Remaining time and due time share the upper line; the description and, on hover,
    // the remove button the lower one.
    if (auto* label = timerLabel())
        label->setFrame(Rect(textX, 38, std::max(0.0, right - absoluteWidth - 4 - textX), 20));
    if (auto* label = absoluteTimeLabel())
        label->setFrame(Rect(right - absoluteWidth, 39, absoluteWidth, 18));
    if (auto* field = descriptionTextField())
        field->setFrame(Rect(textX - 2, 11, std::max(0.0, right - removeSize - 4 - textX + 2), 22));
    if (auto* button = removeButton())
        button->setFrame(Rect(right - removeSize, removeBottom, removeSize, removeSize));
    // Starts level with the texts but ignores the right margin, running to the row's edge.
    if (auto* separator = separatorView())
        separator->setFrame(Rect(textX, 0, std::max(0.0, w - textX), 1));
}

void TableCellView::removeAction(Button*)
{
    if (TableCellViewDelegate* delegate = m_delegate.get())
        delegate->didSelectDelete(*this);
}

void TableCellView::controlTextDidEndEditing(const platform::foundation::Notification& notification)
{
    TextField* field = descriptionTextField();
    TableCellViewDelegate* delegate = m_delegate.get();
    // A field that is being taken out of its row can still end its editing; with no superview
    // there is no row to report, so the text is dropped.
    if (!field || notification.object != field || !field->superview() || !delegate)
        return;
    delegate->didSetDescription(*field->superview(), field->stringValue());
}

// Always towards full or no opacity: an exit and a quick re-entry must not leave the
// button shown at the alpha of a fade that was cut short.
void TableCellView::mouseEntered(const platform::ui::MouseEvent&)
{
    Button* button = removeButton();
    if (!button)
        return;
    // Only a hidden button starts from zero. One caught halfway through a fade out goes on from
    // the opacity it has.
    if (button->isHidden()) {
        button->setAlphaValue(0);
        button->setHidden(false);
    }
    button->animateAlphaValue(1.0, m_animationDuration);
}

void TableCellView::mouseExited(const platform::ui::MouseEvent&)
{
    Button* button = removeButton();
    if (!button)
        return;
    // The completion may run after the row and its button are gone, hence the weak reference. It
    // hides the button only after a fade reported as finished; hiding after an interrupted one
    // would take the button away from under a pointer that has come back.
    platform::foundation::WeakRef<Button> weak(button);
    button->animateAlphaValue(0.0, m_animationDuration, platform::layers::TimingFunction::easeInEaseOut(),
        [weak](bool finished) {
            if (Button* b = weak.get(); b && finished)
                b->setHidden(true);
        });
}

} // namespace quillory
