// Cellular topology: attachment to partitioned blocks, queries, vacating, removal, copies and
// transactions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <algorithm>
#include <thread>
#include <vector>

#include "fixtures/body_measures.h"
#include "fixtures/kernel_fixtures.h"
#include "fixtures/touching_boxes.h"
#include "kernel/cells/cells_fixture.h"
#include "kernel/api_bracket.h"
#include "kernel/bulletin.h"
#include "kernel/cells/ct_api.h"
#include "kernel/io/io_errors.h"
#include "kernel/io/save_restore.h"
#include "kernel/query/query_api.h"
#include "kernel/ops_bool/bool_api.h"
#include "kernel/options.h"

namespace CAE_TEST_FILE {

namespace {

using namespace cells_fixture;

// Checks which cells the kernel finds in partitioned blocks and plain solids, and how they fare
// when cells are vacated, invalidated, copied, removed or rolled back. A test builds its own body,
// attaches cells, fetches them through cells_of or by a point through cell_at, and compares them
// with values worked out from the block's dimensions. Links are followed both ways: down from the
// lump's ATTRIB_CELL, and from a face's ATTRIB_FACECFACE, whose back and front cell faces lead to
// the cells on its two sides. The validity option and the interrupt query outlive a test's body,
// so they have to be set back.
TEST_F(CellsTest, BlockSplitByAPlaneGivesTwoCellsSharingTheInternalFace) {
    BODY* b = split_block({4.0});
    ASSERT_EQ(lump_count(b), 1);
    // Found before the attachment: the union has already marked the partition as double-sided with
    // material on both sides, and attaching only adds the cells.
    FACE* mid = internal_face(b);
    ASSERT_NE(mid, nullptr);
    ASSERT_TRUE(api_ct_attach(b).ok());

    ATTRIB_CELL* a = find_cell_attrib(b->lump());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->count_cells(), 2);
    std::vector<CELL3D*> cells = cells_of(b);
    ASSERT_EQ(cells.size(), 2u);
    CELL3D* left = cell_at(b, 2, 5, 5);
    CELL3D* right = cell_at(b, 8, 5, 5);
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    ASSERT_NE(left, right);
    EXPECT_NEAR(volume(left), 400.0, 1e-6);
    EXPECT_NEAR(volume(right), 600.0, 1e-6);

    // The internal face: double-sided, one cell behind it and the other in front.
    EXPECT_EQ(mid->sides(), DOUBLE_SIDED);
    ATTRIB_FACECFACE* fa = find_cface_attrib(mid);
    ASSERT_NE(fa, nullptr);
    ASSERT_NE(fa->front_cface(), nullptr);
    ASSERT_NE(fa->back_cface(), nullptr);
    // The face's normal points out of the cell behind it, which therefore uses the face as it
    // stands; the cell in front uses the same face reversed.
    EXPECT_EQ(fa->back_cface()->sense(), FORWARD);
    EXPECT_EQ(fa->front_cface()->sense(), REVERSED);
    // Compared as a set, because which of the two cells lies in front depends on the way the union
    // left the face's normal.
    std::set<CELL*> sides{fa->front_cface()->cell(), fa->back_cface()->cell()};
    EXPECT_EQ(sides, (std::set<CELL*>{left, right}));

    // Each cell's shell lists each of its six faces once; outer faces have only a back cell.
    for (CELL3D* c : cells) {
        EXPECT_EQ(c->count_cshells(), 1);
        ENTITY_LIST fl;
        // The list holds an entity once while count_cfaces counts cell faces, so six from both
        // means that no face is listed twice.
        ct_cell_faces(c, fl);
        EXPECT_EQ(c->count_cfaces(), 6);
        EXPECT_EQ(fl.iteration_count(), 6);
        EXPECT_TRUE(c->valid());
        EXPECT_EQ(c->lump(), b->lump());
    }
    for (FACE* f : faces_of(b)) {
        if (f == mid) continue;
        ATTRIB_FACECFACE* ofa = find_cface_attrib(f);
        ASSERT_NE(ofa, nullptr);
        EXPECT_EQ(ofa->front_cface(), nullptr);
        ASSERT_NE(ofa->back_cface(), nullptr);
        EXPECT_EQ(back_cell(f), ofa->back_cface()->cell());
    }
    EXPECT_EQ(check_faults(b), 0);
}

TEST_F(CellsTest, PointInCellAndMassProperties) {
    BODY* b = split_block({4.0});
    ASSERT_TRUE(api_ct_attach(b).ok());
    CELL3D* left = cell_at(b, 2, 5, 5);
    ASSERT_NE(left, nullptr);
    struct row {
        double x, y, z;
        point_containment want;
    };
    // The cell is [0, 4] x [0, 10] x [0, 10]. A point on the partition x = 4 counts as boundary
    // just like one on the outer wall x = 0, and (8, 5, 5) is outside although the body holds it,
    // since it lies in the other cell.
    const row rows[] = {{2, 5, 5, point_inside},   {4, 5, 5, point_boundary}, {8, 5, 5, point_outside},
                        {0, 5, 5, point_boundary}, {2, 11, 5, point_outside}, {3.9, 9.9, 0.1, point_inside}};
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.x << "," << r.y << "," << r.z);
        EXPECT_EQ(classify(left, r.x, r.y, r.z), r.want);
    }

    // 4 x 10 x 10 box: centroid (2,5,5); inertia about (0,5,5) by parallel axes.
    double v = 0, accy = 0, pm[3] = {0, 0, 0};
    SPAposition cen;
    SPAmatrix in;
    SPAunit_vector ax[3];
    ASSERT_TRUE(api_ct_cell_mass_pr(left, SPAposition(0, 5, 5), SPAunit_vector(0, 0, 1), 0, 1e-6, v, cen, in, pm, ax,
                                    accy)
                    .ok());
    EXPECT_NEAR(v, 400, 1e-6);
    EXPECT_NEAR(cen.x(), 2, 1e-9);
    EXPECT_NEAR(cen.y(), 5, 1e-9);
    EXPECT_NEAR(cen.z(), 5, 1e-9);
    // About the centroid the moments are 400 * 200 / 12 = 6666.67 for x and 400 * 116 / 12 =
    // 3866.67 for y and z. The reference point lies 2 away along x, so y and z gain 400 * 2 * 2 =
    // 1600, giving 5466.67, and x gains nothing.
    const double ixx = 400 * (100 + 100) / 12.0, iyy_c = 400 * (16 + 100) / 12.0;
    EXPECT_NEAR(in.element(0, 0), ixx, 1e-6);
    EXPECT_NEAR(in.element(1, 1), iyy_c + 400 * 4, 1e-6);
    EXPECT_NEAR(in.element(2, 2), iyy_c + 400 * 4, 1e-6);
    EXPECT_NEAR(in.element(0, 1), 0, 1e-6);

    // Bad arguments: a failed outcome, outputs untouched.
    point_containment pc = point_outside;
    EXPECT_FALSE(api_ct_point_in_cell(SPAposition(0, 0, 0), nullptr, pc).ok());
    EXPECT_EQ(pc, point_outside);
    // No volume is negative here, so -7 still standing after the call shows that the output was
    // not written.
    double v2 = -7;
    EXPECT_FALSE(api_ct_cell_mass_pr(left, SPAposition(), SPAunit_vector(0, 0, 1), 9, 1e-6, v2, cen, in, pm, ax, accy).ok());
    EXPECT_EQ(v2, -7);
}

TEST_F(CellsTest, VacatingOneCellKeepsTheOtherWithTheSharedFaceSingleSided) {
    // Vacate the cell behind the internal face, then (on a fresh body) the one in front of it.
    for (int which = 0; which < 2; ++which) {
        SCOPED_TRACE(which);
        BODY* b = split_block({4.0});
        ASSERT_TRUE(api_ct_attach(b).ok());
        FACE* mid = internal_face(b);
        ATTRIB_FACECFACE* fa = find_cface_attrib(mid);
        // Both cells are read before the vacating, because afterwards the face leads to the kept
        // one alone.
        CELL3D* gone = static_cast<CELL3D*>((which == 0 ? fa->back_cface() : fa->front_cface())->cell());
        CELL3D* kept = static_cast<CELL3D*>((which == 0 ? fa->front_cface() : fa->back_cface())->cell());
        const double kept_volume = volume(kept);
        ASSERT_TRUE(api_ct_vacate_cell(gone).ok());

        EXPECT_TRUE(gone->is_deleted());
        EXPECT_FALSE(kept->is_deleted());
        ASSERT_EQ(cells_of(b).size(), 1u);
        EXPECT_EQ(cells_of(b)[0], kept);
        EXPECT_NEAR(volume(kept), kept_volume, 1e-6);
        EXPECT_FALSE(mid->is_deleted());
        EXPECT_EQ(mid->sides(), SINGLE_SIDED);
        // In the first round the kept cell was in front of the face, in the second behind it. It
        // must end up behind it in both, as on any outer face, so the first round needs the face
        // turned over.
        EXPECT_EQ(back_cell(mid), kept);
        EXPECT_EQ(front_cell(mid), nullptr);
        EXPECT_EQ(find_cface_attrib(mid)->back_cface()->sense(), FORWARD);
        // The block had 11 faces; the five that bounded only the vacated cell are gone, and the
        // partition closes the kept cell as its sixth.
        EXPECT_EQ(faces_of(b).size(), 6u);
        // Measured on the body too, to show that the solid itself has shrunk and not only its list
        // of cells.
        mass_props mp;
        ASSERT_TRUE(api_body_mass_props(b, mp).ok());
        EXPECT_NEAR(mp.get_volume(), kept_volume, 1e-6);
        EXPECT_EQ(check_faults(b), 0);
    }
}

// The check hands back the cells it measured with a positive volume, so that a caller telling
// cells by their volume's sign need not measure them again: every valid cell, of the body or of
// the cell asked about, and no cell marked invalid (the check does not measure those).
TEST_F(CellsTest, TheCheckNamesTheCellsItMeasuredPositive) {
    BODY* b = split_block({4.0});
    ASSERT_TRUE(api_ct_attach(b).ok());
    const std::vector<CELL3D*> cells = cells_of(b);
    ASSERT_EQ(cells.size(), 2u);
    ENTITY_LIST bad, positive;
    ASSERT_TRUE(api_check_ct_volumes(b, &bad, &positive).ok());
    EXPECT_EQ(bad.iteration_count(), 0);
    EXPECT_EQ(positive.iteration_count(), 2);
    for (CELL3D* c : cells) EXPECT_TRUE(positive.contains(c));

    ENTITY_LIST one;
    // A single cell may stand in for the body, and the list of faults may be null; the
    // neighbouring cell must then stay out of the result.
    ASSERT_TRUE(api_check_ct_volumes(cells[1], nullptr, &one).ok());
    EXPECT_EQ(one.iteration_count(), 1);
    EXPECT_TRUE(one.contains(cells[1]));

    // A change made directly on an entity goes inside an API bracket, which records it and
    // declares the result tested below.
    API_BEGIN
        cells[0]->invalidate();
    API_END
    ASSERT_TRUE(result.ok());
    ENTITY_LIST after;
    ASSERT_TRUE(api_check_ct_volumes(b, nullptr, &after).ok());
    EXPECT_EQ(after.iteration_count(), 1);
    EXPECT_FALSE(after.contains(cells[0]));
    EXPECT_TRUE(after.contains(cells[1]));
    EXPECT_FALSE(api_check_ct_volumes(nullptr, nullptr, &after).ok());
}

TEST_F(CellsTest, FailedAttachmentLeavesNoCellAttribute) {
    // An outer face wrongly marked internal: the validity check refuses the cells.
    BODY* b = box(0, 10);
    FACE* f = faces_of(b)[0];
    // The box has nothing beyond this face, so marking it as having material on both sides
    // contradicts the solid.
    API_BEGIN
        f->set_sides(DOUBLE_SIDED);
        f->set_cont(BOTH_INSIDE);
    API_END
    ASSERT_TRUE(result.ok());
    EXPECT_FALSE(api_ct_attach_cells(b->lump()).ok());
    EXPECT_EQ(find_cell_attrib(b->lump()), nullptr);
    for (FACE* g : faces_of(b)) EXPECT_EQ(find_cface_attrib(g), nullptr);
    // With the check off the same attachment goes through.
    ASSERT_TRUE(api_set_int_option("ct_validity_check", 0).ok());
    EXPECT_TRUE(api_ct_attach_cells(b->lump()).ok());
    EXPECT_NE(find_cell_attrib(b->lump()), nullptr);
    ENTITY_LIST bad;
    ASSERT_TRUE(api_check_ct(b, &bad).ok());
    EXPECT_GT(bad.iteration_count(), 0);

    // A later failure in the caller's bracket rolls the attachment back.
    BODY* c = split_block({4.0});
    // Declared outside the braces because the bracket's own result ends with them.
    outcome o(0);
    {
        API_BEGIN
            check_outcome(api_ct_attach(c));
            // Tells the two failures apart: had the attachment made nothing, the error would be
            // API_FAILED. BAD_STATE below therefore proves that the attribute was there before the
            // rollback took it away.
            if (!find_cell_attrib(c->lump())) sys_error(kernel_err::API_FAILED);
            sys_error(kernel_err::BAD_STATE);
        API_END
        o = result;
    }
    EXPECT_EQ(o.error_number(), kernel_err::BAD_STATE);
    EXPECT_EQ(find_cell_attrib(c->lump()), nullptr);
    for (FACE* g : faces_of(c)) EXPECT_EQ(find_cface_attrib(g), nullptr);
}

// The engine's volume maker is told to stop when the host asks for an interrupt: the attachment
// fails and leaves nothing, and goes through once the host no longer asks. Only the thread that
// set the query asks it.
TEST_F(CellsTest, AnInterruptAskedStopsTheEnginesVolumeMakerAndAttachesNothing) {
    // Static, so that the lambda can read it without a capture and still convert to a plain
    // function pointer.
    static bool asking = false;
    set_acis_interrupt_query([] { return asking; });
    BODY* b = split_block({4.0});
    asking = true;
    // Starts true, so that the false expected below can only have been written by the other
    // thread; the join comes before the read.
    bool elsewhere = true;
    std::thread([&] { elsewhere = acis_interrupt_asked(); }).join();
    EXPECT_FALSE(elsewhere);
    EXPECT_TRUE(acis_interrupt_asked());
    EXPECT_FALSE(api_ct_attach_cells(b->lump()).ok());
    EXPECT_EQ(find_cell_attrib(b->lump()), nullptr);
    asking = false;
    EXPECT_TRUE(api_ct_attach_cells(b->lump()).ok());
    EXPECT_NE(find_cell_attrib(b->lump()), nullptr);
    // The query must not stay set, or later tests on this thread would go on asking it.
    set_acis_interrupt_query(nullptr);
    EXPECT_FALSE(acis_interrupt_asked());
}

TEST_F(CellsTest, ThreeWaySplitAndBodyCopy) {
    BODY* b = split_block({3.0, 7.5});
    ASSERT_TRUE(api_ct_attach(b).ok());
    std::vector<CELL3D*> cells = cells_of(b);
    ASSERT_EQ(cells.size(), 3u);
    double sum = 0;
    for (CELL3D* c : cells) sum += volume(c);
    EXPECT_NEAR(sum, 1000.0, 1e-6);
    // The middle slab runs from 3 to 7.5, so its volume is 4.5 * 10 * 10 = 450.
    EXPECT_NEAR(volume(cell_at(b, 5, 5, 5)), 450.0, 1e-6);

    BODY* copy = nullptr;
    ASSERT_TRUE(api_copy_body(b, copy).ok());
    std::vector<CELL3D*> copied = cells_of(copy);
    ASSERT_EQ(copied.size(), 3u);
    // Used to show that the copied cells refer to the copy's own faces; a link left to the
    // original's face would not be in this set.
    std::set<ENTITY*> copy_faces;
    for (FACE* f : faces_of(copy)) copy_faces.insert(f);
    double csum = 0;
    for (std::size_t i = 0; i < copied.size(); ++i) {
        EXPECT_NE(copied[i], cells[i]);
        EXPECT_EQ(copied[i]->lump(), copy->lump());
        EXPECT_NEAR(volume(copied[i]), volume(cells[i]), 1e-6);
        ENTITY_LIST fl;
        ct_cell_faces(copied[i], fl);
        for (ENTITY* f : fl) EXPECT_TRUE(copy_faces.count(f));
        csum += volume(copied[i]);
    }
    EXPECT_NEAR(csum, 1000.0, 1e-6);
    EXPECT_EQ(check_faults(copy), 0);
    // The copy is independent: vacating a cell there leaves the original's cells alone.
    ASSERT_TRUE(api_ct_vacate_cell(copied[0]).ok());
    EXPECT_EQ(cells_of(copy).size(), 2u);
    EXPECT_EQ(cells_of(b).size(), 3u);
    EXPECT_EQ(check_faults(b), 0);
}

TEST_F(CellsTest, SolidWithACavityIsOneCellWithTwoShells) {
    BODY* outer = box(0, 10);
    // Moved to the middle, the cuboid spans [4, 6] on each axis. It takes 8 from the 1000 and
    // touches no outer face, so its walls form a second shell and the block's centre lies outside
    // the cell.
    BODY* hole = kernel_fixtures::make_cuboid(2, 2, 2);
    ASSERT_TRUE(api_apply_transf(hole, translate_transf(SPAvector(5, 5, 5))).ok());
    ASSERT_TRUE(api_subtract(hole, outer).ok());
    ASSERT_TRUE(api_ct_attach(outer).ok());
    std::vector<CELL3D*> cells = cells_of(outer);
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(cells[0]->count_cshells(), 2);
    EXPECT_NEAR(volume(cells[0]), 992.0, 1e-6);
    EXPECT_EQ(classify(cells[0], 5, 5, 5), point_outside);
    EXPECT_EQ(classify(cells[0], 1, 1, 1), point_inside);
}

// Solids of one closed shell (seams, curved faces, a hole through) get their one cell without the
// volume maker: every face bounds it on its front, and the cell holds the solid's volume.
TEST_F(CellsTest, EachClosedSolidIsOneCellOnTheFrontOfEveryFace) {
    struct Case {
        const char* what;
        BODY* body;
        double volume;
    };
    const double pi = std::acos(-1.0);
    // The plate's expected volume is measured on a second plate that never gets cells, so it does
    // not depend on the attachment under test.
    for (const Case& c : {Case{"box", kernel_fixtures::make_cuboid(10, 20, 30), 6000.0},
                          Case{"cylinder, a seam on its side", kernel_fixtures::make_cylinder(2.0, 5.0), pi * 4.0 * 5.0},
                          Case{"plate with a hole", kernel_fixtures::make_plate_with_hole(),
                               kernel_fixtures::volume_of(kernel_fixtures::make_plate_with_hole())}}) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.body, nullptr);
        ASSERT_TRUE(api_ct_attach(c.body).ok());
        const std::vector<CELL3D*> cells = cells_of(c.body);
        ASSERT_EQ(cells.size(), 1u);
        EXPECT_EQ(cells[0]->count_cshells(), 1);
        // Counted over the shells together by the inner loop's step; the total must equal the
        // number of faces, a seam on the cylinder's side adding none.
        int cfaces = 0;
        for (CSHELL* sh = cells[0]->cshell(); sh; sh = sh->next())
            for (CFACE* f = sh->cface(); f; f = f->next(), ++cfaces) EXPECT_EQ(f->sense(), FORWARD);
        EXPECT_EQ(cfaces, static_cast<int>(faces_of(c.body).size()));
        EXPECT_NEAR(volume(cells[0]), c.volume, 1e-6 * c.volume);
        EXPECT_EQ(check_faults(c.body), 0);
    }
}

TEST_F(CellsTest, ReattachKeepsValidCellsAndReplacesInvalidOnes) {
    BODY* b = split_block({4.0});
    ASSERT_TRUE(api_ct_attach(b).ok());
    const std::vector<CELL3D*> before = cells_of(b);
    ASSERT_EQ(before.size(), 2u);
    CELL3D* kept = before[0];
    CELL3D* stale = before[1];
    ENTITY_LIST made;
    ASSERT_TRUE(api_ct_attach_cells(b->lump(), &made).ok());
    EXPECT_EQ(made.iteration_count(), 0);
    // The same pointers in the same order: attaching again must neither rebuild nor reorder cells
    // that are still valid.
    EXPECT_EQ(cells_of(b), before);

    API_BEGIN
        stale->invalidate();
    API_END
    ASSERT_TRUE(result.ok());
    EXPECT_FALSE(stale->valid());
    // Worked out as the block less the kept cell, so that the new cell is compared with a figure
    // that owes nothing to the invalid one.
    const double stale_volume = 1000.0 - volume(kept);
    ASSERT_TRUE(api_ct_attach_cells(b->lump(), &made).ok());
    ASSERT_EQ(made.iteration_count(), 1);
    // The invalid cell stays, emptied, for the caller to remove; the new one follows it.
    std::vector<CELL3D*> now = cells_of(b);
    ASSERT_EQ(now.size(), 3u);
    EXPECT_EQ(now[0], kept);
    EXPECT_EQ(now[1], stale);
    // Its shell is gone because the new cell now bounds that region; the emptied cell is still
    // listed under the lump, and the check below names it as a fault.
    EXPECT_EQ(stale->cshell(), nullptr);
    EXPECT_EQ(now[2], made[0]);
    EXPECT_NEAR(volume(now[2]), stale_volume, 1e-6);
    ENTITY_LIST bad;
    ASSERT_TRUE(api_check_ct(b, &bad).ok());
    EXPECT_TRUE(bad.contains(stale));
    EXPECT_FALSE(bad.contains(kept));
}

TEST_F(CellsTest, LoseRemoveAndCopyCell) {
    BODY* b = split_block({4.0});
    ASSERT_TRUE(api_ct_attach(b).ok());
    BODY* piece = nullptr;
    ASSERT_TRUE(api_ct_copy_cell(cell_at(b, 8, 5, 5), piece).ok());
    ASSERT_NE(piece, nullptr);
    mass_props mp;
    ASSERT_TRUE(api_body_mass_props(piece, mp).ok());
    EXPECT_NEAR(mp.get_volume(), 600.0, 1e-6);
    // The copied cell comes back as a plain solid body, with the cell's volume but no cells of its
    // own.
    EXPECT_EQ(cells_of(piece).size(), 0u);

    ASSERT_TRUE(api_ct_lose_cells(b).ok());
    EXPECT_EQ(find_cell_attrib(b->lump()), nullptr);
    for (FACE* f : faces_of(b)) EXPECT_EQ(find_cface_attrib(f), nullptr);
    // Two slabs of six faces each share the partition: 6 + 6 - 1 = 11.
    EXPECT_EQ(faces_of(b).size(), 11u);   // the faces themselves stay

    // Attached once more so that the removal has cells to take away. It accepts a list that holds
    // the body, but must fail on one that holds a face.
    ASSERT_TRUE(api_ct_attach(b).ok());
    ENTITY_LIST l;
    l.add(b);
    ASSERT_TRUE(api_ct_remove(l).ok());
    EXPECT_EQ(find_cell_attrib(b->lump()), nullptr);
    ENTITY_LIST wrong;
    wrong.add(faces_of(b)[0]);
    EXPECT_FALSE(api_ct_remove(wrong).ok());
}

}  // namespace

}  // namespace CAE_TEST_FILE
