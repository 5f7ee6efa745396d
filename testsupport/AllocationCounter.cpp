// SPDX-License-Identifier: GPL-3.0-or-later
#include "testsupport/AllocationCounter.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include <link.h>

namespace
{
thread_local bool armed = false;
thread_local long counted = 0;
thread_local testsupport::CodeRange countedCallers;

// The caller is the code that asked operator new for memory.
void count (const void* caller)
{
    // Outside an armed scope every allocation passes uncounted; the flags are thread_local, so
    // allocations on other threads are never counted.
    if (! armed)
        return;
    // An empty range counts every caller; otherwise the caller must lie in the half-open range
    // [begin, end).
    if (countedCallers.isEmpty() || (caller >= countedCallers.begin && caller < countedCallers.end))
        ++counted;
}

void* allocate (std::size_t size, const void* caller)
{
    count (caller);
    // A zero-byte request still asks malloc for one byte, because operator new must return a
    // distinct pointer that is not null.
    if (void* memory = std::malloc (size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment, const void* caller)
{
    count (caller);
    const auto align = static_cast<std::size_t> (alignment);
    // Rounds the size up to a multiple of the alignment, as aligned_alloc requires: a size of 10
    // with an alignment of 16 becomes (10 + 15) / 16 * 16 = 16, and a size of 0 becomes one full
    // alignment.
    const auto rounded = (size + align - 1) / align * align;
    if (void* memory = std::aligned_alloc (align, rounded == 0 ? align : rounded))
        return memory;
    throw std::bad_alloc();
}
} // namespace

namespace testsupport
{
CodeRange loadedLibraryCode (const char* pathPrefix)
{
    struct Search
    {
        const char* prefix;
        CodeRange found;
    } search { pathPrefix, {} };

    dl_iterate_phdr (
        [] (dl_phdr_info* info, std::size_t, void* data)
        {
            auto& s = *static_cast<Search*> (data);
            // Returning 0 moves on to the next loaded object; a null name or a path without the
            // prefix is skipped.
            if (info->dlpi_name == nullptr || std::strncmp (info->dlpi_name, s.prefix, std::strlen (s.prefix)) != 0)
                return 0;

            // One library: from the start of its first executable segment to the end of its last.
            for (int i = 0; i < info->dlpi_phnum; ++i)
            {
                const auto& header = info->dlpi_phdr[i];
                if (header.p_type != PT_LOAD || (header.p_flags & PF_X) == 0)
                    continue;
                // dlpi_addr is where the object was loaded, so adding the segment's p_vaddr gives
                // its address in this process.
                const auto* begin = reinterpret_cast<const char*> (info->dlpi_addr + header.p_vaddr);
                const auto* end = begin + header.p_memsz;
                if (s.found.isEmpty() || begin < s.found.begin)
                    s.found.begin = begin;
                if (s.found.isEmpty() || end > s.found.end)
                    s.found.end = end;
            }
            // A non-zero return stops the walk, so only the first library whose path matches is
            // measured.
            return 1;
        },
        &search);

    return search.found;
}

ScopedAllocationCounter::ScopedAllocationCounter() : ScopedAllocationCounter (CodeRange {}) {}

ScopedAllocationCounter::ScopedAllocationCounter (CodeRange callersToCount)
{
    // The range is stored and the count reset before arming, so the count starts from zero within
    // the scope.
    countedCallers = callersToCount;
    counted = 0;
    armed = true;
}

ScopedAllocationCounter::~ScopedAllocationCounter()
{
    // Disarming leaves the count in place, so allocations() can be read after the scope ends.
    armed = false;
}

long ScopedAllocationCounter::allocations() const
{
    return counted;
}
} // namespace testsupport

// The return address of the function in which this expands: inside operator new, that is the code
// that called new.
#define KESTRAND_CALLER __builtin_extract_return_addr (__builtin_return_address (0))

void* operator new (std::size_t size)
{
    return allocate (size, KESTRAND_CALLER);
}
void* operator new[] (std::size_t size)
{
    return allocate (size, KESTRAND_CALLER);
}
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    // Taken here and not in allocate, because there the return address would point back into this
    // operator.
    const void* caller = KESTRAND_CALLER;
    try
    {
        // A failed allocation throws bad_alloc inside allocate; the nothrow forms turn that into
        // nullptr.
        return allocate (size, caller);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    const void* caller = KESTRAND_CALLER;
    try
    {
        return allocate (size, caller);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new (std::size_t size, std::align_val_t alignment)
{
    return allocateAligned (size, alignment, KESTRAND_CALLER);
}
void* operator new[] (std::size_t size, std::align_val_t alignment)
{
    return allocateAligned (size, alignment, KESTRAND_CALLER);
}

// Every form of operator delete calls free, which matches both malloc and aligned_alloc.
void operator delete (void* memory) noexcept
{
    std::free (memory);
}
void operator delete[] (void* memory) noexcept
{
    std::free (memory);
}
void operator delete (void* memory, std::size_t) noexcept
{
    std::free (memory);
}
void operator delete[] (void* memory, std::size_t) noexcept
{
    std::free (memory);
}
void operator delete (void* memory, std::align_val_t) noexcept
{
    std::free (memory);
}
void operator delete[] (void* memory, std::align_val_t) noexcept
{
    std::free (memory);
}
void operator delete (void* memory, std::size_t, std::align_val_t) noexcept
{
    std::free (memory);
}
void operator delete[] (void* memory, std::size_t, std::align_val_t) noexcept
{
    std::free (memory);
}
