/*
 * Pops up Menu objects and compares the QMenu that Qt then shows with the model behind it. The
 * tests fill a menu, call popUp(), look the QMenu up among the application's top-level widgets and
 * read its actions, palette or position. Input arrives as Qt events sent to the hosting widget, as
 * a triggered QAction or as a MouseEvent given to popUpContextMenu(). The menu owns its items, so
 * the tests keep references or weak handles to them, and they close the menu at the end so that
 * the next lookup cannot pick up an old one.
 */
#include "platform/ui/Menu.h"

#include "platform/layers/Layer.h"
#include "platform/ui/TrackingArea.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "platform/ui/Screen.h"
#include "support/ManualClockFixture.h"

#include <QApplication>
#include <QColor>
#include <QEnterEvent>
#include <QImage>
#include <QMenu>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

using namespace platform::ui;
using platform::graphics::Color;
using platform::graphics::Rect;

namespace {

// A view that turns red while the pointer is over it.
class HoverView final : public View {
public:
    HoverView() : View(Rect(0, 0, 80, 20))
    {
        // The rect passed here is the initial 80 by 20, while the menu later widens the view; the
        // test's enter event at (5, 5) lies inside both.
        addTrackingArea(std::make_unique<TrackingArea>(
            bounds(), TrackingArea::MouseEnteredAndExited | TrackingArea::InVisibleRect, this));
    }
    void mouseEntered(const MouseEvent&) override
    {
        ++entered;
        // The colour goes on the layer, so the test can tell from the drawn pixels that the event
        // arrived and that the view itself was painted.
        layer().setBackgroundColor(Color::rgb(1, 0, 0));
    }
    void mouseExited(const MouseEvent&) override
    {
        ++exited;
        layer().setBackgroundColor(std::nullopt);
    }
    int entered = 0;
    int exited = 0;
};

// Returns the first visible QMenu, or null if none is shown, which is why callers assert on the
// result first. With two menus open the choice would depend on the widget order, so tests keep one
// open at a time.
QMenu* openMenu()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* menu = qobject_cast<QMenu*>(w); menu && menu->isVisible())
            return menu;
    return nullptr;
}

class MenuTest : public testsupport::ManualClockTest {};

TEST_F(MenuTest, AHostedViewIsAsWideAsTheMenuAndHearsThePointer)
{
    Menu menu(QStringLiteral("m"));
    menu.addItem(std::make_unique<MenuItem>(QStringLiteral("A much longer title than the view is wide")));
    auto item = std::make_unique<MenuItem>();
    auto view = std::make_unique<HoverView>();
    // The reference is taken before the move, as the unique_ptr is null afterwards; the view lives
    // on, owned by the item.
    HoverView& hover = *view;
    item->setView(std::move(view));
    menu.addItem(std::move(item));

    menu.popUp({100, 500});
    QMenu* shown = openMenu();
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(menu.isOpen());
    QWidget* host = nullptr;
    // The search covers all descendants and the last visible one wins, so this menu must hold a
    // single hosted view for the result to be clear.
    for (QWidget* child : shown->findChildren<QWidget*>())
        if (child->isVisible())
            host = child;
    ASSERT_NE(host, nullptr);
    // Pending show and layout events are delivered before the widths are read.
    QCoreApplication::processEvents();
    EXPECT_GT(hover.frame().width(), 80) << "stretched to the longer title";
    EXPECT_EQ(hover.frame().width(), host->width());

    // The event is sent straight to the host, so the real pointer's place does not matter, and
    // sendEvent() returns after delivery, so the count can be read at once.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(host, &enter);
    EXPECT_EQ(hover.entered, 1);
    const QImage drawn = host->grab().toImage();
    EXPECT_EQ(drawn.pixelColor(drawn.width() / 2, drawn.height() / 2), QColor(255, 0, 0)) << "the view's own drawing";

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(host, &leave);
    EXPECT_EQ(hover.exited, 1);

    menu.close();
    EXPECT_FALSE(menu.isOpen());
}

TEST_F(MenuTest, AnItemWithoutItsViewShowsItsTitle)
{
    Menu menu;
    MenuItem& item = menu.addItem(std::make_unique<MenuItem>(QStringLiteral("t")));
    item.setView(std::make_unique<HoverView>());
    // Taking the view away must bring the item back to a plain title, including one set after the
    // removal.
    item.setView(nullptr);
    item.setTitle(QStringLiteral("plain"));
    menu.popUp({10, 10});
    QCoreApplication::processEvents();
    ASSERT_NE(openMenu(), nullptr);
    // One action, not two: nothing of the hosted view's entry may remain beside the titled one.
    EXPECT_EQ(openMenu()->actions().size(), 1);
    EXPECT_EQ(openMenu()->actions().front()->text(), "plain");
    menu.close();
}

TEST_F(MenuTest, ItemsShowTheirTitleEnablingStateSeparatorsAndSubmenus)
{
    Menu menu;
    MenuItem& on = menu.addItem(std::make_unique<MenuItem>(QStringLiteral("On")));
    on.setState(MenuItem::State::On);
    menu.addItem(MenuItem::separator());
    MenuItem& off = menu.addItem(std::make_unique<MenuItem>(QStringLiteral("Disabled")));
    off.setEnabled(false);
    MenuItem& parent = menu.addItem(std::make_unique<MenuItem>(QStringLiteral("More")));
    auto sub = std::make_unique<Menu>();
    sub->addItem(std::make_unique<MenuItem>(QStringLiteral("Inner")));
    parent.setSubmenu(std::move(sub));
    on.setTitle(QStringLiteral("On!")); // rebuilt in place, the order kept

    menu.popUp({10, 10});
    QMenu* shown = openMenu();
    ASSERT_NE(shown, nullptr);
    const auto actions = shown->actions();
    // Asserted rather than expected, because the indexes below would run past the end of a shorter
    // list. The separator counts as an action of its own.
    ASSERT_EQ(actions.size(), 4);
    EXPECT_EQ(actions[0]->text(), "On!");
    EXPECT_TRUE(actions[0]->isChecked());
    EXPECT_TRUE(actions[1]->isSeparator());
    EXPECT_EQ(actions[2]->text(), "Disabled");
    EXPECT_FALSE(actions[2]->isEnabled());
    EXPECT_EQ(actions[3]->text(), "More");
    ASSERT_NE(actions[3]->menu(), nullptr);
    EXPECT_EQ(actions[3]->menu()->actions().front()->text(), "Inner");
    // The model must read the same after the QMenu has been built from it.
    EXPECT_EQ(on.state(), MenuItem::State::On);
    EXPECT_FALSE(off.isEnabled());
    menu.close();
}

TEST_F(MenuTest, AChosenItemSendsItselfAndADisabledOneNothing)
{
    Menu menu;
    std::vector<MenuItem*> senders;
    MenuItem& a = menu.addItem(std::make_unique<MenuItem>(QStringLiteral("A"), [&](MenuItem& s) { senders.push_back(&s); }));
    MenuItem& b = menu.addItem(std::make_unique<MenuItem>(QStringLiteral("B"), [&](MenuItem& s) { senders.push_back(&s); }));
    b.setEnabled(false);
    menu.popUp({10, 10});
    QMenu* shown = openMenu();
    ASSERT_NE(shown, nullptr);
    shown->actions()[0]->trigger();
    // This call bypasses the QMenu, where a disabled action would not fire anyway, so it shows
    // that the item itself refuses while disabled.
    b.performAction();
    EXPECT_EQ(senders, std::vector<MenuItem*>{&a});
    menu.close();
}

TEST_F(MenuTest, ARemovedItemIsDestroyedAndItsHandlesReadEmpty)
{
    Menu menu;
    MenuItem& keep = menu.addItem(std::make_unique<MenuItem>(QStringLiteral("Keep")));
    MenuItem& gone = menu.addItem(std::make_unique<MenuItem>(QStringLiteral("Gone")));
    platform::foundation::WeakRef<MenuItem> handle(&gone);
    // It removes itself from inside its own action.
    MenuItem& self = menu.addItem(std::make_unique<MenuItem>(QStringLiteral("Self")));
    // The callback removes the item whose action is running, so performing an action has to cope
    // with its item going away. The weak handle below shows that it is gone by the time trigger()
    // returns.
    self.setAction([&menu](MenuItem& sender) { menu.remove(&sender); });
    platform::foundation::WeakRef<MenuItem> selfHandle(&self);

    EXPECT_TRUE(menu.contains(&gone));
    menu.remove(&gone);
    EXPECT_FALSE(handle);
    // The handle gives null by now, so this also checks that contains() answers false for null.
    EXPECT_FALSE(menu.contains(handle.get()));
    menu.popUp({10, 10});
    QMenu* shown = openMenu();
    ASSERT_NE(shown, nullptr);
    // The last action is "Self", as it was added last and "Gone" was removed before the menu
    // opened.
    shown->actions().back()->trigger();
    EXPECT_FALSE(selfHandle);
    // The item is already destroyed here, but the QMenu's actions are counted after queued events
    // have run.
    QCoreApplication::processEvents();
    ASSERT_EQ(shown->actions().size(), 1);
    EXPECT_EQ(shown->actions().front()->text(), "Keep");
    ASSERT_EQ(menu.items().size(), 1u);
    EXPECT_EQ(menu.items().front().get(), &keep);
    menu.remove(&gone); // no longer there: nothing happens
    menu.close();
}

TEST_F(MenuTest, TheHighlightIsTheSelectedMenuItemColour)
{
    Menu menu;
    menu.addItem(std::make_unique<MenuItem>(QStringLiteral("A")));
    menu.popUp({10, 10});
    QMenu* shown = openMenu();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->palette().color(QPalette::Highlight),
              Color::system(platform::graphics::SystemColor::SelectedMenuItem).toQColor());
    EXPECT_EQ(shown->palette().color(QPalette::HighlightedText),
              Color::system(platform::graphics::SystemColor::SelectedMenuItemText).toQColor());
    menu.close();
}

// Puts a borderless window with a small button view on a fake 1000 by 800 screen, so that menu
// positions can be computed exactly.
class ContextMenuTest : public MenuTest {
protected:
    ContextMenuTest()
    {
        screens.screens = {{QRect(0, 0, 1000, 800), 1.0, QStringLiteral("fake")}};
        window.setContentView(std::make_unique<View>(Rect(0, 0, 200, 100)));
        button = &window.contentView()->addSubview(std::make_unique<View>(Rect(150, 70, 30, 20)));
        window.orderFront();
        menu.addItem(std::make_unique<MenuItem>(QStringLiteral("A")));
        menu.setAccessibilityIdentifier(QStringLiteral("ActionMenu"));
    }
    // Runs before the members are destroyed, so the menu closes while the window and the button
    // still exist, even after a failed assertion.
    ~ContextMenuTest() override { menu.close(); }

    QPoint shownAt()
    {
        QCoreApplication::processEvents();
        QMenu* shown = openMenu();
        // The fallback (-1, -1) makes a comparison fail when no menu is open, instead of
        // dereferencing null.
        return shown ? shown->pos() : QPoint(-1, -1);
    }

    // The declaration order matters: scope refers to screens and so comes after it, and the window
    // is built after both and destroyed before them. The screen list itself is filled in the
    // constructor body, before the window is ordered front.
    FakeScreenSource screens;
    ScopedScreenSource scope{screens};
    Window window{Rect(300, 200, 200, 100), WindowStyle::borderless};
    View* button = nullptr;
    Menu menu;
};

TEST_F(ContextMenuTest, OpensAtTheEventTransientForTheViewsWindow)
{
    MouseEvent click;
    click.type = MouseEvent::Type::LeftMouseDown;
    click.window = &window;
    // This point lies inside the button, but away from its corner, so the result tells the event's
    // place, (460, 520), from the button's lower left, (450, 530).
    click.locationInWindow = {160, 80};
    popUpContextMenu(menu, click, button);
    ASSERT_TRUE(menu.isOpen());
    // Window at y-up (300, 200) of 100 high on an 800 high screen: its content's
    // (160, 80) is Qt's (460, 800 - 280).
    EXPECT_EQ(shownAt(), QPoint(460, 520));
    QMenu* shown = openMenu();
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(shown->windowHandle(), nullptr);
    EXPECT_EQ(shown->windowHandle()->transientParent(), window.qtWindow());
    EXPECT_EQ(shown->accessibleName(), "ActionMenu");
}

TEST_F(ContextMenuTest, WithoutAWindowItOpensBelowTheViewAndWithoutAnEventNot)
{
    // A default MouseEvent, with no type set, counts as no event, so the menu stays closed
    // although a view is given.
    popUpContextMenu(menu, MouseEvent{}, button);
    EXPECT_FALSE(menu.isOpen());

    MouseEvent synthetic;
    // With a type but no window, the event is accepted, but its location cannot be used, so the
    // view decides the place.
    synthetic.type = MouseEvent::Type::LeftMouseUp;
    popUpContextMenu(menu, synthetic, button);
    ASSERT_TRUE(menu.isOpen());
    // The button's lower left: y-up (450, 270), Qt's (450, 530).
    EXPECT_EQ(shownAt(), QPoint(450, 530));
}

} // namespace
