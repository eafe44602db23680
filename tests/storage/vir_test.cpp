// The record cache: use counts, changed marks, writing back, eviction, and
// the memory check that evicts under pressure.
#include "fixtures.h"
#include "projectfile.h"

#include "files/projectfile.h"
#include "foundation/nomemory.h"
#include "platform/volumemarks.h"
#include "state/mainglobals.h"
#include "storage/dupe.h"
#include "storage/packing.h"
#include "storage/vir.h"
#include "storage/volumefacts.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

#include <sys/stat.h>
#include <unistd.h>

using namespace fixtures;

namespace {

// A project with a card, a window, a head and index records, open in the cache.
struct cachedproject {
    projectfile file;
    starfile* sf = nullptr;
    SInt32 card = -1, wind = -1, head = -1, lib = -1;
    SInt32 objectcache = mainglobals.objectcache;

    cachedproject() {
        mainglobals.objectcache = 40;  // the property's value at start
        EXPECT_EQ(file.create(), noErr);
        sf = new starfile();
        EXPECT_EQ(openvir(file.vref, file.dirid, file.name, sf), noErr);
        EXPECT_EQ(addvir(sf, &head, richrecord(kindhead)), noErr);
        EXPECT_EQ(addvir(sf, &lib, richrecord(kindlib)), noErr);
        EXPECT_EQ(addvir(sf, &card, richrecord(kindcard)), noErr);
        EXPECT_EQ(addvir(sf, &wind, richrecord(kindwind)), noErr);
        EXPECT_EQ(flushstar(sf), noErr);
    }
    ~cachedproject() {
        if (sf) {
            EXPECT_EQ(closevir(sf), noErr);
        }
        mainglobals.objectcache = objectcache;
    }
    // The record as the file holds it.
    std::string stored(SInt32 id) {
        HandleGuard h(NewHandle(0));
        EXPECT_EQ(getstar(sf, id, h.get()), noErr);
        EXPECT_EQ(unpack(h.get()), noErr);
        std::string text = describe(h.get());
        (void)dump(h.release());
        return text;
    }
    const virentry* entry(SInt32 id) {
        for (const auto& e : sf->vir)
            if (e.id == UInt32(id)) return &e;
        return nullptr;
    }
};

// Renames a card record in place.
void rename(Handle card, const std::string& name) {
    cardrec r = loadrec<cardrec>(deref(card));
    DisposeHandle(r.name);
    r.name = text(name);
    storerec(deref(card), r);
}

TEST(RecordCache, ChangedRecordsAreWrittenByTheirLastUser) {
    cachedproject p;
    std::string original = p.stored(p.card);
    Handle first, second;
    ASSERT_EQ(getvir(p.sf, p.card, &first), noErr);
    ASSERT_EQ(getvir(p.sf, p.card, &second), noErr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(p.entry(p.card)->usecount, 2);
    rename(first, "Renamed");
    ASSERT_EQ(changevir(p.sf, p.card), noErr);
    p.sf->changed = 0;

    ASSERT_EQ(putvir(p.sf, p.card), noErr);
    EXPECT_EQ(p.stored(p.card), original);  // not yet: another user holds it
    EXPECT_EQ(p.sf->changed, 0);
    ASSERT_EQ(putvir(p.sf, p.card), noErr);
    EXPECT_EQ(p.stored(p.card), describe(first));
    EXPECT_EQ(p.sf->changed, 1);
    // Still cached, unused and unchanged.
    ASSERT_TRUE(p.entry(p.card));
    EXPECT_EQ(p.entry(p.card)->usecount, 0);
    UInt16 changed = 1;
    ASSERT_EQ(testvir(p.sf, p.card, &changed), noErr);
    EXPECT_EQ(changed, 0);

    // Saving writes at once and keeps the record taken.
    ASSERT_EQ(getvir(p.sf, p.card, &first), noErr);
    rename(first, "Saved");
    ASSERT_EQ(changevir(p.sf, p.card), noErr);
    ASSERT_EQ(savevir(p.sf, p.card), noErr);
    EXPECT_EQ(p.stored(p.card), describe(first));
    EXPECT_EQ(p.entry(p.card)->usecount, 1);
    ASSERT_EQ(putvir(p.sf, p.card), noErr);
    EXPECT_EQ(savevir(p.sf, p.wind), noErr);  // not cached: nothing to do
}

TEST(RecordCache, Errors) {
    cachedproject p;
    Handle record;
    ASSERT_EQ(getvir(p.sf, p.card, &record), noErr);
    ASSERT_EQ(putvir(p.sf, p.card), noErr);
    UInt16 changed;
    UInt32 size;
    SInt32 id;
    struct {
        const char* what;
        OSErr got, expected;
    } cases[] = {
        {"giving back an unused record", putvir(p.sf, p.card), errrecord},
        {"changing an unused record", changevir(p.sf, p.card), errrecord},
        {"giving back a record not cached", putvir(p.sf, p.wind), errnotcached},
        {"changing a record not cached", changevir(p.sf, p.wind), errnotcached},
        {"testing a record not cached", testvir(p.sf, p.wind, &changed), errnotcached},
        {"reverting a record not cached", revertvir(p.sf, p.wind, &record), errnotcached},
        {"taking an id never issued", getvir(p.sf, 99, &record), errbadid},
        {"testing an id never issued", getvir(p.sf, 99, nullptr), errbadid},
        {"testing a record that exists", getvir(p.sf, p.wind, nullptr), noErr},
        {"no project: put", putvir(nullptr, p.card), errnoproject},
        {"no project: change", changevir(nullptr, p.card), errnoproject},
        {"no project: save", savevir(nullptr, p.card), errnoproject},
        {"no project: test", testvir(nullptr, p.card, &changed), errnoproject},
        {"no project: size", sizevir(nullptr, p.card, &size), errnoproject},
        {"no project: revert", revertvir(nullptr, p.card, &record), errnoproject},
        {"no project: delete", deletevir(nullptr, p.card), errnoproject},
        {"no project: add", addvir(nullptr, &id, Handle{}), errnoproject},
    };
    for (auto& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
    // Testing does not count a use.
    EXPECT_EQ(getvir(p.sf, p.card, nullptr), noErr);
    EXPECT_EQ(p.entry(p.card)->usecount, 0);
}

TEST(RecordCache, DeletingAndReverting) {
    cachedproject p;
    Handle card;
    ASSERT_EQ(getvir(p.sf, p.card, &card), noErr);
    EXPECT_EQ(deletevir(p.sf, p.card), errrecord);  // still taken
    EXPECT_EQ(getvir(p.sf, p.card, nullptr), noErr);

    // Unchanged: reverting does nothing.
    Handle same = card;
    EXPECT_EQ(revertvir(p.sf, p.card, &same), noErr);
    EXPECT_EQ(same, card);
    // Changed: the stored record replaces it, the old one is freed.
    std::string stored = p.stored(p.card);
    rename(card, "Changed");
    ASSERT_EQ(changevir(p.sf, p.card), noErr);
    Handle second;
    ASSERT_EQ(getvir(p.sf, p.card, &second), noErr);
    EXPECT_EQ(revertvir(p.sf, p.card, &same), errrecord);  // taken twice
    ASSERT_EQ(putvir(p.sf, p.card), noErr);
    Handle reverted;
    ASSERT_EQ(revertvir(p.sf, p.card, &reverted), noErr);
    EXPECT_FALSE(IsValidHandle(card));
    EXPECT_EQ(describe(reverted), stored);
    UInt16 changed = 1;
    EXPECT_EQ(testvir(p.sf, p.card, &changed), noErr);
    EXPECT_EQ(changed, 0);
    ASSERT_EQ(putvir(p.sf, p.card), noErr);

    // Deleting a cached unused record, and one not cached.
    ASSERT_EQ(deletevir(p.sf, p.card), noErr);
    EXPECT_FALSE(p.entry(p.card));
    EXPECT_EQ(getvir(p.sf, p.card, nullptr), errbadid);
    ASSERT_EQ(deletevir(p.sf, p.wind), noErr);
    EXPECT_EQ(getvir(p.sf, p.wind, nullptr), errbadid);
    EXPECT_EQ(deletevir(p.sf, p.wind), errbadid);
}

TEST(RecordCache, AddingCachesNothing) {
    cachedproject p;
    std::size_t cached = p.sf->vir.size();
    SInt32 id;
    ASSERT_EQ(addvir(p.sf, &id, richrecord(kindmenu)), noErr);
    EXPECT_EQ(p.sf->vir.size(), cached);
    EXPECT_EQ(id, p.wind + 1);
    RecordRef menu;
    ASSERT_EQ(menu.take(p.sf, id), noErr);
    Handle fresh = richrecord(kindmenu);
    EXPECT_EQ(describe(menu.get()), describe(fresh));
    (void)dump(fresh);
}

// Another program empties the project file while it is open: reading a
// record answers an error (no bus fault), and once the bytes are back the
// same record reads.
TEST(RecordCache, AFileCutShortByAnotherProgramAnswersAnError) {
    cachedproject p;
    RecordRef card;
    ASSERT_EQ(card.take(p.sf, p.card), noErr);  // the file is read, and mapped
    const std::vector<unsigned char> bytes = testsupport::readfile(p.file.path);
    ASSERT_EQ(::truncate(p.file.path.c_str(), 0), 0);
    Handle h;
    EXPECT_NE(getvir(p.sf, p.wind, &h), noErr);
    testsupport::writefile(p.file.path, bytes);
    RecordRef wind;
    ASSERT_EQ(wind.take(p.sf, p.wind), noErr);
    Handle fresh = richrecord(kindwind);
    EXPECT_EQ(describe(wind.get()), describe(fresh));
    (void)dump(fresh);
}

TEST(RecordCache, Names) {
    cachedproject p;
    Str255 name;
    // Stored records: the name at the end of the block.
    ASSERT_EQ(namevir(p.sf, p.card, name), noErr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "Card one");
    cardrec c{kindcard};
    c.name = text(std::string(255, 'x'));
    SInt32 longname;
    ASSERT_EQ(addvir(p.sf, &longname, record(c)), noErr);
    ASSERT_EQ(namevir(p.sf, longname, name), noErr);
    EXPECT_EQ(name[0], 255);
    EXPECT_EQ(name[255], 'x');
    backrec b{kindback};
    b.name = NewHandle(0);
    SInt32 unnamed;
    ASSERT_EQ(addvir(p.sf, &unnamed, record(b)), noErr);
    ASSERT_EQ(namevir(p.sf, unnamed, name), noErr);
    EXPECT_EQ(name[0], 0);
    // Kinds without a name; a short record that is not a named kind.
    ASSERT_EQ(namevir(p.sf, p.lib, name), noErr);
    EXPECT_EQ(name[0], 0);

    // Cached records: the name handle.
    RecordRef card, head, lib;
    ASSERT_EQ(card.take(p.sf, p.card), noErr);
    rename(card.get(), "Cached name");
    ASSERT_EQ(namevir(p.sf, p.card, name), noErr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "Cached name");
    ASSERT_EQ(head.take(p.sf, p.head), noErr);
    ASSERT_EQ(lib.take(p.sf, p.lib), noErr);
    EXPECT_EQ(namevir(p.sf, p.head, name), errrecord);
    EXPECT_EQ(namevir(p.sf, p.lib, name), errrecord);
}

TEST(RecordCache, UnusedRecordsAreDroppedLeastRecentlyUsedFirst) {
    cachedproject p;
    std::vector<SInt32> ids;
    for (int i = 0; i < 41; ++i) {
        SInt32 id;
        ASSERT_EQ(addvir(p.sf, &id, richrecord(kindxres)), noErr);
        ids.push_back(id);
    }
    // 40 cached and unused; taking the 41st drops the least recently used.
    for (int i = 0; i < 40; ++i) {
        RecordRef r;
        ASSERT_EQ(r.take(p.sf, ids[size_t(i)]), noErr);
    }
    RecordRef again;
    ASSERT_EQ(again.take(p.sf, ids[0]), noErr);  // the first is now the most recent
    EXPECT_EQ(again.release(), noErr);
    RecordRef last;
    ASSERT_EQ(last.take(p.sf, ids[40]), noErr);
    EXPECT_EQ(p.sf->vir.size(), 40u);
    EXPECT_FALSE(p.entry(ids[1]));
    EXPECT_TRUE(p.entry(ids[0]));
    EXPECT_EQ(last.release(), noErr);

    // All in use: nothing can go, and the table grows past the limit.
    std::vector<RecordRef> taken(41);
    for (int i = 0; i < 41; ++i) ASSERT_EQ(taken[size_t(i)].take(p.sf, ids[size_t(i)]), noErr);
    EXPECT_EQ(p.sf->vir.size(), 41u);
    taken.clear();
    EXPECT_EQ(cleanold(p.sf), 1);
    EXPECT_EQ(killold(p.sf), 1);
}

// The table against a plain model through a long mix of adds, uses, users
// coming and going, and removals (which move other entries): every id is
// found as itself, and the entry offered for dropping is always the unused
// one used longest ago.
TEST(RecordCache, TheTableKeepsTheOrderOfUseThroughRemovals) {
    recordcache table;
    struct state {
        UInt32 used;
        UInt16 users;
    };
    std::map<UInt32, state> model;
    std::mt19937 rng(43);
    UInt32 clock = 0;
    for (int step = 0; step < 20000; ++step) {
        const UInt32 id = 1 + rng() % 50;
        virentry* e = table.find(id);
        ASSERT_EQ(e != nullptr, model.count(id) == 1) << "step " << step;
        switch (rng() % 5) {
        case 0:
        case 1:
            if (!e) {
                table.add(virentry{id, 0, 0, Handle{}, ++clock});
                model[id] = {clock, 0};
            } else {
                e->lastuse = ++clock;
                table.touch(*e);
                model[id].used = clock;
            }
            break;
        case 2:
            if (e) {
                e->usecount ^= 1;
                model[id].users ^= 1;
            }
            break;
        default:
            if (e) {
                table.remove(*e);
                model.erase(id);
            }
            break;
        }
        ASSERT_EQ(table.size(), model.size());
        const state* oldest = nullptr;
        UInt32 oldestid = 0;
        for (const auto& [key, st] : model) {
            if (st.users || (oldest && oldest->used < st.used)) continue;
            oldest = &st;
            oldestid = key;
        }
        virentry* offered = table.oldestunused();
        ASSERT_EQ(offered != nullptr, oldest != nullptr) << "step " << step;
        if (offered) {
            ASSERT_EQ(offered->id, oldestid) << "step " << step;
        }
    }
    for (const auto& [key, st] : model) {
        const virentry* e = table.find(key);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->id, key);
        EXPECT_EQ(e->lastuse, st.used);
    }
}

TEST(RecordCache, LockedProjectsDropTheirChanges) {
    cachedproject p;
    std::string stored = p.stored(p.card);
    EXPECT_EQ(islocked(p.sf), 0);
    ::chmod(p.file.path.c_str(), 0444);
    if (::geteuid() != 0) {
        volumefactsof(p.sf).checkedat -= 3'000'000'000;  // what was learned of the file has aged
        EXPECT_EQ(islocked(p.sf), 1);
    }
    ::chmod(p.file.path.c_str(), 0644);
    volumefactsof(p.sf).known = false;

    Handle card;
    ASSERT_EQ(getvir(p.sf, p.card, &card), noErr);
    rename(card, "Never written");
    ASSERT_EQ(changevir(p.sf, p.card), noErr);
    p.sf->changed = 1;
    ASSERT_EQ(clearvir(p.sf), noErr);
    EXPECT_EQ(p.sf->changed, 0);
    ASSERT_EQ(putvir(p.sf, p.card), noErr);
    EXPECT_EQ(p.stored(p.card), stored);

    // A project opened for reading only is locked.
    auto reader = std::make_unique<starfile>();
    ASSERT_EQ(openvir(p.file.vref, p.file.dirid, p.file.name, reader.get()), noErr);
    EXPECT_EQ(islocked(reader.get()), 1);
    EXPECT_EQ(closevir(reader.release()), noErr);

    EXPECT_EQ(nodiskspace(p.sf, 0), 0);
    EXPECT_EQ(p.sf->diskfullreported, 0);
}

// What the checks learned of the volume stands until something can have
// changed it.
TEST(VolumeChecks, LearnedFactsStandUntilAMarkAnErrorOrTime) {
    volumefacts facts;
    facts.known = true;
    facts.checkedat = 10'000'000'000;
    facts.mark = 7;
    facts.freebytes = 4000;
    struct row {
        const char* what;
        bool known;
        std::int64_t now;
        unsigned mark;
        bool stands;
    } rows[] = {
        {"just learned", true, 10'000'000'000, 7, true},
        {"a second later", true, 11'000'000'000, 7, true},
        {"two seconds later", true, 12'000'000'000, 7, false},
        {"a mount-table change", true, 10'000'000'001, 8, false},
        {"a failed write", false, 10'000'000'001, 7, false},
        {"a clock gone back", true, 9'000'000'000, 7, false},
    };
    for (const row& r : rows) {
        volumefacts f = facts;
        f.known = r.known;
        EXPECT_EQ(volumefactsstand(f, r.now, r.mark), r.stands) << r.what;
    }
    // The room last seen answers only for a quarter of it.
    EXPECT_TRUE(volumeroomstands(facts, 0));
    EXPECT_TRUE(volumeroomstands(facts, 1000));
    EXPECT_FALSE(volumeroomstands(facts, 1001));
}

// The system as a test sets it: asked how many times, and what it answers.
struct fakevolume {
    static inline int asked = 0;
    static inline bool answers = true;
    static inline volumeanswer now{};
    static bool probe(const starfile*, volumeanswer* answer) {
        ++asked;
        *answer = now;
        return answers;
    }
    fakevolume() {
        asked = 0;
        answers = true;
        now = volumeanswer{false, 1'000'000'000};
        starvolumeprobe = probe;
    }
    ~fakevolume() { starvolumeprobe = nullptr; }
};

TEST(VolumeChecks, AVolumeThatBecomesReadOnlyOrFullIsSeen) {
    struct row {
        const char* what;
        void (*change)(starfile* sf);  // what happens after the volume changed
        bool seenlocked, seenfull;     // what the checks then answer
    } rows[] = {
        {"nothing marks it yet", [](starfile*) {}, false, false},
        {"the mount table changed", [](starfile*) { fsmarkvolumechange(); }, true, true},
        {"a write of the file failed",
         [](starfile* sf) { EXPECT_NE(fssetendofile(sf, -1), 0); }, true, true},
        {"a few seconds passed", [](starfile* sf) { volumefactsof(sf).checkedat -= 2'000'000'000; }, true, true},
    };
    for (const row& r : rows) {
        cachedproject p;
        fakevolume volume;
        volumefactsof(p.sf).known = false;
        EXPECT_EQ(islocked(p.sf), 0) << r.what;
        EXPECT_EQ(nodiskspace(p.sf, 20000), 0) << r.what;
        EXPECT_EQ(islocked(p.sf), 0) << r.what;
        EXPECT_EQ(fakevolume::asked, 1) << r.what << ": one look answers every check";

        fakevolume::now = volumeanswer{true, 10000};
        r.change(p.sf);
        EXPECT_EQ(islocked(p.sf), r.seenlocked ? 1 : 0) << r.what;
        EXPECT_EQ(nodiskspace(p.sf, 20000), r.seenfull ? 1 : 0) << r.what;
        EXPECT_EQ(p.sf->diskfullreported, r.seenfull ? 1 : 0) << r.what;
    }
}

TEST(VolumeChecks, RoomNearTheEdgeAndAVolumeThatCannotBeAskedAreAskedEveryTime) {
    cachedproject p;
    fakevolume volume;
    volumefactsof(p.sf).known = false;
    fakevolume::now = volumeanswer{false, 100000};
    EXPECT_EQ(nodiskspace(p.sf, 1000), 0);
    EXPECT_EQ(fakevolume::asked, 1);
    // More than a quarter of the room last seen: the system is asked again
    // and the request that no longer fits is refused.
    fakevolume::now = volumeanswer{false, 40000};
    EXPECT_EQ(nodiskspace(p.sf, 30000), 0);
    EXPECT_EQ(fakevolume::asked, 2);
    fakevolume::now = volumeanswer{false, 20000};
    EXPECT_EQ(nodiskspace(p.sf, 30000), 1);
    EXPECT_EQ(fakevolume::asked, 3);
    // Nothing is kept of a volume that cannot be asked (here after a failed
    // write): it is locked and full, and asked again at every check.
    fakevolume::answers = false;
    volumefactsof(p.sf).known = false;
    EXPECT_EQ(islocked(p.sf), 1);
    EXPECT_EQ(nodiskspace(p.sf, 10), 1);
    EXPECT_EQ(islocked(p.sf), 1);
    EXPECT_EQ(fakevolume::asked, 6);
    fakevolume::answers = true;
    EXPECT_EQ(islocked(p.sf), 0);
    EXPECT_EQ(nodiskspace(p.sf, 10), 0);
    EXPECT_EQ(p.sf->diskfullreported, 0);
}

TEST(RecordCache, ClosingFreesEverythingAndUnlinksTheProject) {
    std::size_t before = HandleCount();
    {
        cachedproject p;
        EXPECT_EQ(static_cast<starfile*>(mainglobals.projlist), p.sf);
        RecordRef card, wind;
        ASSERT_EQ(card.take(p.sf, p.card), noErr);
        ASSERT_EQ(wind.take(p.sf, p.wind), noErr);
        EXPECT_EQ(card.release(), noErr);
        EXPECT_EQ(wind.release(), noErr);
        starfile* sf = std::exchange(p.sf, nullptr);
        ASSERT_EQ(closevir(sf), noErr);
        EXPECT_EQ(static_cast<starfile*>(mainglobals.projlist), nullptr);
    }
    EXPECT_EQ(HandleCount(), before);
}

TEST(RecordCache, ClosingAfterAFailedDisposalKeepsNoFreedRecord) {
    cachedproject p;
    // A record whose disposal fails and leaves it (an unknown kind), and one
    // that is freed although a handle it names was gone already.
    Handle unknown = handleof(words({9, 0, 0}));
    cardrec c{kindcard};
    c.name = text("gone");
    DisposeHandle(c.name);
    c.script = text("kept");
    Handle damaged = record(c);
    p.sf->vir.push_back(virentry{9990, 0, 0, damaged, 1});
    p.sf->vir.push_back(virentry{9991, 0, 0, unknown, 2});
    starfile* sf = p.sf;
    EXPECT_EQ(closevir(sf), errrecord);
    // The project stays open; the damaged card was freed and left the table.
    ASSERT_EQ(sf->vir.size(), 1u);
    EXPECT_EQ(sf->vir[0].id, 9991u);
    EXPECT_FALSE(IsValidHandle(damaged));
    EXPECT_TRUE(IsValidHandle(unknown));
    sf->vir.clear();
    DisposeHandle(unknown);
}

TEST(RecordCache, MemoryCheck) {
    // The first request is checked at once; then requests are counted until
    // they add up to 5000000 bytes.
    nomemoryreset();
    std::uint64_t used = MemoryInUse();
    SetMemoryLimitForTesting(used + 1000);
    EXPECT_EQ(nomemory(10), 1);
    EXPECT_EQ(lastmemreq, (5000000 + 10 + 10 + 1023) / 1024);
    EXPECT_EQ(nomemory(4000000), 0);  // not checked
    EXPECT_EQ(nomemory(2000000), 1);  // 6000000 now: checked
    SetMemoryLimitForTesting(0);
    EXPECT_EQ(nomemory(0), 0);

    // Under pressure, unused records of open projects are freed until enough is free.
    cachedproject p;
    for (SInt32 id : {p.card, p.wind, p.head}) {
        RecordRef r;
        ASSERT_EQ(r.take(p.sf, id), noErr);
    }
    RecordRef held;
    ASSERT_EQ(held.take(p.sf, p.lib), noErr);
    ASSERT_EQ(p.sf->vir.size(), 4u);
    used = MemoryInUse();
    SetMemoryLimitForTesting(used + 1000);
    EXPECT_EQ(nomemory(5000000), 1);  // not enough even after freeing
    SetMemoryLimitForTesting(0);
    EXPECT_EQ(p.sf->vir.size(), 1u);  // only the record in use is left
    EXPECT_TRUE(p.entry(p.lib));
}

} // namespace
