#pragma once
// The plane of a face of a part that finds itself again after the part regenerates (method 1),
// taken at the face's centroid. Beside the plane it keeps a centroid for placing what is drawn on
// it, also in the instance's own coordinates, so that it follows a move of the instance.
//
// Stored as "gmu_Plane" (component 815, class 1, version 800) after the gsl_Plane record:
// "_surf_descriptor", "_centroid", "_centroidLocal" (or an explicit null) and "_onlyPlanar".
// A copy keeps the persistent id.
#include <cstdint>
#include <memory>
#include <optional>

#include "app/gsl/gsl_References.h"
#include "gml/impl/gml_InstanceGC.h"

class geu_SurfDescriptor;

class gmu_Plane : public gsl_Plane {
public:
    // The plane of the face at its centroid; the flip reverses the normal. With onlyPlanar the
    // reference regenerates only while the face is planar (the construction does not check).
    gmu_Plane(const gml_BaseIGC<gml_FaceGI>& face, const ftr_FeatureList& list, bool flip, bool onlyPlanar);
    gmu_Plane(const gmu_Plane& other);
    gmu_Plane& operator=(const gmu_Plane&) = delete;
    explicit gmu_Plane(const cls_ReadVisitor& visitor);
    ~gmu_Plane() override;

    gsl_Plane* Copy() const override { return new gmu_Plane(*this); }
    // Finds the face again and re-evaluates the plane; false (plane kept) when it is gone, or
    // not planar with onlyPlanar. When the descriptor matched by point and the normal came out
    // opposite, the flip flag turns so that the plane keeps its side.
    bool Regenerate(const ftr_FeatureList* featureList) override;
    // The stored centroid projected onto the current plane.
    gsl_Point Centroid() const override;
    // Takes the point as the centroid (in the instance's coordinates when a list is given).
    void ResetCentroid(const gsl_Point& point, const ftr_FeatureList* featureList) override;
    unsigned GetInstanceId() const override;
    // A new hit record (the caller owns it) of the plane's face (GetFace) with no side; null when
    // the face is not found.
    gdy_HitRecord* CreateHitRecord(const ftr_FeatureList* featureList) const override;
    std::uint32_t DynTypeId() const override { return TypeId(); }
    void DBWrite(const cls_WriteVisitor& visitor) const override;

    // The face the descriptor finds in its instance's geometry; null when there is none.
    const gml_FaceGI* GetFace(const ftr_FeatureList* featureList) const;
    // The foot of the (global) point on the face's surface, in global coordinates; false when
    // the face is not found.
    bool ProjectOntoFace(const ftr_FeatureList& list, const gsl_Point& point, gsl_Point& foot) const;
    const geu_SurfDescriptor* SurfDescriptor() const { return m_Surf.get(); }
    const gsl_Point& StoredCentroid() const { return m_Centroid; }
    const std::optional<gsl_Point>& CentroidLocal() const { return m_CentroidLocal; }
    bool OnlyPlanar() const { return m_OnlyPlanar; }
    const cls_Uid& Uid() const { return m_Uid; }

    static constexpr std::uint32_t TypeId() { return 815u * 65536u + 1u; }
    static constexpr std::uint32_t ClassVersion() { return 800u; }
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

private:
    std::unique_ptr<geu_SurfDescriptor> m_Surf;
    gsl_Point m_Centroid;
    std::optional<gsl_Point> m_CentroidLocal;
    bool m_OnlyPlanar = false;
    cls_Uid m_Uid;
};
