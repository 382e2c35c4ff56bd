// Mesh surfaces follow elements that a rebuilt mesh lists in another node order; mesh properties
// keep their type, level and set ids through the database.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "app/bas/bas_Mdb.h"
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_MetadataRegistrar.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/omi/omi_Singleton.h"
#include "app/shp/shp_Topology.h"
#include "gme/impl/gme_MeshStackingTool.h"
#include "gme/impl/gme_RegenerationData.h"
#include "rgn/ftr/impl/rgnF_MeshProperty.h"
#include "rgn/ftr/impl/rgnF_MeshSidedSet.h"
#include "rgn_mesh_lists.h"
#include "rgn_test_support.h"

namespace CAE_TEST_FILE {

namespace {

using rgn_test::Flat;
using rgn_test::Member;

// A one-element mesh is placed under instance 1000, a surface is built on its faces or edges, and
// the element is then rebuilt with its nodes turned. UpdateSurfaceOrientation gets the rebuilt
// mesh and a gme_RegenerationData snapshot of the old one, and must rename the members so that
// they still mean the same nodes. The snapshot has to be built before the part's mesh is replaced.
// Members are a flat list of four integers each: kind, instance, index, side. The last test takes
// a mesh property and a surface through saving, loading, regeneration and copying.
constexpr int F = bme_ELEMENT_FACE, D = bme_ELEMENT_EDGE;

// The corner nodes of a face of element 0, as a set (order does not name a side).
std::set<int> FaceNodes(const bme_Mesh& mesh, unsigned face) {
    const bme_ElementClass* cls = mesh.GetElementData().GetClass(0);
    int nodes[shp_Topology::kMaxNodes];
    // FaceConnectivity fills the buffer and returns how many nodes it wrote. The set below takes
    // the first min(n, corners) of them, so it relies on the corners being listed ahead of other
    // nodes. For a C3D8 face that is four nodes.
    const int n = cls->GetShape()->FaceConnectivity(cls->GetElemConnectivity(0), static_cast<int>(face), nodes);
    const int corners = cls->GetShape()->NumFaceCorners(static_cast<int>(face));
    return std::set<int>(nodes, nodes + std::min(n, corners));
}

class MeshSurfaceTest : public ::testing::Test {
protected:
    // One element of the type as the part's mesh; answers its snapshot.
    gme_Mesh* Single(const char* type) { return m.SetMesh(1000, *mesh_grids::SingleElement(type)); }
    // Rebuilds the part's element 0 with its nodes in the order the reorientation gives.
    gme_Mesh* Rebuilt(const gme_Mesh& old, unsigned t, bool reversal) {
        // Installs the mesh that was passed in under instance 1000 again, then edits the installed
        // one. The returned pointer is the one to read from here on; the tests do not go back to
        // the old mesh after this call.
        gme_Mesh* mesh = m.SetMesh(1000, old);
        bme_ElementClass* cls = mesh->GetElementDataToModify().GetClassToModify(0);
        const unsigned n = cls->NumNodesPerElem();
        // The tool reads one row and writes another, so it needs two buffers. The second starts as
        // a copy of the first, which leaves the original node in place wherever the tool writes
        // nothing.
        std::vector<int> row(cls->GetElemConnectivity(0), cls->GetElemConnectivity(0) + n), turned(row);
        gme_MeshStackingTool::GetReorientedElemConnectivity(t, false, row.data(), n, cls->GetShape()->Primitive(),
                                                            turned.data(), reversal);
        std::copy(turned.begin(), turned.end(), cls->GetElemConnectivityToModify(0));
        return mesh;
    }
    // The new surface is handed to the feature list and the returned base pointer is cast back.
    // Nothing here frees it: the looping tests remove it by id through m.list->Delete.
    rgnF_MeshSidedSet* Surface(std::initializer_list<Member> members) {
        return static_cast<rgnF_MeshSidedSet*>(
            m.list->Insert(new rgnF_MeshSidedSet(m.list.get(), "Skin", Flat(members), 0, 3)));
    }
    // Holds both the feature list and the meshes by instance. googletest builds a new fixture
    // object for each test, so no mesh or surface passes from one test to another.
    rgn_test::MeshList m;
};

// Runs turns 1 to 5 over all six faces, thirty combinations, each with a newly set element and
// surface. It compares node sets and not expected face numbers, so it does not repeat the tool's
// numbering table. If the nodes of face 3 came to lie on face 5, the member {F, 1000, 3, 103}
// would have to become {F, 1000, 5, 105}.
TEST_F(MeshSurfaceTest, AFaceOfATurnedHexahedronStillNamesTheSameNodes) {
    for (unsigned t = 1; t < 6; ++t) {
        for (unsigned face = 0; face < 6; ++face) {
            SCOPED_TRACE(testing::Message() << "turn " << t << " face " << face);
            gme_Mesh* old = Single("C3D8");
            const std::set<int> before = FaceNodes(*old, face);
            rgnF_MeshSidedSet* s = Surface({{F, 1000, static_cast<int>(face), 100 + static_cast<int>(face)}});
            EXPECT_TRUE(s->IsSurfaceRegion());
            EXPECT_EQ(s->SetTypeBits() & rgnF_SURFACE, rgnF_SURFACE);
            // Must come before Rebuilt, because the surface can only work out the turn by
            // comparing the old node order kept here with the new mesh.
            const gme_RegenerationData data(*old);
            gme_Mesh* mesh = Rebuilt(*old, t, false);
            s->UpdateSurfaceOrientation(1000, mesh, &data, false);
            // Position 2 of a member is its face index and position 3 its side number. On a
            // one-sided member both must move together, the side staying at 100 plus the face.
            const int w = s->Members()[2];
            EXPECT_EQ(s->Members()[3], 100 + w);
            EXPECT_EQ(FaceNodes(*mesh, static_cast<unsigned>(w)), before);
            // The next pass inserts another surface called "Skin", so this one leaves the list
            // first.
            m.list->Delete(s->GetID());
        }
    }
}

TEST_F(MeshSurfaceTest, MembersThatNeedNoTurnOrCannotBeTurnedStay) {
    // Each row gives one reason to leave a member alone: nothing turned, a reversed triangle whose
    // reversal the caller does not announce, and a member of instance 7 while instance 1000 is
    // updated.
    struct Case {
        const char* what;
        const char* type;
        unsigned turn;      // the rebuilt element's reorientation (0 for hexahedra: unchanged)
        bool rebuild;
        bool reversal;
        std::vector<int> members;
    } cases[] = {
        {"an unchanged hexahedron", "C3D8", 0, false, false, Flat({{F, 1000, 3, 103}})},
        {"a triangle without the reversal flag", "S3", 0, true, false, Flat({{D, 1000, 1, 101}})},
        {"a member of another instance", "C3D8", 2, true, false, Flat({{F, 7, 3, 103}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gme_Mesh* old = Single(c.type);
        auto* s = static_cast<rgnF_MeshSidedSet*>(
            m.list->Insert(new rgnF_MeshSidedSet(m.list.get(), "Skin", c.members, 0, 3)));
        const std::vector<int> before = s->Members();
        // Equal members alone would not show whether the surface was rewritten with the same
        // values. An unchanged geometry stamp shows that the update did not mark it as modified.
        const double stamp = s->GetTimeStamp(ftr_TS_GEOMETRY);
        const gme_RegenerationData data(*old);
        // Rebuilt gets true for its reversal while the update gets the row's false. The S3 element
        // therefore does come back in another order at turn 0, yet its edge member must stay
        // because the flag is off.
        gme_Mesh* mesh = c.rebuild ? Rebuilt(*old, c.turn, true) : old;
        s->UpdateSurfaceOrientation(1000, mesh, &data, c.reversal);
        EXPECT_EQ(s->Members(), before);
        EXPECT_EQ(s->GetTimeStamp(ftr_TS_GEOMETRY), stamp);
        // A null mesh is accepted and leaves the members as they are.
        s->UpdateSurfaceOrientation(1000, nullptr, &data, c.reversal);
        EXPECT_EQ(s->Members(), before);
        m.list->Delete(s->GetID());
    }
}

// An element of more nodes than the largest one the stacking tool turns (20) is passed over, even
// when it comes back turned as that tool turns elements.
TEST_F(MeshSurfaceTest, AnElementOfMoreThanTwentyNodesIsPassedOver) {
    gme_Mesh* old = Single("C3D8");
    bme_ElementClass* cls = old->GetElementDataToModify().GetClassToModify(0);
    // A class of 27 nodes per element over the hexahedron's shape (resizing lets go of it).
    const shp_Topology* hexahedron = cls->GetShape();
    // The shape pointer is fetched before this call because resizing drops it; SetShape then puts
    // the same shape back. The result has a hexahedron's faces but 27 nodes per element.
    cls->ResetConnectArraySz(27);
    cls->SetShape(hexahedron);
    int* row = cls->GetElemConnectivityToModify(0);
    // Fills the added places by repeating 0 to 7: row[8] is 0, row[15] is 7 and row[26] is 2. No
    // further nodes have to exist in the mesh.
    for (int k = 8; k < 27; ++k) row[k] = k % 8;
    rgnF_MeshSidedSet* s = Surface({{F, 1000, 3, 103}, {D, 1000, 4 * 2 + 1, 101}});
    const std::vector<int> before = s->Members();
    const double stamp = s->GetTimeStamp(ftr_TS_GEOMETRY);
    const gme_RegenerationData data(*old);
    // Confirms that the snapshot sees the enlarged element. With 8 nodes here the surface would be
    // free to follow the turn and the test would check something else.
    ASSERT_EQ(data.NumNodesInElem(0), 27u);

    gme_Mesh* mesh = m.SetMesh(1000, *old);
    ASSERT_EQ(mesh->GetElementData().GetClass(0)->GetShape(), hexahedron);
    // The whole row as the stacking tool turns it: a turn the surface would follow, were the
    // element smaller.
    int* rebuilt = mesh->GetElementDataToModify().GetClassToModify(0)->GetElemConnectivityToModify(0);
    // Keeps the unturned row apart, since the mesh's own row is overwritten further down. Each
    // attempt in the loop starts from this copy, so turns do not add up.
    const std::vector<int> first(rebuilt, rebuilt + 27);
    std::vector<int> turned(first);
    // Stops at the first turn from 1 to 5 that changes the row; which one it is does not matter.
    for (unsigned t = 1; t < 6 && turned == first; ++t)
        gme_MeshStackingTool::GetReorientedElemConnectivity(t, false, first.data(), 27, shp_HEX8, turned.data(), false);
    // If no turn had changed the row, the members would stay for the ordinary reason that nothing
    // moved, and the checks below would prove nothing about the node limit.
    ASSERT_NE(turned, first);
    std::copy(turned.begin(), turned.end(), rebuilt);
    s->UpdateSurfaceOrientation(1000, mesh, &data, false);
    EXPECT_EQ(s->Members(), before);
    EXPECT_EQ(s->GetTimeStamp(ftr_TS_GEOMETRY), stamp);
}

// For a two-sided member the index stays 0 and the side number alone tells the two sides apart.
// Both sides are put in one surface, so a single update has to handle each member by itself.
TEST_F(MeshSurfaceTest, ATwoSidedMemberKeepsFaceZeroAndTakesItsSideFromTheTurn) {
    gme_Mesh* old = Single("C3D8");
    rgnF_MeshSidedSet* s = Surface({{F, 1000, 0, 107}, {F, 1000, 0, 106}});
    const gme_RegenerationData data(*old);
    gme_Mesh* mesh = Rebuilt(*old, 1, false);
    s->UpdateSurfaceOrientation(1000, mesh, &data, false);
    for (int member = 0; member < 2; ++member) {
        SCOPED_TRACE(member);
        const unsigned local = member == 0 ? 0u : 1u;   // 107 names local 0, 106 local 1
        // Asks the tool directly which side turn 1 leads to, then converts the answer to a side
        // number. A result of 0 means 107 is expected and a result of 1 means 106.
        const unsigned w = gme_MeshStackingTool::GetReorientedFaceId(1, local, shp_HEX8, false, true);
        // Members are four integers long, so the index is at 2 for the first member and 6 for the
        // second, with the sides at 3 and 7.
        EXPECT_EQ(s->Members()[static_cast<std::size_t>(member) * 4 + 2], 0);
        EXPECT_EQ(s->Members()[static_cast<std::size_t>(member) * 4 + 3],
                  rgnF_MeshSidedSet::SideFromLocalNumber(static_cast<int>(w), true));
    }
    // The two-sided values run downwards, 107 minus the local number, while the one-sided value
    // checked below runs upwards, 104 minus 100 giving 4. The flag chooses between the two rules,
    // so both directions of conversion need the same flag.
    EXPECT_EQ(rgnF_MeshSidedSet::SideFromLocalNumber(1, true), 106);
    EXPECT_EQ(rgnF_MeshSidedSet::SideFromLocalNumber(0, true), 107);
    EXPECT_EQ(rgnF_MeshSidedSet::LocalNumberFromSide(106, true), 1);
    EXPECT_EQ(rgnF_MeshSidedSet::LocalNumberFromSide(104, false), 4);
}

// A mesh control of the tests: what it applies is not the base's concern.
class tst_MeshProp : public rgnF_MeshProperty {
public:
    using rgnF_MeshProperty::rgnF_MeshProperty;
    // Mirrors DBWrite: the base part is read through a visitor of its own made from v, while the
    // identity comes from v itself. Keeping that identity lets a loaded object be written again
    // under the same uid.
    explicit tst_MeshProp(const cls_ReadVisitor& v) : rgnF_MeshProperty(cls_ReadVisitor(v)), m_Uid(v.GetUid()) {}
    bool ApplyProperty(ftr_FeatureList*) override { return true; }
    std::uint32_t DynTypeId() const override { return TypeId(); }
    void DBWrite(const cls_WriteVisitor& v) const override {
        // When StartWrite declines, the method leaves at once and the base part is not written
        // either. Otherwise this class's record is started first and the base's record is nested
        // in it.
        if (!v.StartWrite(TypeId(), m_Uid)) return;
        cls_WriteVisitor base(v, rgnF_MeshProperty::TypeId());
        rgnF_MeshProperty::DBWrite(base);
    }
    // The upper half, 0x7F31, is 32561, whereas the region module's ids have 599 there, so this
    // class cannot be counted among the module's own.
    static constexpr std::uint32_t TypeId() { return 0x7F310094u; }
    static void Build(cls_ClassRegistrar& r) {
        r.AddClassMD(new cls_TypeAdapter<tst_MeshProp>("tst_MeshProp", 800u, rgnF_MeshProperty::TypeId()));
    }

private:
    cls_Uid m_Uid;
};

TEST_F(MeshSurfaceTest, MeshPropertiesAndSurfacesThroughTheDatabaseAndCopy) {
    // Has to run before the first save or load, since the database finds the class to build by its
    // registered type id.
    omi_Singleton<cls_MetadataRegistrar>::Instance().initClassMetadata(&tst_MeshProp::Build, 3);
    Single("C3D8");
    const unsigned gone = m.AddInstance();
    // The checks after loading show where the arguments go: {5, 9} are the set ids, 3u the
    // property type and 2u the dominance level. The second member lies on an instance that has no
    // mesh.
    auto* prop = static_cast<tst_MeshProp*>(m.list->Insert(new tst_MeshProp(
        m.list.get(), "Ctl", Flat({{F, 1000, 2, 102}, {F, static_cast<int>(gone), 4, 104}}), {5, 9}, 1, 3u, 2u, 3)));
    rgnF_MeshSidedSet* surface = Surface({{F, 1000, 5, 105}});
    const std::string path = rgn_test::DbPath("meshprop");
    bas_Mdb::Create(path)->Save({{"p", [&](const cls_WriteVisitor& v) { prop->DBWrite(v); }},
                                 {"s", [&](const cls_WriteVisitor& v) { surface->DBWrite(v); }}});
    auto mdb = bas_Mdb::Open(path);
    std::unique_ptr<tst_MeshProp> back(mdb->LoadRoot<tst_MeshProp>("p"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Members(), prop->Members());
    EXPECT_EQ(back->SetIds(), (std::vector<int>{5, 9}));
    EXPECT_EQ(back->PropertyType(), 3u);
    EXPECT_EQ(back->DominanceLevel(), 2u);
    std::unique_ptr<rgnF_MeshSidedSet> skin(mdb->LoadRoot<rgnF_MeshSidedSet>("s"));
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(skin->Members(), surface->Members());
    EXPECT_EQ(skin->IdMapSuffix(), "!!Surface!!");
    std::filesystem::remove(path);

    // The property keeps even the member whose mesh is gone (the instance has none).
    m.SetGrid(1000, mesh_grids::Cell::kHex, 1, 1, 1);
    EXPECT_TRUE(prop->Regenerate(m.list.get(), false));
    EXPECT_EQ(prop->GetNumEntities(), 2);

    // Its regeneration does not test the members: one whose element the rebuilt mesh lost is
    // still written, where a plain mesh set with the same members loses it when written.
    m.SetGrid(1000, mesh_grids::Cell::kHex, 2, 1, 1);
    const std::vector<int> members = Flat({{bme_ELEMENT, 1000, 1, 116}, {F, 1000, 2, 102}});
    auto* kept = static_cast<tst_MeshProp*>(
        m.list->Insert(new tst_MeshProp(m.list.get(), "Kept", members, {}, 1, 3u, 2u, 3)));
    auto* plain = static_cast<rgnF_MeshSet*>(m.list->Insert(new rgnF_MeshSet(m.list.get(), "Plain", members, 1, 3)));
    m.SetGrid(1000, mesh_grids::Cell::kHex, 1, 1, 1);
    EXPECT_TRUE(kept->Regenerate(m.list.get(), false));
    EXPECT_TRUE(plain->Regenerate(m.list.get(), false));
    const std::string again = rgn_test::DbPath("meshprop2");
    bas_Mdb::Create(again)->Save({{"k", [&](const cls_WriteVisitor& v) { kept->DBWrite(v); }},
                                  {"p", [&](const cls_WriteVisitor& v) { plain->DBWrite(v); }}});
    {
        auto stored = bas_Mdb::Open(again);
        // The temporary unique_ptr lives until the comparison is finished, so the members can be
        // read straight from the loaded object.
        EXPECT_EQ(std::unique_ptr<tst_MeshProp>(stored->LoadRoot<tst_MeshProp>("k"))->Members(), members);
        EXPECT_EQ(std::unique_ptr<rgnF_MeshSet>(stored->LoadRoot<rgnF_MeshSet>("p"))->Members(),
                  Flat({{F, 1000, 2, 102}}));
    }
    std::filesystem::remove(again);

    std::unique_ptr<ftr_Feature> copy(prop->Copy());
    // Copying the property gives a plain mesh set and not a tst_MeshProp, so the cast below must
    // go to rgnF_MeshSet. A surface, by contrast, copies to its own class.
    EXPECT_EQ(copy->DynTypeId(), rgnF_MeshSet::TypeId());
    EXPECT_EQ(static_cast<rgnF_MeshSet&>(*copy).Members(), prop->Members());
    std::unique_ptr<ftr_Feature> surfaceCopy(surface->Copy());
    EXPECT_EQ(surfaceCopy->DynTypeId(), rgnF_MeshSidedSet::TypeId());
}

}  // namespace

}  // namespace CAE_TEST_FILE
