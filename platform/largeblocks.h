// Memory for large buffers (the pixels of screen-sized worlds and of the
// screen): a block of largeblock bytes or more is placed on large-page
// boundaries and offered to the system's large pages, so that filling it
// takes a few page faults instead of one for every 4 KB (a start of the
// player fills several screen-sized buffers); a smaller block is plain
// malloc. Blocks are freed with std::free. NewPtr takes its large blocks
// from here.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>

namespace velmemory {

constexpr std::size_t largeblock = std::size_t(2) << 20;
void* allocatelarge(std::size_t bytes);

// A std::vector allocator over allocatelarge.
template <class T> struct largeallocator {
    using value_type = T;
    largeallocator() = default;
    template <class U> largeallocator(const largeallocator<U>&) {}
    T* allocate(std::size_t n) {
        if (n > std::size_t(-1) / sizeof(T)) throw std::bad_alloc();
        if (void* p = allocatelarge(n * sizeof(T))) return static_cast<T*>(p);
        throw std::bad_alloc();
    }
    void deallocate(T* p, std::size_t) { std::free(p); }
    template <class U> bool operator==(const largeallocator<U>&) const { return true; }
};

} // namespace velmemory
