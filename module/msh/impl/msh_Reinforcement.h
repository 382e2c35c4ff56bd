#pragma once
// msh_Reinforcement: a reinforcement of a mesh (key and element indices) tied to the geometric
// component it was made for, with what finds the component again after the part was
// regenerated: its kind and index, a point in it, the model's persistent id and the modeller
// version of the last match. The component is not owned and is null after reading until Rewire.
//
// Persistent (800:20, version 1225, over gme_Reinforcement 835:2).

#include <cstdint>

#include "app/gsl/gsl_Point.h"
#include "gme/impl/gme_Reinforcement.h"
#include "gml/impl/gml_Types.h"

class ftr_FeatureList;
class gml_GeometricComponent;
class msh_Mesh;

class msh_Reinforcement : public gme_Reinforcement {
public:
    msh_Reinforcement();
    msh_Reinforcement(const gml_GeometricComponent* component, unsigned rnfId, unsigned count,
                      const unsigned* elementIndices);
    msh_Reinforcement(const gme_Reinforcement& base, const gml_GeometricComponent* component);
    msh_Reinforcement(const msh_Reinforcement& other);
    // A stored "gcType" outside the component kinds fails the read (omu_ValueErrorException).
    explicit msh_Reinforcement(const cls_ReadVisitor& visitor);
    msh_Reinforcement& operator=(const msh_Reinforcement&) = delete;
    ~msh_Reinforcement() override;

    gme_Reinforcement* Copy() const override { return Clone(); }
    virtual msh_Reinforcement* Clone() const;
    std::uint32_t DynTypeId() const override { return TypeId(); }
    void DBWrite(const cls_WriteVisitor& visitor) const override;
    virtual void UpdateIdFromPtr();

    static constexpr std::uint32_t TypeId() { return 0x03200014u; }
    static constexpr std::uint32_t ClassVersion() { return 1225u; }
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

    // Finds the component again in the regenerated part (by index while the version is current or
    // the feature list asks for it, by point otherwise); false when none is found.
    bool Rewire(const ftr_FeatureList* features, unsigned stateIndex);
    // Moves to the component's successor; false (unchanged) when it has none.
    bool UpdateBackPointer();
    // Face and coedge reinforcements take the reference point of their component's discrete
    // entity; false when some face or coedge has none.
    static bool UpdatePointsFromDiscreteEntities(msh_Mesh* mesh);

    const gml_GeometricComponent* Component() const { return m_Component; }
    unsigned GcId() const { return m_GcId; }
    unsigned GmPid() const { return m_GmPid; }
    int AcisVersion() const { return m_AcisVersion; }
    void SetAcisVersion(int version) { m_AcisVersion = version; }
    const gsl_Point& GcPoint() const { return m_GcPoint; }
    void SetGcPoint(const gsl_Point& point) { m_GcPoint = point; }
    gml_CompType GcType() const { return m_GcType; }
    bool ElemGeomSense() const { return m_ElemGeomSense; }
    void SetElemGeomSense(bool sense) { m_ElemGeomSense = sense; }
    const cls_Uid& RecordUid() const { return m_Uid; }

private:
    void Associate(const gml_GeometricComponent* component);

    const gml_GeometricComponent* m_Component = nullptr;
    unsigned m_GcId = 0;
    unsigned m_GmPid = 0;
    int m_AcisVersion = 0;
    gsl_Point m_GcPoint;
    gml_CompType m_GcType = INVALID_COMP_TYPE;
    bool m_ElemGeomSense = true;
    cls_Uid m_Uid;
};
