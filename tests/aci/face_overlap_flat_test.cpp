// Flat interface of the overlap test of two part instances.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "aci/impl/aci_Face.h"
#include "aci/impl/aci_caxFaceOverlap.h"
#include "attrib_test_util.h"
#include "cax/impl/cax_DisplayMesh.h"
#include "cax/impl/cax_Transform.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/kernel_api.h"
#include "kernel/topology.h"
#include "app/mem/mem_Alloc.h"

namespace CAE_TEST_FILE {

namespace {

// The face of the block lying in the plane z = 10 (its top).
FACE* TopFace(BODY* block) {
    for (ENTITY* e : attrib_test::Faces(block)) {
        cax_BBox box{};
        if (aci_Face::GetBBox(e, &box) && box.maxZ - box.minZ < 0.1 && box.minZ > 9.9) return static_cast<FACE*>(e);
    }
    return nullptr;
}

struct MeshDeleter {
    void operator()(cax_DisplayMesh* m) const { cax_DisplayMesh_Delete(m); }
};
using MeshPtr = std::unique_ptr<cax_DisplayMesh, MeshDeleter>;

// A display mesh of the block's top face [x0, x0 + 10] x [0, 10] at height z, normals (0, 0, 1):
// the four corners on one edge record along the face's first coedge, with a centre node (fan of
// four triangles) or without one (two triangles, no interior node).
MeshPtr TopMesh(FACE* face, double x0, double z, bool centre) {
    auto* m = static_cast<cax_DisplayMesh*>(mem_Malloc(sizeof(cax_DisplayMesh)));
    const int nodes = centre ? 5 : 4;
    cax_DisplayMesh_Init(m, nodes, centre ? 4 : 2, 1);
    const double up[3] = {0, 0, 1};
    const double xy[5][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {5, 5}};
    for (int n = 0; n < nodes; ++n) {
        const double p[3] = {x0 + xy[n][0], xy[n][1], z};
        cax_DisplayMesh_SetNode(m, n, p, up, nullptr);
    }
    if (centre) {
        for (int t = 0; t < 4; ++t) cax_DisplayMesh_SetElement(m, t, t, (t + 1) % 4, 4);
    } else {
        cax_DisplayMesh_SetElement(m, 0, 0, 1, 2);
        cax_DisplayMesh_SetElement(m, 1, 2, 3, 0);
    }
    int* chain = cax_DisplayMesh_SetEdgeData(m, 0, 5, attrib_test::FaceCoedges(face).front());
    for (int i = 0; i < 5; ++i) chain[i] = i % 4;
    return MeshPtr(m);
}

// One instance: its faces, flip flags and meshes (null entries: no mesh) and its transform.
struct Instance {
    std::vector<ENTITY*> faces;
    std::vector<int> flips;
    std::vector<void*> meshes;
    cax_Transform placement;
    cax_ENTITY_LIST faceList() { return {faces.data(), static_cast<int>(faces.size())}; }
    cax_IntArray flipArray() { return {static_cast<int>(flips.size()), flips.data()}; }
    cax_VoidArray meshArray() { return {static_cast<int>(meshes.size()), meshes.data()}; }
};

Instance Make(std::vector<ENTITY*> faces, std::vector<void*> meshes, std::vector<int> flips = {}) {
    Instance s{std::move(faces), std::move(flips), std::move(meshes), {}};
    if (s.flips.empty()) s.flips.assign(s.faces.size(), 0);
    cax_Transform_FillIdentity(&s.placement);
    return s;
}

int Overlap(Instance& a, Instance& b) {
    cax_ENTITY_LIST fa = a.faceList(), fb = b.faceList();
    cax_IntArray ia = a.flipArray(), ib = b.flipArray();
    cax_VoidArray ma = a.meshArray(), mb = b.meshArray();
    int out = -1;
    EXPECT_EQ(cax_Face_Overlap(&fa, &ia, &ma, &a.placement, &fb, &ib, &mb, &b.placement, &out), 0);
    return out;
}

class FaceOverlapFlat : public ::testing::Test {
protected:
    static void SetUpTestSuite() { attrib_test::Start(); }
    void SetUp() override {
        near_ = kernel_fixtures::make_block(0, 10);
        far_ = kernel_fixtures::make_block(20, 30);
        ASSERT_TRUE(near_ && far_);
        // Geometry in place, so that kernel-face samples and mesh samples share one space.
        ASSERT_TRUE(api_change_body_trans(near_).ok() && api_change_body_trans(far_).ok());
        top_ = TopFace(near_);
        farTop_ = TopFace(far_);
        ASSERT_TRUE(top_ && farTop_);
        side_ = nullptr;
        for (ENTITY* e : attrib_test::Faces(near_))
            if (e != top_ && !side_) side_ = static_cast<FACE*>(e);
    }
    void TearDown() override {
        api_del_entity(near_);
        api_del_entity(far_);
    }
    BODY* near_ = nullptr;
    BODY* far_ = nullptr;
    FACE* top_ = nullptr;
    FACE* farTop_ = nullptr;
    FACE* side_ = nullptr;
};

TEST_F(FaceOverlapFlat, CoincidentInstancesOverlapFromEitherSide) {
    MeshPtr mesh = TopMesh(top_, 0, 10, true);
    // Only the first side has a mesh: pass 0 alone must find it.
    Instance a = Make({top_}, {mesh.get()});
    Instance b = Make({top_}, {nullptr});
    EXPECT_EQ(Overlap(a, b), 1);
    // Only the second side has one: pass 1 finds it.
    EXPECT_EQ(Overlap(b, a), 1);
    // Neither: nothing is sampled.
    EXPECT_EQ(Overlap(b, b), 0);
    // Apart: the far block's top, meshed where it is, does not reach the near block.
    MeshPtr farMesh = TopMesh(farTop_, 20, 10, true);
    Instance f = Make({farTop_}, {farMesh.get()});
    EXPECT_EQ(Overlap(f, b), 0);
    EXPECT_EQ(Overlap(b, f), 0);

    // No lists at all: 0, no crash.
    int out = -1;
    EXPECT_EQ(cax_Face_Overlap(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &out), 0);
    EXPECT_EQ(out, 0);
}

TEST_F(FaceOverlapFlat, FaceWithoutMeshIsSkipped) {
    MeshPtr mesh = TopMesh(top_, 0, 10, true);
    Instance target = Make({top_}, {nullptr});
    // The first face has no mesh (and no flag): the next face's mesh is sampled.
    Instance a = Make({side_, top_}, {nullptr, mesh.get()});
    EXPECT_EQ(Overlap(a, target), 1);
    // A mesh list shorter than the face list counts as no mesh for the missing faces.
    Instance shortList = Make({top_, side_}, {});
    EXPECT_EQ(Overlap(shortList, target), 0);
}

TEST_F(FaceOverlapFlat, TransformPlacesMeshSamplesAndTheirNormals) {
    Instance target = Make({top_}, {nullptr});
    // The far block's mesh, as it stands, misses; moved by -20 in x it lies on the near top.
    MeshPtr farMesh = TopMesh(farTop_, 20, 10, true);
    Instance f = Make({farTop_}, {farMesh.get()});
    EXPECT_EQ(Overlap(f, target), 0);
    cax_Transform_SetTranslation(&f.placement, {-20, 0, 0});
    EXPECT_EQ(Overlap(f, target), 1);

    // Turned over about the x axis and lowered: the mesh lies at z = -15 under the block with its
    // normals turned down, away from it; flipped, the rays point up through the block.
    MeshPtr mesh = TopMesh(top_, 0, 10, true);
    Instance turned = Make({top_}, {mesh.get()});
    cax_Transform_SetColumn(&turned.placement, 1, {0, -1, 0});
    cax_Transform_SetColumn(&turned.placement, 2, {0, 0, -1});
    cax_Transform_SetTranslation(&turned.placement, {0, 10, -5});   // (x, y, 10) -> (x, 10 - y, -15)
    Instance whole = Make({}, {});
    for (ENTITY* e : attrib_test::Faces(near_)) whole.faces.push_back(e);
    whole.meshes.assign(whole.faces.size(), nullptr);
    whole.flips.assign(whole.faces.size(), 0);
    EXPECT_EQ(Overlap(turned, whole), 0);
    turned.flips = {1};
    EXPECT_EQ(Overlap(turned, whole), 1);
}

TEST_F(FaceOverlapFlat, MeshWithoutInteriorNodesFallsBackToTrianglesThenCoedges) {
    Instance target = Make({top_}, {nullptr});
    // Triangle centroids, placed by the transform, reach the face.
    MeshPtr farMesh = TopMesh(farTop_, 20, 10, false);
    Instance f = Make({farTop_}, {farMesh.get()});
    EXPECT_EQ(Overlap(f, target), 0) << "centroids and the far face's own coedges both miss";
    cax_Transform_SetTranslation(&f.placement, {-20, 0, 0});
    EXPECT_EQ(Overlap(f, target), 1);

    // A mesh lifted 5 above its face: its samples miss, but with few triangles the points on
    // the face's coedges are taken on the kernel face itself and hit.
    MeshPtr lifted = TopMesh(top_, 0, 15, false);
    Instance a = Make({top_}, {lifted.get()});
    EXPECT_EQ(Overlap(a, target), 1);
    // The lifted mesh with a centre node has interior nodes: no coedge samples, no hit.
    MeshPtr liftedFan = TopMesh(top_, 0, 15, true);
    Instance b = Make({top_}, {liftedFan.get()});
    EXPECT_EQ(Overlap(b, target), 0);
}

}  // namespace

}  // namespace CAE_TEST_FILE
