#pragma once
// Counts every heap allocation of the program, so that a benchmark reads the
// exact peak of heap use while some work runs (peakBytesOf). Include it from
// one source of a benchmark program only: it replaces the global operators
// new and delete.

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<size_t> heapInUse{0};
std::atomic<size_t> heapPeak{0};

void* counted(void* block) {
    if (!block) throw std::bad_alloc();
    const size_t now = heapInUse += malloc_usable_size(block);
    size_t peak = heapPeak.load();
    while (now > peak && !heapPeak.compare_exchange_weak(peak, now)) {
    }
    return block;
}

void* countedAligned(size_t size, std::align_val_t alignment) {
    void* block = nullptr;
    if (posix_memalign(&block, static_cast<size_t>(alignment), size ? size : 1) != 0) block = nullptr;
    return counted(block);
}

void release(void* block) noexcept {
    if (!block) return;
    heapInUse -= malloc_usable_size(block);
    std::free(block);
}

}  // namespace

void* operator new(size_t size) { return counted(std::malloc(size ? size : 1)); }
void* operator new[](size_t size) { return counted(std::malloc(size ? size : 1)); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    try {
        return operator new(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    try {
        return operator new[](size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(size_t size, std::align_val_t alignment) { return countedAligned(size, alignment); }
void* operator new[](size_t size, std::align_val_t alignment) { return countedAligned(size, alignment); }
void operator delete(void* block) noexcept { release(block); }
void operator delete[](void* block) noexcept { release(block); }
void operator delete(void* block, size_t) noexcept { release(block); }
void operator delete[](void* block, size_t) noexcept { release(block); }
void operator delete(void* block, std::align_val_t) noexcept { release(block); }
void operator delete[](void* block, std::align_val_t) noexcept { release(block); }
void operator delete(void* block, size_t, std::align_val_t) noexcept { release(block); }
void operator delete[](void* block, size_t, std::align_val_t) noexcept { release(block); }

namespace {

// The highest heap use above the start while the work runs and its result lives.
template <typename Work>
size_t peakBytesOf(Work work) {
    const size_t start = heapInUse.load();
    heapPeak = start;
    {
        auto result = work();
        benchmark::DoNotOptimize(result);
    }
    return heapPeak.load() - start;
}

}  // namespace
