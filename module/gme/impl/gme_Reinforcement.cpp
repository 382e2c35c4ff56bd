/*
 * Owns a flat array of element indices and keeps it in step with its count: m_Indices is null
 * exactly when m_Count is 0. Constructors and assignment copy through Assign, whereas Set takes
 * over the caller's array and RewireElemIds compacts the array in place. Reading stores the uids
 * of both the record and its index list, so that DBWrite can use them again.
 */
#include "gme/impl/gme_Reinforcement.h"

#include <algorithm>
#include <cstring>

#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/cls/cls_xp1DArrayListUint.h"
#include "app/mem/mem_Alloc.h"

namespace {
// The read constructor, DBWrite and BuildClassMetadata share these handles, so a change here
// affects all three together.
const cls_FieldHandle kRnfId(0, "rnfId");
const cls_FieldHandle kIndices(1, "elementIndices");
}  // namespace

gme_Reinforcement::gme_Reinforcement() = default;

// A null array counts as empty whatever count says, which keeps Assign from copying from null.
gme_Reinforcement::gme_Reinforcement(unsigned id, unsigned count, const unsigned* elementIndices) : m_RnfId(id) {
    Assign(elementIndices ? count : 0, elementIndices);
}

gme_Reinforcement::gme_Reinforcement(const gme_Reinforcement& other)
    : mem_AllocationOperators(), m_RnfId(other.m_RnfId), m_Uid(other.m_Uid), m_ListUid(other.m_ListUid) {
    Assign(other.m_Count, other.m_Indices);
}

gme_Reinforcement::gme_Reinforcement(const cls_ReadVisitor& visitor)
    : m_RnfId(visitor.Read(kRnfId, 0u)), m_Uid(visitor.GetUid()) {
    cls_xp1DArrayListUint list(cls_ReadVisitor(visitor, kIndices), &m_ListUid);
    Assign(static_cast<unsigned>(list.Count()), list.Items().data());
}

gme_Reinforcement& gme_Reinforcement::operator=(const gme_Reinforcement& other) {
    if (*this != other) {
        Assign(other.m_Count, other.m_Indices);
        m_RnfId = other.m_RnfId;
        m_Uid = other.m_Uid;
        m_ListUid = other.m_ListUid;
    }
    return *this;
}

gme_Reinforcement::~gme_Reinforcement() { mem_Free(m_Indices); }

// The new block is filled before the old one is released, so indices may point into the current
// array.
void gme_Reinforcement::Assign(unsigned count, const unsigned* indices) {
    unsigned* copy = nullptr;
    if (count) {
        copy = static_cast<unsigned*>(mem_Malloc(count * sizeof(unsigned)));
        std::memcpy(copy, indices, count * sizeof(unsigned));
    }
    mem_Free(m_Indices);
    m_Indices = copy;
    m_Count = count;
}

void gme_Reinforcement::RewireElemIds(const cow_List<int>& oldToNew) {
    // A dry run over the map: the lookup raises its range failure here, while the array is still
    // untouched.
    for (unsigned i = 0; i < m_Count; ++i) (void)oldToNew[static_cast<int>(m_Indices[i])];
    unsigned kept = 0;
    for (unsigned i = 0; i < m_Count; ++i) {
        const int e = oldToNew[static_cast<int>(m_Indices[i])];
        // Compacts in place; kept never passes i, so no unread entry is overwritten. Indices 2, 5,
        // 7 mapped to 0, -1, 3 become 0, 3 with a count of 2.
        if (e >= 0) m_Indices[kept++] = static_cast<unsigned>(e);
    }
    m_Count = kept;
    if (kept == 0) {
        mem_Free(m_Indices);
        m_Indices = nullptr;
    }
}

gme_Reinforcement* gme_Reinforcement::Clone() const { return new gme_Reinforcement(*this); }

bool gme_Reinforcement::operator==(const gme_Reinforcement& o) const {
    if (this == &o) return true;
    return m_RnfId == o.m_RnfId && m_Count == o.m_Count &&
           (m_Count == 0 || std::equal(m_Indices, m_Indices + m_Count, o.m_Indices));
}

// The uids stay as they are.
void gme_Reinforcement::Set(unsigned rnfId, unsigned count, unsigned* indices) {
    m_RnfId = rnfId;
    unsigned* old = m_Indices;
    m_Indices = count ? indices : nullptr;
    m_Count = m_Indices ? count : 0;
    // Passing the array already held must not free it while it is kept. With count 0 and that same
    // array, it is released here and skipped by the next test, so it is freed once.
    if (old && old != m_Indices) mem_Free(old);
    if (!m_Indices && indices && indices != old) mem_Free(indices);
}

void gme_Reinforcement::DBWrite(const cls_WriteVisitor& visitor) const {
    // When the visitor declines the record, neither the id nor the index list is written.
    if (!visitor.StartWrite(TypeId(), m_Uid)) return;
    visitor.Write(kRnfId, m_RnfId);
    cls_xp1DArrayListUint list(m_Indices, m_Count, m_ListUid);
    cls_WriteVisitor sub(visitor, kIndices);
    list.DBWrite(sub);
}

void gme_Reinforcement::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    registrar
        .AddClassMD(new cls_TypeAdapter<gme_Reinforcement>("gme_Reinforcement", TypeId(), ClassVersion(), nullptr, 1u))
        .AddAttribute(kRnfId, 7, 1, 0)
        .AddAttribute(kIndices, 15, 0x00230001u, 57);
}
