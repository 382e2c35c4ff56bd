// The datum holder's flat interface: creation and replacement, searches by id and type,
// listing, deletion, missing holders and failed brackets.

#include <gtest/gtest.h>

#include "aci/impl/aci_CaxArrays.h"
#include "aci/impl/aci_DatumFeature.h"
#include "aci/impl/aci_DatumHolder.h"
#include "aci/impl/aci_caxDatum.h"
#include "app/mem/mem_Alloc.h"
#include "datum_test_start.h"
#include "fixtures/kernel_fixtures.h"

namespace CAE_TEST_FILE {

namespace {

// body_ and entity_ wrap the same kernel body, because some flat calls take a body handle and
// others an entity handle. The calls report 0 for success and 1 when nothing was found or made,
// and the Add helpers pass that status on.
class DatumFlat : public ::testing::Test {
protected:
    void SetUp() override {
        datum_test::Start();
        BODY* b = kernel_fixtures::make_cuboid();
        ASSERT_NE(b, nullptr);
        body_ = CaxBody(b);
        entity_ = CaxEntity(b);
    }
    // Only x varies, so a test can tell from p.x which of several points created under one id is
    // stored.
    int AddPoint(int id, double x) {
        const cax_Point p{x, 0, 0};
        return cax_DatumHolder_CreateDatumPoint(&body_, id, &p);
    }
    // The normal has length 3, so reading back z as 1 shows that it was normalised.
    int AddPlane(int id) {
        const cax_Point p{0, 0, 1};
        const cax_Vector n{0, 0, 3};
        return cax_DatumHolder_CreateDatumPlane(&body_, id, &p, &n);
    }
    // The axes (2, 0, 0) and (1, 1, 0) are neither unit nor perpendicular; the stored frame must
    // come out as x, y, z.
    int AddCsys(int type, int id) {
        const cax_Point o{0, 0, 0};
        const cax_Vector a{2, 0, 0}, b{1, 1, 0};
        return cax_DatumHolder_CreateDatumCsys(&body_, type, id, &o, &a, &b);
    }
    cax_BODY body_{};
    cax_ENTITY entity_{};
};

TEST_F(DatumFlat, SameIdAndTypeReplacesDifferentTypesCoexist) {
    ASSERT_EQ(AddPoint(3, 1.0), 0);
    ASSERT_EQ(AddPoint(3, 2.0), 0);
    // Outputs start with a value the call would not produce, so a call that writes nothing is
    // noticed.
    int count = -1;
    cax_DatumHolder_DatumCount(&body_, 1, &count);
    EXPECT_EQ(count, 1);
    cax_Point p{};
    ASSERT_EQ(cax_DatumHolder_GetDatumPoint(&body_, 3, &p), 0);
    EXPECT_EQ(p.x, 2.0);

    ASSERT_EQ(AddPlane(3), 0);
    cax_DatumHolder_DatumCount(&body_, 0, &count);
    EXPECT_EQ(count, 2);
    // Searches by id alone meet the point first (added first); the typed ones find each kind.
    int type = 0;
    ASSERT_EQ(cax_DatumHolder_GetDatumType(&body_, 3, &type), 0);
    EXPECT_EQ(type, 1);
    cax_Vector n{9, 9, 9};
    // Plane 3 exists, yet this call fails: it looks up id 3 alone, meets the point and stops at
    // the wrong kind. GetDatumPoint and its relatives search by id and type together and do not
    // depend on the order of creation.
    EXPECT_EQ(cax_PlaneDatum_FillOut(&entity_, 3, &p, &n), 1);
    EXPECT_EQ(n.x, 9.0);   // untouched
    EXPECT_EQ(cax_PointDatum_FillOut(&entity_, 3, &p), 0);
    EXPECT_EQ(cax_DatumHolder_GetDatumPoint(&body_, 3, &p), 0);

    // Replacing the point puts the new one after the plane: now the plane comes first.
    ASSERT_EQ(AddPoint(3, 5.0), 0);
    ASSERT_EQ(cax_DatumHolder_GetDatumType(&body_, 3, &type), 0);
    EXPECT_EQ(type, 3);
    // The same call that failed above now succeeds, only because the plane has become the first
    // datum with id 3.
    ASSERT_EQ(cax_PlaneDatum_FillOut(&entity_, 3, &p, &n), 0);
    EXPECT_NEAR(n.z, 1.0, 1e-12);
}

TEST_F(DatumFlat, CountsListsAndIdOrders) {
    // The order of creation matters below: point 10, system 9, system 11, point 12. The ids are
    // not ascending, so a list sorted by id would be noticed.
    ASSERT_EQ(AddPoint(10, 1.0), 0);
    ASSERT_EQ(AddCsys(2, 9), 0);
    ASSERT_EQ(AddCsys(1, 11), 0);
    ASSERT_EQ(AddPoint(12, 4.0), 0);
    const struct {
        int type, expected;
    } counts[] = {{0, 4}, {4, 2}, {1, 2}, {2, 0}, {3, 0}};
    for (const auto& c : counts) {
        int n = -1;
        EXPECT_EQ(cax_DatumHolder_DatumCount(&body_, c.type, &n), 0);
        EXPECT_EQ(n, c.expected) << c.type;
    }

    cax_VoidArray datums{};
    ASSERT_EQ(cax_DatumHolder_GetDatums(&body_, &datums), 0);
    ASSERT_EQ(datums.count, 4);
    cax_IntArray ids{};
    ASSERT_EQ(cax_DatumHolder_GetDatumIds(&body_, &ids), 0);
    ASSERT_EQ(ids.count, 4);
    for (int i = 0; i < 4; ++i) {
        cax_ENTITY d{static_cast<ENTITY*>(datums.items[i])};
        int type = 0, id = 0;
        ASSERT_EQ(cax_DatumFeature_Type(&d, &type), 0);
        // Positions 1 and 2 hold the two coordinate systems (type 4), positions 0 and 3 the points
        // (type 1).
        EXPECT_EQ(type, i == 1 || i == 2 ? 4 : 1);
        id = static_cast<aci_DatumFeature*>(datums.items[i])->DatumId();
        EXPECT_EQ(ids.items[3 - i], id);   // the id list runs the other way
    }
    // The loop only shows that the two lists run opposite ways. This line fixes which is which:
    // datums follow creation, while ids start with the newest, giving 12, 11, 9, 10.
    EXPECT_EQ(ids.items[0], 12);
    cax_ClearVoidArray(&datums);
    // ids is filled again by GetDatumPoints below, so its first contents are released here.
    cax_ClearIntArray(&ids);

    // Coordinate system (2, 9): its frame and id.
    cax_Point o{};
    cax_Vector a{}, b{}, c{};
    int type = 0, id = 0;
    ASSERT_EQ(cax_CoordSysDatum_FillOut(&body_, 9, &o, &a, &b, &c, &type), 0);
    EXPECT_EQ(type, 2);
    EXPECT_NEAR(a.x, 1.0, 1e-12);
    EXPECT_NEAR(b.y, 1.0, 1e-12);
    EXPECT_NEAR(c.z, 1.0, 1e-12);
    ASSERT_EQ(cax_CoordSysDatum_GetId(&body_, 9, &id), 0);
    EXPECT_EQ(id, 9);
    // Id 10 is in use, but by a point, so the coordinate system call reports 1 just as for an
    // unknown id.
    EXPECT_EQ(cax_CoordSysDatum_GetId(&body_, 10, &id), 1);   // a point
    ASSERT_EQ(cax_DatumHolder_GetDatumId(&body_, 11, &id), 0);
    EXPECT_EQ(id, 11);

    // Point blocks: one per point datum, ids in the same order.
    cax_VoidArray blocks{};
    // Unlike GetDatumIds, this call lists ids in order of creation, so ids.items[i] belongs to
    // blocks.items[i].
    ASSERT_EQ(cax_DatumHolder_GetDatumPoints(&body_, &blocks, &ids), 0);
    ASSERT_EQ(blocks.count, 2);
    ASSERT_EQ(ids.count, 2);
    EXPECT_EQ(ids.items[0], 10);
    EXPECT_EQ(static_cast<double*>(blocks.items[0])[0], 1.0);
    EXPECT_EQ(ids.items[1], 12);
    EXPECT_EQ(static_cast<double*>(blocks.items[1])[0], 4.0);
    // Each block is a separate allocation and is freed with mem_Free while the array still holds
    // its pointer; clearing the array first would lose the pointers.
    for (int i = 0; i < blocks.count; ++i) mem_Free(blocks.items[i]);
    cax_ClearVoidArray(&blocks);
    cax_ClearIntArray(&ids);

    // The fives show that the box is written. The result has min 0 and max -1, an inverted box
    // that encloses nothing, although the body carries four datums.
    cax_BBox box{5, 5, 5, 5, 5, 5};
    ASSERT_EQ(cax_DatumHolder_GetDatumBbox(&body_, nullptr, &box), 0);
    EXPECT_EQ(box.minX, 0.0);
    EXPECT_EQ(box.minZ, 0.0);
    EXPECT_EQ(box.maxX, -1.0);
    EXPECT_EQ(box.maxZ, -1.0);
}

TEST_F(DatumFlat, DeletionAndMissingHolder) {
    // No holder yet: everything finds nothing.
    int n = -1, type = -1;
    cax_Point p{4, 4, 4};
    cax_DatumHolder_DatumCount(&body_, 0, &n);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(cax_DatumHolder_GetDatumType(&body_, 1, &type), 1);
    // A failed search leaves the output as it was, so callers must look at the return value and
    // not at type or p.
    EXPECT_EQ(type, -1);
    EXPECT_EQ(cax_DatumHolder_GetDatumPoint(&body_, 1, &p), 1);
    EXPECT_EQ(p.x, 4.0);
    EXPECT_EQ(cax_DatumHolder_DeleteDatum(&body_, 1), 1);
    // A count of 7 with no items must be reset to 0 even though there is no holder to list from.
    cax_IntArray ids{7, nullptr};
    cax_DatumHolder_GetDatumIds(&body_, &ids);
    EXPECT_EQ(ids.count, 0);
    // None of the reading or deleting calls above may create a holder as a side effect; only the
    // creating calls do.
    EXPECT_EQ(aci_DatumHolder::Find(body_.body), nullptr);

    ASSERT_EQ(AddPoint(1, 1.0), 0);
    ASSERT_EQ(AddPlane(2), 0);
    // Deleting an unknown id reports 1 and must leave the other datums alone, hence the count of 2
    // after it.
    EXPECT_EQ(cax_DatumHolder_DeleteDatum(&body_, 5), 1);
    cax_DatumHolder_DatumCount(&body_, 0, &n);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(cax_DatumHolder_DeleteDatum(&body_, 2), 0);
    EXPECT_EQ(cax_DatumHolder_DeleteDatum(&body_, 1), 0);
    cax_DatumHolder_DatumCount(&body_, 0, &n);
    EXPECT_EQ(n, 0);
    EXPECT_NE(aci_DatumHolder::Find(body_.body), nullptr);   // the holder stays
}

TEST_F(DatumFlat, FailedBracketsAreReportedAndLeaveNothing) {
    // A null body fails the find-or-create bracket: reported, nothing made.
    cax_BODY none{nullptr};
    const cax_Point p{0, 0, 0};
    const cax_Vector v{0, 0, 1};
    EXPECT_EQ(cax_DatumHolder_CreateDatumPoint(&none, 1, &p), 1);
    EXPECT_EQ(cax_DatumHolder_CreateDatumAxis(&none, 1, &p, &v), 1);
    EXPECT_EQ(cax_DatumHolder_CreateDatumPlane(&none, 1, &p, &v), 1);
    EXPECT_EQ(cax_DatumHolder_CreateDatumCsys(&none, 1, 1, &p, &v, &v), 1);
    EXPECT_EQ(cax_DatumHolder_DeleteDatum(&none, 1), 1);
    int type = 0;
    EXPECT_EQ(cax_DatumFeature_Type(&entity_, &type), 1);   // a body is no datum

    // Work rolled back by a failing outer bracket leaves the body as it was.
    ASSERT_EQ(AddPoint(1, 1.0), 0);
    // The bracket replaces point 1, adds plane 4 and then deletes id 1, so undoing it has to
    // reverse a replacement, an addition and a deletion.
    attrib_test::InFailingBracket([&] {
        AddPoint(1, 8.0);
        AddPlane(4);
        cax_DatumHolder_DeleteDatum(&body_, 1);
    });
    int n = 0;
    cax_DatumHolder_DatumCount(&body_, 0, &n);
    EXPECT_EQ(n, 1);
    cax_Point back{};
    ASSERT_EQ(cax_DatumHolder_GetDatumPoint(&body_, 1, &back), 0);
    // x tells the original point (1.0) from its replacement (8.0); the count alone would also be 1
    // if the wrong one had survived.
    EXPECT_EQ(back.x, 1.0);
}

}  // namespace

}  // namespace CAE_TEST_FILE
