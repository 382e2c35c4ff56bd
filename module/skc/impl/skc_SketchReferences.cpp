// The sketch's background references: the links of background curves and vertices to the model
// edges and points they were projected from, cutting those links, and clearing background
// geometry away.
#include "app/gsl/gsl_References.h"
#include "app/omi/omi_BlkBitVect.h"
#include "skc/impl/skc_Constraint.h"
#include "skc/impl/skc_Dim.h"
#include "skc/impl/skc_Geom.h"
#include "skc/impl/skc_Sketch.h"
#include "skc/impl/skc_Vertex.h"

void skc_Sketch::AssociateVertexToBackground(int vertexId, gsl_Dot* dot) {
    if (skc_Vertex* v = GetVertex(vertexId)) v->SetReferenceVertex(dot);
}

void skc_Sketch::AssociateCoedgeToBackground(int geomId, gsl_StLine* edge) {
    if (skc_Geom* g = GetGeom(geomId)) g->SetReferenceGeom(edge);
}

void skc_Sketch::UnhookReferences() {
    omi_BlkBitVect curves, vertices;
    for (int id : GetGeomIds(true))
        if (skc_Geom* g = GetGeom(id); g && g->IsReferenceGeom()) {
            g->SetReferenceGeom(nullptr);
            curves.Set(id);
        }
    for (int id : GetVertexIds())
        if (skc_Vertex* v = GetVertex(id); v && v->IsReferenceVertex()) {
            v->SetReferenceVertex(nullptr);
            vertices.Set(id);
        }
    // A fix the sketch put on a reference for the model's sake becomes the user's own once the
    // link is cut; whether it still counts as internal then follows from its entity alone.
    for (int id : GetConstraintIds(true)) {
        skc_Constraint* c = GetConstraint(id);
        if (c && c->GetType() == skc_ConstraintType::FIXED && c->IsInternal() &&
            c->ClassifySelection(*this, vertices, curves) == 0)
            c->SetInternal(false);
    }
}

void skc_Sketch::DeleteAllBackgroundEntities() {
    omi_BlkBitVect curves, promoted, constraints, none;
    for (int id : GetGeomIds(true))
        if (const skc_Geom* g = ConstGetGeom(id); g && g->GetDrawType() == skc_DrawType::BG) curves.Set(id);
    // A background vertex that a kept curve ends on stays, as foreground and no longer fixed.
    for (int id : GetVertexIds()) {
        skc_Vertex* v = GetVertex(id);
        if (!v || v->GetDrawType() != skc_DrawType::BG) continue;
        const cow_List<int> owners = v->GetOwnerIds();
        for (int i = 0; i < owners.Size(); ++i)
            if (!curves.Test(owners[i])) {
                v->SetDrawType(skc_DrawType::FG);
                promoted.Set(id);
                break;
            }
    }
    if (!promoted.IsEmpty())
        for (int id : GetConstraintIds(true)) {
            const skc_Constraint* c = ConstGetConstraint(id);
            if (!c || c->NmrEntities() != 1 || c->GetType() != skc_ConstraintType::FIXED) continue;
            const skc_Entity* e = c->GetEntity(0);
            if (dynamic_cast<const skc_Vertex*>(e) && promoted.Test(e->GetID())) constraints.Set(id);
        }
    Delete(curves, none, none, constraints);
}

namespace {

// A relation reaching outside the candidates keeps every candidate it touches, and a kept
// vertex keeps the curves that own it.
void ReleaseUsed(const skc_Relation& r, const skc_Sketch& sketch, omi_BlkBitVect& curves, omi_BlkBitVect& vertices) {
    if (r.ClassifySelection(sketch, vertices, curves) == 0) return;
    for (int i = 0; i < r.NmrEntities(); ++i) {
        const skc_Entity* e = r.GetEntity(i);
        if (!e) continue;
        if (const auto* v = dynamic_cast<const skc_Vertex*>(e)) {
            vertices.Reset(v->GetID());
            const cow_List<int> owners = v->GetOwnerIds();
            for (int k = 0; k < owners.Size(); ++k) curves.Reset(owners[k]);
        } else {
            curves.Reset(e->GetID());
        }
    }
}

}  // namespace

void skc_Sketch::DeleteUnusedReferences(int) {
    omi_BlkBitVect curves, vertices, none;
    for (int id : GetGeomIds(true))
        if (const skc_Geom* g = ConstGetGeom(id); g && g->IsReferenceGeom() && g->GetDrawType() == skc_DrawType::BG)
            curves.Set(id);
    for (int id : GetVertexIds())
        if (const skc_Vertex* v = ConstGetVertex(id);
            v && v->IsReferenceVertex() && v->GetDrawType() == skc_DrawType::BG)
            vertices.Set(id);
    for (int id : GetConstraintIds(true))
        if (const skc_Constraint* c = ConstGetConstraint(id)) ReleaseUsed(*c, *this, curves, vertices);
    for (int id : GetDimensionIds())
        if (const skc_Dim* d = ConstGetDimension(id)) ReleaseUsed(*d, *this, curves, vertices);
    Delete(curves, none, none, none);
}
