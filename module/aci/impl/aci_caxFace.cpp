#include "aci/impl/aci_caxFace.h"

#include <cmath>
#include <utility>

#include "aci/impl/aci_Coedge.h"
#include "aci/impl/aci_Face.h"
#include "aci/impl/aci_caxGuard.h"
#include "kernel/entity_list.h"
#include "kernel/topology.h"

namespace {
FACE* K(cax_FACE* h) { return h ? Acis(h) : nullptr; }
}  // namespace

int cax_Face_EvalPrincipalCurvature(cax_FACE* face, double* larger, double* smaller, double u, double v) {
    return aci_CaxF([&] {
        FACE* f = K(face);
        if (!f) return 0;
        double k1 = 0.0, k2 = 0.0;
        aci_Face::EvalPrincipalCurvature(f, &k1, &k2, u, v);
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
        if (FACE* f = K(face); f && out) *out = aci_Face::CountLoops(f);
        return 0;
    });
}

int cax_Face_GetOutsideLoopIndex(cax_FACE* face, int* out) {
    return aci_CaxN([&] {
        if (FACE* f = K(face); f && out) *out = aci_Face::GetOutsideLoopIndex(f);
        return 0;
    });
}

int cax_Face_GetLoop(cax_FACE* face, int n, void** out) {
    return aci_CaxN([&] {
        if (FACE* f = K(face); f && out) *out = aci_Face::GetLoop(f, n);
        return 0;
    });
}

int cax_Face_GetAdjacentFaces(cax_FACE* face, cax_ENTITY_LIST* out) {
    return aci_CaxN([&] {
        FACE* f = K(face);
        if (!f || !out) return 0;
        ENTITY_LIST coedges, faces;
        aci_Face::GetCoedges(f, coedges);
        for (ENTITY* e : coedges) {
            COEDGE* c = static_cast<COEDGE*>(e);
            int guard = 0;
            for (COEDGE* d = c->partner(); d && d != c && ++guard < 100000; d = d->partner())
                if (FACE* g = aci_Coedge::GetFace(d)) faces.add(g);
        }
        Cax(faces, out);
        return 0;
    });
}

int cax_Face_Next_Face(cax_FACE* face, cax_FACE* out) {
    return aci_CaxN([&] {
        FACE* f = K(face);
        FACE* next = f ? f->next() : nullptr;
        if (out) *out = CaxFace(next);
        return next ? 0 : 1;
    });
}
