/*
 * Ties a reference count to the lifetime of a pointer variable: taking a pointer calls ref(), and
 * dropping it calls unref(). Copies add a reference, while moves hand over the existing one and
 * leave the source null. Null is allowed throughout and is never counted.
 */
#pragma once
// Holds one reference on a Referenced object.

#include <cstddef>
#include <functional>
#include <utility>

namespace zan {

template <typename T>
class ref_ptr {
public:
    using element_type = T;

    ref_ptr() = default;
    ref_ptr(std::nullptr_t) {}
    // Implicit, so a function returning ref_ptr can return a raw pointer; the object gains a
    // reference here.
    ref_ptr(T* p) : p_(p) { acquire(); }
    ref_ptr(const ref_ptr& o) : p_(o.p_) { acquire(); }
    ref_ptr(ref_ptr&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    // Needed beside the copy constructor, since a template is never one; U* must convert to T*.
    template <typename U>
    ref_ptr(const ref_ptr<U>& o) : p_(o.get()) { acquire(); }
    ~ref_ptr() { release(); }

    ref_ptr& operator=(const ref_ptr& o) { return assign(o.p_); }
    ref_ptr& operator=(ref_ptr&& o) noexcept {
        // Without this test a self-move would release the reference and end up null.
        if (this != &o) {
            release();
            p_ = o.p_;
            o.p_ = nullptr;
        }
        return *this;
    }
    ref_ptr& operator=(T* p) { return assign(p); }
    template <typename U>
    ref_ptr& operator=(const ref_ptr<U>& o) { return assign(o.get()); }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    bool valid() const { return p_ != nullptr; }
    // Gives up the reference without unreferencing; the caller owns it.
    T* release_nodelete() {
        T* p = p_;
        if (p_) p_->unref_nodelete();
        p_ = nullptr;
        return p;
    }

    template <typename U>
    bool operator==(const ref_ptr<U>& o) const { return p_ == o.get(); }
    template <typename U>
    bool operator!=(const ref_ptr<U>& o) const { return p_ != o.get(); }
    bool operator==(const T* p) const { return p_ == p; }
    bool operator!=(const T* p) const { return p_ != p; }
    bool operator==(std::nullptr_t) const { return p_ == nullptr; }
    bool operator!=(std::nullptr_t) const { return p_ != nullptr; }
    bool operator<(const ref_ptr& o) const { return p_ < o.p_; }

private:
    void acquire() {
        if (p_) p_->ref();
    }
    void release() {
        if (p_) p_->unref();
        p_ = nullptr;
    }
    // The new object is referenced before the old one is unreferenced, because the old one may
    // hold the last other reference to it. Assigning the pointer already held changes no count.
    ref_ptr& assign(T* p) {
        if (p != p_) {
            T* old = p_;
            p_ = p;
            acquire();
            if (old) old->unref();
        }
        return *this;
    }

    T* p_ = nullptr;
};

} // namespace zan

// Hashes the address, in step with operator==, so two pointers to the same object find the same
// entry in an unordered container.
template <typename T>
struct std::hash<zan::ref_ptr<T>> {
    std::size_t operator()(const zan::ref_ptr<T>& p) const noexcept { return std::hash<T*>()(p.get()); }
};
