// Association of surface and solid meshes made piecewise (on child coedges, child faces) with
// their parent face or cell. The children are host-model objects that stand for no kernel
// entity and name their parents as originals.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "app/bme/bme_ElementClass.h"
#include "app/bme/bme_ElementData.h"
#include "app/mem/mem_Alloc.h"
#include "cae/impl/CAE_Module.h"
#include "gml/impl/gml_CellGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_Functions.h"
#include "msh/impl/msh_DiscreteCell.h"
#include "msh/impl/msh_DiscreteCellArray.h"
#include "msh/impl/msh_DiscreteCoedge.h"
#include "msh/impl/msh_DiscreteCoedgeArray.h"
#include "msh/impl/msh_DiscreteFace.h"
#include "msh/impl/msh_DiscreteFaceArray.h"
#include "msh/impl/msh_DiscreteVertex.h"
#include "msh/impl/msh_DiscreteVertexArray.h"
#include "msh/impl/msh_Mesh2D.h"
#include "msh/impl/msh_Mesh3D.h"
#include "msh/impl/msh_NodeData.h"
#include "msh_line_coedges.h"
#include "msh_test_support.h"

namespace CAE_TEST_FILE {

namespace {

using msh_test::Elements;
using msh_test::Nodes;
using msh_test::Reason;
using U = std::vector<unsigned>;

// A straight coedge that may name a partner on its edge.
class Coedge : public msh_test::LineCoedge {
public:
    using LineCoedge::LineCoedge;
    bool SameEdge(const gml_GeometricComponent* other) const override { return other && other == m_Partner; }
    gml_CoedgeGI* NextOnEdge() const override { return m_Partner; }
    void SetPartner(Coedge* partner) { m_Partner = partner; }

private:
    Coedge* m_Partner = nullptr;
};

// A face that lists the coedges it is given.
class Face : public gml_FaceGI {
public:
    explicit Face(gml_GeometricModel& model) : gml_FaceGI(model, cax_ENTITY{nullptr}) {}
    gml_CoedgeGI** Coedges(int& count) const override {
        count = static_cast<int>(m_Coedges.size());
        auto** out = static_cast<gml_CoedgeGI**>(mem_Malloc(sizeof(gml_CoedgeGI*) * (m_Coedges.size() + 1)));
        for (std::size_t i = 0; i < m_Coedges.size(); ++i) out[i] = m_Coedges[i];
        return out;
    }
    std::vector<gml_CoedgeGI*> m_Coedges;
};

// The host model and the objects made on it.
class Scene {
public:
    Scene() {
        vtp_fixtures::Start();
        m_Host = vtp_fixtures::ModelOf(vtp_fixtures::BlockBody());
    }
    gml_GeometricModel& Host() { return *m_Host; }
    // A vertex, the child of `parent` when given.
    gml_VertexGI* Vertex(gml_GeometricComponent* parent = nullptr) {
        m_Vertices.push_back(std::make_unique<gml_VertexGI>(*m_Host, cax_ENTITY{nullptr}));
        if (parent) m_Vertices.back()->SetOriginalGC(parent, false);
        return m_Vertices.back().get();
    }
    // The straight coedge from sv at (x0, y0) to ev at (x1, y1), parameter along the chord from 0.
    Coedge* Line(const gml_VertexGI* sv, const gml_VertexGI* ev, double x0, double y0, double x1, double y1,
                 gml_GeometricComponent* parent = nullptr) {
        const double length = std::hypot(x1 - x0, y1 - y0);
        m_Coedges.push_back(
            std::make_unique<Coedge>(*m_Host, sv, ev, gsl_Point(x0, y0, 0), gsl_Point(x1, y1, 0), 0.0, length));
        if (parent) m_Coedges.back()->SetOriginalGC(parent, false);
        return m_Coedges.back().get();
    }
    Face* NewFace(gml_GeometricComponent* parent = nullptr) {
        m_Faces.push_back(std::make_unique<Face>(*m_Host));
        if (parent) m_Faces.back()->SetOriginalGC(parent, false);
        return m_Faces.back().get();
    }
    gml_CellGI* Cell() {
        m_Cells.push_back(std::make_unique<gml_CellGI>(*m_Host, cax_ENTITY{nullptr}));
        return m_Cells.back().get();
    }

private:
    std::unique_ptr<gml_GeometricModel> m_Host;
    std::vector<std::unique_ptr<gml_VertexGI>> m_Vertices;
    std::vector<std::unique_ptr<Coedge>> m_Coedges;
    std::vector<std::unique_ptr<Face>> m_Faces;
    std::vector<std::unique_ptr<gml_CellGI>> m_Cells;
};

// Quadrilaterals (i, j) of an nx x ny grid; node (i, j) = i + (nx + 1) j at (i, j, z).
msh_NodeData* GridNodes(int nx, int ny, float z = 0.0f) {
    auto* nodes = new msh_NodeData(static_cast<unsigned>((nx + 1) * (ny + 1)), 1.5);
    for (int j = 0; j <= ny; ++j)
        for (int i = 0; i <= nx; ++i) nodes->Append(static_cast<float>(i), static_cast<float>(j), z, NOT_KNOWN);
    return nodes;
}

std::unique_ptr<msh_Mesh2D> QuadGrid(int nx, int ny) {
    std::vector<int> rows;
    auto n = [nx](int i, int j) { return i + (nx + 1) * j; };
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) rows.insert(rows.end(), {n(i, j), n(i + 1, j), n(i + 1, j + 1), n(i, j + 1)});
    bme_ElementClass* classes[1] = {bme_ElementClass::ConstructObject(nx * ny, "S4", rows.data(), 4)};
    return std::make_unique<msh_Mesh2D>(0u, GridNodes(nx, ny), new bme_ElementData(1, classes), nullptr, 3);
}

msh_DiscreteCoedge* Chain(const gml_CoedgeGI* coedge, U nodes, U elements, signed char code) {
    std::vector<signed char> codes(elements.size(), code);
    return new msh_DiscreteCoedge(coedge, static_cast<unsigned>(nodes.size()), static_cast<unsigned>(elements.size()),
                                  nodes.data(), elements.data(), codes.data(), true);
}

std::vector<signed char> Codes(const msh_DiscreteCoedge& dc) {
    return dc.EdgeCodes() ? std::vector<signed char>(dc.EdgeCodes(), dc.EdgeCodes() + dc.NumElements())
                          : std::vector<signed char>();
}

class MshMeshAssociation : public ::testing::Test {
protected:
    void SetUp() override { msh_initialize(m_Counter); }
    void TearDown() override { msh_finalize(m_Counter); }
    int m_Counter = 0;
};

// The face [0, 3] x [0, 2] with corners v0 .. v3 (counter-clockwise from the origin), meshed by
// 3 x 2 quadrilaterals through child vertices cv0 .. cv3 and, along the bottom, three child
// coedges of B: v0 -> m1, m2 -> m1 (against the curve) and m2 -> v1.
struct SplitBottomFace {
    explicit SplitBottomFace(Scene& s) {
        for (auto*& v : v) v = s.Vertex();
        for (int i = 0; i < 4; ++i) cv[i] = s.Vertex(v[i]);
        m1 = s.Vertex();
        m2 = s.Vertex();
        B = s.Line(v[0], v[1], 0, 0, 3, 0);
        R = s.Line(v[1], v[2], 3, 0, 3, 2);
        T = s.Line(v[2], v[3], 3, 2, 0, 2);
        L = s.Line(v[3], v[0], 0, 2, 0, 0);
        b1 = s.Line(cv[0], m1, 0, 0, 1, 0, B);
        b2 = s.Line(m2, m1, 2, 0, 1, 0, B);
        b3 = s.Line(m2, cv[1], 2, 0, 3, 0, B);
        face = s.NewFace();
        face->m_Coedges = {B, R, T, L};
        mesh = QuadGrid(3, 2);
        auto* coedges = new msh_DiscreteCoedgeArray(8u);
        // Array order mixes children and face coedges; the middle child is listed last.
        coedges->Append(Chain(b3, {2, 3}, {2}, 1));
        coedges->Append(Chain(R, {3, 7, 11}, {2, 5}, 2));
        coedges->Append(Chain(b1, {0, 1}, {0}, 1));
        coedges->Append(Chain(T, {11, 10, 9, 8}, {5, 4, 3}, 3));
        coedges->Append(Chain(L, {8, 4, 0}, {3, 0}, 4));
        coedges->Append(Chain(b2, {2, 1}, {1}, 1));
        mesh->SetDcel(coedges);
        auto* vertices = new msh_DiscreteVertexArray(8u);
        vertices->Append(new msh_DiscreteVertex(0, cv[0]));
        vertices->Append(new msh_DiscreteVertex(1, m1));  // no parent: dropped
        vertices->Append(new msh_DiscreteVertex(3, cv[1]));
        vertices->Append(new msh_DiscreteVertex(11, cv[2]));
        vertices->Append(new msh_DiscreteVertex(8, cv[3]));
        mesh->SetDvl(vertices);
        // Two faces left by the mesher (on the face and on nothing): both replaced.
        auto* faces = new msh_DiscreteFaceArray(2u);
        const U some = {0, 1};
        faces->Append(new msh_DiscreteFace(face, 2, 1, some.data(), some.data()));
        faces->Append(new msh_DiscreteFace(face, 2, 1, some.data(), some.data()));
        mesh->SetDfl(faces);
    }
    gml_VertexGI* v[4];
    gml_VertexGI* cv[4];
    gml_VertexGI *m1, *m2;
    Coedge *B, *R, *T, *L, *b1, *b2, *b3;
    Face* face;
    std::unique_ptr<msh_Mesh2D> mesh;
};

TEST_F(MshMeshAssociation, AFaceMeshedThroughChildCoedgesBecomesOneFaceWithItsCoedgesAndVertices) {
    Scene s;
    SplitBottomFace f(s);
    msh_Mesh2D& mesh = *f.mesh;
    const msh_DiscreteCoedgeArray* oldCoedges = mesh.Dcel();
    const msh_DiscreteVertexArray* oldVertices = mesh.Dvl();
    mesh.AssociateWithFace(f.face);

    // Vertices: on the parents, in order; the one on a vertex without parent is gone.
    ASSERT_NE(mesh.Dvl(), oldVertices);
    ASSERT_EQ(mesh.Dvl()->NumDEntities(), 4u);
    const std::pair<const gml_VertexGI*, unsigned> wantVertices[] = {{f.v[0], 0}, {f.v[1], 3}, {f.v[2], 11}, {f.v[3], 8}};
    for (unsigned i = 0; i < 4; ++i) {
        EXPECT_EQ(mesh.Dvl()->GetDiscreteVertex(i)->GVertex(), wantVertices[i].first);
        EXPECT_EQ(mesh.Dvl()->GetDiscreteVertex(i)->NodeIndex(), wantVertices[i].second);
    }

    // Coedges: one per face coedge in the face's order; the three children joined in order along B.
    ASSERT_NE(mesh.Dcel(), oldCoedges);
    ASSERT_EQ(mesh.Dcel()->NumDEntities(), 4u);
    const msh_DiscreteCoedge* bottom = mesh.Dcel()->GetDiscreteCoedge(0u);
    EXPECT_EQ(bottom->GCoedge(), f.B);
    EXPECT_EQ(Nodes(*bottom), U({0, 1, 2, 3}));
    EXPECT_EQ(Elements(*bottom), U({0, 1, 2}));
    EXPECT_EQ(Codes(*bottom), std::vector<signed char>({1, 1, 1}));
    EXPECT_TRUE(bottom->IsBoundary());
    EXPECT_EQ(mesh.Dcel()->GetDiscreteCoedge(1u)->GCoedge(), f.R);
    EXPECT_EQ(Nodes(*mesh.Dcel()->GetDiscreteCoedge(2u)), U({11, 10, 9, 8}));
    EXPECT_EQ(mesh.Dcel()->GetDiscreteCoedge(3u)->GCoedge(), f.L);

    // One discrete face with every node and element.
    ASSERT_EQ(mesh.Dfl()->NumDEntities(), 1u);
    const msh_DiscreteFace* face = mesh.Dfl()->GetDiscreteFace(0u);
    EXPECT_EQ(face->GFace(), f.face);
    EXPECT_FALSE(face->IsBoundary());
    EXPECT_EQ(Nodes(*face), U({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(Elements(*face), U({0, 1, 2, 3, 4, 5}));

    // Node types: the two inner nodes INTERNAL, no coedge node INTERNAL, vertex nodes ON_VERTEX.
    const msh_NodeData& nodes = *mesh.MshNodeData();
    for (unsigned n = 0; n < 12; ++n) {
        SCOPED_TRACE(n);
        const msh_MeshNodeType want = (n == 5 || n == 6) ? INTERNAL
                                      : (n == 0 || n == 3 || n == 8 || n == 11) ? ON_VERTEX
                                                                                : ON_EDGE;
        EXPECT_EQ(nodes.GetNodeType(n), want);
    }
}

TEST_F(MshMeshAssociation, ASeamCoedgeMayBeMeshedOnItsPartnerOnly) {
    Scene s;
    // A periodic face: the two sides R and L are the coedges of one seam edge.
    SplitBottomFace f(s);
    f.R->SetPartner(f.L);
    f.L->SetPartner(f.R);
    msh_Mesh2D& mesh = *f.mesh;
    auto* coedges = new msh_DiscreteCoedgeArray(4u);
    coedges->Append(Chain(f.B, {0, 1, 2, 3}, {0, 1, 2}, 1));
    coedges->Append(Chain(f.T, {11, 10, 9, 8}, {5, 4, 3}, 3));
    coedges->Append(Chain(f.R, {3, 7, 11}, {2, 5}, 2));
    mesh.SetDcel(coedges);
    mesh.AssociateWithFace(f.face);
    ASSERT_EQ(mesh.Dcel()->NumDEntities(), 3u);
    EXPECT_EQ(mesh.Dcel()->GetDiscreteCoedge(2u)->GCoedge(), f.T);  // in the face's order

    // With neither seam coedge meshed the association fails; the coedges stay as they were,
    // the vertices (an earlier step) are already replaced.
    auto* without = new msh_DiscreteCoedgeArray(4u);
    without->Append(Chain(f.B, {0, 1, 2, 3}, {0, 1, 2}, 1));
    without->Append(Chain(f.T, {11, 10, 9, 8}, {5, 4, 3}, 3));
    mesh.SetDcel(without);
    auto* vertices = new msh_DiscreteVertexArray(1u);
    vertices->Append(new msh_DiscreteVertex(0, f.cv[0]));
    mesh.SetDvl(vertices);
    EXPECT_EQ(Reason([&] { mesh.AssociateWithFace(f.face); }), "msh_Mesh2D: failed to associate mesh with face");
    EXPECT_EQ(mesh.Dcel(), without);
    // Without a face nothing is touched at all.
    const msh_DiscreteVertexArray* mapped = mesh.Dvl();
    EXPECT_EQ(Reason([&] { mesh.AssociateWithFace(nullptr); }), "msh_Mesh2D: failed to associate mesh with face");
    EXPECT_EQ(Reason([&] { mesh.SetOrgDiscreteEntMPS(nullptr); }), "msh_Mesh2D: failed to associate mesh with face");
    EXPECT_EQ(mesh.Dvl(), mapped);
    EXPECT_EQ(mesh.Dcel()->NumDEntities(), 2u);
    ASSERT_NE(mesh.Dvl(), vertices);
    EXPECT_EQ(mesh.Dvl()->GetDiscreteVertex(0u)->GVertex(), f.v[0]);
}

TEST_F(MshMeshAssociation, ChainsOfChildrenJoinInOrderOrFail) {
    Scene s;
    SplitBottomFace f(s);
    msh_Mesh2D& mesh = *f.mesh;
    std::unique_ptr<msh_DiscreteCoedge> b1(Chain(f.b1, {0, 1}, {0}, 1)), b2(Chain(f.b2, {2, 1}, {1}, 1)),
        b3(Chain(f.b3, {2, 3}, {2}, 1)), top(Chain(f.T, {11, 10, 9, 8}, {5, 4, 3}, 3));

    // Head to tail from the first one given: b3 goes in front of b2 (sharing m2), b1 after it
    // (sharing m1).
    msh_DiscreteCoedge* given[] = {b2.get(), b3.get(), b1.get()};
    msh_DiscreteCoedge** ordered = msh_Mesh2D::OrderCoedgeChain(given, 3);
    EXPECT_EQ(ordered[0], b3.get());
    EXPECT_EQ(ordered[1], b2.get());
    EXPECT_EQ(ordered[2], b1.get());
    mem_Free(ordered);

    // Joined onto B and onto a coedge running the other way (its chain reversed).
    Coedge* back = s.Line(f.v[1], f.v[0], 3, 0, 0, 0);
    msh_DiscreteCoedgeArray joined(2u);
    EXPECT_TRUE(mesh.SetDiscreteCoedgeFromChildren(f.B, given, 3, joined));
    EXPECT_TRUE(mesh.SetDiscreteCoedgeFromChildren(back, given, 3, joined));
    ASSERT_EQ(joined.NumDEntities(), 2u);
    EXPECT_EQ(Nodes(*joined.GetDiscreteCoedge(0u)), U({0, 1, 2, 3}));
    EXPECT_EQ(Nodes(*joined.GetDiscreteCoedge(1u)), U({3, 2, 1, 0}));
    EXPECT_EQ(Elements(*joined.GetDiscreteCoedge(1u)), U({2, 1, 0}));

    // A chain whose ends are not the target's adds nothing.
    msh_DiscreteCoedge* part[] = {b1.get(), b2.get()};
    EXPECT_FALSE(mesh.SetDiscreteCoedgeFromChildren(f.B, part, 2, joined));
    EXPECT_EQ(joined.NumDEntities(), 2u);

    // Chains that do not connect, or none at all.
    msh_DiscreteCoedge* apart[] = {b1.get(), top.get(), b3.get()};
    EXPECT_EQ(Reason([&] { mem_Free(msh_Mesh2D::OrderCoedgeChain(apart, 3)); }),
              "msh_Mesh2D: Failed to set Discrete Coedge");
    EXPECT_EQ(Reason([&] { mesh.SetDiscreteCoedgeFromChildren(f.B, apart, 3, joined); }),
              "msh_Mesh2D: Failed to set Discrete Coedge");
    EXPECT_EQ(Reason([&] { mesh.SetDiscreteCoedgeFromChildren(f.B, given, 0, joined); }),
              "msh_Mesh2D: Failed to set Discrete coedge");
    EXPECT_EQ(joined.NumDEntities(), 2u);
}

TEST_F(MshMeshAssociation, AClosedCoedgeSplitInTwoJoinsIntoARingFromItsStartVertex) {
    Scene s;
    // Nodes 0 .. 3 at x = 0 .. 3 on a closed coedge from vs back to vs over the parameters 0 .. 4.
    auto mesh = QuadGrid(3, 1);
    gml_VertexGI* vs = s.Vertex();
    gml_VertexGI* cvs = s.Vertex(vs);
    gml_VertexGI* mid = s.Vertex();
    Coedge* ring = s.Line(vs, vs, 0, 0, 4, 0);
    Coedge* first = s.Line(cvs, mid, 0, 0, 2, 0, ring);
    Coedge* second = s.Line(mid, cvs, 2, 0, 4, 0, ring);
    struct Case {
        const char* name;
        U firstNodes, secondNodes, want;
        U wantElements;
    };
    const Case cases[] = {
        // Second node at t = 1, before the middle 2: the ring keeps its sense.
        {"same sense", {0, 1, 2}, {2, 3, 0}, {0, 1, 2, 3, 0}, {0, 1, 2, 3}},
        // Second node at t = 3, beyond the middle: stored the other way round.
        {"opposite sense", {0, 3, 2}, {2, 1, 0}, {0, 1, 2, 3, 0}, {3, 2, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The child that does not start at the start vertex comes first.
        std::unique_ptr<msh_DiscreteCoedge> a(Chain(second, c.secondNodes, {2, 3}, 1));
        std::unique_ptr<msh_DiscreteCoedge> b(Chain(first, c.firstNodes, {0, 1}, 1));
        msh_DiscreteCoedge* children[] = {a.get(), b.get()};
        msh_DiscreteCoedgeArray out(1u);
        ASSERT_TRUE(mesh->SetDiscreteCoedgeFromChildren(ring, children, 2, out));
        ASSERT_EQ(out.NumDEntities(), 1u);
        EXPECT_EQ(out.GetDiscreteCoedge(0u)->GCoedge(), ring);
        EXPECT_EQ(Nodes(*out.GetDiscreteCoedge(0u)), c.want);
        EXPECT_EQ(Elements(*out.GetDiscreteCoedge(0u)), c.wantElements);
    }
}

TEST_F(MshMeshAssociation, SubdividedFaceEntitiesMapOntoTheirParents) {
    Scene s;
    auto mesh = QuadGrid(3, 1);
    gml_VertexGI *v0 = s.Vertex(), *v1 = s.Vertex(), *v2 = s.Vertex();
    gml_VertexGI *c0 = s.Vertex(v0), *c1 = s.Vertex(v1), *c2 = s.Vertex(v2), *mid = s.Vertex();
    Coedge* along = s.Line(v0, v1, 0, 0, 3, 0);
    Coedge* side = s.Line(v1, v2, 3, 0, 3, 1);
    Coedge* top = s.Line(v2, v0, 3, 1, 0, 1);
    Coedge* childAlong = s.Line(c0, c1, 0, 0, 3, 0, along);    // the parent's own sense
    Coedge* childSide = s.Line(c2, c1, 3, 1, 3, 0, side);      // against the parent
    Coedge* topA = s.Line(c2, mid, 3, 1, 1, 1, top);           // two halves of the parent
    Coedge* topB = s.Line(mid, c0, 1, 1, 0, 1, top);
    Coedge* orphan = s.Line(mid, c0, 1, 1, 0, 0);              // no parent
    Face* parent = s.NewFace();
    auto* coedges = new msh_DiscreteCoedgeArray(6u);
    coedges->Append(Chain(childAlong, {0, 1, 2, 3}, {0, 1, 2}, 1));
    coedges->Append(Chain(topA, {7, 6, 5}, {2, 1}, 3));
    coedges->Append(Chain(orphan, {5, 0}, {0}, 4));
    coedges->Append(Chain(childSide, {7, 3}, {2}, 2));
    coedges->Append(Chain(topB, {5, 4}, {0}, 3));
    mesh->SetDcel(coedges);
    auto* vertices = new msh_DiscreteVertexArray(4u);
    vertices->Append(new msh_DiscreteVertex(5, mid));
    vertices->Append(new msh_DiscreteVertex(0, c0));
    vertices->Append(new msh_DiscreteVertex(7, c2));
    mesh->SetDvl(vertices);

    mesh->SetOrgDiscreteEntMPS(parent);
    ASSERT_EQ(mesh->Dvl()->NumDEntities(), 2u);
    EXPECT_EQ(mesh->Dvl()->GetDiscreteVertex(0u)->GVertex(), v0);
    EXPECT_EQ(mesh->Dvl()->GetDiscreteVertex(1u)->GVertex(), v2);
    ASSERT_EQ(mesh->Dcel()->NumDEntities(), 3u);
    const msh_DiscreteCoedge* a = mesh->Dcel()->GetDiscreteCoedge(0u);
    const msh_DiscreteCoedge* t = mesh->Dcel()->GetDiscreteCoedge(1u);
    const msh_DiscreteCoedge* r = mesh->Dcel()->GetDiscreteCoedge(2u);
    EXPECT_EQ(a->GCoedge(), along);
    EXPECT_EQ(Nodes(*a), U({0, 1, 2, 3}));
    EXPECT_EQ(t->GCoedge(), top);
    EXPECT_EQ(Nodes(*t), U({7, 6, 5, 4}));
    EXPECT_EQ(Elements(*t), U({2, 1, 0}));
    EXPECT_EQ(r->GCoedge(), side);
    EXPECT_EQ(Nodes(*r), U({3, 7}));
    ASSERT_EQ(mesh->Dfl()->NumDEntities(), 1u);
    EXPECT_EQ(mesh->Dfl()->GetDiscreteFace(0u)->NumNodes(), 8u);
    EXPECT_EQ(mesh->MshNodeData()->GetNodeType(5), ON_EDGE);   // its vertex is gone
    EXPECT_EQ(mesh->MshNodeData()->GetNodeType(0), ON_VERTEX);

    // A child that neither spans its parent nor finds a partner chain.
    auto* lone = new msh_DiscreteCoedgeArray(1u);
    lone->Append(Chain(topA, {7, 6, 5}, {2, 1}, 3));
    mesh->SetDcel(lone);
    EXPECT_EQ(Reason([&] { mesh->MapCoedgesToOriginal(); }), "msh_Mesh2D: cannot construct a discrete coedge");
    EXPECT_EQ(mesh->Dcel(), lone);

    // Built from the children without changing the mesh: one coedge per parent.
    auto* children = new msh_DiscreteCoedgeArray(4u);
    children->Append(Chain(topB, {5, 4}, {0}, 3));
    children->Append(Chain(childAlong, {0, 1, 2, 3}, {0, 1, 2}, 1));
    children->Append(Chain(topA, {7, 6, 5}, {2, 1}, 3));
    children->Append(Chain(orphan, {5, 0}, {0}, 4));
    mesh->SetDcel(children);
    std::unique_ptr<msh_DiscreteCoedgeArray> built(mesh->BuildOrgDiscrtEdgesFromChildren());
    EXPECT_EQ(mesh->Dcel(), children);
    EXPECT_EQ(children->NumDEntities(), 4u);
    ASSERT_EQ(built->NumDEntities(), 2u);
    EXPECT_EQ(built->GetDiscreteCoedge(0u)->GCoedge(), top);
    EXPECT_EQ(Nodes(*built->GetDiscreteCoedge(0u)), U({7, 6, 5, 4}));
    EXPECT_EQ(built->GetDiscreteCoedge(1u)->GCoedge(), along);
}

// --- solid meshes

// Eight-node hexahedra in a row along x: nodes 4 i .. 4 i + 3 on the plane x = i (y, z in
// {0, 1}); element e joins the planes e and e + 1.
std::unique_ptr<msh_Mesh3D> HexRow(int n, float z0 = 0.0f) {
    auto* nodes = new msh_NodeData(static_cast<unsigned>(4 * (n + 1)), 1.5);
    for (int i = 0; i <= n; ++i)
        for (int k = 0; k < 4; ++k)
            nodes->Append(static_cast<float>(i), static_cast<float>(k & 1), z0 + static_cast<float>(k >> 1), NOT_KNOWN);
    std::vector<int> rows;
    for (int e = 0; e < n; ++e) {
        const int a = 4 * e, b = 4 * (e + 1);
        rows.insert(rows.end(), {a, b, b + 1, a + 1, a + 2, b + 2, b + 3, a + 3});
    }
    bme_ElementClass* classes[1] = {bme_ElementClass::ConstructObject(n, "C3D8", rows.data(), 8)};
    return std::make_unique<msh_Mesh3D>(0u, nodes, new bme_ElementData(1, classes), nullptr);
}

msh_DiscreteFace* ElementFace(const gml_FaceGI* face, const gml_CellGI* cell, U nodes, unsigned element) {
    const signed char code = 1;
    return new msh_DiscreteFace(face, cell, static_cast<unsigned>(nodes.size()), 1, nodes.data(), &element, &code);
}

TEST_F(MshMeshAssociation, ChildFacesOfOneParentJoinUpToNineteen) {
    Scene s;
    auto mesh = HexRow(20);
    gml_CellGI* cell = s.Cell();
    Face* parent = s.NewFace();
    Face* single = s.NewFace();
    Face* singleChild = s.NewFace(single);
    for (unsigned count : {19u, 20u}) {
        SCOPED_TRACE(count);
        auto* faces = new msh_DiscreteFaceArray(count + 1);
        for (unsigned i = 0; i < count; ++i) {
            faces->Append(ElementFace(s.NewFace(parent), nullptr, {4 * i, 4 * i + 1}, i));
            if (i == 3) faces->Append(ElementFace(singleChild, nullptr, {0, 2}, 0));
        }
        faces->Append(ElementFace(s.NewFace(), nullptr, {0}, 0));  // a face without parent
        mesh->SetDfl(faces);
        if (count == 20) {
            EXPECT_EQ(Reason([&] { mesh->MapFacesToOriginal(cell); }), "msh_Mesh3D: too many faces found");
            EXPECT_EQ(mesh->Dfl(), faces);
            continue;
        }
        mesh->MapFacesToOriginal(cell);
        ASSERT_EQ(mesh->Dfl()->NumDEntities(), 2u);
        const msh_DiscreteFace* joined = mesh->Dfl()->GetDiscreteFace(0u);
        EXPECT_EQ(joined->GFace(), parent);
        EXPECT_EQ(joined->GCell(), cell);
        EXPECT_EQ(joined->NumElements(), 19u);
        EXPECT_EQ(joined->NumNodes(), 38u);
        // A lone child is copied and keeps its own face.
        EXPECT_EQ(mesh->Dfl()->GetDiscreteFace(1u)->GFace(), singleChild);
        EXPECT_EQ(mesh->Dfl()->GetDiscreteFace(1u)->GCell(), cell);
    }
}

TEST_F(MshMeshAssociation, ACellMeshedAsChildCellsBecomesOneCellWithProjectedFaceNodes) {
    Scene s;
    // The block's top face z = 10 is the parent of the two child faces; the row of hexahedra lies
    // a little above it.
    const gml_FaceGI* top = vtp_fixtures::FaceContaining(s.Host(), gsl_Point(5, 5, 10));
    ASSERT_NE(top, nullptr);
    const gml_CellGI* cell = s.Host().GetCell(1);
    ASSERT_NE(cell, nullptr);
    auto mesh = HexRow(2, 10.25f);
    auto& nodes = static_cast<msh_NodeData&>(mesh->GetNodeDataToModify());
    nodes.GetNodeToModify(4).nodeType = ON_FACE;  // already on the face: not moved again
    Face* childA = s.NewFace(const_cast<gml_FaceGI*>(top));
    Face* childB = s.NewFace(const_cast<gml_FaceGI*>(top));
    auto* faces = new msh_DiscreteFaceArray(2u);
    faces->Append(ElementFace(childA, nullptr, {0, 1, 4, 5}, 0));
    faces->Append(ElementFace(childB, nullptr, {4, 5, 8, 9}, 1));
    mesh->SetDfl(faces);
    gml_VertexGI* corner = s.Vertex(s.Vertex());
    auto* vertices = new msh_DiscreteVertexArray(2u);
    vertices->Append(new msh_DiscreteVertex(0, corner));
    vertices->Append(new msh_DiscreteVertex(11, s.Vertex()));  // no parent: dropped
    mesh->SetDvl(vertices);
    // A solid's child coedge with no partner chain to join.
    gml_VertexGI *a = s.Vertex(), *b = s.Vertex(), *ca = s.Vertex(a);
    Coedge* edge = s.Line(a, b, 0, 0, 2, 0);
    Coedge* half = s.Line(ca, s.Vertex(), 0, 0, 1, 0, edge);
    auto* coedges = new msh_DiscreteCoedgeArray(1u);
    coedges->Append(Chain(half, {0, 4}, {0}, 1));
    mesh->SetDcel(coedges);
    EXPECT_EQ(Reason([&] { mesh->SetOrgDiscreteEntMPS(cell); }), "msh_Mesh3D: cannot construct a discrete coedge");
    EXPECT_EQ(mesh->Dcel(), coedges);
    ASSERT_EQ(mesh->Dvl()->NumDEntities(), 1u);  // the vertex step went through

    EXPECT_EQ(Reason([&] { mesh->SetOrgDiscreteEntMPS(nullptr); }), "msh_Mesh3D: failed to associate mesh with cell");
    EXPECT_EQ(mesh->Dcel(), coedges);

    // Again without the coedge (and with the child vertex back: its parent has none).
    mesh->SetDcel(nullptr);
    auto* again = new msh_DiscreteVertexArray(1u);
    again->Append(new msh_DiscreteVertex(0, corner));
    mesh->SetDvl(again);
    mesh->SetOrgDiscreteEntMPS(cell);
    ASSERT_EQ(mesh->Dcl()->NumDEntities(), 1u);
    const msh_DiscreteCell* dc = mesh->Dcl()->GetDiscreteCell(0u);
    EXPECT_EQ(dc->GCell(), cell);
    EXPECT_EQ(dc->NumNodes(), 12u);
    EXPECT_EQ(Elements(*dc), U({0, 1}));
    ASSERT_EQ(mesh->Dfl()->NumDEntities(), 1u);
    EXPECT_EQ(mesh->Dfl()->GetDiscreteFace(0u)->GFace(), top);
    for (unsigned n : {1u, 5u, 8u, 9u}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(nodes.GetNodeType(n), ON_FACE);
        float xyz[3];
        nodes.GetNodalCoord(n, xyz);
        EXPECT_NEAR(xyz[2], 10.0f, 1e-4f);
    }
    float kept[3];
    nodes.GetNodalCoord(4, kept);
    EXPECT_NEAR(kept[2], 10.25f, 1e-6f);
    EXPECT_EQ(nodes.GetNodeType(0), ON_VERTEX);
    EXPECT_EQ(nodes.GetNodeType(2), INTERNAL);
}

TEST_F(MshMeshAssociation, TheParentOfADiscreteCoedgeMayComeFromAPartner) {
    Scene s;
    gml_VertexGI *a = s.Vertex(), *b = s.Vertex();
    Coedge* parent = s.Line(a, b, 0, 0, 1, 0);
    Coedge* child = s.Line(b, a, 1, 0, 0, 0, parent);
    Coedge* plain = s.Line(a, b, 0, 0, 1, 0);
    const U nodes = {0, 1}, elements = {0};
    msh_DiscreteCoedge own(child, 2, 1, nodes.data(), elements.data(), true);
    msh_DiscreteCoedge other(plain, 2, 1, nodes.data(), elements.data(), true);
    EXPECT_EQ(msh_Mesh2D::ParentCoedgeOf(own), parent);
    EXPECT_EQ(msh_Mesh2D::ParentCoedgeOf(other), nullptr);
    plain->SetPartner(child);  // the edge's other coedge is a child
    EXPECT_EQ(msh_Mesh2D::ParentCoedgeOf(other), parent);
}

TEST_F(MshMeshAssociation, ComponentsWithTheSameOriginal) {
    Scene s;
    gml_VertexGI* parent = s.Vertex();
    gml_VertexGI* child = s.Vertex(parent);
    gml_VertexGI* sibling = s.Vertex(parent);
    gml_VertexGI* other = s.Vertex();
    gml_VertexGI* otherChild = s.Vertex(other);
    EXPECT_TRUE(gml_SameOriginalGC(parent, parent));
    EXPECT_TRUE(gml_SameOriginalGC(child, parent));
    EXPECT_TRUE(gml_SameOriginalGC(parent, child));
    EXPECT_TRUE(gml_SameOriginalGC(child, sibling));
    EXPECT_FALSE(gml_SameOriginalGC(child, otherChild));
    EXPECT_FALSE(gml_SameOriginalGC(parent, other));
    EXPECT_FALSE(gml_SameOriginalGC(nullptr, parent));
    EXPECT_FALSE(gml_SameOriginalGC(parent, nullptr));
}

}  // namespace

}  // namespace CAE_TEST_FILE
