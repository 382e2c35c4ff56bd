#include "app/cls/cls_Uid.h"

#include <chrono>
#include <random>

namespace {
std::mt19937_64& UidEngine() {
    static std::mt19937_64 engine = [] {
        std::random_device rd;
        std::seed_seq seq{rd(), rd(), rd(), rd(),
                          static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count())};
        return std::mt19937_64(seq);
    }();
    return engine;
}
}  // namespace

std::uint64_t cls_Uid::NewValue() {
    // Kept below 2^63 so that ids survive a round trip through signed 64-bit storage unchanged.
    for (;;) {
        const std::uint64_t v = UidEngine()() >> 1;
        if (v != 0) return v;
    }
}
