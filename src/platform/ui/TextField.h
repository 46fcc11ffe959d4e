#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/TextDrawing.h"
#include "platform/ui/TextEditingModel.h"
#include "platform/ui/View.h"

#include <functional>

namespace platform::ui {

// A single-line text field of our own, drawn with QTextLayout: caret, selection, copy and
// paste, input methods, an (attributed) placeholder and an undo history of its own while
// it is being edited. It posts did-change after every edit and did-end-editing on Return,
// Tab or losing focus, both on the default centre with the field as object; Return also
// sends the action. Not editable, it is a label.
class TextField : public View {
public:
    static inline const QString didChangeNotification = QStringLiteral("ControlTextDidChangeNotification");
    static inline const QString didEndEditingNotification = QStringLiteral("ControlTextDidEndEditingNotification");
    // userInfo of did-end-editing: what ended it.
    static inline const QString textMovementKey = QStringLiteral("TextMovement");
    enum TextMovement { Other = 0, Return = 0x10, Tab = 0x11, Backtab = 0x12 };

    using Action = std::function<void(TextField& sender)>;

    explicit TextField(const graphics::Rect& frame = {});

    QString stringValue() const { return m_model.text(); }
    // From the program: no notification, no undo step.
    void setStringValue(const QString& text);

    graphics::Font font() const { return m_font; }
    void setFont(const graphics::Font& font);
    graphics::Color textColor() const { return m_textColor; }
    void setTextColor(const graphics::Color& color);
    TextAlignment alignment() const { return m_alignment; }
    void setAlignment(TextAlignment alignment);
    QString placeholderString() const { return m_placeholder.string(); }
    void setPlaceholderString(const QString& placeholder);
    AttributedString placeholderAttributedString() const { return m_placeholder; }
    void setPlaceholderAttributedString(const AttributedString& placeholder);
    bool isEditable() const { return m_editable; }
    void setEditable(bool editable);
    bool isSelectable() const { return m_selectable; }
    void setSelectable(bool selectable) { m_selectable = selectable; }
    bool isBordered() const { return m_bordered; }
    void setBordered(bool bordered);
    std::optional<graphics::Color> backgroundColor() const { return m_background; }
    void setBackgroundColor(std::optional<graphics::Color> color);
    void setAction(Action action) { m_action = std::move(action); }

    // The width the text needs, uncut, and whether it is cut in the current frame.
    double textWidth() const;
    bool isTextClipped() const { return textWidth() > textRect().width(); }
    void sizeToFit();

    const TextEditingModel& editor() const { return m_model; }
    bool isEditing() const { return m_editing; }

    graphics::Size intrinsicContentSize() const override;
    void draw(graphics::DrawingContext& context, const graphics::Rect& dirtyRect) override;

    bool acceptsFirstResponder() const override { return m_editable || m_selectable; }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    void mouseDown(const MouseEvent& event) override;
    void mouseDragged(const MouseEvent& event) override;
    void keyDown(const KeyEvent& event) override;
    void inputMethodEvent(const InputMethodEvent& event) override;
    bool acceptsInputMethod() const override { return m_editable; }
    graphics::Rect inputMethodCursorRect() const override;

    void copy();
    void cut();
    void paste();
    void selectAll();
    void undo();
    void redo();

private:
    graphics::Rect textRect() const;
    // The text's left edge in the field (after alignment and scrolling).
    double textOrigin() const;
    int positionAt(double x) const;
    double caretX(int displayPosition) const;
    // Repaints and lets the input method follow the caret.
    void caretChanged();
    void edited(bool changed);
    void endEditing(TextMovement movement);

    TextEditingModel m_model;
    graphics::Font m_font = graphics::Font::system(13);
    graphics::Color m_textColor = graphics::Color::system(graphics::SystemColor::Label);
    TextAlignment m_alignment = TextAlignment::Natural;
    AttributedString m_placeholder;
    std::optional<graphics::Color> m_background;
    Action m_action;
    bool m_editable = true;
    bool m_selectable = true;
    bool m_bordered = false;
    bool m_editing = false;
    bool m_focused = false;
};

} // namespace platform::ui
