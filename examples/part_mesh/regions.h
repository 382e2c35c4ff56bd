#pragma once
// Regions of the part: before meshing, a geometry set of the part's cylindrical faces and a
// surface (no side) of its planar faces are built from the components of the model saved in the
// model database; after the database is written for the last time they are saved there with the
// model, read back with it and regenerated on the read model through their descriptors, and
// each must find every one of its faces again.
#include <memory>
#include <string>
#include <vector>

class ftr_FeatureList;

struct RegionFacts {
    struct Region {
        std::string name;
        bool surface = false;
        int faces = 0;       // faces the region was built with
        int found = 0;       // faces carrying its marks after the read-back regeneration
        std::string message;   // its regeneration message (empty when everything was found)
    };
    std::vector<Region> regions;
    bool same = false;
    std::string difference;
};

class PartRegions {
public:
    // Reads the part stored under the root "part" and builds the two regions on it. Throws on a
    // database failure.
    explicit PartRegions(const std::string& database);
    ~PartRegions();
    PartRegions(const PartRegions&) = delete;
    PartRegions& operator=(const PartRegions&) = delete;

    // The feature list holding the two regions (on the part instance 1000), regenerated so that
    // the regions' marks stand on the part's faces.
    const ftr_FeatureList& Regenerated();
    // Saves the regions under the root "regions", reads them and the part back and regenerates.
    RegionFacts SaveAndCheck(const std::string& database);

private:
    std::unique_ptr<ftr_FeatureList> m_List;
};
