#pragma once

#include "platform/layers/Animation.h"
#include "platform/layers/ShapeLayer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/SharingServicePicker.h"
#include "platform/foundation/Weak.h"
#include "toolkit/ToolkitViews.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace quillory {

// The feedback page: does the user like the program? A red heart, a two-line text and
// two buttons. A like turns the heart into a star and offers rating and sharing; a
// dislike cracks the heart and offers the support page and a mail. Each step thanks the
// user in the text, which with the buttons fades out, is rewritten and fades in. The
// first two choices do not come back. It lives in the settings view as a child
// controller and opens the settings window's addresses and sharing services.
class FeedbackViewController : public QLRViewController,
                               public platform::ui::SharingServicePickerDelegate,
                               public platform::ui::SharingServiceDelegate {
public:
    static inline const QString kBreakingLineAnimation = QStringLiteral("kBreakingLineAnimation");
    static inline const QString kRotateLeftHeartAnimation = QStringLiteral("kRotateLeftHeartAnimation");
    static inline const QString kRotateRightHeartAnimation = QStringLiteral("kRotateRightHeartAnimation");
    static inline const QString kScaleHeartAnimation = QStringLiteral("kScaleHeartAnimation");
    static inline const QString kScaleStarAnimation = QStringLiteral("kScaleStarAnimation");
    static inline const QString kScaleDownHeartAnimation = QStringLiteral("kScaleDownHeartAnimation");
    // The icon's size, which the paths are drawn for.
    static constexpr platform::graphics::Size iconSize{32, 30};
    static constexpr double width = 300;
    static constexpr double height = 112;

    FeedbackViewController();
    ~FeedbackViewController() override;

    platform::ui::View* iconView() const { return m_iconView.get(); }
    platform::ui::Button* leftButton() const { return m_leftButton.get(); }
    platform::ui::Button* rightButton() const { return m_rightButton.get(); }
    platform::ui::Label* feedbackLabel() const { return m_feedbackLabel.get(); }

    platform::layers::ShapeLayer& heartLayer() const { return *m_heartLayer; }
    platform::layers::ShapeLayer& leftHeartLayer() const { return *m_leftHeartLayer; }
    platform::layers::ShapeLayer& rightHeartLayer() const { return *m_rightHeartLayer; }
    platform::layers::ShapeLayer& breakLineLayer() const { return *m_breakLineLayer; }
    // Made on first use.
    platform::layers::ShapeLayer& starLayer();
    bool hasStarLayer() const { return bool(m_starLayer); }

    bool breakHeartConcurrently() const { return m_breakHeartConcurrently; }
    void setBreakHeartConcurrently(bool concurrently) { m_breakHeartConcurrently = concurrently; }
    double springBounciness() const { return m_springBounciness; }
    double springSpeed() const { return m_springSpeed; }
    bool isRotated() const { return m_isRotated; }
    bool didReachToValue() const { return m_didReachToValue; }

    void configureButtons();
    void like(platform::ui::Button& sender);
    void dislike(platform::ui::Button& sender);
    void rateQuillory(platform::ui::Button& sender);
    void share(platform::ui::Button& sender);
    void visitSupportPage(platform::ui::Button& sender);
    void emailUs(platform::ui::Button& sender);
    void toggleBreakHeart(platform::ui::Button& sender);
    // The picker the last share opened.
    platform::ui::SharingServicePicker* sharingServicePicker() const { return m_picker.get(); }

    // The picker lists the settings window's services, and the page answers the chosen one.
    std::vector<platform::ui::SharingService>
    sharingServicePickerSharingServicesForItems(platform::ui::SharingServicePicker& picker, const QVariantList& items,
                                                std::vector<platform::ui::SharingService> proposed) override;
    platform::ui::SharingServiceDelegate*
    sharingServicePickerDelegateForSharingService(platform::ui::SharingServicePicker& picker,
                                                  platform::ui::SharingService& service) override;
    void sharingServiceWillShareItems(platform::ui::SharingService& service, const QVariantList& items) override;
    void sharingServiceDidShareItems(platform::ui::SharingService& service, const QVariantList& items) override;

    void animateBreakingLine();
    void rotateHeartHalves();
    void animateHeartToStar();
    void animateStar();

    // Fades the views out; then runs `closure` and fades them in again.
    void fadeOutExecuteClosureFadeInViews(const std::vector<platform::ui::View*>& views, std::function<void()> closure);
    // `completion` runs once, when the last view's fade has finished (never when replaced).
    void fadeViews(const std::vector<platform::ui::View*>& views, bool fadeIn, std::function<void()> completion);
    void fadeLayer(platform::layers::Layer& layer, bool fadeIn, std::function<void()> completion);

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear() override;

    // The engine's callbacks of the icon's animations.
    void animationDidReachToValue(platform::layers::Animation& animation);
    void animationDidApplyAnimationValue(platform::layers::Animation& animation);
    void animationDidStop(platform::layers::Animation& animation);

private:
    using Action = void (FeedbackViewController::*)(platform::ui::Button&);
    void setAction(platform::ui::Button* button, Action action);
    std::vector<platform::ui::View*> textAndButtons() const;
    void setTexts(const QString& text, const QString& left, const QString& right);
    void rewriteText(const QString& text);
    void attach(platform::layers::Animation& animation);
    bool isRunning(const platform::layers::Layer& layer, const QString& key,
                   const platform::layers::Animation& animation) const;

    std::unique_ptr<platform::ui::SharingServicePicker> m_picker;
    platform::foundation::WeakRef<platform::ui::View> m_iconView;
    platform::foundation::WeakRef<platform::ui::Button> m_leftButton;
    platform::foundation::WeakRef<platform::ui::Button> m_rightButton;
    platform::foundation::WeakRef<platform::ui::Label> m_feedbackLabel;
    std::shared_ptr<platform::layers::ShapeLayer> m_heartLayer;
    std::shared_ptr<platform::layers::ShapeLayer> m_leftHeartLayer;
    std::shared_ptr<platform::layers::ShapeLayer> m_rightHeartLayer;
    std::shared_ptr<platform::layers::ShapeLayer> m_breakLineLayer;
    std::shared_ptr<platform::layers::ShapeLayer> m_starLayer;
    bool m_breakHeartConcurrently = true;
    double m_springBounciness = 12.0;
    double m_springSpeed = 12.0;
    bool m_isRotated = false;
    bool m_didReachToValue = false;
};

} // namespace quillory
