// Mesh sequences: whole-mesh and explicit lists, labels, masks and script text, search, class
// grouping, pick data; the edge and face dictionaries.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <optional>
#include <string>
#include <vector>

#include "app/bas/bas_Mdb.h"
#include "app/bme/bme_ElementData.h"
#include "app/ftr/ftr_Feature.h"
#include "app/bme/bme_NodeData.h"
#include "app/cmdC/cmdC_WIP.h"
#include "app/gdy/gdy_CommandSequence.h"
#include "app/gdy/gdy_CompositeHit.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/gsl/gsl_Point.h"
#include "app/omi/omi_BlkBitVect.h"
#include "app/omu/omu_AttributeErrorException.h"
#include "app/omu/omu_ValueErrorException.h"
#include "app/ses/sesC_JournalOptions.h"
#include "app/omu/omu_Arguments.h"
#include "app/omu/omu_PrimValues.h"
#include "mes/impl/mes_DictIntObj.h"
#include "mes/impl/mes_MeshAccess.h"
#include "mes/impl/mes_SeqIntObj.h"
#include "mes/mes_TestSupport.h"

namespace CAE_TEST_FILE {

namespace {

// The events the work-in-progress service posts.
struct Sink : cmdC_WIPSink {
    std::vector<cmdC_WIPEvent> events;
    void Post(const cmdC_WIPEvent& e) override { events.push_back(e); }
    // Searches from the newest event back. An empty string means that no event of the kind was
    // posted, which a test can expect as such.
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
    // Label 99 throws instead of counting as not found, so a test can compare a lookup that fails
    // with one that merely misses.
    int NodeIndexFromLabel(int label) const override {
        if (label == 99) throw std::runtime_error("bad label");
        return bme_NodeData::NodeIndexFromLabel(label);
    }
};

// A row of n unit hexahedra along x, in classes of the given types and sizes.
std::unique_ptr<gme_Mesh> HexRow(const std::vector<std::pair<std::string, int>>& classes, double x0 = 0) {
    // n elements need n + 1 layers of four nodes: 12 nodes for two hexahedra, 24 for five.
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
    // Runs on across the classes, so the first element of a class shares four nodes with the last
    // one of the class before and the row has no gap.
    int e = 0;
    for (const auto& c : classes) {
        tst_ClassSpec s{c.first, {}};
        for (int k = 0; k < c.second; ++k, ++e) {
            const int a = 4 * e, b = 4 * (e + 1);
            // The layers go round the square in another order than the element's corners, so the
            // nodes are rearranged: four at z = 0, then the four above them. Element 0 becomes 0,
            // 4, 5, 1, 3, 7, 6, 2.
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
        // The sink, the journal option and the current database are shared by the whole process,
        // so they get known values here and are reset in TearDown.
        cmdC_WIP::Get().SetSink(&m_Sink);
        sesC_JournalOptions::SetRecoverGeometry(0);
        bas_Basis::Instance().SetCurrent(bas_Mdb::Create(TempPath("seq")));
        m_Part = std::make_shared<ftr_PrimaryObject>(&m_List);
        m_Assembly = std::make_shared<ftr_PrimaryObject>(&m_List, ftr_PrimaryObject::kRootAssemblyKind);
        bas_Basis::Instance().Fetch()->SetLiveObject("part", m_Part);
        bas_Basis::Instance().Fetch()->SetLiveObject("assembly", m_Assembly);
        // The owner carries the name \"part\", under which the live object was registered above.
        // Sequences hold this owner and no mesh pointer, so the name must match for them to reach
        // the list.
        m_Owner = mes_Owner("part", "mdb.models['M'].parts['P']", "mdb.models['M']");
    }
    void TearDown() override {
        // m_Sink goes away with the fixture, so the service must let go of it first.
        cmdC_WIP::Get().SetSink(nullptr);
        bas_Basis::Instance().SetCurrent(nullptr);
        sesC_JournalOptions::SetRecoverGeometry(0);
        MesTest::TearDown();
    }
    // Adds the evaluated data only where the instance has none yet, so calling this again with the
    // same id replaces the mesh.
    void Put(int id, std::unique_ptr<gme_Mesh> mesh) {
        if (!m_List.EvaluatedRep().GetDataByType(static_cast<unsigned>(id), ftr_FeatureList::MeshDataAtom()))
            AddEvaluatedMesh(m_List, id);
        mes_SetMesh(m_List, id, mesh.release());
    }
public:
    // Holds an instance id and no codes; length and items come from the mesh that is there when
    // they are asked for.
    mes_SeqIntObj Whole(bme_CType kind, int id = 1) const { return mes_SeqIntObj(omu_Shortcut(), m_Owner, id, kind); }
    // Keeps the codes as given, in order and with repeats. Nothing is checked against a mesh here,
    // so tests can name missing instances and elements.
    mes_SeqIntObj Explicit(bme_CType kind, const std::vector<std::pair<int, std::vector<int>>>& entries) const {
        omu_ListArrayInt ids;
        for (const auto& [key, codes] : entries) {
            cow_List<int> c;
            for (int v : codes) c.Append(v);
            ids.Append(omu_IntAndArrayInt(key, c));
        }
        return mes_SeqIntObj(m_Owner, kind, ids);
    }
    // Joins the entries into one list and drops the instance ids, so a test with several instances
    // must know the order of the entries.
    static std::vector<int> Codes(const mes_SeqIntObj& s) {
        std::vector<int> out;
        for (int e = 0; e < s.Ids().NumEntries(); ++e)
            for (int k = 0; k < s.Ids().Entry(e).Size(); ++k) out.push_back(s.Ids().Entry(e).Ids()[k]);
        return out;
    }

    Sink m_Sink;
    ftr_FeatureList m_List;
    std::shared_ptr<ftr_PrimaryObject> m_Part, m_Assembly;
    mes_Owner m_Owner;
};

TEST_F(MesSeq, WholeMeshFollowsRemeshAndDeletion) {
    Put(1, HexRow({{"C3D8R", 2}}));
    const mes_SeqIntObj nodes = Whole(bme_NODE), elems = Whole(bme_ELEMENT), faces = Whole(bme_ELEMENT_FACE);
    EXPECT_EQ(nodes.Length(), 12);
    EXPECT_EQ(elems.Length(), 2);
    EXPECT_EQ(faces.Length(), 11);  // two hexahedra share one face
    EXPECT_TRUE(nodes.WholeMesh());

    mes_SetMesh(m_List, 1, HexRow({{"C3D8R", 5}}).release());
    // nodes and faces were made before the remesh and must show the new mesh: six layers of four
    // nodes, and 5 * 6 faces less the 4 shared ones, 26.
    EXPECT_EQ(nodes.Length(), 24);
    EXPECT_EQ(faces.Length(), 26);
    // A negative position counts from the end, so -1 of 24 nodes is node 23.
    const std::optional<bmg_HitRecord> last = nodes.ItemRecord(-1);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->Index(), 23u);
    EXPECT_EQ(last->HitKind(), bme_NODE);
    EXPECT_EQ(last->SurfType(), 116);
    // The end is cut to the length: 3 to 10 of five elements leaves elements 3 and 4.
    EXPECT_EQ(elems.SliceSeq(3, 10)->Length(), 2);

    mes_DeleteMesh(m_List, 1);
    // A deleted mesh reads as an empty sequence, for this older object as well as for the new ones
    // below.
    EXPECT_EQ(nodes.Length(), 0);
    EXPECT_FALSE(nodes.ItemRecord(0));
    EXPECT_FALSE(Whole(bme_NODE, 1).ItemRecord(0));
    EXPECT_EQ(Whole(bme_NODE, 1).Length(), 0);
}

TEST_F(MesSeq, ExplicitItemsSlicesConcatAndRemove) {
    Put(1, HexRow({{"C3D8R", 3}}));
    Put(2, HexRow({{"C3D8R", 3}}));
    mes_SeqIntObj nodes = Explicit(bme_NODE, {{1, {4, 2, 4}}});
    EXPECT_EQ(nodes.ItemRecord(1)->Index(), 2u);
    EXPECT_EQ(nodes.ItemRecord(-3)->Index(), 4u);
    EXPECT_FALSE(Explicit(bme_NODE, {{7, {0}}}).ItemRecord(0));  // no mesh for instance 7
    // Repeating a sequence is not offered and gives null.
    EXPECT_FALSE(std::unique_ptr<omu_Primitive>(nodes.Repeat(2)));

    const mes_SeqIntObj elems = Whole(bme_ELEMENT);
    const auto mixed = nodes.ConcatSeq(&elems);
    // Nodes and elements cannot be joined. The result is null, as it is below for a sequence of
    // another owner.
    EXPECT_FALSE(mixed);
    const mes_SeqIntObj more = Explicit(bme_NODE, {{2, {0, 1}}, {1, {9}}});
    const auto both = nodes.ConcatSeq(&more);
    ASSERT_TRUE(both);
    // Entries are merged by instance: 9 goes to the end of instance 1's codes although it came
    // after instance 2 in more.
    EXPECT_EQ(both->Ids().NumEntries(), 2);
    EXPECT_EQ(Codes(*both), (std::vector<int>{4, 2, 4, 9, 0, 1}));
    const mes_Owner otherOwner("assembly", "x", "x");
    const mes_SeqIntObj elsewhere(otherOwner, bme_NODE, omu_ListArrayInt());
    EXPECT_FALSE(nodes.ConcatSeq(&elsewhere));

    // Gives 0 and removes nothing, as the unchanged length shows.
    EXPECT_EQ(nodes.RemoveSlice(0, 2), 0);
    EXPECT_EQ(nodes.Length(), 3);
    // A position past the end takes away the last item, so 4, 2, 4 becomes 4, 2.
    EXPECT_EQ(nodes.Remove(17), 0);
    EXPECT_EQ(Codes(nodes), (std::vector<int>{4, 2}));
    cow_List<int> ids;
    both->GetInstanceIds(ids);
    EXPECT_EQ(std::vector<int>(ids.begin(), ids.end()), (std::vector<int>{1, 2}));
    omi_BlkBitVect bits;
    both->GetMeshIds(1, bits);
    // A bit vector holds a code once, so 4, 2, 4, 9 of instance 1 set three bits. The removals
    // from nodes above did not touch both.
    EXPECT_EQ(bits.Count(), 3);
}

TEST_F(MesSeq, LabelsWithMissingAndRaisingLookups) {
    auto mesh = HexRow({{"C3D8R", 2}});
    // Copied out because each round builds new node data from it; 12 nodes of three floats make
    // 36.
    std::vector<float> xyz(mesh->GetNodeData().GetCoordArray(), mesh->GetNodeData().GetCoordArray() + 36);
    std::vector<int> labels = {10, 11, 12, 13, 5, 15, 16, 17, 18, 19, 20, 21};
    // Label 99 is not in the list. Plain node data finds nothing for it and the raising one
    // throws; only the throw leads to a warning.
    for (bool raising : {false, true}) {
        auto copy = std::make_unique<gme_Mesh>(*mesh, 0u);
        bme_NodeData* nodes = raising ? new RaisingNodes(xyz, labels) : new bme_NodeData(xyz, labels);
        copy->SetNodeData(nodes);
        Put(1, std::move(copy));
        m_Sink.events.clear();
        const auto seq = Whole(bme_NODE).SequenceFromLabels({5, 99, 5});
        ASSERT_TRUE(seq);
        // Label 5 is at index 4 and was asked for twice, so 4 comes twice. The bad label between
        // them is dropped and the lookup goes on.
        EXPECT_EQ(Codes(*seq), (std::vector<int>{4, 4})) << raising;
        EXPECT_EQ(m_Sink.Last(cmdC_WIPEvent::kWarning), raising ? "Invalid label 99 ignored" : "") << raising;
        EXPECT_EQ(Whole(bme_NODE).GetFromLabel(5)->Index(), 4u);
        EXPECT_FALSE(Whole(bme_NODE).GetFromLabel(99));
    }
    // Elements without labels of their own count from 1, so 2 and 1 give codes 1 and 0 in the
    // order asked, and 3 has no element.
    EXPECT_EQ(Codes(*Whole(bme_ELEMENT).SequenceFromLabels({2, 1, 3})), (std::vector<int>{1, 0}));
}

TEST_F(MesSeq, ReportedErrorsGiveNoResult) {
    Put(1, HexRow({{"C3D8R", 2}}));
    // Each call turns its result into a bool, so that functions returning a pointer and those
    // returning an optional fit in one table.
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
        // Errors are posted as events and not thrown, so the list must start empty for its last
        // event to belong to this call.
        m_Sink.events.clear();
        EXPECT_FALSE(c.call(*this)) << c.what;
        ASSERT_FALSE(m_Sink.events.empty()) << c.what;
        EXPECT_EQ(m_Sink.events.back().kind, cmdC_WIPEvent::kError) << c.what;
        EXPECT_EQ(m_Sink.events.back().level, 0) << c.what;
        EXPECT_EQ(m_Sink.events.back().text.AsStdString(), c.message) << c.what;
    }
    // index finds an element made from another sequence of the mesh.
    const std::optional<bmg_HitRecord> item = Whole(bme_ELEMENT).ItemRecord(1);
    // The record is matched by what it names, not by the sequence it came from, and the result is
    // its position in this one.
    EXPECT_EQ(Explicit(bme_ELEMENT, {{1, {0, 1}}}).GetIndex(*item), 1);
}

// The strings of the mask tuple in a written text, from its first "mask=(".
cow_List<cow_String> MaskStrings(const std::string& text, std::size_t& at) {
    cow_List<cow_String> out;
    // at is where the search starts and, on return, where the next one goes on, so repeated calls
    // walk through several masks in one text. With no mask left it becomes npos, and later calls
    // find nothing either.
    at = text.find("mask=(", at);
    if (at == std::string::npos) return out;
    // 6 is the length of \"mask=(\", which puts p on the first quote.
    std::size_t p = at + 6;
    while (text[p] == '\'') {
        // A string runs to the next quote; escapes are not handled. The step of 3 below passes the
        // quote, the comma and the space.
        const std::size_t e = text.find('\'', p + 1);
        out.Append(cow_String(text.substr(p + 1, e - p - 1)));
        p = e + 3;  // "', "
    }
    at = p;
    return out;
}

// Reads a script string literal as the scripting layer writes it; the position after it.
std::string Unquote(const std::string& text, std::size_t& p) {
    // p must be on the opening quote and is left just after the closing one. The literal has to be
    // closed, as the loop has no other end.
    EXPECT_EQ(text[p], '\'');
    std::string out;
    for (++p; text[p] != '\''; ++p) {
        if (text[p] != '\\') {
            out += text[p];
            continue;
        }
        ++p;
        // Two hex digits follow the x and make one byte: \\x7f gives 127. p stops on the second
        // digit, which the loop's own step then passes.
        if (text[p] == 'x') {
            out += static_cast<char>(std::stoi(text.substr(p + 1, 2), nullptr, 16));
            p += 2;
        } else {
            const char c = text[p];
            // A character not listed here stands for itself after a backslash, which covers quotes
            // and the backslash.
            out += c == 'n' ? '\n' : c == 'r' ? '\r' : c == 't' ? '\t' : c;
        }
    }
    ++p;
    return out;
}

// Index-form text of an assembly's instances: (instance name, selected codes) per entry.
std::vector<std::pair<std::string, std::vector<int>>> ParseIndexText(const std::string& text, const std::string& kind) {
    std::vector<std::pair<std::string, std::vector<int>>> out;
    const std::string head = "mdb.models['M'].rootAssembly.instances[";
    std::size_t p = 0;
    // Each round reads one term, such as an instance 'A' with .nodes[0:3], and the plus sign
    // behind it. The name is unquoted before the colon and bracket are searched for, because a
    // name may contain both.
    while (p < text.size()) {
        EXPECT_EQ(text.compare(p, head.size(), head), 0) << text.substr(p);
        p += head.size();
        const std::string name = Unquote(text, p);
        const std::string tail = "]." + kind + "[";
        EXPECT_EQ(text.compare(p, tail.size(), tail), 0) << text.substr(p);
        p += tail.size();
        const std::size_t colon = text.find(':', p), close = text.find(']', p);
        const int a = std::stoi(text.substr(p, colon - p)), b = std::stoi(text.substr(colon + 1, close - colon - 1));
        p = close + 1;
        // p has just passed the closing bracket, so each term opens an entry: 0:3 and 5:6 of one
        // instance come back as two entries, and 0:0 as an empty one.
        if (out.empty() || out.back().first != name || text[p - 1] == ']') out.emplace_back(name, std::vector<int>());
        for (int c = a; c < b; ++c) out.back().second.push_back(c);
        if (p < text.size()) {
            EXPECT_EQ(text[p], '+');
            ++p;
        }
    }
    return out;
}

TEST_F(MesSeq, ScriptTextReadsBackTheSameCodes) {
    Put(1, HexRow({{"C3D8R", 3}}));
    const std::string part = "mdb.models['M'].parts['P']";
    // Faces and edges write masks whatever the journal option says; empty entries "[0:0]".
    const mes_SeqIntObj faces = Explicit(bme_ELEMENT_FACE, {{1, {13, 2, 13}}});
    const std::string text = faces.MyRepr().AsStdString();
    // Searching backwards from position 0 can match only at the start, so this checks the prefix.
    EXPECT_EQ(text.rfind(part + ".elementFaces.getSequenceFromMask(mask=(", 0), 0u) << text;
    EXPECT_EQ(text.back(), ')');
    std::size_t at = 0;
    omi_BlkBitVect bits;
    gdy_GetMaskFromString(MaskStrings(text, at), bits);
    // A mask is a set, so 13, 2, 13 comes back as 2 and 13.
    EXPECT_EQ(bits.Count(), 2);
    EXPECT_TRUE(bits.Test(2) && bits.Test(13));
    EXPECT_EQ(Explicit(bme_ELEMENT_EDGE, {{1, {}}}).MyRepr().AsStdString(), part + ".elementEdges[0:0]");
    EXPECT_EQ(faces.FullRepr(), faces.MyRepr());
    // A sequence that was given a shortcut writes it as its full form.
    EXPECT_EQ(mes_SeqIntObj(omu_Shortcut(cow_String(part + ".nodes")), m_Owner, 1, bme_NODE).FullRepr().AsStdString(),
              part + ".nodes");

    // Nodes in mask form, read back through getSequenceFromMask: ascending, no repeats.
    sesC_JournalOptions::SetRecoverGeometry(2);
    // With the journal option at 2 node sequences write masks too; at 0, further down, they write
    // slices.
    const mes_SeqIntObj nodes = Explicit(bme_NODE, {{1, {7, 3, 7}}});
    const std::string masked = nodes.MyRepr().AsStdString();
    EXPECT_EQ(masked.rfind(part + ".nodes.getSequenceFromMask(", 0), 0u) << masked;
    at = 0;
    const auto back = Whole(bme_NODE).GetSequenceFromMask(MaskStrings(masked, at));
    ASSERT_TRUE(back);
    EXPECT_EQ(Codes(*back), (std::vector<int>{3, 7}));
    // The mask text carries no instance id; the whole-mesh sequence it is read on supplies the 1.
    EXPECT_EQ(back->Ids().Entry(0).Key(), 1);
    sesC_JournalOptions::SetRecoverGeometry(0);
    // A code c is written as the slice c:c + 1. Slices keep the order and the repeats that a mask
    // loses.
    EXPECT_EQ(nodes.MyRepr().AsStdString(), part + ".nodes[7:8]+" + part + ".nodes[3:4]+" + part + ".nodes[7:8]");
}

TEST_F(MesSeq, InstancePathsQuoteHostileNames) {
    Put(1, HexRow({{"C3D8R", 3}}));
    Put(2, HexRow({{"C3D8R", 3}}));
    // The last two names contain quotes, a bracket, a newline, a backslash and bytes outside
    // ASCII. Written as they are, they would end the string early and change the expression.
    const std::vector<std::string> names = {"Part-1", "x']\nmdb.models.clear()#", "back\\slash'\"\t\x7f\xc3\xa9"};
    for (const std::string& hostile : {names[1], names[2]}) {
        // Paths are written from the names of the features, so renaming them is enough to change
        // the text of the next round.
        m_List.AddFeature(1)->SetName(names[0]);
        m_List.AddFeature(2)->SetName(hostile);
        const mes_Owner assembly("assembly", "mdb.models['M'].rootAssembly", "mdb.models['M']");
        omu_ListArrayInt ids;
        // 0, 1, 2 become one slice and 5 another, so this instance is written as nodes[0:3] and
        // nodes[5:6].
        ids.Append(omu_IntAndArrayInt(1, cow_List<int>{0, 1, 2, 5}));
        ids.Append(omu_IntAndArrayInt(2, cow_List<int>{4}));
        const mes_SeqIntObj seq(assembly, bme_NODE, ids);
        const std::string text = seq.MyRepr().AsStdString();
        EXPECT_NE(text.back(), '+');
        EXPECT_EQ(text.find('\n'), std::string::npos);
        const auto parsed = ParseIndexText(text, "nodes");
        ASSERT_EQ(parsed.size(), 3u) << text;  // 0-2, 5 of the first instance, 4 of the second
        EXPECT_EQ(parsed[0], (std::pair<std::string, std::vector<int>>{names[0], {0, 1, 2}}));
        EXPECT_EQ(parsed[1], (std::pair<std::string, std::vector<int>>{names[0], {5}}));
        EXPECT_EQ(parsed[2], (std::pair<std::string, std::vector<int>>{hostile, {4}}));
        EXPECT_EQ(mes_OwnerPath(assembly, 2).AsStdString().rfind("mdb.models['M'].rootAssembly.instances['", 0), 0u);
    }
}

TEST_F(MesSeq, WrittenTextSelectsTheSameCodesInEitherForm) {
    Put(1, HexRow({{"C3D8R", 30}}));
    Put(2, HexRow({{"C3D8R", 30}}));
    m_List.AddFeature(1)->SetName("A");
    m_List.AddFeature(2)->SetName("B'");
    const mes_Owner assembly("assembly", "mdb.models['M'].rootAssembly", "mdb.models['M']");
    // A fixed seed gives the same forty rounds on each run, so a failure can be repeated.
    std::mt19937 rng(3);
    for (int t = 0; t < 40; ++t) {
        omu_ListArrayInt ids;
        std::vector<std::vector<int>> codes(2);
        for (int e = 0; e < 2; ++e) {
            cow_List<int> c;
            for (int k = static_cast<int>(rng() % 12); k > 0; --k) {
                // Thirty hexahedra have 31 layers of four nodes, so codes 0 to 123 are all in the
                // mesh. Up to 11 are drawn, in no order and perhaps with repeats, and sometimes
                // none.
                codes[e].push_back(static_cast<int>(rng() % 124));
                c.Append(codes[e].back());
            }
            ids.Append(omu_IntAndArrayInt(e + 1, c));
        }
        const mes_SeqIntObj seq(assembly, bme_NODE, ids);
        sesC_JournalOptions::SetRecoverGeometry(0);
        std::vector<int> read[2];
        // The slices of one instance arrive as separate entries and are joined here. Order and
        // repeats survive, so the result is compared with the codes as drawn.
        for (const auto& [name, got] : ParseIndexText(seq.MyRepr().AsStdString(), "nodes"))
            if (!got.empty()) read[name == "A" ? 0 : 1].insert(read[name == "A" ? 0 : 1].end(), got.begin(), got.end());
        for (int e = 0; e < 2; ++e) EXPECT_EQ(read[e], codes[e]) << seq.MyRepr();
        sesC_JournalOptions::SetRecoverGeometry(2);
        const std::string masked = seq.MyRepr().AsStdString();
        std::size_t at = 0;
        for (int e = 0; e < 2; ++e) {
            // Masks keep neither order nor repeats, so the expected codes are sorted and made
            // unique.
            std::vector<int> want = codes[e];
            std::sort(want.begin(), want.end());
            want.erase(std::unique(want.begin(), want.end()), want.end());
            std::vector<int> got;
            // An instance without codes writes no mask. Looking for one would take the mask of the
            // next instance and move at past it.
            if (!want.empty()) {
                omi_BlkBitVect bits;
                gdy_GetMaskFromString(MaskStrings(masked, at), bits);
                for (int b = bits.First(); b >= 0; b = bits.Next(b)) got.push_back(b);
            }
            EXPECT_EQ(got, want) << masked;
        }
    }
}

TEST_F(MesSeq, FindAtNearestCentroidWithinTolerance) {
    Put(1, HexRow({{"C3D8R", 2}}));
    Put(2, HexRow({{"C3D8R", 2}}));
    m_List.EvaluatedRep().SetTransform(2, gsl_Matrix::Translation(gsl_Vector(5, 0, 0)));
    // The centroids are at x = 0.5 and 1.5. A point at 1.0 is equally far from both, so the first
    // met wins. 6.2 less the shift of 5 is 1.2, which is nearer to 1.5 and gives element 1.
    const struct {
        gsl_Point p;
        int instance, code;  // -1: none
    } cases[] = {
        {{1.0, 0.5, 0.5}, 1, 0},     // between the two centroids: the element met first
        {{1.9, 0.5, 0.5}, 1, 1},
        {{0.5, 0.5, 0.0}, 1, 0},     // on the face z = 0
        {{1.0, 0.5, 1.1}, -1, -1},   // beyond 1 % of the box size from every element box
        {{10, 10, 10}, -1, -1},
        {{6.2, 0.5, 0.5}, 2, 1},     // in assembly coordinates of the placed instance
    };
    std::vector<gsl_Point> points;
    for (const auto& c : cases) points.push_back(c.p);
    const auto found = Explicit(bme_ELEMENT, {{1, {0, 1}}, {2, {0, 1}}}).FindAt(points);
    // Results go by position, one for each point, and stay empty where nothing was close enough.
    ASSERT_EQ(found.size(), points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        EXPECT_EQ(found[i].has_value(), cases[i].instance >= 0) << i;
        if (!found[i] || cases[i].instance < 0) continue;
        EXPECT_EQ(static_cast<int>(found[i]->InstanceId()), cases[i].instance) << i;
        EXPECT_EQ(static_cast<int>(found[i]->Index()), cases[i].code) << i;
    }
    // The placed instance finds what the unplaced part finds with the point shifted back.
    const auto placed = Explicit(bme_NODE, {{2, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}}}).FindAt({gsl_Point(6.02, 1, 0)});
    // 6.02 less 5 is 1.02, so both searches start 0.02 away from the same node at (1, 1, 0).
    const auto unplaced = Explicit(bme_NODE, {{1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}}}).FindAt({gsl_Point(1.02, 1, 0)});
    ASSERT_TRUE(placed[0] && unplaced[0]);
    EXPECT_EQ(placed[0]->Index(), unplaced[0]->Index());
    // Faces and edges by their nodes; codes outside the mesh are skipped.
    const mes_SeqIntObj faces = Explicit(bme_ELEMENT_FACE, {{1, {1000000, 8, 9, 10, 11, 12, 13}}});
    // Codes 8 to 13 are the six faces of element 1, and the points are the centres of two of them.
    // Dividing a code by 8 gives back the element.
    const auto face = faces.FindAt({gsl_Point(1.5, 0.5, 0), gsl_Point(1.5, 0.5, 1)});
    ASSERT_TRUE(face[0] && face[1]);
    EXPECT_EQ(face[0]->Index() / 8, 1u);
    EXPECT_EQ(face[1]->Index() / 8, 1u);
    EXPECT_NE(face[0]->Index(), face[1]->Index());  // the bottom and the top face
    EXPECT_TRUE(Explicit(bme_ELEMENT, {{1, {1000000}}}).FindAt({gsl_Point(0.5, 0.5, 0.5)})[0] == std::nullopt);
    EXPECT_TRUE(Explicit(bme_ELEMENT, {{1, {0}}}).FindAt({}).empty());
}

TEST_F(MesSeq, ClassSizesGroupLikeClasses) {
    Put(1, HexRow({{"C3D8R", 10}, {"C3D8R", 5}, {"C3D8I", 7}}));
    // The classes hold elements 0 to 9, 10 to 14 and 15 to 21, the first two of one type.
    // compressed adds up classes of the same type, plain keeps them apart. Codes 0, 11 and 20 lie
    // in one class each, giving 1, 1, 1 or 2, 1.
    const struct {
        std::vector<int> codes;  // empty: the whole mesh
        std::vector<int> compressed, plain;
    } cases[] = {
        {{}, {15, 7}, {10, 5, 7}},
        {{0, 1, 2, 3, 10, 11}, {6}, {4, 2}},
        {{11, 0, 20, 0, 1000000}, {2, 1}, {1, 1, 1}},  // duplicates collapse, outside codes skipped
    };
    for (const auto& c : cases) {
        const mes_SeqIntObj seq = c.codes.empty() ? Whole(bme_ELEMENT) : Explicit(bme_ELEMENT, {{1, c.codes}});
        EXPECT_EQ(seq.GetClassSizes(true), std::optional<std::vector<int>>(c.compressed));
        EXPECT_EQ(seq.GetClassSizes(false), std::optional<std::vector<int>>(c.plain));
    }
    // Instance 7 has no mesh. With a code to look up there is no result at all, while an empty
    // entry for it, in the next check, is passed over.
    EXPECT_EQ(Explicit(bme_ELEMENT, {{7, {1}}}).GetClassSizes(true), std::nullopt);
    EXPECT_EQ(Explicit(bme_ELEMENT, {{7, {}}, {1, {0}}}).GetClassSizes(true), std::optional<std::vector<int>>(std::vector<int>{1}));
    for (bme_CType kind : {bme_NODE, bme_ELEMENT_FACE, bme_ELEMENT_EDGE}) {
        try {
            Whole(kind).GetClassSizes(true);
            // Reached only when nothing was raised, which is a failure in itself.
            ADD_FAILURE() << kind;
        } catch (const omu_AttributeErrorException& e) {
            EXPECT_EQ(e.Message().AsStdString(), "'MeshSequence' object has no attribute '_getClassSizes'");
        }
    }
}

TEST_F(MesSeq, PickDataHitsAndRecords) {
    Put(1, HexRow({{"C3D8R", 2}}));
    // A shell and a beam over the first square of the row's nodes.
    Put(2, tst_GmeMesh({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, {{"S4R", {0, 1, 2, 3}}, {"B31", {0, 1}}}));

    omu_Varray<int> data;
    // A value already in the array shows that pick data is added behind it and does not overwrite
    // it.
    data.append(-5);
    int space = 0, dim = 0;
    // The second argument is the position reached so far and the result is the new one: 1 stays 1
    // with nothing to add, and three faces of four numbers give 1 + 12 = 13 below.
    EXPECT_EQ(Explicit(bme_NODE, {}).PopulatePickData(data, 1, space, dim), 1);
    EXPECT_EQ(data.length(), 1);
    const mes_SeqIntObj faces = Explicit(bme_ELEMENT_FACE, {{1, {8 + 3}}, {2, {2, 0}}});
    EXPECT_EQ(faces.PopulatePickData(data, 1, space, dim), 13);
    // A face takes four numbers: kind 1002, instance, code, and 100 plus the face number. Code 11
    // is face 3 of element 1, hence 103; codes 2 and 0 on instance 2 give 102 and 100.
    const std::vector<int> expected = {-5, 1002, 1, 11, 103, 1002, 2, 2, 102, 1002, 2, 0, 100};
    std::vector<int> got;
    for (int v : data) got.push_back(v);
    EXPECT_EQ(got, expected);
    EXPECT_NE(space & 1, 0);
    EXPECT_NE(dim, 0);

    gdy_CompositeHitSet hits;
    // The list names the face code 0 as a second side, so of the two shell faces only the one
    // coded 0 gets 107.
    faces.GetFaceCompositeHits(hits, cow_List<int>{0});
    ASSERT_EQ(hits.NumCompositeHits(), 3);
    EXPECT_EQ(hits.GetNthHit(0)->SurfType(), 103);  // solid: 100 + face
    EXPECT_EQ(hits.GetNthHit(1)->SurfType(), 106);  // shell face not in secondSides
    EXPECT_EQ(hits.GetNthHit(2)->SurfType(), 107);  // shell face in secondSides
    gdy_CompositeHitSet none;
    // A node sequence, a face of a missing element and an instance without a mesh add no hits, and
    // none of them raises.
    Explicit(bme_NODE, {{1, {0}}}).GetFaceCompositeHits(none, cow_List<int>());
    Explicit(bme_ELEMENT_FACE, {{1, {8000000}}, {9, {0}}}).GetFaceCompositeHits(none, cow_List<int>());
    EXPECT_EQ(none.NumCompositeHits(), 0);
    Explicit(bme_NODE, {{1, {0, 3}}, {2, {1}}}).GetCompositeHits(none);
    // Hits are gathered by instance: nodes 0 and 3 of instance 1 share one composite hit and node
    // 1 of instance 2 has another, so three hits make two composite ones.
    EXPECT_EQ(none.NumHits(), 3);
    // Mesh picks carry the mesh record kind; what they hold is in the hit code.
    ASSERT_EQ(none.NumCompositeHits(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(none.GetNthHit(i)->HitRecType(), gdy_HITREC_MESH);
        EXPECT_EQ(none.GetNthHit(i)->CompHitType(), gdy_COMPHIT_NODES);
    }
    EXPECT_EQ(hits.GetNthHit(0)->HitRecType(), gdy_HITREC_MESH);

    // surf is the surface type asked for. The flag comes back true for the beam and the shell, and
    // false for solids and nodes. A code outside the mesh is skipped, but an instance without a
    // mesh ends the walk, so the last row gives one record.
    const struct {
        mes_SeqIntObj seq;
        int surf;
        std::vector<std::pair<int, bool>> records;  // surface type and flag per record
    } cases[] = {
        {Explicit(bme_ELEMENT, {{2, {1}}}), 102, {{102, true}}},              // beam
        {Explicit(bme_ELEMENT, {{1, {0, 1000000, 1}}}), 102, {{102, false}, {102, false}}},  // solid
        {Explicit(bme_ELEMENT, {{2, {0}}}), 101, {{101, true}}},              // shell by a face number
        {Explicit(bme_NODE, {{1, {0, 2}}}), 101, {{101, false}, {101, false}}},
        {Explicit(bme_NODE, {{1, {0}}, {9, {0}}, {1, {1}}}), 116, {{116, false}}},  // stops at instance 9
    };
    for (const auto& c : cases) {
        // Holds untyped pointers to records that the caller owns, so each is cast back and deleted
        // after its checks.
        omu_Varray<void*> records;
        c.seq.GetHitRecords(records, c.surf);
        ASSERT_EQ(records.length(), static_cast<int>(c.records.size())) << c.seq.MyRepr();
        for (int i = 0; i < records.length(); ++i) {
            auto* r = static_cast<bmg_HitRecord*>(records[i]);
            EXPECT_EQ(r->SurfType(), c.records[static_cast<std::size_t>(i)].first);
            EXPECT_EQ(r->SurfaceFlag(), c.records[static_cast<std::size_t>(i)].second);
            delete r;
        }
    }
}

TEST_F(MesSeq, DictionariesCountKeySpacesAndBuildItems) {
    auto mesh = HexRow({{"C3D8R", 10}});
    // Four wedges on the same six nodes: their place does not matter, only that a wedge has five
    // faces where a hexahedron has six.
    std::vector<int> wedges;
    for (int k = 0; k < 4; ++k) wedges.insert(wedges.end(), {0, 1, 2, 4, 5, 6});
    auto both = tst_GmeMesh(std::vector<float>(mesh->GetNodeData().GetCoordArray(),
                                               mesh->GetNodeData().GetCoordArray() + 3 * mesh->GetNumNodes()),
                            {{"C3D8R", std::vector<int>(mesh->GetElementData().GetClass(0)->GetConnectivityArray(),
                                                        mesh->GetElementData().GetClass(0)->GetConnectivityArray() + 80)},
                             {"C3D6", wedges}});
    Put(1, std::move(both));
    mes_FaceDictIntObj faces(omu_Shortcut(cow_String("mdb.models['M'].parts['P'].elementFaces")), m_Owner, 1);
    mes_EdgeDictIntObj edges(omu_Shortcut(), m_Owner, 1);
    // This is the size of the key space, not the number of distinct faces: one shared by two
    // elements counts twice, giving 60 + 20 = 80. Edges have four places for each face, a wedge's
    // triangles included, so 320.
    EXPECT_EQ(faces.EntryCount(), 10 * 6 + 4 * 5);
    EXPECT_EQ(edges.EntryCount(), (10 * 6 + 4 * 5) * 4);
    for (const mes_MeshDictIntObj* d : {static_cast<const mes_MeshDictIntObj*>(&faces), static_cast<const mes_MeshDictIntObj*>(&edges)}) {
        // Starts with a value in it to show that Keys empties the list it is given.
        cow_List<int> keys{3};
        d->Keys(keys);
        EXPECT_TRUE(keys.IsEmpty());
        // The dictionaries list no keys and deny having the ones asked for, yet GetItem builds an
        // item for code 17 on request.
        EXPECT_FALSE(d->HasKey(0) || d->HasKey(9));
        EXPECT_TRUE(d->Values().empty());
        std::unique_ptr<omu_Primitive> item(d->GetItem(17));
        ASSERT_TRUE(item);
        const auto& obj = static_cast<const mes_ItemIntObj&>(*item);
        EXPECT_TRUE(obj.IsA(d == &faces ? "MeshFace" : "MeshEdge"));
        EXPECT_EQ(obj.Code(), 17u);
        EXPECT_EQ(obj.InstanceId(), 1u);
    }
    EXPECT_EQ(faces.TypeString(), "FaceDictionary");
    EXPECT_EQ(faces.FullRepr(), "mdb.models['M'].parts['P'].elementFaces");
    // The face dictionary does not announce this method, while the edge dictionary answers a call
    // to it and gives the argument back.
    EXPECT_FALSE(faces.HasMethod("__newId__"));
    omu_Arguments args;
    args.Add(new omu_PrimInt(7));
    std::unique_ptr<omu_Primitive> id = edges.CallMethod("__newId__", args);
    ASSERT_TRUE(id);
    EXPECT_EQ(static_cast<const omu_PrimInt&>(*id).Value(), 7);
    std::unique_ptr<omu_Primitive> copy(edges.Copy());
    EXPECT_EQ(static_cast<const mes_EdgeDictIntObj&>(*copy).EntryCount(), 320);

    // The dictionaries hold an owner and an id, not the mesh, so the deletion shows at once. A
    // default owner leads to no mesh either and also counts 0.
    mes_DeleteMesh(m_List, 1);
    EXPECT_EQ(faces.EntryCount(), 0);
    EXPECT_FALSE(std::unique_ptr<omu_Primitive>(faces.GetItem(0)));
    EXPECT_EQ(mes_FaceDictIntObj(omu_Shortcut(), mes_Owner(), 1).EntryCount(), 0);
}

// Calls a method as the scripting layer would; the arguments are taken over.
std::unique_ptr<omu_Primitive> Call(omu_InterfaceObj& obj, const char* name, std::vector<std::pair<std::string, omu_Primitive*>> given) {
    omu_Arguments args;
    // An empty keyword passes the value by position. args takes the values over, so a caller that
    // wants to keep an object passes a copy.
    for (auto& [keyword, value] : given) keyword.empty() ? args.Add(value) : args.Add(keyword, value);
    return obj.CallMethod(name, args);
}

omu_PrimTuple* Tuple(std::initializer_list<omu_Primitive*> items) {
    auto* t = new omu_PrimTuple(items.size());
    std::size_t i = 0;
    for (omu_Primitive* p : items) t->Set(i++, p);
    return t;
}

TEST_F(MesSeq, ScriptSurfaceThroughTheDescribedTable) {
    Put(1, HexRow({{"C3D8R", 10}, {"C3D8R", 5}, {"C3D8I", 7}}));
    mes_SeqIntObj elems = Whole(bme_ELEMENT);
    EXPECT_EQ(elems.TypeString(), "MeshSequence");
    EXPECT_TRUE(elems.IsA("MeshSequence"));
    for (const char* m : {"index", "sequenceFromLabels", "getFromLabel", "getSequenceFromMask", "_findAt", "_getClassSizes"})
        EXPECT_TRUE(elems.HasMethod(m)) << m;

    // Items are item objects of the kind.
    std::unique_ptr<omu_Primitive> item(elems.Index(3));
    ASSERT_TRUE(item);
    EXPECT_TRUE(static_cast<omu_InterfaceObj&>(*item).IsA("MeshElement"));
    mes_SeqIntObj faces = Whole(bme_ELEMENT_FACE);
    // The temporary pointer lives to the end of the full expression, long enough for IsA, and then
    // frees the item.
    EXPECT_TRUE(static_cast<omu_InterfaceObj&>(*std::unique_ptr<omu_Primitive>(faces.Index(0))).IsA("MeshFace"));

    // index of an element made from another sequence of the mesh.
    mes_SeqIntObj part = Explicit(bme_ELEMENT, {{1, {7, 3, 9}}});
    // item is element 3, the second of 7, 3, 9, so its position is 1.
    auto at = Call(part, "index", {{"", item->Copy()}});
    ASSERT_TRUE(at);
    EXPECT_EQ(static_cast<const omu_PrimInt&>(*at).Value(), 1);

    // _findAt: one point (x, y) at z = 0 gives an object; a tuple of points a tuple, None where a
    // later item is no point; an empty tuple no object.
    auto one = Call(elems, "_findAt", {{"coordinates", Tuple({new omu_PrimFloat(2.5), new omu_PrimInt(0)})}});
    ASSERT_TRUE(one);
    ASSERT_TRUE(dynamic_cast<const mes_ElementIntObj*>(one.get()));
    // Two numbers alone are read as the point (2.5, 0, 0), on the border of element 2, which spans
    // x from 2 to 3. An integer is accepted as a coordinate.
    EXPECT_EQ(static_cast<const mes_ItemIntObj&>(*one).Code(), 2u);
    auto many = Call(elems, "_findAt",
                     {{"coordinates", Tuple({Tuple({new omu_PrimFloat(0.5), new omu_PrimFloat(0.5), new omu_PrimFloat(0.5)}),
                                             new omu_PrimInt(4), Tuple({new omu_PrimFloat(1.5), new omu_PrimFloat(0.5)})})}});
    ASSERT_TRUE(many);
    const auto& tuple = static_cast<const omu_PrimTuple&>(*many);
    // Each item keeps its place in the result. The third has only two coordinates, which is a
    // point when given alone as above, but not inside a tuple of points.
    ASSERT_EQ(tuple.Size(), 3u);
    EXPECT_EQ(static_cast<const mes_ItemIntObj*>(tuple.Get(0))->Code(), 0u);
    EXPECT_EQ(tuple.Get(1)->TypeString(), "NoneType");
    EXPECT_EQ(tuple.Get(2)->TypeString(), "NoneType");
    EXPECT_FALSE(Call(elems, "_findAt", {{"coordinates", Tuple({})}}));

    // _getClassSizes and its attribute error on other kinds.
    auto sizes = Call(elems, "_getClassSizes", {{"compress", new omu_PrimBool(false)}});
    ASSERT_TRUE(sizes);
    EXPECT_EQ(sizes->AsString(), "(10, 5, 7)");
    // Leaving the argument out adds up like classes, as compress = true does.
    EXPECT_EQ(Call(elems, "_getClassSizes", {})->AsString(), "(15, 7)");
    EXPECT_THROW(Call(faces, "_getClassSizes", {}), omu_AttributeErrorException);

    // Labels and masks from script values; a mask code far outside the ten-element mesh is kept
    // but skipped wherever the mesh is read with it.
    auto byLabels = Call(elems, "sequenceFromLabels", {{"labels", Tuple({new omu_PrimInt(2), new omu_PrimInt(999)})}});
    ASSERT_TRUE(byLabels);
    // The 22 elements are labelled from 1, so 2 is found and 999 is dropped.
    EXPECT_EQ(static_cast<const mes_SeqIntObj&>(*byLabels).Length(), 1);
    auto label = Call(elems, "getFromLabel", {{"label", new omu_PrimInt(4)}});
    ASSERT_TRUE(label);
    EXPECT_EQ(static_cast<const mes_ItemIntObj&>(*label).Code(), 3u);
    omi_BlkBitVect far;
    far.Set(1);
    far.Set(1000000);
    const std::string text = gdy_createCommandSequenceInMask("", far, 0).AsStdString();
    std::size_t pos = 0;
    auto* maskArg = new omu_PrimTuple(0);
    // The prefix is added because MaskStrings starts at \"mask=(\" and the text was made without
    // it.
    for (const cow_String& m : MaskStrings("mask=" + text, pos)) maskArg->Append(new omu_PrimString(m.AsStdString()));
    auto masked = Call(elems, "getSequenceFromMask", {{"mask", maskArg}});
    ASSERT_TRUE(masked);
    auto& seq = static_cast<mes_SeqIntObj&>(*masked);
    // Reading a mask checks no code against the mesh, so both stay. The calls below must then
    // leave out 1000000 one by one: sizes count element 1 alone, and its index is reported as
    // missing although the code is in the list.
    EXPECT_EQ(Codes(seq), (std::vector<int>{1, 1000000}));
    EXPECT_EQ(seq.GetClassSizes(true), std::optional<std::vector<int>>(std::vector<int>{1}));
    EXPECT_FALSE(seq.FindAt({gsl_Point(0.5, 0.5, 0.5)})[0]);
    m_Sink.events.clear();
    EXPECT_FALSE(seq.GetIndex(bmg_HitRecord(1003, 1, 1000000, 116)));
    EXPECT_EQ(m_Sink.Last(cmdC_WIPEvent::kError), "Index does not exist");
    omu_Varray<void*> records;
    seq.GetHitRecords(records, 116);
    // Only element 1 gives a record, which the test then owns and deletes.
    EXPECT_EQ(records.length(), 1);
    for (void* r : records) delete static_cast<bmg_HitRecord*>(r);
    // A mask item that is no string raises a value error, as does a label that is no number; an
    // unknown label is merely left out.
    EXPECT_THROW(Call(elems, "getSequenceFromMask", {{"mask", Tuple({new omu_PrimInt(3)})}}), omu_ValueErrorException);
    EXPECT_THROW(Call(elems, "sequenceFromLabels", {{"labels", Tuple({new omu_PrimString("a")})}}), omu_ValueErrorException);
}

}  // namespace

}  // namespace CAE_TEST_FILE
