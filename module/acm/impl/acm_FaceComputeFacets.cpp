// Faceting of a list of faces into one display mesh with a temporary facet manager.
#include <vector>

#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_Face.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_Util.h"
#include "acm/impl/acm_Face.h"
#include "acm/impl/acm_FacetManager.h"
#include "cax/impl/cax_BBox.h"
#include "kernel/entity_list.h"
#include "kernel/facet/facet_api.h"
#include "kernel/facet/facet_attribs.h"
#include "kernel/facet/refinement.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/topology.h"

namespace {

// Puts the earlier manager back when left without Restore (a kernel error included).
class ManagerSwap {
public:
    explicit ManagerSwap(MESH_MANAGER* previous) : m_previous(previous) {}
    ~ManagerSwap() {
        if (!m_restored) (void)api_set_mesh_manager(m_previous);
    }
    bool Restore() {
        // Set before the call, so a restore that fails is reported once by the caller and not
        // tried again by the destructor.
        m_restored = true;
        return api_set_mesh_manager(m_previous).ok();
    }

private:
    MESH_MANAGER* m_previous;
    bool m_restored = false;
};

bool IsPlanarFace(const FACE* f) { return f->geometry() && f->geometry()->identity(2) == PLANE_TYPE; }

// Turns a type and a size into refinement settings. A planar face gets at most an edge length
// limit; on other faces types 1 and 2 limit the edge length, 3 and 4 the surface tolerance and 5
// the grid aspect ratio. With size 6, type 1 limits edges to 12 on a plane and to 6 elsewhere,
// while type 4 gives 3 on a plane and a surface tolerance of 0.18 elsewhere.
void SetUp(REFINEMENT* ref, FACE* face, int type, double size) {
    ref->set_triang_mode(1);
    ref->set_max_grid_lines(500);
    if (IsPlanarFace(face)) {
        ref->set_grid_aspect_ratio(0.0);
        // Without a positive size a plane gets no edge limit at all; the size taken from the box
        // below serves the other faces only.
        if (size <= 0.0) return;
        // Indexed by type: size 4 gives 8 for types 1 and 2, then 4, 2 and 0 for types 3, 4 and 5.
        // The test below guards the upper end of the table; the callers turn away types below 1,
        // which guards the lower end.
        const double edge[] = {0.0, 2 * size, 2 * size, size, 0.5 * size, 0.0};
        if (type <= 5) ref->set_max_edge_length(edge[type]);
        return;
    }
    double s = size;
    if (s <= 0.0) {
        cax_BBox box{0, 0, 0, 0, 0, 0};
        aci_Face::GetBBox(face, &box);
        // A box diagonal of 40 gives s = 2, so type 2 limits edges to about 0.67 and type 3 sets a
        // tolerance of 0.2.
        s = cax_BBox_Size(box) / 20.0;
    }
    switch (type) {
        case 1: ref->set_max_edge_length(s); break;
        case 2: ref->set_max_edge_length(s / 3.0); break;
        case 3: ref->set_surface_tol(0.1 * s); break;
        case 4: ref->set_surface_tol(0.03 * s); break;
        case 5: ref->set_grid_aspect_ratio(3.0); break;
        default: break;
    }
}

void LosePointLists(ENTITY* e) {
    ATTRIB* a = find_attrib(e, ATTRIB_EYE_TYPE, ATTRIB_EYE_POINTLIST_HEADER_TYPE);
    while (a) {
        // The next attribute is looked up before this one is lost, since the search steps on from
        // a live attribute.
        ATTRIB* next = find_next_attrib(a, ATTRIB_EYE_TYPE, ATTRIB_EYE_POINTLIST_HEADER_TYPE);
        a->lose();
        a = next;
    }
}

// The faceter's cached point lists of every vertex and edge under the entity.
void RemovePointLists(ENTITY* owner) {
    ENTITY_LIST vertices, edges;
    api_get_vertices(owner, vertices);
    api_get_edges(owner, edges);
    for (ENTITY* v : vertices) LosePointLists(v);
    for (ENTITY* e : edges) LosePointLists(e);
}

}  // namespace

namespace {

// The faces faceted by a temporary manager of the mode, face i with the refinement of types[i]
// (one type for all when types has one entry); with firstTriangle, each face's first triangle in
// the list's order. See acm_Face::ComputeFacets_NON_CONST for the outcomes.
bool Facet(const ENTITY_LIST& faces, const std::vector<int>& types, int mode, double size, cax_DisplayMesh** out,
           std::vector<int>* firstTriangle) {
    if (out) *out = nullptr;
    if (firstTriangle) firstTriangle->clear();
    // Lives outside the bracket's function so that a mesh already taken from the manager can still
    // be deleted when the bracket ends in failure. The early returns inside store an error and
    // leave it null, and the function then answers true; only a failed bracket answers false.
    cax_DisplayMesh* mesh = nullptr;
    aci_KernelBracket bracket(aci_KernelBracket::Modify);
    bracket.Run([&](outcome&) {
        MESH_MANAGER* previous = nullptr;
        if (!api_get_mesh_manager(previous).ok()) {
            aci_StoreErrorMessage("Failed to get mesh manager");
            return;
        }
        acm_FacetManager local(mode);
        const outcome installed = api_set_mesh_manager(&local);
        if (!installed.ok()) {
            aci_StoreAcisError(installed.error_number());
            return;
        }
        ManagerSwap swap(previous);   // left before `local` goes
        int index = 0;
        for (ENTITY* e : faces) {
            const int type = types[types.size() == 1 ? 0 : static_cast<std::size_t>(index)];
            // Counted before the skip below, so types stay matched to list positions even when an
            // entry is null or not a face.
            ++index;
            if (!e || !is_FACE(e)) continue;
            FACE* face = static_cast<FACE*>(e);
            REFINEMENT* ref = nullptr;
            const outcome created = api_create_refinement(ref);
            if (!created.ok() || !ref) {
                aci_StoreAcisError(created.error_number());
                return;
            }
            SetUp(ref, face, type, size);
            if (!api_set_entity_refinement(face, ref, FALSE).ok()) {
                aci_StoreErrorMessage("Failed to set face refinement");
                return;
            }
        }
        outcome faceted;
        if (faces.iteration_count() == 1) {
            faceted = api_facet_entity(faces[0]);
        } else {
            // The first face's body stands for the whole list, so in a run of several faces the
            // first entry must be a face that leads to the body they share.
            BODY* body = aci_GetOwningBody(faces[0]);
            // Points cached by an earlier faceting are dropped across the whole body, so that this
            // run divides the edges by the refinements just set. Those left on the listed faces
            // are dropped again afterwards.
            RemovePointLists(body);
            // The kernel call takes a pointer to a list it may change, so it gets a copy of the
            // const one.
            ENTITY_LIST list = faces;
            faceted = api_facet_entities(body, &list);
            for (ENTITY* f : faces) RemovePointLists(f);
        }
        if (!faceted.ok()) {
            aci_StoreErrorMessage("Failed to facet entity");
            // Whatever was gathered before the failure still belongs to the manager; it is deleted
            // and the pointer cleared before the temporary manager is destroyed.
            cax_DisplayMesh_Delete(local.GetMesh());
            local.SetMesh(nullptr);
            return;
        }
        mesh = local.GetMesh();
        // Read while the temporary manager still exists; it is gone once this function returns.
        if (firstTriangle) *firstTriangle = local.FaceFirstTriangles();
        local.SetMesh(nullptr);
        if (mesh && !mesh->common) {   // counts the manager refused: no usable mesh
            cax_DisplayMesh_Delete(mesh);
            mesh = nullptr;
        }
        // A failed restore is only stored as an error: the mesh is complete by then and still goes
        // to the caller.
        if (!swap.Restore()) aci_StoreErrorMessage("Failed to restore mesh manager.");
    });
    aci_ReportApiFailure("acm_Face::ComputeFacets_NON_CONST", bracket.Result());
    // A kernel error can strike after the mesh was taken, for instance during the restore, so both
    // results are withdrawn here.
    if (bracket.Failed()) {
        cax_DisplayMesh_Delete(mesh);
        if (firstTriangle) firstTriangle->clear();
        return false;
    }
    if (out) *out = mesh;
    else cax_DisplayMesh_Delete(mesh);
    return true;
}

}  // namespace

bool acm_Face::ComputeFacets_NON_CONST(const ENTITY_LIST& faces, cax_DisplayMesh** out, int type, double size) {
    if (out) *out = nullptr;
    // An empty list has no body to facet in: nothing to do.
    if (type < 1 || faces.iteration_count() == 0) return true;
    // The type serves twice, as the single refinement type for all the faces and as the mode of
    // the temporary manager.
    return Facet(faces, {type}, type, size, out, nullptr);
}

bool acm_Face::ComputeFacetsTogether(const ENTITY_LIST& faces, const std::vector<int>& types, double size,
                                     cax_DisplayMesh** out, std::vector<int>& firstTriangle) {
    if (out) *out = nullptr;
    firstTriangle.clear();
    const int count = faces.iteration_count();
    // Types are matched to faces by position, so lists of different lengths are turned away, with
    // true and a null mesh.
    if (count == 0 || static_cast<int>(types.size()) != count) return true;
    for (int t : types)
        if (t < 1 || t > 5) return true;
    // Mode 1: the faceter's own node sharing joins the faces; merging by distance would also join
    // the two sides of a face narrower than its tolerance.
    cax_DisplayMesh* mesh = nullptr;
    const bool ran = Facet(faces, types, 1, size, &mesh, &firstTriangle);
    // A face announced twice or not at all would shift every face after it.
    bool ordered = static_cast<int>(firstTriangle.size()) == count;
    // Equal neighbours are allowed, since a face may have no triangles. Three faces with 10, 0 and
    // 5 triangles start at 0, 10 and 10, which passes; starts of 0, 12 and 8 mean another order
    // and the mesh is dropped.
    for (std::size_t i = 1; ordered && i < firstTriangle.size(); ++i) ordered = firstTriangle[i - 1] <= firstTriangle[i];
    // The order test comes first because it also proves the list is not empty, which back() needs.
    // The last start may equal the element count when the last face has no triangles.
    if (mesh && (!ordered || firstTriangle.back() > mesh->elementCount)) {
        cax_DisplayMesh_Delete(mesh);
        mesh = nullptr;
    }
    if (!mesh) firstTriangle.clear();
    if (out) *out = mesh;
    else cax_DisplayMesh_Delete(mesh);
    return ran;
}

void acm_Face::PremeshFacets(const ENTITY_LIST& faces, const std::vector<int>& types, const std::vector<double>& sizes) {
    // Meshing ahead needs more than one thread, and both vectors are read by list position, so
    // their lengths must match the list.
    if (api_facet_threads() <= 1 || types.size() != static_cast<std::size_t>(faces.iteration_count()) ||
        sizes.size() != types.size())
        return;
    aci_KernelBracket bracket(aci_KernelBracket::Modify);
    bracket.Run([&](outcome&) {
        // Each face refined as ComputeFacets_NON_CONST would refine it alone, meshed ahead, then
        // given back the refinement it had: until its turn the face is as it was.
        std::vector<std::pair<FACE*, refinement_ref>> before;
        int index = 0;
        for (ENTITY* e : faces) {
            const std::size_t i = static_cast<std::size_t>(index++);
            if (!e || !is_FACE(e) || types[i] < 1) continue;
            FACE* face = static_cast<FACE*>(e);
            REFINEMENT* own = nullptr;
            REFINEMENT* ref = nullptr;
            if (!api_get_entity_refinement(face, own, FALSE).ok() || !api_create_refinement(ref).ok() || !ref) continue;
            // Noted before the new refinement is set, so the loop at the end covers this face even
            // when setting it fails.
            before.emplace_back(face, refinement_ref(own));
            SetUp(ref, face, types[i], sizes[i]);
            // A refinement the face did not take has no other holder here, so it is discarded.
            if (!api_set_entity_refinement(face, ref, FALSE).ok()) ref->lose();
        }
        (void)api_facet_premesh(faces);
        // Must follow the premesh, which needs the new refinements in place. A face that had none
        // of its own gets null, which takes the temporary one off.
        for (auto& [face, own] : before) (void)api_set_entity_refinement(face, own.get(), FALSE);
    });
}

// Unlike PremeshFacets this changes no refinement, as GetFacets first facets a face with the
// settings it already has.
void acm_Face::PremeshDisplayFacets(const ENTITY_LIST& faces) {
    if (api_facet_threads() <= 1) return;
    aci_KernelBracket bracket(aci_KernelBracket::Modify);
    bracket.Run([&](outcome&) {
        // As GetFacets readies each face before its faceting.
        for (ENTITY* e : faces)
            if (e && is_FACE(e)) aci_Face::PrepareEdgeRanges(static_cast<FACE*>(e));
        (void)api_facet_premesh(faces);
    });
}

void acm_Face::DropPremeshedFacets() { api_facet_premesh_clear(); }

int cax_Face_ComputeFacets(cax_ENTITY_LIST* faces, cax_DisplayMesh** mesh, int type, double size) {
    aci_CallFrame frame;
    ENTITY_LIST list;
    Acis(faces, list);
    cax_DisplayMesh* m = nullptr;
    // The answer is dropped because the status is 0 in any case; a caller sees failure by the null
    // mesh.
    acm_Face::ComputeFacets_NON_CONST(list, &m, type, size);
    if (mesh) *mesh = m;
    else cax_DisplayMesh_Delete(m);
    return 0;
}

int cax_Face_ComputeFacetsTogether(cax_ENTITY_LIST* faces, const std::vector<int>& types, double size,
                                   cax_DisplayMesh** mesh, std::vector<int>& firstTriangle) {
    aci_CallFrame frame;
    ENTITY_LIST list;
    Acis(faces, list);
    cax_DisplayMesh* m = nullptr;
    acm_Face::ComputeFacetsTogether(list, types, size, &m, firstTriangle);
    if (mesh) *mesh = m;
    else cax_DisplayMesh_Delete(m);
    return 0;
}

void cax_Face_PremeshFacets(cax_ENTITY_LIST* faces, const std::vector<int>& types, const std::vector<double>& sizes) {
    aci_CallFrame frame;
    ENTITY_LIST list;
    Acis(faces, list);
    acm_Face::PremeshFacets(list, types, sizes);
}

void cax_Face_PremeshDisplayFacets(cax_ENTITY_LIST* faces) {
    aci_CallFrame frame;
    ENTITY_LIST list;
    Acis(faces, list);
    acm_Face::PremeshDisplayFacets(list);
}

void cax_Face_DropPremeshedFacets() { acm_Face::DropPremeshedFacets(); }

int cax_SetFacetThreads(int threads) { return api_set_facet_threads(threads).ok() ? 0 : 1; }
int cax_FacetThreads() { return api_facet_threads(); }
// Any non-zero value means keep, and the getter below gives it back as 1.
void cax_SetFacetKeepMeshes(int keep) { api_set_facet_keep_meshes(keep != 0); }
int cax_FacetKeepMeshes() { return api_facet_keep_meshes() ? 1 : 0; }
