/*
 * Partitions planar faces automatically and checks the outcome by measurement: the pieces' areas
 * must add up to the area taken before the split. Both entry points build a geometric model from a
 * kernel body, let the subdivider change that model in place, and list the model's faces again to
 * find the pieces. The one-face run also bounds the largest corner angle, while the part run works
 * face by face and recognises the pieces by the ancestor they name. A std::exception ends either
 * run with a printed line and a false result.
 */
#include "partition_steps.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "app/mem/mem_Alloc.h"
#include "as2/impl/as2_AutoSubdivider2D.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"
#include "max/impl/max_MedialAxis.h"
#include "mut/impl/mut_MesException.h"

namespace {

// The list is a snapshot: a split changes the model's faces, so callers ask again after
// partitioning.
std::vector<gml_FaceGI*> FacesOf(const gml_GeometricModel& model) {
    std::vector<gml_FaceGI*> out;
    for (gml_GeometricComponent* face : model.GetComps(FACE_TYPE)) out.push_back(static_cast<gml_FaceGI*>(face));
    return out;
}

// The largest material angle at a corner of the face, in degrees.
double LargestCorner(const gml_FaceGI* face) {
    int n = 0;
    const gml_CoedgeGI** coedges = gml_GetFaceCoedges(face, n);
    // Starting at 0 means a face without coedges reports 0; a square corner gives 90 and the inner
    // corner of an L gives 270.
    double largest = 0.0;
    for (int i = 0; i < n; ++i)
        largest = std::max(largest,
                           gml_GetMaterialAngle(*coedges[i]->StartVertex(), *coedges[i], *face) * 180.0 / M_PI);
    // Releases the array that the coedge query handed out, not the coedges it points to.
    mem_Free(coedges);
    return largest;
}

}  // namespace

bool RunAutoPartition(cax_BODY sheet) {
    try {
        auto model = std::make_unique<gml_GeometricModel>(&sheet);
        std::vector<gml_FaceGI*> faces = FacesOf(*model);
        if (faces.size() != 1) {
            std::printf("automatic partition: expected one face, found %zu\n", faces.size());
            return false;
        }
        const gml_FaceGI* face = faces[0];
        // Taken before the subdivider runs, as the reference for the sum of the pieces.
        const double area = face->GetArea(1e-6);
        {
            // The inner block ends the medial axis's life before the subdivider starts changing
            // the same face.
            max_MedialAxis axis(*face);
            axis.ComputeMAT();
            std::printf("medial axis of the L-shaped face: %d nodes, %d branches\n", axis.NumMANodes(),
                        axis.NumMAEdges());
        }
        std::printf("automatic partition of the L-shaped face (largest corner %.0f deg):\n", LargestCorner(face));
        as2_AutoSubdivider2D subdivider;
        subdivider.ApplyAutoPartition(&face, 1, 0);
        faces = FacesOf(*model);
        double sum = 0.0, worst = 0.0;
        for (const gml_FaceGI* piece : faces) {
            sum += piece->GetArea(1e-6);
            worst = std::max(worst, LargestCorner(piece));
        }
        std::printf("  %zu pieces, largest corner %.1f deg, areas %.4f of the face's %.4f\n", faces.size(), worst,
                    sum, area);
        // The limit leaves 5 degrees above a straight corner, so a remaining 270 degree corner
        // fails. The area tolerance is relative: a face of 300 may be off by 0.0003.
        return subdivider.SplitsApplied() && faces.size() >= 2 && worst <= 185.0 &&
               std::fabs(sum - area) <= 1e-6 * area;
    } catch (const std::exception& e) {
        std::printf("automatic partition failed: %s\n", e.what());
        return false;
    }
}

bool RunPartPartition(cax_BODY part) {
    try {
        auto model = std::make_unique<gml_GeometricModel>(&part);
        const std::vector<gml_FaceGI*> inputs = FacesOf(*model);
        std::printf("automatic partition of a planar part with holes and notches (%zu faces):\n", inputs.size());
        bool covered = !inputs.empty(), anySplit = false;
        // Runs over the faces listed before any split, so pieces made on the way are not
        // partitioned again.
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            gml_FaceGI* face = inputs[i];
            const double area = face->GetArea(1e-6);
            int loops = face->LoopCount();
            // Each face names itself as its ancestor: the pieces split off it name it too.
            face->SetOriginalGC(face, true);
            const gml_FaceGI* input = face;
            as2_AutoSubdivider2D subdivider;
            std::string failure;
            // A subdivider that gives up on one face does not end the run: its reason is kept for
            // the printout, and the face's pieces are still counted and measured.
            try {
                subdivider.ApplyAutoPartition(&input, 1, 0);
            } catch (const mut_MesException& e) {
                failure = e.Reason().AsStdString();
            }
            int pieces = 0;
            double sum = 0.0;
            for (const gml_FaceGI* piece : FacesOf(*model))
                if (piece->PtrOriginalGC() == face) {
                    ++pieces;
                    sum += piece->GetArea(1e-6);
                }
            const bool exact = std::fabs(sum - area) <= 1e-6 * area;
            covered = covered && exact;
            // An unsplit face still counts as one piece covering its own area, so coverage alone
            // would pass with nothing done; this flag demands at least one real split.
            anySplit = anySplit || subdivider.SplitsApplied();
            std::printf("  face %zu (%d loop%s, area %.2f): %d pieces, split applied: %s, %d kernel splits%s%s\n", i + 1,
                        loops, loops == 1 ? "" : "s", area, pieces, subdivider.SplitsApplied() ? "yes" : "no", subdivider.NumSplits(),
                        exact ? "" : ", AREAS DIFFER", failure.empty() ? "" : (", stopped: " + failure).c_str());
        }
        return covered && anySplit;
    } catch (const std::exception& e) {
        std::printf("automatic partition of the part failed: %s\n", e.what());
        return false;
    }
}
