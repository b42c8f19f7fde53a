#pragma once

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>

namespace audio::detail {

// Single-producer single-consumer ring: one thread pushes, one pops, no locks. The storage is
// allocated once, so neither side ever allocates. A slot is written before it is read, so the
// storage starts unwritten: its pages are touched as the ring fills, not all when it is made.
template <typename T>
class SpscRing {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
    explicit SpscRing(std::size_t capacity) : capacity_(capacity + 1), items_(allocate(capacity + 1)) {}

    bool push(const T& item) {
        std::size_t tail = tail_.load(std::memory_order_relaxed);
        std::size_t next = (tail + 1) % capacity_;
        if (next == head_.load(std::memory_order_acquire)) {
            return false;
        }
        items_[tail] = item;
        tail_.store(next, std::memory_order_release);
        return true;
    }

    bool pop(T& item) {
        std::size_t head = head_.load(std::memory_order_relaxed);
        if (head == tail_.load(std::memory_order_acquire)) {
            return false;
        }
        item = items_[head];
        head_.store((head + 1) % capacity_, std::memory_order_release);
        return true;
    }

    // Bulk forms for sample streams: copy as many as fit / are there, return the count.
    std::size_t write(const T* data, std::size_t count) {
        std::size_t tail = tail_.load(std::memory_order_relaxed);
        std::size_t head = head_.load(std::memory_order_acquire);
        std::size_t free = (head + capacity_ - tail - 1) % capacity_;
        std::size_t n = count < free ? count : free;
        for (std::size_t i = 0; i < n; ++i) {
            items_[(tail + i) % capacity_] = data[i];
        }
        tail_.store((tail + n) % capacity_, std::memory_order_release);
        return n;
    }

    std::size_t read(T* data, std::size_t count) {
        std::size_t head = head_.load(std::memory_order_relaxed);
        std::size_t tail = tail_.load(std::memory_order_acquire);
        std::size_t available = (tail + capacity_ - head) % capacity_;
        std::size_t n = count < available ? count : available;
        for (std::size_t i = 0; i < n; ++i) {
            data[i] = items_[(head + i) % capacity_];
        }
        head_.store((head + n) % capacity_, std::memory_order_release);
        return n;
    }

    std::size_t freeSpace() const {
        std::size_t tail = tail_.load(std::memory_order_acquire);
        std::size_t head = head_.load(std::memory_order_acquire);
        return (head + capacity_ - tail - 1) % capacity_;
    }

private:
    struct Free {
        void operator()(T* items) const { std::free(items); }
    };
    static T* allocate(std::size_t count) {
        void* storage = std::malloc(count * sizeof(T));
        if (!storage) {
            throw std::bad_alloc();
        }
        return static_cast<T*>(storage);
    }

    static constexpr std::size_t kLine = 64;
    std::size_t capacity_;
    std::unique_ptr<T[], Free> items_;
    alignas(kLine) std::atomic<std::size_t> head_{0};
    alignas(kLine) std::atomic<std::size_t> tail_{0};
};

} // namespace audio::detail
