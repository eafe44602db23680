// The project file container: the file it creates, placement of blocks,
// the id table and free list, refusal of damaged files, and what a crash at
// each stage of a commit leaves.
#include "fixtures.h"
#include "projectfile.h"

#include "platform/memory.h"
#include "storage/star.h"
#include "storage/swap.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <map>

using namespace fixtures;
using testsupport::readfile;
using testsupport::writefile;

namespace {

SInt32 add(starfile* sf, const bytes& data) {
    HandleGuard h(handleof(data));
    SInt32 id = -1;
    EXPECT_EQ(addstar(sf, &id, h.get()), noErr);
    sf->changed = 1;
    return id;
}

void save(starfile* sf, SInt32 id, const bytes& data) {
    HandleGuard h(handleof(data));
    EXPECT_EQ(savestar(sf, id, h.get()), noErr);
    sf->changed = 1;
}

void remove(starfile* sf, SInt32 id) {
    EXPECT_EQ(delstar(sf, id), noErr);
    sf->changed = 1;
}

bytes read(starfile* sf, SInt32 id) {
    HandleGuard h(NewHandle(0));
    EXPECT_EQ(getstar(sf, id, h.get()), noErr) << "id " << id;
    return bytesof(h.get());
}

UInt32 slot(starfile* sf, SInt32 id) {
    UInt32 value = 0;
    EXPECT_EQ(idtoffset(sf, id, &value), noErr);
    return value;
}

std::vector<starrange> freelist(const starfile* sf) {
    std::vector<starrange> list;
    for (UInt32 i = 0; i < sf->head.freecount; ++i) list.push_back({sf->head.freelist[i].offset, sf->head.freelist[i].size});
    return list;
}

TEST(Container, NewFileIsItsDocumentedBytes) {
    projectfile p;
    ASSERT_EQ(p.create(), noErr);
    bytes file = readfile(p.path);
    bytes expected(1536, 0);
    bytes header = hex("00020006 00000600 00000000 00000000 00000080 00000000 00000000 00000000 00000000"
                       "00000000 00000000 00000000 00035000");
    std::copy(header.begin(), header.end(), expected.begin());
    EXPECT_EQ(file, expected);
    EXPECT_EQ(p.create(), dupFNErr);
    EXPECT_EQ(p.verify(), verifyok);

    auto sf = p.open();
    ASSERT_TRUE(sf);
    EXPECT_EQ(add(sf.get(), payload(1, 52)), 0);
    EXPECT_EQ(slot(sf.get(), 0), 1536u);
    EXPECT_EQ(add(sf.get(), payload(2, 53)), 1);
    EXPECT_EQ(slot(sf.get(), 1), 1536u + 64);
    EXPECT_EQ(add(sf.get(), bytes{}), 2);
    EXPECT_EQ(slot(sf.get(), 2), 1536u + 64 + 128);
    EXPECT_EQ(sf->head.filelength, 1536u + 64 + 128 + 64);
    EXPECT_EQ(read(sf.get(), 1), payload(2, 53));
    EXPECT_EQ(read(sf.get(), 2), bytes{});
    EXPECT_EQ(flushstar(sf.get()), noErr);
    EXPECT_EQ(closestar(sf.get()), noErr);

    // The block carries its id, length and size, big-endian.
    file = readfile(p.path);
    EXPECT_EQ(bytes(file.begin() + 1600, file.begin() + 1612), hex("00000001 00000035 00000080"));
}

TEST(Container, FileNamesAreMacRomanOnDiskAsUtf8) {
    projectfile p;
    Str255 name = "\x08" "Caf\x8E/new";  // "Café/new": the slash cannot be in a file name
    ASSERT_EQ(createstar(p.vref, p.dirid, name), noErr);
    EXPECT_TRUE(std::filesystem::exists(p.dir.path() / "Caf\xC3\xA9:new"));
    EXPECT_EQ(verifystar(p.vref, p.dirid, name), verifyok);
    EXPECT_EQ(deletestar(p.vref, p.dirid, name), noErr);
    EXPECT_EQ(verifystar(p.vref, p.dirid, name), verifymissing);
}

TEST(Container, BadIdsAndTheNameAtTheEnd) {
    projectfile p;
    ASSERT_EQ(p.create(), noErr);
    auto sf = p.open();
    ASSERT_TRUE(sf);
    SInt32 id = add(sf.get(), payload(3, 10));
    UInt32 value;
    EXPECT_EQ(idtoffset(sf.get(), 1, &value), errbadid);
    EXPECT_EQ(idtoffset(sf.get(), -1, &value), errbadid);
    EXPECT_EQ(getstar(sf.get(), 1, Handle{}), errbadid);
    EXPECT_EQ(getstar(sf.get(), id, Handle{}), noErr);

    UInt8 buffer[260];
    std::memset(buffer, 0xEE, sizeof buffer);
    UInt32 length;
    ASSERT_EQ(namestar(sf.get(), id, buffer, &length), noErr);
    EXPECT_EQ(length, 10u);
    EXPECT_EQ(bytes(buffer + 250, buffer + 260), payload(3, 10));
    EXPECT_EQ(bytes(buffer, buffer + 250), bytes(250, 0));

    bytes longer = payload(4, 700);
    SInt32 big = add(sf.get(), longer);
    ASSERT_EQ(namestar(sf.get(), big, buffer), noErr);
    EXPECT_EQ(bytes(buffer, buffer + 260), bytes(longer.end() - 260, longer.end()));

    // A deleted id's slot holds a chain link, not a block.
    remove(sf.get(), id);
    EXPECT_EQ(getstar(sf.get(), id, Handle{}), errbadid);
    UInt32 size;
    EXPECT_EQ(sizestar(sf.get(), big, &size), noErr);
    EXPECT_EQ(size, 700u);
    (void)closestar(sf.get());
}

TEST(Container, SavingKeepsTheCommittedBlocks) {
    projectfile p;
    ASSERT_EQ(p.create(), noErr);
    auto sf = p.open();
    ASSERT_TRUE(sf);
    SInt32 id = add(sf.get(), payload(1, 100));
    UInt32 first = slot(sf.get(), id);
    // Not committed yet: a save of the same length rewrites in place.
    save(sf.get(), id, payload(2, 100));
    EXPECT_EQ(slot(sf.get(), id), first);
    ASSERT_EQ(flushstar(sf.get()), noErr);
    // Committed: the save goes elsewhere, and the old block is not reused
    // until the next commit.
    save(sf.get(), id, payload(3, 100));
    UInt32 second = slot(sf.get(), id);
    EXPECT_NE(second, first);
    EXPECT_EQ(freelist(sf.get()), std::vector<starrange>({{first, 128}}));
    save(sf.get(), id, payload(4, 101));  // another length: moves again, within new space
    UInt32 third = slot(sf.get(), id);
    EXPECT_NE(third, first);
    ASSERT_EQ(flushstar(sf.get()), noErr);
    save(sf.get(), id, payload(5, 110));
    EXPECT_EQ(slot(sf.get(), id), first);  // committed free space is reused
    EXPECT_EQ(read(sf.get(), id), payload(5, 110));
    EXPECT_EQ(starcheck(sf.get()), noErr);
    (void)closestar(sf.get());
}

// A record is read whole whether its block size is unknown (a first stretch
// is read, then the rest) or known (one read of the block), whatever the
// handle held before.
TEST(Container, RecordsReadWholeAroundTheFirstStretch) {
    projectfile p;
    ASSERT_EQ(p.create(), noErr);
    const std::size_t lengths[] = {0, 1, 52, 1011, 1012, 1013, 1100, 4083, 4084, 4085, 9000, 70000};
    std::vector<SInt32> ids;
    {
        auto sf = p.open();
        ASSERT_TRUE(sf);
        for (std::size_t n : lengths) ids.push_back(add(sf.get(), payload(unsigned(n), n)));
        ASSERT_EQ(flushstar(sf.get()), noErr);
        (void)closestar(sf.get());
    }
    auto sf = p.open();
    ASSERT_TRUE(sf);
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t i = 0; i < ids.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "length " << lengths[i] << (pass ? ", size known" : ", size unknown"));
            if (pass == 0) sf->blocksizes.clear();  // as if no header had been read
            else ASSERT_EQ(getstar(sf.get(), ids[i], Handle{}), noErr);  // the header alone: its size is kept
            EXPECT_EQ(blocksizeof(sf.get(), ids[i]) != 0, pass == 1);
            HandleGuard h(handleof(payload(7, 20000)));
            ASSERT_EQ(getstar(sf.get(), ids[i], h.get()), noErr);
            EXPECT_EQ(bytesof(h.get()), payload(unsigned(lengths[i]), lengths[i]));
        }
    }
    (void)closestar(sf.get());
}

TEST(Container, BestFitTakesTheLowestOfEqualFits) {
    projectfile p;
    ASSERT_EQ(p.create(), noErr);
    auto sf = p.open();
    ASSERT_TRUE(sf);
    std::vector<SInt32> ids;
    for (unsigned i = 0; i < 6; ++i) ids.push_back(add(sf.get(), payload(i, i == 1 || i == 3 ? 100 : 40)));
    remove(sf.get(), ids[3]);
    remove(sf.get(), ids[1]);
    ASSERT_EQ(flushstar(sf.get()), noErr);
    UInt32 lower = 1536 + 64;
    EXPECT_EQ(freelist(sf.get())[0], (starrange{lower, 128}));
    SInt32 id = add(sf.get(), payload(9, 40));
    EXPECT_EQ(slot(sf.get(), id), lower);
    EXPECT_EQ(freelist(sf.get())[0], (starrange{lower + 64, 64}));
    (void)closestar(sf.get());
}

TEST(Container, IdsAreRecycledLastDeletedFirst) {
    projectfile p;
    ASSERT_EQ(p.create(), noErr);
    auto sf = p.open();
    ASSERT_TRUE(sf);
    for (unsigned i = 0; i < 12; ++i) add(sf.get(), payload(i, 20));
    remove(sf.get(), 7);
    remove(sf.get(), 9);
    EXPECT_EQ(sf->head.recycledcount, 2u);
    EXPECT_EQ(add(sf.get(), payload(20, 20)), 9);
    EXPECT_EQ(add(sf.get(), payload(21, 20)), 7);
    EXPECT_EQ(add(sf.get(), payload(22, 20)), 12);
    EXPECT_EQ(starcheck(sf.get()), noErr);
    (void)closestar(sf.get());
}

TEST(Container, The129thIdGrowsTheTable) {
    projectfile p;
    ASSERT_EQ(p.create(), noErr);
    auto sf = p.open();
    ASSERT_TRUE(sf);
    for (unsigned i = 0; i < 128; ++i) add(sf.get(), payload(i, i == 7 ? 100 : 52));
    ASSERT_EQ(flushstar(sf.get()), noErr);
    UInt32 end = sf->head.filelength;
    SInt32 id = add(sf.get(), payload(500, 52));
    EXPECT_EQ(id, 128);
    EXPECT_EQ(sf->head.idcapacity, 256u);
    // Records 0-7 (bytes 1536-2111) moved away; the table took 512 of those
    // bytes and the other 64 became free.
    for (SInt32 moved = 0; moved < 8; ++moved) EXPECT_GE(slot(sf.get(), moved), end);
    EXPECT_EQ(slot(sf.get(), 8), 2112u);
    EXPECT_EQ(freelist(sf.get()), std::vector<starrange>({{2048, 64}}));
    EXPECT_EQ(sf->head.freebytes, 64u);
    ASSERT_EQ(flushstar(sf.get()), noErr);
    EXPECT_EQ(starcheck(sf.get()), noErr);
    (void)closestar(sf.get());

    sf = p.open();
    ASSERT_TRUE(sf);
    for (SInt32 i = 0; i < 129; ++i)
        EXPECT_EQ(read(sf.get(), i), payload(i == 128 ? 500 : unsigned(i), i == 7 ? 100 : 52)) << i;
    EXPECT_EQ(starcheck(sf.get()), noErr);
    (void)closestar(sf.get());
}

TEST(Container, AFullFreeListJoinsItsClosestBlocks) {
    for (bool committed : {true, false}) {
        SCOPED_TRACE(committed ? "deletions committed" : "deletions not committed");
        projectfile p;
        ASSERT_EQ(p.create(), noErr);
        auto sf = p.open();
        ASSERT_TRUE(sf);
        for (unsigned i = 0; i < 140; ++i) add(sf.get(), payload(i, 40));
        ASSERT_EQ(flushstar(sf.get()), noErr);
        // Ids 0-7 moved when the table grew: record 8 is the first in the file.
        UInt32 first = slot(sf.get(), 8);
        ASSERT_EQ(first, 2048u);
        for (SInt32 i = 0; i < 128; i += 2) remove(sf.get(), i);
        EXPECT_EQ(sf->head.freecount, 64u);  // accepted as it is
        if (committed) {
            ASSERT_EQ(flushstar(sf.get()), noErr);
        }
        UInt32 end = sf->head.filelength;
        remove(sf.get(), 139);
        // The first pair won: record 9 lay between them.
        EXPECT_EQ(sf->head.freecount, 64u);
        if (committed) {
            EXPECT_EQ(slot(sf.get(), 9), first);
            EXPECT_EQ(freelist(sf.get())[0], (starrange{first + 64, 128}));
            EXPECT_EQ(sf->head.filelength, end);
        } else {
            // The space is not reusable before a commit: the record went to the end.
            EXPECT_EQ(slot(sf.get(), 9), end);
            EXPECT_EQ(freelist(sf.get())[0], (starrange{first, 192}));
        }
        EXPECT_EQ(starcheck(sf.get()), noErr);
        ASSERT_EQ(flushstar(sf.get()), noErr);
        (void)closestar(sf.get());
        sf = p.open();
        ASSERT_TRUE(sf);
        EXPECT_EQ(read(sf.get(), 9), payload(9, 40));
        EXPECT_EQ(starcheck(sf.get()), noErr);
        (void)closestar(sf.get());
    }
}

TEST(Container, CompactingLeavesNoFreeSpace) {
    projectfile p;
    ASSERT_EQ(p.create(), noErr);
    auto sf = p.open();
    ASSERT_TRUE(sf);
    std::map<SInt32, bytes> records;
    for (unsigned i = 0; i < 60; ++i) records[add(sf.get(), payload(i, 30 + i * 37))] = payload(i, 30 + i * 37);
    for (SInt32 i = 0; i < 60; i += 3) {
        remove(sf.get(), i);
        records.erase(i);
    }
    ASSERT_GT(sf->head.freecount, 0u);
    ASSERT_EQ(compactstar(sf.get()), noErr);
    EXPECT_EQ(sf->head.freecount, 0u);
    EXPECT_EQ(sf->head.freebytes, 0u);
    UInt32 last = 0;
    for (auto& [id, data] : records) last = std::max(last, slot(sf.get(), id) + ((UInt32(data.size()) + 75) & ~63u));
    EXPECT_EQ(sf->head.filelength, last);
    EXPECT_EQ(starcheck(sf.get()), noErr);
    sf->changed = 1;
    ASSERT_EQ(flushstar(sf.get()), noErr);
    (void)closestar(sf.get());
    EXPECT_EQ(readfile(p.path).size(), last);
    // No other file was left in the folder.
    int files = 0;
    for (auto& entry : std::filesystem::directory_iterator(p.dir.path())) files += entry.is_regular_file();
    EXPECT_EQ(files, 1);
    sf = p.open();
    ASSERT_TRUE(sf);
    for (auto& [id, data] : records) EXPECT_EQ(read(sf.get(), id), data);
    // Ids deleted before compaction are still recycled.
    EXPECT_EQ(add(sf.get(), payload(99, 10)), 57);
    (void)closestar(sf.get());
}

TEST(Container, VerifyingFiles) {
    EXPECT_EQ(verifystr(verifynewer), 189);
    EXPECT_EQ(verifystr(227), 227);
    EXPECT_EQ(verifystr(verifyok), 0);
    EXPECT_EQ(verifystr(verifymissing), 70);
    EXPECT_EQ(verifystr(verifyoldformat), 69);
    EXPECT_EQ(verifystr(verifynotproject), 57);

    projectfile p;
    EXPECT_EQ(p.verify(), verifymissing);
    ASSERT_EQ(p.create(), noErr);
    struct {
        const char* what;
        size_t at;
        const char* value;
        OSErr code;
    } cases[] = {
        {"older format", 0, "00010000", verifyoldformat},
        {"not a project", 0, "12345678", verifynotproject},
        {"newer writer", 48, "00035001", verifynewer},
        {"damaged header", 12, "00000041", verifynotproject},
    };
    bytes original = readfile(p.path);
    for (auto& c : cases) {
        bytes changed = original;
        bytes value = hex(c.value);
        std::copy(value.begin(), value.end(), changed.begin() + long(c.at));
        writefile(p.path, changed);
        EXPECT_EQ(p.verify(), c.code) << c.what;
    }
    writefile(p.path, bytes(100, 0));
    EXPECT_EQ(p.verify(), verifyunreadable);
    writefile(p.path, original);

    // A project open for writing is busy; a second opener only reads it.
    auto first = p.open();
    ASSERT_TRUE(first);
    EXPECT_EQ(p.verify(), verifybusy);
    auto second = p.open();
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->readonly);
    HandleGuard h(handleof(payload(1, 4)));
    SInt32 id;
    EXPECT_EQ(addstar(second.get(), &id, h.get()), wrPermErr);
    (void)closestar(second.get());
    (void)closestar(first.get());
    EXPECT_EQ(p.verify(), verifyok);
}

// A new file of records 0 to 4, 80 bytes each, record 2 deleted: 128-byte
// blocks from 1536 on, record 2's the one free entry {1792, 128}, committed.
void fiverecords(const projectfile& p) {
    ASSERT_EQ(p.create(), noErr);
    auto sf = p.open();
    ASSERT_TRUE(sf);
    for (unsigned i = 0; i < 5; ++i) add(sf.get(), payload(i, 80));
    remove(sf.get(), 2);
    ASSERT_EQ(flushstar(sf.get()), noErr);
    (void)closestar(sf.get());
}

// Another program replaces the file at the project's path while the store
// has it open (a save that writes a new file and renames it over the old
// one): no commit goes to the file held open, and no compaction's copy goes
// over the new one; both answer that the file is gone, and the new file is
// as it was put there, alone in its folder.
TEST(Container, AFileReplacedAtItsPathTakesNoCommitAndIsNotWrittenOver) {
    projectfile p;
    ASSERT_NO_FATAL_FAILURE(fiverecords(p));
    auto sf = p.open();
    ASSERT_TRUE(sf);
    const std::string other = p.path + ".new";
    std::filesystem::copy_file(p.path, other);
    ASSERT_EQ(::rename(other.c_str(), p.path.c_str()), 0);
    const bytes replacement = readfile(p.path);
    save(sf.get(), 1, payload(21, 200));
    EXPECT_EQ(flushstar(sf.get()), fnfErr);
    EXPECT_EQ(compactstar(sf.get()), fnfErr);
    EXPECT_EQ(readfile(p.path), replacement);
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(p.dir.path())) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"test.vl45"});
    (void)closestar(sf.get());
}

// A word to write over the bytes of a file.
struct patch {
    size_t at;
    UInt32 value;
};

TEST(Container, DamagedFilesAreRefused) {
    projectfile p;
    ASSERT_NO_FATAL_FAILURE(fiverecords(p));
    bytes original = readfile(p.path);
    auto be = [](UInt32 v) {
        bytes b(4);
        byteswap::putbe32(b.data(), v);
        return b;
    };
    struct {
        const char* what;
        size_t at;
        bytes value;
        OSErr error;
    } cases[] = {
        {"free count above 64", 12, be(65), errrecord},
        {"next id beyond the table", 20, be(129), errrecord},
        {"table beyond the file", 16, be(0x40000000), errrecord},
        {"no table", 16, be(0), errrecord},
        {"free block beyond the file", 512, be(0x7FFFFF00), errrecord},
        {"free bytes not the sum", 8, be(65), errrecord},
        {"more recycled ids than ids", 24, be(6), errrecord},
        {"recycled chain starting beyond the ids", 28, be(99), errrecord},
        {"file longer in the header", 4, be(0x100000), errfilelength},
        {"base beyond the file", 32, be(0x100000), errfilelength},
    };
    for (auto& c : cases) {
        bytes changed = original;
        std::copy(c.value.begin(), c.value.end(), changed.begin() + long(c.at));
        writefile(p.path, changed);
        OSErr err;
        EXPECT_FALSE(p.open(&err)) << c.what;
        EXPECT_EQ(err, c.error) << c.what;
        // A file shorter than its header says has lost records: 101.
        EXPECT_EQ(verifystr(p.verify()), c.error == errfilelength ? errfilelength : 57) << c.what;
    }

    // Headers that open but whose later writes would destroy intact records:
    // records 0 to 4 have 128-byte blocks from 1536 on, record 2's block is
    // the one free entry {1792, 128}. (A damaged block header opens: see
    // ADamagedBlockIsLeftWhereItsHeaderClaims.)
    struct {
        const char* what;
        std::vector<patch> patches;
    } overlaps[] = {
        {"free entry covering record 1", {{512, 1664}, {516, 256}, {8, 256}}},
        {"free entry covering record 3", {{516, 256}, {8, 256}}},
        {"id capacity far beyond next id", {{16, 0x100000}, {4, 0x500000}}},
        {"id capacity not whole pages", {{16, 130}}},
        {"more live records than the file can hold", {{20, 120}}},
    };
    for (auto& c : overlaps) {
        bytes changed = original;
        for (const patch& p : c.patches) std::copy_n(be(p.value).begin(), 4, changed.begin() + long(p.at));
        UInt32 length = byteswap::be32(changed.data() + 4);
        if (changed.size() < length) changed.resize(length, 0);
        writefile(p.path, changed);
        OSErr err;
        EXPECT_FALSE(p.open(&err)) << c.what;
        EXPECT_EQ(err, errrecord) << c.what;
    }

    // A sparse file whose header claims an id table of almost 4 GiB, every
    // id recycled: refused without reading the table.
    {
        bytes changed = original;
        const UInt32 capacity = 0x3FFFF000;
        for (patch p : {patch{16, capacity}, patch{20, capacity}, patch{24, capacity - 4}, patch{28, 7},
                        patch{4, 1024 + 4 * capacity + 640}, patch{8, 0}, patch{12, 0}})
            std::copy_n(be(p.value).begin(), 4, changed.begin() + long(p.at));
        writefile(p.path, changed);
        ASSERT_EQ(::truncate(p.path.c_str(), off_t(1024) + off_t(4) * capacity + 640), 0);
        OSErr err;
        EXPECT_FALSE(p.open(&err));
        EXPECT_EQ(err, errrecord);
    }

    // A sparse file ending in the trailer of a redo log of 3 GiB: no log is
    // read into memory (under a memory limit of 1 GiB the open goes on), and
    // the bytes behind the header's length are ignored. (Not under the
    // sanitizers, whose shadow memory alone is beyond any such limit.)
#if !defined(VELMORA_SANITIZE)
    {
        writefile(p.path, original);
        const UInt32 pages = (UInt32(3) << 30) / 516;
        const UInt32 length = 1032 + pages * 516 + 16;
        const off_t size = off_t(length) + 8192;
        ASSERT_EQ(::truncate(p.path.c_str(), size), 0);
        bytes trailer(16, 0);
        byteswap::putbe32(trailer.data() + 8, length);
        byteswap::putbe32(trailer.data() + 12, 0x564D5245);
        const int fd = ::open(p.path.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::pwrite(fd, trailer.data(), 16, size - 16), 16);
        ::close(fd);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            rlimit limit{rlim_t(1) << 30, rlim_t(1) << 30};
            ::setrlimit(RLIMIT_AS, &limit);
            OSErr err;
            _exit(p.open(&err) ? 0 : 1);
        }
        int status;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status)) << "the open ended the process";
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
#endif

    // Slots and blocks that do not agree give 100 when the record is read; a
    // block of the record's own id whose header claims more than it can is
    // a record that cannot be read, 105.
    UInt32 table = 1024;
    struct {
        const char* what;
        size_t at;
        bytes value;
        OSErr error;
    } slots[] = {
        {"slot beyond the file", table + 0, be(0xFFFFFF00), errbadid},
        {"slot inside the table", table + 0, be(1024), errbadid},
        {"block of another id", 1536 + 3, bytes{9}, errbadid},
        {"block longer than the file", 1536 + 8, be(0x7FFFFFC0), errrecord},
        {"data longer than the block", 1536 + 4, be(200), errrecord},
    };
    for (auto& c : slots) {
        bytes changed = original;
        std::copy(c.value.begin(), c.value.end(), changed.begin() + long(c.at));
        writefile(p.path, changed);
        auto sf = p.open();
        ASSERT_TRUE(sf) << c.what;
        HandleGuard h(NewHandle(0));
        EXPECT_EQ(getstar(sf.get(), 0, h.get()), c.error) << c.what;
        EXPECT_EQ(getstar(sf.get(), 1, h.get()), noErr) << c.what;
        EXPECT_EQ(starcheck(sf.get()), errrecord) << c.what;
        (void)closestar(sf.get());
    }
}

// True when no byte of the block of id lies in [from, to).
bool clearof(starfile* sf, SInt32 id, UInt32 from, UInt32 to) {
    const UInt32 at = slot(sf, id);
    const UInt32 size = blocksizeof(sf, id);
    EXPECT_NE(size, 0u) << "id " << id;
    return std::uint64_t(at) + size <= from || at >= to;
}

// A block whose header claims more than it can (a size that is not the one
// of its length, bytes past the file's end, the block or the free space
// that follows it) is one damaged record, not a damaged project: the file
// opens, that record reads as 105 and is never written, the others read as
// they were, and through session after session of saving, adding and
// deleting no block is laid anywhere the damaged header claims, so that the
// file keeps opening.
TEST(Container, ADamagedBlockIsLeftWhereItsHeaderClaims) {
    projectfile p;
    ASSERT_NO_FATAL_FAILURE(fiverecords(p));
    const bytes original = readfile(p.path);
    // Records 0 to 4 have 128-byte blocks from 1536 on; record 2's block is
    // the one free entry {1792, 128}; the file ends at 2176.
    const struct {
        const char* what;
        std::vector<patch> patches;
        SInt32 damaged;  // the record whose header claims too much
        UInt32 claimed;  // the bytes its header claims
    } cases[] = {
        {"record 4's size grown past the file's end", {{2048 + 8, 128 + 1024}}, 4, 1152},
        {"record 1's size reaching into the free block", {{1664 + 8, 192}}, 1, 192},
        {"record 3's size covering record 4", {{1920 + 8, 256}}, 3, 256},
        {"record 3's length and size grown over record 4", {{1920 + 4, 150}, {1920 + 8, 192}}, 3, 192},
        {"record 4's size not the one of its length", {{2048 + 8, 192}, {4, 2240}}, 4, 192},
        // The block is sound in itself, the free list says part of it is
        // free: it is the block that is held damaged, and kept.
        {"a free entry inside record 4", {{512, 2112}, {516, 64}, {8, 64}}, 4, 128},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bytes changed = original;
        for (const patch& q : c.patches) byteswap::putbe32(changed.data() + q.at, q.value);
        changed.resize(std::max<std::size_t>(changed.size(), byteswap::be32(changed.data() + 4)), 0);
        writefile(p.path, changed);
        const UInt32 from = 1536 + 128 * UInt32(c.damaged), to = from + c.claimed;
        const bytes damagedblock(changed.begin() + from, changed.begin() + from + 128);
        // The records that read, their data, and where they lay when the
        // file was first opened (0: added since).
        std::map<SInt32, std::pair<bytes, UInt32>> records;
        for (SInt32 id : {0, 1, 3, 4})
            if (id != c.damaged) records[id] = {payload(unsigned(id), 80), 1536 + 128 * UInt32(id)};
        for (unsigned session = 0; session < 5; ++session) {
            SCOPED_TRACE("session " + std::to_string(session));
            OSErr err = noErr;
            auto sf = p.open(&err);
            ASSERT_TRUE(sf) << "the file does not open: " << err;
            HandleGuard h(handleof(payload(99, 80)));
            EXPECT_EQ(getstar(sf.get(), c.damaged, h.get()), errrecord);
            EXPECT_EQ(savestar(sf.get(), c.damaged, h.get()), errrecord);
            EXPECT_EQ(delstar(sf.get(), c.damaged), errrecord);
            // What the id table would take over is still estimated (making
            // a new object asks it first): the walk stops at the damaged block.
            UInt32 room = 0;
            EXPECT_EQ(totalstar(sf.get(), 200, &room), noErr);
            for (const auto& [id, record] : records) {
                EXPECT_EQ(read(sf.get(), id), record.first) << "record " << id;
                // A block laid since lies outside all the header claims.
                if (slot(sf.get(), id) != record.second) {
                    EXPECT_TRUE(clearof(sf.get(), id, from, to)) << "record " << id << " at " << slot(sf.get(), id);
                }
            }
            // Every record saved longer (its block moves, its old one is
            // freed), three added and one of them deleted again.
            for (auto& [id, record] : records) {
                record.first = payload(unsigned(id) + 10 * session, record.first.size() + 40);
                save(sf.get(), id, record.first);
                EXPECT_TRUE(clearof(sf.get(), id, from, to)) << "record " << id << " at " << slot(sf.get(), id);
            }
            for (std::size_t length : {50, 300, 1500}) {
                const bytes data = payload(100 + session, length);
                const SInt32 id = add(sf.get(), data);
                EXPECT_TRUE(clearof(sf.get(), id, from, to)) << "record " << id << " at " << slot(sf.get(), id);
                if (length == 300)
                    remove(sf.get(), id);
                else
                    records[id] = {data, 0};
            }
            ASSERT_EQ(flushstar(sf.get()), noErr);
            (void)closestar(sf.get());
        }
        // The damaged block is as it was.
        const bytes now = readfile(p.path);
        ASSERT_GE(now.size(), from + damagedblock.size());
        EXPECT_TRUE(std::equal(damagedblock.begin(), damagedblock.end(), now.begin() + from));
    }
}

// A full free list is made room in by joining the two closest free blocks:
// never by moving a damaged block between them, which stays where it is
// while the next closest pair is joined, and the free block its header
// claims is never used.
TEST(Container, AFullFreeListLeavesADamagedBlockWhereItIs) {
    projectfile p;
    ASSERT_EQ(p.create(), noErr);
    UInt32 first = 0, end = 0;
    {
        auto sf = p.open();
        ASSERT_TRUE(sf);
        for (unsigned i = 0; i < 140; ++i) add(sf.get(), payload(i, 40));
        // Ids 0-7 moved when the table grew: record 8 is the first in the
        // file, every record has a 64-byte block after it.
        first = slot(sf.get(), 8);
        ASSERT_EQ(first, 2048u);
        for (SInt32 i = 0; i < 128; i += 2) remove(sf.get(), i);
        EXPECT_EQ(sf->head.freecount, 64u);
        ASSERT_EQ(flushstar(sf.get()), noErr);
        end = sf->head.filelength;
        (void)closestar(sf.get());
    }
    // Record 9's header claims the free block of record 10 after it.
    bytes file = readfile(p.path);
    byteswap::putbe32(file.data() + first + 64 + 8, 128);
    writefile(p.path, file);
    const UInt32 from = first + 64, to = from + 128;
    const bytes damagedblock(file.begin() + from, file.begin() + from + 64);

    auto sf = p.open();
    ASSERT_TRUE(sf);
    remove(sf.get(), 139);
    // The first pair, around record 9, stayed; the next, around record 11,
    // was joined, record 11 going to the end (the free block of record 10
    // before it is claimed).
    EXPECT_EQ(sf->head.freecount, 64u);
    EXPECT_EQ(slot(sf.get(), 9), from);
    EXPECT_EQ(slot(sf.get(), 11), end);
    EXPECT_EQ(freelist(sf.get())[0], (starrange{first, 64}));
    EXPECT_EQ(freelist(sf.get())[1], (starrange{first + 128, 192}));
    // New records go anywhere but where record 9's header claims.
    std::vector<SInt32> added;
    for (unsigned i = 0; i < 8; ++i) {
        added.push_back(add(sf.get(), payload(200 + i, 40)));
        EXPECT_TRUE(clearof(sf.get(), added.back(), from, to)) << "at " << slot(sf.get(), added.back());
    }
    ASSERT_EQ(flushstar(sf.get()), noErr);
    (void)closestar(sf.get());

    sf = p.open();
    ASSERT_TRUE(sf);
    HandleGuard h(NewHandle(0));
    EXPECT_EQ(getstar(sf.get(), 9, h.get()), errrecord);
    for (SInt32 i = 11; i < 139; i += 2) EXPECT_EQ(read(sf.get(), i), payload(unsigned(i), 40)) << i;
    for (std::size_t i = 0; i < added.size(); ++i) EXPECT_EQ(read(sf.get(), added[i]), payload(200 + unsigned(i), 40));
    (void)closestar(sf.get());
    file = readfile(p.path);
    EXPECT_TRUE(std::equal(damagedblock.begin(), damagedblock.end(), file.begin() + from));
}

TEST(Container, RecordsOfKnownKindsAreCheckedWhenRead) {
    projectfile p;
    ASSERT_EQ(p.create(), noErr);
    auto sf = p.open();
    ASSERT_TRUE(sf);
    // A card whose part list claims more parts than it holds.
    bytes card = hex("0007 00000000 0000 0000 0000 0000 0000 00000000 00000000 01010101 01010101 01010101 01010101"
                     "00000000 00000000 00000000 00000000 00000000 00000004 00000005");
    SInt32 id = add(sf.get(), card);
    HandleGuard h(NewHandle(0));
    EXPECT_EQ(getstar(sf.get(), id, h.get()), errrecord);
    (void)closestar(sf.get());
}

// --- crash at each stage of a commit -----------------------------------------

int stoppingstage = 0;
void stopat(int stage) {
    if (stage == stoppingstage) _exit(0);
}

// Runs body in a child process that ends at the given commit stage.
void inchild(int stage, const std::function<void()>& body) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        stoppingstage = stage;
        starcommithook = stopat;
        body();
        _exit(1);  // the stage was never reached
    }
    int status;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "stage " << stage << " not reached";
}

TEST(Container, ACrashAtAnyStageOfACommitLeavesOneCommit) {
    struct {
        int stage;
        bool newstate;
    } cases[] = {
        {commitblocks, false}, {commitlog, true}, {commitlogsynced, true}, {commitpages, true}, {commitheader, true},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.stage);
        projectfile p;
        ASSERT_EQ(p.create(), noErr);
        {
            auto sf = p.open();
            for (unsigned i = 0; i < 200; ++i) add(sf.get(), payload(i, 50));
            ASSERT_EQ(flushstar(sf.get()), noErr);
            (void)closestar(sf.get());
        }
        bytes before = readfile(p.path);
        inchild(c.stage, [&] {
            auto sf = p.open();
            save(sf.get(), 3, payload(1000, 50));
            save(sf.get(), 150, payload(1001, 700));
            remove(sf.get(), 5);
            add(sf.get(), payload(1002, 10));
            (void)flushstar(sf.get());
        });
        if (!c.newstate) {
            // The old commit, and extra bytes behind it that are ignored.
            bytes after = readfile(p.path);
            EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin()));
        }
        // A read-only opener sees the same state without changing the file.
        bytes crashed = readfile(p.path);
        ::chmod(p.path.c_str(), 0444);
        auto reader = p.open();
        ASSERT_TRUE(reader);
        EXPECT_TRUE(reader->readonly || ::geteuid() == 0);
        EXPECT_EQ(read(reader.get(), 3), payload(c.newstate ? 1000 : 3, 50));
        (void)closestar(reader.get());
        ::chmod(p.path.c_str(), 0644);
        if (::geteuid() != 0) {
            EXPECT_EQ(readfile(p.path), crashed);
        }

        auto sf = p.open();
        ASSERT_TRUE(sf);
        EXPECT_EQ(starcheck(sf.get()), noErr);
        // Every record, in the state of one commit or the other. Record 5
        // was deleted and its id taken again by the record added.
        ASSERT_EQ(sf->head.nextid, 200u);
        for (SInt32 id = 0; id < 200; ++id) {
            bytes expected = payload(unsigned(id), 50);
            if (c.newstate && id == 3) expected = payload(1000, 50);
            if (c.newstate && id == 150) expected = payload(1001, 700);
            if (c.newstate && id == 5) expected = payload(1002, 10);
            EXPECT_EQ(read(sf.get(), id), expected) << "record " << id;
        }
        // Once a writer opened it, the file is its header's length: a
        // finished recovery or extra bytes cut off, with nothing committed.
        EXPECT_EQ(readfile(p.path).size(), sf->head.filelength);
        (void)closestar(sf.get());
    }
}

// A session killed after writing blocks leaves them past the header's
// length. The next writer's open cuts them off even when it commits
// nothing, so the file is of the documented form as soon as it is open; a
// reader leaves the file as it is.
TEST(Container, AWritersOpenCutsExtraBytesOff) {
    projectfile p;
    ASSERT_EQ(p.create(), noErr);
    {
        auto sf = p.open();
        add(sf.get(), payload(1, 30));
        ASSERT_EQ(flushstar(sf.get()), noErr);
        (void)closestar(sf.get());
    }
    const size_t length = readfile(p.path).size();
    inchild(commitblocks, [&] {
        auto sf = p.open();
        for (unsigned i = 0; i < 20; ++i) add(sf.get(), payload(100 + i, 300));
        (void)flushstar(sf.get());
    });
    ASSERT_GT(readfile(p.path).size(), length);
    if (::geteuid() != 0) {
        const bytes crashed = readfile(p.path);
        ::chmod(p.path.c_str(), 0444);
        auto reader = p.open();
        ASSERT_TRUE(reader);
        EXPECT_EQ(read(reader.get(), 0), payload(1, 30));
        (void)closestar(reader.get());
        ::chmod(p.path.c_str(), 0644);
        EXPECT_EQ(readfile(p.path), crashed);
    }
    auto sf = p.open();
    ASSERT_TRUE(sf);
    EXPECT_EQ(readfile(p.path).size(), length);
    EXPECT_EQ(read(sf.get(), 0), payload(1, 30));
    (void)closestar(sf.get());
    EXPECT_EQ(readfile(p.path).size(), length);
    EXPECT_EQ(p.verify(), verifyok);
}

TEST(Container, ExtraBytesBehindTheLastCommitGoWithTheNext) {
    projectfile p;
    ASSERT_EQ(p.create(), noErr);
    auto sf = p.open();
    add(sf.get(), payload(1, 30));
    ASSERT_EQ(flushstar(sf.get()), noErr);
    (void)closestar(sf.get());
    bytes file = readfile(p.path);
    size_t length = file.size();
    file.resize(length + 5000, 0xAB);
    writefile(p.path, file);
    sf = p.open();
    ASSERT_TRUE(sf);
    EXPECT_EQ(read(sf.get(), 0), payload(1, 30));
    SInt32 id = add(sf.get(), payload(2, 30));
    EXPECT_EQ(slot(sf.get(), id), length);
    ASSERT_EQ(flushstar(sf.get()), noErr);
    EXPECT_EQ(readfile(p.path).size(), length + 64);
    (void)closestar(sf.get());
}

// Another program cuts the file short while it is open, past the last
// commit or into it: a read of what the cut took, a record written
// afterwards (at the end, or into free space past the cut) and a commit of
// records written before all answer that the file's length no longer
// matches its header, and nothing is written after that, so the file stays
// as it was cut.
TEST(Container, AFileCutShortUnderItIsDamagedAndNeverWrittenLongAgain) {
    const struct {
        const char* what;
        bool pending;                                   // a record is written before the cut, not committed
        bool intofree;                                  // the cut lies in free space before the last record
        std::function<OSErr(starfile*, SInt32)> after;  // given the last record's id
    } cases[] = {
        {"a commit of what was written before", true, false, [](starfile* sf, SInt32) { return flushstar(sf); }},
        {"a record read", false, false,
         [](starfile* sf, SInt32 id) {
             HandleGuard h(NewHandle(0));
             return getstar(sf, id, h.get());
         }},
        {"a record added", false, false,
         [](starfile* sf, SInt32) {
             HandleGuard h(handleof(payload(9, 40)));
             SInt32 id = -1;
             return addstar(sf, &id, h.get());
         }},
        {"a record saved", false, false,
         [](starfile* sf, SInt32) {
             HandleGuard h(handleof(payload(9, 500)));
             return savestar(sf, 0, h.get());
         }},
        {"a record saved into free space past the cut", false, true,
         [](starfile* sf, SInt32) {
             HandleGuard h(handleof(payload(9, 290)));
             return savestar(sf, 0, h.get());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        projectfile p;
        ASSERT_EQ(p.create(), noErr);
        auto sf = p.open();
        ASSERT_TRUE(sf);
        for (unsigned i = 0; i < 20; ++i) add(sf.get(), payload(i, 300));
        SInt32 last = add(sf.get(), payload(20, 300));
        const UInt32 freed = slot(sf.get(), last - 1);
        if (c.intofree) remove(sf.get(), last - 1);
        ASSERT_EQ(flushstar(sf.get()), noErr);
        EXPECT_EQ(read(sf.get(), last), payload(20, 300));  // mapped, and known to the mapping
        if (c.pending) last = add(sf.get(), payload(21, 300));
        const std::size_t cut = c.intofree ? freed + 8 : readfile(p.path).size() - 40;
        ASSERT_EQ(::truncate(p.path.c_str(), off_t(cut)), 0);
        EXPECT_EQ(c.after(sf.get(), last), errfilelength);
        EXPECT_EQ(flushstar(sf.get()), sf->changed ? OSErr(errfilelength) : OSErr(noErr));
        EXPECT_EQ(addstar(sf.get(), &last, HandleGuard(handleof(payload(22, 30))).get()), errfilelength);
        EXPECT_EQ(readfile(p.path).size(), cut);
        (void)closestar(sf.get());
        EXPECT_EQ(readfile(p.path).size(), cut);
    }
}

} // namespace
