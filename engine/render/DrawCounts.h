#pragma once
// What a stretch of drawing asked of the driver, counted as the calls are issued (redundant ones
// included: a browser's WebGL checks every call, whether or not it changes anything).

namespace engine {

struct DrawCounts {
    /// Draw calls.
    int draws = 0;
    /// Calls that change the pipeline between draws: a program put in use, a texture, vertex
    /// array or buffer bound, a capability (blend, depth test, scissor, polygon offset) switched,
    /// the depth mask, depth function, blend function, polygon offset or scissor rectangle set.
    int stateChanges = 0;
    /// Triangles sent by the draws.
    long long triangles = 0;

    DrawCounts& operator+=(const DrawCounts& other) {
        draws += other.draws;
        stateChanges += other.stateChanges;
        triangles += other.triangles;
        return *this;
    }
};

}  // namespace engine
