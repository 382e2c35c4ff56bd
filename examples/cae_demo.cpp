// The main job of the library as far as it is built: start the library the way a host
// application does, build a part (a block with a hole through it) on the kernel layer, measure it,
// facet its faces into display meshes, fill it with tetrahedra through both tetrahedral mesher
// bridges, measure the tetrahedra's quality and run the solver's element checks, store the mesh in
// a model database and read it back, write the part to a kernel save file and import it as a geometry file,
// build the part's geometric model with seeds on its edges and a mesh record of its facets,
// soften an edge with virtual topology, subdivide a face into quadrilaterals, partition the part's cell with a sheet on a
// datum plane of the part's feature list (at offset 0, then again on a fresh copy after the offset is edited to 2),
// sketch a rectangle on a side face and solve, drag and dimension it, draw the outline of a plate as an old sketch and
// move one of its corners, place an old sketch on the block's top face by a coincidence with one of
// its corners and move the block under it, then stop the library.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/bme/bme_ElementClass.h"
#include "app/bme/bme_FEMList.h"
#include "app/bme/bme_Mesh.h"
#include "app/bas/bas_Mdb.h"
#include "app/eqc/eqc_ElementQualityChecks.h"
#include "app/omu/omu_Varray.h"
#include "app/lib/app_Libraries.h"
#include "app/nex/nex_Exception.h"
#include "app/uti/uti_CoordCont3D.h"
#include "aci/impl/aci_BackPointer.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_Face.h"
#include "aci/impl/aci_GeometricModel.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_SplitCells.h"
#include "acm/impl/acm_Face.h"
#include "acm/impl/acm_MPS2D.h"
#include "cae/impl/CAE_Module.h"
#include "kernel/cells/ct_api.h"
#include "kernel/entity_list.h"
#include "kernel/facet/facet_api.h"
#include "kernel/geometry.h"
#include "kernel/io/save_restore.h"
#include "kernel/kernel_api.h"
#include "kernel/query/query_api.h"
#include "kernel/ops_bool/bool_api.h"
#include "kernel/ops_build/build_api.h"
#include "kernel/topology.h"
#include "gme/impl/gme_Mesh.h"
#include "tet/impl/tet_FluentMesher.h"
#include "tet/impl/tet_SimulogMesher.h"
#include "cae_demo/datum_steps.h"
#include "cae_demo/model_steps.h"
#include "cae_demo/partition_steps.h"
#include "cae_demo/old_sketch_display.h"
#include "cae_demo/old_sketch_section.h"
#include "cae_demo/placement_steps.h"
#include "cae_demo/old_sketch_steps.h"
#include "cae_demo/sketch_steps.h"
#include "cae_demo/smooth_steps.h"
#include "pmj/impl/pmj_PartJob.h"

namespace {

bool Check(const outcome& result, const char* what) {
    if (result.ok()) return true;
    std::fprintf(stderr, "%s failed: error %d (%s)\n", what, result.error_number(),
                 find_err_mess(result.error_number()));
    return false;
}

// One loop of a planar sheet: straight pieces through the corners, or a circle of two half arcs.
struct Loop {
    std::vector<std::pair<double, double>> corners;
    double cx = 0, cy = 0, radius = 0;  // a circle when radius > 0
};

bool LoopWire(const Loop& loop, BODY*& wire) {
    std::vector<EDGE*> edges;
    if (loop.radius > 0) {
        for (int half = 0; half < 2; ++half) {
            EDGE* e = nullptr;
            const SPAvector major(half == 0 ? loop.radius : -loop.radius, 0, 0);
            if (!Check(api_mk_ed_ellipse(SPAposition(loop.cx, loop.cy, 0), SPAunit_vector(0, 0, 1), major, 1.0, 0.0,
                                         M_PI, e),
                       "hole arc"))
                return false;
            edges.push_back(e);
        }
    } else {
        for (std::size_t i = 0; i < loop.corners.size(); ++i) {
            const auto& a = loop.corners[i];
            const auto& b = loop.corners[(i + 1) % loop.corners.size()];
            EDGE* e = nullptr;
            if (!Check(api_mk_ed_line(SPAposition(a.first, a.second, 0), SPAposition(b.first, b.second, 0), e),
                       "plate side"))
                return false;
            edges.push_back(e);
        }
    }
    return Check(api_make_ewire(static_cast<int>(edges.size()), edges.data(), wire), "loop wire");
}

// The outline of the third plate of the planar part: two notches.
const std::vector<std::pair<double, double>> kNotchedPlate = {{70, 0},  {78, 0},   {78, 5},  {82, 5},
                                                              {82, 0},  {100, 0},  {100, 20}, {92, 20},
                                                              {92, 15}, {88, 15},  {88, 20}, {70, 20}};

// A planar part of three plates side by side, one sheet body: a plate with four notches in its
// lower side and one in its upper side, a plate with two round holes, and a plate with a hole and
// two notches.
BODY* PlanarPart() {
    const std::vector<Loop> loops = {
        {{{0, 0}, {4, 0}, {4, 6}, {6, 6}, {6, 0}, {10, 0}, {10, 6}, {12, 6}, {12, 0}, {16, 0}, {16, 6}, {18, 6},
          {18, 0}, {22, 0}, {22, 6}, {24, 6}, {24, 0}, {30, 0}, {30, 20}, {17, 20}, {17, 14}, {13, 14}, {13, 20},
          {0, 20}}},
        {{{35, 0}, {65, 0}, {65, 20}, {35, 20}}},
        {{}, 43, 10, 3},
        {{}, 56, 10, 4},
        {kNotchedPlate},
        {{}, 85, 9, 2.5},
    };
    ENTITY_LIST wires;
    for (const Loop& loop : loops) {
        BODY* wire = nullptr;
        if (!LoopWire(loop, wire)) return nullptr;
        wires.add(wire);
    }
    BODY* sheet = nullptr;
    ENTITY_LIST uncovered;
    if (!Check(api_cover_planar_wires(wires, sheet, uncovered, TRUE), "planar part") || !sheet ||
        uncovered.count() != 0)
        return nullptr;
    return Check(api_change_body_trans(sheet, nullptr), "planar part placement") ? sheet : nullptr;
}

double Volume(BODY* body) {
    mass_props props;
    mass_props_options options;
    options.set_level(1);
    if (!Check(api_body_mass_props(body, props, &options), "mass properties")) return 0.0;
    return props.get_volume();
}

// A boundary mesh record of triangles on numbered points.
std::unique_ptr<bme_Mesh> BoundaryMeshOf(std::vector<float> xyz, std::vector<int> tris) {
    uti_CoordCont3D coords(xyz.data(), static_cast<int>(xyz.size()), 3);
    bme_ElementClass* classes[1] = {
        bme_ElementClass::ConstructObject(static_cast<int>(tris.size() / 3), "S3", tris.data(), 3)};
    return std::make_unique<bme_Mesh>(1u, static_cast<unsigned>(xyz.size() / 3), coords, 1u, classes,
                                      bme_MESH_ORPHAN, 3u, nullptr);
}

// The block's surface sized to the element size as the part job makes it (the seeds of a part
// seed on every edge, each face's facets refitted to them and filled to the size by the triangle
// refiner), on a copy of the block; null, with the reason printed, when it cannot be made.
std::unique_ptr<bme_Mesh> SizedSurface(BODY* block, double size) {
    BODY* copy = nullptr;
    if (!Check(api_copy_body(block, copy), "copy of the block")) return nullptr;
    PartJob job(cax_BODY{copy});
    try {
        job.BuildModel();
        job.ApplyControls(size, 0.1);
        std::string why;
        const std::unique_ptr<SurfaceMesher> mesher = MakeSurfaceMesher(false, false, why);
        if (!mesher) throw JobError(why);
        const SurfaceMesh surface = job.MeshSurface(*mesher, size);
        return BoundaryMeshOf(surface.xyz, surface.triangles);
    } catch (const JobError& e) {
        std::printf("sized surface: %s\n", e.what());
    } catch (const nex_Exception& e) {
        std::printf("sized surface: %s\n", e.AsString().CStr());
    }
    return nullptr;
}

// The boundary mesh record of the faces' display meshes: joined at their shared edge nodes, each
// triangle turned to agree with its nodes' outward normals.
std::unique_ptr<bme_Mesh> BoundaryMesh(const std::vector<cax_DisplayMesh*>& meshes) {
    std::map<std::array<float, 3>, int> ids;
    std::vector<float> xyz;
    std::vector<int> tris;
    for (const cax_DisplayMesh* mesh : meshes) {
        if (!mesh) continue;
        for (int p = 0; p < mesh->elementCount; ++p) {
            int v[3];
            double normal[3] = {0, 0, 0};
            const float* x[3];
            for (int k = 0; k < 3; ++k) {
                const int n = mesh->elements[3 * p + k];
                x[k] = mesh->positions + 3 * n;
                for (int c = 0; c < 3; ++c) normal[c] += mesh->normals[3 * n + c];
                std::array<float, 3> key = {x[k][0], x[k][1], x[k][2]};
                auto it = ids.emplace(key, static_cast<int>(ids.size())).first;
                if (it->second == static_cast<int>(xyz.size() / 3)) xyz.insert(xyz.end(), key.begin(), key.end());
                v[k] = it->second;
            }
            double a[3], b[3];
            for (int c = 0; c < 3; ++c) {
                a[c] = x[1][c] - x[0][c];
                b[c] = x[2][c] - x[0][c];
            }
            const double cross[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
            if (cross[0] * normal[0] + cross[1] * normal[1] + cross[2] * normal[2] < 0) std::swap(v[1], v[2]);
            tris.insert(tris.end(), v, v + 3);
        }
    }
    return BoundaryMeshOf(std::move(xyz), std::move(tris));
}

// Smallest corner angle, in degrees, of the triangles of a boundary mesh record.
double SmallestAngle(const bme_Mesh& mesh) {
    gme_Mesh probe(mesh, 0u);
    bme_FEMElemList all(&probe);
    all.SetAll();
    cow_List<float> small;
    if (!probe.GetQuality(MQM_SMALL_ANGLE, all, small)) return 0.0;
    float smallest = 180.0f;
    for (int i = 0; i < small.Size(); ++i) smallest = std::min(smallest, small[i]);
    return smallest;
}

// Meshes the region with one bridge and prints its counts and the tetrahedra's volume; the mesh
// comes back as a first-order solid mesh.
std::unique_ptr<gme_Mesh> FillWithTetrahedra(tet_Mesher& mesher, const char* name, const bme_Mesh& boundary,
                                             double volume) {
    if (!mesher.Generate(&boundary, true)) {
        std::printf("%s: tetrahedral meshing failed\n", name);
        return nullptr;
    }
    const int nodes = mesher.NumNodes(), tets = mesher.NumElems();
    std::vector<float> x(nodes), y(nodes), z(nodes);
    std::vector<int> cells(4 * static_cast<std::size_t>(tets));
    std::vector<int*> rows(tets);
    for (int i = 0; i < tets; ++i) rows[i] = &cells[4 * static_cast<std::size_t>(i)];
    if (tets <= 0 || !mesher.GetNodeCoords(x.data(), y.data(), z.data()) || !mesher.GetConnectivity(rows.data()))
        return nullptr;
    double sum = 0.0;
    for (int i = 0; i < tets; ++i) {
        const int* c = rows[i];
        double u[3] = {x[c[1]] - x[c[0]], y[c[1]] - y[c[0]], z[c[1]] - z[c[0]]};
        double v[3] = {x[c[2]] - x[c[0]], y[c[2]] - y[c[0]], z[c[2]] - z[c[0]]};
        double w[3] = {x[c[3]] - x[c[0]], y[c[3]] - y[c[0]], z[c[3]] - z[c[0]]};
        sum += (u[0] * (v[1] * w[2] - v[2] * w[1]) - u[1] * (v[0] * w[2] - v[2] * w[0]) +
                u[2] * (v[0] * w[1] - v[1] * w[0])) / 6.0;
    }
    std::printf("%s: %d nodes, %d tetrahedra, volume %.4f (block %.4f)\n", name, nodes, tets, sum, volume);
    std::vector<float> xyz(3 * static_cast<std::size_t>(nodes));
    for (int i = 0; i < nodes; ++i) {
        xyz[3 * i] = x[i];
        xyz[3 * i + 1] = y[i];
        xyz[3 * i + 2] = z[i];
    }
    uti_CoordCont3D coords(xyz.data(), static_cast<int>(xyz.size()), 3);
    bme_ElementClass* classes[1] = {bme_ElementClass::ConstructObject(tets, "C3D4", cells.data(), 4)};
    return std::make_unique<gme_Mesh>(2u, static_cast<unsigned>(nodes), coords, 1u, classes, bme_MESH_ORPHAN, 3u,
                                      nullptr);
}

// Prints the quality of the mesh by the evaluator's measures and the solver's element checks;
// false when an element is inside out or fails the solver's checks.
bool ReportQuality(gme_Mesh& mesh) {
    bme_FEMElemList all(&mesh);
    all.SetAll();
    cow_List<float> shape, small, large;
    if (!mesh.GetQuality(MQM_SHAPE_FACTOR, all, shape) || !mesh.GetQuality(MQM_SMALL_ANGLE, all, small) ||
        !mesh.GetQuality(MQM_LARGE_ANGLE, all, large))
        return false;
    int bins[5] = {0, 0, 0, 0, 0};
    float worstShape = 1.0f, smallest = 360.0f, largest = 0.0f;
    for (int i = 0; i < shape.Size(); ++i) {
        const float f = shape[i];
        ++bins[std::min(4, std::max(0, static_cast<int>(f * 5.0f)))];
        worstShape = std::min(worstShape, f);
        smallest = std::min(smallest, small[i]);
        largest = std::max(largest, large[i]);
    }
    std::printf("quality: shape factor 0-0.2: %d, 0.2-0.4: %d, 0.4-0.6: %d, 0.6-0.8: %d, 0.8-1: %d; worst %.3f\n",
                bins[0], bins[1], bins[2], bins[3], bins[4], worstShape);
    std::printf("quality: smallest face angle %.1f deg, largest %.1f deg\n", smallest, largest);
    omu_Varray<int> failures, warnings;
    bool unsupported = false;
    mesh.GetSolverQualityChecks(failures, warnings, unsupported, false, false);
    std::printf("solver element checks: %d failed, %d warnings%s\n", failures.length(), warnings.length(),
                unsupported ? " (some element types have no checks)" : "");
    // What those checks look at: they pass a flat tetrahedron, which the shape factor above does not.
    std::printf("  the checks: an element inside out fails; %s\n",
                eqc_ElementQualityChecks::Instance().ImprovedChecks()
                    ? "a solid warns when its smallest nodal Jacobian is below 0.1 of its largest, which on a "
                      "linear tetrahedron (one Jacobian) never happens: its shape and angles are not checked"
                    : "the Jacobian ratio check of solids is off: shapes and angles are not checked");
    if (bins[0] > 0)
        std::printf("  %d of %d tetrahedra have a shape factor below 0.2 all the same: those checks do not see "
                    "them\n",
                    bins[0], shape.Size());
    return failures.length() == 0;
}

// Stores the mesh in a new model database, reads it back and compares the two.
bool StoreAndReadBack(const gme_Mesh& mesh) {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("cae_demo_" + std::to_string(::getpid()) + ".mdb");
    std::filesystem::remove(path);
    bool same = false;
    try {
        bas_Mdb::Create(path.string())->Save("mesh", mesh);
        std::unique_ptr<gme_Mesh> back(bas_Mdb::Open(path.string())->LoadRoot<gme_Mesh>("mesh"));
        same = back && back->GetNumNodes() == mesh.GetNumNodes() && back->GetNumElems() == mesh.GetNumElems();
        const auto bytes = std::filesystem::file_size(path);
        std::printf("model database: %ju bytes, mesh read back %s\n", static_cast<std::uintmax_t>(bytes),
                    same ? "equal" : "DIFFERENT");
    } catch (const std::exception& e) {
        std::printf("model database: %s\n", e.what());
    }
    std::filesystem::remove(path);
    return same;
}

// Mid-point subdivision of a planar side face of the part (one loop, four straight sides) into
// quadrilaterals: every side split at its middle, the loop's vertices as corners. The interface
// objects that the geometric model would record on the face are stood in for by local tags.
bool SubdivideFace(BODY* body) {
    ENTITY_LIST faces;
    api_get_faces(body, faces);
    FACE* face = nullptr;
    for (ENTITY* e : faces) {
        FACE* f = static_cast<FACE*>(e);
        if (f->geometry() && f->geometry()->equation().type() == plane_type && !f->loop()->next() &&
            f->loop()->count_coedges() == 4)
            face = f;
    }
    if (!face) return false;
    std::vector<COEDGE*> coedges;
    face->loop()->coedges(coedges);
    std::vector<int> tags(1 + 2 * coedges.size());
    std::vector<cax_CoedgeMpTable> records(coedges.size());
    std::vector<cax_CoedgeMpTable*> pointers;
    std::vector<VERTEX*> corners;
    aci_InModifyBracket([&](outcome&) {
        aci_BackPointer::SetOnEntity(face, &tags[0], nullptr);
        for (std::size_t i = 0; i < coedges.size(); ++i) {
            aci_BackPointer::SetOnEntity(coedges[i], &tags[1 + 2 * i], nullptr);
            aci_BackPointer::SetOnEntity(coedges[i]->start(), &tags[2 + 2 * i], nullptr);
        }
    });
    for (std::size_t i = 0; i < coedges.size(); ++i) {
        records[i].coedge = coedges[i];
        records[i].parameter = coedges[i]->edge()->geometry()->equation().param(coedges[i]->edge()->mid_pos());
        records[i].sideFraction = 0.5;
        records[i].radialCount = records[i].partnerRadialCount = 2.0;
        pointers.push_back(&records[i]);
        corners.push_back(coedges[i]->start());
    }
    BODY* quads = nullptr;
    {
        acm_MPS2D mps(face, corners.data(), static_cast<int>(corners.size()), pointers.data(),
                      static_cast<int>(pointers.size()));
        if (!mps.GenerateQuads(quads)) {
            std::printf("face subdivision failed: %s\n", aci_GetErrorText());
            return false;
        }
    }
    ENTITY_LIST pieces;
    api_get_faces(quads, pieces);
    std::string areas;
    double total = 0.0;
    for (ENTITY* e : pieces) {
        double area = 0.0, accuracy = 0.0;
        Check(api_ent_area(e, 1e-6, area, accuracy), "area");
        total += area;
        char text[32];
        std::snprintf(text, sizeof text, "%s%.2f", areas.empty() ? "" : " ", area);
        areas += text;
    }
    std::printf("face subdivision: %d quadrilaterals, areas %s (sum %.2f)\n", pieces.count(), areas.c_str(), total);
    api_del_entity(quads);
    return pieces.count() == static_cast<int>(corners.size());
}

// Partition of the part for hexahedral meshing: the part gets one 3-D cell, then a sheet on the
// datum plane (point p, unit normal n) splits that cell into two cells, one each side of the
// plane, whose volumes add up to the part's.
bool PartitionCell(BODY* body, double volume, const double p[3], const double n[3]) {
    if (!Check(api_ct_attach(body), "cell attachment")) return false;
    // A square of side 22 on the plane, centred where the plane meets the line through the
    // origin along its normal: it crosses the whole 20 x 20 x 20 block.
    const SPAvector normal(n[0], n[1], n[2]);
    const SPAposition centre = SPAposition(0, 0, 0) + ((SPAposition(p[0], p[1], p[2]) - SPAposition(0, 0, 0)) % normal) * normal;
    const SPAvector seed = std::fabs(n[0]) < 0.9 ? SPAvector(1, 0, 0) : SPAvector(0, 1, 0);
    SPAvector u = normal * seed;
    u = u / u.len();
    const SPAvector v = normal * u;
    const SPAposition corners[] = {centre - 11 * u - 11 * v, centre + 11 * u - 11 * v, centre + 11 * u + 11 * v,
                                   centre - 11 * u + 11 * v, centre - 11 * u - 11 * v};
    BODY* wire = nullptr;
    FACE* sheet = nullptr;
    if (!Check(api_make_wire(nullptr, 5, corners, wire), "sheet outline") ||
        !Check(api_cover_wire(wire->wire() ? wire->wire() : wire->lump()->shell()->wire(), nullptr, sheet),
               "sheet"))
        return false;
    ENTITY_LIST cells;
    aci_GetCellList(body, cells);
    const bool split = aci_SplitCellsWithSheet(sheet, cells, nullptr, nullptr, 0);
    api_del_entity(wire);
    if (!split) {
        std::printf("partition failed: %s\n", aci_GetErrorText());
        return false;
    }
    cells.clear();
    aci_GetCellList(body, cells);
    std::string volumes;
    double total = 0.0;
    int below = 0, above = 0;  // cells on each side of the plane, by their centroids
    for (ENTITY* e : cells) {
        double v = 0.0, accuracy = 0.0;
        SPAposition centroid;
        SPAmatrix inertia;
        double moments[3];
        SPAunit_vector axes[3];
        Check(api_ct_cell_mass_pr(static_cast<CELL3D*>(e), SPAposition(0, 0, 0), SPAunit_vector(0, 0, 1), 2, 1e-6,
                                  v, centroid, inertia, moments, axes, accuracy),
              "cell volume");
        total += v;
        const double side = (centroid - SPAposition(p[0], p[1], p[2])) % normal;
        (side < 0 ? below : above) += 1;
        char text[32];
        std::snprintf(text, sizeof text, "%s%.4f", volumes.empty() ? "" : " ", v);
        volumes += text;
    }
    std::printf("partition at x = %.4f: %d cells, volumes %s (sum %.4f), %d below and %d above the plane\n", centre.x(),
                cells.count(), volumes.c_str(), total, below, above);
    return cells.count() == 2 && below == 1 && above == 1 && std::fabs(total - volume) < 1e-3;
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

    // A rectangle sketched on the side face at x = 10, solved, dragged and dimensioned.
    const bool sketched = RunSketchSteps(cax_BODY{block});

    // Display meshes, face by face, through the module's facet manager (boundary mode: each face's
    // edge chains, so neighbouring faces share their boundary nodes).
    REFINEMENT* refinement = nullptr;
    api_create_refinement(refinement);
    refinement->set_surface_tol(0.01);
    refinement->set_max_edge_length(4.0);
    api_set_entity_refinement(block, refinement);
    std::vector<cax_DisplayMesh*> displayMeshes;
    int triangles = 0, nodes = 0, edgeChains = 0;
    for (ENTITY* e : faces) {
        cax_DisplayMesh* mesh = acm_Face::GetFacets(e);
        if (!mesh) {
            std::printf("display mesh of a face failed: %s\n", aci_GetErrorText());
            for (cax_DisplayMesh* m : displayMeshes) cax_DisplayMesh_Delete(m);
            return 1;
        }
        displayMeshes.push_back(mesh);
        triangles += mesh->elementCount;
        nodes += mesh->nodeCount;
        edgeChains += mesh->edgeCount;
    }
    std::printf("display meshes: %d faces, %d triangles on %d face nodes, %d edge chains\n",
                static_cast<int>(displayMeshes.size()), triangles, nodes, edgeChains);

    // Tetrahedra through both mesher bridges, from the surface sized as the part job sizes it:
    // the display facets, made for drawing, give slivers of triangles (the smallest angle of
    // theirs is printed beside it) and the tetrahedra on them are as flat.
    std::unique_ptr<bme_Mesh> facetBoundary = BoundaryMesh(displayMeshes);
    // The faces' valid-mesh marks point at the display meshes: removed with them.
    for (cax_DisplayMesh* m : displayMeshes) cax_DisplayMesh_Delete(m);
    aci_InModifyBracket([&](outcome&) {
        for (ENTITY* e : faces) aci_Face::InvalidateMesh(static_cast<FACE*>(e));
    });
    constexpr double kElementSize = 2.0;
    std::unique_ptr<bme_Mesh> boundary = SizedSurface(block, kElementSize);
    if (boundary) {
        std::printf("boundary mesh: %u nodes, %u triangles, smallest angle %.1f deg (the part job's surface at "
                    "element size %.1f; the display facets' smallest angle is %.1f deg)\n",
                    boundary->GetNumNodes(), boundary->GetNumElems(), SmallestAngle(*boundary), kElementSize,
                    SmallestAngle(*facetBoundary));
    } else {
        boundary = std::move(facetBoundary);
        std::printf("boundary mesh: %u nodes, %u triangles, smallest angle %.1f deg (display facets: the sized "
                    "surface failed)\n",
                    boundary->GetNumNodes(), boundary->GetNumElems(), SmallestAngle(*boundary));
    }
    std::unique_ptr<gme_Mesh> tets;
    {
        tet_FluentMesher tgrid;
        tets = FillWithTetrahedra(tgrid, "TGrid bridge", *boundary, volume);
    }
    bool meshed = tets != nullptr;
    {
        tet_SimulogMesher ghs;
        meshed = FillWithTetrahedra(ghs, "GHS3D bridge", *boundary, volume) != nullptr && meshed;
    }
    if (tets) meshed = ReportQuality(*tets) && StoreAndReadBack(*tets) && meshed;
    api_delete_entity_facets(block, TRUE);

    // Kernel save file, written and read back.
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("cae_demo_" + std::to_string(::getpid()) + ".txt");
    ENTITY_LIST to_save;
    to_save.add(block);
    FILE* out = std::fopen(path.c_str(), "w");
    if (!out) return 1;
    const bool saved = Check(api_save_entity_list(out, TRUE, to_save), "save");
    std::fclose(out);
    const auto bytes = std::filesystem::exists(path) ? std::filesystem::file_size(path) : 0;
    BODY* copy = saved ? static_cast<BODY*>(ImportPartFile(path.c_str()).body) : nullptr;
    std::filesystem::remove(path);
    if (!copy) return 1;
    std::printf("kernel file: %ju bytes, restored body volume %.4f\n", static_cast<std::uintmax_t>(bytes),
                Volume(copy));

    // The geometric model takes a body of its own (and deletes it with itself).
    BODY* modelBody = nullptr;
    const bool modelled = Check(api_copy_body(copy, modelBody), "copy for the model") &&
                          RunModelSteps(cax_BODY{modelBody}, 2.0);
    BODY* virtualBody = nullptr;
    const bool softened = Check(api_copy_body(copy, virtualBody), "copy for virtual topology") &&
                          RunVirtualTopology(cax_BODY{virtualBody});

    const bool split = SubdivideFace(copy);
    // The partition sheet comes from a datum plane feature of the part's feature list: the
    // principal YZ plane, read back from the part's datum store; then the offset is edited to 2,
    // the list regenerated, and a fresh copy of the part split on the moved plane.
    BODY* datumBody = nullptr;
    BODY* fresh = nullptr;
    double planePoint[3], planeNormal[3];
    bool datumOk = Check(api_copy_body(copy, datumBody), "copy for the datum plane") &&
                   Check(api_copy_body(copy, fresh), "fresh copy for the moved plane");
    std::unique_ptr<DemoDatumPlane> datumPlane(datumOk ? new DemoDatumPlane(cax_BODY{datumBody}) : nullptr);
    const bool partitioned =
        datumOk && datumPlane->Regenerate(0.0, planePoint, planeNormal) && PartitionCell(copy, volume, planePoint, planeNormal);
    const bool movedPartitioned = datumOk && datumPlane->Regenerate(2.0, planePoint, planeNormal) &&
                                  std::fabs(planePoint[0] - 2.0) < 1e-9 && PartitionCell(fresh, volume, planePoint, planeNormal);
    datumPlane.reset();
    if (fresh) api_del_entity(fresh);
    BODY* cellsBody = nullptr;
    const bool smoothed = partitioned && Check(api_copy_body(copy, cellsBody), "copy for the merged cells") &&
                          RunMergeAndSmooth(cax_BODY{cellsBody});

    // The automatic partition of an L-shaped plate face (one corner of 270 degrees).
    std::vector<SPAposition> corners = {SPAposition(0, 0, 0),   SPAposition(20, 0, 0),  SPAposition(20, 10, 0),
                                        SPAposition(10, 10, 0), SPAposition(10, 20, 0), SPAposition(0, 20, 0),
                                        SPAposition(0, 0, 0)};
    BODY* wire = nullptr;
    FACE* lface = nullptr;
    const bool lshape = Check(api_make_wire(nullptr, static_cast<int>(corners.size()), corners.data(), wire),
                              "L-shaped wire") &&
                        Check(api_cover_wire(wire->wire() ? wire->wire() : wire->lump()->shell()->wire(), nullptr,
                                             lface),
                              "L-shaped face");
    const bool autoPartitioned = lshape && RunAutoPartition(cax_BODY{lface->shell()->lump()->body()});

    // The automatic partition of every face of a planar part with holes and notches.
    BODY* part = PlanarPart();
    const bool partPartitioned = part && RunPartPartition(cax_BODY{part});

    // The outline of one of its plates as an old sketch, with its round hole.
    const bool oldSketched = RunPlateSketch(kNotchedPlate, {85, 9}, 2.5);
    // The same plate as an old sketch's section, covered, partitioned, stored and read back.
    const bool oldSectioned = RunPlateSection(kNotchedPlate, {85, 9}, 2.5);
    // The same plate drawn and picked through the old sketch's display object.
    const bool oldDisplayed = RunPlateDisplay(kNotchedPlate, {85, 9}, 2.5);

    // An old sketch placed on the block's top face, tied to one of its corners, following the
    // block when it moves.
    BODY* placedBody = nullptr;
    const bool placed = Check(api_copy_body(block, placedBody), "copy for the placed sketch") &&
                        RunSketchPlacement(cax_BODY{placedBody});

    api_del_entity(copy);
    api_del_entity(block);
    return std::fabs(volume - (8000.0 - 20.0 * M_PI * 25.0)) < 1e-3 && meshed && modelled && softened && split &&
                   partitioned && movedPartitioned && smoothed && autoPartitioned && partPartitioned && sketched && oldSketched &&
                   oldSectioned && oldDisplayed && placed
               ? 0
               : 1;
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
