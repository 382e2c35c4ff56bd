/*
 * Keeps one point together with a table of the geometries that use it, each entry holding the
 * geometry, its role and its id. A use is added in two steps: UseCountIncr appends an entry
 * without owner, and SetOwner later puts a geometry into it and sets the matching handle of that
 * geometry to this vertex. Only the first m_UseCount slots of the table are valid; the rest is
 * spare room. Saving stores ids and roles but no pointers, so a vertex read back knows its owners
 * by id alone until SetOwner links them.
 */
#include "ske/impl/ske_SkVertex.h"

#include <algorithm>
#include <string>

#include "app/cls/cls_ClassMetadata.h"
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/cls/cls_xp1DArrayList.h"
#include "app/cow/cow_String.h"
#include "app/dbm/dbm_DatabaseException.h"
#include "geu/impl/geu_EdgeDescriptor.h"
#include "geu/impl/geu_VtxDescriptor.h"
#include "ske/impl/ske_Arc.h"
#include "ske/impl/ske_Blend.h"
#include "ske/impl/ske_Ellipse.h"
#include "ske/impl/ske_Geom.h"
#include "ske/impl/ske_Spline.h"

namespace {

// DBWrite, the reading constructor and BuildClassMetadata share these handles, which keeps the
// three in step on each field's number and name.
const cls_FieldHandle kPoint(0, "_point");
const cls_FieldHandle kId(1, "_id");
const cls_FieldHandle kDrawType(2, "_draw_type");
const cls_FieldHandle kSzOwners(3, "szOwners");
const cls_FieldHandle kOwnerId(4, "ownerId");
const cls_FieldHandle kHandleType(5, "handletype");
const cls_FieldHandle kVtxDescriptor(6, "_vtx_descriptor");
const cls_FieldHandle kEdgeDescriptor(7, "_edge_descriptor");
const cls_FieldHandle kDtmptId(8, "_dtmpt_id");
const cls_FieldHandle kDtmptPage(9, "_dtmpt_pagenum");
const cls_FieldHandle kDtmaxId(10, "_dtmax_id");
const cls_FieldHandle kDtmaxEnd(11, "_dtmax_end");
const cls_FieldHandle kDtmaxPage(12, "_dtmax_pagenum");
const cls_FieldHandle kConstraining(13, "_isConstraining");

}  // namespace

ske_SkVertex::ske_SkVertex(const gsl_Point& point, int handleType) : _point(std::make_unique<gsl_Point>(point)) {
    // The table starts out null, so it must be allocated before the first entry is written.
    Reserve(1);
    m_Owners[0] = OwnerEntry{nullptr, handleType, 0};
    m_UseCount = 1;
}

// The three cls_Uid members are left out of the list, so the copy does not take over the source's
// stored identity. Owner pointers are copied as they stand: the copy names the same geometries,
// but their handles are not redirected to it.
ske_SkVertex::ske_SkVertex(const ske_SkVertex& other)
    : _dtmpt_id(other._dtmpt_id),
      _dtmpt_pagenum(other._dtmpt_pagenum),
      _dtmax_id(other._dtmax_id),
      _dtmax_end(other._dtmax_end),
      _dtmax_pagenum(other._dtmax_pagenum),
      _isConstraining(other._isConstraining),
      _point(std::make_unique<gsl_Point>(*other._point)),
      _id(other._id),
      _draw_type(other._draw_type) {
    // m_UseCount is still 0 here, so Reserve only allocates; the count is set once the entries are
    // in place.
    Reserve(other.m_Capacity);
    std::copy(other.m_Owners.get(), other.m_Owners.get() + other.m_UseCount, m_Owners.get());
    m_UseCount = other.m_UseCount;
    CopyDescriptorsFrom(other);
}

ske_SkVertex& ske_SkVertex::operator=(const ske_SkVertex& other) {
    if (this == &other) return *this;
    // The new table is allocated and filled before any member changes, so a failed allocation
    // leaves this vertex as it was.
    auto owners = std::make_unique<OwnerEntry[]>(static_cast<std::size_t>(std::max(other.m_Capacity, 1)));
    std::copy(other.m_Owners.get(), other.m_Owners.get() + other.m_UseCount, owners.get());
    // The point takes the source's value (coordinates and id) in place: lines, spots, arcs and
    // circles hold this very point object, and must not be left pointing at a freed one.
    *_point = *other._point;
    m_Owners = std::move(owners);
    m_Capacity = std::max(other.m_Capacity, 1);
    m_UseCount = other.m_UseCount;
    _id = other._id;
    _draw_type = other._draw_type;
    _dtmpt_id = other._dtmpt_id;
    _dtmpt_pagenum = other._dtmpt_pagenum;
    _dtmax_id = other._dtmax_id;
    _dtmax_end = other._dtmax_end;
    _dtmax_pagenum = other._dtmax_pagenum;
    _isConstraining = other._isConstraining;
    // Releasing also nulls both pointers. CopyDescriptorsFrom assigns only those the source has,
    // so without this a descriptor missing in the source would leave a dangling pointer here.
    ReleaseDescriptors();
    CopyDescriptorsFrom(other);
    return *this;
}

ske_SkVertex::~ske_SkVertex() { ReleaseDescriptors(); }

void ske_SkVertex::ReleaseDescriptors() {
    delete _vtx_descriptor;
    delete _edge_descriptor;
    _vtx_descriptor = nullptr;
    _edge_descriptor = nullptr;
}

// Frees nothing, so both pointers of this vertex must be null on entry or the old descriptors
// leak.
void ske_SkVertex::CopyDescriptorsFrom(const ske_SkVertex& other) {
    if (other._vtx_descriptor) _vtx_descriptor = new geu_VtxDescriptor(other._vtx_descriptor);
    if (other._edge_descriptor) _edge_descriptor = new geu_EdgeDescriptor(other._edge_descriptor);
}

// The capacity must be at least m_UseCount, since all used entries are copied into the new table.
// Pointers to entries obtained earlier are invalid afterwards.
void ske_SkVertex::Reserve(int capacity) {
    capacity = std::max(capacity, 1);
    auto owners = std::make_unique<OwnerEntry[]>(static_cast<std::size_t>(capacity));
    if (m_Owners) std::copy(m_Owners.get(), m_Owners.get() + m_UseCount, owners.get());
    m_Owners = std::move(owners);
    m_Capacity = capacity;
}

// With 3 uses, ordinal 1 gives slot 0, ordinals 3 and 0 both give slot 2, and -1 or 4 give null.
// An empty table gives null for ordinal 0 too, where the index would otherwise be -1.
const ske_SkVertex::OwnerEntry* ske_SkVertex::Entry(int ordinal) const {
    if (ordinal < 0 || ordinal > m_UseCount || m_UseCount == 0) return nullptr;
    return &m_Owners[ordinal == 0 ? m_UseCount - 1 : ordinal - 1];
}

ske_Geom* ske_SkVertex::Owner(int ordinal) const {
    const OwnerEntry* e = Entry(ordinal);
    return e ? e->owner : nullptr;
}

// Answers 0 for an entry that is not linked yet, even when it holds a stored id; StoredOwnerId
// gives that id.
unsigned int ske_SkVertex::GetOwnerId(int ordinal) const {
    const OwnerEntry* e = Entry(ordinal);
    return (e && e->owner) ? e->ownerId : 0;
}

unsigned int ske_SkVertex::StoredOwnerId(int ordinal) const {
    const OwnerEntry* e = Entry(ordinal);
    return e ? e->ownerId : 0;
}

int ske_SkVertex::HandleType(int ordinal) const {
    // Callers stay within 0 .. use count; outside it there is no role to give.
    const OwnerEntry* e = Entry(ordinal);
    return e ? e->handleType : kNotOwner;
}

// The first entry of the geometry decides. A closed curve with both ends on this vertex has two
// entries, and only the role of the earlier one is returned. A null geometry matches the first
// entry without owner.
int ske_SkVertex::HandleType(const ske_Geom* geom) const {
    for (int i = 0; i < m_UseCount; ++i)
        if (m_Owners[i].owner == geom) return m_Owners[i].handleType;
    return kNotOwner;
}

bool ske_SkVertex::IsOwnedBy(const ske_Geom* geom) const {
    for (int i = 0; i < m_UseCount; ++i)
        if (m_Owners[i].owner == geom) return true;
    return false;
}

// Starting from capacity 1 with 1 use, three calls give capacities 2, 4 and 8 with 2, 3 and 4
// uses. The capacity is stored with the vertex, so the growth rule shows in the saved record. The
// new entry has neither owner nor id until SetOwner fills it.
ske_SkVertex* ske_SkVertex::UseCountIncr(int handleType) {
    if (m_UseCount + 1 >= m_Capacity) Reserve(m_Capacity * 2);
    m_Owners[m_UseCount++] = OwnerEntry{nullptr, handleType, 0};
    return this;
}

// An entry whose role the geometry's kind does not have still receives the owner and id; only the
// handle on the geometry's side is then left unset.
void ske_SkVertex::SetOwner(ske_Geom* geom, int ordinal) {
    // A null geometry, an empty table or an ordinal out of range is ignored without a report.
    if (!geom || m_UseCount == 0 || ordinal < 0 || ordinal > m_UseCount) return;
    OwnerEntry* entry = nullptr;
    if (ordinal >= 1) {
        // An explicit ordinal replaces whatever owner the entry had; the handle of that former
        // owner is not cleared here.
        entry = &m_Owners[ordinal - 1];
    } else {
        // Ordinal 0 suits a call right after UseCountIncr: the waiting entry is found wherever it
        // stands. If several wait, the earliest is taken, so their roles are handed out in table
        // order.
        for (int i = 0; i < m_UseCount && !entry; ++i)
            if (!m_Owners[i].owner) entry = &m_Owners[i];
        if (!entry) entry = &m_Owners[m_UseCount - 1];
    }
    entry->owner = geom;
    // The id is copied now, so the geometry should already have its final id: a later change would
    // not reach the table, nor what DBWrite stores from it.
    entry->ownerId = geom->GetID();
    // Centre handles (-3) and spline points (0 .. n-1) hang on the kinds that have them.
    if (entry->handleType == -1)
        geom->SetHandle1st(this);
    else if (entry->handleType == -2)
        geom->SetHandle2nd(this);
    else if (entry->handleType == -3 &&
             (geom->DynTypeId() == ske_Arc::TypeId() || geom->DynTypeId() == ske_Blend::TypeId()))
        static_cast<ske_Arc*>(geom)->SetHandleCen(this);
    else if (entry->handleType == -3 && geom->DynTypeId() == ske_Ellipse::TypeId())
        static_cast<ske_Ellipse*>(geom)->SetCenterHandle(this);
    else if (entry->handleType >= 0 && geom->DynTypeId() == ske_Spline::TypeId())
        static_cast<ske_Spline*>(geom)->SetNthHandle(entry->handleType, this);
}

// Compacts the table in place: kept never runs ahead of i, so no entry is overwritten before it is
// read. With owners A, B, A, C, removing A moves B to slot 0 and C to slot 1 and returns 2. Owners
// are compared by pointer, so entries not linked yet match only null, whatever id they hold. The
// geometry's own handles are not touched.
int ske_SkVertex::UseCountDecr(const ske_Geom* geom) {
    int kept = 0;
    for (int i = 0; i < m_UseCount; ++i)
        if (m_Owners[i].owner != geom) m_Owners[kept++] = m_Owners[i];
    m_UseCount = kept;
    return m_UseCount;
}

int ske_SkVertex::UseCountDecrement(const ske_Geom* geom, int handleType) {
    for (int i = 0; i < m_UseCount; ++i) {
        if (m_Owners[i].owner == geom && m_Owners[i].handleType == handleType) {
            // Closes the gap by shifting the later entries down one slot, which keeps their order.
            // Only one use goes: a closed curve that gives up role -1 here keeps its entry for -2.
            std::copy(m_Owners.get() + i + 1, m_Owners.get() + m_UseCount, m_Owners.get() + i);
            --m_UseCount;
            break;
        }
    }
    return m_UseCount;
}

// Changes the role in the first entry of the geometry only. The geometry's handles stay as they
// are, unlike in SetOwner.
void ske_SkVertex::SetHandleType(const ske_Geom* geom, int handleType) {
    for (int i = 0; i < m_UseCount; ++i) {
        if (m_Owners[i].owner == geom) {
            m_Owners[i].handleType = handleType;
            return;
        }
    }
}

void ske_SkVertex::DBWrite(const cls_WriteVisitor& visitor) const {
    // The lists are bound to the vertex's list ids: a save may give a list its id, and the list
    // hands it back when it goes. The slots are logically part of the stored state only.
    auto* self = const_cast<ske_SkVertex*>(this);
    cls_xp1DArrayListUint ownerIds(&self->m_OwnerIdListUid, m_UseCount);
    cls_xp1DArrayListInt handleTypes(&self->m_HandleTypeListUid, m_UseCount);
    // Both lists are filled in table order, because the reader pairs owner id and handle type by
    // position. The id comes from the entry, not from the owner, so a vertex saved before it is
    // linked again loses none.
    for (int i = 0; i < m_UseCount; ++i) {
        ownerIds.Append(m_Owners[i].ownerId);
        handleTypes.Append(m_Owners[i].handleType);
    }
    // When the visitor declines the record, no field is written.
    if (!visitor.StartWrite(TypeId(), m_Uid)) return;
    visitor.WriteObject(kPoint, _point.get());
    visitor.Write(kId, _id);
    // Enumerations are stored by name, so renaming a value affects records already saved, while
    // renumbering does not.
    visitor.Write(kDrawType, ske_SkVDrawTypeEnum(_draw_type).AsString());
    // This is the capacity, not the number of uses; the reader takes the latter from the length of
    // the lists.
    visitor.Write(kSzOwners, m_Capacity);
    {
        cls_WriteVisitor sub(visitor, kOwnerId);
        ownerIds.DBWrite(sub);
    }
    {
        cls_WriteVisitor sub(visitor, kHandleType);
        handleTypes.DBWrite(sub);
    }
    visitor.WriteObject(kVtxDescriptor, _vtx_descriptor);
    visitor.WriteObject(kEdgeDescriptor, _edge_descriptor);
    visitor.Write(kDtmptId, _dtmpt_id);
    visitor.Write(kDtmptPage, _dtmpt_pagenum);
    visitor.Write(kDtmaxId, _dtmax_id);
    visitor.Write(kDtmaxEnd, ske_AxisEndTypeEnum(_dtmax_end).AsString());
    visitor.Write(kDtmaxPage, _dtmax_pagenum);
    visitor.Write(kConstraining, _isConstraining);
}

ske_SkVertex::ske_SkVertex(const cls_ReadVisitor& visitor) : m_Uid(visitor.GetUid()) {
    // Everything is read into owners first: a record that fails leaves nothing behind.
    std::unique_ptr<gsl_Point> point(visitor.ReadObject<gsl_Point>(kPoint));
    // Coords, copying and assignment dereference the point unchecked, so a record without one
    // still needs a point object.
    if (!point) point = std::make_unique<gsl_Point>();
    const unsigned int id = visitor.Read(kId, 0u);
    const SkVDrawType drawType = ske_SkVDrawTypeEnum(visitor.Read(kDrawType, cow_String("NORMAL_VERTEX"))).Get();
    const int storedCapacity = visitor.Read(kSzOwners, 1);
    std::unique_ptr<geu_VtxDescriptor> vtx(visitor.ReadObject<geu_VtxDescriptor>(kVtxDescriptor));
    std::unique_ptr<geu_EdgeDescriptor> edge(visitor.ReadObject<geu_EdgeDescriptor>(kEdgeDescriptor));
    const unsigned int dtmptId = visitor.Read(kDtmptId, 0u);
    const unsigned int dtmptPage = visitor.Read(kDtmptPage, 0u);
    const unsigned int dtmaxId = visitor.Read(kDtmaxId, 0u);
    const ske_AxisEndType dtmaxEnd = ske_AxisEndTypeEnum(visitor.Read(kDtmaxEnd, cow_String("UNDEFINED"))).Get();
    const unsigned int dtmaxPage = visitor.Read(kDtmaxPage, 0u);
    const bool constraining = visitor.Read(kConstraining, false);
    // Each list's identity is kept in the vertex, where DBWrite binds its lists to it again.
    const cls_xp1DArrayListUint ownerIds(cls_ReadVisitor(visitor, kOwnerId), &m_OwnerIdListUid);
    const cls_xp1DArrayListInt handleTypes(cls_ReadVisitor(visitor, kHandleType), &m_HandleTypeListUid);
    // The two lists describe the same entries: lists of different lengths are a damaged record.
    if (ownerIds.Count() != handleTypes.Count())
        DBM_FAIL("The model database is damaged: vertex " + std::to_string(id) + " stores " +
                 std::to_string(ownerIds.Count()) + " owner ids and " + std::to_string(handleTypes.Count()) +
                 " handle types.");
    // The table must hold every stored entry whatever the stored capacity says.
    const int uses = static_cast<int>(ownerIds.Count());
    // A stored capacity of 2 with 3 entries gives a table of 3; a capacity of 0 with no entries
    // gives 1.
    Reserve(std::max({storedCapacity, uses, 1}));
    // Owners stay null while the ids are kept, so StoredOwnerId works at once but GetOwnerId
    // answers 0 until linking.
    for (int i = 0; i < uses; ++i) m_Owners[i] = OwnerEntry{nullptr, handleTypes[i], ownerIds[i]};
    m_UseCount = uses;

    _point = std::move(point);
    _id = id;
    _draw_type = drawType;
    // The raw pointers take over only here, after the last step that can fail: a constructor that
    // throws does not run the destructor, and the descriptors would leak.
    _vtx_descriptor = vtx.release();
    _edge_descriptor = edge.release();
    _dtmpt_id = dtmptId;
    _dtmpt_pagenum = dtmptPage;
    _dtmax_id = dtmaxId;
    _dtmax_end = dtmaxEnd;
    _dtmax_pagenum = dtmaxPage;
    _isConstraining = constraining;
}

// Declares the fields that DBWrite writes and the constructor reads, so a new field has to be
// added in all three places. The two enumerations are declared as strings, matching their storage
// by name, and the two owner lists as objects.
void ske_SkVertex::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    registrar.AddClassMD(new cls_TypeAdapter<ske_SkVertex>("ske_SkVertex", 800, 1u))
        .AddAttribute(kPoint, cls_AttrObject, gsl_Point::TypeId(), cls_CollNone)
        .AddAttribute(kId, cls_AttrUnsigned, 0, cls_CollNone)
        .AddAttribute(kDrawType, cls_AttrString, 0, cls_CollNone)
        .AddAttribute(kSzOwners, cls_AttrInt, 0, cls_CollNone)
        .AddAttribute(kOwnerId, cls_AttrObject, (35u << 16) | 1u, cls_CollUintList)
        .AddAttribute(kHandleType, cls_AttrObject, (35u << 16) | 1u, cls_CollIntList)
        .AddAttribute(kVtxDescriptor, cls_AttrObject, geu_VtxDescriptor::TypeId(), cls_CollNone)
        .AddAttribute(kEdgeDescriptor, cls_AttrObject, geu_EdgeDescriptor::TypeId(), cls_CollNone)
        .AddAttribute(kDtmptId, cls_AttrUnsigned, 0, cls_CollNone)
        .AddAttribute(kDtmptPage, cls_AttrUnsigned, 0, cls_CollNone)
        .AddAttribute(kDtmaxId, cls_AttrUnsigned, 0, cls_CollNone)
        .AddAttribute(kDtmaxEnd, cls_AttrString, 0, cls_CollNone)
        .AddAttribute(kDtmaxPage, cls_AttrUnsigned, 0, cls_CollNone)
        .AddAttribute(kConstraining, cls_AttrBool, 0, cls_CollNone);
}
