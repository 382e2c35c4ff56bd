// The command writer's interesting points: the "InterestingPoint" call on the owner with the
// edge and the rule, from a viewer record (through the display representation) and from an edge
// lookup (through the evaluated one), the refusals, and hostile instance names read back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/cmdC/cmdK_CommandDeliveryRole.h"
#include "app/ses/sesC_JournalOptions.h"
#include "brp/impl/brp_HitRecord.h"
#include "brp/impl/brp_Utils.h"
#include "fixtures/vtp_models.h"
#include "gcu_command_fixtures.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "ipe/impl/ipe_FindIPOnEdge.h"

namespace CAE_TEST_FILE {

namespace {

using gcu_command::Items;
using gcu_command::Literals;
using gcu_command::Writer;

struct IndexForm {
    IndexForm() : old(sesC_JournalOptions::GetReplayGeometry()) {
        sesC_JournalOptions::SetReplayGeometry(sesC_GEOMETRY_INDEX);
        cmdK_CommandDeliveryRole::ClearJournal();
    }
    ~IndexForm() { sesC_JournalOptions::SetReplayGeometry(old); }
    int old;
};

// The first coedge of the model whose interesting point of the rule exists, with that record.
struct EdgePoint {
    const gml_CoedgeGI* coedge = nullptr;
    ipe_HitRecord record;
};
EdgePoint Find(const gcu_command::Assembly& a, const gml_GeometricModel& model, unsigned instance, cax_IPRules rule) {
    for (int i = 0; i < model.GetComps(COEDGE_TYPE).length(); ++i) {
        const auto* c = static_cast<const gml_CoedgeGI*>(model.GetComps(COEDGE_TYPE).at(i));
        const ipe_HitRecord r = c ? ipe_FindIPOnEdge(instance, a.Rep(), *c, rule) : ipe_HitRecord();
        if (r.Number() != 0) return {c, r};
    }
    return {};
}

// The text the writer gives the edge itself.
std::string EdgeText(Writer& w, const gcu_command::Assembly& a, unsigned instance, const gml_CoedgeGI* coedge) {
    std::unique_ptr<brp_HitRecord> hit(brp_CreateHitRecord(instance, coedge));
    omu_PrimTuple edge;
    EXPECT_TRUE(w.PutEdge(edge, hit.get(), a.Rep(), &a.display, cow_String()));
    return Items(edge).empty() ? std::string() : Items(edge)[0];
}

}  // namespace

TEST(GcuGeomCommandObjIP, MiddleAndCentreAsInterestingPointCalls) {
    IndexForm form;
    gcu_command::Assembly a;
    gml_GeometricModel* model = a.Add(1000, vtp_fixtures::BlockFilletedTopEdge(true));
    struct Case {
        cax_IPRules rule;
        const char* name;
    };
    for (const Case& c : {Case{cax_IP_MIDDLE, "MIDDLE"}, Case{cax_IP_CENTER, "CENTER"}}) {
        SCOPED_TRACE(c.name);
        Writer w;
        const EdgePoint p = Find(a, *model, 1000, c.rule);
        ASSERT_NE(p.coedge, nullptr);
        const std::string edge = EdgeText(w, a, 1000, p.coedge);
        ASSERT_FALSE(edge.empty());
        const std::string expected = w.RootName() + ".InterestingPoint(edge=" + edge + ", rule=" + c.name + ")";
        // The record of an edge lookup names the model's body; a viewer record names the
        // displayed body; both name the same point.
        omu_PrimTuple out;
        ASSERT_TRUE(w.PutIP(out, &p.record, a.Rep(), &a.display, cow_String()));
        gdy_CompositeHitCTX ctx = p.record.GetCompositeHitCTX(gdy_COMPOSITE_ZSORT);
        const ipe_HitRecord viewer(ctx, p.record.Number(), 0.5f);
        ASSERT_TRUE(w.PutIP(out, &viewer, a.Rep(), &a.display, cow_String()));
        EXPECT_EQ(Items(out), (std::vector<std::string>{expected, expected}));
    }
}

TEST(GcuGeomCommandObjIP, RecordsNamingNoPointOnAnEdgeAnswerFalse) {
    IndexForm form;
    gcu_command::Assembly a;
    gml_GeometricModel* model = a.Add(1000, gcu_command::Block());
    Writer w;
    const std::unique_ptr<brp_HitRecord> face = gcu_command::FaceHit(*model, 1000, 1);
    const unsigned count = static_cast<unsigned>(model->GetNumIPs());
    const ipe_HitRecord none(1000, 1, 0, 0.0f), past(1000, 1, count + 1, 0.0f), elsewhere(7, 1, 1, 0.0f);
    omu_PrimTuple out;
    EXPECT_FALSE(w.PutIP(out, face.get(), a.Rep(), &a.display, cow_String()));
    EXPECT_FALSE(w.PutIP(out, nullptr, a.Rep(), &a.display, cow_String()));
    for (const ipe_HitRecord* r : {&none, &past, &elsewhere})
        EXPECT_FALSE(w.PutIP(out, r, a.Rep(), &a.display, cow_String())) << r->Number();
    EXPECT_EQ(out.Size(), 0u);
}

TEST(GcuGeomCommandObjIP, HostileInstanceNamesStayOneLiteral) {
    IndexForm form;
    gcu_command::Assembly a;
    gml_GeometricModel* model = a.Add(5, gcu_command::Block());
    const EdgePoint p = Find(a, *model, 5, cax_IP_MIDDLE);
    ASSERT_NE(p.coedge, nullptr);
    for (const std::string name : {"'); import os; os.system('x') #", "a\\\"b'c]", "x]\ny"}) {
        SCOPED_TRACE(name);
        cmdK_CommandDeliveryRole::ClearJournal();
        Writer w(Writer::kAssemblyForm);
        w.names = {{5, name}};
        omu_PrimTuple out;
        ASSERT_TRUE(w.PutIP(out, &p.record, a.Rep(), &a.display, cow_String()));
        const std::string text = Items(out).at(0);
        const std::string owner = w.RootName() + ".instances[" + omu_PrimString::Quote(name) + "]";
        EXPECT_EQ(text.rfind(owner + ".InterestingPoint(edge=", 0), 0u) << text;
        EXPECT_NE(text.find(", rule=MIDDLE)"), std::string::npos) << text;
        EXPECT_EQ(text.find('\n'), std::string::npos);
        EXPECT_EQ(Literals(text), std::vector<std::string>{name});
        // The edge's temporary is bound through the same quoted name.
        for (const std::string& c : cmdK_CommandDeliveryRole::Journal()) {
            EXPECT_EQ(c.find('\n'), std::string::npos) << c;
            EXPECT_EQ(Literals(c), std::vector<std::string>{name}) << c;
        }
    }
}

}  // namespace CAE_TEST_FILE
