// Damaged records met while the player runs: going to a card whose record
// cannot be read, and creating an object where a record cannot be read, give
// the error to the script; the player keeps running, the window stays on its
// card with nothing left half-changed, and the other cards still open.
#include "tests/card/cardworld.h"

#include "card/sequence.h"
#include "platform/windows.h"
#include "storage/star.h"
#include "storage/vir.h"

#include <fstream>

namespace {

using namespace cardtest;

// The stored block of a record (big-endian, as in the file): a 12-byte
// header {id, length, block size}, then the record's bytes.
using bytes = std::vector<UInt8>;
constexpr std::size_t data = 12;

UInt32 be32(const bytes& b, std::size_t at) {
    return UInt32(b.at(at)) << 24 | UInt32(b.at(at + 1)) << 16 | UInt32(b.at(at + 2)) << 8 | UInt32(b.at(at + 3));
}

void setbe32(bytes& b, std::size_t at, UInt32 value) {
    for (std::size_t i = 0; i < 4; ++i) b.at(at + i) = UInt8(value >> (24 - 8 * i));
}

// Where a stored card keeps the count of its part list: the fixed part (56
// bytes), the script blob, then the part list blob, whose last two bytes are
// the count.
std::size_t partcountat(const bytes& b) {
    const std::size_t script = be32(b, data + 56);
    const std::size_t spots = data + 56 + 4 + script + (script & 1);
    return spots + 4 + be32(b, spots) - 2;
}

class DamagedRecords : public CardWorld {
protected:
    // The current window's name and card position.
    static std::string where() { return windowname() + " " + std::to_string(mainglobals.curwind.cardpos); }

    // The record id of window 1's card at position cardpos (0: the window's
    // first page of cards).
    static SInt32 recordof(starfile* sf, SInt32 cardpos) {
        RecordRef lib, wind;
        EXPECT_EQ(lib.take(sf, 1), noErr);
        book b{};
        EXPECT_EQ(getbook(sf, lib.get(), 1, &b), 0);
        EXPECT_EQ(wind.take(sf, SInt32(b.record)), noErr);
        if (cardpos == 0) {
            // The window record lists its pages from byte 66: {u16 count, u32 record} each.
            return SInt32(loadrec<UInt32>(derefread(wind.get()) + 66 + 2));
        }
        word entry{};
        EXPECT_EQ(getword(sf, wind.get(), cardpos, &entry), 0);
        return SInt32(entry.card);
    }

    // Changes the stored block of record id of the Tour file in place (its
    // 12-byte header {id, length, block size}, big-endian, then the record's
    // bytes), with or without the project open: the player reads the file
    // again once the record has left its cache.
    void damage(SInt32 id, const std::function<void(bytes&)>& how) {
        starfile* sf = pb::openproject(tourpath());
        ASSERT_TRUE(sf);
        UInt32 position = 0, length = 0;
        ASSERT_EQ(idtoffset(sf, id, &position), noErr);
        ASSERT_EQ(sizestar(sf, id, &length), noErr);
        const std::streamoff offset = std::streamoff(sf->head.baseoffset) + position;
        ASSERT_EQ(closevir(sf), noErr);
        std::fstream file(tourpath(), std::ios::in | std::ios::out | std::ios::binary);
        bytes b(12 + length);
        file.seekg(offset);
        file.read(reinterpret_cast<char*>(b.data()), std::streamsize(b.size()));
        ASSERT_TRUE(file);
        how(b);
        file.seekp(offset);
        file.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
        ASSERT_TRUE(file);
    }

    SInt32 recordofcard(SInt32 cardpos) {
        starfile* sf = pb::openproject(tourpath());
        EXPECT_TRUE(sf);
        const SInt32 id = sf ? recordof(sf, cardpos) : 0;
        if (sf) {
            EXPECT_EQ(closevir(sf), noErr);
        }
        return id;
    }
};

// (A record length that disagrees with its block is refused when the file is
// opened: the container's own tests show it.)
TEST_F(DamagedRecords, GoingToADamagedCardLeavesTheWindowOnItsCard) {
    const struct {
        const char* what;
        std::function<void(bytes&)> how;
        OSErr error;
    } damages[] = {
        // The block's size word goes with its length, as the container writes
        // them ((length + 75) rounded down to 64), so the file still opens.
        {"a record length shorter than a card", [](bytes& b) { setbe32(b, 4, 20); setbe32(b, 8, (20 + 75) & ~63u); },
         errrecord},
        {"a part count beyond the part list", [](bytes& b) { b.at(partcountat(b)) = 0xFF; }, errrecord},
    };
    for (const auto& d : damages) {
        SCOPED_TRACE(d.what);
        for (const auto& path : {tourpath(), otherpath()}) std::filesystem::remove(path);
        write();
        damage(recordofcard(2), d.how);
        ASSERT_EQ(open(tourpath()), 0);
        takelog();
        const WindowRef window = mainglobals.curwind.window;
        const Handle card = mainglobals.curwind.card;

        // Each statement gives the error to the script, and no message
        // leaves the card: the window still shows card One.
        for (const char* statement : {"go to card 2", "go next"}) {
            SCOPED_TRACE(statement);
            EXPECT_EQ(run(statement), d.error);
            EXPECT_EQ(takelog(), "");
            EXPECT_EQ(mainglobals.curwind.cardpos, 1);
            EXPECT_EQ(mainglobals.curwind.card, card);
            EXPECT_EQ(mainglobals.curwind.window, window);
            EXPECT_TRUE(IsWindowVisible(window));
            EXPECT_EQ(where(), "Tour 1");
        }

        // The card it stayed on still takes new objects, and the other
        // cards still open.
        EXPECT_EQ(run("new button"), 0);
        EXPECT_EQ(entrycount<spot>(mainglobals.curwind.cardspots), 1);
        EXPECT_EQ(run("go to card 3"), 0);
        EXPECT_EQ(entrycount<spot>(mainglobals.curwind.cardspots), 0);
        EXPECT_EQ(takelog(), "closeCard One;closeBackground A;openBackground B;openCard Three;");
        EXPECT_EQ(run("go prev"), d.error);
        EXPECT_EQ(mainglobals.curwind.cardpos, 3);
        EXPECT_EQ(run("go to card 1"), 0);
        EXPECT_EQ(entrycount<spot>(mainglobals.curwind.cardspots), 1);
        EXPECT_EQ(run("go to card 5"), 0);
        EXPECT_EQ(where(), "Tour 5");
        releaseall();
    }
}

TEST_F(DamagedRecords, OpeningAnotherProjectAtADamagedCardKeepsTheWindow) {
    write();
    damage(recordofcard(1), [](bytes& b) { b.at(partcountat(b)) = 0xFF; });
    // Tour's first card is damaged: Other opens, then going to that card fails.
    SInt16 vref;
    SInt32 dirid;
    Str255 name;
    ASSERT_EQ(pb::locate(otherpath(), &vref, &dirid, name), noErr);
    ASSERT_EQ(lowopen(name, vref, dirid, 0), 0);
    takelog();
    EXPECT_EQ(run("go to card 1 of project \"" + tourpath().string() + "\""), errrecord);
    EXPECT_EQ(takelog(), "");
    EXPECT_EQ(where(), "Far 1");
    // The damaged project was closed again: only Other is open.
    int open = 0;
    for (starfile* p = mainglobals.projlist; p; p = p->next) ++open;
    EXPECT_EQ(open, 1);
    EXPECT_EQ(run("go next"), 0);
    EXPECT_EQ(where(), "Far 2");
}

TEST_F(DamagedRecords, CreatingWhereARecordCannotBeReadGivesTheError) {
    ASSERT_EQ(opentour(), 0);
    takelog();
    // The window's page of cards leaves the cache, and its kind word is
    // damaged in the file: a new card cannot be entered into it.
    purgeproject(mainglobals.curwind.proj);
    damage(recordofcard(0), [](bytes& b) { b.at(data + 1) = 0x09; });
    const SInt32 cards = SInt32(windowrecord(mainglobals.curwind).cardcount);
    EXPECT_NE(run("new card"), 0);
    // Still on card One of the same window; the player runs on.
    EXPECT_EQ(mainglobals.curwind.cardpos, 1);
    EXPECT_EQ(where(), "Tour 1");
    EXPECT_NE(run("go to card 2"), 0);
    EXPECT_EQ(mainglobals.curwind.cardpos, 1);
    EXPECT_EQ(run("new button"), 0);
    EXPECT_EQ(SInt32(windowrecord(mainglobals.curwind).cardcount), cards);
}

TEST_F(DamagedRecords, ANewWindowWhereTheIndexCannotBeReadGivesTheError) {
    ASSERT_EQ(opentour(), 0);
    takelog();
    // The window index's rack leaves the cache and is damaged in the file.
    SInt32 rack = 0;
    {
        starfile* sf = pb::openproject(tourpath());
        ASSERT_TRUE(sf);
        RecordRef lib;
        ASSERT_EQ(lib.take(sf, 1), noErr);
        // The index lists its racks from byte 16: {u16 count, u32 record} each.
        rack = SInt32(loadrec<UInt32>(derefread(lib.get()) + 16 + 2));
        ASSERT_EQ(lib.release(), noErr);
        ASSERT_EQ(closevir(sf), noErr);
    }
    purgeproject(mainglobals.curwind.proj);
    damage(rack, [](bytes& b) { b.at(data + 1) = 0x09; });
    const UInt32 windows = loadrec<librec>(derefread(mainglobals.curwind.lib)).count;
    EXPECT_NE(run("new window"), 0);
    EXPECT_EQ(loadrec<librec>(derefread(mainglobals.curwind.lib)).count, windows);
    EXPECT_EQ(mainglobals.windcount, 1);
    EXPECT_EQ(where(), "Tour 1");
    EXPECT_EQ(takelog(), "");
    // The card it stayed on still takes new objects.
    EXPECT_EQ(run("new button"), 0);
    EXPECT_EQ(entrycount<spot>(mainglobals.curwind.cardspots), 1);
}

} // namespace
