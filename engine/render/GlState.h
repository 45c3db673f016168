#pragma once
// The bindings the renderer's passes share, as last made through here: the program in use, the
// vertex array, the array buffer and the texture on unit 0 (the one unit the shaders sample). A
// bind that would change nothing is not made: a browser's WebGL checks every call, and a driver
// may revalidate on any bind. Each bind made is counted as one state change.
//
// Invariants the passes keep so that what is remembered stays true within a frame: every other
// binding of these goes through here or is followed by forget() (a new mesh's vertex array); a
// texture is uploaded on unit 1 (uploadUnit), so that unit 0 keeps what was bound there; a
// texture or vertex array is deleted only after the frame's last draw. The renderer forgets
// everything at the start of each frame, so whatever was bound between frames is no harm.
// Needs a current OpenGL context.

#include <cstdint>

namespace engine {

class GlState {
  public:
    /// The texture unit uploads bind on, and the one draws sample.
    static constexpr std::uint32_t kUploadUnit = 1;
    static constexpr std::uint32_t kDrawUnit = 0;

    void useProgram(std::uint32_t program);
    void bindVertexArray(std::uint32_t vertexArray);
    void bindArrayBuffer(std::uint32_t buffer);
    /// Binds `texture` on the draw unit (which stays the active unit between uploads).
    void bindTexture(std::uint32_t texture);
    /// Nothing is taken as bound any more: the next bind of each kind is made.
    void forget();
    /// Binds made since the last resetCount().
    int stateChanges() const { return changes_; }
    void resetCount() { changes_ = 0; }

    /// Runs `upload` with unit 1 active, then makes unit 0 active again: whatever `upload`
    /// binds leaves the draw unit's texture as it was.
    template <typename Upload>
    static void onUploadUnit(Upload&& upload) {
        activeUnit(kUploadUnit);
        upload();
        activeUnit(kDrawUnit);
    }

  private:
    static void activeUnit(std::uint32_t unit);
    /// kUnknown stands for "not known": a name OpenGL never gives out.
    static constexpr std::uint32_t kUnknown = 0xFFFFFFFFu;
    std::uint32_t program_ = kUnknown, vertexArray_ = kUnknown, arrayBuffer_ = kUnknown,
                  texture_ = kUnknown;
    int changes_ = 0;
};

}  // namespace engine
