#pragma once
// A list of references to engine objects, each at most once, in the order
// added, whose adds, removals and membership tests cost the same at any
// length: past a few items an index gives each item's place, and a removal
// leaves a hole there, which the next read of the list (items()) closes in
// one pass that keeps the order of what stays. So a run of removals costs
// the length of the list once, not once for each removal.
//
// Reading after a removal writes the list: an owner that lets several
// threads read it reads it with itemsUnder(its lock).

#include "zan/Vector.h"
#include "zan/ref_ptr.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <mutex>
#include <unordered_map>

namespace zan::Internal {

template <typename T>
class RefList {
public:
    // False, changing nothing, for null or an item held already.
    bool add(T* item) {
        if (!item || contains(item)) return false;
        if (indexed()) at_.emplace(item, items_.size());
        items_.push_back(item);
        if (!indexed() && items_.size() >= IndexFrom) buildIndex();
        return true;
    }

    // False for an item not held. The list lets go of its reference at once.
    bool remove(const T* item) {
        if (!indexed()) {
            auto it = std::find(items_.begin(), items_.end(), item);
            if (it == items_.end()) return false;
            items_.erase(it);
            return true;
        }
        auto found = at_.find(item);
        if (found == at_.end()) return false;
        items_[found->second] = nullptr;
        at_.erase(found);
        ++holes_;
        return true;
    }

    bool contains(const T* item) const {
        if (indexed()) return at_.count(item) != 0;
        return std::find(items_.begin(), items_.end(), item) != items_.end();
    }

    std::size_t size() const { return items_.size() - holes_; }
    bool empty() const { return size() == 0; }

    // The items in the order added.
    const Vector<ref_ptr<T>>& items() const {
        if (hasHoles()) closeHoles();
        return items_;
    }
    bool hasHoles() const { return holes_ != 0; }
    // items(), the holes closed under `lock`, so that threads may read the
    // list together.
    template <typename Mutex>
    const Vector<ref_ptr<T>>& itemsUnder(Mutex& lock) const {
        if (!hasHoles()) return items_;
        const std::lock_guard<Mutex> held(lock);
        return items();
    }

    // Every item, in order, the list left empty.
    Vector<ref_ptr<T>> takeAll() {
        if (hasHoles()) closeHoles();
        Vector<ref_ptr<T>> all;
        all.swap(items_);
        at_.clear();
        return all;
    }

private:
    // Below this length a scan is cheaper than an index.
    static constexpr std::size_t IndexFrom = 16;

    bool indexed() const { return !at_.empty() || holes_ != 0; }

    void buildIndex() {
        at_.reserve(items_.size() * 2);
        for (std::size_t i = 0; i < items_.size(); ++i) at_.emplace(items_[i].get(), i);
    }

    void closeHoles() const {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < items_.size(); ++i) {
            if (!items_[i]) continue;
            if (kept != i) {
                items_[kept] = std::move(items_[i]);
                at_[items_[kept].get()] = kept;
            }
            ++kept;
        }
        items_.resize(kept);
        holes_ = 0;
    }

    mutable Vector<ref_ptr<T>> items_;
    mutable std::unordered_map<const T*, std::size_t> at_;
    mutable std::atomic<std::size_t> holes_{0};
};

} // namespace zan::Internal
