/*
 * Decides what a user may pick in the viewport and keeps the scene's editors in line with that.
 * The setters write to the step's own filters; ApplySettings lets the base step work first and
 * then hands the applied filters to the editors. Setters that end in Reapply take effect at once
 * while the step is active, and the others wait for the next ApplySettings. The display editor
 * outlives the step, so its vertex and edge marks are cleared on construction, cancel, backup and
 * destruction. A typed-in point is kept both in the own filters and in m_KeyinPoint, and the two
 * must agree.
 */
#include "psl/impl/psl_PickStep.h"

#include "app/atr/atr_Translate.h"
#include "app/cmdC/cmdC_WIP.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/gdy/gdy_CompositeEditor.h"
#include "app/gdy/gdy_Editor.h"
#include "app/gdy/gdy_Scene.h"
#include "app/modC/modC_Step.h"
#include "app/nex/nex_AssertException.h"
#include "app/omu/omu_PrimValues.h"
#include "app/ses/sesC_DisplayOptions.h"
#include "app/ses/sesC_PickOptions.h"
#include "app/ses/sesK_SessionState.h"
#include "brp/impl/brp_DisplayEditor.h"
#include "gcu/impl/gcu_Scene.h"
#include "gcu/impl/gcu_Utils.h"

namespace {

// The editors in the order the step registers them.
constexpr const char* kEditors[] = {"ref_RefPointEditor", "dtf_DatumEditor", "brp_DisplayEditor", "bmg_MeshEditor",
                                    "ipe_IPEditor"};

// The quick-pick kind of each selection (0 none, then the list in its assembly order).
constexpr int kQuickKinds[] = {0, 13, 14, 15, 5, 9, 23, 16, 17, 26, 2};

// A selection outside 0 to 10 gives 0, the kind for none, and so never reads past the table.
// Selection 4 (elements) gives 5, and selection 7 (assembly wires) gives 16.
int QuickKind(int selection) {
    return selection >= 0 && selection <= 10 ? kQuickKinds[selection] : 0;
}

}  // namespace

psl_PickStep::psl_PickStep(gdy_Editor* editor, int stepNumber, bool flag)
    : gdy_CompositePickStep(editor, stepNumber, flag, false) {
    for (const char* name : kEditors) {
        gdy_GeomEditor* found = editor ? editor->GetGeomEditorByType(name) : nullptr;
        // An editor that is missing or of another class is registered as null under its name. That
        // is why the loops over kEditors and DisplayEditor's callers test the pointer before using
        // it.
        AddEditor(name, dynamic_cast<gdy_CompositeEditor*>(found));
    }
    UpdateEditorHitLists();
    // These three flags are turned off before the own filters go to the editors, so that a new
    // step starts without them.
    sesC_PickGC& own = GetOwnPickGC();
    own.GetFilters().facesByAngle = false;
    own.GetFilters().nonMeshableEdges = false;
    own.GetFilters().nonMeshableVertices = false;
    for (const char* name : kEditors)
        if (gdy_CompositeEditor* e = GetEditor(name)) e->SetPickGC(own);
    ClearVxAndIpDisplay();
}

psl_PickStep::~psl_PickStep() {
    // The viewer keeps the editors: they must not go on highlighting from this step's picks.
    if (brp_DisplayEditor* display = DisplayEditor()) {
        // Works on a copy of the applied filters: only the two non-meshable flags are turned off
        // in what the editor keeps.
        sesC_PickGC applied = GetAppliedPickGC();
        applied.GetFilters().nonMeshableEdges = false;
        applied.GetFilters().nonMeshableVertices = false;
        display->SetPickGC(applied);
    }
    ClearVxAndIpDisplay();
    for (const char* name : kEditors)
        if (gdy_CompositeEditor* e = GetEditor(name)) {
            // The editor must let go of the hit set before the step's picks are destroyed, or it
            // would be left pointing to freed memory.
            e->SetCurrentHitSet(nullptr);
            e->ClearHighlights();
        }
    // The step owns the key-in method; Execute is the other place that deletes it.
    delete m_PointMethod;
}

brp_DisplayEditor* psl_PickStep::DisplayEditor() const {
    return dynamic_cast<brp_DisplayEditor*>(GetEditor("brp_DisplayEditor"));
}

// The assertion reports the line number the caller passes in, one constant for each setter, so the
// message tells which setter was given a bad type.
void psl_PickStep::WrongSetting(int line) {
    nex_AssertException(atr_String("\"Wrong pick setting\" == 0")).Throw("psl/impl/psl_PickStep", line);
}

void psl_PickStep::Reapply(bool withOptions) {
    // An inactive step only stores its settings; Resume and other callers of ApplySettings bring
    // them to the editors later. When active, the filters are applied before the option and filter
    // methods are updated.
    if (!IsActive()) return;
    ApplySettings();
    if (withOptions) UpdateOptionMethod();
    ResetFilterMethod();
}

void psl_PickStep::RefreshScene() {
    gdy_Scene* scene = gdy_Scene::GetCurrentScene();
    // The current scene may belong to another editor; it is then left alone, as this step draws
    // nothing in it.
    if (scene && scene->GetGdyEditor() == GdyEditor()) scene->Refresh();
}

void psl_PickStep::Highlight(bool on, bool refresh) {
    for (const char* name : kEditors)
        if (gdy_CompositeEditor* e = GetEditor(name))
            e->HighlightHits(GetPicks(), on, GetOwnPickGC().GetFilters().highlightColour);
    // The editors all draw in the step's one scene: it is drawn again once.
    if (refresh) RefreshScene();
}

// Asks the applied filters, so it answers for what is in force now, not for a pick-through setting
// still waiting to be applied.
bool psl_PickStep::areInternalEntitiesSelectable() const {
    bool exterior = true, interior = true;
    GetAppliedPickGC().GetPickThruFlags(exterior, interior);
    return interior;
}

// --- typed filters

void psl_PickStep::SetPickGeomPoints(psl_PickType type, bool on) {
    sesC_PickGC& c = GetOwnPickGC();
    switch (type) {
        case psl_VERTICES_IPS:
            c.SetPickVertices(on);
            c.SetPickIPs(on);
            break;
        // The two kinds are set opposite to each other: on gives vertices without interesting
        // points, and off gives interesting points without vertices. The other two cases switch
        // both together.
        case psl_VERTICES:
            c.SetPickVertices(on);
            c.SetPickIPs(!on);
            break;
        case psl_IPS_VERTICES:
            c.SetPickIPs(on);
            c.SetPickVertices(on);
            break;
        default:
            WrongSetting(kGeomPointsLine);
    }
    Reapply();
}

void psl_PickStep::SetPickEdges(psl_PickType type, bool on) {
    SetKind(kEdges);
    sesC_PickGC& c = GetOwnPickGC();
    // The straight flag is written only for psl_STRAIGHT_EDGES. A call with psl_ALL_EDGES leaves
    // that flag as an earlier call set it.
    if (type == psl_ALL_EDGES) {
        c.SetPickGeomEdges(on);
    } else if (type == psl_STRAIGHT_EDGES) {
        c.SetPickGeomEdges(on);
        c.GetFilters().straightEdges = on;
    } else {
        WrongSetting(kEdgesLine);
    }
    Reapply(true);
}

void psl_PickStep::SetPickWireEdges(psl_PickType type, bool on) {
    // The type is checked before a filter is written. Unlike SetPickEdges, this does not change
    // the step's kind.
    if (type != psl_ALL_EDGES && type != psl_STRAIGHT_EDGES) WrongSetting(kWireEdgesLine);
    sesC_PickGC& c = GetOwnPickGC();
    c.SetPickGeomEdges(on);
    if (type == psl_STRAIGHT_EDGES) c.GetFilters().straightEdges = on;
    c.GetFilters().wireEdges = on;
    Reapply(true);
}

void psl_PickStep::SetPickNonWireEdges(psl_PickType type, bool on) {
    if (type != psl_ALL_EDGES && type != psl_STRAIGHT_EDGES) WrongSetting(kNonWireEdgesLine);
    sesC_PickGC& c = GetOwnPickGC();
    c.SetPickGeomEdges(on);
    if (type == psl_STRAIGHT_EDGES) c.GetFilters().straightEdges = on;
    // Wire and non-wire edges have a flag each, so the two setters can be combined; both also
    // switch geometry edges as a whole.
    c.GetFilters().nonWireEdges = on;
    Reapply(true);
}

void psl_PickStep::SetPickFaces(psl_PickType type, bool on) {
    SetKind(kFaces);
    if (type != psl_ALL_FACES && type != psl_PLANAR_FACES && type != psl_CONICAL_FACES) WrongSetting(kFacesLine);
    sesC_PickGC& c = GetOwnPickGC();
    // SetAllowFaces governs geometry faces; SetPickFaces on the same filters is used for element
    // faces. The planar and conical flags narrow the choice and are touched only for their own
    // type.
    c.SetAllowFaces(on);
    if (type == psl_PLANAR_FACES) c.GetFilters().planarFaces = on;
    if (type == psl_CONICAL_FACES) c.GetFilters().conicalFaces = on;
    Reapply(true);
}

void psl_PickStep::SetPickShellFaces(psl_PickType type, bool on) {
    if (type != psl_ALL_FACES && type != psl_PLANAR_FACES && type != psl_CONICAL_FACES)
        WrongSetting(kShellFacesLine);
    sesC_PickGC& c = GetOwnPickGC();
    c.SetAllowFaces(on);
    // The shell flag comes on top of the general face permission, and both follow the same on
    // value. The step's kind stays as it was.
    c.GetFilters().shellFaces = on;
    if (type == psl_PLANAR_FACES) c.GetFilters().planarFaces = on;
    if (type == psl_CONICAL_FACES) c.GetFilters().conicalFaces = on;
    Reapply(true);
}

// --- plain filters

void psl_PickStep::SetPickCells(bool on) {
    SetKind(kCells);
    GetOwnPickGC().SetPickCells(on);
    Reapply();
}

// The two arguments are stored even when skins are switched off.
void psl_PickStep::SetPickSkins(bool on, unsigned a, unsigned b) {
    auto& f = GetOwnPickGC().GetFilters();
    f.skins = on;
    f.skinArgs[0] = a;
    f.skinArgs[1] = b;
    Reapply();
}

void psl_PickStep::SetPickStringers(bool on, unsigned a, unsigned b) {
    auto& f = GetOwnPickGC().GetFilters();
    f.stringers = on;
    f.stringerArgs[0] = a;
    f.stringerArgs[1] = b;
    Reapply();
}

void psl_PickStep::SetPickIgnoredEdges(bool on) {
    GetOwnPickGC().GetFilters().ignoredEdges = on;
    Reapply();
}

void psl_PickStep::SetPickIgnoredVertices(bool on) {
    GetOwnPickGC().GetFilters().ignoredVertices = on;
    Reapply();
}

void psl_PickStep::SetPickGeomSurfaces(bool on) {
    GetOwnPickGC().GetFilters().geomSurfaces = on;
    Reapply();
}

void psl_PickStep::SetPick3DShellEdgeSurfaces() {
    GetOwnPickGC().GetFilters().shellEdgeSurfaces3D = true;
    Reapply();
}

// Does not reapply, so an active step sees the change at the next ApplySettings. Execute also
// reads this flag to decide on picking faces by angle.
void psl_PickStep::SetPickOnly3DShellEdgeSurfaces() { GetOwnPickGC().GetFilters().onlyShellEdgeSurfaces3D = true; }

void psl_PickStep::SetPickBodies(bool on) {
    SetKind(kInstances);
    GetOwnPickGC().SetPickBody(on);
    Reapply();
}

void psl_PickStep::SetPickExcludeLowerDimEntities(bool on) { GetOwnPickGC().SetPickExcludeLowerDimEntities(on); }

void psl_PickStep::SetPickMaxDimEntities(bool on) {
    GetOwnPickGC().SetPickMaxDimEntities(on);
    Reapply();
}

// Unlike AllowRefPoints, this leaves the step's kind unchanged. Neither of them reapplies the
// settings.
void psl_PickStep::DisallowRefPoints() { GetOwnPickGC().SetPickRefPoints(false); }

void psl_PickStep::AllowRefPoints() {
    SetKind(kRefPoints);
    GetOwnPickGC().SetPickRefPoints(true);
}

void psl_PickStep::SetPickRefPoints(bool on) {
    SetKind(kRefPoints);
    GetOwnPickGC().SetPickRefPoints(on);
}

void psl_PickStep::SetPickThru(bool a, bool b) {
    sesC_PickGC& c = GetOwnPickGC();
    // With both off only the switch is cleared, and the stored mode stays. Otherwise the mode is 2
    // for both, 1 for a alone and 0 for b alone, so mode 0 does not mean off.
    if (!a && !b) {
        c.SetPickThruOn(false);
        return;
    }
    c.SetPickThruOn(true);
    c.SetPickThru(a && b ? 2 : (a ? 1 : 0));
}

void psl_PickStep::SetPickNodes(bool on) {
    SetKind(kNodes);
    GetOwnPickGC().SetPickNodes(on);
    Reapply();
}

// SetPickEdges on the filters means element edges here; geometry edges go through
// SetPickGeomEdges.
void psl_PickStep::SetPickElemEdges(bool on) { GetOwnPickGC().SetPickEdges(on); }
void psl_PickStep::SetPickElemFaces(bool on) { GetOwnPickGC().SetPickFaces(on); }

void psl_PickStep::SetPickElements(bool on) {
    SetKind(kElements);
    GetOwnPickGC().SetPickElements(on);
    Reapply();
}

void psl_PickStep::SetPickSolidElements(bool on) { GetOwnPickGC().GetFilters().solidElements = on; }
void psl_PickStep::SetPickShellElements(bool on) { GetOwnPickGC().GetFilters().shellElements = on; }
void psl_PickStep::SetPickWireElements(bool on) { GetOwnPickGC().GetFilters().wireElements = on; }
void psl_PickStep::SetPickPointElements(bool on) { GetOwnPickGC().GetFilters().pointElements = on; }
void psl_PickStep::SetPickMeshSurfaces(bool on) { GetOwnPickGC().GetFilters().meshSurfaces = on; }

void psl_PickStep::SetPickMesh(bool on) {
    SetKind(kInstances);
    GetOwnPickGC().SetPickMesh(on);
}

void psl_PickStep::SetNativePickPermission(bool on) { GetOwnPickGC().GetFilters().nativePermission = on; }

// The mask is passed on as a set of bits; SelectQuikPick uses 15, the four lowest, for its datum
// entry.
void psl_PickStep::SetPickDatums(int mask) {
    SetKind(kDatums);
    GetOwnPickGC().SetPickDatumKinds(mask);
}

void psl_PickStep::AllowNonMeshableEdges(bool on) {
    SetKind(kAssemblyWires);
    GetOwnPickGC().GetFilters().nonMeshableEdges = on;
}

void psl_PickStep::AllowNonMeshableVertices(bool on) { GetOwnPickGC().GetFilters().nonMeshableVertices = on; }

void psl_PickStep::AllowAttachmentPoints(bool on) {
    SetKind(kAttachments);
    GetOwnPickGC().GetFilters().attachmentPoints = on;
}

void psl_PickStep::AllowAttachmentLines(bool on) {
    SetKind(kAttachments);
    GetOwnPickGC().GetFilters().attachmentLines = on;
}

void psl_PickStep::AllowPointKeyin(bool on, double x, double y, double z, bool flag) {
    GetOwnPickGC().AllowPointKeyin(on, x, y, z, flag);
    // The second copy is the one GetPoint answers with once a value has been given; the filters'
    // copy supplies the starting values in CreateKeyinMethod.
    m_KeyinPoint = gsl_Point(x, y, z);
}

// Sets the filter mask in the session-wide pick options, not in the step's own filters, so the
// choice reaches beyond this step.
void psl_PickStep::SetCurrentPickFilter(int filter) {
    sesC_PickGC& global = sesC_PickOptions::GetPickGC();
    const int globalMask = global.GetFilterMask();
    const int ownMask = GetOwnPickGC().GetFilterMask();
    // Set before the early returns, so even a repeated or rejected choice stops the warning about
    // nothing being pickable in ApplySettings.
    m_FilterChosen = true;
    if (filter == globalMask) return;
    int mask = 0;
    // Zero, or the step's own mask, means a return to the own mask. If the own mask is 0 there is
    // nothing to return to, and a filter of 0 is then turned away below.
    if ((filter == 0 || filter == ownMask) && ownMask != 0) {
        mask = ownMask;
    } else {
        // A single bit among bits 0 to 18.
        if (filter <= 0 || filter > (1 << 18) || (filter & (filter - 1)) != 0) return;
        // A value of 64 gets here, since 64 & 63 is 0; 6 does not, since 6 & 5 is 4. Zero,
        // negative values and values above 1 << 18 leave the global mask unchanged.
        mask = filter;
    }
    global.SetFilterMask(mask);
    Reapply();
}

// --- quick picks

void psl_PickStep::SetForQuikPick(int selection, bool assembly) {
    cow_List<cow_String> labels;
    for (const char* label : {"Cells", "Faces", "Edges", "Elements", "Nodes", "Datums"})
        labels.Append(cow_String(atr_translate(label).Result().CStr()));
    if (assembly) labels.Append(cow_String(atr_translate("Assy wires").Result().CStr()));
    labels.Append(cow_String(atr_translate("Ref points").Result().CStr()));
    labels.Append(cow_String(atr_translate("Attachments").Result().CStr()));
    if (assembly) labels.Append(cow_String(atr_translate("Instances").Result().CStr()));
    m_QuickLabels = labels;
    // A part's list is one shorter before "Ref points": its entry 7 is moved up to 8 and gets kind
    // 17, the same as entry 8 of the assembly list. Entries 1 to 6 are the same in both lists.
    m_QuickSelection = selection;
    // Without the assembly entries the list skips "Assy wires".
    SetKind(QuickKind(!assembly && selection > 6 ? selection + 1 : selection));
}

void psl_PickStep::SelectQuikPick(int selection) {
    // QuickKind reads the number by the assembly list. For a part, entries 7 and 8 mean something
    // else, and the last branches below set the kind again.
    SetKind(QuickKind(selection));
    ClearPickList(false);
    ClearHighlights();
    RefreshScene();
    m_FacesByAngleState = 0;
    m_FacesByAngle = true;
    sesC_PickGC& c = GetOwnPickGC();
    auto& f = c.GetFilters();
    // The kinds offered by the list are all switched off first, so that a selection replaces the
    // one before it. Without this, going from faces to edges would leave both pickable.
    c.SetPickElements(false);
    c.SetPickNodes(false);
    c.SetPickCells(false);
    c.SetAllowFaces(false);
    f.nonMeshableEdges = false;
    f.skins = false;
    f.skinArgs[0] = 8;
    f.skinArgs[1] = 1;
    f.stringers = false;
    f.stringerArgs[0] = 8;
    f.stringerArgs[1] = 1;
    c.SetPickRefPoints(false);
    f.attachmentPoints = false;
    f.attachmentLines = false;
    f.wireEdges = false;
    c.SetPickGeomEdges(false);
    c.SetPickDatumKinds(0);
    f.pickMask = 0;
    c.SetPickBody(false);
    c.SetPickMesh(false);
    switch (selection) {
        case 1:
            // Picking faces by angle is turned off for cells, datums and assembly wires; the other
            // entries leave it on.
            m_FacesByAngle = false;
            c.SetPickCells(true);
            return;
        case 2:
            c.SetAllowFaces(true);
            return;
        case 3:
            c.SetPickGeomEdges(true);
            return;
        case 4:
            c.SetPickElements(true);
            // Elements bring skins and stringers with them, using 32 in place of the 8 set above
            // as the first argument.
            f.skins = f.stringers = true;
            f.skinArgs[0] = f.stringerArgs[0] = 32;
            f.skinArgs[1] = f.stringerArgs[1] = 1;
            return;
        case 5:
            c.SetPickNodes(true);
            return;
        case 6:
            m_FacesByAngle = false;
            c.SetPickDatumKinds(15);
            return;
        default:
            break;
    }
    // Zero and negative selections end here, with the listed kinds switched off.
    if (selection <= 6) return;
    const gcu_Scene* scene = gcu_GetCurrentScene(true);
    const ftr_PrimaryObject* primary = scene ? scene->GetPrimaryObject() : nullptr;
    if (primary && primary->Kind() == 128) {
        if (selection == 7) {
            f.nonMeshableEdges = true;
            m_FacesByAngle = false;
        } else if (selection == 8) {
            c.SetPickRefPoints(true);
        } else if (selection == 9) {
            f.attachmentPoints = f.attachmentLines = true;
        } else if (selection == 10) {
            c.SetPickBody(true);
            c.SetPickMesh(true);
        }
    } else if (selection == 7) {
        // In a part, entry 7 is reference points and entry 8 attachments, so the kind is put right
        // here. Entry 8 allows attachment points only, while the assembly's entry 9 allows lines
        // as well.
        SetKind(kRefPoints);
        c.SetPickRefPoints(true);
    } else if (selection == 8) {
        SetKind(kAttachments);
        f.attachmentPoints = true;
    }
}

// --- key-in

modC_Method* psl_PickStep::CreateKeyinMethod(const modC_MethodFactory* factory) {
    const sesC_PickGC& c = GetOwnPickGC();
    // Null means that this step offers no typed-in point. Execute stores the result either way,
    // and ReadKeyinPoint copes with the null.
    if (!c.GetKeyinAllowed() || !factory) return nullptr;
    const double* p = c.GetKeyinPoint();
    return factory->CreatePointMethod(this, p[0], p[1], p[2], -1000000.0, 1000000.0, "Pick Coordinates");
}

bool psl_PickStep::ReadKeyinPoint() {
    sesC_PickGC& c = GetOwnPickGC();
    // The cast gives null both for a missing method and for one without a point value; false is
    // then returned and the stored point is kept.
    const auto* method = dynamic_cast<const modC_ScalarMethod*>(m_PointMethod);
    if (!c.GetKeyinAllowed() || !method) return false;
    double x = 0, y = 0, z = 0;
    method->GetPointValue(x, y, z);
    m_KeyinPoint = gsl_Point(x, y, z);
    // Only the coordinates change; the two flags are read back and passed in again so that they
    // survive. Both copies of the point are updated together.
    c.AllowPointKeyin(c.GetKeyinFlag1(), x, y, z, c.GetKeyinFlag2());
    return true;
}

// --- life

void psl_PickStep::ApplySettings() {
    // The base step must run first: the test below and the editors further down read the applied
    // filters.
    gdy_CompositePickStep::ApplySettings();
    const sesC_PickGC& own = GetOwnPickGC();
    // The warning is held back once the user has chosen a filter through SetCurrentPickFilter.
    if (!GetAppliedPickGC().AllowsPicking() && !m_FilterChosen)
        cmdC_WIP::Get().Warning(atr_translate("No entities are pickable--change the pick filters to allow selection"));
    if (gdy_Editor* editor = GdyEditor()) {
        editor->SetPickGeomEditor("dtf_DatumEditor", true);
        editor->SetPickGeomEditor("brp_DisplayEditor", true);
        editor->SetPickGeomEditor("bmg_MeshEditor", true);
        // The interesting-point editor takes part only when such points may be picked. The other
        // four stay pickable, and the filters decide among their entities.
        editor->SetPickGeomEditor("ipe_IPEditor", own.GetPickIPs());
        editor->SetPickGeomEditor("ref_RefPointEditor", true);
    }
    // The sample has to be in the applied filters before the loop below passes them to the
    // editors.
    AppliedPickGC().SetPickSample(GetPickSample());
    for (const char* name : kEditors)
        if (gdy_CompositeEditor* e = GetEditor(name)) e->SetPickGC(GetAppliedPickGC());
    m_IPDisplay = own.GetPickIPs();
    if (brp_DisplayEditor* display = DisplayEditor()) {
        const auto& f = own.GetFilters();
        // Vertices are marked not only when they can be picked but also for attachment points, the
        // two further point filters and a request held in m_MarkVertices.
        display->SetMarkVertices(own.GetPickVertices() || f.furtherPoint2 || f.attachmentPoints || f.furtherPoint1 ||
                                 m_MarkVertices);
        display->SetMarkNonMeshableBooleanEdges(f.nonMeshableEdges);
    }
}

// Readies the editors for showing this step's picks, and redraws the scene only if something
// visible may have changed.
void psl_PickStep::PrepareDisplay() {
    const sesC_PickGC& own = GetOwnPickGC();
    gdy_Scene* scene = gdy_Scene::GetCurrentScene();
    if (scene && scene->GetGdyEditor() == GdyEditor()) {
        // Level 0, the picks' own, takes the colour the step highlights its picks with.
        sesC_DisplayOptions options = scene->GetDisplayOptions();
        options.SetHighlightColor(0, options.GetHighlightColor(own.GetFilters().highlightColour));
        scene->SetDisplayOptions(options);
    }
    UpdateEditorHitLists();
    for (const char* name : {"brp_DisplayEditor", "dtf_DatumEditor", "ipe_IPEditor"})
        if (gdy_CompositeEditor* e = GetEditor(name)) e->ClearSelections();
    m_IPDisplay = own.GetPickIPs();
    bool markedBefore = false, markedNow = false;
    if (brp_DisplayEditor* display = DisplayEditor()) {
        display->SetMarkVertices(own.GetPickVertices() || own.GetFilters().furtherPoint2 || m_MarkVertices);
        // The old marking is read before it is overwritten; comparing the two later shows whether
        // the edges must be drawn again.
        markedBefore = display->MarkNonMeshableBooleanEdges();
        markedNow = own.GetFilters().nonMeshableEdges;
        display->SetMarkNonMeshableBooleanEdges(markedNow);
    }
    // Highlighting is switched on after the editors have received their hit lists and had their
    // former selections cleared.
    SetHighlightHits(true);
    // Nothing shown changed: no marks, no picks, the same edge marking.
    const bool quiet = !own.GetPickIPs() && !own.GetPickVertices() && !m_MarkVertices && GetPicks().NumHits() == 0 &&
                       GetPreviousSelections().NumHits() == 0 && markedBefore == markedNow;
    if (!quiet) RefreshScene();
}

void psl_PickStep::Execute(const modC_MethodFactory* factory, modC_StepReceiver* receiver) {
    const sesC_PickGC& own = GetOwnPickGC();
    // Decided before the base step runs: when only shell edge surfaces are wanted among geometry
    // surfaces, faces are not picked by angle.
    if (own.GetFilters().onlyShellEdgeSurfaces3D && own.GetFilters().geomSurfaces) m_FacesByAngle = false;
    // Execute can run more than once, so the method of the former run is freed before a new one is
    // made from the current key-in settings.
    delete m_PointMethod;
    m_PointMethod = CreateKeyinMethod(factory);
    gdy_CompositePickStep::Execute(factory, receiver);
}

void psl_PickStep::Cancel() {
    // The marks are taken off before the base step cancels; Backup keeps the same order.
    ClearVxAndIpDisplay();
    gdy_CompositePickStep::Cancel();
}

void psl_PickStep::Resume() {
    gdy_CompositePickStep::Resume();
    const brp_DisplayEditor* display = DisplayEditor();
    // Must be read before ApplySettings, which sets the marking itself. Both values are false when
    // there is no display editor.
    const bool markedBefore = display && display->MarkNonMeshableBooleanEdges();
    ApplySettings();
    const bool markedNow = display && display->MarkNonMeshableBooleanEdges();
    const sesC_PickGC& own = GetOwnPickGC();
    if (own.GetPickVertices() || m_MarkVertices || own.GetPickIPs() || own.GetFilters().furtherPoint2 ||
        markedBefore != markedNow)
        RefreshScene();
}

int psl_PickStep::Backup() {
    ClearVxAndIpDisplay();
    return gdy_CompositePickStep::Backup();
}

// A typed-in value is enough to confirm, even with nothing picked.
bool psl_PickStep::ReadyToConfirm() const { return m_ValueGiven || gdy_CompositePickStep::ReadyToConfirm(); }

void psl_PickStep::ValueChanged(modC_Method* method) {
    // For whole-instance picks (bit 0x800) the change is dropped unless the primary object's path
    // contains "].rootAssembly"; the base step never hears of it.
    if ((GetOwnPickGC().GetFilters().pickMask & 0x800) != 0) {
        // Whole instances are picked only in the assembly.
        if (sesK_SessionState::GetPrimaryObjectPath().find("].rootAssembly") == std::string::npos) return;
    }
    gdy_CompositePickStep::ValueChanged(method);
}

void psl_PickStep::ClearVxAndIpDisplay() {
    // Resets the display state only and leaves the filters alone, so a later ApplySettings can
    // bring the marks back. It does not redraw the scene.
    m_IPDisplay = false;
    if (brp_DisplayEditor* display = DisplayEditor()) {
        display->SetMarkVertices(false);
        display->SetMarkNonMeshableBooleanEdges(false);
    }
}
