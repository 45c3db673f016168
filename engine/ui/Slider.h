#pragma once
// A horizontal slider from minValue to maxValue; dragging it (or setValue) changes the value,
// clamped to the range (and rounded to a whole number with wholeNumbers), and tells every
// listener the new value. A value that is not a number shows as minValue.

#include <functional>
#include <vector>

#include "engine/ui/Widget.h"

namespace engine {

class Slider : public Widget {
  public:
    Slider() { raycastTarget = true; }

    float minValue = 0.0f;
    float maxValue = 1.0f;
    /// Only whole values (a choice among a few, such as a difficulty).
    bool wholeNumbers = false;
    bool interactable = true;
    Vec4 color{0.9f, 0.9f, 0.9f, 1.0f};

    float value() const { return value_; }
    /// Sets the value (clamped); listeners hear of it when it changed.
    void setValue(float value);
    /// Sets the value without telling the listeners (a screen showing a stored value).
    void setValueWithoutNotify(float value);
    /// The value for a pointer at screen x `pixelX` over the slider.
    float valueAtPixel(float pixelX) const;
    void addListener(std::function<void(float)> listener) {
        listeners_.push_back(std::move(listener));
    }
    void removeAllListeners() { listeners_.clear(); }

  private:
    float clamp(float value) const;
    float value_ = 0.0f;
    std::vector<std::function<void(float)>> listeners_;
};

}  // namespace engine
