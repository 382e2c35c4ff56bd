// The placement of an old sketch: the ties it finds (coincidence first, then dimensions), the
// offset onto model vertices, circular edges and datum points of the part and of a translated
// instance, its refusals, copies, stored record and older version, and its debug report.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "aci/impl/aci_caxDatum.h"
#include "app/bas/bas_Mdb.h"
#include "app/cls/cls_Record.h"
#include "app/nex/nex_AssertException.h"
#include "ske/ske_test_support.h"
#include "skt/ftr/impl/sktF_Placement.h"
#include "skt_fixture.h"

namespace CAE_TEST_FILE {

using namespace skt_test;
using ske_test::AddLine;
using ske_test::P;

namespace {

int Id(const ske_SkVertex* v) { return static_cast<int>(v->GetID()); }

// A reference line from a to b and an own line from b on: b is the coincidence vertex.
int CoincidenceAt(ske_Sketch& s, const gsl_Point& a, const gsl_Point& b) {
    // AddLine looks vertices up by their coordinates, so the second line takes the vertex the
    // first one left at b. That one vertex then belongs to reference and own geometry at once, and
    // the id returned stands for both uses.
    ske_Line* ref = AddLine(s, a, b, BACKGROUND);
    AddLine(s, b, P(b.X(), b.Y() + 3), FOREGROUND);
    return Id(ref->GetHandle2nd());
}

// A reference line and an own line apart; a horizontal (or vertical) dimension from the
// reference line's start to the own line's start. The reference start's id.
int DimensionFrom(ske_Sketch& s, const gsl_Point& ref, bool horizontal, ske_Line*& own) {
    // The parameter own goes in and out. A null pointer has the own line drawn and handed back;
    // passing the same pointer again reuses that line, so that a horizontal and a vertical
    // dimension can end on one own vertex.
    ske_Line* r = AddLine(s, ref, P(ref.X() + 1, ref.Y()), BACKGROUND);
    own = own ? own : AddLine(s, P(30, 20), P(33, 20), FOREGROUND);
    const int a = Id(r->GetHandle1st()), b = Id(own->GetHandle1st());
    // ASSERT_NE would not compile here because it returns without a value, so a failed dimension
    // is only recorded and the id is still returned.
    EXPECT_NE(horizontal ? s.CreateDimHor(a, b, P(10, 30)) : s.CreateDimVer(a, b, P(40, 10)), 0);
    return a;
}

}  // namespace

TEST(SktPlacement, WithoutTiesTheOffsetIsZeroAndTheParentsAreReplaced) {
    Part part;
    ske_Sketch* s = part.NewSketch();
    AddLine(*s, P(0, 0), P(4, 0));
    // Parent 5 is appended as permanent and parent 6 is not. Regenerating drops 6 and keeps 5, and
    // since no tie is found nothing is added in their place.
    part.feature->AppendParentID(5, true);
    part.feature->AppendParentID(6, false);
    sktF_Placement p(7);
    EXPECT_TRUE(p.Regenerate(part.feature, &part.list));
    EXPECT_TRUE(Near(p.GetOffset(), 0, 0, 0));
    EXPECT_FALSE(p.IsConstrained());
    ASSERT_EQ(part.feature->NmrParentIDs(), 1);
    EXPECT_EQ(part.feature->GetNthParentID(1), 5u);
}

TEST(SktPlacement, ACoincidenceToAModelVertexBringsTheSketchVertexOntoIt) {
    struct Case {
        bool moved;
        double x, y;  // the model vertex in sketch coordinates
    } cases[] = {{false, 5, 5}, {true, 25, 5}};
    for (const Case& c : cases) {
        Part part;
        ASSERT_NE(part.model, nullptr);
        ske_Sketch* s = part.NewSketch();
        // The sketch vertex starts at (1, 0), so the offset has to be the model vertex less that:
        // (4, 5) for the part and (24, 5) for the instance moved by 20 along x.
        const int v = CoincidenceAt(*s, P(0, 0), P(1, 0));
        s->AssociateVertexToBackground(v, part.VertexAt(gsl_Point(5, 5, 1), c.moved ? part.movedId : 1000));
        // A dimension tie as well: the coincidence wins and the dimensions are not searched.
        ske_Line* own = nullptr;
        DimensionFrom(*s, P(-3, -3), true, own);
        sktF_Placement p(7);
        ASSERT_TRUE(p.Regenerate(part.feature, &part.list)) << c.moved;
        EXPECT_TRUE(p.IsConstrained());
        EXPECT_TRUE(p.CoincidenceTie().found);
        EXPECT_EQ(p.CoincidenceTie().skvId, static_cast<unsigned>(v));
        EXPECT_FALSE(p.HorizontalTie().found);
        EXPECT_FALSE(p.VerticalTie().found);
        EXPECT_TRUE(Near(p.GetOffset(), c.x - 1, c.y, 0)) << c.moved;
        // The single parent comes from the coincidence; the dimension's reference vertex is tied
        // to nothing and adds none.
        EXPECT_EQ(part.feature->NmrParentIDs(), 1);
    }
}

TEST(SktPlacement, ACoincidenceToAnEdgeTakesTheCentreOfItsCurveOrOfTheArcItSpans) {
    Part part;
    {
        ske_Sketch* s = part.NewSketch();
        // The circular edge is centred on the sketch origin, so bringing the vertex at (1, 2) onto
        // the centre takes an offset of (-1, -2).
        const int v = CoincidenceAt(*s, P(0, 0), P(1, 2));
        s->AssociateVertexToBackground(v, part.TopCircle());
        sktF_Placement p(7);
        ASSERT_TRUE(p.Regenerate(part.feature, &part.list));
        EXPECT_TRUE(Near(p.GetOffset(), -1, -2, 0));
    }
    {
        // A straight open edge: the arc through its ends along its own tangent is no arc.
        ske_Sketch* s = part.NewSketch();
        const int v = CoincidenceAt(*s, P(0, 0), P(1, 2));
        s->AssociateVertexToBackground(v, part.EdgeFromTo(gsl_Point(-5, 5, 1), gsl_Point(5, 5, 1)));
        sktF_Placement p(7);
        // The failure shows in each result: Regenerate returns false, IsOk turns false, the tie
        // does not count as found and the offset stays zero.
        EXPECT_FALSE(p.Regenerate(part.feature, &part.list));
        EXPECT_FALSE(p.IsOk());
        EXPECT_FALSE(p.CoincidenceTie().found);
        EXPECT_TRUE(Near(p.GetOffset(), 0, 0, 0));
    }
    {
        // An open half circle: the arc through its ends along its start tangent is the circle's
        // own, about the origin. The part's geometry is a half-disc prism here.
        std::unique_ptr<gml_GeometricModel> prism = vtp_fixtures::ModelOf(skt_fixtures::HalfDiscPrismBody(), true);
        ASSERT_NE(prism, nullptr);
        // Descriptors find their entity again through its ids, so the model gets them before a
        // descriptor is made from one of its edges.
        prism->AddAndSynchPersIds(nullptr);
        const gml_CoedgeGI* arc = nullptr;
        gsl_Point s0, e0;
        // Coedges are numbered from 1 and a null pointer ends the list. Edges of another type or
        // without two end vertices are passed over. The loop stops at the first match, so s0 and
        // e0 still hold the ends of the chosen arc afterwards.
        for (int i = 1; gml_CoedgeGI* c = prism->GetCoedge(i); ++i) {
            if (c->Type() != 2 || !c->StartVertex() || !c->EndVertex()) continue;
            c->StartVertex()->GetCoords(s0);
            c->EndVertex()->GetCoords(e0);
            if (s0.GetDistance(e0) > 1) arc = c;
            if (arc) break;
        }
        ASSERT_NE(arc, nullptr);
        // The ends lie 6 apart, the diameter of a half circle of radius 3 about the origin.
        ASSERT_NEAR(s0.GetDistance(e0), 6, 1e-6);
        const double z = s0.Z();
        auto* geom = new geu_EdgeDescriptor(arc, 1000, false);
        // release() gives up the pointer without destroying the model, so arc and the descriptor
        // made from it stay usable. The evaluated geometry set for 1000 then makes the prism what
        // the placement looks the edge up in.
        part.model = prism.release();
        part.list.GetEvaluatedRep().SetGeom(1000, new brp_EvaluatedGeom(1000, part.model));
        ske_Sketch* s = part.NewSketch();
        // Lifts the sketch plane to the height of the arc, so that the arc's centre falls on the
        // sketch origin and the offset needs no z part.
        s->SetRigidTransform(gsl_Matrix::Translation(gsl_Vector(0, 0, z)));
        const int v = CoincidenceAt(*s, P(0, 0), P(1, 2));
        s->AssociateVertexToBackground(v, geom);
        sktF_Placement p(7);
        ASSERT_TRUE(p.Regenerate(part.feature, &part.list));
        EXPECT_TRUE(p.IsOk());
        EXPECT_TRUE(p.CoincidenceTie().found);
        // The centre is derived from the end points and the start tangent rather than read from a
        // circle, and it is compared with a tolerance of 1e-6.
        EXPECT_TRUE(Near(p.GetOffset(), -1, -2, 0, 1e-6));
    }
}

TEST(SktPlacement, DimensionTiesMoveByTheirReferences) {
    Part part;
    {
        // Only a horizontal tie: both coordinates from its reference.
        ske_Sketch* s = part.NewSketch();
        ske_Line* own = nullptr;
        // The dimension measures x only, yet the reference vertex at (0, 0) is brought wholly onto
        // (5, 5), so y moves as well.
        const int h = DimensionFrom(*s, P(0, 0), true, own);
        s->AssociateVertexToBackground(h, part.VertexAt(gsl_Point(5, 5, 1)));
        sktF_Placement p(7);
        ASSERT_TRUE(p.Regenerate(part.feature, &part.list));
        EXPECT_TRUE(p.HorizontalTie().found);
        EXPECT_TRUE(Near(p.GetOffset(), 5, 5, 0));
        EXPECT_EQ(part.feature->NmrParentIDs(), 1);
    }
    {
        // Horizontal and vertical: x from the horizontal, y from the vertical reference.
        ske_Sketch* s = part.NewSketch();
        ske_Line* own = nullptr;
        const int h = DimensionFrom(*s, P(0, 0), true, own);
        // own is already set by the call before, so both dimensions end on the same own vertex
        // while their reference vertices differ.
        const int w = DimensionFrom(*s, P(2, 1), false, own);
        s->AssociateVertexToBackground(h, part.VertexAt(gsl_Point(5, 5, 1)));
        s->AssociateVertexToBackground(w, part.VertexAt(gsl_Point(-5, -5, 1)));
        sktF_Placement p(7);
        ASSERT_TRUE(p.Regenerate(part.feature, &part.list));
        // x is 5 - 0 from the horizontal reference, and y is -5 - 1 = -6 from the vertical one.
        // The other coordinate of each reference plays no part.
        EXPECT_TRUE(Near(p.GetOffset(), 5, -6, 0));
    }
    {
        // A tie to an edge that is not elliptic fails.
        ske_Sketch* s = part.NewSketch();
        ske_Line* own = nullptr;
        const int h = DimensionFrom(*s, P(0, 0), true, own);
        s->AssociateVertexToBackground(h, part.EdgeFromTo(gsl_Point(-5, 5, 1), gsl_Point(5, 5, 1)));
        sktF_Placement p(7);
        EXPECT_FALSE(p.Regenerate(part.feature, &part.list));
        EXPECT_TRUE(Near(p.GetOffset(), 0, 0, 0));
    }
    {
        // A datum point of the part's body; no parent is added.
        cax_BODY body = part.model->GetCaxBody();
        const cax_Point at{1, 2, 1};
        ASSERT_EQ(cax_DatumHolder_CreateDatumPoint(&body, 50, &at), 0);
        ske_Sketch* s = part.NewSketch();
        ske_Line* own = nullptr;
        const int h = DimensionFrom(*s, P(3, 3), true, own);
        s->AssociateVertexToBackground(h, 50u, 1000u);
        // Earlier blocks regenerated the same feature and left a parent on it. Clearing it first
        // makes the count of zero below speak for the datum tie alone.
        part.feature->ClearNonPermanentParents();
        sktF_Placement p(7);
        ASSERT_TRUE(p.Regenerate(part.feature, &part.list));
        // The reference vertex at (3, 3) goes onto the datum point at (1, 2), which gives (-2,
        // -1).
        EXPECT_TRUE(Near(p.GetOffset(), -2, -1, 0));
        EXPECT_EQ(part.feature->NmrParentIDs(), 0);
    }
}

TEST(SktPlacement, RefusesAFeatureOfAnotherKindAndAMissingSketch) {
    Part part;
    PlainFeature plain(&part.list);
    sktF_Placement p(7);
    // A feature of the wrong kind is a caller's error and throws, while a sketch that can't be
    // found is an ordinary failure and returns false.
    EXPECT_THROW(p.Regenerate(&plain, &part.list), nex_AssertException);
    EXPECT_FALSE(p.Regenerate(part.feature, &part.list));  // no sketch at all
    ske_Sketch* s = part.NewSketch();
    AddLine(*s, P(0, 0), P(4, 0));
    // The sketch just drawn answers to id 7, so a placement for id 8 still finds none. The sketch
    // keeps the two vertices of its line.
    EXPECT_FALSE(sktF_Placement(8).Regenerate(part.feature, &part.list));
    EXPECT_EQ(s->NmrVertices(), 2);
}

TEST(SktPlacement, CopiesAndStoredRecords) {
    Part part;
    ske_Sketch* s = part.NewSketch();
    const int v = CoincidenceAt(*s, P(0, 0), P(1, 0));
    s->AssociateVertexToBackground(v, part.VertexAt(gsl_Point(5, 5, 1)));
    sktF_Placement p(7);
    ASSERT_TRUE(p.Regenerate(part.feature, &part.list));

    // A copy takes over what defines the tie but not what was computed from it. It has the sketch
    // id and a descriptor of its own, equal in value, while the found mark and the offset go back
    // to their initial state until it is regenerated.
    const sktF_Placement copy(p);
    EXPECT_EQ(copy.GetSketchId(), 7u);
    ASSERT_NE(copy.CoincidenceTie().vtx, nullptr);
    EXPECT_NE(copy.CoincidenceTie().vtx, p.CoincidenceTie().vtx);
    EXPECT_TRUE(*copy.CoincidenceTie().vtx == *p.CoincidenceTie().vtx);
    EXPECT_FALSE(copy.CoincidenceTie().found);
    EXPECT_TRUE(copy.IsOk());
    EXPECT_EQ(copy.GetMethod(), FROM_VERTICES);
    EXPECT_TRUE(Near(copy.GetOffset(), 0, 0, 0));
    EXPECT_FALSE(copy.Uid() == p.Uid());
    sktF_Placement target(3);
    // Assignment takes over the content but leaves the target its own identity, so the uid is
    // noted before and compared after.
    const cls_Uid kept = target.Uid();
    target = p;
    EXPECT_TRUE(target.Uid() == kept);
    EXPECT_EQ(target.GetSketchId(), 7u);
    ASSERT_NE(target.CoincidenceTie().vtx, nullptr);

    const std::string path = (std::filesystem::temp_directory_path() / "sktF_placement.mdb").string();
    // A file left by an interrupted run would otherwise be there when the database is created.
    std::filesystem::remove(path);
    bas_Mdb::Create(path)->Save("root", p);
    std::unique_ptr<sktF_Placement> back(bas_Mdb::Open(path)->LoadRoot<sktF_Placement>("root"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetSketchId(), 7u);
    // Unlike a copy, a stored placement keeps its results: the found mark, the offset of (4, 5)
    // and the uid come back without regenerating.
    EXPECT_TRUE(back->CoincidenceTie().found);
    EXPECT_EQ(back->CoincidenceTie().skvId, static_cast<unsigned>(v));
    ASSERT_NE(back->CoincidenceTie().vtx, nullptr);
    EXPECT_TRUE(*back->CoincidenceTie().vtx == *p.CoincidenceTie().vtx);
    EXPECT_EQ(back->HorizontalTie().vtx, nullptr);
    EXPECT_EQ(back->HorizontalTie().edge, nullptr);
    EXPECT_TRUE(Near(back->GetOffset(), 4, 5, 0));
    EXPECT_TRUE(back->IsConstrained());
    EXPECT_TRUE(back->Uid() == p.Uid());

    // Version 800: the same attributes without a base level.
    {
        auto db = bas_Mdb::Open(path);
        // The current record is turned into an old one in place: its base level is erased, its
        // version set to 800, and it is written back under the same uid, so that "root" still
        // leads to it.
        cls_Record r = *db->Store().Fetch(p.Uid().Value());
        r.Erase(cls_BaseField);
        r.version = 800;
        db->Store().PutEncoded(r.uid, r.typeId, r.version, r.Encode());
    }
    std::unique_ptr<sktF_Placement> old(bas_Mdb::Open(path)->LoadRoot<sktF_Placement>("root"));
    std::filesystem::remove(path);
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->GetSketchId(), 7u);
    EXPECT_TRUE(old->CoincidenceTie().found);
    EXPECT_TRUE(Near(old->GetOffset(), 4, 5, 0));
    EXPECT_TRUE(old->IsConstrained());
    // The old record holds no base level and so no base uid, and the loaded object ends up with a
    // different one.
    EXPECT_FALSE(old->BaseUid() == p.BaseUid());
}

TEST(SktPlacement, TheReportNamesTheTiesAndPicksTheirVertices) {
    Part part;
    {
        ske_Sketch* s = part.NewSketch();
        AddLine(*s, P(0, 0), P(4, 0));
        // The flag has to be set before Regenerate runs, since the report is written during that
        // call. The placement is a temporary whose result is ignored; only the text matters.
        Flag643 flag(3);
        sktF_Placement(7).Regenerate(part.feature, &part.list);
        EXPECT_NE(flag.Text().find("No constraints found"), std::string::npos) << flag.Text();
    }
    {
        ske_Sketch* s = part.NewSketch();
        // The shared vertex lies at x = 5e-8, which the report is to print as 0.0, not in exponent
        // form.
        const int v = CoincidenceAt(*s, P(-1, 3), P(5e-8, 3));
        s->AssociateVertexToBackground(v, part.VertexAt(gsl_Point(5, 5, 1)));
        Flag643 flag(4);
        sktF_Placement(7).Regenerate(part.feature, &part.list);
        EXPECT_NE(flag.Text().find("Found Coincident constraint on " + std::to_string(v)), std::string::npos);
        EXPECT_NE(flag.Text().find("sk.constraintReferences(vertex1=r0.findAt((0.0, 3.0), 1))"), std::string::npos)
            << flag.Text();
    }
    {
        // Only a vertical tie: one argument, for its vertex.
        ske_Sketch* s = part.NewSketch();
        ske_Line* own = nullptr;
        const int w = DimensionFrom(*s, P(2, 1), false, own);
        s->AssociateVertexToBackground(w, part.VertexAt(gsl_Point(5, 5, 1)));
        Flag643 flag(4);
        sktF_Placement(7).Regenerate(part.feature, &part.list);
        // The point named is where the vertex lies in the sketch, (2, 1), and not the model vertex
        // at (5, 5) it is tied to.
        EXPECT_NE(flag.Text().find("(vertex1=r0.findAt((2.0, 1.0), 1))"), std::string::npos) << flag.Text();
        EXPECT_EQ(flag.Text().find("vertex2"), std::string::npos);
    }
    {
        // A horizontal and a vertical tie on one vertex: one argument.
        ske_Sketch* s = part.NewSketch();
        ske_Line* r = AddLine(*s, P(2, 1), P(3, 1), BACKGROUND);
        ske_Line* own = AddLine(*s, P(30, 20), P(33, 20), FOREGROUND);
        // Both dimensions run between the same two vertices, so the two ties found name one
        // reference vertex, and the report must not list it twice.
        const int a = Id(r->GetHandle1st()), b = Id(own->GetHandle1st());
        ASSERT_NE(s->CreateDimHor(a, b, P(10, 30)), 0);
        ASSERT_NE(s->CreateDimVer(a, b, P(40, 10)), 0);
        s->AssociateVertexToBackground(a, part.VertexAt(gsl_Point(5, 5, 1)));
        Flag643 flag(4);
        sktF_Placement p(7);
        p.Regenerate(part.feature, &part.list);
        EXPECT_TRUE(p.HorizontalTie().found && p.VerticalTie().found);
        EXPECT_NE(flag.Text().find("(vertex1=r0.findAt((2.0, 1.0), 1))"), std::string::npos) << flag.Text();
        EXPECT_EQ(flag.Text().find("vertex2"), std::string::npos);
    }
}

}  // namespace CAE_TEST_FILE
