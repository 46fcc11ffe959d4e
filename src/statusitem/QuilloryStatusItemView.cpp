/*
 * Shows the status item's glyph and passes mouse events to the delegate. Highlight and toggle
 * state share one image view, so the last setter called decides which image is seen. A press
 * records the pointer position and, inside a StatusItemViewManager, starts a timer that takes the
 * highlight off; mouseDragged() measures from that position and mouseUp() stops the timer.
 */
#include "statusitem/QuilloryStatusItemView.h"

#include "platform/ui/Pointer.h"
#include "platform/ui/StatusBar.h"
#include "statusitem/StatusItemImages.h"
#include "statusitem/StatusItemLog.h"
#include "statusitem/StatusItemViewManager.h"

namespace quillory {

using namespace platform::graphics;
using platform::ui::MouseEvent;

namespace {
constexpr const char* kType = "QuilloryStatusItemView";
QString boolText(bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); }
} // namespace

QuilloryStatusItemView::QuilloryStatusItemView(const Rect& frame)
    : View(frame)
    , m_normalStateImage(statusItemImage(QStringLiteral("MenubarNormalBlackTemplate")))
    , m_highlightStateImage(statusItemImage(QStringLiteral("MenubarNormalWhite")))
    , m_activeStateImage(statusItemImage(QStringLiteral("MenubarActiveBlackTemplate")))
{
    if (!m_normalStateImage.isNull()) {
        // The image view covers the whole slot and centres the glyph in it.
        auto view = std::make_unique<StatusItemImageView>(bounds());
        // addSubview() takes over the view, and the member is only a pointer to it. It stays null
        // when the normal image is missing, which is why later uses test it.
        m_imageView = &addSubview(std::move(view));
        m_imageView->setImage(m_normalStateImage);
    }
}

QuilloryStatusItemView::~QuilloryStatusItemView() = default;

void QuilloryStatusItemView::setStatusItem(platform::ui::StatusItem* item)
{
    m_statusItem = item;
    if (!item)
        return;
    platform::foundation::WeakRef<QuilloryStatusItemView> weak(this);
    // An earlier item keeps its callback when the view moves to another one, so the callback
    // ignores an item that is no longer current. The weak reference covers an item that outlives
    // the view.
    item->onAppearanceChanged = [weak, item] {
        auto* self = weak.get();
        if (!self || self->m_statusItem != item)
            return;
        if (self->m_imageView)
            self->m_imageView->setTint(item->foregroundColor());
        if (self->onTintChanged)
            self->onTintChanged();
    };
    if (m_imageView)
        m_imageView->setTint(item->foregroundColor());
    if (onTintChanged)
        onTintChanged();
}

void QuilloryStatusItemView::setFrame(const Rect& frame)
{
    View::setFrame(frame);
    if (m_imageView)
        m_imageView->setFrame(bounds());
}

void QuilloryStatusItemView::showImage(const Image& image)
{
    if (m_imageView)
        m_imageView->setImage(image);
}

void QuilloryStatusItemView::setHighlighted(bool highlighted)
{
    m_highlighted = highlighted;
    logCall(kType, QStringLiteral("highlighted"), boolText(highlighted));
    // Turning the highlight off also resets the toggle state: an active icon that is highlighted
    // and then released comes back with the normal image, not the active one.
    if (highlighted)
        showImage(m_highlightStateImage);
    else
        setToggleState(false);
}

void QuilloryStatusItemView::setToggleState(bool toggleState)
{
    m_toggleState = toggleState;
    logCall(kType, QStringLiteral("toggleState"), boolText(toggleState));
    showImage(toggleState ? m_activeStateImage : m_normalStateImage);
}

void QuilloryStatusItemView::mouseDown(const MouseEvent& event)
{
    logCall(kType, QStringLiteral("mouseDown(with:)"));
    View::mouseDown(event); // the container toggles its highlight here
    m_mouseDownPoint = platform::ui::Pointer::current().location();
    if (auto* container = dynamic_cast<StatusItemViewManager*>(superview())) {
        // A timer still running is moved aside rather than destroyed, so presses at 0.0 and 0.2 s
        // with no release between them fire at 0.3 and 0.5 s.
        if (m_highlightTimer && m_highlightTimer->isValid())
            m_replacedHighlightTimers.push_back(std::move(m_highlightTimer));
        std::erase_if(m_replacedHighlightTimers, [](const auto& t) { return !t->isValid(); });
        platform::foundation::WeakRef<StatusItemViewManager> weak(container);
        m_highlightTimer = platform::foundation::Timer::singleShot(0.3, [weak](platform::foundation::Timer&) {
            if (auto* c = weak.get())
                c->forceDisableHighlight();
        });
    }
    if (m_delegate)
        m_delegate->didMouseDown(event);
}

void QuilloryStatusItemView::mouseDragged(const MouseEvent& event)
{
    logCall(kType, QStringLiteral("mouseDragged(with:)"));
    View::mouseDragged(event);
    const double d = platform::ui::Pointer::current().location().distanceTo(m_mouseDownPoint);
    // Strictly greater: with the default 6.0, a distance of 6 is held back and 6.5 goes through.
    // Dragging back inside the limit stops the events again.
    if (d > m_draggingThreshhold) {
        if (auto* container = dynamic_cast<StatusItemViewManager*>(superview()))
            container->forceDisableHighlight();
        if (m_delegate)
            m_delegate->didMouseDragged(event);
    }
}

void QuilloryStatusItemView::mouseUp(const MouseEvent& event)
{
    logCall(kType, QStringLiteral("mouseUp(with:)"));
    View::mouseUp(event);
    // An invalidated timer stays in the field, and the next press replaces it without moving it
    // aside.
    if (m_highlightTimer)
        m_highlightTimer->invalidate();
    if (m_delegate)
        m_delegate->didMouseUp(event);
}

} // namespace quillory
