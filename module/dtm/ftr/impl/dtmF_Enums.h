#pragma once
// The scripting enumerations of the datum features, stored by name (omu_PrimEnum): the
// principal planes and axes, the creation methods of datum planes and datum axes, and the axis
// of a coordinate system a line reference takes (gdy_CsysAxisType, stored by these names).
#include "app/gdy/gdy_HitRecord.h"
#include "omu_PrimEnum.h"

enum dtmF_PrincipalPlane : int {
    dtmF_UNKNOWNPLANE = 0,
    dtmF_XYPLANE = 1,
    dtmF_YZPLANE = 2,
    dtmF_XZPLANE = 3,
};

enum dtmF_PrincipalAxis : int {
    dtmF_UNKNOWNAXIS = 0,
    dtmF_XAXIS = 1,
    dtmF_YAXIS = 2,
    dtmF_ZAXIS = 3,
};

// Creation methods of a datum plane.
enum dtmF_DtmplTypeValue : int {
    DTMPLN_PLANE_POINT = 0,
    DTMPLN_PLANE_OFFSET = 1,
    DTMPLN_EDGE_POINT = 2,
    DTMPLN_TWO_POINT = 3,
    DTMPLN_PRINC_PLANE = 4,
    DTMPLN_THREE_POINTS = 5,
    DTMPLN_POINT_NORMAL = 6,
    DTMPLN_PLANE_ROTATION = 7,
};

// Creation methods of a datum axis.
enum dtmF_DtmaxisTypeValue : int {
    DTMAXIS_PRINC_AXIS = 0,
    DTMAXIS_TWO_PLANE = 1,
    DTMAXIS_THRU_EDGE = 2,
    DTMAXIS_TWO_VTX = 3,
    DTMAXIS_FACE_VTX = 4,
    DTMAXIS_EDGE_VTX = 5,
    DTMAXIS_THREE_PTS_ON_CIRCLE = 6,
    DTMAXIS_CYL_FACE = 7,
    DTMAXIS_ROTATION_LINE = 8,
    DTMAXIS_ROTATION_POINT = 9,
};

OMU_PRIMENUM_DECLARE_TABLE(dtmF_PrincipalPlane, 1)
OMU_PRIMENUM_DECLARE_TABLE(dtmF_PrincipalAxis, 1)
OMU_PRIMENUM_DECLARE_TABLE(dtmF_DtmplTypeValue, 1)
OMU_PRIMENUM_DECLARE_TABLE(dtmF_DtmaxisTypeValue, 1)
OMU_PRIMENUM_DECLARE_TABLE(gdy_CsysAxisType, 1)

extern template class omu_PrimEnum<dtmF_PrincipalPlane, 1>;
extern template class omu_PrimEnum<dtmF_PrincipalAxis, 1>;
extern template class omu_PrimEnum<dtmF_DtmplTypeValue, 1>;
extern template class omu_PrimEnum<dtmF_DtmaxisTypeValue, 1>;
extern template class omu_PrimEnum<gdy_CsysAxisType, 1>;

using dtmF_PrincipalPlaneEnm = omu_PrimEnum<dtmF_PrincipalPlane, 1>;
using dtmF_PrincipalAxisEnm = omu_PrimEnum<dtmF_PrincipalAxis, 1>;
using dtmF_DtmplType = omu_PrimEnum<dtmF_DtmplTypeValue, 1>;
using dtmF_DtmaxisType = omu_PrimEnum<dtmF_DtmaxisTypeValue, 1>;
using dtmF_CsysAxisEnm = omu_PrimEnum<gdy_CsysAxisType, 1>;
