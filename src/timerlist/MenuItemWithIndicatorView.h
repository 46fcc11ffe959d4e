#pragma once

#include "platform/graphics/Color.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/foundation/Weak.h"

#include <memory>

namespace quillory {

// The view of a menu item with a small round coloured indicator beside its title. It
// draws its own hover highlight in the menu-selection colours. Built by
// makeMenuItemWithIndicatorView(), which stands in for its interface file.
class MenuItemWithIndicatorView : public platform::ui::View {
public:
    explicit MenuItemWithIndicatorView(const platform::graphics::Rect& frame = {});

    platform::ui::View* indicatorView() const { return m_indicatorView.get(); }
    void setIndicatorView(platform::ui::View* view) { m_indicatorView = view; }
    platform::ui::TextField* menuTitle() const { return m_menuTitle.get(); }
    void setMenuTitle(platform::ui::TextField* field) { m_menuTitle = field; }
    platform::graphics::Color indicatorColor() const { return m_indicatorColor; }
    // Recolours the indicator at once, highlighted or not.
    void setIndicatorColor(const platform::graphics::Color& color);
    platform::graphics::Color indicatorHighlightColor() const { return m_indicatorHighlightColor; }
    void setIndicatorHighlightColor(const platform::graphics::Color& color) { m_indicatorHighlightColor = color; }
    bool highlight() const { return m_highlight; }
    bool disabled() const { return m_disabled; }
    void setDisabled(bool disabled) { m_disabled = disabled; }

    // Once the outlets are connected: the hover area and the round indicator.
    virtual void awakeFromNib();
    bool allowsVibrancy() const override { return false; }
    void mouseEntered(const platform::ui::MouseEvent& event) override;
    void mouseExited(const platform::ui::MouseEvent& event) override;

private:
    void setHighlight(bool highlight);
    void applyAppearance();

    platform::foundation::WeakRef<platform::ui::View> m_indicatorView;
    platform::foundation::WeakRef<platform::ui::TextField> m_menuTitle;
    platform::graphics::Color m_indicatorColor =
        platform::graphics::Color::system(platform::graphics::SystemColor::SelectedMenuItem);
    platform::graphics::Color m_indicatorHighlightColor = platform::graphics::Color::white();
    bool m_highlight = false;
    bool m_disabled = false;
};

// The plain controller such an item's interface file can use.
class MenuItemWithIndicatorViewController : public platform::ui::ViewController {
public:
    using platform::ui::ViewController::ViewController;
};

// The item as its interface file lays it out: a 10-point indicator at the leading edge,
// the title after it; set up as loaded.
std::unique_ptr<MenuItemWithIndicatorView> makeMenuItemWithIndicatorView(const QString& title,
                                                                         double width = 200);

} // namespace quillory
