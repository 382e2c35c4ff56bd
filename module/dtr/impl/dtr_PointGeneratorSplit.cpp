// The point generator's share of the update after a split of its face: segments of shortened
// coedges are trimmed, coedges that lie on an old edge get segments made of the old points, and
// coedges that are new altogether (the split line) are discretised. Points are only added.

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/gsl/gsl_Point.h"
#include "app/mem/mem_Alloc.h"
#include "dtr/impl/dtr_DelPoint.h"
#include "dtr/impl/dtr_PointGenerator.h"
#include "dtr/impl/dtr_SegLink.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_GeometricComponent.h"
#include "gml/impl/gml_GeometricModel.h"
#include "mut/impl/mut_ThrowMes.h"

namespace {

bool SamePosition(const gsl_Point& a, const gsl_Point& b) {
    return std::fabs(a.X() - b.X()) < 1e-6 && std::fabs(a.Y() - b.Y()) < 1e-6 && std::fabs(a.Z() - b.Z()) < 1e-6;
}

// Whether an edge of the coedge is already listed.
bool EdgeListed(const std::vector<const gml_CoedgeGI*>& list, const gml_CoedgeGI* c) {
    for (const gml_CoedgeGI* k : list)
        if (k == c || k->SameEdge(c)) return true;
    return false;
}

// The two coedges descend from the same coedge (or, without ancestors, from one face).
bool SameDescent(const gml_CoedgeGI* c, const gml_CoedgeGI* k) {
    const gml_GeometricComponent* a = c->PtrOriginalGC();
    const gml_GeometricComponent* b = k->PtrOriginalGC();
    if ((a == nullptr) != (b == nullptr)) return false;
    if (a) return a == b;
    const gml_FaceGI* fc = c->GetFacePtr();
    const gml_FaceGI* fk = k->GetFacePtr();
    if (!fc || !fk) return false;
    return fc->PtrOriginalGC() == fk->PtrOriginalGC();
}

// The component is still one of the model's (compared by address only: a component the model
// deleted is never read).
bool Alive(const gml_GeometricModel* model, const void* component, gml_CompType kind) {
    if (!model || !component) return false;
    const gml_GeometricModel::CompList& list = model->GetComps(kind);
    for (int i = 0; i < list.length(); ++i)
        if (static_cast<const void*>(list[i]) == component) return true;
    return false;
}

}  // namespace

void dtr_PointGenerator::CheckSegmentsAlive(const gml_FaceGI* face) const {
    // The update reads the coedges of the old segments: when the split replaced the interface
    // objects they stand for (a model that regenerates its components), it refuses rather than
    // read deleted objects.
    const gml_GeometricModel* model = face ? face->Model() : nullptr;
    if (!model) mut_ThrowMesException("dtr_PointGenerator*** DATA CORRUPTION DETECTED", "dtr/impl/dtr_PointGenerator", __LINE__);
    for (const dtr_SegLink* s : m_Segments)
        if (!Alive(model, s->GetCoedge(), COEDGE_TYPE))
            mut_ThrowMesException("dtr_PointGenerator*** DATA CORRUPTION DETECTED", "dtr/impl/dtr_PointGenerator",
                                  __LINE__);
}

void dtr_PointGenerator::UpdateAfterSplit(const gml_FaceGI* face) {
    EnsureChecked();
    CheckSegmentsAlive(face);
    int count = 0;
    gml_GeometricComponent** pieces = nullptr;
    gml_GetSplitGCs(face, &count, &pieces);
    std::vector<const gml_FaceGI*> faces;
    for (int i = 0; i < count; ++i)
        if (const auto* f = dynamic_cast<const gml_FaceGI*>(pieces[i])) faces.push_back(f);
    mem_Free(pieces);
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
    for (auto& cls : m_Class) cls.clear();
}

void dtr_PointGenerator::SplitExistingEdgeSegments(const gml_FaceGI* const* faces, int count) {
    EnsureChecked();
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
        const gml_CoedgeGI* c = s->GetCoedge();
        for (std::size_t k = 0; k < newCoedges.size();) {
            const gml_CoedgeGI* other = newCoedges[k];
            if (EdgeSegment(other)) {
                newCoedges.erase(newCoedges.begin() + static_cast<std::ptrdiff_t>(k));
                continue;
            }
            if (SameDescent(c, other)) {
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
    Reparameterise(segment);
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
    Reparameterise(segment);
    if (first > 0) GradeSegmentEnds(segment, 1.0, false, true);
    FillShortSegment(segment);
}

void dtr_PointGenerator::Reparameterise(dtr_SegLink* segment) {
    const gml_CoedgeGI* coedge = segment->GetCoedge();
    if (coedge->Type() == 1) return;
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
