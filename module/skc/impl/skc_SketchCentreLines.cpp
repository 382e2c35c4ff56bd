// skc_Sketch: the centre line and twist centre features take from the sketch, the check that a
// sketch suits an analytic rigid surface, and a profile point off a given line.
#include <cmath>
#include <vector>

#include "aci/impl/aci_caxBody.h"
#include "aci/impl/aci_caxCoedge.h"
#include "aci/impl/aci_caxVertex.h"
#include "app/atr/atr_Translate.h"
#include "app/gsl/gsl_References.h"
#include "app/gsl/gsl_Util.h"
#include "app/pnt/pnt_DebugPrint.h"
#include "app/typ/typ_DebugFlags.h"
#include "cax/impl/cax_GslConvert.h"
#include "skc/impl/skc_Arc.h"
#include "skc/impl/skc_Circle.h"
#include "skc/impl/skc_ConstructionLine.h"
#include "skc/impl/skc_Ellipse.h"
#include "skc/impl/skc_Line.h"
#include "skc/impl/skc_Nurb.h"
#include "skc/impl/skc_Sketch.h"
#include "skc/impl/skc_Spline.h"
#include "skc/impl/skc_Vertex.h"

namespace {

// Lets callers pass a null `failure` when they want only the true or false answer; the methods
// below store their outcome through it instead of testing the pointer themselves.
void Report(gml_BaseSketch::Failure* failure, gml_BaseSketch::Failure value) {
    if (failure) *failure = value;
}

// Prints nothing unless debug flag 850 is above 1, so a note never replaces the Failure value
// handed to the caller.
void DebugNote(const char* text) {
    if (typ_DebugFlags::GetDebugFlags(850) > 1) pnt_debugPrint << "skc/impl/skc_Sketch: " << text << "\n";
}

// A centre-line candidate: not internal, a construction line or a line.
struct Candidate {
    skc_Geom* curve = nullptr;
    // Candidates fills exactly one of `construction` and `line`. The methods below dereference
    // `line` whenever `construction` is null, so a default-made Candidate must not be asked
    // anything.
    skc_ConstructionLine* construction = nullptr;
    skc_Line* line = nullptr;
    bool Flagged() const { return construction ? construction->IsCenterLine() : line->IsCenterLine(); }
    // The points that define it: a construction line's two stored points, a line's end vertices.
    void DefiningPoints(gsl_Point& a, gsl_Point& b) const {
        if (construction) {
            a = construction->GetPoint1();
            b = construction->GetPoint2();
        } else {
            a = line->GetVertex1()->Coords();
            b = line->GetVertex2()->Coords();
        }
    }
    // Const because it changes the sketch's curve and not the candidate, which lets MakeCenterLine
    // call it through a pointer to const.
    void SetFlag() const { construction ? construction->SetCenterLine(true) : line->SetCenterLine(true); }
};

// Collects in ascending id order, so wherever a caller takes the first match the lowest id wins.
// The pointers belong to the sketch and hold only while its curves stay in place.
std::vector<Candidate> Candidates(const skc_Sketch& sketch) {
    std::vector<Candidate> out;
    for (int id : sketch.GetGeomIds(true)) {
        // The constness is cast away so that MakeCenterLine can set the flag later; the const
        // methods only read through the pointer.
        auto* g = const_cast<skc_Geom*>(sketch.ConstGetGeom(id));
        if (!g || g->IsInternalEntity()) continue;
        Candidate c;
        c.curve = g;
        c.construction = dynamic_cast<skc_ConstructionLine*>(g);
        c.line = c.construction ? nullptr : dynamic_cast<skc_Line*>(g);
        // A line lacking an end vertex is dropped here because DefiningPoints reads both vertices
        // without a test.
        if (c.construction || (c.line && c.line->GetVertex1() && c.line->GetVertex2())) out.push_back(c);
    }
    return out;
}

// Returns the curve's display points in sketch coordinates with z set to 0; empty when the curve
// reports none.
std::vector<gsl_Point> DisplayPoints(const skc_Geom& g, const skc_Sketch& sketch) {
    const int n = g.NmrDisplayPoints();
    std::vector<double> xyz(static_cast<std::size_t>(3 * std::max(n, 0)));
    const int written = n > 0 ? g.GetDisplayPoints(xyz.data(), sketch) : 0;
    std::vector<gsl_Point> points;
    // Bounded by both counts: `written` may fall short of the room asked for, and `n` is what the
    // buffer holds.
    for (int i = 0; i < written && i < n; ++i) points.emplace_back(xyz[3 * i], xyz[3 * i + 1], 0.0);
    return points;
}

// Curves that make sections: not internal, not construction or background.
bool IsSectionCurve(const skc_Geom& g) {
    const skc_DrawType t = g.GetDrawType();
    return !g.IsInternalEntity() && t != skc_DrawType::CONS && t != skc_DrawType::BG && t != skc_DrawType::USER_CONS;
}

// Measures the distance to the endless line as |w x d| / |d|, so `d` need not be a unit vector.
// With the line through (0,0) along (0,2) and p = (3,5) the cross product has length 6, giving a
// distance of 3.
bool OnLine(const gsl_Point& p, const gsl_StLine& line) {
    gsl_Vector d = line.Direction();
    const double length = d.Length();
    const gsl_Vector w(line.PointOn(), p);
    // A line without direction counts as its single point, which also avoids dividing by zero.
    if (length <= 0.0) return w.Length() <= gsl_Util::GetTolerance();
    return w.Cross(d).Length() / length <= gsl_Util::GetTolerance();
}

}  // namespace

bool skc_Sketch::GetCenterLinePoints(gsl_Point& first, gsl_Point& second) const {
    for (const Candidate& c : Candidates(*this)) {
        if (!c.Flagged()) continue;
        const std::vector<gsl_Point> points = DisplayPoints(*c.curve, *this);
        // A flagged curve that yields fewer than two display points is passed over and the search
        // goes on to the next flagged one.
        if (points.size() < 2) continue;
        first = points[0];
        second = points[1];
        return true;
    }
    return false;
}

// A flag outranks the mere candidates: one flagged curve is unique however many others could
// serve, and only with no flag at all must there be exactly one possible curve.
bool skc_Sketch::IsUniqueCenterLine(Failure* failure) const {
    Report(failure, NoFailure);
    const std::vector<Candidate> all = Candidates(*this);
    int flagged = 0, possible = 0;
    for (const Candidate& c : all) {
        if (c.Flagged()) ++flagged;
        // An ordinary line can count as flagged but not as possible; without a flag only
        // construction lines and USER_CONS lines are considered.
        if (c.construction || c.curve->GetDrawType() == skc_DrawType::USER_CONS) ++possible;
    }
    if (flagged == 1) return true;
    if (flagged > 1) {
        Report(failure, SeveralFlaggedCenterLines);
        return false;
    }
    if (possible == 1) return true;
    Report(failure, possible > 1 ? SeveralCenterLineCandidates : NoCenterLine);
    return false;
}

// Picks a curve, stretches it to its drawn length and checks that the section lies on one side.
// `first` and `second` are overwritten as soon as a curve is picked, so they mean nothing to the
// caller when the answer is false.
bool skc_Sketch::MakeCenterLine(gsl_Point& first, gsl_Point& second, bool& side, Failure* failure, bool onVerticalAxis) {
    Report(failure, NoFailure);
    const double tol = gsl_Util::GetTolerance();
    const std::vector<Candidate> all = Candidates(*this);
    auto take = [&](const Candidate& c) {
        if (!c.construction && c.curve->GetDrawType() != skc_DrawType::USER_CONS) return false;
        gsl_Point a, b;
        c.DefiningPoints(a, b);
        // Both defining points must have x within tolerance of 0; a line that merely crosses the
        // vertical axis is refused.
        if (onVerticalAxis && (std::fabs(a.X()) > tol || std::fabs(b.X()) > tol)) return false;
        first = a;
        second = b;
        return true;
    };
    const Candidate* found = nullptr;
    bool fromSecondPass = false;
    for (const Candidate& c : all)
        if (c.Flagged() && take(c)) {
            found = &c;
            break;
        }
    // With no usable flagged curve, the first acceptable one in id order is taken, flagged or not.
    if (!found)
        for (const Candidate& c : all)
            if (take(c)) {
                found = &c;
                fromSecondPass = true;
                break;
            }
    if (!found) {
        DebugNote("Error - skc_Sketch::MakeCenterLine - no centerline");
        Report(failure, onVerticalAxis ? NoCenterLineOnVerticalAxis : NoCenterLine);
        return false;
    }
    // The features want the line across the whole sheet, as it is drawn.
    const skc_ConstructionLine across(first, second);
    // `across` is a temporary that never joins the sketch. If it gives fewer than two points, the
    // defining points taken above stay in use.
    const std::vector<gsl_Point> points = DisplayPoints(across, *this);
    if (points.size() >= 2) {
        first = points[0];
        second = points[1];
    }
    const bool ok = TestValidCenterLine(first, second, side, failure);
    // The flag is set only after the line has passed the test, so a refused guess leaves the
    // sketch unchanged. Setting it changes the sketch, hence the new time stamp, which also
    // discards the profiles.
    if (ok && fromSecondPass) {
        found->SetFlag();
        UpdateTimeStamp();
    }
    return ok;
}

// Writes `side` only on success and `failure` only on refusal, so a caller that wants NoFailure
// must set it beforehand, as MakeCenterLine does.
bool skc_Sketch::TestValidCenterLine(const gsl_Point& first, const gsl_Point& second, bool& side,
                                     Failure* failure) const {
    const double tol = gsl_Util::GetTolerance();
    const double dx = second.X() - first.X(), dy = second.Y() - first.Y();
    const double length = std::sqrt(dx * dx + dy * dy);
    bool negative = false, positive = false;
    if (length > 0.0) {
        const double ux = dx / length, uy = dy / length;
        for (int id : GetGeomIds(true)) {
            const skc_Geom* g = ConstGetGeom(id);
            if (!g || !IsSectionCurve(*g)) continue;
            for (const gsl_Point& p : DisplayPoints(*g, *this)) {
                // Signed distance from the line, positive to the right of the direction first to
                // second. For a line from (0,0) to (0,10), the point (-5,3) gives s = -5 and so
                // lies on the left. Points within tolerance count for neither side.
                const double s = (p.X() - first.X()) * uy - (p.Y() - first.Y()) * ux;
                if (s < -tol)
                    negative = true;
                else if (s > tol)
                    positive = true;
            }
        }
    }
    // Equal flags mean either points on both sides or none off the line, which includes a sketch
    // without section curves and a line of zero length; all are refused. `side` is true when the
    // section lies to the left.
    if (negative != positive) {
        side = negative;
        return true;
    }
    DebugNote("Error - CenterLine - section(s) must be entirely on one side of the centerline");
    Report(failure, SectionAcrossCenterLine);
    return false;
}

// Same rule as for centre lines: a single flagged vertex settles it, and spots are counted only
// when no vertex is flagged.
bool skc_Sketch::IsUniqueTwistCenter(Failure* failure) const {
    Report(failure, NoFailure);
    int flagged = 0, spots = 0;
    for (int id : GetVertexIds())
        if (const skc_Vertex* v = ConstGetVertex(id)) {
            if (v->IsTwistCenter()) ++flagged;
            if (v->IsSpot()) ++spots;
        }
    if (flagged == 1) return true;
    if (flagged > 1) {
        Report(failure, SeveralFlaggedTwistCenters);
        return false;
    }
    if (spots == 1) return true;
    Report(failure, spots > 1 ? SeveralTwistCenterSpots : NoTwistCenter);
    return false;
}

// Prefers a flagged vertex and falls back on the first spot. `centre` is written before the
// uniqueness check, so it may be set even when the answer is false.
bool skc_Sketch::MakeTwistCenter(gsl_Point& centre, Failure* failure) {
    Report(failure, NoFailure);
    skc_Vertex* chosen = nullptr;
    skc_Vertex* spot = nullptr;
    const cow_List<int> ids = GetVertexIds();
    for (int i = 0; i < ids.Size() && !chosen; ++i)
        if (skc_Vertex* v = GetVertex(ids[i]); v && v->IsTwistCenter()) chosen = v;
    // `spot` is set only in this fallback, which marks the vertex as one that still needs its
    // flag.
    for (int i = 0; i < ids.Size() && !chosen; ++i)
        if (skc_Vertex* v = GetVertex(ids[i]); v && v->IsSpot()) chosen = spot = v;
    if (!chosen) {
        Report(failure, NoTwistCenter);
        return false;
    }
    centre = chosen->Coords();
    const bool ok = IsUniqueTwistCenter(failure);
    // Reaching this with `spot` set means no vertex was flagged and exactly one spot exists, so
    // flagging it makes later calls find it in the first pass.
    if (ok && spot) {
        spot->SetTwistCenter(true);
        UpdateTimeStamp();
    }
    return ok;
}

bool skc_Sketch::CheckAnalyticRigid(atr_String& message, bool needCenterLine) {
    cow_Map<int, cow_List<int>> byProfile;
    if (!FindGeomsInProfile(byProfile, nullptr, nullptr, nullptr, nullptr)) return false;
    int nonEmpty = 0;
    cow_List<int> profile;
    // Keeps the last non-empty list; the count test after the loop ensures that it is also the
    // only one.
    for (const auto& [key, curves] : byProfile)
        if (!curves.IsEmpty()) {
            ++nonEmpty;
            profile = curves;
        }
    if (nonEmpty != 1) return false;
    const double angleTol = gsl_Util::GetTolerance(2);
    const double pi = std::acos(-1.0);
    for (int i = 0; i < profile.Size(); ++i) {
        const skc_Geom* g = ConstGetGeom(profile[i]);
        if (!g) continue;
        const std::uint32_t type = g->DynTypeId();
        const char* reason = nullptr;
        // The tolerance is subtracted, so an exact half circle is refused as well. Types are
        // compared by exact id here, and a curve matching none of the tests is accepted.
        if (type == skc_Arc::TypeId() && static_cast<const skc_Arc*>(g)->SweepAngle() >= pi - angleTol)
            reason = "This sketch contains an arc greater than 180 degrees.";
        else if (type == skc_Ellipse::TypeId())
            reason = "This sketch contains an ellipse.";
        else if (type == skc_Circle::TypeId())
            reason = "This sketch contains a circle.";
        else if (type == skc_Nurb::TypeId())
            reason = "This sketch contains a nurb curve. Nurb curves are\ncreated when spline curves are "
                     "trimmed.\nReplace the nurb curve with a three point spline.";
        else if (type == skc_Spline::TypeId() && g->NmrVertices() > 3)
            reason = "This sketch contains a spline that is not a parabola(the spline has more than three "
                     "vertices).";
        if (reason) {
            message = atr_TranslatedString(
                "An analytic rigid shell sketch may contain only lines,\ncircular arcs of less than 180 degrees, "
                "and parabolas.\n\n");
            message += atr_TranslatedString(reason);
            return false;
        }
    }
    if (!needCenterLine) return true;
    gsl_Point first, second;
    if (!GetCenterLinePoints(first, second)) {
        message = atr_TranslatedString("This sketch does not have a centerline.");
        return false;
    }
    const gsl_Vector along(first, second);
    for (int id : GetGeomIds(true)) {
        const skc_Geom* g = ConstGetGeom(id);
        // Unlike the id tests above, these casts also skip classes derived from the ellipse and
        // the arc.
        if (!g || !IsSectionCurve(*g) || dynamic_cast<const skc_Ellipse*>(g) || dynamic_cast<const skc_Arc*>(g))
            continue;
        const std::vector<gsl_Point> points = DisplayPoints(*g, *this);
        // A curve is refused only if all its display points lie along the centre line; touching or
        // crossing it is allowed. A curve without points cannot be judged and passes.
        bool onLine = !points.empty();
        for (const gsl_Point& p : points)
            if (!gsl_Vector(first, p).IsOn(along)) onLine = false;
        if (onLine) {
            message = atr_TranslatedString("An analytic rigid part sketch cannot have entities which lie on the "
                                           "centerline.");
            return false;
        }
    }
    return true;
}

// Tries the ends of the profile edges first and samples their insides only if every end lies on
// the line. False when there are no profiles or nothing leaves the line.
bool skc_Sketch::PointOffLine(const gsl_StLine& line, gsl_Point& point) {
    if (m_Profiles.count == 0) MakeProfiles(false, nullptr, false, false, nullptr, false);
    if (m_Profiles.count == 0) return false;
    std::vector<cax_COEDGE> coedges;
    std::vector<cax_ENTITY_LIST> lists;
    for (int i = 0; i < m_Profiles.count; ++i) {
        cax_BODY wire = CaxBodyFromEntity(m_Profiles.items[i]);
        cax_ENTITY_LIST list{nullptr, 0};
        if (wire.body && cax_Body_GetWireCoedges(&wire, &list) == 0)
            for (int k = 0; k < list.count; ++k) coedges.push_back(CaxCoedgeFromEntity(list.items[k]));
        // Stored even when the wire call failed, so that the clean-up at the end clears every
        // list.
        lists.push_back(list);
    }
    bool found = false;
    for (cax_COEDGE& c : coedges) {
        cax_VERTEX s{nullptr}, e{nullptr};
        if (cax_Coedge_Get_Vertices(&c, &s, &e) != 0) continue;
        for (cax_VERTEX* v : {&s, &e}) {
            cax_Point p{};
            if (cax_Vertex_GetPoint(v, &p) == 0 && !OnLine(CaxToGsl(p), line)) {
                point = CaxToGsl(p);
                found = true;
                break;
            }
        }
        if (found) break;
    }
    // Every end on the line: the inside of a curved coedge still leaves it.
    for (double r = 0.5; !found && r > 0.01; r /= 2.0)
        for (cax_COEDGE& c : coedges) {
            // `r` takes 0.5, 0.25 and so on down to 0.015625, six rounds over all coedges. With a
            // range of 2 to 6 the first samples are at 4, 3 and 2.5. The smaller steps catch a
            // curve that crosses the line at its middle.
            double t0 = 0.0, t1 = 0.0;
            cax_Point p{};
            if (cax_Coedge_GetParamRange(&c, &t0, &t1) != 0 || cax_Coedge_EvalPosition(&c, &p, t0 + r * (t1 - t0)) != 0)
                continue;
            if (!OnLine(CaxToGsl(p), line)) {
                point = CaxToGsl(p);
                found = true;
                break;
            }
        }
    for (cax_ENTITY_LIST& list : lists) cax_ClearEntityList(&list);
    // Comes last because the coedges were taken from these profiles; the point found has already
    // been copied out. Profiles that existed before the call are dropped too.
    DeleteProfiles();
    return found;
}
