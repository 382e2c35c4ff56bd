/*
 * Examines and reshapes kernel bodies: it tests a body for planarity, makes open single-sided
 * faces double-sided, clears a body's transform and certain attributes, and joins loose entities
 * or edges into one body. Each function opens its own call frame and can be used alone. The
 * analysis, the face change and the joining run inside a modify bracket.
 */
#include "aci/impl/aci_caxImport.h"

#include <vector>

#include "aci/impl/aci_AttribCleanup.h"
#include "aci/impl/aci_AttribWPJ.h"
#include "aci/impl/aci_BodyKinds.h"
#include "aci/impl/aci_BodyMeasures.h"
#include "aci/impl/aci_GeometricModel.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_Wire.h"
#include "kernel/kernel_api.h"
#include "kernel/ops_bool/bool_api.h"

int cax_AnalyzeBody(double tolerance, int* flags, cax_BODY* body, cax_Transform* placement, cax_Transform* shift,
                    int* planar) {
    aci_CallFrame frame;
    BODY* b = body ? Acis(body) : nullptr;
    aci_KernelBracket bracket(aci_KernelBracket::Modify);
    bracket.Run([&](outcome&) {
        const int mask = aci_GetDimensionMask(b);
        bool placed = false;
        // The planar test always gets valid addresses; these locals absorb the results when the
        // caller passes null for placement or shift.
        cax_Transform scratchPlacement{};
        cax_Transform scratchShift{};
        cax_Transform& p = placement ? *placement : scratchPlacement;
        cax_Transform& s = shift ? *shift : scratchShift;
        const bool isPlanar = mask >= 0 && aci_GetPlanarPlacement(b, tolerance, &placed, &p, &s);
        int f[7] = {placed ? 1 : 0, 1, 0, 1, 1, 0, 0};
        // A negative mask skips the planar test and leaves flags 0, 2 and 6 at 0. For a planar
        // body, mask 4 sets both flag 2 and flag 6, mask 6 sets only flag 2 because 6 & 3 is not
        // 0, and mask 5 sets neither.
        if (mask >= 0 && !(mask & 1)) f[2] = isPlanar ? 1 : 0;
        if (mask >= 0 && !(mask & 3)) f[6] = isPlanar && (mask & 4) ? 1 : 0;
        if (flags)
            for (int i = 0; i < 7; ++i) flags[i] = f[i];
        if (planar) *planar = isPlanar ? 1 : 0;
    });
    return bracket.Status();
}

int cax_FixCorvaneFaceCont(cax_BODY* body) {
    aci_CallFrame frame;
    BODY* b = body ? Acis(body) : nullptr;
    if (!b) return 0;
    ENTITY_LIST faces, coedges, vertices;
    aci_TraverseBody(b, faces, coedges, vertices);
    aci_InModifyBracket([&](outcome&) {
        for (int i = 0; i < faces.count(); ++i) {
            FACE* f = static_cast<FACE*>(faces[i]);
            if (!f || f->sides() != SINGLE_SIDED) continue;
            bool made = false;
            for (LOOP* lp = f->loop(); lp && !made; lp = lp->next()) {
                COEDGE* first = lp->start();
                for (COEDGE* c = first; c; c = c->next()) {
                    // One coedge without a partner, on an edge that has a curve, is enough to
                    // change the face; made then ends the loop walk too.
                    if (!c->partner() && c->edge() && c->edge()->geometry()) {
                        f->set_sides(DOUBLE_SIDED);
                        f->set_cont(BOTH_OUTSIDE);
                        made = true;
                        break;
                    }
                    // The ring is checked for closure after the coedge is examined, so a loop of
                    // one coedge that points to itself is still looked at once.
                    if (c->next() == first) break;
                }
            }
        }
    });
    return 0;
}

int cax_UpdateAttributes(cax_ENTITY* entity) {
    aci_CallFrame frame;
    ENTITY* e = entity ? Acis(entity) : nullptr;
    if (e && e->identity(1) == BODY_TYPE) {
        aci_CallFrame inner;
        // The null transform folds the body's own transform into its geometry, so the body keeps
        // its place.
        api_change_body_trans(static_cast<BODY*>(e), nullptr);
    }
    if (e) aci_DeleteAttribs(e, AttribWPJ::TypeNumber(), -1, true);
    return 0;
}

int cax_Make_SingleBody(cax_ENTITY_LIST* entities, cax_BODY* body) {
    aci_CallFrame frame;
    BODY* result = nullptr;
    if (entities && entities->items) {
        std::vector<BODY*> bodies;
        std::vector<FACE*> faces;
        std::vector<EDGE*> edges;
        for (int i = 0; i < entities->count; ++i) {
            ENTITY* e = entities->items[i];
            if (!e) continue;
            switch (e->identity(1)) {
            case BODY_TYPE: bodies.push_back(static_cast<BODY*>(e)); break;
            case FACE_TYPE: faces.push_back(static_cast<FACE*>(e)); break;
            case EDGE_TYPE: edges.push_back(static_cast<EDGE*>(e)); break;
            default: break;
            }
        }
        aci_KernelBracket bracket(aci_KernelBracket::Modify);
        bracket.Run([&](outcome& o) {
            // The first body collects everything else. With two bodies, three faces and one edge,
            // the second body is combined into the first, the faces are added to it, and a wire
            // made from the edge is combined last. A failed step stops those after it.
            BODY* into = bodies.empty() ? nullptr : bodies[0];
            for (std::size_t i = 1; i < bodies.size() && o.ok(); ++i) o = api_combine_body(bodies[i], into);
            if (o.ok() && !faces.empty()) {
                BODY* made = nullptr;
                o = api_mk_by_faces(into, static_cast<int>(faces.size()), faces.data(), made);
                if (o.ok() && !into) into = made;
            }
            if (o.ok() && !edges.empty()) {
                BODY* wire = nullptr;
                o = api_make_ewire(static_cast<int>(edges.size()), edges.data(), wire);
                if (o.ok() && into && wire) o = api_combine_body(wire, into);
                else if (o.ok()) into = wire;
            }
            if (o.ok()) result = into;
        });
        if (bracket.Failed()) result = nullptr;
    }
    // The status is 0 even when a step failed or the list held nothing usable; the caller must
    // check for a null body here.
    if (body) body->body = result;
    return 0;
}

int cax_MakeWireBody(cax_ENTITY_LIST* edges, cax_BODY* body) {
    aci_CallFrame frame;
    if (!edges || !edges->items || edges->count <= 0) return 1;
    ENTITY_LIST list;
    for (int i = 0; i < edges->count; ++i) list.add(edges->items[i], false);
    BODY* made = nullptr;
    // Unlike cax_Make_SingleBody, a failure is reported as status 1 and the caller's handle keeps
    // its old body.
    if (!aci_Wire::MakeWireBody(list, made) || !made) return 1;
    if (body) body->body = made;
    return 0;
}
