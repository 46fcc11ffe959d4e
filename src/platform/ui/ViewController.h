#pragma once

#include "platform/ui/Responder.h"
#include "platform/foundation/Weak.h"

#include <memory>
#include <vector>

namespace platform::ui {

class View;

// A controller whose view is built in code. `view()` loads it on first use through the
// virtual `loadView()` (the base makes a plain view with a zero frame), then calls
// `viewDidLoad()` once. The appear and disappear hooks run each time its window
// shows or hides the view.
class ViewController : public Responder {
public:
    ViewController();
    ~ViewController() override;
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    View& view();
    bool isViewLoaded() const { return m_viewPtr.get() != nullptr; }
    // Replaces the view (usually from loadView()).
    void setView(std::unique_ptr<View> view);
    // Gives the view away (to place it in another view); the controller stays its controller.
    std::unique_ptr<View> takeView();
    View* viewIfLoaded() const { return m_viewPtr.get(); }

    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear() {}
    virtual void viewDidAppear() {}
    virtual void viewWillDisappear() {}
    virtual void viewDidDisappear() {}

    // Child controllers; the parent owns them.
    ViewController& addChildViewController(std::unique_ptr<ViewController> child);
    std::unique_ptr<ViewController> removeChildViewController(ViewController& child);
    const std::vector<std::unique_ptr<ViewController>>& childViewControllers() const { return m_children; }
    ViewController* parentViewController() const { return m_parent; }

    Responder* nextResponder() const override;

    // For windows and parents: the view was shown or hidden. Children follow.
    void viewAppearing();
    void viewDisappearing();

private:
    std::unique_ptr<View> m_view;
    foundation::WeakRef<View> m_viewPtr;
    ViewController* m_parent = nullptr;
    std::vector<std::unique_ptr<ViewController>> m_children;
    bool m_loading = false;
    bool m_appeared = false;
};

} // namespace platform::ui
