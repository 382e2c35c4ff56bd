#pragma once
// Preparation of a part's model for the Delaunay road: the conforming Delaunay triangulation of a
// face works in its parameter plane, which a face closed round its surface (a full cylinder, a
// hole's wall) or one with a singular point inside (a sphere's pole, a cone's apex) does not give
// as one piece. Such faces are split in the model first, along their seams and around their
// singular points, with the library's face splits; the seeding, the meshes and the stored model
// then stand on the pieces.

#include <string>

class gml_GeometricModel;

struct DelaunaySplitFacts {
    int periodic = 0;          // faces split along their seams
    int singular = 0;          // faces split around singular points
    std::string refused;       // the faces (numbers before the split) the kernel would not split
    int facesBefore = 0, facesAfter = 0;
};

// Splits every face of the model whose Delaunay triangulation asks for a seam split or has a
// singular point, until none is left or the kernel refuses (a refused face stays as it is and goes
// the facets' way later). Each split regenerates the model's interface objects.
DelaunaySplitFacts SplitFacesForDelaunay(gml_GeometricModel& model);
