// The point generator's share of the update after a split of its face: segments of shortened
// coedges are trimmed, coedges that lie on an old edge get segments made of the old points, and
// coedges that are new altogether (the split line) are discretised. Points are only added.

#include <algorithm>
#include <cmath>
#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "app/gsl/gsl_Point.h"
#include "app/mem/mem_Alloc.h"
#include "dtr/impl/dtr_DelPoint.h"
#include "dtr/impl/dtr_PointGenerator.h"
#include "dtr/impl/dtr_PointGeneratorShared.h"
#include "dtr/impl/dtr_SegLink.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_GeometricComponent.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"

namespace {

[[noreturn]] void Corrupt(int line) { dtr_pgen::Fail("dtr_PointGenerator*** DATA CORRUPTION DETECTED", line); }

using dtr_pgen::SamePosition;


// Whether an edge of the coedge is already listed.
bool EdgeListed(const std::vector<const gml_CoedgeGI*>& list, const gml_CoedgeGI* c) {
    for (const gml_CoedgeGI* k : list)
        if (k == c || k->SameEdge(c)) return true;
    return false;
}

// The model's live components of one kind, by address (a component the model deleted is never
// read: it is only looked up).
std::unordered_set<const void*> LiveSet(const gml_GeometricModel* model, gml_CompType kind) {
    std::unordered_set<const void*> live;
    if (!model) return live;
    const gml_GeometricModel::CompList& list = model->GetComps(kind);
    live.reserve(static_cast<std::size_t>(list.length()));
    for (int i = 0; i < list.length(); ++i) live.insert(static_cast<const void*>(list[i]));
    return live;
}

// Positions to the (segment, slot) pairs of points there: cells of the position tolerance, each
// position filed once and looked up in the cells around it.
class PositionIndex {
public:
    struct Entry {
        int segment, slot;
    };
    void Add(const gsl_Point& p, Entry e) { m_Cells[Key(Cell(p.X()), Cell(p.Y()), Cell(p.Z()))].push_back({p, e}); }
    template <class F>
    void ForEachAt(const gsl_Point& p, F&& visit) const {
        const long long cx = Cell(p.X()), cy = Cell(p.Y()), cz = Cell(p.Z());
        for (long long i = -1; i <= 1; ++i)
            for (long long j = -1; j <= 1; ++j)
                for (long long k = -1; k <= 1; ++k) {
                    const auto it = m_Cells.find(Key(cx + i, cy + j, cz + k));
                    if (it == m_Cells.end()) continue;
                    for (const auto& [at, e] : it->second)
                        if (SamePosition(at, p)) visit(e);
                }
    }

private:
    static long long Cell(double x) { return static_cast<long long>(std::floor(x / 2e-6)); }
    static std::size_t Key(long long x, long long y, long long z) {
        std::size_t h = std::hash<long long>()(x);
        h = h * 1000003u ^ std::hash<long long>()(y);
        return h * 1000003u ^ std::hash<long long>()(z);
    }
    std::unordered_map<std::size_t, std::vector<std::pair<gsl_Point, Entry>>> m_Cells;
};

}  // namespace

void dtr_PointGenerator::CheckSegmentsAlive() const {
    // Nothing may read the coedge of a segment once the model replaced the coedge's object.
    const std::unordered_set<const void*> live = LiveSet(m_Model, COEDGE_TYPE);
    for (const dtr_SegLink* s : m_Segments)
        if (!live.count(static_cast<const void*>(s->GetCoedge()))) Corrupt(__LINE__);
}

void dtr_PointGenerator::UpdateAfterSplit(const gml_FaceGI* face) {
    EnsureChecked();
    const std::unordered_set<const void*> liveFaces = LiveSet(m_Model, FACE_TYPE);
    if (!face || !liveFaces.count(static_cast<const void*>(face))) Corrupt(__LINE__);
    int count = 0;
    gml_GeometricComponent** pieces = nullptr;
    gml_GetSplitGCs(face, &count, &pieces);
    std::vector<const gml_FaceGI*> faces;
    for (int i = 0; i < count; ++i)
        if (const auto* f = dynamic_cast<const gml_FaceGI*>(pieces[i])) faces.push_back(f);
    mem_Free(pieces);
    if (std::find(faces.begin(), faces.end(), face) == faces.end()) faces.insert(faces.begin(), face);
    RebindSegments(faces.data(), static_cast<int>(faces.size()));
    // The face the generator was made for may be gone: any piece stands on the same surface.
    if (!liveFaces.count(static_cast<const void*>(m_Face))) m_Face = face;
    m_DoneCoedges.clear();
    try {
        SplitExistingEdgeSegments(faces.data(), static_cast<int>(faces.size()));

        // The coedges still without a segment are new: each edge is discretised once.
        std::vector<const gml_CoedgeGI*> fresh;
        for (const gml_FaceGI* f : faces) {
            int n = 0;
            const gml_CoedgeGI** coedges = gml_GetFaceCoedges(f, n);
            for (int i = 0; i < n; ++i)
                if (!EdgeSegment(coedges[i]) && !EdgeListed(fresh, coedges[i])) fresh.push_back(coedges[i]);
            mem_Free(coedges);
        }
        for (const gml_CoedgeGI* c : fresh) DiscretiseCoedge(c, c->EdgeLength());
    } catch (...) {
        m_Descent.clear();
        m_Rebound.clear();
        throw;
    }
    m_Descent.clear();
    m_Rebound.clear();
    for (auto& cls : m_Class) cls.clear();
}

void dtr_PointGenerator::RebindSegments(const gml_FaceGI* const* faces, int count) {
    const std::unordered_set<const void*> liveCoedges = LiveSet(m_Model, COEDGE_TYPE);
    std::vector<dtr_SegLink*> dead;
    for (dtr_SegLink* s : m_Segments)
        if (!liveCoedges.count(static_cast<const void*>(s->GetCoedge()))) dead.push_back(s);
    const std::unordered_set<const void*> liveVertices = LiveSet(m_Model, VERTEX_TYPE);
    bool deadVertex = false;
    for (const dtr_PointVxRel& r : m_VxRels) deadVertex = deadVertex || !liveVertices.count(r.vertex);
    if (dead.empty() && !deadVertex) return;

    // The coedges (and partners) of the pieces, in order, once each.
    std::vector<const gml_CoedgeGI*> candidates;
    {
        std::unordered_set<const gml_CoedgeGI*> listed;
        for (int f = 0; f < count; ++f) {
            int n = 0;
            const gml_CoedgeGI** coedges = gml_GetFaceCoedgesAndPartners(faces[f], n);
            for (int i = 0; i < n; ++i)
                if (coedges[i] && listed.insert(coedges[i]).second) candidates.push_back(coedges[i]);
            mem_Free(coedges);
        }
    }
    auto at = [this](const dtr_SegLink* s, int slot) -> const gsl_Point& {
        return m_Points[static_cast<std::size_t>(s->DelPt(slot))]->GetPosition3D();
    };

    // A coedge stands on the old points i0 .. i1 (i0 < i1) of a segment when its ends are at
    // those points and it passes through the points between (or, without any, near the middle
    // of their chord).
    auto liesAlong = [&](const dtr_SegLink* s, int i0, int i1, const gml_CoedgeGI* k) {
        gsl_Point a, b;
        k->StartPoint(a);
        k->EndPoint(b);
        const double chord = at(s, i0).GetDistance(at(s, i1));
        const double tol = 1e-6 * std::max(1.0, chord);
        const int inner = i1 - i0 - 1;
        if (inner <= 0) {
            gsl_Point range, mid;
            k->ParameterRange(range);
            k->EvaluatePosition(mid, 0.5 * (range.X() + range.Y()));
            const gsl_Point& p = at(s, i0);
            const gsl_Point& q = at(s, i1);
            const gsl_Point centre(0.5 * (p.X() + q.X()), 0.5 * (p.Y() + q.Y()), 0.5 * (p.Z() + q.Z()));
            return mid.GetDistance(centre) <= std::max(tol, 0.25 * chord);
        }
        const int step = std::max(1, inner / 8);
        for (int slot = i0 + 1; slot < i1; slot += step) {
            gsl_Point on;
            k->EvaluatePosition(on, k->EvaluateParameter(at(s, slot)));
            if (on.GetDistance(at(s, slot)) > tol) return false;
        }
        return true;
    };

    struct Match {
        const gml_CoedgeGI* coedge;
        int i0, i1;
    };
    std::vector<std::vector<Match>> matches(dead.size());
    if (!dead.empty()) {
        PositionIndex index;
        for (std::size_t d = 0; d < dead.size(); ++d)
            for (int slot = 0; slot < dead[d]->NoPtsOnEdge(); ++slot)
                index.Add(at(dead[d], slot), {static_cast<int>(d), slot});
        for (const gml_CoedgeGI* k : candidates) {
            gsl_Point a, b;
            k->StartPoint(a);
            k->EndPoint(b);
            index.ForEachAt(a, [&](const PositionIndex::Entry& e) {
                const dtr_SegLink* s = dead[static_cast<std::size_t>(e.segment)];
                for (int i1 = e.slot + 1; i1 < s->NoPtsOnEdge(); ++i1) {
                    if (!SamePosition(at(s, i1), b)) continue;
                    if (liesAlong(s, e.slot, i1, k)) matches[static_cast<std::size_t>(e.segment)].push_back({k, e.slot, i1});
                    break;
                }
            });
        }
    }

    // Decide everything before changing anything: a segment no coedge stands for is an error.
    std::vector<const gml_CoedgeGI*> keepers(dead.size(), nullptr);
    for (std::size_t d = 0; d < dead.size(); ++d) {
        const void* ancestor = dead[d]->Ancestor();
        const std::vector<Match>& m = matches[d];
        auto sameAncestor = [&](const gml_CoedgeGI* k) { return ancestor && k->PtrOriginalGC() == ancestor; };
        for (const Match& x : m)
            if (!keepers[d] && sameAncestor(x.coedge)) keepers[d] = x.coedge;
        for (const Match& x : m)
            if (!keepers[d] && x.i0 == 0) keepers[d] = x.coedge;
        if (!keepers[d] && !m.empty()) keepers[d] = m.front().coedge;
        // Without a coedge on its points, the coedge that inherited the old one's identity (the
        // trim then reports the points it misses).
        for (const gml_CoedgeGI* k : candidates)
            if (!keepers[d] && sameAncestor(k)) keepers[d] = k;
        if (!keepers[d]) Corrupt(__LINE__);
    }

    // Vertex relations of vertices the model replaced go to the new vertex at their point.
    if (deadVertex) {
        std::vector<int> orphans;
        std::vector<dtr_PointVxRel> kept;
        for (const dtr_PointVxRel& r : m_VxRels) {
            if (liveVertices.count(r.vertex))
                kept.push_back(r);
            else
                orphans.push_back(r.point);
        }
        m_VxRels.clear();
        m_VxIndex.clear();
        for (const dtr_PointVxRel& r : kept) AddVertexRelation(r.vertex, r.point);
        for (const gml_CoedgeGI* k : candidates)
            for (const gml_VertexGI* v : {k->StartVertex(), k->EndVertex()}) {
                if (!v || VertexPoint(v) >= 0) continue;
                gsl_Point position;
                v->GetCoords(position);
                for (int p : orphans) {
                    if (!SamePosition(m_Points[static_cast<std::size_t>(p)]->GetPosition3D(), position)) continue;
                    AddVertexRelation(v, p);
                    m_Points[static_cast<std::size_t>(p)]->SetBdyElement(dtr_DPOnVertex, v);
                    break;
                }
            }
    }

    for (std::size_t d = 0; d < dead.size(); ++d) {
        dtr_SegLink* s = dead[d];
        const gml_CoedgeGI* keeper = keepers[d];
        s->SetCoedge(keeper);
        s->SetAncestor(keeper->PtrOriginalGC());
        m_Rebound.insert(s);
        for (const Match& x : matches[d])
            if (x.coedge != keeper) m_Descent.emplace(x.coedge, s);
        // The edge points name the new coedge; those that go to another piece are renamed when
        // their segment is made.
        for (int slot = 1; slot + 1 < s->NoPtsOnEdge(); ++slot) {
            dtr_DelPoint* p = m_Points[static_cast<std::size_t>(s->DelPt(slot))];
            if (p->BdyElementType() == dtr_DPOnEdge) p->SetBdyElement(dtr_DPOnEdge, keeper);
        }
        // A segment the split left whole is not trimmed: its points take the new coedge's
        // parameters here.
        bool whole = false;
        for (const Match& x : matches[d])
            whole = whole || (x.coedge == keeper && x.i0 == 0 && x.i1 == s->NoPtsOnEdge() - 1);
        if (whole) Reparameterise(s, true);
    }
}

bool dtr_PointGenerator::DescendsFrom(const dtr_SegLink* old, const gml_CoedgeGI* k) const {
    // A segment bound again after the model replaced its coedge: the coedges found lying along
    // its points are the ones, and only they (a cut whose ends are two of its points, a chord of
    // an arc, may share the ancestry of the pieces).
    const auto it = m_Descent.find(k);
    if (it != m_Descent.end()) return it->second == old;
    if (m_Rebound.count(old)) return false;
    // Otherwise by ancestry: the two coedges descend from the same coedge (or, without
    // ancestors, from one face).
    const gml_CoedgeGI* c = old->GetCoedge();
    const gml_GeometricComponent* a = c->PtrOriginalGC();
    const gml_GeometricComponent* b = k->PtrOriginalGC();
    if ((a == nullptr) != (b == nullptr)) return false;
    if (a) return a == b;
    const gml_FaceGI* fc = c->GetFacePtr();
    const gml_FaceGI* fk = k->GetFacePtr();
    if (!fc || !fk) return false;
    return fc->PtrOriginalGC() == fk->PtrOriginalGC();
}

void dtr_PointGenerator::SplitExistingEdgeSegments(const gml_FaceGI* const* faces, int count) {
    EnsureChecked();
    CheckSegmentsAlive();
    std::vector<const gml_CoedgeGI*> newCoedges;
    std::vector<const gml_CoedgeGI*> seen;
    std::vector<dtr_SegLink*> split;
    auto position = [this](dtr_SegLink* s, int slot) -> const gsl_Point& {
        return m_Points[static_cast<std::size_t>(s->DelPt(slot))]->GetPosition3D();
    };
    auto wasSplit = [&](dtr_SegLink* s) {
        if (s->NoPtsOnEdge() == 0) return false;
        gsl_Point start, end;
        s->GetCoedge()->StartPoint(start);
        s->GetCoedge()->EndPoint(end);
        return !SamePosition(position(s, 0), start) || !SamePosition(position(s, s->NoPtsOnEdge() - 1), end);
    };
    for (int f = 0; f < count; ++f) {
        int n = 0;
        const gml_CoedgeGI** coedges = gml_GetFaceCoedgesAndPartners(faces[f], n);
        for (int i = 0; i < n; ++i) {
            const gml_CoedgeGI* c = coedges[i];
            dtr_SegLink* s = EdgeSegment(c);
            if (!s) newCoedges.push_back(c);
            if (EdgeListed(seen, c)) continue;
            seen.push_back(c);
            if (s && wasSplit(s) && std::find(split.begin(), split.end(), s) == split.end()) split.push_back(s);
        }
        mem_Free(coedges);
    }

    for (dtr_SegLink* s : split) {
            for (std::size_t k = 0; k < newCoedges.size();) {
            const gml_CoedgeGI* other = newCoedges[k];
            if (EdgeSegment(other)) {
                newCoedges.erase(newCoedges.begin() + static_cast<std::ptrdiff_t>(k));
                continue;
            }
            if (DescendsFrom(s, other)) {
                SegmentFromOld(s, other);
                if (EdgeSegment(other)) {
                    newCoedges.erase(newCoedges.begin() + static_cast<std::ptrdiff_t>(k));
                    continue;
                }
            }
            ++k;
        }
        TrimSegment(s);
    }
}

void dtr_PointGenerator::SegmentFromOld(dtr_SegLink* old, const gml_CoedgeGI* coedge) {
    gsl_Point start, end;
    coedge->StartPoint(start);
    coedge->EndPoint(end);
    const int n = old->NoPtsOnEdge();
    int i0 = -1, i1 = -1;
    for (int k = 0; k < n && i0 < 0; ++k)
        if (SamePosition(m_Points[static_cast<std::size_t>(old->DelPt(k))]->GetPosition3D(), start)) i0 = k;
    for (int k = i0 + 1; i0 >= 0 && k < n && i1 < 0; ++k)
        if (SamePosition(m_Points[static_cast<std::size_t>(old->DelPt(k))]->GetPosition3D(), end)) i1 = k;
    if (i0 < 0 || i1 < 0 || i0 >= i1) return;

    auto* segment = new dtr_SegLink();
    segment->SetCoedge(coedge);
    for (const auto& [vertex, slot] : {std::pair{coedge->StartVertex(), i0}, std::pair{coedge->EndVertex(), i1}}) {
        if (!vertex || VertexPoint(vertex) >= 0) continue;
        const int p = old->DelPt(slot);
        AddVertexRelation(vertex, p);
        m_Points[static_cast<std::size_t>(p)]->SetBdyElement(dtr_DPOnVertex, vertex);
    }
    for (int k = i0; k <= i1; ++k) {
        const int p = old->DelPt(k);
        if (k > i0 && k < i1) m_Points[static_cast<std::size_t>(p)]->SetBdyElement(dtr_DPOnEdge, coedge);
        segment->AddDelPt(p);
    }
    AddSegment(segment);
    Reparameterise(segment, !m_Rebound.empty());
    if (i0 != 0) GradeSegmentEnds(segment, 1.0, false, true);
    FillShortSegment(segment);
}

void dtr_PointGenerator::TrimSegment(dtr_SegLink* segment) {
    const gml_CoedgeGI* coedge = segment->GetCoedge();
    gsl_Point start, end;
    coedge->StartPoint(start);
    coedge->EndPoint(end);
    const int n = segment->NoPtsOnEdge();
    std::vector<int> kept;
    int first = -1;
    bool closed = false;
    for (int k = 0; k < n; ++k) {
        dtr_DelPoint* p = m_Points[static_cast<std::size_t>(segment->DelPt(k))];
        p->SetValueCached(false);
        if (closed) continue;
        if (first < 0) {
            if (SamePosition(p->GetPosition3D(), start)) {
                first = k;
                kept.push_back(segment->DelPt(k));
            }
            continue;
        }
        kept.push_back(segment->DelPt(k));
        if (SamePosition(p->GetPosition3D(), end)) closed = true;
    }
    const int capacity = std::max<int>(10, static_cast<int>(kept.size()));
    int* positions = new int[static_cast<std::size_t>(capacity)];
    std::fill(positions, positions + capacity, -1);
    std::copy(kept.begin(), kept.end(), positions);
    segment->ReplaceContents(positions, static_cast<int>(kept.size()), capacity);
    Reparameterise(segment, m_Rebound.count(segment) != 0);
    if (first > 0) GradeSegmentEnds(segment, 1.0, false, true);
    FillShortSegment(segment);
}

void dtr_PointGenerator::Reparameterise(dtr_SegLink* segment, bool every) {
    const gml_CoedgeGI* coedge = segment->GetCoedge();
    if (coedge->Type() == 1 && !every) return;
    for (int k = 1; k + 1 < segment->NoPtsOnEdge(); ++k) {
        dtr_DelPoint* p = m_Points[static_cast<std::size_t>(segment->DelPt(k))];
        p->SetCoedgeParam(coedge->EvaluateParameter(p->GetPosition3D()));
    }
}

void dtr_PointGenerator::FillShortSegment(dtr_SegLink* segment) {
    if (segment->NoPtsOnEdge() >= 6) return;
    const gml_CoedgeGI* coedge = segment->GetCoedge();
    // An emptied segment throws the segment's range error here.
    const double ta = m_Points[static_cast<std::size_t>(segment->DelPt(1))]->GetCoedgeParam();
    const double tb = m_Points[static_cast<std::size_t>(segment->DelPt(segment->NoPtsOnEdge() - 2))]->GetCoedgeParam();
    for (int i = 1; i <= 3; ++i) {
        const double t = ta + (tb - ta) * i / 4.0;
        gsl_Point position, uv;
        coedge->EvaluatePosition(position, t);
        m_Face->EvaluateParameters(uv, position);
        bool present = false;
        for (int k = 0; k < segment->NoPtsOnEdge() && !present; ++k) {
            const dtr_DelPoint* p = m_Points[static_cast<std::size_t>(segment->DelPt(k))];
            present = std::fabs(p->x(false) - uv.X()) <= kSamePlaceTol && std::fabs(p->y(false) - uv.Y()) <= kSamePlaceTol;
        }
        if (!present) AddPointOnSegment(uv.X(), uv.Y(), t, position, dtr_DPOnEdge, coedge, segment, false);
    }
}
