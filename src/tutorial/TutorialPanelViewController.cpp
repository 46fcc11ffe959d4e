/*
 * Adds the tutorial's own scenery to the panel: a backdrop layer beneath everything, an arrow
 * pointing at the status item and a large label at the arrow's tail. All of it is placed once, in
 * viewDidLoad(), from the status item's frame and the bar's edge, so both must be set before the
 * view is first loaded. Key presses and modifier changes are swallowed, so they do not disturb the
 * run.
 */
#include "tutorial/TutorialPanelViewController.h"

#include "core/QLRLog.h"
#include "platform/foundation/Localized.h"
#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/Path.h"
#include "toolkit/QuilloryAppearance.h"
#include "statusitem/QuilloryStatusItemView.h"

namespace quillory {

using namespace platform::graphics;
using platform::ui::ImageView;
using platform::ui::Label;

namespace {
constexpr Size kArrowSize{205, 120};
}

// The named image has one orientation, which serves the top and right edges. For the bottom and
// left, or when no such image is found, the arrow is drawn, mirrored as needed.
Image TutorialHelper::arrowImage(bool white, platform::ui::ScreenEdge edge)
{
    const bool flipY = edge == platform::ui::ScreenEdge::Bottom;
    const bool flipX = edge == platform::ui::ScreenEdge::Left;
    if (Image named = Image::named(white ? QStringLiteral("TutorialArrowWhite") : QStringLiteral("TutorialArrowBlack"));
        !named.isNull() && !flipX && !flipY)
        return named;
    return Image::drawn(kArrowSize, [white, flipX, flipY](DrawingContext& context, const Rect&) {
        const Color color = white ? Color::white() : Color::black();
        // The shift brings the mirrored drawing back into the box: flipped in x, the tail's 6
        // becomes 205 - 6 = 199; flipped in y, its 8 becomes 120 - 8 = 112.
        context.concat(AffineTransform::translation(flipX ? kArrowSize.width : 0, flipY ? kArrowSize.height : 0));
        context.concat(AffineTransform::scale(flipX ? -1 : 1, flipY ? -1 : 1));
        // From just right of the label's end, bowing down and up to the status item's
        // lower left corner; the head lies along the curve's last direction.
        const Point tail(6, 8);
        const Point tip(201, 116);
        const Point control(150, 10);
        const Path curve = Path::Builder().moveTo(tail).quadTo(control, tip).build();
        context.stroke(curve, color, 3.0, LineCap::Round, LineJoin::Round);
        // A quadratic curve arrives at its end along the line from the control point. Here that is
        // (51, 106), about 117.6 long, so u is about (0.43, 0.90).
        const Point dir = tip - control;
        const double len = std::hypot(dir.x, dir.y);
        const Point u(dir.x / len, dir.y / len);
        // The perpendicular to u. The head's base lies 16 points back from the tip, near (194.1,
        // 101.6), and its corners 8 points to either side of that along n.
        const Point n(-u.y, u.x);
        const double head = 16, half = 8;
        const Point base(tip.x - u.x * head, tip.y - u.y * head);
        const Path arrowHead = Path::Builder()
                                   .moveTo(tip)
                                   .lineTo(Point(base.x + n.x * half, base.y + n.y * half))
                                   .lineTo(Point(base.x - n.x * half, base.y - n.y * half))
                                   .close()
                                   .build();
        context.fill(arrowHead, color);
    });
}

std::unique_ptr<ImageView> TutorialHelper::makeArrowImageView(platform::ui::ScreenEdge edge)
{
    // The theme is read once, when the view is made: a white arrow for dark, a black one
    // otherwise. A later theme change does not swap the image.
    const bool dark = QuilloryAppearance::sharedInstance().theme() == QuilloryAppearanceTheme::dark;
    auto view = std::make_unique<ImageView>(arrowImage(dark, edge), Rect(Point(), kArrowSize));
    view->setIdentifier(QStringLiteral("TutorialArrow"));
    view->setHitTestingEnabled(false);
    return view;
}

// Made on first use, so viewDidLoad() and the tutorial get the same layer whichever asks first. It
// starts clear, as the tutorial's first fade expects.
platform::layers::Layer& TutorialPanelViewController::backdropLayer()
{
    if (!m_backdropLayer) {
        m_backdropLayer = platform::layers::Layer::make();
        m_backdropLayer->setName(QStringLiteral("backdrop"));
        m_backdropLayer->setBackgroundColor(Color::clear());
    }
    return *m_backdropLayer;
}

void TutorialPanelViewController::viewDidLoad()
{
    PanelViewController::viewDidLoad();
    platform::ui::View& root = view();
    // Index 0 puts the backdrop under the root's other sublayers, so it dims what is behind the
    // scene and not the scene itself.
    root.layer().insertSublayer(backdropLayer().shared(), 0);

    const Rect s = statusItemView().frame();
    const platform::ui::ScreenEdge bar = edge();
    auto arrow = TutorialHelper::makeArrowImageView(bar);
    // With a top bar and the item's frame at (1000, 870), the 205 by 120 box goes to (795, 750),
    // its upper right corner touching the item's lower left one.
    const Size box = arrow->frame().size;
    // Its box's corner at the status item's nearest corner, the box on the screen's side.
    if (bar == platform::ui::ScreenEdge::Bottom)
        arrow->setFrameOrigin(Point(s.x() - box.width, s.maxY()));
    else if (bar == platform::ui::ScreenEdge::Left)
        arrow->setFrameOrigin(Point(s.maxX(), s.y() - box.height));
    else
        arrow->setFrameOrigin(Point(s.x() - box.width, s.y() - box.height));

    auto label = std::make_unique<Label>(platform::foundation::localized(QStringLiteral("Drag & Drop"),
                                                                         QStringLiteral("Tutorial Text")));
    label->setIdentifier(QStringLiteral("TutorialText"));
    label->setFont(Font::system(48));
    label->setTextColor(Color::system(SystemColor::Label));
    label->setHitTestingEnabled(false);
    // After the text and font are set and before the size is read below: the width depends on the
    // translation.
    label->sizeToFit();
    // The label where the arrow's tail begins, its middle 4 points inside the box's edge.
    const Rect a = arrow->frame();
    // For a box at (795, 750) under a top bar, a label of 300 by 58 goes to (495, 725): it ends
    // where the box begins and its middle is at 754, 4 points above the box's lower edge.
    const Size l = label->frame().size;
    if (bar == platform::ui::ScreenEdge::Bottom)
        label->setFrameOrigin(Point(a.x() - l.width, a.maxY() - l.height * 0.5 - 4.0));
    else if (bar == platform::ui::ScreenEdge::Left)
        label->setFrameOrigin(Point(a.maxX(), a.y() - l.height * 0.5 + 4.0));
    else
        label->setFrameOrigin(Point(a.x() - l.width, a.y() - l.height * 0.5 + 4.0));

    // Last, since the moves leave both local pointers empty and the placing above needs them. The
    // root view owns the two views from here; the members only give the tutorial a way to reach
    // them for its fades.
    m_arrowImageView = &root.addSubview(std::move(arrow));
    m_tutorialText = &root.addSubview(std::move(label));
}

Rect TutorialPanelViewController::statusItemRectInWindow()
{
    window();
    return PanelViewController::statusItemRectInWindow();
}

void TutorialPanelViewController::keyDown(const platform::ui::KeyEvent&)
{
    // Nothing: the tutorial plays to its end whatever is pressed.
}

void TutorialPanelViewController::flagsChanged(const platform::ui::KeyEvent&)
{
    // Modifiers choose a real drag's snapping; the simulated one has none.
}

} // namespace quillory
