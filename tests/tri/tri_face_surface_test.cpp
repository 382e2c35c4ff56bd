// A face as the surface roads see it: on a virtual face of a plane and a round far tighter than
// the element size, the round has no normal to judge the mesh's triangles by (none of them can
// follow it there), while the plane keeps its own; at a size the round can be followed at, and
// on the round as a face of its own, the normal stands.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "fixtures/vtp_models.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "tri/impl/tri_FaceSurface.h"
#include "vtp/impl/vtp_Face.h"

namespace CAE_TEST_FILE {

TEST(TriFaceSurface, ARoundFarTighterThanTheSizeHasNoNormalOnAVirtualFace) {
    vtp_fixtures::Start();
    // The block [0, 10]^3 with its top edge along y = 0 rounded at radius 0.5.
    auto model = vtp_fixtures::BlockFilletedTopEdge();
    ASSERT_TRUE(model);
    const double s = std::sqrt(0.5);
    const tri_Vec3 onTop{5.0, 5.0, 10.0}, onRound{5.0, 0.5 - 0.5 * s, 9.5 + 0.5 * s};
    gml_FaceGI* top = vtp_fixtures::FaceContaining(*model, tri_At(onTop));
    gml_FaceGI* round = vtp_fixtures::FaceContaining(*model, tri_At(onRound));
    ASSERT_TRUE(top && round && top != round);
    omu_ObjVarray<gml_FaceGI> both;
    both.append(top);
    both.append(round);
    const vtp_Face merged(both);
    ASSERT_TRUE(merged.IsMultiFace());

    struct Case {
        const gml_FaceGI* face;
        double size;
        bool roundHasNormal;
    };
    const Case cases[] = {
        {&merged, 2.0, false},  // four radii: no triangle of that size follows the round
        {&merged, 0.5, true},   // one radius: the round is followed
        {&merged, 0.0, true},   // no size given
        {round, 2.0, true},     // the round as a face of its own is meshed to its bend
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.face == round ? "the round alone" : "the virtual face") + " at size " +
                     std::to_string(c.size));
        const tri_FaceSurface surface(*c.face, c.size);
        tri_Vec3 normal{};
        EXPECT_EQ(surface.Normal(onRound, normal), c.roundHasNormal);
        if (c.roundHasNormal) {
            // Outward on the round: between +z and -y.
            EXPECT_NEAR(std::fabs(normal[2]), s, 1e-6);
            EXPECT_NEAR(std::fabs(normal[1]), s, 1e-6);
        }
        if (c.face != round) {
            ASSERT_TRUE(surface.Normal(onTop, normal));
            EXPECT_NEAR(std::fabs(normal[2]), 1.0, 1e-9);
        }
    }
}

}  // namespace CAE_TEST_FILE
