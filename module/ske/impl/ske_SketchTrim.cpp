// Trim, extend and break of the old sketch. The cut points are found on kernel edges that each
// geometry makes for the occasion; the results are written back by moving end points, by
// reshaping a geometry from a cut edge, or by creating new geometry and marking the old DOOMED.
// A spline is always cut as the NURBS curve that replaces it.
#include <memory>
#include <utility>
#include <vector>

#include "aci/impl/aci_EntityList.h"
#include "aci/impl/aci_Handles.h"
#include "aci/impl/aci_caxEdge.h"
#include "aci/impl/aci_caxEdgeBuild.h"
#include "app/mem/mem_Alloc.h"
#include "app/pnt/pnt_DebugPrint.h"
#include "app/typ/typ_DebugFlags.h"
#include "cax/impl/cax_EntityList.h"
#include "cax/impl/cax_GslConvert.h"
#include "ske/impl/ske_Arc.h"
#include "ske/impl/ske_Blend.h"
#include "ske/impl/ske_Circle.h"
#include "ske/impl/ske_Ellipse.h"
#include "ske/impl/ske_InterestingPoint.h"
#include "ske/impl/ske_Line.h"
#include "ske/impl/ske_Nurbs.h"
#include "ske/impl/ske_SkVertex.h"
#include "ske/impl/ske_Sketch.h"
#include "ske/impl/ske_Spline.h"
#include "ske/impl/ske_Spot.h"
#include "ske/impl/ske_Trim.h"
#include "ske/impl/ske_Util.h"

namespace {

using EdgeHolder = ske_Geom::EdgeHolder;

unsigned int g_lastSearched = 0;  // only filters the debug output

bool Debugging() { return typ_DebugFlags::GetDebugFlags(779) >= 2; }

// Compares the exact dynamic type, so an object of a derived kind does not match. Null gives
// false, which lets callers test and cast in one expression.
template <class Kind>
bool IsKind(const ske_Geom* g) {
    return g && g->DynTypeId() == Kind::TypeId();
}

// Expects a non-null geometry. TEMP_CONSTRUCTION is not included, so ske_findTrimSegment tests for
// that separately.
bool IsConstruction(const ske_Geom* g) {
    return g->GetDrawType() == CONSTRUCTION || g->GetDrawType() == CENTERLINE_CONSTRUCTION;
}

bool IsClosedEllipse(const ske_Geom* g) { return IsKind<ske_Ellipse>(g) && static_cast<const ske_Ellipse*>(g)->Closed(); }

// The kernel pieces of a split, each as an edge handle of its own (released by its holder).
std::vector<EdgeHolder> Pieces(cax_ENTITY_LIST& list) {
    std::vector<EdgeHolder> out;
    // Empty entries are skipped, so the result may hold fewer pieces than the list's count. The
    // list is cleared once each entity has a handle of its own; callers must not use it
    // afterwards.
    for (int i = 0; i < list.count; ++i)
        if (list.items && list.items[i]) out.emplace_back(new cax_EDGE(CaxEdgeFromEntity(list.items[i])));
    cax_ClearEntityList(&list);
    return out;
}

// A temporary copy of the geometry without handles: a circle becomes an arc over the whole
// circle; none for the other kinds a trim does not cut.
ske_Geom* DetachedCopy(const ske_Geom* g) {
    ske_Geom* copy = nullptr;
    if (IsKind<ske_Circle>(g))
        copy = new ske_Arc(*static_cast<const ske_Circle*>(g));
    else if (IsKind<ske_Line>(g) || IsKind<ske_Arc>(g) || IsKind<ske_Spline>(g) || IsKind<ske_Nurbs>(g) ||
             IsKind<ske_Ellipse>(g))
        copy = ske_Sketch::CopyGeomOfKind(*g);
    if (!copy) return nullptr;
    // Without handles the copy is tied to no vertex of the sketch, so it can be reshaped or
    // deleted on its own. The centre handles are separate members and need their own reset; a
    // circle is already an arc at this point and is covered by that case.
    copy->SetHandle1st(nullptr);
    copy->SetHandle2nd(nullptr);
    if (IsKind<ske_Arc>(copy)) static_cast<ske_Arc*>(copy)->SetHandleCen(nullptr);
    if (IsKind<ske_Ellipse>(copy)) static_cast<ske_Ellipse*>(copy)->SetCenterHandle(nullptr);
    return copy;
}

gsl_Vector Between(const gsl_Point& from, const gsl_Point& to) {
    return gsl_Vector(to.X() - from.X(), to.Y() - from.Y(), 0.0);
}

// Gives the geometry the kernel edge's shape; false when the kernel or the geometry refuses.
bool TrimAgainst(cax_EDGE* edge, const gsl_Point& pick, const ske_Geom* other, const gsl_Point& otherPick) {
    EdgeHolder oe(other->MakeEdge(0));
    if (!oe) return false;
    cax_Point p = GslToCax(pick), q = GslToCax(otherPick);
    // The edge is changed in place, so a second call goes on from what the first one left. The
    // kernel calls report success as 0.
    return cax_Edge_TrimCurves(edge, &p, oe.get(), &q, 1) == 0;
}

// A possible limit of the trim: t is the parameter on the edge of the geometry being trimmed,
// while geom is the other geometry that meets it there.
struct Candidate {
    gsl_Point point;
    double t;
    ske_Geom* geom;
};

}  // namespace

// Finds the piece of the geometry around the pick, bounded by the nearest crossings or touching
// vertices. The geometry itself is not changed. On success the caller owns segment, and a null
// side means that the geometry's own end is the bound there; on failure all three outputs are
// null.
bool ske_findTrimSegment(ske_Sketch& sketch, ske_Geom* geom, const gsl_Point& pick, ske_Geom*& segment,
                         ske_Geom*& startSide, ske_Geom*& endSide) {
    segment = startSide = endSide = nullptr;
    if (!geom || IsKind<ske_Blend>(geom) || IsConstruction(geom) || geom->GetDrawType() == TEMP_CONSTRUCTION)
        return false;
    EdgeHolder edge(geom->MakeEdge(0));
    if (!edge) return false;
    double lo = 0.0, hi = 0.0;
    if (cax_Edge_GetStartParam(edge.get(), &lo) != 0 || cax_Edge_GetEndParam(edge.get(), &hi) != 0) return false;
    // The search below needs lo < hi, but an edge's parameters may run downwards. The flag is kept
    // so that the sides can be given back in the geometry's own direction.
    const bool reversed = lo > hi;
    if (reversed) std::swap(lo, hi);
    const double cursor = ske_paramFromPointOnEdge(edge.get(), pick, 0);
    if (Debugging()) pnt_debugPrint << "Params: lo_t " << lo << " cursor_t " << cursor << " hi_t " << hi << '\n';
    if (cursor < lo || cursor > hi) return false;

    std::vector<Candidate> candidates;
    // The crossings of this geometry alone; the interesting points are rebuilt in the mode the
    // sketch had afterwards, so the search leaves neither the mode nor the table changed.
    const int mode = sketch.GetIPCalculationsMode();
    sketch.SetIPCalculationsMode(2);
    sketch.ClearInterestingPoints();
    sketch.AddGeomIPs(geom, 0);
    for (int i = 1; i <= sketch.NmrInterestingPoints(); ++i) {
        gsl_Point point, second;
        int kind = 0, id = 0;
        ske_Geom* a = nullptr;
        ske_Geom* b = nullptr;
        if (!sketch.GetInterestingPoint(i, point, kind, second, id, a, b) || kind != INTERSECTION_POINT) continue;
        // Takes the partner of this geometry from the pair. A crossing of the curve with itself
        // names it twice and is dropped on the next line.
        ske_Geom* other = a == geom ? b : b == geom ? a : nullptr;
        if (!other || other == geom) continue;
        const double t = ske_paramFromPointOnEdge(edge.get(), point, 0);
        if (Debugging() && geom->GetID() == g_lastSearched)
            pnt_debugPrint << "  cand " << t << " (" << point.X() << " , " << point.Y() << '\n';
        candidates.push_back({point, t, other});
    }
    sketch.SetIPCalculationsMode(mode);
    sketch.RecalculateIPs();
    // Vertices of other geometry that lie on this one bound the trim like crossings.
    for (int i = 0; i < sketch.NmrVertices(); ++i) {
        const ske_SkVertex* v = sketch.VertexAt(i);
        // The geometry's own vertices are no limits, since they already are its ends; vertices
        // that are doomed or have no user left do not count either.
        if (v->GetDrawType() == DOOMED_VERTEX || v->IsOwnedBy(geom) || v->UseCount() < 1) continue;
        const int firstType = v->HandleType(1);
        if (firstType == -3) continue;
        for (int k = 1; k <= v->UseCount(); ++k) {
            ske_Geom* o = v->Owner(k);
            if (!o || o->GetDrawType() == TEMP_CONSTRUCTION || o->GetDrawType() == DOOMED || IsKind<ske_Spot>(o))
                continue;
            if (IsKind<ske_Circle>(o) && firstType == -1) continue;
            const double t = ske_paramFromPointOnEdge(edge.get(), v->Coords(), 0);
            if (t == ske_NoParameter) continue;
            // Having a parameter does not prove that the vertex lies on the curve, so the
            // parameter is turned back into a point and compared. On a line from (0,0) to (10,0),
            // a vertex at (4,3) that was given the parameter of (4,0) is rejected here.
            if (!ske_coincidentPoints(ske_pointFromParamOnEdge(edge.get(), t, false), v->Coords())) continue;
            if (Debugging())
                pnt_debugPrint << "  Touching vtx cand " << t << " " << v->Coords().X() << " , " << v->Coords().Y()
                               << '\n';
            candidates.push_back({v->Coords(), t, o});
        }
    }
    gsl_Point startPoint, endPoint;
    ske_Geom* lowSide = nullptr;
    ske_Geom* highSide = nullptr;
    for (const Candidate& c : candidates) {
        // Each candidate can only narrow the range around the cursor. With a range of 0 to 10, the
        // cursor at 6 and candidates 2, 8, 4, 7, the bounds end at 4 and 7. The comparisons are
        // strict: a crossing exactly at an end or at the cursor is ignored, and of two at the same
        // parameter the first is kept.
        if (lo < c.t && c.t < cursor) {
            lo = c.t;
            startPoint = c.point;
            lowSide = c.geom;
        } else if (cursor < c.t && c.t < hi) {
            hi = c.t;
            endPoint = c.point;
            highSide = c.geom;
        }
    }
    ske_Geom* copy = DetachedCopy(geom);
    if (!copy) return false;
    // With no limit on either side the copy stays whole, which ske_trimAtPick then recognises as
    // an exact match and dooms the geometry.
    if (lowSide || highSide) {
        EdgeHolder ce(copy->MakeEdge(0));
        bool shaped = false, any = false;
        if (ce && lowSide && TrimAgainst(ce.get(), pick, lowSide, startPoint)) {
            any = true;
            shaped = copy->SetFromEdge(ce.get(), nullptr);
        }
        // Works on the same edge as the cut before it, so after both cuts the copy spans only the
        // stretch between the two crossings.
        if (ce && highSide && TrimAgainst(ce.get(), pick, highSide, endPoint)) {
            any = true;
            shaped = copy->SetFromEdge(ce.get(), nullptr);
        }
        // One cut that took is enough. The search fails when no cut took, or when the last one
        // that did could not be written into the copy.
        if (!any || !shaped) {
            delete copy;
            return false;
        }
    }
    segment = copy;
    // Candidates are printed only for the geometry of the last successful search, so their listing
    // starts with the second search on the same one.
    g_lastSearched = geom->GetID();
    // Low and high refer to the parameter; the outputs refer to the geometry's direction. On a
    // reversed edge the high parameter is at the start, so the sides change places.
    startSide = reversed ? highSide : lowSide;
    endSide = reversed ? lowSide : highSide;
    if (Debugging()) {
        pnt_debugPrint << "trimmed_geom " << geom->GetID() << '\n';
        if (startSide) pnt_debugPrint << "start_side_geom " << startSide->GetID() << '\n';
        if (endSide) pnt_debugPrint << "end_side_geom   " << endSide->GetID() << '\n';
    }
    return true;
}

// Removes the piece under the pick. A whole match dooms the geometry, closed curves and NURBS
// curves are replaced by new geometry, and the remaining kinds keep their object and have their
// ends moved.
bool ske_trimAtPick(ske_Sketch& sketch, ske_Geom* geom, const gsl_Point& pick) {
    ske_Geom *segment = nullptr, *startSide = nullptr, *endSide = nullptr;
    if (!ske_findTrimSegment(sketch, geom, pick, segment, startSide, endSide)) return false;
    // From here on the segment is freed on every way out.
    const std::unique_ptr<ske_Geom> seg(segment);
    // Equal ends mean that the segment is the whole geometry, except on a circle or closed ellipse
    // that something cuts: there a single crossing can make start and end agree though a cut
    // exists. Without any cut, those too are doomed whole.
    if (ske_coincidentPoints(seg->Start(), geom->Start()) && ske_coincidentPoints(seg->End(), geom->End()) &&
        !(IsKind<ske_Circle>(geom) && (startSide || endSide)) && !(IsClosedEllipse(geom) && (startSide || endSide))) {
        if (Debugging()) pnt_debugPrint << "Exact match -- delete\n";
        geom->SetDrawType(DOOMED);
        return true;
    }
    if (IsKind<ske_Circle>(geom)) {
        // The rest of the circle: from the segment's start to its end along the tangent there,
        // which points away from the segment.
        gsl_Vector tangent;
        if (!seg->PointTangent(seg->Start(), tangent)) return false;
        const int id = sketch.CreateArcCSE(static_cast<const ske_Circle*>(geom)->Center(), seg->Start(), seg->End(),
                                           tangent, FOREGROUND);
        if (!id) return false;
        geom->SetDrawType(DOOMED);
        return true;
    }
    if (IsClosedEllipse(geom)) {
        const auto* e = static_cast<const ske_Ellipse*>(geom);
        const DrawType former = geom->GetDrawType();
        // The old ellipse is set aside as temporary while its replacement is created; its former
        // draw type comes back if that fails.
        geom->SetDrawType(TEMP_CONSTRUCTION);
        // The segment's ends are passed in reverse order with the same sense of rotation, which
        // yields the rest of the ellipse: a segment from 30 to 80 degrees leaves the arc from 80
        // round to 30.
        const int id = sketch.CreateEllipticalArc(e->CenterPoint(), e->MajorAxisPoint(), e->MinorAxisPoint(),
                                                  seg->End(), seg->Start(), e->ClockWise(), FOREGROUND);
        geom->SetDrawType(id ? DOOMED : former);
        return id != 0;
    }
    if (IsKind<ske_Nurbs>(geom)) {
        EdgeHolder ge(geom->MakeEdge(0));
        EdgeHolder se(seg->MakeEdge(0));
        cax_ENTITY_LIST list{nullptr, 0};
        // The segment's own edge serves as the cutter, so the split yields the segment and
        // whatever lies on either side of it.
        if (!ge || !se || cax_Edge_SplitCurves(ge.get(), nullptr, se.get(), &list) != 0) return false;
        std::vector<EdgeHolder> pieces = Pieces(list);
        const DrawType former = geom->GetDrawType();
        geom->SetDrawType(TEMP_CONSTRUCTION);
        bool ok = true;
        for (EdgeHolder& piece : pieces) {
            cax_Point a{}, b{};
            cax_Edge_GetStartPoint(piece.get(), &a);
            cax_Edge_GetEndPoint(piece.get(), &b);
            const gsl_Point pa = CaxToGsl(a), pb = CaxToGsl(b);
            // Both ends must match, in either direction, because a neighbouring piece shares one
            // end with the segment. Of pieces A-B, B-C and C-D with segment B-C, new curves are
            // made from A-B and C-D.
            const bool isSegment = (ske_coincidentPoints(pa, seg->Start()) && ske_coincidentPoints(pb, seg->End())) ||
                                   (ske_coincidentPoints(pa, seg->End()) && ske_coincidentPoints(pb, seg->Start()));
            if (isSegment) continue;
            // release() hands the edge over for good: CreateNurbs disposes of it even when it
            // refuses the curve.
            if (!sketch.CreateNurbs(piece.release(), pa, pb, FOREGROUND)) {
                ok = false;
                break;
            }
        }
        geom->SetDrawType(ok ? DOOMED : former);
        return ok;
    }
    // Both sides were cut, but one cut may fall on an end of the geometry. Nothing is left beyond
    // that end, so its side is dropped and only the other end moves, without a split in two.
    if (startSide && endSide) {
        if (seg->Start() == geom->Start() || seg->End() == geom->Start())
            startSide = nullptr;
        else if (seg->Start() == geom->End() || seg->End() == geom->End())
            endSide = nullptr;
    }
    ske_Geom* endGeom = geom;
    if (startSide && endSide) {
        // The segment lies inside: the geometry becomes two, the copy taking the end side.
        const int ids[] = {static_cast<int>(geom->GetID())};
        if (!sketch.CopyAndGroup(1, ids)) return false;
        sketch.GroupClear();
        // The copy was added last, so it is the final entry of the geometry table; no other
        // geometry may be added between the two steps.
        endGeom = sketch.GeomAt(sketch.NmrGeoms() - 1);
    }
    const gsl_Point segStart = seg->Start(), segEnd = seg->End();
    // The geometry keeps the part before the segment, so its end moves to the segment's start. For
    // a line from 0 to 10 with segment 4 to 7 the original becomes 0 to 4 and the copy 7 to 10. If
    // only the end side was cut, the original itself loses its beginning below.
    if (startSide) {
        // The handle marks the old end point, so it is let go before the end moves away from it.
        if (geom->GetHandle2nd()) geom->DetachHandle(geom->GetHandle2nd(), &sketch);
        if (!geom->MoveEnd(Between(geom->End(), segStart)) || !geom->Regenerate()) return false;
    }
    if (endSide) {
        if (endGeom->GetHandle1st()) endGeom->DetachHandle(endGeom->GetHandle1st(), &sketch);
        if (!endGeom->MoveStart(Between(endGeom->Start(), segEnd))) return false;
        // What remains of the arc begins where the segment stops, so the segment's direction at
        // its end is the right one for the new start. It must be set before Regenerate.
        if (IsKind<ske_Arc>(endGeom) && IsKind<ske_Arc>(seg.get()))
            static_cast<ske_Arc*>(endGeom)->SetStartDirection(static_cast<const ske_Arc*>(seg.get())->EndDirection());
        if (!endGeom->Regenerate()) return false;
    }
    return true;
}

// True only if the curves meet at a point that is an end of neither. A line that merely stops on
// another one does not count, because the meeting point is its own end.
bool ske_crossInterior(const ske_Geom* a, const ske_Geom* b) {
    if (!a || !b) return false;
    EdgeHolder ea(a->MakeEdge(0)), eb(b->MakeEdge(0));
    if (!ea || !eb) return false;
    cax_Point* points = nullptr;
    const int n = cax_Edge_IntersectCurves(ea.get(), eb.get(), 1, &points);
    int inside = 0;
    for (int i = 0; i < n && points; ++i) {
        const gsl_Point p = CaxToGsl(points[i]);
        if (!ske_coincidentPoints(p, a->Start()) && !ske_coincidentPoints(p, a->End()) &&
            !ske_coincidentPoints(p, b->Start()) && !ske_coincidentPoints(p, b->End()))
            ++inside;
    }
    mem_Free(points);
    return inside > 0;
}

bool ske_trimOrExtend(ske_Sketch& sketch, ske_Geom* geom, const gsl_Point& pick, ske_Geom* boundary,
                      const gsl_Point& boundaryPick, bool trim, bool detached) {
    if (!geom || !boundary) return false;
    int mode = 0;
    const bool curved = IsKind<ske_Spline>(boundary) || IsKind<ske_Nurbs>(boundary) || IsKind<ske_Ellipse>(boundary) ||
                        IsKind<ske_Ellipse>(geom);
    // An extension that involves one of these curved kinds and has no real crossing yet needs an
    // edge lengthened at one end: 2 for the start, 1 for the end. With ends at 0 and 10 and a pick
    // at 8, the distances are 8 and 2, so the mode is 1.
    if (!trim && curved && !ske_crossInterior(geom, boundary))
        mode = pick.GetDistance(geom->Start()) < pick.GetDistance(geom->End()) ? 2 : 1;
    const gsl_Point oldStart = geom->Start(), oldEnd = geom->End();
    EdgeHolder ge(geom->MakeEdge(mode));
    EdgeHolder be(boundary->MakeEdge(trim ? 3 : 0));
    if (!ge || !be) return false;
    cax_Point p = GslToCax(pick), q = GslToCax(boundaryPick);
    if (cax_Edge_TrimCurves(ge.get(), &p, be.get(), &q, trim ? 1 : 0) != 0) return false;
    // A detached copy has no handles to keep in step, so it is reshaped without the sketch.
    if (!geom->SetFromEdge(ge.get(), detached ? nullptr : &sketch)) return false;
    // The kernel can report success and still leave the curve as it was. Unchanged ends count as
    // failure, so the callers do not treat the sketch as modified.
    if (ske_coincidentPoints(geom->Start(), oldStart) && ske_coincidentPoints(geom->End(), oldEnd)) {
        if (Debugging()) pnt_debugPrint << "Failed sanity check--nothing trimmed/extended\n";
        return false;
    }
    return true;
}

// Splits the geometry where it meets the other one, possibly on an extension of the curves. If
// there are several such points, the pick on the other geometry decides which is used.
bool ske_breakAtIntersection(ske_Sketch& sketch, ske_Geom* geom, const gsl_Point&, ske_Geom* other,
                             const gsl_Point& otherPick) {
    if (!geom || !other || IsKind<ske_Blend>(geom) || IsConstruction(geom)) return false;
    gsl_Point p;
    if (!ske_intersectExtendedNearest(*geom, *other, otherPick, p)) return false;
    if (IsKind<ske_Circle>(geom)) {
        const auto* c = static_cast<const ske_Circle*>(geom);
        const gsl_Vector d = c->StartDirection();
        // Both arcs run from the circle's start to the break point, but leave in opposite
        // directions, so together they cover the circle. The closed ellipse below does the same by
        // flipping its sense of rotation.
        const int a = sketch.CreateArcCSE(c->Center(), c->Start(), p, d, FOREGROUND);
        const int b = sketch.CreateArcCSE(c->Center(), c->Start(), p, gsl_Vector(-d.GetX(), -d.GetY(), 0.0), FOREGROUND);
        if (!a || !b) return false;
        geom->SetDrawType(DOOMED);
        return true;
    }
    if (IsClosedEllipse(geom)) {
        const auto* e = static_cast<const ske_Ellipse*>(geom);
        const int a = sketch.CreateEllipticalArc(e->CenterPoint(), e->MajorAxisPoint(), e->MinorAxisPoint(),
                                                 e->Start(), p, e->ClockWise(), FOREGROUND);
        const int b = sketch.CreateEllipticalArc(e->CenterPoint(), e->MajorAxisPoint(), e->MinorAxisPoint(),
                                                 e->Start(), p, !e->ClockWise(), FOREGROUND);
        if (!a || !b) return false;
        geom->SetDrawType(DOOMED);
        return true;
    }
    const int ids[] = {static_cast<int>(geom->GetID())};
    if (!sketch.CopyAndGroup(1, ids)) return false;
    sketch.GroupClear();
    ske_Geom* copy = sketch.GeomAt(sketch.NmrGeoms() - 1);
    EdgeHolder ge(geom->MakeEdge(0));
    cax_Point cp = GslToCax(p);
    cax_ENTITY_LIST list{nullptr, 0};
    std::vector<EdgeHolder> pieces;
    if (ge && cax_Edge_SplitCurves(ge.get(), &cp, nullptr, &list) == 0) pieces = Pieces(list);
    // Original and copy need one piece each. With any other number the copy is doomed and the
    // original keeps its shape.
    if (pieces.size() != 2) {
        copy->SetDrawType(DOOMED);
        return false;
    }
    if (!(geom->Start() == geom->End())) {
        // The original takes the first piece and the copy the second. Both are written before the
        // results are combined, so a refusal of the first does not skip the second.
        const bool a = geom->SetFromEdge(pieces[0].get(), &sketch);
        const bool b = copy->SetFromEdge(pieces[1].get(), &sketch);
        return a && b;
    }
    if (!IsKind<ske_Nurbs>(geom)) return true;
    const DrawType former = geom->GetDrawType();
    geom->SetDrawType(TEMP_CONSTRUCTION);
    copy->SetDrawType(TEMP_CONSTRUCTION);
    for (EdgeHolder& piece : pieces) {
        if (!sketch.CreateNurbs(piece.release(), p, p, FOREGROUND)) {
            geom->SetDrawType(former);
            copy->SetDrawType(DOOMED);
            return false;
        }
    }
    geom->SetDrawType(DOOMED);
    copy->SetDrawType(DOOMED);
    return true;
}

// Tries the extension on a detached copy, so the picked geometry keeps its shape. On success the
// caller owns result; otherwise it is null. Kinds that DetachedCopy does not handle give false,
// and a circle is treated as an arc.
bool ske_previewExtend(ske_Sketch& sketch, ske_Geom* geom, const gsl_Point& pick, ske_Geom* boundary,
                       const gsl_Point& boundaryPick, ske_Geom*& result) {
    result = nullptr;
    ske_Geom* copy = geom ? DetachedCopy(geom) : nullptr;
    if (!copy) return false;
    if (!ske_trimOrExtend(sketch, copy, pick, boundary, boundaryPick, false, true)) {
        delete copy;
        return false;
    }
    result = copy;
    return true;
}

// --- the sketch's operations

ske_Geom* ske_Sketch::ConvertSplineToNurbs(ske_Geom* geom) {
    // Other kinds, and null, pass straight through, so callers can convert without asking first. A
    // spline's own pointer must not be used for the cut afterwards: the returned curve takes its
    // place, and null means that the conversion failed.
    if (!IsKind<ske_Spline>(geom)) return geom;
    cax_EDGE* edge = geom->MakeEdge(0);
    if (!edge) return nullptr;
    // A refused curve takes the edge copy with it.
    const int id = CreateNurbs(edge, geom->Start(), geom->End(), FOREGROUND);
    if (!id) return nullptr;
    // The doomed spline lets go of its vertices, so they no longer count it among their owners
    // when a later trim looks for touching vertices.
    for (int k = 0; k < geom->NmrHandles(); ++k)
        if (ske_SkVertex* v = geom->GetHandle(k)) geom->DetachHandle(v, this);
    geom->SetDrawType(DOOMED);
    return GetGeomForEdit(id);
}

int ske_Sketch::TrimCurve(int id, const gsl_Point& pick) {
    ske_Geom* g = GetGeomForEdit(id);
    if (!g) return 0;
    g = ConvertSplineToNurbs(g);
    // Tested again because the conversion can return null.
    if (!g || IsKind<ske_Blend>(g) || IsConstruction(g)) return 0;
    if (!ske_trimAtPick(*this, g, pick)) return 0;
    // Interesting points and dimensions depend on the changed shapes, so they are recalculated
    // once the trim has succeeded; a refused trim returns before this.
    RecalculateIPsDims();
    UpdateTimeStamp();
    return 1;
}

int ske_Sketch::ExtendCurve(int id, int boundaryId, const gsl_Point& pick, const gsl_Point& boundaryPick) {
    ske_Geom* g = GetGeomForEdit(id);
    ske_Geom* b = GetGeomForEdit(boundaryId);
    if (!g || !b) return 0;
    g = ConvertSplineToNurbs(g);
    b = ConvertSplineToNurbs(b);
    if (!g || !b) return 0;
    // Circles and closed ellipses have no free end that could be extended.
    if (IsKind<ske_Circle>(g) || IsKind<ske_Blend>(g) || IsConstruction(g) || IsClosedEllipse(g)) return 0;
    if (!ske_trimOrExtend(*this, g, pick, b, boundaryPick, false, false)) return 0;
    // The boundary is broken where the extended curve now reaches it, which is why this follows
    // the extension. Its result is ignored: the extension stands even if the boundary cannot be
    // broken.
    ske_breakAtIntersection(*this, b, boundaryPick, g, pick);
    RecalculateIPsDims();
    UpdateTimeStamp();
    return 1;
}

int ske_Sketch::BreakCurve(int idA, int idB, const gsl_Point& pickA, const gsl_Point& pickB) {
    ske_Geom* a = GetGeomForEdit(idA);
    ske_Geom* b = GetGeomForEdit(idB);
    if (!a || !b) return 0;
    a = ConvertSplineToNurbs(a);
    b = ConvertSplineToNurbs(b);
    // Only the first curve is checked for its kind here. A blend or construction curve given as
    // the second can still break the first, and is itself refused inside ske_breakAtIntersection.
    if (!a || !b || IsKind<ske_Blend>(a) || IsConstruction(a)) return 0;
    const bool brokeA = ske_breakAtIntersection(*this, a, pickA, b, pickB);
    // Runs whatever became of the first break. If a was replaced, it is only marked DOOMED and
    // still exists with its shape, so it can serve as the cutter for b. One successful break is
    // enough to return 1.
    const bool brokeB = ske_breakAtIntersection(*this, b, pickB, a, pickA);
    if (!brokeA && !brokeB) return 0;
    RecalculateIPsDims();
    UpdateTimeStamp();
    return 1;
}
