#pragma once
// Scripting objects of datums: a datum point, axis, plane or coordinate system of a part or of a
// part instance in the root assembly ("Datum" and its four kinds), and the read-only repository
// of an instance's datums keyed by datum feature id ("DatumDictionary"). A coordinate system hands
// out its origin as a point object and its axes as axis objects on the same record.
//
// Like the geometry objects the datum objects hold no geometry: they keep the owner and the
// datum's pick record and make a fresh datum record (brp_MakeDatum) on every member read, so they
// follow the part's regeneration. A member whose datum no longer exists raises
// omu_IndexErrorException naming the datum id; "coordSysType" over a record that is not a
// coordinate system raises nex_TextException.
//
// Paths: the owner prefix (brp_OwnerPath: names quoted) + ".datums[" + id + "]", then ".origin"
// or ".axis1" to ".axis3" for the parts of a coordinate system. A record marks a part of a
// coordinate system when its datum kind is the coordinate system's.
#include <vector>

#include "app/dtf/dtf_HitRecord.h"
#include "app/omu/omu_DictIntObj.h"
#include "brp/impl/brp_GeomInterfaceObj.h"

class brp_DatumInterfaceObj : public omu_InterfaceObj {
public:
    static const char* TypeName() { return "Datum"; }
    brp_DatumInterfaceObj(const brp_Owner& owner, const gdy_HitRecord& record);
    brp_DatumInterfaceObj(const brp_DatumInterfaceObj&) = default;
    ~brp_DatumInterfaceObj() override;
    omu_Primitive* Copy() const override { return new brp_DatumInterfaceObj(*this); }

    const brp_Owner& Owner() const { return m_Owner; }
    const dtf_HitRecord& Record() const { return m_Record; }
    cow_String FullRepr() const override;
    // The base suffix: ".datums[id]", then ".origin" with the origin flag, else ".axisN" for an
    // axis number 1 to 3.
    virtual cow_String PathSuffix() const;

    // "pointOn": (x, y, z) of the datum record's point, in the owner's frame, not rounded.
    omu_Primitive* PointOn() const;

protected:
    // A fresh datum record (the caller owns it); raises omu_IndexErrorException (datum id)
    // when the datum cannot be made.
    dtu_Datum* MakeRecord() const;
    dtf_HitRecord& MutableRecord() { return m_Record; }
    cow_String DatumsSuffix() const;

private:
    dtf_HitRecord m_Record;
    brp_Owner m_Owner;
};

class brp_DatumPointIntObj : public brp_DatumInterfaceObj {
public:
    static const char* TypeName() { return "DatumPoint"; }
    brp_DatumPointIntObj(const brp_Owner& owner, const gdy_HitRecord& record);
    brp_DatumPointIntObj(const brp_DatumPointIntObj&) = default;
    omu_Primitive* Copy() const override { return new brp_DatumPointIntObj(*this); }
    // ".datums[id]", then ".origin" for a record of a coordinate system.
    cow_String PathSuffix() const override;
};

class brp_DatumAxisIntObj : public brp_DatumInterfaceObj {
public:
    static const char* TypeName() { return "DatumAxis"; }
    brp_DatumAxisIntObj(const brp_Owner& owner, const gdy_HitRecord& record);
    brp_DatumAxisIntObj(const brp_Owner& owner, const gdy_HitRecord& record, int axis);
    brp_DatumAxisIntObj(const brp_DatumAxisIntObj&) = default;
    omu_Primitive* Copy() const override { return new brp_DatumAxisIntObj(*this); }
    // ".datums[id]", then ".axisN" only for a record of a coordinate system.
    cow_String PathSuffix() const override;
    // "direction": the axis direction; a coordinate system's axis of the record's number; (0, 0,
    // 0) for a record of another kind.
    omu_Primitive* Direction() const;
};

class brp_DatumPlaneIntObj : public brp_DatumInterfaceObj {
public:
    static const char* TypeName() { return "DatumPlane"; }
    brp_DatumPlaneIntObj(const brp_Owner& owner, const gdy_HitRecord& record);
    brp_DatumPlaneIntObj(const brp_DatumPlaneIntObj&) = default;
    omu_Primitive* Copy() const override { return new brp_DatumPlaneIntObj(*this); }
    // "normal": the plane's normal; (0, 0, 0) for a record of another kind.
    omu_Primitive* Normal() const;
};

class brp_DatumCsysIntObj : public brp_DatumInterfaceObj {
public:
    static const char* TypeName() { return "DatumCsys"; }
    brp_DatumCsysIntObj(const brp_Owner& owner, const dtf_HitRecord& record);
    brp_DatumCsysIntObj(const brp_DatumCsysIntObj&) = default;
    omu_Primitive* Copy() const override { return new brp_DatumCsysIntObj(*this); }
    omu_Primitive* Origin() const;
    omu_Primitive* Axis(int axis) const;
    // "coordSysType": the system's dtu_DatumCsysType as an enumeration value.
    omu_Primitive* CoordSysType() const;
};

class brp_DatumDictIntObj : public omu_DictIntObjABC<int> {
public:
    static const char* TypeName() { return "DatumDictionary"; }
    brp_DatumDictIntObj(const omu_Shortcut& path, const brp_Owner& owner, unsigned instanceId);
    brp_DatumDictIntObj(const brp_DatumDictIntObj&) = default;
    ~brp_DatumDictIntObj() override;
    omu_Primitive* Copy() const override { return new brp_DatumDictIntObj(*this); }

    int EntryCount() const override;
    // The object of the datum's kind; null for a key that is not a datum id of the model or a
    // record of another kind.
    omu_Primitive* GetItem(const int& key) const override;
    // The repository is read-only: storing and deleting answer false (0).
    int SetItem(const int&, const omu_Primitive&) override { return 0; }
    int DeleteItem(const int&) override { return 0; }
    void Keys(cow_List<int>& keys) const override;
    // One row per datum of every instance of the owner: id, [instance name + "."] feature
    // name, kind ("Point", "Axis", "Plane", "Csys"); rows x 3 strings.
    std::vector<std::vector<std::string>> SummaryRows() const;
    // The same table as the scripting layer's two-dimensional string array.
    omu_Primitive* Summary() const;

private:
    brp_Owner m_Owner;
    unsigned m_InstanceId;
};
