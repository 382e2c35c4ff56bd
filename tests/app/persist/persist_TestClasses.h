#pragma once
// Small persistent classes used by the persistence tests (component 0x7F00, a range no module
// uses). They follow the same write / read-constructor / metadata pattern as the system's classes.
#include <memory>
#include <string>
#include <vector>

#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_Uid.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/cls/cls_xo1DArrayList.h"
#include "app/cls/cls_xp1DArrayList.h"
#include "app/cow/cow_CountedHld.h"
#include "app/cow/cow_IntrusiveCountedBase.h"
#include "app/dbm/dbm_PtrAdo.h"
#include "app/mem/mem_AllocationOperators.h"

class tst_Point {
public:
    tst_Point(double x = 0, double y = 0, double z = 0) : x(x), y(y), z(z) {}
    explicit tst_Point(const cls_ReadVisitor& v);
    void DBWrite(const cls_WriteVisitor& v) const;
    static constexpr std::uint32_t TypeId() { return 0x7F000003u; }
    bool operator==(const tst_Point& o) const { return x == o.x && y == o.y && z == o.z; }

    double x, y, z;
    cls_Uid uid;
};

class tst_Node : public mem_AllocationOperators {
public:
    tst_Node(int id = 0, std::string name = std::string());
    explicit tst_Node(const cls_ReadVisitor& v);
    virtual ~tst_Node();
    virtual void DBWrite(const cls_WriteVisitor& v) const;
    virtual std::uint32_t DynTypeId() const { return TypeId(); }
    static constexpr std::uint32_t TypeId() { return 0x7F000001u; }

    int id = 0;
    double value = 0.0;
    std::string name;
    cow_CountedHld<tst_Node> shared;      // shared child (stored once however often referred to)
    std::unique_ptr<tst_Node> owned;      // owned child
    cls_xp1DArrayListInt list;            // a copy of a list keeps its uid: stored once
    cls_Uid uid;

    static int s_Reads;
};

class tst_Derived : public tst_Node {
public:
    tst_Derived(int id = 0, std::string name = std::string()) : tst_Node(id, std::move(name)) {}
    explicit tst_Derived(const cls_ReadVisitor& v);
    void DBWrite(const cls_WriteVisitor& v) const override;
    std::uint32_t DynTypeId() const override { return TypeId(); }
    static constexpr std::uint32_t TypeId() { return 0x7F000002u; }

    float f = 0.0f;
    unsigned u = 0;
    bool flag = false;
    std::string blob;
    cls_Uid blobUid;
    cls_xo1DArrayList<tst_Point> points;
    cls_Uid uid;  // the derived level's own id
};

class tst_Big : public cow_IntrusiveCountedBase, public mem_AllocationOperators {
public:
    explicit tst_Big(int tag = 0, std::size_t n = 0);
    explicit tst_Big(const cls_ReadVisitor& v);
    void DBWrite(const cls_WriteVisitor& v) const;
    static constexpr std::uint32_t TypeId() { return 0x7F000004u; }

    int tag = 0;
    cls_xp1DArrayListDouble data;
    cls_Uid uid;

    static int s_Reads;
};

template <>
struct dbm_PtrAdoTraits<tst_Big> {
    static constexpr std::uint32_t TypeId = 0x7F000005u;
    static constexpr const char* Name = "tst_BigAdo";
    static constexpr std::uint32_t Version = 800;
};

class tst_Holder : public mem_AllocationOperators {
public:
    tst_Holder() = default;
    explicit tst_Holder(const cls_ReadVisitor& v);
    void DBWrite(const cls_WriteVisitor& v) const;
    static constexpr std::uint32_t TypeId() { return 0x7F000006u; }

    int tag = 0;
    dbm_PtrAdo<tst_Big> big;
    cls_Uid uid;
};

// Class version 3; older stored versions 1 and 2 are upgraded by registered readers:
// 1 -> 2 adds "b" = 7, 2 -> 3 adds "c" = 10 * "a".
class tst_Versioned : public mem_AllocationOperators {
public:
    explicit tst_Versioned(const cls_ReadVisitor& v);
    void DBWrite(const cls_WriteVisitor& v) const;
    static constexpr std::uint32_t TypeId() { return 0x7F000007u; }
    static constexpr std::uint32_t Version() { return 3u; }

    int a = 0, b = 0, c = 0;
    cls_Uid uid;
};

// Registers the test classes (idempotent) and starts the mesher-utilities module's registration.
void tst_RegisterClasses();

// Compares two node graphs by value (ids, names, values, lists, shared and owned children).
bool tst_SameNode(const tst_Node& a, const tst_Node& b);
