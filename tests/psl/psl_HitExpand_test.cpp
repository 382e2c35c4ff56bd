// The pick expansions and the vertices, nodes, end points and names of picked entities over the
// box part (instance 1000) and the moved second instance of the assembly.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "app/cow/cow_List.h"
#include "app/gdy/gdy_CompositeEditor.h"
#include "app/gdy/gdy_Scene.h"
#include "app/gdy/gdy_SingleCompHit.h"
#include "app/gdy/gdy_ZsortCompHit.h"
#include "app/uti/uti_CoordCont3D.h"
#include "fixtures/vtp_models.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"
#include "mes/impl/mes_EvaluatedMesh.h"
#include "msh/impl/msh_DiscreteVertex.h"
#include "msh/impl/msh_DiscreteVertexArray.h"
#include "msh/impl/msh_Mesh.h"
#include "psl/impl/psl_HitUtils.h"
#include "fixtures/part_scene.h"
#include "psl_hits.h"

namespace CAE_TEST_FILE {

namespace {

using psl_hits::Hit;
using psl_hits::IndicesOf;

// The edge numbers of a face of the box.
std::vector<int> EdgesOfFace(const gml_GeometricModel& model, unsigned face) {
    omu_Varray<int> edges;
    model.FaceEdges(face, edges);
    std::vector<int> out;
    for (int k = 0; k < edges.length(); ++k) out.push_back(edges[k]);
    // Sorted so that the list can be compared whole, whatever order the model gives the edges in.
    std::sort(out.begin(), out.end());
    return out;
}

// Makes a scene current for the length of a test, also when an ASSERT returns early. Declare it
// after the part whose scene it takes, so that it is destroyed first. It leaves no scene current
// rather than the one before, so it does not nest.
struct CurrentScene {
    explicit CurrentScene(gdy_Scene* scene) { gdy_Scene::SetCurrentScene(scene); }
    ~CurrentScene() { gdy_Scene::SetCurrentScene(nullptr); }
};

TEST(PslHitExpand, TheDisplayGroupAnswersTheSetOfEachKind) {
    gdy_CompositeEditor editor;
    gdy_DisplayGroup group;
    group.cells = {1};
    group.faces = {2, 3};
    group.edges = {4};
    group.vertices = {5, 6, 7};
    group.refPoints = {8};
    editor.SetDisplayGroup(1000, group);
    // The codes tell the kind of entity, and the hits in these tests use the same ones: 9 cells,
    // 10 faces, 11 edges, 12 vertices, 13 reference points. The sets differ in content, so a code
    // that reads the wrong set is caught.
    struct Case {
        int code;
        std::vector<int> shown;
    } cases[] = {{9, {1}}, {10, {2, 3}}, {11, {4}}, {12, {5, 6, 7}}, {13, {8}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // The answer is a pointer so that null can mean "no restriction", which an empty set could
        // not be told from.
        const std::vector<int>* shown = psl_DisplayedEntitiesOfKind(&editor, 1000, c.code);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(*shown, c.shown);
    }
    // No node or datum sets; an instance without a group shows everything.
    for (int code : {1, 3, 14, 17, 0}) EXPECT_EQ(psl_DisplayedEntitiesOfKind(&editor, 1000, code), nullptr);
    // Instance 4 was given no group; without an editor there is no group to look in either. Both
    // answer null.
    EXPECT_EQ(psl_DisplayedEntitiesOfKind(&editor, 4, 10), nullptr);
    EXPECT_EQ(psl_DisplayedEntitiesOfKind(nullptr, 1000, 10), nullptr);
}

TEST(PslHitExpand, ACurvaturePickOfABoxFaceStaysOnThatFace) {
    part_scene::ScenePart part({1000});
    CurrentScene current(&part.scene);
    gdy_CompositeHitSet empty, in, out;
    // The arguments of Hit are the kind of hit record, the code of the entity, the instance and
    // the indices: here edge 1 of instance 1000.
    out.AddCompositeHit(Hit(1000, 11, 1000, {1}));
    // With nothing picked the output must keep its edge 1; it is replaced only when there is a
    // pick to grow.
    psl_ExpandCurvaturePick(empty, out, false, false);
    EXPECT_EQ(IndicesOf(out, 11), (std::vector<int>{1}));
    // The growth replaces what the output held: the box's faces meet at right angles.
    in.AddCompositeHit(Hit(1000, 10, 1000, {2}));
    psl_ExpandCurvaturePick(in, out, false, false);
    EXPECT_TRUE(IndicesOf(out, 11).empty());
    EXPECT_EQ(IndicesOf(out, 10), (std::vector<int>{2}));
}

TEST(PslHitExpand, AmbiguousFaceSeedsGrowOnceEach) {
    part_scene::ScenePart part({1000});
    CurrentScene current(&part.scene);
    gdy_CompositeHitSet propagated, seeds;
    // Held here because the call takes the hit by reference and it goes into no set.
    std::unique_ptr<gdy_CompositeHit> hit(Hit(1000, 10, 1000, {1, 2}));
    // The faces of a box meet at 90 degrees, within the limit of 95, so the growth from face 1
    // goes on from neighbour to neighbour over all six. Face 2 is then already reached and is not
    // listed as a seed.
    psl_AmbiguousHitsByAngle(95.0, true, true, false, *hit, propagated, seeds);
    // The first seed reaches every face of the box, so the second brings nothing new.
    EXPECT_EQ(IndicesOf(propagated, 10).size(), 6u);
    EXPECT_EQ(IndicesOf(seeds, 10), (std::vector<int>{1}));
    // A pick of vertices has no growth.
    gdy_CompositeHitSet none, noSeeds;
    std::unique_ptr<gdy_CompositeHit> vertex(Hit(1000, 12, 1000, {1}));
    psl_AmbiguousHitsByAngle(95.0, true, true, false, *vertex, none, noSeeds);
    EXPECT_EQ(none.NumCompositeHits() + noSeeds.NumCompositeHits(), 0);
}

TEST(PslHitExpand, BoundingEntitiesAreTheEdgesOfThePickedFace) {
    part_scene::ScenePart part({1000});
    CurrentScene current(&part.scene);
    const gml_GeometricModel& model = *part.models[0];
    const std::vector<int> own = EdgesOfFace(model, 1);
    ASSERT_EQ(own.size(), 4u);
    // Looks for the lowest edge number that does not bound the face: for edges 1, 2, 3 and 4 it
    // would be 5. The search ends because the box has twelve edges and the face takes four.
    int other = 1;
    while (std::count(own.begin(), own.end(), other)) ++other;
    gdy_CompositeHitSet first, second, out;
    // One hit with five edges, four of the face and one stranger, which has to be dropped.
    first.AddCompositeHit(Hit(1000, 11, 1000, {own[0], own[1], own[2], own[3], other}));
    second.AddCompositeHit(Hit(1000, 10, 1000, {1}));
    psl_FindBoundingEntities(first, second, out);
    // The edges come back as four hits of one entity each, although they went in as a single hit.
    ASSERT_EQ(out.NumCompositeHits(), 4);
    for (int h = 0; h < 4; ++h) EXPECT_EQ(out.GetNthHit(h)->StorageForm(), gdy_COMPOSITE_SINGLE);
    EXPECT_EQ(IndicesOf(out, 11), own);
    // A depth-sorted pick stands by its nearest entry only: the far bounding edge is dropped.
    gdy_CompositeHitSet sorted, nearest;
    auto* z = new gdy_ZsortCompHit(gdy_HITREC_GEOMETRY, gdy_COMPHIT_EDGES, gdy_SURF_NONE, 1000);
    // The second argument is the depth. The nearer edge, at 1.0, is added after the one at 5.0, so
    // taking the first entry instead of the nearest would fail. Both edges bound the face, so
    // depth alone decides.
    z->AddHit(own[1], 5.0, gsl_Point());
    z->AddHit(own[2], 1.0, gsl_Point());
    sorted.AddCompositeHit(z);
    psl_FindBoundingEntities(sorted, second, nearest);
    EXPECT_EQ(IndicesOf(nearest, 11), (std::vector<int>{own[2]}));
    // Other instances do not meet.
    gdy_CompositeHitSet elsewhere, none;
    // The face has the same number as before but lies on instance 4, while the edges are on 1000:
    // equal indices are not enough, the instances must match too.
    elsewhere.AddCompositeHit(Hit(1000, 10, 4, {1}));
    psl_FindBoundingEntities(first, elsewhere, none);
    EXPECT_EQ(none.NumCompositeHits(), 0);
}

TEST(PslHitExpand, VerticesOfEveryKindOfPick) {
    part_scene::ScenePart part({1000});
    // The box has 8 corners, so the whole instance (code 8) and its cell (9) give 8, a face 4 and
    // an edge 2. Picked vertices stand for themselves.
    struct Case {
        int code;
        std::vector<int> picked;
        std::size_t vertices;
    } cases[] = {{8, {1}, 8}, {9, {1}, 8}, {10, {1}, 4}, {11, {1}, 2}, {12, {3, 5}, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        gdy_CompositeHitSet in, out;
        auto* hit = Hit(1000, c.code, 1000, {});
        for (int i : c.picked) hit->AddHit(i);
        in.AddCompositeHit(hit);
        psl_GetVertices(part.list, in, out, true);
        EXPECT_EQ(IndicesOf(out, 12).size(), c.vertices);
        // Code 1 is a mesh node: a pick of geometry must bring none into the output.
        EXPECT_TRUE(IndicesOf(out, 1).empty());
    }
    gdy_CompositeHitSet picked, out;
    picked.AddCompositeHit(Hit(1000, 12, 1000, {3, 5}));
    psl_GetVertices(part.list, picked, out, false);
    EXPECT_EQ(IndicesOf(out, 12), (std::vector<int>{3, 5}));
}

TEST(PslHitExpand, PickedVerticesBringTheirMeshNodes) {
    part_scene::ScenePart part({1000});
    const gml_GeometricModel& model = *part.models[0];
    // A part mesh of the box's eight corners, node k on vertex k + 1.
    std::vector<float> xyz;
    for (int v = 1; v <= 8; ++v) {
        gsl_Point p;
        model.GetVertex(v)->GetCoords(p);
        xyz.insert(xyz.end(), {static_cast<float>(p.X()), static_cast<float>(p.Y()), static_cast<float>(p.Z())});
    }
    // 24 numbers in rows of three, x, y and z of one node after the other.
    uti_CoordCont3D coords(xyz.data(), static_cast<int>(xyz.size()), 3);
    auto* mesh = new msh_Mesh(0u, 8u, coords, 0u, nullptr, nullptr);
    auto* vertices = new msh_DiscreteVertexArray();
    // This table is what ties nodes to vertices: the node's index, from 0, beside the vertex,
    // numbered from 1.
    for (int v = 1; v <= 8; ++v) vertices->Append(new msh_DiscreteVertex(static_cast<unsigned>(v - 1), model.GetVertex(v)));
    mesh->SetDvl(vertices);
    static_cast<mes_EvaluatedMesh*>(part.list.GetEvaluatedRep().GetDataByType(1000, ftr_FeatureList::MeshDataAtom()))
        ->SetNativeMesh(mesh, &part.list);
    gdy_CompositeHitSet in, out;
    // The picks carry the vertices' own ids, asked of the model, not the numbers 3 and 6. Through
    // the table they lead to nodes 2 and 5.
    in.AddCompositeHit(Hit(1000, 12, 1000, {static_cast<int>(model.GetVertex(3)->GetGdyGCId()),
                                            static_cast<int>(model.GetVertex(6)->GetGdyGCId())}));
    // A node that is picked already goes through as it is, and the face picked below adds nothing,
    // so the result is 2, 5 and 7 in one hit.
    in.AddCompositeHit(Hit(1002, 1, 1000, {7}));
    in.AddCompositeHit(Hit(1000, 10, 1000, {1}));
    psl_GetAssociatedNodesFromVertices(&part.primary, in, out);
    ASSERT_EQ(out.NumCompositeHits(), 1);
    EXPECT_EQ(IndicesOf(out, 1), (std::vector<int>{2, 5, 7}));
    gdy_CompositeHitSet untouched;
    psl_GetAssociatedNodesFromVertices(nullptr, in, untouched);
    EXPECT_EQ(untouched.NumCompositeHits(), 0);
}

TEST(PslHitExpand, EdgeEndPointsComeInStepInGlobalCoordinates) {
    // Two instances of the box. The test works on the second, instance 4, whose model is
    // models[1].
    part_scene::ScenePart part({3, 4});
    const gml_GeometricModel& model = *part.models[1];
    const std::vector<int> edges = EdgesOfFace(model, 1);
    gdy_CompositeHitSet in;
    in.AddCompositeHit(Hit(1000, 11, 4, {edges[0], edges[1]}));
    // A face among the picks must add no points: the two edges alone give two starts and two ends.
    in.AddCompositeHit(Hit(1000, 10, 4, {1}));
    cls_xo1DArrayList<gsl_Point> starts, ends;
    psl_PointArrayFromEdgeHits(in, part.list, starts, ends);
    ASSERT_EQ(starts.Count(), 2u);
    ASSERT_EQ(ends.Count(), 2u);
    for (std::size_t k = 0; k < 2; ++k) {
        const gsl_Point& a = starts.Items()[k];
        const gsl_Point& b = ends.Items()[k];
        // The box is 10 wide and its second instance stands at x from 20 to 30, so points left in
        // the part's own coordinates would fall outside these bounds.
        EXPECT_GE(a.X(), 20.0 - 1e-9);
        EXPECT_LE(a.X(), 30.0 + 1e-9);
        EXPECT_GE(b.X(), 20.0 - 1e-9);
        // The ends of one edge: 10 apart along one axis.
        EXPECT_NEAR(a.GetDistance(b), 10.0, 1e-9);
    }
}

TEST(PslHitExpand, ThePointNameOfAPick) {
    part_scene::ScenePart part({1000});
    CurrentScene current(&part.scene);
    // A vertex is named by way of its persistent id, so the ids have to be there before the name
    // is asked.
    part.models[0]->AddAndSynchPersIds(nullptr);
    const int third = static_cast<int>(part.models[0]->GetVertex(3)->GetGdyGCId());
    gdy_CompositeHitSet vertex, face, empty;
    vertex.AddCompositeHit(Hit(1000, 12, 1000, {third}));
    face.AddCompositeHit(Hit(1000, 10, 1000, {1}));
    // The name counts from 0, so the model's vertex 3 is Vertex[2]. The row of X is the answer
    // where there is no point to name: a face, an empty set or no set.
    EXPECT_STREQ(psl_GetPointNameFromHits(part.list, &vertex, &part.primary).CStr(), "Vertex[2]");
    EXPECT_STREQ(psl_GetPointNameFromHits(part.list, &face, &part.primary).CStr(), "XXXXXX");
    EXPECT_STREQ(psl_GetPointNameFromHits(part.list, &empty, &part.primary).CStr(), "XXXXXX");
    EXPECT_STREQ(psl_GetPointNameFromHits(part.list, nullptr, &part.primary).CStr(), "XXXXXX");
}

}  // namespace

}  // namespace CAE_TEST_FILE
