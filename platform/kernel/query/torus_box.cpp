// The box of a face on a torus in closed form (see torus_box.h).
//
// On the torus P(u, v) = O + (R + r cos v)(cos u X + sin u Y) + r sin v Z the coordinate k is
// O_k + (R + r cos v) rho cos(u - phi) + r Z_k sin v, with rho cos phi = X_k and
// rho sin phi = Y_k. Along u it turns at u = phi + n pi (nowhere where rho = 0, the axis along
// k); along v at v = atan2(Z_k, rho cos(u - phi)) + n pi. Inside a face its extremes lie at
// those points (where rho = 0 on the circles v = pi/2 and 3 pi/2) or, where the tube reaches
// the axis, at the apex; else on the face's edges.
//
// The engine boxes a trimmed face as the surface over the face's parameter box (its pcurves'
// box), enlarged by the face's tolerance, each side drawn in to the edges' box where the
// surface's extreme there lies outside the face. Here a side is the farthest of the edges'
// side and the extremes inside the face (enlarged as the engine enlarges the surface's part),
// never beyond the side of the surface over the same parameter box.
#include "kernel/query/torus_box.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepTopAdaptor_FClass2d.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box2d.hxx>
#include <BndLib_Add2dCurve.hxx>
#include <BndLib_Add3dCurve.hxx>
#include <ElSLib.hxx>
#include <Geom2d_Curve.hxx>
#include <Precision.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Pnt2d.hxx>
#include <gp_Torus.hxx>

namespace query_occ {

namespace {

constexpr double kHalfTurn = 3.14159265358979323846;
constexpr double kTurn = 2.0 * kHalfTurn;
// Points along a circle of extremes tried for lying in the face.
constexpr int kCircleSamples = 64;

// base + n pi for every whole n that falls in [lo, hi].
std::vector<double> HalfTurnsIn(double base, double lo, double hi) {
    std::vector<double> out;
    for (double t = base + kHalfTurn * std::ceil((lo - base) / kHalfTurn); t <= hi; t += kHalfTurn) out.push_back(t);
    return out;
}

// The face's parameter box as the engine takes it: its pcurves' box, enlarged by the
// parametric tolerance, no wider than a turn.
bool ParameterBox(const TopoDS_Face& face, double tolUV, double& u0, double& u1, double& v0, double& v1) {
    TopoDS_Face f = face;
    f.Orientation(TopAbs_FORWARD);
    Bnd_Box2d box;
    for (TopExp_Explorer ex(f, TopAbs_EDGE); ex.More(); ex.Next()) {
        double t0 = 0, t1 = 0;
        const Handle(Geom2d_Curve) c = BRep_Tool::CurveOnSurface(TopoDS::Edge(ex.Current()), f, t0, t1);
        if (!c.IsNull()) BndLib_Add2dCurve::AddOptimal(c, t0, t1, tolUV, box);
    }
    if (box.IsVoid()) return false;
    box.Get(u0, v0, u1, v1);
    auto noWiderThanATurn = [](double& a, double& b) {
        if (b - a <= kTurn) return;
        const double over = 0.5 * (b - a - kTurn);
        a += over;
        b -= over;
    };
    noWiderThanATurn(u0, u1);
    noWiderThanATurn(v0, v1);
    return true;
}

struct CoordRange {
    double lo = 1e300, hi = -1e300;
    void add(double f) {
        lo = std::min(lo, f);
        hi = std::max(hi, f);
    }
    bool empty() const { return lo > hi; }
};

}  // namespace

bool add_torus_face_box(const TopoDS_Face& face, bool useShapeTolerance, Bnd_Box& b) {
    BRepAdaptor_Surface s(face, Standard_False);
    if (s.GetType() != GeomAbs_Torus) return false;
    const gp_Torus torus = s.Torus();   // with the face's location
    const double R = torus.MajorRadius(), r = torus.MinorRadius();
    if (!(r > 0.0) || R < r - Precision::Confusion()) return false;
    if (BRep_Tool::NaturalRestriction(face)) return false;

    const double tol = useShapeTolerance ? BRep_Tool::Tolerance(face) : 0.0;
    const double tolUV = std::max({s.UResolution(tol), s.VResolution(tol), Precision::PConfusion()});
    double u0, u1, v0, v1;
    if (!ParameterBox(face, tolUV, u0, u1, v0, v1)) return false;
    // The engine enlarges the surface's part of the box by this.
    const double eps = std::max(tol, Precision::Confusion());

    Bnd_Box edges;
    for (TopExp_Explorer ex(face, TopAbs_EDGE); ex.More(); ex.Next()) {
        const TopoDS_Edge& e = TopoDS::Edge(ex.Current());
        if (BRep_Tool::Degenerated(e) || !BRep_Tool::IsGeometric(e)) continue;
        BndLib_Add3dCurve::AddOptimal(BRepAdaptor_Curve(e), useShapeTolerance ? BRep_Tool::Tolerance(e) : 0.0, edges);
    }
    double elo[3] = {0, 0, 0}, ehi[3] = {0, 0, 0};
    if (!edges.IsVoid()) edges.Get(elo[0], elo[1], elo[2], ehi[0], ehi[1], ehi[2]);

    const BRepTopAdaptor_FClass2d classifier(face, tolUV);
    // The state of a point in the face; the pcurves live in one turn of the periodic
    // parameters, so the point is first moved by whole turns into the face's parameter box.
    auto state = [&](double u, double v) {
        u -= kTurn * std::floor((u - u0) / kTurn);
        v -= kTurn * std::floor((v - v0) / kTurn);
        if (u > u1 || v > v1) return TopAbs_OUT;
        return classifier.Perform(gp_Pnt2d(u, v));
    };
    const gp_Ax3& ax = torus.Position();
    const gp_XYZ X = ax.XDirection().XYZ(), Y = ax.YDirection().XYZ(), Z = ax.Direction().XYZ();
    const bool apex = R <= r + Precision::Confusion();
    double lo[3], hi[3];
    for (int k = 0; k < 3; ++k) {
        const double a = X.Coord(k + 1), c = Y.Coord(k + 1), z = Z.Coord(k + 1);
        const double rho = std::hypot(a, c);
        const bool alongAxis = (R + r) * rho <= 1e-3 * Precision::Confusion();
        const double phi = alongAxis ? 0.0 : std::atan2(c, a);
        auto value = [&](double u, double v) { return ElSLib::TorusValue(u, v, ax, R, r).Coord(k + 1); };
        // The surface over the parameter box: where the coordinate turns along u (everywhere
        // along the axis), and along v for each of those u, the box's sides and corners.
        CoordRange surf;
        std::vector<double> us = alongAxis ? std::vector<double>{u0} : HalfTurnsIn(phi, u0, u1);
        us.push_back(u0);
        us.push_back(u1);
        for (double u : us) {
            std::vector<double> vs = HalfTurnsIn(std::atan2(z, alongAxis ? 0.0 : rho * std::cos(u - phi)), v0, v1);
            vs.push_back(v0);
            vs.push_back(v1);
            for (double v : vs) surf.add(value(u, v));
        }
        // The face: its edges, and the points inside it where the coordinate turns.
        CoordRange side;
        if (!edges.IsVoid()) {
            side.add(elo[k]);
            side.add(ehi[k]);
        }
        auto inside = [&](double u, double v, bool boundaryToo) {
            const TopAbs_State st = state(u, v);
            if (st != TopAbs_IN && !(boundaryToo && st == TopAbs_ON)) return false;
            const double f = value(u, v);
            side.add(f - eps);
            side.add(f + eps);
            return true;
        };
        if (!alongAxis) {
            for (double u : {phi, phi + kHalfTurn}) {
                const double turn = std::atan2(z, rho * std::cos(u - phi));
                inside(u, turn, false);
                inside(u, turn + kHalfTurn, false);
            }
        } else {
            // Every point of the circles v = pi/2 and 3 pi/2 is an extreme.
            const double du = (u1 - u0) / kCircleSamples;
            for (double v : {0.5 * kHalfTurn, 1.5 * kHalfTurn})
                for (int i = 0; i < kCircleSamples; ++i)
                    if (inside(u0 + (i + 0.5) * du, v, false)) break;
        }
        // Where the tube reaches the axis the apex is a point of the face wherever the face
        // reaches it: its edge there is degenerate and not boxed with the others.
        if (apex) inside(0.5 * (u0 + u1), kHalfTurn, true);
        if (side.empty()) return false;
        // Never beyond the surface over the parameter box, as the engine's box.
        lo[k] = std::max(side.lo, surf.lo - eps);
        hi[k] = std::min(side.hi, surf.hi + eps);
    }
    b.Update(lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]);
    return true;
}

}  // namespace query_occ
