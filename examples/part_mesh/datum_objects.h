#pragma once
// A datum coordinate system at a corner of the part's box, read as a script would read it: the
// script paths of the datum and of its first axis, and the datum that `brp_ReadDatum` resolves
// from the object, by reference and into a record.
#include <string>

struct DatumObjectFacts {
    std::string csysPath, axisPath;    // ".datums[k]" and ".datums[k].axis1"
    double corner[3] = {0, 0, 0};      // where the system was put
    bool sameDatum = false;            // the reference names the datum, instance 1000
    double origin[3] = {0, 0, 0};      // the record brp_ReadDatum filled
    std::string difference;            // what went wrong, empty when nothing did
};

// Reads the model under the root "part" of the database as the part named `partName`.
// Throws on a database failure.
DatumObjectFacts ReadDatumThroughObjects(const std::string& database, const std::string& partName);
