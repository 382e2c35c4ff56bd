// The cutting tool between points on two coedges of a face: a path laid out in the face's
// parameter plane, offset to both sides of the surface and closed into a covered band.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_InterfaceState.h"
#include "acm/impl/acm_Shell.h"
#include "acm/impl/acm_ShellSupport.h"
#include "app/aio/aio_Streams.h"
#include "kernel/entity_list.h"
#include "kernel/geom/geom_surface.h"
#include "kernel/geometry.h"
#include "kernel/io/save_restore.h"
#include "kernel/kernel_api.h"
#include "kernel/query/query_api.h"
#include "kernel/topology.h"
#include "aci/impl/aci_BodyKinds.h"

using namespace acm_shell;

namespace {

constexpr double kFiveDegrees = 0.08726646259971647;

// A vector of length zero gives the zero direction instead of a division by zero.
SPApar_dir UnitPar(const SPApar_vec& v) {
    const double len = v.len();
    return len > 0.0 ? SPApar_dir(v.du / len, v.dv / len) : SPApar_dir(0.0, 0.0);
}

// One end of the path: the point on its coedge, its foot on the surface and the directions.
struct PathEnd {
    SPAposition foot;
    SPAvector normal;   // the surface's normal at the foot
    SPApar_pos uv;
    SPApar_dir dir;     // parametric direction into the face
};

// Evaluates the edge's curve at t, drops the point onto the surface and crosses the face's normal
// with the coedge's direction, which gives the direction w that points into the face. Off a plane,
// GetParDirection may also move end.uv by a period, so uv and dir have to be used together.
PathEnd EndOnCoedge(FACE* face, const surface& surf, const COEDGE* coedge, double t, double probe) {
    const EDGE* edge = coedge->edge();
    if (!edge || !edge->geometry()) aci_RaiseApiError();
    SPAposition x;
    SPAvector d1;
    edge->geometry()->equation().eval(t, x, &d1);
    // The edge's sense relates it to its curve and the coedge's sense relates it to the edge, so
    // the coedge runs against the curve derivative exactly when the two senses differ.
    const SPAvector along = coedge->sense() != edge->sense() ? -d1 : d1;
    PathEnd end;
    SPAunit_vector n;
    surf.point_perp(x, end.foot, n, nullptr, &end.uv);
    end.normal = n;
    // A reversed face looks the other way from its surface, so the cross product needs the turned
    // normal. end.normal itself stays the surface's, because OffsetPathPoints offsets along
    // surface normals and the ends have to lie on the same sides.
    const SPAvector turned = face->sense() == REVERSED ? -end.normal : end.normal;
    const SPAunit_vector w(turned * along);
    if (surf.type() != plane_type)
        acm_Shell::GetParDirection(surf, end.foot, w, probe, end.uv, end.dir);
    else
        end.dir = surf.param_dir(w, end.uv);
    return end;
}

void WriteUnsuccessfulCut(FACE* face, const PathEnd& a, const PathEnd& b) {
    if (FILE* fp = std::fopen("unsuccess.sat", "w")) {
        ENTITY_LIST list;
        list.add(face);
        const outcome saved = api_save_entity_list(fp, TRUE, list);
        std::fclose(fp);
        if (!saved.ok()) aci_StoreErrorMessage("failed to save ");
    } else {
        aci_StoreErrorMessage("failed to save ");
    }
    aio_cout << "The unsuccessful points are ****" << "\n";
    aio_cout << "First point " << a.foot.x() << "   " << a.foot.y() << "  " << a.foot.z() << "\n";
    aio_cout << "Second point " << b.foot.x() << "   " << b.foot.y() << "  " << b.foot.z() << "\n";
    aio_cout << "\n\nThe unsuccessful params are ****" << "\n";
    aio_cout << "First point " << a.uv.u << "   " << a.uv.v << "\n";
    aio_cout << "Second point " << b.uv.u << "   " << b.uv.v << "\n";
    aio_cout << "\n\nThe unsuccessful dirs are ****" << "\n";
    aio_cout << "Start Par Dir  " << a.dir.du << "  " << a.dir.dv << "\n";
    aio_cout << "End Par Dir    " << b.dir.du << "  " << b.dir.dv << "\n";
}

// The angle between the chord direction and an end direction; false when the direction points
// away and its coedge is no seam of the face (a seam coedge's direction is turned round).
bool AngleAtEnd(const SPApar_dir& chord, SPApar_dir& dir, const COEDGE* coedge, const char* message, double& angle) {
    double x = chord % dir;
    if (x < 0.0) {
        if (!acm_Shell::IsSeamCoedge(coedge)) {
            aci_StoreErrorMessage(message);
            return false;
        }
        dir = -dir;
        x = chord % dir;
    }
    // Rounding can push the product of two unit directions just past 1, where acos would give NaN.
    angle = std::acos(std::clamp(x, -1.0, 1.0));
    return true;
}

// Classifies x against the face through a temporary point; false (message stored) when the
// point cannot be classified or lies outside.
bool PointInsideFace(FACE* face, const SPAposition& x) {
    APOINT* point = nullptr;
    if (!api_create_point(x, point).ok() || !point) {
        aci_StoreErrorMessage("Error : failed to establish point in face relationship");
        return false;
    }
    point_entity_rel rel = point_outside_entity;
    const bool related = api_ptent_rel(point, face, rel).ok();
    // The temporary point is deleted before the outcome of the classification is looked at, so a
    // failed query does not leave it behind.
    const bool deleted = api_del_entity(point).ok();
    if (!related) {
        aci_StoreErrorMessage("Error : failed to establish point in face relationship");
        return false;
    }
    if (!deleted) {
        aci_StoreErrorMessage("Error : failed to delete a point.");
        return false;
    }
    if (rel != point_inside_entity) {
        aci_StoreErrorMessage("Unsuccessful : split path cannot be constructed to lie within the face");
        return false;
    }
    return true;
}

}  // namespace

// Takes the parameters of a probe point a short step along w, uses them to settle which side of a
// seam uv belongs to, and then checks the sign of the surface's parametric direction against the
// step. Both uv and dir are results.
bool acm_Shell::GetParDirection(const surface& surf, const SPAposition& f, const SPAvector& w, double probe,
                                SPApar_pos& uv, SPApar_dir& dir) {
    const SPApar_pos q = surf.param(f + probe * w);
    if (surf.periodic_u()) {
        const double pu = surf.param_period_u();
        // A jump of over 0.8 of a period for such a short step means that the step crossed the
        // seam. With a period of 6.28, uv.u = 0 and q.u = 6.2, the difference 6.2 exceeds 5.02, so
        // uv.u becomes 6.28 and the step counts as -0.08.
        if (q.u - uv.u > 0.8 * pu) uv.u += pu;
        else if (q.u - uv.u < -0.8 * pu) uv.u -= pu;
    }
    if (surf.periodic_v()) {
        const double pv = surf.param_period_v();
        if (q.v - uv.v > 0.8 * pv) uv.v += pv;
        else if (q.v - uv.v < -0.8 * pv) uv.v -= pv;
    }
    const SPApar_dir towards = UnitPar(q - uv);
    dir = surf.param_dir(SPAunit_vector(w), uv);
    if (dir % towards < -0.8) {
        aci_StoreErrorMessage("Warning: GetParDirection - parametric direction reversed\n");
        dir = -dir;
    }
    return true;
}

// A seam edge is used twice by one loop, so the ring of partners is searched for another coedge of
// the same loop. A free edge without partners and a coedge without a loop both give false; the
// guard ends the walk on a ring that does not lead back to the start.
bool acm_Shell::IsSeamCoedge(const COEDGE* coedge) {
    if (!coedge) return false;
    const LOOP* loop = coedge->loop();
    const COEDGE* c = coedge->partner();
    for (int guard = 0; c && c != coedge && guard < 100000; ++guard, c = c->partner())
        if (loop && c->loop() == loop) return true;
    return false;
}

// Builds the path as an edge in the plane z = 0, where x and y stand for u and v. p1 and p2 are
// copies, so a direction turned round at a seam shapes the spline but leaves the caller's PathEnd
// as it was.
bool acm_Shell::MakeParametricPath(const SPApar_pos& a, const SPApar_pos& b, SPApar_dir p1, SPApar_dir p2,
                                   FACE* face, const COEDGE* coedge1, const COEDGE* coedge2, EDGE*& path) {
    (void)face;
    path = nullptr;
    const SPApar_vec chord = b - a;
    const double length = chord.len();
    const SPApar_dir e = UnitPar(chord);
    double angle1 = 0.0, angle2 = 0.0;
    if (!AngleAtEnd(e, p1, coedge1, "Unsuccessful: direction of split at start point not pointing towards end point",
                    angle1))
        return false;
    // From the end point the chord is seen backwards, hence -e: both directions point into the
    // face and should lean towards the other end.
    if (!AngleAtEnd(-e, p2, coedge2, "Unsuccessful: direction of split at end point not pointing towards start point",
                    angle2))
        return false;
    const SPAposition start(a.u, a.v, 0.0), end(b.u, b.v, 0.0);
    // One end direction within five degrees of the chord is enough for a straight line. This also
    // keeps the sines below away from zero, since AngleAtEnd yields angles from 0 to 90 degrees.
    if (std::fabs(angle1) < kFiveDegrees || std::fabs(angle2) < kFiveDegrees) {
        if (!api_mk_ed_line(start, end, path).ok() || !path) {
            path = nullptr;
            aci_StoreErrorMessage("Error: failed to create a straight path - error:\t");
            return false;
        }
        return true;
    }
    // r1 is the radius of the circle that has the chord and leaves it at angle1, and k1 = 4 * r1 *
    // tan(angle1 / 2) is the tangent length with which a cubic follows that arc. For length 2 and
    // a right angle, r1 = 1 and k1 = 4.
    const double r1 = length / (2.0 * std::sin(angle1));
    const double k1 = (1.0 - std::cos(angle1)) * 4.0 * r1 / std::sin(angle1);
    const double r2 = length / (2.0 * std::sin(angle2));
    const double k2 = (1.0 - std::cos(angle2)) * 4.0 * r2 / std::sin(angle2);
    // The middle point is the cubic's own value at one half: the chord's midpoint plus an eighth
    // of the end tangents. With chord (0,0) to (2,0), both directions (0,1) and k1 = k2 = 4, it is
    // (1,1), the top of the half circle.
    const SPAposition points[3] = {
        start,
        SPAposition(0.5 * (a.u + b.u) + 0.125 * (k1 * p1.du + k2 * p2.du),
                    0.5 * (a.v + b.v) + 0.125 * (k1 * p1.dv + k2 * p2.dv), 0.0),
        end};
    // p2 points from the end back into the face, while the spline needs its direction of travel
    // there, so it is negated.
    if (!api_mk_ed_cubic(3, points, SPAvector(p1.du, p1.dv, 0.0), SPAvector(-p2.du, -p2.dv, 0.0), 0.0, path).ok() ||
        !path) {
        path = nullptr;
        aci_StoreErrorMessage("Error: failed to create a cubic spline - error:\t");
        return false;
    }
    return true;
}

// Fills the interior entries 1 to n - 2 of both arrays; the caller sets entries 0 and n - 1 from
// the exact feet. lower runs from start to end and upper from end to start, so that the two curves
// later join into one loop.
bool acm_Shell::OffsetPathPoints(int n, SPAposition* lower, SPAposition* upper, FACE* face, EDGE* path, double h) {
    if (n <= 2) {
        aci_StoreErrorMessage("Error : too few points used to construct offset edge");
        return false;
    }
    const surface& surf = face->geometry()->equation();
    const curve& c = path->geometry()->equation();
    const double s0 = path->start_param(), s1 = path->end_param();
    for (int i = 1; i <= n - 2; ++i) {
        double s = s0 + i * (s1 - s0) / (n - 1);
        // The edge's parameters run against those of a reversed curve, so the sign changes before
        // the curve is evaluated.
        if (path->sense() == REVERSED) s = -s;
        const SPAposition p = c.eval_position(s);
        if (std::fabs(p.z()) > 0.1) {
            aci_StoreErrorMessage("Error : unexpected z value on a planar spline point");
            return false;
        }
        const SPApar_pos uv(p.x(), p.y());
        const SPAposition x = surf.eval_position(uv);
        const SPAvector normal = surf.eval_normal(uv);
        // With n = 9 the samples 1, 4 and 7 are classified: next to both ends and in the middle.
        // The other samples are offset without a test.
        if ((i == 1 || i == n - 2 || i == (n - 1) / 2) && !PointInsideFace(face, x)) return false;
        lower[i] = x - h * normal;
        upper[n - 1 - i] = x + h * normal;
    }
    return true;
}

// Finds the two ends, lays the path between them in the parameter plane, offsets it by h to both
// sides and covers the closed band. Distances scale with the diagonal of the face's box: for a
// size of 100 the probe is 1, the least distance between the feet 0.1 and h is 4.
bool acm_Shell::SplitShellCurveBy2EdgePoints(FACE* face, COEDGE* coedge1, COEDGE* coedge2, double t1, double t2,
                                             const cax_Transform* transform, BODY** body) {
    if (body) *body = nullptr;
    if (!face || !face->geometry() || !coedge1 || !coedge2) return false;
    return MakeInBracket(aci_KernelBracket::Modify, body, [&]() {
        const double size = FaceSize(face);
        const surface& surf = face->geometry()->equation();
        const PathEnd e1 = EndOnCoedge(face, surf, coedge1, t1, 0.01 * size);
        const PathEnd e2 = EndOnCoedge(face, surf, coedge2, t2, 0.01 * size);
        if ((e2.foot - e1.foot).len() < 0.001 * size)
            Abandon("Unsuccessful : the end points of the cutting path are too close");
        EDGE* path = nullptr;
        if (!MakeParametricPath(e1.uv, e2.uv, e1.dir, e2.dir, face, coedge1, coedge2, path)) {
            aio_cout << "2 cut paths possible\n";
            if (DebugLevelIs(2)) WriteUnsuccessfulCut(face, e1, e2);
            aci_RaiseApiError();
        }
        const double h = 0.04 * size;
        SPAposition lower[9], upper[9];
        lower[0] = e1.foot - h * e1.normal;
        // Entry 8 of lower and entry 0 of upper both belong to the second end, because upper runs
        // backwards.
        lower[8] = e2.foot - h * e2.normal;
        upper[0] = e2.foot + h * e2.normal;
        upper[8] = e1.foot + h * e1.normal;
        if (!OffsetPathPoints(9, lower, upper, face, path, h)) aci_RaiseApiError();
        // The path is a construction aid only.
        api_del_entity(path);
        const SPAvector free(0.0, 0.0, 0.0);
        EDGE* lowerEdge = nullptr;
        EDGE* upperEdge = nullptr;
        if (!api_mk_ed_cubic(9, lower, free, free, 0.0, lowerEdge).ok() || !lowerEdge ||
            !api_mk_ed_cubic(9, upper, free, free, 0.0, upperEdge).ok() || !upperEdge)
            Abandon("Error: failed to create offset edge - error:\t");
        // The sides close the loop: upper's end to lower's start at the first point, lower's end
        // to upper's start at the second. The wire needs the edges in this order of travel.
        EDGE* startSide = MakeStraightEdge(upperEdge->end_pos(), lowerEdge->start_pos());
        EDGE* endSide = MakeStraightEdge(lowerEdge->end_pos(), upperEdge->start_pos());
        if (!startSide || !endSide) aci_RaiseApiError();
        EDGE* edges[4] = {startSide, lowerEdge, endSide, upperEdge};
        BODY* wire = nullptr;
        RequireMessageOnly(api_make_ewire(4, edges, wire), "Error: failed to create wire from 4 edges");
        RequireMessageOnly(aci_ApplyTransform(wire, transform), "Error: failed to tranfrom body- error:\t");
        // Works the body's transform into the geometry, so that the cover is made on points in
        // their final place.
        RequireMessageOnly(api_change_body_trans(wire, nullptr), "Error: failed to tranfrom body- error:\t");
        CoverIntoSheet(wire, "Error: failed to turn wire into sheet - error:\t");
        return wire;
    });
}
