/*
 * Gives the loader foreign, truncated, inconsistent and randomly altered files, and expects a
 * dbm_DatabaseException or, for random damage, possibly a model equal to the saved one. Most tests
 * build a file, then pass its path to a helper that opens it and loads the root "model", so a
 * refusal may come from either step. Inconsistent models are made by putting encoded records
 * straight into the store, past the object writers. The last test stands apart and compares the
 * record checksum with a slow reference.
 */
#include <sqlite3.h>

#include <random>

#include "app/dbm/dbm_DatabaseException.h"
#include "persist_TestUtil.h"

namespace CAE_TEST_FILE {

namespace {

class DamageTest : public PersistTest {
protected:
    // Opens the file and reads the whole model; returns the model or throws.
    static std::unique_ptr<tst_Node> OpenAndRead(const std::string& path) {
        auto mdb = bas_Mdb::Open(path);
        return std::unique_ptr<tst_Node>(mdb->LoadRoot<tst_Node>("model"));
    }

    // Matching part of the message shows that the file was refused for the intended reason and not
    // by some earlier check. An exception of another type is not caught here and fails the test.
    static void ExpectRefused(const std::string& path, const char* textPart) {
        try {
            OpenAndRead(path);
            ADD_FAILURE() << "the file was accepted";
        } catch (const dbm_DatabaseException& e) {
            EXPECT_NE(e.AsString().AsStdString().find(textPart), std::string::npos) << e.AsString().AsStdString();
        }
    }

    // A model database holding one tst_Node root whose attributes are given by hand.
    static std::string HandMadeModel(const std::string& stem, const cls_Record& root,
                                     const std::vector<cls_Record>& others = {}) {
        const std::string path = tst_TempPath(stem);
        auto mdb = bas_Mdb::Create(path);
        // References are not resolved at this point, so a record may name a uid that is never
        // stored. Callers build the file outside the try block of ExpectRefused, so an exception
        // thrown here would fail the test instead of passing as a refusal.
        mdb->Store().PutEncoded(root.uid, root.typeId, root.version, root.Encode());
        for (const auto& r : others) mdb->Store().PutEncoded(r.uid, r.typeId, r.version, r.Encode());
        // The name has to be "model", the root that OpenAndRead loads. The local handle ends with
        // this function, before the caller opens the path again.
        mdb->Store().PutRoot({"model", root.typeId, root.uid});
        return path;
    }

    // A minimal node that the tests extend with one faulty attribute. The uid is the same on each
    // call, so a second node in one model needs a uid of its own.
    static cls_Record NodeRecord() {
        cls_Record r;
        r.uid = 1000;
        r.typeId = tst_Node::TypeId();
        r.version = 801;
        r.Set("id", cls_Value::MakeInt(3));
        return r;
    }
};

TEST_F(DamageTest, ForeignFilesAreRefusedAndLeftAlone) {
    const std::string text = tst_TempPath("foreign_text");
    tst_WriteFile(text, "solid body\n  facet normal 0 0 1\nendsolid\n");
    ExpectRefused(text, "is not a model database");
    // Create must refuse an existing foreign file too, rather than empty it. The bytes are
    // compared afterwards for that reason.
    EXPECT_THROW(bas_Mdb::Create(text), dbm_DatabaseException);
    EXPECT_EQ(tst_ReadFile(text), "solid body\n  facet normal 0 0 1\nendsolid\n");

    const std::string other = tst_TempPath("foreign_sqlite");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(other.c_str(), &db), SQLITE_OK);
    // The table has the same name as the store's own record table, so neither a valid SQLite file
    // nor that table name is enough to be accepted.
    sqlite3_exec(db, "CREATE TABLE records(x); INSERT INTO records VALUES (1);", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    const std::string before = tst_ReadFile(other);
    ExpectRefused(other, "is not a model database");
    EXPECT_THROW(bas_Mdb::Create(other), dbm_DatabaseException);
    EXPECT_EQ(tst_ReadFile(other), before);

    ExpectRefused(tst_TempPath("missing"), "does not exist");
}

TEST_F(DamageTest, TruncatedFilesAreRefused) {
    const std::string path = tst_TempPath("truncate_src");
    bas_Mdb::Create(path)->Save("model", *tst_MakeModel(40));
    const std::string bytes = tst_ReadFile(path);
    // Above 8192 bytes, half the file is more than 4096 and the last cut keeps more than 7192, so
    // the six lengths are distinct and each is a real truncation. Among them are an empty file and
    // the bare 100-byte SQLite header.
    ASSERT_GT(bytes.size(), 8192u);
    for (std::size_t keep : {std::size_t{0}, std::size_t{50}, std::size_t{100}, std::size_t{4096}, bytes.size() / 2,
                             bytes.size() - 1000}) {
        SCOPED_TRACE(keep);
        const std::string cut = tst_TempPath("truncated");
        tst_WriteFile(cut, bytes.substr(0, keep));
        EXPECT_THROW(OpenAndRead(cut), dbm_DatabaseException);
    }
}

TEST_F(DamageTest, ListsShorterThanTheirCountAndDanglingReferencesAreRefused) {
    cls_Record list;
    list.uid = 2000;
    list.typeId = cls_ListTypeId;
    list.Set(cls_CollectionField, cls_Value::MakeInt(54));
    // The count says five while three items follow.
    list.Set(cls_CountField, cls_Value::MakeUint(5));
    list.Set(cls_ItemsField, cls_Value::MakeList({cls_Value::MakeInt(1), cls_Value::MakeInt(2), cls_Value::MakeInt(3)}));
    cls_Record node = NodeRecord();
    node.Set("list", cls_Value::MakeRef(cls_ListTypeId, list.uid));
    ExpectRefused(HandMadeModel("shortlist", node, {list}), "count");

    cls_Record dangling = NodeRecord();
    dangling.Set("shared", cls_Value::MakeRef(tst_Node::TypeId(), 123456));
    ExpectRefused(HandMadeModel("dangling", dangling), "not stored");

    cls_Record wrongType = NodeRecord();
    cls_Record point;
    point.uid = 3000;
    point.typeId = tst_Point::TypeId();
    point.version = 800;
    // The reference and the stored record agree on the type, so the only thing wrong is that this
    // field expects a tst_Node.
    wrongType.Set("owned", cls_Value::MakeRef(tst_Point::TypeId(), point.uid));
    ExpectRefused(HandMadeModel("wrongtype", wrongType, {point}), "is expected");

    cls_Record wrongKind = NodeRecord();
    wrongKind.Set("id", cls_Value::MakeText("three"));
    ExpectRefused(HandMadeModel("wrongkind", wrongKind), "does not hold a number");

    cls_Record ownedTwice = NodeRecord();
    cls_Record child = NodeRecord();
    child.uid = 4000;
    cls_Record middle = NodeRecord();
    middle.uid = 4001;
    // Node 1000 owns 4001, which owns 4000 and shares 4002, and 4002 owns 4000 as well. That gives
    // 4000 two owners without any cycle, so the refusal has to come from tracking ownership.
    middle.Set("owned", cls_Value::MakeRef(tst_Node::TypeId(), child.uid));
    ownedTwice.Set("owned", cls_Value::MakeRef(tst_Node::TypeId(), middle.uid));
    middle.Set("shared", cls_Value::MakeRef(tst_Node::TypeId(), 4002));
    cls_Record sharedNode = NodeRecord();
    sharedNode.uid = 4002;
    sharedNode.Set("owned", cls_Value::MakeRef(tst_Node::TypeId(), child.uid));
    ExpectRefused(HandMadeModel("ownedtwice", ownedTwice, {child, middle, sharedNode}), "owned twice");

    cls_Record self = NodeRecord();
    // The root owns itself through its own uid 1000, the shortest possible cycle.
    self.Set("owned", cls_Value::MakeRef(tst_Node::TypeId(), self.uid));
    ExpectRefused(HandMadeModel("cycle", self), "refers back to itself");
}

// Records 5000 to 6499 each own the next one. The model in ALargeLoadChecksEveryRecordItReads,
// more than 550 levels deep, must still load, so the depth limit has to stay between the two.
TEST_F(DamageTest, ObjectsNestedTooDeeplyAreRefused) {
    std::vector<cls_Record> chain;
    for (int i = 0; i < 1500; ++i) {
        cls_Record r = NodeRecord();
        r.uid = 5000 + i;
        r.Set("owned", cls_Value::MakeRef(tst_Node::TypeId(), r.uid + 1));
        chain.push_back(r);
    }
    // The last record would point at 6500, which does not exist. Without this reference the depth
    // is the only fault left.
    chain.back().Erase("owned");
    const cls_Record root = chain.front();
    // The root is passed separately, so it is taken out of the others to be stored once.
    chain.erase(chain.begin());
    ExpectRefused(HandMadeModel("deep", root, chain), "nested too deeply");
}

TEST_F(DamageTest, MalformedRecordBytesAreRefused) {
    const cls_Record node = NodeRecord();
    const std::string good = node.Encode();
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The added attribute ends right after its length, so the claimed text runs past the end of
    // the buffer. The attribute count has to be raised as well, or the decoder could reject the
    // addition as trailing bytes without ever looking at the length.
    std::string longText = good;
    longText += std::string("\x04name\x06\xff\x01", 8);  // text claiming 255 bytes
    longText[2] = 2;                                      // two attributes
    const Case cases[] = {
        {"empty", ""},
        {"cut", good.substr(0, good.size() - 1)},
        {"bad magic", "X" + good.substr(1)},
        {"trailing", good + "z"},
        {"long text", longText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The three leading numbers are arbitrary. The unaltered bytes decode with the same
        // numbers below, so a refusal here is due to the bytes.
        EXPECT_THROW(cls_Record::Decode(1, 2, 3, c.bytes.data(), c.bytes.size()), dbm_DatabaseException);
    }
    EXPECT_NO_THROW(cls_Record::Decode(1, 2, 3, good.data(), good.size()));
}

// A load of many records reads the file in one pass part-way through: every record it reads
// from there on is checked as before, large records included, and a later load sees a later save.
TEST_F(DamageTest, ALargeLoadChecksEveryRecordItReads) {
    // The chain of children (two records each) is read first, then the points and the blob.
    auto model = tst_MakeModel(600);
    // These pointers stay usable because the model keeps owning the nodes. One of them is used
    // below to change a node deep in the chain.
    std::vector<tst_Node*> chain;
    for (tst_Node* n = model->owned.get(); n; n = n->owned.get()) chain.push_back(n);
    for (int i = 0; i < 2000; ++i) model->points.Items().emplace_back(i, -i, 0.5 * i);
    const std::uint64_t late = model->points.Items()[1500].uid.Value();   // read well past the first 1 024
    model->blob = std::string(100000, 'b');   // a large record, read on its own
    const std::uint64_t large = model->blobUid.Value();
    const std::string path = tst_TempPath("large_src");
    bas_Mdb::Create(path)->Save("model", *model);
    // This handle stays open while another one saves, so that its second load can show whether it
    // still serves records from its first.
    auto mdb = bas_Mdb::Open(path);
    {
        std::unique_ptr<tst_Node> read(mdb->LoadRoot<tst_Node>("model"));
        ASSERT_NE(read, nullptr);
        EXPECT_TRUE(tst_SameNode(*model, *read));
    }
    // The same objects are saved again with one value changed, so a load that mixed old and new
    // records would differ from the model.
    chain[550]->value = -7.0;
    bas_Mdb::Open(path)->Save("model", *model);
    {
        std::unique_ptr<tst_Node> read(mdb->LoadRoot<tst_Node>("model"));
        ASSERT_NE(read, nullptr);
        EXPECT_TRUE(tst_SameNode(*model, *read));
    }
    // The handle is released before the file's raw bytes are copied.
    mdb.reset();

    const std::string original = tst_ReadFile(path);
    struct Case {
        const char* sql;
        std::uint64_t uid;
        const char* error;
    };
    // The first three cases spoil one column of a point's row. The checksum also covers the type,
    // so a type of -1 would fail that too: the expected message shows that the header is checked
    // first. Deleting the row leaves the reference to it in place. The last case repeats the
    // checksum fault on the large record, which is read by a different path.
    const Case cases[] = {
        {"UPDATE records SET crc = crc + 1 WHERE uid = ?1", late, "fails its checksum"},
        {"UPDATE records SET type = -1 WHERE uid = ?1", late, "has an invalid header"},
        {"UPDATE records SET data = 'text' WHERE uid = ?1", late, "has an invalid header"},
        {"DELETE FROM records WHERE uid = ?1", late, "which is not stored"},
        {"UPDATE records SET crc = crc + 1 WHERE uid = ?1", large, "fails its checksum"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        const std::string damaged = tst_TempPath("large_damaged");
        // Each case starts from a fresh copy, so faults do not add up.
        tst_WriteFile(damaged, original);
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(damaged.c_str(), &db), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, c.sql, -1, &st, nullptr), SQLITE_OK);
        // SQLite integers are signed 64-bit, so the uid is bound as the signed value with the same
        // bits.
        sqlite3_bind_int64(st, 1, static_cast<sqlite3_int64>(c.uid));
        EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
        // The statement has to be finalized first, since sqlite3_close refuses to close a
        // connection that still has one.
        sqlite3_finalize(st);
        // Exactly one changed row proves that the uid was found. With no row hit, the file would
        // be undamaged and the case would test nothing.
        EXPECT_EQ(sqlite3_changes(db), 1);
        sqlite3_close(db);
        ExpectRefused(damaged, c.error);
    }
}

TEST_F(DamageTest, MutatedFilesAreRefusedOrReadIntact) {
    const auto model = tst_MakeModel(12);
    const std::string path = tst_TempPath("fuzz_src");
    bas_Mdb::Create(path)->Save("model", *model);
    const std::string original = tst_ReadFile(path);

    // The seed is fixed and the generator's sequence is set by the C++ standard, so a failing
    // iteration number can be reproduced.
    std::mt19937 rng(20261217);
    int refused = 0, intact = 0;
    const std::string mutated = tst_TempPath("fuzz");
    for (int iteration = 0; iteration < 300; ++iteration) {
        std::string bytes = original;
        // The kinds take turns, which gives 100 iterations of each.
        const int kind = iteration % 3;
        if (kind == 0) {  // a few random bytes anywhere
            const int n = 1 + static_cast<int>(rng() % 8);
            for (int i = 0; i < n; ++i) bytes[rng() % bytes.size()] = static_cast<char>(rng());
        } else if (kind == 1) {  // bytes inside the records' page area, past the file header
            // The offset runs from 100 to the last byte, and the exclusive-or flips a single bit,
            // so the byte does change.
            const std::size_t at = 100 + rng() % (bytes.size() - 100);
            bytes[at] = static_cast<char>(bytes[at] ^ (1 << (rng() % 8)));
        } else {  // truncation plus a flipped byte
            // The new length is between 100 and one byte less than the original, so something is
            // cut off each time. The flipped byte may then fall anywhere in the rest, the header
            // included.
            bytes.resize(100 + rng() % (bytes.size() - 100));
            bytes[rng() % bytes.size()] ^= 0x5A;
        }
        // A journal left over from an earlier round could be rolled back into the new file when it
        // is opened, which would alter the bytes under test.
        std::filesystem::remove(mutated + "-journal");
        tst_WriteFile(mutated, bytes);
        try {
            auto read = OpenAndRead(mutated);
            ASSERT_NE(read, nullptr) << "iteration " << iteration;
            // Damage may land where it does no harm, so a successful load is allowed, but only if
            // the model is unchanged. A load that quietly returns different data is the failure
            // this test looks for.
            ASSERT_TRUE(tst_SameNode(*model, *read)) << "iteration " << iteration << " read a changed model";
            ++intact;
        } catch (const dbm_DatabaseException&) {
            ++refused;
        }
    }
    EXPECT_EQ(refused + intact, 300);
    // Each kind has only 100 iterations, so more than 100 refusals means that at least two kinds
    // of damage were detected.
    EXPECT_GT(refused, 100);
    RecordProperty("refused", refused);
    RecordProperty("intact", intact);
}

}  // namespace

namespace {

// The record checksum is CRC-32 over the header (uid, type and version, little-endian) and the
// attribute bytes: files written before must keep passing it. Computed here one bit at a time,
// for every length around the eight-byte steps and at unaligned starts.
std::uint32_t BitwiseCrc(const std::vector<unsigned char>& bytes) {
    // The register starts with all bits set and is inverted at the end, so empty input gives 0.
    // Bits leave at the low end, which is why the polynomial is in its reflected form.
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        crc ^= b;
        for (int k = 0; k < 8; ++k) crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    return crc ^ 0xFFFFFFFFu;
}

TEST(RecordChecksum, IsCrc32OfHeaderAndBytesForEveryLengthAndAlignment) {
    std::mt19937 rng(7);
    std::vector<unsigned char> buffer(80);
    for (auto& b : buffer) b = static_cast<unsigned char>(rng());
    // The eight bytes all differ and the top bit is set, so a wrong byte order or a sign extension
    // would change the result.
    const std::uint64_t uid = 0x8123456789ABCDEFull;
    const std::uint32_t type = 0x7F400001u, version = 3;
    for (std::size_t start = 0; start < 8; ++start) {
        // Lengths run from 0 to what is left after the start, such as 0 to 73 for start 7. That
        // makes 620 combinations, covering empty input and each remainder of a division by eight.
        for (std::size_t n = 0; start + n <= buffer.size(); ++n) {
            std::vector<unsigned char> all;
            // The lowest byte goes first: 0xEF for i = 0 and 0x81 for i = 7. Building the header
            // by shifts keeps the reference independent of the machine's byte order.
            for (int i = 0; i < 8; ++i) all.push_back(static_cast<unsigned char>(uid >> (8 * i)));
            for (int i = 0; i < 4; ++i) all.push_back(static_cast<unsigned char>(type >> (8 * i)));
            for (int i = 0; i < 4; ++i) all.push_back(static_cast<unsigned char>(version >> (8 * i)));
            all.insert(all.end(), buffer.begin() + static_cast<std::ptrdiff_t>(start),
                       buffer.begin() + static_cast<std::ptrdiff_t>(start + n));
            ASSERT_EQ(cls_Record::Checksum(uid, type, version, buffer.data() + start, n), BitwiseCrc(all))
                << "start " << start << ", length " << n;
        }
    }
    // The reference itself gives the standard CRC-32 check value.
    const std::string check = "123456789";
    EXPECT_EQ(BitwiseCrc(std::vector<unsigned char>(check.begin(), check.end())), 0xCBF43926u);
}

}  // namespace

}  // namespace CAE_TEST_FILE
