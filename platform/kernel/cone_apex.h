#pragma once
// Whether a vertex sits at the apex of a cone.

class VERTEX;
class cone;

// 1 when the cone is not a cylinder and the vertex's position lies within SPAresabs of the
// cone's apex; 0 otherwise (also for a null vertex or a vertex without a point).
int cone_apex(const VERTEX* vertex, const cone& c);
