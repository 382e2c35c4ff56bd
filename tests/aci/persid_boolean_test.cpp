// Persistent-id marks of the instance Booleans: marking, deleting the marks and keeping one
// operand's marks while everything else of the system's family is stripped.
#include <gtest/gtest.h>

#include <vector>

#include "aci/impl/aci_AttribWPJ.h"
#include "aci/impl/aci_BooleanMarks.h"
#include "aci/impl/aci_BoolMark.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_InterfaceState.h"
#include "cax/impl/cax_Transform.h"
#include "kernel/query/query_api.h"
#include "aci/impl/aci_PersAttrib.h"
#include "attrib_test_util.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/attrib.h"
#include "kernel/cells/cellular_topology.h"
#include "kernel/cells/ct_api.h"
#include "kernel/kernel_api.h"
#include "kernel/topology.h"

namespace CAE_TEST_FILE {

namespace {

// Checks the marks that tie faces, coedges, vertices and cells to a Boolean operand, then the
// unions and cuts that must carry them. A Mark is a plain copy of one attribute's three values, so
// whole mark lists can be compared with ==. Persistent ids go on first, marking copies them next
// to the operand's tag, and stripping then leaves that tag's marks. The merge tests share global
// interrupt state, which their fixture resets around each test.
struct Mark {
    int v0, v1, v2;
    bool operator==(const Mark&) const = default;
};

// Follows the chain in attribute order and keeps duplicates, so comparing with an expected list
// checks number, order and values together. An entity without marks gives an empty vector.
std::vector<Mark> Marks(const ENTITY* e) {
    std::vector<Mark> out;
    for (aci_BoolMark* m = aci_BoolMark::First(e); m; m = aci_BoolMark::Next(m))
        out.push_back({m->GetValue(0), m->GetValue(1), m->GetValue(2)});
    return out;
}

// Counts the whole family, derived kinds included: a face whose one remaining attribute is a
// Boolean mark counts as 1.
int WPJCount(const ENTITY* e) {
    int n = 0;
    for (ATTRIB* a = find_attrib(e, AttribWPJ::TypeNumber()); a; a = find_next_attrib(a, AttribWPJ::TypeNumber())) ++n;
    return n;
}

ENTITY_LIST Get(ENTITY* body, int filter) {
    ENTITY_LIST l;
    api_get_entities(body, l, filter);
    return l;
}

// Keeps the 3D cells and drops the other kinds the kernel reports, so the two halves of a
// partitioned block give a count of 2.
ENTITY_LIST Cells(BODY* body) {
    ENTITY_LIST bodies, all, cells;
    bodies.add(body);
    api_ct_get_all_cells(bodies, all);
    for (ENTITY* c = all.first(); c; c = all.next())
        if (is_CELL3D(c)) cells.add(c);
    return cells;
}

// Edges are unmarked although their coedges are marked. The body and the cells are in neither
// mask, so the tests add or check them by hand.
constexpr int kMarked = topo_filter::FACE | topo_filter::COEDGE | topo_filter::VERTEX;
constexpr int kUnmarked = topo_filter::LUMP | topo_filter::SHELL | topo_filter::LOOP | topo_filter::EDGE;

class PersIdBoolean : public ::testing::Test {
protected:
    static void SetUpTestSuite() { attrib_test::Start(); }
};

TEST_F(PersIdBoolean, MarkingPutsIdAndTagOnFacesCoedgesVerticesAndCellsOnly) {
    BODY* body = kernel_fixtures::make_partitioned_block();
    ASSERT_NE(body, nullptr);
    ASSERT_EQ(Cells(body).count(), 2);
    EXPECT_TRUE(aci_CreateBoolMarksWithPersId(body, 1001));
    ENTITY_LIST marked = Get(body, kMarked);
    ENTITY_LIST cells = Cells(body);
    for (ENTITY* c = cells.first(); c; c = cells.next()) marked.add(c);
    // None of these entities has a persistent id, so the first two values are 0 and the third is
    // the tag passed to the marking call.
    for (ENTITY* e = marked.first(); e; e = marked.next())
        EXPECT_EQ(Marks(e), (std::vector<Mark>{{0, 0, 1001}})) << e->type_name();
    EXPECT_TRUE(Marks(body).empty());
    ENTITY_LIST unmarked = Get(body, kUnmarked);
    for (ENTITY* e = unmarked.first(); e; e = unmarked.next()) EXPECT_TRUE(Marks(e).empty()) << e->type_name();

    // Marking twice gives two identical marks; the delete removes both and the other kinds.
    aci_CreateBoolMarksWithPersId(body, 1001);
    ENTITY* face = Get(body, topo_filter::FACE).first();
    ENTITY* vertex = Get(body, topo_filter::VERTEX).first();
    EXPECT_EQ(Marks(face), (std::vector<Mark>{{0, 0, 1001}, {0, 0, 1001}}));
    // Attributes have to be created inside a modify bracket. Each one attaches itself to the
    // entity given to its constructor, so the pointers need not be kept.
    aci_InModifyBracket([&](outcome&) {
        // Both bounds are included, so four marks join the two already there and the face enters
        // the delete with six.
        for (int kind = 13; kind <= 16; ++kind) new aci_BoolMark(face, kind, -1, -1);
        new aci_BoolMark(vertex, aci_BoolMark::kAttachmentPt, -1, -1);
        new aci_BoolMark(cells.first(), 0, 0, 10);
    });
    EXPECT_TRUE(aci_DeleteBoolMarks(body));
    // The list still holds the entities collected before the delete. first() restarts the list's
    // own cursor, which is also why loops over one list must not be nested.
    for (ENTITY* e = marked.first(); e; e = marked.next()) EXPECT_TRUE(Marks(e).empty()) << e->type_name();
    api_del_entity(body);
}

TEST_F(PersIdBoolean, PersistentIdsAreRecorded) {
    BODY* body = kernel_fixtures::make_block(0, 10);
    ASSERT_NE(body, nullptr);
    ENTITY* face = Get(body, topo_filter::FACE).first();
    // The second number is 2 * 5 + 1 = 11. With 17 before it and the tag 1003 after it, the mark
    // expected below is {17, 11, 1003}.
    aci_InModifyBracket([&](outcome&) { aci_PersAttrib::Create(face, 17, 2 * 5 + 1, 0, 0); });
    aci_CreateBoolMarksWithPersId(body, 1003);
    EXPECT_EQ(Marks(face), (std::vector<Mark>{{17, 11, 1003}}));
    api_del_entity(body);
}

TEST_F(PersIdBoolean, KeepingOneOperandsMarksStripsEverythingElseButCoedges) {
    BODY* body = kernel_fixtures::make_partitioned_block();
    ASSERT_NE(body, nullptr);
    // The topology query is completed with the cells and the body, so that the strip has something
    // to remove on every kind checked below.
    ENTITY_LIST everything = Get(body, topo_filter::ALL_TOPOLOGY);
    ENTITY_LIST cells = Cells(body);
    for (ENTITY* c = cells.first(); c; c = cells.next()) everything.add(c);
    everything.add(body);
    // Persistent ids and a system attribute on every entity, then the marks of two operands.
    aci_InModifyBracket([&](outcome&) {
        int n = 1;
        // The ids count up from 1, so each entity gets its own.
        for (ENTITY* e = everything.first(); e; e = everything.next()) aci_PersAttrib::Create(e, n++, 4, 0, 0);
        new aci_BoolMark(body, 0, 0, 1001);   // another operand's mark on the body goes
    });
    aci_CreateBoolMarksWithPersId(body, 1001);
    aci_CreateBoolMarksWithPersId(body, 1002);
    std::vector<int> coedgeAttribs;
    ENTITY_LIST coedges = Get(body, topo_filter::COEDGE);
    // Taken after both markings and before the strip, in list order. The last loop walks the same
    // list with an index, so the two sequences must stay in step.
    for (ENTITY* c = coedges.first(); c; c = coedges.next()) coedgeAttribs.push_back(WPJCount(c));

    EXPECT_TRUE(aci_DeleteWPJAttribsExceptBoolMarkType(body, 1002));

    ENTITY_LIST keep = Get(body, topo_filter::FACE | topo_filter::VERTEX);
    for (ENTITY* c = cells.first(); c; c = cells.next()) keep.add(c);
    // The single mark left must be the one tagged 1002. A family count of 1 then shows that this
    // mark is all that remains and that the persistent id went with the 1001 mark.
    for (ENTITY* e = keep.first(); e; e = keep.next()) {
        const std::vector<Mark> marks = Marks(e);
        ASSERT_EQ(marks.size(), 1u) << e->type_name();
        EXPECT_EQ(marks[0].v2, 1002);
        EXPECT_EQ(aci_PersAttrib::Find(e), nullptr) << e->type_name();
        EXPECT_EQ(WPJCount(e), 1) << e->type_name();
    }
    // Marking skips these kinds, so they held persistent ids only, and the body also the 1001 mark
    // made by hand. Nothing may be left on them.
    ENTITY_LIST bare = Get(body, topo_filter::LUMP | topo_filter::SHELL | topo_filter::LOOP | topo_filter::EDGE);
    bare.add(body);
    for (ENTITY* e = bare.first(); e; e = bare.next()) EXPECT_EQ(WPJCount(e), 0) << e->type_name();
    int i = 0;
    // Coedges are exempt from the strip: they keep the marks of both operands and their persistent
    // id, even though 1001 is not the tag being kept.
    for (ENTITY* c = coedges.first(); c; c = coedges.next(), ++i) {
        EXPECT_EQ(WPJCount(c), coedgeAttribs[i]);
        EXPECT_NE(aci_PersAttrib::Find(c), nullptr);
        EXPECT_EQ(Marks(c).size(), 2u);
    }
    api_del_entity(body);
}

}  // namespace

namespace {

bool g_interruptAfterFirst = false;
int g_queries = 0;
// Queries are counted only while the flag is set, because && stops at a false left side. Once it
// is set, the very first query already answers true.
bool InterruptQuery() { return g_interruptAfterFirst && ++g_queries >= 1; }

// Blocks [x, x + 1] x [0, 1] x [0, 1] as unit cubes placed by translations.
BODY* UnitCube() {
    // The cuboid is centred on the origin, from -0.5 to 0.5, so moving it by half a unit puts its
    // low corner at 0.
    BODY* b = kernel_fixtures::make_cuboid(1, 1, 1);
    api_apply_transf(b, translate_transf(SPAvector(0.5, 0.5, 0.5)));
    // Takes the transform into the geometry: the cube stays where it is but has no transform of
    // its own left to mix with those the tests pass.
    api_change_body_trans(b, nullptr);
    return b;
}

// Hands out eight static slots in turn, so callers free nothing. A pointer holds its value until
// the eighth call after it, when its slot is filled again; one test must not need more than eight
// at once.
cax_Transform* Shift(double x) {
    static cax_Transform store[8];
    static int next = 0;
    cax_Transform* t = &store[next++ % 8];
    cax_Transform_FillIdentity(t);
    cax_Transform_SetTranslation(t, cax_Vector{x, 0, 0});
    return t;
}

double Volume(BODY* b) {
    mass_props mp;
    api_body_mass_props(b, mp);
    return mp.get_volume();
}

// A body that no union accepts: an open sheet.
BODY* Sheet() {
    BODY* s = UnitCube();
    ENTITY_LIST faces;
    api_get_faces(s, faces);
    api_del_entity(faces.first());   // leaves an open shell
    return s;
}

class PersIdMerge : public ::testing::Test {
protected:
    static void SetUpTestSuite() { attrib_test::Start(); }
    // The flag, the counter and the interrupted state outlive a test, so each test starts by
    // clearing them before the query is installed.
    void SetUp() override {
        g_interruptAfterFirst = false;
        g_queries = 0;
        cax_SetInterrupted(0);
        cax_ZelInfo_SetWipFunctions(nullptr, nullptr, InterruptQuery, nullptr);
    }
    // The interrupt test ends with the interrupted state set. Clearing it and removing the
    // callback keeps both from reaching later tests.
    void TearDown() override {
        cax_SetInterrupted(0);
        cax_ZelInfo_SetWipFunctions(nullptr, nullptr, nullptr, nullptr);
    }
};

TEST_F(PersIdMerge, MergeCases) {
    // No bodies: true with a null result.
    {
        aci_DynArray<BODY*> bodies;
        aci_DynArray<cax_Transform*> transforms;
        aci_DynArray<int> failures;
        BODY* result = reinterpret_cast<BODY*>(&failures);   // must be overwritten
        EXPECT_TRUE(aci_NewMergeBodies(bodies, transforms, true, result, failures));
        EXPECT_EQ(result, nullptr);
    }
    // One body: itself, moved by its transform.
    {
        BODY* cube = UnitCube();
        aci_DynArray<BODY*> bodies;
        bodies.Append(cube);
        aci_DynArray<cax_Transform*> transforms;
        transforms.Append(Shift(5));
        aci_DynArray<int> failures;
        BODY* result = nullptr;
        EXPECT_TRUE(aci_NewMergeBodies(bodies, transforms, true, result, failures));
        EXPECT_EQ(result, cube);
        // The cube starts at x = 0, so a shift of 5 puts its low side at 5. The input body itself
        // is moved, not a copy.
        EXPECT_NEAR(get_body_box(cube).low().x(), 5.0, 1e-6);
        api_del_entity(cube);
    }
    // Three overlapping blocks, the second cannot be united: the union of the first and third.
    {
        aci_DynArray<BODY*> bodies;
        bodies.Append(UnitCube());
        bodies.Append(Sheet());
        bodies.Append(UnitCube());
        aci_DynArray<cax_Transform*> transforms;
        transforms.Append(nullptr);
        transforms.Append(Shift(0.5));
        transforms.Append(Shift(0.5));
        aci_DynArray<int> failures;
        BODY* result = nullptr;
        EXPECT_TRUE(aci_NewMergeBodies(bodies, transforms, true, result, failures));
        ASSERT_EQ(failures.Count(), 1);
        // Failures are recorded as zero-based positions in the input array, so the sheet, second
        // of three, is 1. The call still returns true because another union succeeded.
        EXPECT_EQ(failures.At(0), 1);
        ASSERT_EQ(result, bodies.At(0));
        // The cubes span 0 to 1 and 0.5 to 1.5 in x, so their union is 1.5 long with a
        // cross-section of 1.
        EXPECT_NEAR(Volume(result), 1.5, 1e-6);
        api_del_entity(result);
    }
    // Two bodies whose union fails: false, [1], the first body as the result.
    {
        aci_DynArray<BODY*> bodies;
        bodies.Append(UnitCube());
        bodies.Append(Sheet());
        aci_DynArray<cax_Transform*> transforms;
        transforms.Append(nullptr);
        transforms.Append(nullptr);
        aci_DynArray<int> failures;
        BODY* result = nullptr;
        EXPECT_FALSE(aci_NewMergeBodies(bodies, transforms, true, result, failures));
        ASSERT_EQ(failures.Count(), 1);
        EXPECT_EQ(failures.At(0), 1);
        EXPECT_EQ(result, bodies.At(0));
        api_del_entity(result);
    }
    // Counts that differ: refused before any body is touched.
    {
        BODY* cube = UnitCube();
        aci_DynArray<BODY*> bodies;
        bodies.Append(cube);
        bodies.Append(cube);
        aci_DynArray<cax_Transform*> transforms;
        transforms.Append(Shift(3));
        aci_DynArray<int> failures;
        // Starts non-null so that the check below proves the refused call sets it to null.
        BODY* result = cube;
        EXPECT_FALSE(aci_NewMergeBodies(bodies, transforms, true, result, failures));
        EXPECT_EQ(result, nullptr);
        // Had the one transform been applied before the counts were compared, the low side would
        // be at 3.
        EXPECT_NEAR(get_body_box(cube).low().x(), 0.0, 1e-6);
        api_del_entity(cube);
    }
}

TEST_F(PersIdMerge, InterruptAfterTheFirstUnion) {
    g_interruptAfterFirst = true;
    aci_DynArray<BODY*> bodies;
    for (int i = 0; i < 3; ++i) bodies.Append(UnitCube());
    aci_DynArray<cax_Transform*> transforms;
    for (int i = 0; i < 3; ++i) transforms.Append(Shift(0.5 * i));
    aci_DynArray<int> failures;
    BODY* result = bodies.At(0);
    EXPECT_TRUE(aci_NewMergeBodies(bodies, transforms, true, result, failures));
    // An interrupt returns true with a null result, the same as an empty input. A caller has to
    // read the interrupted state to tell them apart.
    EXPECT_EQ(result, nullptr);
    EXPECT_NE(aci_GetInterruptedState(), 0);
    // The merge stops at the first positive answer: with three bodies there is no second query.
    EXPECT_EQ(g_queries, 1);
}

TEST_F(PersIdMerge, CutKeepsTheMarksOfBothOperands) {
    BODY* blank = kernel_fixtures::make_block(0, 10);
    BODY* tool = kernel_fixtures::make_cylinder(2.0, 20.0);
    ASSERT_TRUE(api_apply_transf(tool, translate_transf(SPAvector(5, 5, -5))).ok());
    ENTITY_LIST toolFaces;
    api_get_faces(tool, toolFaces);
    aci_InModifyBracket([&](outcome&) {
        int n = 1;
        // The ids start at 101, which lets the check below tell a recorded id (above 100) from the
        // 0 of a face without one.
        for (ENTITY* f = toolFaces.first(); f; f = toolFaces.next()) aci_PersAttrib::Create(f, 100 + n++, 6, 0, 0);
    });
    // Marking must come before stripping. The marks copy the persistent ids, and the strip removes
    // those ids from the faces; in the other order the tool's marks would carry 0.
    aci_CreateBoolMarksWithPersId(blank, 1001);
    aci_CreateBoolMarksWithPersId(tool, 1002);
    aci_DeleteWPJAttribsExceptBoolMarkType(blank, 1001);
    aci_DeleteWPJAttribsExceptBoolMarkType(tool, 1002);
    aci_DynArray<BODY*> tools;
    tools.Append(tool);
    aci_DynArray<cax_Transform*> transforms;
    transforms.Append(nullptr);
    aci_DynArray<int> failures;
    BODY* result = nullptr;
    ASSERT_TRUE(aci_NewSubtractBodies(blank, nullptr, tools, transforms, true, result, failures));
    ASSERT_EQ(result, blank);
    // The cylinder has radius 2 and runs right through the block, so only 10 of its 20 units of
    // length cut material: 1000 - 4 * 10 * pi is about 874.34.
    EXPECT_NEAR(Volume(result), 1000.0 - 3.14159265358979 * 4 * 10, 1e-3);
    // The value checks in the loop run only on marks that are found, so these flags make the test
    // fail when an operand's marks are lost altogether.
    bool sawTool = false, sawBlank = false;
    ENTITY_LIST faces;
    api_get_faces(result, faces);
    for (ENTITY* f = faces.first(); f; f = faces.next())
        for (const Mark& m : Marks(f)) {
            if (m.v2 == 1002) {
                sawTool = true;
                EXPECT_GT(m.v0, 100);
                EXPECT_EQ(m.v1, 6);
            }
            if (m.v2 == 1001) sawBlank = true;
        }
    EXPECT_TRUE(sawTool);
    EXPECT_TRUE(sawBlank);
    api_del_entity(result);
}

TEST_F(PersIdMerge, CutWhoseToolUnionFailsLeavesTheBlankAlone) {
    BODY* blank = kernel_fixtures::make_block(0, 10);
    aci_DynArray<BODY*> tools;
    tools.Append(UnitCube());
    tools.Append(Sheet());
    aci_DynArray<cax_Transform*> transforms;
    transforms.Append(nullptr);
    transforms.Append(nullptr);
    cax_Transform* move = Shift(50);
    aci_DynArray<int> failures;
    BODY* result = nullptr;
    EXPECT_FALSE(aci_NewSubtractBodies(blank, move, tools, transforms, true, result, failures));
    // Unlike a failed merge, which hands back its first body, a cut whose tools cannot be united
    // gives no result.
    EXPECT_EQ(result, nullptr);
    // The shift of 50 passed for the blank must not have been applied: the tools are united before
    // the blank is moved.
    EXPECT_NEAR(get_body_box(blank).low().x(), 0.0, 1e-6);
    EXPECT_NEAR(Volume(blank), 1000.0, 1e-6);
    api_del_entity(blank);
    // The first tool survives the failed union and is still the caller's to delete.
    api_del_entity(tools.At(0));
}

}  // namespace

}  // namespace CAE_TEST_FILE
