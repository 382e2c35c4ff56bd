#pragma once
// dns_EdgeDensityPDO: the display object that draws the seeds the user set on a model's edges,
// a marker at every user seed. Part seeds are drawn first and edge seeds over them, in two
// colours made to stand out against the viewport; the marker kind tells the seed status. In
// conflict mode only the edges whose seeding the seed solver found in conflict are drawn. Seeds
// the system made are never drawn.

class dns_EdgeDensity;
class g3d_Marker;
class gdr_Renderer;
class gml_GeometricModel;
class omi_BlkBitVect;

class dns_EdgeDensityPDO {
public:
    // Marker kinds: interior seeds by status (free, finer, fixed), the end seeds, and in conflict
    // mode every seed by status.
    static constexpr int kFreeMarker = 4, kFinerMarker = 7, kFixedMarker = 5, kEndMarker = 5;
    static constexpr int kConflictFreeMarker = 0, kConflictFinerMarker = 3, kConflictFixedMarker = 1;
    static constexpr float kPointSize = 2.5f;

    // The model is not owned; it must outlive the object.
    explicit dns_EdgeDensityPDO(const gml_GeometricModel& model) : m_Model(&model) {}
    virtual ~dns_EdgeDensityPDO() = default;

    // Draws the seeds of every coedge of the model (one coedge at a time: an edge seen from two
    // coedges is drawn twice, alike); with `edges`, only of the coedges whose edge index is set.
    virtual void Draw(gdr_Renderer& r, const omi_BlkBitVect* edges, bool conflictsOnly) const;
    // One batch with the density's n + 1 user seeds: `ends` at both ends, `interior` between.
    // Nothing for a density of no elements.
    void DrawSeeds(gdr_Renderer& r, dns_EdgeDensity* d, const g3d_Marker& interior, const g3d_Marker& ends) const;

private:
    // One pass over the coedges: part seeds, or the other seeds of the user.
    void DrawPass(gdr_Renderer& r, const omi_BlkBitVect* edges, bool conflictsOnly, bool partSeeds,
                  g3d_Marker& interior, const g3d_Marker& ends) const;

    const gml_GeometricModel* m_Model;
};
