// Flat interface of body topology, checks and measures: lists and counts, lumps and their cells,
// body kinds, list comparison, the kernel check, transforms, distances and colours.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "aci/impl/aci_BodyChecks.h"
#include "aci/impl/aci_GeometricModel.h"
#include "aci/impl/aci_Util.h"
#include "aci/impl/aci_CaxArrays.h"
#include "aci/impl/aci_caxBody.h"
#include "aci/impl/aci_caxBodyCheck.h"
#include "attrib_test_util.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/cells/cellular_topology.h"
#include "kernel/entity_list.h"
#include "kernel/kernel_api.h"
#include "kernel/kernel_attribs.h"
#include "kernel/ops_bool/bool_api.h"
#include "kernel/ops_local/local_api.h"
#include "kernel/topology.h"

namespace CAE_TEST_FILE {

namespace {

// Copies the entries so that two lists can be compared with ==, which also compares order and
// duplicates. An empty list gives an empty vector. The list keeps its own storage and still has to
// be cleared.
std::vector<ENTITY*> Items(const cax_ENTITY_LIST& l) { return std::vector<ENTITY*>(l.items, l.items + l.count); }
std::vector<ENTITY*> Items(const ENTITY_LIST& l) {
    std::vector<ENTITY*> v;
    for (ENTITY* e : l) v.push_back(e);
    return v;
}

// A wire body with one straight edge. The checks are EXPECT because gtest's ASSERT macros return
// without a value and so cannot be used in a function that returns one. The caller owns the body.
BODY* Segment(const SPAposition& a, const SPAposition& b) {
    EDGE* e = nullptr;
    EXPECT_TRUE(api_mk_ed_line(a, b, e).ok());
    BODY* w = nullptr;
    EXPECT_TRUE(api_make_ewire(1, &e, w).ok());
    return w;
}

// Bodies given to Keep are deleted after each test. A body that api_combine_body merges into
// another no longer exists on its own and must not be registered.
class BodyFlat : public ::testing::Test {
protected:
    static void SetUpTestSuite() { attrib_test::Start(); }
    void TearDown() override {
        for (BODY* b : bodies) api_del_entity(b);
    }
    // Returns its argument so that a fixture call can be wrapped directly in Cax.
    BODY* Keep(BODY* b) {
        bodies.push_back(b);
        return b;
    }
    std::vector<BODY*> bodies;
};

TEST_F(BodyFlat, CellsByLump) {
    cax_BODY block = Cax(Keep(kernel_fixtures::make_partitioned_block()));
    cax_BODY plain = Cax(Keep(kernel_fixtures::make_cuboid()));
    // 1 or less is the first lump; past the last lump there are no cells.
    for (int lump : {0, 1, -5}) {
        int n = -1;
        EXPECT_EQ(cax_Body_GetCellCountInLump(&block, lump, &n), 0);
        EXPECT_EQ(n, 2) << lump;
    }
    int n = -1;
    // The block has a single lump, so number 2 is already past the end. That is a valid question
    // with the answer 0, not an error.
    EXPECT_EQ(cax_Body_GetCellCountInLump(&block, 2, &n), 0);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(cax_Body_GetCellCountInLump(&plain, 1, &n), 0);
    EXPECT_EQ(n, 0);

    cax_CELL cell{};
    EXPECT_EQ(cax_Body_GetFirstCellInLump(&block, 1, &cell), 0);
    ENTITY_LIST cells;
    aci_GetCellList(Acis(&block), cells);
    ASSERT_EQ(cells.iteration_count(), 2);
    EXPECT_EQ(static_cast<ENTITY*>(cell.cell), cells[0]);
    // Without cell topology, or past the last lump: 1 and the output left as it was.
    cax_CELL untouched = cell;
    EXPECT_EQ(cax_Body_GetFirstCellInLump(&plain, 1, &untouched), 1);
    EXPECT_EQ(untouched.cell, cell.cell);
    EXPECT_EQ(cax_Body_GetFirstCellInLump(&block, 3, &untouched), 1);
    EXPECT_EQ(untouched.cell, cell.cell);

    int count = 0;
    EXPECT_EQ(cax_Body_GetNumberOfCells(&block, &count), 0);
    EXPECT_EQ(count, 2);
    cax_ENTITY_LIST list{};
    EXPECT_EQ(cax_Body_GetCellList(&block, &list), 0);
    // The flat list must match the worker's in order, not just in content.
    EXPECT_EQ(Items(list), Items(cells));
    cax_ClearEntityList(&list);
}

TEST_F(BodyFlat, LumpsCountedAlongTheChain) {
    BODY* a = Keep(kernel_fixtures::make_block(0, 1));
    BODY* b = kernel_fixtures::make_block(5, 6);
    // Moves the lump of b into a and uses b up, which is why only a was registered.
    ASSERT_TRUE(api_combine_body(b, a).ok());
    cax_BODY h = Cax(a);
    int n = 0;
    EXPECT_EQ(cax_Body_CountLumps(&h, &n), 0);
    EXPECT_EQ(n, 2);
}

TEST_F(BodyFlat, TraversalAndCountsFollowTheWorker) {
    BODY* body = Keep(kernel_fixtures::make_plate_with_hole());
    cax_BODY h = Cax(body);
    ENTITY_LIST f, c, v;
    // The worker's own lists are the expected values, so the test does not depend on how many
    // entities the plate has.
    aci_TraverseBody(body, f, c, v);
    cax_ENTITY_LIST faces{}, coedges{}, vertices{};
    ASSERT_EQ(cax_Body_Traverse(&h, &faces, &coedges, &vertices), 0);
    EXPECT_EQ(Items(faces), Items(f));
    EXPECT_EQ(Items(coedges), Items(c));
    EXPECT_EQ(Items(vertices), Items(v));
    cax_ClearEntityList(&faces);
    cax_ClearEntityList(&coedges);
    cax_ClearEntityList(&vertices);

    int nv = -1, nc = -1, nf = -1, ncell = -1;
    EXPECT_EQ(cax_Body_CountEntities(&h, &nv, &nc, &nf, &ncell), 0);
    EXPECT_EQ(nv, v.iteration_count());
    EXPECT_EQ(nc, c.iteration_count());
    EXPECT_EQ(nf, f.iteration_count());
    // This fixture carries no cell topology, unlike the partitioned block.
    EXPECT_EQ(ncell, 0);
    // A null body counts nothing.
    cax_BODY none{nullptr};
    // Counting accepts a missing body and answers 0 with zero counts, while the list queries in
    // the next test refuse it with 1.
    EXPECT_EQ(cax_Body_CountEntities(&none, &nv, &nc, &nf, &ncell), 0);
    EXPECT_EQ(nv + nc + nf + ncell, 0);
    EXPECT_EQ(cax_Body_CountEntities(nullptr, &nv, &nc, &nf, &ncell), 0);
}

TEST_F(BodyFlat, NullBodyIsRefusedAndNothingIsTouched) {
    cax_BODY none{nullptr};
    // A pointer that must not be followed or freed, together with a count of 7. A refused call has
    // to return before it clears or fills its outputs.
    cax_ENTITY_LIST list{reinterpret_cast<ENTITY**>(0x10), 7};
    int n = 42;
    // Covers a handle without a body and no handle at all. The cast gives both entries the same
    // type, which the braced list needs.
    for (cax_BODY* h : {&none, static_cast<cax_BODY*>(nullptr)}) {
        EXPECT_EQ(cax_Body_GetEdgeList(h, &list), 1);
        EXPECT_EQ(cax_Body_GetVertices(h, &list), 1);
        EXPECT_EQ(cax_Body_Traverse(h, &list, &list, &list), 1);
        EXPECT_EQ(cax_Body_GetTolerantEntityList(h, &list), 1);
        EXPECT_EQ(cax_Body_GetCellCountInLump(h, 1, &n), 1);
        EXPECT_EQ(cax_Body_CountLumps(h, &n), 1);
        EXPECT_EQ(cax_Body_GetDimensionType(h, &n), 1);
        EXPECT_EQ(cax_Body_CheckBody(h, 0, 0, &n), 1);
        // The output is null as well, so the body has to be checked before anything is written.
        EXPECT_EQ(cax_Body_GetMaxGapValue(h, nullptr), 1);
    }
    EXPECT_EQ(list.count, 7);
    EXPECT_EQ(n, 42);
}

TEST_F(BodyFlat, ShortEdgesStrictlyBelowTheLimit) {
    BODY* body = Keep(kernel_fixtures::make_cuboid(10, 20, 30));
    cax_BODY h = Cax(body);
    cax_ENTITY_LIST f{}, c{}, v{};
    ASSERT_EQ(cax_Body_Traverse(&h, &f, &c, &v), 0);
    // A cuboid has 12 edges with two coedges each.
    ASSERT_EQ(c.count, 24);
    // This call fills storage supplied by the caller. Every input entry might qualify, so there is
    // room for as many as the input holds.
    std::vector<ENTITY*> room(static_cast<size_t>(c.count));
    cax_ENTITY_LIST out{room.data(), -1};
    // Edges of length 10 are not below 10.
    EXPECT_EQ(cax_Body_GetShortEdgeEntityList(&c, 10.0, &out), 0);
    EXPECT_EQ(out.count, 0);
    EXPECT_EQ(cax_Body_GetShortEdgeEntityList(&c, 10.5, &out), 0);
    // Four edges have length 10 and each appears through both of its coedges; the others are 20
    // and 30 long.
    ASSERT_EQ(out.count, 8);
    // In input order.
    std::vector<ENTITY*> expected;
    for (ENTITY* e : Items(c))
        if (std::fabs(static_cast<COEDGE*>(e)->edge()->length() - 10.0) < 1e-9) expected.push_back(e);
    // Only the first out.count entries are compared, as the rest of room was not filled. The
    // storage belongs to the vector, so out is not cleared below.
    EXPECT_EQ(std::vector<ENTITY*>(room.begin(), room.begin() + out.count), expected);
    cax_ClearEntityList(&f);
    cax_ClearEntityList(&c);
    cax_ClearEntityList(&v);
}

TEST_F(BodyFlat, TolerantEntitiesAboveAValue) {
    cax_BODY h = Cax(Keep(kernel_fixtures::make_cuboid()));
    cax_ENTITY_LIST list{};
    // An exact body has none: 1, and the list is still filled (empty).
    EXPECT_EQ(cax_Body_GetTolerantToValueEntityList(&h, 0.0, &list, 0), 1);
    EXPECT_EQ(list.count, 0);
    // For the same empty result this call answers 0, where the one with a value answers 1.
    EXPECT_EQ(cax_Body_GetTolerantEntityList(&h, &list), 0);
    EXPECT_EQ(list.count, 0);
    double gap = 0;
    EXPECT_EQ(cax_Body_GetMaxGapValue(&h, &gap), 0);
    EXPECT_GT(gap, 0.0);   // at least the linear tolerance
}

TEST_F(BodyFlat, ValidateTypeTable) {
    // Pairs of mask and type. The single bits 1, 2 and 4 give the types 1, 2 and 3; two or more
    // bits together give 4, for example 5 = 4 + 1. Both 0 and -1 come out as 3.
    const int table[][2] = {{0, 3}, {1, 1}, {2, 2}, {4, 3}, {3, 4}, {5, 4}, {6, 4}, {7, 4}, {-1, 3}};
    for (const auto& row : table) {
        int type = -9;
        EXPECT_EQ(cax_Body_ValidateType(row[0], &type), 0);
        EXPECT_EQ(type, row[1]) << "mask " << row[0];
    }
}

TEST_F(BodyFlat, BodyTypes) {
    int type = -9;
    // A missing handle or body is no error here: the call answers 0 and writes type 0 over the -9.
    EXPECT_EQ(cax_Body_GetBodyType(nullptr, &type), 0);
    EXPECT_EQ(type, 0);
    cax_BODY none{nullptr};
    type = -9;
    EXPECT_EQ(cax_Body_GetBodyType(&none, &type), 0);
    EXPECT_EQ(type, 0);

    BODY* solid = Keep(kernel_fixtures::make_cuboid());
    // A face in place of a body. Both queries succeed but mark it in their own way: type 0 from
    // one, mask -1 from the other.
    cax_BODY faceAsBody{reinterpret_cast<BODY*>(solid->lump()->shell()->first_face())};
    EXPECT_EQ(cax_Body_GetBodyType(&faceAsBody, &type), 0);
    EXPECT_EQ(type, 0);
    int mask = 0;
    EXPECT_EQ(cax_Body_GetDimensionType(&faceAsBody, &mask), 0);
    EXPECT_EQ(mask, -1);

    cax_BODY h = Cax(solid);
    EXPECT_EQ(cax_Body_GetBodyType(&h, &type), 0);
    EXPECT_EQ(type, 1);
    BODY* wire = Keep(Segment(SPAposition(0, 0, 0), SPAposition(1, 0, 0)));
    h = Cax(wire);
    EXPECT_EQ(cax_Body_GetBodyType(&h, &type), 0);
    EXPECT_EQ(type, 3);
    BODY* sheet = Keep(kernel_fixtures::make_cuboid());
    // Makes the faces two-sided, so the same shape no longer encloses a volume and counts as a
    // sheet.
    ASSERT_TRUE(api_body_to_2d(sheet).ok());
    h = Cax(sheet);
    EXPECT_EQ(cax_Body_GetBodyType(&h, &type), 0);
    EXPECT_EQ(type, 2);
    // A solid holding a wire mixes dimensions.
    BODY* mixed = Keep(kernel_fixtures::make_cuboid());
    ASSERT_TRUE(api_combine_body(Segment(SPAposition(50, 0, 0), SPAposition(51, 0, 0)), mixed).ok());
    h = Cax(mixed);
    EXPECT_EQ(cax_Body_GetDimensionType(&h, &mask), 0);
    // Bit 1 for the solid part plus bit 4 for the wire. This is the mask that the table test maps
    // to type 4.
    EXPECT_EQ(mask, 5);
    EXPECT_EQ(cax_Body_GetBodyType(&h, &type), 0);
    EXPECT_EQ(type, 4);
}

TEST_F(BodyFlat, EntityListLookupComparesAsSets) {
    BODY* body = Keep(kernel_fixtures::make_cuboid());
    ENTITY_LIST edges;
    aci_GetEdgeList(body, edges);
    ENTITY* e0 = edges[0];
    ENTITY* e1 = edges[1];
    ENTITY* e2 = edges[2];
    ENTITY* abc[] = {e0, e1, e2};
    ENTITY* cba[] = {e2, e1, e0};
    ENTITY* ab[] = {e0, e1};
    ENTITY* aab[] = {e0, e0, e1};   // duplicates collapse
    ENTITY* abd[] = {e0, e1, edges[3]};
    cax_ENTITY_LIST l1{abc, 3}, l2{cba, 3}, l3{ab, 2}, l4{aab, 3}, l5{abd, 3};
    // The answer 0 means equal and 1 means different.
    EXPECT_EQ(cax_Body_EntityListLookup(&l1, &l2), 0);
    EXPECT_EQ(cax_Body_EntityListLookup(&l1, &l3), 1);
    // Asked in both directions, because a test for containment alone would accept one of them.
    EXPECT_EQ(cax_Body_EntityListLookup(&l3, &l1), 1);
    // Two entries against three: the repeated e0 counts once, so comparing the counts first would
    // give the wrong answer.
    EXPECT_EQ(cax_Body_EntityListLookup(&l3, &l4), 0);
    // The same size and two shared entries, but the third differs.
    EXPECT_EQ(cax_Body_EntityListLookup(&l1, &l5), 1);
    EXPECT_EQ(cax_Body_EntityListLookup(&l1, nullptr), 1);
}

TEST_F(BodyFlat, CheckOfAValidBody) {
    cax_BODY h = Cax(Keep(kernel_fixtures::make_plate_with_hole()));
    int valid = -1;
    EXPECT_EQ(cax_Body_CheckBody(&h, 0, 0, &valid), 0);
    EXPECT_EQ(valid, 1);
    // A report left by an earlier run would make the check for a missing file fail.
    std::remove("./acis_tmp.dbg");
    cax_ENTITY_LIST problems{};
    valid = -1;
    EXPECT_EQ(cax_Body_CheckBodyGetList(&h, &problems, 0, 0, 0, &valid), 0);
    EXPECT_EQ(valid, 1);
    EXPECT_EQ(problems.count, 0);
    // The plain check must not write a report; the call with its flags set below must.
    EXPECT_EQ(std::fopen("./acis_tmp.dbg", "r"), nullptr);   // no report file without the flag
    EXPECT_EQ(cax_Body_CheckBodyGetList(&h, &problems, 1, 0, 1, &valid), 0);
    EXPECT_EQ(valid, 1);
    FILE* report = std::fopen("./acis_tmp.dbg", "r");
    EXPECT_NE(report, nullptr);
    if (report) std::fclose(report);
    // Leaves the working directory as the test found it.
    std::remove("./acis_tmp.dbg");
}

TEST_F(BodyFlat, TransformPassesRotationAndTranslationWithoutScale) {
    // A rotation of 90 degrees about z, a translation and a homogeneous scale of 2.
    cax_Transform in{};
    // The scale is stored as its reciprocal in the last element: 0.5 stands for 2.
    const double rows[4][4] = {{0, -1, 0, 3}, {1, 0, 0, 4}, {0, 0, 1, 5}, {0, 0, 0, 0.5}};
    std::memcpy(in.m, rows, sizeof rows);
    cax_Transform out{};
    // A value other than 0 shows that the last row is written and not just left as it was.
    out.m[3][0] = 9;
    EXPECT_EQ(cax_Body_GetTransform(&in, &out), 0);
    // The upper three rows pass through unchanged. The translation stays 3, 4, 5 and is not
    // multiplied by the scale.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_DOUBLE_EQ(out.m[i][j], rows[i][j]) << i << "," << j;
    EXPECT_EQ(out.m[3][0], 0.0);
    EXPECT_EQ(out.m[3][1], 0.0);
    EXPECT_EQ(out.m[3][2], 0.0);
    // The scale of 2 is dropped, so 0.5 becomes 1.
    EXPECT_EQ(out.m[3][3], 1.0);
}

TEST_F(BodyFlat, ScaleFactorOfTheBodysTransform) {
    BODY* body = Keep(kernel_fixtures::make_cuboid());
    cax_BODY h = Cax(body);
    double scale = 0;
    EXPECT_EQ(cax_Body_GetScaleFactor(&h, &scale), 0);
    // A body without a transform has the factor 1.
    EXPECT_EQ(scale, 1.0);
    ASSERT_TRUE(api_apply_transf(body, scale_transf(2.5)).ok());
    EXPECT_EQ(cax_Body_GetScaleFactor(&h, &scale), 0);
    EXPECT_DOUBLE_EQ(scale, 2.5);
}

TEST_F(BodyFlat, DistanceAndTouch) {
    BODY* a = Keep(kernel_fixtures::make_block(0, 1));
    BODY* b = Keep(kernel_fixtures::make_block(3, 4));
    BODY* c = Keep(kernel_fixtures::make_block(1, 2));
    cax_ENTITY ha{a}, hb{b}, hc{c};
    cax_Point p{9, 9, 9}, q{9, 9, 9};
    double d = 0;
    EXPECT_EQ(cax_Body_EntityEntityDistance(&ha, &hb, &p, &q, &d), 0);
    // The blocks span x from 0 to 1 and from 3 to 4, so the gap is 3 - 1 = 2. The two points lie
    // on the facing sides, p on the first entity and q on the second.
    EXPECT_NEAR(d, 2.0, 1e-9);
    EXPECT_NEAR(p.x, 1.0, 1e-9);
    EXPECT_NEAR(q.x, 3.0, 1e-9);
    int touch = -1;
    EXPECT_EQ(cax_Body_EntityEntityTouch(&ha, &hb, &touch), 0);
    EXPECT_EQ(touch, 0);
    EXPECT_EQ(cax_Body_EntityEntityTouch(&ha, &hc, &touch), 0);
    // The third block starts at x = 1, where the first one ends, so the distance is 0.
    EXPECT_EQ(touch, 1);
}

TEST_F(BodyFlat, BodyColourFromTheBodyOrALump) {
    BODY* body = Keep(kernel_fixtures::make_block(0, 1));
    cax_BODY h = Cax(body);
    char text[16];
    // The filler shows which characters a call has written.
    std::memset(text, 'x', sizeof text);
    // Without any colour the answer is 1, but the text is still set to an empty string.
    EXPECT_EQ(cax_Body_GetColor(&h, text), 1);
    EXPECT_STREQ(text, "");

    // The second lump's colour when the body has none.
    ASSERT_TRUE(api_combine_body(kernel_fixtures::make_block(5, 6), body).ok());
    // The lump that came with the combined block. The lump before it has no colour, so the search
    // has to go on along the chain.
    LUMP* second = body->lump()->next();
    ASSERT_NE(second, nullptr);
    new ATTRIB_RGB(second, 0.0, 0.0, 1.0);
    EXPECT_EQ(cax_Body_GetColor(&h, text), 0);
    EXPECT_STREQ(text, "#0000FF");

    new ATTRIB_RGB(body, 1.0, 0.5, 0.0);
    // The body's own colour goes before that of its lumps.
    EXPECT_EQ(cax_Body_GetColor(&h, text), 0);
    // Components are cut off, not rounded: 0.5 * 255 = 127.5 becomes 127, which is 7F.
    EXPECT_STREQ(text, "#FF7F00");

    // Components outside 0..1 are held to a byte: never more than the 8 characters promised.
    static_cast<ATTRIB_RGB*>(find_attrib(body, ATTRIB_ST_TYPE, ATTRIB_RGB_TYPE))->set_color(300.0, -2.0, 0.25);
    std::memset(text, 'x', sizeof text);
    EXPECT_EQ(cax_Body_GetColor(&h, text), 0);
    // 300 is held to 255 (FF) and -2 to 0 (00), while 0.25 * 255 = 63.75 becomes 63 (3F).
    EXPECT_STREQ(text, "#FF003F");
    // Seven characters and the terminator fill positions 0 to 7, so position 8 must still hold the
    // filler.
    EXPECT_EQ(text[8], 'x');

    double rgb[3] = {7, 7, 7};
    cax_ENTITY lump{second};
    EXPECT_EQ(cax_GetColorAttrib(&lump, rgb), 0);
    EXPECT_EQ(rgb[2], 1.0);
    cax_ENTITY first{body->lump()};
    double kept[3] = {7, 7, 7};
    // This query looks at the given entity alone. The lump has no colour of its own, and the one
    // on its body is not used in its place; the output stays as it was.
    EXPECT_EQ(cax_GetColorAttrib(&first, kept), 1);
    EXPECT_EQ(kept[0], 7.0);
}

TEST_F(BodyFlat, MassPropsOnlyForAVolumeNotNegative) {
    BODY* body = Keep(kernel_fixtures::make_cuboid(10, 20, 30));
    cax_BODY h = Cax(body);
    cax_Point centroid{9, 9, 9};
    cax_Transform inertia{};
    double volume = 0;
    EXPECT_EQ(cax_Body_MassProps(&h, &centroid, &inertia, &volume, 1e-4), 0);
    // 10 * 20 * 30 = 6000, with the cuboid centred on the origin.
    EXPECT_NEAR(volume, 6000.0, 1e-6);
    EXPECT_NEAR(centroid.x, 0.0, 1e-9);
    EXPECT_GT(inertia.m[0][0], 0.0);

    // Inside out: a negative volume leaves centroid and inertia as they were.
    ASSERT_TRUE(api_reverse_body(body).ok());
    cax_Point kept{9, 9, 9};
    cax_Transform keptInertia{};
    keptInertia.m[0][0] = 42;
    // A negative volume is still a successful call and is reported; only the other two outputs are
    // skipped.
    EXPECT_EQ(cax_Body_MassProps(&h, &kept, &keptInertia, &volume, 1e-4), 0);
    EXPECT_LT(volume, 0.0);
    EXPECT_EQ(kept.x, 9.0);
    EXPECT_EQ(keptInertia.m[0][0], 42.0);
}

TEST_F(BodyFlat, BodyBoxFoldsTheTransform) {
    BODY* body = Keep(kernel_fixtures::make_cuboid(10, 20, 30));
    ASSERT_TRUE(api_apply_transf(body, translate_transf(SPAvector(7, 0, 0))).ok());
    cax_BODY h = Cax(body);
    cax_BBox box{};
    EXPECT_EQ(cax_Body_GetBodyBox(&h, 0, nullptr, &box), 0);
    // Half the width of 10 on either side of the shift by 7 gives 2 and 12. In z nothing moves, so
    // the upper limit is 30 / 2 = 15.
    EXPECT_NEAR(box.minX, 2.0, 1e-6);
    EXPECT_NEAR(box.maxX, 12.0, 1e-6);
    EXPECT_NEAR(box.maxZ, 15.0, 1e-6);
    // The query changes the body: the shift is now in the geometry and the transform is gone.
    EXPECT_EQ(body->transform(), nullptr);
    cax_BODY none{nullptr};
    EXPECT_EQ(cax_Body_GetBodyBox(&none, 0, nullptr, &box), 1);
}

}  // namespace

namespace {

// Inherits Keep and the clean-up. As a suite of its own it also runs SetUpTestSuite for itself.
class BodyFlatChecks : public BodyFlat {};

TEST_F(BodyFlatChecks, FreeEdgesAnyEntityAndChecks) {
    cax_BODY solid = Cax(Keep(kernel_fixtures::make_cuboid()));
    cax_ENTITY_LIST list{};
    // Finding no free edge is answered with 1, and the list is empty.
    EXPECT_EQ(cax_Body_GetFreeEdgeList(&solid, &list), 1);
    EXPECT_EQ(list.count, 0);
    cax_ENTITY_LIST onSolids{};
    EXPECT_EQ(cax_Body_GetCoedgesOnSolids(&solid, &onSolids), 0);
    EXPECT_EQ(onSolids.count, 6);   // one loop per face
    cax_ClearEntityList(&onSolids);

    // A single face as a sheet: its four coedges have no partner.
    BODY* sheetBody = nullptr;
    FACE* face = nullptr;
    ASSERT_TRUE(api_make_planar_disk(SPAposition(0, 0, 0), SPAunit_vector(0, 0, 1), 1.0, face).ok());
    ASSERT_TRUE(api_mk_by_faces(nullptr, 1, &face, sheetBody).ok());
    cax_BODY sheet = Cax(Keep(sheetBody));
    EXPECT_EQ(cax_Body_GetFreeEdgeList(&sheet, &list), 0);
    EXPECT_GT(list.count, 0);
    cax_ClearEntityList(&list);

    cax_COEDGE coedge{};
    cax_FACE anyFace{};
    EXPECT_EQ(cax_Body_AnyCoedge(&solid, &coedge), 0);
    EXPECT_NE(coedge.coedge, nullptr);
    EXPECT_EQ(cax_Body_AnyFace(&solid, &anyFace), 0);
    EXPECT_NE(anyFace.face, nullptr);
    BODY* emptyBody = nullptr;
    ASSERT_TRUE(api_body(emptyBody).ok());
    cax_BODY empty = Cax(Keep(emptyBody));
    EXPECT_EQ(cax_Body_AnyFace(&empty, &anyFace), 0);
    // The variable still held a face of the solid from the call above, so null shows that the
    // output is written even when there is no face to give.
    EXPECT_EQ(anyFace.face, nullptr);

    cax_BODY block = Cax(Keep(kernel_fixtures::make_partitioned_block()));
    int answer = -1;
    EXPECT_EQ(cax_Body_AreCellsValid(&block, &answer), 0);
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(cax_Body_CheckOverlappingVertices(&solid, &answer), 0);
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(cax_Body_CheckFaceFaceIntersections(&solid, &answer), 0);
    EXPECT_EQ(answer, 0);
}

// The four edges of the square [x, x + 1] x [0, 1] as a closed wire.
std::vector<ENTITY*> Ring(double x) {
    // The fifth point repeats the first, which closes the wire and leaves four edges.
    std::vector<SPAposition> p = {SPAposition(x, 0, 0), SPAposition(x + 1, 0, 0), SPAposition(x + 1, 1, 0),
                                  SPAposition(x, 1, 0), SPAposition(x, 0, 0)};
    BODY* wire = nullptr;
    EXPECT_TRUE(api_make_wire(nullptr, 5, p.data(), wire).ok());
    ENTITY_LIST edges;
    api_get_edges(wire, edges);
    // Only the edges are returned, not the wire body. The caller gets back to it with
    // aci_GetOwningBody and has to delete it.
    return Items(edges);
}

TEST_F(BodyFlatChecks, LoopsOfEdges) {
    std::vector<ENTITY*> both = Ring(0);
    // The second square spans x from 5 to 6, well away from the first, so the eight edges form two
    // loops that do not touch.
    for (ENTITY* e : Ring(5)) both.push_back(e);
    cax_ENTITY_LIST rings{both.data(), static_cast<int>(both.size())};
    int count = -1;
    EXPECT_EQ(cax_Body_FindNumLoops(&rings, &count), 0);
    EXPECT_EQ(count, 2);

    cax_ENTITY_LIST loop{};
    int tolerant = -1;
    EXPECT_EQ(cax_Body_FindValidLoop(&rings, &loop, &tolerant), 0);
    // Only one ring comes back: four of the eight edges.
    EXPECT_EQ(loop.count, 4);
    EXPECT_EQ(tolerant, 0);
    cax_ClearEntityList(&loop);

    // An open chain of three edges.
    std::vector<SPAposition> p = {SPAposition(10, 0, 0), SPAposition(11, 0, 0), SPAposition(11, 1, 0),
                                  SPAposition(10, 1, 0)};
    BODY* wire = nullptr;
    ASSERT_TRUE(api_make_wire(nullptr, 4, p.data(), wire).ok());
    ENTITY_LIST openEdges;
    api_get_edges(wire, openEdges);
    std::vector<ENTITY*> open = Items(openEdges);
    cax_ENTITY_LIST chain{open.data(), static_cast<int>(open.size())};
    // The chain has two loose ends, so both calls answer 1.
    EXPECT_EQ(cax_Body_FindNumLoops(&chain, &count), 1);
    EXPECT_EQ(cax_Body_FindValidLoop(&chain, &loop, &tolerant), 1);
    cax_ClearEntityList(&loop);
    // One edge from each body is enough to find and delete it: entry 0 is from the first ring,
    // entry 4 from the second, and open[0] from the chain.
    for (ENTITY* e : {both[0], both[4], open[0]}) api_del_entity(aci_GetOwningBody(e));
}

TEST_F(BodyFlatChecks, EdgePolylinesAreCumulative) {
    BODY* body = Keep(kernel_fixtures::make_plate_with_hole());
    cax_ENTITY h{body};
    int n = -1;
    cax_ENTITY_LIST coedges{};
    cax_IntArray counts{};
    cax_DoubleArray coords{};
    // The total number of points may be left out by passing null; it can also be read from the
    // last count.
    EXPECT_EQ(cax_Body_DiscretizeEdges(&h, &n, nullptr, &coedges, &counts, &coords), 0);
    ENTITY_LIST edges;
    aci_GetEdgeList(body, edges);
    ASSERT_EQ(n, edges.iteration_count());
    ASSERT_EQ(coedges.count, n);
    ASSERT_EQ(counts.count, n);
    int previous = 0;
    for (int i = 0; i < n; ++i) {
        // Running totals that rise at each step mean that no edge is left without points.
        EXPECT_GT(counts.items[i], previous);
        EXPECT_LE(counts.items[i] - previous, 200);
        previous = counts.items[i];
        EXPECT_EQ(coedges.items[i]->identity(0), COEDGE_TYPE);
    }
    // Three coordinates per point, and the last running total is the number of all points.
    EXPECT_EQ(coords.count, 3 * counts.items[n - 1]);
    cax_ClearEntityList(&coedges);
    cax_ClearIntArray(&counts);
    cax_ClearDoubleArray(&coords);
}

TEST_F(BodyFlatChecks, PlanarBodies) {
    cax_BODY solid = Cax(Keep(kernel_fixtures::make_cuboid()));
    int planar = -1;
    EXPECT_EQ(cax_Body_IsPlanar(&solid, 1e-6, &planar), 0);
    EXPECT_EQ(planar, 0);
    // A tilted square wire lies in a plane; bent out of it, it does not.
    std::vector<SPAposition> p = {SPAposition(0, 0, 1), SPAposition(1, 0, 0), SPAposition(1, 2, 0),
                                  SPAposition(0, 2, 1), SPAposition(0, 0, 1)};
    BODY* wire = nullptr;
    ASSERT_TRUE(api_make_wire(nullptr, 5, p.data(), wire).ok());
    cax_BODY h = Cax(Keep(wire));
    EXPECT_EQ(cax_Body_IsPlanar(&h, 1e-6, &planar), 0);
    // All corners satisfy x + z = 1, for example (0, 0, 1) and (1, 2, 0).
    EXPECT_EQ(planar, 1);
    // Now x + z is 1.5 at this corner and still 1 at the other three, so no single plane holds all
    // four.
    p[3] = SPAposition(0, 2, 1.5);
    BODY* bent = nullptr;
    ASSERT_TRUE(api_make_wire(nullptr, 5, p.data(), bent).ok());
    h = Cax(Keep(bent));
    EXPECT_EQ(cax_Body_IsPlanar(&h, 1e-6, &planar), 0);
    EXPECT_EQ(planar, 0);
}

}  // namespace

}  // namespace CAE_TEST_FILE
