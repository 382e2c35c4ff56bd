#pragma once
// The part's largest planar face redrawn in a constraint sketch on its plane: every edge of the
// face's loops, moved into the sketch, becomes a curve of its kind through the geometry factory
// (ends shared by two edges become one vertex); the sketch's section is then covered into a sheet
// whose area must equal the face's.

#include <memory>
#include <string>

#include "cax/impl/cax_Handles.h"
#include "sketch_picture.h"

class skc_Sketch;

struct FaceSketchFacts {
    bool planarFace = false;   // the part has a planar face
    int edges = 0;             // edges of the face's loops
    int made = 0;              // curves the factory made from them
    int curves = 0, vertices = 0, constraints = 0;  // the sketch's user curves, vertices, constraints
    int freedom = -1;          // degrees of freedom after a full evaluation
    bool solved = false;       // evaluated without over-definition
    bool section = false;      // MakeSection succeeded
    int failure = 0;           // its failure code otherwise
    double faceArea = 0.0, sheetArea = -1.0;
    std::shared_ptr<skc_Sketch> sketch;  // kept for the model database

    // Stored in the part's model database and read back (StoreFaceSketch).
    bool stored = false;
    bool storedSame = false;      // every stored value of the sketch read back equal
    std::string storedDifference; // the first one that is not, or why it was not read
    bool readSolved = false;      // the sketch read back evaluates
    double readSheetArea = -1.0;  // and its section covers this area
    SketchPictureFacts picture;  // the sketch as drawn, when a picture was asked for

    // Constrained and dimensioned automatically (AutoConstrainFaceSketch).
    bool autoRun = false;              // both searches ran to their end
    std::string autoConstraints;       // the constraints made, by kind ("PARALLEL 3, ...")
    std::string autoDimensions;        // the dimensions made, by kind
    int autoConstraintCount = 0, autoDimensionCount = 0;
    int freedomBefore = -1, freedomAfter = -1;
    int invalidDimensions = 0;         // dimensions left INVALID
    int overDefinedCurves = 0;         // curves left OD
    double autoSheetArea = -1.0;       // the section's area afterwards

    double RelativeDifference() const;
    // Every edge became a curve, the sketch solved, the section was made and its sheet has the
    // face's area within 1e-6 relative.
    bool Matches() const;
    std::string Summary() const;
    // The sketch read back keeps every stored value and covers the same area.
    bool StoredMatches() const;
    std::string StoredSummary() const;
    // The automatic run left every degree of freedom it could take, no dimension INVALID, no
    // curve OD, and a section of the same area.
    bool AutoMatches() const;
    std::string AutoSummary() const;
};

// With a picture path, the sketch is also drawn there (DrawSketchPicture).
FaceSketchFacts SketchLargestPlanarFace(cax_BODY body, const std::string& picturePath = "");
// Saves the sketch in the model database beside what it holds (root "face sketch"), reads it
// back through a connection of its own, compares every stored value, evaluates the sketch read
// and covers its section again.
void StoreFaceSketch(FaceSketchFacts& facts, const std::string& database);
// Constrains the sketch automatically, then dimensions it automatically, each search over every
// curve (the axes included, which the position is dimensioned to) with the session's kinds and
// tolerances; counts what was made by kind, the degrees of freedom before and after, and covers
// the section again.
void AutoConstrainFaceSketch(FaceSketchFacts& facts);
