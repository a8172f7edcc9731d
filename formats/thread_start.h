// Starting a thread, which the system may refuse: a limit on the user's processes, no memory
// for its stack. The refusal is said as what could not be had and for what, instead of the
// system's bare words. Any thread.
#pragma once

#include <system_error>

#include "formats/errors.h"
#include "texts/file_messages.h"

namespace quorvane {

// Returns `start()`, which starts a thread for `task`. Throws ResourceError ("cannot start the
// thread that reads the table: Resource temporarily unavailable") when the system refuses the
// thread.
template <typename Start> decltype(auto) starting_thread(texts::ThreadTask task, Start&& start)
{
    try {
        return start();
    } catch (const std::system_error& refused) {
        throw ResourceError(texts::thread_not_started(task, refused.code().message()));
    }
}

}  // namespace quorvane
