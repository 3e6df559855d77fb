#pragma once
// Intrusive reference counting (held by ref_ptr) with observers (observer_ptr)
// that are emptied when the object is deleted. Objects live on the heap and
// die when their last reference goes.

#include "zanStream/Serializable.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace zan {

namespace Internal {
// What an observer_ptr registers with the object it watches.
class ObserverSlot {
public:
    virtual void objectDeleted() noexcept = 0;

protected:
    ~ObserverSlot() = default;
};
} // namespace Internal

class Referenced : public zanStream::Serializable {
public:
    Referenced();
    // A copy starts with no references and no observers.
    Referenced(const Referenced& other);
    Referenced& operator=(const Referenced&) { return *this; }

    void ref() const;
    // Drops one reference and deletes the object when none is left.
    void unref() const;
    // Drops one reference without ever deleting.
    void unref_nodelete() const;
    int getReferenceCount() const { return count_.load(); }

    void addObserver(Internal::ObserverSlot* slot) const;
    void removeObserver(Internal::ObserverSlot* slot) const;

protected:
    // Deleted through unref only; observers are emptied first.
    ~Referenced() override;

private:
    mutable std::atomic<int> count_{0};
    mutable std::mutex observersMutex_;
    mutable std::vector<Internal::ObserverSlot*> observers_;
};

} // namespace zan
