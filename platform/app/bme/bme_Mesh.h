#pragma once
// The application's mesh record: node data and element data (each in a counted, copy-on-write
// holder: copies of a mesh share them until one side takes them for writing), a transform, a
// time value, a mesh type, a change counter that edits raise, a leading unsigned tag, the space
// dimension, and derived data built on demand (the node-to-element inverse connectivity).
#include <cstdint>
#include <memory>

#include "app/bme/bme_ElementData.h"
#include "app/bme/bme_NodeData.h"
#include "app/bme/bme_Types.h"
#include "app/cls/cls_Uid.h"
#include "app/cow/cow_IntrusiveCountedBase.h"

class bme_FEMConnect;
class bme_ReinforcementData;
class cls_ClassRegistrar;
class cls_ReadVisitor;
class cls_WriteVisitor;
class gsl_BBox;
class gsl_Matrix;
class gsl_Vector;
class uti_CoordCont3D;

class bme_Mesh : public cow_IntrusiveCountedBase {
public:
    explicit bme_Mesh(bme_MeshType type = bme_MESH_ORPHAN);
    // Nodes from the first numNodes points of coords; the element data takes over the classes
    // (the array stays the caller's). A class that uses a node outside the nodes is refused
    // (nex_AssertException) and the classes are deleted.
    bme_Mesh(unsigned tag, unsigned numNodes, uti_CoordCont3D& coords, unsigned numClasses,
             bme_ElementClass** classes, bme_MeshType type, unsigned spaceDim, const gsl_Matrix* transform);
    // Takes over node data and element data (either may be null for an empty part).
    bme_Mesh(unsigned tag, bme_NodeData* nodes, bme_ElementData* elements, bme_MeshType type,
             const gsl_Matrix* transform, unsigned spaceDim = 3);
    // A copy sharing node and element data until either side writes; the tag is the given one.
    bme_Mesh(const bme_Mesh& other, unsigned tag);
    bme_Mesh(const bme_Mesh& other);
    // Reads the stored record; a record whose elements use nodes that are not stored is refused
    // with dbm_DatabaseException.
    explicit bme_Mesh(const cls_ReadVisitor& visitor);
    bme_Mesh& operator=(const bme_Mesh&) = delete;
    ~bme_Mesh() override;

    virtual bme_Mesh* Clone() const;
    // Global element index of an element label, -1 when no element has it.
    virtual int GetMeshElemIndexFromLabel(int label) const;
    virtual const bme_ReinforcementData* GetReinforcementData() const { return nullptr; }
    virtual bme_ReinforcementData* GetReinforcementDataNonConst() { return nullptr; }
    virtual std::uint32_t DynTypeId() const { return TypeId(); }
    // Whether the elements of a class lie on a boundary face of the geometry the mesh belongs
    // to; false for a record without geometry.
    virtual bool ClassOnBoundaryFace(unsigned classIndex) const {
        (void)classIndex;
        return false;
    }
    virtual void DBWrite(const cls_WriteVisitor& visitor) const;

    const bme_NodeData& GetNodeData() const { return *m_Nodes; }
    const bme_ElementData& GetElementData() const { return *m_Elements; }
    const bme_NodeData* GetNodeDataPtr() const { return m_Nodes.Get(); }
    const bme_ElementData* GetElementDataPtr() const { return m_Elements.Get(); }
    // Writable access: a shared part is copied first. Derived data is dropped.
    bme_NodeData& GetNodeDataToModify();
    bme_ElementData& GetElementDataToModify();
    // Replaces node or element data (taken over).
    void SetNodeData(bme_NodeData* nodes);
    void SetElementData(bme_ElementData* elements);

    unsigned GetNumNodes() const { return m_Nodes->GetNumNodes(); }
    unsigned GetNumElems() const { return m_Elements->GetNumElems(); }
    unsigned Tag() const { return m_Tag; }
    unsigned SpaceDimension() const { return m_SpaceDim; }
    bme_MeshType GetMeshType() const { return m_Type; }
    void SetMeshType(bme_MeshType type) { m_Type = type; }
    // The transform, null for none.
    const gsl_Matrix* Transform() const { return m_Transform.get(); }
    void SetTransform(const gsl_Matrix* transform);
    double GetTimeValue() const { return m_Time; }
    void SetTimeValue(double t) { m_Time = t; }
    unsigned GetChangeCounter() const { return m_ChangeCounter; }
    void IncrementChangeCounter() { ++m_ChangeCounter; }
    // Puts the counter back (an edit that was undone).
    void SetChangeCounter(unsigned value) { m_ChangeCounter = value; }

    // Drops derived data (the inverse connectivity) after a change.
    void InvalidateMeshData();
    // The inverse connectivity, built on first use and kept until the mesh data is invalidated.
    const bme_FEMConnect* CreateInverseConnectivity() const;
    const bme_FEMConnect* GetInverseConnectivity() const { return CreateInverseConnectivity(); }
    bool HasInverseConnectivity() const { return m_Connect != nullptr; }

    // Bounding box of the nodes.
    void GetBBox(gsl_BBox& box) const;
    // Unit normal of a face of element indexInClass of class classIndex (Newell's method over its
    // corners); 0 on success, 1 for a bad class, element or face or a degenerate face.
    int ComputeFaceNorml(unsigned classIndex, unsigned indexInClass, unsigned face, gsl_Vector& normal) const;

    // Memory held: the record itself, and the derived data.
    std::size_t RecordBytes() const;
    std::size_t DerivedBytes() const;

    const cls_Uid& Uid() const { return m_Uid; }
    static constexpr std::uint32_t TypeId() { return 0x00250001u; }
    static constexpr std::uint32_t ClassVersion() { return 1u; }
    // Registers the metadata builder of the record's persistent classes (idempotent).
    static void RegisterClasses();
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

private:
    void CheckNodeReferences(bool stored) const;

    cow_IntrusiveCountedHld<bme_NodeData> m_Nodes;
    cow_IntrusiveCountedHld<bme_ElementData> m_Elements;
    std::unique_ptr<gsl_Matrix> m_Transform;
    double m_Time = 0.0;
    bme_MeshType m_Type = bme_MESH_ORPHAN;
    unsigned m_ChangeCounter = 0;
    unsigned m_Tag = 0;
    unsigned m_SpaceDim = 3;
    mutable std::unique_ptr<bme_FEMConnect> m_Connect;
    cls_Uid m_Uid;
};
