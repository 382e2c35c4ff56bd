#pragma once
// INDEXED_MESH_MANAGER: the kernel's own mesh manager. It takes the per-face indexed protocol and
// attaches to every faceted face its INDEXED_MESH (nodes with positions, parameters and normals;
// polygons as node indices), replacing the face's previous one. The meshes stay on the faces
// (ATTRIB_EYE_ATTACHED_MESH) until api_delete_entity_facets removes them or the face is split or
// merged.

#include <vector>

#include "kernel/facet/mesh_manager.h"

class INDEXED_MESH : public ACIS_OBJECT {
public:
    struct node {
        SPAposition X;
        SPApar_pos uv;
        SPAunit_vector N;
    };
    int node_count() const { return static_cast<int>(nodes_.size()); }
    int polygon_count() const { return static_cast<int>(poly_start_.size()); }
    const node& get_node(int i) const { return nodes_[i]; }
    // Nodes of polygon p.
    int polygon_node_count(int p) const;
    int polygon_node(int p, int i) const { return poly_nodes_[poly_start_[p] + i]; }

    // Building.
    void reserve(int nnode, int npoly, int npolynode);
    int add_node(const SPAposition& X, const SPApar_pos& uv, const SPAunit_vector& N);
    void start_polygon();
    void add_polygon_node(int inode);

private:
    std::vector<node> nodes_;
    std::vector<int> poly_start_;
    std::vector<int> poly_nodes_;
};

class INDEXED_MESH_MANAGER : public MESH_MANAGER {
public:
    INDEXED_MESH_MANAGER() = default;
    ~INDEXED_MESH_MANAGER() override;

    logical need_indexed_polygons() override { return TRUE; }
    void begin_mesh_output(ENTITY* face, ENTITY* app_ref, ENTITY* format) override;
    void announce_counts(int npoly, int nnode, int npolynode) override;
    void* announce_indexed_node(int inode, const SPApar_pos& uv, const SPAposition& X,
                                const SPAunit_vector& N) override;
    void start_indexed_polygon(int ipoly, int npolynode, int ishare) override;
    void announce_indexed_polynode(ENTITY* E, int ipoly, int i, void* id, const double& edge_tpar,
                                   const SPApar_pos& uv, const SPAposition& X, const SPAunit_vector& N) override;
    void end_mesh_output(ENTITY* face, ENTITY* app_ref, ENTITY* format) override;

private:
    ENTITY* face_ = nullptr;
    INDEXED_MESH* mesh_ = nullptr;
};

// The mesh attached to a face by an INDEXED_MESH_MANAGER (null when none).
INDEXED_MESH* get_indexed_mesh(const FACE* face);
