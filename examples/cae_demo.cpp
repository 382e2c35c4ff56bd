// The main job of the library as far as it is built: start the library the way a host
// application does, build a part (a block with a hole through it) on the kernel layer, measure it,
// facet it for display, write it to a kernel save file and read it back, then stop the library.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "app/lib/app_Libraries.h"
#include "cae/impl/CAE_Module.h"
#include "kernel/entity_list.h"
#include "kernel/facet/facet_api.h"
#include "kernel/facet/indexed_mesh_manager.h"
#include "kernel/io/save_restore.h"
#include "kernel/kernel_api.h"
#include "kernel/occ/occ_query.h"
#include "kernel/ops_bool/bool_api.h"
#include "kernel/topology.h"

namespace {

bool Check(const outcome& result, const char* what) {
    if (result.ok()) return true;
    std::fprintf(stderr, "%s failed: error %d (%s)\n", what, result.error_number(),
                 find_err_mess(result.error_number()));
    return false;
}

double Volume(BODY* body) {
    mass_props props;
    mass_props_options options;
    options.set_level(1);
    if (!Check(api_body_mass_props(body, props, &options), "mass properties")) return 0.0;
    return props.get_volume();
}

int Run() {
    // A 20 x 20 x 20 block centred at the origin, minus a cylinder of radius 5 along z.
    BODY* block = nullptr;
    BODY* tool = nullptr;
    if (!Check(api_make_cuboid(20.0, 20.0, 20.0, block), "block")) return 1;
    if (!Check(api_make_frustum(30.0, 5.0, 5.0, 5.0, tool), "cylinder")) return 1;
    if (!Check(api_apply_transf(tool, translate_transf(SPAvector(0.0, 0.0, -15.0))), "move")) return 1;
    if (!Check(api_subtract(tool, block), "subtraction")) return 1;

    ENTITY_LIST faces;
    api_get_faces(block, faces);
    const double volume = Volume(block);
    std::printf("part: block with a hole, %d faces, volume %.4f (expected %.4f)\n", faces.count(),
                volume, 8000.0 - 20.0 * M_PI * 25.0);

    // Display facets.
    INDEXED_MESH_MANAGER manager;
    api_set_mesh_manager(&manager);
    REFINEMENT* refinement = nullptr;
    api_create_refinement(refinement);
    refinement->set_surface_tol(0.01);
    refinement->set_max_edge_length(4.0);
    api_set_entity_refinement(block, refinement);
    if (!Check(api_facet_entity(block), "faceting")) return 1;
    int triangles = 0, nodes = 0;
    for (ENTITY* e : faces) {
        if (const INDEXED_MESH* mesh = get_indexed_mesh(static_cast<FACE*>(e))) {
            triangles += mesh->polygon_count();
            nodes += mesh->node_count();
        }
    }
    std::printf("display facets: %d triangles on %d face nodes\n", triangles, nodes);
    api_delete_entity_facets(block, TRUE);
    api_set_mesh_manager(nullptr);

    // Kernel save file, written and read back.
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("cae_demo_" + std::to_string(::getpid()) + ".txt");
    ENTITY_LIST to_save;
    to_save.add(block);
    FILE* out = std::fopen(path.c_str(), "w");
    if (!out) return 1;
    const bool saved = Check(api_save_entity_list(out, TRUE, to_save), "save");
    std::fclose(out);
    ENTITY_LIST restored;
    FILE* in = std::fopen(path.c_str(), "r");
    const bool read = saved && in && Check(api_restore_entity_list(in, TRUE, restored), "restore");
    if (in) std::fclose(in);
    const auto bytes = std::filesystem::exists(path) ? std::filesystem::file_size(path) : 0;
    std::filesystem::remove(path);
    if (!read || restored.count() != 1) return 1;
    BODY* copy = static_cast<BODY*>(restored[0]);
    std::printf("kernel file: %ju bytes, restored body volume %.4f\n", static_cast<std::uintmax_t>(bytes),
                Volume(copy));

    api_del_entity(copy);
    api_del_entity(block);
    return std::fabs(volume - (8000.0 - 20.0 * M_PI * 25.0)) < 1e-3 ? 0 : 1;
}

}  // namespace

int main() {
    int counter = 0;
    CAE_Module_initialize(counter);
    std::printf("library started: %d components up\n", counter);
    const int status = Run();
    CAE_Module_finalize(counter);
    std::printf("library stopped: %d components up\n", counter);
    return status == 0 && counter == 0 ? 0 : 1;
}
