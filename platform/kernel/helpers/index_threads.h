#pragma once
// Independent work by index on a few threads: the calling thread and up to threads - 1 more take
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

template <class Work>
void for_each_index_on_threads(std::size_t count, int threads, const Work& work) {
    std::atomic<std::size_t> next{0};
    const auto take = [&] {
        for (std::size_t i = next++; i < count; i = next++) work(i);
    };
    std::vector<std::thread> pool;
    const std::size_t wanted = std::min<std::size_t>(static_cast<std::size_t>(std::max(threads, 1)), count);
    for (std::size_t t = 1; t < wanted; ++t) {
        try {
            pool.emplace_back(take);
        } catch (const std::system_error&) {
            break;
        }
    }
    take();
    for (std::thread& t : pool) t.join();
}
