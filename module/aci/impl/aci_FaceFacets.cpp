// Faceting marks of faces, coedges and vertices, and the refinement that steers a face's
// faceting.
#include <algorithm>
#include <cmath>

#include "aci/impl/aci_AttribCleanup.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_Face.h"
#include "aci/impl/aci_ValidMesh.h"
#include "cax/impl/cax_BBox.h"
#include "cax/impl/cax_Util.h"
#include "kernel/cells/cellular_topology.h"
#include "kernel/entity_list.h"
#include "kernel/facet/facet_api.h"
#include "kernel/kernel_attribs.h"
#include "kernel/topology.h"

namespace {

// A mark that is no longer valid is treated like no mark at all, so the tests below need not tell
// the two apart.
aci_ValidMesh* MarkInUse(const ENTITY* entity) {
    aci_ValidMesh* mark = entity ? aci_ValidMesh::Find(entity) : nullptr;
    return mark && mark->Valid() ? mark : nullptr;
}

// Walks each loop until it is back at its first coedge, or at null for an open chain. The guard
// ends a damaged ring that never returns to its start. The next pointer is read after the call, so
// the function must not delete the coedge.
template <class F>
void ForEachFaceCoedge(const FACE* face, F&& f) {
    for (LOOP* loop = face->loop(); loop; loop = loop->next()) {
        COEDGE* first = loop->start();
        COEDGE* c = first;
        int guard = 0;
        while (c) {
            f(c);
            c = c->next();
            if (c == first || ++guard > 1000000) break;
        }
    }
}

// Declared ahead because TestBoundary and TestEntity call each other down the topology.
void* TestEntity(ENTITY* entity, int* state, bool* attempted);

// Folds a boundary entity's result into the caller's: false when the caller's result is spoilt.
bool TestBoundary(ENTITY* sub, int* state, bool* attempted) {
    int s = 0;
    bool a = false;
    TestEntity(sub, &s, &a);
    // A boundary entity without a usable mark makes the caller's state 0, whatever the caller's
    // own mark says.
    if (s == 0) {
        *state = 0;
        return false;
    }
    // State 1 spoils the caller only while no attempt is recorded; with an attempt the caller's
    // own result stands.
    if (s == 1 && !a) {
        *state = 1;
        *attempted = false;
        return false;
    }
    return true;
}

// Reads the entity's own mark and then goes down from cell to faces, coedges and vertices. One
// spoilt boundary entity is enough for a null result.
void* TestEntity(ENTITY* entity, int* state, bool* attempted) {
    void* mesh = nullptr;
    if (aci_ValidMesh* mark = MarkInUse(entity)) {
        *state = mark->FacetState();
        *attempted = mark->Attempted();
        // A 3D cell may go on without a mark, since its faces decide. It then reports state 2 with
        // a null mesh when they all pass.
        mesh = mark->FacetMesh();
    } else if (!entity || !is_CELL3D(entity)) {
        *state = 0;
        *attempted = false;
        return nullptr;
    }
    if (is_VERTEX(entity)) return mesh;
    if (is_COEDGE(entity)) {
        const COEDGE* c = static_cast<const COEDGE*>(entity);
        for (VERTEX* v : {c->start(), c->end()})
            if (!TestBoundary(v, state, attempted)) return nullptr;
        return mesh;
    }
    if (is_FACE(entity)) {
        bool ok = true;
        ForEachFaceCoedge(static_cast<FACE*>(entity), [&](COEDGE* c) {
            // The walk cannot be stopped from inside, so later coedges are skipped; testing them
            // could overwrite the state set by the first failure.
            if (ok) ok = TestBoundary(c, state, attempted);
        });
        return ok ? mesh : nullptr;
    }
    if (is_CELL3D(entity)) {
        for (CSHELL* sh = static_cast<CELL3D*>(entity)->cshell(); sh; sh = sh->next())
            for (CFACE* cf = sh->cface(); cf; cf = cf->next())
                if (!TestBoundary(cf->face(), state, attempted)) return nullptr;
        *state = 2;
        *attempted = true;
        return mesh;
    }
    return mesh;
}

// Removes every valid-mesh mark of the entity.
void RemoveMarks(ENTITY* entity) {
    if (entity) aci_DeleteEntityAttribs(entity, AttribWPJ::TypeNumber(), aci_ValidMesh::TypeNumber());
}

}  // namespace

// Judge by the state and not by the mesh alone: coedges marked through SetFacetingValid are meshed
// but carry a null mesh. Both outputs may be null.
void* aci_Face::FacetingIsValid(ENTITY* entity, int* state, bool* attempted) {
    int s = 0;
    bool a = false;
    void* mesh = TestEntity(entity, &s, &a);
    if (state) *state = s;
    if (attempted) *attempted = a;
    return mesh;
}

bool aci_Face::SetFacetingValid(ENTITY* entity, void* mesh) {
    if (!entity) return true;
    if (aci_ValidMesh* mark = aci_ValidMesh::Find(entity))
        mark->Set(mesh, aci_ValidMesh::kMeshed, true, true);
    else
        new aci_ValidMesh(entity, mesh, aci_ValidMesh::kMeshed, true, true);
    if (is_FACE(entity)) {
        // TestEntity gives the face state 0 as soon as one coedge has no mark, so the coedges are
        // marked along with it. A coedge already marked as meshed is left alone and keeps any mesh
        // it holds.
        ForEachFaceCoedge(static_cast<FACE*>(entity), [](COEDGE* c) {
            aci_ValidMesh* mark = aci_ValidMesh::Find(c);
            if (!mark)
                new aci_ValidMesh(c, nullptr, aci_ValidMesh::kMeshed, true, true);
            else if (!mark->Valid() || mark->FacetState() != aci_ValidMesh::kMeshed || !mark->Attempted())
                mark->Set(nullptr, aci_ValidMesh::kMeshed, true, true);
        });
    }
    return true;
}

aci_ValidMesh* aci_Face::MarkFacetingAttempted(ENTITY* entity, bool attempted) {
    if (!entity) return nullptr;
    aci_ValidMesh* mark = aci_ValidMesh::Find(entity);
    if (!mark) return new aci_ValidMesh(entity, nullptr, aci_ValidMesh::kFailed, attempted, true);
    // A mark out of use, or one already failed without a mesh, is returned as it is, and its
    // attempted flag does not change. Any other mark loses its mesh and becomes failed.
    if (!mark->Valid() || (!mark->FacetMesh() && mark->FacetState() == aci_ValidMesh::kFailed)) return mark;
    mark->Set(nullptr, aci_ValidMesh::kFailed, attempted, true);
    return mark;
}

void aci_Face::MarkFacetingAttemptedList(const ENTITY_LIST& list, bool attempted) {
    aci_InModifyBracket([&](outcome&) {
        // List members other than faces and coedges are passed over.
        for (ENTITY* e : list)
            if (e && (is_FACE(e) || e->identity(1) == COEDGE_TYPE)) MarkFacetingAttempted(e, attempted);
    });
}

void aci_Face::RecordFacetingAttempt(ENTITY* entity) {
    aci_InModifyBracket([&](outcome&) {
        // Only a mark in use is updated; an entity without one does not get one here.
        if (aci_ValidMesh* mark = MarkInUse(entity)) mark->SetAttempted(true);
    });
}

// Vertices are shared, so a neighbouring face that uses one of them also stops testing as valid,
// though its own marks remain.
void aci_Face::InvalidateMesh(FACE* face) {
    if (!face) return;
    RemoveMarks(face);
    ForEachFaceCoedge(face, [](COEDGE* c) {
        RemoveMarks(c);
        RemoveMarks(c->start());
        RemoveMarks(c->end());
    });
}

outcome aci_Face::SetRefinementTol(ENTITY* entity, const cax_BBox& box, double t, int m) {
    // A negative value in either argument is the request to take the refinement off the entity.
    if (t < 0 || m < 0) {
        outcome r = aci_InCallFrame([&] { return api_set_entity_refinement(entity, nullptr, TRUE); });
        aci_DeleteAttribs(entity, ATTRIB_EYE_TYPE, -1, true);
        return r;
    }
    REFINEMENT* ref = nullptr;
    outcome r = aci_InCallFrame([&] { return api_get_entity_refinement(entity, ref, FALSE, AF_SURF_ALL); });
    // Remembers who owns the refinement. One found on the entity is changed in place and must
    // survive a failure; one made here has to be discarded if the entity does not take it.
    const bool created = r.ok() && !ref;
    if (created) r = aci_InCallFrame([&] { return api_create_refinement(ref); });
    if (!r.ok() || !ref) return r;
    ref->set_triang_mode(1);
    const double s = cax_BBox_Size(box);
    // A tolerance of 15 ties the surface tolerance to the box: size 200 gives 0.2, and small boxes
    // are held at the fit tolerance.
    if (std::fabs(t - 15.0) < cax_Util_Get_LinTol()) {
        ref->set_normal_tol(t);
        ref->set_surface_tol(std::max(s * 0.001, cax_Util_Get_FitTol()));
    } else {
        ref->set_normal_tol(t);
        ref->set_max_grid_lines(100);
        // General settings come first and the mode then overrides some of them, so the order
        // matters. Mode 3 only raises the grid lines from 100 to 512; mode 4 also limits the edge
        // length, to 5 for a size of 200.
        ref->set_surface_tol(-1.0);
        if (m == 0) {
            ref->set_surface_tol(0.0);
        } else if (m == 3) {
            ref->set_max_grid_lines(512);
        } else if (m == 4) {
            ref->set_grid_mode(2);
            ref->set_max_edge_length(s / 40.0);
            ref->set_max_grid_lines(512);
        }
    }
    aci_DeleteAttribs(entity, ATTRIB_EYE_TYPE, -1, true);
    r = aci_InCallFrame([&] { return api_set_entity_refinement(entity, ref, FALSE); });
    // A refinement made here that the entity did not take (e.g. an entity of the wrong type).
    if (created && !r.ok()) ref->lose();
    return r;
}

void aci_Face::PrepareEdgeRanges(FACE* face) {
    if (!face) return;
    ENTITY_LIST coedges;
    GetCoedges(face, coedges);
    for (ENTITY* e : coedges) {
        EDGE* edge = static_cast<COEDGE*>(e)->edge();
        // Called for its effect on the edge, which works out its range on demand and keeps it; the
        // value itself is dropped.
        if (edge) (void)edge->param_range();
    }
}
