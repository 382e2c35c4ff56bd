// NURBS curves: moves that turn and scale about the other end, translations, duplicates, curves
// following their vertices, and the record with its kernel data (read back through a model
// database file, and from damaged records).
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <unordered_map>
#include <vector>

#include "aci/impl/aci_caxEdge.h"
#include "app/bas/bas_Mdb.h"
#include "app/cls/cls_MemoryRecordSource.h"
#include "app/cls/cls_ReadSession.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_Record.h"
#include "app/cmdC/cmdC_WIP.h"
#include "app/gsl/gsl_Matrix.h"
#include "cae/impl/CAE_Module.h"
#include "fixtures/model_start.h"
#include "geu/impl/geu_EdgeDescriptor.h"
#include "ske/impl/ske_Nurbs.h"
#include "ske/impl/ske_Spline.h"
#include "ske_test_support.h"

namespace CAE_TEST_FILE {

namespace {

using namespace ske_test;

// The kernel edge of an interpolating spline through the points.
cax_EDGE* EdgeThrough(std::vector<gsl_Point> at) {
    // The spline wants pointers to points that can be changed, so the list is taken by value and
    // must not grow while they are in use. The spline itself is only a tool and goes away; the
    // callers hand the raw edge straight to a ske_Nurbs.
    std::vector<gsl_Point*> ptrs;
    for (gsl_Point& p : at) ptrs.push_back(&p);
    const ske_Spline spline(static_cast<int>(ptrs.size()), ptrs.data());
    return spline.MakeEdge(0);
}

// An open curve with distinct ends, (0, 0) and (3, 1), so that the end that stays can serve as the
// pivot when the other one moves.
const std::vector<gsl_Point> kWave = {P(0, 0), P(1, 1), P(2, 0), P(3, 1)};

// Only x and y are compared. A tolerance of 0 demands unchanged coordinates.
void ExpectNear(const gsl_Point& a, const gsl_Point& b, double tol = 1e-9) {
    EXPECT_NEAR(a.X(), b.X(), tol);
    EXPECT_NEAR(a.Y(), b.Y(), tol);
}

class SkeNurbs : public ::testing::Test {
protected:
    void SetUp() override { kernel_fixtures::start_modeller_with_attributes(false); }

    // A curve of the sketch on new vertices at its ends.
    static ske_Nurbs* AddNurbs(ske_Sketch& s, const std::vector<gsl_Point>& at) {
        // The curve joins the sketch before its vertices are tied to it. The start vertex is tied
        // first; the tests rely on it being the first handle.
        auto* curve = new ske_Nurbs(EdgeThrough(at));
        s.AddGeom(curve);
        ske_SkVertex* a = s.AddVertex(curve->StartCopy(), -1);
        ske_SkVertex* b = s.AddVertex(curve->EndCopy(), -2);
        a->SetOwner(curve, 0);
        b->SetOwner(curve, 0);
        return curve;
    }
};

TEST_F(SkeNurbs, MovingTheStartTurnsAndScalesAboutTheEnd) {
    ske_Nurbs curve(EdgeThrough(kWave));
    ASSERT_TRUE(curve.OK());
    ExpectNear(curve.Start(), P(0, 0));
    ExpectNear(curve.End(), P(3, 1));
    // Taken before the move. An inner point shows whether the whole curve turned and scaled, which
    // the ends alone cannot tell.
    const gsl_Point mid = curve.PointAtParam(0.5);

    // S (0, 0) to S' (2, 3) about E (3, 1): E->S (-3, -1) becomes (-1, 2).
    ASSERT_TRUE(curve.MoveStart(gsl_Vector(2, 3, 0)));
    ExpectNear(curve.StartCopy(), P(2, 3));
    ExpectNear(curve.EndCopy(), P(3, 1));
    // The scale is the ratio of the distances from E to the start, after and before: sqrt(5) /
    // sqrt(10), about 0.707. The angle comes to about 278 degrees, the same as -82, and with both
    // applied (-3, -1) becomes (-1, 2).
    const double k = std::sqrt(5.0) / std::sqrt(10.0);
    const double angle = std::atan2(2.0, -1.0) - std::atan2(-1.0, -3.0);
    const double dx = mid.X() - 3, dy = mid.Y() - 1;
    const gsl_Point expected(3 + k * (std::cos(angle) * dx - std::sin(angle) * dy),
                             1 + k * (std::sin(angle) * dx + std::cos(angle) * dy), 0);
    ExpectNear(curve.PointAtParam(0.5), expected);

    // Too short a move: nothing; onto the end: refused, nothing changed.
    EXPECT_TRUE(curve.MoveStart(gsl_Vector(0.5e-6, 0, 0)));
    ExpectNear(curve.StartCopy(), P(2, 3), 0.0);
    // From (2, 3) this move leads exactly to the end (3, 1), where the scale would be 0 and the
    // curve would shrink to a point.
    EXPECT_FALSE(curve.MoveStart(gsl_Vector(1, -2, 0)));
    ExpectNear(curve.StartCopy(), P(2, 3), 1e-12);
    ExpectNear(curve.PointAtParam(0.5), expected);

    // MoveEnd keeps the start; the copies are the edge's ends afterwards.
    ASSERT_TRUE(curve.MoveEnd(gsl_Vector(1, 1, 0)));
    ExpectNear(curve.StartCopy(), P(2, 3));
    ExpectNear(curve.EndCopy(), P(4, 2));
    // The stored end points have to agree with the kernel curve after two moves, so they are
    // compared with the ends of a fresh edge.
    ske_Geom::EdgeHolder e(curve.MakeEdge(0));
    cax_Point a{}, b{};
    cax_Edge_GetStartPoint(e.get(), &a);
    cax_Edge_GetEndPoint(e.get(), &b);
    ExpectNear(curve.StartCopy(), P(a.x, a.y));
    ExpectNear(curve.EndCopy(), P(b.x, b.y));
}

TEST_F(SkeNurbs, TranslateMovesTheWholeCurveOpenOrClosed) {
    for (const auto& at : {kWave, std::vector<gsl_Point>{P(0, 0), P(2, 0), P(2, 2), P(0, 2), P(0, 0)}}) {
        ske_Nurbs curve(EdgeThrough(at));
        // Copies by value are needed here, since the curve is moved before they are compared.
        const gsl_Point s = curve.StartCopy(), e = curve.EndCopy(), mid = curve.PointAtParam(0.3);
        ASSERT_TRUE(curve.Translate(gsl_Vector(1, 2, 0)));
        ExpectNear(curve.StartCopy(), P(s.X() + 1, s.Y() + 2));
        ExpectNear(curve.EndCopy(), P(e.X() + 1, e.Y() + 2));
        ExpectNear(curve.PointAtParam(0.3), P(mid.X() + 1, mid.Y() + 2));
    }
    // A closed curve's start moved: the curve is translated too.
    ske_Nurbs closed(EdgeThrough({P(0, 0), P(2, 0), P(2, 2), P(0, 2), P(0, 0)}));
    const gsl_Point mid = closed.PointAtParam(0.3);
    // Start and end coincide, so there is no distance between them to turn or scale. The inner
    // point must simply shift by (-1, 1).
    ASSERT_TRUE(closed.MoveStart(gsl_Vector(-1, 1, 0)));
    ExpectNear(closed.PointAtParam(0.3), P(mid.X() - 1, mid.Y() + 1));
}

TEST_F(SkeNurbs, Duplicates) {
    ske_Nurbs a(EdgeThrough(kWave)), same(EdgeThrough(kWave));
    // The same curve run the other way, from (3, 1) to (0, 0); it must still count as a duplicate.
    // The next curve shares both ends but not the way between them, so comparing ends alone would
    // not do.
    ske_Nurbs reversed(a.GetEdgeCopy(true));
    ske_Nurbs other(EdgeThrough({P(0, 0), P(1, -1), P(2, 2), P(3, 1)}));  // same ends, another way
    ExpectNear(reversed.StartCopy(), P(3, 1));
    EXPECT_TRUE(a.IsDuplicateOf(&same));
    EXPECT_TRUE(a.IsDuplicateOf(&reversed));
    EXPECT_FALSE(a.IsDuplicateOf(&other));
    EXPECT_FALSE(a.IsDuplicateOf(&a));
    // The buffer takes 100 points of three coordinates. The return value counts doubles, not
    // points, so the last point begins at index 297.
    std::vector<double> r(300);
    EXPECT_EQ(a.GetPolyline(r.data()), 300);
    ExpectNear(P(r[297], r[298]), P(3, 1));
}

TEST_F(SkeNurbs, CurvesFollowTheirEndVertices) {
    const gsl_Matrix identity;
    ske_Sketch s(&identity, 100.0, -1.0);
    ske_Nurbs* curve = AddNurbs(s, kWave);
    // Moving the vertex is only half of the edit: Regenerate then fits the curve to it by turning
    // and scaling about the other end, which stays at (3, 1).
    curve->GetHandle1st()->PointPtr()->Set(0, 3, 0);
    ASSERT_TRUE(curve->Regenerate());
    ExpectNear(curve->StartCopy(), P(0, 3));
    ExpectNear(curve->EndCopy(), P(3, 1));
    ExpectNear(curve->GetHandle1st()->Coords(), P(0, 3));
    gsl_Vector t;
    // At the start the tangent points out of the curve, while just inside, at parameter 0.01, it
    // follows the curve. The two are nearly opposite, so their scalar product is negative.
    ASSERT_TRUE(curve->PointTangent(curve->Start(), t));  // reversed at the start
    gsl_Vector inward;
    ASSERT_TRUE(curve->PointTangent(curve->PointAtParam(0.01), inward));
    EXPECT_LT(t.GetX() * inward.GetX() + t.GetY() * inward.GetY(), 0.0);

    // A closed curve on one vertex: moving the vertex translates the curve.
    auto* loop = new ske_Nurbs(EdgeThrough({P(10, 0), P(12, 0), P(12, 2), P(10, 2), P(10, 0)}));
    s.AddGeom(loop);
    // One vertex serves both ends. The -2 is the number AddNurbs passes for an end vertex, and the
    // two SetOwner calls make it the first and then the second handle.
    ske_SkVertex* join = s.AddVertex(loop->StartCopy(), -1)->UseCountIncr(-2);
    join->SetOwner(loop, 0);
    join->SetOwner(loop, 0);
    ASSERT_EQ(loop->GetHandle1st(), loop->GetHandle2nd());
    const gsl_Point mid = loop->PointAtParam(0.4);
    // The vertex goes from (10, 0) to (11, 1), so after Regenerate each point of the loop must
    // have moved by (1, 1).
    join->PointPtr()->Set(11, 1, 0);
    ASSERT_TRUE(loop->Regenerate());
    ExpectNear(loop->PointAtParam(0.4), P(mid.X() + 1, mid.Y() + 1));
    ExpectNear(loop->EndCopy(), P(11, 1));

    // The copy holds the curve with its start at (0, 3). Assigning it back restores the existing
    // objects in place, so the pointer to the curve stays usable and its vertex returns as well.
    ske_Sketch undo(s, 0u);
    curve->Translate(gsl_Vector(5, 5, 0));
    s = undo;
    ExpectNear(curve->StartCopy(), P(0, 3));
    ExpectNear(curve->GetHandle1st()->Coords(), P(0, 3));
}

class RecordingSink : public cmdC_WIPSink {
public:
    void Post(const cmdC_WIPEvent& e) override { kinds.push_back(e.kind); }
    std::vector<cmdC_WIPEvent::Kind> kinds;
};

class SkeNurbsStore : public SkeNurbs {
protected:
    void SetUp() override {
        // The modeller has to run before the two modules are set up. TearDown closes them in the
        // opposite order.
        SkeNurbs::SetUp();
        geu_initialize(m_Geu);
        ske_initialize(m_Ske);
    }
    void TearDown() override {
        // The sink of a test is a local object. Clearing it here too keeps the global from
        // pointing at a dead one if the test is left early.
        cmdC_WIP::Get().SetSink(nullptr);
        ske_finalize(m_Ske);
        geu_finalize(m_Geu);
        for (const std::string& p : m_Paths) std::filesystem::remove(p);
    }
    std::string Save(const ske_Nurbs& curve, const std::string& stem) {
        const std::string p = ::testing::TempDir() + "cae_ske_nurbs_" + std::to_string(::getpid()) + stem + ".mdb";
        std::filesystem::remove(p);
        // The path is noted before the file is written, so that TearDown removes it even if saving
        // fails. The process id and the stem keep test runs and files apart.
        m_Paths.push_back(p);
        bas_Mdb::Create(p)->Save("c", curve);
        return p;
    }
    int m_Geu = 0, m_Ske = 0;
    std::vector<std::string> m_Paths;
};

TEST_F(SkeNurbsStore, TheKernelDataComesBackThroughTheDatabaseFile) {
    ske_Nurbs curve(EdgeThrough(kWave));
    curve.SetDrawType(CONSTRUCTION);
    const std::string path = Save(curve, "round");
    RecordingSink sink;
    // Set only after saving, so the recorded events are those of the read alone.
    cmdC_WIP::Get().SetSink(&sink);
    std::unique_ptr<ske_Nurbs> back(bas_Mdb::Open(path)->LoadRoot<ske_Nurbs>("c"));
    cmdC_WIP::Get().SetSink(nullptr);
    ASSERT_TRUE(back);
    ASSERT_TRUE(back->OK()) << back->ReadFailure();
    EXPECT_EQ(back->GetDrawType(), CONSTRUCTION);
    for (int i = 0; i <= 10; ++i) ExpectNear(back->PointAtParam(0.1 * i), curve.PointAtParam(0.1 * i));
    ExpectNear(back->Start(), P(0, 0));
    ExpectNear(back->End(), P(3, 1));
    // The read is bracketed as one long operation.
    ASSERT_GE(sink.kinds.size(), 2u);
    EXPECT_EQ(sink.kinds.front(), cmdC_WIPEvent::kProcessStart);
    EXPECT_EQ(sink.kinds.back(), cmdC_WIPEvent::kProcessComplete);

    // Kernel data without an edge reads as a curve that is not OK.
    ske_Nurbs empty(nullptr);
    EXPECT_FALSE(empty.OK());
    std::unique_ptr<ske_Nurbs> none(bas_Mdb::Open(Save(empty, "empty"))->LoadRoot<ske_Nurbs>("c"));
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->OK());
    EXPECT_FALSE(none->ReadFailure().empty());
    EXPECT_EQ(none->MakeEdge(0), nullptr);
}

TEST_F(SkeNurbsStore, DamagedKernelDataGivesACurveThatIsNotOk) {
    ske_Nurbs curve(EdgeThrough(kWave));
    const std::string path = Save(curve, "damaged");
    // Holds the records reachable from the curve, so that the test can read them again from memory
    // with just the kernel data changed.
    std::unordered_map<std::uint64_t, cls_Record> stored;
    std::uint64_t root = 0, blob = 0;
    {
        auto db = bas_Mdb::Open(path);
        root = curve.Uid().Value();
        std::vector<std::uint64_t> todo{root};
        while (!todo.empty()) {
            const std::uint64_t uid = todo.back();
            todo.pop_back();
            // Uid 0 refers to nothing, and a uid already stored is skipped, so the walk ends even
            // if records refer to each other in a circle.
            if (uid == 0 || stored.count(uid)) continue;
            auto rec = db->Store().Fetch(uid);
            if (!rec) continue;
            if (rec->typeId == cls_BlobTypeId) blob = uid;
            stored.emplace(uid, *rec);
            rec->CollectRefs(todo);
        }
    }
    ASSERT_NE(root, 0u);
    ASSERT_NE(blob, 0u);
    const std::string bytes = stored.at(blob).Find("##Data")->Bytes();
    ASSERT_GT(bytes.size(), 64u);
    // Reads the curve with the given bytes as its kernel data. The changed record has the same uid
    // as the stored blob and must be put last, so that it takes the place of the original.
    const auto read = [&](const std::string& data) {
        auto source = std::make_shared<cls_MemoryRecordSource>();
        for (const auto& [uid, rec] : stored) source->Put(std::make_shared<cls_Record>(rec));
        auto changed = std::make_shared<cls_Record>(stored.at(blob));
        changed->Set("##Data", cls_Value::MakeBlob(std::string(data)));
        source->Put(changed);
        auto session = std::make_shared<cls_ReadSession>(source);
        return std::make_unique<ske_Nurbs>(cls_ReadVisitor(session, source->Fetch(root)));
    };
    // The undamaged bytes have to read well first; otherwise the failures counted below would say
    // nothing about the damage.
    ASSERT_TRUE(read(bytes)->OK());
    // The fixed seed makes a failing round repeatable.
    std::mt19937 rng(103);
    int failed = 0;
    for (int round = 0; round < 300; ++round) {
        std::string data = bytes;
        // Each kind of damage gets 100 of the 300 rounds. Truncation always drops at least one
        // byte and may leave none.
        switch (round % 3) {
            case 0: data.resize(rng() % data.size()); break;  // truncated
            case 1:
                // The bound is drawn again on every pass and is at least 1, so one byte or more is
                // hit. The mask is never 0, so a single hit always changes its byte.
                for (int k = 0; k < 1 + static_cast<int>(rng() % 8); ++k) data[rng() % data.size()] ^= char(1 + rng() % 255);
                break;
            default: data.insert(rng() % data.size(), std::string(1 + rng() % 16, char(rng()))); break;
        }
        auto back = read(data);
        // Damage may go unnoticed, so both outcomes are allowed, but they must be consistent: a
        // failed curve gives a reason and no edge, a good one gives an edge.
        if (!back->OK()) {
            ++failed;
            EXPECT_FALSE(back->ReadFailure().empty());
            EXPECT_EQ(back->MakeEdge(0), nullptr);
        } else {
            ske_Geom::EdgeHolder e(back->MakeEdge(0));
            EXPECT_NE(e, nullptr);
        }
    }
    // More than 100 failures cannot come from one kind of damage alone, as each has just 100
    // rounds.
    EXPECT_GT(failed, 100);
}

}  // namespace

}  // namespace CAE_TEST_FILE
