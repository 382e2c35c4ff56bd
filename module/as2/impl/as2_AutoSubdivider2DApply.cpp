// Applying the subdivider's splits: one splitting tool per split record, one kernel split of the
// face with all of them, then the working-state upkeep.
#include <memory>
#include <string>
#include <vector>

#include "app/atr/atr_String.h"
#include "app/gsl/gsl_Point.h"
#include "app/mem/mem_Alloc.h"
#include "app/pnt/pnt_DebugPrint.h"
#include "app/typ/typ_DebugFlags.h"
#include "as2/impl/as2_AutoSubdivider2D.h"
#include "as2/impl/as2_SplitDataArray.h"
#include "as2/impl/as2_SplitDataForm.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_Construct.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_FaceList.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_Split.h"
#include "gml/impl/gml_ToolGeometry.h"
#include "gml/impl/gml_Types.h"
#include "mut/impl/mut_MesException.h"

namespace {
constexpr const char* kSource = "as2/impl/as2_AutoSubdivider2D";
constexpr int kPlane = 1;
constexpr int kSplineCurve = 3;

// These run on for the whole process, across subdivider objects, and are raised before use, so the
// first file of a kind ends in 1.
int g_ToolFiles = 0;
int g_OriginalFiles = 0;
int g_AfterSplitFiles = 0;

// Whether the face of the kernel entity has pieces split off it.
bool WasSplit(cax_ENTITY entity) {
    // Looked up through the kernel entity, which the caller took before the cut, so the answer
    // does not rest on the face pointer held from before it.
    const gml_GeometricComponent* current = gml_GeometricComponent::GetFromBackPointer(entity, false);
    if (!current) return false;
    int count = 0;
    gml_GeometricComponent** pieces = nullptr;
    gml_GetSplitGCs(current, &count, &pieces);
    // Only the array is released here; the components it lists stay with the model. A count of 1
    // means the face is still whole.
    mem_Free(pieces);
    return count > 1;
}

// Being noreturn, it lets callers use a pointer right after the check that calls it. The line
// comes in as an argument so that the exception names the failing check and not this helper.
[[noreturn]] void Fail(int message, int line) {
    mut_MesException(atr_String(as2_MessageText(message)), false).Throw(kSource, line);
}

bool Debugging() { return typ_DebugFlags::GetDebugFlags(805) > 1; }

void DeleteTools(std::vector<gml_ToolGeometry*>& tools) {
    for (gml_ToolGeometry* t : tools) delete t;
    tools.clear();
}

// Deletes the tools on every way out of a split routine.
struct ToolOwner {
    std::vector<gml_ToolGeometry*> tools;
    ~ToolOwner() { DeleteTools(tools); }
};

void PrintToolCount(int n) {
    if (n == 1)
        pnt_debugPrint << "Checking 1 splitting tool\n";
    else
        pnt_debugPrint << "Checking " << n << " splitting tools\n";
}
}  // namespace

void as2_AutoSubdivider2D::WriteDebugModel(const gml_GeometricModel& model, const char* stem) {
    // Any stem other than "OriginalModel" shares the after-split counter. The third dump with stem
    // "GMAfterSplit" goes to GMAfterSplit3.sat.
    int& counter = std::string(stem) == "OriginalModel" ? g_OriginalFiles : g_AfterSplitFiles;
    ++counter;
    model.WriteAcis(cow_String((std::string(stem) + std::to_string(counter) + ".sat").c_str()));
}

void as2_AutoSubdivider2D::WriteDebugTool(const gml_ToolGeometry& tool, const char* stem) {
    ++g_ToolFiles;
    tool.WriteAcis((std::string(stem) + std::to_string(g_ToolFiles) + ".sat").c_str());
}

// Decides whether a tool may be built from the two coedges instead of the two points. A true
// result also guarantees that the face, its model and both coedges are non-null, which
// MakeSplitTool relies on.
bool as2_AutoSubdivider2D::IsEdgeToEdgeSplit(const as2_SplitDataForm& record) const {
    if (record.GetBSQM() < m_MinSplitQuality) return false;
    const gml_FaceGI* face = record.GetFace();
    if (!face || !face->Model() || face->Model()->HasVirtualComps()) return false;
    if (face->Type() != kPlane) return false;
    const gml_CoedgeGI* a = record.GetStartCoedge();
    const gml_CoedgeGI* b = record.GetEndCoedge();
    // An end without a coedge, such as one recorded only by its vertex, rules the edge-to-edge
    // form out.
    if (!a || !b || a->Type() == kSplineCurve || b->Type() == kSplineCurve) return false;
    gsl_Point p, q;
    record.GetStartPoint(p);
    record.GetEndPoint(q);
    return p.GetDistance(q) > 0.001;
}

// Tries the edge-to-edge tool first where it is wanted and allowed, then falls back to the plain
// cut between the two end points. Null means no face, no model or no tool; otherwise the caller
// must delete the result.
gml_ToolGeometry* as2_AutoSubdivider2D::MakeSplitTool(const as2_SplitDataForm& record, bool edgeToEdge) {
    const gml_FaceGI* face = record.GetFace();
    const gml_GeometricModel* model = face ? face->Model() : nullptr;
    if (!face || !model) return nullptr;
    gsl_Point p, q;
    record.GetStartPoint(p);
    record.GetEndPoint(q);
    if (edgeToEdge && IsEdgeToEdgeSplit(record)) {
        const double t1 = record.GetStartCoedge()->EvaluateParameter(p);
        const double t2 = record.GetEndCoedge()->EvaluateParameter(q);
        gml_ToolGeometry* tool =
            gml_Construct::ShellSplit2Edges(model, face, record.GetStartCoedge(), record.GetEndCoedge(), t1, t2);
        if (tool) return tool;
    }
    return gml_Construct::ShellSplitBetweenPoints(model, face, p, q);
}

void as2_AutoSubdivider2D::ApplySplits(as2_SplitDataArray* records, bool tryEdgeToEdge) {
    if (!records || records->Count() == 0) return;
    as2_SplitDataForm** items = records->GetItems();
    // The face of the first record is the one that gets cut with all the tools, so the records
    // handed in must belong to the same face.
    const gml_FaceGI* face = items[0]->GetFace();
    if (!face || !face->Model()) Fail(16, __LINE__);
    CheckFaceSplitCap();
    ToolOwner owner;
    // The edge-to-edge form is tried for a lone record only; with two or more records each tool is
    // built between points.
    const bool single = records->Count() == 1;
    try {
        for (int i = 0; i < records->Count(); ++i) {
            gml_ToolGeometry* tool = MakeSplitTool(*items[i], tryEdgeToEdge && single);
            if (!tool) Fail(16, __LINE__);
            // From here the owner deletes the tool, also when a later record fails and the
            // exception leaves this method with some tools already built.
            owner.tools.push_back(tool);
        }
    } catch (gml_NotFoundException) {
        Fail(16, __LINE__);
    }
    // The last flag is false here and true in ApplySplit: a batch has its debug model written
    // before the working state is updated, a single split after it.
    SplitWithTools(face, owner.tools.data(), int(owner.tools.size()), items, records->Count(), true, false);
}

void as2_AutoSubdivider2D::ApplySplit(as2_SplitDataForm* record, bool tryEdgeToEdge) {
    if (!record) return;
    const gml_FaceGI* face = record->GetFace();
    if (!face || !face->Model()) Fail(16, __LINE__);
    CheckFaceSplitCap();
    ToolOwner owner;
    try {
        gml_ToolGeometry* tool = MakeSplitTool(*record, tryEdgeToEdge);
        if (!tool) Fail(16, __LINE__);
        owner.tools.push_back(tool);
    } catch (gml_NotFoundException) {
        Fail(16, __LINE__);
    }
    // The local pointer serves as an array of one record, which holds because SplitWithTools uses
    // it only during the call.
    SplitWithTools(face, owner.tools.data(), 1, &record, 1, true, true);
}

void as2_AutoSubdivider2D::SplitFaceBetweenPoints(const gml_FaceGI* face, const gsl_Point& a, const gsl_Point& b,
                                                  bool updateWorkingState) {
    if (!face || !face->Model()) Fail(16, __LINE__);
    if (updateWorkingState) CheckFaceSplitCap();
    ToolOwner owner;
    try {
        gml_ToolGeometry* tool = gml_Construct::ShellSplitBetweenPoints(face->Model(), face, a, b);
        if (!tool) Fail(16, __LINE__);
        owner.tools.push_back(tool);
    } catch (gml_NotFoundException) {
        Fail(16, __LINE__);
    }
    // No record stands behind this cut, so the loop that logs non-Delaunay ends has nothing to do.
    // With updateWorkingState false, both the cap check and the working-state upkeep are left out.
    SplitWithTools(face, owner.tools.data(), 1, nullptr, 0, updateWorkingState, true);
}

// Common last step of the three split routines. It borrows the tools and records, gathers what the
// upkeep needs, cuts, and then updates the working state, or throws through Fail if the kernel
// refuses.
void as2_AutoSubdivider2D::SplitWithTools(const gml_FaceGI* face, gml_ToolGeometry* const* tools, int toolCount,
                                          as2_SplitDataForm* const* records, int recordCount, bool update,
                                          bool updateBeforeWrite) {
    gml_GeometricModel& model = *face->Model();
    if (Debugging()) {
        PrintToolCount(toolCount);
        for (int i = 0; i < toolCount; ++i) WriteDebugTool(*tools[i], "SplittingTool");
        WriteDebugModel(model, "OriginalModel");
    }
    // The entity and the neighbouring faces must be taken before the cut, because UpdateAfterSplit
    // needs them as they were while the face was whole.
    const cax_ENTITY entity = face->CaxRepresentation();
    std::unique_ptr<gml_FaceList> adjacent(AdjacentWorkingFaces(face));
    ReplaceVirtualFaces();
    for (int i = 0; i < recordCount; ++i) LogNonDelaunayEnd(*records[i]);
    // The kernel call takes an array of non-const face pointers; this local acts as an array of
    // one.
    gml_FaceGI* target = const_cast<gml_FaceGI*>(face);
    const std::vector<gml_ToolGeometry*> all(tools, tools + toolCount);
    if (!gml_Split::Face(all, nullptr, &target, 1, nullptr, false, false)) {
        // With several tools the kernel may refuse one after the ones before it cut the face: the
        // pieces then join the working faces, so that the failure handling gives them the input
        // face's ancestor like every other piece.
        if (update && WasSplit(entity)) {
            // Set on this path too, since the model has changed although the call is about to
            // throw.
            m_SplitsApplied = true;
            UpdateAfterSplit(face, adjacent.get(), entity);
        }
        Fail(19, __LINE__);
    }
    // Set even when update is false: the flag records that the model was cut, not that the working
    // state was brought up to date.
    m_SplitsApplied = true;
    // updateBeforeWrite only moves the upkeep to one side or the other of the debug dump. With
    // debugging off, both settings give the same sequence.
    if (update && updateBeforeWrite) UpdateAfterSplit(face, adjacent.get(), entity);
    if (Debugging()) WriteDebugModel(model, "GMAfterSplit");
    if (update && !updateBeforeWrite) UpdateAfterSplit(face, adjacent.get(), entity);
}
