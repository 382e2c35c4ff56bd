#pragma once
// The adaptive size field over a mesh record: one target size per node (set by the caller, the
// smallest request wins), completed from the mesh's own edge lengths, and sizes at any point
// from a background mesh built on first need from the mesh's elements (triangles and split
// quadrilaterals, or tetrahedra), in the space that the given transformation maps into the
// mesh's space. Without a mesh it is a uniform field.
#include <memory>
#include <utility>
#include <vector>

#include "app/cow/cow_List.h"
#include "app/gsl/gsl_Matrix.h"

class bgm_BackgroundMesh;
class bgm_TetMesh;
class bgm_TriMesh;
class bme_Mesh;
class gsl_Point;

class bgm_AdaptiveSize {
public:
    // A uniform field.
    explicit bgm_AdaptiveSize(float size);
    // Over the mesh (not owned): every node without a size, set count 0.
    bgm_AdaptiveSize(const bme_Mesh* mesh, const gsl_Matrix& transform);
    bgm_AdaptiveSize(const bgm_AdaptiveSize&) = delete;
    bgm_AdaptiveSize& operator=(const bgm_AdaptiveSize&) = delete;
    virtual ~bgm_AdaptiveSize();

    // Gives every node without a size its ActualSizeAtNode; true.
    virtual bool FinalizeSizes();
    // Sizes along a geometric edge: none here (false).
    virtual bool GetSizesOnEdge(unsigned edge, cow_List<float>& parameters, cow_List<float>& sizes);

    // False without a mesh, once a background mesh exists or for a node beyond the mesh; a
    // negative size is ignored (true).
    bool SetSize(unsigned node, float size);
    float TargetSizeAtNode(unsigned node) const;
    // The mean over the node's elements of their mean edge lengths; -2 for a node beyond the
    // mesh or one without elements.
    float ActualSizeAtNode(unsigned node) const;
    // Sizes at a point from the background meshes (the preferred one first).
    bool TargetSizeAtCoord(const gsl_Point& p, float& size) const;
    bool ActualSizeAtCoord(const gsl_Point& p, float& size) const;

    int SetCount() const { return m_SetCount; }
    const bme_Mesh* Mesh() const { return m_Mesh; }
    // The background meshes built so far (null when not built or not buildable).
    const bgm_TriMesh* TriBackgroundMesh() const { return m_Tri.get(); }
    const bgm_TetMesh* TetBackgroundMesh() const { return m_Tet.get(); }
    bool PrefersTetMesh() const { return m_PreferTet; }

    static int DebugFlag();
    static void SetDebug(int level);

private:
    bgm_BackgroundMesh* Choose(bool preferred) const;
    void BuildTriMesh() const;
    void BuildTetMesh() const;
    double MeanEdgeLength(unsigned element) const;
    gsl_Point Mapped(unsigned node) const;
    template <class Query>
    bool Ask(const gsl_Point& p, float& size, Query query) const;

    const bme_Mesh* m_Mesh = nullptr;
    std::vector<float> m_Sizes;
    float m_Uniform = -1.0f;
    mutable std::unique_ptr<bgm_TriMesh> m_Tri;
    mutable std::unique_ptr<bgm_TetMesh> m_Tet;
    mutable bool m_PreferTet = false;
    mutable bool m_TetBuilt = false, m_TriBuilt = false;
    gsl_Matrix m_Inverse;
    int m_SetCount = 0;
    // Class index of every element, built on first need; the edges (pairs of local positions) of
    // the class measured last.
    mutable std::vector<unsigned> m_ElementClass;
    mutable int m_LastClass = -1;
    mutable std::vector<std::pair<int, int>> m_Edges;
};
