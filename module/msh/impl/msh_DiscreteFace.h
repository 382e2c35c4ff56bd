#pragma once
// msh_DiscreteFace: the elements of a mesh on one geometric face. A domain face (boundary
// false) lists whole surface elements; a boundary face lists element faces of the solid
// elements of one cell, each as an element index with its face code (the 1-based local face
// number), kept aligned with the element list through every edit. It also carries the
// classification of a four-sided face (the seed counts of its sides and msh_DFMeshType), a
// preview flag and the element geometric sense.
//
// Persistent (800:4, version 800); face and cell pointers are null after reading until Rewire
// or UpdateBackPointer finds them.

#include "app/ddb/DDB_DeepCopy.h"
#include "msh/impl/msh_DiscreteEntity.h"
#include "omu_PrimEnum.h"

class bme_Mesh;
class msh_Mesh;
class gml_CellGI;
class gml_FaceGI;

// The structured type of a four-sided face.
enum msh_DFMeshType : int {
    DFUNIFORM = 0,             // opposite sides carry equal seed counts
    DFQUASI_UNIFORM = 1,       // one pair of opposite sides differs by exactly one
    DFONE_WAY_TRANSITION = 2,  // one pair differs by more than one
    DFTWO_WAY_TRANSITION = 3,  // both pairs differ
    DFCOMPLEX = 4,             // not classified
};
OMU_PRIMENUM_DECLARE_TABLE(msh_DFMeshType, 1)
extern template class omu_PrimEnum<msh_DFMeshType, 1>;
using msh_DFMeshType_Enum = omu_PrimEnum<msh_DFMeshType, 1>;

class msh_DiscreteFace : public msh_DiscreteEntity {
public:
    msh_DiscreteFace();
    // A domain face with copies of both arrays.
    msh_DiscreteFace(const gml_FaceGI* face, unsigned numNodes, unsigned numElements, const unsigned* nodes,
                     const unsigned* elements);
    // A boundary face with copies of the arrays and one code per element.
    msh_DiscreteFace(const gml_FaceGI* face, const gml_CellGI* cell, unsigned numNodes, unsigned numElements,
                     const unsigned* nodes, const unsigned* elements, const signed char* codes);
    // A domain face holding every node and element of the (surface) mesh, codes all 0.
    msh_DiscreteFace(const msh_Mesh* mesh, const gml_FaceGI* face);
    // The merge of `count` discrete faces (all boundary or all domain, every node below
    // numMeshNodes) onto the face: elements (and codes) concatenated in order, nodes once each
    // in first-seen order; flags and cell from the first one.
    msh_DiscreteFace(const gml_FaceGI* face, const msh_DiscreteFace* const* faces, unsigned count,
                     unsigned numMeshNodes);
    msh_DiscreteFace(const msh_DiscreteFace& other);
    explicit msh_DiscreteFace(const cls_ReadVisitor& visitor);
    ~msh_DiscreteFace() override;
    msh_DiscreteFace& operator=(const msh_DiscreteFace&) = delete;

    void RemoveElement(unsigned element) override;
    void RemoveElements(const cow_List<int>& elements) override;
    void AppendElement(unsigned element) override;
    void AppendElements(const cow_List<int>& elements) override;
    // Drops the nodes mapped below 0 and the repeats of a new index.
    void RemoveAndRewireNodeIds(const cow_List<int>& oldToNew) override;
    void RemoveAndRewireElemIds(const cow_List<int>& oldToNew) override;
    const signed char* ElementCodes() const override { return m_FaceCodes; }
    bool Rewire(const ftr_FeatureList* features, unsigned evalIndex) override;
    void UpdateIdFromPtr() override;
    bool UpdateBackPointer() override;
    int GCId() const override { return static_cast<int>(m_GFaceId); }
    std::uint32_t DynTypeId() const override { return TypeId(); }
    // A copy made through the stored form (every object and record id new), typed as this class;
    // the caller owns it.
    msh_DiscreteFace* DeepCopy() const { return static_cast<msh_DiscreteFace*>(DDB_DeepCopyPtr(this, DynTypeId())); }
    void DBWrite(const cls_WriteVisitor& visitor) const override;

    static constexpr std::uint32_t TypeId() { return 0x03200004u; }
    static constexpr std::uint32_t ClassVersion() { return 800u; }
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

    // Boundary forms: take over the three arrays, boundary true; the second stores the points.
    void SetDataMembers(const gml_FaceGI* face, const gml_CellGI* cell, unsigned numNodes, unsigned numElements,
                        unsigned* nodes, unsigned* elements, signed char* codes);
    void SetDataMembers(const gml_FaceGI* face, const gsl_Point& point, const gml_CellGI* cell,
                        const gsl_Point& cellPoint, unsigned numNodes, unsigned numElements, unsigned* nodes,
                        unsigned* elements, signed char* codes);
    // Domain forms: no codes, no cell, boundary false.
    void SetDataMembers(const gml_FaceGI* face, unsigned numNodes, unsigned numElements, unsigned* nodes,
                        unsigned* elements);
    void SetDataMembers(const gml_FaceGI* face, const gsl_Point& point, unsigned numNodes, unsigned numElements,
                        unsigned* nodes, unsigned* elements);
    // Sets the face; the reference points count as unset (computed again at the next write).
    void SetGFace(const gml_FaceGI* face);
    void SetGCell(const gml_CellGI* cell);
    void SetGCellToVTChild();
    void SetBoundary(bool boundary) { m_Boundary = boundary; }
    // True also makes the face a boundary face.
    void SetPreview(bool preview);
    // Takes the codes (mem_Malloc) only when the count equals the element count.
    void SetFaceCodes(signed char* codes, unsigned count);
    // Every element gets the code; boundary true.
    void SetFaceCodes(signed char code);
    void SetClassification(unsigned n0, unsigned n1, unsigned n2, unsigned n3);
    void SetBndrSeeds(unsigned n0, unsigned n1, unsigned n2, unsigned n3);
    void GetBndrSeeds(unsigned& n0, unsigned& n1, unsigned& n2, unsigned& n3) const;
    void SetDFType(msh_DFMeshType type) { m_DFType = type; }
    msh_DFMeshType DFType() const { return m_DFType; }
    void SetElemGeomSense(bool sense) { m_ElemGeomSense = sense; }
    bool ElemGeomSense() const { return m_ElemGeomSense; }

    const gml_FaceGI* GFace() const { return m_Face; }
    const gml_CellGI* GCell() const { return m_Cell; }
    unsigned GCellId() const { return m_GCellId; }
    bool IsBoundary() const { return m_Boundary; }
    bool IsPreview() const { return m_Preview; }
    void GetCellPoint(gsl_Point& point) const;
    void SetCellPointFromGC();
    // Domain faces: the nodes of the elements in ascending order. Boundary faces are kept.
    void RecomputeNodesFromElements(const bme_Mesh* mesh);
    // The nodes of the listed element faces (by face code), in ascending order.
    void RecomputeNodesFromElemFaces(const bme_Mesh* mesh);

    // The persistent id of this class's level of the record.
    const cls_Uid& RecordUid() const { return m_FaceUid; }

    // While one lives, the faces written on its thread find each cell's point once: the point is
    // found by a walk over all of the cell's faces, and once per face that grows with their square.
    class CellPointsOnce {
    public:
        CellPointsOnce();
        ~CellPointsOnce();
        CellPointsOnce(const CellPointsOnce&) = delete;
        CellPointsOnce& operator=(const CellPointsOnce&) = delete;

    private:
        CellPointsOnce* m_Outer;
    };

private:
    void TakeFace(const gml_FaceGI* face);
    void TakeCell(const gml_CellGI* cell);
    void SetCodes(signed char* codes);

    const gml_FaceGI* m_Face = nullptr;
    unsigned m_GFaceId = 0;
    const gml_CellGI* m_Cell = nullptr;
    unsigned m_GCellId = 0;
    mutable gsl_Point m_CellPoint;
    signed char* m_FaceCodes = nullptr;
    bool m_Boundary = false;
    bool m_Preview = false;
    bool m_ElemGeomSense = true;
    unsigned m_N0 = 0, m_N1 = 0, m_N2 = 0, m_N3 = 0;
    msh_DFMeshType m_DFType = DFCOMPLEX;
    cls_Uid m_FaceUid;
    cls_Uid m_CodeListUid;
};

// The positions (in the element's connectivity) of the nodes of local face `code` of an element
// with `nodesPerElement` nodes (hexahedra 8/20, wedges 6/15, tetrahedra 4/10); the count, 0 for
// any other shape or code.
int msh_ElementFaceNodePositions(unsigned nodesPerElement, int code, int positions[8]);
