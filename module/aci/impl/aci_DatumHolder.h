#pragma once
// aci_DatumHolder: the one attribute of a part's body under which its datum attributes hang
// (attributes on this attribute, not on the body). It is created with the first datum and stays
// when the last one goes. A kernel copy of the body does not duplicate it; CopyOnto (the body
// operations' attribute transfer) duplicates it with all its datums.
//
// Identity of a datum here: its id and its type. Adding replaces an earlier datum only when
// both agree; a search by id alone gives the first datum with the id in the kernel's attribute
// order.
//
// The creation and deletion operations run their own modifying kernel brackets and report
// whether every bracket ended well (a failed bracket is rolled back and recorded).

#include "aci/impl/aci_AttribWPJ.h"
#include "aci/impl/aci_DynArray.h"
#include "cax/impl/cax_Types.h"

class aci_DatumFeature;

class aci_DatumHolder : public AttribWPJ {
    ACI_ATTRIB_FUNCTIONS(aci_DatumHolder, AttribWPJ, 3, "aci_DatumHolder")
public:
    explicit aci_DatumHolder(ENTITY* owner = nullptr);

    // The owner's holder; null for a null owner or when there is none.
    static aci_DatumHolder* Find(const ENTITY* owner);
    // In a modifying bracket: the owner's holder, made when there is none. Null when the bracket
    // failed (a null owner fails it).
    static aci_DatumHolder* FindOrCreate(ENTITY* owner);

    // Find-or-create, then (second bracket) replace or add the datum. False when a bracket failed.
    static bool CreateDatumPoint(ENTITY* owner, int id, const cax_Point& point);
    static bool CreateDatumAxis(ENTITY* owner, int id, const cax_Point& point, const cax_Vector& direction);
    static bool CreateDatumPlane(ENTITY* owner, int id, const cax_Point& point, const cax_Vector& normal);
    static bool CreateDatumCsys(ENTITY* owner, int type, int id, const cax_Point& origin, const cax_Vector& first,
                                const cax_Vector& second);
    // In a modifying bracket: loses the first datum with the id (any type); true when one went.
    static bool DeleteDatum(ENTITY* owner, int id);

    static aci_DatumFeature* GetDatum(const ENTITY* owner, int id);
    // False (outputs untouched) when there is no holder or no datum of that kind with the id.
    static bool GetDatumPoint(const ENTITY* owner, int id, cax_Point* point);
    static bool GetDatumAxis(const ENTITY* owner, int id, cax_Point* point, cax_Vector* direction);
    static bool GetDatumPlane(const ENTITY* owner, int id, cax_Point* point, cax_Vector* normal);
    static bool GetDatumCsys(const ENTITY* owner, int id, int* type, cax_Point* origin, cax_Vector* first,
                             cax_Vector* second, cax_Vector* third);
    // Datums of the type (aci_DatumFeature::Type), 0 for all.
    static int DatumCount(const ENTITY* owner, int type);
    // Appends, in the kernel's attribute order.
    static void GetDatumIds(const ENTITY* owner, aci_DynArray<int>& ids);
    static void GetDatums(const ENTITY* owner, aci_DynArray<void*>& datums);
    // Per point datum: a new block of three doubles (mem_Malloc, the caller frees it with
    // mem_Free) and its id.
    static void GetDatumPoints(const ENTITY* owner, aci_DynArray<void*>& points, aci_DynArray<int>& ids);
    // The empty box: minimum (0, 0, 0), maximum (-1, -1, -1).
    static void GetDatumBBox(const ENTITY* owner, cax_BBox* box);

    // The holder's datums in the kernel's attribute order.
    aci_DatumFeature* FirstDatum() const;
    static aci_DatumFeature* NextDatum(const aci_DatumFeature* datum);

    bool operator==(const aci_DatumHolder& other) const { return this == &other; }
    bool operator!=(const aci_DatumHolder& other) const { return this != &other; }

    // A kernel copy of the owner does not duplicate the holder.
    void copy_owner(ENTITY* copy) override {}
    // A new holder on the target carrying a duplicate of every attribute of this one.
    AttribWPJ* CopyOnto(ENTITY* target) override;

    int HolderReserved() const { return m_reserved; }

private:
    // The first datum of the class (its type number at level 5, -1 for any) with the id.
    aci_DatumFeature* FindDatum(int id, int levelFiveType) const;
    // Runs the add step in a modifying bracket after find-or-create.
    template <class Add>
    static bool AddDatum(ENTITY* owner, int id, int levelFiveType, Add add);

    int m_reserved = 0;
};
ENTITY_IS_FUNCTION(aci_DatumHolder)
