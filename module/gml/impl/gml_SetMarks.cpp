/*
 * Puts set marks on kernel entities, finds and tests their carriers, and deletes marks again.
 * Components and models are turned into kernel handles on the way in, and carriers are mapped back
 * to components through their back pointers. Integer arrays and entity lists made for a kernel
 * call belong to the function using them and are cleared before it returns.
 */
#include "gml/impl/gml_SetMarks.h"

#include "aci/impl/aci_Rollback.h"
#include "aci/impl/aci_caxEntity.h"
#include "aci/impl/aci_caxSet.h"
#include "aci/impl/aci_caxSidedSet.h"
#include "cax/impl/cax_Arrays.h"
#include "cax/impl/cax_EntityList.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_GeometricComponent.h"
#include "gml/impl/gml_GeometricModel.h"

namespace {

// The caller must release the result with cax_ClearIntArray.
cax_IntArray ToCax(const omu_Varray<int>& values) {
    cax_IntArray out = cax_CreateIntArray(values.length());
    for (int i = 0; i < values.length(); ++i) out.items[i] = values[i];
    return out;
}

// Presence is judged by the pointer, so an attribute holding an empty text still counts.
bool HasText(cax_ENTITY entity, const std::string& name) {
    const char* text = nullptr;
    cax_Entity_GetStringAttribute(&entity, name.c_str(), &text);
    return text != nullptr;
}

}  // namespace

// The set id keeps the names of different sets apart on one entity: set 7 uses
// "WPJ_ATTRIB_REINF_7".
std::string gml_ReinforcementAttribName(int setId) { return "WPJ_ATTRIB_REINF_" + std::to_string(setId); }

// The names are keyed by position in the component list, not by component id, so reordering the
// components without rekeying the names would attach them to the wrong entities.
void gml_InstallSidedSet(const omu_ObjVarray<gml_GeometricComponent>& components, int setId,
                         const omu_Varray<int>& values, int splitType, int mergeType, const gml_ReinfNames& names) {
    cax_ENTITY_LIST entities = gml_OmuToCax(components);
    if (!names.IsEmpty()) {
        const std::string attrib = gml_ReinforcementAttribName(setId);
        for (int i = 0; i < entities.count; ++i) {
            // An empty slot is skipped but still uses up its index, which keeps later entities
            // matched to their names.
            if (!entities.items[i]) continue;
            cax_ENTITY entity{entities.items[i]};
            // The names of an earlier installation on an entity that survived it are replaced,
            // not repeated.
            for (int guard = 0; guard < 1024 && HasText(entity, attrib); ++guard)
                cax_Entity_DeleteStringAttribute(&entity, attrib.c_str());
            const cow_List<cow_String>* list = names.ConstGet(i);
            // By now the old names are gone, so an entity without an entry in a non-empty map ends
            // up with none.
            if (!list) continue;
            for (int k = 0; k < list->Size(); ++k)
                cax_Entity_SetStringAttribute(&entity, attrib.c_str(), (*list)[k].CStr());
        }
    }
    // The marks of an earlier installation on an entity that survived it (a regeneration on an
    // unchanged body) are replaced, not stacked: each entity carries the set's mark once, with
    // the value given now.
    cax_SidedSet_Delete_Loop(&entities, setId);
    cax_IntArray sides = ToCax(values);
    cax_SidedSet_Create_Loop(&entities, setId, splitType, mergeType, &sides);
    cax_Rollback_CleanDeltaState();
    cax_ClearIntArray(&sides);
    cax_ClearEntityList(&entities);
}

// Results are appended, so what the caller already holds in the list stays. A carrier with no
// component behind its back pointer is left out.
void gml_RetrieveCarriers(const gml_GeometricModel* model, const omu_Varray<int>& ids,
                          omu_ObjVarray<gml_GeometricComponent>& components, bool flag) {
    if (!model || !model->OK() || ids.length() == 0) return;
    cax_BODY body = model->GetCaxBody();
    cax_IntArray setIds = ToCax(ids);
    cax_ENTITY_LIST carriers{nullptr, 0};
    cax_Set_RetrieveCarriers(&body, &setIds, &carriers, flag ? 1 : 0);
    for (int i = 0; i < carriers.count; ++i)
        if (gml_GeometricComponent* gc =
                gml_GeometricComponent::GetFromBackPointer(cax_ENTITY{carriers.items[i]}, false))
            components.append(gc);
    cax_ClearEntityList(&carriers);
    cax_ClearIntArray(&setIds);
}

bool gml_ComponentInSets(const gml_GeometricComponent* component, const cow_List<int>& ids, bool flag) {
    if (!component || ids.Size() == 0) return false;
    cax_ENTITY entity = component->CaxRepresentation();
    cax_IntArray setIds = gml_CowToCax(ids);
    int result = 0;
    cax_Set_IsFrom(&entity, &setIds, flag ? 1 : 0, &result);
    cax_ClearIntArray(&setIds);
    return result == 1;
}

cow_List<int> gml_ComponentSetIds(const gml_GeometricComponent* component) {
    cow_List<int> out;
    if (!component) return out;
    cax_ENTITY entity = component->CaxRepresentation();
    // Starts empty so that the loop runs zero times if the query supplies no ids.
    cax_IntArray ids{0, nullptr};
    cax_Entity_GetSetIds(&entity, &ids);
    for (int i = 0; i < ids.count; ++i) out.Append(ids.items[i]);
    cax_ClearIntArray(&ids);
    return out;
}

// Works on the whole body, whereas installation clears the set's mark only from the entities it is
// given. The kernel call takes an array of ids, hence the array of one.
void gml_DeleteSetMarks(const gml_GeometricModel* model, int setId) {
    if (!model || !model->OK()) return;
    cax_BODY body = model->GetCaxBody();
    cax_IntArray ids = cax_CreateIntArray(1);
    ids.items[0] = setId;
    cax_Set_Delete(&body, &ids);
    cax_ClearIntArray(&ids);
}
