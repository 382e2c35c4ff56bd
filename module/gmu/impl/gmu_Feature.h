#pragma once
// The base of the part features built from sketches: an ordered list of sketch slots (slot 0 the
// profile, slot 1 the path), one backup sketch per slot for the feature kernel's backup and
// restore, and the solid-modelling kernel version the feature was built with. The feature owns
// its sketches and backups. Concrete sketch-based features implement IsOk and Regenerate.
//
// Stored as "gmu_Feature" (component 815, class 4, version 1009) after the feature's base
// record: "_acis_version", "_sketches" and "_bck_sketches" (lists with one entry per slot, null
// entries kept). Records of versions 800 and 845 are upgraded on reading (gmu_OldVersions).
#include <cstdint>
#include <vector>

#include "app/cls/cls_Uid.h"
#include "app/ftr/ftr_Feature.h"

class gml_BaseSketch;

class gmu_Feature : public ftr_Feature {
public:
    ~gmu_Feature() override;

    // Backs the base up, then renews each slot's backup unless it is identical to the sketch.
    void Backup() override;
    // Restores the base, then replaces each sketch by a copy of its backup unless identical.
    void Restore() override;
    int GetAcisVersion() const override { return m_AcisVersion; }
    void SetAcisVersion(int version) override { m_AcisVersion = version; }
    std::uint32_t DynTypeId() const override { return TypeId(); }
    void DBWrite(const cls_WriteVisitor& visitor) const override;
    // The first slot, in slot order, whose sketch has the id; null when none has.
    virtual gml_BaseSketch* GetSketchWithId(unsigned id) const;

    int SlotCount() const { return m_SlotCount; }
    // Null for an index outside the slots.
    gml_BaseSketch* GetSketch(int index) const;
    gml_BaseSketch* GetBackupSketch(int index) const;
    gml_BaseSketch* GetProfileSketch() const { return m_SlotCount > 0 ? m_Sketches[0] : nullptr; }
    gml_BaseSketch* GetPathSketch() const { return m_SlotCount > 1 ? m_Sketches[1] : nullptr; }
    // Swaps the slot's sketch for one with the same rigid transform, which takes the old one's
    // id (the old one is deleted). False, nothing changed, for a null sketch, an index that is
    // not a slot, an empty slot or a different transform.
    bool SubstituteSketch(gml_BaseSketch* sketch, int index);
    const cls_Uid& ObjectUid() const { return m_Uid; }

    static constexpr std::uint32_t TypeId() { return 815u * 65536u + 4u; }
    static constexpr std::uint32_t ClassVersion() { return 1009u; }
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

protected:
    // Marks the kernel's modification operation with the feature's id, so that what the kernel
    // makes while the feature builds carries it; takes the running kernel version.
    explicit gmu_Feature(ftr_FeatureList* list);
    // Deep copies of every sketch and backup; the object id is kept, the list ids are fresh.
    gmu_Feature(const gmu_Feature& other);
    explicit gmu_Feature(const cls_ReadVisitor& visitor);
    // The feature kernel's part only: sketches, backups and version stay.
    gmu_Feature& operator=(const gmu_Feature& other);

    // Stores the sketch in the slot (the previous occupant is not deleted), adding empty slots
    // up to it; nothing for a null sketch or a negative index.
    void SetSketch(gml_BaseSketch* sketch, int index);

private:
    int m_SlotCount = 0;
    std::vector<gml_BaseSketch*> m_Sketches;
    std::vector<gml_BaseSketch*> m_BackupSketches;
    int m_AcisVersion = 0;
    cls_Uid m_Uid;
    mutable cls_Uid m_SketchListUid;
    mutable cls_Uid m_BackupListUid;
};
