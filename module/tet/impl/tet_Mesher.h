#pragma once
// The interface of the tetrahedral mesher bridges. The caller builds a mesh record holding the
// boundary triangles of one region and their nodes, calls Generate, and reads the result as
// plain arrays. Output nodes are the input nodes (same indices) followed by interior nodes.
// Arrays returned through a reference come from the application allocator (mem_Malloc) and
// belong to the caller; each row of GetTriElems is a separate block of three ints.

#include <functional>

class bme_Mesh;
class omi_BlkBitVect;

// Work of the caller's run once in this process while the next bridge's meshing makes the
// tetrahedra in its worker process, once the bridge's quick check has shown the surface's
// triangles apart (tetkit::SetWhileMeshing): the caller's later work that does not wait on the
// tetrahedra, done where the process would only wait. What it throws is dropped. Whatever no
// meshing ran is cleared when the guard goes.
class tet_WhileMeshing {
public:
    explicit tet_WhileMeshing(std::function<void()> work);
    ~tet_WhileMeshing();
    tet_WhileMeshing(const tet_WhileMeshing&) = delete;
    tet_WhileMeshing& operator=(const tet_WhileMeshing&) = delete;
};

class tet_Mesher {
public:
    tet_Mesher();  // debug level from debug flag 825
    virtual ~tet_Mesher();
    tet_Mesher(const tet_Mesher&) = delete;
    tet_Mesher& operator=(const tet_Mesher&) = delete;

    // Meshes the region; true on success.
    virtual bool Generate(const bme_Mesh* mesh, bool singleVolume) = 0;
    virtual int NumNodes() const = 0;
    virtual int NumElems() const = 0;
    // Fills three caller arrays of NumNodes entries.
    virtual bool GetNodeCoords(float* x, float* y, float* z) const = 0;
    // Fills NumElems caller rows of four node indices.
    virtual bool GetConnectivity(int** rows) const = 0;
    // New rows of three node indices, one per boundary triangle no tetrahedron touches.
    virtual int GetTriElems(int**& rows) const = 0;
    // Per boundary triangle (numTriangles entries in each array) the tetrahedron on it and
    // that tetrahedron's face number; -1 for a triangle without one.
    virtual bool ComputeFaceCodes(int numTriangles, int* tets, signed char* codes) const = 0;
    // New array of the boundary nodes / triangles that failed, with the count (null and 0 here).
    virtual int GetFailedBoundaryNodes(int*& nodes) const;
    virtual int GetFailedBoundaryElements(int*& triangles) const;

    int DebugLevel() const { return m_DebugLevel; }

    // The element size the interior is meant to reach (0, the default, for none): a bridge that
    // takes it bounds its tetrahedra by it rather than by the boundary's mean edge alone, so
    // that a surface refined at small features does not fill the whole volume at their size.
    void SetElementSize(double size) { m_ElementSize = size > 0.0 ? size : 0.0; }
    double ElementSize() const { return m_ElementSize; }

protected:
    // Marks the input nodes that no element uses (none when the mesh record's type is not 0);
    // returns how many.
    static int MarkUnusedNodes(const bme_Mesh& mesh, omi_BlkBitVect& unused);
    // Every element of every class in element order: f(global index, nodes, node count); the
    // first three nodes are the triangle's corners.
    template <class F>
    static void ForEachTriangle(const bme_Mesh& mesh, F&& f);

    int m_DebugLevel;
    double m_ElementSize = 0.0;
};

#include "app/bme/bme_ElementClass.h"
#include "app/bme/bme_Mesh.h"

template <class F>
void tet_Mesher::ForEachTriangle(const bme_Mesh& mesh, F&& f) {
    const bme_ElementData& data = mesh.GetElementData();
    for (unsigned c = 0; c < data.GetNumClasses(); ++c) {
        const bme_ElementClass* cls = data.GetClass(c);
        for (unsigned i = 0; i < cls->GetNumElems(); ++i) f(cls->GetFirstElemIndex() + i, cls->GetElemConnectivity(i), cls->NumNodesPerElem());
    }
}
