// The sketch container: ids that are never reused, copies, the axes of a sketch without them,
// searches by position and between entities, counts by draw type, and the parameter list.
#include <gtest/gtest.h>

#include "app/nex/nex_AssertException.h"
#include "skc/impl/skc_Parameter.h"
#include "skc_fixture.h"

namespace CAE_TEST_FILE {

using namespace skc_test;

namespace {

// Joins the names in list order with a space after each, so the expected texts end in a space, as
// in "c a b ". One comparison then checks order and content together.
cow_String Names(const skc_Sketch& s) {
    std::string text;
    const cow_List<cow_String> names = s.GetParameterNames();
    for (int i = 0; i < names.Length(); ++i) text += std::string(names[i].View()) + " ";
    return cow_String(text.c_str());
}

// The caller owns the new parameter until a sketch has accepted it. A dimension of -1 ties it to
// none.
skc_Parameter* Param(const char* name, int dimension = -1) { return new skc_Parameter(cow_String(name), dimension); }

}  // namespace

TEST(SkcSketch, IdsAreCountedPerKindAndNeverReused) {
    skc_Sketch s;
    skc_Vertex* a = AddVertex(s, 0, 0);
    skc_Vertex* b = AddVertex(s, 1, 0);
    skc_Vertex* c = AddVertex(s, 1, 1);
    skc_Line* ab = AddLine(s, a, b);
    skc_Line* bc = AddLine(s, b, c);
    EXPECT_EQ(a->GetID(), 0);
    EXPECT_EQ(c->GetID(), 2);
    EXPECT_EQ(ab->GetID(), 0);  // curves count on their own
    EXPECT_EQ(bc->GetID(), 1);
    skc_Constraint* k = Constrain(s, ab, bc, skc_ConstraintType::PERPENDICULAR);
    EXPECT_EQ(k->GetID(), 0);

    s.DeleteGeom(bc->GetID());
    EXPECT_EQ(s.GetGeom(1), nullptr);
    EXPECT_EQ(AddLine(s, c, a)->GetID(), 2);  // the next higher, not the freed one
    // The ids given so far are 0, 1 and 2, so this is the next id to be handed out and not the
    // highest one in use.
    EXPECT_EQ(s.LastGeomId(), 3);
    EXPECT_EQ(s.GetGeom(-1), nullptr);

    // Deleting does not stamp; adding does.
    const double stamp = s.GetTimeStamp();
    s.DeleteVertex(a->GetID());
    // Equality is exact on purpose: the stamp must be untouched, not merely close.
    EXPECT_EQ(s.GetTimeStamp(), stamp);
    AddVertex(s, 9, 9);
    EXPECT_GT(s.GetTimeStamp(), stamp);
}

TEST(SkcSketch, CopiesKeepIdsCountersOrderAndStamp) {
    skc_Sketch s;
    Rectangle r;
    const gsl_Point corners[4] = {{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 3, 0}};
    r = AddRectangle(s, corners);
    // The gap makes the number of curves (3) differ from the id counter, so a copy that derived
    // its counter from the curves it holds would be noticed.
    s.DeleteGeom(r.l[3]->GetID());
    ASSERT_TRUE(s.AddParameter(Param("width"), cow_String()));
    ASSERT_TRUE(s.AddParameter(Param("height"), cow_String("width")));
    // Inserted without a predecessor, this one goes to the front, so the list order (first, width,
    // height) differs from the order of the ids. A copy that rebuilt the list by id would fail the
    // comparison of names.
    ASSERT_TRUE(s.AddParameter(Param("first"), cow_String()));
    s.SetID(7);

    for (bool withSolver : {true, false}) {
        // Copy hands over a new sketch that the caller has to delete.
        std::unique_ptr<skc_Sketch> copy(s.Copy(withSolver));
        EXPECT_EQ(copy->GetID(), 7u);
        EXPECT_EQ(copy->GetGeomIds(true).Length(), 3);
        EXPECT_EQ(copy->LastGeomId(), s.LastGeomId());
        EXPECT_EQ(copy->LastVertexId(), s.LastVertexId());
        EXPECT_EQ(copy->LastConstraintId(), s.LastConstraintId());
        EXPECT_EQ(copy->LastParameterId(), s.LastParameterId());
        EXPECT_EQ(copy->GetTimeStamp(), s.GetTimeStamp());
        EXPECT_EQ(Names(*copy), Names(s));
        // The display options are copied as an object of their own, with a new uid, and are not
        // shared with the source.
        EXPECT_NE(copy->DisplayOptions().Uid(), s.DisplayOptions().Uid());
        // Pointers resolved against the copy.
        auto* line = dynamic_cast<skc_Line*>(copy->GetGeom(r.l[0]->GetID()));
        ASSERT_NE(line, nullptr);
        // The copy must point at its own vertices, in both directions: from curve to vertex and
        // from vertex back to its owner. A pointer left on the source would dangle once that
        // sketch is gone.
        EXPECT_EQ(line->GetVertex1(), copy->GetVertex(r.v[0]->GetID()));
        EXPECT_EQ(copy->GetVertex(r.v[0]->GetID())->GetOwner(line->GetID()), line);
        EXPECT_EQ(copy->GetConstraint(0)->GetEntity1(), copy->GetVertex(r.v[0]->GetID()));
        EXPECT_EQ(copy->GetDcmSystem() != nullptr, withSolver);
        if (withSolver) {
            EXPECT_NE(line->GetDcmNode(), nullptr);
            continue;
        }
        // The first evaluation makes the system: vertices and curves first, so that every
        // constraint finds its entities' nodes.
        EXPECT_TRUE(copy->Evaluate(skc_FullEvaluation));
        ASSERT_NE(copy->GetDcmSystem(), nullptr);
        for (int id : {0, 4, 8}) EXPECT_NE(copy->GetConstraint(id)->GetDcmNode(), nullptr) << id;
        EXPECT_NE(copy->GetVertex(0)->GetDcmNode(), nullptr);
    }

    // Assignment: the target keeps its uid and display-options id and gets a system.
    skc_Sketch target;
    // Read before the assignment, as the test needs the target's own id to see that the source's
    // id does not replace it.
    const cls_Uid optionsId = target.DisplayOptions().Uid();
    target = s;
    EXPECT_EQ(target.DisplayOptions().Uid(), optionsId);
    EXPECT_EQ(target.GetGeomIds(true).Length(), 3);
    EXPECT_NE(target.GetDcmSystem(), nullptr);
    EXPECT_NE(target.GetGeom(0)->GetDcmNode(), nullptr);
}

TEST(SkcSketch, AxesOfASketchWithoutThemAreNull) {
    skc_Sketch plain;
    EXPECT_EQ(plain.X_AXIS(), nullptr);
    EXPECT_EQ(plain.Y_AXIS(), nullptr);
    skc_ConstructionLine* x = AddConstructionLine(plain, gsl_Point(0, 0, 0), gsl_Point(20, 0, 0));
    skc_ConstructionLine* y = AddConstructionLine(plain, gsl_Point(0, 0, 0), gsl_Point(0, 20, 0));
    x->SetInternal(true);
    y->SetInternal(true);
    // Axes are named by curve id, here the first two curves of the sketch, and are looked up by
    // that id. After the deletion below the lookup gives null instead of a stale pointer.
    plain.SetAxisIds(0, 1);
    EXPECT_EQ(plain.X_AXIS(), x);
    EXPECT_EQ(plain.Y_AXIS(), y);
    EXPECT_EQ(plain.NmrGeoms(false), 0);
    EXPECT_EQ(plain.NmrGeoms(true), 2);
    // Internal curves use up ids like any others, so the first line drawn gets 2 although
    // NmrGeoms(false) was 0.
    EXPECT_EQ(AddLine(plain, AddVertex(plain, 0, 0), AddVertex(plain, 1, 1))->GetID(), 2);
    plain.DeleteGeom(1);
    EXPECT_EQ(plain.Y_AXIS(), nullptr);
}

TEST(SkcSketch, FindVertexPrefersForegroundAndKeepsBitsAlreadySet) {
    skc_Sketch s;
    const gsl_Point at(2, 2, 0);
    skc_Vertex* bg1 = AddVertex(s, 2, 2, skc_DrawType::BG);
    skc_Vertex* bg2 = AddVertex(s, 2, 2, skc_DrawType::BG);
    AddVertex(s, 5, 5);
    EXPECT_EQ(s.FindVertex(at, skc_AnyVertex), bg2);  // two BG: the higher id
    EXPECT_EQ(s.FindVertex(at, skc_NotBackground), nullptr);
    // A search for background vertices returns the first match, while the search for any vertex
    // returned the last of the same two.
    EXPECT_EQ(s.FindVertex(at, skc_Background), bg1);
    skc_Vertex* fg = AddVertex(s, 2, 2);
    EXPECT_EQ(s.FindVertex(at, skc_AnyVertex), fg);  // a later FG wins over the BG ones
    EXPECT_EQ(s.FindVertex(at, skc_NotBackground), fg);
    // A search type outside the enumeration matches nothing, even with vertices at the position.
    EXPECT_EQ(s.FindVertex(at, static_cast<skc_SearchVertexType>(9)), nullptr);
    // Without a search type the first vertex at the position is returned, with no preference for
    // the foreground one.
    EXPECT_EQ(s.FindVertex(at), bg1);

    omi_BlkBitVect found;
    // Bit 40 belongs to no vertex here. It shows that the search adds its results to the set and
    // does not clear it, so a caller who wants just the new matches has to pass an empty one.
    found.Set(40);
    s.FindVertex(at, skc_AnyVertex, found);
    EXPECT_TRUE(found.Test(40));
    EXPECT_EQ(found.Count(), 4);  // 40 and the three coincident vertices
    omi_BlkBitVect foreground;
    s.FindVertex(at, skc_NotBackground, foreground);
    EXPECT_EQ(foreground.Count(), 1);
    EXPECT_TRUE(foreground.Test(fg->GetID()));

    gsl_Point p;
    EXPECT_TRUE(s.FindVertex(fg->GetID(), p));
    EXPECT_FALSE(s.FindVertex(99, p));
}

TEST(SkcSketch, LocateVertexOnGeomAndFindConstraint) {
    skc_Sketch s;
    skc_Vertex* a = AddVertex(s, 0, 0);
    skc_Vertex* b = AddVertex(s, 4, 0);
    skc_Line* l = AddLine(s, a, b);
    // Both ends are at distance sqrt(13) from (2, 3). A tie keeps the first vertex, so the result
    // does not depend on the rounding of equal distances.
    EXPECT_EQ(s.LocateVertexOnGeom(l->GetID(), gsl_Point(2, 3, 0)), a);  // equidistant: the first
    EXPECT_EQ(s.LocateVertexOnGeom(l->GetID(), gsl_Point(3, 0, 0)), b);
    EXPECT_EQ(s.LocateVertexOnGeom(99, gsl_Point(3, 0, 0)), nullptr);

    skc_Vertex* c = AddVertex(s, 4, 4);
    skc_Line* m = AddLine(s, b, c);
    Constrain(s, a, l, skc_ConstraintType::COINCIDENT);
    skc_Constraint* perp = Constrain(s, l, m, skc_ConstraintType::PERPENDICULAR);
    EXPECT_EQ(s.FindConstraint(m, l, skc_ConstraintType::PERPENDICULAR), perp);
    EXPECT_EQ(s.FindConstraint(l, m, skc_ConstraintType::PERPENDICULAR), perp);
    // Each argument has to be one of the constraint's entities, and nothing asks for the two to
    // differ, so naming l twice still finds the constraint.
    EXPECT_EQ(s.FindConstraint(l, l, skc_ConstraintType::PERPENDICULAR), perp);
    EXPECT_EQ(s.FindConstraint(l, m, skc_ConstraintType::PARALLEL), nullptr);
    // l does have a COINCIDENT constraint, but with a. Matching one of the two entities is not
    // enough.
    EXPECT_EQ(s.FindConstraint(c, l, skc_ConstraintType::COINCIDENT), nullptr);
}

TEST(SkcSketch, CountsAndIdListsFollowInternalAndDrawType) {
    skc_Sketch s;
    skc_ConstructionLine* axis = AddConstructionLine(s, gsl_Point(0, 0, 0), gsl_Point(1, 0, 0));
    axis->SetInternal(true);
    AddConstructionLine(s, gsl_Point(0, 0, 0), gsl_Point(0, 1, 0));                // CONS
    skc_Line* fg = AddLine(s, AddVertex(s, 0, 0), AddVertex(s, 1, 1));            // FG
    skc_Line* bg = AddLine(s, AddVertex(s, 2, 0), AddVertex(s, 3, 1));
    bg->SetDrawType(skc_DrawType::BG);
    skc_Line* user = AddLine(s, AddVertex(s, 4, 0), AddVertex(s, 5, 1));
    user->SetDrawType(skc_DrawType::USER_CONS);
    skc_Line* preview = AddLine(s, AddVertex(s, 6, 0), AddVertex(s, 7, 1));
    preview->SetDrawType(skc_DrawType::PREVIEW);
    bg->SetReferenceGeom(new gsl_StLine());

    EXPECT_EQ(s.NmrGeoms(true), 6);
    EXPECT_EQ(s.NmrGeoms(false), 5);
    // The argument has another meaning here than in NmrGeoms: it lets construction curves in, not
    // internal ones. The internal axis is missing from the 4 even with true, and false drops the
    // CONS and USER_CONS lines as well.
    EXPECT_EQ(s.NmrForegroundGeoms(true), 4);   // CONS, FG, USER_CONS, PREVIEW
    EXPECT_EQ(s.NmrForegroundGeoms(false), 2);  // FG, PREVIEW
    EXPECT_EQ(s.GetGeomIds(false).Length(), 5);
    EXPECT_EQ(s.GetGeomIds(false)[0], 1);
    const cow_List<int> refs = s.GetReferenceGeomIds();
    ASSERT_EQ(refs.Length(), 1);
    EXPECT_EQ(refs[0], bg->GetID());
    omi_BlkBitVect ids;
    ids.Set(100);
    s.GetGeomIds(ids, true);
    // The six curve ids, the internal axis included, are added to bit 100, which was set before.
    EXPECT_EQ(ids.Count(), 7);

    // Internal constraints: set by the creator, between two internal entities, or FIXED on BG.
    Constrain(s, new skc_Constraint(bg, skc_ConstraintType::FIXED));
    Constrain(s, new skc_Constraint(fg, skc_ConstraintType::FIXED));
    Constrain(s, fg, user, skc_ConstraintType::PARALLEL, true);
    EXPECT_EQ(s.NmrConstraints(true), 3);
    EXPECT_EQ(s.NmrConstraints(false), 1);
    ASSERT_EQ(s.GetConstraintIds(false).Length(), 1);
    // The constraints got the ids 0, 1 and 2 in order of creation. The first is internal because
    // it fixes a background line, the third because its creator said so, which leaves id 1.
    EXPECT_EQ(s.GetConstraintIds(false)[0], 1);
}

TEST(SkcSketch, ParameterListOrderAndRefusals) {
    skc_Sketch s;
    ASSERT_TRUE(s.AddParameter(Param("a"), cow_String()));
    ASSERT_TRUE(s.AddParameter(Param("b"), cow_String("a")));
    ASSERT_TRUE(s.AddParameter(Param("c"), cow_String()));  // empty "after": first
    EXPECT_EQ(Names(s), cow_String("c a b "));
    EXPECT_EQ(s.LastParameterId(), 3);
    // The id comes from the order of adding and stays the same wherever the parameter stands in
    // the list.
    EXPECT_EQ(s.GetParameter(cow_String("b"))->GetParamId(), 1);

    // A refused parameter is not taken over by the sketch, so the test keeps it in a unique_ptr.
    // The refusal also uses up no id: the counter is still 3 afterwards.
    std::unique_ptr<skc_Parameter> refused(Param("d"));
    EXPECT_FALSE(s.AddParameter(refused.get(), cow_String("nobody")));
    EXPECT_EQ(Names(s), cow_String("c a b "));
    EXPECT_EQ(s.LastParameterId(), 3);

    EXPECT_TRUE(s.ReInsertParameter(cow_String("b"), cow_String()));
    EXPECT_EQ(Names(s), cow_String("b c a "));
    // An unknown predecessor is no failure here, unlike in AddParameter: the call returns true and
    // the order stays as it was. False is returned when the parameter to be moved is itself
    // unknown.
    EXPECT_TRUE(s.ReInsertParameter(cow_String("c"), cow_String("nobody")));
    EXPECT_EQ(Names(s), cow_String("b c a "));
    EXPECT_TRUE(s.ReInsertParameter(cow_String("b"), cow_String("a")));
    EXPECT_EQ(Names(s), cow_String("c a b "));
    EXPECT_FALSE(s.ReInsertParameter(cow_String("nobody"), cow_String()));
    EXPECT_EQ(s.NmrParameters(), 3);
}

TEST(SkcSketch, ParametersOfDimensionsAndDeletion) {
    skc_Sketch s;
    skc_Vertex* a = AddVertex(s, 0, 0);
    skc_Vertex* b = AddVertex(s, 3, 0);
    auto* d = new TestDistance(a, b, 3.0);
    ASSERT_TRUE(s.AddDimension(d));
    ASSERT_TRUE(d->AddToDcm(s));
    // The parameter is tied to the dimension by id, and it is through this id that the lookups and
    // the deletion below find it.
    skc_Parameter* width = Param("width", d->GetID());
    ASSERT_TRUE(s.AddParameter(width, cow_String()));
    ASSERT_TRUE(width->AddToDcm(s));
    skc_Parameter* area = Param("area");
    // Records that the expression of area uses width, so that the deletion of width can find the
    // name and take it out.
    area->AddVarName(cow_String("width"));
    ASSERT_TRUE(s.AddParameter(area, cow_String("width")));
    ASSERT_TRUE(area->AddToDcm(s));

    EXPECT_EQ(s.GetParameterName(d->GetID()), width);  // the parameter, not a name
    EXPECT_TRUE(s.HasParameterForDimension(d->GetID()));
    EXPECT_EQ(s.GetParameterName(42), nullptr);

    // A parameter the list does not hold is refused before its solver nodes are touched.
    skc_Parameter stranger(cow_String("stranger"));
    ASSERT_TRUE(stranger.AddToDcm(s));
    // The throw has to come before any change: the list, the names used by area and the stranger's
    // solver variable are all checked to be as they were.
    EXPECT_THROW(s.DeleteParameter(&stranger), nex_AssertException);
    EXPECT_EQ(s.NmrParameters(), 2);
    EXPECT_EQ(area->GetVarNames().Length(), 1);
    EXPECT_EQ(DCM_erase_v(s.GetDcmSystem(), stranger.GetDcmVariable()), 0);  // still there to erase
    s.DeleteParameter(nullptr);
    EXPECT_EQ(s.NmrParameters(), 2);

    // Deleting the dimension deletes its parameter; the expression that used it no longer names it.
    s.DeleteDimension(d->GetID());
    EXPECT_EQ(s.NmrDimensions(), 0);
    EXPECT_EQ(Names(s), cow_String("area "));
    EXPECT_EQ(area->GetVarNames().Length(), 0);
    // The removed name is counted, so it can still be seen later that the expression has lost a
    // variable.
    EXPECT_EQ(area->ReplacedVariables(), 1);
}

namespace {
// A curve that answers with the spline's type id: what the update from the solver looks for.
class SplineLike : public skc_Line {
public:
    using skc_Line::skc_Line;
    std::uint32_t DynTypeId() const override { return 0x3520015u; }
    // Clone has to be overridden along with the type id. A clone made as a plain skc_Line would
    // lose the spline's id, and the test examines copies of the sketch.
    skc_Geom* Clone() const override { return new SplineLike(*this); }
};
}  // namespace

TEST(SkcSketch, RecoveryDropsStrayOwnersAndMarksSplineCoincidences) {
    skc_Sketch s;
    skc_Vertex* a = AddVertex(s, 0, 0);
    skc_Vertex* b = AddVertex(s, 2, 0);
    skc_Vertex* c = AddVertex(s, 2, 2);
    skc_Line* line = AddLine(s, a, b);
    auto* spline = new SplineLike(*b, *c);
    ASSERT_TRUE(s.AddGeom(spline));
    b->AddOwner(spline->GetID(), spline);
    b->AddOwner(99, nullptr);  // names no curve
    // Held by the sketch only: the solver takes no spline through DCM_add_g.
    auto add = [&s](skc_Entity* v, skc_Entity* curve, bool internal) {
        auto* k = new skc_Constraint(v, curve, skc_ConstraintType::COINCIDENT);
        k->SetInternal(internal);
        EXPECT_TRUE(s.AddConstraint(k));
        return k;
    };
    skc_Constraint* tie = add(b, spline, true);
    skc_Constraint* plain = add(a, line, true);
    skc_Constraint* shown = add(c, spline, false);

    // A consistent sketch keeps the stray owner through a copy.
    std::unique_ptr<skc_Sketch> kept(s.Copy(false));
    // The three owners of b are the line, the spline and the stray id 99.
    EXPECT_EQ(kept->GetVertex(b->GetID())->NmrOwners(), 3);
    // The flag is what makes the next copy clean up its owners: id 99 is dropped, the two real
    // curves stay, and the copy is marked consistent again.
    s.SetConsistent(false);
    s.SetCheckAutoConstraint(true);
    std::unique_ptr<skc_Sketch> copy(s.Copy(false));
    EXPECT_TRUE(copy->IsConsistent());
    EXPECT_EQ(copy->GetVertex(b->GetID())->NmrOwners(), 2);
    EXPECT_EQ(copy->GetVertex(b->GetID())->GetOwner(99), nullptr);

    // The first update marks the internal coincidences on splines as automatic, once.
    EXPECT_TRUE(copy->GetCheckAutoConstraint());
    // The request to check, set on the source, came along with the copy. This update carries it
    // out and clears it, so later updates do not repeat the marking.
    copy->UpdateFromSolver(false);
    EXPECT_FALSE(copy->GetCheckAutoConstraint());
    EXPECT_TRUE(copy->GetConstraint(tie->GetID())->IsAutoConstrained());
    EXPECT_FALSE(copy->GetConstraint(plain->GetID())->IsAutoConstrained());
    EXPECT_FALSE(copy->GetConstraint(shown->GetID())->IsAutoConstrained());  // not internal
}

}  // namespace CAE_TEST_FILE
