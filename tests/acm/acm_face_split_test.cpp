// Splits of periodic and singular faces, the selective imprint and the loop-type test.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "aci/impl/aci_AttribCleanup.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_Face.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_VirtualTopo.h"
#include "aci/impl/aci_VirtualTopoProp.h"
#include "acm/impl/acm_Face.h"
#include "acm/impl/acm_Shell.h"
#include "acm_shell_test_util.h"
#include "acm_test_util.h"
#include "aci/impl/aci_Util.h"
#include "fixtures/body_measures.h"
#include "fixtures/kernel_fixtures.h"
#include "fixtures/mut_face_bodies.h"
#include "kernel/bulletin.h"
#include "kernel/entity_list.h"
#include "kernel/geom/geom_surface.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/ops_bool/bool_api.h"
#include "kernel/query/query_api.h"
#include "kernel/ops_build/build_api.h"
#include "kernel/ops_build/sweep_options.h"
#include "acm/impl/acm_Surface.h"
#include "kernel/topology.h"

namespace CAE_TEST_FILE {

namespace {

using namespace acm_shell_test;
using kernel_fixtures::faces_of;

constexpr double kPi = 3.141592653589793;

std::vector<FACE*> FacesOfType(BODY* body, int type) {
    std::vector<FACE*> out;
    for (FACE* f : faces_of(body))
        if (f->geometry()->equation().type() == type) out.push_back(f);
    return out;
}

// Whether a loop of the face closes round the surface (a separation loop of any kind).
bool WrapsRound(FACE* face) {
    for (int type = 3; type <= 6; ++type)
        if (acm_Face::FaceHasLoopOfType(face, &type)) return true;
    return false;
}

// A planar square sheet [x0, x0 + w] x [y0, y0 + w] in the plane z = 0.
BODY* Square(double x0, double y0, double w) {
    FACE* f = acm_test::PolygonFace({{x0, y0, 0}, {x0 + w, y0, 0}, {x0 + w, y0 + w, 0}, {x0, y0 + w, 0}});
    EXPECT_NE(f, nullptr);
    return f ? aci_GetOwningBody(f) : nullptr;
}

// A vertical sheet in the plane x = x0 over y in [y0, y1] and z in [-h, h].
BODY* Wall(double x0, double y0, double y1, double h) {
    FACE* f = acm_test::PolygonFace({{x0, y0, -h}, {x0, y1, -h}, {x0, y1, h}, {x0, y0, h}});
    EXPECT_NE(f, nullptr);
    return f ? aci_GetOwningBody(f) : nullptr;
}

// The pieces of a periodic split: none closes round the surface or keeps a collecting mark.
// Returns their total area.
double CheckPieces(const std::vector<FACE*>& pieces) {
    double total = 0.0;
    for (FACE* f : pieces) {
        EXPECT_FALSE(WrapsRound(f));
        EXPECT_FALSE(aci_HasBoolMark(f, 10));
        total += Area(f);
    }
    return total;
}

ENTITY_LIST FaceList(BODY* body) {
    ENTITY_LIST list;
    api_get_faces(body, list);
    return list;
}

class FaceSplit : public ShellTest {};

TEST_F(FaceSplit, CylinderPiecesDoNotCloseRoundTheAxis) {
    BODY* cylinder = kernel_fixtures::make_cylinder(2.0, 5.0);
    std::vector<FACE*> sides = FacesOfType(cylinder, cone_type);
    ASSERT_EQ(sides.size(), 1u);
    ASSERT_TRUE(WrapsRound(sides[0]));
    const double area = Area(sides[0]);
    ASSERT_TRUE(acm_Face::SplitPeriodicFace(sides[0]));
    sides = FacesOfType(cylinder, cone_type);
    ASSERT_GE(sides.size(), 2u);
    EXPECT_NEAR(CheckPieces(sides), area, 1e-6 * area);
    EXPECT_TRUE(kernel_fixtures::checks_clean(cylinder));
}

TEST_F(FaceSplit, OneHoleOfTwoSplitKeepsItsRimsSharedWithThePlate) {
    // A plate with two holes: the split of one hole's wall (the other one's stays closed) cuts the
    // rims it shares with the plate's faces, and the plate's faces must take the same pieces.
    BODY* plate = kernel_fixtures::make_cuboid(10, 10, 2);
    ASSERT_NE(plate, nullptr);
    for (const double x : {-2.5, 2.5}) {
        BODY* hole = kernel_fixtures::make_cylinder(1, 10);
        ASSERT_NE(hole, nullptr);
        ASSERT_TRUE(api_apply_transf(hole, translate_transf(SPAvector(x, 0, -5))).ok());
        ASSERT_TRUE(api_boolean(hole, plate, SUBTRACTION).ok());
    }
    std::vector<FACE*> walls = FacesOfType(plate, cone_type);
    ASSERT_EQ(walls.size(), 2u);
    ASSERT_TRUE(acm_Face::SplitPeriodicFace(walls[0]));
    ASSERT_EQ(FacesOfType(plate, cone_type).size(), 3u);
    // Every edge between two faces of the closed plate.
    ENTITY_LIST edges;
    api_get_edges(plate, edges);
    for (ENTITY* e : edges) {
        std::vector<COEDGE*> coedges;
        static_cast<EDGE*>(e)->coedges(coedges);
        EXPECT_EQ(coedges.size(), 2u);
    }
    EXPECT_TRUE(kernel_fixtures::checks_clean(plate));
}

TEST_F(FaceSplit, TorusIsSplitInBothDirections) {
    FACE* face = TorusSheet(10.0, 2.0);
    ASSERT_NE(face, nullptr);
    BODY* body = aci_GetOwningBody(face);
    ASSERT_TRUE(acm_Face::SplitPeriodicFace(face));
    const std::vector<FACE*> pieces = faces_of(body);
    ASSERT_GE(pieces.size(), 4u);
    EXPECT_NEAR(CheckPieces(pieces), 4 * kPi * kPi * 10.0 * 2.0, 1e-4);
}

TEST_F(FaceSplit, FailedPeriodicSplitIsReportedAtLevelTwoOnly) {
    // A face of no body cannot be split.
    FACE* loose = nullptr;
    ASSERT_TRUE(api_make_cnface(SPAposition(0, 0, 0), SPAunit_vector(0, 0, 1), SPAvector(2, 0, 0), 1.0, 0.0, 1.0, 0.0,
                                2 * kPi, 5.0, loose)
                    .ok());
    for (int level : {1, 2}) {
        const DebugCapture capture(level);
        EXPECT_FALSE(acm_Face::SplitPeriodicFace(loose));
        EXPECT_EQ(capture.Text().find("ERROR*** - acm_Face::SplitPeriodicFace API FAILED\n") != std::string::npos,
                  level == 2);
    }
    EXPECT_EQ(aci_FindBoolMark(loose, 10), nullptr);
}

// The edges of the body whose box lies at the height z (a horizontal circle there).
int CirclesAt(BODY* body, double z, double tol) {
    int n = 0;
    ENTITY_LIST edges;
    api_get_edges(body, edges);
    for (ENTITY* e : edges) {
        const SPAbox b = get_edge_box(static_cast<EDGE*>(e), nullptr, TRUE);
        if (std::fabs(b.low().z() - z) < tol && std::fabs(b.high().z() - z) < tol) ++n;
    }
    return n;
}

TEST_F(FaceSplit, ConeApexRegionIsCutAtAFifthOfTheFarRadius) {
    BODY* cone = nullptr;
    ASSERT_TRUE(api_make_frustum(10.0, 4.0, 4.0, 0.0, cone).ok());
    FACE* side = FacesOfType(cone, cone_type)[0];
    const double area = Area(side);
    // The far end of the face's own range (from its box, which may reach a little past the base).
    double us, ue, vs, ve;
    aci_Face::GetSurfaceRange(side, &us, &ue, &vs, &ve);
    const SPAposition far = side->geometry()->equation().eval_position({ue, ve});
    const double farRadius = std::hypot(far.x(), far.y());
    ASSERT_NEAR(farRadius, 4.0, 0.5);
    ASSERT_TRUE(acm_Face::SplitSingularFace(side, get_body_box(cone))) << aci_GetErrorText();
    const std::vector<FACE*> sides = FacesOfType(cone, cone_type);
    ASSERT_EQ(sides.size(), 2u);
    // The circle where the cone's radius is a fifth of the far radius.
    const double cut = 0.2 * farRadius;
    EXPECT_EQ(CirclesAt(cone, 10.0 * (1.0 - cut / 4.0), 1e-6), 1);
    EXPECT_NEAR(Area(sides[0]) + Area(sides[1]), area, 1e-6 * area);
    const double cap = std::min(Area(sides[0]), Area(sides[1]));
    EXPECT_NEAR(cap, area * (cut / 4.0) * (cut / 4.0), 1e-6 * area);
    // Only the cone face was imprinted and the tool is gone: base, ring and cap.
    EXPECT_EQ(faces_of(cone).size(), 3u);
    EXPECT_TRUE(kernel_fixtures::checks_clean(cone));
}

TEST_F(FaceSplit, FailedSingularCutAnswersFalseAndLeavesNothing) {
    // A cone face of no body: its apex border is singular, the tool is made, the imprint has no
    // blank body and fails.
    BODY* cone = nullptr;
    ASSERT_TRUE(api_make_frustum(10.0, 4.0, 4.0, 0.0, cone).ok());
    FACE* side = FacesOfType(cone, cone_type)[0];
    ENTITY* copy = nullptr;
    ASSERT_TRUE(api_copy_entity_contents(side, copy).ok());
    FACE* loose = static_cast<FACE*>(copy);
    bool us = false, ue = false, vs = false, ve = false;
    ASSERT_TRUE(aci_Face::HasSingularity(loose, &us, &ue, &vs, &ve));
    kernel_clear_history();
    const std::size_t before = kernel_live_entity_count();
    const DebugCapture capture(2);
    EXPECT_FALSE(acm_Face::SplitSingularFace(loose, get_body_box(cone)));
    EXPECT_NE(capture.Text().find("ERROR*** - acm_Face::SplitSingularFace API FAILED\n"), std::string::npos);
    kernel_clear_history();
    EXPECT_EQ(kernel_live_entity_count(), before);
}

TEST_F(FaceSplit, SurfaceOfRevolutionGetsACylinderAtItsPole) {
    // A cubic profile from a point on the axis, revolved a full turn: a spline surface of
    // revolution (kind 1) whose v start border is the pole (0, 0, 4).
    const SPAposition pts[3] = {{0, 0, 4}, {2, 0, 2.5}, {3, 0, 0}};
    EDGE* profile = nullptr;
    ASSERT_TRUE(api_mk_ed_cubic(3, pts, SPAvector(1, 0, 0), SPAvector(0, 0, -1), 0.0, profile).ok());
    sweep_options opts;
    BODY* body = nullptr;
    ASSERT_TRUE(api_sweep_with_options(profile, SPAposition(0, 0, 0), SPAvector(0, 0, 1), 2 * kPi, &opts, body).ok());
    FACE* face = faces_of(body)[0];
    ASSERT_EQ(acm_Surface::GetSplineSurfType(face), 1);
    bool us = false, ue = false, vs = false, ve = false;
    ASSERT_TRUE(aci_Face::HasSingularity(face, &us, &ue, &vs, &ve));
    ASSERT_TRUE(vs);
    BODY* tool = nullptr;
    aci_InModifyBracket([&](outcome&) {
        EXPECT_TRUE(acm_Face::MakeSingularCutTool(face, get_body_box(body), 1, 0, tool));
    });
    ASSERT_NE(tool, nullptr);
    // A cylinder about the axis from the pole down past the level of the far point F (v at
    // 0.15 of the range), as wide as the surface there.
    const std::vector<FACE*> faces = faces_of(tool);
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_EQ(faces[0]->geometry()->equation().type(), cone_type);
    const SPAbox b = get_body_box(tool, nullptr, TRUE);
    EXPECT_NEAR(b.high().z(), 4.0, 1e-6);
    EXPECT_NEAR(b.low().x() + b.high().x(), 0.0, 1e-6);
    EXPECT_NEAR(b.low().y() + b.high().y(), 0.0, 1e-6);
    double u0, u1, v0, v1;
    aci_Face::GetSurfaceRange(face, &u0, &u1, &v0, &v1);
    const SPAposition f = face->geometry()->equation().eval_position({u0, 0.85 * v0 + 0.15 * v1});
    EXPECT_NEAR(b.high().x(), std::hypot(f.x(), f.y()), 1e-6);
    EXPECT_NEAR(4.0 - b.low().z(), 2.0 * (4.0 - f.z()), 1e-6);
}

TEST_F(FaceSplit, FullSphereGetsBothPolesCut) {
    BODY* ball = nullptr;
    ASSERT_TRUE(api_make_sphere(10.0, ball).ok());
    FACE* face = faces_of(ball)[0];
    ASSERT_TRUE(acm_Face::SplitSingularFace(face, get_body_box(ball))) << aci_GetErrorText();
    EXPECT_EQ(faces_of(ball).size(), 3u);
    // The cylinders of radius 0.35 r meet the sphere at height r sqrt(1 - 0.35^2).
    const double z = 10.0 * std::sqrt(1.0 - 0.35 * 0.35);
    EXPECT_GE(CirclesAt(ball, z, 1e-6), 1);
    EXPECT_GE(CirclesAt(ball, -z, 1e-6), 1);
}

// After the singular cut, splitting the band between the caps at its seam splits the circles the
// caps share with it: the caps keep their area (they stay traceable on their own surface) and
// the band's pieces cover the band.
TEST_F(FaceSplit, BandSplitAtItsSeamLeavesTheCapsWhole) {
    struct Case {
        const char* name;
        BODY* body;
    } cases[] = {{"sphere", nullptr}, {"cone", nullptr}};
    ASSERT_TRUE(api_make_sphere(2.0, cases[0].body).ok());
    ASSERT_TRUE(api_make_frustum(2.0, 1.0, 1.0, 0.0, cases[1].body).ok());
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        FACE* face = nullptr;
        for (FACE* f : faces_of(c.body))
            if (aci_Face::HasSingularity(f, nullptr, nullptr, nullptr, nullptr)) face = f;
        ASSERT_NE(face, nullptr);
        double total = 0.0;
        for (FACE* f : faces_of(c.body)) total += Area(f);
        ASSERT_TRUE(acm_Face::SplitSingularFace(face, get_body_box(c.body))) << aci_GetErrorText();
        FACE* band = nullptr;
        std::vector<FACE*> caps;
        std::vector<double> capAreas;
        for (FACE* f : faces_of(c.body)) {
            if (aci_Face::HasSingularity(f, nullptr, nullptr, nullptr, nullptr)) {
                caps.push_back(f);
                capAreas.push_back(Area(f));
            } else if (WrapsRound(f)) {
                band = f;
            }
        }
        ASSERT_NE(band, nullptr);
        ASSERT_FALSE(caps.empty());
        ASSERT_TRUE(acm_Face::SplitPeriodicFace(band));
        double after = 0.0;
        for (FACE* f : faces_of(c.body)) after += Area(f);
        EXPECT_NEAR(after, total, 1e-6 * total);
        for (size_t i = 0; i < caps.size(); ++i) EXPECT_NEAR(Area(caps[i]), capAreas[i], 1e-6 * total);
    }
}

// The sector cut of a sphere's pole cap whose rim the band's seam split divided: the pole to four
// points of the rim, one tool. The imprint either divides the cap into pieces that cover it or is
// refused and leaves the body as it was; it never reports success over lost faces.
TEST_F(FaceSplit, ImprintThatWouldLoseFacesIsRefusedAndUndone) {
    BODY* ball = nullptr;
    ASSERT_TRUE(api_make_sphere(2.0, ball).ok());
    ASSERT_TRUE(acm_Face::SplitSingularFace(faces_of(ball)[0], get_body_box(ball))) << aci_GetErrorText();
    FACE* band = nullptr;
    FACE* cap = nullptr;
    for (FACE* f : faces_of(ball)) {
        if (!aci_Face::HasSingularity(f, nullptr, nullptr, nullptr, nullptr))
            band = f;
        else if (get_face_box(f).high().z() > 1.0)
            cap = f;
    }
    ASSERT_TRUE(band && cap);
    ASSERT_TRUE(acm_Face::SplitPeriodicFace(band));
    double total = 0.0;
    for (FACE* f : faces_of(ball)) total += Area(f);
    const size_t faces = faces_of(ball).size();
    // The cap's rim: the circle at the height where the cut cylinder of radius 0.7 meets it.
    const double r = 0.7, z = std::sqrt(4.0 - r * r);
    const cax_Point pole{0, 0, 2};
    BODY* tool = nullptr;
    for (int i = 0; i < 4; ++i) {
        const double a = M_PI / 2 * i + M_PI;
        const cax_Point q{r * std::cos(a), r * std::sin(a), z};
        BODY* sheet = nullptr;
        ASSERT_TRUE(acm_Shell::SplitShellLineBy2Points(cap, &pole, &q, nullptr, &sheet) && sheet);
        if (!tool)
            tool = sheet;
        else
            ASSERT_TRUE(api_combine_body(sheet, tool).ok());
    }
    ENTITY_LIST blankFaces;
    blankFaces.add(cap);
    const bool ok = acm_Face::SelectiveImprint_NON_CONST(tool, FaceList(tool), ball, blankFaces);
    double after = 0.0;
    for (FACE* f : faces_of(ball)) after += Area(f);
    EXPECT_NEAR(after, total, 1e-6 * total);
    if (ok) {
        EXPECT_GT(faces_of(ball).size(), faces);
    } else {
        EXPECT_EQ(faces_of(ball).size(), faces);
    }
    api_del_entity(tool);
}

TEST_F(FaceSplit, FacesWithoutSingularBorderAreLeftAlone) {
    FACE* doughnut = TorusSheet(10.0, 2.0);
    ASSERT_NE(doughnut, nullptr);
    BODY* torus = aci_GetOwningBody(doughnut);
    BODY* box = kernel_fixtures::make_cuboid();
    for (BODY* body : {torus, box}) {
        const size_t before = faces_of(body).size();
        EXPECT_TRUE(acm_Face::SplitSingularFace(faces_of(body)[0], get_body_box(body)));
        EXPECT_EQ(faces_of(body).size(), before);
    }
}

TEST_F(FaceSplit, TorusToolOnlyWhenTheMajorRadiusIsNotAboveTheMinor) {
    FACE* doughnut = TorusSheet(10.0, 2.0);
    FACE* apple = TorusSheet(1.0, 3.0);
    ASSERT_NE(doughnut, nullptr);
    ASSERT_NE(apple, nullptr);
    BODY* body = aci_GetOwningBody(apple);
    BODY* none = reinterpret_cast<BODY*>(1);
    BODY* tool = nullptr;
    aci_InModifyBracket([&](outcome&) {
        EXPECT_FALSE(acm_Face::MakeSingularCutTool(doughnut, get_face_box(doughnut), 1, 1, none));
        EXPECT_TRUE(acm_Face::MakeSingularCutTool(apple, get_body_box(body), 1, 1, tool));
    });
    EXPECT_EQ(none, nullptr);
    ASSERT_NE(tool, nullptr);
    // A cylinder about the axis from the centre, as high as the minor radius.
    const std::vector<FACE*> faces = faces_of(tool);
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_EQ(faces[0]->geometry()->equation().type(), cone_type);
    const SPAbox b = get_body_box(tool, nullptr, TRUE);
    EXPECT_NEAR(b.high().z() - b.low().z(), 3.0, 1e-6);
}

TEST_F(FaceSplit, SelectiveImprintSplitsTheBlankFaceAndKeepsTheToolTransform) {
    BODY* blank = Square(0, 0, 10);
    BODY* tool = Wall(5, -5, 15, 5);
    ASSERT_TRUE(api_apply_transf(tool, translate_transf(SPAvector(0, 0, 0.5))).ok());
    const SPAtransf own = tool->transform()->transform();
    // A soft virtual-topology mark on every edge of the blank face: the two the tool crosses
    // lose it.
    ENTITY_LIST edges;
    api_get_edges(blank, edges);
    const int soft = 1;
    aci_InModifyBracket([&](outcome&) {
        for (ENTITY* e : edges) new aci_VirtualTopoProp(e, 7, 1, 6, 11, 1, &soft);
    });
    ASSERT_TRUE(acm_Face::SelectiveImprint_NON_CONST(tool, FaceList(tool), blank, FaceList(blank)))
        << aci_GetErrorText();
    EXPECT_EQ(faces_of(blank).size(), 2u);
    EXPECT_EQ(faces_of(tool).size(), 1u);
    ASSERT_NE(tool->transform(), nullptr);
    EXPECT_TRUE(tool->transform()->transform() == own);
    int stillSoft = 0;
    ENTITY_LIST after;
    api_get_edges(blank, after);
    for (ENTITY* e : after) stillSoft += aci_IsSoftVirtTopo(e) ? 1 : 0;
    // The bottom and top edges (y = 0, y = 10) were crossed at x = 5 and split in two; their
    // pieces lost the mark; the sides and the new edge have none or keep theirs.
    EXPECT_EQ(stillSoft, 2);
}

TEST_F(FaceSplit, SelectiveImprintFailuresUndoEverything) {
    BODY* blank = Square(0, 0, 10);
    BODY* far = Wall(50, -5, 15, 5);
    {
        const DebugCapture capture(1);
        EXPECT_FALSE(acm_Face::SelectiveImprint_NON_CONST(far, FaceList(far), blank, FaceList(blank)));
        EXPECT_NE(capture.Text().find("Error: Unexpected NULL int graph\t"), std::string::npos);
    }
    EXPECT_EQ(faces_of(blank).size(), 1u);
    {
        const DebugCapture capture(2);
        EXPECT_FALSE(acm_Face::SelectiveImprint_NON_CONST(blank, FaceList(blank), blank, FaceList(blank)));
        EXPECT_NE(capture.Text().find("Error: failed to start boolean phase - error:\t"), std::string::npos);
        EXPECT_NE(capture.Text().find("ERROR*** - acm_Face::SelectiveImprint_NON_CONST API FAILED\n"),
                  std::string::npos);
    }
    EXPECT_EQ(faces_of(blank).size(), 1u);
    {
        // Tool faces of another body than the tool cannot be paired.
        BODY* tool = Wall(5, -5, 15, 5);
        const DebugCapture capture(1);
        EXPECT_FALSE(acm_Face::SelectiveImprint_NON_CONST(tool, FaceList(far), blank, FaceList(blank)));
        EXPECT_NE(capture.Text().find("Error: api_selectively_intersect failed - error:\t"), std::string::npos);
    }
    {
        // A wall standing on the square's edge x = 0 meets it only along that edge: nothing new
        // to imprint.
        BODY* onEdge = Wall(0, -5, 15, 5);
        const DebugCapture capture(1);
        EXPECT_FALSE(acm_Face::SelectiveImprint_NON_CONST(onEdge, FaceList(onEdge), blank, FaceList(blank)));
        EXPECT_NE(capture.Text().find("Error: Failed to find intersection edges\t"), std::string::npos)
            << capture.Text();
    }
    EXPECT_EQ(faces_of(blank).size(), 1u);
    EXPECT_EQ(blank->lump()->shell()->face()->loop()->count_coedges(), 4);
}

// --- cuts that join two loops of a face -----------------------------------------------------------

// Imprints the straight cut from (x0, y0) to (x1, y1) on a face of a sheet in the plane z = 0,
// with the cutting tool the subdivider makes for it.
bool CutAlong(BODY* sheet, FACE* face, double x0, double y0, double x1, double y1) {
    cax_Point p{x0, y0, 0}, q{x1, y1, 0};
    BODY* tool = nullptr;
    if (!acm_Shell::SplitShellLineBy2Points(face, &p, &q, nullptr, &tool) || !tool) return false;
    ENTITY_LIST blankFaces;
    blankFaces.add(face);
    const bool ok = acm_Face::SelectiveImprint_NON_CONST(tool, FaceList(tool), sheet, blankFaces);
    api_del_entity(tool);
    return ok;
}

int LoopCount(FACE* face) {
    int n = 0;
    for (LOOP* l = face->loop(); l; l = l->next()) ++n;
    return n;
}

// The edges of the face used twice in one of its loops (slits), each checked: two coedges of
// opposite senses, partners of each other, in the same loop of this face.
int SlitEdges(FACE* face) {
    ENTITY_LIST edges;
    api_get_edges(face, edges);
    int slits = 0;
    for (ENTITY* e : edges) {
        std::vector<COEDGE*> cs;
        static_cast<EDGE*>(e)->coedges(cs);
        if (cs.size() != 2 || !cs[0]->loop() || cs[0]->loop() != cs[1]->loop()) continue;
        ++slits;
        EXPECT_EQ(cs[0]->loop()->face(), face);
        EXPECT_NE(cs[0]->sense(), cs[1]->sense());
        EXPECT_EQ(cs[0]->partner(), cs[1]);
        EXPECT_EQ(cs[1]->partner(), cs[0]);
    }
    return slits;
}

// Whether every loop of the face turns at each vertex into a corner the face fills: no other
// edge of the face at the vertex leaves into the corner between a coedge and the next one (the
// face lies left of its loops about its normal; edges taken as their chords).
bool CornersClean(FACE* face) {
    std::vector<COEDGE*> all;
    for (LOOP* l = face->loop(); l; l = l->next())
        for (COEDGE* c = l->start(); c; c = c->next()) {
            all.push_back(c);
            if (c->next() == l->start()) break;
        }
    auto leaving = [](EDGE* e, VERTEX* v) {
        return e->start() == v ? e->end_pos() - e->start_pos() : e->start_pos() - e->end_pos();
    };
    for (COEDGE* c : all) {
        VERTEX* v = c->end();
        SPAvector n = face->geometry()->equation().point_normal(v->position());
        if (face->sense() == REVERSED) n = -n;
        const SPAvector out = leaving(c->next()->edge(), v);
        auto turn = [&](const SPAvector& x) {
            const double a = std::atan2((out * x) % n, out % x);
            return a < 0.0 ? a + 2.0 * kPi : a;
        };
        const double corner = turn(leaving(c->edge(), v));
        for (COEDGE* d : all) {
            EDGE* e = d->edge();
            if (e == c->edge() || e == c->next()->edge() || (e->start() != v && e->end() != v)) continue;
            const double a = turn(leaving(e, v));
            if (a > 1e-9 && a < corner - 1e-9) return false;
        }
    }
    return true;
}

std::vector<mut_test::Piece> Rectangle(double x0, double y0, double x1, double y1) {
    return mut_test::Polygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
}

// A circle about the origin, its vertices on the y axis.
std::vector<mut_test::Piece> Circle(double r) {
    return {mut_test::Arc(0, r, 0, -r, 0, 0), mut_test::Arc(0, -r, 0, r, 0, 0)};
}

TEST_F(FaceSplit, CutsJoiningTwoLoopsLeaveOneSlitFaceUntilACutDividesIt) {
    struct Case {
        const char* name;
        std::vector<std::vector<mut_test::Piece>> loops;
        std::vector<std::array<double, 4>> cuts;   // from, to; the last one divides the face
        int pieceLoops = 2;                          // the loops of the two pieces at the end
        std::vector<int> slits = {};                 // after each cut but the last (default: one more each)
        int pieceSlits = 0;                          // of the two pieces at the end
    };
    const std::vector<Case> cases = {
        // A plain square divided at once.
        {"plain", {Rectangle(0, 0, 10, 10)}, {{5, 0, 5, 10}}},
        // A square frame: outer boundary to the hole (mid-edge to mid-edge), then across the
        // other side.
        {"frame", {Rectangle(0, 0, 10, 10), Rectangle(3, 3, 7, 7)}, {{0, 5, 3, 5}, {7, 5, 10, 5}}},
        // Two holes joined corner to corner, then the outer boundary to the joined hole, then
        // the division.
        {"corners",
         {Rectangle(0, 0, 10, 10), Rectangle(2, 2, 4, 4), Rectangle(6, 6, 8, 8)},
         {{4, 4, 6, 6}, {0, 0, 2, 2}, {8, 8, 10, 10}}},
        // The same first slit, then a cut to a corner the slit's loop passes twice, from either
        // side of the slit; the first hole ends up in one of the pieces.
        {"corner above",
         {Rectangle(0, 0, 10, 10), Rectangle(2, 2, 4, 4), Rectangle(6, 6, 8, 8)},
         {{4, 4, 6, 6}, {0, 8, 4, 4}, {8, 8, 10, 10}},
         3},
        {"corner below",
         {Rectangle(0, 0, 10, 10), Rectangle(2, 2, 4, 4), Rectangle(6, 6, 8, 8)},
         {{4, 4, 6, 6}, {8, 0, 4, 4}, {8, 8, 10, 10}},
         3},
        // Two holes joined mid-edge to mid-edge.
        {"edges",
         {Rectangle(0, 0, 10, 10), Rectangle(2, 4, 4, 6), Rectangle(6, 4, 8, 6)},
         {{4, 5, 6, 5}, {8, 5, 10, 5}, {0, 5, 2, 5}}},
        // An annulus, its circles cut inside their edges.
        {"annulus", {Circle(5), Circle(2)}, {{2, 0, 5, 0}, {-5, 0, -2, 0}}},
        // Two pairs of holes joined, the outer boundary to the middle of the upper pair's slit,
        // then on from there (a vertex the loop passes three times) to the middle of the lower
        // pair's slit; the division leaves each piece the halves of both slits.
        {"tee",
         {Rectangle(0, 0, 10, 10), Rectangle(2, 6, 4, 8), Rectangle(6, 6, 8, 8), Rectangle(2, 2, 4, 4),
          Rectangle(6, 2, 8, 4)},
         {{4, 7, 6, 7}, {4, 3, 6, 3}, {5, 10, 5, 7}, {5, 7, 5, 3}, {5, 0, 5, 3}},
         2,
         {1, 2, 4, 6},
         4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BODY* sheet = mut_test::LoopsBody(c.loops);
        ASSERT_NE(sheet, nullptr);
        // A sheet of two faces is checked as a sheet (open) only when its faces are double-sided.
        ASSERT_TRUE(api_body_to_2d(sheet).ok());
        std::vector<FACE*> faces = faces_of(sheet);
        ASSERT_EQ(faces.size(), 1u);
        FACE* face = faces[0];
        const double area = Area(face);
        int loops = LoopCount(face);
        ASSERT_EQ(loops, static_cast<int>(c.loops.size()));
        for (std::size_t i = 0; i + 1 < c.cuts.size(); ++i) {
            SCOPED_TRACE(i);
            const auto& k = c.cuts[i];
            ASSERT_TRUE(CutAlong(sheet, face, k[0], k[1], k[2], k[3])) << aci_GetErrorText();
            faces = faces_of(sheet);
            ASSERT_EQ(faces.size(), 1u);
            EXPECT_EQ(faces[0], face);
            EXPECT_EQ(LoopCount(face), --loops);
            EXPECT_EQ(SlitEdges(face), c.slits.empty() ? static_cast<int>(i + 1) : c.slits[i]);
            EXPECT_TRUE(CornersClean(face));
            EXPECT_NEAR(Area(face), area, 1e-9 * area);
            EXPECT_TRUE(kernel_fixtures::checks_clean(sheet));
        }
        // The last cut divides the face; also on a copy of the sheet, whose slit face is made
        // into an engine face afresh.
        BODY* copy = nullptr;
        ASSERT_TRUE(api_copy_body(sheet, copy).ok());
        for (BODY* body : {sheet, copy}) {
            SCOPED_TRACE(body == sheet ? "divided" : "copy divided");
            FACE* slit = faces_of(body)[0];
            const auto& k = c.cuts.back();
            ASSERT_TRUE(CutAlong(body, slit, k[0], k[1], k[2], k[3])) << aci_GetErrorText();
            faces = faces_of(body);
            ASSERT_EQ(faces.size(), 2u);
            EXPECT_TRUE(faces[0] == slit || faces[1] == slit);
            double total = 0.0;
            int pieceLoops = 0, pieceSlits = 0;
            for (FACE* f : faces) {
                EXPECT_EQ(f->sides(), DOUBLE_SIDED);
                pieceLoops += LoopCount(f);
                pieceSlits += SlitEdges(f);
                EXPECT_GT(Area(f), 0.1 * area);
                total += Area(f);
            }
            EXPECT_EQ(pieceLoops, c.pieceLoops);
            EXPECT_EQ(pieceSlits, c.pieceSlits);
            EXPECT_NEAR(total, area, 1e-9 * area);
            EXPECT_TRUE(kernel_fixtures::checks_clean(body));
        }
    }
}

TEST_F(FaceSplit, LoopTypes) {
    BODY* square = Square(0, 0, 10);
    FACE* face = faces_of(square)[0];
    const int periphery = 1;
    EXPECT_TRUE(acm_Face::FaceHasLoopOfType(face, &periphery));
    for (int other : {0, 2, 3, 4, 5, 6, 7, -1}) EXPECT_FALSE(acm_Face::FaceHasLoopOfType(face, &other)) << other;
    // A full cylinder side: two separation loops.
    BODY* cylinder = kernel_fixtures::make_cylinder(2.0, 5.0);
    EXPECT_TRUE(WrapsRound(FacesOfType(cylinder, cone_type)[0]));
    EXPECT_FALSE(acm_Face::FaceHasLoopOfType(FacesOfType(cylinder, cone_type)[0], &periphery));
}

}  // namespace

}  // namespace CAE_TEST_FILE
