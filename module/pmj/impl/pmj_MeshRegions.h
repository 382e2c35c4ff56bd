#pragma once
// Regions on the final mesh: a mesh set of the ten surface elements of lowest shape factor, a
// node set of the surface nodes of one face (the model face with the most surface elements) and
// a mesh surface of that face's elements, made in a feature list of their own whose part carries
// the surface mesh. They are saved with the mesh in the model database and read back, and each
// must come back with the same members.
#include <memory>
#include <string>
#include <vector>

class bas_Mdb;
class gme_Mesh;
class ftr_FeatureList;
class rgnF_MeshSet;
struct SurfaceMesh;

struct MeshRegionFacts {
    int face = 0;                     // the model face (1-based) of the node set and the surface
    std::vector<std::string> counts;  // each region's name and its PrintCounts text
    bool same = false;
    std::string difference;
};

class PartMeshRegions {
public:
    // The regions on a copy of the surface mesh record (triangles first, then quads, as
    // MakeSurfaceRecord lays them out); the shape factors are the record's, element by element.
    PartMeshRegions(const gme_Mesh& record, const SurfaceMesh& surface, const std::vector<float>& shapeFactors);
    ~PartMeshRegions();
    PartMeshRegions(const PartMeshRegions&) = delete;
    PartMeshRegions& operator=(const PartMeshRegions&) = delete;

    // The database roots of the three regions ("mesh regions: " and the region's name).
    struct Root {
        std::string name;
        const rgnF_MeshSet* region;
    };
    std::vector<Root> Roots() const;
    // The feature list holding the three, on part instance 1000 whose mesh is the surface
    // record's copy: what the writers take as the job's own regions.
    const ftr_FeatureList& List() const { return *m_List; }
    // Reads the three back from the database and compares their members.
    MeshRegionFacts Check(bas_Mdb& mdb) const;

private:
    std::unique_ptr<ftr_FeatureList> m_List;
    std::vector<rgnF_MeshSet*> m_Regions;
    int m_Face = 0;
};
