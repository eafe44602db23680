// Tables of things named by 32-bit ids that stay stale once the thing is gone.
//
// Handles, ports, windows, menus, controls and drags are all named by 32-bit
// ids (records with a fixed byte layout hold them in four bytes), and all
// follow one rule: a table issues the ids of its range [first, 2^32) one
// after another from a cursor, skipping ids still in use, and comes back to
// the start of its range only after the last; so an id, once its thing is
// gone, is refused until every other id of the range has been issued (about
// four thousand million). The slot of an id is its low bits (the table's size
// is a power of two); the bits above play the part of a generation, as wide
// as the table leaves them. A lookup is one index and one compare: a slot
// answers only for the id it was last given.
//
// The table keeps at most half of its slots in use and doubles when it would
// fill more, so the cursor finds a free slot in two steps on average. Slot 0
// is never given out: it holds the mark 1, which no id that falls in slot 0
// can equal, so an empty slot (id 0) never answers either, also for id 0.
#pragma once

#include <algorithm>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <new>
#include <utility>
#include <vector>

// A typed id: one type per kind (a window id does not convert to a menu id,
// nor to or from an integer; use the explicit constructor and .id). 0 is the
// null id. Its alignment is 2, like every field of the packed records, so one
// at any even offset of such a record can be used without a misaligned access.
template <class Kind> struct __attribute__((packed, aligned(2))) SlotId {
    std::uint32_t id = 0;
    constexpr SlotId() = default;
    constexpr SlotId(std::nullptr_t) {}
    constexpr explicit SlotId(std::uint32_t value) : id(value) {}
    constexpr explicit operator bool() const { return id != 0; }
    friend constexpr bool operator==(SlotId a, SlotId b) { return a.id == b.id; }
    friend constexpr std::strong_ordering operator<=>(SlotId a, SlotId b) { return a.id <=> b.id; }
};

template <class Kind> struct std::hash<SlotId<Kind>> {
    std::size_t operator()(SlotId<Kind> r) const noexcept { return std::hash<std::uint32_t>()(r.id); }
};

// Issues the id at cursor and moves the cursor on, past 2^32 - 1 back to 1:
// for kinds kept in a map of their own, whose ids follow the rule above
// without a slot table.
template <class Kind> constexpr SlotId<Kind> issueid(SlotId<Kind>& cursor) {
    const SlotId<Kind> id = cursor.id ? cursor : SlotId<Kind>(1);
    cursor = SlotId<Kind>(id.id == UINT32_MAX ? 1 : id.id + 1);
    return id;
}

namespace slots {

// The slots and the cursor. Slot is any struct with a `std::uint32_t liveid`
// that is 0 while the slot is free; what else it holds is the caller's.
template <class Slot> class SlotTable {
public:
    static constexpr std::uint32_t reservedmark = 1;

    // Ids are issued from first upward. initialsize and maxsize are powers of
    // two, at least 2: the slots double up to maxsize, and a table of maxsize
    // slots holds at most maxsize - 1 things.
    explicit SlotTable(std::uint32_t first, std::uint32_t initialsize = 16, std::uint32_t maxsize = 1u << 24)
        : first_(first), next_(first), maxsize_(maxsize) {
        slots_.resize(initialsize);
        mask_ = initialsize - 1;
        slots_[0].liveid = reservedmark;
    }

    // The slot that holds id, or null: a free slot, a slot given to another id
    // since, and slot 0 never answer.
    Slot* find(std::uint32_t id) {
        Slot& s = slots_[id & mask_];
        return s.liveid == id ? &s : nullptr;
    }
    const Slot* find(std::uint32_t id) const {
        const Slot& s = slots_[id & mask_];
        return s.liveid == id ? &s : nullptr;
    }

    // A free slot with its id set (its other fields as the last holder left
    // them, or as a new Slot{} has them), or null when the table is full (or
    // cannot grow for want of memory while it is fuller than half). May move
    // every slot (the table doubles): slot addresses kept before are gone.
    Slot* claim() {
        if (2 * (live_ + 1) > slots_.size()) {
            if (slots_.size() < maxsize_ && grow()) {
                // doubled
            } else if (live_ + 2 > slots_.size()) {
                return nullptr;  // slot 0 and every other slot taken
            }
        }
        return claimfree();
    }

    // claim() for a caller that has seen a free slot besides slot 0 (the
    // table never grows here): the memory manager's short path, which knows
    // fewer than half of the slots are taken.
    Slot* claimfree() {
        for (;;) {
            const std::uint32_t id = next_;
            next_ = next_ == UINT32_MAX ? first_ : next_ + 1;
            Slot& s = slots_[id & mask_];
            if (s.liveid == 0) {
                s.liveid = id;
                ++live_;
                return &s;
            }
        }
    }

    // Frees a slot found or claimed here; its id is stale from now on.
    void release(Slot& s) {
        s.liveid = 0;
        --live_;
    }

    // Every slot in use, in slot order: f(Slot&). f may release the slot it
    // is given but must not claim.
    template <class F> void foreach(F&& f) {
        for (std::size_t i = 1; i < slots_.size(); ++i)
            if (slots_[i].liveid) f(slots_[i]);
    }

    std::size_t live() const { return live_; }
    Slot* data() { return slots_.data(); }
    std::uint32_t mask() const { return mask_; }
    std::uint32_t next() const { return next_; }
    // Moves the cursor (tests: to reach the end of the range quickly).
    void setnext(std::uint32_t id) { next_ = id < first_ ? first_ : id; }

private:
    // Doubles the table; false (nothing changed) without memory for it.
    bool grow() {
        std::vector<Slot> bigger;
        try {
            bigger.resize(slots_.size() * 2);
        } catch (const std::bad_alloc&) {
            return false;
        }
        const std::uint32_t mask = std::uint32_t(bigger.size() - 1);
        for (std::size_t i = 1; i < slots_.size(); ++i)
            if (slots_[i].liveid) bigger[slots_[i].liveid & mask] = std::move(slots_[i]);
        bigger[0].liveid = reservedmark;
        slots_ = std::move(bigger);
        mask_ = mask;
        return true;
    }

    std::vector<Slot> slots_;
    std::uint32_t mask_ = 0;
    std::uint32_t first_;
    std::uint32_t next_;
    std::uint32_t maxsize_;
    std::size_t live_ = 0;
};

// Things of one kind owned by a table and named by typed ids: windows, menus,
// ports, controls.
template <class Id, class Value> class IdTable {
public:
    explicit IdTable(std::uint32_t first) : table_(first) {}

    Value* find(Id id) {
        Slot* s = table_.find(id.id);
        return s ? &s->value : nullptr;
    }
    // Gives value an id; when the table is full, the null id, and value is
    // left as it was.
    Id add(Value&& value) {
        Slot* s = table_.claim();
        if (!s) return Id();
        s->value = std::move(value);
        return Id(s->liveid);
    }
    // Takes the value out; the id is stale from now on. False for a stale id.
    bool remove(Id id, Value* out = nullptr) {
        Slot* s = table_.find(id.id);
        if (!s) return false;
        Value value = std::move(s->value);
        s->value = Value();
        table_.release(*s);
        if (out) *out = std::move(value);
        return true;
    }
    // f(Id, Value&) for every thing, oldest first (in the order of their ids,
    // the ids issued since the cursor last came back to the start counting
    // as the newest).
    template <class F> void foreach(F&& f) {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> held;  // (age, id)
        held.reserve(table_.live());
        const std::uint32_t next = table_.next();
        table_.foreach([&](Slot& s) { held.emplace_back(s.liveid - next, s.liveid); });
        std::sort(held.begin(), held.end());
        for (const auto& [age, id] : held)
            if (Slot* s = table_.find(id)) f(Id(id), s->value);
    }
    // Removes every thing f(Id, Value&) answers true for.
    template <class F> void removeif(F&& f) {
        table_.foreach([&](Slot& s) {
            if (f(Id(s.liveid), s.value)) {
                s.value = Value();
                table_.release(s);
            }
        });
    }
    std::size_t size() const { return table_.live(); }
    std::uint32_t next() const { return table_.next(); }
    void setnext(std::uint32_t id) { table_.setnext(id); }

private:
    struct Slot {
        std::uint32_t liveid = 0;
        Value value{};
    };
    SlotTable<Slot> table_;
};

} // namespace slots
