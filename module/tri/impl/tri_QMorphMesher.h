#pragma once
// The QMorph quadrilateral mesher: a triangle mesh refiner whose background mesh is a
// tri_QMorphMesh, which turns the triangle mesh of a face into quads (all quads, or quad-dominant)
// by advancing fronts from the boundary loops and segment chains, each step turning triangles
// next to the best front edge into one quad; then the smoother cleans up and smooths.
//
// A quad is a pair of partner triangles (tri_QMorphElemInfo); the caller reads the packed mesh
// through ComputeMappingsForMeshPacking, ElemConnect and NodeCoord.
//
// Use: construct, Initialize (the refiner's), QMorph, optionally GlobalSmooth and
// SmoothAndCleanup, then read the result. Fronts exist only during QMorph. The mesher's state is
// its own: several meshers may exist at once.
//
// The operations live in tri_QMorphMesher.cpp (driver, overrides, construction, node operations,
// front table, packing, assertion), tri_QMorphMesherQuads.cpp (building quads and triangles),
// tri_QMorphMesherQueries.cpp (valency, angles, quad checks, the packed connectivity) and
// tri_QMorphPicture.cpp (the PostScript debug picture).
//
// What the mesher calls of tri_QMorphSmoother: tri_QMorphSmoother(tri_QMorphMesher*), its
// destructor, SetSmoothingMethod(int), SmoothingMethod(), GlobalSmooth(int, double, int),
// SmoothAndCleanup(), SmoothAroundElement(int, bool), SmoothNode(int, bool) -> double.
#include <vector>

#include "app/omu/omu_Varray.h"
#include "tri/impl/tri_MeshRefiner.h"
#include "tri/impl/tri_QMorphFront.h"
#include "tri/impl/tri_QMorphMesh.h"

class tri_QMorphSmoother;

class tri_QMorphMesher : public tri_MeshRefiner {
public:
    // Debug flag 824: a negative value -L gives the refiner and the mesher both L; a positive one
    // is the mesher's level only (the refiner's becomes 0).
    tri_QMorphMesher();
    ~tri_QMorphMesher() override;

    // --- the refiner's virtual operations, kept consistent with quads and front edges
    bool ConstrainedElemEdge(int elem, int side) const override;
    int InsertPoint(const gsl_Point* p, int elem, double size, bool fixed) override;
    // Lone triangles first (0 up, slot order), then the quads (one number each, in the order of
    // their lower slot).
    void ComputeMappingsForMeshPacking(int* nodeMap, int* elemMap) const override;
    bool Swap(int elemA, int elemB, int side, tri_swap_criterion criterion) override;
    bool MoveInteriorNode(int node, const gsl_Point* p) override;
    bgm_TriMesh* CreateMesh(btr_Mesh* mesh, bool planar) override;

    // --- driver
    // Meshes the face; false when the set-up fails, the advance runs past its limit or a jump
    // start gives up (the quads made so far stay).
    bool QMorph(bool trianglesAllowed);
    void GlobalSmooth(int type, double tolerance, int passes);
    void SmoothAndCleanup(bool trianglesAllowed);

    // Steps of QMorph, open for callers that drive the advance themselves: the fronts on every
    // boundary loop and segment chain (false, no front kept, when that fails), and the jump start
    // when no front offers an edge (false: give up).
    bool SetUpFronts();
    bool JumpStart();
    // The advance loop's iteration limit for a mesh of that many triangles.
    static int IterationLimit(int triangles) { return triangles > 1000 ? 2 * triangles : 2000; }

    // --- quads and triangles from corner nodes
    // The quad c0 -> c1 -> c2 -> c3 from the triangles inside it; one of its triangles or -1.
    int ConstructQuad(const int corners[4]);
    // Pairs two neighbours across a side not constrained for the mesher.
    bool ConstructQuad(int elemA, int elemB);
    int ConstructTriangle(const int corners[3]);
    bool RemoveQuad(int elem);

    // --- node operations
    // A new node on the side of elem at fraction t (strictly inside), the side then swapped;
    // -1 when refused.
    int InsertNodeOnEdge(int elem, int side, double t, bool optimize);
    bool CollapseFrontNode(int node, int target);
    bool DeleteFourValentFrontNode(int node);
    double SmoothNode(int node, bool check);
    void SmoothAroundElement(int elem, bool check);

    // --- packed result (NodeCoord is the refiner's)
    bool ElemConnect(int elem, int* corners) const;
    bool ElemConnect(int elem, int* corners, int node, int& position) const;

    // --- front table
    // A new front (the first free entry, else appended); its index.
    int NewFront();
    void DeleteFront(int index);
    void DeleteAllFronts();
    bool SelectFront();
    int FrontEdgeCount(int index) const;
    // The front in that table entry, null for an empty entry or an index outside the table.
    tri_QMorphFront* Front(int index) const;
    int FrontTableLength() const { return m_Fronts.length(); }
    int CurrentFront() const { return m_CurrentFront; }
    int NumFronts() const { return m_NumFronts; }
    int NumQuads() const { return m_NumQuads; }
    // Raises (lowers) the quad count by delta, for operations that pair or unpair directly.
    void AddQuads(int delta) { m_NumQuads += delta; }
    int NumTriangles() const { return NumElements() - 2 * m_NumQuads; }
    bool TrianglesAllowed() const { return m_TrianglesAllowed; }
    void SetTrianglesAllowed(bool allowed) { m_TrianglesAllowed = allowed; }
    int DesperationLevel() const { return m_Desperation; }
    void SetDesperationLevel(int level) { m_Desperation = level; }
    tri_QMorphSmoother* Smoother() const { return m_Smoother; }
    int QMorphDebug() const { return m_QDebug; }
    void SetQMorphDebug(int level) { m_QDebug = level; }

    tri_QMorphMesh* QMesh() const { return static_cast<tri_QMorphMesh*>(m_Mesh); }
    // The QMorph record of an element, null for an empty slot or an index outside the table.
    tri_QMorphElemInfo* QElemInfo(int elem) const;

    // --- queries
    int QuadValency(int node) const;
    double SectorAngle(int a, int b, int c, bool reverse) const;
    double OpenAngle(int a, int b, int c, int d) const;
    double QuadCornerAngle(int elem, int corner) const;
    double MaxQuadAngle(int elem) const;
    void QuadAngles(int elemA, int elemB, double out[4]) const;
    double FrontSideLength(int elem, int side) const;
    bool CheckQuadElement(int elem) const;
    int FindUnfrontedEdgeNode(int start) const;
    bool NextBoundaryNode(int& node, int& elem, int& side) const;

    // --- assertion, interrupt, picture
    // Throws mut_MesException (after the "fatal.ps" picture when debugging) unless condition.
    void QMorphAssert(bool condition, const char* path = nullptr) const;
    bool QMorphInterruptCheck(bool throwIt) const;
    // The debug picture; null path means "mesh.ps".
    void WritePostScript(const char* path) const;

private:
    // Triangles reachable from start without crossing a side between consecutive corners, with
    // the non-corner nodes; false when a crossed side holds a front edge or such a node is fixed.
    bool CollectRegion(int start, const int* corners, int numCorners, std::vector<int>& elems,
                       std::vector<int>& nodes) const;
    void DeleteRegion(const std::vector<int>& elems, size_t keep, const std::vector<int>& nodes);

    omu_ObjVarray<tri_QMorphFront> m_Fronts;
    int m_CurrentFront = -1;
    int m_NumFronts = 0;
    int m_NumQuads = 0;
    int m_Desperation = 0;
    bool m_TrianglesAllowed = false;
    tri_QMorphSmoother* m_Smoother = nullptr;
    int m_QDebug = 0;
};
