// Cuts found triangle by triangle and the measures of medial-axis chains: the cheapest cut
// through one triangle (along an inner edge, or from an N triangle's lone corner to the middle of
// the opposite boundary piece), the widths and lengths of chains, the cheapest cut along a chain
// and the length of a coedge through the triangulation.
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/atr/atr_String.h"
#include "app/gsl/gsl_Functions.h"
#include "app/gsl/gsl_Point.h"
#include "as2/impl/as2_AutoSubdivider2D.h"
#include "as2/impl/as2_SplitDataForm.h"
#include "dtr/impl/dtr_DelEdge.h"
#include "dtr/impl/dtr_DelPoint.h"
#include "dtr/impl/dtr_DelTri.h"
#include "dtr/impl/dtr_SegLink.h"
#include "dtr/impl/dtr_Triang2D.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_CoedgeList.h"
#include "max/impl/max_MedialAxis.h"
#include "max/impl/max_MedialAxisEdge.h"
#include "max/impl/max_MedialAxisNode.h"
#include "mut/impl/mut_MesException.h"

namespace {

constexpr const char* kSource = "as2/impl/as2_AutoSubdivider2D";
// Every search starts from this cost and compares strictly, so a cut costing 50000 or more is
// never kept and the search then reports that it found none.
constexpr double kNoCut = 50000.0;
constexpr int kCorruptData = 17;

// The triangles keep their centres and radii lazily: reading them is logically const.
dtr_DelTri* Mutable(const dtr_DelTri* t) { return const_cast<dtr_DelTri*>(t); }

double Radius(const dtr_DelTri* t) { return Mutable(t)->GetVirtualRadius(); }

// Both triangles must exist. The distance is taken between virtual circumcentres, so a chain's
// running length follows the medial axis and not the triangle corners.
double CentreDistance(const dtr_DelTri* a, const dtr_DelTri* b) {
    const gsl_Point& p = Mutable(a)->VirtCCentre();
    const gsl_Point& q = Mutable(b)->VirtCCentre();
    return std::hypot(p.X() - q.X(), p.Y() - q.Y());
}

// A missing node or a node without a triangle counts as unknown, which lets the node search of
// IsLongChainFace pass over it without a test of its own.
dtr_TriType TypeOf(const max_MedialAxisNode* node) {
    return node && node->Triangle() ? node->Triangle()->type() : dtr_UNKNOWN_TYPE;
}

// The smallest and largest virtual radius of the chain's triangles (from the first triangle of
// the first edge); false for an empty chain.
bool RadiusRange(const max_MedialAxisEdge* const* chain, int count, double& smallest, double& largest) {
    // Only the first edge has to exist and hold a triangle, because it supplies the starting
    // value; later null edges are skipped. On false both outputs stay as the caller set them.
    if (count <= 0 || !chain[0] || chain[0]->NumTriangles() < 1) return false;
    smallest = largest = Radius(chain[0]->GetTriangle(0));
    for (int k = 0; k < count; ++k) {
        for (int i = 0; chain[k] && i < chain[k]->NumTriangles(); ++i) {
            const double r = Radius(chain[k]->GetTriangle(i));
            if (r < smallest) smallest = r;
            if (r > largest) largest = r;
        }
    }
    return true;
}

// A walk along a chain's triangles: the edge it is on, the direction it walks that edge and
// the triangle it stands on.
struct ChainWalk {
    // Borrowed array. The walk dereferences its entries without a test, so CheapestCutAlongChain
    // checks them all before it builds a walk.
    const max_MedialAxisEdge* const* chain;
    int edge = 0;
    bool forwards = true;
    // Has to be set before Enter, which compares it with the edge's first triangle to find the
    // direction.
    const dtr_DelTri* on = nullptr;

    // Enters edge k from the triangle the walk stands on: forwards when its first triangle is
    // that triangle.
    void Enter(int k) {
        edge = k;
        // Any other triangle means backwards, so the walk has to stand on one of the edge's two
        // end triangles when it enters.
        forwards = chain[k]->GetTriangle(0) == on;
    }
    const max_MedialAxisEdge* Edge() const { return chain[edge]; }
    int Last() const { return Edge()->NumTriangles() - 1; }
    // The index after entering the edge (its second triangle in the walking direction).
    int FirstStep() const { return forwards ? 1 : Last() - 1; }
    int Step() const { return forwards ? 1 : -1; }
    // The triangle the edge ends at in the walking direction.
    int EndIndex() const { return forwards ? Last() : 0; }
    // With five triangles, a forward walk starts at index 1 and ends at 4, while a backward walk
    // starts at 3 and ends at 0. One more step gives 5 or -1, and this test ends the loop in both
    // directions.
    bool Inside(int i) const { return i >= 0 && i <= Last(); }
};

// The best cut of a search; deleted unless it is handed out (also when a measure throws).
struct HeldCut {
    // A raw pointer, because the triangle searches hand back and replace cuts through a reference
    // to a pointer, which a smart pointer could not bind to.
    as2_SplitDataForm* cut = nullptr;
    HeldCut() = default;
    // A copy would own the same cut and delete it a second time.
    HeldCut(const HeldCut&) = delete;
    HeldCut& operator=(const HeldCut&) = delete;
    ~HeldCut() { delete cut; }
    // Empties the holder first, so that its destructor deletes nothing and the caller becomes the
    // owner.
    as2_SplitDataForm* Release() {
        as2_SplitDataForm* out = cut;
        cut = nullptr;
        return out;
    }
};

// The owner pointer may be cast to a coedge only when the point lies on an edge, so the type is
// tested first. Vertex points, inner points and null all give null.
const gml_CoedgeGI* CoedgeOf(const dtr_DelPoint* p) {
    return p && p->BdyElementType() == dtr_DPOnEdge ? static_cast<const gml_CoedgeGI*>(p->BdyElementOwner()) : nullptr;
}

}  // namespace

// ---- cuts through one triangle ---------------------------------------------------------------

as2_SplitDataForm* as2_AutoSubdivider2D::SplitThroughNTriangle(const gml_FaceGI* face, dtr_Triang2D* ddt,
                                                               const dtr_DelTri* t) {
    if (!t) return nullptr;
    dtr_DelPoint* p[3] = {t->GetDPoint(0), t->GetDPoint(1), t->GetDPoint(2)};
    for (const dtr_DelPoint* q : p)
        if (!q || q->BdyElementType() == dtr_DPOnVertex) return nullptr;
    const gml_CoedgeGI* c[3] = {CoedgeOf(p[0]), CoedgeOf(p[1]), CoedgeOf(p[2])};
    // The pair (a, b) on coedge X and the lone corner s; the pairs are tried in the order
    // (0, 1), (0, 2), (1, 2).
    static constexpr int kPairs[3][3] = {{0, 1, 2}, {0, 2, 1}, {1, 2, 0}};
    int a = -1, b = -1, s = -1;
    for (const auto& pair : kPairs) {
        // The first test is needed because two inner points both have a null coedge and would
        // compare as equal. The last one rejects a triangle whose three corners lie on a single
        // coedge, which has no lone corner.
        if (c[pair[0]] && c[pair[0]] == c[pair[1]] && c[pair[2]] != c[pair[0]]) {
            a = pair[0];
            b = pair[1];
            s = pair[2];
            break;
        }
    }
    // The lone corner must lie on a coedge as well; a corner inside the face gives no cut from
    // boundary to boundary.
    if (s < 0 || !c[s]) return nullptr;
    const gml_CoedgeGI* x = c[a];
    const gml_CoedgeGI* y = c[s];
    gsl_Point mid;
    // The middle is taken in the coedge's parameter and evaluated on the curve, so it lies on the
    // boundary and not on the chord. Parameters 0.2 and 0.6 give the point at 0.4.
    x->EvaluatePosition(mid, (p[a]->GetCoedgeParam() + p[b]->GetCoedgeParam()) / 2.0);
    double penalty = 0.0;
    const double measure = PointMidSplitQuality(face, ddt, p[s], y, p[a], p[b], mid, x, penalty);
    // The measure already contains the penalty, so it is taken out again and the two are passed
    // separately. The vertex arguments are null because triangles with a vertex corner were turned
    // away above. The caller owns the result.
    return new as2_SplitDataForm(p[s], mid, face, y, x, nullptr, nullptr, t->GetDelEdge(s), measure - penalty,
                                 penalty);
}

bool as2_AutoSubdivider2D::BestSplitInTriangle(const gml_FaceGI* face, const dtr_DelTri* t, double bound,
                                               as2_SplitDataForm*& record) {
    // The old value is overwritten and not deleted, so the caller must not pass in a pointer that
    // still owns a cut. On false it stays null; on true the caller owns the new cut.
    record = nullptr;
    if (!t) return false;
    dtr_Triang2D* ddt = GetFaceDDT(face);
    std::unique_ptr<as2_SplitDataForm> best;
    double bestCost = kNoCut;
    for (int i = 0; i < 3; ++i) {
        dtr_DelEdge* e = t->GetDelEdge(i);
        // Boundary edges are left out, since a cut has to run through the inside of the face.
        if (!e || ddt->IsDelEdgeOnBndr(e->origin(), e->dest())) continue;
        double penalty = 0.0;
        const double sqm = EdgeSplitQuality(face, ddt, e, penalty);
        std::unique_ptr<as2_SplitDataForm> candidate(MakeSplitFromEdge(face, e, sqm, penalty));
        // Snapping comes before the cost is read, so edges are compared by the cut that would
        // really be handed out.
        SnapSplitEnds(face, candidate.get());
        // On equal cost the earlier edge stays.
        if (candidate->Cost() < bestCost) {
            bestCost = candidate->Cost();
            best = std::move(candidate);
        }
    }
    if (!best) return false;
    // The cut from the lone corner is tried only when both the caller's bound and the best edge
    // cut are above 900. With bound 50000 and an edge cut of 1200 it is tried, with 700 it is not.
    // A caller that passes 0 switches it off.
    if (t->type() == dtr_N_TYPE && bound > 900.0 && best->GetBSQM() > 900.0) {
        std::unique_ptr<as2_SplitDataForm> mid(SplitThroughNTriangle(face, ddt, t));
        if (mid && mid->Cost() < bestCost) best = std::move(mid);
    }
    record = best.release();
    return true;
}

// ---- medial-axis chain measures --------------------------------------------------------------

dtr_DelTri* as2_AutoSubdivider2D::WidestAndNarrowestTriangles(const gml_FaceGI* face, dtr_DelTri* const* triangles,
                                                              int count, dtr_DelTri*& narrowest,
                                                              dtr_DelTri*& widest, bool reliableOnly) const {
    narrowest = widest = nullptr;
    if (count <= 0 || !triangles || !triangles[0]) return nullptr;
    // The first triangle supplies both starting answers without a type or reliability test, so
    // neither result is null once the list has a first triangle.
    narrowest = widest = triangles[0];
    double narrowRadius = narrowest->GetVirtualRadius();
    double wideRadius = 0.0;
    for (int i = 1; i < count; ++i) {
        dtr_DelTri* t = triangles[i];
        if (!t || t->type() == dtr_UNKNOWN_TYPE) continue;
        const double r = t->GetVirtualRadius();
        if (r < narrowRadius) {
            narrowest = t;
            narrowRadius = r;
        } else if (r > wideRadius && (!reliableOnly || t->IsCircumRadReliable(face))) {
            // The reliability test guards this branch alone: a triangle whose circumradius is not
            // reliable can still become the narrowest.
            widest = t;
            wideRadius = r;
        }
    }
    return widest;
}

// Null edges add nothing and an empty chain gives 0.
double as2_AutoSubdivider2D::ChainLength(const max_MedialAxisEdge* const* chain, int count) const {
    double length = 0.0;
    for (int k = 0; k < count; ++k)
        if (chain[k]) length += chain[k]->GetLength();
    return length;
}

// Same sum as ChainLength, but each edge measures itself on the given face, which is dereferenced
// and so must not be null.
double as2_AutoSubdivider2D::ChainLengthOnFace(const gml_FaceGI* face, const max_MedialAxisEdge* const* chain,
                                               int count) const {
    double length = 0.0;
    for (int k = 0; k < count; ++k)
        if (chain[k]) length += chain[k]->GetLength(*face);
    return length;
}

// Turns a sequence of nodes into edges. For each neighbouring pair it looks through the later
// node's three radial edges for one that has the earlier node at either end. A pair without such
// an edge adds no length and raises no error.
double as2_AutoSubdivider2D::NodePathLength(const gml_FaceGI* face, const max_MedialAxisNode* const* nodes,
                                            int count) const {
    std::vector<const max_MedialAxisEdge*> edges;
    for (int i = 1; i < count; ++i) {
        const max_MedialAxisNode* node = nodes[i];
        const max_MedialAxisNode* previous = nodes[i - 1];
        if (!node) continue;
        for (std::int8_t k = 0; k < 3; ++k) {
            const max_MedialAxisEdge* e = node->RadialEdge(k);
            if (e && (e->StartNode() == previous || e->EndNode() == previous)) {
                // Stopping at the first match keeps one edge per pair, also when two edges join
                // the same two nodes.
                edges.push_back(e);
                break;
            }
        }
    }
    return ChainLengthOnFace(face, edges.data(), static_cast<int>(edges.size()));
}

void as2_AutoSubdivider2D::IsChainWidthUniform(const max_MedialAxisEdge* const* chain, int count, double& smallest,
                                               double& largest, bool& uniform) const {
    // Returns without touching any output, so the caller has to preset them if the chain can be
    // empty.
    if (count <= 0 || !chain[0] || chain[0]->NumTriangles() < 1) return;
    uniform = true;
    smallest = largest = Radius(chain[0]->GetTriangle(0));
    bool wider = false, narrower = false;
    for (int k = 0; k < count; ++k) {
        for (int i = 0; chain[k] && i < chain[k]->NumTriangles(); ++i) {
            const double r = Radius(chain[k]->GetTriangle(i));
            if (r < smallest)
                smallest = r;
            else if (r > largest)
                largest = r;
            // Each radius is held against the extremes met so far, so the order matters. Radii 10,
            // 14, 9 set `wider` at 14 (above 13) and `narrower` at 9 (below 9.8).
            if (smallest * 1.3 < r) wider = true;
            if (r < largest * 0.7) narrower = true;
        }
    }
    // Both changes are needed: a chain that only widens, such as 10, 12, 14, still counts as
    // uniform.
    if (wider && narrower) uniform = false;
}

bool as2_AutoSubdivider2D::IsChainLong(const max_MedialAxisEdge* const* chain, int count, double factor,
                                       double& length, double& smallest, double& largest) const {
    // Cleared first because RadiusRange writes nothing for an empty chain, and callers read these
    // values even when the answer is false.
    length = smallest = largest = 0.0;
    if (!RadiusRange(chain, count, smallest, largest)) return false;
    length = ChainLength(chain, count);
    // The length is compared with the mean of the extreme radii times the factor. Radii 2 and 4
    // with factor 5 need a length above 15.
    return (smallest + largest) / 2.0 * factor < length;
}

bool as2_AutoSubdivider2D::IsLongChainFace(const gml_FaceGI* /*face*/, max_MedialAxis* axis, double factor) const {
    if (!axis) return false;
    const max_MedialAxisNode* first = nullptr;
    for (const max_MedialAxisNode* node : axis->MANodes()) {
        const dtr_TriType type = TypeOf(node);
        if (type == dtr_J_TYPE || type == dtr_E_TYPE) {
            first = node;
            break;
        }
    }
    if (!first) return false;
    // The visited marks belong to the axis and are shared by its chain queries, so they are
    // cleared before a new search.
    axis->SetMAEdgesVisited(false);
    // The query receives only a bare pointer without a size, so the buffer has room for every edge
    // of the axis and one more.
    std::vector<const max_MedialAxisEdge*> chain(axis->NumMAEdges() + 1);
    int count = 0;
    if (!axis->GetChainBtwnJs(first, true, chain.data(), count) || count <= 0) return false;
    double length = 0.0, smallest = 0.0, largest = 0.0;
    const bool isLong = IsChainLong(chain.data(), count, factor, length, smallest, largest);
    // A chain that is too short still passes when its width varies strongly, for example with
    // radii 1 and 4.
    return isLong || largest > 3.0 * smallest;
}

// ---- cuts along a chain ------------------------------------------------------------------------

bool as2_AutoSubdivider2D::KeepCheaperTriangleCut(const gml_FaceGI* face, const dtr_DelTri* t,
                                                  as2_SplitDataForm*& best, double& bestCost) {
    as2_SplitDataForm* found = nullptr;
    // Bound 0 keeps BestSplitInTriangle to inner edges, without the cut from a lone corner.
    if (!BestSplitInTriangle(face, t, 0.0, found)) return false;
    if (found->Cost() < bestCost) {
        // `best` owns its cut, so the old one is deleted before the new one takes its place. The
        // cost moves along with it, as the next comparison relies on the two matching.
        delete best;
        best = found;
        bestCost = found->Cost();
    } else {
        delete found;
    }
    // True means that the triangle had a cut, not that it became the best one.
    return true;
}

as2_SplitDataForm* as2_AutoSubdivider2D::CheapestCutAlongChain(const gml_FaceGI* face, const dtr_DelTri* start,
                                                               const max_MedialAxisEdge* const* chain, int count,
                                                               double from, double to) {
    if (!start || count <= 0 || !chain) return nullptr;
    // Every edge needs two triangles, because the walk enters an edge at its second one; the first
    // is shared with the edge before.
    for (int k = 0; k < count; ++k)
        if (!chain[k] || chain[k]->NumTriangles() < 2) return nullptr;

    // 1. The start: the triangle at which the running length first exceeds `from`; the running
    // length stays at the triangle before it, and `previous` is that triangle.
    ChainWalk walk{chain};
    walk.on = start;
    walk.Enter(0);
    double length = 0.0;
    const dtr_DelTri* previous = start;
    int index = -1;
    // With no distance to skip, the search begins at the start triangle itself, which is the first
    // or last of the edge depending on the direction.
    if (gsl_RealEqual(from, 0.0, 1e-8)) {
        index = walk.forwards ? 0 : walk.Last();
    } else {
        for (int k = 0; k < count && index < 0; ++k) {
            if (k > 0) walk.Enter(k);
            for (int i = walk.FirstStep(); walk.Inside(i); i += walk.Step()) {
                const dtr_DelTri* t = walk.Edge()->GetTriangle(i);
                const double step = CentreDistance(previous, t);
                length += step;
                if (length > from) {
                    // The last step is taken back because the search loop below adds it again.
                    // With `from` 5 and steps of 3 and 4, the length reaches 7, returns to 3, and
                    // the index stays on the triangle after the second step.
                    length -= step;
                    index = i;
                    break;
                }
                previous = t;
            }
            if (index < 0) walk.on = walk.Edge()->GetTriangle(walk.EndIndex());
        }
        // The chain is not longer than `from`, so there is nothing to search.
        if (index < 0) return nullptr;
    }

    // 2. The start triangle's own cut opens the search.
    HeldCut best;
    // The large bound allows the cut from a lone corner for this triangle only; the loop below
    // searches the others with bound 0. The holder is still empty, so nothing is lost when the
    // call overwrites it.
    BestSplitInTriangle(face, walk.Edge()->GetTriangle(index), kNoCut, best.cut);
    double bestCost = best.cut ? best.cut->Cost() : kNoCut;

    // 3 and 4. From the start triangle on, edge by edge; the chain's end triangle is left out.
    for (int k = walk.edge; k < count; ++k) {
        if (k > walk.edge) {
            // Read before Enter, while the walk's direction still belongs to the previous edge.
            walk.on = chain[k - 1]->GetTriangle(walk.EndIndex());
            walk.Enter(k);
            index = walk.FirstStep();
        }
        const bool lastEdge = k == count - 1;
        for (int i = index; walk.Inside(i); i += walk.Step()) {
            if (lastEdge && i == walk.EndIndex()) break;
            const dtr_DelTri* t = walk.Edge()->GetTriangle(i);
            // The start triangle comes round again here; a cut of equal cost does not displace the
            // one already held.
            KeepCheaperTriangleCut(face, t, best.cut, bestCost);
            length += CentreDistance(previous, t);
            previous = t;
            // Tested after the triangle was searched, so the one that passes `to` still counts.
            // With `to` 10 and a length going from 9 to 12, its cut has been compared before the
            // search ends.
            if (length > to) return best.Release();
        }
    }
    // 5. The whole chain was walked.
    return best.Release();
}

as2_SplitDataForm* as2_AutoSubdivider2D::CheapestCutOnChain(const gml_FaceGI* face,
                                                            const max_MedialAxisEdge* const* chain, int count) {
    HeldCut best;
    double bestCost = kNoCut;
    // Starts high and then follows the quality measure of the best cut, so cuts from a lone corner
    // are tried only until an edge-quality value of 900 or less is held.
    double bound = kNoCut;
    for (int k = 0; k < count; ++k) {
        for (int i = 0; chain[k] && i < chain[k]->NumTriangles(); ++i) {
            as2_SplitDataForm* found = nullptr;
            if (!BestSplitInTriangle(face, chain[k]->GetTriangle(i), bound, found)) continue;
            if (found->Cost() < bestCost) {
                delete best.cut;
                best.cut = found;
                bestCost = found->Cost();
                bound = found->GetBSQM();
            } else {
                delete found;
            }
        }
    }
    return best.Release();
}

// ---- lengths through the triangulation -----------------------------------------------------------

double as2_AutoSubdivider2D::CoedgeDelaunayLength(const gml_CoedgeGI* coedge, const max_MedialAxis* axis) const {
    const dtr_Triang2D* ddt = axis ? axis->DDT() : nullptr;
    const dtr_SegLink* segment = ddt && coedge ? ddt->EdgeSegment(coedge) : nullptr;
    // A null axis, a missing triangulation, a null coedge and a coedge without a segment all end
    // here, because the loop below needs the segment.
    if (!segment) mut_MesException(atr_String(as2_MessageText(kCorruptData)), false).Throw(kSource, __LINE__);
    double length = 0.0;
    const dtr_DelPoint* previous = nullptr;
    for (int i = 0; i < segment->NoPtsOnEdge(); ++i) {
        const dtr_DelPoint* p = ddt->GetDPoint(segment->DelPt(i));
        if (previous && p) length += std::hypot(p->x(true) - previous->x(true), p->y(true) - previous->y(true));
        // A missing point is bridged: the next distance runs from the last point that exists.
        // Points (0,0), (3,4) and (3,10) add up to 5 + 6 = 11.
        if (p) previous = p;
    }
    return length;
}

// An empty side gives 0, but one coedge without a segment fails the whole sum.
double as2_AutoSubdivider2D::SideDelaunayLength(const gml_CoedgeList& side, const max_MedialAxis* axis) const {
    double length = 0.0;
    for (const gml_CoedgeListNode* n = side.First(); n; n = n->Next()) length += CoedgeDelaunayLength(n->Data(), axis);
    return length;
}
