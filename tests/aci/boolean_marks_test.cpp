// The Boolean with marks: kernel types, the clean-up of internal faces and split faces, the
// holders' flags, imprint and stitch, failures that leave both bodies as they were, debug output,
// and the comparison of face surfaces.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "aci/impl/aci_AttribCleanup.h"
#include "aci/impl/aci_BodyWrapper.h"
#include "aci/impl/aci_BoolMark.h"
#include "aci/impl/aci_Boolean.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_Face.h"
#include "aci/impl/aci_Handles.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_SplitCellFlag.h"
#include "attrib_test_util.h"
#include "fixtures/kernel_fixtures.h"
#include "fixtures/scratch_folder.h"
#include "kernel/box_cache.h"
#include "kernel/delta_state.h"
#include "kernel/entity_list.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/ops_bool/bool_api.h"
#include "kernel/query/query_api.h"
#include "kernel/topology.h"

namespace CAE_TEST_FILE {

namespace {

// Each test ends with a check that the call depth and the kernel's bulletin-board depth are back
// at 0. A bracket left open, for instance by a Boolean that failed, is thus reported in the test
// that caused it. The debug level and the split-cell flag outlive a test and are reset here too.
class BooleanMarks : public ::testing::Test {
protected:
    static void SetUpTestSuite() { attrib_test::Start(); }
    // An error number left by an earlier test would otherwise be taken for one set by the Boolean
    // under test.
    void SetUp() override { cax_ClearError(); }
    void TearDown() override {
        cax_SetDebugFlag(nullptr);
        aci_ClearSplitCellFlag();
        EXPECT_EQ(cax_GetApiDepth(), 0);
        EXPECT_EQ(bb_depth(), 0);
    }
};

// Every face, edge and vertex of the body.
std::vector<ENTITY*> Everything(BODY* body) {
    std::vector<ENTITY*> all;
    for (auto list : {attrib_test::Faces(body), attrib_test::Edges(body), attrib_test::Vertices(body)})
        for (ENTITY* e : list) all.push_back(e);
    return all;
}

// Walks the chain of marks on each entity and counts marks, not entities: a face with two such
// marks adds 2. Marks whose value at index 2 is neither 1 nor 2 do not name one of the two bodies
// and are passed over.
int BodyMarks(BODY* body) {
    int n = 0;
    for (ENTITY* e : Everything(body))
        for (aci_BoolMark* m = aci_BoolMark::First(e); m; m = aci_BoolMark::Next(m))
            if (m->GetValue(2) == 1 || m->GetValue(2) == 2) ++n;
    return n;
}

int DoubleSidedFaces(BODY* body) {
    int n = 0;
    for (ENTITY* f : attrib_test::Faces(body)) n += static_cast<FACE*>(f)->sides() == DOUBLE_SIDED ? 1 : 0;
    return n;
}

// Types 2 and 7 give the same kernel operation. For 3 and 4, which the tests below use for stitch
// and imprint, the result is -1 because they are not kernel Booleans.
TEST_F(BooleanMarks, KernelTypeTable) {
    struct Case {
        int type;
        bool regularised;
        int kernel;
    } cases[] = {{0, true, UNION},          {0, false, NONREG_UNION},       {1, true, SUBTRACTION},
                 {1, false, NONREG_SUBTRACTION}, {2, true, INTERSECTION}, {2, false, NONREG_INTERSECTION},
                 {7, true, INTERSECTION},   {7, false, NONREG_INTERSECTION}, {3, true, -1},
                 {4, false, -1}};
    for (const Case& c : cases) EXPECT_EQ(aci_BooleanKernelType(c.type, c.regularised), c.kernel) << c.type;
}

TEST_F(BooleanMarks, UnionOfTwoCubesMergesTheSplitFacesBack) {
    aci_BodyWrapper blank(kernel_fixtures::make_block(0, 10));
    aci_BodyWrapper tool(kernel_fixtures::make_block(10, 20));
    // A value set before the call, so that the check below can tell that the Boolean leaves it
    // alone.
    blank.state = 2;
    BODY* result = blank.body;
    ASSERT_TRUE(aci_DoBoolean(&tool, &blank, 0, true, true, true));
    // On success the tool is used up and its holder is emptied, while the blank's holder keeps the
    // same BODY object, which now carries the result.
    EXPECT_EQ(tool.body, nullptr);
    EXPECT_EQ(blank.body, result);
    EXPECT_EQ(blank.state, 2);
    EXPECT_TRUE(blank.valid && blank.flag);
    // The touching faces vanish, which leaves 12 - 2 = 10. The four pairs of coplanar halves along
    // the joint are then merged, giving 10 - 4 = 6.
    EXPECT_EQ(attrib_test::Faces(result).iteration_count(), 6);
    EXPECT_EQ(DoubleSidedFaces(result), 0);
    EXPECT_EQ(BodyMarks(result), 0);
    api_del_entity(result);
}

TEST_F(BooleanMarks, NonRegularisedUnionLosesItsNewInternalFace) {
    // The blank's side face at x = 10 was single-sided; the union makes it an internal face.
    aci_BodyWrapper blank(kernel_fixtures::make_block(0, 10));
    aci_BodyWrapper tool(kernel_fixtures::make_block(10, 20));
    ASSERT_TRUE(aci_DoBoolean(&tool, &blank, 0, false, false, true));
    EXPECT_EQ(DoubleSidedFaces(blank.body), 0);
    EXPECT_EQ(BodyMarks(blank.body), 0);
    // without clean-up the internal face stays (and nothing was marked)
    aci_BodyWrapper blank2(kernel_fixtures::make_block(0, 10));
    aci_BodyWrapper tool2(kernel_fixtures::make_block(10, 20));
    ASSERT_TRUE(aci_DoBoolean(&tool2, &blank2, 0, false, true, false));
    // The one double-sided face is the wall between the blocks at x = 10.
    EXPECT_EQ(DoubleSidedFaces(blank2.body), 1);
    api_del_entity(blank.body);
    api_del_entity(blank2.body);
}

// The block [0, 10]^3 with the plane x = 5 imprinted: its top, bottom, front and back faces are
// split into coplanar halves by unmarked edges.
BODY* SplitBlock() {
    BODY* block = kernel_fixtures::make_block(0, 10);
    BODY* cutter = kernel_fixtures::make_block(5, 15);
    EXPECT_TRUE(api_imprint(cutter, block).ok());
    // The imprint changes the block and leaves the cutter in existence, so the cutter is deleted
    // here. The block passes to the caller, who must delete it.
    api_del_entity(cutter);
    // Four faces are cut in two and the two at x = 0 and x = 10 stay whole: 4 * 2 + 2 = 10.
    EXPECT_EQ(attrib_test::Faces(block).iteration_count(), 10);
    return block;
}

TEST_F(BooleanMarks, UnmarkedEdgesBetweenCoplanarFacesAreMerged) {
    BODY* block = SplitBlock();
    outcome result;
    ENTITY_LIST edges;
    EXPECT_TRUE(aci_FindMergeableEdges(result, block, edges).ok());
    // The four edges form the ring at x = 5, one across each split face.
    EXPECT_EQ(edges.iteration_count(), 4);
    EXPECT_TRUE(aci_CleanUpAfterBoolean(result, block).ok());
    EXPECT_EQ(attrib_test::Faces(block).iteration_count(), 6);
    // the vertices at x = 5 carry no tool mark: they stay and split four edges
    EXPECT_EQ(attrib_test::Edges(block).iteration_count(), 16);
    api_del_entity(block);
}

TEST_F(BooleanMarks, MarksDecideWhichEdgesAreMergeable) {
    BODY* block = SplitBlock();
    outcome result;
    // one body's marks everywhere: its own split edges stay
    aci_MarkBodyForBoolean(result, block, 2);
    ASSERT_TRUE(result.ok());
    ENTITY_LIST edges;
    aci_FindMergeableEdges(result, block, edges);
    EXPECT_EQ(edges.iteration_count(), 0);
    // a face without body mark next to a marked edge: not mergeable either
    aci_RemoveBodyBoolMarks(result, block);
    EXPECT_EQ(BodyMarks(block), 0);
    aci_MarkBodyForBoolean(result, block, 1);
    FACE* f = static_cast<FACE*>(attrib_test::Faces(block)[0]);
    aci_RemoveBoolMarks(result, f);
    ENTITY_LIST some;
    aci_FindMergeableEdges(result, block, some);
    // Without any marks the count was 4. The bound requires that fewer remain, so it does not
    // depend on which face happens to come first in the list.
    EXPECT_LT(some.iteration_count(), 4);
    aci_RemoveBodyBoolMarks(result, block);
    api_del_entity(block);
}

TEST_F(BooleanMarks, SplitCellFlagKeepsEdgesButStillRemovesFacesAndMarks) {
    // The flag is shared state that the clean-up reads. It stays set for both halves of this test
    // and is cleared in TearDown, even if an ASSERT ends the test early.
    aci_SetSplitCellFlag();
    BODY* block = SplitBlock();
    outcome result;
    EXPECT_TRUE(aci_CleanUpAfterBoolean(result, block).ok());
    EXPECT_EQ(attrib_test::Faces(block).iteration_count(), 10);   // nothing merged

    aci_BodyWrapper blank(kernel_fixtures::make_block(0, 10));
    aci_BodyWrapper tool(kernel_fixtures::make_block(10, 20));
    ASSERT_TRUE(aci_DoBoolean(&tool, &blank, 0, false, false, true));
    EXPECT_EQ(DoubleSidedFaces(blank.body), 0);
    EXPECT_EQ(BodyMarks(blank.body), 0);
    api_del_entity(blank.body);
    api_del_entity(block);
}

TEST_F(BooleanMarks, TheBlanksKeptBoxIsDroppedAndAStitchJoinsTheBodies) {
    aci_BodyWrapper blank(kernel_fixtures::make_block(0, 10));
    aci_BodyWrapper tool(kernel_fixtures::make_block(5, 15));
    // Gives the blank a stored box. The union with [5, 15] reaches beyond x = 10, so this box
    // would be too small for the result and must not survive the Boolean.
    get_box_container(blank.body).set_ver_box(SPAbox(SPAposition(0, 0, 0), SPAposition(10, 10, 10)));
    ASSERT_NE(get_box_container(blank.body).get_ver_box(), nullptr);
    ASSERT_TRUE(aci_DoBoolean(&tool, &blank, 0, true, false, false));
    EXPECT_EQ(get_box_container(blank.body).get_ver_box(), nullptr);
    api_del_entity(blank.body);

    // two sheets sharing an edge stitch into one body; the tool is consumed
    BODY* a = kernel_fixtures::make_block(0, 10);
    BODY* b = kernel_fixtures::make_block(10, 20);
    // The sheets are copies of single faces, so the two blocks stay whole and are deleted
    // separately at the end.
    aci_BodyWrapper sa(aci_Face::CopyToBody(static_cast<FACE*>(attrib_test::Faces(a)[0])));
    aci_BodyWrapper sb(nullptr);
    for (ENTITY* f : attrib_test::Faces(b)) {
        BODY* copy = aci_Face::CopyToBody(static_cast<FACE*>(f));
        logical touch = FALSE;
        api_entity_entity_touch(copy, sa.body, touch);
        // The first copy that touches the other sheet is kept as the tool. The other copies are
        // deleted at once, so none is left over when the loop ends.
        if (touch && !sb.body) sb.body = copy;
        else api_del_entity(copy);
    }
    ASSERT_NE(sb.body, nullptr);
    EXPECT_TRUE(aci_DoBoolean(&sb, &sa, 3, true, false, false));
    EXPECT_EQ(sb.body, nullptr);
    EXPECT_EQ(attrib_test::Faces(sa.body).iteration_count(), 2);
    // The second sheet is missing from this list because the stitch has used it up.
    for (BODY* body : {sa.body, a, b}) api_del_entity(body);
}

TEST_F(BooleanMarks, ImprintDeletesTheToolAndMarksNothing) {
    // The body is also kept as a plain pointer, because the holder is emptied by the call. The
    // kernel keeps deleted entities for roll-back, so the deletion can still be asked about.
    BODY* toolBody = kernel_fixtures::make_block(5, 15);
    aci_BodyWrapper blank(kernel_fixtures::make_block(0, 10));
    aci_BodyWrapper tool(toolBody);
    const int before = attrib_test::Faces(blank.body).iteration_count();
    ASSERT_TRUE(aci_DoBoolean(&tool, &blank, 4, true, true, true));
    EXPECT_TRUE(toolBody->is_deleted());
    EXPECT_EQ(tool.body, nullptr);
    // The last argument asks for the clean-up, yet the faces split by the imprint remain split.
    EXPECT_GT(attrib_test::Faces(blank.body).iteration_count(), before);   // the imprinted faces
    for (ENTITY* e : Everything(blank.body)) EXPECT_EQ(aci_BoolMark::First(e), nullptr);
    api_del_entity(blank.body);
}

TEST_F(BooleanMarks, FailureLeavesBothBodiesAndHoldersAsTheyWere) {
    // A subtraction of a wire body is not a kernel Boolean: it fails after the marking.
    const SPAposition pts[] = {SPAposition(1, 1, 1), SPAposition(2, 2, 2)};
    BODY* wire = nullptr;
    ASSERT_TRUE(api_make_wire(nullptr, 2, pts, wire).ok());
    BODY* blankBody = kernel_fixtures::make_block(0, 10);
    const int faces = attrib_test::Faces(blankBody).iteration_count();
    aci_BodyWrapper blank(blankBody);
    aci_BodyWrapper tool(wire);
    // The tool's flag and the blank's state are set by hand before the call, so that the checks
    // after the failure show whether the holders kept their own values.
    tool.flag = false;
    blank.state = 0;
    EXPECT_FALSE(aci_DoBoolean(&tool, &blank, 1, true, true, true));
    int number = 0;
    cax_GetErrorNumber(&number);
    EXPECT_NE(number, 0);
    EXPECT_EQ(tool.body, wire);
    EXPECT_EQ(blank.body, blankBody);
    EXPECT_FALSE(tool.flag);
    EXPECT_TRUE(blank.flag);
    EXPECT_EQ(blank.state, 0);
    EXPECT_FALSE(wire->is_deleted());
    EXPECT_EQ(attrib_test::Faces(blankBody).iteration_count(), faces);
    // The marks set before the failure are gone again, and the face count is unchanged: the bodies
    // themselves are restored, not just the pointers in the holders.
    EXPECT_EQ(BodyMarks(blankBody), 0);
    for (ENTITY* e : attrib_test::Edges(wire)) EXPECT_EQ(aci_BoolMark::First(e), nullptr);
    api_del_entity(wire);
    api_del_entity(blankBody);
}

TEST_F(BooleanMarks, DebugFilesAndJournalOnlyFromLevelOne) {
    // The scratch folder is also the working folder, which is why the files can be looked up below
    // by their bare names.
    InScratchFolder scratch("aci_boolean");
    auto run = [](int type) {
        aci_BodyWrapper blank(kernel_fixtures::make_block(0, 10));
        aci_BodyWrapper tool(kernel_fixtures::make_block(5, 15));
        EXPECT_TRUE(aci_DoBoolean(&tool, &blank, type, true, false, true));
        // A tool that was used up has left a null in its holder; one that is still there belongs
        // to the test.
        if (tool.body) api_del_entity(tool.body);
        api_del_entity(blank.body);
    };
    namespace fs = std::filesystem;
    run(0);
    EXPECT_TRUE(fs::is_empty(scratch.path()));

    cax_SetDebugFlag("cax_GENERAL_DEBUG");
    run(1);
    for (const char* f : {"tool.sat", "blank.sat", "result_not_cleaned.sat", "result_cleaned.sat", "BOOL.jrl"})
        EXPECT_TRUE(fs::exists(f)) << f;
    // The folder is emptied between the runs. Otherwise the operand files and the journal of the
    // subtraction would still be there and the checks for their absence would fail.
    for (const auto& entry : fs::directory_iterator(scratch.path())) fs::remove(entry.path());

    run(4);   // an imprint saves neither operand and journals nothing
    EXPECT_FALSE(fs::exists("tool.sat"));
    EXPECT_FALSE(fs::exists("blank.sat"));
    EXPECT_FALSE(fs::exists("BOOL.jrl"));
    EXPECT_TRUE(fs::exists("result_not_cleaned.sat"));
    EXPECT_TRUE(fs::exists("result_cleaned.sat"));
}

TEST_F(BooleanMarks, FlatBooleanHandsBackTheBodies) {
    cax_BODY tool = CaxBody(kernel_fixtures::make_block(10, 20));
    cax_BODY blank = CaxBody(kernel_fixtures::make_block(0, 10));
    int valid = 0;
    EXPECT_EQ(cax_Modeling_Boolean(&tool, &blank, 0, 1, 1, 1, &valid), 0);
    // The handles are updated in place: the tool's is emptied and the blank's leads to the result.
    // The return value 0 reports success, and the validity comes back separately.
    EXPECT_EQ(Acis(&tool), nullptr);
    ASSERT_NE(Acis(&blank), nullptr);
    EXPECT_EQ(valid, 1);
    EXPECT_EQ(attrib_test::Faces(Acis(&blank)).iteration_count(), 6);

    const SPAposition pts[] = {SPAposition(1, 1, 1), SPAposition(2, 2, 2)};
    BODY* wire = nullptr;
    ASSERT_TRUE(api_make_wire(nullptr, 2, pts, wire).ok());
    cax_BODY bad = CaxBody(wire);
    // A second handle to the same body. After the failed call it is compared with the untouched
    // one, and the body is deleted once, through blank.
    cax_BODY kept = blank;
    EXPECT_EQ(cax_Modeling_Boolean(&bad, &kept, 1, 1, 1, 1, &valid), 1);
    EXPECT_EQ(Acis(&bad), wire);
    EXPECT_EQ(Acis(&kept), Acis(&blank));
    api_del_entity(wire);
    api_del_entity(Acis(&blank));
}

TEST_F(BooleanMarks, SameOrientedSurface) {
    BODY* a = kernel_fixtures::make_block(0, 10);
    BODY* b = kernel_fixtures::make_block(10, 20);
    auto face = [](BODY* body, double nx, double ny, double nz) {
        for (ENTITY* e : attrib_test::Faces(body)) {
            FACE* f = static_cast<FACE*>(e);
            if (f->geometry()->identity(2) != PLANE_TYPE) continue;
            SPAvector n = static_cast<PLANE*>(f->geometry())->def().normal();
            // The plane's normal belongs to the surface. On a face with reversed sense the outward
            // direction is the opposite one, so it is turned before it is compared with the wanted
            // direction.
            if (f->sense() == REVERSED) n = -n;
            if ((n - SPAvector(nx, ny, nz)).len() < 1e-9) return f;
        }
        // The cast is needed because both return statements of the lambda must have the same type
        // for its result type to be deduced.
        return static_cast<FACE*>(nullptr);
    };
    // coplanar tops of two blocks: same plane, same orientation
    EXPECT_TRUE(aci_SameOrientedSurface(face(a, 0, 0, 1), face(b, 0, 0, 1)));
    // the touching sides x = 10 face opposite ways
    EXPECT_FALSE(aci_SameOrientedSurface(face(a, 1, 0, 0), face(b, -1, 0, 0)));
    // parallel but not coincident
    EXPECT_FALSE(aci_SameOrientedSurface(face(a, 0, 0, 1), face(a, 0, 0, -1)));
    // one surface object: the senses decide
    FACE* top = face(a, 0, 0, 1);
    EXPECT_TRUE(aci_SameOrientedSurface(top, top));
    // different types
    BODY* cyl = kernel_fixtures::make_cylinder();
    // The kernel has no separate cylinder surface: a cylinder is a cone whose radius does not
    // change, hence CONE_TYPE.
    FACE* side = kernel_fixtures::first_face_of_type(cyl, CONE_TYPE);
    EXPECT_FALSE(aci_SameOrientedSurface(top, side));
    // coincident cylinders compare equal, a wider one does not
    BODY* cyl2 = kernel_fixtures::make_cylinder();
    BODY* wide = kernel_fixtures::make_cylinder(3.0);
    EXPECT_TRUE(aci_SameOrientedSurface(side, kernel_fixtures::first_face_of_type(cyl2, CONE_TYPE)));
    EXPECT_FALSE(aci_SameOrientedSurface(side, kernel_fixtures::first_face_of_type(wide, CONE_TYPE)));
    for (BODY* body : {a, b, cyl, cyl2, wide}) api_del_entity(body);
}

TEST_F(BooleanMarks, SameOrientedSpheresAndCones) {
    auto sphere = [](double r) {
        BODY* s = nullptr;
        EXPECT_TRUE(api_make_sphere(r, s).ok());
        return s;
    };
    BODY* s1 = sphere(2.0);
    // Equal in radius and position to the first but a separate body, so the comparison has to look
    // at the geometry and cannot rely on a shared surface object.
    BODY* s2 = sphere(2.0);
    BODY* s3 = sphere(2.5);
    // a block with a spherical cavity: the same sphere seen from outside
    BODY* cavity = kernel_fixtures::make_cuboid(10, 10, 10);
    // The subtraction uses up the temporary sphere. The spherical face left in the block has its
    // material outside the sphere, so its outward normal points towards the centre, against that
    // of the solid sphere.
    ASSERT_TRUE(api_boolean(sphere(2.0), cavity, SUBTRACTION).ok());
    FACE* f1 = kernel_fixtures::first_face_of_type(s1, SPHERE_TYPE);
    FACE* f2 = kernel_fixtures::first_face_of_type(s2, SPHERE_TYPE);
    FACE* inner = kernel_fixtures::first_face_of_type(cavity, SPHERE_TYPE);
    ASSERT_TRUE(f1 && f2 && inner);
    EXPECT_TRUE(aci_SameOrientedSurface(f1, f2));
    EXPECT_FALSE(aci_SameOrientedSurface(f1, kernel_fixtures::first_face_of_type(s3, SPHERE_TYPE)));
    EXPECT_FALSE(aci_SameOrientedSurface(f1, inner));

    // a cylindrical hole faces the other way from a solid cylinder on the same axis
    BODY* plate = kernel_fixtures::make_plate_with_hole();
    BODY* cyl = kernel_fixtures::make_cylinder(2.0, 10.0);
    // The shift runs along the cylinder's own axis, so axis and radius still agree with the hole
    // and the orientation is what tells the two faces apart.
    api_apply_transf(cyl, translate_transf(SPAvector(0, 0, -5)));
    FACE* hole = kernel_fixtures::first_face_of_type(plate, CONE_TYPE);
    FACE* side = kernel_fixtures::first_face_of_type(cyl, CONE_TYPE);
    ASSERT_TRUE(hole && side);
    EXPECT_FALSE(aci_SameOrientedSurface(hole, side));
    for (BODY* b : {s1, s2, s3, cavity, plate, cyl}) api_del_entity(b);
}

}  // namespace

}  // namespace CAE_TEST_FILE
