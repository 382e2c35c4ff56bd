#pragma once
// The part shown in a part scene: the model read from the database becomes the evaluated
// geometry of the part (instance 1000) of a feature list, the scene builds its display
// representation, the part's mesh read from the database is then given to the instance's
// evaluated mesh as a mesh change, and the scene refreshes the representation. Only the mesh
// display data may be rebuilt: the geometry's must stay, with its time stamp. The part's counts
// are also asked of the part queries, for the summary to set beside the model's.
#include <string>

struct PartSceneFacts {
    bool geometryShown = false;   // the built representation shows the geometry, no mesh yet
    int markedGeometry = 0, markedMeshes = 0, markedDatums = 0;   // instances the refresh marked
    bool meshShown = false;       // the refreshed representation shows the mesh
    bool geometryKept = false;    // the same geometry display data, with its time stamp
    int cells = 0, faces = 0, edges = 0, vertices = 0, ips = 0;   // through the part queries
    int modelIPs = 0;             // the model's own count of interesting points
    std::string difference;       // what went wrong, empty when nothing did
};

// Reads the part and its mesh (the volume mesh, else the surface mesh) stored in the database.
// Throws on a database failure.
PartSceneFacts ShowPartInScene(const std::string& database);
