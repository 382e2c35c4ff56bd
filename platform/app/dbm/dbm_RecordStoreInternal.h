#pragma once
// What the source files of dbm_RecordStore share (for those sources only): the page cache
// settings, the size of a streamed row, the prepared statement and its errors, the checksum of a
// root, and the store's state.
#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/dbm/dbm_RecordStore.h"

namespace dbm_store {

// The page cache: large for loads (see the constructor), small while a save writes.
constexpr const char* kReadCacheSize = "PRAGMA cache_size = -262144";
constexpr const char* kWriteCacheSize = "PRAGMA cache_size = -4096";
// Rows of this size or more are written in pieces of this size.
constexpr std::size_t kStreamedRowBytes = std::size_t{1} << 20;

class Statement {
public:
    Statement(sqlite3* db, const char* sql, const std::string& path) {
        if (sqlite3_prepare_v2(db, sql, -1, &m_Stmt, nullptr) != SQLITE_OK) {
            const std::string msg = sqlite3_errmsg(db);
            const int code = sqlite3_errcode(db);
            sqlite3_finalize(m_Stmt);
            m_Stmt = nullptr;
            Fail(code, msg, path);
        }
    }
    ~Statement() { sqlite3_finalize(m_Stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    sqlite3_stmt* get() const { return m_Stmt; }

    // sysErrno: the operating system's error number of the failed call (0 when none).
    [[noreturn]] static void Fail(int code, const std::string& msg, const std::string& path, int sysErrno = 0);

private:
    sqlite3_stmt* m_Stmt = nullptr;
};

inline std::int64_t RootChecksum(const std::string& name, std::uint32_t type, std::uint64_t uid) {
    return cls_Record::Checksum(uid, type, 0, name.data(), name.size());
}

// The records of the file read in one pass (dbm_RecordStore.cpp).
struct BulkRecords;

}  // namespace dbm_store

struct dbm_RecordStore::Impl {
    std::string path;
    sqlite3* db = nullptr;
    sqlite3_stmt* fetch = nullptr;
    std::function<void(std::size_t)> hook;
    std::size_t putInSave = 0;  // records written in the current write transaction
    int earlierRows = -1;       // whether the table held rows before PutRecords (-1: not asked yet)
    bool readTransaction = false;
    bool writeTransaction = false;
    // Inside a read bracket on a content that cannot change under it: the records it fetched,
    // the record count (-1: not counted yet) and the records read in one pass, once it read many.
    bool inRead = false;
    std::size_t readFetches = 0;
    std::int64_t readRecordCount = -1;
    std::unique_ptr<dbm_store::BulkRecords> bulk;
    std::uint64_t ownCommits = 0;  // write transactions committed through this store

    // Both in dbm_RecordStore.cpp, where the records read in one pass are a complete type.
    ~Impl();
    void DropReadState();

    // Writes the bytes of the row of uid, inserted as as many zeros, given in order by produce
    // through a piece function (dbm_RecordStoreWrite.cpp).
    using Piece = std::function<void(const char*, std::size_t)>;
    void WriteRowData(std::uint64_t uid, std::size_t size, const std::function<void(const Piece&)>& produce);

    [[noreturn]] void Fail() const;
    void Exec(const char* sql);
    // Runs a query that returns one integer.
    std::int64_t QueryInt(const char* sql);
    bool HasTable(const char* name);
    void CreateSchema();
    std::string MetaValue(const char* key);
    // structure: the whole file's structure is checked too (not for a staged file, which no
    // program but its writer has touched).
    void Validate(bool structure);
};
