// The mesh forms by dimension: their stored levels, copies, and the surface operations of the
// two-dimensional form (element areas, element at a node, orientation against the face).
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "app/bme/bme_ElementClass.h"
#include "app/bme/bme_ElementData.h"
#include "app/mem/mem_Alloc.h"
#include "cae/impl/CAE_Module.h"
#include "fixtures/vtp_models.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "msh/impl/msh_DiscreteCoedge.h"
#include "msh/impl/msh_DiscreteCoedgeArray.h"
#include "msh/impl/msh_DiscreteVertex.h"
#include "msh/impl/msh_DiscreteVertexArray.h"
#include "msh/impl/msh_Mesh0D.h"
#include "msh/impl/msh_Mesh1D.h"
#include "msh/impl/msh_Mesh2D.h"
#include "msh/impl/msh_Mesh3D.h"
#include "msh/impl/msh_NodeData.h"
#include "mut/impl/mut_MesException.h"
#include "msh_test_support.h"

namespace CAE_TEST_FILE {

namespace {

using P = std::array<float, 3>;
// One element class in shorthand. `rows` holds the connectivity of the elements end to end,
// `perElement` entries apiece, so {"S3", 3, {4, 5, 2, 1, 4, 2}} is two triangles, (4, 5, 2) and
// (1, 4, 2). Its length has to be a multiple of `perElement`.
struct Class {
    const char* type;
    unsigned perElement;
    std::vector<int> rows;
};

// A node's index is its position in `points`, which is what the rows in `Class` refer to. The
// result is a raw pointer that callers pass straight into a mesh constructor, so no test frees it.
msh_NodeData* NodesAt(const std::vector<P>& points) {
    auto* nodes = new msh_NodeData(static_cast<unsigned>(points.size()), 2.0);
    for (const P& p : points) nodes->Append(p[0], p[1], p[2], INTERNAL);
    return nodes;
}

// Global element numbers run through the classes in the order given: with one quadrilateral
// followed by two triangles, the triangles are elements 1 and 2. An empty list gives element data
// with no class, which the 0D and 3D forms below use.
bme_ElementData* ElementsOf(const std::vector<Class>& classes) {
    std::vector<bme_ElementClass*> made;
    for (const Class& c : classes)
        made.push_back(new bme_ElementClass(c.type, c.perElement, c.rows));
    return new bme_ElementData(static_cast<unsigned>(made.size()), made.data());
}

// The trailing 3 is the space dimension; tests that need another value call SetSpaceDim
// afterwards.
std::unique_ptr<msh_Mesh2D> Surface(const std::vector<P>& points, const std::vector<Class>& classes) {
    return std::make_unique<msh_Mesh2D>(0u, NodesAt(points), ElementsOf(classes), nullptr, 3);
}

// Flattens the connectivity in global element order, taking each row's length from that element's
// own class, so meshes of mixed classes work too. Two meshes compare equal here only by their node
// order; type names and class boundaries are not part of the result.
std::vector<int> Rows(const msh_Mesh& mesh) {
    std::vector<int> rows;
    const bme_ElementData& data = mesh.GetElementData();
    for (unsigned e = 0; e < data.GetNumElems(); ++e) {
        const int* row = data.GetElemConnectivity(e);
        rows.insert(rows.end(), row, row + data.GetElemClass(e)->NumNodesPerElem());
    }
    return rows;
}

// The corners run counter-clockwise seen from +z, so row 0, 1, 2, 3 faces +z and row 0, 3, 2, 1
// faces -z. The orientation tests rely on this order.
const std::vector<P> kUnitSquare = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};

class MshMeshForms : public ::testing::Test {
protected:
    void SetUp() override {
        gme_initialize(m_Counter);  // the mesh record's stored classes
        msh_initialize(m_Counter);
    }
    // Finalizes in the reverse order of SetUp and with the same counter, which has to live as long
    // as the fixture object.
    void TearDown() override {
        msh_finalize(m_Counter);
        gme_finalize(m_Counter);
    }
    int m_Counter = 0;
};

TEST_F(MshMeshForms, ElementAreasInGlobalOrder) {
    // A unit square and a right triangle with legs 1, in two classes.
    auto mesh = Surface({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {5, 0, 2}, {6, 0, 2}, {5, 1, 2}},
                        {{"S4R", 4, {0, 1, 2, 3}}, {"S3", 3, {4, 5, 6}}});
    for (bool squared : {false, true}) {
        // The array belongs to the caller and is released with mem_Free, not delete[].
        double* areas = mesh->GetElemAreas(squared);
        ASSERT_NE(areas, nullptr);
        EXPECT_DOUBLE_EQ(areas[0], 1.0);
        // The flag squares each area: the triangle's 0.5 becomes 0.25. The unit square gives 1
        // both ways, so only the triangle tells the two modes apart.
        EXPECT_DOUBLE_EQ(areas[1], squared ? 0.25 : 0.5);
        mem_Free(areas);
    }
    // A non-rectangular quadrilateral: the two triangles of its first diagonal.
    auto kite = Surface({{0, 0, 0}, {2, 0, 0}, {3, 3, 0}, {0, 1, 0}}, {{"S4R", 4, {0, 1, 2, 3}}});
    double* area = kite->GetElemAreas(false);
    // Triangle (0,0) (2,0) (3,3) has area 3 and triangle (0,0) (3,3) (0,1) has 1.5. Multiplying
    // out the two sides at corner 0 as if this were a parallelogram would give 2 instead.
    EXPECT_DOUBLE_EQ(area[0], 3.0 + 1.5);
    mem_Free(area);
}

TEST_F(MshMeshForms, ElementAtNode) {
    // Node 4 is held by the second class only; node 6 by nothing.
    auto mesh = Surface({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {2, 1, 0}, {9, 9, 9}},
                        {{"S4R", 4, {0, 1, 2, 3}}, {"S3", 3, {4, 5, 2, 1, 4, 2}}});
    // Starts at a value no corner can have, so a call that leaves the output unset is noticed.
    unsigned local = 99;
    // Node 4 is corner 0 of element 1 and also corner 1 of element 2; the lowest element number
    // wins. The return value is the global element index, and `local` is the position within that
    // element's row.
    EXPECT_EQ(mesh->GetElementIDAtNode(4, local), 1u);
    EXPECT_EQ(local, 0u);
    // Node 2 belongs to all three elements, and the search stops at element 0.
    EXPECT_EQ(mesh->GetElementIDAtNode(2, local), 0u);
    EXPECT_EQ(local, 2u);
    EXPECT_EQ(mesh->GetElementIDAtNode(5, local), 1u);
    EXPECT_EQ(local, 1u);
    // Caught by hand because the reason text and the file name are checked, not just the exception
    // type.
    try {
        mesh->GetElementIDAtNode(6, local);
        ADD_FAILURE() << "no throw";
    } catch (const mut_MesException& e) {
        EXPECT_EQ(e.Reason().AsStdString(), "msh_Mesh2D: Failed to locate element at node");
        EXPECT_EQ(e.File(), "msh/impl/msh_Mesh2D");
    }
}

TEST_F(MshMeshForms, OrientationLeftAloneForOtherMeshesAndBadFirstElements) {
    // Every mesh here faces -z and would be turned over if it qualified.
    const std::vector<P> eight = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0},
                                  {0, .5f, 0}, {.5f, 1, 0}, {1, .5f, 0}, {.5f, 0, 0}};
    struct Case {
        const char* what;
        std::vector<P> points;
        Class cls;
    };
    // In the non-convex case the turn at corner 1 is clockwise while the other three are
    // counter-clockwise: (p1 - p0) x (p2 - p1) has z = -1, but the signed area is +1. A test of
    // that one corner would take the element as facing -z and turn the mesh.
    const Case cases[] = {
        {"triangles", kUnitSquare, {"S3", 3, {0, 2, 1}}},
        {"second-order quadrilateral", eight, {"S8R", 8, {0, 1, 2, 3, 4, 5, 6, 7}}},
        {"degenerate first element", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, {"S4R", 4, {0, 1, 2, 3}}},
        {"non-convex first element", {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {-1, 2, 0}}, {"S4R", 4, {0, 1, 2, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto mesh = Surface(c.points, {c.cls});
        const std::vector<int> before = Rows(*mesh);
        // The same arguments do turn a mesh of linear quadrilaterals in
        // CheckAxisDecidesAnXyMeshWithoutTheFace, so unchanged rows here come from the mesh not
        // qualifying, not from the null face.
        mesh->SetConsistentOrientation(nullptr, true);
        EXPECT_EQ(Rows(*mesh), before);
    }
}

TEST_F(MshMeshForms, CheckAxisDecidesAnXyMeshWithoutTheFace) {
    // Facing -z (clockwise seen from +z): inverted, with the edge codes of its discrete coedge.
    auto down = Surface(kUnitSquare, {{"S4R", 4, {0, 3, 2, 1, 0, 3, 2, 1}}});
    auto* coedges = new msh_DiscreteCoedgeArray();
    const unsigned nodes[] = {0, 3};
    const unsigned elements[] = {0};
    // Nodes 0 and 3 are corners 0 and 1 of row 0, 3, 2, 1, which is side 1. Turning the element
    // moves that side, so a code left as it was would point at the wrong one.
    const signed char codes[] = {1};
    coedges->Append(new msh_DiscreteCoedge(nullptr, 2, 1, nodes, elements, codes, true));
    down->SetDcel(coedges);
    down->SetConsistentOrientation(nullptr, true);
    const std::vector<int> rows = Rows(*down);
    EXPECT_NE(rows, (std::vector<int>{0, 3, 2, 1, 0, 3, 2, 1}));
    // Both elements now run counter-clockwise seen from +z: (p1 - p0) x (p2 - p1) points up.
    auto mesh2 = Surface(kUnitSquare, {{"S4R", 4, rows}});
    // Feeding the turned rows to a fresh mesh checks their direction without fixing which corner
    // comes first: if they still faced -z, this call would change them.
    mesh2->SetConsistentOrientation(nullptr, true);
    EXPECT_EQ(Rows(*mesh2), rows);  // facing +z: nothing happens
    const signed char* after = down->Dcel()->GetDiscreteCoedge(0u)->EdgeCodes();
    ASSERT_NE(after, nullptr);
    // The coedge's nodes 0 and 3 are corners 0 and 3 of the turned row: code 4, as evaluated.
    EXPECT_EQ(after[0], 4);
    signed char evaluated = 0;
    // Recomputes the code from the turned connectivity into a buffer with one entry per element of
    // the coedge, as a second opinion on the stored code.
    down->Dcel()->GetDiscreteCoedge(0u)->EvaluateEdgeCodes(down->GetElementData(), &evaluated);
    EXPECT_EQ(after[0], evaluated);

    // Only the flagged element turns with the flag form.
    auto two = Surface(kUnitSquare, {{"S4R", 4, {0, 1, 2, 3, 0, 1, 2, 3}}});
    // One flag per element in global order. InvertOrientation turns whatever is flagged without
    // looking at which way it faces; both elements here start out facing +z.
    const bool flags[] = {false, true};
    two->InvertOrientation(flags);
    const std::vector<int> flagged = Rows(*two);
    EXPECT_EQ(std::vector<int>(flagged.begin(), flagged.begin() + 4), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_NE(std::vector<int>(flagged.begin() + 4, flagged.end()), (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(MshMeshForms, TheFaceNormalDecidesOtherwise) {
    vtp_fixtures::Start();
    std::unique_ptr<gml_GeometricModel> block = vtp_fixtures::ModelOf(vtp_fixtures::BlockBody());
    ASSERT_TRUE(block);
    const gml_FaceGI* top = vtp_fixtures::FaceContaining(*block, gsl_Point(5, 5, 10));
    ASSERT_NE(top, nullptr);
    gsl_Vector normal;
    ASSERT_TRUE(top->EvaluateNormal(normal, gsl_Point(5, 5, 10)));
    // The table below is written in terms of this sign, so the expected results hold whichever way
    // the evaluated normal points along z.
    const float up = normal.GetZ() > 0 ? 1.0f : -1.0f;  // the top face's normal along z
    const std::vector<P> onTop = {{1, 1, 10}, {2, 1, 10}, {2, 2, 10}, {1, 2, 10}};
    struct Case {
        const char* what;
        std::vector<P> points;
        std::vector<int> row;
        bool inverted;
    };
    const std::vector<int> ccw = {0, 1, 2, 3}, cw = {0, 3, 2, 1};
    // In the tilted case with row 0, 1, 2, 3, (0,1,0) x (1,0,1.732) = (1.732, 0, -1), of length 2,
    // so its cosine with +z is -0.5 and it must be turned. The perpendicular rows give a cosine of
    // 0 in both directions and stay, so only a normal truly against the face's triggers the
    // inversion.
    const Case cases[] = {
        {"with the face", onTop, up > 0 ? ccw : cw, false},
        {"against the face", onTop, up > 0 ? cw : ccw, true},
        // In the xz plane: the element's normal is perpendicular to the face's.
        {"perpendicular", {{1, 5, 10}, {2, 5, 10}, {2, 5, 9}, {1, 5, 9}}, ccw, false},
        {"perpendicular, other way", {{1, 5, 10}, {2, 5, 10}, {2, 5, 9}, {1, 5, 9}}, cw, false},
        // Tilted 60 degrees away from the face normal: still against it.
        {"tilted against", {{1, 1, 10}, {1, 2, 10}, {2, 2, 10 + 1.7320508f}, {2, 1, 10 + 1.7320508f}},
         up > 0 ? ccw : cw, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto mesh = Surface(c.points, {{"S4R", 4, c.row}});
        // With the axis check off and a face given, the face normal is what decides, even for the
        // elements lying in a plane of constant z.
        mesh->SetConsistentOrientation(top, false);
        EXPECT_EQ(Rows(*mesh) != c.row, c.inverted);
    }
}

TEST_F(MshMeshForms, CopiesAssignmentAndClones) {
    auto mesh = Surface(kUnitSquare, {{"S4R", 4, {0, 1, 2, 3}}});
    mesh->SetSpaceDim(2);
    msh_Mesh2D copy(*mesh);
    EXPECT_EQ(copy.SpaceDim(), 2);
    EXPECT_EQ(copy.Mesh2DUid(), mesh->Mesh2DUid());
    auto other = Surface({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{"S3", 3, {0, 1, 2}}});
    auto* dvl = new msh_DiscreteVertexArray();
    dvl->Append(new msh_DiscreteVertex(1u, nullptr));
    other->SetDvl(dvl);
    // Assignment brings over the mesh content, including the vertex array, but leaves the target's
    // space dimension alone: `other` has 3 and `copy` keeps its 2. Copy construction, by contrast,
    // takes the dimension along.
    copy = *other;
    EXPECT_EQ(copy.SpaceDim(), 2);
    ASSERT_NE(copy.Dvl(), nullptr);
    EXPECT_EQ(copy.Dvl()->NumDEntities(), 1u);

    // Cloning any form gives a plain msh_Mesh.
    std::unique_ptr<bme_Mesh> clones[] = {
        std::unique_ptr<bme_Mesh>(mesh->Clone()),
        std::unique_ptr<bme_Mesh>(msh_Mesh1D(0u, NodesAt(kUnitSquare), ElementsOf({{"B31", 2, {0, 1}}}), nullptr, 3).Clone()),
        std::unique_ptr<bme_Mesh>(msh_Mesh3D(0u, NodesAt(kUnitSquare), ElementsOf({}), nullptr).Clone()),
        std::unique_ptr<bme_Mesh>(msh_Mesh0D(0u, NodesAt(kUnitSquare), ElementsOf({}), nullptr).Clone()),
    };
    // Compares exact type ids, since a cast to msh_Mesh would also succeed for a derived form. The
    // 1D, 3D and 0D sources were temporaries and are gone by now, so their clones must stand on
    // their own.
    for (const auto& c : clones) EXPECT_EQ(c->DynTypeId(), msh_Mesh::TypeId());
}

TEST_F(MshMeshForms, EachFormStoresItsOwnLevel) {
    struct Form {
        std::unique_ptr<msh_Mesh> mesh;
        std::uint32_t typeId;
        int spaceDim;  // -1: none stored
    };
    auto zero = std::make_unique<msh_Mesh0D>(0u, NodesAt(kUnitSquare), ElementsOf({}), nullptr);
    zero->SetSpaceDim(2);
    auto* own = new msh_DiscreteVertexArray();
    own->Append(new msh_DiscreteVertex(3u, nullptr));
    // The form's own array names node 3 and the general one set below names node 1, so storing one
    // in place of the other would show after reading.
    zero->SetOwnDvl(own);
    auto* shared = new msh_DiscreteVertexArray();
    shared->Append(new msh_DiscreteVertex(1u, nullptr));
    zero->SetDvl(shared);
    Form forms[] = {
        {std::move(zero), msh_Mesh0D::TypeId(), 2},
        {std::make_unique<msh_Mesh1D>(0u, NodesAt(kUnitSquare), ElementsOf({{"B31", 2, {0, 1, 1, 2}}}), nullptr, 1),
         msh_Mesh1D::TypeId(), 1},
        {Surface(kUnitSquare, {{"S4R", 4, {0, 1, 2, 3}}}), msh_Mesh2D::TypeId(), 3},
        {std::make_unique<msh_Mesh3D>(0u, NodesAt(kUnitSquare), ElementsOf({}), nullptr), msh_Mesh3D::TypeId(), -1},
    };
    for (const Form& f : forms) {
        SCOPED_TRACE(f.typeId & 0xFFFFu);
        msh_test::Saved saved = msh_test::Saved::Of(*f.mesh);
        const cls_Record* level = saved.OfType(f.typeId);
        ASSERT_NE(level, nullptr);
        ASSERT_NE(saved.OfType(msh_Mesh::TypeId()), nullptr);
        EXPECT_EQ(level->version, 800u);
        // The 3D form has a level of its own but no spaceDim field in it; the other three must
        // write one.
        EXPECT_EQ(level->Find("spaceDim") != nullptr, f.spaceDim >= 0);
        // Read through the base type: the stored levels alone have to bring back the right derived
        // form.
        std::unique_ptr<msh_Mesh> back(saved.Read<msh_Mesh>());
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->DynTypeId(), f.typeId);
        EXPECT_EQ(Rows(*back), Rows(*f.mesh));
        EXPECT_EQ(back->GetNumNodes(), 4u);
        if (auto* z = dynamic_cast<msh_Mesh0D*>(back.get())) {
            EXPECT_EQ(z->SpaceDim(), 2);
            ASSERT_NE(z->OwnDvl(), nullptr);
            EXPECT_EQ(z->OwnDvl()->GetDiscreteVertex(0u)->NodeIndex(), 3u);
            ASSERT_NE(z->Dvl(), nullptr);
            EXPECT_EQ(z->Dvl()->GetDiscreteVertex(0u)->NodeIndex(), 1u);
            msh_Mesh0D copy(*z);  // a deep copy of its own array
            EXPECT_NE(copy.OwnDvl(), z->OwnDvl());
            EXPECT_EQ(copy.OwnDvl()->GetDiscreteVertex(0u)->NodeIndex(), 3u);
        } else if (auto* one = dynamic_cast<msh_Mesh1D*>(back.get())) {
            EXPECT_EQ(one->SpaceDim(), 1);
        } else if (auto* two = dynamic_cast<msh_Mesh2D*>(back.get())) {
            EXPECT_EQ(two->SpaceDim(), 3);
        }
    }
}

TEST_F(MshMeshForms, AVertexArrayNamingAMissingNodeFailsTheRead) {
    auto zero = std::make_unique<msh_Mesh0D>(0u, NodesAt(kUnitSquare), ElementsOf({}), nullptr);
    auto* own = new msh_DiscreteVertexArray();
    own->Append(new msh_DiscreteVertex(4u, nullptr));  // one past the last node
    zero->SetOwnDvl(own);
    // Setting and saving the array are expected to go through; the node index is checked against
    // the mesh's four nodes only when reading.
    msh_test::Saved saved = msh_test::Saved::Of(*zero);
    // Read hands over ownership, so the delete keeps the expression from leaking should no
    // exception come.
    EXPECT_THROW(delete saved.Read<msh_Mesh0D>(), nex_Exception);
    saved.OfType(msh_Mesh0D::TypeId())->Set("spaceDim", cls_Value::MakeInt(300));
    EXPECT_THROW(delete saved.Read<msh_Mesh0D>(), nex_Exception);
}

}  // namespace

}  // namespace CAE_TEST_FILE
