#pragma once
// A part's mesh as evaluated data of its feature list, one per instance id (the mesh id).
//
// mes_EvaluatedData is the abstract base of the part-mesh evaluated data (type atom
// "mes_EvaluatedData", display atom "bmg_DisplayMesh"). mes_EvaluatedMesh holds the mesh through
// a persistent, lazily loaded pointer (bme_MeshAdo) in a counted holder: the evaluated mesh
// either owns that pointer or shares it with the evaluated mesh it was copied from, and only an
// owner ever changes it. A geometry-associated mesh (mesh type 2) read from the database is
// re-associated with the part's current geometry on its first access with a feature list; a
// failed re-association drops it.
#include <cstdint>

#include "app/cls/cls_Uid.h"
#include "app/cow/cow_CountedHld.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/mem/mem_AllocationOperators.h"

class bme_Mesh;
template <class T>
class dbm_PtrAdo;

class mes_EvaluatedData : public ftr_EvaluatedData, public mem_AllocationOperators {
public:
    explicit mes_EvaluatedData(unsigned meshId) : ftr_EvaluatedData(meshId) {}
    explicit mes_EvaluatedData(const cls_ReadVisitor& visitor);
    ~mes_EvaluatedData() override;

    omu_Atom GetTypeAtom() const override;
    omu_Atom GetDisplayAtom() const override;
    void SetTheoryOnGMs(const bdo_Theory&) override {}
    std::uint32_t DynTypeId() const override { return TypeId(); }
    void DBWrite(const cls_WriteVisitor& visitor) const override;
    const cls_Uid& OwnUid() const { return m_Uid; }

    static constexpr std::uint32_t TypeId() { return 783u * 65536u + 2u; }
    static constexpr std::uint32_t ClassVersion() { return 800u; }
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

protected:
    mes_EvaluatedData(const mes_EvaluatedData&) = default;

private:
    cls_Uid m_Uid;
};

class mes_EvaluatedMesh : public mes_EvaluatedData {
public:
    using MeshPtr = dbm_PtrAdo<bme_Mesh>;

    // No mesh: an empty holder, owner.
    explicit mes_EvaluatedMesh(int meshId);
    explicit mes_EvaluatedMesh(const cls_ReadVisitor& visitor);
    ~mes_EvaluatedMesh() override;
    mes_EvaluatedMesh& operator=(const mes_EvaluatedMesh&) = delete;

    // A new evaluated mesh for the list: owner copies hold a new pointer to the same mesh,
    // sharing copies share this one's pointer.
    ftr_EvaluatedData* Copy(const ftr_FeatureList& list) const override;
    // A new evaluated mesh for another id: without `share` an owner of a clone of the mesh,
    // with it a non-owning sharer of this one's pointer; empty when this one has no mesh.
    mes_EvaluatedMesh* Copy(const ftr_FeatureList& list, bool share, int meshId) const;

    // Re-associates a geometry-associated mesh with the list's geometry (reading the mesh when
    // needed); false (and the mesh dropped) when that fails.
    bool UpdateNativeMesh(const ftr_FeatureList* list);
    // An owner replaces its mesh by a private clone bound to the list's geometry.
    void Rewire(ftr_FeatureList* list);

    // The mesh, read on demand (re-associated first when a list is given); null without one.
    const bme_Mesh* ConstGetNativeMesh(const ftr_FeatureList* list) const override;
    // As ConstGetNativeMesh, but null unless this evaluated mesh owns its pointer.
    bme_Mesh* GetOwnedNativeMesh(ftr_FeatureList* list) override;
    // Replaces the mesh (taken over; null drops it). The mesh already held changes nothing.
    void SetNativeMesh(bme_Mesh* mesh, const ftr_FeatureList* list) override;
    void ClearNativeMesh() override;
    bool HasNativeMesh(int unused) const override;
    // Gives every class of an orphan mesh the default element type of its shape under the
    // theory and default control parameters.
    void SetTheoryOnGMs(const bdo_Theory& theory) override;
    void AppendDisplayData(gdy_DisplayRep& rep, const ftr_FeatureList& list, unsigned id, gsl_BBox& box,
                           const gsl_Matrix& transform) override;
    void UpdateDisplayData(gdy_DisplayRep& rep, const ftr_FeatureList& list, unsigned id) override;
    // The box of a mesh already read (never reads it), else an empty box.
    gsl_BBox GetMeshBBox(int unused1, int unused2) const override;
    std::uint32_t DynTypeId() const override { return TypeId(); }
    void DBWrite(const cls_WriteVisitor& visitor) const override;

    bool IsOwner() const { return m_Owner; }
    // Whether the holder has a pointer whose mesh was read (false without a pointer).
    bool IsMeshLoaded() const;
    // How many evaluated meshes share this one's holder (its count).
    int HolderUseCount() const { return m_Holder.UseCount(); }
    const cls_Uid& MeshUid() const { return m_Uid; }

    // The data of an evaluated data object, null when it is another kind.
    static const mes_EvaluatedMesh* Cast(const ftr_EvaluatedData* data);
    static mes_EvaluatedMesh* Cast(ftr_EvaluatedData* data);

    static constexpr std::uint32_t TypeId() { return 783u * 65536u + 1u; }
    static constexpr std::uint32_t ClassVersion() { return 1006u; }
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

private:
    // Copies the base and the persistent id; holds a clone of the source's mesh when it has one.
    mes_EvaluatedMesh(const mes_EvaluatedMesh& other);
    // Resets the holder to the pointer (taken over, may be null): the pointer object is deleted
    // when this was its only user, otherwise left to the others.
    void ResetHolder(MeshPtr* ptr);
    // Shares the other's holder (raising its count) and stops owning.
    void ShareHolder(const mes_EvaluatedMesh& other);
    bme_Mesh* LoadedMesh() const;

    cow_CountedHld<MeshPtr> m_Holder;
    bool m_Owner = true;
    cls_Uid m_Uid;
};
