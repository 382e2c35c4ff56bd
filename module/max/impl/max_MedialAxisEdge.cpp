/*
 * Keeps a chain of triangles between two nodes and measures its length along the triangles'
 * circumcentres. The constructor checks that the chain begins and ends on the nodes' own
 * triangles, then takes a private copy of the pointer array, which both length functions walk in
 * order. Triangles and nodes are only pointed to, so they must still exist when a length is asked
 * for.
 */
#include "max/impl/max_MedialAxisEdge.h"

#include <algorithm>
#include <cmath>

#include "app/gsl/gsl_Point.h"
#include "app/mem/mem_Alloc.h"
#include "dtr/impl/dtr_DelPoint.h"
#include "dtr/impl/dtr_DelTri.h"
#include "gml/impl/gml_FaceGI.h"
#include "max/impl/max_MedialAxisNode.h"
#include "mut/impl/mut_ThrowMes.h"

namespace {

const char* const kSource = "max/impl/max_MedialAxisEdge";

// The lazily computed centres are caches of the triangle, not changes to it.
dtr_DelTri* Mutable(const dtr_DelTri* t) { return const_cast<dtr_DelTri*>(t); }

double Distance(const gsl_Point& a, const gsl_Point& b) {
    const double dx = a.X() - b.X(), dy = a.Y() - b.Y(), dz = a.Z() - b.Z();
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

max_MedialAxisEdge::max_MedialAxisEdge(max_MedialAxisNode* start, max_MedialAxisNode* end,
                                       const dtr_DelTri* const* triangles, int count)
    : m_Start(start), m_End(end) {
    // The null and count tests come first because || stops at the first true operand: triangles[0]
    // and triangles[count - 1] are read only when there are at least two entries. Throwing before
    // the allocation leaves nothing to free, since the destructor does not run for a half-built
    // object.
    if (start == nullptr || end == nullptr || triangles == nullptr || count < 2 ||
        start->Triangle() != triangles[0] || end->Triangle() != triangles[count - 1])
        mut_ThrowMesException("Error: cannot construct MA edge; inconsistent arguments", kSource, __LINE__);
    m_Triangles = static_cast<const dtr_DelTri**>(mem_Malloc(sizeof(dtr_DelTri*) * static_cast<std::size_t>(count)));
    std::copy(triangles, triangles + count, m_Triangles);
    m_Count = count;
}

max_MedialAxisEdge::~max_MedialAxisEdge() { mem_Free(m_Triangles); }

max_MedialAxisNode* max_MedialAxisEdge::GetOtherNode(const max_MedialAxisNode* node) const {
    // If both ends are one and the same node, this test returns that node itself.
    if (node == m_Start) return m_End;
    if (node == m_End) return m_Start;
    return nullptr;
}

const dtr_DelTri** max_MedialAxisEdge::Triangles() const {
    auto** copy = static_cast<const dtr_DelTri**>(mem_Malloc(sizeof(dtr_DelTri*) * static_cast<std::size_t>(m_Count)));
    std::copy(m_Triangles, m_Triangles + m_Count, copy);
    return copy;
}

double max_MedialAxisEdge::GetLength() const {
    double length = 0.0;
    // One step for each neighbouring pair: a chain of 4 triangles adds 3 distances.
    for (int i = 0; i + 1 < m_Count; ++i)
        length += Distance(Mutable(m_Triangles[i])->VirtCCentre(), Mutable(m_Triangles[i + 1])->VirtCCentre());
    return length;
}

// The (u, v) of a circumcentre is the parametric one on every face: the triangulation centres
// even a planar face's virtual plane on the face, so virtual coordinates are not (u, v) there.
double max_MedialAxisEdge::GetLength(const gml_FaceGI& face) const {
    double length = 0.0;
    gsl_Point previous, current;
    for (int i = 0; i < m_Count; ++i) {
        const gsl_Point& uv = Mutable(m_Triangles[i])->CCentre(&face);
        face.EvaluatePositionAtUV(current, uv.X(), uv.Y());
        // Adds the straight chord between successive face points, so curvature between two centres
        // is not counted. The first point only seeds previous.
        if (i > 0) length += Distance(previous, current);
        previous = current;
    }
    return length;
}
