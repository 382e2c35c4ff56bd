/*
 * Stores a vector as three components under its own id and restores it from them. The constructor,
 * DBWrite and the class registration use the same field handles, so the three must stay in
 * agreement.
 */
#include "app/gsl/gsl_PersistentVector.h"

#include "app/cls/cls_ClassMetadata.h"
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"

namespace {

const cls_FieldHandle kX(0, "x");
const cls_FieldHandle kY(1, "y");
const cls_FieldHandle kZ(2, "z");

}  // namespace

gsl_PersistentVector::gsl_PersistentVector(const cls_ReadVisitor& visitor) {
    // Without a record, the default vector and its default id stay as they are.
    if (!visitor.HasRecord()) return;
    Set(visitor.Read(kX, 0.0), visitor.Read(kY, 0.0), visitor.Read(kZ, 0.0));
    m_Id = visitor.GetUid();
}

void gsl_PersistentVector::DBWrite(const cls_WriteVisitor& visitor) const {
    if (!visitor.StartWrite(TypeId(), m_Id)) return;
    // Writes the stored components, the same values the reading constructor passes to Set.
    visitor.Write(kX, StoredX());
    visitor.Write(kY, StoredY());
    visitor.Write(kZ, StoredZ());
}

void gsl_PersistentVector::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    registrar
        .AddClassMD(new cls_TypeAdapter<gsl_PersistentVector>("gsl_PersistentVector", TypeId(), 800, nullptr, 1u))
        .AddAttribute(kX, cls_AttrDouble, 0, cls_CollNone)
        .AddAttribute(kY, cls_AttrDouble, 0, cls_CollNone)
        .AddAttribute(kZ, cls_AttrDouble, 0, cls_CollNone);
}
