// Kernel splits of model faces: by tool sheets between boundary points, along seams and around
// singular points.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "aci/impl/aci_caxBackPointer.h"
#include "aci/impl/aci_Handles.h"
#include "aci/impl/aci_caxFaceQuery.h"
#include "app/gsl/gsl_Point.h"
#include "app/mem/mem_Alloc.h"
#include "face_cell_bodies.h"
#include "face_cell_models.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_Construct.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_Split.h"
#include "gml/impl/gml_ToolGeometry.h"
#include "tool_bodies.h"

namespace CAE_TEST_FILE {

namespace {

using Tool = std::unique_ptr<gml_ToolGeometry>;

// Face numbers start at 1 and GetFace gives null past the last one, which ends the loop. Sorting
// makes the result independent of the order in which a split numbers the pieces.
std::vector<double> FaceAreas(const gml_GeometricModel& model) {
    std::vector<double> areas;
    for (int i = 1; gml_FaceGI* f = model.GetFace(i); ++i) areas.push_back(f->GetArea(1e-6));
    std::sort(areas.begin(), areas.end());
    return areas;
}

// The interface faces the kernel entity's back pointer leads to after a split.
std::vector<void*> SplitPieces(cax_ENTITY entity) {
    // The call fills in an array that the caller must release with mem_Free; the pointers are
    // copied out first. With no pieces the count stays 0 and the vector is empty.
    cax_VoidArray pieces{0, nullptr};
    cax_BackPointer_GetSplitGCs(&entity, &pieces);
    std::vector<void*> out(pieces.items, pieces.items + pieces.count);
    if (pieces.items) mem_Free(pieces.items);
    return out;
}

// Expects the 10 x 10 sheet, area 100, as two faces of 50, both reached from the entity the sheet
// had before the cut. A failed ASSERT here leaves only this helper, not the calling test.
void ExpectHalvedSquare(gml_GeometricModel& model, cax_ENTITY oldEntity) {
    const std::vector<double> areas = FaceAreas(model);
    ASSERT_EQ(areas.size(), 2u);
    EXPECT_NEAR(areas[0], 50.0, 1e-6);
    EXPECT_NEAR(areas[1], 50.0, 1e-6);
    const std::vector<void*> pieces = SplitPieces(oldEntity);
    ASSERT_EQ(pieces.size(), 2u);
    for (void* piece : pieces)
        EXPECT_TRUE(piece == model.GetFace(1) || piece == model.GetFace(2));
}

// Cuts along x = 5, from the middle of the side y = 0 to the middle of the side y = 10.
TEST(Split, FaceByAToolBetweenMidPointsOfOppositeSides) {
    face_cell::Start();
    auto model = face_cell::ModelOf(face_cell::SquareSheetBody());
    ASSERT_TRUE(model);
    gml_FaceGI* square = model->GetFace(1);
    ASSERT_NE(square, nullptr);
    // Read before the cut, because the later lookup starts from the entity of the uncut face.
    const cax_ENTITY oldEntity = square->CaxRepresentation();
    model->ResetOriginalGCs();   // the pieces of a split lead back to the face they came from

    Tool tool(gml_Construct::ShellSplitBetweenPoints(model.get(), square, gsl_Point(5, 0, 0), gsl_Point(5, 10, 0)));
    ASSERT_TRUE(tool && tool->OK());
    gml_FaceGI* faces[] = {square};
    ASSERT_TRUE(gml_Split::Face({tool.get()}, nullptr, faces, 1, nullptr, false, false));
    ExpectHalvedSquare(*model, oldEntity);

    // Either piece leads to both.
    int count = 0;
    gml_GeometricComponent** pieces = nullptr;
    gml_GetSplitGCs(model->GetFace(1), &count, &pieces);
    ASSERT_EQ(count, 2);
    ASSERT_NE(pieces, nullptr);
    // The array is copied and then released; mem_Free frees the array alone, and the components
    // stay with the model.
    std::vector<gml_GeometricComponent*> got(pieces, pieces + count);
    mem_Free(pieces);
    EXPECT_TRUE(std::find(got.begin(), got.end(), model->GetFace(1)) != got.end());
    EXPECT_TRUE(std::find(got.begin(), got.end(), model->GetFace(2)) != got.end());
}


// Cuts at x = 3 and x = 7, in both orders. The strips are 3, 4 and 3 wide and 10 long, so the
// sorted areas are 30, 30 and 40 either way.
TEST(Split, FaceByToolsLyingInDifferentPieces) {
    // The second cut lies in the piece the first cuts off, whichever piece keeps the face.
    face_cell::Start();
    for (double first : {3.0, 7.0}) {
        // A fresh sheet for each order, since the split changes the model.
        auto model = face_cell::ModelOf(face_cell::SquareSheetBody());
        ASSERT_TRUE(model);
        gml_FaceGI* square = model->GetFace(1);
        ASSERT_NE(square, nullptr);
        const double second = 10.0 - first;
        Tool a(gml_Construct::ShellSplitBetweenPoints(model.get(), square, gsl_Point(first, 0, 0),
                                                      gsl_Point(first, 10, 0)));
        // Both tools are built on the uncut square, so the second knows nothing of the piece it
        // will end up cutting.
        Tool b(gml_Construct::ShellSplitBetweenPoints(model.get(), square, gsl_Point(second, 0, 0),
                                                      gsl_Point(second, 10, 0)));
        ASSERT_TRUE(a && a->OK() && b && b->OK());
        gml_FaceGI* faces[] = {square};
        ASSERT_TRUE(gml_Split::Face({a.get(), b.get()}, nullptr, faces, 1, nullptr, false, false)) << first;
        const std::vector<double> areas = FaceAreas(*model);
        ASSERT_EQ(areas.size(), 3u) << first;
        EXPECT_NEAR(areas[0], 30.0, 1e-6);
        EXPECT_NEAR(areas[1], 30.0, 1e-6);
        EXPECT_NEAR(areas[2], 40.0, 1e-6);
    }
}
// Several tools at once give the pieces of imprinting them one by one, each on all the faces
// there are: cuts that cross, that end on another cut, that meet at one point (a three-way
// junction), and many parallel cuts crossed by one.
TEST(Split, FaceByManyToolsAtOnceAsOneByOne) {
    face_cell::Start();
    using Cut = std::pair<gsl_Point, gsl_Point>;
    // One set of cuts, each a pair of end points on the 10 x 10 sheet, and the number of faces
    // they must leave.
    struct Case {
        const char* name;
        std::vector<Cut> cuts;
        size_t pieces;
    };
    // The cross leaves four faces of 25. In the second case the left half becomes 25 and 25, the
    // right half 15 and 35. The junction leaves a triangle of 25 above and 37.5 on either side;
    // one of its cuts alone ends inside the face and divides nothing.
    std::vector<Case> cases = {
        {"cross", {{{5, 0, 0}, {5, 10, 0}}, {{0, 5, 0}, {10, 5, 0}}}, 4},
        {"ends on a cut", {{{5, 0, 0}, {5, 10, 0}}, {{0, 5, 0}, {5, 5, 0}}, {{5, 3, 0}, {10, 3, 0}}}, 4},
        {"three-way junction", {{{5, 5, 0}, {5, 0, 0}}, {{5, 5, 0}, {0, 10, 0}}, {{5, 5, 0}, {10, 10, 0}}}, 3},
        {"many", {}, 20},
    };
    // Fills the "many" case through cases.back(), so it must stay last in the list. Cuts at x = 1
    // to 9 make ten strips, and the line y = 5 halves them into 20 faces of area 5.
    for (int x = 1; x <= 9; ++x) cases.back().cuts.push_back({{double(x), 0, 0}, {double(x), 10, 0}});
    cases.back().cuts.push_back({{0, 5, 0}, {10, 5, 0}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Two equal sheets, one cut by all the tools in a single call and one tool by tool, so
        // that each result checks the other.
        auto together = face_cell::ModelOf(face_cell::SquareSheetBody());
        auto oneByOne = face_cell::ModelOf(face_cell::SquareSheetBody());
        ASSERT_TRUE(together && oneByOne);
        gml_FaceGI* square = together->GetFace(1);
        const cax_ENTITY oldEntity = square->CaxRepresentation();
        together->ResetOriginalGCs();
        std::vector<Tool> tools, singles;
        std::vector<gml_ToolGeometry*> all;
        // All tools for both sheets are made before the first split, while face 1 is still the
        // whole square.
        for (const Cut& cut : c.cuts) {
            tools.emplace_back(gml_Construct::ShellSplitBetweenPoints(together.get(), square, cut.first, cut.second));
            singles.emplace_back(
                gml_Construct::ShellSplitBetweenPoints(oneByOne.get(), oneByOne->GetFace(1), cut.first, cut.second));
            ASSERT_TRUE(tools.back() && tools.back()->OK() && singles.back() && singles.back()->OK());
            // Borrowed pointers: tools keeps the ownership and must outlive the split. They stay
            // valid when the vector grows, as only the unique_ptrs move.
            all.push_back(tools.back().get());
        }
        gml_FaceGI* faces[] = {square};
        ASSERT_TRUE(gml_Split::Face(all, nullptr, faces, 1, nullptr, false, false));
        // The face list is gathered again for each tool, because earlier cuts have added faces and
        // one cut may cross several of them. In the "many" case the last tool has to meet all ten
        // strips.
        for (const Tool& t : singles) {
            std::vector<gml_FaceGI*> current;
            for (int i = 1; gml_FaceGI* f = oneByOne->GetFace(i); ++i) current.push_back(f);
            ASSERT_TRUE(gml_Split::Face({t.get()}, nullptr, current.data(), int(current.size()), nullptr, false, false));
        }
        const std::vector<double> got = FaceAreas(*together), want = FaceAreas(*oneByOne);
        // Both sizes are asserted before the loop, which indexes want by the length of got.
        ASSERT_EQ(got.size(), c.pieces);
        ASSERT_EQ(want.size(), c.pieces);
        double total = 0;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i], want[i], 1e-6);
            total += got[i];
        }
        // The sum catches an area lost or counted twice in both sheets alike, which comparing the
        // two would not show.
        EXPECT_NEAR(total, 100.0, 1e-6);
        // Every piece leads back to the face it was cut from.
        EXPECT_EQ(SplitPieces(oldEntity).size(), c.pieces);
    }
}

TEST(Split, SplitPiecesOfAFaceNeverSplit) {
    face_cell::Start();
    auto model = face_cell::ModelOf(face_cell::SquareSheetBody());
    ASSERT_TRUE(model);
    int count = -1;
    // Starts with a count of -1 and a non-null pointer, so a call that writes nothing cannot pass.
    // The pointer is only compared, never followed.
    gml_GeometricComponent** pieces = reinterpret_cast<gml_GeometricComponent**>(&count);
    gml_GetSplitGCs(model->GetFace(1), &count, &pieces);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(pieces, nullptr);
    // A null component gets the same answer as an unsplit face: no pieces and a null array.
    gml_GetSplitGCs(nullptr, &count, &pieces);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(pieces, nullptr);
}

// Reaches the same halved square as the cut between points, but gives the ends as two coedges and
// a parameter on each.
TEST(Split, FaceByAToolBetweenTwoCoedges) {
    face_cell::Start();
    auto model = face_cell::ModelOf(face_cell::SquareSheetBody());
    ASSERT_TRUE(model);
    gml_FaceGI* square = model->GetFace(1);
    const cax_ENTITY oldEntity = square->CaxRepresentation();
    model->ResetOriginalGCs();   // the pieces of a split lead back to the face they came from
    ASSERT_EQ(square->LoopCoedgeCount(1), 4);
    int count = 0;
    gml_CoedgeGI** coedges = square->Coedges(count);
    ASSERT_EQ(count, 4);
    // In a loop of four sides, entries 0 and 2 face each other. Freeing the array does not touch
    // the coedges, which are used below.
    gml_CoedgeGI* first = coedges[0];
    gml_CoedgeGI* opposite = coedges[2];
    mem_Free(coedges);
    // ParameterRange returns the two bounds as X and Y of a point; bounds of 0 and 10, for
    // example, give 5.
    auto mid = [](const gml_CoedgeGI* c) {
        gsl_Point range;
        c->ParameterRange(range);
        return (range.X() + range.Y()) / 2;
    };
    Tool tool(gml_Construct::ShellSplit2Edges(model.get(), square, first, opposite, mid(first), mid(opposite)));
    ASSERT_TRUE(tool && tool->OK());
    gml_FaceGI* faces[] = {square};
    ASSERT_TRUE(gml_Split::Face({tool.get()}, nullptr, faces, 1, nullptr, false, false));
    ExpectHalvedSquare(*model, oldEntity);
}

// Tries a tool without a body, no tools, and no faces. Each must return false, and the sheet must
// still be a single face afterwards.
TEST(Split, FaceRefusesBadArguments) {
    face_cell::Start();
    auto model = face_cell::ModelOf(face_cell::SquareSheetBody());
    gml_FaceGI* faces[] = {model->GetFace(1)};
    gml_ToolGeometry empty(cax_BODY{nullptr});
    EXPECT_FALSE(gml_Split::Face({&empty}, nullptr, faces, 1, nullptr, false, false));
    EXPECT_FALSE(gml_Split::Face({}, nullptr, faces, 1, nullptr, false, false));
    EXPECT_FALSE(gml_Split::Face({&empty}, nullptr, nullptr, 0, nullptr, false, false));
    EXPECT_EQ(FaceAreas(*model).size(), 1u);
    EXPECT_EQ(gml_Construct::ShellSplitBetweenPoints(model.get(), nullptr, gsl_Point(5, 0, 0), gsl_Point(5, 10, 0)),
              nullptr);
}

// A mantle that runs all the way round closes on itself in U; after the split no face of that type
// may do so.
TEST(Split, PeriodicFaceLeavesNoPieceClosedAround) {
    face_cell::Start();
    auto model = face_cell::ModelOf(face_cell::CylinderBody());
    ASSERT_TRUE(model);
    gml_FaceGI* mantle = face_cell::FaceOfType(*model, 2);
    ASSERT_NE(mantle, nullptr);
    const int before = static_cast<int>(FaceAreas(*model).size());
    ASSERT_TRUE(gml_Split::PeriodicFace(mantle, false));
    EXPECT_GT(static_cast<int>(FaceAreas(*model).size()), before);
    for (int i = 1; gml_FaceGI* f = model->GetFace(i); ++i) {
        // Only faces of the mantle's type are asked; the others have no part in the seam.
        if (f->Type() != 2) continue;
        cax_FACE kernelFace = CaxFaceFromEntity(f->CaxRepresentation().entity);
        // Starts at 1, so a query that leaves the value alone fails the check.
        int closed = 1;
        cax_Face_IsClosedInU(&kernelFace, &closed);
        EXPECT_EQ(closed, 0);
    }
}

TEST(Split, SingularFaceCutsTheApexRegionOff) {
    face_cell::Start();
    auto model = face_cell::Cone();
    ASSERT_TRUE(model);
    gml_FaceGI* mantle = face_cell::FaceOfType(*model, 2);
    ASSERT_NE(mantle, nullptr);
    // The count is taken before the cut, so the check needs no fixed number of faces.
    const int before = static_cast<int>(FaceAreas(*model).size());
    ASSERT_TRUE(gml_Split::SingularFace(mantle, false));
    EXPECT_GT(static_cast<int>(FaceAreas(*model).size()), before);
    // One conical face holds the apex as a vertex loop... or as a vertex: the apex region is a
    // face of its own, much smaller than the rest of the mantle.
    std::vector<double> cones;
    // Collects only faces of the mantle's type, so other faces of the model cannot pass for the
    // small piece.
    for (int i = 1; gml_FaceGI* f = model->GetFace(i); ++i)
        if (f->Type() == 2) cones.push_back(f->GetArea(1e-6));
    ASSERT_GE(cones.size(), 2u);
    std::sort(cones.begin(), cones.end());
    // After sorting, front is the smallest conical piece and back the largest; an even cut into
    // two halves would fail this.
    EXPECT_LT(cones.front(), cones.back() / 10);
}

TEST(Split, NothingToCutLeavesTheModelUnchanged) {
    face_cell::Start();
    auto model = face_cell::Block();
    ASSERT_TRUE(model);
    gml_FaceGI* plane = model->GetFace(1);
    const std::vector<double> before = FaceAreas(*model);
    // A planar face has no seam and no singular point: accepted, nothing cut.
    EXPECT_TRUE(gml_Split::PeriodicFace(plane, false));
    EXPECT_TRUE(gml_Split::SingularFace(model->GetFace(1), false));
    // Compares the areas exactly, without a tolerance: an untouched model has to give the same
    // numbers again.
    EXPECT_EQ(FaceAreas(*model), before);
    // A missing face is refused, whereas a face with nothing to cut counts as success.
    EXPECT_FALSE(gml_Split::PeriodicFace(nullptr, false));
    EXPECT_FALSE(gml_Split::SingularFace(nullptr, false));
}

}  // namespace

}  // namespace CAE_TEST_FILE
