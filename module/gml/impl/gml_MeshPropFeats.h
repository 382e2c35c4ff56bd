#pragma once
// Which mesh controls a model's geometry still carries: the feature ids of the mesh-control
// attributes on the entities of the model's body (faces, coedges, edges, vertices, and the part
// controls of the body itself).
class gml_GeometricModel;
class omi_BlkBitVect;

// Sets the bit of the feature id of every mesh-control attribute found on the model's body;
// nothing for a null model or one without a body. Bits already set stay.
void gml_GetReferencedMeshPropFeats(const gml_GeometricModel* model, omi_BlkBitVect& features);
