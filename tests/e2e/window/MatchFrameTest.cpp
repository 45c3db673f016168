// The window program's own frames, of the match and of the menu over its table: `volandra
// --screenshot` under the offscreen driver, read back from its PNG and checked for what must be
// there.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/PngFile.h"
#include "support/XvfbServer.h"

extern char** environ;

namespace enginetest {
namespace {

namespace fs = std::filesystem;

struct Shot {
    int status = -1;
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    std::string error;

    struct Pixel {
        int r, g, b;
    };
    /// `x` from the left, `y` from the top.
    Pixel at(int x, int y) const {
        const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
        return {p[0], p[1], p[2]};
    }
};

/// Starts the window program with `words` after its path (its output left as this process's)
/// and `actions` for its descriptors; no display is needed (or, given an X `display`, its
/// window is shown there), and under the sanitizers the program is not failed for the leaks
/// that Mesa's llvmpipe keeps at exit (see tests/engine/render/GlTestContext.h). Gives the child's
/// pid, or -1 when it did not start.
pid_t startWindowProgram(std::vector<std::string> words,
                         const posix_spawn_file_actions_t* actions = nullptr,
                         const std::string& display = "") {
    const std::string program = std::string(VOLANDRA_BIN_DIR) + "/volandra";
    words.insert(words.begin(), program);
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        if (entry.rfind("ASAN_OPTIONS=", 0) != 0 && entry.rfind("SDL_VIDEODRIVER=", 0) != 0 &&
            entry.rfind("SDL_AUDIODRIVER=", 0) != 0 && entry.rfind("DISPLAY=", 0) != 0)
            environment.push_back(entry);
    }
    if (display.empty()) {
        environment.emplace_back("SDL_VIDEODRIVER=offscreen");
    } else {
        environment.emplace_back("SDL_VIDEODRIVER=x11");
        environment.emplace_back("DISPLAY=" + display);
    }
    environment.emplace_back("SDL_AUDIODRIVER=dummy");
    environment.emplace_back("ASAN_OPTIONS=detect_leaks=0:abort_on_error=1");
    std::vector<char*> envp;
    for (std::string& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), actions, nullptr, argv.data(), envp.data()) != 0)
        return -1;
    return pid;
}

/// The exit status of `pid`, once it has ended; -1 when it did not exit by itself.
int exitStatusOf(pid_t pid) {
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

/// Runs the window program with `arguments` and reads the PNG it writes.
Shot screenshot(const std::vector<std::string>& arguments) {
    Shot shot;
    const std::string program = std::string(VOLANDRA_BIN_DIR) + "/volandra";
    if (!fs::exists(program)) {
        shot.error = program + " is not built";
        return shot;
    }
    const fs::path dir = fs::temp_directory_path() / ("volandra_shot_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string png = (dir / "frame.png").string();
    std::vector<std::string> words = {"--quiet", "--prefs", (dir / "prefs.sqlite").string(),
                                      "--screenshot", png};
    words.insert(words.end(), arguments.begin(), arguments.end());
    const pid_t pid = startWindowProgram(words);
    if (pid < 0) {
        shot.error = "cannot start " + program;
        return shot;
    }
    shot.status = exitStatusOf(pid);
    if (shot.status == 0)
        engine::readPng(png, shot.width, shot.height, shot.rgba, shot.error);
    fs::remove_all(dir);
    return shot;
}

TEST(MatchFrame, FieldInTheMiddleAndTheScoreInTheUpperLeft) {
    const Shot shot = screenshot({"--scene", "Juego", "--after", "3", "--size", "540x960", "--pref",
                                  "gdpr_respuesta=1", "--pref", "dificultad_actual=1"});
    ASSERT_EQ(shot.status, 0) << shot.error;
    ASSERT_EQ(shot.width, 540);
    ASSERT_EQ(shot.height, 960);
    // The middle of the picture is the field: mostly clear green, around the figures and lines
    // that cross it.
    int green = 0, samples = 0;
    for (int y = 400; y < 640; y += 4) {
        for (int x = 170; x < 370; x += 4) {
            const Shot::Pixel p = shot.at(x, y);
            green += p.g > p.r + 40 && p.g > p.b + 40;
            ++samples;
        }
    }
    EXPECT_GT(green, samples * 7 / 10) << "of " << samples << " samples in the middle";
    // The score's white digits lie in the upper-left corner, where its label is anchored.
    int white = 0;
    for (int y = 0; y < 90; ++y) {
        for (int x = 0; x < 200; ++x) {
            const Shot::Pixel p = shot.at(x, y);
            white += p.r > 220 && p.g > 220 && p.b > 220;
        }
    }
    EXPECT_GT(white, 60);
}

TEST(MatchFrame, TheAimingArrowShowsOneFrameAfterThePress) {
    // A press on the table 2.5 s in (after the whistle); the frame before it and the one after.
    const fs::path dir = fs::temp_directory_path() / ("volandra_arrow_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string script = (dir / "press.txt").string();
    std::ofstream(script) << "2.5 press 270 210\n";
    auto yellow = [](const Shot& shot) {
        int n = 0;
        for (int y = 0; y < shot.height; ++y)
            for (int x = 0; x < shot.width; ++x) {
                const Shot::Pixel p = shot.at(x, y);
                n += p.r > 200 && p.g > 170 && p.b < 110;
            }
        return n;
    };
    const std::vector<std::string> common = {
        "--scene", "Juego",  "--size",           "540x960", "--input",
        script,    "--pref", "gdpr_respuesta=1", "--pref",  "dificultad_actual=1"};
    std::vector<std::string> before = common, after = common;
    before.insert(before.end(), {"--after", "2.48"});
    after.insert(after.end(), {"--after", "2.5167"});
    const Shot sinFlecha = screenshot(before);
    const Shot conFlecha = screenshot(after);
    fs::remove_all(dir);
    ASSERT_EQ(sinFlecha.status, 0) << sinFlecha.error;
    ASSERT_EQ(conFlecha.status, 0) << conFlecha.error;
    EXPECT_EQ(yellow(sinFlecha), 0) << "nothing on the field is the arrow's yellow";
    EXPECT_GT(yellow(conFlecha), 20) << "the arrow's base and head show beyond the ball at once";
}

TEST(MatchFrame, BadArgumentsFailWithOneLineAndWriteNothing) {
    EXPECT_EQ(screenshot({"--scene", "NoSuchScene"}).status, 2);
    EXPECT_EQ(screenshot({"--after", "-1"}).status, 2);
    EXPECT_EQ(screenshot({"--size", "0x10"}).status, 2);
    EXPECT_EQ(screenshot({"--size", "8193x100"}).status, 2);
    EXPECT_EQ(screenshot({"--size", "16384x16384"}).status, 2);
    // Preference writes are checked before anything starts, as in the headless program.
    EXPECT_EQ(screenshot({"--pref", "fx_volume"}).status, 2);
    // So is the input script, read with the command line.
    EXPECT_EQ(screenshot({"--input", "/nonexistent/script.txt"}).status, 2);
}

TEST(MatchFrame, FrameStatsGiveOneJsonLineForEveryFrameOfTheMatch) {
    const fs::path dir = fs::temp_directory_path() / ("volandra_stats_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string stats = (dir / "frames.jsonl").string();
    // 0.1 s of exact frames: the shot's frame is the sixth.
    const Shot shot = screenshot(
        {"--scene", "Juego", "--bot", "--seed", "3", "--after", "0.1", "--frame-stats", stats});
    ASSERT_EQ(shot.status, 0) << shot.error;
    std::ifstream in(stats);
    const std::regex line(R"(\{"frame":(\d+),"draws":(\d+),"state_changes":(\d+),)"
                          R"("triangles":(\d+),"cpu_us":(\d+)\})");
    std::string text;
    int frames = 0;
    while (std::getline(in, text)) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(text, m, line)) << text;
        EXPECT_EQ(std::stoi(m[1]), ++frames);
        const int draws = std::stoi(m[2]);
        EXPECT_GT(draws, 0) << text;
        // Draws that share a program, vertices or a texture bind them once, so a frame may have
        // fewer state changes than draws, but never none: it sets its pipeline up.
        EXPECT_GT(std::stoi(m[3]), 0) << text;
        EXPECT_GT(std::stoll(m[4]), 1000) << "a whole table: " << text;
    }
    EXPECT_EQ(frames, 6);
    // A file it cannot write is a bad command line, said before any window opens.
    EXPECT_EQ(screenshot({"--frame-stats", (dir / "no/such/folder/f.jsonl").string()}).status, 2);
    fs::remove_all(dir);
}

/// Runs the window program with `words` and a pipe on its `descriptor` (on the X `display`
/// when one is given); gives its exit status and what it wrote on the pipe.
std::pair<int, std::string> runReading(const std::vector<std::string>& words, int descriptor,
                                       const std::string& display = "") {
    // Both ends close in the child but for the copy made on `descriptor`, whichever numbers
    // the pipe got (one of them may be that descriptor itself).
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return {-1, ""};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], descriptor);
    const pid_t pid = startWindowProgram(words, &actions, display);
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    std::string written;
    char buffer[256];
    for (ssize_t n; pid >= 0 && (n = read(ends[0], buffer, sizeof buffer)) > 0;)
        written.append(buffer, static_cast<std::size_t>(n));
    close(ends[0]);
    return {exitStatusOf(pid), written};
}

/// Runs the window program, shown, with a pipe on descriptor 3; gives its exit status and what
/// it wrote on the pipe.
std::pair<int, std::string> runWithReadyPipe(const std::vector<std::string>& arguments) {
    const fs::path dir = fs::temp_directory_path() / ("volandra_ready_" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::vector<std::string> words = {"--quiet", "--prefs", (dir / "prefs.sqlite").string()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    auto result = runReading(words, 3);
    fs::remove_all(dir);
    return result;
}

/// Runs the window program, shown on the X `display`, for one frame; gives its exit status and
/// what it wrote on its standard error.
std::pair<int, std::string> runShownOn(const std::string& display,
                                       const std::vector<std::string>& arguments) {
    const fs::path dir = fs::temp_directory_path() / ("volandra_shown_" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::vector<std::string> words = {"--prefs", (dir / "prefs.sqlite").string(), "--frames", "1"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    auto result = runReading(words, STDERR_FILENO, display);
    fs::remove_all(dir);
    return result;
}

TEST(MatchFrame, AWindowSizeLargerThanTheDisplayIsRefusedNamingSize) {
    test_support::XvfbServer server("1280x1024x24");
    if (server.display.empty())
        GTEST_SKIP() << "no Xvfb to show a window on";
    struct Case {
        std::vector<std::string> arguments;
        int status;
    } cases[] = {
        {{"--size", "1281x600"}, 2},
        {{"--size", "600x1025"}, 2},
        {{"--size", "1280x1024", "--quiet"}, 0},  // the whole display
        {{"--quiet"}, 0},  // no size given: the default window, whatever the display
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.size() > 1 ? c.arguments[1] : "no --size");
        const auto [status, err] = runShownOn(server.display, c.arguments);
        EXPECT_EQ(status, c.status) << err;
        if (c.status == 2) {
            EXPECT_EQ(err.rfind("volandra: --size: ", 0), 0u) << err;
            EXPECT_NE(err.find("larger than the display (1280x1024)"), std::string::npos) << err;
            EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line: " << err;
        }
    }
}

TEST(MatchFrame, TheReadyDescriptorGetsOneLineAfterTheFirstFrameOnly) {
    const auto [status, written] =
        runWithReadyPipe({"--scene", "Juego", "--frames", "3", "--ready-fd", "3"});
    EXPECT_EQ(status, 0);
    EXPECT_EQ(written, "\n");
    // A descriptor that is not open is refused before anything starts.
    EXPECT_EQ(runWithReadyPipe({"--frames", "1", "--ready-fd", "77"}).first, 2);
}

TEST(MatchFrame, AHouseCatalogueItCannotUseLeavesTheMatchWithoutHouseAdvertsSaidOnce) {
    const fs::path dir =
        fs::temp_directory_path() / ("volandra_catalogue_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string fifo = (dir / "catalogue.fifo").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // A device that never ends, and a FIFO that no one writes: read as the loads of old read
    // them, the first ran the program out of memory and the second held its exit for ever.
    for (const std::string& catalogue : {std::string("/dev/zero"), fifo}) {
        SCOPED_TRACE(catalogue);
        const std::string settings = (dir / "settings.conf").string();
        std::ofstream(settings) << "ads.app_id = house-pub-1234567890123456~1111111111\n"
                                   "ads.banner_id = house-pub-1234567890123456/2222222222\n"
                                   "ads.interstitial_id = house-pub-1234567890123456/3333333333\n"
                                   "ads.house_load_delay = 0\n"
                                   "ads.house_catalogue = "
                                << catalogue << "\n";
        const auto [status, err] =
            runReading({"--prefs", (dir / "prefs.sqlite").string(), "--settings", settings,
                        "--pref", "gdpr_respuesta=1", "--scene", "Juego", "--frames", "30"},
                       STDERR_FILENO);
        EXPECT_EQ(status, 0) << err;
        const std::string line = "the house catalogue " + catalogue;
        const auto at = err.find(line);
        ASSERT_NE(at, std::string::npos) << err;
        EXPECT_EQ(err.find(line, at + 1), std::string::npos) << "said once: " << err;
        EXPECT_NE(err.find(": it is a ", at), std::string::npos) << err;
        EXPECT_NE(err.find("; no house adverts", at), std::string::npos) << err;
    }
    fs::remove_all(dir);
}

TEST(MenuFrame, EveryEdgeShowsTheFloorOrTheRoomNeverASkyOnScreensFrom4x3To20x9) {
    // Small windows of the widest and narrowest shapes, early in the turn, when the camera looks
    // straight down the floor's length and its far edge is nearest.
    const char* tamanos[] = {"320x240", "400x180", "240x320", "180x400"};
    for (const char* tamano : tamanos) {
        SCOPED_TRACE(tamano);
        const Shot shot =
            screenshot({"--scene", "Inicio", "--after", "0.5", "--size", tamano, "--pref",
                        "gdpr_respuesta=1", "--pref", "numero_ejecuciones=1"});
        ASSERT_EQ(shot.status, 0) << shot.error;
        // A sky is a clear blue; the floor is brown, the room almost black, the panel a dark
        // blue that never reaches the edges.
        int cielo = 0, muestras = 0;
        const auto mira = [&](int x, int y) {
            const Shot::Pixel p = shot.at(x, y);
            cielo += p.b > 110 && p.b > p.r + 50 && p.b > p.g + 25;
            ++muestras;
        };
        for (int x = 0; x < shot.width; ++x) {
            mira(x, 0);
            mira(x, shot.height - 1);
        }
        for (int y = 0; y < shot.height; ++y) {
            mira(0, y);
            mira(shot.width - 1, y);
        }
        EXPECT_EQ(cielo, 0) << "of " << muestras << " pixels on the edges";
    }
}

}  // namespace
}  // namespace enginetest
