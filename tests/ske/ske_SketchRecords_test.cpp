// The stored sketch through a model database file: every kind of geometry and dimension with
// shared vertices, table sizes, empty lists, missing owners, damaged records, the sketch array,
// the module's start and the complete copies.
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <filesystem>
#include <random>
#include <sstream>
#include <unordered_map>

#include "aci/impl/aci_caxEdge.h"
#include "app/bas/bas_Mdb.h"
#include "app/cmdC/cmdC_WIP.h"
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_MemoryRecordSource.h"
#include "app/cls/cls_MetadataRegistrar.h"
#include "app/cls/cls_ReadSession.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_Record.h"
#include "app/dbm/dbm_DatabaseException.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/nex/nex_Exception.h"
#include "app/pnt/pnt_DebugPrint.h"
#include "app/typ/typ_ArchCompTable.h"
#include "app/typ/typ_DebugFlags.h"
#include "cae/impl/CAE_Module.h"
#include "fixtures/model_start.h"
#include "ske/impl/ske_Blend.h"
#include "ske/impl/ske_Ellipse.h"
#include "ske/impl/ske_InterestingPoint.h"
#include "ske/impl/ske_Module.h"
#include "ske/impl/ske_Nurbs.h"
#include "ske/impl/ske_SketchArray.h"
#include "ske/impl/ske_Spline.h"
#include "ske/impl/ske_Spot.h"
#include "ske/impl/ske_Util.h"
#include "ske_test_support.h"

namespace CAE_TEST_FILE {

namespace {

using namespace ske_test;

// While an object lives, pnt_debugPrint writes into m_Out and debug flag 779 is set to 2. The
// destructor sets the flag to 0, not to what it was before, and gives the stream its own buffer
// back while m_Out still exists, so the global stream never points at a dead buffer.
class DebugCapture {
public:
    DebugCapture() : m_Old(pnt_debugPrint.rdbuf(m_Out.rdbuf())) { typ_DebugFlags::SetDebugFlags(779, 2); }
    ~DebugCapture() {
        typ_DebugFlags::SetDebugFlags(779, 0);
        pnt_debugPrint.rdbuf(m_Old);
    }
    std::string Text() const { return m_Out.str(); }

private:
    // Must stay declared above m_Old: members are initialised in declaration order, and the
    // initialiser of m_Old already hands out the buffer of m_Out.
    std::ostringstream m_Out;
    std::streambuf* m_Old;
};

// Starts the three modules around each test and gives it one database path. The path holds the
// process id, so test processes running side by side do not share a file; tests of one process do
// reuse the name, which is why it is removed both before and after each of them.
class SkeSketchRecords : public ::testing::Test {
protected:
    static void SetUpTestSuite() { kernel_fixtures::start_modeller_with_attributes(false); }
    void SetUp() override {
        gml_initialize(m_Gml);
        geu_initialize(m_Geu);
        ske_initialize(m_Ske);
        m_Path = ::testing::TempDir() + "cae_ske_sketch_" + std::to_string(::getpid()) + ".mdb";
        std::filesystem::remove(m_Path);
    }
    // The modules stop in the reverse of their start order, each with the counter it was started
    // with.
    void TearDown() override {
        ske_finalize(m_Ske);
        geu_finalize(m_Geu);
        gml_finalize(m_Gml);
        std::filesystem::remove(m_Path);
    }
    // Saves under the name "sketch" into a fresh file, then opens that file again for the read, so
    // the result comes from what was stored and not from the object in memory. The caller owns the
    // sketch. An exception from the read passes through, which the test of the missing owner
    // relies on.
    std::unique_ptr<ske_Sketch> RoundTrip(const ske_Sketch& s) {
        std::filesystem::remove(m_Path);
        bas_Mdb::Create(m_Path)->Save("sketch", s);
        return std::unique_ptr<ske_Sketch>(bas_Mdb::Open(m_Path)->LoadRoot<ske_Sketch>("sketch"));
    }
    int m_Gml = 0, m_Geu = 0, m_Ske = 0;
    const gsl_Matrix m_Identity;
    std::string m_Path;
};

// A sketch of every kind: a rectangle with a blended corner, an arc, a circle blended to a line,
// an ellipse, a spline, a spot and a NURBS curve, and one dimension of every kind.
std::unique_ptr<ske_Sketch> EveryKind(const gsl_Matrix& placement) {
    auto s = std::make_unique<ske_Sketch>(&placement, 200.0, -1.0);
    const int a = s->CreateLine(P(0, 0), P(20, 0), FOREGROUND, 0);
    const int b = s->CreateLine(P(20, 0), P(20, 10), FOREGROUND, 0);
    s->CreateLine(P(20, 10), P(0, 10), FOREGROUND, 0);
    s->CreateLine(P(0, 10), P(0, 0), FOREGROUND, 0);
    EXPECT_NE(s->CreateBlendArc(a, b, P(19.5, 0), P(20, 0.5), 2.0, FOREGROUND), 0);
    s->CreateArcSE(P(30, 0), P(34, 0), gsl_Vector(0, 1, 0), FOREGROUND);
    const int line = s->CreateLine(P(30, -20), P(40, -20), FOREGROUND, 0);
    // The circle goes first into the blend call below, so it becomes TrimmedGeomA. The read-back
    // test counts on exactly one blend of this sketch having a circle there.
    const int circle = s->CreateCircle(P(45, -17), P(46, -17), FOREGROUND);
    EXPECT_NE(s->CreateBlendArc(circle, line, P(44, -17), P(40, -20), 1.0, FOREGROUND), 0);
    gsl_Point major(64, 0, 0), minor(60, 2, 0);
    s->CreateEllipse(P(60, 0), major, minor, FOREGROUND);
    const gsl_Point knots[3] = {P(0, 30), P(5, 35), P(10, 30)};
    s->CreateSpline(3, knots, FOREGROUND);
    s->CreateSpot(P(15, 15), CONSTRUCTION);
    {
        // The points are all in place before an address is taken: a push_back after that could
        // move them and leave the pointers in ptrs dangling. The end points given to CreateNurbs
        // are the first and last of these points.
        std::vector<gsl_Point> at{P(0, 50), P(4, 53), P(8, 50)};
        std::vector<gsl_Point*> ptrs;
        for (gsl_Point& p : at) ptrs.push_back(&p);
        const ske_Spline through(3, ptrs.data());
        EXPECT_NE(s->CreateNurbs(through.MakeEdge(0), P(0, 50), P(8, 50), FOREGROUND), 0);
    }
    // These two corners, (20,10) and (0,0), are the ends of b and a that lie away from the blended
    // corner (20,0). The distances between them are 20 across, 10 up and about 22.36 along the
    // diagonal.
    const int v0 = s->LocateVertexOnGeom(b, P(20, 10));
    const int v1 = s->LocateVertexOnGeom(a, P(0, 0));
    EXPECT_NE(s->CreateDimHor(v1, v0, P(10, -5)), 0);
    EXPECT_NE(s->CreateDimVer(v1, v0, P(25, 5)), 0);
    EXPECT_NE(s->CreateDimObl(v1, v0, P(8, 8)), 0);
    EXPECT_NE(s->CreateDimRad(circle, P(48, 6)), 0);
    // If the line ids follow one another, a + 3 is the left side from (0,10) to (0,0), at a right
    // angle to a. When no geometry has that id, a + 2 is used instead.
    EXPECT_NE(s->CreateDimAng(a, s->GetGeom(a + 3) ? a + 3 : a + 2, P(3, 3)), 0);
    // The small settings 3, 4, 42 and 7 all differ, so two fields swapped between writing and
    // reading would show up in the comparison.
    s->SetGridFrequency(3);
    s->SetDimensionPrecision(4);
    s->SetBaseBBox(gsl_BBox(P(-1, -2), P(70, 60)));
    s->SetSketch2GridTransform(gsl_Matrix::Translation(gsl_Vector(1, 2, 0)));
    s->SetID(42);
    s->SetViewType(7);
    return s;
}

TEST_F(SkeSketchRecords, EveryKindReadsBackWithItsLinksRebuilt) {
    const gsl_Matrix placement = gsl_Matrix::Translation(gsl_Vector(0, 0, 5));
    auto s = EveryKind(placement);
    s->RecalculateIPsDims();
    // Set on the source only so that the later check means something: the mark must not come back
    // with the read sketch.
    s->SetUndoMark();
    auto back = RoundTrip(*s);
    ASSERT_TRUE(back);

    EXPECT_EQ(back->GetID(), 42u);
    EXPECT_TRUE(back->IsIdenticalTo(*s));
    EXPECT_EQ(back->NmrGeoms(), s->NmrGeoms());
    EXPECT_EQ(back->NmrVertices(), s->NmrVertices());
    EXPECT_EQ(back->NmrDimensions(), s->NmrDimensions());
    EXPECT_EQ(back->GetTimeStamp(), s->GetTimeStamp());
    EXPECT_EQ(back->GetGridFrequency(), 3);
    EXPECT_EQ(back->GetDimensionPrecision(), 4);
    EXPECT_EQ(back->GetGridSize(), s->GetGridSize());
    EXPECT_EQ(back->GetSheetSize(), 200.0);
    EXPECT_EQ(back->GetViewType(), 7);
    EXPECT_TRUE(back->GetBaseBBox().Min() == P(-1, -2));
    EXPECT_TRUE(back->GetBaseBBox().Max() == P(70, 60));
    // The placement moves by 5 along z, so (1,1,0) goes to (1,1,5) and the inverse takes it to
    // (1,1,-5). Neither matrix may be left at identity after the read.
    EXPECT_TRUE(back->RigidTransform()->Transform(gsl_Point(1, 1, 0)) == gsl_Point(1, 1, 5));
    EXPECT_TRUE(back->InverseTransform()->Transform(gsl_Point(1, 1, 0)) == gsl_Point(1, 1, -5));
    // The sketch was given the sketch-to-grid move (1,2,0). This is the opposite direction, so the
    // origin must land on (-1,-2,0).
    EXPECT_TRUE(back->Grid2SketchTransform().Transform(gsl_Point(0, 0, 0)) == gsl_Point(-1, -2, 0));
    EXPECT_FALSE(back->HasUndoMark());
    // Rebuilt, not stored: the same points once both calculate them.
    EXPECT_EQ(back->NmrInterestingPoints(), s->NmrInterestingPoints());
    // Both sketches calculate under the same setting before they are compared again. The check for
    // more than 0 that follows keeps the comparison from passing on two empty sets.
    for (ske_Sketch* k : {s.get(), back.get()}) {
        k->SetIPCalculationsOn(true);
        k->RecalculateIPs();
    }
    EXPECT_GT(back->NmrInterestingPoints(), 0);
    EXPECT_EQ(back->NmrInterestingPoints(), s->NmrInterestingPoints());
    // Done after the comparisons because it changes the state of the read sketch. Temporary ids
    // come from a range of their own, and the first one handed out is kFirstTempId + 1.
    back->SetIdKind(TEMP_CONSTRUCTION);
    EXPECT_EQ(back->NextId(), ske_Sketch::kFirstTempId + 1);

    int blends = 0;
    for (int i = 0; i < s->NmrGeoms(); ++i) {
        const ske_Geom* g = s->GeomAt(i);
        const ske_Geom* h = back->GeomAt(i);
        SCOPED_TRACE(testing::Message() << "geometry " << g->GetID());
        EXPECT_EQ(h->GetID(), g->GetID());
        EXPECT_EQ(h->DynTypeId(), g->DynTypeId());
        EXPECT_EQ(h->GetDrawType(), g->GetDrawType());
        EXPECT_TRUE(h->Start() == g->Start());
        EXPECT_TRUE(h->End() == g->End());
        ASSERT_TRUE(h->GetHandle1st());
        EXPECT_EQ(h->GetHandle1st()->GetID(), g->GetHandle1st()->GetID());
        // Compares pointers, not ids: the handle has to be the very vertex in the read sketch's
        // table, not a second object with equal contents.
        EXPECT_EQ(h->GetHandle1st(), back->GetVert(static_cast<int>(g->GetHandle1stID())));
        const std::uint32_t kind = h->DynTypeId();
        // For these kinds the end points are references into the vertices. Comparing addresses
        // proves the sharing, where equal coordinates would also pass for two separate points.
        if (kind == ske_Line::TypeId() || kind == ske_Spot::TypeId()) {
            EXPECT_EQ(&h->Start(), h->GetHandle1st()->PointPtr());
        }
        if (kind == ske_Line::TypeId()) {
            EXPECT_EQ(&h->End(), h->GetHandle2nd()->PointPtr());
        }
        if (kind == ske_Circle::TypeId()) {
            EXPECT_EQ(&static_cast<const ske_Circle*>(h)->Center(), h->GetHandle1st()->PointPtr());
        }
        if (kind == ske_Blend::TypeId()) {
            ++blends;
            const auto* gb = static_cast<const ske_Blend*>(g);
            const auto* hb = static_cast<const ske_Blend*>(h);
            ASSERT_TRUE(hb->TrimmedGeomA() && hb->TrimmedGeomB());
            // The id comes from the source blend but is looked up in the read sketch, so a link
            // that led to some other object with the same id would fail.
            EXPECT_EQ(hb->TrimmedGeomA(), back->GetGeom(static_cast<int>(gb->TrimmedGeomA()->GetID())));
            EXPECT_EQ(hb->TrimmedGeomB(), back->GetGeom(static_cast<int>(gb->TrimmedGeomB()->GetID())));
        }
        if (kind == ske_Nurbs::TypeId()) {
            // The holder takes the edge that MakeEdge returns, so it is released at the end of the
            // block. Getting one at all shows that the read curve has its geometry again.
            ske_Geom::EdgeHolder edge(h->MakeEdge(0));
            EXPECT_TRUE(edge && edge->edge);
        }
    }
    EXPECT_EQ(blends, 2);
    // The second blend trims the circle first.
    int circleFirst = 0;
    for (int i = 0; i < back->NmrGeoms(); ++i)
        if (back->GeomAt(i)->DynTypeId() == ske_Blend::TypeId() &&
            static_cast<const ske_Blend*>(back->GeomAt(i))->TrimmedGeomA()->DynTypeId() == ske_Circle::TypeId())
            ++circleFirst;
    EXPECT_EQ(circleFirst, 1);
    for (int i = 0; i < s->NmrVertices(); ++i) {
        EXPECT_EQ(back->VertexAt(i)->GetID(), s->VertexAt(i)->GetID());
        EXPECT_TRUE(back->VertexAt(i)->Coords() == s->VertexAt(i)->Coords());
        EXPECT_EQ(back->VertexAt(i)->UseCount(), s->VertexAt(i)->UseCount());
        // Owners are numbered from 1 to UseCount(), unlike the tables of the sketch, which start
        // at 0. Each stored owner id must have become a pointer to the geometry of that id in the
        // read sketch.
        for (int k = 1; k <= s->VertexAt(i)->UseCount(); ++k)
            EXPECT_EQ(back->VertexAt(i)->Owner(k), back->GetGeom(static_cast<int>(s->VertexAt(i)->GetOwnerId(k))));
    }
    for (int i = 0; i < s->NmrDimensions(); ++i) {
        const ske_Dim* d = s->DimAt(i);
        const ske_Dim* e = back->DimAt(i);
        EXPECT_EQ(e->GetID(), d->GetID());
        EXPECT_EQ(e->DynTypeId(), d->DynTypeId());
        EXPECT_NEAR(e->Value(), d->Value(), 1e-9);
        // A dimension may lack a reference, depending on its kind. Null is mapped to 0 on both
        // sides, so a reference present in only one of the two sketches fails instead of crashing.
        EXPECT_EQ(e->ReferenceVertexA() ? e->ReferenceVertexA()->GetID() : 0u,
                  d->ReferenceVertexA() ? d->ReferenceVertexA()->GetID() : 0u);
        EXPECT_EQ(e->ReferenceGeomA() ? e->ReferenceGeomA()->GetID() : 0u,
                  d->ReferenceGeomA() ? d->ReferenceGeomA()->GetID() : 0u);
    }
    // A vertex moved moves the geometry of the read sketch: the points are shared again.
    ske_SkVertex* corner = back->GetVert(static_cast<int>(back->GeomAt(0)->GetHandle1stID()));
    // Only the vertex is written and nothing is regenerated. The first line shows the new start at
    // once because it reads the same point.
    corner->PointPtr()->Set(-1, -1, 0);
    EXPECT_TRUE(back->GeomAt(0)->Start() == P(-1, -1));
}

// The milestones posted while it is set.
class Milestones : public cmdC_WIPSink {
public:
    // There is one sink for the whole process. The destructor clears it and does not bring back an
    // earlier one, so objects of this class must not be nested.
    Milestones() { cmdC_WIP::Get().SetSink(this); }
    ~Milestones() override { cmdC_WIP::Get().SetSink(nullptr); }
    void Post(const cmdC_WIPEvent& e) override {
        // Copies the characters into a string of its own, so the list does not depend on the event
        // after Post returns.
        if (e.kind == cmdC_WIPEvent::kMilestone) texts.push_back(std::string(e.text.View()));
    }
    std::vector<std::string> texts;
};

TEST_F(SkeSketchRecords, TablesAreSizedFromTheStoredCountsAndEmptyListsReadEmpty) {
    ske_Sketch s(&m_Identity, 100.0, -1.0);
    // 40 lines are more than the 32 places an empty sketch gets, as checked at the end. A capacity
    // of exactly 40 after the read therefore comes from the stored count, and the 41st line makes
    // the table double to 80.
    for (int i = 0; i < 40; ++i) s.CreateLine(P(i, 0), P(i, 1), FOREGROUND, 0);
    std::unique_ptr<ske_Sketch> back;
    {
        // The inner block limits the sink to this one round trip, so later sketches post nothing
        // into it.
        Milestones shown;
        back = RoundTrip(s);
        // Fatal on failure, because back() below is undefined on an empty list.
        ASSERT_GE(shown.texts.size(), 2u);
        EXPECT_NE(std::find(shown.texts.begin(), shown.texts.end(), "Reading a sketch..."), shown.texts.end());
        EXPECT_EQ(shown.texts.back(), "    ");
    }
    ASSERT_TRUE(back);
    EXPECT_EQ(back->NmrGeoms(), 40);
    EXPECT_EQ(back->GeomsCapacity(), 40);
    back->CreateLine(P(50, 0), P(50, 1), FOREGROUND, 0);
    EXPECT_EQ(back->GeomsCapacity(), 80);
    EXPECT_EQ(back->NmrGeoms(), 41);

    ske_Sketch empty(&m_Identity, 100.0, -1.0);
    auto none = RoundTrip(empty);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->NmrGeoms(), 0);
    EXPECT_EQ(none->NmrVertices(), 0);
    EXPECT_EQ(none->NmrDimensions(), 0);
    EXPECT_EQ(none->GeomsCapacity(), 32);
}

// A vertex whose owner is not in the sketch would keep an entry the sketch cannot follow: the
// read refuses it by name.
TEST_F(SkeSketchRecords, AnOwnerThatIsNotInTheSketchFailsTheRead) {
    ske_Sketch s(&m_Identity, 100.0, -1.0);
    ske_Line* line = AddLine(s, P(0, 0), P(1, 0));
    ske_SkVertex* v = line->GetHandle1st();
    // Built on the points of the line's own vertices and never added to the sketch. Its id 777 can
    // thus reach the file only through the owner list of the vertex, with no geometry record to
    // match.
    ske_Line stranger(v->PointPtr(), line->GetHandle2nd()->PointPtr());
    stranger.SetID(777);
    v->UseCountIncr(-1);
    v->SetOwner(&stranger, v->UseCount());
    line->SetHandle1st(v);  // the stranger took the handle over
    // Written as try and catch because the message is checked too: it has to name both the vertex
    // and the missing owner. An exception of another type is not caught here and fails the test.
    try {
        RoundTrip(s);
        ADD_FAILURE() << "read";
    } catch (const dbm_DatabaseException& e) {
        EXPECT_NE(std::string(e.what()).find("vertex " + std::to_string(v->GetID()) +
                                             " of a sketch names the owner geometry 777"),
                  std::string::npos)
            << e.what();
    }
}

// Tests here save a good sketch once, lift its records into a map with Records, change a copy of
// the map, and let Read build a sketch from it in memory. The database file itself is never
// damaged, and each case starts from the same good records.
class SkeDamagedSketch : public SkeSketchRecords {
protected:
    // Every record reachable from the root, by uid.
    std::unordered_map<std::uint64_t, cls_Record> Records(std::uint64_t root) {
        std::unordered_map<std::uint64_t, cls_Record> stored;
        auto db = bas_Mdb::Open(m_Path);
        // A work list instead of recursion. Uid 0 is the null reference, and a uid already stored
        // is skipped, so records that refer to each other in a circle do not loop for ever. A
        // reference without a record is passed over.
        std::vector<std::uint64_t> todo{root};
        while (!todo.empty()) {
            const std::uint64_t uid = todo.back();
            todo.pop_back();
            if (uid == 0 || stored.count(uid)) continue;
            auto rec = db->Store().Fetch(uid);
            if (!rec) continue;
            // Stores a copy of the record, so the map stays valid after the database is closed at
            // the end of the function.
            stored.emplace(uid, *rec);
            rec->CollectRefs(todo);
        }
        return stored;
    }
    static std::unique_ptr<ske_Sketch> Read(const std::unordered_map<std::uint64_t, cls_Record>& records,
                                            std::uint64_t root) {
        // Each record is copied into the source, so reading cannot alter the caller's map. The
        // caller owns the result; when CreateObject throws, there is no sketch to return.
        auto source = std::make_shared<cls_MemoryRecordSource>();
        for (const auto& [uid, rec] : records) source->Put(std::make_shared<cls_Record>(rec));
        auto session = std::make_shared<cls_ReadSession>(source);
        return std::unique_ptr<ske_Sketch>(static_cast<ske_Sketch*>(
            session->CreateObject(cls_Ref{ske_Sketch::TypeId(), root}, ske_Sketch::TypeId(), 0, "root")));
    }
};

TEST_F(SkeDamagedSketch, CountsAndLinksThatDoNotHoldFailTheRead) {
    auto s = EveryKind(m_Identity);
    bas_Mdb::Create(m_Path)->Save("sketch", *s);
    const std::uint64_t root = s->Uid().Value();
    const auto stored = Records(root);
    // The unchanged records must read first. Otherwise the refusals below could come from the way
    // the records were gathered and would prove nothing.
    ASSERT_TRUE(Read(stored, root));

    // Applies one change to a fresh copy, so the damages do not add up, and accepts only a
    // database exception as the answer.
    auto refused = [&](auto change) {
        auto records = stored;
        change(records);
        EXPECT_THROW(Read(records, root), dbm_DatabaseException);
    };
    // One too few, one too many, and far below zero: the sketch has a dozen or so geometries, so
    // 1000 less makes the count negative.
    for (const char* count : {"_nmr_geoms", "_nmr_vertices", "_nmr_dims"})
        for (int delta : {-1, 1, -1000}) {
            SCOPED_TRACE(testing::Message() << count << " " << delta);
            refused([&](auto& records) {
                cls_Record& r = records.at(root);
                r.Set(count, cls_Value::MakeInt(r.Find(count)->AsInt() + delta));
            });
        }
    // A geometry whose handle names no vertex, a blend whose trimmed geometry is not there.
    for (const char* field : {"_handle1stID", "_handle2ndID", "_idA", "_idB"}) {
        SCOPED_TRACE(field);
        int changed = 0;
        refused([&](auto& records) {
            // Changes the first record found with a link in this field; 0 means no link and is
            // left alone. The counter stops after one change and later proves that some record
            // really had the field, so a renamed field cannot go unnoticed.
            for (auto& [uid, r] : records)
                if (r.Find(field) && r.Find(field)->AsInt() != 0 && changed == 0) {
                    r.Set(field, cls_Value::MakeUint(999999));
                    ++changed;
                }
        });
        EXPECT_EQ(changed, 1);
    }

    // Random changes of the sketch's own record: a clear error or a clean read.
    std::mt19937 rng(107);
    // Values of the wrong kind as well as awkward ones of the right kind: a negative number, a
    // count of 1073741824, a reference to a record that is not there, a list where a number
    // belongs, and a null.
    const cls_Value candidates[] = {cls_Value::MakeInt(-1),          cls_Value::MakeInt(1 << 30),
                                    cls_Value::MakeInt(0),           cls_Value::MakeReal(2.5),
                                    cls_Value::MakeBool(true),       cls_Value::MakeText("x"),
                                    cls_Value::MakeRef(1, 123456789), cls_Value::MakeList({cls_Value::MakeInt(3)}),
                                    cls_Value()};
    std::vector<std::uint64_t> uids;
    for (const auto& [uid, r] : stored) uids.push_back(uid);
    // A hash map has no fixed order, so the uids are sorted before the random numbers pick among
    // them.
    std::sort(uids.begin(), uids.end());
    int clean = 0, failed = 0;
    for (int round = 0; round < 300; ++round) {
        auto records = stored;
        // Odd rounds, 150 of the 300, damage the sketch's own record. Even rounds pick from all
        // the records, which may hit the root as well.
        cls_Record& r = round % 2 ? records.at(root) : records.at(uids[rng() % uids.size()]);
        // Makes one to three changes. The limit is drawn anew at every test of the loop: the first
        // pass always runs, a second follows in about two of three cases, and k = 3 can never pass
        // because the limit is at most 3.
        for (int k = 0; k < 1 + static_cast<int>(rng() % 3) && !r.fields.empty(); ++k) {
            auto& field = r.fields[rng() % r.fields.size()];
            // About half of the time a filled list only loses its last item, which leaves a valid
            // list that no longer fits the stored counts. Otherwise the whole value is replaced.
            if (field.second.GetKind() == cls_Value::List && !field.second.Items().empty() && rng() % 2)
                field.second.Items().pop_back();
            else
                field.second = candidates[rng() % std::size(candidates)];
        }
        try {
            auto back = Read(records, root);
            ASSERT_TRUE(back);
            ++clean;
            // A read that was accepted must also be usable: no gaps in the geometry table, and a
            // section can be built from it.
            for (int i = 0; i < back->NmrGeoms(); ++i) ASSERT_TRUE(back->GeomAt(i));
            back->MakeSection(nullptr);
        } catch (const nex_Exception&) {
            ++failed;
        }
    }
    // Also catches trouble after the read. An exception from MakeSection arrives when the round is
    // already counted as clean, so that round would be counted twice and the sum would exceed 300.
    EXPECT_EQ(clean + failed, 300);
    EXPECT_GT(clean, 0);
    EXPECT_GT(failed, 0);
}

// Ids that link up wrongly: each was read once, and the sketch's later MakeSection or MakePaths
// freed a vertex still in use. Each is refused with the record it is in named, and what was
// read of it goes.
TEST_F(SkeDamagedSketch, IdsThatDoNotLinkUpAreRefusedByName) {
    auto s = EveryKind(m_Identity);
    bas_Mdb::Create(m_Path)->Save("sketch", *s);
    const std::uint64_t root = s->Uid().Value();
    const auto stored = Records(root);
    // The sketch's geometries and vertices by their ids: uids are drawn at random, and a geometry
    // of id 0 is none of the sketch's table (a helper a record holds of its own).
    std::vector<std::uint64_t> geoms, vertices;
    const auto idOf = [&](std::uint64_t uid) { return stored.at(uid).Find("_id")->AsUint(); };
    for (const auto& [uid, r] : stored) {
        if (r.typeId == ske_Geom::TypeId() && idOf(uid) != 0) geoms.push_back(uid);
        if (r.typeId == ske_SkVertex::TypeId()) vertices.push_back(uid);
    }
    // Ordered by id, so that geoms[0] and vertices[0] mean the same entries on every run although
    // the uids differ.
    std::sort(geoms.begin(), geoms.end(), [&](std::uint64_t a, std::uint64_t b) { return idOf(a) < idOf(b); });
    std::sort(vertices.begin(), vertices.end(), [&](std::uint64_t a, std::uint64_t b) { return idOf(a) < idOf(b); });
    ASSERT_GE(geoms.size(), 3u);
    using Records = std::unordered_map<std::uint64_t, cls_Record>;
    const auto id = [](const Records& records, std::uint64_t uid) { return records.at(uid).Find("_id")->AsUint(); };
    // The owner-id list of a vertex.
    const auto ownerIds = [](Records& records, std::uint64_t vertex) -> std::vector<cls_Value>& {
        return records.at(records.at(vertex).Find("ownerId")->GetRef().oid).Find(cls_ItemsField)->Items();
    };
    // The cases change owner lists: only vertices some geometry owns.
    {
        // Needs a copy because ownerIds takes a map it may change. Vertices with an empty list are
        // dropped, since the cases below replace the first entry of a list.
        auto copy = stored;
        vertices.erase(std::remove_if(vertices.begin(), vertices.end(), [&](std::uint64_t v) { return ownerIds(copy, v).empty(); }),
                       vertices.end());
    }
    ASSERT_GE(vertices.size(), 2u);
    // One damage each: what is shown when it fails, the change made to a copy of the records, and
    // a piece of text the refusal must contain.
    struct Case {
        const char* what;
        std::function<void(Records&)> change;
        const char* message;
    };
    const Case cases[] = {
        {"a geometry without its id", [&](Records& r) { r.at(geoms[0]).Erase("_id"); }, "a geometry record of a sketch has no id"},
        {"two geometries of one id", [&](Records& r) { r.at(geoms[1]).Set("_id", *r.at(geoms[0]).Find("_id")); },
         "two geometry records of a sketch have the id"},
        {"a vertex without its id", [&](Records& r) { r.at(vertices[0]).Erase("_id"); }, "a vertex record of a sketch has no id"},
        // One id of an owner list changed to another geometry that the sketch holds.
        {"an owner id changed",
         [&](Records& r) {
             // Takes the first geometry, in id order, whose id is not the present first owner. The
             // new id exists in the sketch, so a mere lookup would succeed; the read has to notice
             // that the owner list and the geometries disagree.
             auto& items = ownerIds(r, vertices[0]);
             const std::uint64_t mine = items.at(0).AsUint();
             for (std::uint64_t g : geoms)
                 if (id(r, g) != mine) {
                     items[0] = cls_Value::MakeUint(id(r, g));
                     return;
                 }
         },
         "of a sketch"},
        {"an owner id that names nothing",
         [&](Records& r) { ownerIds(r, vertices[1]).at(0) = cls_Value::MakeUint(id(r, vertices[0]) + 100000); },
         "names the owner geometry"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto records = stored;
        c.change(records);
        try {
            Read(records, root);
            ADD_FAILURE() << "read";
        } catch (const dbm_DatabaseException& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST_F(SkeSketchRecords, TheSketchArrayKeepsItsEmptyEntryAndAUsableGrowth) {
    ske_Sketch a(&m_Identity, 100.0, -1.0), c(&m_Identity, 50.0, -1.0);
    a.SetID(1);
    c.SetID(3);
    a.CreateLine(P(0, 0), P(1, 1), FOREGROUND, 0);
    ske_SketchArray array(4, 0.5);  // a ratio that would never grow: the default takes its place
    EXPECT_GT(array.GrowthRatio(), 1.0);
    array.append(&a);
    array.append(nullptr);
    array.append(&c);
    bas_Mdb::Create(m_Path)->Save("array", array);
    {
        auto db = bas_Mdb::Open(m_Path);
        // Looks at the stored records directly, before any reading code can smooth over a
        // difference. The entries are in a list record that "data_" refers to.
        auto rec = db->Store().Fetch(array.Uid().Value());
        ASSERT_TRUE(rec);
        const cls_Value* data = rec->Find("data_");
        ASSERT_TRUE(data && data->GetKind() == cls_Value::Ref);
        auto list = db->Store().Fetch(data->GetRef().oid);
        ASSERT_TRUE(list);
        const auto& items = list->Find(cls_ItemsField)->Items();
        ASSERT_EQ(items.size(), 3u);
        // The empty entry may be stored as a null value or as a null reference. In the second form
        // it must still carry the sketch type.
        EXPECT_TRUE(items[1].GetKind() == cls_Value::Null ||
                    (items[1].GetKind() == cls_Value::Ref && items[1].GetRef().IsNull()));
        if (items[1].GetKind() == cls_Value::Ref) {
            EXPECT_EQ(items[1].GetRef().typeId, ske_Sketch::TypeId());
        }
    }
    std::unique_ptr<ske_SketchArray> back(bas_Mdb::Open(m_Path)->LoadRoot<ske_SketchArray>("array"));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->length(), 3);
    EXPECT_EQ(back->at(1), nullptr);
    ASSERT_TRUE(back->at(0) && back->at(2));
    EXPECT_EQ(back->at(0)->GetID(), 1u);
    EXPECT_EQ(back->at(0)->NmrGeoms(), 1);
    EXPECT_EQ(back->at(2)->GetID(), 3u);
    EXPECT_GT(back->GrowthRatio(), 1.0);
    for (int i = 0; i < 40; ++i) back->append(nullptr);  // grows from a stored ratio of 0.5
    EXPECT_EQ(back->length(), 43);
    // The array does not free its entries, as the sketches on the stack above also show, so the
    // two sketches read from the file are deleted here.
    delete back->at(0);
    delete back->at(2);
}

// Uses no fixture, because the module must not be running yet. The first start raises the counter
// to 1 and the second leaves it there. The first stop changes nothing visible; the second, which
// matches the first start, brings it to 0 and frees the singleton.
TEST(SkeModule, StartsOnceAndFreesTheToleranceSingletonAtTheLastStop) {
    int counter = 0;
    ske_initialize(counter);
    ske_initialize(counter);
    EXPECT_EQ(counter, 1);
    ASSERT_TRUE(cls_MetadataRegistrar::ClassRegistrar().Find(ske_Sketch::TypeId()));
    ske_Util::Tol();
    ASSERT_TRUE(omi_Singleton<ske_Util>::Exists());
    ske_finalize(counter);
    EXPECT_TRUE(omi_Singleton<ske_Util>::Exists());
    EXPECT_EQ(counter, 1);
    ske_finalize(counter);
    EXPECT_FALSE(omi_Singleton<ske_Util>::Exists());
    EXPECT_EQ(counter, 0);
    EXPECT_EQ(ske_Util::Tol(), 1e-6);  // a later use makes a new one
    EXPECT_TRUE(omi_Singleton<ske_Util>::Exists());
}

TEST_F(SkeSketchRecords, TheModuleRegistersOnceWithItsTypeTable) {
    int counter = 0;
    ske_initialize(counter);
    ske_initialize(counter);
    EXPECT_EQ(counter, 0);  // already started by the fixture: only the module's own count rises
    ske_finalize(counter);
    ske_finalize(counter);

    const typ_ArchCompEntry& table = ske_TypeTable();
    // Entries are found by the low 16 bits of the type id, with 779 in the high part: ske_Blend at
    // index 5 has the id 51052544 + 5 = 51052549. The count of 20 includes index 0, which is not
    // looked at here.
    ASSERT_EQ(table.Count(), 20);
    EXPECT_STREQ(table.Table()[1].className, "ske_Sketch");
    EXPECT_EQ(table.Table()[1].baseTypeId, gml_BaseSketch::TypeId());
    EXPECT_STREQ(table.Table()[5].className, "ske_Blend");
    EXPECT_EQ(table.Table()[5].baseTypeId, (779u << 16) | 3u);
    EXPECT_STREQ(table.Table()[19].className, "ske_P0AdoSketch");
    EXPECT_EQ(table.Table()[19].baseTypeId, 1u);
    EXPECT_STREQ(typ_ArchCompTable::ClassName((779u << 16) | 16u), "ske_SketchArray");
    const auto& registry = cls_MetadataRegistrar::ClassRegistrar();
    // Entry 19 is in the type table but has no registered class, so the loop below stops at 18.
    EXPECT_EQ(registry.Find((779u << 16) | 19u), nullptr);
    for (int k = 1; k <= 18; ++k) {
        SCOPED_TRACE(k);
        ASSERT_TRUE(registry.Find((779u << 16) | static_cast<std::uint32_t>(k)));
        EXPECT_STREQ(registry.Find((779u << 16) | static_cast<std::uint32_t>(k))->Name().c_str(),
                     table.Table()[k].className);
    }
    ske_Sketch s(&m_Identity, 10.0, -1.0);
    ske_SketchArray array;
    EXPECT_EQ(s.DynTypeId(), (779u << 16) | 1u);
    EXPECT_EQ(array.DynTypeId(), (779u << 16) | 16u);

    // The builders in the order of the class names.
    const char* order[18] = {"ske_Arc",    "ske_Blend", "ske_Circle",   "ske_Dim",      "ske_DimAng",
                             "ske_DimHor", "ske_DimObl", "ske_DimRad",  "ske_DimVer",   "ske_Ellipse",
                             "ske_Geom",   "ske_Line",  "ske_Nurbs",    "ske_SkVertex", "ske_Sketch",
                             "ske_SketchArray", "ske_Spline", "ske_Spot"};
    // The builders are ordered by name and not by type number: ske_Arc comes first, although type
    // 1 is ske_Sketch. Each runs on an empty registrar, so a name found there can only come from
    // that builder.
    for (int i = 0; i < 18; ++i) {
        cls_ClassRegistrar own;
        ske_MetadataBuilders[i](own);
        EXPECT_TRUE(own.FindByName(order[i])) << order[i];
    }
}

TEST_F(SkeSketchRecords, CopiesAreTidyAndIndependent) {
    auto s = EveryKind(m_Identity);
    // A DOOMED line and a temporary guide line that the copies leave out.
    const int doomed = s->CreateLine(P(80, 0), P(90, 0), FOREGROUND, 0);
    s->Delete(doomed);
    s->BeginLine(P(5, 5), 0);
    int kept = 0, temps = 0;
    // Counts what the copies should hold. The second ASSERT below shows that the deleted line is
    // still in the source's table, so the copies really have something to leave out.
    for (int i = 0; i < s->NmrGeoms(); ++i) {
        const DrawType t = s->GeomAt(i)->GetDrawType();
        temps += t == TEMP_CONSTRUCTION ? 1 : 0;
        kept += t != DOOMED && t != TEMP_CONSTRUCTION ? 1 : 0;
    }
    ASSERT_GT(temps, 0);
    ASSERT_GT(s->NmrGeoms(), kept + temps);
    const int visible = s->NmrVisibleGeoms();

    ske_Sketch copy(*s);
    std::unique_ptr<ske_Sketch> deep(static_cast<ske_Sketch*>(s->DeepCopy(99)));
    ASSERT_TRUE(deep);
    // The same rules hold for the copy constructor and for DeepCopy: only the kept geometries, as
    // new objects, under a new uid and without an undo mark. They differ in the id: the
    // constructor keeps 42, while DeepCopy takes the 99 it is given.
    for (const ske_Sketch* c : {&copy, deep.get()}) {
        EXPECT_EQ(c->NmrGeoms(), kept);
        for (int i = 0; i < c->NmrGeoms(); ++i) {
            EXPECT_NE(c->GeomAt(i)->GetDrawType(), DOOMED);
            EXPECT_NE(c->GeomAt(i)->GetDrawType(), TEMP_CONSTRUCTION);
            EXPECT_NE(c->GeomAt(i), s->GetGeom(static_cast<int>(c->GeomAt(i)->GetID())));
        }
        EXPECT_NE(c->Uid(), s->Uid());
        EXPECT_FALSE(c->HasUndoMark());
    }
    EXPECT_EQ(copy.GetTimeStamp(), s->GetTimeStamp());
    EXPECT_EQ(copy.GetID(), 42u);
    EXPECT_EQ(deep->GetID(), 99u);

    // Changing a copy leaves the source alone.
    const gsl_Point before = s->GeomAt(0)->Start();
    copy.GetVert(static_cast<int>(copy.GeomAt(0)->GetHandle1stID()))->PointPtr()->Set(-50, -50, 0);
    // Lets the copy's geometry follow its moved vertex, so a point still shared with the source
    // would show in the comparison below.
    copy.GeomAt(0)->Regenerate();
    EXPECT_TRUE(s->GeomAt(0)->Start() == before);
    deep->Delete(static_cast<int>(deep->GeomAt(0)->GetID()));
    // Delete alone leaves the entry in the table, as seen above; the tidy-up follows so that the
    // test covers removal as well. The source must still have the visible count taken before the
    // copies were made.
    deep->Tidy(true, true, true, true);
    EXPECT_EQ(s->NmrVisibleGeoms(), visible);
}

}  // namespace

}  // namespace CAE_TEST_FILE
