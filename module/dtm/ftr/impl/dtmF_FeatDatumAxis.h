#pragma once
// The datum-axis feature: one straight line (a point and a direction) computed at every
// regeneration by one of ten methods from its references (two planes, two lines, three points,
// owned) and, for the rotations, the parameter "angle", written as a dtu_DatumAxis into the
// part's datum store under the feature's id.
//
// Stored as "dtmF_FeatDatumAxis" (component 587, class 2, version 800) after the datum base
// record: "type", "princ_axis" (names), and the arrays "pln" (two entries), "line" (two) and
// "dot" (three), null entries kept; each array keeps its record identities from one write to
// the next.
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

class dtmF_FeatDatumAxis : public dtmF_FeatDatum {
public:
    static constexpr int kFeatureType = 30;

    dtmF_FeatDatumAxis(ftr_FeatureList* list, const dtmF_PrincipalAxisEnm& axis, unsigned pageNum);  // 0
    // 7 for the axis of a cone or cylinder (a line of method 2), else 2.
    dtmF_FeatDatumAxis(ftr_FeatureList* list, gsl_StLine* line, unsigned pageNum);
    dtmF_FeatDatumAxis(ftr_FeatureList* list, gsl_Dot* p1, gsl_Dot* p2, unsigned pageNum);              // 3
    dtmF_FeatDatumAxis(ftr_FeatureList* list, gsl_Dot* p1, gsl_Dot* p2, gsl_Dot* p3, unsigned pageNum);  // 6
    dtmF_FeatDatumAxis(ftr_FeatureList* list, gsl_Plane* a, gsl_Plane* b, unsigned pageNum);             // 1
    dtmF_FeatDatumAxis(ftr_FeatureList* list, gsl_Plane* plane, gsl_Dot* point, unsigned pageNum);       // 4
    dtmF_FeatDatumAxis(ftr_FeatureList* list, gsl_StLine* line, gsl_Dot* point, unsigned pageNum);       // 5
    dtmF_FeatDatumAxis(ftr_FeatureList* list, gsl_StLine* line, gsl_StLine* axis, double angle,
                       unsigned pageNum);  // 8
    dtmF_FeatDatumAxis(ftr_FeatureList* list, gsl_StLine* line, gsl_Dot* centre, double angle,
                       unsigned pageNum);  // 9
    dtmF_FeatDatumAxis(const dtmF_FeatDatumAxis& other);
    dtmF_FeatDatumAxis& operator=(const dtmF_FeatDatumAxis& other);
    // Reads the record; a "type" or "princ_axis" name outside its table throws
    // omu_ValueErrorException.
    explicit dtmF_FeatDatumAxis(const cls_ReadVisitor& visitor);
    ~dtmF_FeatDatumAxis() override;

    ftr_Feature* Copy() const override { return new dtmF_FeatDatumAxis(*this); }
    bool HasFixInSpaceParam() const override;
    bool Regenerate(ftr_FeatureList* list, bool force) override;
    std::string GetDescription() const override { return "Datum axis"; }
    std::string GetSpecDescription() const override;
    std::uint32_t DynTypeId() const override { return TypeId(); }
    void DBWrite(const cls_WriteVisitor& visitor) const override;
    int DatumType() const override { return 2; }

    int Method() const { return m_Type; }
    int PrincipalAxis() const { return m_PrincAxis; }
    const gsl_Plane* PlaneRef(int i) const { return m_Planes[i].get(); }
    const gsl_StLine* LineRef(int i) const { return m_Lines[i].get(); }
    const gsl_Dot* DotRef(int i) const { return m_Dots[i].get(); }
    // The stored identities of the arrays (points, lines, planes: array, then its list).
    const cls_Uid& ArrayUid(int i) const { return m_ArrayUids[i]; }

    static constexpr std::uint32_t TypeId() { return dtmF_TypeId(2); }
    static constexpr std::uint32_t ClassVersion() { return 800u; }
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

private:
    void Create(int method);
    void Finish();
    void CloneReferences(const dtmF_FeatDatumAxis& other);

    bool RegenerateFromPrincipalAxis(gsl_Point& point, gsl_Vector& direction);
    bool RegenerateFrom2Faces(gsl_Point& point, gsl_Vector& direction);
    bool RegenerateFromEdge(gsl_Point& point, gsl_Vector& direction);
    bool RegenerateFrom2Vert(gsl_Point& point, gsl_Vector& direction);
    bool RegenerateFromFaceVertex(gsl_Point& point, gsl_Vector& direction);
    bool RegenerateFromEdgeVertex(gsl_Point& point, gsl_Vector& direction);
    bool RegenerateFrom3PtsOnCircle(gsl_Point& point, gsl_Vector& direction);
    bool RegenerateFromRotationLine(gsl_Point& point, gsl_Vector& direction);
    bool RegenerateFromRotationPoint(gsl_Point& point, gsl_Vector& direction);
    double AngleRadians() const;

    const ftr_FeatureList* m_RegenList = nullptr;
    int m_Type = DTMAXIS_PRINC_AXIS;
    int m_PrincAxis = dtmF_UNKNOWNAXIS;
    std::unique_ptr<gsl_Plane> m_Planes[2];
    std::unique_ptr<gsl_StLine> m_Lines[2];
    std::unique_ptr<gsl_Dot> m_Dots[3];
    cls_Uid m_RecordUid;
    // Points, lines, planes: the array's record, then its list's. Written back by the arrays.
    mutable cls_Uid m_ArrayUids[6];
};

// The axis of two planes: false when every component of the cross product of the normals is
// below the tolerance (the planes do not meet in one line).
bool dtmF_IntersectPlanes(const gsl_Point& q1, const gsl_Vector& n1, const gsl_Point& q2, const gsl_Vector& n2,
                          gsl_Point& point, gsl_Vector& direction);
