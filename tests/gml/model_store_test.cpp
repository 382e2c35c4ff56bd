// Persistence of the geometric model and its interface objects: the stored schema, the round
// trip through a model-database file, the older stored versions, the reading milestones, the
// body blob callbacks, damaged bodies and precisions, interface-object records and the handles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "aci/impl/aci_caxBlob.h"
#include "aci/impl/aci_caxBody.h"
#include "aci/impl/aci_caxModOp.h"
#include "aci/impl/aci_caxModeling.h"
#include "app/aio/aio_Streams.h"
#include "app/bas/bas_Mdb.h"
#include "app/bdo/bdo_Theory.h"
#include "app/cls/cls_BlobReader.h"
#include "app/cls/cls_BlobWriter.h"
#include "app/cls/cls_MemoryRecordSource.h"
#include "app/cls/cls_MetadataRegistrar.h"
#include "app/cls/cls_ReadSession.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_Record.h"
#include "app/cls/cls_WriteSession.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/cmdC/cmdC_WIP.h"
#include "app/dbc/dbc_OldClassRegistrar.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/omu/omu_ValueErrorException.h"
#include "cae/impl/CAE_Module.h"
#include "gml/impl/gml_Blob.h"
#include "gml/impl/gml_CellGI.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GMAdo.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"
#include "gml_model_test_util.h"

namespace CAE_TEST_FILE {

namespace {

using Model = std::unique_ptr<gml_GeometricModel>;
// The order matters to the round-trip test, which fills one id list per kind in this order and
// later pairs `ids[k]` with `kKinds[k]`.
constexpr gml_CompType kKinds[] = {CELL_TYPE, FACE_TYPE, COEDGE_TYPE, VERTEX_TYPE};

// Gives null when the kernel made no body, so callers assert on the result before using it. The
// caller owns the new model: tests put it in a `Model` or hand it to a reference-counted handle,
// not both.
gml_GeometricModel* ModelOf(cax_BODY body, cax_BodyPrecision precision = PRECISE, int level = 2) {
    if (!body.body) return nullptr;
    return new gml_GeometricModel(&body, true, true, precision, level);
}

// Both halves must agree: {71, 8} and {71, 9} are different ids.
bool Same(const cax_PersId& a, const cax_PersId& b) { return a.first == b.first && a.second == b.second; }

int Count(const gml_GeometricModel& m, gml_CompType kind) { return m.GetComps(kind).length(); }

// The process id keeps test processes running side by side out of each other's files. Within one
// process the same name gives the same path, so tests remove the file before they create it.
std::string TempPath(const std::string& name) {
    return (std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid()) + ".mdb")).string();
}

// The records of one save, kept in memory; records may be changed before they are read.
class Records {
public:
    // Runs `write` against a fresh session and copies the records out by value, so they outlive
    // the session and can be edited without touching the object that was written.
    explicit Records(const std::function<void(const cls_WriteVisitor&)>& write) {
        cls_WriteSession session;
        {
            // The visitor lives in its own block, so it is gone before the roots and records are
            // collected from the session.
            cls_WriteVisitor v = session.RootVisitor("root");
            write(v);
        }
        // `at(0)` throws when the callback wrote no root, so a `Records` without a root is not
        // built.
        m_Root = session.Roots().at(0).ref.oid;
        for (const cls_Record* r : session.Records()) m_Records.push_back(*r);
    }
    // Gives the first record of the type, or null if the save made none. The pointer leads into
    // `m_Records`, so changes made through it are seen by later reads, and it is good for as long
    // as this object lives.
    cls_Record* OfType(std::uint32_t typeId) {
        for (cls_Record& r : m_Records)
            if (r.typeId == typeId) return &r;
        return nullptr;
    }
    // Looks the root up by uid, since its place among the session's records is not relied on. The
    // reference is writable: tests change the version or a field here and then read the model
    // back.
    cls_Record& Root() {
        for (cls_Record& r : m_Records)
            if (r.uid == m_Root) return r;
        throw std::runtime_error("no root");
    }
    // A read session over the records as stored (encoded and decoded again).
    std::shared_ptr<cls_ReadSession> Reader() const {
        auto source = std::make_shared<cls_MemoryRecordSource>();
        // Encoding happens on each call and not at save time, so edits made since the save go
        // through the same encode and decode steps as untouched values. Each call also yields a
        // source of its own, which keeps successive reads independent.
        for (const cls_Record& r : m_Records) {
            const std::string bytes = r.Encode();
            source->Put(std::make_shared<const cls_Record>(
                cls_Record::Decode(r.uid, r.typeId, r.version, bytes.data(), bytes.size())));
        }
        return std::make_shared<cls_ReadSession>(source);
    }
    // Reads the root model (upgraded from older versions as a database does).
    gml_GeometricModel* ReadModel() const {
        auto reader = Reader();
        // The upgrade comes before the visitor is built, so the model's constructor sees a record
        // of the current version. An exception from that constructor passes to the caller and
        // leaves no object behind; otherwise the caller owns the model.
        return new gml_GeometricModel(cls_ReadVisitor(reader, reader->Upgrade(reader->Stored(m_Root))));
    }
    std::uint64_t RootUid() const { return m_Root; }
    // The class version of the root record once upgraded.
    std::uint32_t UpgradedRootVersion() const {
        auto reader = Reader();
        return reader->Upgrade(reader->Stored(m_Root))->version;
    }

private:
    // Filled in the constructor and not resized afterwards, which keeps the pointers from `OfType`
    // and the references from `Root` valid.
    std::vector<cls_Record> m_Records;
    std::uint64_t m_Root = 0;
};

// A null record or a missing field gives an empty string, so the result of `OfType` can be passed
// straight in. The bytes are returned by value and so survive a temporary `Records` in the same
// expression.
std::string BlobBytes(const cls_Record* blob) {
    const cls_Value* v = blob ? blob->Find("##Data") : nullptr;
    return v ? v->Bytes() : std::string();
}

// Keeps the events in posting order, with the text copied into a string so that it does not depend
// on the event's lifetime.
struct RecordingSink : cmdC_WIPSink {
    std::vector<std::pair<cmdC_WIPEvent::Kind, std::string>> events;
    void Post(const cmdC_WIPEvent& e) override { events.emplace_back(e.kind, e.text.CStr()); }
};

class SinkScope {
public:
    // The old sink is read in the initializer list, before the body installs the new one. The new
    // sink must outlive this scope, since it stays installed until the destructor runs.
    explicit SinkScope(cmdC_WIPSink* sink) : m_Old(cmdC_WIP::Get().GetSink()) { cmdC_WIP::Get().SetSink(sink); }
    ~SinkScope() { cmdC_WIP::Get().SetSink(m_Old); }

private:
    cmdC_WIPSink* m_Old;
};

class ConsoleCapture {
public:
    // `m_Text` must stay declared before `m_Old`: members are built in declaration order, and the
    // initializer of `m_Old` already uses the buffer of `m_Text`.
    ConsoleCapture() : m_Old(aio_cout.rdbuf(m_Text.rdbuf())) {}
    // Puts the stream's own buffer back before `m_Text` is destroyed, so `aio_cout` is not left
    // pointing at a dead buffer.
    ~ConsoleCapture() { aio_cout.rdbuf(m_Old); }
    std::string Text() const { return m_Text.str(); }

private:
    std::ostringstream m_Text;
    std::streambuf* m_Old;
};

// Sets or unsets an environment variable for one block and puts the earlier state back at its end.
// The name is kept as a pointer, so it must outlive the scope, as a string literal does.
class EnvScope {
public:
    EnvScope(const char* name, const char* value) : m_Name(name) {
        const char* old = std::getenv(name);
        m_Had = old != nullptr;
        // Copied before the change below, because `setenv` and `unsetenv` may invalidate the
        // pointer that `getenv` gave.
        if (old) m_Old = old;
        // A null value removes the variable, while an empty string leaves it set with no text; the
        // milestone test depends on this difference.
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~EnvScope() {
        if (m_Had)
            ::setenv(m_Name, m_Old.c_str(), 1);
        else
            ::unsetenv(m_Name);
    }

private:
    const char* m_Name;
    // Tells a variable that was unset from one that was set to an empty string, which `m_Old`
    // alone could not.
    bool m_Had = false;
    std::string m_Old;
};

class GmlModelStore : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, since the tests need the modeler started and
    // the module initialized. The counter is static, so the same object is passed if the suite is
    // set up again, as with repeated runs.
    static void SetUpTestSuite() {
        gml_modeltest::Start();
        static int counter = 0;
        gml_initialize(counter);
    }

    // A block with its cell, tolerant, with a non-default theory and a pending transform.
    static gml_GeometricModel* DistinctBlock() {
        gml_GeometricModel* m = ModelOf(gml_modeltest::Block(), TOLERANT, 2);
        if (!m) return nullptr;
        // These settings are matched by literal values in `ExpectDistinctBlockValues`, so a change
        // here needs the same change there.
        m->SetTheory(bdo_Theory(bdo_SPACE_AXISYMMETRIC, bdo_ANALYSIS_DISCRETE_RIGID, bdo_TYPE_PART, true));
        // A rotation and a translation together give a matrix that is not the identity, so a
        // transform lost in storage would show up.
        m->Transform(gsl_Matrix::Rotation(gsl_Point(1, 2, 3), gsl_Vector(0, 0, 1), 0.5));
        m->Transform(gsl_Matrix::Translation(gsl_Vector(5, -2, 7)));
        // Clears the current good-body flag but not the original one: the reader is expected to
        // report 0 for the first and 1 for the second, which shows whether the two fields were
        // mixed up.
        m->SetCaxGoodBody(false);
        m->SetGoodBody(false);
        // A serial number of 0 means "no id" to the kernel: the counters start past it, as the
        // host sets them for a session.
        int counts[4] = {};
        cax_ModOp_GetGlobalCounts(&counts[0], &counts[1], &counts[2], &counts[3]);
        // Raises zeros to 1 and leaves larger counters alone: counts of 0, 7, 0, 3 become 1, 7, 1,
        // 3. This has to come before the ids are handed out on the next line.
        cax_ModOp_SetGlobalCounts(std::max(counts[0], 1), std::max(counts[1], 1), std::max(counts[2], 1),
                                  std::max(counts[3], 1));
        m->AddAndSynchPersIds(nullptr);
        return m;
    }
};

// --- the stored schema ---------------------------------------------------------------------------

struct SchemaRow {
    const char* name;
    int type;
    // Compared only for attribute types 15 and 17; rows of other types put 0 here as a filler.
    unsigned typeArgument;
    // Compared with the attribute's `collection` value.
    int flags;
};

// Checks names, positions and types in stored order, so a reordered attribute fails even if the
// set is unchanged. A fatal failure leaves this helper only; the calling test goes on.
void ExpectAttributes(const cls_ClassMetadata& md, const std::vector<SchemaRow>& rows) {
    const auto& attrs = md.Attributes();
    // Must be fatal: the loop below indexes `attrs` by the row count.
    ASSERT_EQ(attrs.size(), rows.size()) << md.Name();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(md.Name() + " attribute " + std::to_string(i));
        EXPECT_EQ(attrs[i].handle.Name(), rows[i].name);
        EXPECT_EQ(attrs[i].handle.Index(), static_cast<int>(i));
        EXPECT_EQ(attrs[i].type, rows[i].type);
        if (rows[i].type == 15 || rows[i].type == 17) {
            EXPECT_EQ(attrs[i].typeArgument, rows[i].typeArgument);
        }
        EXPECT_EQ(attrs[i].collection, rows[i].flags);
    }
}

TEST_F(GmlModelStore, ClassMetadataHoldsTheStoredSchema) {
    const cls_ClassRegistrar& reg = cls_MetadataRegistrar::ClassRegistrar();
    struct ClassRow {
        std::uint32_t typeId;
        const char* name;
        std::uint32_t version;
        std::uint32_t base;
        bool concrete;
    };
    const ClassRow classes[] = {
        {0x032E0001u, "gml_GeometricModel", 1108, 1, true},    {0x032E0007u, "gml_GeometricComponent", 800, 1, false},
        {0x032E0008u, "gml_CellGI", 800, 0x032E0007u, true},   {0x032E0009u, "gml_CoedgeGI", 800, 0x032E0007u, true},
        {0x032E000Au, "gml_FaceGI", 800, 0x032E0007u, true},   {0x032E000Bu, "gml_VertexGI", 800, 0x032E0007u, true},
        {0x032E0010u, "gml_GMAdo", 800, 1, true},
    };
    for (const ClassRow& c : classes) {
        SCOPED_TRACE(c.name);
        const cls_ClassMetadata* md = reg.Find(c.typeId);
        ASSERT_NE(md, nullptr);
        EXPECT_EQ(md->Name(), c.name);
        EXPECT_EQ(md->Version(), c.version);
        EXPECT_EQ(md->BaseTypeId(), c.base);
        // Says something about the non-concrete class alone: there `concrete` is false, so a
        // create function would make the left side true and fail. For a concrete class both sides
        // are true either way.
        EXPECT_EQ(md->HasCreateFunction() || c.concrete, c.concrete);
    }
    ExpectAttributes(*reg.Find(0x032E0001u), {{"_cax_body", 17, 0x00230005u, 6},
                                              {"_cax_good_body", 13, 0, 0},
                                              {"_cax_originally_good_body", 13, 0, 0},
                                              {"_cax_tolerant", 14, 0, 0},
                                              {"_rigid_transform", 15, gsl_PersistentMatrix::TypeId(), 0},
                                              {"_theory", 15, bdo_Theory::TypeId(), 0},
                                              {"_good_body", 13, 0, 0}});
    EXPECT_NE(reg.Find(0x032E0001u)->Dtor(), nullptr);
    ExpectAttributes(*reg.Find(0x032E0007u), {{"_pers_id_pers_id", 5, 0, 0},
                                              {"_pers_id_feature_id", 5, 0, 0},
                                              {"_parent_pers_id_pers_id", 5, 0, 0},
                                              {"_parent_pers_id_feature_id", 5, 0, 0},
                                              {"_is_current", 13, 0, 0},
                                              {"_feature_id", 5, 0, 0},
                                              {"_masked_index", 5, 0, 0}});
    // A derived class lists its own attributes only, and its handle indexes start again at 0; the
    // seven base attributes belong to the base class's schema.
    ExpectAttributes(*reg.Find(0x032E0009u), {{"_start_pers_id_pers_id", 5, 0, 0},
                                              {"_start_pers_id_feature_id", 5, 0, 0},
                                              {"_end_pers_id_pers_id", 5, 0, 0},
                                              {"_end_pers_id_feature_id", 5, 0, 0}});
    // These kinds add no fields to the base, so their own attribute lists are empty.
    for (std::uint32_t id : {0x032E0008u, 0x032E000Au, 0x032E000Bu}) EXPECT_TRUE(reg.Find(id)->Attributes().empty());
    const auto& proxy = reg.Find(0x032E0010u)->Attributes();
    ASSERT_EQ(proxy.size(), 1u);
    EXPECT_EQ(proxy[0].handle.Name(), "proxy_");
    // The handle index is -1 and not the attribute's position 0, so this class is checked by hand:
    // `ExpectAttributes` would demand 0.
    EXPECT_EQ(proxy[0].handle.Index(), -1);
    EXPECT_EQ(proxy[0].type, 15);
    EXPECT_EQ(proxy[0].typeArgument, 0x032E0001u);
}

TEST_F(GmlModelStore, PrecisionIsStoredByItsName) {
    // Pairs each enumerator with its exact stored text. The text is part of the file format, so
    // renaming an enumerator must not change it.
    for (auto [precision, name] : {std::pair{BDYPRECISE_UNKNOWN, "BDYPRECISE_UNKNOWN"}, std::pair{PRECISE, "PRECISE"},
                                   std::pair{TOLERANT, "TOLERANT"}}) {
        Model m(ModelOf(gml_modeltest::Cuboid(1, 2, 3), precision));
        ASSERT_TRUE(m);
        Records records([&](const cls_WriteVisitor& v) { m->DBWrite(v); });
        const cls_Value* text = records.Root().Find("_cax_tolerant");
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->Bytes(), name);
        Model back(records.ReadModel());
        cax_BodyPrecision read = PRECISE;
        back->GetCaxBodyStatus(nullptr, nullptr, &read);
        EXPECT_EQ(read, precision);
    }
}

// The stored values of DistinctBlock, read back into `back`.
void ExpectDistinctBlockValues(const gml_GeometricModel& back, const gml_GeometricModel& written) {
    // Starting at -1, which is neither expected result, shows up a call that leaves these outputs
    // unfilled; `precision` likewise starts at a value other than the expected `TOLERANT`.
    int good = -1, originallyGood = -1;
    cax_BodyPrecision precision = PRECISE;
    back.GetCaxBodyStatus(&good, &originallyGood, &precision);
    EXPECT_EQ(good, 0);
    EXPECT_EQ(originallyGood, 1);
    EXPECT_EQ(precision, TOLERANT);
    EXPECT_FALSE(back.GetGoodBody());
    EXPECT_EQ(back.GetTheory().GetSpace(), bdo_SPACE_AXISYMMETRIC);
    EXPECT_EQ(back.GetTheory().GetAnalysis(), bdo_ANALYSIS_DISCRETE_RIGID);
    EXPECT_TRUE(back.GetTheory().GetFlag());
    EXPECT_TRUE(back.GetRigidTransform() == written.GetRigidTransform());
    EXPECT_FALSE(back.GetRigidTransform().IsIdentity());
    // Reading restores the stored identity; the model does not get a new uid.
    EXPECT_EQ(back.Uid(), written.Uid());
    for (gml_CompType kind : kKinds) EXPECT_EQ(Count(back, kind), Count(written, kind)) << kind;
    // An absolute count, because the comparison above would also pass if both models had no
    // components at all.
    EXPECT_EQ(Count(back, CELL_TYPE), 1);
}

// --- the round trip --------------------------------------------------------------------------------

TEST_F(GmlModelStore, RoundTripThroughAModelDatabaseFileKeepsEveryStoredValue) {
    Model m(DistinctBlock());
    ASSERT_TRUE(m);
    ASSERT_EQ(Count(*m, CELL_TYPE), 1);
    // One list of ids per kind, taken before the save. Components are numbered from 1, hence the
    // loop bounds.
    std::vector<std::vector<cax_PersId>> ids;
    for (gml_CompType kind : kKinds) {
        ids.emplace_back();
        for (int i = 1; i <= Count(*m, kind); ++i) ids.back().push_back(m->GetComponent(kind, i)->GetPersId());
    }

    const std::string path = TempPath("gml_model_store");
    std::filesystem::remove(path);
    bas_Mdb::Create(path)->Save("part", *m);
    Model back;
    {
        // The database variable's scope ends before the file is removed and the model is examined,
        // so the checks that follow do not lean on it.
        auto mdb = bas_Mdb::Open(path);
        back.reset(mdb->LoadRoot<gml_GeometricModel>("part"));
    }
    std::filesystem::remove(path);
    ASSERT_TRUE(back);
    ASSERT_TRUE(back->OK());

    ExpectDistinctBlockValues(*back, *m);

    // The body: same box (the transform is still pending on both) and the same entities.
    const gsl_BBox a = m->GetBBox(), b = back->GetBBox();
    EXPECT_NEAR(a.Min().X(), b.Min().X(), 1e-9);
    EXPECT_NEAR(a.Max().Z(), b.Max().Z(), 1e-9);
    for (std::size_t k = 0; k < 4; ++k) {
        const gml_CompType kind = kKinds[k];
        SCOPED_TRACE(kind);
        // Fatal, because the loops below ask for components by index up to this count.
        ASSERT_EQ(Count(*back, kind), Count(*m, kind));
        for (int i = 1; i <= Count(*back, kind); ++i) {
            gml_GeometricComponent* gc = back->GetComponent(kind, i);
            EXPECT_EQ(gc->Model(), back.get());
            EXPECT_NE(gc->CaxRepresentation().entity, nullptr);
        }
        // Every component is found by the id it had before writing.
        for (const cax_PersId& id : ids[k]) {
            // Searches by id and not by position, so the check does not depend on components
            // coming back in the same order.
            gml_GeometricComponent* found = back->ComponentByPersId(id, kind, false);
            ASSERT_NE(found, nullptr) << id.first << "/" << id.second;
            EXPECT_TRUE(Same(found->GetPersId(), id));
            EXPECT_EQ(found->Model(), back.get());
        }
    }
    EXPECT_EQ(back->NumberOfEdges(), m->NumberOfEdges());
    // Per-face points and the attribute chain are empty; the interesting points wait.
    EXPECT_EQ(back->GetPerFacePoints().Size(), 0);
    EXPECT_EQ(back->GetAttrib(), nullptr);
    EXPECT_EQ(back->NumInterestingPoints(), 0);
    // This lookup is what fills the points: the count is 0 before it and above 0 after it, so the
    // three lines must stay in this order.
    EXPECT_NE(back->FindInterestingPoint(1), nullptr);
    EXPECT_GT(back->NumInterestingPoints(), 0);
}

TEST_F(GmlModelStore, FacetLevelAfterReadingFollowsTheFaceCount) {
    struct Case {
        int nx, ny, storedLevel, expected;
    };
    // The two cases sit on either side of the limit: 20 x 20 = 400 faces give level 2, 401 x 1 =
    // 401 faces give level 1. The stored level is the opposite one each time, so a reader that
    // simply kept it would fail.
    for (const Case c : {Case{20, 20, 1, 2}, Case{401, 1, 2, 1}}) {
        SCOPED_TRACE(c.nx * c.ny);
        Model m(ModelOf(gml_modeltest::SquareSheet(c.nx, c.ny), PRECISE, c.storedLevel));
        ASSERT_TRUE(m);
        ASSERT_EQ(Count(*m, FACE_TYPE), c.nx * c.ny);
        Records records([&](const cls_WriteVisitor& v) { m->DBWrite(v); });
        Model back(records.ReadModel());
        EXPECT_EQ(Count(*back, FACE_TYPE), c.nx * c.ny);
        EXPECT_EQ(back->GetFacetLevel(), c.expected);
        EXPECT_NE(back->GetFace(1)->GetDisplayMesh(), nullptr);
    }
}

// A read that only compares the stored part gets the same components and ids without the
// faces' display facets; the scope ends with its block, and GenerateFacets facets the part.
TEST_F(GmlModelStore, ReadWithoutFacetsKeepsComponentsAndIdsAndLeavesOnlyTheFacets) {
    Model m(DistinctBlock());
    ASSERT_TRUE(m);
    Records records([&](const cls_WriteVisitor& v) { m->DBWrite(v); });
    Model bare;
    {
        // Affects reads made while this object is alive, so `bare` is read inside the block and
        // `full`, from the same records, after it.
        gml_GeometricModel::ReadWithoutFacets scope;
        bare.reset(records.ReadModel());
    }
    Model full(records.ReadModel());
    ASSERT_TRUE(bare && full);
    for (gml_CompType kind : kKinds) {
        ASSERT_EQ(Count(*bare, kind), Count(*m, kind));
        for (int i = 1; i <= Count(*m, kind); ++i)
            EXPECT_NE(bare->ComponentByPersId(m->GetComponent(kind, i)->GetPersId(), kind, false), nullptr);
    }
    for (int i = 1; i <= Count(*m, FACE_TYPE); ++i) {
        EXPECT_EQ(bare->GetFace(i)->GetDisplayMesh(), nullptr) << i;
        EXPECT_NE(full->GetFace(i)->GetDisplayMesh(), nullptr) << i;
    }
    // Uses the level the model already chose when it was read, so leaving out the facets did not
    // lose that choice.
    bare->GenerateFacets(bare->GetFacetLevel(), false, false);
    EXPECT_NE(bare->GetFace(1)->GetDisplayMesh(), nullptr);
}

TEST_F(GmlModelStore, OlderStoredVersionsReadIntoTheSameValues) {
    Model m(DistinctBlock());
    ASSERT_TRUE(m);
    for (std::uint32_t version : {800u, 1009u, 1108u}) {
        SCOPED_TRACE(version);
        // Saved afresh for each version, so the version number set in one pass does not carry over
        // to the next.
        Records records([&](const cls_WriteVisitor& v) { m->DBWrite(v); });
        EXPECT_EQ(records.Root().version, 1108u);
        // Only the version number changes; the attributes stay as written. That works because the
        // older schemas hold the same seven attributes. 1108 is the control case, where the record
        // is current already.
        records.Root().version = version;
        EXPECT_EQ(records.UpgradedRootVersion(), 1108u);
        Model back(records.ReadModel());
        ExpectDistinctBlockValues(*back, *m);
    }
    // The stored schemas of the older versions: the same seven attributes.
    const cls_ClassRegistrar& old = omi_Singleton<dbc_OldClassRegistrar>::Instance().OldSchemas();
    for (std::uint32_t version : {800u, 1009u}) {
        const cls_ClassMetadata* md = old.Find(gml_GeometricModel::TypeId(), version);
        ASSERT_NE(md, nullptr) << version;
        EXPECT_EQ(md->Name(), "gml_GeometricModel");
        ASSERT_EQ(md->Attributes().size(), 7u);
        // The same position, 3, as in the current schema.
        EXPECT_EQ(md->Attributes()[3].handle.Name(), "_cax_tolerant");
    }
}

TEST_F(GmlModelStore, ReadingPostsTwoMilestonesAndTheLandmarkOnlyWhenAsked) {
    Model m(ModelOf(gml_modeltest::Cuboid(2, 3, 4)));
    ASSERT_TRUE(m);
    Records records([&](const cls_WriteVisitor& v) { m->DBWrite(v); });
    // The cast lets the braced list deduce a single element type: a bare `nullptr` has a type of
    // its own and would not match the string literals.
    for (const char* value : {static_cast<const char*>(nullptr), "", "0"}) {
        SCOPED_TRACE(value ? std::string("set to '") + value + "'" : std::string("unset"));
        EnvScope env("WPJ_PRINT_LOADING", value);
        RecordingSink sink;
        {
            // The model is declared after the scope and so destroyed before it. The sink therefore
            // records the whole life of the model and is uninstalled before its events are
            // compared.
            SinkScope scope(&sink);
            Model back(records.ReadModel());
        }
        std::vector<std::pair<cmdC_WIPEvent::Kind, std::string>> expected = {
            {cmdC_WIPEvent::kMilestone, "Reading the geometric information..."}, {cmdC_WIPEvent::kMilestone, "   "}};
        // What counts is that the variable is set, not its value: the empty string and "0" both
        // bring the landmark, which comes after the two milestones.
        if (value) expected.emplace_back(cmdC_WIPEvent::kLandmark, "Reading GM");
        EXPECT_EQ(sink.events, expected);
    }
}

// --- damaged records -------------------------------------------------------------------------------

TEST_F(GmlModelStore, UnknownPrecisionNameThrowsAndMakesNoModel) {
    Model m(ModelOf(gml_modeltest::Cuboid(1, 1, 1)));
    ASSERT_TRUE(m);
    // Wrong case, no text and a trailing blank: the name must match exactly, with no trimming or
    // case folding.
    for (const char* name : {"tolerant", "", "TOLERANT "}) {
        SCOPED_TRACE(name);
        Records records([&](const cls_WriteVisitor& v) { m->DBWrite(v); });
        records.Root().Set("_cax_tolerant", cls_Value::MakeText(name));
        // Taken before the failed read, so the second check shows that a constructor that throws
        // does not leave the session's model count raised.
        const int live = gml_GeometricModel::GetTotalNumberOfGmsInSession();
        EXPECT_THROW(Model(records.ReadModel()), omu_ValueErrorException);
        EXPECT_EQ(gml_GeometricModel::GetTotalNumberOfGmsInSession(), live);
    }
}

TEST_F(GmlModelStore, UnreadableBodyIsKeptAsStoredWhenTheModelIsWrittenAgain) {
    Model m(ModelOf(gml_modeltest::Block()));
    ASSERT_TRUE(m);
    Records first([&](const cls_WriteVisitor& v) { m->DBWrite(v); });
    cls_Record* blob = first.OfType(cls_BlobTypeId);
    ASSERT_NE(blob, nullptr);
    std::string damaged = BlobBytes(blob);
    ASSERT_GT(damaged.size(), 40u);
    damaged.resize(damaged.size() / 2);   // cut short mid-record
    damaged[20] ^= 0x5A;
    // Changes the copy held in `first`, which is what the next `ReadModel` encodes and reads.
    blob->Set("##Data", cls_Value::MakeBlob(damaged));
    const std::uint64_t blobUid = blob->uid;

    // Unlike an unknown precision name, an unreadable body does not throw: the model exists but
    // has no components and reports that it still holds an unread body.
    Model read(first.ReadModel());
    EXPECT_FALSE(read->OK());
    EXPECT_TRUE(read->HasUnreadStoredBody());
    for (gml_CompType kind : kKinds) EXPECT_EQ(Count(*read, kind), 0);

    // Written again (and once more from a copy): the record names the same blob, unchanged.
    Records second([&](const cls_WriteVisitor& v) { read->DBWrite(v); });
    const cls_Value* ref = second.Root().Find("_cax_body");
    ASSERT_NE(ref, nullptr);
    // The reference must carry the uid of the original blob, so the damaged bytes are passed on
    // under their own identity and not stored as a new blob.
    EXPECT_EQ(ref->GetRef().oid, blobUid);
    EXPECT_EQ(BlobBytes(second.OfType(cls_BlobTypeId)), damaged);

    Model again(second.ReadModel());
    EXPECT_FALSE(again->OK());
    // The copy is made from a model that was itself read from the second save, so the bytes have
    // to survive reading, writing and copying in turn.
    Model copy(again->Copy(false));
    Records third([&](const cls_WriteVisitor& v) { copy->DBWrite(v); });
    EXPECT_EQ(BlobBytes(third.OfType(cls_BlobTypeId)), damaged);
}

// --- interface-object records ----------------------------------------------------------------------

TEST_F(GmlModelStore, ComponentRecordsKeepTheirIdsAndTheCoedgeItsVertexIdsApart) {
    Model m(ModelOf(gml_modeltest::Block()));
    ASSERT_TRUE(m);
    m->AddAndSynchPersIds(nullptr);
    gml_CoedgeGI* coedge = m->GetCoedge(3);
    ASSERT_NE(coedge, nullptr);
    // All the id numbers differ, so a field written to or read from the wrong place gives a
    // visible mismatch, for example 81 where 71 is expected.
    coedge->SetPersId({71, 8});
    coedge->SetParentPersId({72, 9});
    coedge->SetStartPersId({81, 10});
    coedge->SetEndPersId({82, 11});
    coedge->SetCurrent(false);
    coedge->SetFeatureId(33);

    Records records([&](const cls_WriteVisitor& v) { coedge->DBWrite(v); });
    EXPECT_EQ(records.Root().typeId, gml_CoedgeGI::TypeId());
    // One component is stored as two records: the root holds the fields of the concrete class, and
    // a second record with its own uid holds the base's fields.
    const cls_Record* base = records.OfType(gml_GeometricComponent::TypeId());
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->uid, coedge->BaseUid().Value());
    EXPECT_EQ(records.Root().uid, coedge->Uid().Value());
    EXPECT_EQ(records.Root().Find("_start_pers_id_pers_id")->AsInt(), 81);
    EXPECT_EQ(base->Find("_pers_id_pers_id")->AsInt(), 71);
    EXPECT_EQ(base->Find("_start_pers_id_pers_id"), nullptr);

    auto reader = records.Reader();
    // Builds the object through the constructor function registered for its type id, as a reader
    // that knows only the stored type would. The `unique_ptr` takes over the result.
    std::unique_ptr<gml_GeometricComponent> back(static_cast<gml_GeometricComponent*>(
        cls_MetadataRegistrar::ClassRegistrar().Find(gml_CoedgeGI::TypeId())->Ctor(
            cls_ReadVisitor(reader, reader->Stored(records.RootUid())))));
    ASSERT_EQ(back->CompType(), COEDGE_TYPE);
    const auto* c = static_cast<const gml_CoedgeGI*>(back.get());
    EXPECT_TRUE(Same(c->GetPersId(), {71, 8}));
    EXPECT_TRUE(Same(c->GetParentPersId(), {72, 9}));
    EXPECT_TRUE(Same(c->GetStartPersId(), {81, 10}));
    EXPECT_TRUE(Same(c->GetEndPersId(), {82, 11}));
    EXPECT_FALSE(c->IsCurrent());
    EXPECT_EQ(c->GetFeatureId(), 33);
    // The index was 3 when the coedge was fetched from its model, and it is stored with the base's
    // fields.
    EXPECT_EQ(c->GetGCIndex(), 3);
    // A component read by itself belongs to no model and has no kernel entity, while its ids and
    // uids are restored.
    EXPECT_EQ(c->Model(), nullptr);
    EXPECT_EQ(c->CaxRepresentation().entity, nullptr);
    EXPECT_EQ(c->Uid(), coedge->Uid());
    EXPECT_EQ(c->BaseUid(), coedge->BaseUid());

    // The other kinds: their own type and uid, the base's fields.
    for (gml_CompType kind : {CELL_TYPE, FACE_TYPE, VERTEX_TYPE}) {
        SCOPED_TRACE(kind);
        gml_GeometricComponent* gc = m->GetComponent(kind, 1);
        Records r([&](const cls_WriteVisitor& v) { gc->DBWrite(v); });
        EXPECT_EQ(r.Root().typeId, gc->DynTypeId());
        auto rd = r.Reader();
        std::unique_ptr<gml_GeometricComponent> copy(static_cast<gml_GeometricComponent*>(
            cls_MetadataRegistrar::ClassRegistrar().Find(gc->DynTypeId())->Ctor(
                cls_ReadVisitor(rd, rd->Stored(r.RootUid())))));
        EXPECT_EQ(copy->CompType(), kind);
        EXPECT_TRUE(Same(copy->GetPersId(), gc->GetPersId()));
        EXPECT_EQ(copy->GetGCIndex(), 1);
    }
}

// --- blob callbacks --------------------------------------------------------------------------------

constexpr std::uint32_t kHolderType = 0x7F00FF01u;

TEST_F(GmlModelStore, BlobCallbacksGiveBackTheBodyWithItsAttributesAndCells) {
    cax_BODY body = gml_modeltest::Block();
    ASSERT_NE(body.body, nullptr);
    // Cells and ids are attached before the first write, so that they are part of the bytes
    // compared below.
    cax_Modeling_AttachCells(&body);
    cax_Modeling_AddPersIds(&body, 0, 0);
    // Made once and shared by all the writes, so that repeated saves use the same holder and blob
    // identities.
    const cls_Uid holder, blobUid;
    auto write = [&](cax_BODY b) {
        // The assertions sit in the inner lambda because a fatal one needs a function returning
        // void, and the outer lambda returns a `Records`.
        return Records([&](const cls_WriteVisitor& v) {
            // The holder record must be started before the blob writer is made, since the blob is
            // stored as a field of that record.
            ASSERT_TRUE(v.StartWrite(kHolderType, holder));
            cls_BlobWriter writer(v, cls_FieldHandle(0, "body"), blobUid);
            ASSERT_EQ(cax_WriteBodyToDatabase(b, &writer, gml_blobWriteFunc), 1);
        });
    };
    Records stored = write(body);
    const std::string bytes = BlobBytes(stored.OfType(cls_BlobTypeId));
    ASSERT_GT(bytes.size(), 100u);

    auto reader = stored.Reader();
    cls_ReadVisitor v(reader, reader->Stored(holder.Value()));
    cls_BlobReader blob(v, cls_FieldHandle(0, "body"));
    cax_BODY back{nullptr};
    ASSERT_EQ(cax_ReadBodyFromDatabase(&back, &blob, gml_blobReadFunc, 0), 1);
    ASSERT_NE(back.body, nullptr);
    int counts[2][4] = {};
    cax_Body_CountEntities(&body, &counts[0][0], &counts[0][1], &counts[0][2], &counts[0][3]);
    cax_Body_CountEntities(&back, &counts[1][0], &counts[1][1], &counts[1][2], &counts[1][3]);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(counts[1][k], counts[0][k]);
    // Checked against 1 as well, since two equal zeros would pass the loop above.
    EXPECT_EQ(counts[1][3], 1);
    // Written again, the read body gives the very same bytes: attributes and cells included. The
    // saved header holds the time to the second, so the comparison is repeated if the clock moved
    // on between two writes of the original.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::string original = BlobBytes(write(body).OfType(cls_BlobTypeId));
        const std::string again = BlobBytes(write(back).OfType(cls_BlobTypeId));
        // The original is written before and after the read body. If both copies agree, the clock
        // second did not change in between and the middle write can be compared; if not, the next
        // attempt starts over.
        if (BlobBytes(write(body).OfType(cls_BlobTypeId)) != original) continue;
        EXPECT_EQ(again, original);
        break;
    }
    // No model was made from these bodies, so the test frees them itself.
    gml_modeltest::DeleteBody(body);
    gml_modeltest::DeleteBody(back);
}

TEST_F(GmlModelStore, BlobCallbacksStoreNumbersLittleEndianAndWarnOfOtherSizes) {
    const cls_Uid holder, blobUid;
    const std::int32_t number = 0x01020304;
    const double real = -2.5;
    const char odd[3] = {'a', 'b', 'c'};
    const char text[5] = {'h', 'e', 'l', 'l', 'o'};
    std::string console;
    Records stored([&](const cls_WriteVisitor& v) {
        ASSERT_TRUE(v.StartWrite(kHolderType, holder));
        cls_BlobWriter writer(v, cls_FieldHandle(0, "data"), blobUid);
        // Lives inside the callback, so its text has to be copied to `console` before the callback
        // returns.
        ConsoleCapture capture;
        gml_blobWriteFunc(&writer, &number, 4, 1);
        gml_blobWriteFunc(&writer, &real, 8, 1);
        // The last argument decides whether the size is checked: 3 bytes with 1 bring the warning,
        // while the 5 bytes of text with 0 do not. A single byte with 1 is accepted too.
        gml_blobWriteFunc(&writer, odd, 3, 1);
        gml_blobWriteFunc(&writer, text, 5, 0);
        gml_blobWriteFunc(&writer, text, 1, 1);
        console = capture.Text();
    });
    EXPECT_EQ(console, "WARNING: Writing data of unrecognized size: 3\n");
    const std::string bytes = BlobBytes(stored.OfType(cls_BlobTypeId));
    // The 3 bytes that caused the warning are stored all the same: 4 + 8 + 3 + 5 + 1 = 21.
    ASSERT_EQ(bytes.size(), 4u + 8u + 3u + 5u + 1u);
    // The value 0x01020304 is stored lowest byte first, as 04 03 02 01.
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x04\x03\x02\x01", 4));

    auto reader = stored.Reader();
    cls_ReadVisitor v(reader, reader->Stored(holder.Value()));
    cls_BlobReader blob(v, cls_FieldHandle(0, "data"));
    std::int32_t n = 0;
    double d = 0;
    char o[3] = {}, t[5] = {}, one = 0;
    // The blob carries no marks between items, as the total size shows, so the reads must repeat
    // the order, sizes and last arguments of the writes.
    EXPECT_EQ(gml_blobReadFunc(&blob, &n, 4, 1), 4u);
    EXPECT_EQ(gml_blobReadFunc(&blob, &d, 8, 1), 8u);
    EXPECT_EQ(gml_blobReadFunc(&blob, o, 3, 1), 3u);
    EXPECT_EQ(gml_blobReadFunc(&blob, t, 5, 0), 5u);
    EXPECT_EQ(gml_blobReadFunc(&blob, &one, 1, 1), 1u);
    EXPECT_EQ(n, number);
    EXPECT_EQ(d, real);
    EXPECT_EQ(std::memcmp(o, odd, 3), 0);
    EXPECT_EQ(std::memcmp(t, text, 5), 0);
    EXPECT_EQ(one, 'h');
    // At the end nothing more is given.
    EXPECT_EQ(gml_blobReadFunc(&blob, &n, 4, 1), 0u);
}

// --- handles ---------------------------------------------------------------------------------------

TEST_F(GmlModelStore, HandlesMadeSeparatelyFromOnePointerShareOneCount) {
    const int live = gml_GeometricModel::GetTotalNumberOfGmsInSession();
    gml_GeometricModel* raw = ModelOf(gml_modeltest::Cuboid(1, 1, 1));
    ASSERT_NE(raw, nullptr);
    {
        // The count is kept in the model, so a second handle made from the raw pointer joins it:
        // `a` makes 1, `b` 2 and `c` 3, and the end of the inner block brings it back to 1. The
        // last handle deletes the model, so `raw` must not be put in a `Model` as well.
        gml_GMHandle a(raw);
        {
            gml_GMHandle b(raw);
            EXPECT_EQ(raw->RefCount(), 2);
            gml_GMHandle c = b;
            EXPECT_EQ(raw->RefCount(), 3);
        }
        EXPECT_EQ(raw->RefCount(), 1);
        EXPECT_EQ(gml_GeometricModel::GetTotalNumberOfGmsInSession(), live + 1);
    }
    // Back at the starting number: the model went with its last handle.
    EXPECT_EQ(gml_GeometricModel::GetTotalNumberOfGmsInSession(), live);
}

// A stored owner of a handle, as the part's evaluated geometry holds its model.
TEST_F(GmlModelStore, StoredHandleLoadsOnlyWhenDereferencedAndPassesItsRecordThrough) {
    const std::string path = TempPath("gml_gmado"), copyPath = TempPath("gml_gmado_copy");
    std::filesystem::remove(path);
    std::filesystem::remove(copyPath);
    int faces = 0;
    {
        gml_GMAdo handle(ModelOf(gml_modeltest::Block()));
        faces = Count(*handle.Pointer(), FACE_TYPE);
        const cls_Uid before = handle.Uid();
        // Saved before the handle is given the cuboid, so the file holds the block and `faces` is
        // the number to expect from it.
        bas_Mdb::Create(path)->Save("geometry", handle);
        // Assigning a new model gives the handle a new record identity.
        handle = ModelOf(gml_modeltest::Cuboid(1, 1, 1));
        EXPECT_NE(handle.Uid(), before);
    }
    // Taken after the writing handle is gone, so its models do not enter into the counts below.
    const int live = gml_GeometricModel::GetTotalNumberOfGmsInSession();
    {
        auto mdb = bas_Mdb::Open(path);
        std::unique_ptr<gml_GMAdo> read(mdb->LoadRoot<gml_GMAdo>("geometry"));
        ASSERT_TRUE(read);
        EXPECT_TRUE(read->HasValue());
        // The handle knows that it has a value before the model is built, so `HasValue` can be
        // asked without causing a load.
        EXPECT_FALSE(read->IsLoaded());
        EXPECT_EQ(gml_GeometricModel::GetTotalNumberOfGmsInSession(), live);
        // Written unread, to another file: the stored record goes through without loading.
        bas_Mdb::Create(copyPath)->Save("geometry", *read);
        EXPECT_FALSE(read->IsLoaded());
        EXPECT_EQ(gml_GeometricModel::GetTotalNumberOfGmsInSession(), live);
        // Dereferenced: loaded once.
        const gml_GMHandle& model = read->Get();
        ASSERT_TRUE(model);
        EXPECT_TRUE(read->IsLoaded());
        EXPECT_EQ(Count(*model, FACE_TYPE), faces);
        EXPECT_EQ(gml_GeometricModel::GetTotalNumberOfGmsInSession(), live + 1);
    }
    {
        // Opened after the first handle and database variable have left scope. The same face count
        // and the single cell show that the unread save carried the body over as well as the
        // handle's own record.
        auto copy = bas_Mdb::Open(copyPath);
        std::unique_ptr<gml_GMAdo> read(copy->LoadRoot<gml_GMAdo>("geometry"));
        ASSERT_TRUE(read);
        ASSERT_TRUE(read->Get());
        EXPECT_EQ(Count(*read->Pointer(), FACE_TYPE), faces);
        EXPECT_EQ(Count(*read->Pointer(), CELL_TYPE), 1);
    }
    EXPECT_EQ(gml_GeometricModel::GetTotalNumberOfGmsInSession(), live);
    std::filesystem::remove(path);
    std::filesystem::remove(copyPath);
}

}  // namespace

}  // namespace CAE_TEST_FILE
