// Damaged records of a project the player goes on using, run as a person
// runs the player: a copy of the demo project, damaged in the file the way
// another program (or a write that stopped half-way) damages it, then
// sessions of the headless player on it.
#include "projectfile.h"

#include "platform/memory.h"
#include "storage/records.h"
#include "storage/star.h"
#include "storage/swap.h"
#include "tests/support/playerprocess.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using bytes = std::vector<UInt8>;

// A card of the project's window as its file holds it.
struct storedcard {
    SInt32 record;    // its record id
    UInt32 cardid;    // its ID
    UInt32 position;  // where its block lies (the base offset is 0)
    UInt32 length;    // its record's length
    bytes data;       // its record (native order); empty when it cannot be read
    SInt32 back = 0;  // its background's record id
};

class DamagedProject : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path demo = testsupport::binarydir() / "demo" / "Demo.vl45";
        ASSERT_TRUE(fs::exists(demo));
        testsupport::writefile(file.path, testsupport::readfile(demo));
    }

    // Runs the player headless on the project with the statements: what it
    // printed, then "exit N"; *errors gets its standard error.
    std::string run(const std::vector<std::string>& statements, std::string* errors = nullptr) {
        std::string arguments;
        for (const std::string& s : statements) {
            std::string quoted = "'";
            for (char c : s) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
            arguments += " " + quoted + "'";
        }
        const fs::path folder = fs::path(file.path).parent_path();
        const std::string out = testsupport::runcommand(
            "cd '" + folder.string() + "' && XDG_RUNTIME_DIR= TMPDIR='" + temporary.path().string() +
            "' env ASAN_OPTIONS=detect_leaks=0 timeout -k 10 120 '" + testsupport::playerprogram().string() +
            "' --headless --quit --messages Demo.vl45" + arguments + " 2>errors.txt; echo \"exit $?\"");
        if (errors) {
            std::ifstream in(folder / "errors.txt");
            errors->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        return out;
    }

    // The cards of the project, in their order, read from its page records
    // (the player is not running); a card whose record cannot be read has no
    // data.
    std::vector<storedcard> cards() const {
        std::vector<storedcard> found;
        auto sf = file.open();
        EXPECT_TRUE(sf);
        if (!sf) return found;
        HandleGuard h(NewHandle(0));
        for (UInt32 id = 0; id < sf->head.nextid; ++id) {
            if (getstar(sf.get(), SInt32(id), h.get()) || GetHandleSize(h.get()) < 2) continue;
            const UInt8* page = derefread(h.get());
            if (loadrec<UInt16>(page) != kindpage) continue;
            for (Size i = 0; 2 + 64 * (i + 1) <= GetHandleSize(h.get()); ++i) {
                const word w = loadrec<word>(derefread(h.get()) + 2 + 64 * i);
                storedcard c{SInt32(w.card), w.cardid, 0, 0, {}, SInt32(w.back)};
                EXPECT_EQ(idtoffset(sf.get(), c.record, &c.position), noErr);
                HandleGuard record(NewHandle(0));
                if (getstar(sf.get(), c.record, record.get()) == noErr)
                    c.data.assign(derefread(record.get()), derefread(record.get()) + GetHandleSize(record.get()));
                c.length = UInt32(c.data.size());
                found.push_back(c);
            }
        }
        (void)closestar(sf.get());
        return found;
    }

    // Every live record whose block is known sound: its position and size.
    std::map<SInt32, std::pair<UInt32, UInt32>> blocks() const {
        std::map<SInt32, std::pair<UInt32, UInt32>> found;
        auto sf = file.open();
        EXPECT_TRUE(sf);
        if (!sf) return found;
        for (UInt32 id = 0; id < sf->head.nextid; ++id) {
            UInt32 position = 0;
            if (blocksizeof(sf.get(), SInt32(id)) && idtoffset(sf.get(), SInt32(id), &position) == noErr)
                found[SInt32(id)] = {position, blocksizeof(sf.get(), SInt32(id))};
        }
        (void)closestar(sf.get());
        return found;
    }

    bytes filebytes() const { return testsupport::readfile(file.path); }

    // The project's bytes with a record's stored form (big-endian) in a new
    // block at the file's end, the record's id pointing at it.
    static bytes withrecordatend(bytes project, SInt32 id, const bytes& record) {
        const UInt32 at = UInt32(project.size()), length = UInt32(record.size()), size = (length + 75) & ~63u;
        project.resize(at + size, 0);
        byteswap::putbe32(&project[at], UInt32(id));
        byteswap::putbe32(&project[at + 4], length);
        byteswap::putbe32(&project[at + 8], size);
        std::copy(record.begin(), record.end(), project.begin() + at + 12);
        byteswap::putbe32(&project[1024 + 4 * std::size_t(id)], at);
        byteswap::putbe32(&project[4], at + size);
        return project;
    }

    testsupport::TempDir temporary;
    fixtures::projectfile file{"Demo.vl45"};
};

// The block-size word of one card's record grows by 1,024: the block's
// header then claims the blocks after it, or bytes past the file's end. It
// is one damaged card: through session after session of new cards, fields
// and text the project still opens, that card answers 105 when it is
// touched, every other card reads (those the sessions did not visit as
// they were), and no block is laid where the damaged header claims.
TEST_F(DamagedProject, ACardWhoseBlockClaimsTooMuchLeavesTheRestReachable) {
    const bytes demo = filebytes();
    const struct {
        const char* what;
        bool last;  // the card whose block lies last in the file, else the second card
    } cases[] = {
        {"the last block's header, past the file's end", true},
        {"the second card's header, over the blocks after it", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::writefile(file.path, demo);
        const std::vector<storedcard> before = cards();
        ASSERT_GE(before.size(), 3u);
        const storedcard damaged =
            c.last ? *std::max_element(before.begin(), before.end(),
                                       [](const storedcard& a, const storedcard& b) { return a.position < b.position; })
                   : before[1];
        ASSERT_NE(damaged.cardid, before[0].cardid);
        bytes changed = demo;
        const UInt32 size = byteswap::be32(changed.data() + damaged.position + 8);
        byteswap::putbe32(changed.data() + damaged.position + 8, size + 1024);
        testsupport::writefile(file.path, changed);
        const UInt32 from = damaged.position, to = from + size + 1024;
        if (c.last) {
            ASSERT_GT(to, changed.size());
        } else {
            ASSERT_LT(to, changed.size());
        }
        const std::map<SInt32, std::pair<UInt32, UInt32>> first = blocks();

        const std::string x(200, 'x');
        for (int session = 1; session <= 4; ++session) {
            SCOPED_TRACE("session " + std::to_string(session));
            std::string errors;
            EXPECT_EQ(run({"new card", "new field", "put \"" + x + "\" into card field 1", "go to card 1"}, &errors),
                      "exit 0\n")
                << errors;
        }
        // The damaged card answers its error; the others are as they were.
        const std::string card = "card id " + std::to_string(damaged.cardid);
        for (const char* statement : {"go to ", "delete "}) {
            std::string errors;
            EXPECT_EQ(run({statement + card, "put \"went\""}, &errors), "exit 1\n");
            EXPECT_NE(errors.find("Velscript Error Number 105"), std::string::npos) << errors;
        }
        EXPECT_EQ(run({"go to card 1", "put the number of cards"}), std::to_string(before.size() + 4) + "\nexit 0\n");
        std::map<SInt32, bytes> now;
        for (const storedcard& s : cards()) {
            now[s.record] = s.data;
            EXPECT_EQ(s.data.empty(), s.record == damaged.record) << "card ID " << s.cardid;
        }
        // The first card, where every session went, was written again.
        for (std::size_t i = 1; i < before.size(); ++i) {
            if (before[i].record == damaged.record) continue;
            EXPECT_EQ(now[before[i].record], before[i].data) << "card ID " << before[i].cardid;
        }
        // Nothing was laid where the damaged header claims: a block there is
        // one that lay there before the first session.
        for (const auto& [id, block] : blocks()) {
            const auto [position, blocksize] = block;
            if (std::uint64_t(position) + blocksize <= from || position >= to) continue;
            EXPECT_TRUE(first.count(id) && first.at(id) == block) << "record " << id << " at " << position;
        }
        const bytes left = filebytes();
        EXPECT_TRUE(std::equal(changed.begin() + from, changed.begin() + from + size, left.begin() + from));
    }
}

// Damage confined to the records of the cards a project opens on (each
// block's length word lowered by 40): the project opens on the first card
// after them that can be shown, says once which cards it passed over (naming
// the project), and a statement that goes to a damaged card fails with 105.
// The other cards are reachable, and a session that changes them writes
// nothing over the damaged blocks.
TEST_F(DamagedProject, AProjectWhoseFirstCardIsDamagedOpensOnTheFirstItCanShow) {
    const bytes demo = filebytes();
    const std::vector<storedcard> before = cards();
    ASSERT_GE(before.size(), 4u);
    const std::string last = std::to_string(before.size());
    const std::string unreadable =
        "velmoraplayer: Velscript Error Number 105: A record of this project can't be read or written, or the "
        "window's only card can't be deleted.\n";
    const struct {
        std::size_t damaged;  // the first cards damaged
        const char* told;
    } cases[] = {
        {1, "velmoraplayer: Card 1 of \"Demo.vl45\" is damaged and can't be shown.\n"},
        {2, "velmoraplayer: Cards 1 to 2 of \"Demo.vl45\" are damaged and can't be shown.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.damaged) + " cards damaged");
        bytes changed = demo;
        for (std::size_t i = 0; i < c.damaged; ++i) {
            const UInt32 at = before[i].position + 4;
            byteswap::putbe32(changed.data() + at, byteswap::be32(changed.data() + at) - 40);
        }
        testsupport::writefile(file.path, changed);
        const std::string first = std::to_string(c.damaged + 1);
        std::string errors;
        EXPECT_EQ(run({"put the number of this card && the number of cards", "go to card " + last,
                       "put the number of this card", "go to card " + std::to_string(c.damaged), "put \"went\""},
                      &errors),
                  first + " " + last + "\n" + last + "\nexit 1\n");
        EXPECT_EQ(errors, c.told + unreadable);
        // Going on from the last card wraps round to the first.
        EXPECT_EQ(run({"go to card " + last, "go next", "put \"went\""}, &errors), "exit 1\n");
        EXPECT_EQ(errors, c.told + unreadable);
        EXPECT_EQ(run({"new button", "set the name of card " + last + " to \"Renamed\"", "go to card " + last,
                       "put the short name of this card"}),
                  "Renamed\nexit 1\n");
        const bytes left = filebytes();
        for (std::size_t i = 0; i < c.damaged; ++i) {
            const UInt32 from = before[i].position, size = byteswap::be32(changed.data() + from + 8);
            EXPECT_TRUE(std::equal(changed.begin() + from, changed.begin() + from + size, left.begin() + from))
                << "card " << i + 1;
        }
    }
}

// Another program cuts the project file inside a card's record and grows it
// back to its length: a stretch of zeros, as a rewrite in place that stopped
// half-way leaves. The card's own counts no longer account for its bytes:
// it is refused with the damage error, never read as an empty card and
// never written back over, and the other cards go on.
TEST_F(DamagedProject, ZerosOverACardsRecordAreDamageNotAnEmptyCard) {
    // A card holding 80,000 characters in a field, made by the player.
    std::string text = "do \"put\" && quote & \"abcdefghij\" & quote && \"into v\"";
    for (int i = 0; i < 13; ++i) text += " & return & \"put v after v\"";
    text += " & return & \"put char 1 to 80000 of v into card field 1\"";
    const std::string made =
        run({"new card", "new field", text, "put the length of card field 1", "put the short id of this card"});
    ASSERT_EQ(made.substr(0, 6), "80000\n") << made;
    const UInt32 cardid = UInt32(std::stoul(made.substr(6)));
    const std::vector<storedcard> before = cards();
    const auto big = std::find_if(before.begin(), before.end(), [&](const storedcard& s) { return s.cardid == cardid; });
    ASSERT_NE(big, before.end());
    ASSERT_GT(big->length, 80000u);
    const bytes whole = filebytes();
    const std::size_t data = big->position + 12;  // the record's first byte
    const struct {
        const char* what;
        std::size_t cut;
    } cases[] = {
        {"a cut inside the field's text", data + big->length / 2},
        {"a cut behind the card's fixed part", data + sizeof(cardrec)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::writefile(file.path, whole);
        fs::resize_file(file.path, c.cut);
        fs::resize_file(file.path, whole.size());
        const bytes cut = filebytes();
        const std::string card = "card id " + std::to_string(cardid);
        for (const std::string& statement :
             {"set the name of " + card + " to \"renamed\"", "go to " + card, "put card field 1 of " + card}) {
            SCOPED_TRACE(statement);
            std::string errors;
            EXPECT_EQ(run({statement, "put \"went\""}, &errors), "exit 1\n");
            EXPECT_NE(errors.find("Velscript Error Number 105"), std::string::npos) << errors;
        }
        EXPECT_EQ(run({"go to card 3", "set the name of this card to \"Other\"", "put the short name of this card"}),
                  "Other\nexit 0\n");
        // The damaged record lies as the cut left it.
        const bytes left = filebytes();
        ASSERT_GE(left.size(), whole.size());
        EXPECT_TRUE(std::equal(cut.begin() + big->position, cut.begin() + data + big->length,
                               left.begin() + big->position));
    }
}

// The length word of a record's block is lowered while its block size stays
// what it was, so that the block's header still holds together: the record
// now ends inside one of its blobs (the card's or the background's part
// list says it holds more bytes than are left). It is damage, wherever the
// cut falls: every statement that reads the record answers 105, none
// renames it or writes it back without its parts, and its block lies as the
// cut left it. The other cards go on.
TEST_F(DamagedProject, ARecordCutInsideABlobIsDamageNotAnEmptyRecord) {
    const bytes demo = filebytes();
    const std::vector<storedcard> before = cards();
    ASSERT_GE(before.size(), 5u);
    // The last card, and the background of the second card, which more cards share.
    const storedcard last = before.back();
    const storedcard second = before[1];
    ASSERT_GE(std::count_if(before.begin(), before.end(), [&](const storedcard& c) { return c.back == second.back; }), 2);
    UInt32 backposition = 0;
    {
        auto sf = file.open();
        ASSERT_TRUE(sf);
        ASSERT_EQ(idtoffset(sf.get(), second.back, &backposition), noErr);
        (void)closestar(sf.get());
    }
    const std::string lastcard = "card id " + std::to_string(last.cardid);
    const std::string secondcard = "card id " + std::to_string(second.cardid);
    const struct {
        const char* what;
        UInt32 position;  // the block whose length word is lowered
        std::vector<std::string> statements;  // each fails alone
    } cases[] = {
        {"a card",
         last.position,
         {"go to " + lastcard, "put the number of card parts of " + lastcard,
          "set the name of " + lastcard + " to \"Renamed\""}},
        {"a background three cards share",
         backposition,
         {"go to " + secondcard, "put the number of bg parts of " + secondcard,
          "set the name of background 2 to \"Renamed\""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bytes changed = demo;
        const UInt32 length = byteswap::be32(changed.data() + c.position + 4);
        const UInt32 size = byteswap::be32(changed.data() + c.position + 8);
        const UInt32 cut = 20;
        ASSERT_EQ((length - cut + 75) & ~UInt32(63), size) << "the block keeps its size";
        byteswap::putbe32(changed.data() + c.position + 4, length - cut);
        testsupport::writefile(file.path, changed);
        for (const std::string& statement : c.statements) {
            SCOPED_TRACE(statement);
            std::string errors;
            EXPECT_EQ(run({statement, "put \"went\""}, &errors), "exit 1\n");
            EXPECT_NE(errors.find("Velscript Error Number 105"), std::string::npos) << errors;
        }
        EXPECT_EQ(run({"go to card 1", "put the short name of this card"}), "Welcome\nexit 0\n");
        const bytes left = filebytes();
        ASSERT_GE(left.size(), changed.size());
        EXPECT_TRUE(std::equal(changed.begin() + c.position, changed.begin() + c.position + size,
                               left.begin() + c.position));
    }
}

// The first time it shows a card, the player brings parts of its record up
// to date itself (its own change, made at the opening: nothing a statement
// asked for), and a card of the same background read by a statement takes
// its copy of the background's texts from it. Here no such write can be
// made: every free block holds a record no card uses, and a damaged block
// claims everything past the file's end, so the file cannot grow. A
// statement that only reads that card answers, as one whose own change
// cannot be written fails; the failure of the player's own write is told
// where it is made, by a message naming the project, and the run fails.
TEST_F(DamagedProject, AFailedWriteOfThePlayersOwnChangeFailsNoStatement) {
    const std::vector<storedcard> before = cards();
    ASSERT_GE(before.size(), 3u);
    // The last card shares the first card's background.
    const storedcard& last = before.back();
    ASSERT_EQ(last.back, before[0].back);
    {
        auto sf = file.open();
        ASSERT_TRUE(sf);
        std::vector<UInt32> free;
        for (UInt32 i = 0; i < sf->head.freecount; ++i) free.push_back(sf->head.freelist[i].size);
        std::sort(free.begin(), free.end());
        for (const UInt32 size : free) {
            // A block of exactly the free block's size, which the best fit gives it.
            const std::vector<UInt8> filler = fixtures::payload(size, size - 12);
            HandleGuard h(NewHandle(Size(filler.size())));
            std::memcpy(deref(h.get()), filler.data(), filler.size());
            SInt32 id = 0;
            ASSERT_EQ(addstar(sf.get(), &id, h.get()), noErr);
        }
        ASSERT_EQ(sf->head.freecount, 0u);
        sf->changed = 1;
        ASSERT_EQ(flushstar(sf.get()), noErr);
        (void)closestar(sf.get());
    }
    bytes damaged = filebytes();
    ASSERT_NE(before[1].record, last.record);
    byteswap::putbe32(damaged.data() + before[1].position + 8, 0xFFFFFFC0);
    const std::string card = "card id " + std::to_string(last.cardid);
    const std::string unsaved = "velmoraplayer: Changes to \"Demo.vl45\" can't be saved: ";
    const struct {
        const char* what;
        std::string statement;
        const char* out;
        std::string error;  // what standard error tells
    } cases[] = {
        {"a read of another card", "put the number of card fields of " + card, "1\nwent\nexit 1\n", unsaved},
        {"a change to it", "put empty into card field 1 of " + card, "exit 1\n", "Velscript Error Number 105"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::writefile(file.path, damaged);
        std::string errors;
        EXPECT_EQ(run({c.statement, "put \"went\""}, &errors), c.out);
        EXPECT_NE(errors.find(c.error), std::string::npos) << errors;
    }
}

// Counting the parts of a card that is not there, or whose record cannot be
// read, ends the run with the card's own error on standard error, as naming
// it does: never silently, and never with the error of reading the same
// words again as something else.
TEST_F(DamagedProject, CountingThePartsOfAnUnreadableCardSaysWhy) {
    const std::vector<storedcard> before = cards();
    ASSERT_GE(before.size(), 2u);
    const storedcard damaged = before[1];
    bytes changed = filebytes();
    const UInt32 size = byteswap::be32(changed.data() + damaged.position + 8);
    byteswap::putbe32(changed.data() + damaged.position + 8, size + 1024);
    testsupport::writefile(file.path, changed);
    const struct {
        const char* what;
        std::string card;
        const char* error;
    } owners[] = {
        {"no such card", "card id 99999", "Velscript Error Number 51: No such card."},
        {"a damaged card", "card id " + std::to_string(damaged.cardid), "Velscript Error Number 105: "},
    };
    for (const auto& owner : owners) {
        SCOPED_TRACE(owner.what);
        for (const char* asked : {"the name of ", "the number of card fields of ", "the number of card buttons of ",
                                  "the number of buttons of ", "the number of fields of ", "the number of graphics of ",
                                  "the number of bg parts of "}) {
            const std::string statement = "put " + std::string(asked) + owner.card;
            SCOPED_TRACE(statement);
            std::string errors;
            EXPECT_EQ(run({statement, "put \"went\""}, &errors), "exit 1\n");
            EXPECT_NE(errors.find(owner.error), std::string::npos) << errors;
        }
    }
    EXPECT_EQ(run({"put the number of card buttons of card 1"}), "1\nexit 0\n");
}

// The stored form of an alternate-data list has its count last; a list
// written in native order (the count's low byte 0, its high byte not) is read
// as it lies, its count byte-swapped. A card holding one graphic whose list
// is stored big-endian, or in native order with one or two entries, reads in
// all three forms.
TEST_F(DamagedProject, AnAlternateDataListInNativeOrderReads) {
    using byteswap::putbe16;
    using byteswap::putbe32;
    auto blob = [](const bytes& data, bool big) {
        bytes out(4);
        const UInt32 n = UInt32(data.size());
        if (big) putbe32(out.data(), n); else std::memcpy(out.data(), &n, 4);
        out.insert(out.end(), data.begin(), data.end());
        if (n & 1) out.push_back(0);
        return out;
    };
    auto word32 = [](UInt32 v, bool big) {
        bytes out(4);
        if (big) putbe32(out.data(), v); else std::memcpy(out.data(), &v, 4);
        return out;
    };
    auto word16 = [](UInt16 v, bool big) {
        bytes out(2);
        if (big) putbe16(out.data(), v); else std::memcpy(out.data(), &v, 2);
        return out;
    };
    auto join = [](std::initializer_list<bytes> parts) {
        bytes out;
        for (const bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    // Entries of type 106 (kept as bytes), then their data, then the count.
    auto alts = [&](int entries, bool big) {
        bytes out;
        for (int i = 0; i < entries; ++i) out = join({out, word32(106, big), word32(1, big)});
        for (int i = 0; i < entries; ++i) out = join({out, blob(bytes(std::size_t(4 + 2 * i), UInt8('A' + i)), big)});
        return join({out, word16(UInt16(entries), big)});
    };
    // A card of one oval graphic "GA" with the list, stored big-endian.
    auto card = [&](const bytes& list) {
        bytes part(98, 0);
        putbe16(&part[0], 102);
        putbe32(&part[6], 30);
        putbe32(&part[10], 0x08000007);
        const SInt16 rect[] = {120, 200, 160, 260};
        for (int i = 0; i < 4; ++i) putbe16(&part[14 + 2 * i], UInt16(rect[i]));
        const UInt8 pens[] = {0, 1, 0, 1, 0, 255, 0, 255, 0, 0, 0, 0};
        std::copy(std::begin(pens), std::end(pens), part.begin() + 22);
        std::fill(part.begin() + 42, part.begin() + 50, UInt8(0xFF));
        putbe16(&part[50], 1);
        putbe16(&part[52], 1);
        putbe32(&part[58], 1);  // a name
        putbe32(&part[94], 1);  // alternate data
        const bytes parts = join({part, blob({'G', 'A'}, true), blob(list, true), word16(1, true)});
        bytes fixed(56, 0);
        putbe16(&fixed[0], 7);
        const SInt16 bounds[] = {44, 4, 337, 500};
        for (int i = 0; i < 4; ++i) putbe16(&fixed[6 + 2 * i], UInt16(bounds[i]));
        for (int i = 0; i < 4; ++i) putbe32(&fixed[24 + 4 * i], 1);
        return join({fixed, blob({}, true), blob(parts, true), blob({}, true), blob({'C', '2'}, true)});
    };
    const std::vector<storedcard> stored = cards();
    ASSERT_GE(stored.size(), 2u);
    const bytes demo = filebytes();
    const struct {
        const char* form;
        bytes list;
    } cases[] = {
        {"big-endian", alts(1, true)},
        {"native, count 0x0100", alts(1, false)},
        {"native, count 0x0200", alts(2, false)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        // The second card's record goes to a new block at the file's end.
        testsupport::writefile(file.path, withrecordatend(demo, stored[1].record, card(c.list)));
        EXPECT_EQ(run({"go card 2", "put the name of card graphic 1"}), "card graphic \"GA\"\nexit 0\n");
    }
}

// A card's record that ends early, right after one of its blobs (another
// program wrote it so, or a record of an older kind holds fewer blobs): the
// blobs no longer there read as absent. The card shows, with the parts its
// record still holds, without a name when its name is gone, and a change to
// it is written back whole and read again in the next session.
TEST_F(DamagedProject, ACardRecordThatEndsEarlyReadsWithoutTheBlobsItLacks) {
    const std::vector<storedcard> stored = cards();
    ASSERT_GE(stored.size(), 2u);
    const storedcard second = stored[1];
    const bytes demo = filebytes();
    const bytes record(demo.begin() + second.position + 12, demo.begin() + second.position + 12 + second.length);
    ASSERT_EQ(byteswap::be16(record.data()), kindcard);
    // Where each blob of the stored record starts.
    std::vector<std::size_t> starts;
    for (std::size_t o = sizeof(cardrec); o + 4 <= record.size();) {
        starts.push_back(o);
        const UInt32 length = byteswap::be32(record.data() + o);
        o += 4 + length + (length & 1);
    }
    ASSERT_GE(starts.size(), 4u);
    const std::string unnamed = "card ID " + std::to_string(second.cardid);
    const struct {
        const char* what;
        std::size_t end;  // the bytes of the record kept
        int parts;        // the number of its parts
    } cases[] = {
        {"its name blob gone", starts.back(), 8},
        {"nothing behind its script blob", starts[1], 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const bytes cut(record.begin(), record.begin() + std::ptrdiff_t(c.end));
        testsupport::writefile(file.path, withrecordatend(demo, second.record, cut));
        const std::string parts = std::to_string(c.parts), more = std::to_string(c.parts + 1);
        std::string errors;
        EXPECT_EQ(run({"go card 2", "put the number of this card && the number of card parts",
                       "put the name of this card", "put the number of card parts of card 2"},
                      &errors),
                  "2 " + parts + "\n" + unnamed + "\n" + parts + "\nexit 0\n")
            << errors;
        EXPECT_EQ(run({"go card 2", "new button", "set the name of this card to \"Again\"",
                       "put the short name of this card"},
                      &errors),
                  "Again\nexit 0\n")
            << errors;
        EXPECT_EQ(run({"go card 2", "put the short name of this card && the number of card parts"}, &errors),
                  "Again " + more + "\nexit 0\n")
            << errors;
    }
}

// A project file shorter than its header says has lost records: opening it
// is refused with 101, opened as the project or named by a reference. One
// longer than its header says holds what a session wrote after its last
// commit before it ended (killed, say): it opens as of that commit.
TEST_F(DamagedProject, AFileShorterThanItsHeaderSaysIsRefusedWith101) {
    const bytes demo = filebytes();
    const fs::path other = fs::path(file.path).parent_path() / "Other.vl45";
    bytes shorter = demo;
    byteswap::putbe32(&shorter[4], byteswap::be32(&shorter[4]) + 64);
    bytes longer = demo;
    longer.resize(demo.size() + 64, 0);
    const struct {
        const char* what;
        bytes project, other;
        std::vector<std::string> statements;
        const char* out;
        const char* error;  // in its standard error
    } cases[] = {
        {"opened, shorter", shorter, demo, {"put 1"}, "exit 1\n", "This project is damaged (its length doesn't match its header)"},
        {"named, shorter", demo, shorter, {"get the name of card 2 of project \"Other.vl45\"", "put \"read\""},
         "exit 1\n", "Velscript Error Number 101: This project is damaged (its length doesn't match its header)"},
        {"opened, longer", longer, demo, {"put 1"}, "1\nexit 0\n", ""},
        {"named, longer", demo, longer, {"get the name of card 2 of project \"Other.vl45\"", "put \"read\""},
         "read\nexit 0\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::writefile(file.path, c.project);
        testsupport::writefile(other, c.other);
        std::string errors;
        EXPECT_EQ(run(c.statements, &errors), c.out);
        if (*c.error) EXPECT_NE(errors.find(c.error), std::string::npos) << errors;
        else EXPECT_EQ(errors, "");
    }
}

} // namespace
