#pragma once
// Flat interface of datums: creation, deletion and reading of the datum attributes under a
// body's datum holder. Every function runs the call frame and throws nothing; none records an
// error of its own (kernel errors inside the brackets are recorded by the brackets).
//
// Statuses: the creators return 0, or 1 when a bracket failed and was rolled back (a null
// body fails). The single-datum queries return 0 found, 1 not found (outputs untouched).
// Output arrays are new storage: cax_ClearIntArray / cax_ClearVoidArray release them; the point
// blocks of cax_DatumHolder_GetDatumPoints are each freed with mem_Free.

#include "aci/impl/aci_Handles.h"
#include "cax/impl/cax_Types.h"

int cax_DatumHolder_CreateDatumPoint(cax_BODY* owner, int id, const cax_Point* point);
int cax_DatumHolder_CreateDatumAxis(cax_BODY* owner, int id, const cax_Point* point, const cax_Vector* direction);
int cax_DatumHolder_CreateDatumPlane(cax_BODY* owner, int id, const cax_Point* point, const cax_Vector* normal);
// Note the order: the coordinate-system type comes before the id.
int cax_DatumHolder_CreateDatumCsys(cax_BODY* owner, int type, int id, const cax_Point* origin,
                                    const cax_Vector* first, const cax_Vector* second);
// 0 when a datum was deleted, 1 when none had the id.
int cax_DatumHolder_DeleteDatum(cax_BODY* owner, int id);

int cax_DatumHolder_GetDatumPoints(cax_BODY* owner, cax_VoidArray* points, cax_IntArray* ids);
// box (the second argument) is not used; out receives the empty box (0, 0, 0)..(-1, -1, -1).
int cax_DatumHolder_GetDatumBbox(cax_BODY* owner, const cax_BBox* box, cax_BBox* out);
int cax_DatumHolder_DatumCount(cax_BODY* owner, int type, int* count);
int cax_DatumHolder_GetDatumType(cax_BODY* owner, int id, int* type);
int cax_DatumHolder_GetDatumId(cax_BODY* owner, int id, int* datumId);
// The datum attributes (kernel pointers, usable as cax_ENTITY handles).
int cax_DatumHolder_GetDatums(cax_BODY* owner, cax_VoidArray* datums);
// Ids in the reverse of the kernel's attribute order.
int cax_DatumHolder_GetDatumIds(cax_BODY* owner, cax_IntArray* ids);
int cax_DatumHolder_GetDatumPoint(cax_BODY* owner, int id, cax_Point* point);
int cax_DatumHolder_GetDatumAxis(cax_BODY* owner, int id, cax_Point* point, cax_Vector* direction);

// 0 when the first datum with the id is of the function's kind; 1 otherwise.
int cax_PointDatum_FillOut(cax_ENTITY* owner, int id, cax_Point* point);
int cax_AxisDatum_FillOut(cax_ENTITY* owner, int id, cax_Point* point, cax_Vector* direction);
int cax_PlaneDatum_FillOut(cax_ENTITY* owner, int id, cax_Point* point, cax_Vector* normal);
int cax_CoordSysDatum_FillOut(cax_BODY* owner, int id, cax_Point* origin, cax_Vector* first, cax_Vector* second,
                              cax_Vector* third, int* type);
int cax_CoordSysDatum_GetId(cax_BODY* owner, int id, int* datumId);

// The datum type of a datum attribute (as cax_DatumHolder_GetDatums lists them); 1 (output
// untouched) when the handle does not hold a datum attribute.
int cax_DatumFeature_Type(cax_ENTITY* datum, int* type);
