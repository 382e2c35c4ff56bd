// A part dressed and stored from Python (the module cae of this build) reads back in C++ with
// every feature the script gave it: the edge seed on the edge it picked, the set and the surface
// with their members and sides, the mesh style of its cell and its datum point.
#include <gtest/gtest.h>

#include "main_job/command_output.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "acm/impl/acm_MeshPropUtils.h"
#include "app/bas/bas_Mdb.h"
#include "app/dtu/dtu_DatumPoint.h"
#include "app/gdy/gdy_CompositeHit.h"
#include "app/ftr/ftr_EvaluatedDatum.h"
#include "app/ftr/ftr_FeatureList.h"
#include "brp/impl/brp_EvaluatedDatum.h"
#include "brp/impl/brp_EvaluatedGeom.h"
#include "cae/impl/CAE_Module.h"
#include "dtm/ftr/impl/dtmF_FeatDatumPoint.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "rgn/ftr/impl/rgnF_EdgeSeedProp.h"
#include "rgn/ftr/impl/rgnF_SidedSet.h"

namespace CAE_TEST_FILE {

namespace {

namespace fs = std::filesystem;

// Two levels above CAE_TEST_SOURCE_DIR, from where the block's STEP file is found. parent_path
// works on the text alone, so a trailing slash in the macro would use up one level.
const fs::path kTop = fs::path(CAE_TEST_SOURCE_DIR).parent_path().parent_path();

// The interpreter the build made the module for; empty when it made none.
std::string Interpreter(const fs::path& build) {
    // A missing file raises nothing: the stream fails to open, getline leaves line empty, and the
    // test skips itself on the empty name.
    std::ifstream in(build / "python" / "interpreter");
    std::string line;
    std::getline(in, line);
    return line;
}

// Lower corner of a component's box, to tell the block's entities apart.
gsl_Point Low(const gml_GeometricComponent& c) { return c.GetBBox().Min(); }
gsl_Point High(const gml_GeometricComponent& c) { return c.GetBBox().Max(); }

TEST(PythonPart, APartStoredFromPythonReadsBackInCpp) {
    // The running test binary's own directory, read from Linux's /proc, so the Python module comes
    // from the same build whatever the working directory is.
    const fs::path build = fs::read_symlink("/proc/self/exe").parent_path();
    const std::string python = Interpreter(build);
    if (python.empty()) GTEST_SKIP() << "the build made no Python module";
    // The process id keeps runs at the same time apart; a database left under the same name is
    // removed first, and removing an absent file is no error.
    const fs::path db = fs::temp_directory_path() / ("cae_python_part_" + std::to_string(getpid()) + ".mdb");
    fs::remove(db);
    // The paths go into single-quoted Python literals as they are, so they must hold no quote or
    // backslash. The picks are points on the block: (0, 0, 2.5) on an upright edge, (5, 5, 10) on
    // the top.
    const std::string script =
        "import cae\n"
        "p = cae.read_step('" + (kTop / "python/tests/parts/box10.step").string() + "', name='Block')\n"
        "p.seed_edge_by_number(p.edges.findAt((0, 0, 2.5)), 7)\n"
        "p.create_set('Top', faces=p.faces.findAt(((5, 5, 10),)))\n"
        "p.create_surface('Sides', faces=p.faces.findAt(((0, 5, 5),), ((10, 5, 5),)), side='side2')\n"
        "p.set_mesh_controls(p.cells, elem_shape='hex', technique='sweep_rev')\n"
        "p.datum_point(coordinates=(1, 2, 3), name='Probe')\n"
        "p.save('" + db.string() + "')\n";
    const fs::path file = fs::temp_directory_path() / ("cae_python_part_" + std::to_string(getpid()) + ".py");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // script before the interpreter opens it.
    std::ofstream(file) << script;
    // stderr is folded into the captured output so that a Python traceback shows in the failure
    // message below.
    const auto [out, status] =
        CommandOutput("PYTHONPATH='" + (build / "python").string() + "' '" + python + "' '" + file.string() + "' 2>&1");
    fs::remove(file);
    ASSERT_EQ(status, 0) << out;

    int components = 0;
    // The block after this call makes the database and the feature list go out of scope before
    // CAE_Module_finalize runs.
    CAE_Module_initialize(components);
    {
        const auto mdb = bas_Mdb::Open(db.string());
        gml_GeometricModel* part = mdb->LoadRoot<gml_GeometricModel>("part");
        std::unique_ptr<ftr_FeatureList> list(mdb->LoadRoot<ftr_FeatureList>("part controls"));
        ASSERT_TRUE(part && list);
        // The geometry and the datum store must both be filed under instance 1000 before
        // Regenerate; the probe's datum is looked up under the same number at the end.
        list->EvaluatedRep().SetGeom(1000, new brp_EvaluatedGeom(1000, part));
        // The datum features evaluate into the part's datum store, as a host files it.
        brp_InstallEvaluatedDatum(list->EvaluatedRep(), 1000);
        EXPECT_TRUE(list->Regenerate().failed.empty());

        int seeds = 0;
        const rgnF_GeomSet* top = nullptr;
        const rgnF_SidedSet* sides = nullptr;
        unsigned probe = 0;
        // Seeds are counted by type, the rest are found by name and then cast. A feature with the
        // right name but the wrong type leaves null or 0, which the assertions below catch.
        for (unsigned id : list->GetIds()) {
            const ftr_Feature* f = list->Get(id);
            if (dynamic_cast<const rgnF_EdgeSeedProp*>(f)) ++seeds;
            if (f->GetName() == "Top") top = dynamic_cast<const rgnF_GeomSet*>(f);
            if (f->GetName() == "Sides") sides = dynamic_cast<const rgnF_SidedSet*>(f);
            if (f->GetName() == "Probe" && dynamic_cast<const dtmF_FeatDatumPoint*>(f)) probe = id;
        }
        EXPECT_EQ(seeds, 1);

        // The seeded edge is the block's edge along z at the origin; the others have none of their own.
        gml_GeometricModel::CompList edges;
        const int count = part->GetEdgeCoedges(edges);
        ASSERT_EQ(count, 12);
        for (int i = 0; i < count; ++i) {
            const auto* edge = static_cast<const gml_CoedgeGI*>(edges[i]);
            cax_ENTITY handle = edge->CaxRepresentation();
            cax_BODY body = part->GetCaxBody();
            int st = 0, type = 0, creator = 0, n = 0;
            double size = 0, ratio = 0, sag = 0, minSize = 0, factor = 0;
            // Only type and n are compared. Both start at 0, so a call that filled in nothing
            // could not pass for a seed of 7.
            cax_MeshPropUtils_GetSeedControlData(&handle, &body, &st, &type, &creator, &n, &size, &ratio, &sag, &minSize, &factor);
            // An upper corner at x = 0 and y = 0 leaves only the upright edge at the origin; the
            // edge from there along x reaches x = 10 and fails.
            const bool atOrigin = High(*edge).X() < 1e-6 && High(*edge).Y() < 1e-6;
            // Comparing for equality tests both directions: the picked edge must carry the seed
            // and the other eleven must not.
            EXPECT_EQ(type == SEED_BY_NUMBER && n == 7, atOrigin) << "edge " << i;
        }

        ASSERT_TRUE(top);
        omu_ObjVarray<gml_GeometricComponent> members;
        omu_Varray<int> instances;
        top->RetrieveSetComponents(members, instances, false);
        ASSERT_EQ(members.length(), 1);
        EXPECT_EQ(members[0]->CompType(), FACE_TYPE);
        // The lowest z is 10 only for the top face; a side wall's box starts at the bottom of the
        // block.
        EXPECT_NEAR(Low(*members[0]).Z(), 10.0, 1e-6);

        ASSERT_TRUE(sides);
        EXPECT_TRUE(sides->IsSurfaceRegion());
        // One side per member face, so the two picked walls give two entries.
        EXPECT_EQ(sides->Sides(rgnF_GeomSet::FACES), (std::vector<int>{gdy_SURF_SIDE2, gdy_SURF_SIDE2}));
        omu_ObjVarray<gml_GeometricComponent> walls;
        omu_Varray<int> wallInstances;
        sides->RetrieveSetComponents(walls, wallInstances, false);
        ASSERT_EQ(walls.length(), 2);
        for (int k = 0; k < 2; ++k) {
            // Either wall may come first. Equal lower and upper x shows a face flat across x, at 0
            // or at 10.
            const double x = Low(*walls[k]).X();
            EXPECT_TRUE(std::abs(x) < 1e-6 || std::abs(x - 10.0) < 1e-6) << x;
            EXPECT_NEAR(High(*walls[k]).X(), x, 1e-9);
        }

        cax_ENTITY cell = part->GetComps(CELL_TYPE).at(0)->CaxRepresentation();
        int topo = 0, tech = 0, alg = 0, trans = 0, allow = 0;
        double growth = 0.0;
        cax_MeshPropUtils_GetMeshControlData(&cell, &topo, &tech, &alg, &trans, &allow, &growth);
        EXPECT_EQ(topo, HEX_TOPO);
        EXPECT_EQ(tech, SWEEP_REV);

        // 0 is the starting value and means no datum point named Probe was found, so it is ruled
        // out before it serves as a key.
        ASSERT_NE(probe, 0u);
        const ftr_EvaluatedDatum* datums = ftr_GetEvalDatum(1000, list->ConstEvaluatedRep());
        ASSERT_TRUE(datums);
        const auto* point = dynamic_cast<const dtu_DatumPoint*>(datums->GetDatum(probe));
        ASSERT_TRUE(point);
        EXPECT_NEAR(point->Point().X(), 1.0, 1e-12);
        EXPECT_NEAR(point->Point().Y(), 2.0, 1e-12);
        EXPECT_NEAR(point->Point().Z(), 3.0, 1e-12);
    }
    CAE_Module_finalize(components);
    // Removed only after the block has released the database.
    fs::remove(db);
}

}  // namespace

}  // namespace CAE_TEST_FILE
