/*
 * Lets tests plant, query and drop failed-faceting marks on a kernel face, read the faceting call
 * count and build a cylinder. The marks are looked up by entity, so the calls share state only
 * through the face passed in.
 */
#include "facet_marks.h"

#include "aci/impl/aci_Face.h"
#include "aci/impl/aci_ValidMesh.h"
#include "acm/impl/acm_Face.h"
#include "face_cell_bodies.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/kernel_api.h"
#include "kernel/topology.h"

namespace facet_marks {

namespace {
void Mark(ENTITY* e) {
    // Neighbouring coedges share a vertex, so it arrives here twice; the lookup makes the second
    // visit reset the existing mark.
    if (aci_ValidMesh* m = aci_ValidMesh::Find(e))
        m->Set(nullptr, aci_ValidMesh::kFailed, false, true);
    else
        new aci_ValidMesh(e, nullptr, aci_ValidMesh::kFailed, false, true);
}
}  // namespace

void MarkFacetingFailed(cax_ENTITY face) {
    FACE* f = static_cast<FACE*>(face.entity);
    Mark(f);
    for (LOOP* loop = f->loop(); loop; loop = loop->next()) {
        COEDGE* c = loop->start();
        // Testing last lets a loop of one coedge that follows itself be marked once; a null next
        // ends an open chain. The start coedge must not be null.
        do {
            Mark(c);
            Mark(c->start());
            Mark(c->end());
            c = c->next();
        } while (c && c != loop->start());
    }
}

bool FaceAttempted(cax_ENTITY face) {
    const aci_ValidMesh* m = aci_ValidMesh::Find(face.entity);
    return m && m->Attempted();
}

void ForgetFaceting(cax_ENTITY face) { aci_Face::InvalidateMesh(static_cast<FACE*>(face.entity)); }

int FacetingCalls() { return acm_Face::CallCount(); }

cax_BODY CylinderBody(double radius, double height) {
    // The kernel has to be started before a body is made.
    face_cell::Start();
    return cax_BODY{kernel_fixtures::make_cylinder(radius, height)};
}

}  // namespace facet_marks
