#pragma once
// msh_AdaptiveSize: the element sizes an adaptive remesher aims for along each geometric edge
// and on each geometric face of a part, taken from the per-node sizes of the size field and
// from the discrete entities of the part's mesh. For a face it also hands out the face's current
// mesh as a first-order surface mesh with one size per node.
//
// Two forms: uniform (one size everywhere, no size mesh) and over a size mesh. When the size
// mesh and the part's mesh have the same node and element counts their node numbers are taken
// as one numbering, and the sizes of the mesh's nodes are read directly. The component-index
// maps and the corner-node list are built on first need and assume that the mesh's discrete
// lists and nodes stay as they are meanwhile.

#include <memory>
#include <vector>

#include "bgm/impl/bgm_AdaptiveSize.h"

class bme_FEMNodeList;
class gml_CoedgeGI;
class gml_FaceGI;
class gml_GeometricComponent;
class gml_GeometricModel;
class msh_Mesh;
class msh_Mesh2D;

class msh_AdaptiveSize : public bgm_AdaptiveSize {
public:
    // The uniform form.
    msh_AdaptiveSize(const gml_GeometricModel* model, const msh_Mesh* mesh, float size);
    // Over the size mesh (not owned).
    msh_AdaptiveSize(const bme_Mesh* sizeMesh, const msh_Mesh* mesh, const gsl_Matrix& transform,
                     const gml_GeometricModel* model);
    ~msh_AdaptiveSize() override;

    // Some node of the component's discrete entity has a target size above 0 (true when the
    // numberings differ; false before any size was set).
    bool HasSizesInRegion(const gml_GeometricComponent* component) const;
    // Points (x, y, z each) and their sizes along the coedge of the component index: the corner
    // nodes of its discrete coedge (or of a partner's), else samples about four per actual
    // element size. False when nothing was produced.
    bool GetSizesOnEdge(unsigned coedge, cow_List<float>& points, cow_List<float>& sizes) override;
    // The face's mesh as a new first-order surface mesh (the caller's), null when there is none;
    // with one numbering, the target size of each of its nodes.
    virtual msh_Mesh2D* GetMeshOnFace(const gml_FaceGI* face, cow_List<float>& sizes);
    // Sizes at a node of the mesh; -1 for a node beyond it, without a mesh, or when the size
    // field has none there.
    float TargetSizeAtMdbNode(unsigned node) const;
    float ActualSizeAtMdbNode(unsigned node) const;

    bool SameNumbering() const { return m_SameNumbering; }

protected:
    // Samples along the coedge: its start, then steps of 1/n of the remaining parameter range with
    // n = floor(4 L / actual size), L the edge length less the chords taken, until n falls below
    // 2; then its end. The steps stop once the remaining range is negligible or the samples
    // exceed what the smallest size met asks for, so a curved edge whose size shrinks ends.
    bool GetSizesOnEdgeAtSamplePts(const gml_CoedgeGI* coedge, cow_List<float>& points, cow_List<float>& sizes) const;
    // The size field's actual and target size at a point; false when unavailable.
    virtual bool ActualAt(const gsl_Point& p, float& size) const;
    virtual bool TargetAt(const gsl_Point& p, float& size) const;

private:
    bool UniformWithMesh() const;
    const int* CoedgeMap() const;
    const int* FaceMap() const;
    const bme_FEMNodeList& Corners() const;
    float NodeSize(unsigned node, bool target) const;

    const gml_GeometricModel* m_Model = nullptr;
    const msh_Mesh* m_MshMesh = nullptr;
    bool m_SameNumbering = false;
    mutable int* m_FaceMap = nullptr;
    mutable int* m_CoedgeMap = nullptr;
    mutable int m_FaceMapSize = 0;
    mutable int m_CoedgeMapSize = 0;
    mutable std::unique_ptr<bme_FEMNodeList> m_Corners;
};
