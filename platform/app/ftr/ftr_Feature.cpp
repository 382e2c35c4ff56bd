/*
 * Holds the state and default behaviour that concrete features inherit, and moves the base record
 * to and from the model database. Renaming, time stamps, evaluated data and transforms go through
 * the owning list when there is one, and have a fallback for a feature without a list.
 * Regeneration is bracketed by BeginRegeneration and EndRegeneration, which turn the pending
 * create flag into create mode for one run. The read constructor, DBWrite and BuildClassMetadata
 * work on the same field handles and must be changed together.
 */
#include "app/ftr/ftr_Feature.h"

#include <sstream>

#include "app/cls/cls_AbsTypeAdapter.h"
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ListReader.h"
#include "app/cls/cls_ListWriter.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/dep/dep_Graph.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/nex/nex_TextException.h"

namespace {
// Index and name of each stored field. Reading, writing and the class metadata all use these
// handles, so an index must stay unique within the class.
const cls_FieldHandle kId(0, "_id");
const cls_FieldHandle kName(1, "_name");
const cls_FieldHandle kType(2, "_featureType");
const cls_FieldHandle kSuppressed(3, "_suppressed");
const cls_FieldHandle kFailed(4, "_failed");
const cls_FieldHandle kFlags(5, "_flags");
const cls_FieldHandle kMessage(6, "_message");
// Parents as one list: id * 2 + 1 for a permanent parent, id * 2 for another.
const cls_FieldHandle kParents(7, "_parents");
// Parameters as two lists: names and labels alternating; values and kinds alternating.
const cls_FieldHandle kParamTexts(8, "_paramTexts");
const cls_FieldHandle kParamValues(9, "_paramValues");
// One handle per stamp, in stamp order: the loops below pair kStamps[i] with m_Stamps[i].
const cls_FieldHandle kStamps[ftr_Feature::kNumTimeStamps] = {
    {10, "_stamp0"}, {11, "_stamp1"}, {12, "_stamp2"}, {13, "_stamp3"}, {14, "_stamp4"}};
const cls_FieldHandle kInstStamps[ftr_Feature::kNumTimeStamps] = {
    {15, "_instStamp0"}, {16, "_instStamp1"}, {17, "_instStamp2"}, {18, "_instStamp3"}, {19, "_instStamp4"}};

// Being noreturn, it lets GetParamByName end in a call to it without a return statement.
[[noreturn]] void Fail(const std::string& text) { NEX_THROW(nex_TextException(atr_String(text))); }

bool StampInRange(int stamp) { return stamp >= 0 && stamp < ftr_Feature::kNumTimeStamps; }
}  // namespace

// The pending flag is set by this constructor alone, so a copied or stored feature does not enter
// create mode at its next regeneration.
ftr_Feature::ftr_Feature(ftr_FeatureList* list)
    : m_List(list), m_Id(list ? list->NewFeatureId() : 0), m_CreatePending(true) {}

// The backup and both create flags are left out and take their defaults, so a Restore on the copy
// does nothing until it has had a Backup of its own.
ftr_Feature::ftr_Feature(const ftr_Feature& other)
    : m_State(other.m_State),
      m_Flags(other.m_Flags),
      m_List(other.m_List),
      m_Id(other.m_Id),
      m_Name(other.m_Name),
      m_FeatureType(other.m_FeatureType),
      m_Parents(other.m_Parents),
      m_Params(other.m_Params),
      m_Message(other.m_Message),
      m_Suppressed(other.m_Suppressed),
      m_Failed(other.m_Failed),
      m_OutOfDate(other.m_OutOfDate),
      m_Uid(other.m_Uid) {
    for (int i = 0; i < kNumTimeStamps; ++i) {
        m_Stamps[i] = other.m_Stamps[i];
        m_InstanceStamps[i] = other.m_InstanceStamps[i];
    }
    for (int i = 0; i < 2; ++i) m_Entities[i] = other.m_Entities[i];
    // The maps are owned through unique_ptr and have to be cloned; a kind that was never created
    // stays null in the copy.
    for (int k = 0; k < kPersIdMapKinds; ++k)
        if (other.m_PersIdMaps[k]) m_PersIdMaps[k] = std::make_unique<ftr_PersIdMap>(*other.m_PersIdMaps[k]);
}

// The target's own backup and create flags are left as they are, too.
ftr_Feature& ftr_Feature::operator=(const ftr_Feature& other) {
    if (this == &other) return *this;
    // The id, list and uid stay: assignment gives a feature another's content, not its place.
    m_State = other.m_State;
    m_Flags = other.m_Flags;
    m_Name = other.m_Name;
    m_FeatureType = other.m_FeatureType;
    m_Parents = other.m_Parents;
    m_Params = other.m_Params;
    m_Message = other.m_Message;
    m_Suppressed = other.m_Suppressed;
    m_Failed = other.m_Failed;
    m_OutOfDate = other.m_OutOfDate;
    for (int i = 0; i < kNumTimeStamps; ++i) {
        m_Stamps[i] = other.m_Stamps[i];
        m_InstanceStamps[i] = other.m_InstanceStamps[i];
    }
    for (int i = 0; i < 2; ++i) m_Entities[i] = other.m_Entities[i];
    // A kind the source lacks is reset here, so that no map of the target's former content
    // survives.
    for (int k = 0; k < kPersIdMapKinds; ++k)
        m_PersIdMaps[k] = other.m_PersIdMaps[k] ? std::make_unique<ftr_PersIdMap>(*other.m_PersIdMaps[k]) : nullptr;
    return *this;
}

// The defaults match what DBWrite leaves out: an empty message and stamps of 0.0. The list pointer
// stays null until AttachToList, so until then the methods that need a list use their fallbacks.
ftr_Feature::ftr_Feature(const cls_ReadVisitor& visitor)
    : m_State(1),
      m_Flags(static_cast<std::uint8_t>(visitor.Read(kFlags, 0u))),
      m_Id(visitor.Read(kId, 0u)),
      m_Name(visitor.Read(kName, std::string())),
      m_FeatureType(visitor.Read(kType, 0)),
      m_Message(visitor.Read(kMessage, std::string())),
      m_Suppressed(visitor.Read(kSuppressed, false)),
      m_Failed(visitor.Read(kFailed, false)),
      m_Uid(visitor.GetUid()) {
    for (int i = 0; i < kNumTimeStamps; ++i) {
        m_Stamps[i] = visitor.Read(kStamps[i], 0.0);
        m_InstanceStamps[i] = visitor.Read(kInstStamps[i], 0.0);
    }
    // DBWrite leaves the list out when there are no parents, so its absence is a normal case.
    if (visitor.Has(kParents)) {
        cls_ListReader parents(cls_ReadVisitor(visitor, kParents));
        while (parents.More()) {
            // Undoes the packing of DBWrite: 15 gives 15 / 2 = 7 with remainder 1, the permanent
            // parent 7, and 14 gives parent 7 as not permanent.
            const std::int64_t code = parents.NextInt();
            // Without this test, -3 would give -3 / 2 = -1, which turns into a huge id in the
            // unsigned cast.
            if (code < 0) Fail("The stored feature " + std::to_string(m_Id) + " has a negative parent id.");
            m_Parents.push_back(Parent{static_cast<unsigned>(code / 2), (code % 2) != 0});
        }
    }
    if (visitor.Has(kParamTexts) || visitor.Has(kParamValues)) {
        cls_ListReader texts(cls_ReadVisitor(visitor, kParamTexts));
        cls_ListReader values(cls_ReadVisitor(visitor, kParamValues));
        // Both lists hold two entries per parameter, so three parameters give 6 and 6. With
        // unequal counts, names and values could no longer be paired.
        if (texts.Count() != values.Count())
            Fail("The stored parameters of feature " + std::to_string(m_Id) + " are incomplete.");
        while (texts.More() && values.More()) {
            ftr_Param p;
            p.name = texts.NextString();
            // The tests for a second entry cover an odd count: 5 and 5 entries give three
            // parameters, the last with an empty label and kind 0.
            p.label = texts.More() ? texts.NextString() : std::string();
            p.value = values.NextDouble();
            // The kind shares a list of doubles with the value, hence the conversion back to int.
            p.kind = values.More() ? static_cast<int>(values.NextDouble()) : 0;
            m_Params.push_back(std::move(p));
        }
    }
}

ftr_Feature::~ftr_Feature() = default;

// The short bodies from here on are defaults for subclasses to override; they ignore the flags
// they are passed.
bool ftr_Feature::PreDelete(bool, bool) { return true; }
ftr_Feature* ftr_Feature::Copy() const { return nullptr; }
void ftr_Feature::DeleteOrRewireMesh(ftr_FeatureList*) {}
bool ftr_Feature::HasFixInSpaceParam() const { return false; }

void ftr_Feature::SetName(std::string name) {
    if (m_List) {
        // The old key has to be built before the name changes, since the list needs it to find the
        // existing entry. It includes the suffix, as the map's keys do.
        const std::string oldKey = m_Name + IdMapSuffix();
        m_Name = std::move(name);
        m_List->RekeyFeature(*this, oldKey);
    } else {
        m_Name = std::move(name);
    }
}

// Resume, SetSuppressed and Restore all pass through this virtual method, so an override takes
// effect for them as well.
void ftr_Feature::Suppress(bool suppress) { m_Suppressed = suppress; }
bool ftr_Feature::IsDetachable() const { return false; }
bool ftr_Feature::IsDisplayable() const { return true; }
bool ftr_Feature::AllowOnInvalidGeometry() const { return false; }
void ftr_Feature::Resume() { Suppress(false); }
bool ftr_Feature::IsOk(bool) const { return !m_Failed; }
std::string ftr_Feature::GetNoModParamErrString() const { return std::string(); }
int ftr_Feature::GetSpace() const { return m_List ? static_cast<int>(m_List->GetTheory(1000).GetSpace()) : 0; }
bool ftr_Feature::IsSketchPlacementConstrained() const { return false; }
bool ftr_Feature::EditableInLockedList() const { return false; }
bool ftr_Feature::IsOutOfDate() const { return m_OutOfDate; }
void ftr_Feature::SetOutOfDate(bool outOfDate) { m_OutOfDate = outOfDate; }
void ftr_Feature::UpdateTimeStamps() { UpdateTimeStamp(ftr_TS_GEOMETRY, false); }

// A bad stamp number throws here, while GetInstanceTimestamp answers 0.0 for it.
void ftr_Feature::UpdateInstanceTimeStamp(int stamp) {
    if (!StampInRange(stamp)) Fail("There is no instance time stamp " + std::to_string(stamp) + ".");
    // Without a list there is no clock, so the stamp counts up by one: 0.0, 1.0, 2.0. It still
    // differs from its last value.
    m_InstanceStamps[stamp] = m_List ? m_List->NextTime() : m_InstanceStamps[stamp] + 1.0;
}

double ftr_Feature::GetInstanceTimestamp(int stamp) const {
    return StampInRange(stamp) ? m_InstanceStamps[stamp] : 0.0;
}

// Holds one level: a second Backup replaces the first.
void ftr_Feature::Backup() { m_Backup = std::make_unique<Snapshot>(Snapshot{m_Name, m_Suppressed, m_Parents, m_Params}); }

void ftr_Feature::Restore() {
    if (!m_Backup) return;
    // Moving the snapshot out uses it up, so a second Restore without a new Backup returns at the
    // test above.
    std::unique_ptr<Snapshot> b = std::move(m_Backup);
    m_Parents = b->parents;
    m_Params = b->params;
    // Calls the virtual method instead of setting the field, so that a subclass can react to the
    // change.
    Suppress(b->suppressed);
    // An unchanged name is skipped, which spares the list a needless re-keying.
    if (b->name != m_Name) SetName(b->name);
}

void ftr_Feature::AddToGraph(dep_Graph& graph) const {
    std::vector<unsigned> parents;
    parents.reserve(m_Parents.size());
    // Passes on permanent and other parents alike; the graph does not learn the difference.
    for (const Parent& p : m_Parents) parents.push_back(p.id);
    graph.AddNode(m_Id, parents, true);
}

std::string ftr_Feature::GetDescription() const { return m_Name; }
std::string ftr_Feature::GetSpecDescription() const { return std::string(); }

void ftr_Feature::GetFeatureEntities(std::vector<bmg_HitRecord*>& first, std::vector<bmg_HitRecord*>& second) const {
    for (const bmg_HitRecord& r : m_Entities[0]) first.push_back(new bmg_HitRecord(r));
    for (const bmg_HitRecord& r : m_Entities[1]) second.push_back(new bmg_HitRecord(r));
}

unsigned ftr_Feature::GetEditedInstance(bool) const { return 1000; }
void ftr_Feature::GetEditedInstances(bool, uti_BitSet&) const {}
bool ftr_Feature::WillRegenerateChangeGeometry() const { return false; }
std::string ftr_Feature::IdMapSuffix() const { return std::string(); }
bool ftr_Feature::OkToDeletePartMeshOnCreation() const { return false; }
int ftr_Feature::GetAcisVersion() const { return -1; }
void ftr_Feature::SetAcisVersion(int) {}
std::uint32_t ftr_Feature::DynTypeId() const { return TypeId(); }
bool ftr_Feature::IsHistoryFeature() const { return true; }
bool ftr_Feature::IsRollbackTarget() const { return true; }
const std::string& ftr_Feature::GetRegenerationMessage() const { return m_Message; }

void ftr_Feature::DBWrite(const cls_WriteVisitor& visitor) const {
    // State, out-of-date flag, entity records and persistent-id maps are not part of this record.
    // A feature read back starts with state 1, up to date, and with none of the others.
    if (!visitor.StartWrite(TypeId(), m_Uid)) return;
    visitor.Write(kId, m_Id);
    visitor.Write(kName, m_Name);
    visitor.Write(kType, m_FeatureType);
    visitor.Write(kSuppressed, m_Suppressed);
    visitor.Write(kFailed, m_Failed);
    visitor.Write(kFlags, static_cast<unsigned>(m_Flags));
    if (!m_Message.empty()) visitor.Write(kMessage, m_Message);
    for (int i = 0; i < kNumTimeStamps; ++i) {
        // A stamp of 0.0 is left out, as the reader falls back to that value.
        if (m_Stamps[i] != 0.0) visitor.Write(kStamps[i], m_Stamps[i]);
        if (m_InstanceStamps[i] != 0.0) visitor.Write(kInstStamps[i], m_InstanceStamps[i]);
    }
    // The lists get a uid of their own per save: they belong to this record alone.
    if (!m_Parents.empty()) {
        cls_WriteVisitor list(visitor, kParents);
        if (list.StartWrite(cls_ListTypeId, cls_Uid())) {
            // The collection numbers 54, 55 and 52 are the ones BuildClassMetadata declares for
            // the three lists; keep both places equal.
            list.CheckCollectionType(54);
            cls_ListWriter w(list);
            // Widens to 64 bits before doubling, since a large id would overflow otherwise:
            // 3000000000 becomes 6000000001 when permanent.
            for (const Parent& p : m_Parents) w.Add(static_cast<std::int64_t>(p.id) * 2 + (p.permanent ? 1 : 0));
        }
    }
    if (!m_Params.empty()) {
        cls_WriteVisitor texts(visitor, kParamTexts);
        if (texts.StartWrite(cls_ListTypeId, cls_Uid())) {
            texts.CheckCollectionType(55);
            cls_ListWriter w(texts);
            // Name then label here, and value then kind below, both in parameter order; the reader
            // relies on that alternation and on the equal order.
            for (const ftr_Param& p : m_Params) {
                w.Add(p.name);
                w.Add(p.label);
            }
        }
        cls_WriteVisitor values(visitor, kParamValues);
        if (values.StartWrite(cls_ListTypeId, cls_Uid())) {
            values.CheckCollectionType(52);
            cls_ListWriter w(values);
            for (const ftr_Param& p : m_Params) {
                w.Add(p.value);
                w.Add(static_cast<double>(p.kind));
            }
        }
    }
}

void ftr_Feature::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    // The class has a pure virtual Regenerate and cannot be constructed itself, so it is
    // registered through the abstract adapter.
    cls_ClassMetadata& md = registrar.AddClassMD(new cls_AbsTypeAdapter<ftr_Feature>("ftr_Feature", ClassVersion(), 1u));
    md.AddAttribute(kId, cls_AttrUnsigned, 1, 0)
        .AddAttribute(kName, cls_AttrString, 1, 0)
        .AddAttribute(kType, cls_AttrInt, 1, 0)
        .AddAttribute(kSuppressed, cls_AttrBool, 1, 0)
        .AddAttribute(kFailed, cls_AttrBool, 1, 0)
        .AddAttribute(kFlags, cls_AttrUnsigned, 1, 0)
        .AddAttribute(kMessage, cls_AttrString, 1, 0)
        .AddAttribute(kParents, cls_AttrObject, cls_ListTypeId, 54)
        .AddAttribute(kParamTexts, cls_AttrObject, cls_ListTypeId, 55)
        .AddAttribute(kParamValues, cls_AttrObject, cls_ListTypeId, 52);
    // Stored indices 10 to 14 are the feature stamps and 15 to 19 the instance stamps, declared
    // here in alternation.
    for (int i = 0; i < kNumTimeStamps; ++i) {
        md.AddAttribute(kStamps[i], cls_AttrDouble, 1, 0);
        md.AddAttribute(kInstStamps[i], cls_AttrDouble, 1, 0);
    }
}

// With two parents, 1 and 2 pass while 0 and 3 throw. Callers may then subtract 1 and index
// without a further test.
void ftr_Feature::CheckParentIndex(int n) const {
    if (n < 1 || n > NmrParentIDs())
        Fail("Feature \"" + m_Name + "\" has " + std::to_string(NmrParentIDs()) + " parents; there is no parent " +
             std::to_string(n) + " (parents are counted from 1).");
}

// Does not look for duplicates: an id appended twice counts as two parents.
void ftr_Feature::AppendParentID(unsigned id, bool permanent) { m_Parents.push_back(Parent{id, permanent}); }

void ftr_Feature::ClearNonPermanentParents() {
    // The remaining parents keep their order but move up. With 7 permanent, 9 not and 12
    // permanent, parent 12 goes from number 3 to number 2.
    std::erase_if(m_Parents, [](const Parent& p) { return !p.permanent; });
}

unsigned ftr_Feature::GetNthParentID(int n) const {
    CheckParentIndex(n);
    return m_Parents[static_cast<std::size_t>(n - 1)].id;
}

bool ftr_Feature::IsNthParentPermanent(int n) const {
    CheckParentIndex(n);
    return m_Parents[static_cast<std::size_t>(n - 1)].permanent;
}

void ftr_Feature::AddParam(const std::string& name, const std::string& label, double value, int kind) {
    for (ftr_Param& p : m_Params)
        if (p.name == name) {
            // Overwrites in place, so the parameter keeps its position in DisplayParams and in the
            // stored lists.
            p = ftr_Param{name, label, value, kind};
            return;
        }
    // Growing the vector can move its elements, so a reference from GetParamByName must not be
    // kept across the addition of a new name.
    m_Params.push_back(ftr_Param{name, label, value, kind});
}

bool ftr_Feature::HasParam(const std::string& name) const {
    for (const ftr_Param& p : m_Params)
        if (p.name == name) return true;
    return false;
}

ftr_Param& ftr_Feature::GetParamByName(const std::string& name) {
    // Shares the search with the const overload. Casting const away is valid because this object
    // is not const here.
    return const_cast<ftr_Param&>(static_cast<const ftr_Feature&>(*this).GetParamByName(name));
}

const ftr_Param& ftr_Feature::GetParamByName(const std::string& name) const {
    for (const ftr_Param& p : m_Params)
        if (p.name == name) return p;
    Fail("Feature \"" + m_Name + "\" has no parameter \"" + name + "\".");
}

std::string ftr_Feature::DisplayParams() const {
    std::ostringstream out;
    for (const ftr_Param& p : m_Params) out << p.name << " (" << p.label << ") = " << p.value << '\n';
    return out.str();
}

void ftr_Feature::UpdateTimeStamp(int stamp, bool) {
    // Checked before the array is indexed; GetTimeStamp returns 0.0 for a bad number instead of
    // throwing.
    if (!StampInRange(stamp)) Fail("There is no feature time stamp " + std::to_string(stamp) + ".");
    m_Stamps[stamp] = m_List ? m_List->NextTime() : m_Stamps[stamp] + 1.0;
}

double ftr_Feature::GetTimeStamp(int stamp) const { return StampInRange(stamp) ? m_Stamps[stamp] : 0.0; }

const ftr_EvaluatedRep* ftr_Feature::EvaluatedRep() const { return m_List ? &m_List->ConstEvaluatedRep() : nullptr; }

gsl_Matrix ftr_Feature::GetTransform(unsigned instanceId) const {
    // These cases return before the evaluated representation is asked for anything.
    if (!m_List || instanceId == 0 || instanceId == 1000) return gsl_Matrix();
    return m_List->ConstEvaluatedRep().GetTransform(instanceId);
}

// The first run after construction copies true into the mode. EndRegeneration then clears both
// flags, so the next run copies false.
void ftr_Feature::BeginRegeneration() { m_InCreateMode = m_CreatePending; }

// Needed after each BeginRegeneration; without it the pending flag would survive and the following
// run would count as a creation again.
void ftr_Feature::EndRegeneration() {
    m_InCreateMode = false;
    m_CreatePending = false;
    m_State = 1;
}

// The map stays owned by the feature. Null covers both a kind outside 0 to 3 and one not yet
// created.
ftr_PersIdMap* ftr_Feature::GetPersIdMap(int kind) const {
    if (kind < 0 || kind >= kPersIdMapKinds) return nullptr;
    return m_PersIdMaps[kind].get();
}

ftr_PersIdMap* ftr_Feature::CreatePersIdMap(int kind) {
    if (kind < 0 || kind >= kPersIdMapKinds) return nullptr;
    // An existing map is returned with its content, so repeated calls do not lose entries.
    if (!m_PersIdMaps[kind]) m_PersIdMaps[kind] = std::make_unique<ftr_PersIdMap>();
    return m_PersIdMaps[kind].get();
}

void ftr_Feature::AddFeatureEntity(int list, const bmg_HitRecord& record) {
    // Any list number other than 0 or 1 is ignored without an error.
    if (list == 0 || list == 1) m_Entities[list].push_back(record);
}
