#pragma once
// The job's virtual-topology stage: the library's automatic choice of the edges and vertices of
// the part to ignore (soften) at the element size, so that short edges, small faces, slivers,
// small corners and redundant splits stop forcing the mesh below that size; and, when asked, the
// virtual faces and edges built from that choice. Apart from the other stages: the model's
// component kinds and the kernel's entity-kind constants share names.

#include <string>
#include <vector>

class gml_GeometricModel;

// What counts as too small at one element size h (model units; angles in degrees).
struct IgnoreLimits {
    double shortEdge = 0.0;     // edges shorter than this are absorbed into longer virtual edges
    double smallFace = 0.0;     // faces of smaller area are merged with their neighbours
    double sliverRatio = 0.0;   // faces longer than this many times their width are merged
    double cornerAngle = 0.0;   // face corners sharper than this are merged away
    double featureAngle = 0.0;  // faces meeting at this angle or more stay apart
    // Short edges below half an element, faces below a quarter of a square element (a square of
    // half its side), slivers ten times longer than wide, corners sharper than 15 degrees; faces
    // merge only where they meet at less than 30 degrees.
    static IgnoreLimits ForElementSize(double h);
};

struct VirtualFacts {
    bool chosen = false;  // the choice was made (the job makes it only when asked)
    IgnoreLimits limits;
    double shortestEdge = 0.0;  // of the part's edges
    double smallestFace = 0.0;  // the smallest face's area
    std::vector<int> edges;     // edges to ignore (the model's edge numbers)
    std::vector<int> vertices;  // vertices to ignore (the model's vertex numbers)
    // The faces (1-based) that would merge into one virtual face, group by group.
    std::vector<std::vector<int>> faceGroups;
    // The edges and vertices the chooser picked that the job leaves unmerged, their softening
    // making no valid virtual topology with the rest (an edge left without vertices), and why;
    // empty when the whole choice holds.
    std::vector<int> unmergedEdges, unmergedVertices;
    std::string unmerged;
    // With the build: the model's summary before and after, and what was built.
    bool built = false;
    std::string before, after;
    int mergedFaces = 0, mergedEdges = 0;  // virtual faces and edges of more than one face or edge
    bool NothingToIgnore() const { return edges.empty() && vertices.empty(); }
};

// Chooses the entities to ignore on the part's model at the limits; with build, builds the
// virtual components of that choice (the feature id owns them) into the part's model, which the
// later stages then mesh and store on its virtual faces and edges. A choice the library cannot
// make into virtual topology never stops the job: the entities that break it are left out of the
// choice (unmerged, told in unmerged) and the rest holds. Throws JobError when the build of a
// choice that analysed fails; a user interrupt goes on.
VirtualFacts ChooseVirtualTopology(gml_GeometricModel& part, const IgnoreLimits& limits, bool build,
                                   unsigned featureId);

// A sentence for the user on the entities of the choice left unmerged, and why; empty when none.
std::string UnmergedNote(const VirtualFacts& facts);
