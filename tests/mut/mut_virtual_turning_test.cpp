// Edge turning of a virtual coedge: measured through its member coedges, each on its own face.
// The block with both top edges rounded gives the case: a virtual face over the two fillets and
// the top face (a face over several surfaces) is bounded at x = 0 by a virtual edge over the
// two fillet arcs and the straight edge of the top face between them.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "app/omu/omu_Varray.h"
#include "fixtures/rounded_block.h"
#include "fixtures/vtp_models.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "mut/impl/mut_EdgeTurning.h"
#include "vtp/impl/vtp_Coedge.h"
#include "vtp/impl/vtp_Face.h"

namespace CAE_TEST_FILE {

namespace {

bool AtX(const gsl_Point& p, double x) { return std::abs(p.X() - x) < 1e-7; }

// The coedges of the faces lying in the plane x = 0, chained head to tail from the one whose
// start no other coedge ends at.
std::vector<gml_CoedgeGI*> ChainAtXZero(const gml_GeometricModel& model, const std::vector<gml_FaceGI*>& faces) {
    std::vector<gml_CoedgeGI*> found;
    for (int i = 1; gml_CoedgeGI* c = model.GetCoedge(i); ++i) {
        bool onFace = false;
        for (const gml_FaceGI* f : faces) onFace = onFace || c->GetFacePtr() == f;
        gsl_Point s, e;
        c->StartPoint(s);
        c->EndPoint(e);
        if (onFace && AtX(s, 0) && AtX(e, 0)) found.push_back(c);
    }
    auto endsAt = [&](const gsl_Point& p) {
        for (gml_CoedgeGI* c : found) {
            gsl_Point e;
            c->EndPoint(e);
            if (e.GetDistance(p) < 1e-7) return c;
        }
        return static_cast<gml_CoedgeGI*>(nullptr);
    };
    std::vector<gml_CoedgeGI*> chain;
    for (gml_CoedgeGI* c : found) {
        gsl_Point s;
        c->StartPoint(s);
        if (!endsAt(s)) chain.push_back(c);
    }
    if (chain.size() != 1) return {};
    while (chain.size() < found.size()) {
        gsl_Point e;
        chain.back()->EndPoint(e);
        gml_CoedgeGI* next = nullptr;
        for (gml_CoedgeGI* c : found) {
            gsl_Point s;
            c->StartPoint(s);
            if (s.GetDistance(e) < 1e-7) next = c;
        }
        if (!next) return {};
        chain.push_back(next);
    }
    return chain;
}

TEST(MutEdgeTurning, VirtualEdgeOverTwoArcsTurnsThroughItsMembers) {
    auto model = vtp_fixtures::ModelOf(rounded_block::Body());
    ASSERT_TRUE(model);
    std::vector<gml_FaceGI*> fillets;
    for (int i = 1; gml_FaceGI* f = model->GetFace(i); ++i)
        if (f->Type() == 2) fillets.push_back(f);
    gml_FaceGI* top = vtp_fixtures::FaceContaining(*model, gsl_Point(5, 5, 10));
    ASSERT_EQ(fillets.size(), 2u);
    ASSERT_NE(top, nullptr);

    const std::vector<gml_CoedgeGI*> chain = ChainAtXZero(*model, {fillets[0], top, fillets[1]});
    ASSERT_EQ(chain.size(), 3u);
    EXPECT_EQ(chain[0]->Type(), 2);
    EXPECT_EQ(chain[1]->Type(), 1);
    EXPECT_EQ(chain[2]->Type(), 2);

    omu_ObjVarray<gml_FaceGI> faceChildren;
    for (gml_FaceGI* f : {fillets[0], top, fillets[1]}) faceChildren.append(f);
    vtp_Face face(faceChildren);
    ASSERT_EQ(face.Type(), 6);
    vtp_Coedge::ChildList coedgeChildren;
    for (gml_CoedgeGI* c : chain) coedgeChildren.append(c);
    vtp_Coedge edge(coedgeChildren);
    ASSERT_TRUE(edge.IsComposite());

    // Each member on the face over several surfaces by the chord formula: a quarter circle turns
    // 90 degrees, the straight edge none.
    bool concave = true, reliable = false;
    EXPECT_NEAR(mut_GetEdgeSubtendAng(edge, face, false, concave, reliable), 180.0, 1e-6);
    EXPECT_FALSE(concave);
    EXPECT_TRUE(reliable);
    EXPECT_NEAR(mut_GetEdgeSubtendAng(edge, face, true), 180.0, 1e-6);
    // A real coedge on that face gives nothing of its own under the rule.
    EXPECT_EQ(mut_GetEdgeSubtendAng(*chain[0], face, false), 0.0);

    edge.ReleaseChildren(false);
}

}  // namespace

}  // namespace CAE_TEST_FILE
