// The record, its tables, selectors, user info, properties and utilities.
#include "wefixture.h"

namespace {

using wetest::Record;

// These layouts must not gain padding. An entry is its payload plus a small head: 48 is the
// 40-byte style and 8 more bytes, 164 the 160-byte ruler and 4 more. The offsets pin the ruler
// fields as well, since a reordering could leave the total size unchanged.
TEST(WETypes, PackedSizes) {
    EXPECT_EQ(sizeof(WELine), 18u);
    EXPECT_EQ(sizeof(WERunEntry), 8u);
    EXPECT_EQ(sizeof(WEStyle), 40u);
    EXPECT_EQ(sizeof(WEStyleEntry), 48u);
    EXPECT_EQ(sizeof(WERuler), 160u);
    EXPECT_EQ(sizeof(WERulerEntry), 164u);
    EXPECT_EQ(offsetof(WERuler, leftIndent), 4u);
    EXPECT_EQ(offsetof(WERuler, paraFlags), 28u);
    EXPECT_EQ(offsetof(WERuler, paraFlagsMask), 30u);
    EXPECT_EQ(offsetof(WERuler, userValue), 32u);
}

// Even with no text the tables are not empty: one line, one style run and one paragraph run exist,
// so lookups at offset 0 find an entry. The line starts are {0, 0}, the start of the only line and
// the closing entry at the text length.
TEST_F(Record, NewRecordIsOneEmptyLineOneRunOneParagraph) {
    WERec* r = werec(we);
    EXPECT_EQ(r->textLength, 0);
    EXPECT_EQ(r->nLines, 1);
    EXPECT_EQ(r->nRuns, 1);
    EXPECT_EQ(r->nParas, 1);
    EXPECT_EQ(starts(), (std::vector<SInt32>{0, 0}));
    EXPECT_EQ(r->destRect.bottom - r->destRect.top, height());
    SInt32 s = -1, e = -1;
    WEGetSelection(&s, &e, we);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(e, 0);
    WERunInfo info;
    WEGetRunInfo(0, &info, we);
    EXPECT_EQ(info.runStyle.tsFont, wetest::courier);
    EXPECT_EQ(info.runStyle.tsSize, 10);
    EXPECT_EQ(werulers(r)[0].ruler.direction, weDirDefault);
}

TEST_F(Record, UseTextMakesOneRunAndOneParagraphEndedBySentinels) {
    settext("0123456789");
    WERec* r = werec(we);
    const WERunEntry* runs = westyleruns(r);
    EXPECT_EQ(runs[0].runStart, 0);
    // The sentinel stands at the text length plus one, 10 + 1 = 11, so offset 10, the end of the
    // text, still falls inside the last run. Its index of -1 refers to no table entry.
    EXPECT_EQ(runs[1].runStart, 11);
    EXPECT_EQ(runs[1].runIndex, -1);
    EXPECT_EQ(weparruns(r)[1].runStart, 11);
    EXPECT_EQ(weparruns(r)[1].runIndex, -1);
}

TEST_F(Record, FeatureFlagActions) {
    // The answer is the state before the action: toggling a clear flag gives 0 and leaves it set,
    // and toggling it again gives 1 and leaves it clear.
    EXPECT_EQ(WEFeatureFlag(weFReadOnly, weBitToggle, we), 0);
    EXPECT_EQ(WEFeatureFlag(weFReadOnly, weBitTest, we), 1);
    EXPECT_EQ(WEFeatureFlag(weFReadOnly, weBitToggle, we), 1);
    EXPECT_EQ(WEFeatureFlag(weFReadOnly, weBitTest, we), 0);
    // An action outside the known ones changes nothing and gives the current state; the test after
    // it confirms that the flag is still clear.
    EXPECT_EQ(WEFeatureFlag(weFReadOnly, 7, we), 0);
    EXPECT_EQ(WEFeatureFlag(weFReadOnly, weBitTest, we), 0);
}

TEST_F(Record, SelectorsKeepStandardHooksAndHaveNoPort) {
    UInt32 draw = 0;
    ASSERT_EQ(WEGetInfo(FOUR_CHAR_CODE("draw"), &draw, we), noErr);
    EXPECT_NE(draw, 0u);
    // A null hook is accepted without an error but leaves the standard one in place, so the value
    // read afterwards equals the first one.
    const UInt32 zero = 0;
    EXPECT_EQ(WESetInfo(FOUR_CHAR_CODE("draw"), &zero, we), noErr);
    UInt32 after = 0;
    EXPECT_EQ(WEGetInfo(FOUR_CHAR_CODE("draw"), &after, we), noErr);
    EXPECT_EQ(after, draw);
    UInt32 port = 0;
    // A selector can be unavailable for reading: this one answers paramErr even though the output
    // pointer is good.
    EXPECT_EQ(WEGetInfo(FOUR_CHAR_CODE("port"), &port, we), paramErr);
    SInt32 refcon = 77;
    EXPECT_EQ(WESetInfo(FOUR_CHAR_CODE("refc"), &refcon, we), noErr);
    EXPECT_EQ(WEGetReference(we), 77);
}

TEST_F(Record, UserInfoInsertsBeforeTheTerminatorAndReplaces) {
    // A tag that is not there is reported before the null output pointer matters.
    EXPECT_EQ(WEGetUserInfo(FOUR_CHAR_CODE("DIRT"), nullptr, we), weUndefinedSelectorErr);
    ASSERT_EQ(WESetUserInfo(FOUR_CHAR_CODE("aaaa"), 1, we), noErr);
    ASSERT_EQ(WESetUserInfo(FOUR_CHAR_CODE("bbbb"), 2, we), noErr);
    ASSERT_EQ(WESetUserInfo(FOUR_CHAR_CODE("cccc"), 3, we), noErr);
    ASSERT_EQ(WESetUserInfo(FOUR_CHAR_CODE("aaaa"), 9, we), noErr);
    // Three pairs of 8 bytes make 24, and the terminator takes 8 more. The second call for 'aaaa'
    // replaced its value in place; a fourth pair would have made the size 40.
    EXPECT_EQ(GetHandleSize(werec(we)->hUserInfo), 32);
    SInt32 v = 0;
    EXPECT_EQ(WEGetUserInfo(FOUR_CHAR_CODE("aaaa"), &v, we), noErr);
    EXPECT_EQ(v, 9);
    EXPECT_EQ(WEGetUserInfo(FOUR_CHAR_CODE("cccc"), &v, we), noErr);
    EXPECT_EQ(v, 3);
    // Removing the middle pair must close the gap without ending the list early. The second
    // removal fails, which shows that no trace of the tag was left.
    EXPECT_EQ(WERemoveUserInfo(FOUR_CHAR_CODE("bbbb"), we), noErr);
    EXPECT_EQ(WERemoveUserInfo(FOUR_CHAR_CODE("bbbb"), we), weUndefinedSelectorErr);
}

TEST_F(Record, PropertiesAreKeyedByCreatorAndTag) {
    const OSType zizi = FOUR_CHAR_CODE("ZIZI"), other = FOUR_CHAR_CODE("XXXX"), scrl = FOUR_CHAR_CODE("scrl");
    SInt32 value = 0;
    EXPECT_EQ(WEGetProperty(zizi, scrl, sizeof value, nullptr, &value, we), wePropertyNotFoundErr);
    EXPECT_EQ(WERemoveProperty(zizi, scrl, we), wePropertyNotFoundErr);
    const SInt32 one = 1, two = 2;
    // Both halves of the key count: the same tag under two creators gives two separate items, and
    // setting the first again replaces only that one. The removal further down must likewise leave
    // the other creator's item readable.
    ASSERT_EQ(WESetProperty(zizi, scrl, 4, &one, we), noErr);
    ASSERT_EQ(WESetProperty(other, scrl, 4, &two, we), noErr);
    ASSERT_EQ(WESetProperty(zizi, scrl, 4, &two, we), noErr);
    Size actual = -1;
    EXPECT_EQ(WEGetProperty(zizi, scrl, sizeof value, &actual, &value, we), noErr);
    EXPECT_EQ(value, 2);
    EXPECT_EQ(actual, 4);
    EXPECT_EQ(WERemoveProperty(zizi, scrl, we), noErr);
    EXPECT_EQ(WEGetProperty(zizi, scrl, sizeof value, nullptr, &value, we), wePropertyNotFoundErr);
    EXPECT_EQ(WEGetProperty(other, scrl, sizeof value, nullptr, &value, we), noErr);
}

// The caller's buffer holds size bytes: an item that fits is copied whole and
// nothing past it is touched; one that does not fit is refused with nothing
// written; a null buffer only asks for the size.
TEST_F(Record, PropertyReadsStayInsideTheBuffer) {
    const OSType zizi = FOUR_CHAR_CODE("ZIZI"), tag = FOUR_CHAR_CODE("test");
    ASSERT_EQ(WESetProperty(zizi, tag, 4, "\xCA\xFE\xF0\x0D", we), noErr);
    const struct {
        Size size;
        bool buffer;
        OSErr answer;
        const char* bytes;  // the 8-byte buffer afterwards, which starts as all 0xEE
    } cases[] = {
        {4, true, noErr, "\xCA\xFE\xF0\x0D\xEE\xEE\xEE\xEE"},
        {8, true, noErr, "\xCA\xFE\xF0\x0D\xEE\xEE\xEE\xEE"},
        {3, true, paramErr, "\xEE\xEE\xEE\xEE\xEE\xEE\xEE\xEE"},
        {0, true, paramErr, "\xEE\xEE\xEE\xEE\xEE\xEE\xEE\xEE"},
        {-1, true, paramErr, "\xEE\xEE\xEE\xEE\xEE\xEE\xEE\xEE"},
        {0, false, noErr, "\xEE\xEE\xEE\xEE\xEE\xEE\xEE\xEE"},
    };
    // The buffer and the size variable start with filler values, so a byte or a size that the call
    // did not write can be told from one that it did.
    for (const auto& c : cases) {
        char buffer[8];
        std::memset(buffer, 0xEE, sizeof buffer);
        Size actual = -7;
        EXPECT_EQ(WEGetProperty(zizi, tag, c.size, &actual, c.buffer ? buffer : nullptr, we), c.answer) << c.size;
        EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(c.bytes, 8)) << c.size;
        // The true size is reported even when the item is refused for lack of room, so a caller
        // offering 0 or 3 bytes learns that 4 are needed. A negative size is refused before that,
        // and the filler -7 stays.
        EXPECT_EQ(actual, c.size < 0 ? -7 : 4) << c.size;
    }
}

// The properties of one creator leave a record as one flat list and come back
// from it; a list cut short or longer than its items sets none.
TEST_F(Record, PropertiesOfOneCreatorTravelAsAFlatList) {
    const OSType info = FOUR_CHAR_CODE("Info");
    ASSERT_EQ(WESetProperty(info, FOUR_CHAR_CODE("Titl"), 3, "Tea", we), noErr);
    ASSERT_EQ(WESetProperty(FOUR_CHAR_CODE("ZIZI"), FOUR_CHAR_CODE("scrl"), 1, "z", we), noErr);
    ASSERT_EQ(WESetProperty(info, FOUR_CHAR_CODE("PRec"), 0, nullptr, we), noErr);
    Handle flat = NewHandle(0);
    ASSERT_EQ(wecopyproperties(info, flat, we), noErr);
    const std::string bytes(reinterpret_cast<const char*>(derefread(flat)), std::size_t(GetHandleSize(flat)));
    // Each item is a 4-byte tag, a 4-byte length with the high byte first, then the data without
    // padding: 8 + 3 bytes for the first item and 8 + 0 for the second make 19. The explicit count
    // is needed because the literal contains zero bytes. The other creator's item is left out.
    EXPECT_EQ(bytes, std::string("Titl\0\0\0\3TeaPRec\0\0\0\0", 19));
    // Both items are removed first, so whatever is found later can only have come from the flat
    // list.
    for (OSType tag : {FOUR_CHAR_CODE("Titl"), FOUR_CHAR_CODE("PRec")}) (void)WERemoveProperty(info, tag, we);
    const struct {
        Size size;
        OSErr answer;
    } lists[] = {{10, paramErr}, {18, paramErr}, {19, noErr}};
    for (const auto& l : lists) {
        EXPECT_EQ(wesetproperties(info, derefread(flat), l.size, we), l.answer) << l.size;
        char value[8] = {};
        EXPECT_EQ(WEGetProperty(info, FOUR_CHAR_CODE("Titl"), sizeof value, nullptr, value, we),
                  l.answer ? OSErr(wePropertyNotFoundErr) : OSErr(noErr)) << l.size;
    }
    Size size = 0;
    char value[8] = {};
    ASSERT_EQ(WEGetProperty(info, FOUR_CHAR_CODE("Titl"), sizeof value, &size, value, we), noErr);
    EXPECT_EQ(std::string(value, std::size_t(size)), "Tea");
    // An item of no bytes is still an item: reading it gives noErr and a size of 0, not the
    // not-found error.
    EXPECT_EQ(WEGetProperty(info, FOUR_CHAR_CODE("PRec"), sizeof value, &size, value, we), noErr);
    EXPECT_EQ(size, 0);
    DisposeHandle(flat);
}

// The pin is symmetric: -32768 would fit in 16 bits but still becomes -32767, so a coordinate can
// be negated without overflow.
TEST(WEUtilities, NarrowingPinsTo32767) {
    const LongRect l{-40000, 5, 70000, -32768};
    Rect r;
    WELongRectToRect(&l, &r);
    EXPECT_EQ(r, (Rect{-32767, 5, 32767, -32767}));
}

TEST(WEUtilities, SpliceAppendsRemovesAndRefusesOutsideOffsets) {
    Handle h = NewHandle(4);
    std::memcpy(deref(h), "abcd", 4);
    // An offset of -1 stands for the end of the handle, and a negative length removes that many
    // bytes. Appending 8 bytes gives 12; the next call removes the last 8 and brings back the
    // first four.
    EXPECT_EQ(_WESplice(h, "efghijkl", 8, -1), noErr);
    EXPECT_EQ(GetHandleSize(h), 12);
    EXPECT_EQ(std::memcmp(derefread(h), "abcdefghijkl", 12), 0);
    EXPECT_EQ(_WESplice(h, nullptr, -8, -1), noErr);
    EXPECT_EQ(GetHandleSize(h), 4);
    // Offset 9 lies past the 4 bytes, and removing 2 from offset 3 would run one byte over the
    // end. Both are refused with the contents unchanged, as the insertion after them shows: "abcd"
    // becomes "axybcd".
    EXPECT_EQ(_WESplice(h, "x", 1, 9), paramErr);
    EXPECT_EQ(_WESplice(h, nullptr, -2, 3), paramErr);
    EXPECT_EQ(_WESplice(h, "xy", 2, 1), noErr);
    EXPECT_EQ(std::memcmp(derefread(h), "axybcd", 6), 0);
    DisposeHandle(h);
    // A disposed handle takes nothing, at its end or anywhere else.
    EXPECT_EQ(_WESplice(h, "x", 1, -1), nilHandleErr);
    EXPECT_EQ(_WESplice(h, "x", 1, 2), paramErr);
    EXPECT_EQ(_WESplice(h, nullptr, -1, -1), paramErr);
}

TEST_F(Record, SearchesOnTinyTables) {
    EXPECT_EQ(WEOffsetToLine(0, we), 0);
    // Offsets outside the text are pinned to the first or last line, which here are the same one,
    // so callers need no range check of their own.
    EXPECT_EQ(WEOffsetToLine(-5, we), 0);
    EXPECT_EQ(WEOffsetToLine(100, we), 0);
    SInt32 s = -1, e = -1;
    WEGetLineRange(0, &s, &e, we);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(e, 0);
    EXPECT_EQ(WEGetChar(0, we), 0);
    // Offset 5 is the first of the range 5 to 9. The second argument decides whether this edge
    // counts as inside: with 0 it does not, with -1 it does.
    EXPECT_FALSE(_WEOffsetInRange(5, 0, 5, 9));
    EXPECT_TRUE(_WEOffsetInRange(5, -1, 5, 9));
}

TEST_F(Record, TwoRunLookups) {
    settext("ab");
    WEStyle b = westyles(werec(we))[0].style;
    b.tsFace = bold;
    ASSERT_EQ(_WESetStyleRange(1, 2, weDoFace | weDoReplaceFace, &b, we), noErr);
    check();
    EXPECT_EQ(WEOffsetToRun(1, we), 1);
    // The end of the text belongs to the last run, because the sentinel that closes the run stands
    // at 3, not 2.
    EXPECT_EQ(WEOffsetToRun(2, we), 1);
    SInt32 s, e;
    WEGetRunRange(1, &s, &e, we);
    EXPECT_EQ(s, 1);
    EXPECT_EQ(e, 2);
    WERunInfo info;
    WEGetRunInfo(1, &info, we);
    // WEGetRunInfo gives the raw end from the sentinel, text length plus one, while WEGetRunRange
    // above pins it to the text and gives 2.
    EXPECT_EQ(info.runEnd, 3);
    // The two line numbers may come in either order, and both lie past the only line here.
    EXPECT_EQ(WEGetHeight(5, 2, we), WEGetHeight(2, 5, we));
}

} // namespace

namespace {

TEST(WEUtilities, TiffNamesAndVersion) {
    char name[32];
    maketiffname(name, 7);
    EXPECT_STREQ(name, "picture7.tiff");
    EXPECT_EQ(WEVersion(), 0x02006003);
}

} // namespace
