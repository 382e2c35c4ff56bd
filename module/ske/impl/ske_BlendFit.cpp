// Fitting a blended line: a line carrying a blend stays tangent to the blend's circle, and a line
// with a blend on each end becomes a common tangent of the two circles. The candidate tangents
// are scored against the line's present position; the line keeps the kind of tangent it was
// fitted as before (its cross-over value) and avoids crossing the blend's other geometry.
#include <cmath>

#include "app/pnt/pnt_DebugPrint.h"
#include "app/typ/typ_DebugFlags.h"
#include "ske/impl/ske_Blend.h"
#include "ske/impl/ske_Line.h"
#include "ske/impl/ske_Util.h"

namespace {

// Just above kTooFar, so a ruled-out candidate fails the final distance test even when it has the
// lowest score.
constexpr double kRuledOut = 10000000001.0;
constexpr double kTooFar = 1e10;

bool Debugging() { return typ_DebugFlags::GetDebugFlags(779) >= 2; }

// The body runs only at debug level 2 or higher, so it must not do anything the fit relies on.
template <class Body>
void Say(int line, Body body) {
    if (!Debugging()) return;
    pnt_PrettyPrint::StartDebug("module/ske/impl/ske_Blend", line);
    body(pnt_debugPrint);
    pnt_debugPrint << '\n';
    pnt_PrettyPrint::EndDebug();
}

double Dist(const gsl_Point& a, const gsl_Point& b) { return std::hypot(a.X() - b.X(), a.Y() - b.Y()); }

double Dist2(const gsl_Point& a, const gsl_Point& b) {
    const double dx = a.X() - b.X(), dy = a.Y() - b.Y();
    return dx * dx + dy * dy;
}

gsl_Point OnCircle(const gsl_Point& c, double r, double angle) {
    return gsl_Point(c.X() + r * std::cos(angle), c.Y() + r * std::sin(angle), 0.0);
}

// A candidate line on points of its own, with the tangent it stands for.
struct Candidate {
    // The points come before the line because members are built in declaration order and the line
    // is given their addresses. Copying is disabled for the same reason.
    gsl_Point start, end;
    ske_Line line;
    Candidate(const gsl_Point& s, const gsl_Point& e, int crossOver) : start(s), end(e), line(&start, &end) {
        line.SetCrossOver(crossOver);
    }
    Candidate(const Candidate&) = delete;
};

// Moves the line onto the winner and records the tangent it now is.
bool Apply(ske_Line* line, const ske_Line& best) {
    if (!line->SetEnds(best.Start(), best.End())) return false;
    // The value changes when the line has gained or lost a second blend: single-blend tangents use
    // -1 and -2, double ones 1 to 4, and ScoreLine lets a change of sign through.
    if (line->CrossOver() != best.CrossOver()) {
        Say(__LINE__, [](std::ostream& os) { os << "Warning - changing the cross-over info"; });
        line->SetCrossOver(best.CrossOver());
    }
    line->SetRegenerated(true);
    return true;
}

}  // namespace

bool ske_Blend::FitLine(ske_Line* line) {
    ske_Geom* other = nullptr;
    if (line->EndBlend() == this)
        other = line->StartBlend();
    else if (line->StartBlend() == this)
        other = line->EndBlend();
    else
        return false;
    // The exact type is compared before the cast; anything else on the line's other end counts as
    // no second blend.
    if (other && other->DynTypeId() == TypeId()) return FitLineDouble(line, static_cast<ske_Blend*>(other));
    return FitLineSingle(line);
}

bool ske_Blend::FitLineSingle(ske_Line* line) {
    const bool atEnd = line->StartBlend() != this;
    // Both candidate tangents are drawn from this point, so it stays put while the touching end
    // moves.
    const gsl_Point f = line->IsBlendOn1st() ? line->End() : line->Start();
    const gsl_Point c = Center();
    const double r = _blend_radius;
    const double d = Dist(f, c);
    // No tangent can be drawn from inside the circle; the test also keeps r / d below 1 for the
    // asin.
    if (ske_Util::Tol() + r > d) {
        Say(__LINE__, [](std::ostream& os) { os << "Tang1 - ske_Blend is too close "; });
        return false;
    }
    const gsl_Point t = line == _geomA ? _near_ptA : _near_ptB;
    const Candidate reference(atEnd ? f : t, atEnd ? t : f, line->CrossOver());
    if (!reference.line.OK()) return false;
    // The radius meets the tangent at a right angle, so the touching points lie 90 degrees minus
    // beta to either side of theta. With the centre at (0,0), r = 5 and f = (10,0), beta is 30
    // degrees and they lie at +60 and -60 degrees, both at x = 2.5.
    const double beta = std::asin(r / d);
    const double theta = std::atan2(f.Y() - c.Y(), f.X() - c.X());
    const gsl_Point p1 = OnCircle(c, r, theta + M_PI / 2.0 - beta);
    const gsl_Point p2 = OnCircle(c, r, theta - M_PI / 2.0 + beta);
    const Candidate c1(atEnd ? f : p1, atEnd ? p1 : f, -1);
    const Candidate c2(atEnd ? f : p2, atEnd ? p2 : f, -2);
    if (!c1.line.OK() || !c2.line.OK()) return false;
    const double s1 = ScoreLine(line, reference.line, c1.line);
    const double s2 = ScoreLine(line, reference.line, c2.line);
    const bool second = s2 < s1;
    Say(__LINE__, [&](std::ostream& os) { os << "ske_Line on single blend, best = " << (second ? 2 : 1); });
    if ((second ? s2 : s1) < kTooFar) return Apply(line, second ? c2.line : c1.line);
    Say(__LINE__, [](std::ostream& os) { os << "Tang1 - Best line is too far off"; });
    return false;
}

bool ske_Blend::FitLineDouble(ske_Line* line, ske_Blend* other) {
    const double tol = ske_Util::Tol();
    const bool atEnd = line->StartBlend() != this;
    // The blend with the lower id plays P2 whichever of the two does the fitting, so with distinct
    // ids the values 1 to 4 name the same tangents from either side. If this blend has id 7 and
    // the other id 3, P2 is the other.
    const ske_Blend* p2b = other->_this_id < _this_id ? other : this;
    const ske_Blend* pb = p2b == this ? other : this;
    const gsl_Point c = pb->Center(), c2 = p2b->Center();
    const double r = pb->_blend_radius, r2 = p2b->_blend_radius;
    const double vx = c2.X() - c.X(), vy = c2.Y() - c.Y();
    const double theta = std::atan2(vy, vx);
    const double d = std::hypot(vx, vy);
    // With one circle inside the other there is no common tangent.
    if (tol + std::fabs(r - r2) > d) {
        Say(__LINE__, [](std::ostream& os) { os << "Tang2 - Blends are too close together "; });
        return false;
    }
    const gsl_Point mine = line == _geomA ? _near_ptA : _near_ptB;
    const gsl_Point theirs = line == other->_geomA ? other->_near_ptA : other->_near_ptB;
    const Candidate reference(atEnd ? theirs : mine, atEnd ? mine : theirs, line->CrossOver());
    if (!reference.line.OK()) return false;
    // From the point on P2's circle to the point on P's when P is this blend and it sits on the
    // line's end (or neither): the candidate starts on the circle of the blend at the line's start.
    const bool forward = (pb == this) == atEnd;
    const auto make = [&](double onP, double onP2, int crossOver) {
        const gsl_Point a = OnCircle(c2, r2, onP2), b = OnCircle(c, r, onP);
        return new Candidate(forward ? a : b, forward ? b : a, crossOver);
    };
    // Outer tangents touch both circles at the same angle, since the radii there are parallel.
    // With r = 3, r2 = 1 and d = 4, alpha is 30 degrees and the touching points lie 60 degrees to
    // either side of theta.
    const double alpha = std::fabs(r - r2) <= d ? std::asin((r - r2) / d) : 0.0;
    std::unique_ptr<Candidate> cand[4];
    cand[0].reset(make(theta + M_PI / 2.0 - alpha, theta + M_PI / 2.0 - alpha, 1));
    cand[1].reset(make(theta - M_PI / 2.0 + alpha, theta - M_PI / 2.0 + alpha, 2));
    if (!cand[0]->line.OK() || !cand[1]->line.OK()) return false;
    // Inner tangents pass between the circles, so the circles must be apart. The radii point in
    // opposite directions: r = 3, r2 = 1 and d = 8 give a beta of 30 degrees, touching P at theta
    // + 60 and P2 at theta - 120.
    if (tol + r + r2 < d) {
        const double beta = std::asin((r + r2) / d);
        cand[2].reset(make(theta + M_PI / 2.0 - beta, theta - M_PI / 2.0 - beta, 3));
        cand[3].reset(make(theta - M_PI / 2.0 + beta, theta + M_PI / 2.0 + beta, 4));
        // A failed outer tangent ends the fit, but the inner ones are optional and are dropped as
        // a pair.
        if (!cand[2]->line.OK() || !cand[3]->line.OK()) {
            cand[2].reset();
            cand[3].reset();
        }
    }
    int best = -1;
    double bestScore = 0.0;
    for (int i = 0; i < 4; ++i) {
        if (!cand[i]) continue;
        const double s = ScoreLine(line, reference.line, cand[i]->line);
        // Candidate 0 exists by now, so best is set on the first pass; on a tie the earlier
        // candidate stays.
        if (best < 0 || s < bestScore) {
            best = i;
            bestScore = s;
        }
    }
    Say(__LINE__, [&](std::ostream& os) { os << "ske_Line on double blend best = " << best + 1; });
    if (bestScore < kTooFar) return Apply(line, cand[best]->line);
    Say(__LINE__, [](std::ostream& os) { os << "Best line is too far off"; });
    return false;
}

double ske_Blend::ScoreLine(const ske_Line* line, const ske_Line& reference, const ske_Line& candidate) const {
    const int ref = reference.CrossOver(), cand = candidate.CrossOver();
    // Within one family, single (negative) or double (positive), the line must stay on the tangent
    // it had: a reference of 1 rules out 3, while -1 or 0 lets 3 be scored.
    if (((ref > 0 && cand > 0) || (ref < 0 && cand < 0)) && ref != cand) {
        Say(__LINE__, [&](std::ostream& os) { os << "Total " << 10000000001LL << " \tCross " << ref << "!=" << cand; });
        return kRuledOut;
    }
    // The 1 keeps the crossing factor effective when a candidate coincides with the reference and
    // the distances add up to 0. Both ends moved by (3,4) score 1 + 25 + 25 = 51, or 510 when
    // crossing, so a crossing tangent can still win if the others are far worse.
    double score = 1.0 + Dist2(candidate.Start(), reference.Start()) + Dist2(candidate.End(), reference.End());
    const ske_Geom* g = line == _geomA ? _geomB : _geomA;
    bool crosses = false;
    if (g && g->DynTypeId() == ske_Line::TypeId()) {
        const auto* other = static_cast<const ske_Line*>(g);
        gsl_Point p;
        bool insideOther = false, insideCandidate = false;
        if (other->IsRegenerated() && candidate.IntersectLine(*other, p, insideOther) &&
            other->IntersectLine(candidate, p, insideCandidate))
            crosses = insideOther && insideCandidate;
    }
    if (crosses) score *= 10.0;
    Say(__LINE__, [&](std::ostream& os) {
        os << "   Total " << score << " \tCross " << ref << "=" << cand;
        if (crosses) os << " intersects ";
    });
    return score;
}
