// The background launcher: every button and menu entry runs its command on a new detached
// thread, so the event loop never waits for a command. Any thread may call it.
#pragma once

#include "ui/command.h"

namespace quorvane {

// Starts `func` on a new detached thread and returns at once. A failure inside `func` ends
// that thread only: its description goes to standard error and the window stays usable.
// Either way the diagnostic lines that standard output holds are sent out when `func` ends.
void thread_gui(Command func);

// `func` made ready for a button: each call starts it with thread_gui.
Command launched(Command func);

}  // namespace quorvane
