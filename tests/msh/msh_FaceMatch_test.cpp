// Node matching on shared faces: two tetrahedral meshes of the block's cell meeting on all six
// faces, numbered differently, mirrored (another element pattern), with or without coedges.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/bme/bme_ElementClass.h"
#include "app/bme/bme_ElementData.h"
#include "app/gsl/gsl_Point.h"
#include "app/uti/uti_CoordCont3D.h"
#include "fixtures/msh_grid_meshes.h"
#include "fixtures/vtp_models.h"
#include "gml/impl/gml_CellGI.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"
#include "msh/impl/msh_DiscreteCoedge.h"
#include "msh/impl/msh_DiscreteCoedgeArray.h"
#include "msh/impl/msh_DiscreteEntityAttrib.h"
#include "msh/impl/msh_DiscreteFace.h"
#include "msh/impl/msh_DiscreteFaceArray.h"
#include "msh/impl/msh_DiscreteVertex.h"
#include "msh/impl/msh_DiscreteVertexArray.h"
#include "msh/impl/msh_InterfaceList.h"
#include "msh/impl/msh_Mesh.h"
#include "msh/impl/msh_MeshMerger.h"
#include "msh/impl/msh_NodeData.h"
#include "mut/impl/mut_MesException.h"
#include "msh_merge_support.h"
#include "msh_test_support.h"

namespace CAE_TEST_FILE {

namespace {

using msh_test::BlockTest;
using U = std::vector<unsigned>;
using msh_test::At;
using msh_test::Near;
using msh_test::Reason;

// Divisions per block edge. With 2 there are 27 nodes, 5 apart, and exactly one of them, at (5, 5,
// 5), is interior; ExpectBoundaryJoined and the node counts depend on that.
constexpr int kN = 2;

// Each switch changes one property of the mesh that TetMesh builds, so a test knows exactly how
// its two inputs differ.
struct Options {
    bool reverseNumbers = false;  // node m becomes node count - 1 - m
    bool mirrorX = false;         // x -> 10 - x (the other diagonal on the y and z faces)
    // When false, the mesh has no coedge array, and faces can then be paired by list position but
    // not by the walk.
    bool coedges = true;
    bool uniform = false;         // faces typed DFUNIFORM
    bool rotateFaceLists = false; // face node lists start one place later
};

// A tetrahedral grid of the block's cell with discrete vertices, one boundary face per block
// face (element faces with codes) and, when asked, one discrete coedge per block edge.
std::unique_ptr<msh_Mesh> TetMesh(const gml_GeometricModel& block, const Options& o) {
    // The grid serves as a source of coordinates and connectivity; the mesh returned is built anew
    // from them with the requested numbering.
    msh_fixtures::GridMesh g = msh_fixtures::TetGrid(block, kN);
    const msh_Mesh& grid = *g.mesh;
    const unsigned count = grid.GetNumNodes();
    // Reversal is its own inverse: of 27 nodes, 0 becomes 26, 26 becomes 0 and 13 stays.
    // Coordinates and connectivity must both go through it, or elements would point to the wrong
    // positions.
    auto number = [&](unsigned m) { return o.reverseNumbers ? count - 1 - m : m; };
    std::vector<float> xyz(3 * count);
    for (unsigned m = 0; m < count; ++m) {
        gsl_Point p = At(grid, m);
        const unsigned k = number(m);
        // Mirroring maps the x values 0, 5, 10 onto 10, 5, 0, so the set of node positions stays
        // the same and the element pattern alone changes.
        xyz[3 * k] = static_cast<float>(o.mirrorX ? 10.0 - p.X() : p.X());
        xyz[3 * k + 1] = static_cast<float>(p.Y());
        xyz[3 * k + 2] = static_cast<float>(p.Z());
    }
    uti_CoordCont3D coords(xyz.data(), static_cast<int>(xyz.size()), 3);
    const bme_ElementClass* in = grid.GetElementData().GetClass(0);
    // Four node numbers per tetrahedron, copied because they are rewritten in the next step.
    std::vector<int> rows(in->GetConnectivityArray(), in->GetConnectivityArray() + in->GetNumElems() * 4);
    for (int& r : rows) r = static_cast<int>(number(static_cast<unsigned>(r)));
    bme_ElementClass* cls = bme_ElementClass::ConstructObject(static_cast<int>(in->GetNumElems()), "C3D4",
                                                              rows.data(), 4);
    auto mesh = std::make_unique<msh_Mesh>(0u, count, coords, 1u, &cls, nullptr);

    // Vertices are found by position, which works for any numbering. VertexAt gives null away from
    // the block corners, so those nodes get no discrete vertex.
    auto* vertices = new msh_DiscreteVertexArray();
    for (unsigned m = 0; m < count; ++m)
        if (gml_VertexGI* v = vtp_fixtures::VertexAt(block, At(*mesh, m))) vertices->Append(new msh_DiscreteVertex(m, v));
    mesh->SetDvl(vertices);

    const gml_CellGI* cell = block.GetCell(1);
    auto* faces = new msh_DiscreteFaceArray();
    const bme_ElementData& data = mesh->GetElementData();
    for (int axis = 0; axis < 3; ++axis)
        for (double level : {0.0, 10.0}) {
            // The centre of the block side, used to find its geometry face: axis 1 at level 10
            // gives (5, 10, 5).
            double c[3] = {5, 5, 5};
            c[axis] = level;
            const gml_FaceGI* face = vtp_fixtures::FaceContaining(block, gsl_Point(c[0], c[1], c[2]));
            U nodes, elements;
            std::vector<signed char> codes;
            // Neighbouring triangles share nodes; this flag puts each node into the face's list
            // once, in the order in which it is first met.
            std::vector<char> taken(count, 0);
            for (unsigned e = 0; e < data.GetNumElems(); ++e) {
                const int* conn = data.GetElemConnectivity(e);
                for (int code = 1; code <= 4; ++code) {
                    int pos[8];
                    // Fills pos with the local positions of the nodes on this element face and
                    // returns their number. The face belongs to the block side only if all of
                    // those nodes lie on the plane.
                    const int k = msh_ElementFaceNodePositions(4, code, pos);
                    bool on = k > 0;
                    for (int i = 0; i < k && on; ++i) {
                        const gsl_Point p = At(*mesh, static_cast<unsigned>(conn[pos[i]]));
                        on = std::fabs((axis == 0 ? p.X() : axis == 1 ? p.Y() : p.Z()) - level) < 1e-6;
                    }
                    if (!on) continue;
                    elements.push_back(e);
                    codes.push_back(static_cast<signed char>(code));
                    for (int i = 0; i < k; ++i) {
                        const unsigned n = static_cast<unsigned>(conn[pos[i]]);
                        if (!taken[n]) nodes.push_back(n);
                        taken[n] = 1;
                    }
                }
            }
            // Moves the first node to the end, so {a, b, c} becomes {b, c, a}. The elements and
            // their codes keep their order.
            if (o.rotateFaceLists) std::rotate(nodes.begin(), nodes.begin() + 1, nodes.end());
            auto* f = new msh_DiscreteFace(face, cell, static_cast<unsigned>(nodes.size()),
                                           static_cast<unsigned>(elements.size()), nodes.data(), elements.data(),
                                           codes.data());
            if (o.uniform) f->SetDFType(DFUNIFORM);
            faces->Append(f);
        }
    mesh->SetDfl(faces);

    if (o.coedges) {
        auto* coedges = new msh_DiscreteCoedgeArray();
        const double corners[8][3] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0},
                                      {0, 0, 10}, {10, 0, 10}, {10, 10, 10}, {0, 10, 10}};
        // Four bottom edges, four top edges, then the four uprights, as index pairs into corners.
        const int edges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6}, {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
        for (const auto& ed : edges) {
            const gsl_Point a(corners[ed[0]][0], corners[ed[0]][1], corners[ed[0]][2]);
            const gsl_Point b(corners[ed[1]][0], corners[ed[1]][1], corners[ed[1]][2]);
            const gml_CoedgeGI* coedge = vtp_fixtures::CoedgeFromTo(block, a, b);
            // The lookup depends on direction, so the opposite one is tried when the first finds
            // nothing. The start and end are then read from the coedge itself, which lists the
            // nodes along its own direction.
            if (!coedge) coedge = vtp_fixtures::CoedgeFromTo(block, b, a);
            gsl_Point s;
            coedge->StartPoint(s);
            gsl_Point t;
            coedge->EndPoint(t);
            U nodes, elements;
            // With kN = 2, u takes the values 0, 0.5 and 1, giving three nodes and the two element
            // entries 0 and 1. The nodes are again looked up by position, so reversed numbers need
            // no special handling.
            for (int k = 0; k <= kN; ++k) {
                const double u = static_cast<double>(k) / kN;
                const gsl_Point p(s.X() + u * (t.X() - s.X()), s.Y() + u * (t.Y() - s.Y()), s.Z() + u * (t.Z() - s.Z()));
                for (unsigned m = 0; m < count; ++m)
                    if (Near(At(*mesh, m), p, 1e-6)) nodes.push_back(m);
                if (k < kN) elements.push_back(static_cast<unsigned>(k));
            }
            coedges->Append(new msh_DiscreteCoedge(coedge, static_cast<unsigned>(nodes.size()),
                                                   static_cast<unsigned>(elements.size()), nodes.data(),
                                                   elements.data(), true));
        }
        mesh->SetDcel(coedges);
    }
    return mesh;
}

// Every boundary node of b meets a's node at its position; b's interior node stays apart.
void ExpectBoundaryJoined(const msh_MeshMerger& merger, const msh_Mesh& a, const msh_Mesh& b) {
    // Pairs the nodes of the two inputs by position and compares their numbers in the merged mesh.
    // Both meshes must have their regular coordinates when this runs, because a displaced node
    // finds no partner and is skipped without a failure.
    for (unsigned nb = 0; nb < b.GetNumNodes(); ++nb) {
        const gsl_Point p = At(b, nb);
        const bool inside = Near(p, gsl_Point(5, 5, 5));
        for (unsigned na = 0; na < a.GetNumNodes(); ++na) {
            if (!Near(At(a, na), p)) continue;
            if (inside)
                EXPECT_NE(merger.NodeMap(1, nb), merger.NodeMap(0, na)) << nb;
            else
                EXPECT_EQ(merger.NodeMap(1, nb), merger.NodeMap(0, na)) << nb;
        }
    }
}

using MshFaceMatch = BlockTest;

TEST_F(MshFaceMatch, DifferentlyNumberedMeshesAreJoinedOnEveryFaceWithPositionsAveraged) {
    auto a = TetMesh(*m_Block, {});
    Options o;
    o.reverseNumbers = true;
    auto b = TetMesh(*m_Block, o);
    // B's node in the middle of face x = 0 sits a little off: the plane's node is averaged.
    const unsigned mid = static_cast<unsigned>(msh_test::NodeAt(*b, gsl_Point(0, 5, 5)));
    // The node is shifted by 0.2 in y against its partner in a, so the merged position is (5.0 +
    // 5.2) / 2 = 5.1.
    b->GetNodeDataToModify().SetNodalCoord(mid, 0.0f, 5.2f, 5.0f);
    const msh_Mesh* inputs[] = {a.get(), b.get()};
    msh_MeshMerger merger(1e-3);
    std::unique_ptr<msh_Mesh> out(merger.MergeMeshes(inputs, 2, false, mut_TOP_BASED, false));
    ASSERT_TRUE(out);
    // Put back after the merge, so that the comparison by position finds this node too; the merged
    // mesh has already been built.
    b->GetNodeDataToModify().SetNodalCoord(mid, 0.0f, 5.0f, 5.0f);
    ExpectBoundaryJoined(merger, *a, *b);
    // The 26 boundary nodes are shared and each input keeps its own interior node: 27 + 27 - 26 =
    // 28.
    EXPECT_EQ(out->GetNumNodes(), a->GetNumNodes() + 1);
    EXPECT_TRUE(Near(At(*out, static_cast<unsigned>(merger.NodeMap(1, mid))), gsl_Point(0, 5.1, 5)));
    EXPECT_EQ(out->Dfl()->NumDEntities(), 12u);  // one per side of each face
    // When every face matches, the list is null, not empty.
    EXPECT_EQ(out->IncompatibleFaces(), nullptr);
    EXPECT_GT(merger.TableWidth(), 0);
}

TEST_F(MshFaceMatch, UniformFacesArePairedPlaceByPlaceWithoutCoedgesButNotFromAnotherCorner) {
    Options o;
    o.coedges = false;
    o.uniform = true;
    // Both meshes come from the same options, so their face node lists agree place by place.
    auto a = TetMesh(*m_Block, o);
    auto b = TetMesh(*m_Block, o);
    const msh_Mesh* inputs[] = {a.get(), b.get()};
    msh_MeshMerger merger(1e-3);
    std::unique_ptr<msh_Mesh> out(merger.MergeMeshes(inputs, 2, false, mut_TOP_BASED, false));
    ASSERT_TRUE(out);
    ExpectBoundaryJoined(merger, *a, *b);

    // Lists starting at another corner fail the place-by-place check; without coedges the walk
    // cannot start either, so the merge fails.
    o.rotateFaceLists = true;
    auto c = TetMesh(*m_Block, o);
    const msh_Mesh* rotated[] = {a.get(), c.get()};
    // The delete frees the result in case the merge returns one instead of throwing.
    EXPECT_THROW(delete merger.MergeMeshes(rotated, 2, false, mut_TOP_BASED, false), mut_MesException);
}

// The lists start at different nodes and the numbers are reversed, so neither place nor number
// shows which nodes belong together. Coedges are on by default and give the walk its start.
TEST_F(MshFaceMatch, UniformFacesFromAnotherCornerArePairedByTheWalk) {
    Options o;
    o.uniform = true;
    auto a = TetMesh(*m_Block, o);
    o.rotateFaceLists = true;
    o.reverseNumbers = true;
    auto b = TetMesh(*m_Block, o);
    const msh_Mesh* inputs[] = {a.get(), b.get()};
    msh_MeshMerger merger(1e-3);
    std::unique_ptr<msh_Mesh> out(merger.MergeMeshes(inputs, 2, false, mut_TOP_BASED, false));
    ASSERT_TRUE(out);
    ExpectBoundaryJoined(merger, *a, *b);
}

TEST_F(MshFaceMatch, AnotherElementPatternFailsTheMatchThenThrowsOrRecordsInterfaces) {
    auto a = TetMesh(*m_Block, {});
    Options o;
    o.mirrorX = true;
    auto b = TetMesh(*m_Block, o);
    const msh_Mesh* inputs[] = {a.get(), b.get()};
    msh_MeshMerger merger(1e-3);
    // A try block instead of EXPECT_THROW, because the text of the exception is examined as well.
    try {
        delete merger.MergeMeshes(inputs, 2, false, mut_TOP_BASED, false);
        ADD_FAILURE() << "no exception";
    } catch (const mut_MesException& e) {
        EXPECT_NE(Reason(e).find("msh_MeshMerger: incompatiblity along face detected"), std::string::npos);
    }
    // Both merges in this test work on the same geometry faces, so the failed one must not leave
    // its attributes on them.
    for (unsigned k = 0; k < a->Dfl()->NumDEntities(); ++k)
        EXPECT_EQ(msh_FindDiscreteEntityAttrib(a->Dfl()->GetDiscreteFace(k)->GFace()), nullptr);

    omu_ObjVarray<gml_GeometricComponent> none;
    // Faces are marked by component index. A marked face that fails to match is recorded as an
    // interface instead of ending the merge with an exception.
    omi_BlkBitVect interfaceFaces, tolerant;
    for (unsigned k = 0; k < a->Dfl()->NumDEntities(); ++k) interfaceFaces.Set(a->Dfl()->GetDiscreteFace(k)->GFace()->GetGCIndex());
    std::unique_ptr<msh_Mesh> out(merger.MergeMeshes(inputs, 2, none, interfaceFaces, tolerant));
    ASSERT_TRUE(out);
    ASSERT_NE(out->IncompatibleFaces(), nullptr);
    // The faces normal to y and z have the other diagonal; those normal to x still conform.
    EXPECT_EQ(out->IncompatibleFaces()->NumInterfaces(), 4u);
    // The face-centre nodes of a failed face stay apart.
    const int na = msh_test::NodeAt(*a, gsl_Point(5, 0, 5)), nb = msh_test::NodeAt(*b, gsl_Point(5, 0, 5));
    // NodeAt reports a missing node as a negative number, which must be ruled out before the cast
    // to unsigned.
    ASSERT_GE(na, 0);
    ASSERT_GE(nb, 0);
    EXPECT_NE(merger.NodeMap(0, static_cast<unsigned>(na)), merger.NodeMap(1, static_cast<unsigned>(nb)));
}

TEST_F(MshFaceMatch, AFaceInTheEntryPointsListBecomesAnInterfaceEvenWhenItConforms) {
    auto a = TetMesh(*m_Block, {});
    auto b = TetMesh(*m_Block, {});
    omu_ObjVarray<gml_GeometricComponent> listed;
    const gml_FaceGI* x0 = vtp_fixtures::FaceContaining(*m_Block, gsl_Point(0, 5, 5));
    // The list takes non-const components while the lookup returns a const face, hence the cast.
    listed.append(const_cast<gml_FaceGI*>(x0));
    const msh_Mesh* inputs[] = {a.get(), b.get()};
    msh_MeshMerger merger(1e-3);
    std::unique_ptr<msh_Mesh> out(merger.MergeMeshes(inputs, 2, listed, false));
    ASSERT_TRUE(out);
    ASSERT_NE(out->IncompatibleFaces(), nullptr);
    // The two meshes are identical, so all six faces conform and the single interface comes from
    // the listing alone. In the previous test all six faces are marked in the bit set, yet the
    // conforming ones normal to x are not counted.
    EXPECT_EQ(out->IncompatibleFaces()->NumInterfaces(), 1u);
}

}  // namespace

}  // namespace CAE_TEST_FILE
