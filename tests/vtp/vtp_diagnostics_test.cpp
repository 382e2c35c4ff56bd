// The virtual-topology diagnostics: the comparison of a copied model with its source, the
// registration check of a domain with the rules of soft and child topology, the listings and
// the kind checks, all read back from the shared debug printer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "aci/impl/aci_caxVirtualTopoProp.h"
#include "app/pnt/pnt_DebugPrint.h"
#include "fixtures/vtp_models.h"
#include "gml/impl/gml_CellGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"
#include "vtp/impl/vtp_Coedge.h"
#include "vtp/impl/vtp_ComponentBuilder.h"
#include "vtp/impl/vtp_Face.h"
#include "vtp/impl/vtp_VirtualCompIntegrator.h"
#include "vtp/impl/vtp_VirtualDomain.h"
#include "vtp_build_helpers.h"
#include "vtp_face_bodies.h"
#include "vtp_test_support.h"

namespace CAE_TEST_FILE {

namespace {

using Model = std::unique_ptr<gml_GeometricModel>;
using Comps = omu_ObjVarray<gml_GeometricComponent>;

// The debug printer's lines while it lives.
class Capture {
public:
    // Members are built in declaration order, so m_Out already exists when its buffer is handed to
    // the printer here. rdbuf returns the buffer it replaces, which m_Old keeps for the
    // destructor.
    Capture() : m_Old(pnt_debugPrint.rdbuf(m_Out.rdbuf())) {}
    // The printer gets its former buffer back before m_Out is destroyed, otherwise it would go on
    // writing into a dead stream. Nested captures therefore have to end in reverse order of their
    // creation.
    ~Capture() { pnt_debugPrint.rdbuf(m_Old); }
    // A copy would restore the buffer a second time, possibly while the first capture is still in
    // use.
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;
    // getline drops the line ends and adds no entry after a final newline, but blank lines in
    // between stay as empty strings and count when whole vectors are compared.
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        std::istringstream in(m_Out.str());
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    std::string Text() const { return m_Out.str(); }
    // Matches entire lines, so a message with extra text before or after it is not counted.
    int Count(const std::string& line) const {
        const std::vector<std::string> lines = Lines();
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }

private:
    std::ostringstream m_Out;
    std::streambuf* m_Old;
};

// Gives null when the model has no integrator or one of another type.
vtp_VirtualCompIntegrator* IntegratorOf(const gml_GeometricModel& m) {
    return dynamic_cast<vtp_VirtualCompIntegrator*>(m.GetVirtualCompIntegrator());
}

// --- the copy comparison -------------------------------------------------------------------------

TEST(VtpDiagnostics, ACopyMatchesItsSource) {
    Model model = vtp_build::VirtualTopBlock();
    ASSERT_TRUE(model);
    // The capture starts before the copy is made, so a line printed during Copy fails the test as
    // well.
    Capture capture;
    Model copy(model->Copy(false));
    ASSERT_TRUE(copy && IntegratorOf(*copy));
    IntegratorOf(*copy)->CompareWithSource(*model);
    vtp_fixtures::Start();
    Model plain = vtp_fixtures::BlockTopSplit(false);
    IntegratorOf(*copy)->CheckCopiedModel(*plain);
    EXPECT_EQ(capture.Text(), "") << "a source without integrator is not compared";
}

TEST(VtpDiagnostics, ACountMismatchSkipsItsSectionOnly) {
    Model model = vtp_build::VirtualTopBlock();
    ASSERT_TRUE(model);
    Model copy(model->Copy(false));
    ASSERT_TRUE(copy);
    vtp_VirtualCompIntegrator* source = IntegratorOf(*model);
    // The old lengths are also the zero-based positions of the two entries appended below, and
    // removal uses them again. With 2 vertices the extra one lands at position 2.
    const int vertices = source->VirtualComps(VERTEX_TYPE).length();
    const int coedges = source->VirtualComps(COEDGE_TYPE).length();
    // The source lists one virtual vertex and one virtual coedge more than the copy.
    source->VirtualComps(VERTEX_TYPE).append(model->GetVertex(1));
    // Listing the first virtual coedge twice is enough, because a differing count alone must stop
    // the coedge section.
    source->VirtualComps(COEDGE_TYPE).append(source->VirtualComps(COEDGE_TYPE).at(0));
    Capture capture;
    IntegratorOf(*copy)->CompareWithSource(*model);
    // The source's lists are put back before the expectations, so the model is not torn down with
    // a real vertex and a repeated coedge among its virtual components.
    source->VirtualComps(VERTEX_TYPE).remove(vertices);
    source->VirtualComps(COEDGE_TYPE).remove(coedges);
    // The copy's count is printed before the source's: with 2 vertices in the copy the line reads
    // "2  versus  3". Comparing the full vector also shows that the face and cell sections printed
    // nothing.
    EXPECT_EQ(capture.Lines(), (std::vector<std::string>{
                                   "FATAL ERROR *** Mismatch in number of vertices in each model.",
                                   std::to_string(vertices) + "  versus  " + std::to_string(vertices + 1),
                                   "FATAL ERROR *** Mismatch in number of coedges in each model.",
                                   std::to_string(coedges) + "  versus  " + std::to_string(coedges + 1)}))
        << "the face and cell sections run and match";
}

TEST(VtpDiagnostics, ADifferentChildCountIsReportedWithoutComparingKindsOrChildren) {
    Model model = vtp_build::VirtualTopBlock();
    ASSERT_TRUE(model);
    Model copy(model->Copy(false));
    ASSERT_TRUE(copy);
    vtp_fixtures::Start();
    Model plain = vtp_fixtures::BlockTopSplit(false);
    ASSERT_TRUE(plain);
    vtp_test_support::Virtuals virtuals;
    vtp_Coedge::ChildList one;
    one.append(plain->GetCoedge(1));
    // Its child comes from the unrelated plain model. That does not matter as long as the
    // comparison stops at the child count, before it looks at the children.
    vtp_Coedge* single = virtuals.Keep(new vtp_Coedge(one));
    // The source's first virtual coedge (two children) stands in for a one-child one.
    Comps& theirs = IntegratorOf(*model)->VirtualComps(COEDGE_TYPE);
    ASSERT_GT(theirs.length(), 0);
    // Guarantees that the swap really produces a difference, two children in the copy against one
    // in the source.
    ASSERT_EQ(static_cast<vtp_Coedge*>(theirs.at(0))->ChildCount(), 2);
    gml_GeometricComponent* kept = theirs.at(0);
    theirs.set(0, single);
    Capture capture;
    IntegratorOf(*copy)->CompareWithSource(*model);
    theirs.set(0, kept);
    // One message for the swapped pair and no more: the remaining coedges still match, and the two
    // zero counts below show that the pair was left right after its child count.
    EXPECT_EQ(capture.Count("ERROR *** Mismatch in the number of child coedges"), 1) << capture.Text();
    EXPECT_EQ(capture.Count("ERROR *** Mismatch in curve types for vtp coedges"), 0);
    EXPECT_EQ(capture.Count("ERROR *** Mismatch in copy of child coedges"), 0);
}

// --- the registration check ------------------------------------------------------------------------

// The block whose top face is split at x = 3 with the split softened and its support marked
// child, not built: its components stand in the model's arrays as a regeneration leaves them
// before rebuilding. Every component counts as new.
struct Marked {
    // Declared first and so destroyed last, because the domain and the integrator refer to
    // components of this model.
    Model model;
    vtp_VirtualDomain domain;
    vtp_VirtualCompIntegrator integrator;
    // A failed build leaves the model null and the rest untouched, so tests have to assert on the
    // model before using the fixture. The domain is filled first because the attributes are
    // written from it.
    Marked() {
        model = vtp_fixtures::ModelOf(vtp_face_bodies::TopSplit(0, 0, true));
        if (!model) return;
        vtp_build::FillSplitDomain(*model, domain);
        vtp_ComponentBuilder().RewriteVirtualTopoAttribs(domain);
        integrator.SetModel(model.get());
        // Component indices start at 1 and GetComponent returns null past the last one, which ends
        // the inner loop. The check reads an old index of 0 as "not there before".
        for (gml_CompType kind : {CELL_TYPE, FACE_TYPE, COEDGE_TYPE, VERTEX_TYPE})
            for (int i = 1; gml_GeometricComponent* gc = model->GetComponent(kind, i); ++i) gc->SetOldGCIndex(0);
    }
    // This body runs before the members are destroyed, so the integrator lets go of the model
    // while the model is still alive.
    ~Marked() { integrator.SetModel(nullptr); }
    gml_FaceGI* Bottom() const { return vtp_fixtures::FaceContaining(*model, gsl_Point(5, 5, 0)); }
};

// Writes the child attribute straight onto the component's representation and leaves the domain
// alone, which gives a child that is not registered. The function returns void because ASSERT_EQ
// needs that.
void MarkChild(const gml_GeometricComponent* gc) {
    int ids[1] = {1000};
    cax_IntArray list{1, ids};
    cax_ENTITY e = gc->CaxRepresentation();
    ASSERT_EQ(cax_VirtualTopoProp_FirstCreation(&e, &list, 1, 6, 11, 1, 2), 0);
}

TEST(VtpDiagnostics, RegistrationOfNewAndChangedChildFaces) {
    Marked m;
    ASSERT_TRUE(m.model);
    {
        Capture capture;
        m.integrator.CheckDomainRegistration(m.domain);
        EXPECT_EQ(capture.Text(), "") << "every marked component registered, the topology sound";
    }
    // The bottom face at z = 0 does not touch the split on top, so the domain does not list it and
    // marking it creates exactly one unregistered child.
    gml_FaceGI* bottom = m.Bottom();
    ASSERT_TRUE(bottom);
    MarkChild(bottom);
    {
        Capture capture;
        m.integrator.CheckDomainRegistration(m.domain);
        EXPECT_EQ(capture.Lines(), std::vector<std::string>{"ERROR**** NEW Child face not registered in new domain"});
    }
    // A non-zero old index turns the face from new into old, and the complaint about new faces no
    // longer applies.
    bottom->SetOldGCIndex(bottom->GetGCIndex());
    {
        Capture capture;
        m.integrator.CheckDomainRegistration(m.domain);
        EXPECT_EQ(capture.Text(), "") << "an old face outside the changed region";
        // Changed faces are flagged by their current index. The capture can be shared by both
        // checks because the first one printed nothing.
        m.integrator.ChangedFaces().Set(bottom->GetGCIndex());
        m.integrator.CheckDomainRegistration(m.domain);
        EXPECT_EQ(capture.Lines(), std::vector<std::string>{"ERROR**** CHANGED Child face not registered in new domain"});
    }
}

TEST(VtpDiagnostics, RulesOfSoftAndChildTopology) {
    {
        Marked m;
        ASSERT_TRUE(m.model);
        // The block's cell loses its child mark: every child face and coedge has a cell that is not.
        gml_DeleteVirtualTopoAttrib(m.model->GetCell(1));
        Capture capture;
        m.integrator.CheckDomainRegistration(m.domain);
        // Adds up a yes/no answer per face. The block has a single cell, so one message per child
        // face is expected.
        int childFaces = 0;
        for (int i = 1; const gml_FaceGI* f = m.model->GetFace(i); ++i) childFaces += gml_IsChildVirtTopo(f);
        EXPECT_GT(childFaces, 0);
        EXPECT_EQ(capture.Count("ERROR**** Cell bounding child face should be a child cell."), childFaces);
        EXPECT_GT(capture.Count("ERROR**** Cell bounding child coedge should be a child cell."), 0);
        EXPECT_EQ(capture.Count("ERROR**** Cell bounding soft coedge should be a child cell."), 0)
            << "asked only about faces that are not child";
    }
    {
        // A fresh fixture, since the block above has removed the cell's mark from its own model.
        Marked m;
        ASSERT_TRUE(m.model);
        // The left top face loses its child mark.
        gml_DeleteVirtualTopoAttrib(vtp_fixtures::FaceContaining(*m.model, gsl_Point(1, 5, 10)));
        Capture capture;
        m.integrator.CheckDomainRegistration(m.domain);
        // Once from each soft coedge of the split's ring.
        EXPECT_EQ(capture.Count("ERROR**** Face bounding soft coedge should be a child face."), 2) << capture.Text();
        EXPECT_GT(capture.Count("ERROR**** Face bounding child coedge should be a child face."), 0);
    }
}

TEST(VtpDiagnostics, NothingToRegisterAfterARegeneration) {
    Model model = vtp_build::VirtualTopBlock();
    ASSERT_TRUE(model);
    model->ReleaseVirtualEntities();
    ASSERT_TRUE(model->Recreate());
    // Without this the empty output below would prove nothing, as a model without virtual faces
    // has nothing to complain about.
    ASSERT_FALSE(vtp_build::VirtualFaces(*model).empty());
    Capture capture;
    // An empty domain passes although the model holds virtual topology: after the rebuild no
    // component is left that would need registering.
    IntegratorOf(*model)->CheckDomainRegistration(vtp_VirtualDomain());
    EXPECT_EQ(capture.Text(), "");
}

// --- listings and kinds ----------------------------------------------------------------------------

TEST(VtpDiagnostics, ListingsCountByKind) {
    Model model = vtp_build::VirtualTopBlock();
    ASSERT_TRUE(model);
    const std::string frame = "*************************************************";
    {
        Capture capture;
        // An empty list prints nothing at all, not even the frame.
        vtp_VirtualCompIntegrator::ListStrippedChildFlags(Comps());
        vtp_VirtualCompIntegrator::ListDeletedVirtualComps(Comps());
        EXPECT_EQ(capture.Text(), "");
    }
    // Real faces serve here because the listings go by component kind.
    Comps faces;
    faces.append(model->GetFace(1));
    faces.append(model->GetFace(2));
    {
        Capture capture;
        vtp_VirtualCompIntegrator::ListStrippedChildFlags(faces);
        // This listing names just the kinds that occur, while the one for deleted components
        // further down prints all four, zeros included.
        EXPECT_EQ(capture.Text(), "\n\n\n" + frame + "\nDetails of child attribute flags that have been stripped\n" +
                                      "2  child face flags have been stripped\n" + frame + "\n\n\n\n");
    }
    faces.append(model->GetCoedge(1));
    {
        Capture capture;
        vtp_VirtualCompIntegrator::ListDeletedVirtualComps(faces);
        EXPECT_EQ(capture.Text(), "\n\n\n" + frame + "\nDetails of virtual components that have been deleted\n" +
                                      "0  virtual vertices have been deleted\n1  virtual coedges have been deleted\n" +
                                      "2  virtual faces have been deleted\n0  virtual cells have been deleted\n" + frame +
                                      "\n\n\n\n");
    }
    {
        Capture capture;
        vtp_VirtualCompIntegrator::DebugNewDomain(vtp_VirtualDomain());
        const std::vector<std::string> lines = capture.Lines();
        ASSERT_GE(lines.size(), 4u);
        EXPECT_EQ(lines[2], "Debugging the NEW Virtual Domain");
        EXPECT_EQ(lines[3], std::string(37, '*'));
        EXPECT_NE(capture.Text().find("Debug of Virtual Domain"), std::string::npos);
    }
}

TEST(VtpDiagnostics, VirtualKindsAreCheckedWhenAskedFor) {
    Model model = vtp_build::VirtualTopBlock();
    ASSERT_TRUE(model);
    vtp_VirtualCompIntegrator* integrator = IntegratorOf(*model);
    ::unsetenv("ZELVAR_VT_TEST_VT_SURF_TYPES");
    ::unsetenv("ZELVAR_VT_TEST_VT_CURV_TYPES");
    {
        // Both variables were removed first, so a setting inherited from the shell cannot switch
        // the checks on.
        Capture capture;
        integrator->CheckVirtualTypes();
        EXPECT_EQ(capture.Text(), "");
    }
    // Filled with faces first and coedges second, because the whole vector is compared and the
    // order of the messages counts. The wording for curves also begins with "The surface" and has
    // to match literally.
    std::vector<std::string> expected;
    for (const vtp_Face* f : vtp_build::VirtualFaces(*model))
        if (f->Type() != 6) expected.push_back("The surface is not a virtual surface");
    for (const vtp_Coedge* c : vtp_build::VirtualCoedges(*model))
        if (c->Type() != 4) expected.push_back("The surface is not a virtual curve");
    ASSERT_FALSE(expected.empty()) << "children on one plane and on one line";
    ::setenv("ZELVAR_VT_TEST_VT_SURF_TYPES", "", 1);
    ::setenv("ZELVAR_VT_TEST_VT_CURV_TYPES", "1", 1);
    Capture capture;
    integrator->CheckVirtualTypes();
    ::unsetenv("ZELVAR_VT_TEST_VT_SURF_TYPES");
    ::unsetenv("ZELVAR_VT_TEST_VT_CURV_TYPES");
    // The variables are already unset here, so a failing comparison cannot leave them behind for
    // later tests.
    EXPECT_EQ(capture.Lines(), expected);
}

}  // namespace

}  // namespace CAE_TEST_FILE
