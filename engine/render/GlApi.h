#pragma once
// The OpenGL entry points the renderer draws with: libepoxy's loader on the desktop (OpenGL 3.3
// core or ES 3.0, whichever the window got), Emscripten's OpenGL ES 3 headers in the browser
// (WebGL 2). The renderer keeps to the calls both have. Which headers is the build's choice: it
// puts engine/render/desktop or engine/render/web on the render area's include path, each with
// its own GlEntryPoints.h.

#include <GlEntryPoints.h>
