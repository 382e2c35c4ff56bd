// Loft and sweep support: the loft version, the placement of a sweep profile, marked sheets made
// from faces, the marks of swept faces, seam tags and spur edges, and the loft checks.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "aci/impl/aci_AttribCleanup.h"
#include "aci/impl/aci_BoolMark.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_EntityList.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_LoftSweep.h"
#include "aci/impl/aci_SeamTag.h"
#include "app/mem/mem_Alloc.h"
#include "attrib_test_util.h"
#include "cax/impl/cax_Types.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/delta_state.h"
#include "kernel/entity_list.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/ops_bool/bool_api.h"
#include "kernel/topology.h"

namespace CAE_TEST_FILE {

namespace {

class LoftSweep : public ::testing::Test {
protected:
    static void SetUpTestSuite() { attrib_test::Start(); }
    // Clears the last error, so a message checked in a test was set by that test.
    void SetUp() override { cax_ClearError(); }
    void TearDown() override {
        cax_SetDebugFlag(nullptr);
        // Both depths must be back at 0 after each test. A bracket left open by an early return is
        // then blamed on the test that caused it and not on a later one.
        EXPECT_EQ(cax_GetApiDepth(), 0);
        EXPECT_EQ(bb_depth(), 0);
    }
};

SPAposition World(const BODY* body, const VERTEX* v) {
    SPAposition p = v->geometry()->coords();
    // Vertex points are local to their body. Without this step a body that was moved only through
    // its transform would seem not to have moved.
    if (body->transform()) p *= body->transform()->transform();
    return p;
}

void ExpectNear(const SPAposition& p, double x, double y, double z) {
    EXPECT_NEAR(p.x(), x, 1e-9);
    EXPECT_NEAR(p.y(), y, 1e-9);
    EXPECT_NEAR(p.z(), z, 1e-9);
}

// Builds a wire with one edge fewer than there are points. Repeating the first point at the end
// closes it, so five points make a square of four edges.
BODY* Polyline(std::vector<SPAposition> pts) {
    BODY* b = nullptr;
    EXPECT_TRUE(api_make_wire(nullptr, static_cast<int>(pts.size()), pts.data(), b).ok());
    return b;
}

COEDGE* FirstWireCoedge(BODY* b) { return b->lump()->shell()->wire()->coedge(); }

int CountLoops(const FACE* f) {
    int n = 0;
    for (LOOP* l = f->loop(); l; l = l->next()) ++n;
    return n;
}

// The block [-10, 10] x [-5, 5] x [-5, 5] with two vertical holes through its top face.
BODY* BlockWithTwoHoles() {
    BODY* block = kernel_fixtures::make_cuboid(20, 10, 10);
    for (double x : {-5.0, 5.0}) {
        BODY* hole = kernel_fixtures::make_cylinder(1.5, 20.0);
        // The cylinder starts at z = 0, so the move makes it run from -10 to 10, well past the
        // block's faces at -5 and 5. The holes span x from -6.5 to -3.5 and from 3.5 to 6.5 and
        // stay apart.
        api_apply_transf(hole, translate_transf(SPAvector(x, 0.0, -10.0)));
        EXPECT_TRUE(api_boolean(hole, block, SUBTRACTION).ok());
    }
    return block;
}

FACE* TopFace(BODY* body) {
    ENTITY_LIST faces = attrib_test::Faces(body);
    for (ENTITY* e : faces) {
        FACE* f = static_cast<FACE*>(e);
        // The cylindrical hole walls have to be ruled out first: a wall whose first loop is the
        // circle at z = 5 would pass the height test below.
        if (f->geometry()->identity(2) != PLANE_TYPE) continue;
        std::vector<COEDGE*> ring;
        f->loop()->coedges(ring);
        bool top = true;
        // Looks at the face's first loop and requires all its corners at z = 5. A side face has
        // corners at -5 too and drops out.
        for (COEDGE* c : ring) top = top && std::fabs(c->start_pos().z() - 5.0) < 1e-9;
        if (top) return f;
    }
    return nullptr;
}

TEST_F(LoftSweep, LoftVersionStartsAtSixThree) {
    int major = 0, minor = 0;
    aci_GetLoftApiVersion(&major, &minor);
    EXPECT_EQ(major, 6);
    EXPECT_EQ(minor, 3);
    EXPECT_EQ(cax_Modeling_SetLoftApiVersion(7, 1), 0);
    aci_GetLoftApiVersion(&major, &minor);
    EXPECT_EQ(major, 7);
    EXPECT_EQ(minor, 1);
    // The version outlives this test, so 6.3 is put back for whatever runs next.
    aci_SetLoftApiVersion(6, 3);
}

TEST_F(LoftSweep, ProfileIsPlacedAtThePathStart) {
    // Path along +z from (5, 5, 5); edge and coedge both forward: the sweep direction is -T.
    BODY* pathBody = Polyline({SPAposition(5, 5, 5), SPAposition(5, 5, 15)});
    COEDGE* path = FirstWireCoedge(pathBody);
    // The expected frame holds for a coedge that runs the same way as its edge, so the test stops
    // here if the kernel built the wire otherwise.
    ASSERT_EQ(path->sense(), path->edge()->sense());
    // Deliberately not a unit vector. The profile must come out unscaled, so the direction has to
    // be normalised on the way.
    const cax_Vector x{2, 0, 0};
    const cax_Point origin{0, 0, 0};

    struct Case {
        const cax_Point* point;
        SPAposition expected;   // where the profile vertex (1, 2, 3) lands
    };
    // frame: x -> (1, 0, 0), y -> unit(D x U) = (0, -1, 0), z -> (0, 0, -1)
    for (const Case& c : {Case{nullptr, SPAposition(1, -2, -3)}, Case{&origin, SPAposition(6, 3, 2)}}) {
        BODY* profile = Polyline({SPAposition(1, 2, 3), SPAposition(1, 2, 4)});
        // The vertex is picked before the call and followed through it. Each case builds a new
        // profile, because the placement changes the body it is given.
        VERTEX* v = FirstWireCoedge(profile)->start();
        outcome result;
        aci_PlaceSweepProfile(result, nullptr, c.point, profile, path, x, SPAtransf());
        ASSERT_TRUE(result.ok());
        ExpectNear(World(profile, v), c.expected.x(), c.expected.y(), c.expected.z());
        api_del_entity(profile);
    }
    // the profile transform comes first; a moved path moves the start point
    cax_Transform shift{};
    for (int i = 0; i < 4; ++i) shift.m[i][i] = 1.0;
    shift.m[0][3] = 1.0;   // (1, 2, 3) -> (2, 2, 3)
    BODY* profile = Polyline({SPAposition(1, 2, 3), SPAposition(1, 2, 4)});
    VERTEX* v = FirstWireCoedge(profile)->start();
    outcome result;
    aci_PlaceSweepProfile(result, &shift, &origin, profile, path, x, translate_transf(SPAvector(0, 0, 100)));
    ASSERT_TRUE(result.ok());
    // Step by step: the shift gives (2, 2, 3), the frame turns that into (2, -2, -3), and the path
    // start, moved to (5, 5, 105), adds up to (7, 3, 102).
    ExpectNear(World(profile, v), 7, 3, 102);
    api_del_entity(profile);
    api_del_entity(pathBody);
}

TEST_F(LoftSweep, MarkedSheetFromAFaceWithTwoHoles) {
    BODY* block = BlockWithTwoHoles();
    FACE* top = TopFace(block);
    ASSERT_NE(top, nullptr);
    ASSERT_EQ(CountLoops(top), 3);

    BODY* kept = aci_MakeMarkedSheetFromFace(top, false);
    ASSERT_NE(kept, nullptr);
    // With false the sheet keeps the outline and both holes, three loops in all. With true, below,
    // just the outline is left.
    EXPECT_EQ(CountLoops(kept->lump()->shell()->face()), 3);

    BODY* sheet = aci_MakeMarkedSheetFromFace(top, true);
    ASSERT_NE(sheet, nullptr);
    FACE* f = sheet->lump()->shell()->face();
    EXPECT_EQ(f->next_face(), nullptr);
    EXPECT_EQ(CountLoops(f), 1);
    EXPECT_EQ(f->sides(), DOUBLE_SIDED);
    const aci_BoolMark* m = aci_FindBoolMark(f, 9);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->GetValue(0), 0);
    EXPECT_EQ(m->GetValue(1), 0);
    std::vector<COEDGE*> outer;
    f->loop()->coedges(outer);
    EXPECT_EQ(outer.size(), 4u);   // the block's outline
    EXPECT_EQ(CountLoops(top), 3);   // the given face is untouched

    // the sheet face is open (free coedges) and marked; the mark goes once
    bool marked = false;
    // The result and the flag are checked separately while the mark is there. Once it is removed
    // both turn false, although the face is as open as before.
    EXPECT_TRUE(aci_IsOpenMarkedSheetFace(f, &marked));
    EXPECT_TRUE(marked);
    EXPECT_TRUE(aci_RemoveSheetFaceMark(f));
    // The return value tells whether there was a mark to remove, so a second call returns false.
    EXPECT_FALSE(aci_RemoveSheetFaceMark(f));
    EXPECT_FALSE(aci_IsOpenMarkedSheetFace(f, &marked));
    EXPECT_FALSE(marked);
    EXPECT_EQ(aci_MakeMarkedSheetFromFace(nullptr, true), nullptr);
    api_del_entity(sheet);
    api_del_entity(kept);
    api_del_entity(block);
}

TEST_F(LoftSweep, SweptFaceCoedgesAreMarkedOnTheirPartners) {
    BODY* box = kernel_fixtures::make_cuboid();
    FACE* face = static_cast<FACE*>(attrib_test::Faces(box)[0]);
    std::vector<COEDGE*> ring;
    face->loop()->coedges(ring);
    // Marks are attributes on coedges, so they are added inside a modify bracket.
    aci_InModifyBracket([&](outcome&) { aci_MarkSweptFaceCoedges(face); });
    for (COEDGE* c : ring) {
        // The kind 8 mark goes on the neighbouring face's coedge along the shared edge, not on the
        // swept face's own coedge.
        const aci_BoolMark* m8 = aci_FindBoolMark(c->partner(), 8);
        ASSERT_NE(m8, nullptr);
        EXPECT_EQ(m8->GetValue(0), 0);
        // The neighbour is four-sided, so two steps on from the shared edge lead to the opposite
        // side, which carries the kind 7 mark.
        EXPECT_NE(aci_FindBoolMark(c->partner()->next()->next(), 7), nullptr);
        EXPECT_EQ(aci_FindBoolMark(c, 8), nullptr);
    }
    // a face-level or coedge-level mark of a kind is removed once
    EXPECT_TRUE(aci_RemoveFaceBoolMark(static_cast<FACE*>(ring[0]->partner()->loop()->face()), 8));
    EXPECT_EQ(aci_FindBoolMark(ring[0]->partner(), 8), nullptr);

    // a sheet face has free coedges: they are passed over
    BODY* sheet = aci_MakeMarkedSheetFromFace(face, false);
    FACE* sf = sheet->lump()->shell()->face();
    aci_InModifyBracket([&](outcome&) { aci_MarkSweptFaceCoedges(sf); });
    for (ENTITY* e : attrib_test::Edges(sheet)) EXPECT_EQ(aci_FindBoolMark(e, 8), nullptr);
    api_del_entity(sheet);
    api_del_entity(box);
}

TEST_F(LoftSweep, SeamTagsFromKind12Marks) {
    BODY* box = kernel_fixtures::make_cuboid();
    outcome result;
    // Without a kind 12 mark there is no seed to start from. The call still succeeds and tags
    // nothing.
    EXPECT_TRUE(aci_TagSeamEdges(result, box, 0).ok());
    for (ENTITY* e : attrib_test::Edges(box)) EXPECT_EQ(find_leaf_attrib(e, aci_SeamTag::TypeNumber()), nullptr);

    EDGE* seed = static_cast<EDGE*>(attrib_test::Edges(box)[0]);
    aci_InModifyBracket([&](outcome&) { new aci_BoolMark(seed, 0, 0, 12); });
    EXPECT_TRUE(aci_TagSeamEdges(result, box, 4).ok());
    int tagged = 0;
    for (ENTITY* e : attrib_test::Edges(box)) {
        // The kind 12 marks are working data: none may be left on an edge or a face once the tags
        // are in place.
        EXPECT_EQ(aci_FindBoolMark(e, 12), nullptr);
        if (auto* t = static_cast<aci_SeamTag*>(find_leaf_attrib(e, aci_SeamTag::TypeNumber()))) {
            // The feature id given to the tagging call is stored in the tag, and the collection
            // below selects by it.
            EXPECT_EQ(t->GetFeatureId(0), 4);
            ++tagged;
        }
    }
    for (ENTITY* f : attrib_test::Faces(box)) EXPECT_EQ(aci_FindBoolMark(f, 12), nullptr);
    EXPECT_GT(tagged, 0);
    EXPECT_EQ(find_leaf_attrib(seed, aci_SeamTag::TypeNumber()), nullptr);   // the seed was marked, not tagged

    // collection keeps the tags unless asked to lose them
    ENTITY_LIST none, keep, lost;
    // Asks for another id with removal switched on. The tags of id 4 must survive this, which the
    // next call proves by finding all of them.
    aci_CollectSeamTaggedEdges(box, none, 5, true);
    EXPECT_EQ(none.iteration_count(), 0);
    aci_CollectSeamTaggedEdges(box, keep, 4, false);
    EXPECT_EQ(keep.iteration_count(), tagged);
    // The removing call comes last, since it leaves nothing to collect. It returns the same edges
    // and takes off their tags.
    aci_CollectSeamTaggedEdges(box, lost, 4, true);
    EXPECT_EQ(lost.iteration_count(), tagged);
    for (ENTITY* e : attrib_test::Edges(box)) EXPECT_EQ(find_leaf_attrib(e, aci_SeamTag::TypeNumber()), nullptr);
    api_del_entity(box);
}

TEST_F(LoftSweep, RemoveSpurEdgesLeavesASolidWithoutSpursAlone) {
    BODY* box = kernel_fixtures::make_cuboid();
    const int edges = attrib_test::Edges(box).iteration_count();
    outcome result;
    // The clean-up has nothing to do here, so it must report success and leave the edge count as
    // it was.
    EXPECT_TRUE(aci_RemoveSpurEdges(result, box).ok());
    EXPECT_EQ(attrib_test::Edges(box).iteration_count(), edges);
    api_del_entity(box);
}

}  // namespace

namespace {

// The coedges of a closed square wire of half-width h at height z, centred at (cx, 0).
ENTITY_LIST SquareSection(double z, double h = 1.0, double cx = 0.0) {
    BODY* b = Polyline({SPAposition(cx - h, -h, z), SPAposition(cx + h, -h, z), SPAposition(cx + h, h, z),
                        SPAposition(cx - h, h, z), SPAposition(cx - h, -h, z)});
    // Returns the coedges alone; the body is reached again through their owner when it is deleted.
    ENTITY_LIST coedges;
    api_get_entities(b, coedges, topo_filter::COEDGE);
    return coedges;
}

ENTITY_LIST LinePath(std::vector<SPAposition> pts) {
    BODY* b = Polyline(pts);
    ENTITY_LIST coedges;
    api_get_entities(b, coedges, topo_filter::COEDGE);
    return coedges;
}

// Nothing was recorded since the last commit.
bool ModelUnchanged() {
    // With TRUE an empty state is not kept, so a null result means that no change was recorded. If
    // there were changes, the call closes them off into a state, so asking again would give a
    // different answer.
    DELTA_STATE* noted = nullptr;
    return api_note_state(noted, nullptr, TRUE).ok() && noted == nullptr;
}

// Closes off the pending changes and deletes the resulting state, so ModelUnchanged reports just
// what happens after this point and the earlier changes can no longer be rolled back.
void Commit() {
    DELTA_STATE* noted = nullptr;
    api_note_state(noted, nullptr, FALSE);
    if (noted) api_delete_ds(noted);
}

// Deletes the wire body that owns the coedges: after a commit nothing else holds it.
void DeleteWire(const ENTITY_LIST& coedges) {
    ENTITY* owner = nullptr;
    // A failed ASSERT in a helper leaves the helper and not the calling test. Here it keeps the
    // delete from running on a null owner.
    ASSERT_TRUE(api_get_owner(coedges[0], owner).ok());
    EXPECT_TRUE(api_del_entity(owner).ok());
}

// Adds nothing to the fixture; it gives the path and section tests a suite name of their own.
class LoftPath : public LoftSweep {};

TEST_F(LoftPath, PathsThroughTheSections) {
    // Three unit squares above one another. The paths run through their shared corner (1, 1), so
    // each section is met at a vertex.
    std::vector<ENTITY_LIST> sections = {SquareSection(0), SquareSection(5), SquareSection(10)};
    struct Case {
        const char* name;
        std::vector<SPAposition> path;
        bool valid;
        const char* message;
    } cases[] = {
        {"first to last", {SPAposition(1, 1, 0), SPAposition(1, 1, 10)}, true, nullptr},
        {"last to first", {SPAposition(1, 1, 10), SPAposition(1, 1, 0)}, true, nullptr},
        {"beyond the last", {SPAposition(1, 1, 0), SPAposition(1, 1, 20)}, false,
         "Path must start at the first section and end at the last section"},
        {"corner", {SPAposition(1, 1, 0), SPAposition(1, 1, 5), SPAposition(2, 1, 10)}, false,
         "Failed to combine edges to form a valid path.\nThe edges must meet at a vertex where their tangents are "
         "continuous"},
    };
    for (const Case& c : cases) {
        ENTITY_LIST path = LinePath(c.path);
        // Building the path is itself a change to the model. Committing it first means that the
        // later check sees the changes of the path check alone.
        Commit();
        cax_ClearError();
        EXPECT_EQ(aci_CheckValidLoftPath(3, sections.data(), path), c.valid) << c.name;
        if (c.message) {
            EXPECT_STREQ(cax_GetErrorString(), c.message) << c.name;
        }
        // Holds for valid and invalid paths alike: whatever the check builds on the way has to be
        // undone before it returns.
        EXPECT_TRUE(ModelUnchanged()) << c.name;
        DeleteWire(path);
    }
    // The sections are used by every case, so they are deleted after the loop, while each path
    // goes at the end of its own pass.
    for (const ENTITY_LIST& section : sections) DeleteWire(section);
}

TEST_F(LoftPath, APathMissingTheMiddleSectionNamesIt) {
    // The middle square is centred on x = 10 and spans 9 to 11, so the path at x = 1 misses it.
    // The message numbers sections from 1, which makes this one 2.
    std::vector<ENTITY_LIST> sections = {SquareSection(0), SquareSection(5, 1.0, 10.0), SquareSection(10)};
    ENTITY_LIST path = LinePath({SPAposition(1, 1, 0), SPAposition(1, 1, 10)});
    EXPECT_FALSE(aci_CheckValidLoftPath(3, sections.data(), path));
    EXPECT_STREQ(cax_GetErrorString(), "The path doesnot pass through the  2  section");

    // the flat form answers through valid and always returns 0
    std::vector<cax_ENTITY_LIST> flat(3);
    for (int i = 0; i < 3; ++i) {
        flat[i] = {nullptr, 0};
        Cax(sections[i], &flat[i]);
    }
    cax_ENTITY_LIST flatPath{nullptr, 0};
    Cax(path, &flatPath);
    // The call replaces the array inside flatPath. The old pointer is kept, because the call does
    // not free that array and the test has to do it.
    ENTITY** before = flatPath.items;
    // Starts at a value that is neither true nor false, so the check for 0 shows that the call
    // wrote it.
    int valid = 7;
    EXPECT_EQ(cax_Modeling_CheckValidLoftPath(3, flat.data(), &flatPath, &valid), 0);
    EXPECT_EQ(valid, 0);
    EXPECT_EQ(flatPath.count, path.count());
    EXPECT_NE(flatPath.items, before);
    for (auto& l : flat) cax_ClearEntityList(&l);
    mem_Free(before);
    cax_ClearEntityList(&flatPath);
}

TEST_F(LoftPath, ASelfIntersectingPathFails) {
    std::vector<ENTITY_LIST> sections = {SquareSection(0), SquareSection(10)};
    // a line, a tangent three-quarter turn and a line back across the first line
    EDGE* a = nullptr;
    EDGE* arc = nullptr;
    EDGE* b = nullptr;
    ASSERT_TRUE(api_mk_ed_line(SPAposition(0, 0, 20), SPAposition(10, 0, 20), a).ok());
    // The arc runs from (10, 0) around the centre (10, 2) to (8, 2) and meets both lines
    // tangentially, so the corner check has nothing to object to. The last line then crosses the
    // first one at (8, 0).
    ASSERT_TRUE(api_mk_ed_ellipse(SPAposition(10, 2, 20), SPAunit_vector(0, 0, 1), SPAvector(0, -2, 0), 1.0, 0.0,
                                  1.5 * M_PI, arc).ok());
    ASSERT_TRUE(api_mk_ed_line(SPAposition(8, 2, 20), SPAposition(8, -5, 20), b).ok());
    ENTITY_LIST path;
    for (EDGE* e : {a, arc, b}) path.add(e);
    EXPECT_FALSE(aci_CheckValidLoftPath(2, sections.data(), path));
    // The path lies at z = 20 and touches neither section, yet the self-intersection is what gets
    // reported, so that check comes before the test against the sections.
    EXPECT_STREQ(cax_GetErrorString(), "Edges which form the path cannot self-intersect");
}

TEST_F(LoftPath, SectionsMustBeSimpleAndApart) {
    ENTITY_LIST bodies;
    // two separate chains in one section
    ENTITY_LIST branched = LinePath({SPAposition(0, 0, 0), SPAposition(1, 0, 0)});
    // The second chain starts at x = 5 while the first ends at x = 1, so no single wire can hold
    // both.
    branched.add(LinePath({SPAposition(5, 0, 0), SPAposition(6, 0, 0)}));
    std::vector<ENTITY_LIST> two = {SquareSection(0), branched};
    EXPECT_FALSE(aci_BuildLoftSections(2, two.data(), bodies));
    EXPECT_STREQ(cax_GetErrorString(), "Branched section found.\nEdges do not form a simply connected chain");
    // A failed build adds nothing to the output list, so the same list can be used for the next
    // attempt.
    EXPECT_EQ(bodies.iteration_count(), 0);

    // touching sections
    std::vector<ENTITY_LIST> touching = {SquareSection(0), SquareSection(0, 1.0, 1.5)};
    // Both squares lie in z = 0 and cover x from -1 to 1 and from 0.5 to 2.5, so their outlines
    // overlap along y = -1 and y = 1.
    EXPECT_FALSE(aci_BuildLoftSections(2, touching.data(), bodies));
    EXPECT_STREQ(cax_GetErrorString(), "Loft sections intersect");

    // good sections stay in the model and in the list
    std::vector<ENTITY_LIST> good = {SquareSection(0), SquareSection(5)};
    ENTITY_LIST made;
    EXPECT_TRUE(aci_BuildLoftSections(2, good.data(), made)) << cax_GetErrorString();
    ASSERT_EQ(made.iteration_count(), 2);
    for (ENTITY* b : made) {
        // On success the section bodies belong to the caller. Each must still be alive after the
        // call and have the four edges of its square.
        EXPECT_FALSE(b->is_deleted());
        EXPECT_EQ(attrib_test::Edges(b).iteration_count(), 4);
    }
}

}  // namespace

}  // namespace CAE_TEST_FILE
