// Topology and geometry of Boolean results: no seam edges in the entity model, the "merge"
// option, exact analytic geometry, entity identity of placed bodies, and loop nesting.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <GProp_GProps.hxx>

#include "fixtures/body_measures.h"
#include "fixtures/event_probe.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/attrib.h"
#include "kernel/cells/ct_api.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/occ/occ_convert.h"
#include "kernel/query/query_api.h"
#include "kernel/ops_local/local_api.h"
#include "kernel/options.h"
#include "kernel/ops_bool/bool_api.h"

namespace CAE_TEST_FILE {

namespace {

using kernel_fixtures::checks_clean;
using kernel_fixtures::count;
using kernel_fixtures::faces_of;
using kernel_fixtures::planar_face_with_normal;
using kernel_fixtures::volume_of;

constexpr double kPi = 3.14159265358979323846;

using kernel_fixtures::event_probe;
using kernel_fixtures::owner_events;
owner_events& g_ev = kernel_fixtures::g_owner_events;

// A probe that follows its owner onto splits and copies.
ENTITY* tag(ENTITY* e) { return new event_probe(e, true); }

// On tool faces: counts the copies made of its owner (its losses with the tool do not count).
class tool_attrib : public ATTRIB {
    ENTITY_FUNCTIONS(tool_attrib, ATTRIB, 1, 6103, "tool_attrib")
public:
    explicit tool_attrib(ENTITY* owner = nullptr) : ATTRIB(owner) {}
    void copy_owner(ENTITY*) override { ++g_ev.copy; }
};

bool tagged(ENTITY* e) { return kernel_fixtures::probe_of(e) != nullptr; }

BODY* moved(BODY* b, double x, double y, double z) {
    EXPECT_TRUE(api_apply_transf(b, translate_transf(SPAvector(x, y, z))).ok());
    return b;
}

// The box [x0,x1] x [y0,y1] x [z0,z1]; with `placed` the box is built at the origin and moved
// there by a body transformation, otherwise its geometry is moved.
BODY* box(double x0, double x1, double y0, double y1, double z0, double z1, bool placed = true) {
    BODY* b = kernel_fixtures::make_cuboid(x1 - x0, y1 - y0, z1 - z0);
    EXPECT_NE(b, nullptr);
    const SPAtransf t = translate_transf(SPAvector((x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2));
    if (placed) EXPECT_TRUE(api_apply_transf(b, t).ok());
    else EXPECT_TRUE(api_transform_entity(b, t).ok());
    return b;
}

int curve_count(BODY* b, int type) {
    ENTITY_LIST edges;
    api_get_edges(b, edges);
    int n = 0;
    for (ENTITY* e : edges) {
        EDGE* ed = static_cast<EDGE*>(e);
        if (ed->geometry() && ed->geometry()->identity() == type) ++n;
    }
    return n;
}

// Faces whose coedges use one edge twice (a seam).
int faces_with_seams(BODY* b) {
    int n = 0;
    for (FACE* f : faces_of(b)) {
        std::vector<EDGE*> seen;
        bool seam = false;
        for (LOOP* l = f->loop(); l; l = l->next()) {
            COEDGE* c = l->start();
            do {
                if (std::find(seen.begin(), seen.end(), c->edge()) != seen.end()) seam = true;
                seen.push_back(c->edge());
                c = c->next();
            } while (c && c != l->start());
        }
        if (seam) ++n;
    }
    return n;
}

class BooleanTopologyTest : public ::testing::Test {
protected:
    void SetUp() override {
        kernel_fixtures::start_modeller();
        g_ev = owner_events();
    }
    void TearDown() override { reset_options(); }
};

TEST_F(BooleanTopologyTest, ThroughHoleHasNoSeamEdge) {
    BODY* cube = kernel_fixtures::make_cuboid(20, 20, 20);
    BODY* cyl = moved(kernel_fixtures::make_cylinder(5, 30), 0, 0, -15);
    ASSERT_TRUE(api_boolean(cyl, cube, SUBTRACTION).ok());
    EXPECT_EQ(count(cube, topo_filter::FACE), 7);
    EXPECT_EQ(count(cube, topo_filter::EDGE), 14);
    EXPECT_EQ(curve_count(cube, STRAIGHT_TYPE), 12);
    EXPECT_EQ(curve_count(cube, ELLIPSE_TYPE), 2);
    EXPECT_EQ(faces_with_seams(cube), 0);
    EXPECT_NEAR(volume_of(cube), 8000.0 - 20.0 * kPi * 25.0, 1e-9 * 8000.0);
    EXPECT_TRUE(checks_clean(cube));
}

TEST_F(BooleanTopologyTest, MergeOptionJoinsFacesAndEdgesOnOneSurfaceOrCurve) {
    // [0,10]^3 united with [5,15] x [0,10] x [0,10]: a 15 x 10 x 10 box when merging.
    BODY* merged = box(0, 10, 0, 10, 0, 10);
    ASSERT_TRUE(api_boolean(box(5, 15, 0, 10, 0, 10), merged, UNION).ok());
    EXPECT_EQ(count(merged, topo_filter::FACE), 6);
    EXPECT_EQ(count(merged, topo_filter::EDGE), 12);
    EXPECT_NEAR(volume_of(merged), 1500.0, 1e-9 * 1500);
    EXPECT_TRUE(checks_clean(merged));

    // Without merging the four long sides stay in three pieces each.
    ASSERT_TRUE(api_set_int_option("merge", 0).ok());
    BODY* pieces = box(0, 10, 0, 10, 0, 10);
    ASSERT_TRUE(api_boolean(box(5, 15, 0, 10, 0, 10), pieces, UNION).ok());
    EXPECT_EQ(count(pieces, topo_filter::FACE), 14);
    EXPECT_NEAR(volume_of(pieces), 1500.0, 1e-9 * 1500);
    // A notch at a corner, still without merging: nothing merges, no merge events.
    for (FACE* f : faces_of(pieces)) tag(f);
    ASSERT_TRUE(api_boolean(box(-1, 1, -1, 1, -1, 1), pieces, SUBTRACTION).ok());
    EXPECT_EQ(g_ev.merge, 0);
    EXPECT_EQ(count(pieces, topo_filter::FACE), 17);
    // The same with merging: the pieces of each long side merge, telling their attributes.
    ASSERT_TRUE(api_set_int_option("merge", 1).ok());
    ASSERT_TRUE(api_boolean(box(14, 16, 9, 11, 9, 11), pieces, SUBTRACTION).ok());
    EXPECT_EQ(g_ev.merge, 16);   // both attributes of each of the 8 merged pairs
    EXPECT_EQ(count(pieces, topo_filter::FACE), 12);
    EXPECT_EQ(count(pieces, topo_filter::EDGE), 30);
    EXPECT_NEAR(volume_of(pieces), 1500.0 - 2.0, 1e-9 * 1500);
    EXPECT_TRUE(checks_clean(pieces));
}

// A groove across the tagged top face of a block splits it in two: the face entity stays for one
// piece and the other hears the split; with or without transformations on either body.
TEST_F(BooleanTopologyTest, PlacementKeepsEntityIdentity) {
    struct row {
        bool blank_placed, tool_placed;
    };
    for (const row& r : {row{false, false}, row{true, false}, row{false, true}, row{true, true}}) {
        SCOPED_TRACE(testing::Message() << r.blank_placed << r.tool_placed);
        g_ev = owner_events();
        BODY* block = box(0, 20, 0, 20, 0, 10, r.blank_placed);
        BODY* groove = box(8, 12, -5, 25, 8, 15, r.tool_placed);
        FACE* top = planar_face_with_normal(block, SPAunit_vector(0, 0, 1));
        ASSERT_NE(top, nullptr);
        tag(top);
        for (FACE* f : faces_of(groove)) new tool_attrib(f);
        ASSERT_TRUE(api_boolean(groove, block, SUBTRACTION).ok());
        EXPECT_FALSE(top->is_deleted());
        int tagged_tops = 0;
        for (FACE* f : faces_of(block)) {
            SPAposition root;
            SPAunit_vector n;
            if (is_PLANE(f->geometry()) && api_plane_of_face(f, root, n).ok() && n.z() > 0.99 && std::fabs(root.z() - 10) < 1e-9 &&
                tagged(f))
                ++tagged_tops;
        }
        EXPECT_EQ(tagged_tops, 2);
        EXPECT_EQ(g_ev.split, 1);
        EXPECT_EQ(g_ev.copy, 3);   // the groove's bottom and two walls
        EXPECT_EQ(g_ev.lost, 0);
        EXPECT_NEAR(volume_of(block), 4000.0 - 4 * 20 * 2, 1e-9 * 4000);
        EXPECT_TRUE(checks_clean(block));
    }
}

// A body whose transformation comes to the identity is placed where it stands: its faces keep
// their entities and attributes through a Boolean exactly as without a transformation. A groove
// across the tagged top face leaves the face entity for one piece and the tag on both; a hole
// through the tagged top face keeps that face and its tag.
TEST_F(BooleanTopologyTest, IdentityTransformKeepsFacesAndAttributes) {
    struct row {
        const char* what;
        SPAtransf first, second;   // applied to the block one after the other
    };
    const SPAtransf turn = rotate_transf(0.7, SPAvector(1, 2, 3));
    const row rows[] = {
        {"zero translation", translate_transf(SPAvector(0, 0, 0)), SPAtransf()},
        {"there and back", translate_transf(SPAvector(3, -4, 5)), translate_transf(SPAvector(-3, 4, -5))},
        {"turned and turned back", turn, turn.inverse()},
    };
    for (const row& r : rows)
        for (bool groove : {true, false}) {
            SCOPED_TRACE(testing::Message() << r.what << (groove ? ", groove" : ", hole"));
            g_ev = owner_events();
            BODY* block = box(0, 20, 0, 20, 0, 10, false);
            ASSERT_TRUE(api_apply_transf(block, r.first).ok());
            if (!r.second.identity()) {
                ASSERT_TRUE(api_apply_transf(block, r.second).ok());
            }
            ASSERT_NE(block->transform(), nullptr);
            BODY* tool = groove ? box(8, 12, -5, 25, 8, 15, false) : moved(kernel_fixtures::make_cylinder(3, 30), 10, 10, -10);
            FACE* top = planar_face_with_normal(block, SPAunit_vector(0, 0, 1));
            ASSERT_NE(top, nullptr);
            tag(top);
            ASSERT_TRUE(api_boolean(tool, block, SUBTRACTION).ok());
            EXPECT_FALSE(top->is_deleted());
            int tagged_tops = 0;
            for (FACE* f : faces_of(block)) {
                SPAposition root;
                SPAunit_vector n;
                if (is_PLANE(f->geometry()) && api_plane_of_face(f, root, n).ok() && n.z() > 0.99 &&
                    std::fabs(root.z() - 10) < 1e-9 && tagged(f))
                    ++tagged_tops;
            }
            EXPECT_EQ(tagged_tops, groove ? 2 : 1);
            EXPECT_EQ(g_ev.split, groove ? 1 : 0);
            EXPECT_EQ(g_ev.lost, 0);
            EXPECT_NEAR(volume_of(block), groove ? 4000.0 - 4 * 20 * 2 : 4000.0 - 10 * kPi * 9, 1e-9 * 4000);
            EXPECT_TRUE(checks_clean(block));
        }
}

TEST_F(BooleanTopologyTest, NonRegularisedUnionKeepsABallInsideABlockAsInternalFaces) {
    BODY* block = kernel_fixtures::make_cuboid(20, 20, 20);
    BODY* ball = nullptr;
    ASSERT_TRUE(api_make_sphere(5, ball).ok());
    ASSERT_TRUE(api_boolean(ball, block, NONREG_UNION).ok());
    EXPECT_EQ(count(block, topo_filter::LUMP), 1);
    int internal = 0;
    for (FACE* f : faces_of(block))
        if (f->sides() == DOUBLE_SIDED && f->cont() == BOTH_INSIDE) ++internal;
    EXPECT_EQ(internal, 1);   // the ball's sphere
    EXPECT_NEAR(volume_of(block), 8000.0, 1e-9 * 8000);
    ASSERT_TRUE(api_ct_attach(block).ok());
    ENTITY_LIST in, cells;
    in.add(block);
    ASSERT_TRUE(api_ct_get_all_cells(in, cells).ok());
    int cells3d = 0;
    for (ENTITY* c : cells) cells3d += is_CELL3D(c) ? 1 : 0;
    EXPECT_EQ(cells3d, 2);
    ENTITY_LIST bad;
    EXPECT_TRUE(api_check_ct(block, &bad).ok());
    EXPECT_EQ(bad.iteration_count(), 0);
    EXPECT_TRUE(checks_clean(block));
}

// A void subtracted from inside a body is a shell of its own in the one lump, and the body checks
// clean with the void's volume gone: also where the body has an internal face, on either side of
// it or across it (the internal face, with a hole now, ties the void's faces to nothing).
TEST_F(BooleanTopologyTest, AVoidInsideABodyIsAShellOfItsOwn) {
    struct row {
        const char* name;
        bool partitioned;   // the block is two cells' regions joined by the internal face x = 4
        bool ball;          // the void is a ball of radius 1.5 at the centre, else a box
        double x0, x1;      // the void's x span (the ball: its centre's x, twice)
    };
    const row rows[] = {
        {"box void in a plain block", false, false, 1, 3},
        {"box void beside the internal face", true, false, 1, 3},
        {"box void on the other side", true, false, 6, 8},
        {"ball void beside the internal face", true, true, 7, 7},
        {"box void across the internal face", true, false, 3, 5},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        BODY* block = r.partitioned ? kernel_fixtures::make_partitioned_block() : kernel_fixtures::make_block(0, 10);
        ASSERT_NE(block, nullptr);
        if (r.partitioned) {
            ASSERT_TRUE(api_ct_lose_cells(block).ok());
        }
        BODY* tool = nullptr;
        double gone = 0;
        if (r.ball) {
            ASSERT_TRUE(api_make_sphere(1.5, tool).ok());
            ASSERT_TRUE(api_apply_transf(tool, translate_transf(SPAvector(r.x0, 5, 5))).ok());
            gone = 4.0 / 3.0 * kPi * 1.5 * 1.5 * 1.5;
        } else {
            tool = kernel_fixtures::make_cuboid(r.x1 - r.x0, 2, 2);
            ASSERT_TRUE(api_apply_transf(tool, translate_transf(SPAvector((r.x0 + r.x1) / 2, 5, 5))).ok());
            gone = (r.x1 - r.x0) * 4;
        }
        ASSERT_TRUE(api_boolean(tool, block, SUBTRACTION).ok());
        EXPECT_EQ(count(block, topo_filter::LUMP), 1);
        EXPECT_EQ(count(block, topo_filter::SHELL), 2);
        EXPECT_NEAR(volume_of(block), 1000 - gone, 1e-6);
        EXPECT_TRUE(checks_clean(block));
        api_del_entity(block);
    }
}

}  // namespace

namespace {

double occ_volume(const TopoDS_Shape& s) {
    GProp_GProps g;
    BRepGProp::VolumeProperties(s, g);
    return g.Mass();
}

}  // namespace

// Balls cut one way and another keep exact spheres: the same sequence of Open CASCADE cuts on
// its own primitives gives the same volume, and every result checks clean. The octant's cut
// planes run along the sphere's parameter cut (an edge on the seam's iso-line that bounds the
// face once is a real boundary, not a seam).
TEST_F(BooleanTopologyTest, CutBallsKeepExactSpheres) {
    struct cut {
        double x, y, r;   // r > 0: a z cylinder of that radius through (x, y); r = 0: a box from (x, y, 0)
    };
    const std::vector<std::vector<cut>> seqs = {
        {{2, 1, 3}}, {{2, 1, 3}, {-4, -3, 2}}, {{0, 0, 3}, {5, 0, 1}}, {{0, 0, 0}}, {{3, 2, 0}}, {{6, 0, 2}, {-6, 0, 2}},
    };
    for (std::size_t i = 0; i < seqs.size(); ++i) {
        SCOPED_TRACE(i);
        BODY* ball = nullptr;
        ASSERT_TRUE(api_make_sphere(10, ball).ok());
        TopoDS_Shape ref = BRepPrimAPI_MakeSphere(10).Shape();
        for (const cut& c : seqs[i]) {
            BODY* tool = nullptr;
            TopoDS_Shape occ_tool;
            if (c.r > 0) {
                tool = moved(kernel_fixtures::make_cylinder(c.r, 30), c.x, c.y, -15);
                occ_tool = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(c.x, c.y, -15), gp_Dir(0, 0, 1)), c.r, 30).Shape();
            } else {
                tool = box(c.x, c.x + 20, c.y, c.y + 20, 0, 20);
                occ_tool = BRepPrimAPI_MakeBox(gp_Pnt(c.x, c.y, 0), 20, 20, 20).Shape();
            }
            ASSERT_TRUE(api_boolean(tool, ball, SUBTRACTION).ok());
            ref = BRepAlgoAPI_Cut(ref, occ_tool).Shape();
            EXPECT_TRUE(checks_clean(ball));
        }
        EXPECT_EQ(faces_with_seams(ball), 0);
        const double want = occ_volume(ref);
        EXPECT_NEAR(volume_of(ball), want, 1e-9 * want);
    }
}

namespace {

// The check's report of the body ("" when clean).
std::string check_report(BODY* b) {
    ENTITY_LIST bad;
    std::FILE* fp = std::tmpfile();
    if (!fp) return "no report file";
    const bool ok = api_check_entity(b, &bad, fp).ok();
    std::string text;
    std::rewind(fp);
    for (int ch = std::fgetc(fp); ch != EOF; ch = std::fgetc(fp)) text.push_back(static_cast<char>(ch));
    std::fclose(fp);
    if (!ok) return "check failed to run";
    return bad.iteration_count() == 0 ? std::string() : text.empty() ? std::string("problems") : text;
}

// A tool: a box [x0,x1] x [y0,y1] x [z0,z1], or (r > 0) a cylinder of radius r along the axis
// (0: x, 1: y, 2: z) through (x0, y0, z0), long enough to pass through the bodies.
struct tool_spec {
    double x0, x1, y0, y1, z0, z1;
    double r = 0;
    int axis = 2;
};

BODY* make_tool(const tool_spec& t) {
    if (t.r <= 0) return box(t.x0, t.x1, t.y0, t.y1, t.z0, t.z1);
    BODY* c = kernel_fixtures::make_cylinder(t.r, 60);   // along z from z = 0
    SPAtransf to = translate_transf(SPAvector(0, 0, -30));
    if (t.axis == 0) to = to * rotate_transf(kPi / 2, SPAvector(0, 1, 0));
    if (t.axis == 1) to = to * rotate_transf(-kPi / 2, SPAvector(1, 0, 0));
    to = to * translate_transf(SPAvector(t.x0, t.y0, t.z0));
    EXPECT_TRUE(api_apply_transf(c, to).ok());
    return c;
}

// The block [-10,10] x [-10,10] x [0,10] with a boss of radius 4 and height 5 on top, the boss's
// top rim and one vertical edge of the block rounded.
BODY* filleted_part() {
    BODY* b = box(-10, 10, -10, 10, 0, 10, false);
    BODY* boss = kernel_fixtures::make_cylinder(4, 5);
    EXPECT_TRUE(api_apply_transf(boss, translate_transf(SPAvector(0, 0, 10))).ok());
    EXPECT_TRUE(api_unite(boss, b).ok());
    ENTITY_LIST edges, rim, corner;
    api_get_edges(b, edges);
    for (ENTITY* e : edges) {
        EDGE* ed = static_cast<EDGE*>(e);
        const SPAposition s = ed->start_pos(), f = ed->end_pos();
        if (std::fabs(s.z() - 15) < 1e-9 && std::fabs(f.z() - 15) < 1e-9) rim.add(ed);
        if (std::fabs(s.x() - 10) < 1e-9 && std::fabs(s.y() - 10) < 1e-9 && std::fabs(f.x() - 10) < 1e-9 &&
            std::fabs(f.y() - 10) < 1e-9)
            corner.add(ed);
    }
    EXPECT_GT(rim.iteration_count(), 0);
    EXPECT_EQ(corner.iteration_count(), 1);
    EXPECT_TRUE(api_blend_edges(rim, 1.0).ok());
    EXPECT_TRUE(api_blend_edges(corner, 3.0).ok());
    return b;
}

}  // namespace

// Cuts close to the boundaries of cylindrical, conical and blend faces, one after another: each
// time Open CASCADE's own cut of the same converted shapes is valid, our result checks clean (no
// face with wrongly nested or crossing loops) and has the engine's volume.
namespace {
constexpr double e = 1e-3;   // how close the cuts come to a boundary
struct sequence {
    const char* name;
    int body;   // 0: cylinder r 6 h 10 on z = 0; 1: frustum r 6 to 2, h 10; 2: the filleted part
    std::vector<tool_spec> cuts;
};

void cut_in_turn_and_check(const std::vector<sequence>& seqs) {
    for (const sequence& s : seqs) {
        SCOPED_TRACE(s.name);
        BODY* body = nullptr;
        if (s.body == 0) body = kernel_fixtures::make_cylinder(6, 10);
        else if (s.body == 1) ASSERT_TRUE(api_make_frustum(10, 6, 6, 2, body).ok());
        else body = filleted_part();
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(check_report(body), "");
        std::size_t compared = 0;
        for (std::size_t i = 0; i < s.cuts.size(); ++i) {
            SCOPED_TRACE(i);
            BODY* tool = make_tool(s.cuts[i]);
            ASSERT_NE(tool, nullptr);
            // The engine's own cut of the same shapes.
            bool engine_valid = false;
            double engine_volume = 0;
            {
                occ_body_converter conv;
                BRepAlgoAPI_Cut cut(conv.to_shape(body), conv.to_shape(tool));
                ASSERT_TRUE(cut.IsDone());
                engine_valid = BRepCheck_Analyzer(cut.Shape()).IsValid();
                engine_volume = occ_volume(cut.Shape());
            }
            const bool done = api_boolean(tool, body, SUBTRACTION).ok();
            if (!engine_valid) continue;
            ASSERT_TRUE(done);
            EXPECT_EQ(check_report(body), "");
            EXPECT_NEAR(volume_of(body), engine_volume, 1e-7 * std::max(1.0, engine_volume));
            ++compared;
        }
        EXPECT_EQ(compared, s.cuts.size());   // the engine's cuts of these shapes are all valid
    }
}
}  // namespace

TEST_F(BooleanTopologyTest, CutsNearFaceBoundariesOfCurvedFacesCheckClean) {
    cut_in_turn_and_check({
        {"cylinder", 0, {{3, 10, -1, 1, 10 - e, 20}}},   // a notch just below the top rim
        {"cylinder", 0,
         {{-10, -6 + e, -10, 10, -5, 20},           // a flat just inside the side
          {0, 0, 0, 0, 8.5 - e, 0, 1.5, 1},         // a cross hole just below the top
          {0, 0, 0, 0, 0, 0, 5, 2},                 // a coaxial bore
          {-1, 1, -10, 10, e, 2}}},                 // a slot just above the bottom
        {"cone",
         1,
         {{-10, 10, -10, 10, 10 - e, 20},           // a sliver off the top
          {2 - e, 10, -10, 10, -5, 20},             // a flat at the top's radius
          {0, 0, 0, 0, 0, 0, 2 - 2 * e, 2},         // a bore just inside the top
          {0, 0, 0, 0, 3, 0, 1, 0}}},               // a cross hole through the wall
        {"blends",
         2,
         {{-20, 20, -20, 20, 14, 20},               // the boss cut through its rounded rim
          {8.5, 0, 8.5, 0, 0, 0, 1.5, 2},           // a hole through the corner round
          {0, 0, 0, 0, 0, 0, 4 + e, 2},             // a hole just wider than the boss
          {-10, 10, -1, 1, 10 - e, 20}}},           // a slot just below the top face
    });
}

// After these sequences each edge of the engine's result must be one edge entity used by both
// its faces. The notch's short edges are copied more than once while the notched side face is
// fixed for the engine (the entity must follow to the last copy), and the notch's bottom edge is
// split where it crosses the side face's seam (a face the next cut leaves alone must take the
// pieces its neighbour has).
TEST_F(BooleanTopologyTest, CutsAfterANotchAtTheRimCheckClean) {
    cut_in_turn_and_check({
        {"notch then flat", 0, {{3, 10, -1, 1, 10 - e, 20}, {-10, -6 + e, -10, 10, -5, 20}}},
        {"notch then bottom slot", 0, {{3, 10, -1, 1, 10 - e, 20}, {-1, 1, -10, 10, -5, 2}}},
        {"notch then side slot", 0, {{3, 10, -1, 1, 10 - e, 20}, {-10, 10, -10, -5, 2, 4}}},
        {"blends then cut at the round's tangent line",
         2,
         {{-20, 20, -20, 20, 14, 20},
          {8.5, 0, 8.5, 0, 0, 0, 1.5, 2},
          {0, 0, 0, 0, 0, 0, 4 + e, 2},
          {-10, 10, -1, 1, 10 - e, 20},
          {-20, 20, 7 - e, 20, -5, 20}}},
    });
}


// A ball cut down by a cube centred on it keeps its exact sphere: the face left on the sphere
// has six circular holes, and no seam meridian reaches the top and bottom circles' vertices
// without crossing a side circle (the seam's face splits those circles where it meets them).
// Open CASCADE's own common on its own primitives is the reference; with a requested accuracy
// both come within 1e-9 of the exact volume 3328 pi / 3, while plain Gauss integration over the
// approximate parameter curves of the side circles leaves Open CASCADE's own result 3.6e-8 off.
TEST_F(BooleanTopologyTest, BallCommonCubeKeepsExactSphere) {
    BODY* ball = nullptr;
    ASSERT_TRUE(api_make_sphere(10, ball).ok());
    BODY* cube = box(-8, 8, -8, 8, -8, 8);
    ASSERT_TRUE(api_boolean(cube, ball, INTERSECTION).ok());
    EXPECT_EQ(check_report(ball), "");
    EXPECT_EQ(faces_with_seams(ball), 0);
    EXPECT_EQ(count(ball, topo_filter::FACE), 7);
    EXPECT_EQ(count(ball, topo_filter::EDGE), 6);
    TopoDS_Shape ref =
        BRepAlgoAPI_Common(BRepPrimAPI_MakeSphere(10).Shape(), BRepPrimAPI_MakeBox(gp_Pnt(-8, -8, -8), 16, 16, 16).Shape())
            .Shape();
    const double exact = 3328.0 * kPi / 3.0;
    GProp_GProps g;
    const double want = BRepGProp::VolumeProperties(ref, g, 1e-12) >= 0 ? g.Mass() : 0.0;
    EXPECT_NEAR(want, exact, 1e-9 * exact);
    mass_props mp;
    mass_props_options o;
    o.set_level(0);
    o.set_req_rel_accy(1e-12);
    ASSERT_TRUE(api_body_mass_props(ball, mp, &o).ok());
    EXPECT_NEAR(mp.get_volume(), want, 1e-9 * want);
    EXPECT_NEAR(mp.get_volume(), exact, 1e-9 * exact);
    // Without a requested accuracy: as close as Open CASCADE's own integration comes.
    EXPECT_NEAR(volume_of(ball), occ_volume(ref), 1e-7 * want);
    EXPECT_NEAR(volume_of(ball), exact, 1e-7 * exact);
    // A further cut through the split circles (and the seam) agrees with the same cut on the
    // reference. The sphere faces of these results are the engine's own on both sides, their
    // boundaries' parameter curves approximated to its tolerance, which leaves a few 1e-9.
    for (const tool_spec& t : {tool_spec{3, 20, 3, 20, -20, 20}, tool_spec{-20, 20, -20, 20, 5, 20}}) {
        ASSERT_TRUE(api_boolean(make_tool(t), ball, SUBTRACTION).ok());
        ref = BRepAlgoAPI_Cut(ref, BRepPrimAPI_MakeBox(gp_Pnt(t.x0, t.y0, t.z0), gp_Pnt(t.x1, t.y1, t.z1)).Shape()).Shape();
        EXPECT_EQ(check_report(ball), "");
        EXPECT_EQ(faces_with_seams(ball), 0);
        GProp_GProps gr;
        BRepGProp::VolumeProperties(ref, gr, 1e-12);
        ASSERT_TRUE(api_body_mass_props(ball, mp, &o).ok());
        EXPECT_NEAR(mp.get_volume(), gr.Mass(), 1e-8 * gr.Mass());
    }
}

// A circle the converter splits where a sphere face's seam meets it comes back from a Boolean
// that does not reach it as the edge it was: same entity, attributes untouched (no split or
// merge events), not two pieces merged together again.
TEST_F(BooleanTopologyTest, CircleSplitAtASeamComesBackAsItWas) {
    BODY* ball = nullptr;
    ASSERT_TRUE(api_make_sphere(10, ball).ok());
    ASSERT_TRUE(api_boolean(box(-8, 8, -8, 8, -8, 8), ball, INTERSECTION).ok());
    // The slab reaches the sphere face and the circle on x = 8 only.
    const tool_spec slab{6.5, 20, -20, 20, -2, 2};
    std::vector<EDGE*> circles;
    ENTITY_LIST edges;
    api_get_edges(ball, edges);
    for (ENTITY* e : edges) {
        EDGE* ed = static_cast<EDGE*>(e);
        if (ed->start()->position().x() < 7.9) circles.push_back(ed);
    }
    ASSERT_EQ(circles.size(), 5u);
    int split = 0;
    {
        occ_body_converter conv;
        TopTools_IndexedMapOfShape in_shape;
        TopExp::MapShapes(conv.to_shape(ball), in_shape);
        for (EDGE* c : circles)
            if (!in_shape.Contains(conv.shape_of(c))) ++split;
    }
    ASSERT_GT(split, 0) << "no circle is split on the way to the engine";
    std::vector<const CURVE*> curves;
    for (EDGE* c : circles) {
        tag(c);
        curves.push_back(c->geometry());
    }
    ASSERT_TRUE(api_boolean(make_tool(slab), ball, SUBTRACTION).ok());
    EXPECT_EQ(check_report(ball), "");
    EXPECT_EQ(g_ev.split, 0);
    EXPECT_EQ(g_ev.merge, 0);
    EXPECT_EQ(g_ev.lost, 0);
    ENTITY_LIST after;
    api_get_edges(ball, after);
    for (std::size_t i = 0; i < circles.size(); ++i) {
        EXPECT_GE(after.lookup(circles[i]), 0) << i;
        EXPECT_TRUE(tagged(circles[i])) << i;
        EXPECT_EQ(circles[i]->geometry(), curves[i]) << i;
    }
    EXPECT_EQ(count(ball, topo_filter::EDGE), 17);   // the slab splits the circle on x = 8 and adds ten edges
    // The kept circles convert again as before: a cut through the top one checks clean.
    ASSERT_TRUE(api_boolean(make_tool({-20, 20, -20, 20, 5, 20}), ball, SUBTRACTION).ok());
    EXPECT_EQ(check_report(ball), "");
    EXPECT_EQ(faces_with_seams(ball), 0);
}

// Tori cut by boxes keep their exact torus, and the faces left on it carry no seam edge: halves
// (two tube circles, or the two equators, bound the face), a gap through the tube off the axis
// (its loops are no iso-lines) and holes through the tube (the face needs both seams on the way
// to the engine). The volume is Open CASCADE's own result of the
// same operations on its own primitives.
TEST_F(BooleanTopologyTest, CutToriKeepExactTorus) {
    struct step {
        BOOL_TYPE op;
        double x0, x1, y0, y1, z0, z1;
    };
    struct seq {
        const char* name;
        std::vector<step> steps;
        int faces, edges;
        double rel;   // volume against the engine's own result
    };
    // Planes off the axis meet the torus in approximated curves: their p-curves on the torus are
    // fitted to 1e-7, which leaves the volume a few 1e-8 off. (A closed such curve once came
    // back from the engine as an edge of no length.)
    const std::vector<seq> seqs = {
        {"half", {{SUBTRACTION, 0, 20, -20, 20, -20, 20}}, 3, 2, 1e-9},
        {"lower half", {{SUBTRACTION, -20, 20, -20, 20, 0, 20}}, 2, 2, 1e-9},
        {"slab", {{INTERSECTION, -20, 20, -20, 20, -2, 2}}, 4, 4, 1e-9},
        {"half then a cut across its circles",
         {{SUBTRACTION, 0, 20, -20, 20, -20, 20}, {SUBTRACTION, -20, 20, -20, 20, 1, 20}},
         4,
         6,
         1e-9},
        {"gap off the axis", {{SUBTRACTION, 0, 20, -1, 1, -5, 5}}, 3, 2, 1e-7},
        {"hole through the tube", {{SUBTRACTION, 9, 11, -1, 1, -5, 5}}, 5, 16, 1e-7},
    };
    for (const seq& q : seqs) {
        SCOPED_TRACE(q.name);
        TopoDS_Shape ref = BRepPrimAPI_MakeTorus(10, 3).Shape();
        BODY* torus = occ_body_from_shape(ref);
        ASSERT_NE(torus, nullptr);
        EXPECT_EQ(faces_with_seams(torus), 0);
        // Moved away and back: the faces are then built from our loops (otherwise the shapes
        // are the engine's own, kept from the last result).
        auto fresh = [](BODY* b) {
            ASSERT_TRUE(api_transform_entity(b, translate_transf(SPAvector(0, 0, 8))).ok());
            ASSERT_TRUE(api_transform_entity(b, translate_transf(SPAvector(0, 0, -8))).ok());
        };
        fresh(torus);
        for (const step& t : q.steps) {
            const TopoDS_Shape occ_box = BRepPrimAPI_MakeBox(gp_Pnt(t.x0, t.y0, t.z0), gp_Pnt(t.x1, t.y1, t.z1)).Shape();
            const outcome res = api_boolean(box(t.x0, t.x1, t.y0, t.y1, t.z0, t.z1), torus, t.op);
            ASSERT_TRUE(res.ok()) << res.error_number();
            fresh(torus);
            ref = t.op == SUBTRACTION ? BRepAlgoAPI_Cut(ref, occ_box).Shape() : BRepAlgoAPI_Common(ref, occ_box).Shape();
            EXPECT_EQ(check_report(torus), "");
            EXPECT_EQ(faces_with_seams(torus), 0);
        }
        int tori = 0;
        for (FACE* f : faces_of(torus))
            if (f->geometry()->identity() == TORUS_TYPE) ++tori;
        EXPECT_GT(tori, 0);
        EXPECT_EQ(count(torus, topo_filter::FACE), q.faces);
        EXPECT_EQ(count(torus, topo_filter::EDGE), q.edges);
        GProp_GProps g;
        BRepGProp::VolumeProperties(ref, g, 1e-12);
        mass_props mp;
        mass_props_options o;
        o.set_level(0);
        o.set_req_rel_accy(1e-12);
        ASSERT_TRUE(api_body_mass_props(torus, mp, &o).ok());
        EXPECT_NEAR(mp.get_volume(), g.Mass(), q.rel * g.Mass());
        // The torus faces convert exactly: no shape fixing.
        fresh(torus);
        occ_body_converter conv;
        for (FACE* f : faces_of(torus)) {
            if (f->geometry()->identity() != TORUS_TYPE) continue;
            EXPECT_TRUE(BRepCheck_Analyzer(conv.to_face(f)).IsValid());
        }
        EXPECT_EQ(conv.repaired_faces(), 0);
    }
}

// A face a Boolean changes keeps the loops it holds as they were (a plate drilled hole by hole:
// the earlier holes' loops on the top face stay the same entities, with the same coedges).
TEST_F(BooleanTopologyTest, LoopsTheResultKeepsStayTheSameEntities) {
    BODY* plate = kernel_fixtures::make_cuboid(40, 40, 5);
    auto drill = [&](double x) {
        BODY* c = kernel_fixtures::make_cylinder(1.5, 10);
        EXPECT_TRUE(api_apply_transf(c, translate_transf(SPAvector(x, 0, -5))).ok());
        ASSERT_TRUE(api_boolean(c, plate, SUBTRACTION).ok());
    };
    drill(-10);
    FACE* top = planar_face_with_normal(plate, SPAunit_vector(0, 0, 1));
    ASSERT_NE(top, nullptr);
    std::vector<LOOP*> loops;
    std::vector<COEDGE*> starts;
    for (LOOP* l = top->loop(); l; l = l->next()) {
        loops.push_back(l);
        starts.push_back(l->start());
    }
    ASSERT_EQ(loops.size(), 2u);
    drill(0);
    drill(10);
    ASSERT_EQ(planar_face_with_normal(plate, SPAunit_vector(0, 0, 1)), top);
    std::vector<LOOP*> now;
    for (LOOP* l = top->loop(); l; l = l->next()) now.push_back(l);
    EXPECT_EQ(now.size(), 4u);
    for (std::size_t i = 0; i < loops.size(); ++i) {
        EXPECT_NE(std::find(now.begin(), now.end(), loops[i]), now.end()) << i;
        EXPECT_EQ(loops[i]->start(), starts[i]) << i;
        EXPECT_EQ(loops[i]->face(), top) << i;
    }
    EXPECT_EQ(count(plate, topo_filter::FACE), 9);
    EXPECT_TRUE(checks_clean(plate));
}

}  // namespace CAE_TEST_FILE
