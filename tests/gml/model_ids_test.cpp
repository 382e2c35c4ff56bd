// The geometric model's persistent-id synchronisation (with the replaced ids of instanced
// parts), faceting of the whole model, split tracking, reference points, datums and interesting
// points.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_caxBoolMark.h"
#include "aci/impl/aci_caxDatum.h"
#include "aci/impl/aci_caxModeling.h"
#include "aci/impl/aci_caxPersAttrib.h"
#include "app/cls/cls_xo1DArrayList.h"
#include "app/cmdC/cmdC_WIP.h"
#include "app/cow/cow_String.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/ftr/ftr_Toolset.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/omi/omi_BlkBitVect.h"
#include "gml/impl/gml_CellGI.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"
#include "cax/impl/cax_DisplayMesh.h"
#include "facet_marks.h"
#include "gml_model_test_util.h"
#include "model_ids_bodies.h"

namespace CAE_TEST_FILE {

namespace {

using Model = std::unique_ptr<gml_GeometricModel>;

// The caller owns the returned model and wraps it in a Model. A null body gives a null pointer,
// which is why the tests assert on the pointer as well as on OK().
gml_GeometricModel* ModelOf(cax_BODY body) {
    if (!body.body) return nullptr;
    return new gml_GeometricModel(&body, true, true, PRECISE, 2);
}

// The order matters: the position of a kind here is also the number of its id map in the base
// feature, so the faces' map is number 1.
constexpr gml_CompType kKinds[] = {CELL_TYPE, FACE_TYPE, COEDGE_TYPE, VERTEX_TYPE};

// Takes a snapshot of the component pointers of one kind. The model keeps ownership, so the
// pointers must not be used after the model is gone.
std::vector<gml_GeometricComponent*> Comps(const gml_GeometricModel& m, gml_CompType kind) {
    std::vector<gml_GeometricComponent*> out;
    const auto& list = m.GetComps(kind);
    for (int i = 0; i < list.length(); ++i) out.push_back(list.at(i));
    return out;
}

bool Same(const cax_PersId& a, const cax_PersId& b) { return a.first == b.first && a.second == b.second; }

// Reads the mark from the kernel entity, not from the component. The status of the call is
// ignored, and the answer starts as false for the case that nothing is written to it.
bool NewOrChanged(const gml_GeometricComponent* gc) {
    cax_ENTITY e = gc->CaxRepresentation();
    bool answer = false;
    cax_PersAttrib_NewOrChanged(&e, &answer);
    return answer;
}

// Here the status is the answer: zero means that the entity's id could be read. The id itself is
// dropped.
bool HasPersAttrib(const gml_GeometricComponent* gc) {
    cax_ENTITY e = gc->CaxRepresentation();
    cax_PersId id{0, 0};
    return cax_PersAttrib_PersId(&e, &id) == 0;
}

// Keeps the text of milestone events in the order of posting and drops events of other kinds. Each
// text is copied into a std::string, so it does not depend on the event's lifetime.
struct RecordingSink : cmdC_WIPSink {
    std::vector<std::string> milestones;
    void Post(const cmdC_WIPEvent& e) override {
        if (e.kind == cmdC_WIPEvent::kMilestone) milestones.emplace_back(e.text.c_str());
    }
};

// Routes the process-wide progress sink to a local recorder for one scope. The destructor's body
// runs before the member sink is destroyed, so the global pointer is cleared while its target
// still exists. Scopes do not nest, because leaving one sets the sink to null and not to the
// former one.
struct SinkScope {
    RecordingSink sink;
    SinkScope() { cmdC_WIP::Get().SetSink(&sink); }
    ~SinkScope() { cmdC_WIP::Get().SetSink(nullptr); }
};

class GmlModelIds : public ::testing::Test {
protected:
    static void SetUpTestSuite() { gml_modeltest::Start(); }
    void SetUp() override { cax_ClearError(); }
    // The query is static state shared by all tests. Clearing it here also covers a test that an
    // ASSERT ended before its own reset.
    void TearDown() override { ftr_AssemblyCallbacks::SetPartInstancedQuery(nullptr); }
};

// --- persistent ids --------------------------------------------------------------------------

TEST_F(GmlModelIds, SynchronisationCopiesTheKernelIdsAndBuildsTheTables) {
    Model m(ModelOf(gml_modeltest::Block()));
    ASSERT_TRUE(m && m->OK());
    // No feature list is passed, so this run is only about copying ids and building the tables;
    // the recording of replaced ids has its own test below.
    m->AddAndSynchPersIds(nullptr);
    std::set<std::pair<int, int>> seen;
    for (gml_CompType kind : kKinds) {
        const auto comps = Comps(*m, kind);
        ASSERT_FALSE(comps.empty());
        for (auto* gc : comps) {
            cax_ENTITY e = gc->CaxRepresentation();
            cax_PersId id{0, 0}, parent{0, 0};
            // The kernel's attributes are the reference. Both ids of the component must match
            // them, and the lookup by id must lead back to the very same object.
            cax_PersAttrib_GetPersId(&e, &id);
            cax_PersAttrib_GetParentPersId(&e, &parent);
            EXPECT_TRUE(Same(gc->GetPersId(), id));
            EXPECT_TRUE(Same(gc->GetParentPersId(), parent));
            EXPECT_EQ(m->ComponentByPersId(id, kind, false), gc);
            // (The kernel layer's reset of the marks does not reach 3-D cells yet.)
            if (kind != CELL_TYPE) {
                EXPECT_FALSE(NewOrChanged(gc));
            }
            if (kind == FACE_TYPE) {
                // insert reports false for a pair already present, so this fails if two faces
                // share an id.
                EXPECT_TRUE(seen.insert({id.first, id.second}).second);
            }
        }
    }
}

TEST_F(GmlModelIds, BareCopyClearsTheMarksButKeepsItsObjectsAndBuildsNoTables) {
    Model m(ModelOf(gml_modeltest::Block()));
    ASSERT_TRUE(m && m->OK());
    Model bare(m->Copy(true));
    ASSERT_TRUE(bare && bare->OK());
    gml_GeometricComponent* face = bare->GetFace(1);
    const cax_PersId sentinel{4242, 8};
    // The sentinel goes on the component only, while the kernel entity gets 777, 2 below. The two
    // now differ, so a synchronisation that copied ids would be seen as a change of the
    // component's id.
    face->SetPersId(sentinel);
    // A new id on the copy's face marks it new or changed.
    cax_ENTITY e = face->CaxRepresentation();
    cax_PersAttrib_CreateOrSetPersIds(&e, 777, 2, 777, 2);
    bool marked = false;
    cax_PersAttrib_NewOrChanged(&e, &marked);
    ASSERT_TRUE(marked);

    bare->AddAndSynchPersIds(nullptr);
    EXPECT_TRUE(Same(face->GetPersId(), sentinel));
    // Neither the component's id nor the kernel's can be looked up, which shows that no table was
    // built from either source.
    EXPECT_EQ(bare->ComponentByPersId(sentinel, FACE_TYPE, false), nullptr);
    EXPECT_EQ(bare->ComponentByPersId(cax_PersId{777, 2}, FACE_TYPE, false), nullptr);
    // Clearing the mark is the one effect the synchronisation has on this face.
    EXPECT_FALSE(NewOrChanged(face));
}

// The ids recorded in the base feature's map of a kind: parent -> replacing ids.
std::set<std::pair<std::pair<int, int>, std::pair<int, int>>> Recorded(const ftr_PersIdMap* map) {
    // Flattens the map into pairs of key and value, so that comparing does not depend on the order
    // of the lists. A null map gives an empty set, and a repeated entry counts once.
    std::set<std::pair<std::pair<int, int>, std::pair<int, int>>> out;
    if (!map) return out;
    map->ForEach([&](const ftr_PersId& key, const cow_List<ftr_PersId>& list) {
        for (const ftr_PersId& v : list) out.insert({{key.featureId, key.entityId}, {v.featureId, v.entityId}});
    });
    return out;
}

// One row of the table below: the type given to the base feature's theory, whether the query
// reports the part as instanced, and whether id maps are then expected.
struct InstancedCase {
    int theoryType;
    bool instanced;
    bool recorded;
};

TEST_F(GmlModelIds, InstancedPartRecordsWhichIdsReplacedWhich) {
    // Recording needs both conditions. The first row meets them, the second changes only the type,
    // the third only the instancing, so each failing row isolates one condition.
    const InstancedCase cases[] = {{129, true, true}, {133, true, false}, {129, false, false}};
    for (const InstancedCase& c : cases) {
        SCOPED_TRACE(c.theoryType);
        Model m(ModelOf(gml_modeltest::Block()));
        ASSERT_TRUE(m && m->OK());
        // The first synchronisation gives the unsplit block its ids and clears the marks, so what
        // is marked after the cut comes from the cut.
        m->AddAndSynchPersIds(nullptr);
        // Split the face z = 10 in two and regenerate: the pieces are new or changed.
        const double cut[4][3] = {{5, -1, 9}, {5, 11, 9}, {5, 11, 11}, {5, -1, 11}};
        // The quad stands in the plane x = 5, spans y from -1 to 11 and z from 9 to 11. It
        // overhangs the block on both sides and so crosses the top face completely.
        ASSERT_TRUE(gml_modeltest::ImprintQuad(m->GetCaxBody(), cut));
        m->GenerateComponents(false, false, false);
        std::set<std::pair<std::pair<int, int>, std::pair<int, int>>> expected[4];
        ftr_FeatureList features;
        bdo_Theory theory;
        theory.SetType(static_cast<bdo_Type>(c.theoryType));
        features.AddInstance(1000, theory);
        static const gml_GeometricModel* s_Model = nullptr;
        // The lambda below captures nothing and reaches the model through this static. A static's
        // initialiser runs only once, so the pointer has to be assigned anew for each case.
        s_Model = m.get();
        ftr_Toolset::TheToolset().SetPartName("Part-1");
        if (c.instanced)
            ftr_AssemblyCallbacks::SetPartInstancedQuery(
                [](const gml_GeometricModel* model, const cow_String& name) {
                    return model == s_Model && name == cow_String("Part-1");
                });
        // Which entities are new or changed is known only before the synchronisation clears
        // the marks; the ids they take are known only after it. Entities without an id yet are
        // new in any case.
        std::set<gml_GeometricComponent*> changed;
        for (gml_CompType kind : kKinds)
            for (auto* gc : Comps(*m, kind))
                if (NewOrChanged(gc) || !HasPersAttrib(gc)) changed.insert(gc);
        ASSERT_FALSE(changed.empty());
        m->AddAndSynchPersIds(&features);
        int position = 0;
        for (gml_CompType kind : kKinds) {
            for (auto* gc : Comps(*m, kind)) {
                if (!changed.count(gc)) continue;
                const cax_PersId p = gc->GetParentPersId(), id = gc->GetPersId();
                // The pairs are swapped on purpose: second of a cax_PersId corresponds to
                // featureId and first to entityId, while Recorded puts the feature id in front.
                expected[position].insert({{p.second, p.first}, {id.second, id.first}});
            }
            ++position;
        }
        const ftr_Feature* base = features.GetBaseFeature();
        for (int k = 0; k < 4; ++k) {
            if (!c.recorded) {
                // Where nothing is to be recorded the map must not exist at all; an empty map
                // would fail here.
                EXPECT_EQ(base->GetPersIdMap(k), nullptr) << k;
                continue;
            }
            ASSERT_NE(base->GetPersIdMap(k), nullptr) << k;
            EXPECT_EQ(Recorded(base->GetPersIdMap(k)), expected[k]) << k;
        }
        if (c.recorded) {
            // Both pieces of the split face are recorded, under their shared parent id.
            const auto faces = Recorded(base->GetPersIdMap(1));
            int pieces = 0;
            // Counts the faces whose present id appears as a replacing id. The cut leaves two
            // pieces of the top face, hence at least 2; other faces changed by the cut may add to
            // it.
            for (auto* gc : Comps(*m, FACE_TYPE))
                for (const auto& entry : faces)
                    if (entry.second == std::make_pair(gc->GetPersId().second, gc->GetPersId().first)) ++pieces;
            EXPECT_GE(pieces, 2);
        }
        // Needed between the cases: s_Model always points to the current model, so a query left
        // over from the second case would report the third one's part as instanced.
        ftr_AssemblyCallbacks::SetPartInstancedQuery(nullptr);
    }
}

// --- faceting --------------------------------------------------------------------------------

TEST_F(GmlModelIds, FacetingPostsEveryFiftiethFaceAndClearsTheMilestone) {
    // nx and ny give the sheet's grid of faces, and expected is the exact sequence of milestone
    // texts.
    struct Case {
        int nx, ny;
        std::vector<std::string> expected;
    };
    // 10 x 12 is 120 faces, so milestones fall at 50 and 100 and a blank text follows. 7 x 7 is 49
    // faces, one short of the first milestone, and then not even the blank text is posted.
    const Case cases[] = {{10, 12, {"Faceting face 50", "Faceting face 100", "   "}}, {7, 7, {}}};
    for (const Case& c : cases) {
        Model m(ModelOf(gml_modeltest::SquareSheet(c.nx, c.ny)));
        ASSERT_TRUE(m && m->OK());
        ASSERT_EQ(m->GetComps(FACE_TYPE).length(), c.nx * c.ny);
        // Drops any facets already there, so that the meshes found below must come from this call.
        for (auto* f : Comps(*m, FACE_TYPE)) f->RemoveFacets();
        // The sink is set after the model is built, so only the milestones of GenerateFacets are
        // recorded.
        SinkScope scope;
        m->GenerateFacets(3, true, false);
        EXPECT_EQ(scope.sink.milestones, c.expected) << c.nx * c.ny;
        for (auto* f : Comps(*m, FACE_TYPE)) EXPECT_NE(f->GetDisplayMesh(), nullptr);
        EXPECT_EQ(m->GetFacetLevel(), 3);
        // The refinement used for faceting must not stay behind on the kernel body.
        EXPECT_FALSE(model_ids::HasRefinement(m->GetCaxBody()));
    }
}

// The level's refinement is a normal angle: at level 2 (15 degrees) a cylinder of radius 5 is
// cut into some 24 strips round, not thousands; a finer level gives more triangles.
TEST_F(GmlModelIds, FacetLevelsRefineByTheirNormalAngle) {
    Model m(ModelOf(facet_marks::CylinderBody(5, 10)));
    ASSERT_TRUE(m && m->OK());
    // Facets afresh at the given level and returns the number of mesh elements over all faces.
    // Removing the facets first keeps a mesh of the former level from being counted.
    auto triangles = [&](int level) {
        for (auto* f : Comps(*m, FACE_TYPE)) f->RemoveFacets();
        m->GenerateFacets(level, false, false);
        int n = 0;
        for (auto* f : Comps(*m, FACE_TYPE)) {
            const cax_DisplayMesh* mesh = f->GetDisplayMesh();
            EXPECT_NE(mesh, nullptr);
            if (mesh) n += mesh->elementCount;
        }
        return n;
    };
    const int standard = triangles(2);
    // With 24 strips of two triangles the side has 48, and a cap with 24 corners takes 22, so
    // about 48 + 44 = 92 in all. The bounds 20 and 400 leave wide room on both sides of that.
    EXPECT_GT(standard, 20);
    EXPECT_LT(standard, 400) << "the level's value reached the refinement as something other than an angle";
    EXPECT_GT(triangles(4), standard);
}

TEST_F(GmlModelIds, FacetingWithoutProgressPostsNothingAndABareCopyIsLeftAlone) {
    Model m(ModelOf(gml_modeltest::SquareSheet(10, 12)));
    ASSERT_TRUE(m && m->OK());
    // The copy is taken before the original is faceted, and it is tested at the end of the same
    // test.
    Model bare(m->Copy(true));
    SinkScope scope;
    for (auto* f : Comps(*m, FACE_TYPE)) f->RemoveFacets();
    // One per-face point too few: the points are not used, every face is still faceted.
    cow_List<gsl_Point> points;
    // The condition i + 1 < length stops one early: 120 faces get 119 points.
    for (int i = 0; i + 1 < m->GetComps(FACE_TYPE).length(); ++i) points.Append(gsl_Point(0.5, 0.5, 0));
    m->SetPerFacePoints(points);
    m->GenerateFacets(1, false, true);
    EXPECT_TRUE(scope.sink.milestones.empty());
    for (auto* f : Comps(*m, FACE_TYPE)) EXPECT_NE(f->GetDisplayMesh(), nullptr);
    EXPECT_EQ(m->GetFacetLevel(), 1);

    bare->GenerateFacets(4, true, false);
    // The level asked for was 4. The bare copy keeps its 2, so the call returned without storing
    // the level as well as without building meshes.
    EXPECT_EQ(bare->GetFacetLevel(), 2);
    for (auto* f : Comps(*bare, FACE_TYPE)) EXPECT_EQ(f->GetDisplayMesh(), nullptr);
}

TEST_F(GmlModelIds, CoedgeDiscretisationNamesTheComponentsOfTheListedCoedges) {
    Model m(ModelOf(gml_modeltest::Block()));
    ASSERT_TRUE(m && m->OK());
    int count = 0;
    // The three arrays are allocated by the call and handed over to the caller, which releases
    // them with delete[] at the end.
    int* coedges = nullptr;
    int* integers = nullptr;
    double* reals = nullptr;
    m->GenerateCoedgeSMControls(count, coedges, integers, reals);
    EXPECT_EQ(count, 12);
    std::set<int> edges;
    for (int i = 0; i < count; ++i) {
        // The entries are coedge indices counted from 1, so 0 is invalid and the length itself is
        // valid.
        ASSERT_GT(coedges[i], 0);
        ASSERT_LE(coedges[i], m->GetComps(COEDGE_TYPE).length());
        // Mapping the coedges to edges shows repeats: 12 entries that give 12 different edges mean
        // each edge is named once.
        edges.insert(m->CoedgeToEdge(static_cast<unsigned>(coedges[i])));
    }
    EXPECT_EQ(edges.size(), 12u);   // one coedge of each edge
    ASSERT_NE(integers, nullptr);
    ASSERT_NE(reals, nullptr);
    delete[] coedges;
    delete[] integers;
    delete[] reals;
}

// --- split tracking --------------------------------------------------------------------------

TEST_F(GmlModelIds, SplitListHoldsNewPiecesAndRepointedSurvivorsOnceInKindOrder) {
    Model m(ModelOf(gml_modeltest::Block()));
    ASSERT_TRUE(m && m->OK());
    // Tracking is switched on before the regeneration, since it is GenerateComponents that finds
    // the split and fills the list.
    m->SetManageSplitAffectedGCs(true);
    const double cut[4][3] = {{5, -1, 9}, {5, 11, 9}, {5, 11, 11}, {5, -1, 11}};
    ASSERT_TRUE(gml_modeltest::ImprintQuad(m->GetCaxBody(), cut));
    m->GenerateComponents(false, false, false);

    ASSERT_GT(m->NumSplitAffectedGCs(), 0);
    // The call returns a new list that the caller owns; the components in it still belong to the
    // model.
    std::unique_ptr<gml_GeometricModel::CompList> list(m->GetSplitAffectedGCs());
    std::set<gml_GeometricComponent*> listed;
    int lastKindRank = 0;
    // Turns the kinds into ranks from 1 for vertices to 4 for cells. The ranks may repeat along
    // the list but must not fall, which is the order from the lowest dimension up.
    const auto rank = [](gml_CompType k) { return k == VERTEX_TYPE ? 1 : k == COEDGE_TYPE ? 2 : k == FACE_TYPE ? 3 : 4; };
    for (int i = 0; i < list->length(); ++i) {
        gml_GeometricComponent* gc = list->at(i);
        EXPECT_TRUE(listed.insert(gc).second) << "listed twice";
        EXPECT_GE(rank(gc->CompType()), lastKindRank);
        lastKindRank = rank(gc->CompType());
        EXPECT_GT(gc->GetGCIndex(), 0);
        // Looking the component up by kind and index must return the same object, so the list
        // holds no component that the model has dropped.
        EXPECT_EQ(m->GetComponent(gc->CompType(), gc->GetGCIndex()), gc);
    }
    // Every new piece is listed, and so is a face that survived the split re-pointed.
    int newFaces = 0, survivingFaces = 0;
    for (gml_CompType kind : kKinds)
        for (auto* gc : Comps(*m, kind)) {
            // An old index of 0 marks a component created by the regeneration; a survivor keeps
            // the index it had before.
            if (gc->GetOldGCIndex() == 0) {
                EXPECT_TRUE(listed.count(gc)) << kind;
                if (kind == FACE_TYPE) ++newFaces;
            } else if (kind == FACE_TYPE && listed.count(gc)) {
                ++survivingFaces;
            }
        }
    // The cut makes two faces out of one. One piece keeps the existing component, so just one face
    // is new, and the survivor is counted apart.
    EXPECT_EQ(newFaces, 1);
    EXPECT_GE(survivingFaces, 1);

    // A new array each time; changing it leaves the model's list alone.
    std::unique_ptr<gml_GeometricModel::CompList> again(m->GetSplitAffectedGCs());
    EXPECT_NE(again.get(), list.get());
    const int n = m->NumSplitAffectedGCs();
    // Emptying the returned list must leave the model's count as it was; only
    // ClearSplitAffectedGcList brings it to 0.
    list->clear();
    EXPECT_EQ(m->NumSplitAffectedGCs(), n);
    m->ClearSplitAffectedGcList();
    EXPECT_EQ(m->NumSplitAffectedGCs(), 0);
}

TEST_F(GmlModelIds, ResetMakesEveryComponentItsOwnOriginalWithItsIndex) {
    Model m(ModelOf(gml_modeltest::Block()));
    ASSERT_TRUE(m && m->OK());
    Model copy(m->Copy(false));
    ASSERT_TRUE(copy && copy->OK());
    // A copy's components descend from the other model's.
    ASSERT_EQ(copy->GetFace(1)->PtrOriginalGC(), m->GetFace(1));
    const double cut[4][3] = {{5, -1, 9}, {5, 11, 9}, {5, 11, 11}, {5, -1, 11}};
    // The split is made in the copy so that it holds both inherited components and a new piece.
    // The reset has to treat the two alike.
    ASSERT_TRUE(gml_modeltest::ImprintQuad(copy->GetCaxBody(), cut));
    copy->GenerateComponents(false, false, false);
    copy->ResetOriginalGCs();
    for (gml_CompType kind : kKinds)
        for (auto* gc : Comps(*copy, kind)) {
            EXPECT_EQ(gc->PtrOriginalGC(), gc) << kind;
            // After the reset the old index equals the present one, so no component looks new any
            // more, not even the piece that came with an old index of 0.
            EXPECT_EQ(gc->GetOldGCIndex(), gc->GetGCIndex()) << kind;
        }
}

// A face split in a copy: the new piece descends from what the face descended from, a face of
// the model the copy was made from, as the piece that kept the face's object does.
TEST_F(GmlModelIds, SplitPiecesInACopyKeepTheOriginalOfTheFaceTheyCameFrom) {
    Model m(ModelOf(gml_modeltest::Block()));
    ASSERT_TRUE(m && m->OK());
    Model copy(m->Copy(false));
    ASSERT_TRUE(copy && copy->OK());
    const double cut[4][3] = {{5, -1, 9}, {5, 11, 9}, {5, 11, 11}, {5, -1, 11}};
    ASSERT_TRUE(gml_modeltest::ImprintQuad(copy->GetCaxBody(), cut));
    copy->GenerateComponents(false, false, false);
    int pieces = 0;
    for (auto* gc : Comps(*copy, FACE_TYPE)) {
        const gml_GeometricComponent* original = gc->PtrOriginalGC();
        ASSERT_NE(original, nullptr) << gc->GetGCIndex();
        // Asked of each face, not just the two pieces: the original must belong to the source
        // model, so a new piece may not name itself or a face of the copy.
        EXPECT_EQ(original->Model(), m.get()) << gc->GetGCIndex();
        // Makes sure the loop really met one new piece; without a split the checks above would
        // hold trivially.
        if (gc->GetOldGCIndex() == 0) ++pieces;
    }
    EXPECT_EQ(pieces, 1);
}

// --- reference points and datums ---------------------------------------------------------------

TEST_F(GmlModelIds, ReferencePointsRoundTripAndBoundTheirSelection) {
    Model m(ModelOf(gml_modeltest::Block()));
    ASSERT_TRUE(m && m->OK());
    EXPECT_FALSE(m->RefPointExists());
    EXPECT_TRUE(m->GetRefPointsBBox().IsEmpty());

    // The number 7 is the id by which the point is found and removed later, and 31 is the separate
    // number that GetRefPoint hands back.
    ASSERT_TRUE(m->AppendRefPoint(gsl_Point(1, 2, 3), 7, 31, "RP-1", "Part-1-1"));
    ASSERT_TRUE(m->AppendRefPoint(gsl_Point(-4, 5, 6), 9, 32, "RP-2", "Part-1-2"));
    EXPECT_TRUE(m->RefPointExists());
    EXPECT_EQ(m->NmrRefPoints(), 2);
    cow_List<int> ids;
    // The 99 is there to show that this call replaces the list: it must be gone afterwards,
    // leaving two entries.
    ids.Append(99);
    m->GetRefPointsIds(ids);
    ASSERT_EQ(ids.Size(), 2);
    // Compared as sets, since the order of the ids is not part of what is tested.
    EXPECT_EQ(std::set<int>({ids[0], ids[1]}), std::set<int>({7, 9}));

    gsl_Point p;
    int number = 0;
    cow_String name, instance;
    ASSERT_TRUE(m->GetRefPoint(p, 7, number, name, instance));
    EXPECT_EQ(p, gsl_Point(1, 2, 3));
    EXPECT_EQ(number, 31);
    EXPECT_EQ(name, cow_String("RP-1"));
    EXPECT_EQ(instance, cow_String("Part-1-1"));
    EXPECT_FALSE(m->GetRefPoint(p, 8, number, name, instance));

    // The bits stand for reference point ids, not positions. The set has room for 0 to 15, and bit
    // 9 picks RP-2 alone, so the box shrinks to that single point.
    omi_BlkBitVect only9(16);
    only9.Set(9);
    const gsl_BBox one = m->GetRefPointsBBox(&only9);
    EXPECT_EQ(one.Min(), gsl_Point(-4, 5, 6));
    EXPECT_EQ(one.Max(), gsl_Point(-4, 5, 6));
    const gsl_BBox all = m->GetRefPointsBBox();
    // Each coordinate is bounded by itself: the least x, -4, comes from RP-2, while the least y
    // and z, 2 and 3, come from RP-1.
    EXPECT_EQ(all.Min(), gsl_Point(-4, 2, 3));
    EXPECT_EQ(all.Max(), gsl_Point(1, 5, 6));

    // Points replace the list's content, moved by the matrix; ids are appended.
    cls_xo1DArrayList<gsl_Point> points(std::vector<gsl_Point>{gsl_Point(100, 100, 100)});
    omu_Varray<int> pointIds;
    pointIds.append(-1);
    m->GetRefPoints(gsl_Matrix::Translation(gsl_Vector(0, 0, 10)), points, pointIds);
    ASSERT_EQ(points.Count(), 2u);
    ASSERT_EQ(pointIds.length(), 3);
    for (int i = 0; i < 2; ++i) {
        gsl_Point stored;
        // pointIds still starts with the -1 put in before, so the id of points entry i is at i +
        // 1. The stored point itself is unmoved; only the returned one is shifted by 10 in z.
        ASSERT_TRUE(m->GetRefPoint(stored, pointIds.at(i + 1), number, name, instance));
        EXPECT_EQ(points.Items()[static_cast<std::size_t>(i)], gsl_Point(stored.X(), stored.Y(), stored.Z() + 10));
    }

    ASSERT_TRUE(m->RemoveRefPoint(7));
    // A second removal of the same id answers false, as the point is already gone.
    EXPECT_FALSE(m->RemoveRefPoint(7));
    int id = 0;
    ASSERT_TRUE(m->GetFirstRefPoint(p, id, number, instance));
    EXPECT_EQ(id, 9);
    EXPECT_EQ(instance, cow_String("Part-1-2"));
}

TEST_F(GmlModelIds, DatumsAreCountedByKindAndTheirPointsMovedByTheMatrix) {
    Model m(ModelOf(gml_modeltest::Block()));
    ASSERT_TRUE(m && m->OK());
    cax_BODY body = m->GetCaxBody();
    const cax_Point a{1, 1, 1}, b{2, 3, 4};
    const cax_Vector x{1, 0, 0}, y{0, 1, 0};
    ASSERT_EQ(cax_DatumHolder_CreateDatumPoint(&body, 1, &a), 0);
    ASSERT_EQ(cax_DatumHolder_CreateDatumPoint(&body, 2, &b), 0);
    ASSERT_EQ(cax_DatumHolder_CreateDatumAxis(&body, 3, &a, &x), 0);
    // The coordinate system takes two numbers, 4 and 5. Only the 5 appears among the ids expected
    // below.
    ASSERT_EQ(cax_DatumHolder_CreateDatumCsys(&body, 4, 5, &a, &x, &y), 0);
    int csysCount = 0;
    // The expected count is read from the kernel body, so the model's answer is checked against
    // the holder and not against a fixed number.
    cax_DatumHolder_DatumCount(&body, 4, &csysCount);
    EXPECT_EQ(m->NmrDatums(), 4);
    EXPECT_EQ(m->NmrCsys(), csysCount);
    EXPECT_GE(m->NmrCsys(), 1);

    cow_List<int> ids;
    m->GetDatumIds(ids);
    EXPECT_EQ(std::set<int>(ids.begin(), ids.end()), std::set<int>({1, 2, 3, 5}));

    omu_Varray<void*> points;
    omu_Varray<int> pointIds;
    // An entry put in beforehand shows that points are appended. The array holds untyped pointers
    // to heap points that the caller owns, so the loop at the end deletes the returned ones along
    // with this one.
    gsl_Point* kept = new gsl_Point(0, 0, 0);
    points.append(kept);
    m->GetDatumPoints(gsl_Matrix::Translation(gsl_Vector(10, 0, 0)), points, pointIds);
    ASSERT_EQ(points.length(), 3);
    ASSERT_EQ(pointIds.length(), 2);
    EXPECT_EQ(points.at(0), kept);
    std::set<std::pair<int, double>> got;
    for (int i = 0; i < 2; ++i) got.insert({pointIds.at(i), static_cast<gsl_Point*>(points.at(i + 1))->X()});
    // Translation by 10 along x turns 1 into 11 and 2 into 12. The axis and the coordinate system
    // add no points here.
    EXPECT_EQ(got, (std::set<std::pair<int, double>>{{1, 11.0}, {2, 12.0}}));
    for (int i = 0; i < points.length(); ++i) delete static_cast<gsl_Point*>(points.at(i));
}

// --- interesting points ----------------------------------------------------------------------

TEST_F(GmlModelIds, LineAndCircleGiveTwoMidPointsAndTheCentre) {
    cax_BODY body = model_ids::LineAndCircle();
    ASSERT_NE(body.body, nullptr);
    Model m(new gml_GeometricModel(&body));
    ASSERT_EQ(m->NumberOfEdges(), 2);
    // Two edges give two mid-points, and the circle adds its centre. The numbers run from 1, so 0
    // and 4 are the nearest invalid ones on either side.
    EXPECT_EQ(m->GetNumIPs(), 3);
    EXPECT_EQ(m->FindInterestingPoint(0), nullptr);
    EXPECT_EQ(m->FindInterestingPoint(4), nullptr);
    ASSERT_EQ(m->GetNumIPs(), 3);

    // In edge order: each edge's mid-point, the circle's centre after its mid-point.
    std::vector<int> kinds;
    for (int e = 1; e <= 2; ++e) {
        kinds.push_back(2);
        // The test does not rely on which edge comes first. The coedge of Type 2 is the circle,
        // and it puts kind 1, the centre, right after its own kind 2, the mid-point.
        if (m->GetCoedge(m->EdgeToCoedge(static_cast<unsigned>(e)))->Type() == 2) kinds.push_back(1);
    }
    ASSERT_EQ(kinds.size(), 3u);
    for (int n = 1; n <= 3; ++n) {
        const gml_Interesting_point* ip = m->FindInterestingPoint(n);
        ASSERT_NE(ip, nullptr);
        // The id is the negated number: point 1 has id -1, point 3 has id -3.
        EXPECT_EQ(ip->id, -n);
        EXPECT_EQ(ip->kind, kinds[static_cast<std::size_t>(n - 1)]);
        EXPECT_EQ(ip->second, gsl_Point(0, 0, 0));
        EXPECT_EQ(ip->extra, 0);
        const int edge = m->CoedgeToEdge(static_cast<unsigned>(ip->component->GetGCIndex()));
        // Going from the component to its edge and back must give the same index, so a point hangs
        // on the coedge that represents its edge.
        EXPECT_EQ(m->EdgeToCoedge(static_cast<unsigned>(edge)), ip->component->GetGCIndex());
        if (ip->kind == 1) {
            EXPECT_NEAR(ip->point.X(), 20, 1e-9);
            EXPECT_NEAR(ip->point.Y(), 0, 1e-9);
        }
    }
    // The line's mid-point.
    bool lineMid = false;
    // Searches all three points, because the position of the line's mid-point (5, 0) depends on
    // the edge order.
    for (int n = 1; n <= 3; ++n) {
        const gsl_Point& q = m->FindInterestingPoint(n)->point;
        lineMid = lineMid || (std::abs(q.X() - 5) < 1e-9 && std::abs(q.Y()) < 1e-9);
    }
    EXPECT_TRUE(lineMid);

    // A regeneration discards them; they are built again on the next need.
    m->GenerateComponents(false, false, false);
    // NumInterestingPoints reports what is built and builds nothing. GetNumIPs can still answer 3
    // directly afterwards, and FindInterestingPoint makes the points again.
    EXPECT_EQ(m->NumInterestingPoints(), 0);
    EXPECT_EQ(m->GetNumIPs(), 3);
    EXPECT_NE(m->FindInterestingPoint(3), nullptr);
}

TEST_F(GmlModelIds, AttachmentAndUnmeshableEdgesCountOnlyBeforeTheBuilding) {
    cax_BODY body = model_ids::LineAndCircle();
    ASSERT_NE(body.body, nullptr);
    Model m(new gml_GeometricModel(&body));
    ASSERT_EQ(m->NumberOfEdges(), 2);
    // Mark the line as an attachment line.
    int line = 1;
    // The line is taken to be edge 1 unless that edge turns out to be the circle.
    if (m->GetCoedge(m->EdgeToCoedge(1))->Type() == 2) line = 2;
    cax_ENTITY e = m->GetCoedge(m->EdgeToCoedge(static_cast<unsigned>(line)))->CaxRepresentation();
    ASSERT_TRUE(model_ids::MarkEdgeAttachmentLine(e));
    // The order of these calls is the point of the test. Before the building the marked line still
    // counts, giving 3; FindInterestingPoint builds the points and leaves the line out, so the
    // count drops to 2.
    EXPECT_EQ(m->GetNumIPs(), 3);
    ASSERT_NE(m->FindInterestingPoint(1), nullptr);
    EXPECT_EQ(m->GetNumIPs(), 2);
    EXPECT_EQ(m->FindInterestingPoint(3), nullptr);
    // What remains belongs to the circle: its mid-point first, then its centre.
    EXPECT_EQ(m->FindInterestingPoint(1)->kind, 2);
    EXPECT_EQ(m->FindInterestingPoint(2)->kind, 1);
}

}  // namespace

}  // namespace CAE_TEST_FILE
