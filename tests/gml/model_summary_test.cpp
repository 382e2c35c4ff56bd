// The geometric model's one-line summary, its validity checks with the kernel's check log, and
// the writing of its body as a kernel file.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <fstream>
#include <string>
#include <vector>

#include "aci/impl/aci_caxBackPointer.h"
#include "aci/impl/aci_caxBoolMark.h"
#include "app/atr/atr_String.h"
#include "app/cmdC/cmdC_WIP.h"
#include "app/cow/cow_List.h"
#include "app/cow/cow_String.h"
#include "app/nex/nex_OutOfMemoryException.h"
#include "app/nex/nex_TextException.h"
#include "app/typ/typ_DebugFlags.h"
#include "coedge_fixture.h"
#include "face_cell_bodies.h"
#include "face_cell_models.h"
#include "fixtures/scratch_folder.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "query_bodies.h"

namespace CAE_TEST_FILE {

namespace {

using CompList = gml_GeometricModel::CompList;

// Both settings undone in TearDown are changed through static or free functions and so outlive a
// test. TearDown also runs after a fatal assertion, so a test that stops half way can't leave its
// raised error or flag 814 to the next one.
class ModelSummary : public ::testing::Test {
protected:
    static void SetUpTestSuite() { face_cell::Start(); }
    void TearDown() override {
        query_test::RaiseCheckError(0);
        typ_DebugFlags::SetDebugFlags(814, 0);
    }
};

// Collects the verbose lines and the displayed texts of the work-in-progress service while it
// lives.
class VerboseLines : public cmdC_WIPSink {
public:
    // The service is handed a bare pointer to this object, so the destructor has to take it away
    // again. It sets no sink rather than restoring an earlier one, so two of these objects must
    // not overlap in one test.
    VerboseLines() { cmdC_WIP::Get().SetSink(this); }
    ~VerboseLines() override { cmdC_WIP::Get().SetSink(nullptr); }
    // Events of other kinds are dropped. The two kinds go to separate lists, so the order between
    // a verbose line and a displayed text is not kept.
    void Post(const cmdC_WIPEvent& e) override {
        if (e.kind == cmdC_WIPEvent::kVerbose) lines.push_back(e.text.AsStdString());
        if (e.kind == cmdC_WIPEvent::kDisplay) shown.push_back(e.text.AsStdString());
    }
    std::vector<std::string> lines, shown;
};

struct Summary {
    std::string text;
    std::vector<int> counts;
};

// Both arguments start with a recognisable content to show how Info treats what it is given. The
// text is appended to, so results begin with "before:", while the -7 is replaced by the counts, or
// stays when there is no geometry to count.
Summary SummaryOf(const gml_GeometricModel& model) {
    atr_String text("before:");
    cow_List<int> counts{-7};
    model.Info(text, counts);
    Summary s{text.AsStdString(), {}};
    for (int n : counts) s.counts.push_back(n);
    return s;
}

// Marks the edges of the model's wire coedges: the first `points` as attachment points, the
// next `lines` as attachment lines.
void MarkAttachments(const gml_GeometricModel& model, int points, int lines) {
    CompList wires;
    model.GetWireCoedges(wires);
    // A fatal assertion leaves only this helper. The calling test carries on and then fails on the
    // summary as well.
    ASSERT_GE(wires.length(), points + lines);
    for (int i = 0; i < points + lines; ++i) {
        // The wire coedges are taken in the order the model lists them. With one point and one
        // line, index 0 becomes the point, index 1 the line, and a third edge stays ordinary.
        cax_ENTITY edge = CaxEntity(static_cast<const gml_CoedgeGI*>(wires.at(i))->GetCaxEdge());
        ASSERT_EQ(i < points ? cax_BoolMark_CreateAttachmentPt(&edge) : cax_BoolMark_CreateAttachmentLine(&edge), 0);
    }
}

TEST_F(ModelSummary, KindOfPartDetailAndCounts) {
    struct Case {
        const char* name;
        std::function<cax_BODY()> body;
        int points, lines;
        const char* text;
        std::vector<int> counts;   // cells, solid faces, shell faces, wire edges, edges, vertices, points, lines
    };
    // The edge count includes the wire edges, while the text names only the rest: 10 edges with 3
    // wire edges read as "7 other edges". The last row starts with 3 edges and 4 vertices. The
    // point takes one edge and one vertex, the line one edge and two vertices, which leaves 1 edge
    // and 1 vertex.
    const std::vector<Case> cases = {
        {"block", face_cell::BlockBody, 0, 0, "solid part(1 cell, 6 solid faces, 12 edges, 8 vertices)",
         {1, 6, 0, 0, 12, 8, 0, 0}},
        {"two cells", face_cell::PartitionedBody, 0, 0, "solid part(2 cells, 11 solid faces, 20 edges, 12 vertices)",
         {2, 11, 0, 0, 20, 12, 0, 0}},
        {"sheet", [] { return cax_BODY{coedge_test::Sheet()}; }, 0, 0, "shell part(1 shell face, 4 edges, 4 vertices)",
         {0, 0, 1, 0, 4, 4, 0, 0}},
        {"wire", [] { return query_test::Wire({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}); }, 0, 0,
         "wire part(2 wire edges, 3 vertices)", {0, 0, 0, 2, 2, 3, 0, 0}},
        {"sheet and wire", query_test::SheetAndWire, 0, 0,
         "mixed dimensional part(2 shell faces, 3 wire edges, 7 other edges, 10 vertices)",
         {0, 0, 2, 3, 10, 10, 0, 0}},
        // An attachment point takes its edge and one vertex off the ordinary topology: what is
        // left is a vertex.
        {"vertex left", [] { return query_test::Wire({{0, 0, 0}, {1, 0, 0}}); }, 1, 0,
         "wire part(1 vertex, 1 attachment point)", {0, 0, 0, 0, 0, 1, 1, 0}},
        {"wire with attachments", [] { return query_test::Wire({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}); }, 1, 1,
         "wire part(1 wire edge, 1 vertex, 1 attachment point, 1 attachment line)", {0, 0, 0, 1, 1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto model = face_cell::ModelOf(c.body());
        ASSERT_TRUE(model);
        // The marks must be set before the summary is taken, because they decide which edges and
        // vertices still count as ordinary.
        MarkAttachments(*model, c.points, c.lines);
        const Summary s = SummaryOf(*model);
        EXPECT_EQ(s.text, std::string("before:") + c.text);
        EXPECT_EQ(s.counts, c.counts);
    }
}

// Only an attachment line: no geometry left, and the counts are left as they were.
TEST_F(ModelSummary, OnlyAttachmentsIsAPartWithNoGeometry) {
    struct Case {
        std::vector<query_test::Xyz> wire;
        int points, lines;
    };
    // The single edge has two vertices and the attachment line takes both with it, so no edge and
    // no vertex is left to name.
    for (const Case& c : {Case{{{0, 0, 0}, {1, 0, 0}}, 0, 1}}) {
        auto model = face_cell::ModelOf(query_test::Wire(c.wire));
        ASSERT_TRUE(model);
        MarkAttachments(*model, c.points, c.lines);
        const Summary s = SummaryOf(*model);
        EXPECT_EQ(s.text, "before:part with no geometry");
        // The seed value survives, so a caller can't rely on finding eight counts after Info. For
        // such a part the list still holds whatever was in it before.
        EXPECT_EQ(s.counts, std::vector<int>{-7});
    }
}

TEST_F(ModelSummary, ChecksPassOnASoundBodyAndShowTheKernelLog) {
    // The checks leave their files under plain relative names, so the scratch folder is set up
    // before anything that may write one. Being declared first, it is also destroyed last.
    InScratchFolder scratch("gml_check");
    auto model = face_cell::Block();
    ASSERT_TRUE(model);
    VerboseLines verbose;
    // The reports counted below must come from this model alone, so the reporting state left by
    // earlier work is cleared first.
    gml_FaceGI::ResetFacetingReports();
    // The first argument asks for the log lines and the last for the centroids. This call sets
    // neither, so both lists must stay empty even though a check has run.
    EXPECT_TRUE(model->CheckModel(false, 0, false));
    EXPECT_TRUE(verbose.lines.empty()) << "no log without the list";
    EXPECT_TRUE(verbose.shown.empty()) << "no faces asked without centroids";
    EXPECT_TRUE(model->CheckModel(true, 0, true));
    // With centroids every face is asked for its interior point with reporting: the faces
    // without display meshes are reported, in face order.
    ASSERT_EQ(verbose.shown.size(), 6u);
    // The block has six faces, numbered from 0, so the first and last reports name faces 0 and 5.
    // The size is asserted beforehand because front and back need a non-empty list.
    EXPECT_EQ(verbose.shown.front(), "Face 0 could not be faceted.\nThis could cause regeneration errors.");
    EXPECT_EQ(verbose.shown.back(), "Face 5 could not be faceted.\nThis could cause regeneration errors.");
    ASSERT_FALSE(verbose.lines.empty());
    EXPECT_EQ(verbose.lines.front(), "check level 20");
    EXPECT_TRUE(std::filesystem::exists("acis_tmp.dbg")) << "the log is left in place";
    EXPECT_FALSE(std::filesystem::exists("checkbody"));

    // The sink keeps adding to its lists, so they are emptied here to let the next expectation
    // speak for the following call only.
    verbose.lines.clear();
    CompList list;
    // The result has the opposite sense to CheckModel: true means that something invalid was
    // found, so a sound body gives false and an untouched list.
    EXPECT_FALSE(model->GetInvalidEntityList(list, false, 0, true));
    EXPECT_EQ(list.length(), 0);
    EXPECT_TRUE(verbose.lines.empty());
    // With debug flag 814 above 1 the checked body is written as well.
    typ_DebugFlags::SetDebugFlags(814, 2);
    EXPECT_FALSE(model->GetInvalidEntityList(list, true, 0, false));
    EXPECT_FALSE(verbose.lines.empty());
    EXPECT_TRUE(std::filesystem::exists("checkbody"));
}

TEST_F(ModelSummary, InvalidEntitiesAreMappedAndUnmappedOnesCount) {
    InScratchFolder scratch("gml_invalid");
    VerboseLines verbose;
    coedge_test::Components block(coedge_test::Block());
    gml_GeometricModel& model = block.Model();
    // Moving one vertex makes the body inconsistent with its own geometry, which gives the checks
    // something to find.
    ASSERT_TRUE(query_test::DisplaceVertex(model.GetCaxBody()));
    EXPECT_FALSE(model.CheckModel(false, 0, false));
    EXPECT_FALSE(model.CheckModel(true, 0, false));
    CompList list;
    // A face is put into the list beforehand to show that results are added behind existing
    // entries. That is why the length must exceed 1 and the loop below starts at index 1.
    list.append(model.GetFace(1));
    EXPECT_TRUE(model.GetInvalidEntityList(list, false, 0, false));
    ASSERT_GT(list.length(), 1);
    EXPECT_EQ(list.at(0), model.GetFace(1)) << "appended";
    for (int i = 1; i < list.length(); ++i) EXPECT_EQ(list.at(i)->Model(), &model);

    // Entities the check lists but that have no component: still reported.
    std::vector<std::unique_ptr<coedge_test::BackPointerGuard>> guards;
    // The back pointers lead from kernel entities to model components, so clearing them for all
    // four kinds leaves the check's findings with nothing to map to. The guards are declared after
    // the block and are therefore destroyed before it, while its entities still exist.
    for (gml_CompType kind : {CELL_TYPE, FACE_TYPE, COEDGE_TYPE, VERTEX_TYPE}) {
        const CompList& comps = model.GetComps(kind);
        for (int i = 0; i < comps.length(); ++i) {
            cax_ENTITY e = comps.at(i)->CaxRepresentation();
            guards.push_back(std::make_unique<coedge_test::BackPointerGuard>(e));
            cax_BackPointer_Change(&e, nullptr, nullptr, 0);
        }
    }
    CompList none;
    // The result is true although the list stays empty. Callers must judge validity by the return
    // value and not by the length of the list.
    EXPECT_TRUE(model.GetInvalidEntityList(none, false, 0, false));
    EXPECT_EQ(none.length(), 0);
}

TEST_F(ModelSummary, KernelErrorsOfTheChecksThrow) {
    InScratchFolder scratch("gml_check_errors");
    VerboseLines verbose;
    auto model = face_cell::Block();
    ASSERT_TRUE(model);
    CompList list;
    // The raised error stays in force for each call that follows, until another number replaces
    // it. This one has to surface as the out-of-memory exception from both checks, with or without
    // the log.
    query_test::RaiseCheckError(8008);
    EXPECT_THROW(model->CheckModel(false, 0, false), nex_OutOfMemoryException);
    EXPECT_THROW(model->CheckModel(true, 0, false), nex_OutOfMemoryException);
    EXPECT_THROW(model->GetInvalidEntityList(list, true, 0, false), nex_OutOfMemoryException);

    query_test::RaiseCheckError(6015);
    // Only the text exception is turned into its message. An exception of an unrelated type passes
    // through and fails the test, and a call that returns normally yields "no exception", which
    // matches no expected text.
    auto textOf = [](const std::function<void()>& work) {
        try {
            work();
        } catch (const nex_TextException& e) {
            return e.AsString().AsStdString();
        }
        return std::string("no exception");
    };
    // CheckModel and GetInvalidEntityList word their failures differently, so the message tells
    // which of the two was running.
    EXPECT_EQ(textOf([&] { model->CheckModel(false, 0, false); }), "Failed during checking the model.");
    EXPECT_EQ(textOf([&] { model->CheckModel(true, 0, false); }), "Failed during checking the model.");
    EXPECT_EQ(textOf([&] { model->GetInvalidEntityList(list, false, 0, false); }),
              "Failed during checking the validity of the model.");
    // The failed calls have added nothing to the list.
    EXPECT_EQ(list.length(), 0);
}

TEST_F(ModelSummary, CheckLogLines) {
    InScratchFolder scratch("gml_check_log");
    VerboseLines verbose;
    gml_GeometricModel::ShowKernelCheckLog("missing.dbg");
    EXPECT_TRUE(verbose.lines.empty()) << "a missing log is no error";

    // Longer than one shown line: 100 characters come out as one piece of 79 and one of 21.
    const std::string longLine(100, 'x');
    {
        // The stream lives in its own block so that it is flushed and closed before the log is
        // read.
        std::ofstream log("log.dbg");
        // A line loses its beginning only when "entid" comes before "Error"; it is then shown from
        // "Error" on. With one of the words missing, or the two in the other order, the line is
        // shown whole.
        log << "face entid 12: Error bad geometry\n"
            << "Error without an entity\n"
            << "entid 3 has no error\n"
            << "Error before entid 7\n"
            << longLine << "\n"
            << "last line without newline";
    }
    gml_GeometricModel::ShowKernelCheckLog("log.dbg");
    const std::vector<std::string> expected = {"Error bad geometry",     "Error without an entity",
                                               "entid 3 has no error",   "Error before entid 7",
                                               longLine.substr(0, 79),   longLine.substr(79),
                                               "last line without newline"};
    EXPECT_EQ(verbose.lines, expected);
    // Showing a log does not delete it.
    EXPECT_TRUE(std::filesystem::exists("log.dbg"));
}

TEST_F(ModelSummary, WriteAcisReportsWhetherTheFileWasWritten) {
    InScratchFolder scratch("gml_write");
    auto model = face_cell::Block();
    ASSERT_TRUE(model);
    EXPECT_TRUE(model->WriteAcis(cow_String("part.sat")));
    EXPECT_GT(std::filesystem::file_size("part.sat"), 0u);
    // Missing folders are not created on the way; the failure comes back as false and not as an
    // exception.
    EXPECT_FALSE(model->WriteAcis(cow_String("no/such/folder/part.sat")));
    // A directory already holding the name can't be opened as a file for writing, which gives a
    // second way to fail.
    std::filesystem::create_directory("taken");
    EXPECT_FALSE(model->WriteAcis(cow_String("taken")));
}

}  // namespace

}  // namespace CAE_TEST_FILE
