#pragma once
// A surface on mesh: a mesh set of element faces and element edges, each with the side it was
// picked with, found by name under "!!Surface!!". After a mesh was rebuilt, the application calls
// UpdateSurfaceOrientation, which renumbers each member's local face or edge so that it still
// names the same side of its element when the rebuilt element lists its nodes in another order
// (swept and stacked meshes may rebuild an element turned or mirrored).
//
// Stored as "rgnF_MeshSidedSet" (component 599, class 13, version 800): the mesh-set record and
// nothing of its own.
#include "rgn/ftr/impl/rgnF_MeshSet.h"

class rgnF_MeshSidedSet : public rgnF_MeshSet {
public:
    rgnF_MeshSidedSet(ftr_FeatureList* list, const std::string& name, const std::vector<int>& members, int space,
                      int dim);
    rgnF_MeshSidedSet(ftr_FeatureList* list, const std::string& name, const gdy_CompositeHitSet& hits, int space,
                      int dim);
    rgnF_MeshSidedSet(const rgnF_MeshSidedSet& other);
    rgnF_MeshSidedSet& operator=(const rgnF_MeshSidedSet&) = delete;
    explicit rgnF_MeshSidedSet(const cls_ReadVisitor& visitor);
    ~rgnF_MeshSidedSet() override;

    ftr_Feature* Copy() const override { return new rgnF_MeshSidedSet(*this); }
    std::string IdMapSuffix() const override { return "!!Surface!!"; }
    std::uint32_t DynTypeId() const override { return TypeId(); }
    void DBWrite(const cls_WriteVisitor& visitor) const override;
    bool IsSurfaceRegion() const override { return true; }

    // Renumbers the local face or edge of every member of the instance whose element's nodes
    // come in another order than in the snapshot, through the stacking tool's reorientations.
    // Members whose element kept its order, changed its node count or matches no reorientation
    // stay; so do members of elements of more than 20 nodes (no reorientation covers them).
    void UpdateSurfaceOrientation(unsigned instance, const gme_Mesh* mesh, const gme_RegenerationData* data,
                                  bool reversal);

    // The local number a side names (106 gives 1 and 107 gives 0 when two-sided) and back.
    static int LocalNumberFromSide(int side, bool twoSided);
    static int SideFromLocalNumber(int local, bool twoSided);

    const cls_Uid& MeshSidedSetUid() const { return m_OwnUid; }

    // Component 599, class 13.
    static constexpr std::uint32_t TypeId() { return 599u * 65536u + 13u; }
    static constexpr std::uint32_t ClassVersion() { return 800u; }
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

private:
    cls_Uid m_OwnUid;
};
