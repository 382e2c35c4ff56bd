#pragma once
// Base of the scripting objects of one vertex, edge, face or cell of a part or of a part
// instance in the root assembly ("Geom"). The object owns no geometry: it keeps a shortcut to
// its owner (the part, or the root assembly) and the hit record naming the entity, and resolves
// both against the current model database on every call, so it keeps answering after a
// regeneration as long as its entity still exists. A query whose entity is gone raises
// omu_IndexErrorException carrying the entity's 1-based number, as indexing a sequence does.
//
// Script paths: the owner path (the part's path, or the model's path + ".rootAssembly" +
// ".instances[<quoted instance name>]") + "." + array name + the element's path suffix ("[i]",
// or ".findAt" + the point tuple in the coordinate journal form). Names always pass through the
// scripting string quoting, so any instance name stays one literal of the path.
#include <string>

#include "app/bas/bas_Shortcut.h"
#include "app/gsl/gsl_Point.h"
#include "app/omu/omu_InterfaceObj.h"
#include "brp/impl/brp_HitRecord.h"

class ftr_EvaluatedRep;
class ftr_FeatureList;
class ftr_PrimaryObject;
class gml_GeometricComponent;
class gml_GeometricModel;
class gsl_Matrix;
class gsl_Vector;
class omi_BlkBitVect;
class omu_PrimTuple;

using brp_Owner = bas_Shortcut<ftr_PrimaryObject>;

// "[" + the name as a quoted script literal + "]".
std::string brp_QuotedName(const std::string& name);
// The owner prefix of the paths of an instance's entities (see above). The instance's name is
// looked up in the owner's feature list; an instance whose feature no longer exists gives an
// empty name.
cow_String brp_OwnerPath(const brp_Owner& owner, unsigned instanceId);
// The owner's feature list and evaluated representation; null without an owner value.
const ftr_FeatureList* brp_OwnerFeatureList(const brp_Owner& owner);
const ftr_EvaluatedRep* brp_OwnerRep(const brp_Owner& owner);
// A coordinate rounded for script text (brp_FormatData's digits) as a scripting float.
omu_Primitive* brp_ScriptNumber(double value);
// The tuple (x, y, z) of rounded coordinates.
omu_PrimTuple* brp_PointTuple(const gsl_Point& p);
// The tuple of the unit components of a vector, rounded.
omu_PrimTuple* brp_UnitTuple(const gsl_Vector& v);
// The tuple of bit - 1 for every set bit, ascending (0-based indices from 1-based ids).
omu_PrimTuple* brp_IndexTuple(const omi_BlkBitVect& bits);
// The record of entity index + 1 of the kind on the instance (body 1, no side), with the
// ignored (hidden by virtual topology) flag.
brp_HitRecord brp_MakeSeqHit(brp_HitRecord::brp_CType kind, int instanceId, int index, bool ignored, int side = 116);

class brp_GeomInterfaceObj : public omu_InterfaceObj {
public:
    static const char* TypeName() { return "Geom"; }

    brp_GeomInterfaceObj(const brp_Owner& owner, const brp_HitRecord& hit);
    brp_GeomInterfaceObj(const brp_Owner& owner, const brp_HitRecord& hit, const gsl_Point& point);
    brp_GeomInterfaceObj(const brp_GeomInterfaceObj&) = default;
    brp_GeomInterfaceObj& operator=(const brp_GeomInterfaceObj&) = default;
    ~brp_GeomInterfaceObj() override;

    const brp_Owner& Owner() const { return m_Owner; }
    const brp_HitRecord& Hit() const { return m_Hit; }
    const gsl_Point& Point() const { return m_Point; }
    bool HasPoint() const { return m_HasPoint; }
    unsigned InstanceId() const { return m_Hit.InstanceId(); }
    int Index() const { return static_cast<int>(m_Hit.Index()) - 1; }

    // Equal to another geometry object naming the same entity the same way.
    bool operator==(const omu_Primitive& other) const override;

    // "instanceName": None for the part itself (instance 1000) or an instance no longer in the
    // owner's feature list; the instance's name otherwise.
    omu_Primitive* GetInstanceName() const;
    cow_String OwnerPath() const { return brp_OwnerPath(m_Owner, InstanceId()); }

    // "pointOn": ((x, y, z),), a point of the entity in the owner's frame.
    virtual omu_Primitive* PointOn() const;
    // "index": the entity's 0-based index.
    virtual omu_Primitive* IndexNumber() const;
    virtual cow_String PathSuffix() const = 0;

protected:
    // The suffix of an element built here: "[index]" without a point or outside the coordinate
    // form, else ".findAt" + the text of ((x, y, z),) (the face adds its side vector).
    cow_String DefaultSuffix() const;

    const ftr_EvaluatedRep* Rep() const { return brp_OwnerRep(m_Owner); }
    // The instance's placement (the identity without an owner value).
    gsl_Matrix Placement() const;
    // The instance's model; raises omu_IndexErrorException when there is none.
    const gml_GeometricModel& Model() const;
    // The entity's component; raises omu_IndexErrorException (index + 1) when it is gone.
    const gml_GeometricComponent& Component() const;
    [[noreturn]] void Gone() const;

private:
    brp_Owner m_Owner;
    brp_HitRecord m_Hit;
    gsl_Point m_Point;
    bool m_HasPoint = false;
};
