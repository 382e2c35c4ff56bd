// Virtual faces over real faces of one model: kinds, surface types, loops and boundary lists,
// display meshes and areas, pairs of faces, and the failures of the operations they refuse.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "aci/impl/aci_caxVertex.h"
#include "aci/impl/aci_caxVirtualTopoProp.h"
#include "app/cls/cls_xo1DArrayList.h"
#include "app/cow/cow_List.h"
#include "app/gsl/gsl_BBox.h"
#include "app/gsl/gsl_Point.h"
#include "app/gsl/gsl_Vector.h"
#include "app/mem/mem_Alloc.h"
#include "app/nex/nex_TextException.h"
#include "btr/impl/btr_Mesh.h"
#include "cax/impl/cax_DisplayMesh.h"
#include "cax/impl/cax_GslConvert.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"
#include "fixtures/vtp_models.h"
#include "vtp/impl/vtp_Coedge.h"
#include "vtp/impl/vtp_Face.h"
#include "vtp/impl/vtp_Messages.h"
#include "vtp_face_bodies.h"
#include "vtp_face_models.h"

namespace CAE_TEST_FILE {

namespace {

using vtp_face_models::Part;
using Faces = omu_ObjVarray<gml_FaceGI>;

// Expects the call to throw the key's text from the virtual face's source.
void ExpectFailure(const std::function<void()>& call, const char* key, const std::string& what) {
    // Only nex_TextException is caught, so any other exception leaves the helper and fails the
    // test. Checks here are non-fatal: after one bad call the caller goes on with its next one,
    // and the what text tells them apart. Comparing the source name as well keeps a failure with
    // the same text, but thrown elsewhere, from passing.
    try {
        call();
        ADD_FAILURE() << what << ": no exception";
    } catch (const nex_TextException& e) {
        EXPECT_EQ(e.Text().AsStdString(), vtp_MessageText(key).AsStdString()) << what;
        EXPECT_EQ(std::string(e.File().c_str()), "vtp/impl/vtp_Face") << what;
        EXPECT_GT(e.Line(), 0) << what;
    }
}

// The tolerance holds for each axis and is not a distance: a point off by 0.9 tol on all three
// axes passes, though it lies about 1.56 tol away.
void ExpectPoint(const gsl_Point& p, double x, double y, double z, double tol = 1e-6) {
    EXPECT_NEAR(p.X(), x, tol);
    EXPECT_NEAR(p.Y(), y, tol);
    EXPECT_NEAR(p.Z(), z, tol);
}

// Reads the position from the kernel vertex behind the component, so the expectations on loop and
// boundary vertices compare model coordinates and not just pointers.
gsl_Point CoordsOf(const gml_VertexGI* vertex) {
    cax_VERTEX v = CaxVertexFromEntity(vertex->CaxRepresentation().entity);
    cax_Point p{0, 0, 0};
    cax_Vertex_GetPoint(&v, &p);
    return CaxToGsl(p);
}

TEST(VtpFace, KindConstantsAndCompositeness) {
    Part part(vtp_face_bodies::TopSplit(0, 0, false));
    ASSERT_TRUE(part.model);
    const Faces top = part.FacesAt(10.0);
    ASSERT_EQ(top.length(), 2);
    Faces one;
    one.append(top.at(0));
    // The same two faces are wrapped once alone and once together, because the kind constants must
    // not depend on the number of children. Only IsComposite may tell the two virtual faces apart.
    vtp_Face single(one);
    vtp_Face both(top);
    for (const vtp_Face* f : {&single, &both}) {
        EXPECT_EQ(f->CompType(), FACE_TYPE);
        EXPECT_EQ(f->TypeMask(), 0x8000u);
        EXPECT_EQ(f->GetGdyType(), 10);
        EXPECT_TRUE(f->IsVirtual());
        EXPECT_EQ(f->DynTypeId(), 0x032A0003u);
    }
    EXPECT_EQ(vtp_Face::TypeId(), 0x032A0003u);
    EXPECT_FALSE(single.IsComposite());
    EXPECT_TRUE(both.IsComposite());
}

TEST(VtpFace, NoChildIsASanityFailure) {
    const Faces none;
    ExpectFailure([&] { vtp_Face face(none); }, vtp_kFailedSanityCheck, "no children");
    Faces nulls;
    // This list has length 1, so a check for an empty list alone would let it through; the
    // constructor has to look at the entry too. The face is built inside the lambda because it is
    // the constructor that throws.
    nulls.append(nullptr);
    ExpectFailure([&] { vtp_Face face(nulls); }, vtp_kFailedSanityCheck, "a null child");
}

TEST(VtpFace, ChildEntitiesPointAtTheVirtualFace) {
    Part part(vtp_face_bodies::TopSplit(0, 0, false));
    ASSERT_TRUE(part.model);
    const Faces top = part.FacesAt(10.0);
    ASSERT_EQ(top.length(), 2);
    vtp_Face face(top);
    // The component the child's back pointer names and the one its virtual-child link names.
    using Links = std::pair<void*, void*>;
    auto links = [](gml_FaceGI* child) {
        return Links{vtp_fixtures::BackPointerOf(child), vtp_fixtures::VirtualChildLinkOf(child)};
    };
    // The links are compared as void*, which carries no type to adjust by. Each address is
    // therefore taken through gml_GeometricComponent first; a void* made straight from the derived
    // pointer may differ where that base does not stand at the start of the object.
    void* self = static_cast<gml_GeometricComponent*>(&face);
    auto id = [](gml_FaceGI* child) -> void* { return static_cast<gml_GeometricComponent*>(child); };
    // While claimed, the back pointer names the virtual face and the link names the child. Release
    // swaps the two, so either state still leads from one to the other.
    for (gml_FaceGI* child : top) EXPECT_EQ(links(child), (Links{self, id(child)}));
    // Released: the children are current again and keep their link to the virtual face.
    face.ReleaseChildren(true);
    for (gml_FaceGI* child : top) EXPECT_EQ(links(child), (Links{id(child), self}));
    face.ClaimChildren();
    // The children are claimed again first, so that forgetting starts from the constructed state.
    // It drops only the link: the back pointer goes on naming the virtual face, and the way back
    // to the child is gone.
    face.ForgetChildren();
    for (gml_FaceGI* child : top) EXPECT_EQ(links(child), (Links{self, nullptr}));
}

TEST(VtpFace, CoplanarHalvesMakeOnePlane) {
    Part part(vtp_face_bodies::TopSplit(0, 0, false));
    ASSERT_TRUE(part.model);
    vtp_Face face(part.FacesAt(10.0));
    EXPECT_EQ(face.Type(), 1);
    gsl_Point root;
    gsl_Vector normal;
    EXPECT_TRUE(face.GetPlaneSurfaceData(root, normal));
    // The absolute value leaves the side open: a normal along +z or -z passes, since only the
    // plane's direction is tested here.
    EXPECT_NEAR(std::fabs(normal.GetZ()), 1.0, 1e-9);
    gsl_Vector axis, major;
    double ratio = 0, sine = 0, cosine = 0, radius = 0, minor = 0;
    // A query for another surface kind throws instead of returning false, so callers must look at
    // Type first. The output variables are there only to fill the argument list.
    ExpectFailure([&] { face.GetConeSurfaceData(root, axis, major, ratio, sine, cosine); }, vtp_kFailedSanityCheck,
                  "cone data");
    ExpectFailure([&] { face.GetSphereSurfaceData(root, radius); }, vtp_kFailedSanityCheck, "sphere data");
    ExpectFailure([&] { face.GetTorusSurfaceData(root, axis, radius, minor); }, vtp_kFailedSanityCheck, "torus data");
    EXPECT_NEAR(face.GetArea(1e-6), 100.0, 1e-6);
    gsl_Point centroid;
    double area = 0.0;
    EXPECT_TRUE(face.GetMassProp(centroid, area, 1e-6));
    EXPECT_NEAR(area, 100.0, 1e-6);
    // The split at x = 3 gives halves of area 30 and 70 with centroids at x = 1.5 and 6.5.
    // Weighted by area that is (30 * 1.5 + 70 * 6.5) / 100 = 5, whereas the plain mean of the two
    // would be 4.
    ExpectPoint(centroid, 5, 5, 10, 1e-6);
    // The plane has no period; its derivatives are the first child's.
    double period = 0;
    EXPECT_FALSE(face.ParamPeriodU(period));
    EXPECT_FALSE(face.ParamPeriodV(period));
    gsl_Vector** first = nullptr;
    gsl_Vector** second = nullptr;
    EXPECT_TRUE(face.EvaluateDerivs(first, second, false, 0, 0));
    // The caller owns the result in two layers: the two derivative vectors are deleted one by one,
    // and then the array that held them goes back through mem_Free. Freeing the array first would
    // lose the pointers to the vectors.
    for (int i = 0; i < 2; ++i) delete first[i];
    mem_Free(first);
}

TEST(VtpFace, PlaneAndCylinderRefuseParameterSpace) {
    // The inner parentheses make this one argument with a comma operator: Start runs first, and
    // the body made after it is the value passed. Without them the constructor would be given two
    // arguments.
    Part part((vtp_fixtures::Start(), vtp_fixtures::BlockFilletedTopEdgeBody()));
    ASSERT_TRUE(part.model);
    gml_FaceGI* cylinder = part.FaceOfType(2);
    // FacesAt builds a new list on each call, so the length is tested before at(0) is asked for.
    // An empty list gives null here and stops the test at the next assertion.
    gml_FaceGI* top = part.FacesAt(10.0).length() ? part.FacesAt(10.0).at(0) : nullptr;
    ASSERT_TRUE(cylinder && top);
    Faces children;
    children.append(top);
    children.append(cylinder);
    vtp_Face face(children);
    // Children of kinds 1 and 2 give neither kind but 6. Such a face has no parameter space of its
    // own: the calls that need one throw, while the yes-or-no questions on period and singularity
    // still get an answer.
    EXPECT_EQ(face.Type(), 6);
    double period = 0;
    EXPECT_FALSE(face.ParamPeriodU(period));
    EXPECT_FALSE(face.ParamPeriodV(period));
    // The plane stands first in the list, yet the closed answers have to equal the cylinder's, so
    // they cannot simply be taken over from the first child.
    EXPECT_EQ(face.ClosedInU(), cylinder->ClosedInU());
    EXPECT_EQ(face.ClosedInV(), cylinder->ClosedInV());
    EXPECT_EQ(face.GetSplineSurfType(), 0);
    EXPECT_FALSE(face.IsSingularInU(0.0));
    EXPECT_FALSE(face.CommonSurface(*top));

    gsl_Point p;
    gsl_Vector n;
    // These variables only fill the argument lists below. Each of the calls has to throw, so no
    // result is read and there is no array to free.
    double a = 0, b = 0, c = 0, d = 0;
    bool f1 = false, f2 = false, f3 = false, f4 = false;
    int count = 0;
    bool flag = false;
    gsl_Vector** first = nullptr;
    gsl_Vector** second = nullptr;
    gsl_Point** s1 = nullptr;
    gsl_Point** s2 = nullptr;
    const char* unsupported = vtp_kUnsupportedFunctionCalled;
    ExpectFailure([&] { face.EvaluatePositionAtUV(p, 0, 0); }, unsupported, "EvaluatePositionAtUV");
    ExpectFailure([&] { face.EvaluateParameters(p, gsl_Point(5, 5, 10)); }, unsupported, "EvaluateParameters");
    ExpectFailure([&] { face.SurfParamRange(a, b, c, d); }, unsupported, "SurfParamRange");
    ExpectFailure([&] { face.ParameterRangeUV(a, b, c, d); }, unsupported, "ParameterRangeUV");
    ExpectFailure([&] { face.EvaluateNormalAtUV(n, 0, 0); }, unsupported, "EvaluateNormalAtUV");
    ExpectFailure([&] { face.EvaluateNormalChkAtUV(n, 0, 0); }, unsupported, "EvaluateNormalChkAtUV");
    ExpectFailure([&] { face.EvaluateDerivs(first, second, true, 0, 0); }, unsupported, "EvaluateDerivs");
    ExpectFailure([&] { face.HasSingularity(&f1, &f2, &f3, &f4); }, unsupported, "HasSingularity (four)");
    ExpectFailure([&] { face.HasLoopType(2); }, unsupported, "HasLoopType");
    ExpectFailure([&] { face.FindInternalLoopFaces(count, flag); }, unsupported, "FindInternalLoopFaces");
    ExpectFailure([&] { face.GetBestSeamSplits(s1, s2); }, unsupported, "GetBestSeamSplits");
    // The text differs from the calls above because the query itself is supported: it fails only
    // since this face is not of type 1, just as the cone query fails on a flat one.
    ExpectFailure([&] { face.GetPlaneSurfaceData(p, n); }, vtp_kFailedSanityCheck, "plane data");
}

TEST(VtpFace, NormalCheckGivesTheBaseAnswerAtADegeneratePoint) {
    Part part(vtp_face_bodies::Cone());
    ASSERT_TRUE(part.model);
    // Kind 2 finds the side of the cone here and the fillet's cylinder in other tests, so a lookup
    // by 2 alone does not tell a cone from a cylinder.
    gml_FaceGI* side = part.FaceOfType(2);
    ASSERT_TRUE(side);
    Faces one;
    one.append(side);
    vtp_Face face(one);
    // The loops must be there before they are asked about: LoopCount reads -1 until the children
    // are ordered. Loop 2 is the one that consists of the apex vertex alone.
    face.OrderChildren();
    ASSERT_EQ(face.LoopCount(), 2);
    const gml_VertexGI* apex = face.LoopVertex(2);
    ASSERT_TRUE(apex);
    gsl_Point uv;
    face.EvaluateParameters(uv, CoordsOf(apex));
    gsl_Vector n;
    // This secures the premise: the real face is asked at the same parameters first. If the kernel
    // did give a normal at this point, the comparison below would no longer test a degenerate one,
    // so the test stops instead.
    ASSERT_EQ(side->EvaluateNormalChkAtUV(n, uv.X(), uv.Y()), 0) << "the kernel has no normal at the apex";
    EXPECT_EQ(face.EvaluateNormalChkAtUV(n, uv.X(), uv.Y()), 0);
    // Away from the apex the normal is there.
    gsl_Point mid;
    face.EvaluateParameters(mid, gsl_Point(1, 0, 2));
    EXPECT_EQ(face.EvaluateNormalChkAtUV(n, mid.X(), mid.Y()), 1);
}

TEST(VtpFace, LoopCountsReadMinusOneUntilOrdered) {
    Part part(vtp_face_bodies::TopSplit(0, 0, true));
    ASSERT_TRUE(part.model);
    Faces top = part.FacesAt(10.0);
    ASSERT_EQ(top.length(), 2);
    // Listed against their index order.
    Faces listed;
    // The indices are read from the model and the list is then filled high before low. This way
    // the reordering is tested whichever order FacesAt gives.
    gml_FaceGI* low = top.at(0)->GetGCIndex() < top.at(1)->GetGCIndex() ? top.at(0) : top.at(1);
    gml_FaceGI* high = low == top.at(0) ? top.at(1) : top.at(0);
    listed.append(high);
    listed.append(low);
    vtp_Face face(listed);
    EXPECT_EQ(face.LoopCount(), -1);
    EXPECT_EQ(face.CoedgeLoopCount(), -1);
    EXPECT_EQ(face.Child(0), high);
    face.OrderChildren();
    EXPECT_EQ(face.Child(0), low);
    EXPECT_EQ(face.Child(1), high);
    // The entity and GetPersId are those of child 0, so after ordering the child with the lowest
    // index decides them and not the first one listed.
    EXPECT_EQ(face.CaxRepresentation().entity, low->CaxRepresentation().entity);
    EXPECT_EQ(face.GetPersId().first, low->GetPersId().first);
    EXPECT_EQ(face.GetPersId().second, low->GetPersId().second);
    // The softened line joins the two loops into one of six coedges.
    EXPECT_EQ(face.LoopCount(), 1);
    EXPECT_EQ(face.CoedgeLoopCount(), 1);
    // Each half has four sides, which makes 8 coedges. The softened line takes one away from each
    // half, and 8 - 2 = 6 remain in the joined loop.
    EXPECT_EQ(face.LoopCoedgeCount(1), 6);
    ASSERT_NE(face.LoopFirstCoedge(1), nullptr);
    // A loop answers with a vertex only when it has no coedges. For a loop of coedges the null is
    // the regular answer, unlike the loop number past the end below, which throws.
    EXPECT_EQ(face.LoopVertex(1), nullptr);
    ExpectFailure([&] { face.LoopFirstCoedge(2); }, vtp_kFailedSanityCheck, "LoopFirstCoedge (2)");
    ExpectFailure([&] { face.LoopCoedgeCount(2); }, vtp_kFailedSanityCheck, "LoopCoedges (2)");
}

TEST(VtpFace, BoundaryListsLeaveOutTheSoftenedEdge) {
    Part part(vtp_face_bodies::TopSplit(0, 0, true));
    ASSERT_TRUE(part.model);
    vtp_Face face(part.FacesAt(10.0));
    int n = 0;
    // The caller frees the returned array with mem_Free but must not delete the coedges in it. The
    // lists are asked for without a call to OrderChildren before.
    gml_CoedgeGI** coedges = face.Coedges(n);
    EXPECT_EQ(n, 6);
    for (int i = 0; i < n; ++i) {
        EXPECT_FALSE(gml_IsSoftVirtTopo(coedges[i])) << i;
        for (int j = 0; j < i; ++j) EXPECT_NE(coedges[i], coedges[j]);
        gsl_Point s, e;
        coedges[i]->StartPoint(s);
        coedges[i]->EndPoint(e);
        // Both ends have to be at x = 3 for the softened line. A piece of the front edge from (0,
        // 0) to (3, 0) has just one end there and rightly stays in the list.
        EXPECT_FALSE(std::fabs(s.X() - 3) < 1e-9 && std::fabs(e.X() - 3) < 1e-9) << "the softened line";
    }
    mem_Free(coedges);
    EXPECT_EQ(face.CoedgeCount(), 6);
    int u = 0;
    mem_Free(face.UniqueCoedges(u));
    EXPECT_EQ(u, 6);
    gml_VertexGI** vertices = face.Vertices(n);
    EXPECT_EQ(n, 4);
    // The halves have six distinct vertices, two of them on the softened line. The four left are
    // corners at x = 0 and x = 10, which are 3 and 7 away from the line, so a limit of 1.0 parts
    // them clearly.
    for (int i = 0; i < n; ++i) EXPECT_GT(std::fabs(CoordsOf(vertices[i]).X() - 3), 1.0) << "a soft vertex";
    mem_Free(vertices);
    EXPECT_EQ(face.VertexCount(), 4);
}

TEST(VtpFace, HoleAndApexLoops) {
    {
        Part part((vtp_fixtures::Start(), vtp_fixtures::BlockTopSquareBody()));
        ASSERT_TRUE(part.model);
        gml_FaceGI* holed = nullptr;
        // Two faces lie at z = 10, the inner square and the face around it. Only the outer one has
        // a box that reaches past x = 9.
        for (gml_FaceGI* f : part.FacesAt(10.0))
            if (f->GetBBox().Max().X() > 9) holed = f;
        ASSERT_TRUE(holed);
        Faces one;
        one.append(holed);
        vtp_Face face(one);
        face.OrderChildren();
        EXPECT_EQ(face.LoopCount(), 2);
        EXPECT_EQ(face.CoedgeLoopCount(), 2);
        // The outer boundary and the hole have four coedges each. The sum is tested so that the
        // order of the two loops does not matter.
        EXPECT_EQ(face.LoopCoedgeCount(1) + face.LoopCoedgeCount(2), 8);
        EXPECT_EQ(face.LoopVertex(2), nullptr);
    }
    Part part(vtp_face_bodies::Cone());
    ASSERT_TRUE(part.model);
    Faces one;
    one.append(part.FaceOfType(2));
    vtp_Face face(one);
    face.OrderChildren();
    // The cone's side has one loop with a single closed coedge and one with only the apex.
    // LoopCount counts both, CoedgeLoopCount just the first. Loop 2 exists, so its coedge queries
    // answer null and 0, while loop 3 throws.
    EXPECT_EQ(face.LoopCount(), 2);
    EXPECT_EQ(face.CoedgeLoopCount(), 1);
    const gml_VertexGI* apex = face.LoopVertex(2);
    ASSERT_TRUE(apex);
    ExpectPoint(CoordsOf(apex), 0, 0, 4, 1e-6);
    EXPECT_EQ(face.LoopFirstCoedge(2), nullptr);
    EXPECT_EQ(face.LoopCoedgeCount(2), 0);
    EXPECT_EQ(face.LoopCoedgeCount(1), 1);
    ExpectFailure([&] { face.LoopCoedgeCount(3); }, vtp_kFailedSanityCheck, "LoopCoedges (3)");
    ExpectFailure([&] { face.LoopVertex(3); }, vtp_kFailedSanityCheck, "LoopVertex (3)");
}

TEST(VtpFace, AreaDominantChildren) {
    Part part(vtp_face_bodies::AreaStrips());
    ASSERT_TRUE(part.model);
    Faces all = part.AllFaces();
    ASSERT_EQ(all.length(), 4);
    vtp_Face face(all);
    Faces out;
    // The four areas sum to 100, so a share of 0.9 asks for 90. Taken from the largest down, 50
    // and 30 make 80, which is too little; with 15 the sum is 95 and the child of area 5 is left
    // out.
    face.GetAreaDominantChildren(0.9, out);
    ASSERT_EQ(out.length(), 3);
    EXPECT_NEAR(cax_DisplayMesh_GetArea(out.at(0)->GetDisplayMesh()), 50, 1e-6);
    EXPECT_NEAR(cax_DisplayMesh_GetArea(out.at(1)->GetDisplayMesh()), 30, 1e-6);
    EXPECT_NEAR(cax_DisplayMesh_GetArea(out.at(2)->GetDisplayMesh()), 15, 1e-6);

    Faces one;
    one.append(all.at(2));
    vtp_Face single(one);
    Faces out1;
    single.GetAreaDominantChildren(0.9, out1);
    ASSERT_EQ(out1.length(), 1);
    EXPECT_EQ(out1.at(0), all.at(2));

    // Without display meshes every child counts 0: all are appended.
    for (gml_FaceGI* f : all) f->RemoveFacets();
    vtp_Face bare(all);
    Faces out0;
    bare.GetAreaDominantChildren(0.9, out0);
    EXPECT_EQ(out0.length(), 4);
}

TEST(VtpFace, MergedDisplayMeshAndAreas) {
    Part part(vtp_face_bodies::AreaStrips());
    ASSERT_TRUE(part.model);
    Faces all = part.AllFaces();
    vtp_Face face(all);
    cax_DisplayMesh* merged = face.GetDisplayMesh();
    ASSERT_NE(merged, nullptr);
    int elements = 0;
    for (gml_FaceGI* f : all) elements += f->GetDisplayMesh()->elementCount;
    EXPECT_EQ(merged->elementCount, elements);
    EXPECT_NEAR(cax_DisplayMesh_GetArea(merged), 100, 1e-6);
    EXPECT_EQ(face.GetFacets(false, nullptr), merged) << "kept unchanged";
    // Passing true regenerates the mesh, so the earlier pointer is not read after this call; the
    // checks go on with the new one.
    cax_DisplayMesh* again = face.GetFacets(true, nullptr);
    ASSERT_NE(again, nullptr);
    EXPECT_NEAR(cax_DisplayMesh_GetArea(again), 100, 1e-6);
    EXPECT_NEAR(face.GetFacetsArea(), 100, 1e-6);
    // The box is the union of the children's.
    EXPECT_NEAR(face.GetBBox().Min().X(), 0, 1e-6);
    EXPECT_NEAR(face.GetBBox().Max().X(), 10, 1e-6);
    // One triangle mesh over all children.
    std::unique_ptr<btr_Mesh> tri(face.ComputeTriMesh(1, 2.0));
    ASSERT_TRUE(tri);
    EXPECT_GE(tri->NumElements(), 8) << "at least two triangles per child";
    // The centroid is the widest child's.
    gsl_Point centroid;
    gsl_Vector normal;
    // The largest strip has area 50 and its middle at x = 2.5. The centroid of all four strips
    // together would be at x = 5, so the expected point shows that a single child answers.
    face.GetCentroidAndNormal(centroid, normal, 1e-6);
    ExpectPoint(centroid, 2.5, 5, 0, 1e-6);
}

TEST(VtpFace, EveryVirtualEdgeDrawsAsOnePolyline) {
    vtp_fixtures::Start();
    auto model = vtp_fixtures::BlockTopSplit(false, true);
    ASSERT_TRUE(model);
    gml_FaceGI* left = vtp_fixtures::FaceContaining(*model, gsl_Point(1, 5, 10));
    gml_FaceGI* right = vtp_fixtures::FaceContaining(*model, gsl_Point(8, 5, 10));
    ASSERT_TRUE(left && right && left != right);
    gml_CoedgeGI* c0 = vtp_fixtures::CoedgeFromTo(*model, gsl_Point(0, 0, 10), gsl_Point(3, 0, 10), left);
    gml_CoedgeGI* c1 = vtp_fixtures::CoedgeFromTo(*model, gsl_Point(3, 0, 10), gsl_Point(10, 0, 10), right);
    ASSERT_TRUE(c0 && c1);
    // Gives -1 when the mesh has no edge for the coedge's entity, which stays distinct from an
    // edge that is listed with 0 nodes.
    auto nodesOf = [](const cax_DisplayMesh* mesh, const gml_CoedgeGI* c) {
        const int e = cax_DisplayMesh_FindEdge(mesh, c->CaxRepresentation().entity);
        return e < 0 ? -1 : mesh->edgeNodeCounts[e];
    };
    const int n0 = nodesOf(left->GetDisplayMesh(), c0);
    const int n1 = nodesOf(right->GetDisplayMesh(), c1);
    ASSERT_GT(n0, 1);
    ASSERT_GT(n1, 1);
    omu_ObjVarray<gml_CoedgeGI> chain;
    chain.append(c0);
    chain.append(c1);
    // This object is not named again, but it is what makes c0 and c1 one virtual edge. It has to
    // exist before the merged mesh is asked for and stay alive while the mesh is checked.
    vtp_Coedge front(chain);
    Faces top;
    top.append(left);
    top.append(right);
    vtp_Face face(top);
    const cax_DisplayMesh* mesh = face.GetDisplayMesh();
    ASSERT_NE(mesh, nullptr);
    // The polylines are put end to end in the slot of c0, and the shared point at x = 3 is kept
    // twice: two pieces of 2 nodes each give 4 and not 3.
    EXPECT_EQ(nodesOf(mesh, c0), n0 + n1);
    EXPECT_EQ(cax_DisplayMesh_FindEdge(mesh, c1->CaxRepresentation().entity), -1) << "its slot is emptied";
    int drawn = 0;
    for (int e = 0; e < mesh->edgeCount; ++e) drawn += mesh->edgeNodeCounts[e] > 0 ? 1 : 0;
    // Slots without nodes are not counted as drawn. With 4 edges in each child mesh, 8 slots would
    // leave 7 drawn, because the two front pieces have become one.
    EXPECT_EQ(drawn, left->GetDisplayMesh()->edgeCount + right->GetDisplayMesh()->edgeCount - 1);
    // Asked again without regenerating, the merged mesh is handed back unchanged.
    EXPECT_EQ(face.GetFacets(false, nullptr), mesh);
    EXPECT_EQ(nodesOf(mesh, c0), n0 + n1);
}

TEST(VtpFace, CommonEdgeOfTheFaceItselfLeavesTheOutputAlone) {
    Part part(vtp_face_bodies::TopSplit(0, 0, false));
    ASSERT_TRUE(part.model);
    vtp_Face face(part.FacesAt(10.0));
    // The marker is an address that no real coedge has. It is only compared, never dereferenced,
    // and shows that the call left the output untouched although it returned true.
    const gml_CoedgeGI* marker = reinterpret_cast<const gml_CoedgeGI*>(&face);
    const gml_CoedgeGI* found = marker;
    EXPECT_TRUE(face.CommonEdge(static_cast<const gml_FaceGI&>(face), found));
    EXPECT_EQ(found, marker);
    // A side face shares one edge with the top; its coedge on the virtual face is found.
    gml_FaceGI* front = vtp_fixtures::FaceContaining(*part.model, gsl_Point(5, 0, 5));
    ASSERT_TRUE(front);
    found = nullptr;
    EXPECT_TRUE(face.CommonEdge(*front, found));
    ASSERT_NE(found, nullptr);
    // The coedge comes from a real child, yet it names the virtual face as its face, so a caller
    // that walks on from it stays on the virtual topology.
    EXPECT_EQ(found->GetFacePtr(), &face);
    int count = 0;
    const gml_CoedgeGI** shared = nullptr;
    EXPECT_TRUE(face.CommonEdges(*front, count, shared));
    EXPECT_EQ(count, 2) << "the front top edge is split at x = 3";
    mem_Free(shared);
    gml_FaceGI* bottom = vtp_fixtures::FaceContaining(*part.model, gsl_Point(5, 5, 0));
    ASSERT_TRUE(bottom);
    // The top and the bottom of the block have no edge in common, so the answer is false and
    // neither output is read afterwards.
    EXPECT_FALSE(face.CommonEdges(*bottom, count, shared));
}

TEST(VtpFace, ClearanceAnswersAnyDistance) {
    Part lower(vtp_face_bodies::TopSplit(0, 0, false));
    // The second argument lifts the block along z, which puts its top at 10 + 1500 = 1510 and the
    // two tops 1500 apart.
    Part upper(vtp_face_bodies::TopSplit(0, 1500, false));
    ASSERT_TRUE(lower.model && upper.model);
    vtp_Face a(lower.FacesAt(10.0));
    vtp_Face b(upper.FacesAt(1510.0));
    gsl_Point here, there;
    double dist = 0.0;
    ASSERT_TRUE(a.Clearance(b, here, there, dist));
    EXPECT_NEAR(dist, 1500.0, 1e-6);
    EXPECT_NEAR(here.Z(), 10.0, 1e-6);
    EXPECT_NEAR(there.Z(), 1510.0, 1e-6);
    // A real face against the virtual one.
    gml_FaceGI* real = lower.FacesAt(10.0).at(0);
    Faces one;
    one.append(real);
    vtp_Face single(one);
    ASSERT_TRUE(single.Clearance(b, here, there, dist));
    EXPECT_NEAR(dist, 1500.0, 1e-6);
    int clash = 7;
    // True means that the question was answered, not that the faces clash. Callers have to set the
    // code beforehand, because it is written only when there is a clash.
    EXPECT_TRUE(a.Clash(b, clash));
    EXPECT_EQ(clash, 7) << "no clash leaves the code alone";
}

TEST(VtpFace, InterpenetratingChildReportsTheClash) {
    Part lower(vtp_face_bodies::TopSplit(0, 0, false));
    // The other block's front face (y = 5, z from 5 to 15) cuts through the top at y = 5.
    Part crossing(vtp_face_bodies::TopSplit(5, 5, false));
    ASSERT_TRUE(lower.model && crossing.model);
    vtp_Face top(lower.FacesAt(10.0));
    // The point (5, 5, 10) also lies on the lower block's top, so it is the model passed in that
    // selects the upright face. It is at half the height of that face, between z = 5 and 15.
    gml_FaceGI* front = vtp_fixtures::FaceContaining(*crossing.model, gsl_Point(5, 5, 10));
    ASSERT_TRUE(front);
    Faces one;
    one.append(front);
    vtp_Face wall(one);
    int clash = 0;
    EXPECT_TRUE(top.Clash(wall, clash));
    EXPECT_EQ(clash, 2);
}

TEST(VtpFace, ChildMarksGiveTheModOpId) {
    Part part(vtp_face_bodies::TopSplit(0, 0, false));
    ASSERT_TRUE(part.model);
    const Faces top = part.FacesAt(10.0);
    ASSERT_EQ(top.length(), 2);
    vtp_Face face(top);
    const int before = face.GetModOpId(false);
    EXPECT_EQ(before, top.at(0)->GetModOpId(false)) << "unmarked children: the base's answer";
    // Both children marked as children of virtual topology of feature 7.
    for (gml_FaceGI* child : top) {
        int id = 7;
        cax_IntArray ids{1, &id};
        cax_ENTITY e = child->CaxRepresentation();
        // The last argument, 2, makes this a child mark; the tests that soften entities pass 1
        // there.
        ASSERT_EQ(cax_VirtualTopoProp_FirstCreation(&e, &ids, 1, 6, 11, 1, 2), 0);
    }
    // The face was built, and asked once, before the children were marked. The new answer
    // therefore shows that the marks are read on each call and not stored at construction.
    EXPECT_EQ(face.GetModOpId(false), 7);
    EXPECT_EQ(face.GetModOpId(true), before) << "asked for the base";
    // 14 is twice the feature's 7, and 15 is the same with the lowest bit set. The test fixes the
    // feature and leaves that bit open.
    const int masked = face.GetMaskedModOpId(false);
    EXPECT_TRUE(masked == 14 || masked == 15) << masked;
}

TEST(VtpFace, IsolinesOfTheChildrenInChildOrder) {
    Part part(vtp_face_bodies::TopSplit(0, 0, false));
    ASSERT_TRUE(part.model);
    const Faces top = part.FacesAt(10.0);
    vtp_Face face(top);
    cow_List<int> counts;
    cls_xo1DArrayList<gsl_Point> points;
    face.EvalIsolines(2, counts, points);
    int expectedCounts = 0;
    std::size_t expectedPoints = 0;
    for (const gml_FaceGI* child : top) {
        cow_List<int> c;
        cls_xo1DArrayList<gsl_Point> p;
        child->EvalIsolines(2, c, p);
        expectedCounts += c.Size();
        expectedPoints += p.Count();
    }
    EXPECT_EQ(counts.Size(), expectedCounts);
    EXPECT_EQ(points.Count(), expectedPoints);
    ASSERT_GT(points.Count(), 0u);
    // Equal totals would also hold for a mixed order, so the first and last points are checked
    // against the boxes of the first and last child.
    EXPECT_TRUE(top.at(0)->GetBBox().Contains(points.Items().front(), 1e-6)) << "the first child's points come first";
    EXPECT_TRUE(top.at(1)->GetBBox().Contains(points.Items().back(), 1e-6)) << "the last child's points come last";
}

TEST(VtpFace, CompositeAnswersOverChildren) {
    Part part((vtp_fixtures::Start(), vtp_fixtures::BlockFilletedTopEdgeBody()));
    ASSERT_TRUE(part.model);
    gml_FaceGI* cylinder = part.FaceOfType(2);
    gml_FaceGI* top = part.FacesAt(10.0).at(0);
    Faces children;
    children.append(top);
    children.append(cylinder);
    vtp_Face face(children);
    // Containment: inside the top, on the cylinder, and off both.
    const gsl_Point onTop(5, 5, 10);
    EXPECT_EQ(face.PointContainment(&onTop), 0);
    gsl_Point onCylinder;
    // Projecting onto the surface gives a point on the cylinder without working out its
    // coordinates. It may come out as inside or on a boundary, so the check below only rules out
    // 1, the answer for a point off the face.
    cylinder->ProjectOntoSurf(gsl_Point(5, -1, 11), onCylinder);
    EXPECT_NE(face.PointContainment(&onCylinder), 1);
    const gsl_Point off(5, 5, 0);
    EXPECT_EQ(face.PointContainment(&off), 1);
    // Curvature and normal come from the child whose surface is nearest.
    double k1 = 0, k2 = 0;
    face.EvalPrincipalCurvature(gsl_Point(5, 5, 10.2), k1, k2);
    EXPECT_NEAR(k1, 0, 1e-9);
    EXPECT_NEAR(k2, 0, 1e-9);
    face.EvalPrincipalCurvature(onCylinder, k1, k2);
    // One principal curvature of a cylinder is 0 and the other is 1 / radius, so 2.0 stands for a
    // radius of 0.5. The larger absolute value is taken because neither the order nor the sign of
    // the two is tested.
    EXPECT_NEAR(std::max(std::fabs(k1), std::fabs(k2)), 2.0, 1e-6);
    gsl_Vector n;
    // The point is 0.2 above the top, so the plane is the nearest surface and its normal along z
    // is expected. A return value other than 0 means that a normal was found.
    EXPECT_NE(face.EvaluateNormal(n, gsl_Point(5, 5, 10.2)), 0);
    EXPECT_NEAR(std::fabs(n.GetZ()), 1.0, 1e-9);
    omu_BaseVarray list;
    face.AppendComponents(list);
    EXPECT_EQ(list.length(), 2);
    EXPECT_TRUE(face.HasSingularity() == (top->HasSingularity() || cylinder->HasSingularity()));
}

}  // namespace

}  // namespace CAE_TEST_FILE
