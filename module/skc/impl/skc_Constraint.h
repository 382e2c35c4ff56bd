#pragma once
// skc_Constraint: a geometric constraint of one of thirteen kinds between one to four sketch
// entities, referred to by id and lookup type (vertex or curve table) and by pointers the sketch
// resolves. Handed to the solver as a dimension node (FIXED: by fixing its entity instead), with
// optional help parameters on spline entities (-1.0: none).
#include <cstdint>

#include "app/cow/cow_List.h"
#include "app/omi/omi_IntTable.h"
#include "skc/impl/skc_Relation.h"

class skc_Entity;

class skc_Constraint : public skc_Relation {
public:
    static constexpr std::uint32_t TypeId() { return 0x352000Bu; }
    // The stored record (skc_StoredRelations.cpp).
    explicit skc_Constraint(const cls_ReadVisitor& visitor);
    void DBWrite(const cls_WriteVisitor& visitor) const override;
    // Fresh persistent ids at every class level (a copy takes its source's).
    void RenewUids() override;

    static constexpr double kNoHelp = -1.0;

    // The number of entities a kind takes (0 outside the table) and the solver's kind code
    // (callback slot 13; -1 for FIXED, which makes no dimension node).
    static int EntityCount(skc_ConstraintType type);
    static int SolverKind(skc_ConstraintType type);

    // The two-entity kinds.
    skc_Constraint(skc_Entity* e1, skc_Entity* e2, skc_ConstraintType type, double help1 = kNoHelp,
                   double help2 = kNoHelp);
    // SYMMETRY and MIDPOINT.
    skc_Constraint(skc_Entity* e1, skc_Entity* e2, skc_Entity* e3, skc_ConstraintType type);
    // EQUAL_DISTANCE: |v1 v2| = |v3 v4|, all four vertices.
    skc_Constraint(skc_Entity* v1, skc_Entity* v2, skc_Entity* v3, skc_Entity* v4);
    // FIXED.
    skc_Constraint(skc_Entity* e, skc_ConstraintType type);
    // Ids, lookup types, kind, help values, flags and uid; no pointers, no children.
    skc_Constraint(const skc_Constraint& other);
    ~skc_Constraint() override;

    int NmrEntities() const override { return EntityCount(m_Type); }
    skc_Entity* GetEntity(int index) const override;
    std::uint32_t DynTypeId() const override { return TypeId(); }

    skc_Constraint* Clone() const { return new skc_Constraint(*this); }
    void RecoverPointersFromIds(skc_Sketch& sketch);
    void RemapIds(const omi_IntTable<int>& curveMap, const omi_IntTable<int>& vertexMap);
    skc_Entity* GetEntity1() const { return m_Entity[0]; }
    skc_Entity* GetEntity2() const { return m_Entity[1]; }
    int GetEntityId(int index) const { return index >= 0 && index < 4 ? m_EntityId[index] : -1; }
    std::uint32_t GetEntityType(int index) const { return index >= 0 && index < 4 ? m_EntityType[index] : 1u; }
    skc_ConstraintType GetType() const { return m_Type; }
    double GetHelp(int index) const { return index == 0 ? m_Help1 : m_Help2; }
    void SetHelp(int index, double value) { (index == 0 ? m_Help1 : m_Help2) = value; }
    bool IsHelpFixed(int index) const { return index == 0 ? m_Help1Fixed : m_Help2Fixed; }
    bool IsAutoConstrained() const { return m_AutoConstrain; }
    void SetAutoConstrain(bool autoConstrain) { m_AutoConstrain = autoConstrain; }
    void SetInternal(bool internal) { m_IsInternal = internal; }
    void AddChildConstraint(int id) { m_ChildIds.Append(id); }
    cow_List<int> GetChildIds() const { return m_ChildIds; }

    // Set by the creator, or both first entities internal, or a FIXED one on a BG or internal entity.
    bool IsInternal() const;
    bool IsConstrainingAnyOfThese(const omi_BlkBitVect& curveIds, const omi_BlkBitVect& vertexIds,
                                  const skc_Sketch& sketch) const;
    bool IsGeometricallySatisfied() const;
    // Hands the constraint to the sketch's dimension system; false without one or when refused.
    bool AddToDcm(skc_Sketch& sketch);

private:
    void Place(int index, skc_Entity* e);
    void AddHelpParameter(DCM_system system, int index);

    int m_EntityId[4] = {-1, -1, -1, -1};
    skc_Entity* m_Entity[4] = {nullptr, nullptr, nullptr, nullptr};
    std::uint32_t m_EntityType[4] = {1u, 1u, 1u, 1u};
    skc_ConstraintType m_Type;
    double m_Help1 = kNoHelp;
    double m_Help2 = kNoHelp;
    bool m_Help1Fixed = false;
    bool m_Help2Fixed = false;
    bool m_AutoConstrain = false;
    bool m_IsInternal = false;
    cow_List<int> m_ChildIds;
    cls_Uid m_Uid;
};
