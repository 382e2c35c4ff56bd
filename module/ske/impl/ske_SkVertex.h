#pragma once
// ske_SkVertex: a point of the old sketch that geometry is built on. Geometries meeting at one
// place share one vertex; the vertex keeps an owner table with one entry per use (the geometry
// and its role, the handle type), so that moving the vertex moves every geometry on it. Lines,
// spots, arcs and circles point at the vertex's very point object.
//
// Owner-table ordinals are 1-based; ordinal 0 names the last entry. Handle types: -1 first
// handle, -2 second handle, -3 centre, 0 .. n-1 the points of a spline; 911 answers a
// geometry that owns no entry (never stored).

#include <cstdint>
#include <memory>

#include "app/cls/cls_Uid.h"
#include "app/gsl/gsl_Point.h"
#include "app/mem/mem_AllocationOperators.h"
#include "ske/impl/ske_Enums.h"

class cls_ClassRegistrar;
class cls_ReadVisitor;
class cls_WriteVisitor;
class geu_EdgeDescriptor;
class geu_VtxDescriptor;
class ske_Geom;

class ske_SkVertex final : public mem_AllocationOperators {
public:
    static constexpr int kNotOwner = 911;

    struct OwnerEntry {
        ske_Geom* owner = nullptr;  // not owned; null until the geometry takes the use
        int handleType = 0;
        unsigned int ownerId = 0;  // survives storing; the pointer does not
    };

    // One use of the given handle type, without owner; id 0; capacity 1.
    ske_SkVertex(const gsl_Point& point, int handleType);
    // Fresh identities; everything else copied, the descriptors deeply.
    ske_SkVertex(const ske_SkVertex& other);
    // Takes the source's values (point, uses, descriptors, links); the identities stay, and so
    // does the point object, which takes the source's point value.
    ske_SkVertex& operator=(const ske_SkVertex& other);
    // Frees the point, the owner table and the descriptors; the owners are left alone.
    ~ske_SkVertex();
    // Reads a stored vertex. The owner table holds the stored owner ids without owner pointers
    // (the sketch re-links them). A stored enumeration name outside its table throws
    // omu_ValueErrorException; owner-id and handle-type lists of different lengths throw the
    // model database's error.
    explicit ske_SkVertex(const cls_ReadVisitor& visitor);
    virtual void DBWrite(const cls_WriteVisitor& visitor) const;
    static constexpr std::uint32_t TypeId() { return (779u << 16) | 11u; }
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

    unsigned int GetID() const { return _id; }
    void SetID(unsigned int id) { _id = id; }
    const gsl_Point& Coords() const { return *_point; }
    gsl_Point* PointPtr() const { return _point.get(); }
    SkVDrawType GetDrawType() const { return _draw_type; }
    void SetDrawType(SkVDrawType type) { _draw_type = type; }

    int UseCount() const { return m_UseCount; }
    int Capacity() const { return m_Capacity; }
    ske_Geom* Owner(int ordinal) const;
    unsigned int GetOwnerId(int ordinal) const;
    // The owner id the entry keeps whether or not its owner is linked (a read vertex, before the
    // sketch re-links it): what GetOwnerId gives once it is.
    unsigned int StoredOwnerId(int ordinal) const;
    int HandleType(int ordinal) const;
    int HandleType(const ske_Geom* geom) const;
    bool IsOwnedBy(const ske_Geom* geom) const;

    // Appends a use without owner; the table doubles first when use count + 1 reaches capacity.
    ske_SkVertex* UseCountIncr(int handleType);
    // Gives the chosen entry (ordinal k, or with 0 the first without owner, else the last) to the
    // geometry and hangs this vertex on the geometry's handle of the entry's role.
    void SetOwner(ske_Geom* geom, int ordinal);
    // Removes every entry of the geometry (null: the entries without owner); the remaining count.
    int UseCountDecr(const ske_Geom* geom);
    // Removes the first entry with that owner and handle type; the remaining count.
    int UseCountDecrement(const ske_Geom* geom, int handleType);
    void SetHandleType(const ske_Geom* geom, int handleType);

    const cls_Uid& Uid() const { return m_Uid; }

    // Links the sketch reads and writes directly. The descriptors are owned.
    geu_VtxDescriptor* _vtx_descriptor = nullptr;
    geu_EdgeDescriptor* _edge_descriptor = nullptr;
    unsigned int _dtmpt_id = 0;
    unsigned int _dtmpt_pagenum = 0;
    unsigned int _dtmax_id = 0;
    ske_AxisEndType _dtmax_end = UNDEFINED;
    unsigned int _dtmax_pagenum = 0;
    bool _isConstraining = false;

private:
    // The entry an ordinal names, or null (0: the last entry).
    const OwnerEntry* Entry(int ordinal) const;
    void Reserve(int capacity);
    void ReleaseDescriptors();
    void CopyDescriptorsFrom(const ske_SkVertex& other);

    std::unique_ptr<gsl_Point> _point;
    unsigned int _id = 0;
    SkVDrawType _draw_type = NORMAL_VERTEX;
    int m_UseCount = 0;
    std::unique_ptr<OwnerEntry[]> m_Owners;
    int m_Capacity = 0;  // stored as "szOwners"
    cls_Uid m_Uid;
    cls_Uid m_OwnerIdListUid;
    cls_Uid m_HandleTypeListUid;
};
