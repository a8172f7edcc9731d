// The background launcher: every button and menu entry runs its command on a new detached
// thread, so the event loop never waits for a command. Any thread may call it.
#pragma once

#include <functional>

namespace quorvane {

using Command = std::function<void()>;

// Starts `func` on a new detached thread and returns at once. A failure inside `func` ends
// that thread only: its description goes to standard error and the window stays usable.
void thread_gui(Command func);

}  // namespace quorvane
