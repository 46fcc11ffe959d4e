#include "platform/ui/Menu.h"

#include "platform/ui/Screen.h"
#include "platform/ui/TrackingArea.h"
#include "platform/ui/View.h"
#include "platform/ui/Weak.h"

#include <QEnterEvent>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QWidget>
#include <QWidgetAction>

#include <cmath>

namespace platform::ui {

namespace {

// Shows a hosted view in a menu: draws it at the menu's width and passes the pointer
// entering and leaving on to its tracking areas.
class HostedViewWidget final : public QWidget {
public:
    explicit HostedViewWidget(View& view) : m_view(&view)
    {
        setMouseTracking(true);
        setAttribute(Qt::WA_Hover);
    }

    QSize sizeHint() const override
    {
        View* view = m_view.get();
        if (!view)
            return {};
        return {int(std::ceil(view->frame().width())), int(std::ceil(view->frame().height()))};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        View* view = m_view.get();
        if (!view)
            return;
        const QImage image = view->renderToImage(devicePixelRatioF());
        QPainter painter(this);
        painter.drawImage(QRectF(QPointF(0, 0), QSizeF(width(), height())), image);
    }
    void resizeEvent(QResizeEvent*) override
    {
        // As wide as the menu.
        if (View* view = m_view.get())
            view->setFrameSize({double(width()), view->frame().height()});
    }
    void enterEvent(QEnterEvent*) override { tell(MouseEvent::Type::MouseEntered); }
    void leaveEvent(QEvent*) override { tell(MouseEvent::Type::MouseExited); }

private:
    void tell(MouseEvent::Type type)
    {
        View* view = m_view.get();
        if (!view)
            return;
        MouseEvent event;
        event.type = type;
        event.locationOnScreen = Screens::fromQtGlobal(QCursor::pos());
        // Copied first: an owner may change the view's areas while it hears the event.
        std::vector<WeakRef<TrackingAreaOwner>> owners;
        for (const auto& area : view->trackingAreas())
            if (area->has(TrackingArea::MouseEnteredAndExited) && area->owner())
                owners.emplace_back(area->owner());
        for (auto& owner : owners) {
            if (TrackingAreaOwner* o = owner.get())
                type == MouseEvent::Type::MouseEntered ? o->mouseEntered(event) : o->mouseExited(event);
        }
        update();
    }

    WeakRef<View> m_view;
};

} // namespace

struct Menu::Impl {
    std::unique_ptr<QMenu> menu;
    std::vector<QAction*> actions;
};

MenuItem::MenuItem(const QString& title) : m_title(title) {}

MenuItem::~MenuItem() = default;

void MenuItem::setTitle(const QString& title)
{
    m_title = title;
    if (m_menu)
        m_menu->itemChanged(*this);
}

void MenuItem::setView(std::unique_ptr<View> view)
{
    m_view = std::move(view);
    if (m_menu)
        m_menu->itemChanged(*this);
}

Menu::Menu(const QString& title) : m_title(title), d(std::make_unique<Impl>())
{
    d->menu = std::make_unique<QMenu>();
    d->menu->setTitle(title);
    d->menu->setObjectName(QStringLiteral("QuilloryMenu"));
}

Menu::~Menu()
{
    d->menu->close();
    // The hosted widgets go before the views they draw.
    d->menu.reset();
}

MenuItem& Menu::addItem(std::unique_ptr<MenuItem> item)
{
    MenuItem& added = *item;
    added.m_menu = this;
    m_items.push_back(std::move(item));
    d->actions.push_back(nullptr);
    itemChanged(added);
    return added;
}

void Menu::itemChanged(MenuItem& item)
{
    std::size_t index = 0;
    while (index < m_items.size() && m_items[index].get() != &item)
        ++index;
    if (index == m_items.size())
        return;
    QAction* before = index + 1 < d->actions.size() ? d->actions[index + 1] : nullptr;
    if (QAction* old = d->actions[index]) {
        d->menu->removeAction(old);
        old->deleteLater();
    }
    QAction* action = nullptr;
    if (View* view = item.view()) {
        auto* widgetAction = new QWidgetAction(d->menu.get());
        widgetAction->setDefaultWidget(new HostedViewWidget(*view));
        action = widgetAction;
    } else {
        action = new QAction(item.title(), d->menu.get());
    }
    d->menu->insertAction(before, action);
    d->actions[index] = action;
}

void Menu::popUp(graphics::Point location)
{
    d->menu->popup(Screens::toQtGlobal(location).toPoint());
}

void Menu::close()
{
    d->menu->close();
}

bool Menu::isOpen() const
{
    return d->menu->isVisible();
}

} // namespace platform::ui
