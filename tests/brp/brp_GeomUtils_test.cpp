#include <gtest/gtest.h>

#include <memory>

#include "app/bdo/bdo_Theory.h"
#include "brp/impl/brp_GeomUtils.h"
#include "fixtures/vtp_models.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"

namespace CAE_TEST_FILE {

namespace {

class BrpGeomUtils : public ::testing::Test {
protected:
    void SetUp() override {
        vtp_fixtures::Start();
        m_Block = vtp_fixtures::ModelOf(vtp_fixtures::BlockBody());
        ASSERT_TRUE(m_Block);
        m_Bottom = vtp_fixtures::FaceContaining(*m_Block, gsl_Point(5, 5, 0));
        ASSERT_NE(m_Bottom, nullptr);
    }
    std::unique_ptr<gml_GeometricModel> m_Block;
    const gml_FaceGI* m_Bottom = nullptr;
};

TEST_F(BrpGeomUtils, AFaceOfOneCellHasItsBackCellOnEverySide) {
    ASSERT_NE(m_Bottom->PtrBackCell(), nullptr);
    for (int side : {106, 107, 116}) EXPECT_EQ(brp_GetNeighborCell(m_Bottom, side), m_Bottom->PtrBackCell());
    EXPECT_EQ(brp_GetNeighborCell(nullptr, 106), nullptr);
}

TEST_F(BrpGeomUtils, ThePartnerCoedgeOnASideIsDecidedByAProbeAcrossTheCoedge) {
    // The bottom face's coedge along y = 0: the face lies at y > 0.
    const gml_CoedgeGI* c = vtp_fixtures::CoedgeFromTo(*m_Block, gsl_Point(0, 0, 0), gsl_Point(10, 0, 0), m_Bottom);
    if (!c) c = vtp_fixtures::CoedgeFromTo(*m_Block, gsl_Point(10, 0, 0), gsl_Point(0, 0, 0), m_Bottom);
    ASSERT_NE(c, nullptr);
    const gml_CoedgeGI* partner = c->NextOnEdge();
    ASSERT_TRUE(partner && partner != c);
    gsl_Point start;
    c->StartPoint(start);
    // Running along +x the probe of side 106 goes to -y, off the bottom face: the partner.
    const bool plusX = start.X() < 5;
    EXPECT_EQ(brp_GetPartnerCoedge(c, 106), plusX ? partner : c);
    EXPECT_EQ(brp_GetPartnerCoedge(c, 107), plusX ? c : partner);
    EXPECT_EQ(brp_GetPartnerCoedge(nullptr, 106), nullptr);
    // In a three-dimensional model the coedge stands for its side.
    m_Block->SetTheory(bdo_Theory(bdo_SPACE_THREE_D, m_Block->GetTheory().GetAnalysis()));
    EXPECT_EQ(brp_GetPartnerCoedge(c, 106), c);
    EXPECT_EQ(brp_GetPartnerCoedge(c, 107), c);
}

}  // namespace

}  // namespace CAE_TEST_FILE
