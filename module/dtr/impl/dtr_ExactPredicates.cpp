/*
 * Decides the side of a line or circle on which a point lies. Both predicates first evaluate their
 * determinant in plain doubles and accept its sign when it exceeds a bound on the rounding error.
 * Otherwise they start again from the original coordinates with expansions, because the rounded
 * differences have already lost the digits that matter. No state is kept between calls.
 */
#include "dtr/impl/dtr_ExactPredicates.h"

#include <cmath>
#include <vector>

// Expansion arithmetic: a value is held as a sum of doubles, non-overlapping and ordered by
// increasing magnitude, with zero components left out; its sign is the sign of the largest
// component. Sums and products of such sums are exact (no overflow or underflow assumed).
namespace {

using Expansion = std::vector<double>;

constexpr double kEps = 1.1102230246251565e-16;  // 2^-53
// Both bounds hold for the exact sequence of operations in Orient and InCircle, so regrouping
// those formulas would invalidate them.
constexpr double kOrientBound = (3.0 + 16.0 * kEps) * kEps;
constexpr double kInCircleBound = (10.0 + 96.0 * kEps) * kEps;

// x is the rounded sum and y its exact error, whichever operand is larger: 1 and 2^-60 give x = 1,
// y = 2^-60. Compiler options that reassociate floating-point arithmetic would turn y into 0 and
// break all that builds on it.
inline void TwoSum(double a, double b, double& x, double& y) {
    x = a + b;
    const double bv = x - a;
    const double av = x - bv;
    y = (a - av) + (b - bv);
}

inline void TwoProduct(double a, double b, double& x, double& y) {
    x = a * b;
    // fma rounds only once, so this is the exact difference between the true product and x.
    y = std::fma(a, b, -x);
}

// The exact difference a - b as an expansion.
Expansion Diff(double a, double b) {
    double x = 0.0;
    double y = 0.0;
    TwoSum(a, -b, x, y);
    Expansion e;
    // The error goes in first to keep increasing magnitude. Equal inputs leave the expansion
    // empty, which is how zero is represented.
    if (y != 0.0) e.push_back(y);
    if (x != 0.0) e.push_back(x);
    return e;
}

// e + b, keeping the expansion's properties (Shewchuk's grow-expansion, zero elimination).
Expansion Grow(const Expansion& e, double b) {
    Expansion h;
    h.reserve(e.size() + 1);
    double q = b;
    // q carries the running sum upwards while each step's rounding error stays behind as a
    // finished component.
    for (const double c : e) {
        double sum = 0.0;
        double err = 0.0;
        TwoSum(q, c, sum, err);
        if (err != 0.0) h.push_back(err);
        q = sum;
    }
    if (q != 0.0) h.push_back(q);
    return h;
}

Expansion Sum(const Expansion& e, const Expansion& f) {
    Expansion h = e;
    for (const double c : f) h = Grow(h, c);
    return h;
}

Expansion Negate(Expansion e) {
    for (double& c : e) c = -c;
    return e;
}

// e * b (Shewchuk's scale-expansion, zero elimination).
Expansion Scale(const Expansion& e, double b) {
    Expansion h;
    if (e.empty() || b == 0.0) return h;
    h.reserve(2 * e.size());
    double q = 0.0;
    double hh = 0.0;
    TwoProduct(e[0], b, q, hh);
    if (hh != 0.0) h.push_back(hh);
    for (std::size_t i = 1; i < e.size(); ++i) {
        double p1 = 0.0;
        double p0 = 0.0;
        TwoProduct(e[i], b, p1, p0);
        double sum = 0.0;
        // The low half p0 joins the carry before the high half p1, which keeps the output ordered.
        // Each step adds at most two components, hence the reserve of 2 * e.size().
        TwoSum(q, p0, sum, hh);
        if (hh != 0.0) h.push_back(hh);
        TwoSum(p1, sum, q, hh);
        if (hh != 0.0) h.push_back(hh);
    }
    if (q != 0.0) h.push_back(q);
    return h;
}

// Multiplies e by each component of f and adds up the partial results; an empty factor gives an
// empty product, that is zero.
Expansion Product(const Expansion& e, const Expansion& f) {
    Expansion h;
    for (const double c : f) h = Sum(h, Scale(e, c));
    return h;
}

// Zeros are not stored, so the last component normally decides at once; an empty expansion gives
// 0.
int Sign(const Expansion& e) {
    for (auto it = e.rbegin(); it != e.rend(); ++it) {
        if (*it > 0.0) return 1;
        if (*it < 0.0) return -1;
    }
    return 0;
}

int SignOf(double d) { return d > 0.0 ? 1 : (d < 0.0 ? -1 : 0); }

}  // namespace

int dtr_ExactPredicates::Orient(double ax, double ay, double bx, double by, double cx, double cy) {
    const double left = (ax - cx) * (by - cy);
    const double right = (ay - cy) * (bx - cx);
    const double det = left - right;
    double detsum = 0.0;
    if (left > 0.0) {
        // With opposite signs the subtraction cannot cancel, so its sign is right without any
        // bound. Only products of equal sign go on to the filter.
        if (right <= 0.0) return SignOf(det);
        detsum = left + right;
    } else if (left < 0.0) {
        if (right >= 0.0) return SignOf(det);
        detsum = -left - right;
    } else {
        return SignOf(det);
    }
    if (std::fabs(det) >= kOrientBound * detsum) return SignOf(det);

    const Expansion acx = Diff(ax, cx);
    const Expansion bcy = Diff(by, cy);
    const Expansion acy = Diff(ay, cy);
    const Expansion bcx = Diff(bx, cx);
    return Sign(Sum(Product(acx, bcy), Negate(Product(acy, bcx))));
}

int dtr_ExactPredicates::InCircle(double ax, double ay, double bx, double by, double cx, double cy,
                                  double dx, double dy) {
    // Moving d to the origin reduces the determinant to three rows. With a = (1,0), b = (0,1), c =
    // (-1,0) and d = (0,0) the lifts are all 1 and det is 1 + 0 + 1 = 2, so d is inside. A
    // clockwise a, b, c flips the sign.
    const double adx = ax - dx;
    const double bdx = bx - dx;
    const double cdx = cx - dx;
    const double ady = ay - dy;
    const double bdy = by - dy;
    const double cdy = cy - dy;

    const double bdxcdy = bdx * cdy;
    const double cdxbdy = cdx * bdy;
    const double alift = adx * adx + ady * ady;
    const double cdxady = cdx * ady;
    const double adxcdy = adx * cdy;
    const double blift = bdx * bdx + bdy * bdy;
    const double adxbdy = adx * bdy;
    const double bdxady = bdx * ady;
    const double clift = cdx * cdx + cdy * cdy;

    const double det = alift * (bdxcdy - cdxbdy) + blift * (cdxady - adxcdy) +
                       clift * (adxbdy - bdxady);
    const double permanent = (std::fabs(bdxcdy) + std::fabs(cdxbdy)) * alift +
                             (std::fabs(cdxady) + std::fabs(adxcdy)) * blift +
                             (std::fabs(adxbdy) + std::fabs(bdxady)) * clift;
    // The comparison is strict so that a zero permanent, where each term vanishes, falls through
    // to the next test and returns 0 without the costly expansions.
    if (std::fabs(det) > kInCircleBound * permanent) return SignOf(det);
    if (permanent == 0.0) return 0;

    const Expansion eadx = Diff(ax, dx);
    const Expansion ebdx = Diff(bx, dx);
    const Expansion ecdx = Diff(cx, dx);
    const Expansion eady = Diff(ay, dy);
    const Expansion ebdy = Diff(by, dy);
    const Expansion ecdy = Diff(cy, dy);
    const Expansion ealift = Sum(Product(eadx, eadx), Product(eady, eady));
    const Expansion eblift = Sum(Product(ebdx, ebdx), Product(ebdy, ebdy));
    const Expansion eclift = Sum(Product(ecdx, ecdx), Product(ecdy, ecdy));
    // The same three 2x2 minors as in the rounded formula, now exact; their pairing with the lifts
    // must match det above.
    const Expansion bc = Sum(Product(ebdx, ecdy), Negate(Product(ecdx, ebdy)));
    const Expansion ca = Sum(Product(ecdx, eady), Negate(Product(eadx, ecdy)));
    const Expansion ab = Sum(Product(eadx, ebdy), Negate(Product(ebdx, eady)));
    return Sign(Sum(Sum(Product(ealift, bc), Product(eblift, ca)), Product(eclift, ab)));
}
