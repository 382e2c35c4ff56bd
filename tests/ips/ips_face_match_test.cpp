// Interval matching of a geometric model's mapped faces over their edge densities: the counts
// that come out, the densities left alone, the conflicts reported, and the failure that changes
// nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app/omi/omi_Singleton.h"
#include "app/uti/uti_InterruptedException.h"
#include "dns/impl/dns_EdgeDensity.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_CoedgeList.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "ips_sink.h"
#include "ips/impl/ips_FaceMatch.h"
#include "ips_bodies.h"
#include "mut/impl/mut_GeoServices.h"
#include "mut/impl/mut_MesException.h"
#include "mut/impl/mut_MeshOutcome.h"

namespace CAE_TEST_FILE {

namespace {

using ips_test::Polygon;
using ips_test::Square;

const char* const kFailure = "ERROR*** FAILED TO FIND A SOLUTION TO SEEDING CONSTRAINTS";

// A model over a sheet of planar faces, with lookups by position and seeding by position.
class Sheet {
public:
    explicit Sheet(const std::vector<Polygon>& faces) : m_Body(ips_test::Sheet(faces)) {
        if (m_Body.body) m_Model = std::make_unique<gml_GeometricModel>(&m_Body);
    }
    bool Ok() const { return m_Model != nullptr; }
    gml_GeometricModel& Model() { return *m_Model; }

    // The coedge whose edge's chord has its middle at (x, y).
    gml_CoedgeGI* CoedgeAt(double x, double y) const {
        for (int i = 1; gml_CoedgeGI* c = m_Model->GetCoedge(i); ++i) {
            gsl_Point s, e;
            c->StartPoint(s);
            c->EndPoint(e);
            if (gsl_Point((s.X() + e.X()) / 2, (s.Y() + e.Y()) / 2, 0).GetDistance(gsl_Point(x, y, 0)) < 1e-6) return c;
        }
        return nullptr;
    }
    // The face whose corners' mean lies nearest (x, y).
    const gml_FaceGI* FaceAt(double x, double y) const {
        const gml_FaceGI* best = nullptr;
        double bestDistance = std::numeric_limits<double>::max();
        for (int i = 1; gml_FaceGI* f = m_Model->GetFace(i); ++i) {
            double sx = 0, sy = 0;
            const int n = f->LoopCoedgeCount(1);
            const gml_CoedgeGI* c = f->LoopFirstCoedge(1);
            for (int k = 0; c && k < n; ++k, c = c->Next()) {
                gsl_Point s;
                c->StartPoint(s);
                sx += s.X();
                sy += s.Y();
            }
            const double d = std::hypot(sx / n - x, sy / n - y);
            if (d < bestDistance) {
                bestDistance = d;
                best = f;
            }
        }
        return best;
    }
    // Seeds the edge at (x, y) with n elements: free by the system, or finer or fixed by the user.
    dns_EdgeDensity* Seed(double x, double y, int n, cax_SeedStatus status = SEED_FREE) {
        gml_CoedgeGI* c = CoedgeAt(x, y);
        if (!c) return nullptr;
        dns_EdgeDensity* d = nullptr;
        if (status == SEED_FREE) {
            d = new dns_EdgeDensity(c, n);
        } else {
            if (ips_test::SetEdgeSeed(c->CaxRepresentation(), cax_SeedControls(n, status, USER_CREATOR)) != 0) return nullptr;
            d = new dns_EdgeDensity(c);
        }
        d->ApplyToEdge();
        return d;
    }
    // Every density of the model's edges, each once.
    std::vector<dns_EdgeDensity*> Densities() const {
        std::vector<dns_EdgeDensity*> out;
        for (int i = 1; gml_CoedgeGI* c = m_Model->GetCoedge(i); ++i)
            if (dns_EdgeDensity* d = dns_GetDensity(c); d && std::find(out.begin(), out.end(), d) == out.end())
                out.push_back(d);
        return out;
    }

private:
    cax_BODY m_Body;
    std::unique_ptr<gml_GeometricModel> m_Model;
};

// What a density shows of its counts and seeds.
struct Snapshot {
    explicit Snapshot(dns_EdgeDensity* d)
        : count(d->IntproNumElem()), user(d->NumElem()), status(d->EDStatus()), posns(d->GetIntproSeedPosns()),
          userPosns(d->GetUserSeedPosns()) {
        if (posns) values.assign(posns, posns + 3 * (count + 1));
    }
    bool operator==(const Snapshot&) const = default;
    int count, user;
    cax_SeedStatus status;
    const double* posns;
    const double* userPosns;
    std::vector<double> values;
};

std::vector<Snapshot> Snapshots(const std::vector<dns_EdgeDensity*>& ds) {
    std::vector<Snapshot> out;
    for (dns_EdgeDensity* d : ds) out.emplace_back(d);
    return out;
}

// The reason of the mut_MesException the call throws ("" when none).
template <class F>
std::string Reason(F f) {
    try {
        f();
    } catch (const mut_MesException& e) {
        return e.Reason().AsStdString();
    }
    return "";
}

class FaceMatch : public ::testing::Test {
protected:
    void SetUp() override {
        ips_test::Start();
        omi_Singleton<mut_MeshOutcome>::Instance().Clear();
    }
};

// The must-hold table over the unit square (bottom and top are opposite, so are left and right),
// a square whose bottom is two edges, and two squares sharing an edge.
TEST_F(FaceMatch, OppositeSidesComeToAgree) {
    struct Seed {
        double x, y;
        int n;
        cax_SeedStatus status;
    };
    struct Case {
        const char* what;
        std::vector<Polygon> faces;
        std::vector<Seed> seeds;
        int bottom, top;  // expected counts of seeds 0 and 1 (0: equal sums between 3 and 5 only)
    };
    const Polygon splitBottom = {{0, 0}, {0.4, 0}, {1, 0}, {1, 1}, {0, 1}};
    const std::vector<Case> cases = {
        {"free 3 against free 5", {Square(0, 0)},
         {{0.5, 0, 3, SEED_FREE}, {0.5, 1, 5, SEED_FREE}, {0, 0.5, 4, SEED_FREE}, {1, 0.5, 4, SEED_FREE}}, 0, 0},
        {"free 3 against finer 5", {Square(0, 0)},
         {{0.5, 0, 3, SEED_FREE}, {0.5, 1, 5, SEED_FINER}, {0, 0.5, 4, SEED_FREE}, {1, 0.5, 4, SEED_FREE}}, 5, 5},
        {"fixed 3 against free 5", {Square(0, 0)},
         {{0.5, 0, 3, SEED_FIXED}, {0.5, 1, 5, SEED_FREE}, {0, 0.5, 4, SEED_FREE}, {1, 0.5, 4, SEED_FREE}}, 3, 3},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Sheet s(k.faces);
        ASSERT_TRUE(s.Ok());
        std::vector<dns_EdgeDensity*> ds;
        for (const Seed& seed : k.seeds) {
            ds.push_back(s.Seed(seed.x, seed.y, seed.n, seed.status));
            ASSERT_NE(ds.back(), nullptr);
        }
        const Snapshot left(ds[2]), right(ds[3]);
        const gml_FaceGI* face = s.FaceAt(0.5, 0.5);
        std::vector<int> conflicts;
        ips_MatchFaceIntervals(&face, 1, conflicts);
        EXPECT_TRUE(conflicts.empty());
        EXPECT_EQ(ds[0]->IntproNumElem(), ds[1]->IntproNumElem());
        if (k.bottom) {
            EXPECT_EQ(ds[0]->IntproNumElem(), k.bottom);
            EXPECT_EQ(ds[1]->IntproNumElem(), k.top);
        } else {
            EXPECT_GE(ds[0]->IntproNumElem(), 3);
            EXPECT_LE(ds[0]->IntproNumElem(), 5);
        }
        EXPECT_EQ(Snapshot(ds[2]), left) << "matched sides keep their seeds";
        EXPECT_EQ(Snapshot(ds[3]), right);
        EXPECT_FALSE(omi_Singleton<mut_MeshOutcome>::Instance().IntProSolverFailure());
    }

    // A side of two edges (2 + 3) against a side of one edge (4): equal sums.
    {
        Sheet s({splitBottom});
        ASSERT_TRUE(s.Ok());
        dns_EdgeDensity* a = s.Seed(0.2, 0, 2);
        dns_EdgeDensity* b = s.Seed(0.7, 0, 3);
        dns_EdgeDensity* top = s.Seed(0.5, 1, 4);
        ASSERT_TRUE(a && b && top && s.Seed(0, 0.5, 4) && s.Seed(1, 0.5, 4));
        const gml_FaceGI* face = s.FaceAt(0.5, 0.5);
        std::vector<int> conflicts;
        ips_MatchFaceIntervals(&face, 1, conflicts);
        EXPECT_EQ(a->IntproNumElem() + b->IntproNumElem(), top->IntproNumElem());
        EXPECT_GE(a->IntproNumElem(), 1);
        EXPECT_GE(b->IntproNumElem(), 1);
    }

    // Two squares sharing the edge x = 1: one density, one count, and all three vertical edges
    // agree; its count reaches both faces' sides.
    {
        Sheet s({Square(0, 0), Square(1, 0)});
        ASSERT_TRUE(s.Ok());
        dns_EdgeDensity* left = s.Seed(0, 0.5, 3);
        dns_EdgeDensity* shared = s.Seed(1, 0.5, 5);
        dns_EdgeDensity* right = s.Seed(2, 0.5, 7);
        for (double x : {0.5, 1.5})
            for (double y : {0.0, 1.0}) ASSERT_NE(s.Seed(x, y, 2), nullptr);
        const gml_FaceGI* faces[2] = {s.FaceAt(0.5, 0.5), s.FaceAt(1.5, 0.5)};
        ASSERT_NE(faces[0], faces[1]);
        std::vector<int> conflicts;
        ips_MatchFaceIntervals(faces, 2, conflicts);
        EXPECT_EQ(left->IntproNumElem(), shared->IntproNumElem());
        EXPECT_EQ(right->IntproNumElem(), shared->IntproNumElem());
        for (const gml_FaceGI* f : faces) {
            gml_CoedgeList** sides = nullptr;
            const int n = mut_GetFaceSides(f, &sides, 30, 36);
            ASSERT_EQ(n, 4);
            EXPECT_EQ(dns_NumIntproElemsInSide(sides[0]), dns_NumIntproElemsInSide(sides[2]));
            EXPECT_EQ(dns_NumIntproElemsInSide(sides[1]), dns_NumIntproElemsInSide(sides[3]));
            mut_DeleteSides(sides, n);
        }
    }
}

// A count raised for a reason the sides do not see (chords that would cross another loop of a
// plane face beside it) is matched down with the others; given as a floor it holds, and the
// opposite side comes up to it.
TEST_F(FaceMatch, CountFloorsHoldRaisedCounts) {
    struct Case {
        const char* what;
        bool floor;
        int matched;
    } cases[] = {{"no floor: the raised side comes down", false, 2}, {"its floor: the other side comes up", true, 8}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Sheet s({Square(0, 0)});
        ASSERT_TRUE(s.Ok());
        dns_EdgeDensity* raised = s.Seed(0.5, 0, 8);
        dns_EdgeDensity* other = s.Seed(0.5, 1, 2);
        ASSERT_TRUE(raised && other && s.Seed(0, 0.5, 4) && s.Seed(1, 0.5, 4));
        const ips_CountFloors floors = {{raised, 8}};
        const gml_FaceGI* face = s.FaceAt(0.5, 0.5);
        std::vector<int> conflicts;
        ips_MatchFaceIntervals(&face, 1, conflicts, 30.0, 36.0, k.floor ? &floors : nullptr);
        EXPECT_TRUE(conflicts.empty());
        EXPECT_EQ(raised->IntproNumElem(), k.matched);
        EXPECT_EQ(other->IntproNumElem(), k.matched);
    }
}

TEST_F(FaceMatch, MatchedFacesAreLeftExactlyAsTheyWere) {
    Sheet s({Square(0, 0), Square(1, 0)});
    ASSERT_TRUE(s.Ok());
    for (double x : {0.0, 1.0, 2.0}) ASSERT_NE(s.Seed(x, 0.5, 3), nullptr);
    ASSERT_NE(s.Seed(0.5, 0, 4, SEED_FINER), nullptr);
    ASSERT_NE(s.Seed(0.5, 1, 4, SEED_FIXED), nullptr);
    ASSERT_NE(s.Seed(1.5, 0, 6), nullptr);
    ASSERT_NE(s.Seed(1.5, 1, 6), nullptr);
    const std::vector<dns_EdgeDensity*> ds = s.Densities();
    ASSERT_EQ(ds.size(), 7u);
    const std::vector<Snapshot> before = Snapshots(ds);
    const gml_FaceGI* faces[2] = {s.FaceAt(0.5, 0.5), s.FaceAt(1.5, 0.5)};
    std::vector<int> conflicts;
    ips_MatchFaceIntervals(faces, 2, conflicts);
    EXPECT_EQ(Snapshots(ds), before) << "same counts, same seed arrays";
}

TEST_F(FaceMatch, ChangedEdgesGetNewSeedsFromTheirLowParameterEnd) {
    Sheet s({Square(0, 0)});
    ASSERT_TRUE(s.Ok());
    dns_EdgeDensity* bottom = s.Seed(0.5, 0, 3);
    dns_EdgeDensity* top = s.Seed(0.5, 1, 6, SEED_FIXED);
    ASSERT_TRUE(bottom && top && s.Seed(0, 0.5, 2) && s.Seed(1, 0.5, 2));
    const double* old = bottom->GetIntproSeedPosns();
    ASSERT_NE(old, nullptr);
    EXPECT_FALSE(bottom->InConflict());
    const gml_FaceGI* face = s.FaceAt(0.5, 0.5);
    std::vector<int> conflicts;
    ips_MatchFaceIntervals(&face, 1, conflicts);
    ASSERT_EQ(bottom->IntproNumElem(), 6);
    EXPECT_EQ(bottom->NumElem(), 3) << "the user seeds stay as the controls give them";

    // Seven seeds evenly along the bottom edge, from the end of the lowest curve parameter.
    const double* p = bottom->GetIntproSeedPosns();
    ASSERT_NE(p, nullptr);
    const double* params = bottom->GetIntproSeedParams();
    ASSERT_NE(params, nullptr);
    const gml_CoedgeGI* c = s.CoedgeAt(0.5, 0);
    gsl_Point s0, e0;
    c->StartPoint(s0);
    c->EndPoint(e0);
    const gsl_Point low = c->IncreasingParameter() ? s0 : e0;
    const gsl_Point high = c->IncreasingParameter() ? e0 : s0;
    for (int i = 0; i <= 6; ++i) {
        const double t = i / 6.0;
        EXPECT_NEAR(p[3 * i], low.X() + t * (high.X() - low.X()), 1e-9) << i;
        EXPECT_NEAR(p[3 * i + 1], 0.0, 1e-9) << i;
        if (i > 0) {
            EXPECT_GT(params[i], params[i - 1]);
        }
    }
}

TEST_F(FaceMatch, OneFaceThatCannotAgreeIsReportedAndNothingChanges) {
    Sheet s({Square(0, 0)});
    ASSERT_TRUE(s.Ok());
    ASSERT_NE(s.Seed(0.5, 0, 3, SEED_FIXED), nullptr);
    ASSERT_NE(s.Seed(0.5, 1, 5, SEED_FIXED), nullptr);
    ASSERT_NE(s.Seed(0, 0.5, 2), nullptr);
    ASSERT_NE(s.Seed(1, 0.5, 6), nullptr);
    const std::vector<dns_EdgeDensity*> ds = s.Densities();
    const std::vector<Snapshot> before = Snapshots(ds);
    const gml_FaceGI* face = s.FaceAt(0.5, 0.5);
    std::vector<int> conflicts = {99};
    const gml_FaceGI* twice[2] = {face, face};
    EXPECT_EQ(Reason([&] { ips_MatchFaceIntervals(twice, 2, conflicts); }), kFailure);
    EXPECT_EQ(conflicts, std::vector<int>{face->GetGCIndex()});
    for (dns_EdgeDensity* d : ds) EXPECT_TRUE(d->InConflict());
    EXPECT_TRUE(omi_Singleton<mut_MeshOutcome>::Instance().IntProSolverFailure());
    EXPECT_EQ(Snapshots(ds), before) << "the feasible pair (2 against 6) is not applied either";
}

// A ring of four trapezoids round a square hole: each shares its two slanted edges with its
// neighbours, so the slanted edges must all agree, and fixed counts 3, 3, 3, 5 cannot. A square
// apart is solved in the same call and can be matched on its own.
TEST_F(FaceMatch, ARingThatCannotAgreeIsReportedApartFromAFeasibleFace) {
    const Polygon ring[4] = {{{0, 0}, {3, 0}, {2, 1}, {1, 1}},
                             {{3, 0}, {3, 3}, {2, 2}, {2, 1}},
                             {{3, 3}, {0, 3}, {1, 2}, {2, 2}},
                             {{0, 3}, {0, 0}, {1, 1}, {1, 2}}};
    Sheet s({ring[0], ring[1], ring[2], ring[3], Square(5, 0)});
    ASSERT_TRUE(s.Ok());
    // Slanted edges (middles), fixed; outer and inner sides free and unequal.
    ASSERT_NE(s.Seed(0.5, 0.5, 3, SEED_FIXED), nullptr);
    ASSERT_NE(s.Seed(2.5, 0.5, 3, SEED_FIXED), nullptr);
    ASSERT_NE(s.Seed(2.5, 2.5, 3, SEED_FIXED), nullptr);
    ASSERT_NE(s.Seed(0.5, 2.5, 5, SEED_FIXED), nullptr);
    for (auto [x, y] : {std::pair{1.5, 0.0}, {3.0, 1.5}, {1.5, 3.0}, {0.0, 1.5}}) ASSERT_NE(s.Seed(x, y, 6), nullptr);
    for (auto [x, y] : {std::pair{1.5, 1.0}, {2.0, 1.5}, {1.5, 2.0}, {1.0, 1.5}}) ASSERT_NE(s.Seed(x, y, 2), nullptr);
    // The square apart: 2 against 6 and 4 against 4.
    dns_EdgeDensity* apart[4] = {s.Seed(5.5, 0, 2), s.Seed(5.5, 1, 6), s.Seed(5, 0.5, 4), s.Seed(6, 0.5, 4)};
    for (dns_EdgeDensity* d : apart) ASSERT_NE(d, nullptr);

    std::vector<const gml_FaceGI*> faces = {s.FaceAt(1.5, 0.5), s.FaceAt(2.5, 1.5), s.FaceAt(1.5, 2.5),
                                            s.FaceAt(0.5, 1.5), s.FaceAt(5.5, 0.5)};
    std::vector<int> ringIds;
    for (int i = 0; i < 4; ++i) ringIds.push_back(faces[i]->GetGCIndex());
    const int apartId = faces[4]->GetGCIndex();
    const std::vector<dns_EdgeDensity*> ds = s.Densities();
    ASSERT_EQ(ds.size(), 16u);
    const std::vector<Snapshot> before = Snapshots(ds);

    std::vector<int> conflicts;
    EXPECT_EQ(Reason([&] { ips_MatchFaceIntervals(faces.data(), 5, conflicts); }), kFailure);
    ASSERT_FALSE(conflicts.empty());
    for (int id : conflicts) {
        EXPECT_NE(std::find(ringIds.begin(), ringIds.end(), id), ringIds.end()) << "face " << id;
        EXPECT_NE(id, apartId);
    }
    // The edges of the named faces are in conflict; the square apart's are not.
    for (const gml_FaceGI* f : faces) {
        const bool named = std::find(conflicts.begin(), conflicts.end(), f->GetGCIndex()) != conflicts.end();
        const gml_CoedgeGI* c = f->LoopFirstCoedge(1);
        for (int k = 0; named && k < f->LoopCoedgeCount(1); ++k, c = c->Next())
            EXPECT_TRUE(dns_GetDensity(c)->InConflict());
    }
    for (dns_EdgeDensity* d : apart) EXPECT_FALSE(d->InConflict());
    EXPECT_TRUE(omi_Singleton<mut_MeshOutcome>::Instance().IntProSolverFailure());
    EXPECT_EQ(Snapshots(ds), before) << "all or nothing: the square apart keeps 2 against 6";
}

TEST_F(FaceMatch, MilestoneReachesTheSinkAndAnInterruptChangesNothing) {
    ips_test::Sink sink;
    Sheet s({Square(0, 0)});
    ASSERT_TRUE(s.Ok());
    ASSERT_TRUE(s.Seed(0.5, 0, 3) && s.Seed(0.5, 1, 5) && s.Seed(0, 0.5, 2) && s.Seed(1, 0.5, 4));
    const std::vector<dns_EdgeDensity*> ds = s.Densities();
    const std::vector<Snapshot> before = Snapshots(ds);
    const gml_FaceGI* face = s.FaceAt(0.5, 0.5);
    std::vector<int> conflicts;
    sink.milestones.clear();
    sink.stop = true;
    int kind = 0;
    try {
        ips_MatchFaceIntervals(&face, 1, conflicts);
    } catch (const uti_InterruptedException& e) {
        kind = e.Kind();
    }
    EXPECT_EQ(kind, 2);
    EXPECT_EQ(Snapshots(ds), before);
    sink.stop = false;
    ips_MatchFaceIntervals(&face, 1, conflicts);
    EXPECT_EQ(sink.milestones, std::vector<std::string>(2, "Propagating mesh seeds..."));
    EXPECT_NE(Snapshots(ds), before) << "the second call matched the sides";
}

TEST_F(FaceMatch, FacesThatCannotBeMappedOrSeededAreRefusedBeforeAnyChange) {
    Sheet s({{{0, 0}, {2, 0}, {1, 1}}, Square(3, 0)});
    ASSERT_TRUE(s.Ok());
    const gml_FaceGI* triangle = s.FaceAt(1, 0.33);
    const gml_FaceGI* square = s.FaceAt(3.5, 0.5);
    ASSERT_TRUE(s.Seed(3.5, 0, 3) && s.Seed(3.5, 1, 5) && s.Seed(3, 0.5, 2));
    std::vector<int> conflicts;
    EXPECT_NE(Reason([&] { ips_MatchFaceIntervals(&square, 1, conflicts); }), "") << "an edge without a density";
    ASSERT_NE(s.Seed(4, 0.5, 2), nullptr);
    const std::vector<dns_EdgeDensity*> ds = s.Densities();
    const std::vector<Snapshot> before = Snapshots(ds);
    const gml_FaceGI* both[2] = {square, triangle};
    EXPECT_NE(Reason([&] { ips_MatchFaceIntervals(both, 2, conflicts); }), "") << "three sides";
    EXPECT_EQ(Snapshots(ds), before);
    const gml_FaceGI* none = nullptr;
    EXPECT_NE(Reason([&] { ips_MatchFaceIntervals(&none, 1, conflicts); }), "");
    ips_MatchFaceIntervals(nullptr, 0, conflicts);  // nothing to do
    EXPECT_TRUE(conflicts.empty());
}

}  // namespace

}  // namespace CAE_TEST_FILE
