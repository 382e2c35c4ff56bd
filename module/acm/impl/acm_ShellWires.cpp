// Cutting wires (band, apex, sphere band, straight edge) and the flat tool through two points.
#include <algorithm>
#include <cmath>

#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_InterfaceState.h"
#include "acm/impl/acm_Shell.h"
#include "acm/impl/acm_ShellSupport.h"
#include "cax/impl/cax_KernelValues.h"
#include "kernel/geom/geom_surface.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/topology.h"

using namespace acm_shell;

namespace {

// The arc about c from a towards b (at most a half turn) on the circle through a.
bool ArcAbout(const SPAposition& c, const SPAposition& from, const SPAposition& towards, EDGE*& arc) {
    const SPAvector a = from - c, b = towards - c;
    const double lengths = a.len() * b.len();
    // The cross product serves twice: its length over the product of the two lengths is the sine
    // of the angle, and its direction is the normal about which the arc turns.
    const SPAvector axb = a * b;
    double angle = 0.0;
    // Rounding can lift the ratio just above 1, where asin has no real result, hence the cap.
    if (lengths > 0.0) angle = std::asin(std::min(1.0, axb.len() / lengths));
    // asin gives at most a quarter turn, so an obtuse angle shows only in the sign of the dot
    // product. With a = (1,0,0) and b = (-1,1,0) the sine is 0.707, read as 45 degrees, and the
    // negative dot product makes it 135.
    if (a % b < 0.0) angle = kPi - angle;
    const outcome r = api_mk_ed_ellipse(c, SPAunit_vector(axb), a, 1.0, 0.0, angle, arc);
    if (!r.ok() || !arc) {
        aci_StoreErrorMessage("Error: failed to create offset edge - error:\t");
        return false;
    }
    return true;
}

}  // namespace

bool acm_Shell::MakeBandWire(const SPAposition& p1, const SPAposition& p2, const SPAvector& d1, const SPAvector& d2,
                             double s, bool flatten, BODY*& wire) {
    wire = nullptr;
    // The corners go round the band and the first is repeated to close the wire. With p1 =
    // (0,0,0), p2 = (10,0,0), both directions (0,1,0) and s = 1 they are (0,1), (0,-1), (10,-1),
    // (10,1), (0,1) in x and y.
    SPAposition q[5] = {p1 + s * d1, p1 - s * d1, p2 - s * d2, p2 + s * d2, p1 + s * d1};
    if (flatten) {
        // The flattening plane passes through p1 and holds both the first offset and the chord to
        // p2. When these are parallel or zero there is no such plane, and the call fails.
        const SPAvector c = UnitOrZero(q[0] - p1) * UnitOrZero(p2 - p1);
        if (c.len() < 0.00001) return false;
        const SPAvector n = c / c.len();
        // Taking away the component along n drops the corner into the plane. q[0] and q[4] define
        // the plane, so they need no correction.
        for (int i = 1; i <= 3; ++i) q[i] = q[i] - (n % (q[i] - p1)) * n;
    }
    return api_make_wire(nullptr, 5, q, wire).ok() && wire;
}

bool acm_Shell::MakeApexWire(const SPAposition& p1, const SPAposition& p2, const SPAvector& d1, const SPAvector& d2,
                             bool apexAtStart, double s, BODY*& wire) {
    wire = nullptr;
    const SPAposition withApexAtStart[4] = {p1, p2 - s * d2, p2 + s * d2, p1};
    const SPAposition withApexAtEnd[4] = {p1 + s * d1, p1 - s * d1, p2, p1 + s * d1};
    return api_make_wire(nullptr, 4, apexAtStart ? withApexAtStart : withApexAtEnd, wire).ok() && wire;
}

bool acm_Shell::MakeSphereBandWire(FACE* face, const SPAposition& p1, const SPAposition& p2, const SPAvector& d1,
                                   const SPAvector& d2, BODY*& wire) {
    wire = nullptr;
    const surface* surf = face && face->geometry() ? &face->geometry()->equation() : nullptr;
    if (!surf || surf->type() != sphere_type) {
        aci_StoreErrorMessage("Error: incorrect surface type.");
        return false;
    }
    const sphere& sph = static_cast<const sphere&>(*surf);
    const double r = sph.radius();
    if (r == 0.0) {
        aci_StoreErrorMessage("Error: cannot obtain radius of sphere");
        return false;
    }
    // The offset scales with the sphere: radius 50 gives 5 to each side of the path.
    const double o = 0.1 * std::fabs(r);
    const SPAposition a1 = p1 + o * d1, a2 = p1 - o * d1, b1 = p2 - o * d2, b2 = p2 + o * d2;
    const SPAposition c = sph.centre();
    const SPAvector e1 = p1 - c, e2 = p2 - c;
    const double lengths = e1.len() * e2.len();
    // The ratio is the sine of the angle between the two radii. Near zero the points coincide or
    // are opposite, so many great circles join them; this is only a warning and the work goes on.
    if (lengths <= 0.0 || (e1 * e2).len() / lengths < 0.0001) aci_StoreErrorMessage("Warning: the cut path is ambiguous");
    EDGE* first = nullptr;
    EDGE* second = nullptr;
    // The second arc runs back from p2 to p1, so that the four edges follow each other head to
    // tail.
    if (!ArcAbout(c, a2, b1, first) || !ArcAbout(c, b2, a1, second)) return false;
    // The sides are taken from the arcs' real ends, because an arc keeps the radius of its start
    // and may end a little off the position it was aimed at.
    EDGE* startSide = MakeStraightEdge(second->end_pos(), first->start_pos());
    EDGE* endSide = MakeStraightEdge(first->end_pos(), second->start_pos());
    if (!startSide || !endSide) return false;
    EDGE* edges[4] = {startSide, first, endSide, second};
    if (!api_make_ewire(4, edges, wire).ok() || !wire) {
        wire = nullptr;
        aci_StoreErrorMessage("Error: failed to create wire from 4 edges");
        return false;
    }
    return true;
}

EDGE* acm_Shell::MakeStraightEdge(const SPAposition& p, const SPAposition& q) {
    APOINT* start = nullptr;
    APOINT* end = nullptr;
    outcome r = api_create_point(p, start);
    if (r.ok()) r = api_create_point(q, end);
    if (!r.ok() || !start || !end) {
        aci_StoreErrorMessage("Error: failed to an make edge - error:\t");
        aci_StoreAcisError(r.error_number());
        return nullptr;
    }
    const SPAvector along = q - p;
    if (along.len() <= SPAresabs) {
        // Coincident ends carry no direction: no straight edge can join them.
        aci_StoreErrorMessage("Error: failed to an make edge - error:\t");
        return nullptr;
    }
    return new EDGE(new VERTEX(start), new VERTEX(end), new STRAIGHT(p, SPAunit_vector(along)), FORWARD);
}

bool acm_Shell::SplitShellPointsAndNormal(const cax_Point* p1, const cax_Point* p2, const cax_Vector* normal,
                                          double halfWidth, BODY** body) {
    if (body) *body = nullptr;
    if (!p1 || !p2 || !normal) return false;
    BODY* made = nullptr;
    aci_KernelBracket bracket(aci_KernelBracket::ModifyNoUpdate);
    bracket.Run([&](outcome&) {
        const SPAposition a = Acis(*p1), b = Acis(*p2);
        const SPAvector n = UnitAcis(*normal);
        // The band extends across the line and square to the normal: a line along x with normal z
        // gives d = y.
        const SPAvector d = UnitOrZero(n * UnitOrZero(b - a));
        BODY* wire = nullptr;
        MakeBandWire(a, b, d, d, halfWidth, false, wire);
        if (!wire) Abandon("Error: failed to turn wire into sheet - error:\t");
        CoverIntoSheet(wire, "Error: failed to turn wire into sheet - error:\t");
        // Set only as the last step, so a failure on the way leaves it null and the call answers
        // false.
        made = wire;
    });
    if (bracket.Failed() || !made) return false;
    if (body) *body = made;
    return true;
}
