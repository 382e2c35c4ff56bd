// Machined parts read from STEP files: each comes into the entity model and goes through the
// check, mass properties, faceting, a text and a binary save/restore round trip and a Boolean
// with a small box at a corner of its bounding box, with volumes compared to Open CASCADE's own.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBndLib.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Builder.hxx>
#include <Bnd_Box.hxx>
#include <TopoDS_Compound.hxx>
#include <GProp_GProps.hxx>
#include <STEPControl_Reader.hxx>
#include <TopExp_Explorer.hxx>

#include "fixtures/body_measures.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/cells/ct_api.h"
#include "kernel/facet/facet_test_util.h"
#include "kernel/host/host_body.h"
#include "kernel/io/save_restore.h"
#include "kernel/kernel_api.h"
#include "kernel/query/query_api.h"
#include "kernel/ops_bool/bool_api.h"
#include "kernel/geometry.h"
#include "kernel/api_bracket.h"
#include "kernel/options.h"

namespace CAE_TEST_FILE {

namespace {

// CAE_PARTS_DIR names the folder of parts (CI sets it to the shared parts beside the clone);
// without it the parts kept in examples/parts are read, and the others skip, saying so.
std::string parts_dir() {
    if (const char* env = std::getenv("CAE_PARTS_DIR")) return env;
    return CAE_PARTS_DIR;
}

// The engine's figure for the shape's solids (a file may hold its part as a solid and again as
// loose faces, which read as one volume).
double occ_volume(const TopoDS_Shape& s) {
    double v = 0.0;
    for (TopExp_Explorer ex(s, TopAbs_SOLID); ex.More(); ex.Next()) {
        GProp_GProps g;
        BRepGProp::VolumeProperties(ex.Current(), g);
        v += g.Mass();
    }
    return v;
}

// The part as a host hands it over.
BODY* body_of(const TopoDS_Shape& s) {
    BODY* b = nullptr;
    const outcome result = api_body_from_host_shape(s, b);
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
};

void PrintTo(const part& p, std::ostream* os) { *os << p.file; }

class RealPartsTest : public ::testing::TestWithParam<part> {
protected:
    void SetUp() override { kernel_fixtures::start_modeller(); }

    // The part's shape from its STEP file; null when the part is not in the parts folder. A
    // folder asked for by name must be there.
    TopoDS_Shape read_part() {
        const std::string dir = parts_dir();
        EXPECT_TRUE(std::filesystem::is_directory(dir)) << "the parts folder " << dir << " is absent";
        const std::string path = dir + "/" + GetParam().file;
        if (!std::filesystem::is_regular_file(path)) return TopoDS_Shape();
        STEPControl_Reader rd;
        EXPECT_EQ(rd.ReadFile(path.c_str()), IFSelect_RetDone) << path;
        EXPECT_GT(rd.TransferRoots(), 0);
        return rd.OneShape();
    }
};

struct figures {
    double volume = 0.0;
    int faces = 0, edges = 0, vertices = 0;
};

figures figures_of(BODY* b) {
    figures f;
    f.volume = kernel_fixtures::volume_of(b);
    f.faces = kernel_fixtures::count(b, topo_filter::FACE);
    f.edges = kernel_fixtures::count(b, topo_filter::EDGE);
    f.vertices = kernel_fixtures::count(b, topo_filter::VERTEX);
    return f;
}

void expect_same(const figures& got, const figures& want) {
    EXPECT_NEAR(got.volume, want.volume, 1e-9 * std::fabs(want.volume));
    EXPECT_EQ(got.faces, want.faces);
    EXPECT_EQ(got.edges, want.edges);
    EXPECT_EQ(got.vertices, want.vertices);
}

// The vertex farthest along -(1, 1, 1): a corner of the part.
SPAposition low_corner(BODY* b) {
    ENTITY_LIST vs;
    EXPECT_TRUE(api_get_vertices(b, vs).ok());
    SPAposition best;
    double key = 1e300;
    for (ENTITY* e : vs) {
        const SPAposition p = static_cast<VERTEX*>(e)->position();
        if (p.x() + p.y() + p.z() < key) {
            key = p.x() + p.y() + p.z();
            best = p;
        }
    }
    return best;
}

// Cuts a cube of side 5 centred on the corner out of the body; the volume it removed and the
// seconds the cut took.
std::pair<double, double> corner_cut(BODY* b, const SPAposition& corner) {
    const double before = kernel_fixtures::volume_of(b);
    BODY* tool = nullptr;
    EXPECT_TRUE(api_make_cuboid(5.0, 5.0, 5.0, tool).ok());
    EXPECT_TRUE(api_apply_transf(tool, translate_transf(corner - SPAposition(0, 0, 0))).ok());
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_TRUE(api_boolean(tool, b, SUBTRACTION).ok());
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return {before - kernel_fixtures::volume_of(b), took};
}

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
    TopoDS_Compound solids;
    BRep_Builder cb;
    cb.MakeCompound(solids);
    for (TopExp_Explorer ex(shape, TopAbs_SOLID); ex.More(); ex.Next()) cb.Add(solids, ex.Current());
    BRepAlgoAPI_Cut occ_cut(solids, BRepPrimAPI_MakeBox(gp_Pnt(x0 - dx / 2, y0 - dy / 2, z0 - dz / 2), dx, dy, dz).Shape());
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

// A copy of a part is the part: the same figures, the same again after a text or a binary save
// and restore of the part and of the copy, and a Boolean on the copy does what it does on the
// part, in about its time (a copy rebuilt from its loops once sent a corner cut astray).
class CopiedPartsTest : public RealPartsTest {};

TEST_P(CopiedPartsTest, CopiesAndRestoredBodiesAreTheOriginal) {
    const TopoDS_Shape shape = read_part();
    if (shape.IsNull())
        GTEST_SKIP() << GetParam().file << " is not in " << parts_dir() << " (set CAE_PARTS_DIR to a folder that holds it)";
    BODY* body = body_of(shape);
    ASSERT_NE(body, nullptr);
    const figures orig = figures_of(body);
    EXPECT_NEAR(orig.volume, occ_volume(shape), 1e-9 * orig.volume);
    BODY* copy = nullptr;
    ASSERT_TRUE(api_copy_body(body, copy).ok());
    ASSERT_NE(copy, nullptr);
    {
        SCOPED_TRACE("copy");
        expect_same(figures_of(copy), orig);
    }
    for (BODY* b : {body, copy})
        for (bool text : {true, false}) {
            SCOPED_TRACE(std::string(b == body ? "part" : "copy") + (text ? ", text" : ", binary"));
            BODY* back = round_trip(b, text);
            ASSERT_NE(back, nullptr);
            expect_same(figures_of(back), orig);
        }

    const SPAposition corner = low_corner(body);
    const auto [cut_part, t_part] = corner_cut(body, corner);
    {
        SCOPED_TRACE("the copy after the part's cut");
        expect_same(figures_of(copy), orig);
    }
    const figures cut = figures_of(body);
    const auto [cut_copy, t_copy] = corner_cut(copy, corner);
    SCOPED_TRACE("the cut copy");
    expect_same(figures_of(copy), cut);
    EXPECT_NEAR(cut_copy, cut_part, 1e-9 * orig.volume);
    // Generous: a cut gone astray took minutes where the part's takes a fraction of a second.
    EXPECT_LE(t_copy, 3.0 * t_part + 2.0);
}

// A part's mass properties at the accuracy the flat interface asks for are the engine's own
// figure for the shape, and a turned copy (placed, or with its geometry transformed) has the
// turned properties, to 1e-9 relative.
TEST_P(CopiedPartsTest, MassPropertiesAreTheEnginesAndTurnWithTheBody) {
    const TopoDS_Shape shape = read_part();
    if (shape.IsNull())
        GTEST_SKIP() << GetParam().file << " is not in " << parts_dir() << " (set CAE_PARTS_DIR to a folder that holds it)";
    BODY* body = body_of(shape);
    ASSERT_NE(body, nullptr);
    mass_props_options o;
    o.set_req_rel_accy(1e-6);
    mass_props before;
    ASSERT_TRUE(api_body_mass_props(body, before, &o).ok());
    const double v = occ_volume(shape);
    EXPECT_NEAR(before.get_volume(), v, 1e-9 * v);
    Bnd_Box bb;
    BRepBndLib::Add(shape, bb);
    const double size = std::sqrt(bb.SquareExtent());
    const SPAtransf turn = rotate_transf(0.7, SPAvector(1, 2, 3)) * translate_transf(SPAvector(10, -20, 30));
    for (bool placed : {true, false}) {
        SCOPED_TRACE(placed ? "placed" : "transformed");
        BODY* copy = nullptr;
        ASSERT_TRUE(api_copy_body(body, copy).ok());
        ASSERT_TRUE((placed ? api_apply_transf(copy, turn) : api_transform_entity(copy, turn)).ok());
        mass_props after;
        ASSERT_TRUE(api_body_mass_props(copy, after, &o).ok());
        EXPECT_NEAR(after.get_volume(), v, 1e-9 * v);
        EXPECT_LE((after.get_centroid() - before.get_centroid() * turn).len(), 1e-9 * size);
    }
}

// The bridge's file holds the part three times over (a solid, a closed shell and loose faces
// that share no edges, besides curves and points): it reads as one body of one 3-D cell, not as
// an open shell of every face, and passes the body and cell checks.
TEST(RealParts, ABridgeHeldAsASolidAShellAndLooseFacesIsOneVolume) {
    kernel_fixtures::start_modeller();
    const std::string path = parts_dir() + "/s09o_bridge.step";
    if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " is absent";
    STEPControl_Reader rd;
    ASSERT_EQ(rd.ReadFile(path.c_str()), IFSelect_RetDone);
    ASSERT_GT(rd.TransferRoots(), 0);
    const TopoDS_Shape shape = rd.OneShape();
    BODY* body = body_of(shape);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(kernel_fixtures::count(body, topo_filter::LUMP), 1);
    EXPECT_EQ(kernel_fixtures::cells3d_of(body).size(), 1u);
    const double v = occ_volume(shape);
    EXPECT_NEAR(kernel_fixtures::volume_of(body), v, 1e-9 * v);
    EXPECT_NEAR(kernel_fixtures::total_cell_volume(body), v, 1e-9 * v);
    EXPECT_TRUE(kernel_fixtures::checks_clean(body));
    ENTITY_LIST bad;
    EXPECT_TRUE(api_check_ct(body, &bad).ok());
    EXPECT_EQ(bad.iteration_count(), 0);
}

std::string part_name(const testing::TestParamInfo<part>& i) {
    std::string n = i.param.file;
    return n.substr(0, n.find('.'));
}

INSTANTIATE_TEST_SUITE_P(Parts, CopiedPartsTest,
                         ::testing::Values(part{"i01o_m1.step"}, part{"i02o_m2.step"},
                                           part{"i14o_s7.step"}, part{"s09o_bridge.step"},
                                           part{"s11o_cube_cyl.stp"}, part{"s12o_cube_rounded_1.stp"}),
                         part_name);

INSTANTIATE_TEST_SUITE_P(Parts, RealPartsTest,
                         ::testing::Values(part{"i01o_m1.step"}, part{"i14o_s7.step"},
                                           part{"s09o_bridge.step"}, part{"s11o_cube_cyl.stp"},
                                           part{"s12o_cube_rounded_1.stp"}),
                         part_name);

}  // namespace

namespace {

// The vertex farthest along the direction.
SPAposition extreme_vertex(BODY* b, const SPAvector& dir) {
    ENTITY_LIST vs;
    EXPECT_TRUE(api_get_vertices(b, vs).ok());
    SPAposition best;
    double key = -1e300;
    for (ENTITY* e : vs) {
        const SPAposition p = static_cast<VERTEX*>(e)->position();
        if ((p - SPAposition(0, 0, 0)) % dir > key) {
            key = (p - SPAposition(0, 0, 0)) % dir;
            best = p;
        }
    }
    return best;
}

// A small cube cut at a corner of a part succeeds only with a sound result: the cut body passes
// the check and lost what the engine's own cut of the same shapes loses. (A cut that split a
// circular edge where a face's seam meets it once checked as faulty: the split pieces came out
// flagged as agreeing with their parameter curves without their ranges being settled.)
TEST(RealParts, SmallCornerCutsLeaveASoundBody) {
    kernel_fixtures::start_modeller();
    const std::string path = parts_dir() + "/i14o_s7.step";
    if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " is absent";
    STEPControl_Reader rd;
    ASSERT_EQ(rd.ReadFile(path.c_str()), IFSelect_RetDone);
    ASSERT_GT(rd.TransferRoots(), 0);
    const TopoDS_Shape shape = rd.OneShape();
    for (int i = 0; i < 8; ++i) {
        const SPAvector dir(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1);
        SCOPED_TRACE(testing::Message() << "corner along " << dir.x() << " " << dir.y() << " " << dir.z());
        BODY* body = body_of(shape);
        ASSERT_NE(body, nullptr);
        const SPAposition c = extreme_vertex(body, dir);
        BRepAlgoAPI_Cut occ_cut(shape, BRepPrimAPI_MakeBox(gp_Pnt(c.x() - 1, c.y() - 1, c.z() - 1), 2, 2, 2).Shape());
        ASSERT_TRUE(occ_cut.IsDone());
        BODY* tool = nullptr;
        ASSERT_TRUE(api_make_cuboid(2, 2, 2, tool).ok());
        ASSERT_TRUE(api_apply_transf(tool, translate_transf(c - SPAposition(0, 0, 0))).ok());
        ASSERT_TRUE(api_boolean(tool, body, SUBTRACTION).ok());
        ENTITY_LIST bad;
        ASSERT_TRUE(api_check_entity(body, &bad).ok());
        EXPECT_EQ(bad.iteration_count(), 0);
        const double v = occ_volume(occ_cut.Shape());
        EXPECT_NEAR(kernel_fixtures::volume_of(body), v, 1e-9 * v);
    }
}


// The part's vertex nearest the point.
VERTEX* vertex_near(BODY* b, const SPAposition& p) {
    ENTITY_LIST vs;
    EXPECT_TRUE(api_get_vertices(b, vs).ok());
    VERTEX* best = nullptr;
    for (ENTITY* e : vs)
        if (!best || (static_cast<VERTEX*>(e)->position() - p).len() < (best->position() - p).len())
            best = static_cast<VERTEX*>(e);
    return best;
}

// Faults the body check finds in the body.
int faults_of(BODY* b) {
    ENTITY_LIST bad;
    EXPECT_TRUE(api_check_entity(b, &bad).ok());
    return bad.iteration_count();
}

// A small sphere united with the part at a corner of its base meets the part's faces in curves
// the engine builds within a tolerance of about 1e-3, which the result brought back into the
// entity model does not keep: an edge of the union ends 1.5e-4 from its vertex, and the check
// names that edge and vertex. Such a union fails with BOOL_BAD_RESULT and leaves the part and the
// sphere as they were. Only faults the Boolean made count: a fault the part already had (a vertex
// moved off its edges at the far corner) does not excuse the new one, and does not fail a clean
// cut elsewhere, whose result keeps it.
TEST(RealParts, BooleanLeavingBadEntitiesFailsAndRollsBack) {
    kernel_fixtures::start_modeller();
    const std::string path = parts_dir() + "/i14o_s7.step";
    if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " is absent";
    STEPControl_Reader rd;
    ASSERT_EQ(rd.ReadFile(path.c_str()), IFSelect_RetDone);
    ASSERT_GT(rd.TransferRoots(), 0);
    const TopoDS_Shape shape = rd.OneShape();
    const SPAposition corner(30, -35, 0);
    auto sphere_at_corner = [&] {
        BODY* ball = nullptr;
        EXPECT_TRUE(api_make_sphere(0.9, ball).ok());
        EXPECT_TRUE(api_apply_transf(ball, translate_transf(corner - SPAposition(0.11, -0.07, 0.05))).ok());
        return ball;
    };
    auto expect_refused = [&](BODY* body, int old_faults) {
        const figures before = figures_of(body);
        const std::vector<FACE*> faces = kernel_fixtures::faces_of(body);
        BODY* ball = sphere_at_corner();
        const double ball_volume = kernel_fixtures::volume_of(ball);
        const outcome o = api_boolean(ball, body, UNION);
        EXPECT_FALSE(o.ok());
        EXPECT_EQ(o.error_number(), kernel_err::BOOL_BAD_RESULT);
        EXPECT_FALSE(ball->is_deleted());
        EXPECT_NEAR(kernel_fixtures::volume_of(ball), ball_volume, 1e-9 * ball_volume);
        expect_same(figures_of(body), before);
        EXPECT_EQ(kernel_fixtures::faces_of(body), faces);
        EXPECT_EQ(faults_of(body), old_faults);
        api_del_entity(ball);
    };

    BODY* body = body_of(shape);
    ASSERT_NE(body, nullptr);
    ASSERT_LT((vertex_near(body, corner)->position() - corner).len(), 1e-6);
    ASSERT_EQ(faults_of(body), 0);
    expect_refused(body, 0);
    EXPECT_STREQ(find_err_ident(kernel_err::BOOL_BAD_RESULT), "BOOL_BAD_RESULT");

    // Unchecked, the same union returns the faulty body: the refusal is no false alarm.
    {
        BODY* copy = body_of(shape);
        ASSERT_TRUE(api_set_int_option("bool_check_result", 0).ok());
        const outcome o = api_boolean(sphere_at_corner(), copy, UNION);
        ASSERT_TRUE(api_set_int_option("bool_check_result", 1).ok());
        ASSERT_TRUE(o.ok());
        EXPECT_GT(faults_of(copy), 0);
    }

    // A fault of the part's own at the far corner of its base.
    VERTEX* far = vertex_near(body, SPAposition(-30, 35, 0));
    {
        API_BEGIN
            far->geometry()->set_coords(far->position() + SPAvector(0, 0, 0.01));
        API_END
        ASSERT_TRUE(result.ok());
    }
    const int old_faults = faults_of(body);
    ASSERT_GT(old_faults, 0);
    expect_refused(body, old_faults);

    // A box cut at the corner of the base across from both leaves the old fault and is done.
    const double v = kernel_fixtures::volume_of(body);
    BODY* tool = nullptr;
    ASSERT_TRUE(api_make_cuboid(2, 2, 2, tool).ok());
    ASSERT_TRUE(api_apply_transf(tool, translate_transf(vertex_near(body, SPAposition(-30, -35, 0))->position() -
                                                         SPAposition(0, 0, 0)))
                    .ok());
    ASSERT_TRUE(api_boolean(tool, body, SUBTRACTION).ok());
    EXPECT_LT(kernel_fixtures::volume_of(body), v);
    EXPECT_EQ(faults_of(body), old_faults);
}

}  // namespace

}  // namespace CAE_TEST_FILE
