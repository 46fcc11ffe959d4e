#pragma once

#include "statusitem/QuilloryStatusItemView.h"

namespace quillory {

// The status item drawn on the tutorial's window, exactly over the real one, which the
// dimmed window hides. It shows the icon in plain white or black by the theme (the
// top bar is not there to tint a template image), active while the oval is out.
class FakeStatusItemView final : public QuilloryStatusItemView {
public:
    explicit FakeStatusItemView(const platform::graphics::Rect& frame);

    // The base view's image first, then ours, so ours is what shows.
    void setToggleState(bool toggleState) override;
    // The theme is read on every call.
    void updateImage();
};

} // namespace quillory
