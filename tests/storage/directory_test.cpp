// Books and words: finding entry n across racks and pages, and keeping
// leaves small as entries are inserted.
#include "fixtures.h"
#include "projectfile.h"

#include "state/mainglobals.h"
#include "storage/directory.h"
#include "storage/dupe.h"
#include "storage/vir.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace fixtures;

namespace {

// A project whose window record holds pages of the given sizes; card k (from
// 1) has card ID 1000 + k. The window record is taken from the cache.
struct window {
    projectfile file;
    starfile* sf = new starfile();
    SInt32 windid = -1;
    RecordRef wind;

    explicit window(std::vector<int> pagesizes) {
        EXPECT_EQ(file.create(), noErr);
        EXPECT_EQ(openvir(file.vref, file.dirid, file.name, sf), noErr);
        windrec r{kindwind};
        r.name = text("w");
        r.script = NewHandle(0);
        r.pagecount = UInt16(pagesizes.size());
        bytes list;
        UInt32 card = 1001;
        for (int size : pagesizes) {
            bytes page = words({kindpage});
            for (int i = 0; i < size; ++i) {
                word w{};
                w.cardid = card++;
                const UInt8* p = reinterpret_cast<const UInt8*>(&w);
                page.insert(page.end(), p, p + sizeof w);
            }
            SInt32 id;
            EXPECT_EQ(addvir(sf, &id, handleof(page)), noErr);
            dirref e{UInt16(size), UInt32(id)};
            const UInt8* p = reinterpret_cast<const UInt8*>(&e);
            list.insert(list.end(), p, p + sizeof e);
        }
        EXPECT_EQ(addvir(sf, &windid, record(r, list)), noErr);
        EXPECT_EQ(wind.take(sf, windid), noErr);
    }
    ~window() {
        EXPECT_EQ(wind.release(), noErr);
        EXPECT_EQ(closevir(sf), noErr);
    }
    std::vector<int> pages() {
        std::vector<int> sizes;
        const UInt8* p = deref(wind.get());
        for (UInt16 i = 0; i < loadrec<windrec>(p).pagecount; ++i) sizes.push_back(loadrec<dirref>(p + 66 + 6 * i).count);
        return sizes;
    }
    // Card IDs in card order, read through the directory.
    std::vector<UInt32> cards() {
        std::vector<UInt32> ids;
        UInt32 id;
        for (SInt32 n = 1; getcardwordusernum(sf, wind.get(), n, &id) == 0; ++n) ids.push_back(id);
        return ids;
    }
};

std::vector<UInt32> range(UInt32 first, UInt32 last) {
    std::vector<UInt32> v;
    for (UInt32 i = first; i <= last; ++i) v.push_back(i);
    return v;
}

TEST(Directory, FindingAWordAcrossPages) {
    window w({3, 5});
    UInt32 id;
    struct {
        SInt32 n;
        int answer;
        UInt32 id;
    } cases[] = {{1, 0, 1001}, {3, 0, 1003}, {4, 0, 1004}, {8, 0, 1008}, {9, 1, 0}, {0, 1, 0}, {-2, 1, 0}};
    for (auto c : cases) {
        id = 0;
        EXPECT_EQ(getcardwordusernum(w.sf, w.wind.get(), c.n, &id), c.answer) << c.n;
        if (c.answer == 0) {
            EXPECT_EQ(id, c.id) << c.n;
        }
    }
    // Writing a word changes its page, which is written when given back.
    word entry{};
    entry.cardid = 77;
    entry.backid = 88;
    entry.hash[31] = 5;
    ASSERT_EQ(putword(w.sf, w.wind.get(), 4, entry), 0);
    word back{};
    ASSERT_EQ(getword(w.sf, w.wind.get(), 4, &back), 0);
    EXPECT_EQ(std::memcmp(&back, &entry, sizeof entry), 0);
    UInt32 backid;
    EXPECT_EQ(getbackwordusernum(w.sf, w.wind.get(), 4, &backid), 0);
    EXPECT_EQ(backid, 88u);
    SInt32 secondpage = SInt32(loadrec<dirref>(deref(w.wind.get()) + 72).record);
    HandleGuard stored(NewHandle(0));
    ASSERT_EQ(getstar(w.sf, secondpage, stored.get()), noErr);
    EXPECT_EQ(std::memcmp(deref(stored.get()) + 2, &entry, sizeof entry), 0);
    EXPECT_EQ(putword(w.sf, w.wind.get(), 9, entry), 1);
}

TEST(Directory, WritingEveryWordInOnePass) {
    // All the words of a window, or the first ones, in any order: each goes
    // to its place across pages (an empty page passed over), and each page
    // is written to the file.
    struct {
        std::vector<int> pages;
        std::vector<UInt32> cards;
        int answer;
        std::vector<UInt32> after;
    } cases[] = {
        {{3, 0, 5}, {1008, 1007, 1006, 1005, 1004, 1003, 1002, 1001}, 0,
         {1008, 1007, 1006, 1005, 1004, 1003, 1002, 1001}},
        {{3, 5}, {1004, 1001}, 0, {1004, 1001, 1003, 1004, 1005, 1006, 1007, 1008}},
        {{2}, {1002, 1001, 7}, 1, {1002, 1001}},
        {{}, {}, 0, {}},
    };
    for (const auto& c : cases) {
        window w(c.pages);
        std::vector<word> words;
        for (UInt32 id : c.cards) {
            word e{};
            e.cardid = id;
            e.hash[0] = UInt8(id);
            words.push_back(e);
        }
        EXPECT_EQ(putwords(w.sf, w.wind.get(), words), c.answer);
        EXPECT_EQ(w.cards(), c.after);
        const UInt8* list = deref(w.wind.get()) + 66;
        UInt32 first = 1;
        for (std::size_t k = 0; k < c.pages.size(); ++k) {
            const dirref e = loadrec<dirref>(list + 6 * k);
            HandleGuard stored(NewHandle(0));
            ASSERT_EQ(getstar(w.sf, SInt32(e.record), stored.get()), noErr);
            for (UInt32 i = 0; i < e.count; ++i)
                EXPECT_EQ(loadrec<word>(deref(stored.get()) + 2 + 64 * i).cardid, c.after[first - 1 + i]);
            first += e.count;
        }
    }
}

TEST(Directory, ReadingEveryWordInOnePass) {
    // The words in card order across pages, an empty page passed over, as
    // reading them one by one gives; a page whose list entry counts more
    // words than it holds answers 1 with the words of the pages before.
    struct {
        std::vector<int> pages;
        int shortpage;  // the page whose count is raised by one, or -1
        int answer;
        std::vector<UInt32> read;
    } cases[] = {
        {{3, 0, 5}, -1, 0, range(1001, 1008)},
        {{1}, -1, 0, {1001}},
        {{}, -1, 0, {}},
        {{2, 3}, 1, 1, {1001, 1002}},
        {{2, 3}, 0, 1, {}},
    };
    for (const auto& c : cases) {
        window w(c.pages);
        if (c.shortpage >= 0) {
            UInt8* entry = deref(w.wind.get()) + 66 + 6 * c.shortpage;
            storerec(entry, UInt16(loadrec<UInt16>(entry) + 1));
        } else {
            EXPECT_EQ(w.cards(), c.read);  // one by one
        }
        std::vector<word> words{word{}};
        EXPECT_EQ(getwords(w.sf, w.wind.get(), &words), c.answer);
        std::vector<UInt32> ids;
        for (const word& e : words) ids.push_back(e.cardid);
        EXPECT_EQ(ids, c.read);
    }
}

TEST(Directory, AnIndexWithoutRacksHasNoBooks) {
    projectfile file;
    ASSERT_EQ(file.create(), noErr);
    starfile* sf = new starfile();
    ASSERT_EQ(openvir(file.vref, file.dirid, file.name, sf), noErr);
    librec l{kindlib, 0, 100, 0, 0};
    SInt32 libid;
    ASSERT_EQ(addvir(sf, &libid, record(l)), noErr);
    RecordRef lib;
    ASSERT_EQ(lib.take(sf, libid), noErr);
    book b;
    for (SInt32 n : {1, 2, 100}) EXPECT_EQ(getbook(sf, lib.get(), n, &b), 1);

    // The first book creates the first rack; books go after the given position.
    for (UInt32 i = 0; i < 3; ++i) EXPECT_EQ(addutil(sf, lib.get(), SInt32(i), book{10 + i, 100 + i, 0, 0}), noErr);
    EXPECT_EQ(addutil(sf, lib.get(), 0, book{9, 99, 0, 0}), noErr);
    std::vector<UInt32> ids;
    for (SInt32 n = 1; getbook(sf, lib.get(), n, &b) == 0; ++n) ids.push_back(b.id);
    EXPECT_EQ(ids, (std::vector<UInt32>{99, 100, 101, 102}));
    b.namekey = 0xABCD;
    ASSERT_EQ(putbook(sf, lib.get(), 2, b), 0);
    ASSERT_EQ(getbook(sf, lib.get(), 2, &b), 0);
    EXPECT_EQ(b.namekey, 0xABCDu);
    EXPECT_EQ(lib.release(), noErr);
    EXPECT_EQ(closevir(sf), noErr);
}

TEST(Directory, PagesSplitAtAHundredWords) {
    word fresh{};
    fresh.cardid = 1;
    struct {
        std::vector<int> before;
        SInt32 after;
        std::vector<int> inserted, split;
    } cases[] = {
        {{}, 0, {1}, {1}},                      // the first card makes the first page
        {{100, 37}, 100, {101, 37}, {100, 38}},  // the last word moves to the next page
        {{100, 100}, 100, {101, 100}, {100, 1, 100}},
        {{100}, 0, {101}, {100, 1}},
    };
    for (auto& c : cases) {
        window w(c.before);
        EXPECT_EQ(sumutil(w.sf, w.wind.get(), w.windid, c.after, fresh), noErr);
        EXPECT_EQ(w.pages(), c.inserted);
        UInt16 changed = 0;
        ASSERT_EQ(testvir(w.sf, w.windid, &changed), noErr);
        EXPECT_EQ(changed, 1);
        std::vector<UInt32> expected = range(1001, 1000 + UInt32(c.after));
        expected.push_back(1);
        int total = 0;
        for (int size : c.before) total += size;
        for (UInt32 id = 1001 + UInt32(c.after); id <= 1000 + UInt32(total); ++id) expected.push_back(id);
        EXPECT_EQ(w.cards(), expected);
        EXPECT_EQ(bumpage(w.sf, w.wind.get(), w.windid), noErr);
        EXPECT_EQ(w.pages(), c.split);
        EXPECT_EQ(w.cards(), expected);  // the card order does not change
    }
}

TEST(Directory, RacksSplitAtFourHundredBooks) {
    projectfile file;
    ASSERT_EQ(file.create(), noErr);
    starfile* sf = new starfile();
    ASSERT_EQ(openvir(file.vref, file.dirid, file.name, sf), noErr);
    librec l{kindlib, 0, 100, 0, 0};
    SInt32 libid;
    ASSERT_EQ(addvir(sf, &libid, record(l)), noErr);
    RecordRef lib;
    ASSERT_EQ(lib.take(sf, libid), noErr);
    for (UInt32 i = 0; i < 401; ++i) EXPECT_EQ(addutil(sf, lib.get(), SInt32(i), book{i, 100 + i, 0, 0}), noErr);
    auto racks = [&] {
        std::vector<int> sizes;
        const UInt8* p = deref(lib.get());
        for (UInt16 i = 0; i < loadrec<librec>(p).rackcount; ++i) sizes.push_back(loadrec<dirref>(p + 16 + 6 * i).count);
        return sizes;
    };
    EXPECT_EQ(racks(), std::vector<int>{401});
    EXPECT_EQ(bumprack(sf, lib.get()), noErr);
    EXPECT_EQ(racks(), (std::vector<int>{400, 1}));
    book b;
    ASSERT_EQ(getbook(sf, lib.get(), 401, &b), 0);
    EXPECT_EQ(b.id, 500u);
    EXPECT_EQ(lib.release(), noErr);
    EXPECT_EQ(closevir(sf), noErr);
}

} // namespace
