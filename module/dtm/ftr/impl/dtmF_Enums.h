#pragma once
// The scripting enumerations of the datum features, stored by name (omu_PrimEnum): the
// principal planes and axes, the creation methods of datum planes and datum axes, and the axis
// of a coordinate system a line reference takes (gdy_CsysAxisType, stored by these names).
#include "app/dtu/dtu_DatumCsys.h"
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

// Creation methods of a datum point.
enum dtmF_DtmptTypeValue : int {
    DTMPT_FROM_POINT = 0,
    DTMPT_MIDPT = 1,
    DTMPT_PLANE_POINT = 2,
    DTMPT_LINE_POINT = 3,
    DTMPT_POINT_OFFSET = 4,
    DTMPT_EDGE_PARAM = 5,
    DTMPT_TWO_EDGES = 6,
};

// Creation methods of a datum coordinate system.
enum dtmF_DtmcsysTypeValue : int {
    DTMCSYS_DEFAULT = 0,
    DTMCSYS_3_VTX = 1,
    DTMCSYS_ONE_VTX = 2,
    DTMCSYS_TWO_EDGES = 3,
    DTMCSYS_THREE_FACES = 4,
    DTMCSYS_3_VTX_Y = 5,
    DTMCSYS_3_VTX_Z = 6,
};

OMU_PRIMENUM_DECLARE_TABLE(dtmF_PrincipalPlane, 1)
OMU_PRIMENUM_DECLARE_TABLE(dtmF_PrincipalAxis, 1)
OMU_PRIMENUM_DECLARE_TABLE(dtmF_DtmplTypeValue, 1)
OMU_PRIMENUM_DECLARE_TABLE(dtmF_DtmaxisTypeValue, 1)
OMU_PRIMENUM_DECLARE_TABLE(gdy_CsysAxisType, 1)
OMU_PRIMENUM_DECLARE_TABLE(dtmF_DtmptTypeValue, 1)
OMU_PRIMENUM_DECLARE_TABLE(dtmF_DtmcsysTypeValue, 1)
OMU_PRIMENUM_DECLARE_TABLE(dtu_DatumCsysType, 1)

extern template class omu_PrimEnum<dtmF_PrincipalPlane, 1>;
extern template class omu_PrimEnum<dtmF_PrincipalAxis, 1>;
extern template class omu_PrimEnum<dtmF_DtmplTypeValue, 1>;
extern template class omu_PrimEnum<dtmF_DtmaxisTypeValue, 1>;
extern template class omu_PrimEnum<gdy_CsysAxisType, 1>;
extern template class omu_PrimEnum<dtmF_DtmptTypeValue, 1>;
extern template class omu_PrimEnum<dtmF_DtmcsysTypeValue, 1>;
extern template class omu_PrimEnum<dtu_DatumCsysType, 1>;

using dtmF_PrincipalPlaneEnm = omu_PrimEnum<dtmF_PrincipalPlane, 1>;
using dtmF_PrincipalAxisEnm = omu_PrimEnum<dtmF_PrincipalAxis, 1>;
using dtmF_DtmplType = omu_PrimEnum<dtmF_DtmplTypeValue, 1>;
using dtmF_DtmaxisType = omu_PrimEnum<dtmF_DtmaxisTypeValue, 1>;
using dtmF_CsysAxisEnm = omu_PrimEnum<gdy_CsysAxisType, 1>;
using dtmF_DtmptType = omu_PrimEnum<dtmF_DtmptTypeValue, 1>;
using dtmF_DtmcsysType = omu_PrimEnum<dtmF_DtmcsysTypeValue, 1>;
// The kind of coordinates of a datum coordinate system, stored by these names.
using dtmF_CsysKindEnm = omu_PrimEnum<dtu_DatumCsysType, 1>;
