/*
 * Keeps the two links on a child's kernel entity in step as a virtual component takes the child
 * over, lets it go and takes it back. Adopting sets both links at construction, releasing points
 * the entity back at the child, and claiming reverses a release. Except for a claim that asks for
 * its own bracket, the link changes rely on the caller for any bracket.
 */
#include "vtp/impl/vtp_ChildLinks.h"

#include "aci/impl/aci_ApiBeginEnd.h"
#include "aci/impl/aci_caxBackPointer.h"
#include "acm/impl/acm_caxMeshProps.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VirtualCompIntegrator.h"

namespace {

void* Ptr(const gml_GeometricComponent* gc) {
    return static_cast<void*>(const_cast<gml_GeometricComponent*>(gc));
}

// The child's entity, or null when the child is to be passed over.
bool EntityOf(const gml_GeometricComponent* child, cax_ENTITY& entity) {
    if (!child || child->GetGCIndex() < 0) return false;
    entity = child->CaxRepresentation();
    return entity.entity != nullptr;
}

}  // namespace

bool vtp_InKernelBracket(void (*work)(void*), void* context) {
    // Declared outside the try so that it is still open when the handler marks it failed.
    aci_ApiBeginEndScope scope;
    try {
        cax_ApiBeginEnd_InitTry();
        work(context);
        return true;
    } catch (...) {
        scope.Fail();
        return false;
    }
}

void vtp_AdoptChild(gml_GeometricComponent* child, gml_GeometricComponent* owner,
                    const gml_GeometricComponent* original) {
    // Only null children and children without an entity are skipped here; unlike release, claim
    // and forget, adoption does not look at the component index.
    if (!child) return;
    cax_ENTITY entity = child->CaxRepresentation();
    if (!entity.entity) return;
    void* recorded = Ptr(original);
    // Must be read before the back pointer is changed below, because that change writes the owner
    // and the recorded original together. If nothing is recorded, null is passed on.
    if (!original) cax_BackPointer_GetOriginal(&entity, &recorded);
    cax_VirtualChildBPA_Change(&entity, Ptr(child));
    cax_BackPointer_Change(&entity, Ptr(owner), recorded, 0);
}

void vtp_ReleaseChild(gml_GeometricComponent* child, const gml_GeometricComponent* owner, bool keepLink) {
    cax_ENTITY entity{nullptr};
    if (!EntityOf(child, entity)) return;
    cax_BackPointer_Change(&entity, Ptr(child), Ptr(owner->PtrOriginalGC()), 0);
    if (keepLink)
        cax_VirtualChildBPA_Change(&entity, Ptr(owner));
    else
        cax_VirtualChildBPA_Delete(&entity);
}

void vtp_ClaimChild(gml_GeometricComponent* child, gml_GeometricComponent* owner, bool ownBracket) {
    cax_ENTITY entity{nullptr};
    if (!EntityOf(child, entity)) return;
    cax_BackPointer_Change(&entity, Ptr(owner), Ptr(owner->PtrOriginalGC()), ownBracket ? 1 : 0);
    cax_VirtualChildBPA_Change(&entity, Ptr(child));
}

void vtp_ForgetChild(gml_GeometricComponent* child) {
    cax_ENTITY entity{nullptr};
    if (!EntityOf(child, entity)) return;
    cax_VirtualChildBPA_Delete(&entity);
}

gml_GeometricComponent* vtp_CopiedChild(const gml_GeometricModel& copy, gml_CompType kind, int index) {
    gml_VirtualCompIntegrator* integrator = copy.GetVirtualCompIntegrator();
    // Component indexes start at 1 and list positions at 0. With three children, indexes 1 to 3
    // map to positions 0 to 2, while 0 and 4 give null.
    if (!integrator || index < 1 || index > integrator->ChildComps(kind).length()) return nullptr;
    return integrator->ChildComps(kind).at(index - 1);
}
