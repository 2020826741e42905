// SPDX-License-Identifier: MIT
// A pool's free items (connection indexes, database handles): take() waits
// until one is free and hands it out; give() puts it back and wakes a waiter.
#pragma once

#include <condition_variable>
#include <mutex>
#include <utility>
#include <vector>

namespace velno::board {

template <typename T>
class FreeList {
public:
    void give(T item) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            free_.push_back(std::move(item));
        }
        available_.notify_one();
    }

    T take() {
        std::unique_lock<std::mutex> lock(mutex_);
        available_.wait(lock, [this] { return !free_.empty(); });
        T item = std::move(free_.back());
        free_.pop_back();
        return item;
    }

private:
    std::vector<T> free_;
    std::mutex mutex_;
    std::condition_variable available_;
};

}  // namespace velno::board
