#pragma once
// The virtual top face of the block [0, 10]^3 whose top face is split at x = 3 (the shared
// fixture): the splitting edge and its two end vertices softened by a first creation, and lookups
// of what that builds, for the builder and regeneration tests.

#include <memory>
#include <vector>

#include "app/gsl/gsl_Point.h"

class gml_CoedgeGI;
class gml_GeometricComponent;
class gml_GeometricModel;
class gml_VertexGI;
class vtp_Coedge;
class vtp_Face;
class vtp_VirtualDomain;

namespace vtp_build {

// The splitting line's coedge on the left top face (from (3, 0, 10) to (3, 10, 10) or back), its
// two end vertices; null when the model is not that block.
gml_CoedgeGI* SplitCoedge(const gml_GeometricModel& model);
gml_VertexGI* SplitStart(const gml_GeometricModel& model);   // (3, 0, 10)
gml_VertexGI* SplitEnd(const gml_GeometricModel& model);     // (3, 10, 10)

// A domain with the splitting edge and its two vertices soft and their child support.
void FillSplitDomain(const gml_GeometricModel& model, vtp_VirtualDomain& domain);

// The block with its top face split at x = 3, the split softened by a first creation with the
// feature id. Null when the kernel refused the body.
std::unique_ptr<gml_GeometricModel> VirtualTopBlock(unsigned featureId = 7, bool facets = false);

// The block with the square [4.75, 5.25]^2 imprinted in its top face (with facets), the automatic
// builder's choice for small faces (area 1, feature angle 30 degrees) put into a domain as the
// application does (the soft components, then their child support) and built with the feature
// id: one virtual face over the square and the rest of the top face. The chosen components (soft
// vertices first, then one coedge per soft edge) go to `chosen` when given. Null when the kernel
// refused the body.
std::unique_ptr<gml_GeometricModel> AutoSquareBlock(unsigned featureId = 7,
                                                    std::vector<gml_GeometricComponent*>* chosen = nullptr);

// The model's virtual faces and coedges (its arrays, in index order).
std::vector<vtp_Face*> VirtualFaces(const gml_GeometricModel& model);
std::vector<vtp_Coedge*> VirtualCoedges(const gml_GeometricModel& model);
// The model's components of the kind (its array).
std::vector<gml_GeometricComponent*> Comps(const gml_GeometricModel& model, int kind);

}  // namespace vtp_build
