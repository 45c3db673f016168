/*
 * Turns the window program's command line into a WindowOptions, and that into the request for a
 * window. The flag table's handlers write straight into the caller's options while the arguments
 * are parsed, refusing a value out of range on the spot; rules between two flags wait until
 * parsing is done. Bad input leaves as cli::UsageError, while a request for help or the manual
 * page is printed and answered with false. The window request only maps options already read, and
 * a screenshot's file name is what turns it into a hidden window.
 */
#include "app/common/WindowOptions.h"

#include <fcntl.h>

#include <iostream>

#include "app/common/ProgramFlags.h"
#include "cli/FlagTable.h"
#include "cli/FlagValues.h"

namespace volandra::app {

namespace {

// Both texts serve the help output and the manual page, so the two cannot drift apart.
constexpr const char* kSynopsis = "volandra [options]";
constexpr const char* kDescription =
    "Plays the game in a window: the mouse (or a finger) is the touch, Escape the back key.";

/// The window program's flags, reading into `options`.
cli::FlagTable windowFlags(WindowOptions& options) {
    // The handlers added below hold a reference to the caller's options, not a copy, so the
    // returned table may be parsed only while that object lives.
    cli::FlagTable table;
    table.option("--scene", "NAME",
                 "scene to start in (default: the game's first scene; with --bot, its match)",
                 [&](const std::string& value) { options.scene = value; });
    addProgramFlags(table, options.program);
    table.option("--size", "WxH",
                 "window size (default 540x960, portrait); at most the display's,\n"
                 "and 8192 a side",
                 [&](const std::string& value) {
                     const auto [w, h] = cli::pixelSize("--size", value, kMaxWindowSide);
                     options.width = w;
                     options.height = h;
                     // Kept apart from the numbers, because --size 540x960 equals the defaults and
                     // could not be told from no --size at all; glWindowOptions needs the
                     // difference.
                     options.sizeGiven = true;
                 });
    table.toggle("--fullscreen", "fill the screen", [&] { options.fullscreen = true; });
    table.toggle("--no-vsync", "do not wait for the display; frames are limited to --fps instead",
                 [&] { options.vsync = false; });
    table.option(
        "--fps", "N", "frame limit when vertical sync is off (default 60; 0 for none)",
        [&](const std::string& value) { options.fps = cli::number("--fps", value, 0.0, 1000.0); });
    table.option("--frames", "N", "quit after N frames", [&](const std::string& value) {
        // The least count is 1, so a given one is never mistaken for the field's initial -1, which
        // means that no count was asked for.
        options.frames = cli::integer("--frames", value, 1, 1'000'000'000LL);
    });
    table.option("--input", "FILE",
                 "play an input script instead of the mouse (the lines of\n"
                 "volandra-headless --input); with --bot, it plays from the\n"
                 "end of the match",
                 [&](const std::string& value) { options.inputPath = value; });
    table.toggle("--bot", "the built-in player plays (watch it, or take its screenshots)",
                 [&] { options.bot = true; });
    table.toggle("--free-camera",
                 "fly the main camera of any scene: right button and mouse to look,\n"
                 "W A S D or the arrows to fly, Left Shift for speed",
                 [&] { options.freeCamera = true; });
    table.option("--screenshot", "FILE",
                 "run frames of exactly 1/60 s without showing the window, write the\n"
                 "frame reached after --after seconds to FILE as a PNG, and quit",
                 [&](const std::string& value) {
                     // An empty name means no screenshot everywhere else, so letting one through
                     // would open an ordinary window and drop the request without a word.
                     if (value.empty())
                         throw cli::UsageError("--screenshot needs a file name");
                     options.screenshot = value;
                 });
    table.toggle("--realtime",
                 "with --screenshot, pace its exact frames to real time, so that\n"
                 "network answers arrive at the game time they would on screen",
                 [&] { options.realtime = true; });
    table.option("--after", "SECONDS",
                 "game start to the screenshot's frame (default 0: the first frame)",
                 [&](const std::string& value) {
                     options.after = cli::number("--after", value, 0.0, 36000.0);
                     // An explicit --after 0 leaves the same number as the default, so only this
                     // flag lets the check after parsing catch it without --screenshot.
                     options.afterGiven = true;
                 });
    table.option("--ready-fd", "FD",
                 "write a line to the open descriptor FD once the first frame is\n"
                 "shown (for start-up timing)",
                 [&](const std::string& value) {
                     // The upper bound, 1048576, fits an int, so the cast loses nothing; the lower
                     // bound of 0 keeps -1 free to mean not given.
                     options.readyFd =
                         static_cast<int>(cli::integer("--ready-fd", value, 0, 1 << 20));
                     // F_GETFD only reads the descriptor's flags, so this probe writes nothing to
                     // it; it fails with -1 on a number that is not open, and the mistake shows
                     // before any window does.
                     if (fcntl(options.readyFd, F_GETFD) == -1)
                         throw cli::UsageError("--ready-fd " + std::to_string(options.readyFd) +
                                               " is not an open descriptor");
                 });
    table.option("--frame-stats", "FILE",
                 "write one JSON line for every frame drawn to FILE: its number, draw\n"
                 "calls, state changes, triangles and the main thread's CPU time\n"
                 "{\"frame\":N,\"draws\":D,\"state_changes\":C,\"triangles\":T,\"cpu_us\":U}",
                 [&](const std::string& value) {
                     // As with --screenshot, an empty path stands for the flag's absence and would
                     // quietly write no statistics.
                     if (value.empty())
                         throw cli::UsageError("--frame-stats needs a file name");
                     options.frameStatsPath = value;
                 });
    table.option("--render-scale", "auto|F",
                 "draw the world at F (0.5 to 1) of each side of the window, or let\n"
                 "the frame time choose (auto); the controls stay at full resolution\n"
                 "(default: the render.scale setting, auto)",
                 [&](const std::string& value) { options.renderScale = renderScaleFlag(value); });
    return table;
}

}  // namespace

engine::ResolutionSetting renderScaleFlag(const std::string& value) {
    // An empty optional is how the parser reports a value it cannot use; it becomes a usage error
    // here, so options.renderScale is either unset or holds a parsed setting.
    if (const std::optional<engine::ResolutionSetting> setting =
            engine::ResolutionSetting::parse(value))
        return *setting;
    throw cli::UsageError("--render-scale must be auto or a number from 0.5 to 1, not \"" + value +
                          "\"");
}

bool readWindowCommandLine(int argc, char** argv, WindowOptions& options) {
    // The window draws the house adverts over the game.
    options.program.houseAds = true;
    options.program.desktop = true;
    const cli::FlagTable table = windowFlags(options);
    const cli::FlagTable::Result read = table.parse(argc, argv);
    // Help and the manual page are answered before the checks between flags, so asking for help
    // beside a lone --after 3 still prints it.
    if (read.helpAsked) {
        std::cout << "usage: " << kSynopsis << "\n" << kDescription << "\n\n" << table.usage();
        return false;
    }
    if (read.manualAsked) {
        std::cout << table.manualPage(
            {"volandra", 6, "arcade table football", kSynopsis, kDescription});
        return false;
    }
    // These checks stand after the parse because flags may come in any order: in "--after 2
    // --screenshot a.png" the file name is not yet known when --after is read.
    if (options.afterGiven && options.screenshot.empty())
        throw cli::UsageError("--after goes with --screenshot");
    if (options.realtime && options.screenshot.empty())
        throw cli::UsageError("--realtime goes with --screenshot");
    // A screenshot run already ends at the frame --after picks, so a frame count would give it a
    // second, competing end.
    if (!options.screenshot.empty() && options.frames >= 0)
        throw cli::UsageError("give --screenshot or --frames, not both");
    // The ready line is written once the first frame is shown, and a screenshot's window stays
    // hidden.
    if (!options.screenshot.empty() && options.readyFd >= 0)
        throw cli::UsageError("--ready-fd goes with a shown window, not --screenshot");
    return true;
}

engine::GlWindowOptions glWindowOptions(const WindowOptions& options) {
    const bool capture = !options.screenshot.empty();
    engine::GlWindowOptions window;
    window.width = options.width;
    window.height = options.height;
    window.fullscreen = options.fullscreen;
    // A capture turns vertical sync off even without --no-vsync, since its frames have a fixed
    // length and no display to keep step with.
    window.vsync = options.vsync && !capture;
    window.hidden = capture;
    // With --size 4000x4000 this is true for a shown window and false with --screenshot; the
    // default size leaves it false in both cases.
    window.fitDisplay = options.sizeGiven && !capture;
    return window;
}

}  // namespace volandra::app
