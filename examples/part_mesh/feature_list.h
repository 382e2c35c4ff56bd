#pragma once
// The part kept in a feature list: the imported part becomes the evaluated geometry of the list's
// part (instance 1000) and two features summarise it at every regeneration; the list is saved in
// the model database beside the model, read back and regenerated, and the two summaries must
// agree.
#include <string>

struct FeatureListFacts {
    int features = 0;
    std::string order;     // the feature names in regeneration order, comma separated
    std::string summary;   // the model summary the regenerated list gives
    bool same = false;     // the read list regenerates to the same summary (and datums)
    std::string datums;    // the datum point and coordinate system the read list regenerates
    std::string difference;
};

// Reads the part stored under the root "part" of the database, builds its feature list, saves
// it under the root "features" and reads it back. Throws on a database failure.
FeatureListFacts KeepPartInFeatureList(const std::string& database);
