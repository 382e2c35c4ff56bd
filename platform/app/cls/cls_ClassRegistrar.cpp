/*
 * Owns the metadata of the registered classes and finds it by type id, by id and version, or by
 * name. One table keeps each version of a class, while a second points at the one registered last
 * for each id, which plain lookups and the inheritance walk use. Registration is the only way in,
 * and it keeps both tables in step.
 */
#include "app/cls/cls_ClassRegistrar.h"

#include <algorithm>
#include <string>

#include "app/dbm/dbm_DatabaseException.h"
#include "app/typ/typ_ArchCompTable.h"

cls_ClassRegistrar::cls_ClassRegistrar() = default;
cls_ClassRegistrar::~cls_ClassRegistrar() = default;

cls_ClassMetadata& cls_ClassRegistrar::AddClassMD(cls_ClassMetadata* md) {
    if (!md) DBM_FAIL("No class metadata given to the class registrar.");
    // Owned from here on, so metadata that is refused below is destroyed; the tables are still
    // untouched at that point.
    std::unique_ptr<cls_ClassMetadata> owned(md);
    // A type id names one class for good: a second class under it would take over its stored
    // records (read back as the wrong class, or not at all), so it is refused here, at start.
    for (auto it = m_ByVersion.lower_bound({md->TypeId(), 0u});
         it != m_ByVersion.end() && it->first.first == md->TypeId(); ++it) {
        // The same name under the same id is another version of the class, or a repeat of one.
        if (it->second->Name() == md->Name()) continue;
        const std::uint32_t id = md->TypeId();
        // The id is shown as its high and low 16 bits and then whole: 196613 appears as 3:5
        // (196613).
        DBM_FAIL("The class \"" + md->Name() + "\" cannot be registered under type id " + std::to_string(id >> 16) +
                 ":" + std::to_string(id & 0xFFFFu) + " (" + std::to_string(id) + "): the class \"" +
                 it->second->Name() + "\" already has it.");
    }
    auto& slot = m_ByVersion[{md->TypeId(), md->Version()}];
    // Registering the same version again retires the old metadata instead of deleting it, because
    // references to it may have been handed out.
    if (slot) m_Replaced.push_back(std::move(slot));
    slot = std::move(owned);
    // The last registration wins, even if its version number is lower than an earlier one.
    m_Current[md->TypeId()] = md;
    return *md;
}

cls_ClassMetadata& cls_ClassRegistrar::CreateClassMD(const char* className, std::uint32_t typeId, std::uint32_t version,
                                                     cls_ClassMetadata::CreateFunction create,
                                                     std::uint32_t baseTypeId) {
    return AddClassMD(new cls_ClassMetadata(className, typeId, version, create, baseTypeId));
}

const cls_ClassMetadata* cls_ClassRegistrar::Find(std::uint32_t typeId) const {
    auto it = m_Current.find(typeId);
    return it == m_Current.end() ? nullptr : it->second;
}

const cls_ClassMetadata* cls_ClassRegistrar::Find(std::uint32_t typeId, std::uint32_t version) const {
    auto it = m_ByVersion.find({typeId, version});
    return it == m_ByVersion.end() ? nullptr : it->second.get();
}

const cls_ClassMetadata* cls_ClassRegistrar::FindByName(const std::string& className) const {
    for (const auto& kv : m_Current)
        if (kv.second->Name() == className) return kv.second;
    return nullptr;
}

// Follows base ids upward from the class until the wanted one turns up. A class counts as its own
// base, registered or not.
bool cls_ClassRegistrar::InheritanceCheck(std::uint32_t typeId, std::uint32_t baseTypeId) const {
    if (typeId == baseTypeId) return true;
    std::uint32_t t = typeId;
    // Bounds the walk, so base ids that form a loop end in false after 64 steps.
    for (int guard = 0; guard < 64; ++guard) {
        std::uint32_t next = 0;
        if (const cls_ClassMetadata* md = Find(t)) {
            next = md->BaseTypeId();
        } else {
            // An id without metadata here ends the walk, and the architecture's type table answers
            // for the rest of the chain.
            return typ_ArchCompTable::IsKindOf(t, baseTypeId);
        }
        // Compared before the stop below, so asking for base 1 succeeds for a class whose chain
        // ends at 1.
        if (next == baseTypeId) return true;
        if (next <= 1 || next == t) return false;
        t = next;
    }
    return false;
}

// Each id appears once however many versions it has, in ascending order.
std::vector<std::uint32_t> cls_ClassRegistrar::TypeIds() const {
    std::vector<std::uint32_t> ids;
    ids.reserve(m_Current.size());
    for (const auto& kv : m_Current) ids.push_back(kv.first);
    std::sort(ids.begin(), ids.end());
    return ids;
}
