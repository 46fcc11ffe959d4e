#pragma once
// Plain values for the X11 layer's public headers, so no caller sees an xcb type.
// Everything here is in X's own space: physical pixels, origin at the root's top left.
#include <cstdint>
#include <vector>

namespace platform::x11 {

using WindowId = std::uint32_t;

struct PixelPoint {
    int x = 0;
    int y = 0;
    bool operator==(const PixelPoint&) const = default;
};

struct PixelSize {
    int width = 0;
    int height = 0;
    bool operator==(const PixelSize&) const = default;
};

struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const PixelRect&) const = default;
    bool isEmpty() const { return width <= 0 || height <= 0; }
    bool contains(int px, int py) const { return px >= x && px < x + width && py >= y && py < y + height; }
};

using PixelRects = std::vector<PixelRect>;

// 8 bits a channel.
struct RgbColor {
    int red = 0;
    int green = 0;
    int blue = 0;
    bool operator==(const RgbColor&) const = default;
};

// Opaque pixels, 0xffRRGGBB, row by row from the top.
struct PixelImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    bool isEmpty() const { return width <= 0 || height <= 0 || pixels.size() < std::size_t(width) * std::size_t(height); }
};

// Modifier keys as the keyboard holds them now.
struct ModifierState {
    bool shift = false;
    bool control = false;
    bool alt = false;
    bool super = false;
    bool capsLock = false;
    bool operator==(const ModifierState&) const = default;
};

} // namespace platform::x11
