// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The progress of a long render on stderr: one line updated in place on a terminal, a plain
// line per quarter in a log. Renders that finish within a second print nothing.

#include <chrono>
#include <cstdint>
#include <cstdio>

namespace kestrand::render
{

// Shows how far a render has come, without filling a log.
class ProgressLine
{
public:
    ProgressLine (std::FILE* stream, bool isTerminal);

    void update (std::int64_t framesDone, std::int64_t framesTotal);

    // Ends an in-place line, so that whatever is printed next starts on a line of its own.
    void finish();

    static constexpr std::chrono::milliseconds quietFor { 1000 };
    static constexpr int logStepPercent = 25;

private:
    std::FILE* stream;
    bool isTerminal;
    std::chrono::steady_clock::time_point started;
    int shownPercent = -1;
};

} // namespace kestrand::render
