#pragma once

#include "platform/layers/FrameClock.h"

#include <QString>

#include <memory>
#include <vector>

namespace platform::layers {

class Animation;
class Layer;

// Runs every layer's animations on one frame clock, in the order they were added.
// Reached only through Layer's animation calls; tests may read the running count.
class AnimationEngine {
public:
    static AnimationEngine& instance();

    void add(Layer& layer, std::shared_ptr<Animation> animation, const QString& key, bool presentationOnly);
    void remove(Layer& layer, const QString& key, bool presentationOnly);
    void layerDestroyed(Layer* layer);
    std::size_t runningCount() const { return m_active.size(); }

private:
    AnimationEngine() = default;
    struct Entry {
        Layer* layer;
        std::shared_ptr<Animation> animation;
    };
    void tick(double now);
    void begin(Entry& entry, double now);
    void apply(Entry& entry, const struct AnimatableValue& value);
    // Takes the animation out of its layer's registry and the active list; then tells it.
    void finish(const std::shared_ptr<Animation>& animation, bool finished);
    void retire(const std::shared_ptr<Animation>& animation);
    // Runs the stopped callback and the completion.
    void tell(std::shared_ptr<Animation> animation, bool finished);
    void ensureRunning();

    std::vector<Entry> m_active;
    FrameClock m_frameClock;
    std::uint64_t m_anonymous = 0;
};

} // namespace platform::layers
