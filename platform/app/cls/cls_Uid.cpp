#include "app/cls/cls_Uid.h"

#include <atomic>
#include <chrono>
#include <random>

namespace {

// The generator's state: a Weyl sequence started at a random place per process, each value the
// next step of the sequence put through a 64-bit mixer (splitmix64), whose outputs are uniform
// over 64 bits and distinct over the whole period. Every new point draws an id, so the meshers
// draw them by the million: one atomic add and a few multiplies, where a Mersenne twister spent
// its state refills in their loops, and safe from several threads.
std::atomic<std::uint64_t>& UidState() {
    static std::atomic<std::uint64_t> state = [] {
        std::random_device rd;
        std::seed_seq seq{rd(), rd(), rd(), rd(),
                          static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count())};
        std::uint32_t words[2];
        seq.generate(words, words + 2);
        return (static_cast<std::uint64_t>(words[0]) << 32) | words[1];
    }();
    return state;
}

std::uint64_t MixUid(std::uint64_t z) {
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

}  // namespace

std::uint64_t cls_Uid::NewValue() {
    // Kept below 2^63 so that ids survive a round trip through signed 64-bit storage unchanged.
    for (;;) {
        const std::uint64_t v = MixUid(UidState().fetch_add(0x9e3779b97f4a7c15ULL, std::memory_order_relaxed)) >> 1;
        if (v != 0) return v;
    }
}
