// The house-ads network and video service in a scene: background loads handed over on the main
// thread, consent honoured, the banner and the full-screen cards as ui objects, and handles that
// go away mid-load.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "engine/core/Assert.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Services.h"
#include "engine/core/Trace.h"
#include "engine/services/OperatingSystem.h"
#include "engine/services/Settings.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/ads/HouseAdCard.h"
#include "game/ads/HouseAdNetwork.h"
#include "game/ads/HouseVideoAds.h"

namespace {

// Runs the house-ads network and the video service against a real scene and looks at the objects,
// log lines and trace events they leave. HouseAdsFixture wires log, trace, operating system and
// scene together and starts the network; a test then makes a handle, asks it to load and runs
// frames until the outcome arrives. Loads finish in real time on another thread while cards and
// countdowns follow the frames, so waiting for a load goes through framesUntil and measuring a
// countdown through frames. The last tests cover catalogue files that cannot be used and calls
// made before the network is started.
constexpr const char* kAppId = "house-pub-1234567890123456~1111111111";
// The units carry the same 16 digits as the application id. With others they would be refused as
// another publisher's.
constexpr const char* kBannerId = "house-pub-1234567890123456/2222222222";
constexpr const char* kInterstitialId = "house-pub-1234567890123456/3333333333";

// One personalised entry and one non-personalised entry.
constexpr const char* kCatalogue = R"(
[ad]
title = Chosen for you
url = https://example.org/personal
[ad]
title = For everyone
text = Plain advert
url = https://example.org/everyone
non_personalised = 1
)";

// The extra is added only when wanted: a request without "npa" may be served any entry, one with
// "npa" set to "1" only the entries marked non-personalised.
engine::AdRequest requestWith(bool npa) {
    engine::AdRequest::Builder builder;
    if (npa)
        builder.addExtra("npa", "1");
    return builder.build();
}

// The order of the members is part of the design: the scene uses log and services, and the two ad
// services use the scene, so each is declared after what it needs and destroyed before it.
struct HouseAdsFixture {
    engine::Trace trace;
    engine::Log log;
    engine::Services services;
    // Records into the trace instead of opening anything, which is how the tests read back an
    // advert's address as an "open_url" event.
    engine::RecordingOperatingSystem os{&trace};
    std::unique_ptr<engine::Scene> scene;
    std::unique_ptr<volandra::HouseAdNetwork> network;
    std::unique_ptr<volandra::HouseVideoAds> video;

    explicit HouseAdsFixture(double loadDelay = 0.0, std::string catalogue = kCatalogue) {
        log.startCapture();
        // The services are filled in before the scene is made from them, which is why the scene is
        // a pointer and not built with the other members.
        services.os = &os;
        services.trace = &trace;
        scene = std::make_unique<engine::Scene>(log, services);
        // The expected banner position depends on this width.
        scene->screen().width = 540;
        scene->screen().height = 960;
        trace.setClock(&scene->time());
        volandra::HouseAdOptions options;
        options.catalogue = volandra::HouseAdCatalogue::parse(catalogue).catalogue;
        options.loadDelaySeconds = loadDelay;
        use(options);
    }
    /// Serves `options` from now on, with a network just started.
    void use(const volandra::HouseAdOptions& options) {
        // Null on the first call, from the constructor. On later calls the old video service lets
        // go of the scene before it is replaced.
        if (video)
            video->setScene(nullptr);
        network = std::make_unique<volandra::HouseAdNetwork>(options, log, &os, &trace);
        video = std::make_unique<volandra::HouseVideoAds>(options, log, &os, &trace);
        // Only the network gets the scene here. The video service starts loading once it has one,
        // so tests that want a video call its setScene themselves.
        network->setScene(scene.get());
        // Has to come before a banner or interstitial is made, which the network asserts.
        network->initialize(kAppId);
    }
    ~HouseAdsFixture() {
        // Both services let go while the scene is still whole; the members are destroyed only
        // after this body.
        network->setScene(nullptr);
        video->setScene(nullptr);
    }

    /// Runs frames of `dt` until `done` holds; false if it never does within a few seconds of
    /// real time (a load that never completes).
    template <typename Done>
    bool framesUntil(Done done, double dt = 1.0 / 60.0) {
        // The limit is in real time because the load runs on its own thread, and no number of
        // simulated frames guarantees that it has finished.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Tested before the first frame, so a condition that already holds runs none. How many
        // frames pass otherwise varies from run to run, and no test should count scene time across
        // this call.
        while (!done()) {
            if (std::chrono::steady_clock::now() > giveUp)
                return false;
            scene->runFrame(dt);
            // Gives the loading thread a chance to run between frames instead of racing through
            // them.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    void frames(int n, double dt) {
        // Exactly n frames with no pause, for checks that depend on scene time.
        for (int i = 0; i < n; ++i)
            scene->runFrame(dt);
    }
    template <typename T>
    T* named(const std::string& name) const {
        // Null means either no object of that name or one without the component, so a single null
        // check covers both.
        engine::GameObject* object = scene->find(name);
        return object ? object->getComponent<T>() : nullptr;
    }
};

TEST(HouseInterstitial, LoadsInTheBackgroundAndHonoursNonPersonalisedRequests) {
    for (const bool npa : {false, true}) {
        SCOPED_TRACE(npa ? "npa = 1" : "no extra");
        // A new fixture for each kind of request, so that both start at the first turn.
        HouseAdsFixture f;
        // Going round the catalogue: three loads in a row see the first entries that fit.
        std::string titles;
        // With both entries fitting, the turns give first, second, first. With npa only one fits,
        // and it comes up three times.
        for (int i = 0; i < 3; ++i) {
            auto interstitial = f.network->createInterstitial(kInterstitialId);
            interstitial->loadAd(requestWith(npa));
            ASSERT_TRUE(f.framesUntil([&] { return interstitial->isLoaded(); }));
            interstitial->show();
            EXPECT_FALSE(interstitial->isLoaded()) << "an interstitial shows once";
            auto* card = f.named<volandra::HouseAdCard>("HouseAdInterstitial");
            ASSERT_NE(card, nullptr);
            titles += card->ad().title + ";";
            card->close();
            // The frame lets the closed card go, so that the next round's look-up by name cannot
            // find the old one.
            f.frames(1, 0.02);
        }
        EXPECT_EQ(titles, npa ? "For everyone;For everyone;For everyone;"
                              : "Chosen for you;For everyone;Chosen for you;");
    }
}

TEST(HouseInterstitial, NothingToServeOrBadIdsMeanNoFillAndALogLine) {
    {
        SCOPED_TRACE("a non-personalised request and only personalised entries");
        HouseAdsFixture f(0.0, "[ad]\ntitle = P\nurl = https://example.org/p\n");
        auto interstitial = f.network->createInterstitial(kInterstitialId);
        interstitial->loadAd(requestWith(true));
        // The outcome is told when the game polls, on the main thread.
        ASSERT_TRUE(f.framesUntil([&] {
            // isLoaded has to come first: polling is what brings the outcome out and writes the
            // line. With the log tested first, && would skip the poll and the wait would run out.
            return !interstitial->isLoaded() &&
                   f.log.saw("house ads: no non-personalised advert to serve");
        }));
        EXPECT_FALSE(interstitial->isLoaded());
        // Showing without a loaded advert has to leave the scene as it was.
        interstitial->show();
        EXPECT_EQ(f.scene->find("HouseAdInterstitial"), nullptr);
    }
    {
        SCOPED_TRACE("an ad unit of another publisher");
        HouseAdsFixture f;
        // Well formed, so it passes the check on the form and is refused only for its publisher
        // digits, which differ from those of kAppId.
        auto interstitial = f.network->createInterstitial("house-pub-9999999999999999/3333333333");
        interstitial->loadAd(requestWith(false));
        // Nothing will arrive to wait for, so a fixed half second of frames is run and the handle
        // must still be empty.
        f.frames(30, 1.0 / 60.0);
        EXPECT_FALSE(interstitial->isLoaded());
        // Counted and not just looked for, so a line repeated at each load step or frame would
        // fail.
        EXPECT_EQ(f.log.count("house ads: the interstitial unit id \"house-pub-9999999999999999/"
                              "3333333333\" belongs to another publisher than the application; "
                              "not served"),
                  1);
    }
    {
        SCOPED_TRACE("a malformed application id");
        HouseAdsFixture f;
        // Replaces the valid id the fixture started with: from here on the network serves nothing,
        // though it was ready a moment ago.
        f.network->initialize("pub-123~456");
        EXPECT_TRUE(
            f.log.saw("house ads: the application id \"pub-123~456\" is not "
                      "house-pub-<16 digits>~<10 digits>; no adverts"));
        auto interstitial = f.network->createInterstitial(kInterstitialId);
        interstitial->loadAd(requestWith(false));
        f.frames(30, 1.0 / 60.0);
        EXPECT_FALSE(interstitial->isLoaded());
    }
}

TEST(HouseInterstitial, CardCoversTheGameAndItsCloseButtonComesAfterTwoSeconds) {
    HouseAdsFixture f;
    engine::GameObject& gameCanvas = f.scene->createObject("GameCanvas");
    // An explicit order above zero, so that the card has something of the game's to lie above.
    gameCanvas.addComponent<engine::Canvas>().sortingOrder = 10;
    f.scene->sceneManager().registerScene("Next", [](engine::Scene& s) { s.createObject("Next"); });

    auto interstitial = f.network->createInterstitial(kInterstitialId);
    interstitial->loadAd(requestWith(false));
    ASSERT_TRUE(f.framesUntil([&] { return interstitial->isLoaded(); }));
    interstitial->show();
    auto* card = f.named<volandra::HouseAdCard>("HouseAdInterstitial");
    ASSERT_NE(card, nullptr);
    EXPECT_GT(card->getComponent<engine::Canvas>()->sortingOrder,
              gameCanvas.getComponent<engine::Canvas>()->sortingOrder);
    EXPECT_EQ(f.named<engine::Text>("HouseAdInterstitialMarker")->text, "Advertisement");

    // The game-over scene loads beneath it, and the time scale does not hold the button back.
    f.scene->sceneManager().loadScene("Next");
    // Scaled time now stands still, so the close button can only appear if the card counts
    // unscaled time.
    f.scene->time().timeScale = 0.0;
    // No frame has run since show, so the card's time starts with the first of these. The checks
    // after 99 and after 100 frames pin the button to a single frame.
    f.frames(99, 0.02);  // 1.98 s
    // The same address as before the load, so the card was kept and not made again.
    ASSERT_EQ(f.named<volandra::HouseAdCard>("HouseAdInterstitial"), card) << "kept across loads";
    EXPECT_NE(f.scene->find("Next"), nullptr);
    EXPECT_FALSE(card->closeButtonShown());
    f.frames(1, 0.02);  // 2.00 s
    EXPECT_TRUE(card->closeButtonShown());

    f.named<engine::Button>("HouseAdInterstitialOpen")->click();
    // The first entry of the catalogue, since the request allowed personalised adverts and this
    // was the network's first load.
    const auto opened = f.trace.eventsOf("open_url");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0]["url"], "https://example.org/personal");

    // Opening the address leaves the card up, so it still has to be closed by its own button.
    ASSERT_TRUE(f.named<engine::Button>("HouseAdInterstitialClose")->click());
    f.frames(1, 0.02);
    EXPECT_EQ(f.scene->find("HouseAdInterstitial"), nullptr);
    EXPECT_EQ(f.scene->find("HouseAdInterstitialBackdrop"), nullptr);
}

TEST(HouseBanner, DrawnAtTheBottomOnceLoadedAndGoneWhenDestroyed) {
    HouseAdsFixture f;
    auto banner =
        f.network->createBanner(kBannerId, engine::AdSize::banner(), engine::AdPosition::Bottom);
    banner->loadAd(requestWith(true));
    // The banner is watched through the scene: its button appearing there is the sign that the
    // load was handed over.
    ASSERT_TRUE(f.framesUntil([&] { return f.named<engine::Button>("HouseAdBanner") != nullptr; }));
    // Another frame after the button appears, so that the layout has placed it before its size and
    // corner are read.
    f.frames(1, 1.0 / 60.0);
    auto* face = f.named<engine::Button>("HouseAdBanner");
    ASSERT_NE(face, nullptr);
    // 320 x 50 at the screen's density of one pixel each, centred on the bottom edge.
    EXPECT_FLOAT_EQ(face->size.x, 320.0f);
    EXPECT_FLOAT_EQ(face->size.y, 50.0f);
    // Half of what the banner leaves free of the width: (540 - 320) / 2 = 110.
    EXPECT_FLOAT_EQ(face->bottomLeft().x, 110.0f);
    EXPECT_FLOAT_EQ(face->bottomLeft().y, 0.0f);
    // The first entry does not fit a non-personalised request, so the second is drawn.
    EXPECT_EQ(f.named<engine::Text>("HouseAdBannerTitle")->text, "For everyone");
    EXPECT_EQ(f.named<engine::Text>("HouseAdBannerMarker")->text, "Ad") << "marked as an advert";
    EXPECT_GT(f.named<engine::Canvas>("HouseAdBannerCanvas")->sortingOrder, 0);

    face->click();
    ASSERT_EQ(f.trace.eventsOf("open_url").size(), 1u);
    EXPECT_EQ(f.trace.eventsOf("open_url")[0]["url"], "https://example.org/everyone");

    banner->destroy();
    // Looked up before another frame runs. The canvas that held the banner is checked only after
    // one.
    EXPECT_EQ(f.scene->find("HouseAdBanner"), nullptr) << "off the screen in the same frame";
    // Destroying twice is allowed, and the frame after it must run as usual.
    banner->destroy();
    f.frames(1, 1.0 / 60.0);
    EXPECT_EQ(f.scene->find("HouseAdBannerCanvas"), nullptr);
}

// One banner is loaded once and then measured on each screen in turn, so it has to follow the
// screen from frame to frame instead of keeping the size it was made with.
TEST(HouseBanner, KeepsItsStandardSizeAtTheDisplaysDensityOnEveryShapeOfScreen) {
    HouseAdsFixture f;
    auto banner =
        f.network->createBanner(kBannerId, engine::AdSize::banner(), engine::AdPosition::Bottom);
    banner->loadAd(requestWith(false));
    ASSERT_TRUE(f.framesUntil([&] { return f.named<engine::Button>("HouseAdBanner") != nullptr; }));
    struct Case {
        int width, height;
        // The scale is dpi / 160, so 480 gives 3 and a face of 960 x 150. A face wider than the
        // screen shrinks in proportion: 240 / 320 is 0.75, and 50 becomes 37.5.
        float dpi;
        engine::Vec2 size;
    } cases[] = {
        {540, 960, 160.0f, {320.0f, 50.0f}},
        {1080, 1920, 160.0f, {320.0f, 50.0f}},
        {1280, 720, 160.0f, {320.0f, 50.0f}},
        {1080, 1920, 480.0f, {960.0f, 150.0f}},  // a phone at three pixels a dp
        {1280, 720, 320.0f, {640.0f, 100.0f}},   // a high-density desktop, on its side
        {240, 400, 160.0f, {240.0f, 37.5f}},     // narrower than the banner: fits the width
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " at " +
                     std::to_string(c.dpi));
        f.scene->screen().width = c.width;
        f.scene->screen().height = c.height;
        f.scene->screen().dpi = c.dpi;
        // A single frame has to be enough for the banner to take up the new screen.
        f.frames(1, 1.0 / 60.0);
        auto* face = f.named<engine::Button>("HouseAdBanner");
        ASSERT_NE(face, nullptr);
        EXPECT_FLOAT_EQ(face->size.x, c.size.x);
        EXPECT_FLOAT_EQ(face->size.y, c.size.y);
        // Centred in each case: 960 on a width of 1080 starts at 60, and the one that fills the
        // width starts at 0.
        EXPECT_FLOAT_EQ(face->bottomLeft().x, (static_cast<float>(c.width) - c.size.x) / 2.0f);
        EXPECT_FLOAT_EQ(face->bottomLeft().y, 0.0f);
    }
}

TEST(HouseBanner, HandlesThatGoMidLoadNeverShowAndDoNotWaitForTheDelay) {
    // A long delay: the load is still waiting when its handle goes, and the cancel wakes it.
    HouseAdsFixture f(60.0);
    const auto began = std::chrono::steady_clock::now();
    {
        auto banner = f.network->createBanner(kBannerId, engine::AdSize::banner(),
                                              engine::AdPosition::Bottom);
        banner->loadAd(requestWith(false));
        auto interstitial = f.network->createInterstitial(kInterstitialId);
        interstitial->loadAd(requestWith(false));
        f.frames(3, 1.0 / 60.0);
        EXPECT_FALSE(interstitial->isLoaded());
        // The banner is cancelled by destroy and the interstitial by its handle going at the end
        // of the block, so both ways out of a waiting load are taken.
        banner->destroy();
    }
    // Half the load delay: waiting the 60 s out would fail, while a slow machine still has plenty
    // of room.
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(30));
    // Frames after the handles are gone, in which a load that was not really cancelled would put
    // its banner up.
    f.frames(3, 1.0 / 60.0);
    EXPECT_EQ(f.scene->find("HouseAdBanner"), nullptr);
    EXPECT_EQ(f.scene->find("HouseAdBannerCanvas"), nullptr);
}

TEST(HouseBanner, ASceneLoadTakesTheBannerWithItsMatch) {
    HouseAdsFixture f;
    f.scene->sceneManager().registerScene("Next", [](engine::Scene&) {});
    auto banner =
        f.network->createBanner(kBannerId, engine::AdSize::banner(), engine::AdPosition::Bottom);
    banner->loadAd(requestWith(false));
    ASSERT_TRUE(f.framesUntil([&] { return f.scene->find("HouseAdBanner") != nullptr; }));
    // Unlike the interstitial's card, the banner belongs to the scene it was drawn in and is not
    // kept across the load.
    f.scene->sceneManager().loadScene("Next");
    f.frames(1, 1.0 / 60.0);
    EXPECT_EQ(f.scene->find("HouseAdBanner"), nullptr);
    banner->destroy();  // the handle outlived its drawing: nothing left to touch
    // The handle's destructor runs after destroy and after the drawing has gone, so it too must
    // cope with having nothing to remove.
    banner.reset();
}

TEST(HouseVideo, ReadyForItsPlacementThenACardWithAFiveSecondCountdown) {
    HouseAdsFixture f;
    EXPECT_FALSE(f.video->isReady("video")) << "no scene, no load";
    f.video->setScene(f.scene.get());
    ASSERT_TRUE(f.framesUntil([&] { return f.video->isReady("video"); }));
    EXPECT_FALSE(f.video->isReady("other"));
    // A show for an unknown placement is ignored and does not use up the loaded video, which the
    // next show still needs.
    f.video->show("other");
    EXPECT_EQ(f.scene->find("HouseAdVideo"), nullptr);

    f.video->show("video");
    auto* card = f.named<volandra::HouseAdCard>("HouseAdVideo");
    ASSERT_NE(card, nullptr);
    // Consent is not known to the video service: only non-personalised entries.
    EXPECT_EQ(card->ad().title, "For everyone");
    // A frame of no length writes the countdown's text without taking anything off it, so the full
    // 5 can be read.
    f.frames(1, 0.0);
    EXPECT_EQ(card->countdownSeconds(), 5);
    EXPECT_EQ(f.named<engine::Text>("HouseAdVideoCountdown")->text, "Video ends in 5 s");
    f.frames(50, 0.02);  // 1.0 s
    EXPECT_EQ(card->countdownSeconds(), 4);
    // Together with the 50 frames before, 249 x 0.02 = 4.98 s. The 0.02 s left are rounded up to
    // 1, so the countdown reads 0 only when the time is really over.
    f.frames(199, 0.02);  // 4.98 s
    EXPECT_EQ(card->countdownSeconds(), 1);
    EXPECT_FALSE(card->closeButtonShown());
    f.frames(1, 0.02);  // 5.00 s
    EXPECT_EQ(card->countdownSeconds(), 0);
    EXPECT_TRUE(card->closeButtonShown());
    card->close();
    f.frames(1, 0.02);
    EXPECT_EQ(f.scene->find("HouseAdVideo"), nullptr);
    // The next video loads as soon as one is shown.
    EXPECT_TRUE(f.framesUntil([&] { return f.video->isReady("video"); }));
}

TEST(HouseAdCatalogueFile, OneTheGameCannotUseLeavesItWithoutHouseAdvertsSaidOnce) {
    namespace fs = std::filesystem;
    // The process id keeps test runs at the same time out of each other's folder, and the removal
    // below clears one left under the same id.
    const fs::path folder =
        fs::temp_directory_path() / ("volandra-house-catalogue-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string fifo = (folder / "fifo").string();
    // Opening a FIFO without a writer for plain reading blocks, so a reader that did not check the
    // kind of file first would hang here.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string oversize = (folder / "oversize").string();
    {
        // A valid catalogue followed by a full limit's worth of comment bytes, so the file is too
        // large by the catalogue's length. Reading just the part within the limit would serve its
        // adverts and fail the test.
        std::ofstream out(oversize);
        out << kCatalogue;
        out << std::string(volandra::HouseAdOptions::kMaxCatalogueBytes, '#');
    }
    const std::string noAdvert = (folder / "no-advert").string();
    // The unnamed stream is closed at the end of the statement, so the file is complete before it
    // is read. Its only block has no url and is left out.
    std::ofstream(noAdvert) << "[ad]\ntitle = Without an address\n";
    const std::string missing = (folder / "missing").string();

    struct Case {
        // The /dev/zero case needs the kind of file checked as well: it never comes to an end when
        // read.
        std::string path;
        std::string line;
    } cases[] = {
        {"/dev/zero",
         "house ads: cannot read the house catalogue /dev/zero: it is a character "
         "device; no house adverts"},
        {folder.string(), "house ads: cannot read the house catalogue " + folder.string() +
                              ": it is a directory; no house adverts"},
        {fifo,
         "house ads: cannot read the house catalogue " + fifo + ": it is a FIFO; no house adverts"},
        {oversize, "house ads: cannot read the house catalogue " + oversize +
                       ": it is larger than the 64 KiB a house catalogue may hold; no house "
                       "adverts"},
        {missing, "house ads: cannot read the house catalogue " + missing +
                      ": No such file or directory; no house adverts"},
        {noAdvert, "house ads: the catalogue " + noAdvert + " holds no advert; no house adverts"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        HouseAdsFixture f;
        engine::Settings settings;
        settings.set("ads.house_catalogue", c.path);
        // Drops what the fixture's own start logged, so that the count below covers only the
        // catalogue chosen here and the loads after it.
        f.log.clearCapture();
        // The last argument holds good adverts, yet nothing may be served: a catalogue named in
        // the settings but unusable is not replaced by it.
        f.use(volandra::HouseAdOptions::fromSettings(settings, f.log, kCatalogue));
        EXPECT_TRUE(f.log.saw(c.line));

        // Nothing is served, and no load says any more: one line for the whole run.
        f.video->setScene(f.scene.get());
        auto banner = f.network->createBanner(kBannerId, engine::AdSize::banner(),
                                              engine::AdPosition::Bottom);
        banner->loadAd(requestWith(false));
        for (int i = 0; i < 3; ++i) {
            auto interstitial = f.network->createInterstitial(kInterstitialId);
            // The middle request is non-personalised, so both kinds are tried against the empty
            // catalogue.
            interstitial->loadAd(requestWith(i == 1));
            for (int frame = 0; frame < 20; ++frame) {
                f.frames(1, 1.0 / 60.0);
                // Polled in each frame, because a load's outcome, and any line it would log, comes
                // out on polling.
                EXPECT_FALSE(interstitial->isLoaded());
                EXPECT_FALSE(f.video->isReady("video"));
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            interstitial->show();
        }
        EXPECT_EQ(f.scene->find("HouseAdInterstitial"), nullptr);
        EXPECT_EQ(f.scene->find("HouseAdBanner"), nullptr);
        int houseLines = 0;
        // Counts each line that begins with "house ads", so a load that complained about the empty
        // catalogue would raise the number.
        for (const engine::LogLine& line : f.log.captured())
            houseLines += line.text.rfind("house ads", 0) == 0 ? 1 : 0;
        // Only the file without an advert gets as far as being parsed, which adds the line about
        // its missing url. The others are refused before that.
        EXPECT_EQ(houseLines, c.path == noAdvert ? 2 : 1)
            << "the catalogue's one line (and, for a file read, its fault)";
    }
    fs::remove_all(folder);
}

#if VOLANDRA_ASSERTS

TEST(HouseAdNetworkDeath, AnAdvertMadeBeforeTheNetworkIsStarted) {
    // In this style the child process starts the test program afresh instead of continuing from a
    // fork, which would carry over only the calling thread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    engine::Log log;
    volandra::HouseAdNetwork network({}, log, nullptr, nullptr);
    // The statement runs in a child process, so the network here is untouched and still not
    // started for the second check.
    EXPECT_DEATH(
        network.createBanner(kBannerId, engine::AdSize::banner(), engine::AdPosition::Bottom),
        "assertion failed: initialized_: an advert banner made before the network is started");
    EXPECT_DEATH(network.createInterstitial(kInterstitialId), "initialized_: an interstitial");
    // Started with an id it refuses, the network makes handles that are never served: the id
    // comes from the settings, so it is bad input, not a wrong call.
    network.initialize("not an id");
    // The assertion asks only that initialize was called, not that the id was accepted, so callers
    // get a handle and need no null check for a bad setting.
    EXPECT_NE(network.createInterstitial(kInterstitialId), nullptr);
}

#endif

}  // namespace
