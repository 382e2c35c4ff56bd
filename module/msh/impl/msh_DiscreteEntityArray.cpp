/*
 * Keeps a table of entity pointers that it owns, with a capacity, a count and two reverse maps
 * built on demand. Renumbering and re-association calls run down the counted slots and pass over
 * null ones; where single entities have to go, they are flagged first and the table is closed up
 * in one pass. A reverse map counts as unbuilt while it is empty, so renumbering, appending and
 * removal empty both maps before they change anything. Reading, writing and the class metadata
 * share one field handle, which keeps the three in step.
 */
#include "msh/impl/msh_DiscreteEntityArray.h"

#include <memory>
#include <vector>

#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ListReader.h"
#include "app/cls/cls_ListWriter.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/mem/mem_Alloc.h"
#include "app/omu/omu_VaryMatrixUint.h"
#include "app/pnt/pnt_DebugPrint.h"
#include "app/typ/typ_DebugFlags.h"
#include "msh/impl/msh_DiscreteEntity.h"
#include "msh/impl/msh_DiscreteCellArray.h"
#include "msh/impl/msh_DiscreteCoedgeArray.h"
#include "msh/impl/msh_DiscreteFaceArray.h"
#include "msh/impl/msh_DiscreteVertexArray.h"

namespace {
const cls_FieldHandle kEntities(1, "dEntities");

// The zeroed allocation makes every slot null, so slots past the count can be told from filled
// ones.
msh_DiscreteEntity** NewTable(unsigned n) {
    if (n == 0) return nullptr;
    return static_cast<msh_DiscreteEntity**>(mem_Calloc(n, sizeof(msh_DiscreteEntity*)));
}

// Turns the per-entity lists round: an entity on component 7 that lists nodes 3 and 5 adds 3 -> 7
// and 5 -> 7. The flag picks node or element lists for the whole run.
void BuildReverse(cow_Map<int, int>& map, msh_DiscreteEntity* const* table, unsigned count, bool nodes) {
    map.Clear();
    for (unsigned i = 0; i < count; ++i) {
        const msh_DiscreteEntity* e = table[i];
        if (!e) continue;
        const int gc = e->GCId();
        const unsigned n = nodes ? e->NumNodes() : e->NumElements();
        const unsigned* list = nodes ? e->NodesIndices() : e->ElementsIndices();
        for (unsigned k = 0; k < n; ++k) map.Insert(static_cast<int>(list[k]), gc);
    }
}
}  // namespace

msh_DiscreteEntityArray::msh_DiscreteEntityArray(unsigned capacity)
    : m_Table(NewTable(capacity)), m_Capacity(capacity) {}

// Only the room is taken over: the count starts at 0 and CopyEntities raises it after each slot is
// filled, so if copying an entity throws, the count covers just the copies made so far. The record
// ids are not copied.
msh_DiscreteEntityArray::msh_DiscreteEntityArray(const msh_DiscreteEntityArray& other, bool)
    : mem_AllocationOperators(), m_Table(NewTable(other.m_Capacity)), m_Capacity(other.m_Capacity),
      m_Count(0) {}

msh_DiscreteEntityArray::msh_DiscreteEntityArray(const cls_ReadVisitor& visitor) : m_Uid(visitor.GetUid()) {
    cls_ListReader reader(cls_ReadVisitor(visitor, kEntities));
    m_ListUid = reader.GetUid();
    // The table gets exactly the stored number of slots, so the next Append has to grow it.
    m_Capacity = static_cast<unsigned>(reader.Count());
    m_Table = NewTable(m_Capacity);
    try {
        while (reader.More()) m_Table[m_Count++] = reader.NextObject<msh_DiscreteEntity>();
    } catch (...) {
        // A destructor does not run for an object whose constructor throws, so the entities read
        // so far and the table are freed here before the exception goes on.
        ReleaseEntities(true);
        mem_Free(m_Table);
        throw;
    }
}

msh_DiscreteEntityArray::~msh_DiscreteEntityArray() {
    ReleaseEntities(true);
    mem_Free(m_Table);
}

// --- whole-array maintenance

bool msh_DiscreteEntityArray::Rewire(const ftr_FeatureList* features, unsigned evalIndex) {
    for (unsigned i = 0; i < m_Count; ++i)
        if (m_Table[i] && !m_Table[i]->Rewire(features, evalIndex)) return false;
    return true;
}

void msh_DiscreteEntityArray::UpdateIdsFromPtrs() {
    for (unsigned i = 0; i < m_Count; ++i)
        if (m_Table[i]) m_Table[i]->UpdateIdFromPtr();
}

bool msh_DiscreteEntityArray::UpdateBackPointers() {
    // Emptied before the loop, so that stopping at the first failure cannot leave a map describing
    // the old state.
    ClearReverseMaps();
    for (unsigned i = 0; i < m_Count; ++i)
        if (m_Table[i] && !m_Table[i]->UpdateBackPointer()) return false;
    return true;
}

bool msh_DiscreteEntityArray::RewireNodeIds(const cow_List<int>& oldToNew) {
    ClearReverseMaps();
    for (unsigned i = 0; i < m_Count; ++i)
        if (m_Table[i] && !m_Table[i]->RewireNodeIds(oldToNew)) return false;
    return true;
}

void msh_DiscreteEntityArray::RewireElemIds(const cow_List<int>& oldToNew) {
    ClearReverseMaps();
    for (unsigned i = 0; i < m_Count; ++i)
        if (m_Table[i]) m_Table[i]->RewireElemIds(oldToNew);
}

void msh_DiscreteEntityArray::RemoveAndRewireIds(const cow_List<int>& nodeMap, const cow_List<int>& elementMap) {
    ClearReverseMaps();
    // Entities are only flagged in the loop and deleted after it, so positions stay valid while it
    // runs.
    std::vector<char> keep(m_Count, 1);
    bool any = false;
    for (unsigned i = 0; i < m_Count; ++i) {
        msh_DiscreteEntity* e = m_Table[i];
        if (!e) continue;
        const unsigned nodes = e->NumNodes();
        e->RemoveAndRewireNodeIds(nodeMap);
        // A changed count means the map removed a node: an entity with 4 nodes that comes back
        // with 3 is dropped, and its elements need no renumbering. One without nodes compares 0
        // with 0 and goes on to the element test.
        if (e->NumNodes() != nodes) {
            keep[i] = 0;
            any = true;
            continue;
        }
        const unsigned elements = e->NumElements();
        e->RemoveAndRewireElemIds(elementMap);
        if (e->NumElements() != elements) {
            keep[i] = 0;
            any = true;
        }
    }
    if (any) DropUnflagged(keep.data());
}

void msh_DiscreteEntityArray::RemoveAndRewireNodeIds(const cow_List<int>& oldToNew) {
    // Unlike RemoveAndRewireIds this keeps entities that lose nodes, even all of them;
    // RemoveEmptyEntities deletes those left with neither nodes nor elements.
    ClearReverseMaps();
    for (unsigned i = 0; i < m_Count; ++i)
        if (m_Table[i]) m_Table[i]->RemoveAndRewireNodeIds(oldToNew);
}

void msh_DiscreteEntityArray::RemoveAndRewireElemIds(const cow_List<int>& oldToNew) {
    ClearReverseMaps();
    for (unsigned i = 0; i < m_Count; ++i)
        if (m_Table[i]) m_Table[i]->RemoveAndRewireElemIds(oldToNew);
}

// Closes the table up in place; kept never passes i, so no slot is overwritten before it is read.
// With slots A, B, C and flags 1, 0, 1, B is deleted and A, C remain with a count of 2. There must
// be one flag for each counted slot.
void msh_DiscreteEntityArray::DropUnflagged(const char* keep) {
    unsigned kept = 0;
    for (unsigned i = 0; i < m_Count; ++i) {
        if (keep[i]) {
            m_Table[kept++] = m_Table[i];
        } else {
            delete m_Table[i];
        }
    }
    // The tail still repeats pointers that moved down; nulling it leaves each of them in one slot.
    for (unsigned i = kept; i < m_Count; ++i) m_Table[i] = nullptr;
    m_Count = kept;
}

int* msh_DiscreteEntityArray::GetMapGCIndexToDE() const { return nullptr; }

int* msh_DiscreteEntityArray::MapGCIndexToDE(int numComponents) const {
    if (numComponents < 0) return nullptr;
    // One more than the number of components, so that index numComponents itself fits. With 3
    // components and two entities, both on component 2, the result is -1, -1, 1, -1.
    const auto size = static_cast<std::size_t>(numComponents) + 1;
    int* map = static_cast<int*>(mem_Malloc(size * sizeof(int)));
    for (std::size_t i = 0; i < size; ++i) map[i] = -1;
    for (unsigned i = 0; i < m_Count; ++i) {
        if (!m_Table[i]) continue;
        const int gc = m_Table[i]->GCId();
        if (gc >= 0 && gc <= numComponents) map[gc] = static_cast<int>(i);
    }
    return map;
}

bool msh_DiscreteEntityArray::FillLookupTable(omu_VaryMatrixUint& table, int numComponents,
                                              unsigned rowGrowth) const {
    table.ClearAll();
    // The table is already cleared at this point, so false comes with an empty one.
    if (m_Count == 0 || numComponents < 0) return false;
    table.setSize(numComponents + 1);
    // One row for each index from 0 to numComponents; row 0 stays empty because only indices from
    // 1 up are added. A row can hold several positions, where the plain map keeps the last.
    for (int r = 0; r <= numComponents; ++r) table.AddRow();
    table.SetRowListGrowth(1.5);
    table.SetInitialRowWidth(static_cast<int>(rowGrowth));
    table.SetRowGrowth(2.0);
    for (unsigned i = 0; i < m_Count; ++i) {
        if (!m_Table[i]) continue;
        const int gc = m_Table[i]->GCId();
        if (gc >= 1 && gc <= numComponents) table.Add(gc, i);
    }
    return true;
}

bool msh_DiscreteEntityArray::BuildLookupTable(omu_VaryMatrixUint&) const { return false; }

void msh_DiscreteEntityArray::DebugPrint() {}

unsigned msh_DiscreteEntityArray::NumDomainDEntities() const { return m_Count; }

std::uint32_t msh_DiscreteEntityArray::DynTypeId() const { return TypeId(); }

// --- table

void msh_DiscreteEntityArray::Append(msh_DiscreteEntity* entity) {
    ClearReverseMaps();
    // A full table doubles, so 8 slots become 16 at the ninth entity; with no slots at all it
    // starts at 40, since doubling 0 would give no room.
    if (m_Count >= m_Capacity) Resize(m_Count == 0 ? 40u : 2u * m_Count);
    m_Table[m_Count++] = entity;
}

void msh_DiscreteEntityArray::Resize(unsigned n) {
    const bool debug = typ_DebugFlags::GetDebugFlags(800) >= 2;
    // Refusing a smaller size keeps slots in use from being cut off. The caller gets no result
    // back, and a message appears only at debug level 2 or above.
    if (n == 0 || n <= m_Capacity) {
        if (debug) {
            pnt_PrettyPrint::StartDebug("msh/impl/msh_DiscreteEntityArray", __LINE__);
            if (n == 0)
                pnt_debugPrint << "cannot allocate an array of size " << n << "\n";
            else
                pnt_debugPrint << "cannot reduce the size of an already allocate array\n";
            pnt_PrettyPrint::EndDebug();
        }
        return;
    }
    msh_DiscreteEntity** grown = NewTable(n);
    for (unsigned i = 0; i < m_Count; ++i) grown[i] = m_Table[i];
    // Only the pointer table is replaced; the entities stay where they are in memory.
    mem_Free(m_Table);
    m_Table = grown;
    m_Capacity = n;
}

void msh_DiscreteEntityArray::ClearReverseMaps() {
    m_NodeMap.Clear();
    m_ElemMap.Clear();
}

void msh_DiscreteEntityArray::GetReverseNodeMap(cow_Map<int, int>& map) {
    // If no entity lists a node, the map stays empty and is built again on each call.
    if (m_NodeMap.IsEmpty()) BuildReverse(m_NodeMap, m_Table, m_Count, true);
    map = m_NodeMap;
}

void msh_DiscreteEntityArray::GetReverseElemMap(cow_Map<int, int>& map) {
    if (m_ElemMap.IsEmpty()) BuildReverse(m_ElemMap, m_Table, m_Count, false);
    map = m_ElemMap;
}

void msh_DiscreteEntityArray::ReleaseEntities(bool deleteEntities) {
    ClearReverseMaps();
    for (unsigned i = 0; i < m_Count; ++i) {
        // Without the flag the pointers are just dropped, so another holder must own the entities
        // from then on.
        if (deleteEntities) delete m_Table[i];
        m_Table[i] = nullptr;
    }
    m_Count = 0;
}

void msh_DiscreteEntityArray::RemoveEmptyEntities() {
    ClearReverseMaps();
    std::vector<char> keep(m_Count, 1);
    for (unsigned i = 0; i < m_Count; ++i) {
        const msh_DiscreteEntity* e = m_Table[i];
        // Both lists must be empty; null slots keep their flag and stay in the table.
        if (e && e->NumNodes() == 0 && e->NumElements() == 0) keep[i] = 0;
    }
    DropUnflagged(keep.data());
}

bool msh_DiscreteEntityArray::operator==(const msh_DiscreteEntityArray& o) const {
    if (this == &o) return true;
    if (m_Count != o.m_Count) return false;
    for (unsigned i = 0; i < m_Count; ++i) {
        const msh_DiscreteEntity* a = m_Table[i];
        const msh_DiscreteEntity* b = o.m_Table[i];
        // Two null slots match, a null against an entity does not. Capacity, record ids and
        // reverse maps play no part in the comparison.
        if (!a || !b) {
            if (a != b) return false;
            continue;
        }
        if (*a != *b) return false;
    }
    return true;
}

// --- stored record

void msh_DiscreteEntityArray::DBWrite(const cls_WriteVisitor& visitor) const {
    if (!visitor.StartWrite(TypeId(), m_Uid)) return;
    DBWriteData(visitor);
}

void msh_DiscreteEntityArray::DBWriteBase(const cls_WriteVisitor& visitor) const {
    cls_WriteVisitor base(visitor, TypeId());
    // The qualified name bypasses virtual dispatch; a plain call would land in the subclass's
    // DBWrite, which is where this is called from, and recurse.
    msh_DiscreteEntityArray::DBWrite(base);
}

void msh_DiscreteEntityArray::DBWriteData(const cls_WriteVisitor& visitor) const {
    cls_WriteVisitor list(visitor, kEntities);
    if (!list.StartWrite(cls_ListTypeId, m_ListUid)) return;
    list.CheckCollectionType(1);
    cls_ListWriter writer(list);
    // Null slots are handed to the writer like the others; neither the capacity nor the reverse
    // maps are stored.
    for (unsigned i = 0; i < m_Count; ++i) writer.WriteObject(m_Table[i], msh_DiscreteEntity::TypeId());
}

void msh_DiscreteEntityArray::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    registrar
        .AddClassMD(new cls_TypeAdapter<msh_DiscreteEntityArray>("msh_DiscreteEntityArray", ClassVersion(), 1u))
        .AddAttribute(kEntities, 15, 0x00230001u, 1);
}

msh_DiscreteEntityArray* msh_DiscreteEntityArray::DeepCopy() const {
    // The stored form is read back as the object's own class: convert from that class.
    switch (DynTypeId()) {
        case msh_DiscreteVertexArray::TypeId(): return static_cast<const msh_DiscreteVertexArray*>(this)->DeepCopy();
        case msh_DiscreteCoedgeArray::TypeId(): return static_cast<const msh_DiscreteCoedgeArray*>(this)->DeepCopy();
        case msh_DiscreteFaceArray::TypeId(): return static_cast<const msh_DiscreteFaceArray*>(this)->DeepCopy();
        case msh_DiscreteCellArray::TypeId(): return static_cast<const msh_DiscreteCellArray*>(this)->DeepCopy();
        // The base class itself and type ids without a case above take the generic copy.
        default: return static_cast<msh_DiscreteEntityArray*>(DDB_DeepCopyPtr(this, DynTypeId()));
    }
}
