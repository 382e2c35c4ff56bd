// Files of several volumes through the conversion a host may call directly: the bridge's file
// holds its part three times over (a solid, a closed shell and loose faces that share no edges)
// and gives one closed lump of the engine's volume (it once gave eleven lumps, most of them open
// faces the check passed); files of several separate or touching solids give a lump per solid,
// each of that solid's volume, and a body that checks clean.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include <TopExp_Explorer.hxx>

#include "fixtures/body_measures.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/cells/ct_api.h"
#include "kernel/host/host_body.h"
#include "kernel/kernel_api.h"
#include "kernel/ops_bool/bool_api.h"
#include "kernel/parts/step_parts.h"
#include "kernel/occ/occ_convert.h"
#include "kernel/query/query_api.h"
#include "kernel/topology.h"

namespace CAE_TEST_FILE {

namespace {

struct part {
    const char* file;
    int volumes;   // distinct volumes the file holds
};
void PrintTo(const part& p, std::ostream* os) { *os << p.file; }

// Each case skips when its file is absent; m_Path is the file's path.
class PartVolumesTest : public ::testing::TestWithParam<part> {
protected:
    void SetUp() override {
        kernel_fixtures::start_modeller();
        m_Path = step_parts::parts_dir() + "/" + GetParam().file;
        if (!std::filesystem::is_regular_file(m_Path))
            GTEST_SKIP() << GetParam().file << " is not in " << step_parts::parts_dir() << " (set CAE_PARTS_DIR to the shared parts)";
    }
    // The host's body of the file.
    BODY* HostBody() const {
        BODY* body = nullptr;
        EXPECT_TRUE(api_body_from_host_shape(step_parts::read_step(m_Path), body).ok());
        return body;
    }
    std::string m_Path;
};

TEST_P(PartVolumesTest, EachVolumeIsOneClosedLump) {
    const TopoDS_Shape shape = step_parts::read_step(m_Path);
    ASSERT_FALSE(shape.IsNull());
    // The engine's figures: the volume of each solid the file holds, the first of each repeat.
    std::vector<double> want;
    for (TopExp_Explorer ex(shape, TopAbs_SOLID); ex.More(); ex.Next()) want.push_back(step_parts::solids_volume(ex.Current()));
    ASSERT_FALSE(want.empty());
    std::sort(want.begin(), want.end());
    BODY* body = occ_body_from_shape(shape);
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(kernel_fixtures::checks_clean(body));
    EXPECT_EQ(kernel_fixtures::count(body, topo_filter::LUMP), GetParam().volumes);
    // Each lump measured as a body of its own.
    int n = 0;
    BODY** pieces = nullptr;
    ASSERT_TRUE(api_separate_body(body, n, pieces).ok());
    std::vector<double> got;
    for (int i = 0; i < n; ++i) got.push_back(kernel_fixtures::volume_of(pieces[i]));
    delete[] pieces;
    std::sort(got.begin(), got.end());
    ASSERT_EQ(static_cast<int>(got.size()), GetParam().volumes);
    if (static_cast<int>(want.size()) == GetParam().volumes)
        for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-9 * want.back());
    else
        EXPECT_NEAR(got.front(), want.front(), 1e-9 * want.front());
}

// The host's body of the file and a copy of it check clean alike (the copy of a body whose cells were
// joined across an edge once lost the vertices its edges shared with the edge that went, and
// failed the next Boolean).
TEST_P(PartVolumesTest, ACopyOfTheHostBodyChecksAsTheBody) {
    BODY* body = HostBody();
    ASSERT_NE(body, nullptr);
    ENTITY* copy = nullptr;
    ASSERT_TRUE(api_copy_entity(body, copy).ok());
    ENTITY_LIST bad_body, bad_copy;
    ASSERT_TRUE(api_check_entity(body, &bad_body).ok());
    ASSERT_TRUE(api_check_entity(copy, &bad_copy).ok());
    // Clean, the engine's check included: a lump whose faces between cells lie in several
    // pieces once handed them to the engine as one shell of internal faces, not connected.
    EXPECT_EQ(bad_body.iteration_count(), 0);
    EXPECT_EQ(bad_copy.iteration_count(), bad_body.iteration_count());
    EXPECT_NEAR(kernel_fixtures::volume_of(static_cast<BODY*>(copy)), kernel_fixtures::volume_of(body),
                1e-9 * kernel_fixtures::volume_of(body));
}

// The host body's cells fill it once: each bounds faces of its own lump only, each face side
// once, and together they hold the body's volume (a cell of a lump that shares an edge with
// another once took that lump's faces too; a part that touches itself along an edge is one cell
// closed round it).
TEST_P(PartVolumesTest, TheHostBodysCellsFillItOnce) {
    BODY* body = HostBody();
    ASSERT_NE(body, nullptr);
    if (kernel_fixtures::cells3d_of(body).empty()) {
        ASSERT_TRUE(api_ct_attach(body).ok());
    }
    const std::vector<CELL3D*> cells = kernel_fixtures::cells3d_of(body);
    ASSERT_FALSE(cells.empty());
    std::set<std::pair<FACE*, REVBIT>> sides;
    for (CELL3D* c : cells)
        for (CSHELL* sh = c->cshell(); sh; sh = sh->next())
            for (CFACE* f = sh->cface(); f; f = f->next()) {
                EXPECT_EQ(f->face()->shell()->lump(), c->lump());
                EXPECT_TRUE(sides.insert({f->face(), f->sense()}).second);
            }
    ENTITY_LIST bad;
    ASSERT_TRUE(api_check_ct(body, &bad).ok());
    EXPECT_EQ(bad.iteration_count(), 0);
    const double whole = kernel_fixtures::volume_of(body);
    EXPECT_NEAR(kernel_fixtures::total_cell_volume(body), whole, 1e-6 * whole);
}

INSTANTIATE_TEST_SUITE_P(Parts, PartVolumesTest,
                         ::testing::Values(part{"s09o_bridge.step", 1},
                                           part{"components/BarrelJack_CUI_PJ-063AH_Horizontal.step", 2},
                                           part{"components/LEM_LTSR-NP.step", 12},
                                           part{"components/microSD_HC_Hirose_DM3D-SF.step", 1}),
                         [](const testing::TestParamInfo<part>& i) { return step_parts::test_name(i.param.file); });

}  // namespace

}  // namespace CAE_TEST_FILE
