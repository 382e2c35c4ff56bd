#pragma once
// Edges seeded at twice their elements, each a bounded number of times over a job's surface:
// the surface's mends (a face no road meshes on its edges' seeds, seeds whose chords cross
// another face) share the count, so that one edge goes no finer than the cap allows whatever
// mend asked for it.
#include <map>
#include <set>
#include <string>

#include <vector>

class dns_EdgeDensity;
class gml_CoedgeGI;
class gml_FaceGI;
class gml_GeometricModel;

// The model's faces by pointer, numbered from 1 as GetFace numbers them.
std::map<const gml_FaceGI*, int> FaceNumbers(gml_GeometricModel& model);
// The numbers of the faces of the coedges on the coedge's edge, one per coedge in turn (a face
// that holds the edge twice, along a seam, comes twice); a coedge of no numbered face gives none.
std::vector<int> FacesAlongEdge(const std::map<const gml_FaceGI*, int>& number, const gml_CoedgeGI& coedge);

// Whether a road refused the face for triangles that span more of its surface than they can
// lie on (their normals far off the surface's, or their middles off it): what seeds too far
// apart make, or for a point between two seeds of an edge that cannot go because the chord
// between them would pass beyond the seeds across the face. A face refused for other reasons alone (a surface that turns inside out, a
// parameter plane that needs a seam split) is not meshed again on finer seeds, each time
// dearer and no nearer; nor is one whose remesh strays no more than the engine's fine
// triangulation it started from did, which no seeds of ours change.
bool SeedsTooFarApartFor(const std::string& reason);

// The edge's count of elements (its matched count where it has one) doubled.
void DoubleElements(dns_EdgeDensity& density);

class FinerSeeds {
public:
    // An edge goes to twice its elements at most this many times.
    static constexpr int kMostTimes = 3;

    // The coedge's edge at twice its elements, the faces on it into `faces`; false when it has
    // no seeds of its own to refine or went finer kMostTimes already.
    bool Finer(gml_GeometricModel& model, const gml_CoedgeGI& coedge, std::set<int>& faces);
    // Every edge of the model's face `face` (numbered from 1) so, the faces on them into `faces`;
    // the count of edges made finer.
    int FinerFace(gml_GeometricModel& model, int face, std::set<int>& faces);
    // The edges made finer so far, counted once a time.
    int Count() const { return m_Count; }

private:
    std::map<const dns_EdgeDensity*, int> m_Times;
    int m_Count = 0;
};
