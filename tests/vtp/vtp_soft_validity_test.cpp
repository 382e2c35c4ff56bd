// Which edges and vertices may be softened, the flattening of selections holding virtual
// components and the host lookup of softened components. Real bodies where the kernel can build
// the case; where it cannot (an edge of three faces, two closed edges at one vertex, a spur),
// stand-ins over real entities that change only the topology answers the tests read.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "aci/impl/aci_caxBackPointer.h"
#include "aci/impl/aci_caxVirtualTopoProp.h"
#include "app/mem/mem_Alloc.h"
#include "app/omi/omi_BlkBitVect.h"
#include "fixtures/inert_integrator.h"
#include "fixtures/vtp_models.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_InstanceGC.h"
#include "gml/impl/gml_VertexGI.h"
#include "vtp/impl/vtp_Coedge.h"
#include "vtp/impl/vtp_Face.h"
#include "vtp/impl/vtp_SoftValidity.h"
#include "vtp/impl/vtp_VirtualCompIntegrator.h"
#include "vtp/impl/vtp_Vertex.h"
#include "vtp_soft_bodies.h"
#include "vtp_stand_ins.h"
#include "vtp_test_support.h"

namespace CAE_TEST_FILE {

namespace {

using vtp_test_support::Between;
using vtp_test_support::MarkSoft;
using vtp_stand_ins::StandInCoedge;
using vtp_stand_ins::StandInVertex;
using vtp_fixtures::VertexAt;
using Comps = omu_ObjVarray<gml_GeometricComponent>;

constexpr double kPi = 3.14159265358979323846;

// The four vertex tests on one vertex: the plain form, the bit-vector form (allow flags true and
// false), the list form.
struct VertexAnswers {
    bool plain = false, bits = false, bitsStrict = false, list = false;
};

// The bits of every coedge of the edges (the bit-vector form tests each coedge by its own index).
omi_BlkBitVect EdgeBits(const std::vector<const gml_CoedgeGI*>& soft) {
    omi_BlkBitVect bits;
    for (const gml_CoedgeGI* c : soft) {
        bits.Set(c->GetGCIndex());
        for (const gml_CoedgeGI* p = c->NextOnEdge(); p && p != c; p = p->NextOnEdge()) bits.Set(p->GetGCIndex());
    }
    return bits;
}

// The soft edges given by one coedge each.
VertexAnswers AskAll(const gml_VertexGI* v, const std::vector<const gml_CoedgeGI*>& soft) {
    const omi_BlkBitVect bits = EdgeBits(soft);
    cow_List<gml_InstanceGC> list;
    for (const gml_CoedgeGI* c : soft) list.Append(gml_InstanceGC(c, 1));
    VertexAnswers a;
    double angle = 0;
    bool found = false;
    a.plain = vtp_IsVertexValidAsSoft(v);
    a.bits = vtp_IsVertexValidAsSoft(bits, v, false, angle, found);
    a.bitsStrict = vtp_IsVertexValidAsSoft(bits, v, false, false, false, angle, found);
    a.list = vtp_IsVertexValidAsSoft(list, v, false, angle, found);
    return a;
}

// --- the edge test -------------------------------------------------------------------------------

class SplitBlock : public ::testing::Test {
protected:
    void SetUp() override {
        vtp_fixtures::Start();
        model = vtp_fixtures::BlockTopSplit(false);
        ASSERT_TRUE(model);
        top = vtp_fixtures::FacesInPlaneZ(*model, 10);
        ASSERT_EQ(top.size(), 2u);
        split = Between(*model, {3, 0, 10}, {3, 10, 10});
        frontTop = Between(*model, {0, 0, 10}, {3, 0, 10}, top[0]);
        if (!frontTop) frontTop = Between(*model, {0, 0, 10}, {3, 0, 10}, top[1]);
        ASSERT_TRUE(split && frontTop);
    }
    std::unique_ptr<gml_GeometricModel> model;
    std::vector<gml_FaceGI*> top;
    gml_CoedgeGI* split = nullptr;
    gml_CoedgeGI* frontTop = nullptr;
};

TEST_F(SplitBlock, CoedgeValidityTable) {
    double angle = -1;
    bool found = true;

    // The line splitting the top face: two coplanar faces, angle 0.
    EXPECT_TRUE(vtp_IsCoedgeValidAsSoft(split, true, angle, found));
    EXPECT_TRUE(found);
    EXPECT_NEAR(angle, 0.0, 1e-6);
    // Without wantAngle no angle is reported.
    found = true;
    EXPECT_TRUE(vtp_IsCoedgeValidAsSoft(split, false, angle, found));
    EXPECT_FALSE(found);
    // A block edge: a right angle between its faces.
    EXPECT_TRUE(vtp_IsCoedgeValidAsSoft(frontTop, true, angle, found));
    EXPECT_TRUE(found);
    EXPECT_NEAR(std::fabs(angle), kPi / 2, 1e-3);

    // Rings the kernel does not build: three coedges over two faces (the ring does not close at
    // the partner), and three coedges over three faces.
    gml_CoedgeGI* partner = frontTop->NextOnEdge();
    ASSERT_TRUE(partner && partner != frontTop);
    const gml_FaceGI* right = vtp_fixtures::FaceContaining(*model, {10, 5, 5});
    ASSERT_TRUE(right);
    gml_CoedgeGI* thirdFace = Between(*model, {10, 0, 0}, {10, 0, 10}, right);
    ASSERT_TRUE(thirdFace);
    {
        StandInCoedge a(*frontTop), b(*partner), c(*frontTop);
        a.ring = &b;
        b.ring = &c;
        c.ring = &a;
        found = true;
        EXPECT_FALSE(vtp_IsCoedgeValidAsSoft(&a, true, angle, found));
        EXPECT_FALSE(found);
    }
    {
        StandInCoedge a(*frontTop), b(*partner), c(*thirdFace);
        a.ring = &b;
        b.ring = &c;
        c.ring = &a;
        EXPECT_FALSE(vtp_IsCoedgeValidAsSoft(&a, true, angle, found));
    }
    // The stand-ins gave the entities back.
    EXPECT_EQ(vtp_fixtures::BackPointerOf(frontTop), frontTop);
    EXPECT_FALSE(vtp_IsCoedgeValidAsSoft(nullptr, true, angle, found));
}

TEST(SoftValidity, SeamIsValidWireIsNot) {
    vtp_fixtures::Start();
    auto cylinder = vtp_fixtures::ModelOf(vtp_soft_bodies::SeamedSheet());
    ASSERT_TRUE(cylinder);
    const gml_CoedgeGI* seam = nullptr;
    for (int i = 1; gml_CoedgeGI* c = cylinder->GetCoedge(i); ++i) {
        const gml_CoedgeGI* p = c->NextOnEdge();
        if (p && p != c && p->GetFacePtr() == c->GetFacePtr()) seam = c;
    }
    ASSERT_TRUE(seam) << "the sheet is closed by a seam";
    double angle = 0;
    bool found = true;
    EXPECT_TRUE(vtp_IsCoedgeValidAsSoft(seam, true, angle, found));
    EXPECT_FALSE(found);

    auto wire = vtp_fixtures::ModelOf(vtp_soft_bodies::Polyline());
    ASSERT_TRUE(wire);
    ASSERT_TRUE(wire->GetCoedge(1));
    for (int i = 1; gml_CoedgeGI* c = wire->GetCoedge(i); ++i) {
        ASSERT_TRUE(c->IsWire());
        EXPECT_FALSE(vtp_IsCoedgeValidAsSoft(c, true, angle, found));
    }
}

// --- the vertex tests ----------------------------------------------------------------------------

// At (3, 0, 10) three edges meet: the two pieces of the top front edge and the splitting line.
TEST_F(SplitBlock, VertexValidityBySoftSet) {
    const gml_VertexGI* v = VertexAt(*model, {3, 0, 10});
    ASSERT_TRUE(v);
    gml_CoedgeGI* other = split->NextOnEdge();
    gml_CoedgeGI* rightTop = Between(*model, {3, 0, 10}, {10, 0, 10});
    ASSERT_TRUE(other && rightTop);

    // No soft edge: three hard edges.
    VertexAnswers none = AskAll(v, {});
    EXPECT_FALSE(none.plain);
    EXPECT_FALSE(none.bits);
    EXPECT_FALSE(none.list);

    // The splitting line soft (by set; either of its coedges stands for it in the list): two
    // hard edges continuing each other straight on.
    VertexAnswers line = AskAll(v, {other});
    EXPECT_TRUE(line.bits);
    EXPECT_TRUE(line.list);
    EXPECT_FALSE(line.plain) << "the plain form reads the model's marks, not the set";
    const omi_BlkBitVect bits = EdgeBits({split});
    double angle = -1;
    bool found = false;
    EXPECT_TRUE(vtp_IsVertexValidAsSoft(bits, v, true, angle, found));
    EXPECT_TRUE(found);
    EXPECT_NEAR(angle, 0.0, 1e-6);

    // Every edge soft: no hard edge left; the bit-vector form reports angle 0.
    std::vector<const gml_CoedgeGI*> all = {split, frontTop, rightTop};
    const omi_BlkBitVect every = EdgeBits(all);
    angle = -1;
    found = false;
    EXPECT_TRUE(vtp_IsVertexValidAsSoft(every, v, true, false, false, angle, found));
    EXPECT_TRUE(found);
    EXPECT_EQ(angle, 0.0);
    EXPECT_TRUE(AskAll(v, all).list);

    // One hard edge, the rest soft: not valid in any form.
    VertexAnswers oneHard = AskAll(v, {split, frontTop});
    EXPECT_FALSE(oneHard.bits);
    EXPECT_FALSE(oneHard.list);

    // The plain form on the model's marks.
    MarkSoft(split);
    EXPECT_TRUE(vtp_IsVertexValidAsSoft(v));
    MarkSoft(frontTop);
    EXPECT_FALSE(vtp_IsVertexValidAsSoft(v)) << "one hard edge left";
    EXPECT_FALSE(vtp_IsVertexValidAsSoft(nullptr));
}

TEST(SoftValidity, TwoHardEdgesAndTheAllowFlags) {
    vtp_fixtures::Start();
    auto plate = vtp_fixtures::ImprintedPlate();
    ASSERT_TRUE(plate);
    // The plate's corner: two free edges, neither closed.
    const gml_VertexGI* corner = VertexAt(*plate, {0, 0, 0});
    ASSERT_TRUE(corner);
    VertexAnswers a = AskAll(corner, {});
    EXPECT_TRUE(a.plain);
    EXPECT_TRUE(a.bits);
    EXPECT_TRUE(a.list);
    EXPECT_FALSE(a.bitsStrict) << "no soft edge at the vertex and both allow flags false";
    double angle = -1;
    bool found = false;
    omi_BlkBitVect none;
    EXPECT_TRUE(vtp_IsVertexValidAsSoft(none, corner, true, angle, found));
    EXPECT_TRUE(found);
    EXPECT_NEAR(std::fabs(angle), kPi / 2, 1e-6) << "the corner turns a right angle";
}

class StandIns : public SplitBlock {
protected:
    void SetUp() override {
        SplitBlock::SetUp();
        plate = vtp_fixtures::ImprintedPlate();
        ASSERT_TRUE(plate);
        corner = VertexAt(*plate, {0, 0, 0});
        bottom = Between(*plate, {0, 0, 0}, {2, 0, 0});
        left = Between(*plate, {0, 0, 0}, {0, 4, 0});
        ASSERT_TRUE(corner && bottom && left);
    }
    std::unique_ptr<gml_GeometricModel> plate;
    const gml_VertexGI* corner = nullptr;
    gml_CoedgeGI* bottom = nullptr;
    gml_CoedgeGI* left = nullptr;
};

TEST_F(StandIns, TwoClosedEdgesMeetingEndToStart) {
    // Two edges of the block, each made to start and end at one vertex.
    const gml_VertexGI* real = VertexAt(*model, {0, 0, 0});
    ASSERT_TRUE(real);
    gml_CoedgeGI* e1 = Between(*model, {0, 0, 0}, {10, 0, 0});
    gml_CoedgeGI* e2 = Between(*model, {0, 0, 0}, {0, 10, 0});
    ASSERT_TRUE(e1 && e2);
    StandInVertex v(*real);
    StandInCoedge h0(*e1), h1(*e2);
    h0.start = h0.end = h1.start = h1.end = &v;
    v.circuits = {&h0, &h1};
    VertexAnswers closed = AskAll(&v, {});
    EXPECT_FALSE(closed.plain);
    EXPECT_FALSE(closed.bits);
    EXPECT_FALSE(closed.list);
    // Only one of them closed: joinable.
    h1.start = h1.end = nullptr;
    EXPECT_TRUE(vtp_IsVertexValidAsSoft(&v));
}

TEST_F(StandIns, FreeAndNonManifoldEdgesAtOneVertex) {
    // The plate's bottom edge is free; the left edge's stand-in lies on a ring of three coedges.
    StandInVertex v(*corner);
    StandInCoedge free(*bottom);
    gml_CoedgeGI* blockEdge = frontTop;   // any coedge with a partner: the stand-in walks its own ring
    StandInCoedge a(*blockEdge), b(*blockEdge->NextOnEdge()), c(*blockEdge);
    a.ring = &b;
    b.ring = &c;
    c.ring = &a;
    gml_CoedgeGI* circuit[2] = {&free, &a};
    EXPECT_TRUE(JoinsFreeAndNonManifoldEdges(circuit, 2));
    EXPECT_FALSE(JoinsFreeAndNonManifoldEdges(circuit, 1));
    EXPECT_FALSE(JoinsFreeAndNonManifoldEdges(nullptr, 0));

    v.circuits = {&free, &a};
    VertexAnswers mixed = AskAll(&v, {});
    EXPECT_FALSE(mixed.plain);
    EXPECT_FALSE(mixed.bits);
    EXPECT_FALSE(mixed.list);
    // With the real left edge instead (two free edges) the vertex is valid.
    v.circuits = {&free, left};
    EXPECT_TRUE(AskAll(&v, {}).list);
}

TEST_F(StandIns, SpurAtTheVertex) {
    // The bottom edge's loop neighbour at the corner made a coedge of the bottom edge itself.
    StandInVertex v(*corner);
    StandInCoedge h(*bottom), spur(*bottom);
    h.previous = &spur;
    h.next = &spur;
    v.circuits = {&h, left};
    VertexAnswers a = AskAll(&v, {});
    EXPECT_FALSE(a.bits);
    EXPECT_FALSE(a.list);
    EXPECT_TRUE(a.plain) << "the plain form has no spur rule";
    // The neighbour being the coedge itself is no spur.
    h.previous = h.next = &h;
    EXPECT_TRUE(AskAll(&v, {}).list);
}

// --- flattening and host lookup ---------------------------------------------------------------

class PlateWithVirtuals : public ::testing::Test {
protected:
    void SetUp() override {
        vtp_fixtures::Start();
        model = vtp_fixtures::ImprintedPlate();
        ASSERT_TRUE(model);
        for (int i = 1; gml_FaceGI* f = model->GetFace(i); ++i) faces.append(f);
        ASSERT_EQ(faces.length(), 3);
        chain = vtp_fixtures::PlateBottomChain(*model);
        ASSERT_EQ(chain.size(), 3u);
        face = new vtp_Face(faces);
        vtp_Coedge::ChildList children;
        for (gml_CoedgeGI* c : chain) children.append(c);
        coedge = new vtp_Coedge(children);
        integrator = new gml_modeltest::InertIntegrator;
        model->SetVirtualCompIntegrator(integrator);
        integrator->SetHasVirtualComps(true);
    }
    void TearDown() override {
        if (coedge) coedge->ReleaseChildren(false);
        if (face) face->ReleaseChildren(false);
        delete coedge;
        delete face;
    }
    std::unique_ptr<gml_GeometricModel> model;
    omu_ObjVarray<gml_FaceGI> faces;
    std::vector<gml_CoedgeGI*> chain;
    vtp_Face* face = nullptr;
    vtp_Coedge* coedge = nullptr;
    gml_modeltest::InertIntegrator* integrator = nullptr;
};

TEST_F(PlateWithVirtuals, FlattenReplacesVirtualsByChildren) {
    gml_GeometricComponent* vertex = model->GetVertex(1);
    gml_GeometricComponent* real = Between(*model, {0, 0, 0}, {0, 4, 0});
    ASSERT_TRUE(vertex && real);

    Comps comps;
    comps.append(real);
    comps.append(face);
    comps.append(coedge);
    comps.append(vertex);
    vtp_FlattenVirtualComponents(comps);
    std::vector<gml_GeometricComponent*> expected = {real, faces.at(0), faces.at(1), faces.at(2),
                                                     chain[0], chain[1], chain[2], vertex};
    ASSERT_EQ(comps.length(), static_cast<int>(expected.size()));
    for (int i = 0; i < comps.length(); ++i) EXPECT_EQ(comps.at(i), expected[i]) << i;

    // The list form: each child keeps the instance of the component it replaces.
    cow_List<gml_InstanceGC> list;
    list.Append(gml_InstanceGC(real, 4));
    list.Append(gml_InstanceGC(face, 9));
    vtp_FlattenVirtualComponents(list);
    ASSERT_EQ(list.Size(), 4);
    EXPECT_EQ(list[0], gml_InstanceGC(real, 4));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(list[i + 1], gml_InstanceGC(faces.at(i), 9)) << i;
}

TEST_F(PlateWithVirtuals, FlattenLeavesOtherSelectionsAlone) {
    // No virtual component: the same objects in the same order.
    Comps plain;
    for (int i = 3; i >= 1; --i) plain.append(model->GetFace(i));
    const Comps before = plain;
    vtp_FlattenVirtualComponents(plain);
    ASSERT_EQ(plain.length(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(plain.at(i), before.at(i));

    // A model whose integrator holds no virtual components, and one without integrator: the
    // virtual face stays.
    Comps withFace;
    withFace.append(face);
    cow_List<gml_InstanceGC> list;
    list.Append(gml_InstanceGC(face, 2));
    integrator->SetHasVirtualComps(false);
    vtp_FlattenVirtualComponents(withFace);
    vtp_FlattenVirtualComponents(list);
    model->SetVirtualCompIntegrator(nullptr);
    integrator = nullptr;
    vtp_FlattenVirtualComponents(withFace);
    vtp_FlattenVirtualComponents(list);
    ASSERT_EQ(withFace.length(), 1);
    EXPECT_EQ(withFace.at(0), face);
    ASSERT_EQ(list.Size(), 1);
    EXPECT_EQ(list[0].Component(), face);

    Comps empty;
    vtp_FlattenVirtualComponents(empty);
    EXPECT_EQ(empty.length(), 0);
}

TEST_F(PlateWithVirtuals, HostOfIgnoredComponents) {
    // The integrated state: the soft vertices inside the chain and the soft imprint lines
    // inside the face, each host standing at its index in the model (the virtual coedge at its
    // first child's, the virtual face at its first child's).
    coedge->SetGCIndex(chain[0]->GetGCIndex());
    face->OrderChildren();
    face->SetGCIndex(face->Child(0)->GetGCIndex());
    const gml_VertexGI* inChain = VertexAt(*model, {2, 0, 0});
    gml_CoedgeGI* line = Between(*model, {5, 0, 0}, {5, 4, 0});
    ASSERT_TRUE(inChain && line);
    MarkSoft(line);
    integrator->SoftVertices().append(const_cast<gml_VertexGI*>(inChain));
    integrator->SoftCoedges().append(line);
    integrator->RebuildSoftEdgeTables();

    EXPECT_EQ(vtp_GetHostGCFromIgnoredGC(inChain), model->GetCoedge(coedge->GetGCIndex()));
    EXPECT_EQ(vtp_GetHostGCFromIgnoredGC(line), model->GetFace(face->GetGCIndex()));
    EXPECT_EQ(vtp_GetHostGCFromIgnoredGC(faces.at(0)), nullptr);
    EXPECT_EQ(vtp_GetHostGCFromIgnoredGC(VertexAt(*model, {0, 0, 0})), nullptr) << "not absorbed";
    EXPECT_EQ(vtp_GetHostGCFromIgnoredGC(nullptr), nullptr);
    model->SetVirtualCompIntegrator(nullptr);
    integrator = nullptr;
    EXPECT_EQ(vtp_GetHostGCFromIgnoredGC(inChain), nullptr);
}

TEST_F(PlateWithVirtuals, AngleAndHostFaceThroughVirtualComponents) {
    // At the chain's start the virtual coedge stands for its first child.
    const gml_VertexGI* corner = VertexAt(*model, {0, 0, 0});
    gml_CoedgeGI* left = Between(*model, {0, 0, 0}, {0, 4, 0});
    ASSERT_TRUE(corner && left);
    double viaVirtual = -1, viaChild = -2;
    ASSERT_TRUE(AngleBetweenEdgesAtVertex(corner, coedge, left, viaVirtual));
    ASSERT_TRUE(AngleBetweenEdgesAtVertex(corner, chain[0], left, viaChild));
    EXPECT_EQ(viaVirtual, viaChild);
    // Inside the chain it has no child at the vertex.
    EXPECT_FALSE(AngleBetweenEdgesAtVertex(VertexAt(*model, {2, 0, 0}), coedge, left, viaVirtual));

    // A plain vertex: the face of its first edge.
    const gml_FaceGI* host = HostFaceOfVertex(corner);
    ASSERT_TRUE(host);
    EXPECT_TRUE(host == faces.at(0) || host == faces.at(1) || host == faces.at(2) || host == face);
    EXPECT_EQ(HostFaceOfVertex(nullptr), nullptr);
    // A virtual vertex: the face of the coedge on its first circuit, as the kernel names it now
    // (the virtual face over the plate's faces).
    vtp_Vertex* virtualCorner = new vtp_Vertex(VertexAt(*model, {0, 0, 0}));
    EXPECT_EQ(HostFaceOfVertex(virtualCorner), face);
    virtualCorner->ReleaseChildren(false);
    delete virtualCorner;
}

// The plate integrated: its bottom chain as one virtual coedge (the vertices at x = 2 and 5
// soft) and its three faces as one virtual face (the lines x = 2 and 5 soft).
TEST(SoftValidity, HostsAndFlatteningOfAnIntegratedModel) {
    vtp_fixtures::Start();
    auto model = vtp_fixtures::ImprintedPlate();
    ASSERT_TRUE(model);
    std::vector<gml_CoedgeGI*> chain = vtp_fixtures::PlateBottomChain(*model);
    ASSERT_EQ(chain.size(), 3u);
    gml_VertexGI* inner = VertexAt(*model, {2, 0, 0});
    gml_CoedgeGI* line = Between(*model, {5, 0, 0}, {5, 4, 0});
    ASSERT_TRUE(inner && line);
    for (const gml_GeometricComponent* soft : std::initializer_list<const gml_GeometricComponent*>{
             inner, VertexAt(*model, {5, 0, 0}), Between(*model, {2, 0, 0}, {2, 4, 0}), line})
        MarkSoft(soft);
    vtp_Coedge::ChildList pieces;
    for (gml_CoedgeGI* c : chain) pieces.append(c);
    omu_ObjVarray<gml_FaceGI> faces;
    for (int i = 1; gml_FaceGI* f = model->GetFace(i); ++i) faces.append(f);
    ASSERT_EQ(faces.length(), 3);
    auto* coedge = new vtp_Coedge(pieces);
    auto* face = new vtp_Face(faces);
    model->SetVirtualCompIntegrator(new vtp_VirtualCompIntegrator);
    model->IntegrateVirtualComponents();
    ASSERT_TRUE(model->GetVirtualCompIntegrator()->HasVirtualComps());
    ASSERT_EQ(model->GetCoedge(coedge->GetGCIndex()), coedge);
    ASSERT_EQ(model->GetFace(face->GetGCIndex()), face);

    EXPECT_EQ(vtp_GetHostGCFromIgnoredGC(inner), coedge);
    EXPECT_EQ(vtp_GetHostGCFromIgnoredGC(line), face);
    EXPECT_EQ(vtp_GetHostGCFromIgnoredGC(face), nullptr);

    Comps comps;
    comps.append(face);
    comps.append(coedge);
    vtp_FlattenVirtualComponents(comps);
    ASSERT_EQ(comps.length(), 6);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(comps.at(i), face->Child(i));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(comps.at(3 + i), chain[static_cast<std::size_t>(i)]);
}

}  // namespace

}  // namespace CAE_TEST_FILE
