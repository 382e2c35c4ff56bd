/*
 * Builds small planar meshes for the refiner suites and answers simple questions about them. The
 * grid and the hexagon only work out coordinates and triangles, then go through one builder, which
 * fills the mesh, binds the refiner and marks the boundary last, since marking reads the element
 * links through the bound refiner.
 */
#include "tri_refiner_meshes.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "app/typ/typ_DebugFlags.h"

namespace tri_test {

Refined Build(const std::vector<double>& xyz, const std::vector<std::array<int, 3>>& tris, bool planar,
              tri_MeshRefiner* refiner) {
    Refined r;
    r.mesh = std::make_unique<btr_Mesh>(static_cast<int>(xyz.size() / 3), static_cast<int>(tris.size()));
    for (std::size_t i = 0; i + 2 < xyz.size(); i += 3) r.mesh->AddNode(new btr_Node(xyz[i], xyz[i + 1], xyz[i + 2]));
    for (const auto& t : tris) r.mesh->AddElement(new btr_Element(t[0], t[1], t[2]));
    // Takes ownership of a refiner passed in, so the caller must not delete it.
    r.refiner.reset(refiner ? refiner : new tri_MeshRefiner());
    if (!r.refiner->Initialize(r.mesh.get(), planar, nullptr)) return r;
    MarkBoundary(*r.refiner);
    return r;
}

Refined Grid(int nx, int ny, double h, double jitter, tri_MeshRefiner* refiner) {
    std::vector<double> xyz;
    // The fixed seed gives two grids of equal arguments the same nodes, so their results can be
    // compared exactly.
    std::mt19937 gen(12345);
    std::uniform_real_distribution<double> d(-jitter * h, jitter * h);
    for (int j = 0; j <= ny; ++j)
        for (int i = 0; i <= nx; ++i) {
            const bool inner = i > 0 && j > 0 && i < nx && j < ny;
            const double dx = inner ? d(gen) : 0.0, dy = inner ? d(gen) : 0.0;
            xyz.insert(xyz.end(), {i * h + dx, j * h + dy, 0.0});
        }
    std::vector<std::array<int, 3>> tris;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            // With nx = 4, cell (1, 1) has a = 6, b = 7, c = 11, e = 12 and gives elements 10 and
            // 11.
            const int a = j * (nx + 1) + i, b = a + 1, c = a + nx + 1, e = c + 1;
            tris.push_back({a, b, e});
            tris.push_back({a, e, c});
        }
    return Build(xyz, tris, true, refiner);
}

Refined Hexagon() {
    std::vector<double> xyz{0, 0, 0};
    for (int i = 0; i < 6; ++i) xyz.insert(xyz.end(), {std::cos(i * M_PI / 3), std::sin(i * M_PI / 3), 0.0});
    std::vector<std::array<int, 3>> tris;
    // The modulo closes the ring: i = 6 gives (0, 6, 1).
    for (int i = 1; i <= 6; ++i) tris.push_back({0, i, i % 6 + 1});
    return Build(xyz, tris);
}

void MarkBoundary(tri_MeshRefiner& r) {
    bgm_TriMesh* m = r.BackgroundMesh();
    // Nodes that belong to no element are passed over and keep their type.
    for (int n = 0; n <= r.LastNode(); ++n)
        if (r.Node(n) && m->ParentElem(n) >= 0 && !m->FullySurroundedByElems(n)) r.SetNodeType(n, bgm_BOUNDARY_NODE);
}

bool HasSide(const tri_MeshRefiner& r, int a, int b) {
    for (int e = 0; e <= r.LastElement(); ++e) {
        if (!r.Element(e)) continue;
        // Direction counts: with elements wound alike, the neighbour across a side holds it as b
        // -> a.
        for (int k = 0; k < 3; ++k)
            if (r.ElemNode(e, k) == a && r.ElemNode(e, (k + 1) % 3) == b) return true;
    }
    return false;
}

DebugLevel::DebugLevel(int level) { typ_DebugFlags::SetDebugFlags(824, level); }
DebugLevel::~DebugLevel() {
    // Resets to 0, not to the earlier level, so an inner object also ends an outer one's level.
    typ_DebugFlags::SetDebugFlags(824, 0);
    bgm_TriMesh::SetDebug(0);
}

}  // namespace tri_test
