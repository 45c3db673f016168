#pragma once
// The anchor's and the floor's one frame: SDL2 with an OpenGL 3.3 core context in a window of
// the game's default size, one frame cleared, drawn by the caller, swapped and reported to
// bench_window (see ChildRun.h), and everything closed again. Only SDL and GL: the anchor stays
// the least a program must do to show a frame.

#include <SDL.h>
#include <epoxy/gl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

#include "ChildRun.h"

namespace benchwindow {

/// A line on kReadyFd when that descriptor is the benchmark's pipe, nothing when run by hand.
inline void reportFirstFrame() {
    struct stat info {};
    if (fstat(kReadyFd, &info) == 0 && S_ISFIFO(info.st_mode))
        (void)!write(kReadyFd, "\n", 1);
}

/// Shows one frame: cleared, then `draw` (false when it failed, having said why). Returns the
/// program's exit status; `name` prefixes SDL's errors.
inline int showFirstFrame(const char* name, const std::function<bool()>& draw) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "%s: %s\n", name, SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_Window* window = SDL_CreateWindow(name, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540,
                                          960, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        std::fprintf(stderr, "%s: %s\n", name, SDL_GetError());
        return 1;
    }
    SDL_GL_SetSwapInterval(1);
    glClearColor(0.1f, 0.12f, 0.16f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const bool drawn = draw();
    if (drawn) {
        SDL_GL_SwapWindow(window);
        reportFirstFrame();
    }
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return drawn ? 0 : 1;
}

}  // namespace benchwindow
