// Regeneration of virtual components: the block with the virtual top face (its top face split at
// x = 3, the split softened) released, edited in place and regenerated; the markings that lose
// their justification; ownership of what a regeneration takes out of the model.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "acm/impl/acm_MeshPropUtils.h"
#include "acm/impl/acm_caxMeshProps.h"
#include "aci/impl/aci_caxModeling.h"
#include "aci/impl/aci_caxVirtualTopoProp.h"
#include "app/gsl/gsl_BBox.h"
#include "app/nex/nex_TextException.h"
#include "cax/impl/cax_Enums.h"
#include "cax/impl/cax_SeedControls.h"
#include "fixtures/vtp_models.h"
#include "gml/impl/gml_CellGI.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"
#include "vtp/impl/vtp_Cell.h"
#include "vtp/impl/vtp_ComponentBuilder.h"
#include "vtp/impl/vtp_Coedge.h"
#include "vtp/impl/vtp_Face.h"
#include "vtp/impl/vtp_Messages.h"
#include "vtp/impl/vtp_Outcome.h"
#include "vtp/impl/vtp_VirtualCompIntegrator.h"
#include "vtp/impl/vtp_VirtualDomain.h"
#include "vtp_body_edits.h"
#include "vtp_build_helpers.h"
#include "vtp_test_support.h"

namespace CAE_TEST_FILE {

namespace {

using Model = std::unique_ptr<gml_GeometricModel>;
using vtp_build::Comps;
using vtp_build::VirtualCoedges;
using vtp_build::VirtualFaces;

vtp_VirtualCompIntegrator* IntegratorOf(const gml_GeometricModel& model) {
    return dynamic_cast<vtp_VirtualCompIntegrator*>(model.GetVirtualCompIntegrator());
}

template <class T>
std::set<T*> Composite(const std::vector<T*>& all) {
    std::set<T*> out;
    for (T* c : all)
        if (c->IsComposite()) out.insert(c);
    return out;
}

std::vector<vtp_Cell*> VirtualCells(const gml_GeometricModel& model) {
    std::vector<vtp_Cell*> out;
    for (gml_GeometricComponent* c : Comps(model, CELL_TYPE))
        if (auto* v = dynamic_cast<vtp_Cell*>(c)) out.push_back(v);
    return out;
}

bool HasSeed(const gml_GeometricComponent* c) {
    cax_ENTITY e = c->CaxRepresentation();
    int has = 0;
    cax_MeshPropUtils_GcHasEdgeSeedProp(&e, &has);
    return has != 0;
}

void Seed(const gml_GeometricComponent* c) {
    cax_ENTITY e = c->CaxRepresentation();
    int ids[1] = {3};
    cax_IntArray list{1, ids};
    const cax_SeedControls seed(6, SEED_FREE, USER_CREATOR);
    cax_EdgeSeedPropFirstCreation(&e, &list, SPLIT_CUSTOM, MERGE_CUSTOM, PROPERTY_EDGE_SEED, 1, &seed);
}

void Mark(const gml_GeometricComponent* c, int kind) {
    int ids[1] = {7};
    cax_IntArray list{1, ids};
    cax_ENTITY e = c->CaxRepresentation();
    ASSERT_EQ(cax_VirtualTopoProp_FirstCreation(&e, &list, 1, 6, 11, 1, kind), 0);
}

// Every virtual component of the model stands on live children of the model: each child is
// listed by the integrator and its entity's back pointer names the virtual component.
void ExpectSoundVirtualComponents(const gml_GeometricModel& model) {
    vtp_VirtualCompIntegrator* integrator = IntegratorOf(model);
    ASSERT_NE(integrator, nullptr);
    auto listed = [&](const gml_GeometricComponent* child) {
        const auto& list = integrator->ChildComps(child->CompType());
        return list.findFirst(child) < list.length();
    };
    for (vtp_Cell* c : VirtualCells(model)) {
        EXPECT_TRUE(listed(c->Child()));
        EXPECT_EQ(vtp_fixtures::BackPointerOf(c->Child()), c);
    }
    for (vtp_Face* f : VirtualFaces(model))
        for (int i = 0; i < f->ChildCount(); ++i) {
            EXPECT_TRUE(listed(f->Child(i)));
            EXPECT_EQ(vtp_fixtures::BackPointerOf(f->Child(i)), f);
        }
    for (vtp_Coedge* e : VirtualCoedges(model))
        for (int i = 0; i < e->ChildCount(); ++i) {
            EXPECT_TRUE(listed(e->Child(i)));
            EXPECT_EQ(vtp_fixtures::BackPointerOf(e->Child(i)), e);
        }
}

class VtpRegeneration : public testing::Test {
protected:
    void SetUp() override {
        model = vtp_build::VirtualTopBlock(7);
        ASSERT_TRUE(model);
        ASSERT_NE(IntegratorOf(*model), nullptr);
        faces = Composite(VirtualFaces(*model));
        coedges = Composite(VirtualCoedges(*model));
        ASSERT_EQ(faces.size(), 1u);
        ASSERT_EQ(coedges.size(), 4u);
    }
    // Released, edited, regenerated as a feature does it.
    void Regenerate(const std::function<bool(cax_BODY)>& edit, bool renew = false) {
        model->ReleaseVirtualEntities();
        ASSERT_FALSE(model->GetVirtualCompIntegrator()->HasVirtualComps());
        ASSERT_TRUE(edit(model->GetCaxBody()));
        cax_BODY body = model->GetCaxBody();
        cax_Modeling_AttachCells(&body);
        model->GenerateComponents(renew, false, false);
        ASSERT_TRUE(model->GetVirtualCompIntegrator()->HasVirtualComps());
        ExpectSoundVirtualComponents(*model);
    }

    Model model;
    std::set<vtp_Face*> faces;
    std::set<vtp_Coedge*> coedges;
};

bool NoEdit(cax_BODY) { return true; }

TEST_F(VtpRegeneration, AnEditKeepingTheTopologyClaimsTheSameComponentsBack) {
    const std::vector<vtp_Cell*> cells = VirtualCells(*model);
    Regenerate([](cax_BODY b) { return vtp_edits::Translate(b, 5, 0, 0); });
    EXPECT_EQ(Composite(VirtualFaces(*model)), faces);
    EXPECT_EQ(Composite(VirtualCoedges(*model)), coedges);
    EXPECT_EQ(VirtualCells(*model), cells);
    EXPECT_FALSE(IntegratorOf(*model)->IsReleased());
    EXPECT_NE(vtp_fixtures::FaceContaining(*model, gsl_Point(11, 5, 10)), nullptr) << "the body moved";
}

TEST_F(VtpRegeneration, AHoleThroughTheSideFacesLeavesTheVirtualFaceAndEdges) {
    const int facesBefore = model->NumberOfFaces();
    const std::vector<vtp_Cell*> cells = VirtualCells(*model);
    ASSERT_EQ(cells.size(), 1u);
    Regenerate([](cax_BODY b) { return vtp_edits::CutHole(b, 0, 5, 5, 4, 1.5); });
    EXPECT_GT(model->NumberOfFaces(), facesBefore) << "the hole's face";
    EXPECT_EQ(Composite(VirtualFaces(*model)), faces);
    EXPECT_EQ(Composite(VirtualCoedges(*model)), coedges);
    // The block's cell has new faces: only its virtual cell is built again.
    const std::vector<vtp_Cell*> now = VirtualCells(*model);
    ASSERT_EQ(now.size(), 1u);
    EXPECT_NE(now[0], cells[0]);
}

TEST_F(VtpRegeneration, AHoleThroughTheVirtualFaceRebuildsItAndKeepsTheEdges) {
    // Seeds on every real coedge: the changed ones lose theirs.
    for (gml_GeometricComponent* c : Comps(*model, COEDGE_TYPE))
        if (!c->IsVirtual()) Seed(c);
    vtp_Face* old = *faces.begin();
    const std::set<gml_FaceGI*> oldChildren{old->Child(0), old->Child(1)};
    Regenerate([](cax_BODY b) { return vtp_edits::CutHole(b, 2, 6.5, 5, 5, 1); });
    const std::set<vtp_Face*> now = Composite(VirtualFaces(*model));
    ASSERT_EQ(now.size(), 1u);
    vtp_Face* rebuilt = *now.begin();
    EXPECT_NE(rebuilt, old) << "the virtual face over the cut top is a new one";
    EXPECT_EQ(rebuilt->ChildCount(), 2);
    EXPECT_EQ(rebuilt->LoopCount(), 2) << "the hole's loop";
    EXPECT_EQ(Composite(VirtualCoedges(*model)), coedges);
}

// A groove across the virtual edges (along y at x = 7 on the top) gives their children new end
// vertices: those virtual coedges are rebuilt, and the changed coedges lose their edge seeds.
TEST_F(VtpRegeneration, ChangedCoedgesLoseTheirEdgeSeeds) {
    for (gml_GeometricComponent* c : Comps(*model, COEDGE_TYPE))
        if (!c->IsVirtual()) Seed(c);
    for (vtp_Coedge* v : coedges)
        for (int i = 0; i < v->ChildCount(); ++i) Seed(v->Child(i));
    Regenerate([](cax_BODY b) { return vtp_edits::CutHole(b, 1, 7, 5, 10, 1); });
    ASSERT_GT(IntegratorOf(*model)->ChangedCoedges().Count(), 0);
    // The real coedges, children included, by where they run.
    std::set<gml_CoedgeGI*> real;
    for (gml_GeometricComponent* c : Comps(*model, COEDGE_TYPE)) {
        if (!c->IsVirtual()) real.insert(static_cast<gml_CoedgeGI*>(c));
        if (auto* v = dynamic_cast<vtp_Coedge*>(c))
            for (int i = 0; i < v->ChildCount(); ++i) real.insert(v->Child(i));
    }
    int cut = 0, bottom = 0;
    for (gml_CoedgeGI* c : real) {
        gsl_Point a, b;
        c->StartPoint(a);
        c->EndPoint(b);
        const bool onTopEdge = std::abs(a.GetZ() - 10) < 1e-6 && std::abs(b.GetZ() - 10) < 1e-6 &&
                               std::abs(a.GetY() - b.GetY()) < 1e-6 &&
                               (std::abs(a.GetY()) < 1e-6 || std::abs(a.GetY() - 10) < 1e-6);
        auto atGroove = [](const gsl_Point& p) { return std::abs(p.GetX() - 6) < 1e-6 || std::abs(p.GetX() - 8) < 1e-6; };
        if (onTopEdge && atGroove(a) != atGroove(b)) {
            ++cut;
            EXPECT_FALSE(HasSeed(c)) << "a top edge piece ending at the groove";
        } else if (std::abs(a.GetZ()) < 1e-6 && std::abs(b.GetZ()) < 1e-6) {
            ++bottom;
            EXPECT_TRUE(HasSeed(c)) << "a bottom coedge the groove left alone";
        }
    }
    EXPECT_EQ(cut, 8) << "the straight pieces on both sides of the groove, top and side coedges";
    EXPECT_EQ(bottom, 8);
    // The virtual edges across the groove are new; each top edge piece by the split is in one.
    EXPECT_EQ(Composite(VirtualFaces(*model)).size(), 1u);
    for (vtp_Coedge* v : Composite(VirtualCoedges(*model))) EXPECT_EQ(coedges.count(v), 0u);
}

TEST_F(VtpRegeneration, RebuildAllRebuildsEverythingFromTheMarks) {
    IntegratorOf(*model)->SetRebuildAll(true);
    Regenerate(&NoEdit);
    EXPECT_FALSE(IntegratorOf(*model)->RebuildAll());
    const std::set<vtp_Face*> now = Composite(VirtualFaces(*model));
    ASSERT_EQ(now.size(), 1u);
    EXPECT_EQ(faces.count(*now.begin()), 0u) << "built anew";
    EXPECT_EQ(Composite(VirtualCoedges(*model)).size(), 4u);
}

// Every component taken out of the model is deleted once: the number of live interface objects
// settles after the first regeneration and stays.
TEST_F(VtpRegeneration, RepeatedRegenerationsKeepTheNumberOfLiveComponents) {
    for (bool rebuildAll : {false, true}) {
        SCOPED_TRACE(rebuildAll ? "rebuild all" : "update");
        int live = -1;
        for (int i = 0; i < 10; ++i) {
            IntegratorOf(*model)->SetRebuildAll(rebuildAll);
            Regenerate(&NoEdit, true);
            EXPECT_EQ(Composite(VirtualFaces(*model)).size(), 1u);
            EXPECT_EQ(Composite(VirtualCoedges(*model)).size(), 4u);
            if (live < 0) live = gml_GeometricComponent::LiveCount();
            EXPECT_EQ(gml_GeometricComponent::LiveCount(), live) << "regeneration " << i;
        }
    }
}

// A regeneration that makes every component anew removes the child cell of the virtual cell: the
// virtual cell is taken apart and built again over the new cell.
TEST_F(VtpRegeneration, AVirtualCellWhoseChildWasRemovedIsTakenApart) {
    const std::vector<vtp_Cell*> before = VirtualCells(*model);
    ASSERT_EQ(before.size(), 1u);
    Regenerate(&NoEdit, true);
    const std::vector<vtp_Cell*> after = VirtualCells(*model);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_NE(after[0], before[0]);
    EXPECT_GT(after[0]->Child()->GetGCIndex(), 0);
}

// The front top edge cut away (a notch along it): the two virtual coedges over its pieces lose
// their children and are taken apart, passing no index on; the one-child virtual face over the
// front face, changed by the notch, passes its index on to the component now standing for it.
TEST_F(VtpRegeneration, VirtualComponentsThatLostChildrenAreTakenApart) {
    vtp_Face* front = nullptr;
    const gsl_Point inFront(5, 0, 5);
    for (vtp_Face* f : VirtualFaces(*model))
        if (!f->IsComposite() && f->Child(0)->PointContainment(&inFront) == 0) front = f;
    ASSERT_NE(front, nullptr);
    gml_FaceGI* frontChild = front->Child(0);
    const int frontIndex = front->GetGCIndex();
    auto alongY = [](const vtp_Coedge* c, double y) {
        gsl_Point a, b;
        c->StartPoint(a);
        c->EndPoint(b);
        return std::abs(a.GetY() - y) < 1e-6 && std::abs(b.GetY() - y) < 1e-6;
    };
    std::vector<int> lost;
    for (vtp_Coedge* c : coedges)
        if (alongY(c, 0)) lost.push_back(c->GetGCIndex());
    ASSERT_EQ(lost.size(), 2u);
    Regenerate([](cax_BODY b) { return vtp_edits::CutBox(b, -1, 11, -1, 1, 9, 11); });
    // The front face is still the same face (smaller): a new one-child virtual face stands for it
    // with the old one's index as its earlier index.
    gml_GeometricComponent* standing = static_cast<gml_GeometricComponent*>(vtp_fixtures::BackPointerOf(frontChild));
    ASSERT_NE(standing, nullptr);
    EXPECT_NE(standing, front);
    EXPECT_EQ(standing->GetOldGCIndex(), frontIndex);
    // The virtual coedges of the cut edge are gone, recorded as removed under their indices.
    // The new edge the notch left at y = 1 is split by the (shortened) soft line: two new
    // virtual coedges there; the back edge keeps its two.
    int atBack = 0, atNotch = 0;
    for (vtp_Coedge* c : Composite(VirtualCoedges(*model))) {
        if (alongY(c, 10)) ++atBack;
        if (alongY(c, 1)) {
            ++atNotch;
            EXPECT_EQ(coedges.count(c), 0u);
        }
        EXPECT_FALSE(alongY(c, 0));
    }
    EXPECT_EQ(atBack, 2);
    EXPECT_EQ(atNotch, 2);
    const auto& removed = model->GetIdChangeMaps().Of(COEDGE_TYPE).removed;
    for (int index : lost) EXPECT_NE(std::find(removed.begin(), removed.end(), index), removed.end()) << index;
}

// A virtual cell over one of two blocks whose block is cut away while the model keeps the other
// cell: the virtual cell is taken apart (it would otherwise go on naming the deleted cell).
TEST(VtpRegenerationCells, AVirtualCellWhoseChildCellLeftTheModelIsTakenApart) {
    vtp_fixtures::Start();
    const int live = gml_GeometricComponent::LiveCount();
    Model model = vtp_fixtures::ModelOf(vtp_edits::TwoBlocksBody());
    ASSERT_TRUE(model);
    ASSERT_EQ(model->GetComps(CELL_TYPE).length(), 2);
    gml_CellGI* left = nullptr;
    for (gml_GeometricComponent* c : Comps(*model, CELL_TYPE)) {
        const gsl_BBox box = c->GetBBox();
        if (box.Max().GetX() < 5) left = static_cast<gml_CellGI*>(c);
    }
    ASSERT_NE(left, nullptr);
    vtp_VirtualDomain domain(0);
    domain.AppendComponent(left, cax_VirtTopoChild);
    vtp_ComponentBuilder builder;
    builder.BuildVirtualComps(domain, model.get(), 7);
    ASSERT_EQ(VirtualCells(*model).size(), 1u);

    model->ReleaseVirtualEntities();
    ASSERT_TRUE(vtp_edits::CutSlab(model->GetCaxBody(), -1, 5));
    cax_BODY body = model->GetCaxBody();
    cax_Modeling_AttachCells(&body);
    model->GenerateComponents(false, false, false);
    EXPECT_EQ(model->GetComps(CELL_TYPE).length(), 1);
    EXPECT_TRUE(VirtualCells(*model).empty());
    vtp_VirtualCompIntegrator* integrator = IntegratorOf(*model);
    ASSERT_NE(integrator, nullptr);
    EXPECT_EQ(integrator->VirtualComps(CELL_TYPE).length(), 0);
    EXPECT_EQ(integrator->ChildComps(CELL_TYPE).length(), 0);
    // Everything the model made, the virtual cell included, is deleted once.
    model.reset();
    EXPECT_EQ(gml_GeometricComponent::LiveCount(), live);
}

// --- markings that lose their justification ------------------------------------------------------

struct StripCase {
    const char* name;
    std::function<cax_BODY()> body;
    // The component to mark, of the fresh model.
    std::function<gml_GeometricComponent*(const gml_GeometricModel&)> pick;
    int kind;
};

TEST(VtpRegenerationMarks, MarkingsWithoutJustificationAreStrippedAndDeleted) {
    vtp_fixtures::Start();
    const StripCase cases[] = {
        {"an edge between three faces marked soft", &vtp_edits::PartitionedBlockBody,
         [](const gml_GeometricModel& m) -> gml_GeometricComponent* {
             return vtp_test_support::Between(m, gsl_Point(4, 0, 10), gsl_Point(4, 10, 10));
         },
         1},
        {"the only vertex of a closed edge marked soft", &vtp_edits::CylinderBody,
         [](const gml_GeometricModel& m) -> gml_GeometricComponent* {
             for (gml_GeometricComponent* v : Comps(m, VERTEX_TYPE)) {
                 gsl_Point p;
                 static_cast<gml_VertexGI*>(v)->GetCoords(p);
                 if (p.GetZ() > 1) return v;
             }
             return nullptr;
         },
         1},
        {"a face with nothing soft around it marked child", &vtp_fixtures::BlockBody,
         [](const gml_GeometricModel& m) -> gml_GeometricComponent* {
             const auto top = vtp_fixtures::FacesInPlaneZ(m, 10);
             return top.empty() ? nullptr : top[0];
         },
         2},
    };
    for (const StripCase& c : cases) {
        SCOPED_TRACE(c.name);
        Model model = vtp_fixtures::ModelOf(c.body());
        ASSERT_TRUE(model);
        gml_GeometricComponent* marked = c.pick(*model);
        ASSERT_NE(marked, nullptr);
        Mark(marked, c.kind);
        // A released integrator: the next regeneration runs through it.
        auto* integrator = new vtp_VirtualCompIntegrator();
        model->SetVirtualCompIntegrator(integrator);
        integrator->SetHasVirtualComps(true);
        integrator->SetReleased(true);
        model->GenerateComponents(false, false, false);
        const auto& stripped = c.kind == 1 ? integrator->StrippedSoftComps() : integrator->StrippedChildComps();
        EXPECT_LT(stripped.findFirst(marked), stripped.length()) << "listed as stripped";
        EXPECT_FALSE(gml_IsSoftVirtTopo(marked));
        EXPECT_FALSE(gml_IsChildVirtTopo(marked));
        EXPECT_FALSE(vtp_edits::MarkOf(marked->CaxRepresentation()).found) << "its mark deleted at the end";
        EXPECT_EQ(integrator->SoftCoedges().findFirst(marked), integrator->SoftCoedges().length());
        EXPECT_EQ(integrator->SoftVertices().findFirst(marked), integrator->SoftVertices().length());
        EXPECT_TRUE(VirtualFaces(*model).empty());
    }
}

// --- failures -------------------------------------------------------------------------------------

// A domain failure inside the regeneration reaches the caller as it was thrown: a soft edge
// whose two coedges run the same way (faces of inconsistent normals) refused while everything is
// rebuilt from the marks.
TEST(VtpRegenerationFailures, DomainFailuresPassThroughToTheCaller) {
    vtp_fixtures::Start();
    cax_BODY body = vtp_fixtures::ImprintedPlateBody();
    ASSERT_TRUE(vtp_edits::MakePartnersRunAlike(body, 2, 0, 0, 2, 4, 0));
    Model model = vtp_fixtures::ModelOf(body);
    ASSERT_TRUE(model);
    gml_CoedgeGI* imprint = vtp_test_support::Between(*model, gsl_Point(2, 0, 0), gsl_Point(2, 4, 0));
    ASSERT_NE(imprint, nullptr);
    Mark(imprint, 1);
    auto* integrator = new vtp_VirtualCompIntegrator();
    model->SetVirtualCompIntegrator(integrator);
    integrator->SetHasVirtualComps(true);
    integrator->SetReleased(true);
    integrator->SetRebuildAll(true);
    omi_Singleton<vtp_Outcome>::Instance().ClearOutcomeFlags();
    try {
        model->GenerateComponents(false, false, false);
        ADD_FAILURE() << "no exception";
    } catch (const nex_TextException& e) {
        EXPECT_EQ(e.Text().AsStdString(), vtp_MessageText(vtp_kFailedSanityCheckInVtpBuild).AsStdString());
        EXPECT_NE(std::string(e.File().c_str()).find("vtp_VirtualDomain"), std::string::npos) << e.File().c_str();
    }
    EXPECT_TRUE(omi_Singleton<vtp_Outcome>::Instance().InconsistentNormalFailure());
    omi_Singleton<vtp_Outcome>::Instance().ClearOutcomeFlags();
}

}  // namespace

}  // namespace CAE_TEST_FILE
