// The sound is held while any reason holds it: the game's pause does not end when the program
// comes back from the background, nor the background's hold when the pause ends.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/core/Trace.h"

namespace engine {
namespace {

TEST(AudioHold, TheSoundGoesOnOnlyOnceNoReasonHoldsIt) {
    Trace trace;
    RecordingAudioDevice device(&trace);
    const auto voice = device.startVoice(AudioClipRef{}, 1.0f, false);
    using Hold = AudioDevice::Hold;
    device.hold(Hold::GamePause, true);
    device.hold(Hold::Background, true);
    device.hold(Hold::Background, false);  // back from the background, still paused
    EXPECT_TRUE(device.held());
    device.advance(100.0);
    EXPECT_TRUE(device.voicePlaying(voice)) << "a held voice ran on";
    device.hold(Hold::GamePause, false);
    EXPECT_FALSE(device.held());
    std::vector<std::string> events;
    for (const auto& event : trace.eventsOf("sound"))
        if (event.value("event", "") != "start")
            events.push_back(event.value("event", ""));
    EXPECT_EQ(events, (std::vector<std::string>{"pause", "resume"}));
}

}  // namespace
}  // namespace engine
