#pragma once

#include "platform/layers/AnimatableValue.h"
#include "platform/layers/Layer.h"

namespace platform::layers::detail {

// Reads and writes an animatable property of a layer state (false: not a state property).
bool readState(const LayerState& state, AnimatableProperty property, AnimatableValue& out);
bool writeState(LayerState& state, AnimatableProperty property, const AnimatableValue& value);

} // namespace platform::layers::detail
