#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Path.h"
#include "platform/layers/AnimatableValue.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform::layers {

class Animation;
class Layer;
struct RasterCache;

using LayerPtr = std::shared_ptr<Layer>;
// A weak handle: lock() gives the layer while it lives, else nullptr.
using WeakLayer = std::weak_ptr<Layer>;

struct Shadow {
    graphics::Color color = graphics::Color::black();
    double opacity = 0; // 0 = no shadow
    graphics::Size offset{0, -3};
    double radius = 3;
    std::optional<graphics::Path> path; // in the layer's bounds; default: the subtree's alpha
    bool operator==(const Shadow&) const = default;
};

// Everything drawn about a layer. The model is what was set; the presentation is the
// model with the running presentation-only animations applied.
struct LayerState {
    graphics::Rect bounds;
    graphics::Point position;
    graphics::Point anchorPoint{0.5, 0.5};
    graphics::Point scale{1, 1};
    double rotation = 0;
    graphics::Point translation;
    std::optional<graphics::Color> backgroundColor;
    double cornerRadius = 0;
    double borderWidth = 0;
    graphics::Color borderColor = graphics::Color::black();
    double opacity = 1; // as set; clamped to 0…1 only when drawn
    bool hidden = false;
    bool masksToBounds = false;
    Shadow shadow;

    // Maps the bounds' coordinates into the superlayer's.
    graphics::AffineTransform transformToSuperlayer() const;
    // scale, then rotation, then translation, about the anchor point.
    graphics::AffineTransform transform() const;
    graphics::Rect frame() const;
};

// A node of the layer tree: a rectangle of content in y-up coordinates, placed in its
// superlayer by position, anchor point and transform, with ordered sublayers drawn above
// its own content. Layers are shared: a superlayer holds its sublayers, and anyone may
// hold one (a view its backing layer). Main thread only.
//
// Changing anything visible reports the affected region, in the root's superlayer
// space, to the invalidation handler of the tree's root (a window repaints only that).
class Layer : public std::enable_shared_from_this<Layer> {
public:
    // Draws the layer's own content into its bounds (below its sublayers).
    using DrawHook = std::function<void(graphics::DrawingContext& context, const graphics::Rect& dirty)>;
    // Told the region that needs repainting, in the root's superlayer coordinates.
    using InvalidationHandler = std::function<void(const graphics::Rect& region)>;

    static LayerPtr make() { return LayerPtr(new Layer()); }
    virtual ~Layer();
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    WeakLayer weak() { return weak_from_this(); }
    std::shared_ptr<Layer> shared() { return shared_from_this(); }

    // Geometry (y-up).
    graphics::Rect bounds() const { return m_model.bounds; }
    void setBounds(const graphics::Rect& bounds);
    graphics::Point position() const { return m_model.position; }
    void setPosition(graphics::Point position);
    graphics::Point anchorPoint() const { return m_model.anchorPoint; }
    void setAnchorPoint(graphics::Point anchor);
    // Sets the anchor and moves only the position, so the layer stays where it is on
    // screen, through its transform: position += transform(Δanchor × bounds size).
    void setAdjustedAnchorPoint(graphics::Point anchor);
    // The bounds as they lie in the superlayer (the bounding box when transformed).
    graphics::Rect frame() const { return m_model.frame(); }
    // Sets position and bounds size from an untransformed frame.
    void setFrame(const graphics::Rect& frame);

    // The transform as components; transform() composes them (scale, rotation, translation).
    graphics::AffineTransform transform() const { return m_model.transform(); }
    // Split into scale, rotation and translation (a skew is dropped).
    void setTransform(const graphics::AffineTransform& transform);
    graphics::Point scale() const { return m_model.scale; }
    void setScale(graphics::Point scale);
    void setScale(double sx, double sy) { setScale(graphics::Point(sx, sy)); }
    double rotation() const { return m_model.rotation; }
    void setRotation(double radians);
    graphics::Point translation() const { return m_model.translation; }
    void setTranslation(graphics::Point translation);

    // Look.
    std::optional<graphics::Color> backgroundColor() const { return m_model.backgroundColor; }
    void setBackgroundColor(std::optional<graphics::Color> color);
    double cornerRadius() const { return m_model.cornerRadius; }
    void setCornerRadius(double radius);
    double borderWidth() const { return m_model.borderWidth; }
    void setBorderWidth(double width);
    graphics::Color borderColor() const { return m_model.borderColor; }
    void setBorderColor(const graphics::Color& color);
    double opacity() const { return m_model.opacity; }
    void setOpacity(double opacity);
    bool isHidden() const { return m_model.hidden; }
    void setHidden(bool hidden);
    bool masksToBounds() const { return m_model.masksToBounds; }
    void setMasksToBounds(bool masks);
    const Shadow& shadow() const { return m_model.shadow; }
    void setShadow(const Shadow& shadow);
    // An image drawn to fill the bounds, below the draw hook's content.
    const graphics::Image& contents() const { return m_contents; }
    void setContents(const graphics::Image& image);
    // The appearance dynamic colours of this subtree resolve against; none = inherited.
    std::optional<graphics::Appearance> appearance() const { return m_appearance; }
    void setAppearance(std::optional<graphics::Appearance> appearance);
    // Kept as an image between repaints and drawn from it while only its placement
    // (position, anchor, transform, opacity) changes; a change inside the subtree redraws
    // only that part of the image. The subtree, shadow included, is flattened: opacity
    // applies to the image as a whole.
    bool shouldRasterize() const { return m_shouldRasterize; }
    void setShouldRasterize(bool rasterize);
    // Drops the kept images of this subtree (a hidden window's); the next drawing makes
    // them again.
    void releaseRasterizedImages();
    // Whether this layer holds a kept image now (tests).
    bool hasRasterizedImage() const;
    // A name for debugging and tests.
    QString name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }

    const LayerState& model() const { return m_model; }
    // The state drawn now: the model with presentation-only animations applied.
    const LayerState& presentation() const { return m_presentation ? *m_presentation : m_model; }

    // Tree.
    Layer* superlayer() const { return m_superlayer; }
    const std::vector<LayerPtr>& sublayers() const { return m_sublayers; }
    // Each removes `layer` from any former superlayer first.
    void addSublayer(LayerPtr layer);
    void insertSublayer(LayerPtr layer, std::size_t index);
    void insertSublayerBelow(LayerPtr layer, const Layer* sibling); // sibling not ours: on top
    void insertSublayerAbove(LayerPtr layer, const Layer* sibling); // sibling not ours: on top
    void removeFromSuperlayer();
    Layer* rootLayer();
    bool isDescendantOf(const Layer* ancestor) const;

    // Content.
    void setDrawHook(DrawHook hook);
    bool hasDrawHook() const { return bool(m_drawHook); }
    void setNeedsDisplay();
    void setNeedsDisplayInRect(const graphics::Rect& rect);

    // On a root layer: where invalidated regions go (a window). Replaces the previous one.
    void setInvalidationHandler(InvalidationHandler handler);
    // On a root layer: its handler repaints all it covers anyway until told otherwise (a
    // window that resized), so the changes below need not be mapped up to it. The images
    // of rasterizing layers on the way still hear of them.
    void setHandlerCoversAll(bool coversAll) { m_handlerCoversAll = coversAll; }

    // Coordinates: a point in this layer's bounds space into `other`'s (nullptr: the root's
    // superlayer space). Layers of different trees convert through their roots' spaces.
    graphics::Point convertPoint(graphics::Point p, const Layer* other) const;
    graphics::Rect convertRect(const graphics::Rect& r, const Layer* other) const;
    // Bounds space → the root's superlayer space.
    graphics::AffineTransform transformToRootSpace() const;

    // Engine animations, keyed per layer: they write the model every frame.
    // Adding under a key in use stops (completion false) and replaces the running one.
    void addAnimation(std::shared_ptr<Animation> animation, const QString& key);
    std::shared_ptr<Animation> animation(const QString& key) const;
    // Runs its completion with finished = false. Unknown keys are ignored.
    void removeAnimation(const QString& key);
    void removeAllAnimations();
    std::vector<QString> animationKeys() const;

    // Presentation-only animations (a separate key space) of LayerState's properties: they
    // change what is drawn, never the model. Removing them spares engine animations.
    void addLayerAnimation(std::shared_ptr<Animation> animation, const QString& key);
    std::shared_ptr<Animation> layerAnimation(const QString& key) const;
    void removeLayerAnimation(const QString& key);
    void removeAllLayerAnimations();
    std::vector<QString> layerAnimationKeys() const;

    // Reads and writes an animatable property of the model (false: not this layer's).
    virtual bool readProperty(AnimatableProperty property, AnimatableValue& out) const;
    virtual bool writeProperty(AnimatableProperty property, const AnimatableValue& value);

    // Rendering. Draws the layer's own content (background, contents, draw hook) into its
    // bounds; the border is drawn by the renderer above the sublayers.
    virtual void drawContent(graphics::DrawingContext& context, const graphics::Rect& dirty) const;
    // The drawn extent of the layer's own content in its bounds space (a shape layer's
    // path may lie outside its bounds).
    virtual graphics::Rect contentExtent() const;
    // The drawn extent of the layer and every sublayer, shadow included, in bounds space.
    // With a non-zero `pass`, extents worked out earlier in the same pass are reused (the
    // renderer asks for each layer's extent at every level of the tree).
    graphics::Rect subtreeExtent(std::uint64_t pass = 0) const;
    // What a change of this layer repaints, in bounds space: the subtree's extent, or
    // less (a thin diagonal line covers a few small pieces of its bounding box).
    virtual std::vector<graphics::Rect> changedArea() const { return {subtreeExtent()}; }

protected:
    Layer();
    // Report that the layer's whole drawn area changes (called before and after a change).
    void invalidateSubtree();
    void invalidateRect(const graphics::Rect& boundsRect);

private:
    bool isHeard() const;
    friend class AnimationEngine;
    friend class Renderer;
    friend struct RasterAccess;

    // Around a change of placement only: the layer's own image stays as it is.
    class PlacementChange {
    public:
        PlacementChange(Layer& layer, bool placement = true) : m_layer(layer), m_previous(layer.m_placementChange)
        {
            layer.m_placementChange = placement;
        }
        ~PlacementChange() { m_layer.m_placementChange = m_previous; }
        PlacementChange(const PlacementChange&) = delete;
        PlacementChange& operator=(const PlacementChange&) = delete;

    private:
        Layer& m_layer;
        bool m_previous;
    };
    static bool isPlacement(AnimatableProperty property);
    void detach(Layer* child);
    void insertAt(LayerPtr layer, std::size_t index);
    void rebuildPresentation();

    LayerState m_model;
    std::unique_ptr<LayerState> m_presentation;
    graphics::Image m_contents;
    std::optional<graphics::Appearance> m_appearance;
    QString m_name;
    Layer* m_superlayer = nullptr;
    std::vector<LayerPtr> m_sublayers;
    DrawHook m_drawHook;
    InvalidationHandler m_invalidationHandler;
    std::vector<std::pair<QString, std::shared_ptr<Animation>>> m_animations;
    std::vector<std::pair<QString, std::shared_ptr<Animation>>> m_layerAnimations;
    bool m_shouldRasterize = false;
    bool m_placementChange = false;
    bool m_handlerCoversAll = false;
    mutable std::unique_ptr<RasterCache> m_raster;
    mutable std::uint64_t m_extentPass = 0;
    mutable graphics::Rect m_extent;
};

} // namespace platform::layers
