/*
 * Turns listed element faces into triangle strips and draws them. The constructor does all the
 * building: it cuts faces into triangles, chains these greedily over shared edges and, on request,
 * sums node normals. Strips lie end to end in one index array, with a second array of start
 * positions. Drawing reads them back triangle by triangle through StripTriangle, whose odd-even
 * winding rule must match the one used in building.
 */
#include "app/bmg/bmg_FacetStrips.h"

#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <utility>

#include "app/bme/bme_FEMList.h"
#include "app/bme/bme_Mesh.h"
#include "app/gdr/gdr_Renderer.h"
#include "app/shp/shp_Topology.h"

namespace {

struct Tri {
    int v[3];
};

// The order of the nodes matters: edge 1 -> 2 and edge 2 -> 1 have different keys. The casts to 32
// bits keep a negative b from spilling into the upper half.
std::uint64_t Key(int a, int b) {
    return (std::uint64_t{static_cast<std::uint32_t>(a)} << 32) | static_cast<std::uint32_t>(b);
}

}  // namespace

bmg_FacetStrips::bmg_FacetStrips(const bme_FEMFaceList& faces, int vertexNormals, int twoSided)
    : m_TwoSided(twoSided != 0) {
    const bme_Mesh* mesh = faces.GetMesh();
    if (!mesh) return;
    const bme_NodeData& nodes = mesh->GetNodeData();
    const unsigned numNodes = nodes.GetNumNodes();
    // Copies every node, not just those on listed faces, so that node n stays at 3 * n and the
    // mesh's own indices work unchanged.
    m_Coords.assign(nodes.GetCoordArray(), nodes.GetCoordArray() + 3 * numNodes);

    // The triangles of the listed faces.
    std::vector<Tri> tris;
    const bme_ElementData& elements = mesh->GetElementData();
    int corners[shp_Topology::kMaxNodes];
    for (int code = faces.First(); code >= 0; code = faces.Next(code)) {
        const unsigned element = static_cast<unsigned>(code) / 8;
        const int face = code % 8;
        unsigned cls = 0, index = 0;
        if (!elements.GetClassAndElemIndex(element, cls, index)) continue;
        const bme_ElementClass* c = elements.GetClass(cls);
        const shp_Topology* shape = c->GetShape();
        if (!shape || face >= shape->GetNumFaces()) continue;
        const int n = shape->NumFaceCorners(face);
        shape->FaceConnectivity(c->GetElemConnectivity(index), face, corners);
        // A face with fewer than three corners or with a node outside the mesh is dropped whole;
        // the later coordinate lookups by node are unchecked and rely on this.
        bool inside = n >= 3;
        for (int k = 0; k < n && inside; ++k) inside = corners[k] >= 0 && static_cast<unsigned>(corners[k]) < numNodes;
        if (!inside) continue;
        // Fan around corner 0, keeping the face's winding: corners 4 7 9 5 give triangles 4 7 9
        // and 4 9 5.
        for (int k = 1; k + 1 < n; ++k) tris.push_back({{corners[0], corners[k], corners[k + 1]}});
    }
    m_Triangles = static_cast<int>(tris.size());

    // Directed edge -> triangle holding it.
    std::unordered_map<std::uint64_t, int> byEdge;
    byEdge.reserve(3 * tris.size());
    // Neighbours with matching winding run along their shared edge in opposite directions, so each
    // finds the other by the reversed key. If two triangles have the same directed edge, emplace
    // keeps the first; the other can still be reached by another edge or start its own strip.
    for (std::size_t t = 0; t < tris.size(); ++t)
        for (int k = 0; k < 3; ++k) byEdge.emplace(Key(tris[t].v[k], tris[t].v[(k + 1) % 3]), static_cast<int>(t));
    std::vector<char> used(tris.size(), 0);
    auto take = [&](int a, int b) -> int {   // an unused triangle with the directed edge a -> b
        const auto it = byEdge.find(Key(a, b));
        if (it == byEdge.end() || used[static_cast<std::size_t>(it->second)]) return -1;
        return it->second;
    };
    auto third = [&](int t, int a, int b) {
        for (int v : tris[static_cast<std::size_t>(t)].v)
            if (v != a && v != b) return v;
        // Reached only when the triangle repeats a node and has none besides a and b.
        return tris[static_cast<std::size_t>(t)].v[0];
    };

    // Greedy strips: each new triangle joins over the last two nodes in the winding its
    // position in the strip asks for.
    for (std::size_t t = 0; t < tris.size(); ++t) {
        if (used[t]) continue;
        used[t] = 1;
        m_Starts.push_back(static_cast<int>(m_Indices.size()));
        m_Indices.insert(m_Indices.end(), tris[t].v, tris[t].v + 3);
        // k is the number of the triangle to be added. Odd ones are read with their first two
        // nodes swapped, so they need the edge b -> a. With triangles 0 1 2 and 2 1 3, step k = 1
        // has a = 1, b = 2, finds edge 2 -> 1 and appends 3, giving strip 0 1 2 3. Each step uses
        // up a triangle, so the loop ends.
        for (int k = 1;; ++k) {
            const int a = m_Indices[m_Indices.size() - 2], b = m_Indices.back();
            const int next = (k % 2 == 0) ? take(a, b) : take(b, a);
            if (next < 0) break;
            used[static_cast<std::size_t>(next)] = 1;
            m_Indices.push_back(third(next, a, b));
        }
    }

    if (vertexNormals == 1) {
        m_Normals.assign(m_Coords.size(), 0.0f);
        for (const Tri& t : tris) {
            const float* p = &m_Coords[3 * static_cast<std::size_t>(t.v[0])];
            const float* q = &m_Coords[3 * static_cast<std::size_t>(t.v[1])];
            const float* r = &m_Coords[3 * static_cast<std::size_t>(t.v[2])];
            const double u[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
            const double w[3] = {r[0] - p[0], r[1] - p[1], r[2] - p[2]};
            // The cross product is left unscaled, so its length, twice the triangle's area, makes
            // larger triangles weigh more in the node's sum. Legs of 2 and 2 at a right angle give
            // length 4.
            const double n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
            for (int v : t.v)
                for (int k = 0; k < 3; ++k) m_Normals[3 * static_cast<std::size_t>(v) + k] += static_cast<float>(n[k]);
        }
        for (std::size_t i = 0; i + 2 < m_Normals.size(); i += 3) {
            const double l = std::sqrt(double(m_Normals[i]) * m_Normals[i] + double(m_Normals[i + 1]) * m_Normals[i + 1] +
                                       double(m_Normals[i + 2]) * m_Normals[i + 2]);
            // Nodes on no triangle, or whose normals cancel out, keep a zero normal instead of
            // being divided by zero.
            if (l > 0)
                for (int k = 0; k < 3; ++k) m_Normals[i + k] = static_cast<float>(m_Normals[i + k] / l);
        }
    }
}

bmg_FacetStrips::~bmg_FacetStrips() = default;

// The pointer leads into this object's index array, so it must not outlive the object. A strip
// ends where the next starts, the last at the array's end: starts 0 and 5 with 9 indices give
// counts 5 and 4.
const int* bmg_FacetStrips::Strip(int i, int& count) const {
    if (i < 0 || i >= NumStrips()) {
        count = 0;
        return nullptr;
    }
    const std::size_t b = static_cast<std::size_t>(m_Starts[static_cast<std::size_t>(i)]);
    const std::size_t e = i + 1 < NumStrips() ? static_cast<std::size_t>(m_Starts[static_cast<std::size_t>(i) + 1])
                                              : m_Indices.size();
    count = static_cast<int>(e - b);
    return m_Indices.data() + b;
}

// A strip of n nodes has n - 2 triangles. Odd ones swap their first two nodes to restore the
// face's winding: strip 0 1 2 3 gives 0 1 2, then 2 1 3.
bool bmg_FacetStrips::StripTriangle(int i, int k, int tri[3]) const {
    int n = 0;
    const int* s = Strip(i, n);
    if (!s || k < 0 || k + 2 >= n) return false;
    const bool odd = k % 2 == 1;
    tri[0] = s[k + (odd ? 1 : 0)];
    tri[1] = s[k + (odd ? 0 : 1)];
    tri[2] = s[k + 2];
    return true;
}

void bmg_FacetStrips::DrawWithVertexNormals(gdr_Renderer& renderer) const {
    const auto point = [&](int n) {
        const float* c = &m_Coords[3 * static_cast<std::size_t>(n)];
        return g3d_Point(c[0], c[1], c[2]);
    };
    const auto nodeNormal = [&](int n) {
        const float* c = &m_Normals[3 * static_cast<std::size_t>(n)];
        return g3d_Vector(c[0], c[1], c[2]);
    };
    for (int s = 0; s < NumStrips(); ++s) {
        int count = 0;
        Strip(s, count);
        if (count < 3) continue;
        renderer.BeginPrimitive(4);
        // The second pass draws the same triangles again for the back, inside the same primitive.
        for (int side = 0; side < (m_TwoSided ? 2 : 1); ++side) {
            for (int k = 0; k + 2 < count; ++k) {
                int tri[3];
                if (!StripTriangle(s, k, tri)) continue;
                // Must precede the computing of the triangle's own normal, which takes its
                // direction from the corner order.
                if (side) std::swap(tri[1], tri[2]);
                const g3d_Point a = point(tri[0]), b = point(tri[1]), c = point(tri[2]);
                const g3d_Vector own = g3d_Vector(b.X() - a.X(), b.Y() - a.Y(), b.Z() - a.Z())
                                           .Cross(g3d_Vector(c.X() - a.X(), c.Y() - a.Y(), c.Z() - a.Z()))
                                           .Unit();
                for (int v = 0; v < 3; ++v) {
                    // The turned-round triangle's own normal already faces the back.
                    g3d_Vector n = HasVertexNormals() ? nodeNormal(tri[v]) : own;
                    // Node normals are stored once, for the front winding, so the back needs them
                    // negated.
                    if (side && HasVertexNormals()) n = g3d_Vector(-n.X(), -n.Y(), -n.Z());
                    renderer.SetNormal(n);
                    renderer.AddVertex(point(tri[v]));
                }
            }
        }
        renderer.EndPrimitive(0);
    }
}
