// The classification-driven pass: every working face is handed to the strategy of its medial-axis
// class, sweep after sweep, and the faces still unfit to mesh afterwards are run once more through
// the later strategies one level deeper (the global recursion).
#include <new>

#include "app/nex/nex_OutOfMemoryException.h"
#include "app/pnt/pnt_DebugPrint.h"
#include "app/typ/typ_DebugFlags.h"
#include "app/uti/uti_InterruptedException.h"
#include "as2/impl/as2_AutoSubdivider2D.h"
#include "as2/impl/as2_FaceMATable.h"
#include "gml/impl/gml_FaceGI.h"

namespace {

constexpr const char* kSource = "as2/impl/as2_AutoSubdivider2D";
// Sweeps of the first stage between two sweeps of the second.
constexpr int kFirstStageSweeps = 12;
constexpr int kRecursionCapacity = 50;

const gml_FaceGI* AsFace(const gml_GeometricComponent* c) { return static_cast<const gml_FaceGI*>(c); }

}  // namespace

void as2_AutoSubdivider2D::SplitByClassRecursively(int count, int position, int base, int share) {
    if (!m_FaceMATable) m_FaceMATable = new as2_FaceMATable(100);
    for (int row = 0; row < m_FaceMATable->Size(); ++row) m_FaceMATable->SetSettled(row, false);
    // Only the faces found with a reflex corner before this call widen its choice of recursion
    // faces; the strategies of this call raise the flag for the next one.
    const bool reflexSelection = m_RecurseReflexFaces;
    const int milestoneAt = m_Faces.length() / 2 + 1;

    omu_ObjVarray<gml_GeometricComponent> failed;
    for (bool laterSplit = true; laterSplit;) {
        bool split = true;
        for (int sweep = 0; sweep < kFirstStageSweeps && split; ++sweep)
            split = SweepByClass(false, sweep == 0 ? milestoneAt : -1, base, share, failed);
        laterSplit = SweepByClass(true, -1, base, share, failed);
    }
    PostMilestone(base, share, 0.9);

    // The recursion faces: class 8 among the unsettled faces, and with the reflex selection the
    // faces with a corner above the wide window. The failed faces are considered too.
    omu_ObjVarray<gml_GeometricComponent> chosen;
    omu_ObjVarray<gml_GeometricComponent> kept;
    chosen.reserve(kRecursionCapacity);
    for (gml_GeometricComponent* component : m_Faces) {
        const gml_FaceGI* face = AsFace(component);
        GetMedialAxis(face);
        const int row = m_FaceMATable->Find(face);
        bool take = false;
        if (!m_FaceMATable->IsSettled(row)) {
            ClassifyFaceAgain(face, false);
            take = m_FaceMATable->GetClass(row) == 8;
        }
        if (!take && reflexSelection && HasReflexCorner(face, m_WideAngleMax)) take = true;
        (take ? chosen : kept).append(component);
    }
    // Kept virtual faces are held as the first face each is made of.
    m_Faces.clear();
    for (gml_GeometricComponent* face : kept) m_Faces.append(face);
    ReplaceVirtualFaces();
    kept.clear();
    for (gml_GeometricComponent* face : m_Faces) kept.append(face);

    m_Faces.clear();
    m_RecurseReflexFaces = false;
    for (gml_GeometricComponent* face : chosen) {
        m_Faces.append(face);
        face->SetOriginalGC(face, true);
    }
    if (typ_DebugFlags::GetDebugFlags(805) > 1) {
        pnt_PrettyPrint::StartDebug(kSource, __LINE__);
        pnt_debugPrint << "Warning: Auto splitting applies global recursion. \n";
        pnt_PrettyPrint::EndDebug();
    }
    if (m_Faces.length() > 0) {
        try {
            RecurseSubdivision(count, position);
        } catch (...) {
            // The kept faces are outside the working faces while the recursion runs, so the
            // failure handling that restores the working faces' ancestors does not reach them.
            for (gml_GeometricComponent* face : kept) {
                gml_GeometricComponent* current = gml_GeometricComponent::GetFromBackPointer(
                    face->CaxRepresentation(), false);
                if (current) current->SetOriginalGC(m_AncestorGC, true);
            }
            throw;
        }
    }
    for (gml_GeometricComponent* face : kept) {
        gml_GeometricComponent* current = gml_GeometricComponent::GetFromBackPointer(face->CaxRepresentation(), false);
        if (current) m_Faces.append(current);
    }
    RestoreAncestors();
}

bool as2_AutoSubdivider2D::SweepByClass(bool secondStage, int milestoneAt, int base, int share,
                                       omu_ObjVarray<gml_GeometricComponent>& failed) {
    bool split = false;
    for (int i = 0; i < m_Faces.length(); ++i) {
        if (i == milestoneAt) PostMilestone(base, share, 0.8);
        CheckInterrupt();
        gml_GeometricComponent* component = m_Faces.at(i);
        if (failed.findFirst(component) < failed.length()) continue;
        const gml_FaceGI* face = AsFace(component);
        try {
            GetMedialAxis(face);
            const int row = m_FaceMATable->Find(face);
            if (m_FaceMATable->IsSettled(row)) continue;
            ClassifyFaceAgain(face, false);
            const int faceClass = m_FaceMATable->GetClass(row);
            bool reflex = false;
            const bool didSplit = SplitFaceByClass(face, faceClass, secondStage, reflex);
            if (reflex) m_RecurseReflexFaces = true;
            if (didSplit) {
                split = true;
                continue;
            }
            // A face its strategy cannot split is finished with, except class 7 and the faces of
            // classes 8 and 9, which stay to be looked at again (and to enter the recursion).
            const bool settles = secondStage ? (faceClass == 5 || faceClass == 6) : (faceClass >= 0 && faceClass <= 4);
            if (settles) m_FaceMATable->SetSettled(row, true);
        } catch (const uti_InterruptedException&) {
            throw;
        } catch (const nex_OutOfMemoryException&) {
            throw;
        } catch (const std::bad_alloc&) {
            nex_OutOfMemoryException().Throw(kSource, __LINE__);
        } catch (...) {
            failed.append(component);
        }
    }
    return split;
}

bool as2_AutoSubdivider2D::SplitFaceByClass(const gml_FaceGI* face, int faceClass, bool secondStage, bool& reflex) {
    const bool acts = secondStage ? (faceClass >= 5 && faceClass <= 7) : !(faceClass >= 5 && faceClass <= 7);
    if (!acts || faceClass < 0 || faceClass > 9) return false;
    if (m_ClassStrategyStandIn) return m_ClassStrategyStandIn(*this, faceClass, face, reflex);
    gml_GeometricModel* model = face->Model();
    switch (faceClass) {
    case 0: return SplitClass0Face(model, face);
    case 1: return SplitClass1Face(model, face) || SplitClass0Face(model, face);
    case 2: return SplitClass2Face(model, face);
    case 3: return SplitClass3Face(model, face);
    case 4: return SplitClass4Face(model, face, reflex);
    case 5: return SplitClass5Face(model, face);
    case 6: return SplitClass6Face(model, face, reflex);
    case 7: return SplitClass7Face(model, face, reflex);
    default: return SplitClass8Face(model, face);
    }
}
