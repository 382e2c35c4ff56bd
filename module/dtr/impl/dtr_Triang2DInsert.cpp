// Point insertion and Delaunay restoration of dtr_Triang2D.
#include <algorithm>

#include "dtr/impl/dtr_DelEdge.h"
#include "dtr/impl/dtr_DelPoint.h"
#include "dtr/impl/dtr_DelTri.h"
#include "dtr/impl/dtr_ExactPredicates.h"
#include "dtr/impl/dtr_PointGenerator.h"
#include "dtr/impl/dtr_Triang2D.h"

// Returns 1 for a positive orientation, 0 for a negative one and 2 for collinear points. The
// separate 2 lets LocatePoint accept a point on a side, since it leaves a triangle only on 0.
int dtr_Triang2D::Orient(const dtr_DelPoint* p, const dtr_DelPoint* q, const dtr_DelPoint* r) {
    const int s = dtr_ExactPredicates::Orient(p->x(true), p->y(true), q->x(true), q->y(true),
                                              r->x(true), r->y(true));
    return s > 0 ? 1 : (s < 0 ? 0 : 2);
}

// The test is strict, so four points on one circle count as Delaunay already. Otherwise the two
// diagonals of such a quadrilateral could replace each other endlessly.
bool dtr_Triang2D::InCircle(const dtr_DelPoint* a, const dtr_DelPoint* b, const dtr_DelPoint* c,
                            const dtr_DelPoint* d) {
    return dtr_ExactPredicates::InCircle(a->x(true), a->y(true), b->x(true), b->y(true),
                                         c->x(true), c->y(true), d->x(true), d->y(true)) > 0;
}

// Edge i lies opposite corner i, an order the other methods depend on. The triangle carries index
// 0, so it has to be stored in slot 0 of m_tris.
dtr_DelTri* dtr_Triang2D::MakeSuperTriangle() {
    dtr_DelPoint* p0 = m_generator->GetDPoint(0);
    dtr_DelPoint* p1 = m_generator->GetDPoint(1);
    dtr_DelPoint* p2 = m_generator->GetDPoint(2);
    auto* e0 = new dtr_DelEdge(p1, p2);
    auto* e1 = new dtr_DelEdge(p2, p0);
    auto* e2 = new dtr_DelEdge(p0, p1);
    e0->radial_attach(e2);  // around p1
    e1->radial_attach(e0);  // around p2
    e2->radial_attach(e1);  // around p0
    auto* t = new dtr_DelTri(p0, p1, p2, e0, e1, e2, 0);
    e0->set_adj_tri(0, t);
    e1->set_adj_tri(0, t);
    e2->set_adj_tri(0, t);
    return t;
}

// Walks from triangle to triangle, crossing the first side that has p on its outer side. Neighbour
// i lies opposite corner i, so side c0-c1 leads to neighbour 2. Null means the walk left the
// triangulation or ran out of steps.
dtr_DelTri* dtr_Triang2D::LocatePoint(const dtr_DelPoint* p, dtr_DelTri* start, int& steps) const {
    const int n = NumOfDPoints();
    dtr_DelTri* t = start;
    if (t == nullptr) {
        if (m_tris.empty()) return nullptr;
        t = m_tris.back();
    }
    for (;;) {
        // steps belongs to the caller and keeps counting across calls unless reset. With 10 points
        // the limit is 41, so a walk starting at 0 examines at most 42 triangles.
        if (steps > 4 * n + 1) return nullptr;
        ++steps;
        dtr_DelPoint* c0 = t->GetDPoint(0);
        dtr_DelPoint* c1 = t->GetDPoint(1);
        dtr_DelPoint* c2 = t->GetDPoint(2);
        dtr_DelTri* next = nullptr;
        if (Orient(c0, c1, p) == 0)
            next = t->GetNgbrTri(2);
        else if (Orient(c1, c2, p) == 0)
            next = t->GetNgbrTri(0);
        else if (Orient(c2, c0, p) == 0)
            next = t->GetNgbrTri(1);
        else
            return t;
        if (next == nullptr) return nullptr;
        t = next;
    }
}

bool dtr_Triang2D::InsertPoint(dtr_DelPoint* p, dtr_DelTri* start) {
    int steps = 0;
    dtr_DelTri* t = LocatePoint(p, start != nullptr ? start : m_hint, steps);
    // A failed walk from the hint gets a second try from the last triangle with a fresh step
    // count. A start given by the caller is not retried.
    if (t == nullptr && start == nullptr && m_hint != nullptr) {
        steps = 0;
        t = LocatePoint(p, nullptr, steps);
    }
    if (t == nullptr) return false;

    // Corners, edges and neighbours are copied out because t is deleted before the method ends.
    dtr_DelPoint* c[3] = {t->GetDPoint(0), t->GetDPoint(1), t->GetDPoint(2)};
    // A point on a corner would make zero-length edges: refuse it, nothing changes.
    for (dtr_DelPoint* corner : c)
        if (corner->x(true) == p->x(true) && corner->y(true) == p->y(true)) return false;
    dtr_DelEdge* e[3] = {t->GetDelEdge(0), t->GetDelEdge(1), t->GetDelEdge(2)};
    dtr_DelTri* m[3] = {t->GetNgbrTri(0), t->GetNgbrTri(1), t->GetNgbrTri(2)};

    auto* a = new dtr_DelEdge(p, c[0]);
    e[2]->radial_attach(a);
    auto* b = new dtr_DelEdge(a, p, e[2], c[1], false);
    auto* cc = new dtr_DelEdge(b, p, e[0], c[2], false);

    const int index = t->GetIndex();
    // p is corner 0 of all three triangles, so edge 0 and neighbour 0 lie opposite p, as
    // FlipIfNeeded requires. A takes over t's slot and the others are appended: with 7 triangles
    // and t at 2, the indices are 2, 7 and 8. If p lies on a side of t, one of the three is flat;
    // p is then strictly inside the circle of the neighbour across that side, and the flip removes
    // it.
    auto* A = new dtr_DelTri(p, c[1], c[2], e[0], cc, b, index);
    auto* B = new dtr_DelTri(p, c[2], c[0], e[1], a, cc, static_cast<int>(m_tris.size()));
    m_tris.push_back(B);
    auto* C = new dtr_DelTri(p, c[0], c[1], e[2], b, a, static_cast<int>(m_tris.size()));
    m_tris.push_back(C);
    dtr_DelTri* made[3] = {A, B, C};
    for (int i = 0; i < 3; ++i) {
        if (m[i] != nullptr) {
            for (int k = 0; k < 3; ++k)
                if (m[i]->GetNgbrTri(k) == t) m[i]->SetNgbrTri(k, made[i]);
            made[i]->SetNgbrTri(0, m[i]);
        }
        if (e[i]->AdjTri(0) == t)
            e[i]->set_adj_tri(0, made[i]);
        else
            e[i]->set_adj_tri(1, made[i]);
    }
    a->attach_adj_tri(B);
    a->attach_adj_tri(C);
    b->attach_adj_tri(A);
    b->attach_adj_tri(C);
    cc->attach_adj_tri(A);
    cc->attach_adj_tri(B);
    A->SetNgbrTri(1, B);
    A->SetNgbrTri(2, C);
    B->SetNgbrTri(1, C);
    B->SetNgbrTri(2, A);
    C->SetNgbrTri(1, A);
    C->SetNgbrTri(2, B);
    m_tris[static_cast<std::size_t>(index)] = A;
    // The hint must not outlive the triangle it points to, as the next walk would start from it.
    if (m_hint == t) m_hint = nullptr;
    delete t;
    RestoreDelaunay(A, B, C);
    // The next walk starts beside this point: insertion orders are spatially coherent.
    dtr_DelEdge* entry = p->GetDelEdge();
    // Flips may have deleted A, B and C, so the hint is taken from an edge at p instead.
    m_hint = entry != nullptr ? (entry->AdjTri(0) != nullptr ? entry->AdjTri(0) : entry->AdjTri(1))
                              : nullptr;
    return true;
}

// Works through a list that FlipIfNeeded extends while it is read. m_dead runs parallel to m_work
// and marks entries whose triangle has been deleted; these must not be dereferenced.
void dtr_Triang2D::RestoreDelaunay(dtr_DelTri* a, dtr_DelTri* b, dtr_DelTri* c) {
    const std::size_t limit = static_cast<std::size_t>(std::max(0, 2 * NumOfDPoints() - 2));
    m_work.clear();
    m_dead.clear();
    m_work.push_back(a);
    m_work.push_back(b);
    m_work.push_back(c);
    m_dead.assign(3, 0);
    for (std::size_t i = 0; i < m_work.size(); ++i) {
        // Bounds the flips: 10 points allow 18 entries, counting the first three and two more for
        // each flip. The lists are emptied before Fail so that no pointers to deleted triangles
        // stay in the members.
        if (m_work.size() > limit) {
            m_work.clear();
            m_dead.clear();
            Fail("dtr_Triang2D*** ARRAY BOUND EXCEEDED", __LINE__);
        }
        if (m_dead[i] == 0) FlipIfNeeded(m_work[i]);
    }
    m_work.clear();
    m_dead.clear();
}

// Tests the side opposite p, which must be corner 0 of t. If p lies inside the circle of the
// neighbour n, the shared side c1-c2 is replaced by p-q, where q is n's third corner: (p, c1, c2)
// and n become (p, c1, q) and (p, q, c2).
void dtr_Triang2D::FlipIfNeeded(dtr_DelTri* t) {
    dtr_DelTri* n = t->GetNgbrTri(0);
    if (n == nullptr) return;
    dtr_DelPoint* p = t->GetDPoint(0);
    if (!InCircle(n->GetDPoint(0), n->GetDPoint(1), n->GetDPoint(2), p)) return;

    dtr_DelPoint* c1 = t->GetDPoint(1);
    dtr_DelPoint* c2 = t->GetDPoint(2);
    dtr_DelEdge* e0 = t->GetDelEdge(0);
    dtr_DelEdge* e1 = t->GetDelEdge(1);
    dtr_DelEdge* e2 = t->GetDelEdge(2);
    // Finds n's other two sides by turning about their common points: f joins c1 and q, g joins q
    // and c2. This needs e0 still linked, so it comes before the delete.
    dtr_DelEdge* f = e0->prev_around_pt(c1);
    dtr_DelPoint* q = f->other_end(c1);
    dtr_DelEdge* g = f->prev_around_pt(q);
    dtr_DelTri* acrossF = f->AdjTri(0) == n ? f->AdjTri(1) : f->AdjTri(0);
    dtr_DelTri* acrossG = g->AdjTri(0) == n ? g->AdjTri(1) : g->AdjTri(0);
    dtr_DelTri* outer1 = t->GetNgbrTri(1);
    dtr_DelTri* outer2 = t->GetNgbrTri(2);
    const auto backSlot = [&](dtr_DelTri* o) {
        if (o == nullptr) return -1;
        for (int k = 0; k < 3; ++k)
            if (o->GetNgbrTri(k) == t || o->GetNgbrTri(k) == n) return k;
        return -1;
    };
    // The slots are looked up now because backSlot compares with t and n, whose places in the
    // neighbours are refilled after both are gone. It gives -1 where there is no neighbour.
    const int slotF = backSlot(acrossF);
    const int slotG = backSlot(acrossG);
    const int slot1 = backSlot(outer1);
    const int slot2 = backSlot(outer2);

    const int ti = t->GetIndex();
    const int ni = n->GetIndex();
    // Retires queued entries for t and n while both can still be read. Dead entries are skipped
    // before GetIndex because their triangles are already deleted, and the new triangles reuse the
    // same two indices, so the match must come before they are queued.
    for (std::size_t k = 0; k < m_work.size(); ++k) {
        if (m_dead[k] != 0) continue;
        const int idx = m_work[k]->GetIndex();
        if (idx == ti || idx == ni) m_dead[k] = 1;
    }
    delete e0;
    auto* pq = new dtr_DelEdge(e2, p, f, q, false);
    if (m_hint == t || m_hint == n) m_hint = nullptr;
    const void* oldT = t;
    const void* oldN = n;
    delete t;
    delete n;
    // p stays corner 0 in both new triangles, so their sides opposite p are f and g, the ones to
    // be tested next.
    auto* t1 = new dtr_DelTri(p, c1, q, f, pq, e2, ti);
    auto* t2 = new dtr_DelTri(p, q, c2, g, e1, pq, ni);
    m_tris[static_cast<std::size_t>(ti)] = t1;
    m_tris[static_cast<std::size_t>(ni)] = t2;
    t1->SetNgbrTri(0, acrossF);
    t1->SetNgbrTri(1, t2);
    t1->SetNgbrTri(2, outer2);
    t2->SetNgbrTri(0, acrossG);
    t2->SetNgbrTri(1, outer1);
    t2->SetNgbrTri(2, t1);
    pq->attach_adj_tri(t1);
    pq->attach_adj_tri(t2);
    // In each outer edge, the slot that held T or N (compared by address only) gets its successor.
    const auto replace = [oldT, oldN](dtr_DelEdge* e, dtr_DelTri* outer, dtr_DelTri* inner) {
        const void* s0 = e->AdjTri(0);
        // The last condition identifies the slot by elimination: if slot 1 holds the outer
        // triangle, slot 0 must be the inner one. On a side with no outer triangle, a null in slot
        // 0 equals outer, so slot 1 is replaced.
        if (s0 == oldT || s0 == oldN || (s0 != outer && e->AdjTri(1) == outer))
            e->set_adj_tri(0, inner);
        else
            e->set_adj_tri(1, inner);
    };
    replace(e1, outer1, t2);
    replace(e2, outer2, t1);
    replace(f, acrossF, t1);
    replace(g, acrossG, t2);
    if (acrossF != nullptr && slotF >= 0) acrossF->SetNgbrTri(slotF, t1);
    if (acrossG != nullptr && slotG >= 0) acrossG->SetNgbrTri(slotG, t2);
    if (outer1 != nullptr && slot1 >= 0) outer1->SetNgbrTri(slot1, t2);
    if (outer2 != nullptr && slot2 >= 0) outer2->SetNgbrTri(slot2, t1);
    // Both lists grow together to keep their positions matched; RestoreDelaunay reaches the new
    // entries later in the same loop.
    m_work.push_back(t1);
    m_dead.push_back(0);
    m_work.push_back(t2);
    m_dead.push_back(0);
}
