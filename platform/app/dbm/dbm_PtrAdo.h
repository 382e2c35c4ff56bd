#pragma once
// Persistent, lazily loaded, reference-counted pointer to an object of class T (a
// cow_IntrusiveCountedBase): a cls_Proxy over cow_IntrusiveCountedHld<T> plus the pointer's own
// record identity. A pointer read from the database holds only an agent until first
// dereferenced; writing a pointer that was never read passes the stored record through unread.
//
// Each instantiation names its stored class through a specialization of dbm_PtrAdoTraits:
//   template <> struct dbm_PtrAdoTraits<gml_GeometricModel> {
//       static constexpr std::uint32_t TypeId = 0x032E0010;
//       static constexpr const char* Name = "gml_GMAdo";
//       static constexpr std::uint32_t Version = 800;
//   };
#include <cstdint>

#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_Proxy.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_Uid.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/cow/cow_CountedHld.h"
#include "app/cow/cow_IntrusiveCountedBase.h"
#include "app/mem/mem_AllocationOperators.h"

template <class T>
struct dbm_PtrAdoTraits;

template <class T>
class dbm_PtrAdo : public mem_AllocationOperators {
public:
    using Holder = cow_IntrusiveCountedHld<T>;

    dbm_PtrAdo() = default;
    explicit dbm_PtrAdo(T* object) : m_Proxy(Holder(object)) {}
    explicit dbm_PtrAdo(const cls_ReadVisitor& visitor)
        : m_Proxy(visitor.GetAgent(ProxyField(), T::TypeId())), m_Uid(visitor.GetUid()) {}
    dbm_PtrAdo(const dbm_PtrAdo&) = default;
    dbm_PtrAdo& operator=(const dbm_PtrAdo&) = default;
    ~dbm_PtrAdo() = default;

    // A new object gives the pointer a new record identity.
    dbm_PtrAdo& operator=(T* object) {
        dbm_PtrAdo fresh(object);
        m_Proxy = fresh.m_Proxy;
        m_Uid = fresh.m_Uid;
        return *this;
    }

    bool HasValue() const { return m_Proxy.HasValue(); }
    bool IsLoaded() const { return m_Proxy.IsLoaded(); }
    Holder& Get() { return m_Proxy.Get(); }
    const Holder& ConstGet() const { return m_Proxy.ConstGet(); }
    T* Pointer() const { return m_Proxy.ConstGet().Get(); }

    void DBWrite(const cls_WriteVisitor& visitor) const {
        if (!visitor.StartWrite(TypeId(), m_Uid)) return;
        m_Proxy.DBWrite(visitor, ProxyField());
    }

    static std::uint32_t TypeId() { return dbm_PtrAdoTraits<T>::TypeId; }
    std::uint32_t DynTypeId() const { return TypeId(); }
    const cls_Uid& Uid() const { return m_Uid; }

    static void* Ctor(const cls_ReadVisitor& visitor) { return new dbm_PtrAdo(visitor); }
    // Releases a heap-allocated cow_CountedHld of a pointer.
    static void CowDtor(void* holder) { delete static_cast<cow_CountedHld<dbm_PtrAdo>*>(holder); }
    static void InitializeMetadata(cls_ClassRegistrar& registrar) {
        registrar
            .AddClassMD(new cls_TypeAdapter<dbm_PtrAdo>(dbm_PtrAdoTraits<T>::Name, TypeId(),
                                                        dbm_PtrAdoTraits<T>::Version, &Ctor, 1))
            .AddAttribute(ProxyField(), 15, T::TypeId(), 0)
            .AddDtor(&CowDtor);
    }

private:
    static cls_FieldHandle ProxyField() { return cls_FieldHandle(-1, "proxy_"); }
    cls_Proxy<Holder> m_Proxy;
    cls_Uid m_Uid;
};
