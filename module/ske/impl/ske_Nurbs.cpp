/*
 * Keeps a sketch curve as one kernel edge, with the edge's two ends cached beside it and, where
 * the curve has them, two handle vertices at the same places. When the edge changes, the ends are
 * read from it first and then written into the vertices' points. Regenerate runs the other way: a
 * vertex that stands off the cached end gives a shift, and the edge is turned and scaled to follow
 * it. GetEdgeCopy and MakeEdge hand out copies, so the held edge stays with the curve. Storing
 * wraps the edge in a temporary wire body, and reading takes the first edge back out of such a
 * body.
 */
#include "ske/impl/ske_Nurbs.h"

#include <cmath>
#include <ostream>
#include <utility>

#include "aci/impl/aci_Handles.h"
#include "aci/impl/aci_caxBlob.h"
#include "aci/impl/aci_caxBody.h"
#include "aci/impl/aci_caxEdge.h"
#include "aci/impl/aci_caxEdgeBuild.h"
#include "aci/impl/aci_caxEntity.h"
#include "aci/impl/aci_caxModeling.h"
#include "aci/impl/aci_caxWire.h"
#include "app/cls/cls_BlobReader.h"
#include "app/cls/cls_BlobWriter.h"
#include "app/cls/cls_ClassMetadata.h"
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_Record.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/cmdC/cmdC_WIP.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/mem/mem_Alloc.h"
#include "cax/impl/cax_EntityList.h"
#include "cax/impl/cax_GslConvert.h"
#include "gml/impl/gml_Blob.h"
#include "ske/impl/ske_SkVertex.h"
#include "ske/impl/ske_Util.h"

namespace {

// DBWrite, the reading constructor and BuildClassMetadata share these two handles, so changing a
// number or a name changes the stored form in all three.
const cls_FieldHandle kOk(0, "_ok");
const cls_FieldHandle kBody(1, "_body");
constexpr int kAttrBlob = 17;
constexpr int kBlobCollection = 6;
// GetPolyline writes three reals for each point, so its caller must supply room for 300 doubles.
constexpr int kPolylinePoints = 100;

// Brackets reading a curve's kernel data as one long operation of the work-in-progress service.
class ske_NurbsLongOperation {
public:
    ske_NurbsLongOperation() { cmdC_WIP::Get().ProcessStart(); }
    ~ske_NurbsLongOperation() { cmdC_WIP::Get().ProcessComplete(); }
    // A copy would run ProcessComplete a second time for a single ProcessStart.
    ske_NurbsLongOperation(const ske_NurbsLongOperation&) = delete;
    ske_NurbsLongOperation& operator=(const ske_NurbsLongOperation&) = delete;
};

// Null comes back for a missing or empty edge and for a failed kernel copy; otherwise the new
// handle belongs to the caller. With `reversed` the copy is asked to run the other way.
cax_EDGE* CopyOf(cax_EDGE* edge, bool reversed) {
    if (!edge || !edge->edge) return nullptr;
    auto* copy = new cax_EDGE{nullptr};
    if (cax_Edge_Copy(edge, reversed ? 1 : 0, copy) != 0 || !copy->edge) {
        delete copy;
        return nullptr;
    }
    return copy;
}

gsl_Point Flat(const cax_Point& p) { return gsl_Point(p.x, p.y, 0.0); }

}  // namespace

// Takes over the edge it is given. An empty handle is dropped, so a non-null m_Edge holds a real
// kernel edge, and _ok then says whether there is one.
ske_Nurbs::ske_Nurbs(cax_EDGE* edge) : m_Edge(edge) {
    if (m_Edge && !m_Edge->edge) m_Edge.reset();
    _ok = m_Edge && SyncHandles();
    SetColor(1);
}

ske_Nurbs::ske_Nurbs(const ske_Nurbs& other) : ske_Geom(other), m_NurbsUid(other.m_NurbsUid) { *this = other; }

ske_Nurbs& ske_Nurbs::operator=(const ske_Nurbs& other) {
    if (this == &other) return *this;
    ske_Geom::operator=(other);
    _ok = other._ok;
    m_Edge.reset(CopyOf(other.m_Edge.get(), false));
    // The cached ends are copied as well because SyncHandles reads them anew only when there is an
    // edge and the curve is not DOOMED.
    m_StartCopy = other.m_StartCopy;
    m_EndCopy = other.m_EndCopy;
    SyncHandles();
    return *this;
}

ske_Nurbs::~ske_Nurbs() = default;

void ske_Nurbs::UpdateEndPoints() {
    if (!m_Edge) return;
    double t0 = 0.0, t1 = 0.0;
    int reversed = 0;
    cax_Edge_GetStartParam(m_Edge.get(), &t0);
    cax_Edge_GetEndParam(m_Edge.get(), &t1);
    cax_Edge_IsSenseReversed(m_Edge.get(), &reversed);
    // On a reversed edge the start parameter belongs to the curve's end, so the two change places
    // before evaluation.
    if (reversed) std::swap(t0, t1);
    cax_Point a{0.0, 0.0, 0.0}, b{0.0, 0.0, 0.0};
    cax_Edge_EvalPosition(m_Edge.get(), t0, &a);
    cax_Edge_EvalPosition(m_Edge.get(), t1, &b);
    m_StartCopy = Flat(a);
    m_EndCopy = Flat(b);
}

// Edge to vertices: the cached ends are refreshed before they are written into the points. A
// DOOMED curve leaves both its cache and its vertices alone. The result is true in every case.
bool ske_Nurbs::SyncHandles() {
    if (GetDrawType() == DOOMED) return true;
    UpdateEndPoints();
    // Coordinates only: the vertices' points keep their identities.
    if (GetHandle1st()) GetHandle1st()->PointPtr()->Set(m_StartCopy.X(), m_StartCopy.Y(), 0.0);
    if (GetHandle2nd()) GetHandle2nd()->PointPtr()->Set(m_EndCopy.X(), m_EndCopy.Y(), 0.0);
    return true;
}

bool ske_Nurbs::TransformEdge(const gsl_Matrix& m) {
    if (!m_Edge) return false;
    cax_ENTITY entity = CaxEntity(*m_Edge);
    cax_Transform t = GslToCax(m);
    cax_Entity_Transform(&entity, &t);
    return SyncHandles();
}

// A vertex takes precedence over the cached end. The two can differ after a vertex was moved, and
// Regenerate works from that difference.
const gsl_Point& ske_Nurbs::Start() const { return GetHandle1st() ? GetHandle1st()->Coords() : m_StartCopy; }

const gsl_Point& ske_Nurbs::End() const { return GetHandle2nd() ? GetHandle2nd()->Coords() : m_EndCopy; }

ske_SkVertex* ske_Nurbs::GetHandle(int i) const {
    if (i == 0) return GetHandle1st();
    if (i == 1) return GetHandle2nd();
    return nullptr;
}

cax_EDGE* ske_Nurbs::GetEdgeCopy(bool reversed) const { return CopyOf(m_Edge.get(), reversed); }

cax_EDGE* ske_Nurbs::MakeEdge(int) const { return CopyOf(m_Edge.get(), false); }

bool ske_Nurbs::MoveStart(const gsl_Vector& v) {
    const double tol = ske_Util::Tol();
    const double vx = v.StoredX(), vy = v.StoredY();
    if (std::hypot(vx, vy) < tol) return true;
    if (!m_Edge) return false;
    // A closed curve has no second end to hold still, so the whole curve is shifted.
    if (ske_coincidentPoints(m_StartCopy, m_EndCopy))
        return TransformEdge(gsl_Matrix::Translation(gsl_Vector(vx, vy, 0.0)));
    const gsl_Point& s = m_StartCopy;
    const gsl_Point& e = m_EndCopy;
    const gsl_Point moved(s.X() + vx, s.Y() + vy, 0.0);
    const double from = std::hypot(s.X() - e.X(), s.Y() - e.Y());
    const double to = std::hypot(moved.X() - e.X(), moved.Y() - e.Y());
    // With the ends together before or after the move, the scale would divide by almost zero or
    // shrink the curve to a point.
    if (to < tol || from < tol) return false;
    // The similarity that keeps E and carries S to S': turn and scale in the plane about E.
    const double angle = gsl_Vector(e, s).AngleWith(gsl_Vector(e, moved), gsl_Vector(0.0, 0.0, 1.0), true);
    // With E (1,0), S (3,0) and v (0,2), S' is (3,2): `from` is 2, `to` about 2.83 and the angle
    // 45 degrees, so k is about 1.41 and both c and sn are 1.
    const double k = to / from, c = k * std::cos(angle), sn = k * std::sin(angle);
    gsl_Matrix m;
    m.Set(0, 0, c);
    m.Set(0, 1, -sn);
    m.Set(1, 0, sn);
    m.Set(1, 1, c);
    // The shift is E minus the turned and scaled E, which keeps E in place. In the same example it
    // is (0,-1): S goes to (3,3-1) = (3,2) and E to (1,1-1) = (1,0).
    m.Set(0, 3, e.X() - (c * e.X() - sn * e.Y()));
    m.Set(1, 3, e.Y() - (sn * e.X() + c * e.Y()));
    return TransformEdge(m);
}

bool ske_Nurbs::MoveEnd(const gsl_Vector& v) {
    // With the cached ends exchanged, MoveStart holds the real start still and carries the end.
    std::swap(m_StartCopy, m_EndCopy);
    const bool moved = MoveStart(v);
    // MoveStart can return before it touches the edge, which would leave the cached ends
    // exchanged; reading them from the edge puts them back in order.
    UpdateEndPoints();
    return moved;
}

bool ske_Nurbs::Translate(const gsl_Vector& v) {
    if (std::hypot(v.StoredX(), v.StoredY()) < ske_Util::Tol()) return true;
    return TransformEdge(gsl_Matrix::Translation(gsl_Vector(v.StoredX(), v.StoredY(), 0.0)));
}

bool ske_Nurbs::Regenerate() {
    // The ends must come fresh from the edge, since the shift is vertex minus cached end: a vertex
    // at (2,2) over an end at (2,0) gives (0,2).
    UpdateEndPoints();
    if (GetHandle1st() && !(GetHandle1st()->Coords() == m_StartCopy)) {
        const gsl_Point& p = GetHandle1st()->Coords();
        MoveStart(gsl_Vector(p.X() - m_StartCopy.X(), p.Y() - m_StartCopy.Y(), 0.0));
    }
    if (GetHandle2nd() && !(GetHandle2nd()->Coords() == m_EndCopy)) {
        const gsl_Point& p = GetHandle2nd()->Coords();
        MoveEnd(gsl_Vector(p.X() - m_EndCopy.X(), p.Y() - m_EndCopy.Y(), 0.0));
    }
    // If a move was refused, or was shorter than the tolerance, this sets the vertex back on the
    // curve's end.
    SyncHandles();
    return true;
}

bool ske_Nurbs::IsDuplicateOf(const ske_Geom* other) const {
    if (!other || other->DynTypeId() != DynTypeId() || other == this) return false;
    if (GetDrawType() == BACKGROUND || GetDrawType() != other->GetDrawType()) return false;
    EdgeHolder a(MakeEdge(0)), b(other->MakeEdge(0));
    if (!a || !b) return false;
    cax_Point* points = nullptr;
    const int n = cax_Edge_IntersectCurves(a.get(), b.get(), 1, &points);
    gsl_Point p0, p1;
    if (n >= 1 && points) p0 = Flat(points[0]);
    if (n >= 2 && points) p1 = Flat(points[1]);
    mem_Free(points);
    // A single meeting point counts only when it is both ends of this curve, that is, when this
    // curve is closed and they meet at its seam.
    if (n == 1) return p0 == m_StartCopy && p0 == m_EndCopy;
    if (n != 2) return false;
    // Curves can share both ends and still bulge differently, so nine inner points are compared
    // too. For a curve running the other way, 0.3 on the other is held against 0.7 on this one.
    const auto alongside = [&](bool reversed) {
        for (int i = 1; i < 10; ++i) {
            const double f = 0.1 * i;
            if (!(other->PointAtParam(f) == PointAtParam(reversed ? 1.0 - f : f))) return false;
        }
        return true;
    };
    // The curves meet at this curve's two ends. The order in which the kernel lists the meeting
    // points says nothing about the other curve's direction: its own start does.
    const bool atEnds = (p0 == m_StartCopy && p1 == m_EndCopy) || (p0 == m_EndCopy && p1 == m_StartCopy);
    if (!atEnds) return false;
    const auto* o = static_cast<const ske_Nurbs*>(other);
    if (o->m_StartCopy == m_StartCopy) return alongside(false);
    if (o->m_StartCopy == m_EndCopy) return alongside(true);
    return false;
}

int ske_Nurbs::GetPolyline(double* reals) const {
    if (!m_Edge) return 0;
    double s = 0.0, e = 0.0;
    int reversed = 0;
    cax_Edge_GetStartParam(m_Edge.get(), &s);
    cax_Edge_GetEndParam(m_Edge.get(), &e);
    cax_Edge_IsSenseReversed(m_Edge.get(), &reversed);
    if (reversed) {
        s = -s;
        e = -e;
    }
    if (e < s) std::swap(s, e);
    for (int i = 0; i < kPolylinePoints; ++i) {
        cax_Point p{0.0, 0.0, 0.0};
        // Dividing by 99 puts the first sample on s and the last on e. The samples run by rising
        // parameter, which need not be from Start to End.
        cax_Edge_EvalPosition(m_Edge.get(), s + i * (e - s) / (kPolylinePoints - 1), &p);
        reals[3 * i] = p.x;
        reals[3 * i + 1] = p.y;
        reals[3 * i + 2] = p.z;
    }
    return 3 * kPolylinePoints;
}

bool ske_Nurbs::PointTangent(const gsl_Point& point, gsl_Vector& tangent) const {
    if (!m_Edge) return false;
    cax_Point p = GslToCax(point);
    double t = 0.0;
    if (cax_Edge_FindParameter(m_Edge.get(), 0.0, &p, &t) != 0) return false;
    cax_Vector v{0.0, 0.0, 0.0};
    if (cax_Edge_GetUnitTangent(m_Edge.get(), t, &v) != 0) return false;
    tangent = gsl_Vector(v.x, v.y, 0.0);
    // At the start the kernel's tangent is turned round. On a closed curve the end is the same
    // point and gets the same sign.
    if (point == Start()) tangent = -tangent;
    return true;
}

gsl_Point ske_Nurbs::PointAtParam(double t) const {
    if (!m_Edge) return gsl_Point();
    cax_Point p{0.0, 0.0, 0.0};
    double param = 0.0;
    cax_Edge_EvalPoint(m_Edge.get(), t, &p, &param);
    return CaxToGsl(p);
}

bool ske_Nurbs::SetFromEdge(cax_EDGE* edge, ske_Sketch* sketch) {
    EdgeHolder copy(CopyOf(edge, false));
    if (!copy) return false;
    m_Edge = std::move(copy);
    // The vertices still hold their old places here, so the checks below compare the new ends with
    // them.
    UpdateEndPoints();
    if (!sketch) return true;
    if (GetHandle1st() && !ske_coincidentPoints(m_StartCopy, Start())) DetachHandle(GetHandle1st(), sketch);
    if (GetHandle2nd() && !ske_coincidentPoints(m_EndCopy, End())) DetachHandle(GetHandle2nd(), sketch);
    // Must come before Regenerate, which would take any remaining difference for a vertex move and
    // bend the new curve towards the old place.
    if (GetHandle1st()) GetHandle1st()->PointPtr()->Set(m_StartCopy.X(), m_StartCopy.Y(), 0.0);
    if (GetHandle2nd()) GetHandle2nd()->PointPtr()->Set(m_EndCopy.X(), m_EndCopy.Y(), 0.0);
    Regenerate();
    return true;
}

void ske_Nurbs::Print(std::ostream& os) const {
    os << "Sketch spline, id:\t" << GetID() << '\n';
    os << "\tStart\t";
    Start().Print(os);
    os << "\tEnd\t";
    End().Print(os);
}

void ske_Nurbs::DBWrite(const cls_WriteVisitor& visitor) const {
    if (!visitor.StartWrite(TypeId(), m_NurbsUid)) return;
    {
        cls_WriteVisitor base(visitor, ske_Geom::TypeId());
        ske_Geom::DBWrite(base);
    }
    visitor.Write(kOk, _ok);
    // The kernel data: a wire body on a copy of the edge (none without an edge).
    cls_BlobWriter writer(visitor, kBody, m_BodyUid);
    cax_BODY wire{nullptr};
    if (m_Edge) {
        cax_ENTITY item = CaxEntity(*m_Edge);
        // The list stands on this local array, so there is nothing to clear afterwards; only the
        // wire body has to be deleted.
        ENTITY* items[1] = {item.entity};
        cax_ENTITY_LIST edges{items, 1};
        cax_Wire_MakeWire(&edges, &wire, 1);
    }
    cax_WriteBodyToDatabase(wire, &writer, gml_blobWriteFunc);
    if (wire.body) cax_Modeling_Delete(&wire);
}

// A failed read does not throw: the object is built without an edge, _ok is false and
// m_ReadFailure tells the reason.
ske_Nurbs::ske_Nurbs(const cls_ReadVisitor& visitor)
    : ske_Geom(cls_ReadVisitor(visitor)), _ok(visitor.Read(kOk, false)), m_NurbsUid(visitor.GetUid()) {
    const ske_NurbsLongOperation bracket;
    cls_BlobReader reader(visitor, kBody, &m_BodyUid);
    cax_BODY body{nullptr};
    const bool read = cax_ReadBodyFromDatabase(&body, &reader, gml_blobReadFunc, 0) == 1 && body.body;
    // Outside input: only a wire body (no faces) with an edge is a curve's kernel data.
    int vertices = 0, coedges = 0, faces = 0, cells = 0;
    if (read) cax_Body_CountEntities(&body, &vertices, &coedges, &faces, &cells);
    cax_ENTITY_LIST edges{nullptr, 0};
    if (read && faces == 0) cax_Body_GetEdgeList(&body, &edges);
    if (edges.count > 0 && edges.items && edges.items[0]) {
        cax_EDGE first = CaxEdgeFromEntity(edges.items[0]);
        // The edge belongs to the body that is deleted below, so the curve needs a copy of its own
        // first.
        m_Edge.reset(CopyOf(&first, false));
    }
    cax_ClearEntityList(&edges);
    if (body.body) cax_Modeling_Delete(&body);
    if (m_Edge) {
        SyncHandles();
    } else {
        _ok = false;
        // `read` is tested first because the face count stays 0 when nothing was read, and the
        // last message would then name the wrong cause.
        m_ReadFailure = !read        ? "The curve's kernel data could not be read."
                        : faces != 0 ? "The curve's kernel data holds a body with faces, not a curve."
                                     : "The curve's kernel data holds no edge.";
    }
}

void ske_Nurbs::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    registrar.AddClassMD(new cls_TypeAdapter<ske_Nurbs>("ske_Nurbs", 800, ske_Geom::TypeId()))
        .AddAttribute(kOk, cls_AttrBool, 0, cls_CollNone)
        .AddAttribute(kBody, kAttrBlob, cls_BlobTypeId, kBlobCollection);
}
