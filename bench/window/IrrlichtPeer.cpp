// The peer of the window benchmarks: a small program on a general-purpose C++ engine (Irrlicht
// 1.8, its OpenGL driver) that draws the kind of frame the match draws, so that the game's start
// is held against a program that pays for the same kind of picture on the same driver. It opens
// a window of the game's default size, builds a lit table (a green pitch on a wooden base, side
// and end walls, a goal, four rods with their handles, ten figures as cylinders and a ball: 31
// meshes in 8 colours, one directional light and an ambient light, a perspective camera looking
// down the table from the player's end), draws one frame, swaps it, reports it to bench_window
// (see ChildRun.h) and quits.
//
// The layout follows the game's table (world units, y up, the goal at negative x); Irrlicht's
// own coordinates are left-handed, which mirrors the picture but costs nothing.

#include <GL/gl.h>
#include <irrlicht/irrlicht.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <utility>

#include "ChildRun.h"

namespace {

using irr::core::vector3df;
using irr::video::SColor;

/// The eight colours of the table, one material each.
enum Colour { Pitch, Base, Wall, White, Steel, Handle, Figure, Ball, kColours };

const SColor kColourValues[kColours] = {SColor(255, 46, 125, 60),   SColor(255, 150, 104, 60),
                                        SColor(255, 110, 72, 40),   SColor(255, 235, 235, 235),
                                        SColor(255, 170, 175, 185), SColor(255, 25, 25, 25),
                                        SColor(255, 200, 40, 40),   SColor(255, 245, 245, 230)};

class Table {
  public:
    explicit Table(irr::scene::ISceneManager& scene) : scene_(scene) {}

    /// A box of `size` centred at `centre`.
    void box(vector3df centre, vector3df size, Colour colour) {
        add(scene_.getGeometryCreator()->createCubeMesh(size), centre, vector3df(0), colour);
    }
    /// A cylinder of `radius` and `length` standing on `foot` along y, or lying along z.
    void cylinder(vector3df foot, float radius, float length, bool alongZ, Colour colour) {
        irr::scene::IMesh* mesh = scene_.getGeometryCreator()->createCylinderMesh(
            radius, length, 16, kColourValues[colour], true);
        // Irrlicht's cylinder rises along +y from its base; a rod lies along z.
        add(mesh, foot, alongZ ? vector3df(90, 0, 0) : vector3df(0), colour);
    }
    void sphere(vector3df centre, float radius, Colour colour) {
        add(scene_.getGeometryCreator()->createSphereMesh(radius, 16, 16), centre, vector3df(0),
            colour);
    }
    int meshes() const { return meshes_; }

  private:
    void add(irr::scene::IMesh* mesh, vector3df position, vector3df rotation, Colour colour) {
        irr::scene::IMeshSceneNode* node =
            scene_.addMeshSceneNode(mesh, nullptr, -1, position, rotation);
        mesh->drop();
        irr::video::SMaterial& material = node->getMaterial(0);
        material.Lighting = true;
        material.ColorMaterial = irr::video::ECM_NONE;
        material.DiffuseColor = kColourValues[colour];
        material.AmbientColor = kColourValues[colour];
        material.SpecularColor = SColor(255, 40, 40, 40);
        material.Shininess = 24.0f;
        ++meshes_;
    }

    irr::scene::ISceneManager& scene_;
    int meshes_ = 0;
};

/// The game's table, measured as the game measures it.
void buildTable(Table& table) {
    constexpr float kTop = 0.752f, kGoalX = -0.76f, kEndX = 0.45f, kHalfWidth = 0.33f;
    constexpr float kLength = kEndX - kGoalX, kMiddleX = 0.5f * (kEndX + kGoalX);
    constexpr float kRodX[] = {-0.66f, -0.52f, -0.37f, -0.205f};
    constexpr int kFigures[] = {1, 2, 4, 3};

    table.box({kMiddleX, kTop - 0.005f, 0}, {kLength, 0.01f, 2 * kHalfWidth}, Pitch);
    table.box({kMiddleX, kTop - 0.06f, 0}, {kLength + 0.12f, 0.1f, 2 * kHalfWidth + 0.12f}, Base);
    for (float side : {-1.0f, 1.0f})
        table.box({kMiddleX, kTop + 0.04f, side * (kHalfWidth + 0.02f)},
                  {kLength + 0.08f, 0.08f, 0.04f}, Wall);
    table.box({kEndX + 0.02f, kTop + 0.04f, 0}, {0.04f, 0.08f, 2 * kHalfWidth}, Wall);
    table.box({kGoalX - 0.02f, kTop + 0.04f, 0}, {0.04f, 0.08f, 2 * kHalfWidth}, Wall);
    // The goal: the net's back, two posts and the bar, in the end wall's mouth.
    table.box({kGoalX - 0.08f, kTop + 0.05f, 0}, {0.01f, 0.1f, 0.22f}, White);
    for (float side : {-1.0f, 1.0f})
        table.box({kGoalX - 0.01f, kTop + 0.05f, side * 0.11f}, {0.015f, 0.1f, 0.015f}, White);
    table.box({kGoalX - 0.01f, kTop + 0.1f, 0}, {0.015f, 0.015f, 0.235f}, White);
    // The pitch's centre line and the goal area's edge.
    table.box({kMiddleX, kTop + 0.001f, 0}, {0.006f, 0.002f, 2 * kHalfWidth}, White);
    table.box({kGoalX + 0.12f, kTop + 0.001f, 0}, {0.006f, 0.002f, 0.34f}, White);
    // Four rods across the table, a handle on each, and ten figures.
    for (int rod = 0; rod < 4; ++rod) {
        const float x = kRodX[rod], y = kTop + 0.09f;
        table.cylinder({x, y, -kHalfWidth - 0.25f}, 0.008f, 2 * kHalfWidth + 0.5f, true, Steel);
        table.cylinder({x, y, kHalfWidth + 0.25f}, 0.018f, 0.12f, true, Handle);
        for (int i = 0; i < kFigures[rod]; ++i) {
            const float z =
                (static_cast<float>(i) + 0.5f) / kFigures[rod] * 2 * kHalfWidth - kHalfWidth;
            table.cylinder({x, kTop + 0.005f, z}, 0.022f, 0.12f, false, Figure);
        }
    }
    table.sphere({0.1f, 0.792f, 0.05f}, 0.04f, Ball);
}

/// A line on kReadyFd when that descriptor is the benchmark's pipe, nothing when run by hand.
void reportFirstFrame() {
    struct stat info {};
    if (fstat(benchwindow::kReadyFd, &info) == 0 && S_ISFIFO(info.st_mode))
        (void)!write(benchwindow::kReadyFd, "\n", 1);
}

/// The frame drawn so far, read from the back buffer (Irrlicht's own screenshot reads the front
/// one, which a virtual display need not keep).
irr::video::IImage* backBuffer(irr::video::IVideoDriver& driver) {
    const irr::core::dimension2d<irr::u32> size = driver.getScreenSize();
    irr::video::IImage* image = driver.createImage(irr::video::ECF_R8G8B8, size);
    auto* pixels = static_cast<irr::u8*>(image->lock());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, static_cast<GLsizei>(size.Width), static_cast<GLsizei>(size.Height), GL_RGB,
                 GL_UNSIGNED_BYTE, pixels);
    // OpenGL's rows run from the bottom, and Irrlicht's 24-bit images are stored blue first.
    const irr::u32 pitch = image->getPitch();
    for (irr::u32 y = 0; y < size.Height / 2; ++y)
        for (irr::u32 i = 0; i < pitch; ++i)
            std::swap(pixels[y * pitch + i], pixels[(size.Height - 1 - y) * pitch + i]);
    image->unlock();
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    // bench_window_peer [PICTURE.png]: the frame is also written to PICTURE, to look at.
    const char* picture = argc > 1 ? argv[1] : nullptr;
    irr::SIrrlichtCreationParameters parameters;
    parameters.DriverType = irr::video::EDT_OPENGL;
    parameters.WindowSize = irr::core::dimension2d<irr::u32>(540, 960);
    parameters.Bits = 24;
    parameters.ZBufferBits = 24;
    parameters.Doublebuffer = true;
    parameters.Vsync = false;
    irr::IrrlichtDevice* device = irr::createDeviceEx(parameters);
    if (!device) {
        std::fprintf(stderr, "peer: no OpenGL device\n");
        return 1;
    }
    device->getLogger()->setLogLevel(irr::ELL_NONE);
    irr::video::IVideoDriver* driver = device->getVideoDriver();
    irr::scene::ISceneManager* scene = device->getSceneManager();

    Table table(*scene);
    buildTable(table);
    scene->setAmbientLight(irr::video::SColorf(0.42f, 0.40f, 0.38f));
    irr::scene::ILightSceneNode* light = scene->addLightSceneNode();
    light->setLightType(irr::video::ELT_DIRECTIONAL);
    light->setRotation(vector3df(60, -25, 0));
    light->getLightData().DiffuseColor = irr::video::SColorf(0.55f, 0.53f, 0.5f);
    irr::scene::ICameraSceneNode* camera =
        scene->addCameraSceneNode(nullptr, vector3df(0.95f, 1.9f, 0), vector3df(-0.08f, 0.75f, 0));
    camera->setFOV(60.0f * irr::core::DEGTORAD);
    camera->setAspectRatio(540.0f / 960.0f);
    camera->setNearValue(0.01f);
    camera->setFarValue(100.0f);

    bool drawn = false;
    if (device->run() && table.meshes() == 31) {
        driver->beginScene(true, true, SColor(255, 41, 115, 199));
        scene->drawAll();
        irr::video::IImage* image = picture ? backBuffer(*driver) : nullptr;
        drawn = driver->endScene();
        if (drawn)
            reportFirstFrame();
        if (picture)
            drawn = drawn && image && driver->writeImageToFile(image, picture);
        if (image)
            image->drop();
    }
    if (!drawn)
        std::fprintf(stderr, "peer: the frame was not drawn or written\n");
    device->closeDevice();
    device->run();
    device->drop();
    return drawn ? 0 : 1;
}
