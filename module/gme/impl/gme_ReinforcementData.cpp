/*
 * Keeps the raw record pointers for a mesh's skins and stringers, answers look-ups by id, element
 * index and name, and reads and writes them as one list. The list owns its records: the destructor
 * and a failing constructor free them through ClearAll, while DeleteReinforcement hands one back
 * to the caller. Names are not held here; the name look-ups ask the session's primary object on
 * each call and match its ids with those of the records. Null entries may stand anywhere in the
 * list, and the look-ups step over them.
 */
#include "gme/impl/gme_ReinforcementData.h"

#include <algorithm>

#include "app/bas/bas_Basis.h"
#include "app/bme/bme_Types.h"
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ListReader.h"
#include "app/cls/cls_ListWriter.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/omi/omi_BlkBitVect.h"
#include "app/ses/sesK_SessionState.h"
#include "gme/impl/gme_Reinforcement.h"

namespace {
// Reading, writing and the class metadata share this handle, so a change to it changes the stored
// form in all three places at once.
const cls_FieldHandle kReinforcements(0, "reinforcements");

// The largest number of definitions of one kind asked of the primary object.
constexpr int kDefinitionLimit = 1000;

// Slot 0 holds skins and slot 1 stringers. names[k][i] belongs with ids[k][i], and the users of
// this struct check a position found in one list against the size of the other before reading
// there.
struct Definitions {
    cow_List<cow_String> names[2];
    cow_List<int> ids[2];
};

// The primary object's skin and stringer definitions; false without a primary object.
bool GetDefinitions(unsigned flag, Definitions& d) {
    const sesK_PrimaryObjectShortcut primary = sesK_SessionState::GetPrimaryObject();
    if (!primary.HasValue()) return false;
    const sesK_PrimaryObject* object = primary.Resolve(bas_Basis::Instance().Fetch());
    if (!object) return false;
    object->GetReinforcementDefinitions(flag != 0, kDefinitionLimit, d.names[0], d.ids[0], d.names[1], d.ids[1]);
    return true;
}

int IndexOf(const cow_List<int>& list, int value) {
    for (int i = 0; i < list.Size(); ++i)
        if (list[i] == value) return i;
    return -1;
}

int IndexOf(const cow_List<cow_String>& list, const cow_String& value) {
    for (int i = 0; i < list.Size(); ++i)
        if (list[i] == value) return i;
    return -1;
}
}  // namespace

gme_ReinforcementData::gme_ReinforcementData(unsigned capacity) { m_Items.reserve(capacity); }

gme_ReinforcementData::gme_ReinforcementData(const gme_ReinforcementData& other)
    : bme_ReinforcementData(other), mem_AllocationOperators(), m_Uid(other.m_Uid), m_ListUid(other.m_ListUid) {
    // With room for every entry reserved first, push_back cannot reallocate and throw while a
    // fresh clone has no other owner.
    m_Items.reserve(other.m_Items.size());
    try {
        for (const gme_Reinforcement* r : other.m_Items) m_Items.push_back(r ? r->Clone() : nullptr);
    } catch (...) {
        // A constructor that throws gets no destructor call for its own object, so the clones made
        // so far must be deleted here.
        ClearAll();
        throw;
    }
}

gme_ReinforcementData::gme_ReinforcementData(const cls_ReadVisitor& visitor) : m_Uid(visitor.GetUid()) {
    try {
        cls_ListReader reader(cls_ReadVisitor(visitor, kReinforcements));
        // The list record has a uid of its own beside that of the object; it is kept so that
        // DBWrite can write the list under the same one.
        m_ListUid = reader.GetUid();
        while (reader.More()) m_Items.push_back(reader.NextObject<gme_Reinforcement>());
    } catch (...) {
        ClearAll();
        throw;
    }
}

gme_ReinforcementData::~gme_ReinforcementData() { ClearAll(); }

void gme_ReinforcementData::ClearAll() {
    for (gme_Reinforcement* r : m_Items) delete r;
    m_Items.clear();
}

void gme_ReinforcementData::AppendReinforcement(gme_Reinforcement* r) { m_Items.push_back(r); }

const gme_Reinforcement* gme_ReinforcementData::GetReinforcement(unsigned index) const {
    // The check covers the range only: a valid index may still give a null entry.
    bme_CheckIndex("reinforcement", index, m_Items.size());
    return m_Items[index];
}

gme_Reinforcement* gme_ReinforcementData::GetReinforcementNonConst(unsigned index) {
    bme_CheckIndex("reinforcement", index, m_Items.size());
    return m_Items[index];
}

void gme_ReinforcementData::FindReinforcements(unsigned id, omu_Varray<void*>& out) const {
    for (gme_Reinforcement* r : m_Items)
        if (r && r->GetRnfId() == id) out.append(r);
}

void gme_ReinforcementData::DeleteReinforcement(unsigned i) {
    // Only the pointer leaves the list, so a caller who needs the record must fetch it first.
    // Later records move down one place: after entry 1 of three is taken out, the old entry 2 is
    // found at 1.
    if (i < m_Items.size()) m_Items.erase(m_Items.begin() + static_cast<std::ptrdiff_t>(i));
}

bool gme_ReinforcementData::ContainsElement(unsigned element) const {
    for (const gme_Reinforcement* r : m_Items) {
        if (!r) continue;
        const unsigned* idx = r->GetElementIndices();
        if (std::find(idx, idx + r->GetNumElements(), element) != idx + r->GetNumElements()) return true;
    }
    return false;
}

void gme_ReinforcementData::MarkReinforcementElements(omi_BlkBitVect& elems) const {
    for (const gme_Reinforcement* r : m_Items)
        if (r)
            for (unsigned k = 0; k < r->GetNumElements(); ++k) elems.Set(static_cast<int>(r->GetElementIndices()[k]));
}

void gme_ReinforcementData::GetReinforcementNames(const cow_List<int>& elems, unsigned flag,
                                                  cow_Map<int, cow_String>& firstKindNames,
                                                  cow_Map<int, cow_String>& secondKindNames) const {
    Definitions d;
    if (!GetDefinitions(flag, d)) return;
    for (const gme_Reinforcement* r : m_Items) {
        if (!r) continue;
        const int id = static_cast<int>(r->GetRnfId());
        for (unsigned k = 0; k < r->GetNumElements(); ++k) {
            const int e = static_cast<int>(r->GetElementIndices()[k]);
            if (IndexOf(elems, e) < 0) continue;
            // Skin ids are tried first, so an id listed with a name under both kinds is reported
            // in the first map only. An id found past the end of the skin names falls through to
            // the stringer lists.
            int at = IndexOf(d.ids[0], id);
            if (at >= 0 && at < d.names[0].Size()) {
                firstKindNames.Insert(e, d.names[0][at]);
            } else if ((at = IndexOf(d.ids[1], id)) >= 0 && at < d.names[1].Size()) {
                secondKindNames.Insert(e, d.names[1][at]);
            }
        }
    }
}

int gme_ReinforcementData::GetReinforcementIdFromName(unsigned flag, cow_String name) const {
    Definitions d;
    if (!GetDefinitions(flag, d)) return -1;
    for (int kind = 0; kind < 2; ++kind) {
        const int at = IndexOf(d.names[kind], name);
        // The first kind that lists the name settles the result: a skin name without an id at its
        // position gives -1, and the stringers are not searched.
        if (at >= 0) return at < d.ids[kind].Size() ? d.ids[kind][at] : -1;
    }
    return -1;
}

cow_List<int> gme_ReinforcementData::GetElementIdsFromName(unsigned flag, cow_String name) const {
    cow_List<int> out;
    const int id = GetReinforcementIdFromName(flag, name);
    // This test must come before the cast below, which would turn -1 into a large unsigned id.
    if (id < 0) return out;
    for (const gme_Reinforcement* r : m_Items)
        if (r && r->GetRnfId() == static_cast<unsigned>(id))
            for (unsigned k = 0; k < r->GetNumElements(); ++k) out.Append(static_cast<int>(r->GetElementIndices()[k]));
    return out;
}

void gme_ReinforcementData::RemoveAndRewireElemIds(const cow_List<int>& oldToNew) {
    // Going from last to first, an erase shifts only entries already handled, so none is skipped.
    // The condition compares before it decrements, which lets the unsigned counter stop at 0
    // without wrapping.
    for (std::size_t k = m_Items.size(); k-- > 0;) {
        gme_Reinforcement* r = m_Items[k];
        if (!r) continue;
        r->RewireElemIds(oldToNew);
        if (r->GetNumElements() == 0) {
            delete r;
            m_Items.erase(m_Items.begin() + static_cast<std::ptrdiff_t>(k));
        }
    }
}

unsigned gme_ReinforcementData::ElementBound() const {
    unsigned bound = 0;
    for (const gme_Reinforcement* r : m_Items) {
        if (!r) continue;
        // One is added to each index so that a record holding element 0 gives 1, distinct from the
        // 0 of an empty list. Elements 4 and 9 give 10.
        for (unsigned i = 0; i < r->GetNumElements(); ++i) bound = std::max(bound, r->GetElementIndices()[i] + 1);
    }
    return bound;
}

void gme_ReinforcementData::DBWrite(const cls_WriteVisitor& visitor) const {
    if (!visitor.StartWrite(TypeId(), m_Uid)) return;
    cls_WriteVisitor list(visitor, kReinforcements);
    if (!list.StartWrite(cls_ListTypeId, m_ListUid)) return;
    list.CheckCollectionType(1);
    cls_ListWriter writer(list);
    // Null entries go to the writer too, unlike in the look-ups above, and records are written in
    // list order, the order in which the reading constructor appends them.
    for (const gme_Reinforcement* r : m_Items) writer.WriteObject(r, gme_Reinforcement::TypeId());
}

void gme_ReinforcementData::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    registrar
        .AddClassMD(new cls_TypeAdapter<gme_ReinforcementData>("gme_ReinforcementData", TypeId(), ClassVersion(),
                                                               nullptr, 1u))
        .AddAttribute(kReinforcements, 15, 0x00230001u, 1);
}
