#pragma once
// att_Attrib: a transient attribute hung on an interface object of a geometric model (or on the
// model itself). Attributes of one owner form a chain through their next and previous links,
// headed by the owner's hook (gml_GeometricComponent::GetAttrib / SetAttribHook). They live
// only in memory and are never stored.
//
// When a model is copied, every attribute of an original component is offered the new
// component derived from it (OfferToDerived); each kind decides whether it follows.

#include <cstdint>

#include "app/mem/mem_AllocationOperators.h"

class gml_GeometricComponent;
class gml_GeometricModel;

// Kinds in use: 0 edge density, 1 radial density, 6 the face attribute a copied face is offered
// first, 8 discrete mesh entity.
using att_AttribType = int;

class att_Attrib : public mem_AllocationOperators {
public:
    // Records the owner and the type; links nothing.
    att_Attrib(gml_GeometricComponent* owner, att_AttribType type);
    att_Attrib(const att_Attrib&) = delete;
    att_Attrib& operator=(const att_Attrib&) = delete;
    // Links the previous and next attributes of the chain to each other.
    virtual ~att_Attrib();

    // Offered the component derived (copied or split) from the owner, when that component is
    // made.
    virtual void OfferToDerived(gml_GeometricComponent* derived) = 0;
    virtual std::uint32_t DynTypeId() const;
    static constexpr std::uint32_t TypeId() { return 0x03370001u; }

    att_Attrib* Next() const { return m_Next; }
    att_Attrib* Previous() const { return m_Previous; }
    void SetNext(att_Attrib* next) { m_Next = next; }
    void SetPrevious(att_Attrib* previous) { m_Previous = previous; }
    att_AttribType Type() const { return m_Type; }
    gml_GeometricComponent* Owner() const { return m_Owner; }
    gml_GeometricModel* OwnerModel() const { return m_OwnerModel; }
    void SetOwnerModel(gml_GeometricModel* model) { m_OwnerModel = model; }

private:
    gml_GeometricComponent* m_Owner = nullptr;
    gml_GeometricModel* m_OwnerModel = nullptr;
    att_Attrib* m_Next = nullptr;
    att_Attrib* m_Previous = nullptr;
    att_AttribType m_Type = 0;
};

// Deletes every attribute of the chain that starts at head (each through its deleting
// destructor, the next one taken before).
void att_DeleteChain(att_Attrib* head);
