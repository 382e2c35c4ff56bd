// Machined parts read from STEP files: each comes into the entity model and goes through the
// check, mass properties, faceting, a text and a binary save/restore round trip and a Boolean
// with a small box at a corner of its bounding box, with volumes compared to Open CASCADE's own;
// Booleans the engine builds only within widened tolerances, and Booleans refused as faulty.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepBndLib.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Builder.hxx>
#include <Bnd_Box.hxx>
#include <TopoDS_Compound.hxx>
#include <GProp_GProps.hxx>
#include <STEPControl_Reader.hxx>
#include <TopExp_Explorer.hxx>
#include <BRep_Tool.hxx>
#include <TopoDS.hxx>

#include "fixtures/body_measures.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/cells/ct_api.h"
#include "kernel/facet/facet_test_util.h"
#include "kernel/host/host_body.h"
#include "kernel/io/save_restore.h"
#include "kernel/parts/part_measures.h"
#include "kernel/kernel_api.h"
#include "kernel/query/query_api.h"
#include "kernel/ops_bool/bool_api.h"
#include "kernel/geometry.h"
#include "kernel/api_bracket.h"
#include "kernel/options.h"
#include "kernel/parts/step_parts.h"

namespace CAE_TEST_FILE {

namespace {

// The parts folder; a part missing from it skips, saying so.
std::string parts_dir() { return step_parts::parts_dir(); }

// The engine's figure for the shape's solids (a file may hold its part as a solid and again as
// loose faces, which read as one volume).
double occ_volume(const TopoDS_Shape& s) { return step_parts::solids_volume(s); }

// The part as a host hands it over.
BODY* body_of(const TopoDS_Shape& s) {
    BODY* b = nullptr;
    const outcome result = api_body_from_host_shape(s, b);
    EXPECT_TRUE(result.ok()) << "conversion failed: " << result.error_number();
    return result.ok() ? b : nullptr;
}

using part_measures::round_trip;

// The text save of a body, from its first record on (the header holds the time of the save).
std::string saved_text(BODY* b) {
    ENTITY_LIST out;
    out.add(b);
    FILE* fp = std::tmpfile();
    EXPECT_TRUE(api_save_entity_list(fp, true, out).ok());
    std::string text;
    std::rewind(fp);
    for (int ch; (ch = std::fgetc(fp)) != EOF;) text.push_back(static_cast<char>(ch));
    std::fclose(fp);
    const std::size_t body = text.find("\n-0 ");
    return body == std::string::npos ? text : text.substr(body);
}

// The tolerances of a shape's vertices, faces and their edges, and which edges have a p-curve on
// each face, in the order the engine walks them: what a change to the shape in place changes.
std::vector<double> tolerances_in(const TopoDS_Shape& s) {
    std::vector<double> t;
    for (TopExp_Explorer ex(s, TopAbs_VERTEX); ex.More(); ex.Next())
        t.push_back(BRep_Tool::Tolerance(TopoDS::Vertex(ex.Current())));
    for (TopExp_Explorer f(s, TopAbs_FACE); f.More(); f.Next()) {
        const TopoDS_Face& face = TopoDS::Face(f.Current());
        t.push_back(BRep_Tool::Tolerance(face));
        for (TopExp_Explorer ex(face, TopAbs_EDGE); ex.More(); ex.Next()) {
            const TopoDS_Edge& e = TopoDS::Edge(ex.Current());
            double a = 0.0, b = 0.0;
            t.push_back(BRep_Tool::Tolerance(e));
            t.push_back(BRep_Tool::CurveOnSurface(e, face, a, b).IsNull() ? 0.0 : 1.0);
        }
    }
    return t;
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

using part_measures::figures;
using part_measures::figures_of;
void expect_same(const figures& got, const figures& want) { part_measures::expect_same(got, want, 1e-9); }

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

// The shape of a STEP file (null when the file is absent).
TopoDS_Shape read_step(const std::string& path) {
    if (!std::filesystem::exists(path)) return TopoDS_Shape();
    STEPControl_Reader rd;
    EXPECT_EQ(rd.ReadFile(path.c_str()), IFSelect_RetDone);
    EXPECT_GT(rd.TransferRoots(), 0);
    return rd.OneShape();
}

// The widest gap of the body's edges and vertices (an edge: its curve off its faces; a vertex:
// its edges' ends off its point), and whether each lies within the entity's own tolerance (or
// the resolution).
struct gaps {
    double widest = 0.0;
    bool within = true;
};
gaps gaps_of(BODY* b) {
    gaps g;
    auto take = [&](double gap, double tol) {
        g.widest = std::max(g.widest, gap);
        if (gap > std::max(tol, SPAresabs)) g.within = false;
    };
    ENTITY_LIST es, vs;
    EXPECT_TRUE(api_get_edges(b, es).ok());
    EXPECT_TRUE(api_get_vertices(b, vs).ok());
    for (ENTITY* e : es) {
        double gap = 0.0;
        EXPECT_TRUE(api_calculate_edge_tolerance(static_cast<EDGE*>(e), gap).ok());
        take(gap, static_cast<EDGE*>(e)->get_tolerance());
    }
    for (ENTITY* v : vs) {
        double gap = 0.0;
        EXPECT_TRUE(api_calculate_vertex_tolerance(static_cast<VERTEX*>(v), gap).ok());
        take(gap, static_cast<VERTEX*>(v)->get_tolerance());
    }
    return g;
}

// The tolerances of the body's tolerant edges, then of its tolerant vertices, in the body's order.
std::vector<double> tolerances_of(BODY* b) {
    std::vector<double> out;
    ENTITY_LIST es, vs;
    EXPECT_TRUE(api_get_tedges(b, es).ok());
    EXPECT_TRUE(api_get_tvertices(b, vs).ok());
    for (ENTITY* e : es) out.push_back(static_cast<EDGE*>(e)->get_tolerance());
    out.push_back(-1.0);   // between the edges and the vertices
    for (ENTITY* v : vs) out.push_back(static_cast<VERTEX*>(v)->get_tolerance());
    return out;
}

// Booleans of a small sphere with a part that the engine builds only within tolerances it widens
// (intersection curves that end off their vertices by up to about 1e-4). The result keeps those
// tolerances on its edges and vertices, so it checks as sound as the engine's own result and the
// Boolean is done (such Booleans were once refused as faulty). A save and restore, text and
// binary, keeps the tolerant entities and their tolerances, and the restored body checks clean.
struct widened_case {
    const char* file;
    SPAposition centre;
    double radius;
    BOOL_TYPE type;
};
void PrintTo(const widened_case& c, std::ostream* os) { *os << c.file << " type " << static_cast<int>(c.type); }

class WidenedToleranceTest : public ::testing::TestWithParam<widened_case> {
protected:
    void SetUp() override { kernel_fixtures::start_modeller(); }
};

TEST_P(WidenedToleranceTest, TheResultKeepsTheEnginesTolerancesAndIsDone) {
    const widened_case& c = GetParam();
    const TopoDS_Shape shape = read_step(parts_dir() + "/" + c.file);
    if (shape.IsNull()) GTEST_SKIP() << c.file << " is absent";
    // The engine's own Boolean on a shape of its own: it may widen its arguments' tolerances in
    // place, which must not reach the part the layer is given.
    const TopoDS_Shape engine_part = read_step(parts_dir() + "/" + c.file);
    const TopoDS_Shape ball_shape = BRepPrimAPI_MakeSphere(gp_Pnt(c.centre.x(), c.centre.y(), c.centre.z()), c.radius).Shape();
    TopoDS_Shape occ_result;
    if (c.type == UNION) {
        BRepAlgoAPI_Fuse op(engine_part, ball_shape);
        ASSERT_TRUE(op.IsDone());
        occ_result = op.Shape();
    } else {
        BRepAlgoAPI_Cut op(engine_part, ball_shape);
        ASSERT_TRUE(op.IsDone());
        occ_result = op.Shape();
    }
    ASSERT_TRUE(BRepCheck_Analyzer(occ_result).IsValid());

    BODY* body = body_of(shape);
    ASSERT_NE(body, nullptr);
    ASSERT_EQ(faults_of(body), 0);
    BODY* ball = nullptr;
    ASSERT_TRUE(api_make_sphere(c.radius, ball).ok());
    ASSERT_TRUE(api_apply_transf(ball, translate_transf(c.centre - SPAposition(0, 0, 0))).ok());
    const outcome o = api_boolean(ball, body, c.type);
    ASSERT_TRUE(o.ok()) << "error " << o.error_number();
    EXPECT_TRUE(ball->is_deleted());
    EXPECT_EQ(faults_of(body), 0);
    const double v = occ_volume(occ_result);
    EXPECT_NEAR(kernel_fixtures::volume_of(body), v, 1e-6 * v);
    // The case needs the widened tolerances: some gap is far above the resolution, and each lies
    // within its entity's tolerance.
    const gaps g = gaps_of(body);
    EXPECT_GT(g.widest, 10.0 * SPAresabs);
    EXPECT_TRUE(g.within);
    const std::vector<double> tols = tolerances_of(body);
    ASSERT_GT(tols.size(), 1u);

    for (bool text : {true, false}) {
        SCOPED_TRACE(text ? "text" : "binary");
        BODY* back = round_trip(body, text);
        ASSERT_NE(back, nullptr);
        const std::vector<double> got = tolerances_of(back);
        ASSERT_EQ(got.size(), tols.size());
        for (std::size_t i = 0; i < tols.size(); ++i) EXPECT_NEAR(got[i], tols[i], 1e-12 * std::fabs(tols[i]));
        EXPECT_EQ(faults_of(back), 0);
        EXPECT_NEAR(kernel_fixtures::volume_of(back), v, 1e-6 * v);
        api_del_entity(back);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Parts, WidenedToleranceTest,
    ::testing::Values(widened_case{"i14o_s7.step", SPAposition(30 - 0.11, -35 + 0.07, -0.05), 0.9, UNION},
                      widened_case{"i14o_s7.step", SPAposition(30 - 0.11, -35 + 0.07, -0.05), 0.9, SUBTRACTION}),
    [](const ::testing::TestParamInfo<widened_case>& i) {
        return std::string(i.param.type == UNION ? "Union" : "Subtraction") + std::to_string(i.index);
    });

// A small sphere united with the part at one of its vertices gives a result that the layer does
// not bring back soundly (the engine's own union is sound; the result with the faces the
// unification joined has the wrong volume and an unorientable shell). Such a union fails with
// BOOL_BAD_RESULT and leaves the part and the sphere as they were. Only faults the Boolean made
// count: a fault the part already had (a vertex moved off its edges at one end) does not excuse
// the new one, and does not fail a clean cut elsewhere, whose result has no fault beyond it (the
// engine may rebuild the edges at that vertex and give them a tolerance that covers the gap).
// Each Boolean runs on a part of its own.
TEST(RealParts, BooleanLeavingBadEntitiesFailsAndRollsBack) {
    kernel_fixtures::start_modeller();
    const TopoDS_Shape shape = read_step(parts_dir() + "/i02o_m2.step");
    if (shape.IsNull()) GTEST_SKIP() << "i02o_m2.step is absent";
    BODY* body = body_of(shape);
    ASSERT_NE(body, nullptr);
    const SPAposition near(0, 5.81743, -5.9819);
    const SPAposition at = vertex_near(body, near)->position();
    ASSERT_LT((at - near).len(), 1e-4);
    const SPAposition centre = at - SPAvector(0.11, -0.07, 0.05);
    const double radius = 0.3;
    auto sphere_at = [&] {
        BODY* ball = nullptr;
        EXPECT_TRUE(api_make_sphere(radius, ball).ok());
        EXPECT_TRUE(api_apply_transf(ball, translate_transf(centre - SPAposition(0, 0, 0))).ok());
        return ball;
    };
    auto expect_refused = [&](BODY* part, int old_faults) {
        const figures before = figures_of(part);
        const std::vector<FACE*> faces = kernel_fixtures::faces_of(part);
        BODY* ball = sphere_at();
        const double ball_volume = kernel_fixtures::volume_of(ball);
        const outcome o = api_boolean(ball, part, UNION);
        EXPECT_FALSE(o.ok());
        EXPECT_EQ(o.error_number(), kernel_err::BOOL_BAD_RESULT);
        EXPECT_FALSE(ball->is_deleted());
        EXPECT_NEAR(kernel_fixtures::volume_of(ball), ball_volume, 1e-9 * ball_volume);
        // The entities come back as they were; the volume is measured again on the part's
        // shapes, which the run that was rolled back touched (to about 1e-8 of it).
        const figures after = figures_of(part);
        EXPECT_NEAR(after.volume, before.volume, 1e-7 * before.volume);
        EXPECT_EQ(after.faces, before.faces);
        EXPECT_EQ(after.edges, before.edges);
        EXPECT_EQ(after.vertices, before.vertices);
        EXPECT_EQ(kernel_fixtures::faces_of(part), faces);
        EXPECT_EQ(faults_of(part), old_faults);
        api_del_entity(ball);
    };

    ASSERT_EQ(faults_of(body), 0);
    expect_refused(body, 0);
    EXPECT_STREQ(find_err_ident(kernel_err::BOOL_BAD_RESULT), "BOOL_BAD_RESULT");

    // Unchecked, the same union returns a faulty body whose volume is not the engine's: the
    // refusal is no false alarm. (The engine's union is made on a part read afresh: its Booleans
    // may change their arguments' shapes in place.)
    {
        BODY* copy = body_of(shape);
        ASSERT_TRUE(api_set_int_option("bool_check_result", 0).ok());
        const outcome o = api_boolean(sphere_at(), copy, UNION);
        ASSERT_TRUE(api_set_int_option("bool_check_result", 1).ok());
        ASSERT_TRUE(o.ok());
        EXPECT_GT(faults_of(copy), 0);
        BRepAlgoAPI_Fuse occ_union(read_step(parts_dir() + "/i02o_m2.step"),
                                   BRepPrimAPI_MakeSphere(gp_Pnt(centre.x(), centre.y(), centre.z()), radius).Shape());
        ASSERT_TRUE(occ_union.IsDone());
        EXPECT_TRUE(BRepCheck_Analyzer(occ_union.Shape()).IsValid());
        const double v = occ_volume(occ_union.Shape());
        EXPECT_GT(std::fabs(kernel_fixtures::volume_of(copy) - v), 1e-3 * v);
    }

    // A fault of the part's own at a corner of its other end.
    auto with_old_fault = [&] {
        BODY* part = body_of(read_step(parts_dir() + "/i02o_m2.step"));
        VERTEX* far = part ? vertex_near(part, SPAposition(-3.175, -0.762, 10.1717)) : nullptr;
        if (!far) return part;
        API_BEGIN
            far->geometry()->set_coords(far->position() + SPAvector(0, 0, 0.01));
        API_END
        EXPECT_TRUE(result.ok());
        return part;
    };
    BODY* faulty = with_old_fault();
    ASSERT_NE(faulty, nullptr);
    const int old_faults = faults_of(faulty);
    ASSERT_GT(old_faults, 0);
    expect_refused(faulty, old_faults);

    // A box cut at a corner away from both is done and adds no fault.
    BODY* cut = with_old_fault();
    ASSERT_NE(cut, nullptr);
    ASSERT_EQ(faults_of(cut), old_faults);
    const double v = kernel_fixtures::volume_of(cut);
    BODY* tool = nullptr;
    ASSERT_TRUE(api_make_cuboid(2, 2, 2, tool).ok());
    ASSERT_TRUE(api_apply_transf(tool, translate_transf(vertex_near(cut, SPAposition(-3.175, -0.762, -10.1717))->position() -
                                                         SPAposition(0, 0, 0)))
                    .ok());
    ASSERT_TRUE(api_boolean(tool, cut, SUBTRACTION).ok());
    EXPECT_LT(kernel_fixtures::volume_of(cut), v);
    EXPECT_LE(faults_of(cut), old_faults);
}

// The refused union of BooleanLeavingBadEntitiesFailsAndRollsBack on a part a host handed over.
// The engine's union and the face unification after it may change, in place, shapes of faces the
// union kept (tolerances, p-curves): the part must come back as it was, its entities (the save) and its
// shapes (the volume, to rounding) alike, the host's shape must not change at all, and the same
// union again must be refused the same way (on the changed shapes it never ended).
TEST(RealParts, RefusedBooleanLeavesThePartAndTheHostShapeAsTheyWere) {
    kernel_fixtures::start_modeller();
    const TopoDS_Shape shape = read_step(parts_dir() + "/i02o_m2.step");
    if (shape.IsNull()) GTEST_SKIP() << "i02o_m2.step is absent";
    BODY* body = body_of(shape);
    ASSERT_NE(body, nullptr);
    const SPAposition centre = vertex_near(body, SPAposition(0, 5.81743, -5.9819))->position() - SPAvector(0.11, -0.07, 0.05);
    const double volume = kernel_fixtures::volume_of(body);
    const std::string saved = saved_text(body);
    const std::vector<double> host_tolerances = tolerances_in(shape);
    const double host_volume = occ_volume(shape);
    BODY* ball = nullptr;
    ASSERT_TRUE(api_make_sphere(0.3, ball).ok());
    ASSERT_TRUE(api_apply_transf(ball, translate_transf(centre - SPAposition(0, 0, 0))).ok());
    ASSERT_EQ(api_boolean(ball, body, UNION).error_number(), kernel_err::BOOL_BAD_RESULT);
    EXPECT_TRUE(saved_text(body) == saved);
    EXPECT_NEAR(kernel_fixtures::volume_of(body), volume, 1e-12 * volume);
    EXPECT_EQ(tolerances_in(shape), host_tolerances);
    EXPECT_NEAR(occ_volume(shape), host_volume, 1e-12 * host_volume);
    EXPECT_EQ(api_boolean(ball, body, UNION).error_number(), kernel_err::BOOL_BAD_RESULT);
    EXPECT_TRUE(saved_text(body) == saved);
    EXPECT_NEAR(kernel_fixtures::volume_of(body), volume, 1e-12 * volume);
}

}  // namespace

}  // namespace CAE_TEST_FILE
