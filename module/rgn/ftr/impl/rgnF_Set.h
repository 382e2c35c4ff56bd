#pragma once
// The abstract base of every named region of a part's feature list (geometry sets, surfaces,
// sets and surfaces on mesh, the geometric mesh controls): a feature of type 52 with the
// region's kind bits, the mask of modelling spaces it was made in and three flags. It gives
// every region the same answers to the kind queries, places the region in the dependency graph
// after its parents (and after the part itself when the region edits it), and advances the
// stamps of the part instances it refers to when it goes away.
//
// Stored as "rgnF_Set" (component 599, class 1, version 1138) after the feature's base record;
// older versions 800, 1012 and 1034 are read through rgnF_RegisterSetOldVersions().
#include <cstdint>
#include <string>

#include "app/cls/cls_Uid.h"
#include "app/cow/cow_List.h"
#include "app/ftr/ftr_Feature.h"

class ftr_FeatureList;

// Kind bits of a region.
enum rgnF_SetTypeBits : int {
    rgnF_GEOMETRY = 1,          // members are b-rep entities and reference points of instances
    rgnF_ELEMENTS = 2,          // the region holds mesh elements
    rgnF_NODES = 4,             // the region holds mesh nodes
    rgnF_SURFACE = 8,           // members carry a side
    rgnF_REINFORCEMENT_NAMES = 16,   // the region's reinforcement names are recorded
};

class rgnF_Set : public ftr_Feature {
public:
    static constexpr int kRegionFeatureType = 52;

    // A region on the list under the name: kind bits, space and flags cleared, writeable, a
    // fresh own uid, feature type 52, the base flag byte cleared.
    rgnF_Set(ftr_FeatureList* list, const std::string& name);
    // Copies the base, the five fields and the own uid.
    rgnF_Set(const rgnF_Set& other);
    // Assigns the base and the five fields; the own uid stays.
    rgnF_Set& operator=(const rgnF_Set& other);
    // Reads the base record, then the five attributes (0 or false when absent).
    explicit rgnF_Set(const cls_ReadVisitor& visitor);
    ~rgnF_Set() override;

    bool IsDetachable() const override { return true; }
    bool IsDisplayable() const override { return false; }
    bool AllowOnInvalidGeometry() const override { return true; }
    bool IsOk(bool) const override { return true; }
    bool EditableInLockedList() const override { return true; }
    // Advances stamp 0, then stamp 3.
    void UpdateTimeStamps() override;
    // Parents in order, then the part itself (1000) when the region edits it, unless the part's
    // theory is of type 128.
    void AddToGraph(dep_Graph& graph) const override;
    void GetFeatureEntities(std::vector<bmg_HitRecord*>&, std::vector<bmg_HitRecord*>&) const override {}
    // With flag false, the bits of every instance InstanceIds() names; with true, nothing.
    void GetEditedInstances(bool flag, uti_BitSet& instances) const override;
    std::uint32_t DynTypeId() const override { return TypeId(); }
    void DBWrite(const cls_WriteVisitor& visitor) const override;

    // Slots 40 on.
    virtual bool IsGeomElemSet() const = 0;
    // The ids of the part instances the region refers to.
    virtual cow_List<int> InstanceIds() const = 0;
    virtual bool IsSurfaceRegion() const { return false; }
    virtual bool ContainsNativeMesh() const { return false; }
    virtual int Dim() const = 0;
    virtual bool IsPointSet() const = 0;
    virtual bool IsRefPointSet() const = 0;
    virtual bool IsContinuumRegion() const = 0;
    virtual bool IsBodySet() const = 0;
    virtual bool IsNonMeshableWires() const { return false; }
    virtual bool IsNonMeshableWiresOrAttachmentLines() const { return false; }
    virtual bool IsAttachmentPoints() const { return false; }
    virtual bool IsAttachmentLines() const { return false; }
    virtual bool IsAttachments() const { return false; }
    // A node-only mesh region: bit 4 set, bits 1 and 2 clear.
    virtual bool IsNonConformNodes() const;
    virtual int NumberOfEntities() const = 0;

    bool IsGeomRegion() const { return (m_SetTypeBits & rgnF_GEOMETRY) != 0; }
    bool IsMeshRegion() const { return (m_SetTypeBits & (rgnF_ELEMENTS | rgnF_NODES)) != 0; }
    // For every instance id other than 1000 that names a feature of the list: its instance
    // stamps 3, then 0.
    void StampSetInstances() const;

    int SetTypeBits() const { return m_SetTypeBits; }
    void SetSetTypeBits(int bits) { m_SetTypeBits = bits; }
    int Space() const { return m_Space; }
    void SetSpace(int space) { m_Space = space; }
    bool IsInternal() const { return m_Internal; }
    void SetInternal(bool internal) { m_Internal = internal; }
    bool IsReinforcement() const { return m_IsReinforcement; }
    void SetReinforcement(bool reinforcement) { m_IsReinforcement = reinforcement; }
    bool IsWriteable() const { return m_IsWriteable; }
    void SetWriteable(bool writeable) { m_IsWriteable = writeable; }
    const cls_Uid& OwnUid() const { return m_OwnUid; }

    // Component 599, class 1.
    static constexpr std::uint32_t TypeId() { return 599u * 65536u + 1u; }
    static constexpr std::uint32_t ClassVersion() { return 1138u; }
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

protected:
    int m_SetTypeBits = 0;
    int m_Space = 0;
    bool m_Internal = false;
    bool m_IsReinforcement = false;
    bool m_IsWriteable = true;

private:
    cls_Uid m_OwnUid;
};

// Adds to the mask the bit of the first of the spaces 2000 (1), 2001 (2), 2002 (4) that the
// list contains; nothing for a null list or when it contains none of them.
void rgnF_UpdateSpaceForInstance(const ftr_FeatureList* list, int& space);
