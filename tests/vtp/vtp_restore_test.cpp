// Restoring ignored components: the hosts of softened edges and the model recreated without
// their virtual topology, on the block whose imprinted top square the automatic builder merged
// into the top face.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "app/cow/cow_List.h"
#include "app/mem/mem_Alloc.h"
#include "app/omu/omu_Varray.h"
#include "fixtures/vtp_models.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_InstanceGC.h"
#include "gml/impl/gml_VertexGI.h"
#include "vtp/impl/vtp_Face.h"
#include "vtp/impl/vtp_RestoreIgnoredGCsBuilder.h"
#include "vtp_build_helpers.h"

namespace CAE_TEST_FILE {

namespace {

using Comps = omu_ObjVarray<gml_GeometricComponent>;
using Model = std::unique_ptr<gml_GeometricModel>;

// The square's four edges as chosen (one coedge each).
Comps IgnoredEdges(const std::vector<gml_GeometricComponent*>& chosen) {
    // Keeps the order of the choice and drops whatever is not a coedge. The list holds the model's
    // own pointers, so it is usable only while that model lives.
    Comps edges;
    for (gml_GeometricComponent* gc : chosen)
        if (gc->CompType() == COEDGE_TYPE) edges.append(gc);
    return edges;
}

// Only the yes or no answer counts; the id is a local that the lookup needs and the tests drop.
bool HasMark(const gml_GeometricComponent* gc) {
    int id = 0;
    return gml_HasVirtTopoAttrib(gc, id);
}

// All four edges lie inside the same merged face, so four lookups must collapse into one host
// entry instead of four equal ones.
TEST(VtpRestore, HostsOfTheIgnoredEdgesAreTheVirtualFaceOnce) {
    std::vector<gml_GeometricComponent*> chosen;
    Model model = vtp_build::AutoSquareBlock(7, &chosen);
    ASSERT_TRUE(model);
    const std::vector<vtp_Face*> virtualFaces = vtp_build::VirtualFaces(*model);
    ASSERT_EQ(virtualFaces.size(), 1u);
    const Comps edges = IgnoredEdges(chosen);
    ASSERT_EQ(edges.length(), 4);

    // The instance id 42 is given here just to be recognised again in the host entry below.
    const vtp_RestoreIgnoredGCsBuilder builder(model.get(), edges, 42);
    cow_List<gml_InstanceGC> hosts;
    builder.GetHostGCs(hosts);
    ASSERT_EQ(hosts.Size(), 1);
    EXPECT_EQ(hosts[0].Component(), virtualFaces[0]);
    EXPECT_EQ(hosts[0].InstanceId(), 42u);

    // A fresh list, so that the size of 0 is this call's result and not a leftover of the one
    // above.
    cow_List<gml_InstanceGC> none;
    vtp_RestoreIgnoredGCsBuilder(model.get(), Comps(), 42).GetHostGCs(none);
    EXPECT_EQ(none.Size(), 0);
}

// Four edges have eight ends, but neighbours share a corner: 4 edges + 4 corners = 8 entries,
// where listing each end separately would give 12.
TEST(VtpRestore, SharedEndVerticesLoseTheirMarkOnce) {
    std::vector<gml_GeometricComponent*> chosen;
    Model model = vtp_build::AutoSquareBlock(7, &chosen);
    ASSERT_TRUE(model);
    const Comps edges = IgnoredEdges(chosen);
    const std::vector<const gml_GeometricComponent*> marked =
        vtp_RestoreIgnoredGCsBuilder(model.get(), edges, 1).MarkedComponents();
    ASSERT_EQ(marked.size(), 8u) << "four edges and their four corners, each corner once";
    int vertices = 0;
    for (const gml_GeometricComponent* gc : marked) {
        vertices += gc->CompType() == VERTEX_TYPE;
        EXPECT_EQ(std::count(marked.begin(), marked.end(), gc), 1);
    }
    EXPECT_EQ(vertices, 4);
}

TEST(VtpRestore, RestoringTheEdgesGivesTheSquareAndTheTopFaceBack) {
    std::vector<gml_GeometricComponent*> chosen;
    Model model = vtp_build::AutoSquareBlock(7, &chosen);
    ASSERT_TRUE(model);
    // Taken before the restore, which changes the model's faces.
    const int faces = model->NumberOfFaces();
    vtp_RestoreIgnoredGCsBuilder builder(model.get(), IgnoredEdges(chosen), 1);
    ASSERT_TRUE(builder.RestoreIgnoredGCs());

    EXPECT_TRUE(vtp_build::VirtualFaces(*model).empty());
    EXPECT_TRUE(vtp_build::VirtualCoedges(*model).empty());
    // The one virtual face gives way to two real ones, the square and the face around it, hence a
    // net gain of one.
    EXPECT_EQ(model->NumberOfFaces(), faces + 1);
    const std::vector<gml_FaceGI*> top = vtp_fixtures::FacesInPlaneZ(*model, 10);
    ASSERT_EQ(top.size(), 2u) << "the square and the top face with its hole";
    for (const gml_FaceGI* f : top) {
        EXPECT_FALSE(f->IsVirtual());
        EXPECT_FALSE(HasMark(f));
        int n = 0;
        // The array belongs to the caller, who frees it with mem_Free below; n receives its
        // length.
        gml_CoedgeGI** coedges = f->Coedges(n);
        for (int i = 0; i < n; ++i) {
            EXPECT_FALSE(HasMark(coedges[i]));
            // Start vertices suffice: round a closed loop every corner is the start of some
            // coedge.
            EXPECT_FALSE(HasMark(coedges[i]->StartVertex()));
        }
        if (coedges) mem_Free(coedges);
    }
}

// Recreating succeeds, but with no edge named the virtual face must come back, so the face count
// stays equal.
TEST(VtpRestore, AnEmptyListRecreatesTheModelWithItsVirtualFace) {
    Model model = vtp_build::AutoSquareBlock();
    ASSERT_TRUE(model);
    const int faces = model->NumberOfFaces();
    vtp_RestoreIgnoredGCsBuilder builder(model.get(), Comps(), 1);
    EXPECT_TRUE(builder.RestoreIgnoredGCs());
    EXPECT_EQ(vtp_build::VirtualFaces(*model).size(), 1u);
    EXPECT_EQ(model->NumberOfFaces(), faces);
}

TEST(VtpRestore, AModelWithoutVirtualTopologyIsLeftAlone) {
    vtp_fixtures::Start();
    Model model = vtp_fixtures::BlockTopSquare();
    ASSERT_TRUE(model);
    const gml_FaceGI* square = vtp_fixtures::FaceContaining(*model, gsl_Point(5, 5, 10));
    Comps ignored;
    // A real edge is listed so that the refusal comes from the lack of virtual topology, not from
    // an empty selection, which succeeds in the test above.
    ignored.append(square->LoopFirstCoedge(1));
    const int faces = model->NumberOfFaces();
    vtp_RestoreIgnoredGCsBuilder builder(model.get(), ignored, 1);
    EXPECT_FALSE(builder.RestoreIgnoredGCs());
    EXPECT_EQ(model->NumberOfFaces(), faces);
    // Comparing the pointer matters because a rebuilt model could have the same face count.
    EXPECT_EQ(vtp_fixtures::FaceContaining(*model, gsl_Point(5, 5, 10)), square) << "no new components";
    EXPECT_EQ(model->GetVirtualCompIntegrator(), nullptr);
}

}  // namespace

}  // namespace CAE_TEST_FILE
