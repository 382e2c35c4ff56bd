/*
 * Builds dimensions, constraints and parameters and enters them into one sketch and its solver,
 * undoing the first step when the second fails. The Create methods construct the relation and hand
 * it to Enter, which takes over the raw pointer and answers the id or -1. Overloads without a
 * label first ask the matching Default method for a position, about one grid step clear of the
 * geometry, and then call the overload with a label. AddParameter follows the same order of sketch
 * first and solver second, but checks the parameter beforehand and answers a bool.
 */
#include "skc/impl/skc_DimFactory.h"

#include <cmath>
#include <numbers>

#include "skc/impl/skc_Arc.h"
#include "skc/impl/skc_Circle.h"
#include "skc/impl/skc_Constraint.h"
#include "skc/impl/skc_ConstructionCircle.h"
#include "skc/impl/skc_ConstructionLine.h"
#include "skc/impl/skc_DimAng.h"
#include "skc/impl/skc_DimDist.h"
#include "skc/impl/skc_DimHor.h"
#include "skc/impl/skc_DimObl.h"
#include "skc/impl/skc_DimRad.h"
#include "skc/impl/skc_DimVer.h"
#include "skc/impl/skc_Ellipse.h"
#include "skc/impl/skc_Functions.h"
#include "skc/impl/skc_Line.h"
#include "skc/impl/skc_Parameter.h"
#include "skc/impl/skc_Sketch.h"
#include "skc/impl/skc_Spline.h"
#include "skc/impl/skc_Vertex.h"

namespace {

// Unit direction from p to q; zero when they coincide.
gsl_Vector UnitFrom(const gsl_Point& p, const gsl_Point& q) {
    gsl_Vector v(p, q);
    const double n = std::hypot(v.GetX(), v.GetY(), v.GetZ());
    // The test avoids a division by zero; callers that scale a zero result simply get no shift.
    return n > 0.0 ? gsl_Vector(v.GetX() / n, v.GetY() / n, v.GetZ() / n) : gsl_Vector(0, 0, 0);
}

gsl_Vector Unit(const gsl_Vector& v) {
    const double n = std::hypot(v.GetX(), v.GetY(), v.GetZ());
    return n > 0.0 ? gsl_Vector(v.GetX() / n, v.GetY() / n, v.GetZ() / n) : gsl_Vector(0, 0, 0);
}

gsl_Vector Scaled(const gsl_Vector& v, double f) { return gsl_Vector(v.GetX() * f, v.GetY() * f, v.GetZ() * f); }

// Whether p lies on the infinite line of a line or construction line.
bool OnInfiniteLine(const gsl_Point& p, const skc_Geom& line) {
    // A point lies on the line when it coincides with its own projection onto it.
    return p.IsOn(p.ProjectOn(line.GetMidPoint(), line.GetDirection()));
}

} // namespace

double skc_DimFactory::Grid() const { return m_Sketch.DisplayOptions()._gridSize; }

int skc_DimFactory::Enter(skc_Dim* dimension) {
    // Until the sketch accepts the dimension it belongs to this method, which must delete it.
    // Afterwards the sketch holds it, so a refusal by the solver has to go through DeleteDimension
    // and not a plain delete.
    if (!m_Sketch.AddDimension(dimension)) {
        delete dimension;
        return -1;
    }
    // Read only now, because the sketch assigns the id while adding. The local copy also means the
    // pointer is not needed once the dimension has been taken out again.
    const int id = dimension->GetID();
    if (!dimension->AddToDcm(m_Sketch)) {
        m_Sketch.DeleteDimension(id);
        return -1;
    }
    return id;
}

// Same ownership rule as for dimensions: delete before the sketch has accepted the constraint,
// DeleteConstraint after.
int skc_DimFactory::Enter(skc_Constraint* constraint) {
    if (!m_Sketch.AddConstraint(constraint)) {
        delete constraint;
        return -1;
    }
    const int id = constraint->GetID();
    if (!constraint->AddToDcm(m_Sketch)) {
        m_Sketch.DeleteConstraint(id);
        return -1;
    }
    return id;
}

int skc_DimFactory::CreateObliqueDimension(skc_Vertex& first, skc_Vertex& second, const gsl_Point& label,
                                           bool reference) {
    return Enter(new skc_DimObl(first, second, label, reference));
}

int skc_DimFactory::CreateObliqueDimension(skc_Vertex& first, skc_Vertex& second, bool reference) {
    return CreateObliqueDimension(first, second, DefaultObliquePosition(first, second), reference);
}

int skc_DimFactory::CreateHorizontalDimension(skc_Vertex& first, skc_Vertex& second, const gsl_Point& label,
                                              bool reference) {
    return Enter(new skc_DimHor(first, second, label, reference));
}

int skc_DimFactory::CreateVerticalDimension(skc_Vertex& first, skc_Vertex& second, const gsl_Point& label,
                                            bool reference) {
    return Enter(new skc_DimVer(first, second, label, reference));
}

int skc_DimFactory::CreateRadialDimension(skc_Geom& curve, const gsl_Point& label, skc_DimRadDimType type,
                                          bool reference) {
    return Enter(new skc_DimRad(curve, label, type, reference));
}

int skc_DimFactory::CreateRadialDimension(skc_Geom& curve, skc_DimRadDimType type, bool reference) {
    return CreateRadialDimension(curve, DefaultRadialPosition(curve, type), type, reference);
}

int skc_DimFactory::CreateAngularDimension(skc_Geom& first, skc_Geom& second, const gsl_Point& label,
                                           bool reference) {
    return Enter(new skc_DimAng(first, second, label, reference));
}

int skc_DimFactory::CreateAngularDimension(skc_Geom& first, skc_Geom& second, bool reference) {
    return CreateAngularDimension(first, second, DefaultAngularPosition(first, second), reference);
}

int skc_DimFactory::CreateDistanceDimension(skc_Entity& first, skc_Entity& second, const gsl_Point& label,
                                            bool reference) {
    skc_Entity* a = &first;
    skc_Entity* b = &second;
    // skc_DimDist wants the curve second, so a vertex given there changes places with the other
    // entity. Curve and vertex become vertex and curve; two curves keep their order. With two
    // vertices, b is still a vertex after the swap and the cast below gives null.
    if (b->DynTypeId() == skc_Vertex::TypeId()) std::swap(a, b);
    auto* curve = dynamic_cast<skc_Geom*>(b);
    if (!curve) return -1;  // two vertices: an oblique dimension's job
    return Enter(new skc_DimDist(*a, *curve, label, reference));
}

int skc_DimFactory::CreateDistanceDimension(skc_Entity& first, skc_Entity& second, bool reference) {
    return CreateDistanceDimension(first, second, DefaultDistancePosition(first, second), reference);
}

gsl_Point skc_DimFactory::DefaultObliquePosition(const skc_Vertex& first, const skc_Vertex& second) const {
    const gsl_Point m(first.Coords(), second.Coords());
    const gsl_Vector u = UnitFrom(first.Coords(), second.Coords());
    // The direction is turned a quarter clockwise: from (0, 0) to (10, 0) u is (1, 0) and the
    // label moves along (0, -1), to the right of the way from first to second. Coincident vertices
    // give a zero u and no shift.
    return m + Scaled(gsl_Vector(u.GetY(), -u.GetX(), 0.0), Grid());
}

gsl_Point skc_DimFactory::DefaultRadialPosition(const skc_Geom& curve, skc_DimRadDimType type) const {
    const double diagonal = std::cos(std::numbers::pi / 4);
    gsl_Point c;
    gsl_Vector d(diagonal, diagonal, 0.0);
    double r = 0.0;
    if (const auto* arc = dynamic_cast<const skc_Arc*>(&curve)) {
        c = arc->Center();
        // The sum of the two vectors from the centre to the ends gives the direction between them.
        // For a quarter arc with ends at (1, 0) and (0, 1) about the origin it is (1, 1), which
        // Unit shortens to length 1.
        const gsl_Vector toEnds =
            gsl_Vector(c, arc->GetVertex1()->Coords()) + gsl_Vector(c, arc->GetVertex2()->Coords());
        d = Unit(toEnds);
        r = arc->Radius();
    } else if (const auto* ellipse = dynamic_cast<const skc_Ellipse*>(&curve)) {
        c = ellipse->GetCenterVertex()->Coords();
        // The type matters only for an ellipse; every type other than MAJOR_RADIUS is placed by
        // the minor axis.
        const bool major = type == skc_DimRadDimType::MAJOR_RADIUS;
        r = major ? ellipse->MajorRadius() : ellipse->MinorRadius();
        d = Unit(major ? ellipse->GetMajorAxis(true) : ellipse->GetMinorAxis(true));
    } else if (const auto* circle = dynamic_cast<const skc_Circle*>(&curve)) {
        c = circle->GetCenterVertex()->Coords();
        r = circle->Radius();
    } else if (const auto* cc = dynamic_cast<const skc_ConstructionCircle*>(&curve)) {
        c = cc->GetCenterPoint();
        r = cc->Radius();
    } else {
        c = curve.GetMidPoint();
    }
    // The label lies one and a half grid steps outside the curve. A circle of radius 10 with a
    // grid of 4 puts it 16 from the centre along the diagonal. A curve of another kind has r = 0
    // and is placed relative to its midpoint.
    return c + Scaled(d, r + 1.5 * Grid());
}

gsl_Point skc_DimFactory::DefaultAngularPosition(const skc_Geom& first, const skc_Geom& second) const {
    gsl_Point a = first.GetMidPoint();
    gsl_Point b = second.GetMidPoint();
    // Collinear lines would put the label on both; it moves off along each line.
    const bool aOnSecond = OnInfiniteLine(a, second);
    const bool bOnFirst = OnInfiniteLine(b, first);
    // This also applies to lines that are not collinear but where one passes through the midpoint
    // of the other; then only the midpoint that lies on the other line is shifted.
    if (aOnSecond) a = a + Scaled(Unit(first.GetDirection()), Grid());
    if (bOnFirst) b = b + Scaled(Unit(second.GetDirection()), Grid());
    return gsl_Point(a, b);
}

gsl_Point skc_DimFactory::DefaultDistancePosition(const skc_Entity& first, const skc_Entity& second) const {
    const auto* v1 = dynamic_cast<const skc_Vertex*>(&first);
    const auto* v2 = dynamic_cast<const skc_Vertex*>(&second);
    const auto* g1 = dynamic_cast<const skc_Geom*>(&first);
    const auto* g2 = dynamic_cast<const skc_Geom*>(&second);
    gsl_Point p;
    gsl_Vector u(0, 0, 0);
    if (v1 && g2) {
        p = v1->Coords();
        u = Unit(g2->GetDirection());
    } else if (v2 && g1) {
        p = v2->Coords();
        u = Unit(g1->GetDirection());
    } else {
        const auto* l1 = dynamic_cast<const skc_Line*>(&first);
        const auto* l2 = dynamic_cast<const skc_Line*>(&second);
        // Of two lines the shorter is used, and the first when they are equally long. If only one
        // entity is a line, that one is used, whichever place it has.
        const skc_Line* line = l1 && l2 ? (l2->Length() < l1->Length() ? l2 : l1) : l1 ? l1 : l2;
        if (line) {
            p = line->GetVertex1()->Coords();
            // The direction runs from vertex 2 to vertex 1, so the step added below carries the
            // label past the vertex 1 end instead of back over the line.
            u = UnitFrom(line->GetVertex2()->Coords(), line->GetVertex1()->Coords());
        } else if (const auto* cl = dynamic_cast<const skc_ConstructionLine*>(&first)) {
            // No direction is set here, so u stays zero and the label sits on the midpoint.
            p = cl->GetMidPoint();
        }
    }
    // For two vertices no branch sets p or u and the result is a default point;
    // CreateDistanceDimension refuses that pair, so the position is not used.
    return p + Scaled(u, Grid());
}

int skc_DimFactory::CreateConstraint(skc_Entity* first, skc_Entity* second, skc_ConstraintType type, bool internal,
                                     double help1, double help2, bool automatic) {
    // Both values must be -1.0 for this to run; a single given value leaves both as passed. They
    // also stay at -1.0 when neither entity is a spline or the other one is null.
    if (help1 == -1.0 && help2 == -1.0) {
        auto* s1 = dynamic_cast<skc_Spline*>(first);
        auto* s2 = dynamic_cast<skc_Spline*>(second);
        skc_Spline* spline = s1 ? s1 : s2;
        skc_Entity* other = s1 ? second : first;
        if (spline && other) {
            // The references tie each result to its entity's place: with the spline second, own is
            // help2. If both are splines, the first is treated as the spline and the second as the
            // other, so both values get filled.
            double& own = s1 ? help1 : help2;
            double& theirs = s1 ? help2 : help1;
            if (const auto* vertex = dynamic_cast<const skc_Vertex*>(other)) {
                own = spline->GetParamAtPoint(vertex->Coords());
            } else if (const auto* curve = dynamic_cast<const skc_Geom*>(other)) {
                gsl_Point ps, po;  // a failed search leaves both at the origin
                skc_FindClosestPoints(spline, curve, ps, po);
                // The closest point lies on the spline side of the pair, and its parameter tells
                // the constraint where on the spline to hold.
                own = spline->GetParamAtPoint(ps);
                if (const auto* otherSpline = dynamic_cast<const skc_Spline*>(curve))
                    theirs = otherSpline->GetParamAtPoint(po);
            }
        }
    }
    auto* constraint = new skc_Constraint(first, second, type, help1, help2);
    constraint->SetInternal(internal);
    constraint->SetAutoConstrain(automatic);
    return Enter(constraint);
}

int skc_DimFactory::CreateConstraint(skc_Entity* entity, skc_ConstraintType type, bool internal) {
    auto* constraint = new skc_Constraint(entity, type);
    constraint->SetInternal(internal);
    return Enter(constraint);
}

int skc_DimFactory::CreateConstraint(skc_Entity* first, skc_Entity* second, skc_Entity* third,
                                     skc_ConstraintType type, bool internal) {
    auto* constraint = new skc_Constraint(first, second, third, type);
    constraint->SetInternal(internal);
    return Enter(constraint);
}

int skc_DimFactory::CreateEqualLengthConstraint(skc_Vertex* v1, skc_Vertex* v2, skc_Vertex* v3, skc_Vertex* v4,
                                                bool internal) {
    auto* constraint = new skc_Constraint(v1, v2, v3, v4);
    constraint->SetInternal(internal);
    return Enter(constraint);
}

bool skc_DimFactory::AddParameter(const cow_String& name, const cow_String& after, const cow_String& dimensionPath,
                                  const cow_String& expression, atr_String& message) {
    auto* parameter = new skc_Parameter(name, dimensionPath, expression, &m_Sketch);
    // Checked before the sketch sees the parameter, so a refusal needs only a delete, and IsValid
    // has the message to fill in.
    if (!parameter->IsValid(message)) {
        delete parameter;
        return false;
    }
    if (!m_Sketch.AddParameter(parameter, after)) {
        message = atr_String("Parameter cannot be added");
        delete parameter;
        return false;
    }
    skc_Dim* driven = parameter->GetDimension();
    // A reference dimension may have no solver node yet. It is added before the parameter, so that
    // the node can exist when the parameter itself goes to the solver.
    if (driven && driven->IsReference() && !driven->GetDcmNode()) driven->AddToDcm(m_Sketch);
    if (!parameter->AddToDcm(m_Sketch)) {
        // The sketch has accepted the parameter by now, so it must be removed through the sketch
        // and not deleted directly.
        m_Sketch.DeleteParameter(parameter);
        return false;
    }
    return true;
}
