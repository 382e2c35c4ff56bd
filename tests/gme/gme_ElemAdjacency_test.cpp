// Neighbour searches through the inverse connectivity: single elements, face-sharing hexahedra,
// stacks and rows, list-restricted searches, node pairs, picks and second-order gasket classes.
#include <gtest/gtest.h>

#include <vector>

#include "app/bme/bme_FEMConnect.h"
#include "app/bme/bme_FEMList.h"
#include "app/gdy/gdy_CompositeHit.h"
#include "app/omi/omi_BlkBitVect.h"
#include "gme/impl/gme_Utils.h"
#include "gme_CornerMeshes.h"

namespace CAE_TEST_FILE {

namespace {

std::unique_ptr<gme_Mesh> Cubes(int nx, int ny, int nz) {
    std::vector<tst_CornerElement> els;
    for (int k = 0; k < nz; ++k)
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i) els.push_back({"C3D8", tst_BlockCube(nx, ny, i, j, k)});
    return tst_CornerMesh(tst_BlockPoints(nx, ny, nz), els);
}

const bme_ElementClass* ClassOf(const bme_Mesh& m, unsigned e) { return m.GetElementData().GetElemClass(e); }

TEST(GmeElemAdjacency, SingleElementHasNoNeighbours) {
    auto mesh = Cubes(1, 1, 1);
    ElementFaceEdge out(0u, 0u, 0u, true);
    const ElementFaceEdge before = out;
    const bme_ElementClass* cls = nullptr;
    EXPECT_FALSE(gme_FindNgbrElemEdgeAroundEdge(mesh.get(), ElementFaceEdge(0u, 2u, 1u), out));
    EXPECT_FALSE(gme_FindNgbrElemFaceViaEdge(mesh.get(), ClassOf(*mesh, 0), ElementFaceEdge(0u, 2u, 1u), out, cls));
    EXPECT_FALSE(gme_FindNgbrElemFaceViaFace(mesh.get(), ElementFaceEdge(0u, 3u), out, cls));
    EXPECT_EQ(out, before);
    ElementFaceEdge ref(0u, 3u, 2u, true);
    EXPECT_FALSE(gme_ReplaceWithNgbrFace(mesh.get(), ref));
    EXPECT_EQ(ref, ElementFaceEdge(0u, 3u, 2u, true));
}

TEST(GmeElemAdjacency, FaceSharingHexahedraFindEachOther) {
    auto mesh = Cubes(2, 1, 1);  // element 0's face 3 (x = 1) is element 1's face 5
    ElementFaceEdge shared;
    ASSERT_TRUE(gme_FindFaceSharedWithElem(mesh.get(), 0, 1, shared));
    EXPECT_EQ(shared, ElementFaceEdge(0u, 3u));
    ASSERT_TRUE(gme_FindFaceSharedWithElem(mesh.get(), 1, 0, shared));
    EXPECT_EQ(shared, ElementFaceEdge(1u, 5u));

    const bme_ElementClass* cls = nullptr;
    ElementFaceEdge out(0u, 0u, 3u, true);
    ASSERT_TRUE(gme_FindNgbrElemFaceViaFace(mesh.get(), ElementFaceEdge(0u, 3u), out, cls));
    EXPECT_EQ(out, ElementFaceEdge(1u, 5u, 3u, true));  // edge and mark kept
    EXPECT_EQ(cls, ClassOf(*mesh, 1));

    ElementFaceEdge ref(0u, 3u, 2u, true);
    ASSERT_TRUE(gme_ReplaceWithNgbrFace(mesh.get(), ref));
    EXPECT_EQ(ref, ElementFaceEdge(1u, 5u, 2u, true));

    // The same edge in the other element, whichever of its faces the connectivity names first.
    const ElementFaceEdge edge(0u, 3u, 0u);
    ElementFaceEdge around(0u, 0u, 0u, true);
    ASSERT_TRUE(gme_FindNgbrElemEdgeAroundEdge(mesh.get(), edge, around));
    EXPECT_EQ(around.Element(), 1u);
    EXPECT_TRUE(around.Mark());
    unsigned a1, a2, b1, b2;
    gme_GetElemEdgeEndNodes(ClassOf(*mesh, 0), 0, edge, a1, a2);
    gme_GetElemEdgeEndNodes(ClassOf(*mesh, 1), 0, around, b1, b2);
    EXPECT_TRUE((a1 == b1 && a2 == b2) || (a1 == b2 && a2 == b1));

    ASSERT_TRUE(gme_FindNgbrElemFaceViaEdge(mesh.get(), ClassOf(*mesh, 0), edge, out, cls));
    EXPECT_EQ(out.Element(), 1u);
    EXPECT_FALSE(gme_FindFaceSharedWithElem(mesh.get(), 0, 7, shared));
}

TEST(GmeElemAdjacency, SideNeighboursOfStackAndRow) {
    auto stack = Cubes(1, 1, 3);
    bme_FEMFaceList faces(stack.get());
    bme_FEMElemList elems(stack.get());
    elems.Set(2);  // cleared by the call
    gme_GetElemSideNgbrs(1, stack.get(), faces, elems);
    EXPECT_TRUE(elems.IsEmpty());
    EXPECT_EQ(faces.Count(), 4u);  // the middle one's free side faces only

    auto row = Cubes(3, 1, 1);
    bme_FEMFaceList rowFaces(row.get());
    bme_FEMElemList rowElems(row.get());
    gme_GetElemSideNgbrs(1, row.get(), rowFaces, rowElems);
    EXPECT_EQ(rowElems.Count(), 2u);
    EXPECT_TRUE(rowElems.Test(0) && rowElems.Test(2));
    // Leaving out the faces towards both neighbours leaves none.
    gme_GetElemNgbrsAcrossFaces(1, 3, 5, row.get(), rowFaces, rowElems);
    EXPECT_TRUE(rowElems.IsEmpty());
}

TEST(GmeElemAdjacency, ListSearchesAcrossFaceEdges) {
    auto mesh = Cubes(2, 1, 1);
    // Another face of the same solid qualifies when it is listed.
    bme_FEMFaceList faces(mesh.get());
    faces.Set(0 * 8 + 2);
    ElementFaceEdge viaEdge, other;
    ASSERT_TRUE(gme_FindNgbrFaceInListAcrossFaceEdges(faces, ElementFaceEdge(0u, 0u), viaEdge, other));
    EXPECT_EQ(other.Element(), 0u);
    EXPECT_EQ(other.Face(), 2u);
    EXPECT_EQ(viaEdge.Element(), 0u);
    EXPECT_EQ(viaEdge.Face(), 0u);
    // The edge face 0 (0, 3, 2, 1) shares with face 2 (0, 1, 5, 4) is the one between 0 and 1.
    unsigned e1, e2;
    gme_GetElemEdgeEndNodes(ClassOf(*mesh, 0), 0, viaEdge, e1, e2);
    EXPECT_TRUE((e1 == 0 && e2 == 1) || (e1 == 1 && e2 == 0));

    // The element list search never answers with the element itself.
    bme_FEMElemList self(mesh.get());
    self.Set(0);
    EXPECT_FALSE(gme_FindNgbrElemInListAcrossFaceEdges(self, ElementFaceEdge(0u, 3u), viaEdge, other));
    bme_FEMElemList both(mesh.get());
    both.SetAll();
    ASSERT_TRUE(gme_FindNgbrElemInListAcrossFaceEdges(both, ElementFaceEdge(0u, 2u), viaEdge, other));
    EXPECT_EQ(other.Element(), 1u);

    const bme_ElementClass* cls = nullptr;
    ElementFaceEdge found;
    EXPECT_FALSE(gme_FindNgbrElemInListViaFace(ClassOf(*mesh, 0), self, ElementFaceEdge(0u, 3u), found, cls));
    ASSERT_TRUE(gme_FindNgbrElemInListViaFace(ClassOf(*mesh, 0), both, ElementFaceEdge(0u, 3u), found, cls));
    EXPECT_EQ(found, ElementFaceEdge(1u, 5u));

    bme_FEMFaceList neighbourFace(mesh.get());
    neighbourFace.Set(1 * 8 + 5);
    ASSERT_TRUE(gme_FindNgbrFaceInListViaEdge(ClassOf(*mesh, 0), neighbourFace, ElementFaceEdge(0u, 3u, 1u), found, cls));
    EXPECT_EQ(found.FaceCode(), 13u);

    // A coincident face of a listed neighbour across an edge: the face holding the first three
    // nodes of the asking face.
    const bme_FEMConnect& c = *mesh->GetInverseConnectivity();
    std::vector<ElementFaceEdge> refs(2 * c.GetCapacity() + 2);
    std::vector<const bme_ElementClass*> classes(refs.size());
    ElementFaceEdge coincident(0u, 0u, 0u, true);
    ASSERT_TRUE(gme_FindCoincidentNgbrFace(ElementFaceEdge(0u, 3u, 0u), mesh.get(), ClassOf(*mesh, 0), both,
                                           refs.data(), classes.data(), coincident));
    EXPECT_EQ(coincident.FaceCode(), 13u);
    EXPECT_TRUE(coincident.Mark());
    EXPECT_FALSE(gme_FindCoincidentNgbrFace(ElementFaceEdge(0u, 2u, 0u), mesh.get(), ClassOf(*mesh, 0), both,
                                            refs.data(), classes.data(), coincident));
}

TEST(GmeElemAdjacency, ElementsAtNodePairs) {
    auto mesh = Cubes(2, 1, 1);
    unsigned element = 99;
    ASSERT_TRUE(gme_GetElemIdFromNodes(1, 7, mesh.get(), element));  // nodes (1,0,0) and (1,1,1)
    EXPECT_EQ(element, 0u);
    EXPECT_FALSE(gme_GetElemIdFromNodes(0, 2, mesh.get(), element));
    omi_BlkBitVect bits;
    bits.Set(40);
    gme_GetElemIdsFromNodes(mesh.get(), 0, 2, bits);  // no element uses both
    gme_GetElemIdsFromNodes(mesh.get(), 1, 7, bits);
    EXPECT_TRUE(bits.Test(40));
    EXPECT_TRUE(bits.Test(0) && bits.Test(1));
    EXPECT_EQ(bits.Count(), 3);
}

TEST(GmeElemAdjacency, FacingEntityOfAPick) {
    auto mesh = Cubes(2, 1, 1);
    gdy_CompositeHitCTX ctx;
    ctx.compHitCode = gdy_COMPHIT_ELEMENT_FACES;
    int out = -5;
    EXPECT_FALSE(gme_GetFacingFaceOrEdgeIndex(mesh.get(), ctx, 0 * 8 + 0, out));  // a free face
    EXPECT_EQ(out, -5);
    EXPECT_EQ(ctx.side, gdy_SURF_NONE);
    ASSERT_TRUE(gme_GetFacingFaceOrEdgeIndex(mesh.get(), ctx, 0 * 8 + 3, out));
    EXPECT_EQ(out, 1 * 8 + 5);
    EXPECT_EQ(ctx.side, 105);

    gdy_CompositeHitCTX edgeCtx;
    edgeCtx.compHitCode = gdy_COMPHIT_ELEMENT_EDGES;
    ASSERT_TRUE(gme_GetFacingFaceOrEdgeIndex(mesh.get(), edgeCtx, 0 * 32 + 3 * 4 + 1, out));
    const ElementFaceEdge facing = ElementFaceEdge::FromEdgeCode(static_cast<std::uint32_t>(out));
    EXPECT_NE(facing.FaceCode(), 3u);
    EXPECT_EQ(edgeCtx.side, 100 + static_cast<int>(facing.Edge()));

    gdy_CompositeHitCTX nodes;
    nodes.compHitCode = gdy_COMPHIT_NODES;
    EXPECT_FALSE(gme_GetFacingFaceOrEdgeIndex(mesh.get(), nodes, 3, out));
}

TEST(GmeElemAdjacency, PickSolidAndAppendUnique) {
    auto mesh = Cubes(1, 1, 1);
    const bme_ElementClass* hex = ClassOf(*mesh, 0);
    auto shell = tst_CornerMesh(tst_BlockPoints(1, 1, 0), {{"S4R", {0, 1, 3, 2}}});
    const bme_ElementClass* quad = ClassOf(*shell, 0);
    const ElementFaceEdge refs[3] = {ElementFaceEdge(5u, 0u), ElementFaceEdge(6u, 0u), ElementFaceEdge(7u, 2u)};
    const bme_ElementClass* classes[3] = {hex, quad, hex};
    unsigned index = 9;
    ASSERT_TRUE(gme_PickSolidNgbr(ElementFaceEdge(5u, 1u), 3, refs, classes, index));
    EXPECT_EQ(index, 2u);  // element 5 is the asker, element 6 is a shell
    EXPECT_FALSE(gme_PickSolidNgbr(ElementFaceEdge(5u, 1u), 2, refs, classes, index));
    EXPECT_EQ(index, 0u);

    ElementFaceEdge arr[4];
    unsigned n = 0;
    EXPECT_TRUE(gme_AppendUniqueElemFace(arr, 3, 1, n));
    EXPECT_FALSE(gme_AppendUniqueElemFace(arr, 3, 1, n));
    EXPECT_TRUE(gme_AppendUniqueElemEdge(arr, 3, 1, 2, n));
    EXPECT_FALSE(gme_AppendUniqueElemEdge(arr, 3, 1, 2, n));
    EXPECT_EQ(n, 2u);
}

// Two second-order gasket hexahedra side by side, and the same pair of ordinary twenty-node
// hexahedra for comparison.
TEST(GmeElemAdjacency, SecondOrderGasketClassesUseTheEdgeRule) {
    for (const char* type : {"GK3D18", "C3D20"}) {
        SCOPED_TRACE(type);
        auto mesh = tst_CornerMesh(tst_BlockPoints(2, 1, 1),
                                   {{type, tst_BlockCube(2, 1, 0, 0, 0)}, {type, tst_BlockCube(2, 1, 1, 0, 0)}});
        const bool gasket = std::string(type) == "GK3D18";
        EXPECT_EQ(gme_IsSecondOrderGasketClass(ClassOf(*mesh, 0)), gasket);
        ElementFaceEdge shared;
        ASSERT_TRUE(gme_FindFaceSharedWithElem(mesh.get(), 0, 1, shared));
        EXPECT_EQ(shared, ElementFaceEdge(0u, 3u));
        bme_FEMFaceList faces(mesh.get());
        bme_FEMElemList elems(mesh.get());
        gme_GetElemNgbrsAcrossFaces(0, 0, 1, mesh.get(), faces, elems);
        EXPECT_EQ(elems.Count(), 1u);
        EXPECT_TRUE(elems.Test(1));

        const bme_FEMConnect& c = *mesh->GetInverseConnectivity();
        std::vector<ElementFaceEdge> refs(2 * c.GetCapacity() + 2), direct(refs.size());
        std::vector<const bme_ElementClass*> classes(refs.size()), directClasses(refs.size());
        unsigned count = 0, directCount = 0;
        gme_GetElemFacesViaFace(mesh.get(), ElementFaceEdge(0u, 3u), ClassOf(*mesh, 0), count, refs.data(), classes.data());
        c.GetElementsViaFace(ElementFaceEdge(0u, 3u), ClassOf(*mesh, 0), directCount, direct.data(), directClasses.data());
        ASSERT_EQ(count, 1u);
        EXPECT_EQ(refs[0].FaceCode(), 1u * 8 + 5);
        EXPECT_EQ(classes[0], ClassOf(*mesh, 1));
        ASSERT_EQ(directCount, 1u);
        if (!gasket) {
            EXPECT_EQ(refs[0], direct[0]);
        }
        // A free face has no neighbour under either rule.
        gme_GetElemFacesViaFace(mesh.get(), ElementFaceEdge(0u, 0u), ClassOf(*mesh, 0), count, refs.data(), classes.data());
        EXPECT_EQ(count, 0u);
    }
}

// Under the gasket rule a face counts as coinciding when it holds edges 0 and 1 of the asking
// face, even if the rest of it differs: a wedge's triangle over three corners of a gasket face.
TEST(GmeElemAdjacency, GasketRuleAnswersFacesHoldingBothEdges) {
    std::vector<float> xyz = tst_BlockPoints(1, 1, 1);
    xyz.insert(xyz.end(), {0, 0, -1, 0, 1, -1, 1, 1, -1});  // nodes 8, 9, 10 under 0, 3, 2
    // The wedge's top triangle (0, 3, 2) holds edges 0 (0-3) and 1 (3-2) of the cube's bottom.
    auto mesh = tst_CornerMesh(xyz, {{"GK3D18", {0, 1, 2, 3, 4, 5, 6, 7}}, {"C3D6", {8, 9, 10, 0, 3, 2}}});
    const bme_FEMConnect& c = *mesh->GetInverseConnectivity();
    std::vector<ElementFaceEdge> refs(2 * c.GetCapacity() + 2);
    std::vector<const bme_ElementClass*> classes(refs.size());
    unsigned count = 0;
    gme_GetElemFacesViaFace(mesh.get(), ElementFaceEdge(0u, 0u), ClassOf(*mesh, 0), count, refs.data(), classes.data());
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(refs[0].Element(), 1u);
    EXPECT_EQ(refs[0].Face(), 1u);
    unsigned directCount = 0;
    c.GetElementsViaFace(ElementFaceEdge(0u, 0u), ClassOf(*mesh, 0), directCount, refs.data(), classes.data());
    EXPECT_EQ(directCount, 0u);  // the corner rule needs the same four corners
}

}  // namespace

}  // namespace CAE_TEST_FILE
