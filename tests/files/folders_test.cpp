/*
 * Exercises the file layer on real temporary directories: deleting folders, resource forks kept in
 * "._" sidecars, handles dumped as text, file URLs in descriptors and events, and alias records. A
 * path made with std::filesystem is first turned into what the call under test takes: an FSRef, a
 * volume and folder number from fsfolderid, or a colon path from hfs. Outcomes are checked by
 * result code and, where something is written or removed, on disk too. The default folder in
 * mainglobals is shared state, which the dump test swaps and puts back.
 */
#include "files/deletefolder.h"

#include "files/debugdump.h"
#include "files/filelayer.h"
#include "files/fileurls.h"
#include "files/volumes.h"
#include "filetest.h"
#include "platform/aliases.h"
#include "platform/resourcefork.h"
#include "platform/resources.h"
#include "state/mainglobals.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace filetest;
namespace fs = std::filesystem;

TEST(Folders, DeletingATreeClearsLocksAndNeverFollowsLinks) {
    testsupport::TempDir dir, outside;
    fs::create_directories(dir / "tree" / "a" / "b");
    // Written before its folder loses write permission. On POSIX, adding or removing an entry
    // needs write access to the folder, whatever the file's own mode, so for an ordinary user the
    // delete has to lift 0555 from "b" before "locked" can go.
    testsupport::writefile(dir / "tree" / "a" / "b" / "locked", {'x'});
    // Reachable from the tree only through the link made below, so it disappears only if the
    // delete descends into a link instead of removing the link itself.
    testsupport::writefile(outside / "precious", {'p'});
    ::chmod((dir / "tree" / "a" / "b" / "locked").c_str(), 0444);
    ::chmod((dir / "tree" / "a" / "b").c_str(), 0555);
    fs::create_directory_symlink(outside.path(), dir / "tree" / "link");
    FSRef tree, file;
    ASSERT_EQ(posixpath2fsref((dir / "tree").c_str(), &tree), 0);
    ASSERT_EQ(posixpath2fsref((dir / "tree" / "a" / "b" / "locked").c_str(), &file), 0);
    // A plain file is no container and is refused. This has to come before the next call, which
    // removes the file along with the tree.
    EXPECT_EQ(FSDeleteContainer(&file), dirNFErr);
    EXPECT_EQ(FSDeleteContainer(&tree), noErr);
    EXPECT_FALSE(fs::exists(dir / "tree"));
    EXPECT_TRUE(fs::exists(outside / "precious"));
    fs::create_directory(dir / "empty");
    FSRef empty;
    ASSERT_EQ(posixpath2fsref((dir / "empty").c_str(), &empty), 0);
    // Deleting the contents keeps the folder itself, and having nothing to delete counts as
    // success.
    EXPECT_EQ(FSDeleteContainerContents(&empty), noErr);
    EXPECT_TRUE(fs::exists(dir / "empty"));
    SInt16 v;
    SInt32 d;
    ASSERT_EQ(fsfolderid(dir.path().string(), &v, &d), noErr);
    // Takes the parent's numbers plus a name, unlike the FSRef calls above, hence the lookup of
    // the parent folder first.
    EXPECT_EQ(DeleteDirectory(v, d, pstring("empty")), noErr);
    EXPECT_FALSE(fs::exists(dir / "empty"));
    FSSpec spec{};
    spec.vRefNum = v;
    spec.parID = d;
    EXPECT_EQ(FNNotifyByFileFSSpec(&spec), noErr);
    // Relies on 999999 not being the number of a known folder.
    EXPECT_EQ(FNNotifyByFolderID(v, 999999), dirNFErr);
}

TEST(Folders, ResourceForksLiveInSidecars) {
    testsupport::TempDir dir;
    testsupport::writefile(dir / "doc", {'d'});
    SInt16 v;
    SInt32 d;
    ASSERT_EQ(fsfolderid(dir.path().string(), &v, &d), noErr);
    // A file without a fork: write one through a fork open.
    FSRef ref;
    ASSERT_EQ(posixpath2fsref((dir / "doc").c_str(), &ref), 0);
    HFSUniStr255 rsrc;
    EXPECT_EQ(FSGetResourceForkName(&rsrc), noErr);
    ResourceForkContents contents;
    ResourceItem item;
    item.type = FOUR_CHAR_CODE("STR ");
    item.id = 128;
    // The first byte is the Pascal length: 3 and "abc" make 4 bytes, the handle size expected
    // after the file is reopened below.
    item.data = {3, 'a', 'b', 'c'};
    contents.items.push_back(item);
    std::vector<UInt8> bytes;
    ASSERT_EQ(WriteResourceFork(contents, bytes), noErr);
    SInt16 fork;
    // Opening the resource fork for writing is enough to give "doc" one; no separate create call
    // is needed.
    ASSERT_EQ(FSOpenFork(&ref, rsrc.length, rsrc.unicode, fsRdWrPerm, &fork), noErr);
    ByteCount written;
    ASSERT_EQ(FSWriteFork(fork, fsFromStart, 0, bytes.size(), bytes.data(), &written), noErr);
    ASSERT_EQ(FSCloseFork(fork), noErr);
    EXPECT_TRUE(fs::exists(dir / "._doc"));
    SInt32 size;
    EXPECT_EQ(fsgetfilesize((hfs(dir.path()) + ":doc").c_str(), &size), 0);
    // The size counts both forks: the single data byte "d" plus the fork's own bytes. The header
    // that the sidecar puts around the fork is not included.
    EXPECT_EQ(size, SInt32(1 + bytes.size()));
    // Opened as a resource file, changed and written back.
    SInt16 refnum = 0;
    ASSERT_EQ(fspopenresfile(v, d, pstring("doc"), fsRdWrPerm, &refnum), 0);
    // Get1Resource looks only in the current resource file, which is "doc" because it was opened
    // last.
    Handle h = Get1Resource(FOUR_CHAR_CODE("STR "), 128);
    ASSERT_TRUE(h);
    EXPECT_EQ(GetHandleSize(h), 4);
    // Again a length byte and its text. The escape ends at "x", which is no hex digit; a text
    // starting with a to f would be swallowed into the number.
    Handle added = texthandle("\x02xy");
    // From here the resource map owns the handle, so the test must not dispose of it; closing the
    // file releases it.
    AddResource(added, FOUR_CHAR_CODE("STR "), 129, pstring("second"));
    ASSERT_EQ(ResError(), noErr);
    // No explicit update is made, so closing alone has to write the added resource back to the
    // sidecar.
    CloseResFile(refnum);
    ASSERT_EQ(fspopenresfile(v, d, pstring("doc"), fsRdPerm, &refnum), 0);
    // Looked up by name rather than by id 129, which shows that the name was saved along with the
    // data.
    Handle again = Get1NamedResource(FOUR_CHAR_CODE("STR "), pstring("second"));
    ASSERT_TRUE(again);
    EXPECT_EQ(textof(again), "\x02xy");
    CloseResFile(refnum);
    // A copy carries the fork; a rename and a delete carry the sidecar.
    EXPECT_EQ(fscopyfile((hfs(dir.path()) + ":doc").c_str(), (hfs(dir.path()) + ":copy").c_str()), 0);
    EXPECT_EQ(testsupport::readfile(dir / "._copy"), testsupport::readfile(dir / "._doc"));
    // Damaged sidecars are refused, not read past their end.
    testsupport::writefile(dir / "._doc", {0, 5, 0x16, 7, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                           0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 40, 0xFF, 0xFF, 0xFF, 0});
    EXPECT_EQ(fspopenresfile(v, d, pstring("doc"), fsRdPerm, &refnum), errfilesystem);
    // The layer answers with its general errfilesystem and leaves the precise cause in lastsyserr.
    EXPECT_EQ(lastsyserr, mapReadErr);
}

TEST(Folders, HandleDumps) {
    testsupport::TempDir dir;
    // The dump calls take only a file name and write into the default folder, so that is pointed
    // at the temporary directory. Between the change and the restore at the end there are only
    // EXPECT checks: a failing ASSERT would return early and leave later tests with a folder that
    // has been removed.
    const SInt16 savedvol = mainglobals.defvol;
    const SInt32 saveddir = mainglobals.defdir;
    SInt16 v;
    SInt32 d;
    ASSERT_EQ(fsfolderid(dir.path().string(), &v, &d), noErr);
    mainglobals.defvol = v;
    mainglobals.defdir = d;
    // Expected layout: lines end in a return, bytes are lower-case hex, and a row holds 16 of
    // them. An empty handle still gives the frame with one empty row.
    struct {
        std::string bytes;
        std::string text;
    } cases[] = {
        {std::string("\x01\x02\xFF", 3), "char\ttrantabl[] = {\r\t0x01, 0x02, 0xff\r};"},
        {"", "char\ttrantabl[] = {\r\t\r};"},
        {std::string(17, '\x10'), "char\ttrantabl[] = {\r\t" + [] {
             std::string s;
             // Sixteen times 6 characters make 96; cutting the last ", " leaves 94. The row then
             // ends in a bare comma and a return, and the 17th byte starts the second row.
             for (int i = 0; i < 16; ++i) s += "0x10, ";
             s.resize(s.size() - 2);
             return s;
         }() + ",\r\t0x10\r};"},
    };
    for (const auto& c : cases) {
        Handle h = texthandle(c.bytes);
        // The call adds ".txt" itself. Each round writes the same file, and the second text is
        // shorter than the first, so leftovers from an incomplete overwrite would show.
        EXPECT_EQ(dumphandtofile(h, pstring("table")), noErr);
        DisposeHandle(h);
        const auto written = testsupport::readfile(dir / "table.txt");
        EXPECT_EQ(std::string(written.begin(), written.end()), c.text);
    }
    Handle h = texthandle("plain");
    EXPECT_EQ(writehandtofile(h, pstring("plain")), noErr);
    DisposeHandle(h);
    // Unlike the table dump, this one writes the handle's bytes as they are: "plain" stays 5
    // bytes.
    EXPECT_EQ(testsupport::readfile(dir / "plain.txt").size(), 5u);
    mainglobals.defvol = savedvol;
    mainglobals.defdir = saveddir;
}

TEST(Folders, FileUrlsAndDescriptors) {
    testsupport::TempDir dir;
    fs::create_directory(dir / "with space");
    const std::string path = (dir / "with space" / "file").string();
    // Widens byte by byte, which gives correct UTF-16 only as long as the temporary path is plain
    // ASCII.
    std::u16string u16(path.begin(), path.end());
    AEDesc text{FOUR_CHAR_CODE("utxt"), Handle()};
    // The size is in bytes, two for each UTF-16 unit, with no terminator.
    EXPECT_EQ(PtrToHand(u16.data(), &text.dataHandle, Size(u16.size() * 2)), noErr);
    CFURLRef url = nullptr;
    ASSERT_EQ(FURLCreateFromAEDesc(nullptr, &text, &url), noErr);
    EXPECT_EQ(CFURLPosixPath(url), path);
    AEDesc furl{};
    ASSERT_EQ(FURLCreateDescFromCFURL(url, &furl), noErr);
    EXPECT_NE(textof(furl.dataHandle).find("with%20space"), std::string::npos);
    // The file does not exist yet: to 'fsrf' fails, to 'fss ' names it in its folder.
    AEDesc out{};
    const std::string bytes = textof(furl.dataHandle);
    EXPECT_EQ(FURLCoerceFURLPtrToDesc(FOUR_CHAR_CODE("furl"), bytes.data(), Size(bytes.size()), FOUR_CHAR_CODE("fsrf"),
                                      0, &out),
              fnfErr);
    ASSERT_EQ(FURLCoerceFURLPtrToDesc(FOUR_CHAR_CODE("furl"), bytes.data(), Size(bytes.size()),
                                      FOUR_CHAR_CODE("fss "), 0, &out),
              noErr);
    FSSpec spec;
    // The descriptor holds a raw FSSpec; copying it out avoids keeping a pointer into a handle's
    // block.
    std::memcpy(&spec, derefread(out.dataHandle), sizeof spec);
    EXPECT_EQ(str(spec.name), "file");
    // A missing file's full path holds at most 255 characters, for a
    // file record (FSSpec) and for an alias alike.
    fs::path deep = dir / "with space";
    while (hfs(deep).size() < 200) deep /= std::string(40, 'd');
    fs::create_directories(deep);
    // Each loop step adds a colon and 40 letters, so a path that starts under 200 ends between 200
    // and 240. With the closing colon the folder takes at most 241, which leaves 14 or more
    // characters for the leaf. A folder longer than 255 would make the unsigned subtraction below
    // wrap around.
    const std::string folder = hfs(deep) + ":";
    for (const std::size_t total : {std::size_t(255), std::size_t(256)}) {
        const std::string leaf(total - folder.size(), 'n');
        CFURLRef longurl = CFURLCreateWithPosixPath((deep / leaf).string(), false);
        AEDesc longfurl{};
        // Even the 256-character path becomes a URL without error; the limit applies only when the
        // URL is coerced to a file record or an alias.
        ASSERT_EQ(FURLCreateDescFromCFURL(longurl, &longfurl), noErr);
        const std::string longbytes = textof(longfurl.dataHandle);
        for (const DescType to : {FOUR_CHAR_CODE("fss "), FOUR_CHAR_CODE("alis")}) {
            AEDesc made{};
            EXPECT_EQ(FURLCoerceFURLPtrToDesc(FOUR_CHAR_CODE("furl"), longbytes.data(), Size(longbytes.size()), to, 0,
                                              &made),
                      total > 255 ? OSErr(errFSPathTooLong) : OSErr(noErr))
                << total;
            // A refused coercion leaves the zeroed descriptor without a handle, so there is
            // nothing to dispose of.
            if (made.dataHandle) DisposeHandle(made.dataHandle);
        }
        DisposeHandle(longfurl.dataHandle);
        CFRelease(longurl);
    }
    // And back to a URL through the coercion to 'furl'.
    AEDesc back{};
    ASSERT_EQ(FURLCoerceDescToFURL(&out, FOUR_CHAR_CODE("furl"), 0, &back), noErr);
    EXPECT_EQ(textof(back.dataHandle), bytes);
    SInt16 v;
    SInt32 d;
    ASSERT_EQ(fsfolderid((dir / "with space").string(), &v, &d), noErr);
    Handle name = texthandle("Notes");
    CFURLRef notes = nullptr;
    // "Notes" is not on disk: the URL is built from folder numbers and a name, and the file need
    // not exist.
    ASSERT_EQ(FURLCreateFromComponents(nullptr, name, v, d, &notes), noErr);
    EXPECT_EQ(CFURLPosixPath(notes), (dir / "with space" / "Notes").string());
    for (Handle h : {text.dataHandle, furl.dataHandle, out.dataHandle, back.dataHandle, name}) DisposeHandle(h);
    CFRelease(url);
    CFRelease(notes);
}

TEST(Folders, FileUrlsOfReplyAndEventParameters) {
    testsupport::TempDir dir;
    fs::create_directory(dir / "saved here");
    // A put-file reply: its folder with the typed name appended; a "/" typed is a ":" on disk.
    NavReplyRecord reply;
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>((dir / "saved here").c_str()), &reply.selection, nullptr),
              noErr);
    reply.selections.push_back(reply.selection);
    reply.validRecord = true;
    struct Case {
        const char* name;
        OSErr err;
        const char* leaf;
    };
    // The empty name has no leaf to append, so it must fail and leave the URL null.
    const Case cases[] = {{"Report", noErr, "Report"}, {"a/b", noErr, "a:b"}, {"", coreFoundationUnknownErr, ""}};
    for (const Case& c : cases) {
        reply.saveFileName = c.name;
        CFURLRef url = nullptr;
        EXPECT_EQ(FURLCreateFromNavReply(nullptr, &reply, &url), c.err) << c.name;
        if (c.err) {
            EXPECT_EQ(url, nullptr);
            continue;
        }
        EXPECT_EQ(CFURLPosixPath(url), (dir / "saved here" / c.leaf).string());
        // The saved file does not exist yet, so it has to be the URL itself that says it is no
        // folder.
        EXPECT_FALSE(CFURLHasDirectoryPath(url));
        CFRelease(url);
    }
    // A fresh reply has no selection, which is reported differently from a reply whose name is
    // empty.
    NavReplyRecord empty;
    CFURLRef none = nullptr;
    EXPECT_EQ(FURLCreateFromNavReply(nullptr, &empty, &none), errAEDescNotFound);
    EXPECT_EQ(none, nullptr);

    // Into an event as a 'furl' parameter and out again.
    AppleEvent event{};
    ASSERT_EQ(AECreateDesc(typeAppleEvent, nullptr, 0, &event), noErr);
    CFURLRef url = CFURLCreateWithPosixPath((dir / "saved here" / "Report").string(), false);
    ASSERT_EQ(FURLPutParamCFURL(&event, keyDirectObject, url), noErr);
    AEDesc raw{};
    // "****" asks for the parameter as it is stored. Naming 'furl' here could hide a wrong stored
    // type behind a coercion.
    ASSERT_EQ(AEGetParamDesc(&event, keyDirectObject, FOUR_CHAR_CODE("****"), &raw), noErr);
    EXPECT_EQ(raw.descriptorType, FOUR_CHAR_CODE("furl"));
    EXPECT_NE(textof(raw.dataHandle).find("saved%20here/Report"), std::string::npos);
    AEDisposeDesc(&raw);
    CFURLRef back = nullptr;
    ASSERT_EQ(FURLCreateFromAppleEventParam(nullptr, &event, keyDirectObject, &back), noErr);
    EXPECT_EQ(CFURLPosixPath(back), CFURLPosixPath(url));
    CFRelease(back);
    // No such parameter: the event manager's code, and no URL.
    back = nullptr;
    EXPECT_EQ(FURLCreateFromAppleEventParam(nullptr, &event, FOUR_CHAR_CODE("insh"), &back), errAEDescNotFound);
    EXPECT_EQ(back, nullptr);
    // A null URL is refused as a bad parameter before it can replace the one already stored.
    EXPECT_EQ(FURLPutParamCFURL(&event, keyDirectObject, nullptr), paramErr);
    CFRelease(url);
    AEDisposeDesc(&event);
}

TEST(Folders, AliasFilesAndRecords) {
    testsupport::TempDir dir;
    fs::create_directory(dir / "target folder");
    testsupport::writefile(dir / "target folder" / "real", {'r'});
    const std::string hfspath = hfs(dir / "target folder" / "real");
    // A record written and read back; one from another disk maps onto ours.
    const auto record = FSWriteMinimalAlias(hfspath, "");
    FSAliasTarget target;
    ASSERT_EQ(FSReadAliasRecord(record.data(), record.size(), &target), noErr);
    EXPECT_EQ(target.hfspath, hfspath);
    EXPECT_EQ(target.filename, "real");
    std::string path;
    ASSERT_EQ(FSAliasTargetPath(target, &path), noErr);
    EXPECT_EQ(path, (dir / "target folder" / "real").string());
    FSAliasTarget foreign = target;
    // Swaps only the part before the first colon: "Disk:folder:real" becomes "Other
    // Disk:folder:real" and must still lead to the same file.
    foreign.hfspath = "Other Disk" + hfspath.substr(hfspath.find(':'));
    ASSERT_EQ(FSAliasTargetPath(foreign, &path), noErr);
    EXPECT_EQ(path, (dir / "target folder" / "real").string());
    // An empty record, one broken off early and one just 3 bytes short must each be reported as
    // unreadable, not half parsed.
    for (std::size_t cut : {std::size_t(0), std::size_t(10), record.size() - 3})
        EXPECT_EQ(FSReadAliasRecord(record.data(), cut, &target), mapReadErr) << cut;
    // An alias file: the alias flag and 'alis' 0 in its sidecar.
    ResourceForkContents contents;
    ResourceItem item;
    item.type = FOUR_CHAR_CODE("alis");
    item.id = 0;
    item.data = record;
    contents.items.push_back(item);
    FSSidecar sidecar;
    sidecar.hasfinderinfo = true;
    // Four bytes of type, four of creator and two of flags, 0x8000 being the alias bit. The count
    // is explicit because the last byte is zero.
    std::memcpy(sidecar.finderinfo, "alisMACS\x80\x00", 10);
    sidecar.hasresourcefork = true;
    ASSERT_EQ(WriteResourceFork(contents, sidecar.resourcefork), noErr);
    testsupport::writefile(dir / "the alias", {});
    testsupport::writefile(dir / "._the alias", FSWriteSidecarBytes(sidecar));
    fs::create_symlink(dir / "the alias", dir / "link to alias");
    bool isalias = false;
    // Two hops: the symbolic link has no sidecar of its own, so it must be followed first and the
    // sidecar then sought beside "the alias".
    ASSERT_EQ(FSResolveAliasPath((dir / "link to alias").string(), &path, &isalias), noErr);
    EXPECT_TRUE(isalias);
    EXPECT_EQ(path, (dir / "target folder" / "real").string());
    Handle text = texthandle(hfs(dir / "link to alias"));
    // Rewrites the handle in place, so the same handle is read back and disposed of.
    resolvepath(text);
    EXPECT_EQ(textof(text), hfspath);
    DisposeHandle(text);
    // Coerced to and from 'alis'.
    CFURLRef url = CFURLCreateWithPosixPath((dir / "target folder" / "real").string(), false);
    AEDesc furl{}, alis{}, back{};
    ASSERT_EQ(FURLCreateDescFromCFURL(url, &furl), noErr);
    const std::string bytes = textof(furl.dataHandle);
    ASSERT_EQ(FURLCoerceFURLPtrToDesc(FOUR_CHAR_CODE("furl"), bytes.data(), Size(bytes.size()),
                                      FOUR_CHAR_CODE("alis"), 0, &alis),
              noErr);
    ASSERT_EQ(FURLCoerceDescToFURL(&alis, FOUR_CHAR_CODE("furl"), 0, &back), noErr);
    // The alias leads back to the identical URL bytes, so nothing was lost on the way through the
    // record.
    EXPECT_EQ(textof(back.dataHandle), bytes);
    for (Handle h : {furl.dataHandle, alis.dataHandle, back.dataHandle}) DisposeHandle(h);
    CFRelease(url);
}
