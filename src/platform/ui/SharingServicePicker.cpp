/*
 * Lists the available sharing services in a popup menu and shares the items through the chosen
 * one. Each show rebuilds the service list and the menu; the menu actions hold the picker's
 * address and an index into that list, so the picker must outlive them.
 */
#include "platform/ui/SharingServicePicker.h"

#include "platform/ui/Menu.h"
#include "platform/ui/View.h"

namespace platform::ui {

SharingServicePicker::SharingServicePicker(QVariantList items) : m_items(std::move(items)) {}

// Defined here because destroying the unique_ptr needs the complete Menu type, which the header
// only declares.
SharingServicePicker::~SharingServicePicker() = default;

void SharingServicePicker::showRelativeToRect(const graphics::Rect& rect, const View& view)
{
    std::vector<SharingService> proposed;
    // This order is the proposed menu order, and a name absent here is never proposed.
    for (const SharingServiceName name :
         {SharingServiceName::ComposeMessage, SharingServiceName::ComposeEmail, SharingServiceName::PostOnFacebook,
          SharingServiceName::PostOnTwitter, SharingServiceName::PostOnLinkedIn, SharingServiceName::PostOnSinaWeibo,
          SharingServiceName::PostOnTencentWeibo})
        if (auto service = SharingService::named(name))
            proposed.push_back(*service);
    m_services = m_delegate ? m_delegate->sharingServicePickerSharingServicesForItems(*this, m_items, std::move(proposed))
                            : std::move(proposed);
    m_menu = std::make_unique<Menu>();
    m_menu->setAccessibilityIdentifier(QStringLiteral("SharingServicePicker"));
    for (std::size_t i = 0; i < m_services.size(); ++i)
        m_menu->addItem(std::make_unique<MenuItem>(m_services[i].title(), [this, i](MenuItem&) { chooseService(i); }));
    const graphics::Rect onScreen = view.convertRectToScreen(rect);
    // The menu's top left corner at the rectangle's lower left.
    m_menu->popUp(graphics::Point(onScreen.minX(), onScreen.minY()), &view);
}

void SharingServicePicker::chooseService(std::size_t index)
{
    if (index >= m_services.size())
        return;
    // A copy: the delegate may start another picker that replaces this list.
    SharingService service = m_services[index];
    // A picker delegate's answer replaces the service's own delegate, even when it is nullptr;
    // without a picker delegate the service keeps the one it has.
    if (m_delegate)
        service.setDelegate(m_delegate->sharingServicePickerDelegateForSharingService(*this, service));
    service.perform(m_items);
}

} // namespace platform::ui
