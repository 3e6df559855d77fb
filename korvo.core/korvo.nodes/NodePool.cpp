#include "korvo.nodes/NodePool.h"

#include <algorithm>

namespace Korvo {

namespace {

// Below the heap's threshold for mapping a block on its own, so that a chunk
// is taken from and given back to the heap like any other block.
constexpr size_t usualChunkBytes = 64 * 1024 - 64;
constexpr long fillingBias = long(1) << 48;

// The chunk this thread fills, retired when the thread ends.
struct ThreadChunk {
    NodePool::Chunk* chunk = nullptr;
    NodePool::Usage before;

    ~ThreadChunk() {
        if (chunk) chunk->retire();
    }
};

thread_local ThreadChunk current;

NodePool::Chunk* newChunk(size_t room) {
    const size_t bytes = std::max(usualChunkBytes, sizeof(NodePool::Chunk) + room);
    char* memory = static_cast<char*>(::operator new(bytes));
    return new (memory) NodePool::Chunk(memory + sizeof(NodePool::Chunk), memory + bytes);
}

// Placed before a block of bytes: where it came from and how large it is.
struct alignas(16) BytesHeader {
    NodePool::Chunk* chunk;
    size_t bytes;
};

}  // namespace

NodePool::Chunk::Chunk(char* begin, char* end) : begin(begin), cursor(begin), end(end), pending(fillingBias) {
    ASAN_POISON_MEMORY_REGION(begin, static_cast<size_t>(end - begin));
}

void NodePool::Chunk::retire() noexcept {
    // Leaves in `pending` the blocks placed and not yet freed.
    const long bias = fillingBias - placed;
    if (pending.fetch_sub(bias, std::memory_order_acq_rel) == bias) destroy(this);
}

void NodePool::Chunk::destroy(Chunk* chunk) noexcept {
    chunk->~Chunk();
    ::operator delete(static_cast<void*>(chunk));
}

NodePool::Chunk* NodePool::reserve(size_t bytes) {
    Chunk* chunk = current.chunk;
    if (chunk && chunk->room() >= bytes) return chunk;
    if (chunk) {
        current.before.bytesPlaced += chunk->bytesUsed();
        current.before.chunkBytes += sizeof(Chunk) + chunk->capacity();
        current.chunk = nullptr;
        chunk->retire();
    }
    return current.chunk = newChunk(bytes);
}

void* NodePool::allocateBytes(size_t bytes) {
    const size_t total = sizeof(BytesHeader) + bytes;
    Chunk* chunk = reserve(total + alignof(BytesHeader));
    auto* header = new (chunk->take(total, alignof(BytesHeader))) BytesHeader{chunk, bytes};
    return header + 1;
}

void NodePool::freeBytes(void* block) noexcept {
    if (!block) return;
    auto* header = static_cast<BytesHeader*>(block) - 1;
    const BytesHeader whole = *header;
    whole.chunk->release(header, sizeof(BytesHeader) + whole.bytes);
}

NodePool::Usage NodePool::usage() {
    Usage now = current.before;
    if (const Chunk* chunk = current.chunk) {
        now.bytesPlaced += chunk->bytesUsed();
        now.chunkBytes += sizeof(Chunk) + chunk->capacity();
    }
    return now;
}

}  // namespace Korvo
