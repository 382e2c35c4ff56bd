// The profile store of the old sketch, the chaining of FOREGROUND geometry into profiles and the
// section check (closed, nested, not crossing). Paths, sweep paths and the point and tangent
// queries: ske_SketchPaths.cpp; wires and shells: ske_SketchWires.cpp.
//
// What holds: every FOREGROUND geometry ends up in exactly one profile; a circle (and a closed
// ellipse that starts a chain) is a profile of its own; a vertex's centre handle never joins a
// chain; the chain never holds a geometry twice, so it never needs more room than the geometry
// table.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "app/pnt/pnt_DebugPrint.h"
#include "app/typ/typ_DebugFlags.h"
#include "ske/impl/ske_Circle.h"
#include "ske/impl/ske_Ellipse.h"
#include "ske/impl/ske_Geom.h"
#include "ske/impl/ske_InterestingPoint.h"
#include "ske/impl/ske_SkVertex.h"
#include "ske/impl/ske_Sketch.h"
#include "ske/impl/ske_Util.h"

namespace {

// Sorts a sketch's foreground geometry into profiles, runs of geometries joined end to end, and
// judges whether these form a usable section. BuildChain walks from one geometry to the next
// through shared vertices and leaves the run in the working buffer _chain; StoreChainAsProfile
// copies that buffer into the parallel profile tables. MakeSection drives the whole: tidy, build
// the profiles, look for crossings, then count for each closed profile how many others surround
// it. The search for a next geometry passes over whatever is in _chain or a stored profile, so
// stale contents of either change the result.
bool Debugging() { return typ_DebugFlags::GetDebugFlags(779) >= 2; }

void Debug(int line) { pnt_PrettyPrint::StartDebug("module/ske/impl/ske_Sketch", line); }

bool IsCircle(const ske_Geom* g) { return g->DynTypeId() == ske_Circle::TypeId(); }

bool IsClosedEllipse(const ske_Geom* g) {
    return g->DynTypeId() == ske_Ellipse::TypeId() && static_cast<const ske_Ellipse*>(g)->Closed();
}

void Report(gml_BaseSketch::Failure* failure, gml_BaseSketch::Failure value) {
    if (failure) *failure = value;
}

// The polyline of a geometry as points, with room for whatever the geometry may write.
void AppendPolyline(const ske_Geom* g, std::vector<gsl_Point>& points) {
    // MaxPolylinePoints counts points and each takes three reals; at least one point's room is
    // kept so that data() is usable even for a maximum of 0.
    std::vector<double> reals(3 * static_cast<std::size_t>(std::max(g->MaxPolylinePoints(), 1)));
    const int n = g->GetPolyline(reals.data());
    // GetPolyline returns the number of reals, not points: n = 6 gives two points, at k = 0 and k
    // = 3. An incomplete last triple is dropped.
    for (int k = 0; k + 2 < n; k += 3) points.emplace_back(reals[k], reals[k + 1], reals[k + 2]);
}

}  // namespace

// Profile numbers are 1-based here and in the queries below, while the tables are 0-based. A
// number out of range gives 0.
int ske_Sketch::NmrGeomsInProfile(int profile) const {
    return profile < 1 || profile > _nmr_profiles ? 0 : _profile_sizes[profile - 1];
}

// Entries are 1-based too. An invalid profile has size 0, so the entry test turns it away before
// the tables are touched. On a null result reversed keeps the caller's value.
const ske_Geom* ske_Sketch::GetGeomInProfile(int profile, int entry, bool* reversed) const {
    if (entry < 1 || entry > NmrGeomsInProfile(profile)) return nullptr;
    const ProfileEntry& e = _profile_chains[profile - 1][entry - 1];
    if (reversed) *reversed = e.reversed;
    return e.geom;
}

bool ske_Sketch::IsProfileClosed(int profile) const {
    return profile >= 1 && profile <= _nmr_profiles && _profile_closed[profile - 1] != 0;
}

// 0 stands both for a profile that nothing surrounds and for a number out of range.
int ske_Sketch::ProfileEnclosure(int profile) const {
    return profile < 1 || profile > _nmr_profiles ? 0 : _profile_enclosure[profile - 1];
}

// Frees the stored chains but not the geometries they point to. The tables keep their size for
// reuse; old sizes and flags stay in them, out of reach once the count is 0. The working chain is
// not touched.
void ske_Sketch::ClearProfiles() {
    for (int i = 0; i < _nmr_profiles; ++i) {
        delete[] _profile_chains[i];
        _profile_chains[i] = nullptr;
    }
    _nmr_profiles = 0;
    _profile_failure = false;
}

void ske_Sketch::GrowProfileTables(int n) {
    if (_nmr_profiles + n < _profiles_size) return;
    // Doubles, or adds n when n is at least the present size, so count + n always fits. With size
    // 4, 3 profiles and n = 1, the test 4 < 4 fails and the tables go to 8.
    const int size = n < _profiles_size ? 2 * _profiles_size : _profiles_size + n;
    auto grow = [&](auto*& table) {
        using T = std::remove_reference_t<decltype(*table)>;
        T* bigger = new T[size]();
        // For _profile_chains this copies pointers, so the chains themselves move to the new table
        // and the delete below frees only the old pointer array.
        std::copy(table, table + _nmr_profiles, bigger);
        delete[] table;
        table = bigger;
    };
    grow(_profile_sizes);
    grow(_profile_chains);
    grow(_profile_closed);
    grow(_profile_enclosure);
    grow(_profile_open_ends);
    _profiles_size = size;
}

bool ske_Sketch::InChainOrProfiles(const ske_Geom* g) const {
    for (int i = 0; i < _nmr_chain; ++i)
        if (_chain[i].geom == g) return true;
    for (int p = 0; p < _nmr_profiles; ++p)
        for (int i = 0; i < _profile_sizes[p]; ++i)
            if (_profile_chains[p][i].geom == g) return true;
    return false;
}

// On entry point is the free end of the chain; on success it becomes the far end of the geometry
// found. On failure it is unchanged and next is null.
bool ske_Sketch::NextInChain(const ske_Geom* current, gsl_Point& point, const ske_Geom*& next, bool& reversed) {
    next = nullptr;
    // A chain that has come back to a point it already uses twice goes no further.
    int uses = 0;
    // The last geometry's own end counts as one use. When the third side of a triangle returns to
    // the start, that side's end and the first side's start make two, and the walk stops.
    for (int i = 0; i < _nmr_chain; ++i) {
        if (ske_coincidentPoints(_chain[i].geom->Start(), point)) ++uses;
        if (ske_coincidentPoints(_chain[i].geom->End(), point)) ++uses;
    }
    if (uses >= 2) return false;

    // The lowest-numbered vertex at the point that offers an acceptable owner decides; at one
    // vertex the most recently registered acceptable owner.
    const ske_Geom* candidate = nullptr;
    for (int v = _nmr_vertices - 1; v >= 0; --v) {
        const ske_SkVertex* vertex = _vertices[v];
        if (!ske_coincidentPoints(vertex->Coords(), point)) continue;
        for (int k = vertex->UseCount(); k >= 1; --k) {
            const ske_Geom* owner = vertex->Owner(k);
            if (!owner || vertex->HandleType(k) == -3 || owner == current) continue;
            // Refusing what is already chained or stored keeps each geometry in a single place and
            // makes the walk in BuildChain finite.
            if (owner->GetDrawType() != FOREGROUND || IsCircle(owner) || InChainOrProfiles(owner)) continue;
            candidate = owner;
            // Leaves only the owner loop. The vertex loop goes on downwards, so a lower vertex
            // with an acceptable owner replaces this candidate.
            break;
        }
    }
    if (!candidate) return false;
    // Must be worked out before point is overwritten. With point (2,0) and a candidate from (5,0)
    // to (2,0), the start does not match, so reversed is true and point moves to (5,0).
    reversed = !ske_coincidentPoints(candidate->Start(), point);
    point = reversed ? candidate->Start() : candidate->End();
    next = candidate;
    return true;
}

// Fills _chain from the given geometry and returns false, with the old chain untouched, if that
// geometry is missing or not FOREGROUND. It walks on from the end and turns the first geometry
// round only if nothing follows there but something does at the start; with reverse set, the start
// is tried first.
bool ske_Sketch::BuildChain(int geomId, bool stopAtBranch, bool reverse) {
    ske_Geom* g = GetGeomForEdit(geomId);
    if (!g || g->GetDrawType() != FOREGROUND) return false;
    _nmr_chain = 0;
    // The first geometry has to be in the chain before the probes below, since NextInChain counts
    // end points from the chain and refuses its members.
    _chain[_nmr_chain++] = ProfileEntry{g, false};
    _chain_closed = false;
    gsl_Point first = g->Start(), end = g->End();
    const ske_Geom* probe = nullptr;
    bool probeReversed = false;
    gsl_Point at;
    if (!reverse) {
        // The probes only choose a direction. They work on the copy in at because NextInChain
        // moves the point it is given, and end must still be at the first geometry when the walk
        // begins.
        at = g->End();
        if (!NextInChain(g, at, probe, probeReversed)) {
            at = g->Start();
            if (NextInChain(g, at, probe, probeReversed)) {
                _chain[0].reversed = true;
                end = g->Start();
                first = g->End();
            }
        }
    } else {
        at = g->Start();
        if (NextInChain(g, at, probe, probeReversed)) {
            _chain[0].reversed = true;
            end = g->Start();
            first = g->End();
        }
    }
    if (IsCircle(g) || IsClosedEllipse(g)) {
        _chain_closed = true;
        return true;
    }
    for (;;) {
        const ske_Geom* next = nullptr;
        bool nextReversed = false;
        if (!NextInChain(_chain[_nmr_chain - 1].geom, end, next, nextReversed)) break;
        _chain[_nmr_chain++] = ProfileEntry{const_cast<ske_Geom*>(next), nextReversed};
        if (stopAtBranch) {
            // Counts the other FOREGROUND ends at the new free end. One is a plain continuation;
            // two or more are a branch, and the chain stops with the geometry that reached it
            // included.
            int meeting = 0;
            for (int i = 0; i < _nmr_geoms; ++i) {
                const ske_Geom* other = _geoms[i];
                if (other == next || other->GetDrawType() != FOREGROUND) continue;
                if (ske_coincidentPoints(other->Start(), end)) ++meeting;
                if (ske_coincidentPoints(other->End(), end)) ++meeting;
            }
            if (meeting > 1) break;
        }
    }
    // Closed only if the walk came back to where it began. A run that ends on one of its own
    // middle points also stops, but there end differs from first and it stays open.
    _chain_closed = end == first;
    return true;
}

// Needs a free slot at _nmr_profiles, which MakeProfiles provides through GrowProfileTables. The
// array made here is freed by ClearProfiles; resetting the working chain is left to the caller.
void ske_Sketch::StoreChainAsProfile() {
    const int p = _nmr_profiles++;
    _profile_sizes[p] = _nmr_chain;
    _profile_chains[p] = new ProfileEntry[static_cast<std::size_t>(_nmr_chain)];
    std::copy(_chain, _chain + _nmr_chain, _profile_chains[p]);
    _profile_closed[p] = _chain_closed ? 1 : 0;
    _profile_enclosure[p] = 0;
    _profile_open_ends[p] = OpenEnds{};
}

// Builds a chain from start, or from the first free geometry if start is null, and repeats until
// no FOREGROUND geometry is free. On failure the profiles stored so far remain.
bool ske_Sketch::MakeProfiles(const ske_Geom* start) {
    auto firstFree = [&]() -> const ske_Geom* {
        for (int i = 0; i < _nmr_geoms; ++i)
            if (_geoms[i]->GetDrawType() == FOREGROUND && !InChainOrProfiles(_geoms[i])) return _geoms[i];
        return nullptr;
    };
    // Both the chain and the profiles must be empty before firstFree runs, or geometries of an
    // earlier build would look taken.
    _nmr_chain = 0;
    ClearProfiles();
    if (!start) start = firstFree();
    while (start) {
        if (!BuildChain(static_cast<int>(start->GetID()), false, false)) {
            if (Debugging()) {
                Debug(__LINE__);
                pnt_debugPrint << "Error: couldn't make a profile\n";
                pnt_PrettyPrint::EndDebug();
            }
            _nmr_chain = 0;
            return false;
        }
        // An open chain is built again from where it ended, twice: the stored chain runs from one
        // free end to the other whichever geometry of the run it started from.
        for (int again = 0; again < 2 && !_chain_closed; ++again)
            if (!BuildChain(static_cast<int>(_chain[_nmr_chain - 1].geom->GetID()), false, false)) {
                _nmr_chain = 0;
                return false;
            }
        GrowProfileTables(1);
        if (Debugging()) {
            Debug(__LINE__);
            pnt_debugPrint << "New profile " << _nmr_profiles << " with " << _nmr_chain << " geoms\n";
            for (int i = 0; i < _nmr_chain; ++i) pnt_debugPrint << " " << _chain[i].geom->GetID();
            pnt_debugPrint << (_chain_closed ? " closed" : " not closed") << '\n';
            pnt_PrettyPrint::EndDebug();
        }
        StoreChainAsProfile();
        _nmr_chain = 0;
        start = firstFree();
    }
    for (int p = 0; p < _nmr_profiles; ++p) _profile_open_ends[p] = OpenEnds{};
    return true;
}

// Replaces all profiles with the one chain that starts at geomId. An open chain is not rebuilt
// from its end as in MakeProfiles, so begun in the middle of a run it holds one side only.
bool ske_Sketch::MakeProfile(int geomId) {
    ClearProfiles();
    if (!BuildChain(geomId, false, false)) return false;
    StoreChainAsProfile();
    _nmr_chain = 0;
    _profile_failure = false;
    if (Debugging()) {
        Debug(__LINE__);
        pnt_debugPrint << "ske_Sketch::MakeProfile " << _profile_sizes[0] << " in profile\n";
        pnt_PrettyPrint::EndDebug();
    }
    return true;
}

// Returns the ids of the run through geomId, stopping at branches. The stored profiles are dropped
// first, since their geometries would be refused, so earlier profile numbers no longer hold
// afterwards.
cow_List<int> ske_Sketch::ChainThroughGeom(int geomId) {
    ClearProfiles();
    cow_List<int> a;
    if (!BuildChain(geomId, true, false)) return a;
    for (int i = 0; i < _nmr_chain; ++i) a.Append(static_cast<int>(_chain[i].geom->GetID()));
    if (_chain_closed) {
        _nmr_chain = 0;
        return a;
    }
    cow_List<int> b;
    bool found = false;
    // Walks back from the last geometry, trying its start first, to pick up the part of the run
    // before geomId. If that geometry was itself passed in reverse, the walk may lead away from
    // geomId; found then stays false and the first list is returned.
    if (BuildChain(static_cast<int>(_chain[_nmr_chain - 1].geom->GetID()), true, true))
        for (int i = 0; i < _nmr_chain; ++i) {
            b.Append(static_cast<int>(_chain[i].geom->GetID()));
            found = found || _chain[i].geom->GetID() == static_cast<unsigned int>(geomId);
        }
    _nmr_chain = 0;
    return found ? b : a;
}

// Returns 0 if profile k surrounds profile j and 1 if not; both are 0-based. It adds up the angles
// under which k's polyline is seen from a point of j, which come to a full turn only around an
// inside point.
int ske_Sketch::TestEnclosure(int j, int k) const {
    std::vector<gsl_Point> pj, pk;
    for (int i = 0; i < _profile_sizes[j]; ++i) AppendPolyline(_profile_chains[j][i].geom, pj);
    for (int i = 0; i < _profile_sizes[k]; ++i) AppendPolyline(_profile_chains[k][i].geom, pk);
    if (pj.empty() || pk.empty()) return 1;
    auto extent = [](const std::vector<gsl_Point>& pts, double box[4]) {
        box[0] = box[2] = pts[0].GetX();
        box[1] = box[3] = pts[0].GetY();
        for (const gsl_Point& p : pts) {
            box[0] = std::min(box[0], p.GetX());
            box[1] = std::min(box[1], p.GetY());
            box[2] = std::max(box[2], p.GetX());
            box[3] = std::max(box[3], p.GetY());
        }
    };
    double bj[4], bk[4];
    extent(pj, bj);
    extent(pk, bk);
    // k lying strictly inside j's box cannot surround j.
    if (bk[0] > bj[0] && bk[1] > bj[1] && bk[2] < bj[2] && bk[3] < bj[3]) return 1;

    // One point stands for all of j. That is enough once crossings are ruled out, which
    // MakeSection does before it calls this.
    const gsl_Point p0 = pj[0];
    const double tol = ske_Util::Tol();
    double w = 0.0;
    std::vector<gsl_Point> line;
    for (int i = 0; i < _profile_sizes[k]; ++i) {
        const ProfileEntry& e = _profile_chains[k][i];
        if (IsCircle(e.geom)) {
            const auto* c = static_cast<const ske_Circle*>(e.geom);
            // A circle needs no angle sum. With radius 5 and p0 at distance 3 from the centre w is
            // a full turn; at distance 5 or more it is 0.
            w = c->Radius() > gsl_Vector(c->Center(), p0).Length() ? 2.0 * std::numbers::pi : 0.0;
            continue;
        }
        line.clear();
        AppendPolyline(e.geom, line);
        for (std::size_t n = 0; n + 1 < line.size(); ++n) {
            const gsl_Vector a = gsl_Vector(p0, line[n]).NormalizedCopy();
            const gsl_Vector b = gsl_Vector(p0, line[n + 1]).NormalizedCopy();
            double angle = a.AngleWith(b);
            // The polyline follows the geometry's own direction, so the sign is turned to count
            // along the chain. Below, the sign of cross separates left from right turns, letting
            // steps cancel when p0 lies outside.
            if (e.reversed) angle = -angle;
            const double cross = a.GetX() * b.GetY() - a.GetY() * b.GetX();
            w += cross > tol ? -angle : angle;
        }
    }
    if (Debugging()) {
        Debug(__LINE__);
        pnt_debugPrint << "A " << j << " B " << k << " wrap " << w << '\n';
        pnt_PrettyPrint::EndDebug();
    }
    // A full turn is about 6.2832, so 6.28 leaves a little room for rounding. The sign depends on
    // the direction of the chain, hence fabs.
    return std::fabs(w) > 6.28 ? 0 : 1;
}

bool ske_Sketch::MarkProfileCrossings(Failure* failure) {
    const int mode = _ip_calculations_on;
    // Mode 2 is set just for this recalculation; the caller's mode is put back straight after.
    _ip_calculations_on = 2;
    RecalculateIPs();
    _ip_calculations_on = mode;
    bool found = false;
    for (int i = _nmr_ips - 1; i >= 0; --i) {
        // A copy, so that the values stay good whatever AddInterestingPoint does to the table.
        const ske_InterestingPoint ip = *_ips[i];
        if (ip.kind != INTERSECTION_POINT || !ip.geomA || !ip.geomB) continue;
        if (ip.geomA->GetDrawType() != FOREGROUND || ip.geomB->GetDrawType() != FOREGROUND) continue;
        Report(failure, ProfilesIntersect);
        AddInterestingPoint(ip.point, PROFILE_POINT, ip.geomA, nullptr, ip.geomB);
        _profile_failure = true;
        found = true;
    }
    return found;
}

// Stores the vertex ids at the two free ends, 0 where a handle is missing. A reversed first
// geometry begins at its second handle and a reversed last one finishes at its first.
void ske_Sketch::RecordOpenEnds(int p) {
    const ProfileEntry& first = _profile_chains[p][0];
    const ProfileEntry& last = _profile_chains[p][_profile_sizes[p] - 1];
    const ske_SkVertex* s = first.reversed ? first.geom->GetHandle2nd() : first.geom->GetHandle1st();
    const ske_SkVertex* e = last.reversed ? last.geom->GetHandle1st() : last.geom->GetHandle2nd();
    _profile_open_ends[p] = OpenEnds{s ? static_cast<int>(s->GetID()) : 0, e ? static_cast<int>(e->GetID()) : 0};
}

// Returns true only if there is a profile, no FOREGROUND geometries cross and every profile is
// closed. After a crossing or an open profile the profiles stay stored, so the marks and open ends
// can be queried.
bool ske_Sketch::MakeSection(Failure* failure) {
    Tidy(true, true, true, true);
    ClearProfiles();
    Report(failure, NoFailure);
    if (!MakeProfiles(nullptr)) {
        if (Debugging()) {
            Debug(__LINE__);
            pnt_debugPrint << "Error: MakeSection - couldn't build section\n";
            pnt_PrettyPrint::EndDebug();
        }
        Report(failure, CurveWithoutEdge);
        return false;
    }
    if (_nmr_profiles == 0) {
        Report(failure, NoProfile);
        return false;
    }
    if (MarkProfileCrossings(failure)) return false;
    for (int j = 0; j < _nmr_profiles; ++j) {
        _profile_enclosure[j] = 0;
        if (_profile_closed[j]) {
            for (int k = 0; k < _nmr_profiles; ++k) {
                if (k == j || !_profile_closed[k]) continue;
                // The answer 0 means surrounded. For an outline with a hole and an island in the
                // hole, the counts become 0, 1 and 2.
                if (TestEnclosure(j, k) == 0) ++_profile_enclosure[j];
                if (Debugging()) {
                    Debug(__LINE__);
                    pnt_debugPrint << "Profile " << j << " enclosure = " << _profile_enclosure[j] << '\n';
                    pnt_PrettyPrint::EndDebug();
                }
            }
        } else {
            // The loop goes on after an open profile, so the open ends of all of them are recorded
            // before the section is refused below.
            RecordOpenEnds(j);
            _profile_failure = true;
            Report(failure, OpenProfile);
        }
    }
    if (_profile_failure) {
        if (Debugging()) {
            Debug(__LINE__);
            pnt_debugPrint << "Error: MakeSection - Section failed\n";
            pnt_PrettyPrint::EndDebug();
        }
        return false;
    }
    return true;
}
