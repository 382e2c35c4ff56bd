/*
 * Provides a construction circle that owns its centre and start point by value instead of
 * referring to sketch vertices. It can therefore be copied, transformed and measured without any
 * id recovery or null checks. Tangent, polyline, start angle and edge come from the skc_CircleGeom
 * functions, so they agree with those of an ordinary circle.
 */
#include "skc/impl/skc_ConstructionCircle.h"

#include <cmath>
#include <numbers>

#include "app/gsl/gsl_Matrix.h"
#include "app/gsl/gsl_Util.h"
#include "skc/impl/skc_Circle.h"

skc_ConstructionCircle::skc_ConstructionCircle(const gsl_Point& centre, const gsl_Point& start)
    : m_Centre(centre.X(), centre.Y(), 0.0), m_Start(start.X(), start.Y(), 0.0) {
    SetDrawType(skc_DrawType::CONS);
    SetOK(Radius() >= gsl_Util::GetTolerance());
}

skc_ConstructionCircle::skc_ConstructionCircle(const skc_ConstructionCircle& other)
    : skc_Geom(other), m_Centre(other.m_Centre), m_Start(other.m_Start), m_ClassUid(other.m_ClassUid) {}

skc_ConstructionCircle::~skc_ConstructionCircle() = default;

// Moving both points carries the start angle along with the circle; moving the centre alone would
// change its shape.
void skc_ConstructionCircle::ApplyTransform(const gsl_Matrix& transform) {
    m_Centre.Transform(transform);
    m_Start.Transform(transform);
    SetMovedFlag(true);
}

double skc_ConstructionCircle::StartAngle() const { return skc_CircleGeom::StartAngle(m_Centre, m_Start); }

// The point half a turn from the start: centre (1,1) and start (4,1) give (-2,1).
gsl_Point skc_ConstructionCircle::GetMidPoint() const {
    const double a = StartAngle() + std::numbers::pi, r = Radius();
    return gsl_Point(m_Centre.X() + r * std::cos(a), m_Centre.Y() + r * std::sin(a), 0.0);
}

double skc_ConstructionCircle::Length() const { return 2.0 * std::numbers::pi * Radius(); }

bool skc_ConstructionCircle::IsPointOn(const gsl_Point& point) const {
    return std::fabs(point.GetDistance(m_Centre) - Radius()) < gsl_Util::GetTolerance();
}

bool skc_ConstructionCircle::GetTangentAt(const gsl_Point& point, gsl_Vector& tangent) const {
    return skc_CircleGeom::Tangent(m_Centre, point, tangent);
}

int skc_ConstructionCircle::GetDisplayPoints(double* points, const skc_Sketch&) const {
    return skc_CircleGeom::DisplayPoints(m_Centre, m_Start, NmrDisplayPoints(), points);
}

cax_EDGE* skc_ConstructionCircle::MakeEdge(int) const { return skc_CircleGeom::Edge(m_Centre, m_Start); }

bool skc_ConstructionCircle::IsDegenerate() const { return Radius() <= gsl_Util::GetTolerance(); }

// Succeeds in every case, since the centre is a member and cannot be missing.
bool skc_ConstructionCircle::SolverCentre(gsl_Point& centre) const {
    centre = m_Centre;
    return true;
}

// The moved flag is raised here and not in SetRadius, so a direct SetRadius call leaves it alone.
void skc_ConstructionCircle::SetSolverRadius(double radius) {
    SetRadius(radius);
    SetMovedFlag(true);
}

void skc_ConstructionCircle::SetRadius(double radius) {
    const gsl_Vector d(m_Centre, m_Start);
    const gsl_Vector u = d.Length() == 0.0 ? gsl_Vector(1, 0, 0) : gsl_Vector(d.GetX(), d.GetY(), 0.0);
    m_Start = m_Centre + u * radius;
}
