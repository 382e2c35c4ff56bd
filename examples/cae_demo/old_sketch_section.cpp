/*
 * Turns an outline with a round hole into a sketch section and then a sheet body, checking each
 * stage against values worked out from the input. The sheet goes on to the partition step, and the
 * sketch itself is saved to a database file and read back. Failing to build the geometry or the
 * shell ends the run at once, while the other checks are gathered and combined in the final
 * result.
 */
#include "old_sketch_section.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <numbers>
#include <string>

#include "aci/impl/aci_Handles.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_caxEntity.h"
#include "app/bas/bas_Mdb.h"
#include "app/gsl/gsl_Matrix.h"
#include "gml/impl/gml_ToolGeometry.h"
#include "partition_steps.h"
#include "ske/impl/ske_Sketch.h"

bool RunPlateSection(const std::vector<std::pair<double, double>>& corners, const std::pair<double, double>& hole,
                     double holeRadius) {
    const std::size_t n = corners.size();
    if (n < 3) return false;
    const gsl_Matrix placement;
    ske_Sketch sketch(&placement, 100.0, -1.0);
    sketch.SetID(2);
    double outline = 0.0;  // the shoelace area of the corners
    for (std::size_t i = 0; i < n; ++i) {
        const auto& [ax, ay] = corners[i];
        const auto& [bx, by] = corners[(i + 1) % n];
        // Each edge adds half a cross product, signed by the direction of travel. The corners (0,
        // 0), (4, 0), (4, 3), (0, 3) give 0 + 6 + 6 + 0 = 12, and in reverse order -12, which is
        // why the magnitude is used below.
        outline += 0.5 * (ax * by - ay * bx);
        if (!sketch.CreateLine(gsl_Point(ax, ay, 0), gsl_Point(bx, by, 0), FOREGROUND, 0)) return false;
    }
    if (!sketch.CreateCircle(gsl_Point(hole.first, hole.second, 0), gsl_Point(hole.first + holeRadius, hole.second, 0),
                             FOREGROUND))
        return false;

    gml_BaseSketch::Failure failure = gml_BaseSketch::NoFailure;
    const bool section = sketch.MakeSection(&failure);
    std::printf("old sketch section of the plate with its hole: %s (failure %d), %d profiles\n",
                section ? "made" : "failed", static_cast<int>(failure), sketch.NmrProfiles());
    bool nested = section && sketch.NmrProfiles() == 2;
    // Profiles are numbered from 1, not 0.
    for (int p = 1; p <= sketch.NmrProfiles(); ++p) {
        // The circle is one geometry and the outline has at least three lines, so a count of 1
        // identifies the hole whatever order the profiles come in.
        const bool isHole = sketch.NmrGeomsInProfile(p) == 1;
        std::printf("  profile %d: %d geometries, %s, enclosure %d, area %.4f\n", p, sketch.NmrGeomsInProfile(p),
                    sketch.IsProfileClosed(p) ? "closed" : "open", sketch.ProfileEnclosure(p), sketch.ProfileArea(p));
        // The outline must report enclosure 0 and the hole 1; a single mismatch keeps nested false
        // for the remaining profiles.
        nested = nested && sketch.ProfileEnclosure(p) == (isHole ? 1 : 0);
    }

    std::unique_ptr<gml_ToolGeometry> shell(sketch.ShellFromSketch());
    if (!shell) {
        std::printf("  shell failed: %s\n", cax_GetErrorString());
        return false;
    }
    cax_BODY sheet = shell->GetCaxBody();
    cax_ENTITY whole = CaxEntity(sheet);
    double area = 0.0;
    cax_Entity_GetArea(&whole, &area, 1e-6);
    const double expected = std::fabs(outline) - std::numbers::pi * holeRadius * holeRadius;
    // The tolerance is relative: an expected area of 1000 allows a difference of 0.1. A hole
    // larger than the outline makes the expected area negative, and then the test cannot pass.
    const bool areaAgrees = std::fabs(area - expected) <= 1e-4 * expected;
    std::printf("  sheet area %.4f, the outline's %.4f minus the hole's %.4f: %.4f%s\n", area, std::fabs(outline),
                std::numbers::pi * holeRadius * holeRadius, expected, areaAgrees ? "" : "  DIFFERENT");
    shell->SetCaxBody(cax_BODY{nullptr});  // the partition's model takes the sheet
    // The local handle is not used after this call, since the sheet has been handed over.
    const bool partitioned = RunPartPartition(sheet);

    // Stored and read back through a model database file.
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("cae_demo_old_sketch_" + std::to_string(::getpid()) + ".mdb"))
                                 .string();
    // A leftover file of the same name is cleared away before the database is created.
    std::filesystem::remove(path);
    bool readBack = false;
    try {
        bas_Mdb::Create(path)->Save("plate sketch", sketch);
        std::unique_ptr<ske_Sketch> back(bas_Mdb::Open(path)->LoadRoot<ske_Sketch>("plate sketch"));
        if (back) {
            for (const ske_Sketch* s : {&sketch, back.get()})
                std::printf("  %s: id %u, %d geometries, %d vertices, %d dimensions, time stamp %.0f\n",
                            s == &sketch ? "stored sketch" : "read back   ", s->GetID(), s->NmrGeoms(), s->NmrVertices(),
                            s->NmrDimensions(), s->GetTimeStamp());
            // The order matters: the loaded sketch is compared before it is sectioned, and its
            // profiles are counted only after the section has been made.
            readBack = back->IsIdenticalTo(sketch) && back->MakeSection(nullptr) && back->NmrProfiles() == 2;
        }
    } catch (const std::exception& e) {
        std::printf("  storing the sketch failed: %s\n", e.what());
    }
    // An exception above leaves readBack false and still reaches this line, so the file is removed
    // either way.
    std::filesystem::remove(path);
    std::printf("  read back equal and its section made again: %s\n", readBack ? "yes" : "no");
    return nested && areaAgrees && partitioned && readBack;
}
