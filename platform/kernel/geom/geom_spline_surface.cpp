// Spline surfaces and the bs3_surface functions over the engine's B-spline surface.
#include "kernel/geom/geom_surface.h"
#include "kernel/geom/geom_surface_detail.h"

#include <BndLib_AddSurface.hxx>
#include <Bnd_Box.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <GeomLProp_SLProps.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Plane.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <Precision.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <gp_Ax3.hxx>

#include <algorithm>
#include <cstring>
#include <cmath>
#include <limits>
#include <ostream>

#include "kernel/geom/geom_elliptic_cone.h"
#include "kernel/geom/geom_occ.h"
#include "kernel/geom/tolerances.h"

using namespace geom_surface_detail;

// ---------------------------------------------------------------------------------------------
spline::spline(bs3_surface bs) : surface(std::make_unique<geom_surface_impl>()) {
    if (!bs || bs->h.IsNull()) throw geom_error(geom_error::bad_input, "spline without B-spline surface");
    // Takes a private copy, so the caller still owns bs and has to delete it.
    bs_ = bs3_surface_copy(bs);
    // Both handles name one engine surface: pole edits made through bs_ are seen by the base
    // class, which evaluates through impl_.
    impl_->h = bs_->h;
}
// Delegating makes the object count as constructed before def_curve is copied, so the destructor
// still frees bs_ if make_copy throws.
spline::spline(bs3_surface bs, spline_kind kind, const curve* def_curve) : spline(bs) {
    kind_ = kind;
    if (def_curve) def_curve_.reset(def_curve->make_copy());
}
spline::spline(const spline& other) : surface(other), kind_(other.kind_) {
    bs_ = new bs3_surface_def;
    // The base copy constructor has already duplicated the engine surface. Sharing that duplicate
    // keeps bs_ and impl_ on one object; a second copy here would let them drift apart on the next
    // transform.
    bs_->h = Handle(Geom_BSplineSurface)::DownCast(impl_->h);
    if (other.def_curve_) def_curve_.reset(other.def_curve_->make_copy());
}

const char* spline_kind_name(spline_kind kind) {
    switch (kind) {
    case rot_spline: return "rotsur-spline";
    case rb_blend_spline: return "rbblnsur-spline";
    case sum_spline: return "sumsur-spline";
    case sweep_spline: return "sweepsur-spline";
    default: return "spline";
    }
}

// Searches by way of spline_kind_name, so a new kind needs both a case there and an entry in this
// list. Null and unknown names give -1.
int spline_kind_of_name(const char* name) {
    if (!name) return -1;
    for (spline_kind k : {plain_spline, rot_spline, rb_blend_spline, sum_spline, sweep_spline})
        if (std::strcmp(spline_kind_name(k), name) == 0) return k;
    return -1;
}
spline::~spline() { bs3_surface_delete(bs_); }

surface* spline::make_copy() const { return new spline(*this); }

surface& spline::operator*=(const SPAtransf& t) {
    if (t.identity()) return *this;
    // Dropped before the poles move, since it belongs to the old shape.
    impl_->projection = {};
    occ_guard(geom_error::eval_failed, "spline transform", [&] {
        // Moving the poles moves the whole surface, because a B-spline point is a weighted average
        // of them. Knots and weights stay as they are, so a (u, v) pair still names the same
        // material point. Engine indices start at 1.
        for (int i = 1; i <= bs_->h->NbUPoles(); ++i)
            for (int j = 1; j <= bs_->h->NbVPoles(); ++j)
                bs_->h->SetPole(i, j, occ_pnt(spa_pos(bs_->h->Pole(i, j)) * t));
    });
    if (def_curve_) *def_curve_ *= t;
    if (t.reflect()) negate();  // keep the outward sense of a reflected body
    return *this;
}

// The cast relies on other being a spline; same_surface compares the types before it calls this.
bool spline::same_data(const surface& other, double tol) const {
    const auto& a = bs_->h;
    const auto& b = static_cast<const spline&>(other).bs_->h;
    // The counts have to agree first, because the loops below index b with the bounds of a.
    if (a->UDegree() != b->UDegree() || a->VDegree() != b->VDegree() || a->NbUPoles() != b->NbUPoles() ||
        a->NbVPoles() != b->NbVPoles() || a->NbUKnots() != b->NbUKnots() || a->NbVKnots() != b->NbVKnots())
        return false;
    for (int i = 1; i <= a->NbUKnots(); ++i)
        if (std::fabs(a->UKnot(i) - b->UKnot(i)) > kernel_tol::angle || a->UMultiplicity(i) != b->UMultiplicity(i)) return false;
    for (int i = 1; i <= a->NbVKnots(); ++i)
        if (std::fabs(a->VKnot(i) - b->VKnot(i)) > kernel_tol::angle || a->VMultiplicity(i) != b->VMultiplicity(i)) return false;
    for (int i = 1; i <= a->NbUPoles(); ++i)
        for (int j = 1; j <= a->NbVPoles(); ++j) {
            // The caller's tol is a distance and applies to the poles only; knots and weights are
            // held to a fixed tolerance.
            if (a->Pole(i, j).Distance(b->Pole(i, j)) > tol) return false;
            if (std::fabs(a->Weight(i, j) - b->Weight(i, j)) > kernel_tol::angle) return false;
        }
    return true;
}
void spline::debug(std::ostream& os) const {
    os << type_name() << " degrees " << bs_->h->UDegree() << "x" << bs_->h->VDegree() << " poles "
       << bs_->h->NbUPoles() << "x" << bs_->h->NbVPoles() << (reversed() ? " (reversed)" : "");
}

// ---------------------------------------------------------------------------------------------
namespace {
// Turns a flat knot list into distinct values with multiplicities, the form the engine takes: {0,
// 0, 1, 1} becomes k = {0, 1} and mult = {2, 2}. A knot within rounding of the first one of its
// group joins that group. A decreasing list, or one with fewer than two distinct values, is
// refused.
bool split_knots2(int n, const double knots[], std::vector<double>& k, std::vector<int>& mult) {
    k.clear();
    mult.clear();
    for (int i = 0; i < n; ++i) {
        if (i > 0 && knots[i] < knots[i - 1]) return false;
        if (!k.empty() && std::fabs(knots[i] - k.back()) <= kernel_tol::rounding) ++mult.back();
        else {
            k.push_back(knots[i]);
            mult.push_back(1);
        }
    }
    return k.size() >= 2;
}
}  // namespace

// Refuses bad input by returning null rather than by throwing, so the result has to be tested. On
// success the caller owns it and frees it with bs3_surface_delete.
bs3_surface bs3_surface_from_ctrlpts(int degree_u, logical rational_u, int num_u, int degree_v,
                                     logical rational_v, int num_v, const SPAposition ctrlpts[],
                                     const double weights[], int num_knots_u, const double knots_u[],
                                     int num_knots_v, const double knots_v[], double point_tol) {
    // Each direction needs at least degree + 1 poles and exactly poles + degree + 1 knots: degree
    // 3 with 4 poles takes 8 knots.
    if (degree_u < 1 || degree_v < 1 || num_u < degree_u + 1 || num_v < degree_v + 1 || !ctrlpts ||
        !knots_u || !knots_v || num_knots_u != num_u + degree_u + 1 || num_knots_v != num_v + degree_v + 1)
        return nullptr;
    // The engine keeps one weight per pole, so a single rational direction brings in the whole
    // weight array.
    const bool rational = rational_u || rational_v;
    if (rational && !weights) return nullptr;
    std::vector<double> ku, kv;
    std::vector<int> mu, mv;
    if (!split_knots2(num_knots_u, knots_u, ku, mu) || !split_knots2(num_knots_v, knots_v, kv, mv)) return nullptr;
    // Only clamped ends are accepted: the first and last knots repeat degree + 1 times, as in {0,
    // 0, 0, 1, 1, 1} for degree 2. The surface then passes through its corner poles.
    if (mu.front() != degree_u + 1 || mu.back() != degree_u + 1 || mv.front() != degree_v + 1 ||
        mv.back() != degree_v + 1)
        return nullptr;
    TColgp_Array2OfPnt P(1, num_u, 1, num_v);
    TColStd_Array2OfReal W(1, num_u, 1, num_v);
    for (int i = 0; i < num_u; ++i)
        for (int j = 0; j < num_v; ++j) {
            // The flat array runs along v fastest: with num_v = 2, the pole i = 1, j = 0 is entry
            // 2.
            P.SetValue(i + 1, j + 1, occ_pnt(ctrlpts[i * num_v + j]));
            const double w = rational ? weights[i * num_v + j] : 1.0;
            // Written as a negation so that NaN is refused along with zero and negative weights.
            if (!(w > 0.0)) return nullptr;
            W.SetValue(i + 1, j + 1, w);
        }
    auto arr = [](const std::vector<double>& v) {
        TColStd_Array1OfReal a(1, static_cast<int>(v.size()));
        for (size_t i = 0; i < v.size(); ++i) a.SetValue(static_cast<int>(i) + 1, v[i]);
        return a;
    };
    auto arri = [](const std::vector<int>& v) {
        TColStd_Array1OfInteger a(1, static_cast<int>(v.size()));
        for (size_t i = 0; i < v.size(); ++i) a.SetValue(static_cast<int>(i) + 1, v[i]);
        return a;
    };
    try {
        auto* def = new bs3_surface_def;
        if (rational)
            def->h = new Geom_BSplineSurface(P, W, arr(ku), arr(kv), arri(mu), arri(mv), degree_u, degree_v);
        else
            def->h = new Geom_BSplineSurface(P, arr(ku), arr(kv), arri(mu), arri(mv), degree_u, degree_v);
        return def;
    } catch (const Standard_Failure&) {
        return nullptr;
    }
}

bs3_surface bs3_surface_bilinear(const SPAposition& p00, const SPAposition& p10, const SPAposition& p01,
                                 const SPAposition& p11) {
    // The two middle points change places against the argument order, because v varies fastest in
    // the array.
    const SPAposition pts[4] = {p00, p01, p10, p11};  // i along u, j along v
    const double k[4] = {0.0, 0.0, 1.0, 1.0};
    return bs3_surface_from_ctrlpts(1, false, 2, 1, false, 2, pts, nullptr, 4, k, 4, k);
}

// Takes the pointer by reference and clears it, so a second call on the same variable does
// nothing. Other copies of the pointer are left dangling.
void bs3_surface_delete(bs3_surface& bs) {
    delete bs;
    bs = nullptr;
}
bs3_surface bs3_surface_copy(bs3_surface bs) {
    if (!bs || bs->h.IsNull()) return nullptr;
    auto* def = new bs3_surface_def;
    def->h = Handle(Geom_BSplineSurface)::DownCast(bs->h->Copy());
    return def;
}
int bs3_surface_degree_u(bs3_surface bs) { return bs ? bs->h->UDegree() : 0; }
int bs3_surface_degree_v(bs3_surface bs) { return bs ? bs->h->VDegree() : 0; }
logical bs3_surface_rational(bs3_surface bs) { return bs && (bs->h->IsURational() || bs->h->IsVRational()); }
// Lists the poles with v fastest, the order bs3_surface_from_ctrlpts reads, so the result can be
// passed straight back. A null surface gives zero counts and an empty list.
void bs3_surface_control_points(bs3_surface bs, int& num_u, int& num_v, std::vector<SPAposition>& pts) {
    pts.clear();
    num_u = num_v = 0;
    if (!bs) return;
    num_u = bs->h->NbUPoles();
    num_v = bs->h->NbVPoles();
    for (int i = 1; i <= num_u; ++i)
        for (int j = 1; j <= num_v; ++j) pts.push_back(spa_pos(bs->h->Pole(i, j)));
}
// Same order as the control points, one weight per pole; a surface that is not rational yields 1
// for each.
void bs3_surface_weights(bs3_surface bs, std::vector<double>& weights) {
    weights.clear();
    if (!bs) return;
    for (int i = 1; i <= bs->h->NbUPoles(); ++i)
        for (int j = 1; j <= bs->h->NbVPoles(); ++j) weights.push_back(bs->h->Weight(i, j));
}
// Undoes split_knots2 by writing each knot as often as its multiplicity, so {0, 1} with {2, 2}
// comes back as {0, 0, 1, 1}.
void bs3_surface_knots_u(bs3_surface bs, std::vector<double>& knots) {
    knots.clear();
    if (!bs) return;
    for (int i = 1; i <= bs->h->NbUKnots(); ++i)
        for (int j = 0; j < bs->h->UMultiplicity(i); ++j) knots.push_back(bs->h->UKnot(i));
}
void bs3_surface_knots_v(bs3_surface bs, std::vector<double>& knots) {
    knots.clear();
    if (!bs) return;
    for (int i = 1; i <= bs->h->NbVKnots(); ++i)
        for (int j = 0; j < bs->h->VMultiplicity(i); ++j) knots.push_back(bs->h->VKnot(i));
}
SPAinterval bs3_surface_range_u(bs3_surface bs) {
    if (!bs) return SPAinterval();
    double u1, u2, v1, v2;
    // Bounds fills in all four limits at once; the v pair is not needed here.
    bs->h->Bounds(u1, u2, v1, v2);
    return SPAinterval(u1, u2);
}
SPAinterval bs3_surface_range_v(bs3_surface bs) {
    if (!bs) return SPAinterval();
    double u1, u2, v1, v2;
    bs->h->Bounds(u1, u2, v1, v2);
    return SPAinterval(v1, v2);
}
SPAposition bs3_surface_position(const SPApar_pos& uv, bs3_surface bs) {
    // Unlike the queries above, which answer null with an empty or zero result, there is no
    // position to return, so this throws.
    if (!bs) throw geom_error(geom_error::bad_input, "null bs3_surface");
    return occ_guard(geom_error::eval_failed, "bs3_surface_position",
                     [&] { return spa_pos(bs->h->Value(uv.u, uv.v)); });
}

// These tests accept null and answer false, so callers need no check of their own.
bool is_plane(const surface* s) { return s && s->type() == plane_type; }
bool is_cone(const surface* s) { return s && s->type() == cone_type; }
bool is_sphere(const surface* s) { return s && s->type() == sphere_type; }
bool is_torus(const surface* s) { return s && s->type() == torus_type; }
bool is_spline(const surface* s) { return s && s->type() == spline_type; }
