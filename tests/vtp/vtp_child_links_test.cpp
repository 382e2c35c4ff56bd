// The shared models of the virtual-topology tests and the child links of virtual components.
#include <gtest/gtest.h>

#include <memory>

#include "aci/impl/aci_caxBackPointer.h"
#include "acm/impl/acm_caxMeshProps.h"
#include "fixtures/vtp_models.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"
#include "vtp/impl/vtp_ChildLinks.h"

namespace CAE_TEST_FILE {

namespace {

// The tests below follow these three values of one child: whom its entity names now, whom it
// records as the original, and where its child link points.
void* Current(const gml_GeometricComponent* gc) { return vtp_fixtures::BackPointerOf(gc); }
void* Original(const gml_GeometricComponent* gc) { return vtp_fixtures::OriginalOf(gc); }
void* Link(const gml_GeometricComponent* gc) { return vtp_fixtures::VirtualChildLinkOf(gc); }
// Checks the pieces that the other tests take for granted, so that a changed fixture fails here
// first.
TEST(VtpModels, SharedModelsHaveTheirPieces) {
    vtp_fixtures::Start();
    for (bool diagonal : {false, true}) {
        auto split = vtp_fixtures::BlockTopSplit(diagonal);
        ASSERT_TRUE(split);
        // Six sides of a block, with the top counted twice because of the split; a diagonal split
        // gives the same number.
        EXPECT_EQ(split->NumberOfFaces(), 7);
        EXPECT_EQ(vtp_fixtures::FacesInPlaneZ(*split, 10).size(), 2u);
    }
    auto plate = vtp_fixtures::ImprintedPlate();
    ASSERT_TRUE(plate);
    const std::vector<gml_CoedgeGI*> chain = vtp_fixtures::PlateBottomChain(*plate);
    ASSERT_EQ(chain.size(), 3u);
    // In order along the edge from x = 0 to 10, so the pieces meet at x = 2 and x = 5.
    const double lengths[] = {2, 3, 5};
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(chain[i]->EdgeLength(), lengths[i], 1e-9);
    EXPECT_NE(vtp_fixtures::VertexAt(*plate, gsl_Point(2, 0, 0)), nullptr);
    EXPECT_NE(vtp_fixtures::FaceContaining(*plate, gsl_Point(3, 2, 0)), nullptr);
}

// A vertex of the plate as the child; a face of it stands in for the virtual component (the
// links care only about pointers).
class VtpChildLinks : public ::testing::Test {
protected:
    void SetUp() override {
        vtp_fixtures::Start();
        model = vtp_fixtures::ImprintedPlate();
        ASSERT_TRUE(model);
        child = vtp_fixtures::VertexAt(*model, gsl_Point(2, 0, 0));
        owner = model->GetFace(1);
        ASSERT_TRUE(child && owner);
    }
    std::unique_ptr<gml_GeometricModel> model;
    gml_VertexGI* child = nullptr;
    gml_GeometricComponent* owner = nullptr;
};

TEST_F(VtpChildLinks, AdoptReleaseClaimForget) {
    // Saved first, because adopting with a null original has to leave this value as it was.
    void* before = Original(child);

    vtp_AdoptChild(child, owner, nullptr);   // keeps the recorded original
    EXPECT_EQ(Current(child), owner);
    EXPECT_EQ(Original(child), before);
    EXPECT_EQ(Link(child), child);
    vtp_AdoptChild(child, owner, owner);
    EXPECT_EQ(Original(child), owner);

    // Gives the owner an original of its own before the release with true, after which the child's
    // entity is expected to show that original and a link to the owner.
    owner->SetOriginalGC(owner, false);
    vtp_ReleaseChild(child, owner, true);
    EXPECT_EQ(Current(child), child);
    EXPECT_EQ(Original(child), owner);
    EXPECT_EQ(Link(child), owner);
    vtp_ClaimChild(child, owner, true);
    EXPECT_EQ(Current(child), owner);
    EXPECT_EQ(Link(child), child);
    // With false the link is cleared instead of being turned to the owner.
    vtp_ReleaseChild(child, owner, false);
    EXPECT_EQ(Current(child), child);
    EXPECT_EQ(Link(child), nullptr);
    vtp_ClaimChild(child, owner, false);
    // Forgetting clears only the link: the entity still names the owner, so a release must follow
    // at some point.
    vtp_ForgetChild(child);
    EXPECT_EQ(Link(child), nullptr);
    EXPECT_EQ(Current(child), owner);

    // A child marked to be passed over is left alone.
    vtp_ClaimChild(child, owner, false);
    const int index = child->GetGCIndex();
    child->SetGCIndex(-1);
    vtp_ReleaseChild(child, owner, false);
    vtp_ForgetChild(child);
    EXPECT_EQ(Current(child), owner);
    EXPECT_EQ(Link(child), child);
    // Restored before the last release, which would otherwise pass the child over and leave the
    // owner in its entity.
    child->SetGCIndex(index);
    vtp_ReleaseChild(child, owner, false);
}

// A kernel error inside the bracket is caught, rolls back what the bracket changed, and the
// caller goes on.
TEST_F(VtpChildLinks, KernelFailureInsideTheBracketIsCaughtAndRolledBack) {
    // Starts as true, so the false checked below can only come from the bracket.
    bool ok = true;
    EXPECT_NO_THROW(ok = vtp_InKernelBracket([&] {
        vtp_AdoptChild(child, owner, owner);
        vtp_fixtures::RaiseKernelError();
    }));
    EXPECT_FALSE(ok);
    EXPECT_EQ(Current(child), child) << "the failed bracket's changes are rolled back";
    EXPECT_EQ(Link(child), nullptr);

    // The bracket also turns an exception that is no kernel error into false.
    EXPECT_FALSE(vtp_InKernelBracket([] { throw 1; }));
    // The same adoption succeeds after two failed brackets, so a failure leaves nothing behind
    // that blocks the next one.
    EXPECT_TRUE(vtp_InKernelBracket([&] { vtp_AdoptChild(child, owner, owner); }));
    EXPECT_EQ(Current(child), owner);
    // Gives the entity back to the child before the model is destroyed.
    vtp_ReleaseChild(child, owner, false);
}

}  // namespace

}  // namespace CAE_TEST_FILE
