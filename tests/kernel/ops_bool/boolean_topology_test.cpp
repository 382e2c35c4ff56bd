// Topology and geometry of Boolean results: no seam edges in the entity model, the "merge"
// option, exact analytic geometry, entity identity of placed bodies, and loop nesting.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <GProp_GProps.hxx>

#include "fixtures/body_measures.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/attrib.h"
#include "kernel/cells/ct_api.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/occ/occ_query.h"
#include "kernel/options.h"
#include "kernel/ops_bool/bool_api.h"

namespace {

using kernel_fixtures::checks_clean;
using kernel_fixtures::count;
using kernel_fixtures::faces_of;
using kernel_fixtures::planar_face_with_normal;
using kernel_fixtures::volume_of;

constexpr double kPi = 3.14159265358979323846;

struct events {
    int split = 0, merge = 0, lost = 0, copy = 0;
};
events g_ev;

class tag_attrib : public ATTRIB {
    ENTITY_FUNCTIONS(tag_attrib, ATTRIB, 1, 6102, "tag_attrib")
public:
    explicit tag_attrib(ENTITY* owner = nullptr) : ATTRIB(owner) {}
    void split_owner(ENTITY* piece) override {
        ++g_ev.split;
        new tag_attrib(piece);
    }
    void merge_owner(ENTITY*, logical) override { ++g_ev.merge; }
    void copy_owner(ENTITY* to) override {
        ++g_ev.copy;
        new tag_attrib(to);
    }
    void lose() override {
        ++g_ev.lost;
        ATTRIB::lose();
    }
};

// On tool faces: counts the copies made of its owner (its losses with the tool do not count).
class tool_attrib : public ATTRIB {
    ENTITY_FUNCTIONS(tool_attrib, ATTRIB, 1, 6103, "tool_attrib")
public:
    explicit tool_attrib(ENTITY* owner = nullptr) : ATTRIB(owner) {}
    void copy_owner(ENTITY*) override { ++g_ev.copy; }
};

bool tagged(ENTITY* e) {
    for (ATTRIB* a = e->attrib(); a; a = a->next())
        if (std::strcmp(a->type_name(), "tag_attrib") == 0) return true;
    return false;
}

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
        g_ev = events();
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
    for (FACE* f : faces_of(pieces)) new tag_attrib(f);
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
        g_ev = events();
        BODY* block = box(0, 20, 0, 20, 0, 10, r.blank_placed);
        BODY* groove = box(8, 12, -5, 25, 8, 15, r.tool_placed);
        FACE* top = planar_face_with_normal(block, SPAunit_vector(0, 0, 1));
        ASSERT_NE(top, nullptr);
        new tag_attrib(top);
        for (FACE* f : faces_of(groove)) new tool_attrib(f);
        ASSERT_TRUE(api_boolean(groove, block, SUBTRACTION).ok());
        EXPECT_FALSE(top->is_deleted());
        int tagged_tops = 0;
        for (FACE* f : faces_of(block)) {
            SPAposition root;
            SPAunit_vector n;
            if (is_PLANE(f->geometry()) && api_face_plane(f, root, n).ok() && n.z() > 0.99 && std::fabs(root.z() - 10) < 1e-9 &&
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
