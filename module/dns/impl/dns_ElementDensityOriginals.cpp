// dns_ElementDensity: user seeds of split edges copied onto their pieces (a fixed count shared out
// among them) and the pieces' solver seeds handed back to their original edges.
#include <cmath>
#include <memory>
#include <vector>

#include "aci/impl/aci_caxBackPointer.h"
#include "app/gsl/gsl_Point.h"
#include "app/mem/mem_Alloc.h"
#include "dns/impl/dns_EdgeDensity.h"
#include "dns/impl/dns_ElementDensity.h"
#include "dns/impl/dns_ElementDensityInternal.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_CoedgeList.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"

using namespace dns_element;

namespace {

// How far inside a piece its end points are evaluated, in curve parameter.
constexpr double kStep = 0.0002;
// When MatchPiecesToFixedSeed picks a piece to change, a best error no larger than this counts as
// none found yet.
constexpr double kEq = 1e-8;
// Bounds the walk round an edge's coedges, so that a ring that never leads back to its start still
// ends.
constexpr int kMaxRingWalk = 1000000;

// Null both for a null vertex and for one without an original; neither can then match a vertex
// that is not null.
const gml_GeometricComponent* OriginalOf(const gml_VertexGI* v) { return v ? v->PtrOriginalGC() : nullptr; }

// The parameter of the piece at its start (atStart) or end, moved `step` into the piece.
double ParamInside(const gml_CoedgeGI* piece, bool atStart, double step) {
    gsl_Point range;
    piece->ParameterRange(range);
    // X belongs to the coedge's start and Y to its end, so X is the larger when the coedge runs
    // against its curve. On an increasing coedge with range 0 to 1 the end moved by 0.0002 gives
    // 0.9998; on a decreasing one (X = 1, Y = 0) the start gives the same.
    const double t = atStart ? range.X() : range.Y();
    // The parameter grows from the start towards the end when the coedge runs with its curve.
    const bool growsInward = atStart == piece->IncreasingParameter();
    return growsInward ? t + step : t - step;
}

// A piece and its original need not share a parameterization, so the parameter is carried over
// through the point in space.
double ParamOnOriginal(const gml_CoedgeGI* original, const gml_CoedgeGI* piece, double t) {
    gsl_Point p;
    piece->EvaluatePosition(p, t);
    return original->EvaluateParameter(p);
}

}  // namespace

// --- derivation from originals --------------------------------------------------------------------------

const gml_CoedgeGI* dns_ElementDensity::FindPartnerWithOriginal(const gml_CoedgeGI* coedge) const {
    // The walk starts with the coedge itself, so its own original is preferred to that of a
    // partner on the same edge.
    const gml_CoedgeGI* c = coedge;
    for (int guard = 0; c && guard < kMaxRingWalk; ++guard) {
        if (c->PtrOriginalGC()) return c;
        c = c->NextOnEdge();
        if (c == coedge) break;
    }
    return nullptr;
}

void dns_ElementDensity::DeriveDensityFromOriginal(const gml_FaceGI* face) const {
    if (!face || face->IsVirtual()) return;
    for (const gml_CoedgeGI* c : FaceCoedges(face)) {
        if (Seeded(c)) continue;
        const gml_CoedgeGI* partner = FindPartnerWithOriginal(c);
        if (!partner) continue;
        const gml_CoedgeGI* original = OriginalCoedge(partner);
        const dns_EdgeDensity* d = original ? dns_GetDensity(original) : nullptr;
        // Only seeds set by the user are copied down; an original with a density of another
        // creator leaves its pieces as they are.
        if (!d || d->SeedCreator() != USER_CREATOR) continue;
        cax_ENTITY entity = partner->CaxRepresentation();
        cax_VoidArray split{0, nullptr};
        cax_BackPointer_GetSplitGCs(&entity, &split);
        // The split gives every coedge of every piece; a piece is one edge, seen from one coedge.
        std::vector<const gml_CoedgeGI*> pieces;
        for (int i = 0; i < split.count; ++i) {
            const gml_CoedgeGI* piece = AsCoedge(static_cast<gml_GeometricComponent*>(split.items[i]));
            if (!piece) continue;
            bool known = false;
            // Compared by edge and not by pointer: an edge split in two between two faces can give
            // four coedges but must leave two pieces, or the fixed count would be shared out among
            // repeats.
            for (const gml_CoedgeGI* p : pieces) known = known || p->SameEdge(piece);
            if (!known) pieces.push_back(piece);
        }
        mem_Free(split.items);
        DeriveSplitPiecesFromOriginal(d->RefCoedge(), pieces.data(), static_cast<int>(pieces.size()));
    }
}

void dns_ElementDensity::DeriveDensityFromOriginal(const gml_FaceGI* const* faces, int count) const {
    for (int i = 0; i < count; ++i) DeriveDensityFromOriginal(faces[i]);
}

void dns_ElementDensity::DeriveDensityFromOriginal(const gml_CellGI* cell) const {
    for (const gml_FaceGI* f : CellFaces(cell)) DeriveDensityFromOriginal(f);
}

void dns_ElementDensity::DeriveDensityFromOriginal(const gml_GeometricModel& model) const {
    // Both halves repeat this test because they can also be called alone.
    if (HasVirtualComps(&model)) return;
    DeriveDensityFromOriginalInShell(model);
    DeriveDensityFromOriginalInSolid(model);
}

void dns_ElementDensity::DeriveDensityFromOriginalInShell(const gml_GeometricModel& model) const {
    if (HasVirtualComps(&model)) return;
    for (const gml_FaceGI* f : ShellFaces(model)) DeriveDensityFromOriginal(f);
}

void dns_ElementDensity::DeriveDensityFromOriginalInSolid(const gml_GeometricModel& model) const {
    if (HasVirtualComps(&model)) return;
    for (const gml_CellGI* cell : LumpCells(model)) DeriveDensityFromOriginal(cell);
}

void dns_ElementDensity::DeriveSplitPiecesFromOriginal(const gml_CoedgeGI* reference,
                                                        const gml_CoedgeGI* const* pieces, int count) const {
    const dns_EdgeDensity* d = dns_GetDensity(reference);
    if (!d) return;
    for (int i = 0; i < count; ++i) {
        // The old density goes first, so that a piece does not keep it beside the new one. The
        // reference's density is read on each turn and must therefore not be one that a piece
        // carries.
        delete dns_GetDensity(pieces[i]);
        (new dns_EdgeDensity(pieces[i], d, true))->ApplyToEdge();
    }
    // A fixed seed is a total for the whole original edge, so the copies' counts have to add up to
    // it. A single piece has nobody to share with, and under another status the pieces keep the
    // counts their copies have.
    if (count != 1 && d->EDStatus() == SEED_FIXED) MatchPiecesToFixedSeed(reference, pieces, count);
}

// Puts the pieces in order along the original, beginning at the reference vertex, and returns a
// new list that the caller must delete. The first piece is matched through the originals of its
// vertices, the later ones through the vertices the pieces share with each other.
gml_CoedgeList* dns_ElementDensity::ChainPiecesFromRefVertex(const gml_CoedgeGI* original,
                                                             const gml_CoedgeGI* const* pieces, int count) const {
    const dns_EdgeDensity* d = dns_GetDensity(original);
    const gml_CoedgeGI* ref = d ? d->RefCoedge() : nullptr;
    // The reference vertex is the end where the reference coedge's parameter is lowest;
    // MatchPiecesToFixedSeed has to pick it the same way.
    const gml_VertexGI* refVertex = ref ? (ref->IncreasingParameter() ? ref->StartVertex() : ref->EndVertex()) : nullptr;
    if (!refVertex) Throw("dns_ElementDensity*** Ref vertex is null", __LINE__);
    struct Candidate {
        int piece;
        bool atStart;
    };
    std::vector<Candidate> candidates;
    for (int i = 0; i < count; ++i) {
        if (OriginalOf(pieces[i]->StartVertex()) == refVertex) candidates.push_back({i, true});
        if (OriginalOf(pieces[i]->EndVertex()) == refVertex) candidates.push_back({i, false});
    }
    if (candidates.empty()) Throw("dns_ElementDensity*** - data corruption detected", __LINE__);
    Candidate chosen = candidates.front();
    // On a closed edge the first and the last piece both touch the reference vertex. On an open
    // edge only one piece end can lie there, so a second candidate means bad data.
    if (candidates.size() > 1) {
        const bool closed = original->StartVertex() == original->EndVertex();
        if (!closed) Throw("dns_ElementDensity*** - data corruption detected", __LINE__);
        const Candidate second = candidates.back();
        auto param = [&](const Candidate& c) {
            const gml_CoedgeGI* piece = pieces[c.piece];
            // At the closing vertex itself the original's parameter could come out as either end
            // of its range, so the two are compared a little inside their pieces. On a range of 0
            // to 1, a piece near 0.0002 is taken before one near 0.9998.
            return ParamOnOriginal(original, piece, ParamInside(piece, c.atStart, kStep));
        };
        if (param(second) <= param(chosen)) chosen = second;
    }
    auto chain = std::make_unique<gml_CoedgeList>();
    std::vector<bool> taken(static_cast<std::size_t>(count), false);
    const gml_CoedgeGI* first = pieces[chosen.piece];
    chain->Append(*first);
    taken[static_cast<std::size_t>(chosen.piece)] = true;
    // The walk goes on from the end of the first piece that is away from the reference vertex.
    const gml_VertexGI* current = chosen.atStart ? first->EndVertex() : first->StartVertex();
    for (int placed = 1; placed < count; ++placed) {
        int next = -1;
        for (int i = 0; i < count && next < 0; ++i)
            if (!taken[static_cast<std::size_t>(i)] &&
                (pieces[i]->StartVertex() == current || pieces[i]->EndVertex() == current))
                next = i;
        // The pieces must form one unbroken run, since the shares are later measured from one
        // piece's far end to the next.
        if (next < 0) Throw("dns_ElementDensity*** Data corruption detected", __LINE__);
        taken[static_cast<std::size_t>(next)] = true;
        chain->Append(*pieces[next]);
        current = pieces[next]->StartVertex() == current ? pieces[next]->EndVertex() : pieces[next]->StartVertex();
    }
    return chain.release();
}

// Changes the pieces' counts one element at a time until their sum is the original's fixed count.
// Each round walks the chain, compares every piece's count with the part of the original's
// elements that falls on its stretch, and corrects the piece that is furthest off in the wanted
// direction.
void dns_ElementDensity::MatchPiecesToFixedSeed(const gml_CoedgeGI* original, const gml_CoedgeGI* const* pieces,
                                               int count) const {
    const dns_EdgeDensity* od = dns_GetDensity(original);
    if (!od) return;
    const int n0 = od->NumElem();
    gml_CoedgeList all;
    for (int i = 0; i < count; ++i) all.Append(*pieces[i]);
    // The sum does not depend on the order, so the unsorted list serves for counting and the chain
    // is built only when the counts differ.
    int n1 = dns_NumUserElemsInSide(&all);
    if (n0 == n1) return;
    const std::unique_ptr<gml_CoedgeList> chain(ChainPiecesFromRefVertex(original, pieces, count));
    const gml_CoedgeGI* ref = od->RefCoedge();
    const gml_VertexGI* refVertex = ref->IncreasingParameter() ? ref->StartVertex() : ref->EndVertex();
    const gml_CoedgeGI* head = chain->First()->Data();
    const gml_VertexGI* begin = nullptr;
    if (OriginalOf(head->StartVertex()) == refVertex) {
        begin = head->StartVertex();
    } else {
        if (!OriginalOf(head->StartVertex()) && OriginalOf(head->EndVertex()) != refVertex)
            Throw("dns_ElementDensity*** data corruption suspected", __LINE__);
        begin = head->EndVertex();
    }
    const bool closed = original->StartVertex() == original->EndVertex();
    while (n1 != n0) {
        const bool more = n1 < n0;
        dns_EdgeDensity* choice = nullptr;
        double best = 0.0;
        double before = 0.0;
        const gml_VertexGI* at = begin;
        for (const gml_CoedgeListNode* node = chain->First(); node; node = node->Next()) {
            const gml_CoedgeGI* piece = node->Data();
            // A piece's coedge may run either way along the chain; it runs forward when it starts
            // at the vertex reached so far.
            const bool forward = piece->StartVertex() == at;
            const gml_VertexGI* far = forward ? piece->EndVertex() : piece->StartVertex();
            gsl_Point range;
            piece->ParameterRange(range);
            double t = forward ? range.Y() : range.X();
            // The far end of the last piece is the closing vertex, whose parameter could come back
            // as the original's start; a point just inside the piece avoids that.
            if (closed) t = ParamInside(piece, !forward, kStep);
            const double value = od->NumElemsParam(ParamOnOriginal(original, piece, t));
            dns_EdgeDensity* d = dns_GetDensity(piece);
            // Positive when the piece has too few elements. With a fixed count of 10, shares of
            // 6.4 and 3.6 and counts of 6 and 3, the errors are 0.4 and 0.6, so the second piece
            // gets the missing element.
            const double error = (value - before) - (d ? d->NumElem() : 0);
            // The running value and vertex move on before the null test, so that a piece without a
            // density does not shift the shares of those after it.
            before = value;
            at = far;
            if (!d) continue;
            // While no error worth the name is held, the next piece is taken whatever its sign, so
            // a round finds a piece even when all the errors are near zero. A piece with one
            // element is never reduced.
            const bool replace = std::fabs(best) <= kEq || (more ? error > best : error < best);
            if (replace && (more || d->NumElem() > 1)) {
                choice = d;
                best = error;
            }
        }
        // Reached when every piece is down to one element: three pieces of an original fixed at 2
        // stay at 3 in total.
        if (!choice) break;
        choice->SetUserNumElem(choice->NumElem() + (more ? 1 : -1));
        n1 = dns_NumUserElemsInSide(&all);
    }
}

// --- hand-back to originals ------------------------------------------------------------------------------

void dns_ElementDensity::MoveEdgeSeedsToOriginalEdges(const gml_FaceGI* const* faces, int count) const {
    struct Group {
        const gml_CoedgeGI* original;
        std::vector<const gml_CoedgeGI*> members;
    };
    std::vector<Group> groups;
    std::vector<const gml_CoedgeGI*> seen;
    for (int i = 0; i < count; ++i) {
        int n = 0;
        const gml_CoedgeGI** edges = gml_GetFaceEdges(faces[i], n);
        for (int k = 0; k < n; ++k) {
            const gml_CoedgeGI* c = edges[k];
            const gml_CoedgeGI* original = OriginalCoedge(c);
            if (!original) continue;
            // An edge shared by two of the faces is handed back once.
            bool known = false;
            for (const gml_CoedgeGI* s : seen) known = known || s->SameEdge(c);
            if (known) continue;
            seen.push_back(c);
            Group* group = nullptr;
            // Pieces belong together when they lead to the same original coedge by pointer.
            for (Group& g : groups)
                if (g.original == original) group = &g;
            if (!group) {
                groups.push_back({original, {}});
                // Taken after the insertion, which may have moved the vector's elements.
                group = &groups.back();
            }
            group->members.push_back(c);
        }
        mem_Free(edges);
    }
    for (const Group& g : groups) {
        const gml_CoedgeGI* original = g.original;
        // An edge with one piece passes on only its count, not its seed positions, and an equal
        // count leaves the original's density untouched.
        if (g.members.size() == 1) {
            const dns_EdgeDensity* d = dns_GetDensity(g.members.front());
            if (!d) continue;
            const int n = d->IntproNumElem();
            if (dns_EdgeDensity* od = dns_GetDensity(original)) {
                if (od->IntproNumElem() != n) od->SetIntproNumElem(n);
            } else {
                (new dns_EdgeDensity(original, n))->ApplyToEdge();
            }
            continue;
        }
        const int m = static_cast<int>(g.members.size());
        const gml_CoedgeGI** ordered = gml_ReOrderCoedges(g.members.data(), m);
        std::vector<const gml_CoedgeGI*> chain(ordered, ordered + m);
        mem_Free(ordered);
        bool complete = true;
        int total = 0;
        for (const gml_CoedgeGI* c : chain) {
            const dns_EdgeDensity* d = dns_GetDensity(c);
            if (!d) complete = false;
            else total += d->IntproNumElem();
        }
        // One piece without a density would make the total too small, so the original is then left
        // as it is.
        if (!complete) continue;
        const gml_CoedgeGI* head = chain.front();
        const gml_VertexGI* s = nullptr;
        // Looks for the vertex of the first piece that lies on an end of the original, trying the
        // original's start before its end.
        for (const gml_VertexGI* end : {original->StartVertex(), original->EndVertex()}) {
            if (s) break;
            if (OriginalOf(head->StartVertex()) == end) s = head->StartVertex();
            else if (OriginalOf(head->EndVertex()) == end) s = head->EndVertex();
        }
        if (!s) Throw("dns_ElementDensity: failed to propagate seeds", __LINE__);
        // When the first piece's elements start at this outer vertex, the chain is read from head
        // to tail, otherwise from tail to head. The points then follow on from piece to piece,
        // provided that all the pieces' densities run the same way.
        const bool forward = &dns_GetDensity(head)->FirstElemVertex() == s;
        std::vector<double> points;
        points.reserve(static_cast<std::size_t>(3 * (total + 1)));
        for (int k = 0; k < m; ++k) {
            dns_EdgeDensity* d = dns_GetDensity(chain[static_cast<std::size_t>(forward ? k : m - 1 - k)]);
            const double* p = d->GetIntproSeedPosns();
            const int n = d->IntproNumElem();
            // The last point of a piece is the first of the next, so only the final piece gives
            // its last point. Pieces of 2 and 3 elements give 2 + 4 = 6 points, which is the total
            // of 5 elements plus one.
            const int upto = k == m - 1 ? n : n - 1;
            for (int j = 0; p && j <= upto; ++j) points.insert(points.end(), p + 3 * j, p + 3 * j + 3);
        }
        // A piece without seed positions adds no points, and the incomplete list is then dropped
        // rather than stored.
        if (static_cast<int>(points.size()) != 3 * (total + 1)) continue;
        if (dns_EdgeDensity* od = dns_GetDensity(original)) {
            od->SetIntproSeedPosns(points.data(), total);
        } else {
            // Held by the pointer until it is attached, so that an exception on the way does not
            // leak it.
            auto nd = std::make_unique<dns_EdgeDensity>(original, total);
            nd->SetIntproSeedPosns(points.data(), total);
            nd->ApplyToEdge();
            nd.release();   // the original's attribute chain owns it now
        }
    }
}
