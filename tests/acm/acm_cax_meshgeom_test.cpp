// The flat interface of the mesh-geometry operations: hooks once per call (refusals too), the
// conversions of points, lists, records and bodies, the refusals of short inputs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "aci/impl/aci_BackPointer.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_InterfaceState.h"
#include "acm/impl/acm_Face.h"
#include "acm/impl/acm_Surface.h"
#include "acm/impl/acm_caxMeshGeom.h"
#include "acm_test_util.h"
#include "app/mem/mem_Alloc.h"
#include "cax/impl/cax_BBox.h"
#include "fixtures/body_measures.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/cells/cellular_topology.h"
#include "kernel/cells/ct_api.h"
#include "kernel/entity_list.h"
#include "kernel/geom/geom_surface.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/query/query_api.h"
#include "kernel/topology.h"

namespace CAE_TEST_FILE {

namespace {

// These counters live at namespace scope because the hooks are plain function pointers and cannot
// carry state of their own.
int g_pre = 0;
int g_post = 0;
void Pre() { ++g_pre; }
void Post() { ++g_post; }

// SetUp puts the counting hooks in place of whatever was installed and TearDown puts the saved
// ones back, so the counters do not leak into other test suites of the same process.
class CaxMeshGeom : public ::testing::Test {
protected:
    static void SetUpTestSuite() { acm_test::Start(); }
    void SetUp() override {
        savedPre_ = aci_GetPreCallHook();
        savedPost_ = aci_GetPostCallHook();
        // The post hook is the first argument and the pre hook the second. Both have the same
        // type, so a swap would compile, and the count checks would still pass because both
        // counters reach 1.
        cax_ZelInfo_SetFPEFunctions(Post, Pre);
        g_pre = g_post = 0;
        // The error text outlives a single call, so it is emptied here. A later check for an empty
        // text then proves that nothing in this test stored a message.
        aci_StoreErrorMessage("");
    }
    void TearDown() override { cax_ZelInfo_SetFPEFunctions(savedPost_, savedPre_); }

    // Runs the call and checks that it ran each hook exactly once.
    void ExpectHooksOnce(const char* name, const std::function<void()>& call) {
        // Both counters restart for each call, so hook runs from an earlier wrapper or from a
        // direct call do not add to the expected 1.
        g_pre = g_post = 0;
        call();
        EXPECT_EQ(g_pre, 1) << name;
        EXPECT_EQ(g_post, 1) << name;
    }

private:
    cax_HookFunc savedPre_ = nullptr;
    cax_HookFunc savedPost_ = nullptr;
};

// A template for an empty handle. It is copied into a local before use, because the wrappers write
// their result through the handle pointer.
const cax_BODY kNoBody{nullptr};
// An address that is compared but never dereferenced. Put into an output handle before a call, it
// tells "the wrapper wrote null" from "the handle was null from the start".
BODY* const kSentinelBody = reinterpret_cast<BODY*>(0x10);

// Builds a wire body with one straight edge from x = 0 to x = 10 and returns the edge's coedge.
// The caller owns the body and deletes it through wire()->body(). The checks are EXPECT because a
// fatal ASSERT cannot be used in a function that returns a value.
COEDGE* LineCoedge() {
    EDGE* e = nullptr;
    EXPECT_TRUE(api_mk_ed_line(SPAposition(0, 0, 0), SPAposition(10, 0, 0), e).ok());
    BODY* w = nullptr;
    EXPECT_TRUE(api_make_ewire(1, &e, w).ok());
    return e->coedge();
}

// The points are separate allocations and the array is another one. The points must go first,
// since their addresses are lost once the array is freed.
void FreePoints(cax_PointRefArray& a) {
    for (int i = 0; i < a.count; ++i) mem_Free(a.items[i]);
    mem_Free(a.items);
}

// The handles hold null and several pointers are null, so the calls end early. The pre and post
// hooks must still pair up, or a caller's state would stay switched after a refused call.
TEST_F(CaxMeshGeom, EveryWrapperRunsEachHookOnceAlsoWhenItRefuses) {
    cax_BODY b = kNoBody;
    cax_FACE f{nullptr};
    cax_CELL c{nullptr};
    cax_COEDGE k{nullptr};
    int out = 0;
    cax_PointRefArray pts{0, nullptr};
    cax_Point p{0, 0, 0};
    cax_Vector v{0, 0, 1};
    char* text = nullptr;
    ExpectHooksOnce("circle", [&] { cax_Coedge_EvalCircleIntersect_CONST(&k, &p, &v, &v, &pts); });
    ExpectHooksOnce("sphere", [&] { cax_Coedge_EvalSphereIntersect_CONST(&k, &p, 1.0, &pts); });
    ExpectHooksOnce("names", [&] { cax_ConvertCGPE_Types(nullptr, &text); });
    ExpectHooksOnce("imprint", [&] { cax_Face_SelectiveImprint(&b, nullptr, &b, nullptr); });
    ExpectHooksOnce("periodic", [&] { cax_Face_SplitPeriodicFace(&f); });
    ExpectHooksOnce("singular", [&] { cax_Face_SplitSingularFace(&f, nullptr); });
    // The same int is passed as the wanted loop type and as the result. That does no harm here,
    // because only the hook counts are looked at.
    ExpectHooksOnce("loop type", [&] { cax_Face_FaceHasLoopOfType_CONST(&f, &out, &out); });
    ExpectHooksOnce("seam splits", [&] { cax_Face_FindBestSeamSplits_CONST(&f, nullptr, nullptr, nullptr, &out); });
    ExpectHooksOnce("mps2d", [&] { cax_MPS2D_Create_GenerateQuads(&f, nullptr, nullptr, 2, nullptr, nullptr, nullptr, nullptr, &b); });
    ExpectHooksOnce("mps3d", [&] { cax_MPS3D_Create_GenerateHexs(&c, nullptr, nullptr, nullptr, 0, &b); });
    ExpectHooksOnce("interpolate", [&] { cax_Shell_ShellNCoedgesInterpolate(nullptr, nullptr, &b); });
    ExpectHooksOnce("line tool", [&] { cax_Shell_SplitShellLineBy2Points(&f, &p, &p, nullptr, &b); });
    ExpectHooksOnce("flat tool", [&] { cax_Shell_SplitShellPointsAndNormal(&p, &p, nullptr, 1.0, &b); });
    ExpectHooksOnce("curve tool", [&] { cax_Shell_SplitShellCurveBy2EdgePoints(&f, &k, &k, 0, 1, nullptr, &b); });
    ExpectHooksOnce("cone", [&] { cax_Shell_MakeConeShell(nullptr, &v, &v, 1, 0, 1, 0, 90, 1, &b); });
    ExpectHooksOnce("sphere shell", [&] { cax_Shell_MakeSphereShell(&p, nullptr, &v, 1, 0, 90, 0, 90, &b); });
    ExpectHooksOnce("from faces", [&] { cax_Shell_MakeShellFromFaces(nullptr, nullptr, &b); });
    ExpectHooksOnce("cell split", [&] { cax_Solid_SplitCellCoverEdges(&c, nullptr, nullptr, 1); });
    ExpectHooksOnce("plane data", [&] { cax_Surface_PlaneSurfaceData(&f, &p, &v); });
    ExpectHooksOnce("sphere data", [&] { double r; cax_Surface_SphereSurfaceData(&f, &p, &r); });
    ExpectHooksOnce("cone data", [&] { double a, b2, c2; cax_Surface_ConeSurfaceData(&f, &p, &v, &v, &a, &b2, &c2); });
    ExpectHooksOnce("torus data", [&] { double a, b2; cax_Surface_TorusSurfaceData(&f, &p, &v, &a, &b2); });
    ExpectHooksOnce("derivatives", [&] { cax_Vector d[3]; cax_Surface_EvalSurfDerivs(&f, d, d, 1, 0, 0); });
    ExpectHooksOnce("spline kind", [&] { cax_Surface_GetSplineSurfType(&f, &out); });
    ExpectHooksOnce("axis", [&] { cax_Face_GetRevolutionAxis(&f, &p, &v, &out, &out); });
    ExpectHooksOnce("seam flag", [&] { cax_Face_SeamInFace_CONST(&f, 1, &out); });
    ExpectHooksOnce("external loop", [&] { cax_Face_CoedgeOnExternalLoop_CONST(&k, &out); });
    // A null face is not treated as an error by this call: it returns status 0 and leaves the mesh
    // null. The next block expects the same for an empty face list.
    ExpectHooksOnce("facets", [&] {
        cax_DisplayMesh* m = nullptr;
        EXPECT_EQ(cax_Face_GetFacets(&f, &m, 0, nullptr), 0);
        EXPECT_EQ(m, nullptr);
    });
    ExpectHooksOnce("compute facets", [&] {
        cax_DisplayMesh* m = nullptr;
        cax_ENTITY_LIST none{nullptr, 0};
        EXPECT_EQ(cax_Face_ComputeFacets(&none, &m, 1, 0.0), 0);
        EXPECT_EQ(m, nullptr);
    });
    // A refusal hands out a null body.
    b.body = kSentinelBody;
    // Called without the hook check, since the handle is what matters here. The two points
    // coincide and the normal is null, so no sheet can be made and the sentinel must be
    // overwritten.
    cax_Shell_SplitShellPointsAndNormal(&p, &p, nullptr, 1.0, &b);
    EXPECT_EQ(b.body, nullptr);
}

TEST_F(CaxMeshGeom, IntersectionsHandOutNewPointsOrLeaveTheItemsAlone) {
    COEDGE* line = LineCoedge();
    cax_COEDGE k = Cax(line);
    cax_Point centre{5, 0, 0};
    cax_Vector normal{0, 0, 1};
    cax_Vector radius{2, 0, 0};
    // The count starts at -1, which is no valid number of points, so a wrapper that forgot to
    // write it would be noticed.
    cax_PointRefArray a{-1, nullptr};
    // The circle lies in the plane z = 0 with centre (5, 0, 0) and the length of the radius
    // vector, 2, as its radius. It cuts the line at x = 5 - 2 = 3 and x = 5 + 2 = 7.
    ASSERT_EQ(cax_Coedge_EvalCircleIntersect_CONST(&k, &centre, &normal, &radius, &a), 0);
    ASSERT_EQ(a.count, 2);
    ASSERT_NE(a.items, nullptr);
    std::vector<double> xs = {a.items[0]->x, a.items[1]->x};
    // The order of the two points is not part of the contract, so they are sorted before the
    // comparison.
    std::sort(xs.begin(), xs.end());
    EXPECT_NEAR(xs[0], 3.0, 1e-6);
    EXPECT_NEAR(xs[1], 7.0, 1e-6);
    FreePoints(a);

    cax_PointRefArray s{-1, nullptr};
    // A sphere of radius 4 about x = 5 meets the line at 1 and 9, both inside its range of 0 to
    // 10.
    ASSERT_EQ(cax_Coedge_EvalSphereIntersect_CONST(&k, &centre, 4.0, &s), 0);
    ASSERT_EQ(s.count, 2);
    xs = {s.items[0]->x, s.items[1]->x};
    std::sort(xs.begin(), xs.end());
    EXPECT_NEAR(xs[0], 1.0, 1e-6);
    EXPECT_NEAR(xs[1], 9.0, 1e-6);
    FreePoints(s);

    // No point: count 0, the caller's items pointer as it was.
    cax_Point* const mine[1] = {nullptr};
    // Both members start with values that a write would change. This array must not go to
    // FreePoints, because its items are a local array and not an allocation.
    cax_PointRefArray none{7, const_cast<cax_Point**>(mine)};
    // This centre is 50 away from the line, far beyond the circle radius of 2 and the sphere
    // radius of 1 used below.
    cax_Point far{5, 50, 0};
    EXPECT_EQ(cax_Coedge_EvalCircleIntersect_CONST(&k, &far, &normal, &radius, &none), 0);
    EXPECT_EQ(none.count, 0);
    EXPECT_EQ(none.items, mine);
    // The circle call has left 0 here, so the count is set again; otherwise the sphere call could
    // leave it alone and still pass.
    none.count = 7;
    EXPECT_EQ(cax_Coedge_EvalSphereIntersect_CONST(&k, &far, 1.0, &none), 0);
    EXPECT_EQ(none.count, 0);
    EXPECT_EQ(none.items, mine);
    // The coedge in k belongs to this body, so the body is deleted after the last call that uses
    // the handle.
    api_del_entity(line->wire()->body());
}

TEST_F(CaxMeshGeom, ConvertsOldElementNamesIntoNewTexts) {
    // In the two CGPE names the letters become CPEG and the number drops by two, 6 to 4 and 10 to
    // 8, while the suffix MH stays. Another name and the empty text come back unchanged.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {{"CGPE6MH", "CPEG4MH"}, {"CGPE10", "CPEG8"}, {"C3D8R", "C3D8R"}, {"", ""}};
    for (const Case& c : cases) {
        char* text = nullptr;
        ASSERT_EQ(cax_ConvertCGPE_Types(c.in, &text), 0) << c.in;
        ASSERT_NE(text, nullptr);
        EXPECT_STREQ(text, c.out);
        EXPECT_NE(text, c.in) << "always a new text";
        // The caller frees the text with mem_Free. This is why an unchanged name has to be copied
        // too: handing back the input would make the caller free a string literal.
        mem_Free(text);
    }
    // With nowhere to put the result the call returns 1 instead of writing through the null
    // pointer.
    EXPECT_EQ(cax_ConvertCGPE_Types("CGPE6", nullptr), 1);
}

TEST_F(CaxMeshGeom, LoopTypeSeamFlagsAndSeamSplits) {
    FACE* square = acm_test::PolygonFace({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
    ASSERT_NE(square, nullptr);
    cax_FACE f = Cax(square);
    int present = -1;
    // The wanted type comes from the worker and not from a fixed number, so the check of the
    // wrapper does not depend on how loop types are numbered.
    ASSERT_TRUE(acm_Face::GetLoopType(square->loop(), &present));
    int out = -1;
    EXPECT_EQ(cax_Face_FaceHasLoopOfType_CONST(&f, &present, &out), 0);
    EXPECT_EQ(out, 1);
    // Picks a type the square's loop does not have: 6, unless the loop itself is of type 6, then
    // 5.
    int absent = present == 6 ? 5 : 6;
    out = -1;
    // A type that is not found is reported twice, by status 1 and by a result of 0. The found case
    // above gives status 0 and a result of 1.
    EXPECT_EQ(cax_Face_FaceHasLoopOfType_CONST(&f, &absent, &out), 1);
    EXPECT_EQ(out, 0);

    // A plane has no split line: count 0, the arrays untouched.
    cax_BBox box{-1, -1, -1, 11, 11, 1};
    void* items1[2] = {nullptr, nullptr};
    void* items2[2] = {nullptr, nullptr};
    // The two arrays wrap storage of this test with room for two pointers each. The wrapper fills
    // the slots in place, and the same arrays are used again for the cylinder below.
    cax_VoidArray first{2, items1}, second{2, items2};
    out = -1;
    EXPECT_EQ(cax_Face_FindBestSeamSplits_CONST(&f, &box, &first, &second, &out), 0);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(items1[0], nullptr);
    EXPECT_EQ(items2[0], nullptr);

    // A full cylinder face: two lines, each two points handed to the caller.
    BODY* cyl = kernel_fixtures::make_cylinder(2.0, 5.0);
    // A cylinder has no surface type of its own here: it is found as a cone, so CONE_TYPE selects
    // the side face.
    FACE* side = kernel_fixtures::first_face_of_type(cyl, CONE_TYPE);
    cax_FACE s = Cax(side);
    cax_BBox cbox{-2, -2, 0, 2, 2, 5};
    out = -1;
    EXPECT_EQ(cax_Face_FindBestSeamSplits_CONST(&s, &cbox, &first, &second, &out), 0);
    ASSERT_EQ(out, 2);
    // The four points are spread over the two arrays. Each must lie at distance 2 from the z axis,
    // which is the cylinder's radius, and each is a separate allocation that the caller frees.
    for (void** items : {items1, items2}) {
        for (int i = 0; i < 2; ++i) {
            ASSERT_NE(items[i], nullptr);
            const cax_Point* p = static_cast<cax_Point*>(items[i]);
            EXPECT_NEAR(std::hypot(p->x, p->y), 2.0, 1e-6);
            mem_Free(items[i]);
        }
    }
    // The direction flag selects u only when it is 1 (any other value: v).
    for (int dir : {0, 1, 2}) {
        int seam = -1;
        bool expected = false;
        // The expected flag is taken from the worker for the matching direction, so the test fixes
        // how the wrapper maps its argument and not where the seam lies.
        ASSERT_TRUE(acm_Face::SeamInFace(side, dir == 1 ? 1 : 0, &expected));
        EXPECT_EQ(cax_Face_SeamInFace_CONST(&s, dir, &seam), 0);
        EXPECT_EQ(seam, expected ? 1 : 0) << dir;
    }
    cax_COEDGE k = Cax(side->loop()->start());
    int external = -1;
    EXPECT_EQ(cax_Face_CoedgeOnExternalLoop_CONST(&k, &external), 0);
    // Which of the two values is right is left open. The check shows that the flag was written,
    // since the starting value -1 would fail.
    EXPECT_TRUE(external == 0 || external == 1);
    api_del_entity(cyl);
    api_del_entity(square->shell()->lump()->body());
}

TEST_F(CaxMeshGeom, SplitsAndImprintWriteTheirHandlesBack) {
    BODY* cyl = kernel_fixtures::make_cylinder(2.0, 5.0);
    const int faces = static_cast<int>(kernel_fixtures::faces_of(cyl).size());
    cax_FACE side = Cax(kernel_fixtures::first_face_of_type(cyl, CONE_TYPE));
    ASSERT_EQ(cax_Face_SplitPeriodicFace(&side), 0) << aci_GetErrorText();
    // The face is read from the handle again after the split. The pointer that was put in before
    // the call need not name a live face any more.
    ASSERT_NE(side.face, nullptr);
    EXPECT_GT(static_cast<int>(kernel_fixtures::faces_of(cyl).size()), faces);
    api_del_entity(cyl);

    // Imprint the faces of one block on the faces of an overlapping one.
    BODY* a = kernel_fixtures::make_block(0, 10);
    BODY* b = kernel_fixtures::make_block(5, 15);
    ASSERT_TRUE(a && b);
    // Moves any body transform into the geometry itself, so that the coordinates of both blocks
    // are meant in the same system before their faces are imprinted.
    api_change_body_trans(a, nullptr);
    api_change_body_trans(b, nullptr);
    ENTITY_LIST fa, fb;
    api_get_faces(a, fa);
    api_get_faces(b, fb);
    const int bFaces = fb.iteration_count();
    cax_ENTITY_LIST la = cax_CreateEntityList(0), lb = cax_CreateEntityList(0);
    Cax(fa, &la);
    Cax(fb, &lb);
    // Kept for an address comparison after the call and not to be dereferenced then, because the
    // wrapper puts another array in its place.
    ENTITY** oldItems = lb.items;
    cax_BODY ha = Cax(a), hb = Cax(b);
    ASSERT_EQ(cax_Face_SelectiveImprint(&ha, &la, &hb, &lb), 0) << aci_GetErrorText();
    EXPECT_EQ(ha.body, a);
    EXPECT_EQ(hb.body, b);
    EXPECT_EQ(lb.count, bFaces) << "refilled from the worker's list";
    EXPECT_NE(lb.items, oldItems) << "a new item array";
    // The body has more faces than before while the list still has bFaces entries. A caller who
    // needs the new pieces must collect the faces from the body again.
    EXPECT_GT(static_cast<int>(kernel_fixtures::faces_of(b).size()), bFaces) << "imprinted";
    cax_ClearEntityList(&la);
    cax_ClearEntityList(&lb);
    api_del_entity(a);
    api_del_entity(b);
}

TEST_F(CaxMeshGeom, MidPointWrappersBuildTheRecordsAndRefuseShortInputs) {
    FACE* square = acm_test::PolygonFace({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
    ASSERT_NE(square, nullptr);
    std::vector<std::unique_ptr<int>> objects;
    // The vector owns the ints made for the back pointers. It goes out of scope after the face's
    // body has been deleted at the end of the test.
    acm_test::TagWithBackPointers(square, objects);
    std::vector<COEDGE*> loop;
    square->loop()->coedges(loop);
    ASSERT_EQ(loop.size(), 4u);
    std::vector<ENTITY*> corners, coedges;
    std::vector<double> p, frac, n1, n2;
    // Fills parallel arrays in which index i describes the same side of the square: its start
    // corner, its coedge, the curve parameter at the middle of the edge, the fraction 0.5 and two
    // values of 2.
    for (COEDGE* c : loop) {
        corners.push_back(c->start());
        coedges.push_back(c);
        p.push_back(c->edge()->geometry()->equation().param(c->edge()->mid_pos()));
        frac.push_back(0.5);
        n1.push_back(2.0);
        n2.push_back(2.0);
    }
    // The lists and arrays point into the vectors without copying, so the vectors must not grow
    // while these records are in use.
    cax_ENTITY_LIST lc{corners.data(), 4}, lk{coedges.data(), 4};
    cax_DoubleArray r1{4, p.data()}, r2{4, frac.data()}, r3{4, n1.data()}, r4{4, n2.data()};
    cax_FACE f = Cax(square);
    cax_BODY out{kSentinelBody};

    // Short inputs: refused before the worker runs (no message of its own).
    cax_DoubleArray shortR3{3, n1.data()};
    EXPECT_EQ(cax_MPS2D_Create_GenerateQuads(&f, &lc, &lk, 4, &r1, &r2, &shortR3, &r4, &out), 1);
    EXPECT_EQ(out.body, nullptr);
    cax_ENTITY_LIST shortK{coedges.data(), 3};
    EXPECT_EQ(cax_MPS2D_Create_GenerateQuads(&f, &lc, &shortK, 4, &r1, &r2, &r3, &r4, &out), 1);
    EXPECT_STREQ(aci_GetErrorText(), "");

    // Each side of the 10 x 10 square is divided at its middle, which gives four quads of 5 x 5,
    // hence the area of 25 checked for each.
    ASSERT_EQ(cax_MPS2D_Create_GenerateQuads(&f, &lc, &lk, 4, &r1, &r2, &r3, &r4, &out), 0) << aci_GetErrorText();
    ASSERT_NE(out.body, nullptr);
    const std::vector<FACE*> quads = kernel_fixtures::faces_of(out.body);
    ASSERT_EQ(quads.size(), 4u);
    for (FACE* q : quads) {
        double area = 0, acc = 0;
        ASSERT_TRUE(api_ent_area(q, 1e-6, area, acc).ok());
        EXPECT_NEAR(area, 25.0, 1e-6);
    }
    api_del_entity(out.body);

    // n = 0 still runs the worker (with no record it has no side to split: a failure and no
    // body).
    out.body = kSentinelBody;
    EXPECT_EQ(cax_MPS2D_Create_GenerateQuads(&f, &lc, nullptr, 0, nullptr, nullptr, nullptr, nullptr, &out), 1);
    EXPECT_EQ(out.body, nullptr);

    // 3-D: n = 0 or no corners, refused without running the worker.
    BODY* block = kernel_fixtures::make_partitioned_block();
    ASSERT_NE(block, nullptr);
    CELL3D* cell = nullptr;
    // Walks the cells of the first lump and stops at the first three-dimensional one, since the
    // list may also hold cells of another kind.
    for (CELL* c = find_cell_attrib(block->lump())->cell(); c && !cell; c = c->next())
        if (is_CELL3D(c)) cell = static_cast<CELL3D*>(c);
    cax_CELL hc = Cax(cell);
    double block4[4] = {0, 0.5, 1, 1};
    // One block of four values serves for the four records. The calls below are refused because of
    // their counts, so its contents do not decide the outcome.
    double* blocks[4] = {block4, block4, block4, block4};
    cax_ENTITY_LIST noCorners{nullptr, 0};
    aci_StoreErrorMessage("");
    out.body = kSentinelBody;
    EXPECT_EQ(cax_MPS3D_Create_GenerateHexs(&hc, &lc, &lk, blocks, 0, &out), 1);
    EXPECT_EQ(out.body, nullptr);
    EXPECT_EQ(cax_MPS3D_Create_GenerateHexs(&hc, &noCorners, &lk, blocks, 1, &out), 1);
    EXPECT_EQ(cax_MPS3D_Create_GenerateHexs(&hc, &lc, &shortK, blocks, 4, &out), 1) << "three coedges for four records";
    EXPECT_STREQ(aci_GetErrorText(), "");
    api_del_entity(block);
    api_del_entity(square->shell()->lump()->body());
}

TEST_F(CaxMeshGeom, ToolSheetsComeBackAsBodiesOrNull) {
    cax_Point centre{0, 0, 0};
    cax_Vector axis{0, 0, 1}, major{1, 0, 0};
    cax_BODY out{kSentinelBody};
    // A cylinder quarter: radius 1, half angle 0, 0 to 90 degrees, height 2.
    ASSERT_EQ(cax_Shell_MakeConeShell(&centre, &axis, &major, 1.0, 0.0, 1.0, 0.0, 90.0, 2.0, &out), 0)
        << aci_GetErrorText();
    ASSERT_NE(out.body, nullptr);
    double area = 0, acc = 0;
    ASSERT_TRUE(api_ent_area(out.body, 1e-6, area, acc).ok());
    // A quarter of the circle of radius 1 is pi/2 long, and times the height of 2 this gives about
    // 3.14. Taking 90 as radians would not give this area.
    EXPECT_NEAR(area, 3.141592653589793 / 2 * 2.0, 1e-4) << "angles in degrees, passed through";
    api_del_entity(out.body);

    out.body = kSentinelBody;
    // The major direction comes before the axis here, the reverse of the cone call above. Both are
    // cax_Vector, so a swap would compile. The ranges -90 to 90 and 0 to 360 cover the full
    // sphere, with area 4 * pi * 2 * 2, about 50.27.
    ASSERT_EQ(cax_Shell_MakeSphereShell(&centre, &major, &axis, 2.0, -90.0, 90.0, 0.0, 360.0, &out), 0)
        << aci_GetErrorText();
    ASSERT_NE(out.body, nullptr);
    ASSERT_TRUE(api_ent_area(out.body, 1e-6, area, acc).ok());
    EXPECT_NEAR(area, 4 * 3.141592653589793 * 4.0, 1e-3);
    api_del_entity(out.body);

    // A zero radius makes no sphere: status 1, null handle.
    out.body = kSentinelBody;
    EXPECT_EQ(cax_Shell_MakeSphereShell(&centre, &major, &axis, 0.0, -90.0, 90.0, 0.0, 360.0, &out), 1);
    EXPECT_EQ(out.body, nullptr);

    cax_Point p1{0, 0, 0}, p2{10, 0, 0};
    cax_Vector n{0, 0, 1};
    out.body = kSentinelBody;
    ASSERT_EQ(cax_Shell_SplitShellPointsAndNormal(&p1, &p2, &n, 1.0, &out), 0) << aci_GetErrorText();
    ASSERT_NE(out.body, nullptr);
    api_del_entity(out.body);

    // Faces into one sheet; a transform pointer holding null moves nothing.
    FACE* square = acm_test::PolygonFace({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
    ASSERT_NE(square, nullptr);
    std::vector<ENTITY*> faces = {square};
    cax_ENTITY_LIST lf{faces.data(), 1};
    // The wrapper gets the address of this null pointer. That is a different input from a null
    // argument, and it must be looked through before the transform is used.
    cax_Transform* none = nullptr;
    out.body = kSentinelBody;
    ASSERT_EQ(cax_Shell_MakeShellFromFaces(&lf, &none, &out), 0) << aci_GetErrorText();
    ASSERT_NE(out.body, nullptr);
    // The square keeps its own body, so the result and the square are deleted separately, and the
    // square can still serve the line tool below.
    EXPECT_NE(out.body, square->shell()->lump()->body()) << "a copy";
    ASSERT_TRUE(api_ent_area(out.body, 1e-6, area, acc).ok());
    EXPECT_NEAR(area, 100.0, 1e-6);
    api_del_entity(out.body);

    // The line tool across the square.
    cax_FACE f = Cax(square);
    // The two points are the middles of opposite sides, so the line between them crosses the whole
    // square at x = 5.
    cax_Point a{5, 0, 0}, b{5, 10, 0};
    out.body = kSentinelBody;
    ASSERT_EQ(cax_Shell_SplitShellLineBy2Points(&f, &a, &b, nullptr, &out), 0) << aci_GetErrorText();
    ASSERT_NE(out.body, nullptr);
    api_del_entity(out.body);
    api_del_entity(square->shell()->lump()->body());
}

}  // namespace

}  // namespace CAE_TEST_FILE
