/*
 * Checks the scriptable mesh items (nodes, elements, element faces and element edges) and the
 * element type enumeration that elements report. An item is built from its owner's names and a hit
 * record, not from a mesh, so a query goes through the current database to the owner's feature
 * list and to the mesh stored there at that moment. The fixture sets up this chain with a part
 * under key 1000 and an assembly under key 5. The tests then replace, label, move or delete meshes
 * and question items that already exist. A null result means the item has no answer, which is kept
 * apart from None and from an empty tuple.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/bas/bas_Basis.h"
#include "app/bas/bas_Mdb.h"
#include "app/bme/bme_NodeData.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/omu/omu_Arguments.h"
#include "app/omu/omu_PrimValues.h"
#include "app/omu/omu_ValueErrorException.h"
#include "gme/impl/gme_ElementTypeValues.h"
#include "mes/impl/mes_ElemTypeEnm.h"
#include "mes/impl/mes_ItemIntObj.h"
#include "mes/impl/mes_MeshAccess.h"
#include "mes/mes_TestSupport.h"

namespace CAE_TEST_FILE {

namespace {

using Prim = std::unique_ptr<omu_Primitive>;

// An nx x ny x nz block of unit hexahedra (C3D8R), nodes numbered x fastest.
std::unique_ptr<gme_Mesh> HexBlock(int nx, int ny, int nz) {
    std::vector<float> xyz;
    // The bounds are inclusive because n cells in a row need n + 1 nodes. The nesting must stay in
    // step with id below, which assumes that x runs fastest and z slowest.
    for (int k = 0; k <= nz; ++k)
        for (int j = 0; j <= ny; ++j)
            for (int i = 0; i <= nx; ++i) xyz.insert(xyz.end(), {float(i), float(j), float(k)});
    // Node index of a grid point. In a 2 x 1 x 1 block the point (1, 1, 0) is 1 + 3 * (1 + 2 * 0)
    // = 4, the node several tests ask for.
    auto id = [&](int i, int j, int k) { return i + (nx + 1) * (j + (ny + 1) * k); };
    std::vector<int> conn;
    // Elements are numbered x fastest too, so in a 2 x 2 x 1 block element 3 is the one at i = 1,
    // j = 1. Each lists its lower four corners around the quadrilateral and then the upper four in
    // the same order.
    for (int k = 0; k < nz; ++k)
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i)
                conn.insert(conn.end(), {id(i, j, k), id(i + 1, j, k), id(i + 1, j + 1, k), id(i, j + 1, k),
                                         id(i, j, k + 1), id(i + 1, j, k + 1), id(i + 1, j + 1, k + 1),
                                         id(i, j + 1, k + 1)});
    return tst_GmeMesh(xyz, {{"C3D8R", conn}});
}

// Two quadrilateral shells sharing the edge of nodes 1 and 4, a beam over nodes 0 and 1 and a
// hexahedron collapsed onto a wedge (nodes 6 and 7 repeated), and a class of an unknown type.
std::unique_ptr<gme_Mesh> MixedMesh() {
    const std::vector<float> xyz = {0, 0, 0, 1, 0, 0, 2, 0, 0, 0, 1, 0, 1, 1, 0, 2, 1, 0,
                                    0, 0, 1, 1, 0, 1, 0.3f, 0.7f, 1};
    // Element codes run on through the classes in this order: 0 and 1 are the quadrilaterals, 2 is
    // the beam, 3 and 4 are the two C3D8R elements. Tests address elements by these codes, so a
    // class inserted here shifts the ones after it.
    return tst_GmeMesh(xyz, {{"S4R", {0, 1, 4, 3, 1, 2, 5, 4}},
                             {"B31", {0, 1}},
                             {"C3D8R", {0, 1, 4, 3, 6, 7, 7, 6}},
                             {"C3D8R", {0, 1, 4, 3, 6, 7, 8, 8}}});
}

// Calls a script method without arguments. The caller owns the result and must keep it while using
// pointers into it.
Prim Call(omu_InterfaceObj& o, const char* method) {
    omu_Arguments args;
    return o.CallMethod(method, args);
}
// Lets a temporary item be passed directly. Inside, o is a named object and so an lvalue, which
// selects the overload above instead of calling this one again.
Prim Call(omu_InterfaceObj&& o, const char* method) { return Call(o, method); }
// The entity codes of a tuple of items (-1 for a slot that is not an item).
std::vector<long> Codes(const omu_Primitive* p) {
    std::vector<long> out;
    const auto* t = dynamic_cast<const omu_PrimTuple*>(p);
    // A null or a primitive that is not a tuple gives the single code -2, so it can't be mistaken
    // for an empty tuple, which gives an empty vector.
    if (!t) return {-2};
    for (std::size_t i = 0; i < t->Size(); ++i) {
        const auto* item = dynamic_cast<const mes_ItemIntObj*>(t->Get(i));
        out.push_back(item ? static_cast<long>(item->Code()) : -1);
    }
    return out;
}
// The numbers of a tuple, with -999 for a slot that is not a float. Unlike Codes, a null gives an
// empty vector here, so a comparison with expected values still fails.
std::vector<double> Floats(const omu_Primitive* p) {
    std::vector<double> out;
    const auto* t = dynamic_cast<const omu_PrimTuple*>(p);
    for (std::size_t i = 0; t && i < t->Size(); ++i) {
        const auto* f = dynamic_cast<const omu_PrimFloat*>(t->Get(i));
        out.push_back(f ? f->Value() : -999.0);
    }
    return out;
}
// The dynamic_cast of a null pointer is null, so a missing answer and a primitive of another type
// both come back as -999.
long IntOf(const Prim& p) {
    const auto* i = dynamic_cast<const omu_PrimInt*>(p.get());
    return i ? i->Value() : -999;
}

// Provides a current database with a live part and a live root assembly, each backed by a feature
// list that the test can change directly.
class MesItemTest : public MesTest {
protected:
    void SetUp() override {
        MesTest::SetUp();
        m_Mdb = bas_Mdb::Create(TempPath("items"));
        // Items find their owner through the current database, so it has to be set before one is
        // asked for anything that depends on the mesh.
        bas_Basis::Instance().SetCurrent(m_Mdb);
        m_Part = std::make_shared<ftr_PrimaryObject>(&m_PartList);
        m_Assembly = std::make_shared<ftr_PrimaryObject>(&m_AsmList, ftr_PrimaryObject::kRootAssemblyKind);
        // The names given here must equal the first field of m_PartOwner and m_AsmOwner below, as
        // that is how an item's owner is found.
        m_Mdb->SetLiveObject("Part-1", m_Part);
        m_Mdb->SetLiveObject("rootAssembly", m_Assembly);
        // mes_SetMesh stores a mesh only where an evaluated mesh exists for the key, so both keys
        // are prepared before any test sets one.
        AddEvaluatedMesh(m_PartList, 1000);
        AddEvaluatedMesh(m_AsmList, 5);
        // The name of feature 5 is what items with instance key 5 report as instanceName and put
        // into their script path.
        m_AsmList.AddFeature(5)->SetName("Part-1-1");
    }
    void TearDown() override {
        // The database stops being current before the fixture drops its own reference, and both
        // happen before the base class tears down.
        bas_Basis::Instance().SetCurrent(nullptr);
        m_Mdb.reset();
        MesTest::TearDown();
    }
    // Hands the mesh over to the part's feature list, hence the release. A mesh set earlier is
    // replaced, and items made before the call answer from the new one.
    void PartMesh(std::unique_ptr<gme_Mesh> mesh) { mes_SetMesh(m_PartList, 1000, mesh.release()); }
    template <class T>
    T PartItem(int kind, std::uint32_t code) {
        // The code is not checked against the mesh here. An item past the end can therefore be
        // built, and it is its members and methods that then give null.
        return T(m_PartOwner, bmg_HitRecord(kind, 1000, code, mes_DefaultSurfType));
    }

    std::shared_ptr<bas_Mdb> m_Mdb;
    // The lists are declared before the primary objects that take their addresses, so they are
    // destroyed after them.
    ftr_FeatureList m_PartList;
    ftr_FeatureList m_AsmList;
    std::shared_ptr<ftr_PrimaryObject> m_Part;
    std::shared_ptr<ftr_PrimaryObject> m_Assembly;
    // The name used for the lookup in the database, the script path that an item's own path starts
    // with, and the path of the model.
    const mes_Owner m_PartOwner{"Part-1", "mdb.models['Model-1'].parts['Part-1']", "mdb.models['Model-1']"};
    const mes_Owner m_AsmOwner{"rootAssembly", "mdb.models['Model-1'].rootAssembly", "mdb.models['Model-1']"};
};

}  // namespace

// The table has 551 rows, but the values leave out 199: rows 0 to 198 equal their value and later
// rows are one lower. The last row, 550, therefore has the value 551, and Count() is not an upper
// bound for values.
TEST(MesElemTypeEnm, TableLookupsAndFailures) {
    EXPECT_EQ(mes_ElemType::Count(), 551);
    EXPECT_EQ(mes_ElemType(cow_String("CPEG4RHT")).Get(), 198);
    EXPECT_EQ(mes_ElemType(cow_String("C3D20R")).Get(), 375);
    EXPECT_EQ(mes_ElemType(static_cast<mes_ElemTypeEnm>(551)).AsString(), "CAXA8RP4");
    EXPECT_EQ(mes_ElemType(static_cast<mes_ElemTypeEnm>(0)).AsString(), "AC1D2");
    EXPECT_EQ(gme_ElementType(cow_String("HEX20")).Get(), 11);
    // Every value names its place in the list, and the permissible values follow the table.
    const mes_ElemType any(static_cast<mes_ElemTypeEnm>(5));
    // A name must lead back to the value it is listed with, which checks the list against the
    // lookup by name.
    const auto all = any.PermissibleValues();
    EXPECT_EQ(all.Size(), 551);
    for (const auto& [name, value] : all)
        EXPECT_EQ(mes_ElemType(cow_String(name)).Get(), static_cast<int>(value)) << name.CStr();
    for (int row = 0; row < mes_ElemType::Count(); ++row) {
        const int v = mes_ElemType::Value(row);
        EXPECT_EQ(v, row < 199 ? row : row + 1) << mes_ElemType::Name(row);
    }
    // The stored length has to agree with the terminating zero, so nothing in the joined list may
    // cut it short.
    EXPECT_EQ(any.PermissibleValuesAsString().Length(), std::string(any.PermissibleValuesAsString().CStr()).size());
    EXPECT_EQ(std::string(any.PermissibleValuesAsString().CStr()).rfind("AC1D2, ACIN2D2, ACINAX2", 0), 0u);

    // One way of building an enumeration from a bad input, with the line the exception must carry
    // and the beginning of its message. The lambdas capture nothing, so they convert to plain
    // function pointers.
    struct Case {
        const char* what;
        void (*make)();
        int line;
        const char* start;
    };
    const Case cases[] = {
        {"value 199", [] { mes_ElemType{static_cast<mes_ElemTypeEnm>(199)}; }, 54,
         "omu_PrimEnum(Enum) - Enum value not allowed: 199  Permissible: AC1D2, "},
        {"value 552", [] { mes_ElemType{static_cast<mes_ElemTypeEnm>(552)}; }, 54,
         "omu_PrimEnum(Enum) - Enum value not allowed: 552  Permissible: "},
        {"lower-case name", [] { gme_ElementType{cow_String("hex20")}; }, 81,
         "omu_PrimEnum(const cow_String&) - str not allowed: hex20  Permissible: LINE2, LINE3, "},
        {"other enumeration", [] { mes_ElemType{gme_ElementType(cow_String("HEX8"))}; }, 67,
         "omu_PrimEnum(const omu_PrimEnumBase&) - str not allowed: HEX8"},
        {"stored name", [] { mes_ElemType::FromStoredName(cow_String("C3D8X")); }, 95,
         "omu_PrimEnum(const cls_ReadVisitor&) - str not allowed: C3D8X  Permissible: AC1D2"},
    };
    // Only the start of each message is compared, because the full list of permissible names
    // follows. ADD_FAILURE lets the remaining cases run when one does not throw. Conversion from
    // another enumeration goes by name, so HEX8 is reported as a string and not as a number.
    for (const Case& c : cases) {
        try {
            c.make();
            ADD_FAILURE() << c.what;
        } catch (const omu_ValueErrorException& e) {
            EXPECT_EQ(e.Line(), c.line) << c.what;
            EXPECT_EQ(e.File(), "generated/include/omu_PrimEnum") << c.what;
            EXPECT_EQ(std::string(e.Message().CStr()).rfind(c.start, 0), 0u) << e.Message().CStr();
        }
    }
    // Unlike the constructors, SetValue reports a bad name or value by returning false, and the
    // value held before stays. Names are case-sensitive, so s4r is refused where S4R is known.
    mes_ElemType held(cow_String("S4R"));
    EXPECT_FALSE(held.SetValue("s4r"));
    EXPECT_FALSE(held.SetValue(static_cast<mes_ElemTypeEnm>(199)));
    EXPECT_EQ(held.AsString(), "S4R");
    EXPECT_TRUE(held.SetValue("C3D8R"));
    EXPECT_EQ(held.Get(), mes_ElemType(cow_String("C3D8R")).Get());
}

// One node item is kept through a change of labels, the deletion of the mesh and the loss of its
// owner, to show that it stores no answers of its own.
TEST_F(MesItemTest, NodeMembersFollowTheMeshOfTheTimeOfTheCall) {
    // Labels on every node, then a node appended without one: the labels no longer cover all.
    std::vector<int> all(12);
    // Label 1000 + i can't be confused with the fallback of code + 1: node 4 gives 1004 with the
    // labels in use and 5 without.
    for (int i = 0; i < 12; ++i) all[i] = 1000 + i;
    auto mesh = HexBlock(2, 1, 1);
    static_cast<bme_Mesh&>(*mesh).GetNodeDataToModify().SetUserNodeLabels(all.data(), 12);
    static_cast<bme_Mesh&>(*mesh).GetNodeDataToModify().AppendNode(5, 5, 5);
    PartMesh(std::move(mesh));
    auto node = PartItem<mes_NodeIntObj>(mes_NodeKind, 4);
    EXPECT_EQ(node.TypeString(), "MeshNode");
    EXPECT_EQ(IntOf(node.GetMember("label")), 5);  // labels on some nodes only: code + 1
    EXPECT_EQ(Floats(node.GetMember("coordinates").get()), (std::vector<double>{1, 1, 0}));
    EXPECT_TRUE(dynamic_cast<omu_PrimNone*>(node.GetMember("instanceName").get()));
    // Node 4 at (1, 1, 0) is joined to nodes 1, 3, 5 and 10. The edges to 1 and 10 belong to both
    // hexahedra but are listed once, otherwise there would be six.
    EXPECT_EQ(Codes(Call(node, "getElemEdges").get()).size(), 4u);  // x-, y- edges of both hexes and the z edge

    // Labels on every node are reported.
    auto labelled = HexBlock(2, 1, 1);
    static_cast<bme_Mesh&>(*labelled).GetNodeDataToModify().SetUserNodeLabels(all.data(), 12);
    PartMesh(std::move(labelled));
    EXPECT_EQ(IntOf(node.GetMember("label")), 1004);

    // After the mesh is deleted the node gives nothing; a code past the mesh gives nothing.
    mes_DeleteMesh(m_PartList, 1000);
    // Null stands for no answer. The instanceName below is still None, since a part item has no
    // instance and needs no mesh to say so.
    EXPECT_EQ(node.GetMember("label"), nullptr);
    EXPECT_EQ(node.GetMember("coordinates"), nullptr);
    EXPECT_EQ(Call(node, "getElemEdges"), nullptr);
    EXPECT_TRUE(dynamic_cast<omu_PrimNone*>(node.GetMember("instanceName").get()));
    PartMesh(HexBlock(1, 1, 1));
    // One hexahedron has nodes 0 to 7, so 8 is the first code past the end.
    auto past = PartItem<mes_NodeIntObj>(mes_NodeKind, 8);
    EXPECT_EQ(past.GetMember("label"), nullptr);
    EXPECT_EQ(past.GetMember("coordinates"), nullptr);
    EXPECT_EQ(Call(past, "getElemEdges"), nullptr);
    // Without the owner in the current database nothing answers.
    m_Mdb->SetLiveObject("Part-1", nullptr);
    // Code 4 exists in the block set just before, so the null comes from the missing owner alone.
    EXPECT_EQ(node.GetMember("label"), nullptr);
    EXPECT_EQ(Call(node, "getElemEdges"), nullptr);
}

TEST_F(MesItemTest, InstanceItemsArePlacedAndNamed) {
    auto mesh = HexBlock(1, 1, 1);
    // Node 6 starts at (0, 1, 1). The new coordinates have no exact binary form, so rounding at
    // the wrong precision would show in the comparisons below.
    static_cast<bme_Mesh&>(*mesh).GetNodeDataToModify().SetNodalCoord(6, 1.1f, 1.3f, 0.7f);
    mes_SetMesh(m_AsmList, 5, mesh.release());
    // The mesh keeps its own coordinates; the placement belongs to the evaluated instance and is
    // applied when an item is asked.
    m_AsmList.EvaluatedRep().SetTransform(5, gsl_Matrix::Translation(gsl_Vector(0.1, 10, -0.2)));
    mes_NodeIntObj node(m_AsmOwner, bmg_HitRecord(mes_NodeKind, 5, 6, mes_DefaultSurfType));
    // Full double precision of the transformed single-precision point.
    EXPECT_EQ(Floats(node.GetMember("coordinates").get()),
              (std::vector<double>{double(1.1f) + 0.1, double(1.3f) + 10, double(0.7f) - 0.2}));
    EXPECT_EQ(node.GetMember("instanceName")->AsString(), "'Part-1-1'");
    EXPECT_EQ(node.FullRepr(), "mdb.models['Model-1'].rootAssembly.instances['Part-1-1'].nodes[6]");
    // The sequence path is a slice holding just this item, from its code to code + 1, where
    // FullRepr gives a plain index.
    EXPECT_EQ(node.SequencePath(), "mdb.models['Model-1'].rootAssembly.instances['Part-1-1'].nodes[6:7]");
    mes_ElementIntObj element(m_AsmOwner, bmg_HitRecord(mes_ElementKind, 5, 0, mes_DefaultSurfType));
    // The centroid comes back at single precision.
    const std::vector<double> c = Floats(Call(element, "_getCentroid").get());
    ASSERT_EQ(c.size(), 3u);
    // The sum and the shift are done in double and rounded to float once at the end. By hand, x is
    // 5.1 / 8 + 0.1 = 0.7375. The comparison is exact, so the expected value must be worked out in
    // the same way.
    const double x = (0 + 1 + 1 + 0 + 0 + 1 + 1 + double(1.1f)) / 8 + 0.1;  // node 6 is the last corner
    EXPECT_EQ(c[0], double(float(x)));
    EXPECT_EQ(c[1], double(float((0 + 0 + 1 + 1 + 0 + 0 + 1 + double(1.3f)) / 8 + 10)));
    // The upper corners give 1 + 1 + 1 + 0.7, written as 4 + 0.7 - 1, so z is about 3.7 / 8 - 0.2
    // = 0.2625.
    EXPECT_EQ(c[2], double(float((4 + double(0.7f) - 1) / 8 - 0.2)));
    // The instance mesh deleted: the name still answers from the feature list.
    mes_DeleteMesh(m_AsmList, 5);
    EXPECT_EQ(node.GetMember("coordinates"), nullptr);
    EXPECT_EQ(element.GetMember("label"), nullptr);
    EXPECT_EQ(node.GetMember("instanceName")->AsString(), "'Part-1-1'");
    EXPECT_EQ(element.GetMember("instanceName")->AsString(), "'Part-1-1'");
}

TEST_F(MesItemTest, ScriptPathsOfEveryItemKind) {
    PartMesh(HexBlock(1, 1, 1));
    const std::string part = "mdb.models['Model-1'].parts['Part-1']";
    struct Case {
        int kind;
        std::uint32_t code;
        const char* tail;
    };
    // Edge codes count 32 to an element and 4 to a face, so 21 is edge 1 of face 5 of element 0.
    const Case cases[] = {{mes_NodeKind, 4, ".nodes[4]"},
                          {mes_ElementKind, 0, ".elements[0]"},
                          {mes_FaceKind, 2, ".elemFaces[2]"},
                          {mes_EdgeKind, 21, ".elemEdges[21]"}};
    for (const Case& c : cases) {
        std::unique_ptr<mes_ItemIntObj> item;
        const bmg_HitRecord r(c.kind, 1000, c.code, mes_DefaultSurfType);
        switch (c.kind) {
        case mes_NodeKind: item = std::make_unique<mes_NodeIntObj>(m_PartOwner, r); break;
        case mes_ElementKind: item = std::make_unique<mes_ElementIntObj>(m_PartOwner, r); break;
        case mes_FaceKind: item = std::make_unique<mes_ElemFaceIntObj>(m_PartOwner, r); break;
        default: item = std::make_unique<mes_ElemEdgeIntObj>(m_PartOwner, r);
        }
        EXPECT_EQ(std::string(item->FullRepr().CStr()), part + c.tail);
        // Copy returns a new object that the caller owns. The copy has to keep both the type and
        // the path of the original.
        std::unique_ptr<omu_Primitive> copy(item->Copy());
        EXPECT_EQ(copy->AsRepr(), item->FullRepr());
        EXPECT_EQ(copy->TypeString(), item->TypeString());
    }
    EXPECT_EQ(std::string(PartItem<mes_NodeIntObj>(mes_NodeKind, 4).SequencePath().CStr()), part + ".nodes[4:5]");
    EXPECT_EQ(PartItem<mes_ElementIntObj>(mes_ElementKind, 0).SliceSubscript(), "[0:1]");
    EXPECT_STREQ(mes_ElemEdgeIntObj::TypeName(), "MeshEdge");
    EXPECT_STREQ(mes_ElemFaceIntObj::TypeName(), "MeshFace");
}

// A name may hold quotes, backslashes, line breaks or control characters. In the path it must
// remain one literal that reads back to exactly the same name, with only the fixed tail after it.
TEST_F(MesItemTest, HostileInstanceNamesStayOneStringLiteral) {
    const std::string names[] = {"a'b", "x']\nmdb.models.clear()#", "back\\slash\\'", "q\"]; import os",
                                 "ctl\x01\x1b\r\t", "']+['"};
    const std::string head = "mdb.models['Model-1'].rootAssembly.instances[";
    for (const std::string& name : names) {
        m_AsmList.AddFeature(5)->SetName(name);
        // The assembly has no mesh in this test, so the path is built from the owner, the feature
        // name and the code alone.
        const mes_ElementIntObj element(m_AsmOwner, bmg_HitRecord(mes_ElementKind, 5, 3, mes_DefaultSurfType));
        const std::string path = element.FullRepr().CStr();
        ASSERT_EQ(path.rfind(head, 0), 0u) << path;
        EXPECT_EQ(path.find('\n'), std::string::npos);
        // Reading starts at the opening quote just after the bracket. ReadLiteral moves pos past
        // the closing quote, so whatever is left must be the tail; a literal that ended early
        // would leave part of the name there.
        std::size_t pos = head.size();
        std::string back;
        ASSERT_TRUE(omu_PrimString::ReadLiteral(path, pos, back)) << path;
        EXPECT_EQ(back, name);
        EXPECT_EQ(path.substr(pos), "].elements[3]");
    }
}

TEST_F(MesItemTest, ElementMembersAndMethods) {
    auto mesh = MixedMesh();
    const int labels[2] = {71, 72};
    // Only the class of the two quadrilaterals gets labels. Element 1 then reports 72, while the
    // beam in another class falls back to its code + 1.
    static_cast<bme_Mesh&>(*mesh).GetElementDataToModify().GetClassToModify(0)->SetLabels(labels, 2);
    PartMesh(std::move(mesh));
    auto quad1 = PartItem<mes_ElementIntObj>(mes_ElementKind, 1);
    EXPECT_EQ(IntOf(quad1.GetMember("label")), 72);
    EXPECT_EQ(quad1.GetMember("connectivity")->AsString(), "(1, 2, 5, 4)");
    EXPECT_EQ(quad1.GetMember("type")->AsString(), "S4R");
    auto beam = PartItem<mes_ElementIntObj>(mes_ElementKind, 2);
    EXPECT_EQ(IntOf(beam.GetMember("label")), 3);  // no label table: code + 1
    // A beam has no faces but does exist, so the answer is an empty tuple and not null, which
    // Codes would turn into -2.
    EXPECT_EQ(Codes(Call(beam, "getElemFaces").get()), std::vector<long>{});
    // Each edge of a two-dimensional element once; the shared edge under the first quad's code.
    const std::vector<long> e0 = Codes(Call(PartItem<mes_ElementIntObj>(mes_ElementKind, 0), "getElemEdges").get());
    const std::vector<long> e1 = Codes(Call(quad1, "getElemEdges").get());
    ASSERT_EQ(e0.size(), 4u);
    ASSERT_EQ(e1.size(), 4u);
    const std::set<long> s0(e0.begin(), e0.end()), s1(e1.begin(), e1.end());
    EXPECT_EQ(s0.size(), 4u);
    EXPECT_EQ(s1.size(), 4u);
    // The edge between nodes 1 and 4 must carry the same code whichever quadrilateral is asked.
    // Element 0 owns codes 0 to 31 and element 1 starts at 32, so a code below 32 shows that the
    // first element's is used.
    std::vector<long> shared;
    for (long c : e1)
        if (s0.count(c)) shared.push_back(c);
    ASSERT_EQ(shared.size(), 1u);
    EXPECT_LT(shared[0], 32);  // a code of element 0
    // A collapsed hexahedron averages its six distinct nodes.
    auto collapsed = PartItem<mes_ElementIntObj>(mes_ElementKind, 3);
    // The distinct nodes 0, 1, 4, 3, 6 and 7 sum to (3, 2, 2). Counting the repeated corners would
    // give y = 2 / 8 instead of 2 / 6, so y and z tell the two apart.
    const std::vector<double> c = Floats(Call(collapsed, "_getCentroid").get());
    EXPECT_EQ(c, (std::vector<double>{double(float(3.0 / 6)), double(float(2.0 / 6)), double(float(2.0 / 6))}));
    // A type name outside the enumeration raises; a code past the mesh gives nothing.
    EXPECT_EQ(PartItem<mes_ElementIntObj>(mes_ElementKind, 4).GetMember("type")->AsString(), "C3D8R");
    // The mesh has elements 0 to 4, so 5 is the first code past the end.
    auto past = PartItem<mes_ElementIntObj>(mes_ElementKind, 5);
    for (const char* m : {"label", "connectivity", "type"}) EXPECT_EQ(past.GetMember(m), nullptr) << m;
    for (const char* m : {"_getCentroid", "getElemFaces", "getElemEdges"}) EXPECT_EQ(Call(past, m), nullptr) << m;
}

// A mesh may carry a type name that the enumeration does not know. Asking for the type then raises
// the error of the constructor from a string, where a missing element would give null.
TEST_F(MesItemTest, TypeOfAnUnknownElementTypeRaises) {
    const std::vector<float> xyz = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    PartMesh(tst_GmeMesh(xyz, {{"XTRI3", {0, 1, 2}}}));
    auto element = PartItem<mes_ElementIntObj>(mes_ElementKind, 0);
    try {
        element.GetMember("type");
        FAIL();
    } catch (const omu_ValueErrorException& e) {
        EXPECT_EQ(std::string(e.Message().CStr()).rfind("omu_PrimEnum(const cow_String&) - str not allowed: XTRI3  Permissible: AC1D2", 0), 0u);
    }
}

TEST_F(MesItemTest, FacesAndEdgesLeadToTheirNeighbours) {
    PartMesh(HexBlock(2, 2, 1));  // four hexahedra around the vertical edge through (1, 1)
    // The face of element 0 that lies at x = 1 is shared with element 1.
    int shared = -1, free = -1;
    // The faces are found by the position of their nodes, so the test does not depend on the order
    // in which a hexahedron numbers them. Faces of element 0 have the codes 0 to 5.
    for (int f = 0; f < 6; ++f) {
        auto face = PartItem<mes_ElemFaceIntObj>(mes_FaceKind, static_cast<std::uint32_t>(f));
        // Keeps the tuple alive, as nodes and the items read from it point into it.
        const Prim held = Call(face, "getNodes");
        const auto* nodes = dynamic_cast<const omu_PrimTuple*>(held.get());
        ASSERT_NE(nodes, nullptr);
        ASSERT_EQ(nodes->Size(), 4u);
        bool atX1 = true, atX0 = true;
        for (std::size_t i = 0; i < 4; ++i) {
            auto n = *static_cast<const mes_NodeIntObj*>(nodes->Get(i));
            const double x = Floats(n.GetMember("coordinates").get())[0];
            // Comparing floating-point values with == works because the block has whole-number
            // coordinates, which are exact.
            atX1 = atX1 && x == 1;
            atX0 = atX0 && x == 0;
        }
        if (atX1) shared = f;
        if (atX0) free = f;
    }
    ASSERT_GE(shared, 0);
    ASSERT_GE(free, 0);
    auto sharedFace = PartItem<mes_ElemFaceIntObj>(mes_FaceKind, static_cast<std::uint32_t>(shared));
    EXPECT_EQ(Codes(Call(sharedFace, "getElements").get()), (std::vector<long>{0, 1}));
    auto freeFace = PartItem<mes_ElemFaceIntObj>(mes_FaceKind, static_cast<std::uint32_t>(free));
    EXPECT_EQ(Codes(Call(freeFace, "getElements").get()), (std::vector<long>{0}));
    EXPECT_EQ(IntOf(freeFace.GetMember("label")), 1);
    // Four edges; the edges of the shared face come back under the same codes from element 1.
    const std::vector<long> edges0 = Codes(Call(sharedFace, "getElemEdges").get());
    ASSERT_EQ(edges0.size(), 4u);
    // Eight codes are reserved for the faces of an element, so those of element 1 start at 8. The
    // wanted face is the one that lists element 1 first and 0 second. Edges are compared as sets
    // because the two sides may list them in a different order.
    for (int f = 0; f < 6; ++f) {
        auto face = PartItem<mes_ElemFaceIntObj>(mes_FaceKind, static_cast<std::uint32_t>(8 + f));
        if (Codes(Call(face, "getElements").get()) != std::vector<long>{1, 0}) continue;
        const std::vector<long> edges1 = Codes(Call(face, "getElemEdges").get());
        EXPECT_EQ(std::set<long>(edges1.begin(), edges1.end()), std::set<long>(edges0.begin(), edges0.end()));
    }
    // The vertical edge at (1, 1) belongs to all four hexahedra: own element first.
    int centreSlot = -1;
    // Tries the 32 edge slots of element 3. Slots without an edge give null and are skipped, and
    // the search ends at the first match.
    for (std::uint32_t slot = 0; slot < 32 && centreSlot < 0; ++slot) {
        auto edge = PartItem<mes_ElemEdgeIntObj>(mes_EdgeKind, 3u * 32u + slot);
        const auto nodes = Call(edge, "getNodes");
        if (!nodes) continue;
        const auto* t = static_cast<const omu_PrimTuple*>(nodes.get());
        std::set<long> ids;
        for (std::size_t i = 0; i < t->Size(); ++i) ids.insert(static_cast<const mes_ItemIntObj*>(t->Get(i))->Code());
        // The nodes at (1, 1, 0) and (1, 1, 1) are 1 + 3 = 4 and 4 + 9 = 13. A set is used because
        // either end may come first.
        if (ids == std::set<long>{4, 13}) centreSlot = static_cast<int>(slot);
    }
    ASSERT_GE(centreSlot, 0);
    auto centre = PartItem<mes_ElemEdgeIntObj>(mes_EdgeKind, 3u * 32u + static_cast<unsigned>(centreSlot));
    EXPECT_EQ(Codes(Call(centre, "getElements").get()), (std::vector<long>{3, 0, 1, 2}));
    const std::vector<long> faces = Codes(Call(centre, "getElemFaces").get());
    EXPECT_EQ(faces.size(), 4u);  // four inner faces meet at the edge, each once
    // An inner face lies between two hexahedra, so two elements confirm that no outer face was
    // listed.
    for (long f : faces) EXPECT_EQ(Codes(Call(*std::make_unique<mes_ElemFaceIntObj>(m_PartOwner, bmg_HitRecord(mes_FaceKind, 1000, f, 116)), "getElements").get()).size(), 2u);
    // The side of face 8 x e + 2 is 102, with or without a mesh.
    auto third = PartItem<mes_ElemFaceIntObj>(mes_FaceKind, 8 * 3 + 2);
    // The side follows from the code alone, which is why it is still there after the mesh is
    // deleted, when the label and the methods give null.
    const auto side = third.GetMember("face");
    ASSERT_TRUE(dynamic_cast<const gdy_SurfTypeEnum*>(side.get()));
    EXPECT_EQ(static_cast<const gdy_SurfTypeEnum&>(*side).Get(), 102);
    mes_DeleteMesh(m_PartList, 1000);
    EXPECT_EQ(static_cast<const gdy_SurfTypeEnum&>(*third.GetMember("face")).Get(), 102);
    for (const char* m : {"getElements", "getElemEdges", "getNodes"}) EXPECT_EQ(Call(third, m), nullptr) << m;
    EXPECT_EQ(third.GetMember("label"), nullptr);
}

TEST_F(MesItemTest, FaceOfABeamAndCodesOutsideTheMeshGiveNothing) {
    PartMesh(MixedMesh());
    struct Case {
        int kind;
        std::uint32_t code;
    };
    // A face code is 8 * element + face and an edge code 32 * element + 4 * face + edge. For
    // example 3 * 32 + 4 * 7 = 124 names an edge of a face that element 3 does not have.
    const Case cases[] = {{mes_FaceKind, 2 * 8 + 0},        // beam: dimension 1
                          {mes_FaceKind, 0 * 8 + 7},        // past the shell's faces
                          {mes_FaceKind, 1000000u * 8u},    // past the mesh
                          {mes_EdgeKind, 3u * 32u + 4 * 7}, // face 7 of a hexahedron (it has 6)
                          {mes_EdgeKind, 1000000u * 32u},
                          {mes_EdgeKind, 0 * 32 + 3}};      // shell face 0 has 4 edges: edge 3 exists
    for (const Case& c : cases) {
        const bmg_HitRecord r(c.kind, 1000, c.code, 116);
        std::unique_ptr<mes_ItemIntObj> item;
        if (c.kind == mes_FaceKind)
            item = std::make_unique<mes_ElemFaceIntObj>(m_PartOwner, r);
        else
            item = std::make_unique<mes_ElemEdgeIntObj>(m_PartOwner, r);
        // The shell edge with code 3 is the one entry that must answer; it shows that the nulls of
        // the others come from their codes and not from the setup.
        const bool usable = c.kind == mes_EdgeKind && c.code == 3;
        // The third method depends on the kind: faces are asked for their edges and edges for
        // their faces.
        for (const char* m : {"getElements", "getNodes", c.kind == mes_FaceKind ? "getElemEdges" : "getElemFaces"})
            EXPECT_EQ(Call(*item, m) != nullptr, usable) << c.code << m;
    }
}

}  // namespace CAE_TEST_FILE
