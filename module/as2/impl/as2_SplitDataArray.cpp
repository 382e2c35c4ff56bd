/*
 * Keeps split records in a growable block of pointers and owns the records behind them. Append
 * first tests a record's Delaunay edge against the held ones, then grows the block through
 * SetLength if it is full, and stores the pointer. Copying clones the records, while growing and
 * sorting only move pointers. Clear is the common teardown, used by the destructor and before an
 * assignment.
 */
#include "as2/impl/as2_SplitDataArray.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "app/mem/mem_Alloc.h"
#include "app/pnt/pnt_DebugPrint.h"
#include "app/typ/typ_DebugFlags.h"
#include "as2/impl/as2_SplitDataForm.h"
#include "dtr/impl/dtr_DelEdge.h"

namespace {

// Pointer storage for `length` records from the throwing allocator; a size beyond 32-bit
// addressing asks for an impossible block, so it fails as exhaustion does.
as2_SplitDataForm** NewStorage(int length) {
    const std::size_t bytes = sizeof(as2_SplitDataForm*) * static_cast<std::size_t>(length);
    // With 8-byte pointers, 536,870,912 entries need 4,294,967,296 bytes, one more than the limit,
    // so the request becomes the largest size_t.
    const std::size_t request = bytes > std::numeric_limits<std::uint32_t>::max()
                                    ? std::numeric_limits<std::size_t>::max()
                                    : bytes;
    return static_cast<as2_SplitDataForm**>(mem_OperatorNewThrowBuiltin(request));
}

void Note(const char* first, const char* second, const int* length) {
    if (typ_DebugFlags::GetDebugFlags(805) < 2) return;
    pnt_PrettyPrint::StartDebug("as2/impl/as2_SplitDataArray", __LINE__);
    pnt_debugPrint << first << "\n" << second;
    if (length != nullptr) pnt_debugPrint << *length;
    pnt_debugPrint << "\n";
    pnt_PrettyPrint::EndDebug();
}

bool Borders(const dtr_DelEdge* edge, const dtr_DelTri* t) { return edge->AdjTri(0) == t || edge->AdjTri(1) == t; }

}  // namespace

as2_SplitDataArray::as2_SplitDataArray(int capacity) {
    if (capacity > 0) {
        m_Items = NewStorage(capacity);
        m_Capacity = capacity;
    }
}

as2_SplitDataArray::as2_SplitDataArray(const as2_SplitDataArray& other) { CopyFrom(other); }

as2_SplitDataArray& as2_SplitDataArray::operator=(const as2_SplitDataArray& other) {
    // Without this test, Clear would delete the very records that are about to be copied.
    if (this == &other) return *this;
    Clear();
    CopyFrom(other);
    return *this;
}

as2_SplitDataArray::~as2_SplitDataArray() { Clear(); }

void as2_SplitDataArray::Clear() {
    for (int i = 0; i < m_Count; ++i) delete m_Items[i];
    mem_Free(m_Items);
    m_Items = nullptr;
    m_Count = 0;
    m_Capacity = 0;
}

void as2_SplitDataArray::CopyFrom(const as2_SplitDataArray& other) {
    // The copy gets the source's capacity, not just its count, so it has the same room to grow.
    if (other.m_Capacity > 0) {
        m_Items = NewStorage(other.m_Capacity);
        m_Capacity = other.m_Capacity;
    }
    for (int i = 0; i < other.m_Count; ++i) {
        m_Items[i] = new as2_SplitDataForm(*other.m_Items[i]);
        // The count rises only once the record exists, so if a later clone throws during an
        // assignment, the array still holds valid pointers only.
        m_Count = i + 1;
    }
}

bool as2_SplitDataArray::Append(as2_SplitDataForm* record) {
    if (record == nullptr) return false;
    // A record without a Delaunay edge skips the adjacency test and is accepted even where it
    // crosses a held one.
    if (m_Count > 0 && record->GetDelEdge() != nullptr && TouchesHeldEdge(record->GetDelEdge())) return false;
    // An empty full array grows to 50 slots and a full one of 50 to 100. This runs before the
    // pointer is stored, so if the allocation throws, the record still belongs to the caller.
    if (m_Count >= m_Capacity) SetLength(m_Count == 0 ? 50 : 2 * m_Count);
    m_Items[m_Count++] = record;
    return true;
}

bool as2_SplitDataArray::TouchesHeldEdge(const dtr_DelEdge* edge) const {
    if (edge == nullptr) return false;
    for (int side = 0; side < 2; ++side) {
        const dtr_DelTri* t = edge->AdjTri(side);
        // An edge may lack a triangle on one side. Without this skip, a null side would match the
        // null side of a held edge, and two unrelated edges would count as touching.
        if (t == nullptr) continue;
        for (int i = 0; i < m_Count; ++i) {
            const dtr_DelEdge* held = m_Items[i]->GetDelEdge();
            if (held != nullptr && Borders(held, t)) return true;
        }
    }
    return false;
}

bool as2_SplitDataArray::Contains(const as2_SplitDataForm& record) const {
    for (int i = 0; i < m_Count; ++i)
        if (*m_Items[i] == record) return true;
    return false;
}

void as2_SplitDataArray::SetLength(int length) {
    if (length < 1) {
        Note("Error in as2_SplitDataArray::SetLength", "cannot allocate an array of size ", &length);
        return;
    }
    if (length <= m_Capacity) {
        Note("Error in as2_SplitDataArray::SetLength", "cannot reduce the size of an already allocate array", nullptr);
        return;
    }
    as2_SplitDataForm** storage = NewStorage(length);
    // Only the pointers are copied, so the records keep their addresses and the old block can be
    // freed without deleting them. Slots from m_Count onward stay uninitialised.
    std::copy(m_Items, m_Items + m_Count, storage);
    mem_Free(m_Items);
    m_Items = storage;
    m_Capacity = length;
}

void as2_SplitDataArray::Sort() {
    // Sorting moves pointers, so record addresses stay valid but indices obtained earlier do not.
    std::stable_sort(m_Items, m_Items + m_Count,
                     [](const as2_SplitDataForm* a, const as2_SplitDataForm* b) { return a->Cost() < b->Cost(); });
}

// Order matters and capacity does not: the same records in a different sequence compare unequal.
bool as2_SplitDataArray::operator==(const as2_SplitDataArray& other) const {
    if (this == &other) return true;
    if (m_Count != other.m_Count) return false;
    for (int i = 0; i < m_Count; ++i)
        if (*m_Items[i] != *other.m_Items[i]) return false;
    return true;
}
