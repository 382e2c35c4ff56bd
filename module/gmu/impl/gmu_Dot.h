#pragma once
// A point on the geometry of a part that finds itself again after the part regenerates: at a
// model vertex (method 1), on an edge at a normalised parameter (3), inside a planar face at
// given distances from two straight edges of it (4), at a vertex projected onto an edge (7), at
// the centre of a circular or elliptical edge (8) or at the middle of an edge (9). It keeps
// geometry descriptors of its vertex, edges and face in place of pointers, which would not
// survive a regeneration, and records one parent feature id per entity it was made on.
//
// Stored as "gmu_Dot" (component 815, class 2, version 800) after the gsl_Dot record: the four
// descriptors (each its own record or an explicit null), "_first_regen", "_param", "_d1", "_d2"
// and "_parent_ids". A copy keeps the persistent id.
#include <cstdint>
#include <memory>

#include "app/cls/cls_xp1DArrayListUint.h"
#include "app/gsl/gsl_References.h"
#include "cax/impl/cax_IPRules.h"
#include "gml/impl/gml_InstanceGC.h"

class geu_EdgeDescriptor;
class geu_FaceDescriptor;
class geu_VtxDescriptor;
class gml_GeometricModel;
class gml_VertexGI;
struct gml_Interesting_point;

class gmu_Dot : public gsl_Dot {
public:
    // Method 1 on a vertex; the point is the vertex's, after the instance's transform.
    gmu_Dot(const gml_BaseIGC<gml_VertexGI>& vertex, const ftr_FeatureList& list);
    // Methods 8 (kind 1), 9 (kind 2) and 7 (kind 0: the vertex onto the edge). Any other kind
    // leaves a reference without descriptors, whose regeneration fails.
    gmu_Dot(const gml_Interesting_point* point, unsigned instanceId, const ftr_FeatureList& list);
    // Method 4. Throws nex_TextException when an edge is not straight or the face not planar.
    // The distances are the point's x (from edge 1) and y (from edge 2); a positive distance lies
    // on the side of its edge where the face's centroid is. The point comes with the first
    // regeneration.
    gmu_Dot(const gml_BaseIGC<gml_FaceGI>& face, const gml_BaseIGC<gml_CoedgeGI>& edge1,
            const gml_BaseIGC<gml_CoedgeGI>& edge2, const gsl_Point* distances, const ftr_FeatureList& list);
    // Method 3 at the normalised parameter; the point comes with the first regeneration.
    gmu_Dot(const gml_BaseIGC<gml_CoedgeGI>& coedge, double parameter, const ftr_FeatureList& list);
    // Method 8 (centre) or 9 (middle) on a copy of the descriptor; another rule leaves the
    // default method.
    gmu_Dot(const ftr_FeatureList& list, const geu_EdgeDescriptor& edge, cax_IPRules rule);
    // Method 1 on a copy of the descriptor, no vertex cached.
    gmu_Dot(const geu_VtxDescriptor& vertex, const ftr_FeatureList& list);
    gmu_Dot(const gmu_Dot& other);
    gmu_Dot& operator=(const gmu_Dot&) = delete;
    explicit gmu_Dot(const cls_ReadVisitor& visitor);
    ~gmu_Dot() override;

    gsl_Dot* Copy() const override { return new gmu_Dot(*this); }
    // Finds the entities again and re-evaluates the point; false (point kept) when they are
    // gone or no longer fit the method.
    bool Regenerate(const ftr_FeatureList* featureList) override;
    // Not meaningful for a reference on model geometry: throws nex_AssertException.
    unsigned GetEntityId() const override;
    // A new hit record (the caller owns it) of what the reference is on: the vertex of method 1
    // (a brp_HitRecord with no side), the edge's interesting point for methods 8 and 9 (through
    // the lookup the interesting points install, gmu_IPOnEdge.h); null for every other method,
    // without a model for the instance, or when the entity or the point is not found.
    gdy_HitRecord* CreateHitRecord(const ftr_FeatureList* featureList) const override;
    int NumParentIds() const override { return static_cast<int>(m_ParentIds.Count()); }
    // Outside the list: std::out_of_range.
    unsigned GetParentId(int index) const override;
    // The parameter (method 3) and the two distances (method 4).
    void SetParameters(double a, double b, double c) override;
    void GetParameters(double& a, double& b, double& c) const override;
    std::uint32_t DynTypeId() const override { return TypeId(); }
    void DBWrite(const cls_WriteVisitor& visitor) const override;

    // The vertex found last by method 1; null for every other method.
    const gml_VertexGI* GetVertex() const;
    // Method 1: the cached vertex, or a lookup by persistent ids alone (point matching off for
    // it, on again afterwards) that never throws; null when none is found or for other methods.
    const gml_VertexGI* ResolveVertex(const ftr_FeatureList* featureList);
    // Method 4: whether both edges still bound the face; false for other methods.
    bool CheckEdgesContainedInFace(const ftr_FeatureList* featureList) const;

    const geu_VtxDescriptor* VtxDescriptor() const { return m_Vtx.get(); }
    const geu_EdgeDescriptor* Edge1Descriptor() const { return m_Edge1.get(); }
    const geu_EdgeDescriptor* Edge2Descriptor() const { return m_Edge2.get(); }
    const geu_FaceDescriptor* FaceDescriptor() const { return m_Face.get(); }
    bool FirstRegen() const { return m_FirstRegen; }
    // The component index of the entity found last (0 for one made from a descriptor).
    unsigned ComponentIndex() const { return gsl_Dot::GetEntityId(); }
    const cls_Uid& Uid() const { return m_Uid; }

    static constexpr std::uint32_t TypeId() { return 815u * 65536u + 2u; }
    static constexpr std::uint32_t ClassVersion() { return 800u; }
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

private:
    bool RegenerateFromVertex(const ftr_FeatureList& list);
    bool RegenerateFromEdge(const ftr_FeatureList& list, double t);
    bool RegenerateFromIPVertexOntoEdge(const ftr_FeatureList& list);
    bool RegenerateIPEdgeCenter(const ftr_FeatureList& list);
    bool RegenerateFromFace(const ftr_FeatureList& list);

    std::unique_ptr<geu_VtxDescriptor> m_Vtx;
    std::unique_ptr<geu_EdgeDescriptor> m_Edge1;
    std::unique_ptr<geu_EdgeDescriptor> m_Edge2;
    std::unique_ptr<geu_FaceDescriptor> m_Face;
    const gml_VertexGI* m_Vertex = nullptr;
    bool m_FirstRegen = false;
    double m_Param = 0.0;
    double m_D1 = 0.0;
    double m_D2 = 0.0;
    cls_xp1DArrayListUint m_ParentIds;
    cls_Uid m_Uid;
};

// Writes "gmu_Dot: <text>" to the debug printer when debug flag 815 is 1 or above.
void gmu_DebugNote(const char* className, const char* text);
