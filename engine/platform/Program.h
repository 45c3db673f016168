#pragma once
// What the platform runs frame by frame: a scene, one frame of the program's game, and whether
// the program has asked to quit. The platform owns the window and its events; the program owns
// the scene, its services and what each frame records.

namespace engine {

class Scene;

class Program {
  public:
    virtual ~Program() = default;

    virtual Scene& scene() = 0;
    /// Runs one frame of `seconds` of real time.
    virtual void runFrame(double seconds) = 0;
    /// Whether the game asked to quit.
    virtual bool quitRequested() const = 0;
    /// The game went to the background (true) or came back (false). No frame runs in between;
    /// a program pauses what runs by itself meanwhile (its sound).
    virtual void backgroundChanged(bool /*inBackground*/) {}
};

}  // namespace engine
