/*
 * Tests the code that derives new meshes from existing ones: shell meshes from picked elements and
 * solid faces, splitting of solids, and joining of several meshes into one node list and one
 * element list. The inputs are small hand-made meshes whose node counts and numbering can be
 * worked out on paper. Most checks follow a node or element from its old index to its new one,
 * through the builder's maps or through the offsets the combiner adds.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/gdy/gdy_CompositeHit.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/gsl/gsl_Vector.h"
#include "app/omi/omi_BlkBitVect.h"
#include "gme/impl/gme_MeshBuilder.h"
#include "gme/impl/gme_Utils.h"
#include "gme_TestMeshes.h"

namespace CAE_TEST_FILE {

namespace {

std::string TypeOf(const bme_Mesh& m, unsigned c) { return m.GetElementData().GetClass(c)->GetElemType().c_str(); }

// The index runs over all classes, and the row length comes from the class of the element: four
// for S4R, three for S3.
std::vector<int> Row(const bme_Mesh& m, unsigned e) {
    const bme_ElementClass* cls = m.GetElementData().GetElemClass(e);
    const int* r = m.GetElementData().GetElemConnectivity(e);
    return std::vector<int>(r, r + cls->NumNodesPerElem());
}

TEST(GmeMeshBuilder, ShellMeshOfPickedElementsAndSolidFaces) {
    // Element 0: a second-order quadrilateral (corners 0-3, mid-sides 4-7); elements 1-3: first-
    // order quadrilaterals on nodes 8-19; element 4: a tetrahedron on 20-23.
    std::vector<float> xyz;
    // The x coordinate equals the node's index, so a copied node shows in the new mesh which old
    // node it came from.
    for (int i = 0; i < 24; ++i) xyz.insert(xyz.end(), {float(i), float(i % 4), float(i / 4)});
    std::vector<int> s4r;
    for (int i = 8; i < 20; ++i) s4r.push_back(i);
    // Elements are numbered through the classes in this order, which is what makes the tetrahedron
    // element 4.
    auto mesh = tst_GmeMesh(xyz, {{"S8R", {0, 1, 2, 3, 4, 5, 6, 7}}, {"S4R", s4r}, {"C3D4", {20, 21, 22, 23}}});
    gdy_CompositeHitSet picks;
    auto* elems = new gdy_BitVecCompHit(gdy_HITREC_MESH, gdy_COMPHIT_ELEMENTS, gdy_SURF_NONE, 1);
    for (int e = 0; e < 4; ++e) elems->AddHit(e);
    auto* faces = new gdy_BitVecCompHit(gdy_HITREC_MESH, gdy_COMPHIT_ELEMENT_FACES, gdy_SURF_NONE, 1);
    // A face pick is coded as element * 8 + face, so 32 and 34 stand for faces 0 and 2 of element
    // 4.
    faces->AddHit(4 * 8 + 0);
    faces->AddHit(4 * 8 + 2);
    picks.AddHit(elems);
    picks.AddHit(faces);

    gme_MeshBuilder builder;
    std::unique_ptr<gme_Mesh> out(builder.BuildMesh2DFirstOrder(nullptr, mesh.get(), &picks));
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(out->GetElementData().GetNumClasses(), 2u);
    EXPECT_EQ(TypeOf(*out, 0), "S4R");
    EXPECT_EQ(TypeOf(*out, 1), "S3");
    // The second-order quadrilateral is reduced to its corners and joins the three first-order
    // ones in a single class.
    EXPECT_EQ(out->GetElementData().GetClass(0)->GetNumElems(), 4u);
    EXPECT_EQ(out->GetElementData().GetClass(1)->GetNumElems(), 2u);
    EXPECT_EQ(out->GetNumNodes(), 20u);  // 4 + 12 + 4 corners, no mid-side node
    for (int n = 4; n < 8; ++n) EXPECT_EQ(builder.NodeMap()[n], -2) << n;
    // The four dropped mid-side nodes close up the numbering, so old node 8 becomes 8 - 4 = 4.
    EXPECT_EQ(builder.NodeMap()[8], 4);
    EXPECT_EQ(Row(*out, 0), (std::vector<int>{0, 1, 2, 3}));
    for (int e = 0; e < 4; ++e) EXPECT_EQ(builder.ElementMap()[e], e);
    EXPECT_EQ(builder.ElementMap()[4], 4);  // the first face record of the tetrahedron
    // The triangles are the tetrahedron's faces over its copied corners (new 16-19).
    for (unsigned e = 4; e < 6; ++e)
        for (int n : Row(*out, e)) EXPECT_TRUE(n >= 16 && n <= 19) << n;
    for (unsigned n = 0; n < out->GetNumNodes(); ++n)
        EXPECT_EQ(out->GetNodeData().Coord(n)[0], float(n < 4 ? n : n + 4));

    // With nothing picked the result is null, not an empty mesh.
    gdy_CompositeHitSet none;
    EXPECT_EQ(builder.BuildMesh2DFirstOrder(nullptr, mesh.get(), &none), nullptr);
}

TEST(GmeMeshBuilder, SplittingOneHexahedronGivesEightHalfCubes) {
    auto mesh = tst_GmeMesh(tst_UnitCube(), {{"C3D8R", {0, 1, 2, 3, 4, 5, 6, 7}}});
    omi_BlkBitVect sel;
    sel.Set(0);
    // Filled with a value that is no valid result here, so an entry the builder did not write
    // would show.
    std::vector<int> nodeMap(8, 99);
    gme_MeshBuilder builder;
    std::unique_ptr<gme_Mesh> out(builder.BuildMeshSplitElements(mesh.get(), sel, nodeMap.data()));
    ASSERT_NE(out, nullptr);
    // 8 corners, 12 edge middles, 6 face middles and 1 centre.
    EXPECT_EQ(out->GetNumNodes(), 27u);
    ASSERT_EQ(out->GetElementData().GetNumClasses(), 1u);
    EXPECT_EQ(TypeOf(*out, 0), "C3D8R");
    ASSERT_EQ(out->GetNumElems(), 8u);
    for (int n = 0; n < 8; ++n) EXPECT_EQ(nodeMap[n], n);
    std::vector<std::vector<float>> mins;
    for (unsigned e = 0; e < 8; ++e) {
        EXPECT_FALSE(gme_ElementIsInverted(out.get(), static_cast<int>(e))) << e;
        const std::vector<int> r = Row(*out, e);
        // Start values outside the unit cube, so the first node replaces all of them.
        float lo[3] = {9, 9, 9}, hi[3] = {-9, -9, -9};
        for (int n : r)
            for (int d = 0; d < 3; ++d) {
                lo[d] = std::min(lo[d], out->GetNodeData().Coord(n)[d]);
                hi[d] = std::max(hi[d], out->GetNodeData().Coord(n)[d]);
            }
        for (int d = 0; d < 3; ++d) EXPECT_FLOAT_EQ(hi[d] - lo[d], 0.5f);
        std::vector<int> sorted = r;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end());  // eight distinct nodes
        mins.push_back({lo[0], lo[1], lo[2]});
    }
    // Children in the parent-corner order 0, 1, 3, 2, 4, 5, 7, 6.
    EXPECT_EQ(mins[2], (std::vector<float>{0, 0.5f, 0}));
    // Child 2 sits at parent corner 3 and child 3 at corner 2; in plain corner order these two
    // positions would be swapped.
    EXPECT_EQ(mins[3], (std::vector<float>{0.5f, 0.5f, 0}));
    EXPECT_EQ(Row(*out, 0)[0], 0);
}

TEST(GmeMeshBuilder, SplitSharesNodesAndSkipsOtherSolids) {
    std::vector<float> xyz = tst_UnitCube();
    // Adds nodes 8 to 11 as a third level, so that the second hexahedron stands on the first and
    // shares nodes 4 to 7 with it.
    for (float z : {2.0f}) xyz.insert(xyz.end(), {0, 0, z, 1, 0, z, 1, 1, z, 0, 1, z});
    auto two = tst_GmeMesh(xyz, {{"C3D8R", {0, 1, 2, 3, 4, 5, 6, 7, 4, 5, 6, 7, 8, 9, 10, 11}}});
    omi_BlkBitVect both;
    both.Set(0);
    both.Set(1);
    std::vector<int> map(12);
    gme_MeshBuilder builder;
    std::unique_ptr<gme_Mesh> out(builder.BuildMeshSplitElements(two.get(), both, map.data()));
    ASSERT_NE(out, nullptr);
    // Two separate splits would give 54 nodes; the shared face has 9 of them in common, which
    // leaves 45, a 3 x 3 x 5 grid.
    EXPECT_EQ(out->GetNumNodes(), 45u);
    EXPECT_EQ(out->GetNumElems(), 16u);

    auto tet = tst_GmeMesh({0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}, {{"C3D4", {0, 1, 2, 3}}});
    omi_BlkBitVect one;
    one.Set(0);
    std::vector<int> tmap(4);
    std::unique_ptr<gme_Mesh> nodesOnly(builder.BuildMeshSplitElements(tet.get(), one, tmap.data()));
    ASSERT_NE(nodesOnly, nullptr);
    // A tetrahedron gets its split nodes but no child elements: 4 corners, 1 centre, 6 edge
    // middles and 4 face middles make 15.
    EXPECT_EQ(nodesOnly->GetNumNodes(), 15u);
    EXPECT_EQ(nodesOnly->GetNumElems(), 0u);
    // The mean of the corner x values 0, 1, 0 and 0.
    EXPECT_FLOAT_EQ(nodesOnly->GetNodeData().Coord(4)[0], 0.25f);  // the centre follows the corners

    // An empty selection gives null, unlike the tetrahedron above, which still gives a mesh of
    // nodes.
    omi_BlkBitVect empty;
    EXPECT_EQ(builder.BuildMeshSplitElements(tet.get(), empty, tmap.data()), nullptr);
}

TEST(GmeMeshBuilder, FindElementByNodePair) {
    auto mesh = tst_GmeMesh({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0, 2, 2, 0},
                            {{"S3", {0, 1, 2}}, {"S3", {1, 3, 2, 2, 3, 4}}});
    // The order of the two nodes does not matter. Elements 0 and 1 both contain nodes 1 and 2, and
    // the lower index is returned.
    EXPECT_EQ(gme_MeshBuilder::FindElementByNodePair(&mesh->GetElementData(), 2, 1), 0);
    // Elements are counted through both classes: element 1 is the first of the second class. No
    // element holds both 0 and 4, so the last query gives -1.
    EXPECT_EQ(gme_MeshBuilder::FindElementByNodePair(&mesh->GetElementData(), 3, 2), 1);
    EXPECT_EQ(gme_MeshBuilder::FindElementByNodePair(&mesh->GetElementData(), 4, 3), 2);
    EXPECT_EQ(gme_MeshBuilder::FindElementByNodePair(&mesh->GetElementData(), 0, 4), -1);
}

// A mesh of n nodes on the x axis with one C3D8R element over its first 8 nodes.
std::unique_ptr<gme_Mesh> LineOfNodes(int n, double param = 0.0) {
    // The element needs nodes 0 to 7, so n must be at least 8. Its shape is flat, which is no
    // matter, as the combiner tests look only at numbering, coordinates and classes.
    std::vector<float> xyz;
    for (int i = 0; i < n; ++i) xyz.insert(xyz.end(), {float(i), 0, 0});
    auto m = tst_GmeMesh(xyz, {{"C3D8R", {0, 1, 2, 3, 4, 5, 6, 7}}});
    bme_ElemCtrlParams p;
    // A different parameter is what keeps otherwise equal classes apart when meshes are joined.
    p.SetReal(0, param);
    m->GetElementDataToModify().GetClassToModify(0)->SetElemControlParams(p);
    return m;
}

TEST(GmeMeshCombiner, AddingMeshes) {
    auto a = LineOfNodes(10);
    gme_Mesh noElements;
    // The argument is the number of meshes it can take. A null mesh and one without elements are
    // turned down without using up that place, so the real mesh still fits afterwards.
    gme_MeshCombiner c(1);
    EXPECT_FALSE(c.AddMesh(nullptr, nullptr));
    EXPECT_FALSE(c.AddMesh(&noElements, nullptr));
    EXPECT_EQ(c.NumMeshes(), 0);
    EXPECT_EQ(c.CreateNodeData(), nullptr);
    EXPECT_EQ(c.CreateElemData(), nullptr);
    EXPECT_TRUE(c.AddMesh(a.get(), nullptr));
    EXPECT_FALSE(c.AddMesh(a.get(), nullptr));  // full
    EXPECT_EQ(c.NumMeshes(), 1);
    EXPECT_EQ(c.TotalElements(), 1);
}

TEST(GmeMeshCombiner, JoinsNodesAndClasses) {
    auto a = LineOfNodes(10);
    auto b = LineOfNodes(20);
    auto other = LineOfNodes(12, 1.5);
    const gsl_Matrix shift = gsl_Matrix::Translation(gsl_Vector(0, 0, 5));
    gme_MeshCombiner c(3);
    ASSERT_TRUE(c.AddMesh(a.get(), nullptr));
    ASSERT_TRUE(c.AddMesh(b.get(), &shift));
    ASSERT_TRUE(c.AddMesh(other.get(), nullptr));
    std::unique_ptr<bme_NodeData> nodes(c.CreateNodeData());
    // The nodes follow in the order the meshes were added: 10 + 20 + 12. The second mesh therefore
    // starts at index 10 and the third at 30.
    ASSERT_EQ(nodes->GetNumNodes(), 42u);
    for (unsigned i = 0; i < 42; ++i) EXPECT_EQ(nodes->NodeLabelFromIndex(i), static_cast<int>(i) + 1);
    EXPECT_FLOAT_EQ(nodes->Coord(9)[2], 0.0f);
    // Index 10 is the first node of the second mesh, the only one added with a shift; index 29 is
    // its last, with x = 19.
    EXPECT_FLOAT_EQ(nodes->Coord(10)[2], 5.0f);
    EXPECT_FLOAT_EQ(nodes->Coord(29)[0], 19.0f);
    std::unique_ptr<bme_ElementData> elems(c.CreateElemData());
    ASSERT_EQ(elems->GetNumClasses(), 2u);  // a and b join; other has different parameters
    EXPECT_EQ(elems->GetClass(0)->GetNumElems(), 2u);
    // Connectivity is raised by the mesh's node offset: nodes 0 and 7 of the second mesh become 10
    // and 17.
    EXPECT_EQ(elems->GetElemConnectivity(1)[0], 10);
    EXPECT_EQ(elems->GetElemConnectivity(1)[7], 17);
    EXPECT_EQ(elems->GetElemConnectivity(2)[0], 30);
    EXPECT_EQ(elems->GetClass(1)->GetElemControlParams().Real(0), 1.5);
    EXPECT_EQ(elems->GetElemLabel(2), 3);

    // Joining several meshes numbers the labels anew from 1, but a single mesh keeps the labels it
    // came with, for nodes and elements alike.
    auto labelled = LineOfNodes(10);
    std::vector<int> labels;
    for (int i = 0; i < 10; ++i) labels.push_back(100 + i);
    labelled->GetNodeDataToModify().SetUserNodeLabels(labels.data(), 10);
    labelled->GetElementDataToModify().GetClassToModify(0)->SetLabels(std::vector<int>{77}.data(), 1);
    gme_MeshCombiner one(1);
    ASSERT_TRUE(one.AddMesh(labelled.get(), nullptr));
    std::unique_ptr<bme_NodeData> keep(one.CreateNodeData());
    EXPECT_EQ(keep->NodeLabelFromIndex(3), 103);
    std::unique_ptr<bme_ElementData> keepElems(one.CreateElemData());
    EXPECT_EQ(keepElems->GetElemLabel(0), 77);
}

}  // namespace

}  // namespace CAE_TEST_FILE
