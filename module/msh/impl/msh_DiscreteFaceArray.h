#pragma once
// msh_DiscreteFaceArray: the discrete faces of a mesh (its face list), in insertion order; the
// position of a discrete face is the index other objects store. Persistent (800:8, version 800,
// no attributes of its own). Lookups by face index run over the model of the first entry's face.

#include "app/ddb/DDB_DeepCopy.h"
#include "msh/impl/msh_DiscreteEntityArray.h"

class gml_CellGI;
class gml_FaceGI;
class msh_DiscreteFace;

class msh_DiscreteFaceArray : public msh_DiscreteEntityArray {
public:
    msh_DiscreteFaceArray();
    explicit msh_DiscreteFaceArray(unsigned capacity);
    // Copies every discrete face; the reverse maps start empty.
    msh_DiscreteFaceArray(const msh_DiscreteFaceArray& other);
    explicit msh_DiscreteFaceArray(const cls_ReadVisitor& visitor);
    ~msh_DiscreteFaceArray() override;

    // A boundary face is deleted when it lost any node or element, a domain face when it is
    // left without nodes or without elements.
    void RemoveAndRewireIds(const cow_List<int>& nodeMap, const cow_List<int>& elementMap) override;
    int* GetMapGCIndexToDE() const override;
    bool BuildLookupTable(omu_VaryMatrixUint& table) const override;
    void DebugPrint() override;
    // The faces whose boundary flag is false.
    unsigned NumDomainDEntities() const override;
    std::uint32_t DynTypeId() const override { return TypeId(); }
    // A copy made through the stored form (every object and record id new), typed as this class;
    // the caller owns it.
    msh_DiscreteFaceArray* DeepCopy() const { return static_cast<msh_DiscreteFaceArray*>(DDB_DeepCopyPtr(this, DynTypeId())); }
    void DBWrite(const cls_WriteVisitor& visitor) const override;

    static constexpr std::uint32_t TypeId() { return 0x03200008u; }
    static constexpr std::uint32_t ClassVersion() { return 800u; }
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

    msh_DiscreteFace* const* DFaces() const;
    msh_DiscreteFace* GetDiscreteFace(unsigned i) const;
    msh_DiscreteFace* operator[](unsigned i) const { return GetDiscreteFace(i); }
    bool IsFaceInArray(const gml_FaceGI* face) const;
    bool IsCellReferenced(const gml_CellGI* cell) const;
    // The first discrete face on the face (and its position; kept when there is none).
    msh_DiscreteFace* FindDFace(const gml_FaceGI* face) const;
    msh_DiscreteFace* FindDFace(const gml_FaceGI* face, unsigned& position) const;
    // Face and cell both match (a null cell matches domain faces).
    msh_DiscreteFace* FindDFace(const gml_FaceGI* face, const gml_CellGI* cell) const;
    // Stored face and cell indices both match.
    msh_DiscreteFace* FindDFace(unsigned faceIndex, unsigned cellIndex) const;
    // The boundary flag equals the argument; a preview face counts as a non-boundary face.
    msh_DiscreteFace* FindDFace(const gml_FaceGI* face, bool boundary) const;
    // The n-th (from 1) discrete face on the face in array order, or null.
    msh_DiscreteFace* FindNthDFace(const gml_FaceGI* face, unsigned n) const;
    unsigned FindNumDFaces(const gml_FaceGI* face) const;
    void SetGCellToVTChild();

private:
    cls_Uid m_ArrayUid;
};
