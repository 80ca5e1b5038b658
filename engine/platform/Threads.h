#pragma once
// Whether this build can start threads. The browser build runs without shared memory (any
// static file server can serve it), so it has none, and work meant for a thread runs on the
// calling thread instead.

namespace mb {

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr bool kThreadsAvailable = false;
#else
inline constexpr bool kThreadsAvailable = true;
#endif

}  // namespace mb
