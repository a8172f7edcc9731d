// Where the core's lines go: the diagnostic lines (standard output in the program) and the
// run log (the window's log panel). The core never prints; its callers pass sinks in.
#pragma once

#include <functional>
#include <string>

namespace quorvane {

// Receives one whole line, without its line feed. A sink must deliver the line in one piece:
// lines from several threads may interleave, but never mix.
using LineSink = std::function<void(const std::string& line)>;

}  // namespace quorvane
