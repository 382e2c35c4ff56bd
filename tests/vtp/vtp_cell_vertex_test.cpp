// The virtual cell over the block whose top face is split at x = 3, and the virtual vertex on
// the imprinted plate (its bottom edge three coedges of lengths 2, 3 and 5 joined by a virtual
// coedge).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "aci/impl/aci_caxBackPointer.h"
#include "aci/impl/aci_caxVirtualTopoProp.h"
#include "acm/impl/acm_caxMeshProps.h"
#include "app/mem/mem_Alloc.h"
#include "app/nex/nex_TextException.h"
#include "fixtures/vtp_models.h"
#include "gml/impl/gml_CellGI.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"
#include "vtp/impl/vtp_Cell.h"
#include "vtp/impl/vtp_ChildLinks.h"
#include "vtp/impl/vtp_Coedge.h"
#include "vtp/impl/vtp_Face.h"
#include "vtp/impl/vtp_Messages.h"
#include "vtp/impl/vtp_Vertex.h"
#include "vtp_test_support.h"

namespace CAE_TEST_FILE {

namespace {

using vtp_test_support::Between;
using vtp_test_support::MarkSoft;
using vtp_test_support::Virtuals;
using vtp_fixtures::VertexAt;

// These three read the state that linking changes: the component a kernel entity names now, the
// one recorded as its original, and the link to the child behind a virtual component.
void* Current(const gml_GeometricComponent* gc) { return vtp_fixtures::BackPointerOf(gc); }
void* Original(const gml_GeometricComponent* gc) { return vtp_fixtures::OriginalOf(gc); }
void* Link(const gml_GeometricComponent* gc) { return vtp_fixtures::VirtualChildLinkOf(gc); }
// The array's entries (the array is freed). The count is read by reference: it is set by the
// call that makes the array, evaluated in the same argument list.
template <class T>
std::vector<gml_GeometricComponent*> Entries(T** array, const int& n) {
    // The pointers are copied before the array is freed. A null array is fine as long as n is 0,
    // since the range is then empty.
    std::vector<gml_GeometricComponent*> out(array, array + n);
    if (array) mem_Free(array);
    return out;
}

// Passes when the call throws a nex_TextException carrying the text of the key, a source name that
// contains `file` and a positive line. An exception of another type is not caught here.
template <class F>
void ExpectFailure(F&& call, const char* key, const char* file) {
    try {
        call();
        ADD_FAILURE() << file << ": no exception";
    } catch (const nex_TextException& e) {
        EXPECT_EQ(e.Text().AsStdString(), vtp_MessageText(key).AsStdString());
        EXPECT_NE(std::string(e.File().c_str()).find(file), std::string::npos) << e.File().c_str();
        EXPECT_GT(e.Line(), 0);
    }
}

// Keeps the order of the arguments, which is the order of the chain handed to vtp_Coedge.
vtp_Coedge::ChildList ListOf(std::initializer_list<gml_CoedgeGI*> coedges) {
    vtp_Coedge::ChildList list;
    for (gml_CoedgeGI* c : coedges) list.append(c);
    return list;
}

// --- the virtual cell ----------------------------------------------------------------------------

class SplitBlockCell : public ::testing::Test {
protected:
    // The child's counts are taken before any virtual component exists, so the tests can state
    // what merging and softening change as differences from them.
    void SetUp() override {
        vtp_fixtures::Start();
        model = vtp_fixtures::BlockTopSplit(false);
        ASSERT_TRUE(model);
        child = model->GetCell(1);
        ASSERT_TRUE(child);
        top = vtp_fixtures::FacesInPlaneZ(*model, 10);
        ASSERT_EQ(top.size(), 2u);
        front = vtp_fixtures::FaceContaining(*model, gsl_Point(5, 0, 5));
        ASSERT_TRUE(front);
        base.faces = child->FaceCount();
        base.coedges = child->CoedgeCount();
        base.vertices = child->VertexCount();
        int n = 0;
        // Only the count is wanted here. It comes back through n, and the returned array belongs
        // to the caller, so it is freed at once.
        mem_Free(child->UniqueCoedges(n));
        base.unique = n;
    }
    // Members are destroyed in reverse order of declaration, so the model has to stay above the
    // virtual components that refer to its entities.
    std::unique_ptr<gml_GeometricModel> model;
    gml_CellGI* child = nullptr;
    std::vector<gml_FaceGI*> top;
    gml_FaceGI* front = nullptr;
    // Counts of the bare child: faces, coedges, coedges with one per edge, and vertices.
    struct {
        int faces, coedges, unique, vertices;
    } base{};
    Virtuals virtuals;   // destroyed before the model
};

TEST_F(SplitBlockCell, KindsIdsAndTheChildsBackPointer) {
    // The two pairs share no number, so a mix-up of the own and the parent id, or of first and
    // second, would show.
    child->SetPersId({21, 4});
    child->SetParentPersId({22, 5});
    vtp_Cell* cell = virtuals.Keep(new vtp_Cell(child));
    EXPECT_EQ(cell->Child(), child);
    EXPECT_EQ(cell->CompType(), CELL_TYPE);
    EXPECT_EQ(cell->TypeMask(), 0xC000u);
    EXPECT_EQ(cell->GetGdyType(), 9);
    EXPECT_TRUE(cell->IsVirtual());
    EXPECT_FALSE(cell->IsComposite());
    EXPECT_EQ(cell->DynTypeId(), 0x032A0004u);
    EXPECT_EQ(vtp_Cell::TypeId(), 0x032A0004u);
    EXPECT_EQ(cell->GetPersId().first, 21);
    EXPECT_EQ(cell->GetPersId().second, 4);
    EXPECT_EQ(cell->GetParentPersId().first, 22);
    EXPECT_EQ(cell->GetParentPersId().second, 5);
    EXPECT_EQ(cell->CaxRepresentation().entity, child->CaxRepresentation().entity);
    // The child's entity names the virtual cell, as current and as original, and links the child.
    EXPECT_EQ(Current(child), cell);
    EXPECT_EQ(Original(child), cell);
    EXPECT_EQ(Link(child), child);
    // Geometry runs on the child's entity.
    gsl_Point centroid;
    double volume = 0;
    ASSERT_TRUE(cell->GetMassProp(centroid, volume, 1e-6));
    EXPECT_NEAR(volume, 1000, 1e-6);

    // Release with true gives the entity's current pointer back to the child but turns the link
    // round to name the virtual cell. Claiming reverses both, and forgetting clears the link
    // alone.
    cell->SetOriginalGC(cell, false);
    cell->ReleaseChildren(true);
    EXPECT_EQ(Current(child), child);
    EXPECT_EQ(Link(child), cell);
    cell->ClaimChildren();
    EXPECT_EQ(Current(child), cell);
    EXPECT_EQ(Link(child), child);
    cell->ForgetChildren();
    EXPECT_EQ(Link(child), nullptr);
}

// The cell is made before the merged face and still reports it, so its lists follow the current
// state and not the state at construction. With the block's seven faces, the two halves of the top
// give way to one merged face and six remain.
TEST_F(SplitBlockCell, MergedFacesAreListedOnce) {
    vtp_Cell* cell = virtuals.Keep(new vtp_Cell(child));
    EXPECT_EQ(cell->FaceCount(), base.faces);
    omu_ObjVarray<gml_FaceGI> halves;
    halves.append(top[0]);
    halves.append(top[1]);
    vtp_Face* merged = virtuals.Keep(new vtp_Face(halves));
    int n = 0;
    const std::vector<gml_GeometricComponent*> faces = Entries(cell->Faces(n), n);
    EXPECT_EQ(n, base.faces - 1);
    EXPECT_EQ(cell->FaceCount(), base.faces - 1);
    EXPECT_EQ(std::count(faces.begin(), faces.end(), merged), 1);
    EXPECT_EQ(std::count(faces.begin(), faces.end(), top[0]), 0);
    EXPECT_EQ(std::count(faces.begin(), faces.end(), top[1]), 0);
    // A set drops duplicates, so equal sizes mean that no face is listed twice.
    EXPECT_EQ(std::set<gml_GeometricComponent*>(faces.begin(), faces.end()).size(), faces.size());
}

// Softening one edge with its two vertices takes two coedges, one unique coedge and two vertices
// off the lists. The second half then joins two real coedges and expects one more coedge to go.
TEST_F(SplitBlockCell, SoftEdgesAndVerticesAreLeftOutAndAVirtualCoedgeCountsOnce) {
    vtp_Cell* cell = virtuals.Keep(new vtp_Cell(child));
    EXPECT_EQ(cell->CoedgeCount(), base.coedges);
    const gsl_Point lineFrom(3, 0, 10), lineTo(3, 10, 10);
    gml_CoedgeGI* line = Between(*model, lineFrom, lineTo);
    ASSERT_TRUE(line);
    // The edge and its ends are marked one by one; the cell made above has to notice the marks at
    // its next call.
    MarkSoft(line);
    MarkSoft(VertexAt(*model, lineFrom));
    MarkSoft(VertexAt(*model, lineTo));

    int n = 0;
    std::vector<gml_GeometricComponent*> coedges = Entries(cell->Coedges(n), n);
    EXPECT_EQ(n, base.coedges - 2) << "both coedges of the softened edge go";
    EXPECT_EQ(cell->CoedgeCount(), base.coedges - 2);
    // SameEdge also catches the partner on the other half of the top, which a comparison with
    // `line` alone would miss.
    for (gml_GeometricComponent* c : coedges) EXPECT_FALSE(static_cast<gml_CoedgeGI*>(c)->SameEdge(line)) ;
    EXPECT_EQ(std::count(coedges.begin(), coedges.end(), line), 0);
    std::vector<gml_GeometricComponent*> unique = Entries(cell->UniqueCoedges(n), n);
    EXPECT_EQ(n, base.unique - 1);
    std::vector<gml_GeometricComponent*> vertices = Entries(cell->Vertices(n), n);
    EXPECT_EQ(n, base.vertices - 2);
    EXPECT_EQ(cell->VertexCount(), base.vertices - 2);
    // The two softened vertices are the only ones of this block at x = 3, so the x coordinate is
    // enough to recognise them.
    for (gml_GeometricComponent* v : vertices) {
        gsl_Point p;
        static_cast<gml_VertexGI*>(v)->GetCoords(p);
        EXPECT_FALSE(std::abs(p.X() - 3) < 1e-9) << "a soft vertex listed";
    }

    // The front face's two pieces of the top edge become one virtual coedge: listed once.
    gml_CoedgeGI* left = Between(*model, gsl_Point(0, 0, 10), lineFrom, front);
    // The face is given because each piece of the top edge also has a coedge on the top, and the
    // chain needs the two that lie on the front.
    gml_CoedgeGI* right = Between(*model, lineFrom, gsl_Point(10, 0, 10), front);
    ASSERT_TRUE(left && right);
    vtp_Coedge* chain = virtuals.Keep(new vtp_Coedge(ListOf({left, right})));
    coedges = Entries(cell->Coedges(n), n);
    // Two coedges are gone with the softened edge, and the two front pieces now count as one: 2 +
    // 1 = 3 fewer than the bare child.
    EXPECT_EQ(n, base.coedges - 3);
    EXPECT_EQ(std::count(coedges.begin(), coedges.end(), chain), 1);
    EXPECT_EQ(std::count(coedges.begin(), coedges.end(), left), 0);
    EXPECT_EQ(std::count(coedges.begin(), coedges.end(), right), 0);
    unique = Entries(cell->UniqueCoedges(n), n);
    EXPECT_EQ(std::count(unique.begin(), unique.end(), chain), 1);
}

TEST_F(SplitBlockCell, BadChildOrCopyTargetIsASanityFailure) {
    ExpectFailure([] { vtp_Cell cell(nullptr); }, vtp_kFailedSanityCheck, "vtp_Cell");
    vtp_Cell* cell = virtuals.Keep(new vtp_Cell(child));
    gml_GeometricModel empty;   // no integrator to supply the copied child
    // Clone is expected to throw before it returns. The delete runs only if it does not, so that
    // even a failing test frees the copy.
    ExpectFailure([&] { delete cell->Clone(empty, cax_ENTITY{nullptr}); }, vtp_kFailedSanityCheck, "vtp_Cell");
}

// --- the virtual vertex --------------------------------------------------------------------------

class PlateVertex : public ::testing::Test {
protected:
    void SetUp() override {
        vtp_fixtures::Start();
        // The cached child index is static and shared by the virtual coedges, so it is reset to
        // keep a test independent of those run before it.
        vtp_Coedge::SetCachedChildIndex(0);
        model = vtp_fixtures::ImprintedPlate(true);
        ASSERT_TRUE(model);
        bottom = vtp_fixtures::PlateBottomChain(*model);
        ASSERT_EQ(bottom.size(), 3u);
        // The three real edges that leave the bottom chain at right angles: one at the inner
        // vertex x = 2 and one at either end.
        across = Between(*model, gsl_Point(2, 0, 0), gsl_Point(2, 4, 0));
        leftSide = Between(*model, gsl_Point(0, 0, 0), gsl_Point(0, 4, 0));
        rightSide = Between(*model, gsl_Point(10, 0, 0), gsl_Point(10, 4, 0));
        ASSERT_TRUE(across && leftSide && rightSide);
    }
    // Each call makes a new chain over the same three coedges and hands it to `virtuals`. Call it
    // once per test and keep the result where a single owner of the back pointers matters.
    vtp_Coedge* Chain() { return virtuals.Keep(new vtp_Coedge(ListOf({bottom[0], bottom[1], bottom[2]}))); }
    // Gives null when the model has no vertex at the point, so callers assert the result before
    // using it.
    vtp_Vertex* VirtualAt(const gsl_Point& p) {
        gml_VertexGI* v = VertexAt(*model, p);
        return v ? virtuals.Keep(new vtp_Vertex(v)) : nullptr;
    }

    std::unique_ptr<gml_GeometricModel> model;
    std::vector<gml_CoedgeGI*> bottom;
    gml_CoedgeGI *across = nullptr, *leftSide = nullptr, *rightSide = nullptr;
    Virtuals virtuals;
};

TEST_F(PlateVertex, KindsIdsAndTheChildsBackPointer) {
    gml_VertexGI* child = VertexAt(*model, gsl_Point(2, 0, 0));
    child->SetPersId({31, 6});
    child->SetParentPersId({32, 7});
    vtp_Vertex* v = virtuals.Keep(new vtp_Vertex(child));
    EXPECT_EQ(v->Child(), child);
    EXPECT_EQ(v->CompType(), VERTEX_TYPE);
    EXPECT_EQ(v->TypeMask(), 0u);
    EXPECT_EQ(v->GetGdyType(), 12);
    EXPECT_TRUE(v->IsVirtual());
    EXPECT_FALSE(v->IsComposite());
    EXPECT_EQ(v->DynTypeId(), 0x032A0001u);
    EXPECT_EQ(v->GetPersId().first, 31);
    EXPECT_EQ(v->GetPersId().second, 6);
    EXPECT_EQ(v->GetParentPersId().first, 32);
    EXPECT_EQ(v->GetParentPersId().second, 7);
    EXPECT_EQ(Current(child), v);
    EXPECT_EQ(Original(child), v);
    EXPECT_EQ(Link(child), child);
    gsl_Point p;
    v->GetCoords(p);
    EXPECT_NEAR(p.X(), 2, 1e-12);

    // A child passed over by the integrator keeps its links.
    const int index = child->GetGCIndex();
    // The index is saved and restored because -1 is only a signal here: while it is set, neither
    // release nor forget touches the child.
    child->SetGCIndex(-1);
    v->ReleaseChildren(false);
    v->ForgetChildren();
    EXPECT_EQ(Current(child), v);
    EXPECT_EQ(Link(child), child);
    child->SetGCIndex(index);
    // The same call works once the index is back, which shows that the index alone held it off.
    // Release with false leaves no link at all, unlike release with true, which leaves one to the
    // virtual component.
    v->ReleaseChildren(false);
    EXPECT_EQ(Current(child), child);
    EXPECT_EQ(Link(child), nullptr);
    v->ClaimChildren();
    EXPECT_EQ(Current(child), v);
    EXPECT_EQ(Link(child), child);
}

// The count falls from 3 to 2 when the chain joins the two bottom edges, and to 1 when the
// crossing edge is softened. The virtual vertex is made before both changes, so its circuit is
// worked out at each call.
TEST_F(PlateVertex, CircuitsListAVirtualCoedgeOnceAndLeaveSoftEdgesOut) {
    vtp_Vertex* v = VirtualAt(gsl_Point(2, 0, 0));
    ASSERT_TRUE(v);
    EXPECT_EQ(v->CircuitCount(), 3) << "three real edges meet at the vertex";
    vtp_Coedge* chain = Chain();
    int n = 0;
    std::vector<gml_GeometricComponent*> circuits = Entries(v->CircuitCoedges(n), n);
    ASSERT_EQ(n, 2) << "the two bottom edges are one virtual coedge";
    EXPECT_EQ(std::count(circuits.begin(), circuits.end(), chain), 1);
    // The line x = 2 splits the plate: either of its two coedges stands for it.
    EXPECT_EQ(std::count_if(circuits.begin(), circuits.end(),
                            [&](gml_GeometricComponent* c) {
                                // The test accepts the partner too, because the circuit may name
                                // the edge by the coedge of either face.
                                return c == across || static_cast<gml_CoedgeGI*>(c)->SameEdge(across);
                            }),
              1);
    EXPECT_EQ(v->CircuitCount(), 2);

    MarkSoft(across);
    // Only the chain is left, although it does not end at this vertex: the circuit counts edges
    // that pass through as well.
    circuits = Entries(v->CircuitCoedges(n), n);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(circuits[0], chain);
    EXPECT_EQ(v->CircuitCount(), 1);
}

// The chain has no single child at an inner vertex, as two of its children meet there, so no angle
// can be given. At its ends exactly one child touches the vertex and supplies the direction.
TEST_F(PlateVertex, AngleWithAVirtualCoedgeUsesItsChildAtTheVertex) {
    vtp_Vertex* inner = VirtualAt(gsl_Point(2, 0, 0));
    vtp_Vertex* start = VirtualAt(gsl_Point(0, 0, 0));
    vtp_Vertex* end = VirtualAt(gsl_Point(10, 0, 0));
    ASSERT_TRUE(inner && start && end);
    vtp_Coedge* chain = Chain();
    // Starts at a value that is no valid answer here, so the check for 0 below proves that a
    // refused call still sets the output.
    double angle = 5;
    EXPECT_FALSE(inner->GetAngleBetweenEdges(chain, across, angle)) << "the chain passes through";
    EXPECT_EQ(angle, 0.0);
    EXPECT_FALSE(inner->GetAngleBetweenEdges(across, chain, angle));
    // Real coedges still meet there.
    EXPECT_TRUE(inner->GetAngleBetweenEdges(bottom[0], across, angle));
    EXPECT_NEAR(angle, M_PI / 2, 1e-9);
    // Two pieces that carry on the same straight line give 0 and not pi, so the angle measures the
    // change of direction.
    EXPECT_TRUE(inner->GetAngleBetweenEdges(bottom[0], bottom[1], angle));
    EXPECT_NEAR(angle, 0.0, 1e-9);
    // At the chain's ends its first and last child stand for it.
    EXPECT_TRUE(start->GetAngleBetweenEdges(chain, leftSide, angle));
    EXPECT_NEAR(angle, M_PI / 2, 1e-9);
    EXPECT_TRUE(end->GetAngleBetweenEdges(chain, rightSide, angle));
    EXPECT_NEAR(angle, M_PI / 2, 1e-9);
    // The output is not checked for the last two calls; only the refusal counts.
    EXPECT_FALSE(end->GetAngleBetweenEdges(chain, chain, angle)) << "the same edge";
    EXPECT_FALSE(end->GetAngleBetweenEdges(chain, nullptr, angle));
}

TEST_F(PlateVertex, FacetsAreTheChildsAndOutliveTheVirtualVertex) {
    gml_VertexGI* child = VertexAt(*model, gsl_Point(5, 0, 0));
    cax_DisplayMesh* mesh = child->GetFacets();
    ASSERT_TRUE(mesh);
    // Made without `virtuals`, because the test itself has to delete it and then look at the
    // child.
    auto* v = new vtp_Vertex(child);
    EXPECT_EQ(v->GetFacets(), mesh);
    EXPECT_EQ(v->GetDisplayMesh(), mesh);
    // Release comes before the delete, or the child's entity would go on naming a vertex that no
    // longer exists.
    v->ReleaseChildren(false);
    delete v;
    // The stored mesh is read before GetFacets, so a mesh rebuilt by that call could not hide the
    // loss of the first one.
    EXPECT_EQ(child->GetDisplayMesh(), mesh);
    EXPECT_EQ(child->GetFacets(), mesh) << "still the child's valid mesh";
}

TEST_F(PlateVertex, BadChildOrCopyTargetIsASanityFailure) {
    ExpectFailure([] { vtp_Vertex v(nullptr); }, vtp_kFailedSanityCheck, "vtp_Vertex");
    vtp_Vertex* v = VirtualAt(gsl_Point(5, 0, 0));
    gml_GeometricModel empty;
    // As for the cell, the delete matters only when the expected exception does not come.
    ExpectFailure([&] { delete v->Clone(empty, cax_ENTITY{nullptr}); }, vtp_kFailedSanityCheck, "vtp_Vertex");
}

// A virtual component of one child whose linking work meets a kernel error: construction goes
// on and the bracket's changes are rolled back.
class FailingLink : public vtp_OneChild<gml_VertexGI> {
public:
    explicit FailingLink(gml_VertexGI* child) : vtp_OneChild(child, "module/vtp/impl/test") {
        // The kernel error is raised inside LinkChild's own work and must be caught there. If it
        // escaped, the next line would not run, `linked` would stay false and the constructor
        // would throw.
        LinkChild([] { vtp_fixtures::RaiseKernelError(); });
        linked = true;
    }
    // The test makes no copies, so null is enough.
    gml_GeometricComponent* Clone(gml_GeometricModel&, cax_ENTITY) const override { return nullptr; }
    bool linked = false;
};

TEST_F(PlateVertex, KernelFailureWhileLinkingIsCaughtAndConstructionGoesOn) {
    gml_VertexGI* child = VertexAt(*model, gsl_Point(5, 0, 0));
    // Read before the construction, to be compared with the value after the rollback.
    void* original = Original(child);
    std::unique_ptr<FailingLink> v;
    ASSERT_NO_THROW(v = std::make_unique<FailingLink>(child));
    EXPECT_TRUE(v->linked);
    EXPECT_EQ(v->Child(), child);
    EXPECT_EQ(Link(child), nullptr) << "the failed bracket's link is rolled back";
    EXPECT_EQ(Original(child), original) << "the virtual component is not recorded as the original";
    // Done while v still exists, so that the child's entity is not left naming it afterwards.
    v->ReleaseChildren(false);
}

}  // namespace

}  // namespace CAE_TEST_FILE
