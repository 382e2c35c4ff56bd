#pragma once
// The datum-point feature: one point computed at every regeneration by one of seven methods
// from its references (up to two points, a plane, a line; owned) and its numeric parameters,
// written as a dtu_DatumPoint into the part's datum store under the feature's id. Edited
// parameters reach the input point before it regenerates, so editing one moves the datum.
//
// Stored as "dtmF_FeatDatumPoint" (component 587, class 5, version 800) after the datum base
// record: "type" (a name), "dot1", "dot2", "plane_ptr", "line_ptr" (each the reference's own
// record or an explicit null).
#include <cstdint>
#include <memory>
#include <string>

#include "dtm/ftr/impl/dtmF_Enums.h"
#include "dtm/ftr/impl/dtmF_FeatDatum.h"

class gsl_Point;

class dtmF_FeatDatumPoint : public dtmF_FeatDatum {
public:
    static constexpr int kFeatureType = 29;
    // The creation methods; each takes over the references it is given.
    dtmF_FeatDatumPoint(ftr_FeatureList* list, gsl_Dot* p1, gsl_Dot* p2, unsigned pageNum);        // midpoint
    dtmF_FeatDatumPoint(ftr_FeatureList* list, gsl_Plane* plane, gsl_Dot* point, unsigned pageNum);  // onto a plane
    dtmF_FeatDatumPoint(ftr_FeatureList* list, gsl_StLine* line, gsl_Dot* point, unsigned pageNum);  // onto a line
    // The method follows the point's: an edge parameter ("edgeParameter"), a face and two edges
    // ("dim1", "dim2"), typed coordinates ("xValue", "yValue", "zValue"), any other point
    // without parameters.
    dtmF_FeatDatumPoint(ftr_FeatureList* list, gsl_Dot* point, unsigned pageNum);
    // Offset ("xOffset", "yOffset", "zOffset").
    dtmF_FeatDatumPoint(ftr_FeatureList* list, gsl_Dot* point, double dx, double dy, double dz, unsigned pageNum);
    dtmF_FeatDatumPoint(const dtmF_FeatDatumPoint& other);
    // The datum base (not the ids), the method and copies of the source's references.
    dtmF_FeatDatumPoint& operator=(const dtmF_FeatDatumPoint& other);
    // Reads the record; a "type" name outside its table throws omu_ValueErrorException.
    explicit dtmF_FeatDatumPoint(const cls_ReadVisitor& visitor);
    ~dtmF_FeatDatumPoint() override;

    ftr_Feature* Copy() const override { return new dtmF_FeatDatumPoint(*this); }
    bool HasFixInSpaceParam() const override;
    bool Regenerate(ftr_FeatureList* list, bool force) override;
    std::string GetDescription() const override { return "Datum pt"; }
    // "Datum point: <method>", translated; an empty method text for a method outside the table.
    std::string GetSpecDescription() const override;
    std::uint32_t DynTypeId() const override { return TypeId(); }
    void DBWrite(const cls_WriteVisitor& visitor) const override;
    int DatumType() const override { return 1; }

    int Method() const { return m_Type; }
    void SetMethodValue(int method) { m_Type = method; }
    const gsl_Dot* DotRef(int i) const { return m_Dots[i].get(); }
    const gsl_Plane* PlaneRef() const { return m_Plane.get(); }
    const gsl_StLine* LineRef() const { return m_Line.get(); }

    static constexpr std::uint32_t TypeId() { return dtmF_TypeId(5); }
    static constexpr std::uint32_t ClassVersion() { return 800u; }
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

private:
    void Create(int method, gsl_Dot* d1, gsl_Dot* d2, gsl_Plane* plane, gsl_StLine* line);
    double Param(const char* name) const { return GetParamByName(name).value; }
    bool RegenerateFromPoint(const ftr_FeatureList* list, gsl_Point& point);
    bool RegenerateMidpoint(const ftr_FeatureList* list, gsl_Point& point);
    bool RegenerateFromPlanePoint(const ftr_FeatureList* list, gsl_Point& point);
    bool RegenerateFromLinePoint(const ftr_FeatureList* list, gsl_Point& point);
    bool RegenerateOffset(const ftr_FeatureList* list, gsl_Point& point);

    int m_Type = DTMPT_FROM_POINT;
    std::unique_ptr<gsl_Dot> m_Dots[2];
    std::unique_ptr<gsl_Plane> m_Plane;
    std::unique_ptr<gsl_StLine> m_Line;
    cls_Uid m_RecordUid;
};
