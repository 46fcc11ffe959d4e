#include "platform/ui/Menu.h"

#include "platform/ui/Screen.h"
#include "platform/ui/TrackingArea.h"
#include "platform/ui/View.h"
#include "platform/foundation/Weak.h"
#include "platform/ui/Window.h"

#include "platform/graphics/Color.h"

#include <QEnterEvent>
#include <QMenu>
#include <QPainter>
#include <QPalette>
#include <QWindow>
#include <QPointer>
#include <QWidget>
#include <QWidgetAction>

#include <algorithm>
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
        std::vector<foundation::WeakRef<TrackingAreaOwner>> owners;
        for (const auto& area : view->trackingAreas())
            if (area->has(TrackingArea::MouseEnteredAndExited) && area->owner())
                owners.emplace_back(area->owner());
        for (auto& owner : owners) {
            if (TrackingAreaOwner* o = owner.get())
                type == MouseEvent::Type::MouseEntered ? o->mouseEntered(event) : o->mouseExited(event);
        }
        update();
    }

    foundation::WeakRef<View> m_view;
};

} // namespace

struct Menu::Impl {
    struct Slot {
        QPointer<QAction> action;
        bool owned = true; // a submenu's own action belongs to the submenu
    };
    std::unique_ptr<QMenu> menu;
    std::vector<Slot> entries;

    // The QMenu, made with every item on first use.
    static QMenu& native(Menu& owner);

    static void release(Slot& slot, QMenu& from)
    {
        if (!slot.action)
            return;
        from.removeAction(slot.action);
        if (slot.owned)
            slot.action->deleteLater();
        slot.action = nullptr;
    }
};

MenuItem::MenuItem(const QString& title, Action action) : m_title(title), m_action(std::move(action)) {}

MenuItem::~MenuItem()
{
    revokeWeakHandles();
}

std::unique_ptr<MenuItem> MenuItem::separator()
{
    auto item = std::make_unique<MenuItem>();
    item->m_separator = true;
    return item;
}

void MenuItem::changed()
{
    if (m_menu)
        m_menu->itemChanged(*this);
}

void MenuItem::setTitle(const QString& title)
{
    m_title = title;
    changed();
}

void MenuItem::setEnabled(bool enabled)
{
    m_enabled = enabled;
    changed();
}

void MenuItem::setState(State state)
{
    m_state = state;
    changed();
}

void MenuItem::performAction()
{
    if (!m_enabled || m_separator || !m_action)
        return;
    // A copy: the action may remove (destroy) this item.
    const Action action = m_action;
    action(*this);
}

void MenuItem::setSubmenu(std::unique_ptr<Menu> submenu)
{
    // The old submenu takes its own action out of our menu as it goes.
    m_submenu = std::move(submenu);
    changed();
}

void MenuItem::setView(std::unique_ptr<View> view)
{
    m_view = std::move(view);
    changed();
}

// The QMenu is made when the menu is first needed on the screen: a program that only
// builds its menus at start loads no widget style for them.
Menu::Menu(const QString& title) : m_title(title), d(std::make_unique<Impl>()) {}

Menu::~Menu()
{
    if (d->menu) {
        d->menu->close();
        for (auto& slot : d->entries)
            Impl::release(slot, *d->menu);
    }
    // The hosted widgets go before the views they draw, the submenus' actions before
    // the submenus.
    d->menu.reset();
    m_items.clear();
}

QMenu& Menu::Impl::native(Menu& owner)
{
    Impl& d = *owner.d;
    if (!d.menu) {
        d.menu = std::make_unique<QMenu>();
        d.menu->setTitle(owner.m_title);
        d.menu->setObjectName(owner.m_identifier.isEmpty() ? QStringLiteral("QuilloryMenu") : owner.m_identifier);
        d.menu->setAccessibleName(owner.m_identifier);
        for (const auto& item : owner.m_items)
            owner.itemChanged(*item);
    }
    return *d.menu;
}

MenuItem& Menu::addItem(std::unique_ptr<MenuItem> item)
{
    MenuItem& added = *item;
    added.m_menu = this;
    m_items.push_back(std::move(item));
    d->entries.emplace_back();
    itemChanged(added);
    return added;
}

bool Menu::contains(const MenuItem* item) const
{
    return item && std::any_of(m_items.begin(), m_items.end(), [item](const auto& i) { return i.get() == item; });
}

void Menu::remove(MenuItem* item)
{
    const auto it = std::find_if(m_items.begin(), m_items.end(), [item](const auto& i) { return i.get() == item; });
    if (it == m_items.end())
        return;
    const auto index = std::size_t(it - m_items.begin());
    if (d->menu)
        Impl::release(d->entries[index], *d->menu);
    d->entries.erase(d->entries.begin() + std::ptrdiff_t(index));
    std::unique_ptr<MenuItem> removed = std::move(*it);
    m_items.erase(it);
    removed->m_menu = nullptr;
}

void Menu::setAccessibilityIdentifier(const QString& identifier)
{
    m_identifier = identifier;
    if (!d->menu)
        return;
    d->menu->setAccessibleName(identifier);
    if (!identifier.isEmpty())
        d->menu->setObjectName(identifier);
}

void Menu::itemChanged(MenuItem& item)
{
    std::size_t index = 0;
    while (index < m_items.size() && m_items[index].get() != &item)
        ++index;
    if (index == m_items.size() || !d->menu)
        return;
    QAction* before = nullptr;
    for (std::size_t next = index + 1; next < d->entries.size() && !before; ++next)
        before = d->entries[next].action;
    Impl::release(d->entries[index], *d->menu);

    QAction* action = nullptr;
    bool owned = true;
    if (item.isSeparatorItem()) {
        action = new QAction(d->menu.get());
        action->setSeparator(true);
    } else if (View* view = item.view()) {
        auto* widgetAction = new QWidgetAction(d->menu.get());
        widgetAction->setDefaultWidget(new HostedViewWidget(*view));
        action = widgetAction;
    } else if (Menu* submenu = item.submenu()) {
        action = Impl::native(*submenu).menuAction();
        action->setText(item.title());
        owned = false;
    } else {
        action = new QAction(item.title(), d->menu.get());
        action->setCheckable(item.state() == MenuItem::State::On);
        action->setChecked(item.state() == MenuItem::State::On);
        foundation::WeakRef<MenuItem> weak(&item);
        QObject::connect(action, &QAction::triggered, action, [weak] {
            if (MenuItem* chosen = weak.get())
                chosen->performAction();
        });
    }
    action->setEnabled(item.isEnabled());
    d->menu->insertAction(before, action);
    d->entries[index] = {action, owned};
}

void Menu::popUp(graphics::Point location, const View* transientFor)
{
    // The highlight in the system's selected-menu-item colours, resolved for now.
    Impl::native(*this);
    QPalette palette = d->menu->palette();
    palette.setColor(QPalette::Highlight, graphics::Color::system(graphics::SystemColor::SelectedMenuItem).toQColor());
    palette.setColor(QPalette::HighlightedText,
                     graphics::Color::system(graphics::SystemColor::SelectedMenuItemText).toQColor());
    d->menu->setPalette(palette);
    // Shown first: making its window earlier would lose the popup menu's window type.
    d->menu->popup(Screens::toQtGlobal(location).toPoint());
    // Qt's xcb window, made again for its visual as it maps, comes up a normal window;
    // setting the attribute anew writes the popup menu type onto the window shown.
    d->menu->setAttribute(Qt::WA_X11NetWmWindowTypePopupMenu, false);
    d->menu->setAttribute(Qt::WA_X11NetWmWindowTypePopupMenu, true);
    if (transientFor && transientFor->window()) {
        if (QWindow* parent = transientFor->window()->qtWindow()) {
            if (QWindow* own = d->menu->windowHandle())
                own->setTransientParent(parent);
        }
    }
}

void Menu::close()
{
    if (d->menu)
        d->menu->close();
}

bool Menu::isOpen() const
{
    return d->menu && d->menu->isVisible();
}

void popUpContextMenu(Menu& menu, const MouseEvent& event, const View* view)
{
    if (event.isBlank())
        return;
    if (Window* window = event.window) {
        menu.popUp(window->convertPointToScreen(event.locationInWindow), view);
        return;
    }
    if (!view || !view->window())
        return;
    // Below the view: its lower left corner, in screen space.
    const graphics::Rect onScreen = view->convertRectToScreen(view->bounds());
    menu.popUp({onScreen.minX(), onScreen.minY()}, view);
}

} // namespace platform::ui
