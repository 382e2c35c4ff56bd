#pragma once
// The step of a GUI procedure during which the user picks entities in a viewport: geometry,
// mesh entities, datums, reference points and interesting points. The procedure creates the
// step with the viewer editor and its number, sets what may be picked with the filter
// operations, runs it while the viewer collects picks into the step's hit set, and then reads
// the picks as typed records or lets the step write them as command arguments.
//
// The step hands its pick context to the composite editors of the five pickable kinds, found in
// the viewer editor by name ("ref_RefPointEditor", "dtf_DatumEditor", "brp_DisplayEditor",
// "bmg_MeshEditor", "ipe_IPEditor"); an editor the viewer lacks stays absent and the operations
// that address it reach nothing. Filter operations edit the step's own context and, while the
// step is active, re-apply the settings. A typed filter given a kind it does not take raises
// nex_AssertException "\"Wrong pick setting\" == 0" from psl/impl/psl_PickStep at the
// operation's line. Records, references and text made for a caller belong to the caller.
#include <functional>
#include <memory>

#include "app/cow/cow_List.h"
#include "app/cow/cow_String.h"
#include "app/gdy/gdy_CompositePickStep.h"
#include "app/g3d/g3d_Point.h"
#include "app/gsl/gsl_Point.h"
#include "app/omu/omu_Varray.h"

class brp_DisplayEditor;
class brp_HitRecord;
class brp_RefHitRecord;
class dtf_HitRecord;
class gcu_GeomCommandObj;
class gdy_DisplayRep;
class gdy_HitRecord;
class gdy_SingleCompHit;
class gsl_Dot;
class ipe_HitRecord;
class modC_Method;
class modC_MethodFactory;
class omu_PrimTuple;

// The kinds the typed filter operations take.
enum psl_PickType : int {
    psl_VERTICES = 5,       // vertices; interesting points take the opposite setting
    psl_IPS_VERTICES = 6,   // interesting points and vertices
    psl_VERTICES_IPS = 7,   // vertices and interesting points
    psl_ALL_EDGES = 8,
    psl_STRAIGHT_EDGES = 9,
    psl_ALL_FACES = 10,
    psl_PLANAR_FACES = 11,
    psl_CONICAL_FACES = 12,
};

class psl_PickStep : public gdy_CompositePickStep {
public:
    // The entity-kind codes of the quick-pick kind.
    enum Kind : int {
        kNone = 0, kInstances = 2, kElements = 5, kNodes = 9, kCells = 13, kFaces = 14, kEdges = 15,
        kAssemblyWires = 16, kRefPoints = 17, kDatums = 23, kAttachments = 26,
    };
    // The assertion lines of the typed filters.
    static constexpr int kGeomPointsLine = 241, kEdgesLine = 265, kWireEdgesLine = 292, kNonWireEdgesLine = 319,
                         kFacesLine = 350, kShellFacesLine = 383;

    psl_PickStep(gdy_Editor* editor, int stepNumber, bool flag = false);
    ~psl_PickStep() override;

    // --- filters (each re-applies the settings while the step is active where it says so)
    void SetPickGeomPoints(psl_PickType type, bool on);
    void SetPickEdges(psl_PickType type, bool on);
    void SetPickWireEdges(psl_PickType type, bool on);
    void SetPickNonWireEdges(psl_PickType type, bool on);
    void SetPickFaces(psl_PickType type, bool on);
    void SetPickShellFaces(psl_PickType type, bool on);
    void SetPickCells(bool on);
    void SetPickSkins(bool on, unsigned a, unsigned b);
    void SetPickStringers(bool on, unsigned a, unsigned b);
    void SetPickIgnoredEdges(bool on);
    void SetPickIgnoredVertices(bool on);
    void SetPickGeomSurfaces(bool on);
    void SetPick3DShellEdgeSurfaces();
    void SetPickOnly3DShellEdgeSurfaces();
    void SetPickBodies(bool on);
    void SetPickExcludeLowerDimEntities(bool on);
    void SetPickMaxDimEntities(bool on);
    void DisallowRefPoints();
    void AllowRefPoints();
    void SetPickRefPoints(bool on);
    // Neither: pick-through off, its mode kept; otherwise on with mode 2 (both), 1 (a), 0 (b).
    void SetPickThru(bool a, bool b);
    void SetPickNodes(bool on);
    void SetPickElemEdges(bool on);
    void SetPickElemFaces(bool on);
    void SetPickElements(bool on);
    void SetPickSolidElements(bool on);
    void SetPickShellElements(bool on);
    void SetPickWireElements(bool on);
    void SetPickPointElements(bool on);
    void SetPickMeshSurfaces(bool on);
    void SetPickMesh(bool on);
    void SetNativePickPermission(bool on);
    void SetPickDatums(int mask);
    void AllowNonMeshableEdges(bool on);
    void AllowNonMeshableVertices(bool on);
    void AllowAttachmentPoints(bool on);
    void AllowAttachmentLines(bool on);
    void AllowPointKeyin(bool on, double x, double y, double z, bool flag);
    // Chooses the filter of the application-wide pick context: the step's own mask for 0 (or
    // for the own mask) when it has one, else a single bit among bits 0 to 18; any other value
    // changes nothing but the filter-chosen flag.
    void SetCurrentPickFilter(int filter);

    // --- quick picks
    void SetForQuikPick(int selection, bool assembly);
    virtual void SelectQuikPick(int selection);
    int QuickPickKind() const { return m_QuickPickKind; }
    const cow_List<cow_String>& QuickPickLabels() const { return m_QuickLabels; }
    int QuickPickSelection() const { return m_QuickSelection; }

    // --- key-in of a point
    modC_Method* CreateKeyinMethod(const modC_MethodFactory* factory);
    bool ReadKeyinPoint();
    const gsl_Point& KeyinPoint() const { return m_KeyinPoint; }

    // --- life
    void ApplySettings() override;
    void PrepareDisplay() override;
    void Execute(const modC_MethodFactory* factory, modC_StepReceiver* receiver) override;
    void Cancel() override;
    void Resume() override;
    int Backup() override;
    bool ReadyToConfirm() const override;
    void ValueChanged(modC_Method* method = nullptr) override;
    void ClearVxAndIpDisplay();
    // Every editor highlights the picks (or stops); with refresh the scene is drawn again.
    void Highlight(bool on, bool refresh);
    // Whether interior entities may be picked: the applied context's second pick-through flag.
    bool areInternalEntitiesSelectable() const;
    bool FilterChosen() const { return m_FilterChosen; }
    bool GeometryPick() const { return GetAppliedPickGC().AllowGeometryPicking(); }
    bool PickFacesByAngleAllowed() const { return m_FacesByAngle; }
    void SetMarkVertices(bool on) { m_MarkVertices = on; }
    // A value given without a pick (a typed point): ReadyToConfirm and GetPoint follow it.
    void SetValueGiven(bool on) { m_ValueGiven = on; }

    // --- the picks as typed records (new, the caller's); pick n counts every pick in hit order
    gdy_HitRecord* GetNthHit(int n) const;
    gdy_HitRecord* GetHit() const { return GetNthHit(0); }
    // No record when pick n is not of the accessor's kind.
    brp_HitRecord* GetNthBrpHit(int n) const;
    dtf_HitRecord* GetNthDatumHit(int n) const;
    ipe_HitRecord* GetNthIPHit(int n) const;
    brp_RefHitRecord* GetNthRefPointHit(int n) const;
    brp_HitRecord* GetBrpHit() const { return GetNthBrpHit(0); }
    dtf_HitRecord* GetDatumHit() const { return GetNthDatumHit(0); }
    ipe_HitRecord* GetIPHit() const { return GetNthIPHit(0); }
    brp_RefHitRecord* GetRefPointHit() const { return GetNthRefPointHit(0); }
    unsigned NumBrpHits() const;
    unsigned NumRefPointHits() const;
    unsigned NumDatumHits() const;
    unsigned NumIPHits() const;
    void GetInstances(cow_List<int>& instances) const;
    // The typed point when a value was given, else the point reference of the first pick in the
    // current scene; null when none can be made.
    gsl_Dot* GetPoint() const;
    // The same point in single precision (weight 1); the origin when there is none.
    virtual g3d_Point GetPickedPoint() const;
    virtual int NumPicks() const { return NumPicked(); }

    // --- selection edits and checks
    void RemoveAllSelections();
    void RemoveGeomSelections();
    void RemoveMeshSelections();
    void AddPrevGeomSelections(omu_Varray<void*>& records);
    bool ValidAnalyticalRigidBodySelection(const gdy_DisplayRep* rep) const;
    // Adds to `out` every hit of `in` that the geometry, mesh or reference-point display objects
    // accept under the step's own pick context (psl_PickVerify.cpp); nothing for no set.
    void VerifyAndAddCompHit(const gdy_CompositeHitSet* in, gdy_CompositeHitSet& out);

    // --- pickability: false, nothing changed, for no hits or a hit of code 0, 2 or 7
    virtual bool SetPickableHits(const gdy_CompositeHitSet* hits);
    virtual bool SetUnpickableHits(const gdy_CompositeHitSet* hits, bool fromAll);
    bool SetPickableFrom(gdy_CompositePickStep& step) { return SetPickableHits(&step.GetPicks()); }
    bool SetUnpickableFrom(gdy_CompositePickStep& step, bool fromAll) {
        return SetUnpickableHits(&step.GetPicks(), fromAll);
    }

    // --- hooks of the viewer
    virtual int ExpandSetPick(const gdy_CompositeHitSet& in, gdy_CompositeHitSet& out);
    virtual void PropagateHitsByAngle(double angle, const gdy_SingleCompHit& hit, int code, gdy_CompositeHitSet& out);
    virtual void ExpandCurvaturePick(const gdy_CompositeHitSet& in, gdy_CompositeHitSet& out, bool a, bool b);
    // Grown by the angle with the applied context's reinforcements-only setting.
    virtual void AmbiguousHitsByAngle(double angle, bool a, bool b, const gdy_CompositeHit& hit,
                                      gdy_CompositeHitSet& candidates, gdy_CompositeHitSet& out);
    // The bounding entities of the second set among the first's (psl_FindBoundingEntities) when
    // the step holds geometry picks; the number of hits added (0 without a search).
    virtual int FindBoundingHits(const gdy_CompositeHitSet& first, const gdy_CompositeHitSet& second,
                                 gdy_CompositeHitSet& out);

    // --- command capture
    // Writes the picks as command arguments: the value tuple becomes (temporaries, picks), two
    // string lists. Instance picks outside an assembly answer false and leave the tuple alone.
    virtual bool WritePicks(omu_PrimTuple& value);
    const omu_PrimTuple* GetValue() const { return m_Value.get(); }
    // The display-group commands of the current scene's viewport.
    virtual void UndoDisplayGroup();
    virtual void RedoDisplayGroup();

    // The writer shared by every pick step; replaced from the factory when empty or when a step
    // of number 1 writes. The default factory names the current scene's displayed object.
    static gcu_GeomCommandObj* SharedWriter();
    using WriterFactory = std::function<gcu_GeomCommandObj*()>;
    static void SetWriterFactory(WriterFactory factory);

private:
    // While the step is active: ApplySettings, the option method updated when asked, the filter
    // method reset.
    void Reapply(bool withOptions = false);
    // Has the scene of the step's editor drawn again (nothing when another scene is current).
    void RefreshScene();
    void SetKind(int kind) { m_QuickPickKind = kind; }
    [[noreturn]] static void WrongSetting(int line);
    brp_DisplayEditor* DisplayEditor() const;
    void SendDisplayGroupCommand(const char* call) const;
    // The record of pick n when it is of the kind, else null.
    gdy_HitRecord* TypedHit(int n, int kind) const;
    bool RefusedHits(const gdy_CompositeHitSet* hits) const;

    int m_Owner = 1;
    bool m_MarkVertices = false;
    gsl_Point m_KeyinPoint;
    int m_QuickPickKind = 0;
    bool m_FilterChosen = false;
    bool m_ValueGiven = false;
    bool m_FacesByAngle = true;
    int m_FacesByAngleState = 0;
    bool m_IPDisplay = false;
    cow_List<cow_String> m_QuickLabels;
    int m_QuickSelection = 0;
    modC_Method* m_PointMethod = nullptr;
    std::unique_ptr<omu_PrimTuple> m_Value;
};
