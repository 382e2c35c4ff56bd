#include "curvature_counts.h"

#include "dns/impl/dns_EdgeDensity.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_GeometricModel.h"

int HoldCountsToEdgeCurvature(gml_GeometricModel& model) {
    gml_GeometricModel::CompList edges;
    const int count = model.GetEdgeCoedges(edges);
    int raised = 0;
    for (int i = 0; i < count; ++i) {
        dns_EdgeDensity* d = dns_GetDensity(static_cast<const gml_CoedgeGI*>(edges[i]));
        if (!d || !d->HasCurvatureControl() || !d->GetUserSeedPosns()) continue;
        if (d->IntproNumElem() < d->NumElem()) {
            d->InitIntproSeeds();
            ++raised;
        }
    }
    return raised;
}
