// Parameters and their expressions: the arithmetic evaluator, the parser's templates, name and
// expression checks, values written into expressions, and parameters driving the solver.
#include <cmath>
#include <memory>
#include <numbers>

#include <gtest/gtest.h>

#include "app/cmdC/cmdC_SketchParser.h"
#include "app/omu/omu_ValueErrorException.h"
#include "app/omu/omu_ZelvarName.h"
#include "skc/impl/skc_DimAng.h"
#include "skc/impl/skc_DimHor.h"
#include "skc/impl/skc_DimRad.h"
#include "skc/impl/skc_DimVer.h"
#include "skc/impl/skc_ExpressionEvaluator.h"
#include "skc/impl/skc_Parameter.h"
#include "skc_fixture.h"

namespace CAE_TEST_FILE {

using namespace skc_test;

namespace {

// Follows a parameter from its text to the solved sketch. The evaluator works on plain arithmetic,
// the parser turns parameter names into %f slots, and a parameter joins the two: it keeps the
// user's text, the template with slots and the list of names that fill them. In the sketch,
// parameters stand in an order, and an expression may use only those before it. A parameter with a
// dimension path drives that dimension once it is bound to the solver, so the later tests change
// an expression, evaluate the sketch and read values and vertices back.
constexpr double kPi = std::numbers::pi;

// Puts a dimension into the sketch first and into the solver second, and hands it back so that a
// test can create and add it in one statement.
template <class D>
D* AddDim(skc_Sketch& s, D* d) {
    EXPECT_TRUE(s.AddDimension(d));
    EXPECT_TRUE(d->AddToDcm(s));
    return d;
}

// Builds the path text by which a parameter names its dimension, such as "sketch.dimensions[3]".
// It carries the id, so the tests add a dimension to its sketch before they ask for its path.
cow_String DimPath(const skc_Dim* d) { return cow_String("sketch.dimensions[" + std::to_string(d->GetID()) + "]"); }

// A parameter made as the dimension factory makes it: checked, added last, given to the solver.
skc_Parameter* AddParam(skc_Sketch& s, const char* name, const char* expression, const skc_Dim* d = nullptr) {
    // Without a dimension the path is empty, which makes a free parameter. The parameter is
    // checked before it is added, and the name check has to find it free of clashes with those
    // already there.
    auto* p = new skc_Parameter(name, d ? DimPath(d) : cow_String(), expression, &s);
    atr_String message;
    EXPECT_TRUE(p->IsValid(message)) << name << ": " << message.CStr();
    // AddParameter takes the name after which the new one is placed. Passing the last name appends
    // it, so its expression may use all parameters added before; an empty name serves for the
    // first.
    const cow_List<cow_String> names = s.GetParameterNames();
    EXPECT_TRUE(s.AddParameter(p, names.IsEmpty() ? cow_String() : names[names.Length() - 1]));
    // Only a sketch that already has a solver system can take the binding. Without one the
    // parameter is just added.
    if (s.GetDcmSystem()) {
        EXPECT_TRUE(p->AddToDcm(s)) << name;
    }
    return p;
}

} // namespace

TEST(SkcExpression, OperatorsFunctionsAndPrecedence) {
    // The cases pin down the order of operations. Powers group from the right, so 2^3^2 is 2^9 =
    // 512, while minus and division group from the left, so 10-4-3 is 3. A leading sign binds
    // weaker than a power, which makes -2^2 equal to -4, yet the exponent may have a sign of its
    // own. Division is real: 7/2 is 3.5.
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"2+3*4", 14},        {"(2+3)*4", 20},       {"7/2", 3.5},          {"10-4-3", 3},
        {"2^3", 8},           {"2**3", 8},           {"2^3^2", 512},        {"-2^2", -4},
        {"2^-1", 0.5},        {"--3", 3},            {"+4", 4},             {" 1.5e1 + .5 ", 15.5},
        {"3*-2", -6},         {"8/2/2", 2},          {"pi", kPi},           {"sin(pi/2)", 1},
        {"cos(0)", 1},        {"tan(0)", 0},         {"sinh(0)", 0},        {"cosh(0)", 1},
        {"tanh(0)", 0},       {"acos(1)", 0},        {"asin(1)", kPi / 2},  {"atan(1)", kPi / 4},
        {"abs(-3)", 3},       {"sqrt(16)", 4},       {"log(exp(2))", 2},    {"log10(1000)", 3},
        {"2*(3+sqrt(4))", 10}, {"1e-3*1000", 1},
    };
    for (const auto& c : cases) {
        // No case expects -1, so a result that was never written would be noticed.
        double v = -1;
        ASSERT_TRUE(skc_ExpressionEvaluator::Evaluate(c.text, v)) << c.text;
        EXPECT_NEAR(v, c.value, 1e-12) << c.text;
    }
}

TEST(SkcExpression, ErrorsGiveZeroAndFalse) {
    // The parentheses balance and the value would be 1, so it is the depth of nesting alone that
    // is refused. The string has to outlive the array below, which holds only a pointer into it.
    const std::string deep = std::string(5000, '(') + "1" + std::string(5000, ')');
    // There are several reasons to fail here: no real result, as in 1/0 or sqrt(-1); a result too
    // large for a double, as in 10^400; broken syntax; and words the language does not have. A
    // product has to be written out, so "2x" fails, and a template slot is no number, so "%f+1"
    // fails too.
    const char* bad[] = {
        "",        "1/0",      "1/(2-2)",  "sqrt(-1)",  "log(0)",    "log10(-1)", "acos(2)",  "10^400",
        "exp(1000)", "x+1",    "2x",       "1e",        "(1+2",      "1+2)",      "1+",       "*2",
        "2***3",   "sin 1",    "sin()",    "1,5",       "%f+1",      "2.5.3",     "pi()",     "1 2",
        "__import__('os').system('true')", "open('/etc/passwd').read()", "lambda: 1", "[1][0]",
        deep.c_str(),
    };
    for (const char* text : bad) {
        // Starting from 42 shows that a failure writes 0 into the result instead of leaving it as
        // it was.
        double v = 42;
        EXPECT_FALSE(skc_ExpressionEvaluator::Evaluate(text, v)) << text;
        EXPECT_EQ(v, 0.0) << text;
    }
    // The names of functions and constants are reserved. The name check of a parameter refuses
    // them, as the test of names below shows for log10 and pi.
    EXPECT_TRUE(skc_ExpressionEvaluator::IsReservedWord("log10"));
    EXPECT_TRUE(skc_ExpressionEvaluator::IsReservedWord("pi"));
    EXPECT_FALSE(skc_ExpressionEvaluator::IsReservedWord("width"));
}

TEST(SkcExpression, StoredTextsAreCheckedAgainstTheLanguage) {
    // The first text is the template, the second the user's own, and the list needs one name for
    // each %f slot. A name used twice has to be listed twice, so "h*h" does not fit a list with a
    // single h.
    const cow_List<cow_String> one({cow_String("h")});
    EXPECT_TRUE(skc_Parameter::IsStoredExpressionSound("2*%f", "2*h", one));
    EXPECT_TRUE(skc_Parameter::IsStoredExpressionSound("", "", cow_List<cow_String>()));
    EXPECT_TRUE(skc_Parameter::IsStoredExpressionSound("12.5", "12.5", cow_List<cow_String>()));
    // One slot too many or too few for the names.
    EXPECT_FALSE(skc_Parameter::IsStoredExpressionSound("%f*%f", "h*h", one));
    EXPECT_FALSE(skc_Parameter::IsStoredExpressionSound("2", "2", one));
    // A text outside the language, in either field.
    EXPECT_FALSE(skc_Parameter::IsStoredExpressionSound("__import__('os').system('rm -rf /')", "1",
                                                        cow_List<cow_String>()));
    EXPECT_FALSE(skc_Parameter::IsStoredExpressionSound("%f", "h; import os", one));
    EXPECT_FALSE(skc_Parameter::IsStoredExpressionSound("%s", "h", cow_List<cow_String>()));
}

TEST(SkcExpression, ParserTemplatesAndNameRules) {
    const cow_List<cow_String> names({cow_String("h"), cow_String("w_2"), cow_String("e")});
    // Each name found is listed once per use and in order of appearance, so "h*h+w_2" gives h, h
    // and w_2 for its three slots. Only whole words count: "hh" is not in the list of names and
    // stays in the template, although it contains h.
    const struct {
        const char* text;
        const char* templ;
        const char* found;
    } cases[] = {
        {"2*h", "2*%f", "h "},
        {"h*h+w_2", "%f*%f+%f", "h h w_2 "},
        {"1e5+e", "1e5+%f", "e "},  // the exponent is no name
        {"hh+sin(h)", "hh+sin(%f)", "h "},
        {"3.5", "3.5", ""},
    };
    for (const auto& c : cases) {
        cow_String templ;
        cow_List<cow_String> found;
        cmdC_SketchParser::ParseExpression(c.text, names, true, templ, found);
        EXPECT_EQ(templ, cow_String(c.templ)) << c.text;
        // Joining with a space after every name turns the list into one string, so order and
        // repeats are compared at once.
        cow_String joined;
        for (int i = 0; i < found.Length(); ++i) joined += found[i] + " ";
        EXPECT_EQ(joined, cow_String(c.found)) << c.text;
    }
    cow_String templ;
    cow_List<cow_String> found;
    // With false the template is still made, but the names are not collected.
    cmdC_SketchParser::ParseExpression("h+1", names, false, templ, found);
    EXPECT_EQ(templ, "%f+1");
    EXPECT_TRUE(found.IsEmpty());

    // A name has to begin with a letter, and digits and underscores may follow. The constructor
    // itself does the check and throws.
    EXPECT_NO_THROW(omu_ZelvarName("a_1", 0));
    for (const char* bad : {"", "1a", "_a", "a.b", "a-b"})
        EXPECT_THROW(omu_ZelvarName(bad, 0), omu_ValueErrorException) << bad;
}

TEST(SkcParameter, NameChecks) {
    skc_Sketch s;
    // Has to be in the sketch before the loop, since the clash case looks for this name.
    AddParam(s, "width", "3");
    const struct {
        const char* name;
        const char* message;
    } cases[] = {
        {"log10", "Invalid Name: log10 is a reserved keyword"},
        {"pi", "Invalid Name: pi is a reserved keyword"},
        {"a b", "Parameter name cannot contain + - * / ( ) % or space in it"},
        {"x%", "Parameter name cannot contain + - * / ( ) % or space in it"},
        {"x^2", "Parameter name cannot contain + - * / ( ) % or space in it"},
        {"width", "Parameter name width already exists"},
        {"1abc", nullptr},  // the name type's own report
        {"", nullptr},
    };
    for (const auto& c : cases) {
        // The parameter is never added to the sketch. Its name is checked against those the sketch
        // holds, and it goes away with the end of the loop body.
        skc_Parameter p(c.name, "", "1", &s);
        atr_String message;
        EXPECT_FALSE(p.IsNameValid(message)) << c.name;
        if (c.message) {
            EXPECT_STREQ(message.CStr(), c.message);
        } else {
            // The wording belongs to the name type, so the test asks only that something is
            // reported.
            EXPECT_FALSE(message.IsEmpty()) << c.name;
        }
    }
    // A refused rename leaves the parameter as it was; a parameter does not clash with itself.
    skc_Parameter* height = AddParam(s, "height", "2");
    atr_String message;
    // The new name is checked before it is taken, so after the clash with width the old one is
    // still in place.
    EXPECT_FALSE(height->Rename("width", message));
    EXPECT_EQ(height->GetName(), "height");
    EXPECT_TRUE(height->IsNameValid(message));
    EXPECT_TRUE(height->Rename("depth", message));
    EXPECT_EQ(height->GetName(), "depth");
}

TEST(SkcParameter, ExpressionChecksAndRefusalsLeaveItUnchanged) {
    skc_Sketch s;
    skc_Vertex* a = AddVertex(s, 0, 0);
    skc_Vertex* b = AddVertex(s, 4, 0);
    auto* d = AddDim(s, new skc_DimHor(*a, *b, gsl_Point(2, -2, 0), false));
    // The order of these three matters below: "first" comes before "later", so "later" may use it
    // but not the other way round.
    skc_Parameter* first = AddParam(s, "first", "2");
    skc_Parameter* neg = AddParam(s, "neg", "0-5");
    skc_Parameter* later = AddParam(s, "later", "7");
    atr_String message;

    // The name exists, and only its place in the order is wrong. This has a message of its own,
    // apart from the one for an unknown name or failing arithmetic.
    EXPECT_FALSE(first->ChangeExpression("later*2", message));
    EXPECT_STREQ(message.CStr(), "Expression \"later*2\" uses parameters that appear before they are defined.");
    EXPECT_EQ(first->GetExpression(), "2");
    EXPECT_EQ(first->GetParsedExpression(), "2");
    EXPECT_TRUE(first->GetVarNames().IsEmpty());
    // A refusal must not cost the parameter its solver equation, which even a plain constant such
    // as "2" has.
    EXPECT_NE(first->GetDcmEquation(), nullptr);

    // Both parts of the text are known, but the expression is also worked out with the present
    // values, and the division by zero makes it invalid.
    EXPECT_FALSE(later->ChangeExpression("first/0", message));
    EXPECT_STREQ(message.CStr(), "Expression \"first/0\" is invalid");
    // An unknown name gets the same message as failing arithmetic.
    EXPECT_FALSE(later->ChangeExpression("nobody+1", message));
    EXPECT_STREQ(message.CStr(), "Expression \"nobody+1\" is invalid");
    EXPECT_EQ(later->GetExpression(), "7");
    EXPECT_TRUE(later->ChangeExpression("first*3", message));
    EXPECT_EQ(later->GetParsedExpression(), "%f*3");
    // The new value is read after an evaluation: "first" is 2, so "later" becomes 2 * 3 = 6.
    ASSERT_TRUE(s.Evaluate(skc_FullEvaluation));
    EXPECT_NEAR(later->GetValue(), 6.0, 1e-12);

    // A dimension-driving constant may not be negative; a negative value through a name may.
    skc_Parameter* drive = new skc_Parameter("drive", DimPath(d), "", &s);
    EXPECT_EQ(drive->GetExpression(), "4");  // the dimension's value
    // Placed after "later", so all the parameters above come before it and "neg" may be used in
    // its expression.
    ASSERT_TRUE(s.AddParameter(drive, "later"));
    EXPECT_FALSE(drive->ChangeExpression("-3", message));
    EXPECT_STREQ(message.CStr(), "Expression cannot have negative value");
    EXPECT_EQ(drive->GetExpression(), "4");
    // The parameter neg holds 0-5, so the value is -5, as negative as the constant refused above,
    // and the expression is still accepted.
    EXPECT_TRUE(drive->ChangeExpression("neg", message));
    (void)neg;
}

TEST(SkcParameter, ValuesWrittenIntoExpressionsAndPaths) {
    skc_Sketch s;
    skc_Vertex* a = AddVertex(s, 0, 0);
    skc_Vertex* b = AddVertex(s, 4, 0);
    // A whole number gets ".0" added so that it reads as a real when it is written into an
    // expression.
    EXPECT_EQ(skc_ParameterNumberText(2), "2.0");
    EXPECT_EQ(skc_ParameterNumberText(2.5), "2.5");
    EXPECT_EQ(skc_ParameterNumberText(-3), "-3.0");
    EXPECT_EQ(skc_ParameterNumberText(1e20), "1e+20");  // an exponent reads as real already

    auto* d = new skc_DimHor(*a, *b, gsl_Point(2, -2, 0), false);
    ASSERT_TRUE(s.AddDimension(d));
    EXPECT_EQ(skc_Parameter::GetDimensionFromPath("", &s), -1);
    EXPECT_EQ(skc_Parameter::GetDimensionFromPath(DimPath(d), &s), d->GetID());
    // The path is well formed but no dimension has the id 7 yet, so the answer is -1, the same as
    // for an empty path.
    EXPECT_EQ(skc_Parameter::GetDimensionFromPath("sketch.dimensions[7]", &s), -1);
    while (s.NmrDimensions() < 8) ASSERT_TRUE(s.AddDimension(new skc_DimHor(*a, *b, gsl_Point(2, -2, 0), false)));
    // The loop above has filled the sketch up to eight dimensions, with the ids 0 to 7. The path
    // that failed before now finds its dimension.
    ASSERT_NE(s.ConstGetDimension(7), nullptr);
    EXPECT_EQ(skc_Parameter::GetDimensionFromPath("sketch.dimensions[7]", &s), 7);

    // Deleting a parameter named twice writes its value into both slots and the user's text.
    AddParam(s, "h", "2");
    // With h at 2 the value is 2 * (2+1) = 6. The deletion below must not change it.
    skc_Parameter* area = AddParam(s, "area", "h * (h+1)");
    EXPECT_EQ(area->GetParsedExpression(), "%f * (%f+1)");
    // The solver has to have run before h is deleted, because the value written into the slots is
    // the solved one.
    ASSERT_TRUE(s.Evaluate(skc_FullEvaluation));
    s.DeleteParameter(s.GetParameter("h"));
    // The value goes in as skc_ParameterNumberText writes it, "2.0", and the rest of the text
    // keeps its spaces and parentheses.
    EXPECT_EQ(area->GetParsedExpression(), "2.0 * (2.0+1)");
    EXPECT_EQ(area->GetExpression(), "2.0 * (2.0+1)");
    EXPECT_TRUE(area->GetVarNames().IsEmpty());
    // Counts the slots filled, not the names: h was one parameter used twice.
    EXPECT_EQ(area->ReplacedVariables(), 2);
    EXPECT_NEAR(area->GetValue(), 6.0, 1e-12);
}

TEST(SkcParameter, AngleParameterFoldsToTheSolversAngle) {
    skc_Sketch s;
    skc_Vertex* o = AddVertex(s, 0, 0);
    skc_Vertex* a = AddVertex(s, 3, 0);
    skc_Vertex* b = AddVertex(s, 0, 3);
    skc_Line* l1 = AddLine(s, o, a);
    skc_Line* l2 = AddLine(s, o, b);
    auto* angle = AddDim(s, new skc_DimAng(*l1, *l2, gsl_Point(1, 1, 0), false));
    // 725 degrees are two full turns and 5 degrees more, so the angle expected in the end is 5.
    AddParam(s, "turns", "725");
    skc_Parameter* p = new skc_Parameter("corner", DimPath(angle), "turns", &s);
    ASSERT_TRUE(s.AddParameter(p, "turns"));
    // An expression reads the solved values of the parameters it names, so "turns" has to be
    // solved before "corner" can be worked out.
    ASSERT_TRUE(s.Evaluate(skc_FullEvaluation));
    double value = 0;
    ASSERT_TRUE(p->EvaluateExpression(value));
    // The result comes in the solver's own measure, so the 5 degrees are converted by the same
    // dimension before they are compared.
    EXPECT_NEAR(value, angle->DegreesToSolver(5.0), 1e-12);
}

TEST(SkcParameter, SolverBindingAndExpressionsDriveTheSketch) {
    skc_Sketch s;
    // The corners lie slightly off a true rectangle, so the solver has to move them to meet the
    // constraints. The right side runs from y = 0.2 to y = 5, which is where the height of 4.8
    // below comes from.
    const gsl_Point corners[4] = {{0, 0, 0}, {9, 0.2, 0}, {9.1, 5, 0}, {0.1, 4.9, 0}};
    const Rectangle r = AddRectangle(s, corners);
    // The two FIXED constraints hold the corner and the first side in place, so the checks below
    // see only the changes of size.
    Constrain(s, new skc_Constraint(r.v[0], skc_ConstraintType::FIXED));
    Constrain(s, new skc_Constraint(r.l[0], skc_ConstraintType::FIXED));
    auto* width = AddDim(s, new skc_DimHor(*r.v[0], *r.v[1], gsl_Point(4, -2, 0), false));
    auto* height = AddDim(s, new skc_DimVer(*r.v[1], *r.v[2], gsl_Point(11, 2, 0), false));
    skc_Parameter* h = AddParam(s, "h", "", height);
    EXPECT_EQ(h->GetExpression(), "4.8");  // the dimension's value
    ASSERT_TRUE(h->GetDcmVariable());
    // Depends on h, so it has to be added after it. From here on one parameter drives both
    // dimensions, h the height and w, at twice that, the width.
    skc_Parameter* w = AddParam(s, "w", "2*h", width);
    ASSERT_NE(w->GetDcmEquation(), nullptr);
    atr_String message;
    // Only the text of h changes. The width has to follow through the equation of w, from 3 to 2 *
    // 3 = 6.
    ASSERT_TRUE(h->ChangeExpression("3", message));

    ASSERT_TRUE(s.Evaluate(skc_FullEvaluation));
    // Read from the vertices, which shows that the geometry has moved and not just the stored
    // values.
    EXPECT_NEAR(r.v[2]->Coords().Y() - r.v[1]->Coords().Y(), 3.0, 1e-7);
    EXPECT_NEAR(r.v[1]->Coords().X() - r.v[0]->Coords().X(), 6.0, 1e-7);
    EXPECT_NEAR(w->GetValue(), 6.0, 1e-7);
    EXPECT_NEAR(width->GetValue(), 6.0, 1e-7);

    // A negative value offered through slot 61 makes the parameter OD and leaves the dimension.
    w->SetValueFromSolver(-1.0);
    EXPECT_EQ(w->GetStatus(), skc_Status::OD);
    // The refused -1 never reaches the dimension, which keeps the 6 from the last solution.
    EXPECT_NEAR(width->GetValue(), 6.0, 1e-7);

    // A radial dimension's parameter is bound as a radius (the solver refuses vd for it); a
    // free parameter gets a plain variable.
    skc_Vertex* c = AddVertex(s, 30, 0);
    skc_Vertex* rim = AddVertex(s, 32, 0);
    skc_Circle* circle = AddCurve(s, new skc_Circle(*c, *rim));
    auto* radius = AddDim(s, new skc_DimRad(*circle, gsl_Point(33, 1, 0), skc_DimRadDimType::RADIUS, false));
    skc_Parameter* rp = AddParam(s, "r", "", radius);
    EXPECT_NE(rp->GetDcmVariable(), nullptr);
    EXPECT_EQ(DCM_add_vd(s.GetDcmSystem(), nullptr, radius->GetDcmNode()), nullptr);
    // No dimension is given, so there is nothing to drive, and the solver still needs a variable
    // to hold the value of w+1.
    skc_Parameter* free = AddParam(s, "free", "w+1");
    EXPECT_NE(free->GetDcmVariable(), nullptr);
}

TEST(SkcParameter, UnevaluableResidualMarksTheParameterOD) {
    skc_Sketch s;
    skc_Vertex* a = AddVertex(s, 0, 0);
    skc_Vertex* b = AddVertex(s, 4, 0);
    Constrain(s, new skc_Constraint(a, skc_ConstraintType::FIXED));
    auto* d = AddDim(s, new skc_DimHor(*a, *b, gsl_Point(2, -2, 0), false));
    skc_Parameter* zero = AddParam(s, "zero", "0");
    // The empty expression takes the dimension's present value, the distance of 4 between the two
    // vertices.
    skc_Parameter* p = AddParam(s, "p", "", d);
    atr_String message;
    // Valid while zero is 1; the solver later meets a division by zero.
    ASSERT_TRUE(zero->ChangeExpression("1", message));
    ASSERT_TRUE(s.Evaluate(skc_FullEvaluation));  // the solved value is what expressions read
    // Checked with the solved value of zero, which is now 1, so 4/1 = 4 passes.
    ASSERT_TRUE(p->ChangeExpression("4/zero", message));
    // Only the text "0" itself is checked here, and it is valid. The expression of p, which
    // depends on it, is not worked out again until the solver runs.
    ASSERT_TRUE(zero->ChangeExpression("0", message));
    // The result is not tested, since the failure is expected to show in the status of p.
    s.Evaluate(skc_FullEvaluation);
    EXPECT_EQ(p->GetStatus(), skc_Status::OD);
}

}  // namespace CAE_TEST_FILE
