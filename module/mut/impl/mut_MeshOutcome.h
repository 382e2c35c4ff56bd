#pragma once
// Outcome of the last meshing run: a meshed flag, one flag per failure kind, the components a
// failure was reported on (each once, not owned) and the conflicting seed ids.
// Reached through omi_Singleton<mut_MeshOutcome>::Instance(); destroyed at module shut-down
// (mut_MeshOutcome::Destroy), after which the next Instance() creates a fresh one.

#include "app/cow/cow_List.h"
#include "app/cow/cow_String.h"
#include "app/mem/mem_AllocationOperators.h"
#include "app/omi/omi_Singleton.h"
#include "app/omu/omu_Varray.h"

class gml_GeometricComponent;

class mut_MeshOutcome : public omi_SingletonBase<mut_MeshOutcome>, public mem_AllocationOperators {
public:
    mut_MeshOutcome();
    ~mut_MeshOutcome();

    // Destroys the instance if there is one (module shut-down).
    static void Destroy();

    bool MeshedOK() const { return m_meshedOK; }
    bool SeedConflictFailure() const { return m_seedConflict; }
    // True when the seed-conflict flag is up and the id was reported.
    bool SeedConflictFailure(unsigned seedId) const;
    bool InterfaceSeedConflict() const { return m_interfaceSeedConflict; }
    bool InterfaceSeedConflictBU() const { return m_interfaceSeedConflictBU; }
    bool MixShape() const { return m_mixShape; }
    bool BoundaryMeshFailure() const { return m_boundaryMeshFailed; }
    bool MapMeshFailure() const { return m_mapMeshFailed; }
    bool SweepMeshFailure() const { return m_sweepMeshFailed; }
    bool SweepMeshFailureDueVT() const { return m_sweepMeshFailedDueVT; }
    bool IntProSolverFailure() const { return m_solverFailed; }
    bool SeedPropFailure() const { return m_seedPropFailed; }
    bool MeshMergingFailure() const { return m_meshMergeFailed; }
    bool AutoSubFailure() const { return m_autoSubFailed; }
    bool TriMesherFailure() const { return m_triMeshFailed; }
    bool TetMesherFailure() const { return m_tetMeshFailed; }
    bool AFMesherFailure() const { return m_afMeshFailed; }
    bool GKSkinHostFailure() const { return m_gkSkinHostFailed; }
    // Readers of the flags without a query of their own.
    bool InternalSeedConflict() const { return m_internalSeedConflict; }
    bool MeshTechFailure() const { return m_meshTechFailed; }
    bool MixShapeCompanion() const { return m_mixShapeCompanion; }
    bool TetMesherOutOfMemory() const { return m_tetOutOfMemory; }
    bool Interrupted() const { return m_interrupted; }
    bool ResumeMeshing() const { return m_resumeMeshing; }
    bool ConstructionFlag() const { return m_constructionFlag; }

    // Lower the meshed flag and raise their own.
    void SetConflictFailure();
    void SetConflictFailure(unsigned seedId);  // also records the id
    void SetInternalSeedConflict();
    void SetInterfaceSeedConflict();
    void SetInterfaceSeedConflictBU();
    void SetMixShape();
    void SetSolverFailure();
    void SetSeedPropFailure();

    // Component-taking setters: a component already listed (for any failure kind) changes
    // nothing; otherwise it is listed, the meshed flag lowered and the setter's flag raised.
    // A null component only lowers the meshed flag and raises the setter's flag.
    void SetSweepMeshFailure(const gml_GeometricComponent* component);
    void SetSweepMeshFailureDueVT(const gml_GeometricComponent* component);
    void SetMapMeshFailure(const gml_GeometricComponent* component);
    void SetMeshTechFailure(const gml_GeometricComponent* component);
    void SetMeshMergeFailure(const gml_GeometricComponent* component);
    void SetAutoSubFailure(const gml_GeometricComponent* component);
    void SetBoundaryMeshFailure(const gml_GeometricComponent* component);
    void SetTriMeshFailure(const gml_GeometricComponent* component);
    void SetAFMeshFailure(const gml_GeometricComponent* component);
    void SetGkSkinHostFailure(const gml_GeometricComponent* component);
    void SetTetMeshFailure(const gml_GeometricComponent* component);

    // Written by the tetrahedral mesher bridge when its kit runs out of memory.
    void SetTetMesherOutOfMemory(bool value) { m_tetOutOfMemory = value; }
    void SetInterrupted() { m_interrupted = true; }  // the meshed flag is not touched
    void UnsetResumeMeshing() { m_resumeMeshing = false; }

    // Lower the four seed-conflict flags and forget the seed ids.
    void ClearSeedConflict();
    void ResetConflictFlags() { ClearSeedConflict(); }
    // Raise the meshed flag; lower the interrupted flag and every failure flag but the seed
    // conflicts; forget the failed components.
    void ClearMeshingFlags();
    // ClearSeedConflict, ClearMeshingFlags, and empty the list of texts.
    void Clear();

    const omu_ObjVarray<const gml_GeometricComponent>& FailedComponents() const { return m_failedComponents; }
    const omu_Varray<int>& ConflictingSeedIds() const { return m_conflictSeedIds; }
    const cow_List<cow_String>& Texts() const { return m_texts; }

private:
    void ReportComponent(const gml_GeometricComponent* component, bool mut_MeshOutcome::*flag);

    bool m_meshedOK;
    bool m_seedConflict;
    bool m_internalSeedConflict;
    bool m_interfaceSeedConflict;
    bool m_interfaceSeedConflictBU;
    bool m_solverFailed;
    bool m_seedPropFailed;
    bool m_sweepMeshFailed;
    bool m_sweepMeshFailedDueVT;
    bool m_mapMeshFailed;
    bool m_meshTechFailed;
    bool m_meshMergeFailed;
    bool m_autoSubFailed;
    bool m_triMeshFailed;
    bool m_tetMeshFailed;
    bool m_afMeshFailed;
    bool m_gkSkinHostFailed;
    bool m_mixShapeCompanion;
    bool m_mixShape;
    bool m_tetOutOfMemory;
    bool m_boundaryMeshFailed;
    bool m_interrupted;
    bool m_resumeMeshing;
    bool m_constructionFlag;

    omu_ObjVarray<const gml_GeometricComponent> m_failedComponents;
    omu_Varray<int> m_conflictSeedIds;
    cow_List<cow_String> m_texts;
};
