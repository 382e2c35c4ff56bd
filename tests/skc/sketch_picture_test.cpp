// A sketch with a rectangle, a circle, an arc, dimensions of every kind and constraint symbols,
// drafted and written as SVG so that the picture can be looked at (sketch_picture.svg in the
// test's working folder); the test checks what was recorded and that the file holds it.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <tuple>

#include "app/gdr/gdr_Renderer.h"
#include "app/gdr/gdr_SvgWriter.h"
#include "skc/impl/skc_DimAng.h"
#include "skc/impl/skc_DimDist.h"
#include "skc/impl/skc_DimHor.h"
#include "skc/impl/skc_DimObl.h"
#include "skc/impl/skc_DimRad.h"
#include "skc/impl/skc_DimVer.h"
#include "skc/impl/skc_SketchEditor.h"
#include "skc/impl/skc_PDO.h"
#include "skc_fixture.h"

namespace CAE_TEST_FILE {

using namespace skc_test;

TEST(SketchPicture, EveryKindDrawnAndWritten) {
    skc_Sketch s;
    const gsl_Point corners[4] = {gsl_Point(-60, -30, 0), gsl_Point(20, -30, 0), gsl_Point(20, 20, 0), gsl_Point(-60, 20, 0)};
    Rectangle r = AddRectangle(s, corners);
    // Shown whether or not the solver would take them: the picture draws what the sketch holds.
    for (auto [a, b, type] : {std::tuple<skc_Entity*, skc_Entity*, skc_ConstraintType>{r.l[0], nullptr, skc_ConstraintType::HORIZONTAL},
                              {r.l[1], nullptr, skc_ConstraintType::VERTICAL},
                              {r.v[0], nullptr, skc_ConstraintType::FIXED},
                              {r.l[0], r.l[2], skc_ConstraintType::PARALLEL}})
        s.AddConstraint(new skc_Constraint(a, b, type));
    auto* circle = AddCurve(s, new skc_Circle(*AddVertex(s, 50, 0), *AddVertex(s, 65, 0)));
    auto* arc = AddCurve(s, new skc_Arc(*AddVertex(s, 50, 50), *AddVertex(s, 60, 60), *AddVertex(s, 50, 40),
                                        skc_ArcType::CENTERSTARTEND, false));
    (void)arc;
    s.AddDimension(new skc_DimHor(*r.v[0], *r.v[1], gsl_Point(-20, -45, 0), false));
    s.AddDimension(new skc_DimVer(*r.v[1], *r.v[2], gsl_Point(35, -5, 0), false));
    s.AddDimension(new skc_DimObl(*r.v[0], *r.v[2], gsl_Point(-10, 0, 0), true));
    s.AddDimension(new skc_DimRad(*circle, gsl_Point(75, 20, 0), skc_DimRadDimType::RADIUS, false));
    s.AddDimension(new skc_DimAng(*r.l[0], *r.l[1], gsl_Point(10, -20, 0), false));
    s.AddDimension(new skc_DimDist(*r.v[3], *circle, gsl_Point(0, 35, 0), false));

    skc_SketchEditor editor;
    editor.GetPDO()->SetSketch(&s);
    editor.GetPDO()->Rebuild();
    gdr_Renderer renderer;
    gdr_Camera camera;
    camera.SetWindow(900, 700);
    camera.SetPixelSize(0.25);
    camera.SetView(g3d_Point(5, 5, 0), g3d_Vector(0, 0, 1), g3d_Vector(0, 1, 0));
    renderer.SetCamera(camera);
    editor.Draft(renderer, 1);

    int labels = 0, symbols = 0;
    for (const gdr_Text& t : renderer.Texts()) (t.font.find("-100-") != std::string::npos ? symbols : labels) += 1;
    EXPECT_EQ(labels, 6) << "one label per dimension";
    EXPECT_EQ(symbols, 2) << "H and V";
    EXPECT_EQ(renderer.Markers().size(), 9u) << "the vertices of the rectangle, the circle and the arc";

    gdr_SvgWriter writer(900, 700);
    writer.SetTitle("sketch with every kind of dimension");
    ASSERT_TRUE(writer.Write(renderer, "sketch_picture.svg"));
    std::ifstream in("sketch_picture.svg");
    std::stringstream svg;
    svg << in.rdbuf();
    EXPECT_NE(svg.str().find(">H<"), std::string::npos);
    EXPECT_NE(svg.str().find("<line"), std::string::npos);
    EXPECT_NE(svg.str().find("stroke-dasharray=\"10 3 2 3\""), std::string::npos) << "the axes' centre-line pattern";
    EXPECT_EQ(svg.str().find("stroke-width=\"0\""), std::string::npos) << "default-width lines stay visible";
}

}  // namespace CAE_TEST_FILE
