/*
 * Implements the queries and bookkeeping common to all sketch curves on top of a few virtual
 * methods of the concrete kinds, chiefly MakeEdge, GetTangentAt and the indexed vertex access. A
 * geometric query builds a kernel edge for its own duration, asks the kernel, and copies the
 * answer into the caller's arguments once the status is good. The edges live in a scoped holder,
 * so early returns need no release code of their own. Vertex handling goes through the indices, so
 * it serves curves with any number of vertices. Solver calls use the node the curve has in the
 * given system.
 */
#include "skc/impl/skc_Geom.h"

#include "aci/impl/aci_Handles.h"
#include "aci/impl/aci_caxEdge.h"
#include "aci/impl/aci_caxEdgeBuild.h"
#include "aci/impl/aci_caxEntity.h"
#include "app/mem/mem_Alloc.h"
#include "cax/impl/cax_GslConvert.h"
#include "skc/impl/skc_ConstructionLine.h"
#include "skc/impl/skc_Vertex.h"

namespace {

// A kernel edge made from a curve, released on every way out of the query.
class EdgeOf {
public:
    EdgeOf(const skc_Geom& curve, int extension) : m_Edge(curve.MakeEdge(extension)) {}
    // The handle and the kernel edge inside it are separate: the edge is deleted first, then the
    // handle's memory is freed. This also runs for a handle whose inner edge is null.
    ~EdgeOf() {
        if (!m_Edge) return;
        cax_Edge_Delete(m_Edge);
        mem_Free(m_Edge);
    }
    // A copy would release the same edge a second time.
    EdgeOf(const EdgeOf&) = delete;
    EdgeOf& operator=(const EdgeOf&) = delete;
    cax_EDGE* get() const { return m_Edge; }
    // True only when there is both a handle and an edge in it; queries test this before they use
    // get().
    explicit operator bool() const { return m_Edge != nullptr && m_Edge->edge != nullptr; }

private:
    cax_EDGE* m_Edge;
};

}  // namespace

skc_Geom::skc_Geom(const skc_Geom& other)
    : skc_Entity(other),
      m_RefEdge(other.m_RefEdge.Get() ? other.m_RefEdge->Copy() : nullptr),
      m_GeomUid(other.m_GeomUid) {}

// Unlike the copy constructor, assignment leaves m_GeomUid alone, so the target keeps its own id.
skc_Geom& skc_Geom::operator=(const skc_Geom& other) {
    if (this == &other) return *this;
    skc_Entity::operator=(other);
    m_RefEdge.Reset(other.m_RefEdge.Get() ? other.m_RefEdge->Copy() : nullptr);
    return *this;
}

skc_Geom::~skc_Geom() = default;

int skc_Geom::CompareDuplicate(const skc_Geom& other) const {
    if (DynTypeId() != other.DynTypeId() || GetDrawType() != other.GetDrawType()) return -1;
    for (int i = 0; i < NmrVertices(); ++i) {
        const skc_Vertex* a = ConstGetVertex(i);
        const skc_Vertex* b = other.ConstGetVertex(i);
        // The same pointer, or null on both sides, matches without a look at the values.
        if (a == b) continue;
        // Vertices are compared at equal indices, so a line from P to Q and one from Q to P give
        // -2 here, not 1.
        if (!a || !b || *a != *b) return -2;
    }
    return 1;
}

gsl_Vector skc_Geom::GetDirection() const {
    return m_RefEdge.Get() ? m_RefEdge->Direction() : gsl_Vector();
}

bool skc_Geom::HasVertex(int id) const {
    for (int i = 0; i < NmrVertices(); ++i) {
        const skc_Vertex* v = ConstGetVertex(i);
        if (v && v->GetID() == id) return true;
    }
    return false;
}

bool skc_Geom::Fix(DCM_system system) {
    // A status of 1 means the solver already holds the node fixed.
    if (DCM_status_g(system, GetDcmNode()) == 1) return false;
    DCM_fix(system, GetDcmNode());
    return true;
}

bool skc_Geom::Unfix(DCM_system system) {
    if (DCM_status_g(system, GetDcmNode()) != 1) return false;
    DCM_fix(system, GetDcmNode());
    return true;
}

bool skc_Geom::GetParamFromPoint(const gsl_Point& point, bool normalized, double& param, gsl_Point& foot) const {
    EdgeOf edge(*this, 0);
    if (!edge) return false;
    // The point itself serves as the first guess for its foot on the curve.
    cax_Point p = GslToCax(point), guess = p, f{};
    double t = 0.0;
    if (cax_Edge_EvalFootParam(edge.get(), &p, &guess, &f, &t, 0) != 0) return false;
    // The foot search gives the curve's own parameter; a normalized answer needs a second kernel
    // call to convert it. If that fails, neither output is touched.
    if (normalized) {
        double fraction = 0.0;
        int inside = 0;
        if (cax_Edge_EvalNormalizedParam(edge.get(), t, &fraction, &inside) != 0) return false;
        t = fraction;
    }
    param = t;
    foot = CaxToGsl(f);
    return true;
}

bool skc_Geom::GetPointFromParam(double param, bool fraction, gsl_Point& point) const {
    EdgeOf edge(*this, 0);
    if (!edge) return false;
    cax_Point p{};
    double t = 0.0;
    // A fraction of the curve and a raw curve parameter go to different kernel calls; the
    // parameter that EvalPoint also returns is not passed on.
    const int status = fraction ? cax_Edge_EvalPoint(edge.get(), param, &p, &t)
                                : cax_Edge_EvalPosition(edge.get(), param, &p);
    if (status != 0) return false;
    point = CaxToGsl(p);
    return true;
}

bool skc_Geom::FindIntersections(const skc_Geom* other, bool bounded, cls_xo1DArrayList<gsl_Point>& points) const {
    if (!other) return false;
    // For an unbounded search both edges are extended beyond both ends (extension 3), so crossings
    // outside the drawn pieces can be found.
    EdgeOf a(*this, bounded ? 0 : 3), b(*other, bounded ? 0 : 3);
    if (!a || !b) return false;
    cax_Point* hits = nullptr;
    const int n = cax_Edge_IntersectCurves(a.get(), b.get(), bounded ? 1 : 0, &hits);
    // Hits are appended; points already in the caller's list stay there.
    for (int i = 0; i < n; ++i) points.Items().push_back(CaxToGsl(hits[i]));
    mem_Free(hits);
    return n > 0;
}

bool skc_Geom::FindNearestIntersection(const skc_Geom* other, bool bounded, const gsl_Point& near,
                                       gsl_Point& result) const {
    if (!other) return false;
    EdgeOf a(*this, 0), b(*other, 0);
    if (!a || !b) return false;
    cax_Point* hits = nullptr;
    const int n = cax_Edge_IntersectCurves(a.get(), b.get(), bounded ? 1 : 0, &hits);
    if (n <= 0) return false;
    gsl_Point best = CaxToGsl(hits[0]);
    for (int i = 1; i < n; ++i) {
        const gsl_Point p = CaxToGsl(hits[i]);
        // The comparison is strict, so among equally near hits the first one stays: distances 5,
        // 2, 2 give the second hit.
        if (p.GetDistance(near) < best.GetDistance(near)) best = p;
    }
    mem_Free(hits);
    result = best;
    return true;
}

bool skc_Geom::FindClosestDistance(const skc_Geom* other, gsl_Point& p1, gsl_Point& p2, double& distance) const {
    if (!other) return false;
    EdgeOf a(*this, 0), b(*other, 0);
    if (!a || !b) return false;
    // These are entity views of the edges for the kernel call; the holders still own and release
    // the edges.
    cax_ENTITY ea = CaxEntity(*a.get()), eb = CaxEntity(*b.get());
    cax_Point q1{}, q2{};
    double d = 0.0;
    if (cax_Entity_FindClosestDistance(&ea, &eb, &q1, &q2, &d) != 0) return false;
    p1 = CaxToGsl(q1);
    p2 = CaxToGsl(q2);
    distance = d;
    return true;
}

bool skc_Geom::FindInterestingLines(const gsl_Point& point, skc_ConstructionLine& along,
                                    skc_ConstructionLine& across) const {
    gsl_Vector t;
    if (!GetTangentAt(point, t)) return false;
    along.SetPoints(point, point + t);
    // The cross product with z turns the tangent a quarter clockwise in the sketch plane. At (2,
    // 3) with tangent (1, 0, 0), `along` runs to (3, 3) and `across` to (2, 2).
    across.SetPoints(point, point + t.Cross(gsl_Vector(0.0, 0.0, 1.0)));
    return true;
}

bool skc_Geom::ContainsPoint(const gsl_Point& point) const {
    EdgeOf edge(*this, 0);
    if (!edge) return false;
    cax_Point p = GslToCax(point);
    int where = 0;
    cax_Edge_EvalPointIn(edge.get(), &p, &where);
    return where != 1;
}

// A curve may hold the same vertex at several indices, for instance where it closes, so the loop
// does not stop at the first match. Ownership is per curve, not per index, and is therefore moved
// once after the loop. When no index held the old vertex, neither vertex's owners change.
void skc_Geom::ReplaceVertex(skc_Vertex* oldVertex, skc_Vertex* newVertex) {
    bool replaced = false;
    for (int i = 0; i < NmrVertices(); ++i) {
        if (GetVertex(i) != oldVertex) continue;
        SetVertex(i, newVertex);
        replaced = true;
    }
    if (!replaced) return;
    if (oldVertex) oldVertex->RemoveOwner(GetID());
    if (newVertex) newVertex->AddOwner(GetID(), this);
}

bool skc_Geom::operator==(const skc_Geom& other) const {
    if (!skc_Entity::operator==(other)) return false;
    const gsl_StLine* a = m_RefEdge.Get();
    const gsl_StLine* b = other.m_RefEdge.Get();
    // With an edge missing on at least one side, the curves are equal only if both lack one.
    if (!a || !b) return !a && !b;
    return a->Direction() == b->Direction() && a->PointOn() == b->PointOn() && a->GetMethod() == b->GetMethod() &&
           a->OwnerFeatID() == b->OwnerFeatID() && a->GetInstanceId() == b->GetInstanceId();
}

void skc_Geom::ReleaseEdge(cax_EDGE* edge) {
    if (!edge) return;
    cax_Edge_Delete(edge);
    mem_Free(edge);
}
