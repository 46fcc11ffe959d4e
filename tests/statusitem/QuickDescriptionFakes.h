/*
 * Plain doubles for gesture and window tests, with no real text field or drag oval behind them.
 * FakeContent keeps text, title and date in members and reports typing to its owner. FakePanel
 * turns dragTo() into a date and a cancel flag, and finishes a release 0.3 s later through the
 * main queue. RecordingDelegate adds one word to a list per callback, so a test can compare the
 * order of calls as well as their values.
 */
#pragma once

// Stand-ins for the quick-description content and the drag panel, and a delegate
// that records what reaches it.

#include "platform/foundation/Clock.h"
#include "platform/foundation/MainQueue.h"
#include "platform/ui/Events.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "statusitem/QuickDescriptionViewController.h"
#include "statusitem/QuilloryController.h"

#include <QStringList>

namespace testsupport {

class FakeContent final : public quillory::QuickDescriptionContent {
public:
    platform::ui::ViewController controller;
    // Not owned, and null until setWindowController() is called; type() dereferences it, so the
    // content must belong to a window controller first.
    quillory::QuickDescriptionWindowController* owner = nullptr;
    std::optional<QDateTime> date;
    QString text;
    QString title = QStringLiteral("Close");

    // The real content's container view, which anchors its layer at the centre.
    FakeContent()
    {
        controller.setView(std::make_unique<quillory::QuickDescriptionView>(platform::graphics::Rect(0, 0, 260, 150)));
    }
    platform::ui::ViewController& viewController() override { return controller; }
    void setWindowController(quillory::QuickDescriptionWindowController* c) override { owner = c; }
    void setDate(const std::optional<QDateTime>& d) override { date = d; }
    QString descriptionText() const override { return text; }
    void clearDescription() override { text.clear(); }
    QString saveButtonTitle() const override { return title; }
    void setSaveButtonTitle(const QString& t) override { title = t; }

    // What the real content does on a key press in its field.
    void type(const QString& characters)
    {
        // The text grows before the owner is told, so an owner that reads descriptionText() during
        // the call sees the new characters.
        text += characters;
        owner->quickDescriptionDidShowActivity();
    }
};

class FakePanel final : public quillory::GesturePanel {
public:
    platform::ui::Window window{platform::graphics::Rect(0, 0, 800, 600), platform::ui::WindowStyle::borderless};
    // Starts at y 578 and is 22 high, so its top is at 600, the top edge of a 600-high screen.
    platform::ui::Window iconWindow{platform::graphics::Rect(700, 578, 21, 22), platform::ui::WindowStyle::borderless};
    // Points into the view that iconWindow owns; it holds as long as that content view is not
    // replaced.
    platform::ui::View* icon = nullptr;
    std::optional<QDateTime> date;
    // Starts as true, so a release without any dragTo() counts as cancelled.
    bool cancel = true;
    // Escape ended the drag: the real panel ignores the release that follows.
    bool escaped = false;
    QStringList calls;

    FakePanel()
    {
        iconWindow.setContentView(std::make_unique<platform::ui::View>(platform::graphics::Rect(0, 0, 21, 22)));
        icon = iconWindow.contentView();
    }

    // A drag this far below the press point gives this date (a real panel maps it).
    void dragTo(double below, const QDateTime& due)
    {
        // 50 itself still cancels: 20 gives true, 200 gives false. The date is stored in both
        // cases, so the flag and not a missing date marks a cancelled gesture.
        cancel = below <= 50;
        date = due;
    }

    void didMouseDown(const platform::ui::MouseEvent&) override
    {
        calls << "down";
        // A press wipes the previous gesture's date and flag, even while that gesture's completion
        // is still waiting in the queue. Whoever needs the old date in the completion must have
        // read it before this press.
        date.reset();
        cancel = true;
        escaped = false;
    }
    void didMouseDragged(const platform::ui::MouseEvent&) override { calls << "dragged"; }
    void showWindowAndStartDrag() override { calls << "show"; }
    bool ignoresRelease() const override { return escaped; }
    void didMouseUp(const platform::ui::MouseEvent&, std::function<void()> completion) override
    {
        calls << "up";
        // The release is still recorded as "up", but the completion is dropped and never runs.
        if (escaped)
            return;
        // The oval slides home and springs out before the completion runs.
        platform::foundation::MainQueue::asyncAfter(0.3, std::move(completion));
    }
    std::optional<QDateTime> deliveryDate() const override { return date; }
    bool cancelTimer() const override { return cancel; }
    platform::ui::Window* panelWindow() override { return &window; }
    platform::ui::View& statusItemView() override { return *icon; }
};

class RecordingDelegate final : public quillory::QuilloryControllerDelegate {
public:
    struct Created {
        QString title;
        QDateTime start, due;
    };
    std::vector<Created> created;
    QStringList saved;
    QStringList calls;

    void quilloryControllerDidCreateReminderWithTitle(quillory::QuilloryController&, const QString& title,
                                                      const QDateTime& start, const QDateTime& due) override
    {
        // The word gives the place of this call among the others, while `created` holds the
        // values.
        calls << "create";
        created.push_back({title, start, due});
    }
    void quilloryControllerWillCreateReminder(quillory::QuilloryController&) override { calls << "willCreate"; }
    void quickDescriptionDidSaveDescription(quillory::QuickDescriptionWindowController&, const QString& text) override
    {
        calls << "save";
        saved << text;
    }
    void quickDescriptionDidCancelReminder(quillory::QuickDescriptionWindowController&) override { calls << "cancel"; }
    void quickDescriptionWillDismiss(quillory::QuickDescriptionWindowController&) override { calls << "willDismiss"; }
    void quickDescriptionDidDismiss(quillory::QuickDescriptionWindowController&) override { calls << "didDismiss"; }
};

} // namespace testsupport
