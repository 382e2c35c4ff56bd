/*
 * Searches and edits the discrete faces of a mesh, with the storage itself left to
 * msh_DiscreteEntityArray. The lookups are linear scans in array order that skip null entries and
 * return the first match. They compare either geometry pointers, which are null after reading
 * until the faces are rewired, or the stored indices. RemoveAndRewireIds renumbers every face
 * first and then drops the ones that are no longer usable. The maps by geometric face take their
 * size from the model of the first entry, so that entry must have its face pointer set.
 */
#include "msh/impl/msh_DiscreteFaceArray.h"

#include <vector>

#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/pnt/pnt_DebugPrint.h"
#include "app/typ/typ_DebugFlags.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "msh/impl/msh_DiscreteFace.h"

namespace {
// The number of faces of the model of the first discrete face's face; -1 without one.
int NumModelFaces(const msh_DiscreteFaceArray& array) {
    // Only entry 0 is asked. When it has no face pointer, as after reading and before Rewire, the
    // result is -1 even if a later entry has one.
    const msh_DiscreteFace* first = array.GetDiscreteFace(0u);
    if (!first || !first->GFace() || !first->GFace()->Model()) return -1;
    return first->GFace()->Model()->NumberOfFaces();
}
}  // namespace

msh_DiscreteFaceArray::msh_DiscreteFaceArray() : msh_DiscreteEntityArray(100u) {}

msh_DiscreteFaceArray::msh_DiscreteFaceArray(unsigned capacity) : msh_DiscreteEntityArray(capacity) {}

msh_DiscreteFaceArray::msh_DiscreteFaceArray(const msh_DiscreteFaceArray& other)
    : msh_DiscreteEntityArray(other, true) {
    CopyEntities<msh_DiscreteFace>(other);
}

// The base part reads through a temporary copy of the visitor, while the record id of this level
// is taken from the visitor passed in.
msh_DiscreteFaceArray::msh_DiscreteFaceArray(const cls_ReadVisitor& visitor)
    : msh_DiscreteEntityArray(cls_ReadVisitor(visitor)), m_ArrayUid(visitor.GetUid()) {}

msh_DiscreteFaceArray::~msh_DiscreteFaceArray() = default;

msh_DiscreteFace* const* msh_DiscreteFaceArray::DFaces() const {
    return reinterpret_cast<msh_DiscreteFace* const*>(DEntities());
}

// The cast is unchecked, so the array must hold nothing but msh_DiscreteFace objects.
msh_DiscreteFace* msh_DiscreteFaceArray::GetDiscreteFace(unsigned i) const {
    return static_cast<msh_DiscreteFace*>(DEntity(i));
}

bool msh_DiscreteFaceArray::IsFaceInArray(const gml_FaceGI* face) const { return FindDFace(face) != nullptr; }

// A null cell is compared like any other pointer, so the answer is then true as soon as one entry
// has no cell.
bool msh_DiscreteFaceArray::IsCellReferenced(const gml_CellGI* cell) const {
    for (unsigned i = 0; i < NumDEntities(); ++i)
        if (GetDiscreteFace(i) && GetDiscreteFace(i)->GCell() == cell) return true;
    return false;
}

msh_DiscreteFace* msh_DiscreteFaceArray::FindDFace(const gml_FaceGI* face) const {
    unsigned position = 0;
    return FindDFace(face, position);
}

msh_DiscreteFace* msh_DiscreteFaceArray::FindDFace(const gml_FaceGI* face, unsigned& position) const {
    for (unsigned i = 0; i < NumDEntities(); ++i) {
        msh_DiscreteFace* f = GetDiscreteFace(i);
        if (f && f->GFace() == face) {
            position = i;
            return f;
        }
    }
    return nullptr;
}

msh_DiscreteFace* msh_DiscreteFaceArray::FindDFace(const gml_FaceGI* face, const gml_CellGI* cell) const {
    for (unsigned i = 0; i < NumDEntities(); ++i) {
        msh_DiscreteFace* f = GetDiscreteFace(i);
        if (f && f->GFace() == face && f->GCell() == cell) return f;
    }
    return nullptr;
}

// Works on stored indices alone, so it also finds faces whose pointers are still null after
// reading.
msh_DiscreteFace* msh_DiscreteFaceArray::FindDFace(unsigned faceIndex, unsigned cellIndex) const {
    for (unsigned i = 0; i < NumDEntities(); ++i) {
        msh_DiscreteFace* f = GetDiscreteFace(i);
        if (f && static_cast<unsigned>(f->GCId()) == faceIndex && f->GCellId() == cellIndex) return f;
    }
    return nullptr;
}

msh_DiscreteFace* msh_DiscreteFaceArray::FindDFace(const gml_FaceGI* face, bool boundary) const {
    for (unsigned i = 0; i < NumDEntities(); ++i) {
        msh_DiscreteFace* f = GetDiscreteFace(i);
        if (!f || f->GFace() != face) continue;
        // SetPreview(true) also sets the boundary flag, so the flag alone can't tell the two
        // apart. A face with boundary and preview both true gives false here and is found with
        // boundary == false.
        const bool isBoundary = f->IsBoundary() && !f->IsPreview();
        if (isBoundary == boundary) return f;
    }
    return nullptr;
}

msh_DiscreteFace* msh_DiscreteFaceArray::FindNthDFace(const gml_FaceGI* face, unsigned n) const {
    if (n == 0) return nullptr;
    unsigned seen = 0;
    for (unsigned i = 0; i < NumDEntities(); ++i) {
        msh_DiscreteFace* f = GetDiscreteFace(i);
        // The order of the tests matters: seen grows only for entries on the face. With entries on
        // A, B, A and n = 2, the search for A returns entry 2.
        if (f && f->GFace() == face && ++seen == n) return f;
    }
    return nullptr;
}

unsigned msh_DiscreteFaceArray::FindNumDFaces(const gml_FaceGI* face) const {
    unsigned n = 0;
    for (unsigned i = 0; i < NumDEntities(); ++i)
        if (GetDiscreteFace(i) && GetDiscreteFace(i)->GFace() == face) ++n;
    return n;
}

void msh_DiscreteFaceArray::SetGCellToVTChild() {
    for (unsigned i = 0; i < NumDEntities(); ++i)
        if (GetDiscreteFace(i)) GetDiscreteFace(i)->SetGCellToVTChild();
}

void msh_DiscreteFaceArray::RemoveAndRewireIds(const cow_List<int>& nodeMap, const cow_List<int>& elementMap) {
    // The reverse maps describe the old numbering, so they are cleared before any index changes.
    ClearReverseMaps();
    std::vector<char> keep(NumDEntities(), 1);
    bool any = false;
    for (unsigned i = 0; i < NumDEntities(); ++i) {
        msh_DiscreteFace* f = GetDiscreteFace(i);
        if (!f) continue;
        // Both counts are taken before the rewiring, since the test below needs them to see
        // whether the face shrank.
        const unsigned nodes = f->NumNodes();
        const unsigned elements = f->NumElements();
        f->RemoveAndRewireNodeIds(nodeMap);
        f->RemoveAndRewireElemIds(elementMap);
        // Merged nodes count as a loss too: if nodes 5 and 6 both map to 5, a boundary face using
        // both goes from 4 nodes to 3 and is dropped, while a domain face with the same change
        // stays.
        const bool drop = f->IsBoundary() ? (f->NumNodes() != nodes || f->NumElements() != elements)
                                          : (f->NumNodes() == 0 || f->NumElements() == 0);
        if (drop) {
            keep[i] = 0;
            any = true;
        }
    }
    // Dropping waits until the loop is over, so i and keep refer to the same entries throughout.
    // Null entries keep their flag of 1.
    if (any) DropUnflagged(keep.data());
}

int* msh_DiscreteFaceArray::GetMapGCIndexToDE() const {
    const int n = NumModelFaces(*this);
    return n < 0 ? nullptr : MapGCIndexToDE(n);
}

bool msh_DiscreteFaceArray::BuildLookupTable(omu_VaryMatrixUint& table) const {
    // An empty array passes 0 rather than -1, which sets it apart from an array whose first entry
    // has no model.
    return FillLookupTable(table, NumDEntities() ? NumModelFaces(*this) : 0, 1u);
}

void msh_DiscreteFaceArray::DebugPrint() {
    if (typ_DebugFlags::GetDebugFlags(800) < 2) return;
    pnt_PrettyPrint::StartDebug("msh/impl/msh_DiscreteFaceArray", __LINE__);
    pnt_debugPrint << "        Discrete Faces\n";
    pnt_debugPrint << "---------------------------------------\n\n";
    for (unsigned i = 0; i < NumDEntities(); ++i) {
        pnt_debugPrint << "Face\t" << i << "\n---------------\n";
        if (GetDiscreteFace(i)) GetDiscreteFace(i)->DebugPrint();
        pnt_debugPrint << "\n\n";
    }
    pnt_PrettyPrint::EndDebug();
}

// A face turned into a preview by SetPreview is a boundary face as well and isn't counted, though
// FindDFace(face, false) can return it.
unsigned msh_DiscreteFaceArray::NumDomainDEntities() const {
    unsigned n = 0;
    for (unsigned i = 0; i < NumDEntities(); ++i)
        if (GetDiscreteFace(i) && !GetDiscreteFace(i)->IsBoundary()) ++n;
    return n;
}

void msh_DiscreteFaceArray::DBWrite(const cls_WriteVisitor& visitor) const {
    if (!visitor.StartWrite(TypeId(), m_ArrayUid)) return;
    // This must stay a named local: it has to live until DBWriteBase has written the faces, and a
    // temporary would be gone before that call.
    const msh_DiscreteFace::CellPointsOnce cellPoints;
    DBWriteBase(visitor);
}

void msh_DiscreteFaceArray::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    registrar.AddClassMD(new cls_TypeAdapter<msh_DiscreteFaceArray>("msh_DiscreteFaceArray", ClassVersion(),
                                                                    msh_DiscreteEntityArray::TypeId()));
}
