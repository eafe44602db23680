// The rulerInfo of card field 1 ("Log", text "card text") of the object
// world, made to allow objects: whole texts, chunks, single keys and the
// settings parser.
#include "card/rulerinfo.h"
#include "foundation/convert.h"
#include "foundation/tokens.h"
#include "properties/properties.h"
#include "properties/rulerinfo.h"
#include "tests/objects/world.h"

namespace {

// Checks ruler settings at two levels: parse hands a settings text straight to the parser and
// looks at the mask and format it fills, while the other tests run whole statements and read
// properties back through evaluate. SetUp gives the field three lines, so that a setting on one
// line can differ from its neighbours.
class RulerInfo : public ObjectWorld {
protected:
    void SetUp() override {
        ObjectWorld::SetUp();
        // Needed before any ruler statement: with allowObjects off, setting an indent answers 210.
        ASSERT_EQ(run("set the allowObjects of card fld 1 to true"), 0);
        ASSERT_EQ(run("set the text of card fld 1 to \"one\" & return & \"two\" & return & \"three\""), 0);
    }
    std::string get(const std::string& expression) {
        return evaluate(property, expression);
    }
    // Parses a settings text as a value's lines.
    static SInt16 parse(const std::string& lines, rulersettings* r) {
        Words w(lines);
        SInt32 i = 0;
        *r = rulersettings{};
        Handle vars = NewHandle(0);
        const SInt16 err = props::lowsetrulerinfo(nullptr, w.atoms(), w.text(), vars, &i, r, 1);
        dumpvars(vars);
        return err;
    }
};

TEST_F(RulerInfo, SettingsTexts) {
    struct row {
        const char* lines;
        SInt16 status;
        // One bit for each key that was set: textAlign is 0x001 and leftIndent 0x010, so both
        // together give 0x011; lineSpacing is 0x080. A spacing of 1 leaves the value 0, and only
        // the mask tells that it was set.
        UInt32 mask;
        // Both are 16.16 fixed point. An indent loses its fraction (12.9 gives 12) and stops at
        // 32767 (for 99999). Spacing is stored as the part above single: 2.5 gives 1.5, which is
        // 0x18000, and both 1 and 0 give 0.
        Fixed left, spacing;
        SInt8 align;
    } rows[] = {
        {"textAlign = center\rleftIndent = 36", 0, 0x011, 36 << 16, 0, 1},
        {"lineSpacing = 1", 0, 0x080, 0, 0, 0},
        {"lineSpacing = 2.5", 0, 0x080, 0, 0x18000, 0},
        {"lineSpacing = 0", 0, 0x080, 0, 0, 0},
        {"leftIndent is 12.9", 0, 0x010, 12 << 16, 0, 0},
        {"leftIndent 99999", 0, 0x010, 32767 << 16, 0, 0},
        {"leftIndent = -5", 0, 0x010, Fixed(UInt32(-5) << 16), 0, 0},
        {"textAlign = middle\rleftIndent = 10", 2, 0, 0, 0, 0},
        {"colour = red", 2, 0, 0, 0, 0},
        {"leftIndent = x", 12, 0, 0, 0, 0},
        {"", 0, 0, 0, 0, 0},
    };
    for (const row& r : rows) {
        rulersettings s{};
        EXPECT_EQ(parse(r.lines, &s), r.status) << r.lines;
        // For a refused text only the status is compared, not what the parser had filled in by
        // then.
        if (r.status) continue;
        EXPECT_EQ(s.mask, r.mask) << r.lines;
        EXPECT_EQ(s.format.leftIndent, r.left) << r.lines;
        EXPECT_EQ(s.format.lineSpacing, r.spacing) << r.lines;
        EXPECT_EQ(s.format.alignment, r.align) << r.lines;
    }
}

TEST_F(RulerInfo, SetAndRead) {
    struct row {
        const char* statement;
        SInt16 status;
        const char* read;
        const char* expect;
    } rows[] = {
        {"set the rulerInfo of card fld 1 to \"textAlign = center\"", 0, "the textAlign of card fld 1", "center"},
        {"set the leftIndent of card fld 1 to 36", 0, "the rulerInfo of card fld 1",
         "textAlign=center\rtextDirection=default\rborderStyle=none\rleftIndent=36\rrightIndent=0\r"
         "firstLineIndent=0\rlineSpacing=1.0000\rspaceBefore=0\rspaceAfter=0"},
        {"set the rulerInfo of card fld 1 to lineSpacing = 2 spaceAfter = 4", 0, "the lineSpacing of card fld 1",
         "2.0000"},
        {"set the spaceBefore of line 2 of card fld 1 to 6", 0, "the spaceBefore of card fld 1", "mixed"},
        {"set spaceBefore of line 1 of card fld 1 to 6", 0, "the spaceBefore of line 1 to 2 of card fld 1", "6"},
        {"set the lineSpacing of line 1 of card fld 1 to 1.5", 0, "the rulerInfo of line 1 of card fld 1",
         "textAlign=center\rtextDirection=default\rborderStyle=none\rleftIndent=36\rrightIndent=0\r"
         "firstLineIndent=0\rlineSpacing=1.5000\rspaceBefore=6\rspaceAfter=4"},
        {"set the borderStyle of char 1 to 5 of card fld 1 to dotted", 0, "the borderStyle of line 3 of card fld 1",
         "none"},
        {"set the textDirection of card fld 1 to sideways", 2, "the leftIndent of card fld 1", "36"},
        {"set the rulerInfo of card fld 1 to textAlign = middle leftIndent = 10", 2,
         "the leftIndent of card fld 1", "36"},
        {"set the leftIndent of card btn 1 to 3", 162, "the leftIndent of card fld 1", "36"},
        {"set the leftIndent of card fld 1 3", 7, "the leftIndent of card fld 1", "36"},
    };
    for (const row& r : rows) {
        EXPECT_EQ(run(r.statement), r.status) << r.statement;
        EXPECT_EQ(get(r.read), r.expect) << r.statement;
    }
}

TEST_F(RulerInfo, FieldsWithoutObjects) {
    ASSERT_EQ(run("set the allowObjects of card fld 1 to false"), 0);
    EXPECT_EQ(run("set the leftIndent of card fld 1 to 3"), 210);
}

} // namespace
