// Field objects of a real text record through the RTF writer and reader:
// pictures and links written from one record and read into another come
// back as the same field objects, in plain RTF and through an RTFD package.
#include "render/fieldconfig.h"
#include "richtext/rtf.h"
#include "richtext/rtfengine.h"
#include "richtext/rtfoutput.h"
#include "richtext/rtfwriter.h"
#include "state/mainglobals.h"
#include "tests/support/golden.h"
#include "tests/textengine/wefixture.h"
#include "textengine/weobjects.h"
#include "tests/richtext/rtfdpackage.h"

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The parameter type takes only a literal of four characters and its terminator, so a code such as
// "new" without its trailing space does not compile.
constexpr FourCharCode F(const char (&s)[5]) {
    return FOUR_CHAR_CODE(s);
}

// The length comes from the handle, so zero bytes inside the block are copied too. A null handle
// gives an empty string, which a caller cannot tell from an empty block.
std::string bytes(Handle h) {
    Size n = 0;
    const UInt8* p = h ? derefreadsize(h, &n) : nullptr;
    return p ? std::string(reinterpret_cast<const char*>(p), std::size_t(n)) : std::string();
}

// Copies the characters without a terminating zero; the caller owns the new handle.
Handle handleof(const std::string& s) {
    Handle h;
    EXPECT_EQ(PtrToHand(s.data(), &h, Size(s.size())), noErr);
    return h;
}


// The messages of new objects, as the field's sender receives them.
std::vector<std::string> announced;

// Each entry is the message's name, a space and the object's index, as in "newFieldObject 1". The
// sender is set as a plain function pointer, so the log is a global and not a member of the
// fixture.
OSErr recordmessage(const WEFieldObjectMessage& m) {
    announced.push_back(std::string(m.name) + " " + std::to_string(m.index));
    return noErr;
}

class RTFFieldObjects : public wetest::Record {
  protected:
    void SetUp() override {
        Record::SetUp();
        // The base SetUp has already made a record without these object handlers; it is disposed
        // before its pointer is replaced.
        WEDispose(we);
        we = fieldrecord();
        // fieldrecord has just put we on this list. Clearing it leaves we to the base TearDown, so
        // the loop below does not dispose it as well.
        others.clear();
        announced.clear();
        WESetFieldObjectSender(&recordmessage);
    }
    void TearDown() override {
        // The sender is global state and would otherwise stay set for tests of other fixtures.
        WESetFieldObjectSender(nullptr);
        for (WEReference r : others) WEDispose(r);
        Record::TearDown();
    }

    // A record configured as a field that allows objects, with the object
    // handlers a field installs.
    WEReference fieldrecord(bool objects = true) {
        LongRect dest{0, 0, 0, 300}, view{0, 0, 240, 320};
        WEReference r;
        EXPECT_EQ(WENew(&dest, &view, 0, &r), noErr);
        // The auto parameter lets handlers of different types pass through the same weprocref
        // call.
        auto reg = [&](FlavorType kind, OSType selector, auto proc) {
            EXPECT_EQ(WEInstallObjectHandler(kind, selector, weprocref(proc), r), noErr);
        };
        // A picture needs no "free" or "draw" handler under PICT: once inserted, the object is
        // reported under kind Iota, whose handlers are installed below.
        reg(F("PICT"), F("new "), &HandleNewPicture);
        for (FlavorType kind : {F("TLnk"), F("ILnk"), F("ALnk"), F("Iota")}) {
            reg(kind, F("new "), &HandleNewIota);
            reg(kind, F("free"), &HandleDisposeIota);
            reg(kind, F("draw"), &HandleDrawIota);
        }
        SetAllowObjectsFlag(r, objects);
        // TearDown disposes what is on this list, so a test must not dispose a record it got here.
        others.push_back(r);
        return r;
    }

    // A picture of four coloured quarters, so that pixels tell it apart.
    static PicHandle picture() {
        // A Rect lists top, left, bottom, right: the frame is 12 high and 20 wide, the size the
        // reading test expects back.
        const Rect frame{0, 0, 12, 20};
        const PicHandle p = OpenPicture(&frame);
        const RGBColor colours[4] = {{65535, 0, 0}, {0, 65535, 0}, {0, 0, 65535}, {65535, 65535, 0}};
        for (int i = 0; i < 4; ++i) {
            // i / 2 picks the row and i % 2 the column: i = 3 gives {6, 10, 12, 20}, the lower
            // right quarter, in yellow.
            const Rect quarter{SInt16(i / 2 * 6), SInt16(i % 2 * 10), SInt16(i / 2 * 6 + 6), SInt16(i % 2 * 10 + 10)};
            RGBForeColor(&colours[i]);
            PaintRect(&quarter);
        }
        ClosePicture();
        // The foreground colour belongs to the current port and outlasts the picture, so it is set
        // back to black for later drawing.
        const RGBColor black{0, 0, 0};
        RGBForeColor(&black);
        return p;
    }
    // The pixels a picture draws in its frame.
    images::PixelBuffer pixels(Handle picture) {
        Rect frame;
        QDGetPictureBounds(PicHandle(picture), &frame);
        // With the frame moved to the origin, two pictures compare equal wherever their frames
        // lay.
        OffsetRect(&frame, SInt16(-frame.left), SInt16(-frame.top));
        GWorldPtr canvas;
        EXPECT_EQ(NewGWorld(&canvas, 32, &frame, CTabHandle(), GDHandle(), 0), noErr);
        // The current port is saved here and set again before the canvas is disposed, so that no
        // disposed port stays current.
        GrafPtr port;
        GetPort(&port);
        SetPort(canvas);
        // Pixels the picture does not paint must have a known value, or two captures could differ
        // by chance.
        EraseRect(&frame);
        DrawPicture(PicHandle(picture), &frame);
        images::PixelBuffer out = testsupport::capture(canvas);
        SetPort(port);
        DisposeGWorld(canvas);
        return out;
    }

    // "a", a picture, "b", a text link, "c".
    void fill() {
        // The offsets -1 stand for the current selection, which moves along behind each insertion.
        // The calls therefore append in order and the objects land at offsets 1 and 3.
        ASSERT_EQ(WEPut(-1, -1, "a", 1, 0xFFF, 0, 0, nullptr, nullptr, we), noErr);
        ASSERT_EQ(WEInsertObject(F("PICT"), Handle(picture()), Point{0, 0}, we), noErr);
        ASSERT_EQ(WEPut(-1, -1, "b", 1, 0xFFF, 0, 0, nullptr, nullptr, we), noErr);
        RTFLinkRecord link{};
        std::memcpy(link.kind, "TLnk", 4);
        // The record holds the ids of the two handles, not their text, so the handles must outlive
        // this call and are not disposed here.
        link.data = handleof("here").id;
        link.address = handleof("http://example.org/x").id;
        Handle record;
        ASSERT_EQ(PtrToHand(&link, &record, sizeof link), noErr);
        ASSERT_EQ(WEInsertObject(F("TLnk"), record, Point{0, 0}, we), noErr);
        ASSERT_EQ(WEPut(-1, -1, "c", 1, 0xFFF, 0, 0, nullptr, nullptr, we), noErr);
        ASSERT_EQ(WECalText(we), noErr);
    }

    // With a package the writer is driven directly, because the base directory and the attachments
    // flag have to be set before Write. Without one the handle entry point does the whole job.
    std::string writertf(const Package* package) {
        EngineTextTarget target(we);
        Handle out = NewHandle(0);
        if (package) {
            RTFWriter writer(0, WEGetTextLength(we), target);
            writer.SetBaseDirectory(package->spec);
            writer.attachments = true;
            RTFHandleOutputStream stream(out);
            writer.Write(stream, 0);
        } else {
            EXPECT_EQ(RTFWriteHandleCrutch(0, WEGetTextLength(we), target, out, nullptr, 0), 0);
        }
        const std::string s = bytes(out);
        DisposeHandle(out);
        return s;
    }

    // The range 0, 0 inserts at the start of the record and replaces nothing. The result is 0 or
    // the code of the error that ended the reading.
    long readrtf(const std::string& rtf, WEReference into, const Package* package) {
        Handle h = handleof(rtf);
        EngineTextTarget target(into);
        const long code = package ? RTFDReadHandleCrutch(0, 0, target, h, &package->spec)
                                  : RTFReadHandleCrutch(0, 0, target, h);
        DisposeHandle(h);
        return code;
    }

    static std::string text(WEReference r) { return bytes(WEGetText(r)); }

    std::vector<WEReference> others;
};

TEST_F(RTFFieldObjects, WrittenAndReadBackIntoAnotherField) {
    fill();
    // Drawn once from the source object, before any writing, as the measure for both passes.
    const images::PixelBuffer drawn = [&] {
        RTFObject o;
        EngineTextTarget target(we);
        EXPECT_TRUE(target.GetObjectAt(1, &o));
        return pixels(o.data);
    }();
    for (bool rtfd : {false, true}) {
        SCOPED_TRACE(rtfd ? "rtfd" : "rtf");
        Package package;
        const std::string rtf = writertf(rtfd ? &package : nullptr);
        EXPECT_NE(rtf.find(rtfd ? "NeXTGraphic picture1.tiff" : "\\pict\\macpict"), std::string::npos) << rtf;
        EXPECT_NE(rtf.find("HYPERLINK \"http://example.org/x\""), std::string::npos) << rtf;
        EXPECT_EQ(package.has("picture1.tiff"), rtfd);

        mainglobals.newobjdata = NewHandle(0); // the field receiving the objects
        mainglobals.newobjextra = 0x20001;
        WEReference copy = fieldrecord();
        ASSERT_EQ(readrtf(rtf, copy, rtfd ? &package : nullptr), 0);
        DisposeHandle(mainglobals.newobjdata);
        mainglobals.newobjdata = Handle();
        mainglobals.newobjextra = 0;
        // Indexes count objects, not characters. Nothing clears the list after fill, so the exact
        // match also shows that inserting the originals announced nothing.
        EXPECT_EQ(announced, (std::vector<std::string>{"newFieldObject 1", "newFieldObject 2"}));
        announced.clear();

        EngineTextTarget target(copy);
        // The literal is split because a "b" straight after \x01 would be read as another hex
        // digit.
        ASSERT_EQ(text(copy).substr(0, 5), std::string("a\x01" "b\x01" "c"));
        RTFObject pict, link;
        ASSERT_TRUE(target.GetObjectAt(1, &pict));
        EXPECT_EQ(pict.kind, F("Iota"));
        // The kind the object was inserted under survives in linkkind, while kind is Iota.
        EXPECT_EQ(pict.linkkind, F("PICT"));
        EXPECT_EQ(pict.size.h, 20);
        EXPECT_EQ(pict.size.v, 12);
        const images::PixelBuffer back = pixels(pict.data);
        EXPECT_EQ(back.width, drawn.width);
        EXPECT_EQ(back.height, drawn.height);
        EXPECT_TRUE(back.pixels == drawn.pixels);
        // A package's attachment is remembered under the reader's name only.
        char name[64] = {};
        // Goes in as the buffer's capacity and comes back as the name's length, which is why the
        // string below is built from size.
        Size size = sizeof name;
        EXPECT_EQ(target.GetObjectProperty(1, F("OEDE"), F("pnam"), &size, name), rtfd ? noErr : -5751);
        if (rtfd) {
            EXPECT_EQ(std::string(name, std::size_t(size)), "picture1.tiff");
        }

        ASSERT_TRUE(target.GetObjectAt(3, &link));
        EXPECT_EQ(link.linkkind, F("TLnk"));
        EXPECT_EQ(bytes(link.data), "here");
        EXPECT_EQ(bytes(link.address), "http://example.org/x");
        EXPECT_FALSE(target.GetObjectAt(0, &link));
    }
}

// A record that holds no objects reads the text around them and nothing of
// them but a link's visible text; its plain characters are never taken for
// objects when written.
TEST_F(RTFFieldObjects, ARecordWithoutObjectsKeepsTheText) {
    fill();
    const std::string rtf = writertf(nullptr);
    WEReference plain = fieldrecord(false);
    ASSERT_EQ(readrtf(rtf, plain, nullptr), 0);
    // The picture leaves no character and the link leaves its text: "a", "b", "here", "c".
    EXPECT_EQ(text(plain).substr(0, 7), "abherec");
    EXPECT_EQ(WECountObjects(plain), 0);
    EXPECT_TRUE(announced.empty());
    EngineTextTarget target(plain);
    RTFObject o;
    for (SInt32 offset = 0; offset < WEGetTextLength(plain); ++offset) EXPECT_FALSE(target.GetObjectAt(offset, &o));
}

} // namespace
