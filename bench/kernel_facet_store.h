#pragma once
// What the faceting benchmarks share: a display consumer's store of positions and triangles, the
// mesh manager that fills it through the kernel layer's global indexed protocol, and Open
// CASCADE's BRepMesh called directly with its triangulation read out into the same store.

#include <cstdint>
#include <vector>

#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <IMeshTools_Parameters.hxx>
#include <Poly_Triangulation.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include "kernel/facet/facet_api.h"

namespace bench_facet {

// What a display consumer keeps: positions and triangles.
struct store {
    std::vector<float> xyz;
    std::vector<int> tri;
    void clear() {
        xyz.clear();
        tri.clear();
    }
};

class store_manager : public GLOBAL_MESH_MANAGER {
public:
    explicit store_manager(store& s) : s_(s) {}
    logical need_precount_of_global_indexed_polygons() override { return TRUE; }
    void announce_counts(int npoly, int nnode, int) override {
        s_.xyz.reserve(3 * nnode);
        s_.tri.reserve(3 * npoly);
    }
    void* announce_global_node(int inode, VERTEX*, const SPAposition& X) override { return add(X); }
    void* announce_global_node(int inode, EDGE*, const SPAposition& X, double) override { return add(X); }
    void* announce_global_node(int inode, FACE*, const SPAposition& X, const SPApar_pos&) override { return add(X); }
    void announce_indexed_polynode(int, int, void* pnode) override {
        s_.tri.push_back(static_cast<int>(reinterpret_cast<std::intptr_t>(pnode)));
    }

private:
    void* add(const SPAposition& X) {
        const auto id = static_cast<std::intptr_t>(s_.xyz.size() / 3);
        s_.xyz.push_back(static_cast<float>(X.x()));
        s_.xyz.push_back(static_cast<float>(X.y()));
        s_.xyz.push_back(static_cast<float>(X.z()));
        return reinterpret_cast<void*>(id);
    }
    store& s_;
};

// BRepMesh with the given parameters on a shape, its triangulation read out into the store.
inline void mesh_direct(const TopoDS_Shape& shape, store& s, double deflection, double angle_deg) {
    s.clear();
    BRepTools::Clean(shape);
    IMeshTools_Parameters p;
    p.Deflection = deflection;
    p.Angle = angle_deg * 3.141592653589793 / 180.0;
    p.InParallel = Standard_False;
    BRepMesh_IncrementalMesh mesh(shape, p);
    for (TopExp_Explorer ex(shape, TopAbs_FACE); ex.More(); ex.Next()) {
        TopLoc_Location loc;
        Handle(Poly_Triangulation) T = BRep_Tool::Triangulation(TopoDS::Face(ex.Current()), loc);
        if (T.IsNull()) continue;
        const int base = static_cast<int>(s.xyz.size() / 3);
        s.xyz.reserve(s.xyz.size() + 3 * T->NbNodes());
        for (int i = 1; i <= T->NbNodes(); ++i) {
            const gp_Pnt P = T->Node(i).Transformed(loc.Transformation());
            s.xyz.push_back(static_cast<float>(P.X()));
            s.xyz.push_back(static_cast<float>(P.Y()));
            s.xyz.push_back(static_cast<float>(P.Z()));
        }
        for (int i = 1; i <= T->NbTriangles(); ++i) {
            int a, b, c;
            T->Triangle(i).Get(a, b, c);
            s.tri.push_back(base + a - 1);
            s.tri.push_back(base + b - 1);
            s.tri.push_back(base + c - 1);
        }
    }
}

}  // namespace bench_facet
