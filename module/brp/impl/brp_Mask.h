#pragma once
// brp_Mask: a small integer per component of a displayed body, in seven arrays numbered from 1
// as the model numbers its components: vertices, edges, faces, cells, the reference point, and
// (only when the model has virtual components) virtual vertices and virtual edges. The display
// object keeps one for facet colours, one for wire colours, one for transparency and one for
// translucency. A borrowed mask frees nothing.
#include <vector>

#include "app/mem/mem_AllocationOperators.h"
#include "brp/impl/brp_HitRecord.h"

class brp_Body;

class brp_Mask : public mem_AllocationOperators {
public:
    // Every count 0.
    brp_Mask() = default;
    // Counts from the body's model, every entry 0 (a null body or a body without a model: all 0).
    explicit brp_Mask(const brp_Body* body);
    brp_Mask(const brp_Mask&) = default;
    brp_Mask& operator=(const brp_Mask&) = default;
    ~brp_Mask() = default;

    int NumVertices() const { return Count(kVertices); }
    int NumEdges() const { return Count(kEdges); }
    int NumFaces() const { return Count(kFaces); }
    int NumCells() const { return Count(kCells); }
    int NumRefPoints() const { return Count(kRefPoint); }
    int NumVirtualVertices() const { return Count(kVirtualVertices); }
    int NumVirtualEdges() const { return Count(kVirtualEdges); }

    // Getters give 0 and setters do nothing for a number outside 1 .. count.
    int GetVertex(unsigned n) const { return Get(kVertices, n); }
    int GetEdge(unsigned n) const { return Get(kEdges, n); }
    int GetFace(unsigned n) const { return Get(kFaces, n); }
    int GetCell(unsigned n) const { return Get(kCells, n); }
    int GetVirtualVertex(unsigned n) const { return Get(kVirtualVertices, n); }
    int GetVirtualEdge(unsigned n) const { return Get(kVirtualEdges, n); }
    int GetRefPoint() const { return Get(kRefPoint, 1); }
    void SetVertex(unsigned n, int v) { Set(kVertices, n, v); }
    void SetEdge(unsigned n, int v) { Set(kEdges, n, v); }
    void SetFace(unsigned n, int v) { Set(kFaces, n, v); }
    void SetCell(unsigned n, int v) { Set(kCells, n, v); }
    void SetVirtualVertex(unsigned n, int v) { Set(kVirtualVertices, n, v); }
    void SetVirtualEdge(unsigned n, int v) { Set(kVirtualEdges, n, v); }
    void SetRefPoint(int v) { Set(kRefPoint, 1, v); }
    // By component kind: Vertex and Edge read the virtual arrays with `virtualComp`; Face and
    // Cell; any other kind gives 0.
    int Get(brp_HitRecord::brp_CType kind, unsigned n, bool virtualComp = false) const;
    // Every entry of every array to 0.
    void ClearAll();
    // Every entry of every array to v.
    void SetAll(int v);

private:
    enum Array { kVertices, kEdges, kFaces, kCells, kRefPoint, kVirtualVertices, kVirtualEdges, kArrays };
    int Count(Array a) const { return static_cast<int>(m_Values[a].size()); }
    int Get(Array a, unsigned n) const {
        return n >= 1 && n <= m_Values[a].size() ? m_Values[a][n - 1] : 0;
    }
    void Set(Array a, unsigned n, int v) {
        if (n >= 1 && n <= m_Values[a].size()) m_Values[a][n - 1] = v;
    }

    std::vector<int> m_Values[kArrays];
};
