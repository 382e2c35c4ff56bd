// Sketch vertices: the owner table and its ordinals, the use protocol, copies, and the stored
// record through a model database file (with damaged records).
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <random>
#include <unordered_map>

#include "app/bas/bas_Mdb.h"
#include "app/cls/cls_MemoryRecordSource.h"
#include "app/cls/cls_ReadSession.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_Record.h"
#include "app/dbm/dbm_DatabaseException.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/omu/omu_ValueErrorException.h"
#include "cae/impl/CAE_Module.h"
#include "geu/impl/geu_EdgeDescriptor.h"
#include "geu/impl/geu_VtxDescriptor.h"
#include "ske_test_support.h"

namespace CAE_TEST_FILE {

namespace {

using namespace ske_test;

// Three lines with distinct ids to own entries.
struct Owners {
    // The points come before the lines because members are built in declaration order and each
    // line takes their addresses. All three lines run between the same two points, so only their
    // ids tell them apart.
    gsl_Point a{0, 0, 0}, b{1, 0, 0};
    ske_Line l1{&a, &b}, l2{&a, &b}, l3{&a, &b};
    Owners() {
        l1.SetID(11);
        l2.SetID(12);
        l3.SetID(13);
    }
};

// The growth check runs before the new use is added: with count 1 and capacity 1 the table goes to
// 2, with count 2 and capacity 2 to 4, and with count 3 and capacity 4 to 8, although one entry
// was still free.
TEST(SkeVertex, TheOwnerTableDoublesWhenUseCountPlusOneReachesItsCapacity) {
    ske_SkVertex v(P(1, 2), -1);
    EXPECT_EQ(v.UseCount(), 1);
    EXPECT_EQ(v.Capacity(), 1);
    EXPECT_EQ(v.Owner(1), nullptr);
    EXPECT_EQ(v.HandleType(1), -1);
    // The call returns the vertex itself, which lets later tests chain several uses in one
    // expression.
    EXPECT_EQ(v.UseCountIncr(-2), &v);
    EXPECT_EQ(v.UseCount(), 2);
    EXPECT_EQ(v.Capacity(), 2);
    v.UseCountIncr(-1);
    v.UseCountIncr(-2);
    EXPECT_EQ(v.UseCount(), 4);
    EXPECT_EQ(v.Capacity(), 8);
    EXPECT_EQ(v.HandleType(0), -2);  // ordinal 0: the last entry
}

TEST(SkeVertex, SetOwnerFillsTheFirstFreeEntryOrOverwritesTheLast) {
    Owners o;
    ske_SkVertex v(P(0, 0), -1);
    v.UseCountIncr(-2);
    // Ordinal 0 asks for the first entry without an owner, so l1 lands in entry 1 and l2 in entry
    // 2. The handle type already held by that entry decides which handle of the line is set.
    v.SetOwner(&o.l1, 0);
    v.SetOwner(&o.l2, 0);
    EXPECT_EQ(v.Owner(1), &o.l1);
    EXPECT_EQ(v.Owner(2), &o.l2);
    EXPECT_EQ(o.l1.GetHandle1st(), &v);  // handle type -1
    EXPECT_EQ(o.l2.GetHandle2nd(), &v);  // handle type -2
    v.SetOwner(&o.l3, 0);                // every entry owned: the last one
    EXPECT_EQ(v.Owner(2), &o.l3);
    EXPECT_EQ(v.GetOwnerId(2), 13u);
    EXPECT_EQ(v.Owner(1), &o.l1);
    // Entry 2 now belongs to l3, so l2 no longer counts as an owner, while the handle type -2
    // stays with the entry and is reported for l3.
    EXPECT_EQ(v.HandleType(&o.l2), ske_SkVertex::kNotOwner);
    EXPECT_EQ(v.HandleType(&o.l3), -2);
}

TEST(SkeVertex, OrdinalsOutsideTheTableGiveNothing) {
    Owners o;
    ske_SkVertex v(P(0, 0), -1);
    v.SetOwner(&o.l1, 1);
    EXPECT_EQ(v.Owner(2), nullptr);
    EXPECT_EQ(v.Owner(-1), nullptr);
    EXPECT_EQ(v.GetOwnerId(2), 0u);
    EXPECT_EQ(v.Owner(0), &o.l1);
    // Removing the only use leaves a count of zero. Ordinal 0 means the last entry, and with none
    // left it must give the same empty answers as an ordinal beyond the table.
    EXPECT_EQ(v.UseCountDecr(&o.l1), 0);
    EXPECT_EQ(v.Owner(0), nullptr);
    EXPECT_EQ(v.GetOwnerId(0), 0u);
    EXPECT_EQ(v.HandleType(0), ske_SkVertex::kNotOwner);
}

TEST(SkeVertex, RemovingUsesKeepsTheOthersInOrder) {
    Owners o;
    ske_SkVertex v(P(0, 0), -1);
    // Together with the use made by the constructor the entries now have handle types -1, -1, -2
    // and -1.
    v.UseCountIncr(-1)->UseCountIncr(-2)->UseCountIncr(-1);
    v.SetOwner(&o.l1, 1);
    v.SetOwner(&o.l2, 2);
    v.SetOwner(&o.l1, 3);  // a closed geometry on one vertex: two entries
    v.SetOwner(&o.l3, 4);
    // Both entries of l1, the first and the third, go in one call. The remaining two close up, so
    // l2 moves from ordinal 2 to 1 and l3 from 4 to 2. Ordinals kept across a removal are
    // therefore stale.
    EXPECT_EQ(v.UseCountDecr(&o.l1), 2);
    EXPECT_EQ(v.Owner(1), &o.l2);
    EXPECT_EQ(v.Owner(2), &o.l3);
    EXPECT_TRUE(v.IsOwnedBy(&o.l3));
    EXPECT_FALSE(v.IsOwnedBy(&o.l1));

    // Null removes the entries without owner only.
    ske_SkVertex w(P(0, 0), -1);
    w.SetOwner(&o.l1, 0);
    EXPECT_EQ(w.UseCountDecr(nullptr), 1);
    EXPECT_EQ(w.Owner(1), &o.l1);

    // One entry of a given owner and handle type; nothing for a non-owner.
    EXPECT_EQ(v.UseCountDecrement(&o.l1, -1), 2);
    EXPECT_EQ(v.UseCountDecrement(&o.l2, -2), 2);  // l2 holds a first handle, not a second
    // The entry of l2 came from the second use, whose type is -1, so this pair matches and l3
    // moves up to ordinal 1.
    EXPECT_EQ(v.UseCountDecrement(&o.l2, -1), 1);
    EXPECT_EQ(v.Owner(1), &o.l3);
    v.SetHandleType(&o.l3, -3);
    // l1 owns nothing here any more, so this call must not disturb the entry of l3, which keeps
    // -3.
    v.SetHandleType(&o.l1, -1);
    EXPECT_EQ(v.HandleType(1), -3);
}

TEST(SkeVertex, CopiesAndAssignmentCarryTheUsesAndDeepCopiesOfTheDescriptors) {
    Owners o;
    ske_SkVertex v(P(4, 5), -1);
    v.SetID(3);
    v.UseCountIncr(-2);
    v.SetOwner(&o.l1, 0);
    // The test never deletes this descriptor itself; it is handed to the vertex, and the copy must
    // get an object of its own.
    v._vtx_descriptor = new geu_VtxDescriptor;
    v._dtmax_end = END1;
    ske_SkVertex copy(v);
    // The Uid identifies the object and is new for a copy, while the sketch id 3 is plain data and
    // is carried over.
    EXPECT_NE(copy.Uid(), v.Uid());
    EXPECT_EQ(copy.GetID(), 3u);
    EXPECT_EQ(copy.UseCount(), 2);
    // Owners are shared by pointer, unlike the point and the descriptors, which are duplicated.
    EXPECT_EQ(copy.Owner(1), &o.l1);
    EXPECT_NE(copy.PointPtr(), v.PointPtr());
    ASSERT_NE(copy._vtx_descriptor, nullptr);
    EXPECT_NE(copy._vtx_descriptor, v._vtx_descriptor);
    EXPECT_EQ(copy._dtmax_end, END1);

    ske_SkVertex plain(P(9, 9), -1);
    // Assignment replaces the contents but not the identity: the use count drops from 2 to 1 and
    // the point moves to (9, 9), yet the Uid must remain.
    const cls_Uid keep = v.Uid();
    v = plain;  // without descriptors: the target ends without
    EXPECT_EQ(v._vtx_descriptor, nullptr);
    EXPECT_EQ(v.UseCount(), 1);
    EXPECT_EQ(v.Coords().X(), 9.0);
    EXPECT_EQ(v.Uid(), keep);
    // Assigning a vertex to itself must keep its point. An assignment that released its own data
    // before copying would read what it had just freed.
    ske_SkVertex& same = v;
    v = same;
    EXPECT_EQ(v.Coords().X(), 9.0);
}

// Fixture for tests that go through a database file. Its helpers reopen the file on each call, so
// a check sees what was written to it and not objects still in memory.
class SkeVertexStore : public ::testing::Test {
protected:
    void SetUp() override {
        // The two modules are set up in this order and taken down in the reverse one.
        geu_initialize(m_Geu);
        ske_initialize(m_Ske);
    }
    void TearDown() override {
        ske_finalize(m_Ske);
        geu_finalize(m_Geu);
        for (const std::string& p : m_Paths) std::filesystem::remove(p);
    }
    // The process id keeps test runs going on at the same time apart. A leftover file is deleted
    // first, and the path is noted so that TearDown can remove the file.
    std::string Path(const std::string& stem) {
        const std::string p = ::testing::TempDir() + "cae_ske_" + std::to_string(::getpid()) + "_" + stem + ".mdb";
        std::filesystem::remove(p);
        m_Paths.push_back(p);
        return p;
    }
    // Reads the raw record without building a vertex. The result is a copy, so a test can alter it
    // freely and keep the original for restoring.
    static cls_Record Stored(const std::string& path, std::uint64_t uid) {
        auto rec = bas_Mdb::Open(path)->Store().Fetch(uid);
        if (!rec) throw std::runtime_error("no record " + std::to_string(uid));
        return *rec;
    }
    // Writes under the uid carried by the record itself, so putting back an unchanged copy undoes
    // an earlier damage.
    static void Put(const std::string& path, const cls_Record& r) {
        bas_Mdb::Open(path)->Store().PutEncoded(r.uid, r.typeId, r.version, r.Encode());
    }
    // A missing field and a field of another kind both give 0, which the tests treat as no
    // reference.
    static std::uint64_t RefOf(const cls_Record& r, const char* field) {
        const cls_Value* v = r.Find(field);
        return (v && v->GetKind() == cls_Value::Ref) ? v->GetRef().oid : 0;
    }
    // A vertex with three uses in a table of four, saved as root "v".
    std::string SaveThreeUses(const std::string& stem, ske_SkVertex*& saved) {
        // Static because the vertex outlives this function and keeps pointers to these lines.
        static Owners o;
        auto* v = new ske_SkVertex(P(1.5, -2.5), -1);
        v->SetID(7);
        // The capacity goes from 1 to 2 and then to 4, so the saved table has one entry more than
        // it has uses.
        v->UseCountIncr(-2);
        v->UseCountIncr(-3);
        v->SetOwner(&o.l1, 1);
        v->SetOwner(&o.l2, 2);
        v->SetOwner(&o.l3, 3);
        v->_edge_descriptor = new geu_EdgeDescriptor;
        v->_dtmax_end = END2;
        v->_dtmpt_id = 99;
        v->_isConstraining = true;
        const std::string path = Path(stem);
        bas_Mdb::Create(path)->Save("v", *v);
        // The caller takes over the vertex and has to delete it; both tests wrap it in a
        // unique_ptr at once.
        saved = v;
        return path;
    }
    std::unique_ptr<ske_SkVertex> Load(const std::string& path) {
        return std::unique_ptr<ske_SkVertex>(bas_Mdb::Open(path)->LoadRoot<ske_SkVertex>("v"));
    }
    int m_Geu = 0, m_Ske = 0;
    std::vector<std::string> m_Paths;
};

TEST_F(SkeVertexStore, ARecordKeepsCapacityUsesAndOwnerIdsButNoOwnerPointers) {
    ske_SkVertex* saved = nullptr;
    const std::string path = SaveThreeUses("three", saved);
    std::unique_ptr<ske_SkVertex> keep(saved);
    ASSERT_EQ(saved->Capacity(), 4);

    const cls_Record r = Stored(path, saved->Uid().Value());
    EXPECT_EQ(r.typeId, ske_SkVertex::TypeId());
    // The stored size is the capacity of 4, whereas the two lists below hold one item for each of
    // the 3 uses. They are records of their own, reached by reference.
    EXPECT_EQ(r.Find("szOwners")->AsInt(), 4);
    // Enumerations are stored by name, which is why the damaged-record test can put in a word that
    // is not in the table.
    EXPECT_EQ(r.Find("_draw_type")->Bytes(), "NORMAL_VERTEX");
    EXPECT_EQ(r.Find("_dtmax_end")->Bytes(), "END2");
    EXPECT_EQ(Stored(path, RefOf(r, "ownerId")).Find(cls_ItemsField)->Items().size(), 3u);
    EXPECT_EQ(Stored(path, RefOf(r, "handletype")).Find(cls_ItemsField)->Items().size(), 3u);

    auto back = Load(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Capacity(), 4);
    EXPECT_EQ(back->UseCount(), 3);
    EXPECT_EQ(back->GetID(), 7u);
    EXPECT_EQ(back->Coords().X(), 1.5);
    EXPECT_EQ(back->Coords().PersistentId(), saved->Coords().PersistentId());
    // Loading restores the identity of the saved vertex, in contrast to copying, which gives a new
    // Uid.
    EXPECT_EQ(back->Uid(), saved->Uid());
    // Only ids are stored, so each entry returns without a pointer until SetOwner is called for
    // it.
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(back->Owner(k), nullptr) << k;
    EXPECT_EQ(back->HandleType(3), -3);
    EXPECT_EQ(back->HandleType(1), -1);
    EXPECT_NE(back->_edge_descriptor, nullptr);
    EXPECT_EQ(back->_vtx_descriptor, nullptr);
    EXPECT_EQ(back->_dtmax_end, END2);
    EXPECT_EQ(back->_dtmpt_id, 99u);
    EXPECT_TRUE(back->_isConstraining);

    // The owner ids come back once the sketch re-links the owners by them.
    Owners o;
    back->SetOwner(&o.l2, 2);
    EXPECT_EQ(back->GetOwnerId(2), 12u);
}

TEST_F(SkeVertexStore, ALineStoresItsBasePartAndSharesItsEndsWithTheVertices) {
    const gsl_Matrix identity;
    ske_Sketch s(&identity, 100.0, -1.0);
    ske_Line* line = AddLine(s, P(1, 2), P(4, 6), CONSTRUCTION);
    ske_SkVertex* start = line->GetHandle1st();
    const std::string path = Path("line");
    // Both roots go through one Save, so the line and its vertex can refer to the same point
    // record.
    bas_Mdb::Create(path)->Save({{"line", [&](const cls_WriteVisitor& v) { line->DBWrite(v); }},
                                 {"start", [&](const cls_WriteVisitor& v) { start->DBWrite(v); }}});

    // One point record, referred to by the line and by its vertex.
    const cls_Record vertexRecord = Stored(path, start->Uid().Value());
    EXPECT_EQ(RefOf(vertexRecord, "_point"), start->Coords().PersistentId().Value());
    std::unique_ptr<ske_Line> back(bas_Mdb::Open(path)->LoadRoot<ske_Line>("line"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetID(), line->GetID());
    EXPECT_EQ(back->GetDrawType(), CONSTRUCTION);
    EXPECT_EQ(back->GetColor(), 3);
    EXPECT_EQ(back->GetHandle1stID(), line->GetHandle1stID());
    EXPECT_EQ(back->GetHandle2ndID(), line->GetHandle2ndID());
    // The handles return as ids only; the pointers stay null because the vertices are not loaded
    // along with the line.
    EXPECT_EQ(back->GetHandle1st(), nullptr);
    EXPECT_EQ(back->GetFlavor(), 0);
    EXPECT_EQ(back->End().Y(), 6.0);
    EXPECT_EQ(back->Start().PersistentId(), start->Coords().PersistentId());
    // From (1, 2) to (4, 6) the steps are 3 and 4, which gives the length 5 and the x direction
    // 3/5 = 0.6.
    EXPECT_DOUBLE_EQ(back->GetLength(), 5.0);
    EXPECT_DOUBLE_EQ(back->Direction().StoredX(), 0.6);
    EXPECT_TRUE(back->OK());
    EXPECT_FALSE(back->IsBlendOn1st());
    std::unique_ptr<ske_SkVertex> vertex(bas_Mdb::Open(path)->LoadRoot<ske_SkVertex>("start"));
    ASSERT_TRUE(vertex);
    // Line and vertex come from separate loads and hold different point objects, so sharing shows
    // in the persistent id and not in the address.
    EXPECT_EQ(vertex->Coords().PersistentId(), back->Start().PersistentId());
}

TEST_F(SkeVertexStore, DamagedRecordsGiveAClearErrorOrACleanRead) {
    ske_SkVertex* saved = nullptr;
    const std::string path = SaveThreeUses("damaged", saved);
    std::unique_ptr<ske_SkVertex> keep(saved);
    // The three records are read before any damage, so each case below starts from the same good
    // file after restore.
    const cls_Record original = Stored(path, saved->Uid().Value());
    const cls_Record ownerList = Stored(path, RefOf(original, "ownerId"));
    const cls_Record typeList = Stored(path, RefOf(original, "handletype"));
    const auto restore = [&] {
        Put(path, original);
        Put(path, ownerList);
        Put(path, typeList);
    };

    // A name outside its table: the enumeration's own message.
    for (const char* field : {"_draw_type", "_dtmax_end"}) {
        cls_Record r = original;
        r.Set(field, cls_Value::MakeText("SIDEWAYS"));
        Put(path, r);
        try {
            Load(path);
            ADD_FAILURE() << field;
        } catch (const omu_ValueErrorException& e) {
            // Only the start of the message is compared, up to where the list of permitted names
            // begins.
            EXPECT_NE(std::string(e.what()).find("omu_PrimEnum(const cow_String&) - str not allowed: "
                                                              "SIDEWAYS  Permissible: "),
                      std::string::npos)
                << e.what();
        }
        restore();
    }

    // A capacity below the uses, or of 0 or below: the table still holds every stored entry.
    for (int capacity : {2, 0, -5}) {
        cls_Record r = original;
        r.Set("szOwners", cls_Value::MakeInt(capacity));
        Put(path, r);
        auto back = Load(path);
        // The use count comes from the lists, so a wrong capacity field loses no entry; the table
        // is made large enough for all three.
        EXPECT_EQ(back->UseCount(), 3) << capacity;
        EXPECT_GE(back->Capacity(), 3) << capacity;
        EXPECT_EQ(back->HandleType(3), -3) << capacity;
        back->UseCountIncr(-1);  // and it can grow from there
        EXPECT_EQ(back->UseCount(), 4);
        restore();
    }

    // Lists of different lengths: the model database's error, nothing built.
    {
        cls_Record shorter = typeList;
        shorter.Find(cls_ItemsField)->Items().pop_back();
        // The count field is adjusted together with the items, so the list is consistent in itself
        // and only disagrees with the other list: 3 owner ids against 2 handle types.
        shorter.Set(cls_CountField, cls_Value::MakeUint(2));
        Put(path, shorter);
        EXPECT_THROW(Load(path), dbm_DatabaseException);
        restore();
        cls_Record longer = ownerList;
        longer.Find(cls_ItemsField)->Items().push_back(cls_Value::MakeUint(44));
        longer.Set(cls_CountField, cls_Value::MakeUint(4));
        Put(path, longer);
        EXPECT_THROW(Load(path), dbm_DatabaseException);
        restore();
    }

    // Random mutations of the vertex record and its lists, read from memory: never a crash.
    std::unordered_map<std::uint64_t, cls_Record> stored;
    {
        auto db = bas_Mdb::Open(path);
        // Gathers the vertex record and all records reachable from it by following references from
        // a work list.
        std::vector<std::uint64_t> todo{original.uid};
        while (!todo.empty()) {
            const std::uint64_t uid = todo.back();
            todo.pop_back();
            // Skipping uids already stored ends the walk even when records refer to one another in
            // a circle.
            if (uid == 0 || stored.count(uid)) continue;
            auto rec = db->Store().Fetch(uid);
            if (!rec) continue;
            stored.emplace(uid, *rec);
            rec->CollectRefs(todo);
        }
    }
    // Builds a vertex from an in-memory source, which spares a file write for each round. The
    // intact records go in first and the changed ones after them, under the same uids. Element 0
    // must be the vertex record, since reading starts there.
    const auto read = [&stored](const cls_Record (&changed)[3]) {
        auto source = std::make_shared<cls_MemoryRecordSource>();
        for (const auto& [uid, rec] : stored) source->Put(std::make_shared<cls_Record>(rec));
        for (const cls_Record& rec : changed) source->Put(std::make_shared<cls_Record>(rec));
        auto session = std::make_shared<cls_ReadSession>(source);
        cls_ReadVisitor visitor(session, source->Fetch(changed[0].uid));
        return std::make_unique<ske_SkVertex>(visitor);
    };
    // The fixed seed repeats the same sequence of mutations on each run, so a failing round can be
    // reproduced.
    std::mt19937 rng(102);
    // Values of many kinds, so that a field may get a wrong type, a negative or huge number, a
    // reference to another uid or nothing at all.
    const cls_Value candidates[] = {cls_Value::MakeInt(-1),          cls_Value::MakeInt(1 << 30),
                                    cls_Value::MakeText("END1"),     cls_Value::MakeText(""),
                                    cls_Value::MakeReal(2.5),        cls_Value::MakeBool(true),
                                    cls_Value::MakeRef(1, 123456789), cls_Value::MakeList({cls_Value::MakeInt(3)}),
                                    cls_Value()};
    int clean = 0, refused = 0;
    for (int round = 0; round < 300; ++round) {
        // Fresh copies in each round, so damage does not pile up from one round to the next.
        cls_Record records[3] = {original, ownerList, typeList};
        cls_Record& r = records[rng() % 3];
        // The bound is drawn again at each test of the condition. The first pass always runs, a
        // second follows in about two cases of three and a fourth never, so a round makes one to
        // three changes.
        for (int k = 0; k < 1 + static_cast<int>(rng() % 3); ++k) {
            if (r.fields.empty()) break;
            auto& field = r.fields[rng() % r.fields.size()];
            // About half of the hits on a list change its length by one and leave the rest intact,
            // which gets further into the reading code than replacing the whole field does.
            if (field.second.GetKind() == cls_Value::List && rng() % 2 == 0) {
                auto& items = field.second.Items();
                if (!items.empty() && rng() % 2 == 0)
                    items.pop_back();
                else
                    items.push_back(candidates[rng() % std::size(candidates)]);
            } else {
                field.second = candidates[rng() % std::size(candidates)];
            }
        }
        try {
            auto back = read(records);
            if (back) {
                ++clean;
                EXPECT_LE(back->UseCount(), back->Capacity());
                EXPECT_GE(back->Capacity(), 1);
                // Runs from 0, which means the last entry, through the last ordinal, so each entry
                // that was read is visited.
                for (int k = 0; k <= back->UseCount(); ++k) back->HandleType(k);
            }
        } catch (const nex_Exception&) {
            ++refused;
        }
    }
    EXPECT_EQ(clean + refused, 300);
    // Both outcomes must occur; otherwise the mutations were all harmless or all fatal and the
    // loop tested only one path.
    EXPECT_GT(clean, 0);
    EXPECT_GT(refused, 0);
}

}  // namespace

}  // namespace CAE_TEST_FILE
