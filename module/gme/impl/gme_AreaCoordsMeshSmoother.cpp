/*
 * Carries the free nodes of a surface mesh along when other nodes have moved. SetNodeData must run
 * first, on the starting positions: it finds the closed ring of nodes around each free node,
 * splits it into a fan of triangles and records the node's area coordinates in each. SmoothNodes
 * then puts those coordinates into the triangles' current positions and averages the results, in
 * repeated passes until movement dies down. Both share the per-node records, and SmoothNodes
 * changes their flags and normals although it is const, so calls on one object must not overlap.
 */
#include "gme/impl/gme_AreaCoordsMeshSmoother.h"

#include <algorithm>
#include <cmath>

#include "app/bme/bme_ElementData.h"
#include "app/bme/bme_FEMConnect.h"
#include "app/bme/bme_Mesh.h"
#include "app/bme/bme_NodeData.h"
#include "gme/impl/gme_ElemAdjacency.h"
#include "gme/impl/gme_ElemTopology.h"
#include "gme/impl/gme_Mesh.h"

namespace {

constexpr double kDegenerate = 1e-6;
constexpr unsigned kMaxPasses = 10;

using Triangle = gme_AreaCoordsMeshSmoother::AreaCoordsTriangle;

gsl_Vector At(const bme_NodeData& nodes, unsigned index) {
    const float* p = nodes.Coord(index);
    return gsl_Vector(p[0], p[1], p[2]);
}

// The unit normal of (a, b, c) into n; false for a degenerate triangle.
bool UnitNormal(const gsl_Vector& a, const gsl_Vector& b, const gsl_Vector& c, gsl_Vector& n) {
    n = (b - a).Cross(c - a);
    // The length of the cross product is twice the triangle's area; below the limit, dividing by
    // it would give an unreliable normal.
    if (n.Length() < kDegenerate) return false;
    n = n / n.Length();
    return true;
}

// Area coordinates of p in the triangle at set-up; false when the triangle is degenerate.
bool Evaluate(Triangle& t, const gsl_Vector& a, const gsl_Vector& b, const gsl_Vector& c, const gsl_Vector& p) {
    gsl_Vector n;
    if (!UnitNormal(a, b, c, n)) return false;
    const gsl_Vector ab = b - a, ac = c - a, ap = p - a;
    // u is perpendicular to ac and v to ab, so each dot product isolates one corner's share. Both
    // lie in the plane, so a height of p above it has no effect. For a (0, 0), b (2, 0), c (0, 2)
    // and p (0.5, 0.5), u is (-2, 0) and beta = -1 / -4 = 0.25; gamma is 0.25 too, leaving 0.5 for
    // a.
    const gsl_Vector u = n.Cross(ac), v = n.Cross(ab);
    const double d1 = ab.Dot(u);
    if (std::fabs(d1) < kDegenerate) return false;
    const double d2 = ac.Dot(v);
    if (std::fabs(d2) < kDegenerate) return false;
    const double beta = ap.Dot(u) / d1;
    const double gamma = ap.Dot(v) / d2;
    t.areaCoords[0] = 1.0 - beta - gamma;
    t.areaCoords[1] = beta;
    t.areaCoords[2] = gamma;
    t.normal = n;
    t.setupNormal = n;
    t.refLength2 = std::max({ab.SquaredLength(), ac.SquaredLength(), (c - b).SquaredLength()});
    return true;
}

bool Between(double v, double lo, double hi) { return v > lo && v < hi; }

}  // namespace

gme_AreaCoordsMeshSmoother::gme_AreaCoordsMeshSmoother(const gme_Mesh* mesh)
    : m_mesh(mesh), m_numNodes(mesh->GetNodeData().GetNumNodes()), m_nodes(m_numNodes) {}

gme_AreaCoordsMeshSmoother::~gme_AreaCoordsMeshSmoother() = default;

// Walks from element to element around the node, collecting the far ends of the edges that meet
// there, in order. Returns false for a node without elements, an open boundary or a walk that does
// not close; the ring may then be partly filled.
bool gme_AreaCoordsMeshSmoother::BuildRing(unsigned node, std::vector<unsigned>& ring) const {
    ring.clear();
    const bme_FEMConnect* conn = m_mesh->CreateInverseConnectivity();
    unsigned count = 0;
    const std::uint32_t* words = conn->NodeElems(node, count);
    if (count == 0) return false;
    // The elements still to reach, all but the first.
    std::vector<unsigned> remaining;
    remaining.reserve(count);
    for (unsigned k = 1; k < count; ++k) remaining.push_back(bme_FEMConnect::WordElement(words[k]));
    const unsigned first = bme_FEMConnect::WordElement(words[0]);
    ElementFaceEdge edge;
    unsigned far = 0;
    if (!gme_FindElemEdgeAtNode(m_mesh, node, first, edge, far)) return false;
    ring.push_back(far);
    const bme_ElementData& elems = m_mesh->GetElementData();
    // Crosses an element from one edge at the node to its other edge there, and gives that edge's
    // far end.
    auto otherEdge = [&](ElementFaceEdge in, ElementFaceEdge& out, unsigned& end) {
        unsigned c = 0, row = 0;
        if (!elems.GetClassAndElemIndex(in.Element(), c, row)) return false;
        const bme_ElementClass* cls = elems.GetClass(c);
        if (!gme_FindOtherFaceEdgeAtNode(cls, row, in, node, out)) return false;
        end = gme_GetOtherEdgeEndNode(cls, row, out, node);
        return true;
    };
    // Each turn crosses the current element and steps into its neighbour. Around four elements the
    // first edge gives one ring node and three turns give the rest; the closing step below then
    // only checks.
    while (!remaining.empty()) {
        ElementFaceEdge next;
        unsigned end = 0;
        if (!otherEdge(edge, next, end)) return false;
        ring.push_back(end);
        ElementFaceEdge across;
        if (!gme_FindNgbrElemEdgeAroundEdge(m_mesh, next, across)) return false;
        // Ends a walk that keeps circling without reaching the elements still remaining, as where
        // separate fans meet at one node.
        if (ring.size() > 2u * count) return false;
        edge = across;
        auto it = std::find(remaining.begin(), remaining.end(), across.Element());
        if (it != remaining.end()) remaining.erase(it);
    }
    // The ring must close: the last element leads back to the first ring node. A fan that ends
    // on an open boundary would otherwise pass with its last ring node missing.
    ElementFaceEdge closing;
    unsigned end = 0;
    if (!otherEdge(edge, closing, end) || end != ring.front()) return false;
    return ring.size() >= 3;
}

void gme_AreaCoordsMeshSmoother::SetNodeData() {
    // The loop below may fix more nodes. Using the flags as they were at the start keeps the
    // choice of apex independent of node order.
    std::vector<char> fixedAtStart(m_numNodes);
    for (unsigned i = 0; i < m_numNodes; ++i) fixedAtStart[i] = m_nodes[i].fixed;
    const bme_NodeData& nodes = m_mesh->GetNodeData();
    std::vector<unsigned> ring;
    for (unsigned n = 0; n < m_numNodes; ++n) {
        AreaCoordsNode& rec = m_nodes[n];
        if (rec.fixed) continue;
        rec.triangles.clear();
        rec.numTriangles = 0;
        if (!BuildRing(n, ring)) {
            rec.fixed = true;
            continue;
        }
        const std::size_t m = ring.size();
        // Every triangle of the fan has the apex as a corner, so a fixed ring node, which the
        // smoother leaves in place, is preferred; without one, ring node 0 is used.
        std::size_t apex = 0;
        for (std::size_t k = 0; k < m; ++k)
            if (fixedAtStart[ring[k]]) {
                apex = k;
                break;
            }
        rec.triangles.resize(m - 2);
        const gsl_Vector p = At(nodes, n);
        for (std::size_t t = 0; t + 2 < m; ++t) {
            Triangle& tri = rec.triangles[rec.numTriangles];
            // A ring of m nodes gives m - 2 triangles: with m = 4 and apex 1 they are ring nodes
            // 1, 2, 3 and 1, 3, 0.
            const unsigned ids[3] = {ring[apex], ring[(apex + 1 + t) % m], ring[(apex + 2 + t) % m]};
            // A degenerate triangle does not advance the count, so the next one overwrites its
            // slot and the final resize trims what is left.
            if (!Evaluate(tri, At(nodes, ids[0]), At(nodes, ids[1]), At(nodes, ids[2]), p)) continue;
            for (int k = 0; k < 3; ++k) tri.nodes[k] = static_cast<int>(ids[k]);
            // Coordinates far outside the triangle would magnify its movements, so such a triangle
            // contributes no position, though its corners still count when looking for activity.
            tri.usable = Between(tri.areaCoords[0], -1, 2) && Between(tri.areaCoords[1], -1, 2) &&
                         Between(tri.areaCoords[2], -1, 2);
            ++rec.numTriangles;
        }
        rec.triangles.resize(rec.numTriangles);
        if (rec.numTriangles == 0) rec.fixed = true;
    }
}

void gme_AreaCoordsMeshSmoother::SmoothNodes(bme_NodeData& nodes, unsigned nodeOffset, double tolerance) const {
    std::vector<char> moved(m_numNodes);
    // The first pass treats every free node as active; later passes look again only at nodes with
    // a fan corner that moved in the pass before.
    for (AreaCoordsNode& rec : m_nodes) rec.active = !rec.fixed;
    const double tol2 = tolerance * tolerance;
    m_lastPasses = 0;
    for (unsigned pass = 0; pass < kMaxPasses; ++pass) {
        ++m_lastPasses;
        std::fill(moved.begin(), moved.end(), 0);
        bool any = false;
        for (unsigned n = 0; n < m_numNodes; ++n) {
            AreaCoordsNode& rec = m_nodes[n];
            if (rec.fixed || rec.numTriangles == 0) continue;
            bool touched = false;
            for (unsigned t = 0; t < rec.numTriangles && !touched; ++t)
                for (int k = 0; k < 3; ++k)
                    if (m_nodes[static_cast<unsigned>(rec.triangles[t].nodes[k])].active) touched = true;
            if (!touched) continue;
            // The offset applies to the node and its triangle corners alike; the records
            // themselves use indices without it.
            const gsl_Vector p = At(nodes, nodeOffset + n);
            float sum[3] = {0.f, 0.f, 0.f};
            unsigned counted = 0;
            for (unsigned t = 0; t < rec.numTriangles; ++t) {
                Triangle& tri = rec.triangles[t];
                if (!tri.usable) continue;
                const gsl_Vector a = At(nodes, nodeOffset + static_cast<unsigned>(tri.nodes[0]));
                const gsl_Vector b = At(nodes, nodeOffset + static_cast<unsigned>(tri.nodes[1]));
                const gsl_Vector c = At(nodes, nodeOffset + static_cast<unsigned>(tri.nodes[2]));
                // The normal is rebuilt from the current corners; a triangle that has since
                // collapsed is skipped.
                if (!UnitNormal(a, b, c, tri.normal)) continue;
                const bool inside = Between(tri.areaCoords[0], 0, 1) && Between(tri.areaCoords[1], 0, 1) &&
                                    Between(tri.areaCoords[2], 0, 1);
                // Outside its triangle a node follows only a triangle that has not turned over.
                if (!inside && tri.normal.Dot(tri.setupNormal) <= 0.0) continue;
                const gsl_Vector q = a * tri.areaCoords[0] + b * tri.areaCoords[1] + c * tri.areaCoords[2];
                const double h = (p - a).Dot(tri.normal);
                // Requires the node's height to stay below a twentieth of the longest edge at
                // set-up: for an edge of 10, less than 0.5. Written as a negation, it also rejects
                // a NaN.
                if (!(400.0 * h * h < tri.refLength2)) continue;
                // Adding the current height back moves the node along the triangle's plane without
                // flattening it onto it.
                const gsl_Vector r = q + tri.normal * h;
                sum[0] += static_cast<float>(r.StoredX());
                sum[1] += static_cast<float>(r.StoredY());
                sum[2] += static_cast<float>(r.StoredZ());
                ++counted;
            }
            if (counted == 0) continue;
            const float f = static_cast<float>(counted);
            const float x = sum[0] / f, y = sum[1] / f, z = sum[2] / f;
            // Written at once, so nodes later in the same pass already see the new position.
            nodes.SetNodalCoord(nodeOffset + n, x, y, z);
            const gsl_Vector d = gsl_Vector(x, y, z) - p;
            // A smaller step is kept but does not wake the neighbours, which is what lets the
            // passes come to an end.
            if (d.SquaredLength() > tol2) {
                moved[n] = 1;
                any = true;
            }
        }
        if (!any) break;
        // The flags change after the whole pass, so activity seen within a pass always refers to
        // the one before.
        for (unsigned n = 0; n < m_numNodes; ++n)
            if (!m_nodes[n].fixed) m_nodes[n].active = moved[n] != 0;
    }
}
