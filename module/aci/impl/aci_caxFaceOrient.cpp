#include "aci/impl/aci_caxFaceOrient.h"

#include <cstdint>
#include <functional>
#include <queue>
#include <vector>

#include "aci/impl/aci_Coedge.h"
#include "aci/impl/aci_Face.h"
#include "aci/impl/aci_FaceDistance.h"
#include "aci/impl/aci_caxGuard.h"
#include "kernel/entity_list.h"
#include "kernel/query/query_api.h"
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
        std::size_t size = 16;
        while (size < 2 * static_cast<std::size_t>(n)) size *= 2;
        m_slots.assign(size, Slot{nullptr, -1});
        for (int i = 0; i < n; ++i) Insert(faces[i], i);   // the first occurrence counts
    }

    // False when an edge of three or more faces was met (the error text is then stored).
    bool Run() {
        SetMark(0, 1);
        if (m_n == 1) return true;
        if (!Gather()) return false;
        int current = 0;
        for (int step = 0; step < m_n && current >= 0; ++step) {
            Visit(current);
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
    // Index of the faces by an open-addressing table (one probe run in one block of memory).
    struct Slot {
        const ENTITY* key;
        int index;
    };
    std::size_t Home(const ENTITY* e) const {
        std::uint64_t x = reinterpret_cast<std::uintptr_t>(e);
        x ^= x >> 33;
        x *= 0xff51afd7ed558ccdULL;
        x ^= x >> 33;
        return static_cast<std::size_t>(x) & (m_slots.size() - 1);
    }
    void Insert(const ENTITY* e, int index) {
        if (!e) return;
        for (std::size_t i = Home(e);; i = (i + 1) & (m_slots.size() - 1)) {
            if (m_slots[i].key == e) return;
            if (!m_slots[i].key) {
                m_slots[i] = Slot{e, index};
                return;
            }
        }
    }
    int IndexOf(const FACE* face) const {
        if (!face) return -1;
        for (std::size_t i = Home(face);; i = (i + 1) & (m_slots.size() - 1)) {
            if (m_slots[i].key == face) return m_slots[i].index;
            if (!m_slots[i].key) return -1;
        }
    }

    // One neighbour across an edge: its index and whether the two faces run the same way along
    // the edge (then the neighbour's orientation is the opposite of the face's).
    struct Link {
        int neighbour;
        bool sameWay;
    };

    // The neighbours of every face, in list order and, per face, in the order of its curve-bearing
    // coedges (loop by loop from each loop's first coedge). The neighbours depend on the topology
    // and the list only, so the marks can then spread over these compact arrays; the faces'
    // entities are requested from memory a few faces ahead. False at the first edge of three or
    // more faces (without the ring search): every face is visited in the end, so such an edge
    // ends the search whichever face meets it first.
    bool Gather() {
        m_first.assign(static_cast<std::size_t>(m_n) + 1, 0);
        m_links.clear();
        m_links.reserve(static_cast<std::size_t>(m_n) * 4);
        for (int i = 0; i < m_n; ++i) {
            if (i + 16 < m_n) __builtin_prefetch(m_faces[i + 16]);
            if (i + 8 < m_n)
                if (const FACE* ahead = static_cast<const FACE*>(m_faces[i + 8])) __builtin_prefetch(ahead->loop());
            if (i + 4 < m_n)
                if (const FACE* ahead = static_cast<const FACE*>(m_faces[i + 4]))
                    if (const LOOP* l = ahead->loop()) __builtin_prefetch(l->start());
            m_first[i] = static_cast<int>(m_links.size());
            if (!GatherFace(static_cast<const FACE*>(m_faces[i]))) return false;
        }
        m_first[m_n] = static_cast<int>(m_links.size());
        return true;
    }

    bool GatherFace(const FACE* face) {
        for (LOOP* loop = face ? face->loop() : nullptr; loop; loop = loop->next()) {
            COEDGE* first = loop->start();
            for (COEDGE* c = first; c;) {
                if (!GatherCoedge(c)) return false;
                c = c->next();
                if (c == first) break;
            }
        }
        return true;
    }

    bool GatherCoedge(COEDGE* c) {
        if (!c->edge() || !c->edge()->geometry()) return true;   // curve-bearing coedges only
        COEDGE* p = aci_Coedge::GetNextOnEdge(c);
        if (!p) return true;
        int neighbour = -1;
        if (m_searchRing) {
            // The first coedge of the ring, from p on, whose face is listed.
            int guard = 0;
            while (p && p != c && (neighbour = IndexOf(aci_Coedge::GetFace(p))) < 0 && ++guard < 100000)
                p = aci_Coedge::GetNextOnEdge(p);
        } else {
            neighbour = IndexOf(aci_Coedge::GetFace(p));
            if (aci_Coedge::GetNextOnEdge(p) != c) {
                aci_StoreErrorMessage(kNonManifoldText);
                return false;
            }
        }
        if (neighbour >= 0) m_links.push_back(Link{neighbour, RunSameWay(c, p)});
        return true;
    }

    void SetMark(int i, int mark) {
        m_mark[i] = mark;
        if (mark < 0) ++m_negatives;
        m_pending.push(i);
    }

    // An undecided neighbour takes the face's mark, or its opposite where both run the same way.
    void Visit(int current) {
        m_visited[current] = 1;
        for (int k = m_first[current]; k < m_first[current + 1]; ++k) {
            const Link& link = m_links[k];
            if (m_mark[link.neighbour] == 0)
                SetMark(link.neighbour, link.sameWay ? -m_mark[current] : m_mark[current]);
        }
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
    std::vector<Slot> m_slots;
    std::vector<int> m_first;   // the links of face i are m_links[m_first[i] .. m_first[i + 1])
    std::vector<Link> m_links;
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
