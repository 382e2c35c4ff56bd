/*
 * Holds the node and element index lists of one geometric component and carries them through mesh
 * edits, regenerated geometry and the stored record. List edits work on a pointer and its count
 * together, in arrays the object owns and releases with mem_Free. Every renumbering method runs
 * CheckMap over the whole list before it writes an entry. FindComponent compares the stored
 * modeller version with the current one to choose between lookup by index and matching by
 * reference point. DBWrite and the visitor constructor use the same field handles, so what one
 * writes the other reads back.
 */
#include "msh/impl/msh_DiscreteEntity.h"
#include "msh/impl/msh_Mesh.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "app/bme/bme_ElementData.h"
#include "app/bme/bme_Mesh.h"
#include "app/bme/bme_NodeData.h"
#include "app/cls/cls_AbsTypeAdapter.h"
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/cls/cls_xp1DArrayListUint.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/mem/mem_Alloc.h"
#include "app/nex/nex_DynamicCast.h"
#include "app/omi/omi_BlkBitVect.h"
#include "app/omu/omu_Varray.h"
#include "app/pnt/pnt_DebugPrint.h"
#include "app/typ/typ_DebugFlags.h"
#include "brp/impl/brp_EvaluatedGeom.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_GeometricComponent.h"
#include "gml/impl/gml_CellGI.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"
#include "msh/impl/msh_DiscreteCell.h"
#include "msh/impl/msh_DiscreteCoedge.h"
#include "msh/impl/msh_DiscreteFace.h"
#include "msh/impl/msh_DiscreteVertex.h"

namespace {
// The same handles serve the visitor constructor, DBWrite and BuildClassMetadata, so a changed
// number or name affects reading, writing and registration at once.
const cls_FieldHandle kNodes(0, "nodesIndices");
const cls_FieldHandle kElements(1, "elementsIndices");
const cls_FieldHandle kGmPid(2, "gmPid");
const cls_FieldHandle kPoint(3, "_point");
const cls_FieldHandle kAcisVersion(4, "_acisVersion");
const cls_FieldHandle kManual(5, "manuallyCreated");


// Flag number that DebugPrint looks up; a level of 2 or more adds the framed listing after the
// plain one.
constexpr int kDebugFlag = 800;

// Drops the first entry equal to the key (lists of fewer than two entries are kept).
void RemoveOne(unsigned* list, unsigned& count, unsigned key) {
    // A lone entry stays even when it equals the key, so removing single entries never empties a
    // list.
    if (count < 2) return;
    for (unsigned i = 0; i < count; ++i) {
        if (list[i] != key) continue;
        // memmove is needed because source and target overlap. With {4, 7, 9} and key 7, i is 1
        // and 3 - 1 - 1 = 1 entry moves down, giving {4, 9}. The allocation keeps its size.
        std::memmove(list + i, list + i + 1, (count - i - 1) * sizeof(unsigned));
        --count;
        return;
    }
}

// count + extra entries: the list, then the extra ones.
void AppendTo(unsigned*& list, unsigned& count, const unsigned* extra, unsigned n) {
    // With nothing to add, the list keeps its array and no allocation is made.
    if (n == 0) return;
    // The new array has exactly the needed size with no spare room, so each call copies the whole
    // list. Adding many entries is cheaper in one call than one by one.
    auto* grown = static_cast<unsigned*>(mem_Malloc((count + n) * sizeof(unsigned)));
    // An empty list may be null, and memcpy must not be given a null pointer.
    if (count) std::memcpy(grown, list, count * sizeof(unsigned));
    std::memcpy(grown + count, extra, n * sizeof(unsigned));
    // The old array is released only after both copies, so the extra entries may themselves lie
    // inside it.
    mem_Free(list);
    list = grown;
    count += n;
}

// Converts the signed entries into one contiguous unsigned buffer first, so that the list is
// reallocated once for the whole batch.
void AppendList(unsigned*& list, unsigned& count, const cow_List<int>& items) {
    std::vector<unsigned> extra;
    extra.reserve(static_cast<std::size_t>(items.Size()));
    for (int i = 0; i < items.Size(); ++i) extra.push_back(static_cast<unsigned>(items[i]));
    AppendTo(list, count, extra.data(), static_cast<unsigned>(extra.size()));
}

// Renumbers in place, dropping the entries mapped below 0.
void RemoveAndRewire(unsigned*& list, unsigned& count, const cow_List<int>& oldToNew) {
    // Compacts in place: kept never passes i, so a write cannot reach an entry still to be read.
    // With list {0, 1, 2} and map {0, -1, 1} the result is {0, 1} and kept is 2. The map is
    // indexed without a range test here, so callers run CheckMap first.
    unsigned kept = 0;
    for (unsigned i = 0; i < count; ++i) {
        const int mapped = oldToNew[static_cast<int>(list[i])];
        if (mapped >= 0) list[kept++] = static_cast<unsigned>(mapped);
    }
    const unsigned old = count;
    count = kept;
    // Reallocates only when more than 1000 entries went, to avoid a copy for small savings. A
    // result of no entries also takes this path: msh_CopyIndices returns null for 0, which leaves
    // the list null as an empty list should be.
    if (old - kept > 1000 || kept == 0) {
        unsigned* fresh = msh_CopyIndices(list, kept);
        mem_Free(list);
        list = fresh;
    }
}

void PrintUnframed(const unsigned* nodes, unsigned nn, const unsigned* elems, unsigned ne) {
    pnt_debugPrint << "Nodes on Face\n";
    for (unsigned i = 0; i < nn; ++i) pnt_debugPrint << nodes[i] << ",  ";
    pnt_debugPrint << "\nElements along entity\n";
    for (unsigned i = 0; i < ne; ++i) pnt_debugPrint << elems[i] << ", ";
    pnt_debugPrint << "\n";
}

void PrintFramed(const unsigned* nodes, unsigned nn, const unsigned* elems, unsigned ne) {
    pnt_PrettyPrint::StartDebug("msh/impl/msh_DiscreteEntity", __LINE__);
    pnt_debugPrint << "Nodes on Face\n";
    for (unsigned i = 0; i < nn; ++i) {
        pnt_debugPrint << nodes[i];
        // Breaks the line after every seventh entry: i = 6, 13, 20 and so on end with a newline,
        // the others with a comma.
        pnt_debugPrint << ((i % 7 == 6) ? "\n" : ",  ");
    }
    pnt_debugPrint << "\nElements along entity\n";
    for (unsigned i = 0; i < ne; ++i) {
        pnt_debugPrint << "(" << elems[i];
        pnt_debugPrint << ((i % 7 == 6) ? "\n" : ", ");
    }
    pnt_debugPrint << "\n";
    pnt_PrettyPrint::EndDebug();
}
}  // namespace

// A null source gives null even with a count above 0, so callers that cannot rule this out must
// take their count from the result. The caller owns the copy and releases it with mem_Free.
unsigned* msh_CopyIndices(const unsigned* list, unsigned count) {
    if (count == 0 || !list) return nullptr;
    auto* copy = static_cast<unsigned*>(mem_Malloc(count * sizeof(unsigned)));
    std::memcpy(copy, list, count * sizeof(unsigned));
    return copy;
}

signed char* msh_CopyCodes(const signed char* codes, unsigned count) {
    if (!codes || count == 0) return nullptr;
    // The codes are one byte each, so the count is also the size in bytes.
    auto* out = static_cast<signed char*>(mem_Malloc(count));
    std::memcpy(out, codes, count);
    return out;
}

unsigned* msh_SequenceIndices(unsigned n) {
    if (n == 0) return nullptr;
    auto* out = static_cast<unsigned*>(mem_Malloc(n * sizeof(unsigned)));
    for (unsigned i = 0; i < n; ++i) out[i] = i;
    return out;
}

// Subtracting 99 rather than 100 keeps 0 free for codes outside the range: 100 gives 1, 103 gives
// 4, 106 gives 0.
int msh_OffsetCodeToOrdinal(int code) { return (code >= 100 && code <= 105) ? code - 99 : 0; }

// --- construction

msh_DiscreteEntity::msh_DiscreteEntity() : m_AcisVersion(gml_GeometricModel::GetCurrentAcisVersion()) {}

// The component is not looked at, so the reference point stays unset until SetPoint,
// SetPointFromGC or EnsurePoint supplies one.
msh_DiscreteEntity::msh_DiscreteEntity(const gml_GeometricComponent*) : msh_DiscreteEntity() {}

// Takes the given point as the reference point and marks it set, so a later match by point can use
// it without asking the component.
msh_DiscreteEntity::msh_DiscreteEntity(const gml_GeometricComponent*, const gsl_Point& point)
    : m_PointSet(true), m_Point(point), m_AcisVersion(gml_GeometricModel::GetCurrentAcisVersion()) {}

msh_DiscreteEntity::msh_DiscreteEntity(const gml_GeometricComponent*, unsigned numNodes, unsigned numElements,
                                       const unsigned* nodes, const unsigned* elements)
    : m_AcisVersion(gml_GeometricModel::GetCurrentAcisVersion()) {
    m_Nodes = msh_CopyIndices(nodes, numNodes);
    // The count follows the copy, not the argument: a null array passed with a count of 5 gives an
    // empty list rather than 5 entries behind a null pointer.
    m_NumNodes = m_Nodes ? numNodes : 0;
    m_Elements = msh_CopyIndices(elements, numElements);
    m_NumElements = m_Elements ? numElements : 0;
}

msh_DiscreteEntity::msh_DiscreteEntity(const msh_DiscreteEntity& other)
    : mem_AllocationOperators(),
      m_NumNodes(other.m_NumNodes),
      m_NumElements(other.m_NumElements),
      m_ManuallyCreated(other.m_ManuallyCreated),
      m_GmPid(other.m_GmPid),
      m_PointSet(other.m_PointSet),
      m_Point(other.m_Point),
      m_AcisVersion(other.m_AcisVersion),
      m_Uid(other.m_Uid) {
    // The arrays are duplicated, not shared, because each object frees its own in the destructor.
    m_Nodes = msh_CopyIndices(other.m_Nodes, other.m_NumNodes);
    m_Elements = msh_CopyIndices(other.m_Elements, other.m_NumElements);
}

// The record has no field for the point flag, so an object read back counts its point as set. The
// entity's uid comes from the visitor, and the two list uids are filled in while the lists are
// read.
msh_DiscreteEntity::msh_DiscreteEntity(const cls_ReadVisitor& visitor)
    : m_ManuallyCreated(visitor.Read(kManual, 0) != 0),
      m_GmPid(visitor.Read(kGmPid, 0u)),
      m_PointSet(true),
      m_AcisVersion(visitor.Read(kAcisVersion, 0)),
      m_Uid(visitor.GetUid()) {
    {
        cls_ReadVisitor pointVisitor(visitor, kPoint);
        // Without a point record the default-constructed point stays.
        if (pointVisitor.HasRecord()) m_Point = gsl_Point(pointVisitor);
    }
    cls_xp1DArrayListUint nodes(cls_ReadVisitor(visitor, kNodes), &m_NodeListUid);
    cls_xp1DArrayListUint elements(cls_ReadVisitor(visitor, kElements), &m_ElementListUid);
    // The list objects are local and end with the constructor, so their entries are copied into
    // arrays the entity owns.
    m_Nodes = msh_CopyIndices(nodes.Items().data(), static_cast<unsigned>(nodes.Count()));
    m_NumNodes = m_Nodes ? static_cast<unsigned>(nodes.Count()) : 0;
    m_Elements = msh_CopyIndices(elements.Items().data(), static_cast<unsigned>(elements.Count()));
    m_NumElements = m_Elements ? static_cast<unsigned>(elements.Count()) : 0;
}

// Both arrays go to mem_Free, so whatever is handed to the setters must come from mem_Malloc.
msh_DiscreteEntity::~msh_DiscreteEntity() {
    mem_Free(m_Nodes);
    mem_Free(m_Elements);
}

// --- listing

void msh_DiscreteEntity::DebugPrint() {
    PrintUnframed(m_Nodes, m_NumNodes, m_Elements, m_NumElements);
    if (typ_DebugFlags::GetDebugFlags(kDebugFlag) >= 2) PrintFramed(m_Nodes, m_NumNodes, m_Elements, m_NumElements);
}

// --- removal and appending

void msh_DiscreteEntity::RemoveNode(unsigned node) { RemoveOne(m_Nodes, m_NumNodes, node); }

// Takes out one entry only; a duplicate further on stays in the list.
void msh_DiscreteEntity::RemoveElement(unsigned element) { RemoveOne(m_Elements, m_NumElements, element); }

// Marks the unwanted indices in a bit set, then filters the list in one pass instead of searching
// the argument for each entry. Unlike RemoveElement it drops every duplicate and may take the last
// entry: {3, 5, 5, 8} without 5 becomes {3, 8}.
void msh_DiscreteEntity::RemoveElements(const cow_List<int>& elements) {
    omi_BlkBitVect drop;
    for (int i = 0; i < elements.Size(); ++i) drop.Set(elements[i]);
    unsigned kept = 0;
    for (unsigned i = 0; i < m_NumElements; ++i)
        if (!drop.Test(static_cast<int>(m_Elements[i]))) m_Elements[kept++] = m_Elements[i];
    // The old count is saved before it is overwritten, since the shrink test needs the difference.
    const unsigned old = m_NumElements;
    m_NumElements = kept;
    ShrinkIfMuchSmaller(m_Elements, old, kept);
}

void msh_DiscreteEntity::AppendNode(unsigned node) { AppendTo(m_Nodes, m_NumNodes, &node, 1); }

void msh_DiscreteEntity::AppendNodes(const cow_List<int>& nodes) { AppendList(m_Nodes, m_NumNodes, nodes); }

void msh_DiscreteEntity::AppendElement(unsigned element) { AppendTo(m_Elements, m_NumElements, &element, 1); }

void msh_DiscreteEntity::AppendElements(const cow_List<int>& elements) {
    AppendList(m_Elements, m_NumElements, elements);
}

// --- renumbering

void msh_DiscreteEntity::CheckMap(const unsigned* list, unsigned count, const cow_List<int>& oldToNew) {
    // A negative size is raised to 0 before the cast; otherwise it would turn into a huge unsigned
    // limit and let every index through.
    const unsigned size = static_cast<unsigned>(std::max(oldToNew.Size(), 0));
    for (unsigned i = 0; i < count; ++i)
        if (list[i] >= size) cow_RaiseListOutOfRange(static_cast<int>(list[i]), oldToNew.Size());
}

void msh_DiscreteEntity::ShrinkIfMuchSmaller(unsigned*& list, unsigned oldCount, unsigned newCount) {
    // The difference is unsigned, so newCount must not exceed oldCount. Going from 1500 to 500
    // entries keeps the array; going to 499 copies it into a smaller one.
    if (oldCount - newCount <= 1000) return;
    unsigned* fresh = msh_CopyIndices(list, newCount);
    mem_Free(list);
    list = fresh;
}

// CheckMap has to come first because the helper overwrites entries as it goes; a failure halfway
// would leave old and new numbers mixed in one list.
void msh_DiscreteEntity::RemoveAndRewireNodeIds(const cow_List<int>& oldToNew) {
    CheckMap(m_Nodes, m_NumNodes, oldToNew);
    RemoveAndRewire(m_Nodes, m_NumNodes, oldToNew);
}

void msh_DiscreteEntity::RemoveAndRewireElemIds(const cow_List<int>& oldToNew) {
    CheckMap(m_Elements, m_NumElements, oldToNew);
    RemoveAndRewire(m_Elements, m_NumElements, oldToNew);
}

void msh_DiscreteEntity::RemoveAndRewireNodeIdsUnique(const cow_List<int>& oldToNew) {
    CheckMap(m_Nodes, m_NumNodes, oldToNew);
    omi_BlkBitVect seen;
    unsigned kept = 0;
    for (unsigned i = 0; i < m_NumNodes; ++i) {
        const int mapped = oldToNew[static_cast<int>(m_Nodes[i])];
        // The first entry that reaches a new index wins. Nodes {4, 7, 9} mapped to 2, 2 and 3
        // become {2, 3}.
        if (mapped < 0 || seen.Test(mapped)) continue;
        seen.Set(mapped);
        m_Nodes[kept++] = static_cast<unsigned>(mapped);
    }
    const unsigned old = m_NumNodes;
    m_NumNodes = kept;
    // An empty result is released here directly, because ShrinkIfMuchSmaller would keep the array
    // when 1000 entries or fewer went.
    if (kept == 0) {
        mem_Free(m_Nodes);
        m_Nodes = nullptr;
    } else {
        ShrinkIfMuchSmaller(m_Nodes, old, kept);
    }
}

// Works in place and does not undo anything: on false, the entries before the failing one already
// carry new numbers and the rest still carry old ones. List {0, 1, 2} with map {5, -1, 6} ends as
// {5, 1, 2}. The count does not change.
bool msh_DiscreteEntity::RewireNodeIds(const cow_List<int>& oldToNew) {
    CheckMap(m_Nodes, m_NumNodes, oldToNew);
    for (unsigned i = 0; i < m_NumNodes; ++i) {
        const int mapped = oldToNew[static_cast<int>(m_Nodes[i])];
        if (mapped < 0) return false;
        m_Nodes[i] = static_cast<unsigned>(mapped);
    }
    return true;
}

// Neither the count nor the position of an entry changes, unlike RemoveAndRewireElemIds, which
// closes the gaps.
void msh_DiscreteEntity::RewireElemIds(const cow_List<int>& oldToNew) {
    CheckMap(m_Elements, m_NumElements, oldToNew);
    for (unsigned i = 0; i < m_NumElements; ++i) {
        const int mapped = oldToNew[static_cast<int>(m_Elements[i])];
        if (mapped >= 0) m_Elements[i] = static_cast<unsigned>(mapped);
    }
}

const signed char* msh_DiscreteEntity::ElementCodes() const { return nullptr; }

bool msh_DiscreteEntity::UpdateBackPointer() { return true; }

void msh_DiscreteEntity::SetManuallyCreated(bool manual) { m_ManuallyCreated = manual; }

// Virtual, so a subclass can report its own type; DeepCopy relies on that to choose the class to
// copy as.
std::uint32_t msh_DiscreteEntity::DynTypeId() const { return TypeId(); }

// --- lists

bool msh_DiscreteEntity::IsNodeMember(unsigned node) const {
    // A linear search in list order, as the lists are not kept sorted. An empty list gives an
    // empty range and so false.
    return std::find(m_Nodes, m_Nodes + m_NumNodes, node) != m_Nodes + m_NumNodes;
}

bool msh_DiscreteEntity::IsElementMember(unsigned element) const {
    return std::find(m_Elements, m_Elements + m_NumElements, element) != m_Elements + m_NumElements;
}

void msh_DiscreteEntity::SetNodesIndices(unsigned count, unsigned* nodes) {
    // Handing back the array already held, for instance after compacting it in place, only changes
    // the count. Without this test the array would be freed and then kept as a dangling pointer.
    if (nodes == m_Nodes && count) {
        m_NumNodes = count;
        return;
    }
    // From here the old array is gone, so pointers obtained earlier from NodesIndices are no
    // longer valid.
    mem_Free(m_Nodes);
    m_Nodes = (count && nodes) ? nodes : nullptr;
    m_NumNodes = m_Nodes ? count : 0;
}

void msh_DiscreteEntity::SetElementsIndices(unsigned count, unsigned* elements) {
    // The same rule as for the nodes: the array already held is kept and only its count changes.
    if (elements == m_Elements && count) {
        m_NumElements = count;
        return;
    }
    mem_Free(m_Elements);
    m_Elements = (count && elements) ? elements : nullptr;
    m_NumElements = m_Elements ? count : 0;
}

// The two arrays must be separate allocations, since each is freed on its own.
void msh_DiscreteEntity::SetIndices(unsigned numNodes, unsigned numElements, unsigned* nodes, unsigned* elements) {
    SetNodesIndices(numNodes, nodes);
    SetElementsIndices(numElements, elements);
}

void msh_DiscreteEntity::SetNode(unsigned position, unsigned node) {
    if (position < m_NumNodes) m_Nodes[position] = node;
}

void msh_DiscreteEntity::SetElement(unsigned position, unsigned element) {
    if (position < m_NumElements) m_Elements[position] = element;
}

// Pointers and counts are reset together, so the entity can be filled again and the destructor
// does not free the arrays a second time.
void msh_DiscreteEntity::ClearIndices() {
    mem_Free(m_Nodes);
    mem_Free(m_Elements);
    m_Nodes = m_Elements = nullptr;
    m_NumNodes = m_NumElements = 0;
}

// --- reference point and version

void msh_DiscreteEntity::GetPoint(gsl_Point& point) const { point.Set(m_Point.X(), m_Point.Y(), m_Point.Z()); }

// Passes on the three coordinates only; SetRefPointWithId assigns the whole point, its id
// included.
void msh_DiscreteEntity::SetPoint(const gsl_Point& point) {
    m_Point.Set(point.X(), point.Y(), point.Z());
    m_PointSet = true;
}

void msh_DiscreteEntity::SetPointFromGC(const gml_GeometricComponent* component) {
    if (!component) return;
    m_Point = component->GetArbitraryPointIn();
    m_PointSet = true;
}

// One less than the current version is enough to make IsAcisVersionOutdated true: with a current
// version of 12, outdated stores 11, and 11 < 12.
void msh_DiscreteEntity::SetAcisVersion(bool outdated) {
    m_AcisVersion = gml_GeometricModel::GetCurrentAcisVersion() - (outdated ? 1 : 0);
}

// Strictly less, so a stored version equal to or above the current one counts as up to date.
bool msh_DiscreteEntity::IsAcisVersionOutdated() const {
    return m_AcisVersion < gml_GeometricModel::GetCurrentAcisVersion();
}

// Gathers the model's components of this kind only, then lets the matching function choose by
// reference point and old index. The result is null without a model.
const gml_GeometricComponent* msh_DiscreteEntity::FindMatchingGC(const gml_GeometricModel* model,
                                                                 gml_CompType kind, int oldIndex) const {
    if (!model) return nullptr;
    omu_ObjVarray<gml_GeometricComponent> components;
    model->GetGMComps(kind, components);
    return gml_GetMatchingComponent(components, m_Point, oldIndex);
}

// Each step may come up empty: no feature list, or a geometry for this state that is not an
// evaluated one, gives null.
const gml_GeometricModel* msh_DiscreteEntity::ModelOf(const ftr_FeatureList* features, unsigned evalIndex) {
    if (!features) return nullptr;
    const brp_EvaluatedGeom* geom = brp_EvaluatedGeom::Cast(features->ConstEvaluatedRep().GetGeom(evalIndex));
    return geom ? geom->ConstGetGM() : nullptr;
}

// The outputs are reset first, so on false the component is null and byPoint is false. The index
// is written only after a match by point has succeeded; otherwise the caller's value stands.
bool msh_DiscreteEntity::FindComponent(const ftr_FeatureList* features, unsigned evalIndex, gml_CompType kind,
                                       int& index, const gml_GeometricComponent*& component, bool& byPoint) {
    component = nullptr;
    byPoint = false;
    const gml_GeometricModel* model = ModelOf(features, evalIndex);
    if (!model) return false;
    // An index stored under an older modeller version may now belong to another component, so it
    // is not used for a direct lookup here and the reference point decides.
    if (IsAcisVersionOutdated()) {
        if (!m_PointSet) return false;
        SetAcisVersion(false);
        component = FindMatchingGC(model, kind, index);
        if (!component) return false;
        // The caller gets the component's present index, which can differ from the one passed in.
        index = component->GetGCIndex();
        byPoint = true;
        return true;
    }
    // The stored version is current, so the index is still valid in this model and no search is
    // needed. A kind outside the four leaves the component null and gives false.
    switch (kind) {
        case CELL_TYPE: component = model->GetCell(index); break;
        case FACE_TYPE: component = model->GetFace(index); break;
        case COEDGE_TYPE: component = model->GetCoedge(index); break;
        case VERTEX_TYPE: component = model->GetVertex(index); break;
        default: break;
    }
    return component != nullptr;
}

bool msh_DiscreteEntity::MeshHasEntities(const bme_Mesh* mesh) {
    // The test goes by the library's own type ids, so meshes of derived types pass too; a null
    // mesh gives false before its type is asked for.
    return mesh && nex_canDynamicCastPtr(msh_Mesh::TypeId(), mesh->DynTypeId());
}

// Const although it changes the point and its flag, which are mutable so that the point can be
// filled in late. A point already set is never replaced.
void msh_DiscreteEntity::EnsurePoint(const gml_GeometricComponent* component) const {
    if (!m_PointSet && component) m_Point = component->GetArbitraryPointIn();
    m_PointSet = true;
}

bool msh_DiscreteEntity::AreIndicesInMesh(const ftr_FeatureList* features, unsigned evalIndex) const {
    if (!features) return false;
    const bme_Mesh* mesh = features->ConstGetMesh(evalIndex);
    if (!MeshHasEntities(mesh)) return false;
    const unsigned numNodes = mesh->GetNodeData().GetNumNodes();
    const unsigned numElements = mesh->GetElementData().GetNumElems();
    // Indices are 0-based, so one equal to the count is already outside: with 8 nodes, 7 passes
    // and 8 fails. Empty lists pass.
    for (unsigned i = 0; i < m_NumNodes; ++i)
        if (m_Nodes[i] >= numNodes) return false;
    for (unsigned i = 0; i < m_NumElements; ++i)
        if (m_Elements[i] >= numElements) return false;
    return true;
}

// --- comparison and assignment

bool msh_DiscreteEntity::operator==(const msh_DiscreteEntity& o) const {
    if (this == &o) return true;
    // The counts must match before the lists are compared, because std::equal reads as many
    // entries from the other list as this one has.
    if (m_NumElements != o.m_NumElements || m_NumNodes != o.m_NumNodes) return false;
    return std::equal(m_Elements, m_Elements + m_NumElements, o.m_Elements) &&
           std::equal(m_Nodes, m_Nodes + m_NumNodes, o.m_Nodes);
}

msh_DiscreteEntity& msh_DiscreteEntity::operator=(const msh_DiscreteEntity& o) {
    if (*this == o) return *this;
    // Both copies are made before ClearIndices releases the arrays held so far.
    unsigned* nodes = msh_CopyIndices(o.m_Nodes, o.m_NumNodes);
    unsigned* elements = msh_CopyIndices(o.m_Elements, o.m_NumElements);
    ClearIndices();
    // The entity's uid is taken over, while the two list uids stay this object's own.
    m_Uid = o.m_Uid;
    m_Nodes = nodes;
    m_NumNodes = nodes ? o.m_NumNodes : 0;
    m_Elements = elements;
    m_NumElements = elements ? o.m_NumElements : 0;
    m_AcisVersion = o.m_AcisVersion;
    m_Point = o.m_Point;
    m_PointSet = o.m_PointSet;
    m_ManuallyCreated = o.m_ManuallyCreated;
    m_GmPid = o.m_GmPid;
    return *this;
}

// --- stored record

void msh_DiscreteEntity::DBWrite(const cls_WriteVisitor& visitor) const {
    // When StartWrite returns false, no field is written.
    if (!visitor.StartWrite(TypeId(), m_Uid)) return;
    {
        // Written under the list uid kept in the entity, the same member that the visitor
        // constructor fills when reading.
        cls_xp1DArrayListUint nodes(m_Nodes, m_NumNodes, m_NodeListUid);
        cls_WriteVisitor sub(visitor, kNodes);
        nodes.DBWrite(sub);
    }
    {
        cls_xp1DArrayListUint elements(m_Elements, m_NumElements, m_ElementListUid);
        cls_WriteVisitor sub(visitor, kElements);
        elements.DBWrite(sub);
    }
    visitor.Write(kGmPid, m_GmPid);
    {
        cls_WriteVisitor sub(visitor, kPoint);
        m_Point.DBWrite(sub);
    }
    visitor.Write(kAcisVersion, m_AcisVersion);
    // Stored as the integer 0 or 1; reading takes any nonzero value as true and a missing field as
    // false.
    visitor.Write(kManual, m_ManuallyCreated ? 1 : 0);
}

// Registers the six fields in the order of their handles, which is also the order DBWrite writes
// them. The type number given for the point is packed like TypeId, first part times 65536 plus the
// second: 800 * 65536 + 1 is 0x03200001.
void msh_DiscreteEntity::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    registrar.AddClassMD(new cls_AbsTypeAdapter<msh_DiscreteEntity>("msh_DiscreteEntity", ClassVersion(), 1u))
        .AddAttribute(kNodes, 15, 0x00230001u, 57)
        .AddAttribute(kElements, 15, 0x00230001u, 57)
        .AddAttribute(kGmPid, 7, 1, 0)
        .AddAttribute(kPoint, 15, 778u * 65536u + 1u, 0)
        .AddAttribute(kAcisVersion, 5, 1, 0)
        .AddAttribute(kManual, 5, 1, 0);
}

msh_DiscreteEntity* msh_DiscreteEntity::DeepCopy() const {
    // The stored form is read back as the object's own class: convert from that class.
    switch (DynTypeId()) {
        // DeepCopy is not virtual, so the cast is what selects the subclass's own version; without
        // it the call would come back to this function and never end.
        case msh_DiscreteVertex::TypeId(): return static_cast<const msh_DiscreteVertex*>(this)->DeepCopy();
        case msh_DiscreteCoedge::TypeId(): return static_cast<const msh_DiscreteCoedge*>(this)->DeepCopy();
        case msh_DiscreteFace::TypeId(): return static_cast<const msh_DiscreteFace*>(this)->DeepCopy();
        case msh_DiscreteCell::TypeId(): return static_cast<const msh_DiscreteCell*>(this)->DeepCopy();
        // Types other than the four above are copied under the type id they report themselves.
        default: return static_cast<msh_DiscreteEntity*>(DDB_DeepCopyPtr(this, DynTypeId()));
    }
}
