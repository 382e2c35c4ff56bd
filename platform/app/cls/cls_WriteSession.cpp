/*
 * Collects the records of one save in m_Entries, with m_Index giving the position of each uid
 * there, and the named roots beside them. Begin starts the record of an object being written, and
 * Fill puts a reference into the root, field or list item a visitor stands for. PassThrough and
 * KeepStoredRoot instead copy stored records from a read session and mark them raw. TakeUnstored
 * hands the records over in batches, and CheckReferences confirms that references and roots lead
 * to records of this session.
 */
#include "app/cls/cls_WriteSession.h"

#include <algorithm>

#include "app/cls/cls_AgentProxy.h"
#include "app/cls/cls_MetadataRegistrar.h"
#include "app/cls/cls_ReadSession.h"
#include "app/dbm/dbm_DatabaseException.h"

cls_WriteSession::cls_WriteSession() : m_Registry(&cls_MetadataRegistrar::ClassRegistrar()) {}
cls_WriteSession::~cls_WriteSession() = default;

cls_WriteVisitor cls_WriteSession::RootVisitor(const std::string& name) {
    m_Roots.push_back(Root{name, cls_Ref{}});
    cls_WriteVisitor::Slot slot;
    slot.kind = cls_WriteVisitor::Slot::Root;
    slot.index = m_Roots.size() - 1;
    return cls_WriteVisitor(this, std::move(slot));
}

std::vector<const cls_Record*> cls_WriteSession::Records() const {
    std::vector<const cls_Record*> out;
    out.reserve(m_Entries.size());
    for (const Entry& e : m_Entries) out.push_back(&e.record);
    return out;
}

cls_WriteSession::Entry* cls_WriteSession::FindEntry(std::uint64_t uid) {
    const std::uint64_t* at = m_Index.Find(uid);
    return at ? &m_Entries[static_cast<std::size_t>(*at)] : nullptr;
}

void cls_WriteSession::Release(std::uint64_t uid) {
    // Swapping frees the memory, which clear() would keep. The entry itself stays, so Begin still
    // recognises the uid and references to it still resolve.
    if (Entry* e = FindEntry(uid)) std::vector<std::pair<std::string, cls_Value>>().swap(e->record.fields);
}

const cls_Record* cls_WriteSession::Find(std::uint64_t uid) const {
    const std::uint64_t* at = m_Index.Find(uid);
    return at ? &m_Entries[static_cast<std::size_t>(*at)].record : nullptr;
}

// Starts the record of uid, or returns null when an object of the same class has begun it already.
// A raw copy is overwritten in place, so its position in m_Entries and m_Index still holds.
cls_Record* cls_WriteSession::Begin(std::uint32_t typeId, std::uint64_t uid) {
    const auto [at, inserted] = m_Index.Insert(uid, m_Entries.size());
    if (inserted) m_Entries.emplace_back();
    Entry& e = m_Entries[static_cast<std::size_t>(at)];
    // A replaced raw copy is listed again because TakeUnstored may have handed it over already.
    if (inserted || e.raw) m_Unstored.push_back(static_cast<std::size_t>(at));
    if (!inserted) {
        if (!e.raw) {
            if (e.record.typeId != typeId)
                DBM_FAIL("Two objects of different classes (type ids " + std::to_string(e.record.typeId) + " and " +
                         std::to_string(typeId) + ") carry the same id " + std::to_string(uid) + ".");
            return nullptr;
        }
        e.raw = false;  // the object itself replaces the copy taken unread
        e.record = cls_Record();
    }
    e.record.uid = uid;
    e.record.typeId = typeId;
    const cls_ClassMetadata* md = m_Registry->Find(typeId);
    e.record.version = md ? md->Version() : 0;
    return &e.record;
}

void cls_WriteSession::Fill(const cls_WriteVisitor::Slot& slot, const cls_Ref& ref) {
    switch (slot.kind) {
        case cls_WriteVisitor::Slot::None: break;
        case cls_WriteVisitor::Slot::Root: m_Roots.at(slot.index).ref = ref; break;
        case cls_WriteVisitor::Slot::Field: slot.record->Set(slot.name, cls_Value::MakeRef(ref.typeId, ref.oid)); break;
        case cls_WriteVisitor::Slot::Item: {
            cls_Value* items = slot.record->Find(cls_ItemsField);
            if (!items || slot.index >= items->Items().size()) DBM_FAIL("A list entry was written outside its list.");
            items->Items()[slot.index] = cls_Value::MakeRef(ref.typeId, ref.oid);
            break;
        }
    }
}

bool cls_WriteSession::PassThrough(const cls_AgentProxy& agent) {
    const std::shared_ptr<cls_ReadSession>& source = agent.Session();
    // False means nothing was copied: there is no source session, or the object is loaded there.
    if (!source || source->IsLoaded(agent.Ref().oid)) return false;
    try {
        CopyStored(agent.Ref().oid, *source);
    } catch (const dbm_DatabaseException&) {
        // If this check returns normally, the error of the copy goes on to the caller.
        source->CheckUnchangedSince(agent.Mark(), agent.Ref());
        throw;
    }
    return true;
}

void cls_WriteSession::KeepStoredRoot(const std::string& name, const cls_Ref& ref, cls_ReadSession& source) {
    m_Roots.push_back(Root{name, ref});
    if (!ref.IsNull()) CopyStored(ref.oid, source);
}

void cls_WriteSession::CopyStored(std::uint64_t first, cls_ReadSession& source) {
    // The stored record and everything it refers to, as stored; a record that this save writes
    // itself replaces the copy.
    std::vector<std::uint64_t> pending{first};
    while (!pending.empty()) {
        const std::uint64_t oid = pending.back();
        pending.pop_back();
        // Ends cycles and repeats: with A and B referring to each other, A is popped again after B
        // and skipped. It also keeps a record this save has already written.
        if (m_Index.Contains(oid)) continue;
        std::shared_ptr<const cls_Record> stored = source.Stored(oid);
        if (!stored)
            DBM_FAIL("The model database is damaged: object " + std::to_string(oid) +
                     " is referred to but not stored.");
        // The size is taken before emplace_back, when it equals the new entry's position.
        m_Index.Insert(oid, m_Entries.size());
        m_Unstored.push_back(m_Entries.size());
        Entry& e = m_Entries.emplace_back();
        e.record = *stored;
        e.raw = true;
        stored->CollectRefs(pending);
    }
}

std::vector<const cls_Record*> cls_WriteSession::TakeUnstored() {
    // An entry replaced after it was started (a raw copy the object itself rewrote) is listed
    // twice: it is taken once.
    std::sort(m_Unstored.begin(), m_Unstored.end());
    m_Unstored.erase(std::unique(m_Unstored.begin(), m_Unstored.end()), m_Unstored.end());
    std::vector<const cls_Record*> out;
    out.reserve(m_Unstored.size());
    std::vector<std::uint64_t> refs;
    for (std::size_t at : m_Unstored) {
        const cls_Record& r = m_Entries[at].record;
        out.push_back(&r);
        refs.clear();
        r.CollectRefs(refs);
        // References are noted now because Release may empty the record's fields before
        // CheckReferences runs.
        for (std::uint64_t to : refs) m_TakenRefs.emplace_back(r.uid, to);
    }
    std::vector<std::size_t>().swap(m_Unstored);
    return out;
}

// Belongs at the end of the save, since a record may refer to one written later. The first pass
// covers records already taken, even if released since; the second reads the fields still held.
void cls_WriteSession::CheckReferences() const {
    for (const auto& [from, to] : m_TakenRefs)
        if (!m_Index.Contains(to))
            DBM_FAIL("The save is incomplete: record " + std::to_string(from) + " refers to object " +
                     std::to_string(to) + ", which was not written.");
    std::vector<std::uint64_t> refs;
    for (const Entry& e : m_Entries) {
        refs.clear();
        e.record.CollectRefs(refs);
        for (std::uint64_t r : refs)
            if (!m_Index.Contains(r))
                DBM_FAIL("The save is incomplete: record " + std::to_string(e.record.uid) + " refers to object " +
                         std::to_string(r) + ", which was not written.");
    }
    // A null root is valid and needs no record.
    for (const Root& r : m_Roots)
        if (!r.ref.IsNull() && !m_Index.Contains(r.ref.oid))
            DBM_FAIL("The save is incomplete: the root \"" + r.name + "\" was not written.");
}
