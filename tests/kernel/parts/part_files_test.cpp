// Every shared part, as a host hands it over: a text and a binary save restore it exactly (the
// volume to 1e-12, the same counts of faces, edges and vertices, the same check), and so does a
// save of the restored body; its volume is the engine's own figure on the same shape and a turned
// copy keeps it; and every face of it facets.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <utility>

#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <STEPControl_Reader.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_ListOfShape.hxx>

#include "fixtures/body_measures.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/facet/facet_test_util.h"
#include "kernel/host/host_body.h"
#include "kernel/io/save_restore.h"
#include "kernel/parts/part_measures.h"
#include "kernel/parts/step_parts.h"
#include "kernel/kernel_api.h"
#include "kernel/query/query_api.h"

namespace CAE_TEST_FILE {

namespace {

// The folder of the shared parts; empty when CAE_PARTS_DIR is not set.
std::string shared_parts() {
    const char* env = std::getenv("CAE_PARTS_DIR");
    return env ? env : "";
}

using part_measures::round_trip;
using step_parts::solids_volume;

// The engine's volume of the space the shape's solids fill, and how closely a body of them
// must give it. Solids that overlap (a pin through a housing) count once, as in the body, whose
// cells they become; the body then bounds that space with faces split as its Boolean split them
// and the engine's fuse with faces of its own, and the engine's integration rule is good to a
// few 1e-9 on such faces (its adaptive rule moves its own figure by 3e-9).
std::pair<double, double> occ_volume(const TopoDS_Shape& s) {
    TopTools_ListOfShape first, rest;
    for (TopExp_Explorer ex(s, TopAbs_SOLID); ex.More(); ex.Next()) (first.IsEmpty() ? first : rest).Append(ex.Current());
    const double whole = solids_volume(s);
    if (rest.IsEmpty()) return {whole, 1e-9};
    BRepAlgoAPI_Fuse fuse;
    fuse.SetArguments(first);
    fuse.SetTools(rest);
    fuse.Build();
    EXPECT_TRUE(fuse.IsDone());
    const double filled = solids_volume(fuse.Shape());
    return {filled, std::fabs(filled - whole) > 1e-9 * whole ? 1e-8 : 1e-9};
}

// Edges of the body whose start or end is a deleted vertex.
int edges_to_deleted_vertices(BODY* b) {
    ENTITY_LIST es;
    EXPECT_TRUE(api_get_edges(b, es).ok());
    int n = 0;
    for (ENTITY* e : es) {
        EDGE* ed = static_cast<EDGE*>(e);
        if ((ed->start() && ed->start()->is_deleted()) || (ed->end() && ed->end()->is_deleted())) ++n;
    }
    return n;
}

using part_measures::figures;
using part_measures::figures_of;
void expect_same(const figures& got, const figures& want) { part_measures::expect_same(got, want, 1e-12); }


class PartFilesTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        kernel_fixtures::start_modeller();
        const std::string dir = shared_parts();
        if (dir.empty()) GTEST_SKIP() << "CAE_PARTS_DIR is not set (set it to the shared parts folder)";
        const std::string path = dir + "/" + GetParam();
        ASSERT_TRUE(std::filesystem::is_regular_file(path)) << path << " is absent";
        STEPControl_Reader rd;
        ASSERT_EQ(rd.ReadFile(path.c_str()), IFSelect_RetDone) << path;
        ASSERT_GT(rd.TransferRoots(), 0);
        shape_ = rd.OneShape();
        ASSERT_FALSE(shape_.IsNull());
        ASSERT_TRUE(api_body_from_host_shape(shape_, body_).ok());
        ASSERT_NE(body_, nullptr);
    }
    TopoDS_Shape shape_;
    BODY* body_ = nullptr;
};

TEST_P(PartFilesTest, TextAndBinarySavesRestoreThePartExactly) {
    // A link to a deleted vertex the save cannot write (the faces a Boolean joined once took
    // vertices other edges still ended at).
    EXPECT_EQ(edges_to_deleted_vertices(body_), 0);
    const figures orig = figures_of(body_);
    for (bool text : {true, false}) {
        SCOPED_TRACE(text ? "text" : "binary");
        BODY* back = round_trip(body_, text);
        ASSERT_NE(back, nullptr);
        expect_same(figures_of(back), orig);
        SCOPED_TRACE("saved again");
        BODY* again = round_trip(back, text);
        ASSERT_NE(again, nullptr);
        expect_same(figures_of(again), orig);
        api_del_entity(again);
        api_del_entity(back);
    }
}

TEST_P(PartFilesTest, VolumeIsTheEnginesAndATurnedCopyKeepsIt) {
    const auto [v, rel] = occ_volume(shape_);
    ASSERT_GT(v, 0.0);
    mass_props mp;
    ASSERT_TRUE(api_body_mass_props(body_, mp).ok());
    EXPECT_NEAR(mp.get_volume(), v, rel * v);
    const SPAtransf turn = rotate_transf(0.7, SPAvector(1, 2, 3)) * translate_transf(SPAvector(10, -20, 30));
    for (bool placed : {true, false}) {
        SCOPED_TRACE(placed ? "placed" : "transformed");
        BODY* copy = nullptr;
        ASSERT_TRUE(api_copy_body(body_, copy).ok());
        ASSERT_TRUE((placed ? api_apply_transf(copy, turn) : api_transform_entity(copy, turn)).ok());
        mass_props turned;
        ASSERT_TRUE(api_body_mass_props(copy, turned).ok());
        EXPECT_NEAR(turned.get_volume(), mp.get_volume(), 1e-9 * v);
        api_del_entity(copy);
    }
}

TEST_P(PartFilesTest, EveryFaceFacets) {
    recording_manager mm;
    manager_scope scope(&mm);
    const outcome o = api_facet_entity(body_);
    ASSERT_TRUE(o.ok()) << "faceting failed: " << o.error_number();
    EXPECT_EQ(static_cast<int>(mm.faces.size()), kernel_fixtures::count(body_, topo_filter::FACE));
    EXPECT_TRUE(mm.errors.empty()) << mm.errors.front();
}

std::string part_name(const testing::TestParamInfo<const char*>& i) {
    std::string n = i.param;
    if (n.rfind("components/", 0) == 0) n = n.substr(11);
    n = n.substr(0, n.rfind('.'));
    for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return n;
}

// Under the sanitizers (CI's second pass, which may have two cores) the table runs the parts that
// stand for each kind of fault it caught: a vertex off its edges (m2), one volume held as a solid,
// a shell and loose faces (bridge), analytic faces (cube and cylinder), pieces of one cylinder
// (s7), revolved faces held as B-splines (crystal), two separate volumes (barrel jack), circles
// across a periodic face's parameter cut (buzzer) and a unification that failed half-way
// (FV1206). Solids that overlap and become cells (LEM) take about a minute a case there (the
// engine's fuse on reading): the volumes table reads LEM through the kernel in that build. The
// normal pass runs every part.
INSTANTIATE_TEST_SUITE_P(
    Shared, PartFilesTest,
    ::testing::ValuesIn(step_parts::for_this_build(
        {"i01o_m1.step", "i02o_m2.step", "i14o_s7.step", "s09o_bridge.step", "s11o_cube_cyl.stp",
         "s12o_cube_rounded_1.stp", "components/AG12864E.step",
         "components/BGA-100_11.0x11.0mm_Layout10x10_P1.0mm_Ball0.5mm_Pad0.4mm_NSMD.step",
         "components/Balun_Johanson_0896BM15A0001.step",
         "components/BarrelJack_CUI_PJ-063AH_Horizontal.step",
         "components/Bosch_LGA-8_2.5x2.5mm_P0.65mm_ClockwisePinNumbering.step",
         "components/CP_EIA-3528-21_Kemet-B.step", "components/Converter_ACDC_TRACO_TMLM-04_THT.step",
         "components/Crystal_HC33-U_Horizontal_1EP_style1.step",
         "components/DSUB-44-HD_Male_Horizontal_P2.29x1.98mm_EdgePinOffset9.40mm.step",
         "components/D_DO-35_SOD27_P5.08mm_Vertical_AnodeUp.step",
         "components/Filter_Mini-Circuits_FV1206-5.step", "components/Finder_34.81.step",
         "components/Johanson_2450AT43F0100.step", "components/LEM_LTSR-NP.step",
         "components/LQFP-32_7x7mm_P0.8mm.step", "components/L_0201_0603Metric.step",
         "components/MagneticBuzzer_StarMicronics_HMB-06_HMB-12.step",
         "components/PhoenixContact_GMSTB_2,5_6-GF-7,62_1x06_P7.62mm_Horizontal_ThreadedFlange.step",
         "components/PhoenixContact_MSTBA_2,5_6-G-5,08_1x06_P5.08mm_Horizontal.step",
         "components/PinHeader_2x12_P2.54mm_Vertical.step",
         "components/PinSocket_1x13_P1.27mm_Vertical_SMD_Pin1Right.step",
         "components/PinSocket_1x14_P1.00mm_Vertical_SMD_Pin1Left.step",
         "components/Pin_D1.1mm_L8.5mm_W2.5mm_FlatFork.step",
         "components/QFN-12-1EP_3x3mm_P0.5mm_EP1.65x1.65mm.step",
         "components/RV_Disc_D21.5mm_W8.4mm_P10mm.step",
         "components/R_Axial_Shunt_L22.2mm_W9.5mm_PS14.30mm_P25.40mm.step",
         "components/SW_DIP_SPSTx09_Slide_KingTek_DSHP09TJ_W5.25mm_P1.27mm_JPin.step",
         "components/TSSOP-30_4.4x7.8mm_P0.5mm.step",
         "components/TerminalBlock_Phoenix_MKDS-1,5-4_1x04_P5.00mm_Horizontal.step",
         "components/microSD_HC_Hirose_DM3D-SF.step"},
        {"i02o_m2.step", "i14o_s7.step", "s09o_bridge.step", "s11o_cube_cyl.stp",
         "components/Crystal_HC33-U_Horizontal_1EP_style1.step", "components/BarrelJack_CUI_PJ-063AH_Horizontal.step",
         "components/MagneticBuzzer_StarMicronics_HMB-06_HMB-12.step",
         "components/Filter_Mini-Circuits_FV1206-5.step"})),
    part_name);

}  // namespace

}  // namespace CAE_TEST_FILE

