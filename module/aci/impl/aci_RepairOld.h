#pragma once
// The repairs as older kernel versions ran them: healing (below 14.0.5), face removal with the
// gap closed (up to 14.0.5), and small-edge and small-face removal (below 17.0.0). The current
// operations hand over to these by aci_OlderForms.h; these never ask the version themselves,
// never call their current counterparts and throw nothing.
//
// Each sets the rollback mark before its kernel work and ends by keeping the change (the delta
// states cleared) or rolling back to the mark; the small-face removal does so face by face.

class BODY;
class ENTITY_LIST;
class SPAbox;
class SPAposition;
class aci_BodyWrapper;

// The healing log written by the healing component when HealBody is asked for one.
inline constexpr const char* aci_kHealingLogFile = "zelvar_repair_part.log";

// Healing through the healing husk: initialisation and pre-processing; with aci_kHealSimplify
// (0x1) simplification, unless the body has tolerant edges or vertices; with aci_kHealStitch
// (0x10) a tolerant stitch of the free edges; with aci_kHealHusk (0x100) the automatic geometry
// building when the analysis finds work; post-processing, end of healing and the edge and vertex
// tolerance fix always. Other bits are ignored. Stages 3 to 7 are posted on the way, 0 at the
// end. Between steps the application's interrupt query is asked: an interrupt or a failed step
// rolls the model back and gives false; an interrupt reported only after the last step leaves
// the healed body but gives false. A wire body is left alone (true). With log the healing
// component writes to aci_kHealingLogFile in the working folder (overwritten); the file is
// closed and withdrawn from the component before the call returns.
bool HealBody(aci_BodyWrapper* holder, int flags, bool log);

// Removes the faces (all of one body) with the kernel's face removal, the gap closed by the
// neighbours, in the body's box doubled about its middle (aci_DoubledBox). 3-D cells are removed
// first and attached again afterwards. A refused removal stores the kernel error as the current
// error. flag and keep are not read. True when the faces went; otherwise the model is rolled back.
bool RemoveAndStitchFacesFromBody(const ENTITY_LIST& faces, bool& flag, bool keep);
// The box from L - (H - M) to H + (H - M) for the box's low corner L, high corner H and middle M.
void aci_DoubledBox(const SPAbox& box, SPAposition& low, SPAposition& high);

// Short edges (straight distance between their ends at most twice the maximum tolerance; a
// closed edge measures 0) become tolerant vertices, all in one step with stage 13 posted. count:
// the edges still there (all of them after an interrupt). Kept, and the faces around them
// forgetting their interface objects and meshes, only when some edge went and the faces around
// carry no more invalid entities than before (stage 12); largest is then the largest edge or
// vertex tolerance around (stage 15), else 0 and the model rolled back.
bool aci_RemoveSmallEdgesOld(ENTITY_LIST& edges, int& count, double& largest);
// Repairs the faces (all of one body) one by one, each its own unit of change: a narrow collapse
// (faces of at most four edges), a small collapse, then removal with a tolerant stitch of its
// edges, each attempt posting stage 14 with (face number, number of faces) and accepted when the
// faces around carry no more invalid entities than before and no tolerance above the maximum
// tolerance. count: the faces no attempt repaired; largest: the largest tolerance around the
// repairs. True when a face was repaired and no interrupt stopped the run (an interrupt undoes
// the face in progress; earlier repairs stay).
bool aci_RemoveSmallFacesOld(ENTITY_LIST& faces, int& count, double& largest);
