#include "aci/impl/aci_caxEntity.h"

#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_CaxArrays.h"
#include "aci/impl/aci_SetQueries.h"

int cax_Entity_GetSetIds(cax_ENTITY* entity, cax_IntArray* out) {
    aci_CallFrame frame;
    aci_DynArray<int> ids;
    aci_GetSetIds(ids, entity ? Acis(entity) : nullptr);
    if (out) *out = aci_ToCaxIntArray(ids);
    return 0;
}
