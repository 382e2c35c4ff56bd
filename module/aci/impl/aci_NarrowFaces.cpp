#include "aci/impl/aci_NarrowFaces.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "aci/impl/aci_BodyMeasures.h"
#include "aci/impl/aci_BodyServices.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_GeometricModel.h"
#include "aci/impl/aci_GeometryCleanup.h"
#include "aci/impl/aci_Rollback.h"
#include "aci/impl/aci_Util.h"
#include "aci/impl/aci_caxGuard.h"
#include "kernel/box_cache.h"
#include "kernel/entity_list.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/ops_local/local_api.h"
#include "kernel/query/query_api.h"
#include "kernel/topology.h"

namespace {

// Points along an edge, ends included: enough that a side curving away from its partner between
// two of them would show at one.
constexpr int kSamples = 16;

// An edge is an end of a strip (or a side of a spot) up to this many widths long: a strip's end
// crosses it, a little aslant.
constexpr double kShortEdgeWidths = 4.0;

// How far the volume may move with a merge beyond what the merged face itself bounded, relative:
// the integration's noise over faces bounded by tolerant edges and vertices (a corner's spot
// merged into a vertex moves a cube's measured volume by a hundred-millionth of it).
constexpr double kVolumeShare = 1e-7;

std::vector<EDGE*> EdgesOf(FACE* face) {
    ENTITY_LIST list;
    std::vector<EDGE*> out;
    if (!api_get_edges(face, list).ok()) return out;
    for (ENTITY* e : list) out.push_back(static_cast<EDGE*>(e));
    return out;
}

std::vector<SPAposition> Samples(const EDGE* edge) {
    std::vector<SPAposition> out;
    if (!edge->geometry()) {
        out.push_back(edge->start_pos());
        out.push_back(edge->end_pos());
        return out;
    }
    const curve& c = edge->geometry()->equation();
    const double t0 = edge->start_param(), t1 = edge->end_param();
    for (int i = 0; i <= kSamples; ++i) {
        const double t = t0 + (t1 - t0) * i / kSamples;
        out.push_back(c.eval_position(edge->sense() == REVERSED ? -t : t));
    }
    return out;
}

// At most the distance from p to the edge (to its unbounded curve): a quick way to rule an edge out.
double LowerDistance(const EDGE* edge, const SPAposition& p) {
    if (!edge->geometry()) return std::min((p - edge->start_pos()).len(), (p - edge->end_pos()).len());
    SPAposition foot;
    edge->geometry()->equation().point_perp(p, foot);
    return (foot - p).len();
}

double Distance(EDGE* edge, const SPAposition& p) {
    SPAposition closest;
    double d = 0.0;
    if (!api_entity_point_distance(edge, p, closest, d).ok()) return HUGE_VAL;
    return d;
}

bool WithinOfAnother(const std::vector<EDGE*>& edges, const EDGE* own, const SPAposition& p, double width,
                     bool exact) {
    for (EDGE* e : edges) {
        if (e == own) continue;
        if (LowerDistance(e, p) > width) continue;
        if (!exact || Distance(e, p) <= width) return true;
    }
    return false;
}

bool IsSpot(const std::vector<EDGE*>& edges, double width) {
    SPAposition low = edges.front()->start_pos(), high = low;
    for (const EDGE* e : edges)
        for (const SPAposition& p : Samples(e))
            for (int k = 0; k < 3; ++k) {
                low.set_coordinate(k, std::min(low.coordinate(k), p.coordinate(k)));
                high.set_coordinate(k, std::max(high.coordinate(k), p.coordinate(k)));
            }
    return (high - low).len() <= width;
}

bool IsStrip(FACE* face, const std::vector<EDGE*>& edges, double width) {
    if (edges.size() < 2) return false;
    // The middle of the longest edge rules out almost every face at once.
    const EDGE* longest = *std::max_element(edges.begin(), edges.end(),
                                            [](const EDGE* a, const EDGE* b) { return a->length() < b->length(); });
    if (!WithinOfAnother(edges, longest, longest->mid_pos(), width, false)) return false;
    double perimeter = 0.0;
    for (EDGE* e : edges) {
        perimeter += e->length();
        for (const SPAposition& p : Samples(e))
            if (!WithinOfAnother(edges, e, p, width, true)) return false;
    }
    double area = 0.0;
    aci_GetEntityArea(face, &area, 0.01);
    return 2.0 * std::fabs(area) <= width * perimeter;
}

double Volume(BODY* body) {
    cax_Point centroid{0, 0, 0};
    cax_Transform inertia{};
    return aci_GetMassProps(body, &centroid, &inertia, 1e-6);
}

bool Touch(const EDGE* a, const EDGE* b) {
    return a->start() == b->start() || a->start() == b->end() || a->end() == b->start() || a->end() == b->end();
}

// An edge running along the strip: long, its middle within the width of an edge of the face it
// does not touch (the other side). An end, however long and aslant, touches both sides and lies
// far from every other edge.
bool IsSide(EDGE* e, const std::vector<EDGE*>& edges, double width) {
    if (e->length() <= kShortEdgeWidths * width) return false;
    const SPAposition mid = e->mid_pos();
    for (EDGE* o : edges)
        if (o != e && !Touch(o, e) && LowerDistance(o, mid) <= width && Distance(o, mid) <= width) return true;
    return false;
}

// Where one side is made of several edges, the other is split at the vertices between them (the
// vertex itself, within the width of it), so that the sides pair edge by edge between the same
// vertices; the ends stay as they were. False when a vertex finds no edge across to split.
bool PairSides(FACE* face, const std::vector<EDGE*>& ends, double width) {
    const auto isEnd = [&](const EDGE* e) { return std::find(ends.begin(), ends.end(), e) != ends.end(); };
    for (bool split = true; split;) {
        split = false;
        const std::vector<EDGE*> edges = EdgesOf(face);
        std::vector<EDGE*> sides;
        for (EDGE* e : edges)
            if (!isEnd(e)) sides.push_back(e);
        for (EDGE* e : sides) {
            if (e->closed()) continue;
            for (VERTEX* v : {e->start(), e->end()}) {
                // A vertex between two edges of one side, not yet across from a vertex of the other.
                int at = 0;
                bool joinsEnd = false;
                for (EDGE* o : edges)
                    if (o->start() == v || o->end() == v) {
                        ++at;
                        joinsEnd = joinsEnd || isEnd(o);
                    }
                if (at != 2 || joinsEnd) continue;
                EDGE* across = nullptr;
                double nearest = width;
                for (EDGE* o : sides) {
                    if (o->start() == v || o->end() == v) continue;
                    const double d = Distance(o, v->position());
                    if (d <= nearest) nearest = d, across = o;
                }
                if (!across) return false;
                // Both sides split about the same place: their vertices would have to become one.
                if ((across->start_pos() - v->position()).len() <= width ||
                    (across->end_pos() - v->position()).len() <= width)
                    return false;
                EDGE* made = nullptr;
                if (!api_split_edge_at_vertex(across, v, made).ok()) return false;
                split = true;
                break;
            }
            if (split) break;
        }
    }
    return true;
}

// The strip's ends become tolerant vertices and its sides, pair by pair, tolerant edges.
bool MergeStrip(FACE* face, double width) {
    const std::vector<EDGE*> edges = EdgesOf(face);
    int longEdges = 0;
    for (EDGE* e : edges) longEdges += e->length() > kShortEdgeWidths * width;
    // Two long edges and short ends, the common strip; otherwise its sides are told apart first,
    // and paired edge by edge.
    const bool plain = longEdges == 2;
    std::vector<EDGE*> ends;
    for (EDGE* e : edges)
        if (plain ? e->length() <= kShortEdgeWidths * width : !IsSide(e, edges, width)) ends.push_back(e);
    if (!plain && !PairSides(face, ends, width)) return false;
    const int sides = static_cast<int>(EdgesOf(face).size() - ends.size());
    if (sides < 2 || sides % 2 != 0) return false;
    if (!ends.empty()) {
        ENTITY_LIST list, made;
        for (EDGE* e : ends) list.add(e);
        if (!api_replace_edge_with_tvertex(list, made).ok()) return false;
    }
    if (static_cast<int>(EdgesOf(face).size()) != sides) return false;
    ENTITY_LIST tedges;
    return api_replace_face_with_tedge(face, tedges).ok();
}

// The boxes kept beside the faces follow a face's own changes, not those of its loops: the faces
// round a merge keep their surfaces and lose or move edges, and a box kept from before would
// answer for the body's extent (the default element size) where a later query answers anew.
void ForgetFaceBoxes(BODY* body) {
    ENTITY_LIST faces;
    api_get_faces(body, faces);
    for (ENTITY* f : faces) get_box_container(f).clear();
}

struct Candidate {
    FACE* face;
    bool strip;
    double allowed;  // how far the volume may move with its merge
};

// Merges as one unit of change, kept when every merge went through and the body then checks as
// it did and holds its volume within the candidates' allowance.
struct Unit {
    BODY* body;
    double width;
    bool valid;     // the body checked valid before: it must stay so (one that did not is no worse)
    double volume;  // as it stands

    bool Merge(const std::vector<Candidate>& faces, const std::vector<EDGE*>& edges, aci_NarrowFaceMerge& merged,
               bool again = true) {
        aci_CleanDeltaState();
        aci_RollbackMarkStart();
        bool done = true;
        double allowed = edges.empty() ? 0.0 : kVolumeShare * std::fabs(volume);
        int strips = 0, spots = 0;
        const outcome r = aci_InModifyBracket([&](outcome&) {
            if (!edges.empty()) {
                ENTITY_LIST list, made;
                for (EDGE* e : edges) list.add(e);
                if (!api_replace_edge_with_tvertex(list, made).ok()) {
                    done = false;
                    return;
                }
            }
            for (const Candidate& c : faces) {
                // A face may have gone with the merge of a neighbour.
                if (c.face->is_deleted()) continue;
                allowed += c.allowed;
                if (!(c.strip ? MergeStrip(c.face, width) : aci_CollapseFaceToVertex(c.face))) {
                    done = false;
                    return;
                }
                ++(c.strip ? strips : spots);
            }
        });
        const double after = done && r.ok() ? Volume(body) : 0.0;
        const bool sound = done && r.ok() && (!valid || aci_IsBodyValid(body, false, 0));
        if (!sound || !(std::fabs(after - volume) <= allowed)) {
            aci_RollbackToMarkStart();
            // Rolled back, the body is converted anew at its next query: a check made before
            // no longer answers for it.
            merged.checkedValid = -1;
            // The body as it stands measured again: a part as read can measure apart from the
            // same part once a change to it was undone, by more than a merge moves it. Against
            // a reference that moved so, the merge is tried once more.
            const double now = Volume(body);
            const bool moved = !(std::fabs(now - volume) <= kVolumeShare * std::fabs(volume));
            volume = now;
            return sound && moved && again && Merge(faces, edges, merged, false);
        }
        aci_CleanDeltaState();
        ForgetFaceBoxes(body);
        volume = after;
        merged.strips += strips;
        merged.spots += spots;
        merged.edges += static_cast<int>(edges.size());
        // The check above was of the body as it now stands (nothing after it changes the body).
        if (valid) merged.checkedValid = 1;
        return true;
    }
};

}  // namespace

aci_NarrowFace aci_ClassifyNarrowFace(FACE* face, double width) {
    if (!face || !(width > 0.0)) return aci_NarrowFace::kNone;
    const std::vector<EDGE*> edges = EdgesOf(face);
    if (edges.empty()) return aci_NarrowFace::kNone;
    if (IsSpot(edges, width)) return aci_NarrowFace::kSpot;
    return IsStrip(face, edges, width) ? aci_NarrowFace::kStrip : aci_NarrowFace::kNone;
}

aci_NarrowFaceMerge aci_MergeNarrowFaces(BODY* body, double width) {
    aci_NarrowFaceMerge merged;
    if (!body || !(width > 0.0)) return merged;
    ENTITY_LIST faces;
    api_get_faces(body, faces);
    std::vector<Candidate> found;
    for (ENTITY* f : faces) {
        const aci_NarrowFace kind = aci_ClassifyNarrowFace(static_cast<FACE*>(f), width);
        if (kind != aci_NarrowFace::kNone) found.push_back({static_cast<FACE*>(f), kind == aci_NarrowFace::kStrip, 0.0});
    }
    // Edges shorter than the width outside the narrow faces (whose merges take their own ends):
    // an exporter's stub where a hole's circle meets the outline it touches, two vertices a
    // rounding apart that no mesh can give two nodes, or an arc of one vertex left there. Each
    // becomes a tolerant vertex.
    std::vector<EDGE*> shortEdges;
    {
        std::vector<EDGE*> narrowEdges;
        for (const Candidate& c : found)
            for (EDGE* e : EdgesOf(c.face)) narrowEdges.push_back(e);
        ENTITY_LIST edges;
        api_get_edges(body, edges);
        for (ENTITY* x : edges) {
            auto* e = static_cast<EDGE*>(x);
            if (e->geometry() && e->length() < width &&
                std::find(narrowEdges.begin(), narrowEdges.end(), e) == narrowEdges.end())
                shortEdges.push_back(e);
        }
    }
    if (found.empty() && shortEdges.empty()) return merged;
    // Spots first: a spot at the end of a strip would otherwise stand as a short side of it.
    std::stable_partition(found.begin(), found.end(), [](const Candidate& c) { return !c.strip; });
    Unit unit{body, width, aci_IsBodyValid(body, false, 0), Volume(body)};
    merged.volumeBefore = unit.volume;
    const cax_BBox box = aci_GetBodyBox(body);
    const double diagonal = std::hypot(box.maxX - box.minX, box.maxY - box.minY, box.maxZ - box.minZ);
    for (Candidate& c : found) {
        // The volume is the flux of the position through the faces: taking a face away moves it
        // by that face's share, up to its area times the body's extent (the gap its merge leaves
        // is within the tolerance, closed by the tolerant edge). Any more is a merge gone wrong.
        double area = 0.0;
        aci_GetEntityArea(c.face, &area, 0.01);
        c.allowed = kVolumeShare * std::fabs(unit.volume) + std::fabs(area) * diagonal;
    }
    // All at once, checked and measured once; when that is refused, one by one. An interrupt
    // stops them between merges, each merge kept whole or undone.
    acis_check_interrupt("narrow faces");
    if (!found.empty() && !unit.Merge(found, {}, merged))
        for (const Candidate& c : found) {
            acis_check_interrupt("narrow faces");
            if (!c.face->is_deleted() && !unit.Merge({c}, {}, merged)) ++merged.kept;
        }
    // The short edges after the faces, the same way: all at once, else one by one, a collapse
    // refused leaving its edge as it was.
    shortEdges.erase(std::remove_if(shortEdges.begin(), shortEdges.end(), [](EDGE* e) { return e->is_deleted(); }),
                     shortEdges.end());
    acis_check_interrupt("narrow faces");
    if (!shortEdges.empty() && !unit.Merge({}, shortEdges, merged))
        for (EDGE* e : shortEdges) {
            acis_check_interrupt("narrow faces");
            if (!e->is_deleted() && !unit.Merge({}, {e}, merged)) ++merged.edgesKept;
        }
    merged.volumeAfter = unit.volume;
    return merged;
}

int cax_Body_MergeNarrowFaces(cax_BODY* body, double width, aci_NarrowFaceMerge* merged) {
    return aci_CaxF([&] {
        BODY* b = body ? Acis(body) : nullptr;
        if (!b || !merged || !(width > 0.0)) return 1;
        *merged = aci_MergeNarrowFaces(b, width);
        return 0;
    });
}
