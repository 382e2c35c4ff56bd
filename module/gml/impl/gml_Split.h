#pragma once
// gml_Split: kernel splits of the faces of a geometric model. Each releases the model's virtual
// entities when it holds any, splits in the kernel, and regenerates the model's interface objects,
// so that the kernel entity of a split face leads (through its back pointer) to every piece
// (gml_GetSplitGCs). False when the kernel refuses the split; the model is then left as it was.
//
// `facets` and `usePerFacePoints` are handed to the regeneration (gml_GeometricModel::
// GenerateComponents).

#include <vector>

class gml_FaceGI;
class gml_ToolGeometry;
class gsl_Matrix;

class gml_Split {
public:
    // Imprints every tool's faces on the faces (all of one model) and splits them. The transforms
    // are not supported: a transform given is refused (false, nothing done).
    static bool Face(const std::vector<gml_ToolGeometry*>& tools, const gsl_Matrix* toolTransform,
                     gml_FaceGI* const* faces, int count, const gsl_Matrix* faceTransform, bool facets,
                     bool usePerFacePoints);
    // Splits the face around each of its singular points within its box.
    static bool SingularFace(gml_FaceGI* face, bool facets);
    // Splits the face along its seams, so that no piece is closed around its surface.
    static bool PeriodicFace(gml_FaceGI* face, bool facets);
    // Splits each of the faces (distinct faces of one model) along its seams, the model
    // regenerated once; split[i] tells whether faces[i] was split (a face the kernel refuses is
    // left whole, the others are split all the same). The interface faces given are not valid
    // after a split. False, with nothing changed, when the kernel refused the list whole.
    static bool PeriodicFaces(gml_FaceGI* const* faces, int count, bool facets, std::vector<bool>& split);
};
