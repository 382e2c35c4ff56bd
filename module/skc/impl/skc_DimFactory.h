#pragma once
// skc_DimFactory: the one way dimensions, constraints and parameters enter a sketch. Each
// operation builds the relation, adds it to the sketch (which gives it its id) and to the
// sketch's solver, and answers the new id; a relation the sketch or the solver refuses is taken
// out again and -1 answered (its id is not reused). The factory checks no entity kinds: callers
// pass entities that suit the relation. Cheap: make one on the stack for each use.
#include "app/atr/atr_String.h"
#include "app/cow/cow_String.h"
#include "app/gsl/gsl_Point.h"
#include "skc/impl/skc_Enums.h"

class skc_Constraint;
class skc_Dim;
class skc_Entity;
class skc_Geom;
class skc_Sketch;
class skc_Vertex;

class skc_DimFactory {
public:
    explicit skc_DimFactory(skc_Sketch& sketch) : m_Sketch(sketch) {}

    int CreateObliqueDimension(skc_Vertex& first, skc_Vertex& second, const gsl_Point& label, bool reference);
    int CreateObliqueDimension(skc_Vertex& first, skc_Vertex& second, bool reference);
    int CreateHorizontalDimension(skc_Vertex& first, skc_Vertex& second, const gsl_Point& label, bool reference);
    int CreateVerticalDimension(skc_Vertex& first, skc_Vertex& second, const gsl_Point& label, bool reference);
    int CreateRadialDimension(skc_Geom& curve, const gsl_Point& label, skc_DimRadDimType type, bool reference);
    int CreateRadialDimension(skc_Geom& curve, skc_DimRadDimType type, bool reference);
    int CreateAngularDimension(skc_Geom& first, skc_Geom& second, const gsl_Point& label, bool reference);
    int CreateAngularDimension(skc_Geom& first, skc_Geom& second, bool reference);
    // A vertex is always the dimension's first entity, whichever place it is given in.
    int CreateDistanceDimension(skc_Entity& first, skc_Entity& second, const gsl_Point& label, bool reference);
    int CreateDistanceDimension(skc_Entity& first, skc_Entity& second, bool reference);

    // Help values of -1.0 for both mean none given: for a spline and another entity they are
    // then computed from where the two meet.
    int CreateConstraint(skc_Entity* first, skc_Entity* second, skc_ConstraintType type, bool internal,
                         double help1 = -1.0, double help2 = -1.0, bool automatic = false);
    int CreateConstraint(skc_Entity* entity, skc_ConstraintType type, bool internal);
    int CreateConstraint(skc_Entity* first, skc_Entity* second, skc_Entity* third, skc_ConstraintType type,
                         bool internal);
    int CreateEqualLengthConstraint(skc_Vertex* v1, skc_Vertex* v2, skc_Vertex* v3, skc_Vertex* v4, bool internal);

    // A parameter after the one named `after` (empty: first), driving the dimension the path
    // names. False with the reason in `message` when refused; nothing is left behind.
    bool AddParameter(const cow_String& name, const cow_String& after, const cow_String& dimensionPath,
                      const cow_String& expression, atr_String& message);

    // The default label positions.
    gsl_Point DefaultObliquePosition(const skc_Vertex& first, const skc_Vertex& second) const;
    gsl_Point DefaultRadialPosition(const skc_Geom& curve, skc_DimRadDimType type) const;
    gsl_Point DefaultAngularPosition(const skc_Geom& first, const skc_Geom& second) const;
    gsl_Point DefaultDistancePosition(const skc_Entity& first, const skc_Entity& second) const;

private:
    int Enter(skc_Dim* dimension);
    int Enter(skc_Constraint* constraint);
    double Grid() const;

    skc_Sketch& m_Sketch;
};
