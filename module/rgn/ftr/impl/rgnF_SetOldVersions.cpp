/*
 * Carries region base records stored at versions 800, 1012 and 1034 up to the current layout, one
 * step at a time. Each reader class declares the old schema and binds a conversion function on the
 * converter of the version it leads to. Two of the steps need data from other stored rows, so they
 * scan the conversion context once for a lookup table and keep it there under a text key. An 800
 * record passes through all three functions in order.
 */
#include "rgn/ftr/impl/rgnF_SetOldVersions.h"

#include <unordered_map>
#include <unordered_set>

#include "app/cls/cls_ClassMetadata.h"
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_Record.h"
#include "app/cow/cow_CountedHld.h"
#include "app/dbc/dbc_ConversionContext.h"
#include "app/dbc/dbc_DatabaseConverter.h"
#include "app/dbc/dbc_OldClassRegistrar.h"
#include "app/dbc/dbc_OldClassVersion.h"
#include "app/dbc/dbc_Row.h"
#include "app/ftr/ftr_Feature.h"
#include "rgn/ftr/impl/rgnF_Set.h"

namespace {

constexpr std::uint32_t kGeometrySet = 599u * 65536u + 5u;
constexpr std::uint32_t kSetNames = 830u * 65536u + 1u;
const rfm_FieldHandle kBaseOid("##BaseClassOID");

// The schema shared by the three old versions: 800 has the first three attributes, 1012 and
// 1034 add "_is_reinforcement".
void DefineOldSchema(cls_ClassRegistrar& registrar, std::uint32_t version) {
    cls_ClassMetadata& md =
        registrar.CreateClassMD("rgnF_Set", rgnF_Set::TypeId(), version, nullptr, ftr_Feature::TypeId());
    md.AddAttribute(cls_FieldHandle(0, "_setTypeBits"), cls_AttrInt, 1, 0)
        .AddAttribute(cls_FieldHandle(1, "_space"), cls_AttrInt, 1, 0)
        .AddAttribute(cls_FieldHandle(2, "_internal"), cls_AttrBool, 1, 0);
    // 1012 and 1034 have the same attributes and differ only in the kind bits, where the step
    // between them may add 16.
    if (version >= 1012) md.AddAttribute(cls_FieldHandle(3, "_is_reinforcement"), cls_AttrBool, 1, 0);
}

class rgnF_Set_800 : public dbc_OldClassVersion {
public:
    void DefineSchema(cls_ClassRegistrar& registrar) override { DefineOldSchema(registrar, 800); }
    void SchemaChanges(dbc_DatabaseConverter& converter) override {
        // The converter is chosen by the target version, the upgrade by the source version; the
        // same pattern holds in the two classes below.
        converter.GetConverter(1012).Upgrade("rgnF_Set", rgnF_Set::TypeId(), 800).BindConversionFunction(&rgnF_SetUpgrade800);
    }
};

class rgnF_Set_1012 : public dbc_OldClassVersion {
public:
    void DefineSchema(cls_ClassRegistrar& registrar) override { DefineOldSchema(registrar, 1012); }
    void SchemaChanges(dbc_DatabaseConverter& converter) override {
        converter.GetConverter(1034)
            .Upgrade("rgnF_Set", rgnF_Set::TypeId(), 1012)
            .BindConversionFunction(&rgnF_SetUpgrade1012);
    }
};

class rgnF_Set_1034 : public dbc_OldClassVersion {
public:
    void DefineSchema(cls_ClassRegistrar& registrar) override { DefineOldSchema(registrar, 1034); }
    void SchemaChanges(dbc_DatabaseConverter& converter) override {
        converter.GetConverter(1138)
            .Upgrade("rgnF_Set", rgnF_Set::TypeId(), 1034)
            .BindConversionFunction(&rgnF_SetUpgrade1034);
    }
};

using ReinforcementByRegion = std::unordered_map<std::uint64_t, bool>;
using SetIds = std::unordered_set<std::int64_t>;

// The "_is_reinforcement" of every stored version-800 geometry set, by its region row.
ReinforcementByRegion ReadReinforcements(const dbc_ConversionContext& context) {
    ReinforcementByRegion map;
    for (const auto& stored : context.RecordsOfType(kGeometrySet)) {
        // Only version 800 geometry sets are consulted for the flag.
        if (stored->version != 800) continue;
        // The row is laid over a copy, not over the shared stored record.
        cls_Record copy = *stored;
        const dbc_Row row(copy);
        const std::int64_t region = row.GetInt(kBaseOid, 0);
        // Rows without a positive base oid are left out. If two geometry sets name the same
        // region, the one visited last decides.
        if (region > 0) map[static_cast<std::uint64_t>(region)] = row.GetInt(rfm_FieldHandle("_is_reinforcement"), 0) != 0;
    }
    return map;
}

SetIds ReadSetIds(const dbc_ConversionContext& context) {
    SetIds ids;
    for (const auto& stored : context.RecordsOfType(kSetNames)) {
        cls_Record copy = *stored;
        const dbc_Row row(copy);
        // The presence test keeps a row without the field from adding a false id 0.
        if (row.Has(rfm_FieldHandle("setId"))) ids.insert(row.GetInt(rfm_FieldHandle("setId"), 0));
    }
    return ids;
}

void Register(dbc_OldClassVersion* reader) {
    // The counted handle receives the newly allocated reader.
    omi_Singleton<dbc_OldClassRegistrar>::Instance().Register(cow_CountedHld<dbc_OldClassVersion>(reader), 1);
}

}  // namespace

void* rgnF_SetUpgrade800(const dbc_Row& oldRow, dbc_Row& newRow, int) {
    bool reinforcement = false;
    if (dbc_ConversionContext* context = dbc_ConversionContext::Current()) {
        // The key must stay unique to this table and its type, since the second upgrade caches a
        // different type in the same context.
        const ReinforcementByRegion& map = context->Cached<ReinforcementByRegion>(
            "rgnF_Set 800: reinforcement by region", [context] { return ReadReinforcements(*context); });
        // The lookup works backwards: the geometry set points at its region row, so the map is
        // keyed by the region's oid.
        auto it = map.find(oldRow.Oid());
        reinforcement = it != map.end() && it->second;
    }
    // Written in every case, so the new field is false when there is no context or no matching
    // geometry set.
    newRow.SetBool(rfm_FieldHandle("_is_reinforcement"), reinforcement);
    return nullptr;
}

void* rgnF_SetUpgrade1012(const dbc_Row& oldRow, dbc_Row& newRow, int) {
    dbc_ConversionContext* context = dbc_ConversionContext::Current();
    if (!context) return nullptr;
    const SetIds& ids =
        context->Cached<SetIds>("rgnF_Set 1012: named set ids", [context] { return ReadSetIds(*context); });
    // With no named sets at all, the base row lookup is skipped for each region.
    if (ids.empty()) return nullptr;
    const std::int64_t baseOid = oldRow.GetInt(kBaseOid, 0);
    if (baseOid <= 0) return nullptr;
    auto base = context->Record(static_cast<std::uint64_t>(baseOid));
    // The id is trusted only from a plain feature row; a missing record or one of another type
    // leaves the bits as they were.
    if (!base || base->typeId != ftr_Feature::TypeId()) return nullptr;
    cls_Record copy = *base;
    const dbc_Row baseRow(copy);
    // The path is region row to base feature row to its "_id", which must be among the collected
    // ids.
    if (!ids.count(baseRow.GetInt(rfm_FieldHandle("_id"), 0))) return nullptr;
    const rfm_FieldHandle bits("_setTypeBits");
    // Example: a geometry surface with bits 9 becomes 25; bits already holding 16 do not change.
    newRow.SetInt(bits, oldRow.GetInt(bits, 0) | rgnF_REINFORCEMENT_NAMES);
    return nullptr;
}

void* rgnF_SetUpgrade1034(const dbc_Row&, dbc_Row& newRow, int) {
    // Without this the reading constructor's default would make older regions not writeable.
    newRow.SetBool(rfm_FieldHandle("_is_writeable"), true);
    return nullptr;
}

void rgnF_RegisterSetOldVersions() {
    // The local static runs its initializer on the first call and never again, even with
    // concurrent callers, so repeated calls do not register duplicates.
    static const bool registered = [] {
        Register(new rgnF_Set_800());
        Register(new rgnF_Set_1012());
        Register(new rgnF_Set_1034());
        return true;
    }();
    (void)registered;
}
