#pragma once
// "EdgeDictionary" and "FaceDictionary": the element edges and element faces of one mesh by
// integer key (the entity code). They hold nothing: looking a key up makes the "MeshEdge" or
// "MeshFace" item; the count is the size of the key space (faces: elements x faces of their
// shape; edges: elements x faces x 4 edge slots per face). They list no keys and accept no
// changes.
#include "app/omu/omu_DictIntObj.h"
#include "mes/impl/mes_ItemIntObj.h"

class mes_MeshDictIntObj : public omu_DictIntObjABC<int> {
public:
    mes_MeshDictIntObj(omu_Shortcut shortcut, mes_Owner owner, int instanceId, int kind)
        : omu_DictIntObjABC<int>(std::move(shortcut)), m_Owner(std::move(owner)), m_InstanceId(instanceId), m_Kind(kind) {}
    mes_MeshDictIntObj(const mes_MeshDictIntObj&) = default;
    ~mes_MeshDictIntObj() override;

    int EntryCount() const override;
    omu_Primitive* GetItem(const int& key) const override;
    int SetItem(const int&, const omu_Primitive&) override { return 0; }
    int DeleteItem(const int&) override { return 0; }
    void Keys(cow_List<int>& keys) const override { keys = cow_List<int>(); }
    bool HasKey(const int&) const override { return false; }
    int ChangeKey(const int&, const int&) override { return 0; }

    const mes_Owner& Owner() const { return m_Owner; }
    int InstanceId() const { return m_InstanceId; }

private:
    const bme_Mesh* Mesh() const;

    mes_Owner m_Owner;
    int m_InstanceId;
    int m_Kind;  // mes_EdgeKind or mes_FaceKind
};

class mes_EdgeDictIntObj : public mes_MeshDictIntObj {
public:
    mes_EdgeDictIntObj(omu_Shortcut shortcut, mes_Owner owner, int instanceId);
    mes_EdgeDictIntObj(const mes_EdgeDictIntObj& other);
    static const char* TypeName() { return "EdgeDictionary"; }
    omu_Primitive* Copy() const override { return new mes_EdgeDictIntObj(*this); }
};

class mes_FaceDictIntObj : public mes_MeshDictIntObj {
public:
    mes_FaceDictIntObj(omu_Shortcut shortcut, mes_Owner owner, int instanceId);
    mes_FaceDictIntObj(const mes_FaceDictIntObj& other);
    static const char* TypeName() { return "FaceDictionary"; }
    omu_Primitive* Copy() const override { return new mes_FaceDictIntObj(*this); }
};
