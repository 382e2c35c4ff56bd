/*
 * Supplies the base level of a sketch: its record id, its storage and neutral answers for the
 * optional queries. Copying comes in two forms: the copy constructor and assignment carry the
 * record id over, while DeepCopy() goes through the database by dynamic type.
 */
#include "gml/impl/gml_BaseSketch.h"

#include "app/cls/cls_AbsTypeAdapter.h"
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_Record.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/ddb/DDB_DeepCopy.h"

gml_BaseSketch::gml_BaseSketch() = default;

// The counted base is default-constructed, so handles on the source are not counted for the copy.
gml_BaseSketch::gml_BaseSketch(const gml_BaseSketch& source)
    : cow_IntrusiveCountedBase(), mem_AllocationOperatorsTiny(), m_Uid(source.m_Uid) {}

gml_BaseSketch::gml_BaseSketch(const cls_ReadVisitor& visitor) : m_Uid(visitor.GetUid()) {}

gml_BaseSketch& gml_BaseSketch::operator=(const gml_BaseSketch& source) {
    m_Uid = source.m_Uid;
    return *this;
}

// The record id is a value member: it goes with the object.
gml_BaseSketch::~gml_BaseSketch() = default;

// DynTypeId() is virtual, so a concrete class must override it for the copy to be made as that
// class.
gml_BaseSketch* gml_BaseSketch::DeepCopy() const {
    return static_cast<gml_BaseSketch*>(DDB_DeepCopyPtr(this, DynTypeId()));
}

gml_BaseSketch* gml_BaseSketch::DeepCopy(int) { return nullptr; }

unsigned int gml_BaseSketch::GetID() const { return 0; }

void gml_BaseSketch::SetID(unsigned int) {}

const gsl_Matrix* gml_BaseSketch::RigidTransform() const { return nullptr; }

bool gml_BaseSketch::TangentAtProfileStart(gsl_Point&, gsl_Vector&) const { return true; }

std::uint32_t gml_BaseSketch::DynTypeId() const { return TypeId(); }

void gml_BaseSketch::DBWrite(const cls_WriteVisitor& visitor) const { visitor.StartWrite(TypeId(), m_Uid); }

// Not virtual: a call through a base reference gets false even when a sketch is compared with
// itself.
bool gml_BaseSketch::IsIdenticalTo(const gml_BaseSketch&) const { return false; }

void gml_BaseSketch_BuildMetadata(cls_ClassRegistrar& registrar) {
    registrar.AddClassMD(new cls_AbsTypeAdapter<gml_BaseSketch>("gml_BaseSketch", 800, cls_NoTypeId));
}
