#include "aci/impl/aci_caxFaceOrient.h"

#include <functional>
#include <queue>
#include <unordered_map>
#include <vector>

#include "aci/impl/aci_Coedge.h"
#include "aci/impl/aci_Face.h"
#include "aci/impl/aci_FaceDistance.h"
#include "aci/impl/aci_caxGuard.h"
#include "kernel/entity_list.h"
#include "kernel/occ/occ_query.h"
#include "kernel/topology.h"

namespace {

const char* const kNonManifoldText =
    "Repair face normals only works for\nmanifold solid and shell parts.\n\nNo face normals were flipped.";

// Whether the two coedges of one edge run the same way along it (consistently oriented faces
// never do). They do when they start at the same vertex; on a closed edge, whose one vertex
// both start at, their senses on the edge decide.
bool RunSameWay(const COEDGE* c, const COEDGE* p) {
    if (c->start() != p->start()) return false;
    const EDGE* edge = c->edge();
    if (edge && edge == p->edge() && edge->start() == edge->end()) return c->sense() == p->sense();
    return true;
}

// Orientation marks of the listed faces: 1 keep, -1 reverse, 0 not yet decided.
class NormalAligner {
public:
    NormalAligner(ENTITY* const* faces, int n, bool searchRing)
        : m_faces(faces), m_n(n), m_searchRing(searchRing), m_mark(n, 0), m_visited(n, 0) {
        m_index.reserve(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) m_index.emplace(faces[i], i);   // the first occurrence counts
    }

    // False when an edge of three or more faces was met (the error text is then stored).
    bool Run() {
        SetMark(0, 1);
        if (m_n == 1) return true;
        int current = 0;
        for (int step = 0; step < m_n && current >= 0; ++step) {
            if (!Visit(current)) return false;
            current = NextFace();
        }
        return true;
    }

    // The faces whose final mark is -1, in list order: the smaller group (every face when none
    // needs reversing).
    std::vector<ENTITY*> Reversed() const {
        const bool negate = m_negatives > m_n / 2 || m_negatives == 0;
        std::vector<ENTITY*> out;
        for (int i = 0; i < m_n; ++i)
            if ((negate ? -m_mark[i] : m_mark[i]) == -1) out.push_back(m_faces[i]);
        return out;
    }

private:
    int IndexOf(const FACE* face) const {
        const auto it = m_index.find(face);
        return it == m_index.end() ? -1 : it->second;
    }

    void SetMark(int i, int mark) {
        m_mark[i] = mark;
        if (mark < 0) ++m_negatives;
        m_pending.push(i);
    }

    bool Visit(int current) {
        m_visited[current] = 1;
        ENTITY_LIST coedges;
        aci_Face::GetCoedges(static_cast<FACE*>(m_faces[current]), coedges);
        bool manifold = true;
        for (ENTITY* e : coedges) {
            COEDGE* c = static_cast<COEDGE*>(e);
            COEDGE* p = aci_Coedge::GetNextOnEdge(c);
            if (!p) continue;
            int neighbour = -1;
            if (m_searchRing) {
                // The first coedge of the ring, from p on, whose face is listed.
                int guard = 0;
                while (p && p != c && (neighbour = IndexOf(aci_Coedge::GetFace(p))) < 0 && ++guard < 100000)
                    p = aci_Coedge::GetNextOnEdge(p);
                if (neighbour < 0) continue;
            } else {
                neighbour = IndexOf(aci_Coedge::GetFace(p));
                if (aci_Coedge::GetNextOnEdge(p) != c) {
                    aci_StoreErrorMessage(kNonManifoldText);
                    manifold = false;
                }
            }
            if (neighbour >= 0 && m_mark[neighbour] == 0)
                SetMark(neighbour, RunSameWay(c, p) ? -m_mark[current] : m_mark[current]);
            if (!manifold) return false;
        }
        return true;
    }

    // The lowest marked face not yet visited; else the lowest undecided face, which starts a new
    // group; -1 when every face is done.
    int NextFace() {
        while (!m_pending.empty()) {
            const int i = m_pending.top();
            m_pending.pop();
            if (!m_visited[i]) return i;
        }
        while (m_firstUndecided < m_n && m_mark[m_firstUndecided] != 0) ++m_firstUndecided;
        if (m_firstUndecided >= m_n) return -1;
        const int start = m_firstUndecided;
        SetMark(start, m_negatives > m_n / 2 ? -1 : 1);
        m_pending.pop();   // it is the current face now
        return start;
    }

    ENTITY* const* m_faces;
    int m_n;
    bool m_searchRing;
    std::vector<int> m_mark;
    std::vector<char> m_visited;
    int m_negatives = 0;
    int m_firstUndecided = 0;
    std::unordered_map<const ENTITY*, int> m_index;
    std::priority_queue<int, std::vector<int>, std::greater<int>> m_pending;
};

FACE* FaceOf(cax_FACE* h) { return h ? Acis(h) : nullptr; }

}  // namespace

int cax_Face_AreNormalsAligned(cax_ENTITY_LIST* faces, cax_ENTITY_LIST* out, int searchPartnerRing) {
    return aci_CaxF([&] {
        const int n = faces && faces->items ? faces->count : 0;
        std::vector<ENTITY*> reversed;
        if (n > 0) {
            NormalAligner aligner(faces->items, n, searchPartnerRing != 0);
            if (!aligner.Run()) return 1;
            reversed = aligner.Reversed();
        }
        if (out) {
            *out = cax_CreateEntityList(static_cast<int>(reversed.size()));
            for (std::size_t i = 0; i < reversed.size(); ++i) out->items[i] = reversed[i];
        }
        return 0;
    });
}

bool aci_FaceClearanceByDistance(int kindA, int kindB) {
    if (kindB == 4) return true;
    return kindA >= 1 && kindA <= 4 && kindB >= 1 && kindB <= 3;
}

int cax_Face_Clearance(cax_FACE* a, cax_FACE* b, double clearance, double resolution, cax_Point* onA, cax_Point* onB,
                       double* distance) {
    return aci_CaxF([&] {
        FACE* fa = FaceOf(a);
        FACE* fb = FaceOf(b);
        SPAposition pa, pb;
        double scratch = 0.0;
        double& d = distance ? *distance : scratch;
        outcome r;
        if (aci_FaceClearanceByDistance(aci_Face::GetSurfaceType(fa), aci_Face::GetSurfaceType(fb))) {
            r = api_entity_entity_distance(fa, fb, pa, pb, d);
        } else {
            logical tooClose = FALSE;
            r = api_check_face_clearance(fa, fb, clearance, resolution, pa, pb, d, tooClose);
        }
        if (!r.ok()) return 1;
        if (onA) *onA = cax_Point{pa.x(), pa.y(), pa.z()};
        if (onB) *onB = cax_Point{pb.x(), pb.y(), pb.z()};
        return 0;
    });
}

int cax_Face_Clash(cax_FACE* a, cax_FACE* b, int* out) {
    if (out) *out = 0;
    return aci_CaxF([&] {
        int code = 0;
        if (!api_clash_faces(FaceOf(a), FaceOf(b), code).ok()) return 1;
        if (out) *out = code;
        return 0;
    });
}

int cax_Face_DistanceUpToFace(cax_ENTITY* face, cax_Point* planePoint, cax_Vector* planeNormal, cax_Vector* direction,
                              cax_ENTITY* target, cax_Transform* transform, double step, double* distance) {
    return aci_CaxF([&] {
        if (!face || !planePoint || !planeNormal || !direction || !target || !transform || !distance) return 1;
        const bool lowered =
            aci_FaceDistanceUpToFace(static_cast<FACE*>(Acis(face)), *planeNormal, *planePoint, *direction,
                                     static_cast<FACE*>(Acis(target)), *transform, step, distance);
        return lowered ? 0 : 1;
    });
}

int cax_Face_CopyFace(cax_FACE* face, cax_FACE* out) {
    return aci_CaxF([&] {
        FACE* f = FaceOf(face);
        BODY* body = f ? aci_Face::CopyToBody(f) : nullptr;
        if (!body) return 1;
        LUMP* lump = body->lump();
        SHELL* shell = lump ? lump->shell() : nullptr;
        if (out) *out = CaxFace(shell ? shell->face() : nullptr);
        return 0;
    });
}
