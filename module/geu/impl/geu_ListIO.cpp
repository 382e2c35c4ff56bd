/*
 * Moves the optional lists of descriptors between memory and stored records. Writers open a
 * sub-visitor on the given field and replace a null pointer with an empty list, so the field is
 * written either way. Readers do the reverse and turn an empty result into null, which lets
 * callers treat null as the one form of an absent list. The copy and count helpers accept null
 * too.
 */
#include "geu/impl/geu_ListIO.h"

#include <string>

#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/dbm/dbm_DatabaseException.h"
#include "gml/impl/gml_PersIdLists.h"

void geu_WriteIds(const cls_WriteVisitor& visitor, const cls_FieldHandle& persField,
                  const cls_FieldHandle& featureField, const cls_Uid& persUid, const cls_Uid& featureUid,
                  const geu_IdList* ids) {
    cls_WriteVisitor pers(visitor, persField);
    cls_WriteVisitor feature(visitor, featureField);
    WritePersIdVector(pers, persUid, feature, featureUid, ids ? *ids : geu_IdList());
}

// Both uids are handed on by reference before the emptiness test, so they take part in the read
// even when the result is null.
std::unique_ptr<geu_IdList> geu_ReadIds(const cls_ReadVisitor& visitor, const cls_FieldHandle& persField,
                                        const cls_FieldHandle& featureField, cls_Uid& persUid, cls_Uid& featureUid) {
    geu_IdList ids = ReadPersIdVector(cls_ReadVisitor(visitor, persField), persUid,
                                      cls_ReadVisitor(visitor, featureField), featureUid);
    if (ids.IsEmpty()) return nullptr;
    return std::make_unique<geu_IdList>(std::move(ids));
}

void geu_WritePoints(const cls_WriteVisitor& visitor, const cls_FieldHandle& field, const geu_PointList* points) {
    cls_WriteVisitor sub(visitor, field);
    if (points)
        points->DBWrite(sub);
    else
        geu_PointList().DBWrite(sub);
}

std::unique_ptr<geu_PointList> geu_ReadPoints(const cls_ReadVisitor& visitor, const cls_FieldHandle& field) {
    // The list is read in full before it is counted; an empty one is then dropped together with
    // its record id.
    auto points = std::make_unique<geu_PointList>(cls_ReadVisitor(visitor, field), nullptr);
    if (points->Count() == 0) return nullptr;
    return points;
}

void geu_WritePoint(const cls_WriteVisitor& visitor, const cls_FieldHandle& field, const gsl_Point& point) {
    cls_WriteVisitor sub(visitor, field);
    point.DBWrite(sub);
}

std::unique_ptr<geu_IdList> geu_CopyIds(const std::unique_ptr<geu_IdList>& ids) {
    return ids ? std::make_unique<geu_IdList>(*ids) : nullptr;
}

std::unique_ptr<geu_PointList> geu_CopyPoints(const std::unique_ptr<geu_PointList>& points) {
    // A copy is a list of its own: it draws its own record id.
    return points ? std::make_unique<geu_PointList>(points->Items()) : nullptr;
}

int geu_Count(const std::unique_ptr<geu_IdList>& ids) { return ids ? ids->Size() : 0; }
int geu_Count(const std::unique_ptr<geu_PointList>& points) { return points ? static_cast<int>(points->Count()) : 0; }

// Declared noreturn, so DBM_FAIL must not come back. The closing full stop is added here:
// "geu_FaceDescriptor" and "counts differ" give "A stored geu_FaceDescriptor is damaged: counts
// differ."
void geu_FailLists(const char* className, const std::string& what) {
    DBM_FAIL(std::string("A stored ") + className + " is damaged: " + what + ".");
}
