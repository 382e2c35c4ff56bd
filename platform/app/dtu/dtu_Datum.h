#pragma once
// A datum record: what a datum feature computed at its last regeneration, kept in the evaluated
// datum store of an instance (ftr_EvaluatedDatum) and read back by the references to datums. It
// has a kind (dtu_DatumType), the id of the datum feature that made it and the instance it lies
// in (1000 or 0: the part itself). Records are stored in the model database as their own class
// (component 790) after this base level (790:1: "_type", "_datumId", "_instanceId"). Component
// 779 belongs to the old sketch's records.
#include <cstdint>

#include "app/cls/cls_Uid.h"
#include "app/gsl/gsl_BBox.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/mem/mem_AllocationOperators.h"

class cls_ClassRegistrar;
class cls_ReadVisitor;
class cls_WriteVisitor;

enum dtu_DatumType : int {
    dtu_DATUM_POINT = 1,
    dtu_DATUM_AXIS = 2,
    dtu_DATUM_PLANE = 3,
    dtu_DATUM_CSYS = 4,
};

class dtu_Datum : public mem_AllocationOperators {
public:
    virtual ~dtu_Datum();
    virtual dtu_Datum* Copy() const = 0;
    // Moves the record's points and turns its directions by the transform.
    virtual void TransformData(const gsl_Matrix& transform) = 0;
    virtual std::uint32_t DynTypeId() const = 0;
    virtual void DBWrite(const cls_WriteVisitor& visitor) const = 0;
    // The box of the record's points (a point box for every kind).
    virtual gsl_BBox GetBBox() const = 0;

    dtu_DatumType Type() const { return m_Type; }
    // The id of the datum feature that made the record.
    unsigned GetOwnerFeatID() const { return m_DatumId; }
    unsigned DatumId() const { return m_DatumId; }
    unsigned InstanceId() const { return m_InstanceId; }

    static constexpr std::uint32_t TypeId() { return 790u * 65536u + 1u; }
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);
    // The type table of component 790 and the metadata of every record class (idempotent).
    static void RegisterClasses();

protected:
    dtu_Datum(dtu_DatumType type, unsigned datumId, unsigned instanceId)
        : m_Type(type), m_DatumId(datumId), m_InstanceId(instanceId) {}
    dtu_Datum(const dtu_Datum&) = default;
    dtu_Datum& operator=(const dtu_Datum&) = default;
    explicit dtu_Datum(const cls_ReadVisitor& visitor);
    // Writes the base level through a visitor of the derived record.
    void WriteBase(const cls_WriteVisitor& derived) const;

    // Stored coordinates: three doubles per point or vector under the given stem.
    static void WriteTriple(const cls_WriteVisitor& v, int index, const char* stem, double x, double y, double z);
    static void ReadTriple(const cls_ReadVisitor& v, int index, const char* stem, double& x, double& y, double& z);
    // A direction made unit; a zero vector stays as given.
    static gsl_Vector UnitOrAsGiven(const gsl_Vector& v);

private:
    dtu_DatumType m_Type;
    unsigned m_DatumId;
    unsigned m_InstanceId;
    cls_Uid m_Uid;
};
