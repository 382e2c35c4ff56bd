// The reference geometry of old sketches following the model: reference vertices moved onto the
// current model vertices, circular-edge centres, datum points and datum-axis ends of their own
// instance (the part and the instance translated by (20, 0, 0)), circle centres first, arcs on a
// circular edge turned to its tangent, failures skipping only their vertex, and the create mode
// that only removes the unused reference curves.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

#include "aci/impl/aci_caxDatum.h"
#include "gmu/gmu_test_sketch.h"
#include "ske/impl/ske_Arc.h"
#include "ske/impl/ske_Circle.h"
#include "ske/ske_test_support.h"
#include "skt/ftr/impl/sktF_Utils.h"
#include "skt_fixture.h"

namespace CAE_TEST_FILE {

using namespace skt_test;
using ske_test::AddLine;
using ske_test::P;

namespace {

int Id(const ske_SkVertex* v) { return static_cast<int>(v->GetID()); }

// A reference line starting at a (its other end one below): the start's id.
int ReferenceAt(ske_Sketch& s, const gsl_Point& a) {
    return Id(AddLine(s, a, P(a.X(), a.Y() - 1), BACKGROUND)->GetHandle1st());
}

// A descriptor of the vertex at p that no longer finds its vertex.
geu_VtxDescriptor* Lost(const Part& part, const gsl_Point& p) {
    geu_VtxDescriptor* d = part.VertexAt(p);
    d->SetEntityId({4245, 2});
    d->SetParentId({4244, 2});
    return d;
}

// Clears WPJ_FORCE_PNT for the object's life (or sets it), as it was before after.
class ForcePoint {
public:
    explicit ForcePoint(bool set) {
        const char* old = std::getenv("WPJ_FORCE_PNT");
        if (old) m_Old = old;
        m_Had = old != nullptr;
        if (set)
            setenv("WPJ_FORCE_PNT", "1", 1);
        else
            unsetenv("WPJ_FORCE_PNT");
    }
    ~ForcePoint() {
        if (m_Had)
            setenv("WPJ_FORCE_PNT", m_Old.c_str(), 1);
        else
            unsetenv("WPJ_FORCE_PNT");
    }

private:
    bool m_Had = false;
    std::string m_Old;
};

}  // namespace

TEST(SktBackground, ReferenceVerticesMoveOntoWhatTheyStandForOnTheirOwnInstance) {
    Part part;
    ASSERT_NE(part.model, nullptr);
    ASSERT_NE(part.moved, nullptr);
    ForcePoint unset(false);
    cax_BODY body = part.model->GetCaxBody(), movedBody = part.moved->GetCaxBody();
    const cax_Point point{1, 2, 1}, movedPoint{1, -2, 1}, axisPoint{0, 3, 0};
    const cax_Vector axisDir{1, 0, 0};
    ASSERT_EQ(cax_DatumHolder_CreateDatumPoint(&body, 50, &point), 0);
    ASSERT_EQ(cax_DatumHolder_CreateDatumPoint(&movedBody, 51, &movedPoint), 0);
    ASSERT_EQ(cax_DatumHolder_CreateDatumAxis(&body, 60, &axisPoint, &axisDir), 0);
    ASSERT_EQ(cax_DatumHolder_CreateDatumAxis(&movedBody, 61, &axisPoint, &axisDir), 0);
    // The axis clipped to the box of both instances' geometry: x from -5 to 25.
    const double lo = part.model->GetBBox().Min().X(), hi = part.moved->GetBBox().Max().X() + 20;
    ASSERT_NEAR(lo, -5, 0.1);
    ASSERT_NEAR(hi, 25, 0.1);

    const unsigned moved = part.movedId;
    using Tie = std::function<void(ske_Sketch&, int)>;
    const auto vertex = [&](const gsl_Point& p, unsigned inst) -> Tie {
        return [&, p, inst](ske_Sketch& s, int v) { s.AssociateVertexToBackground(v, part.VertexAt(p, inst)); };
    };
    const auto datum = [](unsigned id, unsigned page) -> Tie {
        return [=](ske_Sketch& s, int v) { s.AssociateVertexToBackground(v, id, page); };
    };
    const auto axis = [](unsigned id, unsigned page, ske_AxisEndType end) -> Tie {
        return [=](ske_Sketch& s, int v) { s.AssociateVertexToBackground(v, id, page, end); };
    };
    const Tie lost = [&](ske_Sketch& s, int v) { s.AssociateVertexToBackground(v, Lost(part, gsl_Point(-5, 5, 1))); };
    const Tie straight = [&](ske_Sketch& s, int v) {
        s.AssociateVertexToBackground(v, part.EdgeFromTo(gsl_Point(-5, 5, 1), gsl_Point(5, 5, 1)));
    };
    struct Case {
        const char* what;
        gsl_Point at;
        Tie tie;
        double x, y;  // where the vertex ends
    } cases[] = {
        {"model vertex", P(4, 4), vertex(gsl_Point(5, 5, 1), 1000), 5, 5},
        {"vertex of the moved instance", P(24, 4), vertex(gsl_Point(5, 5, 1), moved), 25, 5},
        {"datum point", P(1, 1), datum(50, 1000), 1, 2},
        {"datum point of the moved instance", P(22, 1), datum(51, moved), 21, -2},
        {"axis END1", P(-3, 2), axis(60, 1000, END1), lo, 3},
        {"axis END2", P(3, 2), axis(60, 1000, END2), hi, 3},
        {"moved axis END2", P(13, 2), axis(61, moved, END2), hi, 3},
        // Failures: the vertex stays, the others still move.
        {"axis end UNDEFINED", P(0, 2), axis(60, 1000, UNDEFINED), 0, 2},
        {"datum axis of another page", P(-1, 2), axis(60, 77, END1), -1, 2},
        {"missing datum point", P(2, -3), datum(99, 1000), 2, -3},
        {"vertex no longer found", P(-4, 4), lost, -4, 4},
        {"straight edge", P(-4, -3), straight, -4, -3},
    };
    ske_Sketch* s = part.NewSketch();
    int ids[std::size(cases)];
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        ids[i] = ReferenceAt(*s, cases[i].at);
        cases[i].tie(*s, ids[i]);
    }
    // The hole's circle drawn off its place: its centre follows the circular edge.
    const int circle = s->CreateCircle(P(0.5, 0.5), P(2.5, 0.5), BACKGROUND);
    ASSERT_NE(circle, 0);
    const int centre = Id(s->GetGeom(circle)->GetHandle1st());
    s->AssociateVertexToBackground(centre, part.TopCircle());
    const int geoms = s->NmrGeoms();

    Flag643 flag(2);
    EXPECT_TRUE(sktF_RecalculateBackground(part.feature, &part.list, *s));
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_TRUE(Near(s->GetVert(ids[i])->Coords(), cases[i].x, cases[i].y, 0, 1e-6)) << cases[i].what;
    EXPECT_TRUE(Near(s->GetVert(centre)->Coords(), 0, 0, 0)) << "circle centre";
    EXPECT_EQ(s->NmrGeoms(), geoms);  // outside create mode nothing is removed
    EXPECT_EQ(s->NmrGroup(), 0);
    EXPECT_NE(flag.Text().find("RecalculateBackground - couldn't find vertex using GT\n  vertex id: 2,4245 : -4"),
              std::string::npos)
        << flag.Text();

    // A sketch that is not an old sketch: true, untouched.
    gmu_test::TestSketch other(7, 0.0);
    const gsl_Matrix before = *other.RigidTransform();
    EXPECT_TRUE(sktF_RecalculateBackground(part.feature, &part.list, other));
    EXPECT_TRUE(*other.RigidTransform() == before);
}

TEST(SktBackground, CircleCentresGoFirstInAPassOfTheirOwnAndAgainInTheSecond) {
    Part part;
    ForcePoint unset(false);
    ske_Sketch* s = part.NewSketch();
    // A reference line's vertex before the circle's centre in the sketch's order; both lost, so
    // each lookup leaves its message with the vertex's place.
    const int line = ReferenceAt(*s, P(3, 3));
    s->AssociateVertexToBackground(line, Lost(part, gsl_Point(5, 5, 1)));
    const int circle = s->CreateCircle(P(-3, -3), P(-2, -3), BACKGROUND);
    ASSERT_NE(circle, 0);
    s->AssociateVertexToBackground(Id(s->GetGeom(circle)->GetHandle1st()), Lost(part, gsl_Point(-5, 5, 1)));
    Flag643 flag(2);
    EXPECT_TRUE(sktF_RecalculateBackground(part.feature, &part.list, *s));
    // Per instance (the part, then the moved one, whose vertices none of these name).
    const std::string text = flag.Text();
    std::string order;
    for (std::size_t at = text.find(" : "); at != std::string::npos; at = text.find(" : ", at + 1))
        order += text.compare(at + 3, 2, "-3") == 0 ? 'c' : text.compare(at + 3, 1, "3") == 0 ? 'l' : '?';
    EXPECT_EQ(order, "clc") << text;
}

TEST(SktBackground, AnArcOnACircularEdgeLeavesItsStartAlongTheEdgesTangent) {
    Part part;
    ForcePoint unset(false);
    const std::unique_ptr<geu_EdgeDescriptor> hole(part.TopCircle());
    ASSERT_NE(hole, nullptr);
    bool reversed = false;
    const gml_CoedgeGI* edge = hole->FindEdgeUnique(part.model, reversed, false, false);
    ASSERT_NE(edge, nullptr);
    gsl_Point start;
    edge->StartVertex()->GetCoords(start);
    const gsl_Point a = P(start.X(), start.Y()), b = P(-start.X(), -start.Y());
    for (bool startTied : {true, false}) {
        ske_Sketch* s = part.NewSketch();
        // Half the hole drawn leaving its start at 45 degrees to the tangent.
        const gsl_Vector wrong(-start.X() - start.Y(), start.X() - start.Y(), 0);
        const int id = s->CreateArcSE(a, b, wrong, BACKGROUND);
        ASSERT_NE(id, 0);
        const auto* arc = static_cast<const ske_Arc*>(s->GetGeom(id));
        ASSERT_GT(std::fabs(arc->Center().X()) + std::fabs(arc->Center().Y()), 0.5);
        const gsl_Vector old = arc->StartDirection();
        s->AssociateVertexToBackground(Id(arc->HandleCen()), new geu_EdgeDescriptor(*hole));
        if (startTied) s->AssociateVertexToBackground(Id(arc->GetHandle1st()), part.VertexAt(start));
        Flag643 flag(2);
        EXPECT_TRUE(sktF_RecalculateBackground(part.feature, &part.list, *s));
        arc = static_cast<const ske_Arc*>(s->GetGeom(id));
        if (startTied) {
            // The edge's tangent at the model vertex: across the hole's radius there, so the arc
            // between two opposite points is a half circle of the hole's radius. (Its centre
            // vertex moved first, and an arc goes whole with its centre in the edit group.)
            const gsl_Vector d = arc->StartDirection();
            EXPECT_FALSE(d.IsZero());
            EXPECT_NEAR(d.GetX() * start.X() + d.GetY() * start.Y(), 0, 1e-9);
            EXPECT_NEAR(arc->Radius(), 2, 1e-9);
            EXPECT_NEAR(arc->SubtendedAngle(), M_PI, 1e-9);
        } else {
            EXPECT_TRUE(arc->StartDirection() == old);
            EXPECT_NE(flag.Text().find("RecalculateBackground - couldn't find arc start vertex using GT"),
                      std::string::npos)
                << flag.Text();
        }
        EXPECT_EQ(s->NmrGroup(), 0);
    }
}

TEST(SktBackground, InCreateModeOnlyTheUnusedReferenceCurvesGo) {
    Part part;
    // A used reference line (its end shared with an own line) tied to a model vertex away from
    // it, and an unused one.
    const auto draw = [&](int& tied) {
        ske_Sketch* s = part.NewSketch();
        ske_Line* ref = AddLine(*s, P(0, 0), P(4, 4), BACKGROUND);
        AddLine(*s, P(4, 4), P(4, 8));
        AddLine(*s, P(-3, 0), P(-3, -2), BACKGROUND);
        tied = Id(ref->GetHandle2nd());
        s->AssociateVertexToBackground(tied, part.VertexAt(gsl_Point(5, 5, 1)));
        return s;
    };
    struct Result {
        int removed = -1;
        gsl_Point at;
        std::string text;
    } plain, disabled, forced;
    const auto run = [&](Result& r, int level, bool force) {
        ForcePoint env(force);
        int tied = 0;
        ske_Sketch* s = draw(tied);
        const int before = s->NmrGeoms();
        Flag643 flag(level);
        EXPECT_TRUE(sktF_RecalculateBackground(part.feature, &part.list, *s));
        r.removed = before - s->NmrGeoms();
        r.at = s->GetVert(tied)->Coords();
        r.text = flag.Text();
    };
    part.feature->work = [&] {
        ASSERT_TRUE(part.feature->InCreateMode());
        run(plain, 2, false);
        run(disabled, 999, false);
        run(forced, 0, true);
    };
    part.list.Regenerate(true);
    EXPECT_EQ(plain.removed, 1);
    EXPECT_TRUE(Near(plain.at, 4, 4, 0));  // stops after the clean-up
    EXPECT_NE(plain.text.find("Removed 1 unused reference geoms from sketch"), std::string::npos) << plain.text;
    EXPECT_EQ(disabled.removed, 0);
    EXPECT_NE(disabled.text.find("Disabled DeleteUnusedReferences"), std::string::npos) << disabled.text;
    EXPECT_EQ(forced.removed, 1);
    EXPECT_TRUE(Near(forced.at, 5, 5, 0));  // the environment variable lets the update run on
}

}  // namespace CAE_TEST_FILE
