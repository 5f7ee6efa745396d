// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a single-sample impulse in one channel, the other exactly silent, must give at 48 kHz
// with mix 1 and breathing 0: the first pass through each line it feeds, at the line's length,
// undamped, 0.072 (1.6 x 0.25 x 0.18) high with the signs of its injection and its two taps,
// and exact silence everywhere else until the first echo comes round the network a second
// time. Framework-free: the engine's, the processor's, the render tool's and the hosts' tests
// all check against it.

#include "engine/ExactlyEqual.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace testsupport
{

struct Echo
{
    int frame;
    float left;
    float right;
};

struct ImpulseCase
{
    const char* side;
    float left; // the impulse at frame 0
    float right;
    std::vector<Echo> echoes;
    int silentUntil; // the first frame that may hold an echo of an echo
};

inline const std::vector<ImpulseCase>& impulseCases()
{
    static const std::vector<ImpulseCase> cases {
        // Lines 0, 2, 4 and 6 take the left input with signs + - + +.
        { "left",
          1.0f,
          0.0f,
          { { 1427, 0.072f, 0.072f }, { 1973, 0.072f, -0.072f }, { 2299, 0.072f, -0.072f }, { 2847, -0.072f, -0.072f } },
          1427 + 1427 },
        // Lines 1, 3 and 5 take the right input with signs + + -; line 7 returns after the
        // first echo of line 1 has come round again.
        { "right", 0.0f, 1.0f, { { 1781, 0.072f, -0.072f }, { 2099, -0.072f, -0.072f }, { 2559, 0.072f, -0.072f } }, 1781 + 1427 },
    };
    return cases;
}

// Checks the first `impulse.silentUntil` frames of a wet-only response to the impulse (frame 0
// of `left` and `right` is the frame of the impulse); `where` names the path in messages.
inline void expectEchoes (const ImpulseCase& impulse, const float* left, const float* right, const std::string& where)
{
    std::size_t next = 0;
    for (int frame = 0; frame < impulse.silentUntil; ++frame)
    {
        if (next < impulse.echoes.size() && impulse.echoes[next].frame == frame)
        {
            const auto& echo = impulse.echoes[next++];
            EXPECT_FLOAT_EQ (left[frame], echo.left)
                << where << ": the left output of the echo at frame " << frame << " of a " << impulse.side << " impulse";
            EXPECT_FLOAT_EQ (right[frame], echo.right)
                << where << ": the right output of the echo at frame " << frame << " of a " << impulse.side << " impulse";
            continue;
        }
        if (! kestrand::exactlyEqual (left[frame], 0.0f) || ! kestrand::exactlyEqual (right[frame], 0.0f))
        {
            ADD_FAILURE() << where << ": a " << impulse.side << " impulse gives " << left[frame] << ", " << right[frame] << " at frame "
                          << frame << ", where the wet-only output must be silent";
            return;
        }
    }
}

} // namespace testsupport
