// Automatic partition end to end, as a caller uses it: faces in, pieces out. Whatever the face,
// the call ends with pieces that cover the face exactly and name its ancestor, or with one of the
// subdivider's own messages; never a crash or a loop without end.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "as2/impl/as2_AutoSubdivider2D.h"
#include "fixtures/dtr_faces.h"
#include "fixtures/mut_face_bodies.h"
#include "fixtures/vtp_models.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_FaceList.h"
#include "gml/impl/gml_GeometricModel.h"
#include "mut/impl/mut_MesException.h"

namespace CAE_TEST_FILE {

namespace {

using mut_test::Arc;
using mut_test::Piece;
using mut_test::Polygon;
using Loops = std::vector<std::vector<Piece>>;

std::vector<gml_FaceGI*> Faces(const gml_GeometricModel& model) {
    std::vector<gml_FaceGI*> out;
    for (gml_GeometricComponent* face : model.GetComps(FACE_TYPE)) out.push_back(static_cast<gml_FaceGI*>(face));
    return out;
}

double Area(const gml_FaceGI* face) { return face->GetArea(1e-6); }

bool IsMessageText(const std::string& text) {
    for (int i = 1; i <= 22; ++i)
        if (!text.empty() && text == as2_MessageText(i)) return true;
    return false;
}

std::vector<Piece> Circle(double cx, double cy, double r) {
    return {Arc(cx + r, cy, cx - r, cy, cx, cy), Arc(cx - r, cy, cx + r, cy, cx, cy)};
}

// A plate 60 x 40 with three round holes, a square hole and a triangular one.
Loops PlateWithHoles() {
    return {Polygon({{0, 0}, {60, 0}, {60, 40}, {0, 40}}), Circle(10, 10, 3), Circle(30, 28, 5), Circle(48, 12, 4),
            Polygon({{8, 26}, {16, 26}, {16, 34}, {8, 34}}), Polygon({{40, 28}, {54, 26}, {50, 36}})};
}

// A comb: a back 41 long and 2 high with ten teeth 1 wide and 6 long, 4 apart.
std::vector<double> Comb() {
    std::vector<double> xy = {0, 0, 41, 0, 41, 2};
    for (int t = 9; t >= 0; --t) {
        const double x = 4.0 * t;
        xy.insert(xy.end(), {x + 3, 2, x + 3, 8, x + 2, 8, x + 2, 2});
    }
    xy.insert(xy.end(), {0, 2});
    return xy;
}

// A square with a slit 0.02 wide and 6 deep cut in from the middle of its top side.
std::vector<double> Slit() { return {0, 0, 10, 0, 10, 10, 5.01, 10, 5.01, 4, 4.99, 4, 4.99, 10, 0, 10}; }

// The triangle with sides 1 (along x), 4 and 4.2.
std::vector<double> ThinTriangle() {
    const double x = (1.0 + 16.0 - 4.2 * 4.2) / 2.0;
    return {0, 0, 1, 0, x, std::sqrt(16.0 - x * x)};
}

struct Outcome {
    std::string error;   // the reason of a subdivider message, "" when the call ended normally
    int pieces = 0;      // faces naming the input face's ancestor
    bool listed = false; // the face is among the no-transition faces
};

// Partitions one face of the model and checks what every caller relies on: the pieces that name
// the input face's ancestor cover exactly its area, the other faces keep theirs, and a failure is
// one of the subdivider's messages.
Outcome Partition(gml_GeometricModel& model, gml_FaceGI* face) {
    Outcome out;
    const double area = Area(face);
    const bool planar = face->Type() == 1;
    // The face names itself as its ancestor (a fresh model's faces name none, which would not
    // tell the pieces from the other faces).
    face->SetOriginalGC(face, true);
    gml_GeometricComponent* ancestor = face;
    double othersBefore = 0.0;
    for (gml_FaceGI* f : Faces(model))
        if (f != face) othersBefore += Area(f);
    const int splitsBound = as2_AutoSubdivider2D().FaceSplitCapFor(*face);

    as2_AutoSubdivider2D sub;
    const gml_FaceGI* input = face;
    try {
        sub.ApplyAutoPartition(&input, 1, 0);
        if (const gml_FaceList* listed = sub.GetNoTransitionFaces())
            for (int i = 0; i < listed->NumFaces(); ++i)
                out.listed = out.listed || listed->GetFace(i)->PtrOriginalGC() == ancestor;
    } catch (const mut_MesException& e) {
        out.error = e.Reason().AsStdString();
        EXPECT_TRUE(IsMessageText(out.error)) << out.error;
    }
    // A curved face prepared into pieces has a bound per piece.
    if (planar) {
        EXPECT_LE(sub.NumSplits(), splitsBound);
    }
    // Splits made while a face is prepared (periodic and singular ones) are not counted.
    if (sub.NumSplits() > 0) {
        EXPECT_TRUE(sub.SplitsApplied());
    }

    double pieces = 0.0, others = 0.0;
    for (gml_FaceGI* f : Faces(model)) {
        if (f->PtrOriginalGC() == ancestor) {
            pieces += Area(f);
            ++out.pieces;
        } else {
            others += Area(f);
        }
    }
    // After a failure the faces already split stay split; on a plane they still cover the face
    // and name its ancestor. (A curved face that fails while it is prepared is left to the
    // preparation's own suite.)
    if (out.error.empty() || planar) {
        EXPECT_NEAR(pieces, area, 1e-6 * area);
        EXPECT_NEAR(others, othersBefore, 1e-6 * (1.0 + othersBefore));
        EXPECT_GE(out.pieces, 1);
    }
    return out;
}

struct Case {
    const char* name;
    std::function<cax_BODY()> body;
};

}  // namespace

// The harder planar faces: each ends with pieces covering it or with a message of the
// subdivider. The faces with a hole, teeth or a slit need cuts.
TEST(As2PartitionEndToEnd, HarderPlanarFaces) {
    const Case cases[] = {
        {"plate with holes", [] { return cax_BODY{mut_test::LoopsBody(PlateWithHoles())}; }},
        {"comb of ten teeth", [] { return dtr_fixtures::PolygonSheet(Comb()); }},
        {"face with a slit", [] { return dtr_fixtures::PolygonSheet(Slit()); }},
        {"triangle 1, 4, 4.2", [] { return dtr_fixtures::PolygonSheet(ThinTriangle()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto model = vtp_fixtures::ModelOf(c.body());
        ASSERT_TRUE(model);
        gml_FaceGI* face = Faces(*model).at(0);
        const Outcome out = Partition(*model, face);
        if (out.error.empty() && std::string(c.name) != "triangle 1, 4, 4.2") {
            EXPECT_GE(out.pieces, 2);
        }
    }
}

// A long rectangle whose opposite sides match is meshed as it stands, without transitions.
TEST(As2PartitionEndToEnd, LongRectangleIsLeftWholeWithoutTransitions) {
    auto model = vtp_fixtures::ModelOf(dtr_fixtures::PolygonSheet({0, 0, 10, 0, 10, 2, 0, 2}));
    ASSERT_TRUE(model);
    const Outcome out = Partition(*model, Faces(*model).at(0));
    EXPECT_EQ(out.error, "");
    EXPECT_EQ(out.pieces, 1);
    EXPECT_EQ(model->NumberOfFaces(), 1);
    EXPECT_TRUE(out.listed);
}

// The suites' own fixture faces: sheets, the faces of solids with holes, curved faces.
TEST(As2PartitionEndToEnd, FixtureFaces) {
    const Case cases[] = {
        {"L-shaped sheet", [] { return dtr_fixtures::PolygonSheet({0, 0, 20, 0, 20, 10, 10, 10, 10, 20, 0, 20}); }},
        {"square frame",
         [] {
             return cax_BODY{mut_test::LoopsBody(
                 {Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), Polygon({{3, 3}, {7, 3}, {7, 7}, {3, 7}})})};
         }},
        {"holed plate", [] { return dtr_fixtures::HoledPlate(2); }},
        {"tube", [] { return dtr_fixtures::Tube(3, 1); }},
        {"plate with a hole", [] { return cax_BODY{mut_test::PlateWithHole()}; }},
        {"cylinder", [] { return dtr_fixtures::Cone(true); }},
        {"cone", [] { return dtr_fixtures::Cone(false); }},
        {"sphere", [] { return dtr_fixtures::Sphere(); }},
        {"torus patch", [] { return dtr_fixtures::TorusPatch(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto probe = vtp_fixtures::ModelOf(c.body());
        ASSERT_TRUE(probe);
        const int n = int(Faces(*probe).size());
        // Each face of the body on a fresh copy, so that every face meets the subdivider whole.
        for (int i = 0; i < n; ++i) {
            SCOPED_TRACE(i);
            auto model = vtp_fixtures::ModelOf(c.body());
            ASSERT_TRUE(model);
            Partition(*model, Faces(*model).at(std::size_t(i)));
        }
    }
}

}  // namespace CAE_TEST_FILE
