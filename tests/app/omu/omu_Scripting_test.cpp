/*
 * Checks how script calls reach C++ objects and how primitive values are written as script text.
 * tst_Counter registers static tables in its constructor; CallMethod, GetMember and SetMember look
 * a name up there and run a static handler on the object, whose value field carries results from
 * one check to the next. tst_ResettableCounter registers a second method table on top of the
 * first. The argument tests go through the same add handler, which reads all its arguments before
 * it changes value. The remaining tests write, read back and compare primitives without an object
 * in between.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/omu/omu_Arguments.h"
#include "app/omu/omu_AttributeErrorException.h"
#include "app/omu/omu_InterfaceObj.h"
#include "app/omu/omu_PrimValues.h"
#include "app/omu/omu_ValueErrorException.h"
#include "omu_HostileNames.h"

namespace CAE_TEST_FILE {

namespace {

// Taking both sides as omu_Primitive makes this the comparison between arbitrary kinds, so an int
// can be held against a float or a string.
bool Same(const omu_Primitive& a, const omu_Primitive& b) { return a == b; }

// A scripting object with one method, one read-only member, one settable member and one
// deprecated method.
class tst_Counter : public omu_InterfaceObj {
public:
    tst_Counter() { DescribeType("Counter", kMethods, kMembers, kOldMethods, nullptr); }
    cow_String FullRepr() const override { return cow_String("counter[" + std::to_string(value) + "]"); }
    omu_Primitive* Copy() const override { return new tst_Counter(*this); }

    long value = 0;

private:
    // Runs for both add and increment. With value 0, by 3 and twice true it stores and returns 6;
    // a following increment by 1 gives 7. The static_cast relies on the table being registered by
    // tst_Counter itself, so self is one.
    static omu_Primitive* Add(omu_InterfaceObj& self, omu_Arguments& args) {
        auto& c = static_cast<tst_Counter&>(self);
        const long by = args.ReadInt("by");
        const bool twice = args.ReadBool("twice", false);
        // Close throws if arguments are left over. It has to come before the change to value, so
        // that a rejected call leaves the counter as it was.
        args.Close();
        c.value += twice ? 2 * by : by;
        return new omu_PrimInt(c.value);
    }
    // A null result is allowed: CallMethod passes it on as an empty pointer.
    static omu_Primitive* Nothing(omu_InterfaceObj&, omu_Arguments&) { return nullptr; }
    static omu_Primitive* Value(const omu_InterfaceObj& self) {
        return new omu_PrimInt(static_cast<const tst_Counter&>(self).value);
    }
    static omu_Primitive* Twice(const omu_InterfaceObj& self) {
        return new omu_PrimInt(2 * static_cast<const tst_Counter&>(self).value);
    }
    // Returning false for a value of the wrong kind makes SetMember return false and leaves value
    // alone. A member with a null setter, such as twice, makes SetMember throw instead.
    static bool SetValue(omu_InterfaceObj& self, const omu_Primitive& v) {
        const auto* i = dynamic_cast<const omu_PrimInt*>(&v);
        if (!i) return false;
        static_cast<tst_Counter&>(self).value = i->Value();
        return true;
    }
    static constexpr omu_MethodTableEntry kMethods[] = {{"add", &Add}, {"nothing", &Nothing}, {nullptr, nullptr}};
    static constexpr omu_MemberTableEntry kMembers[] = {
        {"value", &Value, &SetValue}, {"twice", &Twice, nullptr}, {nullptr, nullptr, nullptr}};
    // Registered apart from kMethods so that IsDeprecated can tell the old name and Names can
    // leave it out, although both names share one handler.
    static constexpr omu_MethodTableEntry kOldMethods[] = {{"increment", &Add}, {nullptr, nullptr}};
};

// A counter described again over its base: one new method, one the base has.
class tst_ResettableCounter : public tst_Counter {
public:
    tst_ResettableCounter() { DescribeType("ResettableCounter", kMoreMethods, nullptr, nullptr, nullptr); }
    omu_Primitive* Copy() const override { return new tst_ResettableCounter(*this); }

private:
    static omu_Primitive* Reset(omu_InterfaceObj& self, omu_Arguments&) {
        static_cast<tst_ResettableCounter&>(self).value = 0;
        return nullptr;
    }
    // The row for add repeats a name of the base table, to show that Names lists it once, at its
    // base position, with reset after all the base names.
    static constexpr omu_MethodTableEntry kMoreMethods[] = {{"reset", &Reset}, {"add", &Reset}, {nullptr, nullptr}};
};

}  // namespace

TEST(OmuInterfaceObj, NamesEveryMethodAndMemberOnceWithoutTheDeprecated) {
    EXPECT_EQ(tst_Counter().Names(), (std::vector<std::string>{"add", "nothing", "value", "twice"}));
    EXPECT_EQ(tst_ResettableCounter().Names(), (std::vector<std::string>{"add", "nothing", "value", "twice", "reset"}));
}

TEST(OmuInterfaceObj, DispatchesThroughTheDescribedTables) {
    tst_Counter c;
    EXPECT_EQ(c.TypeString(), "Counter");
    EXPECT_TRUE(c.IsA("Counter"));
    EXPECT_FALSE(c.IsA("Count"));
    {
        omu_Arguments args;
        args.Add(new omu_PrimInt(3)).Add("twice", new omu_PrimBool(true));
        auto r = c.CallMethod("add", args);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->AsString(), "6");
    }
    {
        omu_Arguments args;
        args.Add("by", new omu_PrimInt(1));
        // Continues from the 6 left by the call above.
        EXPECT_EQ(c.CallMethod("increment", args)->AsString(), "7");  // deprecated still answers
        EXPECT_TRUE(c.IsDeprecated("increment"));
        EXPECT_FALSE(c.IsDeprecated("add"));
    }
    omu_Arguments none;
    EXPECT_EQ(c.CallMethod("nothing", none), nullptr);
    EXPECT_EQ(c.GetMember("twice")->AsString(), "14");
    // A setter that accepts the value gives true and one that refuses it gives false, so value
    // stays 2 after the string is tried.
    EXPECT_TRUE(c.SetMember("value", omu_PrimInt(2)));
    EXPECT_FALSE(c.SetMember("value", omu_PrimString("x")));
    EXPECT_EQ(c.value, 2);
    EXPECT_THROW(c.SetMember("twice", omu_PrimInt(1)), omu_AttributeErrorException);
    try {
        c.GetMember("nodes");
        FAIL();
    } catch (const omu_AttributeErrorException& e) {
        // The message uses the name given to DescribeType, not the C++ class name.
        EXPECT_EQ(std::string(e.Message().CStr()), "'Counter' object has no attribute 'nodes'");
    }
    std::unique_ptr<omu_Primitive> copy(c.Copy());
    EXPECT_TRUE(Same(*copy, c));
    EXPECT_EQ(static_cast<omu_InterfaceObj&>(*copy).GetMember("value")->AsString(), "2");
}

TEST(OmuArguments, RejectsWrongKindsMissingAndLeftOverArguments) {
    struct Case {
        const char* what;
        void (*fill)(omu_Arguments&);
    };
    const Case cases[] = {
        {"missing", [](omu_Arguments&) {}},
        {"float for int", [](omu_Arguments& a) { a.Add(new omu_PrimFloat(1.5)); }},
        {"extra positional", [](omu_Arguments& a) { a.Add(new omu_PrimInt(1)).Add(new omu_PrimInt(0)).Add(new omu_PrimInt(2)); }},
        {"unknown keyword", [](omu_Arguments& a) { a.Add(new omu_PrimInt(1)).Add("by2", new omu_PrimInt(2)); }},
        {"bool as string", [](omu_Arguments& a) { a.Add(new omu_PrimInt(1)).Add("twice", new omu_PrimString("yes")); }},
    };
    for (const Case& k : cases) {
        // A new counter for each case, so that a value other than 0 can only come from the
        // rejected call.
        tst_Counter c;
        omu_Arguments args;
        k.fill(args);
        EXPECT_THROW(c.CallMethod("add", args), omu_ValueErrorException) << k.what;
        EXPECT_EQ(c.value, 0) << k.what;
    }
    omu_Arguments a;
    auto* t = new omu_PrimTuple(2);
    t->Set(0, new omu_PrimInt(1));
    t->Set(1, new omu_PrimFloat(2.5));
    a.Add(t).Add("obj", new tst_Counter);
    EXPECT_EQ(a.ReadTuple("points", true)->AsString(), "(1, 2.5)");
    // The argument is present but its registered type is Counter, so the type name alone makes the
    // read fail.
    EXPECT_THROW(a.ReadObject("obj", "MeshNode", true), omu_ValueErrorException);
}

TEST(OmuPrimString, LiteralsOfHostileTextReadBackAsTheSameText) {
    const std::vector<std::string>& names = HostileNames();
    for (const std::string& n : names) {
        // Mode 0 writes the quoted literal, while mode 1, used further down, gives the bare text.
        const std::string lit = omu_PrimString(n).AsString(0).CStr();
        ASSERT_GE(lit.size(), 2u);
        EXPECT_EQ(lit.front(), '\'');
        // No raw quote, line break or control character survives inside the literal.
        for (std::size_t i = 1; i + 1 < lit.size(); ++i) {
            // The cast matters where char is signed: bytes from 0x80 up would be negative and be
            // taken for control characters.
            const auto c = static_cast<unsigned char>(lit[i]);
            EXPECT_FALSE(c < 0x20 || c == 0x7f) << n;
            if (c == '\'' || c == '"') {
                EXPECT_EQ(lit[i - 1], '\\') << n;
            }
        }
        std::size_t pos = 0;
        std::string back;
        ASSERT_TRUE(omu_PrimString::ReadLiteral(lit, pos, back)) << lit;
        EXPECT_EQ(pos, lit.size()) << lit;
        EXPECT_EQ(back, n);
        // CStr is read up to the first NUL, so a name holding one would come back cut short and
        // cannot be compared this way.
        if (n.find('\0') == std::string::npos) {
            EXPECT_EQ(std::string(omu_PrimString(n).AsString(1).CStr()), n);
        }
    }
    // In turn: no closing quote, an unknown escape, a hex escape with one digit, no opening quote,
    // a raw line break, and a backslash at the end. A failed read must leave pos at 0 so that the
    // caller still knows where the text began.
    for (const char* bad : {"'open", "'bad\\q'", "'\\x4'", "noquote", "'line\nbreak'", "'\\"}) {
        std::size_t pos = 0;
        std::string out;
        EXPECT_FALSE(omu_PrimString::ReadLiteral(bad, pos, out)) << bad;
        EXPECT_EQ(pos, 0u);
    }
}

TEST(OmuPrimValues, WriteAndCompare) {
    EXPECT_EQ(omu_PrimFloat(3.0).AsString(), "3.0");
    EXPECT_EQ(omu_PrimFloat(0.1).AsString(), "0.1");
    EXPECT_EQ(omu_PrimNone().AsString(), "None");
    // Numbers compare by value across kinds, but a number never equals its text.
    EXPECT_TRUE(Same(omu_PrimInt(2), omu_PrimFloat(2.0)));
    EXPECT_FALSE(Same(omu_PrimInt(2), omu_PrimString("2")));
    omu_PrimTuple one(1);
    one.Set(0, new omu_PrimString("a"));
    one.Set(5, new omu_PrimInt(1));  // past the end: dropped
    EXPECT_EQ(one.AsString(), "('a',)");
    omu_PrimTuple copy(one);
    EXPECT_TRUE(Same(copy, one));
    EXPECT_EQ(omu_PrimTuple(2).AsString(), "(None, None)");
}

}  // namespace CAE_TEST_FILE
