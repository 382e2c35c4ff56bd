#pragma once
// The kernel links between a virtual component and its children, shared by the four virtual
// classes. Each child's kernel entity carries a back pointer (the component the kernel hands
// out for the entity, and the original component recorded with it) and a virtual-child link
// (the child component itself). While the virtual component is in use the back pointer names
// it; released, the back pointer names the child again.
//
// Children whose component index is negative (removed from use, or to be passed over by the
// integrator) are left alone by release, claim and forget.

#include "gml/impl/gml_GeometricComponent.h"

// Runs `work` inside one modifying kernel bracket. A kernel failure inside (any exception) marks
// the bracket failed, so its changes are rolled back, and is swallowed: the caller goes on.
// True when the work finished.
bool vtp_InKernelBracket(void (*work)(void*), void* context);

template <class F>
bool vtp_InKernelBracket(F&& work) {
    return vtp_InKernelBracket([](void* c) { (*static_cast<F*>(c))(); }, static_cast<void*>(&work));
}

// Links a child to its virtual component at construction: the child's virtual-child link names
// the child and its back pointer names `owner`, with `original` as the recorded original
// component (null: the original the entity records already is kept). No bracket of its own.
void vtp_AdoptChild(gml_GeometricComponent* child, gml_GeometricComponent* owner,
                    const gml_GeometricComponent* original);

// The back pointer of the child's entity names the child again, with the owner's original
// component as the recorded original; then with keepLink the virtual-child link names the owner,
// else the link is deleted.
void vtp_ReleaseChild(gml_GeometricComponent* child, const gml_GeometricComponent* owner, bool keepLink);

// The back pointer names the owner again, with the owner's original component as the recorded
// original (in its own modifying kernel bracket with ownBracket), and the virtual-child link
// names the child.
void vtp_ClaimChild(gml_GeometricComponent* child, gml_GeometricComponent* owner, bool ownBracket);

// Deletes the virtual-child link of the child's entity.
void vtp_ForgetChild(gml_GeometricComponent* child);

// The child of a copied model standing for a child of this one: the entry at index - 1 of the
// copy's integrator's child list of the kind (the children of a copy are listed there by their
// component index). Null when the copy has no integrator or no such entry.
gml_GeometricComponent* vtp_CopiedChild(const gml_GeometricModel& copy, gml_CompType kind, int index);

// The same over a list of children (any list with length() and at(i) giving component pointers).
template <class List>
void vtp_ReleaseChildren(const List& children, const gml_GeometricComponent* owner, bool keepLink) {
    for (int i = 0; i < children.length(); ++i) vtp_ReleaseChild(children.at(i), owner, keepLink);
}
template <class List>
void vtp_ClaimChildren(const List& children, gml_GeometricComponent* owner, bool ownBracket) {
    for (int i = 0; i < children.length(); ++i) vtp_ClaimChild(children.at(i), owner, ownBracket);
}
template <class List>
void vtp_ForgetChildren(const List& children) {
    for (int i = 0; i < children.length(); ++i) vtp_ForgetChild(children.at(i));
}
