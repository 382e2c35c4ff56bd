// skc_GeomFactory: fillets between two curves and offsets of curve chains. Both change several
// entities on their way (vertices split, constraints dropped, curves fixed in the solver); when
// they then refuse, the sketch is put back from a copy taken at the start, so that a refusal
// never leaves a half-made fillet or a curve fixed behind.
#include <memory>

#include "aci/impl/aci_Handles.h"
#include "aci/impl/aci_caxBody.h"
#include "aci/impl/aci_caxEdgeBuild.h"
#include "aci/impl/aci_caxModeling.h"
#include "aci/impl/aci_caxWire.h"
#include "app/atr/atr_String.h"
#include "app/cls/cls_xo1DArrayList.h"
#include "app/gsl/gsl_Util.h"
#include "app/mem/mem_Alloc.h"
#include "cax/impl/cax_GslConvert.h"
#include "gml/impl/gml_ToolGeometry.h"
#include "skc/impl/skc_Arc.h"
#include "skc/impl/skc_Constraint.h"
#include "skc/impl/skc_Dim.h"
#include "skc/impl/skc_DimFactory.h"
#include "skc/impl/skc_GeomFactory.h"
#include "skc/impl/skc_Sketch.h"
#include "skc/impl/skc_Spline.h"
#include "skc/impl/skc_Vertex.h"

namespace {

// Used both when the kernel finds no fillet and when the edge it returns does not become an arc in
// the sketch.
constexpr const char* kRadiusRefused = "A fillet cannot be created with the given radius between the two given entities.";
constexpr const char* kSharedCorner = "A fillet cannot be created at a vertex shared by more than two entities.";

// A kernel edge made by MakeEdge: deleted with its handle when the holder goes.
struct OwnedEdge {
    cax_EDGE* edge = nullptr;
    OwnedEdge() = default;
    explicit OwnedEdge(cax_EDGE* e) : edge(e) {}
    OwnedEdge(const OwnedEdge&) = delete;
    OwnedEdge& operator=(const OwnedEdge&) = delete;
    ~OwnedEdge() {
        // The kernel edge goes first, because its deletion needs the handle that is freed after
        // it. A handle without an edge is still freed.
        if (!edge) return;
        if (edge->edge) cax_Edge_Delete(edge);
        mem_Free(edge);
    }
};

// An edge the kernel made for us, deleted when the holder goes.
struct KernelEdge {
    // The handle is a member here, not heap memory as in OwnedEdge, so only the kernel edge is
    // released.
    cax_EDGE edge{nullptr};
    KernelEdge() = default;
    KernelEdge(const KernelEdge&) = delete;
    KernelEdge& operator=(const KernelEdge&) = delete;
    ~KernelEdge() {
        if (edge.edge) cax_Edge_Delete(&edge);
    }
};

}  // namespace

// The vertex goes into the solver only after the sketch has accepted it. Null means it was refused
// and already deleted, so callers have to check.
skc_Vertex* skc_GeomFactory::NewVertexAt(const gsl_Point& point) {
    auto* v = new skc_Vertex(point);
    if (!m_Sketch->AddVertex(v)) {
        delete v;
        return nullptr;
    }
    v->AddToDcm(*m_Sketch);
    return v;
}

// Gives each curve a vertex of its own at the old corner. If either vertex cannot be made, both
// curves keep the old one and the caller sees a null result. The old vertex itself is not removed
// here.
void skc_GeomFactory::SplitSharedVertex(skc_Vertex* vertex, skc_Geom* first, skc_Geom* second, skc_Vertex*& new1,
                                        skc_Vertex*& new2) {
    new1 = NewVertexAt(vertex->GetMidPoint());
    new2 = NewVertexAt(vertex->GetMidPoint());
    if (!new1 || !new2) return;
    skc_DimFactory d(*m_Sketch);
    d.CreateConstraint(new1, first, skc_ConstraintType::COINCIDENT, true);
    d.CreateConstraint(new2, second, skc_ConstraintType::COINCIDENT, true);
    first->ReplaceVertex(vertex, new1);
    second->ReplaceVertex(vertex, new2);
}

skc_Vertex* skc_GeomFactory::DetachVertex(skc_Vertex* vertex, skc_Geom* curve) {
    // The other owners keep the old vertex; only the given curve moves to the new one. On null the
    // curve is unchanged.
    skc_Vertex* v = NewVertexAt(vertex->GetMidPoint());
    if (!v) return nullptr;
    skc_DimFactory(*m_Sketch).CreateConstraint(v, curve, skc_ConstraintType::COINCIDENT, true);
    curve->ReplaceVertex(vertex, v);
    return v;
}

// Works in two passes: it first marks what acts on the given vertices, then deletes. A constraint
// counts as acting when it or one of its children does, and the whole group is then marked. If
// constraint 5 has children 6 and 7 and only 7 touches a vertex, then 5, 6 and 7 are all marked.
void skc_GeomFactory::DeleteVertexConstraints(const omi_BlkBitVect& vertexIds) {
    const omi_BlkBitVect noCurves;
    omi_BlkBitVect marked;
    const cow_List<int> ids = m_Sketch->GetConstraintIds(true);
    for (int i = 0; i < ids.Length(); ++i) {
        const skc_Constraint* c = m_Sketch->ConstGetConstraint(ids[i]);
        if (!c) continue;
        bool acts = c->IsConstrainingAnyOfThese(noCurves, vertexIds, *m_Sketch);
        const cow_List<int> children = c->GetChildIds();
        for (int k = 0; k < children.Length() && !acts; ++k)
            if (const skc_Constraint* child = m_Sketch->ConstGetConstraint(children[k]))
                acts = child->IsConstrainingAnyOfThese(noCurves, vertexIds, *m_Sketch);
        if (!acts) continue;
        marked.Set(ids[i]);
        for (int k = 0; k < children.Length(); ++k) marked.Set(children[k]);
    }
    // Each id is looked up again because an earlier deletion may have taken it along. Internal
    // constraints stay even when marked.
    for (int id = marked.First(); id >= 0; id = marked.Next(id))
        if (const skc_Constraint* c = m_Sketch->ConstGetConstraint(id); c && !c->IsInternal())
            m_Sketch->DeleteConstraint(id);
}

// Curves with fewer than two vertices are refused before the copy is made, as there is no corner
// to round. Any negative result from MakeFillet restores the whole sketch, so MakeFillet can
// return at any step without undoing its work.
int skc_GeomFactory::CreateFillet(skc_Geom* first, skc_Geom* second, const gsl_Point& pick1, const gsl_Point& pick2,
                                  double radius, atr_String& message) {
    if (!first || !second || first->NmrVertices() < 2 || second->NmrVertices() < 2) return -1;
    const std::unique_ptr<skc_Sketch> before(m_Sketch->Copy(false));
    const int id = MakeFillet(first, second, pick1, pick2, radius, message);
    if (id < 0) *m_Sketch = *before;
    return id;
}

int skc_GeomFactory::MakeFillet(skc_Geom* first, skc_Geom* second, const gsl_Point& pick1, const gsl_Point& pick2,
                                double radius, atr_String& message) {
    // The corner is the end nearest to the crossing when the curves meet exactly once. With no
    // crossing or several, each pick chooses the end of its own curve, so the picks decide which
    // corner is rounded.
    cls_xo1DArrayList<gsl_Point> crossings;
    first->FindIntersections(second, true, crossings);
    const bool oneCrossing = crossings.Items().size() == 1;
    skc_Vertex* v1 = first->NearestEndVertex(oneCrossing ? crossings.Items()[0] : pick1);
    skc_Vertex* v2 = second->NearestEndVertex(oneCrossing ? crossings.Items()[0] : pick2);
    if (!v1 || !v2) return -1;

    OwnedEdge e1(first->MakeEdge(0)), e2(second->MakeEdge(0));
    if (!e1.edge || !e1.edge->edge || !e2.edge || !e2.edge->edge) return -1;
    cax_Point p1 = GslToCax(pick1), p2 = GslToCax(pick2);
    KernelEdge filletEdge;
    // A return of 1 or an empty edge both count as a refusal, since a call that reports something
    // else may still have made nothing.
    if (cax_Edge_FilletCurves(e1.edge, &p1, e2.edge, &p2, radius, &filletEdge.edge) == 1 || !filletEdge.edge.edge) {
        message = atr_String(kRadiusRefused);
        return -1;
    }
    const int arcId = CreateGeomFromEdge(filletEdge.edge, skc_DrawType::FG);
    auto* arc = dynamic_cast<skc_Arc*>(m_Sketch->GetGeom(arcId));
    if (!arc) {
        message = atr_String(kRadiusRefused);
        return -1;
    }

    skc_DimFactory d(*m_Sketch);
    // The dimension text is placed diagonally off the centre by twice the radius on each axis:
    // radius 3 around (10, 10) puts it at (16, 16).
    const gsl_Point centre = arc->Center();
    const int dimId = d.CreateRadialDimension(
        *arc, gsl_Point(centre.X() + 2 * radius, centre.Y() + 2 * radius, centre.Z()), skc_DimRadDimType::RADIUS, false);
    d.CreateConstraint(arc, first, skc_ConstraintType::TANGENT, false);
    d.CreateConstraint(arc, second, skc_ConstraintType::TANGENT, false);

    // The old corner constraints would hold the ends together at the point the arc cuts away. They
    // are dropped before the ends are tied to the arc; the search looks at vertices only, not at
    // curves.
    omi_BlkBitVect corners;
    corners.Set(v1->GetID());
    corners.Set(v2->GetID());
    DeleteVertexConstraints(corners);

    if (v1 == v2) {
        // Two owners are the two curves being filleted. A third would lose its connection when the
        // corner is split, so that case is refused.
        if (v1->NmrOwners() > 2) {
            message = atr_String(kSharedCorner);
            return -1;
        }
        skc_Vertex *n1 = nullptr, *n2 = nullptr;
        SplitSharedVertex(v1, first, second, n1, n2);
        if (!n1 || !n2) return -1;
        // The corner vertex is deleted only after both curves have been moved to their new
        // vertices.
        omi_BlkBitVect old, none;
        old.Set(v1->GetID());
        m_Sketch->Delete(none, old, none, none);
        v1 = n1;
        v2 = n2;
        // If a new vertex still has more than one owner, its curve gets another one, so that each
        // end can move separately.
        if (v1->NmrOwners() > 1) v1 = DetachVertex(v1, first);
        if (v2 && v2->NmrOwners() > 1) v2 = DetachVertex(v2, second);
        if (!v1 || !v2) return -1;
    }

    skc_Vertex* a1 = arc->GetVertex1();
    skc_Vertex* a2 = arc->GetVertex2();
    // The permitted owner count depends on whether the arc already uses the curve's end vertex: 2
    // then (curve and arc), otherwise 1 (the curve alone). Anything above that is another entity
    // at the corner, and the fillet is refused.
    const int c1 = a1 == v1 ? 2 : 1, c2 = a2 == v2 ? 2 : 1;
    if (v1->NmrOwners() > c1 || v2->NmrOwners() > c2) {
        message = atr_String(kSharedCorner);
        return -1;
    }
    if (a1 != v1) d.CreateConstraint(a1, v1, skc_ConstraintType::COINCIDENT, true);
    if (a2 != v2) d.CreateConstraint(a2, v2, skc_ConstraintType::COINCIDENT, true);

    bool spline = false;
    // Splines are given their edge explicitly: the piece cut to the edge's parameter range when
    // the kernel delivers one, otherwise the whole edge. Other curve kinds are skipped, and one
    // spline is enough to choose the first branch below.
    for (auto [curve, edge] : {std::pair{first, e1.edge}, std::pair{second, e2.edge}}) {
        auto* s = dynamic_cast<skc_Spline*>(curve);
        if (!s) continue;
        spline = true;
        cax_EDGE piece{nullptr};
        const bool restricted = cax_Edge_SubsetSplineCurveToEdgeParamRange(edge, &piece) == 0 && piece.edge;
        s->SetEdge(restricted ? piece : *edge);
        if (restricted) cax_Edge_Delete(&piece);
    }
    if (spline) {
        m_Sketch->DeleteDcmData();
    } else {
        // Both curves are held still during this evaluation, so the solver has to fit the arc to
        // them instead of moving them.
        const DCM_system system = m_Sketch->GetDcmSystem();
        const bool fixed1 = first->Fix(system), fixed2 = second->Fix(system);
        m_Sketch->Evaluate(skc_ReEvaluation);
        // A refusal here is undone by CreateFillet, which also drops these fixes.
        if (first->GetStatus() == skc_Status::OD || second->GetStatus() == skc_Status::OD) return -1;
        // Fix reports whether it was this call that fixed the curve; only those are released, so a
        // curve that was fixed beforehand stays fixed.
        if (fixed1) first->Unfix(system);
        if (fixed2) second->Unfix(system);
        // An arc that has shrunk to almost no sweep is treated as a failed fillet.
        if (arc->SweepAngle() < gsl_Util::GetTolerance(2)) return -1;
    }
    m_Sketch->Evaluate(skc_ReEvaluation);
    // The dimension was kept by id and is looked up again here, then updated to the arc as
    // evaluated.
    if (skc_Dim* dim = m_Sketch->GetDimension(dimId)) dim->Update();
    return arcId;
}

bool skc_GeomFactory::CreateOffset(const omi_BlkBitVect& ids, double distance, bool flip, bool arcCorners,
                                   skc_DrawType type) {
    const std::unique_ptr<skc_Sketch> before(m_Sketch->Copy(false));
    if (MakeOffset(ids, distance, flip, arcCorners, type)) return true;
    *m_Sketch = *before;
    return false;
}

bool skc_GeomFactory::MakeOffset(const omi_BlkBitVect& ids, double distance, bool flip, bool arcCorners,
                                 skc_DrawType type) {
    // Old profiles are dropped first so that the loop below meets only those made from the given
    // ids. They are dropped again on failure and once the offsets exist, because they serve only
    // as input.
    cow_List<int> list;
    for (int id = ids.First(); id >= 0; id = ids.Next(id)) list.Append(id);
    m_Sketch->DeleteProfiles();
    if (list.IsEmpty() || !m_Sketch->MakeProfiles(false, nullptr, true, true, &list, true) ||
        m_Sketch->NmrProfiles() == 0) {
        m_Sketch->DeleteProfiles();
        return false;
    }
    bool ok = true;
    std::vector<cax_BODY> offsets;
    // Flipping reverses the normal from +Z to -Z, which puts the offset on the other side of the
    // chain for the same distance.
    cax_Vector normal{0, 0, flip ? -1.0 : 1.0};
    // Profiles are numbered from 1. A failed one does not end the loop, but it clears ok, so no
    // geometry is then created from the others.
    for (int i = 1; i <= m_Sketch->NmrProfiles(); ++i) {
        // The body comes from this wire and is not deleted here, so the wire has to live until the
        // offset call is done.
        std::unique_ptr<gml_ToolGeometry> wire(m_Sketch->ProfileToolGeometry(i));
        cax_BODY body = wire ? wire->GetCaxBody() : cax_BODY{nullptr};
        cax_BODY out{nullptr};
        if (!body.body || cax_Wire_MakeOffsetCurve(&body, distance, &normal, arcCorners ? 1 : 0, &out) != 0 ||
            !out.body) {
            ok = false;
            continue;
        }
        offsets.push_back(out);
    }
    m_Sketch->DeleteProfiles();
    // Curves are created edge by edge and a single failure fails the whole offset. Curves already
    // added by then are removed when CreateOffset restores its copy.
    for (std::size_t w = 0; w < offsets.size() && ok; ++w) {
        cax_ENTITY_LIST edges{nullptr, 0};
        cax_Body_GetEdgeList(&offsets[w], &edges);
        for (int k = 0; k < edges.count; ++k) {
            cax_EDGE edge = CaxEdgeFromEntity(edges.items[k]);
            if (CreateGeomFromEdge(edge, type) < 0) ok = false;
        }
        cax_ClearEntityList(&edges);
    }
    // This runs on success and failure alike, since the offset bodies are only intermediate. A
    // body that cannot be deleted also makes the offset fail.
    for (cax_BODY& body : offsets)
        if (cax_Modeling_Delete(&body) != 0) ok = false;
    return ok;
}
