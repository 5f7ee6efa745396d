// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>

// Holds the processor's loading flag raised for one whole-sound write, so that the audio
// thread keeps its previous settings until every value of the new sound is in place.
class LoadingScope
{
public:
    explicit LoadingScope (std::atomic<bool>& flagToRaise) noexcept : flag (flagToRaise) { flag.store (true); }
    ~LoadingScope() { flag.store (false); }

    LoadingScope (const LoadingScope&) = delete;
    LoadingScope& operator= (const LoadingScope&) = delete;

private:
    std::atomic<bool>& flag;
};
