// The progress bar quorvane-batch draws on a terminal: records done out of all, documents per
// second and the time left, on the terminal's last line, redrawn in place at most ten times a
// second and cleared at the end. When standard output is the same terminal, its lines scroll
// above the bar: they are held and written at each redraw (the bar cleared, the lines
// written, the bar drawn again), so a fast run pays for ten redraws a second, not one per line.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

namespace quorvane::tools {

// The bar's one line for `done` of `count` records after `elapsed`, without a line feed, in
// the message language. Pure otherwise, so its form is tested without a terminal.
std::string progress_text(std::size_t done, std::size_t count, std::chrono::duration<double> elapsed);

// Any thread: the driver's main thread draws and writes, the thread that watches for Ctrl-C
// clears it before it says that the run stopped.
class ProgressBar {
public:
    // Draws on `terminal`; draws nothing at all when `enabled` is false. `output` takes the
    // diagnostic lines; `output_on_terminal` when it is the terminal the bar is drawn on.
    ProgressBar(std::FILE* terminal, bool enabled, std::FILE* output, bool output_on_terminal);
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    // `lines`, each ended by its line feed, for `output`: written at once unless they have to
    // wait for the bar's next redraw, or for clear().
    void write(std::string_view lines);
    // Redraws the bar, with the lines held until now above it, unless it was drawn less than
    // 100 ms ago; the first record always shows.
    void update(std::size_t done, std::size_t count);
    // Removes the bar and writes the lines held, so that what follows starts on a clean line.
    void clear();
    // Removes the bar for good, as a stop does before it says what was written: the lines
    // held are written, and every later line goes out as it comes, with no bar below it.
    void retire();

private:
    void erase();
    void put_held();

    std::mutex mutex_;
    std::FILE* terminal_;
    bool enabled_;
    std::FILE* output_;
    // Lines of `output` wait for the bar's redraws.
    bool holds_lines_;
    std::string held_;
    // The columns the bar takes on the terminal; 0 when it is not drawn.
    std::size_t drawn_width_ = 0;
    std::chrono::steady_clock::time_point started_;
    std::chrono::steady_clock::time_point last_drawn_;
};

}  // namespace quorvane::tools
