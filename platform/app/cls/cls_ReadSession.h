#pragma once
// Reading of stored objects from one record source (a model database file or records in memory).
//
// Records are fetched by uid when first needed and upgraded from older class versions through
// the registered old-version readers. Objects read as shared objects (counted holders, lazily
// loaded handles) are kept by the session, so that every reference to one stored object gives
// the same object for as long as the session lives. An object read as an owned object has one
// owner: a second owned reference to it within one load is refused.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>

#include "app/cls/cls_Record.h"
#include "app/cls/cls_RecordSource.h"
#include "app/cls/cls_UidTable.h"
#include "app/dbm/dbm_DatabaseException.h"

class cls_ClassMetadata;
class cls_ClassRegistrar;

class cls_ReadSession : public std::enable_shared_from_this<cls_ReadSession> {
public:
    // freshUids: every uid read gets a new value (consistently per stored uid): deep copies.
    explicit cls_ReadSession(std::shared_ptr<cls_RecordSource> source, bool freshUids = false);
    ~cls_ReadSession();
    cls_ReadSession(const cls_ReadSession&) = delete;
    cls_ReadSession& operator=(const cls_ReadSession&) = delete;

    // The record as stored (no upgrade), null when none is stored.
    std::shared_ptr<const cls_Record> Stored(std::uint64_t oid);
    // The record a reference names, upgraded to the current class version. Throws
    // dbm_DatabaseException when no such record is stored or it is of another class.
    std::shared_ptr<const cls_Record> Resolve(const cls_Ref& ref, std::uint64_t referrer, const std::string& field);
    // Upgrades a record of an older class version (no-op for current ones).
    std::shared_ptr<const cls_Record> Upgrade(std::shared_ptr<const cls_Record> record);

    // Creates the object a reference names through the type adapter of its stored class; the
    // caller owns it (a second owned reference to it in the same load throws). expectedTypeId (0: any) must be the stored class or one of its bases.
    void* CreateObject(const cls_Ref& ref, std::uint32_t expectedTypeId, std::uint64_t referrer,
                       const std::string& field);

    // Shared object of the given holder type H (cow_CountedHld<T>, cow_IntrusiveCountedHld<T>);
    // an empty holder for a null reference.
    template <class H>
    H LoadShared(const cls_Ref& ref, std::uint32_t expectedTypeId, std::uint64_t referrer = 0,
                 const std::string& field = std::string());

    // The current load is about to create count owned objects (the entries of a list): their
    // ids are kept without growing the table step by step.
    void ExpectOwnedObjects(std::size_t count) { m_Owned.Reserve(m_Owned.Size() + count); }
    // The objects of these ids are read soon, in this order: their records and their places in
    // the table of owned ids are brought into the processor's caches ahead of time. A large
    // model's records and ids lie scattered over far more memory than the caches hold.
    void Prefetch(const std::uint64_t* uids, std::size_t count);
    bool IsLoaded(std::uint64_t oid) const;
    // The source's change mark (taken once per load: the content does not change during one).
    std::uint64_t ChangeMark();
    // For a failure while reading through a reference taken at change mark `mark`: when the
    // stored content changed since, throws the error that says the model changed under the
    // object (its record was replaced by another save); otherwise returns.
    void CheckUnchangedSince(std::uint64_t mark, const cls_Ref& ref);
    // Lets go of the shared objects kept for identity (closing the database): objects still held
    // elsewhere live on, and lazily loaded handles can still read through the session.
    void ReleaseObjects();
    std::uint64_t MapUid(std::uint64_t storedUid);
    cls_RecordSource& Source() { return *m_Source; }
    const cls_ClassRegistrar& Registry() const { return *m_Registry; }
    std::size_t ObjectsCreated() const { return m_Created; }

private:
    struct Shared {
        void* object;
        std::shared_ptr<void> keep;  // a copy of the holder, which keeps the object alive
        const std::type_info* holderType;
    };
    // Counts nested loads; owned-object identity is forgotten when the outermost load ends.
    struct Scope {
        explicit Scope(cls_ReadSession& s) : s(s) {
            if (s.m_Depth >= kMaxNesting)
                DBM_FAIL("The stored objects are nested too deeply (more than " + std::to_string(kMaxNesting) +
                         " levels) to be read.");
            if (s.m_Depth++ == 0) {
                s.m_Source->BeginRead();
                s.m_ReadMark = s.m_Source->ChangeMark();
            }
        }
        ~Scope() {
            if (--s.m_Depth == 0) {
                s.m_Owned.Clear();
                s.m_Source->EndRead();
            }
        }
        cls_ReadSession& s;
    };

    // Objects read while reading an object: a damaged or hostile file cannot exhaust the stack.
    static constexpr int kMaxNesting = 1000;

    void* Construct(const cls_Ref& ref, std::uint32_t expectedTypeId, std::uint64_t referrer, const std::string& field);

    std::shared_ptr<cls_RecordSource> m_Source;
    const cls_ClassRegistrar* m_Registry;
    bool m_FreshUids;
    std::unordered_map<std::uint64_t, std::uint64_t> m_UidMap;
    std::unordered_map<std::uint64_t, Shared> m_Shared;
    cls_UidTable m_Owned;   // objects created as owned objects in the current load
    std::unordered_set<std::uint64_t> m_InConstruction;
    int m_Depth = 0;
    std::uint64_t m_ReadMark = 0;
    std::size_t m_Created = 0;
    std::map<std::string, std::shared_ptr<void>> m_ConversionCache;   // see dbc_ConversionContext
    std::uint64_t m_ConversionMark = 0;
};

template <class H>
H cls_ReadSession::LoadShared(const cls_Ref& ref, std::uint32_t expectedTypeId, std::uint64_t referrer,
                              const std::string& field) {
    if (ref.IsNull()) return H();
    auto it = m_Shared.find(ref.oid);
    if (it != m_Shared.end()) {
        if (*it->second.holderType != typeid(H))
            DBM_FAIL("The stored object " + std::to_string(ref.oid) + " is shared through two kinds of holder.");
        return *static_cast<H*>(it->second.keep.get());
    }
    if (m_Owned.Contains(ref.oid))
        DBM_FAIL("The stored object " + std::to_string(ref.oid) + " is read both as owned and as shared.");
    using T = std::remove_pointer_t<decltype(std::declval<const H&>().Get())>;
    Scope scope(*this);
    void* object = Construct(ref, expectedTypeId, referrer, field);
    H holder(static_cast<T*>(object));
    m_Shared.emplace(ref.oid, Shared{object, std::shared_ptr<void>(new H(holder), [](void* p) { delete static_cast<H*>(p); }),
                                     &typeid(H)});
    return holder;
}
