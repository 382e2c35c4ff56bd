#pragma once
// Sketches built by hand the way the geometry and dimension factories build them: vertices and
// lines added to the sketch and to its solver, lines registered as owners of their vertices,
// constraints added and handed to the solver; and a test-only dimension (a fixed distance
// between two vertices) for what the sketch does with dimensions.
#include <gtest/gtest.h>

#include "skc/impl/skc_Arc.h"
#include "skc/impl/skc_Circle.h"
#include "skc/impl/skc_Constraint.h"
#include "skc/impl/skc_ConstructionCircle.h"
#include "skc/impl/skc_ConstructionLine.h"
#include "skc/impl/skc_Dim.h"
#include "skc/impl/skc_Line.h"
#include "skc/impl/skc_Sketch.h"
#include "skc/impl/skc_Vertex.h"

namespace skc_test {

inline skc_Vertex* AddVertex(skc_Sketch& s, double x, double y, skc_DrawType type = skc_DrawType::FG) {
    auto* v = new skc_Vertex(gsl_Point(x, y, 0.0));
    v->SetDrawType(type);
    EXPECT_TRUE(s.AddVertex(v));
    v->AddToDcm(s);
    return v;
}

inline skc_Line* AddLine(skc_Sketch& s, skc_Vertex* a, skc_Vertex* b) {
    auto* l = new skc_Line(*a, *b);
    EXPECT_TRUE(s.AddGeom(l));
    a->AddOwner(l->GetID(), l);
    b->AddOwner(l->GetID(), l);
    l->AddToDcm(s);
    return l;
}

// A curve added as the geometry factory adds it: to the sketch, as owner of its vertices, to
// the solver.
template <class G>
G* AddCurve(skc_Sketch& s, G* g) {
    EXPECT_TRUE(s.AddGeom(g));
    for (int i = 0; i < g->NmrVertices(); ++i)
        if (skc_Vertex* v = g->GetVertex(i)) v->AddOwner(g->GetID(), g);
    g->AddToDcm(s);
    return g;
}

inline skc_ConstructionLine* AddConstructionLine(skc_Sketch& s, gsl_Point p, gsl_Point q) {
    auto* l = new skc_ConstructionLine(p, q);
    EXPECT_TRUE(s.AddGeom(l));
    l->AddToDcm(s);
    return l;
}

inline skc_Constraint* Constrain(skc_Sketch& s, skc_Constraint* c) {
    EXPECT_TRUE(s.AddConstraint(c));
    EXPECT_TRUE(c->AddToDcm(s)) << "constraint " << c->GetID() << " refused";
    return c;
}

inline skc_Constraint* Constrain(skc_Sketch& s, skc_Entity* a, skc_Entity* b, skc_ConstraintType type,
                                 bool internal = false) {
    auto* c = new skc_Constraint(a, b, type);
    c->SetInternal(internal);
    return Constrain(s, c);
}

// A rectangle as the geometry factory makes it: corners v[0..3] counter-clockwise from
// (x0, y0), sides l[i] from v[i] to v[i+1], the eight internal coincidences of corners and sides
// and four perpendiculars.
struct Rectangle {
    skc_Vertex* v[4];
    skc_Line* l[4];
};

inline Rectangle AddRectangle(skc_Sketch& s, const gsl_Point corners[4]) {
    Rectangle r{};
    for (int i = 0; i < 4; ++i) r.v[i] = AddVertex(s, corners[i].X(), corners[i].Y());
    for (int i = 0; i < 4; ++i) r.l[i] = AddLine(s, r.v[i], r.v[(i + 1) % 4]);
    for (int i = 0; i < 4; ++i) {
        Constrain(s, r.v[i], r.l[i], skc_ConstraintType::COINCIDENT, true);
        Constrain(s, r.v[(i + 1) % 4], r.l[i], skc_ConstraintType::COINCIDENT, true);
    }
    for (int i = 0; i < 4; ++i) Constrain(s, r.l[i], r.l[(i + 1) % 4], skc_ConstraintType::PERPENDICULAR);
    return r;
}

// A driving distance between two vertices (the solver's distance kind 0).
class TestDistance : public skc_Dim {
public:
    TestDistance(skc_Vertex* a, skc_Vertex* b, double value) : m_A(a), m_B(b), m_IdA(a->GetID()), m_IdB(b->GetID()) {
        SetValue(value);
    }
    int NmrEntities() const override { return 2; }
    skc_Entity* GetEntity(int i) const override { return i == 0 ? m_A : i == 1 ? m_B : nullptr; }
    skc_Dim* Clone() const override { return new TestDistance(*this); }
    void RecoverPointersFromIds(skc_Sketch& s) override {
        m_A = s.GetVertex(m_IdA);
        m_B = s.GetVertex(m_IdB);
    }
    bool AddToDcm(skc_Sketch& s) override {
        if (!s.GetDcmSystem()) return false;
        SetDcmNode(DCM_add_d(s.GetDcmSystem(), static_cast<skc_Relation*>(this), m_A->GetDcmNode(), m_B->GetDcmNode()));
        return GetDcmNode() != nullptr;
    }
    void RemapIds(const omi_IntTable<int>&, const omi_IntTable<int>&) override {}
    void GetLeaderPoints(double, gsl_Point&, gsl_Point&, gsl_Point&, int&) const override {}
    bool GetExtensionLines(double, gsl_Point&, gsl_Point&, gsl_Point&, gsl_Point&) const override { return false; }
    void SetTextPosition(const gsl_Point&) override {}
    atr_String FormatLabel(const cow_String& number) const override { return atr_String(number); }
    bool NeedsUpdate() const override { return m_A->GetMovedFlag() || m_B->GetMovedFlag(); }
    void Update() override { ++updates; }
    int updates = 0;

private:
    TestDistance(const TestDistance& o) : skc_Dim(o), m_IdA(o.m_IdA), m_IdB(o.m_IdB) {}
    skc_Vertex* m_A = nullptr;
    skc_Vertex* m_B = nullptr;
    int m_IdA, m_IdB;
};

inline double Angle(const skc_Vertex* a, const skc_Vertex* corner, const skc_Vertex* b) {
    const gsl_Vector u(corner->Coords(), a->Coords()), w(corner->Coords(), b->Coords());
    return u.AngleWith(w);
}

}  // namespace skc_test
