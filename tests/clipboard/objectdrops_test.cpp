// Drops on a card window of the Tour world, handed to the application's
// tracking and receive handlers as the drag layer hands them: in the
// pointer tool each item becomes a part (copies of dragged parts, fields of
// text, graphics of pictures, 10 pixels apart); picture files read by type.
// And what an object drag promises: its text, style runs and reference.
#include "tests/card/authoringworld.h"
#include "tests/support/testsupport.h"

#include "card/fieldactivation.h"
#include "clipboard/dragfavorites.h"
#include "clipboard/dragflavors.h"
#include "clipboard/draghandlers.h"
#include "clipboard/dragstate.h"
#include "platform/drag.h"
#include "platform/images.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "properties/pictures.h"
#include "storage/dupe.h"
#include "storage/fieldtext.h"
#include "script/objread.h"
#include "textengine/we.h"
#include "textengine/weobjects.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace authoring;

class ObjectDrops : public AuthoringWorld {
protected:
    DragRef drag;
    void SetUp() override {
        AuthoringWorld::SetUp();
        veldrag::reset();
        opencard({{0, 20, "Box"}, {2, 21, "Words", "", "abc"}}, {"newField", "newGraphic", "mouseDrop"});
        settool(601);
        mainglobals.allowautoflavors = 1;
        mainglobals.lockmessages = 0;
        ASSERT_EQ(NewDrag(&drag), noErr);
    }
    void TearDown() override {
        DisposeDrag(drag);
        clearDragVars();
        veldrag::reset();
        AuthoringWorld::TearDown();
    }
    // Tracks the drag into the card window and drops it at the local point.
    OSErr dropat(Point at) {
        const WindowRef window = mainglobals.curwind.window;
        veldrag::setmouse(drag, toglobal(at));
        (void)MyDefaultTrackingHandler(kDragTrackingEnterHandler, window, nullptr, drag);
        (void)MyDefaultTrackingHandler(kDragTrackingEnterWindow, window, nullptr, drag);
        return MyDefaultReceiveHandler(window, nullptr, drag);
    }
    // Tracks the drag over the local point as the drag layer does (the
    // in-window step is where the browse tool picks its target), then drops it.
    OSErr trackanddropat(Point at) {
        const WindowRef window = mainglobals.curwind.window;
        veldrag::setmouse(drag, toglobal(at));
        (void)MyDefaultTrackingHandler(kDragTrackingEnterHandler, window, nullptr, drag);
        (void)MyDefaultTrackingHandler(kDragTrackingEnterWindow, window, nullptr, drag);
        (void)MyDefaultTrackingHandler(kDragTrackingInWindow, window, nullptr, drag);
        return MyDefaultReceiveHandler(window, nullptr, drag);
    }
    // A picture of a filled rectangle of the size.
    static Handle picture(SInt16 width, SInt16 height) {
        const Rect frame{0, 0, height, width};
        GWorldPtr world = nullptr;
        EXPECT_EQ(NewGWorld(&world, 32, &frame, CTabHandle{}, GDHandle{}, 0), noErr);
        PicHandle p;
        {
            PortGuard guard(world);
            p = OpenPicture(&frame);
            PaintRect(&frame);
            ClosePicture();
        }
        DisposeGWorld(world);
        return Handle(p.id);
    }
    void addpicture(DragItemRef item, SInt16 width, SInt16 height) {
        Handle p = picture(width, height);
        EXPECT_EQ(AddDragItemFlavor(drag, item, FOUR_CHAR_CODE("PICT"), derefread(p), GetHandleSize(p), 0), noErr);
        DisposeHandle(p);
    }
    std::string fieldtext(SInt16 n) {
        packedview v;
        const spot s = part(n);
        if (!readpacked(s.contents, &v)) return "<none>";
        return std::string(reinterpret_cast<const char*>(v.text), std::size_t(v.length));
    }
    // The card's script, its lines joined with return.
    OSErr setcardscript(const std::string& script, const std::string& object = "this card") {
        std::string quoted = "\"";
        for (char c : script) quoted += c == '\r' ? std::string("\" & return & \"") : std::string(1, c);
        return run("set the script of " + object + " to " + quoted + "\"");
    }
    objread refto(SInt16 n, UInt16 kind = objpart) {
        objread ref{};
        ref.kind = kind;
        ref.location = mainglobals.curwind;
        ref.partlist = cardparts();
        ref.partindex = n;
        ref.partowner = UInt32(mainglobals.curwind.cardrec);
        return ref;
    }
};

TEST_F(ObjectDrops, TextBecomesAScrollingFieldCentredOnTheDrop) {
    ASSERT_EQ(AddDragItemFlavor(drag, DragItemRef(1), FOUR_CHAR_CODE("TEXT"), "one\rtwo", 7, 0), noErr);
    const SInt16 before = count();
    EXPECT_EQ(dropat(pt(200, 150)), noErr);
    ASSERT_EQ(count(), before + 1);
    const spot s = part(before);
    EXPECT_EQ(s.style, 301);
    EXPECT_EQ(s.cls, 2);
    // 200 by 100 around the point, outset by the pen.
    EXPECT_EQ(s.rect.left, 100 - mainglobals.penwidth);
    EXPECT_EQ(s.rect.top, 100 - mainglobals.penheight);
    EXPECT_EQ(s.rect.right, 300 + mainglobals.penwidth);
    EXPECT_EQ(s.rect.bottom, 200 + mainglobals.penheight);
    EXPECT_EQ(fieldtext(before), "one\rtwo");
    EXPECT_NE(takelog().find("newField"), std::string::npos);
}

TEST_F(ObjectDrops, ThreePicturesMakeThreeGraphicsTenPixelsApart) {
    for (UInt32 item = 1; item <= 3; ++item) addpicture(DragItemRef(item), 40, 20);
    const SInt16 before = count();
    EXPECT_EQ(dropat(pt(200, 150)), noErr);
    ASSERT_EQ(count(), before + 3);
    for (SInt16 n = 0; n < 3; ++n) {
        const spot s = part(SInt16(before + n));
        EXPECT_EQ(s.style, 100) << n;
        EXPECT_EQ(s.cls, 0) << n;
        const SInt16 w = SInt16(40 + 2 * mainglobals.penwidth), h = SInt16(20 + 2 * mainglobals.penheight);
        EXPECT_EQ(s.rect.left, 200 - w / 2 + 10 * n) << n;
        EXPECT_EQ(s.rect.top, 150 - h / 2 + 10 * n) << n;
        // Installing the picture fits the graphic to it.
        EXPECT_EQ(s.rect.right - s.rect.left, 40) << n;
        EXPECT_TRUE(s.alts) << "the picture is the graphic's data";
    }
}

TEST_F(ObjectDrops, DraggedPartsAreClonedWithNewIdsAndSelected) {
    const objread ref = refto(0);
    ASSERT_EQ(AddDragItemFlavor(drag, DragItemRef(1), FOUR_CHAR_CODE("MDOX"), &ref, Size(sizeof ref), flavorSenderOnly), noErr);
    const spot source = part(0);
    mainglobals.event.where = toglobal(pt(10, 10));  // the click that began the drag
    const SInt16 before = count();
    EXPECT_EQ(dropat(pt(40, 30)), noErr);
    ASSERT_EQ(count(), before + 1);
    const spot copy = part(before);
    EXPECT_NE(copy.id, source.id);
    EXPECT_EQ(copy.select, 1);
    // Moved as the pointer moved.
    EXPECT_EQ(copy.rect.left, source.rect.left + 30);
    EXPECT_EQ(copy.rect.top, source.rect.top + 20);
    EXPECT_EQ(mainglobals.dropped, 1);
}

TEST_F(ObjectDrops, TheCardsVerdictDecidesBeforeAnythingIsMade) {
    struct row {
        const char* handler;
        OSErr answer;
        SInt16 added;
    } rows[] = {
        {"on mouseDrop\raccept drop\rend mouseDrop\r", noErr, 1},
        {"on mouseDrop\rignore drop\rend mouseDrop\r", noErr, 0},
        {"on mouseDrop\rreturn true\rend mouseDrop\r", noErr, 0},
        {"on mouseDrop\rreturn false\rend mouseDrop\r", noErr, 1},
        {"on mouseDrop\rrefuse drop\rend mouseDrop\r", dragNotAcceptedErr, 0},
    };
    ASSERT_EQ(AddDragItemFlavor(drag, DragItemRef(1), FOUR_CHAR_CODE("TEXT"), "x", 1, 0), noErr);
    for (const row& r : rows) {
        ASSERT_EQ(setcardscript(r.handler), 0);
        const SInt16 before = count();
        EXPECT_EQ(dropat(pt(200, 150)), r.answer) << r.handler;
        EXPECT_EQ(count() - before, r.added) << r.handler;
    }
}

TEST_F(ObjectDrops, FavouritesOfTheCardTakeFlavoursNothingElseKnows) {
    ASSERT_EQ(AddDragItemFlavor(drag, DragItemRef(1), FOUR_CHAR_CODE("ABCD"), "x", 1, 0), noErr);
    mainglobals.allowfavorites = 1;
    EXPECT_EQ(dropat(pt(200, 150)), dragNotAcceptedErr);
    ASSERT_EQ(run("define \"favoriteFlavors\" of this card"), 0);
    ASSERT_EQ(run("set the favoriteFlavors of this card to \"****\""), 0);
    const SInt16 before = count();
    EXPECT_EQ(dropat(pt(200, 150)), noErr);
    EXPECT_EQ(count(), before);  // the script reads it; nothing is made
    mainglobals.allowfavorites = 0;
    EXPECT_EQ(dropat(pt(200, 150)), dragNotAcceptedErr);
}

// In the browse tool a flavour nothing else takes goes, raw, to whoever
// lists it: the card, background or window as a whole ("mouseDrop" to the
// card), else the part under the pointer that allows drops.
TEST_F(ObjectDrops, FavouritesInTheBrowseTool) {
    ASSERT_EQ(AddDragItemFlavor(drag, DragItemRef(1), FOUR_CHAR_CODE("ABCD"), "x", 1, 0), noErr);
    edit(0, [](spot& s) {
        s.style = 100;
        s.rect = rc(100, 100, 160, 160);
    });
    settool(100);
    mainglobals.allowfavorites = 1;
    ASSERT_EQ(run("define \"favoriteFlavors\" of this card"), 0);
    ASSERT_EQ(run("define \"favoriteFlavors\" of card graphic 1"), 0);
    struct row {
        const char* card;     // the lists
        const char* graphic;
        bool allowdrop;       // of the graphic
        Point at;
        OSErr answer;
        const char* heard;
    } rows[] = {
        {"", "", true, pt(130, 130), dragNotAcceptedErr, ""},
        {"****", "", true, pt(300, 250), noErr, "mouseDrop card ID 101;"},
        {"WXYZABCD", "", true, pt(130, 130), noErr, "mouseDrop card ID 101;"},  // the card's, over the graphic too
        {"", "****", true, pt(130, 130), noErr, "mouseDrop 20;"},
        {"", "ABCD", true, pt(130, 130), noErr, "mouseDrop 20;"},
        {"", "****", true, pt(300, 250), dragNotAcceptedErr, ""},  // away from it
        {"", "****", false, pt(130, 130), dragNotAcceptedErr, ""},
        {"", "WXYZ", true, pt(130, 130), dragNotAcceptedErr, ""},
        {"", "ABC", true, pt(130, 130), dragNotAcceptedErr, ""},  // a short remainder lists nothing
    };
    for (const row& r : rows) {
        ASSERT_EQ(run(std::string("set the favoriteFlavors of this card to \"") + r.card + "\""), 0);
        ASSERT_EQ(run(std::string("set the favoriteFlavors of card graphic 1 to \"") + r.graphic + "\""), 0);
        edit(0, [&](spot& s) { s.flags = r.allowdrop ? s.flags | 0x20000 : s.flags & ~0x20000u; });
        takelog();
        EXPECT_EQ(trackanddropat(r.at), r.answer) << r.card << "/" << r.graphic;
        EXPECT_EQ(takelog(), r.heard) << r.card << "/" << r.graphic;
    }
    // Not while favourites are off.
    ASSERT_EQ(run("set the favoriteFlavors of this card to \"****\""), 0);
    mainglobals.allowfavorites = 0;
    EXPECT_EQ(trackanddropat(pt(300, 250)), dragNotAcceptedErr);
    // The part's verdict decides: a favourite has nothing built in to do.
    mainglobals.allowfavorites = 1;
    ASSERT_EQ(run("set the favoriteFlavors of this card to \"\""), 0);
    ASSERT_EQ(run("set the favoriteFlavors of card graphic 1 to \"****\""), 0);
    ASSERT_EQ(setcardscript("on mouseDrop\rrefuse drop\rend mouseDrop\r", "card graphic 1"), 0);
    EXPECT_EQ(trackanddropat(pt(130, 130)), dragNotAcceptedErr);
    ASSERT_EQ(setcardscript("on mouseDrop\rignore drop\rend mouseDrop\r", "card graphic 1"), 0);
    EXPECT_EQ(trackanddropat(pt(130, 130)), noErr);
    // A field that takes the drag at an insertion point hears where.
    edit(1, [](spot& s) {
        s.rect = rc(200, 20, 260, 220);
        s.flags |= 0x20000;
    });
    ASSERT_EQ(run("set the allowObjects of card field 1 to true"), 0);
    ASSERT_EQ(run("set the lockText of card field 1 to false"), 0);
    ASSERT_EQ(run("define \"favoriteFlavors\" of card field 1"), 0);
    ASSERT_EQ(run("set the favoriteFlavors of card field 1 to \"****\""), 0);
    ASSERT_EQ(setcardscript("on mouseDrop n\rglobal log\rput n after log\rend mouseDrop\r", "card field 1"), 0);
    takelog();
    EXPECT_EQ(trackanddropat(pt(150, 220)), noErr);
    EXPECT_EQ(takelog(), "3");
}

// Dropped files by the types a part lists in "favoriteHFSFlavors": the
// first item must be a listed file; the built-in text drop finds no field.
TEST_F(ObjectDrops, FavouriteFileTypesOfAPartInTheBrowseTool) {
    testsupport::TempDir dir;
    const std::string path = (dir / "notes.txt").string();
    { std::ofstream(path) << "x"; }
    HFSFlavor file;
    ASSERT_TRUE(veldrag::hfsflavor(path, &file));
    ASSERT_EQ(AddDragItemFlavor(drag, DragItemRef(1), flavorTypeHFS, &file, Size(sizeof file), 0), noErr);
    edit(0, [](spot& s) {
        s.style = 100;
        s.rect = rc(100, 100, 160, 160);
        s.flags |= 0x20000;
    });
    settool(100);
    mainglobals.allowfavorites = 1;
    ASSERT_EQ(run("define \"favoriteHFSFlavors\" of card graphic 1"), 0);
    const struct {
        const char* list;
        OSErr answer;
    } rows[] = {{"PICTTEXT", noErr}, {"****", noErr}, {"PICT", dragNotAcceptedErr}, {"", dragNotAcceptedErr}};
    for (const auto& r : rows) {
        ASSERT_EQ(run(std::string("set the favoriteHFSFlavors of card graphic 1 to \"") + r.list + "\""), 0);
        takelog();
        EXPECT_EQ(trackanddropat(pt(130, 130)), r.answer) << r.list;
        EXPECT_EQ(takelog(), r.answer == noErr ? "mouseDrop 20;" : "") << r.list;
    }
}

TEST(FavouriteLists, CodesAndMatches) {
    struct row {
        const char* list;
        UInt32 code;
        bool match;
    } rows[] = {
        {"TEXTPICT", FOUR_CHAR_CODE("PICT"), true},
        {"TEXTPIC", FOUR_CHAR_CODE("PICT"), false},  // a short remainder is no code
        {"****", FOUR_CHAR_CODE("zzzz"), true},
        {"", FOUR_CHAR_CODE("TEXT"), false},
        {"text", FOUR_CHAR_CODE("TEXT"), false},  // codes are exact
    };
    for (const row& r : rows) {
        Handle h{};
        ASSERT_EQ(PtrToHand(r.list, &h, Size(std::strlen(r.list))), noErr);
        EXPECT_EQ(favoritematch(favoritecodes(h), r.code), r.match) << r.list;
        DisposeHandle(h);
    }
}

TEST_F(ObjectDrops, PictureFilesAreReadFromByte512) {
    testsupport::TempDir dir;
    const std::string small = (dir / "small.pict").string(), good = (dir / "good.pict").string();
    { std::ofstream(small, std::ios::binary) << std::string(512, '\0'); }
    {
        Handle p = picture(30, 10);
        std::ofstream out(good, std::ios::binary);
        out << std::string(512, '\0');
        out.write(reinterpret_cast<const char*>(derefread(p)), GetHandleSize(p));
        DisposeHandle(p);
    }
    HFSFlavor file;
    ASSERT_TRUE(veldrag::hfsflavor(small, &file));
    ASSERT_EQ(AddDragItemFlavor(drag, DragItemRef(1), flavorTypeHFS, &file, Size(sizeof file), 0), noErr);
    const SInt16 before = count();
    // Nothing after the header: refused, nothing made.
    EXPECT_EQ(dropat(pt(200, 150)), dragNotAcceptedErr);
    EXPECT_EQ(count(), before);
    DisposeDrag(drag);
    ASSERT_EQ(NewDrag(&drag), noErr);
    ASSERT_TRUE(veldrag::hfsflavor(good, &file));
    ASSERT_EQ(AddDragItemFlavor(drag, DragItemRef(1), flavorTypeHFS, &file, Size(sizeof file), 0), noErr);
    EXPECT_EQ(dropat(pt(200, 150)), noErr);
    ASSERT_EQ(count(), before + 1);
    EXPECT_EQ(part(before).rect.right - part(before).rect.left, 30);
}

TEST_F(ObjectDrops, TextFilesBecomeFieldsWithReturns) {
    testsupport::TempDir dir;
    const std::string path = (dir / "lines.txt").string();
    { std::ofstream(path, std::ios::binary) << "one\r\ntwo\nthree"; }
    HFSFlavor file;
    ASSERT_TRUE(veldrag::hfsflavor(path, &file));
    ASSERT_EQ(AddDragItemFlavor(drag, DragItemRef(1), flavorTypeHFS, &file, Size(sizeof file), 0), noErr);
    const SInt16 before = count();
    EXPECT_EQ(dropat(pt(200, 150)), noErr);
    ASSERT_EQ(count(), before + 1);
    EXPECT_EQ(fieldtext(before), "one\rtwo\rthree");
}

// Rich text and documents dropped in the pointer tool become scrolling
// fields of their text; a document that cannot be read makes nothing.
TEST_F(ObjectDrops, RichTextFilesBecomeFields) {
    testsupport::TempDir dir;
    const std::string rtf = "{\\rtf1\\ansi {\\b Bold} plain}";
    std::ofstream(dir / "note.rtf") << rtf;
    std::filesystem::create_directory(dir / "pack.rtfd");
    std::ofstream(dir / "pack.rtfd" / "TXT.rtf") << rtf;
    std::ofstream(dir / "page.html") << "<html><body><p>From <b>HTML</b></p></body></html>";
    std::filesystem::create_directories(dir / "zip" / "word");
    std::ofstream(dir / "zip" / "word" / "document.xml")
        << "<?xml version=\"1.0\"?><w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/"
           "2006/main\"><w:body><w:p><w:r><w:t>From Word</w:t></w:r></w:p></w:body></w:document>";
    ASSERT_EQ(testsupport::runcommand("cd '" + (dir / "zip").string() + "' && zip -qr ../letter.docx word && echo ok"),
              "ok\n");
    std::ofstream(dir / "broken.docx") << "not a zip at all";
    struct row {
        const char* name;
        OSErr answer;
        const char* text;  // the new field's text; null: no field
    } rows[] = {
        {"note.rtf", noErr, "Bold plain"},
        {"pack.rtfd", noErr, "Bold plain"},
        {"page.html", noErr, "From HTML"},
        {"letter.docx", noErr, "From Word"},
        {"broken.docx", dragNotAcceptedErr, nullptr},
    };
    for (const row& r : rows) {
        DisposeDrag(drag);
        ASSERT_EQ(NewDrag(&drag), noErr);
        HFSFlavor file;
        ASSERT_TRUE(veldrag::hfsflavor((dir / r.name).string(), &file)) << r.name;
        ASSERT_EQ(AddDragItemFlavor(drag, DragItemRef(1), flavorTypeHFS, &file, Size(sizeof file), 0), noErr);
        takelog();
        const SInt16 before = count();
        EXPECT_EQ(dropat(pt(200, 150)), r.answer) << r.name;
        if (!r.text) {
            EXPECT_EQ(count(), before) << r.name;
            continue;
        }
        ASSERT_EQ(count(), before + 1) << r.name;
        EXPECT_EQ(part(before).style, 301) << r.name;
        std::string text = fieldtext(before);
        while (!text.empty() && text.back() == '\r') text.pop_back();
        EXPECT_EQ(text, r.text) << r.name;
        EXPECT_NE(takelog().find("newField"), std::string::npos) << r.name;
    }
}

// An HTML file's pictures are found beside it: the new field embeds them.
TEST_F(ObjectDrops, HtmlPicturesResolveAgainstTheFilesFolder) {
    testsupport::TempDir dir;
    images::PixelBuffer image{4, 4, std::vector<UInt32>(16, 0xFF000000u)};
    std::vector<UInt8> bytes;
    ASSERT_EQ(images::writepng(image, bytes), noErr);
    std::ofstream(dir / "dot.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    std::ofstream(dir / "page.html") << "<html><body><p>Dot <img src=\"dot.png\"></p></body></html>";
    HFSFlavor file;
    ASSERT_TRUE(veldrag::hfsflavor((dir / "page.html").string(), &file));
    ASSERT_EQ(AddDragItemFlavor(drag, DragItemRef(1), flavorTypeHFS, &file, Size(sizeof file), 0), noErr);
    const SInt16 before = count();
    EXPECT_EQ(dropat(pt(200, 150)), noErr);
    ASSERT_EQ(count(), before + 1);
    std::string text = fieldtext(before);
    while (!text.empty() && text.back() == '\r') text.pop_back();
    // The text and one character standing for the embedded picture.
    EXPECT_EQ(text.substr(0, 4), "Dot ");
    EXPECT_EQ(text.size(), 5u) << text;
}

// In the browse tool a picture dropped on a styled field that allows
// objects is embedded in its text; a list field or a picture file too small
// to hold a picture takes nothing.
TEST_F(ObjectDrops, PicturesDroppedIntoAFieldAreEmbedded) {
    testsupport::TempDir dir;
    const std::string small = (dir / "small.pict").string(), png = (dir / "dots.png").string(),
                      bad = (dir / "bad.png").string();
    { std::ofstream(small, std::ios::binary) << std::string(512, '\0'); }
    {
        images::PixelBuffer image{6, 4, std::vector<UInt32>(24, 0xFF3366CCu)};
        std::vector<UInt8> bytes;
        ASSERT_EQ(images::writepng(image, bytes), noErr);
        std::ofstream(png, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        std::ofstream(bad, std::ios::binary) << "\x89PNG\r\n\x1A\n but nothing more";
    }
    struct row {
        const char* name;
        UInt16 style;
        const char* file;  // the dropped file; null: a 'PICT' flavour of 20 by 10
        OSErr answer;
        SInt16 width, height;  // of the embedded object; 0: nothing embedded
    } rows[] = {
        {"picture into a scrolling field", 301, nullptr, noErr, 20, 10},
        {"image file", 300, "dots.png", noErr, 6, 4},
        {"list field", 303, nullptr, dragNotAcceptedErr, 0, 0},
        {"picture file of only a header", 301, "small.pict", dragNotAcceptedErr, 0, 0},
        {"image file that cannot be read", 301, "bad.png", dragNotAcceptedErr, 0, 0},
    };
    settool(100);
    for (const row& r : rows) {
        (void)putdownfield();
        edit(1, [&](spot& s) {
            s.style = r.style;
            s.rect = rc(100, 100, 200, 300);
            s.flags |= 0x20000 | 0x4000000;  // allowDrop, allowObjects
        });
        ASSERT_EQ(run("put \"abc\" into card field \"Words\""), 0);
        DisposeDrag(drag);
        ASSERT_EQ(NewDrag(&drag), noErr);
        if (r.file) {
            HFSFlavor file;
            ASSERT_TRUE(veldrag::hfsflavor((dir / r.file).string(), &file));
            ASSERT_EQ(AddDragItemFlavor(drag, DragItemRef(1), flavorTypeHFS, &file, Size(sizeof file), 0), noErr);
        } else {
            addpicture(DragItemRef(1), 20, 10);
        }
        EXPECT_EQ(dropat(pt(200, 150)), r.answer) << r.name;
        const bool open = mainglobals.fieldwe && mainglobals.fieldidx == 1;
        EXPECT_EQ(open, r.width != 0) << r.name;
        if (!open) continue;
        const WEReference we = mainglobals.fieldwe;
        ASSERT_EQ(WEGetTextLength(we), 4) << r.name;
        WESetSelection(3, 4, we);
        Handle object{};
        ASSERT_EQ(WEGetSelectedObject(&object, we), noErr) << r.name;
        // A field keeps its pictures as field objects.
        EXPECT_EQ(WEGetObjectType(object), FOUR_CHAR_CODE("Iota")) << r.name;
        const Point size = WEGetObjectSize(object);
        EXPECT_EQ(size.h, r.width) << r.name;
        EXPECT_EQ(size.v, r.height) << r.name;
    }
}

// A window floating above the card window (the message box) is not the
// window the drop began in front of: the field the text goes into stays
// active, its dropped text selected.
TEST_F(ObjectDrops, TextDroppedUnderAFloatingWindowLeavesTheFieldActive) {
    settool(100);
    edit(1, [](spot& s) {
        s.rect = rc(100, 100, 200, 300);
        s.flags |= 0x20000;  // allowDrop
    });
    WindowRef floating{};
    const Rect box = rc(400, 400, 440, 600);
    ASSERT_EQ(CreateNewWindow(kFloatingWindowClass, kWindowStandardFloatingAttributes, &box, &floating), noErr);
    ShowWindow(floating);
    ASSERT_NE(FrontWindow(), mainglobals.curwind.window);
    ASSERT_EQ(AddDragItemFlavor(drag, DragItemRef(1), FOUR_CHAR_CODE("TEXT"), "xyz", 3, 0), noErr);
    EXPECT_EQ(trackanddropat(pt(200, 150)), noErr);
    ASSERT_TRUE(mainglobals.fieldwe && mainglobals.fieldidx == 1);
    EXPECT_TRUE(WEIsActive(mainglobals.fieldwe));
    SInt32 start = 0, end = 0;
    WEGetSelection(&start, &end, mainglobals.fieldwe);
    EXPECT_EQ(end - start, 4);  // " xyz", with the space the smart paste put before it
    DisposeWindow(floating);
}

// Text files dropped in the pointer tool are read as the fields of the
// browse tools read them: Unicode guessed, property lists as XML.
TEST_F(ObjectDrops, TextFilesInAnyEncodingBecomeFields) {
    testsupport::TempDir dir;
    const std::string binary("bplist00Rhi\x08\0\0\0\0\0\0\1\1\0\0\0\0\0\0\0\1\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\x0B", 44);
    struct row {
        const char* name;
        std::string bytes;
        std::string text;  // what the field holds, or a part of it
    } rows[] = {
        {"le.txt", std::string("A\0B\0\r\0\n\0C\0", 10), "AB\rC"},
        {"list.plist", binary, "<string>hi</string>"},
    };
    for (const row& r : rows) {
        { std::ofstream(dir / r.name, std::ios::binary) << r.bytes; }
        DisposeDrag(drag);
        ASSERT_EQ(NewDrag(&drag), noErr);
        HFSFlavor file;
        ASSERT_TRUE(veldrag::hfsflavor((dir / r.name).string(), &file));
        ASSERT_EQ(AddDragItemFlavor(drag, DragItemRef(1), flavorTypeHFS, &file, Size(sizeof file), 0), noErr);
        const SInt16 before = count();
        EXPECT_EQ(dropat(pt(200, 150)), noErr) << r.name;
        ASSERT_EQ(count(), before + 1) << r.name;
        EXPECT_NE(fieldtext(before).find(r.text), std::string::npos) << r.name << ": " << fieldtext(before);
    }
}

TEST_F(ObjectDrops, AnObjectDragPromisesTextStyleRunsAndItsReference) {
    objread ref = refto(1);
    ASSERT_EQ(AddDragItemFlavor(drag, DragItemRef(1), FOUR_CHAR_CODE("TEXT"), nullptr, 0, 0), noErr);
    ASSERT_EQ(AddDragItemFlavor(drag, DragItemRef(1), FOUR_CHAR_CODE("styl"), nullptr, 0, 0), noErr);
    ASSERT_EQ(AddDragItemFlavor(drag, DragItemRef(1), FOUR_CHAR_CODE("MDOX"), nullptr, 0, flavorSenderOnly), noErr);
    ASSERT_EQ(SetDragSendProc(drag, MySendSpotDataProc, &ref), noErr);
    char text[16] = {};
    Size size = sizeof text;
    ASSERT_EQ(GetFlavorData(drag, DragItemRef(1), FOUR_CHAR_CODE("TEXT"), text, &size, 0), noErr);
    EXPECT_EQ(std::string(text, std::size_t(size)), "abc");
    // The stored runs, or one run made of the text's tail: a count and 20 bytes a run.
    ASSERT_EQ(GetFlavorDataSize(drag, DragItemRef(1), FOUR_CHAR_CODE("styl"), &size), noErr);
    EXPECT_EQ((size - 2) % 20, 0);
    EXPECT_GE(size, 22);
    ASSERT_EQ(GetFlavorDataSize(drag, DragItemRef(1), FOUR_CHAR_CODE("MDOX"), &size), noErr);
    EXPECT_EQ(size, Size(sizeof(objread)));
    EXPECT_EQ(MySendSpotDataProc(FOUR_CHAR_CODE("RTF "), &ref, DragItemRef(1), drag), badDragFlavorErr);
    // A graphic without picture data promises nothing it can keep.
    ref = refto(0);
    EXPECT_EQ(MySendSpotDataProc(FOUR_CHAR_CODE("TEXT"), &ref, DragItemRef(1), drag), noErr);
}

// A graphic picked up in the browse tool and dropped on another graphic
// that allows drops gives it its picture, fetched through the drag's
// promise; a part without allowDrag cannot be picked.
TEST_F(ObjectDrops, APickedGraphicGivesItsPictureToTheGraphicItIsDroppedOn) {
    const SInt16 target = count();
    ASSERT_EQ(clonespot(cardparts(), 0, cardparts()), noErr);
    edit(target, [](spot& s) {
        s.id = 99;
        s.style = 100;
        s.rect = rc(100, 100, 160, 160);
        s.flags |= 0x20000;  // allowDrop
    });
    edit(0, [](spot& s) {
        s.style = 100;
        s.rect = rc(10, 10, 50, 50);
    });
    objread ref = refto(0);
    ASSERT_EQ(props::lowsetpicturedata(&ref, picture(20, 10), 1), 0);
    ASSERT_FALSE(part(target).alts);
    ASSERT_EQ(setcardscript("on mouseDown\rpick up card graphic 1\rend mouseDown\r"), 0);
    settool(100);
    mainglobals.allowdnd = 1;
    ASSERT_EQ(MyInitDragManager(), noErr);
    mainglobals.dragspeed = 400;
    const std::size_t drags = veldrag::live();
    EXPECT_EQ(AuthoringWorld::drag(pt(20, 20), pt(130, 130)), 0);
    EXPECT_FALSE(part(target).alts) << "allowDrag is off: nothing was dragged";
    ASSERT_EQ(run("set the allowDrag of card graphic \"Box\" to true"), 0);
    EXPECT_EQ(AuthoringWorld::drag(pt(20, 20), pt(130, 130)), 0);
    EXPECT_TRUE(part(target).alts);
    EXPECT_EQ(veldrag::live(), drags);  // the drag was disposed of
    EXPECT_FALSE(mainglobals.curdrag);
}

// In the browse tool a picture dropped on a graphic that allows drops asks
// the graphic's "mouseDrop" handler before it becomes its picture.
TEST_F(ObjectDrops, APictureDroppedOnAGraphicFollowsItsVerdict) {
    edit(0, [](spot& s) {
        s.style = 100;
        s.rect = rc(100, 100, 160, 160);
        s.flags |= 0x20000;  // allowDrop
    });
    settool(100);
    addpicture(DragItemRef(1), 20, 10);
    struct row {
        const char* handler;
        OSErr answer;
        bool picture;
    } rows[] = {
        {"on mouseDrop\rignore drop\rend mouseDrop\r", noErr, false},
        {"on mouseDrop\rreturn true\rend mouseDrop\r", noErr, false},
        {"on mouseDrop\rrefuse\rend mouseDrop\r", dragNotAcceptedErr, false},
        {"on mouseDrop\rthrow 321\rend mouseDrop\r", dragNotAcceptedErr, false},
        {"on mouseDrop\raccept drop\rend mouseDrop\r", noErr, true},
    };
    for (const row& r : rows) {
        ASSERT_EQ(setcardscript(r.handler, "card graphic 1"), 0);
        EXPECT_EQ(dropat(pt(130, 130)), r.answer) << r.handler;
        EXPECT_EQ(bool(part(0).alts), r.picture) << r.handler;
    }
    // Away from the graphic nothing takes it.
    EXPECT_EQ(dropat(pt(300, 250)), dragNotAcceptedErr);
}

// What a "mouseDrop" handler reads of the drag with dragData.
TEST_F(ObjectDrops, DragDataOfFilesAndObjects) {
    testsupport::TempDir dir;
    const std::string path = (dir / "notes.txt").string();
    { std::ofstream(path) << "x"; }
    HFSFlavor file;
    ASSERT_TRUE(veldrag::hfsflavor(path, &file));
    ASSERT_EQ(AddDragItemFlavor(drag, DragItemRef(1), flavorTypeHFS, &file, Size(sizeof file), 0), noErr);
    objread one = refto(0), selected = refto(0, objwind);
    ASSERT_EQ(AddDragItemFlavor(drag, DragItemRef(2), FOUR_CHAR_CODE("MDOX"), &one, Size(sizeof one), flavorSenderOnly), noErr);
    ASSERT_EQ(AddDragItemFlavor(drag, DragItemRef(3), FOUR_CHAR_CODE("MDOX"), &selected, Size(sizeof selected), 0), noErr);
    for (SInt16 n : {0, 1}) edit(n, [](spot& s) { s.select = 1, s.flags |= 0x10000; });
    auto data = [&](SInt16 item, const char (&flavor)[5], bool typeform = false) {
        Handle h = GetDragData(drag, item, FOUR_CHAR_CODE(flavor), typeform);
        std::string s(reinterpret_cast<const char*>(derefread(h)), std::size_t(GetHandleSize(h)));
        DisposeHandle(h);
        return s;
    };
    EXPECT_EQ(data(1, "hfs ", true), "TEXT,");  // a file of no creator
    const std::string full = data(1, "hfs ");
    EXPECT_EQ(full.substr(full.size() - 10), ":notes.txt");
    EXPECT_EQ(data(2, "MDOX"), "card graphic ID 20 of card ID 101 of window ID 100 of project \"" + tourpath().string() + "\"");
    const std::string lines = data(3, "MDOX");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\r'), 2);
    EXPECT_EQ(lines.substr(0, 19), "card graphic ID 20 ");
    EXPECT_EQ(data(1, "TEXT"), "Error -1852");
    EXPECT_EQ(data(0, "hfs "), "");
    EXPECT_EQ(data(4, "hfs "), "");
}

} // namespace
