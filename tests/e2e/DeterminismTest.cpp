// A seeded bot match, run whole in the real runner at its fixed frame time of 1/60 s, gives one
// exact result line and one exact trace. Both are held here as golden values: anything that
// changes what the match does (the bot, the physics, the timings, a label, a sound) changes
// them, and the commit that updates them says why.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "RunnerSupport.h"

namespace {

using runner_test::Folder;
using runner_test::readText;
using runner_test::runHeadless;

/// FNV-1a, 64 bits: enough to tell two traces apart, and the same on every machine.
std::uint64_t fnv1a(const std::string& bytes) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const unsigned char byte : bytes) {
        hash ^= byte;
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

std::string hex(std::uint64_t value) {
    char text[19];
    std::snprintf(text, sizeof text, "0x%016llx", static_cast<unsigned long long>(value));
    return text;
}

TEST(Determinism, ASeededBotMatchGivesTheGoldenResultLineAndTrace) {
    // The match as README's example runs it, with a fresh preferences file and the game's own
    // settings.
    constexpr const char* kResultLine =
        "score 1188 goals 2 shots 28 frames 7686 game_seconds 128.10\n";
    constexpr const char* kTraceDigest = "0x1d3a81734306b056";

    Folder folder;
    const std::string trace = folder.file("trace.jsonl");
    const auto result = runHeadless(
        folder, {"--quiet", "--scene", "Juego", "--bot", "--seed", "7", "--pref",
                 "dificultad_actual=1", "--prefs", folder.file("prefs.sqlite"), "--trace", trace});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, kResultLine);
    EXPECT_EQ(hex(fnv1a(readText(trace))), kTraceDigest);
}

}  // namespace
