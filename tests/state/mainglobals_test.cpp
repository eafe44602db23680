/*
 * Pins down the memory layout of the global record and the values it starts with. The layout tests
 * compare offsets, distances and sizes with the classic ones, adding 4 bytes for each pointer that
 * is wider on the host. The fixture tests clear the record, run initmainglobaldefaults and then
 * read fields, raw words and reserved stretches. Moving, adding or resizing a field shows up in
 * the first group, and changing a default in the second.
 */
#include "state/mainglobals.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// Shared by both layout tests: offset holds a position in the first and a distance between two
// fields in the second.
struct Place {
    const char* name;
    std::size_t offset;
    std::size_t expected;
};

// Fields before the first pointer sit at their classic offsets.
TEST(MainGlobals, FieldsBeforeTheFirstPointerKeepTheirClassicOffsets) {
    // projlist comes last because it is itself the first pointer: its own start at 60 has not
    // moved yet, but everything after it has. As 60 is not a multiple of 8, the record cannot rely
    // on natural pointer alignment.
    const Place places[] = {
        {"menubar", offsetof(mainglobalsrec, menubar), 0},
        {"menuset", offsetof(mainglobalsrec, menuset), 4},
        {"word8", offsetof(mainglobalsrec, word8), 8},
        {"shareresfile", offsetof(mainglobalsrec, shareresfile), 12},
        {"colorworld", offsetof(mainglobalsrec, colorworld), 16},
        {"hiercount", offsetof(mainglobalsrec, hiercount), 18},
        {"pluginhost", offsetof(mainglobalsrec, pluginhost), 22},
        {"word24", offsetof(mainglobalsrec, word24), 24},
        {"creator", offsetof(mainglobalsrec, creator), 26},
        {"repeattop", offsetof(mainglobalsrec, repeattop), 34},
        {"exprdepth", offsetof(mainglobalsrec, exprdepth), 36},
        {"growlimit", offsetof(mainglobalsrec, growlimit), 46},
        {"suspended", offsetof(mainglobalsrec, suspended), 58},
        {"projlist", offsetof(mainglobalsrec, projlist), 60},
    };
    for (const Place& p : places) EXPECT_EQ(p.offset, p.expected) << p.name;
}

// After the first pointer, the distance between two fields is the classic
// distance plus 4 for every host pointer slot between them.
TEST(MainGlobals, LaterFieldsMoveByFourBytesPerPointerBetween) {
    // Sums are written as the classic distance plus the pointer growth: 26 + 16 means 26 classic
    // bytes and four pointers of 4 extra bytes each. Measuring between neighbours ties a failure
    // to one stretch, where absolute offsets would all fail after a single shift.
    const Place distances[] = {
        // no pointer between: the classic distance
        {"hierlist..windlist",
         offsetof(mainglobalsrec, windlist) - offsetof(mainglobalsrec, hierlist), 4},
        {"event..curwind", offsetof(mainglobalsrec, curwind) - offsetof(mainglobalsrec, event),
         498},
        {"word700..marker950",
         offsetof(mainglobalsrec, marker950) - offsetof(mainglobalsrec, word700), 250},
        {"msgstatus..fieldchanged",
         offsetof(mainglobalsrec, fieldchanged) - offsetof(mainglobalsrec, msgstatus), 262},
        {"printname..appspec",
         offsetof(mainglobalsrec, appspec) - offsetof(mainglobalsrec, printname), 272},
        {"intltables..carbonevent",
         offsetof(mainglobalsrec, carbonevent) - offsetof(mainglobalsrec, intltables), 278},
        // pointers between: projlist, shareproj, curhiers, printvar80
        {"suspended..sharehead",
         offsetof(mainglobalsrec, sharehead) - offsetof(mainglobalsrec, suspended), 26 + 16},
        {"hierlist..sharehead",
         offsetof(mainglobalsrec, sharehead) - offsetof(mainglobalsrec, hierlist), 16 + 8},
        // the project of curwind
        {"leveltop..word700",
         offsetof(mainglobalsrec, word700) - offsetof(mainglobalsrec, leveltop), 108 + 4},
        // the two projects of dockline
        {"dockmenu..intlword2618",
         offsetof(mainglobalsrec, intlword2618) - offsetof(mainglobalsrec, dockmenu), 50 + 8},
        // the user data of carbonevent
        {"carbonevent..clickobject",
         offsetof(mainglobalsrec, clickobject) - offsetof(mainglobalsrec, carbonevent), 12 + 4},
        // the 20 procedure slots of metalprocs
        {"drawingfield..volumelist",
         offsetof(mainglobalsrec, volumelist) - offsetof(mainglobalsrec, drawingfield), 82 + 80},
        // queuehead, queuetail, mainbundle, xcmdinfo
        {"volumelist..ignoredkeys",
         offsetof(mainglobalsrec, ignoredkeys) - offsetof(mainglobalsrec, volumelist), 60 + 16},
        // the last field to the end of the record
        {"marker3370..end", sizeof(mainglobalsrec) - offsetof(mainglobalsrec, marker3370), 430},
    };
    for (const Place& d : distances) EXPECT_EQ(d.offset, d.expected) << d.name;

    // 3800 classic bytes plus 48 pointer slots of 4 extra bytes make 3992. A new pointer field
    // changes the count of 48, and any other new field the 3800, unless it is taken out of a
    // reserved stretch.
    EXPECT_EQ(sizeof(mainglobalsrec), 3800u + 4 * 48);
    // 110 is not a multiple of 4 or 8, so this nested record must be packed to 2-byte alignment or
    // less even though it holds a pointer. With natural alignment the compiler would pad it.
    EXPECT_EQ(sizeof(mainglobalsrec::curwind), 106u + 4);
    EXPECT_EQ(sizeof(mainglobalsrec::dockline), 40u + 8);
    EXPECT_EQ(sizeof(mainglobalsrec::event), 16u);
    EXPECT_EQ(sizeof(mainglobalsrec::appspec), 70u);
    EXPECT_EQ(sizeof(mainglobalsrec::defaultfolder), 8u);
    // The + 1 counts both ends of the range: 2223 - 2001 + 1 is 223 bytes, and the range below
    // gives 203.
    EXPECT_EQ(sizeof(mainglobalsrec::reserved3372), 2223u - 2001 + 1);
    EXPECT_EQ(sizeof(mainglobalsrec::reserved3595), 3203u - 3001 + 1);
}

class MainGlobalsDefaults : public ::testing::Test {
  protected:
    // Clearing comes first, so that what the tests find is the work of initmainglobaldefaults
    // alone and nothing left by an earlier test.
    void SetUp() override {
        mainglobals = mainglobalsrec{};
        initmainglobaldefaults();
    }
    // Leaves the record all zero and does not bring back what it held before, so a test that runs
    // later has to set up its own values.
    void TearDown() override { mainglobals = mainglobalsrec{}; }
};

TEST_F(MainGlobalsDefaults, VersionMarkersReadTheirWordsInAddressOrder) {
    // Paired with the expected values by position only, so a marker has to be inserted at the same
    // place in both lists. The eleventh, marker1658, goes with 363.
    const SInt16 markers[] = {
        mainglobals.marker950,  mainglobals.marker1340, mainglobals.marker1362,
        mainglobals.marker1424, mainglobals.marker1442, mainglobals.marker1486,
        mainglobals.marker1562, mainglobals.marker1602, mainglobals.marker1634,
        mainglobals.marker1638, mainglobals.marker1658, mainglobals.marker2462,
        mainglobals.marker2562, mainglobals.marker3114, mainglobals.marker3138,
        mainglobals.marker3146, mainglobals.marker3172, mainglobals.marker3292,
        mainglobals.marker3304, mainglobals.marker3336, mainglobals.marker3356,
        mainglobals.marker3362, mainglobals.marker3366, mainglobals.marker3370,
    };
    // The values do not simply rise with the address: 45 appears twice, and 451 and 452 come
    // before 46.
    const SInt16 expected[] = {10, 15, 16, 17,  25,  30, 35,  36,  361, 362, 363, 40,
                               41, 45, 45, 451, 452, 46, 462, 463, 464, 47,  471, 48};
    // Stops the build when the lists differ in length, which would otherwise let the loop read
    // past the end of markers.
    static_assert(std::size(markers) == std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(markers[i], expected[i]) << "marker " << i;
    EXPECT_EQ(mainglobals.marker72, 72);

    // The first and last marker, read as raw words where external code finds them.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&mainglobals);
    SInt16 word = 0;
    // Copies two bytes from the field's offset, in host byte order, so the check depends on where
    // the word lies and how wide it is, not on the field's declared type.
    std::memcpy(&word, bytes + offsetof(mainglobalsrec, marker950), 2);
    EXPECT_EQ(word, 10);
    std::memcpy(&word, bytes + offsetof(mainglobalsrec, marker3370), 2);
    EXPECT_EQ(word, 48);
}

TEST_F(MainGlobalsDefaults, StartValuesOfPropertiesAndState) {
    // The values are copied when the table is built, which is after SetUp has run. long long holds
    // every integer field here whatever its width or sign, so -1 and 0x100000 fit the same column.
    // Some defaults, such as tabsize 36 and userlevel 5, are also expected by the setter tests, so
    // changing one means changing both.
    const struct {
        const char* name;
        long long value;
        long long expected;
    } cases[] = {
        {"menubar", mainglobals.menubar, 1},
        {"startup", mainglobals.startup, 1},
        {"creator", mainglobals.creator, FOUR_CHAR_CODE("ZIZi")},
        {"fieldidx", mainglobals.fieldidx, -1},
        {"mousespot", mainglobals.mousespot, -1},
        {"growlimit.top", mainglobals.growlimit.top, 20},
        {"growlimit.left", mainglobals.growlimit.left, 20},
        {"userlevel", mainglobals.userlevel, 5},
        {"lockmenus", mainglobals.lockmenus, 1},
        {"lockmessages", mainglobals.lockmessages, 0},
        {"itemdel", mainglobals.itemdel, 44},
        {"worddel", mainglobals.worddel, 32},
        {"linedel", mainglobals.linedel, 13},
        {"serialcontrol", mainglobals.serialcontrol, 0x14C01},
        {"aetimeout", mainglobals.aetimeout, -1},
        {"progressticks", mainglobals.progressticks, 3},
        {"tabsize", mainglobals.tabsize, 36},
        {"bgsleep", mainglobals.bgsleep, 50},
        {"fgsleep", mainglobals.fgsleep, 2},
        {"bgscripttime", mainglobals.bgscripttime, 5},
        {"fgscripttime", mainglobals.fgscripttime, 90},
        {"scriptcache", mainglobals.scriptcache, 31},
        {"objectcache", mainglobals.objectcache, 40},
        {"pictcache", mainglobals.pictcache, 20},
        {"translucentdraglimit", mainglobals.translucentdraglimit, 0x100000},
        {"streambuffer", mainglobals.streambuffer, 8192},
        {"sbarwidth", mainglobals.sbarwidth, 15},
        {"flag3170", mainglobals.flag3170, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(c.value, c.expected) << c.name;
    // Kept out of the table because conversion to an integer would drop any fraction: 1.5 would
    // pass as 1.
    EXPECT_EQ(mainglobals.rtfscale, 1.0f);
    // 0xAA and 0x55 are complementary bit rows, so alternating them gives a checkerboard.
    const Pattern grey = mainglobals.graypat;
    EXPECT_EQ(std::memcmp(grey.pat, "\xAA\x55\xAA\x55\xAA\x55\xAA\x55", 8), 0);
}

TEST_F(MainGlobalsDefaults, LeavesReservedStretchesAndHandlerFlagsClear) {
    // Stops at the first byte that is not zero; a stretch of length 0 counts as clear.
    auto zero = [](const void* p, std::size_t n) {
        const auto* b = static_cast<const std::uint8_t*>(p);
        for (std::size_t i = 0; i < n; ++i)
            if (b[i] != 0) return false;
        return true;
    };
    // sizeof on the array itself follows its declared length, so a reserved stretch that shrinks
    // to make room for a field is still covered to its end.
    EXPECT_TRUE(zero(mainglobals.reserved146, sizeof mainglobals.reserved146));
    EXPECT_TRUE(zero(mainglobals.reserved820, sizeof mainglobals.reserved820));
    EXPECT_TRUE(zero(mainglobals.reserved2792, sizeof mainglobals.reserved2792));
    EXPECT_TRUE(zero(mainglobals.reserved3372, sizeof mainglobals.reserved3372));
    EXPECT_TRUE(zero(mainglobals.reserved3595, sizeof mainglobals.reserved3595));
    EXPECT_TRUE(zero(mainglobals.reserved3798, sizeof mainglobals.reserved3798));
    // Handles are start-up's to allocate.
    EXPECT_FALSE(mainglobals.windlist);
    // A handle tests false as long as nothing has been allocated for it.
    EXPECT_FALSE(mainglobals.result);
}

} // namespace
