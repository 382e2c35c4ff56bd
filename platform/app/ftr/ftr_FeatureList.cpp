/*
 * Keeps the features of a part by id, together with its instances, their evaluated geometry,
 * meshes and theories, and the time stamps of changes. New and stored features alike pass through
 * one entry step that fills the id map, the insertion order and the owning map, so these three
 * must change together. Regeneration builds a dependency graph from the features in insertion
 * order, sorts it and runs them one by one. Writing and reading use the same field handles, and
 * reading rebuilds the list through the same entry step.
 */
#include "app/ftr/ftr_FeatureList.h"

#include <algorithm>

#include "app/bme/bme_Mesh.h"
#include "app/cls/cls_AbsTypeAdapter.h"
#include "app/ftr/ftr_CommandTable.h"
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_MetadataRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/cls/cls_ListReader.h"
#include "app/cls/cls_ListWriter.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/dep/dep_Graph.h"
#include "app/ftr/ftr_EvaluatedDatum.h"
#include "app/ftr/ftr_PartInstance.h"
#include "app/ftr/ftr_PlainFeature.h"
#include "app/nex/nex_TextException.h"
#include "app/uti/uti_BitSet.h"
#include "app/uti/uti_InterruptedException.h"
#include "app/omi/omi_Singleton.h"
#include "app/typ/typ_ArchCompTable.h"

namespace {
// The handles pair a position with a stored name. The reading constructor, DBWrite and
// BuildClassMetadata share them, so a changed handle changes the stored form for all three.
const cls_FieldHandle kId(0, "_id");
const cls_FieldHandle kTime(1, "_time");

const cls_FieldHandle kListTime(0, "_time");
const cls_FieldHandle kListNextId(1, "_nextId");
const cls_FieldHandle kListFeatures(2, "_features");
const cls_FieldHandle kListInstanceIds(3, "_instanceIds");
const cls_FieldHandle kListTheories(4, "_theories");
const cls_FieldHandle kListStampKinds(5, "_stampKinds");
const cls_FieldHandle kListStampTimes(6, "_stampTimes");

// A type id is the component number times 65536 plus the row in the type table: 769 * 65536 + 1 =
// 50397185 is row 1, ftr_Feature. Reordering the rows would therefore change the ids.
constexpr std::uint32_t kFeature = 769u * 65536u + 1u;
// Type table of component 769 (the feature kernel): 1 the feature base, 2 the plain feature,
// 3 the feature list, 4 the part instance, 8 the evaluated data, 9 the evaluated datum store.
const typ_Entry kTypeTable[10] = {
    {0, 0u, nullptr},          {7, 1u, "ftr_Feature"},      {7, kFeature, "ftr_PlainFeature"},
    {7, 1u, "ftr_FeatureList"}, {7, kFeature, "ftr_PartInstance"}, {0, 0u, nullptr},
    {0, 0u, nullptr},          {0, 0u, nullptr},            {7, 1u, "ftr_EvaluatedData"},
    {7, 769u * 65536u + 8u, "ftr_EvaluatedDatum"},
};

[[noreturn]] void Fail(const std::string& text) { NEX_THROW(nex_TextException(atr_String(text))); }

// Writes one list-valued field: opens a nested visitor on the field, announces the collection code
// and lets fill add the items. The code must equal the one BuildClassMetadata declares for the
// same field, for example 57 for the instance ids. If StartWrite declines, fill is not called.
template <class F>
void WriteList(const cls_WriteVisitor& owner, const cls_FieldHandle& field, int collection, F&& fill) {
    cls_WriteVisitor list(owner, field);
    if (!list.StartWrite(cls_ListTypeId, cls_Uid())) return;
    list.CheckCollectionType(collection);
    cls_ListWriter w(list);
    fill(w);
}
}  // namespace

ftr_EvaluatedData::ftr_EvaluatedData(const cls_ReadVisitor& visitor)
    : m_InstanceId(visitor.Read(kId, 0u)), m_TimeStamp(visitor.Read(kTime, 0.0)), m_Uid(visitor.GetUid()) {}

// The base class carries only an instance id, a time stamp and a uid. Its mesh and display
// operations therefore do nothing or return null, false or a default box, and callers need no
// check of the concrete type before calling them.
ftr_EvaluatedData* ftr_EvaluatedData::Copy(const ftr_FeatureList&) const { return nullptr; }
const bme_Mesh* ftr_EvaluatedData::ConstGetNativeMesh(const ftr_FeatureList*) const { return nullptr; }
bme_Mesh* ftr_EvaluatedData::GetOwnedNativeMesh(ftr_FeatureList*) { return nullptr; }
void ftr_EvaluatedData::SetNativeMesh(bme_Mesh*, const ftr_FeatureList*) {}
bool ftr_EvaluatedData::HasNativeMesh(int) const { return false; }
void ftr_EvaluatedData::SetTheoryOnGMs(const bdo_Theory&) {}
void ftr_EvaluatedData::AppendDisplayData(gdy_DisplayRep&, const ftr_FeatureList&, unsigned, gsl_BBox&,
                                          const gsl_Matrix&) {}
void ftr_EvaluatedData::UpdateDisplayData(gdy_DisplayRep&, const ftr_FeatureList&, unsigned) {}
gsl_BBox ftr_EvaluatedData::GetMeshBBox(int, int) const { return gsl_BBox(); }

void ftr_EvaluatedData::DBWrite(const cls_WriteVisitor& visitor) const {
    if (!visitor.StartWrite(TypeId(), m_Uid)) return;
    visitor.Write(kId, m_InstanceId);
    visitor.Write(kTime, m_TimeStamp);
}

void ftr_EvaluatedData::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    registrar.AddClassMD(new cls_AbsTypeAdapter<ftr_EvaluatedData>("ftr_EvaluatedData", ClassVersion(), 1u))
        .AddAttribute(kId, cls_AttrUnsigned, 1, 0)
        .AddAttribute(kTime, cls_AttrDouble, 1, 0);
}

// The type table goes in before the class metadata, and ftr_Feature and ftr_EvaluatedData are
// registered ahead of the classes whose table rows refer to them.
void ftr_EvaluatedData::RegisterClasses() {
    typ_ArchCompTable::InsertEntry(769, typ_ArchCompEntry(kTypeTable, 10));
    cls_MetadataRegistrar& r = omi_Singleton<cls_MetadataRegistrar>::Instance();
    r.initClassMetadata(&ftr_EvaluatedData::BuildClassMetadata, 2);
    r.initClassMetadata(&ftr_Feature::BuildClassMetadata, 2);
    r.initClassMetadata(&ftr_PlainFeature::BuildClassMetadata, 3);
    r.initClassMetadata(&ftr_PartInstance::BuildClassMetadata, 3);
    r.initClassMetadata(&ftr_FeatureList::BuildClassMetadata, 2);
    dtu_Datum::RegisterClasses();
    r.initClassMetadata(&ftr_EvaluatedDatum::BuildClassMetadata, 3);
}

ftr_FeatureList::ftr_FeatureList()
    : m_Graph(std::make_unique<dep_Graph>()), m_BaseFeature(std::make_unique<ftr_PlainFeature>(nullptr)) {}

// The body runs before the members are destroyed, so the command table drops this list while its
// features still exist.
ftr_FeatureList::~ftr_FeatureList() { ftr_CommandTable::Instance().Forget(this); }

const ftr_EvaluatedData* ftr_EvaluatedRep::GetGeom(unsigned id) const {
    auto it = m_Geoms.find(id);
    return it == m_Geoms.end() ? nullptr : it->second.get();
}

ftr_EvaluatedData* ftr_EvaluatedRep::GetGeom(unsigned id) {
    auto it = m_Geoms.find(id);
    return it == m_Geoms.end() ? nullptr : it->second.get();
}

// Keeps m_Ids sorted and free of duplicates. With 2, 5 and 9 stored, adding 7 finds 9 and inserts
// before it, while adding 5 finds 5 itself and changes nothing.
void ftr_EvaluatedRep::AddId(unsigned id) {
    auto it = std::lower_bound(m_Ids.begin(), m_Ids.end(), id);
    if (it == m_Ids.end() || *it != id) m_Ids.insert(it, id);
}

void ftr_EvaluatedRep::RemoveId(unsigned id) {
    std::erase(m_Ids, id);
    m_Geoms.erase(id);
    // Data is keyed by id and type, so one id can have several entries; the predicate compares the
    // id alone to drop them all.
    std::erase_if(m_Data, [id](const auto& entry) { return entry.first.first == id; });
    m_Transforms.erase(id);
}

// Takes ownership of the geometry. Null removes the stored geometry but leaves the id registered,
// unlike RemoveId.
void ftr_EvaluatedRep::SetGeom(unsigned id, ftr_EvaluatedData* geometry) {
    AddId(id);
    if (geometry)
        m_Geoms[id].reset(geometry);
    else
        m_Geoms.erase(id);
}

const ftr_EvaluatedData* ftr_EvaluatedRep::GetDataByType(unsigned id, const omu_Atom& type) const {
    auto it = m_Data.find({id, type});
    return it == m_Data.end() ? nullptr : it->second.get();
}

ftr_EvaluatedData* ftr_EvaluatedRep::GetDataByType(unsigned id, const omu_Atom& type) {
    auto it = m_Data.find({id, type});
    return it == m_Data.end() ? nullptr : it->second.get();
}

bool ftr_EvaluatedRep::SetData(unsigned id, ftr_EvaluatedData* data) {
    // Ownership is taken before the checks, so data that is refused for a null type atom is
    // deleted here and the caller must not use it after a false result.
    std::shared_ptr<ftr_EvaluatedData> held(data);
    if (!held || held->GetTypeAtom().IsNull()) return false;
    AddId(id);
    // std::move is only a cast; held is emptied inside the assignment, after the key has been
    // built from its type atom. Existing data of the same id and type is replaced.
    m_Data[{id, held->GetTypeAtom()}] = std::move(held);
    return true;
}

void ftr_EvaluatedRep::RemoveData(unsigned id, const omu_Atom& type) { m_Data.erase({id, type}); }

gsl_Matrix ftr_EvaluatedRep::GetTransform(unsigned id) const {
    auto it = m_Transforms.find(id);
    return it == m_Transforms.end() ? gsl_Matrix() : it->second;
}

void ftr_EvaluatedRep::SetTransform(unsigned id, const gsl_Matrix& transform) { m_Transforms[id] = transform; }

// The type key under which mesh data is filed in the evaluated representation. It is created once,
// on first use, and then shared by every mesh lookup.
omu_Atom ftr_FeatureList::MeshDataAtom() {
    static const omu_Atom atom = omu_Atom::CreateAtom("mes_EvaluatedData");
    return atom;
}

const ftr_EvaluatedData* ftr_FeatureList::MeshData(unsigned id) const { return m_Rep.GetDataByType(id, MeshDataAtom()); }
ftr_EvaluatedData* ftr_FeatureList::MeshData(unsigned id) { return m_Rep.GetDataByType(id, MeshDataAtom()); }

// Calling this again for a known id replaces the theory and leaves the instance's mesh in place.
void ftr_FeatureList::AddInstance(unsigned id, const bdo_Theory& theory) {
    m_Instances[id].theory = theory;
    m_Rep.AddId(id);
}

// Evaluated mesh data takes precedence over the mesh kept in the instance entry. Once such data
// exists its answer is final, even if it is null; GetMesh, SetMesh and MeshExists follow the same
// rule.
const bme_Mesh* ftr_FeatureList::ConstGetMesh(unsigned id) const {
    if (const ftr_EvaluatedData* data = MeshData(id)) return data->ConstGetNativeMesh(this);
    auto it = m_Instances.find(id);
    return it == m_Instances.end() ? nullptr : it->second.mesh.get();
}

bme_Mesh* ftr_FeatureList::GetMesh(unsigned id) {
    if (ftr_EvaluatedData* data = MeshData(id)) return data->GetOwnedNativeMesh(this);
    auto it = m_Instances.find(id);
    return it == m_Instances.end() ? nullptr : it->second.mesh.get();
}

void ftr_FeatureList::SetMesh(unsigned id, bme_Mesh* mesh) {
    ++m_SetMeshCount;
    // An unknown id gets an entry with a default theory here, also when the mesh itself goes to
    // the evaluated data below.
    Instance& inst = m_Instances[id];
    m_Rep.AddId(id);
    if (ftr_EvaluatedData* data = MeshData(id)) {
        data->SetNativeMesh(mesh, this);
        return;
    }
    // Resetting an owning pointer to the mesh it already holds would delete a mesh that is still
    // in use, so the same pointer is left alone.
    if (inst.mesh.get() != mesh) inst.mesh.reset(mesh);
}

bool ftr_FeatureList::MeshExists(unsigned id) const {
    if (const ftr_EvaluatedData* data = MeshData(id)) return data->HasNativeMesh(0);
    auto it = m_Instances.find(id);
    return it != m_Instances.end() && it->second.mesh != nullptr;
}

const bdo_Theory& ftr_FeatureList::GetTheory(unsigned id) const {
    // Static, so the reference returned for an unknown instance stays valid after the call.
    static const bdo_Theory kDefault;
    auto it = m_Instances.find(id);
    return it == m_Instances.end() ? kDefault : it->second.theory;
}

// The time is a counter of changes, not a clock. If it stands at 4, stamping kind 2 moves it to 5
// and records 5 for that kind; other kinds keep their older values.
void ftr_FeatureList::UpdateTimeStamp(int kind, bool, const char*) {
    m_Time += 1.0;
    m_KindStamps[kind] = m_Time;
}

// Uses the current count without advancing it, so an instance stamped right after UpdateTimeStamp
// gets the same value as the kind. Reading a stamp that was never set gives 0.
void ftr_FeatureList::UpdateInstanceTimeStamp(unsigned id, int kind) { m_InstanceStamps[{id, kind}] = m_Time; }

double ftr_FeatureList::TimeStamp(int kind) const {
    auto it = m_KindStamps.find(kind);
    return it == m_KindStamps.end() ? 0.0 : it->second;
}

double ftr_FeatureList::InstanceTimeStamp(unsigned id, int kind) const {
    auto it = m_InstanceStamps.find({id, kind});
    return it == m_InstanceStamps.end() ? 0.0 : it->second;
}

// Unlike the const overload, this creates the instance entry for an unknown id, because the caller
// gets a reference it may write to.
bdo_Theory& ftr_FeatureList::GetTheory(unsigned id) { return m_Instances[id].theory; }

// Adds the matching instance ids to the set without clearing it first, so results of several calls
// can be collected in one set. The return value speaks for this call only.
bool ftr_FeatureList::ContainsSpace(bdo_Space space, uti_BitSet& instances) const {
    bool found = false;
    for (const auto& [id, inst] : m_Instances)
        if (inst.theory.GetSpace() == space) {
            instances.Set(id);
            found = true;
        }
    return found;
}

bool ftr_FeatureList::IsLocked(unsigned id, unsigned bits) const {
    const ftr_Feature* f = Get(id);
    if (!f || !f->IsA(ftr_Feature::kInstanceType)) return false;
    const auto* inst = dynamic_cast<const ftr_PartInstance*>(f);
    // One shared bit is enough: lock bits 6 tested with 2 give 2 and count as locked, tested with
    // 1 they give 0.
    return inst && (inst->LockBits() & bits) != 0;
}

gsl_BBox ftr_FeatureList::GetGeomBBox(unsigned id) const {
    const ftr_EvaluatedData* geom = m_Rep.GetGeom(id);
    // The box is stored in the geometry's own coordinates; the instance transform is applied on
    // each query, so a new transform needs no update of the geometry.
    return geom ? geom->GetGeomBBox().Transform(m_Rep.GetTransform(id)) : gsl_BBox();
}

ftr_Feature* ftr_FeatureList::Get(unsigned id) {
    auto it = m_Features.find(id);
    return it == m_Features.end() ? nullptr : it->second.get();
}

const ftr_Feature* ftr_FeatureList::Get(unsigned id) const {
    auto it = m_Features.find(id);
    return it == m_Features.end() ? nullptr : it->second.get();
}

// An id already in use returns the existing feature unchanged. Otherwise the feature is attached
// before Enter, which files it under the id it reports.
ftr_Feature* ftr_FeatureList::AddFeature(unsigned id) {
    if (ftr_Feature* f = Get(id)) return f;
    auto f = std::make_unique<ftr_PlainFeature>(nullptr);
    f->AttachToList(this, id);
    if (id >= m_NextId) m_NextId = id + 1;
    ftr_Feature* raw = f.get();
    Enter(std::move(f));
    return raw;
}

// Takes ownership and keeps the feature's own id if it is free. An id of 0 or one already taken is
// replaced by a new one, so callers must read the id back from the returned feature.
ftr_Feature* ftr_FeatureList::Insert(ftr_Feature* feature) {
    std::unique_ptr<ftr_Feature> held(feature);
    if (!held) return nullptr;
    unsigned id = held->GetID();
    if (id == 0 || m_Features.count(id)) id = NewFeatureId();
    held->AttachToList(this, id);
    // Keeps the next id above every id entered: inserting 12 while the next id is 5 moves it to
    // 13, and later ids cannot collide with it.
    if (id >= m_NextId) m_NextId = id + 1;
    Enter(std::move(held));
    return feature;
}

// The feature must already carry its final id, and that id must not be in the list, or m_Order
// would hold it twice. If two features share name and suffix, the map points to the one entered
// last.
void ftr_FeatureList::Enter(std::unique_ptr<ftr_Feature> feature) {
    const unsigned id = feature->GetID();
    m_IdMap[feature->GetName() + feature->IdMapSuffix()] = id;
    m_Order.push_back(id);
    m_Features[id] = std::move(feature);
}

// Returns 0 for an unknown name. The suffix must be the one the feature gives from IdMapSuffix,
// since the key is the two joined.
unsigned ftr_FeatureList::FindId(const std::string& name, const std::string& suffix) const {
    auto it = m_IdMap.find(name + suffix);
    return it == m_IdMap.end() ? 0u : it->second;
}

// To be called after the name or suffix has changed, with the key from before the change. The old
// key is erased only if it still points to this feature, since another one may have taken it over.
void ftr_FeatureList::RekeyFeature(const ftr_Feature& feature, const std::string& oldKey) {
    auto it = m_IdMap.find(oldKey);
    if (it != m_IdMap.end() && it->second == feature.GetID()) m_IdMap.erase(it);
    if (m_Features.count(feature.GetID())) m_IdMap[feature.GetName() + feature.IdMapSuffix()] = feature.GetID();
}

bool ftr_FeatureList::Delete(unsigned id) {
    auto it = m_Features.find(id);
    if (it == m_Features.end()) return false;
    it->second->PreDelete(true, false);
    // PreDelete may have changed the list; look the feature up again.
    it = m_Features.find(id);
    // PreDelete itself has taken the feature out, so nothing is left to unlink and the deletion
    // counts as done.
    if (it == m_Features.end()) return true;
    // The key is built from the feature's name, so this has to come before the feature is
    // destroyed by the last erase. A key that leads to another feature of the same name stays.
    auto key = m_IdMap.find(it->second->GetName() + it->second->IdMapSuffix());
    if (key != m_IdMap.end() && key->second == id) m_IdMap.erase(key);
    m_Order.erase(std::find(m_Order.begin(), m_Order.end(), id));
    m_Graph->RemoveNode(id);
    m_Features.erase(it);
    return true;
}

std::string ftr_FeatureList::CreateFeatureName(const ftr_Feature& feature, const std::string& base,
                                               const std::string& separator) const {
    const std::string suffix = feature.IdMapSuffix();
    const std::string sep = separator.empty() ? std::string("-") : separator;
    // Returns the lowest free number, so gaps are reused: with base "Cut" and "Cut-1" and "Cut-3"
    // taken under the same suffix, the result is "Cut-2". The name is not reserved until a feature
    // is entered with it.
    for (unsigned n = 1;; ++n) {
        std::string name = base + sep + std::to_string(n);
        if (!m_IdMap.count(name + suffix)) return name;
    }
}

ftr_RegenerationResult ftr_FeatureList::Regenerate(bool force) {
    // The new graph replaces the old one only once it is known to be acyclic.
    auto graph = std::make_unique<dep_Graph>();
    graph->Reserve(m_Order.size());
    for (unsigned id : m_Order) m_Features.at(id)->AddToGraph(*graph);
    std::vector<unsigned> cycle;
    std::vector<unsigned> order = graph->Order(&cycle);
    // An empty order means a cycle only if the graph has nodes; a list without features also gives
    // an empty order and simply regenerates nothing.
    if (order.empty() && graph->NumNodes() != 0) {
        std::string names;
        for (unsigned id : cycle) {
            const ftr_Feature* f = Get(id);
            names += (names.empty() ? "" : ", ") + std::string("\"") + (f ? f->GetName() : std::string()) + "\" (" +
                     std::to_string(id) + ")";
        }
        Fail("The features " + names + " depend on each other in a cycle; nothing was regenerated.");
    }
    // The edited nodes are state of the old graph that the features do not supply, so they are
    // carried over before it is replaced.
    graph->GetEditedNodes() = m_Graph->GetEditedNodes();
    m_Graph = std::move(graph);

    ftr_RegenerationResult result;
    for (unsigned id : order) {
        ftr_Feature* f = Get(id);
        // Suppressed features appear neither in the order nor among the failures. The null check
        // covers ids that no longer have a feature when their turn comes.
        if (!f || f->IsSuppressed()) continue;
        result.order.push_back(id);
        f->BeginRegeneration();
        bool ok = false;
        try {
            ok = f->Regenerate(this, force);
        } catch (const uti_InterruptedException&) {
            // An interruption ends the whole run. The create mode is switched off by hand because
            // the rethrow skips EndRegeneration and SetFailed; features regenerated earlier keep
            // their new state.
            f->m_InCreateMode = false;
            throw;
        } catch (const std::exception& e) {
            // A message the feature has set itself is kept in preference to the exception's text.
            // The failure is recorded below and the loop goes on with the remaining features.
            if (f->GetRegenerationMessage().empty()) f->SetRegenerationMessage(e.what());
            ok = false;
        }
        f->EndRegeneration();
        f->SetFailed(!ok);
        if (!ok) result.failed.push_back(id);
    }
    return result;
}

void ftr_FeatureList::DBWrite(const cls_WriteVisitor& visitor) const {
    if (!visitor.StartWrite(TypeId(), m_Uid)) return;
    visitor.Write(kListTime, m_Time);
    visitor.Write(kListNextId, m_NextId);
    WriteList(visitor, kListFeatures, 1, [&](cls_ListWriter& w) {
        // Written in insertion order, which reading restores because Enter appends each feature as
        // it arrives.
        for (unsigned id : m_Order) {
            cls_WriteVisitor item = w.WriteRequest();
            m_Features.at(id)->DBWrite(item);
        }
    });
    WriteList(visitor, kListInstanceIds, 57, [&](cls_ListWriter& w) {
        for (const auto& kv : m_Instances) w.AddUnsigned(kv.first);
    });
    // Four numbers per instance: space, analysis, type and flag of its theory.
    WriteList(visitor, kListTheories, 54, [&](cls_ListWriter& w) {
        // Runs over the same map as the instance ids above, so the fifth to eighth numbers belong
        // to the second id. Reading relies on this order of four.
        for (const auto& kv : m_Instances) {
            const bdo_Theory& t = kv.second.theory;
            w.Add(static_cast<std::int64_t>(t.GetSpace()));
            w.Add(static_cast<std::int64_t>(t.GetAnalysis()));
            w.Add(static_cast<std::int64_t>(t.GetType()));
            w.Add(static_cast<std::int64_t>(t.GetFlag() ? 1 : 0));
        }
    });
    WriteList(visitor, kListStampKinds, 54, [&](cls_ListWriter& w) {
        for (const auto& kv : m_KindStamps) w.Add(static_cast<std::int64_t>(kv.first));
    });
    WriteList(visitor, kListStampTimes, 52, [&](cls_ListWriter& w) {
        for (const auto& kv : m_KindStamps) w.Add(kv.second);
    });
}

ftr_FeatureList::ftr_FeatureList(const cls_ReadVisitor& visitor)
    : m_Graph(std::make_unique<dep_Graph>()), m_BaseFeature(std::make_unique<ftr_PlainFeature>(nullptr)),
      m_Uid(visitor.GetUid()) {
    m_Time = visitor.Read(kListTime, 0.0);
    // A stored 0 is raised to 1, because 0 stands for no feature.
    m_NextId = std::max(1u, visitor.Read(kListNextId, 1u));
    {
        cls_ListReader ids(cls_ReadVisitor(visitor, kListInstanceIds));
        cls_ListReader theories(cls_ReadVisitor(visitor, kListTheories));
        // Three instances need exactly 12 numbers. Checking before the loop keeps it from reading
        // past the theories or shifting them to the wrong instance.
        if (theories.Count() != 4 * ids.Count()) Fail("The stored feature list has instances without theories.");
        while (ids.More()) {
            const auto id = static_cast<unsigned>(ids.NextUint());
            const auto space = static_cast<bdo_Space>(theories.NextInt());
            const auto analysis = static_cast<bdo_Analysis>(theories.NextInt());
            const auto type = static_cast<bdo_Type>(theories.NextInt());
            m_Instances[id].theory = bdo_Theory(space, analysis, type, theories.NextInt() != 0);
            m_Rep.AddId(id);
        }
    }
    {
        // Kinds and times are matched by position, as DBWrite produced both from one map; reading
        // stops at the end of the shorter list.
        cls_ListReader kinds(cls_ReadVisitor(visitor, kListStampKinds));
        cls_ListReader times(cls_ReadVisitor(visitor, kListStampTimes));
        while (kinds.More() && times.More()) m_KindStamps[static_cast<int>(kinds.NextInt())] = times.NextDouble();
    }
    cls_ListReader features(cls_ReadVisitor(visitor, kListFeatures));
    while (features.More()) {
        std::unique_ptr<ftr_Feature> f(features.NextObject<ftr_Feature>());
        if (!f) continue;
        const unsigned id = f->GetID();
        // Insert would hand out a new id here, but stored ids may be referred to elsewhere, so a
        // missing or repeated id ends the reading with an exception.
        if (id == 0 || m_Features.count(id))
            Fail("The stored feature list holds feature id " + std::to_string(id) + " twice or without an id.");
        f->AttachToList(this, id);
        if (id >= m_NextId) m_NextId = id + 1;
        Enter(std::move(f));
    }
}

void ftr_FeatureList::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    registrar.AddClassMD(new cls_TypeAdapter<ftr_FeatureList>("ftr_FeatureList", 800u, 1u))
        .AddAttribute(kListTime, cls_AttrDouble, 1, 0)
        .AddAttribute(kListNextId, cls_AttrUnsigned, 1, 0)
        .AddAttribute(kListFeatures, cls_AttrObject, cls_ListTypeId, 1)
        .AddAttribute(kListInstanceIds, cls_AttrObject, cls_ListTypeId, 57)
        .AddAttribute(kListTheories, cls_AttrObject, cls_ListTypeId, 54)
        .AddAttribute(kListStampKinds, cls_AttrObject, cls_ListTypeId, 54)
        .AddAttribute(kListStampTimes, cls_AttrObject, cls_ListTypeId, 52);
}

const std::vector<gdy_Reinforcement>* ftr_FeatureList::Reinforcements(unsigned id) const {
    auto it = m_Reinforcements.find(id);
    return it == m_Reinforcements.end() ? nullptr : &it->second;
}

// An empty vector removes the entry, so Reinforcements returns null for an instance without any
// and never a pointer to an empty vector.
void ftr_FeatureList::SetReinforcements(unsigned id, std::vector<gdy_Reinforcement> reinforcements) {
    if (reinforcements.empty())
        m_Reinforcements.erase(id);
    else
        m_Reinforcements[id] = std::move(reinforcements);
}
