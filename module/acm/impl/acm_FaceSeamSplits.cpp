// The search for split lines that open a periodic face closed round its seam: a slicing sheet
// through the surface's axis at twelve angular positions, the slices that cut the face acceptably,
// the runs of accepted positions and the split lines at their middles, end points on the seam loops.
#include <algorithm>
#include <cmath>
#include <vector>

#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_Face.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_Util.h"
#include "aci/impl/aci_Workaround.h"
#include "acm/impl/acm_Edge.h"
#include "acm/impl/acm_Face.h"
#include "acm/impl/acm_FaceSeamShared.h"
#include "app/mem/mem_Alloc.h"
#include "cax/impl/cax_Util.h"
#include "kernel/api_bracket.h"
#include "kernel/geom/geom_curve.h"
#include "kernel/geom/geom_surface.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/kernel_attribs.h"
#include "kernel/ops_bool/bool_api.h"
#include "kernel/query/query_api.h"
#include "kernel/topology.h"

using namespace acm_seam;

namespace {

// Finds up to two lines along which a closed face can be cut open, each a pair of allocated
// points. One surface type is answered straight from its parameter ranges. For cones, spheres and
// tori a strip of the same surface is turned round the axis and sliced against the body; accepted
// steps are grouped into runs, angles are chosen from the runs, and isolines at those angles are
// cut with the seam loops. Strip positions and line angles must agree: both start at kPi / 2 and
// step by a twelfth of a turn. FreeSplitLine releases the results.
constexpr double kPi = 3.141592653589793;

// The caller owns the point and gives it back with mem_Free, or through FreeSplitLine once it sits
// in a split line.
cax_Point* NewPoint(const SPAposition& p) {
    auto* out = static_cast<cax_Point*>(mem_Malloc(sizeof(cax_Point)));
    *out = cax_Point{p.x(), p.y(), p.z()};
    return out;
}

// Both slots start null because SplitLineEndPoints reads null as a slot not yet filled.
acm_Face::SplitLine NewSplitLine() {
    auto line = static_cast<acm_Face::SplitLine>(mem_Malloc(2 * sizeof(cax_Point*)));
    line[0] = line[1] = nullptr;
    return line;
}

// Raises an error on failure, so it belongs inside a bracket that turns the error into an outcome.
// Null is accepted.
void Delete(ENTITY* e) {
    if (e && !api_delent(e).ok()) {
        aci_StoreErrorMessage("Failed to delete entity.");
        aci_RaiseApiError();
    }
}

bool SamePoint(const cax_Point& a, const SPAposition& b) {
    const double t = cax_Util_Get_LinTol();
    return cax_RealEqual(a.x, b.x(), t) && cax_RealEqual(a.y, b.y(), t) && cax_RealEqual(a.z, b.z(), t);
}

}  // namespace

void acm_Face::FreeSplitLine(SplitLine line) {
    if (!line) return;
    mem_Free(line[0]);
    mem_Free(line[1]);
    mem_Free(line);
}

// --- slicing faces and sheet

FACE* acm_Face::MakeConeSlicingFace(FACE* face, double a, double b) {
    if (aci_Face::GetSurfaceType(face) != 2) return nullptr;
    const cone& k = static_cast<const cone&>(Surf(face));
    // Circular cones alone go on: a radius ratio other than 1 gives no face, and neither does a
    // cosine near zero, where the cone flattens into a plane.
    if (std::fabs(k.radius_ratio() - 1.0) > SPAresabs || std::fabs(k.cosine_angle()) < SPAresabs) return nullptr;
    const double R = k.major_axis().len();
    const double g = k.sine_angle(), c = k.cosine_angle();
    const SPAposition B = k.base_centre() + k.major_axis();
    const SPApar_pos bp = k.param(B);
    double ua, ub, va, vb;
    aci_Face::EvalParamRange(face, get_face_box(face), &ua, &ub, &va, &vb);
    // PA and PB are the ends of the face's range on the surface line through B, so their distance
    // is the length that the strip has to cover.
    const SPAposition PA = k.eval_position(SPApar_pos(ua, bp.v));
    const SPAposition PB = k.eval_position(SPApar_pos(ub, bp.v));
    const double span = (PB - PA).len();
    const double sign = bp.u < ua ? -1.0 : 1.0;
    const SPAunit_vector axis = k.axis();
    double radius = R, offset = 0.0, height = 0.0;
    // On a cylinder the strip overhangs both ends by a tenth of the span. For a face from 2 to 12
    // along the axis, measured from the base, sign is -1, offset is -2 + 1 = -1 and height is 12,
    // so the strip runs from 1 to 13.
    if (std::fabs(g) < SPAresabs) {
        offset = sign * (B - PA).len() + 0.1 * span;
        height = 1.2 * span;
    } else {
        height = span * std::fabs(c);
        const double N = (B - PA).len();
        // On a true cone the strip starts at PA, where the radius differs from R by the slant
        // distance times the sine. With R = 5, N = 5, sine 0.6, cosine 0.8 and sign -1, r is -3,
        // the radius 8 and the offset -4.
        const double r = sign * std::fabs(N * g);
        offset = sign * std::fabs(N * c);
        radius = (g * c < 0.0) ? R + r : R - r;
    }
    const SPAvector major = k.major_axis() * (radius / R);
    FACE* out = nullptr;
    // The strip is placed relative to the origin, not to the cone's base centre, because
    // SearchSeamSplits moves the body there before slicing. It spans b radians about the angle a.
    const outcome r = api_make_cnface(SPAposition(0, 0, 0) - offset * SPAvector(axis), axis, major, k.radius_ratio(), g, c,
                                      a - b / 2.0, a + b / 2.0, height, out);
    if (!r.ok()) {
        aci_StoreErrorMessage("failed to make slicing face");
        return nullptr;
    }
    return out;
}

FACE* acm_Face::MakeSphereSlicingFace(FACE* face, double a, double b) {
    if (aci_Face::GetSurfaceType(face) != 3) return nullptr;
    const sphere& s = static_cast<const sphere&>(Surf(face));
    const SPAposition c = s.centre();
    const SPAunit_vector origin = normalise(s.eval_position(SPApar_pos(0, 0)) - c);
    const SPAunit_vector pole = normalise(s.eval_position(SPApar_pos(kPi / 2, 0)) - c);
    FACE* out = nullptr;
    // Runs from pole to pole about the origin. The magnitude is passed because a sphere's radius
    // may be negative.
    const outcome r = api_make_spface(SPAposition(0, 0, 0), std::fabs(s.radius()), origin, pole, -kPi / 2, kPi / 2,
                                      a - b / 2.0, a + b / 2.0, out);
    if (!r.ok()) {
        aci_StoreErrorMessage("failed to make slicing face");
        return nullptr;
    }
    return out;
}

FACE* acm_Face::MakeTorusSlicingFace(FACE* face, double a, double b) {
    if (aci_Face::GetSurfaceType(face) != 4) return nullptr;
    const torus& t = static_cast<const torus&>(Surf(face));
    // A ring torus, such as radii 5 and 2, gets no strip, and the search then ends without split
    // lines; radii 2 and 5 go on.
    if (t.major_radius() > 0.0 && t.major_radius() > t.minor_radius()) return nullptr;
    double ua, ub, va, vb;
    aci_Face::EvalParamRange(face, get_face_box(face), &ua, &ub, &va, &vb);
    FACE* out = nullptr;
    const outcome r = api_make_trface(SPAposition(0, 0, 0), t.normal(), t.major_radius(), t.minor_radius(),
                                      t.eval_position(SPApar_pos(0, 0)), ua, ub, a + b / 2.0, a - b / 2.0, out);
    if (!r.ok()) {
        aci_StoreErrorMessage("failed to make slicing face");
        return nullptr;
    }
    return out;
}

bool acm_Face::MakeSlicingSheet(FACE* face, BODY** sheet, SPAunit_vector* axis, SPAposition* axisPoint) {
    *sheet = nullptr;
    BODY* made = nullptr;
    const outcome r = aci_InModifyBracket([&](outcome&) {
        FACE* slicing = nullptr;
        switch (aci_Face::GetSurfaceType(face)) {
            case 2: {
                const cone& k = static_cast<const cone&>(Surf(face));
                *axis = k.axis();
                *axisPoint = k.base_centre();
                // The strip reaches from about 1.309 to 1.833 radians, a twelfth of a turn centred
                // on kPi / 2, so twelve steps go round the axis once.
                slicing = MakeConeSlicingFace(face, kPi / 2, 0.52359);
                break;
            }
            case 3: {
                const sphere& s = static_cast<const sphere&>(Surf(face));
                *axis = normalise(s.eval_position(SPApar_pos(kPi / 2, 0)) - s.centre());
                *axisPoint = s.centre();
                slicing = MakeSphereSlicingFace(face, kPi / 2, 0.52359);
                break;
            }
            case 4: {
                const torus& t = static_cast<const torus&>(Surf(face));
                *axis = t.normal();
                *axisPoint = t.centre();
                slicing = MakeTorusSlicingFace(face, kPi / 2, 0.52359);
                break;
            }
            default: break;
        }
        // Covers both a surface type outside the switch and a builder that refused. axis and
        // axisPoint may be set by then, but *sheet stays null.
        if (!slicing) aci_RaiseApiError();
        if (!api_mk_by_faces(nullptr, 1, &slicing, made).ok()) {
            aci_StoreErrorMessage("api_mk_by_faces failed.");
            aci_RaiseApiError();
        }
    });
    if (!r.ok()) return false;
    *sheet = made;
    return true;
}

// --- slice acceptance and split lines

bool acm_Face::IsSliceAcceptable(BODY* slice, FACE* face, LOOP* loopA, LOOP* loopB) {
    std::vector<COEDGE*> coedges;
    ENTITY_LIST seen;
    std::vector<COEDGE*> stack;
    for (WIRE* w = slice ? slice->wire() : nullptr; w; w = w->next()) stack.push_back(w->coedge());
    for (LUMP* l = slice ? slice->lump() : nullptr; l; l = l->next())
        for (SHELL* s = l->shell(); s; s = s->next())
            for (WIRE* w = s->wire(); w; w = w->next()) stack.push_back(w->coedge());
    // Gathers the coedges reachable from the wires over next, previous and partner. seen ends the
    // walk on closed rings, and null links are dropped when popped.
    while (!stack.empty()) {
        COEDGE* c = stack.back();
        stack.pop_back();
        if (!c || seen.lookup(c) >= 0) continue;
        seen.add(c);
        coedges.push_back(c);
        stack.push_back(c->next());
        stack.push_back(c->previous());
        stack.push_back(c->partner());
    }
    int boundary = 0, stray = 0;
    ENTITY_LIST touched;
    for (COEDGE* c : coedges) {
        ATTRIB* a = find_attrib(c, ATTRIB_SYS_TYPE, ATTRIB_INTCOED_TYPE);
        if (!a) {
            aci_StoreErrorMessage("failed to find slice attribute");
            return false;
        }
        for (; a; a = find_next_attrib(a, ATTRIB_SYS_TYPE, ATTRIB_INTCOED_TYPE)) {
            const auto* ic = static_cast<const ATTRIB_INTCOED*>(a);
            // Records for other faces, or with no met entity, are passed over. On this face, a met
            // entity owned by loopA or loopB is a boundary hit and anything else is stray.
            if (ic->face() != face || !ic->meets()) continue;
            ENTITY* owner = ic->meets()->owner();
            if (owner && (owner == loopA || owner == loopB)) {
                ++boundary;
                touched.add(ic->meets());
            } else {
                ++stray;
            }
        }
    }
    // One stray hit, or no boundary hit, refuses the slice. Up to three different entities may be
    // touched, and with two or three of them at most seven hits are allowed: two entities with 4
    // hits pass and with 8 fail, while a single entity passes with any number.
    if (stray > 0 || boundary == 0) return false;
    const int distinct = touched.iteration_count();
    if (distinct > 3) return false;
    if (distinct > 1 && boundary > 7) return false;
    return true;
}

// Keeps the hit nearest the line's start S in split[0] and the one nearest its end E in split[1],
// and offers a displaced point to the other slot. With S at 0 and E at 10, hits at 8, 9 and 1 give
// end 8, then start 8 and end 9, then start 1. A slot stays null when too few hits are found, so
// callers must allow for an incomplete line.
void acm_Face::SplitLineEndPoints(EDGE* line, LOOP* loopA, LOOP* loopB, SplitLine split) {
    const SPAposition S = line->start_pos(), E = line->end_pos();
    cax_Point*& start = split[0];
    cax_Point*& end = split[1];
    const auto dist = [](const cax_Point* p, const SPAposition& q) { return (Pos(*p) - q).len(); };
    for (LOOP* loop : {loopA, loopB}) {
        if (!loop) continue;
        for (COEDGE* c : LoopCoedges(loop)) {
            bool clean = true;
            int count = 0;
            std::vector<SPAposition> points;
            acm_Edge::IntersectEdges(c->edge(), line, &clean, &count, points);
            if (!clean) continue;
            for (const SPAposition& P : points) {
                const double pS = (P - S).len(), pE = (P - E).len();
                if (pE < pS) {
                    if (!end) {
                        end = NewPoint(P);
                    } else if (pE < dist(end, E)) {
                        // The old end point is handed over to start, not copied, so it must not be
                        // freed on this path; end gets a new point below.
                        if (!start || dist(end, S) < dist(start, S)) {
                            mem_Free(start);
                            start = end;
                        } else {
                            mem_Free(end);
                        }
                        end = NewPoint(P);
                    } else if (!start || pS < dist(start, S)) {
                        mem_Free(start);
                        start = NewPoint(P);
                    }
                } else {
                    if (!start) {
                        start = NewPoint(P);
                    } else if (pS < dist(start, S)) {
                        if (!end || dist(start, E) < dist(end, E)) {
                            mem_Free(end);
                            end = start;
                        } else {
                            mem_Free(start);
                        }
                        start = NewPoint(P);
                    } else if (!end || pE < dist(end, E)) {
                        // A full end slot: the new point takes it when it lies nearer to E (the
                        // mirror of the first case).
                        mem_Free(end);
                        end = NewPoint(P);
                    }
                }
            }
        }
    }
}

bool acm_Face::LoopHasStraightEdgeBetween(LOOP* loop, SplitLine line) {
    if (!loop || !line || !line[0] || !line[1]) return false;
    for (COEDGE* c : LoopCoedges(loop)) {
        const EDGE* e = c->edge();
        if (!e || !e->geometry() || e->geometry()->identity() != STRAIGHT_TYPE || !e->start() || !e->end()) continue;
        const SPAposition s = e->start_pos(), t = e->end_pos();
        if ((SamePoint(*line[0], s) && SamePoint(*line[1], t)) || (SamePoint(*line[0], t) && SamePoint(*line[1], s)))
            return true;
    }
    return false;
}

void acm_Face::MakeSeamSplitLines(FACE* face, LOOP* loopA, LOOP* loopB, int runCount, double e, double f,
                                  SplitLine* first, SplitLine* second, int* count) {
    *count = 0;
    SplitLine a = nullptr;
    SplitLine b = nullptr;
    const outcome r = aci_InModifyBracket([&](outcome&) {
        const auto line = [&](double v, LOOP* la, LOOP* lb) {
            EDGE* iso = nullptr;
            MakeUIsolineEdge(face, &iso, v);
            // A face that is not periodic in v yields no isoline, which ends the whole attempt.
            if (!iso) aci_RaiseApiError();
            SplitLine out = NewSplitLine();
            SplitLineEndPoints(iso, la, lb, out);
            if (!api_delent(iso).ok()) {
                // out is not yet held by a or b, so the clean-up after the bracket would miss it.
                FreeSplitLine(out);
                aci_RaiseApiError();
            }
            return out;
        };
        // Two loops take two lines and need more than one run; with a single run nothing is made
        // and *count stays 0. One loop takes one line, and it must be passed as loopA.
        if (loopA && loopB && runCount > 1) {
            a = line(e, loopA, loopB);
            b = line(f, loopA, loopB);
            *count = 2;
        } else if (loopA && !loopB && runCount >= 1) {
            a = line(e, loopA, nullptr);
            *count = 1;
        }
    });
    if (!r.ok()) {
        // a may already hold a line when making b fails. *first and *second are left untouched on
        // this path.
        FreeSplitLine(a);
        FreeSplitLine(b);
        *count = 0;
        return;
    }
    *first = a;
    *second = b;
}

acm_Face::SeamRuns acm_Face::ChooseSeamRuns(const bool accepted[12], bool twoLoops) {
    SeamRuns out;
    // Each run is a stretch of neighbouring accepted positions, both ends included. Positions 11
    // and 0 are not joined, although they adjoin on the circle.
    for (int i = 0; i < 12;) {
        if (!accepted[i]) {
            ++i;
            continue;
        }
        int j = i;
        while (j + 1 < 12 && accepted[j + 1]) ++j;
        out.runs[out.count][0] = i;
        out.runs[out.count][1] = j;
        ++out.count;
        i = j + 1;
    }
    if (out.count == 0) return out;
    // A single run of two or more positions is divided so that two lines can be placed: 3 to 7
    // becomes 3 to 3 and 4 to 7.
    if (out.count == 1 && out.runs[0][1] > out.runs[0][0]) {
        out.runs[1][0] = out.runs[0][0] + 1;
        out.runs[1][1] = out.runs[0][1];
        out.runs[0][1] = out.runs[0][0];
        out.count = 2;
    }
    double bestCentral = -1.0, bestOuter = -1.0;
    for (int k = 0; k < out.count; ++k) {
        const int s = out.runs[k][0], t = out.runs[k][1];
        const double m = (s + t) / 2.0;
        const int position = s == t ? s : static_cast<int>(std::floor(m));
        // central is largest for a run whose middle is near 5.5, outer for one far from it. Runs 0
        // to 2 and 6 to 9 have middles 1 and 7.5, so the central position is 7, rounded down, and
        // the outer one is 1.
        const double central = std::min(m, 11.0 - m), outer = std::fabs(m - 5.5);
        if (central > bestCentral) bestCentral = central, out.central = position;
        if (outer > bestOuter) bestOuter = outer, out.outer = position;
    }
    // The angle of the strip's middle after that many turns: position 7 gives 7 * kPi / 6 + kPi /
    // 2, which is 5 * kPi / 3.
    out.e = out.central * kPi / 6.0 + kPi / 2.0;
    if (twoLoops) {
        // Ties go to the first run, so if 1 and 10 are the accepted positions, both choices fall
        // on 1; the accepted position farthest from it, 10, then becomes the outer one.
        if (out.outer == out.central) {
            int farthest = out.central, best = -1;
            for (int i = 0; i < 12; ++i)
                if (accepted[i] && std::abs(i - out.central) > best) best = std::abs(i - out.central), farthest = i;
            out.outer = farthest;
        }
        out.f = out.outer * kPi / 6.0 + kPi / 2.0;
    }
    return out;
}

void acm_Face::SearchSeamSplits(FACE* face, const SPAbox& box, SplitLine* first, SplitLine* second, int* count) {
    *count = 0;
    *first = *second = nullptr;
    if (!face || !face->geometry()) return;
    bool us = false, ue = false, vs = false, ve = false;
    if (aci_Face::HasSingularity(face, &us, &ue, &vs, &ve)) return;
    const surface& s = Surf(face);
    // This type skips the slicing: one line is placed by parameters alone, without regard to the
    // loops.
    if (aci_Face::GetSurfaceType(face) == 5) {
        double pu = 0.0, pv = 0.0;
        const bool perU = aci_Face::IsParamPeriodicU(face, &pu), perV = aci_Face::IsParamPeriodicV(face, &pv);
        if (perU && perV) return;
        double ua, ub, va, vb;
        // The line's ends come from the caller's box; the face's own box serves to tell whether
        // that range reaches the face's ends.
        aci_Face::EvalParamRange(face, box, &ua, &ub, &va, &vb);
        double fu0, fu1, fv0, fv1;
        aci_Face::EvalParamRange(face, get_face_box(face), &fu0, &fu1, &fv0, &fv1);
        SPApar_pos p0, p1;
        // Ends on a singular border are pulled in when the face spans the whole range.
        const auto pullV = [&](double u) {
            // Both borders must be singular, and both must coincide with the ends of the range. A
            // line from v = 0 to 10 then runs from 1 to 9.
            if (s.singular_v(fv0) && s.singular_v(fv1) && std::fabs(fv0 - va) <= 1e-8 && std::fabs(fv1 - vb) <= 1e-8) {
                p0 = SPApar_pos(u, 0.9 * va + 0.1 * vb);
                p1 = SPApar_pos(u, 0.1 * va + 0.9 * vb);
            }
        };
        const auto pullU = [&](double v) {
            if (s.singular_u(fu0) && s.singular_u(fu1) && std::fabs(fu0 - ua) <= 1e-8 && std::fabs(fu1 - ub) <= 1e-8) {
                p0 = SPApar_pos(0.9 * ua + 0.1 * ub, v);
                p1 = SPApar_pos(0.1 * ua + 0.9 * ub, v);
            }
        };
        if (perU) {
            p0 = SPApar_pos(ua + pu / 2, va), p1 = SPApar_pos(ua + pu / 2, vb);
            pullV(ua + pu / 2);
        } else if (perV) {
            p0 = SPApar_pos(ua, va + pv / 2), p1 = SPApar_pos(ub, va + pv / 2);
            pullU(va + pv / 2);
        } else if (aci_Face::IsClosedInU(face)) {
            const double m = (ua + ub) / 2;
            p0 = SPApar_pos(m, va), p1 = SPApar_pos(m, vb);
            pullV(ua);
        } else if (aci_Face::IsClosedInV(face)) {
            const double m = (va + vb) / 2;
            p0 = SPApar_pos(ua, m), p1 = SPApar_pos(ub, m);
            pullU(va);
        } else {
            return;
        }
        SplitLine line = NewSplitLine();
        line[0] = NewPoint(s.eval_position(p0));
        line[1] = NewPoint(s.eval_position(p1));
        *first = line;
        *count = 1;
        return;
    }

    bool accepted[12] = {};
    LOOP* loopA = nullptr;
    LOOP* loopB = nullptr;
    const outcome r = aci_InInnerQueryBracket([&](outcome&) {
        BODY* sheet = nullptr;
        SPAunit_vector axis;
        SPAposition axisPoint;
        if (!MakeSlicingSheet(face, &sheet, &axis, &axisPoint)) aci_RaiseApiError();
        BODY* body = aci_GetOwningBody(face);
        if (body) {
            const SPAtransf move = translate_transf(SPAposition(0, 0, 0) - axisPoint);
            // Strips are built about the origin and turned about an axis through it, so the body
            // has to be brought there first. axisPoint was read by MakeSlicingSheet before this
            // move, and the order matters. The second call works the transform into the geometry,
            // which Surf reads without the body's transform.
            if (!api_apply_transf(body, move).ok() || !api_change_body_trans(body, nullptr).ok()) {
                aci_StoreErrorMessage("failed to transform body");
                aci_RaiseApiError();
            }
        }
        FindSeamLoops(face, &loopA, &loopB);
        for (int i = 0; i < 12; ++i) {
            // Each turn adds to the one before, so at step i the strip stands i twelfths of a turn
            // from its first place.
            if (i > 0) check_outcome(api_apply_transf(sheet, rotate_transf(0.5235987755982988, SPAvector(axis))));
            BODY* graph = nullptr;
            // A slice that fails leaves its position not accepted, and the search goes on with the
            // next.
            if (!body || !api_slice(sheet, body, graph).ok() || !graph) continue;
            aci_fix_wire_body_bug(graph);
            accepted[i] = IsSliceAcceptable(graph, face, loopA, loopB);
            Delete(graph);
        }
        api_delent(sheet);
    });
    if (!r.ok()) return;
    // FindSeamLoops can give loopB alone, while MakeSeamSplitLines expects a single loop as loopA.
    if (!loopA && loopB) loopA = loopB, loopB = nullptr;
    const SeamRuns runs = ChooseSeamRuns(accepted, loopA && loopB);
    if (runs.count == 0) return;
    SplitLine a = nullptr;
    SplitLine b = nullptr;
    MakeSeamSplitLines(face, loopA, loopB, runs.count, runs.e, runs.f, &a, &b, count);
    *first = a;
    *second = b;
    // With one loop, a line whose ends are already joined by a straight edge of that loop is
    // dropped.
    if (*count == 1 && !loopB && LoopHasStraightEdgeBetween(loopA, a)) {
        FreeSplitLine(a);
        *first = nullptr;
        *count = 0;
    }
}

bool acm_Face::FindBestSeamSplits(FACE* face, const SPAbox& box, SplitLine* first, SplitLine* second, int* count) {
    *count = 0;
    *first = *second = nullptr;
    const outcome r = aci_InQueryBracket([&](outcome&) { SearchSeamSplits(face, box, first, second, count); });
    // True with *count 0 is a normal result, no split found, and also covers a slicing failure
    // caught by the inner bracket. Otherwise the caller owns the lines and releases them with
    // FreeSplitLine.
    if (!r.ok()) {
        FreeSplitLine(*first);
        FreeSplitLine(*second);
        *first = *second = nullptr;
        *count = 0;
        return false;
    }
    return true;
}
