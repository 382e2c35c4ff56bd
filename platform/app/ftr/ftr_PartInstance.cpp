/*
 * Keeps an instance's placement and lock bits as a feature, and hands the placement on during
 * regeneration. A transform set on the feature reaches the evaluated representation only through
 * Regenerate, which files it under the feature's own id. Writing, reading and the class metadata
 * share the same field handles, so a change to the stored fields has to be made in all three.
 */
#include "app/ftr/ftr_PartInstance.h"

#include <string>

#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/ftr/ftr_FeatureList.h"

namespace {
const cls_FieldHandle kLock(0, "_lock");
// Ids 1 to 16 follow the lock's 0: element 5 has id 6 and the name "_m5".
cls_FieldHandle MatrixField(int i) { return cls_FieldHandle(1 + i, "_m" + std::to_string(i)); }
}  // namespace

ftr_PartInstance::ftr_PartInstance(ftr_FeatureList* list, const gsl_Matrix& transform)
    : ftr_Feature(list), m_Transform(transform) {
    SetFeatureType(kInstanceType);
}

ftr_PartInstance::ftr_PartInstance(const cls_ReadVisitor& visitor)
    : ftr_Feature(cls_ReadVisitor(visitor)), m_Lock(visitor.Read(kLock, 0u)), m_OwnUid(visitor.GetUid()) {
    double m[16];
    // The fallbacks form the identity: indices 0, 5, 10 and 15 are the diagonal of the 4 by 4
    // matrix.
    for (int i = 0; i < 16; ++i) m[i] = visitor.Read(MatrixField(i), (i % 5 == 0) ? 1.0 : 0.0);
    m_Transform = gsl_Matrix(m);
}

bool ftr_PartInstance::Regenerate(ftr_FeatureList* list, bool) {
    if (!list) return false;
    list->EvaluatedRep().SetTransform(GetID(), m_Transform);
    return true;
}

void ftr_PartInstance::DBWrite(const cls_WriteVisitor& visitor) const {
    if (!visitor.StartWrite(TypeId(), m_OwnUid)) return;
    {
        // The block ends the base level's visitor before this class's own fields are written.
        cls_WriteVisitor base(visitor, ftr_Feature::TypeId());
        ftr_Feature::DBWrite(base);
    }
    visitor.Write(kLock, m_Lock);
    for (int i = 0; i < 16; ++i) visitor.Write(MatrixField(i), m_Transform.AsArray()[i]);
}

void ftr_PartInstance::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    cls_ClassMetadata& md =
        registrar.AddClassMD(new cls_TypeAdapter<ftr_PartInstance>("ftr_PartInstance", 800u, ftr_Feature::TypeId()));
    md.AddAttribute(kLock, cls_AttrUnsigned, 1, 0);
    for (int i = 0; i < 16; ++i) md.AddAttribute(MatrixField(i), cls_AttrDouble, 1, 0);
}

unsigned ftr_InstIdFromName(const ftr_FeatureList& list, const std::string& name) {
    if (name.empty()) return 0;
    const unsigned id = list.FindId(name);
    const ftr_Feature* feature = id ? list.Get(id) : nullptr;
    return feature && feature->GetFeatureType() == ftr_Feature::kInstanceType ? id : 0;
}
