#pragma once
// The displayed form of one part's geometric model on one page: the model (not owned), the
// instance transform (also as the renderer's matrix), the transformed box and the model's
// topology sets. It answers which vertices, edges, faces and cells of a class there are, which
// feature made a component, where a vertex lies and what kind an edge or face is. The display
// geometry that owns it finds it again by its model's persistent id.
//
// Components are numbered from 1 within their kind, as the model numbers them. Edge classes:
// 1 solid, 2 shell, 3 wire (0 all); face classes: 1 solid, 2 shell (0 both).
#include <map>
#include <memory>

#include "app/cls/cls_xo1DArrayList.h"
#include "app/cow/cow_List.h"
#include "app/g3d/g3d_XForm.h"
#include "app/gsl/gsl_BBox.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/mem/mem_AllocationOperators.h"
#include "app/omu/omu_Varray.h"
#include "brp/impl/brp_HitRecord.h"
#include "cax/impl/cax_Types.h"

class bme_Mesh;
struct cax_DisplayMesh;
class bmg_FacetStrips;
class gml_CoedgeGI;
class gml_FaceGI;
class gml_GeometricComponent;
class gml_GeometricModel;
struct gml_Interesting_point;
class omi_BlkBitVect;

// The isolines of one face: a point count per isoline, and every isoline's points one after
// another.
struct brp_Isolines {
    cow_List<int> counts;
    cls_xo1DArrayList<gsl_Point> points;
};

class brp_Body : public mem_AllocationOperators {
public:
    // Edge and face kinds for the display (EdgeType, FaceType).
    enum { kStraightEdge = 2000, kCurvedEdge = 2001, kPlaneFace = 3000, kConeFace = 3001, kOtherFace = 3002 };

    // Without a model the box stays empty, the id is 0 and no sets are taken.
    brp_Body(gml_GeometricModel* model, const gsl_Matrix& transform, int defaultFeatureId);
    brp_Body(const brp_Body&) = delete;
    brp_Body& operator=(const brp_Body&) = delete;
    virtual ~brp_Body();

    int Id() const { return m_Id; }
    gml_GeometricModel* Model() const { return m_Model; }
    const gsl_Matrix& Transform() const { return m_Transform; }
    const g3d_XForm& DisplayTransform() const { return m_XForm; }
    const gsl_BBox& BBox() const { return m_Box; }
    int AttributeContext() const { return m_Context; }
    int DefaultFeatureId() const { return m_DefaultFeatureId; }

    // Replaces the model and takes its sets (the id and the attribute context stay).
    void SetModel(gml_GeometricModel* model);
    // Replaces the transform and recomputes the box.
    void SetTransform(const gsl_Matrix& transform);

    virtual int RefPointCount() const;
    // The vertices of the edges and faces of the two sets when both are given, otherwise all.
    virtual void GetVertices(omi_BlkBitVect& vertices, const omi_BlkBitVect* edges, const omi_BlkBitVect* faces) const;
    virtual void GetEdges(omi_BlkBitVect& edges, int edgeClass) const;
    virtual void GetFaces(omi_BlkBitVect& faces, int faceClass) const;
    virtual void GetCells(omi_BlkBitVect& cells) const;
    virtual void GetAllVertices(omi_BlkBitVect& vertices) const;
    virtual int EdgeFeatureId(int edge) const;
    virtual void EdgesOfFeature(int feature, omu_Varray<int>& edges, int edgeClass) const;
    virtual int FaceFeatureId(int face) const;
    virtual void FacesOfFeature(int feature, omu_Varray<int>& faces) const;
    virtual int VertexFeatureId(int vertex) const;
    virtual void VerticesOfFeature(int feature, omu_Varray<int>& vertices) const;
    // The vertex's coordinates in the model's frame; false for a vertex the model does not have.
    virtual bool GetVertexPoint(int vertex, float xyz[3]) const;
    virtual int EdgeType(int edge) const;
    virtual int FaceType(int face) const;

    // Vertex: the virtual (hidden) vertices, or all vertices; Edge: every virtual edge, or the
    // edges of the class; Face: the faces of the class; Cell: all cells; nothing for other kinds.
    virtual void GetComps(omi_BlkBitVect& comps, brp_HitRecord::brp_CType kind, int compClass, bool virtualComps) const;
    // The virtual (soft) edges 1 .. count of the class: 3 those on a wire, and every one of a
    // model that failed its checks; 2 shell and 1 solid ones, of a good model only; 0 all.
    virtual void GetVirtualEdges(omi_BlkBitVect& edges, int edgeClass) const;
    // The virtual vertices 1 .. count.
    virtual void GetVirtualVertices(omi_BlkBitVect& vertices) const;
    // The coordinates of virtual vertex n; false for a number the model does not have.
    virtual bool GetVirtualVertexPoint(int n, float xyz[3]) const;
    int NumVirtualEdges() const;
    int NumVirtualVertices() const;

    // Display data of a face (null for a number the model does not have, or when it has none):
    // its display mesh, the viewer's strips of it and its mesh record.
    const cax_DisplayMesh* GetFaceDisplayMesh(int face) const;
    bmg_FacetStrips* GetFacetStrips(int face) const;
    bme_Mesh* GetFaceBmeMesh(int face) const;
    // The display mesh that carries an edge and the edge's node list in it (owned by the mesh):
    // the mesh of its coedge's face, or the coedge's own for a wire or a face without a mesh.
    // Null and an empty list when neither has the edge. The same for a virtual edge number.
    const cax_DisplayMesh* GetEdgeDisplayNodes(int edge, cax_IntArray& nodes) const;
    const cax_DisplayMesh* GetVirtualEdgeDisplayNodes(int edge, cax_IntArray& nodes) const;
    // The face's isolines, evaluated on the first request and kept for the body's life (also
    // across SetModel); null for a face the model does not have.
    const brp_Isolines* GetIsolines(int face);

    int NumIPs() const;
    // Interesting point i counted from 0; null when there is none.
    const gml_Interesting_point* GetIP(unsigned i) const;
    int CoedgeToEdge(int coedge) const;
    int EdgeToCoedge(int edge) const;
    // The hidden coedge behind virtual edge number n (null when there is none).
    const gml_CoedgeGI* SoftCoedgeOf(int edge) const;

private:
    void TakeSets();
    void ComputeBox();
    // The feature that made the component when it was made in this body's attribute context,
    // otherwise the default feature id.
    int FeatureIdOf(const gml_GeometricComponent* component) const;
    const gml_FaceGI* FaceOf(int face) const;
    static const cax_DisplayMesh* EdgeNodesOf(const gml_CoedgeGI* coedge, cax_IntArray& nodes);

    int m_Id = 0;
    gml_GeometricModel* m_Model;
    gsl_Matrix m_Transform;
    g3d_XForm m_XForm;
    gsl_BBox m_Box;
    int m_Context = 0;
    int m_DefaultFeatureId;
    const omi_BlkBitVect* m_WireEdges = nullptr;
    const omi_BlkBitVect* m_ShellEdges = nullptr;
    const omi_BlkBitVect* m_SolidEdges = nullptr;
    const omi_BlkBitVect* m_ShellFaces = nullptr;
    const omi_BlkBitVect* m_SolidFaces = nullptr;
    const omi_BlkBitVect* m_Vertices = nullptr;
    const omi_BlkBitVect* m_Cells = nullptr;
    std::map<int, std::unique_ptr<brp_Isolines>> m_Isolines;
};
