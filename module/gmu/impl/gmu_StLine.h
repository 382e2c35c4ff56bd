#pragma once
// A straight line on the geometry of a part that finds itself again after the part regenerates:
// the line of an edge (method 1: through a straight edge's ends, or a curved edge's tangent at
// its curve's parameter 0) or the axis of a conical or cylindrical face (method 2). It keeps a
// geometry descriptor of its edge or face; its one parent, which is also its owner feature, is
// the feature that made the entity (or the locked instance that holds it).
//
// Stored as "gmu_StLine" (component 815, class 3, version 800) after the gsl_StLine record:
// "_ok" and the two descriptors (each its own record or an explicit null). A copy keeps the
// persistent id.
#include <cstdint>
#include <memory>

#include "app/gsl/gsl_References.h"
#include "gml/impl/gml_InstanceGC.h"

class geu_EdgeDescriptor;
class geu_SurfDescriptor;

class gmu_StLine : public gsl_StLine {
public:
    // Method 1 on the coedge; the flip reverses the direction.
    gmu_StLine(const gml_BaseIGC<gml_CoedgeGI>& coedge, const ftr_FeatureList& list, bool flip);
    // Method 2 on the face's axis. Throws nex_TextException when the face is not conical or
    // cylindrical.
    gmu_StLine(const gml_BaseIGC<gml_FaceGI>& face, const ftr_FeatureList& list, bool flip);
    // Method 1 on a copy of the descriptor; the line comes with the first regeneration.
    gmu_StLine(const geu_EdgeDescriptor& edge, const ftr_FeatureList& list);
    gmu_StLine(const gmu_StLine& other);
    gmu_StLine& operator=(const gmu_StLine&) = delete;
    explicit gmu_StLine(const cls_ReadVisitor& visitor);
    ~gmu_StLine() override;

    gsl_StLine* Copy() const override { return new gmu_StLine(*this); }
    // Finds the edge or face again; false (line kept) when it is gone or no longer fits.
    bool Regenerate(const ftr_FeatureList* featureList) override;
    unsigned GetInstanceId() const override;
    // A new hit record (the caller owns it) of the line's entity with no side: the edge (the
    // unique lookup without the sense check, else the plain one) or the face; null when there is
    // no model for the instance or the entity is not found.
    gdy_HitRecord* CreateHitRecord(const ftr_FeatureList* featureList) const override;
    // The stored direction; for an edge line reversed when the edge found last runs against its
    // curve's parameter.
    gsl_Vector DirectionForDatum() const override;
    // On a straight edge: the unit direction pointing away from the end of the edge nearer to
    // the point (a point near the end gives the direction back towards the start). Otherwise
    // the stored direction.
    gsl_Vector DirectionAt(const ftr_FeatureList* featureList, const gsl_Point& point) const override;
    std::uint32_t DynTypeId() const override { return TypeId(); }
    void DBWrite(const cls_WriteVisitor& visitor) const override;

    // The edge found last (method 1) or the face found last (method 2); null otherwise.
    const gml_CoedgeGI* GetEdge() const { return GetMethod() == 1 ? m_Edge : nullptr; }
    const gml_FaceGI* GetFace() const { return GetMethod() == 2 ? m_Face : nullptr; }
    bool IsOk() const { return m_Ok; }
    const geu_EdgeDescriptor* EdgeDescriptor() const { return m_EdgeDescriptor.get(); }
    const geu_SurfDescriptor* SurfDescriptor() const { return m_SurfDescriptor.get(); }
    const cls_Uid& Uid() const { return m_Uid; }

    static constexpr std::uint32_t TypeId() { return 815u * 65536u + 3u; }
    static constexpr std::uint32_t ClassVersion() { return 800u; }
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

private:
    bool RegenerateFromEdge(const ftr_FeatureList& list);
    bool RegenerateFromFace(const ftr_FeatureList& list);
    // Point and direction from the edge in the instance of the transform (without the flip).
    void FromEdge(const gml_CoedgeGI& edge, const gsl_Matrix& transform);

    const gml_CoedgeGI* m_Edge = nullptr;
    const gml_FaceGI* m_Face = nullptr;
    bool m_Ok = true;
    std::unique_ptr<geu_EdgeDescriptor> m_EdgeDescriptor;
    std::unique_ptr<geu_SurfDescriptor> m_SurfDescriptor;
    cls_Uid m_Uid;
};
