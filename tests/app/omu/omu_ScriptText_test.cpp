// The scripting base: registrations over a base, signatures read with Begin/Get/End, and every
// writer of script text (index strings, tuples, dictionaries, method calls, temporaries) keeping
// hostile names inside their literals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/omu/omu_AccessErrorException.h"
#include "app/omu/omu_Arguments.h"
#include "app/omu/omu_AttributeErrorException.h"
#include "app/omu/omu_IndexErrorException.h"
#include "app/omu/omu_IndexString.h"
#include "app/omu/omu_InterfaceObj.h"
#include "app/omu/omu_MethodCall.h"
#include "app/omu/omu_PrimDictionary.h"
#include "app/omu/omu_PrimExpr.h"
#include "app/omu/omu_PrimNumber.h"
#include "app/omu/omu_PrimValues.h"
#include "app/omu/omu_TempVariable.h"
#include "app/omu/omu_ValueErrorException.h"
#include "omu_HostileNames.h"

namespace CAE_TEST_FILE {

namespace {

// Allocates a new omu_PrimInt for each call, because CallMethod and GetMember hand the result on
// in a unique_ptr that will delete it.
omu_Primitive* Answer(long v) { return new omu_PrimInt(v); }

class Base : public omu_InterfaceObj {
public:
    Base() {
        // The tables are static so that they outlive the constructor, and both end in an all-null
        // row because DescribeType is given no row count.
        static constexpr omu_MethodTableEntry kMethods[] = {
            {"size", [](omu_InterfaceObj&, omu_Arguments&) { return Answer(1); }},
            {"shared", [](omu_InterfaceObj&, omu_Arguments&) { return Answer(10); }},
            {nullptr, nullptr}};
        static constexpr omu_MemberTableEntry kMembers[] = {
            {"label", [](const omu_InterfaceObj&) { return Answer(7); }, nullptr}, {nullptr, nullptr, nullptr}};
        DescribeType("Base", kMethods, kMembers, nullptr, nullptr);
    }
    omu_Primitive* Copy() const override { return new Base(*this); }
};

class Derived : public Base {
public:
    // Base() has already run here, so the object carries the Base tables when DescribeType adds
    // its own. Lookup starts with the latest registration: shared answers 20 and not 10, while
    // size is still found in the Base table.
    Derived() {
        static constexpr omu_MethodTableEntry kMethods[] = {
            {"radius", [](omu_InterfaceObj&, omu_Arguments&) { return Answer(2); }},
            {"shared", [](omu_InterfaceObj&, omu_Arguments&) { return Answer(20); }},
            {nullptr, nullptr}};
        static constexpr omu_MemberTableEntry kMembers[] = {
            {"index", [](const omu_InterfaceObj&) { return Answer(3); }, nullptr}, {nullptr, nullptr, nullptr}};
        DescribeType("Derived", kMethods, kMembers, nullptr, nullptr);
        DoNotJournal("radius");
    }
    // Needs its own override, since the inherited Copy would build a plain Base and drop the
    // Derived part.
    omu_Primitive* Copy() const override { return new Derived(*this); }
};

long IntOf(const std::unique_ptr<omu_Primitive>& p) { return dynamic_cast<const omu_PrimInt&>(*p).Value(); }

TEST(OmuScriptingBase, ARegistrationAddsToItsBase) {
    Derived d;
    omu_Arguments none;
    EXPECT_EQ(std::string(d.TypeString().CStr()), "Derived");
    EXPECT_TRUE(d.IsA("Derived"));
    EXPECT_TRUE(d.IsA("Base"));
    EXPECT_FALSE(d.IsA("Other"));
    EXPECT_EQ(IntOf(d.CallMethod("size", none)), 1) << "the base's method";
    EXPECT_EQ(IntOf(d.CallMethod("radius", none)), 2);
    EXPECT_EQ(IntOf(d.CallMethod("shared", none)), 20) << "the derived one's first";
    EXPECT_EQ(IntOf(d.GetMember("label")), 7);
    EXPECT_EQ(IntOf(d.GetMember("index")), 3);
    EXPECT_THROW(d.SetMember("index", omu_PrimInt(4)), omu_AttributeErrorException) << "members are read-only";
    EXPECT_THROW(d.GetMember("nothing"), omu_AttributeErrorException);
    EXPECT_FALSE(d.IsJournaled("radius"));
    EXPECT_TRUE(d.IsJournaled("size"));
    EXPECT_EQ(std::string(d.DefaultRepr().CStr()), "Derived object");
    Base b;
    EXPECT_FALSE(b.IsA("Derived"));
    EXPECT_THROW(b.CallMethod("radius", none), omu_AttributeErrorException);
    // The copy constructor does not run Derived(), so DescribeType is not called for copy; size is
    // found through the registrations that come over from d.
    Derived copy(d);
    EXPECT_EQ(IntOf(copy.CallMethod("size", none)), 1);
}

// A message that starts with the context text.
template <class F>
std::string ErrorOf(F&& f) {
    // Catches omu_ValueErrorException alone; another exception type leaves the function and fails
    // the calling test. The text returned after a normal run matches none of the expected
    // messages, so a read that wrongly succeeds shows up in the comparison.
    try {
        f();
    } catch (const omu_ValueErrorException& e) {
        return e.AsString().CStr();
    }
    return "no error";
}

TEST(OmuScriptingBase, SignaturesReadWithBeginGetOptionalAlternativeAndEnd) {
    omu_Arguments args;
    args.Add(new omu_PrimFloat(2.5)).Add(new omu_PrimString("edge")).Add("flag", new omu_PrimBool(true));
    double size = 0;
    std::string kind;
    bool flag = false;
    long count = -1;
    // Begin sets the context put before error messages and starts reading at the first argument.
    // The positional arguments are then taken in order, 2.5 and "edge", while flag is found by its
    // keyword.
    args.Begin("Part.seedEdgeBySize");
    EXPECT_TRUE(args.Get("size", size));
    EXPECT_TRUE(args.Get("kind", kind));
    // From here a missing argument makes Get return false instead of throwing.
    args.Optional();
    EXPECT_TRUE(args.Get("flag", flag));
    EXPECT_FALSE(args.Get("count", count));
    EXPECT_EQ(count, -1) << "an absent optional argument leaves the output";
    args.End();
    EXPECT_EQ(size, 2.5);
    EXPECT_EQ(kind, "edge");
    EXPECT_TRUE(flag);

    struct Case {
        const char* what;
        void (*read)(omu_Arguments&);
        const char* message;
    };
    // The cases all run on the positionals 1, 2, 3 and one keyword. Reading x alone leaves two
    // positionals, which End reports ahead of the keyword; reading x, y and z leaves the keyword,
    // whose quote is escaped in the message. The float 1 is refused as an int although it is a
    // whole number.
    const Case cases[] = {
        {"missing required", [](omu_Arguments& a) { double x, y, z; a.Get("x", x); a.Get("y", y); a.Get("z", z); a.Get("w", z); },
         "ctx: missing argument w"},
        {"wrong kind", [](omu_Arguments& a) { long n; a.Get("n", n); }, "ctx: argument n must be an int"},
        {"left at End", [](omu_Arguments& a) { double x; a.Get("x", x); a.End(); }, "ctx: 2 argument(s) too many"},
        {"keyword left at End", [](omu_Arguments& a) { double x, y, z; a.Get("x", x); a.Get("y", y); a.Get("z", z); a.End(); },
         "ctx: unexpected keyword argument 'na\\'me'"},
    };
    for (const Case& c : cases) {
        omu_Arguments a;
        a.Add(new omu_PrimFloat(1)).Add(new omu_PrimFloat(2)).Add(new omu_PrimFloat(3)).Add("na'me", new omu_PrimInt(1));
        a.Begin("ctx");
        EXPECT_EQ(ErrorOf([&] { c.read(a); }), c.message) << c.what;
    }

    // Alternative restarts where Begin began: the same arguments read as a second signature.
    omu_Arguments alt;
    alt.Add(new omu_PrimString("name"));
    alt.Begin("alt");
    long number = 0;
    EXPECT_THROW(alt.Get("number", number), omu_ValueErrorException);
    alt.Alternative();
    std::string name;
    EXPECT_TRUE(alt.Get("name", name));
    alt.End();
    EXPECT_EQ(name, "name");

    Derived d;
    omu_Arguments objects;
    // The argument list gets a heap copy, because the tests never delete what they pass to Add and
    // d itself lives on the stack.
    objects.Add(d.Copy());
    omu_InterfaceObj* got = nullptr;
    objects.Begin("obj");
    EXPECT_TRUE(objects.Get("target", "Base", got));
    EXPECT_NE(got, nullptr);
    objects.Alternative();
    EXPECT_EQ(ErrorOf([&] { objects.Get("target", "Other", got); }), "obj: argument target must be a Other");
}

// Put fills the first unset slot wherever it is: the slots of a tuple made with a count, a slot
// emptied by Set after the tuple was filled, and in a copy the same slot as in the original.
TEST(OmuScriptText, PutFillsTheFirstUnsetSlot) {
    // Three slots start unset. With slot 1 set to 9, the values 1 and 2 go to slots 0 and 2, and 3
    // finds no gap and is appended as a fourth element.
    omu_PrimTuple t(3, '[');
    t.Set(1, new omu_PrimInt(9));
    t.Put(1);
    t.Put(2);
    t.Put(3);
    EXPECT_EQ(std::string(t.AsString().CStr()), "[1, 9, 2, 3]");
    // Slot 2 is emptied before slot 0, yet 4 goes to slot 0: the lowest position counts, not the
    // order of emptying. The other gap is written as None until 5 fills it, and 6 is appended.
    t.Set(2, nullptr);
    t.Set(0, nullptr);
    // Taken while both gaps are open, so 7 and 8 later land in slots 0 and 2, untouched by what t
    // receives in between.
    const omu_PrimTuple copy(t);
    t.Put(4);
    EXPECT_EQ(std::string(t.AsString().CStr()), "[4, 9, None, 3]");
    t.Put(5);
    t.Put(6);
    EXPECT_EQ(std::string(t.AsString().CStr()), "[4, 9, 5, 3, 6]");
    omu_PrimTuple again(copy);
    again.Put(7);
    again.Put(8);
    EXPECT_EQ(std::string(again.AsString().CStr()), "[7, 9, 8, 3]");
}

TEST(OmuScriptText, TuplesPutAndReadBack) {
    omu_PrimTuple t(0, '(');
    t.Put(3);
    t.Put(2.5);
    t.Put("a'b");
    auto* inner = new omu_PrimTuple(0, '[');
    inner->Put(1);
    inner->Put(2);
    t.Put(inner);
    EXPECT_EQ(std::string(t.AsString().CStr()), "(3, 2.5, 'a\\'b', [1, 2])");
    omu_PrimTuple one(1, '(');
    one.Put(7);
    EXPECT_EQ(std::string(one.AsString().CStr()), "(7,)");
    long i = 0;
    double f = 0;
    std::string s;
    const omu_PrimTuple* nested = nullptr;
    // Begin puts the read position on the first element. A Get of the wrong kind returns false and
    // does not move it, so the 3 refused as a string is then read as an int.
    t.Begin();
    EXPECT_FALSE(t.Get(s)) << "not a string: stays put";
    EXPECT_TRUE(t.Get(i));
    EXPECT_TRUE(t.Get(f));
    EXPECT_TRUE(t.Get(s));
    EXPECT_FALSE(t.End());
    EXPECT_TRUE(t.Get(nested));
    EXPECT_TRUE(t.End());
    EXPECT_FALSE(t.Get(i)) << "past the end";
    EXPECT_EQ(i, 3);
    EXPECT_EQ(s, "a'b");
    EXPECT_EQ(nested->Size(), 2u);
    EXPECT_EQ(std::string(omu_PrimNumber(3.0).AsString().CStr()), "3");
    EXPECT_EQ(std::string(omu_PrimNumber(0.1).AsString().CStr()), "0.1");
    EXPECT_EQ(std::string(omu_PrimNumber(1e300).AsString().CStr()), "1e+300");
}

// Reads the literal that starts at the first `open` at or after `from` (after the opening
// character), and checks what follows it.
std::string LiteralAfter(const std::string& text, const std::string& open, const std::string& then) {
    // Failures come back as text in angle brackets, so the caller's comparison prints the reason.
    // The first match is used, so open has to be text that does not occur earlier in the output.
    const std::size_t at = text.find(open);
    if (at == std::string::npos) return "<no " + open + ">";
    std::size_t pos = at + open.size();
    std::string out;
    // ReadLiteral decodes into out and moves pos past the closing quote. For {'ab': 'ab'} with
    // open { it goes from 1 to 5, where the colon and blank must stand; a raw quote let through
    // from a name would end the literal early and something else would follow.
    if (!omu_PrimString::ReadLiteral(text, pos, out)) return "<no literal in " + text + ">";
    if (text.compare(pos, then.size(), then) != 0) return "<" + then + " does not follow in " + text + ">";
    return out;
}

TEST(OmuScriptText, HostileNamesStayInsideTheirLiterals) {
    for (const std::string& name : HostileNames()) {
        const std::string path = omu_IndexString("mdb.models").Index(name).Attribute("parts").Index(3).Text();
        EXPECT_EQ(LiteralAfter(path, "mdb.models[", "].parts[3]"), name) << path;

        omu_PrimTuple tuple(1, '(');
        tuple.Put(name);
        EXPECT_EQ(LiteralAfter(tuple.AsString().CStr(), "(", ",)"), name);

        omu_PrimDictionary dict;
        dict.Put(name, new omu_PrimString(name));
        const std::string d = dict.AsString().CStr();
        EXPECT_EQ(LiteralAfter(d, "{", ": "), name) << d;
        EXPECT_EQ(dynamic_cast<const omu_PrimString*>(dict.Get(name))->Value(), name);

        omu_MethodCall call(omu_IndexString("mdb").Attribute("models").Index(name).AsExpr(), "setValues");
        call.Arg("description", new omu_PrimString(name));
        EXPECT_EQ(LiteralAfter(call.AsString().CStr(), "mdb.models[", "].setValues(description="), name);
        EXPECT_EQ(LiteralAfter(call.AsString().CStr(), "(description=", ")"), name);

        const omu_TempVariable temp(omu_IndexString("mdb.models").Index(name).AsExpr());
        EXPECT_EQ(LiteralAfter(temp.Definition(), temp.Name() + " = mdb.models[", "]"), name) << temp.Definition();
    }
}

TEST(OmuScriptText, NamesThatCannotBeQuotedAreRefused) {
    // Attribute, method, keyword and variable names stand bare in the script, where no escaping is
    // possible, so these have to throw. The list covers an empty name, a leading digit,
    // punctuation, a blank and a non-ASCII letter.
    for (const char* bad : {"", "1abc", "x.y", "a b", "f()", "x']", "caf\xc3\xa9"}) {
        EXPECT_THROW(omu_IndexString("mdb").Attribute(bad), omu_ValueErrorException) << bad;
        EXPECT_THROW(omu_MethodCall(new omu_PrimExpr("mdb"), bad), omu_ValueErrorException) << bad;
        // The method name m is valid, so the exception comes from Arg.
        EXPECT_THROW(omu_MethodCall(new omu_PrimExpr("mdb"), "m").Arg(bad, new omu_PrimInt(1)), omu_ValueErrorException)
            << bad;
        EXPECT_THROW(omu_TempVariable(new omu_PrimInt(1), bad), omu_ValueErrorException) << bad;
    }
    EXPECT_THROW(omu_IndexString("mdb.models['x'] or os"), omu_ValueErrorException);
    // Two temporaries made without a name must still get different ones, or the second definition
    // would overwrite the first in the script.
    const omu_TempVariable a(new omu_PrimInt(1)), b(new omu_PrimInt(1));
    EXPECT_NE(a.Name(), b.Name());
    EXPECT_EQ(std::string(a.AsString().CStr()), a.Name());
    EXPECT_THROW(omu_IndexErrorException(atr_String("index out of range")).Throw(__FILE__, __LINE__), omu_IndexErrorException);
    EXPECT_THROW(omu_AccessErrorException(atr_String("gone")).Throw(__FILE__, __LINE__), omu_AccessErrorException);
}

}  // namespace

}  // namespace CAE_TEST_FILE
