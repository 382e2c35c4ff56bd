/*
 * Defines the tables that pair each scripting name with its enumeration value, and instantiates
 * the omu_PrimEnum class built on each of them. Since values are stored by name, changing a string
 * here changes what stored data has to contain. A new enumerator needs its row in the matching
 * table.
 */
#include "dtm/ftr/impl/dtmF_Enums.h"

// These strings drop the dtmF_ prefix of the enumerators. The row order is not the value order:
// UNKNOWNPLANE has value 0 but stands last.
OMU_PRIMENUM_DEFINE_TABLE(dtmF_PrincipalPlane, 1) = {
    {"XYPLANE", dtmF_XYPLANE},
    {"YZPLANE", dtmF_YZPLANE},
    {"XZPLANE", dtmF_XZPLANE},
    {"UNKNOWNPLANE", dtmF_UNKNOWNPLANE},
    {nullptr, 0},
};

OMU_PRIMENUM_DEFINE_TABLE(dtmF_PrincipalAxis, 1) = {
    {"XAXIS", dtmF_XAXIS},
    {"YAXIS", dtmF_YAXIS},
    {"ZAXIS", dtmF_ZAXIS},
    {"UNKNOWNAXIS", dtmF_UNKNOWNAXIS},
    {nullptr, 0},
};

// The null name marks the end of the table; the value 0 could not do so, because it belongs to a
// real entry, DTMPLN_PLANE_POINT.
OMU_PRIMENUM_DEFINE_TABLE(dtmF_DtmplTypeValue, 1) = {
    {"DTMPLN_PLANE_POINT", DTMPLN_PLANE_POINT},
    {"DTMPLN_PLANE_OFFSET", DTMPLN_PLANE_OFFSET},
    {"DTMPLN_EDGE_POINT", DTMPLN_EDGE_POINT},
    {"DTMPLN_TWO_POINT", DTMPLN_TWO_POINT},
    {"DTMPLN_PRINC_PLANE", DTMPLN_PRINC_PLANE},
    {"DTMPLN_THREE_POINTS", DTMPLN_THREE_POINTS},
    {"DTMPLN_POINT_NORMAL", DTMPLN_POINT_NORMAL},
    {"DTMPLN_PLANE_ROTATION", DTMPLN_PLANE_ROTATION},
    {nullptr, 0},
};

OMU_PRIMENUM_DEFINE_TABLE(dtmF_DtmaxisTypeValue, 1) = {
    {"DTMAXIS_PRINC_AXIS", DTMAXIS_PRINC_AXIS},
    {"DTMAXIS_TWO_PLANE", DTMAXIS_TWO_PLANE},
    {"DTMAXIS_THRU_EDGE", DTMAXIS_THRU_EDGE},
    {"DTMAXIS_TWO_VTX", DTMAXIS_TWO_VTX},
    {"DTMAXIS_FACE_VTX", DTMAXIS_FACE_VTX},
    {"DTMAXIS_EDGE_VTX", DTMAXIS_EDGE_VTX},
    {"DTMAXIS_THREE_PTS_ON_CIRCLE", DTMAXIS_THREE_PTS_ON_CIRCLE},
    {"DTMAXIS_CYL_FACE", DTMAXIS_CYL_FACE},
    {"DTMAXIS_ROTATION_LINE", DTMAXIS_ROTATION_LINE},
    {"DTMAXIS_ROTATION_POINT", DTMAXIS_ROTATION_POINT},
    {nullptr, 0},
};

// The enumeration itself comes from the gdy header; only its names are set here, without the
// prefix.
OMU_PRIMENUM_DEFINE_TABLE(gdy_CsysAxisType, 1) = {
    {"CSYS_NO_AXIS", gdy_CSYS_NO_AXIS},
    {"CSYS_X_AXIS", gdy_CSYS_X_AXIS},
    {"CSYS_Y_AXIS", gdy_CSYS_Y_AXIS},
    {"CSYS_Z_AXIS", gdy_CSYS_Z_AXIS},
    {nullptr, 0},
};

OMU_PRIMENUM_DEFINE_TABLE(dtmF_DtmptTypeValue, 1) = {
    {"DTMPT_FROM_POINT", DTMPT_FROM_POINT},
    {"DTMPT_MIDPT", DTMPT_MIDPT},
    {"DTMPT_PLANE_POINT", DTMPT_PLANE_POINT},
    {"DTMPT_LINE_POINT", DTMPT_LINE_POINT},
    {"DTMPT_POINT_OFFSET", DTMPT_POINT_OFFSET},
    {"DTMPT_EDGE_PARAM", DTMPT_EDGE_PARAM},
    {"DTMPT_TWO_EDGES", DTMPT_TWO_EDGES},
    {nullptr, 0},
};

OMU_PRIMENUM_DEFINE_TABLE(dtmF_DtmcsysTypeValue, 1) = {
    {"DTMCSYS_DEFAULT", DTMCSYS_DEFAULT},
    {"DTMCSYS_3_VTX", DTMCSYS_3_VTX},
    {"DTMCSYS_ONE_VTX", DTMCSYS_ONE_VTX},
    {"DTMCSYS_TWO_EDGES", DTMCSYS_TWO_EDGES},
    {"DTMCSYS_THREE_FACES", DTMCSYS_THREE_FACES},
    {"DTMCSYS_3_VTX_Y", DTMCSYS_3_VTX_Y},
    {"DTMCSYS_3_VTX_Z", DTMCSYS_3_VTX_Z},
    {nullptr, 0},
};

OMU_PRIMENUM_DEFINE_TABLE(dtu_DatumCsysType, 1) = {
    {"CSYS_CARTESIAN", dtu_CSYS_CARTESIAN},
    {"CSYS_CYLINDRICAL", dtu_CSYS_CYLINDRICAL},
    {"CSYS_SPHERICAL", dtu_CSYS_SPHERICAL},
    {nullptr, 0},
};

// The header declares these instantiations extern, so files that include it rely on the ones made
// here; a new enumeration needs a line in both places or linking can fail.
template class omu_PrimEnum<dtmF_PrincipalPlane, 1>;
template class omu_PrimEnum<dtmF_PrincipalAxis, 1>;
template class omu_PrimEnum<dtmF_DtmplTypeValue, 1>;
template class omu_PrimEnum<dtmF_DtmaxisTypeValue, 1>;
template class omu_PrimEnum<gdy_CsysAxisType, 1>;
template class omu_PrimEnum<dtmF_DtmptTypeValue, 1>;
template class omu_PrimEnum<dtmF_DtmcsysTypeValue, 1>;
template class omu_PrimEnum<dtu_DatumCsysType, 1>;
