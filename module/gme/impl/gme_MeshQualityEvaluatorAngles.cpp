// The quality evaluator's small and large angles: the smallest and largest corner angle of an
// element's faces.
#include "gme/impl/gme_MeshQualityEvaluator.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/bme/bme_ElementData.h"
#include "app/bme/bme_NodeData.h"
#include "app/shp/shp_Topology.h"

namespace {
constexpr double kPi = 3.14159265358979323846;
}  // namespace

// ---- small and large angles

void gme_MeshQualityEvaluator::UpdateSmallLargeAngles(const bme_ElementClass& cls, const bme_NodeData& nodes) {
    // The two arrays must exist before the first write through Existing, on the early return for
    // shapes without faces as well.
    const unsigned count = ElementCount();
    Array(kSmall, count);
    Array(kLarge, count);
    const shp_Topology* s = cls.GetShape();
    // With no face there is no corner to measure, so the smallest keeps 360 and the largest 0, the
    // same pair that marks an element with no measured face below.
    if (!s || s->GetNumFaces() == 0) {
        for (unsigned i = 0; i < cls.GetNumElems(); ++i) {
            *Existing(kSmall, cls.GetFirstElemIndex() + i) = 360.0f;
            *Existing(kLarge, cls.GetFirstElemIndex() + i) = 0.0f;
        }
        return;
    }
    // Per class: unique edges with their local nodes, and per face-edge slot its unique edge.
    struct Edge {
        int n[3];
        int count;
    };
    std::vector<Edge> edges;
    int slotEdge[32];
    bool linear = true;
    for (int slot = 0; slot < 32; ++slot) {
        slotEdge[slot] = -1;
        // A slot packs face and edge as 4 * face + edge, so slot 6 is edge 2 of face 1. Slots the
        // shape lacks keep -1.
        if (!(s->ValidFaceEdgeMask() & (1u << slot))) continue;
        // An edge shared by two faces is stored once, under the slot NonUniqueEdge names. That
        // slot must come before this one, since its slotEdge entry is read here.
        const int first = shp_InverseTopoTable::NonUniqueEdge(*s, slot);
        if (first == slot) {
            Edge e{};
            e.count = s->EdgeConnectivity(slot / 4, slot % 4, e.n);
            // One three-node edge turns the flag off for the whole class, and its triangles then
            // go through the reflex test too.
            if (e.count == 3) linear = false;
            slotEdge[slot] = static_cast<int>(edges.size());
            edges.push_back(e);
        } else {
            slotEdge[slot] = slotEdge[first];
        }
    }
    struct Corner {
        int a, b;          // unique edges
        bool aEnd, bEnd;   // take the end tangent
    };
    std::vector<std::vector<Corner>> faces(static_cast<std::size_t>(s->GetNumFaces()));
    for (int f = 0; f < s->GetNumFaces(); ++f) {
        const int n = s->NumFaceEdges(f);
        // Such a face leaves an empty corner list, which the element loop skips.
        if (n < 3) continue;
        for (int j = 0; j < n; ++j) {
            Corner c{};
            // Corner j lies between the preceding edge of the face and edge j; the modulo makes
            // corner 0 of a quad use edges 3 and 0.
            c.a = slotEdge[4 * f + (j + n - 1) % n];
            c.b = slotEdge[4 * f + j];
            const Edge& ea = edges[static_cast<std::size_t>(c.a)];
            const Edge& eb = edges[static_cast<std::size_t>(c.b)];
            const int lastA = ea.n[ea.count - 1], lastB = eb.n[eb.count - 1];
            // A shared edge is stored in one direction and may run the other way round this face,
            // so the corner is found by comparing end nodes. With a = 0-1 and b = 1-2 the common
            // node 1 ends a and starts b: aEnd is true and bEnd false.
            c.aEnd = lastA == eb.n[0] || lastA == eb.n[eb.count - 1];
            c.bEnd = lastB == ea.n[0] || lastB == ea.n[ea.count - 1];
            faces[static_cast<std::size_t>(f)].push_back(c);
        }
    }
    std::vector<Pt> start(edges.size()), end(edges.size());
    for (unsigned i = 0; i < cls.GetNumElems(); ++i) {
        const int* row = cls.GetElemConnectivity(i);
        for (std::size_t k = 0; k < edges.size(); ++k) {
            const Edge& e = edges[k];
            const Pt p0 = Position(nodes, row[e.n[0]]), p1 = Position(nodes, row[e.n[1]]);
            // Both tangents of an edge are taken from the end node inward. A three-node edge may
            // bend, so its far tangent aims at the middle node n[1]; a two-node edge just reverses
            // the first.
            start[k] = UnitEdge(p0, p1, false);
            if (e.count == 3) {
                end[k] = UnitEdge(Position(nodes, row[e.n[2]]), p1, false);
            } else {
                end[k] = {-start[k].x, -start[k].y, -start[k].z};
            }
        }
        double small = 2 * kPi, large = 0.0;
        bool measured = false;
        for (const auto& face : faces) {
            if (face.empty()) continue;
            measured = true;
            double angles[4];
            Pt crosses[4];
            Pt normal{0, 0, 0};
            for (std::size_t j = 0; j < face.size(); ++j) {
                const Pt& ta = face[j].aEnd ? end[static_cast<std::size_t>(face[j].a)] : start[static_cast<std::size_t>(face[j].a)];
                const Pt& tb = face[j].bEnd ? end[static_cast<std::size_t>(face[j].b)] : start[static_cast<std::size_t>(face[j].b)];
                const double la = std::sqrt(ta.x * ta.x + ta.y * ta.y + ta.z * ta.z);
                const double lb = std::sqrt(tb.x * tb.x + tb.y * tb.y + tb.z * tb.z);
                // A tangent of zero length gives cosine 0, hence 90 degrees, and avoids a division
                // by zero.
                double cosv = (la > 0 && lb > 0) ? (ta.x * tb.x + ta.y * tb.y + ta.z * tb.z) / (la * lb) : 0.0;
                // Rounding can push the quotient just past 1, where acos would return NaN.
                cosv = std::clamp(cosv, -1.0, 1.0);
                angles[j] = std::acos(cosv);
                crosses[j] = {tb.y * ta.z - tb.z * ta.y, tb.z * ta.x - tb.x * ta.z, tb.x * ta.y - tb.y * ta.x};
                normal.x += crosses[j].x;
                normal.y += crosses[j].y;
                normal.z += crosses[j].z;
            }
            if (!(linear && face.size() == 3)) {
                // When the corner products nearly cancel, their sum gives no usable face normal,
                // so the longest single product takes its place.
                if (std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z) < 0.1) {
                    double best = -1.0;
                    for (std::size_t j = 0; j < face.size(); ++j) {
                        const Pt& c = crosses[j];
                        const double l = std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z);
                        if (l > best) {
                            best = l;
                            normal = c;
                        }
                    }
                }
                // A corner whose product opposes the face normal is reflex, which acos alone
                // cannot tell. In the quad (0,0), (4,0), (1,1), (0,4) the corner at (1,1) measures
                // 126.87 degrees and becomes 233.13.
                for (std::size_t j = 0; j < face.size(); ++j)
                    if (crosses[j].x * normal.x + crosses[j].y * normal.y + crosses[j].z * normal.z < 0.0)
                        angles[j] = 2 * kPi - angles[j];
            }
            for (std::size_t j = 0; j < face.size(); ++j) {
                if (angles[j] < small) small = angles[j];
                if (angles[j] > large) large = angles[j];
            }
        }
        const unsigned g = cls.GetFirstElemIndex() + i;
        *Existing(kSmall, g) = measured ? static_cast<float>(small * 57.29578) : 360.0f;
        *Existing(kLarge, g) = measured ? static_cast<float>(large * 57.29578) : 0.0f;
    }
}
