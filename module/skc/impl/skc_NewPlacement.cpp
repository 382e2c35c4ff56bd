/*
 * Brings one sketch of a feature back in step with the model geometry it refers to, and reads and
 * writes the placement that names this sketch. Regenerate finds the sketch by id, refreshes its
 * reference vertices, then its reference curves, then line directions and spline parameters, and
 * evaluates the sketch last, so the evaluation sees only refreshed input. Points and directions of
 * a reference curve pass through two matrices in a fixed order: the transform of the reference's
 * instance, then the inverse of the sketch's own transform. The stored form is the base class, the
 * offset and the sketch id.
 */
#include "skc/impl/skc_NewPlacement.h"

#include <cmath>

#include "aci/impl/aci_Handles.h"
#include "aci/impl/aci_caxEdgeBuild.h"
#include "aci/impl/aci_caxModeling.h"
#include "aci/impl/aci_caxWire.h"
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/ddb/DDB_DeepCopy.h"
#include "app/ftr/ftr_Feature.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/gsl/gsl_References.h"
#include "app/gsl/gsl_Util.h"
#include "cax/impl/cax_EntityList.h"
#include "cax/impl/cax_GslConvert.h"
#include "app/nex/nex_DynamicCast.h"
#include "dtm/ftr/impl/dtmF_StLine.h"
#include "geu/impl/geu_GeomDescriptor.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_VertexGI.h"
#include "gmu/impl/gmu_Feature.h"
#include "gmu/impl/gmu_StLine.h"
#include "skc/impl/skc_Arc.h"
#include "skc/impl/skc_Circle.h"
#include "skc/impl/skc_Constraint.h"
#include "skc/impl/skc_ConstructionLine.h"
#include "skc/impl/skc_Ellipse.h"
#include "skc/impl/skc_Functions.h"
#include "skc/impl/skc_Line.h"
#include "skc/impl/skc_Nurb.h"
#include "skc/impl/skc_Sketch.h"
#include "skc/impl/skc_Spline.h"
#include "skc/impl/skc_Vertex.h"

namespace {

// Reading, writing and the class metadata share these two handles, so ordinal and name stay equal
// in all three. Changing either one changes the stored form.
const cls_FieldHandle kOffset(0, "_offset");
const cls_FieldHandle kSketchId(1, "_sketch_id");

// The values of gml_CoedgeGI::Type() that SuitsEdge tells apart.
constexpr int kStraightEdge = 1;
constexpr int kEllipticalEdge = 2;

// Applies t first and m second; swapping them gives another point unless the matrices commute.
// Dropping z projects along the sketch's normal: with both matrices the identity, (1, 2, 5)
// becomes (1, 2, 0).
gsl_Point InSketch(const gsl_Point& p, const gsl_Matrix& t, const gsl_Matrix& m) {
    gsl_Point q = m.Transform(t.Transform(p));
    return gsl_Point(q.X(), q.Y(), 0.0);
}

// Whether the curve is of a kind that can follow a model edge of that curve type; edge types
// other than straight and elliptical are not tested.
bool SuitsEdge(const skc_Geom& curve, int edgeType) {
    if (edgeType == kStraightEdge) return dynamic_cast<const skc_Line*>(&curve) != nullptr;
    // An elliptical edge may be followed by an arc, a circle, an ellipse or a NURB. A spline that
    // is not a skc_Nurb fails here, since skc_Nurb is the derived class.
    if (edgeType == kEllipticalEdge)
        return dynamic_cast<const skc_Arc*>(&curve) || dynamic_cast<const skc_Circle*>(&curve) ||
               dynamic_cast<const skc_Ellipse*>(&curve) || dynamic_cast<const skc_Nurb*>(&curve);
    return true;
}

// Whether the edge, moved by t, lies in a plane whose normal is the sketch's. The test runs on
// a copy, which goes with the wire the test makes.
bool InPlaneOfSketch(const cax_EDGE& edge, const gsl_Matrix& t, const gsl_Vector& sketchNormal) {
    cax_EDGE source = edge;
    cax_EDGE copy{nullptr};
    if (cax_Edge_Copy(&source, 0, &copy) != 0 || !copy.edge) return false;
    cax_Transform ct = GslToCax(t);
    // Only t is applied, not the inverse sketch transform, because the normal it is compared with
    // is the z axis of the sketch's placement and so not in sketch coordinates.
    cax_Edge_Transform(&copy, &ct);
    cax_ENTITY_LIST list = cax_CreateEntityList(1);
    list.items[0] = CaxEntity(copy).entity;
    cax_Vector normal{0, 0, 0};
    cax_BODY wire{nullptr};
    const bool planar = cax_Wire_CoplanarWires(&list, &normal, &wire) == 0;
    if (wire.body) cax_Modeling_Delete(&wire);
    cax_ClearEntityList(&list);
    const gsl_Vector n = CaxToGsl(normal);
    // The normal starts as zero, and one no longer than the tolerance gives false. ReprojectNurb
    // then takes the projecting path instead of moving the edge.
    return planar && n.Length() > gsl_Util::GetTolerance() && sketchNormal.IsParallel(n, 1e-5);
}

// The NURB takes the model edge again: moved into the sketch when the edge lies in a plane
// parallel to the sketch's, projected onto the sketch plane otherwise. The model's own edge is
// never changed or deleted; false when no edge results.
bool ReprojectNurb(const skc_Sketch& sketch, skc_Nurb& nurb, const gml_CoedgeGI& coedge, const gsl_Matrix& t,
                   const gsl_Matrix& m) {
    cax_EDGE k = coedge.GetCaxEdge();
    if (!k.edge) return false;
    const gsl_Matrix& place = *sketch.RigidTransform();
    cax_Transform ct = GslToCax(t), cm = GslToCax(m);
    const bool parallel = InPlaneOfSketch(k, t, place.NewZAxis());
    // The edge cut to its parameter range is preferred. When no cut can be made the whole edge
    // serves instead, so a failed cut does not by itself make the method fail.
    cax_EDGE cut{nullptr};
    const bool isCut = cax_Edge_SubsetSplineCurveToEdgeParamRange(&k, &cut) == 0 && cut.edge;
    cax_EDGE made{nullptr};
    // The transforms change an edge in place, so this branch works on the cut or on a fresh copy,
    // not on the model's edge. If either transform fails the half-moved edge is deleted and the
    // method answers false.
    if (parallel) {
        if (isCut)
            made = cut;
        else if (cax_Edge_Copy(&k, 0, &made) != 0)
            made.edge = nullptr;
        if (made.edge && (cax_Edge_Transform(&made, &ct) != 0 || cax_Edge_Transform(&made, &cm) != 0)) {
            cax_Edge_Delete(&made);
            made.edge = nullptr;
        }
    } else {
        // The projection writes its result to a separate edge, so the source needs no copy. The
        // cut is then only an intermediate and is deleted whether or not the projection succeeded;
        // k belongs to the model and stays.
        cax_EDGE source = isCut ? cut : k;
        cax_Point origin = GslToCax(place.NewOrigin());
        cax_Vector normal = GslToCax(place.NewZAxis());
        if (cax_Edge_ProjectToPlane(&source, &origin, &normal, &ct, &cm, &made) != 0) made.edge = nullptr;
        if (isCut) cax_Edge_Delete(&cut);
    }
    if (!made.edge) return false;
    return nurb.SetEdge(made);
}

// The ellipse takes the model edge's axes, ratio and sense as they show in the sketch; false
// (nothing changed) when the axes fall along the sketch's normal or no longer show
// perpendicular.
bool ReorientEllipse(const skc_Sketch& sketch, skc_Ellipse& ellipse, const gml_CoedgeGI& coedge, const gsl_Matrix& t,
                     const gsl_Matrix& m) {
    const double tol = gsl_Util::GetTolerance();
    const gml_VertexGI* first = coedge.StartVertex();
    const gml_VertexGI* last = coedge.EndVertex();
    if (!first || !last) return false;
    gsl_Point a, b;
    first->GetCoords(a);
    last->GetCoords(b);
    gsl_Vector tangent;
    coedge.EvaluateTangent(tangent, coedge.EvaluateParameter(a));
    // The tangent is evaluated at the start point in the edge's own coordinates and only then
    // transformed, since the parameter comes from the untransformed point.
    tangent = m.Transform(t.Transform(tangent));
    const gsl_Point A = InSketch(a, t, m), B = InSketch(b, t, m);
    gsl_Vector J, N;
    gsl_Point C;
    double ratio = 0.0;
    if (!coedge.MajorAxis(J) || !coedge.ArcNormal(N) || !coedge.ArcCenter(C) || !coedge.RadiusRatio(ratio))
        return false;
    const gsl_Vector minor = N.Cross(J);
    const gsl_Vector normal = sketch.RigidTransform()->NewZAxis();
    if (normal.IsParallel(J, 1e-5) || normal.IsParallel(minor, 1e-5) || ratio < tol || J.Length() < tol) return false;
    // The minor axis gets its true length before projection: a major axis of length 4 with ratio
    // 0.5 gives a minor axis of length 2. Both axes are then projected as end points relative to
    // the projected centre.
    const gsl_Vector I = minor.NormalizedCopy() * (J.Length() * ratio);
    const gsl_Point c = InSketch(C, t, m);
    const gsl_Vector major(c, InSketch(C + J, t, m));
    const gsl_Vector other(c, InSketch(C + I, t, m));
    // The projected axes can serve as ellipse axes only while they stay perpendicular. The bound
    // is on the dot product itself, so it is not an angle and tightens as the axes get longer.
    if (major.Length() < tol || other.Length() < tol || std::fabs(major.Dot(other)) > tol) return false;
    bool clockwise = true;
    // The sign of (A - B) x tangent gives the sense. For A (1, 0), B (0, 1) and tangent (0, 1) the
    // side is 1, so the ellipse runs counterclockwise. When both ends coincide, as on a closed
    // edge, or the side is within tolerance, the sense stays clockwise.
    if (!A.IsOn(B)) {
        const double side = (A.X() - B.X()) * tangent.GetY() - (A.Y() - B.Y()) * tangent.GetX();
        if (std::fabs(side) >= tol) clockwise = side < 0;
    }
    // The setters run only after every check has passed, so a false result leaves the ellipse as
    // it was.
    ellipse.SetMajorAxis(major);
    ellipse.SetRadiusRatio(other.Length() / major.Length());
    ellipse.SetClockwise(clockwise);
    return true;
}

}  // namespace

// m_Uid is left out of the initialisers on purpose of identity: the copy gets a
// default-constructed id, while the offset is copied as a whole.
skc_NewPlacement::skc_NewPlacement(const skc_NewPlacement& other)
    : gml_BasePlacement(other), m_Offset(other.m_Offset), m_SketchId(other.m_SketchId) {}

// A sketch id absent from the record reads as 0. The base part and the offset are each read
// through a visitor of their own.
skc_NewPlacement::skc_NewPlacement(const cls_ReadVisitor& visitor)
    : gml_BasePlacement(cls_ReadVisitor(visitor)),
      m_Offset(cls_ReadVisitor(visitor, kOffset)),
      m_SketchId(visitor.Read(kSketchId, 0u)),
      m_Uid(visitor.GetUid()) {}

skc_NewPlacement::~skc_NewPlacement() = default;

gml_BasePlacement* skc_NewPlacement::DeepCopy() const {
    return static_cast<gml_BasePlacement*>(
        static_cast<skc_NewPlacement*>(DDB_DeepCopyPtr(this, DynTypeId())));
}

void skc_NewPlacement::DBWrite(const cls_WriteVisitor& visitor) const {
    // When StartWrite answers false nothing further is written, neither the base part nor the
    // fields.
    if (!visitor.StartWrite(TypeId(), m_Uid)) return;
    {
        // Each nested visitor lives in its own block, so it is destroyed before the next part of
        // the record begins.
        cls_WriteVisitor base(visitor, gml_BasePlacement::TypeId());
        gml_BasePlacement::DBWrite(base);
    }
    {
        cls_WriteVisitor offset(visitor, kOffset);
        m_Offset.DBWrite(offset);
    }
    visitor.Write(kSketchId, m_SketchId);
}

void skc_NewPlacement::BuildClassMetadata(cls_ClassRegistrar& r) {
    r.AddClassMD(new cls_TypeAdapter<skc_NewPlacement>("skc_NewPlacement", TypeId(), 822, nullptr,
                                                       gml_BasePlacement::TypeId()))
        .AddAttribute(kOffset, 15, gsl_PersistentVector::TypeId(), 0)
        .AddAttribute(kSketchId, 7, 1, 0);
}

skc_Sketch* skc_NewPlacement::GetSketch(ftr_Feature* feature) const {
    if (!feature) return nullptr;
    // A feature of another class trips the asserting cast; only a null feature is answered quietly
    // with null.
    const gmu_Feature& f = nex_dynamicCastRef<gmu_Feature>(*feature, "skc/impl/skc_NewPlacement", 520);
    gml_BaseSketch* sketch = nullptr;
    if (f.GetProfileSketch() && f.GetProfileSketch()->GetID() == m_SketchId)
        sketch = f.GetProfileSketch();
    else if (f.GetPathSketch() && f.GetPathSketch()->GetID() == m_SketchId)
        sketch = f.GetPathSketch();
    else
        sketch = f.GetSketchWithId(m_SketchId);
    return dynamic_cast<skc_Sketch*>(sketch);
}

bool skc_NewPlacement::Regenerate(ftr_Feature* feature, ftr_FeatureList* features) {
    skc_Sketch* sketch = GetSketch(feature);
    // Without its sketch there is nothing to place: the feature and its parents stay as they are.
    if (!sketch) return false;
    // Either branch runs before any reference is refreshed.
    if (feature->InCreateMode())
        sketch->DeleteUnusedReferences(0);
    else
        sketch->DeleteDcmData();
    // The parents are collected anew: the non-permanent ones go here, and each reference that
    // regenerates adds its owner below. A reference that fails adds none.
    feature->ClearNonPermanentParents();
    const gsl_Matrix toSketch = sketch->GetInverseTransform();

    for (int id : sketch->GetReferenceVertexIds()) {
        skc_Vertex* v = sketch->GetVertex(id);
        gsl_Dot* dot = v ? const_cast<gsl_Dot*>(v->GetReferenceDot()) : nullptr;
        if (!dot) continue;
        // A failed vertex is marked and keeps its old coordinates, and the loop goes on. Such a
        // failure does not by itself make Regenerate answer false.
        if (!dot->Regenerate(features)) {
            v->SetOK(false);
            continue;
        }
        feature->AppendParentID(dot->OwnerId(), false);
        v->SetOK(true);
        gsl_Point p = toSketch.Transform(dot->GetPoint());
        v->UpdatePoint(gsl_Point(p.X(), p.Y(), 0.0));
        v->SetMovedFlag(true);
    }

    for (int id : sketch->GetReferenceGeomIds()) {
        skc_Geom* c = sketch->GetGeom(id);
        gsl_StLine* ref = c ? const_cast<gsl_StLine*>(c->GetReferenceGeom()) : nullptr;
        if (!ref) continue;
        if (!features || !ref->Regenerate(features)) {
            c->SetOK(false);
            continue;
        }
        // The owner becomes a parent before the curve is checked against the edge, so a feature
        // whose edge no longer suits the curve is still recorded.
        feature->AppendParentID(ref->OwnerFeatID(), false);
        const gsl_Matrix t = features->ConstEvaluatedRep().GetTransform(ref->InstanceId());
        if (const auto* edgeRef = dynamic_cast<const gmu_StLine*>(ref)) {
            const gml_CoedgeGI* edge = edgeRef->GetEdge();
            if (!edge) continue;
            if (!SuitsEdge(*c, edge->Type())) {
                c->SetOK(false);
                continue;
            }
            if (auto* nurb = dynamic_cast<skc_Nurb*>(c)) {
                if (!ReprojectNurb(*sketch, *nurb, *edge, t, toSketch)) nurb->SetOK(false);
            } else if (auto* ellipse = dynamic_cast<skc_Ellipse*>(c)) {
                if (!ReorientEllipse(*sketch, *ellipse, *edge, t, toSketch)) ellipse->SetOK(false);
            }
        } else if (dynamic_cast<const dtmF_StLine*>(ref)) {
            auto* line = dynamic_cast<skc_ConstructionLine*>(c);
            if (!line) {
                c->SetOK(false);
                continue;
            }
            const gsl_Point p = InSketch(ref->PointOn(), t, toSketch);
            // The direction is carried over as a second point, so both matrices act on it in full.
            gsl_Point q = InSketch(ref->PointOn() + ref->Direction(), t, toSketch);
            // An axis normal to the sketch plane shows as its point: drawn upwards through it.
            if (p.IsOn(q)) q = gsl_Point(p.X(), p.Y() + 1.0, 0.0);
            line->SetPoints(p, q);
        }
    }

    UpdateReferenceLines(*sketch);
    if (geu_GeomDescriptor::GetOverRideIndex()) UpdateSplineHelpParameters(*sketch);
    // Both answers are taken before DeleteDcmData, which runs on success and on failure alike.
    // IsOverdefined is asked only after a successful evaluation.
    const bool ok = sketch->Evaluate(skc_FullEvaluation);
    const bool over = ok && sketch->IsOverdefined();
    sketch->DeleteDcmData();
    return ok && !over;
}

void skc_NewPlacement::UpdateReferenceLines(skc_Sketch& sketch) {
    for (int id : sketch.GetGeomIds(true)) {
        auto* line = dynamic_cast<skc_Line*>(sketch.GetGeom(id));
        if (!line) continue;
        const skc_Vertex* a = line->GetVertex1();
        const skc_Vertex* b = line->GetVertex2();
        if ((a && a->IsReferenceVertex()) || (b && b->IsReferenceVertex())) line->UpdateDirection();
    }
}

void skc_NewPlacement::UpdateSplineHelpParameters(skc_Sketch& sketch) {
    for (int id : sketch.GetConstraintIds(true)) {
        skc_Constraint* c = sketch.GetConstraint(id);
        // A pair of help values that are both exactly -1.0 marks a constraint without help
        // parameters.
        if (!c || (c->GetHelp(0) == -1.0 && c->GetHelp(1) == -1.0)) continue;
        auto* s1 = dynamic_cast<skc_Spline*>(c->GetEntity(0));
        auto* s2 = dynamic_cast<skc_Spline*>(c->GetEntity(1));
        skc_Spline* spline = s1 ? s1 : s2;
        const skc_Entity* other = s1 ? c->GetEntity(1) : c->GetEntity(0);
        if (!spline || !other) continue;
        // Help value 0 belongs to entity 0 and help value 1 to entity 1. If both entities are
        // splines the first is taken as own, and the second gets its value through 1 - own.
        const int own = s1 ? 0 : 1;
        if (const auto* vertex = dynamic_cast<const skc_Vertex*>(other)) {
            c->SetHelp(own, spline->GetParamAtPoint(vertex->Coords()));
        } else if (const auto* curve = dynamic_cast<const skc_Geom*>(other)) {
            gsl_Point ps, po;
            skc_FindClosestPoints(spline, curve, ps, po);
            c->SetHelp(own, spline->GetParamAtPoint(ps));
            if (const auto* otherSpline = dynamic_cast<const skc_Spline*>(curve))
                c->SetHelp(1 - own, otherSpline->GetParamAtPoint(po));
        }
    }
}
