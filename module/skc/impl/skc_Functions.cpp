/*
 * Answers geometric questions about sketch curves and vertices, and builds a new sketch with its
 * two axes. The kernel queries share one pattern: a curve makes a temporary bounded edge, the
 * kernel evaluates it, the answer is converted back to gsl points, and the edge is deleted and its
 * handle freed before returning. Result arguments are written only after the kernel reports
 * success, so a caller's points survive a refusal. The vertex queries work on ids collected in bit
 * vectors instead.
 */
#include "skc/impl/skc_Functions.h"

#include "aci/impl/aci_Handles.h"
#include "aci/impl/aci_caxBody.h"
#include "aci/impl/aci_caxCoedge.h"
#include "aci/impl/aci_caxEdge.h"
#include "aci/impl/aci_caxEdgeBuild.h"
#include "aci/impl/aci_caxModeling.h"
#include "aci/impl/aci_caxWire.h"
#include "app/mem/mem_Alloc.h"
#include "app/omi/omi_BlkBitVect.h"
#include "cax/impl/cax_GslConvert.h"
#include "skc/impl/skc_ConstructionLine.h"
#include "skc/impl/skc_DimFactory.h"
#include "skc/impl/skc_Geom.h"
#include "skc/impl/skc_Sketch.h"
#include "skc/impl/skc_Vertex.h"

skc_Vertex* skc_GetCommonVertex(const skc_Geom* a, const skc_Geom* b, const skc_Sketch* sketch) {
    if (!a || !b || !sketch) return nullptr;
    omi_BlkBitVect idsA, idsB;
    for (int i = 0; i < a->NmrVertices(); ++i)
        if (const skc_Vertex* v = a->ConstGetVertex(i)) idsA.Set(v->GetID());
    for (int i = 0; i < b->NmrVertices(); ++i)
        if (const skc_Vertex* v = b->ConstGetVertex(i)) idsB.Set(v->GetID());
    // The walk goes up through the ids, so curves with vertices {2, 5, 9} and {5, 9} give 5. The
    // vertex is then looked up in the sketch by id, not taken from either curve.
    for (int id = idsA.First(); id >= 0; id = idsA.Next(id))
        if (idsB.Test(id)) return const_cast<skc_Vertex*>(sketch->ConstGetVertex(id));
    return nullptr;
}

bool skc_GetPointFromArcLengthDistance(const skc_Geom* curve, const gsl_Point& start, double distance, bool percent,
                                       gsl_Point& result) {
    if (!curve) return false;
    cax_EDGE* edge = curve->MakeEdge(0);
    if (!edge) return false;
    double length = 0.0;
    cax_Edge_GetLength(edge, &length);
    if (length == 0.0 || length < distance) {
        cax_Edge_Delete(edge);
        mem_Free(edge);
        return false;
    }
    // The wire is made on a copy of the edge, so the edge goes in every case.
    cax_ENTITY item = CaxEntity(*edge);
    ENTITY* items[1] = {item.entity};
    cax_ENTITY_LIST edges{items, 1};
    cax_BODY wire{};
    const int made = cax_Wire_MakeWire(&edges, &wire, 1);
    cax_Edge_Delete(edge);
    mem_Free(edge);
    if (made != 0 || !wire.body) return false;
    bool ok = false;
    cax_ENTITY_LIST coedges{nullptr, 0};
    cax_Body_GetWireCoedges(&wire, &coedges);
    // One curve should give a wire of exactly one coedge; with any other count there is no single
    // start to measure from, and the answer stays false.
    if (coedges.count == 1) {
        cax_COEDGE coedge = CaxCoedgeFromEntity(coedges.items[0]);
        cax_Point from{};
        cax_Coedge_GetStartPoint(&coedge, &from);
        double d = distance;
        // The kernel measures from the coedge's own start, so a distance from the other end is
        // turned round. On a curve of length 10, 3 from the far end becomes 7, and 30 percent
        // becomes 70.
        if (!CaxToGsl(from).IsOn(start)) d = percent ? 100.0 - distance : length - distance;
        cax_Point p{};
        if (cax_Coedge_EvalPointAtDistance(&coedge, &p, d, 0.0, percent ? 1 : 0) == 0) {
            result = CaxToGsl(p);
            ok = true;
        }
    }
    // The list is cleared and the wire deleted whether or not the evaluation succeeded.
    cax_ClearEntityList(&coedges);
    cax_Modeling_Delete(&wire);
    return ok;
}

bool skc_IsVertexConnectedToSingleGeom(const skc_Vertex* vertex, const skc_Sketch* sketch) {
    if (!vertex || !sketch || vertex->NmrOwners() > 1) return false;
    omi_BlkBitVect found;
    sketch->FindVertex(vertex->Coords(), skc_NotBackground, found);
    // The search can find the vertex itself, so a single hit still counts as unconnected.
    return found.Count() < 2;
}

bool skc_FindClosestPoints(const skc_Geom* a, const skc_Geom* b, gsl_Point& pa, gsl_Point& pb) {
    if (!a || !b) return false;
    cax_EDGE* ea = a->MakeEdge(0);
    cax_EDGE* eb = b->MakeEdge(0);
    bool ok = false;
    if (ea && eb) {
        cax_Point qa{}, qb{};
        double d = 0.0;
        if (cax_Edge_EdgeEdgeDistance(ea, eb, &qa, &qb, &d) == 0) {
            pa = CaxToGsl(qa);
            pb = CaxToGsl(qb);
            ok = true;
        }
    }
    // Either edge may have been made without the other, so each is released on its own.
    for (cax_EDGE* e : {ea, eb}) {
        if (!e) continue;
        cax_Edge_Delete(e);
        mem_Free(e);
    }
    return ok;
}

skc_Sketch* skc_CreateSketchWithXYAxis(const gsl_Matrix* placement) {
    auto* sketch = new skc_Sketch(placement);
    const gsl_Point origin(0, 0, 0);
    skc_Geom* axes[2] = {new skc_ConstructionLine(origin, gsl_Point(20, 0, 0)),
                         new skc_ConstructionLine(origin, gsl_Point(0, 20, 0))};
    for (skc_Geom* axis : axes) {
        axis->SetInternal(true);
        sketch->AddGeom(axis);
        axis->AddToDcm(*sketch);
    }
    // The ids are read only after AddGeom has registered both axes.
    sketch->SetAxisIds(static_cast<unsigned>(axes[0]->GetID()), static_cast<unsigned>(axes[1]->GetID()));
    skc_DimFactory factory(*sketch);
    // The axes are fixed before the first evaluation, so the solver already holds them in place
    // there.
    for (skc_Geom* axis : axes) factory.CreateConstraint(axis, skc_ConstraintType::FIXED, false);
    sketch->Evaluate(skc_FullEvaluation);
    return sketch;
}
