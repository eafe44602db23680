#include "platform/memory.h"

#include "platform/largeblocks.h"
#include "platform/memoryroom.h"
#include "tests/support/addresslimit.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

std::string text(Handle h) {
    return std::string(reinterpret_cast<const char*>(deref(h)), static_cast<size_t>(GetHandleSize(h)));
}

Handle make(const std::string& s) {
    Handle h;
    EXPECT_EQ(PtrToHand(s.data(), &h, static_cast<Size>(s.size())), noErr);
    return h;
}

TEST(Memory, HandlesStartAboveTheReservedRangeAndStaleOnesAreCaught) {
    Handle h = NewHandle(10);
    ASSERT_TRUE(h);
    EXPECT_GE(h.id, 0x10000u);
    EXPECT_EQ(GetHandleSize(h), 10);
    DisposeHandle(h);
    EXPECT_FALSE(IsValidHandle(h));
    EXPECT_EQ(deref(h), nullptr);
    EXPECT_EQ(GetHandleSize(h), 0);
    EXPECT_EQ(MemError(), nilHandleErr);
    // The next handle gets another id: the old one stays stale.
    Handle again = NewHandle(4);
    EXPECT_NE(again, h);
    EXPECT_FALSE(IsValidHandle(h));
    DisposeHandle(again);
}

TEST(Memory, GrowingKeepsTheBytesAndLockedBlocksDoNotMove) {
    Handle h = make("abc");
    SetHandleSize(h, 100000);
    ASSERT_EQ(MemError(), noErr);
    EXPECT_EQ(std::memcmp(deref(h), "abc", 3), 0);
    SetHandleSize(h, 2);
    EXPECT_EQ(text(h), "ab");

    HLock(h);
    std::uint8_t* before = deref(h);
    SetHandleSize(h, 50000000);
    EXPECT_EQ(MemError(), memFullErr);
    EXPECT_EQ(deref(h), before);
    EXPECT_EQ(GetHandleSize(h), 2);
    HUnlock(h);
    DisposeHandle(h);
}

TEST(Memory, AppendAndCopy) {
    Handle a = make("hello ");
    Handle b = make("world");
    EXPECT_EQ(HandAndHand(b, a), noErr);
    EXPECT_EQ(text(a), "hello world");
    EXPECT_EQ(HandAndHand(a, a), noErr);  // appending a block to itself
    EXPECT_EQ(text(a), "hello worldhello world");
    Handle c = a;
    EXPECT_EQ(HandToHand(&c), noErr);
    EXPECT_NE(c, a);
    EXPECT_EQ(text(c), text(a));
    EXPECT_EQ(PtrAndHand("!", c, 1), noErr);
    EXPECT_EQ(text(c), "hello worldhello world!");
    for (Handle h : {a, b, c}) DisposeHandle(h);
}

TEST(Memory, MungerReplacesSearchesAndDeletes) {
    struct Case {
        const char* start;
        long offset;
        const char* find;
        const char* put;
        const char* result;
        long answer;
    } cases[] = {
        {"one two one", 0, "one", "three", "three two one", 5},
        {"one two one", 1, "one", "1", "one two 1", 9},
        {"abc", 0, "x", "y", "abc", -1},
        {"abcdef", 0, "cd", "", "abef", 2},
        {"abcdef", 0, "cd", nullptr, "abcdef", 2},
    };
    for (const Case& c : cases) {
        Handle h = make(c.start);
        long answer = Munger(h, c.offset, c.find, static_cast<long>(std::strlen(c.find)), c.put,
                             c.put ? static_cast<long>(std::strlen(c.put)) : 0);
        EXPECT_EQ(answer, c.answer) << c.start;
        EXPECT_EQ(text(h), c.result) << c.start;
        DisposeHandle(h);
    }
}

// A disposed handle's table entry keeps what its last holder left (locked,
// purgeable and resource bits, bytes dropped from the front) until a new
// handle claims it: the new handle must start unlocked, of its own size, and
// grow from the start of its own block.
TEST(Memory, AHandleOnAReusedEntryStartsAfresh) {
    struct start {
        Size made;
        bool clear;
    };
    const start cases[] = {{0, false}, {24, false}, {24, true}, {300, true}, {4000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE("made " + std::to_string(c.made) + (c.clear ? ", cleared" : ""));
        Handle old = make(std::string(64, 'x'));
        dropfront(old, 10);
        HSetState(old, SInt8(0xE0));  // locked, purgeable, resource
        const std::uint32_t slot = old.id & memory_detail::entrymask;
        DisposeHandle(old);
        // Each handle that lands elsewhere goes at once, so that its block
        // is the one the next handle is given.
        Handle fresh;
        for (;;) {
            Handle h = c.clear ? NewHandleClear(c.made) : NewHandle(c.made);
            ASSERT_TRUE(h);
            if ((h.id & memory_detail::entrymask) == slot) {
                fresh = h;
                break;
            }
            DisposeHandle(h);
        }
        EXPECT_FALSE(IsValidHandle(old));
        EXPECT_EQ(HGetState(fresh), 0);
        EXPECT_EQ(GetHandleSize(fresh), c.made);
        if (c.clear) {
            EXPECT_EQ(text(fresh), std::string(std::size_t(c.made), '\0'));
        }
        EXPECT_EQ(PtrAndHand("abc", fresh, 3), noErr);
        SetHandleSize(fresh, c.made + 5000);  // moves the block: it must begin at its storage
        EXPECT_EQ(MemError(), noErr);
        EXPECT_EQ(std::memcmp(deref(fresh) + c.made, "abc", 3), 0);
        DisposeHandle(fresh);
    }
}

// Blocks are handed on from disposed handles to new ones of the same size
// class (exact sizes up to 64 bytes, then classes 64 bytes apart up to 2 KB;
// larger blocks are not kept): a cleared handle still reads as zeros, also
// when it is smaller than the block it was given, the old handle stays
// stale, and resizing and appending within and beyond a block's room keep
// the bytes.
TEST(Memory, ReusedBlocksAreClearedAndStaleHandlesStayCaught) {
    struct reuse {
        Size disposed, made;
    };
    const reuse cases[] = {{56, 56}, {16, 5}, {100, 100}, {128, 70}, {1000, 961}, {2048, 2000}, {2049, 2049}};
    for (const auto& c : cases) {
        SCOPED_TRACE("disposed " + std::to_string(c.disposed) + ", made " + std::to_string(c.made));
        Handle dirty = make(std::string(std::size_t(c.disposed), 'x'));
        DisposeHandle(dirty);
        Handle cleared = NewHandleClear(c.made);
        ASSERT_TRUE(cleared);
        EXPECT_EQ(text(cleared), std::string(std::size_t(c.made), '\0'));
        EXPECT_FALSE(IsValidHandle(dirty));
        EXPECT_EQ(deref(dirty), nullptr);

        SetHandleSize(cleared, 4);
        EXPECT_EQ(MemError(), noErr);
        EXPECT_EQ(GetHandleSize(cleared), 4);
        std::memcpy(deref(cleared), "abcd", 4);
        SetHandleSize(cleared, c.made);  // within the block's room
        EXPECT_EQ(std::memcmp(deref(cleared), "abcd", 4), 0);
        SetHandleSize(cleared, 4);
        EXPECT_EQ(PtrAndHand("efgh", cleared, 4), noErr);
        EXPECT_EQ(text(cleared), "abcdefgh");
        const std::string tail(std::size_t(c.disposed) + 300, 'z');  // beyond it
        EXPECT_EQ(PtrAndHand(tail.data(), cleared, Size(tail.size())), noErr);
        EXPECT_EQ(text(cleared), "abcdefgh" + tail);
        DisposeHandle(cleared);

        EXPECT_EQ(PtrAndHand("a", cleared, 1), nilHandleErr);
        EXPECT_EQ(MemError(), nilHandleErr);
        SetHandleSize(cleared, 10);
        EXPECT_EQ(MemError(), nilHandleErr);
    }
}

TEST(Memory, TheTestingLimitMakesAllocationsFail) {
    SetMemoryLimitForTesting(MemoryInUse() + 1000);
    Handle small = NewHandle(100);
    EXPECT_TRUE(small);
    Handle big = NewHandle(5000);
    EXPECT_FALSE(big);
    EXPECT_EQ(MemError(), memFullErr);
    SetHandleSize(small, 5000);
    EXPECT_EQ(MemError(), memFullErr);
    EXPECT_EQ(GetHandleSize(small), 100);
    EXPECT_LE(AvailableMemory(), 1000u);
    SetMemoryLimitForTesting(0);
    DisposeHandle(small);
}

// Pointers of every size keep their size, their cleared bytes and the
// Memory Manager's count, also those large enough to come on large pages;
// large blocks lie on large-page boundaries, small ones wherever malloc puts
// them.
TEST(Memory, PointersOfEverySizeKeepTheRules) {
    for (const Size size : {Size(24), Size(velmemory::largeblock) - 100, Size(velmemory::largeblock),
                            Size(3 * velmemory::largeblock / 2)}) {
        SCOPED_TRACE(size);
        const std::uint64_t before = MemoryInUse();
        Ptr p = NewPtrClear(size);
        ASSERT_TRUE(p);
        EXPECT_EQ(GetPtrSize(p), size);
        EXPECT_GT(MemoryInUse(), before + std::uint64_t(size) - 1);
        EXPECT_TRUE(std::all_of(p, p + size, [](char c) { return c == 0; }));
        p[0] = 1, p[size - 1] = 2;
        DisposePtr(p);
        EXPECT_EQ(MemoryInUse(), before);
    }
    auto* large = static_cast<std::uint8_t*>(velmemory::allocatelarge(velmemory::largeblock + 1));
    ASSERT_TRUE(large);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(large) % 64, 0u);
    large[0] = 1, large[velmemory::largeblock] = 2;
    velmemory::freelarge(large, velmemory::largeblock + 1);
    std::vector<UInt32, velmemory::largeallocator<UInt32>> pixels(velmemory::largeblock / 4, 0xFFFFFFFFu);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(pixels.data()) % 64, 0u);
    EXPECT_EQ(pixels.back(), 0xFFFFFFFFu);
}

// Pixel buffers of windows are cut one after another from shared chunks:
// every block keeps its own bytes while blocks around it are written, freed
// and made again (a chunk emptied and handed out anew included), and blocks
// larger than a chunk have room for all their bytes.
TEST(Memory, PixelBlocksKeepTheirBytesApart) {
    using velmemory::largeblock;
    using velmemory::pixelblock;
    const std::size_t sizes[] = {100,
                                 pixelblock - 1,
                                 pixelblock,
                                 pixelblock + 3,
                                 300 << 10,
                                 753664,
                                 704512,
                                 largeblock - 64,
                                 largeblock,
                                 2 * largeblock + 5,
                                 pixelblock * 3};
    struct Block {
        std::uint8_t* at = nullptr;
        std::size_t size = 0;
        std::uint8_t mark = 0;
    };
    std::vector<Block> live;
    std::uint8_t mark = 1;
    const auto make = [&](std::size_t size) {
        auto* at = static_cast<std::uint8_t*>(velmemory::allocatepixels(size));
        ASSERT_TRUE(at) << size;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(at) % 16, 0u) << size;
        std::memset(at, mark, size);
        live.push_back({at, size, mark++});
    };
    const auto check = [&] {
        for (const Block& b : live)
            EXPECT_TRUE(std::all_of(b.at, b.at + b.size, [&](std::uint8_t c) { return c == b.mark; }))
                << "a block of " << b.size << " bytes was written over";
    };
    for (int round = 0; round < 3; ++round) {
        for (std::size_t size : sizes) make(size);
        check();
        // Every other block goes, and blocks of the sizes in reverse come.
        for (std::size_t i = 0; i < live.size(); ++i) {
            velmemory::freepixels(live[i].at, live[i].size);
            live.erase(live.begin() + std::ptrdiff_t(i));
        }
        for (auto it = std::rbegin(sizes); it != std::rend(sizes); ++it) make(*it);
        check();
    }
    // All of them go, then a window's two buffers are made again.
    for (const Block& b : live) velmemory::freepixels(b.at, b.size);
    live.clear();
    make(753664);
    make(704512);
    check();
    for (const Block& b : live) velmemory::freepixels(b.at, b.size);
    std::vector<UInt32, velmemory::pixelallocator<UInt32>> pixels(pixelblock / 2, 0xFFFFFFFFu);
    EXPECT_EQ(pixels.back(), 0xFFFFFFFFu);
}

TEST(Memory, GuardsDisposeAndRestoreState) {
    Handle kept;
    {
        HandleGuard guard(NewHandle(8));
        kept = guard.get();
        EXPECT_TRUE(IsValidHandle(kept));
        HandleLock lock(kept);
        EXPECT_EQ(HGetState(kept) & 0x80, 0x80);
    }
    EXPECT_FALSE(IsValidHandle(kept));

    Ptr p = NewPtrClear(24);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(GetPtrSize(p), 24);
    EXPECT_EQ(p[23], 0);
    DisposePtr(p);
}

// Caches of facts about a block's bytes trust its change count: every call
// that can change the bytes or the size must raise it, reading must not,
// and a reused table entry must never come back with a count once noted.
TEST(Memory, EveryWayOfChangingABlockRaisesItsChangeCount) {
    Handle other = make("xyz");
    const struct {
        const char* what;
        void (*change)(Handle h, Handle other);
    } changes[] = {
        {"deref", [](Handle h, Handle) { deref(h)[0] = 'q'; }},
        {"derefas", [](Handle h, Handle) { derefas<char>(h)[1] = 'q'; }},
        {"derefsize", [](Handle h, Handle) { Size n; derefsize(h, &n)[2] = 'q'; }},
        {"touchhandle", [](Handle h, Handle) { touchhandle(h); }},
        {"SetHandleSize within its room", [](Handle h, Handle) { SetHandleSize(h, GetHandleSize(h)); }},
        {"SetHandleSize growing", [](Handle h, Handle) { SetHandleSize(h, 4000); }},
        {"PtrToXHand", [](Handle h, Handle) { (void)PtrToXHand("abc", h, 3); }},
        {"PtrAndHand", [](Handle h, Handle) { (void)PtrAndHand("\r", h, 1); }},
        {"appendroom", [](Handle h, Handle) { *appendroom(h, 1) = '\r'; }},
        {"HandAndHand", [](Handle h, Handle o) { (void)HandAndHand(o, h); }},
        {"HandAndHand onto itself", [](Handle h, Handle) { (void)HandAndHand(h, h); }},
        {"Munger replacing", [](Handle h, Handle) { Munger(h, 0, "a", 1, "bb", 2); }},
        {"Munger deleting", [](Handle h, Handle) { Munger(h, 0, nullptr, 1, "", 0); }},
        {"dropfront", [](Handle h, Handle) { dropfront(h, 2); }},
    };
    for (const auto& c : changes) {
        Handle h = make("a\rb\rc");
        const std::uint64_t before = handlechanges(h), rewrites = handlerewrites(h);
        EXPECT_NE(before, 0u) << c.what;
        EXPECT_NE(rewrites, 0u) << c.what;
        c.change(h, other);
        EXPECT_GT(handlechanges(h), before) << c.what;
        // Only an append leaves the bytes already there, and so the rewrite
        // count, as they were.
        if (std::string(c.what) == "PtrAndHand" || std::string(c.what) == "appendroom") {
            EXPECT_EQ(handlerewrites(h), rewrites) << c.what;
        } else {
            EXPECT_GT(handlerewrites(h), rewrites) << c.what;
        }
        DisposeHandle(h);
    }

    Handle h = make("a\rb\rc");
    const std::uint64_t before = handlechanges(h);
    Size size = 0;
    EXPECT_EQ(derefread(h)[0], 'a');
    EXPECT_NE(derefreadsize(h, &size), nullptr);
    EXPECT_EQ(size, 5);
    GetHandleSize(h);
    EXPECT_EQ(Munger(h, 0, "b", 1, nullptr, 0), 2);  // a search only
    Handle copied = h;
    EXPECT_EQ(HandToHand(&copied), noErr);
    DisposeHandle(copied);
    EXPECT_EQ(handlechanges(h), before);

    // A new handle starts with a count above every count a disposed handle
    // had, whichever entry it is given.
    const std::uint64_t last = handlechanges(h);
    const std::uint64_t lastrewrites = handlerewrites(h);
    DisposeHandle(h);
    EXPECT_EQ(handlechanges(h), 0u);
    EXPECT_EQ(handlerewrites(h), 0u);
    Handle next = NewHandle(5);
    EXPECT_NE(next, h);
    EXPECT_GT(handlechanges(next), last);
    EXPECT_GT(handlerewrites(next), lastrewrites);
    DisposeHandle(next);
    DisposeHandle(other);
}

// Dropping the front of a block again and again keeps the bytes that are
// left, whatever the block does in between (grow, append, lock, dispose).
// appendroom takes bytes exactly while the block's room holds them, and
// otherwise leaves the block as it was, for PtrAndHand to grow.
TEST(Memory, AppendingWithinTheRoomStopsWhereTheRoomEnds) {
    const std::uint64_t before = MemoryInUse();
    Handle h = make("ab");
    const Size room = Size(MemoryInUse() - before) - 2;  // the block's storage, less its two bytes
    ASSERT_GT(room, 3);
    std::string expected = "ab";
    while (std::uint8_t* at = appendroom(h, 3)) {
        std::memcpy(at, "xyz", 3);
        expected += "xyz";
    }
    // What is left, one byte at a time, then nothing more.
    while (std::uint8_t* at = appendroom(h, 1)) {
        *at = '.';
        expected += '.';
    }
    EXPECT_EQ(GetHandleSize(h), 2 + room);
    EXPECT_EQ(MemoryInUse() - before, std::uint64_t(2 + room));
    const std::uint64_t changes = handlechanges(h);
    const struct {
        const char* what;
        Handle handle;
        Size count;
    } refused[] = {{"a room that is full", h, 1}, {"no bytes", h, 0}, {"a negative count", h, -1},
                   {"a null handle", Handle(), 1}};
    for (const auto& r : refused) {
        EXPECT_EQ(appendroom(r.handle, r.count), nullptr) << r.what;
        EXPECT_EQ(GetHandleSize(h), 2 + room) << r.what;
        EXPECT_EQ(handlechanges(h), changes) << r.what;
    }
    EXPECT_EQ(text(h), expected);
    // Grown by PtrAndHand, the block has room again.
    EXPECT_EQ(PtrAndHand("!", h, 1), noErr);
    std::uint8_t* at = appendroom(h, 2);
    ASSERT_NE(at, nullptr);
    std::memcpy(at, "?!", 2);
    EXPECT_EQ(text(h), expected + "!?!");
    DisposeHandle(h);
    EXPECT_EQ(appendroom(h, 1), nullptr);
}

TEST(Memory, DroppingTheFrontKeepsTheRest) {
    const struct {
        const char* what;
        void (*between)(Handle h, std::string& model);
    } cases[] = {
        {"nothing", [](Handle, std::string&) {}},
        {"appends", [](Handle h, std::string& m) { (void)PtrAndHand("xy", h, 2); m += "xy"; }},
        {"growing past the room", [](Handle h, std::string& m) {
             const Size old = GetHandleSize(h);
             SetHandleSize(h, old + 300);
             std::memset(deref(h) + old, 'g', 300);
             m += std::string(300, 'g');
         }},
        {"locked", [](Handle h, std::string&) { HLock(h); }},
    };
    for (const auto& c : cases) {
        const std::uint64_t inuse = MemoryInUse();
        std::string model;
        for (int k = 0; k < 200; ++k) model += "line " + std::to_string(k) + "\r";
        Handle h = make(model.c_str());
        for (int round = 0; round < 60 && !model.empty(); ++round) {
            const Size n = std::min<Size>(Size(1 + round % 9), Size(model.size()));
            const bool locked = HGetState(h) & 0x80;
            const std::uint8_t* before = derefread(h);
            dropfront(h, n);
            model.erase(0, std::size_t(n));
            if (locked) {
                EXPECT_EQ(derefread(h), before) << c.what;
            }
            ASSERT_EQ(GetHandleSize(h), Size(model.size())) << c.what;
            ASSERT_EQ(std::string(reinterpret_cast<const char*>(derefread(h)), model.size()), model) << c.what;
            c.between(h, model);
        }
        HUnlock(h);
        dropfront(h, 1 << 20);  // more than there is: all of it
        EXPECT_EQ(GetHandleSize(h), 0);
        (void)PtrAndHand("abc", h, 3);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(derefread(h)), 3), "abc");
        DisposeHandle(h);
        EXPECT_EQ(MemoryInUse(), inuse) << c.what;
    }
}

// The bytes of the process's mappings without access (the tails of the
// allocator's arenas, guard pages, the reserve).
[[maybe_unused]] std::size_t inaccessiblebytes() {  // its tests are skipped under the sanitizer
    std::size_t bytes = 0;
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        unsigned long from = 0, to = 0;
        char mode[5] = {};
        if (std::sscanf(line.c_str(), "%lx-%lx %4s", &from, &to, mode) == 3 && std::strncmp(mode, "---", 3) == 0)
            bytes += to - from;
    }
    return bytes;
}

// Short of memory, the reserve keeps a command's small allocations going
// (the allocator gives it up for them) while large blocks are refused, and
// it is held again once there is room. Before the reserve, the first small
// allocation past the limit ended the process.
TEST(Memory, TheReserveCarriesSmallAllocationsThroughAShortage) {
#if defined(__SANITIZE_ADDRESS__) || defined(VELMORA_SANITIZE)
    GTEST_SKIP() << "the address sanitizer needs more address space than any limit here leaves";
#else
    const int answer = testsupport::withaddresslimit(std::size_t(32) << 20, [] {
        // Large blocks are mapped of their own, so that giving them back
        // gives their room back (the allocator's threshold may have grown
        // in the tests before).
        mallopt(M_MMAP_THRESHOLD, 128 << 10);
        std::vector<std::unique_ptr<char[]>> small;
        small.reserve(std::size_t(1) << 17);
        std::vector<void*> large;
        large.reserve(1024);
        if (!velmemory::keepreserve()) return 1;
        // The large blocks take every byte the reserve leaves.
        while (void* p = velmemory::allocatelarge(velmemory::largeblock)) large.push_back(p);
        if (large.empty()) return 2;
        // Small allocations go on until the reserve is spent: none fails.
        // Large blocks are mapped of their own, so the small ones first take
        // what the tests before left to the allocator: its free bytes, and
        // the room its other arenas hold mapped without access, which they
        // grow into without mapping more.
        const std::size_t leftover = mallinfo2().fordblks + inaccessiblebytes();
        try {
            for (std::size_t made = 0; velmemory::reserveready(); made += 16 << 10) {
                if (made > leftover + (std::size_t(64) << 20)) return 3;  // the reserve was never needed
                small.emplace_back(new char[16 << 10]);
            }
            // What the reserve gave carries a few more.
            for (int i = 0; i < 8; ++i) small.emplace_back(new char[16 << 10]);
        } catch (const std::bad_alloc&) {
            return 4;
        }
        // Spent: large blocks are refused, and free memory is short.
        if (velmemory::allocatelarge(velmemory::largeblock)) return 5;
        // With nothing left to give, a failing allocation fails (it does not wait for ever).
        try {
            for (int i = 0; i < 1 << 16; ++i) small.emplace_back(new char[16 << 10]);
            return 6;
        } catch (const std::bad_alloc&) {
        }
        // Room again: the reserve is held again, and large blocks are given.
        for (void* p : large) velmemory::freelarge(p, velmemory::largeblock);
        small.clear();
        if (!velmemory::reserveready()) return 7;
        void* again = velmemory::allocatelarge(velmemory::largeblock);
        if (!again) return 8;
        velmemory::freelarge(again, velmemory::largeblock);
        return 0;
    });
    EXPECT_EQ(answer, 0);
#endif
}

// Memory that stays exhausted is told from a shortage a command meets: only
// passes of the event loop that each met an allocation failure while the
// reserve could not be held again count, passes without one count nothing,
// and room for the reserve starts the count anew. Without the rule a player
// in that state answered every idle message with 37 for ever.
TEST(Memory, OnlyMemoryThatStaysExhaustedEndsThePlayer) {
#if defined(__SANITIZE_ADDRESS__) || defined(VELMORA_SANITIZE)
    GTEST_SKIP() << "the address sanitizer needs more address space than any limit here leaves";
#else
    const int answer = testsupport::withaddresslimit(std::size_t(32) << 20, [] {
        mallopt(M_MMAP_THRESHOLD, 128 << 10);
        std::vector<std::unique_ptr<char[]>> small;
        small.reserve(std::size_t(1) << 17);
        std::vector<void*> large;
        large.reserve(1024);
        if (!velmemory::keepreserve()) return 1;
        // A shortage the reserve carries: no pass counts.
        while (void* p = velmemory::allocatelarge(velmemory::largeblock)) large.push_back(p);
        if (velmemory::exhausted()) return 2;
        try {
            while (velmemory::reserveready()) small.emplace_back(new char[16 << 10]);
        } catch (const std::bad_alloc&) {
            return 3;
        }
        // Spent for good: each pass that meets a failure counts, one
        // without a failure does not.
        const auto failingpass = [] {
            if (velmemory::allocatelarge(velmemory::largeblock)) return false;  // refused, and noted
            return !velmemory::exhausted();
        };
        for (unsigned pass = 1; pass < velmemory::exhaustedpasses; ++pass) {
            if (!failingpass()) return 4;
            if (velmemory::exhausted()) return 5;  // a pass without a failure
        }
        if (velmemory::allocatelarge(velmemory::largeblock) || !velmemory::exhausted()) return 6;
        // Room again: the reserve is held, and the count starts anew.
        for (void* p : large) velmemory::freelarge(p, velmemory::largeblock);
        large.clear();
        small.clear();
        if (velmemory::exhausted()) return 7;
        velmemory::notefailure();
        if (velmemory::exhausted()) return 8;
        return 0;
    });
    EXPECT_EQ(answer, 0);
#endif
}

} // namespace
