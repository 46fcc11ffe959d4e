#pragma once

#include "platform/foundation/NotificationCenter.h"
#include "platform/layers/ShapeLayer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "platform/foundation/Weak.h"
#include "platform/ui/Window.h"

#include <QDateTime>

#include <functional>
#include <memory>
#include <optional>

namespace quillory {

class DraggedViewAnimations;
class LineLayerAnimation;
class MenubarIconController;
class QuilloryStatusItemView;
class TimeMachine;
class TimePopoverView;
class TimerDisplayViewController;

// The content of the full-screen transparent panel shown while the user drags from the
// status item: the dragged oval with the icon in it, the line back to the status item,
// and the time popover beside the oval. It maps the drag to a due date and, at the
// release, slides the oval home and reports through the completion handler.
//
// Coordinates: the view covers the main screen, so panel coordinates are screen
// coordinates less the main screen's origin (y-up).
//
// The bar may stand at any edge of the screen: "below the press point" means away from
// the bar, so at a bottom bar the drag goes up, at a side bar toward the middle. The
// distance counts the same everywhere.
class PanelViewController : public platform::ui::ViewController {
public:
    using Completion = std::function<void()>;

    // The dead zone, and the line beyond the press point (away from the bar) a release must pass.
    static constexpr double threshold = -50.0;
    static constexpr double maximumTimeInterval = 21600;
    static constexpr double minimumTimeAhead = 60;
    static constexpr double snapStep = 300;
    static constexpr double slideDuration = 0.2;

    // The status item view outlives the controller.
    explicit PanelViewController(QuilloryStatusItemView& statusItemView);
    ~PanelViewController() override;

    QuilloryStatusItemView& statusItemView() const { return m_statusItemView; }
    std::optional<QDateTime> deliveryDate() const { return m_deliveryDate; }
    bool cancelTimer() const { return m_cancelTimer; }

    // Fits the panel window to the main screen first.
    virtual platform::ui::Window* window();
    virtual platform::graphics::Rect statusItemRectInWindow();
    virtual platform::graphics::Point statusItemPointInWindowForLineLayerStartPoint();

    platform::ui::View& draggedView();
    platform::layers::Layer& backgroundOvalLayer();
    MenubarIconController& whiteMenuBarIcon() { return *m_whiteMenuBarIcon; }
    DraggedViewAnimations& draggedViewAnimations();
    platform::layers::ShapeLayer& lineLayer() { return *m_lineLayer; }
    LineLayerAnimation& lineLayerAnimation() { return *m_lineLayerAnimation; }
    TimePopoverView& timerDisplayPopover();
    TimerDisplayViewController& timerDisplayViewController() { return *m_timerDisplayViewController; }

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear() override;
    void viewDidDisappear() override;
    virtual void updateAppearance();
    virtual void showWindowAndStartDrag();
    void hideWindow();

    // The gesture.
    virtual void didMouseDown(const platform::ui::MouseEvent& event);
    virtual void didMouseDragged(const platform::ui::MouseEvent& event);
    virtual void didMouseUp(const platform::ui::MouseEvent& event, Completion completionHandler);
    virtual void forceMouseUp(const platform::ui::MouseEvent* event, Completion completionHandler);
    void keyDown(const platform::ui::KeyEvent& event) override;
    void flagsChanged(const platform::ui::KeyEvent& event) override;
    bool acceptsFirstResponder() const override { return true; }
    void cancelDragOperation();
    void snapEvent(platform::ui::ModifierFlags modifiers);
    virtual void translateMenuBarIcon(platform::graphics::Point translation);
    void updateDraggedViewAndPopover(platform::graphics::Point location);
    void updateDeliveryDateFromMouseDistance();

    // The line.
    void drawLine(platform::graphics::Point from, platform::graphics::Point to);
    void updateLineLayerPath();
    virtual void updateLineLayerEnd();

    // Gesture state, readable for the coordinator and tests.
    bool mouseDragDidStart() const { return m_mouseDragDidStart; }
    platform::graphics::Point mouseDownPoint() const { return m_mouseDownPoint; }
    platform::graphics::Point relativeMouseDownPoint() const { return m_relativeMouseDownPoint; }
    platform::graphics::Rect oldMenuBarIconRect() const { return m_oldMenuBarIconRect; }
    bool cancelDrag() const { return m_cancelDrag; }
    unsigned mouseDownUpCounter() const { return m_mouseDownUpCounter; }
    std::optional<double> snapToTimeInterval() const { return m_snapToTimeInterval; }
    std::optional<double> timeIntervalAfterWhichToSnapToAbsoluteTime() const
    {
        return m_timeIntervalAfterWhichToSnapToAbsoluteTime;
    }
    // Where the oval stands over the icon at `icon` (window coordinates): on its origin, in
    // its middle when the icon is larger (a thick bar).
    platform::graphics::Point ovalOriginOverIcon(const platform::graphics::Rect& icon);
    // The edge of the bar the status item stood on at the press.
    platform::ui::ScreenEdge edge() const { return m_edge; }
    // For a drag no press starts (the tutorial's): the bar's edge it goes away from.
    void setEdge(platform::ui::ScreenEdge edge) { m_edge = edge; }
    // How far `to` lies from `from` away from the bar at `edge` (negative toward it).
    static double distanceAwayFromBar(platform::graphics::Point from, platform::graphics::Point to,
                                      platform::ui::ScreenEdge edge);
    // How many window-move observations are registered (one at most).
    int windowMoveObservationCount() const { return m_observedWindow ? 1 : 0; }

private:
    void observeStatusItemWindow();

    QuilloryStatusItemView& m_statusItemView;
    std::optional<QDateTime> m_deliveryDate;
    bool m_cancelTimer = false;
    platform::ui::View* m_draggedView = nullptr;
    std::unique_ptr<platform::ui::View> m_pendingDraggedView;
    platform::layers::LayerPtr m_backgroundOvalLayer;
    std::unique_ptr<MenubarIconController> m_whiteMenuBarIcon;
    std::unique_ptr<DraggedViewAnimations> m_draggedViewAnimations;
    std::shared_ptr<platform::layers::ShapeLayer> m_lineLayer;
    std::unique_ptr<LineLayerAnimation> m_lineLayerAnimation;
    TimePopoverView* m_timerDisplayPopover = nullptr;
    std::unique_ptr<TimerDisplayViewController> m_timerDisplayViewController;
    std::unique_ptr<TimeMachine> m_timeMachine;
    bool m_mouseDragDidStart = false;
    platform::graphics::Point m_mouseDownPoint;
    platform::graphics::Point m_relativeMouseDownPoint;
    platform::graphics::Rect m_oldMenuBarIconRect;
    bool m_cancelDrag = false;
    platform::ui::ScreenEdge m_edge = platform::ui::ScreenEdge::Top;
    unsigned m_mouseDownUpCounter = 0;
    std::optional<double> m_snapToTimeInterval;
    std::optional<double> m_timeIntervalAfterWhichToSnapToAbsoluteTime;
    platform::foundation::ObserverToken m_themeObservation;
    platform::foundation::ObserverToken m_windowMoveObservation;
    platform::ui::Window* m_observedWindow = nullptr;
};

} // namespace quillory
