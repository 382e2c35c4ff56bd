// Coedge services of the kernel layer: the edge of an entity, the walks round a coedge (loop,
// partner ring, vertices, faces, cells) and its kinds, the faces about its edge and wire numbers.
#include "aci/impl/aci_Coedge.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "aci/impl/aci_BoolMark.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_CoedgeInternal.h"
#include "aci/impl/aci_Edge.h"
#include "aci/impl/aci_Handles.h"
#include "aci/impl/aci_Vertex.h"
#include "cax/impl/cax_Util.h"
#include "kernel/cells/cellular_topology.h"
#include "kernel/edge_geom.h"
#include "kernel/entity_list.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/query/intersect_api.h"
#include "kernel/query/query_api.h"
#include "kernel/topology.h"

namespace aci_coedge {

// The result points into the edge's own geometry, so it holds only as long as that geometry does.
// It is null for an edge without a curve.
const curve* CurveOf(const EDGE* edge) { return (edge && edge->geometry()) ? &edge->geometry()->equation() : nullptr; }

// The surface normal is turned round for a reversed face, which makes it the face's own outward
// normal. The face must have a surface; that is not tested here.
SPAunit_vector FaceNormal(const FACE* f, const SPAposition& p) {
    SPAunit_vector n = f->geometry()->equation().point_normal(p);
    return f->sense() == REVERSED ? -n : n;
}

}  // namespace aci_coedge

using aci_coedge::CurveOf;
using aci_coedge::FaceNormal;

namespace {

// Guard against broken rings.
constexpr int kMaxWalk = 1000000;

// Double-sidedness alone is not enough: a double-sided face with inside containment lies within
// material and is not a sheet.
bool IsSheetFace(const FACE* f) { return f && f->sides() == DOUBLE_SIDED && f->cont() == BOTH_OUTSIDE; }

// The faces of the coedges of the partner ring, starting with the coedge's own.
void RingFaces(const COEDGE* c, std::vector<FACE*>& faces) {
    // There is one entry per coedge, so a face that uses the edge twice appears twice, and a
    // coedge without a loop adds a null. The coedge itself must not be null.
    const COEDGE* x = c;
    int guard = 0;
    do {
        faces.push_back(aci_Coedge::GetFace(x));
        x = x->partner();
    } while (x && x != c && ++guard < kMaxWalk);
}

// The direction into the coedge's face at curve parameter t, perpendicular to the edge: the
// face's outward normal crossed with the coedge's direction of travel.
SPAunit_vector IntoFace(const COEDGE* c, double t) {
    const FACE* f = aci_Coedge::GetFace(c);
    const curve* crv = CurveOf(c->edge());
    if (!f || !f->geometry() || !crv) return SPAunit_vector();
    SPAposition p;
    SPAvector d;
    crv->eval(t, p, &d);
    // The derivative follows the curve, so it is turned round when the coedge runs against it.
    if (!aci_Coedge::IsIncreasing(c)) d = -d;
    // Here * is the cross product. With the normal along +z and travel along +x the result is +y,
    // the left-hand side of the travel, where the face lies.
    return normalise(FaceNormal(f, p) * d);
}

// The parameter offset of an ellipse: the angle from the major axis at which parameter 0 lies.
// Our ellipses are parameterised from their major axis, so it is 0.
double ParamOffset(const ellipse&) { return 0.0; }

// The linear tolerance serves for lengths, ratios and direction components alike.
bool Eq(double a, double b) { return cax_RealEqual(a, b, cax_Util_Get_LinTol()); }

bool EqComponents(const SPAvector& a, const SPAvector& b) { return Eq(a.x(), b.x()) && Eq(a.y(), b.y()) && Eq(a.z(), b.z()); }

// A line or a plane normal describes the same geometry in either direction, so the opposite vector
// is accepted too.
bool EqOrOpposite(const SPAvector& a, const SPAvector& b) { return EqComponents(a, b) || EqComponents(a, -b); }

// The root point p of one line lies on the line through q along d (compared coordinate by
// coordinate as ratios of the direction's components).
bool OnLine(const SPAposition& p, const SPAposition& q, const SPAvector& d) {
    // Each nonzero component must give the same ratio, and a zero component requires equal
    // coordinates, which also avoids a division by zero. For d = (0.6, 0.8, 0) and q at the
    // origin, p = (3, 4, 0) gives 5 and 5 and lies on the line; p = (3, 4, 5) fails on z.
    const double dx = d.x(), dy = d.y(), dz = d.z();
    if (Eq(dx, 0.0)) {
        // For a direction along z, only x and y have to agree. A direction with no nonzero
        // component is rejected.
        if (Eq(dy, 0.0)) return !Eq(dz, 0.0) && Eq(p.x(), q.x()) && Eq(p.y(), q.y());
        if (!Eq(p.x(), q.x())) return false;
        if (Eq(dz, 0.0)) return Eq(p.z(), q.z());
        return Eq((p.y() - q.y()) / dy, (p.z() - q.z()) / dz);
    }
    const double s = (p.x() - q.x()) / dx;
    if (!Eq(dy, 0.0)) {
        if (!Eq(s, (p.y() - q.y()) / dy)) return false;
    } else if (!Eq(p.y(), q.y())) {
        return false;
    }
    if (Eq(dz, 0.0)) return Eq(p.z(), q.z());
    return Eq(s, (p.z() - q.z()) / dz);
}

}  // namespace

// --- edge helpers -----------------------------------------------------------------------------------

EDGE* aci_Coedge::ToEdge(const ENTITY* entity) {
    if (!entity) return nullptr;
    if (is_COEDGE(entity)) return static_cast<const COEDGE*>(entity)->edge();
    if (is_EDGE(entity)) return const_cast<EDGE*>(static_cast<const EDGE*>(entity));
    return nullptr;
}

cax_EDGE aci_Coedge::ToEdgeHandle(const ENTITY* entity) { return CaxEdge(ToEdge(entity)); }

// The start is taken in the coedge's direction, so on a coedge reversed against its edge it is the
// edge's end vertex. The kernel's absolute resolution is the limit, and a point exactly at that
// distance still counts.
bool aci_Coedge::IsAtStartVertex(const COEDGE* coedge, const cax_Point& point) {
    const VERTEX* v = coedge ? coedge->start() : nullptr;
    return v && distance_to_point(v->position(), SPAposition(point.x, point.y, point.z)) <= get_resabs();
}

bool aci_Coedge::IsAtEndVertex(const COEDGE* coedge, const cax_Point& point) {
    const VERTEX* v = coedge ? coedge->end() : nullptr;
    return v && distance_to_point(v->position(), SPAposition(point.x, point.y, point.z)) <= get_resabs();
}

// --- topology -------------------------------------------------------------------------------------

int aci_Coedge::CountLoopCoedges(const COEDGE* coedge) {
    // The walk goes forward only. A closed ring gives its full count from any coedge, while an
    // open chain gives the coedges from this one to the end.
    if (!coedge) return 0;
    int n = 1;
    const COEDGE* x = coedge;
    while (n < kMaxWalk) {
        const COEDGE* next = x->next();
        if (!next || next == coedge || next == x) break;  // ring closed or chain end
        ++n;
        x = next;
    }
    return n;
}

// A loop made of one closed edge also points at itself, so it has no neighbour either.
COEDGE* aci_Coedge::GetAdjacent(const COEDGE* coedge, bool next) {
    if (!coedge) return nullptr;
    COEDGE* c = next ? coedge->next() : coedge->previous();
    // The open end of a wire chain points at itself: there is no neighbour.
    return c == coedge ? nullptr : c;
}

// Vertices are compared by identity, not by position. When the coedges share both vertices, the
// start of a is returned.
VERTEX* aci_Coedge::GetCommonVertex(const COEDGE* a, const COEDGE* b) {
    if (!a || !b) return nullptr;
    VERTEX* bs = b->start();
    VERTEX* be = b->end();
    VERTEX* as = a->start();
    // The null test matters: without it two missing vertices would count as a common one.
    if (as && (as == bs || as == be)) return as;
    VERTEX* ae = a->end();
    if (ae && (ae == bs || ae == be)) return ae;
    return nullptr;
}

// A coedge of a wire has no loop and therefore gives null.
FACE* aci_Coedge::GetFace(const COEDGE* coedge) {
    if (!coedge) return nullptr;
    const LOOP* loop = coedge->loop();
    return loop ? loop->face() : nullptr;
}

// Walks the partner ring round the edge for the next coedge whose face borders the cell on either
// side. The given coedge is not examined, and an open edge or a completed ring gives null.
COEDGE* aci_Coedge::GetNextOnCell(const COEDGE* coedge, const CELL3D* cell) {
    if (!coedge || !cell) return nullptr;
    COEDGE* x = coedge->partner();
    for (int guard = 0; x && x != coedge && guard < kMaxWalk; ++guard, x = x->partner()) {
        const FACE* f = GetFace(x);
        // A coedge without a face ends the search, even if a face of the cell would follow further
        // round.
        if (!f) return nullptr;
        // Sheet faces are passed over before the cell test, so a sheet with no cell on either side
        // does not end the search.
        if (IsSheetFace(f)) continue;
        CELL3D* back = back_cell(f);
        CELL3D* front = front_cell(f);
        if (!back && !front) return nullptr;   // no cell faces on this face
        if (back == cell || front == cell) return x;
    }
    return nullptr;
}

COEDGE* aci_Coedge::GetPreviousOnCell(const COEDGE* coedge, const CELL3D* cell) {
    if (!coedge || !cell) return nullptr;
    COEDGE* x = coedge->previous();
    for (int guard = 0; x && x != coedge && guard < kMaxWalk; ++guard, x = x->previous()) {
        const FACE* f = GetFace(x);
        if (!f) return nullptr;
        if (IsSheetFace(f)) continue;
        CELL3D* back = back_cell(f);
        CELL3D* front = front_cell(f);
        if (!back && !front) return nullptr;
        if (back == cell || front == cell) return x;
    }
    return nullptr;
}

COEDGE* aci_Coedge::GetNextOnEdge(const COEDGE* coedge) {
    if (!coedge) return nullptr;
    COEDGE* p = coedge->partner();
    // A partner link that leads back to the coedge itself counts as no partner.
    return p == coedge ? nullptr : p;
}

VERTEX* aci_Coedge::GetVertex(const COEDGE* coedge, bool start) {
    if (!coedge) return nullptr;
    return start ? coedge->start() : coedge->end();
}

bool aci_Coedge::GetSense(const COEDGE* coedge) { return coedge && coedge->sense() == FORWARD; }

bool aci_Coedge::IsIncreasing(const COEDGE* coedge) {
    // Two reversals cancel out: a reversed coedge on a reversed edge runs with the curve's
    // parameter again. What counts is whether the senses agree, not the coedge's sense alone.
    return coedge && coedge->edge() && coedge->sense() == coedge->edge()->sense();
}

bool aci_Coedge::SameEdge(const COEDGE* a, const COEDGE* b) {
    if (!a || !b) return false;
    // Membership of the partner ring decides, not the edge pointers. A coedge is on the same edge
    // as itself.
    const COEDGE* x = a;
    int guard = 0;
    do {
        if (x == b) return true;
        x = x->partner();
    } while (x && x != a && ++guard < kMaxWalk);
    return false;
}

// Owners are compared rather than loops, so coedges without a loop also match when they have the
// same owner.
bool aci_Coedge::SameLoop(const COEDGE* a, const COEDGE* b) { return a && b && a->owner() == b->owner(); }

bool aci_Coedge::SameCurve(const COEDGE* a, const COEDGE* b) {
    const EDGE* ea = a ? a->edge() : nullptr;
    const EDGE* eb = b ? b->edge() : nullptr;
    if (!ea || !eb || !ea->geometry() || !eb->geometry()) return false;
    // The cheap tests come first: the same curve entity, then equal equations. Only curves of one
    // type go on to the geometric comparison, which also accepts a different description of the
    // same line.
    if (ea->geometry() == eb->geometry()) return true;
    const curve& ca = ea->geometry()->equation();
    const curve& cb = eb->geometry()->equation();
    if (ca == cb) return true;
    if (ca.type() != cb.type()) return false;
    if (ca.type() == straight_type) {
        const straight& la = static_cast<const straight&>(ca);
        const straight& lb = static_cast<const straight&>(cb);
        const SPAvector d = la.direction();
        // The directions must be parallel before the root points are compared, since OnLine uses
        // only the direction of the first line.
        if (!EqOrOpposite(d, lb.direction())) return false;
        return OnLine(la.root_point(), lb.root_point(), d);
    }
    if (ca.type() == ellipse_type) {
        const ellipse& ka = static_cast<const ellipse&>(ca);
        const ellipse& kb = static_cast<const ellipse&>(cb);
        const double tol = cax_Util_Get_LinTol();
        // Besides centre, ratio, normal and the major radius, the ellipses' parameter offsets
        // (where parameter 0 lies on the ellipse, as an angle from the major axis) must agree.
        const SPAvector ma = ka.major_axis(), mb = kb.major_axis();
        return EqComponents(SPAvector(ka.centre().x(), ka.centre().y(), ka.centre().z()),
                            SPAvector(kb.centre().x(), kb.centre().y(), kb.centre().z())) &&
               Eq(ka.radius_ratio(), kb.radius_ratio()) && Eq(ParamOffset(ka), ParamOffset(kb)) &&
               EqOrOpposite(ka.normal(), kb.normal()) && std::fabs((ma % ma) - (mb % mb)) <= tol * tol;
    }
    if (ca.type() == intcurve_type) {
        // For interpolated curves the answer depends on the coedges as well: one must directly
        // follow the other. They count as one curve when direction and curvature agree where f
        // ends and g starts.
        const COEDGE* f = nullptr;
        const COEDGE* g = nullptr;
        if (a->next() == b) {
            f = a;
            g = b;
        } else if (b->next() == a) {
            f = b;
            g = a;
        } else {
            return false;
        }
        return EqComponents(coedge_end_dir(f), coedge_start_dir(g)) &&
               EqComponents(coedge_end_curv(f), coedge_start_curv(g));
    }
    // Curves of other types match only through the shared entity or the equal equations tested
    // above.
    return false;
}

bool aci_Coedge::IsSeam(const COEDGE* coedge) {
    if (!coedge) return false;
    const COEDGE* p = coedge->partner();
    if (!p || p->partner() != coedge) return false;   // exactly two coedges on the edge
    // A seam lies between faces, so a coedge that belongs to a wire rules it out.
    if (coedge->wire() || p->wire()) return false;
    const FACE* f = GetFace(coedge);
    const FACE* g = GetFace(p);
    // The surface entity is compared, not the face, so two different faces on one shared surface
    // pass this test as well.
    if (!f || !g || !f->geometry() || f->geometry() != g->geometry()) return false;
    const surface& s = f->geometry()->equation();
    if (s.type() == plane_type) return false;
    // A cylinder, which closes round its axis, passes; a surface that is open both ways does not.
    return s.periodic_u() || s.periodic_v();
}

// True when at least one face lies on the edge and all of them are sheets. Coedges without a face
// are ignored, and a single solid face makes it false.
bool aci_Coedge::IsShell(const COEDGE* coedge) {
    if (!coedge) return false;
    std::vector<FACE*> faces;
    RingFaces(coedge, faces);
    bool sheet = false;
    for (FACE* f : faces) {
        if (!f) continue;
        if (!IsSheetFace(f)) return false;
        sheet = true;
    }
    return sheet;
}

// Exactly two coedges are required, so the free border of a sheet fails here although IsShell
// accepts it.
bool aci_Coedge::IsPureShell(const COEDGE* coedge) {
    FACE *f1 = nullptr, *f2 = nullptr;
    return GetTwoFaces(coedge, &f1, &f2) && IsSheetFace(f1) && IsSheetFace(f2);
}

bool aci_Coedge::IsPureSolid(const COEDGE* coedge, bool allRound) {
    if (!coedge) return false;
    // All round, any number of coedges is allowed, but each needs a face and none may be a sheet.
    // Otherwise exactly two coedges are required.
    if (allRound) {
        std::vector<FACE*> faces;
        RingFaces(coedge, faces);
        for (FACE* f : faces)
            if (!f || IsSheetFace(f)) return false;
        return true;
    }
    FACE *f1 = nullptr, *f2 = nullptr;
    if (!GetTwoFaces(coedge, &f1, &f2) || IsSheetFace(f1) || IsSheetFace(f2)) return false;
    if (f1 != f2) return true;
    // When one face uses the edge twice, its two coedges must follow each other in the loop. In a
    // cylinder's side loop of seam, circle, seam, circle they are separated by a circle, so the
    // result is false.
    const COEDGE* p = coedge->partner();
    return p == coedge->next() || p == coedge->previous();
}

bool aci_Coedge::InternalLoopType(COEDGE* coedge) {
    if (!coedge) return false;
    bool internal = false;
    aci_InModifyBracket([&](outcome& result) {
        ENTITY_LIST loops;
        result = api_get_loops(coedge, loops);
        if (!result.ok()) return;
        // One loop that is not external is enough for true. A failed query ends the walk, and the
        // answer is then what had been found up to that point.
        for (ENTITY* e : loops) {
            logical external = TRUE;
            result = api_loop_external(static_cast<LOOP*>(e), external);
            if (!result.ok()) return;
            if (!external) internal = true;
        }
    });
    return internal;
}

// The geometry of a coedge is its parameter-space curve; the 3-D curve belongs to the edge.
bool aci_Coedge::HasPcurve(const COEDGE* coedge) { return coedge && coedge->geometry(); }

bool aci_Coedge::IsCurveClosed(const COEDGE* coedge) {
    const curve* c = CurveOf(coedge ? coedge->edge() : nullptr);
    // The curve is asked, not the range of the edge, so an edge that covers only part of a full
    // circle also gives true.
    return c && c->closed();
}

// Gives the largest angle found between the two faces along their common edge, in radians from 0
// to pi. It is unsigned, so a convex and a concave edge of the same angle give the same value.
// Both coedges must lie on the same edge, or the result is false with the angle set to 0.
bool aci_Coedge::GetApproxAngleBetweenFaces(const COEDGE* a, const COEDGE* b, double* angle) {
    if (angle) *angle = 0.0;
    if (!a || !b || a->edge() != b->edge() || !CurveOf(a->edge())) return false;
    const FACE* fa = GetFace(a);
    const FACE* fb = GetFace(b);
    const bool planar = fa && fb && fa->geometry() && fb->geometry() &&
                        fa->geometry()->equation().type() == plane_type &&
                        fb->geometry()->equation().type() == plane_type;
    // Between two planes the angle is the same all along the edge, so one sample is enough.
    const int passes = planar ? 1 : 3;
    double start = 0.0, end = 0.0;
    aci_Edge::GetParamRange(a->edge(), &start, &end);
    const double d = end - start;
    double best = 0.0;
    for (int p = 1; p <= passes; ++p) {
        // The passes take 1, 2 and 4 samples at the middles of equal parts: 1/2, then 1/4 and 3/4,
        // then 1/8, 3/8, 5/8 and 7/8 of the range. No point is sampled twice, and the ends of the
        // edge are left out.
        const int k = 1 << (p - 1);
        for (int i = 0; i < k; ++i) {
            const double t = start + (2.0 * i + 1.0) * d / (2.0 * k);
            const SPAvector u = IntoFace(a, t);
            // The second direction is negated so that a smooth continuation gives 0: on a flat
            // join the faces extend along +y and -y, and the negated vector equals the first. A
            // face folded back onto the other gives pi.
            const SPAvector v = -SPAvector(IntoFace(b, t));
            const double c = std::clamp(u % v, -1.0, 1.0);
            const double s = (u * v).len();
            // Rounding can push the sine slightly above 1, where asin has no result, so a right
            // angle is taken instead.
            double sample = s > 1.0 ? M_PI / 2.0 : std::asin(s);
            // asin covers only 0 to 90 degrees, and the sign of the cosine tells the obtuse case:
            // a sine of 0.5 with a negative cosine is 150 degrees, not 30.
            if (c < 0.0) sample = M_PI - sample;
            best = std::max(best, sample);
        }
    }
    if (angle) *angle = best;
    return true;
}

// --- faces about the edge ----------------------------------------------------------------------

FACE* aci_Coedge::GetLoopFace(const COEDGE* coedge) {
    const LOOP* loop = coedge ? coedge->loop() : nullptr;
    return loop ? loop->face() : nullptr;
}

bool aci_Coedge::GetTwoFaces(const COEDGE* coedge, FACE** f1, FACE** f2) {
    // The outputs are cleared first, and either pointer may be null when the caller does not need
    // that face.
    if (f1) *f1 = nullptr;
    if (f2) *f2 = nullptr;
    const COEDGE* p = coedge ? coedge->partner() : nullptr;
    if (!p || p->partner() != coedge) return false;
    FACE* a = GetLoopFace(coedge);
    FACE* b = GetLoopFace(p);
    // The faces are handed out even if one is missing, so after a false result one output may
    // still be set. On a seam both are the same face.
    if (f1) *f1 = a;
    if (f2) *f2 = b;
    return a && b;
}

void aci_Coedge::GetFacesAroundEdge(const COEDGE* coedge, ENTITY_LIST& list) {
    const COEDGE* c = coedge;
    // The walk ends at an open edge, at a completed ring or at the first coedge without a face.
    // The list takes an entity only once, so a face met twice is listed once.
    for (int guard = 0; c && guard < kMaxWalk; ++guard) {
        FACE* f = GetLoopFace(c);
        if (!f) break;
        list.add(f);
        c = c->partner();
        if (c == coedge) break;
    }
}

// --- wire numbers ----------------------------------------------------------------------------------

namespace {
// Compared with the third value of a mark; marks of other kinds on the same entity are passed
// over.
constexpr int kWireMarkKind = 10;
bool IsWireMark(const aci_BoolMark* m) { return m->GetValue(2) == kWireMarkKind; }
}  // namespace

int aci_Coedge::GetWireNumber(const ENTITY* entity) {
    for (const aci_BoolMark* m = entity ? aci_BoolMark::First(entity) : nullptr; m; m = aci_BoolMark::Next(m))
        if (IsWireMark(m)) return m->GetValue(1);
    // 0 stands for no mark, so a wire number of 0 cannot be told from a missing one.
    return 0;
}

int aci_Coedge::GetWireNumberMarks(const ENTITY* entity, ENTITY_LIST& list) {
    for (aci_BoolMark* m = entity ? aci_BoolMark::First(entity) : nullptr; m; m = aci_BoolMark::Next(m))
        if (IsWireMark(m)) list.add(m);
    // This is the size of the whole list, including whatever it held before the call.
    return list.count();
}

void aci_Coedge::SetWireNumber(ENTITY* entity, int n) {
    // The mark becomes an attribute of the entity. Earlier wire marks are not removed, so a caller
    // that renumbers should first lose those listed by GetWireNumberMarks.
    if (entity) new aci_BoolMark(entity, 0, n, kWireMarkKind);
}

void aci_Coedge::AddVertices(const COEDGE* coedge, ENTITY_LIST& list) {
    if (!coedge) return;
    // On a closed edge both ends are the same vertex, which the list holds only once.
    list.add(coedge->start());
    list.add(coedge->end());
}

// Cuts the face along a line of constant parameter and looks for an end of that line on the
// coedge's edge. The ends are enough, because the line is trimmed by the face and so stops at its
// boundary.
bool aci_Coedge::FindIsoLineCrossing(const COEDGE* coedge, double value, int code, cax_Point* out) {
    FACE* face = GetLoopFace(coedge);
    if (!face) return false;
    bool found = false;
    const outcome r = aci_InQueryBracket([&](outcome& result) {
        ENTITY_LIST lines;
        const SPAtransf identity;
        // Code 5 holds v constant at the given value; any other code holds u constant.
        result = code == 5 ? api_face_v_iso(value, face, identity, lines) : api_face_u_iso(value, face, identity, lines);
        if (!result.ok()) return;
        for (ENTITY* e : lines) {
            if (!is_EDGE(e)) continue;
            const EDGE* line = static_cast<const EDGE*>(e);
            for (VERTEX* v : {line->start(), line->end()}) {
                if (v && aci_Vertex::IsOnEntity(v, coedge->edge(), out)) {
                    found = true;
                    // The first hit leaves both loops, so out keeps the point of that crossing.
                    return;
                }
            }
        }
    });
    return found && r.ok();
}

namespace {
const COEDGE* CoedgeOfItem(const ENTITY* e) {
    if (is_COEDGE(e)) return static_cast<const COEDGE*>(e);
    // An edge is represented by the one coedge it points to; the others in its ring are not looked
    // at.
    if (is_EDGE(e)) return static_cast<const EDGE*>(e)->coedge();
    return nullptr;
}
}  // namespace

int aci_CountWireCoedges(const ENTITY_LIST& list) {
    int n = 0;
    for (int i = 0; i < list.count(); ++i) {
        const COEDGE* c = CoedgeOfItem(list[i]);
        // A coedge without a loop belongs to no face. The count is per list item, so an edge
        // listed together with its own coedge counts twice.
        if (c && !c->loop()) ++n;
    }
    return n;
}

int aci_CountFreeCoedges(const ENTITY_LIST& list) {
    int n = 0;
    for (int i = 0; i < list.count(); ++i) {
        const COEDGE* c = CoedgeOfItem(list[i]);
        // Free means that the coedge bounds a face and no other coedge shares its edge.
        if (c && c->loop() && !c->partner()) ++n;
    }
    return n;
}

int aci_CoedgesToEdges(const ENTITY_LIST& coedges, ENTITY_LIST& edges) {
    for (int i = 0; i < coedges.count(); ++i)
        if (is_COEDGE(coedges[i])) edges.add(static_cast<COEDGE*>(coedges[i])->edge());
    // The size of the input is returned, not the number of edges added. Four coedges on two edges
    // return 4, while the edge list gains at most 2.
    return coedges.count();
}
