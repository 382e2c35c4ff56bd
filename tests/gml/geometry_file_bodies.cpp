/*
 * Builds a block, a sheet and two edges in the kernel, saves them as SAT files through the cax
 * interface and reads simple facts back from bodies. Both writers wrap their entities in a list
 * for one save call and then delete them whatever the outcome, so the caller is left with a file
 * and a bool.
 */
#include "geometry_file_bodies.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "aci/impl/aci_Handles.h"
#include "aci/impl/aci_SaveFile.h"
#include "aci/impl/aci_caxEntity.h"
#include "aci/impl/aci_caxVertex.h"
#include "cax/impl/cax_EntityList.h"
#include "fixtures/kernel_fixtures.h"
#include "fixtures/sheet_fixtures.h"
#include "kernel/kernel_api.h"
#include "kernel/kernel_base.h"

namespace geometry_file_bodies {

namespace {

void ThrowBadAlloc(const char*) { throw std::bad_alloc(); }

// A null transform in the second call moves the placement into the geometry itself, so the saved
// coordinates are the placed ones.
bool Move(BODY* body, const SPAtransf& t) {
    return api_transform_entity(body, t).ok() && api_change_body_trans(body, nullptr).ok();
}

}  // namespace

bool WriteTwoBodyFile(const std::string& path) {
    BODY* block = kernel_fixtures::make_cuboid(10.0, 20.0, 30.0);   // centred at the origin
    BODY* sheet = kernel_fixtures::make_square_sheet(2, 1);
    // The centred block spans -5..5, -10..10 and -15..15, so adding (6, 12, 18) puts its lowest
    // corner at (1, 2, 3). The sheet is turned first and shifted second: its corner at the origin
    // stays fixed under the turn and lands on kSheetOrigin.
    bool ok = block && sheet && Move(block, translate_transf(SPAvector(6.0, 12.0, 18.0))) &&
              Move(sheet, rotate_transf(40.0 * M_PI / 180.0, SPAvector(1, 0, 0)) *
                              translate_transf(SPAvector(kSheetOrigin[0], kSheetOrigin[1], kSheetOrigin[2])));
    if (ok) {
        ENTITY* items[2] = {block, sheet};
        cax_ENTITY_LIST list{items, 2};
        ok = cax_WriteEntityList_Sat(&list, path.c_str(), 0, 0) == 0;
    }
    if (block) api_del_entity(block);
    if (sheet) api_del_entity(sheet);
    return ok;
}

bool WriteLooseEdgesFile(const std::string& path) {
    EDGE* a = nullptr;
    EDGE* b = nullptr;
    bool ok = api_mk_ed_line(SPAposition(0, 0, 4), SPAposition(3, 0, 4), a).ok() &&
              api_mk_ed_line(SPAposition(3, 0, 4), SPAposition(3, 2, 4), b).ok();
    if (ok) {
        ENTITY* items[2] = {a, b};
        cax_ENTITY_LIST list{items, 2};
        ok = cax_WriteEntityList_Sat(&list, path.c_str(), 0, 0) == 0;
    }
    if (a) api_del_entity(a);
    if (b) api_del_entity(b);
    return ok;
}

Extent VertexExtent(cax_BODY body) {
    // Starting inverted lets the first vertex set both bounds; a body without vertices keeps min
    // above max.
    Extent e{{1e300, 1e300, 1e300}, {-1e300, -1e300, -1e300}};
    cax_ENTITY entity = CaxEntity(body);
    cax_ENTITY_LIST vertices{nullptr, 0};
    cax_Entity_GetVertices(&entity, &vertices);
    for (int i = 0; i < vertices.count; ++i) {
        cax_VERTEX v{static_cast<VERTEX*>(vertices.items[i])};
        cax_Point p{};
        cax_Vertex_GetPoint(&v, &p);
        const double xyz[3] = {p.x, p.y, p.z};
        for (int k = 0; k < 3; ++k) {
            e.min[k] = std::min(e.min[k], xyz[k]);
            e.max[k] = std::max(e.max[k], xyz[k]);
        }
    }
    cax_ClearEntityList(&vertices);
    return e;
}

std::string StringAttribute(cax_BODY body, const char* name) {
    cax_ENTITY entity = CaxEntity(body);
    const char* text = nullptr;
    cax_Entity_GetStringAttribute(&entity, name, &text);
    return text ? text : "";
}

void DeleteBody(cax_BODY body) {
    if (body.body) api_del_entity(body.body);
}

// The earlier checker is kept so that the destructor can put it back.
KernelAllocationFails::KernelAllocationFails() : m_Saved(set_acis_interrupt_checker(&ThrowBadAlloc)) {}

KernelAllocationFails::~KernelAllocationFails() { set_acis_interrupt_checker(m_Saved); }

}  // namespace geometry_file_bodies
