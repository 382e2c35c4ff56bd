// The seed display, read back from the recording renderer: which densities are drawn, in which
// colour and order, with which markers, in normal and conflict mode and with an edge set.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "app/g3d/g3d_Color.h"
#include "app/gdr/gdr_Renderer.h"
#include "app/omi/omi_BlkBitVect.h"
#include "dns/impl/dns_EdgeDensity.h"
#include "dns/impl/dns_EdgeDensityPDO.h"
#include "dns_models.h"

namespace CAE_TEST_FILE {

namespace {

using dns_test::Model;

// The marker runs of a batch that draw at least one marker: (kind, first, count).
struct MarkerRun {
    int kind, first, count;
    bool operator==(const MarkerRun&) const = default;
};
std::vector<MarkerRun> Runs(const gdr_Batch& b) {
    std::vector<MarkerRun> out;
    for (const gdr_MarkerRun& m : b.markers)
        if (m.count > 0) out.push_back({m.marker.Kind(), m.first, m.count});
    return out;
}

// A box of 10 x 20 x 30 (its twelve edges each seen by two coedges) with, on three edges of
// length 10, user edge seeds free 4, finer 1 and fixed 3, a system density of 5 on an edge of
// length 20, and the part seed of size 10 on every other edge.
class SeedDisplay : public ::testing::Test {
protected:
    static void SetUpTestSuite() { dns_test::Start(); }
    void SetUp() override {
        model = std::make_unique<Model>(dns_test::Cuboid(10, 20, 30));
        Model& m = *model;
        gml_CoedgeGI* a = m.CoedgeOfLength(10);
        ASSERT_NE(a, nullptr);
        gml_CoedgeGI* b = m.OtherCoedgeOfLength(10, a);
        ASSERT_NE(b, nullptr);
        gml_CoedgeGI* c = nullptr;
        for (gml_CoedgeGI* x : m.Coedges())
            if (std::fabs(x->EdgeLength() - 10) < 1e-6 && !x->SameEdge(a) && !x->SameEdge(b)) c = x;
        ASSERT_NE(c, nullptr);
        ASSERT_EQ(dns_test::SetEdgeSeed(a->CaxRepresentation(), cax_SeedControls(4, SEED_FREE, USER_CREATOR)), 0);
        ASSERT_EQ(dns_test::SetEdgeSeed(b->CaxRepresentation(), cax_SeedControls(1, SEED_FINER, USER_CREATOR)), 0);
        ASSERT_EQ(dns_test::SetEdgeSeed(c->CaxRepresentation(), cax_SeedControls(3, SEED_FIXED, USER_CREATOR)), 0);
        ASSERT_EQ(dns_test::SetPartSeed(m.Body(), 10.0, 0.0, -1.0), 0);
        gml_CoedgeGI* s = m.CoedgeOfLength(20);
        (system = new dns_EdgeDensity(s, 5))->ApplyToEdge();
        dns_SynchronizeSeeds(&m.Get());
        free = dns_GetDensity(a);
        finer = dns_GetDensity(b);
        fixed = dns_GetDensity(c);
        ASSERT_TRUE(free && finer && fixed);
        ASSERT_EQ(free->EDStatus(), SEED_FREE);
        ASSERT_EQ(finer->NumElem(), 1);
        ASSERT_EQ(fixed->EDStatus(), SEED_FIXED);
        ASSERT_EQ(system->SeedCreator(), SYSTEM_CREATOR);
        for (gml_CoedgeGI* x : m.Coedges()) {
            dns_EdgeDensity* d = dns_GetDensity(x);
            ASSERT_NE(d, nullptr);
            if (d != free && d != finer && d != fixed && d != system) {
                ASSERT_EQ(d->Type(), SEED_PART);
                ASSERT_EQ(d->SeedCreator(), USER_CREATOR);
            }
        }
    }
    // The batches drawn for a density, in order.
    std::vector<const gdr_Batch*> BatchesOf(const gdr_Renderer& r, dns_EdgeDensity* d) const {
        std::vector<const gdr_Batch*> out;
        const double* p = d->GetUserSeedPosns();
        for (const gdr_Batch& b : r.Batches())
            if (b.arrays.size() == 1 && b.arrays[0].count == d->NumElem() + 1 &&
                std::equal(b.arrays[0].data.begin(), b.arrays[0].data.end(), p))
                out.push_back(&b);
        return out;
    }

    std::unique_ptr<Model> model;
    dns_EdgeDensity *free = nullptr, *finer = nullptr, *fixed = nullptr, *system = nullptr;
};

TEST_F(SeedDisplay, PartSeedsFirstThenEdgeSeedsWithMarkersByStatus) {
    gdr_Renderer r;
    r.SetBackgroundColor(g3d_Color(1, 1, 1, 1));  // white: the part seeds' white turns black
    dns_EdgeDensityPDO(model->Get()).Draw(r, nullptr, false);

    EXPECT_EQ(r.PointSizesSet(), std::vector<float>{2.5f});
    const g3d_Color black(0, 0, 0, 1), magenta(1, 0, 1, 1);
    EXPECT_EQ(r.ColorsSet(), (std::vector<g3d_Color>{black, magenta}));

    // 24 coedges: the system density's two are not drawn; 8 part-seeded edges, then 3 edge-seeded.
    ASSERT_EQ(r.Batches().size(), 22u);
    for (std::size_t i = 0; i < r.Batches().size(); ++i) {
        const gdr_Batch& b = r.Batches()[i];
        EXPECT_EQ(b.color, i < 16 ? black : magenta) << i;
        EXPECT_EQ(b.pointSize, 2.5f);
        EXPECT_EQ(b.primitive, 0);
        EXPECT_TRUE(b.ended);
        ASSERT_EQ(b.arrays.size(), 1u);
        EXPECT_EQ(b.arrays[0].components, 3);
        EXPECT_EQ(b.arrays[0].dataKind, 10);
        EXPECT_EQ(b.arrays[0].offset, 0);
    }
    EXPECT_TRUE(BatchesOf(r, system).empty()) << "seeds of the system are never drawn";

    // Each edge-seeded edge twice (once per coedge), alike; markers 4, 7, 5 inside, 5 at the ends.
    struct Expect {
        dns_EdgeDensity* d;
        std::vector<MarkerRun> runs;
    };
    for (const Expect& e : {Expect{free, {{5, 0, 1}, {4, 1, 3}, {5, 4, 1}}},
                            Expect{finer, {{5, 0, 1}, {5, 1, 1}}},  // one element: the two ends only
                            Expect{fixed, {{5, 0, 1}, {5, 1, 2}, {5, 3, 1}}}}) {
        const std::vector<const gdr_Batch*> batches = BatchesOf(r, e.d);
        ASSERT_EQ(batches.size(), 2u);
        for (const gdr_Batch* b : batches) {
            EXPECT_EQ(b->color, magenta);
            EXPECT_EQ(Runs(*b), e.runs);
        }
        EXPECT_EQ(batches[0]->markers.size(), batches[1]->markers.size());
    }
    // A part seed (size 10 on an edge of 30: 3 free elements).
    const gdr_Batch& first = r.Batches()[0];
    EXPECT_GE(first.arrays[0].count, 2);
    EXPECT_EQ(Runs(first).front(), (MarkerRun{5, 0, 1}));
    if (first.arrays[0].count > 2) {
        EXPECT_EQ(Runs(first)[1].kind, 4);
    }
}

TEST_F(SeedDisplay, ConflictModeDrawsOnlyConflictsWithStatusMarkersAtTheEnds) {
    free->SetInConflict(true);
    fixed->SetInConflict(true);
    dns_EdgeDensity* part = dns_GetDensity(model->CoedgeOfLength(30));
    part->SetInConflict(true);
    system->SetInConflict(true);
    gdr_Renderer r;  // black background: white stays white
    dns_EdgeDensityPDO(model->Get()).Draw(r, nullptr, true);
    ASSERT_EQ(r.Batches().size(), 6u) << "the part-seeded edge, then the free and the fixed edge, twice each";
    EXPECT_EQ(r.Batches()[0].color, g3d_Color(1, 1, 1, 1));
    EXPECT_EQ(BatchesOf(r, part).size(), 2u);
    EXPECT_TRUE(BatchesOf(r, finer).empty());
    EXPECT_TRUE(BatchesOf(r, system).empty());
    for (const gdr_Batch* b : BatchesOf(r, free)) EXPECT_EQ(Runs(*b), (std::vector<MarkerRun>{{0, 0, 1}, {0, 1, 3}, {0, 4, 1}}));
    for (const gdr_Batch* b : BatchesOf(r, fixed)) EXPECT_EQ(Runs(*b), (std::vector<MarkerRun>{{1, 0, 1}, {1, 1, 2}, {1, 3, 1}}));
    ASSERT_EQ(BatchesOf(r, free).size(), 2u);
    ASSERT_EQ(BatchesOf(r, fixed).size(), 2u);

    // Finer in conflict: marker 3.
    finer->SetInConflict(true);
    gdr_Renderer again;
    dns_EdgeDensityPDO(model->Get()).Draw(again, nullptr, true);
    for (const gdr_Batch* b : BatchesOf(again, finer)) EXPECT_EQ(Runs(*b), (std::vector<MarkerRun>{{3, 0, 1}, {3, 1, 1}}));
    EXPECT_EQ(BatchesOf(again, finer).size(), 2u);
}

TEST_F(SeedDisplay, AnEdgeSetSkipsEveryOtherEdge) {
    gml_GeometricModel& m = model->Get();
    omi_BlkBitVect only;
    for (int i = 1; gml_CoedgeGI* c = m.GetCoedge(i); ++i)
        if (dns_GetDensity(c) == fixed) only.Set(m.CoedgeToEdge(static_cast<unsigned>(i)));
    ASSERT_EQ(only.Count(), 1);
    gdr_Renderer r;
    dns_EdgeDensityPDO(m).Draw(r, &only, false);
    ASSERT_EQ(r.Batches().size(), 2u);
    EXPECT_EQ(BatchesOf(r, fixed).size(), 2u);
    // An empty set draws nothing, yet sets the point size and both colours.
    gdr_Renderer none;
    omi_BlkBitVect empty;
    dns_EdgeDensityPDO(m).Draw(none, &empty, false);
    EXPECT_TRUE(none.Batches().empty());
    EXPECT_EQ(none.ColorsSet().size(), 2u);
}

}  // namespace

}  // namespace CAE_TEST_FILE
