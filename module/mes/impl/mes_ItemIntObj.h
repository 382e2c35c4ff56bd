#pragma once
// Scripting objects of single mesh entities: a node ("MeshNode"), an element ("MeshElement"), an
// element face ("MeshFace") and an element edge ("MeshEdge") of the mesh of a part or a part
// instance. An item holds no mesh data: it names the entity by a hit record (entity kind,
// instance id, entity code, surface type) and its owner (the part, or the root assembly for
// instance meshes) by a shortcut, and looks the mesh up again on every call, so an object that
// outlives a remeshing answers for the mesh of the time of the call. Entity codes: node and
// element positions from 0, a face element x 8 + face, an edge element x 32 + face x 4 + edge.
// A member or method with nothing to give (no owner, no mesh, a code out of range) gives no
// object.
#include "app/bas/bas_Shortcut.h"
#include "app/bmg/bmg_HitRecord.h"
#include "app/omu/omu_InterfaceObj.h"

class bme_ElementClass;
class bme_Mesh;
class ftr_FeatureList;
class ftr_PrimaryObject;

// Entity kinds of the hit records of mesh items (bme_CType).
inline constexpr int mes_NodeKind = 1000;
inline constexpr int mes_EdgeKind = 1001;
inline constexpr int mes_FaceKind = 1002;
inline constexpr int mes_ElementKind = 1003;
// Surface type of the records items hand out.
inline constexpr int mes_DefaultSurfType = 116;

using mes_Owner = bas_Shortcut<ftr_PrimaryObject>;

// The script path of the owner of an instance's mesh: the part's own path, or for the root
// assembly the model's path + ".rootAssembly.instances" + "[" + the instance name as a quoted
// string literal + "]".
cow_String mes_OwnerPath(const mes_Owner& owner, unsigned instanceId);

class mes_ItemIntObj : public omu_InterfaceObj {
public:
    mes_ItemIntObj(const mes_Owner& owner, const bmg_HitRecord& record) : m_Record(record), m_Owner(owner) {}
    mes_ItemIntObj(const mes_ItemIntObj&) = default;
    mes_ItemIntObj& operator=(const mes_ItemIntObj&) = default;
    ~mes_ItemIntObj() override;

    const bmg_HitRecord& Record() const { return m_Record; }
    const mes_Owner& Owner() const { return m_Owner; }
    unsigned InstanceId() const { return m_Record.InstanceId(); }
    std::uint32_t Code() const { return m_Record.Index(); }

    // Owner path + collection word + "[" + code + "]".
    cow_String FullRepr() const override;

protected:
    // ".nodes", ".elements", ".elemFaces", ".elemEdges".
    virtual const char* CollectionWord() const = 0;
    // The owner's feature list (null without an owner value) and the instance's mesh (null
    // when it has none).
    const ftr_FeatureList* FeatureList() const;
    const bme_Mesh* Mesh() const;
    // The class of an element and the element's position in it; null when the code is past the
    // mesh's element count.
    static const bme_ElementClass* ElementClass(const bme_Mesh& mesh, std::uint32_t element, unsigned& indexInClass);
    // The label of an element: the class's user label, else code + 1.
    static long ElementLabel(const bme_Mesh& mesh, std::uint32_t element);
    // The point transformed by the instance's placement.
    void Place(double xyz[3]) const;
    // A new item of the kind sharing this item's owner and instance.
    omu_Primitive* MakeItem(int kind, std::uint32_t code) const;

private:
    bmg_HitRecord m_Record;
    mes_Owner m_Owner;
};

// A node of a mesh: label, coordinates, instanceName, getElemEdges().
class mes_NodeIntObj : public mes_ItemIntObj {
public:
    mes_NodeIntObj(const mes_Owner& owner, const bmg_HitRecord& record);
    mes_NodeIntObj(const mes_NodeIntObj& other) = default;
    mes_NodeIntObj& operator=(const mes_NodeIntObj&) = default;
    ~mes_NodeIntObj() override;
    static const char* TypeName() { return "MeshNode"; }
    omu_Primitive* Copy() const override { return new mes_NodeIntObj(*this); }
    // "[code:code+1]".
    virtual cow_String SliceSubscript() const;
    // The path of a one-item sequence holding this node.
    virtual cow_String SequencePath() const;

protected:
    const char* CollectionWord() const override { return ".nodes"; }

private:
    friend struct mes_NodeHandlers;
};

// An element of a mesh: label, connectivity, type, instanceName, _getCentroid(),
// getElemFaces(), getElemEdges().
class mes_ElementIntObj : public mes_ItemIntObj {
public:
    mes_ElementIntObj(const mes_Owner& owner, const bmg_HitRecord& record);
    mes_ElementIntObj(const mes_ElementIntObj& other) = default;
    mes_ElementIntObj& operator=(const mes_ElementIntObj&) = default;
    ~mes_ElementIntObj() override;
    static const char* TypeName() { return "MeshElement"; }
    omu_Primitive* Copy() const override { return new mes_ElementIntObj(*this); }
    virtual cow_String SliceSubscript() const;
    virtual cow_String SequencePath() const;

protected:
    const char* CollectionWord() const override { return ".elements"; }

private:
    friend struct mes_ElementHandlers;
};

// One face of one element: label, face, getElements(), getElemEdges(), getNodes().
class mes_ElemFaceIntObj : public mes_ItemIntObj {
public:
    mes_ElemFaceIntObj(const mes_Owner& owner, const bmg_HitRecord& record);
    mes_ElemFaceIntObj(const mes_ElemFaceIntObj& other) = default;
    mes_ElemFaceIntObj& operator=(const mes_ElemFaceIntObj&) = default;
    ~mes_ElemFaceIntObj() override;
    static const char* TypeName() { return "MeshFace"; }
    omu_Primitive* Copy() const override { return new mes_ElemFaceIntObj(*this); }

protected:
    const char* CollectionWord() const override { return ".elemFaces"; }

private:
    friend struct mes_FaceHandlers;
};

// One edge of one face of one element: getElemFaces(), getNodes(), getElements().
class mes_ElemEdgeIntObj : public mes_ItemIntObj {
public:
    mes_ElemEdgeIntObj(const mes_Owner& owner, const bmg_HitRecord& record);
    mes_ElemEdgeIntObj(const mes_ElemEdgeIntObj& other) = default;
    mes_ElemEdgeIntObj& operator=(const mes_ElemEdgeIntObj&) = default;
    ~mes_ElemEdgeIntObj() override;
    static const char* TypeName() { return "MeshEdge"; }
    omu_Primitive* Copy() const override { return new mes_ElemEdgeIntObj(*this); }

protected:
    const char* CollectionWord() const override { return ".elemEdges"; }

private:
    friend struct mes_EdgeHandlers;
};

// A new item object ("MeshNode", "MeshEdge", "MeshFace", "MeshElement") for the record's kind;
// null for any other kind.
omu_Primitive* mes_MakeItem(const mes_Owner& owner, const bmg_HitRecord& record);
