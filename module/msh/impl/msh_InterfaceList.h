#pragma once
// msh_InterfaceList: the interfaces of a mesh (its incompatible faces), owned, in order.
// Persistent (800:19, version 800): the interfaces as the list "interfaces".

#include <cstdint>
#include <vector>

#include "app/cls/cls_Uid.h"
#include "app/mem/mem_AllocationOperators.h"

class cls_ClassRegistrar;
class cls_ReadVisitor;
class cls_WriteVisitor;
class ftr_FeatureList;
class gml_FaceGI;
class msh_DiscreteFace;
class msh_DiscreteFaceArray;
class msh_Interface;

class msh_InterfaceList : public mem_AllocationOperators {
public:
    explicit msh_InterfaceList(unsigned capacity);
    // The list for a copied mesh: every interface made anew between the new array's discrete
    // faces at the positions its faces had in the old array (interfaces not found are left out).
    msh_InterfaceList(const msh_InterfaceList& list, const msh_DiscreteFaceArray& oldFaces,
                      const msh_DiscreteFaceArray& newFaces);
    explicit msh_InterfaceList(const cls_ReadVisitor& visitor);
    msh_InterfaceList& operator=(const msh_InterfaceList&) = delete;

    virtual ~msh_InterfaceList();
    virtual void UpdateIdsFromPtrs();
    virtual std::uint32_t DynTypeId() const { return TypeId(); }
    virtual void DBWrite(const cls_WriteVisitor& visitor) const;

    static constexpr std::uint32_t TypeId() { return 0x03200013u; }
    static constexpr std::uint32_t ClassVersion() { return 800u; }
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

    unsigned NumInterfaces() const { return static_cast<unsigned>(m_Items.size()); }
    // The interface at a position (null at or past the count).
    msh_Interface* GetInterface(unsigned position) const;
    // The first interface whose two discrete faces both lie on the face; null when none.
    msh_Interface* GetInterface(const gml_FaceGI* face) const;
    void AddInterface(const msh_DiscreteFace* first, const msh_DiscreteFace* second);
    unsigned GetNumValidInterfaces() const;
    // For each interface of the other list, the interface between this mesh's discrete faces on
    // the same face and cells (the one with more nodes first); unmatched ones are skipped.
    void AddInterfacesFrom(const msh_DiscreteFaceArray& faces, const msh_InterfaceList& other);
    void RelinkFaces(const msh_DiscreteFaceArray& faces);
    // Rewires every interface, dropping those that fail (all of them when all fail); true only
    // when none failed.
    bool Rewire(const ftr_FeatureList* features, unsigned stateIndex, const msh_DiscreteFaceArray* faces);
    void Clear();

    const cls_Uid& Uid() const { return m_Uid; }

private:
    // A copy of the interfaces whose two faces are set and lie on a face.
    msh_InterfaceList(const msh_InterfaceList& other);

    std::vector<msh_Interface*> m_Items;
    cls_Uid m_Uid;
    cls_Uid m_ListUid;
};
