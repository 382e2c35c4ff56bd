#include "aci/impl/aci_caxRepair.h"

#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_EntityList.h"
#include "kernel/entity_list.h"

int cax_Repair_AddFaceWithInteriorPoints(cax_ENTITY_LIST* faces) {
    aci_CallFrame frame;
    ENTITY_LIST list;
    Acis(faces, list);
    return 0;
}
