#pragma once
// The evaluated geometry of one part instance: the instance's geometric model behind a stored,
// lazily loaded, counted handle, owned by this object or shared with another evaluated geometry,
// and a cache of intermediate model states keyed by feature id from which regeneration can start
// again. Everything that needs a part's geometry reads the model through ConstGetGM; only an
// owner may change it (GetGM), so every changing operation of a sharer does nothing.
//
// A geometry read from the model database keeps its model unread until the first access, which
// then also builds the model's virtual components (once). Writing an unread geometry passes the
// stored model through without loading it. The state cache is neither stored nor copied.
#include <cstdint>
#include <memory>

#include "app/cls/cls_Uid.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/gsl/gsl_BBox.h"
#include "app/mem/mem_AllocationOperators.h"
#include "gml/impl/gml_GMAdo.h"

class cls_ClassRegistrar;
class cls_ReadVisitor;
class cls_WriteVisitor;
class geu_SurfDescriptor;
class gml_FaceGI;
class gml_IntermediateStates;
template <class T>
class gml_BaseIGC;

class brp_EvaluatedGeom : public ftr_EvaluatedData, public mem_AllocationOperators {
public:
    // An empty geometry (no model) that owns what it is later given.
    explicit brp_EvaluatedGeom(unsigned instanceId);
    // Holds the model (taken over when not yet counted elsewhere) and owns it.
    brp_EvaluatedGeom(unsigned instanceId, gml_GeometricModel* model);
    // The stored record: the model stays unread and its virtual components unbuilt.
    explicit brp_EvaluatedGeom(const cls_ReadVisitor& visitor);
    brp_EvaluatedGeom(const brp_EvaluatedGeom&) = delete;
    brp_EvaluatedGeom& operator=(const brp_EvaluatedGeom&) = delete;
    ~brp_EvaluatedGeom() override;

    // Read access: the model (loaded, with its virtual components, on first access), null when
    // there is none.
    const gml_GeometricModel* ConstGetGM() const;
    // Write access: null unless this geometry owns its model; an owner without a model gets an
    // empty one. The argument plays no part.
    gml_GeometricModel* GetGM(unsigned unused = 0);
    // The handle holds a model that needs no database read.
    bool IsGeomLoaded() const;

    // Installs a model (this geometry then owns it): its persistent ids synchronised with the
    // list when asked, the list's theory of this instance copied into it, the time stamp
    // advanced.
    void Set(gml_GeometricModel* model, ftr_FeatureList* list = nullptr, bool synchPersIds = false);
    // Set for an owner (nothing for a sharer), then the kernel's delta state cleaned.
    void ReplaceGM(gml_GeometricModel* model, ftr_FeatureList* list = nullptr, bool synchPersIds = false);
    bool IsGMOwner() const { return m_Owner; }
    void SetIsGMOwner(bool owner) { m_Owner = owner; }
    // Gives this geometry a private copy of its model and an empty state cache.
    void Rewire();

    // The same instance, model handle, flags and time stamp; an empty state cache.
    ftr_EvaluatedData* Copy(const ftr_FeatureList& list) const override;
    // A copy for another instance: empty when this one has no model; with sharing the same
    // handle without ownership; otherwise an owner of the model's instance copy for the id.
    brp_EvaluatedGeom* Copy(bool share, unsigned instanceId) const;
    // Drops the model and advances the time stamp.
    void ClearGeometry();

    // Files under the key a brp_DisplayGeom with one brp_Body of the model under the matrix (no
    // body without a model) and grows the box by the model's box under the matrix.
    void AppendDisplayData(gdy_DisplayRep& rep, const ftr_FeatureList& list, unsigned key, gsl_BBox& box,
                           const gsl_Matrix& transform) override;
    // Rebuilds the body of the key's display geometry from the model under the instance's
    // current transform (write access).
    void UpdateDisplayData(gdy_DisplayRep& rep, const ftr_FeatureList& list, unsigned key) override;

    omu_Atom GetTypeAtom() const override;
    omu_Atom GetDisplayAtom() const override;

    // Model-wide operations; each one that changes the model needs write access.
    void RecreateGeometry();
    // True without a model, otherwise the kernel's verdict on the body.
    bool CheckIntegrity() const;
    void EndSplitTracking();
    void SetTheoryOnGMs(const bdo_Theory& theory) override;
    void PushFeatureId(unsigned featureId);
    // A model with a vertex, an edge or a face (or, when asked, a reference point).
    bool HasContents(bool withRefPoints) const;
    // The model's box, empty without a model; the arguments play no part.
    gsl_BBox GetBBox(int kindMask = 0, bool outline = false) const;
    gsl_BBox GetGeomBBox() const override { return GetBBox(); }
    bool HasBadBody() const;
    void SetGranularity(int granularity);

    // The state cache.
    void AddIntermediateState(int featureId);
    // Empties the model, drops every state above the feature id and puts back the latest state
    // not above it (none for -1). Throws nex_TextException when the model cannot be emptied.
    void ResetToLastStoredState(int featureId);
    void ClearIntermediateStates();
    void DeleteState(int featureId);
    bool StateExists(int featureId) const;
    int NumStates() const;
    // The model of every cached state, by ascending feature id, for changes that must reach
    // them too; empty for a sharer (it may change nothing).
    std::vector<gml_GeometricModel*> StateModelsForWrite();

    // The kernel's modelling-operation context and API version.
    bool SetContext(int context);
    // -1 stands for the current version; false when the kernel refuses the version.
    bool SetCurrentAcisVersion(int version);
    void RestoreAcisVersion();
    int GetAcisVersion() const;

    // Removes the set marks of the set id from the body (write access), with the flag also from
    // the body of every cached state.
    void DeleteSetAttributes(int setId, bool allStates);
    // The face the descriptor finds in the model, paired with the descriptor's instance; instance
    // 0 and no face without a model or a face.
    gml_BaseIGC<gml_FaceGI> FindEntity(geu_SurfDescriptor* descriptor) const;

    void DBWrite(const cls_WriteVisitor& visitor) const override;
    const cls_Uid& OwnUid() const { return m_Uid; }

    // The evaluated data as an evaluated geometry, null when it is another kind.
    static const brp_EvaluatedGeom* Cast(const ftr_EvaluatedData* data);
    static brp_EvaluatedGeom* Cast(ftr_EvaluatedData* data);

    std::uint32_t DynTypeId() const override { return TypeId(); }
    static constexpr std::uint32_t TypeId() { return (776u << 16) | 2u; }
    static constexpr std::uint32_t ClassVersion() { return 800u; }
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

protected:
    // Empties the held model in place; a hook so that a failing clear can be exercised.
    virtual void MakeModelEmpty(gml_GeometricModel& model);

private:
    gml_GeometricModel* HeldModel() const;
    void BuildVirtualComponents() const;

    gml_GMAdo m_Ado;
    bool m_Exists = false;
    bool m_Owner = true;
    mutable bool m_VirtualBuilt = true;
    std::unique_ptr<gml_IntermediateStates> m_States;
    cls_Uid m_Uid;
};
