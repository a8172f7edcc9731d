#include "tools/progress_bar.h"

#include <cmath>

namespace quorvane::tools {
namespace {

constexpr std::size_t kBarCells = 30;
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

std::string clock_text(double seconds)
{
    const auto whole = static_cast<long long>(std::llround(seconds));
    char text[32];
    if (whole >= 3600) {
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60);
    } else {
        std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
    }
    return text;
}

}  // namespace

std::string progress_text(std::size_t done, std::size_t count, std::chrono::duration<double> elapsed)
{
    const std::size_t filled = count == 0 ? kBarCells : done * kBarCells / count;
    std::string text = "[" + std::string(filled, '#') + std::string(kBarCells - filled, '-') + "] ";
    text += std::to_string(done) + "/" + std::to_string(count);
    const double seconds = elapsed.count();
    if (seconds > 0 && done > 0) {
        const double per_second = static_cast<double>(done) / seconds;
        char rate[32];
        std::snprintf(rate, sizeof rate, "  %.0f docs/s", per_second);
        text += rate;
        text += "  " + clock_text(static_cast<double>(count - done) / per_second) + " left";
    }
    return text;
}

ProgressBar::ProgressBar(std::FILE* terminal, bool enabled)
    : terminal_(terminal), enabled_(enabled), started_(std::chrono::steady_clock::now())
{
}

ProgressBar::~ProgressBar()
{
    clear();
}

void ProgressBar::update(std::size_t done, std::size_t count)
{
    const auto now = std::chrono::steady_clock::now();
    if (!enabled_ || (drawn_width_ > 0 && now - last_drawn_ < kRedrawInterval)) {
        return;
    }
    last_drawn_ = now;
    const std::string text = progress_text(done, count, now - started_);
    // Spaces cover what a longer earlier line left.
    const std::size_t padding = drawn_width_ > text.size() ? drawn_width_ - text.size() : 0;
    std::fprintf(terminal_, "\r%s%s", text.c_str(), std::string(padding, ' ').c_str());
    std::fflush(terminal_);
    drawn_width_ = text.size() + padding;
}

void ProgressBar::clear()
{
    if (drawn_width_ == 0) {
        return;
    }
    std::fprintf(terminal_, "\r%s\r", std::string(drawn_width_, ' ').c_str());
    std::fflush(terminal_);
    drawn_width_ = 0;
}

}  // namespace quorvane::tools
