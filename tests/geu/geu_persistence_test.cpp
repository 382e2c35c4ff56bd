// The stored schema of the descriptor module and round trips through a model database file.
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "app/bas/bas_Mdb.h"
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_MetadataRegistrar.h"
#include "app/cls/cls_Record.h"
#include "app/dbm/dbm_DatabaseException.h"
#include "app/typ/typ_ArchCompTable.h"
#include "cae/impl/CAE_Module.h"
#include "geu/impl/geu_Arrays.h"
#include "geu/impl/geu_CurvDescriptor.h"
#include "geu/impl/geu_DotDescriptor.h"
#include "geu/impl/geu_FeatureDescriptor.h"
#include "geu/impl/geu_IgnoredVtxDscr.h"
#include "geu/impl/geu_SurfDescriptor.h"
#include "geu/impl/geu_VtxDescriptor.h"
#include "geu_bodies.h"
#include "geu_test_support.h"
#include "gml/impl/gml_CellGI.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"

namespace CAE_TEST_FILE {

namespace {

using namespace geu_test;

// Checks how descriptors are stored: the registered types and attributes, round trips through a
// database file, and the reading of records altered by hand. Type ids carry 813 in the upper 16
// bits and the class number in the lower, so Id(5) is 53280773. The fixture starts the module
// before each test, and stops it and deletes the files afterwards. Tests save an object as a root,
// open the file again and compare field by field. Damage tests call Alter between saving and
// loading, finding the record by its uid or through RefOf.
constexpr std::uint32_t Id(int n) { return 813u * 65536u + static_cast<std::uint32_t>(n); }

bool SameId(const cax_PersId& a, const cax_PersId& b) { return a.first == b.first && a.second == b.second; }
// Exact comparison without a tolerance, since storing must not change a coordinate. The persistent
// id of the point has to survive too.
bool SamePoint(const gsl_Point& a, const gsl_Point& b) {
    return a.X() == b.X() && a.Y() == b.Y() && a.Z() == b.Z() && a.PersistentId() == b.PersistentId();
}

// The uid is part of the comparison: an object read back keeps its identity, whereas a copy gets a
// new one. UsePoint() is left out, so a test that cares about the route checks it separately.
void ExpectSameBase(const geu_GeomDescriptor& a, const geu_GeomDescriptor& b) {
    EXPECT_EQ(a.DynTypeId(), b.DynTypeId());
    EXPECT_EQ(a.PartInst(), b.PartInst());
    EXPECT_EQ(a.ModelPid(), b.ModelPid());
    EXPECT_TRUE(SameId(a.ParentId(), b.ParentId()));
    EXPECT_TRUE(SameId(a.EntityId(), b.EntityId()));
    EXPECT_EQ(a.IsVirtualComp(), b.IsVirtualComp());
    EXPECT_TRUE(SamePoint(a.Point(), b.Point()));
    EXPECT_EQ(a.UseLowerDim(), b.UseLowerDim());
    EXPECT_EQ(a.AcisVersion(), b.AcisVersion());
    EXPECT_EQ(a.Uid(), b.Uid());
}

void ExpectSameIds(const geu_IdList* a, const geu_IdList* b) {
    // Null must match null. Once that holds, testing one pointer is enough for both.
    ASSERT_EQ(a == nullptr, b == nullptr);
    if (!a) return;
    ASSERT_EQ(a->Size(), b->Size());
    for (int i = 0; i < a->Size(); ++i) EXPECT_TRUE(SameId((*a)[i], (*b)[i])) << i;
}

void ExpectSamePoints(const geu_PointList* a, const geu_PointList* b) {
    ASSERT_EQ(a == nullptr, b == nullptr);
    if (!a) return;
    // The sizes have to agree before the loop, which indexes both lists with one counter.
    ASSERT_EQ(a->Count(), b->Count());
    for (std::size_t i = 0; i < a->Count(); ++i) EXPECT_TRUE(SamePoint(a->Items()[i], b->Items()[i])) << i;
}

// Each class level has a uid of its own, so besides the base uid those of the curve and edge
// levels are compared.
void ExpectSameEdge(const geu_EdgeDescriptor& a, const geu_EdgeDescriptor& b) {
    ExpectSameBase(a, b);
    EXPECT_TRUE(SameId(a.Vert1Id(), b.Vert1Id()));
    EXPECT_TRUE(SameId(a.Vert2Id(), b.Vert2Id()));
    EXPECT_TRUE(SamePoint(a.Vert1Point(), b.Vert1Point()));
    EXPECT_TRUE(SamePoint(a.Vert2Point(), b.Vert2Point()));
    EXPECT_EQ(a.FlipCurveSense(), b.FlipCurveSense());
    EXPECT_EQ(a.CurvUid(), b.CurvUid());
    EXPECT_EQ(a.EdgeUid(), b.EdgeUid());
}

class GeuStore : public ::testing::Test {
protected:
    // The counter lives in the fixture so that TearDown stops the module with the same one that
    // started it.
    void SetUp() override { geu_initialize(m_Counter); }
    void TearDown() override {
        geu_finalize(m_Counter);
        for (const std::string& p : m_Paths) std::filesystem::remove(p);
    }
    std::string Path(const std::string& stem) {
        // The process id keeps test processes that run at the same time out of each other's files.
        // A leftover file of the same name is removed first, and the path is noted for TearDown.
        const std::string p = ::testing::TempDir() + "cae_geu_" + std::to_string(::getpid()) + "_" + stem + ".mdb";
        std::filesystem::remove(p);
        m_Paths.push_back(p);
        return p;
    }
    // Saves the object as root "d" and reads it back.
    template <class T>
    std::unique_ptr<T> RoundTrip(const T& object, const std::string& stem) {
        const std::string path = Path(stem);
        bas_Mdb::Create(path)->Save("d", object);
        // The file is opened afresh for the read, so the result comes from what was stored. The
        // caller owns the returned object.
        return std::unique_ptr<T>(bas_Mdb::Open(path)->LoadRoot<T>("d"));
    }
    // The stored record of a uid.
    static cls_Record Stored(const std::string& path, std::uint64_t uid) {
        auto rec = bas_Mdb::Open(path)->Store().Fetch(uid);
        // A uid without a record throws, which fails the test at once instead of dereferencing an
        // empty result.
        if (!rec) throw std::runtime_error("no record " + std::to_string(uid));
        return *rec;
    }
    static std::uint64_t RefOf(const cls_Record& r, const char* field) {
        const cls_Value* v = r.Find(field);
        // A missing field and a value that is not a reference both give 0, so a caller can test
        // for "no reference" with one comparison.
        return (v && v->GetKind() == cls_Value::Ref) ? v->GetRef().oid : 0;
    }
    // Rewrites a stored record.
    static void Alter(const std::string& path, std::uint64_t uid, const std::function<void(cls_Record&)>& change) {
        cls_Record r = Stored(path, uid);
        change(r);
        // The record goes back under its own uid, so references from other records still reach it.
        // The version is taken after the change, which lets a test turn the record into an older
        // one.
        bas_Mdb::Open(path)->Store().PutEncoded(r.uid, r.typeId, r.version, r.Encode());
    }
    int m_Counter = 0;
    std::vector<std::string> m_Paths;
};

TEST_F(GeuStore, TypeTableAndSchemas) {
    struct Row {
        int n;
        const char* name;
        std::uint32_t base;
    };
    // The base column gives the chain of levels an object is stored in. For example, class 19
    // leads to 4, then 8, then 5, whose base is 1.
    const Row rows[] = {
        {1, "geu_CellDescriptor", Id(5)},       {2, "geu_FaceDescriptor", Id(6)},
        {3, "geu_EdgeDescriptor", Id(7)},       {4, "geu_VtxDescriptor", Id(8)},
        {5, "geu_GeomDescriptor", 1},           {6, "geu_SurfDescriptor", Id(5)},
        {7, "geu_CurvDescriptor", Id(5)},       {8, "geu_DotDescriptor", Id(5)},
        {9, "dummy", 1},                        {12, "dummy", 1},
        {13, "geu_FeatureDescriptor", 1},       {14, "geu_ArrayEdgeDescriptor", 1},
        {15, "geu_ArrayFaceDescriptor", 1},     {16, "geu_ArrayCellDescriptor", 1},
        {17, "geu_IgnoredEdgeDscr", Id(3)},     {18, "geu_ArrayIgnoredEdgeDscr", 1},
        {19, "geu_IgnoredVtxDscr", Id(4)},
    };
    const cls_ClassRegistrar& reg = cls_MetadataRegistrar::ClassRegistrar();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_NE(typ_ArchCompTable::ClassName(Id(r.n)), nullptr);
        EXPECT_STREQ(typ_ArchCompTable::ClassName(Id(r.n)), r.name);
        EXPECT_EQ(typ_ArchCompTable::BaseTypeId(Id(r.n)), r.base);
        EXPECT_EQ(typ_ArchCompTable::FindEntry(Id(r.n))->kind, 7);
        // The two dummy rows, 9 and 12, are checked in the type table only; no class metadata is
        // looked up for them.
        if (r.n >= 9 && r.n <= 12) continue;
        const cls_ClassMetadata* md = reg.Find(Id(r.n));
        ASSERT_NE(md, nullptr);
        EXPECT_EQ(md->Name(), r.name);
        EXPECT_EQ(md->BaseTypeId(), r.base);
        // Versions belong to the single class, so one object can mix them: a geu_IgnoredVtxDscr is
        // stored with level 19 at version 1135, levels 4 and 8 at 800 and level 5 at 819.
        const std::uint32_t version = r.n == 5 ? 819u : (r.n == 17 || r.n == 19) ? 1135u : 800u;
        EXPECT_EQ(md->Version(), version);
    }
    // The table must end at 19. A new class makes this line fail and needs a row above.
    EXPECT_EQ(typ_ArchCompTable::FindEntry(Id(20)), nullptr);

    // Attributes: (class, position, name, kind, argument, collection).
    struct Attr {
        int n;
        // The expected index of the attribute's handle. The array classes have -1 here, so their
        // rows need another way to the right entry, chosen in the loop below.
        int pos;
        const char* name;
        int kind;
        unsigned argument;
        int collection;
    };
    // These are the type arguments of the rows of kind 15; the rows of other kinds have 1.
    const unsigned point = 0x030A0001u, list = 0x00230001u;
    const Attr attrs[] = {
        {5, 0, "_part_inst", 7, 1, 0},          {5, 1, "_gm_pid", 7, 1, 0},
        {5, 2, "_parent_id_pers_id", 5, 1, 0},  {5, 3, "_parent_id_feature_id", 5, 1, 0},
        {5, 4, "_entity_id_pers_id", 5, 1, 0},  {5, 5, "_entity_id_feature_id", 5, 1, 0},
        {5, 6, "_point", 15, point, 0},         {5, 7, "_isVirtualComp", 13, 1, 0},
        {5, 8, "_useLowerDim", 13, 1, 0},       {5, 9, "_acisVersion", 5, 1, 0},
        {3, 0, "_vert1_gt_pers_id", 5, 1, 0},   {3, 3, "_vert2_gt_feature_id", 5, 1, 0},
        {3, 4, "_vert1Point", 15, point, 0},    {3, 6, "_flipCurveSense", 13, 1, 0},
        {2, 0, "_num_edges", 5, 1, 0},          {2, 1, "_bounding_edges_gt_pers_id", 15, list, 54},
        {2, 6, "_vert2_gt_feature_id", 15, list, 54}, {2, 7, "_edgePoints", 15, list, 1},
        {2, 9, "_vert2Points", 15, list, 1},    {1, 0, "_num_faces", 5, 1, 0},
        {1, 2, "_faces_gt_feature_id", 15, list, 54}, {1, 3, "_facePoints", 15, list, 1},
        {13, 0, "_ids", 15, list, 54},          {14, -1, "growthRatio_", 10, 1, 0},
        {18, -1, "data_", 15, list, 1},
    };
    // The attribute table is only a sample, so the totals catch an attribute added or lost
    // elsewhere. A face has ten: the edge count, six id lists and three point lists. The classes
    // with 0 add no attributes of their own to their base.
    const std::pair<int, std::size_t> counts[] = {{5, 10}, {3, 7}, {2, 10}, {1, 4}, {13, 1}, {14, 2}, {15, 2},
                                                  {16, 2}, {18, 2}, {4, 0}, {6, 0}, {7, 0}, {8, 0}, {17, 0}, {19, 0}};
    for (const auto& [n, count] : counts) EXPECT_EQ(reg.Find(Id(n))->Attributes().size(), count) << n;
    for (const Attr& a : attrs) {
        SCOPED_TRACE(a.name);
        const auto& all = reg.Find(Id(a.n))->Attributes();
        // For the rows with -1 the name decides: "growthRatio_" starts with g and is entry 0,
        // "data_" is entry 1. The handle itself must still report -1.
        const int at = a.pos < 0 ? (a.name[0] == 'g' ? 0 : 1) : a.pos;
        ASSERT_LT(static_cast<std::size_t>(at), all.size());
        const cls_AttributeInfo& info = all[static_cast<std::size_t>(at)];
        EXPECT_EQ(info.handle.Name(), a.name);
        EXPECT_EQ(info.handle.Index(), a.pos);
        EXPECT_EQ(info.type, a.kind);
        EXPECT_EQ(info.typeArgument, a.argument);
        EXPECT_EQ(info.collection, a.collection);
    }
}

TEST_F(GeuStore, EveryDescriptorRoundTrips) {
    auto m = Block();
    ASSERT_TRUE(m);
    gml_FaceGI* top = Face(*m, gsl_Point(5, 5, 10));
    gml_CoedgeGI* edge = Coedge(*m, gsl_Point(0, 0, 0), gsl_Point(10, 0, 0));
    gml_VertexGI* corner = Vertex(*m, gsl_Point(10, 0, 0));
    ASSERT_TRUE(top && edge && corner);

    geu_GeomDescriptor geom(top, 4);
    // A value chosen here, so that the comparison covers a version set by the caller.
    geom.SetAcisVersion(16000);
    ExpectSameBase(*RoundTrip(geom, "geom"), geom);
    const geu_CurvDescriptor curv(edge, 2);
    auto curvBack = RoundTrip(curv, "curv");
    ExpectSameBase(*curvBack, curv);
    // The base comparison does not see the uid of the curve level, so it is checked on its own.
    EXPECT_EQ(curvBack->CurvUid(), curv.CurvUid());
    const geu_SurfDescriptor surf(top, 3);
    EXPECT_EQ(RoundTrip(surf, "surf")->SurfUid(), surf.SurfUid());
    const geu_DotDescriptor dot(corner, 5u);
    ExpectSameBase(*RoundTrip(dot, "dot"), dot);

    // The two edge descriptors differ in their flags: this one has no lower dimension but a
    // flipped sense, and the ignored one below does use the lower dimension.
    geu_EdgeDescriptor e(edge, 7, false);
    e.SetFlipCurveSense(true);
    ExpectSameEdge(*RoundTrip(e, "edge"), e);
    geu_IgnoredEdgeDscr ie(edge, 8, true);
    auto ieBack = RoundTrip(ie, "iedge");
    ExpectSameEdge(*ieBack, ie);
    EXPECT_EQ(ieBack->IgnoredUid(), ie.IgnoredUid());

    const geu_VtxDescriptor v(corner, 6u);
    auto vBack = RoundTrip(v, "vtx");
    ExpectSameBase(*vBack, v);
    EXPECT_EQ(vBack->VtxUid(), v.VtxUid());
    // A vertex descriptor has three uids, for the base, the dot and the vertex level. The base one
    // is covered by ExpectSameBase, the other two here.
    EXPECT_EQ(vBack->DotUid(), v.DotUid());
    const geu_IgnoredVtxDscr iv(corner, 9u);
    auto ivBack = RoundTrip(iv, "ivtx");
    ExpectSameBase(*ivBack, iv);
    EXPECT_EQ(ivBack->IgnoredUid(), iv.IgnoredUid());

    const geu_FaceDescriptor f(top, 1, true);
    auto fBack = RoundTrip(f, "face");
    ExpectSameBase(*fBack, f);
    EXPECT_EQ(fBack->NumEdges(), 4);
    ExpectSameIds(fBack->BoundingEdgeIds(), f.BoundingEdgeIds());
    ExpectSameIds(fBack->Vert1Ids(), f.Vert1Ids());
    ExpectSameIds(fBack->Vert2Ids(), f.Vert2Ids());
    ExpectSamePoints(fBack->EdgePoints(), f.EdgePoints());
    ExpectSamePoints(fBack->Vert1Points(), f.Vert1Points());
    ExpectSamePoints(fBack->Vert2Points(), f.Vert2Points());
    EXPECT_EQ(fBack->FaceUid(), f.FaceUid());
    // The class's own equality comes last. When something differs, the separate checks above have
    // already named the list.
    EXPECT_EQ(*fBack, f);

    const geu_CellDescriptor c(m->GetCell(1), 2, true);
    auto cBack = RoundTrip(c, "cell");
    ExpectSameBase(*cBack, c);
    EXPECT_EQ(cBack->NumFaces(), 6);
    ExpectSameIds(cBack->FaceIds(), c.FaceIds());
    ExpectSamePoints(cBack->FacePoints(), c.FacePoints());
    // The descriptor read back works on the model in memory: what was stored is enough to find the
    // cell, with no further set-up after loading.
    EXPECT_EQ(cBack->FindCellUnique(m.get()), m->GetCell(1));

    const geu_FeatureDescriptor fd(4, 9);
    auto fdBack = RoundTrip(fd, "feature");
    EXPECT_EQ(*fdBack, fd);
    EXPECT_EQ(fdBack->Uid(), fd.Uid());
}

TEST_F(GeuStore, AFaceWithoutListsAndTheLevelsOfAVertex) {
    auto m = Block();
    gml_FaceGI* top = Face(*m, gsl_Point(5, 5, 10));
    const geu_FaceDescriptor f(top, 1, false);
    const std::string path = Path("bare");
    bas_Mdb::Create(path)->Save("d", f);
    // The face level is a record of its own, so it is fetched by the face uid and not by the base
    // uid.
    const cls_Record rec = Stored(path, f.FaceUid().Value());
    EXPECT_EQ(rec.typeId, Id(2));
    ASSERT_NE(rec.Find("_num_edges"), nullptr);
    EXPECT_EQ(rec.Find("_num_edges")->AsInt(), 0);
    for (const char* name : {"_bounding_edges_gt_pers_id", "_bounding_edges_gt_feature_id", "_vert1_gt_pers_id",
                             "_vert1_gt_feature_id", "_vert2_gt_pers_id", "_vert2_gt_feature_id", "_edgePoints",
                             "_vert1Points", "_vert2Points"}) {
        SCOPED_TRACE(name);
        const std::uint64_t list = RefOf(rec, name);
        // A list that is null in memory is still written, as a reference to an empty list record.
        // None of the nine references may be null.
        ASSERT_NE(list, 0u);
        const cls_Record l = Stored(path, list);
        EXPECT_EQ(l.typeId, cls_ListTypeId);
        ASSERT_NE(l.Find(cls_ItemsField), nullptr);
        EXPECT_TRUE(l.Find(cls_ItemsField)->Items().empty());
    }
    std::unique_ptr<geu_FaceDescriptor> back(bas_Mdb::Open(path)->LoadRoot<geu_FaceDescriptor>("d"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->NumEdges(), 0);
    // Reading turns the empty lists back into null pointers, so the descriptor ends up as it was
    // before the save.
    EXPECT_EQ(back->BoundingEdgeIds(), nullptr);
    EXPECT_EQ(back->Vert1Ids(), nullptr);
    EXPECT_EQ(back->Vert2Ids(), nullptr);
    EXPECT_EQ(back->EdgePoints(), nullptr);
    EXPECT_EQ(back->Vert1Points(), nullptr);
    EXPECT_EQ(back->Vert2Points(), nullptr);

    // A vertex descriptor: three levels, each under its own uid.
    const geu_VtxDescriptor v(Vertex(*m, gsl_Point(0, 0, 0)), 1u);
    const std::string vpath = Path("levels");
    bas_Mdb::Create(vpath)->Save("d", v);
    const cls_Record level1 = Stored(vpath, v.VtxUid().Value());
    EXPECT_EQ(level1.typeId, Id(4));
    // The derived record does not contain its base but refers to it through cls_BaseField.
    // Following that field walks from the vertex level through the dot level to the geometric
    // base.
    const cls_Record level2 = Stored(vpath, RefOf(level1, cls_BaseField));
    EXPECT_EQ(level2.typeId, Id(8));
    EXPECT_EQ(level2.uid, v.DotUid().Value());
    const cls_Record level3 = Stored(vpath, RefOf(level2, cls_BaseField));
    EXPECT_EQ(level3.typeId, Id(5));
    EXPECT_EQ(level3.uid, v.Uid().Value());
    EXPECT_EQ(level3.version, 819u);
    // The base level refers to nothing further, which ends the chain.
    EXPECT_EQ(RefOf(level3, cls_BaseField), 0u);

    // Written twice in one save, stored once.
    const std::string once = Path("once"), twice = Path("twice");
    bas_Mdb::Create(once)->Save("a", v);
    auto write = [&](const cls_WriteVisitor& w) { v.DBWrite(w); };
    // Two roots write the same object within one save. The second must refer to the records
    // already written for the three levels, or the file would hold more records than the one with
    // a single root.
    bas_Mdb::Create(twice)->Save({{"a", write}, {"b", write}});
    EXPECT_EQ(bas_Mdb::Open(twice)->Store().RecordCount(), bas_Mdb::Open(once)->Store().RecordCount());
}

TEST_F(GeuStore, ArraysWithNullEntriesAndTheirOwners) {
    auto m = Block();
    gml_CoedgeGI* edge = Coedge(*m, gsl_Point(0, 0, 0), gsl_Point(10, 0, 0));
    ASSERT_TRUE(edge);
    cls_Uid ownerArray, ownerData;
    // Copies of the uids made before the array gets them. The checks after the block compare
    // against these to show that the array left its owner's uids unchanged.
    const cls_Uid givenArray = ownerArray, givenData = ownerData;
    auto* ignored = new geu_IgnoredEdgeDscr(edge, 1, true);
    auto* plain = new geu_EdgeDescriptor(edge, 2, true);
    const std::string path = Path("array");
    {
        // Room for two entries and a growth factor of 3.0: the third append finds the array full
        // and raises the capacity to 2 * 3 = 6. The array does not delete its entries when the
        // block ends, so both descriptors can still be compared and deleted below.
        geu_ArrayEdgeDescriptor array(ownerArray, ownerData, 2, 3.0);
        array.append(ignored);
        array.append(nullptr);
        array.append(plain);   // grows by the factor
        EXPECT_EQ(array.capacity(), 6);
        bas_Mdb::Create(path)->Save("d", array);
    }
    EXPECT_EQ(ownerArray, givenArray);
    EXPECT_EQ(ownerData, givenData);

    const cls_Record rec = Stored(path, givenArray.Value());
    EXPECT_EQ(rec.typeId, Id(14));
    EXPECT_EQ(rec.Find("growthRatio_")->AsReal(), 3.0);
    const cls_Record data = Stored(path, RefOf(rec, "data_"));
    // The entries sit in a separate list record, stored under the second uid given to the array.
    EXPECT_EQ(data.uid, givenData.Value());
    const auto& items = data.Find(cls_ItemsField)->Items();
    ASSERT_EQ(items.size(), 3u);
    // A reference carries the actual class of its entry, 17 for the ignored edge. A null entry
    // keeps its place in the list and carries the element class, 3.
    EXPECT_EQ(items[0].GetRef().typeId, Id(17));
    EXPECT_TRUE(items[1].GetRef().IsNull());
    EXPECT_EQ(items[1].GetRef().typeId, Id(3));
    EXPECT_EQ(items[2].GetRef().typeId, Id(3));

    {
        const auto mdb = bas_Mdb::Open(path);
        std::unique_ptr<geu_ArrayEdgeDescriptor> back(
            static_cast<geu_ArrayEdgeDescriptor*>(mdb->LoadRoot("d", geu_ArrayEdgeDescriptor::TypeId())));
        ASSERT_TRUE(back);
        ASSERT_EQ(back->length(), 3);
        EXPECT_EQ(back->GrowthRatio(), 3.0);
        ASSERT_NE(back->at(0), nullptr);
        // The entry is built again as the derived class although the array is declared for plain
        // edge descriptors.
        EXPECT_EQ(back->at(0)->DynTypeId(), Id(17));
        ExpectSameEdge(*back->at(0), *ignored);
        EXPECT_EQ(back->at(1), nullptr);
        ExpectSameEdge(*back->at(2), *plain);
        // The array leaves its entries to the caller, so they are released here before it goes out
        // of scope.
        back->deleteAll();
    }
    delete ignored;
    delete plain;

    // An array of ignored-edge descriptors reads back too; a stored factor that cannot grow the
    // array reads as the default.
    geu_ArrayIgnoredEdgeDscr ignoredArray;
    ignoredArray.append(new geu_IgnoredEdgeDscr(edge, 3, true));
    const std::string ipath = Path("iarray");
    bas_Mdb::Create(ipath)->Save("d", ignoredArray);
    // Erasing the field leaves the reader without a factor, and the array must come back with 2.0,
    // as checked below.
    Alter(ipath, ignoredArray.Uid().Value(), [](cls_Record& r) { r.Erase("growthRatio_"); });
    std::unique_ptr<geu_ArrayIgnoredEdgeDscr> iback(bas_Mdb::Open(ipath)->LoadRoot<geu_ArrayIgnoredEdgeDscr>("d"));
    ASSERT_TRUE(iback);
    ASSERT_EQ(iback->length(), 1);
    ExpectSameEdge(*iback->at(0), *ignoredArray.at(0));
    EXPECT_EQ(iback->GrowthRatio(), 2.0);
    // The entries read back are new objects, separate from the originals, so both arrays have to
    // release their own.
    iback->deleteAll();
    ignoredArray.deleteAll();

    // Face and cell arrays.
    geu_ArrayFaceDescriptor faces;
    faces.append(new geu_FaceDescriptor(Face(*m, gsl_Point(5, 5, 10)), 1, true));
    std::unique_ptr<geu_ArrayFaceDescriptor> fback(RoundTrip(faces, "faces"));
    ASSERT_EQ(fback->length(), 1);
    // The dereference compares the descriptors themselves; comparing the pointers would always
    // fail, since the loaded entry is another object.
    EXPECT_EQ(*fback->at(0), *faces.at(0));
    fback->deleteAll();
    faces.deleteAll();
    geu_ArrayCellDescriptor cells;
    cells.append(new geu_CellDescriptor(m->GetCell(1), 1, true));
    std::unique_ptr<geu_ArrayCellDescriptor> cback(RoundTrip(cells, "cells"));
    ASSERT_EQ(cback->length(), 1);
    EXPECT_EQ(*cback->at(0), *cells.at(0));
    cback->deleteAll();
    cells.deleteAll();
}

TEST_F(GeuStore, OlderAndDamagedRecords) {
    auto m = Block();
    gml_VertexGI* corner = Vertex(*m, gsl_Point(0, 0, 0));
    const geu_VtxDescriptor v(corner, 1u);
    // Version 800: "_usePoint" in place of the kernel version, true or false alike.
    for (bool usePoint : {true, false}) {
        const std::string path = Path(usePoint ? "old_true" : "old_false");
        bas_Mdb::Create(path)->Save("d", v);
        // The record altered is that of the base level, found through Uid(), because
        // "_acisVersion" is an attribute of geu_GeomDescriptor. The vertex level above it stays
        // untouched.
        Alter(path, v.Uid().Value(), [&](cls_Record& r) {
            r.Erase("_acisVersion");
            r.Set("_usePoint", cls_Value::MakeBool(usePoint));
            r.version = 800;
        });
        std::unique_ptr<geu_VtxDescriptor> back(bas_Mdb::Open(path)->LoadRoot<geu_VtxDescriptor>("d"));
        ASSERT_TRUE(back);
        // For a version 800 record the reader supplies 16999 as the kernel version and chooses the
        // point route, even where "_usePoint" was stored as false.
        EXPECT_EQ(back->AcisVersion(), 16999);
        EXPECT_TRUE(back->UsePoint());
        EXPECT_TRUE(SameId(back->EntityId(), v.EntityId()));
    }
    // No kernel version at all: version 0, the point route.
    {
        const std::string path = Path("noversion");
        bas_Mdb::Create(path)->Save("d", v);
        // The version of the record is not lowered here, so this is a current record that merely
        // lacks the field, unlike the case above.
        Alter(path, v.Uid().Value(), [](cls_Record& r) { r.Erase("_acisVersion"); });
        std::unique_ptr<geu_VtxDescriptor> back(bas_Mdb::Open(path)->LoadRoot<geu_VtxDescriptor>("d"));
        EXPECT_EQ(back->AcisVersion(), 0);
        EXPECT_TRUE(back->UsePoint());
        // The descriptor is usable all the same: the recorded point leads to the corner.
        EXPECT_EQ(back->FindVertexUnique(m.get()), corner);
    }
    // A feature-id list shorter than its pers-id list ends the read.
    const geu_CellDescriptor c(m->GetCell(1), 1, true);
    {
        const std::string path = Path("shortlist");
        bas_Mdb::Create(path)->Save("d", c);
        // The list is a record of its own, so its uid has to be read from the cell record first.
        const std::uint64_t list = RefOf(Stored(path, c.CellUid().Value()), "_faces_gt_feature_id");
        Alter(path, list, [](cls_Record& r) {
            r.Find(cls_ItemsField)->Items().pop_back();
            // The stored count is lowered together with the entries. The list is then consistent
            // in itself, five entries and a count of 5, and only its mismatch with the six
            // pers-ids is left to be noticed.
            r.Set(cls_CountField, cls_Value::MakeUint(5));
        });
        // The unique_ptr takes the object should the load not throw, so a failing check does not
        // leak it.
        EXPECT_THROW(std::unique_ptr<geu_CellDescriptor>(bas_Mdb::Open(path)->LoadRoot<geu_CellDescriptor>("d")),
                     dbm_DatabaseException);
    }
    // Counts that disagree with the lists are refused when read.
    {
        const std::string path = Path("cellcount");
        bas_Mdb::Create(path)->Save("d", c);
        // The lists still hold six faces, so the count of 9 contradicts them.
        Alter(path, c.CellUid().Value(), [](cls_Record& r) { r.Set("_num_faces", cls_Value::MakeInt(9)); });
        EXPECT_THROW(std::unique_ptr<geu_CellDescriptor>(bas_Mdb::Open(path)->LoadRoot<geu_CellDescriptor>("d")),
                     dbm_DatabaseException);
    }
    const geu_FaceDescriptor f(Face(*m, gsl_Point(5, 5, 10)), 1, true);
    // The same disagreement from both sides: first the count is wrong and the lists are right,
    // then one list is short and the count is right.
    for (const char* what : {"count", "points"}) {
        SCOPED_TRACE(what);
        const std::string path = Path(std::string("face") + what);
        bas_Mdb::Create(path)->Save("d", f);
        if (std::string(what) == "count") {
            Alter(path, f.FaceUid().Value(), [](cls_Record& r) { r.Set("_num_edges", cls_Value::MakeInt(40)); });
        } else {
            const std::uint64_t list = RefOf(Stored(path, f.FaceUid().Value()), "_vert2Points");
            Alter(path, list, [](cls_Record& r) {
                r.Find(cls_ItemsField)->Items().pop_back();
                // As with the cell, entries and list count go down together, from 4 to 3, so the
                // conflict is with the edge count of the face and with the other lists.
                r.Set(cls_CountField, cls_Value::MakeUint(3));
            });
        }
        EXPECT_THROW(std::unique_ptr<geu_FaceDescriptor>(bas_Mdb::Open(path)->LoadRoot<geu_FaceDescriptor>("d")),
                     dbm_DatabaseException);
    }
}

TEST_F(GeuStore, ASecondStartOnlyCounts) {
    // Undoes the start made by SetUp, so that the first geu_initialize below really is a first
    // start.
    geu_finalize(m_Counter);   // the module counter back at 0
    ASSERT_EQ(m_Counter, 0);
    int counter = 0;
    geu_initialize(counter);
    EXPECT_EQ(counter, 1);
    // Read after the first start, as the figure that the second start must not change; a higher
    // one would mean the classes were registered twice.
    const std::size_t builders = omi_Singleton<cls_MetadataRegistrar>::Instance().BuilderCount();
    geu_initialize(counter);
    // The counter passed in stays at 1 for a repeated start, so it does not tell how many starts
    // there were.
    EXPECT_EQ(counter, 1);
    EXPECT_EQ(omi_Singleton<cls_MetadataRegistrar>::Instance().BuilderCount(), builders);
    geu_finalize(counter);
    // Two starts need two stops: the first stop leaves the counter at 1 and only the second brings
    // it to 0.
    EXPECT_EQ(counter, 1);
    geu_finalize(counter);
    EXPECT_EQ(counter, 0);
    // Starts the module again for the fixture, because TearDown will stop it once more with this
    // counter.
    geu_initialize(m_Counter);
}

}  // namespace

}  // namespace CAE_TEST_FILE
