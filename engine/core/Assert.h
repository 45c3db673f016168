#pragma once
// Checks for programmer errors: VOLANDRA_ASSERT(condition, "what the caller got wrong") stops the
// program with the broken condition, the message and where, when the condition is false. They
// are on where VOLANDRA_ASSERTS is 1 (the sanitizer build: CMake's VOLANDRA_ASSERTS option) and
// compiled out elsewhere (release), where the condition is not even evaluated: so it must have
// no effect the program relies on. For wrong calls only, never for bad input, which gets an
// error the program handles.

#ifndef VOLANDRA_ASSERTS
#define VOLANDRA_ASSERTS 0
#endif

namespace engine {

/// Reports the broken check on the standard error and aborts.
[[noreturn]] void assertionFailed(const char* condition, const char* message, const char* file,
                                  int line);

}  // namespace engine

#if VOLANDRA_ASSERTS
#define VOLANDRA_ASSERT(condition, message) \
    (static_cast<bool>(condition)           \
         ? static_cast<void>(0)             \
         : ::engine::assertionFailed(#condition, message, __FILE__, __LINE__))
#else
// sizeof keeps the condition compiled (its names stay checked and used) without running it.
#define VOLANDRA_ASSERT(condition, message) static_cast<void>(sizeof(static_cast<bool>(condition)))
#endif
