#pragma once
// The coroutine library's handle and awaitables under names of the engine's own. GCC and current
// libc++ have them in <coroutine>; the libc++ 13 of Emscripten's toolchain (the web build) has
// them in <experimental/coroutine> only, and clang 14 finds its coroutine traits there.

#if __has_include(<coroutine>)
#include <coroutine>
namespace engine::coroutine {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace engine::coroutine
#else
#include <experimental/coroutine>
namespace engine::coroutine {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace engine::coroutine
#endif
