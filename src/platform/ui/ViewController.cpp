/*
 * Creates a controller's view on first use, keeps track of it after it is given away, and passes
 * appear and disappear calls down a tree of owned children. m_view owns the view while it is here;
 * m_viewPtr, a weak handle, still finds it once takeView() has moved it out. m_appeared drops
 * repeated calls.
 */
#include "platform/ui/ViewController.h"

#include "platform/foundation/SystemLog.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <algorithm>

namespace platform::ui {

ViewController::ViewController() = default;

ViewController::~ViewController()
{
    revokeWeakHandles();
    m_children.clear();
    // A view given away may outlive its controller.
    if (View* v = m_viewPtr.get())
        v->setViewController(View::ControllerToken(), nullptr);
}

View& ViewController::view()
{
    // m_loading stops a loadView() that asks for view() from starting itself again. If a
    // given-away view has died, the handle reads null and loading runs anew.
    if (!m_viewPtr && !m_loading) {
        m_loading = true;
        loadView();
        m_loading = false;
        if (!m_viewPtr) {
            foundation::SystemLog::write(QStringLiteral("loadView() set no view; using a plain one"));
            ViewController::loadView();
        }
        viewDidLoad();
    }
    if (!m_viewPtr) {
        // Asked for the view from inside loadView() before it set one.
        ViewController::loadView();
    }
    return *m_viewPtr.get();
}

void ViewController::loadView()
{
    setView(std::make_unique<View>(graphics::Rect()));
}

void ViewController::setView(std::unique_ptr<View> view)
{
    if (View* old = m_viewPtr.get())
        old->setViewController(View::ControllerToken(), nullptr);
    m_view = std::move(view);
    m_viewPtr = m_view.get();
    if (m_view)
        m_view->setViewController(View::ControllerToken(), this);
}

std::unique_ptr<View> ViewController::takeView()
{
    // Loads first if need be. A second call returns null while the view lives: m_view is empty,
    // m_viewPtr is not.
    view();
    return std::move(m_view);
}

ViewController& ViewController::addChildViewController(std::unique_ptr<ViewController> child)
{
    child->m_parent = this;
    m_children.push_back(std::move(child));
    return *m_children.back();
}

std::unique_ptr<ViewController> ViewController::removeChildViewController(ViewController& child)
{
    auto it = std::find_if(m_children.begin(), m_children.end(), [&child](const auto& c) { return c.get() == &child; });
    if (it == m_children.end())
        return nullptr;
    // Taken out before erase(), which would destroy the child with its slot.
    std::unique_ptr<ViewController> taken = std::move(*it);
    m_children.erase(it);
    taken->m_parent = nullptr;
    return taken;
}

Responder* ViewController::nextResponder() const
{
    View* v = m_viewPtr.get();
    if (!v)
        return nullptr;
    if (View* superview = v->superview())
        return superview;
    return v->window();
}

void ViewController::viewAppearing()
{
    if (m_appeared)
        return;
    view();
    viewWillAppear();
    // Set before the children and viewDidAppear() run, so a nested call returns at once.
    m_appeared = true;
    for (const auto& child : m_children)
        child->viewAppearing();
    viewDidAppear();
}

void ViewController::viewDisappearing()
{
    if (!m_appeared)
        return;
    viewWillDisappear();
    m_appeared = false;
    for (const auto& child : m_children)
        child->viewDisappearing();
    viewDidDisappear();
}

} // namespace platform::ui
