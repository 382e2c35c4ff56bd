#pragma once
// skc_SymbolPainter: draws each geometric constraint as a small mark beside what it constrains.
// Sizes are in screen pixels, converted at the mark's position so marks keep their size when the
// view zooms; several marks on one entity are spread apart in steps of 5 pixels, in the order
// the display lists recorded them after the load.
#include "app/gsl/gsl_Point.h"
#include "app/gsl/gsl_Vector.h"

class gdr_Renderer;
class skc_Constraint;
class skc_Entity;
class skc_PDO;

class skc_SymbolPainter {
public:
    explicit skc_SymbolPainter(skc_PDO* owner) : m_Owner(owner) {}

    void DrawConstraint(gdr_Renderer& renderer, const skc_Constraint& constraint);
    // Two strokes 4 px long along the unit vector d, 2 px apart across it, centred on P.
    void DrawParallelMark(gdr_Renderer& renderer, const gsl_Point& p, gsl_Vector d);
    // The closed strip P, P + a, P + a + b, P + b, P.
    void DrawRightAngle(gdr_Renderer& renderer, const gsl_Point& p, const gsl_Vector& a, const gsl_Vector& b);

private:
    enum class List { AlongCurve, AlongX };
    // P moved by 5 px per symbol recorded before this one on the entity, along d.
    gsl_Point Spread(const gdr_Renderer& renderer, int entityId, int constraintId, gsl_Point p, double dx, double dy,
                     List list) const;
    void Record(int entityId, int constraintId, List list);
    void DrawFixed(gdr_Renderer& renderer, const skc_Constraint& c);
    void DrawLetter(gdr_Renderer& renderer, const skc_Constraint& c, const char* key, double offset);
    void DrawTangent(gdr_Renderer& renderer, const skc_Constraint& c);
    void DrawPerpendicular(gdr_Renderer& renderer, const skc_Constraint& c);
    void DrawEqualDistance(gdr_Renderer& renderer, const skc_Constraint& c);
    void DrawEqualRadius(gdr_Renderer& renderer, const skc_Constraint& c);
    gsl_Point MarkerAnchor(const gdr_Renderer& renderer, const gsl_Point& p, const gsl_Point& at) const;

    skc_PDO* m_Owner;
};
