#pragma once
// The model database file: an SQLite database holding one row per stored record (uid, type id,
// class version, checksum, attribute bytes) and the named roots of the model. The file is
// recognised by its application id and format marker; anything else is refused. A save replaces
// the whole content inside one transaction, so a crash or kill during a save leaves the previous
// content readable and whole. Every statement uses bound parameters.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/cls/cls_RecordSource.h"

class dbm_RecordStore : public cls_RecordSource {
public:
    enum class Mode {
        Create,  // open a model database, or make a new one when the file is missing or empty
        Open,    // open an existing model database
        // As Create, for a file that no other program reads before its writer has flushed it
        // to disk and moved it into place (a job's new database, written beside the earlier
        // one): a save keeps its rollback journal in memory and does not wait for the disk. A
        // failed save still rolls back whole; a crash of the machine or a kill during a save
        // leaves the file damaged, which is why it must not stand where readers look. Opening
        // such a file again leaves out the scan of its whole structure that Create and Open
        // make (a read-back of a large model spent a tenth of its time there): its records are
        // still checked as they are read.
        CreateStaged,
        OpenStaged,  // open an existing staged file (as Open, with CreateStaged's settings)
    };
    struct Root {
        std::string name;
        std::uint32_t typeId = 0;
        std::uint64_t uid = 0;
    };

    // Throws dbm_DatabaseException when the file cannot be opened, is not a model database, or
    // is damaged.
    dbm_RecordStore(const std::string& path, Mode mode);
    ~dbm_RecordStore() override;
    dbm_RecordStore(const dbm_RecordStore&) = delete;
    dbm_RecordStore& operator=(const dbm_RecordStore&) = delete;

    const std::string& Path() const;

    // Inside a read bracket, a load that has fetched many of the file's records has the rest
    // read in one pass over the table (kept until the bracket ends); the checks are the same.
    std::shared_ptr<const cls_Record> Fetch(std::uint64_t uid) override;
    void BeginRead() override;
    void EndRead() override;
    void Prefetch(const std::uint64_t* uids, std::size_t count) override;
    std::vector<Root> Roots();
    std::size_t RecordCount();

    // Replaces the stored records and roots in one transaction (the caller's write transaction
    // when one is open). written, when given, is told of each record once its row's bytes are
    // made, before the row is written (the caller may then let the record's values go; a save
    // that fails later is rolled back whole).
    void ReplaceAll(const std::vector<const cls_Record*>& records, const std::vector<Root>& roots,
                    const std::function<void(const cls_Record*)>& written = {});
    // A save in pieces, inside a write transaction: PutRecords stores records (replacing rows of
    // the same uid; written as for ReplaceAll), and KeepOnly then deletes every row whose uid
    // keep refuses and replaces the roots. Between the calls the rows not yet replaced still
    // hold the earlier content, which the save may read.
    void PutRecords(const std::vector<const cls_Record*>& records,
                    const std::function<void(const cls_Record*)>& written = {});
    void KeepOnly(const std::function<bool(std::uint64_t)>& keep, const std::vector<Root>& roots);
    // Runs body in one write transaction (BEGIN IMMEDIATE): no other connection, in this process
    // or another, can commit between what body reads and what it writes. Committed when body
    // returns, rolled back when it throws. A writer waits for another one to finish.
    void WriteTransaction(const std::function<void()>& body);
    // Changes whenever the stored content changes, through this store or another connection.
    std::uint64_t ChangeMark() override;
    std::vector<std::uint64_t> UidsOfType(std::uint32_t typeId) override;
    // Stores one record as given (attribute bytes already encoded), replacing a record of the
    // same uid; for conversion tools and tests that build stored rows by hand.
    void PutEncoded(std::uint64_t uid, std::uint32_t typeId, std::uint32_t version, const std::string& data);
    void PutRoot(const Root& root);

    // Called with the number of records written so far, every 1024 records, while a save is
    // inside its transaction (progress display; tests use it to interrupt a save).
    void SetSaveProgressHook(std::function<void(std::size_t)> hook);

private:
    void InsertRecords(const std::vector<const cls_Record*>& records,
                       const std::function<void(const cls_Record*)>& written, const char* sql);
    void PutRoots(const std::vector<Root>& roots);
    struct Impl;
    std::unique_ptr<Impl> m;
};
