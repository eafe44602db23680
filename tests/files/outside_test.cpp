// Outside references: fonts made by ufond (fondu) read by our resource map
// reader and checked by showfond and file, and a MacBinary suitcase split
// into a file and its sidecar, typed as hfsutils types it.
#include "filetest.h"
#include "files/filelayer.h"
#include "platform/bitmapfonts.h"
#include "platform/files.h"
#include "platform/resourcefork.h"

#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sstream>

using namespace filetest;
namespace fs = std::filesystem;

namespace {

// Two glyphs in a five by seven box, advance 6, ascent 7, descent 1. Each row byte is aligned
// left, so the five pixels sit in its top five bits. The strike test repeats these rows and
// metrics and expects no glyph for Z, so change them together.
const char* bdf = R"(STARTFONT 2.1
FONT -velmora-Vtest-Medium-R-Normal--8-80-72-72-C-60-ISO8859-1
SIZE 8 72 72
FONTBOUNDINGBOX 6 8 0 -1
STARTPROPERTIES 3
FAMILY_NAME "Vtest"
FONT_ASCENT 7
FONT_DESCENT 1
ENDPROPERTIES
CHARS 2
STARTCHAR A
ENCODING 65
SWIDTH 750 0
DWIDTH 6 0
BBX 5 7 0 0
BITMAP
20
50
88
F8
88
88
88
ENDCHAR
STARTCHAR B
ENCODING 66
SWIDTH 750 0
DWIDTH 6 0
BBX 5 7 0 0
BITMAP
F0
88
F0
88
88
88
F0
ENDCHAR
ENDFONT
)";

// The shell prints where it finds the tool and nothing when it finds none, so an empty answer
// means absent.
bool have(const char* tool) { return !testsupport::runcommand(std::string("command -v ") + tool).empty(); }

class Outside : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    void SetUp() override {
        // A skip in SetUp returns here and keeps the test body from running, so the tests may
        // count on both tools and on t.bdf.
        if (!have("ufond") || !have("showfond")) GTEST_SKIP() << "no fondu";
        testsupport::writefile(dir / "t.bdf", std::vector<unsigned char>(bdf, bdf + std::strlen(bdf)));
    }
    // Runs in the test's folder, so the tools leave their output beside t.bdf under relative
    // names. Error text is merged into the answer and shows in failure messages; in a chain joined
    // by && the redirection covers the last command only.
    std::string in(const std::string& command) {
        return testsupport::runcommand("cd '" + dir.path().string() + "' && " + command + " 2>&1");
    }
};

} // namespace

TEST_F(Outside, FontForksReadAndRewrittenAsShowfondSees) {
    in("ufond -res t.bdf");
    const auto bytes = testsupport::readfile(dir / "Vtest.fam.rsrc");
    ASSERT_FALSE(bytes.empty());
    ResourceForkContents contents;
    ASSERT_EQ(ParseResourceFork(bytes, contents), noErr);
    std::set<std::string> ours;
    for (const ResourceItem& r : contents.items) {
        // The type's four characters, high byte first, with a zero to end the C string. An entry
        // then reads like "FOND 200 Vtest", or without the last word when the resource has no
        // name.
        const char code[5] = {char(r.type >> 24), char(r.type >> 16), char(r.type >> 8), char(r.type), 0};
        ours.insert(std::string(code) + " " + std::to_string(r.id) + (r.hasname ? " " + r.name : ""));
    }
    // showfond names the family resource; file counts the types.
    const std::string shown = in("showfond Vtest.fam.rsrc");
    const std::size_t at = shown.find("FOND ResId=");
    ASSERT_NE(at, std::string::npos);
    // "FOND ResId=" is 11 characters long, so the number starts right after it; stoi stops at the
    // first character that is no digit.
    const int fondid = std::stoi(shown.substr(at + 11));
    EXPECT_TRUE(ours.count("FOND " + std::to_string(fondid) + " Vtest")) << shown;
    EXPECT_TRUE(std::any_of(ours.begin(), ours.end(), [](const std::string& s) { return s.rfind("NFNT ", 0) == 0; }));
    if (have("file")) {
        const std::string kind = in("file Vtest.fam.rsrc");
        // A set, since several resources may share a type and the sentence from file counts
        // distinct types.
        std::set<std::string> types;
        for (const ResourceItem& r : contents.items) types.insert(std::to_string(r.type));
        EXPECT_NE(kind.find(std::to_string(types.size()) + " types"), std::string::npos) << kind;
    }
    // Our rewritten fork reads the same in showfond.
    std::vector<UInt8> written;
    ASSERT_EQ(WriteResourceFork(contents, written), noErr);
    testsupport::writefile(dir / "ours.rsrc", written);
    // Drops the first line, so a difference there between the two forks doesn't count. Output
    // without a line break would make substr throw.
    auto strip = [](std::string s) { return s.substr(s.find('\n')); };
    EXPECT_EQ(strip(in("showfond ours.rsrc")), strip(in("showfond Vtest.fam.rsrc")));
}

// The header is taken apart by hand: the data fork becomes the file, while Finder information and
// resource fork go into the sidecar. What the file layer then reports is compared with the
// header's fork length and with the listing of hls.
TEST_F(Outside, MacBinarySplitIntoFileAndSidecar) {
    in("ufond -macbin t.bdf");
    const auto bin = testsupport::readfile(dir / "Vtest.fam.bin");
    ASSERT_GE(bin.size(), 128u);
    // Big-endian, as the header's numbers are. Each byte is widened before its shift; the last one
    // read is byte 90, inside the 128 already checked.
    auto be32 = [&](std::size_t at) {
        return UInt32(bin[at]) << 24 | UInt32(bin[at + 1]) << 16 | UInt32(bin[at + 2]) << 8 | bin[at + 3];
    };
    const std::size_t datalength = be32(83), rsrclength = be32(87);
    // The data fork starts after the 128 byte header and is padded to a multiple of 128: a length
    // of 0 puts the resource fork at 128, 1 to 128 at 256, 129 at 384.
    const std::size_t rsrcat = 128 + (datalength + 127) / 128 * 128;
    ASSERT_LE(rsrcat + rsrclength, bin.size());
    // The name is a Pascal string: its length in byte 1, its characters from byte 2.
    const std::string name(reinterpret_cast<const char*>(bin.data() + 2), bin[1]);
    testsupport::writefile(dir / name, std::vector<unsigned char>(bin.begin() + 128, bin.begin() + 128 + long(datalength)));
    FSSidecar sidecar;
    sidecar.hasfinderinfo = true;
    // Type and creator, four bytes each, then the high byte of the Finder flags, which follows
    // them in both layouts.
    std::memcpy(sidecar.finderinfo, bin.data() + 65, 8);
    sidecar.finderinfo[8] = bin[73];
    sidecar.hasresourcefork = true;
    sidecar.resourcefork.assign(bin.begin() + long(rsrcat), bin.begin() + long(rsrcat + rsrclength));
    testsupport::writefile(dir / ("._" + name), FSWriteSidecarBytes(sidecar));

    FSRef ref;
    ASSERT_EQ(posixpath2fsref((dir / name).c_str(), &ref), 0);
    FSCatalogInfo info;
    ASSERT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoFinderInfo | kFSCatInfoRsrcSizes, &info, nullptr, nullptr, nullptr),
              noErr);
    // Joined as type/creator, the form searched for in the listing below.
    const std::string ours = std::string(reinterpret_cast<const char*>(info.finderInfo), 4) + "/" +
                             std::string(reinterpret_cast<const char*>(info.finderInfo + 4), 4);
    EXPECT_EQ(info.rsrcLogicalSize, rsrclength);
    // The checks above need no hfsutils, so they have already run when this skips.
    if (!have("hformat") || !have("hcopy") || !have("hls")) GTEST_SKIP() << "no hfsutils";
    // hfsutils remembers the mounted volume in the home folder. With HOME set here, the separate
    // commands share that state and the user's own stays untouched.
    const std::string home = "HOME='" + dir.path().string() + "' ";
    in("dd if=/dev/zero of=img.hfs bs=1k count=800");
    in(home + "hformat -l Test img.hfs && " + home + "hmount img.hfs && " + home + "hcopy -m Vtest.fam.bin :");
    const std::string listed = in(home + "hls -l");
    in(home + "humount");
    EXPECT_NE(listed.find(ours), std::string::npos) << listed << " vs " << ours;
}

TEST_F(Outside, TheStrikeDrawsTheBdfGlyphs) {
    in("ufond -res t.bdf");
    const auto bytes = testsupport::readfile(dir / "Vtest.fam.rsrc");
    ResourceForkContents contents;
    ASSERT_EQ(ParseResourceFork(bytes, contents), noErr);
    const ResourceItem* nfnt = nullptr;
    // Points into contents.items, which must stay unchanged while nfnt is used. With several
    // strikes the last one wins.
    for (const ResourceItem& r : contents.items)
        if (r.type == FOUR_CHAR_CODE("NFNT")) nfnt = &r;
    ASSERT_TRUE(nfnt);
    BitmapStrike strike;
    ASSERT_EQ(ParseBitmapStrike(nfnt->data, &strike), noErr);
    EXPECT_EQ(strike.ascent, 7);
    EXPECT_EQ(strike.descent, 1);
    // The BDF's rows, top first, as lit pixels normalised to their leftmost column.
    const std::map<char, std::vector<int>> bdfrows = {{'A', {0x20, 0x50, 0x88, 0xF8, 0x88, 0x88, 0x88}},
                                                      {'B', {0xF0, 0x88, 0xF0, 0x88, 0x88, 0x88, 0xF0}}};
    for (const auto& [c, rows] : bdfrows) {
        std::set<std::pair<int, int>> want, got;
        // Bit 0x80 is column 0: the top row of A, 0x20, lights only (2, 0).
        for (int y = 0; y < int(rows.size()); ++y)
            for (int x = 0; x < 8; ++x)
                if (rows[std::size_t(y)] & (0x80 >> x)) want.insert({x, y});
        BitmapGlyph glyph;
        ASSERT_TRUE(BitmapStrikeGlyph(strike, UInt8(c), &glyph));
        EXPECT_EQ(glyph.advance, 6);
        for (int y = 0; y < int(glyph.rows.size()); ++y)
            for (int x = 0; x < int(glyph.rows[std::size_t(y)].size()); ++x)
                if (glyph.rows[std::size_t(y)][std::size_t(x)]) got.insert({x + glyph.left, y});
        // Shifts the pixels so that the leftmost column is 0, which compares shapes whatever the
        // left bearing. Rows aren't shifted, so a glyph drawn too high or low still fails. The
        // start value only has to exceed any column.
        auto normal = [](std::set<std::pair<int, int>> s) {
            int left = 1 << 20;
            for (auto [x, y] : s) left = std::min(left, x);
            std::set<std::pair<int, int>> out;
            for (auto [x, y] : s) out.insert({x - left, y});
            return out;
        };
        EXPECT_EQ(normal(got), normal(want)) << c;
    }
    BitmapGlyph none;
    EXPECT_FALSE(BitmapStrikeGlyph(strike, 'Z', &none));
    // Damage is refused, never read past the end.
    for (std::size_t cut : {std::size_t(0), std::size_t(20), nfnt->data.size() - 1})
        EXPECT_EQ(ParseBitmapStrike(std::span(nfnt->data.data(), cut), &strike), mapReadErr) << cut;
}
