/*
 * Keeps the list of running and waiting animations and moves them on at each frame tick. add puts
 * an animation in its layer's registry and in m_active, replacing one under the same key; tick
 * begins it when its time comes, steps it, writes the value and fires its callbacks. An animation
 * that ends, is removed or is replaced goes through retire, which takes it out of both lists, and
 * then tell, which runs the last callbacks, so these find the lists settled. The frame clock stops
 * once m_active is empty.
 */
#include "platform/layers/AnimationEngine.h"

#include "platform/foundation/SystemLog.h"
#include "platform/layers/Animation.h"
#include "platform/layers/Layer.h"
#include "platform/layers/LayerStateAccess.h"
#include "platform/layers/Transaction.h"

#include <algorithm>

namespace platform::layers {


AnimationEngine& AnimationEngine::instance()
{
    static AnimationEngine engine;
    return engine;
}

void AnimationEngine::add(Layer& layer, std::shared_ptr<Animation> animation, const QString& givenKey, bool presentationOnly)
{
    if (!animation)
        return;
    // m_layer stays set until the animation is retired or its layer destroyed, so one object can't
    // run twice at once but may be added again afterwards.
    if (animation->m_layer) {
        foundation::SystemLog::write(QStringLiteral("Animation already added to a layer; not added again"));
        return;
    }
    // The value read here is thrown away; the read only shows whether the property exists.
    AnimatableValue probe;
    const bool known = presentationOnly ? detail::readState(layer.presentation(), animation->property(), probe)
                                        : layer.readProperty(animation->property(), probe);
    if (!known) {
        foundation::SystemLog::write(QStringLiteral("Animation of a property this layer does not have; not added"));
        return;
    }
    // The counter gives unnamed animations different keys, so they don't replace one another.
    const QString key = givenKey.isEmpty() ? QStringLiteral("\x01animation-%1").arg(++m_anonymous) : givenKey;
    auto& registry = presentationOnly ? layer.m_layerAnimations : layer.m_animations;

    // The replacement starts from what is on screen now, so read before the old one goes.
    const double now = Animation::mediaTime();
    animation->m_layer = &layer;
    animation->m_key = key;
    animation->m_presentationOnly = presentationOnly;
    animation->m_state = Animation::State::Waiting;
    animation->m_reported = false;
    // A positive begin time wins over the delay, and a negative delay counts as none.
    animation->m_startAt = animation->m_beginTime > 0 ? animation->m_beginTime : now + std::max(0.0, animation->m_beginDelay);
    if (presentationOnly)
        animation->m_transactionToken = Transaction::enlist();
    Entry entry{&layer, animation};
    // An instant already past begins at now, so no part of the run is skipped.
    if (animation->m_startAt <= now)
        begin(entry, now);

    // The new one takes the key before the old one hears it was replaced, so whatever
    // that completion adds or removes under the key deals with the new one.
    std::shared_ptr<Animation> replaced;
    auto old = std::find_if(registry.begin(), registry.end(), [&](const auto& p) { return p.first == key; });
    if (old != registry.end()) {
        replaced = old->second;
        retire(replaced);
    }
    registry.emplace_back(key, animation);
    m_active.push_back(entry);
    if (presentationOnly && animation->hasStarted()) {
        // Drawn from where the replaced one left off until the next frame.
        Layer::PlacementChange placement(layer, Layer::isPlacement(animation->property()));
        layer.invalidateSubtree();
        layer.rebuildPresentation();
        layer.invalidateSubtree();
    }
    ensureRunning();
    if (replaced)
        tell(replaced, false);
}

void AnimationEngine::remove(Layer& layer, const QString& key, bool presentationOnly)
{
    auto& registry = presentationOnly ? layer.m_layerAnimations : layer.m_animations;
    auto it = std::find_if(registry.begin(), registry.end(), [&](const auto& p) { return p.first == key; });
    if (it == registry.end())
        return;
    // A copy, because retire erases the registry entry that the iterator points to.
    std::shared_ptr<Animation> animation = it->second;
    finish(animation, false);
}

void AnimationEngine::layerDestroyed(Layer* layer)
{
    // Holds the animations past the erase below, which may drop other references to them. They end
    // here without their callbacks being run.
    std::vector<std::shared_ptr<Animation>> dropped;
    for (auto& e : m_active)
        if (e.layer == layer)
            dropped.push_back(e.animation);
    m_active.erase(std::remove_if(m_active.begin(), m_active.end(), [&](const Entry& e) { return e.layer == layer; }), m_active.end());
    for (auto& a : dropped) {
        a->m_layer = nullptr;
        a->m_state = Animation::State::Done;
        a->m_transactionToken.reset();
    }
    if (m_active.empty())
        m_frameClock.stop();
}

void AnimationEngine::begin(Entry& entry, double now)
{
    Animation& a = *entry.animation;
    AnimatableValue start;
    // An explicit from value wins; otherwise the start is read from the presentation or from the
    // layer's own property, matching where the animation shows.
    if (a.m_from) {
        start = *a.m_from;
    } else if (a.m_presentationOnly) {
        detail::readState(entry.layer->presentation(), a.property(), start);
    } else {
        entry.layer->readProperty(a.property(), start);
    }
    a.m_state = Animation::State::Running;
    a.start(start, now);
}

void AnimationEngine::apply(Entry& entry, const AnimatableValue& value)
{
    Animation& a = *entry.animation;
    // Set before the rebuild or write below, so code reached from there already sees this frame's
    // value.
    a.m_current = value;
    Layer& layer = *entry.layer;
    if (a.m_presentationOnly) {
        Layer::PlacementChange placement(layer, Layer::isPlacement(a.property()));
        // Invalidated on both sides of the rebuild, to cover the area the layer leaves as well as
        // the one it moves to.
        layer.invalidateSubtree();
        layer.rebuildPresentation();
        layer.invalidateSubtree();
    } else {
        layer.writeProperty(a.property(), value);
    }
}

void AnimationEngine::finish(const std::shared_ptr<Animation>& animation, bool finished)
{
    // A second call for the same run does nothing, so the completion is told once even if a
    // callback removed the animation first.
    if (!animation->m_layer || animation->m_state == Animation::State::Done)
        return;
    retire(animation);
    tell(animation, finished);
}

// Pass a pointer held outside the registry and m_active: both entries are erased here while the
// parameter is still being compared and used.
void AnimationEngine::retire(const std::shared_ptr<Animation>& animation)
{
    Layer* layer = animation->m_layer;
    if (!layer || animation->m_state == Animation::State::Done)
        return;
    auto& registry = animation->m_presentationOnly ? layer->m_layerAnimations : layer->m_animations;
    registry.erase(std::remove_if(registry.begin(), registry.end(), [&](const auto& p) { return p.second == animation; }), registry.end());
    m_active.erase(std::remove_if(m_active.begin(), m_active.end(), [&](const Entry& e) { return e.animation == animation; }), m_active.end());
    animation->m_state = Animation::State::Done;
    if (animation->m_presentationOnly) {
        // Comes after the erase, so the rebuild no longer finds this animation in the layer's
        // registry.
        Layer::PlacementChange placement(*layer, Layer::isPlacement(animation->property()));
        layer->invalidateSubtree();
        layer->rebuildPresentation();
        layer->invalidateSubtree();
    }
    animation->m_layer = nullptr;
}

void AnimationEngine::tell(std::shared_ptr<Animation> keep, bool finished)
{
    // `keep` holds it through its own callbacks, which may add or remove animations.
    if (keep->m_stopped)
        keep->m_stopped(*keep);
    if (keep->m_completion)
        keep->m_completion(*keep, finished);
    // Let go only after the completion has run, so the animation stays enlisted in its transaction
    // until then.
    keep->m_transactionToken.reset();
    // Checked after the callbacks, since they may have added an animation that still needs the
    // clock.
    if (m_active.empty())
        m_frameClock.stop();
}

void AnimationEngine::ensureRunning()
{
    // On a clock that is already running this merely swaps the callback and keeps the frame
    // schedule, so calling it for each add is harmless.
    if (!m_active.empty())
        m_frameClock.start([this](double) { tick(Animation::mediaTime()); });
}

void AnimationEngine::tick(double now)
{
    // A snapshot: callbacks may add or remove animations; removed ones are skipped,
    // added ones run from the next frame.
    const std::vector<Entry> frame = m_active;
    // Asked again after each point where outside code may run, since that code may have removed
    // the animation or destroyed its layer, leaving the entry's layer pointer unusable.
    auto isActive = [this](const std::shared_ptr<Animation>& a) {
        return std::any_of(m_active.begin(), m_active.end(), [&](const Entry& e) { return e.animation == a; });
    };
    for (Entry entry : frame) {
        std::shared_ptr<Animation> a = entry.animation;
        if (!isActive(a))
            continue;
        if (a->m_state == Animation::State::Waiting) {
            if (now < a->m_startAt)
                continue;
            // With a start at 5.00 and a frame at 5.01, the first step already covers 0.01 s.
            begin(entry, a->m_startAt); // on time, not on the frame after
        }
        bool ended = false;
        const AnimatableValue value = a->step(now, ended);
        apply(entry, value);
        if (!isActive(a))
            continue;
        if (!a->m_reported && a->reachedOrCrossed(a->m_startValue, value)) {
            a->m_reported = true;
            if (a->m_reachedTarget)
                a->m_reachedTarget(*a);
            if (!isActive(a))
                continue;
        }
        if (a->m_appliedFrame) {
            a->m_appliedFrame(*a);
            if (!isActive(a))
                continue;
        }
        // Last, so on the final frame the reached-target and applied-frame callbacks come before
        // the stopped callback and the completion.
        if (ended)
            finish(a, true);
    }
    if (m_active.empty())
        m_frameClock.stop();
}

} // namespace platform::layers
