/*
 * Counts references atomically and deletes the object at the last unref, first telling the
 * registered observer slots under the mutex that guards their list.
 */
#include "zan/Referenced.h"

#include <algorithm>

namespace zan {

Referenced::Referenced() = default;

Referenced::Referenced(const Referenced& other) : zanStream::Serializable(other) {}

Referenced::~Referenced() {
    std::lock_guard<std::mutex> lock(observersMutex_);
    // Called with the mutex held, so objectDeleted must not call removeObserver on this object,
    // which would lock it again.
    for (Internal::ObserverSlot* slot : observers_) slot->objectDeleted();
    observers_.clear();
}

void Referenced::ref() const {
    count_.fetch_add(1, std::memory_order_relaxed);
}

void Referenced::unref() const {
    // fetch_sub returns the count before the drop, so 1 means none is left.
    if (count_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

void Referenced::unref_nodelete() const {
    count_.fetch_sub(1, std::memory_order_acq_rel);
}

void Referenced::addObserver(Internal::ObserverSlot* slot) const {
    std::lock_guard<std::mutex> lock(observersMutex_);
    observers_.push_back(slot);
}

void Referenced::removeObserver(Internal::ObserverSlot* slot) const {
    std::lock_guard<std::mutex> lock(observersMutex_);
    auto it = std::find(observers_.begin(), observers_.end(), slot);
    if (it != observers_.end()) observers_.erase(it);
}

} // namespace zan
