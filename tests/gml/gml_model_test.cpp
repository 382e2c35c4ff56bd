// The geometric model: numbering of components and edges, regeneration with index-change maps,
// persistent-id lookup, copies, instances, transforms, lifetime and virtual-component calls.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_caxBackPointer.h"
#include "aci/impl/aci_caxBodyEdit.h"
#include "aci/impl/aci_caxModeling.h"
#include "aci/impl/aci_caxVertex.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/nex/nex_TextException.h"
#include "att/impl/att_Attrib.h"
#include "cax/impl/cax_DisplayMesh.h"
#include "gml/impl/gml_CellGI.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_IdChangeMaps.h"
#include "gml/impl/gml_VertexGI.h"
#include "gml/impl/gml_VirtualCompIntegrator.h"
#include "gml_model_test_util.h"

namespace CAE_TEST_FILE {

namespace {

using Model = std::unique_ptr<gml_GeometricModel>;

// A model that owns the body, made as a part model is (cells attached, facets made).
gml_GeometricModel* ModelOf(cax_BODY body) {
    // A body that could not be made gives null here, so a test stops at its ASSERT_TRUE(m &&
    // m->OK()) instead of building a model around nothing.
    if (!body.body) return nullptr;
    // The constructor receives the address of this function's own copy of the handle, which is
    // gone once the function returns.
    return new gml_GeometricModel(&body, true, true, PRECISE, 2);
}
// The block spans 0 to 10 on the x axis, the figure the box checks below rely on.
gml_GeometricModel* BlockModel() { return ModelOf(gml_modeltest::Block()); }

// Copies the model's list, so the result keeps its content when the model is regenerated.
// Positions start at 0 while component indices start at 1: entry 0 is component 1.
std::vector<gml_GeometricComponent*> Comps(const gml_GeometricModel& model, gml_CompType kind) {
    std::vector<gml_GeometricComponent*> out;
    const auto& list = model.GetComps(kind);
    for (int i = 0; i < list.length(); ++i) out.push_back(list.at(i));
    return out;
}

// Goes from the component to its kernel vertex and asks that for the point, so it reads the
// geometry itself and nothing cached in the model. When the kernel call fails it returns false and
// leaves xyz as it was.
bool VertexPosition(const gml_GeometricComponent* vertex, double xyz[3]) {
    cax_VERTEX v = CaxVertexFromEntity(vertex->CaxRepresentation().entity);
    cax_Point p{};
    if (cax_Vertex_GetPoint(&v, &p) != 0) return false;
    xyz[0] = p.x;
    xyz[1] = p.y;
    xyz[2] = p.z;
    return true;
}

constexpr gml_CompType kKinds[] = {VERTEX_TYPE, COEDGE_TYPE, FACE_TYPE, CELL_TYPE};

// The modeller is started once for the whole suite, and the kernel's error state is cleared before
// each test so that a failure in one does not show up in the next.
class GmlModel : public ::testing::Test {
protected:
    static void SetUpTestSuite() { gml_modeltest::Start(); }
    void SetUp() override { cax_ClearError(); }
};

// Old and new pointers of every component of each kind, and the maps they imply.
struct Snapshot {
    // Plain addresses without ownership. After a regeneration some may belong to deleted
    // components, so an old entry may be compared but must not be dereferenced unless it is known
    // to have survived.
    std::map<gml_CompType, std::vector<gml_GeometricComponent*>> comps;
    explicit Snapshot(const gml_GeometricModel& m) {
        for (gml_CompType k : kKinds) comps[k] = Comps(m, k);
    }
};

// Works out independently what the model should report, using object identity alone. With old
// faces A, B, C and new faces A, C, D: A stays at 1 and is not mentioned, C is renumbered from 3
// to 2, D is new at 3, and B is removed at 2.
gml_IdChangeMaps ExpectedMaps(const Snapshot& before, const Snapshot& after) {
    gml_IdChangeMaps maps;
    for (gml_CompType k : kKinds) {
        const auto& old = before.comps.at(k);
        const auto& now = after.comps.at(k);
        for (std::size_t i = 0; i < now.size(); ++i) {
            // Zero can stand for "not found" because component indices start at 1.
            int oldIndex = 0;
            for (std::size_t j = 0; j < old.size(); ++j)
                if (old[j] == now[i]) oldIndex = static_cast<int>(j) + 1;
            if (oldIndex == 0)
                maps.AddNew(k, static_cast<int>(i) + 1);
            else if (oldIndex != static_cast<int>(i) + 1)
                maps.AddRenumbered(k, oldIndex, static_cast<int>(i) + 1);
        }
        // Removed components are named by their old index, as they have no new one. This needs its
        // own pass, since the loop above visits just the components that exist now.
        for (std::size_t j = 0; j < old.size(); ++j) {
            bool kept = false;
            for (auto* c : now) kept = kept || c == old[j];
            if (!kept) maps.AddRemoved(k, static_cast<int>(j) + 1);
        }
    }
    return maps;
}

// A transient attribute that writes every offer it receives into a shared log.
struct LoggingAttrib : att_Attrib {
    // The log is borrowed and shared by several attributes, so the order of its entries shows the
    // order of offers across different owners.
    LoggingAttrib(gml_GeometricComponent* owner, int type, std::vector<std::pair<int, gml_GeometricComponent*>>* log)
        : att_Attrib(owner, type), m_Log(log) {}
    void OfferToDerived(gml_GeometricComponent* derived) override { m_Log->push_back({Type(), derived}); }
    std::vector<std::pair<int, gml_GeometricComponent*>>* m_Log;
};

// Adds the attribute at the end of the owner's chain, so the chain keeps the order of the Hang
// calls. The first one becomes the hook itself; later ones are linked in both directions.
void Hang(gml_GeometricComponent* gc, att_Attrib* a) {
    att_Attrib* last = gc->GetAttrib();
    if (!last) {
        gc->SetAttribHook(a);
        return;
    }
    while (last->Next()) last = last->Next();
    last->SetNext(a);
    a->SetPrevious(last);
}

// An integrator that records the model's calls.
struct RecordingIntegrator : gml_VirtualCompIntegrator {
    // What could be observed at the moment of a call. The values are taken at once, because the
    // model goes on changing its box and ids after the integrator returns.
    struct Call {
        std::string what;
        int removed;
        // Tells whether the model's box had been recomputed by then, provided the body was moved
        // beforehand.
        double boxMaxX;
        bool idsSynchronised;
    };
    // Borrowed from the test, which reads the entries after the model has made its calls.
    std::vector<Call>* calls;
    explicit RecordingIntegrator(std::vector<Call>* log) : calls(log) {}
    // The clone writes to the same log, so calls made on a copied model's integrator are recorded
    // next to those of the source.
    gml_VirtualCompIntegrator* Clone() const override { return new RecordingIntegrator(calls); }
    void ReleaseVirtualEntities() override {}
    void RefreshVirtualComps() override {}
    // Face 1 stands in for the whole model: a nonzero value in either half of its persistent id
    // means that ids have been handed out. A model without faces counts as not synchronised.
    void Record(const char* what, CompList& removed) {
        const gml_FaceGI* face = Model()->GetFace(1);
        calls->push_back({what, removed.length(), Model()->GetBBox().Max().X(),
                          face && (face->GetPersId().first != 0 || face->GetPersId().second != 0)});
    }
    void MarkRegeneratedRegion(CompList& removed) override { Record("MarkRegeneratedRegion", removed); }
    void RegenerateVirtualComps(CompList& removed) override { Record("RegenerateVirtualComps", removed); }
    void CheckCopiedModel(const gml_GeometricModel&) override {}
    void RelinkSoftVertices() override {}
};

// --- numbering -------------------------------------------------------------------------------

TEST_F(GmlModel, BlockWithItsCellIsNumberedAndEachEdgeIsItsPartnerRing) {
    Model m(BlockModel());
    ASSERT_TRUE(m && m->OK());
    EXPECT_EQ(m->GetComps(CELL_TYPE).length(), 1);
    EXPECT_EQ(m->GetComps(FACE_TYPE).length(), 6);
    EXPECT_EQ(m->GetComps(COEDGE_TYPE).length(), 24);
    EXPECT_EQ(m->GetComps(VERTEX_TYPE).length(), 8);
    ASSERT_EQ(m->NumberOfEdges(), 12);

    // Counts how often each coedge turns up in the edge lists; together the lists must cover the
    // 24 coedges without a gap or a repeat.
    std::map<int, int> timesNumbered;
    for (int e = 1; e <= m->NumberOfEdges(); ++e) {
        const omu_Varray<int>* ring = m->EdgeCoedgeList(static_cast<unsigned>(e));
        ASSERT_TRUE(ring);
        ASSERT_EQ(ring->length(), 2) << "edge " << e;
        // An edge is represented by the first coedge of its list, so the two lookups must agree.
        EXPECT_EQ(m->EdgeToCoedge(static_cast<unsigned>(e)), ring->at(0));
        // The list is the ring: each entry's next partner is the following one, the last's the first.
        for (int i = 0; i < ring->length(); ++i) {
            gml_CoedgeGI* c = m->GetCoedge(ring->at(i));
            // The modulo closes the ring: in a list of two, entry 0 must point to entry 1 and
            // entry 1 back to entry 0.
            EXPECT_EQ(c->NextOnEdge(), m->GetCoedge(ring->at((i + 1) % ring->length())));
            EXPECT_EQ(m->CoedgeToEdge(static_cast<unsigned>(ring->at(i))), e);
            ++timesNumbered[ring->at(i)];
        }
    }
    // Twelve edges with two coedges each. The size shows that no coedge is missing, the counts
    // below that none is listed twice.
    EXPECT_EQ(timesNumbered.size(), 24u);
    for (auto [coedge, n] : timesNumbered) EXPECT_EQ(n, 1) << "coedge " << coedge;

    // With a cell attached, the edges belong to the solid class; wire and shell edges together
    // must come to zero.
    EXPECT_EQ(m->SolidEdges().Count(), 12);
    EXPECT_EQ(m->WireEdges().Count() + m->ShellEdges().Count(), 0);
    EXPECT_EQ(m->OtherFaces().Count(), 6);
    EXPECT_EQ(m->AllVertices().Count(), 8);
    EXPECT_EQ(m->AllCells().Count(), 1);
    EXPECT_EQ(m->GetPID(), 1);
    EXPECT_NEAR(m->GetBBox().Max().X(), 10.0, 1e-6);
}

TEST_F(GmlModel, RingsOfFreeEdgesEndWithoutReturning) {
    // One square: four free edges, each a ring of one.
    Model m(ModelOf(gml_modeltest::SquareSheet(1, 1)));
    ASSERT_TRUE(m && m->OK());
    EXPECT_EQ(m->GetComps(COEDGE_TYPE).length(), 4);
    EXPECT_EQ(m->NumberOfEdges(), 4);
    for (int e = 1; e <= 4; ++e) {
        EXPECT_EQ(m->EdgeCoedgeList(static_cast<unsigned>(e))->length(), 1);
        // A coedge without a partner has a null next pointer and not one to itself, so a walk
        // around the ring has to stop at null as well as at its starting point.
        EXPECT_EQ(m->GetCoedge(m->EdgeToCoedge(static_cast<unsigned>(e)))->NextOnEdge(), nullptr);
    }
    EXPECT_EQ(m->ShellFaces().Count() + m->OtherFaces().Count(), 1);

    Model sheet(ModelOf(gml_modeltest::SquareSheet(2, 2)));
    ASSERT_TRUE(sheet && sheet->OK());
    // 2 x 2 squares: 16 coedges on 12 edges (4 inner edges with rings of two, 8 free ones).
    EXPECT_EQ(sheet->GetComps(COEDGE_TYPE).length(), 16);
    EXPECT_EQ(sheet->NumberOfEdges(), 12);
    // Indexed by ring length, so it has room for lengths 0 to 2. The lengths add up to 8 x 1 + 4 x
    // 2 = 16, the number of coedges.
    int rings[3] = {0, 0, 0};
    for (int e = 1; e <= sheet->NumberOfEdges(); ++e) ++rings[sheet->EdgeCoedgeList(static_cast<unsigned>(e))->length()];
    EXPECT_EQ(rings[1], 8);
    EXPECT_EQ(rings[2], 4);
    // Covers the reverse lookup: free and shared coedges alike must lead back to an edge number,
    // and those start at 1.
    for (int c = 1; c <= 16; ++c) EXPECT_GT(sheet->CoedgeToEdge(static_cast<unsigned>(c)), 0);
}

TEST_F(GmlModel, IndexAccessAndComponentArrays) {
    Model m(BlockModel());
    ASSERT_TRUE(m && m->OK());
    // The last value in each of these lists is one past the count, which catches an index check
    // that is off by one: with 6 faces, 6 is valid and 7 is not.
    for (int bad : {0, -1, 7}) EXPECT_EQ(m->GetFace(bad), nullptr) << bad;
    for (int bad : {0, -3, 2}) EXPECT_EQ(m->GetCell(bad), nullptr) << bad;
    for (int bad : {0, -1, 25}) EXPECT_EQ(m->GetCoedge(bad), nullptr) << bad;
    for (int bad : {0, -1, 9}) EXPECT_EQ(m->GetVertex(bad), nullptr) << bad;
    EXPECT_EQ(m->GetFace(6)->GetGCIndex(), 6);
    EXPECT_EQ(m->GetCell(1)->CompType(), CELL_TYPE);

    // Kinds without a list of their own yield the vertex list. Comparing addresses shows that it
    // is the very same list and not an equal copy.
    for (gml_CompType k : {VERTEX_TYPE, INVALID_COMP_TYPE, static_cast<gml_CompType>(99)})
        EXPECT_EQ(&m->GetComps(k), &m->GetComps(VERTEX_TYPE));

    // Starts with two entries so that the two meanings of the return value differ: for cells it is
    // 2 + 1 = 3, although one component was appended.
    gml_GeometricModel::CompList list;
    list.append(m->GetFace(1));
    list.append(m->GetFace(2));
    EXPECT_EQ(m->GetGMComps(CELL_TYPE, list), 3);      // the list's length afterwards
    EXPECT_EQ(m->GetGMComps(FACE_TYPE, list), 6);      // the number appended
    EXPECT_EQ(m->GetGMComps(COEDGE_TYPE, list), 24);
    EXPECT_EQ(m->GetGMComps(VERTEX_TYPE, list), 8);
    // Unlike GetComps, this call does not fall back to the vertices for an invalid kind; it
    // appends nothing.
    EXPECT_EQ(m->GetGMComps(INVALID_COMP_TYPE, list), 0);
    EXPECT_EQ(list.length(), 2 + 1 + 6 + 24 + 8);
    // Position 2 is the first free place after the two faces, which shows that existing entries
    // are kept and new ones go behind them.
    EXPECT_EQ(list.at(2), m->GetCell(1));
}

// --- regeneration ----------------------------------------------------------------------------

TEST_F(GmlModel, RegenerationAfterAFaceSplitKeepsUntouchedObjectsAndMapsTheRest) {
    // Two squares side by side along y; a vertical sheet across the first one at y = 0.5.
    Model m(ModelOf(gml_modeltest::SquareSheet(1, 2)));
    ASSERT_TRUE(m && m->OK());
    // The meshes must exist before the split. Otherwise the comparison of old and new meshes below
    // would prove nothing.
    for (auto* f : Comps(*m, FACE_TYPE)) ASSERT_NE(f->GetDisplayMesh(), nullptr);
    const Snapshot before(*m);
    std::map<gml_GeometricComponent*, cax_DisplayMesh*> meshes;
    for (auto* f : before.comps.at(FACE_TYPE)) meshes[f] = f->GetDisplayMesh();

    // The sheet reaches beyond the square in x, from -1 to 2, and passes through its plane in z,
    // so it cuts right across the face. The second square begins at y = 1 and is not touched.
    const double cut[4][3] = {{-1, 0.5, -1}, {2, 0.5, -1}, {2, 0.5, 1}, {-1, 0.5, 1}};
    ASSERT_TRUE(gml_modeltest::ImprintQuad(m->GetCaxBody(), cut));
    // With false as the first argument, components whose entities survive keep their objects;
    // passing true would renew them all and leave nothing to compare.
    m->GenerateComponents(false, false, false);

    const Snapshot after(*m);
    ASSERT_EQ(after.comps.at(FACE_TYPE).size(), 3u);
    EXPECT_EQ(m->GetIdChangeMaps(), ExpectedMaps(before, after));
    // Splitting one face leaves one part with the old object and gives the other part a new one: 2
    // faces become 3, with one added and none removed.
    EXPECT_EQ(m->GetIdChangeMaps().Of(FACE_TYPE).added.size(), 1u);
    EXPECT_TRUE(m->GetIdChangeMaps().Of(FACE_TYPE).removed.empty());
    // The cut crosses two opposite sides of the first square and puts a new vertex on each.
    EXPECT_EQ(m->GetIdChangeMaps().Of(VERTEX_TYPE).added.size(), 2u);

    // Both old face objects survive; the square the sheet did not cross keeps its mesh.
    int keptMeshes = 0;
    for (auto* f : before.comps.at(FACE_TYPE)) {
        // A face that had been dropped from the numbering would have no positive index; a survivor
        // must also be found under the index it reports.
        ASSERT_GT(f->GetGCIndex(), 0);
        EXPECT_EQ(m->GetFace(f->GetGCIndex()), f);
        // The null check matters: a split face that has lost its mesh must not be counted as
        // having kept it.
        if (f->GetDisplayMesh() && f->GetDisplayMesh() == meshes[f]) ++keptMeshes;
    }
    EXPECT_EQ(keptMeshes, 1);
    // Untouched vertices and coedges are the same objects.
    for (gml_CompType k : {VERTEX_TYPE, COEDGE_TYPE})
        EXPECT_GE(after.comps.at(k).size(), before.comps.at(k).size());
    // Two squares that share a side have 4 + 4 - 1 = 7 edges. The cut turns two sides into two
    // edges each, which adds 2, and brings one edge of its own.
    EXPECT_EQ(m->NumberOfEdges(), 7 + 3);
}

TEST_F(GmlModel, RegenerationAfterAMergeDropsTheRemovedFaceFromBothTables) {
    Model source(ModelOf(gml_modeltest::BlockWithSeams()));
    ASSERT_TRUE(source && source->OK());
    ASSERT_EQ(source->GetComps(FACE_TYPE).length(), 10);
    // Ids have to be handed out first, because the parent ids set below are taken from them.
    source->AddAndSynchPersIds(nullptr);
    // Every face whose own id is below the others' gets the id of face 1 as its parent.
    const cax_PersId anchor = source->GetFace(1)->GetPersId();
    // Nine faces now carry as their parent id the value that face 1 has as its own id. A lookup
    // that mixed up the two tables would return the wrong face.
    for (auto* f : Comps(*source, FACE_TYPE))
        if (f != source->GetFace(1)) f->SetParentPersId(anchor);

    Model m(source->Copy(false));   // the copy builds the lookup tables
    ASSERT_TRUE(m->OK());
    // The last argument chooses the table: false searches the components' own ids, true the parent
    // ids.
    gml_GeometricComponent* keeper = m->ComponentByPersId(anchor, FACE_TYPE, false);
    ASSERT_NE(keeper, nullptr);
    const Snapshot before(*m);

    // Taking out one seam joins two top faces, so 10 faces become 9 and exactly one must be
    // reported as removed.
    ASSERT_TRUE(gml_modeltest::MergeTopSeam(m->GetCaxBody()));
    m->GenerateComponents(false, false, false);

    const Snapshot after(*m);
    ASSERT_EQ(after.comps.at(FACE_TYPE).size(), 9u);
    EXPECT_EQ(m->GetIdChangeMaps(), ExpectedMaps(before, after));
    ASSERT_EQ(m->GetIdChangeMaps().Of(FACE_TYPE).removed.size(), 1u);
    const int removedIndex = m->GetIdChangeMaps().Of(FACE_TYPE).removed[0];
    // This object may already be deleted. Its address is used for comparison and nothing is read
    // through it.
    const gml_GeometricComponent* removed = before.comps.at(FACE_TYPE)[static_cast<std::size_t>(removedIndex) - 1];
    // The id is read from the source model, since the removed face of the copy may no longer
    // exist. This works because a copy numbers its components as its source does, so the old index
    // means the same face in both.
    const cax_PersId removedId = source->GetFace(removedIndex)->GetPersId();

    EXPECT_EQ(m->ComponentByPersId(removedId, FACE_TYPE, false), nullptr);
    // The parent table holds several faces under this id. Whatever it returns, it must not be the
    // entry of the face that went away.
    EXPECT_NE(m->ComponentByPersId(anchor, FACE_TYPE, true), removed);
    // The survivor whose own id is the removed face's parent id is still found.
    EXPECT_EQ(m->ComponentByPersId(anchor, FACE_TYPE, false), keeper);
    // The remaining faces must still be found by their own ids, so cleaning up after the removed
    // face must not take neighbouring entries with it. The keeper was checked just above.
    for (auto* f : after.comps.at(FACE_TYPE))
        if (f != keeper) {
            EXPECT_EQ(m->ComponentByPersId(f->GetPersId(), FACE_TYPE, false), f);
        }
}

// --- persistent-id lookup ---------------------------------------------------------------------

TEST_F(GmlModel, LookupByPersistentIdBeforeAndAfterACopy) {
    Model m(BlockModel());
    ASSERT_TRUE(m && m->OK());
    // Setting an id on a component does not make it searchable by itself; both lookup forms must
    // answer null while there are no tables.
    m->GetFace(1)->SetPersId({1, 2});
    EXPECT_EQ(m->ComponentByPersId({1, 2}, FACE_TYPE, false), nullptr);   // no tables yet
    EXPECT_EQ(m->ComponentByPersId({1, 2}, {1, 2}, FACE_TYPE), nullptr);

    m->AddAndSynchPersIds(nullptr);
    // Distinct parent ids, and one damaged (negative) own id.
    for (gml_CompType k : kKinds)
        for (auto* c : Comps(*m, k)) c->SetParentPersId({c->GetPersId().first + 100000, c->GetPersId().second});
    // Negative ids must survive the copy and be searchable like others, so the choice of a bucket
    // has to cope with a negative number.
    m->GetFace(3)->SetPersId({-7, 4});

    // The tables are built from the ids as they stand now, so the parent ids and the damaged id
    // have to be set before this copy.
    Model copy(m->Copy(false));
    for (gml_CompType k : kKinds) {
        for (auto* c : Comps(*copy, k)) {
            EXPECT_EQ(copy->ComponentByPersId(c->GetPersId(), k, false), c);
            EXPECT_EQ(copy->ComponentByPersId(c->GetParentPersId(), k, true), c);
            // The own id given here matches nothing, so the component has to be found through its
            // parent id.
            EXPECT_EQ(copy->ComponentByPersId(c->GetParentPersId(), {-999, 0}, k), c);
            EXPECT_EQ(copy->ComponentByPersId(c->GetParentPersId(), c->GetPersId(), k), c);
        }
    }
    EXPECT_EQ(copy->ComponentByPersId({-7, 4}, FACE_TYPE, false), copy->GetFace(3));
    EXPECT_EQ(copy->ComponentByPersId({-17, 4}, FACE_TYPE, false), nullptr);   // same bucket, absent
    // The smallest int, written as a difference because 2147483648 does not fit into an int. It
    // has no positive counterpart either, so a bucket choice that merely negates the id would
    // overflow.
    EXPECT_EQ(copy->ComponentByPersId({-2147483647 - 1, 0}, FACE_TYPE, false), nullptr);
    // A kind outside the known ones has no table, and the lookup must answer null instead of
    // reading past the last one.
    EXPECT_EQ(copy->ComponentByPersId({1, 1}, static_cast<gml_CompType>(9), false), nullptr);

    // A coedge found from the persistent ids of its two vertices.
    gml_CoedgeGI* c = copy->FindCoedgeByVtxPersIds(copy->GetVertex(1)->GetPersId(), copy->GetVertex(2)->GetPersId());
    // Vertices 1 and 2 need not be joined by an edge, so null is a valid answer. If a coedge is
    // found, it must belong to the copy and not to the source.
    if (c) {
        EXPECT_EQ(c->CompType(), COEDGE_TYPE);
        EXPECT_EQ(c->Model(), copy.get());
    }
    EXPECT_EQ(copy->FindCoedgeByVtxPersIds({-999, 0}, copy->GetVertex(2)->GetPersId()), nullptr);
}

// --- copies -------------------------------------------------------------------------------

TEST_F(GmlModel, BareCopyKeepsNoTablesFacetsOrSplitList) {
    Model m(BlockModel());
    ASSERT_TRUE(m && m->OK());
    m->AddAndSynchPersIds(nullptr);
    // The source gets ids, managed splitting and one list entry, so that their absence from the
    // bare copy means something.
    m->SetManageSplitAffectedGCs(true);
    m->NonConstGetSplitAffectedGCs().append(m->GetFace(2));

    Model bare(m->Copy(true));
    ASSERT_TRUE(bare->OK());
    EXPECT_TRUE(bare->IsBareCopy());
    EXPECT_EQ(bare->GetComps(FACE_TYPE).length(), 6);
    EXPECT_EQ(bare->NumberOfEdges(), 12);
    EXPECT_EQ(bare->ComponentByPersId(bare->GetFace(1)->GetPersId(), FACE_TYPE, false), nullptr);
    EXPECT_EQ(bare->NumSplitAffectedGCs(), 0);
    EXPECT_FALSE(bare->SplitAffectedGCsAreManaged());
    EXPECT_EQ(bare->NumInterestingPoints(), 0);
    for (auto* f : Comps(*bare, FACE_TYPE)) EXPECT_EQ(f->GetDisplayMesh(), nullptr);

    // Being bare is lasting: even after management is switched on, the components are regenerated
    // and ids are handed out, the model must build no tables, list or meshes.
    bare->SetManageSplitAffectedGCs(true);
    bare->GenerateComponents(true, false, true);
    bare->AddAndSynchPersIds(nullptr);
    EXPECT_EQ(bare->ComponentByPersId(bare->GetFace(1)->GetPersId(), FACE_TYPE, false), nullptr);
    EXPECT_EQ(bare->NumSplitAffectedGCs(), 0);
    for (auto* f : Comps(*bare, FACE_TYPE)) EXPECT_EQ(f->GetDisplayMesh(), nullptr);
}

TEST_F(GmlModel, FullCopyCarriesSplitListAndOffersAttributes) {
    Model m(BlockModel());
    ASSERT_TRUE(m && m->OK());
    m->SetManageSplitAffectedGCs(true);
    auto& split = m->NonConstGetSplitAffectedGCs();
    split.append(m->GetCell(1));
    // Four kinds are entered but three entries are expected in the copy: cells, faces and coedges
    // are carried over, the vertex is not.
    split.append(m->GetFace(3));
    split.append(m->GetCoedge(5));
    split.append(m->GetVertex(2));

    std::vector<std::pair<int, gml_GeometricComponent*>> log;
    // Type 3 is hung before type 6 on the same face. In the log type 6 must still come first,
    // which shows that it is offered in a pass of its own.
    Hang(m->GetFace(2), new LoggingAttrib(m->GetFace(2), 3, &log));
    Hang(m->GetFace(2), new LoggingAttrib(m->GetFace(2), 6, &log));
    Hang(m->GetCell(1), new LoggingAttrib(m->GetCell(1), 1, &log));
    Hang(m->GetVertex(4), new LoggingAttrib(m->GetVertex(4), 0, &log));
    EXPECT_EQ(gml_FindAttrib(m->GetFace(2), 6)->Type(), 6);
    EXPECT_EQ(gml_FindAttrib(m->GetFace(2), 9), nullptr);

    Model copy(m->Copy(false));
    EXPECT_TRUE(copy->SplitAffectedGCsAreManaged());
    ASSERT_EQ(copy->NumSplitAffectedGCs(), 3);
    // The caller owns the list returned here, hence the unique_ptr.
    std::unique_ptr<gml_GeometricModel::CompList> carried(copy->GetSplitAffectedGCs());
    EXPECT_EQ(carried->at(0), copy->GetCell(1));
    EXPECT_EQ(carried->at(1), copy->GetFace(3));
    EXPECT_EQ(carried->at(2), copy->GetCoedge(5));

    // Type 6 on face 2 appears twice: once in the early pass and again in the general one, which
    // goes from cells to faces to vertices and follows the chain order within a component. The
    // entries name the components of the copy.
    const std::vector<std::pair<int, gml_GeometricComponent*>> expected = {
        {6, copy->GetFace(2)},                                                 // type 6 first
        {1, copy->GetCell(1)}, {3, copy->GetFace(2)}, {6, copy->GetFace(2)},   // then by kind
        {0, copy->GetVertex(4)}};
    EXPECT_EQ(log, expected);
    // Each copied component points back to the source component with the same kind and index, so
    // both models are numbered alike.
    for (gml_CompType k : kKinds)
        for (int i = 1; i <= copy->GetComps(k).length(); ++i)
            EXPECT_EQ(copy->GetComponent(k, i)->PtrOriginalGC(), m->GetComponent(k, i));

    // Assignment clears the target and copies again.
    Model other(ModelOf(gml_modeltest::Cuboid(2, 2, 2)));
    *other = *m;
    // The target began as a cuboid of side 2, so a box reaching 10 shows that its old body was
    // replaced.
    EXPECT_EQ(other->GetComps(FACE_TYPE).length(), 6);
    EXPECT_NEAR(other->GetBBox().Max().X(), 10.0, 1e-6);
    EXPECT_EQ(other->NumSplitAffectedGCs(), 3);
}

TEST_F(GmlModel, InstanceCountsEveryComponentNewAndStampsTheBody) {
    Model m(BlockModel());
    ASSERT_TRUE(m && m->OK());
    // The number passed in is expected back as the operation id of the instance's components.
    Model inst(m->CreateInstance(7));
    const gml_IdChangeMaps& maps = inst->GetIdChangeMaps();
    for (gml_CompType k : kKinds) {
        std::vector<int> all;
        // The expected list runs from 1 to the count. An instance has no earlier state to compare
        // with, so nothing can be removed or renumbered.
        for (int i = 1; i <= m->GetComps(k).length(); ++i) all.push_back(i);
        EXPECT_EQ(maps.Of(k).added, all);
        EXPECT_TRUE(maps.Of(k).removed.empty());
        EXPECT_TRUE(maps.Of(k).renumbered.empty());
        for (auto* c : Comps(*inst, k)) EXPECT_EQ(c->GetModOpId(), 7);
    }
}

// --- transform ---------------------------------------------------------------------------

TEST_F(GmlModel, PendingTransformsAreAppliedOnceAsTheirProduct) {
    Model m(BlockModel());
    ASSERT_TRUE(m && m->OK());
    // Positions are stored in vertex order and compared by place later, which works because a
    // transform does not renumber the vertices.
    std::vector<std::array<double, 3>> start;
    for (auto* v : Comps(*m, VERTEX_TYPE)) {
        double p[3];
        ASSERT_TRUE(VertexPosition(v, p));
        start.push_back({p[0], p[1], p[2]});
    }

    // Applying without a pending transform must leave the geometry exactly as it was, hence the
    // strict comparison below.
    m->ApplyTransform();   // identity: nothing moves
    double p[3];
    VertexPosition(m->GetVertex(1), p);
    EXPECT_DOUBLE_EQ(p[0], start[0][0]);
    EXPECT_NEAR(m->GetBBox().Max().X(), 10.0, 1e-6);

    const gsl_Matrix t1 = gsl_Matrix::Translation(gsl_Vector(1, 2, 3));
    const gsl_Matrix t2 = gsl_Matrix::Rotation(gsl_Point(0, 0, 0), gsl_Vector(0, 0, 1), M_PI / 2);
    // The order matters: the translation comes first, then the quarter turn about z. The corner
    // (10, 0, 0) goes to (11, 2, 3) and then to (-2, 11, 3). Turned first, it would end at (1, 12,
    // 3).
    m->Transform(t1);
    m->Transform(t2);
    EXPECT_NEAR(m->GetBBox().Max().X(), 10.0, 1e-6);   // nothing moves before ApplyTransform
    m->ApplyTransform();
    // The pending matrix must be back at identity after use, or the next ApplyTransform would move
    // the body a second time.
    EXPECT_TRUE(m->GetRigidTransform().IsIdentity());
    // (x, y, z) -> (-(y + 2), x + 1, z + 3): the box [0,10]^3 goes to [-12,-2] x [1,11] x [3,13].
    const gsl_BBox box = m->GetBBox();
    EXPECT_NEAR(box.Min().X(), -12, 1e-6);
    EXPECT_NEAR(box.Max().Y(), 11, 1e-6);
    EXPECT_NEAR(box.Max().Z(), 13, 1e-6);
    int i = 0;
    for (auto* v : Comps(*m, VERTEX_TYPE)) {
        ASSERT_TRUE(VertexPosition(v, p));
        EXPECT_NEAR(p[0], -(start[static_cast<std::size_t>(i)][1] + 2), 1e-6);
        EXPECT_NEAR(p[1], start[static_cast<std::size_t>(i)][0] + 1, 1e-6);
        EXPECT_NEAR(p[2], start[static_cast<std::size_t>(i)][2] + 3, 1e-6);
        ++i;
    }
    m->ApplyTransform();   // reset: a second apply moves nothing
    EXPECT_NEAR(m->GetBBox().Min().X(), -12, 1e-6);
}

TEST_F(GmlModel, FaceConstructorBuildsTheQuadsOfAMidPointSubdivision) {
    Model square(ModelOf(gml_modeltest::SquareSheet(1, 1)));
    ASSERT_TRUE(square && square->OK());
    const gml_FaceGI* face = square->GetFace(1);
    cax_CoedgeMpTable records[4];
    cax_ENTITY corners[4];
    ASSERT_TRUE(gml_modeltest::QuadMidPointRecords(face->CaxRepresentation(), records, corners));
    cax_CoedgeMpTable* tables[4];
    const gml_VertexGI* vertices[4];
    // The constructor takes arrays of pointers, so the records and corners are reached through
    // them. Entry i of both arrays belongs to the same coedge, and that pairing must be kept.
    for (int i = 0; i < 4; ++i) {
        tables[i] = &records[i];
        // Turns the kernel vertex into its component in the square's model. The cast gives null
        // for a missing component or another kind, which the next line catches.
        vertices[i] = dynamic_cast<const gml_VertexGI*>(gml_GeometricComponent::GetFromBackPointer(corners[i], false));
        ASSERT_NE(vertices[i], nullptr);
    }
    Model quads(new gml_GeometricModel(face, tables, 4, vertices));
    ASSERT_TRUE(quads->OK());
    EXPECT_EQ(quads->GetComps(FACE_TYPE).length(), 4);
    // Four corners, four side midpoints and the centre make 9. The edges are 8 half sides plus 4
    // from the midpoints to the centre, 12 in all.
    EXPECT_EQ(quads->GetComps(VERTEX_TYPE).length(), 9);
    EXPECT_EQ(quads->NumberOfEdges(), 12);
    EXPECT_NEAR(quads->GetBBox().Max().X() - quads->GetBBox().Min().X(), 1.0, 1e-6);
    for (auto* f : Comps(*quads, FACE_TYPE)) EXPECT_EQ(f->Model(), quads.get());
    EXPECT_EQ(square->GetComps(FACE_TYPE).length(), 1);   // the source face is untouched

    // A subdivision the kernel refuses leaves a model without body.
    Model none(new gml_GeometricModel(face, tables, 0, vertices));
    // Passing zero records makes the subdivision fail. The constructor does not throw; callers
    // have to ask OK(), and index access on such a model gives null.
    EXPECT_FALSE(none->OK());
    EXPECT_EQ(none->GetFace(1), nullptr);
}

TEST_F(GmlModel, SetBodyAndBBoxReplacesTheBodyAndItsComponents) {
    Model m(BlockModel());
    ASSERT_TRUE(m && m->OK());
    // A list the caller filled while it is not managed loses the components that go away.
    m->NonConstGetSplitAffectedGCs().append(m->GetFace(1));
    // The sheet has 2 faces, 7 edges and no cell, so each of these counts differs from the block's
    // and a leftover would be noticed.
    cax_BODY other = gml_modeltest::SquareSheet(2, 1);
    m->SetBodyAndBBox(&other, false, false, TOLERANT, true);
    EXPECT_EQ(m->NumSplitAffectedGCs(), 0);
    EXPECT_EQ(m->GetCaxBody().body, other.body);
    EXPECT_EQ(m->GetComps(FACE_TYPE).length(), 2);
    EXPECT_EQ(m->GetComps(CELL_TYPE).length(), 0);
    EXPECT_EQ(m->NumberOfEdges(), 7);
    EXPECT_NEAR(m->GetBBox().Max().X(), 2.0, 1e-6);
    // The change maps refer to the replaced body: its six faces are reported as removed.
    EXPECT_EQ(m->GetIdChangeMaps().Of(FACE_TYPE).removed.size(), 6u);
    // The starting values differ from the expected results, so the checks fail if the call leaves
    // one of them unwritten.
    int good = -1, originallyGood = -1;
    cax_BodyPrecision precision = PRECISE;
    m->GetCaxBodyStatus(&good, &originallyGood, &precision);
    EXPECT_EQ(good, 0);
    EXPECT_EQ(originallyGood, 0);
    EXPECT_EQ(precision, TOLERANT);
    EXPECT_FALSE(m->GetGoodBody());
    for (auto* f : Comps(*m, FACE_TYPE)) EXPECT_NE(f->GetDisplayMesh(), nullptr);
}

// --- lifetime ------------------------------------------------------------------------------

TEST_F(GmlModel, LiveModelCounterReturnsToItsStartForEachConstructor) {
    // Counted relative to this value, because other models may be alive when the test begins.
    const int start = gml_GeometricModel::GetTotalNumberOfGmsInSession();
    {
        Model a(BlockModel());
        EXPECT_EQ(gml_GeometricModel::GetTotalNumberOfGmsInSession(), start + 1);
        Model b(new gml_GeometricModel());
        // A model made without a body is in order, whereas one whose face construction failed, as
        // below, is not.
        EXPECT_TRUE(b->OK());
        cax_BODY h = gml_modeltest::Cuboid(10, 20, 30);
        Model c(new gml_GeometricModel(&h));
        EXPECT_EQ(c->GetComps(FACE_TYPE).length(), 6);
        Model d(new gml_GeometricModel(*a, false));
        // Null input gives a model that is not OK, but it is still an object. It counts as the
        // fifth live one and must be subtracted again when destroyed.
        Model e(new gml_GeometricModel(nullptr, nullptr, 0, nullptr));
        EXPECT_FALSE(e->OK());
        EXPECT_EQ(gml_GeometricModel::GetTotalNumberOfGmsInSession(), start + 5);
    }
    // The inner block has destroyed the five models by now, so each constructor's increment must
    // have been matched by the destructor.
    EXPECT_EQ(gml_GeometricModel::GetTotalNumberOfGmsInSession(), start);
}

// --- virtual components --------------------------------------------------------------------

TEST_F(GmlModel, GenerationRefusesAnIntegratorWhoseVirtualComponentsAreIntegrated) {
    Model m(BlockModel());
    ASSERT_TRUE(m && m->OK());
    std::vector<RecordingIntegrator::Call> calls;
    auto* integrator = new RecordingIntegrator(&calls);
    m->SetVirtualCompIntegrator(integrator);
    integrator->SetHasVirtualComps(true);
    // With virtual components held and not released, generation must refuse before the integrator
    // is called; the empty log confirms that.
    EXPECT_THROW(m->GenerateComponents(false, false, false), gml_NotFoundException);
    EXPECT_TRUE(calls.empty());
    integrator->SetReleased(true);   // released: generation runs and tells it
    EXPECT_NO_THROW(m->GenerateComponents(false, false, false));
    // One MarkRegeneratedRegion and one RegenerateVirtualComps per generation.
    ASSERT_EQ(calls.size(), 2u);
    integrator->SetReleased(false);
    integrator->SetHasVirtualComps(false);   // nothing held: generation runs, the integrator is not told
    // The two calls recorded earlier have to go, or the empty check below would fail.
    calls.clear();
    EXPECT_NO_THROW(m->GenerateComponents(false, false, false));
    EXPECT_TRUE(calls.empty());
}

TEST_F(GmlModel, ReleasedIntegratorIsToldOfRemovedComponentsAroundTheBoxAndIdSynchronisation) {
    Model m(BlockModel());
    ASSERT_TRUE(m && m->OK());
    std::vector<RecordingIntegrator::Call> calls;
    auto* integrator = new RecordingIntegrator(&calls);
    m->SetVirtualCompIntegrator(integrator);
    integrator->SetHasVirtualComps(true);
    integrator->SetReleased(true);

    // Move the body so that the recomputed box differs, then renew every component.
    cax_BODY body = m->GetCaxBody();
    // Starts from zero, gets ones on the diagonal and so becomes the identity. The last column
    // holds the shift: 5 along x, which takes the box's upper x from 10 to 15.
    cax_Transform t{};
    for (int r = 0; r < 4; ++r) t.m[r][r] = 1;
    t.m[0][3] = 5;
    ASSERT_EQ(cax_Body_Transform(&body, &t), 0);
    // True as the first argument renews the components even though their entities still exist, so
    // the whole old set is reported as removed.
    m->GenerateComponents(true, false, false);

    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].what, "MarkRegeneratedRegion");
    // One cell, 6 faces, 24 coedges and 8 vertices: 39 removed components. The second call must
    // receive the same number.
    EXPECT_EQ(calls[0].removed, 1 + 6 + 24 + 8);
    EXPECT_NEAR(calls[0].boxMaxX, 10.0, 1e-6);   // before the box was recomputed
    EXPECT_FALSE(calls[0].idsSynchronised);
    EXPECT_EQ(calls[1].what, "RegenerateVirtualComps");
    EXPECT_EQ(calls[1].removed, 1 + 6 + 24 + 8);
    // By the second call the box has been recomputed and the ids handed out, so an integrator may
    // rely on both there but not in the first call.
    EXPECT_NEAR(calls[1].boxMaxX, 15.0, 1e-6);
    EXPECT_TRUE(calls[1].idsSynchronised);
    EXPECT_EQ(m->GetIdChangeMaps().Of(FACE_TYPE).removed.size(), 6u);
    EXPECT_EQ(m->GetIdChangeMaps().Of(FACE_TYPE).added.size(), 6u);
}

// An integrator whose check of a copied model fails, as a kernel error inside the copy would.
struct FailingCopyIntegrator : RecordingIntegrator {
    using RecordingIntegrator::RecordingIntegrator;
    // Needed although the base has a Clone: the inherited one would create a RecordingIntegrator,
    // whose check does nothing, and the copy would succeed.
    gml_VirtualCompIntegrator* Clone() const override { return new FailingCopyIntegrator(calls); }
    // An int is thrown on purpose as something outside the exception classes; the copy has to
    // catch it and report a nex_TextException instead.
    void CheckCopiedModel(const gml_GeometricModel&) override { throw 1; }
};

TEST_F(GmlModel, ACopyThatFailsMidwayThrowsAndLeavesNothingBehind) {
    Model m(BlockModel());
    ASSERT_TRUE(m && m->OK());
    std::vector<RecordingIntegrator::Call> calls;
    auto* integrator = new FailingCopyIntegrator(&calls);
    m->SetVirtualCompIntegrator(integrator);
    // The check of the copied model is reached while the integrator holds virtual components. With
    // the flag off, as further down, the same copy goes through.
    integrator->SetHasVirtualComps(true);
    const int live = gml_GeometricModel::GetTotalNumberOfGmsInSession();
    try {
        Model copy(m->Copy(false));
        ADD_FAILURE() << "the copy went on with what was made";
    } catch (const nex_TextException& e) {
        EXPECT_EQ(std::string(e.Text().c_str()), "Failed to copy model");
    }
    // The half-made copy must have been destroyed, or it would still be counted here.
    EXPECT_EQ(gml_GeometricModel::GetTotalNumberOfGmsInSession(), live);
    // The source is untouched and still copies once its integrator holds nothing.
    EXPECT_EQ(m->GetComps(FACE_TYPE).length(), 6);
    // The entities of the source must name the source's components again. An abandoned copy must
    // not leave pointers to its own deleted components there.
    for (auto* f : Comps(*m, FACE_TYPE)) EXPECT_EQ(gml_GeometricComponent::GetFromBackPointer(f->CaxRepresentation(), false), f);
    integrator->SetHasVirtualComps(false);
    Model copy(m->Copy(false));
    EXPECT_EQ(copy->GetComps(COEDGE_TYPE).length(), 24);
}

// --- base back pointers ---------------------------------------------------------------------

TEST_F(GmlModel, NewComponentNamesItselfCurrentAndKeepsTheOriginal) {
    Model m(BlockModel());
    ASSERT_TRUE(m && m->OK());
    gml_FaceGI* face = m->GetFace(1);
    cax_ENTITY e = face->CaxRepresentation();
    EXPECT_EQ(gml_GeometricComponent::GetFromBackPointer(e, false), face);

    gml_FaceGI* marker = m->GetFace(2);
    // Puts a second component into the back pointer as the original while the first remains
    // current, so that the two can be told apart below.
    ASSERT_EQ(cax_BackPointer_Change(&e, face, marker, 0), 0);
    auto* fresh = new gml_FaceGI(*m, e);
    // The constructor takes over the original it finds on the entity and replaces just the current
    // pointer; the flag of GetFromBackPointer selects between the two.
    EXPECT_EQ(fresh->PtrOriginalGC(), marker);
    EXPECT_EQ(gml_GeometricComponent::GetFromBackPointer(e, false), fresh);
    EXPECT_EQ(gml_GeometricComponent::GetFromBackPointer(e, true), marker);
    // Zero means not yet numbered: a component gets its index when a model enters it in its lists,
    // which has not happened here.
    EXPECT_EQ(fresh->GetGCIndex(), 0);
    EXPECT_EQ(fresh->GetOldGCIndex(), 0);
    EXPECT_TRUE(fresh->IsCurrent());
    EXPECT_EQ(fresh->GetPersId().first, 0);
    EXPECT_EQ(fresh->GetAttrib(), nullptr);
    EXPECT_EQ(gml_GeometricComponent::GetFromBackPointer(cax_ENTITY{nullptr}, false), nullptr);
    // The test made this component outside the model's lists and has to delete it itself.
    delete fresh;
    // Makes the model's own face current again and clears the marker, so that the model is
    // destroyed with the back pointer it began with.
    cax_BackPointer_Change(&e, face, nullptr, 0);
}

}  // namespace

}  // namespace CAE_TEST_FILE
