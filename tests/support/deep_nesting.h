// Hostile depth for tests: markup nested far deeper than any stack allows a recursive walk,
// and a thread with a small stack to run the code under test on, so that a recursion shows as
// a crash at modest depths (a few hundred kilobytes, as on Windows worker threads).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace quorvane::testing {

// Deep enough that a walk costing even a few bytes of stack per level overflows the stack of
// run_on_small_stack.
inline constexpr std::size_t kHostileDepth = 100'000;

// `inner` inside `depth` copies of `open` ... `close`.
std::string nested(std::string_view open, std::string_view close, std::size_t depth, std::string_view inner);

// Runs `work` to its end on a new thread with a 256 KiB stack. An exception `work` throws is
// thrown again here.
void run_on_small_stack(const std::function<void()>& work);

}  // namespace quorvane::testing
