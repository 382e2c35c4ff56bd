#pragma once
// omu_xoObjVarray<T>: the persistent growable array of pointers to T. It keeps its growth factor
// (an append to a full array grows it by that factor), the uid of its own record and the uid of
// its "data_" list record, and optionally the addresses of two uid fields of its owner, into which
// the destructor writes both uids back (an owner that rebuilds its array keeps the record ids).
// The array holds the element pointers only: destroying it leaves the elements alone.
//
// The element class T is persistent (static TypeId, virtual DBWrite, created from a record
// through its class metadata). Each instance names its stored class through
// omu_xoObjVarrayTraits<T>, which gives TypeId and Name:
//   template <> struct omu_xoObjVarrayTraits<X> {
//       static constexpr std::uint32_t TypeId = ...; static constexpr const char* Name = "...";
//   };
//
// Stored form: "growthRatio_" (double) and "data_" (a list of objects: each element written by
// its own DBWrite under its own class id, a null element as a null entry tagged with T's class
// id).
#include <cstdint>

#include "app/cls/cls_ListReader.h"
#include "app/cls/cls_ListWriter.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_Record.h"
#include "app/cls/cls_Uid.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/mem/mem_AllocationOperators.h"
#include "app/omu/omu_Varray.h"

template <class T>
struct omu_xoObjVarrayTraits;

template <class T>
class omu_xoObjVarray : public omu_ObjVarray<T>, public mem_AllocationOperators {
public:
    static constexpr int kDefaultCapacity = omu_BaseVarray::kInitialCapacity;
    static constexpr double kDefaultGrowth = omu_BaseVarray::kGrowthFactor;

    omu_xoObjVarray() = default;
    omu_xoObjVarray(unsigned capacity, double growth) : omu_ObjVarray<T>(static_cast<int>(capacity)) {
        SetGrowthRatio(growth);
    }
    // Takes the owner's two uids and keeps their addresses (written back by the destructor).
    omu_xoObjVarray(cls_Uid& arrayUid, cls_Uid& dataUid)
        : m_Uid(arrayUid), m_DataUid(dataUid), m_OwnerUid(&arrayUid), m_OwnerDataUid(&dataUid) {}
    omu_xoObjVarray(cls_Uid& arrayUid, cls_Uid& dataUid, unsigned capacity, double growth)
        : omu_ObjVarray<T>(static_cast<int>(capacity)),
          m_Uid(arrayUid),
          m_DataUid(dataUid),
          m_OwnerUid(&arrayUid),
          m_OwnerDataUid(&dataUid) {
        SetGrowthRatio(growth);
    }
    // Reads a stored array; the two owner pointers (may be null) receive the uids on destruction.
    // A stored factor of 1 or less (or none) reads as the default factor, with which the array
    // can grow. When an element cannot be read, the elements read so far are deleted and the
    // error passes on.
    omu_xoObjVarray(const cls_ReadVisitor& visitor, cls_Uid* ownerArrayUid, cls_Uid* ownerDataUid)
        : m_Uid(visitor.GetUid()), m_OwnerUid(ownerArrayUid), m_OwnerDataUid(ownerDataUid) {
        SetGrowthRatio(visitor.Read(GrowthField(), 0.0));
        cls_ReadVisitor data(visitor, DataField());
        DBReadData(data);
    }
    omu_xoObjVarray(const omu_xoObjVarray&) = delete;
    omu_xoObjVarray& operator=(const omu_xoObjVarray&) = delete;
    ~omu_xoObjVarray() override {
        if (m_OwnerUid) *m_OwnerUid = m_Uid;
        if (m_OwnerDataUid) *m_OwnerDataUid = m_DataUid;
    }

    static constexpr std::uint32_t TypeId() { return omu_xoObjVarrayTraits<T>::TypeId; }
    virtual std::uint32_t DynTypeId() const { return TypeId(); }
    static const char* ClassName() { return omu_xoObjVarrayTraits<T>::Name; }

    virtual void DBWrite(const cls_WriteVisitor& visitor) const {
        if (!visitor.StartWrite(TypeId(), m_Uid)) return;
        visitor.Write(GrowthField(), m_Growth);
        cls_WriteVisitor data(visitor, DataField());
        DBWriteData(data);
    }

    // Appends, growing a full array by the growth factor.
    void append(T* p) { omu_ObjVarray<T>::appendGrowing(p, m_Growth); }

    double GrowthRatio() const { return m_Growth; }
    // A factor of 1 or less would never grow the array: the default takes its place.
    void SetGrowthRatio(double growth) { m_Growth = growth > 1.0 ? growth : kDefaultGrowth; }
    const cls_Uid& Uid() const { return m_Uid; }
    const cls_Uid& DataUid() const { return m_DataUid; }

    static cls_FieldHandle GrowthField() { return cls_FieldHandle("growthRatio_"); }
    static cls_FieldHandle DataField() { return cls_FieldHandle("data_"); }

private:
    void DBWriteData(const cls_WriteVisitor& visitor) const {
        if (!visitor.StartWrite(cls_ListTypeId, m_DataUid)) return;
        visitor.CheckCollectionType(1);
        cls_ListWriter writer(visitor);
        for (int i = 0; i < this->length(); ++i) {
            const T* element = this->at(i);
            if (!element) {
                writer.WriteNull(T::TypeId());
                continue;
            }
            cls_WriteVisitor v = writer.WriteRequest();
            element->DBWrite(v);
        }
    }
    void DBReadData(const cls_ReadVisitor& visitor) {
        cls_ListReader reader(visitor);
        m_DataUid = reader.GetUid();
        try {
            while (reader.More()) append(static_cast<T*>(reader.NextObject(T::TypeId())));
        } catch (...) {
            this->deleteAll();
            throw;
        }
    }

    double m_Growth = kDefaultGrowth;
    cls_Uid m_Uid;
    cls_Uid m_DataUid;
    cls_Uid* m_OwnerUid = nullptr;
    cls_Uid* m_OwnerDataUid = nullptr;
};
