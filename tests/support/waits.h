#pragma once

namespace pv::test {

// How long a test waits for an event it needs (a reply, a window, a focus, a file, a process's
// end): far above what the slowest machine takes, loaded and under the sanitizers, so only a
// fault ever runs into it. A wait that ends early costs nothing.
inline constexpr int kEventWaitMs = 120000;

// The short time-out of a test that waits for a time-out itself: a peer that never answers, or
// trickles past the deadline. Nothing can arrive in time on any machine, so it may be short; the
// program's messages then say "1 sekund".
inline constexpr int kNothingComesMs = 1000;

} // namespace pv::test
