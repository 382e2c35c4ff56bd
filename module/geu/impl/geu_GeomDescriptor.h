#pragma once
// geu_GeomDescriptor: the persistent record a feature keeps in place of a pointer to a vertex,
// edge, face or cell of a part's geometric model, and the search that finds that entity again in
// a regenerated model. Two routes: the GT route looks the entity up by the persistent ids
// recorded with it; the point route looks for the component of the right kind at a point
// recorded on it. The point route is taken when the descriptor was recorded under an older
// kernel version than the running one, or while the override-index switch is on, unless the
// ignore-use-point switch is on. A point-route find that succeeds records the descriptor again
// under the running version, so that the next find takes the GT route.
//
// Finders return a component of the model (the model keeps it) or null; they never throw.
#include <cstdint>

#include "app/cls/cls_Uid.h"
#include "app/gsl/gsl_Point.h"
#include "app/mem/mem_AllocationOperators.h"
#include "cax/impl/cax_Types.h"
#include "gml/impl/gml_Types.h"

class cls_ClassRegistrar;
class cls_ReadVisitor;
class cls_WriteVisitor;
class gml_GeometricComponent;
class gml_GeometricModel;

class geu_GeomDescriptor : public mem_AllocationOperators {
public:
    // Instance 0, model id 0, null ids, not virtual, uses the lower dimension, the running
    // kernel version, a fresh object id.
    geu_GeomDescriptor();
    // The same content as the other (the default for null), with a fresh object id.
    explicit geu_GeomDescriptor(const geu_GeomDescriptor* other);
    // Member-wise: the object id too.
    geu_GeomDescriptor(const geu_GeomDescriptor&) = default;
    geu_GeomDescriptor& operator=(const geu_GeomDescriptor&) = default;
    // Recorded from the component; virtual only for a composite coedge or face.
    geu_GeomDescriptor(const gml_GeometricComponent* component, int partInst);
    // Reads a stored descriptor level (absent attributes read as 0 / false: a record without a
    // version takes the point route).
    explicit geu_GeomDescriptor(const cls_ReadVisitor& visitor);

    virtual ~geu_GeomDescriptor();
    // The entity the descriptor denotes in the model; the base denotes nothing.
    virtual gml_GeometricComponent* FindEntityUnique(const gml_GeometricModel* model, bool relaxed);
    virtual std::uint32_t DynTypeId() const { return TypeId(); }
    virtual void DBWrite(const cls_WriteVisitor& visitor) const;

    static constexpr std::uint32_t TypeId() { return 0x032D0005u; }
    static constexpr std::uint32_t ClassVersion = 819;
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

    // --- route choice
    static void SetOverRideIndex(bool on);
    static bool GetOverRideIndex();
    // Set immediately before one lookup that must use the ids only, cleared right after.
    static void SetIgnoreUsePoint(bool on);
    bool UsePoint() const;
    // Records the running kernel version, minus one for true (the point route next time).
    void SetUsePoint(bool usePoint);

    // --- recording and the shared point search
    // Records the component (a null component clears the ids, instance and model id and keeps
    // the point) under the running kernel version.
    void RecordComponent(const gml_GeometricComponent* component, int partInst);
    // The component of the kind at the recorded point (the one of the entity id tried first)
    // that passes the strict virtual test; the descriptor is recorded from it. Null (the
    // descriptor unchanged) when none is there or the one there is refused.
    gml_GeometricComponent* FindByPoint(const gml_GeometricModel* model, gml_CompType kind);

    // Instance, model id and parent id.
    bool operator==(const geu_GeomDescriptor& other) const;
    bool operator!=(const geu_GeomDescriptor& other) const { return !(*this == other); }

    // --- recorded fields
    unsigned PartInst() const { return _part_inst; }
    unsigned ModelPid() const { return _gm_pid; }
    const cax_PersId& ParentId() const { return _parent_id; }
    const cax_PersId& EntityId() const { return _entity_id; }
    bool IsVirtualComp() const { return _isVirtualComp; }
    const gsl_Point& Point() const { return _point; }
    bool UseLowerDim() const { return _useLowerDim; }
    int AcisVersion() const { return _acisVersion; }
    const cls_Uid& Uid() const { return m_Uid; }
    void SetAcisVersion(int version) { _acisVersion = version; }
    void SetPoint(const gsl_Point& p) { _point = p; }
    void SetEntityId(const cax_PersId& id) { _entity_id = id; }
    void SetParentId(const cax_PersId& id) { _parent_id = id; }

    // The point a descriptor records on a component: a real face's interior point (a failed
    // faceting reported), otherwise the component's arbitrary point.
    static gsl_Point RecordedPointOf(const gml_GeometricComponent* component);
    static bool IsNullId(const cax_PersId& id);
    static bool SameId(const cax_PersId& a, const cax_PersId& b);

protected:
    // Takes every recorded field of the other; the object id stays this descriptor's own.
    void CopyContent(const geu_GeomDescriptor& other);
    // The virtual test: strict, a component passes when its IsVirtual or its IsComposite equals
    // the recorded flag; relaxed, when its IsVirtual equals it or the flag is false.
    bool PassesVirtualTest(const gml_GeometricComponent* component, bool relaxed) const;
    // The hint index of the component the id names (0 when there is none).
    static int HintIndex(const gml_GeometricComponent* component);

    unsigned _part_inst = 0;
    unsigned _gm_pid = 0;
    cax_PersId _parent_id{0, 0};
    cax_PersId _entity_id{0, 0};
    bool _isVirtualComp = false;
    gsl_Point _point;
    bool _useLowerDim = true;
    int _acisVersion;
    cls_Uid m_Uid;
};
