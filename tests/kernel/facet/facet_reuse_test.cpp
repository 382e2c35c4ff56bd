// A face faceted again goes on from the engine's mesh an earlier faceting left on it, where the
// new refinement asks no finer a sag: the job's facets of a face at its element size (the thin
// walls' facets of every face, the fits' facets of a face) are the display's engine mesh refined.
// A display faceting that left another mesh, or none, would move the job's meshes.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <TopoDS_Shape.hxx>

#include "fixtures/kernel_fixtures.h"
#include "kernel/entity_list.h"
#include "kernel/facet/facet_api.h"
#include "kernel/facet/refinement.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/occ/occ_convert.h"
#include "facet_test_util.h"

namespace CAE_TEST_FILE {

namespace {

constexpr double kPi = 3.141592653589793;

class FacetReuseTest : public ::testing::Test {
protected:
    void SetUp() override { kernel_fixtures::start_modeller(); }
};

struct Facets {
    std::vector<SPAposition> nodes;
    std::vector<std::array<int, 3>> tris;
};

// The face of the surface type faceted at each of the sags in turn (15 degrees, no longest
// side), one faceting after the other on the same body.
// keep: for each sag, whether that faceting leaves its mesh on the shapes (all when empty).
std::vector<Facets> FacetInTurn(const TopoDS_Shape& shape, int type, const std::vector<double>& sags,
                                const std::vector<bool>& keep = {}) {
    std::vector<Facets> out;
    BODY* body = occ_body_from_shape(shape);
    EXPECT_NE(body, nullptr);
    if (!body) return out;
    FACE* face = nullptr;
    ENTITY_LIST faces;
    api_get_faces(body, faces);
    for (ENTITY* e : faces) {
        FACE* f = static_cast<FACE*>(e);
        if (!face && f->geometry() && f->geometry()->equation().type() == type) face = f;
    }
    EXPECT_NE(face, nullptr);
    for (std::size_t turn = 0; turn < sags.size(); ++turn) {
        if (!face) break;
        EXPECT_TRUE(api_set_entity_refinement(body, make_ref(sags[turn], 15.0, 0.0)).ok());
        recording_manager mm;
        {
            manager_scope scope(&mm);
            api_set_facet_keep_meshes(keep.empty() || keep[turn]);
            EXPECT_TRUE(api_facet_entity(face).ok());
            api_set_facet_keep_meshes(true);
        }
        EXPECT_TRUE(mm.errors.empty());
        Facets f;
        for (const recorded_node& n : mm.nodes) f.nodes.push_back(n.X);
        f.tris = mm.tris;
        out.push_back(f);
        api_set_entity_refinement(body, nullptr, TRUE);
    }
    api_del_entity(body);
    return out;
}

bool Same(const Facets& a, const Facets& b) {
    if (a.nodes.size() != b.nodes.size() || a.tris != b.tris) return false;
    for (std::size_t i = 0; i < a.nodes.size(); ++i)
        if ((a.nodes[i] - b.nodes[i]).len() != 0.0) return false;
    return true;
}

}  // namespace

// Each case: a display-like faceting first, then the second one. A coarser second faceting is
// the first's facets exactly (and not what it makes of the face alone); a finer one is meshed
// anew, as it is on a face faceted for the first time.
TEST_F(FacetReuseTest, ALaterFacetingNoFinerGoesOnFromTheEngineMesh) {
    const auto bend = [] { return BRepPrimAPI_MakeTorus(1.0, 0.3, kPi / 2).Shape(); };
    const auto pin = [] { return BRepPrimAPI_MakeCylinder(0.5, 3.0).Shape(); };
    const struct {
        const char* what;
        std::function<TopoDS_Shape()> make;
        int type;
        double first, second;
        bool reused;
    } cases[] = {
        {"a pin's bend, then coarser", bend, torus_type, 0.002, 0.05, true},
        {"a pin's bend, then as fine", bend, torus_type, 0.002, 0.002, true},
        {"a pin's bend, then finer", bend, torus_type, 0.01, 0.0005, false},
        {"a pin's side, then coarser", pin, cone_type, 0.0005, 0.05, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<Facets> turns = FacetInTurn(c.make(), c.type, {c.first, c.second});
        const std::vector<Facets> alone = FacetInTurn(c.make(), c.type, {c.second});
        ASSERT_EQ(turns.size(), 2u);
        ASSERT_EQ(alone.size(), 1u);
        if (c.reused) {
            EXPECT_TRUE(Same(turns[1], turns[0]));
            // The case shows the reuse only where the face alone comes out otherwise.
            if (c.second != c.first) {
                EXPECT_FALSE(Same(alone[0], turns[0]));
            }
        } else {
            EXPECT_TRUE(Same(turns[1], alone[0]));
            EXPECT_GT(turns[1].tris.size(), turns[0].tris.size());
        }
    }
}

// A faceting that does not keep its mesh goes on from the kept one as any would, and leaves the
// face as it found it: a coarse faceting after a finer one not kept is the kept (display) mesh
// again, where after a kept finer one it is that finer mesh.
TEST_F(FacetReuseTest, AFacetingThatKeepsNoMeshLeavesTheFaceAsItFoundIt) {
    const auto bend = [] { return BRepPrimAPI_MakeTorus(1.0, 0.3, kPi / 2).Shape(); };
    const std::vector<double> sags = {0.002, 0.0005, 0.05};
    const std::vector<Facets> loose = FacetInTurn(bend(), torus_type, sags, {true, false, false});
    const std::vector<Facets> kept = FacetInTurn(bend(), torus_type, sags);
    ASSERT_EQ(loose.size(), 3u);
    ASSERT_EQ(kept.size(), 3u);
    // The finer faceting is meshed anew either way.
    EXPECT_GT(loose[1].tris.size(), loose[0].tris.size());
    EXPECT_TRUE(Same(loose[1], kept[1]));
    EXPECT_TRUE(Same(loose[2], loose[0]));
    EXPECT_TRUE(Same(kept[2], kept[1]));
    EXPECT_FALSE(Same(kept[2], loose[2]));
}

}  // namespace CAE_TEST_FILE
