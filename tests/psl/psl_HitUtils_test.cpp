// Hit-set utilities over the box part and a small hexahedral mesh: typed records per entity,
// node hits of element picks, bounding entities, boxes, point names, region kinds and the
// expansions that leave an empty pick alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "app/bme/bme_Mesh.h"
#include "app/bme/bme_NodeData.h"
#include "app/bmg/bmg_HitRecord.h"
#include "app/cow/cow_List.h"
#include "app/dtf/dtf_HitRecord.h"
#include "app/gdy/gdy_CompositeEditor.h"
#include "app/gdy/gdy_Scene.h"
#include "app/gdy/gdy_SingleCompHit.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/omu/omu_Varray.h"
#include "app/ses/sesC_PickGC.h"
#include "fixtures/mesh_grids.h"
#include "fixtures/vtp_models.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"
#include "gmu/impl/gmu_Dot.h"
#include "ipe/impl/ipe_HitRecord.h"
#include "mes/impl/mes_EvaluatedMesh.h"
#include "mes/impl/mes_MeshRef.h"
#include "psl/impl/psl_HitUtils.h"
#include "psl/impl/psl_Utils.h"
#include "fixtures/part_scene.h"
#include "psl_hits.h"

namespace CAE_TEST_FILE {

namespace {

using psl_hits::Hit;
using psl_hits::IndicesOf;

// The part's mesh replaced by the mesh.
void InstallMesh(part_scene::ScenePart& part, bme_Mesh* mesh) {
    // The mesh is handed over: the callers release it or make it with new, and do not delete it
    // afterwards. A second call puts another mesh in place of the first, which one test uses to
    // make a node disappear.
    auto* data = static_cast<mes_EvaluatedMesh*>(
        part.list.GetEvaluatedRep().GetDataByType(1000, ftr_FeatureList::MeshDataAtom()));
    data->SetNativeMesh(mesh, &part.list);
}

TEST(PslHitUtils, AnEmptyPickLeavesEveryOutputUntouched) {
    part_scene::ScenePart part({1000});
    gdy_Scene::SetCurrentScene(&part.scene);
    gdy_CompositeHitSet empty, out;
    // The output starts with a face in it, so a call that clears it on an empty pick would show.
    out.AddCompositeHit(Hit(1000, 10, 1000, {3}));
    omu_Varray<void*> records;
    psl_HitSetToNodes(empty, out, part.list);
    psl_ConvertHitsetToVarray(empty, records);
    psl_GetLowerDimEntities(part.list, empty, out);
    EXPECT_EQ(psl_ExpandSetPick(empty, out), 0);
    // Still one hit holding one entity, the face put in at the start, after three calls that were
    // given this output.
    EXPECT_EQ(out.NumCompositeHits(), 1);
    EXPECT_EQ(out.NumHits(), 1);
    EXPECT_EQ(records.length(), 0);
    EXPECT_TRUE(psl_GetBBox(empty, part.list).IsEmpty());
    gdy_Scene::SetCurrentScene(nullptr);
}

// No part or scene is needed: the records are made from the kinds, codes and indices in the set
// alone.
TEST(PslHitUtils, EveryEntityBecomesOneRecordOfItsKind) {
    gdy_CompositeHitSet set;
    set.AddCompositeHit(Hit(1001, 14, 1000, {4, 5, 6}));
    set.AddCompositeHit(Hit(1004, 12, 1000, {1, 2, 3}));
    set.AddCompositeHit(Hit(1008, 10, 1000, {1, 2}));
    omu_Varray<void*> records;
    psl_ConvertHitsetToVarray(set, records);
    // One entry per entity, not per hit, in the order of the set: 3 datum points, 3 records of the
    // second kind and 2 of the last, 8 in all.
    ASSERT_EQ(records.length(), 8);
    for (int i = 0; i < 3; ++i) {
        // The array stores void pointers, from which dynamic_cast cannot start, so the entry is
        // first taken back to the base class it was stored as.
        const auto* datum = dynamic_cast<dtf_HitRecord*>(static_cast<gdy_HitRecord*>(records.at(i)));
        ASSERT_NE(datum, nullptr);
        EXPECT_EQ(datum->GetDatumId(), static_cast<unsigned>(4 + i));
        EXPECT_EQ(datum->GetDatumType(), dtu_DATUM_POINT);
        const auto* ip = dynamic_cast<ipe_HitRecord*>(static_cast<gdy_HitRecord*>(records.at(3 + i)));
        ASSERT_NE(ip, nullptr);
        EXPECT_EQ(ip->Number(), static_cast<unsigned>(1 + i));
    }
    // The last kind has no record here, yet its two entities keep their places as null entries.
    // Whoever walks the array has to expect them.
    EXPECT_EQ(records.at(6), nullptr);
    EXPECT_EQ(records.at(7), nullptr);
    // The records were made for the caller, who must give them back through this call; it is
    // passed the null entries as well.
    psl_DeleteHitRecords(records);
}

TEST(PslHitUtils, AWholeInstanceIsBoundedByAllItsEntities) {
    part_scene::ScenePart part({1000});
    gdy_CompositeHitSet set, out;
    set.AddCompositeHit(Hit(1000, 8, 1000, {1}));
    // The bounding goes all the way down, not one step: the instance gives its cell, 6 faces, 12
    // edges and 8 vertices, each under its own code.
    psl_GetLowerDimEntities(part.list, set, out);
    EXPECT_EQ(IndicesOf(out, 9), (std::vector<int>{1}));
    EXPECT_EQ(IndicesOf(out, 10).size(), 6u);
    EXPECT_EQ(IndicesOf(out, 11).size(), 12u);
    EXPECT_EQ(IndicesOf(out, 12).size(), 8u);
}

TEST(PslHitUtils, RemovingLowerEntitiesLeavesTheFaceOfItsEdges) {
    part_scene::ScenePart part({1000});
    omu_Varray<int> edges;
    ASSERT_TRUE(part.models[0]->FaceEdges(1, edges));
    ASSERT_EQ(edges.length(), 4);
    gdy_CompositeHitSet set;
    set.AddCompositeHit(Hit(1000, 10, 1000, {1}));
    set.AddCompositeHit(Hit(1000, 11, 1000, {edges[0], edges[1], edges[2], edges[3]}));
    // Works on the set in place. Five entities go in, and the four edges drop out because the face
    // that they bound is in the set too.
    psl_RemoveLowerDimEntities(part.list, set);
    EXPECT_EQ(set.NumHits(), 1);
    EXPECT_EQ(IndicesOf(set, 10), (std::vector<int>{1}));
}

TEST(PslHitUtils, VertexPicksDoNotWidenTheBox) {
    part_scene::ScenePart part({1000});
    gdy_CompositeHitSet vertices;
    vertices.AddCompositeHit(Hit(1000, 12, 1000, {1, 2, 3}));
    // Three vertices would span a box, but vertex picks are not counted, so it stays empty. The
    // cell below gives the full width of 10.
    EXPECT_TRUE(psl_GetBBox(vertices, part.list).IsEmpty());
    gdy_CompositeHitSet cell;
    cell.AddCompositeHit(Hit(1000, 9, 1000, {1}));
    const gsl_BBox box = psl_GetBBox(cell, part.list);
    ASSERT_FALSE(box.IsEmpty());
    EXPECT_NEAR(box.Max().X() - box.Min().X(), 10.0, 1e-6);
}

TEST(PslHitUtils, ElementPicksBecomeTheirNodes) {
    part_scene::ScenePart part({1000});
    // Two elements in a row share four nodes, so the grid has 3 x 2 x 2 = 12 nodes.
    mesh_grids::Grid grid(mesh_grids::Cell::kHex, 2, 1, 1);
    InstallMesh(part, grid.Release().release());
    // Every face of the first element: exactly its eight corners.
    gdy_CompositeHitSet faces, nodes;
    // Indices 0 to 5 are the faces of the first element. Six faces of four corners name 24 nodes,
    // each corner three times, and the output must hold it once.
    faces.AddCompositeHit(Hit(1002, 4, 1000, {0, 1, 2, 3, 4, 5}));
    psl_HitSetToNodes(faces, nodes, part.list);
    std::vector<int> corners;
    for (int k = 0; k < 2; ++k)
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i) corners.push_back(static_cast<int>(grid.Node(i, j, k)));
    // The loops list the corners in grid order; sorted, they can be compared with the nodes found.
    std::sort(corners.begin(), corners.end());
    EXPECT_EQ(IndicesOf(nodes, 1), corners);
    // All elements (code 6): every node of the mesh.
    gdy_CompositeHitSet all, allNodes;
    // The code says everything by itself, so the list of indices stays empty.
    all.AddCompositeHit(Hit(1002, 6, 1000, {}));
    psl_HitSetToNodes(all, allNodes, part.list);
    EXPECT_EQ(IndicesOf(allNodes, 1).size(), 12u);
    // A geometry pick is no mesh pick.
    gdy_CompositeHitSet geometry, none;
    geometry.AddCompositeHit(Hit(1000, 10, 1000, {1}));
    psl_HitSetToNodes(geometry, none, part.list);
    EXPECT_EQ(none.NumCompositeHits(), 0);
}

TEST(PslHitUtils, NeighbouringElementFacesLeaveThePickedOnesOut) {
    part_scene::ScenePart part({1000});
    mesh_grids::Grid grid(mesh_grids::Cell::kHex, 2, 1, 1);
    InstallMesh(part, grid.Release().release());
    for (int f = 0; f < 6; ++f) {
        SCOPED_TRACE(f);
        gdy_CompositeHitSet picks, neighbours;
        // An element takes eight numbers for its faces, of which 0 to 5 are used, so 8 + f is the
        // same face of the second element: for f = 2 the picks are 2 and 10.
        const int a = f, b = 8 + f;
        picks.AddCompositeHit(Hit(1002, 4, 1000, {a, b}));
        // Where the two picked faces adjoin, each is a neighbour of the other, and still neither
        // may come back among the neighbours.
        psl_FindNeighboringFaces(part.list, picks, neighbours);
        const std::vector<int> found = IndicesOf(neighbours, 4);
        EXPECT_FALSE(found.empty());
        EXPECT_EQ(std::count(found.begin(), found.end(), a), 0);
        EXPECT_EQ(std::count(found.begin(), found.end(), b), 0);
    }
}

TEST(PslHitUtils, PointNamesFollowTheKindOfReference) {
    part_scene::ScenePart part({1000});
    // All four nodes lie at the same point: the name comes from the node's label, so the
    // coordinates do not matter.
    std::vector<float> coords(3 * 4, 1.0f);
    InstallMesh(part, new bme_Mesh(1, new bme_NodeData(coords, {10, 11, 12, 13}), nullptr, bme_MESH_PART, nullptr));
    const bme_Mesh* mesh = part.list.ConstGetMesh(1000);
    ASSERT_NE(mesh, nullptr);
    // The record holds the index of the node, not its label: index 2 in the labels 10, 11, 12, 13
    // is node 12, and the name shows the label.
    mes_Dot node(bmg_HitRecord(1000, 1000, 2), *mesh, gsl_Matrix(), true);
    EXPECT_STREQ(psl_GetFullPointName(part.list, node, &part.primary).CStr(), "Node[12]");
    // A vertex reference finds its vertex again by the persistent ids of the model.
    part.models[0]->AddAndSynchPersIds(nullptr);
    const gml_VertexGI* third = part.models[0]->GetVertex(3);
    gmu_Dot vertex(gml_VertexIGC(1000, third), part.list);
    // A vertex is named by its place counted from 0, unlike a node: the third one is Vertex[2].
    EXPECT_STREQ(psl_GetFullPointName(part.list, vertex, &part.primary).CStr(), "Vertex[2]");
    // The node gone from the mesh: the reference no longer regenerates.
    InstallMesh(part, new bme_Mesh(bme_MESH_PART));
    // The reference is the same object that gave Node[12] before. The name is worked out against
    // the mesh the part has now, so it is lost with the node.
    EXPECT_STREQ(psl_GetFullPointName(part.list, node, &part.primary).CStr(), "XXXXXX");
}

TEST(PslHitUtils, RegionKindsOfSolidPicks) {
    part_scene::ScenePart part({1000});
    struct Case {
        int code;
        int index;
    } cases[] = {{12, 1}, {11, 1}, {10, 1}, {9, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        gdy_CompositeHitSet set;
        set.AddCompositeHit(Hit(1000, c.code, 1000, {c.index}));
        // A reference point beside the solid's entity sets its own flag and must not make the kind
        // of region undecided.
        set.AddCompositeHit(Hit(1005, 13, 1000, {7}));
        // Each flag starts as the opposite of what is expected, so one that the call leaves
        // unwritten fails the test.
        bool solid = false, shell = true, wire = true, refPoint = false, undecided = true;
        psl_UnderlyingRegionTypesFromHits(part.list, set, solid, shell, wire, refPoint, undecided);
        EXPECT_TRUE(solid);
        EXPECT_FALSE(shell);
        EXPECT_FALSE(wire);
        EXPECT_TRUE(refPoint);
        EXPECT_FALSE(undecided);
    }
}

TEST(PslHitUtils, AFacePickPropagatesOverTheFacesWithinTheAngle) {
    part_scene::ScenePart part({1000});
    // The growth is given neither a scene nor an editor, so the display group that limits it
    // further down is found through the current scene.
    gdy_Scene::SetCurrentScene(&part.scene);
    gdy_CompositeHitCTX context;
    context.hitRecKind = 1000;
    context.compHitCode = 10;
    context.instanceId = 1000;
    // The seed is face 1 of instance 1000, alone in its hit.
    const gdy_SingleCompHit seed(context, 1, 0.0, gsl_Point());
    sesC_PickGC pickContext;
    gdy_CompositeHitSet narrow, wide;
    // Neighbouring faces of the box are 90 degrees apart: a limit of 10 keeps the growth on the
    // seed, one of 95 lets it go right round.
    psl_PropagateHitsByAngle(10.0, seed, 10, narrow, pickContext);
    psl_PropagateHitsByAngle(95.0, seed, 10, wide, pickContext);
    EXPECT_EQ(IndicesOf(narrow, 10), (std::vector<int>{1}));
    EXPECT_EQ(IndicesOf(wide, 10).size(), 6u);
    // A display group that shows three faces keeps the growth on them.
    auto* editor = dynamic_cast<gdy_CompositeEditor*>(part.scene.GetEditor("brp_DisplayEditor"));
    ASSERT_NE(editor, nullptr);
    gdy_DisplayGroup group;
    group.faces = {1, 2, 3};
    // The group stays on the editor to the end of the test, so the last growth below runs under it
    // as well.
    editor->SetDisplayGroup(1000, group);
    gdy_CompositeHitSet shown;
    psl_PropagateHitsByAngle(95.0, seed, 10, shown, pickContext);
    const std::vector<int> grown = IndicesOf(shown, 10);
    EXPECT_FALSE(grown.empty());
    // The growth may take fewer than the three shown faces, but none outside them, although the
    // angle alone would allow all six.
    for (int f : grown) EXPECT_TRUE(f >= 1 && f <= 3) << f;
    // Kept to reinforcements, the growth over a part that carries none takes nothing, and the
    // set holds nothing of an earlier growth.
    pickContext.GetFilters().reinforcementsOnly = true;
    // The set still holds the faces of the growth before. Finding it empty afterwards shows that
    // it is cleared even when nothing new is taken.
    psl_PropagateHitsByAngle(95.0, seed, 10, shown, pickContext);
    EXPECT_EQ(shown.NumCompositeHits(), 0);
    gdy_Scene::SetCurrentScene(nullptr);
}

}  // namespace

}  // namespace CAE_TEST_FILE
