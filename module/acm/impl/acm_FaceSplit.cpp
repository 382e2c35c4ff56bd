// Splits of periodic and singular faces, the selective imprint of chosen face pairs and the
// loop-type test.
#include <cmath>
#include <vector>

#include "aci/impl/aci_AttribCleanup.h"
#include "aci/impl/aci_BoolMark.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_Face.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_Util.h"
#include "aci/impl/aci_VirtualTopo.h"
#include "acm/impl/acm_Face.h"
#include "acm/impl/acm_Shell.h"
#include "acm/impl/acm_Surface.h"
#include "cax/impl/cax_KernelValues.h"
#include "kernel/entity_list.h"
#include "kernel/geom/geom_surface.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/query/query_api.h"
#include "kernel/ops_bool/bool_api.h"
#include "kernel/ops_local/local_api.h"
#include "kernel/topology.h"

namespace {

constexpr double kTwoPi = 2.0 * 3.141592653589793;

// Stores the message and the kernel error and abandons the operation.
[[noreturn]] void AbandonWith(const char* message, int errorNumber) {
    // The raise comes last because it does not return, so the message and the kernel error must
    // already be stored when control leaves.
    aci_StoreErrorMessage(message);
    aci_StoreAcisError(errorNumber);
    aci_RaiseApiError();
}

// Returns normally on success, which lets kernel calls stand one after another as plain steps. On
// failure it passes on the outcome's own error number.
void Require(const outcome& result, const char* message) {
    if (!result.ok()) AbandonWith(message, result.error_number());
}

// Looks for a wire on the body itself first, then on each shell of each lump, and stops at the
// first one. A null body has none. SelectiveImprintBodies uses it to tell a graph with
// intersection curves from an empty one.
bool HasWires(BODY* body) {
    if (!body) return false;
    if (body->wire()) return true;
    for (LUMP* lump = body->lump(); lump; lump = lump->next())
        for (SHELL* shell = lump->shell(); shell; shell = shell->next())
            if (shell->wire()) return true;
    return false;
}

// A cylinder sheet: base centre k, axis a, radius vector w, height h; null when the kernel
// refuses any step.
BODY* CylinderSheet(const SPAposition& k, const SPAvector& a, const SPAvector& w, double h) {
    FACE* face = nullptr;
    // Ratio 1 makes the section a circle, sine 0 and cosine 1 keep the wall parallel to the axis,
    // and the angles 0 to two pi close it. The radius is not passed separately: it is the length
    // of w.
    if (!api_make_cnface(k, SPAunit_vector(a), w, 1.0, 0.0, 1.0, 0.0, kTwoPi, h, face).ok() || !face) return nullptr;
    BODY* body = nullptr;
    if (!api_mk_by_faces(nullptr, 1, &face, body).ok() || !body) return nullptr;
    if (!api_body_to_2d(body).ok()) return nullptr;
    return body;
}

// Relative change of area that an imprint may make (the faceted measure of curved faces).
constexpr double kAreaTolerance = 1e-3;

// Null and deleted entries are skipped, and a face whose area the kernel cannot give adds nothing
// to the sum.
double AreaOfFaces(const ENTITY_LIST& faces) {
    double total = 0.0;
    for (ENTITY* f : faces) {
        if (!f || f->is_deleted()) continue;
        double area = 0.0, achieved = 0.0;
        if (api_ent_area(f, 1e-6, area, achieved).ok()) total += area;
    }
    return total;
}

// A vector of zero length comes back unchanged, which avoids a division by zero.
SPAvector Unit(const SPAvector& v) {
    const double len = v.len();
    return len > 0.0 ? v / len : v;
}

}  // namespace

// --- periodic split -----------------------------------------------------------------------------
void acm_Face::SplitPeriodicSeams(FACE* face) {
    // Raises errors without a bracket of its own, so it has to run inside one, as
    // SplitPeriodicFace does.
    BODY* body = aci_GetOwningBody(face);
    if (!body || !face->geometry()) aci_RaiseApiError();
    // The mark must be on the face before the split, since aci_TakeBoolMarkedFaces later finds the
    // resulting pieces by it.
    new aci_BoolMark(face, 0, 0, 10);
    const surface& surf = face->geometry()->equation();
    // Read before the split, so that nothing depends on the surface reference once the kernel has
    // changed the face.
    const bool both = surf.periodic_u() && surf.periodic_v();
    sg_split_periodic_faces(face);
    ENTITY_LIST pieces;
    aci_TakeBoolMarkedFaces(body, pieces);
    // On a surface closed in both u and v, such as a torus, one split opens only one direction, so
    // each piece is split again for the other.
    if (both)
        for (ENTITY* piece : pieces) sg_split_periodic_faces(piece);
}

bool acm_Face::SplitPeriodicFace(FACE* face) {
    aci_KernelBracket bracket(aci_KernelBracket::Modify);
    // An error raised in the split ends in the bracket's result, so the caller sees only false and
    // the reported failure.
    bracket.Run([&](outcome&) { SplitPeriodicSeams(face); });
    aci_ReportApiFailure("acm_Face::SplitPeriodicFace", bracket.Result());
    return !bracket.Failed();
}

bool acm_Face::SplitPeriodicFaces(const std::vector<FACE*>& faces, std::vector<bool>& split) {
    // One flag per input face, in input order, false until the kernel sets it. An empty input
    // succeeds without opening a bracket.
    split.assign(faces.size(), false);
    if (faces.empty()) return true;
    aci_KernelBracket bracket(aci_KernelBracket::Modify);
    bracket.Run([&](outcome&) {
        // The first face decides the body. Each other face must belong to the same one, because
        // the marked pieces are collected from this body alone.
        BODY* body = aci_GetOwningBody(faces.front());
        ENTITY_LIST list;
        for (FACE* face : faces) {
            if (!face || !face->geometry() || aci_GetOwningBody(face) != body) aci_RaiseApiError();
            // The list holds an entity once, so the faces A, B, A give a count of 2 against a size
            // of 3, and the check after the loop refuses them.
            list.add(face);
        }
        // The same face twice is no list of faces to split.
        if (!body || list.count() != static_cast<int>(faces.size())) aci_RaiseApiError();
        for (FACE* face : faces) new aci_BoolMark(face, 0, 0, 10);
        sg_split_periodic_faces(list, split);
        // The pieces of a face closed both ways are closed round the other way still.
        ENTITY_LIST pieces, again;
        aci_TakeBoolMarkedFaces(body, pieces);
        for (ENTITY* piece : pieces) {
            FACE* face = static_cast<FACE*>(piece);
            if (!face->geometry()) continue;
            const surface& surf = face->geometry()->equation();
            if (surf.periodic_u() && surf.periodic_v()) again.add(piece);
        }
        // The second pass writes its answers here, so `split` keeps the first pass's answers,
        // which match the input faces one to one.
        std::vector<bool> ignored;
        if (again.count() > 0) sg_split_periodic_faces(again, ignored);
    });
    aci_ReportApiFailure("acm_Face::SplitPeriodicFaces", bracket.Result());
    // A failed bracket leaves no face split, so flags already set by the kernel are cleared again.
    if (bracket.Failed()) split.assign(faces.size(), false);
    return !bracket.Failed();
}

// --- singular split -----------------------------------------------------------------------------
bool acm_Face::SplitAtQuarterLine(FACE* face, const SPAbox& box, int start, int direction, BODY*& sheet) {
    sheet = nullptr;
    double ua, ub, va, vb;
    aci_Face::EvalParamRange(face, box, &ua, &ub, &va, &vb);
    // The cut runs a quarter of the way in from the chosen end. With u from 0 to 4 and a nonzero
    // direction, start puts it at u = 1 and otherwise at u = 3, across the whole v range.
    const double t = start ? 0.25 : 0.75;
    SPApar_pos from, to;
    if (direction) {
        from = SPApar_pos(ua + t * (ub - ua), va);
        to = SPApar_pos(ua + t * (ub - ua), vb);
    } else {
        from = SPApar_pos(ua, va + t * (vb - va));
        to = SPApar_pos(ub, va + t * (vb - va));
    }
    const surface& surf = face->geometry()->equation();
    const cax_Point p = Cax(surf.eval_position(from)), q = Cax(surf.eval_position(to));
    // Success needs a sheet as well as a true answer, because the caller imprints that sheet.
    return acm_Shell::SplitShellLineBy2Points(face, &p, &q, nullptr, &sheet) && sheet;
}

// Builds a sheet that cuts the singular end off the face: usually a cylinder round an axis through
// the singular point, sized by the surface type. `start` picks the low or high end of the ranges,
// and a nonzero `direction` means the singular end lies in u. False means that no tool fits this
// surface.
bool acm_Face::MakeSingularCutTool(FACE* face, const SPAbox& box, int start, int direction, BODY*& tool) {
    tool = nullptr;
    const surface& surf = face->geometry()->equation();
    double ua, ub, va, vb, us, ue, vs, ve;
    aci_Face::EvalParamRange(face, box, &ua, &ub, &va, &vb);
    aci_Face::GetSurfaceRange(face, &us, &ue, &vs, &ve);
    const double faceExtent = direction ? ue - us : ve - vs;
    const double boxExtent = direction ? ub - ua : vb - va;
    // The share of the surface's range that the box covers, used below to make the tool narrower
    // for small faces. A range of zero extent counts as fully covered, which avoids dividing by
    // zero.
    const double q = faceExtent != 0.0 ? std::fabs(boxExtent / faceExtent) : 1.0;
    // At a singular end one parameter no longer moves the point, so a corner of the range stands
    // for the whole side.
    const SPAposition o = start ? surf.eval_position({us, vs}) : surf.eval_position({ue, ve});
    SPAposition k;
    SPAvector a, w;
    double h = 0.0;
    switch (surf.type()) {
        case cone_type: {
            const cone& c = static_cast<const cone&>(surf);
            a = Unit(o - c.base_centre());
            SPAposition p = surf.eval_position({us, vs});
            // The cone's size is measured at the corner away from the singular point, so when the
            // low corner is that point the high corner is taken.
            if ((p - o).len() <= SPAresabs) p = surf.eval_position({ue, ve});
            const double u = (o - p) % a;
            // k is the foot of p on the axis and the radius is a fifth of p's distance from it. If
            // that distance is 10 and the apex is 20 away along the axis, a cylinder of radius 2
            // meets the cone at height 16, below the apex.
            k = o - u * a;
            h = std::fabs(u);
            w = 0.2 * (p - k);
            break;
        }
        case sphere_type: {
            const sphere& s = static_cast<const sphere&>(surf);
            k = s.centre();
            a = Unit(o - k);
            const SPAvector origin = surf.eval_position({0.0, 0.0}) - k;
            h = origin.len();
            // The cylinder runs from the centre towards the pole with the sphere's radius as its
            // height. When q is 1 its radius is 0.35 of the sphere's and it crosses the sphere at
            // about 0.94 of the height. When q is 0.2 the factor is 0.6 and the radius 0.21.
            w = 0.35 * origin * (q + (1.0 - q) / 2.0);
            break;
        }
        case torus_type: {
            const torus& t = static_cast<const torus&>(surf);
            const double major = t.major_radius(), minor = std::fabs(t.minor_radius());
            // A torus touches its own axis at singular points only when the tube is larger than
            // the ring. Major 5 with minor 2 gives no tool, while major 1 with minor 3 goes on.
            // Equal radii are refused too.
            if (major > 0.0 && major > minor - SPAresabs) return false;
            k = t.centre();
            a = Unit(o - k);
            h = minor;
            w = 0.35 * (surf.eval_position({0.0, 0.0}) - k);
            // The radius shrinks only below 0.4: q = 0.2 scales it by 0.6, and from 0.4 upwards it
            // keeps its full width.
            if (q < 0.4) w = w * (q + (1.0 - q) / 2.0);
            break;
        }
        case spline_type: {
            const int kind = acm_Surface::GetSplineSurfType(face);
            // For this kind the sheet from the quarter line is the tool itself, and no cylinder is
            // built.
            if (kind == 2) return SplitAtQuarterLine(face, box, start, direction, tool);
            if (kind != 1) return false;
            SPAposition p, s, t, f;
            // p, s and t lie on the middle line at 0, 30 and 70 percent of the range, and their
            // plane gives the axis. f lies on the border 15 percent in from the singular end: for
            // v from 0 to 10, at 1.5 or at 8.5.
            if (direction == 0) {
                const double m = (va + vb) / 2.0;
                p = surf.eval_position({ua, m});
                s = surf.eval_position({0.7 * ua + 0.3 * ub, m});
                t = surf.eval_position({0.3 * ua + 0.7 * ub, m});
                f = surf.eval_position({ua, start ? 0.85 * va + 0.15 * vb : 0.15 * va + 0.85 * vb});
            } else {
                const double m = (ua + ub) / 2.0;
                p = surf.eval_position({m, va});
                s = surf.eval_position({m, 0.7 * va + 0.3 * vb});
                t = surf.eval_position({m, 0.3 * va + 0.7 * vb});
                f = surf.eval_position({start ? 0.85 * ua + 0.15 * ub : 0.15 * ua + 0.85 * ub, va});
            }
            a = Unit((s - p) * (t - s));
            double d = (f - o) % a;
            // When f is level with the singular point the cylinder would have no height, so a
            // fifth of the chord from s to t is used.
            if (std::fabs(d) < SPAresfit) d = 0.2 * (t - s).len();
            w = f - (o + d * a);
            // The wall passes through f at half height. With d = 3 the base lies 6 from the
            // singular point and the height is 6. The axis is then turned, if needed, to point
            // from the base back to that point.
            k = o + 2.0 * d * a;
            if (d > 0.0) a = -a;
            h = 2.0 * std::fabs(d);
            break;
        }
        default:
            return false;
    }
    tool = CylinderSheet(k, a, w, h);
    return tool != nullptr;
}

bool acm_Face::CutSingularRegions(FACE* face, const SPAbox& box) {
    bool us = false, ue = false, vs = false, ve = false;
    if (!aci_Face::HasSingularity(face, &us, &ue, &vs, &ve)) return false;
    BODY* first = nullptr;
    BODY* second = nullptr;
    // `first` serves the low ends and `second` the high ends. When both u and v are singular at
    // one end, the u direction is used.
    if ((us || vs) && !MakeSingularCutTool(face, box, 1, us ? 1 : 0, first)) return false;
    if ((ue || ve) && !MakeSingularCutTool(face, box, 0, ue ? 1 : 0, second)) return false;
    // api_unite puts its result into its second argument, so `second` is the tool when both exist.
    BODY* tool = second ? second : first;
    if (first && second && !api_unite(first, second).ok()) return false;
    if (!tool) return false;
    ENTITY_LIST toolFaces, blankFaces;
    // Collected after the union, because joining the two sheets can change their faces.
    api_get_faces(tool, toolFaces);
    blankFaces.add(face);
    const bool imprinted = SelectiveImprint_NON_CONST(tool, toolFaces, aci_GetOwningBody(face), blankFaces);
    // The tool has served its purpose.
    if (imprinted) api_del_entity(tool);
    return imprinted;
}

bool acm_Face::SplitSingularFace(FACE* face, const SPAbox& box) {
    aci_KernelBracket bracket(aci_KernelBracket::Modify);
    bracket.Run([&](outcome&) {
        if (!face || !face->geometry()) aci_RaiseApiError();
        bool us = false, ue = false, vs = false, ve = false;
        // A face without a singularity is a success with nothing changed, whereas
        // CutSingularRegions answers false for it.
        if (!aci_Face::HasSingularity(face, &us, &ue, &vs, &ve)) return;   // nothing to cut
        if (!CutSingularRegions(face, box)) aci_RaiseApiError();
    });
    aci_ReportApiFailure("acm_Face::SplitSingularFace", bracket.Result());
    return !bracket.Failed();
}

// --- selective imprint --------------------------------------------------------------------------
bool acm_Face::SelectiveImprintBodies(BODY* tool, const ENTITY_LIST& toolFaces, BODY* blank,
                                      const ENTITY_LIST& blankFaces) {
    // Failure is not reported here. The callers below turn a false answer into an error in their
    // own bracket and report it under their own name.
    aci_KernelBracket bracket(aci_KernelBracket::Modify);
    bracket.Run([&](outcome&) {
        // Only the faces the tools cut can change: their area is measured before, and after it
        // that of the faces they became (the cut faces themselves and every new face).
        ENTITY_LIST facesBefore;
        // Taken before the boolean starts, so that faces created by the imprint can later be told
        // from untouched ones.
        api_get_faces(blank, facesBefore);
        const double areaBefore = AreaOfFaces(blankFaces);
        Require(aci_InvalidateCells(tool), "Error: failed to start boolean phase - error:\t");
        Require(api_boolean_start(tool, blank), "Error: failed to start boolean phase - error:\t");
        std::vector<FACE*> toolSide, blankSide;
        for (ENTITY* t : toolFaces)
            for (ENTITY* b : blankFaces) {
                // The two arrays run in parallel, one entry per pair: 2 tool faces and 3 blank
                // faces give 6 pairs.
                toolSide.push_back(static_cast<FACE*>(t));
                blankSide.push_back(static_cast<FACE*>(b));
            }
        Require(api_selectively_intersect(static_cast<int>(toolSide.size()), toolSide.data(), blankSide.data()),
                "Error: api_selectively_intersect failed - error:\t");
        // Stands in as the error number for the steps below that return no outcome.
        const int generic = spaacis_api_errmod.message_code(0);
        BODY* graph = sg_bool1_end(tool, blank);
        // A graph without wires means that the chosen faces do not meet, which counts as a failure
        // and not as an imprint with nothing to do.
        if (!graph || !HasWires(graph)) AbandonWith("Error: Unexpected NULL int graph\t", generic);
        aci_RemoveVirtTopoAtIntersections(graph);
        // Copied by value, because the tool's transform is replaced during the cleanup and has to
        // be put back afterwards.
        const SPAtransf own = tool->transform() ? tool->transform()->transform() : SPAtransf();
        const bool moved = tool->transform() || blank->transform();
        // The cleanup runs with both bodies under the blank's transform. Without any transform on
        // either body this step and its reversal are skipped.
        if (moved) change_body_trans(tool, blank->transform() ? &blank->transform()->transform() : nullptr);
        if (imprint_cleanup(tool, blank, graph) == 0) AbandonWith("Error: Failed to find intersection edges\t", generic);
        if (moved) change_body_trans(tool, &own);
        aci_MergeRemovableVertices(blank);
        // An imprint only divides faces: when the faces no longer cover what they covered, the
        // kernel lost part of the body, and the bracket takes the imprint back.
        ENTITY_LIST facesAfter, changed;
        api_get_faces(blank, facesAfter);
        for (ENTITY* f : facesAfter)
            if (blankFaces.lookup(f) >= 0 || facesBefore.lookup(f) < 0) changed.add(f);
        const double areaAfter = AreaOfFaces(changed);
        // The limit grows with the size of the faces: with an area of 200 before, a gain or loss
        // above 0.2 abandons the imprint.
        if (std::fabs(areaAfter - areaBefore) > kAreaTolerance * areaBefore)
            AbandonWith("Error: imprint lost part of the faces\t", generic);
    });
    return !bracket.Failed();
}

bool acm_Face::SelectiveImprint_NON_CONST(BODY* tool, const ENTITY_LIST& toolFaces, BODY* blank,
                                          const ENTITY_LIST& blankFaces) {
    aci_KernelBracket bracket(aci_KernelBracket::Modify);
    bracket.Run([&](outcome&) {
        if (!SelectiveImprintBodies(tool, toolFaces, blank, blankFaces)) aci_RaiseApiError();
    });
    aci_ReportApiFailure("acm_Face::SelectiveImprint_NON_CONST", bracket.Result());
    return !bracket.Failed();
}

namespace {

// One tool of a joint imprint: the faces of its copy and their boxes.
struct ToolCut {
    // boxes[i] is the box of faces[i], so the two lists must grow together.
    std::vector<FACE*> faces;
    std::vector<SPAbox> boxes;
};

// Whether the position lies on a face of the tool.
bool OnTool(const ToolCut& tool, const SPAposition& p, double tol) {
    for (size_t i = 0; i < tool.faces.size(); ++i) {
        // The box test is cheap and spares the distance query for faces that cannot be near the
        // position.
        if (!tool.boxes[i].contains(p, tol)) continue;
        SPAposition closest;
        double d = 0.0;
        if (api_entity_point_distance(tool.faces[i], p, closest, d).ok() && d <= tol) return true;
    }
    return false;
}

}  // namespace

bool acm_Face::SelectiveImprintTogether(const std::vector<BODY*>& tools, BODY* blank, const ENTITY_LIST& blankFaces) {
    BODY* all = nullptr;
    aci_KernelBracket bracket(aci_KernelBracket::Modify);
    bracket.Run([&](outcome&) {
        if (tools.empty() || !blank) aci_RaiseApiError();
        for (BODY* tool : tools)
            if (!tool || tool->transform()) aci_RaiseApiError();   // placed tools go one by one
        std::vector<ToolCut> cuts(tools.size());
        for (size_t i = 0; i < tools.size(); ++i) {
            BODY* copy = nullptr;
            // Copies are combined and imprinted, so the caller's tools stay as they are.
            Require(api_copy_body(tools[i], copy), "Error: failed to copy the cutting tool - error:\t");
            ENTITY_LIST faces;
            api_get_faces(copy, faces);
            for (ENTITY* f : faces) {
                cuts[i].faces.push_back(static_cast<FACE*>(f));
                cuts[i].boxes.push_back(get_face_box(static_cast<FACE*>(f), nullptr, TRUE));
            }
            // The first copy collects the later ones. Combining moves their faces over without
            // intersecting them, so the face pointers kept in `cuts` can still be used after the
            // imprint.
            if (!all) all = copy;
            else Require(api_combine_body(copy, all), "Error: failed to combine the cutting tools - error:\t");
        }
        ENTITY_LIST toolFaces, before, after;
        api_get_faces(all, toolFaces);
        api_get_edges(blank, before);
        if (!SelectiveImprintBodies(all, toolFaces, blank, blankFaces)) aci_RaiseApiError();
        // Each tool must own a piece of the new cuts: one that lies on it and on no tool before it.
        api_get_edges(blank, after);
        const double tol = 10.0 * SPAresabs;
        std::vector<bool> cuts_own(tools.size(), false);
        // Each new edge is credited by its midpoint to the first tool it lies on. If two tools
        // coincide, the first gets all the cuts and the second none, so the whole operation fails.
        for (ENTITY* e : after) {
            if (before.lookup(e) >= 0) continue;
            const SPAposition mid = static_cast<EDGE*>(e)->mid_pos();
            for (size_t i = 0; i < cuts.size(); ++i)
                if (OnTool(cuts[i], mid, tol)) {
                    cuts_own[i] = true;
                    break;
                }
        }
        for (bool own : cuts_own)
            if (!own) AbandonWith("Error: a cutting tool adds no cut of its own\t", spaacis_api_errmod.message_code(0));
        api_del_entity(all);
        all = nullptr;
    });
    aci_ReportApiFailure("acm_Face::SelectiveImprintTogether", bracket.Result());
    return !bracket.Failed();
}

// --- loop types ---------------------------------------------------------------------------------
bool acm_Face::GetLoopType(LOOP* loop, int* type) {
    loop_type kind = loop_unknown;
    int value = 0;
    if (api_loop_type(loop, kind).ok()) value = static_cast<int>(kind);
    // A failed query and a value outside 0 to 6 both end as 0, so the function always answers true
    // and callers need only look at the type.
    if (value < 0 || value > 6) value = 0;
    if (type) *type = value;
    return true;
}

bool acm_Face::FaceHasLoopOfType(FACE* face, const int* type) {
    if (!face || !type) return false;
    // A loop goes round a period (the u, v and uv separation kinds) only on a surface periodic
    // that way: on any other no loop is of these kinds, and each loop's type is not asked (each
    // answer classifies all the face's wires anew, which on a plate with a hundred holes was the
    // most of its triangulation's time).
    if (*type >= static_cast<int>(loop_u_separation)) {
        if (!face->geometry()) return false;
        const surface& s = face->geometry()->equation();
        if (!s.periodic_u() && !s.periodic_v()) return false;
    }
    for (LOOP* loop = face->loop(); loop; loop = loop->next()) {
        int kind = 0;
        GetLoopType(loop, &kind);
        if (kind == *type) return true;
    }
    return false;
}
