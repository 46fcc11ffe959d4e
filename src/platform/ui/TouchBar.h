#pragma once

#include "platform/foundation/Weak.h"

#include <QString>
#include <QStringList>

#include <map>
#include <memory>

namespace platform::ui {

class TouchBar;
class View;
class ViewController;

// One item of a Touch Bar, known by its identifier.
class TouchBarItem {
public:
    explicit TouchBarItem(const QString& identifier) : m_identifier(identifier) {}
    virtual ~TouchBarItem() = default;
    TouchBarItem(const TouchBarItem&) = delete;
    TouchBarItem& operator=(const TouchBarItem&) = delete;

    QString identifier() const { return m_identifier; }
    QString customizationLabel() const { return m_customizationLabel; }
    void setCustomizationLabel(const QString& label) { m_customizationLabel = label; }

private:
    QString m_identifier;
    QString m_customizationLabel;
};

// An item showing the view of the controller it owns.
class CustomTouchBarItem final : public TouchBarItem {
public:
    using TouchBarItem::TouchBarItem;
    ~CustomTouchBarItem() override;
    ViewController* viewController() const { return m_viewController.get(); }
    void setViewController(std::unique_ptr<ViewController> controller);
    View* view() const;

private:
    std::unique_ptr<ViewController> m_viewController;
};

// Makes a Touch Bar's items when it first needs them.
class TouchBarDelegate : public virtual foundation::Weakable {
public:
    ~TouchBarDelegate() override = default;
    // None for an identifier it does not know.
    virtual std::unique_ptr<TouchBarItem> touchBarMakeItemForIdentifier(TouchBar& touchBar, const QString& identifier) = 0;
};

// The model of a Touch Bar: no Linux desktop shows one, so nothing presents it. Its
// items are made on demand by a weakly held delegate and kept for the bar's life.
class TouchBar {
public:
    TouchBar() = default;
    TouchBar(const TouchBar&) = delete;
    TouchBar& operator=(const TouchBar&) = delete;

    TouchBarDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(TouchBarDelegate* delegate) { m_delegate = delegate; }
    QString customizationIdentifier() const { return m_customizationIdentifier; }
    void setCustomizationIdentifier(const QString& identifier) { m_customizationIdentifier = identifier; }
    QStringList defaultItemIdentifiers() const { return m_defaultItemIdentifiers; }
    void setDefaultItemIdentifiers(const QStringList& identifiers) { m_defaultItemIdentifiers = identifiers; }

    // The item for `identifier`, made by the delegate the first time; none when the
    // delegate makes none (or is gone).
    TouchBarItem* itemForIdentifier(const QString& identifier);

private:
    foundation::WeakRef<TouchBarDelegate> m_delegate;
    QString m_customizationIdentifier;
    QStringList m_defaultItemIdentifiers;
    std::map<QString, std::unique_ptr<TouchBarItem>> m_items;
};

} // namespace platform::ui
