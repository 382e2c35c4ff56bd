#pragma once
// The mesh side of a face scripting object's "getElementFaces" and "getNodes": the element faces
// that the mesh of the face's instance associates with the face on the side asked (106 first
// side, 107 second side, 116 both), or the nodes of those element faces, as a "MeshSequence" of
// "MeshFace" or "MeshNode" items of that instance. The mesh module installs it as the face
// objects' mesh query at its start and withdraws it at its last stop (the face objects cannot
// reach the mesh module themselves: it stands on them).
#include "brp/impl/brp_FaceInterfaceObj.h"

// A new sequence (empty when the mesh associates nothing with the face), or null when the owner,
// the instance's model, the face or an associated mesh of the instance is missing.
omu_Primitive* msh_FaceMeshEntities(const brp_Owner& owner, unsigned instanceId, int gdyFaceId, int side, bool nodes);
