// The interesting points' scripting side: the rule enumeration, "InterestingPoint" made by a
// command from an edge and a rule (and its refusals), a picked one, the "IPArray" sequence and
// its "IP" elements (indexing, findAt, CONVERT_ID, following the model), and the lookups from
// script arguments, over parts in a model database.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/bas/bas_Mdb.h"
#include "app/cmdC/cmdC_WIP.h"
#include "app/ftr/ftr_Feature.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/omu/omu_Arguments.h"
#include "app/omu/omu_IndexErrorException.h"
#include "app/omu/omu_PrimNumber.h"
#include "app/omu/omu_PrimValues.h"
#include "app/omu/omu_ValueErrorException.h"
#include "brp/impl/brp_EdgeInterfaceObj.h"
#include "brp/impl/brp_EvaluatedGeom.h"
#include "brp/impl/brp_Utils.h"
#include "fixtures/vtp_models.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "ipe/impl/ipe_FindIPOnEdge.h"
#include "ipe/impl/ipe_GetIP.h"
#include "ipe/impl/ipe_IPIntObj.h"
#include "ipe/impl/ipe_IPRuleEnm.h"
#include "ipe/impl/ipe_InterfaceObj.h"
#include "ipe/impl/ipe_SeqIntObj.h"
#include "fixtures/script_literals.h"

namespace CAE_TEST_FILE {

namespace {

// Collects posted events in order so that a test can check the messages of a command. The fixture
// registers it and withdraws it again before it is destroyed.
struct Sink : cmdC_WIPSink {
    std::vector<cmdC_WIPEvent> events;
    void Post(const cmdC_WIPEvent& e) override { events.push_back(e); }
    // Filters by kind and keeps the order of posting, so comparing with a vector checks both the
    // number of messages and their text.
    std::vector<std::string> Of(cmdC_WIPEvent::Kind kind) const {
        std::vector<std::string> out;
        for (const auto& e : events)
            if (e.kind == kind) out.push_back(e.text.AsStdString());
        return out;
    }
};

// Script paths under test start with these prefixes, and the expected strings are put together
// from them.
const std::string kPart = "mdb.models['M'].parts['P']";
const std::string kModel = "mdb.models['M']";

// Gives a null primitive a visible text, so a failed lookup shows up as a mismatch and does not
// crash the test.
std::string Text(const omu_Primitive* p) { return p ? p->AsString().AsStdString() : std::string("<null>"); }

// Sets up a model database with one live part whose geometry starts out empty. A test calls Put to
// give instance 1000 a model, then makes edges, commands or sequences that look it up through Rep.
class IpeScript : public ::testing::Test {
protected:
    void SetUp() override {
        // The sink is registered first, so messages posted during the rest of the set-up are
        // caught too.
        cmdC_WIP::Get().SetSink(&sink);
        m_Path = ::testing::TempDir() + "cae_ipe_script_" + std::to_string(::getpid()) + ".mdb";
        std::filesystem::remove(m_Path);
        bas_Basis::Instance().SetCurrent(bas_Mdb::Create(m_Path));
        // The part object refers to the fixture's list, and the database gets a shared reference
        // to the part. The list is declared before m_Part and so outlives the fixture's own
        // reference.
        m_Part = std::make_shared<ftr_PrimaryObject>(&list);
        bas_Basis::Instance().Fetch()->SetLiveObject("part", m_Part);
        part = brp_Owner("part", kPart, kModel);
        owner = omu_Shortcut(cow_String(kPart));
    }
    void TearDown() override {
        // The sink is a member of the fixture, so the global registration must go before the
        // fixture does.
        cmdC_WIP::Get().SetSink(nullptr);
        // The database is dropped as the current one before its file is removed.
        bas_Basis::Instance().SetCurrent(nullptr);
        // The environment belongs to the whole process, so a test that sets the variable would
        // otherwise change the tests after it, even when it fails halfway.
        unsetenv("CONVERT_ID");
        std::filesystem::remove(m_Path);
    }
    gml_GeometricModel* Put(std::unique_ptr<gml_GeometricModel> model) {
        // The evaluated geometry takes the model over, so the returned pointer is only for looking
        // and is good as long as that geometry stays under 1000.
        gml_GeometricModel* raw = model.get();
        list.GetEvaluatedRep().SetGeom(1000, new brp_EvaluatedGeom(1000, model.release()));
        return raw;
    }
    const ftr_EvaluatedRep& Rep() const { return list.ConstEvaluatedRep(); }
    // The edge object of the coedge's edge (0-based index of its first coedge's edge).
    std::unique_ptr<brp_EdgeInterfaceObj> EdgeObj(const gml_CoedgeGI& coedge) const {
        // The record is needed only while the edge object is being made and is deleted on return.
        std::unique_ptr<brp_HitRecord> hit(brp_CreateHitRecord(1000, &coedge));
        return std::make_unique<brp_EdgeInterfaceObj>(part, *hit);
    }
    // The first coedge of the model that has (or lacks) a point of the rule.
    const gml_CoedgeGI* CoedgeWith(const gml_GeometricModel& model, cax_IPRules rule, bool has) const {
        // Asks the lookup itself whether a point exists: number 0 means none, and the result is
        // compared with has. With CENTER and false this gives a straight edge on the block. The
        // model must already be in place through Put, or no coedge will have a point.
        for (int i = 0; i < model.GetComps(COEDGE_TYPE).length(); ++i) {
            const auto* c = static_cast<const gml_CoedgeGI*>(model.GetComps(COEDGE_TYPE).at(i));
            if (c && (ipe_FindIPOnEdge(1000, Rep(), *c, rule).Number() != 0) == has) return c;
        }
        return nullptr;
    }
    // A command's object: its arguments ("edge" and "rule" when given), constructed.
    std::unique_ptr<ipe_IPIntObj> Command(const brp_EdgeInterfaceObj* edge, const char* rule) {
        // Leaves out an argument that is null, which is how a test makes an incomplete command.
        // The edge is copied, so the caller's object can be used again, and ConstructObject is
        // left to the caller.
        auto args = std::make_unique<omu_Arguments>();
        if (edge) args->Add("edge", edge->Copy());
        if (rule) args->Add("rule", new ipe_IPRuleEnm(cow_String(rule)));
        return std::make_unique<ipe_IPIntObj>(owner, part, std::move(args));
    }

    Sink sink;
    std::string m_Path;
    ftr_FeatureList list;
    std::shared_ptr<ftr_PrimaryObject> m_Part;
    brp_Owner part;
    omu_Shortcut owner;
};

using script_literals::Literals;

}  // namespace

TEST_F(IpeScript, RuleNamesAreExact) {
    EXPECT_EQ(std::string(ipe_IPRuleEnm(cow_String("MIDDLE")).AsString().CStr()), "MIDDLE");
    EXPECT_EQ(ipe_IPRuleEnm(cow_String("CENTER")).Get(), ipe_IP_CENTER);
    // Names are compared as they are: a change of case, a trailing blank and an empty name are all
    // refused.
    for (const char* refused : {"middle", "Center", "MIDDLE ", ""})
        EXPECT_THROW(ipe_IPRuleEnm(cow_String(refused)), omu_ValueErrorException) << refused;
    // A number is checked as strictly as a name; 2 is not accepted as a rule.
    EXPECT_THROW(ipe_IPRuleEnm(static_cast<ipe_IPRule>(2)), omu_ValueErrorException);
}

TEST_F(IpeScript, MiddleOfAnEdgeByCommand) {
    gml_GeometricModel* model = Put(vtp_fixtures::ModelOf(vtp_fixtures::BlockBody()));
    const gml_CoedgeGI* coedge = CoedgeWith(*model, cax_IP_MIDDLE, true);
    ASSERT_NE(coedge, nullptr);
    const auto edge = EdgeObj(*coedge);
    // The command has not run yet. ConstructObject looks the edge and the rule up in the arguments
    // and stores the hit and the path that the checks below read.
    auto ip = Command(edge.get(), "MIDDLE");
    ASSERT_TRUE(ip->ConstructObject());
    EXPECT_TRUE(sink.Of(cmdC_WIPEvent::kError).empty());
    // The path repeats the call that makes the point, with the edge's own path as the first
    // argument and the rule by its bare name.
    EXPECT_EQ(ip->FullRepr().AsStdString(), kPart + ".InterestingPoint(" + edge->FullRepr().AsStdString() + ",MIDDLE)");
    // The command and the direct lookup must agree on instance, body and number.
    EXPECT_EQ(ip->Hit(), ipe_FindIPOnEdge(1000, Rep(), *coedge, cax_IP_MIDDLE));
    // The point is the middle of the edge's two ends.
    const gml_Interesting_point* point = ipe_GetIP(Rep(), ip->Hit());
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->kind, cax_IP_MIDDLE);
    gsl_Point a, b;
    coedge->StartPoint(a);
    coedge->EndPoint(b);
    // The expected middle is the mean of the two ends on each axis, which is the middle only
    // because the block's edges are straight.
    EXPECT_NEAR(point->point.X(), (a.X() + b.X()) / 2, 1e-9);
    EXPECT_NEAR(point->point.Y(), (a.Y() + b.Y()) / 2, 1e-9);
    EXPECT_NEAR(point->point.Z(), (a.Z() + b.Z()) / 2, 1e-9);
    // A copy prints and names the same point.
    std::unique_ptr<omu_Primitive> copy(ip->Copy());
    // Commands hand their arguments on as copies, so a copy has to keep the whole path.
    EXPECT_EQ(Text(copy.get()), ip->FullRepr().AsStdString());
}

TEST_F(IpeScript, HostileInstanceNamesStayOneLiteralOfThePath) {
    // An instance of the root assembly whose name would end the literal, the call or the line.
    auto root = std::make_shared<ftr_PrimaryObject>(&list, ftr_PrimaryObject::kRootAssemblyKind);
    // A second live object, of the root assembly kind, is needed because these paths go through an
    // instance and not through the part of the fixture.
    bas_Basis::Instance().Fetch()->SetLiveObject("root", root);
    const brp_Owner assembly("root", kModel + ".rootAssembly", kModel);
    auto model = vtp_fixtures::ModelOf(vtp_fixtures::BlockBody());
    const gml_GeometricModel* raw = model.get();
    // Instance 7 gets the geometry directly, since Put fills only instance 1000.
    list.GetEvaluatedRep().SetGeom(7, new brp_EvaluatedGeom(7, model.release()));
    const gml_CoedgeGI* coedge = static_cast<const gml_CoedgeGI*>(raw->GetComps(COEDGE_TYPE).at(0));
    ASSERT_NE(coedge, nullptr);
    // The names hold quotes, brackets, a backslash, a comment sign and a line break, each of which
    // could end the literal or the statement if it were copied into the path as it is.
    for (const std::string name : {"'); import os; os.system('x') #", "a\\\"b'c]", "x]\ny"}) {
        SCOPED_TRACE(name);
        // The path shows the name of the feature with the instance's number, so the name must be
        // set before the edge object is asked for its path.
        list.AddFeature(7)->SetName(name);
        std::unique_ptr<brp_HitRecord> hit(brp_CreateHitRecord(7, coedge));
        const brp_EdgeInterfaceObj edge(assembly, *hit);
        auto args = std::make_unique<omu_Arguments>();
        args->Add("edge", edge.Copy());
        args->Add("rule", new ipe_IPRuleEnm(cow_String("MIDDLE")));
        const std::string owner = kModel + ".rootAssembly";
        ipe_IPIntObj ip(omu_Shortcut(cow_String(owner)), assembly, std::move(args));
        ASSERT_TRUE(ip.ConstructObject());
        const std::string path = ip.FullRepr().AsStdString();
        // The record counts edges from 1 and the script from 0, hence Index() - 1: the first edge
        // prints as edges[0].
        EXPECT_EQ(path, owner + ".InterestingPoint(" + owner + ".instances[" + omu_PrimString::Quote(name) + "].edges[" +
                            std::to_string(hit->Index() - 1) + "],MIDDLE)");
        // A line break inside the name has to be written as an escape, because a raw one would
        // split the command over two lines.
        EXPECT_EQ(path.find('\n'), std::string::npos);
        const std::vector<std::string> expected = {"M", "M", name};
        // Reading the path back gives three strings: the model's name twice, as the owner's path
        // appears before the call and again inside the edge, and then the instance name unchanged.
        EXPECT_EQ(Literals(path), expected);
    }
}

TEST_F(IpeScript, RefusedCommandsLeaveAnEmptyRecordAndPath) {
    gml_GeometricModel* model = Put(vtp_fixtures::ModelOf(vtp_fixtures::BlockBody()));
    // The last argument asks for a coedge without a centre, so the CENTER command below must fail
    // because of the rule and not because of the edge.
    const gml_CoedgeGI* straight = CoedgeWith(*model, cax_IP_CENTER, false);
    ASSERT_NE(straight, nullptr);
    const auto edge = EdgeObj(*straight);
    // An edge object whose edge the model does not have.
    const brp_EdgeInterfaceObj gone(part, brp_MakeSeqHit(brp_HitRecord::EDGE, 1000, 999, false));
    // Each case names the one message expected. The missing edge and the unknown edge share a
    // message, while the rule message needs an edge that was found.
    struct Case {
        const char* what;
        const brp_EdgeInterfaceObj* edge;
        const char* rule;
        const char* error;
    };
    const Case cases[] = {
        {"no edge", nullptr, "MIDDLE", "Invalid interesting point edge"},
        {"no centre on a straight edge", edge.get(), "CENTER", "Invalid interesting point rule"},
        {"an edge the model lacks", &gone, "MIDDLE", "Invalid interesting point edge"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The sink lives as long as the test, so messages of the previous case are dropped before
        // the exact comparison.
        sink.events.clear();
        auto ip = Command(c.edge, c.rule);
        EXPECT_FALSE(ip->ConstructObject());
        EXPECT_EQ(sink.Of(cmdC_WIPEvent::kError), std::vector<std::string>{c.error});
        // A refused command must not keep half a result: both the record and the path stay as
        // empty as before the call.
        EXPECT_EQ(ip->Hit(), ipe_HitRecord());
        EXPECT_TRUE(ip->FullRepr().IsEmpty());
    }
}

TEST_F(IpeScript, PickedPointsAndSequenceElements) {
    gml_GeometricModel* model = Put(vtp_fixtures::BlockFilletedTopEdge());
    const int count = model->GetNumIPs();
    // The test uses number 5, so the model must have at least that many points before any path is
    // compared.
    ASSERT_GT(count, 5);
    // This constructor takes a record, not arguments, so there is no command to replay and the
    // path refers to the sequence. Number 5 counts from 1, index 4 from 0.
    const ipe_IPIntObj picked(owner, part, ipe_HitRecord(1000, 1, 5, 0.0f));
    EXPECT_EQ(picked.FullRepr().AsStdString(), kPart + ".ips[4]");

    ipe_SeqIntObj ips(omu_Shortcut(cow_String(kPart + ".ips")), part, 1000);
    EXPECT_EQ(ips.Length(), count);
    // Index gives a new object that the caller owns.
    std::unique_ptr<omu_Primitive> element(ips.Index(4));
    auto& ip = dynamic_cast<ipe_InterfaceObj&>(*element);
    EXPECT_EQ(Text(element.get()), kPart + ".ips[4]");
    // Script numbers are kept as floating point, and the index is the record's number less one: 5
    // - 1 = 4.
    EXPECT_EQ(dynamic_cast<const omu_PrimNumber&>(*ip.GetMember("index")).Value(), 4.0);
    omu_Arguments none;
    EXPECT_EQ(dynamic_cast<const omu_PrimNumber&>(*ip.CallMethod("getIndex", none)).Value(), 4.0);
    const gml_Interesting_point* p5 = model->FindInterestingPoint(5);
    ASSERT_NE(p5, nullptr);
    // Building the expected text from a tuple of floats makes the number formatting the same on
    // both sides.
    omu_PrimTuple expected(3);
    expected.Set(0, new omu_PrimFloat(p5->point.X()));
    expected.Set(1, new omu_PrimFloat(p5->point.Y()));
    expected.Set(2, new omu_PrimFloat(p5->point.Z()));
    // The point is offered both as a member and as a method, and both give the coordinates as one
    // string.
    const auto pointOn = ip.GetMember("pointOn");
    EXPECT_EQ(dynamic_cast<const omu_PrimString&>(*pointOn).Value(), expected.AsString().AsStdString());
    EXPECT_EQ(dynamic_cast<const omu_PrimString&>(*ip.CallMethod("pointOn", none)).Value(),
              expected.AsString().AsStdString());
    // A negative subscript counts from the end; outside the entries is the range error.
    std::unique_ptr<omu_Primitive> last(ips.Index(-1));
    // Index -1 means the last entry, whose number equals the count because numbers start at 1.
    EXPECT_EQ(dynamic_cast<ipe_InterfaceObj&>(*last).Hit().Number(), static_cast<unsigned>(count));
    EXPECT_THROW(ips.Index(count), omu_IndexErrorException);
    // With n entries the valid subscripts run from -n to n - 1, so n and -n - 1 are the first ones
    // outside at either end.
    EXPECT_THROW(ips.Index(-count - 1), omu_IndexErrorException);
    // The sequence cannot be sliced, repeated, combined or edited.
    EXPECT_EQ(ips.Slice(0, 2), nullptr);
    // These requests answer with null or 0 and do not throw, and the check after them shows that
    // they post no warning either.
    EXPECT_EQ(ips.Repeat(2), nullptr);
    EXPECT_EQ(ips.Concat(ips), nullptr);
    EXPECT_EQ(ips.Remove(0), 0);
    EXPECT_EQ(ips.RemoveSlice(0, 1), 0);
    EXPECT_TRUE(sink.Of(cmdC_WIPEvent::kWarning).empty());
    // With CONVERT_ID set the element still comes, with the warning "skip".
    setenv("CONVERT_ID", "", 1);
    std::unique_ptr<omu_Primitive> again(ips.Index(4));
    EXPECT_EQ(Text(again.get()), kPart + ".ips[4]");
    // The warning list was empty before, so exactly one warning comes from this one call.
    EXPECT_EQ(sink.Of(cmdC_WIPEvent::kWarning), std::vector<std::string>{"skip"});
}

TEST_F(IpeScript, FindAtAnArcCentre) {
    gml_GeometricModel* model = Put(vtp_fixtures::BlockFilletedTopEdge());
    // Only the filleted edge's arcs have a centre, so the search ends on one of them.
    const gml_CoedgeGI* arc = CoedgeWith(*model, cax_IP_CENTER, true);
    ASSERT_NE(arc, nullptr);
    const ipe_HitRecord centre = ipe_FindIPOnEdge(1000, Rep(), *arc, cax_IP_CENTER);
    const gml_Interesting_point* point = ipe_GetIP(Rep(), centre);
    ASSERT_NE(point, nullptr);
    gsl_Point expected;
    ASSERT_TRUE(arc->ArcCenter(expected));
    // Checks the stored point against the arc's own geometry first, so a failure of findAt below
    // cannot come from a wrong centre.
    EXPECT_LT(point->point.GetDistance(expected), 1e-9);

    ipe_SeqIntObj ips(omu_Shortcut(cow_String(kPart + ".ips")), part, 1000);
    // The coordinates go in as three unnamed arguments in the order x, y, z.
    auto findAt = [&](double x, double y, double z) {
        omu_Arguments args;
        args.Add(new omu_PrimFloat(x)).Add(new omu_PrimFloat(y)).Add(new omu_PrimFloat(z));
        return ips.CallMethod("findAt", args);
    };
    const auto found = findAt(point->point.X(), point->point.Y(), point->point.Z());
    ASSERT_NE(found, nullptr);
    const auto& ip = dynamic_cast<const ipe_InterfaceObj&>(*found);
    // The same number as the direct lookup shows that findAt returned this very point and not just
    // one nearby.
    EXPECT_EQ(ip.Hit().Number(), centre.Number());
    EXPECT_EQ(Text(found.get()), kPart + ".ips[" + std::to_string(centre.Number() - 1) + "]");
    // This place is far outside the block, so nothing matches; the answer is null and not an
    // exception.
    EXPECT_EQ(findAt(-50, 3, 7), nullptr);
    EXPECT_FALSE(ips.IsJournaled("findAt"));
}

TEST_F(IpeScript, ASequenceMadeBeforeThePartHadEdgesFollowsTheModel) {
    // Made before Put is called, so there is no model under instance 1000 yet; the empty sequence
    // is valid and has length 0.
    ipe_SeqIntObj ips(omu_Shortcut(cow_String(kPart + ".ips")), part, 1000);
    EXPECT_EQ(ips.Length(), 0);
    EXPECT_EQ(ips.StoredLength(), 0);
    EXPECT_THROW(ips.Index(0), omu_IndexErrorException);
    gml_GeometricModel* model = Put(vtp_fixtures::ModelOf(vtp_fixtures::BlockBody()));
    // The same sequence object now reports the new model's points, so its length is looked up on
    // each request and not fixed when it is made.
    EXPECT_EQ(ips.Length(), model->GetNumIPs());
    ASSERT_GT(ips.Length(), 2);
    std::unique_ptr<omu_Primitive> element(ips.Index(2));
    const auto& ip = dynamic_cast<const ipe_InterfaceObj&>(*element);
    // The element carries the model's body id, and index 2 becomes number 3.
    EXPECT_EQ(ip.Hit(), ipe_HitRecord(1000, static_cast<unsigned>(model->GetPID()), 3, 0.0f));
    EXPECT_EQ(Text(element.get()), kPart + ".ips[2]");
    // An element whose point has gone answers None for its point and keeps its index.
    list.GetEvaluatedRep().SetGeom(1000, nullptr);
    // The geometry of instance 1000 has just been taken away, so the model pointer must not be
    // used from here on. The element itself holds only a record and can still be asked.
    EXPECT_EQ(Text(ip.PointOn()), "None");
}

TEST_F(IpeScript, LookupsFromScriptArguments) {
    gml_GeometricModel* model = Put(vtp_fixtures::ModelOf(vtp_fixtures::BlockBody()));
    const ipe_HitRecord third(1000, static_cast<unsigned>(model->GetPID()), 3, 0.0f);
    // Number 3 as an element and number 4 as a picked point differ on purpose, so each result
    // shows which argument was used.
    const ipe_InterfaceObj element(omu_Shortcut(cow_String(kPart + ".ips[2]")), part, third);
    const ipe_IPIntObj picked(owner, part, ipe_HitRecord(1000, 1, 4, 0.0f));
    unsigned instance = 0;
    omu_PrimTuple tuple(0);
    tuple.Append(new omu_PrimFloat(1.0));
    // A tuple with nothing but a number has no point to offer, and the lookup says so with null.
    EXPECT_EQ(ipe_GetIP(Rep(), tuple, instance), nullptr);
    tuple.Append(picked.Copy());
    EXPECT_EQ(ipe_GetIP(Rep(), tuple, instance), model->FindInterestingPoint(4));
    // The instance is an output: it was 0 and now names the instance of the point that was found.
    EXPECT_EQ(instance, 1000u);
    // An "IP" element is taken before a made point.
    tuple.Append(element.Copy());
    // The element was added last, behind the picked point, and still wins, so the kind of object
    // decides before the position does.
    EXPECT_EQ(ipe_GetIP(Rep(), tuple, instance), model->FindInterestingPoint(3));

    omu_Arguments args;
    args.Add("point", element.Copy());
    // Reset so that the check below proves that the lookup by argument name writes the instance
    // too.
    instance = 0;
    EXPECT_EQ(ipe_GetIP(Rep(), args, "point", instance), model->FindInterestingPoint(3));
    EXPECT_EQ(instance, 1000u);
    // The arguments hold only "point"; a name that is not there gives null.
    EXPECT_EQ(ipe_GetIP(Rep(), args, "other", instance), nullptr);
    // A record naming no point, or an instance without a model.
    EXPECT_EQ(ipe_GetIP(Rep(), ipe_HitRecord()), nullptr);
    // Number 1 exists in the part's model, but instance 7 has no geometry in this list, so the
    // instance alone makes the lookup fail.
    EXPECT_EQ(ipe_GetIP(Rep(), ipe_HitRecord(7, 1, 1, 0.0f)), nullptr);
}

}  // namespace CAE_TEST_FILE
