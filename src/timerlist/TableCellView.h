#pragma once

#include "platform/graphics/Color.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TrackingArea.h"
#include "platform/ui/View.h"
#include "platform/foundation/Weak.h"
#include "toolkit/ClockView.h"
#include "toolkit/ToolkitViews.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>

namespace platform::foundation {
struct Notification;
class ObserverToken;
}

namespace quillory {

class TableCellView;

// What a row of the timer list asks of the list. Held weakly by the rows: a row that
// outlives the list (fading out, or torn down after it) asks nobody.
class TableCellViewDelegate : public virtual platform::foundation::Weakable {
public:
    virtual ~TableCellViewDelegate() = default;
    // The row's remove button was pressed.
    virtual void didSelectDelete(TableCellView& cell) = 0;
    // The user finished editing the description in `view` (the cell).
    virtual void didSetDescription(platform::ui::View& view, const QString& description) = 0;
};

// "%@ timer" around the full-word span from start to due date.
QString defaultTimerDescription(const QDateTime& from, const QDateTime& to);

// One row of the timer list: a clock turned to the due time, the remaining time, "at"
// and the due time, and the description, editable in place. A remove button shows while
// the pointer is over the row.
class TableCellView : public platform::ui::View {
public:
    static inline const QString nibName = QStringLiteral("TableCellView");
    static constexpr double animationDurationDefault = 0.1;
    // The width the cell is built for; the table gives it its own width.
    static constexpr double defaultWidth = 320;
    static constexpr double height = 71;
    // The remove button: its side, and its room from the row's right edge.
    static constexpr double removeSize = 22;
    static constexpr double rightMargin = 12;
    // Its lower edge above the row's bottom.
    static constexpr double removeBottom = 11;

    // Both colour sets of a row: not yet due, and overdue.
    static platform::graphics::Color dueTextColor();
    static platform::graphics::Color overdueTextColor();
    static platform::graphics::Color dueClockColor();
    static platform::graphics::Color overdueClockColor();

    explicit TableCellView(const platform::graphics::Rect& frame = {});
    ~TableCellView() override;

    // The nib "TableCellView": every outlet connected, the cell the delegate of its
    // description field and the target of its remove button.
    static std::unique_ptr<TableCellView> makeFromNib();

    ClockView* clockView() const { return m_clockView.get(); }
    void setClockView(ClockView* view) { m_clockView = view; }
    platform::ui::Label* timerLabel() const { return m_timerLabel.get(); }
    void setTimerLabel(platform::ui::Label* label) { m_timerLabel = label; }
    platform::ui::Label* absoluteTimeLabel() const { return m_absoluteTimeLabel.get(); }
    void setAbsoluteTimeLabel(platform::ui::Label* label) { m_absoluteTimeLabel = label; }
    platform::ui::Button* removeButton() const { return m_removeButton.get(); }
    void setRemoveButton(platform::ui::Button* button) { m_removeButton = button; }
    platform::ui::TextField* descriptionTextField() const { return m_descriptionTextField.get(); }
    // The cell listens to the field's end of editing.
    void setDescriptionTextField(platform::ui::TextField* field);
    QLRSeparatorView* separatorView() const { return m_separatorView.get(); }
    void setSeparatorView(QLRSeparatorView* view) { m_separatorView = view; }
    TableCellViewDelegate* delegate() const { return m_delegate.get(); }
    // The list sets it each time it hands the cell out.
    void setDelegate(TableCellViewDelegate* delegate) { m_delegate = delegate; }
    double animationDuration() const { return m_animationDuration; }

    // The timer the row was last filled for, by its start and due date: an edit is
    // stored on that timer even if the rows moved while the user typed.
    struct TimerKey {
        QDateTime startDate;
        QDateTime dueDate;
        bool operator==(const TimerKey&) const = default;
    };
    const std::optional<TimerKey>& representedTimer() const { return m_representedTimer; }
    void setRepresentedTimer(std::optional<TimerKey> key) { m_representedTimer = std::move(key); }

    // The column's bound value (the description), when the list is bound to a store's
    // array controller.
    const std::optional<QString>& objectValue() const { return m_objectValue; }
    void setObjectValue(std::optional<QString> value) { m_objectValue = std::move(value); }

    // Tells the delegate of a press on the remove button.
    void removeAction(platform::ui::Button* sender);
    // The description field's end of editing (the notification's object is the field).
    void controlTextDidEndEditing(const platform::foundation::Notification& notification);

    bool allowsVibrancy() const override { return true; }
    void setFrame(const platform::graphics::Rect& frame) override;
    void mouseEntered(const platform::ui::MouseEvent& event) override;
    void mouseExited(const platform::ui::MouseEvent& event) override;

private:
    void layoutOutlets();

    platform::foundation::WeakRef<ClockView> m_clockView;
    platform::foundation::WeakRef<platform::ui::Label> m_timerLabel;
    platform::foundation::WeakRef<platform::ui::Label> m_absoluteTimeLabel;
    platform::foundation::WeakRef<platform::ui::Button> m_removeButton;
    platform::foundation::WeakRef<platform::ui::TextField> m_descriptionTextField;
    platform::foundation::WeakRef<QLRSeparatorView> m_separatorView;
    platform::foundation::WeakRef<TableCellViewDelegate> m_delegate;
    double m_animationDuration = animationDurationDefault;
    std::optional<TimerKey> m_representedTimer;
    std::optional<QString> m_objectValue;
    std::unique_ptr<platform::foundation::ObserverToken> m_endEditingToken;
};

} // namespace quillory
