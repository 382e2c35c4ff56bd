/*
 * Answers per-face geometry and topology queries for callers that hold opaque handles. Each
 * function runs its body as a lambda inside a guard, unwraps the handle with AcisOrNull, lets
 * aci_Face or the kernel topology do the work, and writes through output pointers that are not
 * null. A null face gives status 0 in most of them, but 1 from the box and next-face queries. The
 * centroid query calls the normal query from within its own guard, so guards nest there.
 */
#include "aci/impl/aci_caxFace.h"

#include <cmath>
#include <utility>

#include "aci/impl/aci_Coedge.h"
#include "aci/impl/aci_Face.h"
#include "aci/impl/aci_caxGuard.h"
#include "cax/impl/cax_DisplayMesh.h"
#include "kernel/entity_list.h"
#include "kernel/topology.h"

int cax_Face_EvalPrincipalCurvature(cax_FACE* face, double* larger, double* smaller, double u, double v) {
    return aci_CaxF([&] {
        FACE* f = AcisOrNull(face);
        if (!f) return 0;
        double k1 = 0.0, k2 = 0.0;
        aci_Face::EvalPrincipalCurvature(f, &k1, &k2, u, v);
        // Signs go before the comparison, so that the order is by magnitude: -4 and 0.5 come out
        // as 4 and 0.5, whereas a signed comparison would put 0.5 first.
        k1 = std::fabs(k1);
        k2 = std::fabs(k2);
        if (k2 > k1) std::swap(k1, k2);
        if (larger) *larger = k1;
        if (smaller) *smaller = k2;
        return 0;
    });
}

int cax_Face_CountLoops(cax_FACE* face, int* out) {
    return aci_CaxN([&] {
        if (FACE* f = AcisOrNull(face); f && out) *out = aci_Face::CountLoops(f);
        return 0;
    });
}

int cax_Face_GetOutsideLoopIndex(cax_FACE* face, int* out) {
    return aci_CaxN([&] {
        if (FACE* f = AcisOrNull(face); f && out) *out = aci_Face::GetOutsideLoopIndex(f);
        return 0;
    });
}

int cax_Face_GetLoop(cax_FACE* face, int n, void** out) {
    return aci_CaxN([&] {
        if (FACE* f = AcisOrNull(face); f && out) *out = aci_Face::GetLoop(f, n);
        return 0;
    });
}

int cax_Face_GetAdjacentFaces(cax_FACE* face, cax_ENTITY_LIST* out) {
    return aci_CaxN([&] {
        FACE* f = AcisOrNull(face);
        if (!f || !out) return 0;
        ENTITY_LIST coedges, faces;
        aci_Face::GetCoedges(f, coedges);
        for (ENTITY* e : coedges) {
            COEDGE* c = static_cast<COEDGE*>(e);
            int guard = 0;
            // The walk starts behind c, so c's own face is added only if another coedge of the
            // ring lies on it. A free edge has no partner and adds nothing; the counter ends a
            // ring that never returns to c.
            for (COEDGE* d = c->partner(); d && d != c && ++guard < 100000; d = d->partner())
                if (FACE* g = aci_Coedge::GetFace(d)) faces.add(g);
        }
        Cax(faces, out);
        return 0;
    });
}

int cax_Face_Next_Face(cax_FACE* face, cax_FACE* out) {
    return aci_CaxN([&] {
        FACE* f = AcisOrNull(face);
        FACE* next = f ? f->next() : nullptr;
        if (out) *out = CaxFace(next);
        // A null face ends here like the last face of a shell: status 1, with the output already
        // overwritten.
        return next ? 0 : 1;
    });
}

int cax_Face_EvalNormalAtPoint(cax_FACE* face, cax_Vector* out, cax_Point* point) {
    return aci_CaxF([&] {
        if (FACE* f = AcisOrNull(face); f && out && point) aci_Face::EvalNormalAtPoint(f, out, *point);
        return 0;
    });
}

int cax_Face_GetBBoxPoints(cax_FACE* face, double low[3], double high[3]) {
    return aci_CaxF([&] {
        FACE* f = AcisOrNull(face);
        if (!f) return 1;
        cax_Point lo{0, 0, 0}, hi{0, 0, 0};
        // The status is 0 here as well, so a caller can recognise a missing box only by presetting
        // the outputs.
        if (!aci_Face::GetBBoxPoints(f, &lo, &hi)) return 0;
        const cax_Point* corners[2] = {&lo, &hi};
        double* outs[2] = {low, high};
        for (int k = 0; k < 2; ++k) {
            if (!outs[k]) continue;
            outs[k][0] = corners[k]->x;
            outs[k][1] = corners[k]->y;
            outs[k][2] = corners[k]->z;
        }
        return 0;
    });
}

int cax_Face_GetCentroid(cax_FACE* face, cax_Point* centroid, cax_Vector* normal, double accuracy,
                         cax_DisplayMesh* mesh) {
    cax_Point c{0, 0, 0};
    cax_Vector n{0, 0, 0};
    const int status = aci_CaxF([&] {
        FACE* f = AcisOrNull(face);
        if (!f) return 1;
        // A planar face ignores the mesh, and only this branch uses the accuracy.
        if (!mesh || aci_Face::IsPlanar(f)) {
            aci_Face::GetCentroid(f, &c, &n, accuracy);
            return 0;
        }
        double sx = 0.0, sy = 0.0, sz = 0.0, area = 0.0;
        for (int i = 0; i < mesh->elementCount; ++i) {
            cax_Point e{0, 0, 0};
            cax_DisplayMesh_GetElementCentroid(&e, mesh, i);
            const double a = cax_DisplayMesh_GetElementArea(mesh, i);
            // Weighting by area keeps small elements from pulling the mean: areas 1 and 3 with
            // centroids at x = 0 and x = 4 give 12 / 4 = 3, not 2.
            sx += a * e.x;
            sy += a * e.y;
            sz += a * e.z;
            area += a;
        }
        if (area > 0.0) c = cax_Point{sx / area, sy / area, sz / area};
        cax_Face_EvalNormalAtPoint(face, &n, &c);   // not projected onto the face
        return 0;
    });
    // A nonzero status from the guarded part, as for a null face, is not passed on; the caller
    // sees 0 and untouched outputs.
    if (status != 0) return 0;
    if (centroid) *centroid = c;
    if (normal) *normal = n;
    return 0;
}

int cax_Face_CheckLoop(cax_FACE* face, int* isVertexLoop, cax_COEDGE* first) {
    return aci_CaxN([&] {
        FACE* f = AcisOrNull(face);
        LOOP* loop = f ? f->loop() : nullptr;
        COEDGE* c = loop ? loop->start() : nullptr;
        if (first) *first = cax_COEDGE{c};
        const EDGE* e = c ? c->edge() : nullptr;
        // Equal end vertices alone do not suffice, since a full circle has them too; the edge must
        // also lack a curve. The flag is never cleared here, so the caller sets it to 0 first.
        if (c && isVertexLoop && c->start() == c->end() && e && !e->geometry()) *isVertexLoop = 1;
        return 0;
    });
}
