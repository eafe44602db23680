// The table of the record cache (storage/vir.h): one entry per cached
// record, found by id, and every entry on a list in order of last use, so
// that a miss finds the record to drop without looking at the others.
#pragma once

#include "platform/mactypes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// One cached record of an open project.
struct virentry {
    UInt32 id;
    UInt16 usecount;  // current users; 0 when cached but unused
    UInt16 changed;   // the in-memory record differs from the file
    Handle record;    // the unpacked record
    UInt32 lastuse;   // use stamp of the last getvir or revertvir
    // The change clock (storage/vir.h) of the first and the last change a
    // command made to it since it was last written; 0 when only the player's
    // own bookkeeping changed it.
    std::uint64_t changedfrom = 0;
    std::uint64_t changedat = 0;
    // Its changes were given up: it leaves the cache when its last user
    // gives it back, so that it is read again as its file holds it.
    bool dropped = false;
};

class recordcache {
public:
    using iterator = std::vector<virentry>::iterator;
    using const_iterator = std::vector<virentry>::const_iterator;

    iterator begin() { return entries_.begin(); }
    iterator end() { return entries_.end(); }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    virentry& operator[](std::size_t i) { return entries_[i]; }
    const virentry& operator[](std::size_t i) const { return entries_[i]; }

    // The entry of a cached record; null when it is not cached.
    virentry* find(UInt32 id);
    // Adds the entry of a record not cached yet as the most recently used
    // (std::bad_alloc without memory; the table is unchanged then).
    virentry& add(const virentry& e);
    void push_back(const virentry& e) { add(e); }
    // Makes a cached entry the most recently used.
    void touch(virentry& e);
    // Removes a cached entry; the places of the others may change.
    void remove(virentry& e);
    // The least recently used entry without users; null when all are in use.
    // Only entries in use are passed over on the way.
    virentry* oldestunused();
    void clear();
    void shrink_to_fit();

private:
    static constexpr std::size_t none = static_cast<std::size_t>(-1);
    struct order {
        std::size_t older = none, newer = none;
    };
    std::size_t indexof(const virentry& e) const { return std::size_t(&e - entries_.data()); }
    void unlink(std::size_t i);
    void linknewest(std::size_t i);

    std::vector<virentry> entries_;
    std::vector<order> order_;  // beside entries_
    // By record id: the entry's index + 1, 0 when it is not cached (record
    // ids are the slots of the project's id table, so this stays small).
    std::vector<UInt32> where_;
    std::size_t oldest_ = none, newest_ = none;
};
