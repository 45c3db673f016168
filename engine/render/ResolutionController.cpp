/*
 * Turns measured frame times into a scale for the 3D scene. frameTook collects times until a
 * window closes, then passes their median to judge, which moves at most one level through moveTo.
 * The waiting counters carry over between windows, so a verdict depends on earlier climbs as well
 * as on the latest median. With a fixed setting the times are ignored.
 */
#include "engine/render/ResolutionController.h"

#include <algorithm>
#include <cstdio>

namespace engine {

std::optional<ResolutionSetting> ResolutionSetting::parse(const std::string& text) {
    if (text == "auto")
        return ResolutionSetting{};
    // Digits with at most one point among them, read by hand: the C library's readers follow
    // the locale's decimal mark, and not every standard library has std::from_chars for floats.
    double value = 0.0, unit = 1.0;
    bool point = false, digits = false;
    for (const char c : text) {
        if (c == '.' && !point) {
            point = true;
        } else if (c >= '0' && c <= '9') {
            digits = true;
            // For "0.75" the unit shrinks to 0.1, then 0.01, giving 0.7 + 0.05.
            if (point)
                value += (unit /= 10.0) * (c - '0');
            else
                value = value * 10.0 + (c - '0');
        } else {
            return std::nullopt;
        }
        // Stops early, so a long run of digits can't grow the value without bound.
        if (value > 10.0)
            return std::nullopt;
    }
    if (!digits || !(value >= ResolutionController::kSmallest && value <= 1.0))
        return std::nullopt;
    return ResolutionSetting{false, static_cast<float>(value)};
}

std::string ResolutionSetting::text() const {
    if (automatic)
        return "auto";
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(fixed));
    return buffer;
}

ResolutionController::ResolutionController(ResolutionSetting setting, ResolutionTuning tuning)
    : setting_(setting), tuning_(tuning) {
    // The window is clamped first because it bounds fewestFrames; its own upper limit keeps heard_
    // inside times_.
    tuning_.window = std::clamp(tuning_.window, 1, kMaxWindow);
    tuning_.fewestFrames = std::clamp(tuning_.fewestFrames, 1, tuning_.window);
    tuning_.climbWait = std::max(tuning_.climbWait, 1);
    tuning_.longestWait = std::max(tuning_.longestWait, tuning_.climbWait);
    wait_ = tuning_.climbWait;
}

float ResolutionController::scale() const {
    return setting_.automatic ? kLevels[static_cast<std::size_t>(level_)] : setting_.fixed;
}

float ResolutionController::frameTook(double seconds) {
    if (!setting_.automatic)
        return scale();
    times_[static_cast<std::size_t>(heard_++)] = seconds;
    heardSeconds_ += seconds;
    if (heard_ == tuning_.window ||
        (heard_ >= tuning_.fewestFrames && heardSeconds_ >= tuning_.windowSeconds)) {
        const auto middle = times_.begin() + heard_ / 2;
        // This reorders the stored times, which does no harm as the window starts afresh. Of 8
        // times, the fifth smallest is taken.
        std::nth_element(times_.begin(), middle, times_.begin() + heard_);
        heard_ = 0;
        heardSeconds_ = 0.0;
        judge(*middle);
    }
    return scale();
}

void ResolutionController::judge(double median) {
    if (sinceClimb_ >= 0 && ++sinceClimb_ > tuning_.failedWithin) {
        // The last climb held: the next one need not wait for the failures before it.
        wait_ = tuning_.climbWait;
        sinceClimb_ = -1;
    }
    const int smallest = static_cast<int>(kLevels.size()) - 1;
    if (median > tuning_.budgetSeconds) {
        roomyWindows_ = 0;
        if (level_ == smallest)
            return;
        // Still on trial after a climb, so this step down marks it as failed: a wait of 2 becomes
        // 4, then 8.
        if (sinceClimb_ >= 0)
            wait_ = std::min(wait_ * 2, tuning_.longestWait);
        sinceClimb_ = -1;
        moveTo(level_ + 1);
        return;
    }
    // Between the headroom mark and the budget (by default about 19.4 to 27.8 ms) the level stays,
    // and the run of roomy windows starts over.
    if (level_ == 0 || median >= tuning_.budgetSeconds * tuning_.headroom) {
        roomyWindows_ = 0;
        return;
    }
    if (++roomyWindows_ < wait_)
        return;
    roomyWindows_ = 0;
    // Starts the new level's trial, counted at the top of judge.
    sinceClimb_ = 0;
    moveTo(level_ - 1);
}

void ResolutionController::moveTo(int level) {
    level_ = level;
    ++changes_;
}

}  // namespace engine
