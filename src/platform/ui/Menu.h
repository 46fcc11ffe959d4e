#pragma once

#include "platform/graphics/Geometry.h"

#include <QString>

#include <memory>
#include <vector>

namespace platform::ui {

class Menu;
class View;

// One entry of a menu. An item can host one of our views in place of its title: the
// view is drawn as wide as the menu and hears the pointer entering and leaving it
// (its entered-and-exited tracking areas) while the menu is open.
class MenuItem {
public:
    explicit MenuItem(const QString& title = {});
    ~MenuItem();
    MenuItem(const MenuItem&) = delete;
    MenuItem& operator=(const MenuItem&) = delete;

    QString title() const { return m_title; }
    void setTitle(const QString& title);
    View* view() const { return m_view.get(); }
    void setView(std::unique_ptr<View> view);

private:
    friend class Menu;
    QString m_title;
    std::unique_ptr<View> m_view;
    Menu* m_menu = nullptr;
};

// A menu in a window of its own (QMenu underneath), as the desktop shows them.
class Menu {
public:
    explicit Menu(const QString& title = {});
    ~Menu();
    Menu(const Menu&) = delete;
    Menu& operator=(const Menu&) = delete;

    QString title() const { return m_title; }
    MenuItem& addItem(std::unique_ptr<MenuItem> item);
    const std::vector<std::unique_ptr<MenuItem>>& items() const { return m_items; }

    // Opens the menu with its top left corner at `location` (y-up screen space) and
    // returns at once; the menu closes by itself on a choice or a click elsewhere.
    void popUp(graphics::Point location);
    void close();
    bool isOpen() const;

private:
    friend class MenuItem;
    struct Impl;
    void itemChanged(MenuItem& item);

    QString m_title;
    std::vector<std::unique_ptr<MenuItem>> m_items;
    std::unique_ptr<Impl> d;
};

} // namespace platform::ui
