#include "app/bas/bas_Mdb.h"

#include <algorithm>
#include <set>

#include "app/cls/cls_WriteSession.h"
#include "app/dbm/dbm_DatabaseException.h"

bas_Mdb::bas_Mdb(std::shared_ptr<dbm_RecordStore> store)
    : m_Store(std::move(store)), m_Session(std::make_shared<cls_ReadSession>(m_Store)) {}

bas_Mdb::~bas_Mdb() {
    // Breaks the ring session -> shared object -> unread handle -> session.
    m_Session->ReleaseObjects();
}

// The database over a record store opened in one of its modes.
std::shared_ptr<bas_Mdb> bas_Mdb::InMode(const std::string& path, int mode) {
    return std::shared_ptr<bas_Mdb>(
        new bas_Mdb(std::make_shared<dbm_RecordStore>(path, static_cast<dbm_RecordStore::Mode>(mode))));
}

std::shared_ptr<bas_Mdb> bas_Mdb::Open(const std::string& path) {
    return InMode(path, static_cast<int>(dbm_RecordStore::Mode::Open));
}
std::shared_ptr<bas_Mdb> bas_Mdb::Create(const std::string& path) {
    return InMode(path, static_cast<int>(dbm_RecordStore::Mode::Create));
}
std::shared_ptr<bas_Mdb> bas_Mdb::OpenStaged(const std::string& path) {
    return InMode(path, static_cast<int>(dbm_RecordStore::Mode::OpenStaged));
}
std::shared_ptr<bas_Mdb> bas_Mdb::CreateStaged(const std::string& path) {
    return InMode(path, static_cast<int>(dbm_RecordStore::Mode::CreateStaged));
}

const std::string& bas_Mdb::Path() const { return m_Store->Path(); }

void bas_Mdb::SetSaveProgressHook(std::function<void(std::size_t)> hook) { m_Store->SetSaveProgressHook(std::move(hook)); }

void bas_Mdb::Save(const std::vector<RootWrite>& roots, const std::vector<std::string>& dropRoots) {
    std::set<std::string> names;
    for (const RootWrite& r : roots) {
        if (r.name.empty()) DBM_FAIL("A model root needs a name.");
        if (!names.insert(r.name).second) DBM_FAIL("The model root \"" + r.name + "\" is saved twice.");
    }
    // The stored roots kept are read in the transaction that writes the new content: a save of
    // another program (or another handle) committed before is kept, none can come in between.
    // Each root's records are stored (and their values let go) as soon as the root is written,
    // and the kept roots' records one kept root at a time: a save holds the records of one root,
    // not of the whole model. Rows of the earlier content not written again go at the end.
    m_Store->WriteTransaction([&] {
        cls_WriteSession session;
        const auto store = [&] {
            m_Store->PutRecords(session.TakeUnstored(), [&session](const cls_Record* r) { session.Release(r->uid); });
        };
        for (const RootWrite& r : roots) {
            cls_WriteVisitor v = session.RootVisitor(r.name);
            if (r.write) r.write(v);
            store();
        }
        for (const auto& stored : m_Store->Roots()) {
            if (names.count(stored.name) ||
                std::find(dropRoots.begin(), dropRoots.end(), stored.name) != dropRoots.end())
                continue;
            session.KeepStoredRoot(stored.name, cls_Ref{stored.typeId, stored.uid}, *m_Session);
            store();
        }
        session.CheckReferences();
        std::vector<dbm_RecordStore::Root> stored;
        for (const auto& r : session.Roots()) stored.push_back({r.name, r.ref.typeId, r.ref.oid});
        m_Store->KeepOnly([&session](std::uint64_t uid) { return session.Find(uid) != nullptr; }, stored);
    });
}

std::vector<std::string> bas_Mdb::RootNames() {
    std::vector<std::string> names;
    for (const auto& r : m_Store->Roots()) names.push_back(r.name);
    return names;
}

bool bas_Mdb::HasRoot(const std::string& name) {
    for (const auto& r : m_Store->Roots())
        if (r.name == name) return true;
    return false;
}

cls_Ref bas_Mdb::RootRef(const std::string& name) {
    for (const auto& r : m_Store->Roots())
        if (r.name == name) return cls_Ref{r.typeId, r.uid};
    return cls_Ref{};
}

void* bas_Mdb::LoadRoot(const std::string& name, std::uint32_t expectedTypeId) {
    const cls_Ref ref = RootRef(name);
    if (ref.IsNull()) return nullptr;
    return m_Session->CreateObject(ref, expectedTypeId, 0, name);
}

cls_AgentProxy bas_Mdb::RootAgent(const std::string& name, std::uint32_t expectedTypeId) {
    return cls_AgentProxy(m_Session, RootRef(name), expectedTypeId);
}

void bas_Mdb::SetLiveObject(const std::string& name, std::shared_ptr<void> object) {
    if (object)
        m_Live[name] = std::move(object);
    else
        m_Live.erase(name);
}

void* bas_Mdb::LiveObject(const std::string& name) const {
    const auto it = m_Live.find(name);
    return it == m_Live.end() ? nullptr : it->second.get();
}
