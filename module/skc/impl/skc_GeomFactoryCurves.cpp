// skc_GeomFactory: the creations beyond lines, circles and circular arcs: arcs from a tangent,
// construction circles, ellipses and elliptical arcs, NURBS curves and splines.
#include <vector>

#include "aci/impl/aci_caxEdge.h"
#include "aci/impl/aci_caxEdgeBuild.h"
#include "app/mem/mem_Alloc.h"
#include "cax/impl/cax_GslConvert.h"
#include "skc/impl/skc_Arc.h"
#include "skc/impl/skc_Constraint.h"
#include "skc/impl/skc_ConstructionCircle.h"
#include "skc/impl/skc_ConstructionLine.h"
#include "skc/impl/skc_DimFactory.h"
#include "skc/impl/skc_Ellipse.h"
#include "skc/impl/skc_GeomFactory.h"
#include "skc/impl/skc_Nurb.h"
#include "skc/impl/skc_Sketch.h"
#include "skc/impl/skc_Spline.h"
#include "skc/impl/skc_Vertex.h"

// The centre is worked out first because CreateArcCSE needs it. The direction flag starts as true,
// goes through the centre calculation and is then handed on with the centre, so both describe the
// same arc.
int skc_GeomFactory::CreateArcSE(const gsl_Point& start, const gsl_Point& end, const gsl_Vector& tangent,
                                 skc_DrawType type, bool checkDuplicate) {
    bool anticlockwise = true;
    const gsl_Point centre = skc_Arc::GetCenterUsingTwoPointsAndTangent(start, end, tangent, anticlockwise);
    return CreateArcCSE(start, end, centre, anticlockwise, type, checkDuplicate);
}

// The circle belongs to this method until AddGeom accepts it, hence the delete on refusal. It
// enters the solver only after it is in the sketch, and its id is read last.
int skc_GeomFactory::CreateConstructionCircle(const gsl_Point& centre, const gsl_Point& start) {
    auto* circle = new skc_ConstructionCircle(centre, start);
    if (!m_Sketch->AddGeom(circle)) {
        delete circle;
        return -1;
    }
    circle->AddToDcm(*m_Sketch);
    return circle->GetID();
}

int skc_GeomFactory::CreateEllipse(const gsl_Point& centre, const gsl_Point& start, const gsl_Point& third,
                                   skc_DrawType type, bool checkDuplicate) {
    // Slots are start, end, centre, while the skc_Ellipse constructor takes centre, start, end.
    // The two empty slots let Rollback receive all three entries however far the creation got.
    Found f[3] = {FindOrCreateVertex(start, type), {}, {}};
    // The end is always a vertex of its own, held on the start by a constraint, so that the
    // closed curve can be opened there later.
    if (f[0].vertex) {
        // FindOrCreateVertex is avoided here because a lookup at the same coordinates could hand
        // back the start vertex itself, and the curve would then have one vertex in both roles.
        auto* end = new skc_Vertex(start);
        end->AddToDcm(*m_Sketch);
        end->SetDrawType(type);
        if (m_Sketch->AddVertex(end))
            f[1] = {end, true, nullptr};
        else
            delete end;
    }
    if (f[1].vertex) f[2] = FindOrCreateVertex(centre, type);
    if (!f[0].vertex || !f[1].vertex || !f[2].vertex) return Rollback(f, 3);
    auto* ellipse = new skc_Ellipse(*f[2].vertex, *f[0].vertex, *f[1].vertex, third);
    // The constraints below wait for a valid id. When Finish refuses, neither the ellipse nor the
    // vertices are touched again here.
    const int id = Finish(ellipse, f, 3, type, checkDuplicate);
    if (id < 0) return -1;
    skc_DimFactory d(*m_Sketch);
    d.CreateConstraint(f[0].vertex, f[1].vertex, skc_ConstraintType::COINCIDENT, true);
    d.CreateConstraint(f[0].vertex, ellipse, skc_ConstraintType::COINCIDENT, true);
    d.CreateConstraint(f[1].vertex, ellipse, skc_ConstraintType::COINCIDENT, true);
    d.CreateConstraint(f[2].vertex, ellipse, skc_ConstraintType::CONCENTRIC, true);
    // A hidden line from the centre to the start keeps the major axis where it was drawn.
    const int axisId = CreateConstructionLine(centre, start);
    // The axis line is optional: if it could not be made, the lookup gives null, the three ties
    // are skipped and the ellipse is still returned.
    if (skc_Geom* axis = m_Sketch->GetGeom(axisId)) {
        axis->SetInternal(true);
        // Parallel alone would let the line drift sideways, so it is also tied to the start and
        // centre vertices. Together these make it follow the major axis through both points.
        d.CreateConstraint(axis, ellipse, skc_ConstraintType::PARALLEL, true);
        d.CreateConstraint(f[0].vertex, axis, skc_ConstraintType::COINCIDENT, true);
        d.CreateConstraint(f[2].vertex, axis, skc_ConstraintType::COINCIDENT, true);
    }
    return id;
}

int skc_GeomFactory::CreateEllipticalArc(const gsl_Point& centre, const gsl_Point& start, const gsl_Point& end,
                                         const gsl_Vector& majorAxis, double ratio, bool clockwise,
                                         skc_DrawType type, bool checkDuplicate) {
    // A braced list is evaluated left to right, so the vertices are looked up or made in the order
    // start, end, centre. Unlike CreateEllipse, the end is an ordinary lookup, and no hidden axis
    // line is added afterwards.
    const Found f[3] = {FindOrCreateVertex(start, type), FindOrCreateVertex(end, type),
                        FindOrCreateVertex(centre, type)};
    if (!f[0].vertex || !f[1].vertex || !f[2].vertex) return Rollback(f, 3);
    auto* ellipse = new skc_Ellipse(*f[2].vertex, *f[0].vertex, *f[1].vertex, majorAxis, ratio, clockwise);
    const int id = Finish(ellipse, f, 3, type, checkDuplicate);
    if (id < 0) return -1;
    skc_DimFactory d(*m_Sketch);
    d.CreateConstraint(f[0].vertex, ellipse, skc_ConstraintType::COINCIDENT, true);
    d.CreateConstraint(f[1].vertex, ellipse, skc_ConstraintType::COINCIDENT, true);
    d.CreateConstraint(f[2].vertex, ellipse, skc_ConstraintType::CONCENTRIC, true);
    return id;
}

namespace {

// Ties each vertex of a spline to it at the curve parameter where it lies. The parameters are
// read before the sketch re-evaluates, so that solving does not shift them.
std::vector<int> TieSplineVertices(skc_Sketch& sketch, skc_Spline& spline, bool automatic) {
    // One entry is stored per vertex index, with -1.0 filling the place of a missing vertex, so
    // that params[i] still belongs to vertex i in the second loop.
    std::vector<double> params;
    for (int i = 0; i < spline.NmrVertices(); ++i)
        params.push_back(spline.GetVertex(i) ? spline.GetParamAtPoint(spline.GetVertex(i)->GetMidPoint()) : -1.0);
    sketch.Evaluate(skc_ReEvaluation);
    // Missing vertices add nothing here, so this list can be shorter than the vertex count and its
    // positions are not vertex indices.
    std::vector<int> ids;
    skc_DimFactory d(sketch);
    for (int i = 0; i < spline.NmrVertices(); ++i)
        if (skc_Vertex* v = spline.GetVertex(i))
            ids.push_back(d.CreateConstraint(v, &spline, skc_ConstraintType::COINCIDENT, true, -1.0,
                                             params[static_cast<std::size_t>(i)], automatic));
    return ids;
}

}  // namespace

// Takes over the kernel edge whatever the outcome: it is deleted if an end vertex is missing and
// otherwise handed to the new curve. The caller must not delete it afterwards.
int skc_GeomFactory::CreateNurb(const gsl_Point& start, const gsl_Point& end, cax_EDGE& edge, skc_DrawType type,
                                bool checkDuplicate) {
    const Found f[2] = {FindOrCreateVertex(start, type), FindOrCreateVertex(end, type)};
    if (!f[0].vertex || !f[1].vertex) {
        if (edge.edge) cax_Edge_Delete(&edge);
        return Rollback(f, 2);
    }
    auto* nurb = new skc_Nurb(*f[0].vertex, *f[1].vertex, edge);
    edge = cax_EDGE{nullptr};  // the curve owns it now
    const int id = Finish(nurb, f, 2, type, checkDuplicate);
    if (id < 0) return -1;
    // The ties are marked automatic only while an evaluation lock is held on the sketch; with a
    // lock count of 0 they are ordinary constraints.
    TieSplineVertices(*m_Sketch, *nurb, m_Sketch->GetEvaluationLock() != 0);
    return id;
}

// Builds one kernel edge from all the points, then passes it to the overload above. Only the first
// and last points become sketch vertices: with 5 points, the middle 3 shape the edge but cannot be
// picked up as vertices later.
int skc_GeomFactory::CreateNurb(const gsl_Point* points, int count, skc_DrawType type, bool checkDuplicate) {
    if (!points || count < 2) return -1;
    std::vector<cax_Point> at;
    std::vector<cax_Point*> refs;
    at.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) at.push_back(GslToCax(points[i]));
    // The addresses are taken only once the vector is full, since a later growth of it would leave
    // the pointers dangling.
    for (cax_Point& p : at) refs.push_back(&p);
    cax_EDGE edge{nullptr};
    if (cax_Edge_CreateSpline(refs.data(), count, 0, &edge) != 0 || !edge.edge) return -1;
    return CreateNurb(points[0], points[count - 1], edge, type, checkDuplicate);
}

// Unlike CreateNurb from points, each point here gets a vertex of the spline, so 5 points give 5
// vertices, each tied to the curve. Fewer than 2 points are refused.
int skc_GeomFactory::CreateSpline(const gsl_Point* points, int count, skc_DrawType type, bool checkDuplicate) {
    if (!points || count < 2) return -1;
    std::vector<Found> f;
    for (int i = 0; i < count; ++i) {
        f.push_back(FindOrCreateVertex(points[i], type, false));
        // The failed entry is already in the list, so a failure at the third of 5 points rolls
        // back 3 entries.
        if (!f.back().vertex) return Rollback(f.data(), static_cast<int>(f.size()));
    }
    std::vector<skc_Vertex*> vertices;
    for (const Found& v : f) vertices.push_back(v.vertex);
    auto* spline = new skc_Spline(vertices.data(), count);
    const int id = Finish(spline, f.data(), count, type, checkDuplicate);
    if (id < 0) return -1;
    const std::vector<int> ties = TieSplineVertices(*m_Sketch, *spline, false);
    skc_DimFactory d(*m_Sketch);
    // Where the lookup also reported a spot for a point, that spot is tied to the vertex, after
    // the vertices have been tied to the curve.
    for (const Found& v : f)
        if (v.spot) d.CreateConstraint(v.spot, v.vertex, skc_ConstraintType::COINCIDENT, false);
    // The ties were created as not automatic and are switched over only now, after the spot
    // constraints exist. Ids that lead to no constraint are skipped.
    for (int tie : ties)
        if (skc_Constraint* c = m_Sketch->GetConstraint(tie)) c->SetAutoConstrain(true);
    return id;
}
