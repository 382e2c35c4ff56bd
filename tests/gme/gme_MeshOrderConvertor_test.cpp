// Order and gasket conversions of element classes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <vector>

#include "app/bme/bme_FEMList.h"
#include "app/nex/nex_OutOfMemoryException.h"
#include "app/nex/nex_TextException.h"
#include "gme/impl/gme_LabelMap.h"
#include "gme/impl/gme_MeshOrderConvertor.h"
#include "gme_TestMeshes.h"

namespace CAE_TEST_FILE {

namespace {

// Checks gme_MeshOrderConvertor, which turns listed element classes from first to second order and
// back, and from regular to gasket form and back. A test builds a mesh with known node numbers,
// gives a convertor the class indices, converts, and reads the result through Row, Type and Node;
// each way back gets a new convertor. The convertor then reports nodes added and deleted, the
// deleted ones by their numbers before the deletion. For refused conversions Snapshot compares the
// mesh before and after, and ExpectFailure checks the message.
std::vector<int> Row(const bme_Mesh& m, unsigned cls, unsigned i) {
    const bme_ElementClass* c = m.GetElementData().GetClass(cls);
    return std::vector<int>(c->GetElemConnectivity(i), c->GetElemConnectivity(i) + c->NumNodesPerElem());
}
std::string Type(const bme_Mesh& m, unsigned cls) { return m.GetElementData().GetClass(cls)->GetElemType().c_str(); }
std::vector<float> Node(const bme_Mesh& m, unsigned n) {
    const float* p = m.GetNodeData().Coord(n);
    return {p[0], p[1], p[2]};
}
std::vector<int> Vec(const cow_List<int>& l) { return std::vector<int>(l.begin(), l.end()); }

// Every connectivity entry names a node of the mesh.
void ExpectLiveConnectivity(const bme_Mesh& m) {
    const bme_ElementData& ed = m.GetElementData();
    for (unsigned c = 0; c < ed.GetNumClasses(); ++c)
        for (unsigned i = 0; i < ed.GetClass(c)->GetNumElems(); ++i)
            for (int v : Row(m, c, i)) {
                // An entry that the renumbering missed would typically show as a negative number
                // or one past the last node.
                EXPECT_GE(v, 0);
                EXPECT_LT(v, static_cast<int>(m.GetNumNodes()));
            }
}

// Everything a failed conversion must leave as it was.
struct Snapshot {
    // With the counter included, a conversion that changed the mesh and put it back would still
    // differ if it moved the counter.
    explicit Snapshot(const bme_Mesh& m) : counter(m.GetChangeCounter()) {
        for (unsigned n = 0; n < m.GetNumNodes(); ++n) nodes.push_back(Node(m, n));
        for (unsigned c = 0; c < m.GetElementData().GetNumClasses(); ++c) {
            types.push_back(Type(m, c));
            for (unsigned i = 0; i < m.GetElementData().GetClass(c)->GetNumElems(); ++i) rows.push_back(Row(m, c, i));
        }
    }
    // Compares member by member, coordinates exactly, so a member added later joins the comparison
    // by itself.
    bool operator==(const Snapshot&) const = default;
    unsigned counter;
    std::vector<std::vector<float>> nodes;
    std::vector<std::string> types;
    std::vector<std::vector<int>> rows;
};

// Only nex_TextException is caught; another type leaves this function and fails the test. The
// expected text is looked up from the label key, so rewording a message does not break the tests.
void ExpectFailure(const std::function<void()>& f, const char* key) {
    try {
        f();
        ADD_FAILURE() << "no failure";
    } catch (const nex_TextException& e) {
        EXPECT_EQ(e.Text().AsStdString(), gme_LabelMap::LabelString(key).AsStdString());
        EXPECT_EQ(std::string(e.File().c_str()), "gme/impl/gme_MeshOrderConvertor");
    }
}

// Two unit quadrilaterals side by side over a 3 x 2 grid of nodes.
std::vector<float> Grid() { return {0, 0, 0, 1, 0, 0, 2, 0, 0, 0, 1, 0, 1, 1, 0, 2, 1, 0}; }

TEST(GmeMeshOrderConvertor, SecondOrderSharesMidSideNodes) {
    auto mesh = tst_GmeMesh(Grid(), {{"S4R", {0, 1, 4, 3, 1, 2, 5, 4}}});
    bme_FEMElemList all(mesh.get());
    all.SetAll();
    cow_List<float> q;
    // Asking for a quality makes the mesh hold an evaluator. The conversion must drop it, and the
    // check for null further down means something only if there was one before.
    ASSERT_TRUE(mesh->GetQuality(MQM_ASPECT_RATIO, all, q));
    ASSERT_NE(mesh->QualityEvaluator(), nullptr);
    gme_MeshOrderConvertor conv(mesh.get(), cow_List<int>{0});
    conv.ConvertToSecondOrder();
    // Two quadrilaterals have eight edges, one of them shared, so seven mid-side nodes join the
    // six corners.
    EXPECT_EQ(mesh->GetNumNodes(), 13u);
    EXPECT_EQ(conv.NumNodesAdded(), 7);
    EXPECT_EQ(Type(*mesh, 0), "S8R");
    // Corners first, then the mid-side nodes in the order of the edges 0-1, 1-4, 4-3 and 3-0.
    EXPECT_EQ(Row(*mesh, 0, 0), (std::vector<int>{0, 1, 4, 3, 6, 7, 8, 9}));
    // The shared edge comes last here, as 4-1, and takes node 7 from the first element although it
    // runs the other way.
    EXPECT_EQ(Row(*mesh, 0, 1), (std::vector<int>{1, 2, 5, 4, 10, 11, 12, 7}));
    EXPECT_EQ(Node(*mesh, 7), (std::vector<float>{1, 0.5f, 0}));
    EXPECT_EQ(mesh->QualityEvaluator(), nullptr);
    EXPECT_TRUE(conv.GetDeletedNodeList().IsEmpty());
    EXPECT_FALSE(conv.HasCollapsedEdges());

    // And back: exactly the mid-side nodes go.
    gme_MeshOrderConvertor back(mesh.get(), cow_List<int>{0});
    back.ConvertToFirstOrder();
    EXPECT_EQ(Vec(back.GetDeletedNodeList()), (std::vector<int>{6, 7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(mesh->GetNumNodes(), 6u);
    EXPECT_EQ(Type(*mesh, 0), "S4R");
    EXPECT_EQ(Row(*mesh, 0, 1), (std::vector<int>{1, 2, 5, 4}));

    // A list whose classes are of the target order already does nothing.
    const unsigned before = mesh->GetChangeCounter();
    gme_MeshOrderConvertor again(mesh.get(), cow_List<int>{0});
    again.ConvertToFirstOrder();
    // An unmoved counter shows that the call did not touch the mesh at all.
    EXPECT_EQ(mesh->GetChangeCounter(), before);
    EXPECT_TRUE(again.ClassesToConvert().IsEmpty());
}

TEST(GmeMeshOrderConvertor, NeighboursAndCollapsedEdges) {
    // Class 0: an eight-node quadrilateral on the left (mid-side node 7 on the shared edge 1-4);
    // class 1: a four-node one on the right.
    std::vector<float> p = Grid();
    p.insert(p.end(), {0.5f, 0, 0, 1, 0.5f, 0, 0.5f, 1, 0, 0, 0.5f, 0});  // nodes 6..9
    auto mesh = tst_GmeMesh(p, {{"S8R", {0, 1, 4, 3, 6, 7, 8, 9}}, {"S4R", {1, 2, 5, 4}}});
    gme_MeshOrderConvertor conv(mesh.get(), cow_List<int>{1});
    conv.ConvertToSecondOrder();
    EXPECT_EQ(mesh->GetNumNodes(), 13u);
    // Edge 4-1 takes node 7 from class 0, which is not in the list to convert: neighbours outside
    // the list are searched too. Only three nodes are new.
    EXPECT_EQ(Row(*mesh, 1, 0), (std::vector<int>{1, 2, 5, 4, 10, 11, 12, 7}));

    // Converting the right one back keeps node 7, which the left one still uses.
    gme_MeshOrderConvertor back(mesh.get(), cow_List<int>{1});
    back.ConvertToFirstOrder();
    EXPECT_EQ(Vec(back.GetDeletedNodeList()), (std::vector<int>{10, 11, 12}));
    EXPECT_EQ(Row(*mesh, 0, 0), (std::vector<int>{0, 1, 4, 3, 6, 7, 8, 9}));
    ExpectLiveConnectivity(*mesh);

    // A quadrilateral with a collapsed edge (nodes 2 and 3 the same node).
    auto collapsed = tst_GmeMesh({0, 0, 0, 1, 0, 0, 0, 1, 0}, {{"S4R", {0, 1, 2, 2}}});
    gme_MeshOrderConvertor cc(collapsed.get(), cow_List<int>{0});
    cc.ConvertToSecondOrder();
    EXPECT_EQ(collapsed->GetNumNodes(), 6u);
    // Edges 0-1, 1-2 and 2-0 get nodes 3, 4 and 5. The collapsed edge 2-2 gets no new node; its
    // mid-side place repeats corner 2.
    EXPECT_EQ(Row(*collapsed, 0, 0), (std::vector<int>{0, 1, 2, 2, 3, 4, 2, 5}));
    EXPECT_TRUE(cc.HasCollapsedEdges());
    // Back to first order: node 2 stays, being a corner.
    gme_MeshOrderConvertor cb(collapsed.get(), cow_List<int>{0});
    cb.ConvertToFirstOrder();
    EXPECT_EQ(Vec(cb.GetDeletedNodeList()), (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(Row(*collapsed, 0, 0), (std::vector<int>{0, 1, 2, 2}));
}

TEST(GmeMeshOrderConvertor, LinesAndAcousticInterfaceOrder) {
    const std::vector<float> p = {0, 0, 0, 2, 0, 0};
    auto beam = tst_GmeMesh(p, {{"B31", {0, 1}}});
    gme_MeshOrderConvertor conv(beam.get(), cow_List<int>{0});
    conv.ConvertToSecondOrder();
    // A beam keeps its mid-side node between the two ends, so new node 2 stands in the middle of
    // the row.
    EXPECT_EQ(Row(*beam, 0, 0), (std::vector<int>{0, 2, 1}));
    EXPECT_EQ(Type(*beam, 0), "B32");
    EXPECT_EQ(Node(*beam, 2), (std::vector<float>{1, 0, 0}));

    auto acin = tst_GmeMesh(p, {{"B31", {0, 1}}});
    // The third argument names the target type for the class, in place of the B32 chosen above.
    gme_MeshOrderConvertor ac(acin.get(), cow_List<int>{0}, cow_List<cow_String>{cow_String("ACIN2D3")});
    ac.ConvertToSecondOrder();
    // This type lists the mid-side node last, not in the middle as B32 does.
    EXPECT_EQ(Row(*acin, 0, 0), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(Type(*acin, 0), "ACIN2D3");

    // First order: the acoustic interface line loses its last node.
    gme_MeshOrderConvertor back(acin.get(), cow_List<int>{0});
    back.ConvertToFirstOrder();
    // Dropping the middle entry, as the B32 order would need, would lose end node 1 and keep the
    // mid-side node.
    EXPECT_EQ(Row(*acin, 0, 0), (std::vector<int>{0, 1}));
    EXPECT_EQ(Type(*acin, 0), "B31");
    EXPECT_EQ(Vec(back.GetDeletedNodeList()), (std::vector<int>{2}));
}

TEST(GmeMeshOrderConvertor, TestSwitchesActOnlyOnExactlyOn) {
    auto mesh = tst_GmeMesh(Grid(), {{"S4R", {0, 1, 4, 3, 1, 2, 5, 4}}});
    const Snapshot before(*mesh);
    gme_MeshOrderConvertor conv(mesh.get(), cow_List<int>{0});
    setenv("ZELVAR_OUTOFMEMORY_TESTING", "ON", 1);
    setenv("ZELVAR_BADALLOC_TESTING", "ON", 1);
    // With both switches on, the out-of-memory one wins, so it hides the other.
    EXPECT_THROW(conv.ConvertToSecondOrder(), nex_OutOfMemoryException);
    // Lower case does not count as on. The first switch is now off, which lets the second one
    // show.
    setenv("ZELVAR_OUTOFMEMORY_TESTING", "on", 1);
    EXPECT_THROW(conv.ConvertToSecondOrder(), std::bad_alloc);
    // Two failed attempts have left the mesh as it was, and the same convertor can still be used
    // below.
    EXPECT_EQ(Snapshot(*mesh), before);
    // Guards against a comparison of the first two letters only.
    setenv("ZELVAR_BADALLOC_TESTING", "ONE", 1);
    conv.ConvertToSecondOrder();
    // The environment belongs to the whole process, so a switch left set would reach the tests
    // that run later.
    unsetenv("ZELVAR_OUTOFMEMORY_TESTING");
    unsetenv("ZELVAR_BADALLOC_TESTING");
    EXPECT_EQ(Type(*mesh, 0), "S8R");
}

TEST(GmeMeshOrderConvertor, MixedClassesFailAndChangeNothing) {
    auto mesh = tst_GmeMesh(Grid(), {{"S8R", {0, 1, 4, 3, 0, 0, 0, 0}}, {"GK3D6L", {1, 1, 2, 4, 4, 5}}});
    const Snapshot before(*mesh);
    gme_MeshOrderConvertor conv(mesh.get(), cow_List<int>{0, 1});
    // Both types convert to first order on their own in other tests; what is refused is a regular
    // and a gasket class in one list.
    ExpectFailure([&] { conv.ConvertToFirstOrder(); }, "gme_MeshOrderConvError");
    EXPECT_EQ(Snapshot(*mesh), before);
}

// The unit cube as one twenty-node hexahedron.
std::vector<float> Hex20() {
    std::vector<float> p = tst_UnitCube();
    // The order fixes the numbers: nodes 8 to 11 on the bottom edges, 12 to 15 on the top, 16 to
    // 19 on the vertical ones. The gasket test relies on this.
    const int mids[12][2] = {{0, 1}, {1, 2}, {2, 3}, {0, 3}, {4, 5}, {5, 6}, {6, 7}, {4, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    for (const auto& m : mids)
        for (int d = 0; d < 3; ++d) p.push_back((p[static_cast<std::size_t>(3 * m[0] + d)] + p[static_cast<std::size_t>(3 * m[1] + d)]) / 2);
    return p;
}
std::vector<int> Iota(int n) {
    std::vector<int> v;
    for (int i = 0; i < n; ++i) v.push_back(i);
    return v;
}

TEST(GmeGasketConversion, FirstOrderClasses) {
    auto hex = tst_GmeMesh(tst_UnitCube(), {{"C3D8R", Iota(8)}});
    gme_MeshOrderConvertor h(hex.get(), cow_List<int>{0});
    h.ConvertRegularToGasket(false);
    EXPECT_EQ(Type(*hex, 0), "GK3D8");
    // The hexahedron changes its type only: same row and no node added or deleted.
    EXPECT_EQ(Row(*hex, 0, 0), Iota(8));
    EXPECT_EQ(hex->GetNumNodes(), 8u);
    EXPECT_EQ(h.NumNodesAdded() + h.NumNodesDeleted(), 0);

    auto quad = tst_GmeMesh(Grid(), {{"S4R", {0, 1, 4, 3}}});
    gme_MeshOrderConvertor q(quad.get(), cow_List<int>{0});
    q.ConvertRegularToGasket(false);
    EXPECT_EQ(Type(*quad, 0), "GK3D4L");
    // The regular row runs round the element, 0, 1, 4, 3. The gasket row lists both faces in the
    // same direction, 0-1 and 3-4, so the last two entries swap.
    EXPECT_EQ(Row(*quad, 0, 0), (std::vector<int>{0, 1, 3, 4}));
    gme_MeshOrderConvertor back(quad.get(), cow_List<int>{0});
    back.ConvertGasketToRegular(false);
    EXPECT_EQ(Type(*quad, 0), "S4R");
    EXPECT_EQ(Row(*quad, 0, 0), (std::vector<int>{0, 1, 4, 3}));
}

TEST(GmeGasketConversion, SecondOrderHexahedron) {
    auto mesh = tst_GmeMesh(Hex20(), {{"C3D20R", Iota(20)}});
    gme_MeshOrderConvertor conv(mesh.get(), cow_List<int>{0});
    conv.ConvertRegularToGasket(true);
    EXPECT_EQ(Type(*mesh, 0), "GK3D18");
    // The mid-side nodes of the vertical edges go, as this gasket has none through its thickness.
    // Two face nodes come in: 20 - 4 + 2 = 18.
    EXPECT_EQ(Vec(conv.GetDeletedNodeList()), (std::vector<int>{16, 17, 18, 19}));
    ASSERT_EQ(mesh->GetNumNodes(), 18u);
    // Old nodes 0..15 keep their numbers; the face nodes come next.
    EXPECT_EQ(Row(*mesh, 0, 0), (std::vector<int>{0, 1, 2, 3, 8, 9, 10, 11, 4, 5, 6, 7, 12, 13, 14, 15, 16, 17}));
    // The face nodes lie at the centres of the bottom and the top face.
    EXPECT_EQ(Node(*mesh, 16), (std::vector<float>{0.5f, 0.5f, 0}));
    EXPECT_EQ(Node(*mesh, 17), (std::vector<float>{0.5f, 0.5f, 1}));
    EXPECT_EQ(conv.FaceNodes().Size(), 2);

    gme_MeshOrderConvertor back(mesh.get(), cow_List<int>{0});
    back.ConvertGasketToRegular(true);
    EXPECT_EQ(Type(*mesh, 0), "C3D20R");
    EXPECT_EQ(Vec(back.GetDeletedNodeList()), (std::vector<int>{16, 17}));
    ASSERT_EQ(mesh->GetNumNodes(), 20u);
    const std::vector<int> row = Row(*mesh, 0, 0);
    // The gasket row had the bottom mid-side nodes ahead of the top corners; the way back must
    // restore the regular order.
    EXPECT_EQ(std::vector<int>(row.begin(), row.begin() + 16), Iota(16));
    const int vertical[4][2] = {{0, 4}, {1, 5}, {2, 6}, {3, 7}};
    for (int k = 0; k < 4; ++k) {
        const std::vector<float> a = Node(*mesh, static_cast<unsigned>(vertical[k][0]));
        const std::vector<float> b = Node(*mesh, static_cast<unsigned>(vertical[k][1]));
        // Found through the row, not by a fixed number: entry 16 + k must lie halfway between
        // corners k and k + 4.
        EXPECT_EQ(Node(*mesh, static_cast<unsigned>(row[static_cast<std::size_t>(16 + k)])),
                  (std::vector<float>{(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2}));
    }
    ExpectLiveConnectivity(*mesh);
}

TEST(GmeGasketConversion, RefusedClassesChangeNothing) {
    // A twenty-node hexahedron and a ten-node tetrahedron: the tetrahedron has no gasket form.
    std::vector<float> p = Hex20();
    // Nodes 20 to 29: four corners, then the six mid-side nodes of the tetrahedron.
    p.insert(p.end(), {5, 0, 0, 6, 0, 0, 5, 1, 0, 5, 0, 1, 5.5f, 0, 0, 5.5f, 0.5f, 0, 5, 0.5f, 0, 5, 0, 0.5f,
                       5.5f, 0, 0.5f, 5, 0.5f, 0.5f});
    std::vector<int> tet;
    for (int i = 20; i < 30; ++i) tet.push_back(i);
    auto mesh = tst_GmeMesh(p, {{"C3D20R", Iota(20)}, {"C3D10M", tet}});
    const Snapshot before(*mesh);
    gme_MeshOrderConvertor both(mesh.get(), cow_List<int>{0, 1});
    // The hexahedron, listed first, could be converted alone. The refusal of the second class must
    // still leave it unchanged.
    ExpectFailure([&] { both.ConvertRegularToGasket(true); }, "gme_MeshOrderConvGasketError");
    EXPECT_EQ(Snapshot(*mesh), before);
    gme_MeshOrderConvertor tetOnly(mesh.get(), cow_List<int>{1});
    ExpectFailure([&] { tetOnly.ConvertRegularToGasket(true); }, "gme_MeshOrderConvGasketError");

    auto hex = tst_GmeMesh(tst_UnitCube(), {{"C3D8R", Iota(8)}});
    gme_MeshOrderConvertor regular(hex.get(), cow_List<int>{0});
    ExpectFailure([&] { regular.ConvertGasketToRegular(false); }, "gme_MeshOrderConvGasketError");
    gme_MeshOrderConvertor gasketIn(hex.get(), cow_List<int>{0});
    gasketIn.ConvertRegularToGasket(false);
    gme_MeshOrderConvertor twice(hex.get(), cow_List<int>{0});
    // Asking for a gasket from a class that already is one has a message of its own.
    ExpectFailure([&] { twice.ConvertRegularToGasket(false); }, "gme_MeshOrderConvGasketError2");

    auto beam = tst_GmeMesh({0, 0, 0, 1, 0, 0}, {{"B31", {0, 1}}});
    const Snapshot beamBefore(*beam);
    gme_MeshOrderConvertor line(beam.get(), cow_List<int>{0});
    // A beam is passed over without an error, whereas the regular hexahedron above is refused.
    line.ConvertGasketToRegular(false);
    EXPECT_EQ(Snapshot(*beam), beamBefore);
}

TEST(GmeGasketConversion, OrderConversionOfGasketClasses) {
    // A first-order quadrilateral gasket to second order and back.
    auto mesh = tst_GmeMesh(Grid(), {{"GK3D4L", {0, 1, 3, 4}}});
    gme_MeshOrderConvertor up(mesh.get(), cow_List<int>{0});
    up.ConvertToSecondOrder();
    EXPECT_EQ(Type(*mesh, 0), "GK3D6L");
    ASSERT_EQ(mesh->GetNumNodes(), 8u);  // two of the four new mid-side nodes are thickness nodes
    // Nodes 6 and 7 stand in the middle of the two faces 0-1 and 3-4. The edges 1-4 and 3-0 run
    // through the thickness and get no node in the row.
    EXPECT_EQ(Row(*mesh, 0, 0), (std::vector<int>{0, 6, 1, 3, 7, 4}));
    EXPECT_EQ(Node(*mesh, 6), (std::vector<float>{0.5f, 0, 0}));
    gme_MeshOrderConvertor down(mesh.get(), cow_List<int>{0});
    down.ConvertToFirstOrder();
    EXPECT_EQ(Type(*mesh, 0), "GK3D4L");
    EXPECT_EQ(Row(*mesh, 0, 0), (std::vector<int>{0, 1, 3, 4}));
    // Back to the six nodes of the grid, so the thickness nodes needed on the way leave nothing
    // behind.
    EXPECT_EQ(mesh->GetNumNodes(), 6u);
    // The two thickness nodes made on the way down are not old nodes of the mesh.
    EXPECT_EQ(Vec(down.GetDeletedNodeList()), (std::vector<int>{6, 7}));
}

}  // namespace

}  // namespace CAE_TEST_FILE
