// The automatic subdivider end to end, as a caller drives it: ApplyAutoPartition on planar faces
// that need the later strategies (a plate with a round hole, a square frame, a dumbbell, a face
// under a 200 degree arc) ends with pieces that cover the face, or with a message of the
// subdivider's table; never with a crash or without end.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "as2/impl/as2_AutoSubdivider2D.h"
#include "fixtures/dtr_faces.h"
#include "fixtures/mut_face_bodies.h"
#include "fixtures/vtp_models.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "mut/impl/mut_MesException.h"

namespace CAE_TEST_FILE {

namespace {

using vtp_fixtures::ModelOf;

std::vector<mut_test::Piece> Square(double a, double b) {
    return mut_test::Polygon({{a, a}, {b, a}, {b, b}, {a, b}});
}

std::pair<double, double> Polar(double r, double degrees) {
    return {r * std::cos(degrees * M_PI / 180.0), r * std::sin(degrees * M_PI / 180.0)};
}

// The square [-5, 5]^2 with a round hole of radius 2 about the origin.
std::unique_ptr<gml_GeometricModel> PlateWithHole() {
    return ModelOf(cax_BODY{mut_test::LoopsBody({Square(-5, 5),
                                                 {mut_test::Arc(2, 0, -2, 0, 0, 0), mut_test::Arc(-2, 0, 2, 0, 0, 0)}})});
}

// The square [0, 10]^2 with the square hole [3, 7]^2.
std::unique_ptr<gml_GeometricModel> SquareFrame() {
    return ModelOf(cax_BODY{mut_test::LoopsBody({Square(0, 10), Square(3, 7)})});
}

// Two 10 x 10 squares joined by a band 10 long and 2 wide.
std::unique_ptr<gml_GeometricModel> Dumbbell() {
    return ModelOf(dtr_fixtures::PolygonSheet(
        {0, 0, 10, 0, 10, 4, 20, 4, 20, 0, 30, 0, 30, 10, 20, 10, 20, 6, 10, 6, 10, 10, 0, 10}));
}

// A thick band under a circular arc of 200 degrees (radius 5 about the origin): its other sides
// are the two radial lines down to radius 1 and the arc of radius 1 between them.
std::unique_ptr<gml_GeometricModel> ArcFace() {
    const auto a = Polar(5, -10), b = Polar(5, 190), c = Polar(1, 190), d = Polar(1, -10);
    return ModelOf(cax_BODY{mut_test::BoundaryBody({mut_test::Arc(a.first, a.second, b.first, b.second, 0, 0),
                                                    {b.first, b.second, c.first, c.second},
                                                    mut_test::Arc(c.first, c.second, d.first, d.second, 0, 0, true),
                                                    {d.first, d.second, a.first, a.second}})});
}

std::vector<gml_FaceGI*> Faces(const gml_GeometricModel& model) {
    std::vector<gml_FaceGI*> out;
    for (gml_GeometricComponent* f : model.GetComps(FACE_TYPE)) out.push_back(static_cast<gml_FaceGI*>(f));
    return out;
}

bool IsTableMessage(const std::string& text) {
    for (int i = 0; i <= 22; ++i)
        if (!text.empty() && text == as2_MessageText(i)) return true;
    return false;
}

// What one partition of the model's single face came to.
struct Outcome {
    bool finished = false;  // no exception
    std::string message;    // the subdivider's message otherwise
    int pieces = 0;
    double area = 0.0;  // of the face before
    double total = 0.0;  // of all faces after
    int splits = 0;
    bool ringLeft = false;  // a piece still has more than one loop
};

Outcome Partition(gml_GeometricModel& model) {
    Outcome out;
    const std::vector<gml_FaceGI*> before = Faces(model);
    EXPECT_EQ(before.size(), 1u);
    if (before.size() != 1) return out;
    const gml_FaceGI* face = before[0];
    out.area = face->GetArea(1e-6);
    as2_AutoSubdivider2D sub;
    try {
        sub.ApplyAutoPartition(&face, 1, 0);
        out.finished = true;
    } catch (const mut_MesException& e) {
        out.message = e.Reason().AsStdString();
    }
    out.splits = sub.NumSplits();
    for (gml_FaceGI* piece : Faces(model)) {
        ++out.pieces;
        out.total += piece->GetArea(1e-6);
        out.ringLeft = out.ringLeft || piece->LoopCount() > 1;
    }
    return out;
}

void ExpectCovered(const Outcome& o, const char* what) {
    SCOPED_TRACE(what);
    if (!o.finished) {
        EXPECT_TRUE(IsTableMessage(o.message)) << "not a message of the subdivider: " << o.message;
    }
    // Finished or not, the pieces made so far cover the face.
    EXPECT_GE(o.pieces, 1);
    EXPECT_NEAR(o.total, o.area, 1e-6 * o.area);
}

}  // namespace

TEST(As2StrategiesEndToEnd, PiecesCoverTheFaceOrAMessageEndsTheCall) {
    struct Case {
        const char* what;
        std::unique_ptr<gml_GeometricModel> (*make)();
        bool cut;  // must finish with the face cut
    } cases[] = {
        {"plate with a round hole", PlateWithHole, false},
        {"square frame", SquareFrame, false},
        {"dumbbell", Dumbbell, false},
        {"face under a 200 degree arc", ArcFace, true},
    };
    for (const Case& c : cases) {
        auto model = c.make();
        ASSERT_TRUE(model) << c.what;
        const Outcome o = Partition(*model);
        ExpectCovered(o, c.what);
        if (!c.cut) continue;
        EXPECT_TRUE(o.finished) << c.what << ": " << o.message;
        EXPECT_GE(o.pieces, 2) << c.what;
    }
}

// The frame's ring is opened: no piece keeps the hole as a loop of its own.
TEST(As2StrategiesEndToEnd, SquareFrameRingIsOpened) {
    auto model = SquareFrame();
    ASSERT_TRUE(model);
    const Outcome o = Partition(*model);
    EXPECT_TRUE(o.finished) << o.message;
    EXPECT_FALSE(o.ringLeft);
    EXPECT_NEAR(o.total, o.area, 1e-6 * o.area);
}

}  // namespace CAE_TEST_FILE
