// The flip and split sweeps over a mesh's poor tetrahedra, worst first, and the memory a caller
// keeps between them.
#include "tet/impl/tet_MeshFlipper.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "tet/impl/tet_MeshFlipperSweep.h"
#include "tet/impl/tet_MeshImprover.h"

using namespace tet_flip;

namespace {

// The tetrahedra below target (with every corner below held, when held >= 0), worst first.
std::vector<std::pair<double, int>> Poor(const std::vector<float>& xyz, const std::vector<int>& tets, double target,
                                         int held = -1) {
    std::vector<std::pair<double, int>> poor;
    for (std::size_t t = 0; t < tets.size() / 4; ++t) {
        const int* v = &tets[4 * t];
        // A negative held turns this filter off; otherwise one corner at or above held is enough
        // to skip the tetrahedron before it is measured.
        if (held >= 0 && (v[0] >= held || v[1] >= held || v[2] >= held || v[3] >= held)) continue;
        double c[4][3];
        for (int k = 0; k < 4; ++k)
            for (int i = 0; i < 3; ++i) c[k][i] = xyz[3 * static_cast<std::size_t>(v[k]) + i];
        const double q = tet_MeshImprover::ScaledJacobian(c[0], c[1], c[2], c[3]);
        if (q < target) poor.emplace_back(q, static_cast<int>(t));
    }
    // Pairs compare by quality and then by index, so tetrahedra of equal quality still come in a
    // fixed order.
    std::sort(poor.begin(), poor.end());
    return poor;
}

// The same from the tetrahedra's qualities as they stand.
std::vector<std::pair<double, int>> Poor(const std::vector<double>& quality, const std::vector<int>& tets, double target,
                                         int held = -1) {
    std::vector<std::pair<double, int>> poor;
    for (std::size_t t = 0; t < quality.size(); ++t) {
        if (!(quality[t] < target)) continue;  // most: their corners are not read
        const int* v = &tets[4 * t];
        if (held >= 0 && (v[0] >= held || v[1] >= held || v[2] >= held || v[3] >= held)) continue;
        poor.emplace_back(quality[t], static_cast<int>(t));
    }
    std::sort(poor.begin(), poor.end());
    return poor;
}

// One sweep of flips over the poor tetrahedra, worst first; the changes made.
int FlipSweep(Flipper& flipper, const std::vector<std::pair<double, int>>& poor, tet_MeshFlipper::Report& report) {
    int made = 0;
    for (const auto& [q, t] : poor) {
        // An earlier change may have removed it, or put a new one in its slot.
        if (!flipper.Alive(t) || flipper.Q(t) != q || flipper.TriedAlready(t, false)) continue;
        // The value returned is the kind of change made: 100 plus the ring size for rings of 5 to
        // 7 (105 for five), which the default case counts. On 0 the mesh is unchanged and the
        // failed try is noted.
        switch (flipper.MendOne(t)) {
            case 23: ++report.flips23, ++made; break;
            case 32: ++report.flips32, ++made; break;
            case 44: ++report.flips44, ++made; break;
            case 0: flipper.FoundNothing(t, false); break;
            default: ++report.edgeRemovals, ++made; break;
        }
    }
    // Must wait until the loop ends, since poor refers to tetrahedra by slot and this renumbers
    // them: a 3-2 flip frees three slots and refills two, leaving a gap to close. It also hands
    // the qualities back to the memory, so it runs even when nothing was made.
    flipper.Compact();
    return made;
}

// Failed splits are noted apart from failed flips, as a tetrahedron no flip helps may still be
// split. Those a split makes are not in poor, so they wait for a later call.
void SplitSweep(Flipper& flipper, const std::vector<std::pair<double, int>>& poor, tet_MeshFlipper::Report& report) {
    for (const auto& [q, t] : poor) {
        if (!flipper.Alive(t) || flipper.Q(t) != q || flipper.TriedAlready(t, true)) continue;
        if (flipper.SplitOne(t)) ++report.splits;
        else flipper.FoundNothing(t, true);
    }
    flipper.Compact();
}

// An empty mesh passes; a corner list that is not a multiple of four does not.
bool InRange(const std::vector<float>& xyz, const std::vector<int>& tets) {
    const int nodes = static_cast<int>(xyz.size() / 3);
    if (tets.size() % 4 != 0) return false;
    for (int v : tets)
        if (v < 0 || v >= nodes) return false;
    return true;
}

}  // namespace

void tet_MeshFlipper::Memory::Start(const std::vector<float>& xyz, const std::vector<int>& tets, bool measured) {
    clock = 0;
    changedAt.assign(xyz.size() / 3, 0);
    std::size_t count = tets.size() / 4;
    inRange = InRange(xyz, tets);
    // Qualities already there are trusted only if their count fits; a count of 0 then skips the
    // measuring loop.
    if (measured && quality.size() == count) count = 0;
    quality.resize(tets.size() / 4);
    for (std::size_t t = 0; t < count; ++t) {
        double c[4][3];
        for (int k = 0; k < 4; ++k)
            for (int i = 0; i < 3; ++i) c[k][i] = xyz[3 * static_cast<std::size_t>(tets[4 * t + k]) + i];
        quality[t] = tet_MeshImprover::ScaledJacobian(c[0], c[1], c[2], c[3]);
    }
    // -1 means never tried, as 0 is already a valid clock value for a try.
    flipTriedAt.assign(tets.size() / 4, -1);
    splitTriedAt.assign(tets.size() / 4, -1);
    tetsListed = false;
}

// A counting sort by node. Tetrahedra 0 1 2 3 and 1 2 3 4 over five nodes give tetStart 0 1 3 5 7
// 8, so node 1 owns entries 1 and 2 of tetList. Every corner must be below nodes.
void tet_MeshFlipper::Memory::ListTets(int nodes, const std::vector<int>& tets) {
    tetStart.assign(static_cast<std::size_t>(nodes) + 1, 0);
    for (int v : tets) ++tetStart[static_cast<std::size_t>(v) + 1];
    for (std::size_t i = 1; i < tetStart.size(); ++i) tetStart[i] += tetStart[i - 1];
    tetList.resize(tets.size());
    std::vector<int>& fill = listFill;
    // A copy of the starts serves as write cursors, leaving tetStart itself intact.
    fill.assign(tetStart.begin(), tetStart.end() - 1);
    // Corners are visited in tetrahedron order, which is what leaves each node's list increasing.
    for (std::size_t i = 0; i < tets.size(); ++i)
        tetList[static_cast<std::size_t>(fill[static_cast<std::size_t>(tets[i])]++)] = static_cast<int>(i / 4);
    tetsListed = true;
}

tet_MeshFlipper::Report tet_MeshFlipper::Flip(const std::vector<float>& xyz, std::vector<int>& tets, double target,
                                              int passes, const std::vector<double>* quality) {
    Report report;
    if (!InRange(xyz, tets)) return report;
    for (int pass = 0; pass < passes; ++pass) {
        // The caller's qualities describe the mesh only before the first sweep changes it. They
        // must equal the sweep's own measure exactly, or FlipSweep takes the tetrahedron for a
        // changed one and skips it.
        const std::vector<std::pair<double, int>> poor =
            pass == 0 && quality && quality->size() == tets.size() / 4 ? Poor(*quality, tets, target) : Poor(xyz, tets, target);
        if (poor.empty()) break;
        Flipper flipper(xyz, tets, poor);
        // A sweep without a change would only repeat itself.
        if (FlipSweep(flipper, poor, report) == 0) break;
    }
    return report;
}

tet_MeshFlipper::Report tet_MeshFlipper::Split(std::vector<float>& xyz, std::vector<int>& tets, double target,
                                               int heldNodes) {
    Report report;
    if (!InRange(xyz, tets)) return report;
    // Nodes added by splits are numbered from the old node count up, so with heldNodes no larger
    // than that count, tetrahedra touching them are not picked again.
    const std::vector<std::pair<double, int>> poor = Poor(xyz, tets, target, heldNodes);
    if (poor.empty()) return report;
    Flipper flipper(xyz, tets, poor, &xyz);
    SplitSweep(flipper, poor, report);
    return report;
}

tet_MeshFlipper::Report tet_MeshFlipper::Flip(const std::vector<float>& xyz, std::vector<int>& tets, double target,
                                              Memory& memory) {
    Report report;
    if (!memory.inRange || memory.quality.size() != tets.size() / 4) return report;
    const std::vector<std::pair<double, int>> poor = Poor(memory.quality, tets, target);
    // Returning before a Flipper exists matters: its constructor moves the qualities out of the
    // memory, and only Compact puts them back.
    if (poor.empty()) return report;
    Flipper flipper(xyz, tets, poor, nullptr, &memory);
    FlipSweep(flipper, poor, report);
    return report;
}

tet_MeshFlipper::Report tet_MeshFlipper::Split(std::vector<float>& xyz, std::vector<int>& tets, double target,
                                               int heldNodes, Memory& memory) {
    Report report;
    // Qualities of another count mean the memory does not fit this mesh, which is then left
    // untouched.
    if (!memory.inRange || memory.quality.size() != tets.size() / 4) return report;
    const std::vector<std::pair<double, int>> poor = Poor(memory.quality, tets, target, heldNodes);
    if (poor.empty()) return report;
    Flipper flipper(xyz, tets, poor, &xyz, &memory);
    SplitSweep(flipper, poor, report);
    return report;
}
