#pragma once
// The evaluated geometry of one part instance: the instance's geometric model in a counted
// holder, owned by this object or shared with another evaluated geometry. Everything that needs
// a part's geometry reads the model through ConstGetGM; only an owner may change it (GetGM).
#include <cstdint>

#include "app/cow/cow_IntrusiveCountedBase.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/mem/mem_AllocationOperators.h"

class geu_SurfDescriptor;
class gml_FaceGI;
class gml_GeometricModel;
template <class T>
class gml_BaseIGC;

class brp_EvaluatedGeom : public ftr_EvaluatedData, public mem_AllocationOperators {
public:
    // An empty geometry (no model) that owns what it is later given.
    explicit brp_EvaluatedGeom(unsigned instanceId);
    // Holds the model (taken over when not yet counted elsewhere) and owns it.
    brp_EvaluatedGeom(unsigned instanceId, gml_GeometricModel* model);
    brp_EvaluatedGeom(const brp_EvaluatedGeom&) = delete;
    brp_EvaluatedGeom& operator=(const brp_EvaluatedGeom&) = delete;
    ~brp_EvaluatedGeom() override;

    // Read access: the model, null when there is none.
    const gml_GeometricModel* ConstGetGM() const;
    // Write access: null unless this geometry owns its model; an owner without a model gets an
    // empty one. The argument plays no part.
    gml_GeometricModel* GetGM(unsigned unused = 0);
    // Installs a model (this geometry then owns it) and advances the time stamp.
    void Set(gml_GeometricModel* model);
    bool IsGMOwner() const { return m_Owner; }
    void SetIsGMOwner(bool owner) { m_Owner = owner; }
    // A copy for another instance: sharing takes the same model without ownership; otherwise
    // the copy is empty (deep copies of models belong to the model itself). An empty geometry
    // gives an empty copy.
    brp_EvaluatedGeom* Copy(bool share, unsigned instanceId) const;
    // Drops the model and advances the time stamp.
    void ClearGeometry();

    // Removes the set marks of the set id from the model's body (write access: nothing for a
    // sharer or without a model). This geometry keeps no stored states, so the flag asking for
    // the states as well changes nothing.
    void DeleteSetAttributes(int setId, bool allStates);
    // The face the descriptor finds in the model, paired with the descriptor's instance; instance
    // 0 and no face without a model or a face.
    gml_BaseIGC<gml_FaceGI> FindEntity(geu_SurfDescriptor* descriptor) const;

    // The evaluated data as an evaluated geometry, null when it is another kind.
    static const brp_EvaluatedGeom* Cast(const ftr_EvaluatedData* data);
    static brp_EvaluatedGeom* Cast(ftr_EvaluatedData* data);

    std::uint32_t DynTypeId() const override { return TypeId(); }
    static constexpr std::uint32_t TypeId() { return (776u << 16) | 2u; }

private:
    cow_IntrusiveCountedHld<gml_GeometricModel> m_Model;
    bool m_Exists = false;
    bool m_Owner = true;
};
