// The sides of a sheet's surface mesh against the sheet's edges (see pmj_SheetSides.h).
#include "pmj/impl/pmj_SheetSides.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>

#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "pmj/impl/pmj_FaceMesher.h"
#include "pmj/impl/pmj_PartJob.h"

namespace {

// The nodes in cells of the tolerance's size: a seed's node is looked for in the 27 cells round
// the seed's own.
class NodeGrid {
public:
    NodeGrid(const std::vector<float>& xyz, double tolerance) : m_Xyz(xyz), m_Cell(std::max(tolerance, 1e-300)) {
        for (std::size_t n = 0; 3 * n + 2 < xyz.size(); ++n)
            m_Cells[Key(Cell(xyz[3 * n]), Cell(xyz[3 * n + 1]), Cell(xyz[3 * n + 2]))].push_back(static_cast<int>(n));
    }
    // The node nearest the point within the tolerance; -1 for none.
    int Find(const double* p) const {
        const long long c[3] = {Cell(p[0]), Cell(p[1]), Cell(p[2])};
        int best = -1;
        double bestDistance = m_Cell;
        for (long long i = -1; i <= 1; ++i)
            for (long long j = -1; j <= 1; ++j)
                for (long long k = -1; k <= 1; ++k) {
                    const auto it = m_Cells.find(Key(c[0] + i, c[1] + j, c[2] + k));
                    if (it == m_Cells.end()) continue;
                    for (int n : it->second) {
                        const float* q = &m_Xyz[3 * static_cast<std::size_t>(n)];
                        const double d = std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]);
                        if (d <= bestDistance) {
                            bestDistance = d;
                            best = n;
                        }
                    }
                }
        return best;
    }

private:
    long long Cell(double x) const { return static_cast<long long>(std::floor(x / m_Cell)); }
    static std::array<long long, 3> Key(long long a, long long b, long long c) { return {a, b, c}; }
    struct Hash {
        std::size_t operator()(const std::array<long long, 3>& k) const {
            return static_cast<std::size_t>(k[0] * 73856093LL ^ k[1] * 19349663LL ^ k[2] * 83492791LL);
        }
    };
    const std::vector<float>& m_Xyz;
    double m_Cell;
    std::unordered_map<std::array<long long, 3>, std::vector<int>, Hash> m_Cells;
};

using Side = std::pair<int, int>;
Side SideOf(int a, int b) { return {std::min(a, b), std::max(a, b)}; }

}  // namespace

SheetSides CheckSheetSides(const std::vector<float>& xyz, const std::vector<int>& triangles,
                           const std::vector<int>& faceOf, const std::vector<SheetEdge>& edges, double tolerance) {
    SheetSides out;
    std::map<Side, std::vector<int>> uses;  // side -> the faces of the elements on it
    for (std::size_t t = 0; t < faceOf.size() && 3 * t + 2 < triangles.size(); ++t)
        for (std::size_t k = 0; k < 3; ++k)
            uses[SideOf(triangles[3 * t + k], triangles[3 * t + (k + 1) % 3])].push_back(faceOf[t]);
    // The uses each side along an edge asks: the edge's faces.
    const NodeGrid grid(xyz, tolerance);
    std::map<Side, int> asked;
    for (const SheetEdge& e : edges) {
        const std::size_t seeds = e.seeds.size() / 3;
        for (std::size_t s = 0; s + 1 < seeds; ++s) {
            const double* p = &e.seeds[3 * s];
            // A step of no length (an edge shrunk to a point at a pole) has no side.
            if (std::hypot(p[3] - p[0], p[4] - p[1], p[5] - p[2]) <= tolerance) continue;
            const int a = grid.Find(&e.seeds[3 * s]), b = grid.Find(&e.seeds[3 * s + 3]);
            if (a < 0 || b < 0 || a == b || !uses.count(SideOf(a, b))) {
                ++out.missedSeedSteps;
                continue;
            }
            asked[SideOf(a, b)] = e.faces;
        }
    }
    for (const auto& [side, faces] : uses) {
        const auto along = asked.find(side);
        const int want = along == asked.end() ? 2 : along->second;
        if (faces.size() == 1) ++out.freeSides;
        if (faces.size() == 1 && want == 1) ++out.freeEdgeSides;
        if (static_cast<int>(faces.size()) != want) out.openFaces.insert(faces.begin(), faces.end());
    }
    return out;
}

std::vector<SheetEdge> SheetEdges(const gml_GeometricModel& model) {
    std::vector<SheetEdge> out;
    gml_GeometricModel::CompList edges;
    const int count = model.GetEdgeCoedges(edges);
    for (int i = 0; i < count; ++i) {
        const auto* coedge = static_cast<const gml_CoedgeGI*>(edges[i]);
        SheetEdge e;
        if (!EdgeSeeds(*coedge, e.seeds)) continue;
        // The coedges round the edge, each of a face (a seam's two of the same one).
        const gml_CoedgeGI* c = coedge;
        do {
            ++e.faces;
            c = c->NextOnEdge();
        } while (c && c != coedge && e.faces < 64);
        out.push_back(std::move(e));
    }
    return out;
}

void CheckSheetMesh(const gml_GeometricModel& model, const SurfaceMesh& surface) {
    const double size = surface.Diagonal();
    std::vector<int> faceOf;
    const std::vector<int> triangles = surface.BoundaryTriangles(&faceOf);
    // The seeds' nodes stand at the seeds (to the float's rounding and the weld of JoinFaceMeshes).
    const SheetSides sides = CheckSheetSides(surface.xyz, triangles, faceOf, SheetEdges(model), 1e-5 * size);
    if (sides.Whole()) return;
    std::string list;
    for (int f : sides.openFaces) list += (list.empty() ? "" : ", ") + std::to_string(f);
    if (!sides.openFaces.empty())
        throw JobError("the sheet's surface mesh is not whole: element sides of " +
                       std::string(sides.openFaces.size() > 1 ? "faces " : "face ") + list +
                       " are not used as often as their edges have faces (once on the sheet's free edges) and twice "
                       "inside the faces");
    throw JobError("the sheet's surface mesh misses " + std::to_string(sides.missedSeedSteps) +
                   " seed steps of its edges: no element side joins their seeds");
}
