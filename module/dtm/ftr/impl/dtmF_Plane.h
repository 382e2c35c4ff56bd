#pragma once
// A plane taken from a datum plane (method 2), named by the datum feature's id and the instance
// it lies in and read again from the instance's evaluated datums at every regeneration; with
// the flip flag the normal is reversed. It also keeps a centroid for sketch placement: a point
// of the plane near the middle of the datum, in global coordinates (`centroid`) and in the
// instance's own (`centroidLocal`). The local one is what survives a move of the instance: each
// regeneration places the global centroid from it. A copy draws a fresh persistent id.
//
// Stored as "dtmF_Plane" (component 587, class 6, version 800) after the gsl_Plane record:
// "datum_id", "instId", "centroid", "centroidLocal" (a point or null).
#include <cstdint>
#include <memory>

#include "app/gsl/gsl_References.h"

class dtu_DatumPlane;

class dtmF_Plane : public gsl_Plane {
public:
    dtmF_Plane();
    // The plane of a datum plane record of the instance; the list (may be null) gives the
    // instance's placement for the local centroid.
    dtmF_Plane(const dtu_DatumPlane& datum, const ftr_FeatureList* list, unsigned instanceId, bool flip);
    dtmF_Plane(const dtmF_Plane& other);
    // Copies all but the persistent id.
    dtmF_Plane& operator=(const dtmF_Plane& other);
    explicit dtmF_Plane(const cls_ReadVisitor& visitor);
    ~dtmF_Plane() override;

    gsl_Plane* Copy() const override { return new dtmF_Plane(*this); }
    // A method other than 2, or a datum no longer in the store, answers false, clears the ok
    // flag and keeps point, normal and centroid (reported on the debug printer under flag 587).
    bool Regenerate(const ftr_FeatureList* featureList) override;
    // The stored centroid projected onto the current plane.
    gsl_Point Centroid() const override;
    // The centroid becomes the point, in global coordinates and (moved back by the instance's
    // placement when a list is given) in the instance's own; a reference read without a local
    // centroid gets one here.
    void ResetCentroid(const gsl_Point& point, const ftr_FeatureList* featureList) override;
    unsigned GetInstanceId() const override { return m_InstId; }
    // A datum-plane hit (kind 3).
    gdy_HitRecord* CreateHitRecord(const ftr_FeatureList* featureList) const override;
    std::uint32_t DynTypeId() const override { return TypeId(); }
    void DBWrite(const cls_WriteVisitor& visitor) const override;

    bool RegenerateFromDatumPlane(const ftr_FeatureList* featureList);

    int DatumId() const { return m_DatumId; }
    const gsl_Point& StoredCentroid() const { return m_Centroid; }
    const gsl_Point* CentroidLocal() const { return m_CentroidLocal.get(); }
    const cls_Uid& Uid() const { return m_Uid; }

    static constexpr std::uint32_t TypeId() { return 587u * 65536u + 6u; }
    static constexpr std::uint32_t ClassVersion() { return 800u; }
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

private:
    int m_DatumId = 0;
    unsigned m_InstId = 0;
    gsl_Point m_Centroid;
    std::unique_ptr<gsl_Point> m_CentroidLocal;
    cls_Uid m_Uid;
};
