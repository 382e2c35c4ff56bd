/*
 * Holds one process-wide function pointer, null until installed and atomic for concurrent access.
 */
#include "gmu/impl/gmu_IPOnEdge.h"

#include <atomic>

namespace {
std::atomic<gmu_IPOnEdgeFinder> g_Finder{nullptr};
}  // namespace

void gmu_SetIPOnEdgeFinder(gmu_IPOnEdgeFinder finder) { g_Finder.store(finder); }

gmu_IPOnEdgeFinder gmu_GetIPOnEdgeFinder() { return g_Finder.load(); }
