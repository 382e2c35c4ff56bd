// The virtual component integrator and the model around it: integration, release and refresh,
// regeneration of a released model, copies of integrated models (the virtual classes' clones),
// the region a regeneration touched, and the ownership of what a regeneration removes.
//
// The virtual block: the block whose top face is split at x = 3, with the splitting edge and its
// two end vertices soft, one virtual face over the two top faces, the two split top edges
// (y = 0 and y = 10) each a virtual coedge of two children on the top and on the side face, a
// virtual cell over the block's cell and a virtual vertex over the corner (0, 0, 0).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "aci/impl/aci_caxBodyEdit.h"
#include "aci/impl/aci_caxModeling.h"
#include "aci/impl/aci_caxVirtualTopoProp.h"
#include "acm/impl/acm_caxMeshProps.h"
#include "fixtures/vtp_models.h"
#include "vtp_body_edits.h"
#include "gml/impl/gml_CellGI.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_Types.h"
#include "gml/impl/gml_VertexGI.h"
#include "vtp/impl/vtp_Cell.h"
#include "vtp/impl/vtp_Coedge.h"
#include "vtp/impl/vtp_Face.h"
#include "vtp/impl/vtp_Vertex.h"
#include "vtp/impl/vtp_VirtualCompIntegrator.h"

namespace CAE_TEST_FILE {

namespace {

using vtp_fixtures::CoedgeFromTo;
using vtp_fixtures::VertexAt;
using Model = std::unique_ptr<gml_GeometricModel>;
using CompList = gml_VirtualCompIntegrator::CompList;

void* Current(const gml_GeometricComponent* gc) { return vtp_fixtures::BackPointerOf(gc); }
void* Link(const gml_GeometricComponent* gc) { return vtp_fixtures::VirtualChildLinkOf(gc); }

// Marks the entity (a coedge: its edge) with a virtual-topology attribute of the kind.
void Mark(const gml_GeometricComponent* gc, int kind) {
    int ids[1] = {7};
    cax_IntArray list{1, ids};
    cax_ENTITY e = gc->CaxRepresentation();
    ASSERT_EQ(cax_VirtualTopoProp_FirstCreation(&e, &list, 1, 6, 11, 1, kind), 0);
}

gml_CoedgeGI* Between(const gml_GeometricModel& m, const gsl_Point& a, const gsl_Point& b, const gml_FaceGI* f) {
    gml_CoedgeGI* c = CoedgeFromTo(m, a, b, f);
    return c ? c : CoedgeFromTo(m, b, a, f);
}

struct VirtualBlock {
    vtp_Vertex* vertex = nullptr;
    vtp_Coedge* coedges[4] = {};
    vtp_Face* face = nullptr;
    vtp_Cell* cell = nullptr;
};

// Builds the virtual block's components over the model's current components (as the builder
// does) and integrates them.
VirtualBlock BuildVirtualBlock(gml_GeometricModel& m) {
    VirtualBlock out;
    const std::vector<gml_FaceGI*> top = vtp_fixtures::FacesInPlaneZ(m, 10);
    gml_FaceGI* front = vtp_fixtures::FaceContaining(m, gsl_Point(5, 0, 5));
    gml_FaceGI* back = vtp_fixtures::FaceContaining(m, gsl_Point(5, 10, 5));
    if (top.size() != 2 || !front || !back) return out;
    for (double y : {0.0, 10.0}) {
        const gsl_Point line(3, y, 10);
        if (gml_VertexGI* v = VertexAt(m, line); v && !gml_IsSoftVirtTopo(v)) Mark(v, 1);
    }
    for (int i = 1; gml_CoedgeGI* c = m.GetCoedge(i); ++i) {
        gsl_Point s, e;
        c->StartPoint(s);
        c->EndPoint(e);
        if (std::abs(s.X() - 3) < 1e-9 && std::abs(e.X() - 3) < 1e-9 && std::abs(s.Z() - 10) < 1e-9 &&
            std::abs(e.Z() - 10) < 1e-9 && !gml_IsSoftVirtTopo(c))
            Mark(c, 1);
    }
    int k = 0;
    for (double y : {0.0, 10.0}) {
        const gsl_Point a(0, y, 10), mid(3, y, 10), b(10, y, 10);
        for (const gml_FaceGI* side : {static_cast<const gml_FaceGI*>(nullptr), static_cast<const gml_FaceGI*>(y == 0 ? front : back)}) {
            vtp_Coedge::ChildList pieces;
            for (const gml_FaceGI* f : top) {
                if (side) continue;
                if (gml_CoedgeGI* c = Between(m, a, mid, f)) pieces.append(c);
                if (gml_CoedgeGI* c = Between(m, mid, b, f)) pieces.append(c);
            }
            if (side) {
                pieces.append(Between(m, a, mid, side));
                pieces.append(Between(m, mid, b, side));
            }
            // Head to tail.
            if (pieces.length() == 2 && pieces.at(0)->StartVertex() == pieces.at(1)->EndVertex()) {
                gml_CoedgeGI* first = pieces.at(0);
                pieces.set(0, pieces.at(1));
                pieces.set(1, first);
            }
            out.coedges[k++] = new vtp_Coedge(pieces);
        }
    }
    omu_ObjVarray<gml_FaceGI> halves;
    for (gml_FaceGI* f : top) halves.append(f);
    out.face = new vtp_Face(halves);
    out.cell = new vtp_Cell(m.GetCell(1));
    out.vertex = new vtp_Vertex(VertexAt(m, gsl_Point(0, 0, 0)));
    if (!m.GetVirtualCompIntegrator()) m.SetVirtualCompIntegrator(new vtp_VirtualCompIntegrator);
    m.IntegrateVirtualComponents();
    return out;
}

std::vector<gml_GeometricComponent*> Children(const gml_GeometricComponent* gc) {
    std::vector<gml_GeometricComponent*> out;
    if (auto* v = dynamic_cast<const vtp_Vertex*>(gc)) out.push_back(v->Child());
    if (auto* c = dynamic_cast<const vtp_Cell*>(gc)) out.push_back(c->Child());
    if (auto* c = dynamic_cast<const vtp_Coedge*>(gc))
        for (int i = 0; i < c->ChildCount(); ++i) out.push_back(c->Child(i));
    if (auto* f = dynamic_cast<const vtp_Face*>(gc))
        for (int i = 0; i < f->ChildCount(); ++i) out.push_back(f->Child(i));
    return out;
}

std::vector<gml_GeometricComponent*> AllVirtual(const gml_GeometricModel& m) {
    std::vector<gml_GeometricComponent*> out;
    for (gml_CompType kind : {VERTEX_TYPE, COEDGE_TYPE, FACE_TYPE, CELL_TYPE}) {
        const CompList& list = m.GetComps(kind);
        for (int i = 0; i < list.length(); ++i)
            if (list.at(i)->IsVirtual()) out.push_back(list.at(i));
    }
    return out;
}

// The kernel names every child of every virtual component as integrated (the virtual parent)
// or released (the child, with its link naming the parent).
void ExpectLinks(const gml_GeometricModel& m, bool integrated) {
    for (gml_GeometricComponent* v : AllVirtual(m))
        for (gml_GeometricComponent* c : Children(v)) {
            EXPECT_EQ(Current(c), integrated ? static_cast<void*>(v) : static_cast<void*>(c));
            EXPECT_EQ(Link(c), integrated ? static_cast<void*>(c) : static_cast<void*>(v));
        }
}

class IntegratedBlock : public ::testing::Test {
protected:
    void SetUp() override {
        vtp_fixtures::Start();
        model = vtp_fixtures::BlockTopSplit(false);
        ASSERT_TRUE(model);
        ASSERT_EQ(model->GetComps(FACE_TYPE).length(), 7);
        ASSERT_EQ(model->GetComps(COEDGE_TYPE).length(), 30);
        ASSERT_EQ(model->GetComps(VERTEX_TYPE).length(), 10);
        block = BuildVirtualBlock(*model);
        ASSERT_TRUE(block.face && block.cell && block.vertex);
        integrator = dynamic_cast<vtp_VirtualCompIntegrator*>(model->GetVirtualCompIntegrator());
        ASSERT_TRUE(integrator);
    }
    Model model;
    VirtualBlock block;
    vtp_VirtualCompIntegrator* integrator = nullptr;
};

// --- integration, release, refresh -------------------------------------------------------------

TEST_F(IntegratedBlock, IntegrationListsVirtualComponentsInPlaceOfTheirChildren) {
    EXPECT_TRUE(integrator->HasVirtualComps());
    EXPECT_EQ(model->GetComps(FACE_TYPE).length(), 6);
    EXPECT_EQ(model->GetComps(COEDGE_TYPE).length(), 30 - 2 - 8 + 4);
    EXPECT_EQ(model->GetComps(VERTEX_TYPE).length(), 8);
    EXPECT_EQ(model->GetComps(CELL_TYPE).length(), 1);
    EXPECT_EQ(model->GetCell(1), block.cell);
    EXPECT_EQ(integrator->NumberOfChildFaces(), 2);
    EXPECT_EQ(integrator->NumberOfChildCoedges(), 8);
    EXPECT_EQ(integrator->NumberOfChildVertices(), 1);
    EXPECT_EQ(integrator->NumberOfChildCells(), 1);
    EXPECT_EQ(integrator->SoftCoedges().length(), 2);
    EXPECT_EQ(integrator->SoftVertices().length(), 2);
    EXPECT_EQ(integrator->GetVirtualCell(0), block.cell);
    EXPECT_EQ(integrator->GetChildCell(1), block.cell->Child());
    // Every array is numbered by position; the virtual face stands in the place of its first child.
    for (gml_CompType kind : {VERTEX_TYPE, COEDGE_TYPE, FACE_TYPE, CELL_TYPE})
        for (int i = 1; i <= model->GetComps(kind).length(); ++i)
            EXPECT_EQ(model->GetComponent(kind, i)->GetGCIndex(), i);
    // Soft host tables: the splitting edge lies in the virtual face.
    ASSERT_EQ(integrator->SoftEdgeCount(), 1);
    EXPECT_EQ(integrator->SoftEdgeToFace(1), block.face->GetGCIndex());
    ExpectLinks(*model, true);
}

TEST_F(IntegratedBlock, ReleaseHandsTheEntitiesBackAndRefreshClaimsThem) {
    gml_GeometricComponent* soft = integrator->SoftVertices().at(0);
    model->ReleaseVirtualEntities();
    EXPECT_TRUE(integrator->IsReleased());
    EXPECT_FALSE(integrator->HasVirtualComps());
    ExpectLinks(*model, false);
    // A kernel lookup of a child's entity gives the child.
    gml_GeometricComponent* childFace = block.face->Child(0);
    EXPECT_EQ(gml_GeometricComponent::GetFromBackPointer(childFace->CaxRepresentation(), false), childFace);
    EXPECT_EQ(Link(soft), soft) << "a soft vertex links to itself while released";

    // Releasing again changes nothing.
    model->ReleaseVirtualEntities();
    EXPECT_TRUE(integrator->IsReleased());
    ExpectLinks(*model, false);

    integrator->SetRebuildAll(true);
    model->UpdateVirtualComps();
    EXPECT_FALSE(integrator->IsReleased());
    EXPECT_TRUE(integrator->HasVirtualComps());
    EXPECT_FALSE(integrator->RebuildAll());
    ExpectLinks(*model, true);

    // Refreshing an integrated model changes nothing.
    integrator->SetRebuildAll(true);
    model->UpdateVirtualComps();
    EXPECT_TRUE(integrator->RebuildAll());
    ExpectLinks(*model, true);
}

TEST_F(IntegratedBlock, RelinkSoftVerticesLinksEachSoftVertexToItself) {
    ASSERT_EQ(integrator->SoftVertices().length(), 2);
    for (int i = 0; i < 2; ++i) {
        cax_ENTITY e = integrator->SoftVertices().at(i)->CaxRepresentation();
        cax_VirtualChildBPA_Delete(&e);
        EXPECT_EQ(Link(integrator->SoftVertices().at(i)), nullptr);
    }
    // One passed over: index 0 or below.
    gml_GeometricComponent* skipped = integrator->SoftVertices().at(1);
    const int index = skipped->GetGCIndex();
    skipped->SetGCIndex(-1);
    integrator->RelinkSoftVertices();
    skipped->SetGCIndex(index);
    EXPECT_EQ(Link(integrator->SoftVertices().at(0)), integrator->SoftVertices().at(0));
    EXPECT_EQ(Link(skipped), nullptr);
}

TEST(VtpIntegrator, ReleasingWithoutVirtualComponentsChangesNothing) {
    vtp_fixtures::Start();
    Model m = vtp_fixtures::BlockTopSplit(false);
    ASSERT_TRUE(m);
    m->SetVirtualCompIntegrator(new vtp_VirtualCompIntegrator);
    m->IntegrateVirtualComponents();
    gml_VirtualCompIntegrator* integrator = m->GetVirtualCompIntegrator();
    EXPECT_FALSE(integrator->HasVirtualComps());
    EXPECT_EQ(m->GetComps(FACE_TYPE).length(), 7);
    m->ReleaseVirtualEntities();
    EXPECT_FALSE(integrator->IsReleased());
    EXPECT_NO_THROW(m->GenerateComponents(false, false, false));
    EXPECT_EQ(m->GetComps(FACE_TYPE).length(), 7);
}

// Every component made a child under feature 5000: each entity carries a child mark of that
// feature, and the model keeps its faces; an integrator without a model does nothing.
TEST(VtpIntegrator, BuildAllAsChildMarksEveryComponentAChildOfFeature5000) {
    vtp_fixtures::Start();
    vtp_VirtualCompIntegrator alone;
    EXPECT_NO_THROW(alone.BuildAllAsChild());

    Model m = vtp_fixtures::ModelOf(vtp_fixtures::BlockBody());
    ASSERT_TRUE(m);
    std::vector<const gml_GeometricComponent*> all;
    for (gml_CompType kind : {VERTEX_TYPE, COEDGE_TYPE, FACE_TYPE, CELL_TYPE})
        for (int i = 1; const gml_GeometricComponent* c = m->GetComponent(kind, i); ++i) all.push_back(c);
    ASSERT_EQ(all.size(), 8u + 24u + 6u + 1u);
    std::vector<cax_ENTITY> entities;
    for (const gml_GeometricComponent* c : all) entities.push_back(c->CaxRepresentation());

    auto* integrator = new vtp_VirtualCompIntegrator;
    m->SetVirtualCompIntegrator(integrator);
    integrator->SetModel(m.get());
    integrator->BuildAllAsChild();
    for (std::size_t i = 0; i < entities.size(); ++i) {
        const vtp_edits::Mark mark = vtp_edits::MarkOf(entities[i]);
        ASSERT_TRUE(mark.found) << i;
        EXPECT_EQ(mark.kind, 2) << i;
        EXPECT_EQ(mark.featureId, 5000) << i;
    }
    EXPECT_EQ(m->GetComps(FACE_TYPE).length(), 6);
    EXPECT_EQ(m->GetVirtualCompIntegrator(), integrator);
}

TEST_F(IntegratedBlock, GenerationThrowsWhileIntegratedAndRunsReleased) {
    std::vector<int> counts;
    for (gml_CompType kind : {VERTEX_TYPE, COEDGE_TYPE, FACE_TYPE, CELL_TYPE})
        counts.push_back(model->GetComps(kind).length());
    const std::vector<gml_GeometricComponent*> before = AllVirtual(*model);
    std::vector<int> indices;
    for (gml_GeometricComponent* v : before) indices.push_back(v->GetGCIndex());

    EXPECT_THROW(model->GenerateComponents(false, false, false), gml_NotFoundException);
    EXPECT_THROW(model->Recreate(), gml_NotFoundException);
    EXPECT_EQ(model->GetComps(FACE_TYPE).length(), 6) << "nothing changed";

    // Released, a regeneration that keeps the topology ends integrated on the same objects.
    model->ReleaseVirtualEntities();
    cax_BODY body = model->GetCaxBody();
    cax_Transform t{};
    for (int r = 0; r < 4; ++r) t.m[r][r] = 1;
    t.m[2][3] = 1;
    ASSERT_EQ(cax_Body_Transform(&body, &t), 0);
    model->GenerateComponents(false, false, false);
    EXPECT_TRUE(integrator->HasVirtualComps());
    EXPECT_EQ(AllVirtual(*model), before);
    for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(before[i]->GetGCIndex(), indices[i]);
    int k = 0;
    for (gml_CompType kind : {VERTEX_TYPE, COEDGE_TYPE, FACE_TYPE, CELL_TYPE})
        EXPECT_EQ(model->GetComps(kind).length(), counts[static_cast<std::size_t>(k++)]);
    ExpectLinks(*model, true);
}

// --- copies --------------------------------------------------------------------------------------

TEST_F(IntegratedBlock, CloneOfAReleasedIntegratorIsReleasedAndEmpty) {
    model->ReleaseVirtualEntities();
    std::unique_ptr<gml_VirtualCompIntegrator> clone(integrator->Clone());
    ASSERT_TRUE(dynamic_cast<vtp_VirtualCompIntegrator*>(clone.get()));
    EXPECT_TRUE(clone->IsReleased());
    EXPECT_FALSE(clone->HasVirtualComps());
    for (gml_CompType kind : {VERTEX_TYPE, COEDGE_TYPE, FACE_TYPE, CELL_TYPE}) {
        EXPECT_EQ(clone->VirtualComps(kind).length(), 0);
        EXPECT_EQ(clone->ChildComps(kind).length(), 0);
    }
    EXPECT_EQ(clone->SoftVertices().length() + clone->SoftCoedges().length(), 0);
    EXPECT_EQ(clone->Model(), nullptr);

    // The copy of the released model holds real components only, each once, and regenerates.
    const int live = gml_GeometricComponent::LiveCount();
    {
        Model copy(model->Copy(false));
        EXPECT_TRUE(copy->GetVirtualCompIntegrator()->IsReleased());
        EXPECT_TRUE(AllVirtual(*copy).empty());
        EXPECT_EQ(copy->GetComps(FACE_TYPE).length(), 7);
        EXPECT_EQ(copy->GetComps(COEDGE_TYPE).length(), 30);
        EXPECT_NO_THROW(copy->GenerateComponents(false, false, false));
    }
    EXPECT_EQ(gml_GeometricComponent::LiveCount(), live);
}

TEST_F(IntegratedBlock, CopyHoldsVirtualComponentsOverItsOwnChildrenWithTheSameIndicesAndSenses) {
    for (bool bare : {false, true}) {
        SCOPED_TRACE(bare ? "bare copy" : "full copy");
        const int live = gml_GeometricComponent::LiveCount();
        {
            Model copy(model->Copy(bare));
            auto* copied = dynamic_cast<vtp_VirtualCompIntegrator*>(copy->GetVirtualCompIntegrator());
            ASSERT_TRUE(copied);
            EXPECT_TRUE(copied->HasVirtualComps());
            EXPECT_EQ(copied->Model(), copy.get());
            for (gml_CompType kind : {VERTEX_TYPE, COEDGE_TYPE, FACE_TYPE, CELL_TYPE}) {
                ASSERT_EQ(copy->GetComps(kind).length(), model->GetComps(kind).length());
                for (int i = 1; i <= model->GetComps(kind).length(); ++i) {
                    gml_GeometricComponent* here = copy->GetComponent(kind, i);
                    gml_GeometricComponent* there = model->GetComponent(kind, i);
                    EXPECT_EQ(here->IsVirtual(), there->IsVirtual());
                    EXPECT_EQ(here->GetGCIndex(), i);
                    if (!there->IsVirtual()) continue;
                    EXPECT_EQ(here->DynTypeId(), there->DynTypeId());
                    const std::vector<gml_GeometricComponent*> mine = Children(here), theirs = Children(there);
                    ASSERT_EQ(mine.size(), theirs.size());
                    for (std::size_t c = 0; c < mine.size(); ++c) {
                        EXPECT_EQ(mine[c]->Model(), copy.get());
                        EXPECT_EQ(mine[c]->GetGCIndex(), theirs[c]->GetGCIndex());
                        EXPECT_EQ(Current(mine[c]), here) << "the copy's kernel names its own virtual component";
                    }
                    if (auto* vc = dynamic_cast<vtp_Coedge*>(here)) {
                        EXPECT_EQ(vc->Sense(), static_cast<vtp_Coedge*>(there)->IncreasingParameter());
                        EXPECT_EQ(vc->IncreasingParameter(), static_cast<vtp_Coedge*>(there)->IncreasingParameter());
                    }
                }
            }
            EXPECT_EQ(copied->SoftCoedges().length(), 2);
            EXPECT_EQ(copied->SoftVertices().length(), 2);
            EXPECT_EQ(copied->SoftEdgeCount(), 1);

            // Originals: the cell names its source cell, and with a full copy its child too; the
            // virtual vertex's child always names the source vertex, the vertex itself only with a
            // full copy.
            auto* cell = static_cast<vtp_Cell*>(copy->GetCell(1));
            auto* vertex = static_cast<vtp_Vertex*>(copy->GetComponent(VERTEX_TYPE, block.vertex->GetGCIndex()));
            ASSERT_TRUE(dynamic_cast<vtp_Vertex*>(vertex));
            EXPECT_EQ(cell->PtrOriginalGC(), block.cell);
            EXPECT_EQ(cell->Child()->PtrOriginalGC() == block.cell, !bare);
            EXPECT_EQ(vertex->Child()->PtrOriginalGC(), block.vertex);
            EXPECT_EQ(vertex->PtrOriginalGC() == block.vertex, !bare);

            // The copy of the copy is the same again; the copy regenerates once released.
            Model again(copy->Copy(false));
            EXPECT_EQ(AllVirtual(*again).size(), AllVirtual(*model).size());
            EXPECT_THROW(copy->GenerateComponents(false, false, false), gml_NotFoundException);
            copy->ReleaseVirtualEntities();
            copy->GenerateComponents(false, false, false);
            EXPECT_TRUE(copied->HasVirtualComps());
            EXPECT_EQ(AllVirtual(*copy).size(), AllVirtual(*model).size());
        }
        EXPECT_EQ(gml_GeometricComponent::LiveCount(), live) << "copies leave nothing behind";
    }
    ExpectLinks(*model, true);

    // Assignment over a model with virtual components of its own.
    const int live = gml_GeometricComponent::LiveCount();
    {
        Model target = vtp_fixtures::BlockTopSplit(false);
        ASSERT_TRUE(target);
        BuildVirtualBlock(*target);
        *target = *model;
        EXPECT_EQ(AllVirtual(*target).size(), AllVirtual(*model).size());
        for (gml_GeometricComponent* v : AllVirtual(*target))
            for (gml_GeometricComponent* c : Children(v)) EXPECT_EQ(c->Model(), target.get());
        ExpectLinks(*target, true);
    }
    EXPECT_EQ(gml_GeometricComponent::LiveCount(), live);
}

// --- the region a regeneration touched -------------------------------------------------------

// Looks at the lists between the two calls of a regeneration.
struct Probe : vtp_VirtualCompIntegrator {
    int removedVirtualCells = -1, virtualCells = -1;
    void RegenerateVirtualComps(CompList& removed) override {
        removedVirtualCells = 0;
        for (int i = 0; i < removed.length(); ++i)
            if (dynamic_cast<vtp_Cell*>(removed.at(i))) {
                ++removedVirtualCells;
                EXPECT_EQ(removed.at(i)->GetGCIndex(), -1);
            }
        virtualCells = VirtualComps(CELL_TYPE).length();
        vtp_VirtualCompIntegrator::RegenerateVirtualComps(removed);
    }
};

TEST(VtpIntegrator, RemovingEveryCellRemovesEveryVirtualCell) {
    vtp_fixtures::Start();
    const int live = gml_GeometricComponent::LiveCount();
    {
        Model m = vtp_fixtures::BlockTopSplit(false);
        ASSERT_TRUE(m);
        auto* probe = new Probe;
        m->SetVirtualCompIntegrator(probe);
        ASSERT_TRUE(BuildVirtualBlock(*m).cell);
        ASSERT_EQ(probe->VirtualComps(CELL_TYPE).length(), 1);
        m->ReleaseVirtualEntities();
        // A sheet in place of the block: no cell left.
        cax_BODY sheet = vtp_fixtures::ImprintedPlateBody();
        ASSERT_TRUE(sheet.body);
        m->SetBodyAndBBox(&sheet, true, true, PRECISE, false);
        EXPECT_EQ(m->GetComps(CELL_TYPE).length(), 0);
        EXPECT_EQ(probe->removedVirtualCells, 1);
        EXPECT_EQ(probe->virtualCells, 0);
        EXPECT_TRUE(AllVirtual(*m).empty());
        EXPECT_FALSE(probe->HasVirtualComps());
        EXPECT_EQ(probe->PendingComps().length(), 0) << "the block's soft and child components are gone";
        int held = 0;
        for (gml_CompType kind : {VERTEX_TYPE, COEDGE_TYPE, FACE_TYPE, CELL_TYPE}) held += m->GetComps(kind).length();
        EXPECT_EQ(gml_GeometricComponent::LiveCount(), live + held) << "only the sheet's components are alive";
    }
    EXPECT_EQ(gml_GeometricComponent::LiveCount(), live);
}

TEST_F(IntegratedBlock, RemovedSoftAndChildComponentsLeaveTheRemovedListOthersStayUnindexed) {
    model->ReleaseVirtualEntities();
    gml_GeometricComponent* soft = integrator->SoftCoedges().at(0);
    gml_GeometricComponent* childFace = integrator->GetChildFace(1);
    gml_GeometricComponent* childVertex = integrator->GetChildVertex(1);
    gml_GeometricComponent* plain = nullptr;
    for (int i = 1; gml_FaceGI* f = model->GetFace(i); ++i)
        if (!f->IsVirtual()) plain = f;
    ASSERT_TRUE(soft && childFace && childVertex && plain);
    const int plainIndex = plain->GetGCIndex();

    CompList removed;
    for (gml_GeometricComponent* gc : {soft, plain, childFace, childVertex}) removed.append(gc);
    integrator->MarkRegeneratedRegion(removed);
    ASSERT_EQ(removed.length(), 1);
    EXPECT_EQ(removed.at(0), plain);
    EXPECT_EQ(plain->GetGCIndex(), -1);
    EXPECT_EQ(integrator->PendingComps().length(), 3);
    // Still listed: nothing is deleted yet.
    integrator->DeletePendingComps();
    EXPECT_EQ(integrator->PendingComps().length(), 3);
    plain->SetGCIndex(plainIndex);
    // Model teardown deletes each once (checked under the leak checker).
}

class NewVertices : public ::testing::Test {
protected:
    // The vertex at p made new, its circuit's edges soft by the predicate, then the region marked.
    int FlagOf(bool diagonal, const gsl_Point& p, const std::vector<std::pair<gsl_Point, gsl_Point>>& softEdges) {
        vtp_fixtures::Start();
        model = vtp_fixtures::BlockTopSplit(diagonal);
        if (!model) return -1;
        gml_VertexGI* v = VertexAt(*model, p);
        if (!v) return -1;
        for (auto& [a, b] : softEdges) {
            gml_CoedgeGI* c = Between(*model, a, b, nullptr);
            if (!c) return -1;
            Mark(c, 1);
        }
        model->SynchOriginalGCIndices();
        v->SetOldGCIndex(0);
        auto* integrator = new vtp_VirtualCompIntegrator;
        model->SetVirtualCompIntegrator(integrator);
        CompList removed;
        integrator->MarkRegeneratedRegion(removed);
        if (gml_IsSoftVirtTopo(v)) return 1;
        if (gml_IsChildVirtTopo(v)) return 2;
        return 0;
    }
    Model model;
};

TEST_F(NewVertices, NewVertexTakesTheMarkingItsSoftCoedgesCallFor) {
    const gsl_Point lineEnd(3, 0, 10), lineFar(3, 10, 10), a(0, 0, 10), b(10, 0, 10);
    // Between soft coedges only: soft.
    EXPECT_EQ(FlagOf(false, lineEnd, {{lineEnd, lineFar}, {a, lineEnd}, {lineEnd, b}}), 1);
    // One soft and two plain (p + c = 2): soft.
    EXPECT_EQ(FlagOf(false, lineEnd, {{lineEnd, lineFar}}), 1);
    // One soft (the diagonal) and three plain at the corner: child.
    EXPECT_EQ(FlagOf(true, gsl_Point(0, 0, 10), {{gsl_Point(0, 0, 10), gsl_Point(10, 10, 10)}}), 2);
    // No soft coedge: nothing.
    EXPECT_EQ(FlagOf(false, gsl_Point(0, 0, 0), {{lineEnd, lineFar}}), 0);
}

TEST_F(NewVertices, FormerSoftCoedgesMarkTheRegionAroundTheirEnds) {
    vtp_fixtures::Start();
    model = vtp_fixtures::BlockTopSplit(false);
    ASSERT_TRUE(model);
    model->SynchOriginalGCIndices();
    auto* integrator = new vtp_VirtualCompIntegrator;
    model->SetVirtualCompIntegrator(integrator);
    // A coedge listed soft whose edge carries no soft marking any more.
    gml_CoedgeGI* line = Between(*model, gsl_Point(3, 0, 10), gsl_Point(3, 10, 10), nullptr);
    ASSERT_TRUE(line);
    integrator->SoftCoedges().append(line);
    CompList removed;
    integrator->MarkRegeneratedRegion(removed);
    integrator->SoftCoedges().clear();
    EXPECT_TRUE(integrator->ChangedVertices().Test(line->StartVertex()->GetGCIndex()));
    EXPECT_TRUE(integrator->ChangedVertices().Test(line->EndVertex()->GetGCIndex()));
    EXPECT_TRUE(integrator->ChangedCoedges().Test(line->GetGCIndex()));
    for (const gml_FaceGI* f : vtp_fixtures::FacesInPlaneZ(*model, 10))
        EXPECT_TRUE(integrator->ChangedFaces().Test(f->GetGCIndex()));
    EXPECT_TRUE(integrator->TouchesChangedVertex(line));
    EXPECT_TRUE(integrator->ChangedCells().IsEmpty());
}

// --- ownership -----------------------------------------------------------------------------------

TEST_F(IntegratedBlock, TenRegenerationsInARowKeepTheNumberOfLiveComponents) {
    int live = -1;
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        model->ReleaseVirtualEntities();
        // Every component is made anew: the soft and child ones the integrator listed are removed.
        model->GenerateComponents(true, false, false);
        EXPECT_EQ(integrator->PendingComps().length(), 0);
        // Every virtual component lost its children; when the regeneration did not build them
        // again from the marks, build them as the builder would.
        if (!integrator->HasVirtualComps()) {
            block = BuildVirtualBlock(*model);
            ASSERT_TRUE(block.face);
        }
        EXPECT_TRUE(integrator->HasVirtualComps());
        EXPECT_EQ(model->GetComps(FACE_TYPE).length(), 6);
        if (live < 0) live = gml_GeometricComponent::LiveCount();
        EXPECT_EQ(gml_GeometricComponent::LiveCount(), live);
    }
}

// --- kernel failures ---------------------------------------------------------------------------

// A virtual vertex whose kind test fails in the kernel.
struct FailingVertex : vtp_Vertex {
    using vtp_Vertex::vtp_Vertex;
    bool IsVirtual() const override {
        if (!armed) return true;
        ++calls;
        vtp_fixtures::RaiseKernelError();
    }
    bool armed = false;
    mutable int calls = 0;
};

TEST_F(IntegratedBlock, KernelFailureInsideABracketEndsThatLoopOnly) {
    Model other = vtp_fixtures::BlockTopSplit(false);
    ASSERT_TRUE(other);
    auto* trap = new FailingVertex(other->GetVertex(1));
    trap->SetGCIndex(99);
    trap->armed = true;
    integrator->VirtualComps(VERTEX_TYPE).append(trap);

    // The failing bracket is rolled back as a whole: the kernel is as before, the flag changed
    // before the loop stays changed.
    EXPECT_NO_THROW(model->ReleaseVirtualEntities());
    EXPECT_TRUE(integrator->IsReleased());
    EXPECT_EQ(trap->calls, 1) << "the loop ended at the failure";
    ExpectLinks(*model, true);

    EXPECT_NO_THROW(model->UpdateVirtualComps());
    EXPECT_FALSE(integrator->IsReleased());
    EXPECT_TRUE(integrator->HasVirtualComps());
    EXPECT_EQ(trap->calls, 2);
    ExpectLinks(*model, true);

    integrator->VirtualComps(VERTEX_TYPE).removeFirst(trap);
    trap->armed = false;
    delete trap;
    // The model goes on: released and refreshed whole.
    model->ReleaseVirtualEntities();
    ExpectLinks(*model, false);
    model->UpdateVirtualComps();
    ExpectLinks(*model, true);
}

}  // namespace

}  // namespace CAE_TEST_FILE
