/*
 * Keeps an owner's datums as attributes of one holder attribute, and creates, replaces, finds,
 * lists, deletes and copies them. The four Create calls go through AddDatum, which gets the holder
 * from FindOrCreate and then swaps the datum in a second modifying bracket. The reading calls
 * start from Find, open no bracket and treat a missing holder as an empty set. Lookups by id end
 * in FindDatum, whose type number restricts the kind and so makes the later cast to that kind
 * valid.
 */
#include "aci/impl/aci_DatumHolder.h"

#include <cstring>

#include "aci/impl/aci_AxisDatum.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_CoordSysDatum.h"
#include "aci/impl/aci_DatumFeature.h"
#include "aci/impl/aci_PlaneDatum.h"
#include "aci/impl/aci_PointDatum.h"
#include "app/mem/mem_Alloc.h"
#include "kernel/io/record_io.h"
#include "kernel/io/restore_def.h"

ACI_ATTRIB_DEFINE(aci_DatumHolder, AttribWPJ, AttribWPJ::Subtypes())

aci_DatumHolder::aci_DatumHolder(ENTITY* owner) : AttribWPJ(owner) {}

aci_DatumHolder* aci_DatumHolder::Find(const ENTITY* owner) {
    if (!owner) return nullptr;
    return static_cast<aci_DatumHolder*>(find_leaf_attrib(owner, TypeNumber()));
}

// The null test sits inside the bracket, so a null owner is reported as a kernel error like other
// failures, not as a silent null.
aci_DatumHolder* aci_DatumHolder::FindOrCreate(ENTITY* owner) {
    aci_DatumHolder* holder = nullptr;
    aci_KernelBracket bracket(aci_KernelBracket::Modify);
    bracket.Run([&](outcome&) {
        if (!owner) sys_error(kernel_err::NULL_ENTITY);
        holder = static_cast<aci_DatumHolder*>(find_attrib(owner, AttribWPJ::TypeNumber(), TypeNumber()));
        if (!holder) holder = new aci_DatumHolder(owner);
    });
    // A holder made in a failed bracket is rolled back with it, so the pointer must not be handed
    // out.
    return bracket.Failed() ? nullptr : holder;
}

// The search names types down to the datum level and no further, so points, axes, planes and
// coordinate systems match alike.
aci_DatumFeature* aci_DatumHolder::FirstDatum() const {
    return static_cast<aci_DatumFeature*>(
        find_attrib(this, AttribWPJ::TypeNumber(), aci_Feature::TypeNumber(), aci_DatumFeature::TypeNumber()));
}

// Continues the same search from the given datum. The datum must still be attached, so step on
// before losing one.
aci_DatumFeature* aci_DatumHolder::NextDatum(const aci_DatumFeature* datum) {
    return static_cast<aci_DatumFeature*>(
        find_next_attrib(datum, AttribWPJ::TypeNumber(), aci_Feature::TypeNumber(), aci_DatumFeature::TypeNumber()));
}

// Walks the holder's own attributes, narrowed to one datum class by the type number; with -1 the
// class is left open. Both searches must name the same types, or the walk would change its filter
// after the first hit.
aci_DatumFeature* aci_DatumHolder::FindDatum(int id, int levelFiveType) const {
    for (ATTRIB* a = find_attrib(this, AttribWPJ::TypeNumber(), aci_Feature::TypeNumber(),
                                 aci_DatumFeature::TypeNumber(), levelFiveType);
         a; a = find_next_attrib(a, AttribWPJ::TypeNumber(), aci_Feature::TypeNumber(), aci_DatumFeature::TypeNumber(),
                                 levelFiveType)) {
        aci_DatumFeature* d = static_cast<aci_DatumFeature*>(a);
        if (d->DatumId() == id) return d;
    }
    return nullptr;
}

// Shared path of the four Create calls; add receives the holder and makes the new datum on it. The
// holder comes from a bracket of its own, so it stays, perhaps empty, when the second bracket
// fails.
template <class Add>
bool aci_DatumHolder::AddDatum(ENTITY* owner, int id, int levelFiveType, Add add) {
    aci_DatumHolder* holder = FindOrCreate(owner);
    if (!holder) return false;
    aci_KernelBracket bracket(aci_KernelBracket::Modify);
    bracket.Run([&](outcome&) {
        // Losing the old datum and adding the new one share a bracket, so a failure brings the old
        // one back. Kind counts as well as id: with a point 7 and an axis 7 present, creating
        // another point 7 replaces the point and leaves the axis.
        if (aci_DatumFeature* old = holder->FindDatum(id, levelFiveType)) old->lose();
        add(holder);
    });
    return !bracket.Failed();
}

bool aci_DatumHolder::CreateDatumPoint(ENTITY* owner, int id, const cax_Point& p) {
    // The new attribute hooks itself onto the holder h passed as its owner, so its pointer need
    // not be kept here.
    return AddDatum(owner, id, aci_PointDatum::TypeNumber(),
                    [&](aci_DatumHolder* h) { new aci_PointDatum(h, id, p.x, p.y, p.z); });
}

bool aci_DatumHolder::CreateDatumAxis(ENTITY* owner, int id, const cax_Point& p, const cax_Vector& d) {
    return AddDatum(owner, id, aci_AxisDatum::TypeNumber(),
                    [&](aci_DatumHolder* h) { new aci_AxisDatum(h, id, p.x, p.y, p.z, d.x, d.y, d.z); });
}

bool aci_DatumHolder::CreateDatumPlane(ENTITY* owner, int id, const cax_Point& p, const cax_Vector& n) {
    return AddDatum(owner, id, aci_PlaneDatum::TypeNumber(),
                    [&](aci_DatumHolder* h) { new aci_PlaneDatum(h, id, p.x, p.y, p.z, n.x, n.y, n.z); });
}

bool aci_DatumHolder::CreateDatumCsys(ENTITY* owner, int type, int id, const cax_Point& o, const cax_Vector& a,
                                      const cax_Vector& b) {
    return AddDatum(owner, id, aci_CoordSysDatum::TypeNumber(), [&](aci_DatumHolder* h) {
        // The constructor takes the type before the id, unlike the other datum kinds; both are
        // ints, so the compiler would not notice a swap.
        new aci_CoordSysDatum(h, type, id, o.x, o.y, o.z, a.x, a.y, a.z, b.x, b.y, b.z);
    });
}

bool aci_DatumHolder::DeleteDatum(ENTITY* owner, int id) {
    bool deleted = false;
    aci_KernelBracket bracket(aci_KernelBracket::Modify);
    bracket.Run([&](outcome&) {
        if (aci_DatumHolder* holder = Find(owner))
            if (aci_DatumFeature* d = holder->FindDatum(id, -1)) {
                d->lose();
                deleted = true;
            }
    });
    // The flag may have been set before the bracket failed; the roll-back then restores the datum,
    // so success needs both conditions. A missing holder or id gives false without an error.
    return deleted && !bracket.Failed();
}

aci_DatumFeature* aci_DatumHolder::GetDatum(const ENTITY* owner, int id) {
    const aci_DatumHolder* holder = Find(owner);
    return holder ? holder->FindDatum(id, -1) : nullptr;
}

bool aci_DatumHolder::GetDatumPoint(const ENTITY* owner, int id, cax_Point* point) {
    const aci_DatumHolder* holder = Find(owner);
    const aci_DatumFeature* d = holder ? holder->FindDatum(id, aci_PointDatum::TypeNumber()) : nullptr;
    if (!d) return false;
    // The cast holds because FindDatum searched with the point class's type number.
    if (point) *point = static_cast<const aci_PointDatum*>(d)->GetPoint();
    return true;
}

bool aci_DatumHolder::GetDatumAxis(const ENTITY* owner, int id, cax_Point* point, cax_Vector* direction) {
    const aci_DatumHolder* holder = Find(owner);
    const aci_DatumFeature* d = holder ? holder->FindDatum(id, aci_AxisDatum::TypeNumber()) : nullptr;
    if (!d) return false;
    static_cast<const aci_AxisDatum*>(d)->GetAxis(point, direction);
    return true;
}

bool aci_DatumHolder::GetDatumPlane(const ENTITY* owner, int id, cax_Point* point, cax_Vector* normal) {
    const aci_DatumHolder* holder = Find(owner);
    const aci_DatumFeature* d = holder ? holder->FindDatum(id, aci_PlaneDatum::TypeNumber()) : nullptr;
    if (!d) return false;
    static_cast<const aci_PlaneDatum*>(d)->GetPlane(point, normal);
    return true;
}

bool aci_DatumHolder::GetDatumCsys(const ENTITY* owner, int id, int* type, cax_Point* origin, cax_Vector* first,
                                   cax_Vector* second, cax_Vector* third) {
    // An id that belongs to another kind of datum counts as not found here, whereas GetDatum would
    // return that datum.
    const aci_DatumHolder* holder = Find(owner);
    const aci_DatumFeature* d = holder ? holder->FindDatum(id, aci_CoordSysDatum::TypeNumber()) : nullptr;
    if (!d) return false;
    static_cast<const aci_CoordSysDatum*>(d)->GetFrame(origin, first, second, third, type);
    return true;
}

int aci_DatumHolder::DatumCount(const ENTITY* owner, int type) {
    const aci_DatumHolder* holder = Find(owner);
    int n = 0;
    for (const aci_DatumFeature* d = holder ? holder->FirstDatum() : nullptr; d; d = NextDatum(d))
        if (type == 0 || d->Type() == type) ++n;
    return n;
}

// The array is not cleared first. An id shared by two datums of different kinds appears twice.
void aci_DatumHolder::GetDatumIds(const ENTITY* owner, aci_DynArray<int>& ids) {
    const aci_DatumHolder* holder = Find(owner);
    for (const aci_DatumFeature* d = holder ? holder->FirstDatum() : nullptr; d; d = NextDatum(d))
        ids.Append(d->DatumId());
}

// The pointers stay owned by the kernel; the caller must not free them, unlike the blocks from
// GetDatumPoints.
void aci_DatumHolder::GetDatums(const ENTITY* owner, aci_DynArray<void*>& datums) {
    const aci_DatumHolder* holder = Find(owner);
    for (aci_DatumFeature* d = holder ? holder->FirstDatum() : nullptr; d; d = NextDatum(d)) datums.Append(d);
}

void aci_DatumHolder::GetDatumPoints(const ENTITY* owner, aci_DynArray<void*>& points, aci_DynArray<int>& ids) {
    const aci_DatumHolder* holder = Find(owner);
    for (const aci_DatumFeature* d = holder ? holder->FirstDatum() : nullptr; d; d = NextDatum(d)) {
        if (!aci_PointDatum::IsA(d)) continue;
        const cax_Point p = static_cast<const aci_PointDatum*>(d)->GetPoint();
        double* block = static_cast<double*>(mem_Malloc(3 * sizeof(double)));
        // Skipping here leaves the datum out of both lists, so that a missing block does not shift
        // the ids against the points.
        if (!block) continue;
        block[0] = p.x;
        block[1] = p.y;
        block[2] = p.z;
        points.Append(block);
        ids.Append(d->DatumId());
    }
}

void aci_DatumHolder::GetDatumBBox(const ENTITY* owner, cax_BBox* box) {
    if (box) *box = cax_BBox{0.0, 0.0, 0.0, -1.0, -1.0, -1.0};
}

AttribWPJ* aci_DatumHolder::CopyOnto(ENTITY* target) {
    if (!target) return nullptr;
    // The duplicate starts without an owner, and the move hangs it on the target. Only then are
    // the members copied, with the new holder as their target.
    aci_DatumHolder* copy = DuplicateUnowned<aci_DatumHolder>();
    copy->move(target);
    // Collect first: the copies land on the new holder, never on this one, but the chain of this
    // one must not be walked while attributes are being made.
    aci_DynArray<void*> members;
    // Matches attributes at the AttribWPJ level, wider than FirstDatum, so attributes of that
    // family which are not datums are carried over too. The virtual CopyOnto lets each one decide
    // how it is duplicated.
    for (ATTRIB* a = find_attrib(this, AttribWPJ::TypeNumber()); a; a = find_next_attrib(a, AttribWPJ::TypeNumber()))
        members.Append(a);
    for (int i = 0; i < members.Count(); ++i) static_cast<AttribWPJ*>(members[i])->CopyOnto(copy);
    return copy;
}

// Record part: the reserved int.
void aci_DatumHolder::SavePart() const {
    write_id_level(TypeId(), 3);
    AttribWPJ::SavePart();
    write_int(m_reserved);
}

// Mirrors SavePart: the base part first, then the int. A field added to one must be added at the
// same place in the other.
void aci_DatumHolder::RestorePart() {
    AttribWPJ::RestorePart();
    m_reserved = read_int();
}
