// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace testsupport
{
// Delivers every message that was waiting on the message thread's queue when it was called, as
// a host's event loop would between two callbacks: a marker goes to the back of the queue and
// the dispatch loop runs until the marker has been delivered. (The test programs are built with
// JUCE_MODAL_LOOPS_PERMITTED, which gives the message thread this loop.)
inline void deliverPendingMessages()
{
    auto delivered = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([delivered] { *delivered = true; });
    while (! *delivered)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
}

// Runs `audio` on a thread of its own, as a host's audio thread, while this thread (the
// message thread) serves the message queue, as a host's event loop does, until it is done.
inline void playWhileServingMessages (const std::function<void()>& audio)
{
    std::atomic<bool> done { false };
    std::thread player (
        [&]
        {
            audio();
            done.store (true);
        });
    while (! done.load())
    {
        deliverPendingMessages();
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    player.join();
    deliverPendingMessages();
}
} // namespace testsupport
