#pragma once
// A pick step run on the part as a GUI procedure runs it: the part shown in a part scene with
// its editors, a step that picks faces, the camera looking down the normal of the part's largest
// planar face, and the cursor at the window point of a point inside that face; the viewer's
// selector collects the pick into the step, which answers the face's record and writes it as
// command arguments by index.
#include <string>

struct PickStepFacts {
    int face = 0;                 // the largest planar face, 1-based
    int picked = 0;               // the face of the step's geometry record (0: none)
    int picks = 0;                // picks the step holds
    std::string temporaries;      // the step's temporaries line
    std::string argument;         // the step's command argument of the pick
    std::string difference;       // what went wrong, empty when nothing did
};

// Reads the part stored in the database. Throws on a database failure.
PickStepFacts RunPickStep(const std::string& database);
