#pragma once
// Room for many small shared objects made together and let go together: a
// store hands out room from a few blocks, bump by bump, and never takes any
// back; objects made with its allocator (std::allocate_shared) each keep the
// store alive, so its blocks go, all at once, when the last object and the
// last handle of the store are gone. Each object thus costs a bump and a
// count instead of an allocation and a free of its own.
//
// A store is filled from one thread at a time; its objects may be let go
// from any thread, as letting go only counts the store's holders down.
// A store is always held by a std::shared_ptr, as its allocator takes its
// shares from the store itself.

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <vector>

namespace Korvo::Internal {

class SharedBlockStore : public std::enable_shared_from_this<SharedBlockStore> {
public:
    template <typename T>
    class Allocator;

    SharedBlockStore() = default;
    SharedBlockStore(const SharedBlockStore&) = delete;
    SharedBlockStore& operator=(const SharedBlockStore&) = delete;

    // Room for `bytes` aligned to `alignment` (at most the alignment of
    // std::max_align_t), valid until the store goes.
    void* allocate(std::size_t bytes, std::size_t alignment) {
        std::size_t at = (used + alignment - 1) & ~(alignment - 1);
        if (blocks.empty() || at + bytes > blockSize) {
            // Blocks double from a small first one, and stay under the size
            // whose free makes the allocator merge all small free chunks.
            blockSize = std::max(blocks.empty() ? kFirstBlock : std::min(2 * blockSize, kLargestBlock), bytes);
            blocks.emplace_back(new std::max_align_t[(blockSize + sizeof(std::max_align_t) - 1) /
                                                     sizeof(std::max_align_t)]);
            at = 0;
        }
        used = at + bytes;
        return reinterpret_cast<std::byte*>(blocks.back().get()) + at;
    }

private:
    static constexpr std::size_t kFirstBlock = 2 * 1024;
    static constexpr std::size_t kLargestBlock = 32 * 1024;

    std::vector<std::unique_ptr<std::max_align_t[]>> blocks;
    std::size_t blockSize = 0;
    std::size_t used = 0;
};

// An allocator for std::allocate_shared that takes room from a store and
// keeps it alive while the object it made lives; it gives nothing back.
//
// The share of the store that keeps it lives in front of each piece of
// room, not in the allocator: std::allocate_shared copies and rebinds its
// allocator several times for each object it makes and frees, and a share
// in each copy cost an atomic count up and down every time. An allocator
// thus holds its store by a plain pointer, valid while the handle it was
// made from lives or an object it made does.
template <typename T>
class SharedBlockStore::Allocator {
public:
    using value_type = T;

    explicit Allocator(const std::shared_ptr<SharedBlockStore>& store) : store(store.get()) {}
    template <typename U>
    Allocator(const Allocator<U>& other) : store(other.store) {}

    T* allocate(std::size_t n) {
        static_assert(alignof(T) <= alignof(std::max_align_t), "over-aligned objects are not stored");
        auto* room = static_cast<std::byte*>(store->allocate(kShareRoom + n * sizeof(T), kAlignment));
        new (room) Share(store->shared_from_this());
        return reinterpret_cast<T*>(room + kShareRoom);
    }
    // The room stays; only the object's share of the store goes, which may
    // be the last one and take the store, this room included, with it.
    void deallocate(T* object, std::size_t) noexcept {
        auto* share = std::launder(reinterpret_cast<Share*>(reinterpret_cast<std::byte*>(object) - kShareRoom));
        const Share last = std::move(*share);
        share->~Share();
    }

    template <typename U>
    bool operator==(const Allocator<U>& other) const {
        return store == other.store;
    }
    template <typename U>
    bool operator!=(const Allocator<U>& other) const {
        return store != other.store;
    }

private:
    template <typename U>
    friend class Allocator;
    using Share = std::shared_ptr<SharedBlockStore>;
    static constexpr std::size_t kAlignment = std::max(alignof(T), alignof(Share));
    // The share's room, rounded up so that the object after it is aligned.
    static constexpr std::size_t kShareRoom = (sizeof(Share) + kAlignment - 1) / kAlignment * kAlignment;

    SharedBlockStore* store;
};

}  // namespace Korvo::Internal
