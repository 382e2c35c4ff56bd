// Classification of working faces by their medial axis: the (J, C, E) table, the retyping of
// corner and junction nodes on real planar faces, the corner-angle bounds and the errors.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/gsl/gsl_Point.h"
#include "as2/impl/as2_AutoSubdivider2D.h"
#include "as2/impl/as2_FaceMATable.h"
#include "as2_plane_face.h"
#include "dtr/impl/dtr_DelPoint.h"
#include "dtr/impl/dtr_DelTri.h"
#include "dtr/impl/dtr_Triang2D.h"
#include "fixtures/dtr_faces.h"
#include "fixtures/gml_plain_model.h"
#include "fixtures/mes_reason.h"
#include "fixtures/mut_face_bodies.h"
#include "fixtures/mut_face_fixture.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"
#include "max/impl/max_MedialAxis.h"
#include "max/impl/max_MedialAxisNode.h"

namespace CAE_TEST_FILE {

namespace {

using mes_reason::Reason;

const auto PlaneFace = As2PlaneFace;

// Deriving from the subdivider gives the tests its working faces and its face table without
// running a whole pass. Work adds the face to the working faces but gives it no row in the table.
class Subdivider : public as2_AutoSubdivider2D {
public:
    Subdivider() {
        // A table already made by the base constructor is kept, since replacing the pointer would
        // lose it.
        if (!m_FaceMATable) m_FaceMATable = new as2_FaceMATable(100);
    }
    as2_FaceMATable& Table() { return *m_FaceMATable; }
    void Work(gml_FaceGI* face) { m_Faces.append(face); }
    // Reads the class stored in the face's row and computes nothing, so the face needs a row and a
    // class before the call.
    int ClassOf(const gml_FaceGI* face) { return m_FaceMATable->GetClass(m_FaceMATable->Find(face)); }
};

// One planar face with the model that owns it and a subdivider of its own, so no classification
// carries over from one sheet to the next. The face stays null when no model comes back, which is
// why the tests assert it before use.
struct Sheet {
    explicit Sheet(cax_BODY body) : model(gml_fixtures::PlainModelOf(body)) {
        if (model) face = PlaneFace(*model);
    }
    // The list holds x and y in turn, one pair per corner: eight numbers describe a quadrilateral.
    explicit Sheet(const std::vector<double>& xy) : Sheet(dtr_fixtures::PolygonSheet(xy)) {}
    // Classifies the face and returns its class.
    int Classify(bool narrow, bool flattenT) {
        // The axis has to come from this same subdivider, because ClassifyFace looks the face up
        // in its table and throws when it has no row there.
        sub.ClassifyFace(face, sub.GetMedialAxis(face), narrow, flattenT);
        return sub.ClassOf(face);
    }
    // Counts the types as they stand at the time of the call. Classification rewrites them on the
    // triangles, so call this after Classify to see the result. Looking up a type that does not
    // occur yields 0, so absent types can be compared directly.
    std::map<dtr_TriType, int> NodeTypes() {
        std::map<dtr_TriType, int> counts;
        for (const max_MedialAxisNode* n : sub.GetMedialAxis(face)->MANodes()) ++counts[n->Triangle()->type()];
        return counts;
    }
    // Declared before the subdivider, so it is destroyed after it and the face outlives the tables
    // that refer to it.
    std::unique_ptr<gml_GeometricModel> model;
    gml_FaceGI* face = nullptr;
    Subdivider sub;
};

const std::vector<double> kTriangle = {0, 0, 10, 0, 5, 8};
const std::vector<double> kRectangle = {0, 0, 10, 0, 10, 2, 0, 2};
// A rectangle whose top has an outward apex of 160 degrees at (5, 4 + 5 tan 10).
const double kApexY = 4 + 5 * std::tan(10 * M_PI / 180);
// Each half of the top rises 5 tan 10, about 0.88, over a run of 5, so the apex measures 180 - 2 *
// 10 = 160 degrees and the two shoulders beside it 90 + 10 = 100.
const std::vector<double> kApex = {0, 0, 10, 0, 10, 4, 5, kApexY, 0, 4};

}  // namespace

// Neighbouring rows show how exact the match is: 1,1,2 gives class 6, but one more E node gives 8.
// With one junction and three corners the E count makes no difference between 0 and 5.
TEST(As2Classification, ClassFromNodeCounts) {
    struct Case {
        int j, c, e, cls;
    } cases[] = {
        {0, 0, 0, 1}, {0, 0, 1, 2}, {0, 0, 2, 5}, {0, 1, 0, 0}, {0, 1, 1, 4}, {0, 2, 0, 2},
        {1, 0, 0, 2}, {1, 0, 1, 3}, {1, 0, 2, 5}, {1, 0, 3, 7}, {1, 1, 0, 0}, {1, 1, 1, 4},
        {1, 1, 2, 6}, {1, 2, 0, 2}, {1, 2, 1, 5}, {1, 3, 0, 4}, {1, 3, 5, 4}, {2, 2, 2, 7},
        // anything else
        {0, 0, 3, 8}, {0, 1, 2, 8}, {0, 2, 1, 8}, {0, 3, 0, 8}, {1, 0, 4, 8}, {1, 1, 3, 8},
        {1, 2, 2, 8}, {1, 4, 0, 8}, {2, 0, 0, 8}, {2, 2, 1, 8}, {2, 2, 3, 8}, {3, 2, 2, 8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(as2_AutoSubdivider2D::ClassFromCounts(c.j, c.c, c.e), c.cls) << c.j << "," << c.c << "," << c.e;
}

TEST(As2Classification, ThreeCorneredFaceIsClassFour) {
    Sheet s(kTriangle);
    ASSERT_TRUE(s.face);
    // One junction and three corners without E nodes is the row 1,3,0 of the table, hence class 4.
    EXPECT_EQ(s.Classify(true, false), 4);
    auto types = s.NodeTypes();
    EXPECT_EQ(types[dtr_J_TYPE], 1);
    EXPECT_EQ(types[dtr_C_TYPE], 3);
}

TEST(As2Classification, TwoEdgeJunctionsMakeClassFive) {
    Sheet s(kRectangle);
    ASSERT_TRUE(s.face);
    // The four corners are typed CE rather than C and stay out of the corner count, so the table
    // is read at 0,0,2, which is class 5.
    EXPECT_EQ(s.Classify(true, false), 5);
    auto types = s.NodeTypes();
    EXPECT_EQ(types[dtr_J_TYPE], 0);
    EXPECT_EQ(types[dtr_E_TYPE], 2);
    EXPECT_EQ(types[dtr_CE_TYPE], 4);
    EXPECT_EQ(types[dtr_C_TYPE], 0);
}

TEST(As2Classification, ClassifyingTwiceWithFlattenTKeepsTheClass) {
    for (const auto* xy : {&kRectangle, &kTriangle, &kApex}) {
        Sheet s(*xy);
        ASSERT_TRUE(s.face);
        const int first = s.Classify(true, true);
        EXPECT_EQ(s.NodeTypes()[dtr_T_TYPE], 0);
        // The second call meets the node types that the first one wrote into the same triangles,
        // so the retyping must not change the counts when applied to its own result.
        EXPECT_EQ(s.Classify(true, true), first);
        s.sub.ClassifyFaceAgain(s.face, true);
        EXPECT_EQ(s.sub.ClassOf(s.face), first);
    }
}

TEST(As2Classification, NarrowAndWideCornerBounds) {
    // Nodes at the apex corner (160 degrees) by type after classifying with the bound.
    auto apexNodes = [](bool narrow, std::map<dtr_TriType, int>& types, double& angle) {
        // A fresh sheet for each bound, since the types left by the narrow run would otherwise be
        // the starting point of the wide one.
        Sheet s(kApex);
        ASSERT_TRUE(s.face);
        max_MedialAxis* axis = s.sub.GetMedialAxis(s.face);
        const dtr_DelPoint* apex = nullptr;
        const dtr_DelTri* apexTri = nullptr;
        for (const max_MedialAxisNode* node : axis->MANodes())
            for (int k = 0; k < 3; ++k) {
                const dtr_DelPoint* p = node->Triangle()->GetDPoint(k);
                // The apex is the highest vertex of the outline, so its height alone identifies
                // it.
                if (p->BdyElementType() == dtr_DPOnVertex && std::fabs(p->GetPosition3D().Y() - kApexY) < 1e-9) {
                    apex = p;
                    apexTri = node->Triangle();
                }
            }
        // A fatal assertion leaves only the lambda, which therefore returns nothing and hands its
        // results back by reference.
        ASSERT_TRUE(apex);
        const int k = apexTri->GetDPoint(0) == apex ? 0 : apexTri->GetDPoint(1) == apex ? 1 : 2;
        // Takes a corner of the triangle other than the apex: index 2 when the apex is at 1,
        // otherwise index 1.
        angle = s.sub.CornerAngle(s.face, apex, apexTri->GetDPoint(k == 1 ? 2 : 1));
        s.Classify(narrow, false);
        for (const max_MedialAxisNode* node : axis->MANodes()) {
            const dtr_DelTri* t = node->Triangle();
            if (t->GetDPoint(0) == apex || t->GetDPoint(1) == apex || t->GetDPoint(2) == apex) ++types[t->type()];
        }
    };
    std::map<dtr_TriType, int> narrow, wide;
    double angle = 0.0;
    apexNodes(true, narrow, angle);
    EXPECT_NEAR(angle, 160.0, 1e-6);
    apexNodes(false, wide, angle);
    EXPECT_GE(narrow[dtr_C_TYPE] + narrow[dtr_CE_TYPE], 1);
    EXPECT_EQ(narrow[dtr_F_TYPE], 0);
    EXPECT_EQ(wide[dtr_C_TYPE] + wide[dtr_CE_TYPE], 0);
    // The same nodes change sides: as many become F under the wide bound as were C or CE under the
    // narrow one.
    EXPECT_EQ(wide[dtr_F_TYPE], narrow[dtr_C_TYPE] + narrow[dtr_CE_TYPE]);
}

TEST(As2Classification, ShapesThatNoSimpleClassDescribe) {
    Sheet ring(dtr_fixtures::Tube(4, 2));
    ASSERT_TRUE(ring.face);
    EXPECT_EQ(ring.face->LoopCount(), 2);
    // Two loops alone do not make a face touch itself; compare the seamed cylinder below.
    EXPECT_FALSE(ring.sub.TouchesItself(ring.face));
    EXPECT_EQ(ring.Classify(true, false), 8);

    struct Case {
        const char* name;
        std::vector<double> xy;
        int junctions;  // J nodes after the retyping
        int cls;
    } cases[] = {
        {"T shape (one junction, three edge-like ends)", {0, 0, 10, 0, 10, 2, 6, 2, 6, 6, 4, 6, 4, 2, 0, 2}, 1, 7},
        {"comb (three junctions)",
         {0, 0, 14, 0, 14, 10, 12, 10, 12, 2, 8, 2, 8, 10, 6, 10, 6, 2, 2, 2, 2, 10, 0, 10}, 3, 8},
        {"plus (two junctions, four edge-like ends)",
         {4, 0, 6, 0, 6, 4, 10, 4, 10, 6, 6, 6, 6, 10, 4, 10, 4, 6, 0, 6, 0, 4, 4, 4}, 2, 8},
    };
    // The T gets class 7 from the row 1,0,3. The comb and the plus have junction counts that match
    // no simple row and fall through to 8.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sheet s(c.xy);
        ASSERT_TRUE(s.face);
        EXPECT_EQ(s.Classify(true, false), c.cls);
        EXPECT_EQ(s.NodeTypes()[dtr_J_TYPE], c.junctions);
    }
}

TEST(As2Classification, AllTTriangulationIsClassOneAndKeepsItsTypes) {
    Sheet s(kTriangle);
    ASSERT_TRUE(s.face);
    max_MedialAxis* axis = s.sub.GetMedialAxis(s.face);
    // The types are forced by hand after the axis is built. The assertion that follows confirms
    // that they reached the triangulation, so the class does come from a face with only T nodes.
    for (dtr_DelTri* t : axis->GetDomainTriangles()) t->SetType(dtr_T_TYPE);
    ASSERT_TRUE(s.sub.GetFaceDDT(s.face)->IsAllTType());
    // No J, C or E node means 0,0,0 and class 1. Flattening is requested here, yet the T types
    // must survive it.
    EXPECT_EQ(s.Classify(true, true), 1);
    for (const max_MedialAxisNode* n : axis->MANodes()) EXPECT_EQ(n->Triangle()->type(), dtr_T_TYPE);
}

TEST(As2Classification, Errors) {
    Sheet s(kRectangle);
    ASSERT_TRUE(s.face);
    max_MedialAxis* axis = s.sub.GetMedialAxis(s.face);
    Subdivider other;  // its table does not hold the face
    EXPECT_EQ(Reason([&] { other.ClassifyFace(s.face, axis, true, false); }), "Error: failed to locate face");
    const gml_CoedgeGI* c = s.face->LoopFirstCoedge(1);
    // Two steps along the four-sided loop lead to the side that does not meet the start vertex of
    // the first coedge.
    const gml_CoedgeGI* opposite = c->Next()->Next();
    dtr_DelPoint inside(5, 1, 0, gsl_Point(5, 1, 0), 9000, dtr_DPInternal, nullptr);
    dtr_DelPoint corner(0, 0, 0, gsl_Point(0, 0, 0), 9001, dtr_DPOnVertex, c->StartVertex());
    // This point and the next share their coordinates and differ in the coedge they lie on. One
    // makes CornerAngle throw and the other gives 90 degrees, so the coedge decides and not the
    // position.
    dtr_DelPoint onOpposite(0, 0, 0, gsl_Point(0, 0, 0), 9002, dtr_DPOnEdge, opposite);
    dtr_DelPoint onOwn(0, 0, 0, gsl_Point(0, 0, 0), 9003, dtr_DPOnEdge, c);
    EXPECT_EQ(Reason([&] { s.sub.CornerAngle(s.face, &inside, &onOwn); }), "Error: failed to locate vertex");
    EXPECT_EQ(Reason([&] { s.sub.CornerAngle(s.face, &corner, &onOpposite); }), "Error: failed to locate coedge");
    EXPECT_EQ(Reason([&] { s.sub.CornerAngle(s.face, &corner, &inside); }), "Error: failed to locate coedge");
    EXPECT_NEAR(s.sub.CornerAngle(s.face, &corner, &onOwn), 90.0, 1e-6);
}


TEST(As2Classification, AFaceAcrossItsOwnSeamTouchesItself) {
    mut_test::PlanarFace cylinder(mut_test::SeamedCylinder());
    ASSERT_TRUE(cylinder.Face());
    Subdivider sub;
    // The face meets itself along the seam, while the plain rectangle has no such edge.
    EXPECT_TRUE(sub.TouchesItself(cylinder.Face()));
    Sheet plain(kRectangle);
    ASSERT_TRUE(plain.face);
    EXPECT_FALSE(plain.sub.TouchesItself(plain.face));
}

TEST(As2Classification, OnlyUnclassifiedFacesAreClassifiedAgain) {
    struct Case {
        // The triangle's true class is 4, so a stored 3 or 0 that survives proves the face was
        // left alone. Class 0 is a real result of the table, not a mark for a missing class.
        int stored, after;
    } cases[] = {{9, 4}, {8, 4}, {3, 3}, {0, 0}};
    for (const Case& c : cases) {
        Sheet s(kTriangle);
        ASSERT_TRUE(s.face);
        s.sub.Work(s.face);
        // Gives the face its row, without which Find would have no valid index for SetClass.
        s.sub.GetMedialAxis(s.face);
        s.sub.Table().SetClass(s.sub.Table().Find(s.face), c.stored);
        s.sub.ClassifyUnclassifiedFaces(true);
        EXPECT_EQ(s.sub.ClassOf(s.face), c.after) << c.stored;
    }
    // A working face not yet in the table gets its row and class.
    Sheet fresh(kTriangle);
    ASSERT_TRUE(fresh.face);
    // No axis is requested first this time, so the classification itself has to add the row.
    fresh.sub.Work(fresh.face);
    fresh.sub.ClassifyUnclassifiedFaces(true);
    ASSERT_GE(fresh.sub.Table().Find(fresh.face), 0);
    EXPECT_EQ(fresh.sub.ClassOf(fresh.face), 4);
}

// With the wide bound the 160-degree apex is no corner: its node becomes F and the junction next
// to it a flat junction, so the face drops from class 6 to class 5.
TEST(As2Classification, AFlatCornerMakesItsJunctionFlat) {
    struct Case {
        bool narrow;
        int cls, j, c, fj, f;
    } cases[] = {{true, 6, 1, 1, 0, 0}, {false, 5, 0, 0, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.narrow ? "narrow" : "wide");
        Sheet s(kApex);
        ASSERT_TRUE(s.face);
        EXPECT_EQ(s.Classify(c.narrow, true), c.cls);
        auto t = s.NodeTypes();
        EXPECT_EQ(t[dtr_J_TYPE], c.j);
        EXPECT_EQ(t[dtr_C_TYPE], c.c);
        EXPECT_EQ(t[dtr_FJ_TYPE], c.fj);
        EXPECT_EQ(t[dtr_F_TYPE], c.f);
        EXPECT_EQ(t[dtr_E_TYPE], 2);
    }
}

}  // namespace CAE_TEST_FILE
