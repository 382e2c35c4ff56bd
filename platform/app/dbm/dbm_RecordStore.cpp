// Opening and reading a model database file: the connection's settings, the schema of a new
// file and the checks of an existing one, the database's failures in the words the user reads,
// and records read one by one or, for a load, in one pass over the table.
#include "app/dbm/dbm_RecordStore.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "app/dbm/dbm_DatabaseException.h"
#include "app/dbm/dbm_RecordStoreInternal.h"

using dbm_store::BulkRecords;
using dbm_store::kReadCacheSize;
using dbm_store::kStreamedRowBytes;
using dbm_store::RootChecksum;
using dbm_store::Statement;

namespace {

// Why a write to the file (or its journal) failed, from the system's limits: the disk or quota
// full, or the process's file size limit reached. Empty when neither explains it.
std::string WriteFailureCause(const std::string& path, int sysErrno) {
    if (sysErrno == ENOSPC || sysErrno == EDQUOT) return "the disk is full";
    if (sysErrno == EFBIG) return "the file would exceed the file size limit";
    // The error number is often lost by the time the failure is reported: look at the limits.
    constexpr unsigned long long kSlack = 1u << 20;   // a write of up to a few pages failed
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        struct stat sb {};
        unsigned long long largest = 0;
        for (const std::string& f : {path, path + "-journal", path + "-wal"})
            if (::stat(f.c_str(), &sb) == 0 && static_cast<unsigned long long>(sb.st_size) > largest)
                largest = static_cast<unsigned long long>(sb.st_size);
        if (largest + kSlack >= limit.rlim_cur) return "the file would exceed the file size limit";
    }
    const std::string::size_type slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    struct statvfs fs {};
    if (::statvfs(dir.c_str(), &fs) == 0 && static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize < kSlack)
        return "the disk is full";
    return std::string();
}

// A load reads the records in one pass once it has fetched kBulkAfterFetches records and at
// least one in kBulkShare of the file's records.
constexpr std::size_t kBulkAfterFetches = 1024;
constexpr std::int64_t kBulkShare = 16;

constexpr int kApplicationId = 0x43414544;  // "CAED"
constexpr const char* kFormatName = "cae model database";
constexpr const char* kFormatVersion = "1";

// One row of the records table as read, before any check.
struct StoredRow {
    std::int64_t type = 0;
    std::int64_t version = 0;
    std::int64_t crc = 0;
    const void* data = nullptr;
    int size = 0;
    bool isBlob = false;
};

// The record of a stored row, after checking its header and checksum.
// owned, when given, holds the row's bytes, which the record may take over.
std::shared_ptr<const cls_Record> DecodeRow(const std::string& path, std::uint64_t uid, const StoredRow& row,
                                            std::string* owned = nullptr) {
    if (row.type < 0 || row.type > 0xFFFFFFFFll || row.version < 0 || row.version > 0xFFFFFFFFll || row.size < 0 ||
        !row.isBlob)
        DBM_FAIL("The model database \"" + path + "\" is damaged: record " + std::to_string(uid) +
                 " has an invalid header.");
    const auto t = static_cast<std::uint32_t>(row.type);
    const auto v = static_cast<std::uint32_t>(row.version);
    const auto size = static_cast<std::size_t>(row.size);
    if (static_cast<std::int64_t>(cls_Record::Checksum(uid, t, v, row.data, size)) != row.crc)
        DBM_FAIL("The model database \"" + path + "\" is damaged: record " + std::to_string(uid) +
                 " fails its checksum.");
    if (owned) return std::make_shared<const cls_Record>(cls_Record::Decode(uid, t, v, std::move(*owned)));
    return std::make_shared<const cls_Record>(cls_Record::Decode(uid, t, v, row.data, size));
}

}  // namespace

namespace dbm_store {

void Statement::Fail(int code, const std::string& msg, const std::string& path, int sysErrno) {
    const int primary = code & 0xFF;
    if (primary == SQLITE_NOTADB) DBM_FAIL("The file \"" + path + "\" is not a model database.");
    // Writes refused by the system: the file is whole, the save did not happen.
    const bool writeFailed = primary == SQLITE_FULL || code == SQLITE_IOERR_WRITE || code == SQLITE_IOERR_FSYNC ||
                             code == SQLITE_IOERR_DIR_FSYNC || code == SQLITE_IOERR_TRUNCATE;
    if (writeFailed || sysErrno == ENOSPC || sysErrno == EDQUOT || sysErrno == EFBIG) {
        const std::string cause = WriteFailureCause(path, sysErrno);
        DBM_FAIL("The model database \"" + path + "\" could not be written: " +
                 (cause.empty() ? msg : cause) + ". The file keeps its earlier content.");
    }
    if (primary == SQLITE_READONLY)
        DBM_FAIL("The model database \"" + path + "\" could not be written: it is read-only (" + msg + ").");
    if (primary == SQLITE_BUSY)
        DBM_FAIL("The model database \"" + path + "\" is busy: another program keeps it locked.");
    if (primary == SQLITE_CORRUPT || primary == SQLITE_IOERR)
        DBM_FAIL("The model database \"" + path + "\" is damaged (" + msg + ").");
    DBM_FAIL("The model database \"" + path + "\" cannot be used (" + msg + ").");
}

// The records of the file read in one pass, for a load that reads many of them. A load follows
// references, in an order unrelated to the ids: looked up one by one, every record is a descent
// through the table's tree to another page, and once the file no longer fits the caches the time
// per record grew with the file. One pass reads each page once, in order, and everything here is
// built in that order too (no scattered writes): the ids in ascending order with the place of
// each record's header and bytes, and a directory from the leading bits of an id to the first id
// with those bits, which leaves a handful of ids to search per lookup (ids are drawn at random;
// ids chosen to share their leading bits only make the search longer). Large rows (blobs) and
// rows whose header is not valid are not held: they are looked up (and refused) one by one.
struct BulkRecords {
    static constexpr int kMaxRowBytes = 64 * 1024;
    static constexpr std::size_t kMaxBytes = std::size_t{1} << 30;
    static constexpr std::uint64_t kNotHeld = ~std::uint64_t{0};
    static constexpr std::uint64_t kSignBit = std::uint64_t{1} << 63;

    struct Header {
        std::int64_t crc;
        std::uint32_t type, version;
        std::int32_t size;
        std::int32_t unused;   // zero: the header has no padding of unset bytes
    };
    struct Entry {
        std::uint64_t key;      // the id as stored (signed) made unsigned in the same order
        std::uint64_t offset;   // of the header in bytes, or kNotHeld
    };
    std::vector<Entry> entries;
    std::vector<std::uint32_t> first;   // per leading bits, the first entry with those or larger
    int shift = 63;
    std::string bytes;

    // Reads the whole table; false (and nothing held) when it cannot, e.g. for a damaged page
    // that the load may never need.
    bool Read(sqlite3* db, std::size_t expectedRows) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db,
                               "SELECT uid, type, version, crc, CASE WHEN length(data) <= ?1 THEN data END"
                               " FROM records",
                               -1, &st, nullptr) != SQLITE_OK) {
            sqlite3_finalize(st);
            return false;
        }
        sqlite3_bind_int(st, 1, kMaxRowBytes);
        bool ok = true;
        try {
            entries.reserve(expectedRows);
            int rc;
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
                const std::uint64_t key = static_cast<std::uint64_t>(sqlite3_column_int64(st, 0)) ^ kSignBit;
                if ((!entries.empty() && key <= entries.back().key) || entries.size() >= 0xFFFFFFF0u) {
                    ok = false;
                    break;
                }
                const std::int64_t type = sqlite3_column_int64(st, 1);
                const std::int64_t version = sqlite3_column_int64(st, 2);
                if (sqlite3_column_type(st, 4) != SQLITE_BLOB || type < 0 || type > 0xFFFFFFFFll || version < 0 ||
                    version > 0xFFFFFFFFll) {
                    entries.push_back({key, kNotHeld});
                    continue;
                }
                const void* data = sqlite3_column_blob(st, 4);
                const Header h{sqlite3_column_int64(st, 3), static_cast<std::uint32_t>(type),
                               static_cast<std::uint32_t>(version), sqlite3_column_bytes(st, 4), 0};
                if (bytes.size() + sizeof h + static_cast<std::size_t>(h.size) > kMaxBytes) {
                    ok = false;
                    break;
                }
                entries.push_back({key, bytes.size()});
                bytes.append(reinterpret_cast<const char*>(&h), sizeof h);
                if (h.size > 0) bytes.append(static_cast<const char*>(data), static_cast<std::size_t>(h.size));
            }
            if (ok && rc != SQLITE_DONE) ok = false;
            if (ok) {
                // About one id per directory slot.
                std::size_t slots = 2;
                shift = 63;
                while (slots < entries.size()) {
                    slots *= 2;
                    --shift;
                }
                first.resize(slots + 1);
                std::size_t i = 0;
                for (std::size_t b = 0; b <= slots; ++b) {
                    while (i < entries.size() && (entries[i].key >> shift) < b) ++i;
                    first[b] = static_cast<std::uint32_t>(i);
                }
            }
        } catch (const std::bad_alloc&) {
            ok = false;
        }
        sqlite3_finalize(st);
        if (!ok) *this = BulkRecords();
        return ok;
    }

    // Brings the directory slots, then the entries, then the records of the ids into the
    // processor's caches: the misses of each step overlap instead of following one another.
    void Prefetch(const std::uint64_t* uids, std::size_t count) const {
        for (std::size_t i = 0; i < count; ++i) __builtin_prefetch(&first[static_cast<std::size_t>((uids[i] ^ kSignBit) >> shift)]);
        for (std::size_t i = 0; i < count; ++i)
            __builtin_prefetch(entries.data() + first[static_cast<std::size_t>((uids[i] ^ kSignBit) >> shift)]);
        for (std::size_t i = 0; i < count; ++i) {
            const Entry* e = Find(uids[i]);
            if (!e || e->offset == kNotHeld) continue;
            __builtin_prefetch(bytes.data() + e->offset);
            if (e->offset + 64 < bytes.size()) __builtin_prefetch(bytes.data() + e->offset + 64);
        }
    }

    // The entry of uid: null when the table has none.
    const Entry* Find(std::uint64_t uid) const {
        const std::uint64_t key = uid ^ kSignBit;
        const std::size_t b = static_cast<std::size_t>(key >> shift);
        const auto begin = entries.begin() + first[b], end = entries.begin() + first[b + 1];
        const auto it = std::lower_bound(begin, end, key, [](const Entry& e, std::uint64_t k) { return e.key < k; });
        return it != end && it->key == key ? &*it : nullptr;
    }
};

}  // namespace dbm_store

dbm_RecordStore::Impl::~Impl() {
    sqlite3_finalize(fetch);
    if (db) sqlite3_close_v2(db);
}

void dbm_RecordStore::Impl::DropReadState() {
    inRead = false;
    readFetches = 0;
    readRecordCount = -1;
    bulk.reset();
}

void dbm_RecordStore::Impl::Fail() const {
    Statement::Fail(sqlite3_extended_errcode(db), sqlite3_errmsg(db), path, sqlite3_system_errno(db));
}

void dbm_RecordStore::Impl::Exec(const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        const std::string msg = err ? err : "";
        sqlite3_free(err);
        Statement::Fail(sqlite3_extended_errcode(db), msg, path, sqlite3_system_errno(db));
    }
}

std::int64_t dbm_RecordStore::Impl::QueryInt(const char* sql) {
    Statement st(db, sql, path);
    const int rc = sqlite3_step(st.get());
    if (rc == SQLITE_ROW) return sqlite3_column_int64(st.get(), 0);
    if (rc == SQLITE_DONE) return 0;
    Fail();
}

bool dbm_RecordStore::Impl::HasTable(const char* name) {
    Statement st(db, "SELECT count(*) FROM sqlite_schema WHERE type='table' AND name=?1", path);
    sqlite3_bind_text(st.get(), 1, name, -1, SQLITE_STATIC);
    if (sqlite3_step(st.get()) != SQLITE_ROW) Fail();
    return sqlite3_column_int64(st.get(), 0) > 0;
}

void dbm_RecordStore::Impl::CreateSchema() {
    Exec("BEGIN IMMEDIATE");
    try {
        Exec("CREATE TABLE cae_meta(key TEXT PRIMARY KEY, value TEXT NOT NULL)");
        Exec("CREATE TABLE records(uid INTEGER PRIMARY KEY, type INTEGER NOT NULL, version INTEGER NOT NULL,"
             " crc INTEGER NOT NULL, data BLOB NOT NULL)");
        Exec("CREATE TABLE roots(name TEXT PRIMARY KEY, type INTEGER NOT NULL, uid INTEGER NOT NULL, crc INTEGER NOT NULL)");
        Statement st(db, "INSERT INTO cae_meta(key, value) VALUES (?1, ?2)", path);
        for (auto kv : {std::pair{"format", kFormatName}, std::pair{"format_version", kFormatVersion}}) {
            sqlite3_bind_text(st.get(), 1, kv.first, -1, SQLITE_STATIC);
            sqlite3_bind_text(st.get(), 2, kv.second, -1, SQLITE_STATIC);
            if (sqlite3_step(st.get()) != SQLITE_DONE) Fail();
            sqlite3_reset(st.get());
        }
        Exec(("PRAGMA application_id = " + std::to_string(kApplicationId)).c_str());
        Exec("COMMIT");
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

std::string dbm_RecordStore::Impl::MetaValue(const char* key) {
    Statement st(db, "SELECT value FROM cae_meta WHERE key=?1", path);
    sqlite3_bind_text(st.get(), 1, key, -1, SQLITE_STATIC);
    const int rc = sqlite3_step(st.get());
    if (rc == SQLITE_ROW) {
        const unsigned char* t = sqlite3_column_text(st.get(), 0);
        return t ? reinterpret_cast<const char*>(t) : "";
    }
    if (rc != SQLITE_DONE) Fail();
    return "";
}

void dbm_RecordStore::Impl::Validate(bool structure) {
    const std::int64_t appId = QueryInt("PRAGMA application_id");
    if (appId != kApplicationId || !HasTable("cae_meta") || !HasTable("records") || !HasTable("roots") ||
        MetaValue("format") != kFormatName)
        DBM_FAIL("The file \"" + path + "\" is not a model database.");
    if (MetaValue("format_version") != kFormatVersion)
        DBM_FAIL("The model database \"" + path + "\" was written in a format this program cannot read.");
    if (!structure) return;
    // Structural check of the whole file: a damaged or truncated file is refused here.
    Statement st(db, "PRAGMA quick_check", path);
    const int rc = sqlite3_step(st.get());
    if (rc != SQLITE_ROW) Fail();
    const unsigned char* t = sqlite3_column_text(st.get(), 0);
    const std::string verdict = t ? reinterpret_cast<const char*>(t) : "";
    if (verdict != "ok") DBM_FAIL("The model database \"" + path + "\" is damaged (" + verdict + ").");
}

dbm_RecordStore::dbm_RecordStore(const std::string& path, Mode mode) : m(std::make_unique<Impl>()) {
    m->path = path;
    struct stat sb {};
    const bool exists = ::stat(path.c_str(), &sb) == 0;
    if (!exists && (mode == Mode::Open || mode == Mode::OpenStaged)) DBM_FAIL("The model database \"" + path + "\" does not exist.");
    if (exists && !S_ISREG(sb.st_mode)) DBM_FAIL("\"" + path + "\" is not a file.");

    const bool create = mode == Mode::Create || mode == Mode::CreateStaged;
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    if (create) flags |= SQLITE_OPEN_CREATE;
    if (sqlite3_open_v2(path.c_str(), &m->db, flags, nullptr) != SQLITE_OK) {
        const std::string msg = m->db ? sqlite3_errmsg(m->db) : "out of memory";
        DBM_FAIL("The model database \"" + path + "\" cannot be opened (" + msg + ").");
    }
    sqlite3_extended_result_codes(m->db, 1);
    // Refuse schema tricks in files from elsewhere.
    sqlite3_db_config(m->db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(m->db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(m->db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(m->db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    // A save waits for another program's save to end (large models take some seconds).
    sqlite3_busy_timeout(m->db, 30000);
    // Large models: keep their pages in memory (up to 256 MB, taken as pages are read). A load
    // follows references, in an order unrelated to the ids: with a cache smaller than the file,
    // pages were read again and again and the load time grew faster than the model.
    sqlite3_exec(m->db, kReadCacheSize, nullptr, nullptr, nullptr);
    // A staged file: every transaction (the schema's too) without a journal file to write, sync
    // and delete, and without waiting for the disk; its writer syncs the file once, whole.
    const bool staged = mode == Mode::CreateStaged || mode == Mode::OpenStaged;
    if (staged) {
        m->Exec("PRAGMA journal_mode = MEMORY");
        m->Exec("PRAGMA synchronous = OFF");
    }

    const bool empty = !exists || sb.st_size == 0;
    if (create && empty) {
        m->CreateSchema();
    }
    m->Validate(!staged);
    // The check has read every page of the file into the cache: the file's size in memory
    // before any record is loaded. The pages a load needs are read again as it goes.
    sqlite3_db_release_memory(m->db);

    // A large row's bytes are not read by the statement (length() reads only the row's header):
    // they are read into memory of our own that the record takes over (Fetch).
    if (sqlite3_prepare_v2(m->db,
                           "SELECT type, version, crc, CASE WHEN length(data) < ?2 THEN data END, length(data), "
                           "typeof(data) = 'blob' FROM records WHERE uid=?1",
                           -1, &m->fetch, nullptr) != SQLITE_OK)
        m->Fail();
    sqlite3_bind_int64(m->fetch, 2, static_cast<sqlite3_int64>(kStreamedRowBytes));
}

dbm_RecordStore::~dbm_RecordStore() = default;

const std::string& dbm_RecordStore::Path() const { return m->path; }

std::shared_ptr<const cls_Record> dbm_RecordStore::Fetch(std::uint64_t uid) {
    if (m->inRead) {
        // A load that has fetched many records, a good part of the file, reads the rest in one
        // pass: checked at 1024 records and every doubling, so that a few objects read from a
        // large file are still looked up one by one.
        const std::size_t n = ++m->readFetches;
        if (!m->bulk && n >= kBulkAfterFetches && (n & (n - 1)) == 0) {
            if (m->readRecordCount < 0) m->readRecordCount = m->QueryInt("SELECT count(*) FROM records");
            if (static_cast<std::int64_t>(n) * kBulkShare >= m->readRecordCount) {
                auto bulk = std::make_unique<BulkRecords>();
                if (bulk->Read(m->db, static_cast<std::size_t>(m->readRecordCount))) {
                    m->bulk = std::move(bulk);
                    // The pass has left the file's pages in the cache, a second copy of what
                    // the held records now answer: let them go.
                    sqlite3_db_release_memory(m->db);
                }
            }
        }
        if (m->bulk) {
            const BulkRecords::Entry* e = m->bulk->Find(uid);
            if (!e) return nullptr;
            if (e->offset != BulkRecords::kNotHeld) {
                const char* at = m->bulk->bytes.data() + e->offset;
                BulkRecords::Header h;
                std::memcpy(&h, at, sizeof h);
                const StoredRow stored{h.type, h.version, h.crc, at + sizeof h, h.size, true};
                return DecodeRow(m->path, uid, stored);
            }
        }
    }
    sqlite3_stmt* st = m->fetch;
    sqlite3_reset(st);
    sqlite3_bind_int64(st, 1, static_cast<sqlite3_int64>(uid));
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_DONE) {
        sqlite3_reset(st);
        return nullptr;
    }
    if (rc != SQLITE_ROW) {
        sqlite3_reset(st);
        m->Fail();
    }
    StoredRow row;
    row.type = sqlite3_column_int64(st, 0);
    row.version = sqlite3_column_int64(st, 1);
    row.crc = sqlite3_column_int64(st, 2);
    const std::int64_t length = sqlite3_column_int64(st, 4);
    const bool large = sqlite3_column_int(st, 5) != 0 && length >= static_cast<std::int64_t>(kStreamedRowBytes);
    std::shared_ptr<const cls_Record> rec;
    if (!large) {
        row.isBlob = sqlite3_column_type(st, 3) == SQLITE_BLOB;
        row.data = sqlite3_column_blob(st, 3);
        row.size = sqlite3_column_bytes(st, 3);
        try {
            rec = DecodeRow(m->path, uid, row);
        } catch (...) {
            sqlite3_reset(st);
            throw;
        }
        sqlite3_reset(st);
        return rec;
    }
    sqlite3_reset(st);
    if (length > 0x7FFFFFF0ll)
        DBM_FAIL("The model database \"" + m->path + "\" is damaged: record " + std::to_string(uid) +
                 " has an invalid header.");
    std::string bytes(static_cast<std::size_t>(length), '\0');
    sqlite3_blob* blob = nullptr;
    if (sqlite3_blob_open(m->db, "main", "records", "data", static_cast<sqlite3_int64>(uid), 0, &blob) != SQLITE_OK) {
        sqlite3_blob_close(blob);
        m->Fail();
    }
    for (std::size_t at = 0; at < bytes.size(); at += kStreamedRowBytes) {
        const std::size_t n = std::min(kStreamedRowBytes, bytes.size() - at);
        if (sqlite3_blob_read(blob, bytes.data() + at, static_cast<int>(n), static_cast<int>(at)) != SQLITE_OK) {
            sqlite3_blob_close(blob);
            m->Fail();
        }
    }
    sqlite3_blob_close(blob);
    row.isBlob = true;
    row.data = bytes.data();
    row.size = static_cast<int>(bytes.size());
    rec = DecodeRow(m->path, uid, row, &bytes);
    // A large row's overflow pages serve no other record: kept in the load's large cache, a
    // mesh's rows held as much memory again as the mesh read from them.
    if (row.size >= static_cast<int>(kStreamedRowBytes)) sqlite3_db_release_memory(m->db);
    return rec;
}

void dbm_RecordStore::Prefetch(const std::uint64_t* uids, std::size_t count) {
    if (m->inRead && m->bulk) m->bulk->Prefetch(uids, count);
}

void dbm_RecordStore::BeginRead() {
    if (sqlite3_get_autocommit(m->db) && sqlite3_exec(m->db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK)
        m->readTransaction = true;
    // Records read in one pass stay valid while no other connection can commit: inside a
    // transaction (our own writes drop them).
    m->inRead = !sqlite3_get_autocommit(m->db);
}

void dbm_RecordStore::EndRead() {
    m->DropReadState();
    if (m->readTransaction) {
        m->readTransaction = false;
        sqlite3_exec(m->db, "COMMIT", nullptr, nullptr, nullptr);
    }
}

std::vector<dbm_RecordStore::Root> dbm_RecordStore::Roots() {
    std::vector<Root> roots;
    Statement st(m->db, "SELECT name, type, uid, crc FROM roots ORDER BY name", m->path);
    for (;;) {
        const int rc = sqlite3_step(st.get());
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) m->Fail();
        Root r;
        const unsigned char* n = sqlite3_column_text(st.get(), 0);
        r.name = n ? reinterpret_cast<const char*>(n) : "";
        r.typeId = static_cast<std::uint32_t>(sqlite3_column_int64(st.get(), 1));
        const std::int64_t type = sqlite3_column_int64(st.get(), 1);
        r.uid = static_cast<std::uint64_t>(sqlite3_column_int64(st.get(), 2));
        if (type < 0 || type > 0xFFFFFFFFll || sqlite3_column_int64(st.get(), 3) != RootChecksum(r.name, r.typeId, r.uid))
            DBM_FAIL("The model database \"" + m->path + "\" is damaged: its root \"" + r.name + "\" fails its checksum.");
        roots.push_back(std::move(r));
    }
    return roots;
}

std::vector<std::uint64_t> dbm_RecordStore::UidsOfType(std::uint32_t typeId) {
    Statement st(m->db, "SELECT uid FROM records WHERE type=?1 ORDER BY uid", m->path);
    sqlite3_bind_int64(st.get(), 1, static_cast<sqlite3_int64>(typeId));
    std::vector<std::uint64_t> uids;
    int rc;
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) uids.push_back(static_cast<std::uint64_t>(sqlite3_column_int64(st.get(), 0)));
    if (rc != SQLITE_DONE) m->Fail();
    return uids;
}

std::size_t dbm_RecordStore::RecordCount() { return static_cast<std::size_t>(m->QueryInt("SELECT count(*) FROM records")); }
