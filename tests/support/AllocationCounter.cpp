/*
 * Replaces the global operator new and delete families so heap allocations can be counted per
 * thread. A ScopedAllocationCounter zeroes the calling thread's count and arms it. While armed,
 * each allocation on that thread adds one, and the destructor disarms it. The count is left as it
 * was when disarmed until the next counter starts. Memory comes from malloc or aligned_alloc and
 * every delete form returns it with free.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
// Being thread_local, the flag and count ignore allocations made on any other thread. A nested
// counter resets the shared count and disarms on exit, which also disarms the outer one.
thread_local bool armed = false;
thread_local long counted = 0;

void* allocate (std::size_t size)
{
    if (armed)
        ++counted;
    // malloc(0) may legitimately return null. Asking for one byte instead means null here can only
    // mean failure, which becomes bad_alloc.
    if (void* memory = std::malloc (size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    if (armed)
        ++counted;
    const auto align = static_cast<std::size_t> (alignment);
    // aligned_alloc needs a size that is a multiple of the alignment. For example, 40 bytes at
    // alignment 32 gives (40 + 31) / 32 * 32 = 64. A size of 0 rounds to 0 and is replaced by one
    // alignment unit.
    const auto rounded = (size + align - 1) / align * align;
    if (void* memory = std::aligned_alloc (align, rounded == 0 ? align : rounded))
        return memory;
    throw std::bad_alloc();
}
} // namespace

namespace testsupport
{
ScopedAllocationCounter::ScopedAllocationCounter()
{
    // The count is cleared before arming so allocations from an earlier scope are not carried in.
    counted = 0;
    armed = true;
}

ScopedAllocationCounter::~ScopedAllocationCounter()
{
    armed = false;
}

long ScopedAllocationCounter::allocations() const
{
    return counted;
}
} // namespace testsupport

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
// The nothrow forms reuse the throwing path and turn its bad_alloc into nullptr, as these
// overloads require.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }

// Plain free is right for every form here because all memory came from malloc or aligned_alloc;
// the size and alignment arguments are not needed.
void operator delete (void* memory) noexcept { std::free (memory); }
void operator delete[] (void* memory) noexcept { std::free (memory); }
void operator delete (void* memory, std::size_t) noexcept { std::free (memory); }
void operator delete[] (void* memory, std::size_t) noexcept { std::free (memory); }
void operator delete (void* memory, std::align_val_t) noexcept { std::free (memory); }
void operator delete[] (void* memory, std::align_val_t) noexcept { std::free (memory); }
void operator delete (void* memory, std::size_t, std::align_val_t) noexcept { std::free (memory); }
void operator delete[] (void* memory, std::size_t, std::align_val_t) noexcept { std::free (memory); }
