#pragma once
// A model database: one SQLite file (dbm_RecordStore) holding the model's persistent objects and
// its named roots.
//
// Save writes the roots given and everything reachable from them in one transaction (other
// stored roots are kept unchanged unless dropped): an object reached
// twice is stored once; a lazily loaded object that was never read is passed through unread; a
// failed or interrupted save leaves the previous content in place. Loading creates objects on
// first use and keeps shared objects, so every reference to one stored object gives one object.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/cls/cls_AgentProxy.h"
#include "app/cls/cls_ReadSession.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/dbm/dbm_RecordStore.h"

class bas_Mdb {
public:
    using Writer = std::function<void(const cls_WriteVisitor&)>;
    struct RootWrite {
        std::string name;
        Writer write;
    };

    // Opens an existing model database. Throws dbm_DatabaseException when the file is missing,
    // is not a model database or is damaged.
    static std::shared_ptr<bas_Mdb> Open(const std::string& path);
    // Opens a model database, or makes a new empty one when the file is missing or empty.
    // Refuses (and leaves alone) an existing file that is not a model database.
    static std::shared_ptr<bas_Mdb> Create(const std::string& path);
    // As Create, for a new file that nobody reads before the caller has flushed it to disk and
    // moved it into place (dbm_RecordStore::Mode::CreateStaged): its saves do not wait for the
    // disk.
    static std::shared_ptr<bas_Mdb> CreateStaged(const std::string& path);
    // As Open, for such a staged file (dbm_RecordStore::Mode::OpenStaged).
    static std::shared_ptr<bas_Mdb> OpenStaged(const std::string& path);

    ~bas_Mdb();
    bas_Mdb(const bas_Mdb&) = delete;
    bas_Mdb& operator=(const bas_Mdb&) = delete;

    // One save: the given roots are written; the other stored roots are kept as stored, except
    // those named in dropRoots, which are removed. Records no root reaches any more are removed.
    void Save(const std::vector<RootWrite>& roots, const std::vector<std::string>& dropRoots = {});
    template <class T>
    void Save(const std::string& rootName, const T& object) {
        Save({RootWrite{rootName, [&object](const cls_WriteVisitor& v) { object.DBWrite(v); }}});
    }

    std::vector<std::string> RootNames();
    bool HasRoot(const std::string& name);

    // Creates the root object from its record (the caller owns it); null when there is no such
    // root or it was stored as null.
    void* LoadRoot(const std::string& name, std::uint32_t expectedTypeId);
    template <class T>
    T* LoadRoot(const std::string& name) {
        return static_cast<T*>(LoadRoot(name, T::TypeId()));
    }
    // The root object as a shared object (the database keeps it for later fetches).
    template <class H>
    H LoadSharedRoot(const std::string& name, std::uint32_t expectedTypeId) {
        return RootAgent(name, expectedTypeId).template Load<H>();
    }
    // The root as a lazily loaded handle (nothing is read).
    cls_AgentProxy RootAgent(const std::string& name, std::uint32_t expectedTypeId);

    const std::string& Path() const;
    dbm_RecordStore& Store() { return *m_Store; }
    const std::shared_ptr<cls_ReadSession>& Session() const { return m_Session; }
    void SetSaveProgressHook(std::function<void(std::size_t)> hook);

    // Objects the session keeps alive under a name while this database is open (parts and
    // assemblies being worked on); they are dropped with the database. Null object: removed.
    void SetLiveObject(const std::string& name, std::shared_ptr<void> object);
    // The live object of that name, null when there is none.
    void* LiveObject(const std::string& name) const;

private:
    explicit bas_Mdb(std::shared_ptr<dbm_RecordStore> store);
    // `mode` is a dbm_RecordStore::Mode, which this header does not see.
    static std::shared_ptr<bas_Mdb> InMode(const std::string& path, int mode);
    cls_Ref RootRef(const std::string& name);

    std::shared_ptr<dbm_RecordStore> m_Store;
    std::shared_ptr<cls_ReadSession> m_Session;
    std::map<std::string, std::shared_ptr<void>> m_Live;
};
