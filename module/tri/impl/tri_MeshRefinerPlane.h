#pragma once
// Refinement in the plane z = 0 (the free mesher's virtual plane) over flat arrays: the class of
// tri_MeshRefinerPlane.cpp and tri_MeshRefinerPlaneRefine.cpp (not for use outside the module).
//
// RefineMesh's passes read and write the mesh through three objects a node or an element (the
// triangle mesh's node and element, the background mesh's information), each reached through an
// array of pointers: a step of a walk waits on two or three loads one after the other. Here the
// same passes run over a copy in two flat arrays, one record a node (place, size, parent element,
// type and fixed mark) and one an element (nodes, neighbours, segment sides, the active mark), and
// the result goes back into the mesh at the end (or, with the smoothing done over the arrays too,
// is handed out), in the same slots the passes on the mesh would have filled: the same tests in
// the same order on the same coordinates (tri_RefinerGeom.h's, the background mesh's side test,
// and one walk to a point's element and one nearby-node test for both stores), so that the mesh
// comes out the same to the last bit.
//
// It applies to the refiner and background mesh of their own classes only (a subclass's
// operations, such as QMorph's swaps, keep more than these arrays hold), with every node in the
// plane z = 0 and every segment a side of some element. An error in the passes (the fatal mesh
// error, the user's interrupt) leaves the mesh as it was before them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "tri/impl/tri_MeshRefiner.h"
#include "tri/impl/tri_RefinerGeom.h"

class tri_MeshRefiner::PlaneRefinement {
public:
    explicit PlaneRefinement(tri_MeshRefiner& r) : m_R(r) {}

    // The copy of the refiner's mesh; false where the flat passes do not apply.
    bool Load();
    void Refine(int maxIterations);
    // Refine, and with a size field or cap once more over every element.
    void RefineToField(int maxIterations);
    // SmoothAllInteriorNodes over the arrays.
    void Smooth();
    // Swaps under the Delaunay criterion at the sides of the elements with an angle below
    // `degrees`; the number of swaps.
    int MendThin(double degrees);
    // The passes' result into the mesh (the arrays are emptied as they go).
    void Store();
    // The passes' result handed out, the mesh untouched (the arrays emptied).
    void Handout(PlaneMesh& out);

private:
    using Node = PlaneNode;
    using Tri = PlaneElem;
    using V3 = tri_geom::V3;
    static constexpr std::uint8_t kSegment0 = Tri::kSegment0, kActive = Tri::kActive, kExists = Tri::kExists;

    bool Active(int e) const { return (m_T[static_cast<std::size_t>(e)].flags & kActive) != 0; }
    void SetActive(int e, bool on) {
        std::uint8_t& f = m_T[static_cast<std::size_t>(e)].flags;
        f = on ? f | kActive : f & ~kActive;
    }
    bool SegmentSide(const Tri& t, int k) const { return (t.flags & (kSegment0 << k)) != 0; }
    Tri& T(int e) { return m_T[static_cast<std::size_t>(e)]; }
    const Tri& T(int e) const { return m_T[static_cast<std::size_t>(e)]; }
    Node& N(int n) { return m_N[static_cast<std::size_t>(n)]; }
    const Node& N(int n) const { return m_N[static_cast<std::size_t>(n)]; }
    V3 P(int n) const { return {N(n).x, N(n).y, 0.0}; }
    // The size field's or cap's size at the middle of the side a-b; none without either. With
    // one the front steps down where it falls between its nodes (a bound set inside the face,
    // away from its boundary), not only as the nodes' own sizes reach it.
    double FieldAt(const Node& a, const Node& b) const {
        return m_R.BoundAt(gsl_Point(0.5 * (a.x + b.x), 0.5 * (a.y + b.y), 0.0));
    }

    // The Delaunay test in space, for the rare quadrilateral the plane's test leaves undecided
    // (a side of zero length): out of line, so that the swap's own path stays short.
    [[gnu::noinline]] bool SwapInSpace(int l, int f, int o, int h) const {
        return DelaunaySwapInSpace(P(l), P(f), P(o), P(h), true);
    }
    int Pos(int node, int e) const {
        const Tri& t = T(e);
        for (int k = 0; k < 3; ++k)
            if (t.n[k] == node) return k;
        m_R.UnexpectedMeshError(__LINE__);
    }
    int Side(int e, int adj) const {
        if (adj >= 0) {
            const Tri& t = T(e);
            for (int k = 0; k < 3; ++k)
                if (t.adj[k] == adj) return k;
        }
        m_R.UnexpectedMeshError(__LINE__);
    }
    void Touch(int e) {
        if (!m_Track) return;
        const auto i = static_cast<std::size_t>(e);
        if (i >= m_Listed.size()) m_Listed.resize(std::max(i + 1, 2 * m_Listed.size()), 0);
        if (m_Listed[i]) return;
        m_Listed[i] = 1;
        m_Touched.push_back(e);
    }
    void Unlist(int e) {
        if (static_cast<std::size_t>(e) < m_Listed.size()) m_Listed[static_cast<std::size_t>(e)] = 0;
    }

    int MarkActive(std::vector<int>& active);
    void Candidates(const std::vector<int>& active);
    bool TryInsert(const V3& p, int owner, int sideNode1, int sideNode2);
    int Locate(const V3& p, int start) const;
    bool TooCloseToNodes(const V3& p, int elem, double size, int sideNode1, int sideNode2) const;
    int Insert(const V3& p, int elem, double size);
    int OptimalByOppSwaps(int node);
    bool Swap(int elemA, int elemB, int side);

    tri_MeshRefiner& m_R;
    std::vector<Node> m_N;
    std::vector<Tri> m_T;
    int m_LoadedNodes = 0;
    int m_LoadedElems = 0;
    std::vector<int> m_Touched;
    std::vector<char> m_Listed;
    // Whether swaps record their elements for the next refinement iteration (not after it).
    bool m_Track = true;
    struct Candidate {
        V3 p;
        int owner, side1, side2;
    };
    std::vector<Candidate> m_Candidates;
};
