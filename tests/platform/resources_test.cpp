/*
 * Exercises the resource calls on forks built in memory and, in two tests, on files on disk.
 * Typically a test describes resources, turns them into fork bytes with the writer and opens
 * those, which puts the new file on top of the search chain and makes it current. Results are then
 * judged by the contents of the returned handles and by ResError, which is read directly after the
 * call it belongs to. The chain, the current file and the loading switch are shared by the whole
 * process, so the fixture resets the manager around each test.
 */
#include "platform/resources.h"

#include "platform/memory.h"
#include "platform/resourcefork.h"
#include "platform/cfprefs.h"
#include "tests/support/configfolder.h"
#include "tests/support/namedpipe.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>
#include <string>
#include <vector>

namespace {

constexpr ResType TEXT = FOUR_CHAR_CODE("TEXT");
constexpr ResType STRS = FOUR_CHAR_CODE("STR#");

std::vector<UInt8> bytesof(const std::string& s) {
    return {s.begin(), s.end()};
}

// Takes the length from the handle, so zero bytes inside the data are kept.
std::string text(Handle h) {
    return std::string(reinterpret_cast<const char*>(deref(h)), size_t(GetHandleSize(h)));
}

// The first byte is the length, and the characters follow without a terminator.
std::string pascal(const unsigned char* s) {
    return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}

// Builds a Pascal string for a call's argument. The length goes into one byte, so the text may
// have at most 255 characters. A temporary lives until the end of the full expression, so its s
// may be used during the call but not kept.
struct P {
    Str255 s;
    explicit P(std::string_view t) {
        s[0] = UInt8(t.size());
        std::memcpy(s + 1, t.data(), t.size());
    }
};

std::vector<UInt8> forkof(std::vector<ResourceItem> items) {
    ResourceForkContents c;
    c.items = std::move(items);
    std::vector<UInt8> bytes;
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot stand in
    // a function that returns one.
    EXPECT_EQ(WriteResourceFork(c, bytes), noErr);
    return bytes;
}

// A null name means the resource has no name, which differs from an empty name: "" sets hasname.
ResourceItem item(ResType type, SInt16 id, const std::string& data, const char* name = nullptr,
                  UInt8 attrs = 0) {
    return {type, id, name != nullptr, name ? name : "", attrs, bytesof(data)};
}

// With the reset on both sides a test starts with the application's file alone in the chain, and
// files it leaves open do not reach the next test.
class Resources : public ::testing::Test {
  protected:
    void SetUp() override { ResetResourcesForTesting(); }
    void TearDown() override { ResetResourcesForTesting(); }
};

TEST_F(Resources, TheChainIsSearchedFromTheCurrentFileDown) {
    SInt16 app = CurResFile();
    EXPECT_EQ(app, ApplicationResFile());
    // The application's own texts come last in the chain.
    const SInt16 own = CountResources(TEXT);
    SInt16 lower = OpenResFileFromBytes(
        forkof({item(TEXT, 1, "lower one"), item(TEXT, 2, "lower two")}), fsRdPerm);
    SInt16 upper = OpenResFileFromBytes(forkof({item(TEXT, 1, "upper one", "First")}), fsRdPerm);
    ASSERT_GT(lower, 0);
    ASSERT_GT(upper, 0);
    EXPECT_EQ(CurResFile(), upper);
    EXPECT_EQ(CountResFiles(), 3);

    EXPECT_EQ(text(GetResource(TEXT, 1)), "upper one");
    EXPECT_EQ(text(GetResource(TEXT, 2)), "lower two");
    EXPECT_FALSE(Get1Resource(TEXT, 2));
    EXPECT_EQ(ResError(), resNotFound);
    EXPECT_EQ(CountResources(TEXT), own + 3);
    EXPECT_EQ(Count1Resources(TEXT), 1);
    // Indexes start at 1 and run down the chain: "upper one", "lower one", "lower two". The hidden
    // "lower one" is counted too, which is why the total is own + 3 and index own + 4 is past the
    // end.
    EXPECT_EQ(text(GetIndResource(TEXT, 3)), "lower two");
    EXPECT_FALSE(GetIndResource(TEXT, SInt16(own + 4)));
    EXPECT_FALSE(GetIndResource(TEXT, 0));
    // Names match without regard to case: "fIRST" finds "First".
    EXPECT_EQ(text(GetNamedResource(TEXT, P("fIRST").s)), "upper one");

    // Below the current file, the upper one is not seen.
    UseResFile(lower);
    EXPECT_EQ(text(GetResource(TEXT, 1)), "lower one");
    EXPECT_FALSE(GetNamedResource(TEXT, P("First").s));
    // An unknown reference number sets the error and leaves the current file as it was.
    UseResFile(999);
    EXPECT_EQ(ResError(), resFNotFound);
    EXPECT_EQ(CurResFile(), lower);

    // Walking the chain from the top.
    SInt16 ref = 0, next = 0;
    ASSERT_EQ(GetTopResourceFile(&ref), noErr);
    EXPECT_EQ(ref, upper);
    ASSERT_EQ(GetNextResourceFile(ref, &next), noErr);
    EXPECT_EQ(next, lower);
    ASSERT_EQ(GetNextResourceFile(next, &next), noErr);
    EXPECT_EQ(next, app);
    // The application's file is the bottom of the chain, so nothing follows it.
    EXPECT_EQ(GetNextResourceFile(next, &next), resFNotFound);

    // Closing the current file makes the one below it current; the
    // application's resources cannot be closed.
    CloseResFile(lower);
    // The application's file becomes current although the upper file is still open, because the
    // move goes down the chain and not to its top.
    EXPECT_EQ(CurResFile(), app);
    CloseResFile(app);
    // Still two, the application's file and the upper one: the attempt to close the former changed
    // nothing.
    EXPECT_EQ(CountResFiles(), 2);
    CloseResFile(upper);
    EXPECT_EQ(CountResFiles(), 1);
}

TEST_F(Resources, HandlesAreSharedUntilReleasedOrDetached) {
    SInt16 ref = OpenResFileFromBytes(forkof({item(TEXT, 7, "seven")}), fsRdPerm);
    Handle h = GetResource(TEXT, 7);
    ASSERT_TRUE(h);
    EXPECT_EQ(GetResource(TEXT, 7), h);
    // Bit 0x20 of the handle state marks a handle that belongs to the resource manager. Detaching
    // clears it, as checked below.
    EXPECT_TRUE(HGetState(h) & 0x20);
    EXPECT_EQ(HomeResFile(h), ref);

    ReleaseResource(h);
    EXPECT_FALSE(IsValidHandle(h));
    Handle again = GetResource(TEXT, 7);
    EXPECT_NE(again, h);

    DetachResource(again);
    EXPECT_EQ(ResError(), noErr);
    EXPECT_FALSE(HGetState(again) & 0x20);
    EXPECT_EQ(HomeResFile(again), -1);
    CloseResFile(ref); // a detached handle outlives its file
    EXPECT_EQ(text(again), "seven");
    // After detaching, the handle is the caller's to dispose of; closing the file did not free it.
    DisposeHandle(again);

    // A handle disposed of behind the manager's back is replaced, not reused.
    ref = OpenResFileFromBytes(forkof({item(TEXT, 7, "seven")}), fsRdPerm);
    h = GetResource(TEXT, 7);
    DisposeHandle(h);
    Handle fresh = GetResource(TEXT, 7);
    ASSERT_TRUE(IsValidHandle(fresh));
    EXPECT_EQ(text(fresh), "seven");
}

TEST_F(Resources, LoadingCanBeDeferred) {
    OpenResFileFromBytes(forkof({item(TEXT, 1, "later")}), fsRdPerm);
    // The switch is global, so it is turned on again right after the one lookup it is meant for.
    SetResLoad(false);
    Handle h = GetResource(TEXT, 1);
    SetResLoad(true);
    ASSERT_TRUE(h);
    // The handle exists but is empty, while the size in the file is already known: 5 for "later".
    // LoadResource then fills this same handle, so the caller's copy of it stays good.
    EXPECT_EQ(GetHandleSize(h), 0);
    EXPECT_EQ(GetResourceSizeOnDisk(h), 5);
    LoadResource(h);
    EXPECT_EQ(text(h), "later");
}

TEST_F(Resources, InfoAndAttributes) {
    OpenResFileFromBytes(forkof({item(TEXT, 300, "abc", "Name", resPurgeable)}), fsRdWrPerm);
    Handle h = GetResource(TEXT, 300);
    SInt16 id = 0;
    ResType type = 0;
    Str255 name;
    GetResInfo(h, &id, &type, name);
    EXPECT_EQ(id, 300);
    EXPECT_EQ(type, TEXT);
    EXPECT_EQ(pascal(name), "Name");
    EXPECT_EQ(GetResAttrs(h), resPurgeable);
    EXPECT_EQ(SizeResource(h), 3);

    SetResInfo(h, 301, nullptr); // keeps the name
    GetResInfo(h, &id, &type, name);
    EXPECT_EQ(id, 301);
    EXPECT_EQ(pascal(name), "Name");

    // Protection can be set on a loaded resource at once. From here on, renaming, marking as
    // changed and removing are refused.
    SetResAttrs(h, resProtected);
    SetResInfo(h, 302, P("Other").s);
    EXPECT_EQ(ResError(), resAttrErr);
    ChangedResource(h);
    EXPECT_EQ(ResError(), resAttrErr);
    RemoveResource(h);
    EXPECT_EQ(ResError(), rmvResFailed);

    // Ids offered for new resources start at 128. The 301 given above exists only in memory so
    // far, and it must be avoided too.
    EXPECT_GE(UniqueID(TEXT), 128);
    EXPECT_NE(UniqueID(TEXT), 301);

    // An ordinary handle has no entry in a resource map, so asking for its info fails and its home
    // file is -1.
    Handle plain = NewHandle(4);
    GetResInfo(plain, &id, &type, name);
    EXPECT_EQ(ResError(), resNotFound);
    EXPECT_EQ(HomeResFile(plain), -1);
    DisposeHandle(plain);
}

TEST_F(Resources, ChangesAreWrittenBackWhenTheFileIsUpdated) {
    std::vector<UInt8> written;
    int writes = 0;
    // The callback takes the place of a file: it receives the complete new fork. It refers to
    // locals of this test, so the file must be closed before the test body ends.
    SInt16 ref = OpenResFileFromBytes(forkof({item(TEXT, 1, "one"), item(TEXT, 2, "two")}),
                                      fsRdWrPerm, [&](std::span<const UInt8> bytes) {
                                          written.assign(bytes.begin(), bytes.end());
                                          ++writes;
                                          return noErr;
                                      });
    UpdateResFile(ref);
    EXPECT_EQ(writes, 0); // nothing changed

    Handle one = GetResource(TEXT, 1);
    // With a null target, Munger replaces the 3 bytes at offset 0, so "one" becomes "ONE!" and the
    // handle grows to 4 bytes.
    Munger(one, 0, nullptr, 3, "ONE!", 4);
    ChangedResource(one);
    ReleaseResource(one); // a changed resource is kept, not thrown away
    EXPECT_EQ(ResError(), resAttrErr);
    EXPECT_TRUE(IsValidHandle(one));

    Handle added;
    EXPECT_EQ(PtrToHand("new", &added, 3), noErr);
    // On success the handle passes to the file, so the test does not dispose of it. A second
    // AddResource on it therefore fails, even under another id.
    AddResource(added, TEXT, 3, P("Added").s);
    EXPECT_EQ(ResError(), noErr);
    AddResource(added, TEXT, 4, nullptr); // already a resource
    EXPECT_EQ(ResError(), addResFailed);

    Handle two = GetResource(TEXT, 2);
    RemoveResource(two);
    EXPECT_EQ(ResError(), noErr);
    EXPECT_FALSE(HGetState(two) & 0x20); // the caller's now
    DisposeHandle(two);

    UpdateResFile(ref);
    EXPECT_EQ(ResError(), noErr);
    // The edit, the addition and the removal go out in one write.
    EXPECT_EQ(writes, 1);
    ResourceForkContents c;
    ASSERT_EQ(ParseResourceFork(written, c), noErr);
    // Ids 1 and 3 remain; 2 was removed.
    ASSERT_EQ(c.items.size(), 2u);
    EXPECT_EQ(c.items[0].id, 1);
    EXPECT_EQ(c.items[0].data, bytesof("ONE!"));
    EXPECT_EQ(c.items[1].name, "Added");
    EXPECT_EQ(c.items[1].data, bytesof("new"));

    // Written resources can now be released; closing writes only when needed.
    ReleaseResource(one);
    EXPECT_EQ(ResError(), noErr);
    CloseResFile(ref);
    // Updating cleared the changed marks, so closing has nothing left to write.
    EXPECT_EQ(writes, 1);
}

TEST_F(Resources, ReadOnlyFilesRefuseChanges) {
    SInt16 ref = OpenResFileFromBytes(forkof({item(TEXT, 1, "one")}), fsRdPerm);
    Handle h;
    EXPECT_EQ(PtrToHand("x", &h, 1), noErr);
    AddResource(h, TEXT, 9, nullptr);
    EXPECT_EQ(ResError(), addResFailed);
    // The refused AddResource did not take the handle, so it is still the caller's to free.
    DisposeHandle(h);
    RemoveResource(GetResource(TEXT, 1));
    EXPECT_EQ(ResError(), rmvResFailed);
    CloseResFile(ref);
}

TEST_F(Resources, DamagedForksAreRefused) {
    std::vector<UInt8> bytes = forkof({item(TEXT, 1, "one")});
    // A reference takes 12 bytes, with its name offset at byte 2. The fork has no names, so the
    // last reference ends the bytes and the offset begins at size - 10. Its 0xFFFF, "no name",
    // becomes 0x7FFF.
    bytes[bytes.size() - 10] = 0x7F; // the name offset of the last reference: far outside
    SInt16 before = CountResFiles();
    EXPECT_EQ(OpenResFileFromBytes(bytes, fsRdPerm), -1);
    EXPECT_EQ(ResError(), mapReadErr);
    EXPECT_EQ(CountResFiles(), before);
}

TEST_F(Resources, ForksInFilesAreCreatedOpenedAndRewritten) {
    testsupport::TempDir dir;
    auto path = dir / "fork.rsrc";
    EXPECT_EQ(OpenResFileFromPath(path, fsRdPerm), -1);
    EXPECT_EQ(ResError(), fnfErr);
    ASSERT_EQ(CreateResFileAtPath(path), noErr);
    EXPECT_EQ(CreateResFileAtPath(path), dupFNErr);

    SInt16 ref = OpenResFileFromPath(path, fsRdWrPerm);
    ASSERT_GT(ref, 0);
    // A different spelling of the path leads to the same open file, so the existing reference
    // number comes back and no second copy of the map is made.
    EXPECT_EQ(OpenResFileFromPath(dir.path() / "." / "fork.rsrc", fsRdWrPerm), ref);
    Handle h;
    EXPECT_EQ(PtrToHand("kept", &h, 4), noErr);
    AddResource(h, TEXT, 128, P("Kept").s);
    // Closing writes the added resource without a call to UpdateResFile; the next open reads it
    // back from the disk.
    CloseResFile(ref);

    ref = OpenResFileFromPath(path, fsRdPerm);
    ASSERT_GT(ref, 0);
    EXPECT_EQ(text(Get1NamedResource(TEXT, P("kept").s)), "kept");
    CloseResFile(ref);
}

// A fork file is read as every file handed over: a named pipe, a device or
// a folder is refused at once (a pipe would wait for its other end), and so
// is a file in the player's own configuration folder, which no outside
// reader may see.
TEST_F(Resources, ForksAreReadOnlyFromPlainFilesOutsideThePlayersFolder) {
    testsupport::ConfigFolder config;
    testsupport::TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "pipe.rsrc").c_str(), 0600), 0);
    std::filesystem::create_directory(dir / "folder.rsrc");
    std::filesystem::create_directories(prefs::folder());
    ASSERT_EQ(CreateResFileAtPath(dir / "plain.rsrc"), noErr);
    // The same bytes as the plain file that opens below, so the refusal can come from nothing but
    // the folder.
    std::filesystem::copy_file(dir / "plain.rsrc", prefs::folder() / "own.rsrc");
    const struct {
        std::filesystem::path path;
        OSErr error;
    } cases[] = {
        {dir / "pipe.rsrc", permErr},
        {dir / "folder.rsrc", permErr},
        {"/dev/zero", permErr},
        {prefs::folder() / "own.rsrc", permErr},
        {dir / "missing.rsrc", fnfErr},
        {dir / "plain.rsrc", noErr},
    };
    for (const auto& c : cases) {
        SInt16 ref = -1;
        // A blocked open would hang the whole run, so the call goes through a helper that reports
        // whether it returned without waiting.
        EXPECT_TRUE(testsupport::returnswithoutwaiting(dir / "pipe.rsrc", [&] { ref = OpenResFileFromPath(c.path, fsRdPerm); }))
            << c.path;
        EXPECT_EQ(ResError(), c.error) << c.path;
        EXPECT_EQ(ref > 0, c.error == noErr) << c.path;
        if (ref > 0) CloseResFile(ref);
    }
}

TEST_F(Resources, StringListsAreReadByItem) {
    // count 3: "alpha", "", "gamma"; then a list that claims more than it holds.
    std::string list = std::string("\x00\x03\x05"
                                   "alpha\x00\x05gamma",
                                   15);
    // Claims 9 strings, and the second claims 9 characters where 3 are left. The length 12 is
    // passed because the text contains a zero byte, and the literal is split after \x05 because
    // the "a" of "alpha" would be read as another hex digit.
    std::string broken = std::string("\x00\x09\x05"
                                     "alpha\x09gam",
                                     12);
    OpenResFileFromBytes(forkof({item(STRS, 500, list), item(STRS, 501, broken),
                                 item(FOUR_CHAR_CODE("STR "), 500, "\x03one")}),
                         fsRdPerm);
    Str255 s;
    struct Case {
        SInt16 id;
        SInt16 index;
        const char* want;
    } cases[] = {
        {500, 1, "alpha"}, {500, 2, ""}, {500, 3, "gamma"}, {500, 4, ""}, {500, 0, ""},
        {501, 1, "alpha"}, {501, 2, ""}, {501, 9, ""},      {502, 1, ""},
    };
    for (const Case& c : cases) {
        // Filled with 'x' so that a call which leaves the buffer untouched shows up: it would read
        // as a string of 120 characters, not as an empty one.
        std::memset(s, 'x', sizeof s);
        GetIndString(s, c.id, c.index);
        EXPECT_EQ(pascal(s), c.want) << c.id << "/" << c.index;
    }
    // Id 500 is also used by a string list above. Ids are kept apart by type, so this finds the
    // single string.
    Handle str = GetString(500);
    ASSERT_TRUE(str);
    EXPECT_EQ(pascal(deref(str)), "one");
}

TEST_F(Resources, TheApplicationsOwnResourcesAreThere) {
    Str255 s;
    GetIndString(s, 1002, 37);
    EXPECT_EQ(pascal(s), "Out of memory.");
    GetIndString(s, 1002, 118);
    EXPECT_FALSE(pascal(s).empty());
    GetIndString(s, 1007, 110);
    EXPECT_NE(pascal(s).find("%"), std::string::npos); // a format for the error number
    // Every listed string list exists.
    for (SInt16 id : {1000, 1001, 1002, 1004, 1005, 1007, 1008, 1014, 1016, 2000}) {
        EXPECT_TRUE(GetResource(STRS, id)) << id;
    }
    GetIndString(s, 2000, 1);
    EXPECT_EQ(pascal(s), "Acoustic Grand Piano");
}

} // namespace
