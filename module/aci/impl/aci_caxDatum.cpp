/*
 * Turns flat calls on body and entity handles into calls on the datum holder and the datum
 * attributes it finds. Each function opens a call frame first, converts the handle to a kernel
 * entity, and translates the result into a status and plain outputs. Creation, deletion and
 * listing go straight to aci_DatumHolder. The FillOut functions look a datum up by id, check its
 * class and then read it through the derived type. The functions keep no state between calls; the
 * datums live under the owner entity.
 */
#include "aci/impl/aci_caxDatum.h"

#include "aci/impl/aci_AxisDatum.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_CaxArrays.h"
#include "aci/impl/aci_CoordSysDatum.h"
#include "aci/impl/aci_DatumHolder.h"
#include "aci/impl/aci_PlaneDatum.h"
#include "aci/impl/aci_PointDatum.h"
#include "app/mem/mem_Alloc.h"
#include "kernel/topology.h"

namespace {
// A null handle becomes a null entity here, so the public functions pass their owner on unchecked
// and the holder decides the result.
ENTITY* OwnerOf(cax_BODY* h) { return h ? Acis(h) : nullptr; }
ENTITY* OwnerOf(cax_ENTITY* h) { return h ? Acis(h) : nullptr; }

const cax_Point kOrigin{0.0, 0.0, 0.0};
const cax_Vector kZero{0.0, 0.0, 0.0};
// Stands in for an optional input: a null point is read as (0, 0, 0) and a null vector as the zero
// vector. The references returned for null point at the constants above, so they stay valid for
// the whole call.
const cax_Point& Or(const cax_Point* p) { return p ? *p : kOrigin; }
const cax_Vector& Or(const cax_Vector* v) { return v ? *v : kZero; }
}  // namespace

int cax_DatumHolder_CreateDatumPoint(cax_BODY* owner, int id, const cax_Point* point) {
    aci_CallFrame frame;
    return aci_DatumHolder::CreateDatumPoint(OwnerOf(owner), id, Or(point)) ? 0 : 1;
}

int cax_DatumHolder_CreateDatumAxis(cax_BODY* owner, int id, const cax_Point* point, const cax_Vector* direction) {
    aci_CallFrame frame;
    return aci_DatumHolder::CreateDatumAxis(OwnerOf(owner), id, Or(point), Or(direction)) ? 0 : 1;
}

int cax_DatumHolder_CreateDatumPlane(cax_BODY* owner, int id, const cax_Point* point, const cax_Vector* normal) {
    aci_CallFrame frame;
    return aci_DatumHolder::CreateDatumPlane(OwnerOf(owner), id, Or(point), Or(normal)) ? 0 : 1;
}

int cax_DatumHolder_CreateDatumCsys(cax_BODY* owner, int type, int id, const cax_Point* origin,
                                    const cax_Vector* first, const cax_Vector* second) {
    aci_CallFrame frame;
    return aci_DatumHolder::CreateDatumCsys(OwnerOf(owner), type, id, Or(origin), Or(first), Or(second)) ? 0 : 1;
}

int cax_DatumHolder_DeleteDatum(cax_BODY* owner, int id) {
    aci_CallFrame frame;
    return aci_DatumHolder::DeleteDatum(OwnerOf(owner), id) ? 0 : 1;
}

// The blocks belong to exactly one side afterwards: the caller when points is given, this function
// otherwise. The ids are delivered independently, so a caller may ask for either output alone.
int cax_DatumHolder_GetDatumPoints(cax_BODY* owner, cax_VoidArray* points, cax_IntArray* ids) {
    aci_CallFrame frame;
    aci_DynArray<void*> blocks;
    aci_DynArray<int> idList;
    aci_DatumHolder::GetDatumPoints(OwnerOf(owner), blocks, idList);
    if (points) {
        aci_ToCaxPtrArray(blocks, points);
    } else {
        // Nobody receives the blocks on this path, so they would leak if they were not released
        // here.
        for (int i = 0; i < blocks.Count(); ++i) mem_Free(blocks[i]);
    }
    if (ids) *ids = aci_ToCaxIntArray(idList);
    return 0;
}

int cax_DatumHolder_GetDatumBbox(cax_BODY* owner, const cax_BBox* box, cax_BBox* out) {
    aci_CallFrame frame;
    aci_DatumHolder::GetDatumBBox(OwnerOf(owner), out);
    return 0;
}

int cax_DatumHolder_DatumCount(cax_BODY* owner, int type, int* count) {
    aci_CallFrame frame;
    if (count) *count = aci_DatumHolder::DatumCount(OwnerOf(owner), type);
    return 0;
}

int cax_DatumHolder_GetDatumType(cax_BODY* owner, int id, int* type) {
    aci_CallFrame frame;
    // The pointer is borrowed from the holder and must not be freed; it is null when the id is not
    // found.
    const aci_DatumFeature* d = aci_DatumHolder::GetDatum(OwnerOf(owner), id);
    if (!d) return 1;
    if (type) *type = d->Type();
    return 0;
}

int cax_DatumHolder_GetDatumId(cax_BODY* owner, int id, int* datumId) {
    aci_CallFrame frame;
    const aci_DatumFeature* d = aci_DatumHolder::GetDatum(OwnerOf(owner), id);
    if (!d) return 1;
    if (datumId) *datumId = d->DatumId();
    return 0;
}

// Unlike the point blocks, these pointers are the attributes themselves, so nothing is freed when
// datums is null.
int cax_DatumHolder_GetDatums(cax_BODY* owner, cax_VoidArray* datums) {
    aci_CallFrame frame;
    aci_DynArray<void*> list;
    aci_DatumHolder::GetDatums(OwnerOf(owner), list);
    if (datums) aci_ToCaxPtrArray(list, datums);
    return 0;
}

int cax_DatumHolder_GetDatumIds(cax_BODY* owner, cax_IntArray* ids) {
    aci_CallFrame frame;
    aci_DynArray<int> found;
    aci_DatumHolder::GetDatumIds(OwnerOf(owner), found);
    aci_DynArray<int> reversed;
    // Walks from the last entry to the first: found ids 5, 8, 9 are delivered as 9, 8, 5. An empty
    // list skips the loop and yields an empty array.
    for (int i = found.Count() - 1; i >= 0; --i) reversed.Append(found[i]);
    if (ids) *ids = aci_ToCaxIntArray(reversed);
    return 0;
}

int cax_DatumHolder_GetDatumPoint(cax_BODY* owner, int id, cax_Point* point) {
    aci_CallFrame frame;
    return aci_DatumHolder::GetDatumPoint(OwnerOf(owner), id, point) ? 0 : 1;
}

int cax_DatumHolder_GetDatumAxis(cax_BODY* owner, int id, cax_Point* point, cax_Vector* direction) {
    aci_CallFrame frame;
    return aci_DatumHolder::GetDatumAxis(OwnerOf(owner), id, point, direction) ? 0 : 1;
}

int cax_PointDatum_FillOut(cax_ENTITY* owner, int id, cax_Point* point) {
    aci_CallFrame frame;
    const aci_DatumFeature* d = aci_DatumHolder::GetDatum(OwnerOf(owner), id);
    // One test covers a missing datum and one of another kind; it has to come before the cast,
    // which checks nothing itself.
    if (!aci_PointDatum::IsA(d)) return 1;
    if (point) *point = static_cast<const aci_PointDatum*>(d)->GetPoint();
    return 0;
}

int cax_AxisDatum_FillOut(cax_ENTITY* owner, int id, cax_Point* point, cax_Vector* direction) {
    aci_CallFrame frame;
    const aci_DatumFeature* d = aci_DatumHolder::GetDatum(OwnerOf(owner), id);
    if (!aci_AxisDatum::IsA(d)) return 1;
    static_cast<const aci_AxisDatum*>(d)->GetAxis(point, direction);
    return 0;
}

int cax_PlaneDatum_FillOut(cax_ENTITY* owner, int id, cax_Point* point, cax_Vector* normal) {
    aci_CallFrame frame;
    const aci_DatumFeature* d = aci_DatumHolder::GetDatum(OwnerOf(owner), id);
    if (!aci_PlaneDatum::IsA(d)) return 1;
    static_cast<const aci_PlaneDatum*>(d)->GetPlane(point, normal);
    return 0;
}

int cax_CoordSysDatum_FillOut(cax_BODY* owner, int id, cax_Point* origin, cax_Vector* first, cax_Vector* second,
                              cax_Vector* third, int* type) {
    aci_CallFrame frame;
    const aci_DatumFeature* d = aci_DatumHolder::GetDatum(OwnerOf(owner), id);
    // The kind has to be confirmed before GetFrame is reached through the cast; on failure none of
    // the five outputs is written.
    if (!aci_CoordSysDatum::IsA(d)) return 1;
    static_cast<const aci_CoordSysDatum*>(d)->GetFrame(origin, first, second, third, type);
    return 0;
}

// Differs from cax_DatumHolder_GetDatumId in that a datum of another kind with this id also gives
// 1.
int cax_CoordSysDatum_GetId(cax_BODY* owner, int id, int* datumId) {
    aci_CallFrame frame;
    const aci_DatumFeature* d = aci_DatumHolder::GetDatum(OwnerOf(owner), id);
    if (!aci_CoordSysDatum::IsA(d)) return 1;
    if (datumId) *datumId = d->DatumId();
    return 0;
}

// Here the handle is the datum attribute itself, not its owner, so there is no lookup by id, only
// the class test before the cast.
int cax_DatumFeature_Type(cax_ENTITY* datum, int* type) {
    aci_CallFrame frame;
    const ENTITY* e = OwnerOf(datum);
    if (!aci_DatumFeature::IsA(e)) return 1;
    if (type) *type = static_cast<const aci_DatumFeature*>(e)->Type();
    return 0;
}
