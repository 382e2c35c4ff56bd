#pragma once
// Work on a few threads, and independent work by index on them: the calling thread and up to threads - 1 more take
// the next index in turn until all are done. Each index is done once; the work of one index
// must not touch another's, nor the kernel's entities (only the engine's shapes, read). A
// thread the system refuses leaves its share to those it gave. Nothing is thrown out of `work`:
// it catches what it raises.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <system_error>
#include <thread>
#include <vector>

// `work` on the calling thread and on up to count - 1 more, all joined before it returns. A
// thread the system refuses leaves its share to those already running.
template <class Work>
void run_on_threads(std::size_t count, const Work& work) {
    std::vector<std::thread> pool;
    for (std::size_t t = 1; t < count; ++t) {
        try {
            pool.emplace_back(work);
        } catch (const std::system_error&) {
            break;
        }
    }
    work();
    for (std::thread& t : pool) t.join();
}

template <class Work>
void for_each_index_on_threads(std::size_t count, int threads, const Work& work) {
    std::atomic<std::size_t> next{0};
    const auto take = [&] {
        for (std::size_t i = next++; i < count; i = next++) work(i);
    };
    run_on_threads(std::min<std::size_t>(static_cast<std::size_t>(std::max(threads, 1)), count), take);
}
