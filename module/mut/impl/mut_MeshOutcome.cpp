/*
 * Collects what went wrong in a meshing run. Each failure setter lowers the shared meshed flag and
 * raises a flag of its own; those that take a component go through ReportComponent, which also
 * keeps the list of failed components. Seed conflicts and the other failures are cleared by
 * separate methods, and Clear runs both. A listed component implies a lowered meshed flag, because
 * ClearMeshingFlags resets the two together.
 */
#include "mut/impl/mut_MeshOutcome.h"

mut_MeshOutcome::mut_MeshOutcome()
    : m_meshedOK(true),
      m_seedConflict(false),
      m_internalSeedConflict(false),
      m_interfaceSeedConflict(false),
      m_interfaceSeedConflictBU(false),
      m_solverFailed(false),
      m_seedPropFailed(false),
      m_sweepMeshFailed(false),
      m_sweepMeshFailedDueVT(false),
      m_mapMeshFailed(false),
      m_meshTechFailed(false),
      m_meshMergeFailed(false),
      m_autoSubFailed(false),
      m_triMeshFailed(false),
      m_tetMeshFailed(false),
      m_afMeshFailed(false),
      m_gkSkinHostFailed(false),
      m_mixShapeCompanion(false),
      m_mixShape(false),
      m_tetOutOfMemory(false),
      m_boundaryMeshFailed(false),
      m_interrupted(false),
      m_resumeMeshing(false),
      m_constructionFlag(true) {}

mut_MeshOutcome::~mut_MeshOutcome() {
    m_failedComponents.clear();  // not owned
    m_texts.Clear();
}

void mut_MeshOutcome::Destroy() { omi_SingletonBase<mut_MeshOutcome>::DestroyInstance(); }

bool mut_MeshOutcome::SeedConflictFailure(unsigned seedId) const {
    if (!m_seedConflict) return false;
    const int id = static_cast<int>(seedId);
    // A position below the length means the id was found. The id is compared as int because the
    // setter stores it with the same cast.
    return m_conflictSeedIds.findFirst(id) < m_conflictSeedIds.length();
}

void mut_MeshOutcome::SetConflictFailure() {
    m_meshedOK = false;
    m_seedConflict = true;
}

void mut_MeshOutcome::SetConflictFailure(unsigned seedId) {
    m_meshedOK = false;
    m_seedConflict = true;
    // Ids are appended without a check for duplicates, unlike the failed components, so a seed
    // reported twice is listed twice.
    m_conflictSeedIds.append(static_cast<int>(seedId));
}

void mut_MeshOutcome::SetInternalSeedConflict() {
    m_meshedOK = false;
    m_internalSeedConflict = true;
}

void mut_MeshOutcome::SetInterfaceSeedConflict() {
    m_meshedOK = false;
    m_interfaceSeedConflict = true;
}

void mut_MeshOutcome::SetInterfaceSeedConflictBU() {
    m_meshedOK = false;
    m_interfaceSeedConflictBU = true;
}

void mut_MeshOutcome::SetMixShape() {
    m_meshedOK = false;
    m_mixShape = true;
}

void mut_MeshOutcome::SetSolverFailure() {
    m_meshedOK = false;
    m_solverFailed = true;
}

void mut_MeshOutcome::SetSeedPropFailure() {
    m_meshedOK = false;
    m_seedPropFailed = true;
}

// The pointer to member selects the flag to raise, so the component-taking setters share one rule
// for duplicates.
void mut_MeshOutcome::ReportComponent(const gml_GeometricComponent* component, bool mut_MeshOutcome::*flag) {
    if (component) {
        // The first report of a component wins: after SetSweepMeshFailure(c), SetTetMeshFailure(c)
        // returns here and the tet flag stays as it was. The meshed flag needs no change, since
        // listing c has already lowered it.
        if (m_failedComponents.findFirst(component) < m_failedComponents.length()) return;
        m_failedComponents.append(component);
    }
    m_meshedOK = false;
    this->*flag = true;
}

void mut_MeshOutcome::SetSweepMeshFailure(const gml_GeometricComponent* c) { ReportComponent(c, &mut_MeshOutcome::m_sweepMeshFailed); }
void mut_MeshOutcome::SetSweepMeshFailureDueVT(const gml_GeometricComponent* c) { ReportComponent(c, &mut_MeshOutcome::m_sweepMeshFailedDueVT); }
void mut_MeshOutcome::SetMapMeshFailure(const gml_GeometricComponent* c) { ReportComponent(c, &mut_MeshOutcome::m_mapMeshFailed); }
void mut_MeshOutcome::SetMeshTechFailure(const gml_GeometricComponent* c) { ReportComponent(c, &mut_MeshOutcome::m_meshTechFailed); }
void mut_MeshOutcome::SetMeshMergeFailure(const gml_GeometricComponent* c) { ReportComponent(c, &mut_MeshOutcome::m_meshMergeFailed); }
void mut_MeshOutcome::SetAutoSubFailure(const gml_GeometricComponent* c) { ReportComponent(c, &mut_MeshOutcome::m_autoSubFailed); }
void mut_MeshOutcome::SetBoundaryMeshFailure(const gml_GeometricComponent* c) { ReportComponent(c, &mut_MeshOutcome::m_boundaryMeshFailed); }
void mut_MeshOutcome::SetTriMeshFailure(const gml_GeometricComponent* c) { ReportComponent(c, &mut_MeshOutcome::m_triMeshFailed); }
void mut_MeshOutcome::SetAFMeshFailure(const gml_GeometricComponent* c) { ReportComponent(c, &mut_MeshOutcome::m_afMeshFailed); }
void mut_MeshOutcome::SetGkSkinHostFailure(const gml_GeometricComponent* c) { ReportComponent(c, &mut_MeshOutcome::m_gkSkinHostFailed); }
void mut_MeshOutcome::SetTetMeshFailure(const gml_GeometricComponent* c) { ReportComponent(c, &mut_MeshOutcome::m_tetMeshFailed); }

// The meshed flag stays lowered, so MeshedOK still answers false until ClearMeshingFlags runs.
void mut_MeshOutcome::ClearSeedConflict() {
    m_seedConflict = false;
    m_internalSeedConflict = false;
    m_interfaceSeedConflict = false;
    m_interfaceSeedConflictBU = false;
    m_conflictSeedIds.clear();
}

// This raises the meshed flag even while a seed conflict still stands; a full reset needs
// ClearSeedConflict as well.
void mut_MeshOutcome::ClearMeshingFlags() {
    m_meshedOK = true;
    m_interrupted = false;
    m_solverFailed = false;
    m_seedPropFailed = false;
    m_sweepMeshFailed = false;
    m_sweepMeshFailedDueVT = false;
    m_mapMeshFailed = false;
    m_meshTechFailed = false;
    m_meshMergeFailed = false;
    m_autoSubFailed = false;
    m_triMeshFailed = false;
    m_tetMeshFailed = false;
    m_afMeshFailed = false;
    m_gkSkinHostFailed = false;
    m_mixShapeCompanion = false;
    m_mixShape = false;
    m_tetOutOfMemory = false;
    m_boundaryMeshFailed = false;
    m_failedComponents.clear();
}

// m_resumeMeshing and m_constructionFlag keep their values through all three clearing methods.
void mut_MeshOutcome::Clear() {
    ClearSeedConflict();
    ClearMeshingFlags();
    m_texts.Clear();
}
