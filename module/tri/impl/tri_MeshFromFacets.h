#pragma once
// A mesh record from the display facets of a geometric model: every face's facet triangles become
// "S3" elements and every wire coedge's facet polyline a chain of "B31" elements. Nodes are not
// shared between components.

class bme_Mesh;
class gml_GeometricModel;

class tri_MeshFromFacets {
public:
    // A new mesh (the caller's). Nodes: the facet nodes of the faces of the model's face table in
    // order, each face's nodes in facet order, then the polyline nodes of the wire coedges in the
    // order the model lists them. Classes "S3" then "B31", an empty one left out. `value` becomes
    // the mesh record's tag. Reads the facets the components hold and makes none: a component
    // without facets adds nothing.
    static bme_Mesh* CreateMesh(const gml_GeometricModel* model, int value);
};
