// The automatic face subdivider: its face table, the driver's working state, progress, debug
// stop and failure paths, preparing faces, and applying splits through the kernel.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "app/atr/atr_String.h"
#include "app/cmdC/cmdC_WIP.h"
#include "app/gsl/gsl_Point.h"
#include "app/mem/mem_Alloc.h"
#include "app/nex/nex_OutOfMemoryException.h"
#include "app/typ/typ_DebugFlags.h"
#include "app/uti/uti_InterruptedException.h"
#include "as2/as2_debug_level.h"
#include "as2/impl/as2_AutoSubdivider2D.h"
#include "as2/impl/as2_FaceMATable.h"
#include "as2/impl/as2_SplitDataArray.h"
#include "as2/impl/as2_SplitDataForm.h"
#include "dtr/impl/dtr_DelPoint.h"
#include "fixtures/dtr_faces.h"
#include "fixtures/mes_reason.h"
#include "fixtures/mut_face_bodies.h"
#include "fixtures/scratch_folder.h"
#include "fixtures/vtp_models.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_CoedgeList.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_FaceList.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"
#include "max/impl/max_MedialAxis.h"
#include "mut/impl/mut_MesException.h"

namespace CAE_TEST_FILE {

namespace {

using mes_reason::Reason;

using vtp_fixtures::ModelOf;

// Lists the model's faces in the order the model gives them. The pointers refer into the model, so
// callers keep it alive while they use them.
std::vector<gml_FaceGI*> Faces(const gml_GeometricModel& model) {
    std::vector<gml_FaceGI*> out;
    for (gml_GeometricComponent* face : model.GetComps(FACE_TYPE)) out.push_back(static_cast<gml_FaceGI*>(face));
    return out;
}

// A square sheet with one corner at the origin, of area 100 by default. Tests that need several
// distinct faces pass different sizes.
std::unique_ptr<gml_GeometricModel> Square(double size = 10.0) {
    return ModelOf(dtr_fixtures::PolygonSheet({0, 0, size, 0, size, size, 0, size}));
}

// The L of 20 x 20 less the quarter [10, 20] x [10, 20]: one corner of 270 degrees at (10, 10).
std::unique_ptr<gml_GeometricModel> LShape() {
    return ModelOf(dtr_fixtures::PolygonSheet({0, 0, 20, 0, 20, 10, 10, 10, 10, 20, 0, 20}));
}

using DebugLevel = As2DebugLevel;

// Records milestones; answers the interrupt poll from a given poll on; can throw from a post.
class Sink : public cmdC_WIPSink {
public:
    std::vector<double> percents;
    std::vector<std::string> texts;
    int polls = 0;
    int interruptFrom = 0;  // 0: never
    std::function<void()> onPost;

    // Other kinds of event are dropped, so the two vectors stay the same length and hold
    // milestones alone. The record is made before onPost runs, so a milestone is kept even when
    // the hook throws.
    void Post(const cmdC_WIPEvent& e) override {
        if (e.kind != cmdC_WIPEvent::kMilestone) return;
        percents.push_back(e.percent);
        texts.push_back(e.text.AsStdString());
        if (onPost) onPost();
    }
    // With interruptFrom at 0 the test stops at its left side and polls is not counted. With 2 the
    // first poll answers no, the second and later ones yes.
    bool Interrupted() override { return interruptFrom > 0 && ++polls >= interruptFrom; }
};

// Registers a sink for the length of a block. The destructor sets no sink instead of the one
// before, so these scopes must not be nested. Declare the Sink first: it is then destroyed after
// it has been unregistered.
class SinkScope {
public:
    explicit SinkScope(Sink& s) { cmdC_WIP::Get().SetSink(&s); }
    ~SinkScope() { cmdC_WIP::Get().SetSink(nullptr); }
};

// Opens the working state to the tests.
class Probe : public as2_AutoSubdivider2D {
public:
    // Sets the two numbers that the split limit check compares, without making a split.
    void SetCounts(int limit, int splits) {
        m_SplitLimit = limit;
        m_NumSplits = splits;
    }
    // Puts the driver in the state of working on one face, without running the strategies. The old
    // ancestor has to be read before the face is made its own ancestor, or it would be lost. The
    // cap counts from the present number of splits, so earlier splits do not use it up. The tests
    // that call this end with ReleaseWorkingState.
    void StartWorking(gml_FaceGI* face, int cap = 0) {
        m_AncestorGC = face->PtrOriginalGC();
        face->SetOriginalGC(face, true);
        m_Faces.append(face);
        m_FaceMATable = new as2_FaceMATable(100);
        m_FaceSplitCap = cap;
        m_FaceSplitsStart = m_NumSplits;
    }
    void AddWorking(gml_FaceGI* face) { m_Faces.append(face); }
    void SetDepth(int depth) { m_Depth = depth; }
    void MakeNoTransitionList() { m_NoTransitionFaces = new gml_FaceList(4); }
    bool WorkingStateReleased() const {
        return !m_FaceMATable && m_Faces.length() == 0 && m_SingularSplitFaces.length() == 0 && !m_NoTransitionFaces;
    }
};

// A split record between two boundary positions of a face, the ends inside the given coedges.
struct Record {
    // The form is built from the addresses of a and b, so both are declared, and thereby
    // constructed, before it. They must also live as long as the form does.
    dtr_DelPoint a, b;
    as2_SplitDataForm form;
    Record(const gml_FaceGI* face, const gsl_Point& p, const gsl_Point& q, const gml_CoedgeGI* cp,
           const gml_CoedgeGI* cq, double bsqm)
        : a(p.X(), p.Y(), 0, p, 0, dtr_DPOnEdge, cp),
          b(q.X(), q.Y(), 0, q, 1, dtr_DPOnEdge, cq),
          form(&a, &b, face, cp, cq, nullptr, nullptr, nullptr, bsqm, 0.0) {}
};

// The coedge of the face that holds the point (within 1e-6), null when none.
const gml_CoedgeGI* CoedgeAt(const gml_FaceGI* face, const gsl_Point& p) {
    // Tests for a straight coedge by the triangle inequality: the two distances from p to the ends
    // add up to the chord only when p lies between them. On an edge from (0, 0) to (10, 0), p =
    // (5, 0) gives 5 + 5 - 10 = 0, while (5, 1) gives about 0.198 and is rejected. At a corner,
    // where two coedges qualify, the first in the array wins.
    int n = 0;
    const gml_CoedgeGI** coedges = gml_GetFaceCoedges(face, n);
    const gml_CoedgeGI* found = nullptr;
    for (int i = 0; i < n && !found; ++i) {
        gsl_Point s, e;
        coedges[i]->StartPoint(s);
        coedges[i]->EndPoint(e);
        const double along = s.GetDistance(p) + p.GetDistance(e) - s.GetDistance(e);
        if (std::fabs(along) < 1e-6) found = coedges[i];
    }
    // The caller owns the array but not the coedges in it, so found stays usable after this.
    mem_Free(coedges);
    return found;
}

double Area(const gml_FaceGI* face) { return face->GetArea(1e-6); }

}  // namespace

// ---- face table ---------------------------------------------------------------------------------

TEST(As2FaceMATable, RowsMedialAxesAndErrors) {
    auto model = Square();
    ASSERT_TRUE(model);
    const gml_FaceGI* face = Faces(*model).at(0);

    as2_FaceMATable table(100);
    // The index for a face that is not there is -1, which the accessors refuse, so a failed search
    // passed straight on raises a message.
    EXPECT_EQ(table.Find(face), -1);
    EXPECT_EQ(Reason([&] { table.GetClass(-1); }), "Error: Failed to find face classification");

    auto axis = new max_MedialAxis(*face);
    // The 4 matches the square's number of coedges. It is not the row index, which the search
    // below shows to be 0.
    EXPECT_EQ(table.Add(face, axis, true, 3), 4);
    EXPECT_EQ(table.GetMedialAxisAt(0), axis);
    // Removing the axis leaves the row in place: the face is still found at index 0, but the class
    // becomes 9, the settled flag is cleared and the coedge count drops to 0.
    table.RemoveMedialAxis(face);
    EXPECT_EQ(table.Find(face), 0);
    EXPECT_EQ(table.GetClass(0), 9);
    EXPECT_FALSE(table.IsSettled(0));
    EXPECT_EQ(table.GetMedialAxisAt(0), nullptr);
    EXPECT_EQ(table.GetCoedgeCount(0), 0);
    // Set finds the row by its face and fills it again instead of adding a second one, so the size
    // stays 1 while class and coedge count are replaced.
    table.Set(face, new max_MedialAxis(*face), true, 5);
    EXPECT_EQ(table.Size(), 1);
    EXPECT_EQ(table.GetClass(0), 5);
    EXPECT_EQ(table.GetCoedgeCount(0), 4);

    // Clearing takes the face and the axis out of the row but keeps the row itself. The face can
    // no longer be found, yet index 0 remains valid and keeps the settled flag that Set gave it.
    table.ClearMedialAxes();
    EXPECT_EQ(table.Size(), 1);
    EXPECT_EQ(table.Find(face), -1);
    EXPECT_TRUE(table.IsSettled(0));
    EXPECT_EQ(table.GetMedialAxisAt(0), nullptr);

    // Index errors, each with its own text.
    struct Case {
        // The table has one row at this point, so 1 and -1 are the nearest indices outside it on
        // either side. SetFace is refused as well: it does not append a row.
        std::function<void()> call;
        const char* text;
    } cases[] = {
        {[&] { table.GetFace(1); }, "Error: Failed to locate face"},
        {[&] { table.GetMedialAxisAt(-1); }, "Error: Failed to locate medial axis"},
        {[&] { table.IsSettled(1); }, "Error: Failed to locate face/medial axis relationship"},
        {[&] { table.GetCoedgeCount(1); }, "Error: Failed to locate face/medial axis relationship"},
        {[&] { table.SetFace(1, face); }, "Error: Failed to locate face/medial axis relationship"},
        {[&] { table.SetSettled(-1, true); }, "Error: Failed to locate face/medial axis relationship"},
        {[&] { table.SetClass(1, 2); }, "Error: Failed to locate face/medial axis relationship"},
    };
    for (const Case& c : cases) EXPECT_EQ(Reason(c.call), c.text);

    // A row without a medial axis cannot be updated in place.
    table.SetUpdateAfterSplit(true);
    // Row 0 is still counted but lost its axis to ClearMedialAxes above, which is what this update
    // trips over.
    EXPECT_EQ(Reason([&] { table.UpdateMedialAxesAfterSplit(); }), "Error: Failed to locate MA");
}

TEST(As2FaceMATable, GrowsByDoublingAndKeepsRows) {
    auto model = Square();
    ASSERT_TRUE(model);
    const gml_FaceGI* face = Faces(*model).at(0);
    as2_FaceMATable table(100);
    // The table starts with room for 100 rows, so the last of these 101 forces it to grow. Class
    // and settled flag follow from the index, which lets the loop below spot a row that was lost
    // or moved: row 100, for example, has class 100 % 9 = 1 and is settled.
    for (int i = 0; i < 101; ++i) table.Add(i == 100 ? face : nullptr, nullptr, i % 2 == 0, i % 9);
    EXPECT_EQ(table.Capacity(), 200);
    EXPECT_EQ(table.Size(), 101);
    for (int i = 0; i < 101; ++i) {
        EXPECT_EQ(table.GetClass(i), i % 9);
        EXPECT_EQ(table.IsSettled(i), i % 2 == 0);
    }
    // The hundred rows before it hold a null face, and the search must pass over them.
    EXPECT_EQ(table.Find(face), 100);
    EXPECT_EQ(table.GetCoedgeCount(100), 4);
}

// ---- driver ----------------------------------------------------------------------------------

TEST(As2AutoSubdivider, MessageTable) {
    // The last two rows lie just outside the indices 0 to 22 and must yield an empty string, not
    // null. Texts are compared letter for letter, so a change of spelling in the table fails here.
    struct Case {
        int index;
        const char* text;
    } cases[] = {
        {0, "Auto-partitioning face..."},
        {7, "Error: Failed to mesh face, manual subdivision necessary"},
        {12, "ERROR: Double seam spline cannot be handled."},
        {14, "Error: failed to locate cell bounded by slected face"},
        {19, "Error: ACIS splitting failed"},
        {20, "Error: cannot locate vounding coedge of face"},
        {22, "Error: failed to locate vertex"},
        {-1, ""},
        {23, ""},
    };
    for (const Case& c : cases) EXPECT_STREQ(as2_MessageText(c.index), c.text) << c.index;
}

// The limit counts as reached when the debug level is at least 2, the limit is above 0 and the
// splits made are no fewer than the limit. A limit of 0 means none, as {2, 0, 5} shows, and {2, 2,
// 3} shows that overshooting still counts.
TEST(As2AutoSubdivider, SplitLimitNeedsDebugLevelAndLimit) {
    struct Case {
        int level, limit, splits;
        bool reached;
    } cases[] = {
        {0, 1, 5, false}, {1, 1, 5, false}, {2, 0, 5, false}, {3, 0, 0, false},
        {2, 1, 0, false}, {2, 1, 1, true},  {2, 2, 3, true},
    };
    for (const Case& c : cases) {
        DebugLevel level(c.level);
        Probe p;
        p.SetCounts(c.limit, c.splits);
        EXPECT_EQ(p.IsSplitLimitReached(), c.reached) << c.level << " " << c.limit << " " << c.splits;
    }
}

TEST(As2AutoSubdivider, CallWithoutFacesAndNoTransitionLists) {
    as2_AutoSubdivider2D sub;
    EXPECT_EQ(sub.GetNoTransitionFaces(), nullptr);
    EXPECT_EQ(sub.GetActiveDDT(), nullptr);
    // A call with no faces is valid. It still creates the result list, which is how a caller can
    // tell an empty result from no call at all.
    sub.ApplyAutoPartition(nullptr, 0, 0);
    const gml_FaceList* first = sub.GetNoTransitionFaces();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->NumFaces(), 0);
    EXPECT_FALSE(sub.SplitsApplied());
    EXPECT_EQ(sub.NumSplits(), 0);
    EXPECT_EQ(sub.GetActiveDDT(), nullptr);
    const gml_FaceList* second = sub.GetNoTransitionFaces();
    EXPECT_NE(second, nullptr);
    // Successive calls hand out different list objects, so a caller must not expect the same
    // pointer again.
    EXPECT_NE(second, first);
}

TEST(As2AutoSubdivider, NoTransitionFacesFollowKernelSplits) {
    auto model = Square();
    ASSERT_TRUE(model);
    gml_FaceGI* face = Faces(*model).at(0);
    Probe p;
    p.MakeNoTransitionList();
    p.AddNoTransitionFace(face);
    // Taken before the split, because the kernel entity is what leads back to the right component
    // afterwards. The face pointer itself is not used again once the cut is made.
    const cax_ENTITY entity = face->CaxRepresentation();
    // With the last argument false the cut is made but not counted: SplitsApplied turns true while
    // NumSplits stays 0. The cap tests pass true and see the count rise.
    p.SplitFaceBetweenPoints(face, gsl_Point(5, 0, 0), gsl_Point(5, 10, 0), false);
    EXPECT_TRUE(p.SplitsApplied());
    EXPECT_EQ(p.NumSplits(), 0);
    EXPECT_EQ(model->NumberOfFaces(), 2);
    const gml_FaceList* list = p.GetNoTransitionFaces();
    ASSERT_NE(list, nullptr);
    // The list does not grow with the cut. Its one entry is the component that now stands for the
    // remembered entity, and the other half is not added.
    ASSERT_EQ(list->NumFaces(), 1);
    EXPECT_EQ(list->GetFace(0), gml_GeometricComponent::GetFromBackPointer(entity, false));
}

// ---- applying splits ---------------------------------------------------------------------------

TEST(As2AutoSubdivider, AppliedSplitsUpdateTheWorkingFaces) {
    auto model = Square();
    ASSERT_TRUE(model);
    gml_FaceGI* face = Faces(*model).at(0);
    // The two points are the middles of the left and right sides, so the cut between them halves
    // the square.
    const gsl_Point p(0, 5, 0), q(10, 5, 0);
    const gml_CoedgeGI* cp = CoedgeAt(face, p);
    const gml_CoedgeGI* cq = CoedgeAt(face, q);
    ASSERT_TRUE(cp && cq);

    Probe sub;
    sub.StartWorking(face);
    // These two records differ in the last value alone and lie on either side of the threshold,
    // which is inclusive: 3600.0 qualifies and 3599.9 does not.
    Record high(face, p, q, cp, cq, 3600.0), low(face, p, q, cp, cq, 3599.9);
    EXPECT_TRUE(sub.IsEdgeToEdgeSplit(high.form));
    EXPECT_FALSE(sub.IsEdgeToEdgeSplit(low.form));
    // The value of 4000 is well over the threshold, so the refusal must come from the ends, which
    // are 0.0005 apart on one and the same coedge.
    Record close(face, p, gsl_Point(0, 5.0005, 0), cp, cp, 4000.0);
    EXPECT_FALSE(sub.IsEdgeToEdgeSplit(close.form));
    // An end without a coedge rules the record out, whatever its value.
    Record oneSided(face, p, q, cp, nullptr, 4000.0);
    EXPECT_FALSE(sub.IsEdgeToEdgeSplit(oneSided.form));

    as2_SplitDataArray records(4);
    // The array gets a heap copy, since high.form is part of a local object and is destroyed with
    // it.
    ASSERT_TRUE(records.Append(new as2_SplitDataForm(high.form)));
    sub.ApplySplits(&records, true);
    EXPECT_TRUE(sub.SplitsApplied());
    EXPECT_EQ(sub.NumSplits(), 1);
    EXPECT_EQ(model->NumberOfFaces(), 2);
    ASSERT_EQ(sub.WorkingFaces().length(), 2);
    double area = 0.0;
    for (gml_GeometricComponent* c : sub.WorkingFaces()) {
        // StartWorking made the face its own ancestor, and each piece must likewise name itself
        // while it is being worked on.
        EXPECT_EQ(c->PtrOriginalGC(), c);
        area += Area(static_cast<gml_FaceGI*>(c));
    }
    // Two halves of 50 each. A stale face left in the list, or a half counted twice, would change
    // the sum.
    EXPECT_NEAR(area, 100.0, 1e-6);

    // Both halves are neighbours of each other across the new edge...
    auto first = static_cast<gml_FaceGI*>(sub.WorkingFaces().at(0));
    auto second = static_cast<gml_FaceGI*>(sub.WorkingFaces().at(1));
    // The list returned belongs to the caller, hence the unique_ptr and the reset further down.
    std::unique_ptr<gml_FaceList> adjacent(sub.AdjacentWorkingFaces(first));
    ASSERT_EQ(adjacent->NumFaces(), 1);
    EXPECT_EQ(adjacent->GetFace(0), second);
    // ...and a neighbour outside the working faces is not listed.
    sub.ReleaseWorkingState();
    // Only the first half is a working face now. The second is still in the model and still shares
    // the edge, so the empty list below shows that the working faces act as a filter on the
    // neighbours.
    sub.StartWorking(first);
    adjacent.reset(sub.AdjacentWorkingFaces(first));
    EXPECT_EQ(adjacent->NumFaces(), 0);

    sub.ReleaseWorkingState();
}

// The kernel refuses the second of two tools after the first has cut the face (the same cut
// twice): message 19, and the pieces the first made are working faces all the same, so that the
// failure handling reaches them.
TEST(As2AutoSubdivider, PiecesOfAPartlyRefusedSplitAreWorkingFaces) {
    auto model = Square();
    ASSERT_TRUE(model);
    gml_FaceGI* face = Faces(*model).at(0);
    const gsl_Point p(0, 5, 0), q(10, 5, 0);
    const gml_CoedgeGI* cp = CoedgeAt(face, p);
    const gml_CoedgeGI* cq = CoedgeAt(face, q);
    ASSERT_TRUE(cp && cq);
    Probe sub;
    sub.StartWorking(face);
    // The second record is the first one reversed, points and coedges both, so it describes the
    // same line.
    Record there(face, p, q, cp, cq, 100.0), back(face, q, p, cq, cp, 100.0);
    as2_SplitDataArray records(4);
    ASSERT_TRUE(records.Append(new as2_SplitDataForm(there.form)));
    ASSERT_TRUE(records.Append(new as2_SplitDataForm(back.form)));
    EXPECT_EQ(Reason([&] { sub.ApplySplits(&records, true); }), "Error: ACIS splitting failed");
    ASSERT_EQ(model->NumberOfFaces(), 2);
    EXPECT_TRUE(sub.SplitsApplied());
    // The cut that succeeded is counted although the call as a whole ended with an exception.
    EXPECT_EQ(sub.NumSplits(), 1);
    ASSERT_EQ(sub.WorkingFaces().length(), 2);
    // With two working faces the valid indices are 0 and 1, so 2 is taken to mean that the piece
    // was not found.
    for (gml_FaceGI* piece : Faces(*model)) EXPECT_NE(sub.WorkingFaces().findFirst(piece), 2);
    sub.ReleaseWorkingState();
}

TEST(As2AutoSubdivider, SplitCapEndsTheFaceWithMessage7) {
    auto model = Square();
    ASSERT_TRUE(model);
    gml_FaceGI* face = Faces(*model).at(0);
    Probe sub;
    // A cap of 1 allows one counted split from here on.
    sub.StartWorking(face, 1);
    sub.SplitFaceBetweenPoints(face, gsl_Point(5, 0, 0), gsl_Point(5, 10, 0), true);
    EXPECT_EQ(sub.NumSplits(), 1);
    // Taken from the working faces, which follow the cut, and not from the pointer used before it.
    auto piece = static_cast<gml_FaceGI*>(sub.WorkingFaces().at(0));
    EXPECT_EQ(Reason([&] { sub.SplitFaceBetweenPoints(piece, gsl_Point(0, 5, 0), gsl_Point(5, 5, 0), true); }),
              "Error: Failed to mesh face, manual subdivision necessary");
    // Both numbers are unchanged, so the cap is checked before the kernel is called and the
    // refused split leaves no trace in the model.
    EXPECT_EQ(sub.NumSplits(), 1);
    EXPECT_EQ(model->NumberOfFaces(), 2);
    sub.ReleaseWorkingState();
}

// ---- the driver on real faces --------------------------------------------------------------------

TEST(As2AutoSubdivider, MilestonesOfTheThirdOfFourFaces) {
    std::vector<std::unique_ptr<gml_GeometricModel>> models;
    std::vector<const gml_FaceGI*> faces;
    for (int i = 0; i < 4; ++i) {
        // Each face has its own model and a different size, and the vector keeps the models alive
        // for as long as the raw face pointers are used.
        models.push_back(Square(10.0 + i));
        ASSERT_TRUE(models.back());
        faces.push_back(Faces(*models.back()).at(0));
    }
    std::vector<gml_GeometricComponent*> ancestors;
    // The ancestors are noted before the call because the driver replaces them while it works.
    for (const gml_FaceGI* f : faces) ancestors.push_back(f->PtrOriginalGC());
    Sink sink;
    SinkScope scope(sink);
    as2_AutoSubdivider2D sub;
    int duringCall = 0;
    // Counts the posts at which the face table exists and no DDT is active. Equality with the
    // total number of posts then proves that this held at each of them.
    sink.onPost = [&] { duringCall += sub.GetActiveDDT() == nullptr && sub.FaceMATable() != nullptr ? 1 : 0; };
    sub.ApplyAutoPartition(faces.data(), 4, 0);
    // Five per face: four of the worker and the 90 % of the class pass (its 80 % waits for a
    // second working face).
    EXPECT_EQ(duringCall, 20);
    ASSERT_EQ(sink.percents.size(), 20u);
    // Four faces share the scale evenly, so the third covers 50 to 75. Its last milestone is at 90
    // % of that span: 50 + 0.9 * 25 = 72.5, reported as 72.
    const double third[] = {52, 58, 63, 67, 72};
    for (int i = 0; i < 5; ++i) {
        // The two faces before the third account for the first ten entries.
        EXPECT_EQ(sink.percents[10 + size_t(i)], third[i]);
        EXPECT_EQ(sink.texts[10 + size_t(i)], "Auto-partitioning face...");
    }
    EXPECT_FALSE(sub.SplitsApplied());
    EXPECT_EQ(sub.GetActiveDDT(), nullptr);
    EXPECT_EQ(sub.Depth(), 0);
    // Each face names its ancestor of before the call again.
    for (size_t i = 0; i < faces.size(); ++i) EXPECT_EQ(faces[i]->PtrOriginalGC(), ancestors[i]);
}

TEST(As2AutoSubdivider, FailuresRestoreAncestorsAndReleaseTheWorkingState) {
    auto model = Square();
    ASSERT_TRUE(model);
    const gml_FaceGI* face = Faces(*model).at(0);
    gml_GeometricComponent* ancestor = face->PtrOriginalGC();
    // Each row makes the driver fail in another way, either through the interrupt poll or by an
    // exception thrown out of a milestone post. The rows share one face, which works because each
    // failure has to leave it as it was.
    struct Case {
        const char* name;
        int interruptFrom;
        std::function<void()> onPost;
        std::function<void(as2_AutoSubdivider2D&)> call;
    } cases[] = {
        // The first poll is made while the face is prepared, the second between strategies.
        {"interrupt while preparing", 1, nullptr,
         [&](as2_AutoSubdivider2D& s) {
             try {
                 s.ApplyAutoPartition(&face, 1, 0);
                 ADD_FAILURE() << "no interrupt";
             } catch (const uti_InterruptedException& e) {
                 EXPECT_EQ(e.Kind(), 2);
             }
         }},
        {"interrupt between strategies", 2, nullptr,
         [&](as2_AutoSubdivider2D& s) { EXPECT_THROW(s.ApplyAutoPartition(&face, 1, 0), uti_InterruptedException); }},
        {"allocation failure", 0, [] { throw std::bad_alloc(); },
         [&](as2_AutoSubdivider2D& s) {
             // A plain bad_alloc comes out as the program's own out-of-memory exception, with File
             // naming the driver as the place of the conversion. The next two rows show exceptions
             // that are already of the program's types passing through.
             try {
                 s.ApplyAutoPartition(&face, 1, 0);
                 ADD_FAILURE() << "no exception";
             } catch (const nex_OutOfMemoryException& e) {
                 EXPECT_EQ(e.File(), "as2/impl/as2_AutoSubdivider2D");
             }
         }},
        {"out of memory below", 0, [] { throw nex_OutOfMemoryException(); },
         [&](as2_AutoSubdivider2D& s) { EXPECT_THROW(s.ApplyAutoPartition(&face, 1, 0), nex_OutOfMemoryException); }},
        {"mesher error below", 0, [] { throw mut_MesException(atr_String("boom"), false); },
         [&](as2_AutoSubdivider2D& s) { EXPECT_EQ(Reason([&] { s.ApplyAutoPartition(&face, 1, 0); }), "boom"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sink sink;
        sink.interruptFrom = c.interruptFrom;
        sink.onPost = c.onPost;
        SinkScope scope(sink);
        // A new driver for each row, so the state checked below can only stem from this failure.
        as2_AutoSubdivider2D sub;
        c.call(sub);
        EXPECT_EQ(face->PtrOriginalGC(), ancestor);
        // After a failure there is no list at all, unlike the empty list that a successful call
        // without results leaves behind.
        EXPECT_EQ(sub.GetNoTransitionFaces(), nullptr);
        EXPECT_EQ(sub.FaceMATable(), nullptr);
        EXPECT_EQ(sub.WorkingFaces().length(), 0);
        EXPECT_EQ(sub.GetActiveDDT(), nullptr);
    }
}

TEST(As2AutoSubdivider, LShapeIsSplitAtItsReflexCorner) {
    auto model = LShape();
    ASSERT_TRUE(model);
    const gml_FaceGI* face = Faces(*model).at(0);
    gml_GeometricComponent* ancestor = face->PtrOriginalGC();
    // Measured before the call, since the face is cut by it. For this L it is 400 - 100 = 300.
    const double area = Area(face);
    as2_AutoSubdivider2D sub;
    sub.ApplyAutoPartition(&face, 1, 0);
    EXPECT_TRUE(sub.SplitsApplied());
    const std::vector<gml_FaceGI*> pieces = Faces(*model);
    ASSERT_GE(pieces.size(), 2u);
    double sum = 0.0;
    for (gml_FaceGI* piece : pieces) {
        sum += Area(piece);
        // While they are worked on the pieces name themselves. After a successful call they name
        // the ancestor that the input face had.
        EXPECT_EQ(piece->PtrOriginalGC(), ancestor);
        int n = 0;
        const gml_CoedgeGI** coedges = gml_GetFaceCoedges(piece, n);
        for (int i = 0; i < n; ++i) {
            // The angle comes in radians and is turned into degrees. A limit of 185 leaves 5
            // degrees of slack over a straight angle, while an uncut corner of 270 degrees would
            // fail.
            const double angle = gml_GetMaterialAngle(*coedges[i]->StartVertex(), *coedges[i], *piece) * 180.0 / M_PI;
            EXPECT_LE(angle, 185.0);
        }
        mem_Free(coedges);
    }
    // The tolerance is relative to the area. Together with the angle check it shows that the
    // corner was removed by cutting, without losing or doubling material.
    EXPECT_NEAR(sum, area, 1e-6 * area);
}

// ---- preparing faces -----------------------------------------------------------------------------

TEST(As2AutoSubdivider, SectorPointsOfASingularZone) {
    auto model = Square();
    ASSERT_TRUE(model);
    const gml_FaceGI* face = Faces(*model).at(0);
    const gml_CoedgeGI* edge = CoedgeAt(face, gsl_Point(5, 0, 0));
    ASSERT_NE(edge, nullptr);
    gsl_Point s, e;
    edge->StartPoint(s);
    edge->EndPoint(e);
    // The chain consists of this one edge, so its length is also the length of the chain.
    const double length = edge->EdgeLength();
    // A singular point above the chain's start at the distance that makes the chain subtend
    // the given angle (a straight chain keeps the whole distance).
    auto apexFor = [&](double theta) {
        // An arc of the given length at radius r spans length / r radians, and this solves that
        // for r. With length 10 and 180 degrees, r is about 3.18, and 10 / 3.18 is about pi.
        // Lifting the point straight up in z makes its distance from the chain's start exactly r.
        const double r = length * 180.0 / (theta * M_PI);
        return gsl_Point(s.X(), s.Y(), s.Z() + r);
    };
    auto along = [&](double f) {
        return gsl_Point(s.X() + f * (e.X() - s.X()), s.Y() + f * (e.Y() - s.Y()), s.Z() + f * (e.Z() - s.Z()));
    };
    // The first cut appears between 125.9 and 126.1 degrees. Below a full turn, n points divide
    // the chain evenly into n + 1 sectors, so 230 degrees gives three of about 77. A full turn
    // needs its start as a cut too, so four points make four sectors of 90.
    struct Case {
        double theta;
        std::vector<double> fractions;
    } cases[] = {
        {94.0, {}}, {125.9, {}}, {126.1, {0.5}}, {190.0, {0.5}}, {230.0, {1.0 / 3, 2.0 / 3}},
        // A full turn, and more than one counted as a full turn: four points from the start.
        {360.0, {0.0, 0.25, 0.5, 0.75}}, {500.0, {0.0, 0.25, 0.5, 0.75}},
    };
    Probe sub;
    gml_CoedgeList chain(*edge);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.theta);
        // Four slots are enough for the largest result among the cases, that of a full turn.
        gsl_Point points[4];
        const int n = sub.MakeSingularZoneTools(chain, nullptr, apexFor(c.theta), points);
        ASSERT_EQ(n, int(c.fractions.size()));
        for (int i = 0; i < n; ++i) EXPECT_LT(points[i].GetDistance(along(c.fractions[size_t(i)])), 1e-6);
    }
    // A point that would fall on a vertex of the seam coedge is left out.
    const gml_CoedgeGI* seam = CoedgeAt(face, gsl_Point(0, 5, 0));
    // The next check depends on the seam touching the vertex where the chain starts, at whichever
    // of its own ends that is.
    ASSERT_TRUE(seam && (seam->StartVertex() == edge->StartVertex() || seam->EndVertex() == edge->StartVertex()));
    gsl_Point points[4];
    // Of the four points of a full turn, the one at fraction 0 falls on the shared vertex and is
    // dropped. The rest move up, so points[0] is now the one at a quarter.
    EXPECT_EQ(sub.MakeSingularZoneTools(chain, seam, apexFor(360.0), points), 3);
    EXPECT_LT(points[0].GetDistance(along(0.25)), 1e-6);
    // An empty chain has no length to divide and gives no points.
    EXPECT_EQ(sub.MakeSingularZoneTools(gml_CoedgeList(), nullptr, apexFor(360.0), points), 0);
}

TEST(As2AutoSubdivider, ATriangulableFaceIsPreparedAloneAndUnchanged) {
    auto model = Square();
    ASSERT_TRUE(model);
    const gml_FaceGI* face = Faces(*model).at(0);
    Probe sub;
    int n = 0;
    // Returns an array that the caller frees, with its length in n. For a face that needs no cuts
    // it holds the input pointer itself and not a copy of the face.
    const gml_FaceGI** faces = sub.PrepareFace(face, n);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(faces[0], face);
    mem_Free(faces);
    EXPECT_FALSE(sub.SplitsApplied());
    EXPECT_EQ(model->NumberOfFaces(), 1);
}

// Curved and holed faces end with pieces, with no faces or with a message, never a crash or an
// endless loop.
TEST(As2AutoSubdivider, CurvedAndHoledFacesEndCleanly) {
    struct Case {
        const char* name;
        cax_BODY body;
        int type;     // surface type of the face to partition
        bool splits;  // cut (at its seam or singular points, or by the partition's own cuts)
    } cases[] = {
        {"plate with holes", dtr_fixtures::HoledPlate(1), 1, true},
        {"cylinder", dtr_fixtures::Cone(true), 2, true},
        {"cone with apex", dtr_fixtures::Cone(false), 2, true},
        {"sphere", dtr_fixtures::Sphere(), 3, true},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto model = ModelOf(c.body);
        ASSERT_TRUE(model);
        const gml_FaceGI* face = nullptr;
        // The first match wins, because the null test comes first. For type 2 a face of type 0 is
        // accepted as well, and if nothing matches the model's first face is used.
        for (gml_FaceGI* f : Faces(*model))
            if (!face && (f->Type() == c.type || (c.type == 2 && f->Type() == 0))) face = f;
        if (!face) face = Faces(*model).at(0);
        as2_AutoSubdivider2D sub;
        std::string reason;
        try {
            sub.ApplyAutoPartition(&face, 1, 0);
        } catch (const mut_MesException& e) {
            reason = e.Reason().AsStdString();
        }
        if (!reason.empty()) {
            bool known = false;
            // Runs over the whole message table, so a failure is accepted only with one of the
            // driver's own texts.
            for (int i = 0; i <= 22; ++i) known = known || reason == as2_MessageText(i);
            EXPECT_TRUE(known) << reason;
            EXPECT_EQ(sub.GetNoTransitionFaces(), nullptr);
        }
        EXPECT_GE(model->NumberOfFaces(), 1);
        if (reason.empty()) {
            // Checked on success alone, since a run that ended with a message may have stopped
            // before or after its first cut.
            EXPECT_EQ(sub.SplitsApplied(), c.splits);
        }
        EXPECT_EQ(sub.FaceMATable(), nullptr);
    }
}

// A face with a singular point is cut round it, the rest split at its seam and the zones cut
// into sectors. Whether it ends with pieces or with the singular-split message, the faces that
// name the input face's ancestor cover it exactly and the body keeps its area.
TEST(As2AutoSubdivider, SingularFacesEndCoveredAndNamingTheirAncestor) {
    struct Case {
        const char* name;
        // A function and not a body, so that each body is built when its own case runs.
        std::function<cax_BODY()> body;
        bool mustSucceed;
    } cases[] = {
        {"cone", [] { return dtr_fixtures::Cone(false); }, true},
        {"sphere", [] { return dtr_fixtures::Sphere(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto model = ModelOf(c.body());
        ASSERT_TRUE(model);
        gml_FaceGI* face = nullptr;
        double total = 0.0;
        for (gml_FaceGI* f : Faces(*model)) {
            // Summed over the whole body, including faces that are not partitioned, so that damage
            // to a neighbour shows up at the end.
            total += Area(f);
            if (f->HasSingularity()) face = f;
        }
        ASSERT_NE(face, nullptr);
        const double area = Area(face);
        // Makes the ancestor a known value. From here on it serves only as an address to compare
        // with, whatever becomes of the face when it is cut.
        face->SetOriginalGC(face, true);
        gml_GeometricComponent* ancestor = face;
        const gml_FaceGI* input = face;
        as2_AutoSubdivider2D sub;
        std::string reason;
        try {
            sub.ApplyAutoPartition(&input, 1, 0);
        } catch (const mut_MesException& e) {
            reason = e.Reason().AsStdString();
        }
        if (c.mustSucceed) {
            EXPECT_EQ(reason, "");
        } else if (!reason.empty()) {
            // Where failure is allowed, message 11 is the only one accepted.
            EXPECT_EQ(reason, as2_MessageText(11));
        }
        // Expected on failure too: the cutting must have begun before the message was raised.
        EXPECT_TRUE(sub.SplitsApplied());
        double named = 0.0, all = 0.0;
        int pieces = 0;
        for (gml_FaceGI* f : Faces(*model)) {
            all += Area(f);
            if (f->PtrOriginalGC() == ancestor) {
                named += Area(f);
                ++pieces;
            }
        }
        EXPECT_GE(pieces, 3);
        // A piece that had lost its ancestor would make this sum too small, and a foreign face
        // naming it would make it too large.
        EXPECT_NEAR(named, area, 1e-6 * area);
        EXPECT_NEAR(all, total, 1e-6 * total);
    }
}

// ---- debug stop, depth and progress -------------------------------------------------------------

TEST(As2AutoSubdivider, DebugSplitLimitStopsTheWorker) {
    // The debug output goes to the current directory, so the test moves to a folder of its own,
    // where the file search below finds nothing unrelated.
    InScratchFolder scratch("as2_debug_stop");
    struct Case {
        int level;
        bool stops;
    } cases[] = {{2, true}, {0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        DebugLevel level(c.level);
        auto l = LShape();
        auto square = Square();
        ASSERT_TRUE(l && square);
        const gml_FaceGI* faces[] = {Faces(*l).at(0), Faces(*square).at(0)};
        as2_AutoSubdivider2D sub;
        // The last argument is the split limit. It takes effect at debug level 2 and is ignored at
        // level 0, so the same call serves both rows.
        sub.ApplyAutoPartition(faces, 1, 1);
        // The stop comes after the first split; without it the later strategies go on cutting.
        if (c.stops) {
            EXPECT_EQ(sub.NumSplits(), 1);
        } else {
            EXPECT_GE(sub.NumSplits(), 1);
        }
        if (c.stops) {
            // The working state stays after the stop...
            ASSERT_NE(sub.FaceMATable(), nullptr);
            EXPECT_EQ(sub.WorkingFaces().length(), 2);
            // with the kernel files of the tool and the model before and after the split
            for (const char* stem : {"SplittingTool", "OriginalModel", "GMAfterSplit"}) {
                // Looks for a name that begins with the stem, whatever follows it, since rfind
                // from position 0 can match only at the start.
                bool found = false;
                for (const auto& entry : std::filesystem::directory_iterator("."))
                    found = found || entry.path().filename().string().rfind(stem, 0) == 0;
                EXPECT_TRUE(found) << stem;
            }
        } else {
            EXPECT_EQ(sub.FaceMATable(), nullptr);
        }
        // ...and is released before the next input face makes its own.
        auto l2 = LShape();
        ASSERT_TRUE(l2);
        // The first L has been cut by now, so a whole one takes its place.
        faces[0] = Faces(*l2).at(0);
        as2_AutoSubdivider2D both;
        both.ApplyAutoPartition(faces, 2, 1);
        if (c.stops) {
            ASSERT_NE(both.FaceMATable(), nullptr);
            // The L uses up the limit of one split, and the working state left at the end is that
            // of the square: one uncut face and no piece of the L.
            ASSERT_EQ(both.WorkingFaces().length(), 1);
            EXPECT_EQ(both.WorkingFaces().at(0), faces[1]);
        } else {
            EXPECT_EQ(both.FaceMATable(), nullptr);
        }
    }
}

TEST(As2AutoSubdivider, MilestonesOnlyAtTheTopAndRecursionBoundedByDepth) {
    Sink sink;
    SinkScope scope(sink);
    Probe p;
    // Of these depths only 0 may post, so a single entry is expected for the four calls.
    for (int depth : {0, 1, 2, 4}) {
        p.SetDepth(depth);
        p.PostMilestone(50, 25, 0.1);
    }
    ASSERT_EQ(sink.percents.size(), 1u);
    // The value is 50 + 0.1 * 25 = 52.5, posted as the whole number 52.
    EXPECT_EQ(sink.percents[0], 52.0);
    p.SetDepth(4);
    // At depth 4 the call must come back without going deeper. The probe has no working faces, so
    // the bound alone is under test here.
    p.RecurseSubdivision(1, 1);
    EXPECT_EQ(p.Depth(), 4);
}

// A lowered cap on the kernel splits of one input face ends the face through the driver's guard.
TEST(As2AutoSubdivider, SplitCapThroughTheDriver) {
    // A square of 10 x 10 with a slot from (4, 4) to (6, 10) cut into it from above. The two
    // corners at the slot's bottom are of 270 degrees each, so one split cannot deal with both.
    auto slot = ModelOf(dtr_fixtures::PolygonSheet({0, 0, 10, 0, 10, 10, 6, 10, 6, 4, 4, 4, 4, 10, 0, 10}));
    ASSERT_TRUE(slot);
    const gml_FaceGI* face = Faces(*slot).at(0);
    gml_GeometricComponent* ancestor = face->PtrOriginalGC();
    as2_AutoSubdivider2D sub;
    sub.SetFaceSplitCap(1);
    EXPECT_EQ(Reason([&] { sub.ApplyAutoPartition(&face, 1, 0); }),
              "Error: Failed to mesh face, manual subdivision necessary");
    // The split within the cap is kept when the call fails: the model stays in two pieces, and
    // both have their ancestor set back.
    EXPECT_EQ(sub.NumSplits(), 1);
    EXPECT_EQ(slot->NumberOfFaces(), 2);
    for (gml_FaceGI* piece : Faces(*slot)) EXPECT_EQ(piece->PtrOriginalGC(), ancestor);
    EXPECT_EQ(sub.GetNoTransitionFaces(), nullptr);
    // The bound of its own grows with the face: enough for both corners.
    auto again = ModelOf(dtr_fixtures::PolygonSheet({0, 0, 10, 0, 10, 10, 6, 10, 6, 4, 4, 4, 4, 10, 0, 10}));
    // A second body is needed because the first is already cut.
    ASSERT_TRUE(again);
    const gml_FaceGI* whole = Faces(*again).at(0);
    as2_AutoSubdivider2D free;
    // Without SetFaceSplitCap the cap is derived from the face, and it is far above the two splits
    // needed here.
    EXPECT_GT(free.FaceSplitCapFor(*whole), 100);
    free.ApplyAutoPartition(&whole, 1, 0);
    EXPECT_GE(free.NumSplits(), 2);
}

namespace {

// A sheet with holes is one face with a loop per boundary (the fixture the later strategies'
// suites build their frames and rings from).
TEST(As2Fixtures, LoopsBodyMakesAFaceWithHoles) {
    // Gives the outer boundary and the hole in the same direction, so the fixture does not depend
    // on the caller reversing the inner loop.
    const auto square = [](double a, double b) {
        return mut_test::Polygon({{a, a}, {b, a}, {b, b}, {a, b}});
    };
    auto model = ModelOf(cax_BODY{mut_test::LoopsBody({square(0, 10), square(3, 7)})});
    ASSERT_TRUE(model);
    const auto faces = Faces(*model);
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_EQ(faces[0]->LoopCount(), 2);
    // The hole runs from 3 to 7 in both directions, 4 x 4 = 16. An area of 100 would mean that the
    // inner loop was not taken as a hole.
    EXPECT_NEAR(Area(faces[0]), 100.0 - 16.0, 1e-6);
}

}  // namespace

}  // namespace CAE_TEST_FILE
