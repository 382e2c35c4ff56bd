/*
 * Implements a straight sketch segment whose shape comes from its two vertices, together with
 * helpers that build a straight kernel edge and choose a tangent direction. Each vertex is held
 * both as an id and as a pointer: the ids survive copying, and after a copy the ids are remapped
 * where needed before the pointers are looked up from them. Length, midpoint, hit test and edges
 * read the vertices as they are now. The direction is stored separately, so it changes only
 * through a transform or an explicit recomputation. Most queries accept missing vertices and
 * return a neutral value.
 */
#include "skc/impl/skc_Line.h"

#include <cmath>

#include "aci/impl/aci_caxWire.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/gsl/gsl_Util.h"
#include "app/mem/mem_Alloc.h"
#include "cax/impl/cax_GslConvert.h"
#include "skc/impl/skc_Sketch.h"
#include "skc/impl/skc_Vertex.h"

skc_Line::skc_Line(skc_Vertex& start, skc_Vertex& end)
    : m_VertexId1(start.GetID()),
      m_VertexId2(end.GetID()),
      m_Vertex1(&start),
      m_Vertex2(&end),
      m_Direction(gsl_Vector(start.Coords(), end.Coords())) {
    SetOK(m_Direction.Length() > gsl_Util::GetTolerance());
}

skc_Line::skc_Line(const skc_Line& other)
    : skc_Geom(other),
      m_VertexId1(other.m_VertexId1),
      m_VertexId2(other.m_VertexId2),
      m_Direction(other.m_Direction),
      m_IsCenterLine(other.m_IsCenterLine),
      m_ClassUid(other.m_ClassUid) {}

skc_Line::~skc_Line() = default;

void skc_Line::ApplyTransform(const gsl_Matrix& transform) {
    m_Direction = transform.Transform(static_cast<const gsl_Vector&>(m_Direction));
    SetMovedFlag(true);
}

gsl_Point skc_Line::GetMidPoint() const {
    if (!m_Vertex1 || !m_Vertex2) return gsl_Point();
    return gsl_Point(m_Vertex1->Coords(), m_Vertex2->Coords());
}

// The segment and both of its vertices have to be well defined. Over-definition below works the
// other way round: any one of the three is enough.
bool skc_Line::IsWellDefined() const {
    return GetStatus() == skc_Status::WD && m_Vertex1 && m_Vertex1->GetStatus() == skc_Status::WD && m_Vertex2 &&
           m_Vertex2->GetStatus() == skc_Status::WD;
}

bool skc_Line::IsOverDefined() const {
    return GetStatus() == skc_Status::OD || (m_Vertex1 && m_Vertex1->GetStatus() == skc_Status::OD) ||
           (m_Vertex2 && m_Vertex2->GetStatus() == skc_Status::OD);
}

// A base result of 1 or -1 settles the matter. Otherwise only the crossed order is tested here, so
// a segment A-B matches B-A.
int skc_Line::CompareDuplicate(const skc_Geom& other) const {
    const int base = skc_Geom::CompareDuplicate(other);
    if (base == 1) return 1;
    if (base == -1) return 0;
    const skc_Vertex* a1 = m_Vertex1;
    const skc_Vertex* a2 = m_Vertex2;
    const skc_Vertex* b1 = other.ConstGetVertex(0);
    const skc_Vertex* b2 = other.ConstGetVertex(1);
    if (!a1 || !a2 || !b1 || !b2) return 0;
    return (*a1 == *b2 && *a2 == *b1) ? 1 : 0;
}

skc_Vertex* skc_Line::GetVertex(int index) { return index == 0 ? m_Vertex1 : index == 1 ? m_Vertex2 : nullptr; }

const skc_Vertex* skc_Line::ConstGetVertex(int index) const {
    return index == 0 ? m_Vertex1 : index == 1 ? m_Vertex2 : nullptr;
}

double skc_Line::Length() const {
    if (!m_Vertex1 || !m_Vertex2) return 0.0;
    return m_Vertex1->Coords().GetDistance(m_Vertex2->Coords());
}

// Pointer and id change together, so that a later recovery from ids finds the same vertex. The
// stored direction is not touched; UpdateDirection recomputes it.
void skc_Line::SetVertex(int index, skc_Vertex* vertex) {
    if (index == 0) {
        m_Vertex1 = vertex;
        m_VertexId1 = vertex ? vertex->GetID() : -1;
    } else if (index == 1) {
        m_Vertex2 = vertex;
        m_VertexId2 = vertex ? vertex->GetID() : -1;
    }
}

// A point lies on the segment when its distances to both ends add up to the length. For ends (0,0)
// and (10,0), the point (5,0) gives 5 + 5 = 10 and is on it, while (12,0) gives 12 + 2 = 14 and is
// not, although it lies on the same infinite line.
bool skc_Line::IsPointOn(const gsl_Point& point) const {
    if (!m_Vertex1 || !m_Vertex2) return false;
    const double d = point.GetDistance(m_Vertex1->Coords()) + point.GetDistance(m_Vertex2->Coords());
    return std::fabs(Length() - d) < gsl_Util::GetTolerance();
}

gsl_Vector skc_StraightTangent(const gsl_Point& start, const gsl_Point& end, const gsl_Vector& direction,
                               const gsl_Point& point) {
    // For a segment from (0,0) to (10,0), the point (8,0) yields the stored (10,0), whose length
    // is kept, while (1,0) yields the unit vector (-1,0). Callers must not rely on a unit length.
    if (point.GetDistance(end) <= point.GetDistance(start)) return direction;
    const double len = direction.Length();
    // A zero direction is returned unchanged, as the division below needs a length.
    if (len == 0.0) return direction;
    return gsl_Vector(-direction.StoredX() / len, -direction.StoredY() / len, 0.0);
}

bool skc_Line::GetTangentAt(const gsl_Point& point, gsl_Vector& tangent) const {
    if (!m_Vertex1 || !m_Vertex2) {
        tangent = m_Direction;
        return true;
    }
    tangent = skc_StraightTangent(m_Vertex1->Coords(), m_Vertex2->Coords(), m_Direction, point);
    return true;
}

void skc_Line::RecoverPointersFromIds(skc_Sketch& sketch) {
    m_Vertex1 = sketch.GetVertex(m_VertexId1);
    m_Vertex2 = sketch.GetVertex(m_VertexId2);
}

// Each id is looked up once in the old numbering, so a map that swaps 4 and 7 turns the segment
// 4-7 into 7-4. Ids absent from the map stay. The pointers still have to be recovered afterwards.
void skc_Line::RemapIds(const omi_IntTable<int>& vertexMap) {
    if (const int* id = vertexMap.Find(m_VertexId1)) m_VertexId1 = *id;
    if (const int* id = vertexMap.Find(m_VertexId2)) m_VertexId2 = *id;
}

int skc_Line::GetDisplayPoints(double* points, const skc_Sketch&) const {
    const gsl_Point a = m_Vertex1 ? m_Vertex1->Coords() : gsl_Point();
    const gsl_Point b = m_Vertex2 ? m_Vertex2->Coords() : gsl_Point();
    // The caller's array needs room for 6 doubles, two points of x, y and z with z always 0. The
    // return value counts doubles, not points.
    const double values[6] = {a.X(), a.Y(), 0.0, b.X(), b.Y(), 0.0};
    for (int i = 0; i < 6; ++i) points[i] = values[i];
    return 6;
}

cax_EDGE* skc_MakeStraightEdge(const gsl_Point& s, const gsl_Point& e, int reversed) {
    cax_Point start = GslToCax(s);
    cax_Vector offset = GslToCax(gsl_Vector(s, e));
    cax_EDGE made{};
    if (cax_Wire_MakeStraight(&start, &offset, reversed, &made) != 0 || !made.edge) return nullptr;
    // The caller owns both the heap handle and the kernel edge in it: the edge has to be deleted
    // first, then the handle freed with mem_Free.
    auto* handle = static_cast<cax_EDGE*>(mem_Malloc(sizeof(cax_EDGE)));
    *handle = made;
    return handle;
}

cax_EDGE* skc_Line::MakeEdge(int extension) const {
    if (!m_Vertex1 || !m_Vertex2) return nullptr;
    gsl_Point s = m_Vertex1->Coords(), e = m_Vertex2->Coords();
    // The vector is taken before either end moves, so both extensions use the original length.
    // Mode 1 lengthens the end, 2 the start, 3 both; other values add nothing. A segment from x =
    // 0 to x = 2 in mode 1 ends at 2 + 2 * 123456.78 = 246915.56.
    const gsl_Vector v(s, e);
    if (extension < 0 || extension > 3) extension = 0;
    if (extension == 1 || extension == 3) e = e + v * kExtension;
    if (extension == 2 || extension == 3) s = s - v * kExtension;
    return skc_MakeStraightEdge(s, e, 0);
}

bool skc_Line::IsDegenerate() const { return Length() <= gsl_Util::GetTolerance(); }

skc_Vertex* skc_Line::NearestEndVertex(const gsl_Point& point) {
    if (!m_Vertex1 || !m_Vertex2) return m_Vertex1 ? m_Vertex1 : m_Vertex2;
    // A point equally far from both ends gives the second vertex. When one vertex is missing, the
    // other is returned whatever the distance.
    return point.GetDistance(m_Vertex1->Coords()) < point.GetDistance(m_Vertex2->Coords()) ? m_Vertex1 : m_Vertex2;
}

void skc_Line::UpdateDirection() {
    if (!m_Vertex1 || !m_Vertex2) return;
    m_Direction = gsl_Vector(m_Vertex1->Coords(), m_Vertex2->Coords());
    if (m_Direction.Length() <= gsl_Util::GetTolerance()) SetOK(false);
}
