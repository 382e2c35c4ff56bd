// Writing a model database: the write transaction, a save whole or in pieces (records in id
// order, large rows streamed in pieces), and single records and roots put as given.
#include <algorithm>

#include "app/dbm/dbm_DatabaseException.h"
#include "app/dbm/dbm_RecordStore.h"
#include "app/dbm/dbm_RecordStoreInternal.h"

using dbm_store::kReadCacheSize;
using dbm_store::kStreamedRowBytes;
using dbm_store::kWriteCacheSize;
using dbm_store::RootChecksum;
using dbm_store::Statement;

namespace {

void BindRoot(sqlite3_stmt* st, const dbm_RecordStore::Root& r) {
    sqlite3_bind_text(st, 1, r.name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(st, 2, r.typeId);
    sqlite3_bind_int64(st, 3, static_cast<sqlite3_int64>(r.uid));
    sqlite3_bind_int64(st, 4, RootChecksum(r.name, r.typeId, r.uid));
}

void InsertRecord(sqlite3_stmt* ins, std::uint64_t uid, std::uint32_t type, std::uint32_t version,
                  const std::string& data) {
    sqlite3_bind_int64(ins, 1, static_cast<sqlite3_int64>(uid));
    sqlite3_bind_int64(ins, 2, type);
    sqlite3_bind_int64(ins, 3, version);
    sqlite3_bind_int64(ins, 4, cls_Record::Checksum(uid, type, version, data.data(), data.size()));
    // The caller keeps the bytes until the row is stepped: SQLite need not copy them.
    sqlite3_bind_blob(ins, 5, data.data(), static_cast<int>(data.size()), SQLITE_STATIC);
}

}  // namespace

void dbm_RecordStore::Impl::WriteRowData(std::uint64_t uid, std::size_t size,
                                         const std::function<void(const Piece&)>& produce) {
    sqlite3_blob* blob = nullptr;
    if (sqlite3_blob_open(db, "main", "records", "data", static_cast<sqlite3_int64>(uid), 1, &blob) != SQLITE_OK) {
        sqlite3_blob_close(blob);
        Fail();
    }
    std::size_t at = 0;
    bool failed = false, overrun = false;
    produce([&](const char* p, std::size_t n) {
        for (std::size_t done = 0; done < n && !failed && !overrun; done += kStreamedRowBytes) {
            const std::size_t k = std::min(kStreamedRowBytes, n - done);
            if (at + k > size) overrun = true;
            else if (sqlite3_blob_write(blob, p + done, static_cast<int>(k), static_cast<int>(at)) != SQLITE_OK)
                failed = true;
            at += k;
        }
    });
    if (failed) {
        sqlite3_blob_close(blob);
        Fail();
    }
    if (overrun || at != size) {
        sqlite3_blob_close(blob);
        DBM_FAIL("A record changed while it was stored.");
    }
    if (sqlite3_blob_close(blob) != SQLITE_OK) Fail();
}

void dbm_RecordStore::SetSaveProgressHook(std::function<void(std::size_t)> hook) { m->hook = std::move(hook); }

void dbm_RecordStore::WriteTransaction(const std::function<void()>& body) {
    if (m->writeTransaction) DBM_FAIL("A save of the model database \"" + m->path + "\" is already in progress.");
    // A read bracket left open would keep this connection from taking the write lock.
    EndRead();
    m->Exec("BEGIN IMMEDIATE");
    m->writeTransaction = true;
    m->putInSave = 0;
    m->earlierRows = -1;
    // A save writes its pages once, in order: the large cache kept for loads would hold every
    // dirty page of the save until the commit (as much memory again as the file). A small one
    // spills them to the file as the save goes.
    sqlite3_exec(m->db, kWriteCacheSize, nullptr, nullptr, nullptr);
    try {
        body();
        m->Exec("COMMIT");
    } catch (...) {
        m->writeTransaction = false;
        sqlite3_exec(m->db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_exec(m->db, kReadCacheSize, nullptr, nullptr, nullptr);
        throw;
    }
    m->writeTransaction = false;
    sqlite3_exec(m->db, kReadCacheSize, nullptr, nullptr, nullptr);
    ++m->ownCommits;
}

std::uint64_t dbm_RecordStore::ChangeMark() {
    // data_version changes when another connection commits; our own commits are counted here.
    return (m->ownCommits << 32) + static_cast<std::uint64_t>(m->QueryInt("PRAGMA data_version"));
}

void dbm_RecordStore::ReplaceAll(const std::vector<const cls_Record*>& records, const std::vector<Root>& roots,
                                 const std::function<void(const cls_Record*)>& written) {
    if (!m->writeTransaction) {
        WriteTransaction([&] { ReplaceAll(records, roots, written); });
        return;
    }
    m->DropReadState();
    m->Exec("DELETE FROM records");
    m->Exec("DELETE FROM roots");
    InsertRecords(records, written, "INSERT INTO records(uid, type, version, crc, data) VALUES (?1, ?2, ?3, ?4, ?5)");
    PutRoots(roots);
}

void dbm_RecordStore::PutRecords(const std::vector<const cls_Record*>& records,
                                 const std::function<void(const cls_Record*)>& written) {
    if (!m->writeTransaction) DBM_FAIL("Records are put in pieces only inside a write transaction.");
    m->DropReadState();
    if (m->earlierRows < 0) m->earlierRows = m->QueryInt("SELECT EXISTS(SELECT 1 FROM records)") ? 1 : 0;
    InsertRecords(records, written,
                  "INSERT OR REPLACE INTO records(uid, type, version, crc, data) VALUES (?1, ?2, ?3, ?4, ?5)");
}

void dbm_RecordStore::KeepOnly(const std::function<bool(std::uint64_t)>& keep, const std::vector<Root>& roots) {
    if (!m->writeTransaction) DBM_FAIL("Records are put in pieces only inside a write transaction.");
    m->DropReadState();
    std::vector<std::int64_t> gone;
    // A file that held no rows when the save began holds only rows the save wrote.
    if (m->earlierRows != 0) {
        Statement all(m->db, "SELECT uid FROM records", m->path);
        int rc;
        while ((rc = sqlite3_step(all.get())) == SQLITE_ROW) {
            const std::int64_t uid = sqlite3_column_int64(all.get(), 0);
            if (!keep(static_cast<std::uint64_t>(uid))) gone.push_back(uid);
        }
        if (rc != SQLITE_DONE) m->Fail();
    }
    Statement del(m->db, "DELETE FROM records WHERE uid = ?1", m->path);
    for (std::int64_t uid : gone) {
        sqlite3_bind_int64(del.get(), 1, uid);
        if (sqlite3_step(del.get()) != SQLITE_DONE) m->Fail();
        sqlite3_reset(del.get());
    }
    m->Exec("DELETE FROM roots");
    PutRoots(roots);
}

void dbm_RecordStore::PutRoots(const std::vector<Root>& roots) {
    Statement root(m->db, "INSERT INTO roots(name, type, uid, crc) VALUES (?1, ?2, ?3, ?4)", m->path);
    for (const Root& r : roots) {
        BindRoot(root.get(), r);
        if (sqlite3_step(root.get()) != SQLITE_DONE) m->Fail();
        sqlite3_reset(root.get());
    }
}

void dbm_RecordStore::InsertRecords(const std::vector<const cls_Record*>& records,
                                    const std::function<void(const cls_Record*)>& written, const char* sql) {
    Statement ins(m->db, sql, m->path);
    // In uid order: each row goes at the end of the table's tree. In the random order of the
    // ids, every insert lands on another page, and a large model's pages no longer fit the
    // cache: the save time grew faster than the model.
    // The ids are sorted beside their records, so that the sort reads no record.
    std::vector<std::pair<std::uint64_t, const cls_Record*>> sorted;
    sorted.reserve(records.size());
    for (const cls_Record* r : records) sorted.emplace_back(r->uid, r);
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& entry : sorted) {
        // A plain name rather than a structured binding: lambdas below capture it.
        const cls_Record* r = entry.second;
        const std::uint64_t uid = r->uid;
        if (!r->HandsValuesOver()) {
            const std::string data = r->Encode();
            if (data.size() > 0x7FFFFFF0u) DBM_FAIL("A record is too large to be stored.");
            // The row's bytes are all the insert needs: the record's values may go first.
            if (written) written(r);
            InsertRecord(ins.get(), uid, r->typeId, r->version, data);
            // A large row goes in as zeros and is then written in pieces: SQLite would
            // otherwise build the whole row once more before storing it.
            const bool streamed = data.size() >= kStreamedRowBytes;
            if (streamed) sqlite3_bind_zeroblob(ins.get(), 5, static_cast<int>(data.size()));
            if (sqlite3_step(ins.get()) != SQLITE_DONE) m->Fail();
            if (streamed) m->WriteRowData(uid, data.size(), [&](const Impl::Piece& piece) { piece(data.data(), data.size()); });
        } else {
            // A record holding a large text, blob or packed list (a mesh's connectivity): its
            // size and checksum first, then its pieces straight from its values, without its
            // bytes made whole.
            std::size_t size = 0;
            std::uint32_t crc = cls_Record::ChecksumBegin(uid, r->typeId, r->version);
            r->EncodeTo([&](const char* p, std::size_t n) {
                size += n;
                crc = cls_Record::ChecksumAdd(crc, p, n);
            });
            if (size > 0x7FFFFFF0u) DBM_FAIL("A record is too large to be stored.");
            sqlite3_bind_int64(ins.get(), 1, static_cast<sqlite3_int64>(uid));
            sqlite3_bind_int64(ins.get(), 2, r->typeId);
            sqlite3_bind_int64(ins.get(), 3, r->version);
            sqlite3_bind_int64(ins.get(), 4, cls_Record::ChecksumEnd(crc));
            sqlite3_bind_zeroblob(ins.get(), 5, static_cast<int>(size));
            if (sqlite3_step(ins.get()) != SQLITE_DONE) m->Fail();
            m->WriteRowData(uid, size, [&](const Impl::Piece& piece) { r->EncodeTo(piece); });
            if (written) written(r);
        }
        sqlite3_reset(ins.get());
        sqlite3_clear_bindings(ins.get());
        if (++m->putInSave % 1024 == 0 && m->hook) m->hook(m->putInSave);
    }
}

void dbm_RecordStore::PutEncoded(std::uint64_t uid, std::uint32_t typeId, std::uint32_t version,
                                 const std::string& data) {
    m->DropReadState();
    Statement ins(m->db, "INSERT OR REPLACE INTO records(uid, type, version, crc, data) VALUES (?1, ?2, ?3, ?4, ?5)",
                  m->path);
    InsertRecord(ins.get(), uid, typeId, version, data);
    if (sqlite3_step(ins.get()) != SQLITE_DONE) m->Fail();
}

void dbm_RecordStore::PutRoot(const Root& r) {
    Statement st(m->db, "INSERT OR REPLACE INTO roots(name, type, uid, crc) VALUES (?1, ?2, ?3, ?4)", m->path);
    BindRoot(st.get(), r);
    if (sqlite3_step(st.get()) != SQLITE_DONE) m->Fail();
}
