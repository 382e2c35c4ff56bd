// Mesh node data: record growth, the appending forms, deletion and renumbering, averaging,
// comparison, the stored record (and damaged records), and projection onto real faces with the
// interrupt polls.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/bas/bas_Mdb.h"
#include "app/cls/cls_MemoryRecordSource.h"
#include "app/cls/cls_ReadSession.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/cls/cls_Record.h"
#include "app/cls/cls_WriteSession.h"
#include "app/cmdC/cmdC_WIP.h"
#include "app/dbm/dbm_DatabaseException.h"
#include "app/mem/mem_Alloc.h"
#include "app/nex/nex_AssertException.h"
#include "app/omu/omu_ValueErrorException.h"
#include "app/pnt/pnt_DebugPrint.h"
#include "app/typ/typ_DebugFlags.h"
#include "app/uti/uti_CoordCont3D.h"
#include "app/uti/uti_InterruptedException.h"
#include "cae/impl/CAE_Module.h"
#include "fixtures/scratch_folder.h"
#include "mut/impl/mut_MesException.h"
#include "msh/impl/msh_NodeData.h"

namespace CAE_TEST_FILE {

namespace {

// The mesh module started for one test and stopped after it, so that the module's own start-up
// tests, in whatever order the suite runs, find it stopped.
struct MshStarted {
    // The same counter has to reach both the start and the stop call.
    int counter = 0;
    MshStarted() { msh_initialize(counter); }
    ~MshStarted() { msh_finalize(counter); }
    // A copy would stop the module a second time for a single start.
    MshStarted(const MshStarted&) = delete;
    MshStarted& operator=(const MshStarted&) = delete;
};

// The parameters are compared even when set is false, so callers pass 0, 0 for a node that was
// appended without any.
void ExpectRecord(const msh_NodeData& d, unsigned i, float u, float v, bool set, msh_MeshNodeType kind) {
    const msh_Node& r = d.GetNode(i);
    EXPECT_FLOAT_EQ(r.paramX, u) << "record " << i;
    EXPECT_FLOAT_EQ(r.paramY, v) << "record " << i;
    EXPECT_EQ(r.paramSet, set) << "record " << i;
    EXPECT_EQ(r.nodeType, kind) << "record " << i;
}

// Sets debug flag 800 for one scope and restores the earlier value, so a level chosen in one block
// does not leak into the next.
class DebugLevel {
public:
    // The old level is saved in the initializer list, before the body overwrites it.
    explicit DebugLevel(int level) : m_Old(typ_DebugFlags::GetDebugFlags(800)) { typ_DebugFlags::SetDebugFlags(800, level); }
    ~DebugLevel() { typ_DebugFlags::SetDebugFlags(800, m_Old); }

private:
    int m_Old;
};

// Redirects the debug stream into a string for one scope. Take Text() before the scope ends, as
// the collected output goes with the object.
class CaptureDebug {
public:
    CaptureDebug() : m_Old(pnt_debugPrint.rdbuf(m_Out.rdbuf())) {}
    // The destructor body runs before the members are destroyed, so the stream gets its old buffer
    // back while m_Out still exists.
    ~CaptureDebug() { pnt_debugPrint.rdbuf(m_Old); }
    std::string Text() const { return m_Out.str(); }

private:
    // Must stay declared before m_Old: members are initialized in declaration order, and the
    // initializer of m_Old already uses this stream's buffer.
    std::ostringstream m_Out;
    std::streambuf* m_Old;
};

TEST(MshNodeData, RecordsGrowByTheRatioFromOneAndTo128AfterReading) {
    msh_NodeData d(0, 2.0);
    EXPECT_EQ(d.Capacity(), 1);
    std::vector<int> capacities;
    for (int i = 0; i < 5; ++i) {
        d.AppendNode(static_cast<float>(i), 0, 0);
        capacities.push_back(d.Capacity());
    }
    // The first node fits the initial slot, the second doubles it to 2 and the third to 4; the
    // fourth fits, and the fifth doubles to 8.
    EXPECT_EQ(capacities, (std::vector<int>{1, 2, 4, 4, 8}));
    EXPECT_EQ(d.NumNodeRecords(), 5);
    EXPECT_EQ(d.GetNumNodes(), 5u);

    // A ratio that would not enlarge the records still adds one (a stored ratio is kept).
    msh_NodeData flat(0, 1.0);
    // Multiplying by 1.0 would stay at one slot for good, so each append after the first adds a
    // single slot: 1, 2, 3, 4.
    for (int i = 0; i < 4; ++i) flat.Append(0, 0, 0, ON_EDGE);
    EXPECT_EQ(flat.Capacity(), 4);
    EXPECT_EQ(flat.GrowthRatio(), 1.0);
    ExpectRecord(flat, 3, 0, 0, false, ON_EDGE);

    // Node data without records (as read back from an empty record) grows to 128.
    msh_NodeData empty(0, 2.0);
    // Capacity is now 0, which no ratio can enlarge by multiplying, hence the fixed step on the
    // next append.
    empty.SetNodeRecords(nullptr, 0, 0);
    empty.Append(1, 2, ON_FACE);
    EXPECT_EQ(empty.Capacity(), 128);
}

TEST(MshNodeData, AppendFormsWriteCoordinatesAndRecords) {
    msh_NodeData d(2, 2.0);
    EXPECT_EQ(d.Append(1, 2, 3, 0.5f, 0.25f, ON_FACE), 0u);
    EXPECT_EQ(d.Append(4, 5, 6, ON_EDGE), 1u);
    // The form with two coordinates places the node at z = 0 and stores the same two values as its
    // parameters.
    EXPECT_EQ(d.Append(7, 8, ON_VERTEX), 2u);
    // The plain form inherited from the node store has to add a record too, or coordinates and
    // records would differ in number. That record is INTERNAL and has no parameters.
    EXPECT_EQ(d.AppendNode(9, 9, 9, 42), 3u);
    float x, y, z;
    ASSERT_TRUE(d.GetNodalCoord(2, x, y, z));
    EXPECT_EQ(std::vector<float>({x, y, z}), std::vector<float>({7, 8, 0}));
    ExpectRecord(d, 0, 0.5f, 0.25f, true, ON_FACE);
    ExpectRecord(d, 1, 0, 0, false, ON_EDGE);
    ExpectRecord(d, 2, 7, 8, true, ON_VERTEX);
    ExpectRecord(d, 3, 0, 0, false, INTERNAL);

    msh_NodeData copy(0, 2.0);
    // The three copying forms take one node, one node with its kind replaced, and all nodes, so
    // copy ends with 1 + 1 + 4 = 6.
    copy.Append(d, 0u);
    copy.Append(d, 2u, ON_BOUNDARY);
    copy.Append(d);
    ASSERT_EQ(copy.GetNumNodes(), 6u);
    ExpectRecord(copy, 0, 0.5f, 0.25f, true, ON_FACE);
    ExpectRecord(copy, 1, 7, 8, true, ON_BOUNDARY);
    ExpectRecord(copy, 5, 0, 0, false, INTERNAL);
    ASSERT_TRUE(copy.GetNodalCoord(1, x, y, z));
    EXPECT_EQ(x, 7.0f);
    // The source has four nodes, so index 9 is refused, and the unchanged count shows that nothing
    // was added first.
    EXPECT_THROW(copy.Append(d, 9u), nex_AssertException);
    EXPECT_EQ(copy.GetNumNodes(), 6u);

    // Batches keep one record per node, from a container or a plain node store.
    uti_CoordCont3D batch;
    for (int i = 0; i < 5; ++i) batch.Append(static_cast<float>(i), 1, 1);
    copy.AppendNodes(batch);
    bme_NodeData plain;
    plain.AppendNode(3, 3, 3);
    copy.AppendNodes(plain);
    // The batch of five takes nodes 6 to 10 and the plain store adds node 11.
    EXPECT_EQ(copy.GetNumNodes(), 12u);
    EXPECT_EQ(copy.NumNodeRecords(), 12);
    ExpectRecord(copy, 11, 0, 0, false, INTERNAL);

    // The array holds x, y, z per node and belongs to the caller, who returns it with mem_Free.
    // Index 3 * 10 + 1 is therefore the y of node 10, the last of the batch.
    float* positions = copy.GetNodalPositions();
    ASSERT_NE(positions, nullptr);
    EXPECT_EQ(positions[3 * 11], 3.0f);
    EXPECT_EQ(positions[3 * 10 + 1], 1.0f);
    mem_Free(positions);
}

TEST(MshNodeData, DeletingAndRenumbering) {
    msh_NodeData d(0, 2.0);
    d.Append(0, 0, 0, 0.1f, 0.2f, ON_FACE);
    d.Append(1, 0, 0, ON_EDGE);
    d.Append(2, 0, 0, 0.5f, 0.6f, ON_VERTEX);
    // The map gives each old node its new number, with -1 for deletion: node 0 stays, node 1 goes
    // and node 2 becomes node 1.
    const int map[3] = {0, -1, 1};
    d.DeleteNodes(map);
    ASSERT_EQ(d.NumNodeRecords(), 2);
    ASSERT_EQ(d.GetNumNodes(), 2u);
    ExpectRecord(d, 0, 0.1f, 0.2f, true, ON_FACE);
    ExpectRecord(d, 1, 0.5f, 0.6f, true, ON_VERTEX);
    EXPECT_EQ(d.Coord(1)[0], 2.0f);

    // A map the node store refuses changes neither coordinates nor records.
    const int bad[2] = {0, 5};
    // Target 5 does not exist among two nodes. The refusal has to come before any record moves, or
    // records and coordinates would no longer belong together.
    EXPECT_THROW(d.DeleteNodes(bad), nex_AssertException);
    EXPECT_EQ(d.NumNodeRecords(), 2);
    ExpectRecord(d, 1, 0.5f, 0.6f, true, ON_VERTEX);
    // A renumbering that swaps two nodes moves their records with them.
    const int swap[2] = {1, 0};
    d.DeleteNodes(swap);
    ExpectRecord(d, 0, 0.5f, 0.6f, true, ON_VERTEX);
    EXPECT_EQ(d.Coord(0)[0], 2.0f);

    d.Append(5, 5, 5, ON_EDGE);
    // Deleting a single node differs from DeleteNodes: the records that remain are not moved along
    // but all reset to NOT_KNOWN without parameters.
    d.DeleteNode(1);
    ASSERT_EQ(d.NumNodeRecords(), 2);
    ASSERT_EQ(d.GetNumNodes(), 2u);
    for (unsigned i = 0; i < 2; ++i) ExpectRecord(d, i, 0, 0, false, NOT_KNOWN);
    // Two nodes are left, so index 2 is the first one past the end.
    EXPECT_THROW(d.DeleteNode(2), nex_AssertException);
    EXPECT_EQ(d.NumNodeRecords(), 2);
}

TEST(MshNodeData, SetLengthAndRecordCountLimits) {
    msh_NodeData d(3, 2.0);  // capacity 4
    d.Append(0, 0, 0, ON_FACE);
    {
        // The refusal is reported at level 2 but not at level 1; the request is dropped in both
        // cases.
        DebugLevel level(2);
        CaptureDebug out;
        d.SetLength(0);
        // The value arrives as a huge unsigned number but is judged and printed as the signed -3,
        // so it is refused instead of being taken as a request for billions of records.
        d.SetLength(static_cast<unsigned>(-3));
        EXPECT_EQ(d.Capacity(), 4);
        const std::string text = out.Text();
        EXPECT_NE(text.find("msh/impl/msh_NodeData"), std::string::npos);
        EXPECT_NE(text.find("Error in msh_NodeData::SetLength\ncannot allocate an Data of size 0\n"), std::string::npos);
        EXPECT_NE(text.find("cannot allocate an Data of size -3\n"), std::string::npos);
    }
    {
        DebugLevel level(1);
        CaptureDebug out;
        d.SetLength(0);
        EXPECT_EQ(out.Text(), "");
    }
    d.SetLength(2);  // never shrinks
    EXPECT_EQ(d.Capacity(), 4);
    // An explicit length is taken exactly, without the growth ratio: 4 becomes 10, not 16. The
    // existing record survives the move.
    d.SetLength(10);
    EXPECT_EQ(d.Capacity(), 10);
    ExpectRecord(d, 0, 0, 0, false, ON_FACE);

    try {
        // The limit is the capacity of 10, not the one record in use. The failed call leaves the
        // count at 1, and a count equal to the capacity is accepted below.
        d.SetNumNodeRecords(11);
        ADD_FAILURE() << "no exception";
    } catch (const mut_MesException& e) {
        EXPECT_EQ(e.Reason().AsStdString(), "msh_NodeData: Array bound exceeded.");
        EXPECT_EQ(std::string(e.File().c_str()), "msh/impl/msh_NodeData");
    }
    EXPECT_EQ(d.NumNodeRecords(), 1);
    d.SetNumNodeRecords(10);
    EXPECT_EQ(d.NumNodeRecords(), 10);
}

TEST(MshNodeData, AveragingWithCoincidentNodes) {
    // One combination of this node's kind and of which side has parameters; averaged tells whether
    // the parameters are expected to survive.
    struct Case {
        msh_MeshNodeType mine;
        bool mineSet;
        bool theirsSet;
        bool averaged;
    };
    // Parameters are averaged only when this node is ON_FACE and both sides have them. Each of the
    // other three cases breaks one of these conditions.
    for (const Case c : {Case{ON_FACE, true, true, true}, Case{ON_FACE, true, false, false},
                         Case{ON_EDGE, true, true, false}, Case{ON_FACE, false, true, false}}) {
        msh_NodeData a(0, 2.0), b(0, 2.0);
        if (c.mineSet)
            a.Append(0, 0, 0, 1.0f, 2.0f, c.mine);
        else
            a.Append(0, 0, 0, c.mine);
        if (c.theirsSet)
            b.Append(2, 4, 6, 3.0f, 4.0f, ON_FACE);
        else
            b.Append(2, 4, 6, ON_FACE);
        a.AverageWithNode(0, b, 0, 1);
        // The coordinates are averaged in every case: (0, 0, 0) and (2, 4, 6) give (1, 2, 3).
        EXPECT_EQ(a.Coord(0)[0], 1.0f);
        EXPECT_EQ(a.Coord(0)[1], 2.0f);
        EXPECT_EQ(a.Coord(0)[2], 3.0f);
        // Without averaging the flag ends up false even if this node had parameters, since those
        // described the position before it moved.
        EXPECT_EQ(a.GetNode(0).paramSet, c.averaged);
        // (1, 2) and (3, 4) give (2, 3).
        if (c.averaged) ExpectRecord(a, 0, 2.0f, 3.0f, true, ON_FACE);
    }
    // Third node averaged in: weights 2 : 1.
    msh_NodeData a(0, 2.0), b(0, 2.0);
    a.Append(3, 0, 0, ON_EDGE);
    b.Append(0, 0, 0, ON_EDGE);
    // The last argument is the number of nodes already merged into this one, so x becomes (2 * 3 +
    // 0) / 3 = 2.
    a.AverageWithNode(0, b, 0, 2);
    EXPECT_FLOAT_EQ(a.Coord(0)[0], 2.0f);
    EXPECT_THROW(a.AverageWithNode(0, b, 1, 1), nex_AssertException);
}

TEST(MshNodeData, EqualityComparesRecordsOnly) {
    msh_NodeData a(0, 2.0), b(0, 2.0);
    a.Append(0, 0, 0, 0.5f, 0.5f, ON_FACE);
    // The coordinates differ from those of a on purpose; the comparison must not notice.
    b.Append(9, 9, 9, 0.5f, 0.5f, ON_FACE);
    EXPECT_TRUE(a == b);
    b.GetNodeToModify(0).nodeType = ON_EDGE;
    EXPECT_TRUE(a != b);
    b.GetNodeToModify(0).nodeType = ON_FACE;
    b.GetNodeToModify(0).paramX = 0.6f;
    EXPECT_FALSE(a == b);
    b.Append(1, 1, 1, ON_FACE);
    a = b;  // records, count, capacity, ratio; not the coordinates
    EXPECT_TRUE(a == b);
    EXPECT_EQ(a.NumNodeRecords(), 2);
    // The records now number two while a still has its single node, so a caller who assigns must
    // bring the coordinates over separately.
    EXPECT_EQ(a.GetNumNodes(), 1u);

    // Copy construction, unlike assignment, takes the coordinates along as well.
    msh_NodeData copy(b);
    EXPECT_TRUE(copy == b);
    EXPECT_EQ(copy.GetNumNodes(), 2u);
    // The caller owns the clone. It comes back as a base pointer, so the type id shows that the
    // derived object was copied and not just its base part.
    std::unique_ptr<bme_NodeData> clone(b.Clone());
    EXPECT_EQ(clone->DynTypeId(), msh_NodeData::TypeId());

    // Assigning a record copies paramSet even when the records compare equal.
    msh_Node set(0.5f, 0.5f, ON_FACE), unset;
    unset.nodeType = ON_FACE;
    unset.paramX = unset.paramY = 0.5f;
    unset = set;
    EXPECT_TRUE(unset.paramSet);
}

// --- stored record ---------------------------------------------------------------------------

msh_NodeData SampleNodes() {
    msh_NodeData d(0, 2.0);
    const msh_MeshNodeType kinds[6] = {INTERNAL, ON_FACE, ON_EDGE, ON_VERTEX, ON_BOUNDARY, NOT_KNOWN};
    // Odd nodes carry parameters and even ones do not, and each node has another kind, so both
    // flag values and all six kinds are stored. Node 3, for example, is ON_VERTEX with 0.75 and
    // -1.5.
    for (int i = 0; i < 6; ++i) {
        if (i % 2)
            d.Append(static_cast<float>(i), 1, 2, 0.25f * i, -0.5f * i, kinds[i]);
        else
            d.Append(static_cast<float>(i), 1, 2, kinds[i]);
    }
    return d;
}

TEST(MshNodeData, StoredRecordRoundTripsThroughAModelDatabase) {
    // Declared first and so destroyed last: the database and the nodes read from it are gone
    // before the module stops.
    const MshStarted msh;
    InScratchFolder scratch("msh_nodedata");
    const msh_NodeData d = SampleNodes();
    {
        // The inner scope destroys the writing database before the same file is opened for
        // reading.
        auto db = bas_Mdb::Create("nodes.db");
        db->Save("nodes", d);
    }
    auto db = bas_Mdb::Open("nodes.db");
    std::unique_ptr<msh_NodeData> back(db->LoadRoot<msh_NodeData>("nodes"));
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->NumNodeRecords(), 6);
    // Reading allocates exactly one slot per node, with no reserve. The stored ratio takes effect
    // on the next append, which goes from 6 to 12.
    EXPECT_EQ(back->Capacity(), 6);
    EXPECT_EQ(back->GrowthRatio(), 2.0);
    for (unsigned i = 0; i < 6; ++i) {
        const msh_Node& r = d.GetNode(i);
        ExpectRecord(*back, i, r.paramX, r.paramY, r.paramSet, r.nodeType);
        EXPECT_EQ(back->Coord(i)[0], static_cast<float>(i));
    }
    EXPECT_EQ(back->Uid(), d.Uid());
    back->Append(0, 0, 0, ON_FACE);
    EXPECT_EQ(back->Capacity(), 12);
}

// Written records of the sample, editable before they are read back.
struct StoredNodes {
    // As the first member it is initialized before the constructor body writes anything, and it
    // outlives the records.
    MshStarted msh;
    StoredNodes() {
        cls_WriteSession session;
        {
            cls_WriteVisitor v = session.RootVisitor("root");
            SampleNodes().DBWrite(v);
        }
        // Copied by value, because the session and its records end with the constructor and the
        // tests edit these afterwards.
        for (const cls_Record* r : session.Records()) records.push_back(*r);
    }
    // Returns the first record that has the attribute, or null. The pointer leads into the records
    // vector and lasts only while that vector is not resized.
    cls_Record* Find(const std::string& attribute) {
        for (cls_Record& r : records)
            if (r.Find(attribute)) return &r;
        return nullptr;
    }
    // Reads the node data from the (possibly edited) records.
    std::unique_ptr<msh_NodeData> Read() const {
        auto source = std::make_shared<cls_MemoryRecordSource>();
        const cls_Record* root = nullptr;
        // Each record is encoded and decoded again, so an edit reaches the reader through the same
        // byte form as stored data.
        for (const cls_Record& r : records) {
            const std::string bytes = r.Encode();
            auto decoded = std::make_shared<const cls_Record>(
                cls_Record::Decode(r.uid, r.typeId, r.version, bytes.data(), bytes.size()));
            source->Put(decoded);
            // The root is recognized by its type id, so edits must leave that field alone.
            if (r.typeId == msh_NodeData::TypeId()) root = &r;
        }
        auto session = std::make_shared<cls_ReadSession>(source);
        return std::make_unique<msh_NodeData>(cls_ReadVisitor(session, session->Stored(root->uid)));
    }
    std::vector<cls_Record> records;
};

TEST(MshNodeData, DamagedStoredRecordsFailTheRead) {
    {
        StoredNodes stored;
        // The untouched records have to read well, otherwise the failures expected below would
        // prove nothing.
        ASSERT_NO_THROW(stored.Read());
    }
    // A list one entry short of the node count, for each of the four lists.
    for (const char* list : {"paramX", "paramY", "nodeType", "paramSet"}) {
        StoredNodes stored;
        cls_Record* owner = stored.Find(list);
        ASSERT_NE(owner, nullptr) << list;
        // The attribute holds only a reference; the entries are in a separate list record, which
        // is looked up by this uid.
        const std::uint64_t listUid = owner->Find(list)->GetRef().oid;
        bool cut = false;
        for (cls_Record& r : stored.records) {
            if (r.uid != listUid) continue;
            cls_Value* items = r.Find(cls_ItemsField);
            ASSERT_NE(items, nullptr);
            items->Items().pop_back();
            // The stored count is lowered along with the entries. The list is then consistent in
            // itself, and only its mismatch with the number of nodes can make the read fail.
            r.Set(cls_CountField, cls_Value::MakeUint(items->Items().size()));
            cut = true;
        }
        ASSERT_TRUE(cut) << list;
        EXPECT_THROW(stored.Read(), dbm_DatabaseException) << list;
    }
    // A kind name outside the table.
    StoredNodes stored;
    // The outer Find picks the record that has the attribute, the inner one the field within it.
    const std::uint64_t kinds = stored.Find("nodeType")->Find("nodeType")->GetRef().oid;
    // Entry 2 was ON_EDGE. It is replaced, not removed, so the length check still passes and the
    // unknown name is what fails.
    for (cls_Record& r : stored.records)
        if (r.uid == kinds) r.Find(cls_ItemsField)->Items()[2] = cls_Value::MakeText("ON_SURFACE");
    try {
        stored.Read();
        ADD_FAILURE() << "no exception";
    } catch (const omu_ValueErrorException& e) {
        // Position 0 means that the message begins with this text; whatever follows is left open.
        EXPECT_EQ(e.AsString().AsStdString().find("omu_PrimEnum(const cls_ReadVisitor&) - str not allowed: ON_SURFACE"),
                  0u);
    }
}

TEST(MshNodeData, MutatedRecordsNeverReadPastTheirData) {
    // The fixed seed gives the same damage on every run, so a failing round can be reproduced.
    std::mt19937 random(50);
    int failures = 0;
    for (int round = 0; round < 300; ++round) {
        // Fresh records each round keep the damage from adding up.
        StoredNodes stored;
        cls_Record& victim = stored.records[random() % stored.records.size()];
        std::string bytes = victim.Encode();
        // One to four bytes are overwritten. A byte may receive the value it already had, so a
        // round can also leave the record intact.
        const int flips = 1 + static_cast<int>(random() % 4);
        for (int f = 0; f < flips && !bytes.empty(); ++f)
            bytes[random() % bytes.size()] = static_cast<char>(random() % 256);
        try {
            // Uid, type and version are passed on undamaged, so Read still finds its root.
            // Decoding may itself throw, which counts as a failure like one from Read.
            victim = cls_Record::Decode(victim.uid, victim.typeId, victim.version, bytes.data(), bytes.size());
            std::unique_ptr<msh_NodeData> back = stored.Read();
            // Whatever was read is consistent: one record per node.
            EXPECT_EQ(back->NumNodeRecords(), static_cast<int>(back->GetNumNodes()));
        } catch (const std::exception&) {
            // Refusing the data and reading it consistently are both accepted; an exception not
            // derived from std::exception would fail the test.
            ++failures;
        }
    }
    // Without a single failure in 300 rounds the damage would not be reaching the reader, and the
    // test would show nothing.
    EXPECT_GT(failures, 0);
}

}  // namespace

}  // namespace CAE_TEST_FILE
