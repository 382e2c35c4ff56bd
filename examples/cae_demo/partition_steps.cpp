#include "partition_steps.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <memory>
#include <vector>

#include "app/mem/mem_Alloc.h"
#include "as2/impl/as2_AutoSubdivider2D.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"
#include "max/impl/max_MedialAxis.h"

namespace {

std::vector<gml_FaceGI*> FacesOf(const gml_GeometricModel& model) {
    std::vector<gml_FaceGI*> out;
    for (gml_GeometricComponent* face : model.GetComps(FACE_TYPE)) out.push_back(static_cast<gml_FaceGI*>(face));
    return out;
}

// The largest material angle at a corner of the face, in degrees.
double LargestCorner(const gml_FaceGI* face) {
    int n = 0;
    const gml_CoedgeGI** coedges = gml_GetFaceCoedges(face, n);
    double largest = 0.0;
    for (int i = 0; i < n; ++i)
        largest = std::max(largest,
                           gml_GetMaterialAngle(*coedges[i]->StartVertex(), *coedges[i], *face) * 180.0 / M_PI);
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
        const double area = face->GetArea(1e-6);
        {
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
        return subdivider.SplitsApplied() && faces.size() >= 2 && worst <= 185.0 &&
               std::fabs(sum - area) <= 1e-6 * area;
    } catch (const std::exception& e) {
        std::printf("automatic partition failed: %s\n", e.what());
        return false;
    }
}
