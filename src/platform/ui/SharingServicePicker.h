#pragma once

#include "platform/graphics/Geometry.h"
#include "platform/ui/SharingService.h"

#include <QVariantList>

#include <memory>
#include <vector>

namespace platform::ui {

class Menu;
class SharingServicePicker;
class View;

class SharingServicePickerDelegate {
public:
    virtual ~SharingServicePickerDelegate() = default;
    // The services to list for the items; `proposed` are those the desktop offers.
    virtual std::vector<SharingService> sharingServicePickerSharingServicesForItems(SharingServicePicker& picker,
                                                                                   const QVariantList& items,
                                                                                   std::vector<SharingService> proposed)
    {
        (void)picker, (void)items;
        return proposed;
    }
    // The delegate the chosen service gets before it shares; none by default.
    virtual SharingServiceDelegate* sharingServicePickerDelegateForSharingService(SharingServicePicker& picker,
                                                                                SharingService& service)
    {
        (void)picker, (void)service;
        return nullptr;
    }
};

// Offers the sharing services for some items as a menu below the control that asked,
// and shares them through the one chosen. Not owned by its menu: its owner keeps it
// until the next picker replaces it.
class SharingServicePicker {
public:
    explicit SharingServicePicker(QVariantList items);
    ~SharingServicePicker();
    SharingServicePicker(const SharingServicePicker&) = delete;
    SharingServicePicker& operator=(const SharingServicePicker&) = delete;

    const QVariantList& items() const { return m_items; }
    SharingServicePickerDelegate* delegate() const { return m_delegate; }
    void setDelegate(SharingServicePickerDelegate* delegate) { m_delegate = delegate; }

    // The services the delegate chose, one menu item each, opened below `rect` of `view`
    // (the minimum-y edge, the only one a menu can hang from here).
    void showRelativeToRect(const graphics::Rect& rect, const View& view);
    // The services listed by the last show, in menu order.
    const std::vector<SharingService>& services() const { return m_services; }
    Menu* menu() const { return m_menu.get(); }
    // What a choice of the menu does: the service gets its delegate, then shares.
    void chooseService(std::size_t index);

private:
    QVariantList m_items;
    SharingServicePickerDelegate* m_delegate = nullptr;
    std::vector<SharingService> m_services;
    std::unique_ptr<Menu> m_menu;
};

} // namespace platform::ui
