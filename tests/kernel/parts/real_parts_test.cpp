// Machined parts read from STEP files: each comes into the entity model and goes through the
// check, mass properties, faceting, a text and a binary save/restore round trip and a Boolean
// with a small box at a corner of its bounding box, with volumes compared to Open CASCADE's own.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBndLib.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <STEPControl_Reader.hxx>
#include <TopExp_Explorer.hxx>

#include "fixtures/body_measures.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/api_bracket.h"
#include "kernel/facet/facet_test_util.h"
#include "kernel/io/save_restore.h"
#include "kernel/kernel_api.h"
#include "kernel/occ/occ_convert.h"
#include "kernel/query/query_api.h"
#include "kernel/ops_bool/bool_api.h"

namespace {

// CAE_PARTS_DIR names the folder of parts (CI sets it to the shared parts beside the clone);
// without it the parts kept in examples/parts are read, and the others skip, saying so.
std::string parts_dir() {
    if (const char* env = std::getenv("CAE_PARTS_DIR")) return env;
    return CAE_PARTS_DIR;
}

double occ_volume(const TopoDS_Shape& s) {
    GProp_GProps g;
    BRepGProp::VolumeProperties(s, g);
    return g.Mass();
}

BODY* body_of(const TopoDS_Shape& s) {
    BODY* b = nullptr;
    API_BEGIN
        b = occ_body_from_shape(s);
    API_END
    EXPECT_TRUE(result.ok()) << "conversion failed: " << result.error_number();
    return result.ok() ? b : nullptr;
}

BODY* round_trip(BODY* b, bool text) {
    ENTITY_LIST out;
    out.add(b);
    FILE* fp = std::tmpfile();
    EXPECT_TRUE(api_save_entity_list(fp, text, out).ok());
    std::rewind(fp);
    ENTITY_LIST back;
    EXPECT_TRUE(api_restore_entity_list(fp, text, back).ok());
    std::fclose(fp);
    for (ENTITY* e : back)
        if (is_BODY(e)) return static_cast<BODY*>(e);
    return nullptr;
}

struct part {
    const char* file;
    bool sewn;   // false: the file's solid is made of faces that share no edges
};

void PrintTo(const part& p, std::ostream* os) { *os << p.file; }

class RealPartsTest : public ::testing::TestWithParam<part> {
protected:
    void SetUp() override { kernel_fixtures::start_modeller(); }
};

TEST_P(RealPartsTest, ConvertCheckMeasureFacetSaveAndCut) {
    const std::string dir = parts_dir();
    // A folder asked for by name must be there; a part missing from it is skipped with the reason.
    ASSERT_TRUE(std::filesystem::is_directory(dir)) << "the parts folder " << dir << " is absent";
    const std::string path = dir + "/" + GetParam().file;
    if (!std::filesystem::is_regular_file(path))
        GTEST_SKIP() << GetParam().file << " is not in " << dir << " (set CAE_PARTS_DIR to a folder that holds it)";
    STEPControl_Reader rd;
    ASSERT_EQ(rd.ReadFile(path.c_str()), IFSelect_RetDone) << path;
    ASSERT_GT(rd.TransferRoots(), 0);
    const TopoDS_Shape shape = rd.OneShape();
    ASSERT_FALSE(shape.IsNull());

    BODY* body = body_of(shape);
    ASSERT_NE(body, nullptr);
    ENTITY_LIST bad;
    ASSERT_TRUE(api_check_entity(body, &bad).ok());
    mass_props mp;
    if (!GetParam().sewn) {
        // Unsewn faces: the check names free edges and there is no volume to give.
        int free_edges = 0;
        for (ENTITY* e : bad) free_edges += is_EDGE(e) ? 1 : 0;
        EXPECT_GT(free_edges, 0);
        EXPECT_EQ(api_body_mass_props(body, mp).error_number(), kernel_err::OPEN_SHELL);
        return;
    }
    EXPECT_EQ(bad.iteration_count(), 0);
    const double v_occ = occ_volume(shape);
    ASSERT_GT(v_occ, 0.0);
    const double v = kernel_fixtures::volume_of(body);
    EXPECT_NEAR(v, v_occ, 1e-6 * v_occ);

    {
        recording_manager mm;
        manager_scope scope(&mm);
        ASSERT_TRUE(api_facet_entity(body).ok());
        EXPECT_EQ(static_cast<int>(mm.faces.size()), kernel_fixtures::count(body, topo_filter::FACE));
        EXPECT_GT(mm.tris.size(), mm.faces.size());
    }

    for (bool text : {true, false}) {
        SCOPED_TRACE(text ? "text" : "binary");
        BODY* back = round_trip(body, text);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(kernel_fixtures::count(back, topo_filter::FACE), kernel_fixtures::count(body, topo_filter::FACE));
        EXPECT_EQ(kernel_fixtures::count(back, topo_filter::EDGE), kernel_fixtures::count(body, topo_filter::EDGE));
        EXPECT_NEAR(kernel_fixtures::volume_of(back), v, 1e-9 * v);
    }

    // A box a fifth of the part's size centred on the low corner of its bounding box.
    Bnd_Box bb;
    BRepBndLib::Add(shape, bb);
    double x0, y0, z0, x1, y1, z1;
    bb.Get(x0, y0, z0, x1, y1, z1);
    const double dx = 0.2 * (x1 - x0), dy = 0.2 * (y1 - y0), dz = 0.2 * (z1 - z0);
    BRepAlgoAPI_Cut occ_cut(shape, BRepPrimAPI_MakeBox(gp_Pnt(x0 - dx / 2, y0 - dy / 2, z0 - dz / 2), dx, dy, dz).Shape());
    ASSERT_TRUE(occ_cut.IsDone());
    const double cut_occ = occ_volume(occ_cut.Shape());
    BODY* tool = nullptr;
    ASSERT_TRUE(api_make_cuboid(dx, dy, dz, tool).ok());
    ASSERT_TRUE(api_apply_transf(tool, translate_transf(SPAvector(x0, y0, z0))).ok());
    ASSERT_TRUE(api_boolean(tool, body, SUBTRACTION).ok());
    bad.clear();
    ASSERT_TRUE(api_check_entity(body, &bad).ok());
    EXPECT_EQ(bad.iteration_count(), 0);
    EXPECT_NEAR(kernel_fixtures::volume_of(body), cut_occ, 1e-6 * v_occ);
}

INSTANTIATE_TEST_SUITE_P(Parts, RealPartsTest,
                         ::testing::Values(part{"i01o_m1.step", true}, part{"i14o_s7.step", true},
                                           part{"s09o_bridge.step", false}, part{"s11o_cube_cyl.stp", true},
                                           part{"s12o_cube_rounded_1.stp", true}),
                         [](const testing::TestParamInfo<part>& i) {
                             std::string n = i.param.file;
                             return n.substr(0, n.find('.'));
                         });

}  // namespace
