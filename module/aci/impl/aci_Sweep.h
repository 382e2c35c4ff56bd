#pragma once
// Sweeps of a profile body along the body of a path coedge, optionally cut back at a limiting
// face. A profile without faces (only wires) sweeps into a double-sided sheet without cells;
// any other profile into a solid with 3-D cells. A profile of several lumps is swept lump by
// lump and the pieces are united.
//
// Each sweep runs in one modifying bracket with the kernel's cell validity check off (on again
// after, also after a failure): on failure the message is stored and the path and the profile
// keep their placement and geometry from before the call; no swept body is left. Afterwards the
// empty cells of the body the profile argument then holds are removed.

class BODY;
class COEDGE;
class cax_SweepOptions;
struct cax_Point;
struct cax_Transform;
struct cax_Vector;

// Places the profile first: the profile placement, then the frame whose first axis is the
// vector and whose second is the cross product of the reversed start direction of the path and
// that axis, then (with a point) the translation that takes the placed point to the path's
// start. A path placement moves the path body first. Only the limiting face of the record is
// read; corners of the path are mitred.
bool aci_SweepModel(COEDGE* path, const cax_Point* point, const cax_Vector& vector,
                    const cax_Transform& profilePlacement, const cax_Transform* pathPlacement, BODY*& profile,
                    const cax_SweepOptions& options);
// The profile as it lies, with the record's draft angle (degrees; 0 leaves the kernel's default)
// and twist angle (degrees; only with a centre of twist, to which the path is moved so that it
// starts there); corners of the path are rounded.
bool aci_SweepModel1(COEDGE* path, BODY*& profile, const cax_SweepOptions& options);

// Removes what lies beyond the limiting face from a swept body that was cut at it (the faces
// that carry no profile mark; the limiting faces lose their marks and stay). False when a lump
// has no usable limiting face (face profile) or a face both starts and ends the sweep.
bool aci_TrimSweptBodyAtLimit(BODY* body, bool wireProfile);
