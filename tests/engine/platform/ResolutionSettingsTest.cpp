// The render.scale setting of a window program, from the settings file or the environment.

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/platform/ResolutionSettings.h"
#include "engine/services/Settings.h"

namespace engine {
namespace {

TEST(ResolutionSettings, AFixedScaleIsTakenAndAnythingElseIsSaidAndLeftAutomatic) {
    unsetenv("VOLANDRA_RENDER_SCALE");
    Log log;
    log.startCapture();
    Settings settings;
    EXPECT_TRUE(resolutionSetting(settings, log).automatic) << "no setting: automatic";
    settings.set("render.scale", "0.6");
    const ResolutionSetting fixed = resolutionSetting(settings, log);
    EXPECT_FALSE(fixed.automatic);
    EXPECT_FLOAT_EQ(fixed.fixed, 0.6f);
    EXPECT_TRUE(log.captured().empty());
    settings.set("render.scale", "0.25\x1b");
    EXPECT_TRUE(resolutionSetting(settings, log).automatic);
    ASSERT_EQ(log.captured().size(), 1u);
    EXPECT_EQ(log.captured()[0].level, LogLevel::Warning);
    EXPECT_NE(log.captured()[0].text.find("render.scale is neither auto nor a number"),
              std::string::npos);
    EXPECT_EQ(log.captured()[0].text.find('\x1b'), std::string::npos) << "escaped for the log";
    // The environment wins over the file, as for every setting.
    setenv("VOLANDRA_RENDER_SCALE", "auto", 1);
    EXPECT_TRUE(resolutionSetting(settings, log).automatic);
    unsetenv("VOLANDRA_RENDER_SCALE");
}

}  // namespace
}  // namespace engine
