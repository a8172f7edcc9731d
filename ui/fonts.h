// Fonts and character-based sizes of the window. 宋体 is asked for first; the other families
// stand in where it is missing so that Chinese text still renders. Window thread only.
#pragma once

#include <QFont>
#include <QSize>

namespace quorvane {

// "宋体" at `point_size`, with fallbacks that cover Chinese.
QFont song_font(int point_size);

// The room for `chars` characters and `lines` lines of `font`: the width of "0" per character
// and the font's line spacing per line.
QSize text_box(const QFont& font, int chars, int lines);

}  // namespace quorvane
