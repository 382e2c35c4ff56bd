/*
 * Holds the discrete coedges of a mesh and finds them by geometric coedge, by shared edge, by
 * element list or through an index map. Coedge lookups are linear scans that compare pointers, so
 * entries read from storage are found only after a rewire has set their coedge pointers. Slots may
 * be null, and the scans and whole-array loops skip such slots. Operations that append, drop,
 * rewire or renumber entries clear the reverse maps first, since a map built earlier may no longer
 * fit.
 */
#include "msh/impl/msh_DiscreteCoedgeArray.h"

#include <vector>

#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/mem/mem_Alloc.h"
#include "app/pnt/pnt_DebugPrint.h"
#include "app/typ/typ_DebugFlags.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "msh/impl/msh_DiscreteCoedge.h"
#include "msh/impl/msh_DiscreteFace.h"
#include "msh/impl/msh_DiscreteFaceArray.h"
#include "msh/impl/msh_Mesh.h"

namespace {
// The number of coedges of the model of the first discrete coedge's coedge; -1 without one.
int NumModelCoedges(const msh_DiscreteCoedgeArray& array) {
    // Slot 0 answers for the whole array, so the result is -1 while that entry is null or not yet
    // rewired, whatever the later slots hold.
    const msh_DiscreteCoedge* first = array.GetDiscreteCoedge(0u);
    if (!first || !first->GCoedge() || !first->GCoedge()->Model()) return -1;
    return first->GCoedge()->Model()->GetComps(COEDGE_TYPE).length();
}

// Looks at the first element only: a coedge listing elements 12 and 13 matches the list {7, 12}
// but not {13}. That is enough when the list holds all elements of one face.
bool FirstElementIn(const msh_DiscreteCoedge& dc, const unsigned* elements, unsigned count) {
    if (!dc.NumElements() || !elements) return false;
    const unsigned first = dc.ElementsIndices()[0];
    for (unsigned i = 0; i < count; ++i)
        if (elements[i] == first) return true;
    return false;
}

// Entries without a coedge pointer are sorted out here, so the edge test is never called with
// null.
bool OnSameEdge(const msh_DiscreteCoedge* dc, const gml_SameEdgeTest& onEdge) {
    return dc && dc->GCoedge() && onEdge(dc->GCoedge());
}

// Switches point-on caching of coedges on for its lifetime.
class PointOnCaching {
public:
    PointOnCaching() { gml_CoedgeGI::SetPointOnCaching(true); }
    // Runs on every way out of the scope, including an early return. It sets the switch to false
    // instead of restoring an earlier state, so an inner instance would end caching for an outer
    // one too.
    ~PointOnCaching() { gml_CoedgeGI::SetPointOnCaching(false); }
    // A copy would turn caching off when it dies, while the original is still in scope.
    PointOnCaching(const PointOnCaching&) = delete;
    PointOnCaching& operator=(const PointOnCaching&) = delete;
};
}  // namespace

msh_DiscreteCoedgeArray::msh_DiscreteCoedgeArray() : msh_DiscreteEntityArray(100u) {}

msh_DiscreteCoedgeArray::msh_DiscreteCoedgeArray(unsigned capacity) : msh_DiscreteEntityArray(capacity) {}

// The record id is not among the initializers, so the copy does not take over the id of the other
// array.
msh_DiscreteCoedgeArray::msh_DiscreteCoedgeArray(const msh_DiscreteCoedgeArray& other)
    : msh_DiscreteEntityArray(other, true) {
    CopyEntities<msh_DiscreteCoedge>(other);
}

msh_DiscreteCoedgeArray::msh_DiscreteCoedgeArray(const cls_ReadVisitor& visitor)
    : msh_DiscreteEntityArray(cls_ReadVisitor(visitor)), m_ArrayUid(visitor.GetUid()) {}

msh_DiscreteCoedgeArray::~msh_DiscreteCoedgeArray() = default;

// The cast adjusts no pointers, so it holds only while the entity base lies at the very start of
// msh_DiscreteCoedge. Putting another base class in front of it would break this method, though
// not the static_cast in GetDiscreteCoedge.
msh_DiscreteCoedge* const* msh_DiscreteCoedgeArray::DCoedges() const {
    return reinterpret_cast<msh_DiscreteCoedge* const*>(DEntities());
}

// The cast is unchecked: the array must hold nothing but msh_DiscreteCoedge objects.
msh_DiscreteCoedge* msh_DiscreteCoedgeArray::GetDiscreteCoedge(unsigned i) const {
    return static_cast<msh_DiscreteCoedge*>(DEntity(i));
}

// --- lookups by coedge

msh_DiscreteCoedge* msh_DiscreteCoedgeArray::GetDiscreteCoedge(const gml_CoedgeGI* coedge) const {
    unsigned index = 0;
    return GetDiscreteCoedge(coedge, 0u, index);
}

msh_DiscreteCoedge* msh_DiscreteCoedgeArray::GetDiscreteCoedge(const gml_CoedgeGI* coedge, unsigned& index) const {
    return GetDiscreteCoedge(coedge, 0u, index);
}

// One coedge can have several entries; passing the last index plus 1 as `from` walks through them.
// With entries at 2 and 5, from 0 gives 2, from 3 gives 5, and from 6 gives null with `index` left
// as it was. A null coedge matches the first entry that has no coedge pointer.
msh_DiscreteCoedge* msh_DiscreteCoedgeArray::GetDiscreteCoedge(const gml_CoedgeGI* coedge, unsigned from,
                                                               unsigned& index) const {
    for (unsigned i = from; i < NumDEntities(); ++i) {
        msh_DiscreteCoedge* dc = GetDiscreteCoedge(i);
        if (dc && dc->GCoedge() == coedge) {
            index = i;
            return dc;
        }
    }
    return nullptr;
}

// Tells apart a domain entry and a boundary entry of the same coedge, which the lookup by coedge
// alone cannot do.
msh_DiscreteCoedge* msh_DiscreteCoedgeArray::GetDiscreteCoedge(const gml_CoedgeGI* coedge, bool boundary) const {
    for (unsigned i = 0; i < NumDEntities(); ++i) {
        msh_DiscreteCoedge* dc = GetDiscreteCoedge(i);
        if (dc && dc->GCoedge() == coedge && dc->IsBoundary() == boundary) return dc;
    }
    return nullptr;
}

msh_DiscreteCoedge* msh_DiscreteCoedgeArray::GetDiscreteCoedge(const gml_CoedgeGI* coedge, const unsigned* elements,
                                                               unsigned count, unsigned& index) const {
    if (count == 0) return nullptr;
    for (unsigned i = 0; i < NumDEntities(); ++i) {
        msh_DiscreteCoedge* dc = GetDiscreteCoedge(i);
        if (dc && dc->GCoedge() == coedge && FirstElementIn(*dc, elements, count)) {
            index = i;
            return dc;
        }
    }
    return nullptr;
}

msh_DiscreteCoedge* msh_DiscreteCoedgeArray::GetDiscreteCoedge(const gml_CoedgeGI* coedge, const gml_CellGI* cell,
                                                               msh_Mesh* mesh, unsigned& index) const {
    // Entries of one coedge are told apart by the face they belong to: the discrete face on the
    // side of `cell` supplies the element list, and the entry whose first element is in it is
    // returned. `index` is set only on success.
    if (!coedge || !mesh || !mesh->Dfl()) return nullptr;
    const gml_FaceGI* face = coedge->GetFacePtr();
    const msh_DiscreteFace* df = face ? mesh->Dfl()->FindDFace(face, cell) : nullptr;
    if (!df) return nullptr;
    return GetDiscreteCoedge(coedge, df->ElementsIndices(), df->NumElements(), index);
}

msh_DiscreteCoedge* msh_DiscreteCoedgeArray::GetDiscreteCoedge(const gml_CoedgeGI* coedge, const gml_CellGI* cell,
                                                               msh_Mesh* mesh) const {
    unsigned index = 0;
    return GetDiscreteCoedge(coedge, cell, mesh, index);
}

// --- lookups by edge

msh_DiscreteCoedge* msh_DiscreteCoedgeArray::GetDiscreteEdge(const gml_CoedgeGI* coedge) const {
    const gml_SameEdgeTest onEdge(coedge);
    for (unsigned i = 0; i < NumDEntities(); ++i)
        if (OnSameEdge(GetDiscreteCoedge(i), onEdge)) return GetDiscreteCoedge(i);
    return nullptr;
}

msh_DiscreteCoedge* msh_DiscreteCoedgeArray::GetDiscreteEdge(const gml_CoedgeGI* coedge, const unsigned* elements,
                                                             unsigned count) const {
    if (count == 0) return nullptr;
    const gml_SameEdgeTest onEdge(coedge);
    for (unsigned i = 0; i < NumDEntities(); ++i) {
        msh_DiscreteCoedge* dc = GetDiscreteCoedge(i);
        if (OnSameEdge(dc, onEdge) && FirstElementIn(*dc, elements, count)) return dc;
    }
    return nullptr;
}

// The caller owns the returned block (mem_Malloc), but its pointers refer to entries still held by
// this array, so only the block itself is to be freed. Without a match the result is null and the
// count 0.
msh_DiscreteCoedge** msh_DiscreteCoedgeArray::GetDiscreteEdge(const gml_CoedgeGI* coedge, unsigned& count) const {
    std::vector<msh_DiscreteCoedge*> found;
    const gml_SameEdgeTest onEdge(coedge);
    for (unsigned i = 0; i < NumDEntities(); ++i)
        if (OnSameEdge(GetDiscreteCoedge(i), onEdge)) found.push_back(GetDiscreteCoedge(i));
    count = static_cast<unsigned>(found.size());
    if (found.empty()) return nullptr;
    auto** out = static_cast<msh_DiscreteCoedge**>(mem_Malloc(found.size() * sizeof(msh_DiscreteCoedge*)));
    for (std::size_t i = 0; i < found.size(); ++i) out[i] = found[i];
    return out;
}

// The map goes from coedge index to array position, negative where there is no entry. The coedge
// itself is tried first, then its partners on the edge: if map[4] is -1 for the coedge and map[9]
// is 2 for a partner, entry 2 is returned. The map must cover the index of every coedge on the
// edge, as no upper bound is checked.
msh_DiscreteCoedge* msh_DiscreteCoedgeArray::GetDiscreteEdge(const gml_CoedgeGI* coedge, const int* map) const {
    if (!coedge || !map) return nullptr;
    const auto entry = [&](const gml_CoedgeGI* c) -> msh_DiscreteCoedge* {
        const int index = c->GetGCIndex();
        // Indices of 0 and below count as unset, so map[0] is never read.
        if (index <= 0) return nullptr;
        const int position = map[index];
        return position >= 0 ? GetDiscreteCoedge(static_cast<unsigned>(position)) : nullptr;
    };
    if (msh_DiscreteCoedge* own = entry(coedge)) return own;
    // The walk ends both on an open list, at null, and on a closed ring, on coming back to the
    // start.
    for (const gml_CoedgeGI* p = coedge->NextOnEdge(); p && p != coedge; p = p->NextOnEdge())
        if (msh_DiscreteCoedge* dc = entry(p)) return dc;
    return nullptr;
}

bool msh_DiscreteCoedgeArray::IsCoedgeInArray(const gml_CoedgeGI* coedge) const {
    return GetDiscreteCoedge(coedge) != nullptr;
}

bool msh_DiscreteCoedgeArray::IsEdgeInArray(const gml_CoedgeGI* coedge) const {
    return GetDiscreteEdge(coedge) != nullptr;
}

// Null slots are not counted, so the total less this number can exceed the number of boundary
// entries.
unsigned msh_DiscreteCoedgeArray::NumDomainDEntities() const {
    unsigned n = 0;
    for (unsigned i = 0; i < NumDEntities(); ++i)
        if (GetDiscreteCoedge(i) && !GetDiscreteCoedge(i)->IsBoundary()) ++n;
    return n;
}

// --- whole-array operations

void msh_DiscreteCoedgeArray::InvertEdgeCodes(const bme_ElementData& elements) {
    for (unsigned i = 0; i < NumDEntities(); ++i)
        if (GetDiscreteCoedge(i)) GetDiscreteCoedge(i)->InvertEdgeCodes(elements);
}

void msh_DiscreteCoedgeArray::InvertEdgeCodes(const bme_ElementData& elements, const bool* flipped) {
    for (unsigned i = 0; i < NumDEntities(); ++i)
        if (GetDiscreteCoedge(i)) GetDiscreteCoedge(i)->InvertEdgeCodes(elements, flipped);
}

void msh_DiscreteCoedgeArray::InitIsOrdered() {
    for (unsigned i = 0; i < NumDEntities(); ++i)
        if (GetDiscreteCoedge(i)) GetDiscreteCoedge(i)->InitIsOrdered();
}

void msh_DiscreteCoedgeArray::AppendCopies(const msh_DiscreteCoedgeArray& other) {
    ClearReverseMaps();
    const unsigned combined = NumDEntities() + other.NumDEntities();
    // Growing to twice the combined count leaves room for later appends: 60 + 50 entries at
    // capacity 100 resize to 220.
    if (combined >= Capacity()) Resize(2 * combined);
    // The count is fixed before the loop, so appending an array to itself doubles it once instead
    // of running on over the new copies.
    const unsigned n = other.NumDEntities();
    for (unsigned i = 0; i < n; ++i)
        if (const msh_DiscreteCoedge* dc = other.GetDiscreteCoedge(i)) Append(new msh_DiscreteCoedge(*dc));
}

// An empty array or a missing feature list gives false, whereas RewireAndOrient returns true for
// an empty array. The first entry that fails ends the loop, leaving the entries before it already
// rewired.
bool msh_DiscreteCoedgeArray::Rewire(const ftr_FeatureList* features, unsigned evalIndex) {
    if (NumDEntities() == 0 || !features) return false;
    ClearReverseMaps();
    // The first entry stands for the whole array and is asked before it is rewired. The flag is
    // only set here, not cleared.
    if (GetDiscreteCoedge(0u) && GetDiscreteCoedge(0u)->IsAcisVersionOutdated()) m_RewiredByPoint = true;
    for (unsigned i = 0; i < NumDEntities(); ++i)
        if (GetDiscreteCoedge(i) && !GetDiscreteCoedge(i)->Rewire(features, evalIndex)) return false;
    return true;
}

bool msh_DiscreteCoedgeArray::RewireAndOrient(const ftr_FeatureList* features, unsigned evalIndex,
                                              const bme_NodeData& nodes) {
    ClearReverseMaps();
    // Stays on for the whole loop, so that all entries profit from the cached results.
    PointOnCaching caching;
    for (unsigned i = 0; i < NumDEntities(); ++i)
        if (GetDiscreteCoedge(i) && !GetDiscreteCoedge(i)->RewireAndOrient(features, evalIndex, nodes)) return false;
    return true;
}

void msh_DiscreteCoedgeArray::RebindToFaceCoedges(const msh_DiscreteFaceArray* faces) {
    for (unsigned i = 0; i < NumDEntities(); ++i)
        if (GetDiscreteCoedge(i)) GetDiscreteCoedge(i)->RebindToFaceCoedge(faces);
}

// A boundary entry is dropped as soon as it loses any node or element, a domain entry only when
// one of its lists runs empty. Going from 3 nodes to 2 therefore removes a boundary entry but
// keeps a domain one that still has elements.
void msh_DiscreteCoedgeArray::RemoveAndRewireIds(const cow_List<int>& nodeMap, const cow_List<int>& elementMap) {
    ClearReverseMaps();
    // Entries are only marked in the loop and dropped together afterwards, so positions stay valid
    // while it runs. Null slots keep their mark of 1.
    std::vector<char> keep(NumDEntities(), 1);
    bool any = false;
    for (unsigned i = 0; i < NumDEntities(); ++i) {
        msh_DiscreteCoedge* dc = GetDiscreteCoedge(i);
        if (!dc) continue;
        // The counts must be taken before the two calls below, which shorten the lists in place.
        const unsigned nodes = dc->NumNodes();
        const unsigned elements = dc->NumElements();
        dc->RemoveAndRewireNodeIds(nodeMap);
        dc->RemoveAndRewireElemIds(elementMap);
        const bool drop = dc->IsBoundary() ? (dc->NumNodes() != nodes || dc->NumElements() != elements)
                                           : (dc->NumNodes() == 0 || dc->NumElements() == 0);
        if (drop) {
            keep[i] = 0;
            any = true;
        }
    }
    if (any) DropUnflagged(keep.data());
}

int* msh_DiscreteCoedgeArray::GetMapGCIndexToDE() const {
    const int n = NumModelCoedges(*this);
    // Null means that no model could be reached through the first entry; a model with 0 coedges
    // still goes on to the map builder.
    return n < 0 ? nullptr : MapGCIndexToDE(n);
}

bool msh_DiscreteCoedgeArray::BuildLookupTable(omu_VaryMatrixUint& table) const {
    // The count check keeps an empty array from being asked for its first entry; it passes 0
    // instead.
    return FillLookupTable(table, NumDEntities() ? NumModelCoedges(*this) : 0, 2u);
}

void msh_DiscreteCoedgeArray::DebugPrint() {
    if (typ_DebugFlags::GetDebugFlags(800) < 2) return;
    pnt_PrettyPrint::StartDebug("msh/impl/msh_DiscreteCoedgeArray", __LINE__);
    pnt_debugPrint << "        Discrete Coedges\n";
    pnt_debugPrint << "---------------------------------------\n\n";
    for (unsigned i = 0; i < NumDEntities(); ++i) {
        pnt_debugPrint << "Coedge\t" << i << "\n---------------\n";
        // A null slot still gets its heading, so the printed numbers are the array positions.
        if (GetDiscreteCoedge(i)) GetDiscreteCoedge(i)->DebugPrint();
        pnt_debugPrint << "\n\n";
    }
    pnt_PrettyPrint::EndDebug();
}

bool msh_DiscreteCoedgeArray::Verify(const bme_NodeData& nodes) {
    // Below debug level 2 nothing is examined, so true then says nothing about consistency.
    if (typ_DebugFlags::GetDebugFlags(800) < 2) return true;
    pnt_PrettyPrint::StartDebug("msh/impl/msh_DiscreteCoedgeArray", __LINE__);
    pnt_debugPrint << "Verifying DiscreteCoedges ...\n";
    bool ok = true;
    for (unsigned i = 0; i < NumDEntities(); ++i) {
        msh_DiscreteCoedge* dc = GetDiscreteCoedge(i);
        // The loop goes on after a failure, so one call reports every inconsistent entry.
        if (!dc || dc->IsConsistent(nodes)) continue;
        ok = false;
        pnt_debugPrint << "* Warning * Inconsistent msh_DiscreteCoedge found ID: " << i << "\n";
        dc->DebugPrint();
        pnt_debugPrint << "\n";
    }
    pnt_PrettyPrint::EndDebug();
    return ok;
}

bool msh_DiscreteCoedgeArray::operator==(const msh_DiscreteCoedgeArray& other) const {
    return SameEntities<msh_DiscreteCoedge>(other);
}

void msh_DiscreteCoedgeArray::DBWrite(const cls_WriteVisitor& visitor) const {
    // When StartWrite declines, the base part must not be written either.
    if (!visitor.StartWrite(TypeId(), m_ArrayUid)) return;
    DBWriteBase(visitor);
}

void msh_DiscreteCoedgeArray::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    registrar.AddClassMD(new cls_TypeAdapter<msh_DiscreteCoedgeArray>("msh_DiscreteCoedgeArray", ClassVersion(),
                                                                      msh_DiscreteEntityArray::TypeId()));
}
