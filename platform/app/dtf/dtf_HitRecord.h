#pragma once
// The viewer's record of a picked datum: its kind, the datum feature's id, the instance it lies
// in and, for a coordinate system, the axis picked (gdy_CSYS_NO_AXIS when the whole system or
// another kind was picked), whether the pick named a coordinate system's origin, and the depth of
// the pick along the line of sight.
#include "app/dtu/dtu_Datum.h"
#include "app/gdy/gdy_HitRecord.h"
#include "app/gsl/gsl_Vector.h"

class dtu_DatumCsys;
class ftr_EvaluatedRep;
class gdy_DisplayRep;
class gru_DirectionArrow;  // callers of CreateArrow include app/gru/gru_DirectionArrow.h

class dtf_HitRecord : public gdy_HitRecord {
public:
    dtf_HitRecord(dtu_DatumType type, unsigned datumId, unsigned instanceId,
                  gdy_CsysAxisType axis = gdy_CSYS_NO_AXIS)
        : m_Type(type), m_DatumId(datumId), m_InstanceId(instanceId), m_Axis(axis) {}

    gdy_HitRecord* CopyRecord() const override { return new dtf_HitRecord(*this); }

    dtu_DatumType GetDatumType() const { return m_Type; }
    unsigned GetDatumId() const { return m_DatumId; }
    unsigned GetInstanceId() const { return m_InstanceId; }
    gdy_CsysAxisType GetCsysAxis() const { return m_Axis; }
    void SetCsysAxis(gdy_CsysAxisType axis) { m_Axis = axis; }
    bool IsOrigin() const { return m_Origin; }
    void SetOrigin(bool origin) { m_Origin = origin; }
    double Depth() const { return m_Depth; }
    void SetDepth(double depth) { m_Depth = depth; }

    // The arrow that shows the picked datum's direction, as the display representation shows the
    // datum: an axis (or a coordinate system's picked axis) from its point along its direction, a
    // plane from its point along its normal, each of unit length and turned by reverse; a point,
    // a whole coordinate system or a datum the display does not show gives the default arrow.
    // The evaluated representation and the last flag are not needed by these kinds.
    gru_DirectionArrow CreateArrow(const ftr_EvaluatedRep* rep, const gdy_DisplayRep& display, bool reverse,
                                   bool flag) const;

private:
    dtu_DatumType m_Type;
    unsigned m_DatumId;
    unsigned m_InstanceId;
    gdy_CsysAxisType m_Axis;
    bool m_Origin = false;
    double m_Depth = 0.0;
};

// One axis of a coordinate system (1 X, 2 Y, 3 Z); a zero vector for any other value.
gsl_Vector dtf_GetCsysAxis(const dtu_DatumCsys& csys, gdy_CsysAxisType axis);
