// The refiner on real faces: surface normals, projection, curvature sizes, and refinement of the
// display meshes of a plate with a hole and of a cylinder; the QMorph mesher on a plate's plane.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "fixtures/gml_plain_model.h"
#include "app/typ/typ_DebugFlags.h"
#include "cax/impl/cax_DisplayMesh.h"
#include "gml/debug_capture.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "tri/impl/tri_MeshRefiner.h"
#include "tri/impl/tri_QMorphMesher.h"
#include "vtp/impl/vtp_Face.h"
#include "tri_bodies.h"
#include "tri_refiner_meshes.h"

namespace CAE_TEST_FILE {

namespace {

const auto ModelOf = gml_fixtures::PlainModelOf;

// The first face of the model of the given surface type.
gml_FaceGI* FaceOfType(const gml_GeometricModel& model, int type) {
    const auto& faces = model.GetComps(FACE_TYPE);
    for (int i = 0; i < faces.length(); ++i) {
        auto* face = static_cast<gml_FaceGI*>(faces.at(i));
        if (face && face->Type() == type) return face;
    }
    return nullptr;
}

// The face's display mesh as the refiner's mesh, bound to a refiner on the face; boundary
// nodes get type 1 and every node the given size (the mean side length when size <= 0).
struct OnFace {
    std::unique_ptr<btr_Mesh> mesh;
    std::unique_ptr<tri_MeshRefiner> refiner;
};
OnFace Bind(gml_FaceGI* face, bool planar, double size) {
    OnFace f;
    cax_DisplayMesh* facets = face->GetFacets(false, nullptr);
    if (!facets) return f;
    f.mesh = std::make_unique<btr_Mesh>(facets);
    f.refiner = std::make_unique<tri_MeshRefiner>();
    if (!f.refiner->Initialize(f.mesh.get(), planar, face)) {
        f.refiner.reset();
        return f;
    }
    tri_test::MarkBoundary(*f.refiner);
    if (size <= 0.0) {
        double sum = 0.0;
        int count = 0;
        for (int e = 0; e <= f.refiner->LastElement(); ++e)
            if (f.mesh->Element(e)) sum += f.mesh->AverageSideLength(e), ++count;
        size = sum / count;
    }
    for (int n = 0; n <= f.refiner->LastNode(); ++n)
        if (f.mesh->Node(n)) f.refiner->SetElemSize(n, size);
    return f;
}

}  // namespace

TEST(TriRefinerFace, SurfaceNormalsAreStoredInTheNodes) {
    auto model = ModelOf(tri_test::Sphere());
    ASSERT_TRUE(model);
    gml_FaceGI* sphere = FaceOfType(*model, 3);
    ASSERT_NE(sphere, nullptr);
    OnFace f = Bind(sphere, false, 0.5);
    ASSERT_TRUE(f.refiner);
    tri_MeshRefiner& r = *f.refiner;
    // A node the refiner makes has no normal until asked.
    int elem = 0;
    while (!f.mesh->Element(elem)) ++elem;
    const gsl_Point& a = f.mesh->ElemPoint(elem, 0);
    const gsl_Point &b = f.mesh->ElemPoint(elem, 1), &c = f.mesh->ElemPoint(elem, 2);
    const gsl_Point centroid((a.X() + b.X() + c.X()) / 3, (a.Y() + b.Y() + c.Y()) / 3, (a.Z() + b.Z() + c.Z()) / 3);
    const int node = r.InsertPoint(&centroid, elem, 0.5, false);
    auto* native = dynamic_cast<btr_NativeNode*>(r.Node(node));
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(native->SurfaceNormal(), nullptr);
    const gsl_Vector n = r.SurfaceNormalAtNode(node);
    ASSERT_NE(native->SurfaceNormal(), nullptr);
    const gsl_Vector radial(centroid.X(), centroid.Y(), centroid.Z());
    EXPECT_GT(std::fabs(n.NormalizedCopy().Dot(radial.NormalizedCopy())), 0.99);
    // Afterwards the stored value is returned, whatever the node's position.
    native->CreateSurfaceNormal(gsl_Vector(0, 0, 1));
    EXPECT_DOUBLE_EQ(r.SurfaceNormalAtNode(node).GetZ(), 1.0);

    // Without a face: the zero vector; a planar mesh leaves points as they are.
    auto plain = tri_test::Hexagon();
    EXPECT_EQ(plain->SurfaceNormalAtNode(0).Length(), 0.0);
    const gsl_Point off(0.3, 0.2, 0.7);
    gsl_Point out;
    plain->ProjectOntoFace(&off, &out, 1.0, false);
    EXPECT_EQ(out.Z(), 0.7);
}

TEST(TriRefinerFace, ConeApexHasNoNormalAndCylinderProjects) {
    auto cone = ModelOf(tri_test::Cone(false));
    ASSERT_TRUE(cone);
    gml_FaceGI* side = FaceOfType(*cone, 2);
    ASSERT_NE(side, nullptr);
    OnFace f = Bind(side, false, 0.0);
    ASSERT_TRUE(f.refiner);
    // The display node nearest the apex (0, 0, 2), taken as the apex vertex's node.
    int apex = -1;
    double nearest = 1e300;
    for (int n = 0; n <= f.refiner->LastNode(); ++n) {
        const btr_Node* node = f.mesh->Node(n);
        if (!node) continue;
        const double d = node->Coord().GetDistance(gsl_Point(0, 0, 2));
        if (d < nearest) nearest = d, apex = n;
    }
    ASSERT_LT(nearest, 1e-6);
    // The faceter's nodes come with their display normals: put vertex nodes without one there.
    std::vector<std::unique_ptr<btr_Node>> replaced;
    auto vertexNode = [&](int n) {
        replaced.emplace_back(f.mesh->Node(n));
        return f.mesh->ReplaceNode(n, new btr_NativeNode(replaced.back()->Coord(), btr_VERTEX, nullptr, -1e8, nullptr));
    };
    ASSERT_TRUE(vertexNode(apex));
    EXPECT_EQ(f.refiner->SurfaceNormalAtNode(apex).Length(), 0.0);
    // A vertex node away from the apex has a normal.
    int base = -1;
    for (int n = 0; n <= f.refiner->LastNode() && base < 0; ++n)
        if (f.mesh->Node(n) && f.mesh->Node(n)->Coord().Z() < 1e-6) base = n;
    ASSERT_GE(base, 0);
    ASSERT_TRUE(vertexNode(base));
    EXPECT_NEAR(f.refiner->SurfaceNormalAtNode(base).Length(), 1.0, 1e-9);

    auto cylinder = ModelOf(tri_test::Cone(true));
    ASSERT_TRUE(cylinder);
    gml_FaceGI* wall = FaceOfType(*cylinder, 2);
    ASSERT_NE(wall, nullptr);
    OnFace g = Bind(wall, false, 0.0);
    ASSERT_TRUE(g.refiner);
    const gsl_Point off(1.4, 0.0, 1.0);
    gsl_Point out;
    g.refiner->ProjectOntoFace(&off, &out, 0.2, false);
    EXPECT_NEAR(std::hypot(out.X(), out.Y()), 1.0, 1e-6);
    EXPECT_NEAR(out.Z(), 1.0, 1e-6);
    EXPECT_FALSE(wall->IsMultiFace());
}

TEST(TriRefinerFace, CurvatureCapsTheSizes) {
    {
        auto model = ModelOf(tri_test::Sphere());
        ASSERT_TRUE(model);
        OnFace f = Bind(FaceOfType(*model, 3), false, 5.0);
        ASSERT_TRUE(f.refiner);
        f.refiner->AdjustSizesByCurvature();
        int capped = 0;
        for (int n = 0; n <= f.refiner->LastNode(); ++n) {
            if (!f.mesh->Node(n) || !f.refiner->BackgroundMesh()->InteriorFaceOrVertexNode(n)) continue;
            EXPECT_DOUBLE_EQ(f.refiner->ElemSize(n), 2.0) << n;
            ++capped;
        }
        EXPECT_GT(capped, 0);
    }
    {
        typ_DebugFlags::SetDebugFlags(824, 1);
        auto model = ModelOf(tri_test::TorusPatch());
        ASSERT_TRUE(model);
        gml_FaceGI* torus = FaceOfType(*model, 4);
        ASSERT_NE(torus, nullptr);
        OnFace f = Bind(torus, false, 10.0);
        typ_DebugFlags::SetDebugFlags(824, 0);
        ASSERT_TRUE(f.refiner);
        DebugCapture capture;
        f.refiner->AdjustSizesByCurvature();
        bgm_TriMesh::SetDebug(0);
        EXPECT_NE(capture.Text().find("to account for varying local curvature...\n"), std::string::npos);
        // Local curvature: no size above half the tube radius's circle estimate, every one cut.
        for (int n = 0; n <= f.refiner->LastNode(); ++n) {
            if (!f.mesh->Node(n) || !f.refiner->BackgroundMesh()->InteriorFaceOrVertexNode(n)) continue;
            EXPECT_LT(f.refiner->ElemSize(n), 10.0) << n;
        }
    }
}

TEST(TriRefinerFace, RefinesRealDisplayMeshes) {
    struct Case {
        const char* name;
        cax_BODY (*body)();
        int type;
        bool planar;
    };
    const Case cases[] = {
        {"plate with a hole", tri_test::HoledPlate, 1, true},
        {"cylinder", [] { return tri_test::Cone(true); }, 2, false},
    };
    for (const Case& c : cases) {
        auto model = ModelOf(c.body());
        ASSERT_TRUE(model) << c.name;
        gml_FaceGI* face = nullptr;
        // The plate's face with the hole: the planar face with the most display nodes.
        const auto& faces = model->GetComps(FACE_TYPE);
        int most = -1;
        for (int i = 0; i < faces.length(); ++i) {
            auto* candidate = static_cast<gml_FaceGI*>(faces.at(i));
            if (!candidate || candidate->Type() != c.type) continue;
            cax_DisplayMesh* facets = candidate->GetFacets(false, nullptr);
            if (facets && facets->nodeCount > most) {
                most = facets->nodeCount;
                face = candidate;
            }
        }
        ASSERT_NE(face, nullptr) << c.name;
        OnFace f = Bind(face, c.planar, 0.0);
        ASSERT_TRUE(f.refiner) << c.name;
        ASSERT_TRUE(f.refiner->CheckMesh()) << c.name;
        // A quarter of the mean side length everywhere.
        const double size = f.refiner->ElemSize(f.refiner->ElemNode(0, 0)) / 4.0;
        f.refiner->AssignSizesToInteriorNodes(size, true);
        for (int n = 0; n <= f.refiner->LastNode(); ++n)
            if (f.mesh->Node(n)) f.refiner->SetElemSize(n, size);
        const int before = f.refiner->NumElements();
        f.refiner->MakeAllNodesOptimal(tri_DELAUNAY);
        EXPECT_TRUE(f.refiner->RefineMesh(50)) << c.name;
        f.refiner->SmoothAllInteriorNodes();
        EXPECT_TRUE(f.refiner->CheckMesh()) << c.name;
        EXPECT_GT(f.refiner->NumElements(), before) << c.name;
        std::vector<int> nodeMap(static_cast<std::size_t>(f.refiner->LastNode() + 1));
        std::vector<int> elemMap(static_cast<std::size_t>(f.refiner->LastElement() + 1));
        f.refiner->ComputeMappingsForMeshPacking(nodeMap.data(), elemMap.data());
        EXPECT_EQ(*std::max_element(elemMap.begin(), elemMap.end()), f.refiner->NumElements() - 1) << c.name;
    }
}

TEST(TriRefinerFace, VirtualFaceProjectsThroughTheChildTheSizeRuleChooses) {
    auto model = ModelOf(tri_test::TwoSquareSheet());
    ASSERT_TRUE(model);
    omu_ObjVarray<gml_FaceGI> both, one;
    const auto& faces = model->GetComps(FACE_TYPE);
    for (int i = 0; i < faces.length(); ++i) both.append(static_cast<gml_FaceGI*>(faces.at(i)));
    ASSERT_EQ(both.length(), 2);
    one.append(both.at(0));
    {
        vtp_Face single(one);
        EXPECT_FALSE(single.IsMultiFace());
    }
    vtp_Face merged(both);
    EXPECT_TRUE(merged.IsMultiFace());
    EXPECT_FALSE(both.at(0)->IsMultiFace());
    // Either rule of the size table (the containing child below 5000 elements without the flag,
    // the closest child's surface with the flag at 1500 elements or more) lands on a child.
    for (bool flag : {false, true}) {
        auto grid = tri_test::Grid(30, 30, 0.05);
        tri_MeshRefiner refiner;
        grid.refiner->BackgroundMesh()->ReleaseMesh();
        grid.refiner.reset();
        ASSERT_TRUE(refiner.Initialize(grid.mesh.get(), false, &merged));
        ASSERT_GE(refiner.NumElements(), 1500);
        gsl_Point out;
        const gsl_Point above(1.5, 0.5, 0.3);
        refiner.ProjectOntoFace(&above, &out, 0.1, flag);
        EXPECT_NEAR(out.Z(), 0.0, 1e-9) << flag;
        EXPECT_NEAR(out.X(), 1.5, 1e-9) << flag;
    }
}

// The QMorph mesher's smoothing on a plane turned along no axis: the refiner's projection keeps
// a planar face's points where they are, so the smoother must put its nodes on the plane itself;
// its angle-based passes otherwise walk nodes off it (here by over a tenth of the size).
TEST(TriRefinerFace, QMorphKeepsAPlanesNodesOnIt) {
    auto model = ModelOf(tri_test::TiltedHoledPlate());
    ASSERT_TRUE(model);
    // The face with the hole: the plane with the most display nodes.
    gml_FaceGI* face = nullptr;
    const auto& faces = model->GetComps(FACE_TYPE);
    int most = -1;
    for (int i = 0; i < faces.length(); ++i) {
        auto* candidate = static_cast<gml_FaceGI*>(faces.at(i));
        if (!candidate || candidate->Type() != 1) continue;
        cax_DisplayMesh* facets = candidate->GetFacets(false, nullptr);
        if (facets && facets->nodeCount > most) most = facets->nodeCount, face = candidate;
    }
    ASSERT_NE(face, nullptr);
    gsl_Point root;
    gsl_Vector normal;
    ASSERT_TRUE(face->GetPlaneSurfaceData(root, normal));
    normal = normal.NormalizedCopy();
    ASSERT_LT(std::fabs(normal.StoredZ()), 0.99);  // turned off the axes
    auto off = [&](const gsl_Point& p) {
        return std::fabs((p.X() - root.X()) * normal.StoredX() + (p.Y() - root.Y()) * normal.StoredY() +
                         (p.Z() - root.Z()) * normal.StoredZ());
    };

    cax_DisplayMesh* facets = face->GetFacets(false, nullptr);
    ASSERT_NE(facets, nullptr);
    auto mesh = std::make_unique<btr_Mesh>(facets);
    tri_QMorphMesher q;
    ASSERT_TRUE(q.Initialize(mesh.get(), true, face));
    tri_test::MarkBoundary(q);
    const double size = 8.0;
    for (int n = 0; n <= q.LastNode(); ++n) {
        if (!q.Node(n)) continue;
        q.SetElemSize(n, size);
        q.SetFixedNode(n, q.BackgroundMesh()->NodeType(n) != bgm_INTERIOR_NODE);
    }
    q.AssignSizesToInteriorNodes(size, true);
    q.MakeAllNodesOptimal(tri_DELAUNAY);
    ASSERT_TRUE(q.RefineMesh(50));
    q.SmoothAllInteriorNodes();
    q.QMorph(true);
    ASSERT_GT(q.NumQuads(), 20);
    ASSERT_TRUE(q.CheckMesh());
    // The free nodes; the boundary's stand where the facets' floats put them.
    double worst = 0.0;
    int free = 0;
    for (int n = 0; n <= q.LastNode(); ++n)
        if (q.Node(n) && !q.BackgroundMesh()->FixedNode(n)) worst = std::max(worst, off(q.NodeCoord(n))), ++free;
    ASSERT_GT(free, 20);
    EXPECT_LT(worst, 1e-9 * size);
}

}  // namespace CAE_TEST_FILE
