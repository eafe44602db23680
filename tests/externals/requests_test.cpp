// The requests external code makes through its block: conversions and the
// project's resources.
#include "externals/externalservices.h"
#include "externals/xcall.h"
#include "externals/xlookup.h"
#include "externals/xmodules.h"
#include "render/pictinfo.h"
#include "tests/card/cardworld.h"
#include "tests/externals/bundlefolder.h"
#include "tests/support/playerprocess.h"
#include "tests/support/testsupport.h"

#include <fstream>
#include <iterator>

namespace {

using cardtest::CardWorld;
namespace pb = projectbuilder;

// A Pascal string, a length byte and then the text, built for one request. The text must be at
// most 255 bytes, because one byte holds the length.
struct pstring {
    UInt8 bytes[256];
    explicit pstring(const std::string& s) {
        bytes[0] = UInt8(s.size());
        std::memcpy(bytes + 1, s.data(), s.size());
    }
    // The word is the address of this object's own bytes, so the object must outlive the request.
    // A temporary does: pstring("LO").word() inside an ask(...) expression stays valid until that
    // whole expression ends.
    VLWord word() const { return VLWord(bytes); }
};

std::string buffertext(const UInt8* p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); }

// Takes over the handle in an answer: the bytes are copied by the handle's size, so embedded and
// trailing NULs survive, and the handle is disposed. The same answer word must therefore not be
// read twice.
std::string handletext(VLWord w) {
    const Handle h{UInt32(w)};
    std::string s(reinterpret_cast<const char*>(derefread(h)), std::size_t(GetHandleSize(h)));
    DisposeHandle(h);
    return s;
}

// Makes one request as an external would. The block starts zeroed, so arguments not given, the
// result and the answers read 0 unless the callback writes them. The words go into inargs in order
// and must fit there; the answers come back in the same block, which is returned by value.
VLXCmdBlock ask(SInt16 request, std::initializer_list<VLWord> in) {
    VLXCmdBlock b{};
    b.request = request;
    int i = 0;
    for (VLWord w : in) b.inargs[i++] = w;
    PxcmdRTcallback(&b);
    return b;
}

// A request in a form the player does not give shows the trace alert, whose
// one button quits: the player ends as the error alert's Quit ends it, the
// change to the current card written, and a headless run, in which no one
// answered the alert, ends with the status of a failure. Refused forms of
// the other requests of the kind answer result 3 before that.
TEST(RequestsInThePlayer, TheTraceAlertQuitsWithTheChangesWritten) {
    testsupport::TempDir dir;
    const std::filesystem::path bundle = bundlefolder::make(dir / "Trace.bundle", "XCmd", "xt", VELMORA_TESTEXTERNAL);
    pb::part field;
    field.cls = 2;
    field.id = 1;
    field.text = "field one text";
    prepareglobals(0, nullptr);
    // The handler's last statement would print "after" if it went on past the request. The output
    // expected below has only the exit status, which shows that the script stopped there.
    ASSERT_EQ(pb::write(dir / "Trace.vl45", pb::onecard({field}, "on t1\r  xt \"request\", 4502, 7\r  put \"after\"\rend t1\r")),
              noErr);
    releaseglobals();
    // The player runs in the temporary folder, so the project and errors.txt can be named without
    // a path. The timeout ends a player that hangs on the alert, which would give a status other
    // than the 1 expected here.
    const std::string player = "cd '" + dir.path().string() + "' && VELMORA_EXTERNALS=allow ASAN_OPTIONS=detect_leaks=0 timeout 60 '" +
                               testsupport::playerprogram().string() + "' --headless --quit --messages Trace.vl45 ";
    // The field is changed before the external is loaded and called, so the change is still
    // unsaved when the alert comes up. The error stream goes to a file and only the status is
    // compared here.
    EXPECT_EQ(testsupport::runcommand(player + "'put \"CHANGED\" into card field 1' 'load external \"" + bundle.string() +
                                      "\"' t1 2>errors.txt; echo \"exit $?\""),
              "exit 1\n");
    const auto errors = testsupport::readfile(dir / "errors.txt");
    const std::string said(errors.begin(), errors.end());
    EXPECT_NE(said.find("velmoraplayer: An external command (XCMD xt) asked for what it cannot have. Velmora Player must "
                        "quit; your changes are saved.\n"),
              std::string::npos)
        << said;
    // A second player process reads the field from the project file, so CHANGED can only come from
    // what the first one wrote as it quit.
    EXPECT_EQ(testsupport::runcommand(player + "'put card field 1' 2>/dev/null; echo \"exit $?\""), "CHANGED\nexit 0\n");
}

TEST(Requests, ConversionsAndTexts) {
    // Each row is a request, its text, and the result and answer expected. Spaces are dropped, so
    // " 1 2 3 " gives 123, and an empty text gives 0. The largest unsigned number is 4294967295;
    // one more is refused, as is a minus sign. True is -1. A null text marks the string length
    // row, which gets the C string "hello" instead of a Pascal string.
    const struct {
        SInt16 request;
        const char* text;
        SInt16 result;
        VLWord out;
    } numbers[] = {
        {xreqtexttounsigned, " 1 2 3 ", 0, 123},
        {xreqtexttounsigned, "", 0, 0},
        {xreqtexttounsigned, "4294967295", 0, VLWord(0xFFFFFFFFu)},
        {xreqtexttounsigned, "4294967296", xresultnotnumber, 0},
        {xreqtexttounsigned, "-5", xresultnotnumber, 0},
        {xreqtexttolong, "-12", 0, -12},
        {xreqtexttolong, "12x", xresultfailed, 0},
        {xreqtexttobool, "TRUE", 0, -1},
        {xreqtexttobool, "false", 0, 0},
        {xreqtexttobool, "yes", xresultfailed, 0},
        {xreqstringlength, nullptr, 0, 5},
    };
    for (const auto& c : numbers) {
        pstring p(c.text ? c.text : "");
        const VLXCmdBlock b = ask(c.request, {c.text ? p.word() : VLWord("hello")});
        EXPECT_EQ(b.result, c.result) << c.request << " " << (c.text ? c.text : "");
        // The answer is compared only on success; for a refused text the result alone is checked.
        if (!c.result) {
            EXPECT_EQ(b.outargs[0], c.out) << c.request << " " << (c.text ? c.text : "");
        }
    }
    // Numbers that stand for no request get their own result, distinct from a failure, and leave
    // the answer at the 0 that ask put there.
    for (SInt16 unknown : {0, 29, 38, 40, 4999, 5033, 5503}) {
        const VLXCmdBlock b = ask(unknown, {});
        EXPECT_EQ(b.result, xresultnotimplemented) << unknown;
        EXPECT_EQ(b.outargs[0], 0) << unknown;
    }
    UInt8 buffer[256];
    // The hex request takes the number of digits as its second argument and the buffer as its
    // third: 255 in 8 digits is 000000FF. The other requests take the buffer second, so b is
    // unused in their rows. The word 0x10000 has its low 16 bits clear and reads as false.
    const struct {
        SInt16 request;
        VLWord a, b;
        const char* text;
    } texts[] = {
        {xreqlongtohex, 255, 2, "FF"},
        {xreqlongtohex, 255, 8, "000000FF"},
        {xrequnsignedtotext, -1, 0, "4294967295"},
        {xreqlongtotext, -1, 0, "-1"},
        {xreqbooltotext, 0x10000, 0, "false"},
        {xreqcstrtopstr, VLWord("plain"), 0, "plain"},
        {xreqlinetopstr, VLWord("ab\rcd"), 0, "ab"},
    };
    for (const auto& c : texts) {
        const VLXCmdBlock b = c.request == xreqlongtohex ? ask(c.request, {c.a, c.b, VLWord(buffer)})
                                                         : ask(c.request, {c.a, VLWord(buffer)});
        EXPECT_EQ(b.result, 0);
        EXPECT_EQ(buffertext(buffer), c.text) << c.request;
    }
    const char* hello = "hello";
    // A match ignores case and answers the address inside the searched C string: "LO" starts 3
    // characters into "hello". No match answers 0.
    EXPECT_EQ(ask(xreqstringmatch, {pstring("LO").word(), VLWord(hello)}).outargs[0], VLWord(hello + 3));
    EXPECT_EQ(ask(xreqstringmatch, {pstring("lox").word(), VLWord(hello)}).outargs[0], 0);
    EXPECT_EQ(ask(xreqstringequal, {pstring("Abc").word(), pstring("aBC").word()}).outargs[0], -1);
    // The handle holds the terminating NUL as part of its size, so two characters give three
    // bytes.
    EXPECT_EQ(handletext(ask(xreqpstrtocstr, {pstring("ab").word()}).outargs[0]), std::string("ab\0", 3));
    const char* lines = "one\rtwo";
    const char* at = lines;
    // The scans get the address of the pointer and move it. The first stops on the return at
    // offset 3, not after it; the second goes on from there and stops on the NUL at offset 7.
    ask(xreqscantoreturn, {VLWord(&at)});
    EXPECT_EQ(at, lines + 3);
    ask(xreqscantozero, {VLWord(&at)});
    EXPECT_EQ(at, lines + 7);
}

class ResourceRequests : public CardWorld {
protected:
    // Consent is granted before the tour opens, so a test can run external code without a question
    // to the user.
    void SetUp() override {
        CardWorld::SetUp();
        setexternalconsent(xconsent::grant);
        ASSERT_EQ(opentour(), 0);
    }
    void TearDown() override {
        // The world is closed before condemned code is killed, so that entries condemned by the
        // time it has closed go too. Consent then returns to ask, or the next test would inherit
        // the grant.
        CardWorld::TearDown();
        killcondemnedaways();
        setexternalconsent(xconsent::ask);
    }
    // Copies the bytes into a new handle, which the caller must dispose.
    static Handle bytes(std::vector<UInt8> v) {
        Handle h;
        EXPECT_EQ(PtrToHand(v.data(), &h, Size(v.size())), noErr);
        return h;
    }
    // Adds a resource by request and returns its ID, or 0 if it was refused. The handle stays the
    // caller's and is disposed here; later reads still find the data, so the resource does not
    // depend on it.
    static VLWord add(OSType type, const std::string& name, std::vector<UInt8> data) {
        Handle h = bytes(std::move(data));
        const VLXCmdBlock b = ask(xreqaddresource, {VLWord(type), pstring(name).word(), VLWord(h.id)});
        DisposeHandle(h);
        return b.result ? 0 : b.outargs[0];
    }
};

TEST_F(ResourceRequests, AddReadReplaceRenumberRenameAndDelete) {
    const OSType snd = FOUR_CHAR_CODE("snd "), data = FOUR_CHAR_CODE("DATA");
    // A format-1 sound in host order: one synthesizer (5, options 0xA0), one command.
    const std::vector<UInt8> sound{1, 0, 1, 0, 5, 0, 0xA0, 0, 0, 0, 1, 0, 0x51, 0x00, 0, 0, 0, 0, 0, 0};
    const VLWord first = add(snd, "Chime", sound);
    EXPECT_GE(first, 100);
    // The two types share one run of IDs: the DATA resource gets the number after the sound's,
    // although it is the first of its type.
    EXPECT_EQ(add(data, "Other", {1, 2, 3}), first + 1);
    EXPECT_EQ(ask(xreqcountresources, {}).outargs[0], 2);
    // Read back by name and by ID: the same bytes.
    EXPECT_EQ(handletext(ask(xreqgetresourcebyname, {VLWord(snd), pstring("chime").word()}).outargs[0]),
              std::string(sound.begin(), sound.end()));
    EXPECT_EQ(handletext(ask(xreqgetresourcebyid, {VLWord(data), first + 1}).outargs[0]), "\x01\x02\x03");
    EXPECT_EQ(ask(xreqgetresourcebyname, {VLWord(data), pstring("none").word()}).result, xresultfailed);
    // Replace the data.
    Handle fresh = bytes({9, 9});
    // The replacement is copied as well: its handle is disposed before the new bytes are read
    // back.
    EXPECT_EQ(ask(xreqreplaceresourcebyid, {VLWord(data), first + 1, VLWord(fresh.id)}).result, 0);
    DisposeHandle(fresh);
    EXPECT_EQ(handletext(ask(xreqgetresourcebyname, {VLWord(data), pstring("Other").word()}).outargs[0]), "\x09\x09");
    // IDs: one in use is refused; a high one moves the next free ID past it.
    EXPECT_EQ(add(data, "Third", {7}), first + 2);
    // first + 2 is the ID that Third has just taken, so Other cannot move there. Moving Other to
    // 5000 instead makes 5001 the next ID given out, not first + 3.
    EXPECT_EQ(ask(xreqsetresourceid, {VLWord(data), first + 1, first + 2}).result, xresultfailed);
    EXPECT_EQ(ask(xreqsetresourceid, {VLWord(data), first + 1, 5000}).result, 0);
    EXPECT_EQ(add(data, "Fourth", {8}), 5001);
    // Information by index walks the resources of a type.
    std::vector<std::string> names;
    // Each answer describes the first resource of the type at or after the index asked for. Offset
    // 12 of the record holds the index where it was found and offset 16 its name. The search goes
    // on one past that index, or it would find the same resource again, and ends at the first
    // request that fails.
    for (VLWord at = 0;;) {
        const VLXCmdBlock b = ask(xreqresourceinfo, {at, VLWord(data)});
        if (b.result) break;
        const UInt8* info = reinterpret_cast<const UInt8*>(b.outargs[0]);
        names.push_back(buffertext(info + 16));
        at = VLWord(loadrec<UInt32>(info + 12)) + 1;
    }
    // The order is that in which they were added: Other comes first though its ID is now 5000, and
    // its new data has not moved it either.
    EXPECT_EQ(names, (std::vector<std::string>{"Other", "Third", "Fourth"}));
    // Rename, then delete by the new name and by ID.
    EXPECT_EQ(ask(xreqsetresourcename, {VLWord(data), 5000, pstring("Renamed").word()}).result, 0);
    EXPECT_EQ(ask(xreqdeleteresourcebyname, {VLWord(data), pstring("renamed").word()}).result, 0);
    EXPECT_EQ(ask(xreqdeleteresourcebyid, {VLWord(snd), first}).result, 0);
    EXPECT_EQ(ask(xreqdeleteresourcebyid, {VLWord(snd), first}).result, xresultfailed);
    // Four resources were added and two deleted, so two are left, Third and Fourth.
    EXPECT_EQ(ask(xreqcountresources, {}).outargs[0], 2);
    EXPECT_EQ(ask(xreqgetresourcebyname, {VLWord(data), pstring("Renamed").word()}).result, xresultfailed);
}

class FieldRequests : public ResourceRequests {
protected:
    // Calls CardWorld's set-up and not that of ResourceRequests, which would open the tour at
    // once; the parts must be in the description before opentour runs. The tear-down is inherited
    // unchanged.
    void SetUp() override {
        CardWorld::SetUp();
        setexternalconsent(xconsent::grant);
        pb::card& one = tour.windows[0].cards[0];
        one.parts.push_back({2, 7, "Notes", "", "first text", 0});
        // The name is a digit on purpose unlike its number and ID: this is the card's second
        // field, with ID 9.
        one.parts.push_back({2, 9, "3", "", "named three", 0});
        tour.windows[0].backs[0].parts.push_back({2, 4, "Shared", "", "", 0});
        // The text of background field 4 is kept with the card, so a background request must
        // answer this text and not the field's own empty one.
        one.backtexts.push_back({4, "on the background"});
        one.parts.push_back({0, 20, "Oval", "", "", 100});
        // Style 105 has a bitmap to give and style 100, the oval before it, has none. By number
        // among the card's graphics they are 2 and 1.
        one.parts.push_back({0, 21, "Paint", "", "", 105});
        ASSERT_EQ(opentour(), 0);
    }
};

TEST_F(FieldRequests, ReadAndWriteFieldsByNameNumberAndID) {
    // The card word is 1 for the card's own fields and 0 for those of its background. Names match
    // without regard to case, and a name or number that finds no field fails with an answer of 0.
    const struct {
        SInt16 request;
        VLWord card;
        VLWord which;  // a number, an ID, or 0 for the name
        const char* name;
        const char* text;
        SInt16 result;
    } reads[] = {
        {xreqgetfieldbyname, 1, 0, "notes", "first text", 0},
        {xreqgetfieldbynumber, 1, 1, nullptr, "first text", 0},
        {xreqgetfieldbyid, 1, 9, nullptr, "named three", 0},
        {xreqgetfieldbyid, 0, 4, nullptr, "on the background", 0},
        {xreqgetfieldbyname, 0, 0, "Shared", "on the background", 0},
        {xreqgetfieldbyname, 1, 0, "missing", nullptr, xresultfailed},
        {xreqgetfieldbynumber, 1, 5, nullptr, nullptr, xresultfailed},
    };
    for (const auto& c : reads) {
        pstring name(c.name ? c.name : "");
        const VLXCmdBlock b = ask(c.request, {c.card, c.name ? name.word() : c.which});
        EXPECT_EQ(b.result, c.result) << c.request << " " << c.which;
        if (c.text) {
            // Field text comes back as a C string in a handle, so the NUL counts in its size.
            EXPECT_EQ(handletext(b.outargs[0]), std::string(c.text) + '\0') << c.request << " " << c.which;
        } else {
            EXPECT_EQ(b.outargs[0], 0);
        }
    }
    // Text with quotes and returns is data, never script.
    const char* text = "say \"hi\"\rand go";
    EXPECT_EQ(ask(xreqsetfieldbyname, {1, pstring("Notes").word(), VLWord(text)}).result, 0);
    // Written by name and read by ID, so both must lead to the same field and the quotes and the
    // return must come through unchanged.
    EXPECT_EQ(handletext(ask(xreqgetfieldbyid, {1, 7}).outargs[0]), std::string(text) + '\0');
    EXPECT_EQ(ask(xreqsetfieldbyid, {0, 4, VLWord("changed")}).result, 0);
    EXPECT_EQ(handletext(ask(xreqgetfieldbynumber, {0, 1}).outargs[0]), std::string("changed") + '\0');
    EXPECT_EQ(ask(xreqsetfieldbynumber, {1, 8, VLWord("x")}).result, xresultfailed);
}

TEST_F(FieldRequests, BitmapsOfGraphics) {
    // The record the bitmap requests answer, field by field. Its fields take 22 bytes, but the
    // struct is padded to a multiple of 4, so the copy below gives the length 22 and not sizeof,
    // which would read past the record.
    struct pixrecord {
        UInt32 pixels, clut;
        Rect frame;
        UInt16 color, rowbytes;
        SInt16 penword;
    };
    // The failing rows are the oval, which has no bitmap, a third graphic, which the card lacks,
    // and ID 21 looked for on the background.
    const struct {
        SInt16 request;
        VLWord card, which;
        SInt16 result;
    } cases[] = {
        {xreqbitmapbyname, 1, 0, 0},      {xreqbitmapbyid, 1, 21, 0},   {xreqbitmapbynumber, 1, 2, 0},
        {xreqbitmapbyid, 1, 20, 1},       {xreqbitmapbynumber, 1, 3, 1}, {xreqbitmapbyid, 0, 21, 1},
    };
    for (const auto& c : cases) {
        const pstring name("paint");
        const VLXCmdBlock b = ask(c.request, {c.card, c.request == xreqbitmapbyname ? name.word() : c.which});
        EXPECT_EQ(b.result, c.result) << c.request << " " << c.which;
        if (c.result) continue;
        pixrecord p;
        std::memcpy(&p, reinterpret_cast<const void*>(b.outargs[0]), 22);
        const SInt32 width = p.frame.right - p.frame.left;
        EXPECT_GT(width, 0);
        // A colour row has one byte a pixel, rounded up to a multiple of 4; a black and white row
        // has one bit a pixel, rounded up to 16-bit words. For a width of 30 that is 32 bytes and
        // 4 bytes.
        EXPECT_EQ(p.rowbytes, p.color ? ((width + 3) & ~3) : ((width + 15) >> 4) * 2);
    }
}

// A picture an external installs becomes the part's picture data with its
// frame made upright; a description that names nothing leaves it with the
// external.
TEST_F(FieldRequests, PicturesInstalledInParts) {
    const Rect frame{10, 20, 40, 60};
    // Records a small picture and then turns its bounds upside down and right to left, with top 40
    // and bottom 10, so that an installed picture can be told from an untouched one. The caller
    // owns the picture.
    auto picture = [&] {
        PicHandle pic = OpenPicture(&frame);
        PaintRect(&frame);
        ClosePicture();
        const Rect flipped{40, 60, 10, 20};
        QDSetPictureBounds(pic, &flipped);
        return pic;
    };
    PicHandle first = picture();
    EXPECT_EQ(ask(xreqinstallpicture, {pstring("card graphic \"Nowhere\"").word(), VLWord(first.id)}).result,
              xresultfailed);
    Rect kept{};
    QDGetPictureBounds(first, &kept);
    EXPECT_EQ(kept.top, 40);  // untouched: still the external's
    // The refused request left the picture with the test, which must release it. The second
    // picture is not killed here, because the part has it once the request succeeds.
    KillPicture(first);
    PicHandle second = picture();
    EXPECT_EQ(ask(xreqinstallpicture, {pstring("card graphic \"Oval\"").word(), VLWord(second.id)}).result, 0);
    Rect upright{};
    // The bounds are read through the handle that was passed in, so the part's picture is that
    // handle and not a copy of it.
    QDGetPictureBounds(second, &upright);
    EXPECT_EQ(upright.top, 10);
    EXPECT_EQ(upright.left, 20);
    EXPECT_EQ(upright.bottom, 40);
    EXPECT_EQ(upright.right, 60);
    // Entries count from 0: the two fields added in the set-up come first, so the oval is entry 2.
    const spot oval = loadentry<spot>(mainglobals.curwind.cardspots, 2);
    EXPECT_TRUE(oval.alts && GetPictDataHandle(oval.alts));
    // The long form takes the description in a handle; a part whose style
    // holds no picture fails (the picture is released with the reference).
    const char* named = "card field \"Notes\"";
    Handle description;
    // The description's length is the handle's size, so it needs no NUL here; the property test
    // below passes one with a NUL.
    ASSERT_EQ(PtrToHand(named, &description, Size(std::strlen(named))), noErr);
    PicHandle third = picture();
    EXPECT_EQ(ask(xreqinstallpicturelong, {VLWord(description.id), VLWord(third.id)}).result, xresultfailed);
    DisposeHandle(description);
}

TEST_F(ResourceRequests, UserPropertiesOfADescribedObject) {
    const pstring card("card 1"), colour("Colour");
    auto texthandle = [](const char* s) {
        Handle h;
        EXPECT_EQ(PtrToHand(s, &h, Size(std::strlen(s) + 1)), noErr);  // a trailing NUL is allowed
        return h;
    };
    VLHandle got = 0;
    SInt32 number = 0;
    UInt8 name[256];
    EXPECT_EQ(ask(xreqdefineuprop, {card.word(), colour.word()}).result, 0);
    Handle red = texthandle("red");
    // The name is found whatever its case, and the value is copied, since the handle is disposed
    // before the value is read back.
    EXPECT_EQ(ask(xreqsetuprop, {card.word(), pstring("colour").word(), VLWord(red.id)}).result, 0);
    DisposeHandle(red);
    // These requests write their answers through the pointer in the last argument and report only
    // success or failure as the result. The value comes back as "red" alone, without the NUL that
    // was passed in.
    EXPECT_EQ(ask(xreqgetuprop, {card.word(), pstring("COLOUR").word(), VLWord(&got)}).result, 0);
    EXPECT_EQ(handletext(VLWord(got)), "red");
    EXPECT_EQ(ask(xreqcountuprops, {card.word(), VLWord(&number)}).result, 0);
    EXPECT_EQ(number, 1);
    // Property indexes start at 0. An unknown name fails and also sets the index to -1.
    EXPECT_EQ(ask(xrequpropnametoindex, {card.word(), pstring("colour").word(), VLWord(&number)}).result, 0);
    EXPECT_EQ(number, 0);
    EXPECT_EQ(ask(xrequpropnametoindex, {card.word(), pstring("size").word(), VLWord(&number)}).result, 1);
    EXPECT_EQ(number, -1);
    EXPECT_EQ(ask(xrequpropindextoname, {card.word(), 0, VLWord(name)}).result, 0);
    // The name keeps the case it was defined with, not that of the later requests.
    EXPECT_EQ(buffertext(name), "Colour");
    EXPECT_EQ(ask(xrequpropindextoname, {card.word(), 1, VLWord(name)}).result, 1);
    Handle blue = texthandle("blue");
    EXPECT_EQ(ask(xreqsetupropbyindex, {card.word(), 0, VLWord(blue.id)}).result, 0);
    EXPECT_EQ(ask(xreqsetupropbyindex, {card.word(), 1, VLWord(blue.id)}).result, 1);
    DisposeHandle(blue);
    // The long forms take the description in a handle.
    Handle description = texthandle("card 1");
    // The long form of a property request has the number of its short form plus 10.
    EXPECT_EQ(ask(xreqgetupropbyindex + 10, {VLWord(description.id), 0, VLWord(&got)}).result, 0);
    EXPECT_EQ(handletext(VLWord(got)), "blue");
    DisposeHandle(description);
    EXPECT_EQ(ask(xrequndefineuprop, {card.word(), colour.word()}).result, 0);
    EXPECT_EQ(ask(xreqcountuprops, {card.word(), VLWord(&number)}).result, 0);
    EXPECT_EQ(number, 0);
    // The application has none; a description that names nothing fails.
    number = 5;
    EXPECT_EQ(ask(xreqcountuprops, {pstring("the application").word(), VLWord(&number)}).result, 1);
    EXPECT_EQ(number, 0);
    EXPECT_EQ(ask(xreqgetuprop, {pstring("card 99").word(), colour.word(), VLWord(&got)}).result, 1);
    // Forms: the queries answer without the alert.
    EXPECT_EQ(ask(xreqgetobject, {0, 0, -1}).outargs[0], 3);
    EXPECT_EQ(ask(xreqreleaseobject, {0, -1}).outargs[0], 3);
    EXPECT_EQ(ask(xreqgetglobals, {-1}).outargs[0], 1);
    // The answer is the address of the application's own globals, not of a copy, so writes through
    // it change the running program.
    EXPECT_EQ(ask(xreqgetglobals, {2}).outargs[0], VLWord(&mainglobals));
}

TEST_F(ResourceRequests, AddingAnExternalReplacesTheListedOne) {
    std::ifstream in(VELMORA_TESTEXTERNAL, std::ios::binary);
    const std::vector<UInt8> code{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const OSType xfcn = FOUR_CHAR_CODE("XFcn");
    ASSERT_GE(add(xfcn, "xtest", code), 100);
    xlist* list = xlistof(mainglobals.curwind.proj);
    ASSERT_EQ(list->entries.size(), 1u);
    // The call is what loads the code: the entry has its code pointer from here on.
    ASSERT_EQ(run("get xtest(1)"), 0);
    // Kept as a copy, because the entry itself is overwritten when the second resource is added.
    const xentry old = list->entries[0];
    ASSERT_TRUE(old.code);
    // The second resource of that name replaces the entry; the old code waits for the idle pass.
    ASSERT_GE(add(xfcn, "XTEST", code), 101);
    ASSERT_EQ(list->entries.size(), 1u);
    // The entry now points to the new resource and has no code until its first call, while the old
    // entry, with its loaded code, is the first on the condemned list.
    EXPECT_NE(list->entries[0].record, old.record);
    EXPECT_EQ(list->entries[0].code, nullptr);
    ASSERT_TRUE(mainglobals.condemned);
    EXPECT_EQ(loadrec<xentry>(derefread(mainglobals.condemned)), old);
    // The new code loads and runs while the old is still waiting to be killed, so the two must be
    // able to stand side by side.
    ASSERT_EQ(run("get xtest(2)"), 0);
    EXPECT_NE(list->entries[0].code, nullptr);
    killcondemnedaways();
    EXPECT_FALSE(mainglobals.condemned);
    // Deleting it unlists it: the name is no function any more.
    EXPECT_EQ(ask(xreqdeleteresourcebyname, {VLWord(xfcn), pstring("xtest").word()}).result, 0);
    EXPECT_TRUE(list->entries.empty());
    EXPECT_NE(run("get xtest(3)"), 0);
}

} // namespace
