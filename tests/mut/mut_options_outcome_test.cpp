/*
 * Checks two process-wide objects reached through omi_Singleton: the mesher's default options and
 * the record of how meshing went. An option setter ignores a value that does not suit it and does
 * nothing while the options are locked. The outcome collects failures and conflicting seed ids,
 * and its clearing calls differ in how much they forget. Because both objects outlive a single
 * test, the options test puts its changes back and the outcome tests destroy the instance around
 * each run.
 */
#include <gtest/gtest.h>

#include "mut/impl/mut_MeshOutcome.h"
#include "mut/impl/mut_MesherOptions.h"

// Stand-in components: the outcome only keeps their addresses.
class gml_GeometricComponent {};

namespace {

class MutMeshOutcomeTest : public ::testing::Test {
protected:
    // An earlier test in the same process may have left an instance. Destroy also runs when there
    // is none, as after a previous TearDown.
    void SetUp() override { mut_MeshOutcome::Destroy(); }
    void TearDown() override { mut_MeshOutcome::Destroy(); }
    mut_MeshOutcome& Outcome() { return omi_Singleton<mut_MeshOutcome>::Instance(); }
};

TEST(MutMesherOptions, DefaultsAndAcceptedSets) {
    mut_MesherOptions& o = omi_Singleton<mut_MesherOptions>::Instance();
    EXPECT_EQ(&o, omi_SingletonBase<mut_MesherOptions>::Instance());
    EXPECT_EQ(o.GetDefElemShape3D(), HEX_TOPO);
    EXPECT_EQ(o.GetDefElemShape2D(), QUAD_TRI_TOPO);
    EXPECT_EQ(o.GetDefElemShapeBndr3D(), QUAD_TOPO);
    EXPECT_EQ(o.GetDefQuadAlgorithm(), ADV_FRONT);
    EXPECT_EQ(o.GetDefTetAlgorithm(), NEW_TET_ALGORITHM);
    EXPECT_FALSE(o.GetDefAllowMapped());
    EXPECT_TRUE(o.GetDefMinTransition());

    o.SetDefElemShape3D(QUAD_TOPO);  // not a 3-D shape
    EXPECT_EQ(o.GetDefElemShape3D(), HEX_TOPO);
    o.SetDefElemShape3D(TET_TOPO);
    EXPECT_EQ(o.GetDefElemShape3D(), TET_TOPO);
    // A refused value leaves the current setting as it was. The setter does not fall back to a
    // default, as the shape still being TET_TOPO under the lock shows later.
    o.SetDefQuadAlgorithm(NEW_TET_ALGORITHM);
    EXPECT_EQ(o.GetDefQuadAlgorithm(), ADV_FRONT);
    o.SetDefQuadAlgorithm(MEDIAL_AXIS);
    EXPECT_EQ(o.GetDefQuadAlgorithm(), MEDIAL_AXIS);
    o.SetDefTetAlgorithm(ADV_FRONT);
    EXPECT_EQ(o.GetDefTetAlgorithm(), NEW_TET_ALGORITHM);
    o.SetDefElemShape2D(HEX_TOPO);
    EXPECT_EQ(o.GetDefElemShape2D(), QUAD_TRI_TOPO);
    o.SetDefElemShapeBndr3D(TRI_TOPO);
    EXPECT_EQ(o.GetDefElemShapeBndr3D(), TRI_TOPO);
    o.SetDefElemShape2D(static_cast<cax_MeshTopology>(99));
    EXPECT_EQ(o.GetDefElemShape2D(), QUAD_TRI_TOPO);

    o.SetLocked(true);  // locked: every setter is ignored
    o.SetDefElemShape3D(WEDGE_TOPO);
    o.SetDefAllowMapped(true);
    EXPECT_EQ(o.GetDefElemShape3D(), TET_TOPO);
    EXPECT_FALSE(o.GetDefAllowMapped());
    o.SetLocked(false);
    // The same call was ignored under the lock, so its success now shows that the lock, not the
    // value, was the reason.
    o.SetDefAllowMapped(true);
    EXPECT_TRUE(o.GetDefAllowMapped());

    // Restore the process defaults for other tests.
    o.SetDefElemShape3D(HEX_TOPO);
    o.SetDefQuadAlgorithm(ADV_FRONT);
    o.SetDefElemShapeBndr3D(QUAD_TOPO);
    o.SetDefAllowMapped(false);
}

TEST_F(MutMeshOutcomeTest, FreshOutcome) {
    // This must come before Outcome(), which creates the instance on demand; the pointer form just
    // looks.
    EXPECT_EQ(omi_SingletonBase<mut_MeshOutcome>::Instance(), nullptr);
    const mut_MeshOutcome& o = Outcome();
    EXPECT_TRUE(o.MeshedOK());
    EXPECT_TRUE(o.ConstructionFlag());
    EXPECT_FALSE(o.SeedConflictFailure());
    EXPECT_FALSE(o.MapMeshFailure());
    EXPECT_FALSE(o.SweepMeshFailure());
    EXPECT_FALSE(o.TetMesherFailure());
    EXPECT_FALSE(o.BoundaryMeshFailure());
    EXPECT_FALSE(o.Interrupted());
    EXPECT_FALSE(o.ResumeMeshing());
    EXPECT_EQ(o.FailedComponents().length(), 0);
}

TEST_F(MutMeshOutcomeTest, ComponentReportedOnce) {
    gml_GeometricComponent face, other;
    mut_MeshOutcome& o = Outcome();
    o.SetMapMeshFailure(&face);
    // The component is already listed, so the call returns without raising the sweep flag: the
    // first failure reported for a component decides its kind.
    o.SetSweepMeshFailure(&face);  // the same face again: nothing changes
    EXPECT_TRUE(o.MapMeshFailure());
    EXPECT_FALSE(o.SweepMeshFailure());
    EXPECT_FALSE(o.MeshedOK());
    EXPECT_EQ(o.FailedComponents().length(), 1);

    o.SetSweepMeshFailure(&other);
    EXPECT_TRUE(o.SweepMeshFailure());
    EXPECT_EQ(o.FailedComponents().length(), 2);
    EXPECT_EQ(o.FailedComponents().at(1), &other);

    // Also empties the component list, which held two entries; the length of 0 below depends on
    // it.
    o.ClearMeshingFlags();
    // With no component there is nothing to compare or list, so the second null call is not taken
    // for a repeat.
    o.SetMapMeshFailure(nullptr);  // null: both flags go up
    o.SetSweepMeshFailure(nullptr);
    EXPECT_TRUE(o.MapMeshFailure());
    EXPECT_TRUE(o.SweepMeshFailure());
    EXPECT_EQ(o.FailedComponents().length(), 0);
}

TEST_F(MutMeshOutcomeTest, InterruptAndSeedConflicts) {
    mut_MeshOutcome& o = Outcome();
    o.SetInterrupted();
    // An interruption is recorded but is not a failure, whereas the seed conflict below turns
    // MeshedOK false.
    EXPECT_TRUE(o.MeshedOK());
    EXPECT_TRUE(o.Interrupted());

    o.SetConflictFailure(7u);
    EXPECT_FALSE(o.MeshedOK());
    EXPECT_TRUE(o.SeedConflictFailure(7u));
    EXPECT_FALSE(o.SeedConflictFailure(8u));
    o.SetInterfaceSeedConflict();
    o.SetTetMeshFailure(nullptr);
    o.SetTetMesherOutOfMemory(true);

    o.ClearMeshingFlags();  // the seed conflicts stay
    // True although id 7 is still listed, so MeshedOK does not follow from the list of seed ids.
    EXPECT_TRUE(o.MeshedOK());
    EXPECT_FALSE(o.Interrupted());
    EXPECT_FALSE(o.TetMesherFailure());
    EXPECT_FALSE(o.TetMesherOutOfMemory());
    EXPECT_TRUE(o.SeedConflictFailure(7u));
    EXPECT_TRUE(o.InterfaceSeedConflict());

    // Clear goes further than ClearMeshingFlags and drops the seed ids and the interface conflict
    // too.
    o.Clear();
    EXPECT_FALSE(o.SeedConflictFailure(7u));
    EXPECT_FALSE(o.SeedConflictFailure());
    EXPECT_FALSE(o.InterfaceSeedConflict());
    EXPECT_EQ(o.ConflictingSeedIds().length(), 0);

    // Unlike components, seed ids are appended without a search for an earlier entry, so the
    // length counts reports and not distinct seeds.
    o.SetConflictFailure(3u);
    o.SetConflictFailure(3u);  // duplicates kept
    EXPECT_EQ(o.ConflictingSeedIds().length(), 2);
    o.ResetConflictFlags();
    EXPECT_EQ(o.ConflictingSeedIds().length(), 0);
}

TEST_F(MutMeshOutcomeTest, DestroyGivesAFreshOutcome) {
    Outcome().SetSolverFailure();
    EXPECT_TRUE(Outcome().IntProSolverFailure());
    mut_MeshOutcome::Destroy();
    EXPECT_EQ(omi_SingletonBase<mut_MeshOutcome>::Instance(), nullptr);
    // Outcome() is called afresh instead of keeping a reference, because one taken before Destroy
    // would no longer be valid.
    EXPECT_FALSE(Outcome().IntProSolverFailure());
    EXPECT_TRUE(Outcome().MeshedOK());
}

}  // namespace
