// What the builders of exact periodic faces share (occ_periodic_face.cpp, occ_periodic_frame.cpp,
// occ_periodic_torus.cpp): the surfaces handled, the loops' samples, the choice made for a
// frame, and the projection of an edge onto the surface. Private to occ/.
#pragma once

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include <BRep_Tool.hxx>
#include <ElSLib.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom2d_Line.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_Curve.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <Precision.hxx>
#include <ShapeConstruct_ProjectCurveOnSurface.hxx>
#include <Standard_Failure.hxx>
#include <TopLoc_Location.hxx>
#include <gp_Ax3.hxx>

#include "kernel/geom/tolerances.h"
#include "kernel/occ/occ_periodic_face.h"

namespace occ_periodic {

constexpr double kTwoPi = 2.0 * M_PI;
constexpr int kSamples = 24;   // per edge, for choosing the frame

// Tolerances of the frame choice, in the surface's parameters (radians of turn or latitude):
// kPoleMargin: how close to a pole a loop's samples may come (the turn is not defined there);
// kMinGap: the least gap between loops worth putting a cut in, and the least part of a turn a
// loop must leave free; kTurnTol: how far a loop's total turn may be from whole turns, how far a
// chain of p-curves may end from the cut, and how clear of other loops a cut through a vertex
// must be; kStartMatch: how far the start of a p-curve may be from where its loop needs it.
constexpr double kPoleMargin = 1e-3;
constexpr double kMinGap = 1e-3;
constexpr double kTurnTol = 1e-6;
constexpr double kStartMatch = 1e-5;

// The kinds of surface handled, with their frame.
struct rev_surface {
    enum kind_t { sphere, cylinder, cone } kind = sphere;
    gp_Ax3 ax;
    double r = 0, angle = 0;

    Handle(Geom_Surface) make(const gp_Ax3& a) const {
        switch (kind) {
        case sphere: return new Geom_SphericalSurface(a, r);
        case cylinder: return new Geom_CylindricalSurface(a, r);
        default: return new Geom_ConicalSurface(a, angle, r);
        }
    }
    void uv(const gp_Ax3& a, const gp_Pnt& p, double& u, double& v) const {
        switch (kind) {
        case sphere: ElSLib::SphereParameters(a, r, p, u, v); break;
        case cylinder: ElSLib::CylinderParameters(a, r, p, u, v); break;
        default: ElSLib::ConeParameters(a, r, angle, p, u, v); break;
        }
    }
    // The v of the apex of a cone (where its loops may not go).
    double apex_v() const { return -r / std::sin(angle); }
};

// The frame a with its x axis turned by u0 about its axis (handedness kept).
gp_Ax3 turned(const gp_Ax3& a, double u0);

// A frame with axis z (x any direction across it), handed like ref.
gp_Ax3 frame_along(const gp_Pnt& o, const gp_Dir& z, const gp_Ax3& ref);

// Points of the loops in 3-D, each loop from its first vertex on, with the index of the sample
// at each vertex.
struct loop_pts {
    std::vector<gp_Pnt> pts;
    std::vector<std::size_t> vtx;   // sample index of each edge's first vertex
};

bool sample_loops(const std::vector<std::vector<TopoDS_Edge>>& loops, std::vector<loop_pts>& out);

// A loop seen in one frame: its samples' unwrapped parameters, how often it goes round the
// axis, and its signed area in the parameter plane.
struct loop_uv {
    std::vector<double> u, v;
    int winding = 0;
    double area = 0;
};

// The loop's samples unwrapped in the frame a; false at a pole or the apex, or when the samples
// are too coarse to follow.
bool unwrap(const rev_surface& rs, const gp_Ax3& a, const loop_pts& lp, loop_uv& out);

// The choice made for one frame.
struct plan {
    gp_Ax3 ax;                  // the frame, its cut at u = 0
    std::vector<int> winding;   // per loop
    std::vector<std::size_t> seam_vtx;   // winding loops: the edge that starts at the cut
    int lower = -1, upper = -1;          // winding loops: the one below and the one above the face
    bool south = false, north = false;   // poles inside the face
};

// An angle into [0, 2 pi).
double wrap(double u);

// The middle of the widest gap between parameter ranges (wrapped start, width); false when
// there is no gap worth the name.
bool widest_gap(const std::vector<std::pair<double, double>>& spans, double& u0);

// Whether the frame a (turned suitably about its axis) lets the cut run clear of the loops;
// fills p.
bool try_frame(const rev_surface& rs, const gp_Ax3& a, const std::vector<loop_pts>& lps, plan& p);

// The forward edge ef (curve c on [t0, t1]) in two pieces at t, with a new vertex there.
bool split_edge_at(const TopoDS_Edge& ef, const Handle(Geom_Curve)& c, double t0, double t1, double t,
                   occ_edge_split& out);

// The loops with the edges of the loops going round the axis split where the frame's cut, put
// in the widest gap between the other loops (or through a vertex when there are none), crosses
// them (when no vertex is there already).
// Returns false when the frame does not suit; splits gets each split edge (forward) with its
// pieces in its own direction.
bool split_at_cut(const rev_surface& rs, const gp_Ax3& a, std::vector<std::vector<TopoDS_Edge>>& loops,
                  const std::vector<loop_pts>& lps, std::vector<occ_edge_split>& splits);

// Candidate frames for a sphere: its own, the loops' axes, frames whose cut meridian runs
// through a vertex of one loop and one of another, and a spread of fixed directions.
std::vector<gp_Ax3> sphere_frames(const gp_Ax3& own, const std::vector<loop_pts>& lps);

// The curve of an edge (placed) on [t0, t1] and its p-curve on s: an exact line for iso-lines
// (line set), otherwise what approx(c, t0, t1, pc) gives, also when the projection fails and
// after_failure is set; tol: the largest distance between the two (with a margin).
template <class APPROX>
bool project_edge(const TopoDS_Edge& e, const Handle(Geom_Surface)& s, bool after_failure, APPROX&& approx,
                  Handle(Geom_Curve)& c, double& t0, double& t1, Handle(Geom2d_Curve)& pc, double& tol, bool& line) {
    TopLoc_Location loc;
    c = BRep_Tool::Curve(e, loc, t0, t1);
    if (c.IsNull()) return false;
    if (!loc.IsIdentity()) c = Handle(Geom_Curve)::DownCast(c->Transformed(loc.Transformation()));
    tol = Precision::Confusion();
    ShapeConstruct_ProjectCurveOnSurface proj;
    proj.Init(s, Precision::Confusion());
    bool done = false;
    try {
        done = proj.Perform(c, t0, t1, pc) && !pc.IsNull();
    } catch (const Standard_Failure&) {   // it fails on some closed curves round a torus's tube
    }
    if (!done && !after_failure) return false;
    line = done && !Handle(Geom2d_Line)::DownCast(pc).IsNull();
    if (!line && !approx(c, t0, t1, pc)) return false;
    const int n_chk = line ? 16 : 256;
    for (int i = 0; i <= n_chk; ++i) {
        const double t = t0 + i * (t1 - t0) / n_chk;
        const gp_Pnt2d q = pc->Value(t);
        tol = std::max(tol, 1.01 * s->Value(q.X(), q.Y()).Distance(c->Value(t)));
    }
    return true;
}

// The face on the surface rs placed in the plan's frame, bounded by the loops (approx: edges
// that are no iso-line get close approximations of their p-curves); null when it cannot be built.
TopoDS_Face build(const rev_surface& rs, const plan& p, const std::vector<std::vector<TopoDS_Edge>>& loops,
                  const std::vector<loop_pts>& lps, bool approx = false);

// The face on a torus (see occ_periodic_torus.cpp).
TopoDS_Face torus_face(const Handle(Geom_ToroidalSurface)& ts, const std::vector<std::vector<TopoDS_Edge>>& loops_in,
                       std::vector<occ_edge_split>* splits);

}  // namespace occ_periodic
