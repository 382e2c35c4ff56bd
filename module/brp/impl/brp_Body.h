#pragma once
// The displayed form of one part's geometric model on one page: the model (not owned), the
// instance transform (also as the renderer's matrix), the transformed box and the model's
// topology sets. It answers which vertices, edges, faces and cells of a class there are, which
// feature made a component, where a vertex lies and what kind an edge or face is. The display
// geometry that owns it finds it again by its model's persistent id.
//
// Components are numbered from 1 within their kind, as the model numbers them. Edge classes:
// 1 solid, 2 shell, 3 wire (0 all); face classes: 1 solid, 2 shell (0 both).
#include "app/g3d/g3d_XForm.h"
#include "app/gsl/gsl_BBox.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/mem/mem_AllocationOperators.h"
#include "app/omu/omu_Varray.h"

class gml_GeometricComponent;
class gml_GeometricModel;
struct gml_Interesting_point;
class omi_BlkBitVect;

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

    int NumIPs() const;
    // Interesting point i counted from 0; null when there is none.
    const gml_Interesting_point* GetIP(unsigned i) const;
    int CoedgeToEdge(int coedge) const;
    int EdgeToCoedge(int edge) const;

private:
    void TakeSets();
    void ComputeBox();
    // The feature that made the component when it was made in this body's attribute context,
    // otherwise the default feature id.
    int FeatureIdOf(const gml_GeometricComponent* component) const;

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
};
