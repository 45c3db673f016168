#pragma once
// The browser's OpenGL: WebGL 2 through Emscripten's OpenGL ES 3 headers.

#include <GLES3/gl3.h>
