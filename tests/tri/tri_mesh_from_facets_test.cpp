// A mesh record from the facets of a model's faces and wire coedges.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fixtures/gml_plain_model.h"
#include "app/bme/bme_ElementClass.h"
#include "app/bme/bme_ElementData.h"
#include "app/bme/bme_Mesh.h"
#include "app/bme/bme_NodeData.h"
#include "app/mem/mem_Alloc.h"
#include "cae/impl/CAE_Module.h"
#include "cax/impl/cax_DisplayMesh.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "tri/impl/tri_MeshFromFacets.h"
#include "tri_bodies.h"

namespace CAE_TEST_FILE {

namespace {

using CompList = gml_GeometricModel::CompList;

const auto ModelOf = gml_fixtures::PlainModelOf;

// A display mesh of the given points (x, y, z each) and triangles.
cax_DisplayMesh* Facets(const std::vector<float>& xyz, const std::vector<int>& triangles) {
    // The storage comes from mem_Malloc, so no constructor runs. cax_DisplayMesh_Init must come
    // before any node or element is set, since it is what receives the counts.
    auto* m = static_cast<cax_DisplayMesh*>(mem_Malloc(sizeof(cax_DisplayMesh)));
    // Integer division drops an incomplete trailing triple. Nine floats give three nodes, and an
    // empty triangle list gives t = 0, the form used for wires.
    const int n = static_cast<int>(xyz.size() / 3), t = static_cast<int>(triangles.size() / 3);
    cax_DisplayMesh_Init(m, n, t, 0);
    for (int i = 0; i < n; ++i) {
        const double p[3] = {xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]};
        cax_DisplayMesh_SetNode(m, i, p, nullptr, nullptr);
    }
    // Corner indices count from 0 within this one mesh and are passed on unchecked, which lets a
    // test plant a bad one.
    for (int i = 0; i < t; ++i) cax_DisplayMesh_SetElement(m, i, triangles[3 * i], triangles[3 * i + 1], triangles[3 * i + 2]);
    return m;
}

std::vector<std::string> ClassNames(const bme_Mesh& mesh) {
    std::vector<std::string> names;
    const bme_ElementData& data = mesh.GetElementData();
    for (unsigned i = 0; i < data.GetNumClasses(); ++i) names.emplace_back(data.GetClass(i)->GetElemType().c_str());
    return names;
}

// The connectivity of one class as a flat list: element count times nodes per element, so a row
// takes three entries for "S3" and two for "B31".
std::vector<int> Rows(const bme_Mesh& mesh, unsigned classIndex) {
    const bme_ElementClass* c = mesh.GetElementData().GetClass(classIndex);
    return std::vector<int>(c->GetConnectivityArray(), c->GetConnectivityArray() + c->GetNumElems() * c->NumNodesPerElem());
}

std::vector<float> Coords(const bme_Mesh& mesh) {
    std::vector<float> xyz;
    for (unsigned i = 0; i < mesh.GetNumNodes(); ++i) {
        const float* p = mesh.GetNodeData().Coord(i);
        xyz.insert(xyz.end(), p, p + 3);
    }
    return xyz;
}

}  // namespace

// Hand-made facets replace whatever the model would produce, so that every coordinate and index of
// the result is known beforehand.
TEST(TriMeshFromFacets, FacesFirstThenWiresWithRunningOffsets) {
    auto model = ModelOf(tri_test::SheetAndWire());
    ASSERT_TRUE(model);
    ASSERT_EQ(model->GetComps(FACE_TYPE).length(), 2);
    CompList wires;
    model->GetWireCoedges(wires);
    ASSERT_EQ(wires.length(), 3);
    // Faces are numbered from 1, while the wire list below is indexed from 0.
    model->GetFace(1)->SetDisplayMesh(Facets({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}));
    model->GetFace(2)->SetDisplayMesh(Facets({1, 0, 0, 2, 0, 0, 2, 1, 0, 1, 1, 0}, {0, 1, 2, 0, 2, 3}));
    wires.at(0)->SetDisplayMesh(Facets({5, 5, 5, 6, 5, 5}, {}));
    wires.at(1)->SetDisplayMesh(Facets({7, 7, 7}, {}));  // a single node: no element
    wires.at(2)->SetDisplayMesh(Facets({8, 0, 0, 8, 1, 0, 8, 2, 0}, {}));

    // The caller owns the returned mesh; the model is only lent.
    std::unique_ptr<bme_Mesh> mesh(tri_MeshFromFacets::CreateMesh(model.get(), 77));
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->Tag(), 77u);
    EXPECT_EQ(mesh->GetMeshType(), bme_MESH_ORPHAN);
    EXPECT_EQ(mesh->SpaceDimension(), 3u);
    EXPECT_EQ(mesh->Transform(), nullptr);
    // Exact comparison of floats works because small whole numbers have exact float values. The
    // point (1, 0, 0) occurs in both faces and must stay twice: coincident nodes are not merged.
    EXPECT_EQ(Coords(*mesh), (std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0,             // face 1
                                                 1, 0, 0, 2, 0, 0, 2, 1, 0, 1, 1, 0,    // face 2
                                                 5, 5, 5, 6, 5, 5, 7, 7, 7,             // wires 1, 2
                                                 8, 0, 0, 8, 1, 0, 8, 2, 0}));          // wire 3
    ASSERT_EQ(ClassNames(*mesh), (std::vector<std::string>{"S3", "B31"}));
    // Face 1 takes nodes 0 to 2, so face 2's indices are raised by 3: {0, 1, 2, 0, 2, 3} becomes
    // {3, 4, 5, 3, 5, 6}.
    EXPECT_EQ(Rows(*mesh, 0), (std::vector<int>{0, 1, 2, 3, 4, 5, 3, 5, 6}));
    // The wires start at 3 + 4 = 7. Wire 1 is the beam 7-8; wire 2's single node still uses up
    // number 9, so wire 3 starts at 10 and gives 10-11 and 11-12.
    EXPECT_EQ(Rows(*mesh, 1), (std::vector<int>{7, 8, 10, 11, 11, 12}));
    EXPECT_EQ(mesh->GetNumElems(), 6u);
}

TEST(TriMeshFromFacets, KindsOfModel) {
    // Two faces sharing an edge, faceted by the faceter: two sheets, the shared edge's nodes
    // twice.
    auto sheet = ModelOf(tri_test::TwoSquareSheet());
    ASSERT_TRUE(sheet);
    int nodes = 0, triangles = 0;
    for (int i = 1; gml_FaceGI* f = sheet->GetFace(i); ++i) {
        // Asking for the facets here also gives the faces the facets that CreateMesh reads; as the
        // end of this test shows, a face without them adds nothing.
        const cax_DisplayMesh* m = f->GetFacets(false, nullptr);
        ASSERT_NE(m, nullptr);
        nodes += m->nodeCount;
        triangles += m->elementCount;
    }
    std::unique_ptr<bme_Mesh> shells(tri_MeshFromFacets::CreateMesh(sheet.get(), 1));
    EXPECT_EQ(ClassNames(*shells), (std::vector<std::string>{"S3"}));
    EXPECT_EQ(shells->GetNumNodes(), static_cast<unsigned>(nodes));
    EXPECT_EQ(shells->GetNumElems(), static_cast<unsigned>(triangles));
    int onSharedEdge = 0;
    const std::vector<float> xyz = Coords(*shells);
    for (unsigned i = 0; i < shells->GetNumNodes(); ++i)
        if (xyz[3 * i] == 1.0f && (xyz[3 * i + 1] == 0.0f || xyz[3 * i + 1] == 1.0f)) ++onSharedEdge;
    // Merged nodes would give 2 here. Nodes between the ends of the edge are not counted, so the
    // number does not depend on how finely the edge is divided.
    EXPECT_EQ(onSharedEdge, 4);  // both ends of the shared edge, once per face
    // No element uses nodes of both faces.
    const int firstFaceNodes = sheet->GetFace(1)->GetDisplayMesh()->nodeCount;
    const std::vector<int> rows = Rows(*shells, 0);
    for (std::size_t e = 0; e < rows.size(); e += 3) {
        // Face 1's nodes come first, so an index of firstFaceNodes or more belongs to face 2. The
        // first corner settles the face and the other two must agree.
        const bool second = rows[e] >= firstFaceNodes;
        EXPECT_EQ(rows[e + 1] >= firstFaceNodes, second);
        EXPECT_EQ(rows[e + 2] >= firstFaceNodes, second);
    }

    // Only wires: the only class is "B31", one beam per polyline piece.
    auto wire = ModelOf(tri_test::ThreeEdgeWire());
    ASSERT_TRUE(wire);
    CompList wires;
    wire->GetWireCoedges(wires);
    ASSERT_EQ(wires.length(), 3);
    int wireNodes = 0;
    for (int i = 0; i < wires.length(); ++i) {
        // The cast is unchecked and relies on GetWireCoedges listing nothing but coedges.
        const cax_DisplayMesh* m = static_cast<gml_CoedgeGI*>(wires.at(i))->GetFacets(false, 0);
        ASSERT_NE(m, nullptr);
        ASSERT_GE(m->nodeCount, 2);
        wireNodes += m->nodeCount;
    }
    std::unique_ptr<bme_Mesh> beams(tri_MeshFromFacets::CreateMesh(wire.get(), 2));
    EXPECT_EQ(ClassNames(*beams), (std::vector<std::string>{"B31"}));
    EXPECT_EQ(beams->GetNumNodes(), static_cast<unsigned>(wireNodes));
    // A polyline of n nodes has n - 1 pieces, so three wires have three beams fewer than nodes:
    // with 2 nodes each, 6 nodes and 3 beams.
    EXPECT_EQ(beams->GetNumElems(), static_cast<unsigned>(wireNodes - 3));

    // Neither faces nor wires: an empty mesh without classes.
    gml_GeometricModel empty;
    std::unique_ptr<bme_Mesh> none(tri_MeshFromFacets::CreateMesh(&empty, -1));
    EXPECT_EQ(none->GetNumNodes(), 0u);
    EXPECT_EQ(none->GetElementData().GetNumClasses(), 0u);
    // The tag is read back unsigned, so -1 appears as the largest unsigned value.
    EXPECT_EQ(none->Tag(), static_cast<unsigned>(-1));

    // Faces without facets count as empty.
    for (int i = 1; gml_FaceGI* f = sheet->GetFace(i); ++i) f->RemoveFacets();
    // This reuses the sheet after its facets are gone, so it has to follow the checks above that
    // read face 1's display mesh.
    std::unique_ptr<bme_Mesh> bare(tri_MeshFromFacets::CreateMesh(sheet.get(), 0));
    EXPECT_EQ(bare->GetNumNodes(), 0u);
    EXPECT_EQ(bare->GetElementData().GetNumClasses(), 0u);
}

TEST(TriMeshFromFacets, BadFacetIndexIsRefusedWithoutLeaks) {
    // A facet triangle naming a node beyond its face's nodes: the record refuses it with an
    // error; everything handed over is released (the sanitizer build checks).
    auto model = ModelOf(tri_test::TwoSquareSheet());
    ASSERT_TRUE(model);
    // Three nodes allow the indices 0 to 2; 9 is out of range even after the offset, which is 0
    // for the first face.
    model->GetFace(1)->SetDisplayMesh(Facets({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 9}));
    // With no facets on face 2, the bad triangle is the only element offered.
    model->GetFace(2)->SetDisplayMesh(nullptr);
    // The delete matters only if nothing is thrown: the test then fails without also leaking the
    // mesh.
    EXPECT_ANY_THROW(delete tri_MeshFromFacets::CreateMesh(model.get(), 0));
}

TEST(TriModule, CountersOnly) {
    int counter = 0;
    tri_initialize(counter);
    tri_initialize(counter);
    EXPECT_EQ(counter, 1);
    tri_finalize(counter);
    // The counter is 1 before both finalize calls, yet the first leaves it at 1 and the second
    // brings it to 0. The outcome therefore depends on state kept outside the argument, and each
    // initialize needs its own finalize.
    EXPECT_EQ(counter, 1);
    tri_finalize(counter);
    EXPECT_EQ(counter, 0);
}

}  // namespace CAE_TEST_FILE
