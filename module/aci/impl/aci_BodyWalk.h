#pragma once
// Walks of a body used by the Boolean with marks and the loft and sweep support: the faces of
// every shell of every lump (complete walk, subshells included), the coedges of a face's loops,
// and the coedges of a wire (the closure of next and previous links from its first coedge).

#include <vector>

class BODY;
class FACE;
class WIRE;
class SHELL;
class COEDGE;

std::vector<SHELL*> aci_BodyShells(const BODY* body);
std::vector<FACE*> aci_BodyFaces(const BODY* body);
// Every coedge of every loop of the face, loop by loop from each loop's first coedge.
std::vector<COEDGE*> aci_FaceLoopCoedges(const FACE* face);
std::vector<COEDGE*> aci_WireCoedgeClosure(const WIRE* wire);
