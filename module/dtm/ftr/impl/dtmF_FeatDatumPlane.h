#pragma once
// The datum-plane feature: one plane (a point and a normal) computed at every regeneration by one
// of eight methods from its references (a plane, a line, up to three points, owned) and its
// numeric parameters ("offset", "angle"), written as a dtu_DatumPlane into the part's datum
// store under the feature's id. Editing a parameter moves the plane at the next regeneration.
//
// Stored as "dtmF_FeatDatumPlane" (component 587, class 4, version 800) after the datum base
// record: "type", "princ_plane" (names), "plane_ptr", "line_ptr", "dot1", "dot2", "dot3" (each
// the reference's own record or an explicit null).
#include <cstdint>
#include <memory>
#include <string>

#include "dtm/ftr/impl/dtmF_Enums.h"
#include "dtm/ftr/impl/dtmF_FeatDatum.h"

class gsl_Dot;
class gsl_Plane;
class gsl_StLine;
class gsl_Point;
class gsl_Vector;

class dtmF_FeatDatumPlane : public dtmF_FeatDatum {
public:
    static constexpr int kFeatureType = 31;

    // The creation methods; each takes over the references it is given.
    dtmF_FeatDatumPlane(ftr_FeatureList* list, gsl_Plane* plane, gsl_Dot* point, unsigned pageNum);  // 0
    dtmF_FeatDatumPlane(ftr_FeatureList* list, gsl_Plane* plane, double offset, unsigned pageNum);   // 1
    dtmF_FeatDatumPlane(ftr_FeatureList* list, gsl_StLine* line, gsl_Dot* point, unsigned pageNum);  // 2
    dtmF_FeatDatumPlane(ftr_FeatureList* list, gsl_Dot* point, gsl_StLine* normal, unsigned pageNum);  // 6
    dtmF_FeatDatumPlane(ftr_FeatureList* list, gsl_Dot* p1, gsl_Dot* p2, unsigned pageNum);          // 3
    dtmF_FeatDatumPlane(ftr_FeatureList* list, gsl_Dot* p1, gsl_Dot* p2, gsl_Dot* p3, unsigned pageNum);  // 5
    dtmF_FeatDatumPlane(ftr_FeatureList* list, const dtmF_PrincipalPlaneEnm& plane, double offset,
                        unsigned pageNum);  // 4
    dtmF_FeatDatumPlane(ftr_FeatureList* list, gsl_Plane* plane, gsl_StLine* axis, double angle,
                        unsigned pageNum);  // 7
    dtmF_FeatDatumPlane(const dtmF_FeatDatumPlane& other);
    dtmF_FeatDatumPlane& operator=(const dtmF_FeatDatumPlane&) = delete;
    // Reads the record; a "type" or "princ_plane" name outside its table throws
    // omu_ValueErrorException.
    explicit dtmF_FeatDatumPlane(const cls_ReadVisitor& visitor);
    ~dtmF_FeatDatumPlane() override;

    ftr_Feature* Copy() const override { return new dtmF_FeatDatumPlane(*this); }
    bool HasFixInSpaceParam() const override;
    bool Regenerate(ftr_FeatureList* list, bool force) override;
    std::string GetDescription() const override { return "Datum plane"; }
    // "Datum Plane: <method>", translated; an empty method text for a method outside the table.
    std::string GetSpecDescription() const override;
    std::uint32_t DynTypeId() const override { return TypeId(); }
    void DBWrite(const cls_WriteVisitor& visitor) const override;
    int DatumType() const override { return 3; }

    int Method() const { return m_Type; }
    // Sets the method value as held in memory; a value outside the table (as only a damaged
    // object could hold) makes Regenerate fail and the description name no method.
    void SetMethodValue(int method) { m_Type = method; }
    int PrincipalPlane() const { return m_PrincPlane; }
    const gsl_Plane* PlaneRef() const { return m_Plane.get(); }
    const gsl_StLine* LineRef() const { return m_Line.get(); }
    const gsl_Dot* DotRef(int i) const { return m_Dots[i].get(); }

    static constexpr std::uint32_t TypeId() { return dtmF_TypeId(4); }
    static constexpr std::uint32_t ClassVersion() { return 800u; }
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

private:
    // The steps every creation method shares, before its parameter.
    void Create(int method, gsl_Plane* plane, gsl_StLine* line, gsl_Dot* d1, gsl_Dot* d2, gsl_Dot* d3);
    void Name();
    void AddOffset(double offset);

    bool RegenerateFromFaceVertex(gsl_Point& point, gsl_Vector& normal);
    bool RegenerateFromPlaneOffset(gsl_Point& point, gsl_Vector& normal);
    bool RegenerateFromEdgeVertex(gsl_Point& point, gsl_Vector& normal);
    bool RegenerateFromTwoPoints(gsl_Point& point, gsl_Vector& normal);
    bool RegenerateFromPrincipalPlane(gsl_Point& point, gsl_Vector& normal);
    bool RegenerateFromThreePoints(gsl_Point& point, gsl_Vector& normal);
    bool RegenerateFromPointNormal(gsl_Point& point, gsl_Vector& normal);
    bool RegenerateFromPlaneRotation(gsl_Point& point, gsl_Vector& normal);

    const ftr_FeatureList* m_RegenList = nullptr;  // the list of the regeneration under way
    int m_Type = DTMPLN_PLANE_POINT;
    int m_PrincPlane = dtmF_UNKNOWNPLANE;
    std::unique_ptr<gsl_Plane> m_Plane;
    std::unique_ptr<gsl_StLine> m_Line;
    std::unique_ptr<gsl_Dot> m_Dots[3];
    cls_Uid m_RecordUid;
};
