/*
 * Gives concrete placements their shared base level: a record id, made fresh or taken from the
 * visitor, that is written back under this level's type id.
 */
#include "gml/impl/gml_BasePlacement.h"

#include "app/cls/cls_AbsTypeAdapter.h"
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_Record.h"
#include "app/cls/cls_WriteVisitor.h"

gml_BasePlacement::gml_BasePlacement() = default;

gml_BasePlacement::gml_BasePlacement(const cls_ReadVisitor& visitor) : m_Uid(visitor.GetUid()) {}

// The record id is a value member: it goes with the object.
gml_BasePlacement::~gml_BasePlacement() = default;

std::uint32_t gml_BasePlacement::DynTypeId() const { return TypeId(); }

// The static TypeId() keeps this record tagged as the base level even when a derived class
// overrides DynTypeId().
void gml_BasePlacement::DBWrite(const cls_WriteVisitor& visitor) const { visitor.StartWrite(TypeId(), m_Uid); }

void gml_BasePlacement_BuildMetadata(cls_ClassRegistrar& registrar) {
    registrar.AddClassMD(new cls_AbsTypeAdapter<gml_BasePlacement>("gml_BasePlacement", 800, cls_NoTypeId));
}
