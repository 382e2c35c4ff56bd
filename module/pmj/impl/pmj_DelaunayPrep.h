#pragma once
// Preparation of a part's model for the Delaunay road: the conforming Delaunay triangulation of a
// face works in its parameter plane, which a face closed round its surface (a full cylinder, a
// hole's wall) does not give as one piece. Such faces are split along their seams in the model
// first, with the library's face split; the seeding, the meshes and the stored model then stand
// on the pieces. A face narrower round its surface than the smallest element is left whole: its
// pieces would be strips no triangle fits across, where whole the face roads mesh it as a tube.
// Faces with a singular point inside (a sphere's pole, a cone's apex) are left
// whole: split around the point they keep it in a small face of their own, which the fit meshes
// as well as the whole.

#include <set>
#include <string>

class gml_GeometricModel;

struct DelaunaySplitFacts {
    int periodic = 0;     // faces split along their seams
    std::string refused;  // the faces (numbered as the splits left the model) the kernel would not split
    std::string narrow;   // the faces (numbered so too) left whole, narrower round their seams
                          // than the smallest size
    int facesBefore = 0, facesAfter = 0;
    // The kernel faces of the pieces (the faces the splits made, each split face's own piece
    // among them): four-sided by the seam edges alone, they are no mapped faces of the part.
    std::set<const void*> pieces;
};

// Splits every face of the model whose Delaunay triangulation asks for a seam split, until none is
// left or the kernel refuses (a refused face stays as it is and goes the facets' way later), but
// for the faces less than `smallest` round their seams. The faces to split are found first and
// split together, the model's interface objects regenerated once (then once more for pieces that
// would need a split themselves). An interrupt is heeded between the faces' checks and before
// the split (uti_InterruptedException).
DelaunaySplitFacts SplitFacesForDelaunay(gml_GeometricModel& model, double smallest);
