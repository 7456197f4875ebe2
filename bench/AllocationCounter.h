#pragma once
// Counts every heap allocation of the process, with the bytes it holds. Include in one file of a
// benchmark only: it replaces the global operator new and delete.

#include <malloc.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

// Every heap allocation of the process is counted, with the bytes it holds.
namespace {
std::atomic<std::uint64_t> allocationCount{0};
std::atomic<std::int64_t> liveBytes{0};

void* CountedAllocate(std::size_t size) {
    void* memory = std::malloc(size == 0 ? 1 : size);
    if (memory == nullptr) {
        throw std::bad_alloc();
    }
    allocationCount.fetch_add(1, std::memory_order_relaxed);
    liveBytes.fetch_add(static_cast<std::int64_t>(malloc_usable_size(memory)), std::memory_order_relaxed);
    return memory;
}

void CountedFree(void* memory) noexcept {
    if (memory != nullptr) {
        liveBytes.fetch_sub(static_cast<std::int64_t>(malloc_usable_size(memory)), std::memory_order_relaxed);
        std::free(memory);
    }
}
}  // namespace

void* operator new(std::size_t size) {
    return CountedAllocate(size);
}
void* operator new[](std::size_t size) {
    return CountedAllocate(size);
}
void operator delete(void* memory) noexcept {
    CountedFree(memory);
}
void operator delete[](void* memory) noexcept {
    CountedFree(memory);
}
void operator delete(void* memory, std::size_t /*size*/) noexcept {
    CountedFree(memory);
}
void operator delete[](void* memory, std::size_t /*size*/) noexcept {
    CountedFree(memory);
}
