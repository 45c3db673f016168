/*
 * Keeps the value within the range, whichever end is larger, and maps a pointer position to a
 * value. valueAtPixel() only computes; setValue() stores, and notifies when the clamped value
 * differs from the current one.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"

namespace engine {

float Slider::clamp(float value) const {
    const float lo = std::min(minValue, maxValue);
    const float hi = std::max(minValue, maxValue);
    if (std::isnan(value))
        return lo;
    const float inRange = std::clamp(value, lo, hi);
    // Rounding can leave a range with fractional ends: for 0.5 to 2.6, 2.6 rounds to 3 and is
    // brought back to 2.
    return wholeNumbers ? std::clamp(std::round(inRange), std::ceil(lo), std::floor(hi)) : inRange;
}

void Slider::setValue(float value) {
    const float clamped = clamp(value);
    if (clamped == value_)
        return;
    value_ = clamped;
    const auto listeners = listeners_;
    for (const auto& listener : listeners)
        listener(value_);
}

void Slider::setValueWithoutNotify(float value) {
    value_ = clamp(value);
}

float Slider::valueAtPixel(float pixelX) const {
    const float width = size.x * transform().lossyScale().x;
    if (width <= 0.0f)
        return value_;
    const float fraction = std::clamp((pixelX - bottomLeft().x) / width, 0.0f, 1.0f);
    // A reversed range works too: from 10 down to 0, a fraction of 0.25 gives 7.5.
    return clamp(minValue + (maxValue - minValue) * fraction);
}

}  // namespace engine
