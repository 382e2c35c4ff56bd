// Layers offset from element faces into the same mesh.
#include <gtest/gtest.h>

#include <vector>

#include "app/bme/bme_FEMList.h"
#include "app/bme/bme_Mesh.h"
#include "gme/impl/gme_DefaultElemTypes.h"
#include "gme/impl/gme_SweepMeshOffset.h"
#include "gme_TestMeshes.h"

namespace CAE_TEST_FILE {

namespace {

// Runs gme_SweepMeshOffset on small meshes and checks the layers it adds to the same mesh. Offset
// marks faces in a list, builds the tool on mesh and list and runs it; the tests then read the
// changed mesh back. The expected values rest on new nodes following the old ones, on new element
// classes coming after the existing ones, and on the change counter rising by one for a successful
// run. Shared layers start on the face's own nodes, unshared ones on new nodes. Input that cannot
// be offset must return false and leave the mesh as it was.
std::unique_ptr<gme_Mesh> Square(const char* type = "S4") {
    return tst_GmeMesh({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, {{type, {0, 1, 2, 3}}});
}

// Face codes advance by eight per element: 0 is a face of element 0 and 8 one of element 1. The
// initial offset is fixed at 0 here, so a test that needs a gap builds the tool itself.
bool Offset(bme_Mesh* m, int layers, double thickness, gme_OffsetType type, gme_OffsetOrient orient, bool share,
            const std::vector<unsigned>& faceCodes = {0}) {
    bme_FEMFaceList faces(m);
    for (unsigned c : faceCodes) faces.Set(c);
    // The tool gets the address of the local list, so the run has to finish before this function
    // returns.
    gme_SweepMeshOffset off(m, &faces, layers, thickness, 0.0, type, orient, share, false);
    return off.GenerateOffsetMesh();
}

// Heights in mesh order from the given index to the end. Passing the node count from before the
// offset picks out just the added nodes.
std::vector<float> NewZ(const bme_Mesh& m, unsigned from) {
    std::vector<float> z;
    for (unsigned i = from; i < m.GetNumNodes(); ++i) z.push_back(m.GetNodeData().Coord(i)[2]);
    return z;
}

std::vector<int> Row(const bme_ElementClass* c, unsigned i) {
    const int* r = c->GetElemConnectivity(i);
    return std::vector<int>(r, r + c->NumNodesPerElem());
}

TEST(gme_SweepMeshOffset, OneQuadFaceTable) {
    // A solid with 2 layers needs 3 levels of nodes, 2.0 / 2 = 1 apart. A shell layer lies on a
    // single level, so 3 shells over 2.0 have 2 gaps, again 1 each. Sharing drops the first level,
    // since the face's nodes serve for it, and centring starts at -1, half the thickness below the
    // face. With thickness 0 and sharing, no node is added.
    struct Case {
        const char* what;
        gme_OffsetType type;
        gme_OffsetOrient orient;
        bool share;
        int layers;
        double thickness;
        std::vector<float> z;  // of the new nodes, layer by layer (four per layer)
        std::vector<std::string> classes;
    } cases[] = {
        {"solid", gme_OFFSET_SOLID, gme_OFFSET_ALONG, false, 2, 2.0, {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2}, {"C3D8R", "C3D8R"}},
        {"solid shared", gme_OFFSET_SOLID, gme_OFFSET_ALONG, true, 2, 2.0, {1, 1, 1, 1, 2, 2, 2, 2}, {"C3D8R", "C3D8R"}},
        {"centred", gme_OFFSET_SOLID, gme_OFFSET_CENTRED, false, 2, 2.0, {-1, -1, -1, -1, 0, 0, 0, 0, 1, 1, 1, 1}, {"C3D8R", "C3D8R"}},
        {"against", gme_OFFSET_SOLID, gme_OFFSET_AGAINST, true, 2, 2.0, {-1, -1, -1, -1, -2, -2, -2, -2}, {"C3D8R", "C3D8R"}},
        {"shell", gme_OFFSET_SHELL, gme_OFFSET_ALONG, false, 3, 2.0, {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2}, {"S4", "S4", "S4"}},
        {"shell shared", gme_OFFSET_SHELL, gme_OFFSET_ALONG, true, 3, 2.0, {1, 1, 1, 1, 2, 2, 2, 2}, {"S4", "S4", "S4"}},
        {"shell flat", gme_OFFSET_SHELL, gme_OFFSET_ALONG, true, 3, 0.0, {}, {"S4", "S4", "S4"}},
    };
    for (const Case& c : cases) {
        auto m = Square();
        const unsigned counter = m->GetChangeCounter();
        ASSERT_TRUE(Offset(m.get(), c.layers, c.thickness, c.type, c.orient, c.share)) << c.what;
        // Plain equality works because these heights are small whole numbers, which floats hold
        // exactly.
        EXPECT_EQ(NewZ(*m, 4), c.z) << c.what;
        // One step for the whole operation, however many nodes and classes it adds.
        EXPECT_EQ(m->GetChangeCounter(), counter + 1);
        const bme_ElementData& ed = m->GetElementData();
        ASSERT_EQ(ed.GetNumClasses(), 1 + c.classes.size()) << c.what;
        for (unsigned k = 0; k < c.classes.size(); ++k) {
            const bme_ElementClass* cls = ed.GetClass(1 + k);
            EXPECT_EQ(cls->GetNumElems(), 1u);
            EXPECT_STREQ(cls->GetElemType().c_str(), c.classes[k].c_str()) << c.what;
            if (c.type == gme_OFFSET_SOLID) {
                EXPECT_FALSE(gme_ElementIsInverted(cls->GetShape(), m->GetNodeData(), cls->GetElemConnectivity(0)))
                    << c.what;
            }
        }
        const std::vector<int> first = Row(ed.GetClass(1), 0);
        // A solid swept against the normal has its nodes permuted, so its first four need not be
        // the face's nodes in order; the next test covers that case.
        if (c.type == gme_OFFSET_SOLID && c.share && c.orient != gme_OFFSET_AGAINST) {
            EXPECT_EQ(std::vector<int>(first.begin(), first.begin() + 4), std::vector<int>({0, 1, 2, 3}));
        }
        if (c.type == gme_OFFSET_SHELL && c.share) {
            EXPECT_EQ(first, std::vector<int>({0, 1, 2, 3}));
            // With no thickness the three shells lie on top of each other on the square's own
            // nodes. Otherwise the second shell takes the first new nodes, 4 to 7.
            if (c.thickness == 0.0) {
                for (unsigned k = 1; k < 4; ++k) EXPECT_EQ(Row(ed.GetClass(k), 0), std::vector<int>({0, 1, 2, 3}));
            } else {
                EXPECT_EQ(Row(ed.GetClass(2), 0), std::vector<int>({4, 5, 6, 7}));
            }
        }
    }
}

TEST(gme_SweepMeshOffset, AgainstTheNormalInvertsSolidsOnly) {
    for (gme_OffsetType type : {gme_OFFSET_SOLID, gme_OFFSET_SHELL}) {
        auto along = Square(), against = Square();
        ASSERT_TRUE(Offset(along.get(), 1, 1.0, type, gme_OFFSET_ALONG, true));
        ASSERT_TRUE(Offset(against.get(), 1, 1.0, type, gme_OFFSET_AGAINST, true));
        const bme_ElementClass* a = along->GetElementData().GetClass(1);
        const bme_ElementClass* b = against->GetElementData().GetClass(1);
        // Both runs start from equal meshes and number their new nodes alike, so the rows can be
        // compared entry by entry.
        const std::vector<int> ra = Row(a, 0), rb = Row(b, 0);
        if (type == gme_OFFSET_SHELL) {
            EXPECT_EQ(ra, rb);
        } else {
            // Swept to the other side, the same node order would turn the solid inside out. The
            // expected row is therefore the upward one rearranged by the shape's inversion
            // permutation, while a shell keeps its order.
            const int* perm = a->GetShape()->InversionPermutation();
            for (unsigned i = 0; i < ra.size(); ++i) EXPECT_EQ(rb[i], ra[static_cast<unsigned>(perm[i])]);
        }
    }
}

TEST(gme_SweepMeshOffset, InternalFacesInsertLayersIntoASolid) {
    // Two hexahedra stacked along z; the face between them (top of element 0) is offset.
    std::vector<float> xyz = tst_UnitCube();
    // Adds nodes 8 to 11 at z = 2 above nodes 0 to 3. The braces copy the three floats before
    // insert runs, so growing the vector cannot spoil values read from it.
    for (float z : {2.0f})
        for (int i = 0; i < 4; ++i) xyz.insert(xyz.end(), {xyz[3 * i], xyz[3 * i + 1], z});
    // The two elements meet at nodes 4 to 7, which is where the offset has to part them.
    auto m = tst_GmeMesh(xyz, {{"C3D8R", {0, 1, 2, 3, 4, 5, 6, 7, 4, 5, 6, 7, 8, 9, 10, 11}}});
    // Labels are the node index plus 11, so they end at 22 and the first new node, index 12, is
    // expected to get 23.
    const std::vector<int> labels = {11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22};
    m->GetNodeDataToModify().SetUserNodeLabels(labels.data(), 12);
    // A value set on the source class so that it can be looked for on the new classes below.
    bme_ElemCtrlParams params;
    params.SetReal(0, 0.25);
    m->GetElementDataToModify().GetClassToModify(0)->SetElemControlParams(params);
    // The face of element 0 whose nodes are 4..7.
    const shp_Topology* hex = m->GetElementData().GetClass(0)->GetShape();
    // The face number depends on the shape's own numbering, so it is searched for: in element 0
    // the nodes from 4 up are the upper four.
    int top = -1;
    for (int f = 0; f < hex->GetNumFaces(); ++f) {
        int nodes[shp_Topology::kMaxNodes];
        hex->FaceConnectivity(m->GetElementData().GetClass(0)->GetElemConnectivity(0), f, nodes);
        if (nodes[0] >= 4 && nodes[1] >= 4 && nodes[2] >= 4 && nodes[3] >= 4) top = f;
    }
    // Without a match top would still be -1, and the cast below would make it a huge face code.
    ASSERT_GE(top, 0);
    const unsigned counter = m->GetChangeCounter();
    // Two layers in 0.5 put nodes 12 to 15 at z = 1.25 and 16 to 19 at z = 1.5, which makes 20
    // nodes. The far element shrinks to the space from 1.5 to 2, so a thickness of 1 would flatten
    // it and more would invert it.
    ASSERT_TRUE(Offset(m.get(), 2, 0.5, gme_OFFSET_SOLID, gme_OFFSET_ALONG, true, {static_cast<unsigned>(top)}));
    EXPECT_EQ(m->GetChangeCounter(), counter + 1);
    const bme_ElementData& ed = m->GetElementData();
    ASSERT_EQ(ed.GetNumClasses(), 3u);
    EXPECT_EQ(m->GetNumNodes(), 20u);
    // The near element keeps the surface nodes; the far one uses the last layer (16..19).
    EXPECT_EQ(Row(ed.GetClass(0), 0), std::vector<int>({0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(Row(ed.GetClass(0), 1), std::vector<int>({16, 17, 18, 19, 8, 9, 10, 11}));
    for (unsigned c = 1; c < 3; ++c) {
        const bme_ElementClass* cls = ed.GetClass(c);
        EXPECT_STREQ(cls->GetElemType().c_str(), "C3D8R");
        EXPECT_TRUE(cls->GetElemControlParams() == params);
        EXPECT_EQ(cls->GetLabel(0), static_cast<int>(2 + c));  // 3 and 4 follow labels 1 and 2
    }
    for (unsigned e = 0; e < ed.GetNumElems(); ++e) EXPECT_FALSE(gme_ElementIsInverted(m.get(), static_cast<int>(e)));
    // Node labels stay, the new nodes continue after them.
    ASSERT_TRUE(m->GetNodeData().HasUserNodeLabels());
    EXPECT_EQ(m->GetNodeData().NodeLabelFromIndex(11), 22);
    EXPECT_EQ(m->GetNodeData().NodeLabelFromIndex(12), 23);
}

TEST(gme_SweepMeshOffset, QuadraticFacesMakeQuadraticSolids) {
    auto m = tst_GmeMesh({0, 0, 0, 2, 0, 0, 2, 2, 0, 0, 2, 0, 1, 0, 0, 2, 1, 0, 1, 2, 0, 0, 1, 0},
                         {{"S8R", {0, 1, 2, 3, 4, 5, 6, 7}}});
    ASSERT_TRUE(Offset(m.get(), 2, 1.0, gme_OFFSET_SOLID, gme_OFFSET_ALONG, false));
    // Three node layers of eight, then the mid-layer corner nodes of two layers.
    EXPECT_EQ(m->GetNumNodes(), 8u + 3u * 8u + 2u * 4u);
    // A layer is 0.5 thick, so the halfway levels are 0.25 and 0.75. They need just four nodes: a
    // 20-node hexahedron has 8 on its lower face, 8 on its upper face and one on each of the 4
    // edges between.
    const std::vector<float> z = NewZ(*m, 8u + 3u * 8u);
    EXPECT_EQ(z, std::vector<float>({0.25f, 0.25f, 0.25f, 0.25f, 0.75f, 0.75f, 0.75f, 0.75f}));
    for (unsigned c = 1; c < 3; ++c) {
        const bme_ElementClass* cls = m->GetElementData().GetClass(c);
        EXPECT_STREQ(cls->GetElemType().c_str(), "C3D20R");
        EXPECT_FALSE(gme_ElementIsInverted(cls->GetShape(), m->GetNodeData(), cls->GetElemConnectivity(0)));
    }
}

TEST(gme_SweepMeshOffset, InitialOffsetOpensAGapUnlessShared) {
    for (bool share : {false, true}) {
        auto m = Square();
        bme_FEMFaceList faces(m.get());
        faces.Set(0);
        // Unshared, the layer runs from 0.5 to 1.5. A shared one starts on the face itself, so the
        // initial offset of 0.5 does not apply and its top is at 1.
        gme_SweepMeshOffset off(m.get(), &faces, 1, 1.0, 0.5, gme_OFFSET_SOLID, gme_OFFSET_ALONG, share, false);
        ASSERT_TRUE(off.GenerateOffsetMesh());
        EXPECT_EQ(NewZ(*m, 4), share ? std::vector<float>({1, 1, 1, 1})
                                     : std::vector<float>({0.5f, 0.5f, 0.5f, 0.5f, 1.5f, 1.5f, 1.5f, 1.5f}));
    }
}

TEST(gme_SweepMeshOffset, DefaultsWhenFaceClassesDisagree) {
    auto m = tst_GmeMesh({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 2, 0, 0, 2, 1, 0},
                         {{"S4", {0, 1, 2, 3}}, {"S4R5", {1, 4, 5, 2}}});
    // The faces come from an S4 and an S4R5 class, so neither type is carried over and the layer
    // gets S4R. Both faces go into one class of two elements, after the two existing classes.
    ASSERT_TRUE(Offset(m.get(), 1, 1.0, gme_OFFSET_SHELL, gme_OFFSET_ALONG, false, {0, 8}));
    ASSERT_EQ(m->GetElementData().GetNumClasses(), 3u);
    EXPECT_STREQ(m->GetElementData().GetClass(2)->GetElemType().c_str(), "S4R");
    EXPECT_EQ(m->GetElementData().GetClass(2)->GetNumElems(), 2u);
}

TEST(gme_SweepMeshOffset, UnsupportedInputLeavesTheMeshAlone) {
    // A line element has no face to offset, and 0 or -1 layers leave nothing to build.
    auto line = tst_GmeMesh({0, 0, 0, 1, 0, 0}, {{"B31", {0, 1}}});
    auto quad = Square();
    struct Case {
        bme_Mesh* mesh;
        int layers;
    } cases[] = {{line.get(), 2}, {quad.get(), 0}, {quad.get(), -1}};
    for (const Case& c : cases) {
        // Read again for each case, because the quadrilateral mesh serves two of them.
        const unsigned counter = c.mesh->GetChangeCounter(), nodes = c.mesh->GetNumNodes(),
                       elems = c.mesh->GetNumElems();
        EXPECT_FALSE(Offset(c.mesh, c.layers, 1.0, gme_OFFSET_SOLID, gme_OFFSET_ALONG, false));
        EXPECT_EQ(c.mesh->GetChangeCounter(), counter);
        EXPECT_EQ(c.mesh->GetNumNodes(), nodes);
        EXPECT_EQ(c.mesh->GetNumElems(), elems);
    }
}

}  // namespace

}  // namespace CAE_TEST_FILE
