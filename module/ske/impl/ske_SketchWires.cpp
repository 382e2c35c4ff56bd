// Kernel wires and the covered shell of the old sketch's profiles, and the choice of its centre
// line and twist centre. The wires are built on each geometry's carrier curve (a short straight
// edge, a full circle, the ellipse, the spline through the knots, a copy of a NURBS curve's edge),
// bounded by the chain's points; the shell orients every outer boundary counter-clockwise and
// every hole clockwise from the sign of its area and its enclosure count.
//
// Every kernel body made here belongs to the returned object or is deleted before returning; the
// failure texts go to the flat interface's error state.
#include <cmath>
#include <numbers>
#include <vector>

#include "aci/impl/aci_Handles.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_caxEdgeBuild.h"
#include "aci/impl/aci_caxModeling.h"
#include "aci/impl/aci_caxWire.h"
#include "aci/impl/aci_caxEdge.h"
#include "app/pnt/pnt_DebugPrint.h"
#include "app/typ/typ_DebugFlags.h"
#include "cax/impl/cax_BoolOp.h"
#include "cax/impl/cax_Enums.h"
#include "gml/impl/gml_Construct.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_ToolGeometry.h"
#include "ske/impl/ske_Arc.h"
#include "ske/impl/ske_Blend.h"
#include "ske/impl/ske_Circle.h"
#include "ske/impl/ske_Ellipse.h"
#include "ske/impl/ske_Line.h"
#include "ske/impl/ske_Nurbs.h"
#include "ske/impl/ske_Sketch.h"
#include "ske/impl/ske_Spline.h"
#include "ske/impl/ske_Spot.h"
#include "ske/impl/ske_Util.h"

namespace {

bool Debugging() { return typ_DebugFlags::GetDebugFlags(779) >= 2; }

// Callers may pass a null failure when they don't want the reason, so each report goes through
// this test.
void Report(gml_BaseSketch::Failure* failure, gml_BaseSketch::Failure value) {
    if (failure) *failure = value;
}

// Compares exact type ids and doesn't follow inheritance. That is why ske_Blend is tested beside
// ske_Arc wherever both are handled as arcs.
template <class Kind>
bool Is(const ske_Geom* g) {
    return g->DynTypeId() == Kind::TypeId();
}

// Drops Z, so lines, arcs and circles are built in the plane z = 0, like the points BuildWires
// passes along.
cax_Point Flat(const gsl_Point& p) { return cax_Point{p.GetX(), p.GetY(), 0.0}; }

// Works on a partly filled list: slots not reached yet hold a null edge and are skipped. This
// relies on BuildWires starting every slot at null.
void DeleteEdges(std::vector<cax_EDGE>& edges) {
    for (cax_EDGE& e : edges)
        if (e.edge) cax_Edge_Delete(&e);
}

// The kernel edge of one entry on the geometry's carrier curve; false for a kind without one.
bool EntryEdge(const ske_Geom* g, const gsl_Point& from, bool sense, cax_EDGE& edge) {
    // A true sense means the wire runs along the curve against its own direction, from the
    // geometry's End to its Start. The kernel takes it as 1, and 0 means forward.
    const int s = sense ? 1 : 0;
    cax_Vector normal{0.0, 0.0, 1.0};
    if (Is<ske_Line>(g)) {
        const gsl_Vector& d = static_cast<const ske_Line*>(g)->Direction();
        cax_Point p = Flat(from);
        cax_Vector offset{d.GetX(), d.GetY(), 0.0};
        return cax_Wire_MakeStraight(&p, &offset, s, &edge) == 0 && edge.edge;
    }
    if (Is<ske_Arc>(g) || Is<ske_Blend>(g)) {
        const auto* arc = static_cast<const ske_Arc*>(g);
        cax_Point c = Flat(arc->Center());
        cax_Vector major{arc->Radius(), 0.0, 0.0};
        // The circle is built about +Z and so runs counter-clockwise. A clockwise arc runs against
        // it, so its flag is flipped: clockwise with sense false gives 1, clockwise with sense
        // true gives 0. The full turn is only the carrier; the wire's points cut out the arc.
        return cax_Wire_MakeEllipse(&c, &normal, &major, sense != arc->ClockWise() ? 1 : 0, 1.0, 0.0,
                                    2.0 * std::numbers::pi, &edge) == 0 &&
               edge.edge;
    }
    if (Is<ske_Circle>(g)) {
        const auto* circle = static_cast<const ske_Circle*>(g);
        cax_Point c = Flat(circle->Center());
        cax_Vector major{circle->Radius(), 0.0, 0.0};
        // No clockwise flip here: an unreversed circle runs counter-clockwise, which agrees with
        // the positive area that ProfileArea gives it.
        return cax_Wire_MakeEllipse(&c, &normal, &major, s, 1.0, 0.0, 2.0 * std::numbers::pi, &edge) == 0 &&
               edge.edge;
    }
    if (Is<ske_Ellipse>(g)) {
        const auto* e = static_cast<const ske_Ellipse*>(g);
        cax_Point c = Flat(e->CenterPoint());
        const gsl_Vector n = e->Normal(), m = e->MajorAxis();
        // The ellipse brings its own normal and angle range, so its running direction comes from
        // that normal and not from a fixed +Z.
        cax_Vector en{n.StoredX(), n.StoredY(), n.StoredZ()};
        cax_Vector major{m.StoredX(), m.StoredY(), m.StoredZ()};
        return cax_Wire_MakeEllipse(&c, &en, &major, s, e->RadiusRatio(), e->StartAngle(), e->EndAngle(), &edge) ==
                   0 &&
               edge.edge;
    }
    if (Is<ske_Spline>(g)) {
        const auto* spline = static_cast<const ske_Spline*>(g);
        std::vector<cax_Point> knots;
        for (int i = 0; i < spline->NmrHandles(); ++i) {
            const gsl_Point& k = spline->Knot(i);
            knots.push_back(cax_Point{k.GetX(), k.GetY(), k.GetZ()});
        }
        // The pointers are collected in a second pass because push_back can move the points while
        // the list of knots is still growing.
        std::vector<cax_Point*> pointers;
        for (cax_Point& k : knots) pointers.push_back(&k);
        return cax_Edge_CreateSpline(pointers.data(), static_cast<int>(pointers.size()), s, &edge) == 0 && edge.edge;
    }
    if (Is<ske_Nurbs>(g)) {
        cax_EDGE* copy = static_cast<const ske_Nurbs*>(g)->GetEdgeCopy(sense);
        if (!copy) return false;
        edge = *copy;
        // Frees just the handle struct. The kernel edge it named has passed to edge and is now the
        // caller's to release.
        delete copy;
        return edge.edge != nullptr;
    }
    return false;
}

}  // namespace

// Builds one wire from the chain of a profile, counted from 1. One carrier edge and one point are
// collected per entry, and the kernel joins them. On success the caller owns wire; on failure wire
// is left as it was. With reverse set the chain order stays the same, but each entry's sense is
// flipped and the kernel is told to reverse.
bool ske_Sketch::BuildWires(int profile, cax_BODY& wire, bool reverse, bool checkSelfIntersection) {
    const int c = NmrGeomsInProfile(profile);
    if (c == 0) return false;
    std::vector<cax_EDGE> edges(static_cast<std::size_t>(c), cax_EDGE{nullptr});
    std::vector<double> points;
    bool lastSense = false;
    gsl_Point lastS, lastE;
    for (int i = 0; i < c; ++i) {
        const ProfileEntry& entry = _profile_chains[profile - 1][i];
        const ske_Geom* g = entry.geom;
        gsl_Point s = g->Start(), e = g->End();
        s.SetZ(0.0);
        e.SetZ(0.0);
        // The two reversals cancel out: an entry stored reversed in a chain that is itself
        // reversed runs along its own direction again.
        const bool sense = entry.reversed != reverse;
        // The point where the wire enters this entry in the entry's final sense. For an unreversed
        // chain A-B-C-A the points are A, B, C; with reverse set they are B, C, A.
        const gsl_Point& at = sense ? e : s;
        points.insert(points.end(), {at.GetX(), at.GetY(), 0.0});
        if (!EntryEdge(g, at, sense, edges[static_cast<std::size_t>(i)])) {
            // Only an unknown kind gets this error text. When a known kind fails to give an edge,
            // the function returns false without setting a text here.
            const bool known = Is<ske_Line>(g) || Is<ske_Arc>(g) || Is<ske_Blend>(g) || Is<ske_Circle>(g) ||
                               Is<ske_Ellipse>(g) || Is<ske_Spline>(g) || Is<ske_Nurbs>(g);
            if (!known) cax_SetError("Error - BuildWires - Bad geom type");
            DeleteEdges(edges);
            return false;
        }
        lastSense = sense;
        lastS = s;
        lastE = e;
    }
    const bool closed = _profile_closed[profile - 1] != 0;
    // A closed chain needs as many points as edges, since the last edge returns to the first
    // point. An open one needs one more: two lines A-B and B-C give A, B and then C as the far
    // end.
    if (!closed) {
        const gsl_Point& far = lastSense ? lastS : lastE;
        points.insert(points.end(), {far.GetX(), far.GetY(), 0.0});
    }
    cax_BODY made{nullptr};
    const int result = cax_Wire_MakeFromEdgesAndPoints(nullptr, closed ? 1 : 0, c, static_cast<int>(points.size() / 3),
                                                       points.data(), reverse ? 1 : 0, checkSelfIntersection ? 1 : 0,
                                                       edges.data(), &made);
    if (result != 0 || !made.body) {
        if (made.body) cax_Modeling_Delete(&made);
        cax_SetError("Failure: sketch either self intersecting or too small");
        return false;
    }
    wire = made;
    return true;
}

// Signed area along the chain's direction: positive for counter-clockwise, negative for clockwise.
// Curves are replaced by polylines, so the value is approximate for them; BuildShell uses it for
// the sign and for the test against a vanishing area. An open profile gives 0.0.
double ske_Sketch::ProfileArea(int profile) const {
    if (!IsProfileClosed(profile)) return 0.0;
    const int c = _profile_sizes[profile - 1];
    const ProfileEntry* chain = _profile_chains[profile - 1];
    std::vector<gsl_Point> polygon;
    // The polygon starts at the chain's first point. Each entry then adds its points except its
    // first, which the entry before it has already added.
    polygon.push_back(chain[0].reversed ? chain[0].geom->End() : chain[0].geom->Start());
    std::vector<double> reals;
    for (int i = 0; i < c; ++i) {
        const ske_Geom* g = chain[i].geom;
        const bool r = chain[i].reversed;
        if (Is<ske_Line>(g)) {
            polygon.push_back(r ? g->Start() : g->End());
        } else if (Is<ske_Circle>(g)) {
            const double radius = static_cast<const ske_Circle*>(g)->Radius();
            // A full circle makes up the whole profile, so its area is returned at once, without a
            // polygon. The value is positive, as is that of the closed ellipse below.
            return std::numbers::pi * radius * radius;
        } else if (Is<ske_Ellipse>(g) && static_cast<const ske_Ellipse*>(g)->Closed()) {
            const auto* e = static_cast<const ske_Ellipse*>(g);
            return std::numbers::pi * e->MajorAxis().Length() * e->MinorAxis().Length();
        } else if (Is<ske_Arc>(g) || Is<ske_Blend>(g) || Is<ske_Nurbs>(g) || Is<ske_Ellipse>(g)) {
            // GetPolyline returns the number of doubles written, three per point, hence the
            // division. The buffer is sized from the geometry's own maximum, with room for at
            // least one point.
            reals.assign(3 * static_cast<std::size_t>(std::max(g->MaxPolylinePoints(), 1)), 0.0);
            const int n = g->GetPolyline(reals.data()) / 3;
            for (int k = 1; k < n; ++k) {
                // Walks the polyline backwards for a reversed entry and skips the shared point.
                // With n = 5, k = 1 to 4 reads indices 3, 2, 1, 0.
                const int at = r ? n - 1 - k : k;
                polygon.emplace_back(reals[3 * at], reals[3 * at + 1], reals[3 * at + 2]);
            }
        } else if (Is<ske_Spline>(g)) {
            const auto* spline = static_cast<const ske_Spline*>(g);
            const int n = spline->NmrHandles();
            // A spline counts with its knots alone, so any bulge of the curve between them is not
            // in the area.
            for (int k = 1; k < n; ++k) polygon.push_back(spline->Knot(r ? n - 1 - k : k));
        }
    }
    polygon.pop_back();  // the closing point, equal to the first
    double area = 0.0;
    // Sums signed triangles fanned out from the first point. The rectangle (0,0), (2,0), (2,1),
    // (0,1) gives 1 + 1 = 2, and the opposite order gives -2. Fewer than three points leave the
    // area at 0.
    if (polygon.size() > 2)
        for (std::size_t i = 1; i + 1 < polygon.size(); ++i) {
            const gsl_Point& p0 = polygon[0];
            const double ax = polygon[i].GetX() - p0.GetX(), ay = polygon[i].GetY() - p0.GetY();
            const double bx = polygon[i + 1].GetX() - p0.GetX(), by = polygon[i + 1].GetY() - p0.GetY();
            area += 0.5 * (ax * by - ay * bx);
        }
    return area;
}

bool ske_Sketch::BuildShell(cax_BODY& body) {
    body = cax_BODY{nullptr};
    // Tests the first profile only. A later open profile is stopped in the loop, because
    // ProfileArea returns 0.0 for it, and is then reported as an invalid area.
    if (_nmr_profiles == 0 || !_profile_closed[0]) {
        cax_SetError("Cannot make shell from open profile");
        return false;
    }
    // The wires are oriented as the boundaries of the covered face run (outer boundaries
    // counter-clockwise, holes clockwise) and covered together, so that a wire inside another
    // becomes its hole: the flat cover of a united body would give every wire a face of its own.
    std::vector<cax_BODY> wires;
    // Deletes the wires made so far. It runs on the failure paths and also after covering, since
    // the sheet is a separate body.
    auto release = [&]() {
        for (cax_BODY& w : wires)
            if (w.body) cax_Modeling_Delete(&w);
    };
    for (int i = 1; i <= _nmr_profiles; ++i) {
        const double a = ProfileArea(i);
        if (std::fabs(a) < ske_Util::Tol2()) {
            cax_SetError("section has invalid area");
            release();
            return false;
        }
        // An odd enclosure count marks a hole, an even one an outer boundary. For a plate, a hole
        // in it and an island in the hole the counts are 0, 1 and 2.
        const bool odd = (_profile_enclosure[i - 1] % 2) != 0;
        // Reverses when the chain runs the wrong way for its role. An outer boundary with area -4
        // is reversed, a hole with area +1 is reversed, and a hole with area -1 is kept.
        const bool reverse = (a < 0.0 && !odd) || (a > 0.0 && odd);
        cax_BODY wire{nullptr};
        if (!BuildWires(i, wire, reverse, true)) {
            release();
            return false;
        }
        wires.push_back(wire);
    }
    cax_ENTITY_LIST list = cax_CreateEntityList(static_cast<int>(wires.size()));
    for (std::size_t i = 0; i < wires.size(); ++i) list.items[i] = CaxEntity(wires[i]).entity;
    cax_BODY sheet{nullptr};
    const bool covered = cax_Wire_CoverNestedWires(&list, &sheet) == 0 && sheet.body;
    cax_ClearEntityList(&list);
    release();
    if (!covered) {
        // The kernel may report an error and still have filled in a sheet; that sheet is deleted
        // so body stays null.
        if (sheet.body) cax_Modeling_Delete(&sheet);
        return false;
    }
    body = sheet;
    return true;
}

gml_ToolGeometry* ske_Sketch::ShellFromSketch() {
    cax_BODY body{nullptr};
    if (!BuildShell(body)) return nullptr;
    return new gml_ToolGeometry(body);
}

// A profile of 1 or more gives that wire alone; 0 or less gives the wires of all profiles united
// in one body. The wires keep the chains' own direction, unlike those of BuildShell. The caller
// owns the result, which is null on failure.
gml_ToolGeometry* ske_Sketch::WireFromSketch1(int profile, bool checkSelfIntersection) {
    if (profile >= 1) {
        cax_BODY wire{nullptr};
        if (!BuildWires(profile, wire, false, checkSelfIntersection)) {
            if (wire.body) cax_Modeling_Delete(&wire);
            return nullptr;
        }
        auto* tool = new gml_ToolGeometry(wire);
        if (tool->OK()) return tool;
        delete tool;
        return nullptr;
    }
    if (_nmr_profiles == 0) return nullptr;
    gml_ToolGeometry* all = nullptr;
    for (int i = 1; i <= _nmr_profiles; ++i) {
        gml_ToolGeometry* piece = WireFromSketch1(i, checkSelfIntersection);
        // One failing profile drops everything gathered so far, so the caller gets the wires of
        // all profiles or null.
        if (!piece || !piece->OK()) {
            delete piece;
            delete all;
            return nullptr;
        }
        if (!all) {
            all = piece;
            continue;
        }
        // This handle names the body that piece holds, so piece is deleted after the union and not
        // before it.
        cax_BODY tool = piece->GetCaxBody();
        // A union that fails would hand back fewer wires than profiles as if all were there.
        const bool united = gml_Construct::Boolean(&tool, *all, cax_BOOL_UNION, true, true);
        delete piece;
        if (!united) {
            delete all;
            return nullptr;
        }
    }
    return all;
}

gml_GeometricModel* ske_Sketch::WireFromSketch(int profile, bool checkSelfIntersection) {
    gml_ToolGeometry* tool = WireFromSketch1(profile, checkSelfIntersection);
    if (!tool) return nullptr;
    cax_BODY body = tool->GetCaxBody();
    auto* model = new gml_GeometricModel(&body, true, true, PRECISE, 2);
    tool->SetCaxBody(cax_BODY{nullptr});  // the model holds the body now
    delete tool;
    return model;
}

// Flagged centre lines take precedence over plain construction lines. One flagged line with three
// construction lines is unique; no flagged line with two construction lines reports
// SeveralCenterLineCandidates.
bool ske_Sketch::IsUniqueCenterLine(Failure* failure) const {
    Report(failure, NoFailure);
    auto count = [&](DrawType type) {
        int n = 0;
        for (int i = 0; i < _nmr_geoms; ++i)
            if (Is<ske_Line>(_geoms[i]) && _geoms[i]->GetDrawType() == type) ++n;
        return n;
    };
    const int chosen = count(CENTERLINE_CONSTRUCTION);
    if (chosen == 1) return true;
    if (chosen > 1) {
        Report(failure, SeveralFlaggedCenterLines);
        return false;
    }
    const int candidates = count(CONSTRUCTION);
    if (candidates == 1) return true;
    Report(failure, candidates == 0 ? NoCenterLine : SeveralCenterLineCandidates);
    return false;
}

// Checks that the profiles lie on one side of the line through start and end, by testing their
// polyline points. side becomes true for the left, seen from start towards end. It is not written
// on failure, and without profiles the answer is false with no reason reported.
bool ske_Sketch::TestValidCenterLine(const gsl_Point& start, const gsl_Point& end, bool& side,
                                     Failure* failure) const {
    const gsl_Vector u(start, end);
    const double ux = u.GetX(), uy = u.GetY();
    if (_nmr_profiles == 0) return false;
    const double tol = ske_Util::Tol();
    bool left = false, right = false;
    std::vector<double> reals;
    for (int p = 0; p < _nmr_profiles; ++p)
        for (int i = 0; i < _profile_sizes[p]; ++i) {
            const ske_Geom* g = _profile_chains[p][i].geom;
            reals.assign(3 * static_cast<std::size_t>(std::max(g->MaxPolylinePoints(), 1)), 0.0);
            const int n = g->GetPolyline(reals.data());
            for (int k = 0; k + 2 < n; k += 3) {
                // Cross product of the point's offset with the line's direction: the signed
                // distance times the line's length. For a line going up from the origin, u =
                // (0,1), the point (-1,0) gives d = -1 and counts as left.
                const double d = (reals[k] - start.GetX()) * uy - (reals[k + 1] - start.GetY()) * ux;
                left = left || d < -tol;
                right = right || d > tol;
            }
        }
    // Points within the tolerance set neither flag, so a profile may touch the line. Both flags
    // set means it crosses; neither set means every point lies on the line, and that is refused
    // too.
    if (right != left) {
        side = left;
        return true;
    }
    if (Debugging()) {
        pnt_PrettyPrint::StartDebug("module/ske/impl/ske_Sketch", __LINE__);
        pnt_debugPrint << "Error - CenterLine - section(s) must be entirely on one side of the centerline\n";
        pnt_PrettyPrint::EndDebug();
    }
    Report(failure, SectionAcrossCenterLine);
    return false;
}

// Takes the first suitable flagged line, or else the first suitable construction line, and does
// not ask whether it is unique. start and end are already written when the side test fails.
bool ske_Sketch::MakeCenterLine(gsl_Point& start, gsl_Point& end, bool& side, Failure* failure, bool onXAxis) {
    Report(failure, NoFailure);
    const double tol = ske_Util::Tol();
    auto onAxis = [&](const ske_Geom* g) {
        return std::fabs(g->Start().GetY()) <= tol && std::fabs(g->End().GetY()) <= tol;
    };
    ske_Geom* line = nullptr;
    ske_Geom* lastCentre = nullptr;
    for (int i = 0; i < _nmr_geoms && !line; ++i) {
        ske_Geom* g = _geoms[i];
        if (!Is<ske_Line>(g) || g->GetDrawType() != CENTERLINE_CONSTRUCTION) continue;
        lastCentre = g;
        if (!onXAxis || onAxis(g)) line = g;
    }
    if (!line) line = lastCentre;  // with onXAxis and none on the axis: the last one all the same
    if (!line)
        for (int i = 0; i < _nmr_geoms && !line; ++i) {
            ske_Geom* g = _geoms[i];
            // With onXAxis a construction line must lie on the axis to be taken; there is no
            // fallback here as there is for flagged lines.
            if (Is<ske_Line>(g) && g->GetDrawType() == CONSTRUCTION && (!onXAxis || onAxis(g))) line = g;
        }
    if (!line) {
        if (Debugging()) {
            pnt_PrettyPrint::StartDebug("module/ske/impl/ske_Sketch", __LINE__);
            pnt_debugPrint << "Error - ske_Sketch::MakeCenterLine - no centerline\n";
            pnt_PrettyPrint::EndDebug();
        }
        Report(failure, onXAxis ? NoCenterLineOnVerticalAxis : NoCenterLine);
        return false;
    }
    start = line->Start();
    end = line->End();
    // Tested before the line is flagged, so a refused construction line keeps its draw type and
    // the time stamp stays unchanged.
    if (!TestValidCenterLine(start, end, side, failure)) return false;
    if (line->GetDrawType() == CONSTRUCTION) {
        line->SetDrawType(CENTERLINE_CONSTRUCTION);
        UpdateTimeStamp();
    }
    return true;
}

// Same precedence as IsUniqueCenterLine, applied to spots: construction spots count only when no
// spot is flagged.
bool ske_Sketch::IsUniqueTwistCenter(Failure* failure) const {
    Report(failure, NoFailure);
    auto count = [&](DrawType type) {
        int n = 0;
        for (int i = 0; i < _nmr_geoms; ++i)
            if (Is<ske_Spot>(_geoms[i]) && _geoms[i]->GetDrawType() == type) ++n;
        return n;
    };
    const int chosen = count(TWISTCENTER_SPOT);
    if (chosen == 1) return true;
    if (chosen > 1) {
        Report(failure, SeveralFlaggedTwistCenters);
        return false;
    }
    const int candidates = count(CONSTRUCTION);
    if (candidates == 1) return true;
    Report(failure, candidates == 0 ? NoTwistCenter : SeveralTwistCenterSpots);
    return false;
}

bool ske_Sketch::MakeTwistCenter(gsl_Point& center, Failure* failure) {
    Report(failure, NoFailure);
    ske_Geom* spot = nullptr;
    for (int i = 0; i < _nmr_geoms && !spot; ++i)
        if (Is<ske_Spot>(_geoms[i]) && _geoms[i]->GetDrawType() == TWISTCENTER_SPOT) spot = _geoms[i];
    for (int i = 0; i < _nmr_geoms && !spot; ++i)
        if (Is<ske_Spot>(_geoms[i]) && _geoms[i]->GetDrawType() == CONSTRUCTION) spot = _geoms[i];
    if (!spot) {
        Report(failure, NoTwistCenter);
        return false;
    }
    center = spot->Start();
    // Must come before the flag is set. With two construction spots, flagging the first one would
    // make the count of flagged spots 1, and the ambiguity would go unnoticed. center is already
    // written if this fails.
    if (!IsUniqueTwistCenter(failure)) return false;
    if (spot->GetDrawType() == CONSTRUCTION) {
        spot->SetDrawType(TWISTCENTER_SPOT);
        UpdateTimeStamp();
    }
    return true;
}
