// The subdivider's driver: working state, the per-face worker, the message table, the face-table
// upkeep after each kernel split and the list of no-transition faces.
#include "as2/impl/as2_AutoSubdivider2D.h"

#include <new>

#include "app/atr/atr_String.h"
#include "app/cmdC/cmdC_WIP.h"
#include "app/mem/mem_Alloc.h"
#include "app/nex/nex_Exception.h"
#include "app/nex/nex_OutOfMemoryException.h"
#include "app/typ/typ_DebugFlags.h"
#include "app/uti/uti_InterruptedException.h"
#include "as2/impl/as2_FaceMATable.h"
#include "as2/impl/as2_SplitDataForm.h"
#include "dtr/impl/dtr_Triang2D.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_FaceList.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_GeometricModel.h"
#include "mut/impl/mut_MesException.h"
#include "vtp/impl/vtp_Face.h"

namespace {
constexpr const char* kSource = "as2/impl/as2_AutoSubdivider2D";

// Texts are picked by position, for example 0 for progress and 7 for the split cap. Add new ones
// at the end, since inserting one would shift every later index.
const char* const kMessages[] = {
    "Auto-partitioning face...",
    "Error: failed to locate face",
    "Error: failed to locate coedge",
    "Error: Data corruption detected, coedge-face mismatch",
    "ERROR: bad split",
    "ERROR: failed to split singular zone",
    "ERROR: Failed on splitting singular zone.",
    "Error: Failed to mesh face, manual subdivision necessary",
    "Error: Failed to locate vertex",
    "ERROR: part's geometry is corrupt.",
    "Error: failed to locate coedge at delaunay point",
    "Error: failed split singular face",
    "ERROR: Double seam spline cannot be handled.",
    "Error: triangulation is not consistent with face topology",
    "Error: failed to locate cell bounded by slected face",
    "Error: failed split periodic face",
    "Error: failed to create a splitting tool",
    "Error: Data corruption detected",
    "ERROR: Failed to split singular zone",
    "Error: ACIS splitting failed",
    "Error: cannot locate vounding coedge of face",
    "Error: Cannot generate DDT for face",
    "Error: failed to locate vertex",
};
constexpr int kMessageCount = int(sizeof(kMessages) / sizeof(kMessages[0]));

// Faces travel as const pointers, but the working array and SetOriginalGC need mutable ones.
gml_GeometricComponent* Mutable(const gml_GeometricComponent* c) { return const_cast<gml_GeometricComponent*>(c); }

const gml_FaceGI* AsFace(const gml_GeometricComponent* c) {
    // The type is tested before the static_cast, so a component of another kind gives null instead
    // of a wrongly typed pointer.
    return c && c->CompType() == FACE_TYPE ? static_cast<const gml_FaceGI*>(c) : nullptr;
}

// The first face a virtual face is made of; the face itself otherwise.
const gml_FaceGI* UnderlyingFace(const gml_FaceGI* face) {
    if (!face || !face->IsVirtual()) return face;
    auto v = dynamic_cast<const vtp_Face*>(face);
    // A face flagged virtual that is not a vtp_Face, or has no children, comes back unchanged.
    return v && v->ChildCount() > 0 ? v->Child(0) : face;
}
}  // namespace

const char* as2_MessageText(int index) { return index >= 0 && index < kMessageCount ? kMessages[index] : ""; }

as2_AutoSubdivider2D::as2_AutoSubdivider2D() = default;

as2_AutoSubdivider2D::~as2_AutoSubdivider2D() { ReleaseWorkingState(); }

void as2_AutoSubdivider2D::BeginPartitionCall(int count, int splitLimit) {
    m_SplitLimit = splitLimit;
    delete m_NoTransitionFaces;
    // Cleared before the allocation: if new throws, the later release finds null and does not
    // delete the old list twice.
    m_NoTransitionFaces = nullptr;
    m_NoTransitionFaces = new gml_FaceList(10 * count);
}

void as2_AutoSubdivider2D::ApplyAutoPartition(const gml_FaceGI* const* faces, int count, int splitLimit) {
    if (count < 0) count = 0;
    try {
        // Inside the try block, so that running out of memory here is translated like any later
        // failure.
        BeginPartitionCall(count, splitLimit);
        for (int i = 0; i < count; ++i) {
            m_Depth = 0;
            PartitionInputFace(faces ? faces[i] : nullptr, count, i + 1);
        }
    } catch (...) {
        AbandonPartitionCall(kSource, __LINE__);
    }
}

// Call it only from a catch block: the bare throw below needs an exception in flight, otherwise
// the program terminates.
void as2_AutoSubdivider2D::AbandonPartitionCall(const char* source, int line) {
    // Whatever ends the call (a message of the subdivider, an interrupt, exhausted memory or an
    // error of a lower layer) leaves no working face as its own ancestor and no working state
    // behind: the ancestors are saved with the model.
    RestoreAncestors();
    // Must follow RestoreAncestors, because it empties the arrays that function walks.
    ReleaseWorkingState();
    try {
        // Rethrowing recovers the exception's real type. Only std::bad_alloc is caught and
        // translated; anything else leaves with its own type.
        throw;
    } catch (const std::bad_alloc&) {
        nex_OutOfMemoryException().Throw(source, line);
    }
}

const gml_FaceList* as2_AutoSubdivider2D::GetNoTransitionFaces() {
    if (!m_NoTransitionFaces) return nullptr;
    const int n = m_NoTransitionFaces->NumFaces();
    auto list = new gml_FaceList(n);
    for (int i = 0; i < n; ++i) {
        const gml_FaceGI* face = m_NoTransitionFaces->GetFace(i);
        // Later splits can replace a face's interface object, so each entry is looked up again
        // through its back pointer. Entries that no longer resolve to a face are dropped.
        const gml_FaceGI* current =
            face ? AsFace(gml_GeometricComponent::GetFromBackPointer(face->CaxRepresentation(), false)) : nullptr;
        if (current) list->Append(*current);
    }
    // Deleted only after the new list is filled from it. A pointer returned by an earlier call is
    // invalid from here on.
    delete m_NoTransitionFaces;
    m_NoTransitionFaces = list;
    return list;
}

// While a face is being subdivided its pieces name themselves as ancestor; this gives all of them
// the one ancestor saved when SubdivideFace started.
void as2_AutoSubdivider2D::RestoreAncestors() {
    for (gml_GeometricComponent* face : m_Faces)
        if (face) face->SetOriginalGC(m_AncestorGC, true);
    for (gml_GeometricComponent* face : m_SingularSplitFaces)
        if (face) face->SetOriginalGC(m_AncestorGC, true);
}

// Also drops the no-transition list, and a cap of 0 turns CheckFaceSplitCap off. Pointers are
// nulled and arrays emptied, so a second call finds nothing to do.
void as2_AutoSubdivider2D::ReleaseWorkingState() {
    delete m_FaceMATable;
    m_FaceMATable = nullptr;
    m_SingularSplitFaces.clear();
    m_Faces.clear();
    delete m_ActiveDDT;
    m_ActiveDDT = nullptr;
    delete m_NoTransitionFaces;
    m_NoTransitionFaces = nullptr;
    m_FaceSplitCap = 0;
}

void as2_AutoSubdivider2D::PartitionInputFace(const gml_FaceGI* face, int count, int position) {
    // Set, not incremented, so each input face starts at depth 1 whatever depth the previous one
    // ended at.
    m_Depth = 1;
    // Read before preparing: a singular or periodic split may replace the face's object.
    gml_GeometricComponent* ancestor = face ? face->PtrOriginalGC() : nullptr;
    int n = 0;
    const gml_FaceGI** prepared = PrepareFace(face, n);
    // The prepared pieces are split off the input face: they name its ancestor (each takes it
    // on as the working state's ancestor when its subdivision starts), also those a failure
    // leaves unsubdivided.
    for (int i = 0; i < n; ++i)
        if (prepared[i]) Mutable(prepared[i])->SetOriginalGC(ancestor, true);
    try {
        // Pieces of one input face share its count and position, so they report progress over the
        // same range.
        for (int i = 0; i < n; ++i) SubdivideFace(prepared[i], count, position);
    } catch (...) {
        // The array belongs to this method and is freed on both ways out.
        mem_Free(prepared);
        throw;
    }
    mem_Free(prepared);
    --m_Depth;
}

int as2_AutoSubdivider2D::FaceSplitCapFor(const gml_FaceGI& face) {
    if (m_FaceSplitCapOverride > 0) return m_FaceSplitCapOverride;
    int isolated = 0;
    const gml_VertexGI** vertices = gml_GetIsolatedVerticesInFace(&face, isolated);
    mem_Free(vertices);
    // The allowance grows with the face's complexity: 10 coedges, 1 isolated vertex and 2 reflex
    // corners give 64 + 16 x 13 = 272 splits.
    return 64 + 16 * (gml_GetNumCoedgesInFace(&face) + isolated + CountReflexCorners(&face));
}

void as2_AutoSubdivider2D::CheckFaceSplitCap() const {
    // m_NumSplits runs on from face to face, so only the splits since this face started count.
    // With a cap of 272 and a start value of 40, the message is thrown once the count reaches 312.
    if (m_FaceSplitCap > 0 && m_NumSplits - m_FaceSplitsStart >= m_FaceSplitCap)
        mut_MesException(atr_String(as2_MessageText(7)), false).Throw(kSource, __LINE__);
}

// Runs the strategies in a fixed order; after the isolated vertices they work on all of m_Faces,
// so each one sees the pieces cut by those before it. Reaching the debug limit returns at once and
// leaves the working state in place until the next face or the final release.
void as2_AutoSubdivider2D::SubdivideFace(const gml_FaceGI* face, int count, int position) {
    if (!face) return;
    // Leftovers of a debug stop on the previous face.
    delete m_FaceMATable;
    m_FaceMATable = nullptr;
    m_Faces.clear();

    // Integer percentages: for face 2 of 3, start is 33 and share is 33. The zero test guards the
    // division.
    const int start = count > 0 ? (position - 1) * 100 / count : 0;
    const int share = count > 0 ? 100 / count : 0;

    // Must be read before the next line makes the face its own ancestor, or RestoreAncestors would
    // have nothing to put back.
    m_AncestorGC = face->PtrOriginalGC();
    Mutable(face)->SetOriginalGC(Mutable(face), true);
    m_FaceSplitCap = FaceSplitCapFor(*face);
    // Base value for CheckFaceSplitCap, taken before the first strategy can split.
    m_FaceSplitsStart = m_NumSplits;
    m_Faces.reserve(10 * face->LoopCount() + CountReflexCorners(face));
    m_Faces.append(Mutable(face));
    m_FaceMATable = new as2_FaceMATable(100);

    ResetMedialAxes(false);
    GetMedialAxis(face);

    CheckInterrupt();
    SplitAtIsolatedVertices(face);
    if (IsSplitLimitReached()) return;

    CheckInterrupt();
    PostMilestone(start, share, 0.1);

    // Drops the medial axes cached during the isolated-vertex stage before classification begins.
    ResetMedialAxes(false);
    SplitByClassification();
    if (IsSplitLimitReached()) return;
    CheckInterrupt();

    SplitAtReflexCorners();
    if (IsSplitLimitReached()) return;
    PostMilestone(start, share, 0.35);
    CheckInterrupt();

    SplitAtMedialNodes();
    if (IsSplitLimitReached()) return;
    PostMilestone(start, share, 0.55);
    CheckInterrupt();

    SplitRingFaces();
    if (IsSplitLimitReached()) return;
    CheckInterrupt();

    SplitAlongEdges();
    if (IsSplitLimitReached()) return;
    CheckInterrupt();

    SplitCurvedSides();
    if (IsSplitLimitReached()) return;
    CheckInterrupt();
    PostMilestone(start, share, 0.7);

    SplitByClassRecursively(count, position, start, share);
    if (IsSplitLimitReached()) return;

    // The state is cleared piece by piece instead of through ReleaseWorkingState, which would also
    // delete the no-transition list that has to last over all input faces.
    RestoreAncestors();
    delete m_ActiveDDT;
    m_ActiveDDT = nullptr;
    delete m_FaceMATable;
    m_FaceMATable = nullptr;
    m_Faces.clear();
    m_SingularSplitFaces.clear();
    m_FaceSplitCap = 0;
}

// SplitByClassRecursively comes back here for faces still unfit to mesh, so this depth test is
// what bounds the recursion. With the default maximum of 4, a call at depth 4 does nothing.
void as2_AutoSubdivider2D::RecurseSubdivision(int count, int position) {
    if (m_Depth >= m_MaxDepth) return;
    ++m_Depth;
    if (IsSplitLimitReached()) return;
    SplitAtReflexCorners();
    if (IsSplitLimitReached()) return;
    SplitAtMedialNodes();
    if (IsSplitLimitReached()) return;

    SplitRingFaces();
    if (IsSplitLimitReached()) return;

    SplitCurvedSides();
    if (IsSplitLimitReached()) return;

    // The range 0 to 100 does not disturb the progress display, since PostMilestone is silent
    // above depth 1.
    SplitByClassRecursively(count, position, 0, 100);
    --m_Depth;
}

bool as2_AutoSubdivider2D::IsSplitLimitReached() const {
    // The limit acts only with debug flag 805 above 1, and 0 means no limit. A limit of 3 stops
    // the work once three splits have been counted.
    return typ_DebugFlags::GetDebugFlags(805) > 1 && m_SplitLimit != 0 && m_NumSplits >= m_SplitLimit;
}

void as2_AutoSubdivider2D::CheckInterrupt() {
    if (!cmdC_WIP::Get().Interrupted()) return;
    // Restored here and again by AbandonPartitionCall when the exception reaches
    // ApplyAutoPartition; the second pass finds empty arrays.
    RestoreAncestors();
    ReleaseWorkingState();
    uti_InterruptedException(2).Throw(kSource, __LINE__);
}

void as2_AutoSubdivider2D::PostMilestone(int start, int share, double fraction) const {
    if (!m_ShowProgress || m_Depth != 1) return;
    // Truncated, not rounded: start 33, share 33 and fraction 0.35 give 44.55, posted as 44.
    const int percent = int(start + share * fraction);
    cmdC_WIP::Get().Milestone(atr_String(as2_MessageText(0)), double(percent));
}

// ---- face table upkeep ------------------------------------------------------------------------

void as2_AutoSubdivider2D::ResetMedialAxes(bool useActiveDDT) {
    m_UseActiveDDT = useActiveDDT;
    if (!useActiveDDT) {
        delete m_ActiveDDT;
        m_ActiveDDT = nullptr;
    }
    if (m_FaceMATable) {
        m_FaceMATable->ClearMedialAxes();
        // The table is told which mode is in force, so it must change together with
        // m_UseActiveDDT.
        m_FaceMATable->SetUpdateAfterSplit(useActiveDDT);
    }
}

gml_FaceList* as2_AutoSubdivider2D::AdjacentWorkingFaces(const gml_FaceGI* face) const {
    // The caller owns the returned list, which is empty for a null face.
    auto list = new gml_FaceList(128);
    if (!face) return list;
    int n = 0;
    const gml_CoedgeGI** coedges = gml_GetFaceCoedges(face, n);
    for (int i = 0; i < n; ++i) {
        const gml_CoedgeGI* coedge = coedges[i];
        // The partner ring of a sound body closes; the bound only guards a broken one.
        int guard = 0;
        // Starts at the coedge's first partner and walks the ring of coedges on the same edge
        // until it is back at the start.
        for (const gml_CoedgeGI* c = coedge->NextOnEdge(); c && c != coedge && guard < 4096;
             c = c->NextOnEdge(), ++guard) {
            const gml_FaceGI* neighbour = c->GetFacePtr();
            int at = -1;
            // findFirst returns the array's length when nothing matches, so this keeps only
            // working faces. The Member test stops a neighbour sharing several edges from being
            // listed twice.
            if (neighbour && m_Faces.findFirst(neighbour) < m_Faces.length() && !list->Member(*neighbour, at))
                list->Append(*neighbour);
        }
    }
    mem_Free(coedges);
    return list;
}

void as2_AutoSubdivider2D::ReplaceVirtualFaces() {
    if (m_Faces.length() > 0) {
        const gml_GeometricModel* model = m_Faces.at(0)->Model();
        // The first working face's model answers for all of them; without virtual components there
        // is nothing to replace.
        if (!model || !model->HasVirtualComps()) return;
    }
    for (int i = 0; i < m_Faces.length(); ++i) {
        const gml_FaceGI* face = AsFace(m_Faces.at(i));
        if (face && face->IsVirtual()) m_Faces.set(i, Mutable(UnderlyingFace(face)));
    }
}

void as2_AutoSubdivider2D::LogNonDelaunayEnd(const as2_SplitDataForm& record) {
    if (!m_UseActiveDDT || !m_ActiveDDT) return;
    if (!record.HasNonDelaunayEnd() || !record.GetEndCoedge()) return;
    gsl_Point end;
    record.GetEndPoint(end);
    m_ActiveDDT->LogNonDelaunaySplitPt(end, record.GetEndCoedge());
}

void as2_AutoSubdivider2D::UpdateAfterSplit(const gml_FaceGI* oldFace, const gml_FaceList* adjacent,
                                           cax_ENTITY oldEntity) {
    // Without a face table no subdivision is under way, so the split is not counted either.
    if (!m_FaceMATable) return;
    ++m_NumSplits;
    // The split may have replaced the interface object, so the current one is found through the
    // kernel entity, not through oldFace.
    gml_GeometricComponent* current = gml_GeometricComponent::GetFromBackPointer(oldEntity, false);
    const gml_GeometricModel* model = current ? current->Model() : (oldFace ? oldFace->Model() : nullptr);
    const bool hasVirtual = model && model->HasVirtualComps();
    if (hasVirtual) {
        // With virtual components every cached axis is dropped; otherwise only those of the split
        // face and its neighbours are, and the rest stay usable.
        m_FaceMATable->ClearMedialAxes();
    } else {
        m_FaceMATable->RemoveMedialAxis(oldFace);
        if (adjacent)
            for (int i = 0; i < adjacent->NumFaces(); ++i) m_FaceMATable->RemoveMedialAxis(adjacent->GetFace(i));
    }
    int pieceCount = 0;
    gml_GeometricComponent** pieces = nullptr;
    if (current) gml_GetSplitGCs(current, &pieceCount, &pieces);
    if (hasVirtual) {
        for (int i = 0; i < m_Faces.length(); ++i) {
            // Refreshes entries whose interface object was replaced. This has to precede the
            // append below, whose duplicate test compares pointers.
            gml_GeometricComponent* now =
                gml_GeometricComponent::GetFromBackPointer(m_Faces.at(i)->CaxRepresentation(), false);
            if (now) m_Faces.set(i, now);
        }
    }
    for (int i = 0; i < pieceCount; ++i) {
        gml_GeometricComponent* piece = pieces[i];
        // The split face and pieces already listed are skipped, so each face is worked on once. If
        // the entity no longer resolves, pieceCount stays 0 and nothing is added.
        if (piece && piece != current && m_Faces.findFirst(piece) == m_Faces.length()) m_Faces.append(piece);
    }
    // New pieces must also name themselves as ancestor while work goes on; RestoreAncestors puts
    // the real one back at the end.
    for (gml_GeometricComponent* face : m_Faces)
        if (face) face->SetOriginalGC(face, true);
    mem_Free(pieces);
}

void as2_AutoSubdivider2D::AddNoTransitionFace(const gml_FaceGI* face) {
    if (!face || !m_NoTransitionFaces) return;
    // Stores the underlying face of a virtual one. Requests made while no list exists are ignored.
    m_NoTransitionFaces->Append(*UnderlyingFace(face));
}
