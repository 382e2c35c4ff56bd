#pragma once
// The faults the kernel check finds in a part's body: healed where the engine's fixing or a
// tolerance mends them, and sorted by whether they leave the part's shape sound for meshing.
// Kernel types are only forward-declared here.

class BODY;
class ENTITY_LIST;

// What aci_HealBodyFaults did (faces as the engine's check counts them).
struct aci_FaultHeal {
    int facesBefore = 0;          // faces found faulty before
    int facesFixed = 0;           // mended by the engine's fixing of faces and wires
    int loopVertices = 0;         // vertices whose tolerance now closes their faces' loops
    double loopTolerance = 0.0;   // the largest tolerance so given
    int facesAfter = 0;           // faces still found faulty
};

// Heals the faults of the body's faces in one unit of change (its 3-D cells taken off and put
// back around it): kept when the kernel call and the cells' return succeed, else rolled back,
// the body as it was. False then.
bool aci_HealBodyFaults(BODY* body, aci_FaultHeal& healed);
// The check's faulty entities whose faults leave the shape sound, as the flat interface shows
// them (aci_CollectCheckedEntity), into `sound`; the number of the others (bad 3-D cells among
// them) into `unsound`. False when the check could not run.
bool aci_SortBodyFaults(BODY* body, ENTITY_LIST& sound, int& unsound);
