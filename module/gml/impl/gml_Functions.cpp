// The virtual-topology and Boolean mark predicates on a component's kernel entity, and the
// conversions between the application's lists and the flat interface's.
#include "gml/impl/gml_Functions.h"

#include "aci/impl/aci_CaxArrays.h"
#include "aci/impl/aci_caxBoolMark.h"
#include "aci/impl/aci_caxSeamCrack.h"
#include "aci/impl/aci_caxSet.h"
#include "aci/impl/aci_caxVirtualTopoProp.h"
#include "app/cow/cow_List.h"
#include "app/omu/omu_Varray.h"
#include "gml/impl/gml_GeometricComponent.h"

namespace {

// Gives one test for two cases: a null entity means either a null component or a component without
// an entity. A non-null entity therefore also proves that the component pointer is not null.
cax_ENTITY EntityOf(const gml_GeometricComponent* c) { return c ? c->CaxRepresentation() : cax_ENTITY{nullptr}; }

}  // namespace

// --- virtual topology and Boolean marks ---------------------------------------------------------

bool gml_IsSoftVirtTopo(const gml_GeometricComponent* component) {
    int id = 0;
    return gml_IsSoftVirtTopo(component, id);
}

// False has three sources: no entity, a non-zero status from the kernel call, and a stored sense
// of 0. A caller cannot tell them apart.
bool gml_GetElemGeomSense(const gml_GeometricComponent* component) {
    cax_ENTITY e = EntityOf(component);
    if (!e.entity) return false;
    int sense = 0;
    if (cax_ElemGeomSenseProp_GetElemGeomSense(&e, &sense) != 0) return false;
    return sense != 0;
}

// id is written only on success, so a caller's earlier value survives a false result;
// gml_HasVirtTopoAttrib differs and sets it to 0 first.
bool gml_IsSoftVirtTopo(const gml_GeometricComponent* component, int& id) {
    cax_ENTITY e = EntityOf(component);
    if (!e.entity) return false;
    int soft = 0, found = 0;
    // This call takes the id before the flag, whereas the child query below takes the flag before
    // the id. Both are int pointers, so the compiler would not notice a swap.
    if (cax_VirtualTopoProp_IsSoftVirtTopoId(&e, &found, &soft) != 0 || !soft) return false;
    id = found;
    return true;
}

bool gml_IsChildVirtTopo(const gml_GeometricComponent* component) {
    int id = 0;
    return gml_IsChildVirtTopo(component, id);
}

bool gml_IsChildVirtTopo(const gml_GeometricComponent* component, int& id) {
    cax_ENTITY e = EntityOf(component);
    // The entity test must come first: it is what rules out a null component before IsVirtual is
    // called on it.
    if (!e.entity || component->IsVirtual()) return false;
    int child = 0, found = 0;
    if (cax_VirtualTopoProp_IsChildVirtTopo(&e, &child, &found) != 0 || !child) return false;
    id = found;
    return true;
}

void gml_VirtTopoFtrListOwner(const gml_GeometricComponent* component, bool boundary, bool& single, bool& two) {
    single = two = false;
    cax_ENTITY e = EntityOf(component);
    if (!e.entity) return;
    int s = 0, t = 0;
    // The status is not looked at; s and t start at 0, so both results stay false unless the call
    // writes them.
    cax_VirtualTopoProp_FtrListOwner(&e, boundary ? 1 : 0, &s, &t);
    single = s != 0;
    two = t != 0;
}

bool gml_HasVirtTopoAttrib(const gml_GeometricComponent* component, int& id) {
    id = 0;
    cax_ENTITY e = EntityOf(component);
    if (!e.entity) return false;
    int has = 0, found = 0;
    if (cax_VirtualTopoProp_HasVirtTopoAttrib(&e, &found, &has) != 0 || !has) return false;
    id = found;
    return true;
}

void gml_DeleteVirtualTopoAttrib(const gml_GeometricComponent* component) {
    cax_ENTITY e = EntityOf(component);
    if (e.entity) cax_VirtualTopoProp_DeleteVirtualTopoAttrib(&e);
}

// Builds a temporary flat list for one kernel call over all the entities, then releases it.
// Clearing frees the list's array and not the entities, which stay with their model. The next two
// functions follow the same pattern.
void gml_DeleteVirtualTopoAttribs(const omu_ObjVarray<gml_GeometricComponent>& components) {
    if (components.isEmpty()) return;
    cax_ENTITY_LIST list = gml_OmuToCax(components);
    cax_VirtualTopoProp_DeleteVirtualTopoAttribs(&list);
    cax_ClearEntityList(&list);
}

void gml_DisableVirtualTopoAttribs(const omu_ObjVarray<gml_GeometricComponent>& components) {
    if (components.isEmpty()) return;
    cax_ENTITY_LIST list = gml_OmuToCax(components);
    cax_VirtualTopoProp_DisableVirtualTopoAttribs(&list);
    cax_ClearEntityList(&list);
}

void gml_RemoveSetSurfIfNotCommonToAll(const omu_ObjVarray<gml_GeometricComponent>& components) {
    // With a single component every membership is common to all, so there is nothing to remove.
    if (components.length() < 2) return;
    cax_ENTITY_LIST list = gml_OmuToCax(components);
    cax_Set_RemoveUncommonDenominators(&list);
    cax_ClearEntityList(&list);
}

bool gml_IsAttachmentPt(const gml_GeometricComponent* component) {
    cax_ENTITY e = EntityOf(component);
    // The call's return value is the answer itself and not a status as in the virtual-topology
    // queries, so only 1 means yes and any other value gives false. The next two predicates read
    // it the same way.
    return e.entity && cax_BoolMark_IsAttachmentPt(&e) == 1;
}

bool gml_IsAttachmentLine(const gml_GeometricComponent* component) {
    cax_ENTITY e = EntityOf(component);
    return e.entity && cax_BoolMark_IsAttachmentLine(&e) == 1;
}

bool gml_HasNonMeshableBoolMark(const gml_GeometricComponent* component) {
    cax_ENTITY e = EntityOf(component);
    return e.entity && cax_BoolMark_HasNonMeshable(&e) == 1;
}

// --- conversions -------------------------------------------------------------------------------

cax_IntArray gml_CowToCax(const cow_List<int>& list) {
    cax_IntArray array = cax_CreateIntArray(list.Size());
    for (int i = 0; i < list.Size(); ++i) array.items[i] = list[i];
    return array;
}

cow_List<int> gml_CaxToCow(const cax_IntArray& array) {
    cow_List<int> list;
    // The items test makes an array with a null pointer give an empty list, even when its count is
    // positive.
    for (int i = 0; i < array.count && array.items; ++i) list.Append(array.items[i]);
    return list;
}

cax_ENTITY_LIST gml_OmuToCax(const omu_ObjVarray<gml_GeometricComponent>& components) {
    cax_ENTITY_LIST list = cax_CreateEntityList(components.length());
    for (int i = 0; i < components.length(); ++i) {
        const gml_GeometricComponent* c = components[i];
        // A null component becomes a null entry instead of being left out, so entry i always
        // belongs to components[i]: three components with the second one null give a list of three
        // whose middle entry is null.
        list.items[i] = c ? c->CaxRepresentation().entity : nullptr;
    }
    return list;
}

// Looks one step back from each side. If a and b both have the original c, they match, and so do a
// and c; an original of an original is not followed here.
bool gml_SameOriginalGC(const gml_GeometricComponent* a, const gml_GeometricComponent* b) {
    if (!a || !b) return false;
    if (a == b) return true;
    const gml_GeometricComponent* oa = a->PtrOriginalGC();
    const gml_GeometricComponent* ob = b->PtrOriginalGC();
    // The test that oa is not null matters: two unrelated components without an original both give
    // null and would otherwise compare equal. The first two comparisons need no such test, as a
    // and b are known to be non-null.
    return oa == b || ob == a || (oa && oa == ob);
}
