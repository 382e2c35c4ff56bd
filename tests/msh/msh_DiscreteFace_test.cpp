/*
 * Checks discrete faces, which tie a geometric face to mesh nodes and elements and hold one face
 * code per element. Boundary and Domain build faces by hand for the tests on searching, merging
 * and editing; the grid fixtures supply whole meshes for the rest. The thread through most tests
 * is that nodes, elements and codes have to stay consistent while a face is edited, renumbered or
 * has its nodes recomputed from the mesh. Arrays add lookup by face, cell and order, and drop
 * faces that a renumbering has made useless.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "app/bme/bme_ElementClass.h"
#include "app/mem/mem_Alloc.h"
#include "app/omu/omu_VaryMatrixUint.h"
#include "app/omu/omu_ValueErrorException.h"
#include "app/uti/uti_CoordCont3D.h"
#include "fixtures/msh_grid_meshes.h"
#include "fixtures/vtp_models.h"
#include "gml/impl/gml_CellGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gme/impl/gme_Mesh.h"
#include "gml/impl/gml_GeometricModel.h"
#include "msh/impl/msh_DiscreteFace.h"
#include "msh/impl/msh_DiscreteFaceArray.h"
#include "msh/impl/msh_DiscreteVertexArray.h"
#include "msh/impl/msh_Mesh.h"
#include "msh_test_support.h"

namespace CAE_TEST_FILE {

using msh_test::Elements;
using msh_test::List;
using msh_test::Map;
using msh_test::Nodes;
using U = std::vector<unsigned>;
using C = std::vector<signed char>;

namespace {

// Uses the element count as the length, since a face keeps one code per element. A face without
// codes gives an empty vector.
C Codes(const msh_DiscreteFace& f) {
    return f.ElementCodes() ? C(f.ElementCodes(), f.ElementCodes() + f.NumElements()) : C();
}

// The caller owns the result until it is appended to an array. The length of codes is not passed
// on, so it has to hold at least one entry per element. The vectors end with this call, so the
// constructor has to copy from them.
msh_DiscreteFace* Boundary(const gml_FaceGI* face, const gml_CellGI* cell, U nodes, U elements, C codes) {
    return new msh_DiscreteFace(face, cell, static_cast<unsigned>(nodes.size()), static_cast<unsigned>(elements.size()),
                                nodes.data(), elements.data(), codes.data());
}
// Passes neither cell nor codes, which is what makes the result a domain face.
msh_DiscreteFace* Domain(const gml_FaceGI* face, U nodes, U elements) {
    return new msh_DiscreteFace(face, static_cast<unsigned>(nodes.size()), static_cast<unsigned>(elements.size()),
                                nodes.data(), elements.data());
}

// Holds the block model whose faces and cell the tests refer to. The discrete faces keep plain
// pointers into it, so it has to outlive their use.
class MshDiscreteFace : public ::testing::Test {
protected:
    void SetUp() override {
        vtp_fixtures::Start();
        m_Block = vtp_fixtures::ModelOf(vtp_fixtures::BlockBody());
        // A fatal failure in SetUp keeps the test body from running with a null model.
        ASSERT_TRUE(m_Block);
    }
    const gml_FaceGI* Face(int i) const { return m_Block->GetFace(i); }
    std::unique_ptr<gml_GeometricModel> m_Block;
};

TEST(MshDiscreteFaceClassification, SeedCountsGiveTheStructuredType) {
    struct Case {
        unsigned n[4];
        msh_DFMeshType type;
    };
    // The type follows from the differences between opposite counts, third minus first and fourth
    // minus second. {4, 6, 4, 7} gives 0 and 1, quasi uniform; {4, 6, 4, 9} gives 0 and 3, a one
    // way transition; {4, 6, 5, 7} gives 1 and 1, a two way transition.
    const Case cases[] = {
        {{4, 6, 4, 6}, DFUNIFORM},
        {{4, 6, 4, 7}, DFQUASI_UNIFORM},
        {{4, 6, 5, 6}, DFQUASI_UNIFORM},
        {{4, 6, 4, 9}, DFONE_WAY_TRANSITION},
        {{2, 6, 5, 6}, DFONE_WAY_TRANSITION},
        {{4, 6, 5, 7}, DFTWO_WAY_TRANSITION},
        {{4, 7, 4, 6}, DFQUASI_UNIFORM},  // differences are signed: -1 counts too
    };
    for (const Case& c : cases) {
        msh_DiscreteFace f;
        f.SetClassification(c.n[0], c.n[1], c.n[2], c.n[3]);
        EXPECT_EQ(f.DFType(), c.type) << c.n[0] << " " << c.n[1] << " " << c.n[2] << " " << c.n[3];
        unsigned n0, n1, n2, n3;
        f.GetBndrSeeds(n0, n1, n2, n3);
        EXPECT_EQ(n3, c.n[3]);
    }
    msh_DiscreteFace fresh;
    // The counts start at 9 so that the zero sum below proves that GetBndrSeeds writes to them
    // even for a face never classified.
    unsigned n0 = 9, n1 = 9, n2 = 9, n3 = 9;
    fresh.GetBndrSeeds(n0, n1, n2, n3);
    EXPECT_EQ(fresh.DFType(), DFCOMPLEX);
    EXPECT_EQ(n0 + n1 + n2 + n3, 0u);
    EXPECT_TRUE(fresh.ElemGeomSense());
    EXPECT_THROW(msh_DFMeshType_Enum(static_cast<msh_DFMeshType>(5)), omu_ValueErrorException);
    EXPECT_EQ(msh_DFMeshType_Enum(DFONE_WAY_TRANSITION).GetString(), cow_String("DFONE_WAY_TRANSITION"));
}

TEST_F(MshDiscreteFace, FindingFacesByFlagsAndOrder) {
    const gml_CellGI* cell = m_Block->GetCell(1);
    msh_DiscreteFaceArray a;
    auto* preview = Domain(Face(1), {0}, {0});
    preview->SetPreview(true);
    // A preview face answers true here although it has no cell, yet the search for boundary faces
    // below passes over it.
    EXPECT_TRUE(preview->IsBoundary());
    a.Append(preview);
    a.Append(Domain(Face(1), {1}, {1}));
    a.Append(Boundary(Face(1), cell, {2}, {2}, {1}));
    a.Append(Boundary(Face(2), cell, {3}, {3}, {2}));
    EXPECT_EQ(a.FindDFace(Face(1), true), a[2]);   // the preview face is not a boundary face
    EXPECT_EQ(a.FindDFace(Face(1), false), a[0]);  // found before the later domain face
    // The count starts at 1 and follows array order. Face(1) has three entries at positions 0, 1
    // and 2, so the second is a[1], while 0 and 4 find nothing.
    EXPECT_EQ(a.FindNthDFace(Face(1), 2), a[1]);
    EXPECT_EQ(a.FindNthDFace(Face(1), 0), nullptr);
    EXPECT_EQ(a.FindNthDFace(Face(1), 4), nullptr);
    EXPECT_EQ(a.FindNumDFaces(Face(1)), 3u);
    EXPECT_EQ(a.FindDFace(Face(1), cell), a[2]);
    // The cast selects the overload that takes a cell. The one entry on Face(2) has a cell, so a
    // null cell does not match it.
    EXPECT_EQ(a.FindDFace(Face(2), static_cast<const gml_CellGI*>(nullptr)), nullptr);
    EXPECT_EQ(a.FindDFace(2u, 1u), a[3]);
    EXPECT_EQ(msh_DiscreteFaceArray().FindDFace(2u, 1u), nullptr);
    unsigned position = 99;
    EXPECT_EQ(a.FindDFace(Face(2), position), a[3]);
    EXPECT_EQ(position, 3u);
    EXPECT_EQ(a.FindDFace(Face(3), position), nullptr);
    // A failed search leaves position as it was, so 3 is left over from the search before. Callers
    // have to test the returned pointer and not the position.
    EXPECT_EQ(position, 3u);
    EXPECT_TRUE(a.IsCellReferenced(cell));
    // Only a[1] counts as a domain face; the preview face does not.
    EXPECT_EQ(a.NumDomainDEntities(), 1u);
}

TEST_F(MshDiscreteFace, TheSecondFaceBetweenTwoCellsOfAGrid) {
    msh_fixtures::GridMesh g = msh_fixtures::HexGrid(*m_Block, 2);
    ASSERT_EQ(g.faces->NumDEntities(), 6u);
    for (unsigned i = 0; i < 6; ++i) {
        const msh_DiscreteFace* f = g.faces->GetDiscreteFace(i);
        ASSERT_NE(f->GFace(), nullptr);
        // A side has 2 x 2 squares and therefore 3 x 3 nodes.
        EXPECT_EQ(f->NumElements(), 4u);
        EXPECT_EQ(f->NumNodes(), 9u);
    }
    // The bottom face (z = 0) lists the lower hexahedra with code 1.
    const msh_DiscreteFace* bottom = g.faces->GetDiscreteFace(4u);
    EXPECT_EQ(Elements(*bottom), U({0, 1, 2, 3}));
    EXPECT_EQ(Codes(*bottom), C({1, 1, 1, 1}));
    // A second discrete face on the same face (the other cell's side).
    g.faces->Append(new msh_DiscreteFace(*bottom));
    EXPECT_EQ(g.faces->FindNthDFace(bottom->GFace(), 2), g.faces->GetDiscreteFace(6u));
    int* map = g.faces->GetMapGCIndexToDE();
    ASSERT_NE(map, nullptr);
    // The map has room for one position per face id, and the later entry wins: 6, the appended
    // copy, and not 4, the original.
    EXPECT_EQ(map[bottom->GCId()], 6);
    // The map belongs to the caller and has to go back through mem_Free.
    mem_Free(map);
    omu_VaryMatrixUint table;
    ASSERT_TRUE(g.faces->BuildLookupTable(table));
    // Rows are addressed by face id, and ids start at 1, hence the one extra row. Unlike the map
    // above, the row of the bottom face keeps both entries.
    EXPECT_EQ(table.NumRows(), m_Block->NumberOfFaces() + 1);
    EXPECT_EQ(table.RowLength(bottom->GCId()), 2);
}

TEST_F(MshDiscreteFace, MergingBoundaryFacesTakesSharedNodesOnce) {
    const gml_CellGI* cell = m_Block->GetCell(1);
    std::unique_ptr<msh_DiscreteFace> a(Boundary(Face(1), cell, {4, 2, 7}, {0, 1}, {3, 4}));
    std::unique_ptr<msh_DiscreteFace> b(Boundary(Face(2), cell, {7, 9, 2, 1}, {5}, {6}));
    const msh_DiscreteFace* parts[2] = {a.get(), b.get()};
    msh_DiscreteFace merged(Face(3), parts, 2, 10);
    // Nodes keep the order of their first appearance. The second face brings 7, 9, 2 and 1, of
    // which 7 and 2 are already there, so only 9 and 1 are added. Elements and codes are simply
    // joined.
    EXPECT_EQ(Nodes(merged), U({4, 2, 7, 9, 1}));
    EXPECT_EQ(Elements(merged), U({0, 1, 5}));
    EXPECT_EQ(Codes(merged), C({3, 4, 6}));
    EXPECT_TRUE(merged.IsBoundary());
    EXPECT_EQ(merged.GCell(), cell);
    EXPECT_EQ(merged.GFace(), Face(3));
    EXPECT_EQ(merged.GCId(), 3);
    EXPECT_EQ(merged.DFType(), DFCOMPLEX);
}

TEST_F(MshDiscreteFace, MergedNodesDeleteABoundaryFaceButNotADomainFace) {
    msh_DiscreteFaceArray a;
    a.Append(Boundary(Face(1), m_Block->GetCell(1), {0, 1, 2}, {0}, {2}));
    a.Append(Domain(Face(2), {0, 1, 2}, {1}));
    a.Append(Domain(Face(3), {3}, {2}));  // loses its only element
    // Indices not listed in a map keep their value. Node 1 becomes 0, so the first two faces both
    // hold node 0 twice: the boundary face is deleted for it, the domain face drops the duplicate
    // and keeps {0, 2}. Element 2 is removed, which leaves the third face empty, and it goes as
    // well.
    a.RemoveAndRewireIds(Map(4, {{1, 0}}), Map(3, {{2, -1}}));
    ASSERT_EQ(a.NumDEntities(), 1u);
    EXPECT_EQ(a.GetDiscreteFace(0u)->GFace(), Face(2));
    EXPECT_EQ(Nodes(*a.GetDiscreteFace(0u)), U({0, 2}));
}

TEST_F(MshDiscreteFace, FaceCodesStayAlignedThroughEveryEdit) {
    std::unique_ptr<msh_DiscreteFace> f(Boundary(Face(1), m_Block->GetCell(1), {0, 1}, {10, 11, 12, 13}, {1, 2, 3, 4}));
    f->RemoveElement(11);
    EXPECT_EQ(Elements(*f), U({10, 12, 13}));
    EXPECT_EQ(Codes(*f), C({1, 3, 4}));
    // 99 is not in the list and is ignored; only 13 and its code 4 go.
    f->RemoveElements(List({13, 99}));
    EXPECT_EQ(Codes(*f), C({1, 3}));
    f->AppendElement(20);
    f->AppendElements(List({21, 22}));
    EXPECT_EQ(Elements(*f), U({10, 12, 20, 21, 22}));
    // Appended elements get code 0, which keeps the two lists equally long.
    EXPECT_EQ(Codes(*f), C({1, 3, 0, 0, 0}));
    // Elements 10 and 21 are dropped together with their codes 1 and 0. 12 becomes 0 and carries
    // its code 3 along, then 20 becomes 5 and 22 becomes 1. The map needs 23 entries to cover
    // index 22.
    cow_List<int> map = Map(23, {{10, -1}, {12, 0}, {20, 5}, {21, -1}, {22, 1}});
    f->RemoveAndRewireElemIds(map);
    EXPECT_EQ(Elements(*f), U({0, 5, 1}));
    EXPECT_EQ(Codes(*f), C({3, 0, 0}));
    f->RewireElemIds(Map(6, {{5, 2}}));
    EXPECT_EQ(Codes(*f), C({3, 0, 0}));

    // Codes of another length are ignored; the caller keeps its array.
    auto* wrong = static_cast<signed char*>(mem_Malloc(2));
    f->SetFaceCodes(wrong, 2);
    EXPECT_EQ(Codes(*f), C({3, 0, 0}));
    mem_Free(wrong);
    // The cast selects the overload that gives one code to all elements.
    f->SetFaceCodes(static_cast<signed char>(5));
    EXPECT_EQ(Codes(*f), C({5, 5, 5}));

    // The only element and the only node are not removed.
    std::unique_ptr<msh_DiscreteFace> single(Boundary(Face(1), nullptr, {4}, {7}, {2}));
    single->RemoveElement(7);
    single->RemoveNode(4);
    EXPECT_EQ(Elements(*single), U({7}));
    EXPECT_EQ(Nodes(*single), U({4}));
    EXPECT_EQ(Codes(*single), C({2}));
    // A short map fails before any code moves.
    EXPECT_ANY_THROW(f->RemoveAndRewireElemIds(Map(2)));
    EXPECT_EQ(Codes(*f), C({5, 5, 5}));
}

TEST_F(MshDiscreteFace, NodesFromElementFaces) {
    // One 20-node hexahedron (nodes 0 .. 19 in order) and one 5-node pyramid after it.
    std::vector<float> xyz(25 * 3, 0.0f);
    // The x coordinate equals the node index, so no two nodes coincide.
    for (int i = 0; i < 25; ++i) xyz[3 * i] = static_cast<float>(i);
    std::vector<int> hex(20), pyramid{20, 21, 22, 23, 24};
    for (int i = 0; i < 20; ++i) hex[i] = i;
    uti_CoordCont3D coords(xyz.data(), static_cast<int>(xyz.size()), 3);
    bme_ElementClass* classes[2] = {bme_ElementClass::ConstructObject(1, "C3D20", hex.data(), 20),
                                    bme_ElementClass::ConstructObject(1, "C3D5", pyramid.data(), 5)};
    gme_Mesh mesh(0u, 25u, coords, 2u, classes, bme_MESH_ORPHAN, 3u, nullptr);
    std::unique_ptr<msh_DiscreteFace> f(Boundary(Face(1), nullptr, {0}, {0}, {3}));
    f->RecomputeNodesFromElemFaces(&mesh);
    // Face 3 of the hexahedron has four corners and four mid-edge nodes. They replace the old list
    // {0} and come in ascending order, not in the order around the face.
    EXPECT_EQ(Nodes(*f), U({0, 1, 4, 5, 8, 12, 16, 17}));
    std::unique_ptr<msh_DiscreteFace> p(Boundary(Face(1), nullptr, {20}, {1}, {1}));
    p->RecomputeNodesFromElemFaces(&mesh);
    // For the pyramid no face nodes are found, and the old node 20 is cleared as well.
    EXPECT_EQ(p->NumNodes(), 0u);

    // Every face of the linear shapes has its corners, and nothing past the last code.
    int positions[8];
    // The first argument is the number of nodes of the element and the second the face code, which
    // starts at 1. Code 5 on a 4-node element and code 0 both give 0 positions.
    EXPECT_EQ(msh_ElementFaceNodePositions(6, 3, positions), 4);
    EXPECT_EQ(msh_ElementFaceNodePositions(15, 1, positions), 6);
    EXPECT_EQ(msh_ElementFaceNodePositions(10, 4, positions), 6);
    EXPECT_EQ(positions[5], 9);
    EXPECT_EQ(msh_ElementFaceNodePositions(4, 5, positions), 0);
    EXPECT_EQ(msh_ElementFaceNodePositions(8, 0, positions), 0);

    // A domain face takes the nodes of its elements; a boundary face is left alone.
    std::unique_ptr<msh_DiscreteFace> domain(Domain(Face(1), {}, {1}));
    domain->RecomputeNodesFromElements(&mesh);
    EXPECT_EQ(Nodes(*domain), U({20, 21, 22, 23, 24}));
    f->RecomputeNodesFromElements(&mesh);
    // Still the eight nodes found from the element faces, and not the twenty of the whole
    // hexahedron.
    EXPECT_EQ(f->NumNodes(), 8u);
}

TEST_F(MshDiscreteFace, GridsOfEveryShapeCarryTheirFaces) {
    msh_fixtures::GridMesh tets = msh_fixtures::TetGrid(*m_Block, 2);
    ASSERT_EQ(tets.faces->NumDEntities(), 6u);
    for (unsigned i = 0; i < 6; ++i) {
        msh_DiscreteFace* f = tets.faces->GetDiscreteFace(i);
        EXPECT_EQ(f->NumElements(), 8u);  // two triangles per grid square
        EXPECT_EQ(f->NumNodes(), 9u);
        const U before = Nodes(*f);
        f->RecomputeNodesFromElemFaces(tets.mesh.get());
        // Recomputing returns the nodes in ascending order while the grid may list them otherwise,
        // so the old list is sorted before the comparison.
        U sorted = before;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(Nodes(*f), sorted);
    }
    msh_fixtures::GridMesh quads = msh_fixtures::QuadGrid(*m_Block, 3);
    const msh_DiscreteFace* top = quads.faces->GetDiscreteFace(0u);
    EXPECT_FALSE(top->IsBoundary());
    // Three squares along each edge give 4 x 4 nodes and 3 x 3 elements.
    EXPECT_EQ(top->NumNodes(), 16u);
    EXPECT_EQ(top->NumElements(), 9u);
    // The round brackets matter: this is nine codes of value 0, whereas braces would make a list
    // of the two codes 9 and 0.
    EXPECT_EQ(Codes(*top), C(9, 0));
    EXPECT_EQ(quads.vertices->NumDEntities(), 4u);
    EXPECT_EQ(quads.faces->NumDomainDEntities(), 1u);
}

TEST_F(MshDiscreteFace, DebugListingOfTheArray) {
    msh_DiscreteFaceArray a;
    a.Append(Domain(Face(1), {1}, {2}));
    msh_test::DebugCapture capture(2);
    a.DebugPrint();
    const std::string text = capture.Text();
    const std::string head = "        Discrete Faces\n---------------------------------------\n\n";
    // The number after Face is the position in the array, 0, and not the id of the geometric face,
    // which is 1.
    EXPECT_NE(text.find(head + "Face\t0\n---------------\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Nodes on Face\n1,  \n"), std::string::npos);
}

}  // namespace

}  // namespace CAE_TEST_FILE
