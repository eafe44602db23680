// The selector tables, descriptor data, the text-services document of a
// record, the drawing state kept around the engine's drawing, the hilite in
// the highlight colour, a textured window's visible region while the text
// updates, and the dual caret.
#include "wefixture.h"

#include "platform/textservices.h"
#include "platform/windows.h"
#include "state/mainglobals.h"
#include "tests/support/golden.h"
#include "tests/support/headlessdesktop.h"

namespace {

using wetest::Record;

// Each call captures the whole world again, so it sees whatever was drawn last. The mask drops the
// top byte, which leaves a value to compare with plain 0xRRGGBB constants.
UInt32 pixel(GWorldPtr world, SInt32 h, SInt32 v) {
    return testsupport::capture(world).at(h, v) & 0xFFFFFF;
}

// --- selector tables ---------------------------------------------------------------------------

TEST_F(Record, EverySelectorReadsAndWritesItsOwnField) {
    // The table carries no count of its own: it ends at the row whose tag is 0, and that row's
    // field is weNoSelectorField.
    const WESelectorRow* table = _WEMainSelectorTable();
    SInt32 rows = 0;
    while (table[rows].tag) ++rows;
    EXPECT_EQ(rows, 29);
    EXPECT_EQ(table[rows].field, weNoSelectorField);
    // Each row's field takes a value of its own; reading every row back shows
    // that no two rows share a field and that each lies where its row says.
    WERec copy{};
    for (SInt32 i = 0; i < rows; ++i) {
        const UInt32 value = 0x5A000000u + UInt32(i);
        ASSERT_EQ(_WESetField(table, table[i].tag, &value, &copy), noErr);
    }
    // Reading starts after the last write on purpose. If rows 3 and 7 shared a field, row 3 would
    // read back 0x5A000007 here, while a read straight after each write would miss it.
    for (SInt32 i = 0; i < rows; ++i) {
        UInt32 value = 0;
        ASSERT_EQ(_WEGetField(table, table[i].tag, &value, &copy), noErr);
        EXPECT_EQ(value, 0x5A000000u + UInt32(i)) << i;
        // Fetching the value a second time without _WEGetField catches a setter and getter that
        // agree with each other but use a place other than the row's byte offset.
        UInt32 raw;
        std::memcpy(&raw, reinterpret_cast<const UInt8*>(&copy) + table[i].field, 4);
        EXPECT_EQ(raw, value);
    }
}

// The tag "aaaa" stands in two rows, at fields 0 and 8, to show which one a lookup settles on.
TEST(WESelectors, LookupTakesTheFirstRowElseTheEndRow) {
    const WESelectorRow table[] = {{FOUR_CHAR_CODE("aaaa"), 0},
                                   {FOUR_CHAR_CODE("bbbb"), 4},
                                   {FOUR_CHAR_CODE("aaaa"), 8},
                                   {0, weNoSelectorField}};
    // The repeated tag gives row 0, not row 2. An unknown tag and the tag 0 both end on the
    // closing row, index 3, whose field comes back as -1.
    struct {
        OSType tag;
        SInt32 field;
        SInt32 row;
    } cases[] = {{FOUR_CHAR_CODE("aaaa"), 0, 0},
                 {FOUR_CHAR_CODE("bbbb"), 4, 1},
                 {FOUR_CHAR_CODE("cccc"), -1, 3},
                 {0, -1, 3}};
    for (const auto& c : cases) {
        // No row holds 99, so a lookup that left the field unwritten on a miss would show.
        SInt32 field = 99;
        const WESelectorRow* row = _WELookupSelector(table, c.tag, &field);
        EXPECT_EQ(field, c.field);
        EXPECT_EQ(row - table, c.row);
    }
    // Twelve bytes hold the three 4-byte fields at offsets 0, 4 and 8 that the table names.
    UInt8 base[12] = {};
    const UInt32 v = 7;
    // Starts at a value other than 0 and 7, so the check after the refused calls shows that a
    // failed get leaves the caller's variable alone.
    UInt32 out = 1;
    EXPECT_EQ(_WESetField(table, FOUR_CHAR_CODE("cccc"), &v, base), paramErr);
    EXPECT_EQ(_WEGetField(table, FOUR_CHAR_CODE("cccc"), &out, base), paramErr);
    EXPECT_EQ(out, 1u);
    EXPECT_EQ(_WESetField(table, FOUR_CHAR_CODE("bbbb"), &v, base), noErr);
    EXPECT_EQ(_WEGetField(table, FOUR_CHAR_CODE("bbbb"), &out, base), noErr);
    EXPECT_EQ(out, 7u);
}

TEST_F(Record, UnknownSelectorsChangeNothing) {
    const UInt32 value = 1234;
    UInt32 out = 0;
    EXPECT_EQ(WESetInfo(FOUR_CHAR_CODE("port"), &value, we), paramErr);
    EXPECT_EQ(WEGetInfo(FOUR_CHAR_CODE("port"), &out, we), paramErr);
    // A known selector with the same value is the counterpart to the two refusals. It is read back
    // through WEGetReference, so the check does not rest on WEGetInfo.
    EXPECT_EQ(WESetInfo(FOUR_CHAR_CODE("refc"), &value, we), noErr);
    EXPECT_EQ(WEGetReference(we), 1234);
}

TEST(WEDescriptors, DataIsCopiedIntoTheHandle) {
    Handle data = NewHandle(5);
    std::memcpy(deref(data), "hello", 5);
    struct {
        Handle descdata;
        // The second case has no data handle at all; that counts as empty data and gives a handle
        // of size 0, not an error.
        Size size;
    } cases[] = {{data, 5}, {Handle(), 0}};
    for (const auto& c : cases) {
        // The target begins at 3 bytes, so the copy has to grow it to 5 in one case and shrink it
        // to 0 in the other.
        Handle out = NewHandle(3);
        const AEDesc desc{FOUR_CHAR_CODE("TEXT"), c.descdata};
        EXPECT_EQ(_WECopyAEDescData(&desc, out), noErr);
        EXPECT_EQ(GetHandleSize(out), c.size);
        if (c.size) {
            EXPECT_EQ(std::memcmp(derefread(out), "hello", 5), 0);
        }
        DisposeHandle(out);
    }
    const AEDesc desc{FOUR_CHAR_CODE("TEXT"), data};
    // A missing target is an error even though the descriptor's own data is good.
    EXPECT_EQ(_WECopyAEDescData(&desc, Handle()), nilHandleErr);
    DisposeHandle(data);
}

// --- text services ------------------------------------------------------------------------------

TEST_F(Record, RecordsRegisterWithTheTextServicesWhenAllowed) {
    // The setting is global and outlives the record. Without putting it back, later tests would
    // run with the loop's last value, 1.
    const SInt16 saved = mainglobals.allowtsm;
    for (SInt16 allow : {0, 1}) {
        mainglobals.allowtsm = allow;
        // The record has to be made after the setting changes, because the setting decides whether
        // the new record gets a document.
        make(60);
        const TSMDocumentID document = werec(we)->tsmDocument;
        EXPECT_EQ(bool(document), allow != 0);
        UInt32 viaselector = 0;
        // The selector hands over the document's bare 32-bit id, hence the comparison with
        // document.id.
        EXPECT_EQ(WEGetInfo(FOUR_CHAR_CODE("tsmd"), &viaselector, we), noErr);
        EXPECT_EQ(viaselector, document.id);
        // Both passes go through activation, so a record without a document must take these calls
        // as well.
        WEActivate(we);
        WEDeactivate(we);
        WEDispose(we);
        we = WEReference();
        // The record took its document with it.
        if (document) {
            // The refusal is the proof: had WEDispose left the document alive, this delete would
            // succeed.
            EXPECT_EQ(DeleteTSMDocument(document), paramErr);
        }
    }
    mainglobals.allowtsm = saved;
    // The loop leaves the reference empty, so the fixture gets a record again, made under the
    // restored setting.
    make(60);
}

// --- drawing state ------------------------------------------------------------------------------

// The port's pen, colours and text state before and after each drawing call.
struct portstate {
    PenState pen;
    RGBColor fore, back;
    SInt16 mode, font, face, size;
    // The pen is compared byte by byte and the rest field by field, so both sides should come from
    // readstate, which zeroes the structure first.
    bool operator==(const portstate& o) const {
        return std::memcmp(&pen, &o.pen, sizeof pen) == 0 && fore.red == o.fore.red &&
               fore.green == o.fore.green && fore.blue == o.fore.blue && back.red == o.back.red &&
               back.green == o.back.green && back.blue == o.back.blue && mode == o.mode &&
               font == o.font && face == o.face && size == o.size;
    }
};

portstate readstate() {
    // Zeroed because the pen is later compared with memcmp: a byte that GetPenState did not fill
    // would otherwise differ by chance.
    portstate s{};
    GetPenState(&s.pen);
    GetForeColor(&s.fore);
    GetBackColor(&s.back);
    // The state is that of the current port, so the port under test has to be current when this is
    // called.
    GrafPtr port = GetQDPort();
    s.mode = GetPortTextMode(port);
    s.font = GetPortTextFont(port);
    s.face = SInt16(GetPortTextFace(port));
    s.size = GetPortTextSize(port);
    return s;
}

TEST_F(Record, DrawingLeavesThePortAsItWas) {
    settext("one two three four five six seven eight nine ten eleven twelve");
    WEActivate(we);
    // The colours, pen size, pen mode, text mode and face set here all differ from those of a
    // fresh port. A drawing call that put back the defaults, not the caller's values, would
    // therefore fail.
    const RGBColor red{0xFFFF, 0, 0}, green{0, 0x8000, 0};
    RGBForeColor(&red);
    RGBBackColor(&green);
    PenSize(3, 2);
    PenMode(patXor);
    TextMode(srcBic);
    TextFace(bold);
    const portstate before = readstate();
    struct step {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing; the record comes
        // in as the argument.
        void (*run)(WEReference);
    } steps[] = {
        {"update", [](WEReference w) { WEUpdate(RgnHandle(), w); }},
        {"hilite", [](WEReference w) { _WEHiliteRange(2, 20, w); }},
        {"select", [](WEReference w) { WESetSelection(4, 30, w); }},
        {"scroll", [](WEReference w) { WEScroll(0, -5, w); }},
        {"erase",
         [](WEReference w) {
             const Rect r{0, 0, 10, 10};
             _WEStdErase(&r, w);
         }},
        {"caret",
         [](WEReference w) {
             // The selection is collapsed first, since the steps before have left a range selected
             // and a caret belongs to an empty selection.
             WESetSelection(3, 3, w);
             _WEBlinkCaret(w);
         }},
    };
    for (const step& s : steps) {
        s.run(we);
        // The comparison is with the state before the first step, and nothing resets the port in
        // between. One step that leaves a change behind makes the following ones fail too, so the
        // first name reported is the one to look at.
        EXPECT_TRUE(readstate() == before) << s.name;
        check();
    }
}

TEST_F(Record, ActiveHiliteTradesWhiteForTheHighlightColour) {
    make(300);
    settext("WWWW WWWW");
    const RGBColor hilite{0x9999, 0x9999, 0xFFFF};
    HiliteColor(&hilite);
    WEUpdate(RgnHandle(), we);
    WEActivate(we);
    const auto before = testsupport::capture(world);
    // A pixel of the background in the hilite and one of a glyph's ink.
    SInt32 inkh = -1, inkv = -1, paperh = -1, paperv = -1;
    const SInt16 lineheight = SInt16(WEGetHeight(0, 1, we));
    // The scan keeps to the first 24 pixels so that both points lie within characters 0 to 4, the
    // range hilited below. Anything not pure white counts as ink, and a later find replaces an
    // earlier one.
    for (SInt32 v = 0; v < lineheight; ++v)
        for (SInt32 h = 0; h < 24; ++h) {
            const UInt32 p = before.at(h, v) & 0xFFFFFF;
            if (p == 0xFFFFFF)
                paperh = h, paperv = v;
            else
                inkh = h, inkv = v;
        }
    // A coordinate still at -1 means no such pixel was found; stopping here keeps -1 from being
    // used to read the image.
    ASSERT_GE(inkh, 0);
    ASSERT_GE(paperh, 0);
    const UInt32 ink = before.at(inkh, inkv) & 0xFFFFFF;
    _WEHiliteRange(0, 4, we);
    // The high byte of each 16-bit component remains: 0x9999, 0x9999, 0xFFFF becomes 0x9999FF.
    EXPECT_EQ(pixel(world, paperh, paperv), 0x9999FFu) << std::hex << pixel(world, paperh, paperv);
    EXPECT_EQ(pixel(world, inkh, inkv), ink);  // the ink keeps its colour
    EXPECT_EQ(pixel(world, 40, 0), 0xFFFFFFu); // outside the range
    // Hiliting the same range a second time undoes the first, so the whole image, not just the
    // three sampled pixels, must match the one before.
    _WEHiliteRange(0, 4, we);
    const auto after = testsupport::capture(world);
    EXPECT_EQ(before.pixels, after.pixels);
}

// --- textured windows ---------------------------------------------------------------------------

Rect visibledrawing;
// Goes in as the record's draw hook and notes the bounds of the visible region at the moment text
// is drawn, then passes the call on to the standard routine. The result reaches the test through
// visibledrawing, where the last call wins.
void recordvisible(const void* text, SInt32 length, Fixed slop, JustStyleCode position,
                   WEReference we) {
    if (RgnHandle vis = NewRgn()) {
        GetPortVisibleRegion(GetQDPort(), vis);
        GetRegionBounds(vis, &visibledrawing);
        DisposeRgn(vis);
    }
    _WEStdDrawText(text, length, slop, position, we);
}

TEST(WETextured, UpdateNarrowsTheVisibleRegionOfTexturedWindowsOnly) {
    auto host = testsupport::opendesktop();
    fonts::settestmode(true);
    for (bool metal : {false, true}) {
        const Rect content{50, 50, 250, 350};
        WindowRef window = nullptr;
        ASSERT_EQ(CreateNewWindow(kDocumentWindowClass,
                                  metal ? WindowAttributes(kWindowMetalAttribute) : 0, &content,
                                  &window),
                  noErr);
        GrafPtr port = GetWindowPort(window);
        PortGuard guard(port);
        LongRect dest{10, 10, 100, 200}, view{10, 10, 100, 200};
        WEReference we;
        ASSERT_EQ(WENew(&dest, &view, 0, &we), noErr);
        Handle text = NewHandle(5);
        std::memcpy(deref(text), "hello", 5);
        ASSERT_EQ(WEUseText(text, we), noErr);
        // WEUseText puts the text in without working out the lines, so they are calculated before
        // anything is drawn.
        ASSERT_EQ(WECalText(we), noErr);
        const UInt32 hook = weprocref(&recordvisible);
        WESetInfo(FOUR_CHAR_CODE("draw"), &hook, we);
        RgnHandle before = NewRgn(), after = NewRgn(), update = NewRgn();
        GetPortVisibleRegion(port, before);
        const Rect area{0, 0, 40, 60};
        RectRgn(update, &area);
        // Emptied in each pass, so that bounds left from the previous window cannot satisfy the
        // checks if the hook is not called.
        visibledrawing = Rect{};
        WEUpdate(update, we);
        GetPortVisibleRegion(port, after);
        // Whatever narrowing takes place lasts for the update alone: afterwards the port has the
        // region it started with, in both kinds of window.
        EXPECT_TRUE(EqualRgn(before, after)) << metal;
        if (metal) {
            // view 10..100 x 10..200 within the update 0..40 x 0..60
            EXPECT_EQ(visibledrawing.top, 10);
            EXPECT_EQ(visibledrawing.left, 10);
            EXPECT_EQ(visibledrawing.bottom, 40);
            EXPECT_EQ(visibledrawing.right, 60);
        } else {
            // In the ordinary window the text is drawn with the full visible region, although the
            // update region covers just 40 by 60 pixels.
            Rect whole;
            GetRegionBounds(before, &whole);
            EXPECT_EQ(visibledrawing.bottom, whole.bottom);
            EXPECT_EQ(visibledrawing.right, whole.right);
        }
        DisposeRgn(before);
        DisposeRgn(after);
        DisposeRgn(update);
        // The record goes before its window, because it draws in that window's port.
        WEDispose(we);
        DisposeWindow(window);
    }
    testsupport::closedesktop(host);
}

// --- dual caret
// -----------------------------------------------------------------------------------

constexpr SInt16 times = 20;
// The dual caret needs runs of two directions, so font 20 stands for script 2, which rtl reports
// as right to left; other fonts fall in script 0.
ScriptCode fonttoscript(SInt16 font) {
    return font == times ? 2 : 0;
}
bool rtl(ScriptCode s) {
    return s == 2;
}
bool doublebyte(ScriptCode) {
    return false;
}
SInt16 bytetype(const UInt8*, SInt32, ScriptCode) {
    return smSingleByte;
}
// Puts the runs in opposite order whatever their levels: three runs give 2, 1, 0.
void reverse(SInt32 n, bool, const UInt8*, SInt32* order) {
    for (SInt32 i = 0; i < n; ++i) order[i] = n - 1 - i;
}

// The layer is installed before the base fixture sets up and removed after it has torn down, so
// the record lives wholly under one layer. It is passed by address and so has to be a member that
// lasts as long as the test.
class DualCaret : public Record {
  protected:
    void SetUp() override {
        wesetscriptlayer(&layer);
        Record::SetUp();
    }
    void TearDown() override {
        Record::TearDown();
        wesetscriptlayer(nullptr);
    }
    wescriptlayer layer{2, &fonttoscript, &rtl, &doublebyte, &bytetype, &reverse, 0, true};
};

TEST_F(DualCaret, UpperHalfForTheParagraphLowerHalfForTheOther) {
    make(300);
    settext("abc def ghi");
    // Starts from the style in use and changes the font alone. Characters 4 to 7, "def", become a
    // right-to-left run between two left-to-right ones.
    WEStyle st = westyles(werec(we))[0].style;
    st.tsFont = times;
    ASSERT_EQ(_WESetStyleRange(4, 7, weDoFont, &st, we), noErr);
    ASSERT_EQ(WECalText(we), noErr);
    check();
    WEUpdate(RgnHandle(), we);
    WEActivate(we);
    WESetSelection(4, 4, we);
    // If activation or the selection already shows the caret, one blink hides it, so that the
    // image taken next is free of it.
    if (werec(we)->flags & weFCaretVisible) _WEBlinkCaret(we);
    const auto before = testsupport::capture(world);
    Rect ltr, rtlcaret;
    // Offset 4 lies between the runs and has two places: the left edge of "def" seen from the text
    // before it, and its right edge, where a right-to-left run begins. The second argument
    // chooses, 0 for the first and -1 for the other.
    _WEGetCaretRect(4, 0, &ltr, we);
    _WEGetCaretRect(4, -1, &rtlcaret, we);
    ASSERT_NE(ltr.left, rtlcaret.left); // the boundary between the runs shows two places
    _WEBlinkCaret(we);
    ASSERT_TRUE(werec(we)->flags & weFCaretVisible);
    const auto shown = testsupport::capture(world);
    // The blink is all that happens between the two images, so a differing pixel belongs to the
    // caret. The rows tested are top and bottom - 1, as a rectangle's bottom edge lies outside it.
    auto changed = [&](SInt32 h, SInt32 v) { return shown.at(h, v) != before.at(h, v); };
    EXPECT_TRUE(changed(ltr.left, ltr.top)); // upper half: the paragraph's direction
    EXPECT_FALSE(changed(ltr.left, ltr.bottom - 1));
    EXPECT_TRUE(changed(rtlcaret.left, rtlcaret.bottom - 1)); // lower half: the other direction
    EXPECT_FALSE(changed(rtlcaret.left, rtlcaret.top));
    // An update draws the same caret again; the next blink takes it away.
    WEUpdate(RgnHandle(), we);
    EXPECT_EQ(testsupport::capture(world).pixels, shown.pixels);
    _WEBlinkCaret(we);
    EXPECT_EQ(testsupport::capture(world).pixels, before.pixels);
}

} // namespace
