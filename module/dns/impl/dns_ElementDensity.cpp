// dns_ElementDensity: propagation of seeds over faces, cells, shells and solids and through
// vertices, defaults, the new edges of mid-point subdivision, minimum densities of short loops
// and the clearing of seeds.
#include "dns/impl/dns_ElementDensity.h"

#include <algorithm>

#include "app/cmdC/cmdC_WIP.h"
#include "app/mem/mem_Alloc.h"
#include "app/omi/omi_BlkBitVect.h"
#include "app/omu/omu_Varray.h"
#include "dns/impl/dns_EdgeDensity.h"
#include "dns/impl/dns_ElementDensityInternal.h"
#include "dns/impl/dns_RadialDensity.h"
#include "gml/impl/gml_CellGI.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_CoedgeList.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_FaceList.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_SeedQueries.h"
#include "gml/impl/gml_Types.h"
#include "gml/impl/gml_VertexGI.h"
#include "gml/impl/gml_VirtualCompIntegrator.h"
#include "mut/impl/mut_GeoServices.h"
#include "mut/impl/mut_MesherServices.h"
#include "mut/impl/mut_ThrowMes.h"

namespace dns_element {

// Source name reported with the line number, both in exceptions and in interrupt checks.
const char kSource[] = "module/dns/impl/dns_ElementDensity";

// Callers pass __LINE__ themselves, so the report names the place of the failure and not this
// helper.
void Throw(const char* reason, int line) { mut_ThrowMesException(reason, kSource, line); }

// The one test of "seeded" used here: a density object hangs on the coedge. A seed property alone
// does not count; FaceIsSeeded looks at that separately.
bool Seeded(const gml_CoedgeGI* coedge) { return dns_GetDensity(coedge) != nullptr; }

// A coedge on a face without a successor is its own successor, which makes a loop of one edge
// close on itself. Off a face the result is null, so callers must handle both cases.
const gml_CoedgeGI* NextInLoop(const gml_CoedgeGI* coedge) {
    if (!coedge) return nullptr;
    const gml_CoedgeGI* n = coedge->Next();
    return n ? n : (coedge->GetFacePtr() ? coedge : nullptr);
}

// Mirror of NextInLoop, with the same rule for a loop of one edge.
const gml_CoedgeGI* PreviousInLoop(const gml_CoedgeGI* coedge) {
    if (!coedge) return nullptr;
    const gml_CoedgeGI* p = coedge->Previous();
    return p ? p : (coedge->GetFacePtr() ? coedge : nullptr);
}

const gml_CoedgeGI* AsCoedge(const gml_GeometricComponent* component) {
    return component && component->CompType() == COEDGE_TYPE ? static_cast<const gml_CoedgeGI*>(component) : nullptr;
}

// Null when the coedge has no original or when the original is not a coedge.
const gml_CoedgeGI* OriginalCoedge(const gml_CoedgeGI* coedge) {
    return coedge ? AsCoedge(coedge->PtrOriginalGC()) : nullptr;
}

// Copies the query's array into a vector and releases the array at once, so callers have nothing
// to free. A null array gives an empty vector. The coedges themselves are not owned.
std::vector<const gml_CoedgeGI*> FaceCoedges(const gml_FaceGI* face) {
    int n = 0;
    const gml_CoedgeGI** array = gml_GetFaceCoedges(face, n);
    std::vector<const gml_CoedgeGI*> out(array, array + (array ? n : 0));
    mem_Free(array);
    return out;
}

std::vector<const gml_FaceGI*> CellFaces(const gml_CellGI* cell) {
    int n = 0;
    const gml_FaceGI** array = gml_GetCellFaces(cell, n);
    std::vector<const gml_FaceGI*> out(array, array + (array ? n : 0));
    mem_Free(array);
    return out;
}

// Cells are numbered from 1 across all lumps, so the sum of the cells per lump is the last index
// to try. Indices without a cell are skipped.
std::vector<const gml_CellGI*> LumpCells(const gml_GeometricModel& model) {
    int total = 0;
    for (int lump = 1, lumps = model.NumberOfLumps(); lump <= lumps; ++lump) total += model.NumberOfCellsInLump(lump);
    std::vector<const gml_CellGI*> out;
    for (int i = 1; i <= total; ++i)
        if (const gml_CellGI* cell = model.GetCell(i)) out.push_back(cell);
    return out;
}

// The model's list can hold other components, so each entry's type is checked before the cast.
std::vector<const gml_FaceGI*> ShellFaces(const gml_GeometricModel& model) {
    gml_GeometricModel::CompList list;
    model.GetShellFaces(list);
    std::vector<const gml_FaceGI*> out;
    for (int i = 0; i < list.length(); ++i)
        if (list[i] && list[i]->CompType() == FACE_TYPE) out.push_back(static_cast<const gml_FaceGI*>(list[i]));
    return out;
}

bool HasVirtualComps(const gml_GeometricModel* model) {
    const gml_VirtualCompIntegrator* integrator = model ? model->GetVirtualCompIntegrator() : nullptr;
    return integrator && integrator->HasVirtualComps();
}

// Checks for an interrupt at index 0 and then at every 1024th index, which keeps the cost low in
// long loops.
void Poll(int index, int line) {
    if (index % 1024 == 0) cmdC_WIP::Get().CheckInterrupt(kSource, line);
}

}  // namespace dns_element

using namespace dns_element;

namespace {

// A guard on walks around loops, against a corrupt loop that never comes round.
constexpr int kMaxLoopWalk = 1000000;

// Hands a freshly made density to its edge. Callers keep no pointer to it, and from then on it is
// reached through dns_GetDensity.
void Apply(dns_EdgeDensity* density) { density->ApplyToEdge(); }

// Picks the components of one kind in their given order and skips null entries. T must be the
// class that belongs to kind, because the cast is not checked further.
template <class T>
std::vector<const T*> Split(gml_GeometricComponent* const* components, int count, gml_CompType kind) {
    std::vector<const T*> out;
    for (int i = 0; i < count; ++i)
        if (components[i] && components[i]->CompType() == kind) out.push_back(static_cast<const T*>(components[i]));
    return out;
}

// Keeps a face that is met more than once, for example through two cells, from being listed twice.
void AppendOnce(gml_FaceList& list, const gml_FaceGI* face) {
    int position = 0;
    if (!list.Member(*face, position)) list.Append(*face);
}

}  // namespace

// The default count serves the coedge overload of Propagate, for edges that could not be seeded
// from their neighbours.
dns_ElementDensity::dns_ElementDensity(int defaultNumElems) : m_defaultNumElems(defaultNumElems) {}

dns_ElementDensity::~dns_ElementDensity() = default;

// --- tests ---------------------------------------------------------------------------------------

bool dns_ElementDensity::AllDensitiesSet(const gml_CoedgeList& list) const {
    for (const gml_CoedgeListNode* node = list.First(); node; node = node->Next())
        if (!Seeded(node->Data())) return false;
    return true;
}

bool dns_ElementDensity::AllDensitiesSet(const gml_CoedgeGI* const* coedges, int count) const {
    for (int i = 0; i < count; ++i)
        if (!Seeded(coedges[i])) return false;
    return true;
}

bool dns_ElementDensity::AllDensitiesSet(const gml_FaceGI* face) const {
    for (const gml_CoedgeGI* c : FaceCoedges(face))
        if (!Seeded(c)) return false;
    return true;
}

bool dns_ElementDensity::AllDensitiesSet(const gml_CellGI* cell) const {
    for (const gml_FaceGI* f : CellFaces(cell))
        if (!AllDensitiesSet(f)) return false;
    return true;
}

bool dns_ElementDensity::AllDensitiesSet(const gml_FaceGI* const* faces, int count) const {
    for (int i = 0; i < count; ++i)
        if (!AllDensitiesSet(faces[i])) return false;
    return true;
}

bool dns_ElementDensity::AllDensitiesSet(const gml_CellGI* const* cells, int count) const {
    for (int i = 0; i < count; ++i)
        if (!AllDensitiesSet(cells[i])) return false;
    return true;
}

bool dns_ElementDensity::AllDensitiesSet(gml_GeometricComponent* const* components, int count) const {
    for (int i = 0; i < count; ++i) {
        const gml_GeometricComponent* c = components[i];
        if (!c) continue;
        switch (c->CompType()) {
            case CELL_TYPE:
                if (!AllDensitiesSet(static_cast<const gml_CellGI*>(c))) return false;
                break;
            case FACE_TYPE:
                if (!AllDensitiesSet(static_cast<const gml_FaceGI*>(c))) return false;
                break;
            // Whatever is neither cell nor face is cast to a coedge, so the array may hold just
            // these three kinds besides null entries.
            default:
                if (!Seeded(static_cast<const gml_CoedgeGI*>(c))) return false;
                break;
        }
    }
    return true;
}

bool dns_ElementDensity::AllDensitiesSet(const gml_GeometricModel& model) const {
    // Coedges are numbered from 1 and the walk ends at the first index for which the model returns
    // null.
    for (int i = 1; const gml_CoedgeGI* c = model.GetCoedge(i); ++i)
        if (!Seeded(c)) return false;
    return true;
}

// Not the opposite of AllDensitiesSet: a partly seeded list fails both tests.
bool dns_ElementDensity::NoDensitySet(const gml_CoedgeList& list) const {
    for (const gml_CoedgeListNode* node = list.First(); node; node = node->Next())
        if (Seeded(node->Data())) return false;
    return true;
}

bool dns_ElementDensity::AnyDensitySet(const gml_CoedgeGI* const* coedges, int count) const {
    for (int i = 0; i < count; ++i)
        if (Seeded(coedges[i])) return true;
    return false;
}

// True when a coedge of the face has a density, or when one could be copied from the coedge it was
// derived from. The originals are not consulted in a model with virtual components.
bool dns_ElementDensity::FaceHasDerivableSeed(const gml_FaceGI* face) const {
    const std::vector<const gml_CoedgeGI*> coedges = FaceCoedges(face);
    for (const gml_CoedgeGI* c : coedges)
        if (Seeded(c)) return true;
    if (!face || HasVirtualComps(face->Model())) return false;
    for (const gml_CoedgeGI* c : coedges)
        if (const gml_CoedgeGI* original = OriginalCoedge(c); original && Seeded(original)) return true;
    return false;
}

// Wider than having a density: an original's density or an edge seed property is enough. A face
// can thus pass this test and still offer Propagate nothing to spread, since that walk looks at
// densities alone.
bool dns_ElementDensity::FaceIsSeeded(const gml_FaceGI* face) const {
    if (FaceHasDerivableSeed(face)) return true;
    for (const gml_CoedgeGI* c : FaceCoedges(face))
        if (gml_GcHasEdgeSeedProp(c)) return true;
    return false;
}

// Demands a seed on every face of every cell; no cells at all also gives true.
bool dns_ElementDensity::CellsAreSeeded(const gml_CellGI* const* cells, int count) const {
    for (int i = 0; i < count; ++i)
        for (const gml_FaceGI* f : CellFaces(cells[i]))
            if (!FaceIsSeeded(f)) return false;
    return true;
}

bool dns_ElementDensity::FacesAreSeeded(const gml_FaceGI* const* faces, int count) const {
    for (int i = 0; i < count; ++i)
        if (!FaceIsSeeded(faces[i])) return false;
    return true;
}

// --- propagation -----------------------------------------------------------------------------------

void dns_ElementDensity::Propagate(const gml_FaceGI* face, bool strict) const {
    if (!face || !FaceIsSeeded(face)) return;
    for (int loop = 1, loops = face->LoopCount(); loop <= loops; ++loop) {
        const gml_CoedgeGI* c0 = face->LoopFirstCoedge(loop);
        if (!c0) continue;
        const gml_CoedgeGI* start = c0;
        // Starting at a seeded coedge lets the loose walk carry a seed all the way round in one
        // turn. Started elsewhere, it would pass the coedges ahead of the first seed too early.
        if (!Seeded(c0)) {
            const gml_CoedgeGI* c = NextInLoop(c0);
            for (int guard = 0; c && c != c0 && !Seeded(c) && guard < kMaxLoopWalk; ++guard) c = NextInLoop(c);
            if (c && Seeded(c)) start = c;
        }
        const gml_CoedgeGI* c = start;
        for (int guard = 0; c && guard < kMaxLoopWalk; ++guard) {
            const gml_CoedgeGI* p = PreviousInLoop(c);
            const gml_CoedgeGI* n = NextInLoop(c);
            if (!Seeded(c) && p && n) {
                const bool ps = Seeded(p), ns = Seeded(n);
                if (strict ? (ps && ns) : (ps || ns)) Apply(new dns_EdgeDensity(*c, *p, *n));
            }
            // Compared with start and not with the loop's first coedge, because the walk may have
            // begun further on.
            if (n == start) break;
            c = n;
        }
    }
}

// Repeats over the list because a face that is finished can seed edges it shares with faces still
// waiting. Finished faces are removed; what remains in the list on return is unfinished, and the
// callers go on with it.
void dns_ElementDensity::PropagateInFaceList(gml_FaceList& list, bool strict) const {
    int passes = 0;
    while (list.NumFaces() > 0) {
        bool progress = false;
        for (int i = 0; i < list.NumFaces();) {
            const gml_FaceGI* face = list.GetFace(i);
            if (FaceIsSeeded(face)) {
                Propagate(face, strict);
                // Only a completed face counts as progress. A pass that adds some densities
                // without completing a face ends the work.
                if (AllDensitiesSet(face)) {
                    list.Remove(*face);   // the next face moves into place i
                    progress = true;
                    continue;
                }
            }
            ++i;
        }
        // At most eleven passes, which bounds the work on large lists.
        if (!progress || ++passes > 10) break;
    }
}

// Goes from the most to the least reliable source: both neighbours seeded, then one neighbour,
// then, if asked, defaults. Faces that the first strict walk completes never enter the list.
void dns_ElementDensity::Propagate(const gml_FaceGI* const* faces, int count, bool defaults) const {
    gml_FaceList list(128);
    for (int i = 0; i < count; ++i) {
        const gml_FaceGI* face = faces[i];
        if (!face || AllDensitiesSet(face)) continue;
        if (FaceIsSeeded(face)) {
            Propagate(face, true);
            if (AllDensitiesSet(face)) continue;
        }
        AppendOnce(list, face);
    }
    // The strict round must come first, since the loose one would settle edges from one neighbour
    // that might still get two.
    if (list.NumFaces() > 0) PropagateInFaceList(list, true);
    if (list.NumFaces() > 0) PropagateInFaceList(list, false);
    if (defaults)
        for (int i = 0; i < list.NumFaces(); ++i) PropagateDefaultInFace(list.GetFace(i));
}

// Settles the single-sided faces before the double-sided ones, so that the latter start from
// finished surrounding edges. Each group runs through the strict and then the loose round.
void dns_ElementDensity::Propagate(const gml_CellGI* const* cells, int count, bool defaults) const {
    gml_FaceList single(128), both(128);
    for (int i = 0; i < count; ++i) {
        for (const gml_FaceGI* face : CellFaces(cells[i])) {
            if (!face) continue;
            // Double-sided faces are set aside even when they are already complete; the list
            // rounds then remove them.
            if (gml_FaceDoubleSided(face)) {
                AppendOnce(both, face);
                continue;
            }
            if (AllDensitiesSet(face)) continue;
            if (FaceIsSeeded(face)) {
                Propagate(face, true);
                if (AllDensitiesSet(face)) continue;
            }
            AppendOnce(single, face);
        }
    }
    if (single.NumFaces() > 0) PropagateInFaceList(single, true);
    if (single.NumFaces() > 0) PropagateInFaceList(single, false);
    // Not subject to the defaults flag, which governs the double-sided faces alone. After this
    // step the single-sided faces have nothing left open when the others are worked out.
    for (int i = 0; i < single.NumFaces(); ++i) PropagateDefaultInFace(single.GetFace(i));
    if (both.NumFaces() > 0) PropagateInFaceList(both, true);
    if (both.NumFaces() > 0) PropagateInFaceList(both, false);
    if (defaults)
        for (int i = 0; i < both.NumFaces(); ++i) PropagateDefaultInFace(both.GetFace(i));
}

// Spreads sizes through shared vertices instead of loops, so it also serves coedges that lie on no
// common face. An unseeded coedge at a vertex takes the mean size of the seeded ones there. The
// whole list is left alone when it is fully seeded.
void dns_ElementDensity::Propagate(const gml_CoedgeGI* const* coedges, int count, bool defaults) const {
    if (AllDensitiesSet(coedges, count)) return;
    // The vertices are collected once and the set does not grow. Coedges outside the given list
    // can still be seeded if they meet one of these vertices, but the spread goes no further.
    std::vector<const gml_VertexGI*> vertices;
    auto add = [&](const gml_VertexGI* v) {
        if (v && std::find(vertices.begin(), vertices.end(), v) == vertices.end()) vertices.push_back(v);
    };
    for (int i = 0; i < count; ++i)
        if (coedges[i]) {
            add(coedges[i]->StartVertex());
            add(coedges[i]->EndVertex());
        }
    for (bool progress = true; progress;) {
        progress = false;
        for (const gml_VertexGI* v : vertices) {
            int n = 0;
            // The array belongs to the caller, so it is copied and released before any of the
            // early exits below.
            const gml_CoedgeGI** around = v->Coedges(n);
            std::vector<const gml_CoedgeGI*> ring(around, around + (around ? n : 0));
            mem_Free(around);
            if (ring.size() < 2) continue;
            double sum = 0.0;
            int seeded = 0;
            for (const gml_CoedgeGI* c : ring)
                if (const dns_EdgeDensity* d = dns_GetDensity(c)) {
                    sum += d->UserDefinedSize();
                    ++seeded;
                }
            // Nothing to derive from without a seed, and nothing to do when the ring is complete.
            if (seeded == 0 || seeded == static_cast<int>(ring.size())) continue;
            // Sizes 2 and 4 give the mean 3, so a coedge of length 10 passes 10 / 3, about 3.33,
            // to dns_RoundCount. The mean is fixed before the ring is filled and does not shift
            // with the new densities.
            const double mean = sum / seeded;
            // Written as a negated comparison so that a mean that is not a number is rejected
            // along with zero, before the division.
            if (!(mean > 0.0)) continue;
            for (const gml_CoedgeGI* c : ring) {
                if (!c || Seeded(c)) continue;   // a partner seeded in this round counts
                Apply(new dns_EdgeDensity(c, dns_RoundCount(c->EdgeLength() / mean)));
                // Set only when a density was really made, so each further round has at least one
                // new seed and the loop comes to an end.
                progress = true;
            }
        }
    }
    // Edges that no seeded vertex reached get the fixed default count.
    if (defaults)
        for (int i = 0; i < count; ++i)
            if (coedges[i] && !Seeded(coedges[i])) Apply(new dns_EdgeDensity(coedges[i], m_defaultNumElems));
}

// Works in two rounds: the first passes defaults as false to each kind that has enough seeds, the
// second fills whatever is still open with defaults. Components of other kinds are ignored.
void dns_ElementDensity::Propagate(gml_GeometricComponent* const* components, int count) const {
    if (count < 1 || !components) return;
    const std::vector<const gml_CellGI*> cells = Split<gml_CellGI>(components, count, CELL_TYPE);
    const std::vector<const gml_FaceGI*> faces = Split<gml_FaceGI>(components, count, FACE_TYPE);
    const std::vector<const gml_CoedgeGI*> coedges = Split<gml_CoedgeGI>(components, count, COEDGE_TYPE);
    const int nc = static_cast<int>(cells.size()), nf = static_cast<int>(faces.size()),
              ne = static_cast<int>(coedges.size());
    // Cells and faces need a seed on every face to take part in this round, while a single seeded
    // coedge is enough for the coedges. An empty group passes the first two tests but has nothing
    // to do.
    if (CellsAreSeeded(cells.data(), nc)) Propagate(cells.data(), nc, false);
    if (FacesAreSeeded(faces.data(), nf)) Propagate(faces.data(), nf, false);
    if (AnyDensitySet(coedges.data(), ne)) Propagate(coedges.data(), ne, false);

    // Tested again for each kind, because filling the cells may already have seeded the edges of
    // the faces and coedges that follow.
    if (!AllDensitiesSet(cells.data(), nc)) Propagate(cells.data(), nc, true);
    if (!AllDensitiesSet(faces.data(), nf)) Propagate(faces.data(), nf, true);
    if (!AllDensitiesSet(coedges.data(), ne)) Propagate(coedges.data(), ne, true);

    // Even the defaults can fail to cover the selection, and meshing must not go on with unseeded
    // edges.
    if (!AllDensitiesSet(cells.data(), nc) || !AllDensitiesSet(faces.data(), nf) ||
        !AllDensitiesSet(coedges.data(), ne))
        Throw("dns_ElementDensity - Model has insufficient seeding.", __LINE__);
}

void dns_ElementDensity::PropagateInShell(const gml_GeometricModel& model) const {
    try {
        const std::vector<const gml_FaceGI*> faces = ShellFaces(model);
        Propagate(faces.data(), static_cast<int>(faces.size()), true);
    } catch (gml_NotFoundException) {
        // A missing component ends the shell's propagation; what was made stays.
    }
}

void dns_ElementDensity::PropagateInSolid(const gml_GeometricModel& model) const {
    const std::vector<const gml_CellGI*> cells = LumpCells(model);
    if (!cells.empty()) Propagate(cells.data(), static_cast<int>(cells.size()), true);
}

// The shell goes first, so densities made on its faces are already there when the cells are worked
// out.
void dns_ElementDensity::Propagate(const gml_GeometricModel& model) const {
    PropagateInShell(model);
    PropagateInSolid(model);
}

// --- defaults and part seeds -------------------------------------------------------------------------

void dns_ElementDensity::PropagateDefaultInFace(const gml_FaceGI* face) const {
    for (const gml_CoedgeGI* c : FaceCoedges(face))
        if (!Seeded(c)) Apply(new dns_EdgeDensity(c));
}

// Applies to faces that carry a part seed property. Coedges with their own edge seed property are
// passed over, so the more specific seed is not overridden by the part's.
void dns_ElementDensity::PartSeedUnseededEdges(const gml_FaceGI* face) const {
    if (!face || !dns_GcHasPartSeedProp(face)) return;
    for (const gml_CoedgeGI* c : FaceCoedges(face))
        if (!Seeded(c) && !gml_GcHasEdgeSeedProp(c)) Apply(new dns_EdgeDensity(c));
}

void dns_ElementDensity::PartSeedUnseededEdges(const gml_FaceGI* const* faces, int count) const {
    for (int i = 0; i < count; ++i) PartSeedUnseededEdges(faces[i]);
}

void dns_ElementDensity::PartSeedUnseededEdges(const gml_CellGI* cell) const {
    for (const gml_FaceGI* f : CellFaces(cell)) PartSeedUnseededEdges(f);
}

void dns_ElementDensity::PartSeedUnseededEdges(const gml_CellGI* const* cells, int count) const {
    for (int i = 0; i < count; ++i) PartSeedUnseededEdges(cells[i]);
}

// --- mid-point subdivision -----------------------------------------------------------------------------

void dns_ElementDensity::CopyOriginalSeedsInFace(const gml_FaceGI* face) const {
    for (const gml_CoedgeGI* c : FaceCoedges(face)) {
        if (Seeded(c)) continue;
        const gml_CoedgeGI* original = OriginalCoedge(c);
        if (const dns_EdgeDensity* d = original ? dns_GetDensity(original) : nullptr)
            Apply(new dns_EdgeDensity(c, d, false));
    }
}

// Copies first, then seeds the new coedges that have no original. Such a coedge takes the division
// number of the radial density on a neighbour's original: the previous neighbour is tried first,
// then the next. A division number of 6 gives the new coedge 6 elements.
void dns_ElementDensity::PropagateInMPSShellFace(const gml_FaceGI* face) const {
    CopyOriginalSeedsInFace(face);
    for (const gml_CoedgeGI* c : FaceCoedges(face)) {
        // A coedge that has an original without a density is left unseeded here and raises no
        // error.
        if (Seeded(c) || c->PtrOriginalGC()) continue;
        const gml_CoedgeGI* original = OriginalCoedge(PreviousInLoop(c));
        if (!original) original = OriginalCoedge(NextInLoop(c));
        if (!original) Throw("dns_ElementDensity - Failed to derive mesh seeds.", __LINE__);
        // The subdivision gives every original boundary edge a radial density with a division
        // number; without one (or with no divisions) the new edge cannot be seeded.
        const dns_RadialDensity* radial = dns_GetRadialDensity(original);
        if (!radial || radial->GetDivNo() < 1) Throw("dns_ElementDensity - Failed to derive mesh seeds.", __LINE__);
        Apply(new dns_EdgeDensity(c, radial->GetDivNo()));
    }
}

// Faces are numbered from 1 to the model's count, and missing ones are skipped.
void dns_ElementDensity::PropagateInMPSShell(const gml_GeometricModel& model) const {
    for (int i = 1, n = model.NumberOfFaces(); i <= n; ++i)
        if (const gml_FaceGI* face = model.GetFace(i)) PropagateInMPSShellFace(face);
}

// Opposite sides of a quad must carry matching element counts. After copying the original seeds, a
// side without any density therefore takes its count from the opposite side, provided that one is
// fully seeded.
void dns_ElementDensity::PropagateInMPSSolidFace(const gml_FaceGI* face) const {
    CopyOriginalSeedsInFace(face);
    gml_CoedgeList** sides = mut_GetMPSQuadSides(*face);
    auto pair = [&](gml_CoedgeList* a, gml_CoedgeList* b) {
        if (!a || !b) return;
        // Sides that are both seeded, both empty or partly seeded are left as they are.
        if (NoDensitySet(*a) && AllDensitiesSet(*b)) {
            // The opposite side's whole count goes to the first coedge; further coedges of this
            // side get nothing here.
            if (const gml_CoedgeGI* first = a->First() ? a->First()->Data() : nullptr)
                Apply(new dns_EdgeDensity(first, dns_NumIntproElemsInSide(b)));
        } else if (NoDensitySet(*b) && AllDensitiesSet(*a)) {
            if (const gml_CoedgeGI* first = b->First() ? b->First()->Data() : nullptr)
                Apply(new dns_EdgeDensity(first, dns_NumIntproElemsInSide(a)));
        }
    };
    try {
        // The sides come in order around the face, so 0 faces 2 and 1 faces 3.
        pair(sides[0], sides[2]);
        pair(sides[1], sides[3]);
    } catch (...) {
        mut_DeleteSides(sides, 4);
        throw;
    }
    mut_DeleteSides(sides, 4);
}

// Derives the densities of subdivided cells in two sweeps. The outer faces come first because the
// double-sided faces need the densities made there.
void dns_ElementDensity::PropagateInMPSSolid(const gml_GeometricModel& model) const {
    int n = 0;
    const gml_CellGI** array = gml_GetSolidCells(&model, n);
    const std::vector<const gml_CellGI*> cells(array, array + (array ? n : 0));
    mem_Free(array);
    // A face without a density of its own or of an original cannot be worked out, so this stops
    // with an exception and does not fall back to defaults.
    auto derive = [&](const gml_FaceGI* face) {
        if (!FaceHasDerivableSeed(face))
            Throw("dns_ElementDensity - Boundary edge of aci_MPS cell should have derivable edge density", __LINE__);
        PropagateInMPSSolidFace(face);
    };
    for (const gml_CellGI* cell : cells)
        for (const gml_FaceGI* face : CellFaces(cell))
            if (face && !gml_FaceDoubleSided(face) && !AllDensitiesSet(face)) derive(face);
    // A double-sided face turns up under each cell that lists it; this record makes sure it is
    // derived once.
    std::vector<const gml_FaceGI*> done;
    for (const gml_CellGI* cell : cells)
        for (const gml_FaceGI* face : CellFaces(cell))
            if (face && gml_FaceDoubleSided(face) && std::find(done.begin(), done.end(), face) == done.end()) {
                done.push_back(face);
                derive(face);
            }
}

// --- minimum densities ------------------------------------------------------------------------------------

void dns_ElementDensity::SetMinDensityForTriDependentMeshes(const gml_GeometricModel& model,
                                                           const omi_BlkBitVect& coedges) const {
    // Fixed seeds, whether by status or by the system, may not be changed, so for them this gives
    // null as it does for a missing density.
    auto qualifying = [](const gml_CoedgeGI* c) -> dns_EdgeDensity* {
        dns_EdgeDensity* d = dns_GetDensity(c);
        return d && d->EDStatus() != SEED_FIXED && !d->SystemFixed() ? d : nullptr;
    };
    for (omi_BlkBitVectTrav it(coedges); it; ++it) {
        const gml_CoedgeGI* c = model.GetCoedge(*it);
        if (!c) continue;
        const gml_CoedgeGI* n = NextInLoop(c);
        if (!n) continue;
        // NextInLoop returns the coedge itself for a loop of one edge.
        if (n == c) {
            if (dns_EdgeDensity* d = qualifying(c)) {
                const int m = d->IntproNumElem();
                // With 3 elements or fewer the count becomes 4; a count of 7 stays 7 but is still
                // passed on as system data.
                d->SetFinerSystemData(m <= 3 ? 4 : m);
            }
        } else if (NextInLoop(n) == c) {
            if (dns_EdgeDensity* d = qualifying(c)) d->SetFinerSystemData(std::max(d->IntproNumElem(), 2));
            // The partner is raised as well, even if it is not marked in the bit vector. If both
            // are marked, the pair is met twice with the same minimum.
            if (dns_EdgeDensity* d = qualifying(n)) {
                const int m = d->IntproNumElem();
                d->SetFinerSystemData(m <= 1 ? 2 : m);
            }
        }
    }
}

// --- clearing ----------------------------------------------------------------------------------------------

namespace {

// Coedges without a density have no flag to reset and are skipped.
void ResetConflict(const gml_CoedgeGI* c) {
    if (dns_EdgeDensity* d = dns_GetDensity(c)) d->SetInConflict(false);
}

// With systemOnly set, densities created by the user survive. The density is looked up afresh for
// each coedge, so callers that reach an edge twice rely on dns_GetDensity no longer finding a
// deleted one.
void Delete(const gml_CoedgeGI* c, bool systemOnly) {
    dns_EdgeDensity* d = dns_GetDensity(c);
    if (d && (!systemOnly || d->SeedCreator() != USER_CREATOR)) delete d;
}

}  // namespace

void dns_ElementDensity::ResetSeedConflictFlag(const gml_FaceGI* face) const {
    for (const gml_CoedgeGI* c : FaceCoedges(face)) ResetConflict(c);
}

void dns_ElementDensity::ResetSeedConflictFlag(const gml_FaceGI* const* faces, int count) const {
    for (int i = 0; i < count; ++i) ResetSeedConflictFlag(faces[i]);
}

void dns_ElementDensity::ResetSeedConflictFlag(const gml_CellGI* cell) const {
    for (const gml_FaceGI* f : CellFaces(cell)) ResetSeedConflictFlag(f);
}

// Edges shared by several faces or cells are reset more than once, which changes nothing after the
// first time.
void dns_ElementDensity::ResetSeedConflictFlag(const gml_CellGI* const* cells, int count) const {
    for (int i = 0; i < count; ++i) ResetSeedConflictFlag(cells[i]);
}

void dns_ElementDensity::ResetSeedConflictFlag(gml_GeometricComponent* const* components, int count) const {
    const std::vector<const gml_CellGI*> cells = Split<gml_CellGI>(components, count, CELL_TYPE);
    const std::vector<const gml_FaceGI*> faces = Split<gml_FaceGI>(components, count, FACE_TYPE);
    ResetSeedConflictFlag(cells.data(), static_cast<int>(cells.size()));
    ResetSeedConflictFlag(faces.data(), static_cast<int>(faces.size()));
}

// Goes through the coedges directly, which also reaches those that belong to no face.
void dns_ElementDensity::ResetSeedConflictFlag(const gml_GeometricModel& model) const {
    for (int i = 1; const gml_CoedgeGI* c = model.GetCoedge(i); ++i) ResetConflict(c);
}

// Removes user seeds along with the system's; ClearSystemSeeds is the variant that keeps them.
void dns_ElementDensity::ClearSeeds(const gml_FaceGI* face) const {
    for (const gml_CoedgeGI* c : FaceCoedges(face)) Delete(c, false);
}

void dns_ElementDensity::ClearSeeds(const gml_FaceGI* const* faces, int count) const {
    for (int i = 0; i < count; ++i) ClearSeeds(faces[i]);
}

void dns_ElementDensity::ClearSeeds(const gml_CellGI* const* cells, int count) const {
    for (int i = 0; i < count; ++i)
        for (const gml_FaceGI* f : CellFaces(cells[i])) ClearSeeds(f);
}

// Numbered from 1 like the other model walks, and deletes whatever density each coedge has.
void dns_ElementDensity::ClearSeeds(const gml_GeometricModel& model) const {
    for (int i = 1; const gml_CoedgeGI* c = model.GetCoedge(i); ++i) Delete(c, false);
}

// Afterwards the face can be propagated again from the user's seeds alone.
void dns_ElementDensity::ClearSystemSeeds(const gml_FaceGI* face) const {
    for (const gml_CoedgeGI* c : FaceCoedges(face)) Delete(c, true);
}

void dns_ElementDensity::ClearSystemSeeds(const gml_CoedgeGI* const* coedges, int count) const {
    for (int i = 0; i < count; ++i) Delete(coedges[i], true);
}

void dns_ElementDensity::ClearSystemSeeds(const gml_FaceGI* const* faces, int count) const {
    for (int i = 0; i < count; ++i) ClearSystemSeeds(faces[i]);
}

void dns_ElementDensity::ClearSystemSeeds(const gml_CellGI* const* cells, int count) const {
    for (int i = 0; i < count; ++i)
        for (const gml_FaceGI* f : CellFaces(cells[i])) ClearSystemSeeds(f);
}

// Sorts the components by kind and clears each group. The groups may overlap, such as a face and
// one of its own edges, since a coedge without a density is skipped.
void dns_ElementDensity::ClearSystemSeeds(gml_GeometricComponent* const* components, int count) const {
    const std::vector<const gml_CellGI*> cells = Split<gml_CellGI>(components, count, CELL_TYPE);
    const std::vector<const gml_FaceGI*> faces = Split<gml_FaceGI>(components, count, FACE_TYPE);
    const std::vector<const gml_CoedgeGI*> coedges = Split<gml_CoedgeGI>(components, count, COEDGE_TYPE);
    ClearSystemSeeds(cells.data(), static_cast<int>(cells.size()));
    ClearSystemSeeds(faces.data(), static_cast<int>(faces.size()));
    ClearSystemSeeds(coedges.data(), static_cast<int>(coedges.size()));
}
