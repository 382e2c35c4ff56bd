/*
 * Builds a swept body from a profile and a path, and can cut it back at a limiting face. Both
 * sweep entry points fill a SweepWork inside RunSweep, which supplies the bracket and the
 * clean-up: options are made, the profile is marked and separated into pieces, then the pieces are
 * swept and united into one result. In a limited sweep, marks let the trim tell the near side of
 * the cut from the far side. Marking therefore has to come before separating and sweeping.
 */
#include "aci/impl/aci_Sweep.h"

#include <vector>

#include "acm/impl/acm_SweepOptions.h"
#include "aci/impl/aci_AttribCleanup.h"
#include "aci/impl/aci_BodyKinds.h"
#include "aci/impl/aci_BodyOpFrame.h"
#include "aci/impl/aci_BoolMark.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_CellAttach.h"
#include "aci/impl/aci_FaceRemoval.h"
#include "aci/impl/aci_GeometricModel.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_LoftSweep.h"
#include "aci/impl/aci_SplitCells.h"
#include "aci/impl/aci_SweepMarks.h"
#include "aci/impl/aci_Util.h"
#include "cax/impl/cax_SweepOptions.h"
#include "cax/impl/cax_Types.h"
#include "kernel/cells/ct_api.h"
#include "kernel/entity_list.h"
#include "kernel/geom/geom_curve.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/options.h"
#include "kernel/ops_bool/bool_api.h"
#include "kernel/ops_build/build_api.h"
#include "kernel/ops_build/sweep_options.h"
#include "kernel/topology.h"

namespace {

constexpr double kDegree = 3.141592653589793 / 180.0;
// Kinds 7 and 8 must equal the values aci_MarkLimitEdges writes on the coedges. The constant
// called kLimitKind in aci_SweepMarks.cpp is 7; the one here is 9 and belongs to the limiting
// faces.
constexpr int kStartKind = 8;
constexpr int kEndKind = 7;
constexpr int kLimitKind = 9;

// What the steps before the sweep leave for it.
struct SweepWork {
    BODY* pathBody = nullptr;
    bool wire = false;
    // The options and the pieces array are heap memory: Finish frees them and sets them to null,
    // and RunSweep frees whatever a failed step left.
    sweep_options* options = nullptr;
    BODY* limit = nullptr;
    BODY** pieces = nullptr;
    int pieceCount = 0;
    BODY* result = nullptr;
};

// The kernel options of the table, the profile made two-dimensional for a face profile.
void MakeOptions(SweepWork& w, BODY* profile, int miter) {
    w.options = new sweep_options;
    w.options->set_miter(miter);
    w.options->set_solid(!w.wire);
    if (w.wire) w.options->set_two_sided(TRUE);
    else w.options->set_which_side(1);
    if (!w.wire) api_body_to_2d(profile);
}

// Marks, limiting body, pieces and the empty result.
void Prepare(SweepWork& w, BODY* profile, FACE* limitFace) {
    outcome marked;
    aci_MarkSweepProfile(marked, profile, limitFace != nullptr);
    if (limitFace) {
        w.limit = aci_MakeMarkedSheetFromFace(limitFace, false);
        if (!w.limit) aci_FailStep("failed to create limiting body ");
    }
    if (!api_separate_body(profile, w.pieceCount, w.pieces).ok() || !api_body(w.result).ok())
        aci_FailStep("failed to create empty body");
}

FACE* FirstFace(BODY* piece) {
    LUMP* lump = piece->lump();
    SHELL* shell = lump ? lump->shell() : nullptr;
    return shell ? shell->face() : nullptr;
}

// Sweeps every piece, unites, cuts at the limit and tags the seams; the result replaces the
// profile.
void Finish(SweepWork& w, BODY*& profile) {
    outcome last;
    for (int i = 0; i < w.pieceCount; ++i) {
        BODY* piece = w.pieces[i];
        // A wire piece is swept as a whole body, a face piece through its first face; a piece
        // without a face becomes a NULL_ENTITY outcome and fails like a bad sweep.
        ENTITY* swept = w.wire ? static_cast<ENTITY*>(piece) : static_cast<ENTITY*>(FirstFace(piece));
        BODY* made = nullptr;
        last = swept ? api_sweep_with_options(swept, w.pathBody, w.options, made) : outcome(kernel_err::NULL_ENTITY);
        aci_DebugPrint("tool swept");
        if (!last.ok()) aci_FailStep("failed to sweep ");
        // Without a new body from the sweep, the piece itself holds the swept shape.
        last = api_boolean(made ? made : piece, w.result, UNION);
    }
    delete[] w.pieces;
    w.pieces = nullptr;
    if (!last.ok()) aci_FailStep("failed to Boolean");

    int faces = 0;
    aci_CountEntities(w.result, nullptr, nullptr, &faces, nullptr);
    if (faces == 0) aci_FailStep("Sweep failure: profile and/or path are too small");

    outcome pending;
    // Cells have to exist before the cut: with an empty cell list aci_SplitCellsWithSheet returns
    // false and the sweep fails.
    if (!w.wire) pending = api_ct_attach(w.result);
    // The end marks go on the uncut body, so that after the cut each part keeps the marks of its
    // own end. Wire sweeps need the marks from aci_MarkLimitEdges as well, though its answer
    // counts only for face profiles.
    if (w.limit) {
        if (!pending.ok()) aci_FailStep("failed to cut");
        // A face profile's trim keeps what lies between each lump's bottom face and the limit: a
        // lump whose bottom was not found would be cut down to its far cap and the limit.
        const bool bottoms = aci_MarkLimitEdges(w.result);
        bool cut = false;
        if (w.wire) {
            // This Boolean uses up the limiting sheet, so only the other branch has to delete it.
            cut = api_boolean(w.limit, w.result, static_cast<BOOL_TYPE>(aci_SheetCutBooleanType())).ok();
        } else {
            ENTITY_LIST cells;
            aci_GetCellList(w.result, cells);
            cut = aci_SplitCellsWithSheet(FirstFace(w.limit), cells, nullptr, nullptr, 1);
            // The split cut with a copy: the limiting sheet itself is left over.
            api_del_entity(w.limit);
        }
        w.limit = nullptr;
        if (!cut) aci_FailStep("failed to cut");
        if ((!w.wire && !bottoms) || !aci_TrimSweptBodyAtLimit(w.result, w.wire))
            aci_FailStep("The section cannot be extruded to end properly on the selected face");
    }
    acm_DeleteSweepOptions(w.options);
    w.options = nullptr;

    if (pending.ok()) aci_TagSeamEdges(pending, w.result, 0);
    if (pending.ok() && !w.wire) aci_RemoveSpurEdges(pending, w.result);
    if (!pending.ok()) {
        aci_StoreAcisError(pending.error_number());
        aci_FailStep("sweep operation failed");
    }
    profile = w.result;
}

// The sweep's bracket, the cell check around it and the removal of empty cells after it.
template <class F>
bool RunSweep(BODY*& profile, SweepWork& w, F&& steps) {
    aci_SetCellValidityCheck(0);
    BODY* given = profile;
    aci_KernelBracket bracket(aci_KernelBracket::Modify);
    bracket.Run([&](outcome&) { steps(); });
    acm_DeleteSweepOptions(w.options);
    delete[] w.pieces;
    aci_SetCellValidityCheck(1);
    // A rollback removes the swept body, so the caller gets back the pointer it passed in.
    if (bracket.Failed()) profile = given;
    aci_RemoveEmptyCells(profile);
    return !bracket.Failed();
}

// The path's start point in its body's own frame; false when it cannot be evaluated.
bool PathStart(COEDGE* path, SPAposition& start) {
    EDGE* e = path ? path->edge() : nullptr;
    if (!e || !e->geometry()) return false;
    // A reversed coedge starts at the edge's end parameter, and a reversed edge runs against its
    // curve, which negates the parameter. With an edge from 2 to 5, a reversed coedge gives 5, and
    // if the edge is reversed too the curve is evaluated at -5.
    double t = path->sense() == REVERSED ? e->end_param() : e->start_param();
    if (e->sense() == REVERSED) t = -t;
    e->geometry()->equation().eval(t, start, nullptr);
    return true;
}

bool HasKind(ENTITY* e, int kind) { return aci_FindBoolMark(e, kind) != nullptr; }

// Searches afresh after each deletion, so duplicates of the kind go too.
bool LoseKind(ENTITY* e, int kind) {
    bool found = false;
    while (aci_BoolMark* m = aci_FindBoolMark(e, kind)) {
        m->lose();
        found = true;
    }
    return found;
}

std::vector<COEDGE*> FaceCoedges(FACE* face) {
    std::vector<COEDGE*> out;
    for (LOOP* l = face->loop(); l; l = l->next()) {
        COEDGE* first = l->start();
        for (COEDGE* c = first; c;) {
            out.push_back(c);
            c = c->next();
            if (c == first) break;
        }
    }
    return out;
}

bool AllPartnered(FACE* face) {
    for (COEDGE* c : FaceCoedges(face))
        if (!c->partner()) return false;
    return true;
}

}  // namespace

bool aci_SweepModel(COEDGE* path, const cax_Point* point, const cax_Vector& vector,
                    const cax_Transform& profilePlacement, const cax_Transform* pathPlacement, BODY*& profile,
                    const cax_SweepOptions& options) {
    SweepWork w;
    return RunSweep(profile, w, [&] {
        w.pathBody = aci_GetOwningBody(path);
        if (!w.pathBody || !profile) aci_FailStep("failed to align");
        SPAtransf pathTransf;
        if (pathPlacement) {
            aci_MakeAcisTransf(*pathPlacement, pathTransf);
            if (!api_apply_transf(w.pathBody, pathTransf).ok()) aci_FailStep("failed to align");
        }
        outcome placed;
        aci_PlaceSweepProfile(placed, &profilePlacement, point, profile, path, vector, pathTransf);
        if (!placed.ok()) aci_FailStep("failed to align");
        // Folds both body transforms into the geometry, so that path and profile are swept in one
        // common frame.
        api_change_body_trans(w.pathBody, nullptr);
        api_change_body_trans(profile, nullptr);
        w.wire = aci_IsWireBody(profile);
        MakeOptions(w, profile, 1);
        Prepare(w, profile, options.m_face);
        Finish(w, profile);
    });
}

bool aci_SweepModel1(COEDGE* path, BODY*& profile, const cax_SweepOptions& options) {
    SweepWork w;
    return RunSweep(profile, w, [&] {
        w.pathBody = aci_GetOwningBody(path);
        if (!w.pathBody || !profile) aci_FailStep("failed to sweep ");
        w.wire = aci_IsWireBody(profile);
        MakeOptions(w, profile, 2);
        Prepare(w, profile, options.m_face);
        if (options.m_draftAngle != 0.0) w.options->set_draft_angle(options.m_draftAngle * kDegree);
        const cax_Point* centre = options.GetCenterOfTwist();
        if (options.m_twistAngle != 0.0 && centre) {
            SPAposition start;
            bool found = false;
            aci_InQueryBracket([&](outcome&) { found = PathStart(path, start); });
            SPAtransf move;
            // If the start cannot be evaluated, the move stays the identity and the twist still
            // applies. Otherwise a start at (1, 0, 0) and a centre at (4, 0, 0) move the path by
            // (3, 0, 0).
            if (found) move = translate_transf(SPAposition(centre->x, centre->y, centre->z) - start);
            api_apply_transf(w.pathBody, move);
            w.options->set_twist_angle(options.m_twistAngle * kDegree);
        }
        Finish(w, profile);
    });
}

namespace {

// Goes round the partner ring of the edge; on a free edge the walk ends at the null partner
// instead.
bool HasLimitFace(EDGE* edge) {
    COEDGE* first = edge ? edge->coedge() : nullptr;
    for (COEDGE* c = first; c;) {
        FACE* f = c->loop() ? c->loop()->face() : nullptr;
        if (f && HasKind(f, kLimitKind)) return true;
        c = c->partner();
        if (c == first) break;
    }
    return false;
}

// A face profile's body cut at the limit: the faces reached from the start of the sweep (the
// faces marked at the bottom face's edges) without crossing an edge of the limiting faces are
// kept, the others lie beyond and go. Unlike a face-by-face reading of the marks this holds
// whatever the path: along a path of several edges the side faces come in rows, and only the
// first row touches the bottom face. False when the limit does not part the body (nothing lies
// beyond it).
bool TrimFaceProfileBody(BODY* body) {
    // For a four-sided profile swept straight and cut halfway, the body has 11 faces: two ends,
    // four near sides, four far sides and the limiting face. The near sides start the fill through
    // their kind 8 coedges, the bottom is reached over its edges, and the far sides lie behind
    // limit edges. So five faces are kept, the limiting face stays and five are removed.
    ENTITY_LIST faces;
    api_get_faces(body, faces);
    std::vector<FACE*> stack;
    ENTITY_LIST kept;
    for (ENTITY* e : faces) {
        FACE* f = static_cast<FACE*>(e);
        bool start = HasKind(f, kStartKind);
        for (COEDGE* c : FaceCoedges(f)) start = start || HasKind(c, kStartKind);
        if (start && !HasKind(f, kLimitKind) && kept.lookup(f) < 0) {
            kept.add(f);
            stack.push_back(f);
        }
    }
    if (stack.empty()) return false;
    while (!stack.empty()) {
        FACE* f = stack.back();
        stack.pop_back();
        for (COEDGE* c : FaceCoedges(f)) {
            if (!c->edge() || HasLimitFace(c->edge())) continue;
            // More than two faces can meet at an edge, so the whole partner ring is visited; the
            // lookup in kept stops a face from being stacked twice.
            for (COEDGE* p = c->partner(); p && p != c; p = p->partner()) {
                FACE* g = p->loop() ? p->loop()->face() : nullptr;
                if (!g || HasKind(g, kLimitKind) || kept.lookup(g) >= 0) continue;
                kept.add(g);
                stack.push_back(g);
            }
        }
    }
    // Marks are removed only after the fill, because HasLimitFace reads the limit marks of
    // neighbouring faces while it runs.
    ENTITY_LIST beyond;
    for (ENTITY* e : faces) {
        FACE* f = static_cast<FACE*>(e);
        const bool limit = LoseKind(f, kLimitKind);
        LoseKind(f, kStartKind);
        LoseKind(f, kEndKind);
        for (COEDGE* c : FaceCoedges(f)) {
            LoseKind(c, kStartKind);
            LoseKind(c, kEndKind);
        }
        if (!limit && kept.lookup(f) < 0) beyond.add(f);
    }
    return beyond.iteration_count() > 0 && aci_RemoveFaces(beyond, false);
}

}  // namespace

bool aci_TrimSweptBodyAtLimit(BODY* body, bool wireProfile) {
    if (!body) return false;
    if (!wireProfile) {
        ENTITY_LIST open;
        for (LUMP* lump = body->lump(); lump; lump = lump->next()) {
            if (!lump->shell()) continue;
            // Each lump that has a shell needs a limiting face whose coedges all have partners, so
            // that it is joined to other faces along its whole boundary. Limiting faces with a
            // free edge are set aside and removed before the fill starts.
            bool usable = false;
            ENTITY_LIST faces;
            api_get_faces(lump, faces);
            for (ENTITY* e : faces) {
                FACE* f = static_cast<FACE*>(e);
                if (!HasKind(f, kLimitKind)) continue;
                if (AllPartnered(f)) usable = true;
                else open.add(f);
            }
            if (!usable) return false;
        }
        if (open.iteration_count() > 0 && !aci_RemoveFaces(open, false)) return false;
        return TrimFaceProfileBody(body);
    }
    // A wire sweep is judged face by face. A side face the limit has divided leaves kind 8 on the
    // near part and kind 7 on the far part, which is then removed; a face still carrying both was
    // not divided, and the answer is false.
    ENTITY_LIST beyond;
    ENTITY_LIST faces;
    api_get_faces(body, faces);
    for (ENTITY* e : faces) {
        FACE* f = static_cast<FACE*>(e);
        if (LoseKind(f, kLimitKind)) continue;
        bool start = LoseKind(f, kStartKind);
        bool end = LoseKind(f, kEndKind);
        for (COEDGE* c : FaceCoedges(f)) {
            // Written as separate tests because a short-circuit on start or end would leave marks
            // on later coedges.
            if (LoseKind(c, kStartKind)) start = true;
            if (LoseKind(c, kEndKind)) end = true;
        }
        if (!start) beyond.add(f);
        else if (end) return false;
    }
    return aci_RemoveFaces(beyond, false);
}
