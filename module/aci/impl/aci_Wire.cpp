/*
 * Builds, combines, covers, offsets and tests wire bodies, starting from numbers, points, edges or
 * coedges. Kernel calls mostly run in a call frame, or in a modifying bracket where several
 * changes belong together, and failure comes back as null or false, often with an error stored for
 * the interface. Arc and helix edges pass through WireOfEdge, where the kernel makes the body;
 * WireSkeleton instead links the topology by hand around an existing coedge. Arc and helix angles
 * arrive in degrees and are converted to radians.
 */
#include "aci/impl/aci_Wire.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_Edge.h"
#include "aci/impl/aci_GeometricModel.h"
#include "aci/impl/aci_Handles.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_Util.h"
#include "aci/impl/aci_caxEntity.h"
#include "cax/impl/cax_KernelValues.h"
#include "cax/impl/cax_Point.h"
#include "cax/impl/cax_Vector.h"
#include "kernel/entity_list.h"
#include "kernel/geom/geom_curve.h"
#include "kernel/geometry.h"
#include "kernel/io/save_restore.h"
#include "kernel/kernel_api.h"
#include "kernel/query/query_api.h"
#include "kernel/ops_bool/bool_api.h"
#include "kernel/ops_build/build_api.h"
#include "kernel/ops_build/law.h"
#include "kernel/topology.h"

namespace {

constexpr double kPi = 3.141592653589793;
// A small shift along x that separates coinciding points, so that an arc gets a radius and a
// segment a length other than zero.
const SPAvector kNudge(0.0001, 0.0, 0.0);

// A good outcome stores nothing, so callers can also use it when the call succeeded but delivered
// no entity.
void StoreKernelError(const outcome& r) {
    if (!r.ok()) aci_StoreAcisError(r.error_number());
}

// The wire around one coedge: the coedge ring of itself, a wire, a shell, a lump and a body.
BODY* WireSkeleton(EDGE* edge, COEDGE* coedge) {
    // The coedge becomes its own next and previous, which drops links it had to other coedges.
    coedge->set_next(coedge);
    coedge->set_previous(coedge);
    // The edge must lead back to this coedge, since other code reaches the wire through
    // edge->coedge().
    if (edge->coedge() != coedge) edge->set_coedge(coedge);
    WIRE* wire = new WIRE(coedge);
    SHELL* shell = new SHELL();
    shell->set_wire(wire);
    // The link from wire to shell is set as well, so that the wire can be followed upwards and not
    // just reached from above.
    wire->set_shell(shell);
    return new BODY(new LUMP(shell));
}

// A wire body of the one edge; on failure the edge is deleted and the errors stored.
BODY* WireOfEdge(EDGE* edge) {
    BODY* body = nullptr;
    // The edge is given away on either path: it ends up in the body or is deleted, so a caller
    // must not use it after a null result.
    const outcome made = aci_InCallFrame([&] { return api_make_ewire(1, &edge, body); });
    if (made.ok() && body) return body;
    StoreKernelError(made);
    aci_StoreErrorMessage("failed to turn edge into wire");
    const outcome deleted = aci_InCallFrame([&] { return api_del_entity(edge); });
    if (!deleted.ok()) {
        StoreKernelError(deleted);
        aci_StoreErrorMessage("failed to delete edge");
    }
    return nullptr;
}

// Gives up the law with remove() when the scope ends, because laws are reference-counted and not
// deleted directly.
struct LawRelease {
    law* l = nullptr;
    ~LawRelease() {
        if (l) l->remove();
    }
};

}  // namespace

// --- tests --------------------------------------------------------------------------------------

bool aci_Wire::IsOpen(ENTITY* entity) {
    BODY* body = aci_GetOwningBody(entity);
    logical closed = FALSE;
    const outcome r = aci_InCallFrame([&] { return api_closed_wire(body, closed); });
    // A failed query counts as open.
    return !r.ok() || !closed;
}

bool aci_Wire::SelfIntersects(BODY* body) {
    // Any failure of the check counts as a self-intersection, whatever its cause.
    return !aci_InCallFrame([&] { return api_check_wire_self_inters(body); }).ok();
}

// --- arcs and helices ---------------------------------------------------------------------------

EDGE* aci_Wire::MakeArcEdge(const cax_Point& centre, const cax_Vector& normal, double radius, double angle,
                            const cax_Vector& startDirection) {
    // Just the direction of startDirection matters: it is normalised and then given the radius as
    // its length.
    cax_Vector major = cax_Vector_NormalizedCopy(startDirection);
    cax_Vector_Scale(&major, radius);
    cax_Vector n = normal;
    // A negative sweep becomes a positive one about the opposite normal: -90 degrees about +z is
    // passed on as 90 degrees about -z.
    if (angle < 0.0) {
        cax_Vector_Scale(&n, -1.0);
        angle = -angle;
    }
    EDGE* edge = nullptr;
    const outcome r = aci_InCallFrame([&] {
        // Ratio 1.0 makes the ellipse a circle, and parameter 0 lies at the end of the major axis,
        // so the arc begins in the start direction. An angle of 90 gives an end parameter of pi/2.
        return api_mk_ed_ellipse(Acis(centre), UnitAcis(n), Acis(major), 1.0, 0.0, angle * kPi / 180.0, edge);
    });
    if (r.ok() && edge) return edge;
    StoreKernelError(r);
    aci_StoreErrorMessage("failed to create elliptical edge");
    return nullptr;
}

BODY* aci_Wire::MakeArcAtOrigin(double radius, const cax_Vector& startDirection, const cax_Vector& normal,
                                double angle) {
    EDGE* edge = MakeArcEdge(cax_Point{0.0, 0.0, 0.0}, cax_Vector_NormalizedCopy(normal), radius, angle, startDirection);
    if (!edge) {
        aci_DebugPrint("failed to create arc");
        return nullptr;
    }
    return WireOfEdge(edge);
}

BODY* aci_Wire::MakeArcCenteredAtPoint(const cax_Point& start, cax_Point& centre, const cax_Vector& normal,
                                       double angle) {
    // A centre that coincides with the start point is moved, and the caller sees the moved centre
    // through the reference. The radius is then 0.0001.
    if (cax_Point_IsOn(start, centre)) centre = Cax(Acis(start) + kNudge);
    // This vector serves twice: its length is the radius and its direction is where the arc
    // starts.
    const cax_Vector radius = cax_Vector_CreateVector(centre, start);
    EDGE* edge = MakeArcEdge(centre, cax_Vector_NormalizedCopy(normal), cax_Vector_GetLength(radius), angle, radius);
    if (!edge) {
        aci_DebugPrint("failed to create arc");
        return nullptr;
    }
    return WireOfEdge(edge);
}

BODY* aci_Wire::MakeHelixAtOrigin(double radius, const cax_Point& axisPoint, const cax_Vector& startDirection,
                                  const cax_Vector& axisDirection, double angle, double pitch) {
    // The start point of the helix is the axis point plus this radius vector.
    const SPAvector r = radius * Acis(cax_Vector_NormalizedCopy(startDirection));
    const SPAposition p = Acis(axisPoint);
    EDGE* edge = nullptr;
    const outcome made = aci_InCallFrame([&] {
        // The sign of the angle travels as the TRUE or FALSE argument and its size as radians:
        // -720 gives FALSE and 4 pi, two full turns.
        return api_edge_spring(p, UnitAcis(axisDirection), p + r, angle >= 0.0 ? TRUE : FALSE, 1, pitch,
                               std::fabs(angle) * kPi / 180.0, edge);
    });
    if (!made.ok()) {
        StoreKernelError(made);
        aci_StoreErrorMessage("Failed to create a helical edge");
        return nullptr;
    }
    if (!edge) {
        aci_DebugPrint("failed to create helix");
        return nullptr;
    }
    BODY* body = WireOfEdge(edge);
    // With debug flag 2 the body is also written as text to helix.sat in the current directory.
    // The outcome of the save is ignored, so a failed dump does not affect the result.
    if (body && cax_GetDebugFlag() == 2) {
        if (FILE* f = std::fopen("helix.sat", "w")) {
            ENTITY_LIST list;
            list.add(body);
            api_save_entity_list(f, TRUE, list);
            std::fclose(f);
        }
    }
    return body;
}

// --- single edges -------------------------------------------------------------------------------

bool aci_Wire::MakeStraight(const cax_Point& point, const cax_Vector& vector, bool reverse, EDGE*& edge) {
    const SPAposition p = Acis(point);
    const SPAposition q = p + Acis(vector);
    edge = nullptr;
    // With reverse the edge starts at the far end q and finishes at the given point p.
    if (!api_mk_ed_line(reverse ? q : p, reverse ? p : q, edge).ok() || !edge) return false;
    aci_InModifyBracket([&](outcome&) {
        SPAunit_vector dir = UnitAcis(vector);
        if (reverse) dir = -dir;
        // The line is rooted at the given point in both cases and its parameter is a distance. A
        // vector of length 5 therefore gives the range 0 to 5, and with reverse -5 to 0, because
        // the edge then runs towards the root.
        edge->geometry()->set_def(straight(p, dir, 1.0));
        edge->set_param_range(nullptr);   // read again from the vertices on the new line
    });
    return true;
}

bool aci_Wire::MakeEllipse(const cax_Point& centre, const cax_Vector& normal, const cax_Vector& majorAxis,
                           bool reverse, double ratio, double start, double end, EDGE*& edge) {
    cax_Vector n = cax_Vector_NormalizedCopy(normal);
    // Flipping the normal turns round the sense in which the parameter runs. The start and end
    // values go to the kernel unchanged, without the degree conversion that MakeArcEdge does.
    if (reverse) cax_Vector_Scale(&n, -1.0);
    const outcome r = aci_InCallFrame(
        [&] { return api_mk_ed_ellipse(Acis(centre), UnitAcis(n), Acis(majorAxis), ratio, start, end, edge); });
    // The kernel's ellipses count their parameter from the major axis: no offset to clear.
    return r.ok() && edge;
}

bool aci_Wire::MakeCubic(int n, const cax_Point* points, const cax_Vector& startTangent, const cax_Vector& endTangent,
                         bool reverse, double fitTolerance, EDGE*& edge) {
    if (!points || n < 2) return false;
    std::vector<SPAposition> positions;
    // With reverse the points go in back to front: of four points, i = 0 takes points[3] and i = 3
    // takes points[0].
    for (int i = 0; i < n; ++i) positions.push_back(Acis(points[reverse ? n - 1 - i : i]));
    const outcome result = aci_InModifyBracket([&](outcome& r) {
        // The tangents are normalised, so their length has no influence on the fit.
        r = api_mk_ed_cubic(n, positions.data(), Acis(cax_Vector_NormalizedCopy(startTangent)),
                            Acis(cax_Vector_NormalizedCopy(endTangent)), fitTolerance, edge);
        if (!r.ok()) aci_DebugPrint("api_mk_ed_cubic failed");
    });
    return result.ok();
}

// --- wires from points and curves -----------------------------------------------------------------

bool aci_Wire::MakeFromEdgesAndPoints(BODY* body, bool closed, int m, int n, const double* coordinates, bool reverse,
                                      bool check, EDGE** edges, BODY*& out) {
    // The given edges go in every case.
    std::vector<std::unique_ptr<curve>> curves(static_cast<std::size_t>(m > 0 ? m : 0));
    for (int i = 0; i < m && edges; ++i) {
        EDGE* e = edges[i];
        // The curve is copied before the edge is deleted, as the equation belongs to the edge's
        // geometry. With reverse and m = 3 the curve of edge 0 goes to slot 2, in step with the
        // points, which are then read backwards too.
        if (e && e->geometry()) curves[static_cast<std::size_t>(reverse ? m - 1 - i : i)].reset(e->geometry()->equation().make_copy());
        if (e) aci_Edge::Delete(e);
        // Clears the caller's slot so that it does not keep a pointer to a deleted edge.
        edges[i] = nullptr;
    }
    // Tested after the loop above, so the edges are used up even when there are no points.
    if (!coordinates || n < 1) return false;
    std::vector<SPAposition> positions;
    for (int i = 0; i < n; ++i) {
        const int k = reverse ? n - 1 - i : i;
        // Coordinates lie as x, y, z triples: point 2 is read from places 6, 7 and 8.
        positions.emplace_back(coordinates[3 * k], coordinates[3 * k + 1], coordinates[3 * k + 2]);
    }
    // One slot per segment at least (straight where no curve was given), so that the kernel
    // never reads past the curves handed over.
    std::vector<curve*> raw(static_cast<std::size_t>(std::max(m, n)), nullptr);
    // These pointers are borrowed; the unique pointers free the curve copies on return.
    for (std::size_t i = 0; i < curves.size(); ++i) raw[i] = curves[i].get();
    BODY* made = nullptr;
    const outcome result = aci_InModifyBracket([&](outcome& r) {
        r = api_build_wire(body, closed ? TRUE : FALSE, n, positions.data(), raw.data(), made);
        // The check replaces the build's outcome, so a self-intersecting wire fails the whole
        // bracket and out is not written.
        if (r.ok() && check) r = api_check_wire_self_inters(made);
        if (!r.ok()) {
            aci_StoreErrorMessage("section self-intersects");
            // A body handed in by the caller is spared; just a newly made one is deleted.
            if (made && made != body) api_del_entity(made);
            made = nullptr;
        }
    });
    if (result.ok()) out = made;
    return result.ok();
}

bool aci_Wire::CountTopology(BODY* body, int* faces, int* coedges, int* vertices) {
    ENTITY_LIST f, c, v;
    aci_TraverseBody(body, f, c, v);
    if (faces) *faces = f.iteration_count();
    if (coedges) *coedges = c.iteration_count();
    if (vertices) *vertices = v.iteration_count();
    return true;
}

bool aci_Wire::UniteWires(BODY* wire, BODY*& accumulated, bool& countsAddUp) {
    countsAddUp = true;
    if (!accumulated) {
        // The first wire itself becomes the accumulated body, without a copy, so the caller must
        // not delete it separately.
        accumulated = wire;
        return true;
    }
    bool answer = false;
    aci_InModifyBracket([&](outcome& r) {
        int a = 0, w = 0;
        // Both counts are taken before the combine, which moves the contents of wire into
        // accumulated. With 4 and 3 coedges the sum afterwards must be 7, or the answer is false
        // although the combine stands. A failed combine leaves countsAddUp true, which tells the
        // two cases apart.
        CountTopology(accumulated, nullptr, &a, nullptr);
        CountTopology(wire, nullptr, &w, nullptr);
        r = api_combine_body(wire, accumulated);
        if (!r.ok()) return;
        int after = 0;
        CountTopology(accumulated, nullptr, &after, nullptr);
        countsAddUp = after == a + w;
        answer = countsAddUp;
    });
    return answer;
}

bool aci_Wire::CoverWires(BODY* body) {
    ENTITY_LIST faces;
    const outcome r = aci_InCallFrame([&] { return api_cover_wires(body, nullptr, faces); });
    if (!r.ok()) {
        aci_StoreErrorMessage("cannot use branched section");
        return false;
    }
    // The call can succeed without producing a face, so an empty list is a failure of its own with
    // its own message.
    if (faces.empty()) {
        aci_StoreErrorMessage("cannot use non-manifold section");
        return false;
    }
    // Makes the faces double-sided; the outcome has no influence on the answer.
    aci_InCallFrame([&] { return api_body_to_2d(body); });
    return true;
}

bool aci_Wire::CoverNestedWires(ENTITY_LIST& wireBodies, BODY*& sheet) {
    ENTITY_LIST uncovered;
    const outcome r = aci_InCallFrame([&] { return api_cover_planar_wires(wireBodies, sheet, uncovered, TRUE); });
    if (!r.ok()) {
        StoreKernelError(r);
        return false;
    }
    // A successful call may still leave wires over. The answer is then false, but sheet is not
    // cleared.
    if (!uncovered.empty()) {
        aci_StoreErrorMessage("All wires were not covered");
        return false;
    }
    return true;
}

bool aci_Wire::MakeOffsetCurve(BODY* body, double distance, const cax_Vector& normal, bool arcGaps, BODY*& out) {
    const outcome result = aci_InInnerModifyBracket([&](outcome& r) {
        // Works the body's transform into its geometry, so that the offset is computed in the
        // coordinates in which the normal is given.
        api_change_body_trans(body, nullptr);
        char text[64];
        // The kernel takes the offset as a law, so the number travels as text and becomes a
        // constant law. The %f format keeps six decimals: 0.1234567 is read as 0.123457.
        std::snprintf(text, sizeof text, "%f", distance);
        LawRelease dist;
        if (!api_str_to_law(text, &dist.l).ok() || !dist.l) aci_RaiseApiError();
        // The gap type decides how offset pieces meet at corners: joined by arcs, or by extending
        // the curves naturally.
        r = api_offset_planar_wire(body, dist.l, nullptr, UnitAcis(normal), out, arcGaps ? sg_arc : sg_natural, TRUE,
                                   FALSE);
    });
    return result.ok();
}

bool aci_Wire::MakeWireBody(ENTITY_LIST& edges, BODY*& body) {
    // The whole list is checked before anything is built, so one entry that is not an edge leaves
    // all edges untouched.
    for (ENTITY* e : edges)
        if (!e || !is_EDGE(e)) return false;
    BODY* out = nullptr;
    const outcome result = aci_InModifyBracket([&](outcome& r) {
        r = api_body(out);
        if (!r.ok() || !out) aci_RaiseApiError();
        for (ENTITY* e : edges) {
            EDGE* edge = static_cast<EDGE*>(e);
            COEDGE* coedge = edge->coedge();
            // An edge that already lies in a loop or a wire is taken as a copy: relinking its coedge
            // would tear the face or the wire it belongs to.
            if (coedge && (coedge->loop() || coedge->wire() || coedge->partner())) {
                edge = aci_Edge::Copy(edge, false);
                if (!edge) continue;
                coedge = nullptr;
            }
            if (!coedge) coedge = new COEDGE(edge, FORWARD);
            // Each edge gets a body of its own, which is then united with what the earlier rounds
            // have gathered in out.
            BODY* one = WireSkeleton(edge, coedge);
            BODY* copy = nullptr;
            // The union uses up both operands, so it works on a copy; out keeps the earlier rounds
            // until a successor has been made.
            r = api_copy_body(out, copy);
            if (!r.ok()) continue;
            BODY* united = nullptr;
            r = api_boolean(one, copy, UNION, NDBOOL_KEEP_NEITHER, united);
            if (r.ok() && united) {
                BODY* next = nullptr;
                r = api_copy_body(united, next);
                if (r.ok() && next) {
                    api_del_entity(out);   // the body this round replaces
                    out = next;
                }
            }
            // Removes what the round leaves over: the united body, whose own copy has been taken
            // for out, or the unused copy when no union came about.
            r = api_del_entity(united ? united : copy);
        }
    });
    if (!result.ok()) return false;
    body = out;
    return true;
}

BODY* aci_Wire::MakeLinearFromPoints(const cax_PointArray& points, bool unite) {
    // The count is in numbers, not points: 12 values make 4 points.
    const int n = points.values ? points.count / 3 : 0;
    BODY* body = nullptr;
    aci_InModifyBracket([&](outcome&) {
        bool stopped = false;
        // Points are taken in pairs, each pair a separate segment, not as one running line. With 5
        // points, k = 0 joins points 0 and 1, k = 1 joins 2 and 3, and the fifth is left out.
        for (int k = 0; 2 * k + 1 < n; ++k) {
            const double* a = points.values + 6 * k;
            const SPAposition p(a[0], a[1], a[2]);
            SPAposition q(a[3], a[4], a[5]);
            // Two coinciding points would give a segment of no length, so the second is shifted.
            if (same_point(p, q, SPAresabs)) q = p + kNudge;
            const SPAposition ends[2] = {p, q};
            BODY* segment = nullptr;
            outcome r = api_make_wire(nullptr, 2, ends, segment);
            if (!r.ok() || !segment) {
                StoreKernelError(r);
                stopped = true;
                break;
            }
            if (!unite) {
                // Without union each segment stays recognisable by its number k on its first
                // coedge. This has to happen before the segment is combined, while coedges[0]
                // still surely belongs to it.
                ENTITY_LIST coedges;
                api_get_coedges(segment, coedges);
                cax_ENTITY handle = Cax(coedges[0]);
                cax_Entity_SetStringAttribute(&handle, "WPJ_ATTRIB_LWIRE_NUM", std::to_string(k).c_str());
            }
            if (!body) {
                body = segment;
                continue;
            }
            // The body is the second argument of both calls and receives the result, while the
            // segment is used up.
            r = unite ? api_unite(segment, body) : api_combine_body(segment, body);
            if (!r.ok()) {
                StoreKernelError(r);
                stopped = true;
                break;
            }
        }
        if (stopped) {
            // The result is cleared before the error is raised, so that a partly built wire is not
            // returned.
            body = nullptr;
            aci_StoreErrorMessage("failed to create polygonal wire");
            aci_RaiseApiError();
        }
    });
    return body;
}

// --- copies of a coedge's edge --------------------------------------------------------------------

BODY* aci_Wire::MakeFromCoedge(COEDGE* coedge) {
    EDGE* edge = coedge ? coedge->edge() : nullptr;
    if (!edge || !edge->geometry()) return nullptr;
    const SPAposition s = edge->start_pos();
    const SPAposition e = edge->end_pos();
    ENTITY* copy = nullptr;
    // The curve is copied so that the new wire shares no geometry with the source edge.
    const outcome copied = aci_InCallFrame([&] { return api_copy_entity(edge->geometry(), copy); });
    if (!copied.ok() || !copy) {
        aci_DebugPrint("failed to copy CURVE");
        return nullptr;
    }
    BODY* body = nullptr;
    aci_InModifyBracket([&](outcome&) {
        APOINT* ps = nullptr;
        api_create_point(s, ps);
        VERTEX* vs = new VERTEX(ps);
        // A closed edge begins and ends at one vertex; a second vertex is made just for an open
        // one.
        VERTEX* ve = vs;
        if (!edge->closed()) {
            APOINT* pe = nullptr;
            api_create_point(e, pe);
            ve = new VERTEX(pe);
        }
        // The senses of both the edge and the coedge are taken over, so the new wire runs in the
        // direction of the given coedge.
        EDGE* made = new EDGE(vs, ve, static_cast<CURVE*>(copy), edge->sense());
        body = WireSkeleton(made, new COEDGE(made, coedge->sense()));
    });
    if (!body) aci_DebugPrint("failed to make wire");
    return body;
}

BODY* aci_Wire::MakeFromCoedgeBetweenPoints(COEDGE* coedge, const cax_Point& a, const cax_Point& b) {
    EDGE* edge = coedge ? coedge->edge() : nullptr;
    if (!edge || !edge->geometry()) return nullptr;
    const curve& eq = edge->geometry()->equation();
    const SPAposition pa = Acis(a), pb = Acis(b);
    // Both points must lie on the curve, because they become the end vertices of an edge on it.
    if (!eq.test_point(pa) || !eq.test_point(pb)) {
        aci_DebugPrint("Error - boundary point of wire does not lie on curve");
        return nullptr;
    }
    ENTITY* copy = nullptr;
    const outcome copied = aci_InCallFrame([&] { return api_copy_entity(edge->geometry(), copy); });
    if (!copied.ok() || !copy) {
        aci_DebugPrint("Failed to copy CURVE");
        return nullptr;
    }
    APOINT* first = nullptr;
    APOINT* second = nullptr;
    aci_InCallFrame([&] { return api_create_point(pa, first); });
    aci_InCallFrame([&] { return api_create_point(pb, second); });
    BODY* body = nullptr;
    aci_InModifyBracket([&](outcome&) {
        // Edge and coedge are both forward, so the wire follows the curve's own direction from a
        // to b, whatever the senses of the source. Two vertices are made even when a and b
        // coincide.
        EDGE* made = new EDGE(new VERTEX(first), new VERTEX(second), static_cast<CURVE*>(copy), FORWARD);
        body = WireSkeleton(made, new COEDGE(made, FORWARD));
    });
    if (!body) aci_DebugPrint("failed to make wire");
    return body;
}
