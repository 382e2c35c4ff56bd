// The virtual component builder on the block whose top face is split at x = 3: first creation
// from a domain (marks, virtual face and coedges, partner senses, the loop walk), rebuilding from
// the marks after a save, and the builder's rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "acm/impl/acm_MeshPropUtils.h"
#include "acm/impl/acm_caxMeshProps.h"
#include "aci/impl/aci_caxBlob.h"
#include "app/cls/cls_BlobReader.h"
#include "app/cls/cls_BlobWriter.h"
#include "app/cls/cls_MemoryRecordSource.h"
#include "app/cls/cls_ReadSession.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_Record.h"
#include "app/cls/cls_WriteSession.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/nex/nex_TextException.h"
#include "cax/impl/cax_Enums.h"
#include "cax/impl/cax_SeedControls.h"
#include "fixtures/vtp_models.h"
#include "gml/impl/gml_Blob.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"
#include "vtp/impl/vtp_Coedge.h"
#include "vtp/impl/vtp_ComponentBuilder.h"
#include "vtp/impl/vtp_Face.h"
#include "vtp/impl/vtp_Messages.h"
#include "vtp/impl/vtp_VirtualCompIntegrator.h"
#include "vtp/impl/vtp_VirtualDomain.h"
#include "vtp/impl/vtp_Vertex.h"
#include "vtp_body_edits.h"
#include "vtp_build_helpers.h"
#include "vtp_test_support.h"

namespace CAE_TEST_FILE {

namespace {

using Model = std::unique_ptr<gml_GeometricModel>;
using vtp_build::VirtualCoedges;
using vtp_build::VirtualFaces;

template <class T>
std::vector<T*> Composite(const std::vector<T*>& all) {
    std::vector<T*> out;
    for (T* c : all)
        if (c->IsComposite()) out.push_back(c);
    return out;
}

vtp_edits::Mark MarkOf(const gml_GeometricComponent* c) { return vtp_edits::MarkOf(c->CaxRepresentation()); }

void ExpectSanityFailure(const std::function<void()>& call) {
    try {
        call();
        ADD_FAILURE() << "no exception";
    } catch (const nex_TextException& e) {
        EXPECT_EQ(e.Text().AsStdString(), vtp_MessageText(vtp_kFailedSanityCheckInVtpBuild).AsStdString());
    }
}

// What identifies a virtual component across models: its kind, its children's persistent ids
// (in its order) and, for a coedge, its sense.
struct Signature {
    int kind = 0;
    std::vector<std::pair<int, int>> children;
    bool sense = true;
    bool operator<(const Signature& o) const {
        return std::tie(kind, children, sense) < std::tie(o.kind, o.children, o.sense);
    }
    bool operator==(const Signature& o) const {
        return kind == o.kind && children == o.children && sense == o.sense;
    }
};

std::vector<Signature> Signatures(const gml_GeometricModel& model) {
    std::vector<Signature> out;
    for (vtp_Face* f : VirtualFaces(model)) {
        Signature s{2, {}, true};
        for (int i = 0; i < f->ChildCount(); ++i)
            s.children.emplace_back(f->Child(i)->GetPersId().first, f->Child(i)->GetPersId().second);
        out.push_back(s);
    }
    for (vtp_Coedge* c : VirtualCoedges(model)) {
        Signature s{3, {}, c->IncreasingParameter()};
        for (int i = 0; i < c->ChildCount(); ++i)
            s.children.emplace_back(c->Child(i)->GetPersId().first, c->Child(i)->GetPersId().second);
        out.push_back(s);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The splitting edge (with its partner) and one of its vertices soft, without child support.
void SoftOnly(vtp_VirtualDomain& domain, gml_CoedgeGI* split, gml_VertexGI* v1) {
    domain.AppendSoftCoedgeAndPartner(split);
    domain.AppendComponent(v1, cax_VirtTopoSoft);
}

class VtpComponentBuilder : public testing::Test {
protected:
    void SetUp() override { vtp_fixtures::Start(); }
};

// --- first creation ---------------------------------------------------------------------------------

TEST_F(VtpComponentBuilder, FirstCreationJoinsTheSplitTopFaceAndItsEdges) {
    Model model = vtp_fixtures::BlockTopSplit(false);
    ASSERT_TRUE(model);
    const std::vector<gml_FaceGI*> top = vtp_fixtures::FacesInPlaneZ(*model, 10);
    ASSERT_EQ(top.size(), 2u);
    gml_CoedgeGI* split = vtp_build::SplitCoedge(*model);
    gml_CoedgeGI* splitPartner = split ? split->NextOnEdge() : nullptr;
    gml_VertexGI* v1 = vtp_build::SplitStart(*model);
    gml_VertexGI* v2 = vtp_build::SplitEnd(*model);
    ASSERT_TRUE(split && splitPartner && v1 && v2);

    vtp_VirtualDomain domain(0);
    vtp_build::FillSplitDomain(*model, domain);
    const int softBefore = domain.SoftCoedges().Size();
    vtp_ComponentBuilder builder;
    builder.BuildVirtualComps(domain, model.get(), 7);
    EXPECT_EQ(domain.SoftCoedges().Size(), softBefore) << "the caller's domain is not changed";
    EXPECT_TRUE(domain.CoedgeChains().IsEmpty()) << "the builder analyses a copy";
    ASSERT_NE(dynamic_cast<vtp_VirtualCompIntegrator*>(model->GetVirtualCompIntegrator()), nullptr);
    EXPECT_TRUE(model->GetVirtualCompIntegrator()->HasVirtualComps());

    // One virtual face of the two top faces in their place.
    const std::vector<vtp_Face*> joined = Composite(VirtualFaces(*model));
    ASSERT_EQ(joined.size(), 1u);
    vtp_Face* face = joined[0];
    ASSERT_EQ(face->ChildCount(), 2);
    EXPECT_EQ(std::set<gml_FaceGI*>({face->Child(0), face->Child(1)}), std::set<gml_FaceGI*>(top.begin(), top.end()));
    for (gml_GeometricComponent* f : vtp_build::Comps(*model, FACE_TYPE))
        EXPECT_TRUE(f != top[0] && f != top[1]) << "a top face is still listed by the model";

    // Each split top edge: a virtual coedge of two children on the top face, its partner a
    // virtual coedge of two children on the side face, running the other way.
    const std::vector<vtp_Coedge*> edges = Composite(VirtualCoedges(*model));
    ASSERT_EQ(edges.size(), 4u);
    int onTop = 0;
    for (vtp_Coedge* c : edges) {
        EXPECT_EQ(c->ChildCount(), 2);
        if (c->GetFacePtr() != face) continue;
        ++onTop;
        auto* partner = dynamic_cast<vtp_Coedge*>(c->NextOnEdge());
        ASSERT_NE(partner, nullptr);
        EXPECT_EQ(partner->ChildCount(), 2);
        EXPECT_NE(partner->GetFacePtr(), face);
        EXPECT_NE(partner->IncreasingParameter(), c->IncreasingParameter()) << "partners run in opposite senses";
    }
    EXPECT_EQ(onTop, 2);
    EXPECT_EQ(builder.BuiltComps().length(), static_cast<int>(VirtualFaces(*model).size() +
                                                              VirtualCoedges(*model).size()) + 1)
        << "the built list: the virtual coedges, faces and the one virtual cell";

    // The marks: soft on the splitting edge and its vertices, child on the children, feature 7.
    for (const gml_GeometricComponent* soft : {static_cast<const gml_GeometricComponent*>(split),
                                               static_cast<const gml_GeometricComponent*>(v1),
                                               static_cast<const gml_GeometricComponent*>(v2)}) {
        const vtp_edits::Mark m = MarkOf(soft);
        ASSERT_TRUE(m.found);
        EXPECT_EQ(m.featureId, 7);
        EXPECT_EQ(std::vector<int>({m.splitRule, m.mergeRule, m.propertyKind, m.dominance}),
                  std::vector<int>({1, 6, 11, 1}));
        EXPECT_EQ(m.kind, 1);
    }
    std::vector<const gml_GeometricComponent*> children(top.begin(), top.end());
    for (vtp_Coedge* c : edges)
        for (int i = 0; i < c->ChildCount(); ++i) children.push_back(c->Child(i));
    for (const gml_GeometricComponent* child : children) {
        int id = 0;
        EXPECT_TRUE(gml_IsChildVirtTopo(child, id));
        EXPECT_EQ(id, 7);
        EXPECT_EQ(MarkOf(child).kind, 2);
    }

    // Walking Next around the face's outer loop from any of its components meets the same four:
    // two real edges and the two virtual coedges, nothing of the splitting line.
    std::set<const gml_CoedgeGI*> loop;
    for (const gml_CoedgeGI* c = face->LoopFirstCoedge(1); c && loop.insert(c).second && loop.size() < 20;)
        c = c->Next();
    ASSERT_EQ(loop.size(), 4u);
    for (const gml_CoedgeGI* start : loop) {
        std::set<const gml_CoedgeGI*> again;
        for (const gml_CoedgeGI* c = start; c && again.insert(c).second && again.size() < 20;) c = c->Next();
        EXPECT_EQ(again, loop);
    }
    int virtualInLoop = 0;
    for (const gml_CoedgeGI* c : loop) {
        virtualInLoop += c->IsVirtual() ? 1 : 0;
        EXPECT_TRUE(c != split && c != splitPartner && !gml_IsSoftVirtTopo(c));
    }
    EXPECT_EQ(virtualInLoop, 2);
}

// --- rebuilding from the marks --------------------------------------------------------------------

// The body of the model written to a kernel save file and read back, in a new model (null when
// it failed).
Model ThroughSaveFile(const gml_GeometricModel& model) {
    return vtp_fixtures::ModelOf(vtp_edits::ThroughSaveFile(model.GetCaxBody()));
}

// The same through a database blob.
Model ThroughDatabaseBlob(const gml_GeometricModel& model) {
    constexpr std::uint32_t kHolderType = 0x7F00FF21u;
    const cls_Uid holder, blobUid;
    std::vector<cls_Record> records;
    {
        cls_WriteSession session;
        {
            cls_WriteVisitor v = session.RootVisitor("root");
            if (!v.StartWrite(kHolderType, holder)) return nullptr;
            cls_BlobWriter writer(v, cls_FieldHandle(0, "body"), blobUid);
            if (cax_WriteBodyToDatabase(model.GetCaxBody(), &writer, gml_blobWriteFunc) != 1) return nullptr;
        }
        for (const cls_Record* r : session.Records()) records.push_back(*r);
    }
    auto source = std::make_shared<cls_MemoryRecordSource>();
    for (const cls_Record& r : records) {
        const std::string bytes = r.Encode();
        source->Put(std::make_shared<const cls_Record>(
            cls_Record::Decode(r.uid, r.typeId, r.version, bytes.data(), bytes.size())));
    }
    auto reader = std::make_shared<cls_ReadSession>(source);
    cls_ReadVisitor v(reader, reader->Stored(holder.Value()));
    cls_BlobReader blob(v, cls_FieldHandle(0, "body"));
    cax_BODY back{nullptr};
    if (cax_ReadBodyFromDatabase(&back, &blob, gml_blobReadFunc, 0) != 1) return nullptr;
    return vtp_fixtures::ModelOf(back);
}

// A first creation integrates only what its domain replaces: a vertex marked soft elsewhere (by
// nobody's build yet) keeps its slot, the rest of the model its order, and only the split's two
// soft vertices leave the vertex array.
TEST_F(VtpComponentBuilder, FirstCreationIntegratesOnlyWhatTheDomainReplaces) {
    Model model = vtp_fixtures::BlockTopSplit(false);
    ASSERT_TRUE(model);
    gml_VertexGI* v1 = vtp_build::SplitStart(*model);
    gml_VertexGI* v2 = vtp_build::SplitEnd(*model);
    gml_VertexGI* corner = vtp_fixtures::VertexAt(*model, gsl_Point(0, 0, 0));
    ASSERT_TRUE(v1 && v2 && corner);
    vtp_test_support::MarkSoft(corner);
    std::vector<gml_GeometricComponent*> kept;
    for (gml_GeometricComponent* v : vtp_build::Comps(*model, VERTEX_TYPE))
        if (v != v1 && v != v2) kept.push_back(v);

    vtp_VirtualDomain domain(0);
    vtp_build::FillSplitDomain(*model, domain);
    vtp_ComponentBuilder builder;
    builder.BuildVirtualComps(domain, model.get(), 7);
    ASSERT_TRUE(model->GetVirtualCompIntegrator()->HasVirtualComps());

    // Every vertex slot but the two soft ones is still there, in its order (a vertex that a
    // virtual vertex now stands for shows that one).
    const std::vector<gml_GeometricComponent*> after = vtp_build::Comps(*model, VERTEX_TYPE);
    ASSERT_EQ(after.size(), kept.size());
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const auto* vv = dynamic_cast<const vtp_Vertex*>(after[i]);
        EXPECT_EQ(vv ? vv->Child() : after[i], kept[i]) << "vertex slot " << i + 1;
        EXPECT_EQ(after[i]->GetGCIndex(), static_cast<int>(i) + 1);
    }
    EXPECT_EQ(model->GetVertex(corner->GetGCIndex()), corner);
    auto& softVertices = model->GetVirtualCompIntegrator()->SoftComps(VERTEX_TYPE);
    EXPECT_EQ(softVertices.findFirst(corner), softVertices.length());
    EXPECT_LT(softVertices.findFirst(v1), softVertices.length());
    EXPECT_LT(softVertices.findFirst(v2), softVertices.length());
}

TEST_F(VtpComponentBuilder, RebuildFromTheMarksGivesTheSameVirtualComponents) {
    Model model = vtp_fixtures::BlockTopSplit(false);
    ASSERT_TRUE(model);
    model->AddAndSynchPersIds(nullptr);
    vtp_VirtualDomain domain(0);
    vtp_build::FillSplitDomain(*model, domain);
    vtp_ComponentBuilder first;
    first.BuildVirtualComps(domain, model.get(), 7);
    const std::vector<Signature> expected = Signatures(*model);
    ASSERT_EQ(expected.size(), VirtualFaces(*model).size() + VirtualCoedges(*model).size());
    ASSERT_GE(expected.size(), 5u);
    for (const Signature& s : expected)
        for (const auto& id : s.children) ASSERT_NE(id, std::make_pair(0, 0)) << "children have persistent ids";

    const std::pair<const char*, Model (*)(const gml_GeometricModel&)> routes[] = {
        {"kernel save file", &ThroughSaveFile}, {"database blob", &ThroughDatabaseBlob}};
    for (const auto& [route, read] : routes) {
        SCOPED_TRACE(route);
        Model back = read(*model);
        ASSERT_TRUE(back);
        back->AddAndSynchPersIds(nullptr);
        EXPECT_TRUE(VirtualFaces(*back).empty());
        EXPECT_EQ(back->GetVirtualCompIntegrator(), nullptr);
        vtp_ComponentBuilder rebuild;
        rebuild.BuildVirtualComps(back.get());
        EXPECT_EQ(Signatures(*back), expected);
        ASSERT_NE(back->GetVirtualCompIntegrator(), nullptr);
        EXPECT_TRUE(back->GetVirtualCompIntegrator()->HasVirtualComps());
        EXPECT_EQ(rebuild.BuiltComps().length(), first.BuiltComps().length());
    }
}

TEST_F(VtpComponentBuilder, RebuildWithoutMarksBuildsNothing) {
    Model model = vtp_fixtures::BlockTopSplit(false);
    ASSERT_TRUE(model);
    const int faces = model->NumberOfFaces();
    vtp_ComponentBuilder builder;
    builder.BuildVirtualComps(nullptr);
    builder.BuildVirtualComps(model.get());
    EXPECT_EQ(builder.BuiltComps().length(), 0);
    EXPECT_EQ(model->GetVirtualCompIntegrator(), nullptr);
    EXPECT_EQ(model->NumberOfFaces(), faces);
}

TEST_F(VtpComponentBuilder, SoftComponentsAloneBuildNothingButAreIntegrated) {
    Model model = vtp_fixtures::BlockTopSplit(false);
    ASSERT_TRUE(model);
    gml_CoedgeGI* split = vtp_build::SplitCoedge(*model);
    gml_VertexGI* v1 = vtp_build::SplitStart(*model);
    ASSERT_TRUE(split && v1);
    vtp_VirtualDomain domain(0);
    SoftOnly(domain, split, v1);
    vtp_ComponentBuilder builder;
    builder.BuildVirtualComps(domain, model.get(), 7);
    EXPECT_EQ(builder.BuiltComps().length(), 0);
    gml_VirtualCompIntegrator* integrator = model->GetVirtualCompIntegrator();
    ASSERT_NE(integrator, nullptr);
    EXPECT_LT(integrator->SoftCoedges().findFirst(split), integrator->SoftCoedges().length());
    EXPECT_LT(integrator->SoftVertices().findFirst(v1), integrator->SoftVertices().length());
    EXPECT_EQ(MarkOf(split).kind, 1);
}

// --- builder rules ----------------------------------------------------------------------------------

TEST_F(VtpComponentBuilder, OnlyChainsOfSeveralCoedgesLoseTheirEdgeSeeds) {
    Model model = vtp_fixtures::BlockTopSplit(false);
    ASSERT_TRUE(model);
    // A piece of the split front top edge (a chain of two) and the top edge at x = 0 (alone).
    gml_CoedgeGI* piece = vtp_test_support::Between(*model, gsl_Point(3, 0, 10), gsl_Point(10, 0, 10));
    gml_CoedgeGI* alone = vtp_test_support::Between(*model, gsl_Point(0, 0, 10), gsl_Point(0, 10, 10));
    ASSERT_TRUE(piece && alone);
    auto hasSeed = [](const gml_CoedgeGI* c) {
        cax_ENTITY e = c->CaxRepresentation();
        int has = 0;
        cax_MeshPropUtils_GcHasEdgeSeedProp(&e, &has);
        return has != 0;
    };
    for (gml_CoedgeGI* c : {piece, alone}) {
        cax_ENTITY e = c->CaxRepresentation();
        int ids[1] = {3};
        cax_IntArray list{1, ids};
        const cax_SeedControls seed(6, SEED_FREE, USER_CREATOR);
        ASSERT_EQ(cax_EdgeSeedPropFirstCreation(&e, &list, SPLIT_CUSTOM, MERGE_CUSTOM, PROPERTY_EDGE_SEED, 1, &seed), 0);
        ASSERT_TRUE(hasSeed(c));
    }
    vtp_VirtualDomain domain(0);
    vtp_build::FillSplitDomain(*model, domain);
    domain.AppendChildCoedgeRing(alone);
    vtp_ComponentBuilder builder;
    builder.BuildVirtualComps(domain, model.get(), 7);
    EXPECT_FALSE(hasSeed(piece));
    EXPECT_TRUE(hasSeed(alone));
}

TEST_F(VtpComponentBuilder, ChildVirtualComponentsMarkTheirChildOnlyWhenAlone) {
    Model model = vtp_build::VirtualTopBlock(7);
    ASSERT_TRUE(model);
    vtp_Face* joined = nullptr;
    vtp_Face* single = nullptr;
    for (vtp_Face* f : VirtualFaces(*model)) (f->IsComposite() ? joined : single) = f;
    ASSERT_TRUE(joined && single);
    // Their children's marks taken away, the two virtual faces listed as child.
    for (gml_FaceGI* child : {joined->Child(0), joined->Child(1), single->Child(0)}) {
        gml_DeleteVirtualTopoAttrib(child);
        ASSERT_FALSE(MarkOf(child).found);
    }
    vtp_VirtualDomain domain(0);
    domain.AppendComponent(joined, cax_VirtTopoChild);
    domain.AppendComponent(single, cax_VirtTopoChild);
    vtp_ComponentBuilder builder;
    builder.BuildVirtualComps(domain, model.get(), 9);
    EXPECT_FALSE(MarkOf(joined->Child(0)).found);
    EXPECT_FALSE(MarkOf(joined->Child(1)).found);
    const vtp_edits::Mark m = MarkOf(single->Child(0));
    EXPECT_TRUE(m.found);
    EXPECT_EQ(m.kind, 2);
    EXPECT_EQ(m.featureId, 9);
    // Kept (each alone in its group): nothing new is built of them; they keep their children,
    // ordered by index, and count as new to the index bookkeeping (no earlier index).
    EXPECT_EQ(joined->ChildCount(), 2);
    EXPECT_EQ(builder.BuiltComps().length(), 0);
    EXPECT_LT(joined->Child(0)->GetGCIndex(), joined->Child(1)->GetGCIndex());
    EXPECT_EQ(joined->GetOldGCIndex(), 0);
    EXPECT_EQ(single->GetOldGCIndex(), 0);
}

TEST_F(VtpComponentBuilder, AComponentBothSoftAndChildIsRefusedBeforeAnyMark) {
    Model model = vtp_fixtures::BlockTopSplit(false);
    ASSERT_TRUE(model);
    gml_CoedgeGI* split = vtp_build::SplitCoedge(*model);
    gml_VertexGI* v1 = vtp_build::SplitStart(*model);
    ASSERT_TRUE(split && v1);
    vtp_VirtualDomain domain(0);
    SoftOnly(domain, split, v1);
    domain.AppendComponent(v1, cax_VirtTopoChild);
    vtp_ComponentBuilder builder;
    ExpectSanityFailure([&] { builder.BuildVirtualComps(domain, model.get(), 7); });
    EXPECT_FALSE(MarkOf(split).found);
    EXPECT_FALSE(MarkOf(v1).found);
    EXPECT_EQ(model->GetVirtualCompIntegrator(), nullptr);
}

TEST_F(VtpComponentBuilder, AnUpdateWithAnEmptyDomainStillIntegrates) {
    Model model = vtp_build::VirtualTopBlock(7);
    ASSERT_TRUE(model);
    const std::vector<vtp_Face*> faces = VirtualFaces(*model);
    std::vector<vtp_Coedge*> edges = Composite(VirtualCoedges(*model));
    ASSERT_EQ(edges.size(), 4u);
    std::vector<bool> senses;
    for (vtp_Coedge* c : edges) senses.push_back(c->IncreasingParameter());
    vtp_VirtualDomain empty(0);
    vtp_ComponentBuilder builder;
    builder.UpdateVirtualComps(empty, model.get());
    EXPECT_EQ(builder.BuiltComps().length(), 0);
    EXPECT_EQ(VirtualFaces(*model), faces);
    EXPECT_EQ(Composite(VirtualCoedges(*model)), edges);
    for (std::size_t i = 0; i < edges.size(); ++i) EXPECT_EQ(edges[i]->IncreasingParameter(), senses[i]);
    EXPECT_TRUE(model->GetVirtualCompIntegrator()->HasVirtualComps());
}

// The virtual top face joined with the front face across their virtual top edge. The analysis
// takes apart the two virtual faces and the edge's two virtual coedges; once integrated again
// nothing lists or names them, so the update deletes them instead of leaving them alive with
// index -1.
TEST_F(VtpComponentBuilder, AnUpdateDeletesTheVirtualComponentsItTakesApart) {
    Model model = vtp_build::VirtualTopBlock(7);
    ASSERT_TRUE(model);
    gml_FaceGI* top = vtp_fixtures::FaceContaining(*model, gsl_Point(5, 5, 10));
    gml_FaceGI* front = vtp_fixtures::FaceContaining(*model, gsl_Point(5, 0, 5));
    ASSERT_TRUE(top && front && top->IsVirtual() && front->IsVirtual());
    gml_CoedgeGI* edge = vtp_test_support::Between(*model, gsl_Point(0, 0, 10), gsl_Point(10, 0, 10), top);
    ASSERT_TRUE(edge && edge->IsVirtual());
    vtp_VirtualDomain domain(0);
    domain.AppendSoftCoedgeAndPartner(edge);
    domain.AppendComponent(top, cax_VirtTopoChild);
    domain.AppendComponent(front, cax_VirtTopoChild);
    vtp_VirtualDomain probe(domain);
    probe.Analyse();
    std::set<const gml_GeometricComponent*> taken;
    for (int i = 0; i < probe.ExpandedVirtualComps().Size(); ++i) taken.insert(probe.ExpandedVirtualComps()[i]);
    ASSERT_EQ(taken.size(), 4u);

    const int live = gml_GeometricComponent::LiveCount();
    vtp_ComponentBuilder builder;
    builder.UpdateVirtualComps(domain, model.get());
    const int built = builder.BuiltComps().length();
    ASSERT_GE(built, 1);
    EXPECT_EQ(gml_GeometricComponent::LiveCount(), live + built - 4);

    auto* joined = dynamic_cast<vtp_Face*>(vtp_fixtures::FaceContaining(*model, gsl_Point(5, 5, 10)));
    ASSERT_NE(joined, nullptr);
    EXPECT_EQ(joined->ChildCount(), 3);
    EXPECT_EQ(vtp_fixtures::FaceContaining(*model, gsl_Point(5, 0, 5)), joined);
    for (int kind : {CELL_TYPE, FACE_TYPE, COEDGE_TYPE, VERTEX_TYPE})
        for (gml_GeometricComponent* c : vtp_build::Comps(*model, kind)) EXPECT_GT(c->GetGCIndex(), 0);
}

TEST_F(VtpComponentBuilder, RecoveredFeatureIdComesFromTheNeighbourhood) {
    Model model = vtp_build::VirtualTopBlock(7);
    ASSERT_TRUE(model);
    model->ReleaseVirtualEntities();   // as during a regeneration: the real components answer
    // A corner vertex of the block carries no mark; the child coedges at it do.
    gml_VertexGI* corner = vtp_fixtures::VertexAt(*model, gsl_Point(10, 0, 10));
    const std::vector<gml_FaceGI*> bottomFaces = vtp_fixtures::FacesInPlaneZ(*model, 0);
    gml_VertexGI* bottom = vtp_fixtures::VertexAt(*model, gsl_Point(0, 0, 0));
    ASSERT_TRUE(corner && bottom && bottomFaces.size() == 1u);
    EXPECT_FALSE(MarkOf(corner).found);
    int id = 0;
    EXPECT_TRUE(vtp_ComponentBuilder::RecoverFeatureId(corner, id));
    EXPECT_EQ(id, 7);
    // The bottom face from its (child) cell; a bottom vertex touches nothing marked.
    id = 0;
    EXPECT_TRUE(vtp_ComponentBuilder::RecoverFeatureId(bottomFaces[0], id));
    EXPECT_EQ(id, 7);
    EXPECT_FALSE(vtp_ComponentBuilder::RecoverFeatureId(bottom, id));
}

}  // namespace

}  // namespace CAE_TEST_FILE
