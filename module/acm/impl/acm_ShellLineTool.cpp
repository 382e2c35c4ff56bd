// The cutting tool between two points of a face: the wire by the kind of surface, the path
// choice on closed and periodic surfaces, the flat fast tool and the tool of two offset cubics.
#include <cmath>
#include <vector>

#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_InterfaceState.h"
#include "acm/impl/acm_Face.h"
#include "acm/impl/acm_Shell.h"
#include "acm/impl/acm_ShellSupport.h"
#include "app/aio/aio_Streams.h"
#include "cax/impl/cax_KernelValues.h"
#include "cax/impl/cax_Util.h"
#include "kernel/entity_list.h"
#include "kernel/geom/geom_surface.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/query/query_api.h"
#include "kernel/topology.h"
#include "aci/impl/aci_BodyKinds.h"

using namespace acm_shell;

namespace {

// Where an end point meets the surface.
struct EndFoot {
    SPAposition foot;
    SPAvector normal;   // zero where the surface has no normal
    SPApar_pos uv;
    bool singular = false;
};

// Projects p onto the surface. An end counts as singular when the normal vanishes there or when
// its u or v is a singular value of the surface, such as the apex of a cone.
EndFoot FootOf(const surface& surf, const SPAposition& p) {
    EndFoot e;
    SPAunit_vector n;
    surf.point_perp(p, e.foot, n, nullptr, &e.uv);
    e.normal = surf.eval_normal(e.uv);
    e.singular = e.normal.len() == 0.0 || surf.singular_u(e.uv.u) || surf.singular_v(e.uv.v);
    return e;
}

SPApar_pos Lerp(const SPApar_pos& a, const SPApar_pos& b, double t) {
    return SPApar_pos(a.u + t * (b.u - a.u), a.v + t * (b.v - a.v));
}

// The candidate of smallest length among those inside (all of them when none is); -1 when no
// length is below the bound.
int ShortestInside(const std::vector<double>& lengths, std::vector<bool> inside) {
    // inside is a copy, so it can be overwritten here. A lone inside candidate wins whatever its
    // length. Lengths {3, 2, 5} with the first and third inside give index 0, although the second
    // is shorter; with none inside, index 1 wins.
    int insideCount = 0;
    for (bool b : inside) insideCount += b ? 1 : 0;
    if (insideCount == 0) inside.assign(inside.size(), true);
    if (insideCount == 1)
        for (size_t i = 0; i < inside.size(); ++i)
            if (inside[i]) return static_cast<int>(i);
    int chosen = -1;
    double best = 1e20;
    // The strict comparison keeps the earliest candidate on a tie, which in PeriodicSelection
    // prefers the unshifted start point.
    for (size_t i = 0; i < lengths.size(); ++i)
        if (inside[i] && lengths[i] < best) {
            best = lengths[i];
            chosen = static_cast<int>(i);
        }
    return chosen;
}

// Tries the start point as given and moved by one period towards uv2 in u, in v and in both, and
// keeps the choice that ShortestInside makes. uv2 stays fixed, since only the difference between
// the ends matters. A direction takes part when the face contains its seam; without one, uv1 is
// left alone.
bool PeriodicSelection(SPApar_pos& uv1, const SPApar_pos& uv2, FACE* face, const surface& surf) {
    const bool periodicU = surf.periodic_u(), periodicV = surf.periodic_v();
    const double pu = periodicU ? surf.param_period_u() : 0.0;
    const double pv = periodicV ? surf.param_period_v() : 0.0;
    bool seamU = false, seamV = false;
    if (periodicU) acm_Face::SeamInFace(face, 1, &seamU);
    if (periodicV) acm_Face::SeamInFace(face, 0, &seamV);
    if (!seamU && !seamV) return true;
    std::vector<SPApar_pos> candidates{uv1};
    bool shiftedV = false, shiftedU = false;
    double dv = 0.0, du = 0.0;
    if (seamV && uv2.v != uv1.v) {
        dv = uv2.v > uv1.v ? pv : -pv;
        candidates.emplace_back(uv1.u, uv1.v + dv);
        shiftedV = true;
    }
    if (seamU && uv2.u != uv1.u) {
        // With a period of 6.28, uv1.u = 0.5 and uv2.u = 6.0, the shifted start is 6.78, so the
        // path spans 0.78 across the seam instead of 5.5 round the other way.
        du = uv2.u > uv1.u ? pu : -pu;
        candidates.emplace_back(uv1.u + du, uv1.v);
        shiftedU = true;
    }
    if (shiftedU && shiftedV) candidates.emplace_back(uv1.u + du, uv1.v + dv);
    if (candidates.size() == 1) return true;
    if (DebugLevelIs(1)) aio_cout << candidates.size() << " cut paths possible\n";
    std::vector<double> lengths(candidates.size(), 0.0);
    std::vector<bool> inside(candidates.size(), false);
    for (size_t i = 0; i < candidates.size(); ++i) {
        bool in = false;
        if (!acm_Shell::SamplePathInFace(face, candidates[i], uv2, 2, in, lengths[i])) return false;
        inside[i] = in;
    }
    const int chosen = ShortestInside(lengths, inside);
    if (chosen < 0) {
        aci_StoreErrorMessage("Error: FillOffsetLineInterior - all potential paths too long\n");
        return false;
    }
    uv1 = candidates[static_cast<size_t>(chosen)];
    return true;
}

// Handles a surface that is closed but not periodic, where parameters outside the range cannot be
// used. The alternative path therefore exists just when an end lies on the seam: that end is moved
// to the opposite limit of the range, which is the same point in space.
bool ClosedSelection(SPApar_pos& uv1, SPApar_pos& uv2, FACE* face, const surface& surf) {
    const bool inU = surf.closed_u();
    const SPAinterval range = inU ? surf.param_range_u() : surf.param_range_v();
    if (!range.finite() || range.start_pt() > range.end_pt()) return false;
    const double low = range.start_pt(), high = range.end_pt();
    auto coord = [inU](SPApar_pos& p) -> double& { return inU ? p.u : p.v; };
    SPApar_pos start2 = uv1, end2 = uv2;
    constexpr double tol = 1e-8;
    // The first match decides and a single end is moved. With the range 0 to 1, uv1 at 0 and uv2
    // at 0.9, the second path starts at 1 and spans 0.1 instead of 0.9.
    if (cax_RealEqual(coord(uv1), low, tol)) coord(start2) = high;
    else if (cax_RealEqual(coord(uv1), high, tol)) coord(start2) = low;
    else if (cax_RealEqual(coord(uv2), low, tol)) coord(end2) = high;
    else if (cax_RealEqual(coord(uv2), high, tol)) coord(end2) = low;
    else return true;
    if (DebugLevelIs(1)) aio_cout << "2 cut paths possible\n";
    bool in1 = false, in2 = false;
    double len1 = 0.0, len2 = 0.0;
    if (!acm_Shell::SamplePathInFace(face, uv1, uv2, 2, in1, len1)) return false;
    if (!acm_Shell::SamplePathInFace(face, start2, end2, 2, in2, len2)) return false;
    bool second = false;
    // A path inside the face beats one that leaves it; when both or neither are inside, the
    // shorter one wins, and a tie keeps the ends as given.
    if (in1 != in2) second = in2;
    else second = len2 < len1;
    if (second) {
        uv1 = start2;
        uv2 = end2;
    }
    return true;
}

// The offset of the fast tool: from the radius of a cone or torus, else the default; false
// (message stored) for a radius of 0.
bool FastToolOffset(const surface& surf, double fallback, double& s) {
    if (surf.type() == cone_type) {
        const cone& c = static_cast<const cone&>(surf);
        const double r = c.major_axis().len();
        if (r == 0.0) {
            aci_StoreErrorMessage("Error: cannot obtain radius of cone/cylinder.");
            return false;
        }
        // A sine of 0 means a cylinder. For a radius of 30 the offset is 3 on a cylinder and 2 on
        // a cone.
        s = c.sine_angle() == 0.0 ? 0.1 * r : r / 15.0;
        return true;
    }
    if (surf.type() == torus_type) {
        const double r = static_cast<const torus&>(surf).minor_radius();
        if (r == 0.0) {
            aci_StoreErrorMessage("Error: cannot obtain radius of torus.");
            return false;
        }
        // The kernel allows a negative minor radius, while the offset serves as a distance limit
        // later and has to be positive.
        s = 0.1 * std::fabs(r);
        return true;
    }
    s = fallback;
    return true;
}

}  // namespace

// Adds up n + 1 chords of the surface curve over the straight parameter line and classifies the n
// points between the ends. For n = 2 these lie at 1/3 and 2/3. A point that is not inside clears
// the flag but does not stop the loop, so length is complete either way; false is returned for
// kernel failures.
bool acm_Shell::SamplePathInFace(FACE* face, const SPApar_pos& start, const SPApar_pos& end, int n, bool& inside,
                                 double& length) {
    inside = true;
    length = 0.0;
    const surface& surf = face->geometry()->equation();
    SPAposition previous = surf.eval_position(start);
    for (int i = 1; i <= n + 1; ++i) {
        const SPAposition p = surf.eval_position(Lerp(start, end, static_cast<double>(i) / (n + 1)));
        length += (p - previous).len();
        previous = p;
        // The last point closes the length but is an end of the path, so it is not classified.
        if (i > n) break;
        APOINT* point = nullptr;
        if (!api_create_point(p, point).ok() || !point) {
            aci_StoreErrorMessage("Error - failed to create point.");
            return false;
        }
        point_entity_rel rel = point_outside_entity;
        if (!api_ptent_rel(point, face, rel).ok()) {
            aci_StoreErrorMessage("Error - failed to establish point in face relationship");
            return false;
        }
        if (!api_del_entity(point).ok()) {
            aci_StoreErrorMessage("Error - failed to delete entity.");
            return false;
        }
        if (rel != point_inside_entity) inside = false;
    }
    return true;
}

// Rewrites the end parameters so that the straight line between them is the preferred way round;
// the points in space stay the same. An open surface needs no choice. One closed both ways without
// being periodic is refused, as ClosedSelection can treat one direction.
bool acm_Shell::ComputeShortestPath(SPApar_pos& uv1, SPApar_pos& uv2, FACE* face) {
    const surface& surf = face->geometry()->equation();
    const bool closedU = surf.closed_u(), closedV = surf.closed_v();
    if (!closedU && !closedV) return true;
    if (surf.periodic_u() || surf.periodic_v()) return PeriodicSelection(uv1, uv2, face, surf);
    if (closedU && closedV) return false;
    return ClosedSelection(uv1, uv2, face, surf);
}

// Builds a flat polygon in the plane through f1, f2 and the path's midpoint. A false return means
// that this simple tool does not fit, and SplitShellLineBy2Points then turns to
// MakeOffsetCurveWire. The normals have to be of unit length, as s scales them directly.
bool acm_Shell::MakeFastCuttingWire(FACE* face, const SPAposition& f1, const SPAposition& f2, const SPApar_pos& uv1,
                                    const SPApar_pos& uv2, const SPAvector& n1, const SPAvector& n2, bool singular1,
                                    bool singular2, double offset, BODY*& wire) {
    wire = nullptr;
    if (singular1 || singular2) return false;
    const surface& surf = face->geometry()->equation();
    double s = 0.0;
    if (!FastToolOffset(surf, offset, s)) return false;
    const SPAposition mid = surf.eval_position(Lerp(uv1, uv2, 0.5));
    const SPAvector a = UnitOrZero(f1 - mid), b = UnitOrZero(f2 - mid);
    // S and K are the sine and cosine of the angle at the midpoint between the directions to the
    // two ends. A straight path gives 180 degrees, and the angle shrinks as the path bends.
    const double S = (a * b).len();
    // A cosine within rounding of 0 is a right angle (a path over half a circle).
    double K = a % b;
    if (std::fabs(K) < 1e-12) K = 0.0;
    const SPAvector n = UnitOrZero(a * b);
    // The three points lie within about five degrees of a line, too little to fix a plane through
    // them, so a band is built from the ends alone. It needs end normals at most 45 degrees apart.
    if (S <= 0.087 && K < 0.0) {
        if (n1 % n2 >= 0.70710678) return MakeBandWire(f1, f2, n1, n2, s, true, wire);
        return false;
    }
    // The more the path bends, the more points it gets. At an angle of 120 degrees S = 0.87 and K
    // = -0.5, which gives 13; on a torus this becomes 26. The default of 25 remains for the
    // sharpest bends.
    int m = 25;
    if (S <= 0.71 && K < 0.0) m = 7;
    else if (S >= 0.71 && K <= 0.0) m = 13;
    else if (S >= 0.71 && K > 0.0) m = 19;
    if (surf.type() == torus_type) m *= 2;
    // The loop: lower line forwards, then upper line backwards.
    std::vector<SPAposition> lower(static_cast<size_t>(m)), upper(static_cast<size_t>(m));
    lower[0] = f1 - s * n1;
    upper[0] = f1 + s * n1;
    lower[m - 1] = f2 - s * n2;
    upper[m - 1] = f2 + s * n2;
    for (int i = 1; i <= m - 2; ++i) {
        const SPApar_pos t = Lerp(uv1, uv2, static_cast<double>(i) / (m - 1));
        const SPAposition x = surf.eval_position(t);
        const SPAvector nn = surf.eval_normal(t);
        lower[i] = x - s * nn;
        upper[i] = x + s * nn;
    }
    // Drops a point onto the plane through f1 with normal n, so that the loop becomes flat. A
    // point more than s away is refused, because moving it would distort the band too much.
    auto project = [&](SPAposition& q) {
        const double h = n % (q - f1);
        if (std::fabs(h) > s) return false;
        q = q - h * n;
        return true;
    };
    for (int i = 0; i < m; ++i)
        if (!project(lower[i]) || !project(upper[i])) {
            if (DebugLevelIs(1)) aio_cout << "Fast cutting tool cannot be used, due to excessive projection.\n" << "\n";
            return false;
        }
    // Mirrors the projected lower ends through the feet, so that both feet stay exactly in the
    // middle of the band's ends.
    upper[0] = f1 + (f1 - lower[0]);
    upper[m - 1] = f2 + (f2 - lower[m - 1]);
    // A normal that leans far out of the plane loses most of its length in the projection. With s
    // = 2, an end offset under 0.6 is refused as too narrow.
    if ((f1 - lower[0]).len() < 0.3 * s || (f2 - lower[m - 1]).len() < 0.3 * s) {
        if (DebugLevelIs(1)) aio_cout << "Fast cutting tool cannot be used (insufficent offset length after project).\n";
        return false;
    }
    std::vector<SPAposition> loop(lower);
    loop.insert(loop.end(), upper.rbegin(), upper.rend());
    // Repeating the first point closes the polygon; m = 7 gives 15 points in the loop.
    loop.push_back(lower[0]);
    if (!api_make_wire(nullptr, static_cast<int>(loop.size()), loop.data(), wire).ok() || !wire) {
        wire = nullptr;
        aci_StoreErrorMessage("Error: failed to make wire");
        return false;
    }
    if (DebugLevelIs(1)) aio_cout << m << " offset points are used by fast cutting tool.\n";
    return true;
}

// Offsets the path to both sides and joins two cubics through nine points each into a closed wire.
// One singular end is allowed: there the normal is set to zero, both cubics meet in the foot, and
// the wire has three edges instead of four.
bool acm_Shell::MakeOffsetCurveWire(FACE* face, const SPAposition& f1, const SPAposition& f2, const SPApar_pos& uv1,
                                    const SPApar_pos& uv2, const SPAvector& n1, const SPAvector& n2, bool singular1,
                                    bool singular2, double offset, BODY*& wire) {
    wire = nullptr;
    if (singular1 && singular2) return false;
    const surface& surf = face->geometry()->equation();
    SPAvector d1 = n1, d2 = n2;
    SPApar_pos uvS = uv1, uvE = uv2;
    if (singular1) {
        // At a singular v the value of u is arbitrary, so the other end's u is taken and the path
        // runs along a line of constant u instead of sweeping sideways near the pole. The same
        // holds with u and v exchanged.
        if (surf.singular_v(uv1.v)) uvS.u = uv2.u;
        if (surf.singular_u(uv1.u)) uvS.v = uv2.v;
        d1 = SPAvector(0.0, 0.0, 0.0);
    } else if (singular2) {
        if (surf.singular_v(uv2.v)) uvE.u = uv1.u;
        if (surf.singular_u(uv2.u)) uvE.v = uv1.v;
        d2 = SPAvector(0.0, 0.0, 0.0);
    }
    const double g = offset;
    SPAposition lower[9], upper[9];
    lower[0] = f1 - g * d1;
    upper[8] = f1 + g * d1;
    lower[8] = f2 - g * d2;
    upper[0] = f2 + g * d2;
    for (int i = 1; i <= 7; ++i) {
        const SPApar_pos uv = Lerp(uvS, uvE, i / 8.0);
        const SPAposition x = surf.eval_position(uv);
        const SPAvector nn = surf.eval_normal(uv);
        lower[i] = x - g * nn;
        // upper is filled backwards, as its first entry belongs to f2, so that the edges follow
        // one another round the loop.
        upper[8 - i] = x + g * nn;
    }
    const SPAvector free(0.0, 0.0, 0.0);
    EDGE* lowerEdge = nullptr;
    EDGE* upperEdge = nullptr;
    if (!api_mk_ed_cubic(9, lower, free, free, 0.0, lowerEdge).ok() || !lowerEdge ||
        !api_mk_ed_cubic(9, upper, free, free, 0.0, upperEdge).ok() || !upperEdge) {
        aci_StoreErrorMessage("Error: failed to create offset edge");
        return false;
    }
    std::vector<EDGE*> edges;
    if (!singular1) {
        EDGE* e = MakeStraightEdge(upperEdge->end_pos(), lowerEdge->start_pos());
        if (!e) return false;
        edges.push_back(e);
    }
    edges.push_back(lowerEdge);
    if (!singular2) {
        EDGE* e = MakeStraightEdge(lowerEdge->end_pos(), upperEdge->start_pos());
        if (!e) return false;
        edges.push_back(e);
    }
    edges.push_back(upperEdge);
    const outcome r = api_make_ewire(static_cast<int>(edges.size()), edges.data(), wire);
    if (!r.ok() || !wire) {
        wire = nullptr;
        aci_StoreAcisError(r.ok() ? 0 : r.error_number());
        aci_StoreErrorMessage("Error: failed to create wire from edges");
        return false;
    }
    return true;
}

// Chooses the builder of the wire by the kind of surface, then transforms and covers the wire in
// the same way for all of them. A builder reports failure by leaving wire null, which is tested
// once after the choice.
bool acm_Shell::SplitShellLineBy2Points(FACE* face, const cax_Point* p1, const cax_Point* p2,
                                        const cax_Transform* transform, BODY** body) {
    if (body) *body = nullptr;
    if (!face || !face->geometry() || !p1 || !p2) return false;
    return MakeInBracket(aci_KernelBracket::ModifyNoUpdate, body, [&]() {
        const double size = FaceSize(face);
        const surface& surf = face->geometry()->equation();
        const int kind = surf.type();
        EndFoot e1 = FootOf(surf, Acis(*p1));
        EndFoot e2 = FootOf(surf, Acis(*p2));
        if (e1.singular && e2.singular) Abandon("Unsuccessful : both end points of the cutting line are singular");
        if ((e2.foot - e1.foot).len() < 0.00001 * size)
            Abandon("Unsuccessful : the end points of the cutting line too close");
        const double g = 0.04 * size;
        BODY* wire = nullptr;
        if (kind == plane_type) {
            MakeBandWire(e1.foot, e2.foot, e1.normal, e2.normal, g, false, wire);
        } else if (kind == sphere_type) {
            MakeSphereBandWire(face, e1.foot, e2.foot, e1.normal, e2.normal, wire);
        } else if (kind == cone_type && (e1.singular || e2.singular)) {
            MakeApexWire(e1.foot, e2.foot, e1.normal, e2.normal, e1.singular, g, wire);
        } else {
            // Has to come before both builders below, since they draw a straight line between the
            // parameters that it may have moved.
            if (!ComputeShortestPath(e1.uv, e2.uv, face)) Abandon("Error: failed to compute the shortest path");
            bool fast = false;
            // The fast attempt runs in a bracket of its own, so that its failure can be answered
            // by the fallback instead of ending the whole operation.
            aci_KernelBracket nested(aci_KernelBracket::ModifyNoUpdate);
            nested.Run([&](outcome&) {
                fast = MakeFastCuttingWire(face, e1.foot, e2.foot, e1.uv, e2.uv, e1.normal, e2.normal, e1.singular,
                                           e2.singular, g, wire);
            });
            if (nested.Failed() || !fast) {
                // A failed attempt may have set the pointer already, so it is cleared before the
                // second builder runs.
                wire = nullptr;
                MakeOffsetCurveWire(face, e1.foot, e2.foot, e1.uv, e2.uv, e1.normal, e2.normal, e1.singular,
                                    e2.singular, g, wire);
            }
        }
        if (!wire) Abandon("Error: failed to create wire bounding cutting tool");
        RequireMessageOnly(aci_ApplyTransform(wire, transform), "Error: failed to transform body");
        RequireMessageOnly(api_change_body_trans(wire, nullptr), "Error: failed to change body transform\t");
        CoverIntoSheet(wire, "Error: failed to turn wire into sheet - error:\t");
        return wire;
    });
}
