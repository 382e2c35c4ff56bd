// Component bit sets: the model a set takes on and forgets, refusals across models, adding by
// bits, walking and listing order, the closures on the block [0, 10]^3 with its cell, and the
// per-instance sets.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/omu/omu_Varray.h"
#include "coedge_fixture.h"
#include "fixtures/sheet_fixtures.h"
#include "gml/impl/gml_GCBitVect.h"
#include "gml/impl/gml_ScopedGCBitVect.h"

namespace CAE_TEST_FILE {

namespace {

using coedge_test::Components;

// Holds two separate models of the same block, so a test can offer a component of equal shape and
// index that belongs to the wrong model. The counts asserted in SetUp are what the fixed indices
// in the tests rest on; 24 coedges are 6 faces with 4 each.
class BitSets : public ::testing::Test {
protected:
    static void SetUpTestSuite() { coedge_test::Start(); }
    void SetUp() override {
        a = std::make_unique<Components>(coedge_test::Block());
        b = std::make_unique<Components>(coedge_test::Block());
        ASSERT_EQ(a->Cells().size(), 1u);
        ASSERT_EQ(a->Faces().size(), 6u);
        ASSERT_EQ(a->Coedges().size(), 24u);
        ASSERT_EQ(a->Vertices().size(), 8u);
    }
    const gml_GeometricModel* A() const { return &a->Model(); }
    const gml_GeometricModel* B() const { return &b->Model(); }
    std::unique_ptr<Components> a, b;
};

// Collects the components in the order the traversal gives them. First and Next both return false
// at the end, and the same call sets the pointer to null, which is checked here for each walk,
// including one over an empty set.
std::vector<const gml_GeometricComponent*> Walk(const gml_GCBitVect& set) {
    std::vector<const gml_GeometricComponent*> out;
    gml_GCBitVectTrav trav(set);
    const gml_GeometricComponent* gc = nullptr;
    for (bool more = trav.First(gc); more; more = trav.Next(gc)) out.push_back(gc);
    EXPECT_EQ(gc, nullptr);   // the end leaves no component behind
    return out;
}

// Each case is a lambda that receives its own empty set without a model, so no case depends on
// what an earlier one left behind.
TEST_F(BitSets, ModelIsTakenOnRefusedAcrossModelsAndForgotten) {
    const gml_FaceGI* faceA = a->Faces()[0];
    const gml_FaceGI* faceB = b->Faces()[0];
    const gml_VertexGI* vertexA = a->Vertices()[2];
    struct Case {
        const char* what;
        std::function<void(gml_GCBitVect&)> check;
    };
    const Case cases[] = {
        {"a set without model removes nothing; += adopts the other set's model",
         [&](gml_GCBitVect& s) {
             // The set has no model yet, so there is nothing to compare the face with and the
             // removal just reports false.
             EXPECT_FALSE(s.Remove(faceA));
             gml_GCBitVect other;
             ASSERT_TRUE(other.Add(faceA));
             s += other;
             EXPECT_EQ(s.Model(), A());
             EXPECT_TRUE(s.IsMember(faceA));
             EXPECT_TRUE(s.Remove(faceA));
         }},
        {"a face of another model is refused and changes nothing",
         [&](gml_GCBitVect& s) {
             ASSERT_TRUE(s.Add(faceA));
             EXPECT_FALSE(s.Add(faceB));
             // Both faces come first in their models' lists, so a set that compared only kind and
             // index would take faceB for faceA here.
             EXPECT_FALSE(s.IsMember(faceB));
             EXPECT_FALSE(s.Remove(faceB));
             EXPECT_EQ(s.Length(), 1u);
             EXPECT_EQ(s.Model(), A());
             EXPECT_FALSE(s.Add(faceA));   // already a member
         }},
        {"removing the last member forgets the model; any model may follow",
         [&](gml_GCBitVect& s) {
             ASSERT_TRUE(s.Add(faceA));
             ASSERT_TRUE(s.Add(vertexA));
             EXPECT_TRUE(s.Remove(faceA));
             // One member is left, the vertex, so the model must stay; it is dropped only when the
             // count over all kinds reaches zero.
             EXPECT_EQ(s.Model(), A());
             EXPECT_TRUE(s.Remove(vertexA));
             EXPECT_EQ(s.Model(), nullptr);
             EXPECT_TRUE(s.Add(faceB));
             EXPECT_EQ(s.Model(), B());
         }},
        {"&= with a set of another model empties this one",
         [&](gml_GCBitVect& s) {
             ASSERT_TRUE(s.Add(faceA));
             gml_GCBitVect other;
             ASSERT_TRUE(other.Add(faceB));
             s &= other;
             EXPECT_TRUE(s.Empty());
             EXPECT_EQ(s.Model(), nullptr);
             EXPECT_EQ(other.Length(), 1u);
         }},
        {"&= and -= of one model; an emptied set forgets its model",
         [&](gml_GCBitVect& s) {
             gml_GCBitVect other;
             // The comma puts each of the two faces into both sets. The third face goes into s
             // alone, so the intersection has to drop exactly that one: 3 members become 2.
             for (const auto* f : {a->Faces()[0], a->Faces()[1]}) s.Add(f), other.Add(f);
             s.Add(a->Faces()[2]);
             s &= other;
             EXPECT_EQ(s.Length(), 2u);
             EXPECT_FALSE(s.IsMember(a->Faces()[2]));
             gml_GCBitVect ofB;
             ofB.Add(faceB);
             s -= ofB;   // another model: nothing
             EXPECT_EQ(s.Length(), 2u);
             s -= other;
             EXPECT_TRUE(s.Empty());
             EXPECT_EQ(s.Model(), nullptr);
         }},
        {"+= from another model does nothing",
         [&](gml_GCBitVect& s) {
             ASSERT_TRUE(s.Add(faceA));
             gml_GCBitVect other;
             other.Add(faceB);
             s += other;
             EXPECT_EQ(s.Length(), 1u);
             EXPECT_EQ(s.Model(), A());
             gml_GCBitVect none;
             // A set without a model adds nothing and must not clear the model or the members
             // already here.
             s += none;
             EXPECT_EQ(s.Length(), 1u);
         }},
        {"adding by bits ignores bit 0 and bits past the components",
         [&](gml_GCBitVect& s) {
             omi_BlkBitVect bits;
             bits.Set(0);
             bits.Set(7);   // the block has 6 faces
             // Bit numbers are component indices counted from 1, so with 6 faces neither 0 nor 7
             // names one. The call still succeeds and the model is taken on, which leaves a set
             // that is empty yet has a model, unlike one emptied by Remove.
             EXPECT_TRUE(s.Add(A(), FACE_TYPE, bits));
             EXPECT_TRUE(s.Empty());
             EXPECT_EQ(s.Model(), A());
             bits.Set(6);
             // Bits 0 and 7 are still set and still ignored; bit 6 names the last face, so exactly
             // one member is added.
             EXPECT_TRUE(s.Add(A(), FACE_TYPE, bits));
             EXPECT_EQ(s.Length(), 1u);
             EXPECT_TRUE(s.IsMember(a->Model().GetFace(6)));
             // These four calls are refused for another model, no model, no valid kind and a bit
             // set without bits. The length checked after them shows that a refusal leaves the
             // members alone.
             EXPECT_FALSE(s.Add(B(), FACE_TYPE, bits));
             EXPECT_FALSE(s.Add(nullptr, FACE_TYPE, bits));
             EXPECT_FALSE(s.Add(A(), INVALID_COMP_TYPE, bits));
             EXPECT_FALSE(s.Add(A(), FACE_TYPE, omi_BlkBitVect()));
             EXPECT_EQ(s.Length(), 1u);
         }},
        {"Length counts every kind",
         [&](gml_GCBitVect& s) {
             s.Add(a->Cells()[0]);
             s.Add(a->Faces()[3]);
             s.Add(a->Coedges()[5]);
             s.Add(a->Coedges()[6]);
             s.Add(a->Vertices()[1]);
             // One cell, one face, two coedges and one vertex make 5, while NumCoedges counts its
             // own kind only.
             EXPECT_EQ(s.Length(), 5u);
             EXPECT_EQ(s.NumCoedges(), 2);
             EXPECT_FALSE(s.IsMember(nullptr));
             EXPECT_FALSE(s.Add(nullptr));
             EXPECT_FALSE(s.Remove(nullptr));
             gml_GCBitVect copy(s);
             EXPECT_TRUE(copy == s);
             // Clearing the copy must not reach the original, which still has its 5 members below.
             copy.Clear();
             EXPECT_TRUE(copy.Empty());
             EXPECT_EQ(copy.Model(), nullptr);
             EXPECT_EQ(s.Length(), 5u);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gml_GCBitVect s;
        c.check(s);
    }
}

TEST_F(BitSets, ComponentWithoutAnIndexHasNoBit) {
    // An object not yet appended to its model (index 0), then one detached by a regeneration (-1).
    gml_VertexGI* member = a->Vertices()[0];
    coedge_test::BackPointerGuard guard(member->CaxRepresentation());
    // The new vertex stands on the same representation and model as the member, so only its index
    // sets it apart.
    gml_VertexGI fresh(a->Model(), member->CaxRepresentation());
    for (int index : {0, -1}) {
        SCOPED_TRACE(index);
        fresh.SetGCIndex(index);
        gml_GCBitVect set;
        EXPECT_FALSE(set.Add(&fresh));
        EXPECT_EQ(set.Model(), nullptr);   // no model taken on without a member
        // With a model and a real member in place, the refusals below cannot be put down to the
        // set being empty.
        ASSERT_TRUE(set.Add(member));
        EXPECT_FALSE(set.IsMember(&fresh));
        EXPECT_FALSE(set.Remove(&fresh));
        EXPECT_EQ(set.Length(), 1u);
    }
}

// The walk goes up in dimension and the listing goes down; within a kind both go by ascending
// index, whatever the order of adding.
TEST_F(BitSets, WalkGoesVerticesCoedgesFacesCellsAndListingTheOtherWay) {
    const gml_GeometricModel& m = a->Model();
    gml_GCBitVect set;
    EXPECT_TRUE(Walk(set).empty());
    set.Add(m.GetCell(1));
    set.Add(m.GetFace(5));
    set.Add(m.GetVertex(7));
    // Added as cell, face, vertex and walked as vertex, face, cell. With no coedge in the set, the
    // traversal has to step over that empty kind.
    EXPECT_EQ(Walk(set), (std::vector<const gml_GeometricComponent*>{m.GetVertex(7), m.GetFace(5), m.GetCell(1)}));

    set.Add(m.GetFace(2));
    set.Add(m.GetCoedge(20));
    set.Add(m.GetCoedge(3));
    set.Add(m.GetVertex(1));
    // Coedge 20 was added before coedge 3, and face 5 before face 2, yet the lower index comes
    // first in each pair.
    const std::vector<const gml_GeometricComponent*> walked{m.GetVertex(1), m.GetVertex(7), m.GetCoedge(3),
                                                           m.GetCoedge(20), m.GetFace(2), m.GetFace(5),
                                                           m.GetCell(1)};
    EXPECT_EQ(Walk(set), walked);
    gml_GCBitVectTrav trav(set);
    const gml_GeometricComponent* gc = nullptr;
    ASSERT_TRUE(trav.First(gc));
    ASSERT_TRUE(trav.Next(gc));
    // Current reads the position without moving it: after First and one Next that is the second
    // component, vertex 7.
    ASSERT_TRUE(trav.Current(gc));
    EXPECT_EQ(gc, m.GetVertex(7));
    ASSERT_TRUE(trav.First(gc));   // rewinds
    EXPECT_EQ(gc, m.GetVertex(1));

    omu_ObjVarray<gml_GeometricComponent> listed;
    // Face 1 is not in the set, so it would show up in the result if GetGCs appended to the array
    // instead of replacing its contents.
    listed.append(m.GetFace(1));   // emptied first
    set.GetGCs(listed);
    const std::vector<const gml_GeometricComponent*> byKind{m.GetCell(1),    m.GetFace(2),   m.GetFace(5),
                                                           m.GetCoedge(3),  m.GetCoedge(20), m.GetVertex(1),
                                                           m.GetVertex(7)};
    EXPECT_EQ(std::vector<const gml_GeometricComponent*>(listed.begin(), listed.end()), byKind);
    // The array held 7 entries from the listing before; afterwards it holds just the two coedges.
    set.GetCoedges(listed);
    EXPECT_EQ(std::vector<const gml_GeometricComponent*>(listed.begin(), listed.end()),
              (std::vector<const gml_GeometricComponent*>{m.GetCoedge(3), m.GetCoedge(20)}));

    gml_GCBitVect faces;
    // The target starts with a face of the other model. Had it kept that model, the faces of this
    // one would be refused.
    faces.Add(b->Faces()[0]);   // cleared first, and the model taken over
    set.GetGCs(FACE_TYPE, faces);
    EXPECT_EQ(faces.Length(), 2u);
    EXPECT_EQ(faces.Model(), &m);
    gml_GCBitVect all;
    // As a filter INVALID_COMP_TYPE selects every kind, whereas adding by bits refuses it.
    set.GetGCs(INVALID_COMP_TYPE, all);
    EXPECT_TRUE(all == set);
    // The array still holds coedges 3 and 20 from GetCoedges, so the set built from it has 2
    // members.
    const gml_GCBitVect fromArray(listed);
    EXPECT_EQ(fromArray.Length(), 2u);
    EXPECT_TRUE(fromArray.IsMember(m.GetCoedge(20)));
}

// A closure adds the components of one kind that touch the members and leaves the starting members
// in. Its result tells whether that kind grew, which is why the second call on the same set
// returns false.
TEST_F(BitSets, ClosuresOnTheBlockAddTheirKindAndSayWhetherItGrew) {
    const gml_GeometricModel& m = a->Model();
    const gml_CoedgeGI* coedge = a->Coedges()[4];
    struct Case {
        const char* what;
        std::vector<const gml_GeometricComponent*> start;
        std::function<bool(gml_GCBitVect&)> closure;
        int cells, faces, coedges, vertices;   // the set afterwards
    };
    using Closure = std::function<bool(gml_GCBitVect&)>;
    const Closure vertices = [](gml_GCBitVect& s) { return s.AddVertices(); };
    const Closure faces = [](gml_GCBitVect& s) { return s.AddFaces(); };
    const Closure coedges = [](gml_GCBitVect& s) { return s.AddCoedges(); };
    const Closure cells = [](gml_GCBitVect& s) { return s.AddCells(); };
    // The four numbers include the start: a face with its vertices gives 1 face and 4 vertices. At
    // a corner three edges meet, each with two coedges, hence 6 coedges and 3 faces.
    const Case cases[] = {
        {"vertices of the cell", {m.GetCell(1)}, vertices, 1, 0, 0, 8},
        {"vertices of a face", {m.GetFace(1)}, vertices, 0, 1, 0, 4},
        {"vertices of a coedge", {coedge}, vertices, 0, 0, 1, 2},
        {"face of a coedge", {coedge}, faces, 0, 1, 1, 0},
        {"faces at a vertex", {m.GetVertex(1)}, faces, 0, 3, 0, 1},
        {"faces of the cell", {m.GetCell(1)}, faces, 1, 6, 0, 0},
        {"coedges at a vertex", {m.GetVertex(1)}, coedges, 0, 0, 6, 1},
        {"coedges of a face", {m.GetFace(2)}, coedges, 0, 1, 4, 0},
        {"coedges of the cell", {m.GetCell(1)}, coedges, 1, 0, 24, 0},
        {"cell of a face", {m.GetFace(3)}, cells, 1, 1, 0, 0},
        {"cell at a vertex", {m.GetVertex(4)}, cells, 1, 0, 0, 1},
        {"cell of a coedge", {coedge}, cells, 1, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gml_GCBitVect set;
        for (const gml_GeometricComponent* gc : c.start) ASSERT_TRUE(set.Add(gc));
        EXPECT_TRUE(c.closure(set));
        EXPECT_EQ(set.NumCells(), c.cells);
        EXPECT_EQ(set.NumFaces(), c.faces);
        EXPECT_EQ(set.NumCoedges(), c.coedges);
        EXPECT_EQ(set.NumVertices(), c.vertices);
        EXPECT_FALSE(c.closure(set));   // nothing more of its kind the second time
    }
    gml_GCBitVect face;
    face.Add(coedge->GetFacePtr());
    EXPECT_FALSE(face.AddFaces());   // only the face's own kind counts, and it did not grow
    EXPECT_TRUE(face.AddVertices());
    gml_GCBitVect none;
    // While the closures return false, the || chain goes on, so all four are tried on the set
    // without a model.
    EXPECT_FALSE(vertices(none) || faces(none) || coedges(none) || cells(none));
}

// A wire has edges but no faces, so the closures that go through a face find nothing and leave the
// set at its one member. The vertices do not need a face, and the coedge still yields its two
// ends.
TEST_F(BitSets, WireCoedgeHasNoFaceToAdd) {
    Components wire(coedge_test::Wire({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}));
    ASSERT_FALSE(wire.Coedges().empty());
    gml_GCBitVect set;
    ASSERT_TRUE(set.Add(wire.Coedges()[0]));
    EXPECT_FALSE(set.AddFaces());
    EXPECT_EQ(set.Length(), 1u);
    EXPECT_FALSE(set.AddCells());
    EXPECT_TRUE(set.AddVertices());
    EXPECT_EQ(set.NumVertices(), 2);
}

// The highest dimension depends on the model: the block gives its one cell and none of its faces,
// while the sheet has no cell and gives its 2 x 2 = 4 faces.
TEST_F(BitSets, HighestDimensionComponents) {
    gml_GCBitVect set;
    EXPECT_FALSE(set.AddMaxDimGCs(nullptr));
    EXPECT_TRUE(set.AddMaxDimGCs(A()));
    EXPECT_EQ(set.Length(), 1u);
    EXPECT_TRUE(set.IsMember(a->Cells()[0]));
    EXPECT_FALSE(set.AddMaxDimGCs(A()));   // nothing new
    // The set already belongs to the first block, so the other block's cell is refused.
    EXPECT_FALSE(set.AddMaxDimGCs(B()));
    Components sheet(kernel_fixtures::make_square_sheet(2, 2));
    gml_GCBitVect faces;
    EXPECT_TRUE(faces.AddMaxDimGCs(&sheet.Model()));
    EXPECT_EQ(faces.NumFaces(), 4);
    EXPECT_EQ(faces.Length(), 4u);
}

// Each instance id has a set of its own, so one container can hold sets of different models: id 7
// refers to the first block, id 2 to the second.
TEST_F(BitSets, ScopedSetsByInstanceId) {
    gml_ScopedGCBitVect scoped;
    scoped[7].Add(a->Faces()[0]);
    scoped[2].Add(b->Vertices()[0]);
    scoped[2].Add(b->Vertices()[1]);
    // The ids come out in ascending order although 7 was used first. Writing through [] makes an
    // entry on first use, while GetGCs only looks one up and gives null for id 3.
    cow_List<unsigned> ids = scoped.Ids();
    ASSERT_EQ(ids.Size(), 2);
    EXPECT_EQ(ids[0], 2u);
    EXPECT_EQ(ids[1], 7u);
    ASSERT_NE(scoped.GetGCs(2), nullptr);
    EXPECT_EQ(scoped.GetGCs(2)->Model(), B());
    EXPECT_EQ(scoped.GetGCs(2)->Length(), 2u);
    EXPECT_EQ(scoped.GetGCs(3), nullptr);
    gml_ScopedGCBitVect copy = scoped;
    copy[7].Add(a->Faces()[1]);   // the copy writes storage of its own
    EXPECT_EQ(copy.GetGCs(7)->Length(), 2u);
    EXPECT_EQ(scoped.GetGCs(7)->Length(), 1u);
}

}  // namespace

}  // namespace CAE_TEST_FILE
