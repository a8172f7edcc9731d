// Starting a thread, which the system may refuse: a limit on the user's processes, no memory
// for its stack. The refusal is said as what could not be had and for what, instead of the
// system's bare words. Any thread.
#pragma once

#include <string>
#include <string_view>
#include <system_error>

#include "formats/errors.h"

namespace quorvane {

// Returns `start()`, which starts a thread for `for_what` ("the worker thread"). Throws
// ResourceError "cannot start the worker thread: Resource temporarily unavailable" when the
// system refuses the thread.
template <typename Start>
decltype(auto) starting_thread(std::string_view for_what, Start&& start)
{
    try {
        return start();
    } catch (const std::system_error& refused) {
        throw ResourceError("cannot start " + std::string(for_what) + ": " + refused.code().message());
    }
}

}  // namespace quorvane
