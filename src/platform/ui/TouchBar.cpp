/*
 * Makes Touch Bar items on first request through the delegate and hands out the kept ones
 * afterwards.
 */
#include "platform/ui/TouchBar.h"

#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace platform::ui {

// Defined here because unique_ptr needs the full ViewController, which the header only declares,
// to destroy it.
CustomTouchBarItem::~CustomTouchBarItem() = default;

void CustomTouchBarItem::setViewController(std::unique_ptr<ViewController> controller)
{
    m_viewController = std::move(controller);
}

View* CustomTouchBarItem::view() const
{
    return m_viewController ? &m_viewController->view() : nullptr;
}

TouchBarItem* TouchBar::itemForIdentifier(const QString& identifier)
{
    if (const auto found = m_items.find(identifier); found != m_items.end())
        return found->second.get();
    TouchBarDelegate* delegate = m_delegate.get();
    if (!delegate)
        return nullptr;
    std::unique_ptr<TouchBarItem> made = delegate->touchBarMakeItemForIdentifier(*this, identifier);
    // A refusal is not stored, so the next call asks the delegate again.
    if (!made)
        return nullptr;
    TouchBarItem* item = made.get();
    m_items[identifier] = std::move(made);
    return item;
}

} // namespace platform::ui
