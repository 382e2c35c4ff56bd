/*
 * Turns stored records into objects: Resolve fetches and checks a record, Upgrade brings it to the
 * current class version, and Construct hands it to the class metadata's constructor function.
 * CreateObject and the LoadShared template are the two ways into Construct, and they keep owned
 * and shared objects apart. Owned ids are remembered until the outermost load ends, shared holders
 * until ReleaseObjects or the session's end. Ids under construction are tracked separately to stop
 * reference cycles.
 */
#include "app/cls/cls_ReadSession.h"

#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_MetadataRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/dbc/dbc_ConversionContext.h"
#include "app/dbc/dbc_OldClassRegistrar.h"

cls_ReadSession::cls_ReadSession(std::shared_ptr<cls_RecordSource> source, bool freshUids)
    : m_Source(std::move(source)), m_Registry(&cls_MetadataRegistrar::ClassRegistrar()), m_FreshUids(freshUids) {}

cls_ReadSession::~cls_ReadSession() {
    // Holders are released here; objects still held elsewhere live on.
    m_Shared.clear();
}

std::shared_ptr<const cls_Record> cls_ReadSession::Stored(std::uint64_t oid) { return m_Source->Fetch(oid); }

std::shared_ptr<const cls_Record> cls_ReadSession::Upgrade(std::shared_ptr<const cls_Record> record) {
    const cls_ClassMetadata* md = m_Registry->Find(record->typeId);
    // A record of an unregistered class passes through unchanged; Construct is where it gets
    // refused.
    if (!md || record->version == md->Version()) return record;
    if (record->version > md->Version())
        DBM_FAIL("The stored object " + std::to_string(record->uid) + " of class \"" + md->Name() +
                 "\" was written by a newer program (class version " + std::to_string(record->version) +
                 ", this program reads up to " + std::to_string(md->Version()) + ").");
    // The conversion works on a copy because the fetched record is shared and const, and others
    // may hold it.
    auto upgraded = std::make_shared<cls_Record>(*record);
    // Conversions may consult other stored rows; what they build from them is kept for the
    // session while the stored content stays the same.
    const std::uint64_t mark = m_Source->ChangeMark();
    if (mark != m_ConversionMark) {
        m_ConversionCache.clear();
        m_ConversionMark = mark;
    }
    dbc_ConversionContext context(*m_Source, m_ConversionCache);
    omi_Singleton<dbc_OldClassRegistrar>::Instance().Converter().UpgradeRecord(*upgraded);
    return upgraded;
}

std::shared_ptr<const cls_Record> cls_ReadSession::Resolve(const cls_Ref& ref, std::uint64_t referrer,
                                                           const std::string& field) {
    std::shared_ptr<const cls_Record> rec = Stored(ref.oid);
    // The description is built only when a check fails, which spares successful reads the string
    // work. A referrer of 0 means that no record holds the reference.
    auto whereText = [&] {
        return referrer ? "record " + std::to_string(referrer) + " (attribute \"" + field + "\")"
                        : std::string("the model");
    };
    if (!rec) {
        const std::string where = whereText();
        DBM_FAIL("The model database is damaged: " + where + " refers to object " + std::to_string(ref.oid) +
                 ", which is not stored.");
    }
    // Compared before the upgrade, so the reference is held against the class the record was
    // stored with.
    if (rec->typeId != ref.typeId) {
        const std::string where = whereText();
        DBM_FAIL("The model database is damaged: " + where + " refers to object " + std::to_string(ref.oid) +
                 " as type " + std::to_string(ref.typeId) + ", but it is stored as type " +
                 std::to_string(rec->typeId) + ".");
    }
    return Upgrade(std::move(rec));
}

void* cls_ReadSession::Construct(const cls_Ref& ref, std::uint32_t expectedTypeId, std::uint64_t referrer,
                                 const std::string& field) {
    // If object 5 reads 6 and 6 refers back to 5, the second request for 5 stops here instead of
    // recursing.
    if (m_InConstruction.count(ref.oid))
        DBM_FAIL("The stored object " + std::to_string(ref.oid) + " refers back to itself while it is read.");
    std::shared_ptr<const cls_Record> rec = Resolve(ref, referrer, field);
    const cls_ClassMetadata* md = m_Registry->Find(rec->typeId);
    if (!md)
        DBM_FAIL("The stored object " + std::to_string(ref.oid) + " is of a class (type id " +
                 std::to_string(rec->typeId) + ") that this program does not know.");
    if (expectedTypeId != 0 && !m_Registry->InheritanceCheck(rec->typeId, expectedTypeId))
        DBM_FAIL("The stored object " + std::to_string(ref.oid) + " of class \"" + md->Name() +
                 "\" is found where an object of type id " + std::to_string(expectedTypeId) + " is expected.");
    m_InConstruction.insert(ref.oid);
    void* object = nullptr;
    try {
        // shared_from_this requires the session to be owned by a shared_ptr; otherwise it throws.
        cls_ReadVisitor visitor(shared_from_this(), rec);
        object = md->Ctor(visitor);
    } catch (...) {
        // Without this, a later attempt to read the same object would be mistaken for a reference
        // to itself.
        m_InConstruction.erase(ref.oid);
        throw;
    }
    m_InConstruction.erase(ref.oid);
    ++m_Created;
    return object;
}

void* cls_ReadSession::CreateObject(const cls_Ref& ref, std::uint32_t expectedTypeId, std::uint64_t referrer,
                                    const std::string& field) {
    if (ref.IsNull()) return nullptr;
    // A shared object belongs to its holders, so handing it to an owner as well would free it
    // twice.
    if (m_Shared.count(ref.oid))
        DBM_FAIL("The stored object " + std::to_string(ref.oid) + " is read both as shared and as owned.");
    // An owned object has one owner: a second owner in the same load would free it twice. One
    // lookup both checks and claims the id (a large model's table does not fit the caches).
    Scope scope(*this);
    // Tested before the claim below, since an owned object still being read is already in m_Owned
    // and would otherwise be reported as owned twice.
    if (m_InConstruction.count(ref.oid))
        DBM_FAIL("The stored object " + std::to_string(ref.oid) + " refers back to itself while it is read.");
    if (!m_Owned.Insert(ref.oid).second)
        DBM_FAIL("The stored object " + std::to_string(ref.oid) +
                 " is owned twice; objects referred to from several places are shared objects.");
    try {
        return Construct(ref, expectedTypeId, referrer, field);
    } catch (...) {
        // Gives the claim back, so a caller that catches the error can request the object again
        // within the same load.
        m_Owned.Erase(ref.oid);
        throw;
    }
}

void cls_ReadSession::ReleaseObjects() {
    // Releasing a holder may destroy objects whose handles hold the last reference to this
    // session: keep it alive until the holders are gone.
    std::shared_ptr<cls_ReadSession> self = weak_from_this().lock();
    std::unordered_map<std::uint64_t, Shared> released;
    // The map is emptied before any holder is destroyed, so a destructor that reaches this session
    // finds m_Shared empty rather than half cleared.
    released.swap(m_Shared);
    m_Owned.Clear();
    released.clear();
}

void cls_ReadSession::Prefetch(const std::uint64_t* uids, std::size_t count) {
    m_Source->Prefetch(uids, count);
    for (std::size_t i = 0; i < count; ++i) m_Owned.Prefetch(uids[i]);
}

// An owned object counts only while the load that created it is running, a shared one for as long
// as the session keeps its holder.
bool cls_ReadSession::IsLoaded(std::uint64_t oid) const { return m_Shared.count(oid) > 0 || m_Owned.Contains(oid); }

std::uint64_t cls_ReadSession::MapUid(std::uint64_t storedUid) {
    if (!m_FreshUids || storedUid == 0) return storedUid;
    // One lookup both finds and claims the entry; the 0 is a placeholder that is replaced at once.
    // Two reads of stored uid 42 thus give the same new value, which keeps references within a
    // copy consistent.
    auto [it, inserted] = m_UidMap.try_emplace(storedUid, 0);
    if (inserted) it->second = cls_Uid::NewValue();
    return it->second;
}

// Inside a load this is the mark taken by the outermost Scope; outside one the source is asked
// each time.
std::uint64_t cls_ReadSession::ChangeMark() { return m_Depth > 0 ? m_ReadMark : m_Source->ChangeMark(); }

void cls_ReadSession::CheckUnchangedSince(std::uint64_t mark, const cls_Ref& ref) {
    // Asks the source directly, bypassing the mark remembered for a running load.
    if (m_Source->ChangeMark() == mark) return;
    DBM_FAIL("The model changed under the stored object " + std::to_string(ref.oid) +
             ": another save replaced its record after this program referred to it. Open the model again.");
}
