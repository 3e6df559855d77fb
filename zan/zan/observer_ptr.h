#pragma once
// Watches a Referenced object without holding a reference; reads null once
// the object has been deleted.

#include "zan/Referenced.h"
#include "zan/ref_ptr.h"

#include <cstddef>

namespace zan {

template <typename T>
class observer_ptr final : public Internal::ObserverSlot {
public:
    observer_ptr() = default;
    observer_ptr(std::nullptr_t) {}
    observer_ptr(T* p) { attach(p); }
    observer_ptr(const observer_ptr& o) { attach(o.p_); }
    observer_ptr(const ref_ptr<T>& p) { attach(p.get()); }
    ~observer_ptr() { detach(); }

    observer_ptr& operator=(const observer_ptr& o) {
        if (this != &o) reset(o.p_);
        return *this;
    }
    observer_ptr& operator=(T* p) {
        reset(p);
        return *this;
    }

    void reset(T* p = nullptr) {
        if (p == p_) return;
        detach();
        attach(p);
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    bool valid() const { return p_ != nullptr; }
    // A reference to the object while it lives, else null.
    ref_ptr<T> lock() const { return ref_ptr<T>(p_); }

    void objectDeleted() noexcept override { p_ = nullptr; }

private:
    void attach(T* p) {
        p_ = p;
        if (p_) static_cast<const Referenced*>(p_)->addObserver(this);
    }
    void detach() {
        if (p_) static_cast<const Referenced*>(p_)->removeObserver(this);
        p_ = nullptr;
    }

    T* p_ = nullptr;
};

} // namespace zan
