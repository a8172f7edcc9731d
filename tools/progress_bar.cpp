/*
 * Shares a terminal between a bar redrawn in place and ordinary output lines. write() holds lines
 * while a bar is on the screen, and update(), clear() or retire() lets them out by erasing the bar
 * first and then writing them. drawn_width_ links these steps: it tells how much to blank, and 0
 * means that lines may go straight out. The public methods take the mutex; erase() and put_held()
 * expect it to be held already.
 */
#include "tools/progress_bar.h"

#include <cmath>

#include "texts/messages.h"

namespace quorvane::tools {
namespace {

constexpr std::size_t kBarCells = 30;
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);
constexpr std::size_t kMostHeld = 64 * 1024;

std::string clock_text(double seconds)
{
    // Rounding comes before the split, so 59.6 gives "1:00" and not "0:60"; 3725 gives "1:02:05".
    const auto whole = static_cast<long long>(std::llround(seconds));
    char text[32];
    if (whole >= 3600) {
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60);
    } else {
        std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
    }
    return text;
}

// The columns `text` takes on a terminal: a Chinese character (three bytes in UTF-8) takes two.
std::size_t columns_of(std::string_view text)
{
    std::size_t columns = 0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Continuation bytes count nothing and the lead byte decides: E4 B8 AD adds 2 + 0 + 0.
        columns += (byte & 0xC0) == 0x80 ? 0 : byte >= 0xE0 ? 2 : 1;
    }
    return columns;
}

}  // namespace

std::string progress_text(std::size_t done, std::size_t count, std::chrono::duration<double> elapsed)
{
    // Rounded down: 45 of 200 fills 45 * 30 / 200 = 6 cells. A count of 0 shows a full bar instead
    // of dividing by zero. done must not exceed count, or the subtractions here and below wrap.
    const std::size_t filled = count == 0 ? kBarCells : done * kBarCells / count;
    std::string text = "[" + std::string(filled, '#') + std::string(kBarCells - filled, '-') + "] ";
    text += std::to_string(done) + "/" + std::to_string(count);
    const double seconds = elapsed.count();
    // Both tests keep the divisions finite. After 9 seconds, 45 of 200 is 5 a second, and the 155
    // left take "0:31".
    if (seconds > 0 && done > 0) {
        const double per_second = static_cast<double>(done) / seconds;
        char rate[32];
        std::snprintf(rate, sizeof rate, "%.0f", per_second);
        text += texts::progress_speed(rate, clock_text(static_cast<double>(count - done) / per_second));
    }
    return text;
}

ProgressBar::ProgressBar(std::FILE* terminal, bool enabled, std::FILE* output, bool output_on_terminal)
    : terminal_(terminal), enabled_(enabled), output_(output), holds_lines_(enabled && output_on_terminal),
      started_(std::chrono::steady_clock::now())
{
}

ProgressBar::~ProgressBar()
{
    clear();
}

void ProgressBar::write(std::string_view lines)
{
    const std::lock_guard lock(mutex_);
    // With no bar on the screen there is nothing for the lines to wait for.
    if (!holds_lines_ || drawn_width_ == 0) {
        std::fwrite(lines.data(), 1, lines.size(), output_);
        return;
    }
    held_.append(lines);
    // A run that writes faster than the bar is redrawn does not hold more than this.
    if (held_.size() >= kMostHeld) {
        // This leaves no bar on the screen, so later lines go straight out until update() draws it
        // again.
        erase();
        put_held();
    }
}

void ProgressBar::update(std::size_t done, std::size_t count)
{
    const std::lock_guard lock(mutex_);
    const auto now = std::chrono::steady_clock::now();
    // A last_drawn_ still at the clock's epoch means nothing was drawn yet, which lets the first
    // call through.
    if (!enabled_ || (last_drawn_ != std::chrono::steady_clock::time_point() && now - last_drawn_ < kRedrawInterval)) {
        return;
    }
    last_drawn_ = now;
    std::size_t padding = 0;
    const std::string text = progress_text(done, count, now - started_);
    if (held_.empty()) {
        // Spaces cover what a longer earlier line left.
        padding = drawn_width_ > columns_of(text) ? drawn_width_ - columns_of(text) : 0;
        if (holds_lines_) {
            // Lines written directly may still sit in the buffer; they must reach the terminal
            // before the bar does.
            std::fflush(output_);
        }
    } else {
        erase();
        put_held();
    }
    std::fprintf(terminal_, "\r%s%s", text.c_str(), std::string(padding, ' ').c_str());
    std::fflush(terminal_);
    // The padding counts too, so that erase() blanks the full stretch written.
    drawn_width_ = columns_of(text) + padding;
}

void ProgressBar::clear()
{
    const std::lock_guard lock(mutex_);
    erase();
    put_held();
}

void ProgressBar::retire()
{
    const std::lock_guard lock(mutex_);
    erase();
    put_held();
    enabled_ = false;
    holds_lines_ = false;
}

void ProgressBar::erase()
{
    // The mutex is not recursive, so locking here would deadlock the callers.
    if (drawn_width_ == 0) {
        return;
    }
    std::fprintf(terminal_, "\r%s\r", std::string(drawn_width_, ' ').c_str());
    std::fflush(terminal_);
    drawn_width_ = 0;
}

void ProgressBar::put_held()
{
    if (held_.empty()) {
        return;
    }
    std::fwrite(held_.data(), 1, held_.size(), output_);
    std::fflush(output_);
    held_.clear();
}

}  // namespace quorvane::tools
