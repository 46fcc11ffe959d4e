#include "platform/ui/Menu.h"

#include "platform/layers/Layer.h"
#include "platform/ui/TrackingArea.h"
#include "platform/ui/View.h"
#include "support/ManualClockFixture.h"

#include <QApplication>
#include <QColor>
#include <QEnterEvent>
#include <QImage>
#include <QMenu>
#include <QWidget>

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
        addTrackingArea(std::make_unique<TrackingArea>(
            bounds(), TrackingArea::MouseEnteredAndExited | TrackingArea::InVisibleRect, this));
    }
    void mouseEntered(const MouseEvent&) override
    {
        ++entered;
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
    HoverView& hover = *view;
    item->setView(std::move(view));
    menu.addItem(std::move(item));

    menu.popUp({100, 500});
    QMenu* shown = openMenu();
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(menu.isOpen());
    QWidget* host = nullptr;
    for (QWidget* child : shown->findChildren<QWidget*>())
        if (child->isVisible())
            host = child;
    ASSERT_NE(host, nullptr);
    QCoreApplication::processEvents();
    EXPECT_GT(hover.frame().width(), 80) << "stretched to the longer title";
    EXPECT_EQ(hover.frame().width(), host->width());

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
    item.setView(nullptr);
    item.setTitle(QStringLiteral("plain"));
    menu.popUp({10, 10});
    QCoreApplication::processEvents();
    ASSERT_NE(openMenu(), nullptr);
    EXPECT_EQ(openMenu()->actions().size(), 1);
    EXPECT_EQ(openMenu()->actions().front()->text(), "plain");
    menu.close();
}

} // namespace
