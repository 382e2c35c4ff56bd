/*
 * Turns a stored choice of geometry into kernel attributes at each regeneration. Regenerate
 * recovers the picked entities into parallel arrays of components and instance ids, and
 * RegeneratePostRecover extends these with the members of the listed region sets, then calls the
 * virtual AttachAttribute once per component. The set ids are looked up in the feature list only
 * at that moment, so a control follows later changes of those sets. Reading and writing wrap the
 * geometry-set record and keep the uid of the set-id list, which is stored as an object of its
 * own.
 */
#include "rgn/ftr/impl/rgnF_Property.h"

#include <exception>
#include <new>

#include "app/cls/cls_AbsTypeAdapter.h"
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_Record.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/cls/cls_xp1DArrayList.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/nex/nex_OutOfMemoryException.h"
#include "app/uti/uti_InterruptedException.h"
#include "cax/impl/cax_PrimEnums.h"

namespace {

// Source and line are used only for the out-of-memory exception that replaces a std::bad_alloc
// during recovery.
constexpr const char* kSource = "module/rgn/ftr/impl/rgnF_Property";
constexpr int kRecoverLine = 164;

const cls_FieldHandle kSetIds(0, "_set_ids");
const cls_FieldHandle kKind(1, "_property_kind");
const cls_FieldHandle kDominance(2, "_dominance_level");

}  // namespace

rgnF_Property::rgnF_Property(ftr_FeatureList* list, const cow_List<gml_InstanceGC>& components,
                             cax_MigrationType split, cax_MigrationType merge, cax_PropertyKind kind,
                             unsigned dominance, bool flag)
    : rgnF_GeomSet(list, components, split, merge, kind == PROPERTY_SOFTEN, rgnF_GEOMETRY, rgnF_NameMap(), flag),
      m_Kind(kind),
      m_Dominance(dominance) {
    m_Internal = true;
}

rgnF_Property::rgnF_Property(ftr_FeatureList* list, const rgnF_HitArray* vertices, const rgnF_HitArray* edges,
                             const rgnF_HitArray* faces, const rgnF_HitArray* cells, const std::vector<int>& setIds,
                             const std::string& name, cax_MigrationType split, cax_MigrationType merge,
                             cax_PropertyKind kind, unsigned dominance)
    : rgnF_GeomSet(list, vertices, edges, faces, cells, nullptr, name, split, merge, rgnF_GEOMETRY, rgnF_NameMap()),
      m_SetIds(setIds),
      m_Kind(kind),
      m_Dominance(dominance) {
    m_Internal = true;
}

rgnF_Property::rgnF_Property(const rgnF_Property& other)
    : rgnF_GeomSet(other),
      m_SetIds(other.m_SetIds),
      m_Kind(other.m_Kind),
      m_Dominance(other.m_Dominance),
      m_OwnUid(other.m_OwnUid) {}

// Neither m_OwnUid nor m_SetIdsUid is assigned, so the target is still written under its own
// identities.
rgnF_Property& rgnF_Property::operator=(const rgnF_Property& other) {
    if (this == &other) return *this;
    rgnF_GeomSet::operator=(other);
    m_Kind = other.m_Kind;
    m_Dominance = other.m_Dominance;
    m_SetIds = other.m_SetIds;
    return *this;
}

rgnF_Property::rgnF_Property(const cls_ReadVisitor& visitor)
    : rgnF_GeomSet(cls_ReadVisitor(visitor)),
      m_Kind(cax_PropertyKind_Enum(visitor.Read(kKind, cow_String("0"))).Get()),
      m_Dominance(visitor.Read(kDominance, 0u)),
      m_OwnUid(visitor.GetUid()) {
    // Read in the body because the list reader fills m_SetIdsUid, the last member declared, which
    // is constructed by then. DBWrite passes the same uid back, so the list keeps its identity
    // over a read and a write.
    const cls_xp1DArrayListUint ids(cls_ReadVisitor(visitor, kSetIds), &m_SetIdsUid);
    for (unsigned id : ids.Items()) m_SetIds.push_back(static_cast<int>(id));
}

rgnF_Property::~rgnF_Property() = default;

bool rgnF_Property::Regenerate(ftr_FeatureList* list, bool /*force*/) {
    rgnF_Recovered out;
    m_Regenerating = true;
    try {
        // The order of the handlers matters: std::bad_alloc is itself a std::exception, so the
        // handlers that leave the method must stand before the general one, which only records a
        // message and goes on.
        RecoverInput(out, false, -1);
    } catch (const std::bad_alloc&) {
        // The flag has to be cleared here, before the throw, because the common reset after the
        // handlers is not reached on this path.
        m_Regenerating = false;
        nex_OutOfMemoryException().Throw(kSource, kRecoverLine);
    } catch (const nex_OutOfMemoryException&) {
        m_Regenerating = false;
        throw;
    } catch (const uti_InterruptedException&) {
        // The user asked to stop: nothing is attached.
        m_Regenerating = false;
        throw;
    } catch (const std::exception& e) {
        // The control still goes on the entities found, but the failure is not silent.
        std::string message = GetRegenerationMessage().empty() ? GetName() : GetRegenerationMessage();
        // The text is added to an existing regeneration message, or to the feature name if there
        // is none: a control named "Seed-1" gets "Seed-1", then a new line with the failure.
        message += "\n  Input recovery failed: ";
        message += e.what();
        SetRegenerationMessage(message);
    } catch (...) {
        std::string message = GetRegenerationMessage().empty() ? GetName() : GetRegenerationMessage();
        message += "\n  Input recovery failed";
        SetRegenerationMessage(message);
    }
    m_Regenerating = false;
    // Expansion must precede the next step, so that it works on the recovered entities alone and
    // not on the members of the listed sets.
    if (m_Kind == PROPERTY_ELEMENT || m_Kind == PROPERTY_MESH)
        ExpandVirtualComponents(out.components, out.instances, out.names);
    RegeneratePostRecover(list, out.components, out.instances);
    return true;
}

void rgnF_Property::RegeneratePostRecover(ftr_FeatureList* list, omu_ObjVarray<gml_GeometricComponent>& components,
                                          omu_Varray<int>& instances) {
    // An id that no longer leads to a geometry set fails the cast and is passed over. Without a
    // list all sets are skipped, but the components already recovered still get the control.
    for (int id : m_SetIds) {
        const ftr_Feature* feature = list ? list->Get(static_cast<unsigned>(id)) : nullptr;
        if (const auto* set = dynamic_cast<const rgnF_GeomSet*>(feature))
            set->RetrieveSetComponents(components, instances, false);
    }
    // Runs after all sets have been added, since both arrays grow in the loop above. A component
    // without an entry in instances counts as belonging to the part itself: with three components
    // and two instance ids, the third gets 1000.
    for (int i = 0; i < components.length(); ++i)
        AttachAttribute(components[i], i < instances.length() ? instances[i] : 1000);
}

void rgnF_Property::DBWrite(const cls_WriteVisitor& visitor) const {
    if (!visitor.StartWrite(TypeId(), m_OwnUid)) return;
    {
        cls_WriteVisitor base(visitor, rgnF_GeomSet::TypeId());
        rgnF_GeomSet::DBWrite(base);
    }
    visitor.Write(kKind, cax_PropertyKind_Enum(m_Kind).AsString());
    visitor.Write(kDominance, m_Dominance);
    // The ids go into a nested list object, converted to unsigned; the read constructor converts
    // them back to int.
    cls_WriteVisitor list(visitor, kSetIds);
    cls_xp1DArrayListUint(std::vector<unsigned>(m_SetIds.begin(), m_SetIds.end()), m_SetIdsUid).DBWrite(list);
}

void rgnF_Property::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    registrar.AddClassMD(new cls_AbsTypeAdapter<rgnF_Property>("rgnF_Property", ClassVersion(), rgnF_GeomSet::TypeId()))
        .AddAttribute(kSetIds, cls_AttrObject, cls_ListTypeId, cls_CollUintList)
        .AddAttribute(kKind, cls_AttrEnumName, 0, cls_CollNone)
        .AddAttribute(kDominance, cls_AttrUnsigned, 0, cls_CollNone);
}
