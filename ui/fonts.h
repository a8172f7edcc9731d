// Fonts and character-based sizes of the window. 宋体 is asked for first; the other families
// stand in where it is missing so that Chinese text still renders. Window thread only.
#pragma once

#include <QFont>
#include <QSize>

namespace quorvane {

// "宋体" at `point_size`, with fallbacks that cover Chinese.
QFont song_font(int point_size);

// The face of the path labels and the log panel, which show paths and log lines: a fixed-width
// font at the system's fixed-width size, the same face in every locale. Narrower than the
// proportional default, so the file rows and the log panel with its scroll bar fit the
// 700 x 400 content area.
QFont plain_text_font();

// The room for `chars` characters and `lines` lines of `font`: the width of "0" per character
// and the font's line spacing per line.
QSize text_box(const QFont& font, int chars, int lines);

}  // namespace quorvane
