/*
 * Checks a body, measures it, samples its edges and reads its colour for callers that hold flat
 * handles. Each function tests its addresses inside aci_CaxF, calls a worker or the kernel and
 * converts the answer to plain numbers, points or lists. For the checks the status and the answer
 * are separate: status 0 means only that the check was made, and the output value holds its
 * verdict. Edge sampling also goes through the stored error text, which it reads to learn whether
 * the worker stopped early.
 */
#include "aci/impl/aci_caxBodyCheck.h"

#include <cstdio>
#include <string>

#include "aci/impl/aci_BodyChecks.h"
#include "aci/impl/aci_BodyKinds.h"
#include "aci/impl/aci_BodyMeasures.h"
#include "aci/impl/aci_BodyServices.h"
#include "aci/impl/aci_CaxArrays.h"
#include "aci/impl/aci_caxGuard.h"
#include "app/mem/mem_Alloc.h"
#include "kernel/entity_list.h"
#include "kernel/geometry.h"
#include "kernel/kernel_attribs.h"
#include "kernel/query/query_api.h"
#include "kernel/topology.h"

namespace {

ENTITY* Held(cax_BODY* h) { return h ? static_cast<ENTITY*>(Acis(h)) : nullptr; }
ENTITY* Held(cax_ENTITY* h) { return h ? Acis(h) : nullptr; }

// Looks only at the attributes of this one entity. A null entity counts as having no colour, which
// lets cax_GetColorAttrib pass on an empty handle.
const ATTRIB_RGB* ColourOf(const ENTITY* e) {
    ATTRIB* a = e ? find_attrib(e, ATTRIB_ST_TYPE, ATTRIB_RGB_TYPE) : nullptr;
    return a ? static_cast<const ATTRIB_RGB*>(a) : nullptr;
}

// One colour component as 0..255: times 255, truncated toward zero, held to the byte's range.
unsigned Byte(double c) {
    // A component of 0.5 becomes 127.5 and then 127, hex 7F; 1.0 gives 255.0 and takes the upper
    // branch.
    const double v = c * 255.0;
    if (!(v > 0.0)) return 0;   // also NaN
    if (v >= 255.0) return 255;
    return static_cast<unsigned>(v);
}

}  // namespace

// --- checks

int cax_Body_CheckBody(cax_BODY* body, int flag, int level, int* valid) {
    return aci_CaxF([&] {
        ENTITY* e = Held(body);
        if (!e || !valid) return 1;
        *valid = cax_BoolToInt(aci_IsBodyValid(e, cax_IntToBool(flag), level));
        return 0;
    });
}

int cax_Body_CheckBodyGetList(cax_BODY* body, cax_ENTITY_LIST* problems, int toFile, int level, int skipSoft,
                              int* valid) {
    return aci_CaxF([&] {
        ENTITY* e = Held(body);
        if (!e || !problems || !valid) return 1;
        // The problem list is handed over whatever the verdict is, so the caller receives it for a
        // valid body too.
        ENTITY_LIST bad;
        bool ok = false;
        aci_InQueryBracket([&](outcome&) {
            ok = aci_CheckBody(e, bad, cax_IntToBool(toFile), level, cax_IntToBool(skipSoft));
        });
        Cax(bad, problems);
        *valid = cax_BoolToInt(ok);
        return 0;
    });
}

// Common frame of the yes-or-no checks below: question runs inside the guard with an entity that
// is not null, and its result becomes 0 or 1 in out. A bad handle gives status 1 and leaves out
// untouched, so out must not be read then.
template <class Q>
int Answer(cax_BODY* body, int* out, Q&& question) {
    return aci_CaxF([&] {
        ENTITY* e = Held(body);
        if (!e || !out) return 1;
        *out = cax_BoolToInt(question(e));
        return 0;
    });
}

int cax_Body_AreCellsValid(cax_BODY* body, int* valid) {
    return Answer(body, valid, [](ENTITY* e) { return aci_AreCellsValid(e); });
}

int cax_Body_CheckOverlappingVertices(cax_BODY* body, int* found) {
    return Answer(body, found, [](ENTITY* e) { return aci_HasOverlappingVertices(e); });
}

int cax_Body_CheckFaceFaceIntersections(cax_BODY* body, int* found) {
    return Answer(body, found, [](ENTITY* e) { return aci_HasFaceFaceIntersections(e); });
}

// --- measures

int cax_Body_GetMaxGapValue(cax_BODY* body, double* gap) {
    return aci_CaxF([&] {
        ENTITY* e = Held(body);
        if (!e || !gap) return 1;
        // Measured into a local, so the caller gets 0.0 if the bracket ends before a gap was
        // found.
        double g = 0.0;
        aci_InQueryBracket([&](outcome&) { g = aci_GetMaxGap(e); });
        *gap = g;
        return 0;
    });
}

int cax_Body_GetTransform(cax_Transform* in, cax_Transform* out) {
    return aci_CaxF([&] {
        if (!in || !out) return 1;
        SPAtransf t;
        aci_MakeAcisTransf(*in, t);
        // Starts as all zeros, so the bottom row ends up as 0 0 0 1 once the corner is set. The
        // translation goes into the last column: a shift of 5 along x stands in m[0][3].
        cax_Transform r{};
        const SPAmatrix& a = t.affine();
        const SPAvector d = t.translation();
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) r.m[i][j] = a.element(i, j);
        r.m[0][3] = d.x();
        r.m[1][3] = d.y();
        r.m[2][3] = d.z();
        r.m[3][3] = 1.0;
        *out = r;
        return 0;
    });
}

int cax_Body_GetScaleFactor(cax_BODY* body, double* scale) {
    return aci_CaxF([&] {
        ENTITY* e = Held(body);
        // The type is tested before the cast, as transform() exists only on a body. A body without
        // a TRANSFORM is unscaled and gives 1.0.
        if (!e || !scale || e->identity(0) != BODY_TYPE) return 1;
        const TRANSFORM* t = static_cast<BODY*>(e)->transform();
        *scale = t ? t->transform().scaling() : 1.0;
        return 0;
    });
}

int cax_Body_EntityEntityTouch(cax_ENTITY* first, cax_ENTITY* second, int* touch) {
    return aci_CaxF([&] {
        ENTITY* a = Held(first);
        ENTITY* b = Held(second);
        if (!a || !b || !touch) return 1;
        logical t = FALSE;
        const outcome r = api_entity_entity_touch(a, b, t);
        // On a kernel failure touch keeps the caller's old value; only status 0 makes it
        // meaningful.
        if (!r.ok()) return 1;
        *touch = t ? 1 : 0;
        return 0;
    });
}

int cax_Body_EntityEntityDistance(cax_ENTITY* first, cax_ENTITY* second, cax_Point* onFirst, cax_Point* onSecond,
                                  double* distance) {
    return aci_CaxF([&] {
        ENTITY* a = Held(first);
        ENTITY* b = Held(second);
        if (!a || !b || !onFirst || !onSecond || !distance) return 1;
        SPAposition p, q;
        // Start value that the caller sees if the kernel call fails before setting a distance. The
        // outputs are written before the outcome is looked at, so with status 1 they are no
        // measured result.
        double d = 1000000.0;
        const outcome r = api_entity_entity_distance(a, b, p, q, d);
        *distance = d;
        *onFirst = cax_Point{p.x(), p.y(), p.z()};
        *onSecond = cax_Point{q.x(), q.y(), q.z()};
        return r.ok() ? 0 : 1;
    });
}

int cax_Body_MassProps(cax_BODY* body, cax_Point* centroid, cax_Transform* inertia, double* volume,
                       double accuracy) {
    return aci_CaxF([&] {
        ENTITY* e = Held(body);
        if (!e || e->identity(0) != BODY_TYPE || !centroid || !inertia || !volume) return 1;
        *volume = aci_GetMassProps(static_cast<BODY*>(e), centroid, inertia, accuracy);
        return 0;
    });
}

int cax_Body_GetBodyBox(cax_BODY* body, int flag, void* unused, cax_BBox* box) {
    (void)flag;
    (void)unused;
    return aci_CaxF([&] {
        ENTITY* e = Held(body);
        if (!e || e->identity(0) != BODY_TYPE || !box) return 1;
        *box = aci_GetBodyBox(static_cast<BODY*>(e));
        return 0;
    });
}

int cax_Body_DiscretizeEdges(cax_ENTITY* entity, int* edgeCount, void* unused, cax_ENTITY_LIST* coedges,
                             cax_IntArray* counts, cax_DoubleArray* coordinates) {
    (void)unused;
    return aci_CaxF([&] {
        ENTITY* e = Held(entity);
        if (!e || !edgeCount || !coedges || !counts || !coordinates) return 1;
        int n = 0, points = 0;
        COEDGE** edges = nullptr;
        int* cumulative = nullptr;
        double* coords = nullptr;
        // The worker tells of a stop only by its message, and a stop reported as success would
        // hide the edges left out: the earlier text is set aside so that a message of this run
        // can be told apart, and put back when the worker recorded nothing.
        const std::string earlier = aci_GetErrorText();
        aci_StoreErrorMessage("");
        aci_DiscretizeEdges(e, &n, &points, &edges, &cumulative, &coords);
        const std::string said = aci_GetErrorText();
        // The two texts are compared in full and must match the worker's messages letter by
        // letter; if one is reworded there, a stop would be reported as success. Any other message
        // stays stored as the current error while the status is 0.
        const bool stopped = said == "Too many coordinates for size of coords array." ||
                             said == "Too many edges for size of coedge_ids array.";
        if (said.empty()) aci_StoreErrorMessage(earlier.c_str());
        *edgeCount = n;
        *coedges = cax_CreateEntityList(n);
        *counts = cax_CreateIntArray(n);
        *coordinates = cax_CreateDoubleArray(3 * points);
        for (int i = 0; i < n; ++i) {
            coedges->items[i] = reinterpret_cast<ENTITY*>(edges[i]);
            counts->items[i] = cumulative[i];
        }
        // Each point takes three doubles: 7 points are 21 values, the size the output array was
        // created with.
        for (int i = 0; i < 3 * points; ++i) coordinates->values[i] = coords[i];
        // Everything has been copied by now, so the worker's three arrays can go. The status is
        // chosen only afterwards, so they are released after an early stop as well.
        mem_Free(edges);
        mem_Free(cumulative);
        mem_Free(coords);
        return stopped ? 1 : 0;
    });
}

// --- colour

int cax_Body_GetColor(cax_BODY* body, char* text) {
    return aci_CaxF([&] {
        ENTITY* e = Held(body);
        if (!e || !text || e->identity(0) != BODY_TYPE) return 1;
        // Emptied before the search, so a body without any colour gives an empty string along with
        // status 1.
        text[0] = '\0';
        const ATTRIB_RGB* c = ColourOf(e);
        // The body's own colour wins; otherwise the first lump that has one decides, and the loop
        // ends there.
        for (LUMP* l = static_cast<BODY*>(e)->lump(); !c && l; l = l->next()) c = ColourOf(l);
        if (!c) return 1;
        // The size 8 is the # sign, six hex digits and the terminator, so text needs room for 8
        // characters. Components 1.0, 0.5 and 0.0 give #FF7F00.
        std::snprintf(text, 8, "#%02X%02X%02X", Byte(c->red()), Byte(c->green()), Byte(c->blue()));
        return 0;
    });
}

int cax_GetColorAttrib(cax_ENTITY* entity, double* colour) {
    return aci_CaxF([&] {
        // The components are handed out as stored, without the scaling and clamping of
        // cax_Body_GetColor; colour must have room for three doubles.
        const ATTRIB_RGB* c = ColourOf(Held(entity));
        if (!c || !colour) return 1;
        colour[0] = c->red();
        colour[1] = c->green();
        colour[2] = c->blue();
        return 0;
    });
}
