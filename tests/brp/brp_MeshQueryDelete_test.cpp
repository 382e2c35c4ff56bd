// The mesh hooks' defaults, and the native-mesh test and deletion on a feature list: only a part
// mesh (type 2) counts as native.
#include <gtest/gtest.h>

#include "app/bme/bme_Mesh.h"
#include "app/ftr/ftr_FeatureList.h"
#include "brp/impl/brp_HitRecord.h"
#include "brp/impl/brp_MeshQueryDelete.h"

namespace CAE_TEST_FILE {

namespace {

// The tests call the mesh hooks directly on a small feature list and then look in the list to see
// which meshes are left. The fixture gives instance 1000 a part mesh and instance 7 an orphan
// mesh, while instance 8 has none. The first test covers the hooks that look at the mesh type, the
// second those with fixed answers. The list is declared before the primary object because that
// object is built from its address.
struct Fixture {
    ftr_FeatureList list;
    ftr_PrimaryObject primary{&list};
    brp_MeshQueryDelete hooks;
    Fixture() {
        list.SetMesh(1000, new bme_Mesh(bme_MESH_PART));
        list.SetMesh(7, new bme_Mesh(bme_MESH_ORPHAN));
    }
};

TEST(BrpMeshQueryDelete, OnlyAPartMeshIsNativeAndOnlyItIsDeleted) {
    Fixture f;
    EXPECT_TRUE(f.hooks.PartInstHasNativeMesh(&f.primary, 1000));
    EXPECT_FALSE(f.hooks.PartInstHasNativeMesh(&f.primary, 7));
    EXPECT_FALSE(f.hooks.PartInstHasNativeMesh(&f.primary, 8));
    EXPECT_FALSE(f.hooks.PartInstHasNativeMesh(nullptr, 1000));

    const brp_HitRecord onPart(brp_HitRecord::EDGE, 1000, 1, 3, 0), onOrphan(brp_HitRecord::EDGE, 7, 1, 3, 0);
    // The orphan hit comes first, so a true answer shows that the search goes on past a hit
    // without a native mesh.
    const brp_HitRecord* both[] = {&onOrphan, &onPart};
    EXPECT_TRUE(f.hooks.CoedgesBoundMeshedRegions(&f.primary, nullptr, both, 2, true));
    EXPECT_FALSE(f.hooks.CoedgesBoundMeshedRegions(&f.primary, nullptr, &onOrphan, true));
    // The flag starts at the opposite of the expected value, which proves that the hook writes it;
    // the next call then has to turn it from false to true.
    bool partial = true;
    EXPECT_FALSE(f.hooks.CoedgesArePartiallyMeshed(&f.primary, nullptr, &onOrphan, partial));
    EXPECT_FALSE(partial);
    EXPECT_TRUE(f.hooks.CoedgesArePartiallyMeshed(&f.primary, nullptr, &onPart, partial));
    EXPECT_TRUE(partial);

    f.hooks.DeleteInstanceNativeMesh(&f.primary, 7);
    EXPECT_NE(f.list.ConstGetMesh(7), nullptr);
    cow_List<gml_InstanceGC> comps;
    // Instance 7 stands before 1000, so the deletion must pass over the orphan mesh and still
    // reach the part mesh.
    comps.Append(gml_InstanceGC(nullptr, 7)).Append(gml_InstanceGC(nullptr, 1000));
    f.hooks.DeleteMeshesAroundEdges(&f.primary, comps, false);
    EXPECT_EQ(f.list.ConstGetMesh(1000), nullptr);
    EXPECT_NE(f.list.ConstGetMesh(7), nullptr);
}

TEST(BrpMeshQueryDelete, TheOtherHooksAnswerTheirDefaults) {
    Fixture f;
    brp_MeshQueryDelete& h = f.hooks;
    EXPECT_EQ(h.GetNodeHostType(&f.primary, 1000, 1), CELL_TYPE);
    // The hook reports success yet leaves the id alone: 42 goes in and 42 comes out.
    int gcId = 42;
    EXPECT_TRUE(h.GetNodeHostGcId(&f.primary, 1000, 1, FACE_TYPE, gcId));
    EXPECT_EQ(gcId, 42);
    EXPECT_FALSE(h.IsPreviewElement(1, &f.primary, 1000));
    EXPECT_FALSE(h.IsTetPreviewElement(1, &f.primary, 1000));
    cow_List<int> list;
    EXPECT_FALSE(h.GetBottomupNodes(nullptr, list));
    EXPECT_FALSE(h.GetBottomupElements(nullptr, list));
    // The outputs start at 0, so finding 1.5, -2 and 3 in them shows that the given point is
    // copied even though the hook returns false.
    double x = 0, y = 0, z = 0;
    EXPECT_FALSE(h.ProjectNodeToGeom(&f.primary, 1000, 1, 1.5, -2, 3, x, y, z));
    EXPECT_EQ(x, 1.5);
    EXPECT_EQ(y, -2);
    EXPECT_EQ(z, 3);
    EXPECT_TRUE(h.CollapsibleMeshEdge(&f.primary, 1000, 1, 2));
    EXPECT_TRUE(h.RemovableMeshEdge(&f.primary, 1000, 1, 2));
    EXPECT_FALSE(h.DefaultCollapseSenseIsFlipped(&f.primary, 1000, 1, 2));
    EXPECT_TRUE(h.HostHasValidTriElemType(&f.primary, 1000, 1, 2));
    EXPECT_TRUE(h.HostHasValidQuadElemType(&f.primary, 1000, 1));
    // The element type of the empty list selects the overload, so these three calls reach three
    // different functions.
    EXPECT_TRUE(h.UpdateDiscreteEntities(nullptr, nullptr, cow_List<int>()));
    EXPECT_TRUE(h.UpdateDiscreteEntities(nullptr, nullptr, cow_List<brp_NodeGcRelation>()));
    EXPECT_TRUE(h.UpdateDiscreteEntities(nullptr, nullptr, cow_List<cow_List<brp_NodeGcRelation>>()));
    EXPECT_FALSE(h.CellsContainBottomUpMesh(&f.primary, 1000, nullptr, 0));
    // The deleting hooks by hits do nothing: both meshes stay.
    const brp_HitRecord hit(brp_HitRecord::EDGE, 1000, 1, 3, 0);
    // The hit names instance 1000, whose part mesh the component-list overload does delete, so its
    // survival separates the two kinds of overload.
    const brp_HitRecord* one[] = {&hit};
    h.DeleteMeshesAroundEdges(&f.primary, nullptr, one, 1, true);
    h.DeleteMeshesAroundEdges(&f.primary, nullptr, &hit, true);
    h.DeleteInstanceNativeMesh(&f.primary, nullptr, one, 1);
    h.DeleteInstanceNativeMesh(&f.primary, nullptr, &hit);
    EXPECT_NE(f.list.ConstGetMesh(1000), nullptr);
}

}  // namespace

}  // namespace CAE_TEST_FILE
