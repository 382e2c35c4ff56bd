/*
 * Loads and stores a theory record through four numbered fields, with the enums carried as plain
 * ints and the id kept beside them. The reading constructor and DBWrite share the same field
 * handles, so a field changed in one must change in the other.
 */
#include "app/bdo/bdo_Theory.h"

#include "app/cls/cls_FieldHandle.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_WriteVisitor.h"

namespace {
const cls_FieldHandle kSpace(0, "space");
const cls_FieldHandle kAnalysis(1, "analysis");
const cls_FieldHandle kType(2, "type");
const cls_FieldHandle kFlag(3, "flag");
}  // namespace

bdo_Theory::bdo_Theory(const cls_ReadVisitor& visitor)
    : m_Space(static_cast<bdo_Space>(visitor.Read(kSpace, static_cast<int>(bdo_SPACE_THREE_D)))),
      m_Analysis(static_cast<bdo_Analysis>(visitor.Read(kAnalysis, static_cast<int>(bdo_ANALYSIS_DEFORMABLE)))),
      m_Type(static_cast<bdo_Type>(visitor.Read(kType, static_cast<int>(bdo_TYPE_PART)))),
      m_Flag(visitor.Read(kFlag, false)),
      m_Uid(visitor.GetUid()) {}

void bdo_Theory::DBWrite(const cls_WriteVisitor& visitor) const {
    // Nothing is written when StartWrite declines the record.
    if (!visitor.StartWrite(TypeId(), m_Uid)) return;
    visitor.Write(kSpace, static_cast<int>(m_Space));
    visitor.Write(kAnalysis, static_cast<int>(m_Analysis));
    visitor.Write(kType, static_cast<int>(m_Type));
    visitor.Write(kFlag, m_Flag);
}
