// Stitching, gap tightening, face merging and the healing sequence on bodies whose faces were
// taken apart (and moved to open gaps).
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <GeomConvert.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <gp_Pln.hxx>

#include "fixtures/body_measures.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/options.h"
#include "kernel/occ/occ_convert.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/query/query_api.h"
#include "kernel/ops_bool/bool_api.h"
#include "kernel/ops_local/heal_api.h"
#include "kernel/ops_local/local_api.h"
#include "kernel/ops_local/stitch_api.h"

namespace CAE_TEST_FILE {

namespace {

using kernel_fixtures::checks_clean;
using kernel_fixtures::count;
using kernel_fixtures::volume_of;

// The six faces of a 10-cube as six sheet bodies; the +x face moved out by `gap`.
std::vector<BODY*> cube_faces(double gap) {
    // Each face leaves the cube as a sheet body with edges of its own, so the callers start with
    // coincident edges that nothing shares. The callers own the returned bodies.
    BODY* cube = kernel_fixtures::make_cuboid(10, 10, 10);
    ENTITY_LIST faces;
    // The list is filled before the first unhook, so the loop below does not walk the cube's
    // topology while that is being taken apart.
    api_get_faces(cube, faces);
    std::vector<BODY*> out;
    for (ENTITY* e : faces) {
        FACE* f = static_cast<FACE*>(e);
        SPAposition root;
        SPAunit_vector n;
        EXPECT_TRUE(api_plane_of_face(f, root, n).ok());
        BODY* b = nullptr;
        EXPECT_TRUE(api_unhook_face(f, b).ok());
        // The cube's normals lie along the axes, so x is 1, 0 or -1 and the test picks the +x face
        // alone. Its normal was read while the face was still in the cube.
        if (n.x() > 0.5 && gap != 0.0) {
            EXPECT_TRUE(api_apply_transf(b, translate_transf(SPAvector(gap, 0, 0))).ok());
        }
        out.push_back(b);
    }
    // Unhooking moves a face out and does not copy it: the cube is left without faces, and only
    // its empty body remains to be deleted.
    EXPECT_EQ(count(cube, topo_filter::FACE), 0);
    api_del_entity(cube);
    return out;
}

class StitchHealTest : public ::testing::Test {
protected:
    void SetUp() override { kernel_fixtures::start_modeller(); }
};

TEST_F(StitchHealTest, SixSeparateFacesStitchIntoOneClosedSolid) {
    std::vector<BODY*> parts = cube_faces(0.0);
    ASSERT_EQ(parts.size(), 6u);
    // Six sheets with 4 edges each make 24 edges, every edge of the cube being there twice.
    for (BODY* b : parts) EXPECT_EQ(count(b, topo_filter::EDGE), 4);
    ENTITY_LIST in, outs, news;
    for (BODY* b : parts) in.add(b);
    ASSERT_TRUE(api_stitch(in, outs, news).ok());
    ASSERT_EQ(outs.iteration_count(), 1);
    EXPECT_EQ(news.iteration_count(), 0);
    BODY* b = static_cast<BODY*>(outs[0]);
    // The first body in the list takes in the others and is itself the result, which is why
    // nothing is reported as new.
    EXPECT_EQ(b, parts[0]);
    // The other inputs are used up by the stitch, so a caller may not go on working with them.
    for (std::size_t i = 1; i < parts.size(); ++i) EXPECT_TRUE(parts[i]->is_deleted());
    EXPECT_EQ(count(b, topo_filter::LUMP), 1);
    EXPECT_EQ(count(b, topo_filter::FACE), 6);
    // The 24 edges pair up into 12, and the 24 sheet corners meet three at a time in 8 vertices.
    EXPECT_EQ(count(b, topo_filter::EDGE), 12);
    EXPECT_EQ(count(b, topo_filter::VERTEX), 8);
    EXPECT_NEAR(volume_of(b), 1000.0, 1e-6 * 1000);
    EXPECT_TRUE(checks_clean(b));
}

TEST_F(StitchHealTest, TolerantStitchClosesAGapThatThePreciseOneLeaves) {
    {
        std::vector<BODY*> parts = cube_faces(1e-4);
        ENTITY_LIST in, outs, news;
        for (BODY* b : parts) in.add(b);
        ASSERT_TRUE(api_stitch(in, outs, news).ok());
        // Precise: the moved face stays apart.
        EXPECT_EQ(outs.iteration_count(), 2);
        EXPECT_EQ(news.iteration_count(), 1);
        // The five stitched faces are an open shell: no volume, the query says why.
        for (ENTITY* o : outs) {
            BODY* ob = static_cast<BODY*>(o);
            mass_props mp;
            const outcome r = api_body_mass_props(ob, mp);
            // The order of the two results is not relied on; the face count tells the five-face
            // shell from the single sheet, which measures zero.
            if (count(ob, topo_filter::FACE) > 1) EXPECT_EQ(r.error_number(), kernel_err::OPEN_SHELL);
            else EXPECT_NEAR(volume_of(ob), 0.0, 1e-9);
        }
    }
    {
        std::vector<BODY*> parts = cube_faces(1e-4);
        ENTITY_LIST in, outs, news;
        for (BODY* b : parts) in.add(b);
        edge_tolstitch_options opts;
        // The maximum is ten times the gap of 1e-4, so the edges on both sides of it may be
        // paired.
        opts.set_max_stitch_tol(1e-3);
        ASSERT_TRUE(api_stitch(in, outs, news, &opts).ok());
        ASSERT_EQ(outs.iteration_count(), 1);
        EXPECT_EQ(news.iteration_count(), 0);
        BODY* b = static_cast<BODY*>(outs[0]);
        EXPECT_EQ(count(b, topo_filter::EDGE), 12);
        // The bound is wider than in the precise case because the closed body may keep some of the
        // gap: a 10 by 10 face moved by 1e-4 changes the volume by 0.01, well inside 2.
        EXPECT_NEAR(volume_of(b), 1000.0, 2e-3 * 1000);
        EXPECT_TRUE(checks_clean(b));
    }
    {
        // A maximum below the gap does not close it.
        std::vector<BODY*> parts = cube_faces(1e-4);
        ENTITY_LIST in, outs, news;
        for (BODY* b : parts) in.add(b);
        edge_tolstitch_options opts;
        opts.set_max_stitch_tol(1e-5);
        ASSERT_TRUE(api_stitch(in, outs, news, &opts).ok());
        EXPECT_EQ(outs.iteration_count(), 2);
    }
}

TEST_F(StitchHealTest, StitchOfTwoBodiesAndOfABodysOwnEdges) {
    std::vector<BODY*> parts = cube_faces(0.0);
    // Five faces combined into one body, then the body stitched along its own free edges.
    for (std::size_t i = 1; i < 5; ++i) ASSERT_TRUE(api_combine_body(parts[i], parts[0]).ok());
    // Combining only gathers the sheets as separate lumps of one body and joins no edges. The
    // sixth sheet is held back as the lid.
    EXPECT_EQ(count(parts[0], topo_filter::LUMP), 5);
    ENTITY_LIST none;
    ASSERT_TRUE(api_stitch(parts[0], none).ok());
    EXPECT_EQ(count(parts[0], topo_filter::LUMP), 1);
    // Five faces bring 20 edges; the 8 places where two of them meet lose one edge each, which
    // leaves 12.
    const int edges_open = count(parts[0], topo_filter::EDGE);
    EXPECT_EQ(edges_open, 12);   // an open box: the lid's four edges are free
    // The blank-and-tool form closes it.
    ASSERT_TRUE(api_stitch(parts[0], parts[5], TRUE).ok());
    // In this form the second body is merged into the first and is gone afterwards.
    EXPECT_TRUE(parts[5]->is_deleted());
    EXPECT_NEAR(volume_of(parts[0]), 1000.0, 1e-6 * 1000);
    EXPECT_TRUE(checks_clean(parts[0]));
    // Bad arguments.
    EXPECT_FALSE(api_stitch(parts[0], parts[0]).ok());
    EXPECT_FALSE(api_stitch(nullptr, parts[0]).ok());
}

TEST_F(StitchHealTest, TightenGapsClosesABodyWithinTheTolerance) {
    std::vector<BODY*> parts = cube_faces(1e-5);
    // The lambda is called on the spot to fill the list argument.
    BODY* b = hh_make_single_body([&] {
        ENTITY_LIST l;
        for (BODY* p : parts) l.add(p);
        return l;
    }());
    ASSERT_EQ(b, parts[0]);
    // Making a single body closes nothing: the six sheets are still six lumps.
    EXPECT_EQ(count(b, topo_filter::LUMP), 6);
    // A tolerance of zero is refused, and the refusal must leave the body untouched, since the
    // next call works on the same one.
    EXPECT_FALSE(api_tighten_gaps(b, 0.0).ok());
    EXPECT_EQ(count(b, topo_filter::LUMP), 6);
    ASSERT_TRUE(api_tighten_gaps(b, 1e-4).ok());
    EXPECT_EQ(count(b, topo_filter::LUMP), 1);
    EXPECT_NEAR(volume_of(b), 1000.0, 1e-3 * 1000);
    EXPECT_TRUE(checks_clean(b));
}

TEST_F(StitchHealTest, HealingAGappedBodyEndsWithAValidClosedSolid) {
    std::vector<BODY*> parts = cube_faces(1e-5);
    ENTITY_LIST l;
    for (BODY* p : parts) l.add(p);
    BODY* b = hh_make_single_body(l);
    ASSERT_NE(b, nullptr);
    // Stages before the initialisation fail.
    EXPECT_EQ(api_hh_preprocess(b).error_number(), kernel_err::NOT_STARTED);
    // The analysis keeps its findings in an attribute on the body; the refused stage has left
    // none.
    EXPECT_EQ(find_aggr_geombuild(b), nullptr);

    std::FILE* log = std::tmpfile();
    hh_set_bhl_log_file(log);
    // From here the order matters: initialise, preprocess, analyse, build, postprocess, end. The
    // build works from what the analysis found.
    ASSERT_TRUE(api_hh_init_body_for_healing(b).ok());
    ASSERT_TRUE(api_hh_preprocess(b).ok());
    ASSERT_TRUE(api_hh_geombuild_analyze(b).ok());
    ATTRIB_HH_AGGR_GEOMBUILD* g = find_aggr_geombuild(b);
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(g->do_geombuild());
    // No edge is shared yet, so all 6 x 4 edges count as free, including those that already
    // coincide exactly.
    EXPECT_EQ(g->free_edges(), 24);
    EXPECT_GT(g->gap_tolerance(), 0.0);
    EXPECT_LE(g->gap_tolerance(), 1e-3);
    ASSERT_TRUE(api_hh_geombuild_auto(b).ok());
    ASSERT_TRUE(api_hh_postprocess(b).ok());
    ASSERT_TRUE(api_hh_end_body_for_healing(b).ok());
    // The log is detached before the file is closed, so that the healer does not keep a closed
    // stream.
    hh_set_bhl_log_file(nullptr);
    // Ending the healing removes the attributes, so the pointer g taken above may not be used past
    // that call.
    EXPECT_EQ(find_aggr_geombuild(b), nullptr);
    EXPECT_EQ(find_aggr_simplify(b), nullptr);
    // The write position is above zero only if the stages wrote something to the log.
    EXPECT_GT(std::ftell(log), 0L);
    std::fclose(log);

    EXPECT_EQ(count(b, topo_filter::LUMP), 1);
    EXPECT_EQ(count(b, topo_filter::FACE), 6);
    EXPECT_NEAR(volume_of(b), 1000.0, 1e-3 * 1000);
    EXPECT_TRUE(checks_clean(b));

    // A sound body: the analysis finds nothing to build.
    BODY* sound = kernel_fixtures::make_cuboid(2, 2, 2);
    ASSERT_TRUE(api_hh_init_body_for_healing(sound).ok());
    ASSERT_TRUE(api_hh_geombuild_analyze(sound).ok());
    EXPECT_FALSE(find_aggr_geombuild(sound)->do_geombuild());
    ASSERT_TRUE(api_hh_simplify_analyze(sound).ok());
    EXPECT_EQ(find_aggr_simplify(sound)->do_simplify(), 0);
    // With nothing to simplify, the remaining stages still succeed, so a caller can run the whole
    // sequence without asking first.
    ASSERT_TRUE(api_hh_simplify_calculate(sound).ok());
    ASSERT_TRUE(api_hh_simplify_fix(sound).ok());
    ASSERT_TRUE(api_hh_simplify_cleanup(sound).ok());
    ASSERT_TRUE(api_hh_end_body_for_healing(sound).ok());
}

TEST_F(StitchHealTest, SimplificationTurnsAPlanarSplineIntoAPlane) {
    // A spline face that is really a piece of the plane z = 1 (normal +z).
    Handle(Geom_Surface) pl = new Geom_RectangularTrimmedSurface(new Geom_Plane(gp_Pln(gp_Pnt(0, 0, 1), gp_Dir(0, 0, 1))),
                                                                 0.0, 4.0, 0.0, 3.0);
    // The plane is trimmed to 4 by 3 first, because an unbounded surface cannot be converted to a
    // spline.
    Handle(Geom_BSplineSurface) bs = GeomConvert::SurfaceToBSplineSurface(pl);
    // Without a wire the face takes the surface's own bounds as its edges, which gives the area 4
    // x 3 = 12 checked below.
    BRepBuilderAPI_MakeFace mf(bs, 1e-7);
    ASSERT_TRUE(mf.IsDone());
    BODY* b = occ_body_from_shape(mf.Face());
    ASSERT_NE(b, nullptr);
    FACE* f = kernel_fixtures::first_face_of_type(b, SPLINE_TYPE);
    ASSERT_NE(f, nullptr);
    double area0 = 0.0, acc = 0.0;
    ASSERT_TRUE(api_ent_area(b, 1e-6, area0, acc).ok());
    EXPECT_NEAR(area0, 12.0, 1e-6);

    ASSERT_TRUE(api_hh_init_body_for_healing(b).ok());
    ASSERT_TRUE(api_hh_simplify_analyze(b).ok());
    EXPECT_GT(find_aggr_simplify(b)->do_simplify(), 0);
    // The refused call does no harm: the same body goes on to be calculated and fixed.
    EXPECT_EQ(api_hh_simplify_fix(b).error_number(), kernel_err::BAD_STATE);   // not calculated yet
    ASSERT_TRUE(api_hh_simplify_calculate(b).ok());
    ASSERT_TRUE(api_hh_simplify_fix(b).ok());
    ASSERT_TRUE(api_hh_simplify_cleanup(b).ok());
    ASSERT_TRUE(api_hh_end_body_for_healing(b).ok());

    EXPECT_EQ(kernel_fixtures::first_face_of_type(b, SPLINE_TYPE), nullptr);
    FACE* now = kernel_fixtures::first_face_of_type(b, PLANE_TYPE);
    ASSERT_EQ(now, f);   // the same face entity, on a plane now
    SPAposition root;
    SPAunit_vector n;
    ASSERT_TRUE(api_plane_of_face(now, root, n).ok());
    // The direction is checked as well as the plane, since a flipped normal would leave the area
    // at 12 and yet turn the sheet over.
    EXPECT_NEAR(n.z(), 1.0, 1e-9);
    // Only z is compared, as the root may be any point of the plane.
    EXPECT_NEAR(root.z(), 1.0, 1e-9);
    double area1 = 0.0;
    ASSERT_TRUE(api_ent_area(b, 1e-6, area1, acc).ok());
    EXPECT_NEAR(area1, 12.0, 1e-6);
    // A cylinder's side is not a plane: nothing changes.
    BODY* cyl = kernel_fixtures::make_cylinder(1, 2);
    ASSERT_TRUE(api_simplify_entity(cyl).ok());
    // The side of a cylinder is found under the cone type.
    EXPECT_NE(kernel_fixtures::first_face_of_type(cyl, CONE_TYPE), nullptr);
}

TEST_F(StitchHealTest, MergeFacesJoinsFacesOnOnePlane) {
    // Two boxes side by side united: the coplanar faces of the union come out split.
    BODY* a = kernel_fixtures::make_cuboid(10, 10, 10);
    BODY* b = kernel_fixtures::make_cuboid(10, 10, 10);
    // Moved by its own width, the second box touches the first along one face without overlapping
    // it, so the union measures 2 x 1000.
    ASSERT_TRUE(api_apply_transf(b, translate_transf(SPAvector(10, 0, 0))).ok());
    // Without merging, which would join those faces in the union itself.
    find_option("merge")->push(0);
    // The second argument is the body that holds the result.
    ASSERT_TRUE(api_unite(b, a).ok());
    find_option("merge")->pop();
    const int faces = count(a, topo_filter::FACE);
    EXPECT_GT(faces, 6);
    // The start value of -1 shows whether the call has written the count.
    int merged = -1;
    ASSERT_TRUE(api_merge_faces(a, &merged).ok());
    EXPECT_EQ(count(a, topo_filter::FACE), 6);
    // The count is of faces that disappear, one for each pair joined: with four sides split in two
    // and two whole ends, 10 faces become 6 and the count is 4.
    EXPECT_EQ(merged, faces - 6);
    EXPECT_NEAR(volume_of(a), 2000.0, 1e-6 * 2000);
    EXPECT_TRUE(checks_clean(a));
}

}  // namespace

}  // namespace CAE_TEST_FILE
