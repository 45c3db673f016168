#include "engine/input/Replay.h"

#include <cmath>
#include <cstring>

#include "common/ReplayHeader.h"
#include "engine/core/Scene.h"

namespace engine {

namespace {

// Positions are stored in sixteenths of a pixel when they are exactly that (a mouse's or a
// script's whole pixels), else as the float's own bits: both give back the very float.
constexpr float kStep = 16.0f;
constexpr int kKindBits = 3;
constexpr std::uint32_t kKinds = 7;

class Writer {
  public:
    void bytes(const void* data, std::size_t size) {
        out_.append(static_cast<const char*>(data), size);
    }
    template <class T>
    void fixed(T value) {
        unsigned char raw[sizeof(T)];
        std::memcpy(raw, &value, sizeof(T));
        // Little-endian on every machine the game runs on; written out byte by byte anyway.
        std::uint64_t bits = 0;
        std::memcpy(&bits, raw, sizeof(T));
        for (std::size_t i = 0; i < sizeof(T); ++i)
            out_.push_back(static_cast<char>((bits >> (8 * i)) & 0xff));
    }
    void varint(std::uint64_t value) {
        while (value >= 0x80) {
            out_.push_back(static_cast<char>((value & 0x7f) | 0x80));
            value >>= 7;
        }
        out_.push_back(static_cast<char>(value));
    }
    void coordinate(float value, float previous) {
        const float steps = value * kStep;
        const float previousSteps = previous * kStep;
        if (std::fabs(steps) < 1e6f && std::fabs(previousSteps) < 1e6f &&
            steps == std::nearbyint(steps) && previousSteps == std::nearbyint(previousSteps)) {
            const auto delta =
                static_cast<std::int64_t>(steps) - static_cast<std::int64_t>(previousSteps);
            const auto zigzag = static_cast<std::uint64_t>((delta << 1) ^ (delta >> 63));
            varint(zigzag << 1);
        } else {
            varint(1);
            std::uint32_t bits = 0;
            std::memcpy(&bits, &value, sizeof bits);
            fixed(bits);
        }
    }
    std::string take() { return std::move(out_); }

  private:
    std::string out_;
};

class Reader {
  public:
    Reader(const std::string& bytes, std::size_t from) : bytes_(bytes), at_(from) {}
    [[noreturn]] void fail(const std::string& why) const {
        throw ReplayError("replay byte " + std::to_string(at_) + ": " + why);
    }
    void need(std::size_t size) const {
        if (bytes_.size() - at_ < size)
            fail("truncated");
    }
    template <class T>
    T fixed() {
        need(sizeof(T));
        std::uint64_t bits = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i)
            bits |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes_[at_ + i]))
                    << (8 * i);
        at_ += sizeof(T);
        T value;
        std::memcpy(&value, &bits, sizeof(T));
        return value;
    }
    std::uint64_t varint() {
        std::uint64_t value = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            need(1);
            const auto byte = static_cast<unsigned char>(bytes_[at_++]);
            value |= static_cast<std::uint64_t>(byte & 0x7f) << shift;
            if (!(byte & 0x80))
                return value;
        }
        fail("a number longer than 64 bits");
    }
    float coordinate(float previous) {
        const std::uint64_t head = varint();
        if (head == 1)
            return fixed<float>();
        if (head & 1)
            fail("an unknown coordinate form");
        const std::uint64_t zigzag = head >> 1;
        const auto delta =
            static_cast<std::int64_t>(zigzag >> 1) ^ -static_cast<std::int64_t>(zigzag & 1);
        // The writer only took this form for whole sixteenths of less than a million.
        const float previousSteps = previous * kStep;
        if (!(std::fabs(previousSteps) < 1e6f) || previousSteps != std::nearbyint(previousSteps) ||
            delta < -2'000'000 || delta > 2'000'000)
            fail("a coordinate step from a position that allows none");
        return static_cast<float>(static_cast<std::int64_t>(previousSteps) + delta) / kStep;
    }
    bool atEnd() const { return at_ == bytes_.size(); }
    std::size_t left() const { return bytes_.size() - at_; }

  private:
    const std::string& bytes_;
    std::size_t at_;
};

bool hasPosition(ReplayEvent::Kind kind) {
    return kind == ReplayEvent::Kind::Press || kind == ReplayEvent::Kind::Move;
}

}  // namespace

std::string encode(const Replay& replay) {
    Writer out;
    const std::string head = volandra::writeReplayHeader(
        {Replay::kFormatVersion, replay.simulationVersion, replay.seed, replay.difficulty,
         replay.frameSeconds, replay.screenWidth, replay.screenHeight, replay.frames});
    out.bytes(head.data(), head.size());
    out.varint(replay.events.size());
    std::uint32_t frame = 0;
    Vec2 position(0.0f);
    for (const ReplayEvent& event : replay.events) {
        out.varint((static_cast<std::uint64_t>(event.frame - frame) << kKindBits) |
                   static_cast<std::uint64_t>(event.kind));
        frame = event.frame;
        if (hasPosition(event.kind)) {
            out.coordinate(event.position.x, position.x);
            out.coordinate(event.position.y, position.y);
            position = event.position;
        }
    }
    return out.take();
}

Replay parse(const std::string& bytes, const ReplayLimits& limits) {
    const volandra::ReplayHeaderRead head = volandra::readReplayHeader(bytes);
    if (!head.header)
        throw ReplayError(head.error);
    // The head's fields are checked at the byte after them, as a reader going field by field
    // would name them.
    constexpr std::size_t kAfterFrameTime = 30, kAfterScreen = 34;
    const auto failAt = [](std::size_t at, const std::string& why) {
        throw ReplayError("replay byte " + std::to_string(at) + ": " + why);
    };
    Replay replay;
    replay.simulationVersion = head.header->simulationVersion;
    if (replay.simulationVersion != limits.simulationVersion)
        throw ReplayError("replay of simulation version " +
                          std::to_string(replay.simulationVersion) + ", this game plays version " +
                          std::to_string(limits.simulationVersion));
    replay.seed = head.header->seed;
    replay.difficulty = head.header->difficulty;
    replay.frameSeconds = head.header->frameSeconds;
    if (!(replay.frameSeconds >= 1e-4 && replay.frameSeconds <= 0.1))
        failAt(kAfterFrameTime, "a frame time outside 0.0001..0.1 s");
    replay.screenWidth = head.header->screenWidth;
    replay.screenHeight = head.header->screenHeight;
    if (replay.screenWidth == 0 || replay.screenHeight == 0)
        failAt(kAfterScreen, "an empty screen");
    replay.frames = head.header->frames;
    Reader in(bytes, volandra::ReplayHeader::kBytes);
    if (static_cast<double>(replay.frames) * replay.frameSeconds > limits.longestSeconds)
        in.fail(std::to_string(replay.frames) + " frames of " +
                std::to_string(replay.frameSeconds) + " s, longer than the longest match (" +
                std::to_string(limits.longestSeconds) + " s)");
    const std::uint64_t count = in.varint();
    if (count > in.left())  // every event takes a byte at least
        in.fail("more events than bytes left");
    replay.events.reserve(count);
    std::uint32_t frame = 0;
    Vec2 position(0.0f);
    bool held = false, backHeld = false, focus = true;
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint64_t head = in.varint();
        const std::uint64_t kind = head & ((1u << kKindBits) - 1);
        const std::uint64_t step = head >> kKindBits;
        if (kind >= kKinds)
            in.fail("an unknown event kind " + std::to_string(kind));
        if (step > replay.frames - frame || frame + step == 0)
            in.fail("an event outside the replay's frames 1.." + std::to_string(replay.frames));
        ReplayEvent event;
        event.frame = frame += static_cast<std::uint32_t>(step);
        event.kind = static_cast<ReplayEvent::Kind>(kind);
        if (hasPosition(event.kind)) {
            event.position.x = in.coordinate(position.x);
            event.position.y = in.coordinate(position.y);
            position = event.position;
            if (!std::isfinite(position.x) || !std::isfinite(position.y) || position.x < 0.0f ||
                position.y < 0.0f || position.x > replay.screenWidth ||
                position.y > replay.screenHeight)
                in.fail("a position off the screen or not a number");
        }
        // The focus going drops whatever was held, with no release.
        using Kind = ReplayEvent::Kind;
        const bool inOrder = event.kind == Kind::Press      ? !held
                             : event.kind == Kind::Release  ? held
                             : event.kind == Kind::BackDown ? !backHeld
                             : event.kind == Kind::BackUp   ? backHeld
                             : event.kind == Kind::FocusOn  ? !focus
                             : event.kind == Kind::FocusOff ? focus
                                                            : true;
        if (!inOrder)
            in.fail("event " + std::to_string(i + 1) + " out of order (frame " +
                    std::to_string(event.frame) + ")");
        if (event.kind == Kind::Press || event.kind == Kind::Release)
            held = event.kind == Kind::Press;
        if (event.kind == Kind::BackDown || event.kind == Kind::BackUp)
            backHeld = event.kind == Kind::BackDown;
        if (event.kind == Kind::FocusOn || event.kind == Kind::FocusOff) {
            focus = event.kind == Kind::FocusOn;
            if (!focus)
                held = backHeld = false;
        }
        replay.events.push_back(event);
    }
    if (!in.atEnd())
        in.fail(std::to_string(in.left()) + " bytes after the last event");
    return replay;
}

ReplayRecorder::ReplayRecorder(std::shared_ptr<InputSource> inner, Replay header)
    : inner_(std::move(inner)), replay_(std::move(header)) {
    replay_.frames = 0;
    replay_.events.clear();
}

void ReplayRecorder::add(ReplayEvent::Kind kind, Vec2 position) {
    replay_.events.push_back({replay_.frames, kind, position});
}

void ReplayRecorder::poll(Input& input, Scene& scene) {
    ++replay_.frames;
    if (inner_)
        inner_->poll(input, scene);
    using Kind = ReplayEvent::Kind;
    // What this frame's poll left, told as the fewest events that leave the same: the focus
    // first (its going drops presses), then the pointer, then the back key.
    if (scene.hasFocus() != focus_) {
        focus_ = scene.hasFocus();
        add(focus_ ? Kind::FocusOn : Kind::FocusOff);
        if (!focus_)
            held_ = backHeld_ = false;
    }
    const Input::PointerState pointer = input.primaryPointer();
    const Vec2 position = input.mousePosition();
    const bool moved = position.x != position_.x || position.y != position_.y;
    if (pointer.down && pointer.up && !pointer.held) {
        add(Kind::Press, position);  // a tap within the frame
        add(Kind::Release);
    } else if (pointer.down && pointer.up) {
        add(Kind::Release);  // let go and pressed again within the frame
        add(Kind::Press, position);
    } else if (pointer.down) {
        add(Kind::Press, position);
    } else {
        if (moved)
            add(Kind::Move, position);
        if (held_ && !pointer.held)
            add(Kind::Release);
    }
    held_ = pointer.held;
    position_ = position;
    // No frame is held during the poll, so getKey is the key itself.
    const bool backDown = input.interfaceKeyDown(Key::Escape);
    const bool backHeld = input.getKey(Key::Escape);
    if (backDown) {
        if (backHeld_)
            add(Kind::BackUp);
        add(Kind::BackDown);
        if (!backHeld)
            add(Kind::BackUp);
    } else if (backHeld_ && !backHeld) {
        add(Kind::BackUp);
    }
    backHeld_ = backHeld;
}

void ReplayInputSource::poll(Input& input, Scene& scene) {
    ++frame_;
    using Kind = ReplayEvent::Kind;
    for (; next_ < replay_.events.size() && replay_.events[next_].frame <= frame_; ++next_) {
        const ReplayEvent& event = replay_.events[next_];
        switch (event.kind) {
            case Kind::Press:
                input.pressPointer(event.position);
                break;
            case Kind::Move:
                input.movePointer(event.position);
                break;
            case Kind::Release:
                input.releasePointer();
                break;
            case Kind::BackDown:
                input.pressKey(Key::Escape);
                break;
            case Kind::BackUp:
                input.releaseKey(Key::Escape);
                break;
            case Kind::FocusOn:
            case Kind::FocusOff:
                scene.setApplicationFocus(event.kind == Kind::FocusOn);
                break;
        }
    }
}

}  // namespace engine
