// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/ProgressLine.h"

namespace kestrand::render
{

ProgressLine::ProgressLine (std::FILE* stream_, bool isTerminal_) :
    stream (stream_), isTerminal (isTerminal_), started (std::chrono::steady_clock::now())
{
}

void ProgressLine::update (std::int64_t framesDone, std::int64_t framesTotal)
{
    // A total that is not positive is ignored, which also keeps the division below safe. Nothing
    // is printed during the first second.
    if (framesTotal <= 0 || std::chrono::steady_clock::now() - started < quietFor)
        return;

    const auto percent = static_cast<int> (framesDone * 100 / framesTotal);
    const int step = isTerminal ? 1 : logStepPercent;
    // Prints only when the percentage enters a new step. shownPercent starts at -1. With a step of
    // 25, -1 / 25 is 0, so 0..24 % print nothing and 25 % prints first. On a terminal, 0 % prints
    // at once.
    if (percent / step == shownPercent / step)
        return;

    shownPercent = percent;
    std::fprintf (stream, isTerminal ? "\rrendering %3d%%" : "rendering %d%%\n", percent);
    std::fflush (stream);
}

void ProgressLine::finish()
{
    // Ends a terminal line only if one was printed. The reset lets the line be reused.
    if (isTerminal && shownPercent >= 0)
        std::fputc ('\n', stream);
    shownPercent = -1;
}

} // namespace kestrand::render
