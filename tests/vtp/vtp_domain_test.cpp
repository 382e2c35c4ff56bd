// The virtual domain: appends with their statuses and failures, the child supports of soft
// vertices and edges, and the analysis into chains of child coedges and groups of child faces.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "aci/impl/aci_caxVirtualTopoProp.h"
#include "app/mem/mem_Alloc.h"
#include "app/nex/nex_TextException.h"
#include "app/omi/omi_Singleton.h"
#include "app/pnt/pnt_DebugPrint.h"
#include "fixtures/vtp_models.h"
#include "gml/impl/gml_CellGI.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"
#include "vtp/impl/vtp_Cell.h"
#include "vtp/impl/vtp_Coedge.h"
#include "vtp/impl/vtp_Face.h"
#include "vtp/impl/vtp_Messages.h"
#include "vtp/impl/vtp_Outcome.h"
#include "vtp/impl/vtp_SoftValidity.h"
#include "vtp/impl/vtp_Vertex.h"
#include "vtp/impl/vtp_VirtualDomain.h"
#include "vtp_face_bodies.h"
#include "vtp_stand_ins.h"
#include "vtp_test_support.h"

namespace CAE_TEST_FILE {

namespace {

using vtp_test_support::Between;
using vtp_test_support::Virtuals;
using vtp_fixtures::VertexAt;
using vtp_stand_ins::StandInCoedge;
using vtp_stand_ins::StandInVertex;
using CompList = vtp_VirtualDomain::CompList;

// Runs the call and expects a nex_TextException carrying the text of the given message key. The
// file check ties the throw to the domain's own source, so the same message raised elsewhere would
// not pass. Exceptions of other types leave the function and fail the test through gtest.
template <class F>
void ExpectFailure(F&& call, const char* key) {
    try {
        call();
        ADD_FAILURE() << key << ": no exception";
    } catch (const nex_TextException& e) {
        EXPECT_EQ(e.Text().AsStdString(), vtp_MessageText(key).AsStdString());
        EXPECT_NE(std::string(e.File().c_str()).find("vtp_VirtualDomain"), std::string::npos);
    }
}

// Drops order and repeats, so tests that care about duplicates or sequence check Size() or
// positions as well.
std::set<const gml_GeometricComponent*> AsSet(const CompList& list) { return {list.begin(), list.end()}; }

// Compares by address, adding 1 for each match.
int Count(const CompList& list, const gml_GeometricComponent* c) {
    int n = 0;
    for (const gml_GeometricComponent* x : list) n += x == c;
    return n;
}

// The cast is unchecked: the list must hold coedges, as the chains and the child coedge list do.
const gml_CoedgeGI* CoedgeAt(const CompList& list, int i) { return static_cast<const gml_CoedgeGI*>(list[i]); }

// --- appends ---------------------------------------------------------------------------------

class SplitBlockDomain : public ::testing::Test {
protected:
    // Builds a block whose top at z = 10 is two faces meeting along the line from (3, 0, 10) to
    // (3, 10, 10). Failed assertions here are fatal, so test bodies can use the members without
    // checking them again.
    void SetUp() override {
        vtp_fixtures::Start();
        // The outcome flags live in a singleton shared by the whole process, and a flag left by an
        // earlier test would falsify the checks on inconsistent normals.
        omi_Singleton<vtp_Outcome>::Instance().ClearOutcomeFlags();
        model = vtp_fixtures::BlockTopSplit(false);
        ASSERT_TRUE(model);
        top = vtp_fixtures::FacesInPlaneZ(*model, 10);
        ASSERT_EQ(top.size(), 2u);
        split = Between(*model, {3, 0, 10}, {3, 10, 10});
        ASSERT_TRUE(split);
        // The split line carries two coedges, one per top face, so the next one on the edge is the
        // other side.
        partner = split->NextOnEdge();
        front = VertexAt(*model, {3, 0, 10});
        back = VertexAt(*model, {3, 10, 10});
        ASSERT_TRUE(partner && front && back);
    }
    // Owns the components behind the raw pointers below, which are valid only while this model
    // lives.
    std::unique_ptr<gml_GeometricModel> model;
    std::vector<gml_FaceGI*> top;
    gml_CoedgeGI* split = nullptr;
    gml_CoedgeGI* partner = nullptr;
    const gml_VertexGI* front = nullptr;
    const gml_VertexGI* back = nullptr;
};

TEST_F(SplitBlockDomain, RepeatedAppendsAndStatuses) {
    vtp_VirtualDomain d;
    EXPECT_TRUE(d.IsEmpty());
    const gml_CellGI* cell = model->GetCell(1);
    ASSERT_TRUE(cell);
    // The second round repeats each append, so the sizes of 1 below show that a component is
    // listed once per status. Soft and child are separate lists: front and split stand in both.
    for (int round = 0; round < 2; ++round) {
        d.AppendComponent(front, cax_VirtTopoSoft);
        d.AppendComponent(front, cax_VirtTopoChild);
        d.AppendComponent(split, cax_VirtTopoSoft);
        d.AppendComponent(split, cax_VirtTopoChild);
        d.AppendComponent(top[0], cax_VirtTopoChild);
        d.AppendComponent(cell, cax_VirtTopoChild);
        // Faces and cells have no soft status; other values are ignored.
        d.AppendComponent(top[1], cax_VirtTopoSoft);
        d.AppendComponent(cell, cax_VirtTopoSoft);
        d.AppendComponent(back, static_cast<cax_VirtTopoStatus>(3));
    }
    // The domain was given no model; it takes it from the components appended.
    EXPECT_EQ(d.Model(), model.get());
    EXPECT_EQ(AsSet(d.SoftVertices()), std::set<const gml_GeometricComponent*>{front});
    EXPECT_EQ(d.SoftVertices().Size(), 1);
    EXPECT_EQ(d.ChildVertices().Size(), 1);
    EXPECT_EQ(d.SoftCoedges().Size(), 1);
    EXPECT_EQ(d.ChildCoedges().Size(), 1);
    EXPECT_EQ(d.ChildFaces().Size(), 1);
    EXPECT_EQ(d.ChildCells().Size(), 1);
    EXPECT_TRUE(d.IsListedSoft(front) && d.IsListedChild(front));
    EXPECT_TRUE(d.IsListedSoft(split) && d.IsListedChild(split));
    EXPECT_FALSE(d.IsListedSoft(top[0]));
    EXPECT_FALSE(d.IsListedSoft(back));
    EXPECT_FALSE(d.IsEmpty());
    EXPECT_TRUE(d.KeptVirtualComps().IsEmpty());
}

TEST_F(SplitBlockDomain, VirtualCellsAreKeptVirtualVerticesIgnored) {
    Virtuals virtuals;
    vtp_Cell* cell = virtuals.Keep(new vtp_Cell(model->GetCell(1)));
    // The cast is needed because the vertex is built from a non-const pointer, while the fixture
    // holds it as const.
    vtp_Vertex* vertex = virtuals.Keep(new vtp_Vertex(const_cast<gml_VertexGI*>(front)));
    vtp_VirtualDomain d;
    d.AppendComponent(cell, cax_VirtTopoChild);
    d.AppendComponent(cell, cax_VirtTopoChild);
    d.AppendComponent(vertex, cax_VirtTopoChild);
    // Unlike real components, a virtual cell appended twice is kept twice. It also stays out of
    // the child cell list.
    EXPECT_EQ(Count(d.KeptVirtualComps(), cell), 2);
    EXPECT_TRUE(d.ChildCells().IsEmpty());
    EXPECT_TRUE(d.ChildVertices().IsEmpty());
}

TEST_F(SplitBlockDomain, ComponentOfAnotherModelThrowsAndKeepsTheLists) {
    // The same shape built a second time: what counts is which model owns a component, not its
    // geometry.
    auto other = vtp_fixtures::BlockTopSplit(false);
    ASSERT_TRUE(other);
    vtp_VirtualDomain d;
    d.AppendComponent(front, cax_VirtTopoSoft);
    d.AppendComponent(split, cax_VirtTopoChild);
    // The first append has fixed the domain's model, so a face of another one is refused. Both
    // failures happen before a list is touched, which the sizes below confirm.
    ExpectFailure([&] { d.AppendComponent(other->GetFace(1), cax_VirtTopoChild); }, vtp_kFailedSanityCheckInVtpBuild);
    ExpectFailure([&] { d.AppendComponent(nullptr, cax_VirtTopoChild); }, vtp_kFailedSanityCheckInVtpBuild);
    EXPECT_EQ(d.Model(), model.get());
    EXPECT_EQ(d.SoftVertices().Size(), 1);
    EXPECT_EQ(d.ChildCoedges().Size(), 1);
    EXPECT_TRUE(d.ChildFaces().IsEmpty());
}

TEST_F(SplitBlockDomain, SoftCoedgeSenses) {
    // The two coedges of the split line in one parameter sense: inconsistent normals.
    StandInCoedge a(*split), b(*partner);
    a.ring = &b;
    b.ring = &a;
    a.increasing = b.increasing = 1;
    vtp_VirtualDomain d;
    ExpectFailure([&] { d.AppendComponent(&a, cax_VirtTopoSoft); }, vtp_kFailedSanityCheckInVtpBuild);
    // The exception alone carries a general message; this flag is what tells the caller that the
    // normals were the reason.
    EXPECT_TRUE(omi_Singleton<vtp_Outcome>::Instance().InconsistentNormalFailure());
    EXPECT_TRUE(d.SoftCoedges().IsEmpty());
    EXPECT_TRUE(d.IsEmpty());

    // The real pair runs in opposite senses.
    omi_Singleton<vtp_Outcome>::Instance().ClearOutcomeFlags();
    // Lists both sides in one call, which is why the set below holds the partner as well.
    d.AppendSoftCoedgeAndPartner(split);
    EXPECT_EQ(AsSet(d.SoftCoedges()), (std::set<const gml_GeometricComponent*>{split, partner}));
    EXPECT_FALSE(omi_Singleton<vtp_Outcome>::Instance().InconsistentNormalFailure());

    // A coedge without partner has nothing to compare: appended.
    StandInCoedge alone(*split);
    // A ring of one: the next coedge on the edge is the coedge itself.
    alone.ring = &alone;
    vtp_VirtualDomain e;
    e.AppendComponent(&alone, cax_VirtTopoSoft);
    EXPECT_EQ(e.SoftCoedges().Size(), 1);
}

TEST_F(SplitBlockDomain, ChildSupportOfTheSplitLine) {
    vtp_VirtualDomain d;
    // The line is made soft before its support is asked for. AppendChildSuppSoftEdge then adds the
    // partner to the soft list and the surroundings to the child lists.
    d.AppendComponent(split, cax_VirtTopoSoft);
    d.AppendChildSuppSoftEdge(split);
    // The partner soft, the four top-edge pieces at the line's ends (both coedges) children, the
    // faces around them and the block's cell, the two end vertices children.
    EXPECT_EQ(AsSet(d.SoftCoedges()), (std::set<const gml_GeometricComponent*>{split, partner}));
    std::set<const gml_GeometricComponent*> pieces;
    // Two pieces along y = 0 and two along y = 10, each cut at x = 3. With both coedges of the
    // four edges the expected set has 8 entries.
    for (const auto& [a, b] : std::vector<std::pair<gsl_Point, gsl_Point>>{
             {{0, 0, 10}, {3, 0, 10}}, {{3, 0, 10}, {10, 0, 10}}, {{0, 10, 10}, {3, 10, 10}}, {{3, 10, 10}, {10, 10, 10}}}) {
        gml_CoedgeGI* c = Between(*model, a, b);
        ASSERT_TRUE(c);
        pieces.insert(c);
        pieces.insert(c->NextOnEdge());
    }
    EXPECT_EQ(AsSet(d.ChildCoedges()), pieces);
    std::set<const gml_GeometricComponent*> faces = {top[0], top[1], vtp_fixtures::FaceContaining(*model, {5, 0, 5}),
                                                     vtp_fixtures::FaceContaining(*model, {5, 10, 5})};
    EXPECT_EQ(AsSet(d.ChildFaces()), faces);
    EXPECT_EQ(AsSet(d.ChildCells()), std::set<const gml_GeometricComponent*>{model->GetCell(1)});
    EXPECT_EQ(AsSet(d.ChildVertices()), (std::set<const gml_GeometricComponent*>{front, back}));

    // The support of a soft vertex: its edges but the soft line.
    vtp_VirtualDomain v;
    // The split line has to be soft already when the vertex support is collected, otherwise its
    // coedges would count among the vertex's child edges.
    v.AppendSoftCoedgeAndPartner(split);
    v.AppendComponent(front, cax_VirtTopoSoft);
    v.AppendChildSuppSoftVtx(front);
    // Three edges meet at the front vertex. Without the soft line two are left, and two coedges on
    // each make 4.
    EXPECT_EQ(v.ChildCoedges().Size(), 4);
    EXPECT_EQ(v.ChildFaces().Size(), 3);   // the two top faces and the front face
    EXPECT_TRUE(v.ChildVertices().IsEmpty());
}

TEST_F(SplitBlockDomain, IsolatedVertexMakesItsHostFaceAChild) {
    StandInVertex isolated(*back);   // no edge at the vertex
    // The expected face comes from the same kind of vertex without edges, so the test states which
    // face is chosen without fixing its index.
    const gml_FaceGI* host = HostFaceOfVertex(&isolated);
    ASSERT_TRUE(host);
    vtp_VirtualDomain d;
    // The vertex is not listed as soft here; the support call works from the vertex it is given.
    // With no edges to walk, the host face and its cell are the whole support.
    d.AppendChildSuppSoftVtx(&isolated);
    EXPECT_EQ(AsSet(d.ChildFaces()), std::set<const gml_GeometricComponent*>{host});
    EXPECT_EQ(AsSet(d.ChildCells()), std::set<const gml_GeometricComponent*>{model->GetCell(1)});
    EXPECT_TRUE(d.ChildCoedges().IsEmpty());
}

// --- analysis --------------------------------------------------------------------------------

// The domain of softening the split line and its two end vertices.
vtp_VirtualDomain SplitLineDomain(const gml_CoedgeGI* split, const gml_VertexGI* front, const gml_VertexGI* back) {
    vtp_VirtualDomain d;
    // Everything soft goes in before the first support call, because the support leaves out edges
    // that are already soft. In the other order the split line could end up among the children.
    d.AppendSoftCoedgeAndPartner(split);
    d.AppendComponent(front, cax_VirtTopoSoft);
    d.AppendComponent(back, cax_VirtTopoSoft);
    d.AppendChildSuppSoftEdge(split);
    d.AppendChildSuppSoftVtx(front);
    d.AppendChildSuppSoftVtx(back);
    return d;
}

TEST_F(SplitBlockDomain, AnalyseTheSplitLine) {
    vtp_VirtualDomain d = SplitLineDomain(split, front, back);
    d.Analyse();
    // The two top faces joined across the line; the front and back faces alone.
    ASSERT_EQ(d.FaceGroups().Size(), 3);
    // A set of sets compares the grouping regardless of order. The order of the groups is checked
    // separately by the loop below.
    std::set<std::set<const gml_GeometricComponent*>> groups;
    for (const CompList& g : d.FaceGroups()) groups.insert(AsSet(g));
    const std::set<std::set<const gml_GeometricComponent*>> expected = {
        {top[0], top[1]}, {vtp_fixtures::FaceContaining(*model, {5, 0, 5})}, {vtp_fixtures::FaceContaining(*model, {5, 10, 5})}};
    EXPECT_EQ(groups, expected);
    // Strictly rising keys are possible because a face belongs to one group, so no two groups
    // share a smallest index.
    for (int i = 0; i + 1 < d.FaceGroups().Size(); ++i)
        EXPECT_LT(vtp_VirtualDomain::MinGCIndex(d.FaceGroups()[i]), vtp_VirtualDomain::MinGCIndex(d.FaceGroups()[i + 1]));
    // Four chains of two coedges through the soft vertices: each side of the front and back edges.
    ASSERT_EQ(d.CoedgeChains().Size(), 4);
    // Lies below the model's indices, which start at 1, so the first chain passes.
    int previousKey = -1;
    for (const CompList& chain : d.CoedgeChains()) {
        ASSERT_EQ(chain.Size(), 2);
        // Within a chain the coedges run head to tail. The vertex between them must be one of the
        // soft ones, as a chain does not continue through others.
        EXPECT_EQ(CoedgeAt(chain, 0)->EndVertex(), CoedgeAt(chain, 1)->StartVertex());
        const gml_VertexGI* middle = CoedgeAt(chain, 0)->EndVertex();
        EXPECT_TRUE(middle == front || middle == back);
        const int key = vtp_VirtualDomain::MinGCIndex(chain);
        EXPECT_GT(key, previousKey) << "chains sorted by their smallest index";
        previousKey = key;
    }
    EXPECT_FALSE(d.LoopsRepaired());
    EXPECT_TRUE(d.KeptVirtualComps().IsEmpty());
    EXPECT_TRUE(d.ExpandedVirtualComps().IsEmpty());
    // Every child coedge and face was placed.
    for (int v : d.CoedgeVisited()) EXPECT_EQ(v, 1);
    // The slots of faces outside the domain read 1 too: the block has more faces than the four
    // children, and none of the slots differs.
    for (int v : d.FaceVisited()) EXPECT_EQ(v, 1);
    // The visit arrays are sized by the model rather than by the domain, since they are addressed
    // by component index.
    EXPECT_EQ(d.CoedgeVisited().Size(), model->GetComps(COEDGE_TYPE).length());
    EXPECT_EQ(d.FaceVisited().Size(), model->GetComps(FACE_TYPE).length());
}

TEST_F(SplitBlockDomain, NoChildCoedgesNoChains) {
    vtp_VirtualDomain d;
    // Appended in reverse so that the index order expected below cannot come from the order of the
    // appends. No soft coedge is listed, so the two neighbours are not joined.
    d.AppendComponent(top[1], cax_VirtTopoChild);
    d.AppendComponent(top[0], cax_VirtTopoChild);
    d.Analyse();
    EXPECT_TRUE(d.CoedgeChains().IsEmpty());
    // Two groups of one face each, by index.
    ASSERT_EQ(d.FaceGroups().Size(), 2);
    EXPECT_LT(d.FaceGroups()[0][0]->GetGCIndex(), d.FaceGroups()[1][0]->GetGCIndex());

    // An empty domain has no model to size the visit slots from, and analysing it must leave
    // everything empty without throwing.
    vtp_VirtualDomain empty;
    empty.Analyse();
    EXPECT_TRUE(empty.CoedgeChains().IsEmpty() && empty.FaceGroups().IsEmpty());
    EXPECT_TRUE(empty.CoedgeVisited().IsEmpty());
}

TEST_F(SplitBlockDomain, SortGroupsIsStableByTheSmallestIndex) {
    const gml_GeometricComponent* f1 = model->GetFace(1);
    const gml_GeometricComponent* f3 = model->GetFace(3);
    const gml_GeometricComponent* f5 = model->GetFace(5);
    ASSERT_TRUE(f1 && f3 && f5);
    vtp_VirtualDomain::GroupList groups;
    // The keys are those of f3, f1, f1 and, for the empty group, -1, so the sorted order is empty,
    // b, c, a. Groups b and c tie on f1 and keep their order. In b the smallest face stands
    // second, so the key cannot simply be the first entry.
    CompList a{f3}, b{f5, f1}, c{f1}, empty;
    groups.Append(a).Append(b).Append(c).Append(empty);
    vtp_VirtualDomain::SortGroups(groups);
    ASSERT_EQ(groups.Size(), 4);
    EXPECT_TRUE(groups[0].IsEmpty());
    // Compared as a list: sorting moves whole groups and leaves the members f5, f1 as they were.
    EXPECT_EQ(groups[1], b);
    EXPECT_EQ(groups[2], c);
    EXPECT_EQ(groups[3], a);
    EXPECT_EQ(vtp_VirtualDomain::MinGCIndex(empty), -1);
}

TEST_F(SplitBlockDomain, IndexOutsideTheModelThrows) {
    // A child coedge whose index lies beyond the model's coedges has no visit slot.
    const int saved = split->GetGCIndex();
    // Valid indices run from 1 to the number of coedges, so this one is 3 past the end.
    split->SetGCIndex(model->GetComps(COEDGE_TYPE).length() + 3);
    vtp_VirtualDomain d;
    // The append accepts the index; it is Analyse that finds no slot for it.
    d.AppendComponent(split, cax_VirtTopoChild);
    ExpectFailure([&] { d.Analyse(); }, vtp_kFailedSanityCheckInVtpBuild);
    // Restored so that the second half starts from an intact model and the fixture ends with one.
    split->SetGCIndex(saved);

    gml_FaceGI* face = top[0];
    const int faceIndex = face->GetGCIndex();
    // The lower end of the range: 0 is not an index, as numbering starts at 1.
    face->SetGCIndex(0);
    vtp_VirtualDomain f;
    f.AppendComponent(face, cax_VirtTopoChild);
    ExpectFailure([&] { f.Analyse(); }, vtp_kFailedSanityCheckInVtpBuild);
    face->SetGCIndex(faceIndex);
}

TEST_F(SplitBlockDomain, DebugCountsDistinctComponents) {
    vtp_VirtualDomain d = SplitLineDomain(split, front, back);
    std::ostringstream out;
    auto* old = pnt_debugPrint.rdbuf(out.rdbuf());
    d.Debug();
    // The printer must give up the local buffer before this function returns, and the expectations
    // then work on a plain string.
    pnt_debugPrint.rdbuf(old);
    const std::string text = out.str();
    EXPECT_NE(text.find("Number of soft vertices in the domain is: 2\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Number of soft coedges in the domain is: 2\n"), std::string::npos) << text;
    // The cell is reached through the support of the edge and of both vertices, yet it counts
    // once.
    EXPECT_NE(text.find("Number of child cells in the domain is: 1\n"), std::string::npos) << text;
}

TEST(VirtualDomain, DebugOfAnEmptyDomain) {
    vtp_VirtualDomain d;
    std::ostringstream out;
    auto* old = pnt_debugPrint.rdbuf(out.rdbuf());
    d.Debug();
    pnt_debugPrint.rdbuf(old);
    // The whole text is fixed: zeros are printed rather than skipped, the opening row of stars is
    // shorter than the closing one, and three blank lines end the block.
    const std::string expected =
        "***********************\n"
        "Debug of Virtual Domain\n"
        "Number of soft vertices in the domain is: 0\n"
        "Number of soft coedges in the domain is: 0\n"
        "Number of child vertices in the domain is: 0\n"
        "Number of child coedges in the domain is: 0\n"
        "Number of child faces in the domain is: 0\n"
        "Number of child cells in the domain is: 0\n"
        "*************************************************\n"
        "\n\n\n";
    EXPECT_EQ(out.str(), expected);
}

TEST_F(SplitBlockDomain, CopyAndClear) {
    // The argument is the domain's tag, which the copy takes along and Clear sets back to 0.
    vtp_VirtualDomain d(5);
    d.AppendComponent(front, cax_VirtTopoSoft);
    vtp_VirtualDomain copy = d;
    d.AppendComponent(back, cax_VirtTopoSoft);
    EXPECT_EQ(copy.SoftVertices().Size(), 1) << "a copy does not see later appends";
    EXPECT_EQ(copy.DomainTag(), 5u);
    // Clear also drops the model, so the domain could take components of another one afterwards.
    // The copy keeps its own model and tag.
    d.Clear();
    EXPECT_TRUE(d.IsEmpty());
    EXPECT_EQ(d.Model(), nullptr);
    EXPECT_EQ(d.DomainTag(), 0u);
    EXPECT_EQ(copy.Model(), model.get());
}

// --- closed loops on a grid --------------------------------------------------------------------

// The sheet of 3 x 3 unit squares (faces of the grid plate).
class Grid : public ::testing::Test {
protected:
    void SetUp() override {
        vtp_fixtures::Start();
        model = vtp_fixtures::ModelOf(vtp_face_bodies::GridPlate(n, 1.0));
        ASSERT_TRUE(model);
    }
    const gml_VertexGI* V(double x, double y) const { return VertexAt(*model, {x, y, 0}); }
    gml_CoedgeGI* E(double x0, double y0, double x1, double y1, const gml_FaceGI* face = nullptr) const {
        return Between(*model, {x0, y0, 0}, {x1, y1, 0}, face);
    }
    // Takes the lower left corner of a unit square; adding 0.5 in both directions gives its
    // centre, which lies in no other face.
    const gml_FaceGI* Square(double x, double y) const {
        return vtp_fixtures::FaceContaining(*model, {x + 0.5, y + 0.5, 0});
    }
    // The loop coedges of one face, as children, and its corners, as soft.
    void AppendFaceLoop(vtp_VirtualDomain& d, const gml_FaceGI* face) const {
        // gml_GetFaceCoedges returns an array that the caller has to release with mem_Free, and
        // sets the count.
        int count = 0;
        const gml_CoedgeGI** coedges = gml_GetFaceCoedges(face, count);
        for (int i = 0; i < count; ++i) {
            d.AppendComponent(coedges[i], cax_VirtTopoChild);
            // Each corner is the start of exactly one coedge of the loop, so the start vertices
            // cover all corners.
            d.AppendComponent(coedges[i]->StartVertex(), cax_VirtTopoSoft);
        }
        mem_Free(coedges);
    }
    // Read by SetUp when the plate is built, so a derived fixture has to change it before calling
    // Grid::SetUp.
    int n = 3;
    std::unique_ptr<gml_GeometricModel> model;
};

TEST_F(Grid, ClosedRingOpensAtItsLowestSoftVertex) {
    // The middle square's boundary, both sides, through its four corners, with the two edges
    // leaving each corner outwards soft: two closed rings of child coedges.
    const std::vector<const gml_VertexGI*> corners = {V(1, 1), V(2, 1), V(2, 2), V(1, 2)};
    for (const gml_VertexGI* v : corners) ASSERT_TRUE(v);
    vtp_VirtualDomain d;
    // Two spokes for each of the four corners. With them soft, the two ring edges are what remains
    // at a corner, and the chain can run on through it.
    for (gml_CoedgeGI* spoke : {E(0, 1, 1, 1), E(1, 0, 1, 1), E(2, 0, 2, 1), E(3, 1, 2, 1), E(3, 2, 2, 2), E(2, 3, 2, 2),
                                E(0, 2, 1, 2), E(1, 3, 1, 2)}) {
        ASSERT_TRUE(spoke);
        d.AppendSoftCoedgeAndPartner(spoke);
    }
    for (gml_CoedgeGI* ring : {E(1, 1, 2, 1), E(2, 1, 2, 2), E(2, 2, 1, 2), E(1, 2, 1, 1)}) {
        ASSERT_TRUE(ring);
        // Adds both coedges of the edge, so four edges give the 8 child coedges asserted below,
        // one ring of 4 on each side.
        d.AppendChildCoedgeRing(ring);
    }
    for (const gml_VertexGI* v : corners) d.AppendComponent(v, cax_VirtTopoSoft);
    ASSERT_EQ(d.ChildCoedges().Size(), 8);

    d.Analyse();
    const gml_VertexGI* lowest = corners[0];
    // Finds the expected opening corner by index, because the numbering of the vertices is not
    // fixed by the test.
    for (const gml_VertexGI* v : corners)
        if (v->GetGCIndex() < lowest->GetGCIndex()) lowest = v;
    EXPECT_TRUE(d.LoopsRepaired());
    EXPECT_EQ(AsSet(d.ChildVertices()), std::set<const gml_GeometricComponent*>{lowest});
    // Opening a ring takes one corner out of the soft list and makes it a child: 4 - 1 = 3. Both
    // rings pass through the same corners, so one vertex opens both.
    EXPECT_EQ(d.SoftVertices().Size(), 3);
    EXPECT_FALSE(d.IsListedSoft(lowest));
    ASSERT_EQ(d.CoedgeChains().Size(), 2);
    std::set<const gml_GeometricComponent*> placed;
    for (const CompList& chain : d.CoedgeChains()) {
        ASSERT_EQ(chain.Size(), 4);
        EXPECT_EQ(CoedgeAt(chain, 0)->StartVertex(), lowest);
        EXPECT_EQ(CoedgeAt(chain, 3)->EndVertex(), lowest);
        for (int i = 0; i + 1 < 4; ++i) EXPECT_EQ(CoedgeAt(chain, i)->EndVertex(), CoedgeAt(chain, i + 1)->StartVertex());
        placed.insert(chain.begin(), chain.end());
    }
    // Two chains of 4 covering 8 different coedges, so none was left out or placed twice.
    EXPECT_EQ(placed, AsSet(d.ChildCoedges()));
}

TEST_F(Grid, SecondSetOfClosedLoopsThrows) {
    const gml_FaceGI* first = Square(0, 0);
    // The square at (2, 2) shares no corner with the one at (0, 0), whose farthest corner is (1,
    // 1). Its loop is therefore a new one, not part of the loop already opened.
    const gml_FaceGI* second = Square(2, 2);
    ASSERT_TRUE(first && second);
    vtp_VirtualDomain d;
    AppendFaceLoop(d, first);
    d.Analyse();
    EXPECT_TRUE(d.LoopsRepaired());
    // AppendFaceLoop lists just the face's own side of the edges, so there is one ring of 4 here
    // and not two.
    ASSERT_EQ(d.CoedgeChains().Size(), 1);
    EXPECT_EQ(d.CoedgeChains()[0].Size(), 4);
    EXPECT_EQ(d.SoftVertices().Size(), 3) << "the loop was opened at one corner";

    // The domain remembers that it has repaired loops once. The first loop stays open at its child
    // corner, but the second is closed again, and a further repair is refused.
    AppendFaceLoop(d, second);
    ExpectFailure([&] { d.Analyse(); }, vtp_kInvalidLoops);
    EXPECT_TRUE(d.LoopsRepaired());
}

TEST_F(Grid, SoftFreeEdgeEndsTheGroupWalk) {
    // A boundary edge of the sheet has one coedge: listed soft without a sense check, and the
    // group walk does not cross it.
    gml_CoedgeGI* free = E(0, 0, 1, 0);
    ASSERT_TRUE(free && free->SingleCoedge());
    vtp_VirtualDomain d;
    d.AppendComponent(free, cax_VirtTopoSoft);
    EXPECT_TRUE(d.IsListedSoft(free));
    // The two squares meet at x = 1, and that edge is not soft. The soft edge lies on the border
    // at y = 0 and leads to no other face, so the squares stay in separate groups.
    d.AppendComponent(Square(0, 0), cax_VirtTopoChild);
    d.AppendComponent(Square(1, 0), cax_VirtTopoChild);
    d.Analyse();
    EXPECT_EQ(d.FaceGroups().Size(), 2);
}

// The faces of the group in the order of a recursive depth-first walk across listed soft edges.
void RecursiveWalk(const vtp_VirtualDomain& d, const gml_FaceGI* f, std::set<const gml_FaceGI*>& seen,
                   std::vector<const gml_GeometricComponent*>& order) {
    int count = 0;
    const gml_CoedgeGI** coedges = gml_GetFaceCoedges(f, count);
    // Copied so that the array can be freed before the recursion, which would otherwise hold one
    // array per level.
    std::vector<const gml_CoedgeGI*> list(coedges, coedges + count);
    mem_Free(coedges);
    for (const gml_CoedgeGI* c : list) {
        if (!d.IsListedSoft(c)) continue;
        const gml_CoedgeGI* p = c->NextOnEdge();
        // A coedge that is its own neighbour on the edge belongs to a free edge and leads nowhere.
        const gml_FaceGI* g = p && p != c ? p->GetFacePtr() : nullptr;
        // insert both tests and marks the face, so it is entered at its first discovery and not
        // again. The caller must have put the start face into seen and order beforehand.
        if (!g || !seen.insert(g).second) continue;
        order.push_back(g);
        RecursiveWalk(d, g, seen, order);
    }
}

class BigGrid : public Grid {
protected:
    void SetUp() override {
        // Set before the base builds the plate, which then has 6 x 6 = 36 faces.
        n = 6;
        Grid::SetUp();
    }
};

TEST_F(BigGrid, FaceGroupVisitsInDepthFirstOrder) {
    // Every inner edge soft, every face a child, listed from the middle of the sheet.
    vtp_VirtualDomain d;
    for (int i = 1; gml_CoedgeGI* c = model->GetCoedge(i); ++i)
        if (!c->SingleCoedge()) d.AppendComponent(c, cax_VirtTopoSoft);
    const gml_FaceGI* start = Square(2, 3);
    ASSERT_TRUE(start);
    // Listed first to make it the seed of the walk. The loop below appends it again without
    // effect, so the size stays at 36.
    d.AppendComponent(start, cax_VirtTopoChild);
    for (int i = 1; gml_FaceGI* f = model->GetFace(i); ++i) d.AppendComponent(f, cax_VirtTopoChild);
    ASSERT_EQ(d.ChildFaces().Size(), n * n);

    std::set<const gml_FaceGI*> seen = {start};
    std::vector<const gml_GeometricComponent*> expected = {start};
    RecursiveWalk(d, start, seen, expected);
    // Makes sure the reference walk itself reached the whole sheet before it is used for
    // comparison.
    ASSERT_EQ(expected.size(), static_cast<std::size_t>(n * n));

    d.Analyse();
    ASSERT_EQ(d.FaceGroups().Size(), 1);
    const CompList& group = d.FaceGroups()[0];
    ASSERT_EQ(group.Size(), n * n);
    // Compared position by position: a walk that finds the same faces in another order, such as
    // breadth first, would fail here.
    for (int i = 0; i < group.Size(); ++i) EXPECT_EQ(group[i], expected[static_cast<std::size_t>(i)]) << i;
}

// --- virtual components in chains and groups ------------------------------------------------

TEST(VirtualDomain, LoneVirtualComponentsAreKept) {
    vtp_fixtures::Start();
    auto model = vtp_fixtures::ImprintedPlate();
    ASSERT_TRUE(model);
    std::vector<gml_CoedgeGI*> chain = vtp_fixtures::PlateBottomChain(*model);
    ASSERT_EQ(chain.size(), 3u);
    omu_ObjVarray<gml_FaceGI> faces;
    // All faces of the plate go into one virtual face, so the face analysis has nothing to join it
    // with.
    for (int i = 1; gml_FaceGI* f = model->GetFace(i); ++i) faces.append(f);
    Virtuals virtuals;
    vtp_Coedge::ChildList children;
    for (gml_CoedgeGI* c : chain) children.append(c);
    vtp_Coedge* coedge = virtuals.Keep(new vtp_Coedge(children));
    vtp_Face* face = virtuals.Keep(new vtp_Face(faces));
    // Integrated, each stands at its first child's index.
    coedge->SetGCIndex(chain[0]->GetGCIndex());
    // Ordering can change which child comes first, so it has to happen before the index is taken
    // from Child(0).
    face->OrderChildren();
    face->SetGCIndex(face->Child(0)->GetGCIndex());

    vtp_VirtualDomain d;
    d.AppendComponent(coedge, cax_VirtTopoChild);
    d.AppendComponent(face, cax_VirtTopoChild);
    d.Analyse();
    // A virtual component alone in its chain or group is already in its final form. It goes to the
    // kept list whole instead of forming a chain or group to be built again.
    EXPECT_TRUE(d.CoedgeChains().IsEmpty());
    EXPECT_TRUE(d.FaceGroups().IsEmpty());
    ASSERT_EQ(d.KeptVirtualComps().Size(), 2);
    // The coedge comes before the face, as chains are handled ahead of face groups.
    EXPECT_EQ(d.KeptVirtualComps()[0], coedge);
    EXPECT_EQ(d.KeptVirtualComps()[1], face);
    EXPECT_TRUE(d.ExpandedVirtualComps().IsEmpty());

    // Beside a real coedge in one chain the virtual coedge is taken apart into its children.
    gml_CoedgeGI* up = Between(*model, {10, 0, 0}, {10, 4, 0});
    ASSERT_TRUE(up);
    const gml_VertexGI* corner = VertexAt(*model, {10, 0, 0});
    vtp_VirtualDomain e;
    e.AppendComponent(coedge, cax_VirtTopoChild);
    e.AppendComponent(up, cax_VirtTopoChild);
    // The bottom chain ends at (10, 0, 0), where the real edge starts. Making this corner soft
    // lets the two run together as one chain.
    e.AppendComponent(corner, cax_VirtTopoSoft);
    e.Analyse();
    ASSERT_EQ(e.CoedgeChains().Size(), 1);
    // The three children of the virtual coedge plus the real one make 4.
    EXPECT_EQ(e.CoedgeChains()[0].Size(), 4);
    // A virtual coedge that was taken apart is recorded here and not in the kept list, so a
    // component ends up in one of the two.
    EXPECT_EQ(AsSet(e.ExpandedVirtualComps()), std::set<const gml_GeometricComponent*>{coedge});
    EXPECT_TRUE(e.KeptVirtualComps().IsEmpty());
}

}  // namespace

}  // namespace CAE_TEST_FILE
