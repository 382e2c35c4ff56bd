/*
 * Creates sketch curves from points or from a kernel edge. A typical creation first gets its
 * vertices from FindOrCreateVertex, then builds the curve on them and hands it to Finish, which
 * checks and registers it, and last adds the constraints that tie the vertices to the curve. Each
 * Found records whether its vertex is new, so that Rollback removes only what this creation made
 * and leaves reused vertices alone. CreateRectangle and CreateGeomFromEdge are built on top of
 * these creations.
 */
#include "skc/impl/skc_GeomFactory.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "aci/impl/aci_caxEdge.h"
#include "aci/impl/aci_caxEdgeBuild.h"
#include "cax/impl/cax_GslConvert.h"
#include "skc/impl/skc_Arc.h"
#include "skc/impl/skc_Circle.h"
#include "skc/impl/skc_ConstructionLine.h"
#include "skc/impl/skc_DimFactory.h"
#include "skc/impl/skc_Line.h"
#include "skc/impl/skc_Sketch.h"
#include "skc/impl/skc_Vertex.h"

// A normal vertex at the point is shared. A spot is not: a new vertex is made on top of it and,
// with tieSpot, held there by a coincidence, so the spot remains an object of its own. An empty
// Found means the sketch refused the vertex, and callers must test for that before they
// dereference it.
skc_GeomFactory::Found skc_GeomFactory::FindOrCreateVertex(const gsl_Point& point, skc_DrawType type,
                                                            bool tieSpot) {
    skc_Vertex* existing = m_Sketch->FindVertex(point, m_Search);
    if (existing && !existing->IsSpot()) return {existing, false};
    auto* v = new skc_Vertex(point);
    v->AddToDcm(*m_Sketch);
    v->SetDrawType(type);
    if (!m_Sketch->AddVertex(v)) {
        delete v;
        return {};
    }
    if (existing && tieSpot)
        skc_DimFactory(*m_Sketch).CreateConstraint(existing, v, skc_ConstraintType::COINCIDENT, false);
    return {v, true, existing};
}

// Takes over the curve: on refusal it is deleted and the new vertices are rolled back, so the
// caller must not touch its pointer after a negative id. A curve can arrive already not OK from
// its constructor, and then the duplicate search is skipped.
int skc_GeomFactory::Finish(skc_Geom* curve, const Found* found, int count, skc_DrawType type, bool checkDuplicate) {
    if (curve->IsOK() && checkDuplicate && m_Sketch->HasDuplicateGeom(curve)) {
        curve->SetOK(false);
        // Lets DuplicateFound tell a duplicate from other refusals; a later success in Finish does
        // not clear it.
        m_Duplicate = true;
    }
    if (!curve->IsOK() || !m_Sketch->AddGeom(curve)) {
        delete curve;
        return Rollback(found, count);
    }
    curve->SetDrawType(type);
    // Owners are recorded by curve id, so this has to follow AddGeom.
    for (int i = 0; i < curve->NmrVertices(); ++i)
        if (skc_Vertex* v = curve->GetVertex(i)) v->AddOwner(curve->GetID(), curve);
    curve->AddToDcm(*m_Sketch);
    return curve->GetID();
}

int skc_GeomFactory::Rollback(const Found* found, int count) {
    omi_BlkBitVect vertices, none;
    // Reused vertices and empty entries are passed over; with nothing new to delete, the sketch is
    // not touched.
    for (int i = 0; i < count; ++i)
        if (found[i].created && found[i].vertex) vertices.Set(found[i].vertex->GetID());
    if (!vertices.IsEmpty()) m_Sketch->Delete(none, vertices, none, none);
    return -1;
}

int skc_GeomFactory::CreateSpot(const gsl_Point& point, skc_DrawType type) {
    auto* v = new skc_Vertex(point);
    // Marked before it is added, and no search is made for a vertex already at the point.
    // FindOrCreateVertex later recognises the spot by this mark.
    v->SetSpot(true);
    if (!m_Sketch->AddVertex(v)) {
        delete v;
        return -1;
    }
    v->AddToDcm(*m_Sketch);
    v->SetDrawType(type);
    return v->GetID();
}

int skc_GeomFactory::CreateLine(const gsl_Point& p1, const gsl_Point& p2, skc_DrawType type, bool checkDuplicate) {
    const Found f[2] = {FindOrCreateVertex(p1, type), FindOrCreateVertex(p2, type)};
    // One vertex may exist while the other was refused; Rollback removes the one that was made.
    if (!f[0].vertex || !f[1].vertex) return Rollback(f, 2);
    auto* line = new skc_Line(*f[0].vertex, *f[1].vertex);
    const int id = Finish(line, f, 2, type, checkDuplicate);
    if (id < 0) return -1;
    skc_DimFactory d(*m_Sketch);
    d.CreateConstraint(f[0].vertex, line, skc_ConstraintType::COINCIDENT, true);
    d.CreateConstraint(f[1].vertex, line, skc_ConstraintType::COINCIDENT, true);
    return id;
}

// A construction line is defined by its points alone, so there are no vertices to find, tie or
// roll back.
int skc_GeomFactory::CreateConstructionLine(const gsl_Point& p1, const gsl_Point& p2) {
    auto* line = new skc_ConstructionLine(p1, p2);
    if (!m_Sketch->AddGeom(line)) {
        delete line;
        return -1;
    }
    line->AddToDcm(*m_Sketch);
    return line->GetID();
}

int skc_GeomFactory::CreateCircle(const gsl_Point& centre, const gsl_Point& start, skc_DrawType type,
                                  bool checkDuplicate) {
    const Found f[2] = {FindOrCreateVertex(centre, type), FindOrCreateVertex(start, type)};
    if (!f[0].vertex || !f[1].vertex) return Rollback(f, 2);
    auto* circle = new skc_Circle(*f[0].vertex, *f[1].vertex);
    const int id = Finish(circle, f, 2, type, checkDuplicate);
    if (id < 0) return -1;
    skc_DimFactory d(*m_Sketch);
    d.CreateConstraint(f[1].vertex, circle, skc_ConstraintType::COINCIDENT, true);
    // The start vertex lies on the circle, while the centre vertex is tied by concentricity.
    d.CreateConstraint(f[0].vertex, circle, skc_ConstraintType::CONCENTRIC, true);
    return id;
}

int skc_GeomFactory::CreateArcCSE(const gsl_Point& start, const gsl_Point& end, const gsl_Point& centre,
                                  bool anticlockwise, skc_DrawType type, bool checkDuplicate) {
    // The end vertex is made at the adjusted point, not the one passed in. With centre (0, 0),
    // start (5, 0) and end (0, 3) it lies at (0, 5), so both ends have the same radius.
    const gsl_Point onCircle = skc_Arc::GetEndPointUsingCenterAndStart(centre, start, end);
    const Found f[3] = {FindOrCreateVertex(start, type), FindOrCreateVertex(onCircle, type),
                        FindOrCreateVertex(centre, type)};
    if (!f[0].vertex || !f[1].vertex || !f[2].vertex) return Rollback(f, 3);
    auto* arc = new skc_Arc(*f[0].vertex, *f[1].vertex, *f[2].vertex, skc_ArcType::CENTERSTARTEND, anticlockwise);
    const int id = Finish(arc, f, 3, type, checkDuplicate);
    if (id < 0) return -1;
    skc_DimFactory d(*m_Sketch);
    d.CreateConstraint(f[0].vertex, arc, skc_ConstraintType::COINCIDENT, true);
    d.CreateConstraint(f[1].vertex, arc, skc_ConstraintType::COINCIDENT, true);
    d.CreateConstraint(f[2].vertex, arc, skc_ConstraintType::CONCENTRIC, true);
    return id;
}

int skc_GeomFactory::CreateArcThreePoints(const gsl_Point& p1, const gsl_Point& p2, const gsl_Point& p3,
                                          skc_DrawType type, bool checkDuplicate) {
    const Found f[3] = {FindOrCreateVertex(p1, type), FindOrCreateVertex(p2, type), FindOrCreateVertex(p3, type)};
    if (!f[0].vertex || !f[1].vertex || !f[2].vertex) return Rollback(f, 3);
    auto* arc = new skc_Arc(*f[0].vertex, *f[1].vertex, *f[2].vertex, skc_ArcType::THREEPOINTSARC, true);
    const int id = Finish(arc, f, 3, type, checkDuplicate);
    if (id < 0) return -1;
    skc_DimFactory d(*m_Sketch);
    // All three points lie on the arc here, so all get a coincidence; none is a centre.
    for (const Found& v : f) d.CreateConstraint(v.vertex, arc, skc_ConstraintType::COINCIDENT, true);
    return id;
}

bool skc_GeomFactory::CreateRectangle(const gsl_Point& p1, const gsl_Point& p2, double degrees) {
    // The slope of one pair of sides. The tangent has no usable value at a right angle, and a
    // rectangle turned by 90 degrees has the same side directions as one at 0, so slope 0 serves
    // for both.
    const double b = (degrees == 90.0 || degrees == -90.0) ? 0.0 : std::tan(degrees * std::numbers::pi / 180.0);
    const double x1 = p1.X(), y1 = p1.Y(), x2 = p2.X(), y2 = p2.Y();
    // p3 is the foot of p1 on the line of slope b through p2, and p4 below is the foot of p2 on
    // the parallel line through p1. With p1 (0, 0), p2 (4, 2) and 45 degrees, b is 1, p3 is (1,
    // -1) and p4 is (3, 3).
    const double x3 = (b * y1 + x1 + b * b * x2 - b * y2) / (1 + b * b);
    const gsl_Point p3(x3, y2 + b * (x3 - x2), 0);
    const double x4 = (b * y2 + x2 + b * b * x1 - b * y1) / (1 + b * b);
    const gsl_Point p4(x4, y1 + b * (x4 - x1), 0);
    // A corner falling on p1 means one pair of sides has no length, for example equal x values at
    // slope 0. This is tested before any line is made.
    if (p1 == p3 || p1 == p4) return false;
    const int ids[4] = {CreateLine(p1, p3, skc_DrawType::FG, false), CreateLine(p3, p2, skc_DrawType::FG, false),
                        CreateLine(p2, p4, skc_DrawType::FG, false), CreateLine(p4, p1, skc_DrawType::FG, false)};
    skc_Line* l[4];
    for (int i = 0; i < 4; ++i) {
        // A refused line has id -1, so its lookup is expected to give no line and end the
        // creation.
        l[i] = dynamic_cast<skc_Line*>(m_Sketch->GetGeom(ids[i]));
        if (!l[i]) return false;
    }
    // The lines run round the corners p1, p3, p2, p4, so the first and third together name all
    // four.
    skc_Vertex* a = l[0]->GetVertex1();
    skc_Vertex* bv = l[0]->GetVertex2();
    skc_Vertex* c = l[2]->GetVertex1();
    skc_Vertex* d = l[2]->GetVertex2();
    skc_DimFactory f(*m_Sketch);
    const std::pair<skc_Line*, skc_Vertex*> ties[8] = {{l[0], a}, {l[0], bv}, {l[1], bv}, {l[1], c},
                                                        {l[2], c}, {l[2], d}, {l[3], d}, {l[3], a}};
    for (const auto& [line, vertex] : ties) f.CreateConstraint(line, vertex, skc_ConstraintType::COINCIDENT, true);
    // The modulo closes the ring: the last pair is the fourth line with the first.
    for (int i = 0; i < 4; ++i) f.CreateConstraint(l[i], l[(i + 1) % 4], skc_ConstraintType::PERPENDICULAR, false);
    // At 0 degrees the second line, from p3 to p2, runs along x, so it alone is tied to the x
    // axis; the right angles carry that to the other sides.
    if (degrees == 0.0 && m_Sketch->X_AXIS())
        f.CreateConstraint(l[1], const_cast<skc_Geom*>(m_Sketch->X_AXIS()), skc_ConstraintType::HORIZONTAL, false);
    return true;
}

int skc_GeomFactory::CreateGeomFromEdge(cax_EDGE& edge, skc_DrawType type) {
    int kind = 0;
    cax_Point cs{}, ce{};
    if (cax_Edge_GetCurveType(&edge, &kind) != 0 || cax_Edge_GetStartPoint(&edge, &cs) != 0 ||
        cax_Edge_GetEndPoint(&edge, &ce) != 0)
        return -1;
    const gsl_Point s = CaxToGsl(cs), e = CaxToGsl(ce);
    if (kind == 1) return CreateLine(s, e, type, false);
    if (kind == 3) {
        // CreateNurb takes over the edge it is given, so it gets a separate piece and the caller
        // keeps its own edge. The piece is the used parameter range of the spline, or a plain copy
        // when that cannot be cut out.
        cax_EDGE piece{nullptr};
        if (cax_Edge_SubsetSplineCurveToEdgeParamRange(&edge, &piece) != 0 || !piece.edge) {
            piece = cax_EDGE{nullptr};
            if (cax_Edge_Copy(&edge, 0, &piece) != 0) piece = cax_EDGE{nullptr};
        }
        if (!piece.edge) return -1;
        return CreateNurb(s, e, piece, type, false);
    }
    if (kind != 2) return -1;
    double ratio = 0, a0 = 0, a1 = 0;
    cax_Point centre{}, mid{};
    cax_Vector major{}, normal{};
    if (cax_Edge_GetEllipseData(&edge, &ratio, &centre, &major, &normal, &a0, &a1) != 0) return -1;
    const gsl_Point c = CaxToGsl(centre);
    bool clockwise = false;
    if (!(s == e)) {
        if (cax_Edge_GetMidPoint(&edge, &mid) != 0) return -1;
        const gsl_Point m = CaxToGsl(mid);
        // The side of the chord on which the midpoint lies gives the direction. From (1, 0)
        // through (0, 1) to (-1, 0) the cross product is 2, so the arc is anticlockwise. A closed
        // edge has no chord and skips this.
        const double cross = (m.X() - s.X()) * (e.Y() - s.Y()) - (m.Y() - s.Y()) * (e.X() - s.X());
        clockwise = cross <= 0.0;
    }
    // A ratio of exactly 1 means equal radii, which is a circle or an arc; anything else is an
    // ellipse or a piece of one.
    if (ratio != 1.0) {
        if (s == e) return CreateEllipse(c, s, e, type, false);
        return CreateEllipticalArc(c, s, e, CaxToGsl(major), ratio, clockwise, type, false);
    }
    if (s == e) return CreateCircle(c, s, type, false);
    return CreateArcCSE(s, e, c, !clockwise, type, false);
}
