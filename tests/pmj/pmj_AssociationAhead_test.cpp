// The surface's share of the associated mesh, built while the tetrahedra are made and taken by
// the store for that same surface: the stored associated mesh is the one the store builds on
// its own, and a surface changed after it is not associated from what was built ahead.
#include "pmj/impl/pmj_PartJob.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/bas/bas_Mdb.h"
#include "cae/impl/CAE_Module.h"
#include "cax/impl/cax_Handles.h"
#include "fixtures/kernel_fixtures.h"
#include "fixtures/scratch_folder.h"
#include "kernel/kernel_api.h"
#include "msh/impl/msh_Mesh3D.h"
#include "pmj/impl/pmj_AssociatedMesh.h"

namespace CAE_TEST_FILE {

namespace {

class PmjAssociationAhead : public ::testing::Test {
protected:
    static void SetUpTestSuite() { CAE_Module_initialize(s_Components); }
    static void TearDownTestSuite() { CAE_Module_finalize(s_Components); }
    static int s_Components;
    InScratchFolder m_Scratch{"cae_pmj_association_ahead"};
};
int PmjAssociationAhead::s_Components = 0;

constexpr double kSize = 2.0;

std::unique_ptr<msh_Mesh3D> StoredAssociation(const std::string& path) {
    const auto mdb = bas_Mdb::Open(path);
    return std::unique_ptr<msh_Mesh3D>(mdb->LoadRoot<msh_Mesh3D>("associated mesh"));
}

}  // namespace

// The store after the volume (the share built ahead taken), again with no share built ahead
// (built by the store), and after the surface changed under a share built ahead of the old one:
// each read back equal, the first two the same associated mesh, the third one of its own.
TEST_F(PmjAssociationAhead, TheStoreTakesItForTheSameSurfaceOnly) {
    PartJob job(cax_BODY{kernel_fixtures::make_plate_with_hole()});
    job.BuildModel();
    job.ApplyControls(kSize, 0.0);
    std::string why;
    const std::unique_ptr<SurfaceMesher> mesher = MakeSurfaceMesher(false, false, why);
    ASSERT_TRUE(mesher) << why;
    SurfaceMesh surface = job.MeshSurface(*mesher, kSize);

    VolumeMesh volume = job.MeshVolume(surface, "ghs", kSize);
    ASSERT_GT(volume.Tets(), 0);
    const StoreFacts ahead = job.Store("ahead.mdb", &surface, &volume, true);
    const StoreFacts built = job.Store("built.mdb", &surface, &volume, true);
    ASSERT_TRUE(ahead.equal) << ahead.difference;
    ASSERT_TRUE(built.equal) << built.difference;
    const std::unique_ptr<msh_Mesh3D> a = StoredAssociation("ahead.mdb"), b = StoredAssociation("built.mdb");
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(SameAssociation(*a, *b, why)) << why;
    EXPECT_EQ(ahead.association.onEdge, built.association.onEdge);
    EXPECT_EQ(ahead.association.onFace, built.association.onFace);
    EXPECT_EQ(ahead.association.unorderedCoedges, built.association.unorderedCoedges);

    // The surface meshed finer and its tetrahedra made, then a share built ahead for the first
    // surface: the store of the finer one builds its own (the first's would not match its nodes).
    job.ApplyControls(0.5 * kSize, 0.0);
    const std::unique_ptr<SurfaceMesher> finerMesher = MakeSurfaceMesher(false, false, why);
    const SurfaceMesh finer = job.MeshSurface(*finerMesher, 0.5 * kSize);
    ASSERT_GT(finer.Nodes(), surface.Nodes());
    const VolumeMesh finerVolume = job.MeshVolume(finer, "ghs", 0.5 * kSize);
    job.MeshVolume(surface, "ghs", kSize);
    const StoreFacts other = job.Store("other.mdb", &finer, &finerVolume, true);
    ASSERT_TRUE(other.equal) << other.difference;
    EXPECT_GT(other.association.onFace, ahead.association.onFace);
    EXPECT_EQ(other.association.surfaceNodesInside, 0);
}

}  // namespace CAE_TEST_FILE
