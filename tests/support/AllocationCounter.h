#pragma once

// Counts heap allocations made by the current thread while a scope is armed, through a
// replacement of the global allocation functions (see AllocationCounter.cpp).
namespace testsupport
{
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter();
    ~ScopedAllocationCounter();

    ScopedAllocationCounter (const ScopedAllocationCounter&) = delete;
    ScopedAllocationCounter& operator= (const ScopedAllocationCounter&) = delete;

    long allocations() const;
};
} // namespace testsupport
