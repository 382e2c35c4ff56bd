#include "aci/impl/aci_GeometricModel.h"

#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_EntityRoutines.h"
#include "kernel/attrib.h"
#include "kernel/cells/cellular_topology.h"
#include "kernel/entity_list.h"
#include "kernel/kernel_api.h"
#include "kernel/topology.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

bool HasCurve(const EDGE* e) { return e && e->geometry(); }

BODY* AsBody(ENTITY* e) { return e && e->identity(1) == BODY_TYPE ? static_cast<BODY*>(e) : nullptr; }

// Faces of a shell: the complete walk (subshells included) or the list walk (first list only).
template <class Visit>
void ForEachShellFace(const SHELL* shell, bool complete, Visit visit) {
    for (FACE* f = shell->first_face(); f; f = complete ? f->next_face() : f->next()) visit(f);
}

template <class Visit>
void ForEachFace(BODY* body, bool complete, Visit visit) {
    for (LUMP* l = body->lump(); l; l = l->next())
        for (SHELL* s = l->shell(); s; s = s->next()) ForEachShellFace(s, complete, visit);
}

// The coedges of a loop from its first along next until the walk is back at the first (or meets
// a null link).
template <class Visit>
void ForEachLoopCoedge(const LOOP* loop, Visit visit) {
    COEDGE* first = loop->start();
    for (COEDGE* c = first; c;) {
        visit(c);
        c = c->next();
        if (c == first) break;
    }
}

bool IsSheetFace(const FACE* f) { return f->sides() == DOUBLE_SIDED && f->cont() == BOTH_OUTSIDE; }

void WireEdges(WIRE* first, ENTITY_LIST& edges) {
    for (WIRE* w = first; w; w = w->next()) aci_InCallFrame([&] { return api_get_edges(w, edges); });
}

}  // namespace

// ---------------------------------------------------------------------------------------------
void aci_GetWireCoedgesAndVertices(ENTITY* entity, ENTITY_LIST& coedges, ENTITY_LIST& vertices) {
    if (!entity) return;
    ENTITY_LIST edges;
    if (BODY* body = AsBody(entity)) {
        WireEdges(body->wire(), edges);
        for (LUMP* l = body->lump(); l; l = l->next())
            for (SHELL* s = l->shell(); s; s = s->next()) WireEdges(s->wire(), edges);
    } else if (entity->identity(1) == SHELL_TYPE) {
        WireEdges(static_cast<SHELL*>(entity)->wire(), edges);
    } else {
        return;
    }
    for (ENTITY* e : edges) {
        EDGE* edge = static_cast<EDGE*>(e);
        if (HasCurve(edge) && edge->coedge()) coedges.add(edge->coedge());
    }

    // Vertices in chain order: a pair of consecutive edges that share a vertex contributes the
    // far vertex of the second edge; an unchained edge contributes both of its vertices.
    EDGE* previous = nullptr;
    bool chained = false;
    for (ENTITY* e : edges) {
        EDGE* edge = static_cast<EDGE*>(e);
        if (previous) {
            aci_EdgeVertices record{};
            const bool shared = aci_OrderSharedVertex(previous, edge, &record);
            if (!chained) {
                vertices.add(record.vertices[0]);
                vertices.add(record.vertices[1]);
            }
            if (shared) vertices.add(record.vertices[3]);
            chained = shared;
        }
        previous = edge;
    }
    if (previous && !chained) {
        vertices.add(previous->start());
        vertices.add(previous->end());
    }
}

namespace {

// The walk of the faces of a body, staged so that the loads of independent entities overlap:
// the faces first, then their loops, then the coedge rings of several loops side by side, then
// the edges of the coedges. Each coedge's edge, curve test and end vertices are read once, while
// the coedge is at hand, and kept beside it, so that the vertex step and the edge list read no
// entity again. On a large body (entities spread over the heap after many Booleans) this keeps
// the time per entity what it is on a small one.
struct FaceCoedge {
    COEDGE* coedge;
    EDGE* edge;
    VERTEX* start;
    VERTEX* end;
    bool curve;   // the edge bears a curve
};

constexpr std::size_t kAhead = 8;   // prefetch distance, in entries
constexpr std::size_t kRings = 16;  // loop rings walked side by side

void Prefetch(const void* p) {
    if (p) __builtin_prefetch(p);
}

void CollectFaceCoedges(BODY* body, ENTITY_LIST& faces, std::vector<FaceCoedge>& out) {
    std::vector<FACE*> faceOrder;
    ForEachFace(body, true, [&](FACE* f) {
        faces.add(f, false);
        faceOrder.push_back(f);
    });

    std::vector<LOOP*> loops;
    loops.reserve(faceOrder.size() + faceOrder.size() / 4);
    for (std::size_t i = 0; i < faceOrder.size(); ++i) {
        if (i + kAhead < faceOrder.size()) Prefetch(faceOrder[i + kAhead]);
        for (LOOP* loop = faceOrder[i]->loop(); loop; loop = loop->next()) loops.push_back(loop);
    }

    // Rings of up to kRings loops advance one coedge per round each, then are appended in loop
    // order.
    std::vector<COEDGE*> ring[kRings];
    std::vector<COEDGE*> coedges;
    coedges.reserve(loops.size() * 4);
    for (std::size_t base = 0; base < loops.size(); base += kRings) {
        const std::size_t n = std::min(kRings, loops.size() - base);
        COEDGE* first[kRings];
        COEDGE* at[kRings];
        for (std::size_t k = 0; k < n; ++k) {
            if (base + kRings + k < loops.size()) Prefetch(loops[base + kRings + k]);
            first[k] = at[k] = loops[base + k]->start();
            Prefetch(at[k]);
            ring[k].clear();
        }
        for (bool active = true; active;) {
            active = false;
            for (std::size_t k = 0; k < n; ++k) {
                if (!at[k]) continue;
                ring[k].push_back(at[k]);
                COEDGE* next = at[k]->next();
                at[k] = next == first[k] ? nullptr : next;
                Prefetch(at[k]);
                active = active || at[k];
            }
        }
        for (std::size_t k = 0; k < n; ++k) coedges.insert(coedges.end(), ring[k].begin(), ring[k].end());
    }

    out.reserve(coedges.size());
    for (std::size_t i = 0; i < coedges.size(); ++i) {
        // The coedge two distances ahead, its edge one distance ahead.
        if (i + 2 * kAhead < coedges.size()) Prefetch(coedges[i + 2 * kAhead]);
        if (i + kAhead < coedges.size()) Prefetch(coedges[i + kAhead]->edge());
        COEDGE* c = coedges[i];
        EDGE* e = c->edge();
        VERTEX* s = nullptr;
        VERTEX* t = nullptr;
        if (e) {
            s = c->sense() == FORWARD ? e->start() : e->end();
            t = c->sense() == FORWARD ? e->end() : e->start();
        }
        out.push_back(FaceCoedge{c, e, s, t, HasCurve(e)});
    }
}

// The traversal proper; edges (when asked) receives the edge of every coedge listed, in list
// order, and the vertex step runs only when vertices are asked for.
void Traverse(BODY* body, ENTITY_LIST& faces, ENTITY_LIST& coedges, ENTITY_LIST* vertices,
              std::vector<EDGE*>* edges) {
    ENTITY_LIST wireVertices;
    aci_GetWireCoedgesAndVertices(body, coedges, vertices ? *vertices : wireVertices);
    const int wireCount = coedges.count();

    // End points of the coedges in list order (entries already there are read as they come).
    std::vector<std::pair<VERTEX*, VERTEX*>> ends;
    ends.reserve(wireCount);
    for (int i = 0; i < wireCount; ++i) {
        const COEDGE* c = static_cast<const COEDGE*>(coedges[i]);
        ends.emplace_back(c ? c->start() : nullptr, c ? c->end() : nullptr);
        if (edges && c) edges->push_back(c->edge());
    }

    std::vector<FaceCoedge> walked;
    CollectFaceCoedges(body, faces, walked);
    for (const FaceCoedge& fc : walked) {
        if (fc.curve) {
            if (coedges.add(fc.coedge) == static_cast<int>(ends.size())) {
                ends.emplace_back(fc.start, fc.end);
                if (edges) edges->push_back(fc.edge);
            }
        } else if (vertices) {
            vertices->add(fc.start);
        }
    }

    // The coedge end points, only when the faces brought curve-bearing coedges.
    if (!vertices || coedges.count() == wireCount) return;
    const VERTEX* last = nullptr;
    bool first = true;
    for (int i = 0; i < coedges.count(); ++i) {
        if (!coedges[i]) continue;
        VERTEX* s = ends[i].first;
        VERTEX* e = ends[i].second;
        if (first) {
            vertices->add(s);
            vertices->add(e);
            last = e;
            first = false;
            continue;
        }
        if (s != last) {
            vertices->add(s);
            last = s;
        }
        if (e != last) {
            vertices->add(e);
            last = e;
        }
    }
}

}  // namespace

void aci_TraverseBody(ENTITY* entity, ENTITY_LIST& faces, ENTITY_LIST& coedges, ENTITY_LIST& vertices) {
    if (BODY* body = AsBody(entity)) Traverse(body, faces, coedges, &vertices, nullptr);
}

void aci_GetEdgeList(ENTITY* entity, ENTITY_LIST& edges) {
    BODY* body = AsBody(entity);
    if (!body) return;
    ENTITY_LIST faces, coedges;
    std::vector<EDGE*> coedgeEdges;
    Traverse(body, faces, coedges, nullptr, &coedgeEdges);
    for (EDGE* e : coedgeEdges) edges.add(e);
}

void aci_GetCellList(ENTITY* entity, ENTITY_LIST& cells) {
    BODY* body = AsBody(entity);
    if (!body) return;
    for (LUMP* l = body->lump(); l; l = l->next()) {
        const ATTRIB* a = find_attrib(l, ATTRIB_CT_TYPE, ATTRIB_CELL_TYPE);
        if (!a) continue;
        for (CELL* c = static_cast<const ATTRIB_CELL*>(a)->cell(); c; c = c->next())
            if (is_CELL3D(c) && c->valid()) cells.add(c);
    }
}

int aci_GetNumberOfCells(ENTITY* body) {
    ENTITY_LIST cells;
    aci_GetCellList(body, cells);
    return cells.iteration_count();
}

void aci_GetShellList(ENTITY* entity, ENTITY_LIST& shells) {
    BODY* body = AsBody(entity);
    if (!body) return;
    for (LUMP* l = body->lump(); l; l = l->next())
        for (SHELL* s = l->shell(); s; s = s->next()) shells.add(s);
}

void aci_GetTolerantEntityList(ENTITY* body, ENTITY_LIST& list) {
    ENTITY_LIST faces, coedges, vertices;
    aci_TraverseBody(body, faces, coedges, vertices);
    for (ENTITY* c : coedges)
        if (is_TEDGE(static_cast<COEDGE*>(c)->edge())) list.add(c);
    for (ENTITY* v : vertices)
        if (is_TVERTEX(v)) list.add(v);
}

void aci_GetSolidFaces(ENTITY* entity, ENTITY_LIST& faces) {
    if (BODY* body = AsBody(entity))
        ForEachFace(body, false, [&](FACE* f) {
            if (!IsSheetFace(f)) faces.add(f);
        });
}

void aci_GetShellFaces(ENTITY* entity, ENTITY_LIST& faces) {
    if (BODY* body = AsBody(entity))
        ForEachFace(body, false, [&](FACE* f) {
            if (IsSheetFace(f)) faces.add(f);
        });
}

void aci_GetCoedgesOnShells(ENTITY* body, ENTITY_LIST& coedges) {
    ENTITY_LIST faces;
    aci_GetShellFaces(body, faces);
    for (ENTITY* f : faces)
        for (LOOP* loop = static_cast<FACE*>(f)->loop(); loop; loop = loop->next())
            ForEachLoopCoedge(loop, [&](COEDGE* c) { coedges.add(c); });
}

void aci_GetWireCoedges(ENTITY* entity, ENTITY_LIST& coedges) {
    BODY* body = AsBody(entity);
    if (!body) return;
    ENTITY_LIST work;   // one list for the whole body
    for (LUMP* l = body->lump(); l; l = l->next())
        for (SHELL* s = l->shell(); s; s = s->next())
            for (WIRE* w = s->wire(); w; w = w->next()) {
                work.add(w->coedge());
                work.init();
                for (ENTITY* e; (e = work.next()) != nullptr;) {
                    const COEDGE* c = static_cast<const COEDGE*>(e);
                    if (c->next()) work.add(c->next());
                    if (c->previous()) work.add(c->previous());
                }
                work.init();
                for (ENTITY* e; (e = work.next()) != nullptr;)
                    if (HasCurve(static_cast<COEDGE*>(e)->edge())) coedges.add(e);
            }
}

void aci_CountEntities(ENTITY* body, int* vertices, int* coedges, int* faces, int* cells) {
    if (!body) return;
    ENTITY_LIST f, c, v, cl;
    aci_TraverseBody(body, f, c, v);
    aci_GetCellList(body, cl);
    if (vertices) *vertices = v.iteration_count();
    if (coedges) *coedges = c.iteration_count();
    if (faces) *faces = f.iteration_count();
    if (cells) *cells = cl.iteration_count();
}

int aci_GetNumberOfVertices(ENTITY* entity) {
    ENTITY_LIST vertices;
    api_get_vertices(entity, vertices);
    return vertices.iteration_count();
}

void aci_GetVertices(ENTITY* entity, ENTITY_LIST& vertices) { api_get_vertices(entity, vertices); }

bool aci_ListContains(ENTITY_LIST& list, const ENTITY* entity) {
    list.init();
    for (ENTITY* e; (e = list.next()) != nullptr;)
        if (e == entity) return true;
    return false;
}

bool aci_GetAdjacentEntities(ENTITY* entity, ENTITY_LIST& list) {
    if (!entity) return false;
    int down = 0;
    if (entity->identity(1) == EDGE_TYPE)
        down = topo_filter::VERTEX;   // the edge's vertices
    else if (entity->identity(1) == FACE_TYPE)
        down = topo_filter::EDGE;     // the face's edges
    else
        return false;
    ENTITY_LIST parts;
    api_get_entities(entity, parts, down);
    for (ENTITY* p : parts) {
        ENTITY_LIST round;
        api_get_entities(p, round, topo_filter::FACE);   // the faces round it
        for (ENTITY* r : round)
            if (r != entity) list.add(r);
    }
    return true;
}

bool aci_GetFaceSubEntities(ENTITY_LIST& faces, ENTITY_LIST& list) {
    constexpr int kSubEntities = topo_filter::VERTEX | topo_filter::EDGE | topo_filter::COEDGE | topo_filter::LOOP;
    faces.init();
    for (ENTITY* e; (e = faces.next()) != nullptr;)
        if (e->identity(1) == FACE_TYPE) api_get_entities(e, list, kSubEntities);
    return !list.empty();
}
