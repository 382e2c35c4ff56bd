// Cellular topology: attachment to partitioned blocks, queries, vacating, removal, copies,
// transactions and the kernel file.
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

BODY* box(double x0, double x1) {
    BODY* b = kernel_fixtures::make_cuboid(x1 - x0, 10, 10);
    EXPECT_NE(b, nullptr);
    EXPECT_TRUE(api_apply_transf(b, translate_transf(SPAvector((x0 + x1) / 2, 5, 5))).ok());
    return b;
}

// The 10 x 10 x 10 block [0,10]^3 partitioned at the given x planes: one lump, internal faces.
BODY* split_block(const std::vector<double>& cuts) {
    std::vector<double> xs{0.0};
    xs.insert(xs.end(), cuts.begin(), cuts.end());
    xs.push_back(10.0);
    BODY* blank = box(xs[0], xs[1]);
    for (std::size_t i = 1; i + 1 < xs.size(); ++i) {
        BODY* tool = box(xs[i], xs[i + 1]);
        EXPECT_TRUE(api_boolean(tool, blank, NONREG_UNION).ok());
    }
    return blank;
}

std::vector<CELL3D*> cells_of(BODY* b) {
    ENTITY_LIST in, out;
    in.add(b);
    EXPECT_TRUE(api_ct_get_all_cells(in, out).ok());
    std::vector<CELL3D*> v;
    for (ENTITY* e : out)
        if (is_CELL3D(e)) v.push_back(static_cast<CELL3D*>(e));
    return v;
}

double volume(CELL3D* c) { return kernel_fixtures::cell_volume(c); }

std::vector<FACE*> faces_of(BODY* b) {
    ENTITY_LIST l;
    api_get_faces(b, l);
    std::vector<FACE*> out;
    for (ENTITY* e : l) out.push_back(static_cast<FACE*>(e));
    return out;
}

FACE* internal_face(BODY* b) {
    for (FACE* f : faces_of(b))
        if (f->sides() == DOUBLE_SIDED && f->cont() == BOTH_INSIDE) return f;
    return nullptr;
}

int lump_count(BODY* b) {
    int n = 0;
    for (LUMP* l = b->lump(); l; l = l->next()) ++n;
    return n;
}

int check_faults(ENTITY* e) {
    ENTITY_LIST bad;
    EXPECT_TRUE(api_check_ct(e, &bad).ok());
    return bad.iteration_count();
}

point_containment classify(CELL3D* c, double x, double y, double z) {
    point_containment pc = point_unknown;
    EXPECT_TRUE(api_ct_point_in_cell(SPAposition(x, y, z), c, pc).ok());
    return pc;
}

// The cell whose region holds the point.
CELL3D* cell_at(BODY* b, double x, double y, double z) {
    for (CELL3D* c : cells_of(b))
        if (classify(c, x, y, z) == point_inside) return c;
    return nullptr;
}

class CellsTest : public ::testing::Test {
protected:
    void SetUp() override {
        kernel_fixtures::start_modeller();
        api_set_int_option("ct_validity_check", 1);
    }
};

TEST_F(CellsTest, BlockSplitByAPlaneGivesTwoCellsSharingTheInternalFace) {
    BODY* b = split_block({4.0});
    ASSERT_EQ(lump_count(b), 1);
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
    EXPECT_EQ(fa->back_cface()->sense(), FORWARD);
    EXPECT_EQ(fa->front_cface()->sense(), REVERSED);
    std::set<CELL*> sides{fa->front_cface()->cell(), fa->back_cface()->cell()};
    EXPECT_EQ(sides, (std::set<CELL*>{left, right}));

    // Each cell's shell lists each of its six faces once; outer faces have only a back cell.
    for (CELL3D* c : cells) {
        EXPECT_EQ(c->count_cshells(), 1);
        ENTITY_LIST fl;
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
    const double ixx = 400 * (100 + 100) / 12.0, iyy_c = 400 * (16 + 100) / 12.0;
    EXPECT_NEAR(in.element(0, 0), ixx, 1e-6);
    EXPECT_NEAR(in.element(1, 1), iyy_c + 400 * 4, 1e-6);
    EXPECT_NEAR(in.element(2, 2), iyy_c + 400 * 4, 1e-6);
    EXPECT_NEAR(in.element(0, 1), 0, 1e-6);

    // Bad arguments: a failed outcome, outputs untouched.
    point_containment pc = point_outside;
    EXPECT_FALSE(api_ct_point_in_cell(SPAposition(0, 0, 0), nullptr, pc).ok());
    EXPECT_EQ(pc, point_outside);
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
        EXPECT_EQ(back_cell(mid), kept);
        EXPECT_EQ(front_cell(mid), nullptr);
        EXPECT_EQ(find_cface_attrib(mid)->back_cface()->sense(), FORWARD);
        EXPECT_EQ(faces_of(b).size(), 6u);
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
    ASSERT_TRUE(api_check_ct_volumes(cells[1], nullptr, &one).ok());
    EXPECT_EQ(one.iteration_count(), 1);
    EXPECT_TRUE(one.contains(cells[1]));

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
    outcome o(0);
    {
        API_BEGIN
            check_outcome(api_ct_attach(c));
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
    static bool asking = false;
    set_acis_interrupt_query([] { return asking; });
    BODY* b = split_block({4.0});
    asking = true;
    bool elsewhere = true;
    std::thread([&] { elsewhere = acis_interrupt_asked(); }).join();
    EXPECT_FALSE(elsewhere);
    EXPECT_TRUE(acis_interrupt_asked());
    EXPECT_FALSE(api_ct_attach_cells(b->lump()).ok());
    EXPECT_EQ(find_cell_attrib(b->lump()), nullptr);
    asking = false;
    EXPECT_TRUE(api_ct_attach_cells(b->lump()).ok());
    EXPECT_NE(find_cell_attrib(b->lump()), nullptr);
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
    EXPECT_NEAR(volume(cell_at(b, 5, 5, 5)), 450.0, 1e-6);

    BODY* copy = nullptr;
    ASSERT_TRUE(api_copy_body(b, copy).ok());
    std::vector<CELL3D*> copied = cells_of(copy);
    ASSERT_EQ(copied.size(), 3u);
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
    EXPECT_EQ(cells_of(b), before);

    API_BEGIN
        stale->invalidate();
    API_END
    ASSERT_TRUE(result.ok());
    EXPECT_FALSE(stale->valid());
    const double stale_volume = 1000.0 - volume(kept);
    ASSERT_TRUE(api_ct_attach_cells(b->lump(), &made).ok());
    ASSERT_EQ(made.iteration_count(), 1);
    // The invalid cell stays, emptied, for the caller to remove; the new one follows it.
    std::vector<CELL3D*> now = cells_of(b);
    ASSERT_EQ(now.size(), 3u);
    EXPECT_EQ(now[0], kept);
    EXPECT_EQ(now[1], stale);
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
    EXPECT_EQ(cells_of(piece).size(), 0u);

    ASSERT_TRUE(api_ct_lose_cells(b).ok());
    EXPECT_EQ(find_cell_attrib(b->lump()), nullptr);
    for (FACE* f : faces_of(b)) EXPECT_EQ(find_cface_attrib(f), nullptr);
    EXPECT_EQ(faces_of(b).size(), 11u);   // the faces themselves stay

    ASSERT_TRUE(api_ct_attach(b).ok());
    ENTITY_LIST l;
    l.add(b);
    ASSERT_TRUE(api_ct_remove(l).ok());
    EXPECT_EQ(find_cell_attrib(b->lump()), nullptr);
    ENTITY_LIST wrong;
    wrong.add(faces_of(b)[0]);
    EXPECT_FALSE(api_ct_remove(wrong).ok());
}

TEST_F(CellsTest, SaveAndRestoreGiveBackTheSameCells) {
    for (logical text : {TRUE, FALSE}) {
        SCOPED_TRACE(text ? "text" : "binary");
        BODY* b = split_block({3.0, 7.5});
        ASSERT_TRUE(api_ct_attach(b).ok());
        std::vector<double> vols;
        for (CELL3D* c : cells_of(b)) vols.push_back(volume(c));
        std::FILE* fp = std::tmpfile();
        ASSERT_NE(fp, nullptr);
        ENTITY_LIST out;
        out.add(b);
        ASSERT_TRUE(api_save_entity_list(fp, text, out).ok());
        std::rewind(fp);
        ENTITY_LIST in;
        ASSERT_TRUE(api_restore_entity_list(fp, text, in).ok());
        std::fclose(fp);
        ASSERT_EQ(in.iteration_count(), 1);
        BODY* r = static_cast<BODY*>(in[0]);
        ASSERT_NE(r, b);
        std::vector<CELL3D*> cells = cells_of(r);
        ASSERT_EQ(cells.size(), vols.size());
        for (std::size_t i = 0; i < cells.size(); ++i) {
            EXPECT_EQ(cells[i]->lump(), r->lump());
            EXPECT_TRUE(cells[i]->valid());
            EXPECT_NEAR(volume(cells[i]), vols[i], 1e-6);
        }
        EXPECT_NE(cell_at(r, 5, 5, 5), nullptr);
        EXPECT_EQ(check_faults(r), 0);
        int internal = 0;
        for (FACE* f : faces_of(r))
            if (front_cell(f) && back_cell(f)) ++internal;
        EXPECT_EQ(internal, 2);
    }
}

// Counts the losses of the cells it is put on.
int g_cell_losses = 0;
class cell_probe : public ATTRIB {
    ENTITY_FUNCTIONS(cell_probe, ATTRIB, 1, 6111, "cell_probe")
public:
    explicit cell_probe(ENTITY* owner = nullptr) : ATTRIB(owner) {}
    void lose() override {
        ++g_cell_losses;
        ATTRIB::lose();
    }
};

// Regular Booleans on the block partitioned at x = 4 (cells attached): the result stays one lump
// with its internal face, each cell keeps its entity when material of it is left, a cell left
// without material goes from its lump's list (its attributes hear the loss), and the cells check
// clean.
TEST_F(CellsTest, RegularBooleansThroughThePartitionKeepOneLumpAndItsCells) {
    constexpr double kPi = 3.14159265358979323846;
    struct row {
        const char* name;
        BOOL_TYPE type;
        double x0, x1, y0, y1, z0, z1;   // a box tool; x1 < x0: a cylinder of radius 2 along x
        double left, right;              // cell volumes after; right < 0: one cell is left
    };
    const row rows[] = {
        {"groove", SUBTRACTION, 2, 6, -1, 11, 8, 12, 400 - 40, 600 - 40},
        {"hole", SUBTRACTION, -1, -2, 0, 0, 0, 0, 400 - 4 * 4 * kPi, 600 - 4 * 6 * kPi},
        {"bump", UNION, 6, 8, 3, 7, 9, 13, 400, 600 + 24},
        // The bump joins the material on both sides of the partition: one cell, the partition a
        // fin inside it.
        {"bridge", UNION, 2, 6, 3, 7, 9, 13, 1000 + 4 * 4 * 3, -1},
        {"common", INTERSECTION, 1, 7, 2, 8, 2, 8, 3 * 36, 3 * 36},
        {"right cell", SUBTRACTION, 4, 12, -1, 11, -1, 11, 400, -1},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        g_cell_losses = 0;
        BODY* b = split_block({4.0});
        ASSERT_TRUE(api_ct_attach(b).ok());
        CELL3D* left = cell_at(b, 2, 5, 5);
        CELL3D* right = cell_at(b, 8, 5, 5);
        ASSERT_TRUE(left && right);
        new cell_probe(left);
        new cell_probe(right);
        BODY* tool = nullptr;
        if (r.x1 < r.x0) {
            tool = kernel_fixtures::make_cylinder(2, 12);   // along z from z = 0
            ASSERT_TRUE(api_apply_transf(tool, rotate_transf(kPi / 2, SPAvector(0, 1, 0)) *
                                                   translate_transf(SPAvector(-1, 5, 5)))
                            .ok());
        } else {
            tool = kernel_fixtures::make_cuboid(r.x1 - r.x0, r.y1 - r.y0, r.z1 - r.z0);
            ASSERT_TRUE(api_apply_transf(tool, translate_transf(SPAvector((r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2,
                                                                          (r.z0 + r.z1) / 2)))
                            .ok());
        }
        ASSERT_TRUE(api_boolean(tool, b, r.type).ok());
        EXPECT_EQ(lump_count(b), 1);
        EXPECT_EQ(check_faults(b), 0);
        EXPECT_TRUE(kernel_fixtures::checks_clean(b));
        ATTRIB_CELL* a = find_cell_attrib(b->lump());
        ASSERT_NE(a, nullptr);
        if (r.right > 0) {
            EXPECT_FALSE(left->is_deleted());
            EXPECT_NEAR(volume(left), r.left, 1e-6 * r.left);
            EXPECT_EQ(a->count_cells(), 2);
            EXPECT_FALSE(right->is_deleted());
            EXPECT_NEAR(volume(right), r.right, 1e-6 * r.right);
            EXPECT_EQ(g_cell_losses, 0);
            FACE* mid = internal_face(b);
            ASSERT_NE(mid, nullptr);
            EXPECT_EQ((std::set<CELL*>{back_cell(mid), front_cell(mid)}), (std::set<CELL*>{left, right}));
        } else {
            // The cell that bounded most of the region stays; the other is gone.
            ASSERT_EQ(a->count_cells(), 1);
            CELL* kept = a->cell();
            EXPECT_TRUE(kept == left || kept == right);
            EXPECT_TRUE((kept == left ? right : left)->is_deleted());
            EXPECT_EQ(g_cell_losses, 1);
            EXPECT_NEAR(volume(static_cast<CELL3D*>(kept)), r.left, 1e-6 * r.left);
        }
    }
}

// Boxes that touch along an edge or at a corner: the union leaves a lump of each box, the edge or
// corner shared, and each lump gets one cell of its own box (its walk across the shared edge once
// reached the other lump's faces: two cells of all twelve faces, 2000 each); one shell running
// round both boxes, as a file of such a part brings it, closes round the edge the four faces
// meet along and is one cell of both.
TEST_F(CellsTest, BoxesTouchingAlongAnEdgeOrAtACornerGetACellOfEachClosedPiece) {
    struct Case {
        const char* what;
        BODY* body;
        int lumps;
        std::vector<double> volumes;   // of the cells, smallest first
        SPAposition in_a, in_b;        // inside the first box, inside the second
    };
    const Case cases[] = {
        {"united along an edge", touching_boxes::along_an_edge(true), 2, {1000, 1000}, {5, 5, 5}, {15, 15, 5}},
        {"one shell round both", touching_boxes::along_an_edge(false), 1, {2000}, {5, 5, 5}, {15, 15, 5}},
        {"united at a corner", touching_boxes::at_a_corner(), 2, {1000, 1000}, {5, 5, 5}, {15, 15, 15}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.body, nullptr);
        EXPECT_EQ(lump_count(c.body), c.lumps);
        ASSERT_TRUE(api_ct_attach(c.body).ok());
        std::vector<CELL3D*> cells = cells_of(c.body);
        std::vector<double> volumes;
        for (CELL3D* cell : cells) {
            volumes.push_back(volume(cell));
            // A cell bounds faces of its own lump only, each once.
            std::set<FACE*> seen;
            for (CSHELL* sh = cell->cshell(); sh; sh = sh->next())
                for (CFACE* f = sh->cface(); f; f = f->next()) {
                    EXPECT_EQ(f->face()->shell()->lump(), cell->lump());
                    EXPECT_TRUE(seen.insert(f->face()).second);
                }
        }
        std::sort(volumes.begin(), volumes.end());
        ASSERT_EQ(volumes.size(), c.volumes.size());
        for (std::size_t i = 0; i < volumes.size(); ++i) EXPECT_NEAR(volumes[i], c.volumes[i], 1e-6 * c.volumes[i]);
        EXPECT_EQ(check_faults(c.body), 0);
        if (c.lumps > 1) {
            EXPECT_TRUE(kernel_fixtures::checks_clean(c.body));
        }
        CELL3D* a = cell_at(c.body, c.in_a.x(), c.in_a.y(), c.in_a.z());
        CELL3D* b = cell_at(c.body, c.in_b.x(), c.in_b.y(), c.in_b.z());
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a == b, cells.size() == 1);
    }
}

// One shell round two boxes whose second is turned inside out: round the edge the four faces
// meet along, the coedges no longer alternate, the shell does not close there (taken whole it
// would be a cell of no volume), and of the two boxes only the first is material.
TEST_F(CellsTest, AShellThatDoesNotCloseRoundItsPinchedEdgeIsNotOneCell) {
    BODY* b = touching_boxes::along_an_edge(false, true);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(api_ct_attach(b).ok());
    const std::vector<CELL3D*> cells = cells_of(b);
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_NEAR(volume(cells[0]), 1000.0, 1e-6 * 1000.0);
    EXPECT_EQ(classify(cells[0], 5, 5, 5), point_inside);
    EXPECT_EQ(classify(cells[0], 15, 15, 5), point_outside);
    EXPECT_EQ(check_faults(b), 0);
}

// A third box overlapping the second of two that touch along an edge, joined without
// regularising: the first box, the second less the third, their common part and the third less
// the second, cells whose volumes add up to the union's.
TEST_F(CellsTest, AThirdBoxOverlappingOneOfTwoTouchingAlongAnEdgeGivesCellsThatAddUp) {
    for (bool united : {true, false}) {
        SCOPED_TRACE(united ? "united along an edge" : "one shell round both");
        BODY* b = touching_boxes::along_an_edge(united);
        ASSERT_NE(b, nullptr);
        BODY* third = touching_boxes::box(15, 25, 15, 25, 0, 10);
        ASSERT_NE(third, nullptr);
        ASSERT_TRUE(api_boolean(third, b, NONREG_UNION).ok());
        ASSERT_TRUE(api_ct_attach(b).ok());
        EXPECT_EQ(check_faults(b), 0);
        struct Where {
            double x, y, z, volume;
        };
        const Where where[] = {{5, 5, 5, 1000}, {12, 12, 5, 750}, {17, 17, 5, 250}, {22, 22, 5, 750}};
        double total = 0.0;
        for (CELL3D* c : cells_of(b)) total += volume(c);
        EXPECT_NEAR(total, 2750.0, 1e-6 * 2750.0);
        std::set<CELL3D*> found;
        for (const Where& w : where) {
            CELL3D* c = cell_at(b, w.x, w.y, w.z);
            ASSERT_NE(c, nullptr) << w.x << " " << w.y;
            EXPECT_NEAR(volume(c), w.volume, 1e-6 * w.volume);
            found.insert(c);
        }
        EXPECT_EQ(found.size(), 4u);
        EXPECT_EQ(cells_of(b).size(), 4u);
    }
}

// Boxes that touch along a face, along an edge and overlap, united in one general fuse: the same
// cells as one union after another with the cells attached after, each piece its own cell with
// its volume and every face side accounted for; the same body twice is refused and leaves every
// body as it was.
TEST_F(CellsTest, BoxesUnitedInOneFuseGetTheCellsOfOneUnionAfterAnother) {
    struct Box {
        double x0, x1, y0, y1, z0, z1;
    };
    const std::vector<Box> boxes = {
        {0, 10, 0, 10, 0, 10}, {10, 20, 0, 10, 0, 10}, {10, 20, 10, 20, 0, 10}, {15, 25, 5, 15, 5, 15}, {-5, 5, -5, 5, 10, 12}};
    auto make = [&] {
        std::vector<BODY*> out;
        for (const Box& b : boxes) out.push_back(touching_boxes::box(b.x0, b.x1, b.y0, b.y1, b.z0, b.z1));
        return out;
    };
    auto volumes = [&](BODY* b) {
        std::vector<double> v;
        for (CELL3D* c : cells_of(b)) v.push_back(volume(c));
        std::sort(v.begin(), v.end());
        return v;
    };
    std::vector<BODY*> one = make();
    ASSERT_TRUE(api_nonreg_unite_all(one).ok());
    std::vector<BODY*> seq = make();
    for (std::size_t i = 1; i < seq.size(); ++i) ASSERT_TRUE(api_boolean(seq[i], seq[0], NONREG_UNION).ok());
    ASSERT_TRUE(api_ct_attach(seq[0]).ok());
    const std::vector<double> got = volumes(one[0]), want = volumes(seq[0]);
    ASSERT_EQ(got.size(), want.size());
    EXPECT_EQ(got.size(), 7u);
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-6 * want[i]);
    EXPECT_EQ(lump_count(one[0]), lump_count(seq[0]));
    EXPECT_EQ(check_faults(one[0]), 0);
    // The second box less the fourth, and the fourth's common part with it: two cells.
    CELL3D* rest = cell_at(one[0], 12, 7, 7);
    CELL3D* common = cell_at(one[0], 17, 7, 7);
    ASSERT_TRUE(rest && common);
    EXPECT_NE(rest, common);
    EXPECT_NEAR(volume(rest), 875.0, 1e-6 * 875.0);
    EXPECT_NEAR(volume(common), 125.0, 1e-6 * 125.0);

    std::vector<BODY*> twice = make();
    const double before = kernel_fixtures::volume_of(twice[0]);
    EXPECT_EQ(api_nonreg_unite_all({twice[0], twice[1], twice[0]}).error_number(), kernel_err::BAD_ARGUMENT);
    EXPECT_FALSE(twice[1]->is_deleted());
    EXPECT_FALSE(ct_body_has_cells(twice[0]));
    EXPECT_NEAR(kernel_fixtures::volume_of(twice[0]), before, 1e-9 * before);
    EXPECT_EQ(api_nonreg_unite_all({}).error_number(), kernel_err::BAD_ARGUMENT);
}

// --- damaged cell records in a kernel file
// The records of a text file, one a line: "-<index> <type> <fields> #".
struct TextRecords {
    std::vector<std::vector<std::string>> lines;   // tokens of each line
    explicit TextRecords(const std::string& text) {
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) {
            std::istringstream words(line);
            std::vector<std::string> tokens;
            for (std::string w; words >> w;) tokens.push_back(w);
            lines.push_back(tokens);
        }
    }
    // The k-th record (from 0) of the type.
    std::vector<std::string>* find(const std::string& type, int k = 0) {
        for (auto& t : lines)
            if (t.size() > 2 && t[0][0] == '-' && t[1] == type && k-- == 0) return &t;
        return nullptr;
    }
    // "$<index>" of the k-th record of the type.
    std::string ptr(const std::string& type, int k = 0) {
        std::vector<std::string>* t = find(type, k);
        std::string p = "$";
        p.append(t ? t->at(0).c_str() + 1 : "-2");
        return p;
    }
    std::string text() const {
        std::string out;
        for (const auto& t : lines) {
            for (std::size_t i = 0; i < t.size(); ++i) {
                if (i) out += ' ';
                out += t[i];
            }
            out += "\n";
        }
        return out;
    }
};

std::string save_text(BODY* b) {
    std::FILE* fp = std::tmpfile();
    ENTITY_LIST list;
    list.add(b);
    EXPECT_TRUE(api_save_entity_list(fp, TRUE, list).ok());
    std::rewind(fp);
    std::string bytes;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, fp)) > 0;) bytes.append(buf, n);
    std::fclose(fp);
    return bytes;
}

outcome restore_text(const std::string& text, ENTITY_LIST& out) {
    std::FILE* fp = std::tmpfile();
    std::fwrite(text.data(), 1, text.size(), fp);
    std::rewind(fp);
    const outcome o = api_restore_entity_list(fp, TRUE, out);
    std::fclose(fp);
    return o;
}

TEST_F(CellsTest, DamagedCellRecordsAreRefusedAndBuildNothing) {
    BODY* b = split_block({5.0});
    ASSERT_TRUE(api_ct_attach(b).ok());
    const std::string good = save_text(b);
    {
        ENTITY_LIST out;
        ASSERT_TRUE(restore_text(good, out).ok());   // the undamaged file restores
        ASSERT_EQ(out.iteration_count(), 1);
        EXPECT_EQ(check_faults(out[0]), 0);
        api_del_entity(out[0]);
    }
    // Field numbers count from the first field after the type name.
    struct Damage {
        const char* what;
        const char* type;
        int k;       // which record of the type
        int field;
        std::string (*value)(TextRecords&);
        err_mess_type error;
    };
    const Damage cases[] = {
        {"cell face's face is an edge", "cface", 0, 1, [](TextRecords& r) { return r.ptr("edge"); },
         kernel_io_err::BAD_POINTER},
        {"cell face's shell is a cell", "cface", 0, 3, [](TextRecords& r) { return r.ptr("cell3d-cell"); },
         kernel_io_err::BAD_POINTER},
        {"cell's shell is a cell face", "cell3d-cell", 0, 4, [](TextRecords& r) { return r.ptr("cface"); },
         kernel_io_err::BAD_POINTER},
        {"lump's cells begin at a supercell", "cell-ct-attrib", 0, 1, [](TextRecords& r) { return r.ptr("supercell"); },
         kernel_io_err::BAD_POINTER},
        {"cell-face attribute's side is a face", "facecface-ct-attrib", 0, 2, [](TextRecords& r) { return r.ptr("face"); },
         kernel_io_err::BAD_POINTER},
        {"cyclic cell faces", "cface", 0, 0, [](TextRecords& r) { return r.ptr("cface", 0); },
         kernel_io_err::BAD_TOPOLOGY},
        {"cyclic cells", "cell3d-cell", 1, 0, [](TextRecords& r) { return r.ptr("cell3d-cell", 0); },
         kernel_io_err::BAD_TOPOLOGY},
        {"cell shell owned by the other cell", "cshell", 0, 2, [](TextRecords& r) { return r.ptr("cell3d-cell", 1); },
         kernel_io_err::BAD_TOPOLOGY},
        {"cyclic supercells", "supercell", 0, 0, [](TextRecords& r) { return r.ptr("supercell"); },
         kernel_io_err::BAD_TOPOLOGY},
        {"cell face of another face", "facecface-ct-attrib", 0, 2, [](TextRecords& r) { return r.ptr("cface", 1); },
         kernel_io_err::BAD_TOPOLOGY},
    };
    for (const Damage& d : cases) {
        SCOPED_TRACE(d.what);
        TextRecords records(good);
        std::vector<std::string>* rec = records.find(d.type, d.k);
        ASSERT_NE(rec, nullptr);
        ASSERT_LT(static_cast<std::size_t>(d.field + 2), rec->size());
        ASSERT_EQ(rec->at(d.field + 2)[0], '$');
        const std::string value = d.value(records);
        ASSERT_NE(value, rec->at(d.field + 2)) << "the damage changes nothing";
        rec->at(d.field + 2) = value;
        const std::size_t live = kernel_live_entity_count();
        ENTITY_LIST out;
        const outcome o = restore_text(records.text(), out);
        EXPECT_EQ(o.error_number(), d.error);
        EXPECT_TRUE(out.empty());
        EXPECT_EQ(kernel_live_entity_count(), live);
    }
    api_del_entity(b);
}

}  // namespace

}  // namespace CAE_TEST_FILE
