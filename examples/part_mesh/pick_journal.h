#pragma once
// Picks of the part written as a user's picks are journalled: the largest face and the longest
// edge through the pick command writer, by index (".faces[i]") and by coordinates
// (".findAt(...)", in the writer's number format), with the points checked against the face and
// the edge; and a reference point at the centre of the part's box kept in the model database as
// the regenerable point reference of a picked reference point, read back equal.
#include <string>

struct PickJournalFacts {
    int face = 0, edge = 0;            // 1-based in the model
    double faceArea = 0.0, edgeLength = 0.0;
    std::string root;                  // the command defining the part's temporary
    std::string temporaries;           // the temporaries line both forms use
    std::string faceByIndex, edgeByIndex;
    std::string faceByPoint, edgeByPoint;
    double faceDistance = -1.0, edgeDistance = -1.0;   // of the findAt points
    bool digits = false;               // every coordinate is written as the number format writes it
    double tolerance = 0.0;            // what "on" allows (a share of the part's size)
    int refPoint = 0;                  // the reference point's id
    double centre[3] = {0, 0, 0};
    bool refPointBack = false;         // stored and read back equal
    std::string difference;            // what went wrong, empty when nothing did
};

// Reads the model under the root "part" of the database, journals its picks and stores the
// reference point under the root "reference point". Throws on a database failure.
PickJournalFacts JournalPicks(const std::string& database, const std::string& partName);
