// The face and cell descriptors: finding through the bounding edges and faces on both routes,
// the recorded lists, copies.
#include "app/mem/mem_Alloc.h"
#include "geu/impl/geu_CellDescriptor.h"
#include "geu/impl/geu_FaceDescriptor.h"
#include "geu_bodies.h"
#include "geu_test_support.h"
#include "gml/impl/gml_CellGI.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"

namespace CAE_TEST_FILE {

namespace {

using namespace geu_test;

// Covers finding a face through its bounding edges and a cell through its bounding faces, on a
// plain block, a partitioned block and a cylinder. The fixtures build a model and pick the target
// entities; the tests then spoil recorded ids or points and check which entity still comes back.
// SetUsePoint(true) selects the point route, and a successful find there records the lists anew
// and returns the descriptor to the GT route. The flag therefore has to be set again before each
// point find, and edits to a list last only until such a find.
bool SameId(const cax_PersId& a, const cax_PersId& b) { return a.first == b.first && a.second == b.second; }

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// The six lists run in parallel, one entry per bounding edge, so all must have the size NumEdges
// reports. The ASSERT protects the dereferences below it, but it leaves only this helper: the
// calling test goes on after a failure.
void ExpectListsOf(const geu_FaceDescriptor& d, int n) {
    EXPECT_EQ(d.NumEdges(), n);
    ASSERT_TRUE(d.BoundingEdgeIds() && d.Vert1Ids() && d.Vert2Ids() && d.EdgePoints() && d.Vert1Points() &&
                d.Vert2Points());
    EXPECT_EQ(d.BoundingEdgeIds()->Size(), n);
    EXPECT_EQ(d.Vert1Ids()->Size(), n);
    EXPECT_EQ(d.Vert2Ids()->Size(), n);
    EXPECT_EQ(static_cast<int>(d.EdgePoints()->Count()), n);
    EXPECT_EQ(static_cast<int>(d.Vert1Points()->Count()), n);
    EXPECT_EQ(static_cast<int>(d.Vert2Points()->Count()), n);
}

class GeuFace : public ::testing::Test {
protected:
    void SetUp() override {
        model = Block();
        ASSERT_TRUE(model);
        top = Face(*model, gsl_Point(5, 5, 10));
        ASSERT_TRUE(top);
    }
    std::unique_ptr<gml_GeometricModel> model;
    gml_FaceGI* top = nullptr;
};

TEST_F(GeuFace, AModelWithoutFacesGivesNullWithoutANote) {
    geu_FaceDescriptor d(top, 1, true);
    // The descriptor is recorded from a real face, so only the lack of candidates in this model
    // can make the finds return null. Both routes must stay silent about it, even at flag level 2.
    gml_GeometricModel empty;
    Flag813 flag(2);
    EXPECT_EQ(d.FindFaceUnique(&empty, false), nullptr);
    d.SetUsePoint(true);
    EXPECT_EQ(d.FindFaceUnique(&empty, false), nullptr);
    EXPECT_EQ(flag.Text(), "");
}

TEST_F(GeuFace, TheGTRouteGoesThroughTheBoundingEdges) {
    geu_FaceDescriptor d(top, 1, true);
    ExpectListsOf(d, 4);
    EXPECT_EQ(d.FindFaceUnique(model.get(), false), top);

    // Edge 0's id vanished: the edge joining its two vertices stands in.
    d.BoundingEdgeIds()->Set(0, {4242, 1});
    // Edge 1's id names an edge whose vertices carry other ids: replaced through the vertex ids.
    gml_CoedgeGI* vertical = Coedge(*model, gsl_Point(0, 0, 0), gsl_Point(0, 0, 10));
    ASSERT_TRUE(vertical);
    // This id does exist in the model, so the lookup succeeds and only the comparison of end
    // vertices can tell that the edge is wrong: it runs along z and does not bound the top face.
    d.BoundingEdgeIds()->Set(1, vertical->GetPersId());
    gml_CoedgeGI** edges = nullptr;
    // All four edges are expected although two ids are spoiled. The array is handed over to the
    // caller, who releases it with mem_Free.
    ASSERT_EQ(d.FindEdges(model.get(), &edges), 4);
    for (int i : {0, 1}) {
        const cax_PersId s = edges[i]->StartVertex()->GetPersId(), e = edges[i]->EndVertex()->GetPersId();
        const cax_PersId v1 = (*d.Vert1Ids())[i], v2 = (*d.Vert2Ids())[i];
        // A coedge can run either way along its edge, so its start may match the first recorded
        // vertex or the second.
        EXPECT_TRUE((SameId(s, v1) && SameId(e, v2)) || (SameId(s, v2) && SameId(e, v1))) << i;
    }
    mem_Free(edges);
    EXPECT_EQ(d.FindFaceUnique(model.get(), false), top);

    // Nothing left to find.
    for (int i = 0; i < 4; ++i) {
        // The vertex ids must go along with the edge ids. With intact vertex ids the edges would
        // be found again, as edge 0 was above.
        d.BoundingEdgeIds()->Set(i, {4242, 1});
        d.Vert1Ids()->Set(i, {4243, 1});
        d.Vert2Ids()->Set(i, {4244, 1});
    }
    Flag813 flag(2);
    EXPECT_EQ(d.FindFaceUnique(model.get(), false), nullptr);
    EXPECT_TRUE(Contains(flag.Text(),
                         "Error: geu_FaceDescriptor FindEdges: couldn't find any edge bounding the target face using GT"));
}

TEST_F(GeuFace, ThePointRouteChecksTheEdgePointsOfTheFaceAtThePoint) {
    geu_FaceDescriptor d(top, 1, true);
    // One recorded edge point moved onto a vertical edge: the top face misses it.
    d.EdgePoints()->Items()[0] = gsl_Point(0, 0, 5);
    // With the entity id spoiled as well, the face cannot come from a lookup by that id.
    d.SetEntityId({4242, 1});
    d.SetUsePoint(true);
    Flag813 flag(2);
    EXPECT_EQ(d.FindFaceUnique(model.get(), false), top);
    // The note gives the coordinates of the recorded point that the face misses. The other three
    // still lie on the top face's edges, and one miss does not stop it from being returned.
    EXPECT_TRUE(Contains(flag.Text(), "Error: geu_FaceDescriptor: Cannot find entity at point: 0 0 5"));
    EXPECT_FALSE(d.UsePoint());
    ExpectListsOf(d, 4);
    // The lists describe the face found.
    int n = 0;
    const gml_CoedgeGI** coedges = gml_GetFaceCoedges(top, n);
    ASSERT_EQ(n, 4);
    // The comparison goes index by index, so the lists must keep the order in which
    // gml_GetFaceCoedges returns the coedges.
    for (int i = 0; i < n; ++i) EXPECT_TRUE(SameId((*d.BoundingEdgeIds())[i], coedges[i]->GetPersId())) << i;
    mem_Free(coedges);
}

TEST_F(GeuFace, MadeFromEdgesAndWithoutTheLowerDimension) {
    int n = 0;
    const gml_CoedgeGI** coedges = gml_GetFaceCoedges(top, n);
    ASSERT_EQ(n, 4);
    // Entry 1 has no coedge and is dropped: four entries give three recorded edges, and coedges[2]
    // moves to index 1. The instance numbers differ, and the descriptor reports the 6 of the last
    // entry.
    const gml_BaseIGC<gml_CoedgeGI> edges[4] = {{5u, coedges[0]}, {5u, nullptr}, {5u, coedges[2]}, {6u, coedges[3]}};
    geu_FaceDescriptor fromEdges(4, edges);
    ExpectListsOf(fromEdges, 3);
    EXPECT_EQ(fromEdges.PartInst(), 6u);
    EXPECT_TRUE(SameId((*fromEdges.BoundingEdgeIds())[1], coedges[2]->GetPersId()));
    // No face was given, so there is no entity id to record.
    EXPECT_TRUE(SameId(fromEdges.EntityId(), {0, 0}));
    mem_Free(coedges);

    geu_FaceDescriptor alone(top, 1, false);
    EXPECT_EQ(alone.NumEdges(), 0);
    EXPECT_EQ(alone.BoundingEdgeIds(), nullptr);
    EXPECT_EQ(alone.EdgePoints(), nullptr);
    // With no lists to go through, the entity id alone decides: the face's own id finds it, an
    // unknown one gives null.
    EXPECT_EQ(alone.FindFaceUnique(model.get(), false), top);
    alone.SetEntityId({4242, 1});
    EXPECT_EQ(alone.FindFaceUnique(model.get(), false), nullptr);
}

TEST_F(GeuFace, UpdatingPointsOfADescriptorWithoutLists) {
    geu_FaceDescriptor d(top, 1, false);
    int n = 0;
    const gml_CoedgeGI** coedges = gml_GetFaceCoedges(top, n);
    // On the GT route this call fills only the three point lists, creating them where there were
    // none; the id lists stay null.
    d.UpdateEdgeVertexPoints(coedges, n);
    ASSERT_TRUE(d.EdgePoints() && d.Vert1Points() && d.Vert2Points());
    EXPECT_EQ(static_cast<int>(d.EdgePoints()->Count()), n);
    EXPECT_TRUE(Near(d.Vert1Points()->Items()[0], coedges[0]->StartVertex()->GetArbitraryPointIn()));
    EXPECT_EQ(d.BoundingEdgeIds(), nullptr);
    // On the point route the ids are recorded too, and the descriptor moves to the GT route.
    d.SetUsePoint(true);
    d.UpdateEdgeVertexPoints(coedges, n);
    ExpectListsOf(d, n);
    EXPECT_FALSE(d.UsePoint());
    mem_Free(coedges);
}

TEST_F(GeuFace, AssignmentCopiesTheWholeDescriptor) {
    gml_FaceGI* bottom = Face(*model, gsl_Point(5, 5, 0));
    ASSERT_TRUE(bottom);
    geu_FaceDescriptor a(top, 1, true);
    const geu_FaceDescriptor b(bottom, 2, true);
    // Taken before the assignment, which replaces the content and the entity id but must leave the
    // uid of the target as it was.
    const cls_Uid own = a.FaceUid();
    a = b;
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.FaceUid(), own);
    EXPECT_TRUE(SameId(a.EntityId(), bottom->GetPersId()));
    EXPECT_EQ(a.FindFaceUnique(model.get(), false), bottom);
    // Copies are new identities with the same content.
    const geu_FaceDescriptor c(b);
    EXPECT_EQ(c, b);
    EXPECT_NE(c.FaceUid(), b.FaceUid());
    ExpectListsOf(c, 4);
}

class GeuCell : public ::testing::Test {
protected:
    void SetUp() override {
        model = Model(geu_bodies::PartitionedBlock());
        ASSERT_TRUE(model);
        // Cell numbers start at 1, and the first null ends the loop. The cells are told apart by a
        // point on each side of the partition, x = 2 and x = 7, so the tests do not depend on
        // their numbering.
        for (int i = 1; gml_CellGI* c = model->GetCell(i); ++i) {
            gsl_Point p(2, 5, 5), q(7, 5, 5);
            if (c->PointContainment(&p) == 0) left = c;
            if (c->PointContainment(&q) == 0) right = c;
        }
        // The last condition rules out a block that was not split, where one cell would contain
        // both points.
        ASSERT_TRUE(left && right && left != right);
    }
    std::unique_ptr<gml_GeometricModel> model;
    gml_CellGI* left = nullptr;
    gml_CellGI* right = nullptr;
};

TEST_F(GeuCell, TheGTRouteGoesThroughTheFaces) {
    geu_CellDescriptor d(left, 1, true);
    EXPECT_EQ(d.NumFaces(), 6);
    ASSERT_TRUE(d.FaceIds() && d.FacePoints());
    EXPECT_EQ(d.FaceIds()->Size(), 6);
    for (bool relaxed : {false, true}) EXPECT_EQ(d.FindEntityUnique(model.get(), relaxed), left);
    // Faces whose ids vanished are skipped.
    d.FaceIds()->Set(0, {4242, 1});
    d.FaceIds()->Set(3, {4243, 1});
    EXPECT_EQ(d.FindCellUnique(model.get()), left);
    // Skipping a face during the find does not drop its recorded point: the list keeps all six
    // entries.
    EXPECT_EQ(static_cast<int>(d.FacePoints()->Count()), 6);

    geu_CellDescriptor alone(right, 1, false);
    EXPECT_EQ(alone.FaceIds(), nullptr);
    EXPECT_EQ(alone.FindCellUnique(model.get()), right);
}

TEST_F(GeuCell, ThePointRouteThroughTheFacePoints) {
    geu_CellDescriptor d(left, 1, true);
    // A face point moved onto the right cell's far face: the left cell at the point misses it,
    // and the faces at the face points still bound the left cell most.
    d.FacePoints()->Items()[0] = gsl_Point(10, 5, 5);
    d.SetUsePoint(true);
    // Five of the six points still lie on faces of the left cell. The right cell can claim two at
    // most, the moved point and the one on the dividing face.
    EXPECT_EQ(d.FindCellUnique(model.get()), left);
    EXPECT_FALSE(d.UsePoint());
    EXPECT_EQ(d.NumFaces(), 6);

    // Nothing at the cell's own point: found through the face points.
    geu_CellDescriptor away(right, 1, true);
    away.SetPoint(gsl_Point(50, 50, 50));
    // The id is spoiled too, so neither the cell's own point nor its id can lead to the result.
    away.SetEntityId({4242, 1});
    away.SetUsePoint(true);
    EXPECT_EQ(away.FindCellUnique(model.get()), right);

    // No face points: nothing, a note, and the GT route next time.
    geu_CellDescriptor empty(left, 1, true);
    empty.FacePoints()->Items().clear();
    empty.SetUsePoint(true);
    Flag813 flag(2);
    EXPECT_EQ(empty.FindCellUnique(model.get()), nullptr);
    EXPECT_TRUE(Contains(flag.Text(), "Error: geu_CellDescriptor No points were recorded \n"));
    // The route changes although the find failed. The next call works from the face ids, which
    // were left intact, and succeeds.
    EXPECT_FALSE(empty.UsePoint());
    EXPECT_EQ(empty.FindCellUnique(model.get()), left);
}

TEST(GeuCellModels, OneCellAndNoCell) {
    auto block = Model(geu_bodies::Cylinder());
    ASSERT_TRUE(block);
    gml_CellGI* cell = block->GetCell(1);
    ASSERT_TRUE(cell);
    geu_CellDescriptor d(cell, 1, true);
    d.SetPoint(gsl_Point(50, 50, 50));   // not looked at
    d.FacePoints()->Items().clear();
    d.SetUsePoint(true);
    // When the model has a single cell, that cell is the answer, even with a point outside it and
    // no face points.
    EXPECT_EQ(d.FindCellUnique(block.get()), cell);
    EXPECT_FALSE(d.UsePoint());
    EXPECT_EQ(d.NumFaces(), 3);
    // A cylinder has three faces, the side and two ends. The find has recorded them again.
    EXPECT_EQ(d.FaceIds()->Size(), 3);

    gml_GeometricModel empty;
    Flag813 flag(2);
    EXPECT_EQ(d.FindCellUnique(&empty), nullptr);
    EXPECT_EQ(flag.Text(), "");
}

TEST_F(GeuCell, EqualityAndAssignment) {
    geu_CellDescriptor a(left, 1, true);
    geu_CellDescriptor b(&a);
    b.SetEntityId({4242, 1});
    // A cell descriptor's equality leaves the entity id out, whereas a single differing face id
    // makes two descriptors unequal.
    EXPECT_EQ(a, b);
    b.FaceIds()->Set(2, {4242, 1});
    EXPECT_NE(a, b);
    const geu_CellDescriptor r(right, 1, true);
    const cls_Uid own = a.CellUid();
    a = r;
    EXPECT_EQ(a, r);
    EXPECT_EQ(a.CellUid(), own);
    EXPECT_EQ(a.FindCellUnique(model.get()), right);
}

}  // namespace

}  // namespace CAE_TEST_FILE
