// The sketch's solver binding: the callback table and what each filled slot answers or does,
// constraints handed to the solver, evaluation outcomes (lock, reset, failure undone), the
// over-definition query, dragging, and a rectangle solved and dragged.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "app/nex/nex_AssertException.h"
#include "skc/impl/skc_Callbacks.h"
#include "skc/impl/skc_SessionOptions.h"
#include "skc_fixture.h"

namespace CAE_TEST_FILE {

using namespace skc_test;

namespace {

// The table the sketch installs on a system: the solver's own, with the sketch's slots set.
DCM_frustum_functions Table(DCM_system system) {
    DCM_frustum_functions t{};
    // The enquiry comes first so that the sketch's entries are laid over what it reports; the
    // other way round it would write over them.
    DCM_enquire_frustum_functions(system, &t);
    skc_FillFrustumFunctions(t);
    return t;
}

template <class F>
F SlotOf(const DCM_frustum_functions& t, int slot) {
    // The table keeps its entries under one generic type. F must therefore be the exact function
    // type the slot was installed with, since calling through another type is undefined; neither
    // that nor the index is checked here.
    return reinterpret_cast<F>(t.slot[slot]);
}

// A callback receives a bare void*, so the pointer is converted to the skc_Relation base before
// its type is lost. A derived pointer turned straight into void* might hold a different address
// from the base pointer that the callback casts back to.
void* AsRelation(skc_Relation* r) { return r; }
// The same conversion for geometry: vertices, lines and construction lines all pass as skc_Entity,
// so one slot can serve them all.
void* AsEntity(skc_Entity* e) { return e; }

}  // namespace

// The system is made without a sketch, so the first enquiry shows the solver's own table and a
// slot that differs afterwards was changed by skc_FillFrustumFunctions alone.
TEST(SkcCallbacks, RegistrationChangesExactlyTheSketchSlots) {
    DCM_system fresh = DCM_dimension_system2(1e-6, 1000.0);
    DCM_frustum_functions before{};
    ASSERT_EQ(DCM_enquire_frustum_functions(fresh, &before), 0);
    DCM_frustum_functions after = before;
    skc_FillFrustumFunctions(after);
    EXPECT_EQ(DCM_register_frustum_functions(fresh, &after), 0);  // every slot callable
    const std::set<int> ours(std::begin(skc_kFrustumSlots), std::end(skc_kFrustumSlots));
    // The set drops duplicates, so this count also fails when the slot list names one index twice.
    EXPECT_EQ(ours.size(), 37u);
    // The comparison works both ways: a listed slot left at the solver's function fails just as an
    // unlisted slot that was changed.
    for (int i = 0; i < DCM_FRUSTUM_SLOTS; ++i)
        EXPECT_EQ(before.slot[i] != after.slot[i], ours.count(i) == 1) << "slot " << i;
    // No sketch owns this system, so the test has to release it.
    DCM_delete_dimension_system(fresh);
}

// The callbacks are called directly, as the solver would call them, with no evaluation in between.
// The steps build on each other: the slot 27 check, for example, expects the direction that the
// slot 25 call left behind.
TEST(SkcCallbacks, SlotAnswersAndEffects) {
    skc_Sketch s;
    const DCM_frustum_functions t = Table(s.GetDcmSystem());
    skc_Vertex* a = AddVertex(s, 1, 2);
    skc_Vertex* b = AddVertex(s, 5, 2);
    skc_Line* l = AddLine(s, a, b);
    skc_ConstructionLine* cl = AddConstructionLine(s, gsl_Point(0, 0, 0), gsl_Point(0, 3, 0));
    auto* c = new skc_Constraint(a, l, skc_ConstraintType::COINCIDENT);
    ASSERT_TRUE(s.AddConstraint(c));

    EXPECT_EQ(SlotOf<DCM_g_kind_fn>(t, 0)(AsEntity(a)), 0);
    EXPECT_EQ(SlotOf<DCM_g_kind_fn>(t, 0)(AsEntity(l)), 1);
    // A construction line reports the same kind as a line between two vertices, so the solver
    // treats both as lines.
    EXPECT_EQ(SlotOf<DCM_g_kind_fn>(t, 0)(AsEntity(cl)), 1);
    double out[2] = {0, 0};
    // The point reported for the line lies halfway between its ends: x is (1 + 5) / 2 = 3.
    SlotOf<DCM_g_point_fn>(t, 2)(out, AsEntity(l));
    EXPECT_EQ(out[0], 3.0);
    // The direction runs from a to b, so its x is 5 - 1 = 4.
    SlotOf<DCM_g_point_fn>(t, 3)(out, AsEntity(l));
    EXPECT_EQ(out[0], 4.0);  // as stored, not divided by the length
    EXPECT_EQ(SlotOf<DCM_g_double_fn>(t, 5)(AsEntity(l)), 0.0);

    // Constraints: kind by the table, no fixed direction and the output untouched.
    EXPECT_EQ(SlotOf<DCM_d_kind_fn>(t, 13)(AsRelation(c)), 6);
    // The array starts at 7 because a callback that wrote zeros into a zeroed array would look as
    // if it had written nothing.
    double dir[2] = {7, 7};
    EXPECT_EQ(SlotOf<DCM_d_direction_fn>(t, 19)(AsRelation(c), dir), 0);
    EXPECT_EQ(dir[0], 7.0);
    EXPECT_EQ(dir[1], 7.0);
    EXPECT_EQ(SlotOf<DCM_d_value_fn>(t, 14)(AsRelation(c)), 0.0);

    // Statuses.
    const struct {
        // One code is judged separately for geometry and for relations: 9 marks an entity OD but
        // leaves a relation VALID, while 4 leaves an entity UD but makes a relation INVALID. The
        // last row shows that a code without a case of its own, 42, ends up as UD and VALID.
        int code;
        skc_Status geometry;
        skc_RelationStatus relation;
    } codes[] = {{0, skc_Status::UD, skc_RelationStatus::VALID},   {1, skc_Status::WD, skc_RelationStatus::INVALID},
                 {3, skc_Status::OD, skc_RelationStatus::INVALID}, {4, skc_Status::UD, skc_RelationStatus::INVALID},
                 {9, skc_Status::OD, skc_RelationStatus::VALID},   {10, skc_Status::WD, skc_RelationStatus::INVALID},
                 {11, skc_Status::UD, skc_RelationStatus::VALID},  {42, skc_Status::UD, skc_RelationStatus::VALID}};
    for (const auto& k : codes) {
        // Slot 30 both returns the translated status and stores it on the entity. All rows reuse
        // the same line, so each call must replace the previous status and not keep the worst one.
        EXPECT_EQ(SlotOf<DCM_status_fn>(t, 30)(nullptr, k.code, AsEntity(l)), static_cast<int>(k.geometry)) << k.code;
        EXPECT_EQ(l->GetStatus(), k.geometry) << k.code;
        SlotOf<DCM_status_fn>(t, 32)(nullptr, k.code, AsRelation(c));
        EXPECT_EQ(c->GetStatus(), k.relation) << k.code;
    }

    // Slot 25: the nine doubles, row by row, as a rigid transform.
    double quarter[9] = {0, -1, 10, 1, 0, 20, 0, 0, 1};
    // The rows map (x, y) to (10 - y, 20 + x), a quarter turn followed by a shift, so vertex a at
    // (1, 2) goes to (10 - 2, 20 + 1) = (8, 21).
    SlotOf<DCM_g_transform_fn>(t, 25)(quarter, AsEntity(a));
    EXPECT_TRUE(a->Coords().IsOn(gsl_Point(8, 21, 0)));
    EXPECT_TRUE(a->GetMovedFlag());
    // A direction takes only the rotation part: (4, 0) becomes (0, 4), and the shift by (10, 20)
    // must not show in it.
    SlotOf<DCM_g_transform_fn>(t, 25)(quarter, AsEntity(l));
    EXPECT_NEAR(l->GetDirection().StoredX(), 0.0, 1e-12);
    EXPECT_NEAR(l->GetDirection().StoredY(), 4.0, 1e-12);

    // Slot 27 leaves a line alone.
    l->SetMovedFlag(false);
    // The moved flag is cleared just before, so a raised flag could only come from this call.
    SlotOf<DCM_g_set_double_fn>(t, 27)(3.0, AsEntity(l));
    EXPECT_FALSE(l->GetMovedFlag());
    EXPECT_NEAR(l->GetDirection().StoredY(), 4.0, 1e-12);

    // Help parameters by entity position.
    auto* help = new skc_Constraint(l, cl, skc_ConstraintType::TANGENT, 0.25, 0.75);
    ASSERT_TRUE(s.AddConstraint(help));
    // The entity passed in selects the parameter: l is the constraint's first entity and gets
    // 0.25, cl is the second and gets 0.75.
    EXPECT_EQ(SlotOf<DCM_help_get_fn>(t, 46)(AsRelation(help), AsEntity(l)), 0.25);
    EXPECT_EQ(SlotOf<DCM_help_get_fn>(t, 46)(AsRelation(help), AsEntity(cl)), 0.75);
    // Writing through cl must change index 1 only; index 0 is read back to show that it kept 0.25.
    SlotOf<DCM_help_set_fn>(t, 48)(0.5, AsRelation(help), AsEntity(cl));
    EXPECT_EQ(help->GetHelp(1), 0.5);
    EXPECT_EQ(help->GetHelp(0), 0.25);
}

TEST(SkcConstraints, KindsReachTheSolverWithTheirCodes) {
    const struct {
        skc_ConstraintType type;
        int entities, kind;
    } table[] = {{skc_ConstraintType::COINCIDENT, 2, 6},     {skc_ConstraintType::CONCENTRIC, 2, 2},
                 {skc_ConstraintType::TANGENT, 2, 7},        {skc_ConstraintType::PARALLEL, 2, 4},
                 {skc_ConstraintType::PERPENDICULAR, 2, 5},  {skc_ConstraintType::FIXED, 1, -1},
                 {skc_ConstraintType::EQUAL_DISTANCE, 4, 13}, {skc_ConstraintType::HORIZONTAL, 2, 4},
                 {skc_ConstraintType::VERTICAL, 2, 4},       {skc_ConstraintType::NORMAL, 2, 18},
                 {skc_ConstraintType::SYMMETRY, 3, 9},       {skc_ConstraintType::MIDPOINT, 3, 14},
                 {skc_ConstraintType::EQUAL_RADIUS, 2, 12}};
    // HORIZONTAL and VERTICAL share code 4 with PARALLEL, so the solver cannot tell the three
    // apart. FIXED has -1 because it is not handed over as a solver constraint.
    for (const auto& row : table) {
        EXPECT_EQ(skc_Constraint::EntityCount(row.type), row.entities) << skc_ConstraintTypeName(row.type);
        EXPECT_EQ(skc_Constraint::SolverKind(row.type), row.kind) << skc_ConstraintTypeName(row.type);
    }
    // A type value outside the table above takes no entities, so the count is 0 and not a failure.
    EXPECT_EQ(skc_Constraint::EntityCount(static_cast<skc_ConstraintType>(13)), 0);

    // Each solvable pairing gets a node; HORIZONTAL is parallelism with its second entity.
    skc_Sketch s;
    skc_Vertex* v[4] = {AddVertex(s, 0, 0), AddVertex(s, 4, 0), AddVertex(s, 0, 3), AddVertex(s, 4, 3)};
    skc_Line* l = AddLine(s, v[0], v[1]);
    skc_ConstructionLine* x = AddConstructionLine(s, gsl_Point(0, -1, 0), gsl_Point(1, -1, 0));
    EXPECT_NE(Constrain(s, l, x, skc_ConstraintType::HORIZONTAL)->GetDcmNode(), nullptr);
    // The constructor with four vertices needs no type: it equates the distance between the first
    // two with that between the last two, here 4 and 4.
    EXPECT_NE(Constrain(s, new skc_Constraint(v[0], v[1], v[2], v[3]))->GetDcmNode(), nullptr);
    EXPECT_NE(Constrain(s, new skc_Constraint(v[0], v[1], v[2], skc_ConstraintType::MIDPOINT))->GetDcmNode(),
              nullptr);
    EXPECT_NE(Constrain(s, new skc_Constraint(v[2], v[3], x, skc_ConstraintType::SYMMETRY))->GetDcmNode(), nullptr);
    skc_Constraint* fixed = Constrain(s, new skc_Constraint(x, skc_ConstraintType::FIXED));
    // A null node does not mean that FIXED was refused. The entity counts as held all the same,
    // which IsFixed reports.
    EXPECT_EQ(fixed->GetDcmNode(), nullptr);
    EXPECT_TRUE(x->IsFixed(s));

    // Refused: no system, or a pairing the solver cannot solve.
    s.DeleteDcmData();
    // The pairing itself is solvable, so the refusal can only come from the solver data deleted
    // just before. The constraint is a local object and is not added to the sketch.
    skc_Constraint orphan(l, x, skc_ConstraintType::PARALLEL);
    EXPECT_FALSE(orphan.AddToDcm(s));
}

TEST(SkcConstraints, FixedConstraintsNeverFreeAndDeletingReleases) {
    skc_Sketch s;
    skc_Vertex* v = AddVertex(s, 1, 1);
    skc_Constraint* first = Constrain(s, new skc_Constraint(v, skc_ConstraintType::FIXED));
    EXPECT_TRUE(v->IsFixed(s));
    Constrain(s, new skc_Constraint(v, skc_ConstraintType::FIXED));  // already fixed: stays so
    EXPECT_TRUE(v->IsFixed(s));
    // Deleting the first constraint frees the vertex although FIXED was applied twice: being fixed
    // is a state, not a count.
    s.DeleteConstraint(first->GetID());
    EXPECT_FALSE(v->IsFixed(s));
    s.DeleteConstraint(99);  // absent: nothing
}

TEST(SkcConstraints, HelpParametersEvaluateFirstUnlessAutomatic) {
    // An evaluation reports statuses through slot 30; an entity marked OD beforehand shows
    // whether one ran.
    const struct {
        double help;
        bool automatic, evaluated, fixedHelp;
    } cases[] = {{-1.0, false, false, false}, {0.5, true, false, true}, {0.5, false, true, true}};
    // Each case gets its own sketch, so neither the OD mark nor a help value can carry over to the
    // next one.
    for (const auto& c : cases) {
        skc_Sketch s;
        skc_Vertex* a = AddVertex(s, 0, 0);
        skc_Line* l = AddLine(s, a, AddVertex(s, 2, 0));
        l->SetStatus(skc_Status::OD);
        auto* k = new skc_Constraint(a, l, skc_ConstraintType::COINCIDENT, c.help, c.help);
        // The flag has to be set before the constraint is added, because adding it is the step
        // that decides whether to evaluate.
        k->SetAutoConstrain(c.automatic);
        Constrain(s, k);
        EXPECT_EQ(l->GetStatus() != skc_Status::OD, c.evaluated) << c.help << " " << c.automatic;
        // A help value of -1 leaves both parameters free, while 0.5 fixes them, whether or not the
        // constraint is automatic.
        EXPECT_EQ(k->IsHelpFixed(0), c.fixedHelp);
        EXPECT_EQ(k->IsHelpFixed(1), c.fixedHelp);
    }
}

TEST(SkcConstraints, SelectionsSatisfactionAndInternal) {
    skc_Sketch s;
    skc_Vertex* a = AddVertex(s, 0, 0);
    skc_Vertex* b = AddVertex(s, 4, 0);
    skc_Vertex* c = AddVertex(s, 0, 3);
    skc_Vertex* d = AddVertex(s, 4, 3);
    skc_Line* ab = AddLine(s, a, b);
    skc_Line* cd = AddLine(s, c, d);
    skc_Line* ac = AddLine(s, a, c);
    // The constraints in this test are mostly local objects that are never added to the sketch:
    // the queries need only the entities, their ids and their present geometry, not a solver node.
    skc_Constraint parallel(ab, cd, skc_ConstraintType::PARALLEL);
    omi_BlkBitVect vertices, curves;
    // The result falls as the selection grows: 2 when neither entity is selected, 1 when one is, 0
    // when both are.
    EXPECT_EQ(parallel.ClassifySelection(s, vertices, curves), 2);
    curves.Set(ab->GetID());
    EXPECT_EQ(parallel.ClassifySelection(s, vertices, curves), 1);
    curves.Set(cd->GetID());
    EXPECT_EQ(parallel.ClassifySelection(s, vertices, curves), 0);
    skc_Constraint onLine(a, ac, skc_ConstraintType::COINCIDENT);
    // Vertices and curves are looked up in separate sets, so the id of a has to go into the vertex
    // set to count.
    vertices.Set(a->GetID());
    EXPECT_EQ(onLine.ClassifySelection(s, vertices, curves), 1);  // ac is not selected

    // EQUAL_DISTANCE over the ends of a selected line constrains the selection.
    skc_Constraint equal(a, b, c, d);
    omi_BlkBitVect none, justAb;
    justAb.Set(ab->GetID());
    // The curve set comes first here, whereas ClassifySelection takes the vertex set first.
    EXPECT_TRUE(equal.IsConstrainingAnyOfThese(justAb, none, s));
    omi_BlkBitVect justAc;
    justAc.Set(ac->GetID());
    // Line ac also ends on two of the constrained vertices, but a and c belong to different pairs.
    // Only a line that joins the two vertices of one pair counts.
    EXPECT_FALSE(equal.IsConstrainingAnyOfThese(justAc, none, s));
    EXPECT_TRUE(parallel.IsConstrainingAnyOfThese(justAb, none, s));

    // Geometric satisfaction.
    EXPECT_TRUE(parallel.IsGeometricallySatisfied());
    EXPECT_FALSE(skc_Constraint(ab, ac, skc_ConstraintType::PARALLEL).IsGeometricallySatisfied());
    // HORIZONTAL is judged as parallelism with the second entity, not against an axis of the
    // sketch.
    EXPECT_TRUE(skc_Constraint(ab, cd, skc_ConstraintType::HORIZONTAL).IsGeometricallySatisfied());
    // The rise is 0.0001 over a length of 4, which gives 2.5e-5, so the tolerance for parallel
    // directions must be tighter than that.
    skc_Vertex* tilted = AddVertex(s, 4, 3.0001);
    skc_Line* nearly = AddLine(s, c, tilted);  // 2.5e-5 off parallel
    EXPECT_FALSE(skc_Constraint(ab, nearly, skc_ConstraintType::VERTICAL).IsGeometricallySatisfied());
    // The second vertex is a separate entity at the same place: positions are compared, not
    // identities.
    EXPECT_TRUE(skc_Constraint(a, AddVertex(s, 0, 0), skc_ConstraintType::CONCENTRIC).IsGeometricallySatisfied());
    EXPECT_FALSE(skc_Constraint(a, b, skc_ConstraintType::CONCENTRIC).IsGeometricallySatisfied());
    EXPECT_TRUE(skc_Constraint(a, skc_ConstraintType::FIXED).IsGeometricallySatisfied());
    EXPECT_FALSE(skc_Constraint(ab, cd, skc_ConstraintType::PERPENDICULAR).IsGeometricallySatisfied());
    // Vertex a is an end of ab, yet the answer is false. For COINCIDENT, false therefore does not
    // prove that the entities lie apart.
    EXPECT_FALSE(skc_Constraint(a, ab, skc_ConstraintType::COINCIDENT).IsGeometricallySatisfied());

    // IsInternal: the flag, two internal entities, or FIXED on a BG or internal entity.
    EXPECT_FALSE(parallel.IsInternal());
    ab->SetInternal(true);
    EXPECT_FALSE(parallel.IsInternal());
    cd->SetInternal(true);
    EXPECT_TRUE(parallel.IsInternal());
    skc_Constraint fix(ac, skc_ConstraintType::FIXED);
    EXPECT_FALSE(fix.IsInternal());
    ac->SetDrawType(skc_DrawType::BG);
    EXPECT_TRUE(fix.IsInternal());
    skc_Constraint flagged(a, ac, skc_ConstraintType::COINCIDENT);
    // Vertex a is not internal, so the entities alone would not qualify and the flag must be what
    // decides.
    flagged.SetInternal(true);
    EXPECT_TRUE(flagged.IsInternal());
}

TEST(SkcEvaluate, LockResetAndSolutionTypes) {
    skc_Sketch s;
    skc_Vertex* a = AddVertex(s, 0, 0);
    // The end at (3, 1) tilts the line, so HORIZONTAL is not met yet and a real solve has to move
    // something.
    skc_Vertex* b = AddVertex(s, 3, 1);
    skc_Line* l = AddLine(s, a, b);
    Constrain(s, a, l, skc_ConstraintType::COINCIDENT, true);
    Constrain(s, b, l, skc_ConstraintType::COINCIDENT, true);
    skc_ConstructionLine* x = AddConstructionLine(s, gsl_Point(0, 0, 0), gsl_Point(1, 0, 0));
    // With the reference line held, the sketch line has to turn towards it and not the other way
    // round.
    Constrain(s, new skc_Constraint(x, skc_ConstraintType::FIXED));
    Constrain(s, l, x, skc_ConstraintType::HORIZONTAL);

    s.SetEvaluationLock(1);
    const double stamp = s.GetTimeStamp();
    // A locked evaluation returns true without solving, so a true result alone does not mean that
    // the geometry is up to date; the unchanged time stamp shows it.
    EXPECT_TRUE(s.Evaluate(skc_FullEvaluation));
    EXPECT_EQ(s.GetTimeStamp(), stamp);
    EXPECT_TRUE(b->Coords().IsOn(gsl_Point(3, 1, 0)));  // nothing solved
    s.SetEvaluationLock(0);

    EXPECT_TRUE(s.Evaluate(skc_Reset));
    EXPECT_GT(s.GetTimeStamp(), stamp);
    EXPECT_TRUE(s.Evaluate(skc_FullEvaluation));
    EXPECT_NEAR(a->Coords().Y(), b->Coords().Y(), 1e-9);  // now horizontal
    EXPECT_FALSE(a->GetMovedFlag());                      // cleared after the update
    EXPECT_FALSE(l->GetMovedFlag());
    EXPECT_TRUE(s.Evaluate(skc_ReEvaluation));

    // The first four types are mapped to other solver modes, while values outside them, such as 7
    // and -1, pass through unchanged.
    const int modes[][2] = {{0, 1}, {1, 3}, {2, 0}, {3, 2}, {7, 7}, {-1, -1}};
    for (const auto& m : modes) EXPECT_EQ(skc_Sketch::SolverMode(m[0]), m[1]) << m[0];
}

TEST(SkcEvaluate, FailureIsUndoneAndOverDefinitionIsReported) {
    skc_Sketch s;
    skc_Vertex* a = AddVertex(s, 0, 0);
    skc_Vertex* b = AddVertex(s, 3, 0);
    auto* d1 = new TestDistance(a, b, 3.0);
    ASSERT_TRUE(s.AddDimension(d1));
    // A dimension is added to the sketch and handed to the solver in two separate calls, and the
    // solver knows the distance only after the second.
    ASSERT_TRUE(d1->AddToDcm(s));
    Constrain(s, new skc_Constraint(a, skc_ConstraintType::FIXED));
    ASSERT_TRUE(s.Evaluate(skc_FullEvaluation));
    EXPECT_FALSE(s.IsOverdefined());
    // The vertices already lie 3 apart, so the solve has nothing to move and does not touch the
    // dimension.
    EXPECT_EQ(d1->updates, 0);  // nothing moved
    s.UpdateFromSolver(false);
    EXPECT_EQ(d1->updates, 1);  // updated even though nothing moved

    // A second, contradicting distance: strict solving (type 1) fails and is undone.
    auto* d2 = new TestDistance(a, b, 5.0);
    ASSERT_TRUE(s.AddDimension(d2));
    ASSERT_TRUE(d2->AddToDcm(s));
    const double stamp = s.GetTimeStamp();
    const omi_BlkBitVect none;
    EXPECT_FALSE(s.Evaluate(skc_FullEvaluation, skc_Solution1, none, none));
    EXPECT_EQ(s.GetTimeStamp(), stamp);
    EXPECT_EQ(s.NmrProfiles(), 0);
    // The failed solve must leave b at 3, not at 5 or somewhere in between.
    EXPECT_TRUE(b->Coords().IsOn(gsl_Point(3, 0, 0)));

    // Solved leniently, the contradiction is reported through the statuses.
    EXPECT_TRUE(s.Evaluate(skc_FullEvaluation));
    EXPECT_TRUE(s.IsOverdefined());
    EXPECT_EQ(d2->GetStatus(), skc_RelationStatus::INVALID);
    s.DeleteDimension(d2->GetID());
    // The query reads statuses, so another evaluation runs first to give the remaining entities
    // and relations fresh ones.
    EXPECT_TRUE(s.Evaluate(skc_FullEvaluation));
    EXPECT_FALSE(s.IsOverdefined());

    // A curve marked OD by the solver makes a sketch over-defined as well: a line held at
    // y = 10 carrying a vertex whose distance from the origin must equal 1.
    skc_Sketch t;
    skc_ConstructionLine* x = AddConstructionLine(t, gsl_Point(0, 0, 0), gsl_Point(1, 0, 0));
    skc_Vertex* origin = AddVertex(t, 0, 0);
    skc_Vertex* unit = AddVertex(t, 1, 0);
    skc_Vertex* c = AddVertex(t, 0, 10);
    skc_Vertex* v = AddVertex(t, 3, 10);
    skc_Line* l = AddLine(t, c, v);
    for (skc_Entity* e : std::initializer_list<skc_Entity*>{x, origin, unit, c})
        Constrain(t, new skc_Constraint(e, skc_ConstraintType::FIXED));
    Constrain(t, l, x, skc_ConstraintType::PARALLEL);
    Constrain(t, c, l, skc_ConstraintType::COINCIDENT, true);
    Constrain(t, v, l, skc_ConstraintType::COINCIDENT, true);
    // This first solve has no contradiction, since v can still slide along the line; the OD status
    // found later must therefore come from the constraint added next.
    EXPECT_TRUE(t.Evaluate(skc_FullEvaluation));
    EXPECT_FALSE(t.IsOverdefined());
    // The distance from origin to v is set equal to that from origin to unit, which is 1. The line
    // stays at y = 10, so v can never come nearer than 10.
    Constrain(t, new skc_Constraint(origin, v, origin, unit));
    EXPECT_TRUE(t.Evaluate(skc_FullEvaluation));
    EXPECT_EQ(l->GetStatus(), skc_Status::OD);
    EXPECT_TRUE(t.IsOverdefined());
}

TEST(SkcEvaluate, NamedEntitiesMustExist) {
    skc_Sketch s;
    skc_Vertex* a = AddVertex(s, 0, 0);
    const double stamp = s.GetTimeStamp();
    omi_BlkBitVect curves, vertices;
    vertices.Set(a->GetID());
    // No curve has this id. One unknown id refuses the whole call, even though the vertex named
    // with it exists.
    curves.Set(5);
    EXPECT_FALSE(s.Evaluate(skc_FullEvaluation, skc_Solution0, curves, vertices));
    EXPECT_EQ(s.GetTimeStamp(), stamp);
    const omi_BlkBitVect noCurves;
    // An empty set is accepted, so it is the unknown curve and not the named vertex that caused
    // the refusal above.
    EXPECT_TRUE(s.Evaluate(skc_FullEvaluation, skc_Solution0, noCurves, vertices));
}

TEST(SkcDrag, RefusalsBeforeTheSolver) {
    skc_Sketch s;
    skc_Vertex* a = AddVertex(s, 0, 0);
    skc_Vertex* b = AddVertex(s, 2, 0);
    Constrain(s, new skc_Constraint(a, skc_ConstraintType::FIXED));
    // Solving first gives a settled state and time stamp, against which each refusal can be
    // compared.
    ASSERT_TRUE(s.Evaluate(skc_FullEvaluation));
    const double stamp = s.GetTimeStamp();
    const cow_List<gsl_Vector> move{gsl_Vector(1, 0, 0)};
    const struct {
        const char* name;
        cow_List<int> ids;
        std::uint32_t type;
    } refused[] = {{"two ids", {a->GetID(), b->GetID()}, skc_Vertex::TypeId()},
                   {"no id", {}, skc_Vertex::TypeId()},
                   {"fixed vertex", {a->GetID()}, skc_Vertex::TypeId()},
                   {"unknown vertex", {42}, skc_Vertex::TypeId()},
                   {"unknown curve", {b->GetID()}, skc_Line::TypeId()}};
    for (const auto& r : refused) {
        // Ids are looked up among the entities of the given type, so the valid vertex id of b is
        // unknown when passed as a line.
        EXPECT_FALSE(s.DynamicEvaluate(r.ids, r.type, move)) << r.name;
        EXPECT_EQ(s.GetTimeStamp(), stamp) << r.name;
    }
    EXPECT_TRUE(b->Coords().IsOn(gsl_Point(2, 0, 0)));
    // Vertex b is free and exists, so the empty list of moves is what is rejected here. It breaks
    // a precondition and throws, whereas the cases above return false.
    EXPECT_THROW(s.DynamicEvaluate({b->GetID()}, skc_Vertex::TypeId(), cow_List<gsl_Vector>()), nex_AssertException);
}

TEST(SkcDrag, FreeEndMovesAndItsLineFollows) {
    skc_Sketch s;
    skc_Vertex* a = AddVertex(s, 0, 0);
    skc_Vertex* b = AddVertex(s, 3, 0);
    skc_Line* l = AddLine(s, a, b);
    // These coincidences are what tie the line to its vertices in the solver; without them a
    // dragged vertex would leave the line behind.
    Constrain(s, a, l, skc_ConstraintType::COINCIDENT, true);
    Constrain(s, b, l, skc_ConstraintType::COINCIDENT, true);
    Constrain(s, new skc_Constraint(a, skc_ConstraintType::FIXED));
    ASSERT_TRUE(s.Evaluate(skc_FullEvaluation));
    const double stamp = s.GetTimeStamp();
    // The vector is a displacement, not a target: (3, 0) + (1, 2) puts b at (4, 2).
    ASSERT_TRUE(s.DynamicEvaluate({b->GetID()}, skc_Vertex::TypeId(), {gsl_Vector(1, 2, 0)}));
    EXPECT_GT(s.GetTimeStamp(), stamp);
    EXPECT_NEAR(b->Coords().X(), 4.0, 1e-6);
    EXPECT_NEAR(b->Coords().Y(), 2.0, 1e-6);
    EXPECT_TRUE(a->Coords().IsOn(gsl_Point(0, 0, 0)));
    // The line turned with its end (through the coincidences), by its own transforms.
    EXPECT_TRUE(l->GetDirection().IsParallel(gsl_Vector(a->Coords(), b->Coords()), 1e-9));
}

TEST(SkcRectangle, SolvedSquareAndDragged) {
    skc_Sketch s;
    skc_ConstructionLine* x = AddConstructionLine(s, gsl_Point(0, 0, 0), gsl_Point(20, 0, 0));
    Constrain(s, new skc_Constraint(x, skc_ConstraintType::FIXED));
    // The corners are slightly off a rectangle on purpose, so the solve has to square them.
    const gsl_Point corners[4] = {{0.3, -0.2, 0}, {10.4, 0.1, 0}, {9.8, 6.3, 0}, {-0.4, 5.6, 0}};
    const Rectangle r = AddRectangle(s, corners);
    Constrain(s, new skc_Constraint(r.v[0], skc_ConstraintType::FIXED));
    Constrain(s, r.l[0], x, skc_ConstraintType::PARALLEL);

    int freedom = -1, redundant = -1, over = -1;
    s.GetDegreesofFreedom(freedom, redundant, over);
    // With one corner held and one side's direction given, only the width and the height are left,
    // hence 2.
    EXPECT_EQ(freedom, 2);
    // These start at -2 and the ones above at -1, so values that neither call wrote would differ
    // and not pass as equal.
    int f2 = -2, r2 = -2, o2 = -2;
    DCM_constraint_balance(s.GetDcmSystem(), &f2, &r2, &o2);
    EXPECT_EQ(redundant, r2);
    EXPECT_EQ(over, o2);

    ASSERT_TRUE(s.Evaluate(skc_FullEvaluation));
    EXPECT_FALSE(s.IsOverdefined());
    for (int i = 0; i < 4; ++i) {
        // The index (i + 3) % 4 is the previous corner and (i + 1) % 4 the next; for corner 0
        // these are 3 and 1.
        EXPECT_NEAR(Angle(r.v[(i + 3) % 4], r.v[i], r.v[(i + 1) % 4]), M_PI / 2, 1e-9) << i;
        const gsl_Vector side(r.v[i]->Coords(), r.v[(i + 1) % 4]->Coords());
        EXPECT_TRUE(r.l[i]->GetDirection().IsParallel(side, 1e-9)) << i;
        EXPECT_NE(r.l[i]->GetStatus(), skc_Status::OD);
    }
    EXPECT_TRUE(r.v[0]->Coords().IsOn(corners[0]));
    EXPECT_NEAR(r.v[0]->Coords().Y(), r.v[1]->Coords().Y(), 1e-9);

    // Drag the corner opposite the fixed one by (1, 0): the rectangle widens.
    const double width = r.v[0]->Coords().GetDistance(r.v[1]->Coords());
    const gsl_Point before = r.v[2]->Coords();
    // The move runs along side 0, which is parallel to the x axis, so the width grows by 1 and the
    // corner keeps its height.
    ASSERT_TRUE(s.DynamicEvaluate({r.v[2]->GetID()}, skc_Vertex::TypeId(), {gsl_Vector(1, 0, 0)}));
    EXPECT_NEAR(r.v[2]->Coords().X(), before.X() + 1.0, 1e-6);
    EXPECT_NEAR(r.v[2]->Coords().Y(), before.Y(), 1e-6);
    EXPECT_NEAR(r.v[0]->Coords().GetDistance(r.v[1]->Coords()), width + 1.0, 1e-6);
    // The angles are checked again because the corner could also reach its target by shearing the
    // rectangle.
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(Angle(r.v[(i + 3) % 4], r.v[i], r.v[(i + 1) % 4]), M_PI / 2, 1e-9) << i;
}

}  // namespace CAE_TEST_FILE
