/*
 * Measures and lays out a dimension between a first entity and a straight curve, working from one
 * reference point on the first entity and the unit direction of the curve. SetTextPosition keeps
 * only how far along the curve the label lies, and ComputeGeometry derives the four stored points
 * from a label point. Update repeats that step from the kept offset after the entities have moved.
 * Ids and the first entity's type outlive the pointers, which are null in a copy until
 * RecoverPointersFromIds has run.
 */
#include "skc/impl/skc_DimDist.h"

#include <cmath>

#include "skc/impl/skc_DimObl.h"
#include "skc/impl/skc_Geom.h"
#include "skc/impl/skc_Sketch.h"
#include "skc/impl/skc_Vertex.h"

using skc_DimGeom::Unit;

skc_DimDist::skc_DimDist(skc_Entity& first, skc_Geom& second, const gsl_Point& label, bool reference)
    : m_EntId1(first.GetID()),
      m_EntId2(second.GetID()),
      m_EntityType1(first.DynTypeId()),
      m_First(&first),
      m_Second(&second) {
    SetReference(reference);
    SetValue(Measure());
    SetTextPosition(label);
}

skc_DimDist::skc_DimDist(const skc_DimDist& other)
    : skc_Dim(other),
      m_EntId1(other.m_EntId1),
      m_EntId2(other.m_EntId2),
      m_EntityType1(other.m_EntityType1),
      m_Start1(other.m_Start1),
      m_End1(other.m_End1),
      m_Start2(other.m_Start2),
      m_End2(other.m_End2),
      m_ClassUid(other.m_ClassUid) {}

skc_DimDist::~skc_DimDist() = default;

skc_Entity* skc_DimDist::GetEntity(int index) const {
    return index == 0 ? m_First : index == 1 ? static_cast<skc_Entity*>(m_Second) : nullptr;
}

// Decided from the stored type, not from m_First, because RecoverPointersFromIds and RemapIds need
// the answer while the pointer may still be null.
bool skc_DimDist::FirstIsVertex() const { return m_EntityType1 == skc_Vertex::TypeId(); }

void skc_DimDist::RecoverPointersFromIds(skc_Sketch& sketch) {
    if (FirstIsVertex())
        m_First = sketch.GetVertex(m_EntId1);
    else
        m_First = sketch.GetGeom(m_EntId1);
    m_Second = sketch.GetGeom(m_EntId2);
}

void skc_DimDist::RemapIds(const omi_IntTable<int>& geomMap, const omi_IntTable<int>& vertexMap) {
    // Vertices and curves are numbered in separate tables, so the first id must be looked up in
    // the table of its own kind. An id without an entry stays as it is.
    if (const int* id = (FirstIsVertex() ? vertexMap : geomMap).Find(m_EntId1)) m_EntId1 = *id;
    if (const int* id = geomMap.Find(m_EntId2)) m_EntId2 = *id;
}

bool skc_DimDist::AddToDcm(skc_Sketch& sketch) {
    if (!m_First || !m_Second) return false;
    return AddRelation(sketch, m_First->GetDcmNode(), m_Second->GetDcmNode());
}

gsl_Point skc_DimDist::FirstPoint() const {
    if (!m_First) return gsl_Point();
    if (auto* v = dynamic_cast<const skc_Vertex*>(m_First)) return v->Coords();
    return m_First->GetMidPoint();
}

gsl_Vector skc_DimDist::CurveDirection() const { return m_Second ? Unit(m_Second->GetDirection()) : gsl_Vector(); }

double skc_DimDist::Measure() const {
    if (!m_First || !m_Second) return 0.0;
    const gsl_Point e = FirstPoint();
    const gsl_Point foot = e.ProjectOn(m_Second->GetMidPoint(), CurveDirection());
    return e.GetDistance(foot);
}

void skc_DimDist::SetTextPosition(const gsl_Point& point) {
    if (!m_First || !m_Second) return;
    const gsl_Vector u = CurveDirection();
    // The offset is signed: it is negative when the label lies behind the midpoint as seen along
    // u.
    SetTextOffset(gsl_Vector(m_Second->GetMidPoint(), point).Dot(u));
    ComputeGeometry(point);
}

void skc_DimDist::ComputeGeometry(const gsl_Point& label) {
    const gsl_Vector u = CurveDirection();
    // Callers must have checked both entities. For a curve along x with midpoint (0, 0), a vertex
    // at (2, 5) and a label at (7, 3), the ends are (7, 5) and (7, 0): the dimension line stands
    // square to the curve, and the value is 5.
    m_End1 = label.ProjectOn(FirstPoint(), u);
    m_End2 = label.ProjectOn(m_Second->GetMidPoint(), u);
    if (FirstIsVertex())
        m_Start1 = FirstPoint();
    else
        m_Start1 = skc_DimGeom::ExtensionStart(dynamic_cast<const skc_Geom*>(m_First), m_End1);
    m_Start2 = skc_DimGeom::ExtensionStart(m_Second, m_End2);
}

void skc_DimDist::GetLeaderPoints(double size, gsl_Point& end1, gsl_Point& end2, gsl_Point& anchor, int& code) const {
    skc_ParallelLeader(size, m_Start1, m_End1, m_End2, CurveDirection(), end1, end2, anchor, code);
}

bool skc_DimDist::GetExtensionLines(double size, gsl_Point& p1, gsl_Point& p2, gsl_Point& p3, gsl_Point& p4) const {
    skc_ParallelExtensions(size, m_Start1, m_End1, m_Start2, m_End2, p1, p2, p3, p4);
    return true;
}

namespace {
bool AnyVertexMoved(skc_Geom* curve) {
    for (int i = 0; i < curve->NmrVertices(); ++i)
        if (const skc_Vertex* v = curve->ConstGetVertex(i); v && v->GetMovedFlag()) return true;
    return false;
}
}  // namespace

bool skc_DimDist::NeedsUpdate() const {
    if (!m_First || !m_Second) return false;
    if (m_First->GetMovedFlag()) return true;
    // A first curve also counts as changed when one of its vertices moved; for a vertex the cast
    // gives null and this test drops out.
    if (auto* g = dynamic_cast<skc_Geom*>(m_First); g && AnyVertexMoved(g)) return true;
    return m_Second->GetMovedFlag() || AnyVertexMoved(m_Second);
}

void skc_DimDist::Update() {
    if (!m_First || !m_Second) return;
    // A point on the curve itself will do as label, since ComputeGeometry uses only its position
    // along the curve.
    ComputeGeometry(m_Second->GetMidPoint() + CurveDirection() * GetTextOffset());
    if (IsReference()) SetValue(Measure());
}

atr_String skc_DimDist::FormatLabel(const cow_String& number) const {
    return FillLabel("%s\\@sketch distance dimension", "( %s )\\@sketch distance dimension", number);
}
