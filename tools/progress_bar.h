// The progress bar quorvane-batch draws on a terminal: records done out of all, documents per
// second and the time left, redrawn in place at most ten times a second and cleared at the end.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <string>

namespace quorvane::tools {

// The bar's one line for `done` of `count` records after `elapsed`, without a line feed.
// Pure, so its form is tested without a terminal.
std::string progress_text(std::size_t done, std::size_t count, std::chrono::duration<double> elapsed);

class ProgressBar {
public:
    // Draws on `terminal`; draws nothing at all when `enabled` is false.
    ProgressBar(std::FILE* terminal, bool enabled);
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    // Redraws the bar unless it was drawn less than 100 ms ago; the first record always shows.
    void update(std::size_t done, std::size_t count);
    // Removes the bar, so that what follows starts on a clean line.
    void clear();

private:
    std::FILE* terminal_;
    bool enabled_;
    std::size_t drawn_width_ = 0;
    std::chrono::steady_clock::time_point started_;
    std::chrono::steady_clock::time_point last_drawn_;
};

}  // namespace quorvane::tools
