#pragma once
// The records of one save (or one deep copy) being built by write visitors. Each object level is
// one record under its uid; records are kept in the order they were started. Records that a
// lazily loaded, never-read handle passes through are copied unread from their source.
#include <cstdint>
#include <string>
#include <deque>
#include <vector>

#include "app/cls/cls_Record.h"
#include "app/cls/cls_UidTable.h"
#include "app/cls/cls_WriteVisitor.h"

class cls_AgentProxy;
class cls_ClassRegistrar;
class cls_ReadSession;

class cls_WriteSession {
public:
    struct Root {
        std::string name;
        cls_Ref ref;
    };

    cls_WriteSession();
    ~cls_WriteSession();
    cls_WriteSession(const cls_WriteSession&) = delete;
    cls_WriteSession& operator=(const cls_WriteSession&) = delete;

    // A visitor whose object becomes a named root of the save.
    cls_WriteVisitor RootVisitor(const std::string& name);

    const std::vector<Root>& Roots() const { return m_Roots; }
    std::vector<const cls_Record*> Records() const;
    const cls_Record* Find(std::uint64_t uid) const;
    // Lets the values of a record that has been stored go (its uid and type stay): a large save
    // then holds each record's values only until its row is written.
    void Release(std::uint64_t uid);
    std::size_t Size() const { return m_Entries.size(); }

    // The records started (or copied, or replaced) since the last call, in the order they were
    // started: a save stores them root by root and lets each one's values go once its row is
    // written (Release). Their references are kept for CheckReferences.
    std::vector<const cls_Record*> TakeUnstored();
    // Throws dbm_DatabaseException when a record refers to a record that is not in the save
    // (records already taken are checked by the references they held when taken).
    void CheckReferences() const;

    // Used by the visitors.
    cls_Record* Begin(std::uint32_t typeId, std::uint64_t uid);
    void Fill(const cls_WriteVisitor::Slot& slot, const cls_Ref& ref);
    bool PassThrough(const cls_AgentProxy& agent);
    // Copies a stored record and everything it refers to, as stored, under a root of its own.
    void KeepStoredRoot(const std::string& name, const cls_Ref& ref, cls_ReadSession& source);

private:
    void CopyStored(std::uint64_t oid, cls_ReadSession& source);
    struct Entry {
        cls_Record record;
        bool raw = false;  // copied unread; replaced when the object itself is written
    };
    Entry* FindEntry(std::uint64_t uid);
    // Entries in the order their records were started (stable addresses), found by uid through
    // the index.
    std::deque<Entry> m_Entries;
    std::vector<std::size_t> m_Unstored;  // entries started since the last TakeUnstored
    std::vector<std::pair<std::uint64_t, std::uint64_t>> m_TakenRefs;  // (record, object it refers to)
    cls_UidTable m_Index;
    std::vector<Root> m_Roots;
    cls_ClassRegistrar* m_Registry;
};
