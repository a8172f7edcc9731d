// Where the main window's outer top-left corner goes: centred for a 700 x 400 content area,
// each coordinate cut toward zero and never clamped, so a small screen gives negative values.
// A pure function; any thread may call it.
#pragma once

#include <QPoint>

namespace quorvane {

inline constexpr int kContentWidth = 700;
inline constexpr int kContentHeight = 400;

// screen / 2 - content / 2 as fractions, cut toward zero. (w - 700) / 2 is the same value and
// C++ integer division already truncates toward zero: 699 gives 0, 640 gives -30.
constexpr QPoint window_position(int screen_width, int screen_height)
{
    return {(screen_width - kContentWidth) / 2, (screen_height - kContentHeight) / 2};
}

}  // namespace quorvane
