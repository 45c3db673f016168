/*
 * Records a game's input frame by frame, packs it into a compact byte string and plays it back.
 * ReplayRecorder sits around another input source, lets it fill the input and notes the difference
 * from the frame before as events. encode writes those events and the frame times as small changes
 * from the previous value, and parse reads them back in the same order, refusing bytes that break
 * a range or the order of events. ReplayInputSource then applies the events to the input at their
 * frames. Recorder, parser and player share one starting state: nothing held, pointer at the
 * origin, in focus.
 */
#include "engine/input/Replay.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/ReplayHeader.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace engine {

namespace {

// Positions are stored in sixteenths of a pixel when they are exactly that (a mouse's or a
// script's whole pixels), else as the float's own bits: both give back the very float.
constexpr float kStep = 16.0f;
// The low three bits of an event's leading number hold its kind, the rest the frames since the
// event before. Two frames on with kind 1 gives 2 * 8 + 1 = 17.
constexpr int kKindBits = 3;
// Kinds on the wire: the first seven are ReplayEvent's own; kExtended is followed by a varint
// naming one of the rest (version 2).
constexpr std::uint32_t kWireKinds = 8;
constexpr std::uint64_t kExtended = 7;
constexpr std::uint64_t kExtendedScreen = 0, kExtendedCapture = 1;
// The clock a replay may start at: some months of game time, where a double still counts
// frames to far below a microsecond.
constexpr double kLatestStart = 1e7;

// Appends to one string that take() moves out, so take() is the last call on a writer.
class Writer {
  public:
    void bytes(const void* data, std::size_t size) {
        out_.append(static_cast<const char*>(data), size);
    }
    // The value passes through a 64-bit integer, so T may be at most eight bytes wide and must be
    // plain data that memcpy can copy.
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
    // Seven bits a byte, lowest first, with the high bit set while more follow: 300 becomes 0xAC
    // 0x02. Zero still takes one byte.
    void varint(std::uint64_t value) {
        while (value >= 0x80) {
            out_.push_back(static_cast<char>((value & 0x7f) | 0x80));
            value >>= 7;
        }
        out_.push_back(static_cast<char>(value));
    }
    // Writes a coordinate as its change from `previous`, which the reader must know too. From 100
    // to 101.5 is 1600 to 1624 sixteenths: a change of 24, zigzagged to 48, shifted to 96, one
    // byte in all.
    void coordinate(float value, float previous) {
        const float steps = value * kStep;
        const float previousSteps = previous * kStep;
        // A value that is not a number fails these comparisons and takes the raw form. Below a
        // million sixteenths a float still holds each whole number exactly, so the casts lose
        // nothing.
        if (std::fabs(steps) < 1e6f && std::fabs(previousSteps) < 1e6f &&
            steps == std::nearbyint(steps) && previousSteps == std::nearbyint(previousSteps)) {
            const auto delta =
                static_cast<std::int64_t>(steps) - static_cast<std::int64_t>(previousSteps);
            const auto zigzag = static_cast<std::uint64_t>((delta << 1) ^ (delta >> 63));
            varint(zigzag << 1);
        } else {
            // The step form is shifted left by one and so is even; an odd 1 can therefore mark the
            // raw float without being mistaken for a step.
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

// Walks the bytes from `from` on and throws ReplayError at the first thing it cannot accept. It
// keeps a reference, so the string must outlive it, and `from` must not lie past the end: need()
// and left() subtract it from an unsigned size.
class Reader {
  public:
    Reader(const std::string& bytes, std::size_t from) : bytes_(bytes), at_(from) {}
    [[noreturn]] void fail(const std::string& why) const {
        throw ReplayError("replay byte " + std::to_string(at_) + ": " + why);
    }
    // Compares with what is left rather than adding to at_, so a large size cannot wrap round and
    // pass.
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
    // The shift runs 0, 7 and so on up to 63, so ten bytes are read at most; a tenth that still
    // announces another fails.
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
    // Undoes Writer::coordinate: a head of 96 gives zigzag 48 and a change of 24, which from 100
    // (1600 sixteenths) leads to 1624 / 16 = 101.5. A head of 1 means that the float's own four
    // bytes follow.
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
        // Two positions under a million sixteenths lie less than two million apart, which bounds
        // the change. The negated comparison also turns away a previous position that is not a
        // number, before it is cast.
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

// encode and parse both ask this, and the position that the next change counts from moves on for
// these kinds alone. If the two disagreed, the coordinates after that event would be misread.
bool hasPosition(ReplayEvent::Kind kind) {
    return kind == ReplayEvent::Kind::Press || kind == ReplayEvent::Kind::Move;
}

}  // namespace

// Width and height are clamped to 0..65535 because a replay keeps them in 16 bits: a width of
// 70000 is stored as 65535.
ReplayScreen ReplayScreen::of(const Screen& screen) {
    const auto pixels = [](int value) {
        return static_cast<std::uint16_t>(std::clamp(value, 0, 65535));
    };
    return {pixels(screen.width),  pixels(screen.height),  screen.dpi,          screen.safeArea.top,
            screen.safeArea.right, screen.safeArea.bottom, screen.safeArea.left};
}

void ReplayScreen::applyTo(Screen& screen) const {
    screen.width = width;
    screen.height = height;
    screen.dpi = dpi;
    screen.safeArea = {top, right, bottom, left};
}

ReplayScreen Replay::firstScreen() const {
    return {screenWidth, screenHeight, dpi, safeTop, safeRight, safeBottom, safeLeft};
}

// The counterpart of firstScreen: the starting screen lies in separate fields of Replay, and a
// field added to one must be added to the other.
void Replay::setFirstScreen(const ReplayScreen& screen) {
    screenWidth = screen.width;
    screenHeight = screen.height;
    dpi = screen.dpi;
    safeTop = screen.top;
    safeRight = screen.right;
    safeBottom = screen.bottom;
    safeLeft = screen.left;
}

// Spreads the runs into one time per frame: runs of 3 and 2 frames give five entries. With no
// runs, every frame lasts frameSeconds.
std::vector<double> Replay::frameTimes() const {
    std::vector<double> times;
    times.reserve(frames);
    if (frameRuns.empty())
        times.assign(frames, frameSeconds);
    for (const FrameRun& run : frameRuns)
        times.insert(times.end(), run.frames, frameSecondsOf(run.steps, frameSeconds));
    return times;
}

namespace {

// readScreen takes these fields in this same order; a change here needs the same change there.
void writeScreen(Writer& out, const ReplayScreen& screen) {
    out.varint(screen.width);
    out.varint(screen.height);
    out.fixed(screen.dpi);
    out.fixed(screen.top);
    out.fixed(screen.right);
    out.fixed(screen.bottom);
    out.fixed(screen.left);
}

/// A screen as a reader takes it: a size that fits the head's fields, a density, and a safe
/// area inside the screen.
ReplayScreen readScreen(Reader& in) {
    ReplayScreen screen;
    const std::uint64_t width = in.varint(), height = in.varint();
    if (width == 0 || height == 0 || width > 65535 || height > 65535)
        in.fail("a screen size out of range");
    screen.width = static_cast<std::uint16_t>(width);
    screen.height = static_cast<std::uint16_t>(height);
    screen.dpi = in.fixed<float>();
    // Written as a negated range so that a density that is not a number fails too, since each
    // comparison with it is false.
    if (!(screen.dpi >= 1.0f && screen.dpi <= 10000.0f))
        in.fail("a screen density out of range");
    screen.top = in.fixed<float>();
    screen.right = in.fixed<float>();
    screen.bottom = in.fixed<float>();
    screen.left = in.fixed<float>();
    const auto inset = [](float value) { return value >= 0.0f && value <= 65535.0f; };
    if (!inset(screen.top) || !inset(screen.right) || !inset(screen.bottom) ||
        !inset(screen.left) || screen.top + screen.bottom > screen.height ||
        screen.left + screen.right > screen.width)
        in.fail("a safe area off the screen or not a number");
    return screen;
}

// Folds the sign into the lowest bit so that small changes either way stay short as a varint: 3
// becomes 6 and -3 becomes 5.
std::uint64_t zigzag(std::int64_t value) {
    return (static_cast<std::uint64_t>(value) << 1) ^ static_cast<std::uint64_t>(value >> 63);
}

// The inverse of zigzag: 5 halves to 2, and its odd bit flips all the bits of that, giving -3.
std::int64_t unzigzag(std::uint64_t value) {
    return static_cast<std::int64_t>(value >> 1) ^ -static_cast<std::int64_t>(value & 1);
}

}  // namespace

// The order of writes is the format, and parse reads in the same order. The events must be sorted
// by frame, since each is stored as an unsigned distance from the one before.
std::string encode(const Replay& replay) {
    Writer out;
    const std::string head = volandra::writeReplayHeader(
        {Replay::kFormatVersion, replay.simulationVersion, replay.seed, replay.difficulty,
         replay.frameSeconds, replay.screenWidth, replay.screenHeight, replay.frames});
    out.bytes(head.data(), head.size());
    out.fixed(replay.startSeconds);
    out.fixed(replay.dpi);
    out.fixed(replay.safeTop);
    out.fixed(replay.safeRight);
    out.fixed(replay.safeBottom);
    out.fixed(replay.safeLeft);
    // Each run's steps as the change from the run before: a window's frames differ by a step
    // or two, a byte each.
    out.varint(replay.frameRuns.size());
    // Starts at 0, so the first run stores its full step count: runs of 16667, 16666 and 16667
    // steps are written as 16667, -1 and 1. parse adds the changes up from 0 likewise.
    std::int64_t steps = 0;
    for (const FrameRun& run : replay.frameRuns) {
        out.varint(run.frames);
        out.varint(zigzag(static_cast<std::int64_t>(run.steps) - steps));
        steps = run.steps;
    }
    out.varint(replay.events.size());
    std::uint32_t frame = 0;
    Vec2 position(0.0f);
    for (const ReplayEvent& event : replay.events) {
        using Kind = ReplayEvent::Kind;
        const bool extended = event.kind == Kind::Screen || event.kind == Kind::Capture;
        const std::uint64_t wireKind =
            extended ? kExtended : static_cast<std::uint64_t>(event.kind);
        out.varint((static_cast<std::uint64_t>(event.frame - frame) << kKindBits) | wireKind);
        frame = event.frame;
        if (event.kind == Kind::Screen) {
            out.varint(kExtendedScreen);
            writeScreen(out, event.screen);
        } else if (event.kind == Kind::Capture) {
            out.varint(kExtendedCapture);
        }
        if (hasPosition(event.kind)) {
            out.coordinate(event.position.x, position.x);
            out.coordinate(event.position.y, position.y);
            position = event.position;
        }
    }
    return out.take();
}

// Checks as it reads, so a replay that is returned has its frames covered, its events in frame
// order and each press, release and focus change in a possible order. The first breach throws
// ReplayError and nothing is returned.
Replay parse(const std::string& bytes, const ReplayLimits& limits) {
    const volandra::ReplayHeaderRead head = volandra::readReplayHeader(bytes);
    if (!head.header)
        throw ReplayError(head.error);
    const bool version1 = head.header->formatVersion == 1;
    // The head's fields are checked at the byte after them, as a reader going field by field
    // would name them.
    constexpr std::size_t kAfterFrameTime = 30, kAfterScreen = 34;
    const auto failAt = [](std::size_t at, const std::string& why) {
        throw ReplayError("replay byte " + std::to_string(at) + ": " + why);
    };
    Replay replay;
    replay.simulationVersion = head.header->simulationVersion;
    // The input gives the same match only under the same simulation, so another version is refused
    // before the rest is read.
    if (replay.simulationVersion != limits.simulationVersion)
        throw ReplayError("replay of simulation version " +
                          std::to_string(replay.simulationVersion) + ", this game plays version " +
                          std::to_string(limits.simulationVersion));
    replay.seed = head.header->seed;
    replay.difficulty = head.header->difficulty;
    replay.frameSeconds = head.header->frameSeconds;
    // Version 1's frame time is every frame's; version 2's may be the step runs count in.
    const double shortestStep = version1 ? 1e-4 : 1e-6;
    if (!(replay.frameSeconds >= shortestStep && replay.frameSeconds <= 0.1))
        failAt(kAfterFrameTime, version1 ? "a frame time outside 0.0001..0.1 s"
                                         : "a frame time outside 0.000001..0.1 s");
    replay.screenWidth = head.header->screenWidth;
    replay.screenHeight = head.header->screenHeight;
    if (replay.screenWidth == 0 || replay.screenHeight == 0)
        failAt(kAfterScreen, "an empty screen");
    replay.frames = head.header->frames;
    Reader in(bytes, volandra::ReplayHeader::kBytes);
    const auto tooLong = [&](double seconds) {
        in.fail(std::to_string(replay.frames) + " frames of " + std::to_string(seconds) +
                " s in all, longer than the longest match (" +
                std::to_string(limits.longestSeconds) + " s)");
    };
    // Version 1 ends its head here: it has no start clock, density, safe area or frame runs, and
    // the event count follows at once.
    if (!version1) {
        replay.startSeconds = in.fixed<double>();
        if (!(replay.startSeconds >= 0.0 && replay.startSeconds <= kLatestStart))
            in.fail("a clock outside 0.." + std::to_string(kLatestStart) + " s");
        replay.dpi = in.fixed<float>();
        if (!(replay.dpi >= 1.0f && replay.dpi <= 10000.0f))
            in.fail("a screen density out of range");
        replay.safeTop = in.fixed<float>();
        replay.safeRight = in.fixed<float>();
        replay.safeBottom = in.fixed<float>();
        replay.safeLeft = in.fixed<float>();
        const auto inset = [](float value) { return value >= 0.0f && value <= 65535.0f; };
        if (!inset(replay.safeTop) || !inset(replay.safeRight) || !inset(replay.safeBottom) ||
            !inset(replay.safeLeft) || replay.safeTop + replay.safeBottom > replay.screenHeight ||
            replay.safeLeft + replay.safeRight > replay.screenWidth)
            in.fail("a safe area off the screen or not a number");
        const std::uint64_t runs = in.varint();
        // The count is held against the bytes present before reserve, so a wrong one cannot ask
        // for memory out of proportion to the input.
        if (runs > in.left() / 2)  // every run takes two bytes at least
            in.fail("more frame runs than bytes left");
        replay.frameRuns.reserve(runs);
        std::uint64_t covered = 0;
        std::int64_t steps = 0;
        double seconds = 0.0;
        for (std::uint64_t i = 0; i < runs; ++i) {
            FrameRun run;
            const std::uint64_t frames = in.varint();
            const std::int64_t change = unzigzag(in.varint());
            // `covered` never passes replay.frames, so the subtraction cannot wrap: with 100
            // frames and 90 covered, a run may have 1 to 10.
            if (frames == 0 || frames > replay.frames - covered)
                in.fail("frame runs that do not cover the replay's " +
                        std::to_string(replay.frames) + " frames");
            // Keeps steps + change within 1..4294967295, tested before the sum so that a huge
            // change cannot overflow it. At 16667 steps the lowest change allowed is -16666.
            if (change < 1 - steps || change > 0xffffffffLL - steps)
                in.fail("a frame of no steps or of too many");
            steps += change;
            run.frames = static_cast<std::uint32_t>(frames);
            run.steps = static_cast<std::uint32_t>(steps);
            const double frameTime = frameSecondsOf(run.steps, replay.frameSeconds);
            if (!(frameTime >= 1e-4 && frameTime <= Time::kMaxRealFrame))
                in.fail("a frame time outside 0.0001.." + std::to_string(Time::kMaxRealFrame) +
                        " s");
            covered += frames;
            seconds += frameTime * static_cast<double>(frames);
            replay.frameRuns.push_back(run);
        }
        // The loop refuses runs that go too far; this catches those that stop short, which would
        // leave frames without a time.
        if (runs > 0 && covered != replay.frames)
            in.fail("frame runs that do not cover the replay's " + std::to_string(replay.frames) +
                    " frames");
        if (runs > 0 && seconds > limits.longestSeconds)
            tooLong(seconds);
    }
    // Without runs each frame lasts frameSeconds, in either version, so the length is a plain
    // product: 3600 frames of 1/60 s make 60 s.
    if (replay.frameRuns.empty() &&
        static_cast<double>(replay.frames) * replay.frameSeconds > limits.longestSeconds)
        tooLong(static_cast<double>(replay.frames) * replay.frameSeconds);
    const std::uint64_t count = in.varint();
    if (count > in.left())  // every event takes a byte at least
        in.fail("more events than bytes left");
    replay.events.reserve(count);
    std::uint32_t frame = 0;
    Vec2 position(0.0f);
    // What a player would have held at this point in the events. It starts as
    // ReplayRecorder::begin does, and each event is judged against it before changing it.
    bool held = false, backHeld = false, focus = true;
    std::uint32_t pressFrame = 0;
    // The screen as it stands at the current event. A Screen event replaces it, so later positions
    // are checked against the new size and not the first one.
    std::uint16_t width = replay.screenWidth, height = replay.screenHeight;
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint64_t head = in.varint();
        std::uint64_t kind = head & ((1u << kKindBits) - 1);
        const std::uint64_t step = head >> kKindBits;
        if (kind >= kWireKinds || (version1 && kind == kExtended))
            in.fail("an unknown event kind " + std::to_string(kind));
        // Tested against the frames that remain, so `frame` stays within the replay and the cast
        // below loses nothing.
        if (step > replay.frames - frame)
            in.fail("an event outside the replay's frames 1.." + std::to_string(replay.frames));
        ReplayEvent event;
        event.frame = frame += static_cast<std::uint32_t>(step);
        using Kind = ReplayEvent::Kind;
        if (kind == kExtended) {
            const std::uint64_t extended = in.varint();
            if (extended == kExtendedScreen) {
                event.kind = Kind::Screen;
                event.screen = readScreen(in);
                width = event.screen.width;
                height = event.screen.height;
            } else if (extended == kExtendedCapture) {
                event.kind = Kind::Capture;
            } else {
                in.fail("an unknown event kind 7." + std::to_string(extended));
            }
        } else {
            event.kind = static_cast<Kind>(kind);
        }
        // Frame 0 tells how the input stood before the first frame: no focus, a press (perhaps
        // the interface's), where the pointer was, the back key held.
        if (event.frame == 0 &&
            (version1 || (event.kind != Kind::FocusOff && event.kind != Kind::Press &&
                          event.kind != Kind::Move && event.kind != Kind::Capture &&
                          event.kind != Kind::BackDown)))
            in.fail("an event outside the replay's frames 1.." + std::to_string(replay.frames));
        if (hasPosition(event.kind)) {
            event.position.x = in.coordinate(position.x);
            event.position.y = in.coordinate(position.y);
            position = event.position;
            // The far edges are allowed: on a screen 1920 wide, x may be 1920 itself. The finite
            // test is needed because a raw float can carry any bits.
            if (!std::isfinite(position.x) || !std::isfinite(position.y) || position.x < 0.0f ||
                position.y < 0.0f || position.x > width || position.y > height)
                in.fail("a position off the screen or not a number");
        }
        // The focus going drops whatever was held, with no release. A capture takes a press
        // held or made on its frame.
        const bool inOrder = event.kind == Kind::Press      ? !held
                             : event.kind == Kind::Release  ? held
                             : event.kind == Kind::BackDown ? !backHeld
                             : event.kind == Kind::BackUp   ? backHeld
                             : event.kind == Kind::FocusOn  ? !focus
                             : event.kind == Kind::FocusOff ? focus
                             : event.kind == Kind::Capture  ? held || pressFrame == event.frame
                                                            : true;
        if (!inOrder)
            in.fail("event " + std::to_string(i + 1) + " out of order (frame " +
                    std::to_string(event.frame) + ")");
        // Kept after the release, so a tap pressed and let go within one frame can still be
        // captured on that frame, when `held` is already false.
        if (event.kind == Kind::Press)
            pressFrame = event.frame;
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
    // Bytes left over mean that the count and the events disagree, so the whole is refused rather
    // than cut off.
    if (!in.atEnd())
        in.fail(std::to_string(in.left()) + " bytes after the last event");
    return replay;
}

ReplayRecorder::ReplayRecorder(std::shared_ptr<InputSource> inner, Replay header)
    : inner_(std::move(inner)) {
    begin(std::move(header));
}

ReplayRecorder::ReplayRecorder(std::shared_ptr<InputSource> inner) : inner_(std::move(inner)) {}

// Keeps the header's settings, such as its frame step and first screen, but empties its frames,
// events and runs. With frames at 0, whatever add() notes here lands on frame 0. Either pointer
// may be null, and its part of the starting state is then left at the defaults.
void ReplayRecorder::begin(Replay header, const Input* input, const Scene* scene) {
    replay_ = std::move(header);
    replay_.frames = 0;
    replay_.events.clear();
    replay_.frameRuns.clear();
    fault_.clear();
    recording_ = true;
    // A player of the replay starts from nothing held, the pointer at the origin, in focus;
    // frame 0 tells it what stood otherwise.
    position_ = Vec2(0.0f);
    held_ = backHeld_ = false;
    focus_ = true;
    screen_ = replay_.firstScreen();
    pressFrame_ = 0;
    captureNoted_ = false;
    using Kind = ReplayEvent::Kind;
    if (scene && !scene->hasFocus()) {
        focus_ = false;
        add(Kind::FocusOff);
    }
    if (!input)
        return;
    const Vec2 position = input->mousePosition();
    // A press brings its own position, so a separate move is noted just for a pointer that is not
    // held and not at the origin. The capture follows the press because parse accepts it then, and
    // capturePointer takes a press that is there.
    if (input->primaryPointer().held) {
        add(Kind::Press, position);
        held_ = true;
        if (input->pointerCaptured()) {
            add(Kind::Capture);
            captureNoted_ = true;
        }
    } else if (position.x != 0.0f || position.y != 0.0f) {
        add(Kind::Move, position);
    }
    position_ = position;
    if (input->keyHeld(Key::Escape)) {
        add(Kind::BackDown);
        backHeld_ = true;
    }
}

// Stamps the event with the current frame count, so whether poll calls this before or after
// raising the count decides which frame the event belongs to.
void ReplayRecorder::add(ReplayEvent::Kind kind, Vec2 position) {
    replay_.events.push_back({replay_.frames, kind, position, {}});
}

// Stores the frame's time as a whole number of steps, but just when those steps give back the very
// same double; being near is not enough, as a playback would then drift from the match. With a
// step of 0.001 s, 0.0165 s lies between 16 and 17 steps and is noted as a fault.
void ReplayRecorder::noteFrameTime(double seconds) {
    const double step = replay_.frameSeconds;
    const double counted = step > 0.0 ? std::nearbyint(seconds / step) : 0.0;
    std::uint32_t steps = 1;
    if (counted >= 1.0 && counted <= 4294967295.0 &&
        frameSecondsOf(static_cast<std::uint32_t>(counted), step) == seconds) {
        steps = static_cast<std::uint32_t>(counted);
    } else if (fault_.empty()) {
        // The first fault is kept and later ones do not replace it. The frame still enters a run,
        // as one step, so the runs go on covering every frame.
        fault_ = "frame " + std::to_string(replay_.frames) + " took " + std::to_string(seconds) +
                 " s, no whole number of the replay's steps of " + std::to_string(step) + " s";
    }
    // Equal frames in a row share one entry: steps 5, 5, 5, 6 become a run of 3 and a run of 1.
    if (!replay_.frameRuns.empty() && replay_.frameRuns.back().steps == steps)
        ++replay_.frameRuns.back().frames;
    else
        replay_.frameRuns.push_back({1, steps});
}

// Passes straight through to the inner source while not recording. Otherwise the order matters:
// last frame's capture, then the count, then the inner poll, then the comparison with what was
// noted before.
void ReplayRecorder::poll(Input& input, Scene& scene) {
    if (!recording_) {
        if (inner_)
            inner_->poll(input, scene);
        return;
    }
    using Kind = ReplayEvent::Kind;
    // The interface took the last frame's press after that frame's poll: noted on that frame,
    // where a player of the replay applies it before the interface and the game read it.
    if (replay_.frames > 0 && input.pointerCapturedLastFrame() && !captureNoted_ &&
        (held_ || pressFrame_ == replay_.frames)) {
        add(Kind::Capture);
        captureNoted_ = true;
    }
    ++replay_.frames;
    noteFrameTime(scene.time().unscaledDeltaTime);
    if (inner_)
        inner_->poll(input, scene);
    // The screen as this frame has it (a window resized between frames).
    const ReplayScreen screen = ReplayScreen::of(scene.screen());
    // Pushed directly since add() carries no screen. It comes before this frame's pointer events,
    // so parse checks their positions against the new size.
    if (!(screen == screen_)) {
        screen_ = screen;
        replay_.events.push_back({replay_.frames, Kind::Screen, {}, screen});
    }
    // What this frame's poll left, told as the fewest events that leave the same: the focus
    // first (its going drops presses), then the pointer, then the back key. A release is told
    // only of a press the replay holds (not of one held from before it began).
    if (scene.hasFocus() != focus_) {
        focus_ = scene.hasFocus();
        add(focus_ ? Kind::FocusOn : Kind::FocusOff);
        // The focus going lets go of everything without a release, so none may be told later:
        // parse would refuse a Release after FocusOff.
        if (!focus_)
            held_ = backHeld_ = false;
    }
    const Input::PointerState pointer = input.primaryPointer();
    const Vec2 position = input.mousePosition();
    const bool moved = position.x != position_.x || position.y != position_.y;
    const auto press = [&] {
        add(Kind::Press, position);
        pressFrame_ = replay_.frames;
        captureNoted_ = false;
    };
    // Edges alone do not tell the order within the frame; the held state does. Down and up with
    // nothing held at the end is a press then a release, while with the pointer still held it is a
    // release then a press.
    if (pointer.down && pointer.up && !pointer.held) {
        press();  // a tap within the frame
        add(Kind::Release);
    } else if (pointer.down && pointer.up) {
        add(Kind::Release);  // let go and pressed again within the frame
        press();
    } else if (pointer.down) {
        press();
    } else {
        // A press already carries the position, so a move is told just on frames without one. A
        // still pointer adds no event.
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
    // BackDown and BackUp must alternate for parse. A key held before that went down again was let
    // go in between, so a BackUp comes first; one that went down and is no longer held gets its
    // BackUp after.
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

// Applies the frame 0 events ahead of the first poll. If readInput runs after this, it clears the
// press edge but keeps the held state and position, so the game finds the pointer already held.
void ReplayInputSource::start(Input& input, Scene& scene) {
    for (; next_ < replay_.events.size() && replay_.events[next_].frame == 0; ++next_)
        apply(replay_.events[next_], input, scene);
}

// Counts its own frames from the first call, so it must be polled once per frame. next_ moves
// forward alone, which relies on the events being sorted; past the last one the input keeps
// whatever is held.
void ReplayInputSource::poll(Input& input, Scene& scene) {
    ++frame_;
    for (; next_ < replay_.events.size() && replay_.events[next_].frame <= frame_; ++next_)
        apply(replay_.events[next_], input, scene);
}

// Goes through the same Input calls that a live source makes, so edges and held state arise by the
// same rules.
void ReplayInputSource::apply(const ReplayEvent& event, Input& input, Scene& scene) {
    using Kind = ReplayEvent::Kind;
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
        case Kind::Screen:
            event.screen.applyTo(scene.screen());
            break;
        // Works for a tap as well: after its Release the down edge is still set in this frame, and
        // capturePointer accepts either that or a held pointer.
        case Kind::Capture:
            input.capturePointer();
            break;
    }
}

}  // namespace engine
