#pragma once
// The walk from an element to the one that holds a point, over any store of a triangle mesh:
// the background mesh's objects and the refiner's flat arrays take the same steps.
//
// Access gives, for element slots e and node slots n:
//   void Corners(int e, int nodes[3]), int Adj(int e, int k) (negative: no neighbour),
//   int SideTo(int e, int adj) (the side of e facing adj; a missing one is its fatal error),
//   bgm_TriMesh::containment Test(int a, int b, int c) (the point against side ab of abc),
//   bool Exists(int e), void Poll(int line), void Warn(const char*),
//   [[noreturn]] void Error(int line, const char* message).
#include <algorithm>
#include <vector>

#include "bgm/impl/bgm_TriMesh.h"

// Crosses the first side (other than the one it came in by) that has the point outside, until no
// side has: that element, or -1 where the point lies beyond the boundary or the walk gives up
// (10 000 elements, cycling after 300); a walk turning round one node gives the element it turns
// back to.
template <class Access>
int bgm_EnclosingWalk(const Access& m, int start) {
    int cur = start, entry = -1, visits = 0;
    int pivot1 = -1, pivot1Elem = -1, pivot2 = -1, pivot2Elem = -1;
    std::vector<int> remembered;
    for (;;) {
        ++visits;
        if (visits > 10000) {
            m.Warn("Mesh Warning: 10,000 elems visited while searching for enclosing elem.\n");
            return -1;
        }
        if (visits % 100 == 0) m.Poll(__LINE__);
        if (visits > 300) {
            if (std::find(remembered.begin(), remembered.end(), cur) != remembered.end()) {
                m.Warn("\nMesh Warning: large-scale cycling detected while locating enclosing element.\n");
                return -1;
            }
            if (remembered.size() < 100) remembered.push_back(cur);
        }
        bool beyondBoundary = false;
        int next = -1, a = -1, b = -1;
        int corner[3];
        m.Corners(cur, corner);
        for (int k = 0; k < 3 && next < 0; ++k) {
            if (k == entry) continue;
            const int na = corner[k], nb = corner[(k + 1) % 3];
            const bgm_TriMesh::containment where = m.Test(na, nb, corner[(k + 2) % 3]);
            if (where == bgm_TriMesh::DEGENERATE) m.Error(__LINE__, "Mesh Error: collapsed element detected\n");
            if (where != bgm_TriMesh::OUTSIDE) continue;
            const int adj = m.Adj(cur, k);
            if (adj < 0) {
                beyondBoundary = true;
                continue;
            }
            next = adj;
            a = na;
            b = nb;
        }
        if (next < 0) return beyondBoundary ? -1 : cur;
        if (a != pivot1) {
            pivot1 = a;
            pivot1Elem = cur;
        } else if (next == pivot1Elem) {
            m.Warn("\nMesh Warning: simple cycling around node detected while locating enclosing element\n");
            return next;
        }
        if (b != pivot2) {
            pivot2 = b;
            pivot2Elem = cur;
        } else if (next == pivot2Elem) {
            m.Warn("\nMesh Warning: simple cycling around node detected while locating enclosing element\n");
            return next;
        }
        if (next == start) {
            m.Warn("\nMesh Warning: cycling detected while locating enclosing element\n");
            return -1;
        }
        if (!m.Exists(next)) m.Error(__LINE__, nullptr);
        entry = m.SideTo(next, cur);
        cur = next;
    }
}
