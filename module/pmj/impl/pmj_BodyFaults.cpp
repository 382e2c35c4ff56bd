/*
 * Repairs a solid or sheet body that the kernel's check finds faulty, and decides whether what
 * remains can still be meshed. HealFaultyBody comes first and works on the body alone;
 * AcceptSoundFaults needs the model as well, because its messages name the listed entities by face
 * number. Both add their findings to the caller's notes as sentences, and only the second refuses
 * a body by throwing.
 */
#include "pmj/impl/pmj_BodyFaults.h"

#include <cstdio>

#include "aci/impl/aci_BodyFaults.h"
#include "aci/impl/aci_caxBody.h"
#include "aci/impl/aci_caxBodyCheck.h"
#include "aci/impl/aci_caxRepair.h"
#include "cax/impl/cax_EntityList.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "pmj/impl/pmj_PartJob.h"

namespace {

int FreeEdges(cax_BODY body) {
    cax_ENTITY_LIST coedges{nullptr, 0};
    cax_Body_GetFreeEdgeList(&body, &coedges);
    const int n = coedges.count;
    cax_ClearEntityList(&coedges);
    return n;
}

std::string Count(int n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); }

// The listed entities by their face numbers in the model ("face 8", "faces 46, 47, 48"), the
// rest counted.
std::string NameFaces(gml_GeometricModel& model, const cax_ENTITY_LIST& list) {
    const int faces = model.NumberOfFaces();
    std::string named;
    int others = 0, found = 0;
    for (int i = 0; i < list.count; ++i) {
        int face = 0;
        // Faces are matched by their kernel entity, and numbers start at 1, so 0 is free to mean
        // that no face matched.
        for (int f = 1; f <= faces && !face; ++f)
            if (model.GetFace(f)->CaxRepresentation().entity == list.items[i]) face = f;
        if (face) {
            named += (found++ ? ", " : "") + std::to_string(face);
        } else {
            ++others;
        }
    }
    // Faces 46 and 47 with one edge give "faces 46, 47 and 1 other entity". An empty list gives
    // "problems", so the sentences built around the name still read.
    if (found) named = (found == 1 ? "face " : "faces ") + named;
    if (others && named.empty()) return Count(others, "entity, not a face", "entities, none of them a face");
    if (others) named += " and " + Count(others, "other entity", "other entities");
    return named.empty() ? std::string("problems") : named;
}

}  // namespace

bool HealFaultyBody(cax_BODY body, std::vector<std::string>& notes, bool sheet) {
    if (!sheet && FreeEdges(body) > 0) return false;
    aci_FaultHeal healed;
    if (cax_Repair_HealFaults(&body, &healed) != 0) return false;
    int valid = 0;
    // This second check decides the result, not the healing's own return code. The notes below are
    // written even when the body is still faulty and false is returned.
    cax_Body_CheckBody(&body, 0, 0, &valid);
    if (healed.facesFixed > 0)
        notes.push_back("healed: the engine's fixing of faces and wires mended " +
                        Count(healed.facesFixed, "face", "faces") + " the kernel's check found faulty");
    if (healed.loopVertices > 0) {
        char text[200];
        std::snprintf(text, sizeof text,
                      "healed: %s given a tolerance of up to %.3g to close the loops of their faces in the "
                      "faces' parameters",
                      Count(healed.loopVertices, "vertex", "vertices").c_str(), healed.loopTolerance);
        notes.push_back(text);
    }
    return valid != 0;
}

void AcceptSoundFaults(cax_BODY body, gml_GeometricModel& model, const std::string& summary,
                       std::vector<std::string>& notes, bool sheet) {
    cax_ENTITY_LIST problems{nullptr, 0};
    int listedValid = 0;
    cax_Body_CheckBodyGetList(&body, &problems, 0, 0, 0, &listedValid);
    // The names are made while the list still holds its items, so this has to come before the
    // clearing.
    const std::string named = NameFaces(model, problems);
    cax_ClearEntityList(&problems);
    // Tested ahead of the sorting, so a solid that does not close is refused for that whatever its
    // other faults are.
    if (const int free = sheet ? 0 : FreeEdges(body))
        throw JobError("the part is not a valid solid: it does not close (" +
                       Count(free, "edge bounds", "edges bound") + " one face only); the kernel's check names " +
                       named + " (" + summary + ")");
    cax_ENTITY_LIST sound{nullptr, 0};
    int unsound = 1;
    const bool sorted = cax_Repair_SortFaults(&body, &sound, &unsound) == 0;
    cax_ClearEntityList(&sound);
    // Only the number of unsound faults matters here; the list of sound ones is cleared unread. A
    // sorting that fails refuses the body just as an unsound fault does.
    if (!sorted || unsound > 0)
        throw JobError(std::string(sheet ? "the sheet is not valid" : "the part is not a valid solid") +
                       ": the kernel's check names " + named + " (" + summary + ")");
    notes.push_back("the kernel's check still names " + named +
                    ": tolerances, or loops open in the faces' parameters or turned, that leave the part's shape "
                    "sound; meshed as they are");
}
