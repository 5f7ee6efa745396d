#pragma once

// The framework's own Linux and Windows plug-in clients pump the message queue through this
// function; it has no header of its own.
namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace testsupport
{
// Delivers every message waiting on the message thread's queue, as a host's event loop would
// between two callbacks, and returns once the queue is empty.
inline void deliverPendingMessages()
{
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}
} // namespace testsupport
