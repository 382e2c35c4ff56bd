#pragma once
// The nodes of a surface mesh made face by face. Faces meet at the nodes their meshes put at the
// same point; where two vertices of the model lie a rounding apart (the ends of an edge far
// shorter than any element, left by a tolerant import), one face's road keeps both and its
// neighbour only one, and the surface is open by that much. Nodes nearer than the weld distance
// are one node; an element two of whose corners become one loses that corner (a quad becomes a
// triangle) or goes (a triangle).

#include <vector>

// Welds the nodes (3 coordinates each) nearer each other than `within`: every element's corners
// renumbered to the first node of its cluster; returns the number of nodes merged away. Nodes no
// element uses stay where they are (KeepUsedNodes drops them).
int WeldNearNodes(const std::vector<float>& xyz, double within, std::vector<int>& triangles,
                  std::vector<int>& faceOfTriangle, std::vector<int>& quads, std::vector<int>& faceOfQuad);

// Drops the nodes no triangle or quad uses, renumbering the elements' corners.
void KeepUsedNodes(std::vector<float>& xyz, std::vector<int>& triangles, std::vector<int>& quads);
