#pragma once
// A cylinder face about the z axis: radius, angles 0 to `sweep` (radians), heights 0 to `height`,
// in a body of its own; null when the kernel refused. Kept apart from the geometric model's
// headers (the kernel's entity-type names clash with the model's).

class BODY;

BODY* As2CylinderPatch(double radius, double sweep, double height);
