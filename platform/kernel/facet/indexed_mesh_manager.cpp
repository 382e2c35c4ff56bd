/*
 * Collects the faceter's per-face output into an INDEXED_MESH and leaves it attached to the face.
 * begin_mesh_output opens a mesh, the announce and start calls append to it, and end_mesh_output
 * moves it to the face's attribute, where get_indexed_mesh finds it. mesh_ is the shared state:
 * while it is null the building calls do nothing.
 */
#include "kernel/facet/indexed_mesh_manager.h"

#include <cstdint>

#include "kernel/facet/facet_attribs.h"
#include "kernel/topology.h"

MESH_MANAGER::~MESH_MANAGER() = default;

// --- INDEXED_MESH
int INDEXED_MESH::polygon_node_count(int p) const {
    // Polygons lie back to back in poly_nodes_, so each ends where the next one starts and the
    // last at the end of the array. With starts 0 and 3 and six stored nodes, polygon 1 has 6 - 3
    // = 3.
    const int end = (p + 1 < polygon_count()) ? poly_start_[p + 1] : static_cast<int>(poly_nodes_.size());
    return end - poly_start_[p];
}

void INDEXED_MESH::reserve(int nnode, int npoly, int npolynode) {
    if (nnode > 0) nodes_.reserve(nnode);
    if (npoly > 0) poly_start_.reserve(npoly);
    if (npolynode > 0) poly_nodes_.reserve(npolynode);
}

int INDEXED_MESH::add_node(const SPAposition& X, const SPApar_pos& uv, const SPAunit_vector& N) {
    nodes_.push_back(node{X, uv, N});
    return node_count() - 1;
}

// Must precede the polygon's nodes, because the start recorded is the current end of poly_nodes_.
void INDEXED_MESH::start_polygon() { poly_start_.push_back(static_cast<int>(poly_nodes_.size())); }

void INDEXED_MESH::add_polygon_node(int inode) { poly_nodes_.push_back(inode); }

// --- INDEXED_MESH_MANAGER
INDEXED_MESH_MANAGER::~INDEXED_MESH_MANAGER() { delete mesh_; }

void INDEXED_MESH_MANAGER::begin_mesh_output(ENTITY* face, ENTITY*, ENTITY*) {
    // Drops a mesh whose end_mesh_output never came.
    delete mesh_;
    mesh_ = new INDEXED_MESH;
    face_ = face;
}

void INDEXED_MESH_MANAGER::announce_counts(int npoly, int nnode, int npolynode) {
    if (mesh_) mesh_->reserve(nnode, npoly, npolynode);
}

void* INDEXED_MESH_MANAGER::announce_indexed_node(int inode, const SPApar_pos& uv, const SPAposition& X,
                                                  const SPAunit_vector& N) {
    if (!mesh_) return nullptr;
    const int i = mesh_->add_node(X, uv, N);
    // The id is the node's index in mesh_ itself, not inode, packed into a pointer;
    // announce_indexed_polynode unpacks it. Index 0 becomes nullptr, which is a valid id here.
    return reinterpret_cast<void*>(static_cast<std::intptr_t>(i));
}

void INDEXED_MESH_MANAGER::start_indexed_polygon(int, int, int) {
    if (mesh_) mesh_->start_polygon();
}

void INDEXED_MESH_MANAGER::announce_indexed_polynode(ENTITY*, int, int, void* id, const double&, const SPApar_pos&,
                                                     const SPAposition&, const SPAunit_vector&) {
    if (mesh_) mesh_->add_polygon_node(static_cast<int>(reinterpret_cast<std::intptr_t>(id)));
}

void INDEXED_MESH_MANAGER::end_mesh_output(ENTITY* face, ENTITY*, ENTITY*) {
    // The mesh is kept only when the closing call names the face that opened it.
    if (!mesh_ || face != face_ || !is_FACE(face)) {
        delete mesh_;
        mesh_ = nullptr;
        return;
    }
    INDEXED_MESH* m = mesh_;
    // Cleared at the hand-over, so neither the destructor nor the next begin_mesh_output deletes a
    // mesh the face now holds.
    mesh_ = nullptr;
    ATTRIB* a = find_leaf_attrib(face, ATTRIB_EYE_ATTACHED_MESH::id());
    if (a)
        static_cast<ATTRIB_EYE_ATTACHED_MESH*>(a)->set_mesh(m);
    else
        new ATTRIB_EYE_ATTACHED_MESH(face, m);
}

INDEXED_MESH* get_indexed_mesh(const FACE* face) {
    if (!face) return nullptr;
    ATTRIB* a = find_leaf_attrib(face, ATTRIB_EYE_ATTACHED_MESH::id());
    return a ? static_cast<ATTRIB_EYE_ATTACHED_MESH*>(a)->mesh() : nullptr;
}
