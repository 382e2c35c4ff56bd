/*
 * Prepares the modeller for the attribute tests and gives them short ways to reach the topology of
 * a body. Start comes first in a test, as it registers the restore definitions and fixes the save
 * version on which the expected records depend.
 */
#include "attrib_test_util.h"

#include "aci/impl/aci_AttribRegistry.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_Face.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/io/save_restore.h"
#include "kernel/kernel_api.h"

namespace attrib_test {

void Start() {
    kernel_fixtures::start_modeller();
    // The static initialiser runs the registration once per process, however many tests call
    // Start.
    static const bool registered = [] {
        aci_RegisterAttributeRestoreDefs();
        return true;
    }();
    (void)registered;
    api_save_version(17, 0);
}

void InFailingBracket(const std::function<void()>& work) {
    aci_InModifyBracket([&](outcome& result) {
        work();
        // Set after the work, a nonzero outcome makes the bracket fail, so the changes are made in
        // full and then rolled back.
        result = outcome(1);
    });
}

ENTITY_LIST Faces(ENTITY* body) {
    ENTITY_LIST l;
    api_get_faces(body, l);
    return l;
}
ENTITY_LIST Edges(ENTITY* body) {
    ENTITY_LIST l;
    api_get_edges(body, l);
    return l;
}
ENTITY_LIST Vertices(ENTITY* body) {
    ENTITY_LIST l;
    api_get_vertices(body, l);
    return l;
}

// Compares addresses among faces, edges, coedges and vertices only; for other entities, such as
// loops, the answer is false.
bool InBody(ENTITY* body, const ENTITY* entity) {
    ENTITY_LIST all;
    api_get_entities(body, all, topo_filter::FACE | topo_filter::EDGE | topo_filter::COEDGE | topo_filter::VERTEX);
    for (ENTITY* e : all)
        if (e == entity) return true;
    return false;
}

std::vector<COEDGE*> FaceCoedges(FACE* face) {
    ENTITY_LIST l;
    aci_Face::GetCoedges(face, l);
    std::vector<COEDGE*> out;
    for (ENTITY* e : l) out.push_back(static_cast<COEDGE*>(e));
    return out;
}

// Crosses the first edge of face 0 through the partner coedge, which exists because each edge of a
// solid cuboid joins two faces.
void AdjacentFaces(BODY* body, FACE*& a, FACE*& b) {
    ENTITY_LIST faces = Faces(body);
    a = static_cast<FACE*>(faces[0]);
    COEDGE* c = a->loop()->start();
    b = c->partner()->loop()->face();
}

}  // namespace attrib_test
