// The face interface object on models of a block, a cone and a partitioned block.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "acm/impl/acm_Face.h"
#include "aci/impl/aci_caxFaceQuery.h"
#include <algorithm>
#include "app/cls/cls_xo1DArrayList.h"
#include "app/cow/cow_List.h"
#include "app/gsl/gsl_Point.h"
#include "app/gsl/gsl_Vector.h"
#include "app/omu/omu_BaseVarray.h"
#include "app/typ/typ_DebugFlags.h"
#include "cax/impl/cax_DisplayMesh.h"
#include "face_cell_models.h"
#include "debug_capture.h"
#include "face_cell_bodies.h"
#include "gml/impl/gml_CellGI.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_ComponentArray.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_VertexGI.h"

namespace CAE_TEST_FILE {

namespace {

constexpr double kTol = 1e-6;

using face_cell::CoordsOf;

// The three faces are chosen for their relations: top and side meet in an edge, while top and
// bottom are parallel and share none. They point into block and are valid only as long as it
// lives.
class FaceGI : public ::testing::Test {
protected:
    void SetUp() override {
        block = face_cell::Block();
        ASSERT_TRUE(block);
        ASSERT_EQ(block->GetComps(FACE_TYPE).length(), 6);
        top = face_cell::PlanarFace(*block, 0, 0, 1);
        side = face_cell::PlanarFace(*block, 1, 0, 0);
        bottom = face_cell::PlanarFace(*block, 0, 0, -1);
        ASSERT_TRUE(top && side && bottom);
    }
    // The debug level is global to the process, so it is put back to 0 even for tests that end
    // early on a failed assertion.
    void TearDown() override { typ_DebugFlags::SetDebugFlags(814, 0); }

    // The cone's mantle (the model is kept in `cone`).
    gml_FaceGI* ConeMantle() {
        // The model has to be kept in a member because the returned face belongs to it. A second
        // call in the same test replaces the model and invalidates a mantle obtained before.
        cone = face_cell::Cone();
        return cone ? face_cell::FaceOfType(*cone, 2) : nullptr;
    }

    std::unique_ptr<gml_GeometricModel> cone;

    std::unique_ptr<gml_GeometricModel> block;
    gml_FaceGI* top = nullptr;
    gml_FaceGI* side = nullptr;
    gml_FaceGI* bottom = nullptr;
};

TEST_F(FaceGI, IdentityAndKind) {
    // The id of the object and the id of the class are checked against the same constant, so a
    // face created through this class must not report another type.
    EXPECT_EQ(top->DynTypeId(), 0x032E000Au);
    EXPECT_EQ(gml_FaceGI::TypeId(), 0x032E000Au);
    EXPECT_EQ(top->CompType(), FACE_TYPE);
    EXPECT_EQ(top->TypeMask(), 0x8000u);
    EXPECT_EQ(top->GetGdyType(), 10);
    EXPECT_FALSE(top->IsVirtual());
    EXPECT_FALSE(top->IsComposite());
    EXPECT_FALSE(top->IsBodyCandidate()) << "a solid face is no sheet";
    EXPECT_EQ(top->Type(), 1);
    EXPECT_TRUE(*top == *top);
    EXPECT_TRUE(*top != *side);
    // A plain face contributes exactly itself to the list, with no edges or vertices added.
    omu_BaseVarray list;
    top->AppendComponents(list);
    ASSERT_EQ(list.length(), 1);
    EXPECT_EQ(list.at(0), top);
}

TEST_F(FaceGI, PointContainment) {
    // The codes used here are 0 for inside, 1 for outside and 2 for on the boundary. A null point
    // is answered as outside and not dereferenced.
    EXPECT_EQ(top->PointContainment(nullptr), 1);
    const struct {
        gsl_Point p;
        int expected;
    } cases[] = {{{5, 5, 10}, 0}, {{5, 5, 11}, 1}, {{15, 5, 10}, 1}, {{10, 5, 10}, 2}};
    // The points cover the middle of the face, one unit above its plane, the plane beyond the
    // edge, and the edge x = 10 itself. The second one shows that distance from the surface
    // counts, not only the position within the outline.
    for (const auto& c : cases) EXPECT_EQ(top->PointContainment(&c.p), c.expected) << c.p.X() << " " << c.p.Z();
}

TEST_F(FaceGI, LoopsCoedgesAndVertices) {
    EXPECT_EQ(top->LoopCount(), 1);
    // Loops are numbered from 1. Number 0, a negative number and one past the count of 1 all give
    // null instead of an error.
    EXPECT_EQ(top->LoopFirstCoedge(0), nullptr);
    EXPECT_EQ(top->LoopFirstCoedge(-1), nullptr);
    EXPECT_EQ(top->LoopFirstCoedge(2), nullptr);
    gml_CoedgeGI* first = top->LoopFirstCoedge(1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Model(), block.get());
    EXPECT_EQ(top->LoopCoedgeCount(1), 4);
    EXPECT_EQ(top->LoopCoedgeCount(2), 0);
    // A loop made of edges has no vertex of its own, so the answer is null. The cone's apex is the
    // opposite case.
    EXPECT_EQ(top->LoopVertex(1), nullptr);

    int n = 0;
    gml_CoedgeGI** coedges = top->Coedges(n);
    ASSERT_EQ(n, 4);
    EXPECT_EQ(top->CoedgeCount(), 4);
    bool firstListed = false;
    // The order of the array is not taken for granted, so the loop's first coedge is searched for
    // rather than expected at index 0.
    for (int i = 0; i < n; ++i) firstListed |= coedges[i] == first;
    EXPECT_TRUE(firstListed);
    // The array belongs to the caller and is released with mem_Free. The coedges in it belong to
    // the model and are not deleted.
    mem_Free(coedges);
    gml_CoedgeGI** unique = top->UniqueCoedges(n);
    EXPECT_EQ(n, 4);
    mem_Free(unique);
    gml_VertexGI** vertices = top->Vertices(n);
    ASSERT_EQ(n, 4);
    EXPECT_EQ(top->VertexCount(), 4);
    for (int i = 0; i < n; ++i) EXPECT_NEAR(CoordsOf(vertices[i]).Z(), 10.0, kTol);
    mem_Free(vertices);
}

TEST_F(FaceGI, ConeApexLoop) {
    gml_FaceGI* mantle = ConeMantle();
    ASSERT_NE(mantle, nullptr);
    ASSERT_EQ(mantle->LoopCount(), 2);
    int apexLoop = 0;
    for (int n = 1; n <= 2; ++n)
        if (mantle->LoopFirstCoedge(n) == nullptr) apexLoop = n;
    ASSERT_NE(apexLoop, 0) << "one loop is the apex";
    // The loops are numbered 1 and 2, so subtracting from 3 gives the other one: an apex at 2
    // leaves the rim at 1.
    const int rimLoop = 3 - apexLoop;
    EXPECT_EQ(mantle->LoopCoedgeCount(apexLoop), 0);
    // Only a lower bound is given, as a rim may be one closed edge or several arcs.
    EXPECT_GE(mantle->LoopCoedgeCount(rimLoop), 1);
    EXPECT_EQ(mantle->LoopVertex(rimLoop), nullptr);
    gml_VertexGI* apex = mantle->LoopVertex(apexLoop);
    ASSERT_NE(apex, nullptr);
    const gsl_Point tip = CoordsOf(apex);
    EXPECT_NEAR(tip.X(), 0, kTol);
    EXPECT_NEAR(tip.Z(), 4, kTol);
    bool inModel = false;
    // The apex has to be the very object that the model lists, not a second one at the same place.
    // Vertices are numbered from 1, and null ends the walk.
    for (int i = 1; gml_VertexGI* v = cone->GetVertex(i); ++i) inModel |= v == apex;
    EXPECT_TRUE(inModel);
}

TEST_F(FaceGI, NormalAtTheConeApex) {
    gml_FaceGI* mantle = ConeMantle();
    ASSERT_NE(mantle, nullptr);
    EXPECT_TRUE(mantle->HasSingularity());
    gsl_Point uv;
    mantle->EvaluateParameters(uv, gsl_Point(0, 0, 4));
    gsl_Vector n(7, 7, 7);
    // No normal is defined at the tip, and the three calls say so differently: this one throws,
    // while the checked form and the one taking a point return 0. A caller of the throwing form
    // must be ready for the exception.
    EXPECT_THROW(mantle->EvaluateNormalAtUV(n, uv.X(), uv.Y()), gml_NotFoundException);
    EXPECT_EQ(mantle->EvaluateNormalChkAtUV(n, uv.X(), uv.Y()), 0);
    EXPECT_EQ(mantle->EvaluateNormal(n, gsl_Point(0, 0, 4)), 0);

    // Half-way up the side the normal is outward and tilted up (slope 2 : 4).
    const gsl_Point mid(1, 0, 2);
    mantle->EvaluateParameters(uv, mid);
    gsl_Point back;
    mantle->EvaluatePositionAtUV(back, uv.X(), uv.Y());
    // Going from the point to its parameters and back has to return to the start. This confirms
    // that uv belongs to mid before the normal there is judged.
    EXPECT_NEAR(back.GetDistance(mid), 0.0, 1e-6);
    ASSERT_EQ(mantle->EvaluateNormalChkAtUV(n, uv.X(), uv.Y()), 1);
    EXPECT_NO_THROW(mantle->EvaluateNormalAtUV(n, uv.X(), uv.Y()));
    // The side runs from (2, 0, 0) to (0, 0, 4), in direction (-2, 0, 4). Perpendicular to it and
    // pointing outward is (4, 0, 2), of length sqrt(20), which gives about 0.894 and 0.447.
    EXPECT_NEAR(n.GetX(), 4 / std::sqrt(20.0), 1e-6);
    EXPECT_NEAR(n.GetZ(), 2 / std::sqrt(20.0), 1e-6);
}

TEST_F(FaceGI, ProjectOntoExtrapolatedSurface) {
    gml_FaceGI* mantle = ConeMantle();
    ASSERT_NE(mantle, nullptr);
    // Along the normal of its foot: the foot itself.
    const gsl_Point foot(1, 0, 2);
    const gsl_Vector n(4 / std::sqrt(20.0), 0, 2 / std::sqrt(20.0));
    // The normal has unit length, so the point lies 3 away from the foot, at about (3.683, 0,
    // 3.342). The projection has to undo exactly that step.
    const gsl_Point p(foot.X() + 3 * n.GetX(), 0, foot.Z() + 3 * n.GetZ());
    gsl_Point q;
    mantle->ProjectOntoExtrapulatedSurf(p, q);
    EXPECT_NEAR(q.GetDistance(foot), 0.0, 1e-6);
    gsl_Point onFace;
    EXPECT_TRUE(mantle->ProjectOntoFace(p, onFace));

    // A plane: the foot whatever the point; off the face ProjectOntoFace is false.
    top->ProjectOntoExtrapulatedSurf(gsl_Point(20, 3, 14), q);
    // The foot (20, 3, 10) is beyond the face's edge at x = 10. The extended surface still yields
    // it, while ProjectOntoFace reports false for the same point and true for (2, 3, 14), whose
    // foot is inside.
    EXPECT_NEAR(q.GetDistance(gsl_Point(20, 3, 10)), 0.0, 1e-6);
    EXPECT_FALSE(top->ProjectOntoFace(gsl_Point(20, 3, 14), q));
    EXPECT_TRUE(top->ProjectOntoFace(gsl_Point(2, 3, 14), q));
}

TEST_F(FaceGI, OppositeCell) {
    gml_CellGI* cell = block->GetCell(1);
    ASSERT_NE(cell, nullptr);
    // Whether the cell is in front of the face or behind it is left open: the side that is not
    // null must be the block's only cell.
    ASSERT_EQ(top->PtrFrontCell() ? top->PtrFrontCell() : top->PtrBackCell(), cell);
    EXPECT_EQ(top->OppositeCellPtr(*cell), nullptr);
    // With one adjacent cell the face has neither both cells nor none, so both questions are
    // answered with false.
    EXPECT_FALSE(top->HasBothCells());
    EXPECT_FALSE(top->HasNoCells());
    EXPECT_TRUE(top->IsSolidOutside());
    EXPECT_FALSE(top->IsShell());

    auto parts = face_cell::Partitioned();
    ASSERT_TRUE(parts);
    gml_FaceGI* wall = face_cell::TwoCellFace(*parts);
    ASSERT_NE(wall, nullptr);
    gml_CellGI* front = wall->PtrFrontCell();
    gml_CellGI* back = wall->PtrBackCell();
    ASSERT_TRUE(front && back);
    EXPECT_NE(front, back);
    // The wall between the two parts has a cell on either side, so asking with one cell must yield
    // the other, in both directions.
    EXPECT_EQ(wall->OppositeCellPtr(*front), back);
    EXPECT_EQ(wall->OppositeCellPtr(*back), front);
    // A face with one cell answers null for either cell of the other model.
    gml_FaceGI* outer = face_cell::PlanarFace(*parts, 0, 0, 1);
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(outer->OppositeCellPtr(*front), nullptr);
    EXPECT_EQ(outer->OppositeCellPtr(*back), nullptr);
}

TEST_F(FaceGI, SharedEdgesAndSurfaces) {
    const gml_CoedgeGI* shared = nullptr;
    // The coedge handed back is the one on the face being asked, not the one on the argument. The
    // search through the top's coedges below confirms it.
    ASSERT_TRUE(top->CommonEdge(*side, shared));
    ASSERT_NE(shared, nullptr);
    // The coedge lies on the top face, on the edge x = 10, z = 10.
    int n = 0;
    gml_CoedgeGI** coedges = top->Coedges(n);
    bool onTop = false;
    for (int i = 0; i < n; ++i) onTop |= coedges[i] == shared;
    mem_Free(coedges);
    EXPECT_TRUE(onTop);
    const gml_CoedgeGI* partner = nullptr;
    // This overload takes a coedge of another face and finds the asked face's own coedge on the
    // same edge, which is therefore a different object.
    ASSERT_TRUE(side->CommonEdge(*shared, partner));
    EXPECT_NE(partner, shared);
    const gml_CoedgeGI* back = nullptr;
    ASSERT_TRUE(side->CommonEdge(*top, back));
    EXPECT_EQ(back, partner) << "the side's coedge of that edge";

    int count = 0;
    const gml_CoedgeGI** all = nullptr;
    ASSERT_TRUE(top->CommonEdges(*side, count, all));
    EXPECT_EQ(count, 1);
    EXPECT_EQ(all[0], shared);
    // CommonEdges allocates the array for the caller, who frees it. The coedges remain the
    // model's.
    mem_Free(all);
    const gml_CoedgeGI* none = nullptr;
    EXPECT_FALSE(top->CommonEdge(*bottom, none));
    EXPECT_EQ(none, nullptr);
    EXPECT_FALSE(top->CommonEdges(*bottom, count, all));

    EXPECT_TRUE(top->CommonSurface(*top));
    EXPECT_FALSE(top->CommonSurface(*side));
    // Top and bottom are both planes with parallel normals, but they lie at z = 10 and z = 0.
    // Being of the same kind is not enough for a common surface.
    EXPECT_FALSE(top->CommonSurface(*bottom));
}

// A virtual face standing in for the virtual-topology face: answers the pair questions itself
// and records who asked.
class TestVirtualFace : public gml_FaceGI {
public:
    using gml_FaceGI::gml_FaceGI;
    // This answer marks the face as virtual, which is what the real face must notice before it
    // tries to compare kernel entities.
    bool IsVirtual() const override { return true; }
    bool CommonEdge(const gml_FaceGI& other, const gml_CoedgeGI*& coedge) const override {
        asked = &other;
        coedge = answer;
        return true;
    }
    bool CommonEdges(const gml_FaceGI& other, int& count, const gml_CoedgeGI**& coedges) const override {
        asked = &other;
        count = 1;
        // The array is allocated as the real method's result would be used: the caller releases it
        // with mem_Free, so a plain new[] would not match.
        coedges = gml_NewArray<const gml_CoedgeGI>(1);
        coedges[0] = answer;
        return true;
    }
    bool CommonSurface(const gml_FaceGI& other) const override {
        asked = &other;
        return true;
    }
    // Mutable because the overridden methods are const yet have to record who asked.
    mutable const gml_FaceGI* asked = nullptr;
    const gml_CoedgeGI* answer = nullptr;
};

TEST_F(FaceGI, RealFaceHandsPairQuestionsToAVirtualFace) {
    // A virtual face over no kernel entity: only it can answer.
    TestVirtualFace virt(*block, cax_ENTITY{nullptr});
    // Any coedge of the block will do. It serves only as a recognisable value that the real face
    // could not have found itself.
    virt.answer = block->GetCoedge(3);
    const gml_CoedgeGI* got = nullptr;
    EXPECT_TRUE(top->CommonEdge(virt, got));
    EXPECT_EQ(got, virt.answer);
    // The real face passes itself as the argument, so the virtual face knows both sides of the
    // pair.
    EXPECT_EQ(virt.asked, top);

    // Cleared before each further question. Otherwise the value left by the previous call would
    // satisfy the check even if nothing was handed over.
    virt.asked = nullptr;
    int count = 0;
    const gml_CoedgeGI** all = nullptr;
    EXPECT_TRUE(top->CommonEdges(virt, count, all));
    ASSERT_EQ(count, 1);
    EXPECT_EQ(all[0], virt.answer);
    mem_Free(all);
    EXPECT_EQ(virt.asked, top);

    virt.asked = nullptr;
    EXPECT_TRUE(top->CommonSurface(virt));
    EXPECT_EQ(virt.asked, top);
}

TEST_F(FaceGI, CloneCopiesMeshBoxAndIdsAndRecordsItsOriginal) {
    cax_FACE f = CaxFaceFromEntity(top->CaxRepresentation().entity);
    // The kernel call writes the mesh straight into the face's slot without going through
    // GetFacets, so the clone has something to copy.
    cax_Face_GetFacets(&f, top->DisplayMeshSlot(), 0, nullptr);
    ASSERT_NE(top->GetDisplayMesh(), nullptr);
    ASSERT_TRUE(top->ComputeBBox());
    EXPECT_TRUE(top->FaceHasDisplayMesh());
    top->SetPersId({41, 6});
    top->SetParentPersId({40, 4});

    // Over the top face of another block that no model holds.
    const cax_BODY other = face_cell::PlainBlockBody();
    // This body belongs to no model, so nothing else frees it and the test has to delete it at the
    // end.
    const cax_FACE otherTop = face_cell::TopFaceOf(other);
    ASSERT_NE(otherTop.face, nullptr);
    std::unique_ptr<gml_GeometricComponent> copy(top->Clone(*block, CaxEntity(otherTop)));
    auto* face = dynamic_cast<gml_FaceGI*>(copy.get());
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->PtrOriginalGC(), top);
    EXPECT_EQ(face->GetPersId().first, 41);
    EXPECT_EQ(face->GetPersId().second, 6);
    EXPECT_EQ(face->GetParentPersId().first, 40);
    ASSERT_NE(face->GetDisplayMesh(), nullptr);
    EXPECT_NE(face->GetDisplayMesh(), top->GetDisplayMesh()) << "a copy";
    EXPECT_EQ(face->GetDisplayMesh()->nodeCount, top->GetDisplayMesh()->nodeCount);
    EXPECT_EQ(face->GetDisplayMesh()->elementCount, top->GetDisplayMesh()->elementCount);
    const gsl_BBox a = top->GetBBox(), b = face->GetBBox();
    EXPECT_FALSE(b.IsEmpty());
    // The two corner distances are added, and as neither can be negative, the sum is zero only if
    // both corners agree.
    EXPECT_NEAR(a.Min().GetDistance(b.Min()) + a.Max().GetDistance(b.Max()), 0.0, 1e-12);
    // The kernel entity must lead back to the clone, since later lookups start from the entity.
    EXPECT_EQ(gml_GeometricComponent::GetFromBackPointer(CaxEntity(otherTop), false), face);
    // Rewired: the copy's edge records name the coedges of the face it stands for.
    const cax_DisplayMesh* mesh = face->GetDisplayMesh();
    ASSERT_GE(mesh->edgeCount, 1);
    cax_FACE of = otherTop;
    cax_ENTITY_LIST coedges{nullptr, 0};
    cax_Face_GetCoedges(&of, &coedges);
    // The mesh's edge records follow the order of the face's coedges, so they are compared by
    // position. The loop stops at the shorter of the two lists.
    for (int i = 0; i < mesh->edgeCount && i < coedges.count; ++i) EXPECT_EQ(mesh->edgeEntities[i], coedges.items[i]) << i;
    // A plain copy of the mesh would still name the original's coedges. This check fails if the
    // rewiring is left out.
    EXPECT_NE(mesh->edgeEntities[0], top->GetDisplayMesh()->edgeEntities[0]);
    cax_ClearEntityList(&coedges);
    // The clone goes first because it stands for a face of that body. Deleting the body before it
    // would leave the clone with a dead entity.
    copy.reset();
    face_cell::DeleteBody(other);
}

TEST_F(FaceGI, FailedCallsPrintUnderDebugFlag814) {
    // The block's faces have no hole loop: the flat call reports the failure.
    for (int level : {0, 1}) {
        typ_DebugFlags::SetDebugFlags(814, level);
        DebugCapture capture;
        // Preset to true, so that the false checked next must come from the call.
        bool has = true;
        EXPECT_NO_THROW(has = top->HasLoopType(2));
        EXPECT_FALSE(has);
        // The failed call returns false and does not throw at either level. Only the printed line
        // depends on the flag: none at 0, one at 1.
        EXPECT_EQ(capture.Text(), level ? "gml_FaceGI::HasLoopType - API Failed\n" : "") << level;
    }
    // A successful call prints nothing.
    typ_DebugFlags::SetDebugFlags(814, 1);
    DebugCapture capture;
    int periphery = 0;
    // Seven kinds, 0 to 6, are tried. The face has a loop of just one kind, so the other six calls
    // each print a line.
    for (int type = 0; type <= 6; ++type) periphery += top->HasLoopType(type) ? 1 : 0;
    EXPECT_EQ(periphery, 1);
    const std::string text = capture.Text();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 6) << "one line per absent kind";
    gsl_Point root;
    gsl_Vector n;
    EXPECT_TRUE(top->GetPlaneSurfaceData(root, n));
    gsl_Point centre;
    double radius = 0;
    EXPECT_FALSE(top->GetSphereSurfaceData(centre, radius));
    // The six lines from the loop above are in the same capture, so the text is searched instead
    // of compared as a whole.
    EXPECT_NE(capture.Text().find("gml_FaceGI::GetSphereSurfaceData - API Failed\n"), std::string::npos);
    EXPECT_EQ(capture.Text().find("GetPlaneSurfaceData"), std::string::npos);
}

TEST_F(FaceGI, MeasuresAndSurfaceData) {
    EXPECT_NEAR(top->GetArea(1e-6), 100.0, 1e-6);
    gsl_Point c;
    double area = 0;
    EXPECT_TRUE(top->GetMassProp(c, area, 1e-6));
    EXPECT_NEAR(area, 100.0, 1e-6);
    EXPECT_NEAR(c.GetDistance(gsl_Point(5, 5, 10)), 0.0, 1e-6);
    gsl_Vector n;
    top->GetCentroidAndNormal(c, n, 1e-6);
    EXPECT_NEAR(std::fabs(n.GetZ()), 1.0, 1e-9);
    const gsl_Point inside = top->GetArbitraryPointIn();
    // Anything but outside is accepted, so a point on the boundary would pass as well.
    EXPECT_NE(top->PointContainment(&inside), 1);

    gml_FaceGI* mantle = ConeMantle();
    ASSERT_NE(mantle, nullptr);
    double period = 0;
    // Which parameter runs round the cone is left open. The second call is made only if the first
    // one returns false, so period holds the value from the direction that succeeded.
    EXPECT_TRUE(mantle->ParamPeriodU(period) || mantle->ParamPeriodV(period));
    EXPECT_NEAR(period, 2 * M_PI, 1e-9);
    EXPECT_TRUE(mantle->ClosedInU() || mantle->ClosedInV());
    // Comparing two booleans for inequality demands exactly one seam, so a seam in both directions
    // fails too.
    EXPECT_NE(mantle->HasUSeam(), mantle->HasVSeam()) << "a seam in one direction";
    EXPECT_FALSE(top->HasUSeam() || top->HasVSeam());
    EXPECT_FALSE(top->HasSingularity());
    EXPECT_EQ(top->GetSplineSurfType(), 0);
    gsl_Point apex;
    gsl_Vector axis, major;
    double ratio = 0, sine = 0, cosine = 0;
    ASSERT_TRUE(mantle->GetConeSurfaceData(apex, axis, major, ratio, sine, cosine));
    EXPECT_NEAR(std::fabs(axis.GetZ()), 1.0, 1e-9);
    // The sine of the half angle is the base radius over the slant length, 2 / sqrt(20), about
    // 0.447. Its sign is left open, as is the direction of the axis.
    EXPECT_NEAR(std::fabs(sine), 2 / std::sqrt(20.0), 1e-9);
    gsl_Point axisPoint;
    gsl_Vector axisDir;
    bool any = true;
    ASSERT_TRUE(mantle->GetRevolutionAxis(axisPoint, axisDir, any));
    EXPECT_NEAR(std::fabs(axisDir.GetZ()), 1.0, 1e-9);
    EXPECT_FALSE(top->GetRevolutionAxis(axisPoint, axisDir, any));

    // Curvature of the cone half-way up: one principal curvature 0 (along the generator).
    double k1 = 0, k2 = 0;
    gsl_Vector d1, d2;
    mantle->EvalPrincipalCurvature(gsl_Point(1, 0, 2), k1, k2, d1, d2);
    EXPECT_NEAR(std::min(std::fabs(k1), std::fabs(k2)), 0.0, 1e-6);
    EXPECT_NEAR(std::fabs(d1.Dot(d2)), 0.0, 1e-6);
    double a1 = 0, a2 = 0;
    mantle->EvalPrincipalCurvature(gsl_Point(1, 0, 2), a1, a2);
    // The form without directions is compared by magnitude: its larger value must match the larger
    // absolute curvature of the full form, whatever the sign there.
    EXPECT_NEAR(std::max(a1, a2), std::max(std::fabs(k1), std::fabs(k2)), 1e-9);

    gsl_Vector** first = nullptr;
    gsl_Vector** second = nullptr;
    ASSERT_TRUE(top->EvaluateDerivs(first, second, true, 0.5, 0.5));
    ASSERT_NE(second, nullptr);
    // Length 1 means that the plane is parametrised by distance, so one unit of a parameter is one
    // unit of length.
    EXPECT_NEAR(first[0]->Length(), 1.0, 1e-9);
    EXPECT_NEAR(second[0]->Length(), 0.0, 1e-9) << "a plane has no second derivatives";
    // There are two first derivatives and three second ones. Each vector is deleted singly, and
    // the two arrays holding them are then released with mem_Free.
    for (int i = 0; i < 2; ++i) delete first[i];
    for (int i = 0; i < 3; ++i) delete second[i];
    mem_Free(first);
    mem_Free(second);

    // The list starts with an old entry of 99. If EvalIsolines appended instead of replacing, the
    // total would exceed the number of points by that amount.
    cow_List<int> counts{99};
    cls_xo1DArrayList<gsl_Point> points;
    mantle->EvalIsolines(1, counts, points);
    // Each count tells how many points one line has, while points holds the lines one after
    // another. The sum must therefore equal the length of the point list.
    int total = 0;
    for (int i = 0; i < counts.Size(); ++i) total += counts[i];
    EXPECT_GT(total, 0);
    EXPECT_EQ(static_cast<std::size_t>(total), points.Count()) << "the old counts are replaced";
}

TEST_F(FaceGI, SeamSplits) {
    // The outputs start as bogus non-null addresses that are never dereferenced, so finding null
    // afterwards proves that the call wrote it, even when it returns 0.
    gsl_Point** first = reinterpret_cast<gsl_Point**>(1);
    gsl_Point** second = reinterpret_cast<gsl_Point**>(1);
    top->ComputeBBox();
    EXPECT_EQ(top->GetBestSeamSplits(first, second), 0);
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(second, nullptr);

    // A spline face periodic in u alone has one split line: the second output stays null.
    auto sheet = face_cell::ModelOf(face_cell::RevolvedArcBody());
    ASSERT_TRUE(sheet);
    gml_FaceGI* tube = face_cell::FaceOfType(*sheet, 5);
    ASSERT_NE(tube, nullptr);
    ASSERT_TRUE(tube->ComputeBBox());
    second = reinterpret_cast<gsl_Point**>(1);
    ASSERT_EQ(tube->GetBestSeamSplits(first, second), 1);
    EXPECT_EQ(second, nullptr);
    ASSERT_NE(first, nullptr);
    // A split line is given by its two end points. The caller deletes both points and then frees
    // the array with mem_Free.
    for (int i = 0; i < 2; ++i) {
        ASSERT_NE(first[i], nullptr);
        EXPECT_NE(tube->PointContainment(first[i]), 1) << "the line ends on the face";
        delete first[i];
    }
    mem_Free(first);
}

TEST_F(FaceGI, NoInternalLoopFacesOnABlockOrASheet) {
    // Both outputs start with values the call must overwrite: on failure the count becomes 0 and
    // the flag false, along with the null result.
    int count = 5;
    bool flag = true;
    EXPECT_EQ(top->FindInternalLoopFaces(count, flag), nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(flag);

    // A sheet face whose edges are all free: no neighbour to search.
    auto sheet = face_cell::ModelOf(face_cell::SquareSheetBody());
    ASSERT_TRUE(sheet);
    gml_FaceGI* square = sheet->GetFace(1);
    ASSERT_NE(square, nullptr);
    count = 5;
    flag = true;
    EXPECT_EQ(square->FindInternalLoopFaces(count, flag), nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(flag);
}

TEST_F(FaceGI, InternalLoopFacesOfABoss) {
    auto model = face_cell::ModelOf(face_cell::PlateWithBossBody());
    ASSERT_TRUE(model);
    gml_FaceGI* mantle = face_cell::FaceOfType(*model, 2);
    ASSERT_NE(mantle, nullptr);
    gml_FaceGI* cap = nullptr;
    gml_FaceGI* plateTop = nullptr;
    for (int i = 1; gml_FaceGI* f = model->GetFace(i); ++i) {
        gsl_Point root;
        gsl_Vector n;
        // The mantle and any other curved face are skipped, since only planes have a root point to
        // compare.
        if (f->Type() != 1 || !f->GetPlaneSurfaceData(root, n)) continue;
        // The height of the plane tells the two apart: the plate's top lies at z = 1 and the
        // boss's cap at z = 3. The underside matches neither.
        if (std::fabs(root.Z() - 3) < 1e-9) cap = f;
        if (std::fabs(root.Z() - 1) < 1e-9) plateTop = f;
    }
    ASSERT_TRUE(cap && plateTop);
    ASSERT_EQ(plateTop->LoopCount(), 2) << "the boss's foot is a hole of the plate's top";

    // The boss fills the hole: its mantle (round the hole's loop) first, then its cap.
    int count = 0;
    bool flag = true;
    gml_FaceGI** faces = mantle->FindInternalLoopFaces(count, flag);
    ASSERT_NE(faces, nullptr);
    // The count is a lower bound and the loop below only checks membership, so a face may be
    // listed more than once. The order matters just at the ends: mantle first, cap last.
    ASSERT_GE(count, 2);
    EXPECT_EQ(faces[0], mantle);
    EXPECT_EQ(faces[count - 1], cap);
    for (int i = 0; i < count; ++i) EXPECT_TRUE(faces[i] == mantle || faces[i] == cap) << i;
    EXPECT_TRUE(flag) << "written only on the failure path";
    mem_Free(faces);
}

TEST_F(FaceGI, CurvatureMeansOverIsolines) {
    // Preset to -1, which neither surface yields, so both means must be written by the call.
    double k1 = -1, k2 = -1;
    EXPECT_NEAR(top->MeanPrincipalCurvatures(k1, k2), 0.0, 1e-12);
    EXPECT_NEAR(k1, 0.0, 1e-12);
    EXPECT_NEAR(k2, 0.0, 1e-12);

    // A cylinder of radius 2: the means 1/2 and 0 at every isoline point (the larger first).
    auto cyl = face_cell::ModelOf(face_cell::CylinderBody());
    ASSERT_TRUE(cyl);
    gml_FaceGI* mantle = face_cell::FaceOfType(*cyl, 2);
    ASSERT_NE(mantle, nullptr);
    typ_DebugFlags::SetDebugFlags(814, 1);
    DebugCapture capture;
    EXPECT_NEAR(mantle->MeanPrincipalCurvatures(k1, k2), 0.0, 1e-9);
    // The curvature round a cylinder is 1 / radius = 1 / 2, and along its axis it is 0.
    EXPECT_NEAR(k1, 0.5, 1e-9);
    EXPECT_NEAR(k2, 0.0, 1e-9);
    // At level 1 the method prints its number of isoline points, and this line must open the
    // captured text. The number itself is not pinned.
    EXPECT_EQ(capture.Text().rfind("Num isoline points: ", 0), 0u) << capture.Text();
}

TEST_F(FaceGI, InteriorPointPrefersTheFaceters) {
    EXPECT_NEAR(top->GetInteriorPoint(false).GetDistance(gsl_Point(5, 5, 10)), 0.0, 1e-6) << "the centroid";
    cax_FACE f = CaxFaceFromEntity(top->CaxRepresentation().entity);
    cax_Face_GetFacets(&f, top->DisplayMeshSlot(), 0, nullptr);
    ASSERT_NE(top->GetDisplayMesh(), nullptr);
    top->GetDisplayMesh()->refPointSet = 1;
    top->GetDisplayMesh()->refPoint = cax_Point{1, 2, 10};
    // The recorded reference point also serves GetArbitraryPointIn and takes precedence over the
    // centroid (5, 5, 10) found before there was a mesh.
    EXPECT_NEAR(top->GetArbitraryPointIn().GetDistance(gsl_Point(1, 2, 10)), 0.0, 1e-12);
}

TEST_F(FaceGI, ClearanceAndClash) {
    gsl_Point here(9, 9, 9), there(9, 9, 9);
    double distance = 0.0;
    ASSERT_TRUE(top->Clearance(*bottom, here, there, distance));
    EXPECT_NEAR(distance, 10.0, 1e-6);
    // Only z is checked. The faces are parallel, so many pairs of points are equally close and x
    // and y are not determined.
    EXPECT_NEAR(here.Z(), 10.0, 1e-6);
    EXPECT_NEAR(there.Z(), 0.0, 1e-6);
    int clash = -1;
    // The return value says whether the test could be made, and the result comes in clash: 0 for
    // apart, 1 for touching. Callers must not take true for a clash.
    ASSERT_TRUE(top->Clash(*bottom, clash));
    EXPECT_EQ(clash, 0) << "apart";
    ASSERT_TRUE(top->Clash(*side, clash));
    EXPECT_EQ(clash, 1) << "touching along an edge";
}

TEST_F(FaceGI, ParameterRangesBeforeTheFirstFaceting) {
    // Without a box of its own the face takes its ranges within the kernel's box of the face.
    ASSERT_TRUE(top->GetBBox().IsEmpty());
    double before[4] = {0, 0, 0, 0}, after[4] = {0, 0, 0, 0};
    top->ParameterRangeUV(before[0], before[1], before[2], before[3]);
    ASSERT_TRUE(top->ComputeBBox());
    top->ParameterRangeUV(after[0], after[1], after[2], after[3]);
    // The ranges found within the kernel's box must equal those found within the face's own box,
    // so it makes no difference whether ComputeBBox ran first.
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(before[i], after[i], 1e-9) << i;
    // Values 0 and 1 bound one parameter, 2 and 3 the other. Each span is 10, the length of the
    // face's side, and the absolute value leaves the direction open.
    EXPECT_NEAR(std::fabs(after[1] - after[0]), 10.0, 1e-6);
    EXPECT_NEAR(std::fabs(after[3] - after[2]), 10.0, 1e-6);
    double s[4] = {0, 0, 0, 0};
    // A plane has no natural limits, so the range asked of the surface is also cut to the face's
    // extent of 10.
    top->SurfParamRange(s[0], s[1], s[2], s[3]);
    EXPECT_NEAR(std::fabs(s[1] - s[0]), 10.0, 1e-6) << "a plane's range within the face";
}

}  // namespace

}  // namespace CAE_TEST_FILE
