// Mesh sequences: whole-mesh and explicit lists, labels, masks and script text, search, class
// grouping, pick data; the edge and face dictionaries.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/bme/bme_ElementData.h"
#include "app/bme/bme_NodeData.h"
#include "app/cmdC/cmdC_WIP.h"
#include "app/gdy/gdy_CommandSequence.h"
#include "app/gdy/gdy_CompositeHit.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/gsl/gsl_Point.h"
#include "app/omi/omi_BlkBitVect.h"
#include "app/omu/omu_AttributeErrorException.h"
#include "app/ses/sesC_JournalOptions.h"
#include "mes/impl/mes_MeshAccess.h"
#include "mes/impl/mes_SeqIntObj.h"
#include "mes/mes_TestSupport.h"

namespace {

// The events the work-in-progress service posts.
struct Sink : cmdC_WIPSink {
    std::vector<cmdC_WIPEvent> events;
    void Post(const cmdC_WIPEvent& e) override { events.push_back(e); }
    std::string Last(cmdC_WIPEvent::Kind kind) const {
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if (it->kind == kind) return it->text.AsStdString();
        return "";
    }
};

// Nodes whose label lookup raises for one label.
class RaisingNodes : public bme_NodeData {
public:
    using bme_NodeData::bme_NodeData;
    int NodeIndexFromLabel(int label) const override {
        if (label == 99) throw std::runtime_error("bad label");
        return bme_NodeData::NodeIndexFromLabel(label);
    }
};

// A row of n unit hexahedra along x, in classes of the given types and sizes.
std::unique_ptr<gme_Mesh> HexRow(const std::vector<std::pair<std::string, int>>& classes, double x0 = 0) {
    int n = 0;
    for (const auto& c : classes) n += c.second;
    std::vector<float> xyz;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j < 4; ++j) {
            const int y = j == 1 || j == 2, z = j >= 2;
            xyz.insert(xyz.end(), {static_cast<float>(x0 + i), static_cast<float>(y), static_cast<float>(z)});
        }
    // node (i, y, z) = 4i + {0:(0,0) 1:(1,0) 2:(1,1) 3:(0,1)}
    std::vector<tst_ClassSpec> specs;
    int e = 0;
    for (const auto& c : classes) {
        tst_ClassSpec s{c.first, {}};
        for (int k = 0; k < c.second; ++k, ++e) {
            const int a = 4 * e, b = 4 * (e + 1);
            s.connectivity.insert(s.connectivity.end(), {a, b, b + 1, a + 1, a + 3, b + 3, b + 2, a + 2});
        }
        specs.push_back(s);
    }
    return tst_GmeMesh(xyz, specs);
}

class MesSeq : public MesTest {
protected:
    void SetUp() override {
        MesTest::SetUp();
        cmdC_WIP::Get().SetSink(&m_Sink);
        sesC_JournalOptions::SetRecoverGeometry(0);
        m_Part.SetFeatureList(&m_List);
        m_Owner = mes_ItemOwner{&m_Part, "mdb.models['M'].parts['P']", false, {}};
    }
    void TearDown() override {
        cmdC_WIP::Get().SetSink(nullptr);
        sesC_JournalOptions::SetRecoverGeometry(0);
        MesTest::TearDown();
    }
    void Put(int id, std::unique_ptr<gme_Mesh> mesh) {
        if (!m_List.EvaluatedRep().GetDataByType(static_cast<unsigned>(id), ftr_FeatureList::MeshDataAtom()))
            AddEvaluatedMesh(m_List, id);
        mes_SetMesh(m_List, id, mesh.release());
    }
public:
    mes_SeqIntObj Whole(bme_CType kind, int id = 1) const { return mes_SeqIntObj(omu_Shortcut(), m_Owner, id, kind); }
    mes_SeqIntObj Explicit(bme_CType kind, const std::vector<std::pair<int, std::vector<int>>>& entries) const {
        omu_ListArrayInt ids;
        for (const auto& [key, codes] : entries) {
            cow_List<int> c;
            for (int v : codes) c.Append(v);
            ids.Append(omu_IntAndArrayInt(key, c));
        }
        return mes_SeqIntObj(m_Owner, kind, ids);
    }
    static std::vector<int> Codes(const mes_SeqIntObj& s) {
        std::vector<int> out;
        for (int e = 0; e < s.Ids().NumEntries(); ++e)
            for (int k = 0; k < s.Ids().Entry(e).Size(); ++k) out.push_back(s.Ids().Entry(e).Ids()[k]);
        return out;
    }

    Sink m_Sink;
    ftr_FeatureList m_List;
    ftr_PrimaryObject m_Part;
    mes_ItemOwner m_Owner;
};

TEST_F(MesSeq, WholeMeshFollowsRemeshAndDeletion) {
    Put(1, HexRow({{"C3D8R", 2}}));
    const mes_SeqIntObj nodes = Whole(bme_NODE), elems = Whole(bme_ELEMENT), faces = Whole(bme_ELEMENT_FACE);
    EXPECT_EQ(nodes.Length(), 12);
    EXPECT_EQ(elems.Length(), 2);
    EXPECT_EQ(faces.Length(), 11);  // two hexahedra share one face
    EXPECT_TRUE(nodes.WholeMesh());

    mes_SetMesh(m_List, 1, HexRow({{"C3D8R", 5}}).release());
    EXPECT_EQ(nodes.Length(), 24);
    EXPECT_EQ(faces.Length(), 26);
    const std::optional<bmg_HitRecord> last = nodes.Index(-1);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->Index(), 23u);
    EXPECT_EQ(last->HitKind(), bme_NODE);
    EXPECT_EQ(last->SurfType(), 116);
    EXPECT_EQ(elems.Slice(3, 10)->Length(), 2);

    mes_DeleteMesh(m_List, 1);
    EXPECT_EQ(nodes.Length(), 0);
    EXPECT_FALSE(nodes.Index(0));
    EXPECT_FALSE(Whole(bme_NODE, 1).Index(0));
    EXPECT_EQ(Whole(bme_NODE, 1).Length(), 0);
}

TEST_F(MesSeq, ExplicitItemsSlicesConcatAndRemove) {
    Put(1, HexRow({{"C3D8R", 3}}));
    Put(2, HexRow({{"C3D8R", 3}}));
    mes_SeqIntObj nodes = Explicit(bme_NODE, {{1, {4, 2, 4}}});
    EXPECT_EQ(nodes.Index(1)->Index(), 2u);
    EXPECT_EQ(nodes.Index(-3)->Index(), 4u);
    EXPECT_FALSE(Explicit(bme_NODE, {{7, {0}}}).Index(0));  // no mesh for instance 7
    EXPECT_FALSE(nodes.Repeat(2));

    const mes_SeqIntObj elems = Whole(bme_ELEMENT);
    const auto mixed = nodes.Concat(&elems);
    EXPECT_FALSE(mixed);
    const mes_SeqIntObj more = Explicit(bme_NODE, {{2, {0, 1}}, {1, {9}}});
    const auto both = nodes.Concat(&more);
    ASSERT_TRUE(both);
    EXPECT_EQ(both->Ids().NumEntries(), 2);
    EXPECT_EQ(Codes(*both), (std::vector<int>{4, 2, 4, 9, 0, 1}));
    ftr_PrimaryObject other(&m_List);
    mes_ItemOwner otherOwner{&other, "x", false, {}};
    const mes_SeqIntObj elsewhere(otherOwner, bme_NODE, omu_ListArrayInt());
    EXPECT_FALSE(nodes.Concat(&elsewhere));

    EXPECT_EQ(nodes.RemoveSlice(0, 2), 0);
    EXPECT_EQ(nodes.Length(), 3);
    EXPECT_EQ(nodes.Remove(17), 0);
    EXPECT_EQ(Codes(nodes), (std::vector<int>{4, 2}));
    cow_List<int> ids;
    both->GetInstanceIds(ids);
    EXPECT_EQ(std::vector<int>(ids.begin(), ids.end()), (std::vector<int>{1, 2}));
    omi_BlkBitVect bits;
    both->GetMeshIds(1, bits);
    EXPECT_EQ(bits.Count(), 3);
}

TEST_F(MesSeq, LabelsWithMissingAndRaisingLookups) {
    auto mesh = HexRow({{"C3D8R", 2}});
    std::vector<float> xyz(mesh->GetNodeData().GetCoordArray(), mesh->GetNodeData().GetCoordArray() + 36);
    std::vector<int> labels = {10, 11, 12, 13, 5, 15, 16, 17, 18, 19, 20, 21};
    for (bool raising : {false, true}) {
        auto copy = std::make_unique<gme_Mesh>(*mesh, 0u);
        bme_NodeData* nodes = raising ? new RaisingNodes(xyz, labels) : new bme_NodeData(xyz, labels);
        copy->SetNodeData(nodes);
        Put(1, std::move(copy));
        m_Sink.events.clear();
        const auto seq = Whole(bme_NODE).SequenceFromLabels({5, 99, 5});
        ASSERT_TRUE(seq);
        EXPECT_EQ(Codes(*seq), (std::vector<int>{4, 4})) << raising;
        EXPECT_EQ(m_Sink.Last(cmdC_WIPEvent::kWarning), raising ? "Invalid label 99 ignored" : "") << raising;
        EXPECT_EQ(Whole(bme_NODE).GetFromLabel(5)->Index(), 4u);
        EXPECT_FALSE(Whole(bme_NODE).GetFromLabel(99));
    }
    EXPECT_EQ(Codes(*Whole(bme_ELEMENT).SequenceFromLabels({2, 1, 3})), (std::vector<int>{1, 0}));
}

TEST_F(MesSeq, ReportedErrorsGiveNoResult) {
    Put(1, HexRow({{"C3D8R", 2}}));
    const struct {
        const char* what;
        std::function<bool(MesSeq&)> call;  // true when a result came back
        const char* message;
    } cases[] = {
        {"labels of faces", [](MesSeq& t) { return t.Whole(bme_ELEMENT_FACE).SequenceFromLabels({1}) != nullptr; },
         "Valid only for nodes and element sequences"},
        {"label of edges", [](MesSeq& t) { return t.Whole(bme_ELEMENT_EDGE).GetFromLabel(1).has_value(); },
         "Valid only for nodes and element sequences"},
        {"empty", [](MesSeq& t) { return t.Explicit(bme_NODE, {}).SequenceFromLabels({1}) != nullptr; }, "Empty sequence"},
        {"no mesh", [](MesSeq& t) { return t.Explicit(bme_NODE, {{8, {}}}).GetFromLabel(1).has_value(); },
         "Mesh does not exist"},
        {"index of faces", [](MesSeq& t) { return t.Whole(bme_ELEMENT_FACE).GetIndex(bmg_HitRecord(1002, 1, 0)).has_value(); },
         "Not yet available for this sequence type"},
        {"not in it", [](MesSeq& t) { return t.Explicit(bme_ELEMENT, {{1, {0}}}).GetIndex(bmg_HitRecord(1003, 1, 1)).has_value(); },
         "Index does not exist"},
        {"bad mask", [](MesSeq& t) { return t.Whole(bme_NODE).GetSequenceFromMask(cow_List<cow_String>{"#zz"}) != nullptr; },
         "Invalid mask: bad word 'zz'"},
    };
    for (const auto& c : cases) {
        m_Sink.events.clear();
        EXPECT_FALSE(c.call(*this)) << c.what;
        ASSERT_FALSE(m_Sink.events.empty()) << c.what;
        EXPECT_EQ(m_Sink.events.back().kind, cmdC_WIPEvent::kError) << c.what;
        EXPECT_EQ(m_Sink.events.back().level, 0) << c.what;
        EXPECT_EQ(m_Sink.events.back().text.AsStdString(), c.message) << c.what;
    }
    // index finds an element made from another sequence of the mesh.
    const std::optional<bmg_HitRecord> item = Whole(bme_ELEMENT).Index(1);
    EXPECT_EQ(Explicit(bme_ELEMENT, {{1, {0, 1}}}).GetIndex(*item), 1);
}

}  // namespace
