// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Counts heap allocations made by the current thread while a scope is armed, through a
// replacement of the global allocation functions (see AllocationCounter.cpp).
namespace testsupport
{
// Where a loaded binary's code lies in memory.
struct CodeRange
{
    const void* begin = nullptr;
    const void* end = nullptr;

    bool isEmpty() const { return begin == end; }
};

// The executable code of the loaded library whose path starts with pathPrefix (a plug-in
// bundle's folder, say); empty when no such library is loaded.
CodeRange loadedLibraryCode (const char* pathPrefix);

class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter();

    // Counts only the allocations called for by code inside a range: a hosted plug-in's own,
    // and not those of the host around it.
    explicit ScopedAllocationCounter (CodeRange callersToCount);

    ~ScopedAllocationCounter();

    ScopedAllocationCounter (const ScopedAllocationCounter&) = delete;
    ScopedAllocationCounter& operator= (const ScopedAllocationCounter&) = delete;

    long allocations() const;
};
} // namespace testsupport
