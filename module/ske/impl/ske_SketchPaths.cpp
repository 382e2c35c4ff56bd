// Paths of the old sketch (one connected chain; for a sweep, smooth where it closes), the set of
// paths of a sweep, the analytic-surface check of a section, and the point and tangent queries
// of the profiles. The profile store itself: ske_SketchProfiles.cpp.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "app/atr/atr_String.h"
#include "app/gsl/gsl_References.h"
#include "app/gsl/gsl_Util.h"
#include "app/pnt/pnt_DebugPrint.h"
#include "app/typ/typ_DebugFlags.h"
#include "gml/impl/gml_GeometricModel.h"
#include "ske/impl/ske_Arc.h"
#include "ske/impl/ske_Blend.h"
#include "ske/impl/ske_Circle.h"
#include "ske/impl/ske_Geom.h"
#include "ske/impl/ske_InterestingPoint.h"
#include "ske/impl/ske_SkVertex.h"
#include "ske/impl/ske_Sketch.h"
#include "ske/impl/ske_Spline.h"
#include "ske/impl/ske_Util.h"

namespace {

// Flag 779 must be at level 2 or higher for the messages of the path code to appear.
bool Debugging() { return typ_DebugFlags::GetDebugFlags(779) >= 2; }

void DebugLine(int line, const char* text) {
    // Returning before StartDebug keeps the start and end calls paired.
    if (!Debugging()) return;
    pnt_PrettyPrint::StartDebug("module/ske/impl/ske_Sketch", line);
    pnt_debugPrint << text << '\n';
    pnt_PrettyPrint::EndDebug();
}

void Report(gml_BaseSketch::Failure* failure, gml_BaseSketch::Failure value) {
    // Callers that do not want the reason may pass null.
    if (failure) *failure = value;
}

// Compares the exact dynamic type, so a derived class does not count as its base. That is why
// CheckSection asks for ske_Arc and ske_Blend separately.
template <class Kind>
bool Is(const ske_Geom* g) {
    return g->DynTypeId() == Kind::TypeId();
}

// Room for whatever polyline the geometry may write: three reals per point.
std::vector<double> PolylineOf(const ske_Geom* g, int& n) {
    // At least one point is reserved, so data() points to real storage even when the geometry
    // reports none. n comes back as the number of reals, not of points.
    std::vector<double> reals(3 * static_cast<std::size_t>(std::max(g->MaxPolylinePoints(), 1)));
    n = g->GetPolyline(reals.data());
    return reals;
}

bool OnLine(const gsl_Point& p, const gsl_StLine& line) {
    const gsl_Vector d = line.Direction();
    // A line without direction has no distance formula, and the division below would be by zero;
    // it is treated as the single point it starts from.
    if (d.Length() <= 0.0) return p == line.PointOn();
    const gsl_Vector r(line.PointOn(), p);
    // The length of the cross product divided by the length of d is the distance from the line.
    // For d = (2,0,0) and r = (3,1,0) that is 2 / 2 = 1.
    return r.Cross(d).Length() / d.Length() <= gsl_Util::GetTolerance();
}

}  // namespace

bool ske_Sketch::CheckSection(atr_String& message, bool) {
    // Anything but a single non-empty profile is refused without a message, so false does not
    // guarantee that there is text to show.
    if (NmrProfiles() != 1 || _profile_sizes[0] < 1) return false;
    // The limit lies a tolerance below pi, so that a half circle is refused as well, even when
    // rounding makes its angle slightly smaller.
    const double limit = std::numbers::pi - gsl_Util::GetTolerance(2);
    for (int i = 0; i < _profile_sizes[0]; ++i) {
        const ske_Geom* g = _profile_chains[0][i].geom;
        if (Is<ske_Arc>(g) || Is<ske_Blend>(g)) {
            if (static_cast<const ske_Arc*>(g)->SubtendedAngle() >= limit)
                message = atr_String("Error: Section contains an arc greater than 180 degrees");
        } else if (Is<ske_Circle>(g)) {
            message = atr_String("Error: Section contains a circle");
        } else if (Is<ske_Spline>(g) && g->NmrHandles() > 3) {
            message = atr_String("Error: Section contains a spline with more than 3 vertices (i.e. not a parabola)");
        }
        // The first complaint ends the check. The message has to be empty on entry, because text
        // already in it would count as a complaint about the first geometry.
        if (!message.IsEmpty()) return false;
    }
    return true;
}

// Rebuilds the profiles from scratch and succeeds when they form one chain without crossings that
// also gives a valid wire. The reason is not written when MakeProfiles or the wire fails, so the
// caller should set it beforehand.
bool ske_Sketch::MakePath(Failure* failure) {
    Tidy(true, true, true, true);
    ClearProfiles();
    if (!MakeProfiles(nullptr)) {
        DebugLine(__LINE__, "Error: MakePath - couldn't build path");
        return false;
    }
    if (_nmr_profiles == 0) {
        DebugLine(__LINE__, "Error: MakePath - nothing found");
        Report(failure, NoProfile);
        return false;
    }
    if (MarkProfileCrossings(failure)) return false;
    if (_nmr_profiles == 1) {
        // The wire is built just to test it and is deleted here; the path itself remains in the
        // profile tables.
        gml_GeometricModel* model = WireFromSketch(1, true);
        if (!model) return false;
        const bool ok = model->OK();
        delete model;
        return ok;
    }
    for (int p = 0; p < _nmr_profiles; ++p)
        if (!_profile_closed[p]) {
            // The ends of each open profile are recorded so that the gaps between the pieces can
            // be found. Closed ones have no ends to record, and by themselves do not set the
            // failure flag.
            RecordOpenEnds(p);
            _profile_failure = true;
        }
    DebugLine(__LINE__, "Error: MakePath - disconnected geometry in path");
    Report(failure, SeveralProfiles);
    return false;
}

bool ske_Sketch::MakeSweepPath(Failure* failure) {
    if (!MakePath(failure)) return false;
    // An open path has no closing point to test, and a single closed geometry has no second one to
    // meet at a corner.
    if (!_profile_closed[0] || _profile_sizes[0] == 1) return true;
    // Called on a closed profile to learn the vertices where the chain starts and ends. If a
    // vertex or a tangent is not available, the path is accepted without the smoothness test.
    RecordOpenEnds(0);
    const ske_SkVertex* s = GetVert(_profile_open_ends[0].start);
    const ske_SkVertex* e = GetVert(_profile_open_ends[0].end);
    if (!s || !e) return true;
    gsl_Vector t1, t2;
    if (!_profile_chains[0][0].geom->PointTangent(s->Coords(), t1)) return true;
    if (!_profile_chains[0][_profile_sizes[0] - 1].geom->PointTangent(e->Coords(), t2)) return true;
    // At an end a geometry's tangent points away from it: reversed at the start, the two agree
    // when the path runs on smoothly through the point where it closes.
    t1 = -t1;
    // If the first geometry leaves along (1,0,0) and the last one, seen from its end, points back
    // along (-1,0,0), the reversed start tangent matches and the path is smooth. A last tangent of
    // (0,-1,0) would be a corner.
    if (t1 == t2) return true;
    _profile_failure = true;
    // The profile stays in the tables but no longer counts as closed.
    _profile_closed[0] = 0;
    Report(failure, PathNotSmooth);
    return false;
}

// Looks first for points where three or more geometries meet, then for crossings and contacts
// inside each profile. It needs the profiles to be built already. If _profile_failure is set on
// entry, both searches are skipped and the answer is true.
bool ske_Sketch::PathsBranch() {
    for (int i = 0; i < _nmr_vertices && !_profile_failure; ++i) {
        const ske_SkVertex* v = _vertices[i];
        const ske_Geom* owner = v->Owner(1);
        if (!owner || owner->GetDrawType() != FOREGROUND) continue;
        // Geometries can meet by sharing a vertex or by having separate vertices at the same
        // place, so both are counted. Three lines with a vertex each at one point give 1 + 1 + 1 =
        // 3, a branch; two give 2, an ordinary joint.
        int valency = v->UseCount();
        for (int k = 0; k < _nmr_vertices; ++k) {
            const ske_SkVertex* o = _vertices[k];
            if (k == i || !o->Owner(1) || o->Owner(1)->GetDrawType() != FOREGROUND) continue;
            if (ske_coincidentPoints(o->Coords(), v->Coords())) ++valency;
        }
        if (valency >= 3) {
            _profile_failure = true;
            if (Debugging()) {
                pnt_PrettyPrint::StartDebug("module/ske/impl/ske_Sketch", __LINE__);
                pnt_debugPrint << "Vertex " << v->GetID() << " valency " << valency << '\n';
                pnt_PrettyPrint::EndDebug();
            }
        }
    }
    const double tol = ske_Util::Tol(), tol2 = ske_Util::Tol2();
    for (int p = 0; p < _nmr_profiles && !_profile_failure; ++p) {
        for (int a = 0; a < _profile_sizes[p] && !_profile_failure; ++a) {
            ske_Geom* ga = _profile_chains[p][a].geom;
            int na = 0;
            const std::vector<double> ra = PolylineOf(ga, na);
            for (int b = a + 1; b < _profile_sizes[p] && !_profile_failure; ++b) {
                ske_Geom* gb = _profile_chains[p][b].geom;
                int nb = 0;
                const std::vector<double> rb = PolylineOf(gb, nb);
                // The index advances by one point of three reals, and a segment needs two points.
                // A polyline of 6 reals thus has one segment.
                for (int i = 0; i + 5 < na; i += 3) {
                    const double a0x = ra[i], a0y = ra[i + 1], dax = ra[i + 3] - a0x, day = ra[i + 4] - a0y;
                    for (int k = 0; k + 5 < nb; k += 3) {
                        const double b0x = rb[k], b0y = rb[k + 1], dbx = rb[k + 3] - b0x, dby = rb[k + 4] - b0y;
                        // Solves for the parameters at which the two segments meet. For (0,0) to
                        // (4,0) against (1,-1) to (1,1), det is -8, ta is 0.25 and tb is 0.5,
                        // which is the point (1,0), inside both.
                        const double det = day * dbx - dax * dby;
                        // Parallel segments, or ones of no length, have no single meeting point,
                        // and the division below would blow up.
                        if (std::fabs(det) < tol2) continue;
                        const double ta = -(dbx * (a0y - b0y) - dby * (a0x - b0x)) / det;
                        const double tb = (dax * (b0y - a0y) - day * (b0x - a0x)) / det;
                        if (ta < -tol || ta > 1.0 + tol || tb < -tol || tb > 1.0 + tol) continue;
                        // If one parameter is at an end and the other is not, one geometry touches
                        // the middle of the other. That counts as a failure just like a true
                        // crossing.
                        const bool aEnd = ta < tol || ta > 1.0 - tol, bEnd = tb < tol || tb > 1.0 - tol;
                        if (aEnd && bEnd) continue;  // consecutive segments and geometries meet so
                        _profile_failure = true;
                        if (Debugging()) {
                            // The point is computed and stored for display when debugging is on;
                            // the result of the function does not depend on it.
                            const gsl_Point at(b0x + tb * dbx, b0y + tb * dby, 0.0);
                            AddInterestingPoint(at, PROFILE_POINT, ga, nullptr, gb);
                            pnt_PrettyPrint::StartDebug("module/ske/impl/ske_Sketch", __LINE__);
                            pnt_debugPrint << (aEnd || bEnd ? "Chain touches between geoms " : "Chain crosses between geoms ")
                                           << gb->GetID() << " and " << ga->GetID() << '\n';
                            pnt_PrettyPrint::EndDebug();
                        }
                    }
                }
            }
        }
    }
    return _profile_failure;
}

// Returns the number of paths, or 0 when no profile can be built. NoSplit takes the profiles as
// they are, without the search for branches.
int ske_Sketch::MakePaths(MakePathsOptions option) {
    Tidy(true, true, true, true);
    ClearProfiles();
    if (!MakeProfiles(nullptr) || _nmr_profiles == 0) return 0;
    if (option == NoSplit) return _nmr_profiles;
    if (!PathsBranch()) return _nmr_profiles;
    // A branch or contact: every FOREGROUND geometry becomes a path of its own.
    ClearProfiles();
    for (int i = 0; i < _nmr_geoms; ++i) {
        ske_Geom* g = _geoms[i];
        if (g->GetDrawType() != FOREGROUND) continue;
        // Room for one more profile has to exist before StoreChainAsProfile writes it.
        GrowProfileTables(1);
        if (Debugging()) {
            pnt_PrettyPrint::StartDebug("module/ske/impl/ske_Sketch", __LINE__);
            pnt_debugPrint << "New profile " << _nmr_profiles << " with " << 1 << " geoms\n";
            pnt_PrettyPrint::EndDebug();
        }
        _nmr_chain = 1;
        _chain[0] = ProfileEntry{g, false};
        // A circle is closed by its type; other geometries are closed when their two ends are
        // equal.
        _chain_closed = Is<ske_Circle>(g) || g->End() == g->Start();
        StoreChainAsProfile();
        _nmr_chain = 0;
    }
    return _nmr_profiles;
}

bool ske_Sketch::PointAtProfileStart(gsl_Point& point) {
    if (_nmr_profiles < 1 || _profile_sizes[0] < 1) return false;
    const ProfileEntry& e = _profile_chains[0][0];
    // A reversed entry is run through backwards, so the path enters it at the geometry's End.
    point = e.reversed ? e.geom->End() : e.geom->Start();
    return true;
}

bool ske_Sketch::TangentAtProfileStart(gsl_Point& point, gsl_Vector& tangent) const {
    if (_nmr_profiles < 1 || _profile_sizes[0] < 1) return false;
    const ProfileEntry& e = _profile_chains[0][0];
    point = e.reversed ? e.geom->End() : e.geom->Start();
    // The tangent is asked for at the entry's own starting end, so a reversed entry needs no
    // separate treatment. The point is already set even when no tangent can be given.
    return e.geom->PointTangent(point, tangent);
}

// Tries the starting ends of the entries first, then points inside the geometries. When it returns
// false with profiles present, point holds the last one tried.
bool ske_Sketch::PointOffLine(const gsl_StLine& line, gsl_Point& point) {
    if (_nmr_profiles == 0) return false;
    for (int p = 0; p < _nmr_profiles; ++p)
        for (int i = 0; i < _profile_sizes[p]; ++i) {
            const ProfileEntry& e = _profile_chains[p][i];
            point = e.reversed ? e.geom->End() : e.geom->Start();
            if (!OnLine(point, line)) return true;
        }
    // A half circle with its ends on the line has to be sampled inside to show that it leaves the
    // line. The parameters run 0.5, 0.25, 0.125 and so on down to 0.015625, six rounds over the
    // profiles.
    for (double t = 0.5; t > 0.01; t *= 0.5)
        for (int p = 0; p < _nmr_profiles; ++p)
            for (int i = 0; i < _profile_sizes[p]; ++i) {
                point = _profile_chains[p][i].geom->PointAtParam(t);
                if (!OnLine(point, line)) return true;
            }
    return false;
}

bool ske_Sketch::PointTangent(int geomId, const gsl_Point& point, gsl_Vector& tangent) const {
    if (geomId != 0) {
        const ske_Geom* g = GetGeom(geomId);
        // A usable geometry named by its ID decides the answer alone, even when it has no tangent
        // at the point. The searches below serve an ID of 0, an unknown ID or a DOOMED geometry.
        if (g && g->GetDrawType() != DOOMED) return g->PointTangent(point, tangent);
    }
    // Runs backwards, so that the vertex last in the table is asked first. The tangent is written
    // just on success.
    for (int v = _nmr_vertices - 1; v >= 0; --v) {
        const ske_SkVertex* vertex = _vertices[v];
        if (!ske_coincidentPoints(vertex->Coords(), point)) continue;
        for (int k = vertex->UseCount(); k >= 1; --k) {
            const ske_Geom* owner = vertex->Owner(k);
            if (!owner || owner->GetDrawType() == DOOMED) continue;
            gsl_Vector t;
            if (owner->PointTangent(point, t)) {
                tangent = t;
                return true;
            }
            // The last owner that is not DOOMED speaks for its vertex. If it has no tangent here,
            // the search goes on with the next vertex and not with its other owners.
            break;
        }
    }
    // With no answer from the vertices, the interesting points are tried, also from the last one
    // back. Of two geometries in use the one with the higher ID is taken, 9 before 4; a DOOMED one
    // gives way to its partner. An entry without geomB is passed over unless geomA is DOOMED, and
    // then there is nothing to ask.
    for (int i = _nmr_ips - 1; i >= 0; --i) {
        const ske_InterestingPoint& ip = *_ips[i];
        if (!ske_coincidentPoints(ip.point, point)) continue;
        const ske_Geom* g1 = ip.geomA;
        const ske_Geom* g2 = ip.geomB;
        const ske_Geom* chosen = nullptr;
        if (g1 && g1->GetDrawType() == DOOMED)
            chosen = g2;
        else if (!g2)
            continue;
        else if (g2->GetDrawType() == DOOMED)
            chosen = g1;
        else if (!g1)
            chosen = g2;
        else
            chosen = g1->GetID() > g2->GetID() ? g1 : g2;
        gsl_Vector t;
        if (chosen && chosen->PointTangent(point, t)) {
            tangent = t;
            return true;
        }
    }
    return false;
}
