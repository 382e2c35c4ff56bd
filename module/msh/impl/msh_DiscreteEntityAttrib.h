#pragma once
// msh_DiscreteEntityAttrib: a transient attribute (type 8) that the mesh merger hangs on a
// geometric component while a merge runs, naming a discrete entity of one input mesh that lies
// on the component. Never stored; removed with msh_RemoveDiscreteEntityAttribs when the merge
// ends. A new attribute goes to the end of its owner's chain.

#include "att/impl/att_Attrib.h"

class gml_GeometricComponent;
class msh_DiscreteEntity;

class msh_DiscreteEntityAttrib : public att_Attrib {
public:
    static constexpr int kType = 8;

    // Appended at the end of the owner's chain (its head when the chain is empty).
    msh_DiscreteEntityAttrib(gml_GeometricComponent* owner, msh_DiscreteEntity* entity, int meshIndex,
                             int entityIndex);
    // Moves the owner's head on when this attribute is the head, then unlinks it.
    ~msh_DiscreteEntityAttrib() override;
    void OfferToDerived(gml_GeometricComponent* derived) override;

    msh_DiscreteEntity* Entity() const { return m_Entity; }
    int EntityIndex() const { return m_EntityIndex; }
    int MeshIndex() const { return m_MeshIndex; }

private:
    msh_DiscreteEntity* m_Entity;
    int m_EntityIndex;
    int m_MeshIndex;
};

// The first type-8 attribute of the component's chain, or null.
msh_DiscreteEntityAttrib* msh_FindDiscreteEntityAttrib(const gml_GeometricComponent* component);
// The next type-8 attribute after the given one, or null.
msh_DiscreteEntityAttrib* msh_NextDiscreteEntityAttrib(const att_Attrib* attrib);
// Deletes every type-8 attribute of the component's chain, keeping the others in order.
void msh_RemoveDiscreteEntityAttribs(gml_GeometricComponent* component);
