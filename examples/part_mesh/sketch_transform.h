#pragma once
// A sketch transform kept with the part: the plane of the part's largest planar face and an up
// line along a straight edge of it (of the part, for a face bounded by curves), stored in the model database as a "gcu_Transform" record,
// read back and regenerated on the part read back, placing an old sketch on that face.
#include <string>

struct SketchTransformFacts {
    int face = 0;                 // the largest planar face (1-based), 0 when the part has none
    bool stored = false;          // the record was written and read back with its references
    bool regenerated = false;     // the transform read back regenerated on the part
    bool onFace = false;          // the sketch's normal is the face's and its origin the face's centroid
    std::string orientation;      // the orientation the read transform holds after regenerating
    std::string difference;       // why not, when something failed
};

// Reads the part stored under the root "part" of the database, stores the transform under the
// root "sketchTransform", reads it back and regenerates it. Throws on a database failure.
SketchTransformFacts KeepSketchTransform(const std::string& database);
