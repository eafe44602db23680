/*
 * Keeps the cached entries packed in one vector, beside a parallel vector of index links that
 * orders them by use and a third that maps an id to index + 1. add, touch and remove keep the
 * three in step. Since add may reallocate and remove moves the last entry, a reference or index to
 * an entry may no longer hold after either call.
 */
#include "storage/recordcache.h"

virentry* recordcache::find(UInt32 id) {
    if (id >= where_.size() || where_[id] == 0) return nullptr;
    return &entries_[where_[id] - 1];
}

virentry& recordcache::add(const virentry& e) {
    // Room is made first, so that a failure leaves the table as it was.
    if (entries_.size() == entries_.capacity()) {
        const std::size_t room = entries_.size() < 8 ? 16 : 2 * entries_.size();
        entries_.reserve(room);
        order_.reserve(room);
    }
    // Needed when an earlier call grew entries_ but failed to grow order_: the block above is then
    // skipped, and the push_back on order_ could throw halfway through.
    if (order_.capacity() < entries_.capacity()) order_.reserve(entries_.capacity());
    // Half the old size is added as slack: id 100 with 40 slots gives 100 + 1 + 20 = 121.
    if (e.id >= where_.size()) where_.resize(std::size_t(e.id) + 1 + where_.size() / 2, 0);
    const std::size_t i = entries_.size();
    where_[e.id] = UInt32(i + 1);
    entries_.push_back(e);
    order_.push_back(order{});
    linknewest(i);
    return entries_[i];
}

void recordcache::touch(virentry& e) {
    const std::size_t i = indexof(e);
    if (i == newest_) return;
    unlink(i);
    linknewest(i);
}

void recordcache::remove(virentry& e) {
    const std::size_t i = indexof(e);
    const std::size_t last = entries_.size() - 1;
    unlink(i);
    // e lies in entries_[i], so its id is used before the last entry overwrites it.
    where_[e.id] = 0;
    if (i != last) {
        // The last entry fills the hole; its neighbours on the list follow it.
        entries_[i] = entries_[last];
        order_[i] = order_[last];
        // Removing index 1 of 4 moves index 3 there, and its id then maps to 2.
        where_[entries_[i].id] = UInt32(i + 1);
        const order& o = order_[i];
        if (o.older == none) oldest_ = i; else order_[o.older].newer = i;
        if (o.newer == none) newest_ = i; else order_[o.newer].older = i;
    }
    entries_.pop_back();
    order_.pop_back();
}

virentry* recordcache::oldestunused() {
    for (std::size_t i = oldest_; i != none; i = order_[i].newer)
        if (entries_[i].usecount == 0) return &entries_[i];
    return nullptr;
}

void recordcache::clear() {
    entries_.clear();
    order_.clear();
    where_.clear();
    oldest_ = newest_ = none;
}

void recordcache::shrink_to_fit() {
    entries_.shrink_to_fit();
    order_.shrink_to_fit();
}

void recordcache::unlink(std::size_t i) {
    const order o = order_[i];
    if (o.older == none) oldest_ = o.newer; else order_[o.older].newer = o.newer;
    if (o.newer == none) newest_ = o.older; else order_[o.newer].older = o.older;
    order_[i] = order{};
}

void recordcache::linknewest(std::size_t i) {
    order_[i] = order{newest_, none};
    if (newest_ == none) oldest_ = i; else order_[newest_].newer = i;
    newest_ = i;
}
