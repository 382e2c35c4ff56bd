// tet_MeshImprover's passes over the poor tetrahedra (node searches, then flips and splits) and
// its measures of a tetrahedron.
#include "tet/impl/tet_MeshImprover.h"

#include "tet/impl/tet_MeshFlipper.h"
#include "tet/impl/tet_MeshImproverSearch.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

using namespace tet_improve;

namespace {

// The least fall in a node's summed shortfall below the target that a move must make when the
// worst round the node stays as it is: far below what matters to a tetrahedron, far above the
// float store's rounding, so that the passes end.
constexpr double kReliefGain = 1e-3;

}  // namespace

double tet_MeshImprover::ScaledJacobian(const double* p0, const double* p1, const double* p2, const double* p3) {
    return ScaledJacobian(p0, p1, p2, p3, Determinant(p0, p1, p2, p3));
}

double tet_MeshImprover::Determinant(const double* p0, const double* p1, const double* p2, const double* p3) {
    const double* p[4] = {p0, p1, p2, p3};
    return ::Determinant(p);
}

double tet_MeshImprover::ScaledJacobian(const double* p0, const double* p1, const double* p2, const double* p3,
                                        double determinant) {
    const double* p[4] = {p0, p1, p2, p3};
    double length[4][4];
    for (int a = 0; a < 4; ++a)
        for (int b = a + 1; b < 4; ++b) length[a][b] = length[b][a] = EdgeLength(p[a], p[b]);
    return ScaledJacobianOf(p, length, determinant);
}

tet_MeshImprover::Report tet_MeshImprover::Improve(std::vector<float>& xyz, std::vector<int>& tets,
                                                   int fixedNodes) const {
    if (!m_Settings.splits) return Run(xyz, tets, fixedNodes, m_Settings);
    // A split only has to raise the worst round its edge: where the mesh's worst stands on a
    // tetrahedron no change reaches (a thin wall's sliver between held nodes), the splits can
    // leave far more poor tetrahedra than they mend for a worst no better to speak of. The mesh
    // is then improved again from the start without them, and the result with fewer poor
    // tetrahedra kept unless its worst is lower by more than a hundredth of the target.
    std::vector<float> xyzBefore = xyz;
    std::vector<int> tetsBefore = tets;
    const Report split = Run(xyz, tets, fixedNodes, m_Settings);
    if (split.splits == 0 || split.poorAfter <= split.poorBefore) return split;
    Settings unsplit = m_Settings;
    unsplit.splits = false;
    const Report plain = Run(xyzBefore, tetsBefore, fixedNodes, unsplit);
    if (!(plain.poorAfter < split.poorAfter && plain.worstAfter >= split.worstAfter - 0.01 * m_Settings.target))
        return split;
    xyz = std::move(xyzBefore);
    tets = std::move(tetsBefore);
    return plain;
}

tet_MeshImprover::Report tet_MeshImprover::Run(std::vector<float>& xyz, std::vector<int>& tets, int fixedNodes,
                                               const Settings& settings) {
    Report report;
    int nodes = static_cast<int>(xyz.size() / 3);
    if (tets.size() % 4 != 0) return report;
    for (int v : tets)
        if (v < 0 || v >= nodes) return report;
    auto quality = [&](std::size_t t) {
        double c[4][3];
        for (int k = 0; k < 4; ++k)
            for (int i = 0; i < 3; ++i) c[k][i] = xyz[3 * static_cast<std::size_t>(tets[4 * t + k]) + i];
        return ScaledJacobian(c[0], c[1], c[2], c[3]);
    };
    // The flips' memory holds the tetrahedra's qualities (q) and what was tried where; a node
    // whose search found nothing is not searched again until something round it changes (a
    // search reads only the tetrahedra round the node and their corners).
    tet_MeshFlipper::Memory memory;
    std::vector<double>& q = memory.quality;
    auto stampAround = [&](const NodeTets& around, int v) {
        ++memory.clock;
        for (int j = around.start[static_cast<std::size_t>(v)]; j < around.start[static_cast<std::size_t>(v) + 1]; ++j)
            for (int k = 0; k < 4; ++k)
                memory.changedAt[static_cast<std::size_t>(tets[4 * static_cast<std::size_t>(around.list[static_cast<std::size_t>(j)]) + k])] =
                    memory.clock;
    };
    auto measure = [&](double& worst, int& poor) {
        q.resize(tets.size() / 4);
        worst = 1.0;
        poor = 0;
        for (std::size_t t = 0; t < q.size(); ++t) {
            q[t] = quality(t);
            worst = std::min(worst, q[t]);
            poor += q[t] < settings.target;
        }
    };
    // With the shortcuts the qualities stand exact from here to the end (each change measures
    // what it makes or moves), so the mesh is measured once before and counted after.
    auto count = [&](double& worst, int& poor) {
        worst = 1.0;
        poor = 0;
        for (const double value : q) {
            worst = std::min(worst, value);
            poor += value < settings.target;
        }
    };
    measure(report.worstBefore, report.poorBefore);
    report.worstAfter = report.worstBefore;
    report.poorAfter = report.poorBefore;
    if (report.poorBefore == 0) return report;

    memory.Start(xyz, tets, true);
    std::vector<char> moved(static_cast<std::size_t>(nodes), 0), listed(static_cast<std::size_t>(nodes), 0);
    std::vector<long> searchedAt;  // by node: when its search (of this phase) last found nothing, or -1
    std::vector<int> free;
    NodeSearch::Room room;
    // The first phase's worst and poor count at the start of each pass (the stall rule's record).
    std::vector<std::pair<double, int>> progress;
    // First the worst is raised (node moves up its slope, flips, splits); then, with relief, the
    // other poor tetrahedra are lifted by moves and flips that keep the worst round each change,
    // so that what the first phase reached stands: it alone decides the mesh's worst.
    for (int phase = 0; phase < (settings.relieve ? 2 : 1); ++phase)
    for (int pass = 0; pass < settings.passes; ++pass) {
        const bool relieving = phase == 1;
        if (pass == 0) searchedAt.assign(static_cast<std::size_t>(nodes), -1);
        bool any = false;
        // The table stands from the last pass where its flips and splits changed nothing.
        if (!memory.tetsListed || memory.tetStart.size() != static_cast<std::size_t>(nodes) + 1) memory.ListTets(nodes, tets);
        const NodeTets around{memory.tetStart, memory.tetList};
        const std::size_t count = q.size();
        free.clear();
        double worstNow = 1.0;
        int poorNow = 0;
        for (std::size_t t = 0; t < count; ++t) {
            worstNow = std::min(worstNow, q[t]);
            if (q[t] >= settings.target) continue;
            ++poorNow;
            for (int k = 0; k < 4; ++k) {
                const int v = tets[4 * t + k];
                if (v >= fixedNodes && !listed[static_cast<std::size_t>(v)]) {
                    listed[static_cast<std::size_t>(v)] = 1;
                    free.push_back(v);
                }
            }
        }
        // q is exact at the start of every pass (each change measures what it makes or moves),
        // so the stall rule decides alike with and without the shortcuts.
        if (!relieving) {
            progress.emplace_back(worstNow, poorNow);
            const std::size_t n = progress.size(), back = static_cast<std::size_t>(std::max(settings.stallPasses, 0));
            if (back > 0 && n > back) {
                const auto [worstThen, poorThen] = progress[n - 1 - back];
                const bool worstStands = !(worstNow > worstThen + 0.01 * std::fabs(worstThen));
                const bool poorStands = !(poorThen - poorNow >= settings.stallShare * poorThen);
                if (worstStands && poorStands) {
                    for (const int v : free) listed[static_cast<std::size_t>(v)] = 0;
                    break;
                }
            }
            report.passes = pass + 1;
        }
        // The worst first: their neighbours then move around an already better node.
        std::vector<double> worstOf(free.size(), 1.0);
        for (std::size_t i = 0; i < free.size(); ++i) {
            const int v = free[i];
            listed[static_cast<std::size_t>(v)] = 0;
            for (int j = around.start[static_cast<std::size_t>(v)]; j < around.start[static_cast<std::size_t>(v) + 1]; ++j)
                worstOf[i] = std::min(worstOf[i], q[static_cast<std::size_t>(around.list[static_cast<std::size_t>(j)])]);
        }
        std::vector<std::size_t> order(free.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return worstOf[a] < worstOf[b]; });
        for (std::size_t i : order) {
            const int v = free[i];
            long& searched = searchedAt[static_cast<std::size_t>(v)];
            if (settings.shortcuts && searched >= 0 && memory.changedAt[static_cast<std::size_t>(v)] <= searched) continue;
            const NodeSearch search(xyz, tets, around, v, settings.shortcuts, room);
            double p[3] = {xyz[3 * static_cast<std::size_t>(v)], xyz[3 * static_cast<std::size_t>(v) + 1],
                           xyz[3 * static_cast<std::size_t>(v) + 2]};
            double worst = search.Worst(p);
            if (relieving ? !search.Relieve(p, settings.target, kReliefGain, settings.steps)
                          : !search.Search(p, worst, settings.steps)) {
                searched = memory.clock;
                continue;
            }
            if (settings.shortcuts) stampAround(around, v);
            for (int c = 0; c < 3; ++c) xyz[3 * static_cast<std::size_t>(v) + c] = static_cast<float>(p[c]);
            for (int j = around.start[static_cast<std::size_t>(v)]; j < around.start[static_cast<std::size_t>(v) + 1]; ++j) {
                const std::size_t t = static_cast<std::size_t>(around.list[static_cast<std::size_t>(j)]);
                q[t] = quality(t);
            }
            moved[static_cast<std::size_t>(v)] = 1;
            any = true;
        }
        // Then flips: they reach the tetrahedra with no free corner, and the next pass moves
        // nodes among the new neighbours. (Flipping first can lock in a topology that only
        // suits a node in its poor place.)
        if (settings.flips) {
            // q is exact here: a move measures again every tetrahedron round the node it moved;
            // the flips and splits keep it so.
            const tet_MeshFlipper::Report f = settings.shortcuts ? tet_MeshFlipper::Flip(xyz, tets, settings.target, memory)
                                                                : tet_MeshFlipper::Flip(xyz, tets, settings.target, 1, &q);
            report.flips23 += f.flips23;
            report.flips32 += f.flips32;
            report.flips44 += f.flips44;
            report.edgeRemovals += f.edgeRemovals;
            if (!settings.shortcuts) memory.tetsListed = false;
            // Slivers with every corner held that no flip mends: an inner edge split at a new
            // free node, which the next pass moves (the splits read the table made again).
            if (settings.shortcuts && settings.splits && !relieving && !memory.tetsListed) memory.ListTets(nodes, tets);
            const tet_MeshFlipper::Report s = settings.splits && !relieving
                                                  ? settings.shortcuts
                                                        ? tet_MeshFlipper::Split(xyz, tets, settings.target, fixedNodes, memory)
                                                        : tet_MeshFlipper::Split(xyz, tets, settings.target, fixedNodes)
                                                  : tet_MeshFlipper::Report();
            report.splits += s.splits;
            if (!settings.shortcuts) memory.tetsListed = false;
            if (s.splits > 0) {
                nodes = static_cast<int>(xyz.size() / 3);
                moved.resize(static_cast<std::size_t>(nodes), 0);
                listed.resize(static_cast<std::size_t>(nodes), 0);
                searchedAt.resize(static_cast<std::size_t>(nodes), -1);
                memory.changedAt.resize(static_cast<std::size_t>(nodes), 0);
            }
            if (f.Total() + s.splits > 0) {
                any = true;
                if (!settings.shortcuts) {
                    double worst;
                    int poor;
                    measure(worst, poor);
                }
            }
        }
        if (!any) break;
    }
    if (settings.shortcuts) count(report.worstAfter, report.poorAfter);
    else measure(report.worstAfter, report.poorAfter);
    report.movedNodes = static_cast<int>(std::count(moved.begin(), moved.end(), 1));
    return report;
}
