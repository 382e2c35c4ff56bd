// The regeneration of gmu_Dot: each method finds its entities again in the model of their
// instance and evaluates the point there, after the instance's transform.
#include <cmath>

#include "app/ftr/ftr_FeatureList.h"
#include "app/gsl/gsl_Functions.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/gsl/gsl_Segment.h"
#include "app/gsl/gsl_Util.h"
#include "brp/impl/brp_Utils.h"
#include "geu/impl/geu_EdgeDescriptor.h"
#include "geu/impl/geu_FaceDescriptor.h"
#include "geu/impl/geu_VtxDescriptor.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"
#include "gmu/impl/gmu_Dot.h"

namespace {

// The result can be null for an instance without a model, so callers test it before they look
// anything up.
const gml_GeometricModel* ModelOf(const ftr_FeatureList& list, unsigned instanceId) {
    return brp_ConstGetGM(&list.ConstEvaluatedRep(), instanceId);
}

// The point is taken by value because Transform works in place; the caller's own point stays in
// part space.
gsl_Point Moved(gsl_Point p, const ftr_FeatureList& list, unsigned instanceId) {
    return p.Transform(list.ConstEvaluatedRep().GetTransform(instanceId));
}

void Note(const char* text) { gmu_DebugNote("gmu_Dot", text); }

unsigned IndexOf(const gml_GeometricComponent* c) { return static_cast<unsigned>(c->GetGCIndex()); }

}  // namespace

// The helpers set the point only after their last check, so a failure leaves the old position. A
// null list or a method without a case fails in the same way.
bool gmu_Dot::Regenerate(const ftr_FeatureList* featureList) {
    bool ok = false;
    if (featureList) {
        switch (GetMethod()) {
            case 1: ok = RegenerateFromVertex(*featureList); break;
            case 3: ok = RegenerateFromEdge(*featureList, m_Param); break;
            case 4: ok = RegenerateFromFace(*featureList); break;
            case 7: ok = RegenerateFromIPVertexOntoEdge(*featureList); break;
            case 8: ok = RegenerateIPEdgeCenter(*featureList); break;
            // Method 9 is method 3 fixed at the halfway parameter; m_Param plays no part in it.
            case 9: ok = RegenerateFromEdge(*featureList, 0.5); break;
            default: break;
        }
    }
    if (!ok) Note("Regenerate failed");
    return ok;
}

bool gmu_Dot::RegenerateFromVertex(const ftr_FeatureList& list) {
    if (!m_Vtx) return false;
    const unsigned inst = m_Vtx->PartInst();
    const gml_GeometricModel* model = ModelOf(list, inst);
    if (!model) return false;
    // The search runs on the member itself, not on a copy, so what it refreshes in the descriptor
    // is there for the next regeneration.
    const gml_VertexGI* v = m_Vtx->FindEntity(model);
    if (!v) {
        Note("RegenerateFromVertex - couldn't find edge using GT");
        return false;
    }
    m_Vertex = v;
    gsl_Point p;
    v->GetCoords(p);
    SetPoint(Moved(p, list, inst));
    SetEntityId(IndexOf(v));
    return true;
}

bool gmu_Dot::RegenerateFromEdge(const ftr_FeatureList& list, double t) {
    if (!m_Edge1) return false;
    const unsigned inst = m_Edge1->PartInst();
    const gml_GeometricModel* model = ModelOf(list, inst);
    if (!model) return false;
    // The sense matters here because t is measured from the recorded start: 0.25 on a reversed
    // edge becomes 0.75, while 0.5 stays 0.5.
    bool reversed = false;
    const gml_CoedgeGI* e = m_Edge1->FindEdgeUnique(model, reversed, true, false);
    if (!e) {
        Note("RegenerateFromEdge - couldn't find coedge using GT");
        return false;
    }
    // An edge re-made against the recorded sense: the same place lies at the other end.
    const double u = reversed ? 1.0 - t : t;
    gsl_Point p;
    // The call needs this argument, but nothing here reads it afterwards.
    double param = 0.0;
    e->EvaluatePositionNormParam(p, param, u);
    SetPoint(Moved(p, list, inst));
    SetEntityId(IndexOf(e));
    return true;
}

bool gmu_Dot::RegenerateFromIPVertexOntoEdge(const ftr_FeatureList& list) {
    if (!m_Vtx || !m_Edge1) return false;
    // The vertex's instance supplies the model and the transform for the edge as well. The
    // interesting point constructor makes both descriptors from one instance id, which this relies
    // on.
    const unsigned inst = m_Vtx->PartInst();
    const gml_GeometricModel* model = ModelOf(list, inst);
    if (!model) return false;
    const gml_VertexGI* v = m_Vtx->FindEntity(model);
    if (!v) {
        Note("RegenerateFromIPVertexOntoEdge - couldn't find vert1 using GT");
        return false;
    }
    // The sense is ignored, since swapping the ends of the segment does not move the foot.
    bool reversed = false;
    const gml_CoedgeGI* e = m_Edge1->FindEdgeUnique(model, reversed, false, false);
    if (!e) {
        Note("RegenerateIPVertexOntoEdge - couldn't find coedge using GT");
        return false;
    }
    gsl_Point a, s, f;
    v->GetCoords(a);
    e->StartPoint(s);
    e->EndPoint(f);
    // All three points are moved before measuring, so the length test and the foot are already in
    // assembly space and the foot must not be transformed again.
    a = Moved(a, list, inst);
    s = Moved(s, list, inst);
    f = Moved(f, list, inst);
    // A segment of no length has no direction to project along.
    if (s.GetDistance(f) <= gsl_Util::GetTolerance()) return false;
    // Only the foot is wanted, not the returned distance. With the vertex at (3, 4, 0) and a
    // segment from (0, 0, 0) to (10, 0, 0), it is (3, 0, 0).
    gsl_Point foot;
    a.GetDistance(gsl_Segment(s, f), foot);
    SetPoint(foot);
    SetEntityId(IndexOf(e));
    return true;
}

bool gmu_Dot::RegenerateIPEdgeCenter(const ftr_FeatureList& list) {
    if (!m_Edge1) return false;
    const unsigned inst = m_Edge1->PartInst();
    const gml_GeometricModel* model = ModelOf(list, inst);
    if (!model) return false;
    bool reversed = false;
    const gml_CoedgeGI* e = m_Edge1->FindEdgeUnique(model, reversed, false, false);
    if (!e) {
        Note("RegenerateIPEdgeCenter - couldn't find coedge using GT");
        return false;
    }
    gsl_Point centre;
    if (e->IsComposite()) {
        // A virtual edge of several children has no one curve: the circle through three of its
        // points.
        gsl_Point range, p0, p1, p2;
        e->ParameterRange(range);
        // The samples lie at 0, 33 and 67 percent of the range, so 0 to 6 gives 0, 1.98 and 4.02.
        // The end is avoided because on a closed edge it coincides with the start, which would
        // leave only two distinct points.
        const double t0 = range.X(), span = range.Y() - range.X();
        e->EvaluatePosition(p0, t0);
        e->EvaluatePosition(p1, t0 + 0.33 * span);
        e->EvaluatePosition(p2, t0 + 0.67 * span);
        double radius = 0.0;
        gsl_Vector normal;
        if (!gsl_ComputeCircumCircle(p0, p1, p2, centre, radius, normal)) return false;
    } else {
        // On a circle or ellipse the parameters 0 and pi give opposite points, whose midpoint is
        // the centre. A circle of radius 2 about (5, 0, 0) in its plane gives, for example, (7, 0,
        // 0) and (3, 0, 0), and so (5, 0, 0).
        gsl_Point p0, p1;
        e->EvaluatePosition(p0, 0.0);
        e->EvaluatePosition(p1, 3.141592653589793);
        centre = gsl_Point(p0, p1);
    }
    SetPoint(Moved(centre, list, inst));
    SetEntityId(IndexOf(e));
    return true;
}

// Each edge is shifted within the face's plane by its distance, and the point is where the two
// shifted lines cross.
bool gmu_Dot::RegenerateFromFace(const ftr_FeatureList& list) {
    if (!m_Edge1 || !m_Edge2 || !m_Face) return false;
    const unsigned inst1 = m_Edge1->PartInst();
    const gml_GeometricModel* m1 = ModelOf(list, inst1);
    const gml_GeometricModel* m2 = ModelOf(list, m_Edge2->PartInst());
    const unsigned instF = m_Face->PartInst();
    const gml_GeometricModel* mF = ModelOf(list, instF);
    if (!m1 || !m2 || !mF) return false;
    const gml_CoedgeGI* c1 = m_Edge1->FindEntity(m1);
    if (!c1) return Note("RegenerateFromFace - couldn't find coedge using GT"), false;
    // The constructor's check covered the geometry of that time; a regenerated part may have a
    // curved edge or face in the same place.
    if (c1->Type() != 1) return Note("RegenerateFromFace - Selected Edge1 is not a straight Edge."), false;
    const gml_CoedgeGI* c2 = m_Edge2->FindEntity(m2);
    if (!c2) return Note("RegenerateFromFace - couldn't find coedge2 using GT"), false;
    if (c2->Type() != 1) return Note("RegenerateFromFace - Selected Edge2 is not a straight Edge."), false;
    const gml_FaceGI* face = m_Face->FindEntity(mF);
    if (!face) return Note("RegenerateFromFace - couldn't find face using GT"), false;
    if (face->Type() != 1) return Note("RegenerateFromFace - Selected Face was not a planar."), false;

    const gsl_Matrix faceTransform = list.ConstEvaluatedRep().GetTransform(instF);
    // This transform is applied to both edges, so edge 2 is expected to belong to the same
    // instance as edge 1.
    const gsl_Matrix edgeTransform = list.ConstEvaluatedRep().GetTransform(inst1);
    gsl_Point root;
    gsl_Vector n;
    face->GetPlaneSurfaceData(root, n);
    n = n.RotateAndTransform(faceTransform);
    gsl_Vector t1, t2;
    gsl_Point p1, p2;
    // Any parameter would do on a straight edge: the tangent is constant, and the point only has
    // to lie on the line.
    c1->EvaluateTangent(t1, 0.0);
    c2->EvaluateTangent(t2, 0.0);
    c1->EvaluatePosition(p1, 0.0);
    c2->EvaluatePosition(p2, 0.0);
    t1 = t1.RotateAndTransform(edgeTransform);
    t2 = t2.RotateAndTransform(edgeTransform);
    p1.Transform(edgeTransform);
    p2.Transform(edgeTransform);
    // Parallel lines have no single crossing, so this case has to leave before the intersection.
    if (t1.IsOn(t2)) return Note("RegenerateFromFace::Regenerate: edges are parallel"), false;
    // The cross product lies in the face's plane at right angles to the edge. Which side it points
    // to depends on the edge's direction, which is why the centroid is consulted below.
    const gsl_Vector k1 = n.Cross(t1);
    const gsl_Vector k2 = n.Cross(t2);

    // The stored distances stay as given: each regeneration orients working copies towards the
    // face's centroid, so that a second regeneration lands on the same point as the first.
    double d1 = m_D1, d2 = m_D2;
    if (m_FirstRegen) {
        gsl_Point c;
        gsl_Vector unused;
        face->GetCentroidAndNormal(c, unused, 1e-6);
        c.Transform(faceTransform);
        // With edge 1 along x through the origin and the normal along z, k1 points along y. A
        // centroid at y = -3 gives a negative product, so a distance of 2 becomes -2 and the line
        // moves to y = -2, the centroid's side.
        if ((c - p1).Dot(k1) < 0.0) d1 = -d1;
        if ((c - p2).Dot(k2) < 0.0) d2 = -d2;
    }
    // The directions are normalised so that the distances are true lengths. Edges along x and y
    // through the origin, distances 2 and 3 and a centroid at (5, 3, 0) give the lines y = 2 and x
    // = 3, which meet at (3, 2, 0).
    const gsl_Point q1 = p1 + k1.NormalizedCopy() * d1;
    const gsl_Point q2 = p2 + k2.NormalizedCopy() * d2;
    // The lines have a point and a direction but no ends, so they can cross beyond the extent of
    // the edges themselves.
    gsl_StLine l1, l2;
    l1.SetPointOn(q1);
    l1.SetDirection(t1);
    l2.SetPointOn(q2);
    l2.SetDirection(t2);
    gsl_Point hit;
    if (!l1.Intersect(l2, hit)) return false;
    SetPoint(hit);
    SetEntityId(IndexOf(face));
    return true;
}

bool gmu_Dot::CheckEdgesContainedInFace(const ftr_FeatureList* featureList) const {
    if (GetMethod() != gsl_DOT_FACE_TWO_EDGES || !featureList || !m_Edge1 || !m_Edge2 || !m_Face) return false;
    // This method is const and a search alters a descriptor, so it works on copies; the dot's own
    // descriptors change only when it regenerates.
    geu_EdgeDescriptor e1(*m_Edge1), e2(*m_Edge2);
    geu_FaceDescriptor f(*m_Face);
    const gml_GeometricModel* m1 = ModelOf(*featureList, e1.PartInst());
    const gml_GeometricModel* m2 = ModelOf(*featureList, e2.PartInst());
    const gml_GeometricModel* mF = ModelOf(*featureList, f.PartInst());
    if (!m1 || !m2 || !mF) return false;
    const gml_CoedgeGI* c1 = e1.FindEntity(m1);
    const gml_CoedgeGI* c2 = e2.FindEntity(m2);
    if (!c1 || !c2) return Note("RegenerateFromFace - couldn't find coedge using GT"), false;
    const gml_FaceGI* face = f.FindEntity(mF);
    if (!face) return Note("RegenerateFromFace - couldn't find face using GT"), false;
    const gml_CoedgeGI* partner = nullptr;
    if (!face->CommonEdge(*c1, partner) || !partner) return false;
    // Clearing the pointer keeps the partner found for edge 1 from making the test for edge 2
    // succeed.
    partner = nullptr;
    return face->CommonEdge(*c2, partner) && partner;
}
