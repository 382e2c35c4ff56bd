// Mesher edges and vertices: positions and lengths on the node polyline and on the curve, flips,
// copies, shared vertices, and the one release rule of every holder of a mesher edge (creator,
// copies, discrete mesher edges) in every order; the discrete mesher edge's uses, index ranges,
// assignment and stored form.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "app/cls/cls_MemoryRecordSource.h"
#include "app/cls/cls_ReadSession.h"
#include "app/cls/cls_WriteSession.h"
#include "app/mem/mem_Alloc.h"
#include "cae/impl/CAE_Module.h"
#include "msh/impl/msh_DiscreteCoedgeArray.h"
#include "msh/impl/msh_DiscreteMesherEdge.h"
#include "msh/impl/msh_MesherEdge.h"
#include "msh/impl/msh_MesherVertex.h"
#include "msh/impl/msh_PolyCurve.h"
#include "msh_line_coedges.h"
#include "msh_test_support.h"
#include "mut/impl/mut_MesException.h"

namespace CAE_TEST_FILE {

namespace {

using msh_test::LineSet;
using msh_test::ExpectNear;
using msh_test::Reason;
using msh_test::Take;
using D = std::vector<double>;

double* Reals(std::initializer_list<double> v) {
    auto* out = static_cast<double*>(mem_Malloc(sizeof(double) * v.size()));
    std::copy(v.begin(), v.end(), out);
    return out;
}

// An edge on the polyline (0,0,0), (1,0,0), (1,1,0) with parameters 0, 0.5, 1.
class PolylineEdge : public msh_MesherEdge {
public:
    PolylineEdge()
        : msh_MesherEdge(Reals({0, 0, 0, 1, 0, 0, 1, 1, 0}), Reals({0, 0.5, 1}), 3, nullptr, nullptr, true, true) {}
    PolylineEdge(double* nodes, double* params, int n)
        : msh_MesherEdge(nodes, params, n, nullptr, nullptr, true, true) {}
    using msh_MesherEdge::GetLengthUsingEdgePoints;
    using msh_MesherEdge::PositionAtParamUsingEdgePoints;
};

// A root edge that counts the live ones, so that the tests see when it goes.
class CountedEdge : public msh_MesherEdge {
public:
    CountedEdge() { ++live; }
    ~CountedEdge() override { --live; }
    static int live;
};
int CountedEdge::live = 0;

TEST(MshMesherEdge, PositionsOnTheNodePolyline) {
    PolylineEdge e;
    ExpectNear(Take(e.PositionAtParam(-1e-9), 3), {0, 0, 0}, 1e-8);
    ExpectNear(Take(e.PositionAtParam(1 + 1e-9), 3), {1, 1, 0}, 1e-8);
    ExpectNear(Take(e.PositionAtParam(0.75), 3), {1, 0.5, 0});
    EXPECT_EQ(Reason([&] { mem_Free(e.PositionAtParam(-1e-7)); }), "msh_MesherEdge: parameter is out of range");
    EXPECT_EQ(Reason([&] { mem_Free(e.PositionAtParam(1.1)); }), "msh_MesherEdge: parameter is out of range");
    EXPECT_DOUBLE_EQ(e.GetLengthUsingEdgePoints(0, 1), 2.0);
    EXPECT_DOUBLE_EQ(e.GetLengthUsingEdgePoints(0.25, 0.75), 1.0);
    EXPECT_DOUBLE_EQ(e.GetLengthUsingEdgePoints(0, 0), 0.0);
    EXPECT_DOUBLE_EQ(e.Length(0.25, 0.75), 1.0);   // no curve: the polyline
    EXPECT_EQ(Reason([&] { e.Length(0, 1.5); }), "msh_MesherEdge: parameter is out of range");
    // One node: no segment holds any parameter.
    PolylineEdge single(Reals({1, 2, 3}), Reals({0}), 1);
    EXPECT_EQ(Reason([&] { mem_Free(single.PositionAtParamUsingEdgePoints(0)); }),
              "msh_MesherEdge: parameter is out of range");
    EXPECT_EQ(Reason([&] { single.GetLengthUsingEdgePoints(0, 0); }), "msh_MesherEdge: parameter is out of range");
    // Node access outside the nodes is refused.
    double x, y, z, t;
    EXPECT_EQ(Reason([&] { e.GetNode(3, x, y, z, t); }), "msh_MesherEdge: parameter is out of range");
    e.GetNode(1, x, y, z, t);
    EXPECT_EQ(D({x, y, z, t}), D({1, 0, 0, 0.5}));
}

TEST(MshMesherEdge, ASegmentOfNoWidthStandsForItsEndNode) {
    // Coincident parameters at the first two nodes.
    PolylineEdge e(Reals({0, 0, 0, 1, 0, 0, 2, 0, 0}), Reals({0, 0, 1}), 3);
    const D p = Take(e.PositionAtParam(0), 3);
    ExpectNear(p, {1, 0, 0});
    EXPECT_DOUBLE_EQ(e.GetLengthUsingEdgePoints(0, 0.5), 0.5);
    EXPECT_DOUBLE_EQ(e.GetLengthUsingEdgePoints(0, 0), 0.0);
}

TEST(MshMesherEdge, FlipReversesNodesParametersAndVertices) {
    auto* a = new msh_MesherVertex(0, 0, 0);
    auto* b = new msh_MesherVertex(1, 1, 0);
    msh_MesherEdge e(Reals({0, 0, 0, 1, 0, 0, 1, 1, 0}), Reals({0, 0.25, 1}), 3, a, b, true, true);
    e.FlipOrientation();
    EXPECT_EQ(D(e.Nodes(), e.Nodes() + 9), D({1, 1, 0, 1, 0, 0, 0, 0, 0}));
    EXPECT_EQ(D(e.Parameters(), e.Parameters() + 3), D({0, 0.75, 1}));
    EXPECT_FALSE(e.Consistent());
    EXPECT_EQ(e.StartVertex(), b);
    EXPECT_EQ(e.EndVertex(), a);
}

TEST(MshMesherEdge, ACurveBackedEdgeEvaluatesOnTheCurveInItsDirection) {
    LineSet L;
    ASSERT_TRUE(L.Ok());
    const gml_VertexGI *A = L.Vertex(), *B = L.Vertex(), *C = L.Vertex();
    auto* ab = L.X(A, B, 0, 2);
    auto* bc = L.X(B, C, 2, 5);
    msh_PolyCurve pc(*ab);
    pc += *bc;
    // Unseeded: the curve's failure passes through and the vertices keep no use.
    auto* va = new msh_MesherVertex(0, 0, 0);
    EXPECT_EQ(Reason([&] { msh_MesherEdge bad(&pc, va, nullptr, true); }), "msh_PolyCurve: Unseeded edge found");
    EXPECT_EQ(va->UseCount(), 0);
    ab->SeedUniform(2);
    bc->Seed({2, 2.5, 4, 5});
    auto* root = new msh_MesherEdge(&pc, va, nullptr, false);
    ASSERT_EQ(root->NumNodes(), 6);
    EXPECT_EQ(va->UseCount(), 1);
    EXPECT_FALSE(root->MergeFlag());
    ExpectNear(D(root->Parameters(), root->Parameters() + 6), {0, 0.2, 0.4, 0.5, 0.8, 1});
    ExpectNear(D(root->Nodes(), root->Nodes() + 18), {0, 0, 0, 1, 0, 0, 2, 0, 0, 2.5, 0, 0, 4, 0, 0, 5, 0, 0});
    ExpectNear(Take(root->PositionAtParam(0.9), 3), {4.5, 0, 0});
    EXPECT_NEAR(root->Length(0.1, 0.3), 1.0, 1e-9);
    // A flipped copy returns at x what the root returns at 1 - x and measures the same stretch.
    msh_MesherEdge copy(*root);
    copy.FlipOrientation();
    for (double x : {0.0, 0.1, 0.35, 0.5, 0.9, 1.0}) {
        const D f = Take(copy.PositionAtParam(x), 3);
        const D r = Take(root->PositionAtParam(1 - x), 3);
        ExpectNear(f, r);
    }
    EXPECT_NEAR(copy.Length(0.2, 0.6), root->Length(0.4, 0.8), 1e-9);
    // The root flipped itself does the same.
    msh_MesherEdge other(&pc, nullptr, nullptr, true);
    other.FlipOrientation();
    ExpectNear(Take(other.PositionAtParam(0.25), 3), Take(root->PositionAtParam(0.75), 3));
    EXPECT_EQ(Reason([&] { root->Length(0.5, 0.5); }), "msh_PolyCurve: Arguments are not consistent");
    msh_MesherEdge::Release(root);   // the copy still holds it
    EXPECT_EQ(copy.ParentEdge(), root);
    EXPECT_EQ(root->UseCount(), 1);
}

TEST(MshMesherEdge, CopiesHangOnTheRootAndShareVertices) {
    auto* v = new msh_MesherVertex(0, 0, 0);
    auto* w = new msh_MesherVertex(1, 1, 0);
    auto* root = new msh_MesherEdge(Reals({0, 0, 0, 1, 1, 0}), Reals({0, 1}), 2, v, w, true, true);
    auto* first = new msh_MesherEdge(*root);
    first->SetConsistent(false);
    auto* second = new msh_MesherEdge(*first);
    EXPECT_EQ(first->ParentEdge(), root);
    EXPECT_EQ(second->ParentEdge(), root);
    EXPECT_FALSE(second->Consistent());   // a copy of a copy keeps the source's flag
    EXPECT_EQ(root->UseCount(), 3);
    EXPECT_EQ(v->UseCount(), 3);
    EXPECT_TRUE(*second == *root);
    // A source without nodes gives an empty edge that hangs on nothing.
    msh_MesherEdge none;
    none.SetMergeFlag(false);
    msh_MesherEdge emptyCopy(none);
    EXPECT_EQ(emptyCopy.ParentEdge(), nullptr);
    EXPECT_EQ(none.UseCount(), 1);
    EXPECT_FALSE(emptyCopy.MergeFlag());
    // The creator hands its use over; the copies then delete the root once.
    root->RemoveUse();
    delete first;
    EXPECT_EQ(root->UseCount(), 1);
    delete second;   // deletes the root (the sanitizer build checks it goes exactly once)
}

TEST(MshMesherEdge, VerticesAreSharedByUseCount) {
    auto* a = new msh_MesherVertex(0, 0, 0);
    auto* b = new msh_MesherVertex(0, 0, 5);
    EXPECT_TRUE(*a == *b);
    EXPECT_FALSE(*a == msh_MesherVertex(0, 1e-7, 0));
    msh_MesherEdge e(Reals({0, 0, 0, 1, 0, 0}), Reals({0, 1}), 2, a, b, true, true);
    EXPECT_EQ(b->UseCount(), 1);
    // The vertex this edge holds as end becomes its start too: kept, two uses.
    e.SetStartVertex(b);
    EXPECT_EQ(e.StartVertex(), b);
    EXPECT_EQ(b->UseCount(), 2);
    e.SetEndVertex(b);   // already so: nothing
    EXPECT_EQ(b->UseCount(), 2);
    auto* c = new msh_MesherVertex(2, 0, 0);
    e.SetEndVertex(c);
    EXPECT_EQ(b->UseCount(), 1);
    EXPECT_EQ(c->UseCount(), 1);
    // Assignment copies the coordinates, not the uses.
    msh_MesherVertex copy(*c);
    EXPECT_EQ(copy.UseCount(), 0);
    copy = msh_MesherVertex(7, 8, 9);
    EXPECT_EQ(copy.X(), 7);
    EXPECT_EQ(copy.UseCount(), 0);
}

TEST(MshMesherEdge, AssignmentTakesTheOthersPartsAndGivesBackItsOwn) {
    auto* v = new msh_MesherVertex(0, 0, 0);
    auto* root = new CountedEdge();
    root->SetNodes(D({0, 0, 0, 3, 0, 0}).data(), D({0, 1}).data(), 2);
    root->SetStartVertex(v);
    auto* copy = new msh_MesherEdge(*root);
    auto* w = new msh_MesherVertex(5, 0, 0);
    msh_MesherEdge target(Reals({9, 9, 9, 8, 8, 8}), Reals({0, 1}), 2, w, nullptr, true, true);
    target = *copy;
    EXPECT_EQ(target.ParentEdge(), root);
    EXPECT_EQ(root->UseCount(), 3);
    EXPECT_EQ(target.StartVertex(), v);
    EXPECT_EQ(v->UseCount(), 3);
    // An empty edge empties it and gives the root's use back.
    target = msh_MesherEdge();
    EXPECT_EQ(target.NumNodes(), 0);
    EXPECT_EQ(target.ParentEdge(), nullptr);
    EXPECT_EQ(root->UseCount(), 2);
    EXPECT_EQ(v->UseCount(), 2);
    msh_MesherEdge::Release(root);
    EXPECT_EQ(CountedEdge::live, 1);
    delete copy;
    EXPECT_EQ(CountedEdge::live, 0);
}

// Every holder of a root edge gives its use back in every order: the root goes with the last.
TEST(MshMesherEdgeRelease, EveryOrderOfCreatorCopiesAndDiscreteEdges) {
    enum Holder { Creator, CopyOfCopy, OnRootA, OnRootB, OnCopy, CopyCreator, Count };
    std::vector<int> order(Count);
    std::iota(order.begin(), order.end(), 0);
    int orders = 0;
    do {
        auto* v = new msh_MesherVertex(0, 0, 0);
        auto* root = new CountedEdge();
        root->SetNodes(D({0, 0, 0, 1, 0, 0, 2, 0, 0}).data(), D({0, 0.5, 1}).data(), 3);
        root->SetStartVertex(v);
        auto* copy = new msh_MesherEdge(*root);
        auto* copyOfCopy = new msh_MesherEdge(*copy);
        auto* a = new msh_DiscreteMesherEdge(root, 0, 1);
        auto* b = new msh_DiscreteMesherEdge(root, 1, 2);
        auto* c = new msh_DiscreteMesherEdge(copy, 0, 2);
        ASSERT_EQ(root->UseCount(), 5);
        ASSERT_EQ(copy->UseCount(), 2);
        for (std::size_t k = 0; k < order.size(); ++k) {
            switch (order[k]) {
                case Creator: msh_MesherEdge::Release(root); break;
                case CopyOfCopy: delete copyOfCopy; break;
                case OnRootA: delete a; break;
                case OnRootB: delete b; break;
                case OnCopy: delete c; break;
                case CopyCreator: msh_MesherEdge::Release(copy); break;
            }
            const bool last = k + 1 == order.size();
            ASSERT_EQ(CountedEdge::live, last ? 0 : 1) << "order " << orders << " step " << k;
        }
        ++orders;
    } while (std::next_permutation(order.begin(), order.end()));
    EXPECT_EQ(orders, 720);
}

TEST(MshDiscreteMesherEdge, TheLastDiscreteEdgeDeletesTheMesherEdge) {
    auto* e = new CountedEdge();
    {
        auto* first = new msh_DiscreteMesherEdge(e, 0, 3);
        auto* second = new msh_DiscreteMesherEdge(*first);
        EXPECT_EQ(e->UseCount(), 3);
        e->RemoveUse();
        delete first;
        EXPECT_EQ(e->UseCount(), 1);
        EXPECT_EQ(CountedEdge::live, 1);
        delete second;
        EXPECT_EQ(CountedEdge::live, 0);
    }
    // A default one touches no mesher edge.
    auto* plain = new msh_DiscreteMesherEdge();
    EXPECT_EQ(plain->MEdge(), nullptr);
    EXPECT_TRUE(plain->IsBoundary());
    delete plain;
}

TEST(MshDiscreteMesherEdge, FlipIndexRangeMirrorsTheRangeAndTheChain) {
    msh_MesherEdge e;
    const unsigned nodes[] = {4, 5, 6, 7};
    const unsigned elements[] = {10, 11, 12};
    const signed char codes[] = {1, 2, 3};
    msh_DiscreteMesherEdge d(&e, 4, 3, nodes, elements, codes, 2, 5);
    d.FlipIndexRange(11);
    EXPECT_EQ(d.FirstNodeIndex(), 5u);
    EXPECT_EQ(d.LastNodeIndex(), 8u);
    EXPECT_EQ(msh_test::Nodes(d), std::vector<unsigned>({7, 6, 5, 4}));
    EXPECT_EQ(msh_test::Elements(d), std::vector<unsigned>({12, 11, 10}));
    EXPECT_EQ(d.EdgeCodes()[0], 3);
    EXPECT_EQ(d.GCoedge(), nullptr);
}

TEST(MshDiscreteMesherEdge, SetMEdgeAndAssignmentMoveTheUse) {
    auto* e1 = new CountedEdge();
    auto* e2 = new CountedEdge();
    const unsigned n1[] = {1, 2}, el1[] = {7};
    const signed char c1[] = {2};
    const unsigned n2[] = {3, 4, 5}, el2[] = {8, 9};
    const signed char c2[] = {1, 4};
    auto* a = new msh_DiscreteMesherEdge(e1, 2, 1, n1, el1, c1, 0, 1);
    auto* b = new msh_DiscreteMesherEdge(e2, 3, 2, n2, el2, c2, 1, 3);
    a->SetMEdge(e2);
    EXPECT_EQ(e1->UseCount(), 1);
    EXPECT_EQ(e2->UseCount(), 3);
    a->SetMEdge(e1);
    *a = *b;
    EXPECT_EQ(a->MEdge(), e2);
    EXPECT_EQ(e1->UseCount(), 1);
    EXPECT_EQ(e2->UseCount(), 3);
    EXPECT_TRUE(*a == *b);
    EXPECT_EQ(msh_test::Nodes(*a), std::vector<unsigned>({3, 4, 5}));
    EXPECT_EQ(a->EdgeCodes()[1], 4);
    EXPECT_EQ(a->LastNodeIndex(), 3u);
    // The creator of e1 gives back the last use of it.
    msh_MesherEdge::Release(e1);
    EXPECT_EQ(CountedEdge::live, 1);
    // The creator of e2 hands its use over: a and b hold it.
    e2->RemoveUse();
    delete a;
    EXPECT_EQ(e2->UseCount(), 1);
    EXPECT_EQ(CountedEdge::live, 1);
    a = new msh_DiscreteMesherEdge(*b);
    // b moves to another edge: its use of e2 goes back, a holds e2 alone.
    auto* e3 = new CountedEdge();
    b->SetMEdge(e3);
    EXPECT_EQ(e2->UseCount(), 1);
    EXPECT_EQ(e3->UseCount(), 2);
    delete a;   // the last holder of e2
    EXPECT_EQ(CountedEdge::live, 1);
    e3->RemoveUse();
    delete b;
    EXPECT_EQ(CountedEdge::live, 0);
}

TEST(MshDiscreteMesherEdge, StoredAsAPlainDiscreteCoedge) {
    int counter = 0;
    msh_initialize(counter);
    msh_MesherEdge e;
    const unsigned nodes[] = {4, 5, 6};
    const unsigned elements[] = {10, 11};
    const signed char codes[] = {1, 3};
    {
    msh_DiscreteCoedgeArray array;
    array.Append(new msh_DiscreteMesherEdge(&e, 3, 2, nodes, elements, codes, 0, 2));
    EXPECT_EQ(array.GetDiscreteCoedge(0u)->DynTypeId(), msh_DiscreteCoedge::TypeId());
    cls_WriteSession write;
    array.DBWrite(write.RootVisitor("dcel"));
    const cls_Ref root = write.Roots().at(0).ref;
    auto source = std::make_shared<cls_MemoryRecordSource>();
    for (const cls_Record* r : write.Records()) source->Put(std::make_shared<cls_Record>(*r));
    auto session = std::make_shared<cls_ReadSession>(source);
    std::unique_ptr<msh_DiscreteCoedgeArray> back(static_cast<msh_DiscreteCoedgeArray*>(
        session->CreateObject(root, msh_DiscreteCoedgeArray::TypeId(), 0, "dcel")));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->NumDEntities(), 1u);
    const msh_DiscreteCoedge* d = back->GetDiscreteCoedge(0u);
    EXPECT_EQ(dynamic_cast<const msh_DiscreteMesherEdge*>(d), nullptr);
    EXPECT_EQ(msh_test::Nodes(*d), std::vector<unsigned>({4, 5, 6}));
    EXPECT_EQ(msh_test::Elements(*d), std::vector<unsigned>({10, 11}));
    ASSERT_NE(d->EdgeCodes(), nullptr);
    EXPECT_EQ(std::vector<int>({d->EdgeCodes()[0], d->EdgeCodes()[1]}), std::vector<int>({1, 3}));
    EXPECT_TRUE(d->IsBoundary());
    }
    EXPECT_EQ(e.UseCount(), 1);   // the stored edge gave its use back
    msh_finalize(counter);
}

}  // namespace

}  // namespace CAE_TEST_FILE
