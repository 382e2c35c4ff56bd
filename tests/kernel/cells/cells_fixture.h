// The fixture of the cellular topology suites and their small makers and queries: blocks
// partitioned at x planes, a body's cells and faces, the cell holding a point, the cells' check.
#pragma once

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

namespace cells_fixture {

// Makes slabs of a 10 x 10 section, joins them into partitioned blocks and answers the suites'
// questions about their cells and faces. split_block joins slabs made by box, cells_of and
// faces_of turn kernel lists into typed vectors, and cell_at puts its point to classify for one
// cell after another. Expectations here are non-fatal, so a helper still returns after a failure
// and its caller must check the pointer.
inline BODY* box(double x0, double x1) {
    BODY* b = kernel_fixtures::make_cuboid(x1 - x0, 10, 10);
    EXPECT_NE(b, nullptr);
    EXPECT_TRUE(api_apply_transf(b, translate_transf(SPAvector((x0 + x1) / 2, 5, 5))).ok());
    return b;
}

// The 10 x 10 x 10 block [0,10]^3 partitioned at the given x planes: one lump, internal faces.
inline BODY* split_block(const std::vector<double>& cuts) {
    // The cuts must ascend and lie strictly between 0 and 10, since neighbours in xs give each
    // slab's width: a cut at 4 gives xs = 0, 4, 10 and the slabs [0, 4] and [4, 10].
    std::vector<double> xs{0.0};
    xs.insert(xs.end(), cuts.begin(), cuts.end());
    xs.push_back(10.0);
    BODY* blank = box(xs[0], xs[1]);
    for (std::size_t i = 1; i + 1 < xs.size(); ++i) {
        BODY* tool = box(xs[i], xs[i + 1]);
        // The blank, passed second, takes up each slab in turn; the non-regularised union keeps
        // the shared wall as a face.
        EXPECT_TRUE(api_boolean(tool, blank, NONREG_UNION).ok());
    }
    return blank;
}

inline std::vector<CELL3D*> cells_of(BODY* b) {
    ENTITY_LIST in, out;
    in.add(b);
    EXPECT_TRUE(api_ct_get_all_cells(in, out).ok());
    std::vector<CELL3D*> v;
    for (ENTITY* e : out)
        if (is_CELL3D(e)) v.push_back(static_cast<CELL3D*>(e));
    return v;
}

inline double volume(CELL3D* c) { return kernel_fixtures::cell_volume(c); }

inline std::vector<FACE*> faces_of(BODY* b) {
    ENTITY_LIST l;
    api_get_faces(b, l);
    std::vector<FACE*> out;
    for (ENTITY* e : l) out.push_back(static_cast<FACE*>(e));
    return out;
}

inline FACE* internal_face(BODY* b) {
    for (FACE* f : faces_of(b))
        if (f->sides() == DOUBLE_SIDED && f->cont() == BOTH_INSIDE) return f;
    return nullptr;
}

inline int lump_count(BODY* b) {
    int n = 0;
    for (LUMP* l = b->lump(); l; l = l->next()) ++n;
    return n;
}

inline int check_faults(ENTITY* e) {
    // Faults are reported through the list and not by the outcome, which must be good either way.
    ENTITY_LIST bad;
    EXPECT_TRUE(api_check_ct(e, &bad).ok());
    return bad.iteration_count();
}

inline point_containment classify(CELL3D* c, double x, double y, double z) {
    point_containment pc = point_unknown;
    EXPECT_TRUE(api_ct_point_in_cell(SPAposition(x, y, z), c, pc).ok());
    return pc;
}

// The cell whose region holds the point.
inline CELL3D* cell_at(BODY* b, double x, double y, double z) {
    // A point on a partition is on the boundary of the cells beside it and inside neither, so it
    // gives null.
    for (CELL3D* c : cells_of(b))
        if (classify(c, x, y, z) == point_inside) return c;
    return nullptr;
}

class CellsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before each test, because a test may switch the option off.
        kernel_fixtures::start_modeller();
        api_set_int_option("ct_validity_check", 1);
    }
};

}  // namespace cells_fixture
