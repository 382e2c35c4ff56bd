// B-spline curves: the bs3_curve functions over the engine's B-spline curve.
#include "kernel/geom/geom_curve.h"

#include <BndLib_Add3dCurve.hxx>
#include <Bnd_Box.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <GProp_PEquation.hxx>
#include <GeomAPI_Interpolate.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <GeomConvert.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_Line.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Precision.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_HArray1OfPnt.hxx>
#include <gp_Ax2.hxx>
#include <gp_Lin.hxx>
#include <gp_Pln.hxx>

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>

#include "kernel/geom/geom_occ.h"
#include "kernel/geom/tolerances.h"

namespace {

// Flat knot list with multiplicities -> distinct knots and multiplicities.
bool split_knots(int n, const double knots[], double tol, std::vector<double>& k, std::vector<int>& mult) {
    // For example 0, 0, 0.5, 1, 1 gives the knots 0, 0.5, 1 with multiplicities 2, 1, 2.
    k.clear();
    mult.clear();
    for (int i = 0; i < n; ++i) {
        if (i > 0 && knots[i] < knots[i - 1] - tol) return false;  // not non-decreasing
        // Compares with the first knot of the group, not the previous one, so a slow drift of
        // small steps cannot merge into a single knot.
        if (!k.empty() && std::fabs(knots[i] - k.back()) <= std::max(tol, 0.0)) {
            ++mult.back();
        } else {
            k.push_back(knots[i]);
            mult.push_back(1);
        }
    }
    // Fewer than two distinct knots leave no span to evaluate.
    return k.size() >= 2;
}

// The caller owns the returned definition. Inconsistent counts or knots make the Geom_BSplineCurve
// constructor throw, which comes back as null. The engine's arrays count from 1, hence the shifted
// indices.
bs3_curve make_bs3(const std::vector<SPAposition>& pts, const double weights[], bool rational,
                   const std::vector<double>& k, const std::vector<int>& mult, int degree, bool periodic) {
    TColgp_Array1OfPnt P(1, static_cast<int>(pts.size()));
    for (size_t i = 0; i < pts.size(); ++i) P.SetValue(static_cast<int>(i) + 1, occ_pnt(pts[i]));
    TColStd_Array1OfReal K(1, static_cast<int>(k.size()));
    TColStd_Array1OfInteger M(1, static_cast<int>(mult.size()));
    for (size_t i = 0; i < k.size(); ++i) {
        K.SetValue(static_cast<int>(i) + 1, k[i]);
        M.SetValue(static_cast<int>(i) + 1, mult[i]);
    }
    try {
        auto* def = new bs3_curve_def;
        if (rational && weights) {
            TColStd_Array1OfReal W(1, static_cast<int>(pts.size()));
            for (size_t i = 0; i < pts.size(); ++i) {
                // Written as a negated test so that NaN is refused along with zero and negative
                // weights.
                if (!(weights[i] > 0.0)) {
                    delete def;
                    return nullptr;
                }
                W.SetValue(static_cast<int>(i) + 1, weights[i]);
            }
            def->h = new Geom_BSplineCurve(P, W, K, M, degree, periodic);
        } else {
            def->h = new Geom_BSplineCurve(P, K, M, degree, periodic);
        }
        return def;
    } catch (const Standard_Failure&) {
        return nullptr;
    }
}

}  // namespace

bs3_curve bs3_curve_from_ctrlpts(int degree, logical rational, logical closed, logical periodic,
                                 int num_ctrlpts, const SPAposition ctrlpts[], const double weights[],
                                 double point_tol, int num_knots, const double knots[], double knot_tol,
                                 int dimension) {
    if (periodic)
        return bs3_curve_from_periodic_ctrlpts(degree, rational, num_ctrlpts, ctrlpts, weights,
                                               point_tol, num_knots, knots, knot_tol, dimension);
    if (degree < 1 || num_ctrlpts < degree + 1 || !ctrlpts || !knots || (rational && !weights))
        return nullptr;
    // Full knot vectors (points + degree + 1) or vectors without the two outermost knots
    // (points + degree - 1), which are then repeated.
    std::vector<double> flat(knots, knots + num_knots);
    // With degree 3 and 4 points, the six knots 0, 0, 0, 1, 1, 1 gain one at each end and become
    // the full eight.
    if (num_knots == num_ctrlpts + degree - 1) {
        flat.insert(flat.begin(), knots[0]);
        flat.push_back(knots[num_knots - 1]);
    } else if (num_knots != num_ctrlpts + degree + 1) {
        return nullptr;
    }
    std::vector<double> k;
    std::vector<int> mult;
    if (!split_knots(static_cast<int>(flat.size()), flat.data(), knot_tol, k, mult)) return nullptr;
    for (size_t i = 0; i < mult.size(); ++i) {
        // An interior knot repeated degree times already reduces the curve to a corner; one more
        // would let it break apart. Only the two ends may go to degree + 1.
        const int limit = (i == 0 || i + 1 == mult.size()) ? degree + 1 : degree;
        if (mult[i] > limit) return nullptr;
    }
    // Unclamped ends are not supported by the engine: require clamped knot vectors.
    if (mult.front() != degree + 1 || mult.back() != degree + 1) return nullptr;
    std::vector<SPAposition> pts(ctrlpts, ctrlpts + num_ctrlpts);
    bs3_curve bs = make_bs3(pts, weights, rational, k, mult, degree, false);
    // The form is marked closed only if the ends really meet; otherwise the curve is still
    // returned, without that mark.
    if (bs && closed) bs3_curve_set_closed(bs);
    return bs;
}

bs3_curve bs3_curve_from_periodic_ctrlpts(int degree, logical rational, int num_ctrlpts,
                                          const SPAposition ctrlpts[], const double weights[],
                                          double point_tol, int num_knots, const double knots[],
                                          double knot_tol, int dimension) {
    if (degree < 1 || num_ctrlpts < degree + 1 || !ctrlpts || !knots || (rational && !weights))
        return nullptr;
    // One period of knots (points + 1), or the extended vector (points + degree + 1) whose knots
    // degree .. degree + points span the period.
    const double* period_knots = knots;
    // With degree 3 and 5 points the extended vector has 9 knots, and those at 3 to 8 are the 6
    // that span the period.
    if (num_knots == num_ctrlpts + degree + 1) period_knots = knots + degree;
    else if (num_knots != num_ctrlpts + 1) return nullptr;
    std::vector<double> k;
    std::vector<int> mult;
    if (!split_knots(num_ctrlpts + 1, period_knots, knot_tol, k, mult)) return nullptr;
    // The first and last knot are the same place on the loop, so they must have the same
    // multiplicity.
    if (mult.front() != mult.back()) return nullptr;
    // A periodic curve has no clamped ends, so the interior limit holds for its end knots too.
    for (int m : mult)
        if (m > degree) return nullptr;
    std::vector<SPAposition> pts(ctrlpts, ctrlpts + num_ctrlpts);
    bs3_curve bs = make_bs3(pts, weights, rational, k, mult, degree, true);
    if (bs) bs->form = bs3_curve_periodic_ends;
    return bs;
}

bs3_curve bs3_curve_interp(int num_pts, const SPAposition pts[], const SPAunit_vector* start_dir,
                           const SPAunit_vector* end_dir) {
    if (num_pts < 2 || !pts) return nullptr;
    Handle(TColgp_HArray1OfPnt) P = new TColgp_HArray1OfPnt(1, num_pts);
    for (int i = 0; i < num_pts; ++i) P->SetValue(i + 1, occ_pnt(pts[i]));
    try {
        // Interpolates as a non-periodic curve. Neighbouring points closer than SPAresabs make the
        // constructor throw, and the result is null.
        GeomAPI_Interpolate in(P, Standard_False, SPAresabs);
        // End directions are used only as a pair; giving just one has no effect.
        if (start_dir && end_dir) in.Load(occ_vec(*start_dir), occ_vec(*end_dir));
        in.Perform();
        if (!in.IsDone()) return nullptr;
        auto* def = new bs3_curve_def;
        def->h = in.Curve();
        return def;
    } catch (const Standard_Failure&) {
        return nullptr;
    }
}

bs3_curve bs3_curve_line(const SPAposition& a, const SPAposition& b) {
    if (same_point(a, b)) return nullptr;
    const SPAposition pts[2] = {a, b};
    // Full clamped vector for degree 1 and two points (2 + 1 + 1 = 4 knots). The parameter runs
    // from 0 at a to 1 at b, so 0.25 is a quarter of the way along.
    const double knots[4] = {0.0, 0.0, 1.0, 1.0};
    return bs3_curve_from_ctrlpts(1, false, false, false, 2, pts, nullptr, SPAresabs, 4, knots, kernel_tol::rounding);
}

// Takes the pointer by reference and nulls it, so a repeated call through the same variable is
// harmless; other copies of the pointer are left dangling.
void bs3_curve_delete(bs3_curve& bs) {
    delete bs;
    bs = nullptr;
}

bs3_curve bs3_curve_copy(bs3_curve bs) {
    if (!bs || bs->h.IsNull()) return nullptr;
    auto* def = new bs3_curve_def;
    // Copies the geometry itself. Copying only the handle would share the curve, and the in-place
    // edits in bs3_curve_subset and bs3_curve_project would reach the original.
    def->h = Handle(Geom_BSplineCurve)::DownCast(bs->h->Copy());
    def->form = bs->form;
    return def;
}

int bs3_curve_degree(bs3_curve bs) { return bs ? bs->h->Degree() : 0; }
logical bs3_curve_rational(bs3_curve bs) { return bs && bs->h->IsRational(); }
logical bs3_curve_periodic(bs3_curve bs) { return bs && bs->h->IsPeriodic(); }
logical bs3_curve_closed(bs3_curve bs) {
    if (!bs) return false;
    if (bs->h->IsPeriodic()) return true;
    // Only the positions of the ends are compared, so a curve that closes with a corner counts as
    // closed.
    return bs->h->StartPoint().Distance(bs->h->EndPoint()) <= SPAresabs;
}
bs3_curve_form bs3_curve_get_form(bs3_curve bs) {
    if (!bs) return bs3_curve_open_ends;
    if (bs->h->IsPeriodic()) return bs3_curve_periodic_ends;
    // A form that was set explicitly wins over the measured one; a negative value means undecided,
    // and the ends are then measured.
    if (bs->form >= 0) return static_cast<bs3_curve_form>(bs->form);
    return bs3_curve_closed(bs) ? bs3_curve_closed_ends : bs3_curve_open_ends;
}
SPAinterval bs3_curve_range(bs3_curve bs) {
    if (!bs) return SPAinterval();
    return SPAinterval(bs->h->FirstParameter(), bs->h->LastParameter());
}
// Counts distinct knots, so repeated ones add no span: 0, 0, 0.5, 1, 1 has 2 spans.
int bs3_curve_nspans(bs3_curve bs) { return bs ? bs->h->NbKnots() - 1 : 0; }
int bs3_curve_num_ctlpts(bs3_curve bs) { return bs ? bs->h->NbPoles() : 0; }

void bs3_curve_control_points(bs3_curve bs, std::vector<SPAposition>& pts) {
    pts.clear();
    if (!bs) return;
    for (int i = 1; i <= bs->h->NbPoles(); ++i) pts.push_back(spa_pos(bs->h->Pole(i)));
}
void bs3_curve_weights(bs3_curve bs, std::vector<double>& weights) {
    weights.clear();
    if (!bs) return;
    // A non-rational curve reports 1.0 for every pole.
    for (int i = 1; i <= bs->h->NbPoles(); ++i) weights.push_back(bs->h->Weight(i));
}
// Undoes split_knots: each distinct knot is written out as often as its multiplicity. For a
// non-periodic curve this is the full vector that bs3_curve_from_ctrlpts accepts.
void bs3_curve_knots(bs3_curve bs, std::vector<double>& knots) {
    knots.clear();
    if (!bs) return;
    for (int i = 1; i <= bs->h->NbKnots(); ++i)
        for (int j = 0; j < bs->h->Multiplicity(i); ++j) knots.push_back(bs->h->Knot(i));
}

logical bs3_curve_set_ctrlpts(bs3_curve bs, int num_pts, const SPAposition pts[], const double weights[]) {
    if (!bs || !pts || num_pts != bs->h->NbPoles()) return false;
    // All weights are checked before the first pole is changed, so a bad one leaves the curve as
    // it was.
    for (int i = 0; i < num_pts; ++i)
        if (weights && !(weights[i] > 0.0)) return false;
    return occ_guard(geom_error::construction_failed, "bs3_curve_set_ctrlpts", [&] {
        // Without weights each pole gets 1.0, so the weights of a rational curve are reset, not
        // kept. Knots and degree stay the same.
        for (int i = 0; i < num_pts; ++i) bs->h->SetPole(i + 1, occ_pnt(pts[i]), weights ? weights[i] : 1.0);
        return true;
    });
}

logical bs3_curve_set_closed(bs3_curve bs) {
    if (!bs) return false;
    if (bs->h->IsPeriodic()) return true;
    if (bs->h->StartPoint().Distance(bs->h->EndPoint()) > SPAresabs) return false;
    bs->form = bs3_curve_closed_ends;
    return true;
}
// Changes only the recorded form. If the ends meet, bs3_curve_get_form then says open while
// bs3_curve_closed still says true.
logical bs3_curve_set_open(bs3_curve bs) {
    if (!bs || bs->h->IsPeriodic()) return false;
    bs->form = bs3_curve_open_ends;
    return true;
}
logical bs3_curve_set_form(bs3_curve bs) {
    if (!bs) return false;
    if (bs->h->IsPeriodic()) {
        bs->form = bs3_curve_periodic_ends;
        return true;
    }
    // Records the form as measured now; later changes to the poles do not update it.
    bs->form = bs3_curve_closed(bs) ? bs3_curve_closed_ends : bs3_curve_open_ends;
    return true;
}

bs3_curve bs3_curve_subset(bs3_curve bs, const SPAinterval& range) {
    if (!bs || !range.finite() || !(range.length() > 0.0)) return nullptr;
    // A periodic curve skips this test because its parameters carry on past the base range.
    if (!bs->h->IsPeriodic() && !bs3_curve_range(bs).contains(range, kernel_tol::rounding)) return nullptr;
    bs3_curve c = bs3_curve_copy(bs);
    try {
        c->h->Segment(range.start_pt(), range.end_pt());
        // The ends of the piece are new, so the copied form no longer applies and is measured
        // again when asked for.
        c->form = -1;
        return c;
    } catch (const Standard_Failure&) {
        bs3_curve_delete(c);
        return nullptr;
    }
}

// Gives 1 with the normal when the curve is planar, -1 when it shrinks to a point or a straight
// line, and 0 otherwise or for null. The normal is written only for 1. Testing the control points
// is enough, since the curve is a weighted average of them.
int bs3_curve_planar(bs3_curve bs, SPAunit_vector& normal, double tol) {
    if (!bs) return 0;
    TColgp_Array1OfPnt P(1, bs->h->NbPoles());
    for (int i = 1; i <= bs->h->NbPoles(); ++i) P.SetValue(i, bs->h->Pole(i));
    return occ_guard(geom_error::eval_failed, "bs3_curve_planar", [&] {
        GProp_PEquation eq(P, tol);
        // Must come before the planar test: collinear points lie in infinitely many planes, so no
        // single normal exists.
        if (eq.IsPoint() || eq.IsLinear()) return -1;
        if (eq.IsPlanar()) {
            const gp_Dir n = eq.Plane().Axis().Direction();
            normal = spa_dir(n);
            return 1;
        }
        return 0;
    });
}

bs3_curve bs3_curve_project(bs3_curve bs, const SPAposition& root, const SPAunit_vector& n) {
    if (!bs || n.is_zero(0.5)) return nullptr;
    bs3_curve c = bs3_curve_copy(bs);
    for (int i = 1; i <= c->h->NbPoles(); ++i) {
        const SPAposition p = spa_pos(c->h->Pole(i));
        // Takes away the pole's height above the plane through root. With root at the origin and n
        // = (0, 0, 1), the pole (2, 3, 5) has height 5 and moves to (2, 3, 0). Weights are kept,
        // so the projection is exact for rational curves as well.
        c->h->SetPole(i, occ_pnt(p - ((p - root) % n) * n));
    }
    // Flattening can bring separate ends together, so the old form is not carried over.
    c->form = -1;
    return c;
}

void bs3_curve_reverse(bs3_curve bs) {
    // Works in place and keeps the parameter range: on 0 to 1, the point that was at 0.25 is
    // afterwards at 0.75. The ends only swap, so the form still holds.
    if (bs) bs->h->Reverse();
}

void bs3_curve_trans(bs3_curve bs, const SPAtransf& t) {
    if (!bs || t.identity()) return;
    // Affine maps act exactly on the control points of a (rational) B-spline.
    occ_guard(geom_error::eval_failed, "bs3_curve_trans", [&] {
        // Knots and weights are untouched, so each parameter gives the transformed image of its
        // former point.
        for (int i = 1; i <= bs->h->NbPoles(); ++i) bs->h->SetPole(i, occ_pnt(spa_pos(bs->h->Pole(i)) * t));
    });
}

SPAposition bs3_curve_position(double t, bs3_curve bs) {
    // Unlike the queries above, which answer null with a neutral value, evaluation has no sensible
    // result for it and throws.
    if (!bs) throw geom_error(geom_error::bad_input, "null bs3_curve");
    return occ_guard(geom_error::eval_failed, "bs3_curve_position", [&] { return spa_pos(bs->h->Value(t)); });
}

void bs3_curve_eval(double t, bs3_curve bs, SPAposition& pos, SPAvector* d1, SPAvector* d2) {
    if (!bs) throw geom_error(geom_error::bad_input, "null bs3_curve");
    occ_guard(geom_error::eval_failed, "bs3_curve_eval", [&] {
        gp_Pnt p;
        gp_Vec v1, v2;
        // Both derivatives are computed whichever are wanted; d1 and d2 may each be null. The
        // outputs are written only after the evaluation has succeeded.
        bs->h->D2(t, p, v1, v2);
        pos = spa_pos(p);
        if (d1) *d1 = spa_vec(v1);
        if (d2) *d2 = spa_vec(v2);
    });
}
