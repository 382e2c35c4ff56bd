/*
 * Draws the seeds users have set on a model's edges as point markers. Draw picks two colours that
 * contrast with the background, sets the point size and runs two passes over the coedges, so that
 * the later pass lands on top. A pass filters the coedges, picks a marker by seed status and hands
 * the density to DrawSeeds, which sends its position array as one batch. The interior marker is
 * shared by both passes and changed along the way.
 */
#include "dns/impl/dns_EdgeDensityPDO.h"

#include "app/g3d/g3d_Color.h"
#include "app/g3d/g3d_Marker.h"
#include "app/gdr/gdr_Renderer.h"
#include "app/omi/omi_BlkBitVect.h"
#include "dns/impl/dns_EdgeDensity.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_GeometricModel.h"

void dns_EdgeDensityPDO::Draw(gdr_Renderer& r, const omi_BlkBitVect* edges, bool conflictsOnly) const {
    g3d_Marker interior;
    const g3d_Marker ends(kEndMarker);
    const g3d_Color background = r.GetBackgroundColor();
    const g3d_Color edgeColor = g3d_Color(1.0f, 0.0f, 1.0f, 1.0f).GetContrastingColor(background);
    const g3d_Color partColor = g3d_Color(1.0f, 1.0f, 1.0f, 1.0f).GetContrastingColor(background);
    r.SetPointSize(kPointSize);
    r.SetColor(partColor);
    DrawPass(r, edges, conflictsOnly, true, interior, ends);
    r.SetColor(edgeColor);
    DrawPass(r, edges, conflictsOnly, false, interior, ends);
}

void dns_EdgeDensityPDO::DrawPass(gdr_Renderer& r, const omi_BlkBitVect* edges, bool conflictsOnly, bool partSeeds,
                                  g3d_Marker& interior, const g3d_Marker& ends) const {
    // Coedge indices start at 1, and the first null coedge ends the loop.
    for (int i = 1; const gml_CoedgeGI* c = m_Model->GetCoedge(i); ++i) {
        if (edges && !edges->Test(m_Model->CoedgeToEdge(static_cast<unsigned>(i)))) continue;
        if (gml_IsAttachmentPt(c) || gml_IsAttachmentLine(c)) continue;
        dns_EdgeDensity* d = dns_GetDensity(c);
        if (!d || d->SeedCreator() != USER_CREATOR || (d->Type() == SEED_PART) != partSeeds) continue;
        const cax_SeedStatus status = d->EDStatus();
        if (conflictsOnly) {
            if (!d->InConflict()) continue;
            if (status == SEED_FREE) interior.SetKind(kConflictFreeMarker);
            else if (status == SEED_FINER) interior.SetKind(kConflictFinerMarker);
            else if (status == SEED_FIXED) interior.SetKind(kConflictFixedMarker);
            // In conflict mode the end seeds take the status marker too.
            DrawSeeds(r, d, interior, interior);
        } else {
            if (status == SEED_FREE) interior.SetKind(kFreeMarker);
            else if (status == SEED_FINER) interior.SetKind(kFinerMarker);
            else if (status == SEED_FIXED) interior.SetKind(kFixedMarker);
            DrawSeeds(r, d, interior, ends);
        }
    }
}

void dns_EdgeDensityPDO::DrawSeeds(gdr_Renderer& r, dns_EdgeDensity* d, const g3d_Marker& interior,
                                   const g3d_Marker& ends) const {
    const int n = d->NumElem();
    if (n < 1) return;
    const double* p = d->GetUserSeedPosns();
    // A density below tolerance has no seed positions, so there is nothing to draw.
    if (!p) return;
    r.BeginPrimitive(0);
    r.SetVertexArray(3, gdr_Renderer::kDoubles, 0, n + 1, p);
    r.DrawMarkers(ends, 0, 1);
    // With 4 elements the 5 seeds split into 1, 3 and 1; with a single element this batch is
    // empty.
    r.DrawMarkers(interior, 1, n - 1);
    r.DrawMarkers(ends, n, 1);
    r.EndPrimitive(0);
}
