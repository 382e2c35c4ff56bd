/*
 * Passes flat calls on an entity handle to aci_BackPointer, so that callers handle interface
 * objects as plain void pointers. Each function first opens a call frame without hooks and then
 * works on the unwrapped entity. The status is 0 on every path, so it tells nothing about success.
 */
#include "aci/impl/aci_caxBackPointer.h"

#include "aci/impl/aci_BackPointer.h"
#include "aci/impl/aci_CallFrame.h"

namespace {
ENTITY* EntityOf(cax_ENTITY* h) { return h ? Acis(h) : nullptr; }
}  // namespace

int cax_BackPointer_Create(cax_ENTITY* entity, void* current, void* original) {
    aci_CallFrame frame(aci_CallFrame::WithoutHooks);
    if (ENTITY* e = EntityOf(entity)) new aci_BackPointer(e, current, false, original);
    return 0;
}

int cax_BackPointer_Get(cax_ENTITY* entity, void** current) {
    aci_CallFrame frame(aci_CallFrame::WithoutHooks);
    if (current) *current = aci_BackPointer::GetGC(EntityOf(entity), false);
    return 0;
}

int cax_BackPointer_GetOriginal(cax_ENTITY* entity, void** original) {
    aci_CallFrame frame(aci_CallFrame::WithoutHooks);
    if (original) *original = aci_BackPointer::GetGC(EntityOf(entity), true);
    return 0;
}

int cax_BackPointer_Change(cax_ENTITY* entity, void* current, void* original, int inBracket) {
    aci_CallFrame frame(aci_CallFrame::WithoutHooks);
    ENTITY* e = EntityOf(entity);
    if (!e) return 0;
    // Only the value 1 opens a bracket here; with any other value, 2 included, the change goes
    // straight to SetOnEntity.
    if (inBracket == 1)
        aci_InModifyBracket([&](outcome&) { aci_BackPointer::SetOnEntity(e, current, original); });
    else
        aci_BackPointer::SetOnEntity(e, current, original);
    return 0;
}

int cax_BackPointer_GetSplitGCs(cax_ENTITY* entity, cax_VoidArray* pieces) {
    aci_CallFrame frame(aci_CallFrame::WithoutHooks);
    if (!pieces) return 0;
    aci_BackPointer::GetSplitGCs(EntityOf(entity), &pieces->count, &pieces->items);
    return 0;
}
