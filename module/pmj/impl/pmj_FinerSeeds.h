#pragma once
// Edges seeded at twice their elements, each a bounded number of times over a job's surface:
// the surface's mends (a face no road meshes on its edges' seeds, seeds whose chords cross
// another face) share the count, so that one edge goes no finer than the cap allows whatever
// mend asked for it.
#include <map>
#include <set>
#include <string>

class dns_EdgeDensity;
class gml_CoedgeGI;
class gml_GeometricModel;

// Whether a road refused the face for triangles that span more of its surface than they can
// lie on (their normals far off the surface's, or their middles off it): what seeds too far
// apart make. A face refused for other reasons alone (a surface that turns inside out, a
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
    // The edges made finer so far, counted once a time.
    int Count() const { return m_Count; }

private:
    std::map<const dns_EdgeDensity*, int> m_Times;
    int m_Count = 0;
};
