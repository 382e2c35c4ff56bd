#pragma once
// skc_Vertex: a point of a sketch. It knows the curves that use it (its owners, by curve id, in
// the order they were added) and may follow a reference point of the model (a reference vertex,
// never moved by the solver). The owner pointers are not copied: after a copy or a read the
// sketch looks them up again from the ids (RecoverPointersFromIds).
#include <cstdint>
#include <map>

#include "app/cls/cls_Uid.h"
#include "app/cow/cow_COW.h"
#include "app/cow/cow_List.h"
#include "app/gsl/gsl_Point.h"
#include "app/gsl/gsl_References.h"
#include "app/omi/omi_IntTable.h"
#include "skc/impl/skc_Entity.h"

class skc_Geom;

class skc_Vertex : public skc_Entity {
public:
    static constexpr std::uint32_t TypeId() { return 0x3520003u; }
    // The stored record (skc_StoredEntities.cpp).
    explicit skc_Vertex(const cls_ReadVisitor& visitor);
    void DBWrite(const cls_WriteVisitor& visitor) const override;
    // Fresh persistent ids at every class level (a copy takes its source's).
    void RenewUids() override;

    explicit skc_Vertex(const gsl_Point& point);
    // A reference vertex holding a copy of the dot; its position is the default point until updated.
    explicit skc_Vertex(const gsl_Dot& dot);
    // Entity part, position, flags, uid, owner ids (the owner table's keys with null pointers)
    // and a copy of the reference point.
    skc_Vertex(const skc_Vertex& other);
    // Entity part, position, uid, flags and the reference point; the owners stay this vertex's.
    skc_Vertex& operator=(const skc_Vertex& other);
    ~skc_Vertex() override;

    // A reference vertex is never moved; any other has its point transformed and is marked moved.
    void ApplyTransform(const gsl_Matrix& transform) override;
    gsl_Point GetMidPoint() const override { return m_Point; }
    std::uint32_t DynTypeId() const override { return TypeId(); }
    virtual skc_Vertex* Clone() const;
    // Every owner key is looked up again as a curve of the sketch.
    virtual void RecoverPointersFromIds(skc_Sketch& sketch);

    const gsl_Point& Coords() const { return m_Point; }
    void UpdatePoint(const gsl_Point& point) { m_Point = point; }
    bool IsSpot() const { return m_IsSpot; }
    void SetSpot(bool spot) { m_IsSpot = spot; }
    bool IsTwistCenter() const { return m_IsTwistCenter; }
    void SetTwistCenter(bool twist) { m_IsTwistCenter = twist; }
    bool IsReferenceVertex() const { return static_cast<bool>(m_Dot); }
    const gsl_Dot* GetReferenceDot() const { return m_Dot.Get(); }
    // Takes the dot over; null makes the vertex a free one.
    void SetReferenceVertex(gsl_Dot* dot) { m_Dot.Reset(dot); }

    // False when the id is already an owner; otherwise the id is appended to the owner ids.
    bool AddOwner(int id, skc_Geom* curve);
    // Whether the table held the id; the id leaves the owner ids in any case.
    bool RemoveOwner(int id);
    skc_Geom* GetOwner(int id) const;
    int NmrOwners() const { return static_cast<int>(m_Owners.size()); }
    // The owner table's keys, ascending.
    cow_List<int> GetOwnerIds() const;
    // The owner ids in the order they were added.
    const cow_List<int>& OwnerIdsInOrder() const { return m_OwnerIds; }
    // Re-enters every old owner the map holds under its new id; the others are dropped.
    void RemapOwners(const omi_IntTable<int>& map, skc_Sketch& sketch);

    // Entity part, position, both flags and the reference points (both absent or at equal points).
    bool operator==(const skc_Vertex& other) const;
    bool operator!=(const skc_Vertex& other) const { return !(*this == other); }

private:
    gsl_Point m_Point;
    cow_COW<gsl_Dot> m_Dot;
    std::map<int, skc_Geom*> m_Owners;
    cow_List<int> m_OwnerIds;
    bool m_IsSpot = false;
    bool m_IsTwistCenter = false;
    cls_Uid m_Uid;
};
