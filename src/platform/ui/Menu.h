#pragma once

#include "platform/graphics/Geometry.h"
#include "platform/ui/Events.h"
#include "platform/foundation/Weak.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace platform::ui {

class Menu;
class View;

// One entry of a menu: a title, a separator, or one of our views in place of the
// title. A hosted view is drawn as wide as the menu and hears the pointer entering and
// leaving it (its entered-and-exited tracking areas) while the menu is open.
class MenuItem : public foundation::Weakable {
public:
    enum class State { Off, On };
    // Called with the item as sender when it is chosen.
    using Action = std::function<void(MenuItem& sender)>;

    explicit MenuItem(const QString& title = {}, Action action = {});
    ~MenuItem() override;
    MenuItem(const MenuItem&) = delete;
    MenuItem& operator=(const MenuItem&) = delete;

    static std::unique_ptr<MenuItem> separator();
    bool isSeparatorItem() const { return m_separator; }

    QString title() const { return m_title; }
    void setTitle(const QString& title);
    // As set: nothing enables or disables items by itself.
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    State state() const { return m_state; }
    void setState(State state);
    void setAction(Action action) { m_action = std::move(action); }
    bool hasAction() const { return bool(m_action); }
    // Chooses the item as a click would: its action, when it is enabled.
    void performAction();

    Menu* submenu() const { return m_submenu.get(); }
    void setSubmenu(std::unique_ptr<Menu> submenu);
    View* view() const { return m_view.get(); }
    void setView(std::unique_ptr<View> view);
    // The menu holding the item.
    Menu* menu() const { return m_menu; }

private:
    friend class Menu;
    void changed();

    QString m_title;
    Action m_action;
    std::unique_ptr<View> m_view;
    std::unique_ptr<Menu> m_submenu;
    Menu* m_menu = nullptr;
    State m_state = State::Off;
    bool m_enabled = true;
    bool m_separator = false;
};

// A menu in a window of its own (QMenu underneath), as the desktop shows them. Its
// highlight is the system's selected-menu-item colour, so a hosted view's own hover
// drawing matches the titles around it.
class Menu {
public:
    explicit Menu(const QString& title = {});
    ~Menu();
    Menu(const Menu&) = delete;
    Menu& operator=(const Menu&) = delete;

    QString title() const { return m_title; }
    MenuItem& addItem(std::unique_ptr<MenuItem> item);
    const std::vector<std::unique_ptr<MenuItem>>& items() const { return m_items; }
    bool contains(const MenuItem* item) const;
    // Takes the item out and destroys it; weak handles to it read empty afterwards.
    // Safe from inside the item's own action.
    void remove(MenuItem* item);

    QString accessibilityIdentifier() const { return m_identifier; }
    void setAccessibilityIdentifier(const QString& identifier);

    // Opens the menu with its top left corner at `location` (y-up screen space) and
    // returns at once; the menu closes by itself on a choice or a click elsewhere.
    // `transientFor` (optional) is the window the menu belongs to.
    void popUp(graphics::Point location, const View* transientFor = nullptr);
    void close();
    bool isOpen() const;

private:
    friend class MenuItem;
    struct Impl;
    void itemChanged(MenuItem& item);

    QString m_title;
    QString m_identifier;
    std::vector<std::unique_ptr<MenuItem>> m_items;
    std::unique_ptr<Impl> d;
};

// Opens `menu` as the context menu of `event` over `view`, without blocking: at the
// event's location, transient for the view's window. An event without a window to
// place it opens the menu below the view; a blank event opens nothing.
void popUpContextMenu(Menu& menu, const MouseEvent& event, const View* view);

} // namespace platform::ui
