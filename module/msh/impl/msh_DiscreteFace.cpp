/*
 * Keeps the elements and nodes that a mesh places on one geometric face, with a one-byte code per
 * element telling which side of that element lies on the face. The code array runs parallel to the
 * element list of the msh_DiscreteEntity base, so edits here move both together. The face and cell
 * are held both as pointers and as indices: a record is read back with indices only, and Rewire
 * finds the pointers again. DBWrite fills in reference points before storing, and a CellPointsOnce
 * scope lets many writes on one thread share the cell points.
 */
#include "msh/impl/msh_DiscreteFace.h"
#include "msh/impl/msh_Mesh.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "app/bme/bme_ElementClass.h"
#include "app/bme/bme_ElementData.h"
#include "app/bme/bme_Mesh.h"
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/cls/cls_xp1DArrayListInt.h"
#include "app/dbm/dbm_DatabaseException.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/mem/mem_Alloc.h"
#include "app/omi/omi_BlkBitVect.h"
#include "gme/impl/gme_Utils.h"
#include "gml/impl/gml_CellGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_GeometricModel.h"
#include "vtp/impl/vtp_Cell.h"

// DBWrite stores these names rather than the numbers, and the reading constructor looks them up
// again, so renaming an entry affects records already stored. The null row ends the table.
OMU_PRIMENUM_DEFINE_TABLE(msh_DFMeshType, 1) = {
    {"DFUNIFORM", DFUNIFORM},
    {"DFQUASI_UNIFORM", DFQUASI_UNIFORM},
    {"DFONE_WAY_TRANSITION", DFONE_WAY_TRANSITION},
    {"DFTWO_WAY_TRANSITION", DFTWO_WAY_TRANSITION},
    {"DFCOMPLEX", DFCOMPLEX},
    {nullptr, 0},
};
template class omu_PrimEnum<msh_DFMeshType, 1>;

namespace {
// The handle numbers follow the order in which DBWrite writes the fields and BuildClassMetadata
// registers them. A new field needs a handle here, a read with a default, a write and a
// registration.
const cls_FieldHandle kFaceId(0, "gFaceId");
const cls_FieldHandle kCellId(1, "gCellId");
const cls_FieldHandle kCellPoint(2, "_cellPoint");
const cls_FieldHandle kFaceCodes(3, "faceCodes");
const cls_FieldHandle kBoundary(4, "boundary");
const cls_FieldHandle kN0(5, "n0");
const cls_FieldHandle kN1(6, "n1");
const cls_FieldHandle kN2(7, "n2");
const cls_FieldHandle kN3(8, "n3");
const cls_FieldHandle kDFType(9, "dFType");
const cls_FieldHandle kSense(10, "elemGeomSense");
const cls_FieldHandle kPreview(11, "preview");



// Local face nodes of the solid shapes: corner positions, then mid-side positions.
struct FaceNodes {
    // Positions are listed in ascending order, not around the perimeter: the third hex face gives
    // 0, 1, 4, 5. Use them as a set of nodes, not as a polygon. Triangular faces fill the unused
    // fourth slot with -1, which numCorners keeps from being read.
    int corners[4];
    int numCorners;
    int mids[4];
};
// Rows are indexed by face code minus one, so the row order is part of the meaning of the stored
// codes.
const FaceNodes kHexFaces[6] = {
    {{0, 1, 2, 3}, 4, {8, 9, 10, 11}},    {{4, 5, 6, 7}, 4, {12, 13, 14, 15}},
    {{0, 1, 4, 5}, 4, {8, 12, 16, 17}},   {{1, 2, 5, 6}, 4, {9, 13, 17, 18}},
    {{2, 3, 6, 7}, 4, {10, 14, 18, 19}},  {{0, 3, 4, 7}, 4, {11, 15, 16, 19}},
};
const FaceNodes kWedgeFaces[5] = {
    {{0, 1, 2, -1}, 3, {6, 7, 8, -1}},   {{3, 4, 5, -1}, 3, {9, 10, 11, -1}},
    {{0, 1, 3, 4}, 4, {6, 9, 12, 13}},   {{1, 2, 4, 5}, 4, {7, 10, 13, 14}},
    {{0, 2, 3, 5}, 4, {8, 11, 12, 14}},
};
const FaceNodes kTetFaces[4] = {
    {{0, 1, 2, -1}, 3, {4, 5, 6, -1}},
    {{0, 1, 3, -1}, 3, {4, 7, 8, -1}},
    {{1, 2, 3, -1}, 3, {5, 8, 9, -1}},
    {{0, 2, 3, -1}, 3, {6, 7, 9, -1}},
};
}  // namespace

// Fills positions with the corners and then, for quadratic shapes, the mid-side nodes, and returns
// how many were written. With 20 nodes and code 3 the result is 0, 1, 4, 5, 8, 12, 16, 17 and a
// count of 8; with 10 nodes and code 2 it is 0, 1, 3, 4, 7, 8 and a count of 6.
int msh_ElementFaceNodePositions(unsigned nodesPerElement, int code, int positions[8]) {
    const FaceNodes* table = nullptr;
    int numFaces = 0;
    bool quadratic = false;
    switch (nodesPerElement) {
        // Each quadratic shape falls through to its linear counterpart, because both share one
        // table and differ only in whether the mids are used.
        case 20: quadratic = true; [[fallthrough]];
        case 8: table = kHexFaces; numFaces = 6; break;
        case 15: quadratic = true; [[fallthrough]];
        case 6: table = kWedgeFaces; numFaces = 5; break;
        case 10: quadratic = true; [[fallthrough]];
        case 4: table = kTetFaces; numFaces = 4; break;
        default: return 0;
    }
    // Code 0 marks an element with no known side. It yields no nodes, as does a code beyond the
    // shape's face count, and positions is then left unwritten.
    if (code < 1 || code > numFaces) return 0;
    const FaceNodes& f = table[code - 1];
    int n = 0;
    for (int i = 0; i < f.numCorners; ++i) positions[n++] = f.corners[i];
    if (quadratic)
        for (int i = 0; i < f.numCorners; ++i) positions[n++] = f.mids[i];
    return n;
}

// --- construction

msh_DiscreteFace::msh_DiscreteFace() = default;

msh_DiscreteFace::msh_DiscreteFace(const gml_FaceGI* face, unsigned numNodes, unsigned numElements,
                                   const unsigned* nodes, const unsigned* elements)
    : msh_DiscreteEntity(face, numNodes, numElements, nodes, elements) {
    TakeFace(face);
}

msh_DiscreteFace::msh_DiscreteFace(const gml_FaceGI* face, const gml_CellGI* cell, unsigned numNodes,
                                   unsigned numElements, const unsigned* nodes, const unsigned* elements,
                                   const signed char* codes)
    : msh_DiscreteEntity(face, numNodes, numElements, nodes, elements), m_Boundary(true) {
    // The base constructor has already run, so NumElements() gives the length to copy. The caller
    // keeps its own codes array.
    m_FaceCodes = msh_CopyCodes(codes, NumElements());
    TakeFace(face);
    TakeCell(cell);
}

// Covers the whole mesh: the node and element lists are the plain sequences of its indices. A null
// mesh gives empty lists but still records the face.
msh_DiscreteFace::msh_DiscreteFace(const msh_Mesh* mesh, const gml_FaceGI* face) {
    if (mesh) {
        const unsigned n = mesh->GetNumNodes();
        const unsigned e = mesh->GetElementData().GetNumElems();
        SetIndices(n, e, msh_SequenceIndices(n), msh_SequenceIndices(e));
        // Zeroed codes mean that no element side is known yet.
        if (e) m_FaceCodes = static_cast<signed char*>(mem_Calloc(e, 1));
    }
    TakeFace(face);
}

// Merges several discrete faces into one on the given geometric face. Elements are joined in input
// order without removing duplicates, while each node is kept once, at its first appearance. Node
// lists {4, 7} and {7, 9} give {4, 7, 9}.
msh_DiscreteFace::msh_DiscreteFace(const gml_FaceGI* face, const msh_DiscreteFace* const* faces, unsigned count,
                                   unsigned numMeshNodes) {
    // The first entry supplies the shared attributes, so without it the result is just an empty
    // face. Null entries further on are skipped.
    if (count == 0 || !faces || !faces[0]) {
        TakeFace(face);
        return;
    }
    const msh_DiscreteFace& first = *faces[0];
    // The boundary flag, preview flag and cell are taken from the first face alone; those of later
    // faces are not compared with it.
    m_Boundary = first.m_Boundary;
    m_Preview = first.m_Preview;
    TakeCell(first.m_Cell);
    std::vector<unsigned> elements;
    std::vector<signed char> codes;
    std::vector<unsigned> nodes;
    std::vector<unsigned char> taken(numMeshNodes, 0);
    for (unsigned f = 0; f < count; ++f) {
        const msh_DiscreteFace* in = faces[f];
        if (!in) continue;
        for (unsigned i = 0; i < in->NumElements(); ++i) {
            elements.push_back(in->ElementsIndices()[i]);
            // A face without codes contributes zeros, which keeps the codes the same length as the
            // merged element list.
            codes.push_back(in->m_FaceCodes ? in->m_FaceCodes[i] : 0);
        }
        for (unsigned i = 0; i < in->NumNodes(); ++i) {
            const unsigned node = in->NodesIndices()[i];
            // The bound check must come first, because taken has one entry per mesh node. Nodes
            // outside the mesh are dropped.
            if (node >= numMeshNodes || taken[node]) continue;
            taken[node] = 1;
            nodes.push_back(node);
        }
    }
    SetIndices(static_cast<unsigned>(nodes.size()), static_cast<unsigned>(elements.size()),
               msh_CopyIndices(nodes.data(), static_cast<unsigned>(nodes.size())),
               msh_CopyIndices(elements.data(), static_cast<unsigned>(elements.size())));
    // Codes were gathered for every element, but a face that is not a boundary discards them.
    if (m_Boundary) m_FaceCodes = msh_CopyCodes(codes.data(), NumElements());
    TakeFace(face);
}

msh_DiscreteFace::msh_DiscreteFace(const msh_DiscreteFace& other)
    : msh_DiscreteEntity(other),
      m_Face(other.m_Face),
      m_GFaceId(other.m_GFaceId),
      m_Cell(other.m_Cell),
      m_GCellId(other.m_GCellId),
      m_CellPoint(other.m_CellPoint),
      m_Boundary(other.m_Boundary),
      m_Preview(other.m_Preview),
      m_ElemGeomSense(other.m_ElemGeomSense),
      m_N0(other.m_N0),
      m_N1(other.m_N1),
      m_N2(other.m_N2),
      m_N3(other.m_N3),
      m_DFType(other.m_DFType),
      m_FaceUid(other.m_FaceUid) {
    // The code array is owned by each object and freed in the destructor, so it is duplicated. The
    // face and cell pointers are merely shared.
    m_FaceCodes = msh_CopyCodes(other.m_FaceCodes, NumElements());
}

// Restores indices, flags and codes but no face or cell pointer; those are looked up later by
// Rewire. Each scalar field has a default that stands in when the record lacks it.
msh_DiscreteFace::msh_DiscreteFace(const cls_ReadVisitor& visitor)
    : msh_DiscreteEntity(cls_ReadVisitor(visitor)),
      m_GFaceId(visitor.Read(kFaceId, 0u)),
      m_GCellId(visitor.Read(kCellId, 0u)),
      m_Boundary(visitor.Read(kBoundary, false)),
      m_Preview(visitor.Read(kPreview, false)),
      m_ElemGeomSense(visitor.Read(kSense, true)),
      m_N0(visitor.Read(kN0, 0u)),
      m_N1(visitor.Read(kN1, 0u)),
      m_N2(visitor.Read(kN2, 0u)),
      m_N3(visitor.Read(kN3, 0u)),
      m_DFType(msh_DFMeshType_Enum::FromStoredName(visitor.Read(kDFType, cow_String("DFCOMPLEX"))).Get()),
      m_FaceUid(visitor.GetUid()) {
    {
        cls_ReadVisitor point(visitor, kCellPoint);
        if (point.HasRecord()) m_CellPoint = gsl_Point(point);
    }
    cls_xp1DArrayListInt codes(cls_ReadVisitor(visitor, kFaceCodes), &m_CodeListUid);
    // An empty list is how DBWrite records a face without codes, so it is accepted whatever the
    // element count.
    if (codes.Count() == 0) return;
    // A code list goes with the element list entry by entry: any other length is a damaged
    // record, and taking it over would let later edits run past one of the two arrays.
    if (codes.Count() != NumElements())
        NEX_THROW(dbm_DatabaseException("msh_DiscreteFace: the stored face codes (" + std::to_string(codes.Count()) +
                                        ") do not match the element count (" + std::to_string(NumElements()) +
                                        ")"));
    m_FaceCodes = static_cast<signed char*>(mem_Malloc(codes.Count()));
    // DBWrite widened the codes to int for the list; here they return to one byte each.
    for (std::size_t i = 0; i < codes.Count(); ++i) m_FaceCodes[i] = static_cast<signed char>(codes.Items()[i]);
}

msh_DiscreteFace::~msh_DiscreteFace() { mem_Free(m_FaceCodes); }

// A null face clears the pointer but keeps the last index, so the association can still be looked
// up by number.
void msh_DiscreteFace::TakeFace(const gml_FaceGI* face) {
    m_Face = face;
    if (!face) return;
    m_GFaceId = static_cast<unsigned>(face->GetGCIndex());
    if (face->Model()) SetGmPid(static_cast<unsigned>(face->Model()->GetPID()));
}

void msh_DiscreteFace::TakeCell(const gml_CellGI* cell) {
    m_Cell = cell;
    if (cell) m_GCellId = static_cast<unsigned>(cell->GetGCIndex());
}

// Takes ownership of the array, which must come from the mem_ allocator because it is released
// with mem_Free. Handing back the array already held does nothing; without that test it would be
// freed and then kept.
void msh_DiscreteFace::SetCodes(signed char* codes) {
    if (codes == m_FaceCodes) return;
    mem_Free(m_FaceCodes);
    m_FaceCodes = codes;
}

// --- element edits with their codes

void msh_DiscreteFace::RemoveElement(unsigned element) {
    // This is a reference into the base, so the decrement below shortens the entity's own list.
    unsigned& count = NumElementsRef();
    // A list with a single element is left as it is, so this method never empties the face.
    // RemoveElements can.
    if (count < 2) return;
    unsigned* list = ElementsRef();
    for (unsigned i = 0; i < count; ++i) {
        if (list[i] != element) continue;
        // Closes the gap in both arrays at the same index, with memmove because the ranges
        // overlap. Removing 9 from elements {7, 9, 12} with codes {1, 3, 5} leaves {7, 12} and {1,
        // 5}. Only the first match goes, and the node list is not updated.
        std::memmove(list + i, list + i + 1, (count - i - 1) * sizeof(unsigned));
        if (m_FaceCodes) std::memmove(m_FaceCodes + i, m_FaceCodes + i + 1, count - i - 1);
        --count;
        return;
    }
}

void msh_DiscreteFace::RemoveElements(const cow_List<int>& elements) {
    // Marking the elements in a bit vector first makes one pass over the list enough, however many
    // are removed.
    omi_BlkBitVect drop;
    for (int i = 0; i < elements.Size(); ++i) drop.Set(elements[i]);
    unsigned* list = ElementsRef();
    unsigned kept = 0;
    for (unsigned i = 0; i < NumElements(); ++i) {
        if (drop.Test(static_cast<int>(list[i]))) continue;
        // Compacts in place: kept never runs ahead of i, so no unread entry is overwritten. The
        // code moves before kept is advanced on the next line, which keeps both at the same index.
        if (m_FaceCodes) m_FaceCodes[kept] = m_FaceCodes[i];
        list[kept++] = list[i];
    }
    const unsigned old = NumElements();
    NumElementsRef() = kept;
    // Arrays are trimmed only after more than 1000 entries have gone; smaller removals just lower
    // the count and leave spare room at the end.
    if (old - kept > 1000) {
        ShrinkIfMuchSmaller(ElementsRef(), old, kept);
        SetCodes(msh_CopyCodes(m_FaceCodes, kept));
    }
}

// Once the base has lengthened the list, the codes must grow with it. The new entry gets code 0,
// meaning no known side, until codes are set. A face without codes stays without them.
void msh_DiscreteFace::AppendElement(unsigned element) {
    const unsigned old = NumElements();
    msh_DiscreteEntity::AppendElement(element);
    if (!m_FaceCodes) return;
    auto* grown = static_cast<signed char*>(mem_Calloc(NumElements(), 1));
    std::memcpy(grown, m_FaceCodes, old);
    SetCodes(grown);
}

void msh_DiscreteFace::AppendElements(const cow_List<int>& elements) {
    const unsigned old = NumElements();
    msh_DiscreteEntity::AppendElements(elements);
    // When the base added nothing the lengths still agree and no new array is needed.
    if (!m_FaceCodes || NumElements() == old) return;
    auto* grown = static_cast<signed char*>(mem_Calloc(NumElements(), 1));
    std::memcpy(grown, m_FaceCodes, old);
    SetCodes(grown);
}

void msh_DiscreteFace::RemoveAndRewireNodeIds(const cow_List<int>& oldToNew) {
    RemoveAndRewireNodeIdsUnique(oldToNew);
}

void msh_DiscreteFace::RemoveAndRewireElemIds(const cow_List<int>& oldToNew) {
    // The map is checked before anything is changed, since the loop indexes it with each listed
    // element.
    CheckMap(ElementsIndices(), NumElements(), oldToNew);
    unsigned* list = ElementsRef();
    unsigned kept = 0;
    for (unsigned i = 0; i < NumElements(); ++i) {
        // A negative entry means the element is gone. With elements {2, 5, 6}, codes {1, 4, 2} and
        // a map sending 2 to 0, 5 to -1 and 6 to 3, the result is {0, 3} with codes {1, 2}.
        const int mapped = oldToNew[static_cast<int>(list[i])];
        if (mapped < 0) continue;
        if (m_FaceCodes) m_FaceCodes[kept] = m_FaceCodes[i];
        list[kept++] = static_cast<unsigned>(mapped);
    }
    const unsigned old = NumElements();
    NumElementsRef() = kept;
    if (old - kept > 1000) {
        ShrinkIfMuchSmaller(ElementsRef(), old, kept);
        SetCodes(msh_CopyCodes(m_FaceCodes, kept));
    }
}

// --- setters

void msh_DiscreteFace::SetDataMembers(const gml_FaceGI* face, const gml_CellGI* cell, unsigned numNodes,
                                      unsigned numElements, unsigned* nodes, unsigned* elements,
                                      signed char* codes) {
    ClearIndices();
    SetIndices(numNodes, numElements, nodes, elements);
    // SetIndices has to come first, because NumElements() must already be the new count here. The
    // codes array is taken over; with no elements it is freed on the next line instead of being
    // kept.
    SetCodes(NumElements() ? codes : nullptr);
    if (!NumElements()) mem_Free(codes);
    m_Boundary = true;
    m_Face = face;
    // A null face or cell clears its pointer but leaves the index as it was.
    if (face) TakeFace(face);
    m_Cell = cell;
    if (cell) TakeCell(cell);
    // The reference point belonged to the previous face. With the flag cleared, the next DBWrite
    // works the points out afresh.
    SetPointFlag(false);
}

void msh_DiscreteFace::SetDataMembers(const gml_FaceGI* face, const gsl_Point& point, const gml_CellGI* cell,
                                      const gsl_Point& cellPoint, unsigned numNodes, unsigned numElements,
                                      unsigned* nodes, unsigned* elements, signed char* codes) {
    SetDataMembers(face, cell, numNodes, numElements, nodes, elements, codes);
    // This follows the delegated call because that call clears the point flag.
    SetPoint(point);
    if (cell) m_CellPoint = cellPoint;
}

void msh_DiscreteFace::SetDataMembers(const gml_FaceGI* face, unsigned numNodes, unsigned numElements,
                                      unsigned* nodes, unsigned* elements) {
    ClearIndices();
    SetIndices(numNodes, numElements, nodes, elements);
    SetCodes(nullptr);
    // This form describes a face that bounds no cell, so the codes, the cell pointer and the cell
    // index are all reset.
    m_Boundary = false;
    m_Cell = nullptr;
    m_GCellId = 0;
    m_Face = face;
    if (face) TakeFace(face);
    SetPointFlag(false);
}

void msh_DiscreteFace::SetDataMembers(const gml_FaceGI* face, const gsl_Point& point, unsigned numNodes,
                                      unsigned numElements, unsigned* nodes, unsigned* elements) {
    SetDataMembers(face, numNodes, numElements, nodes, elements);
    SetPoint(point);
}

void msh_DiscreteFace::SetGFace(const gml_FaceGI* face) {
    m_Face = face;
    if (face) TakeFace(face);
    SetPointFlag(false);
}

void msh_DiscreteFace::SetGCell(const gml_CellGI* cell) {
    m_Cell = cell;
    if (!cell) return;
    TakeCell(cell);
    // DBWrite computes the cell point only while the point flag is off. With the flag already on,
    // the point has to be refreshed here or the old cell's point would be stored.
    if (IsPointSet()) m_CellPoint = cell->GetArbitraryPointIn();
}

void msh_DiscreteFace::SetGCellToVTChild() {
    if (!m_Cell || !m_Cell->IsVirtual()) return;
    // Only the pointer moves to the child cell; m_GCellId keeps its value until UpdateIdFromPtr is
    // called.
    if (const auto* virtualCell = dynamic_cast<const vtp_Cell*>(m_Cell)) m_Cell = virtualCell->Child();
}

void msh_DiscreteFace::SetPreview(bool preview) {
    m_Preview = preview;
    // A preview face always counts as a boundary. Turning the preview off again does not undo
    // that.
    if (preview) m_Boundary = true;
}

void msh_DiscreteFace::SetFaceCodes(signed char* codes, unsigned count) {
    // Codes are read by element index, so an array of another length is not taken.
    if (count != NumElements()) return;
    SetCodes(count ? codes : nullptr);
}

void msh_DiscreteFace::SetFaceCodes(signed char code) {
    // Gives every element the same code, creating the array if there is none. A face without
    // elements gets no array but still becomes a boundary.
    if (!m_FaceCodes && NumElements()) m_FaceCodes = static_cast<signed char*>(mem_Malloc(NumElements()));
    if (m_FaceCodes) std::memset(m_FaceCodes, code, NumElements());
    m_Boundary = true;
}

// Classifies by comparing the opposite pairs n0 with n2 and n1 with n3. For example (4, 6, 4, 6)
// is uniform, (4, 6, 4, 5) quasi-uniform, (4, 6, 4, 3) a one-way transition and (4, 6, 5, 7) a
// two-way transition. DFCOMPLEX is never chosen here.
void msh_DiscreteFace::SetClassification(unsigned n0, unsigned n1, unsigned n2, unsigned n3) {
    SetBndrSeeds(n0, n1, n2, n3);
    int d = 0;
    if (n0 == n2) {
        if (n1 == n3) {
            m_DFType = DFUNIFORM;
            return;
        }
        // The casts come before the subtraction because unsigned values would wrap when the second
        // is larger.
        d = static_cast<int>(n1) - static_cast<int>(n3);
    } else {
        if (n1 != n3) {
            // Both pairs differ, and that alone decides the type, even when each difference is
            // just 1.
            m_DFType = DFTWO_WAY_TRANSITION;
            return;
        }
        d = static_cast<int>(n0) - static_cast<int>(n2);
    }
    m_DFType = (d == 1 || d == -1) ? DFQUASI_UNIFORM : DFONE_WAY_TRANSITION;
}

void msh_DiscreteFace::SetBndrSeeds(unsigned n0, unsigned n1, unsigned n2, unsigned n3) {
    m_N0 = n0;
    m_N1 = n1;
    m_N2 = n2;
    m_N3 = n3;
}

void msh_DiscreteFace::GetBndrSeeds(unsigned& n0, unsigned& n1, unsigned& n2, unsigned& n3) const {
    n0 = m_N0;
    n1 = m_N1;
    n2 = m_N2;
    n3 = m_N3;
}

void msh_DiscreteFace::GetCellPoint(gsl_Point& point) const { point = m_CellPoint; }

void msh_DiscreteFace::SetCellPointFromGC() {
    if (m_Cell) m_CellPoint = m_Cell->GetArbitraryPointIn();
}

// --- nodes from elements

void msh_DiscreteFace::RecomputeNodesFromElements(const bme_Mesh* mesh) {
    // A boundary face should list only the nodes on the touching element sides, whereas this
    // collects from whole elements. RecomputeNodesFromElemFaces serves that case.
    if (m_Boundary || !mesh) return;
    unsigned count = 0;
    unsigned* nodes = gme_GetNodeIdsFromElem(mesh, ElementsIndices(), NumElements(), count);
    SetNodesIndices(count, nodes);
    if (count == 0) mem_Free(nodes);
}

void msh_DiscreteFace::RecomputeNodesFromElemFaces(const bme_Mesh* mesh) {
    if (!mesh) return;
    const bme_ElementData& data = mesh->GetElementData();
    // Neighbouring element sides share nodes; the bit set removes the duplicates and yields the
    // list in ascending order.
    omi_BlkBitVect set;
    for (unsigned i = 0; i < NumElements(); ++i) {
        const unsigned element = ElementsIndices()[i];
        // Elements outside the mesh, or without a class or connectivity, are skipped rather than
        // treated as errors.
        const bme_ElementClass* cls = element < data.GetNumElems() ? data.GetElemClass(element) : nullptr;
        const int* conn = cls ? data.GetElemConnectivity(element) : nullptr;
        if (!conn) continue;
        int positions[8];
        // Turns the code into local positions and those into mesh nodes. An 8-node element with
        // connectivity {10, 11, 12, 13, 20, 21, 22, 23} and code 3 adds 10, 11, 20 and 21. Code 0
        // adds nothing, so without codes the node list ends up empty.
        const int n = msh_ElementFaceNodePositions(cls->NumNodesPerElem(), m_FaceCodes ? m_FaceCodes[i] : 0, positions);
        for (int k = 0; k < n; ++k) set.Set(conn[positions[k]]);
    }
    std::vector<unsigned> nodes;
    for (omi_BlkBitVectTrav t(set); t.More(); t.Next()) nodes.push_back(static_cast<unsigned>(t.Current()));
    const auto count = static_cast<unsigned>(nodes.size());
    SetNodesIndices(count, msh_CopyIndices(nodes.data(), count));
}

// --- re-association

bool msh_DiscreteFace::Rewire(const ftr_FeatureList* features, unsigned evalIndex) {
    // Works on a copy of the index, so m_GFaceId changes only when a component has been found.
    // m_Face, by contrast, is overwritten even on failure.
    int faceId = static_cast<int>(m_GFaceId);
    const gml_GeometricComponent* found = nullptr;
    bool byPoint = false;
    const bool outdated = IsAcisVersionOutdated();
    const bool ok = FindComponent(features, evalIndex, FACE_TYPE, faceId, found, byPoint);
    m_Face = static_cast<const gml_FaceGI*>(found);
    if (!ok) return false;
    m_GFaceId = static_cast<unsigned>(faceId);
    const gml_GeometricModel* model = m_Face->Model();
    if (outdated) {
        if (m_Boundary) {
            omu_ObjVarray<gml_GeometricComponent> cells;
            if (model) model->GetGMComps(CELL_TYPE, cells);
            // For an outdated model the stored cell index alone is not relied on: the cell is
            // matched using its stored interior point as well, and the index is then updated.
            // Otherwise the index is looked up directly further down.
            m_Cell = static_cast<const gml_CellGI*>(
                gml_GetMatchingComponent(cells, m_CellPoint, static_cast<int>(m_GCellId)));
            if (!m_Cell) return false;
            m_GCellId = static_cast<unsigned>(m_Cell->GetGCIndex());
        }
        // Only the outdated path also checks the stored node and element indices against the mesh.
        return AreIndicesInMesh(features, evalIndex);
    }
    if (m_Boundary) {
        m_Cell = model ? model->GetCell(static_cast<int>(m_GCellId)) : nullptr;
        if (!m_Cell) return false;
    }
    return true;
}

void msh_DiscreteFace::UpdateIdFromPtr() {
    if (m_Face) m_GFaceId = static_cast<unsigned>(m_Face->GetGCIndex());
    if (m_Cell) m_GCellId = static_cast<unsigned>(m_Cell->GetGCIndex());
}

bool msh_DiscreteFace::UpdateBackPointer() {
    const gml_GeometricComponent* face = gml_GetChildsBackPointer(m_Face);
    // Nothing has been changed at this point, so a face without a back pointer leaves the object
    // as it was.
    if (!face) return false;
    m_Face = static_cast<const gml_FaceGI*>(face);
    if (m_Boundary && m_Cell) {
        const gml_GeometricComponent* cell = gml_GetChildsBackPointer(m_Cell);
        if (!cell) {
            // The face has already been replaced, so its index is brought into line before failure
            // is reported.
            UpdateIdFromPtr();
            return false;
        }
        m_Cell = static_cast<const gml_CellGI*>(cell);
    }
    UpdateIdFromPtr();
    return true;
}

// --- stored record

namespace {
// Keyed by cell address, so a cell must stay alive as long as the outermost scope does.
struct CellPoints {
    std::vector<std::pair<const gml_CellGI*, gsl_Point>> found;   // a part has few cells
};
// Scopes and their shared points belong to one thread, so no locking is needed. t_Scope is the
// innermost scope, and each scope remembers the one around it.
thread_local msh_DiscreteFace::CellPointsOnce* t_Scope = nullptr;
thread_local CellPoints* t_Points = nullptr;

// Outside any scope the point is computed on every call; inside one, once per cell. It is returned
// by value because a later emplace_back may move the stored entries.
gsl_Point CellPoint(const gml_CellGI& cell) {
    if (!t_Points) return cell.GetArbitraryPointIn();
    for (const auto& [c, p] : t_Points->found)
        if (c == &cell) return p;
    t_Points->found.emplace_back(&cell, cell.GetArbitraryPointIn());
    return t_Points->found.back().second;
}
}  // namespace

msh_DiscreteFace::CellPointsOnce::CellPointsOnce() : m_Outer(t_Scope) {
    // Only the outermost scope creates the store; nested ones share it.
    if (!t_Scope) t_Points = new CellPoints;
    t_Scope = this;
}

msh_DiscreteFace::CellPointsOnce::~CellPointsOnce() {
    // Scopes must end in reverse order of creation and on the thread that made them. The store
    // goes when the outermost one ends.
    t_Scope = m_Outer;
    if (!t_Scope) {
        delete t_Points;
        t_Points = nullptr;
    }
}

void msh_DiscreteFace::DBWrite(const cls_WriteVisitor& visitor) const {
    // The points are completed before StartWrite, even if that then declines the record. The flag
    // is tested ahead of EnsurePoint, which deals with the face's own point.
    if (!IsPointSet() && m_Cell) m_CellPoint = CellPoint(*m_Cell);
    EnsurePoint(m_Face);
    if (!visitor.StartWrite(TypeId(), m_FaceUid)) return;
    {
        cls_WriteVisitor base(visitor, msh_DiscreteEntity::TypeId());
        msh_DiscreteEntity::DBWrite(base);
    }
    visitor.Write(kFaceId, m_GFaceId);
    visitor.Write(kCellId, m_GCellId);
    {
        cls_WriteVisitor sub(visitor, kCellPoint);
        m_CellPoint.DBWrite(sub);
    }
    {
        std::vector<int> codes;
        // Without codes an empty list is written, which the reading constructor takes as no codes.
        if (m_FaceCodes) codes.assign(m_FaceCodes, m_FaceCodes + NumElements());
        cls_xp1DArrayListInt list(std::move(codes), m_CodeListUid);
        cls_WriteVisitor sub(visitor, kFaceCodes);
        list.DBWrite(sub);
    }
    visitor.Write(kBoundary, m_Boundary);
    visitor.Write(kN0, m_N0);
    visitor.Write(kN1, m_N1);
    visitor.Write(kN2, m_N2);
    visitor.Write(kN3, m_N3);
    visitor.Write(kDFType, msh_DFMeshType_Enum(m_DFType).GetString());
    visitor.Write(kSense, m_ElemGeomSense);
    visitor.Write(kPreview, m_Preview);
}

void msh_DiscreteFace::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    // Attributes are added in the order of the field handle numbers, 0 to 11, with the base class
    // named as parent.
    registrar
        .AddClassMD(new cls_TypeAdapter<msh_DiscreteFace>("msh_DiscreteFace", ClassVersion(),
                                                          msh_DiscreteEntity::TypeId()))
        .AddAttribute(kFaceId, 7, 1, 0)
        .AddAttribute(kCellId, 7, 1, 0)
        .AddAttribute(kCellPoint, 15, 778u * 65536u + 1u, 0)
        .AddAttribute(kFaceCodes, 15, 0x00230001u, 54)
        .AddAttribute(kBoundary, cls_AttrBool, 1, 0)
        .AddAttribute(kN0, 7, 1, 0)
        .AddAttribute(kN1, 7, 1, 0)
        .AddAttribute(kN2, 7, 1, 0)
        .AddAttribute(kN3, 7, 1, 0)
        .AddAttribute(kDFType, cls_AttrEnumName, 1, 0)
        .AddAttribute(kSense, cls_AttrBool, 1, 0)
        .AddAttribute(kPreview, cls_AttrBool, 1, 0);
}
