/*
 * Makes the display mesh of one face by running the kernel's faceter while the module's facet
 * manager, fetched on first use and kept in a shared pointer, gathers the result. A faceting that
 * succeeds but yields no usable mesh is repeated once with the body's refinement lent to the face.
 * A failed first run, or a mesh obtained, is noted on the face through aci_Face, and the mesh
 * passes to the caller.
 */
#include "acm/impl/acm_Face.h"

#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_Face.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_Util.h"
#include "acm/impl/acm_FacetManager.h"
#include "kernel/facet/facet_api.h"
#include "kernel/topology.h"

namespace {

acm_FacetManager* g_manager = nullptr;
int g_calls = 0;

// One boundary-mode faceting of the face; the manager is left reset.
cax_Mesh* FacetOnce(FACE* face, outcome* result) {
    g_manager->SetBoundaryMode(true);
    *result = aci_InCallFrame([&] { return api_facet_entity(face); });
    cax_Mesh* mesh = g_manager->GetMesh();
    // The manager lets go of the mesh here, which leaves the returned pointer as the one that owns
    // it.
    g_manager->SetMesh(nullptr);
    g_manager->SetBoundaryMode(false);
    return mesh;
}

}  // namespace

int acm_Face::CallCount() { return g_calls; }

cax_DisplayMesh* acm_Face::GetFacets(ENTITY* entity) {
    if (!g_manager) {
        // Fetched once the module's manager is installed, then kept.
        MESH_MANAGER* mm = nullptr;
        if (!aci_InCallFrame([&] { return api_get_mesh_manager(mm); }).ok()) return nullptr;
        // The cast gives null for a manager of another class; the pointer then stays null and the
        // next call asks the kernel again.
        g_manager = dynamic_cast<acm_FacetManager*>(mm);
    }
    // Only the module's own manager builds display meshes.
    if (!g_manager || !entity || !is_FACE(entity)) return nullptr;
    FACE* face = static_cast<FACE*>(entity);
    aci_InCallFrame([&] { aci_Face::PrepareEdgeRanges(face); });
    ++g_calls;
    outcome result;
    cax_Mesh* mesh = FacetOnce(face, &result);
    if (!result.ok()) {
        aci_InCallFrame([&] { aci_Face::MarkFacetingAttempted(face, true); });
        cax_DisplayMesh_Delete(mesh);
        return nullptr;
    }
    if (mesh && !mesh->common) {
        // Refused counts: no usable mesh.
        cax_DisplayMesh_Delete(mesh);
        mesh = nullptr;
    }
    if (mesh) {
        aci_InCallFrame([&] { aci_Face::SetFacetingValid(face, mesh); });
        return mesh;
    }
    REFINEMENT* bodyRef = nullptr;
    outcome r = aci_InCallFrame([&] {
        outcome got = api_get_entity_refinement(aci_GetOwningBody(face), bodyRef, FALSE, AF_SURF_ALL);
        if (!got.ok()) return got;
        // Reached only with the body's refinement in hand, as a failed query returns its own
        // outcome first.
        return api_set_entity_refinement(face, bodyRef, FALSE);
    });
    if (!r.ok()) {
        aci_StoreErrorMessage("Failed to set face refinement");
        return nullptr;
    }
    mesh = FacetOnce(face, &result);
    // Taken off before the mesh is looked at, so the loan ends whether or not the second run gave
    // one.
    const outcome removed = aci_InCallFrame([&] { return api_set_entity_refinement(face, nullptr, FALSE); });
    if (mesh && !mesh->common) {
        cax_DisplayMesh_Delete(mesh);
        mesh = nullptr;
    }
    if (removed.ok() && mesh) aci_InCallFrame([&] { aci_Face::SetFacetingValid(face, mesh); });
    return mesh;
}

int cax_Face_GetFacets(cax_FACE* face, cax_DisplayMesh** mesh, int unused, cax_Point* unusedPoint) {
    aci_CallFrame frame;
    cax_DisplayMesh* m = face && Acis(face) ? acm_Face::GetFacets(Acis(face)) : nullptr;
    // A caller that gives no place for the mesh cannot free it, so it is deleted here.
    if (mesh) *mesh = m;
    else cax_DisplayMesh_Delete(m);
    return 0;
}
