/*
 * Builders for test input: they start the modeller and make wires, sheet faces and tagged
 * entities. LineEdge and PolygonFace both make a wire from points first and return a pointer into
 * the resulting body, or null when a checked kernel call fails. Start has to run before the
 * builders that call the kernel.
 */
#include "acm_test_util.h"

#include "aci/impl/aci_AttribRegistry.h"
#include "aci/impl/aci_BackPointer.h"
#include "aci/impl/aci_CallFrame.h"
#include "acm/impl/acm_AttribRegistry.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/io/save_restore.h"
#include "kernel/kernel_api.h"
#include "kernel/ops_build/build_api.h"

namespace acm_test {

void Start() {
    kernel_fixtures::start_modeller();
    // The initialiser of a static local runs on the first call, so later calls skip the
    // registration but still repeat the modeller start and the save version.
    static const bool registered = [] {
        aci_RegisterAttributeRestoreDefs();
        acm_RegisterAttributeRestoreDefs();
        return true;
    }();
    (void)registered;
    api_save_version(17, 0);
}

BODY* FirstBody(const ENTITY_LIST& list) {
    for (ENTITY* e : list)
        if (is_BODY(e)) return static_cast<BODY*>(e);
    return nullptr;
}

EDGE* LineEdge(double length) {
    const SPAposition pts[2] = {SPAposition(0, 0, 0), SPAposition(length, 0, 0)};
    BODY* body = nullptr;
    if (!api_make_wire(nullptr, 2, pts, body).ok()) return nullptr;
    ENTITY_LIST edges;
    api_get_edges(body, edges);
    return static_cast<EDGE*>(edges[0]);
}

FACE* PolygonFace(std::vector<SPAposition> pts) {
    // Repeating the first point closes the wire. The list must not be empty, since front() needs
    // an element.
    pts.push_back(pts.front());
    BODY* wire = nullptr;
    if (!api_make_wire(nullptr, static_cast<int>(pts.size()), pts.data(), wire).ok()) return nullptr;
    ENTITY_LIST faces;
    if (!api_cover_wires(wire, nullptr, faces).ok() || faces.iteration_count() != 1) return nullptr;
    return static_cast<FACE*>(faces[0]);
}

void TagWithBackPointers(ENTITY* entity, std::vector<std::unique_ptr<int>>& objects) {
    ENTITY_LIST all;
    api_get_faces(entity, all);
    api_get_coedges(entity, all);
    api_get_vertices(entity, all);
    aci_InModifyBracket([&](outcome&) {
        for (ENTITY* e : all) {
            // Each int has its own heap block, so its address stays valid when the vector grows.
            objects.push_back(std::make_unique<int>(0));
            aci_BackPointer::SetOnEntity(e, objects.back().get(), nullptr);
        }
    });
}

}  // namespace acm_test
