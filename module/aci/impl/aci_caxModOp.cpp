/*
 * Passes the flat calls on modification marks through to aci_ModOp, each inside its own call
 * frame. The counters are reached through addresses that GetGlobalCounters hands out, so the
 * setter writes straight into the shared values.
 */
#include "aci/impl/aci_caxModOp.h"

#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_ModOpAttrib.h"

int cax_ModOp_Set(int operationNumber) {
    aci_CallFrame frame;
    aci_ModOp::SetCurrent(operationNumber);
    return 0;
}

int cax_ModOp_Get(cax_ENTITY* entity, int* value) {
    aci_CallFrame frame;
    // A null handle address becomes a null entity here, so it ends in the same "no mark" answer.
    const aci_ModOp* mark = aci_ModOp::Find(entity ? Acis(entity) : nullptr);
    if (!mark) return 1;
    if (value) *value = mark->Value();
    return 0;
}

int cax_ModOp_GetGlobalCounts(int* faces, int* coedges, int* vertices, int* cells) {
    aci_CallFrame frame;
    int *f = nullptr, *c = nullptr, *v = nullptr, *k = nullptr;
    // The first two outputs are not wanted and are passed as null.
    aci_ModOp::GetGlobalCounters(nullptr, nullptr, &f, &c, &v, &k);
    if (faces) *faces = *f;
    if (coedges) *coedges = *c;
    if (vertices) *vertices = *v;
    if (cells) *cells = *k;
    return 0;
}

int cax_ModOp_SetGlobalCounts(int faces, int coedges, int vertices, int cells) {
    aci_CallFrame frame;
    int *f = nullptr, *c = nullptr, *v = nullptr, *k = nullptr;
    aci_ModOp::GetGlobalCounters(nullptr, nullptr, &f, &c, &v, &k);
    *f = faces;
    *c = coedges;
    *v = vertices;
    *k = cells;
    return 1;
}
