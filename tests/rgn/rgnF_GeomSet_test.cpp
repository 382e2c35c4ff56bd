// Geometry sets: building from picks and from components, the queries, copying and the stored
// record, over the part list of the imprinted plate (fixtures/rgn_part_list.h).
#include <gtest/gtest.h>

#include <filesystem>

#include "app/bas/bas_Mdb.h"
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_MetadataRegistrar.h"
#include "app/cls/cls_Record.h"
#include "app/dbm/dbm_RecordStore.h"
#include "app/nex/nex_AssertException.h"
#include "app/omu/omu_ValueErrorException.h"
#include "fixtures/rgn_part_list.h"
#include "geu/impl/geu_CellDescriptor.h"
#include "geu/impl/geu_FeatureDescriptor.h"
#include "geu/impl/geu_IgnoredEdgeDscr.h"
#include "geu/impl/geu_IgnoredVtxDscr.h"
#include "geu/impl/geu_VtxDescriptor.h"
#include "gml/impl/gml_CellGI.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"
#include "rgn_test_support.h"

namespace CAE_TEST_FILE {

namespace {

using rgn_test::Hits;
using rgn_test::Names;
using rgn_test::Set;

// Checks how a geometry set is built, queried, copied and stored. A test usually collects hit
// records by kind in a Hits object, builds a Set over the fixture's part list from those hits or
// from a list of components, and compares the set's answers with the picks that went in. Changes
// to the part list come before the set is built when they should steer its construction, and after
// it when a lookup should fail. The storage tests save the set to a file and load it back, and two
// of them rewrite one stored record in between so that the load must refuse it.
class GeomSetTest : public rgn_test::PlateTest {
protected:
    // Saves the set and reads it back.
    std::unique_ptr<rgnF_GeomSet> RoundTrip(const rgnF_GeomSet& set, const char* tag) {
        const std::string path = Path(tag);
        bas_Mdb::Create(path)->Save("s", set);
        // LoadRoot hands back a bare pointer, so the unique_ptr takes ownership here. The reading
        // handle is a temporary that is gone once this statement ends, so callers query a set that
        // has to stand without it.
        return std::unique_ptr<rgnF_GeomSet>(bas_Mdb::Open(path)->LoadRoot<rgnF_GeomSet>("s"));
    }
};

TEST_F(GeomSetTest, PicksBecomeDescriptorsWithParentsInstancesAndExclusionFlags) {
    Hits h;
    h.Add(h.f, p.moved->GetFace(1), p.movedId);
    // The last argument is the exclusion flag and it stays tied to the position of the hit: the
    // first face leaves it out and this one sets it, so the face flags read back as 0, 1.
    h.Add(h.f, p.part->GetFace(2), 1000, true);
    h.Add(h.e, p.part->GetCoedge(1), 1000, true);
    h.Add(h.v, p.part->GetVertex(1), 1000);
    h.Add(h.c, nullptr, p.lockableId);   // a cell hit on a sheet finds no cell
    h.AddRefPoint(41, static_cast<int>(p.lockableId));
    Set set(list, &h.v, &h.e, &h.f, &h.c, &h.r, "Picked", SPLIT_COPY, MERGE_STABLE, 16, rgnF_NameMap());

    EXPECT_EQ(set.GetName(), "Picked");
    // The constructor adds bit 1 to the bits passed in, so 16 comes back as 17.
    EXPECT_EQ(set.SetTypeBits(), 1 | 16);
    EXPECT_EQ(set.GetFeatureType(), 52);
    EXPECT_EQ(set.HowToSplit(), SPLIT_COPY);
    EXPECT_EQ(set.HowToMerge(), MERGE_STABLE);
    // This is an assertion and not an expectation because Face(0) is dereferenced below; the
    // reference point count is guarded for the same reason.
    ASSERT_EQ(set.NumFaces(), 2);
    EXPECT_EQ(set.NumEdges(), 1);
    EXPECT_EQ(set.NumVertices(), 1);
    // The cell hit still counts as a cell of the set although no cell was found for it, and it
    // also supplies a parent.
    EXPECT_EQ(set.NumCells(), 1);
    ASSERT_EQ(set.NumRefPoints(), 1);
    EXPECT_EQ(set.Face(0)->PartInst(), p.movedId);
    EXPECT_EQ(set.RefPoint(0)->FeatureId(), 41u);
    EXPECT_EQ(set.RefPoint(0)->InstanceId(), p.lockableId);
    // Faces, edges and vertices take the hit's flag; cells carry none.
    EXPECT_EQ(set.ExclusionFlags(rgnF_GeomSet::FACES), (std::vector<int>{0, 1}));
    EXPECT_EQ(set.ExclusionFlags(rgnF_GeomSet::EDGES), (std::vector<int>{1}));
    EXPECT_EQ(set.ExclusionFlags(rgnF_GeomSet::VERTICES), (std::vector<int>{0}));
    EXPECT_TRUE(set.ExclusionFlags(rgnF_GeomSet::CELLS).empty());
    EXPECT_TRUE(set.HasLowerDimensionExclusionData());
    // Cells come first, then faces: the lockable instance's cell hit, the moved face, then the
    // reference point's instance again; the part itself is no parent.
    std::vector<unsigned> parents;
    // Parents are numbered from 1 up to and including NmrParentIDs, unlike faces and reference
    // points, which are numbered from 0. Repeated parents are kept, so the same instance can turn
    // up twice.
    for (int n = 1; n <= set.NmrParentIDs(); ++n) {
        parents.push_back(set.GetNthParentID(n));
        EXPECT_TRUE(set.IsNthParentPermanent(n));
    }
    EXPECT_EQ(parents, (std::vector<unsigned>{p.lockableId, p.movedId, p.lockableId}));
    EXPECT_TRUE(set.InstanceSet().Test(static_cast<int>(p.movedId)));
    EXPECT_TRUE(set.InstanceSet().Test(static_cast<int>(p.lockableId)));
    // Three hits lie on the part, yet its id 1000 is not in the instance set. InstanceIds differs
    // here: it does list 1000.
    EXPECT_FALSE(set.InstanceSet().Test(1000));
    // Only a freshly built set is expected to hold captured components; a copy and a set read from
    // a file both answer false.
    EXPECT_TRUE(set.HasCapturedComponents());
}

TEST_F(GeomSetTest, UnderTheConnectorRuleAPartHitAddsTheEntitysModifyingFeature) {
    // The type has to change before the set is built. With it, a face hit on 1000 yields a parent,
    // whereas the hits on the same part in the test above yield none.
    list->GetTheory(1000).SetType(bdo_TYPE_ROOT_ASSEMBLY);
    Hits h;
    h.Add(h.f, p.part->GetFace(1), 1000);
    Set set(list, nullptr, nullptr, &h.f, nullptr, nullptr, "C", SPLIT_VOLATILE, MERGE_VOLATILE, 0, rgnF_NameMap());
    ASSERT_EQ(set.NmrParentIDs(), 1);
    // The parent is the feature that modified the face and not an instance, which is why the
    // instance set below stays empty.
    EXPECT_EQ(set.GetNthParentID(1), static_cast<unsigned>(p.part->GetFace(1)->GetModOpId()));
    EXPECT_TRUE(set.InstanceSet().IsEmpty());
}

TEST_F(GeomSetTest, ANamesMapIsKeptOnlyWhenItNamesEveryFaceOrEveryEdge) {
    struct Case {
        const char* what;
        int faces, edges;
        rgnF_NameMap names;
        bool kept;
    };
    // The size of the map is compared with the number of faces and with the number of edges. Two
    // names fit two faces or two edges; one name fits neither two faces nor three edges; two names
    // do not fit a lone edge.
    const Case cases[] = {
        {"one name per face", 2, 1, Names({{0, "A"}, {1, "B"}}), true},
        {"one name per edge", 0, 2, Names({{0, "A"}, {1, "B"}}), true},
        {"neither count", 2, 3, Names({{0, "A"}}), false},
        {"faces absent, face-sized", 0, 1, Names({{0, "A"}, {1, "B"}}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Hits h;
        // Entities are fetched from 1 upwards, hence the inclusive upper bound, while the keys of
        // the name map start at 0.
        for (int i = 1; i <= c.faces; ++i) h.Add(h.f, p.part->GetFace(i), 1000);
        for (int i = 1; i <= c.edges; ++i) h.Add(h.e, p.part->GetCoedge(i), 1000);
        Set set(list, nullptr, &h.e, &h.f, nullptr, nullptr, "N", SPLIT_VOLATILE, MERGE_VOLATILE, 0, c.names);
        // The map is kept whole or dropped whole: one name offered for two faces and three edges
        // leaves 0 names, not 1.
        EXPECT_EQ(set.ReinforcementNames().Size(), c.kept ? c.names.Size() : 0);
    }
}

TEST_F(GeomSetTest, ComponentsGiveNoFlagsNoNameAndTheEdgeFlagAsked) {
    cow_List<gml_InstanceGC> components{gml_InstanceGC(p.part->GetFace(1), 1000),
                                         gml_InstanceGC(p.part->GetCoedge(2), 1000),
                                         gml_InstanceGC(p.moved->GetVertex(1), p.movedId)};
    // The true after the merge rule is the edge flag that UseLowerDim reports below. The final
    // false asks for ordinary descriptors; the second set passes true there and gets the ones for
    // hidden entities.
    Set set(list, components, SPLIT_VOLATILE, MERGE_VOLATILE, true, 0, rgnF_NameMap(), false);
    EXPECT_EQ(set.GetName(), "");
    EXPECT_EQ(set.NumFaces(), 1);
    ASSERT_EQ(set.NumEdges(), 1);
    EXPECT_TRUE(set.Edge(0)->UseLowerDim());
    // The exact dynamic type is compared, so an ignored-edge descriptor would not pass as an
    // ordinary one.
    EXPECT_EQ(set.Edge(0)->DynTypeId(), geu_EdgeDescriptor::TypeId());
    EXPECT_EQ(set.NumVertices(), 1);
    for (auto kind : {rgnF_GeomSet::VERTICES, rgnF_GeomSet::EDGES, rgnF_GeomSet::FACES}) {
        EXPECT_TRUE(set.ExclusionFlags(kind).empty());
        // Asking for a single flag must work even though the list is empty: the answer is 0, not a
        // read past the end.
        EXPECT_EQ(set.ExclusionFlag(kind, 0), 0);
    }
    EXPECT_FALSE(set.HasLowerDimensionExclusionData());
    // The face and the edge precede the vertex in the list, but both lie on the part and give no
    // parent, so the moved instance comes first.
    EXPECT_EQ(set.GetNthParentID(1), p.movedId);

    // Softened entities: only coedges and vertices, as the descriptors of hidden entities.
    Set ignored(list, components, SPLIT_VOLATILE, MERGE_VOLATILE, false, 0, Names({{0, "A"}}), true);
    // The same three components go in as before, but the face is left out and only the edge and
    // the vertex remain.
    EXPECT_EQ(ignored.NumFaces(), 0);
    ASSERT_EQ(ignored.NumEdges(), 1);
    ASSERT_EQ(ignored.NumVertices(), 1);
    EXPECT_EQ(ignored.Edge(0)->DynTypeId(), geu_IgnoredEdgeDscr::TypeId());
    EXPECT_EQ(ignored.Vertex(0)->DynTypeId(), geu_IgnoredVtxDscr::TypeId());
    // One name would match the one edge by the counting rule, yet a set of hidden entities keeps
    // no names at all.
    EXPECT_TRUE(ignored.ReinforcementNames().IsEmpty());
}

TEST_F(GeomSetTest, QueriesFollowTheMembers) {
    struct Case {
        const char* what;
        int vertices, edges, faces, refPoints;
        bool cell, reinforcement, bodySetFlag;
        // The expected value is not simply the highest dimension present: a face alone gives 2, an
        // edge with a cell 5, a vertex with an edge 12, and a reference point 8 whether or not a
        // vertex is with it.
        int dim;
        // A vertex beside a reference point still makes a point set but no longer a reference
        // point set, which needs reference points alone.
        bool pointSet, refPointSet, bodySet;
        int entities;
    };
    const Case cases[] = {
        {"one reference point", 0, 0, 0, 1, false, false, true, 8, true, true, true, 1},
        {"an edge and a cell", 0, 1, 0, 0, true, false, true, 5, false, false, true, 2},
        {"a vertex and an edge", 1, 1, 0, 0, false, false, true, 12, false, false, true, 2},
        {"a vertex and a reference point", 1, 0, 0, 1, false, false, true, 8, true, false, true, 2},
        {"reinforcement without body flag", 0, 0, 1, 0, false, true, false, 2, false, false, true, 1},
        {"no body flag", 0, 0, 1, 0, false, false, false, 2, false, false, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Hits h;
        for (int i = 1; i <= c.vertices; ++i) h.Add(h.v, p.part->GetVertex(i), 1000);
        for (int i = 1; i <= c.edges; ++i) h.Add(h.e, p.part->GetCoedge(i), 1000);
        for (int i = 1; i <= c.faces; ++i) h.Add(h.f, p.part->GetFace(i), 1000);
        // There is no cell entity on the sheet to pass to Add, so the record is made directly with
        // the CELL kind and handed over to the hits.
        if (c.cell) h.Own(h.c, new brp_HitRecord(brp_HitRecord::CELL, 1000, 1, 1, 116));
        for (int i = 0; i < c.refPoints; ++i) h.AddRefPoint(50 + i, 1000);
        Set set(list, &h.v, &h.e, &h.f, &h.c, &h.r, "Q", SPLIT_VOLATILE, MERGE_VOLATILE, 0, rgnF_NameMap());
        // Neither flag is a constructor argument, so both have to be set before the queries below.
        set.SetReinforcement(c.reinforcement);
        set.SetIsBodySet(c.bodySetFlag);
        EXPECT_EQ(set.Dim(), c.dim);
        EXPECT_EQ(set.IsPointSet(), c.pointSet);
        EXPECT_EQ(set.IsRefPointSet(), c.refPointSet);
        // The last two rows differ only in the reinforcement flag: with the body flag off,
        // reinforcement alone is enough to make the answer true.
        EXPECT_EQ(set.IsBodySet(), c.bodySet);
        // Members of every kind are added up, so an edge and a cell count as 2.
        EXPECT_EQ(set.NumberOfEntities(), c.entities);
        EXPECT_TRUE(set.IsContinuumRegion());
        EXPECT_TRUE(set.IsGeomElemSet());
        EXPECT_EQ(set.IdMapSuffix(), "!!Set!!");
    }
}

TEST_F(GeomSetTest, InstanceIdsAreDistinctAndAscending) {
    Hits h;
    h.Add(h.f, p.lockable->GetFace(1), p.lockableId);
    h.Add(h.f, p.part->GetFace(1), 1000);
    h.Add(h.f, p.moved->GetFace(2), p.movedId);
    h.Add(h.e, p.lockable->GetCoedge(1), p.lockableId);
    h.AddRefPoint(3, static_cast<int>(p.movedId));
    Set set(list, nullptr, &h.e, &h.f, nullptr, &h.r, "I", SPLIT_VOLATILE, MERGE_VOLATILE, 0, rgnF_NameMap());
    const cow_List<int> ids = set.InstanceIds();
    // Five picks fall on three owners: the lockable instance and the moved instance are each hit
    // twice, through different kinds of entity, and are listed once.
    ASSERT_EQ(ids.Size(), 3);
    // Taking the smaller and the larger id avoids relying on which of the two instances was
    // created first. Both are expected to lie below the part's 1000.
    EXPECT_EQ(ids[0], static_cast<int>(std::min(p.movedId, p.lockableId)));
    EXPECT_EQ(ids[1], static_cast<int>(std::max(p.movedId, p.lockableId)));
    EXPECT_EQ(ids[2], 1000);
}

TEST_F(GeomSetTest, AttachmentQueriesAreFalseWhenNoEdgeIsFound) {
    Hits h;
    h.Add(h.e, p.moved->GetCoedge(1), p.movedId);
    Set set(list, nullptr, &h.e, nullptr, nullptr, nullptr, "W", SPLIT_VOLATILE, MERGE_VOLATILE, 0, rgnF_NameMap());
    // The model is removed only after the set exists, so the set holds an edge descriptor that can
    // no longer be resolved. Each query below must then answer false instead of using a missing
    // edge.
    list->GetEvaluatedRep().SetGeom(p.movedId, nullptr);   // the edge's instance has no model now
    EXPECT_FALSE(set.IsNonMeshableWires());
    EXPECT_FALSE(set.IsNonMeshableWiresOrAttachmentLines());
    EXPECT_FALSE(set.IsAttachmentPoints());
    EXPECT_FALSE(set.IsAttachmentLines());
    EXPECT_FALSE(set.IsAttachments());
}

TEST_F(GeomSetTest, CopiesAreDeepAndAssignmentKeepsTheTargetsIdentity) {
    Hits h;
    h.Add(h.f, p.part->GetFace(1), 1000, true);
    h.Add(h.e, p.part->GetCoedge(1), 1000);
    Set set(list, nullptr, &h.e, &h.f, nullptr, nullptr, "S", SPLIT_VOLATILE, MERGE_VOLATILE, 0, Names({{0, "R"}}));
    set.SetIsMapped(true);

    // Copy returns an owned pointer that needs the cast back to the set type, so it goes straight
    // into a unique_ptr.
    std::unique_ptr<rgnF_GeomSet> copy(static_cast<rgnF_GeomSet*>(set.Copy()));
    EXPECT_EQ(copy->GeomSetUid(), set.GeomSetUid());
    EXPECT_EQ(copy->OwnUid(), set.OwnUid());
    // The copy shares the uid of the set itself, but each of its eleven collections gets a uid of
    // its own. If those were shared, the two sets would refer to the same stored lists.
    for (int i = 0; i < 11; ++i) EXPECT_NE(copy->CollectionUid(i), set.CollectionUid(i)) << i;
    ASSERT_EQ(copy->NumFaces(), 1);
    // The descriptor is a separate object that names the same entity, so changing or freeing one
    // set's descriptor leaves the other's alone.
    EXPECT_NE(copy->Face(0), set.Face(0));
    EXPECT_EQ(copy->Face(0)->EntityId().first, set.Face(0)->EntityId().first);
    EXPECT_EQ(copy->ExclusionFlags(rgnF_GeomSet::FACES), (std::vector<int>{1}));
    EXPECT_TRUE(copy->IsMapped());
    EXPECT_EQ(copy->ReinforcementNames().Size(), 1);
    EXPECT_FALSE(copy->HasCapturedComponents());

    Set target(list, nullptr, nullptr, nullptr, nullptr, nullptr, "T", SPLIT_VOLATILE, MERGE_VOLATILE, 0,
               rgnF_NameMap());
    // The uids are noted before the assignment because they must survive it. Assignment brings
    // over the members and the name but leaves the target with its own set uid and its own
    // collections, whereas Copy takes over the set uid.
    const cls_Uid own = target.GeomSetUid();
    const cls_Uid firstList = target.CollectionUid(0);
    target = set;
    EXPECT_EQ(target.GeomSetUid(), own);
    EXPECT_EQ(target.CollectionUid(0), firstList);
    EXPECT_EQ(target.NumFaces(), 1);
    EXPECT_NE(target.Face(0), set.Face(0));
    EXPECT_EQ(target.GetName(), "S");
    EXPECT_FALSE(target.IsRegenerating());
}

TEST_F(GeomSetTest, TheRecordKeepsDescriptorsFlagsAndNames) {
    Hits h;
    h.Add(h.f, p.part->GetFace(1), 1000, true);
    h.Add(h.f, p.moved->GetFace(2), p.movedId);
    h.Add(h.e, p.part->GetCoedge(3), 1000);
    h.Add(h.v, p.part->GetVertex(2), 1000, true);
    h.AddRefPoint(77, static_cast<int>(p.movedId));
    rgnF_NameMap names = Names({{0, "A"}});
    // The second key holds two names, so the stored sizes and values differ in length: sizes 1 and
    // 2 go with the values A, B, C. The map has two keys for two faces and is therefore kept.
    names.Insert(1, cow_List<cow_String>{cow_String("B"), cow_String("C")});
    Set set(list, &h.v, &h.e, &h.f, nullptr, &h.r, "Stored", SPLIT_COPY, MERGE_EXPAND, 0, names);
    // Nulling empties the slot without closing the gap. The face count stays 2 and the flags 1, 0
    // still line up with the faces after the read.
    set.NullFace(1);
    set.SetIsMapped(true);

    std::unique_ptr<rgnF_GeomSet> back = RoundTrip(set, "record");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetName(), "Stored");
    EXPECT_EQ(back->GeomSetUid(), set.GeomSetUid());
    EXPECT_EQ(back->HowToSplit(), SPLIT_COPY);
    EXPECT_EQ(back->HowToMerge(), MERGE_EXPAND);
    EXPECT_TRUE(back->IsMapped());
    ASSERT_EQ(back->NumFaces(), 2);
    EXPECT_NE(back->Face(0), nullptr);
    EXPECT_EQ(back->Face(1), nullptr);   // a null slot reads back null
    ASSERT_EQ(back->NumEdges(), 1);
    EXPECT_EQ(back->Edge(0)->EntityId().first, set.Edge(0)->EntityId().first);
    ASSERT_EQ(back->NumVertices(), 1);
    ASSERT_EQ(back->NumRefPoints(), 1);
    EXPECT_EQ(back->RefPoint(0)->FeatureId(), 77u);
    EXPECT_TRUE(back->InstanceSet().Test(static_cast<int>(p.movedId)));
    EXPECT_EQ(back->ExclusionFlags(rgnF_GeomSet::FACES), (std::vector<int>{1, 0}));
    EXPECT_EQ(back->ExclusionFlags(rgnF_GeomSet::VERTICES), (std::vector<int>{1}));
    ASSERT_EQ(back->ReinforcementNames().Size(), 2);
    EXPECT_EQ(*back->ReinforcementNames().ConstGet(1), (cow_List<cow_String>{cow_String("B"), cow_String("C")}));
    EXPECT_FALSE(back->HasCapturedComponents());

    // A set built from components stores empty exclusion lists.
    Set plain(list, cow_List<gml_InstanceGC>{gml_InstanceGC(p.part->GetFace(1), 1000)}, SPLIT_VOLATILE,
              MERGE_VOLATILE, false, 0, rgnF_NameMap(), false);
    std::unique_ptr<rgnF_GeomSet> plainBack = RoundTrip(plain, "plain");
    ASSERT_NE(plainBack, nullptr);
    // The empty list must come back empty and not be filled with a 0 for the one face.
    EXPECT_TRUE(plainBack->ExclusionFlags(rgnF_GeomSet::FACES).empty());
    EXPECT_EQ(plainBack->NumFaces(), 1);
}

TEST_F(GeomSetTest, TheMetadataDeclaresValueSizesBeforeValues) {
    const cls_ClassMetadata* md = cls_MetadataRegistrar::ClassRegistrar().Find(rgnF_GeomSet::TypeId());
    ASSERT_NE(md, nullptr);
    std::vector<std::string> names;
    for (const cls_AttributeInfo& a : md->Attributes()) names.push_back(a.handle.Name());
    // The exact count is asserted first because the checks below index up to 14.
    ASSERT_EQ(names.size(), 15u);
    EXPECT_EQ(names[12], "_reinfNamesKeys");
    // A size says how many of the flat values belong to a key, so the reader needs the sizes at
    // hand before it can split the values.
    EXPECT_EQ(names[13], "_reinfNamesValSizes");
    EXPECT_EQ(names[14], "_reinfNamesValues");
}

TEST_F(GeomSetTest, ValueSizesAskingForMoreNamesThanStoredFailTheRead) {
    Hits h;
    h.Add(h.f, p.part->GetFace(1), 1000);
    Set set(list, nullptr, nullptr, &h.f, nullptr, nullptr, "Bad", SPLIT_VOLATILE, MERGE_VOLATILE, 0,
            Names({{0, "A"}}));
    const std::string path = Path("sizes");
    bas_Mdb::Create(path)->Save("s", set);
    {
        // The inner block closes this handle before the file is opened again for the load.
        auto mdb = bas_Mdb::Open(path);
        // Collection 10 is the list of value sizes, stored as a record of its own under its own
        // uid.
        std::shared_ptr<const cls_Record> stored = mdb->Store().Fetch(set.CollectionUid(10).Value());
        ASSERT_NE(stored, nullptr);
        cls_Record sizes = *stored;
        // The one key now claims 3 names while only "A" is stored, so the read would run past the
        // end of the values if it trusted the size.
        sizes.Set(cls_ItemsField, cls_Value::MakeList({cls_Value::MakeInt(3)}));
        // Uid, type and version stay as they were, so the altered record takes the place of the
        // stored one.
        mdb->Store().PutEncoded(sizes.uid, sizes.typeId, sizes.version, sizes.Encode());
    }
    EXPECT_THROW(std::unique_ptr<rgnF_GeomSet>(bas_Mdb::Open(path)->LoadRoot<rgnF_GeomSet>("s")),
                 nex_AssertException);
}

TEST_F(GeomSetTest, AnUnknownRuleNameFailsTheRead) {
    Hits h;
    h.Add(h.f, p.part->GetFace(1), 1000);
    Set set(list, nullptr, nullptr, &h.f, nullptr, nullptr, "Bad", SPLIT_VOLATILE, MERGE_VOLATILE, 0, rgnF_NameMap());
    const std::string path = Path("rule");
    bas_Mdb::Create(path)->Save("s", set);
    {
        auto mdb = bas_Mdb::Open(path);
        // The split rule sits in the set's own record, so this one is fetched by the set's uid and
        // not by that of a collection.
        std::shared_ptr<const cls_Record> stored = mdb->Store().Fetch(set.GeomSetUid().Value());
        ASSERT_NE(stored, nullptr);
        cls_Record record = *stored;
        // Rules are stored by name as text, so a name outside the enumeration can only be caught
        // while reading.
        record.Set("_how_to_split", cls_Value::MakeText("SPLIT_SIDEWAYS"));
        mdb->Store().PutEncoded(record.uid, record.typeId, record.version, record.Encode());
    }
    try {
        std::unique_ptr<rgnF_GeomSet>(bas_Mdb::Open(path)->LoadRoot<rgnF_GeomSet>("s"));
        // Reaching this line means that nothing was thrown. The try block stands in for
        // EXPECT_THROW because the message is checked too, and it must quote the rejected name.
        ADD_FAILURE() << "read an unknown rule";
    } catch (const omu_ValueErrorException& e) {
        EXPECT_NE(std::string(e.what()).find("str not allowed: SPLIT_SIDEWAYS"), std::string::npos) << e.what();
    }
}

}  // namespace

}  // namespace CAE_TEST_FILE
