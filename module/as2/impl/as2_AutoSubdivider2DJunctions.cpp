// Splits along the branches of a branching medial axis: every chain between two junctions (or a
// junction and an edge-like end) is cut at its cheapest place, across a triangle of a medial-axis
// edge, at a flat junction, at a vertex corner, or from a vertex to the middle of the boundary
// segment opposite, so that every piece keeps a single branch.
#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "app/gsl/gsl_Point.h"
#include "app/mem/mem_Alloc.h"
#include "app/nex/nex_OutOfMemoryException.h"
#include "app/uti/uti_InterruptedException.h"
#include "as2/impl/as2_AutoSubdivider2D.h"
#include "as2/impl/as2_FaceMATable.h"
#include "as2/impl/as2_SplitDataArray.h"
#include "as2/impl/as2_SplitDataForm.h"
#include "dtr/impl/dtr_DelEdge.h"
#include "dtr/impl/dtr_DelPoint.h"
#include "dtr/impl/dtr_DelTri.h"
#include "dtr/impl/dtr_Triang2D.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_VertexGI.h"
#include "max/impl/max_MedialAxis.h"
#include "max/impl/max_MedialAxisEdge.h"
#include "max/impl/max_MedialAxisNode.h"

namespace {

constexpr const char* kSource = "as2/impl/as2_AutoSubdivider2D";
// Cost that stands for having no split; a candidate at or above it is dropped.
constexpr double kUnusable = 50000.0;
constexpr int kStrategyCapacity = 50;

dtr_TriType Kind(const max_MedialAxisNode* node) { return node->Triangle()->type(); }

dtr_DelTri* Tri(const max_MedialAxisNode* node) { return const_cast<dtr_DelTri*>(node->Triangle()); }

// Giving a missing record the unusable cost lets costs be compared without testing for null.
double CostOf(const as2_SplitDataForm* r) { return r ? r->Cost() : kUnusable; }

// The medial-axis edge among a's radial edges that leads to b, or null.
max_MedialAxisEdge* EdgeBetween(const max_MedialAxisNode* a, const max_MedialAxisNode* b) {
    for (int k = 0; k < 3; ++k) {
        // A node has three edge slots, and some may be empty.
        max_MedialAxisEdge* e = a->RadialEdge(static_cast<std::int8_t>(k));
        if (e && e->GetOtherNode(a) == b) return e;
    }
    return nullptr;
}

// Keeps the cheaper of the held record and the candidate (the candidate only when usable and
// strictly cheaper) and deletes the other.
void KeepCheaper(std::unique_ptr<as2_SplitDataForm>& held, as2_SplitDataForm* candidate) {
    // The candidate is owned from here on, so callers must not touch the pointer after the call.
    // On equal cost the held record stays, which favours the one found earlier.
    std::unique_ptr<as2_SplitDataForm> c(candidate);
    if (c && c->Cost() < kUnusable && c->Cost() < CostOf(held.get())) held = std::move(c);
}

const gml_VertexGI* OwnerVertex(const dtr_DelPoint* p) {
    // The owner pointer is untyped, so the element type has to be tested before the cast; a coedge
    // read as a vertex would be undefined behaviour.
    return p->BdyElementType() == dtr_DPOnVertex ? static_cast<const gml_VertexGI*>(p->BdyElementOwner()) : nullptr;
}

const gml_CoedgeGI* OwnerCoedge(const dtr_DelPoint* p) {
    return p->BdyElementType() == dtr_DPOnEdge ? static_cast<const gml_CoedgeGI*>(p->BdyElementOwner()) : nullptr;
}

bool EndsAt(const gml_CoedgeGI* c, const gml_VertexGI* v) { return c && (c->StartVertex() == v || c->EndVertex() == v); }

// The coedge an end of a split lies on: a vertex end's radiating boundary coedge, a boundary
// point's coedge, none for a point off the boundary.
const gml_CoedgeGI* EndCoedge(const dtr_DelPoint* p) {
    return p->BdyElementType() == dtr_DPOnVertex ? p->GetRadiatingBndrCoedge() : OwnerCoedge(p);
}

// Runs a finder that handles its own exceptions: a user interrupt goes on as a new interrupt,
// exhausted memory as the out-of-memory exception, and any other failure means no split.
template <class Find>
bool Guarded(as2_SplitDataForm*& record, Find find) {
    // Cleared first, so that a finder that fails or throws leaves the caller with null and not
    // with a stale pointer.
    record = nullptr;
    // The finder fills this local holder, so a record made before an exception is freed during
    // unwinding.
    std::unique_ptr<as2_SplitDataForm> made;
    try {
        find(made);
    } catch (const uti_InterruptedException&) {
        uti_InterruptedException(2).Throw(kSource, __LINE__);
    } catch (const nex_OutOfMemoryException&) {
        // This handler has to come before the catch-all, which would otherwise turn exhausted
        // memory into a plain absence of a split.
        throw;
    } catch (const std::bad_alloc&) {
        nex_OutOfMemoryException().Throw(kSource, __LINE__);
    } catch (...) {
        return false;
    }
    record = made.release();
    return record != nullptr;
}

}  // namespace

void as2_AutoSubdivider2D::SplitAtMedialNodes() {
    ClassifyUnclassifiedFaces(true);
    // Sweeps repeat until one passes over all faces without finding splits, or until the split
    // limit is reached. Cutting one face can leave pieces that themselves branch.
    bool applied = true;
    while (applied) {
        applied = false;
        for (int i = 0; i < m_Faces.length(); ++i) {
            if (IsSplitLimitReached()) return;
            CheckInterrupt();
            const auto* face = static_cast<const gml_FaceGI*>(m_Faces.at(i));
            // Records of a face whose finder answers false (cuts at edge-like ends without one
            // between two junctions) are dropped with the array.
            auto records = std::make_unique<as2_SplitDataArray>(kStrategyCapacity);
            if (FindJunctionChainSplits(face, records.get())) {
                ApplyBestSplits(face, records.get(), true);
                // Splitting changes the list of working faces, so the same index is looked at
                // again before moving on.
                --i;
                applied = true;
            }
        }
    }
}

bool as2_AutoSubdivider2D::FindJunctionChainSplits(const gml_FaceGI* face, as2_SplitDataArray* records) {
    max_MedialAxis* axis = GetMedialAxis(face);
    // Classification comes before the row lookup, so the class read below is the current one.
    ClassifyFace(face, axis, true, true);
    const int row = m_FaceMATable->Find(face);
    // A face with a row goes on only in class 7, 8 or 9; a face without one is not filtered by
    // class.
    if (row >= 0) {
        const int faceClass = m_FaceMATable->GetClass(row);
        if (faceClass != 7 && faceClass != 8 && faceClass != 9) return false;
    }
    const max_MedialAxisNode* junction = nullptr;
    int junctions = 0;
    for (const max_MedialAxisNode* node : axis->MANodes()) {
        if (Kind(node) != dtr_J_TYPE) continue;
        junction = node;
        // Two junctions are enough to decide, so counting stops there, and the walk then starts
        // from the second one met.
        if (++junctions == 2) break;
    }
    // A lone junction is enough only on a face with several loops, where a chain can leave it, run
    // round a hole and come back.
    if (junctions == 0 || (junctions == 1 && face->LoopCount() == 1)) return false;
    axis->SetMAEdgesVisited(false);
    bool pairFound = false;
    // The buffer is reused for each chain. The extra slot leaves room for a closed chain that
    // lists its start node again at its end.
    std::vector<const max_MedialAxisNode*> chain(axis->NumMANodes() + 1);
    const bool added = WalkJunctionChains(face, axis, junction, chain.data(), records, pairFound);
    return pairFound && added;
}

bool as2_AutoSubdivider2D::WalkJunctionChains(const gml_FaceGI* face, max_MedialAxis* axis,
                                              const max_MedialAxisNode* start, const max_MedialAxisNode** chain,
                                              as2_SplitDataArray* records, bool& pairFound) {
    dtr_Triang2D* ddt = axis->DDT();
    bool added = false;
    // The nodes whose chains are still being asked for, the latest on top: after each chain the
    // walk goes on from the chain's far end before the next chain of the near end is asked for,
    // as a recursion would. Every chain found marks an edge visited, so the walk ends.
    std::vector<const max_MedialAxisNode*> pending{start};
    while (!pending.empty()) {
        int count = 0;
        // A false answer means this node has no unvisited chain left, so the walk falls back to
        // the node below it on the stack.
        if (!axis->GetChainBtwnJs(pending.back(), true, chain, count)) {
            pending.pop_back();
            continue;
        }
        // Both ends are taken now because the next request overwrites the buffer.
        const max_MedialAxisNode* first = chain[0];
        const max_MedialAxisNode* last = chain[count - 1];
        bool tooShort = false;
        if (Kind(first) == dtr_E_TYPE || Kind(last) == dtr_E_TYPE) {
            const double r = Tri(Kind(first) == dtr_E_TYPE ? first : last)->GetVirtualRadius();
            const gsl_Point& a = Tri(first)->VirtCCentre();
            const gsl_Point& b = Tri(last)->VirtCCentre();
            const double dx = a.X() - b.X(), dy = a.Y() - b.Y();
            // A chain with an edge-like end is skipped when its ends lie closer than twice the
            // virtual radius there, compared in squares to avoid a root. With a radius of 3, a
            // distance of 5 is too short (36 > 25) and 7 is not (36 < 49). If both ends are
            // edge-like, the first gives the radius.
            tooShort = 4.0 * r * r > dx * dx + dy * dy;
        }
        if (!tooShort && ChooseChainSplit(face, ddt, chain, count, records)) {
            added = true;
            if (Kind(first) == dtr_J_TYPE && Kind(last) == dtr_J_TYPE) pairFound = true;
        }
        // The far end is pushed even when the chain was too short or gave no split, since other
        // branches may start there.
        pending.push_back(last);
    }
    return added;
}

bool as2_AutoSubdivider2D::ChooseChainSplit(const gml_FaceGI* face, dtr_Triang2D* ddt,
                                            const max_MedialAxisNode* const* chain, int count,
                                            as2_SplitDataArray* records) {
    if (count <= 1) return false;
    // Two nodes with no edge between them leave nothing to cut. In longer chains a missing edge
    // merely adds nothing to the length.
    if (count == 2 && !EdgeBetween(chain[0], chain[1])) return false;
    double length = 0.0;
    for (int i = 0; i + 1 < count; ++i)
        if (const max_MedialAxisEdge* e = EdgeBetween(chain[i], chain[i + 1])) length += e->GetLength(*face);

    std::unique_ptr<as2_SplitDataForm> a(BestSplitBetweenAdjacentNodes(face, chain, count));
    std::unique_ptr<as2_SplitDataForm> b, c;
    // The other two searches need inner nodes, which a chain of two does not have.
    if (count > 2) {
        as2_SplitDataForm* r = nullptr;
        BestSplitAtChainNodes(face, ddt, chain, count, r);
        b.reset(r);
        r = nullptr;
        BestSplitAtIPairs(face, ddt, chain, count, length, r);
        c.reset(r);
    }
    if (!a && !b && !c) return false;
    const int kind = ChainSplitKind(CostOf(a.get()), CostOf(b.get()), CostOf(c.get()));
    // The two candidates not chosen stay in their holders and are deleted on return.
    std::unique_ptr<as2_SplitDataForm> chosen = std::move(kind == 0 ? a : kind == 1 ? b : c);
    if (!chosen) return false;
    // A cut on a chain to an edge-like end must be good: such an end is no real junction.
    if ((Kind(chain[0]) == dtr_E_TYPE || Kind(chain[count - 1]) == dtr_E_TYPE) &&
        chosen->GetBSQM() >= m_MinSplitQuality / 2.0)
        return false;
    // Ownership passes to the array only once it has accepted the record; after a refusal the
    // holder still deletes it.
    if (!records->Append(chosen.get())) return false;
    chosen.release();
    return true;
}

int as2_AutoSubdivider2D::ChainSplitKind(double betweenNodes, double atNode, double atIPair) {
    // Ties go to the cut between nodes, then to the cut at a node. Costs of 500, 500 and 700 give
    // 0; 900, 700 and 700 give 1; 900, 800 and 600 give 2.
    if (atNode >= betweenNodes && betweenNodes <= atIPair) return 0;
    if (atNode <= betweenNodes && atNode <= atIPair) return 1;
    return 2;
}

as2_SplitDataForm* as2_AutoSubdivider2D::BestSplitBetweenAdjacentNodes(const gml_FaceGI* face,
                                                                      const max_MedialAxisNode* const* chain,
                                                                      int count) {
    std::unique_ptr<as2_SplitDataForm> best;
    for (int i = 0; i + 1 < count; ++i) {
        as2_SplitDataForm* r = BestSplitBetweenNodes(face, chain[i], chain[i + 1]);
        // The ends are snapped before the comparison, so the cost compared belongs to the split as
        // it would be applied.
        if (r) SnapSplitEnds(face, r);
        KeepCheaper(best, r);
    }
    return best.release();
}

as2_SplitDataForm* as2_AutoSubdivider2D::BestSplitBetweenNodes(const gml_FaceGI* face, const max_MedialAxisNode* a,
                                                              const max_MedialAxisNode* b) {
    const max_MedialAxisEdge* edge = EdgeBetween(a, b);
    if (!edge) return nullptr;
    // The edge hands out an array that must be given back with mem_Free; the deleter does so on
    // each way out, including the early returns below.
    std::unique_ptr<const dtr_DelTri*, void (*)(const dtr_DelTri**)> triangles(
        edge->Triangles(), [](const dtr_DelTri** t) { mem_Free(t); });
    const int m = edge->NumTriangles();
    auto at = [&](int i) { return const_cast<dtr_DelTri*>(triangles.get()[i]); };
    // With two triangles there are just the end triangles of the edge, so each is searched as a
    // whole. On equal cost the second one's split is returned.
    if (m == 2) {
        as2_SplitDataForm* r0 = nullptr;
        as2_SplitDataForm* r1 = nullptr;
        BestSplitInTriangle(face, at(0), 0.0, r0);
        BestSplitInTriangle(face, at(1), 0.0, r1);
        std::unique_ptr<as2_SplitDataForm> first(r0), second(r1);
        if (!first) return second.release();
        if (!second) return first.release();
        return first->Cost() < second->Cost() ? first.release() : second.release();
    }
    dtr_Triang2D* ddt = GetFaceDDT(face);
    // Up to four triangles are all examined. From five on, a window around the chosen position
    // limits the work: with 20 triangles and the default centre of 10, triangles 8 to 12 are
    // tried.
    int lo = 0, hi = m - 1;
    if (m >= 5) {
        int centre = 0;
        bool defaulted = true;
        ChainSplitPosition(triangles.get(), m, centre, defaulted);
        const int w = m > 14 ? 2 : 1;
        lo = std::max(0, centre - w);
        hi = std::min(m - 1, centre + w);
    }
    std::unique_ptr<as2_SplitDataForm> best;
    for (int i = lo; i <= hi; ++i) {
        dtr_DelTri* t = at(i);
        for (int k = 0; k < 3; ++k) {
            dtr_DelEdge* e = t->GetDelEdge(k);
            // A triangle side on the face's boundary cannot divide the face.
            if (!e || ddt->IsDelEdgeOnBndr(e->origin(), e->dest())) continue;
            double penalty = 0.0;
            const double sqm = EdgeSplitQuality(face, ddt, e, penalty);
            as2_SplitDataForm* r = MakeSplitFromEdge(face, e, sqm, penalty);
            SnapSplitEnds(face, r);
            KeepCheaper(best, r);
        }
        // An N triangle offers one more candidate, through the triangle itself, beside those along
        // its sides.
        if (t->type() == dtr_N_TYPE) {
            as2_SplitDataForm* r = SplitThroughNTriangle(face, ddt, t);
            if (r) SnapSplitEnds(face, r);
            KeepCheaper(best, r);
        }
    }
    return best.release();
}

void as2_AutoSubdivider2D::ChainSplitPosition(const dtr_DelTri* const* triangles, int count, int& index,
                                              bool& defaulted) {
    // Looks along the virtual radii for the first neck or bulge. Radii starting 10, 6, 10 drop and
    // then rise, so the index is 1, the narrowest place. Radii starting 5, 8, 5 rise and then
    // drop, so it is again 1, this time the widest place before the drop. If neither pattern
    // shows, the middle stays and defaulted stays true.
    auto radius = [&](int i) { return const_cast<dtr_DelTri*>(triangles[i])->GetVirtualRadius(); };
    defaulted = true;
    index = count / 2;
    if (count < 1) return;
    double minimum = radius(0), reference = minimum;
    int atMinimum = 0, atReference = 0;
    bool dropped = false, rose = false;
    // The last triangle's radius is not read, so the position found lies before the chain's end.
    for (int i = 1; i <= count - 2; ++i) {
        const double r = radius(i);
        // The drop is measured against the latest radius that was not a new minimum, so a slow
        // steady narrowing still counts once it falls below 70 percent of that value.
        if (r < 0.7 * reference) {
            dropped = true;
            if (rose) {
                index = atReference;
                defaulted = false;
                return;
            }
        } else if (r > 1.3 * minimum) {
            rose = true;
            if (dropped) {
                index = atMinimum;
                defaulted = false;
                return;
            }
        }
        if (r < minimum) {
            minimum = r;
            atMinimum = i;
        } else {
            reference = r;
            atReference = i;
        }
    }
}

bool as2_AutoSubdivider2D::BestSplitAtChainNodes(const gml_FaceGI* face, dtr_Triang2D* ddt,
                                                 const max_MedialAxisNode* const* chain, int count,
                                                 as2_SplitDataForm*& record) {
    std::unique_ptr<as2_SplitDataForm> best;
    // The end nodes are left out, because a cut there would not lie within the chain.
    for (int i = 1; i + 1 < count; ++i) {
        as2_SplitDataForm* r = nullptr;
        if (Kind(chain[i]) == dtr_FJ_TYPE)
            SplitAtFlatJunction(face, ddt, chain[i], r);
        else
            SplitAtVertexTriangle(face, ddt, chain[i], r);
        KeepCheaper(best, r);
    }
    record = best.release();
    return record != nullptr;
}

bool as2_AutoSubdivider2D::SplitAtFlatJunction(const gml_FaceGI* face, dtr_Triang2D* ddt,
                                               const max_MedialAxisNode* node, as2_SplitDataForm*& record) {
    return Guarded(record, [&](std::unique_ptr<as2_SplitDataForm>& made) {
        dtr_DelTri* fj = Tri(node);
        // Leaving the finder with nothing made is how it reports no split; Guarded turns that into
        // false.
        if (fj->type() != dtr_FJ_TYPE) return;
        // The vertex of the flat corner beside the junction.
        dtr_DelPoint* pv = nullptr;
        for (int k = 0; k < node->NumEdges() && !pv; ++k) {
            const max_MedialAxisEdge* e = node->RadialEdge(static_cast<std::int8_t>(k));
            const max_MedialAxisNode* other = e ? e->GetOtherNode(node) : nullptr;
            if (!other || Kind(other) != dtr_F_TYPE) continue;
            for (int c = 0; c < 3 && !pv; ++c)
                if (other->Triangle()->GetDPoint(c)->BdyElementType() == dtr_DPOnVertex)
                    pv = other->Triangle()->GetDPoint(c);
        }
        if (!pv) return;
        const gml_VertexGI* v = OwnerVertex(pv);
        const gml_CoedgeGI* r = pv->GetRadiatingBndrCoedge();
        if (!r) return;
        // The radiating coedge may start or end at the vertex, so its neighbour is taken on the
        // matching side. Together r and c are the two coedges that meet there.
        const gml_CoedgeGI* c = r->StartVertex() == v ? r->Previous() : r->Next();
        // The first corner of the junction far from the vertex and its two coedges.
        dtr_DelPoint* p3 = nullptr;
        const gml_VertexGI* w = nullptr;
        for (int k = 0; k < 3 && !p3; ++k) {
            dtr_DelPoint* p = fj->GetDPoint(k);
            if (const gml_VertexGI* pw = OwnerVertex(p)) {
                // A corner vertex at the far end of either coedge is refused too, as a cut to it
                // would run alongside that coedge.
                if (pw != v && !EndsAt(r, pw) && !EndsAt(c, pw)) {
                    p3 = p;
                    w = pw;
                }
            } else if (const gml_CoedgeGI* pc = OwnerCoedge(p)) {
                if (pc != r && pc != c) p3 = p;
            }
        }
        if (!p3) return;
        double measure = 0.0, penalty = 0.0;
        if (w) {
            measure = VertexVertexSplitQuality(face, ddt, pv, p3);
        } else {
            const bool unrelated = EndsOnUnrelatedCoedges(pv, p3);
            // The bound is twice the smaller circumradius of the triangles beside the junction's
            // edge from pv to p3: radii of 3 and 5 give 6. It stays 0 when the ends are related or
            // the junction has no such edge.
            double bound = 0.0;
            if (unrelated) {
                for (int k = 0; k < 3; ++k) {
                    dtr_DelEdge* e = fj->GetDelEdge(k);
                    if (!e || !((e->origin() == pv && e->dest() == p3) || (e->origin() == p3 && e->dest() == pv)))
                        continue;
                    // A negative value means no triangle seen yet, so an edge with a triangle on
                    // one side uses that radius alone.
                    double smaller = -1.0;
                    for (int s = 0; s < 2; ++s)
                        if (dtr_DelTri* t = e->AdjTri(s)) {
                            const double rt = t->ApproxCircumRadius(face);
                            smaller = smaller < 0.0 ? rt : std::min(smaller, rt);
                        }
                    bound = smaller > 0.0 ? 2.0 * smaller : 0.0;
                    break;
                }
            }
            measure = VertexPointSplitQuality(face, ddt, pv, p3, OwnerCoedge(p3), bound, unrelated, penalty);
        }
        // The record takes the measure without the penalty, and the penalty separately, so that it
        // is not counted twice. The edge is null here because the cut need not follow a
        // triangulation edge.
        made = std::make_unique<as2_SplitDataForm>(pv, p3, face, r, EndCoedge(p3), v, w, nullptr, measure - penalty,
                                                   penalty);
    });
}

bool as2_AutoSubdivider2D::SplitAtVertexTriangle(const gml_FaceGI* face, dtr_Triang2D* ddt,
                                                 const max_MedialAxisNode* node, as2_SplitDataForm*& record) {
    return Guarded(record, [&](std::unique_ptr<as2_SplitDataForm>& made) {
        dtr_DelTri* t = Tri(node);
        for (int k = 0; k < 3; ++k) {
            dtr_DelEdge* e = t->GetDelEdge(k);
            if (!e) continue;
            // Both ends are tried because either may be the vertex. The first edge that qualifies
            // is used and the rest are not rated, so the order of the triangle's edges decides.
            for (dtr_DelPoint* pv : {e->origin(), e->dest()}) {
                const gml_VertexGI* v = OwnerVertex(pv);
                if (!v) continue;
                dtr_DelPoint* q = e->other_end(pv);
                const gml_CoedgeGI* qc = OwnerCoedge(q);
                // An end on a coedge is far when that coedge does not touch the vertex; for
                // another kind of end it is enough that its owner is not the vertex itself.
                const bool far = qc ? !EndsAt(qc, v) : q->BdyElementOwner() != static_cast<const void*>(v);
                if (!far) continue;
                double penalty = 0.0;
                const double measure = EdgeSplitQuality(face, ddt, e, penalty);
                made = std::make_unique<as2_SplitDataForm>(pv, q, face, pv->GetRadiatingBndrCoedge(), EndCoedge(q), v,
                                                           OwnerVertex(q), e, measure - penalty, penalty);
                return;
            }
        }
    });
}

bool as2_AutoSubdivider2D::BestSplitAtIPairs(const gml_FaceGI* face, dtr_Triang2D* ddt,
                                             const max_MedialAxisNode* const* chain, int count, double lengthBound,
                                             as2_SplitDataForm*& record) {
    std::unique_ptr<as2_SplitDataForm> best;
    for (int i = 0; i + 1 < count; ++i) {
        if (Kind(chain[i]) != dtr_I_TYPE || Kind(chain[i + 1]) != dtr_I_TYPE) continue;
        const max_MedialAxisEdge* e = EdgeBetween(chain[i], chain[i + 1]);
        // With exactly three triangles there is a single one between the two ends, at index 1, and
        // that is the one searched for a vertex corner.
        if (!e || e->NumTriangles() != 3) continue;
        as2_SplitDataForm* r = nullptr;
        SplitAtVertexCorner(face, ddt, const_cast<dtr_DelTri*>(e->GetTriangle(1)), lengthBound, r);
        KeepCheaper(best, r);
    }
    record = best.release();
    return record != nullptr;
}

bool as2_AutoSubdivider2D::SplitAtVertexCorner(const gml_FaceGI* face, dtr_Triang2D* ddt, dtr_DelTri* triangle,
                                               double lengthBound, as2_SplitDataForm*& record) {
    record = nullptr;
    for (int k = 0; k < 3; ++k) {
        dtr_DelPoint* pv = triangle->GetDPoint(k);
        const gml_VertexGI* v = OwnerVertex(pv);
        if (!v) continue;
        // The other two corners follow in cyclic order: for k = 2 they are corners 0 and 1.
        dtr_DelPoint* a = triangle->GetDPoint((k + 1) % 3);
        dtr_DelPoint* b = triangle->GetDPoint((k + 2) % 3);
        const gml_CoedgeGI* x = OwnerCoedge(a);
        // The first vertex corner settles the matter. If the two corners opposite do not share one
        // coedge, the search ends without trying another corner.
        if (!x || OwnerCoedge(b) != x) return false;
        gsl_Point mid;
        // The middle is taken in the coedge's parameter, not by length: parameters 0.2 and 0.6
        // give the point at 0.4.
        x->EvaluatePosition(mid, (a->GetCoedgeParam() + b->GetCoedgeParam()) / 2.0);
        double penalty = 0.0;
        const double measure = VertexMidSplitQuality(face, ddt, pv, a, b, mid, x, lengthBound, penalty);
        // The far end is a computed position and not a triangulation point, so it is passed by its
        // coordinates together with its coedge. The caller owns the new record.
        record = new as2_SplitDataForm(pv, mid, face, nullptr, x, v, nullptr, nullptr, measure - penalty, penalty);
        return true;
    }
    return false;
}
