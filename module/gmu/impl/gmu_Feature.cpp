/*
 * Keeps a feature's sketches and their backups in two parallel vectors of raw owning pointers,
 * where one index addresses a slot in both. The slot count equals the length of both vectors
 * between calls, and the loops rely on that instead of asking the vectors. Backup copies from the
 * sketch side to the backup side and Restore copies the other way, so the two sides hold separate
 * objects. DBWrite stores both lists, and the reading constructor rebuilds them and evens out
 * their lengths.
 */
#include "gmu/impl/gmu_Feature.h"

#include <memory>

#include "aci/impl/aci_caxModOp.h"
#include "app/cls/cls_AbsTypeAdapter.h"
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ListReader.h"
#include "app/cls/cls_ListWriter.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/gsl/gsl_Matrix.h"
#include "gml/impl/gml_BaseSketch.h"
#include "gml/impl/gml_GeometricModel.h"

namespace {
// The handles are shared by the reading constructor, DBWrite and the class metadata. The strings
// are part of the stored format, so a renamed one no longer matches existing records.
const cls_FieldHandle kSketches(0, "_sketches");
const cls_FieldHandle kBackups(1, "_bck_sketches");
const cls_FieldHandle kAcisVersion(2, "_acis_version");

gml_BaseSketch* CopyOf(const gml_BaseSketch* s) { return s ? s->DeepCopy() : nullptr; }

// Null entries are passed to the writer as well, because an entry's position in the list is its
// slot number. Leaving one out would move the later sketches down a slot on reading.
void WriteSketches(const cls_WriteVisitor& visitor, const cls_FieldHandle& field, const std::vector<gml_BaseSketch*>& s,
                   int count, const cls_Uid& uid) {
    cls_WriteVisitor list(visitor, field);
    if (!list.StartWrite(cls_ListTypeId, uid)) return;
    list.CheckCollectionType(1);
    cls_ListWriter writer(list);
    for (int i = 0; i < count; ++i) writer.WriteObject(s[static_cast<std::size_t>(i)], gml_BaseSketch::TypeId());
}

// The stored entries in order, null ones kept; the list's id is taken.
std::vector<gml_BaseSketch*> ReadSketches(const cls_ReadVisitor& visitor, const cls_FieldHandle& field, cls_Uid& uid) {
    std::vector<gml_BaseSketch*> out;
    // A null field gives an empty list and leaves the uid as the caller had it.
    if (visitor.IsNull(field)) return out;
    cls_ReadVisitor list(visitor, field);
    cls_ListReader reader(list);
    uid = reader.GetUid();
    try {
        while (reader.More()) out.push_back(static_cast<gml_BaseSketch*>(reader.NextObject(gml_BaseSketch::TypeId())));
    } catch (...) {
        // The vector holds raw pointers and would not free the sketches read so far when the
        // exception leaves.
        for (gml_BaseSketch* s : out) delete s;
        throw;
    }
    return out;
}
}  // namespace

gmu_Feature::gmu_Feature(ftr_FeatureList* list) : ftr_Feature(list) {
    cax_ModOp_Set(static_cast<int>(GetID()));
    m_AcisVersion = gml_GeometricModel::GetCurrentAcisVersion();
}

gmu_Feature::gmu_Feature(const gmu_Feature& other)
    : ftr_Feature(other), m_SlotCount(other.m_SlotCount), m_AcisVersion(other.m_AcisVersion), m_Uid(other.m_Uid) {
    // Copies both sides in step, null entries included, so that the new vectors end up as long as
    // the slot count already taken over.
    for (int i = 0; i < m_SlotCount; ++i) {
        m_Sketches.push_back(CopyOf(other.m_Sketches[static_cast<std::size_t>(i)]));
        m_BackupSketches.push_back(CopyOf(other.m_BackupSketches[static_cast<std::size_t>(i)]));
    }
}

gmu_Feature::gmu_Feature(const cls_ReadVisitor& visitor)
    : ftr_Feature(cls_ReadVisitor(visitor)), m_AcisVersion(visitor.Read(kAcisVersion, 0)), m_Uid(visitor.GetUid()) {
    m_Sketches = ReadSketches(visitor, kSketches, m_SketchListUid);
    // The destructor does not run for an object whose constructor throws, so the sketches already
    // read have to be deleted here.
    try {
        m_BackupSketches = ReadSketches(visitor, kBackups, m_BackupListUid);
    } catch (...) {
        for (gml_BaseSketch* s : m_Sketches) delete s;
        throw;
    }
    // The sketch list decides the number of slots. With 2 sketches and 3 backups the third backup
    // is deleted; with 2 sketches and 1 backup the second slot gets a null backup.
    m_SlotCount = static_cast<int>(m_Sketches.size());
    // A backup list shorter than the sketch list gets empty backups; a longer one loses its
    // surplus, which no slot could reach.
    while (m_BackupSketches.size() > m_Sketches.size()) {
        delete m_BackupSketches.back();
        m_BackupSketches.pop_back();
    }
    m_BackupSketches.resize(m_Sketches.size(), nullptr);
}

gmu_Feature& gmu_Feature::operator=(const gmu_Feature& other) {
    if (this != &other) ftr_Feature::operator=(other);
    return *this;
}

// Relies on both vectors being as long as the slot count; deleting the null of an empty slot does
// nothing.
gmu_Feature::~gmu_Feature() {
    for (int i = 0; i < m_SlotCount; ++i) {
        delete m_Sketches[static_cast<std::size_t>(i)];
        delete m_BackupSketches[static_cast<std::size_t>(i)];
    }
}

gml_BaseSketch* gmu_Feature::GetSketch(int index) const {
    // The range is tested on the signed index before the cast, since -1 would turn into a huge
    // unsigned index.
    return index >= 0 && index < m_SlotCount ? m_Sketches[static_cast<std::size_t>(index)] : nullptr;
}

gml_BaseSketch* gmu_Feature::GetBackupSketch(int index) const {
    return index >= 0 && index < m_SlotCount ? m_BackupSketches[static_cast<std::size_t>(index)] : nullptr;
}

gml_BaseSketch* gmu_Feature::GetSketchWithId(unsigned id) const {
    for (int i = 0; i < m_SlotCount; ++i) {
        gml_BaseSketch* s = m_Sketches[static_cast<std::size_t>(i)];
        if (s && s->GetID() == id) return s;
    }
    return nullptr;
}

void gmu_Feature::SetSketch(gml_BaseSketch* sketch, int index) {
    if (!sketch || index < 0) return;
    // The count only grows. Index 2 on a feature with one slot raises it to 3, and both vectors
    // are then extended with nulls, which leaves slot 1 empty. From here on the destructor deletes
    // the sketch, so the caller gives up ownership.
    if (m_SlotCount < index + 1) m_SlotCount = index + 1;
    m_Sketches.resize(static_cast<std::size_t>(m_SlotCount), nullptr);
    m_BackupSketches.resize(static_cast<std::size_t>(m_SlotCount), nullptr);
    m_Sketches[static_cast<std::size_t>(index)] = sketch;
}

bool gmu_Feature::SubstituteSketch(gml_BaseSketch* sketch, int index) {
    gml_BaseSketch* current = GetSketch(index);
    // All refusals come before the first change, so on false the caller still owns the sketch it
    // passed. The slot's backup is left alone on success too.
    if (!sketch || !current) return false;
    const gsl_Matrix* a = sketch->RigidTransform();
    const gsl_Matrix* b = current->RigidTransform();
    if (!a || !b || !(*a == *b)) return false;
    // Read first, because the old sketch no longer exists after the delete.
    const unsigned id = current->GetID();
    delete current;
    sketch->SetID(id);
    m_Sketches[static_cast<std::size_t>(index)] = sketch;
    return true;
}

void gmu_Feature::Backup() {
    ftr_Feature::Backup();
    for (int i = 0; i < m_SlotCount; ++i) {
        const gml_BaseSketch* sketch = m_Sketches[static_cast<std::size_t>(i)];
        gml_BaseSketch*& backup = m_BackupSketches[static_cast<std::size_t>(i)];
        // Skipping an identical pair saves a deep copy. Two nulls fall through harmlessly: null is
        // deleted and null is copied.
        if (backup && sketch && backup->IsIdenticalTo(*sketch)) continue;
        // An empty slot backs up as empty.
        delete backup;
        backup = CopyOf(sketch);
    }
}

void gmu_Feature::Restore() {
    ftr_Feature::Restore();
    for (int i = 0; i < m_SlotCount; ++i) {
        gml_BaseSketch*& sketch = m_Sketches[static_cast<std::size_t>(i)];
        const gml_BaseSketch* backup = m_BackupSketches[static_cast<std::size_t>(i)];
        if (backup && sketch && backup->IsIdenticalTo(*sketch)) continue;
        // A slot without a backup keeps its sketch: there is nothing to bring back.
        if (!backup) continue;
        delete sketch;
        // A copy, not the backup itself: the destructor deletes both sides, and the backup has to
        // remain for a further Restore.
        sketch = CopyOf(backup);
    }
}

void gmu_Feature::DBWrite(const cls_WriteVisitor& visitor) const {
    if (!visitor.StartWrite(TypeId(), m_Uid)) return;
    {
        // The inner scope ends the base record's visitor before the feature's own fields are
        // written.
        cls_WriteVisitor base(visitor, ftr_Feature::TypeId());
        ftr_Feature::DBWrite(base);
    }
    visitor.Write(kAcisVersion, m_AcisVersion);
    WriteSketches(visitor, kSketches, m_Sketches, m_SlotCount, m_SketchListUid);
    WriteSketches(visitor, kBackups, m_BackupSketches, m_SlotCount, m_BackupListUid);
}

void gmu_Feature::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    registrar.AddClassMD(new cls_AbsTypeAdapter<gmu_Feature>("gmu_Feature", ClassVersion(), ftr_Feature::TypeId()))
        .AddAttribute(kAcisVersion, cls_AttrInt, 1, 0)
        .AddAttribute(kSketches, cls_AttrObject, cls_ListTypeId, 1)
        .AddAttribute(kBackups, cls_AttrObject, cls_ListTypeId, 1);
}
