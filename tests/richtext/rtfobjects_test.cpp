// Pictures, RTFD attachments and hyperlink fields: what the reader inserts
// and what the writer makes of the objects, over a recording target and a
// package folder of its own.
#include "platform/files.h"
#include "platform/fonts.h"
#include "platform/images.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/quickdraw/pict.h"
#include "richtext/rtf.h"
#include "richtext/rtfoutput.h"
#include "richtext/rtfwriter.h"
#include "rtftarget_fake.h"
#include "tests/richtext/rtfdpackage.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

using rtftest::FakeTarget;
using rtftest::handleof;

namespace {

// A literal of any other length than four characters is rejected at compile time by the array
// bound.
constexpr FourCharCode F(const char (&s)[5]) {
    return FOUR_CHAR_CODE(s);
}

// Writes two lower-case digits a byte, with a leading zero: 0x0A becomes "0a". The buffer's third
// char is for the terminator.
std::string hex(const std::vector<UInt8>& bytes) {
    std::string s;
    char two[3];
    for (UInt8 b : bytes) {
        std::snprintf(two, sizeof two, "%02x", b);
        s += two;
    }
    return s;
}

// Red grows by 40 a column and green by 40 a row, so no two pixels are alike: column 2, row 1 is
// 0xFF502880. Sides of up to 7 keep each value inside its byte (6 * 40 = 240); beyond that it
// would spill into the next channel.
images::PixelBuffer image(SInt32 w, SInt32 h) {
    images::PixelBuffer b;
    b.width = w;
    b.height = h;
    for (SInt32 y = 0; y < h; ++y)
        for (SInt32 x = 0; x < w; ++x)
            b.pixels.push_back(0xFF000000u | UInt32(x * 40) << 16 | UInt32(y * 40) << 8 | 0x80);
    return b;
}

// The default of 6 x 4 is the size that tests expect when a document gives a side no size of its
// own.
std::vector<UInt8> encoded(images::Format format, SInt32 w = 6, SInt32 h = 4) {
    std::vector<UInt8> out;
    EXPECT_EQ(images::write(image(w, h), format, out), noErr);
    return out;
}

// A picture of a frame width x height (a painted rectangle).
std::vector<UInt8> pictbytes(SInt16 width, SInt16 height) {
    // Rect takes top, left, bottom, right, so the height comes before the width here.
    const Rect frame{0, 0, height, width};
    qd::PictWriter w(frame);
    w.op(0x31); // paintRect
    w.rect(frame);
    return w.finish();
}

// Holds the same bytes as pictbytes for the same size, so a test can compare written data with a
// second pictbytes call. The caller disposes the handle.
Handle picture(SInt16 width, SInt16 height) {
    const std::vector<UInt8> b = pictbytes(width, height);
    Handle h;
    EXPECT_EQ(PtrToHand(b.data(), &h, Size(b.size())), noErr);
    return h;
}

// Takes the length from the handle, so binary data is compared whole, past any zero byte.
std::string contents(Handle h) {
    return std::string(reinterpret_cast<const char*>(derefread(h)), std::size_t(GetHandleSize(h)));
}


// A base folder selects the RTFD reader, which can look up attachments there; without one the
// plain reader runs. The result is 0 or the code that ended the reading.
long readrtf(const std::string& rtf, FakeTarget& target, const FSSpec* base = nullptr) {
    Handle h = handleof(rtf);
    const long code =
        base ? RTFDReadHandleCrutch(0, 0, target, h, base) : RTFReadHandleCrutch(0, 0, target, h);
    DisposeHandle(h);
    return code;
}

// Returns what the command printed. Its exit status is dropped and a pipe that fails to open gives
// an empty string, so callers have to look for text they expect.
std::string run(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
        pclose(p);
    }
    return out;
}

// --- reading pictures -----------------------------------------------------------------

TEST(RTFPictures, SizesScalesAndTypes) {
    const std::string jpeg = hex(encoded(images::Format::jpeg));
    const std::string png = hex(encoded(images::Format::png));
    const std::string pict = hex(pictbytes(30, 20));
    // Goals are in twentieths of a point: \picwgoal2880 is 144 points, and \picscalex50 makes it
    // 72. A goal height of 100 is 5 points, at 150 percent 7.5, which is expected as 8. Without
    // goals the 6 x 4 image at 50 and 200 percent becomes 3 wide and 8 high.
    const struct {
        std::string group;
        int objects;
        // The height stands first, as in Point; neither value is looked at when objects is 0.
        SInt16 height, width;
    } cases[] = {
        {"{\\pict\\jpegblip\\picwgoal2880\\pichgoal1440 " + jpeg + "}", 1, 72, 144},
        {"{\\pict\\jpegblip\\picwgoal2880\\pichgoal1440\\picscalex50 " + jpeg + "}", 1, 72, 72},
        {"{\\pict\\pngblip\\picwgoal200\\pichgoal100\\picscaley150 " + png + "}", 1, 8, 10},
        // a side without a size of its own is the picture's (6 x 4), scaled
        {"{\\pict\\pngblip\\picwgoal200 " + png + "}", 1, 4, 10},
        {"{\\pict\\pngblip\\picscalex50\\picscaley200 " + png + "}", 1, 8, 3},
        {"{\\pict\\wmetafile8\\picw100\\pich100 0102}", 0, 0, 0},
        {"{\\*\\panose 020b0604020202020204}", 0, 0, 0},
        // "pich" counts only once the group is known to hold a picture of
        // ours: before, the picture keeps its own size
        {"{\\pict\\pich40\\picw50\\macpict " + pict + "}", 1, 20, 30},
        {"{\\pict\\macpict\\pich40\\picw50 " + pict + "}", 1, 40, 50},
    };
    for (const auto& c : cases) {
        // Only the start of the group is shown on failure, since the picture's hex digits follow.
        SCOPED_TRACE(c.group.substr(0, 60));
        FakeTarget t;
        t.allowobjects = true;
        // The letters around the group show whether exactly one placeholder was added and whether
        // any of the group leaked into the text.
        ASSERT_EQ(readrtf("{\\rtf1 a" + c.group + "b}", t), 0);
        ASSERT_EQ(int(t.objects.size()), c.objects);
        EXPECT_EQ(t.text, c.objects ? "a*b" : "ab");
        if (!c.objects) continue;
        EXPECT_EQ(t.objects[0].kind, F("PICT"));
        EXPECT_EQ(t.objects[0].offset, 1);
        EXPECT_EQ(t.objects[0].size.v, c.height);
        EXPECT_EQ(t.objects[0].size.h, c.width);
    }
}

TEST(RTFPictures, ImportedImagesKeepTheirPixelsAndMacPicturesTheirBytes) {
    FakeTarget t;
    t.allowobjects = true;
    const std::vector<UInt8> pict = pictbytes(30, 20);
    ASSERT_EQ(readrtf("{\\rtf1 {\\pict\\pngblip " + hex(encoded(images::Format::png)) +
                          "}{\\pict\\macpict " + hex(pict) + "}}",
                      t),
              0);
    ASSERT_EQ(t.objects.size(), 2u);
    Rect frame;
    QDGetPictureBounds(PicHandle(t.objects[0].data), &frame);
    // Top, left, bottom, right: the 6 x 4 image becomes a frame 4 high and 6 wide.
    EXPECT_EQ(frame, (Rect{0, 0, 4, 6}));
    // Mac picture data must arrive byte for byte, so it is compared with the source and not just
    // by its frame.
    EXPECT_EQ(contents(t.objects[1].data), std::string(pict.begin(), pict.end()));
}

// A record that holds no objects gets the document's text alone: no
// picture, and no placeholder character for one; a hyperlink's visible text
// as plain text.
TEST(RTFPictures, RecordsWithoutObjectsTakeTheTextAlone) {
    Package package;
    package.put("photo.tiff", encoded(images::Format::tiff));
    const struct {
        const char* group;
        // The expected text with "\x8E" is split before "b", which would otherwise count as a
        // digit of the escape.
        const char* text;
    } cases[] = {
        // not even damaged hex data is looked at
        {"{\\pict\\macpict 01 02 zz}", "ab"},
        {"{{\\NeXTGraphic photo.tiff \\width20}\xAC}", "ab"},
        {"{{\\NeXTGraphic photo.tiff \\width20}\\'ac}", "ab"},
        {"{\\field{\\*\\fldinst{HYPERLINK \"http://a.b/\"}}{\\fldrslt click here}} and", "aclick here andb"},
        // converted as body text is (Windows Latin-1 \'e9 is Mac Roman 0x8E)
        {"{\\field{\\*\\fldinst{HYPERLINK \"x\"}}{\\fldrslt \\'e9t\\'e9}}", "a\x8Et\x8E" "b"},
        // other fields keep nothing of their result, as with objects
        {"{\\field{\\*\\fldinst{PAGE }}{\\fldrslt 12}}", "ab"},
        // a link whose result is a picture has no text to show
        {"{\\field{\\*\\fldinst{HYPERLINK \"x\"}}{\\fldrslt {{\\NeXTGraphic photo.tiff }\xAC}}}", "ab"},
    };
    // Each case runs without and with the package. As photo.tiff does exist in it, the picture is
    // missing because the target takes no objects and not because the file was not found.
    const FSSpec* const bases[] = {nullptr, &package.spec};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.group);
        for (const FSSpec* base : bases) {
            FakeTarget t;
            EXPECT_EQ(readrtf(std::string("{\\rtf1\\ansi a") + c.group + "b}", t, base), 0);
            EXPECT_EQ(t.text, c.text);
            EXPECT_TRUE(t.objects.empty());
        }
    }
    // The counterpart to the first case: once objects are allowed the hex data is read, and the
    // space between 01 and 02, the one character there that is no hex digit, ends the reading with
    // an error.
    FakeTarget objects;
    objects.allowobjects = true;
    EXPECT_EQ(readrtf("{\\rtf1 a{\\pict\\macpict 01 02}b}", objects), rtfBadHexDigit);
}

// The link's text takes the font and size its result asked for; the text
// after it is back in the document's own.
TEST(RTFLinks, WithoutObjectsTheTextTakesTheResultsFontAndSize) {
    // allowobjects stays unset, so the link arrives as characters and its font and size show up as
    // an ordinary attribute set.
    FakeTarget t;
    ASSERT_EQ(readrtf("{\\rtf1{\\fonttbl{\\f0 Times;}{\\f1 Courier;}}\\f0\\fs24 "
                      "{\\field{\\*\\fldinst{HYPERLINK \"x\"}}{\\fldrslt\\f1\\fs20 link}}after}",
                      t),
              0);
    EXPECT_EQ(t.text, "linkafter");
    SInt16 courier = 0, times = 0;
    Str255 c = {7, 'C', 'o', 'u', 'r', 'i', 'e', 'r'}, m = {5, 'T', 'i', 'm', 'e', 's'};
    // Font numbers are asked for by name, as they need not be the \f numbers of the document.
    // Str255 holds its length in the first byte.
    GetFNum(c, &courier);
    GetFNum(m, &times);
    // Stops the test before the next line would index in front of the first set.
    ASSERT_GE(t.sets.size(), 2u);
    const rtftest::AttributeSet& link = t.sets[t.sets.size() - 2];
    const rtftest::AttributeSet& after = t.sets.back();
    EXPECT_EQ(link.get<SInt16>(F("font")), courier);
    // \fs counts half points and Fixed has 16 fraction bits: \fs20 is 10 points, stored as 10 <<
    // 16, and \fs24 gives 12 << 16 for the text after the link.
    EXPECT_EQ(link.get<Fixed>(F("ptsz")), 10 << 16);
    EXPECT_EQ(after.get<SInt16>(F("font")), times);
    EXPECT_EQ(after.get<Fixed>(F("ptsz")), 12 << 16);
}

TEST(RTFPictures, DamagedImageDataEndsTheDocument) {
    FakeTarget t;
    t.allowobjects = true;
    // The digits are valid hex, so the error comes from decoding them as a JPEG image. It fails
    // the whole read instead of just dropping the picture.
    EXPECT_EQ(readrtf("{\\rtf1 a{\\pict\\jpegblip 00112233}b}", t), imageDataErr);
    EXPECT_TRUE(t.objects.empty());
}

// --- hyperlink fields --------------------------------------------------------------------

TEST(RTFLinks, FieldsBecomeTextLinks) {
    const struct {
        const char* field;
        const char* address; // null: no link
        const char* text;
    } cases[] = {
        {"{\\field{\\*\\fldinst{HYPERLINK \"http://a.b/\"}}{\\fldrslt Hi}}", "http://a.b/", "Hi"},
        // no closing quote: the address runs to the end of the instruction
        {"{\\field{\\*\\fldinst{HYPERLINK \"http://a.b/}}{\\fldrslt Hi}}", "http://a.b/", "Hi"},
        // switches after the address are no part of it
        {"{\\field{\\*\\fldinst{HYPERLINK \"x\" \\\\o \"tip\"}}{\\fldrslt T}}", "x", "T"},
        // escaped bytes of the result are taken as they are
        {"{\\field{\\*\\fldinst{HYPERLINK \"x\"}}{\\fldrslt a\\'e9\\{}}", "x", "a\xE9{"},
        // other fields are dropped with their result
        {"{\\field{\\*\\fldinst{PAGE }}{\\fldrslt 12}}", nullptr, nullptr},
        // a link without a result inserts nothing
        {"{\\field{\\*\\fldinst{HYPERLINK \"x\"}}}", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        FakeTarget t;
        t.allowobjects = true;
        ASSERT_EQ(readrtf(std::string("{\\rtf1\\ansi a") + c.field + "b}", t), 0);
        if (!c.address) {
            // Neither the instruction nor the result may leave a character behind, and the text
            // after the field goes on as usual.
            EXPECT_EQ(t.text, "ab");
            EXPECT_TRUE(t.objects.empty());
            continue;
        }
        EXPECT_EQ(t.text, "a*b");
        ASSERT_EQ(t.objects.size(), 1u);
        EXPECT_EQ(t.objects[0].kind, F("TLnk"));
        const Handle record = t.objects[0].data;
        // The record has the same size however long the address and text are, because these are
        // handles of their own, which linkpart follows.
        ASSERT_EQ(GetHandleSize(record), 20);
        EXPECT_EQ(contents(record).substr(0, 4), "TLnk");
        EXPECT_EQ(FakeTarget::linkpart(record, &RTFLinkRecord::address), c.address);
        EXPECT_EQ(FakeTarget::linkpart(record, &RTFLinkRecord::data), c.text);
        EXPECT_EQ(FakeTarget::linkpart(record, &RTFLinkRecord::type), "<none>");
    }
}

TEST(RTFLinks, TheLinkRunTakesTheResultsFontAndSize) {
    FakeTarget t;
    t.allowobjects = true;
    ASSERT_EQ(readrtf("{\\rtf1{\\fonttbl{\\f0 Times;}{\\f1 Courier;}}\\f0\\fs24 "
                      "{\\field{\\*\\fldinst{HYPERLINK \"x\"}}{\\fldrslt\\f1\\fs21 link}}}",
                      t),
              0);
    ASSERT_EQ(t.objects.size(), 1u);
    // No text follows the link here, so its attributes are the last set; in the test without
    // objects they are the last but one.
    const rtftest::AttributeSet& last = t.sets.back();
    SInt16 courier = 0;
    Str255 name = {7, 'C', 'o', 'u', 'r', 'i', 'e', 'r'};
    GetFNum(name, &courier);
    EXPECT_EQ(last.get<SInt16>(F("font")), courier);
    EXPECT_EQ(last.get<Fixed>(F("ptsz")), 10 << 16); // whole points of 10.5
}

// --- attachments ---------------------------------------------------------------------------

TEST(RTFAttachments, PicturesOfThePackageByName) {
    Package package;
    package.put("photo.tiff", encoded(images::Format::tiff, 5, 3));
    package.put("shot.png", encoded(images::Format::png, 4, 2));
    package.put("lower.tif", encoded(images::Format::tiff));
    package.put("caps.TIFF", encoded(images::Format::tiff));
    package.put("caps.tiff", encoded(images::Format::tiff));  // what the lower-cased name finds
    // photo.tiff is 5 x 3 and shot.png 4 x 2, while the other files have the default 6 x 4, so the
    // size of the object tells which file was read.
    const struct {
        const char* name;
        SInt16 height, width; // 0: nothing inserted
    } cases[] = {
        {"Photo.tiff", 3, 5},                              // looked up lower-cased
        {"shot.png", 2, 4},       {"lower.tif", 0, 0},     // only ".tiff" names a TIFF picture
        {"caps.TIFF", 0, 0},                               // endings are compared as written
        {"missing.tiff", 0, 0},   {"../photo.tiff", 0, 0}, // never a file outside the package
        {"sub/photo.tiff", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeTarget t;
        t.allowobjects = true;
        // \width100 \height60 would be 5 x 3 points for every name. As shot.png still comes out 4
        // wide and 2 high, the size is taken from the file.
        const std::string doc =
            std::string("{\\rtf1 a{{\\NeXTGraphic ") + c.name + " \\width100 \\height60}\xAC}b}";
        ASSERT_EQ(readrtf(doc, t, &package.spec), 0);
        if (!c.height) {
            EXPECT_EQ(t.text, "ab"); // the placeholder is skipped all the same
            EXPECT_TRUE(t.objects.empty());
            continue;
        }
        EXPECT_EQ(t.text, "a*b");
        ASSERT_EQ(t.objects.size(), 1u);
        EXPECT_EQ(t.objects[0].kind, F("PICT"));
        EXPECT_EQ(t.objects[0].size.v, c.height);
        EXPECT_EQ(t.objects[0].size.h, c.width);
        // The object remembers the name used for the lookup and not the one in the document:
        // "Photo.tiff" is kept as "photo.tiff".
        std::string lower = c.name;
        for (char& ch : lower) ch = char(std::tolower(ch));
        EXPECT_EQ((t.objects[0].properties[{F("OEDE"), F("pnam")}]), lower);
    }
    // Read into the middle of a text, the picture there gets its name.
    FakeTarget middle;
    middle.allowobjects = true;
    middle.text = "XY";
    Handle h = handleof("{\\rtf1 {{\\NeXTGraphic photo.tiff }\xAC}}");
    // Called directly because the readrtf helper always reads at offset 0. At offset 1 the name
    // would end up on the wrong position if it were set relative to the start of the document.
    ASSERT_EQ(RTFDReadHandleCrutch(1, 1, middle, h, &package.spec), 0);
    DisposeHandle(h);
    EXPECT_EQ(middle.text, "X*Y");
    ASSERT_EQ(middle.objects.size(), 1u);
    EXPECT_EQ((middle.objects[0].properties[{F("OEDE"), F("pnam")}]), "photo.tiff");
    // From a handle without a package nothing is looked up.
    FakeTarget t;
    t.allowobjects = true;
    ASSERT_EQ(readrtf("{\\rtf1 a{{\\NeXTGraphic photo.tiff \\width100}\xAC}b}", t), 0);
    EXPECT_EQ(t.text, "ab");
}

TEST(RTFAttachments, LinksOutOfThePackageAreNotFollowed) {
    // The second folder stands for a place outside the package that has a real, readable TIFF, so
    // a missing object cannot be put down to a missing file.
    Package package, outside;
    outside.put("secret.tiff", encoded(images::Format::tiff));
    ASSERT_EQ(
        symlink((outside.path + "/secret.tiff").c_str(), (package.path + "/out.tiff").c_str()), 0);
    package.put("real.tiff", encoded(images::Format::tiff));
    // A relative target is resolved from the folder of the link, so this one stays inside the
    // package.
    ASSERT_EQ(symlink("real.tiff", (package.path + "/in.tiff").c_str()), 0);
    for (const char* name : {"out.tiff", "in.tiff"}) {
        SCOPED_TRACE(name);
        FakeTarget t;
        t.allowobjects = true;
        ASSERT_EQ(
            readrtf(std::string("{\\rtf1 {{\\NeXTGraphic ") + name + " }\xAC}}", t, &package.spec),
            0);
        // What counts is where a link ends, not that it is one: in.tiff gives its picture and
        // out.tiff nothing. Both reads still return 0.
        EXPECT_EQ(t.objects.size(), std::string(name) == "in.tiff" ? 1u : 0u);
    }
}

TEST(RTFAttachments, AnAttachmentInALinkIsAnImageLink) {
    Package package;
    // Kept for the comparison below: an image link carries the bytes of the file as they are,
    // where an attachment outside a link becomes a PICT.
    const std::vector<UInt8> jpeg = encoded(images::Format::jpeg);
    package.put("pic.jpg", jpeg);
    FakeTarget t;
    t.allowobjects = true;
    ASSERT_EQ(readrtf("{\\rtf1 {\\field{\\*\\fldinst{HYPERLINK \"http://x/\"}}{\\fldrslt "
                      "{{\\NeXTGraphic Pic.JPG \\width20 \\height20}\xAC}}}}",
                      t, &package.spec),
              0);
    ASSERT_EQ(t.objects.size(), 1u); // no text link besides
    const Handle record = t.objects[0].data;
    // The same attachment group gives a different kind of object inside a field's result than in
    // body text.
    EXPECT_EQ(t.objects[0].kind, F("ILnk"));
    EXPECT_EQ(contents(record).substr(0, 4), "ILnk");
    EXPECT_EQ(FakeTarget::linkpart(record, &RTFLinkRecord::data),
              std::string(jpeg.begin(), jpeg.end()));
    EXPECT_EQ(FakeTarget::linkpart(record, &RTFLinkRecord::address), "http://x/");
    EXPECT_EQ(FakeTarget::linkpart(record, &RTFLinkRecord::type), "JPEG");
    // The lower-cased name of the lookup is kept here too, but in the link record and not as a
    // property of the object.
    EXPECT_EQ(FakeTarget::linkpart(record, &RTFLinkRecord::name), "pic.jpg");
}

// --- writing -----------------------------------------------------------------------------------

// A text "Q*Z" whose middle byte is its own run holding the object.
FakeTarget withobject(const RTFObject& object) {
    FakeTarget t;
    t.text = "Q*Z";
    t.runstarts = {0, 1, 2};
    // The data handle of the entry stays empty; the handles to be written are found only in the
    // RTFObject at its end. The offset 1 has to match the run that starts there.
    t.objects.push_back({object.kind, Handle(), object.size, 1, {}, object});
    return t;
}

// Writes the whole text and checks for success itself. With a package the writer is set up by
// hand, and its base directory and attachments flag must be in place before Write.
std::string written(FakeTarget& t, const FSSpec* package = nullptr) {
    Handle out = NewHandle(0);
    long code;
    if (package) {
        RTFWriter writer(0, t.TextLength(), t);
        writer.SetBaseDirectory(*package);
        writer.attachments = true;
        RTFHandleOutputStream stream(out);
        try {
            writer.Write(stream, 0);
            code = 0;
        } catch (const RTFException& e) {
            // Write reports failure by throwing, the handle entry point by its result. Turning the
            // exception into a code lets both end in the same check.
            code = e.code;
        }
    } else {
        code = RTFWriteHandleCrutch(0, t.TextLength(), t, out, nullptr, 0);
    }
    EXPECT_EQ(code, 0);
    const std::string s = contents(out);
    DisposeHandle(out);
    return s;
}

// Builds an object as a field reports it: kind Iota, with linkkind telling what it holds. Address
// and name stay unset for the test to fill in. The handles are only borrowed, so the test disposes
// them after its last use.
RTFObject object(FourCharCode linkkind, Handle data, Point size = {0, 0}) {
    RTFObject o;
    o.kind = F("Iota");
    o.linkkind = linkkind;
    o.data = data;
    o.size = size;
    return o;
}

TEST(RTFWriterObjects, PicturesWithTheirScales) {
    // The scale is the object's size in percent of the picture's frame: 100 of 200 gives 50. An
    // empty frame has nothing to divide by, and 100 is written.
    const struct {
        SInt16 framew, frameh, w, h;
        const char* keywords;
    } cases[] = {
        {200, 100, 100, 50, "\\pict\\macpict\\picw200\\pich100\\picscalex50\\picscaley50 "},
        {30, 20, 30, 20, "\\pict\\macpict\\picw30\\pich20\\picscalex100\\picscaley100 "},
        {0, 0, 10, 10, "\\pict\\macpict\\picw0\\pich0\\picscalex100\\picscaley100 "}, // empty frame
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keywords);
        Handle pict = picture(c.framew, c.frameh);
        // Point takes the vertical part first.
        FakeTarget t = withobject(object(F("PICT"), pict, Point{c.h, c.w}));
        const std::string rtf = written(t);
        const std::size_t at = rtf.find(std::string("{") + c.keywords);
        ASSERT_NE(at, std::string::npos) << rtf;
        std::string data;
        // The writer's digits are upper case, so the lower-case hex helper does not fit here.
        for (UInt8 b : pictbytes(c.framew, c.frameh)) {
            char two[3];
            std::snprintf(two, sizeof two, "%02X", b);
            data += two;
        }
        // The 1 added to the position skips the opening brace. The one added to the length takes
        // in the closing brace, which proves that no data follows the picture's bytes.
        EXPECT_EQ(rtf.substr(at + 1 + std::strlen(c.keywords), data.size() + 1), data + "}");
        // Read again: the same picture at the same size.
        FakeTarget back;
        back.allowobjects = true;
        ASSERT_EQ(readrtf(rtf, back), 0);
        ASSERT_EQ(back.objects.size(), 1u);
        EXPECT_EQ(contents(back.objects[0].data), contents(pict));
        // For the empty frame the keywords say 0 x 0 at 100 percent, which holds no trace of the
        // 10 x 10 object, so just the bytes are compared.
        if (c.framew) {
            EXPECT_EQ(back.objects[0].size.v, c.h);
            EXPECT_EQ(back.objects[0].size.h, c.w);
        }
        DisposeHandle(pict);
    }
}

TEST(RTFWriterObjects, LinksAndOtherKinds) {
    // The third text holds the characters that need care in RTF or in a quoted address: a quote,
    // both braces and a backslash.
    Handle text = handleof("T"), address = handleof("A"), odd = handleof("a\"b{c}\\d");
    Handle pict = picture(8, 4);
    RTFObject textlink = object(F("TLnk"), text);
    textlink.address = address;
    RTFObject noaddress = object(F("TLnk"), text);
    RTFObject escaped = object(F("TLnk"), odd);
    escaped.address = odd;
    RTFObject imagelink = object(F("ILnk"), pict);
    imagelink.address = address;
    RTFObject anchor = object(F("ALnk"), text);
    RTFObject foreign = object(F("TLnk"), text);
    // The linkkind alone does not make a link: with a kind other than Iota the object is expected
    // to write nothing.
    foreign.kind = F("PICT");
    // A quote would end the quoted address, so there it becomes %22, while in the visible text it
    // stays as it is. Braces and backslashes get a backslash in both places.
    const struct {
        RTFObject o;
        std::string expected; // between "Q" and "Z"
    } cases[] = {
        {textlink, "{\\field{\\*\\fldinst{HYPERLINK \"A\"}}{\\fldrslt T}}"},
        {noaddress, "T"}, // written plainly, the document stays balanced
        {escaped,
         "{\\field{\\*\\fldinst{HYPERLINK \"a%22b\\{c\\}\\\\d\"}}{\\fldrslt a\"b\\{c\\}\\\\d}}"},
        {imagelink,
         "{\\field{\\*\\fldinst{HYPERLINK \"A\"}}{\\fldrslt {\\pict\\macpict\\picw8\\pich4 " +
             std::string() + "}}}"},
        {anchor, ""},
        {foreign, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        FakeTarget t = withobject(c.o);
        const std::string rtf = written(t);
        // The Q is the first character after the space that ends the last keyword, and the last
        // "Z}" closes the document. What lies between them was written for the object alone.
        const std::size_t a = rtf.find(" Q"), b = rtf.rfind("Z}");
        ASSERT_NE(a, std::string::npos);
        std::string between = rtf.substr(a + 2, b - a - 2);
        if (c.o.linkkind == F("ILnk")) {
            // the picture's bytes are checked elsewhere
            const std::size_t data = between.find("\\pich4 ") + 7;
            // The 7 is the length of "\pich4 " with its space. Hex digits contain no brace, so the
            // first one found closes the picture and is kept for the comparison.
            between.erase(data, between.find('}', data) - data);
        }
        EXPECT_EQ(between, c.expected);
        // Whatever was written reads again without error.
        FakeTarget back;
        back.allowobjects = true;
        Handle h = handleof(rtf);
        // This catches unbalanced braces, which the comparison of the middle part would not show
        // for the document as a whole.
        EXPECT_EQ(RTFReadHandleCrutch(0, 0, back, h), 0);
        DisposeHandle(h);
    }
    // The cases share these handles, so they can go only after the last one has been written.
    for (Handle h : {text, address, odd, pict}) DisposeHandle(h);
}

TEST(RTFWriterObjects, LinksReadBackAsTheyWere) {
    // The quotes and the backslash in the address, and the braces in the text, have to pass
    // through the writer's escaping and the reader's undoing of it.
    Handle text = handleof("see {this}"), address = handleof("http://x.y/?a=\"1\"&b=\\2");
    RTFObject link = object(F("TLnk"), text);
    link.address = address;
    FakeTarget t = withobject(link);
    const std::string rtf = written(t);
    FakeTarget back;
    back.allowobjects = true;
    ASSERT_EQ(readrtf(rtf, back), 0);
    ASSERT_EQ(back.objects.size(), 1u);
    // The escapes for the braces are removed again by the reader, so the text is the original one.
    EXPECT_EQ(FakeTarget::linkpart(back.objects[0].data, &RTFLinkRecord::data), "see {this}");
    // The address does not come back quite the same: the writer makes "1" into %221%22 and the
    // reader leaves that alone. The backslash was escaped in RTF and is a single one again.
    EXPECT_EQ(FakeTarget::linkpart(back.objects[0].data, &RTFLinkRecord::address),
              "http://x.y/?a=%221%22&b=\\2");
    DisposeHandle(text);
    DisposeHandle(address);
}

TEST(RTFWriterObjects, PackagesGetTIFFFilesAndImageBytes) {
    Package package;
    package.put("picture2.tiff", {1, 2, 3}); // overwritten by a picture
    package.put("kept.jpg", {9, 9, 9});      // an image link's file stays
    Handle p1 = picture(20, 10), p2 = picture(8, 4), jpeg = handleof("JPEGDATA"),
           address = handleof("u");
    // This picture also gets the name BIG.TIFF as a property further down. It is still expected as
    // picture2.tiff, so the property does not decide the file's name.
    RTFObject named = object(F("PICT"), p2, Point{4, 8});
    RTFObject link = object(F("ILnk"), jpeg, Point{3, 5});
    link.address = address;
    // The copy shares the data and address handles with link. Only its name is a handle of its
    // own, so the list at the end disposes each handle once.
    RTFObject keptlink = link;
    keptlink.name = handleof("kept.jpg");
    FakeTarget t;
    // Every character is a run of its own, with the objects at the even offsets 0, 2, 4 and 6.
    t.text = "*x*y*z*";
    t.runstarts = {0, 1, 2, 3, 4, 5, 6};
    t.objects.push_back(
        {F("Iota"), Handle(), {10, 20}, 0, {}, object(F("PICT"), p1, Point{10, 20})});
    t.objects.push_back(
        {F("Iota"), Handle(), {4, 8}, 2, {{{F("ZIZI"), F("pnam")}, "BIG.TIFF"}}, named});
    t.objects.push_back({F("Iota"), Handle(), {3, 5}, 4, {}, link});
    t.objects.push_back({F("Iota"), Handle(), {3, 5}, 6, {}, keptlink});
    const std::string rtf = written(t, &package.spec);
    // Sizes are written in twentieths of a point: 20 x 10 becomes \width400 \height200.
    EXPECT_NE(rtf.find("{{\\*\\NeXTGraphic picture1.tiff \\width400\\height200}\xAC}"),
              std::string::npos)
        << rtf;
    EXPECT_NE(rtf.find("{{\\*\\NeXTGraphic picture2.tiff \\width160\\height80}\xAC}"),
              std::string::npos);
    EXPECT_NE(rtf.find("{\\field{\\*\\fldinst{HYPERLINK \"u\"}}{\\fldrslt "
                       "{{\\NeXTGraphic picture3.tiff \\width100 \\height60 \\noorient}\xAC}}}"),
              std::string::npos);
    EXPECT_NE(rtf.find("{{\\NeXTGraphic kept.jpg \\width100 \\height60 \\noorient}\xAC}}}"),
              std::string::npos);
    // The unnamed image link takes the next number after the two pictures. Its name ends in .tiff
    // whatever the data is, since the bytes are copied and not converted.
    const std::vector<UInt8> copied = package.get("picture3.tiff");
    EXPECT_EQ(std::string(copied.begin(), copied.end()),
              "JPEGDATA"); // the image link's bytes unchanged
    // Had the link's data been written, the file would now hold JPEGDATA. A link with a name just
    // refers to the file already there.
    EXPECT_EQ(package.get("kept.jpg"), (std::vector<UInt8>{9, 9, 9}));
    images::PixelBuffer read;
    // The three bytes put there at the start are no TIFF, so decoding an 8 x 4 image shows that
    // the file was replaced.
    EXPECT_EQ(images::readtiff(package.get("picture2.tiff"), read), noErr);
    EXPECT_EQ(read.width, 8);
    EXPECT_EQ(read.height, 4);
    // Error output is merged in, so that a failing check prints why the tool gave no sizes.
    const std::string info = run("tiffinfo '" + package.path + "/picture1.tiff' 2>&1");
    EXPECT_NE(info.find("Image Width: 20 Image Length: 10"), std::string::npos) << info;

    // The package reads back: pictures by their files, the link by its attachment.
    FakeTarget back;
    back.allowobjects = true;
    ASSERT_EQ(readrtf(rtf, back, &package.spec), 0);
    ASSERT_EQ(back.objects.size(), 4u);
    EXPECT_EQ(back.text, "*x*y*z*");
    // picture3.tiff holds JPEGDATA, which is no image, and still gives an ILnk: the attachment of
    // a link is carried as bytes without being decoded.
    const FourCharCode kinds[] = {F("PICT"), F("PICT"), F("ILnk"), F("ILnk")};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(back.objects[std::size_t(i)].kind, kinds[i]);
    EXPECT_EQ(back.objects[0].size.v, 10);
    EXPECT_EQ(back.objects[0].size.h, 20);
    for (Handle h : {p1, p2, jpeg, address, keptlink.name}) DisposeHandle(h);
}

// An RTFD package written through the file entry point: its TXT.rtf gives
// the text to another program's reader, its pictures are TIFF files.
TEST(RTFWriterObjects, PackageFileReadByOtherTools) {
    if (std::system("command -v unrtf >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "unrtf is not installed";
    Package package;
    package.put("TXT.rtf", {});
    // The empty TXT.rtf was put in place first because FSPathMakeRef can refer only to a file that
    // exists.
    Handle pict = picture(12, 6);
    FakeTarget t;
    t.text = "Before * after\rline two";
    // "Before " has 7 characters, so the object's run starts at 7 and the text goes on at 8.
    t.runstarts = {0, 7, 8};
    t.objects.push_back(
        {F("Iota"), Handle(), {6, 12}, 7, {}, object(F("PICT"), pict, Point{6, 12})});
    FSRef ref;
    const std::string path = package.path + "/TXT.rtf";
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr), noErr);
    SInt16 fork = 0;
    ASSERT_EQ(FSOpenFork(&ref, 0, nullptr, fsRdWrPerm, &fork), noErr);
    // The text goes into the open fork, while the folder tells the writer where to put the picture
    // files.
    EXPECT_EQ(RTFWriteFileCrutch(0, t.TextLength(), t, F("RTFD"), fork, &package.spec, nullptr), 0);
    (void)FSCloseFork(fork);
    EXPECT_TRUE(package.has("picture1.tiff"));
    const std::string out = run("unrtf --text '" + path + "' 2>/dev/null");
    const auto body = out.find("-----------------\n");
    // unrtf prints a dashed line below its own heading, so finding it shows that the conversion
    // got past the heading.
    ASSERT_NE(body, std::string::npos) << out;
    EXPECT_NE(out.find("Before"), std::string::npos) << out;
    EXPECT_NE(out.find("after"), std::string::npos) << out;
    EXPECT_NE(out.find("line two"), std::string::npos) << out;
    // Read again through the file entry point, the package's pictures found.
    FakeTarget back;
    back.allowobjects = true;
    // Opened anew for reading, so the reader starts at the beginning of the fork and not where
    // writing stopped.
    ASSERT_EQ(FSOpenFork(&ref, 0, nullptr, fsRdPerm, &fork), noErr);
    EXPECT_EQ(RTFReadFileCrutch(0, 0, back, fork, &package.spec), 0);
    (void)FSCloseFork(fork);
    EXPECT_EQ(back.text, t.text + "\r"); // a file ends with its last paragraph
    ASSERT_EQ(back.objects.size(), 1u);
    EXPECT_EQ(back.objects[0].size.v, 6);
    EXPECT_EQ(back.objects[0].size.h, 12);
    // tiffinfo is optional here: without it this last check is left out and the rest of the test
    // still counts.
    if (std::system("command -v tiffinfo >/dev/null 2>&1") == 0) {
        const std::string info = run("tiffinfo '" + package.path + "/picture1.tiff' 2>&1");
        EXPECT_NE(info.find("Image Width: 12 Image Length: 6"), std::string::npos) << info;
    }
    DisposeHandle(pict);
}

} // namespace
