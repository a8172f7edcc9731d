// What a button or menu entry does when activated. The window calls it on its own thread, so
// it must return at once: the controller hands the real work to a background thread.
#pragma once

#include <functional>

namespace quorvane {

using Command = std::function<void()>;

}  // namespace quorvane
