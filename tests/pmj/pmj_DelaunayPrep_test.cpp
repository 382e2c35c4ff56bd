// The seam splits before the Delaunay road: every face closed round its surface is split once,
// the faces around it are not, and a second pass finds nothing left to split; a face less round
// than the smallest size stays whole; an interrupt stops the stage.
#include "pmj/impl/pmj_DelaunayPrep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "aci/impl/aci_Handles.h"
#include "app/cmdC/cmdC_WIP.h"
#include "app/uti/uti_InterruptedException.h"
#include "aci/impl/aci_caxFaceQuery.h"
#include "fixtures/dtr_faces.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"

namespace CAE_TEST_FILE {

namespace {

// A user who asks to stop at the given poll and from then on; it counts the polls.
class StopAtPoll : public cmdC_WIPSink {
public:
    explicit StopAtPoll(int at) : m_At(at) {}
    void Post(const cmdC_WIPEvent&) override {}
    bool Interrupted() override { return ++m_Polls >= m_At; }
    int Polls() const { return m_Polls; }

private:
    int m_At, m_Polls = 0;
};

// The faces of the model that are still closed round their surface.
int ClosedFaces(const gml_GeometricModel& model) {
    int closed = 0;
    for (int i = 1; i <= model.NumberOfFaces(); ++i) {
        cax_FACE face = CaxFaceFromEntity(model.GetFace(i)->CaxRepresentation().entity);
        int u = 0, v = 0;
        cax_Face_IsClosedInU(&face, &u);
        cax_Face_IsClosedInV(&face, &v);
        if (u || v) ++closed;
    }
    return closed;
}

}  // namespace

TEST(PmjDelaunayPrep, EveryHoleWallIsSplitOnceAndTheRestKeptWhole) {
    // Plates with 1, 4 and 9 holes: each wall is closed round its cylinder; the plate's faces,
    // which the walls' splits give pieces of their rims, never need a split themselves.
    for (const int n : {1, 2, 3}) {
        cax_BODY body = dtr_fixtures::HoledPlate(n);
        ASSERT_NE(body.body, nullptr);
        gml_GeometricModel model(&body);
        const int holes = n * n, faces = model.NumberOfFaces();
        ASSERT_EQ(ClosedFaces(model), holes) << n;
        const DelaunaySplitFacts facts = SplitFacesForDelaunay(model, 0.0);
        EXPECT_EQ(facts.periodic, holes) << n;
        EXPECT_TRUE(facts.refused.empty()) << facts.refused;
        EXPECT_EQ(facts.facesBefore, faces);
        EXPECT_EQ(facts.facesAfter, faces + holes) << n;
        EXPECT_EQ(model.NumberOfFaces(), facts.facesAfter);
        // The pieces are the walls' halves: two a hole.
        EXPECT_EQ(static_cast<int>(facts.pieces.size()), 2 * holes) << n;
        // Nothing is left to split (the pieces' surfaces stay closed: the check is the road's).
        const DelaunaySplitFacts again = SplitFacesForDelaunay(model, 0.0);
        EXPECT_EQ(again.periodic, 0) << n;
        EXPECT_EQ(again.facesAfter, facts.facesAfter) << n;
        EXPECT_TRUE(again.pieces.empty()) << n;
    }
}

// A pin whose rim vertex is wider than the pin (tolerance 1.2 across a pin 1 wide): the split's
// cut of the rim fell onto that vertex, each half of the rim started and ended there and read
// back as a whole turn, each piece of the wall went round one and a half times, and the next
// round's split of the pieces was refused. The walls are split once each, the wide one as the
// other.
TEST(PmjDelaunayPrep, APinWithARimVertexWiderThanItIsSplitOnceAsTheOther) {
    cax_BODY body = dtr_fixtures::PinnedBlockWithWideRimVertex(1.2);
    ASSERT_NE(body.body, nullptr);
    gml_GeometricModel model(&body);
    const int faces = model.NumberOfFaces();
    const DelaunaySplitFacts facts = SplitFacesForDelaunay(model, 0.0);
    EXPECT_TRUE(facts.refused.empty()) << facts.refused;
    EXPECT_EQ(facts.periodic, 2);
    EXPECT_EQ(facts.facesAfter, faces + 2);
    EXPECT_EQ(static_cast<int>(facts.pieces.size()), 4);
    // No piece has an edge closed on one vertex: the rims are halves between two vertices.
    for (int f = 1; f <= model.NumberOfFaces(); ++f) {
        const gml_FaceGI* face = model.GetFace(f);
        if (!facts.pieces.count(face->CaxRepresentation().entity)) continue;
        const gml_CoedgeGI* first = face->LoopFirstCoedge(1);
        ASSERT_NE(first, nullptr);
        int guard = 0;
        for (const gml_CoedgeGI* c = first; c && guard++ < 100; c = c->Next()) {
            EXPECT_NE(c->StartVertex(), c->EndVertex()) << "face " << f << ": an edge of length " << c->EdgeLength();
            if (c->Next() == first) break;
        }
    }
    const DelaunaySplitFacts again = SplitFacesForDelaunay(model, 0.0);
    EXPECT_EQ(again.periodic, 0);
    EXPECT_TRUE(again.refused.empty()) << again.refused;
}

// The holes' walls are 3 pi (9.42) round: below that smallest size they are split, above it
// they stay whole and are named.
TEST(PmjDelaunayPrep, AWallLessRoundThanTheSmallestSizeStaysWhole) {
    struct Row {
        double smallest;
        int split;
    };
    for (const Row row : {Row{9.0, 4}, Row{10.0, 0}}) {
        cax_BODY body = dtr_fixtures::HoledPlate(2);
        ASSERT_NE(body.body, nullptr);
        gml_GeometricModel model(&body);
        const DelaunaySplitFacts facts = SplitFacesForDelaunay(model, row.smallest);
        EXPECT_EQ(facts.periodic, row.split) << row.smallest;
        EXPECT_EQ(facts.facesAfter, facts.facesBefore + row.split) << row.smallest;
        EXPECT_EQ(static_cast<int>(facts.pieces.size()), 2 * row.split) << row.smallest;
        // The walls left whole, by their numbers.
        const int named = facts.narrow.empty() ? 0 : 1 + static_cast<int>(std::count(facts.narrow.begin(), facts.narrow.end(), ','));
        EXPECT_EQ(named, 4 - row.split) << facts.narrow;
    }
}

// An interrupt raised while the stage looks at the faces stops it at once, before any split, and
// leaves the model whole and usable: the same stage run again splits every wall. The stage polls
// between the faces' checks: a full run polls more often than the model has faces.
TEST(PmjDelaunayPrep, AnInterruptStopsTheStageBeforeItSplits) {
    cax_BODY body = dtr_fixtures::HoledPlate(3);
    ASSERT_NE(body.body, nullptr);
    gml_GeometricModel model(&body);
    const int faces = model.NumberOfFaces();
    for (const int at : {1, faces / 2, faces}) {
        StopAtPoll stop(at);
        cmdC_WIP::Get().SetSink(&stop);
        EXPECT_THROW(SplitFacesForDelaunay(model, 0.0), uti_InterruptedException) << at;
        cmdC_WIP::Get().SetSink(nullptr);
        // Stopped at the poll that saw the interrupt.
        EXPECT_EQ(stop.Polls(), at);
        EXPECT_TRUE(model.OK());
        EXPECT_EQ(model.NumberOfFaces(), faces) << at;
        EXPECT_EQ(ClosedFaces(model), 9) << at;
    }
    const DelaunaySplitFacts facts = SplitFacesForDelaunay(model, 0.0);
    EXPECT_EQ(facts.periodic, 9);
    EXPECT_EQ(model.NumberOfFaces(), faces + 9);
}

TEST(PmjDelaunayPrep, AFaceWithoutSeamIsLeftAsItIs) {
    cax_BODY body = dtr_fixtures::PolygonSheet({0, 0, 4, 0, 4, 3, 0, 3});
    ASSERT_NE(body.body, nullptr);
    gml_GeometricModel model(&body);
    const DelaunaySplitFacts facts = SplitFacesForDelaunay(model, 0.0);
    EXPECT_EQ(facts.periodic, 0);
    EXPECT_EQ(facts.facesAfter, facts.facesBefore);
    EXPECT_TRUE(facts.pieces.empty());
}

}  // namespace CAE_TEST_FILE
