#pragma once

#include <sanitizer/asan_interface.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>

namespace Korvo {

// Places nodes and their control blocks side by side in large chunks instead
// of a heap block each. A parse makes about one node per token, and handing
// out and merging back that many small heap blocks cost more than the parse
// itself. Each thread fills a chunk of its own; a node may be freed on any
// thread, and a chunk goes back to the heap once its last node is freed and
// its thread has moved on to a fresh chunk.
class NodePool {
public:
    // `std::make_shared`, with the memory taken from this thread's chunk.
    template <typename T, typename... Args>
    static std::shared_ptr<T> make(Args&&... args) {
        Chunk* chunk = reserve(sizeof(T) + controlBlockAllowance);
        return std::allocate_shared<T>(Allocator<T>(chunk), std::forward<Args>(args)...);
    }

    // A block of `bytes` bytes from this thread's chunk, 8-byte aligned, for
    // a node's own small buffers; given back with `freeBytes` and the same
    // size, which the owner knows from the block's contents.
    static void* allocateBytes(size_t bytes);
    static void freeBytes(void* block, size_t bytes) noexcept;

    // What this thread has taken so far: the bytes placed for objects, and
    // the bytes of the chunks they were placed in.
    struct Usage {
        size_t bytesPlaced = 0;
        size_t chunkBytes = 0;
    };
    static Usage usage();

    // A run of memory filled front to back. `pending` counts the blocks not
    // yet freed, raised by a bias while the chunk is being filled so that it
    // cannot reach zero before the filling ends.
    class Chunk {
    public:
        Chunk(char* begin, char* end);

        void* take(size_t bytes, size_t alignment) {
            char* block = alignUp(cursor, alignment);
            if (bytes > static_cast<size_t>(end - block)) throw std::bad_alloc();
            cursor = block + bytes;
            ++placed;
            ASAN_UNPOISON_MEMORY_REGION(block, bytes);
            return block;
        }

        void release(void* block, size_t bytes) noexcept {
            // A freed block stays unreadable to the address checker.
            ASAN_POISON_MEMORY_REGION(block, bytes);
            if (pending.fetch_sub(1, std::memory_order_acq_rel) == 1) destroy(this);
        }

        size_t room() const { return static_cast<size_t>(end - cursor); }
        size_t bytesUsed() const { return static_cast<size_t>(cursor - begin); }
        size_t capacity() const { return static_cast<size_t>(end - begin); }

        // Ends the filling: the chunk goes as soon as nothing in it is left.
        void retire() noexcept;

    private:
        static char* alignUp(char* at, size_t alignment) {
            const auto misalignment = reinterpret_cast<std::uintptr_t>(at) & (alignment - 1);
            return misalignment ? at + (alignment - misalignment) : at;
        }
        static void destroy(Chunk* chunk) noexcept;

        char* const begin;
        char* cursor;
        char* const end;
        long placed = 0;
        std::atomic<long> pending;
    };

private:
    // Room for a control block beside its object, with alignment.
    static constexpr size_t controlBlockAllowance = 64;

    // Keeps the chunk a block came from, so that freeing it needs no lookup.
    template <typename T>
    struct Allocator {
        using value_type = T;
        Chunk* chunk;

        explicit Allocator(Chunk* chunk) : chunk(chunk) {}
        template <typename U>
        Allocator(const Allocator<U>& other) : chunk(other.chunk) {}

        T* allocate(size_t n) { return static_cast<T*>(chunk->take(n * sizeof(T), alignof(T))); }
        void deallocate(T* block, size_t n) noexcept { chunk->release(block, n * sizeof(T)); }

        template <typename U>
        bool operator==(const Allocator<U>& other) const { return chunk == other.chunk; }
        template <typename U>
        bool operator!=(const Allocator<U>& other) const { return chunk != other.chunk; }
    };

    // This thread's chunk, first replaced by a fresh one if `bytes` would not fit.
    static Chunk* reserve(size_t bytes) {
        Chunk* chunk = filling;
        return chunk && chunk->room() >= bytes ? chunk : replaceFilling(bytes);
    }
    static Chunk* replaceFilling(size_t bytes);
    static void retireFilling() noexcept;

    // Trivially destructible, so that reading it needs no per-thread set-up
    // check; the chunk is retired at thread exit by a guard made with it.
    static inline thread_local Chunk* filling = nullptr;

    friend struct ThreadExit;
};

}  // namespace Korvo
