#pragma once

#include "platform/graphics/Color.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Constraint.h"
#include "platform/ui/View.h"

#include <functional>
#include <utility>
#include <vector>
#include <optional>

namespace quillory {

class QuilloryStatusItemView;
class TextLabelView;

// The view in the status item: the countdown text and, at the trailing end, the icon.
// It draws the highlight behind both, keeps the text's width steady while its digits
// change, and runs the action for a press on the text and for any right-click.
class StatusItemViewManager : public platform::ui::View {
public:
    StatusItemViewManager();
    explicit StatusItemViewManager(const platform::graphics::Rect& frame);
    ~StatusItemViewManager() override;

    QString title() const { return m_title; }
    // Shows the text again, too.
    virtual void setTitle(const QString& title);
    bool showTitle() const { return m_showTitle; }
    virtual void setShowTitle(bool show);
    QuilloryStatusItemView& statusItemView();
    bool highlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool highlighted);
    std::function<void()> actionClosure;
    const platform::ui::ConstraintRef& textFieldWidthConstraint() const { return m_textFieldWidthConstraint; }
    TextLabelView& textField();

    platform::graphics::Color backgroundDefaultColor = platform::graphics::Color::clear();
    platform::graphics::Color backgroundHighlightColor =
        platform::graphics::Color::system(platform::graphics::SystemColor::SelectedMenuItem);

    virtual void forceDisableHighlight();

    // The countdown text as shown: menu-bar font, a right-aligned paragraph at least 19
    // points high, white while highlighted, else in the glyph's colour when the tray sets one.
    platform::ui::AttributedString attributedCountdownText(const QString& title) const;
    // The width a one-line field needs to show `text` uncut, in whole points.
    static double measuredWidth(const platform::ui::AttributedString& text);
    // The width of `text` with every digit replaced by the widest one, remembered by the
    // text's digit pattern and fonts.
    static double stableWidth(const platform::ui::AttributedString& text);
    // The same, measured every time.
    static double measureStableWidth(const platform::ui::AttributedString& text);

    // The width the view needs (its fitting width), solved once for each set of sizes it
    // depends on: the countdown's few digit patterns come round every hour.
    double fittingWidth();

    // The icon's width beside a slot of `height` points.
    static double iconWidthForHeight(double height);
    // A new height (the tray's slot) resizes the icon with it.
    void setFrame(const platform::graphics::Rect& frame) override;

    void draw(platform::graphics::DrawingContext& context, const platform::graphics::Rect& dirtyRect) override;
    void mouseDown(const platform::ui::MouseEvent& event) override;
    void rightMouseDown(const platform::ui::MouseEvent& event) override;

private:
    void layoutContent();
    std::optional<platform::graphics::Color> trayTextColor() const;

    QString m_title;
    bool m_showTitle = true;
    QuilloryStatusItemView* m_statusItemView = nullptr;
    bool m_highlighted = false;
    platform::ui::ConstraintRef m_textFieldWidthConstraint;
    platform::ui::ConstraintRef m_iconWidthConstraint;
    platform::ui::ConstraintRef m_iconHeightConstraint;
    platform::ui::ConstraintRef m_fieldHeightConstraint;
    TextLabelView* m_textField = nullptr;
    struct FittingKey {
        double textWidth, iconWidth, iconHeight, fieldHeight;
        platform::graphics::Size fieldIntrinsic;
        bool operator==(const FittingKey&) const = default;
    };
    std::vector<std::pair<FittingKey, double>> m_fittingWidths;
};

} // namespace quillory
