// Pictures and file content read by kind: the folders a picture file is
// looked for in, the picture file's header, frames put right, image files
// through the importers, extensions and content kinds.
#include "externals/extdata.h"
#include "externals/pictures.h"

#include "files/filelayer.h"
#include "files/paths.h"
#include "foundation/errors.h"
#include "platform/images.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "state/mainglobals.h"
#include "platform/cfprefs.h"
#include "tests/support/configfolder.h"
#include "tests/support/namedpipe.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <string>
#include <vector>

namespace {

using bytes = std::vector<unsigned char>;

// The text must be at most 255 bytes: its length goes into the one byte s[0], and the copy below
// does not check it against the room in s.
struct pstr {
    Str255 s{};
    explicit pstr(const std::string& t) {
        s[0] = UInt8(t.size());
        std::memcpy(s + 1, t.data(), t.size());
    }
    // The pointer is into this object, so a temporary pstr is good only until the end of the call
    // it is passed to.
    operator ConstStr255Param() const { return s; }
};

// Goes by the length byte, so the string needs no terminator and may hold zero bytes.
std::string pascal(ConstStr255Param s) { return std::string(reinterpret_cast<const char*>(s + 1), s[0]); }

// A version 1 picture of the frame (top, left, bottom, right) that draws nothing.
bytes picturedata(SInt16 top, SInt16 left, SInt16 bottom, SInt16 right) {
    // The picture's own size, high byte first: 2 for this field, 8 for the frame and 4 for the
    // opcodes below make 14.
    bytes b = {0, 14};
    // Each coordinate takes two bytes, high byte first. The cast to UInt16 makes the shift work on
    // the bit pattern, so negative coordinates come out right too; 300 gives 1 and 44.
    for (SInt16 v : {top, left, bottom, right}) b.push_back(UInt8(UInt16(v) >> 8)), b.push_back(UInt8(v));
    // The version opcode with its number, the end opcode, and a zero that makes the length even.
    b.insert(b.end(), {0x11, 0x01, 0xFF, 0x00});
    return b;
}

// A picture file starts with a 512-byte header, left zero here, and the picture data follows at
// offset 512.
bytes pictfile(const bytes& picture) {
    bytes b(512 + picture.size(), 0);
    std::copy(picture.begin(), picture.end(), b.begin() + 512);
    return b;
}

// A temporary directory together with the volume and directory numbers that the routines under
// test take. The constructor uses EXPECT because ASSERT returns from its function and cannot stand
// in a constructor.
struct folder {
    testsupport::TempDir dir;
    SInt16 vref = 0;
    SInt32 dirid = 0;
    folder() { EXPECT_EQ(fsfolderid(dir.path().string(), &vref, &dirid), noErr); }
    void write(const std::string& name, const bytes& b) const { testsupport::writefile(dir / name, b); }
};

// Points the application, default and pictures folders of mainglobals at fresh directories for
// each test. The given folder is in no global: it reaches getpicture only as an argument.
class PictureFiles : public ::testing::Test {
public:
    // Public, because the first test takes pointers to these members through PictureFiles itself,
    // which protected access would refuse.
    folder given, app, def, pics;
    // Index 0 is the application folder, 1 the default folder and 2 the pictures folder, the same
    // in both arrays.
    SInt16 savedvol[3];
    SInt32 saveddir[3];
    void SetUp() override {
        savedvol[0] = mainglobals.appvol, saveddir[0] = mainglobals.appdir;
        savedvol[1] = mainglobals.defvol, saveddir[1] = mainglobals.defdir;
        savedvol[2] = mainglobals.picsvol, saveddir[2] = mainglobals.picsdir;
        mainglobals.appvol = app.vref, mainglobals.appdir = app.dirid;
        mainglobals.defvol = def.vref, mainglobals.defdir = def.dirid;
        mainglobals.picsvol = pics.vref, mainglobals.picsdir = pics.dirid;
    }
    // The globals outlive the fixture, so without this later tests would look in the folders of
    // this one.
    void TearDown() override {
        mainglobals.appvol = savedvol[0], mainglobals.appdir = saveddir[0];
        mainglobals.defvol = savedvol[1], mainglobals.defdir = saveddir[1];
        mainglobals.picsvol = savedvol[2], mainglobals.picsdir = saveddir[2];
    }
    // Asks for a picture file, not a resource: the fourth argument is 0, with no resource name or
    // number. The frame may be null, and it is left as it was when the call fails.
    SInt16 get(const std::string& name, Rect* frame) {
        PicHandle pic{};
        const SInt16 err = getpicture(pstr(name), given.vref, given.dirid, 0, nullptr, 0, &pic);
        if (!err && frame) QDGetPictureBounds(pic, frame);
        // Tested apart from the error, so a picture handed back along with an error would be
        // released as well.
        if (pic) KillPicture(pic);
        return err;
    }
};

TEST_F(PictureFiles, LookedForInEachFolderInTurn) {
    const Rect expected{0, 0, 20, 30};
    struct row {
        // A pointer to member lets one table name the folder, which is then picked from the
        // running fixture with this->*.
        folder PictureFiles::*where;
        const char* name;
    } rows[] = {{&PictureFiles::given, "a.pict"},
                {&PictureFiles::app, "b.pict"},
                {&PictureFiles::def, "c.pict"},
                {&PictureFiles::pics, "d.pict"}};
    // Each name is written to one folder only, so finding it proves that this very folder was
    // searched.
    for (const row& r : rows) {
        (this->*r.where).write(r.name, pictfile(picturedata(0, 0, 20, 30)));
        Rect frame{};
        EXPECT_EQ(get(r.name, &frame), 0) << r.name;
        EXPECT_EQ(frame, expected) << r.name;
    }
    // A full path names the file wherever it is.
    folder elsewhere;
    elsewhere.write("e.pict", pictfile(picturedata(0, 0, 20, 30)));
    Handle path{};
    const std::string posix = (elsewhere.dir.path() / "e.pict").string();
    // The path travels in a handle because posixutf2hfs rewrites it in place. Its length may
    // change, so the size is read again afterwards.
    EXPECT_EQ(PtrToHand(posix.data(), &path, Size(posix.size())), noErr);
    posixutf2hfs(path);
    EXPECT_EQ(get(std::string(reinterpret_cast<const char*>(derefread(path)), std::size_t(GetHandleSize(path))), nullptr),
              0);
    DisposeHandle(path);
    // A name found in no folder gives the same error as a file that holds no picture.
    EXPECT_EQ(get("missing.pict", nullptr), errnotpict);
}

TEST_F(PictureFiles, HeaderAloneOrAnotherTypeIsNoPicture) {
    given.write("empty.pict", bytes(512, 0));
    given.write("short.pict", bytes(100, 0));
    // The content is a good picture, so the refusal cannot come from the data.
    given.write("notes.txt", pictfile(picturedata(0, 0, 5, 5)));
    for (const char* name : {"empty.pict", "short.pict", "notes.txt"}) EXPECT_EQ(get(name, nullptr), errnotpict) << name;
}

// Top becomes the smaller of top and bottom, and left the smaller of left and right, while bottom
// and right keep their stored values. Stored top 40 and bottom 10 thus give 10 and 10, a frame of
// no height, not a swapped one.
TEST_F(PictureFiles, FramesComeBackWithTopAndLeftTheSmaller) {
    struct row {
        Rect stored, expected;
    } rows[] = {
        {{10, 5, 40, 50}, {10, 5, 40, 50}},
        {{40, 5, 10, 50}, {10, 5, 10, 50}},  // bottom above top: both at the former bottom
        {{10, 50, 40, 5}, {10, 5, 40, 5}},
    };
    for (const row& r : rows) {
        given.write("f.pict", pictfile(picturedata(r.stored.top, r.stored.left, r.stored.bottom, r.stored.right)));
        Rect frame{};
        ASSERT_EQ(get("f.pict", &frame), 0);
        EXPECT_EQ(frame, r.expected);
    }
}

TEST_F(PictureFiles, MissingResourceIs130) {
    given.write("plain.pict", pictfile(picturedata(0, 0, 5, 5)));
    PicHandle pic{};
    // With 1 as the fourth argument a resource is wanted: first by name from a file that exists,
    // then by number from one that does not. Both give the same error and leave pic null.
    EXPECT_EQ(getpicture(pstr("plain.pict"), given.vref, given.dirid, 1, pstr("Nothing"), 0, &pic), errnopictres);
    EXPECT_EQ(getpicture(pstr("nowhere"), given.vref, given.dirid, 1, nullptr, 128, &pic), errnopictres);
    EXPECT_FALSE(pic);
}

TEST_F(PictureFiles, ImageFilesThroughTheImporters) {
    // Six pixels wide and four high. A Rect lists top, left, bottom, right, so the frame expected
    // below is 0, 0, 4, 6.
    std::vector<UInt32> pixels(6 * 4, 0xFF336699);
    bytes png;
    ASSERT_EQ(images::writepng(images::PixelView(pixels.data(), 6, 4), png), noErr);
    given.write("image.png", png);
    pics.write("only here.png", png);
    // A whole PNG signature and then a cut-off chunk: the kind can be recognised, but there is no
    // image to decode.
    given.write("broken.png", bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0});
    given.write("words.dat", bytes{'h', 'e', 'l', 'l', 'o'});
    given.write("pic.pict", pictfile(picturedata(0, 0, 7, 9)));
    given.write("hollow.pict", bytes(512, 0));
    // The caller keeps ownership of the path handle, so it is disposed of here whether or not the
    // import worked.
    auto import = [&](const std::string& text, Rect* frame) {
        Handle h{};
        EXPECT_EQ(PtrToHand(text.data(), &h, Size(text.size())), noErr);
        PicHandle pic{};
        const SInt16 err = importimage(h, &pic);
        DisposeHandle(h);
        if (pic && frame) QDGetPictureBounds(pic, frame);
        if (pic) KillPicture(pic);
        return err;
    };
    const std::string base = given.dir.path().string() + "/";
    Rect frame{};
    EXPECT_EQ(import(base + "image.png", &frame), 0);
    EXPECT_EQ(frame, (Rect{0, 0, 4, 6}));
    EXPECT_EQ(import("only here.png", &frame), 0);  // a plain name is found in the Pictures folder
    EXPECT_EQ(import(base + "pic.pict", &frame), 0);
    EXPECT_EQ(frame, (Rect{0, 0, 7, 9}));
    // A .pict file without picture data gets the picture error, not the one for an unsupported
    // format.
    EXPECT_EQ(import(base + "hollow.pict", nullptr), errnotpict);
    EXPECT_EQ(import(base + "missing.png", nullptr), errcantreadfile);
    EXPECT_EQ(import("missing anywhere.png", nullptr), errcantreadfile);
    const SInt16 broken = import(base + "broken.png", nullptr);
    // Either code is accepted, as the failure may show when the file is opened or when it is
    // decoded.
    EXPECT_TRUE(broken == errcantimport || broken == errunsupportedformat) << broken;
    EXPECT_EQ(import(base + "words.dat", nullptr), errunsupportedformat);
}

// Both routines take what follows the last dot, and a slash does not stop them: dir.d/file gives
// d/file. They differ on a leading dot, where only typefromurl finds an extension.
TEST(ImportNames, ExtensionsOfNames) {
    struct row {
        const char* text;
        const char* handled;  // typefromurlh
        const char* shortform; // typefromurl
    } rows[] = {
        {"photo.jpg", "jpg", "jpg"},   {"a.b.tiff", "tiff", "tiff"}, {"noextension", "", ""},
        {".profile", "", "profile"},   {"ends.", "", ""},            {"x", "", ""},
        {"", "", ""},                  {"dir.d/file", "d/file", "d/file"},
    };
    for (const row& r : rows) {
        Handle h{};
        EXPECT_EQ(PtrToHand(r.text, &h, Size(std::strlen(r.text))), noErr);
        // Left unset on purpose of the check: a name without an extension must still have an empty
        // string written here.
        Str255 e;
        typefromurlh(h, e);
        EXPECT_EQ(pascal(e), r.handled) << r.text;
        DisposeHandle(h);
        typefromurl(pstr(r.text), e);
        EXPECT_EQ(pascal(e), r.shortform) << r.text;
    }
}

// Case does not matter, but the whole extension must match: txtx is not taken for txt and gets 25,
// as do tiff and the empty extension.
TEST(ImportNames, ContentKindsOfExtensions) {
    struct row {
        const char* extension;
        SInt16 kind;
    } rows[] = {{"pict", 1}, {"PIC", 1},    {"pct", 1},   {"gif", 2},   {"JPG", 3},   {"jpeg", 3},
                {"txt", 9},  {"text", 9},   {"rtf", 10},  {"rtfd", 11}, {"htm", 13},  {"HTML", 13},
                {"utxt", 14}, {"utf8", 15}, {"doc", 18},  {"docx", 19}, {"webarchive", 20},
                {"tiff", 25}, {"", 25},     {"txtx", 25}};
    for (const row& r : rows) {
        urlrecord record{};
        url_set_type(&record, pstr(r.extension));
        EXPECT_EQ(record.type, r.kind) << r.extension;
    }
}

TEST(ImportNames, SmallRoutines) {
    const UInt8 text[] = {'a', 'b', 'c', 'b'};
    EXPECT_EQ(strnchr(text, 'b', 4), text + 1);
    // The first b is at index 1, outside a search of one byte.
    EXPECT_EQ(strnchr(text, 'b', 1), nullptr);
    EXPECT_EQ(strnchr(text, 'a', 0), nullptr);
    EXPECT_EQ(strnchr(text, 'z', 4), nullptr);
    UInt8 copy[4];
    std::memcpy(copy, text, 4);
    // The count of 3 leaves index 3 alone, so the last b stays.
    myreplacechar(copy, 3, 'b', 'x');
    EXPECT_EQ(std::string(reinterpret_cast<char*>(copy), 4), "axcb");
    // A Point lists v before h. Halves round down, not towards zero: 1 to 4 has its middle at 2.5
    // and gives 2, while -5 to 0 has it at -2.5 and gives -3.
    struct row {
        Rect r;
        Point centre;
    } rows[] = {{{0, 0, 10, 20}, {5, 10}}, {{1, 1, 4, 4}, {2, 2}}, {{-5, -5, 0, 0}, {-3, -3}}};
    for (const row& c : rows) {
        Point p{};
        rectoloc(&c.r, &p);
        EXPECT_EQ(p.h, c.centre.h);
        EXPECT_EQ(p.v, c.centre.v);
    }
}

class FieldTextFiles : public ::testing::Test {
protected:
    folder where;
    // Copies the data out and disposes of the handle. Without a handle the text stays untouched,
    // which the callers rely on when they expect it empty after an error.
    SInt16 read(const std::string& name, SInt16* kind, std::string* text) {
        Handle h{};
        const SInt16 err = getextdata(pstr(name), where.vref, where.dirid, kind, &h);
        if (h) {
            text->assign(reinterpret_cast<const char*>(derefread(h)), std::size_t(GetHandleSize(h)));
            DisposeHandle(h);
        }
        return err;
    }
};

TEST_F(FieldTextFiles, StyledTextDocumentsGiveTheirTextWithinTheFile) {
    // Builds eight fixed bytes, the length in four bytes with the high byte first, and then the
    // body. The length is a separate argument so that it can disagree with the body.
    auto document = [](UInt32 length, const std::string& body) {
        bytes b = {0, 0, 0, 3, 'u', 't', 'x', 't', UInt8(length >> 24), UInt8(length >> 16), UInt8(length >> 8),
                   UInt8(length)};
        for (char c : body) b.push_back(UInt8(c));
        return b;
    };
    // The strings hold zero bytes, so their length of 4 is given; otherwise they would end at the
    // first zero. In the first row a length of 4 leaves out the word tail, and in the last a
    // length of 0 is a success with no text.
    struct row {
        bytes file;
        std::string text;
    } rows[] = {
        {document(4, std::string("\0h\0i", 4) + "tail"), std::string("\0h\0i", 4)},
        // A length past the end of the file reads what the file holds.
        {document(0xFFFFFFF0u, std::string("\0o\0k", 4)), std::string("\0o\0k", 4)},
        {document(0, "rest"), ""},
    };
    for (const row& r : rows) {
        where.write("doc.txtn", r.file);
        SInt16 kind = 25;
        std::string text;
        EXPECT_EQ(read("doc.txtn", &kind, &text), 0);
        EXPECT_EQ(text, r.text);
    }
    where.write("empty.txt", {});
    SInt16 kind = 25;
    std::string text;
    // A file of no bytes is an error of its own, distinct from a missing file, and the kind passed
    // in is left unchanged.
    EXPECT_EQ(read("empty.txt", &kind, &text), erremptyfile);
    EXPECT_EQ(kind, 25);
    EXPECT_EQ(read("missing.txt", &kind, &text), errcantreadfile);
}

// Only a plain file outside the player's own folder is read: a named pipe
// (which would wait for its other end), a device or a folder, by name or
// through a link, is refused at once, and so is a link into the
// configuration folder, whose consent key no script may read.
TEST_F(FieldTextFiles, OnlyPlainFilesOutsideThePlayersFolderAreRead) {
    testsupport::ConfigFolder config;
    std::filesystem::create_directories(prefs::folder());
    testsupport::writefile(prefs::folder() / "secret.txt", bytes{'k', 'e', 'y'});
    const std::filesystem::path pipe = where.dir / "pipe.txt";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::filesystem::create_symlink(pipe, where.dir / "topipe.txt");
    // Reading this device never reaches an end, so it has to be refused before any read to the end
    // of the file.
    std::filesystem::create_symlink("/dev/zero", where.dir / "zero.txt");
    // The name ends in .txt like the others, so the extension cannot be what tells a folder from a
    // file.
    std::filesystem::create_directory(where.dir / "folder.txt");
    std::filesystem::create_symlink(prefs::folder() / "secret.txt", where.dir / "secret.txt");
    where.write("plain.txt", bytes{'o', 'k'});
    const struct {
        const char* name;
        SInt16 error;
    } cases[] = {
        {"pipe.txt", errcantreadfile},   {"topipe.txt", errcantreadfile}, {"zero.txt", errcantreadfile},
        {"folder.txt", errcantreadfile}, {"secret.txt", errnofolder},    {"plain.txt", 0},
    };
    for (const auto& c : cases) {
        // Starting at -1 keeps a read that never ran from passing as the success expected for
        // plain.txt.
        SInt16 kind = 25, err = -1;
        std::string text;
        EXPECT_TRUE(testsupport::returnswithoutwaiting(pipe, [&] { err = read(c.name, &kind, &text); })) << c.name;
        EXPECT_EQ(err, c.error) << c.name;
        // An error alone is not enough: no byte of the refused file may come back with it.
        EXPECT_EQ(text, c.error ? "" : "ok") << c.name;
    }
}

} // namespace
