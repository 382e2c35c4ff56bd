/*
 * Hangs attributes that name discrete entities on a geometric component's chain, and finds, steps
 * through and deletes them there by their type, passing over attributes of other types.
 */
#include "msh/impl/msh_DiscreteEntityAttrib.h"

#include "gml/impl/gml_GeometricComponent.h"

msh_DiscreteEntityAttrib::msh_DiscreteEntityAttrib(gml_GeometricComponent* owner, msh_DiscreteEntity* entity,
                                                   int meshIndex, int entityIndex)
    : att_Attrib(owner, kType), m_Entity(entity), m_EntityIndex(entityIndex), m_MeshIndex(meshIndex) {
    // Without an owner the attribute belongs to no chain.
    if (!owner) return;
    att_Attrib* last = owner->GetAttrib();
    if (!last) {
        owner->SetAttribHook(this);
        return;
    }
    while (last->Next()) last = last->Next();
    last->SetNext(this);
    SetPrevious(last);
}

// The owner points straight at its head, so that pointer has to move on before the head
// disappears.
msh_DiscreteEntityAttrib::~msh_DiscreteEntityAttrib() {
    gml_GeometricComponent* owner = Owner();
    if (owner && owner->GetAttrib() == this) owner->SetAttribHook(Next());
}

// Does nothing, so a derived component receives no such attribute from here.
void msh_DiscreteEntityAttrib::OfferToDerived(gml_GeometricComponent*) {}

msh_DiscreteEntityAttrib* msh_FindDiscreteEntityAttrib(const gml_GeometricComponent* component) {
    if (!component) return nullptr;
    for (att_Attrib* a = component->GetAttrib(); a; a = a->Next())
        if (a->Type() == msh_DiscreteEntityAttrib::kType) return static_cast<msh_DiscreteEntityAttrib*>(a);
    return nullptr;
}

msh_DiscreteEntityAttrib* msh_NextDiscreteEntityAttrib(const att_Attrib* attrib) {
    if (!attrib) return nullptr;
    for (att_Attrib* a = attrib->Next(); a; a = a->Next())
        if (a->Type() == msh_DiscreteEntityAttrib::kType) return static_cast<msh_DiscreteEntityAttrib*>(a);
    return nullptr;
}

void msh_RemoveDiscreteEntityAttribs(gml_GeometricComponent* component) {
    if (!component) return;
    att_Attrib* a = component->GetAttrib();
    while (a) {
        // Read before the delete, after which the link in a can no longer be used.
        att_Attrib* next = a->Next();
        if (a->Type() == msh_DiscreteEntityAttrib::kType) delete a;
        a = next;
    }
}
