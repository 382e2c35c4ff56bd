/*
 * Collects nodes, triangles, faces and counts in public vectors that a test can read afterwards. A
 * face output opens, its nodes are numbered on from those of the faces before, and triangles refer
 * back to nodes by the handle returned for each. A broken rule adds a string to the error list and
 * recording goes on, so the list has to be checked for the rules to count. Two helpers build
 * refinements and swap the installed manager for a scope.
 */
#pragma once
// A recording mesh manager for the faceter's tests: keeps every announcement of the global
// indexed protocol and checks its order as it goes.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "kernel/facet/facet_api.h"
#include "kernel/topology.h"

struct recorded_node {
    int kind;   // 0 vertex, 1 edge, 2 face
    ENTITY* ent;
    SPAposition X;
    double t;
    SPApar_pos uv;
    int face;   // index of the face output it was announced in
};

class recording_manager : public GLOBAL_MESH_MANAGER {
public:
    explicit recording_manager(bool precount = true) : precount_(precount) {}
    logical need_precount_of_global_indexed_polygons() override { return precount_; }
    logical need_duplicate_indexed_nodes_on_surface_seams() override { return FALSE; }

    void announce_counts(int npoly, int nnode, int npolynode) override {
        counts.push_back({npoly, nnode, npolynode});
        // Nodes may precede the counts only when no precount was asked for.
        if (!nodes.empty() && precount_) errors.push_back("counts after nodes");
    }
    void begin_global_mesh_output(ENTITY* face) override {
        if (in_face_) errors.push_back("nested face output");
        in_face_ = true;
        faces.push_back(static_cast<FACE*>(face));
    }
    void save_global_mesh_output(ENTITY* face) override {
        // While a face is open the face list has at least one entry, so the first test also guards
        // back() against an empty list.
        if (!in_face_ || face != faces.back()) errors.push_back("save without begin");
        in_face_ = false;
    }
    void* announce_global_node(int inode, VERTEX* v, const SPAposition& X) override {
        return add(inode, 0, v, X, 0.0, SPApar_pos());
    }
    void* announce_global_node(int inode, EDGE* e, const SPAposition& X, double t) override {
        return add(inode, 1, e, X, t, SPApar_pos());
    }
    void* announce_global_node(int inode, FACE* f, const SPAposition& X, const SPApar_pos& uv) override {
        return add(inode, 2, f, X, 0.0, uv);
    }
    void start_indexed_polygon(int ipoly, int npolynode, int ishare) override {
        if (npolynode != 3) errors.push_back("polygon not a triangle");
        cur_.clear();
    }
    void announce_indexed_polynode(int ipoly, int i, void* pnode) override {
        // Handles are one more than the node index: handle 1 gives id 0, and a null handle gives
        // -1, which is reported. The id is stored even when it is bad, so look at the errors
        // before indexing nodes with tris.
        const auto id = reinterpret_cast<std::intptr_t>(pnode) - 1;
        if (id < 0 || id >= static_cast<std::intptr_t>(nodes.size())) errors.push_back("unknown node id");
        cur_.push_back(static_cast<int>(id));
    }
    void end_indexed_polygon(int ipoly) override {
        if (cur_.size() != 3) {
            errors.push_back("polygon without 3 nodes");
            return;
        }
        tris.push_back({cur_[0], cur_[1], cur_[2]});
        tri_face.push_back(static_cast<int>(faces.size()) - 1);
    }

    std::vector<recorded_node> nodes;
    std::vector<std::array<int, 3>> tris;
    std::vector<int> tri_face;
    std::vector<FACE*> faces;
    std::vector<std::array<int, 3>> counts;
    std::vector<std::string> errors;

private:
    void* add(int inode, int kind, ENTITY* ent, const SPAposition& X, double t, const SPApar_pos& uv) {
        if (!in_face_) errors.push_back("node outside face output");
        if (inode != static_cast<int>(nodes.size())) errors.push_back("node numbers not consecutive");
        nodes.push_back({kind, ent, X, t, uv, static_cast<int>(faces.size()) - 1});
        // The size after the push is the index plus one, so the first node's handle is 1 and not
        // null.
        return reinterpret_cast<void*>(static_cast<std::intptr_t>(nodes.size()));
    }
    bool precount_;
    bool in_face_ = false;
    std::vector<int> cur_;
};

// A new refinement of the tolerances and longest side (0: none).
inline REFINEMENT* make_ref(double surface_tol, double normal_tol, double max_len) {
    REFINEMENT* r = nullptr;
    EXPECT_TRUE(api_create_refinement(r).ok());
    r->set_surface_tol(surface_tol);
    r->set_normal_tol(normal_tol);
    r->set_max_edge_length(max_len);
    return r;
}

// Installs a manager for the scope and puts the previous one back.
class manager_scope {
public:
    explicit manager_scope(MESH_MANAGER* mm) {
        // The previous manager must be read before the new one is set, or the destructor would
        // reinstall mm.
        api_get_mesh_manager(prev_);
        api_set_mesh_manager(mm);
    }
    ~manager_scope() { api_set_mesh_manager(prev_); }

private:
    MESH_MANAGER* prev_ = nullptr;
};
