#pragma once
// References taken from a part instance's mesh rather than its geometry: mes_Dot, a point at a
// picked mesh node; mes_StLine, the line through a picked element edge; mes_Plane, the plane of
// a picked element face. Each is built from the pick's hit record, the instance's mesh and the
// instance's transform, finds its entity again in the feature list's current mesh when the part
// regenerates, gives back a hit record for highlighting, and is stored in the model database
// (component 783, classes 3, 4 and 5, over the stored base levels of the core references).
//
// A point follows its node by index, or by user label when the mesh carried labels when it was
// picked (a renumbered mesh with the same labels still finds the node). Lines and planes follow
// their element edge or face by element index and local numbers; one whose hit is of the wrong
// kind, or whose element, face or edge is missing, is left undefined.
#include <cstdint>
#include <vector>

#include "app/bmg/bmg_HitRecord.h"
#include "app/cls/cls_Uid.h"
#include "app/dbc/dbc_OldClassVersion.h"
#include "app/gsl/gsl_References.h"

class bme_Mesh;
class cls_ClassMetadata;
class dbc_Row;
class gsl_Matrix;

class mes_Dot : public gsl_Dot {
public:
    // A point at the hit's node (hit kind 1000, entity index = node index). With useLabels the
    // node is followed by its user label when every node of the mesh has one.
    mes_Dot(const bmg_HitRecord& hit, const bme_Mesh& mesh, const gsl_Matrix& transform, bool useLabels);
    mes_Dot(const mes_Dot& other);
    explicit mes_Dot(const cls_ReadVisitor& visitor);
    mes_Dot& operator=(const mes_Dot&) = delete;
    ~mes_Dot() override;

    gsl_Dot* Copy() const override;
    // Finds the node in the list's current mesh of the owner instance and moves the point there;
    // false without a mesh or when the node is not found.
    bool Regenerate(const ftr_FeatureList* featureList) override;
    // A node hit (kind 1000, surface type 116) on the current mesh; null when the node is not found.
    bmg_HitRecord* CreateHitRecord(const ftr_FeatureList* featureList) const override;
    int NumParentIds() const override { return static_cast<int>(m_ParentIds.size()); }
    // Out of range: nex_AssertException.
    unsigned GetParentId(int index) const override;
    std::uint32_t DynTypeId() const override { return TypeId(); }
    int GetNodeLabel() const override { return m_NodeLabel; }
    void DBWrite(const cls_WriteVisitor& visitor) const override;

    bool UsesLabel() const { return m_UseLabel; }
    // Whether the last evaluation found the node.
    bool Evaluated() const { return m_Evaluated; }

    static constexpr std::uint32_t TypeId() { return (783u << 16) | 3u; }
    static constexpr std::uint32_t ClassVersion() { return 885u; }
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

private:
    bool FindNode(const bme_Mesh& mesh, unsigned& node) const;
    bool Evaluate(const bme_Mesh& mesh, const gsl_Matrix& transform);

    std::vector<unsigned> m_ParentIds;
    cls_Uid m_ParentIdsUid;
    bool m_UseLabel = false;
    int m_NodeLabel = -1;
    cls_Uid m_Uid;
    bool m_Evaluated = false;
};

// What lines and planes share: the stored hit record of their element edge or face (kind 1001
// or 1002), which names the instance and entity, is handed out for highlighting and is what is
// stored besides the base level. Owner feature id: the hit's instance, 1000 and 0 giving 1.
template <class Base, int Kind>
class mes_ElemRef : public Base {
public:
    // False without a mesh for the hit's instance; otherwise re-evaluates (possibly leaving the
    // reference undefined) and succeeds.
    bool Regenerate(const ftr_FeatureList* featureList) override;
    unsigned OwnerFeatID() const override { return this->m_OwnerFeatId; }
    void SetOwnerFeatID(unsigned id) override { this->m_OwnerFeatId = id; }
    unsigned GetInstanceId() const override { return m_Hit.InstanceId(); }
    // A copy of the stored hit record (owned by the caller).
    bmg_HitRecord* CreateHitRecord(const ftr_FeatureList* featureList) const override;

    const bmg_HitRecord& HitRecord() const { return m_Hit; }

protected:
    mes_ElemRef(const bmg_HitRecord& hit, bool flip, int method);
    mes_ElemRef(const mes_ElemRef&) = default;
    // Reads the base level, then the hit's instance and the entity index under `entityField`.
    mes_ElemRef(const cls_ReadVisitor& visitor, const char* entityField);
    ~mes_ElemRef() override = default;
    void WriteRef(const cls_WriteVisitor& visitor, std::uint32_t typeId, const char* entityField) const;
    // Registers the class's type adapter with the two attributes of the hit.
    static void BuildRefMetadata(cls_ClassRegistrar& registrar, cls_ClassMetadata* adapter, const char* entityField);
    // Evaluates the reference on a mesh under a transform; undefined when the hit is of the
    // wrong kind or its entity is missing.
    virtual void Evaluate(const bme_Mesh& mesh, const gsl_Matrix& transform) = 0;

    bmg_HitRecord m_Hit;
    cls_Uid m_Uid;
};

class mes_StLine : public mes_ElemRef<gsl_StLine, 1001> {
public:
    // The line along the hit's element edge (entity index an encoded edge), from its first node
    // towards its last; flip reverses the direction.
    mes_StLine(const bmg_HitRecord& hit, const bme_Mesh& mesh, const gsl_Matrix& transform, bool flip);
    mes_StLine(const mes_StLine& other);
    explicit mes_StLine(const cls_ReadVisitor& visitor);
    mes_StLine& operator=(const mes_StLine&) = delete;
    ~mes_StLine() override;

    gsl_StLine* Copy() const override;
    std::uint32_t DynTypeId() const override { return TypeId(); }
    void DBWrite(const cls_WriteVisitor& visitor) const override;

    static constexpr std::uint32_t TypeId() { return (783u << 16) | 4u; }
    static constexpr std::uint32_t ClassVersion() { return 1121u; }
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

private:
    void Evaluate(const bme_Mesh& mesh, const gsl_Matrix& transform) override;
};

class mes_Plane : public mes_ElemRef<gsl_Plane, 1002> {
public:
    // The plane of the hit's element face (entity index element x 8 + face), through the face's
    // first node with the face normal; flip reverses the normal.
    mes_Plane(const bmg_HitRecord& hit, const bme_Mesh& mesh, const gsl_Matrix& transform, bool flip);
    mes_Plane(const mes_Plane& other);
    explicit mes_Plane(const cls_ReadVisitor& visitor);
    mes_Plane& operator=(const mes_Plane&) = delete;
    ~mes_Plane() override;

    gsl_Plane* Copy() const override;
    std::uint32_t DynTypeId() const override { return TypeId(); }
    void DBWrite(const cls_WriteVisitor& visitor) const override;

    static constexpr std::uint32_t TypeId() { return (783u << 16) | 5u; }
    static constexpr std::uint32_t ClassVersion() { return 1121u; }
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

private:
    void Evaluate(const bme_Mesh& mesh, const gsl_Matrix& transform) override;
};

extern template class mes_ElemRef<gsl_StLine, 1001>;
extern template class mes_ElemRef<gsl_Plane, 1002>;

// Version 800 of "mes_Dot": the parent ids only. Upgraded to 885 by mes_ConvertDot800.
class mes_Dot_800 : public dbc_OldClassVersion {
public:
    void DefineSchema(cls_ClassRegistrar& registrar) override;
    void SchemaChanges(dbc_DatabaseConverter& converter) override;
};

// "mes_Dot" 800 -> 885: no use of labels ("_use_label" 0, "_node_label" -1). Returns null.
void* mes_ConvertDot800(const dbc_Row& oldRow, dbc_Row& newRow, int);

// Registers the reader of the older stored version (once per process).
void mes_RegisterMeshRefOldVersions();
