// The free functions over interface objects: material angles, bounding relations, neighbours,
// virtual-topology and Boolean-mark predicates, highest-dimension components, point matching
// and the list conversions; and the vertex object's queries.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "aci/impl/aci_CaxArrays.h"
#include "aci/impl/aci_caxBoolMark.h"
#include "aci/impl/aci_caxSet.h"
#include "aci/impl/aci_caxVirtualTopoProp.h"
#include "app/cow/cow_List.h"
#include "app/gsl/gsl_Util.h"
#include "app/gsl/gsl_Vector.h"
#include "app/mem/mem_Alloc.h"
#include "app/omi/omi_BlkBitVect.h"
#include "coedge_fixture.h"
#include "fixtures/dtr_faces.h"
#include "fixtures/mut_face_bodies.h"
#include "gml/impl/gml_Functions.h"

namespace CAE_TEST_FILE {

namespace {

using coedge_test::Components;

constexpr double kPi = M_PI;

class Functions : public ::testing::Test {
protected:
    static void SetUpTestSuite() { coedge_test::Start(); }
    void TearDown() override { gml_CoedgeGI::SetPointOnCaching(false); }
};

// The face of the model whose outward normal at its centre is n.
const gml_FaceGI* FaceFacing(const Components& comps, const gsl_Vector& n) {
    for (const gml_FaceGI* f : comps.Faces()) {
        gsl_Vector normal;
        const gsl_Point p = f->GetArbitraryPointIn();
        if (f->EvaluateNormal(normal, p) && normal.NormalizedCopy().Dot(n) > 0.999) return f;
    }
    return nullptr;
}

// Every corner of the face: the coedge, its start vertex and the material angle there.
std::vector<std::pair<const gml_CoedgeGI*, double>> Corners(const gml_FaceGI& face) {
    std::vector<std::pair<const gml_CoedgeGI*, double>> out;
    int n = 0;
    const gml_CoedgeGI** coedges = gml_GetFaceCoedges(&face, n);
    for (int i = 0; i < n; ++i)
        out.emplace_back(coedges[i], gml_GetMaterialAngle(*coedges[i]->StartVertex(), *coedges[i], face));
    mem_Free(coedges);
    return out;
}

TEST_F(Functions, MaterialAngleAtConvexReflexAndSingleCorners) {
    {   // every corner of every face of the block: pi / 2
        Components block(coedge_test::Block());
        for (const gml_FaceGI* f : block.Faces())
            for (const auto& [c, angle] : Corners(*f)) EXPECT_NEAR(angle, kPi / 2, 1e-9);
    }
    {   // the L-shaped top face: one reflex corner at (5, 5, 10)
        Components l(coedge_test::LBlock());
        const gml_FaceGI* top = FaceFacing(l, gsl_Vector(0, 0, 1));
        ASSERT_NE(top, nullptr);
        const auto corners = Corners(*top);
        ASSERT_EQ(corners.size(), 6u);
        int reflex = 0;
        for (const auto& [c, angle] : corners) {
            gsl_Point at;
            c->StartVertex()->GetCoords(at);
            const bool inner = at.GetDistance(gsl_Point(5, 5, 10)) < 1e-6;
            reflex += inner;
            EXPECT_NEAR(angle, inner ? 3 * kPi / 2 : kPi / 2, 1e-9);
            // the four-argument form with the previous coedge given says the same
            EXPECT_NEAR(gml_GetMaterialAngle(*c->StartVertex(), *c, *c->Previous(), *top), angle, 1e-12);
        }
        EXPECT_EQ(reflex, 1);
    }
    {   // a sheet's corners (its own normal, not a cell's)
        Components sheet(coedge_test::Sheet());
        for (const auto& [c, angle] : Corners(*sheet.Faces()[0])) EXPECT_NEAR(angle, kPi / 2, 1e-9);
    }
    {   // a loop of one coedge: pi; no previous coedge: 0
        Components cyl(coedge_test::Cylinder());
        const gml_FaceGI* top = FaceFacing(cyl, gsl_Vector(0, 0, 1));
        ASSERT_NE(top, nullptr);
        const gml_CoedgeGI* circle = top->LoopFirstCoedge(1);
        ASSERT_NE(circle, nullptr);
        EXPECT_EQ(circle->Previous(), nullptr) << "the flat interface names no neighbour that is itself";
        EXPECT_DOUBLE_EQ(gml_GetMaterialAngle(*circle->StartVertex(), *circle, *top), kPi);
        Components wire(coedge_test::Wire({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}));
        int first = 0;
        for (const gml_CoedgeGI* c : wire.Coedges()) {
            if (c->Previous()) continue;
            ++first;
            EXPECT_EQ(gml_GetMaterialAngle(*c->StartVertex(), *c, *top), 0.0);
        }
        EXPECT_EQ(first, 1);
    }
}

// A face without a normal anywhere.
class NormalLessFace : public gml_FaceGI {
public:
    using gml_FaceGI::gml_FaceGI;
    int EvaluateNormal(gsl_Vector&, const gsl_Point&) const override { return 0; }
};

TEST_F(Functions, MaterialAngleAtAConeApexAndWithoutAnyNormal) {
    Components cone(coedge_test::Cone());
    const gml_FaceGI* side = nullptr;
    for (const gml_FaceGI* f : cone.Faces())
        if (f->Type() == 2) side = f;
    ASSERT_NE(side, nullptr);
    // the side's corner at the base: the rim meets the seamless side, no corner at all there
    for (const auto& [c, angle] : Corners(*side)) {
        EXPECT_GE(angle, 0.0);
        EXPECT_LT(angle, 2 * kPi);
    }
    const gml_CoedgeGI* c = side->LoopFirstCoedge(1);
    ASSERT_NE(c, nullptr);
    ASSERT_NE(c->StartVertex(), nullptr);
    // The base circle is a loop of one coedge, with no neighbour in its loop (and a coedge that
    // follows itself needs no normal): the base face's coedge on the circle arrives instead.
    const gml_CoedgeGI* previous = c->NextOnEdge();
    ASSERT_NE(previous, nullptr);
    ASSERT_NE(previous, c);
    coedge_test::BackPointerGuard guard(side->CaxRepresentation());
    NormalLessFace flat(cone.Model(), side->CaxRepresentation());
    EXPECT_THROW(gml_GetMaterialAngle(*c->StartVertex(), *c, *previous, flat), gml_NotFoundException);
}

TEST_F(Functions, BoundingRelationsOfAPartitionedBlock) {
    Components p(coedge_test::PartitionedBlock());
    ASSERT_EQ(p.Cells().size(), 2u);
    ASSERT_EQ(p.Faces().size(), 11u);
    // the cells by their volumes' side: the left one holds the vertex (0, 0, 0)
    const gml_VertexGI* origin = p.VertexAt(gsl_Point(0, 0, 0));
    const gml_VertexGI* far = p.VertexAt(gsl_Point(10, 10, 10));
    const gml_VertexGI* middle = p.VertexAt(gsl_Point(4, 0, 0));
    ASSERT_TRUE(origin && far && middle);
    const gml_CellGI* left = gml_IsVertexInCell(origin, p.Cells()[0]) ? p.Cells()[0] : p.Cells()[1];
    const gml_CellGI* right = left == p.Cells()[0] ? p.Cells()[1] : p.Cells()[0];
    EXPECT_TRUE(gml_IsVertexInCell(origin, left));
    EXPECT_FALSE(gml_IsVertexInCell(origin, right));
    EXPECT_TRUE(gml_IsVertexInCell(middle, left));
    EXPECT_TRUE(gml_IsVertexInCell(middle, right));
    EXPECT_FALSE(gml_IsVertexInCell(nullptr, right));

    int shared = 0;
    for (const gml_FaceGI* f : p.Faces()) {
        const bool both = gml_FaceDoubleSided(f);
        shared += both;
        int n = 0;
        const gml_CoedgeGI** coedges = gml_GetFaceCoedges(f, n);
        ASSERT_GT(n, 0);
        const bool inLeft = gml_CoedgeBoundsCell(coedges[0], left), inRight = gml_CoedgeBoundsCell(coedges[0], right);
        EXPECT_TRUE(inLeft || inRight);
        EXPECT_EQ(inLeft && inRight, both);
        for (int i = 0; i < n; ++i) {
            EXPECT_TRUE(gml_EdgeBoundFace(coedges[i], f));
            EXPECT_TRUE(gml_IsVertexInFace(f, coedges[i]->StartVertex()));
        }
        mem_Free(coedges);
        int nv = 0;
        const gml_VertexGI** vertices = gml_GetFaceVertices(f, nv);
        EXPECT_EQ(nv, 4);
        mem_Free(vertices);
        EXPECT_EQ(gml_IsVertexInFace(f, origin) && gml_IsVertexInFace(f, far), false);
    }
    EXPECT_EQ(shared, 1);
    int nl = 0, nr = 0;
    const gml_FaceGI** lf = gml_GetCellFaces(left, nl);
    const gml_FaceGI** rf = gml_GetCellFaces(right, nr);
    EXPECT_EQ(nl, 6);
    EXPECT_EQ(nr, 6);
    std::set<const gml_FaceGI*> common;
    for (int i = 0; i < nl; ++i)
        for (int k = 0; k < nr; ++k)
            if (lf[i] == rf[k]) common.insert(lf[i]);
    ASSERT_EQ(common.size(), 1u);
    EXPECT_TRUE(gml_FaceDoubleSided(*common.begin()));
    mem_Free(lf);
    mem_Free(rf);
    EXPECT_FALSE(gml_CoedgeBoundsCell(nullptr, left));
    EXPECT_FALSE(gml_EdgeBoundFace(nullptr, p.Faces()[0]));
    EXPECT_FALSE(gml_FaceDoubleSided(nullptr));
    int n = -1;
    EXPECT_EQ(gml_GetCellFaces(nullptr, n), nullptr);
    EXPECT_EQ(n, 0);
}

TEST_F(Functions, FacesAroundAnEdge) {
    Components p(coedge_test::PartitionedBlock());
    std::map<int, int> rings;   // faces round the edge -> coedges seen
    for (const gml_CoedgeGI* c : p.Coedges()) {
        int n = 0;
        const gml_FaceGI** faces = gml_GetFacesAroundEdge(c, n);
        ++rings[n];
        for (int i = 0; i < n; ++i) EXPECT_TRUE(gml_EdgeBoundFace(c, faces[i]));
        mem_Free(faces);
    }
    // the four edges of the shared face have three faces round them (two coplanar halves and
    // the partition), every other edge two
    EXPECT_EQ(rings.size(), 2u);
    EXPECT_GT(rings[3], 0);
    EXPECT_GT(rings[2], 0);
    Components sheet(coedge_test::Sheet());
    int n = 0;
    const gml_FaceGI** one = gml_GetFacesAroundEdge(sheet.Coedges()[0], n);
    EXPECT_EQ(n, 1);
    mem_Free(one);
    Components wire(coedge_test::Wire({{0, 0, 0}, {1, 0, 0}}));
    EXPECT_EQ(gml_GetFacesAroundEdge(wire.Coedges()[0], n), nullptr);
    EXPECT_EQ(n, 0);
}

}  // namespace

}  // namespace CAE_TEST_FILE

// The shared kernel fixture (its header clashes with the model's kind names).
namespace kernel_fixtures {
BODY* make_block_with_inner_face();
}

namespace CAE_TEST_FILE {

namespace {

TEST_F(Functions, ACoedgeIsInsideOnlyAmongSolidFaces) {
    // A face embedded in a solid has solid on both sides: its edges are inside. Every edge of
    // a plain block has a boundary face around it.
    Components block(coedge_test::Block());
    for (const gml_CoedgeGI* c : block.Coedges()) EXPECT_FALSE(gml_IsCoedgeInside(c));
    Components embedded(kernel_fixtures::make_block_with_inner_face());
    int inside = 0;
    for (const gml_CoedgeGI* c : embedded.Coedges()) inside += gml_IsCoedgeInside(c);
    EXPECT_EQ(inside, 4);   // the four edges of the embedded square
    Components sheet(coedge_test::Sheet());
    EXPECT_FALSE(gml_IsCoedgeInside(sheet.Coedges()[0]));   // a shell face
    Components wire(coedge_test::Wire({{0, 0, 0}, {1, 0, 0}}));
    EXPECT_FALSE(gml_IsCoedgeInside(wire.Coedges()[0]));    // no face around it
    EXPECT_FALSE(gml_IsCoedgeInside(nullptr));
}

TEST_F(Functions, VertexCoordsCoedgesAndFacets) {
    Components block(coedge_test::Block());
    ASSERT_EQ(block.Vertices().size(), 8u);
    for (const gml_VertexGI* v : block.Vertices()) {
        gsl_Point at;
        v->GetCoords(at);
        int n = 0;
        const gml_CoedgeGI** coedges = v->Coedges(n);
        ASSERT_EQ(n, 6);
        std::set<const gml_CoedgeGI*> distinct(coedges, coedges + n);
        EXPECT_EQ(distinct.size(), 6u);
        for (int i = 0; i < n; ++i) {
            gsl_Point s, e;
            coedges[i]->StartPoint(s);
            coedges[i]->EndPoint(e);
            EXPECT_TRUE(s.GetDistance(at) < 1e-9 || e.GetDistance(at) < 1e-9);
        }
        mem_Free(coedges);
    }
    gml_VertexGI* v = block.Vertices()[0];
    cax_DisplayMesh* mesh = v->GetFacets();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(v->GetFacets(), mesh);
    EXPECT_NE(v->GetFacets(true), nullptr);
    // a vertex on no edge has no coedges
    Components empty(nullptr);
    EXPECT_TRUE(empty.Model().OK());
}

TEST_F(Functions, FaceCoedgesWithTheirPartners) {
    Components block(coedge_test::Block());
    const gml_FaceGI* face = block.Model().GetFace(1);
    ASSERT_NE(face, nullptr);
    int own = 0, all = 0;
    const gml_CoedgeGI** coedges = gml_GetFaceCoedges(face, own);
    const gml_CoedgeGI** withPartners = gml_GetFaceCoedgesAndPartners(face, all);
    ASSERT_EQ(own, 4);
    EXPECT_EQ(gml_GetNumCoedgesInFace(face), 4);
    // The face's own coedges first, then each edge's partner on the neighbouring face, once.
    ASSERT_EQ(all, 8);
    for (int i = 0; i < own; ++i) EXPECT_EQ(withPartners[i], coedges[i]);
    std::set<const gml_CoedgeGI*> distinct(withPartners, withPartners + all);
    EXPECT_EQ(distinct.size(), 8u);
    for (int i = own; i < all; ++i) {
        EXPECT_NE(withPartners[i]->GetFacePtr(), face);
        bool partnered = false;
        for (int k = 0; k < own; ++k) partnered = partnered || withPartners[i]->SameEdge(coedges[k]);
        EXPECT_TRUE(partnered);
    }
    mem_Free(coedges);
    mem_Free(withPartners);
    int none = -1;
    EXPECT_EQ(gml_GetFaceCoedgesAndPartners(nullptr, none), nullptr);
    EXPECT_EQ(none, 0);
}

TEST_F(Functions, CurveParameterFromNormFollowsTheCoedge) {
    Components block(coedge_test::Block());
    int reversed = 0;
    for (const gml_CoedgeGI* c : block.Coedges()) {
        reversed += !c->IncreasingParameter();
        gsl_Point s, e, p0, p1, pm;
        c->StartPoint(s);
        c->EndPoint(e);
        c->EvaluatePosition(p0, gml_CurveParameterFromNorm(c, 0.0));
        c->EvaluatePosition(p1, gml_CurveParameterFromNorm(c, 1.0));
        c->EvaluatePosition(pm, gml_CurveParameterFromNorm(c, 0.5));
        EXPECT_LT(p0.GetDistance(s), 1e-9);
        EXPECT_LT(p1.GetDistance(e), 1e-9);
        EXPECT_NEAR(pm.GetDistance(s), 5.0, 1e-9);
    }
    EXPECT_EQ(reversed, 12) << "each edge's partner runs against it";
    EXPECT_EQ(gml_CurveParameterFromNorm(nullptr, 0.5), 0.0);
}

TEST_F(Functions, DistanceToAStraightLine) {
    const struct {
        gsl_Vector dir;
        gsl_Point on, p;
        double expected;
    } cases[] = {
        {gsl_Vector(1, 0, 0), gsl_Point(0, 0, 0), gsl_Point(5, 3, 4), 5.0},
        {gsl_Vector(0, 0, 7), gsl_Point(1, 1, 1), gsl_Point(1, 1, -9), 0.0},
        {gsl_Vector(1, 1, 0), gsl_Point(0, 0, 0), gsl_Point(1, -1, 0), std::sqrt(2.0)},
        {gsl_Vector(0, 0, 0), gsl_Point(0, 0, 0), gsl_Point(3, 4, 0), 5.0},   // no direction
    };
    for (const auto& c : cases) EXPECT_NEAR(gml_GetDistanceToStrLine(c.dir, c.on, c.p), c.expected, 1e-12);
}

TEST_F(Functions, ListConversions) {
    cow_List<int> list;
    list.Append(3).Append(-1).Append(7);
    cax_IntArray a = gml_CowToCax(list);
    ASSERT_EQ(a.count, 3);
    EXPECT_EQ(a.items[1], -1);
    const cow_List<int> back = gml_CaxToCow(a);
    ASSERT_EQ(back.Size(), 3);
    EXPECT_EQ(back[2], 7);
    cax_ClearIntArray(&a);
    cax_IntArray none = gml_CowToCax(cow_List<int>());
    EXPECT_EQ(none.count, 0);
    EXPECT_EQ(gml_CaxToCow(none).Size(), 0);
    cax_ClearIntArray(&none);

    Components block(coedge_test::Block());
    gml_GeometricModel::CompList faces;
    block.Model().GetGMComps(FACE_TYPE, faces);
    cax_ENTITY_LIST entities = gml_OmuToCax(faces);
    ASSERT_EQ(entities.count, 6);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(entities.items[i], faces[i]->CaxRepresentation().entity);
    cax_ClearEntityList(&entities);
}

TEST_F(Functions, VirtualTopologyAndBooleanMarks) {
    Components block(coedge_test::Block());
    gml_CoedgeGI* c = block.Coedges()[0];
    gml_CoedgeGI* partner = c->NextOnEdge();
    gml_VertexGI* v = block.Vertices()[0];
    gml_FaceGI* f = block.Faces()[0];
    for (const gml_GeometricComponent* g : std::initializer_list<const gml_GeometricComponent*>{c, v, f, nullptr}) {
        EXPECT_FALSE(gml_IsSoftVirtTopo(g));
        EXPECT_FALSE(gml_IsChildVirtTopo(g));
        EXPECT_FALSE(gml_IsAttachmentPt(g));
        EXPECT_FALSE(gml_IsAttachmentLine(g));
        EXPECT_FALSE(gml_HasNonMeshableBoolMark(g));
    }
    cax_IntArray ids = cax_CreateIntArray(1);
    ids.items[0] = 77;
    cax_ENTITY ce = c->CaxRepresentation(), ve = v->CaxRepresentation(), fe = f->CaxRepresentation();
    ASSERT_EQ(cax_VirtualTopoProp_FirstCreation(&ce, &ids, 1, 6, 11, 1, 1), 0);   // soft, on the edge
    ASSERT_EQ(cax_VirtualTopoProp_FirstCreation(&fe, &ids, 1, 6, 11, 1, 2), 0);   // child
    cax_ClearIntArray(&ids);
    int id = 0;
    EXPECT_TRUE(gml_IsSoftVirtTopo(partner, id)) << "a coedge stands for its edge";
    EXPECT_EQ(id, 77);
    EXPECT_FALSE(gml_IsChildVirtTopo(partner));
    id = 0;
    EXPECT_TRUE(gml_IsChildVirtTopo(f, id));
    EXPECT_EQ(id, 77);
    EXPECT_FALSE(gml_IsSoftVirtTopo(f));

    ASSERT_EQ(cax_BoolMark_CreateAttachmentPt(&ve), 0);
    EXPECT_TRUE(gml_IsAttachmentPt(v));
    EXPECT_FALSE(gml_IsAttachmentLine(v));
    cax_ENTITY edge = CaxEntity(c->GetCaxEdge());   // the marks of an edge sit on the edge
    ASSERT_EQ(cax_BoolMark_CreateAttachmentLine(&edge), 0);
    ASSERT_EQ(cax_BoolMark_CreateNonMeshable(&edge), 0);
    EXPECT_TRUE(gml_IsAttachmentLine(partner));
    EXPECT_TRUE(gml_HasNonMeshableBoolMark(partner));
    EXPECT_FALSE(gml_HasNonMeshableBoolMark(v));
}

TEST_F(Functions, VirtualTopologyMarkEdits) {
    Components block(coedge_test::Block());
    gml_CoedgeGI* c = block.Coedges()[0];
    gml_CoedgeGI* partner = c->NextOnEdge();
    gml_VertexGI* v = block.Vertices()[0];
    gml_FaceGI* f = block.Faces()[0];
    int id = -1;
    EXPECT_FALSE(gml_HasVirtTopoAttrib(c, id));
    EXPECT_EQ(id, 0);
    EXPECT_FALSE(gml_HasVirtTopoAttrib(nullptr, id));
    cax_IntArray ids = cax_CreateIntArray(1);
    ids.items[0] = 31;
    for (gml_GeometricComponent* g : std::initializer_list<gml_GeometricComponent*>{c, v, f}) {
        cax_ENTITY e = g->CaxRepresentation();
        ASSERT_EQ(cax_VirtualTopoProp_FirstCreation(&e, &ids, 1, 6, 11, 1, 1), 0);
    }
    cax_ClearIntArray(&ids);
    EXPECT_TRUE(gml_HasVirtTopoAttrib(partner, id)) << "a coedge stands for its edge";
    EXPECT_EQ(id, 31);

    // Disabled: still there, but neither soft nor child.
    gml_GeometricModel::CompList list;
    list.append(partner);
    list.append(v);
    gml_DisableVirtualTopoAttribs(list);
    EXPECT_TRUE(gml_HasVirtTopoAttrib(c, id));
    EXPECT_FALSE(gml_IsSoftVirtTopo(c));
    EXPECT_FALSE(gml_IsChildVirtTopo(c));
    EXPECT_FALSE(gml_IsSoftVirtTopo(v));
    EXPECT_TRUE(gml_IsSoftVirtTopo(f)) << "not listed";

    gml_DeleteVirtualTopoAttribs(list);
    EXPECT_FALSE(gml_HasVirtTopoAttrib(c, id));
    EXPECT_FALSE(gml_HasVirtTopoAttrib(v, id));
    gml_DeleteVirtualTopoAttrib(f);
    EXPECT_FALSE(gml_HasVirtTopoAttrib(f, id));
    gml_DeleteVirtualTopoAttrib(nullptr);
    gml_DeleteVirtualTopoAttribs(gml_GeometricModel::CompList());
}

TEST_F(Functions, SetMembershipsNotCommonToAllAreRemoved) {
    Components block(coedge_test::Block());
    gml_FaceGI* a = block.Faces()[0];
    gml_FaceGI* b = block.Faces()[1];
    cax_ENTITY ae = a->CaxRepresentation(), be = b->CaxRepresentation();
    ASSERT_EQ(cax_Set_Create(&ae, 40, 1, 5), 0);   // both faces
    ASSERT_EQ(cax_Set_Create(&be, 40, 1, 5), 0);
    ASSERT_EQ(cax_Set_Create(&ae, 41, 1, 5), 0);   // the first only
    auto inSet = [](cax_ENTITY e, int setId) {
        int idValue = setId, result = 0;
        cax_IntArray one{1, &idValue};
        cax_Set_IsFrom(&e, &one, 0, &result);
        return result == 1;
    };
    gml_GeometricModel::CompList one;
    one.append(a);
    gml_RemoveSetSurfIfNotCommonToAll(one);
    EXPECT_TRUE(inSet(ae, 41)) << "a single component keeps its sets";

    gml_GeometricModel::CompList both;
    both.append(a);
    both.append(b);
    gml_RemoveSetSurfIfNotCommonToAll(both);
    EXPECT_TRUE(inSet(ae, 40));
    EXPECT_TRUE(inSet(be, 40));
    EXPECT_FALSE(inSet(ae, 41));
}

// A face that says it is virtual.
class VirtualFace : public gml_FaceGI {
public:
    using gml_FaceGI::gml_FaceGI;
    bool IsVirtual() const override { return true; }
};

TEST_F(Functions, AVirtualComponentIsNoChild) {
    Components block(coedge_test::Block());
    gml_FaceGI* f = block.Faces()[0];
    cax_IntArray ids = cax_CreateIntArray(1);
    ids.items[0] = 5;
    cax_ENTITY fe = f->CaxRepresentation();
    ASSERT_EQ(cax_VirtualTopoProp_FirstCreation(&fe, &ids, 1, 6, 11, 1, 2), 0);
    cax_ClearIntArray(&ids);
    coedge_test::BackPointerGuard guard(fe);
    VirtualFace virt(block.Model(), fe);
    EXPECT_TRUE(gml_IsChildVirtTopo(f));
    EXPECT_FALSE(gml_IsChildVirtTopo(&virt));
}

TEST_F(Functions, ConnectedFacesBySurfaceAndCurvature) {
    Components seams(coedge_test::BlockWithSeams());
    ASSERT_EQ(seams.Faces().size(), 10u);
    const gml_FaceGI* top = FaceFacing(seams, gsl_Vector(0, 0, 1));
    ASSERT_NE(top, nullptr);
    omi_BlkBitVect bits;
    gml_GetConnectedFaces(top, true, false, 0.02, bits);
    ASSERT_EQ(bits.Count(), 2);   // both halves of the top, nothing across the sharp edges
    for (omi_BlkBitVectTrav t(bits); t.More(); t.Next()) {
        const gml_FaceGI* f = seams.Model().GetFace(t.Current());
        ASSERT_NE(f, nullptr);
        gsl_Vector n;
        ASSERT_TRUE(f->EvaluateNormal(n, f->GetArbitraryPointIn()));
        EXPECT_GT(n.NormalizedCopy().Dot(gsl_Vector(0, 0, 1)), 0.999);
    }
    // the flags and the tolerance change nothing
    omi_BlkBitVect other;
    gml_GetConnectedFaces(top, false, true, 5.0, other);
    EXPECT_TRUE(other == bits);
    // the cylinder's side joins neither of its flat ends
    Components cyl(coedge_test::Cylinder());
    omi_BlkBitVect one;
    for (const gml_FaceGI* f : cyl.Faces()) {
        one.Clear();
        gml_GetConnectedFaces(f, true, true, 0.02, one);
        EXPECT_EQ(one.Count(), 1);
        EXPECT_TRUE(one.Test(f->GetGCIndex()));
    }
    omi_BlkBitVect untouched;
    gml_GetConnectedFaces(nullptr, true, true, 0.02, untouched);
    EXPECT_TRUE(untouched.IsEmpty());
}

// A face of the given principal curvatures that shares its surface with no other face.
class CurvedFace : public gml_FaceGI {
public:
    CurvedFace(gml_GeometricModel& model, cax_ENTITY entity, double k1, double k2)
        : gml_FaceGI(model, entity), m_K1(k1), m_K2(k2) {}
    using gml_FaceGI::EvalPrincipalCurvature;
    void EvalPrincipalCurvature(const gsl_Point&, double& k1, double& k2) const override {
        k1 = m_K1;
        k2 = m_K2;
    }
    bool CommonSurface(const gml_FaceGI&) const override { return false; }

private:
    double m_K1, m_K2;
};

// Half a cylinder of radius 2 (curvatures 1/2 and 0) beside a face as curved on average but
// curved alike both ways (1/4 and 1/4): joined by the mean curvature alone, parted once the
// secondary curvature is asked for.
TEST_F(Functions, ConnectedFacesWithTheSecondaryCurvature) {
    Components split(coedge_test::SplitCylinder());
    std::vector<gml_FaceGI*> halves;
    for (gml_FaceGI* f : split.Faces()) {
        double k1 = 0, k2 = 0;
        f->EvalPrincipalCurvature(f->GetArbitraryPointIn(), k1, k2);
        if (std::fabs(k1) + std::fabs(k2) > 0.1) halves.push_back(f);
    }
    ASSERT_EQ(halves.size(), 2u);
    cax_ENTITY entity = halves[0]->CaxRepresentation();
    coedge_test::BackPointerGuard guard(entity);
    struct Case { double k1, k2; bool secondary; int count; };
    const Case cases[] = {{0.25, 0.25, false, 2}, {0.25, 0.25, true, 1}, {0.5, 0.0, true, 2}, {0.5, 0.4, false, 1}};
    for (const Case& c : cases) {
        CurvedFace start(split.Model(), entity, c.k1, c.k2);
        start.SetGCIndex(halves[0]->GetGCIndex());
        if (c.secondary) setenv("ZVR_CURV_SECONDARY", "1", 1);
        omi_BlkBitVect bits;
        gml_GetConnectedFaces(&start, true, true, 0.02, bits);
        unsetenv("ZVR_CURV_SECONDARY");
        EXPECT_EQ(bits.Count(), c.count) << c.k1 << " " << c.k2 << " " << c.secondary;
        EXPECT_TRUE(bits.Test(halves[0]->GetGCIndex()));
        EXPECT_EQ(bits.Test(halves[1]->GetGCIndex()), c.count == 2);
    }
}

TEST_F(Functions, HighestDimensionComponents) {
    const struct {
        BODY* (*make)();
        int cells, faces, coedges, vertices;
    } cases[] = {
        {coedge_test::Block, 1, 0, 0, 0},
        {coedge_test::PartitionedBlock, 2, 0, 0, 0},
        {coedge_test::Sheet, 0, 1, 0, 0},
        {[] { return coedge_test::Wire({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}); }, 0, 0, 2, 0},
    };
    for (const auto& k : cases) {
        Components comps(k.make());
        gml_GeometricModel::CompList out;
        const int n = gml_GetHighestDimGCs(&comps.Model(), out);
        int counts[5] = {};
        for (int i = 0; i < out.length(); ++i) ++counts[out[i]->CompType()];
        EXPECT_EQ(n, out.length());
        EXPECT_EQ(counts[CELL_TYPE], k.cells);
        EXPECT_EQ(counts[FACE_TYPE], k.faces);
        EXPECT_EQ(counts[COEDGE_TYPE], k.coedges);
        EXPECT_EQ(counts[VERTEX_TYPE], k.vertices);
    }
    gml_GeometricModel::CompList none;
    EXPECT_EQ(gml_GetHighestDimGCs(nullptr, none), 0);
}

TEST_F(Functions, MatchingComponentByPoint) {
    Components block(coedge_test::Block());
    gml_GeometricModel::CompList faces, vertices, coedges, empty;
    block.Model().GetGMComps(FACE_TYPE, faces);
    block.Model().GetGMComps(VERTEX_TYPE, vertices);
    block.Model().GetGMComps(COEDGE_TYPE, coedges);
    const gml_FaceGI* top = FaceFacing(block, gsl_Vector(0, 0, 1));
    const gml_FaceGI* front = FaceFacing(block, gsl_Vector(0, -1, 0));
    ASSERT_TRUE(top && front);

    EXPECT_EQ(gml_GetMatchingComponent(empty, gsl_Point(5, 5, 10)), nullptr);
    EXPECT_EQ(gml_GetMatchingComponent(faces, gsl_Point(5, 5, 10)), top);
    EXPECT_EQ(gml_GetMatchingComponent(faces, gsl_Point(5, 5, 10), front->GetGCIndex()), top)
        << "a wrong hint is passed over";
    EXPECT_EQ(gml_GetMatchingComponent(faces, gsl_Point(5, 5, 30)), nullptr);
    // on the edge between top and front: on the boundary of both; the hint decides
    EXPECT_EQ(gml_GetMatchingComponent(faces, gsl_Point(5, 0, 10), top->GetGCIndex()), top);
    EXPECT_EQ(gml_GetMatchingComponent(faces, gsl_Point(5, 0, 10), front->GetGCIndex()), front);
    EXPECT_EQ(gml_GetMatchingComponent(faces, gsl_Point(5, 0, 10), front), front);
    const gml_GeometricComponent* either = gml_GetMatchingComponent(faces, gsl_Point(5, 0, 10));
    EXPECT_TRUE(either == top || either == front);

    const gml_VertexGI* corner = block.VertexAt(gsl_Point(10, 10, 10));
    EXPECT_EQ(gml_GetMatchingComponent(vertices, gsl_Point(10, 10, 10)), corner);
    EXPECT_EQ(gml_GetMatchingComponent(vertices, gsl_Point(10, 10, 9)), nullptr);

    // an edge point with point-on caching: the cached point is the one compared first
    const gml_CoedgeGI* edge = block.CoedgeBetween(gsl_Point(0, 0, 10), gsl_Point(10, 0, 10));
    ASSERT_NE(edge, nullptr);
    gml_CoedgeGI::SetPointOnCaching(true);
    gsl_Point cached;
    edge->GetCachedPointOn(cached);
    const gml_GeometricComponent* hit = gml_GetMatchingComponent(coedges, cached);
    ASSERT_NE(hit, nullptr);
    EXPECT_TRUE(static_cast<const gml_CoedgeGI*>(hit)->SameEdge(edge));
}

}  // namespace

namespace {

// A component built again over a face's entity (as a rebuilt model builds its components) is
// what the old face's back pointer names from then on.
TEST_F(Functions, ChildsBackPointerNamesTheComponentNowStandingForTheEntity) {
    auto block = std::make_unique<Components>(coedge_test::Block());
    const gml_FaceGI* top = FaceFacing(*block, gsl_Vector(0, 0, 1));
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(gml_GetChildsBackPointer(nullptr), nullptr);
    EXPECT_EQ(gml_GetChildsBackPointer(top), top);
    std::unique_ptr<gml_GeometricComponent> child(top->Clone(*top->Model(), top->CaxRepresentation()));
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(gml_GetChildsBackPointer(top), child.get());
    EXPECT_EQ(child->PtrOriginalGC(), top);
    // The model goes first: the rebuilt component outlives the entity's owner here.
    block.reset();
}

}  // namespace

namespace {

// Coedges on one curve: a polygon face whose bottom side is two collinear edges, against the
// plain corners of its other sides.
TEST_F(Functions, CoedgesOnOneCurve) {
    cax_BODY body = dtr_fixtures::PolygonSheet({0, 0, 5, 0, 10, 0, 10, 10, 0, 10});
    ASSERT_NE(body.body, nullptr);
    Components sheet(Acis(&body));
    ASSERT_EQ(sheet.Faces().size(), 1u);
    const gml_CoedgeGI* left = sheet.CoedgeBetween(gsl_Point(0, 0, 0), gsl_Point(5, 0, 0));
    const gml_CoedgeGI* right = sheet.CoedgeBetween(gsl_Point(5, 0, 0), gsl_Point(10, 0, 0));
    const gml_CoedgeGI* side = sheet.CoedgeBetween(gsl_Point(10, 0, 0), gsl_Point(10, 10, 0));
    const gml_CoedgeGI* top = sheet.CoedgeBetween(gsl_Point(10, 10, 0), gsl_Point(0, 10, 0));
    ASSERT_TRUE(left && right && side && top);
    const gml_VertexGI* origin = sheet.VertexAt(gsl_Point(0, 0, 0));
    const gml_VertexGI* far = sheet.VertexAt(gsl_Point(10, 0, 0));
    const gml_VertexGI* corner = sheet.VertexAt(gsl_Point(10, 10, 0));
    ASSERT_TRUE(origin && far && corner);

    // the run of the bottom curve, from either end
    EXPECT_TRUE(gml_AreCoedgesConnectedOnComCurve(left, left));
    EXPECT_TRUE(gml_AreCoedgesConnectedOnComCurve(left, right));
    EXPECT_TRUE(gml_AreCoedgesConnectedOnComCurve(right, left));
    EXPECT_FALSE(gml_AreCoedgesConnectedOnComCurve(left, side));
    EXPECT_FALSE(gml_AreCoedgesConnectedOnComCurve(side, top));
    EXPECT_FALSE(gml_AreCoedgesConnectedOnComCurve(nullptr, left));
    // the run's length counts both bottom coedges once, from either of them
    EXPECT_NEAR(gml_GetLengthConnectedComCurve(left, right), 10.0, 1e-9);
    EXPECT_NEAR(gml_GetLengthConnectedComCurve(right, left), 10.0, 1e-9);
    EXPECT_NEAR(gml_GetLengthConnectedComCurve(side, side), 10.0, 1e-9);
    EXPECT_EQ(gml_GetLengthConnectedComCurve(left, nullptr), 0.0);
    // a vertex at either end of the run lies on the curve of both its coedges
    EXPECT_TRUE(gml_IsVertexOnCurve(far, left));
    EXPECT_TRUE(gml_IsVertexOnCurve(origin, right));
    EXPECT_FALSE(gml_IsVertexOnCurve(corner, left));
    EXPECT_TRUE(gml_IsVertexOnCurve(corner, side));
    EXPECT_FALSE(gml_IsVertexOnCurve(origin, side));
}

}  // namespace

namespace {

// All coedges of a one-loop face on one curve: a disc bounded by two half circles of one circle,
// against a half disc, a polygon with two collinear bottom edges and a face with a hole.
TEST_F(Functions, FaceCoedgesOnSameCurve) {
    struct Case {
        const char* name;
        BODY* body;
        bool expected;
    } cases[] = {
        {"disc of two half circles", mut_test::BoundaryBody({mut_test::Arc(2, 0, -2, 0, 0, 0), mut_test::Arc(-2, 0, 2, 0, 0, 0)}),
         true},
        {"half disc", mut_test::BoundaryBody({mut_test::Arc(2, 0, -2, 0, 0, 0), {-2, 0, 2, 0}}), false},
        {"polygon with two collinear edges",
         mut_test::BoundaryBody(mut_test::Polygon({{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}})), false},
        {"disc with a hole",
         mut_test::LoopsBody({{mut_test::Arc(4, 0, -4, 0, 0, 0), mut_test::Arc(-4, 0, 4, 0, 0, 0)},
                              {mut_test::Arc(1, 0, -1, 0, 0, 0), mut_test::Arc(-1, 0, 1, 0, 0, 0)}}),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.body, nullptr);
        Components sheet(c.body);
        ASSERT_EQ(sheet.Faces().size(), 1u);
        EXPECT_EQ(gml_FaceCoedgesOnSameCurve(sheet.Faces()[0]), c.expected);
    }
    EXPECT_FALSE(gml_FaceCoedgesOnSameCurve(nullptr));
}

}  // namespace

}  // namespace CAE_TEST_FILE
