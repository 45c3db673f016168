#pragma once
// The desktop's OpenGL: libepoxy loads the entry points of whichever context the window got.

#include <epoxy/gl.h>
