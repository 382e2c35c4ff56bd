#include "aci/impl/aci_SweepMarks.h"

#include <vector>

#include "aci/impl/aci_AttribCleanup.h"
#include "aci/impl/aci_BodyWalk.h"
#include "aci/impl/aci_BoolMark.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_GeometricModel.h"
#include "aci/impl/aci_InterfaceState.h"
#include "kernel/entity_list.h"
#include "kernel/geom/spa_values.h"
#include "kernel/topology.h"

namespace {

constexpr int kLimitKind = 7;
constexpr int kPositionKind = 8;
constexpr int kProfileKind = 12;

aci_BoolMark* NewMark(ENTITY* owner, int kind) { return new aci_BoolMark(owner, 0, 0, kind); }

void NewPositionedMark(ENTITY* owner, const VERTEX* at) {
    aci_BoolMark* mark = NewMark(owner, kPositionKind);
    if (at) mark->SetPosition(at->position());
}

bool StartsAt(const COEDGE* coedge, const SPAposition& p) {
    const VERTEX* v = coedge ? coedge->start() : nullptr;
    return v && (v->position() - p).len() < SPAresabs;
}

bool FaceHasCoedgeAt(const FACE* face, const SPAposition& p) {
    for (COEDGE* c : aci_FaceLoopCoedges(face))
        if (StartsAt(c, p)) return true;
    return false;
}

// The coedge n steps ahead in its ring (null when a link is missing).
COEDGE* Ahead(COEDGE* c, int n) {
    for (int i = 0; i < n && c; ++i) c = c->next();
    return c;
}

// The one coedge of a loop of one coedge; null otherwise.
COEDGE* SoleCoedge(const LOOP* loop) {
    COEDGE* c = loop ? loop->start() : nullptr;
    return c && c->next() == c ? c : nullptr;
}

// The coedge across the side face from c: the next-but-one coedge of a four-sided loop; on a
// side face bounded by two loops of one coedge each (a closed profile edge swept into a tube,
// which has no seam edge), the coedge of the other loop.
COEDGE* Across(COEDGE* c) {
    if (!c) return nullptr;
    LOOP* own = c->loop();
    FACE* side = own ? own->face() : nullptr;
    if (side && SoleCoedge(own)) {
        LOOP* first = side->loop();
        LOOP* second = first ? first->next() : nullptr;
        if (second && !second->next() && SoleCoedge(first) && SoleCoedge(second))
            return first == own ? SoleCoedge(second) : SoleCoedge(first);
    }
    return Ahead(c, 2);
}

// Every coedge of the face has a partner with a coedge across its side face.
bool CanMarkBottom(const FACE* face) {
    for (COEDGE* c : aci_FaceLoopCoedges(face))
        if (!c->partner() || !Across(c->partner())) return false;
    return true;
}

bool MarkBottom(FACE* face) {
    if (!CanMarkBottom(face)) return false;
    aci_MarkBottomFaceEdges(face);
    aci_DebugPrint("Bottom found");
    return true;
}

// A side face of the sweep: four-sided, or a tube's side face between two loops of one coedge.
bool IsSideFace(COEDGE* side) {
    if (!side || !side->loop()) return false;
    const bool fourSided =
        Ahead(side, 4) == side && Ahead(side, 3) != side && Ahead(side, 2) != side && Ahead(side, 1) != side;
    if (fourSided) return true;
    FACE* face = SoleCoedge(side->loop()) ? side->loop()->face() : nullptr;
    LOOP* first = face ? face->loop() : nullptr;
    LOOP* second = first ? first->next() : nullptr;
    return second && !second->next() && SoleCoedge(first) && SoleCoedge(second);
}

// The face at the other end of the sweep from the face: the strip of side faces next to the
// first coedge of its first loop is walked across, one row of side faces for each edge of the
// path. The walk stops at a face that is no side face (the other end of a profile that is not
// four-sided); a four-sided end is crossed too, and the walk comes back round to the face: the
// other end is then the middle of the round.
FACE* FaceAcrossSide(const FACE* face) {
    COEDGE* first = face->loop() ? face->loop()->start() : nullptr;
    COEDGE* side = first ? first->partner() : nullptr;
    if (!side || !IsSideFace(side)) return nullptr;
    std::vector<FACE*> round{const_cast<FACE*>(face)};
    constexpr std::size_t kMostRows = 100000;
    while (side && side->loop() && round.size() < kMostRows) {
        FACE* at = side->loop()->face();
        if (at == face) break;
        round.push_back(at);
        if (!IsSideFace(side)) return round.size() > 2 ? at : nullptr;
        COEDGE* across = Across(side);
        side = across && across != side ? across->partner() : nullptr;
    }
    if (!side || side->loop()->face() != face || round.size() % 2 != 0 || round.size() < 4) return nullptr;
    return round[round.size() / 2];
}

bool NotFound() {
    aci_DebugPrint("Bottom NOT found");
    return false;
}

}  // namespace

const outcome& aci_MarkSweepProfile(outcome& result, BODY* profile, bool positions) {
    result = aci_InModifyBracket([&](outcome&) {
        if (!profile) aci_RaiseApiError();
        ENTITY_LIST wireCoedges;
        aci_GetWireCoedges(profile, wireCoedges);
        for (ENTITY* e : wireCoedges) {
            COEDGE* c = static_cast<COEDGE*>(e);
            NewMark(c->edge(), kProfileKind);
            if (positions) NewPositionedMark(c, c->start());
        }
        for (FACE* face : aci_BodyFaces(profile)) {
            if (!aci_HasBoolMark(face, kProfileKind)) NewMark(face, kProfileKind);
            if (positions) {
                COEDGE* first = face->loop() ? face->loop()->start() : nullptr;
                NewPositionedMark(face, first ? first->start() : nullptr);
            }
            for (COEDGE* c : aci_FaceLoopCoedges(face))
                if (c->edge() && !aci_HasBoolMark(c->edge(), kProfileKind)) NewMark(c->edge(), kProfileKind);
        }
    });
    return result;
}

void aci_MarkBottomFaceEdges(FACE* face) {
    if (!face) return;
    for (COEDGE* c : aci_FaceLoopCoedges(face)) {
        COEDGE* partner = c->partner();
        if (!partner) continue;
        NewMark(partner, kPositionKind);
        if (COEDGE* far = Across(partner)) NewMark(far, kLimitKind);
    }
}

bool aci_FindBottomFace(LUMP* lump) {
    if (!lump) return NotFound();
    std::vector<std::pair<aci_BoolMark*, FACE*>> marked;
    for (SHELL* shell = lump->shell(); shell; shell = shell->next())
        for (FACE* face = shell->first_face(); face; face = face->next_face())
            if (aci_BoolMark* mark = aci_FindBoolMark(face, kPositionKind)) marked.emplace_back(mark, face);
    if (marked.empty() || marked.size() > 2) return NotFound();
    const SPAposition p = marked.front().first->Position();

    bool matched = false;
    for (auto& [mark, face] : marked)
        if (FaceHasCoedgeAt(face, p) && MarkBottom(face)) matched = true;
    if (matched) {
        for (auto& [mark, face] : marked) {
            mark->unhook();
            mark->lose();
        }
        return true;
    }
    if (marked.size() == 1) {
        FACE* candidate = FaceAcrossSide(marked.front().second);
        if (candidate && FaceHasCoedgeAt(candidate, p) && CanMarkBottom(candidate)) {
            marked.front().first->move(candidate);
            return MarkBottom(candidate);
        }
    }
    return NotFound();
}

bool aci_FindBottomFaces(BODY* body) {
    for (LUMP* lump = body ? body->lump() : nullptr; lump; lump = lump->next())
        if (!aci_FindBottomFace(lump)) return false;
    return true;
}

bool aci_MarkLimitEdges(BODY* body) {
    const bool found = aci_FindBottomFaces(body);
    if (found || !body) return found;
    for (FACE* face : aci_BodyFaces(body))
        for (LOOP* loop = face->loop(); loop; loop = loop->next()) {
            COEDGE* first = loop->start();
            COEDGE* c = first;
            do {
                if (aci_HasBoolMark(c, kPositionKind)) {
                    if (Ahead(c, 3) != c)
                        if (COEDGE* target = Ahead(c, 2)) NewMark(target, kLimitKind);
                    break;
                }
                c = c->next();
            } while (c && c != first);
        }
    return found;
}
