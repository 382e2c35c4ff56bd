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


// Closes the holes of three sides whose perimeter is at most `most` with a triangle each: where
// two faces meet at a tolerant vertex and each takes its own edge's end there (an edge far
// shorter than its vertex's tolerance), their meshes leave a gap of that size between them, which
// no face of the model covers. Only a hole whose three sides are each a side of one element alone
// and whose corners meet no other such side is closed, and not one of no area; the triangle goes
// to the face that has two of its sides (else the first side's), turned against that face's
// elements there. Returns the faces given triangles, one entry a hole.
std::vector<int> CloseTinyHoles(const std::vector<float>& xyz, double most, std::vector<int>& triangles,
                                std::vector<int>& faceOfTriangle, const std::vector<int>& quads,
                                const std::vector<int>& faceOfQuad);
