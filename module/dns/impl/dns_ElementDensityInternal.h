#pragma once
// Helpers shared by the source files of dns_ElementDensity (not for use outside the module).

#include <vector>

class gml_CellGI;
class gml_CoedgeGI;
class gml_FaceGI;
class gml_GeometricComponent;
class gml_GeometricModel;

namespace dns_element {

[[noreturn]] void Throw(const char* reason, int line);
bool Seeded(const gml_CoedgeGI* coedge);
// The next (previous) coedge of the coedge's loop: the coedge itself when it is alone in a loop
// of its face (the model answers null there); null at the open end of a wire.
const gml_CoedgeGI* NextInLoop(const gml_CoedgeGI* coedge);
const gml_CoedgeGI* PreviousInLoop(const gml_CoedgeGI* coedge);
// The component as a coedge, null for another kind.
const gml_CoedgeGI* AsCoedge(const gml_GeometricComponent* component);
const gml_CoedgeGI* OriginalCoedge(const gml_CoedgeGI* coedge);
std::vector<const gml_CoedgeGI*> FaceCoedges(const gml_FaceGI* face);
std::vector<const gml_FaceGI*> CellFaces(const gml_CellGI* cell);
// The cells 1 to the sum of the lumps' cell counts.
std::vector<const gml_CellGI*> LumpCells(const gml_GeometricModel& model);
std::vector<const gml_FaceGI*> ShellFaces(const gml_GeometricModel& model);
bool HasVirtualComps(const gml_GeometricModel* model);
// Polls the work-in-progress service after the 1st, 1025th, 2049th ... item (index 0, 1024 ...).
void Poll(int index, int line);

}  // namespace dns_element
