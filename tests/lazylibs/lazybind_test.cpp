// The stubs of libraries opened at first use, on a table of their own over a
// test library: the first call of a library goes through the resolver with
// every kind of argument intact; a library that is not there, or lacks a
// row, answers zero and says so once; data are read where the library keeps
// them; threads that make the first call at once all get there.
// The stubs are made on x86-64 only (elsewhere the libraries are linked).
#if defined(__x86_64__)

#include "tests/lazylibs/library/lazytest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#define VELLAZY_LIST "tests/lazylibs/lazytest.def"
#define VELLAZY_NAME testlibraries
#define VELLAZY_FILE(id) VELLAZY_TESTFILE_##id
#define VELLAZY_TESTFILE_integers VELMORA_LAZYTEST_LIBRARY
#define VELLAZY_TESTFILE_floats VELMORA_LAZYTEST_LIBRARY
#define VELLAZY_TESTFILE_variable VELMORA_LAZYTEST_LIBRARY
#define VELLAZY_TESTFILE_large VELMORA_LAZYTEST_LIBRARY
#define VELLAZY_TESTFILE_data VELMORA_LAZYTEST_LIBRARY
#define VELLAZY_TESTFILE_threads VELMORA_LAZYTEST_LIBRARY
#define VELLAZY_TESTFILE_nofile "liblazytest-nowhere.so.0"
#define VELLAZY_TESTFILE_incomplete VELMORA_LAZYTEST_LIBRARY
#include "platform/lazytable.h"

namespace {

using vellazy::status;
vellazy::table& t = vellazy::testlibraries;

int libraryof(const char* id) {
    for (int i = 0; i < t.librarycount; ++i)
        if (std::strcmp(t.libraries[i].id, id) == 0) return i;
    ADD_FAILURE() << "no library " << id;
    return 0;
}

status now(const char* id) {
    return t.states[libraryof(id)].now.load();
}

int rowof(const char* name) {
    for (int i = 0; i < t.symbolcount; ++i)
        if (std::strcmp(t.symbols[i].name, name) == 0) return i;
    ADD_FAILURE() << "no row " << name;
    return 0;
}

// Each call is the first of its library: before it, nothing of the library
// is open; after it, the library is, and only it.
TEST(LazyBinding, TheFirstCallOpensItsLibraryAndGetsEveryArgument) {
    struct firstcall {
        const char* library;
        void (*call)();
    } calls[] = {
        {"integers", [] { EXPECT_EQ(lazytest_sum(1, 2, 3, 4, 5, 6, 7, 8), 204); }},
        {"floats",
         [] {
             EXPECT_DOUBLE_EQ(lazytest_mix(0.5, 2, 1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 7.5, 8.5), 306.5);
         }},
        {"variable",
         [] {
             char text[64];
             EXPECT_EQ(
                 lazytest_format(text, sizeof text, "%d %.2f %s %.1f %ld", 5, 2.5, "x", -1.25, 9L),
                 15);
             EXPECT_STREQ(text, "5 2.50 x -1.2 9");
         }},
        {"large",
         [] {
             const struct lazytest_triple triple = lazytest_triple(11);
             EXPECT_EQ(triple.a, 11);
             EXPECT_EQ(triple.b, 22);
             EXPECT_EQ(triple.c, 33);
         }},
    };
    for (const firstcall& c : calls) {
        SCOPED_TRACE(c.library);
        EXPECT_EQ(now(c.library), status::unknown);
        c.call();
        EXPECT_EQ(now(c.library), status::loaded);
        c.call(); // the second call goes straight through the slot
    }
    EXPECT_EQ(now("threads"), status::unknown);
}

TEST(LazyBinding, DataAreReadWhereTheLibraryKeepsThem) {
    int* counter = static_cast<int*>(vellazy::datum(t, rowof("lazytest_counter")));
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(*counter, 41);
    *counter = 42;
    EXPECT_EQ(lazytest_readcounter(), 42);
    EXPECT_EQ(vellazy::datum(t, rowof("lazytest_readcounter")), nullptr)
        << "a function is no datum";
}

TEST(LazyBinding, ThreadsMakingTheFirstCallAtOnceAllGetThere) {
    ASSERT_EQ(now("threads"), status::unknown);
    constexpr int count = 8;
    std::latch start(count);
    std::vector<long> answers(count);
    std::vector<std::thread> threads;
    for (int i = 0; i < count; ++i)
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            answers[size_t(i)] = lazytest_square(i + 3);
        });
    for (std::thread& thread : threads) thread.join();
    for (int i = 0; i < count; ++i) EXPECT_EQ(answers[size_t(i)], long(i + 3) * (i + 3)) << i;
}

TEST(LazyBinding, AMissingLibraryAnswersZeroAndSaysSoOnce) {
    struct missing {
        const char* library;
        const char* said;
        long (*call)();
    } cases[] = {
        {"nofile", "liblazytest-nowhere.so.0 is missing", [] { return lazytest_nofile(5); }},
        // The library is there, but without one of its rows: none of its
        // calls is taken, not even the one it has.
        {"incomplete", "it has no lazytest_absent", [] { return lazytest_present(); }},
    };
    for (const missing& m : cases) {
        SCOPED_TRACE(m.library);
        testing::internal::CaptureStderr();
        EXPECT_EQ(m.call(), 0);
        EXPECT_EQ(m.call(), 0);
        EXPECT_FALSE(vellazy::load(t, libraryof(m.library)));
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(m.said), std::string::npos) << said;
        EXPECT_EQ(said.find('\n'), said.size() - 1) << "said once: " << said;
        EXPECT_EQ(now(m.library), status::missing);
    }
    EXPECT_EQ(vellazy::datum(t, -1), nullptr);
}

} // namespace

#endif
