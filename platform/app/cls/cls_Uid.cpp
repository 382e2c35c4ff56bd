#include "app/cls/cls_Uid.h"

#include <atomic>
#include <chrono>
#include <random>

namespace {

// The generator's state: a Weyl sequence started at a random place per process, each value the
// next step of the sequence put through a 64-bit mixer (splitmix64), whose outputs are uniform
// over 64 bits and distinct over the whole period. Every new point draws an id, so the meshers
// draw them by the million (26 million in the main job on a connector of 500 faces): a few
// multiplies each, where a Mersenne twister spent its state refills in their loops.
constexpr std::uint64_t kWeylStep = 0x9e3779b97f4a7c15ULL;

// The steps a thread takes from the shared state at once. A locked add for every id was most
// of an id's cost; a block of steps is the thread's alone, so the threads still draw distinct
// steps of the one sequence, and one thread draws the very steps it drew one at a time.
constexpr std::uint64_t kStepsPerBlock = 4096;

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

// This thread's block: the next step and the steps left in it.
struct UidBlock {
    std::uint64_t next = 0;
    std::uint64_t left = 0;
};

// In the static thread storage: the general model's lookup through the loader on every id cost
// more than the locked add it saves. The block is two words, which a library loaded later (the
// Python module's) still finds room for.
thread_local UidBlock t_UidBlock __attribute__((tls_model("initial-exec")));

}  // namespace

std::uint64_t cls_Uid::NewValue() {
    // Kept below 2^63 so that ids survive a round trip through signed 64-bit storage unchanged.
    UidBlock& block = t_UidBlock;
    for (;;) {
        if (block.left == 0) {
            block.next = UidState().fetch_add(kStepsPerBlock * kWeylStep, std::memory_order_relaxed);
            block.left = kStepsPerBlock;
        }
        const std::uint64_t v = MixUid(block.next) >> 1;
        block.next += kWeylStep;
        --block.left;
        if (v != 0) return v;
    }
}
