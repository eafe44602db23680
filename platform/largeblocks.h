// Memory for large buffers (the pixels of screen-sized worlds, of windows and
// of the screen): such blocks are cut from chunks of large pages (below), so
// that filling them takes a few page faults instead of one for every 4 KB (a
// start of the player fills several screen-sized buffers and windows), and
// the room a screen-sized block leaves in its last large page holds a
// window's buffers. NewPtr takes its large blocks from here.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>
#include <utility>

namespace velmemory {

constexpr std::size_t largeblock = std::size_t(2) << 20;
// A block of the bytes: from the chunks of large pages from largeblock bytes
// on, else plain malloc; freed with freelarge and the same size. Null when
// there is no memory for it, and for a large block also while the reserve
// below is spent and cannot be held again.
void* allocatelarge(std::size_t bytes);
void freelarge(void* block, std::size_t bytes);

// The reserve: a few megabytes of address space the player holds (mapped,
// never touched) from start-up on. When the allocator of C++ finds no
// memory, it gives the reserve up and tries again, so that the small
// allocations of a command that ran short still succeed and the command
// ends with its out-of-memory error instead of ending the player; only with
// the reserve spent does the allocation fail (std::bad_alloc). While it is
// spent, large blocks are refused, and checks of free memory for as much
// answer short,
// until it can be held again. keepreserve() takes it and installs the
// allocator's handler (the player calls it once at start-up);
// reserveready() is true when it is held, or was never taken, or can be
// held again now.
constexpr std::size_t reservebytes = std::size_t(4) << 20;
bool keepreserve();
bool reserveready();

// Memory that stays exhausted. Every allocation that fails is noted (the
// allocator's handler, a refused large block, a handle or block the system
// cannot give, a check of free memory that answers short). The event loop
// asks exhausted() once at the end of each pass: true once the reserve was
// spent and could not be held again at the end of exhaustedpasses passes
// that each met a failure. Holding the reserve again starts the count anew;
// passes without a failure leave it as it is. A player in that state can
// do nothing but fail, and ends.
constexpr unsigned exhaustedpasses = 50;
void notefailure();
bool exhausted();

// The pixel buffers of windows (a window's pixels, and the copy of its
// content as last flushed) and the large blocks above: blocks of pixelblock
// bytes or more are cut one after the other, 64 bytes apart, from chunks of
// large pages that such blocks share, so that a window's buffers take a
// large page or two instead of a page fault for every 4 KB, without a large
// page of its own for each block. A chunk goes back to the system when its
// last block is freed (one empty chunk is kept for the next window); a
// block larger than a chunk has chunks of its own. Smaller blocks, and every block of a sanitizer build, are plain
// malloc. Null when there is no memory (or, for a shared block, while the
// reserve is spent and cannot be held again); freed with freepixels and the
// same size.
constexpr std::size_t pixelblock = std::size_t(64) << 10;
void* allocatepixels(std::size_t bytes);
void freepixels(void* block, std::size_t bytes);

// A std::vector allocator over a pair of the block functions above. Elements
// made without a value are left as they are: pixels are written before they
// are read, and a screen-sized block is not written twice. With a value,
// they take it.
template <class T, void* (*Allocate)(std::size_t), void (*Free)(void*, std::size_t)>
struct blockallocator {
    using value_type = T;
    template <class U> struct rebind {
        using other = blockallocator<U, Allocate, Free>;
    };
    blockallocator() = default;
    template <class U> blockallocator(const blockallocator<U, Allocate, Free>&) {}
    T* allocate(std::size_t n) {
        if (n > std::size_t(-1) / sizeof(T)) throw std::bad_alloc();
        if (void* p = Allocate(n * sizeof(T))) return static_cast<T*>(p);
        throw std::bad_alloc();
    }
    void deallocate(T* p, std::size_t n) { Free(p, n * sizeof(T)); }
    template <class U> void construct(U*) noexcept {}
    template <class U, class... Args> void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    template <class U> bool operator==(const blockallocator<U, Allocate, Free>&) const { return true; }
};

// The pixels of the screen and of an effect's images.
template <class T> using largeallocator = blockallocator<T, allocatelarge, freelarge>;
// The pixels of windows.
template <class T> using pixelallocator = blockallocator<T, allocatepixels, freepixels>;

} // namespace velmemory
