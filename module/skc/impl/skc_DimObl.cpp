/*
 * Ties a distance dimension to two vertices, held both as ids and as pointers. The ids survive
 * copying, and RecoverPointersFromIds turns them back into pointers; until then measuring gives 0
 * and placing does nothing. A label position is reduced to one signed offset, from which
 * ComputeGeometry derives the display points that the leader and extension lines are drawn from.
 * After a vertex moves, Update has to run before those points are read.
 */
#include "skc/impl/skc_DimObl.h"

#include <cmath>

#include "skc/impl/skc_Sketch.h"
#include "skc/impl/skc_Vertex.h"

using skc_DimGeom::Unit;

skc_DimObl::skc_DimObl(skc_Vertex& first, skc_Vertex& second, const gsl_Point& label, bool reference)
    : m_VertexId1(first.GetID()), m_VertexId2(second.GetID()), m_Vertex1(&first), m_Vertex2(&second) {
    SetReference(reference);
    SetValue(Measure());
    SetTextPosition(label);
}

skc_DimObl::skc_DimObl(const skc_DimObl& other)
    : skc_Dim(other),
      m_VertexId1(other.m_VertexId1),
      m_VertexId2(other.m_VertexId2),
      m_Start1(other.m_Start1),
      m_End1(other.m_End1),
      m_Start2(other.m_Start2),
      m_End2(other.m_End2),
      m_ClassUid(other.m_ClassUid) {}

skc_DimObl::~skc_DimObl() = default;

skc_Entity* skc_DimObl::GetEntity(int index) const {
    return index == 0 ? m_Vertex1 : index == 1 ? m_Vertex2 : nullptr;
}

void skc_DimObl::RecoverPointersFromIds(skc_Sketch& sketch) {
    m_Vertex1 = sketch.GetVertex(m_VertexId1);
    m_Vertex2 = sketch.GetVertex(m_VertexId2);
}

void skc_DimObl::RemapIds(const omi_IntTable<int>&, const omi_IntTable<int>& vertexMap) {
    // An id absent from the map stays as it is. The pointers are not touched, so they match the
    // new ids only after RecoverPointersFromIds.
    if (const int* id = vertexMap.Find(m_VertexId1)) m_VertexId1 = *id;
    if (const int* id = vertexMap.Find(m_VertexId2)) m_VertexId2 = *id;
}

bool skc_DimObl::AddToDcm(skc_Sketch& sketch) {
    if (!m_Vertex1 || !m_Vertex2) return false;
    return AddRelation(sketch, m_Vertex1->GetDcmNode(), m_Vertex2->GetDcmNode());
}

double skc_DimObl::Measure() const {
    if (!m_Vertex1 || !m_Vertex2) return 0.0;
    return m_Vertex1->Coords().GetDistance(m_Vertex2->Coords());
}

void skc_DimObl::SetTextPosition(const gsl_Point& point) {
    if (!m_Vertex1 || !m_Vertex2) return;
    const gsl_Point& p1 = m_Vertex1->Coords();
    const gsl_Point& p2 = m_Vertex2->Coords();
    const gsl_Vector d = Unit(gsl_Vector(p1, p2));
    const gsl_Vector w(p1, point);
    // Distance from the line through the vertices, signed by the side of the point.
    const double cross = w.StoredX() * d.StoredY() - w.StoredY() * d.StoredX();
    // Without a direction the cross product is 0 for every label, so the distance from the first
    // vertex stands in.
    double offset = d.Length() == 0.0 ? w.Length() : std::abs(cross);
    // The sign matches the normal in ComputeGeometry: for vertices (0, 0) and (10, 0) and a label
    // at (3, 4), z is -40 and the offset -4; the normal (0, -1) times -4 then puts End1 at (0, 4),
    // level with the label.
    const double z = w.StoredX() * (p2.Y() - p1.Y()) - w.StoredY() * (p2.X() - p1.X());
    if (z < 0.0) offset = -offset;
    SetTextOffset(offset);
    ComputeGeometry();
}

void skc_DimObl::ComputeGeometry() {
    if (!m_Vertex1 || !m_Vertex2) return;
    const gsl_Point& p1 = m_Vertex1->Coords();
    const gsl_Point& p2 = m_Vertex2->Coords();
    const gsl_Vector d = Unit(gsl_Vector(p1, p2));
    const gsl_Vector n(d.StoredY(), -d.StoredX(), 0.0);
    const double offset = GetTextOffset();
    m_Start1 = p1;
    m_End1 = p1 + n * offset;
    m_Start2 = p2;
    m_End2 = p2 + n * offset;
}

void skc_ParallelLeader(double size, const gsl_Point& start1, const gsl_Point& end1, const gsl_Point& end2,
                        const gsl_Vector& along, gsl_Point& e1, gsl_Point& e2, gsl_Point& anchor, int& code) {
    (void)start1;
    const double g = size / 3.0;
    e1 = end1;
    e2 = end2;
    const gsl_Point m(end1, end2);
    anchor = m + along * g;
    // The code is taken from the direction of `along`, by way of a point 5 units behind m.
    code = skc_Dim::GetPositionCode(m, m - along * 5.0);
}

void skc_ParallelExtensions(double size, const gsl_Point& start1, const gsl_Point& end1, const gsl_Point& start2,
                            const gsl_Point& end2, gsl_Point& p1, gsl_Point& p2, gsl_Point& p3, gsl_Point& p4) {
    const double g = size / 3.0;
    // Each direction runs from the vertex to the dimension line, so the gap and the overshoot stay
    // right for either sign of the offset. With size 12 and an offset of 10 a line runs from 4 to
    // 14 units off its vertex. The second line is returned from its far end back.
    const gsl_Vector e = Unit(gsl_Vector(start1, end1));
    const gsl_Vector f = Unit(gsl_Vector(start2, end2));
    p1 = start1 + e * g;
    p2 = end1 + e * g;
    p3 = end2 + f * g;
    p4 = start2 + f * g;
}

void skc_DimObl::GetLeaderPoints(double size, gsl_Point& end1, gsl_Point& end2, gsl_Point& anchor, int& code) const {
    skc_ParallelLeader(size, m_Start1, m_End1, m_End2, Unit(gsl_Vector(m_Start1, m_End1)), end1, end2, anchor, code);
}

bool skc_DimObl::GetExtensionLines(double size, gsl_Point& p1, gsl_Point& p2, gsl_Point& p3, gsl_Point& p4) const {
    skc_ParallelExtensions(size, m_Start1, m_End1, m_Start2, m_End2, p1, p2, p3, p4);
    return true;
}

bool skc_DimObl::NeedsUpdate() const {
    return (m_Vertex1 && m_Vertex1->GetMovedFlag()) || (m_Vertex2 && m_Vertex2->GetMovedFlag());
}

void skc_DimObl::Update() {
    ComputeGeometry();
    // A driving dimension keeps its value, which the geometry has to meet; a reference one follows
    // the geometry.
    if (IsReference()) SetValue(Measure());
}

void skc_DimObl::Mirror() {
    SetTextOffset(-GetTextOffset());
    ComputeGeometry();
}

atr_String skc_DimObl::FormatLabel(const cow_String& number) const {
    return FillLabel("%s\\@sketch oblique dimension", "( %s )\\@sketch oblique dimension", number);
}
