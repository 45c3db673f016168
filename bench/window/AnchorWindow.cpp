// The anchor of the window benchmarks: the least a program must do to show a frame. It opens an
// SDL2 window with an OpenGL 3.3 core context of the game's default size, clears one frame,
// swaps it, reports the frame to bench_window and quits.

#include "FirstFrame.h"

int main(int, char**) {
    return benchwindow::showFirstFrame("anchor", [] { return true; });
}
