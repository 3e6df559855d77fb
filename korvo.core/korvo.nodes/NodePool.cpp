#include "korvo.nodes/NodePool.h"

#include <algorithm>

namespace Korvo {

namespace {

// Below the heap's threshold for mapping a block on its own, so that a chunk
// is taken from and given back to the heap like any other block.
constexpr size_t usualChunkBytes = 64 * 1024 - 64;
constexpr long fillingBias = long(1) << 48;

// What this thread placed in the chunks it has already retired.
thread_local NodePool::Usage retiredUsage;

}  // namespace

// Retires this thread's chunk when the thread ends; armed with its first chunk.
struct ThreadExit {
    bool armed = false;
    ~ThreadExit() { NodePool::retireFilling(); }
};

namespace {

thread_local ThreadExit threadExit;

NodePool::Chunk* newChunk(size_t room) {
    const size_t bytes = std::max(usualChunkBytes, sizeof(NodePool::Chunk) + room);
    char* memory = static_cast<char*>(::operator new(bytes));
    return new (memory) NodePool::Chunk(memory + sizeof(NodePool::Chunk), memory + bytes);
}

// Placed before a block of bytes: the chunk it came from.
struct BytesHeader {
    NodePool::Chunk* chunk;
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

void NodePool::retireFilling() noexcept {
    Chunk* chunk = filling;
    if (!chunk) return;
    retiredUsage.bytesPlaced += chunk->bytesUsed();
    retiredUsage.chunkBytes += sizeof(Chunk) + chunk->capacity();
    filling = nullptr;
    chunk->retire();
}

NodePool::Chunk* NodePool::replaceFilling(size_t bytes) {
    threadExit.armed = true;
    retireFilling();
    return filling = newChunk(bytes);
}

void* NodePool::allocateBytes(size_t bytes) {
    const size_t total = sizeof(BytesHeader) + bytes;
    Chunk* chunk = reserve(total + alignof(BytesHeader));
    auto* header = new (chunk->take(total, alignof(BytesHeader))) BytesHeader{chunk};
    return header + 1;
}

void NodePool::freeBytes(void* block, size_t bytes) noexcept {
    if (!block) return;
    auto* header = static_cast<BytesHeader*>(block) - 1;
    header->chunk->release(header, sizeof(BytesHeader) + bytes);
}

NodePool::Usage NodePool::usage() {
    Usage now = retiredUsage;
    if (const Chunk* chunk = filling) {
        now.bytesPlaced += chunk->bytesUsed();
        now.chunkBytes += sizeof(Chunk) + chunk->capacity();
    }
    return now;
}

}  // namespace Korvo
