/*
 * Computes the value, label place and drawing geometry of a dimension between two vertices along
 * one axis; A, B and Make hide which axis that is. SetTextPosition reduces a label point to a
 * shape and an offset, and PlaceText turns these back into a point from the current vertices, so
 * the label follows when they move. The ids are the lasting link: a copy has null vertex pointers
 * until RecoverPointersFromIds looks them up, so RemapIds must run before that call. While a
 * pointer is null, Measure gives 0 and the label stays where it is.
 */
#include "skc/impl/skc_DimAxial.h"

#include <algorithm>
#include <cmath>

#include "skc/impl/skc_Sketch.h"
#include "skc/impl/skc_Vertex.h"

skc_DimAxial::skc_DimAxial(int axis, skc_Vertex& first, skc_Vertex& second, const gsl_Point& label, bool reference)
    : m_Axis(axis), m_VertexId1(first.GetID()), m_VertexId2(second.GetID()), m_Vertex1(&first), m_Vertex2(&second) {
    SetReference(reference);
    SetValue(Measure());
    SetTextPosition(label);
}

skc_DimAxial::skc_DimAxial(const skc_DimAxial& other)
    : skc_Dim(other),
      m_Axis(other.m_Axis),
      m_VertexId1(other.m_VertexId1),
      m_VertexId2(other.m_VertexId2),
      m_Shape(other.m_Shape),
      m_TextPosition(other.m_TextPosition) {}

skc_DimAxial::~skc_DimAxial() = default;

skc_Entity* skc_DimAxial::GetEntity(int index) const {
    return index == 0 ? m_Vertex1 : index == 1 ? m_Vertex2 : nullptr;
}

void skc_DimAxial::RecoverPointersFromIds(skc_Sketch& sketch) {
    m_Vertex1 = sketch.GetVertex(m_VertexId1);
    m_Vertex2 = sketch.GetVertex(m_VertexId2);
}

void skc_DimAxial::RemapIds(const omi_IntTable<int>&, const omi_IntTable<int>& vertexMap) {
    if (const int* id = vertexMap.Find(m_VertexId1)) m_VertexId1 = *id;
    if (const int* id = vertexMap.Find(m_VertexId2)) m_VertexId2 = *id;
}

bool skc_DimAxial::AddToDcm(skc_Sketch& sketch) {
    if (!m_Vertex1 || !m_Vertex2) return false;
    return AddRelation(sketch, m_Vertex1->GetDcmNode(), m_Vertex2->GetDcmNode());
}

double skc_DimAxial::Measure() const {
    if (!m_Vertex1 || !m_Vertex2) return 0.0;
    return std::fabs(A(m_Vertex2->Coords()) - A(m_Vertex1->Coords()));
}

bool skc_DimAxial::FixedDirection(double out[2]) const {
    out[0] = m_Axis == 0 ? 1.0 : 0.0;
    out[1] = m_Axis == 0 ? 0.0 : 1.0;
    return true;
}

void skc_DimAxial::SetShapeValue(int shape) {
    // An unknown shape is ignored and the old one kept. The offset is not converted, so the same
    // number now counts from the base that belongs to the new shape.
    if (shape < 0 || shape > 2) return;
    m_Shape = shape;
    PlaceText();
}

void skc_DimAxial::SetTextPosition(const gsl_Point& point) {
    if (!m_Vertex1 || !m_Vertex2) return;
    // With b1 = 2 and b2 = 5, a label at 8 gives shape 0 and offset min(6, 3) = 3, which PlaceText
    // restores as 5 + 3. A label at 4 gives shape 2 and offset 4 - 2 = 2. A label level with a
    // vertex counts as between.
    const double b1 = B(m_Vertex1->Coords()), b2 = B(m_Vertex2->Coords()), pb = B(point);
    if (pb > b1 && pb > b2)
        m_Shape = 0;
    else if (pb < b1 && pb < b2)
        m_Shape = 1;
    else
        m_Shape = 2;
    double offset = 0.0;
    if (m_Shape == 0)
        offset = std::min(pb - b1, pb - b2);
    else if (m_Shape == 1)
        offset = std::min(b1 - pb, b2 - pb);
    else
        offset = pb - std::min(b1, b2);
    SetTextOffset(offset);
    PlaceText();
}

void skc_DimAxial::PlaceText() {
    if (!m_Vertex1 || !m_Vertex2) return;
    const gsl_Point& p1 = m_Vertex1->Coords();
    const gsl_Point& p2 = m_Vertex2->Coords();
    const double a = 0.5 * (A(p1) + A(p2));
    const double offset = GetTextOffset();
    double b = 0.0;
    if (m_Shape == 0)
        b = std::max(B(p1), B(p2)) + offset;
    else if (m_Shape == 1)
        b = std::min(B(p1), B(p2)) - offset;
    else
        b = std::min(B(p1), B(p2)) + offset;
    m_TextPosition = Make(a, b);
}

void skc_DimAxial::GetLeaderPoints(double size, gsl_Point& end1, gsl_Point& end2, gsl_Point& anchor, int& code) const {
    const double g = size / 3.0;
    const double a1 = m_Vertex1 ? A(m_Vertex1->Coords()) : 0.0;
    const double b1 = m_Vertex1 ? B(m_Vertex1->Coords()) : 0.0;
    const double a2 = m_Vertex2 ? A(m_Vertex2->Coords()) : 0.0;
    const double ta = A(m_TextPosition), tb = B(m_TextPosition);
    end1 = Make(a1, tb);
    end2 = Make(a2, tb);
    // The anchor goes a third of size past the dimension line, on the side facing away from the
    // first vertex; the second vertex has no say in it.
    anchor = Make(ta, tb - b1 > 0.0 ? tb + g : tb - g);
    code = GetPositionCode(m_TextPosition, Make(ta, b1));
}

bool skc_DimAxial::GetExtensionLines(double size, gsl_Point& p1, gsl_Point& p2, gsl_Point& p3, gsl_Point& p4) const {
    const double g = size / 3.0;
    const gsl_Point q1 = m_Vertex1 ? m_Vertex1->Coords() : gsl_Point();
    const gsl_Point q2 = m_Vertex2 ? m_Vertex2->Coords() : gsl_Point();
    const double tb = B(m_TextPosition);
    // Each vertex gets its own sign because the line may run between them. With B at 2 and 5, tb =
    // 4 and g = 1, the first extension runs from 3 to 5 and the second from 4 to 3: each starts g
    // off its vertex and ends g past the line.
    const double s1 = tb - B(q1) > 0.0 ? g : -g;
    const double s2 = tb - B(q2) > 0.0 ? g : -g;
    p1 = Make(A(q1), B(q1) + s1);
    p2 = Make(A(q1), tb + s1);
    p3 = Make(A(q2), tb + s2);
    p4 = Make(A(q2), B(q2) + s2);
    return true;
}

bool skc_DimAxial::NeedsUpdate() const {
    return (m_Vertex1 && m_Vertex1->GetMovedFlag()) || (m_Vertex2 && m_Vertex2->GetMovedFlag());
}

void skc_DimAxial::Update() {
    PlaceText();
    if (IsReference()) SetValue(Measure());
}
