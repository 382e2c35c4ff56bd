#pragma once
// Small sketches for the old-sketch tests: lines built on shared vertices the way the creation
// operations build them (vertices found or added, the line built on their points, added, owned).
#include <gtest/gtest.h>

#include "ske/impl/ske_Arc.h"
#include "ske/impl/ske_Circle.h"
#include "ske/impl/ske_Dim.h"
#include "ske/impl/ske_Geom.h"
#include "ske/impl/ske_Line.h"
#include "ske/impl/ske_SkVertex.h"
#include "ske/impl/ske_Sketch.h"

namespace ske_test {

// A vertex at p: the existing one there (taking one more use) or a new one.
inline ske_SkVertex* FindOrAdd(ske_Sketch& s, const gsl_Point& p, int handleType) {
    for (int i = 0; i < s.NmrVertices(); ++i)
        if (s.VertexAt(i)->Coords() == p) return s.VertexAt(i)->UseCountIncr(handleType);
    return s.AddVertex(p, handleType);
}

// A line from a to b on shared vertices, of the given draw type.
inline ske_Line* AddLine(ske_Sketch& s, const gsl_Point& a, const gsl_Point& b, DrawType type = FOREGROUND) {
    s.SetIdKind(type);
    ske_SkVertex* va = FindOrAdd(s, a, -1);
    ske_SkVertex* vb = FindOrAdd(s, b, -2);
    auto* line = new ske_Line(va->PointPtr(), vb->PointPtr());
    line->SetDrawType(type);
    s.AddGeom(line);
    va->SetOwner(line, 0);
    vb->SetOwner(line, 0);
    return line;
}

// An arc from a to b leaving a along d, on shared end vertices and a centre vertex of its own
// (handle type -3) that follows the derived centre.
inline ske_Arc* AddArc(ske_Sketch& s, const gsl_Point& a, const gsl_Point& b, const gsl_Vector& d) {
    s.SetIdKind(FOREGROUND);
    ske_SkVertex* va = FindOrAdd(s, a, -1);
    ske_SkVertex* vb = FindOrAdd(s, b, -2);
    auto* arc = new ske_Arc(va->PointPtr(), vb->PointPtr(), d);
    s.AddGeom(arc);
    va->SetOwner(arc, 0);
    vb->SetOwner(arc, 0);
    ske_SkVertex* vc = s.AddVertex(arc->Center(), -3);
    vc->SetOwner(arc, 0);
    arc->SetCenterPtPtr(vc->PointPtr());
    return arc;
}

// A circle about c through p on shared vertices (centre -1, point -2).
inline ske_Circle* AddCircle(ske_Sketch& s, const gsl_Point& c, const gsl_Point& p, DrawType type = FOREGROUND) {
    s.SetIdKind(type);
    ske_SkVertex* vc = FindOrAdd(s, c, -1);
    ske_SkVertex* vp = FindOrAdd(s, p, -2);
    auto* circle = new ske_Circle(vc->PointPtr(), vp->PointPtr());
    circle->SetDrawType(type);
    s.AddGeom(circle);
    vc->SetOwner(circle, 0);
    vp->SetOwner(circle, 0);
    return circle;
}

inline gsl_Point P(double x, double y) { return gsl_Point(x, y, 0.0); }

// A geometry kind of no sketch: for the assignment's kind checks.
class OtherKind : public ske_Geom {
public:
    bool IsDuplicateOf(const ske_Geom*) const override { return false; }
    int GetPolyline(double*) const override { return 0; }
    int NmrHandles() const override { return 0; }
    ske_SkVertex* GetHandle(int) const override { return nullptr; }
    bool PointTangent(const gsl_Point&, gsl_Vector&) const override { return false; }
    gsl_Point PointAtParam(double) const override { return m_P; }
    bool MoveStart(const gsl_Vector&) override { return false; }
    bool MoveEnd(const gsl_Vector&) override { return false; }
    bool Translate(const gsl_Vector&) override { return false; }
    bool Regenerate() override { return true; }
    const gsl_Point& Start() const override { return m_P; }
    const gsl_Point& End() const override { return m_P; }
    void Print(std::ostream&) const override {}
    std::uint32_t DynTypeId() const override { return (779u << 16) | 99u; }

private:
    gsl_Point m_P;
};

// A dimension that measures nothing: an entry for the tests of the sketch's dimension table.
class TableDim : public ske_Dim {
public:
    TableDim() : ske_Dim(nullptr, nullptr, nullptr, nullptr) {}
    bool OK() const override { return true; }
    atr_String ValueText(int) const override { return atr_String(); }
    gsl_Point& TextPoint() override { return m_P; }
    double TextAngle() const override { return 0.0; }
    double Value() const override { return 0.0; }
    bool ArrowDirection(const gsl_Point&, gsl_Vector&) override { return false; }
    void GetDimensionLine(double, gsl_Point&, gsl_Point&, gsl_Point&, int&) const override {}
    bool GetWitnessLines(double, gsl_Point&, gsl_Point&, gsl_Point&, gsl_Point&) const override { return false; }
    void Regenerate() override {}
    void Print(std::ostream&) const override {}
    std::uint32_t DynTypeId() const override { return (779u << 16) | 98u; }

private:
    gsl_Point m_P;
};

}  // namespace ske_test
