#pragma once
// The pick command writer: turns picked entities (geometry, datums, reference points, mesh
// entities, interesting points) into script text for the command journal. Each Put appends one
// expression naming the entity to a container: by index (T[j], a subscript of an entity array)
// or, for geometry when the journal options ask for coordinates (sesC_JournalOptions::
// GetReplayGeometry() == 0), by a T.findAt(coordinates=..., normal=...) call.
//
// The expressions refer to temporaries that the writer defines in separate commands. In the part
// form (Type() 129) there is one temporary per kind, defined by the temporaries line
// (GetTemporaries); every line makes new temporaries and later texts use the newest names. In the
// assembly form (Type() 128) there is one numbered temporary per kind and instance ("B1 =
// R.instances['I-1'].faces"), defined when the instance is first written; PutPick hands those
// definitions back to its caller, other Puts send them to the command layer at once.
//
// Every instance name put into a command goes through the quoted literal writer
// (omu_PrimString::Quote), so a name can never end the subscript or the command it stands in.
//
// Containers are tuples of the scripting layer; an element written under a keyword K is the
// expression "K=..." (the caller joins the elements into an argument list). Every Put answers
// true when it appended, false (the container unchanged) when the hit is not of its kind or
// cannot be written. Not re-entrant; called on the application's thread.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/cow/cow_List.h"
#include "app/cow/cow_String.h"
#include "app/mem/mem_AllocationOperators.h"
#include "app/omu/omu_PrimValues.h"
#include "app/omu/omu_TempVariable.h"

class brp_HitRecord;
class ftr_EvaluatedRep;
class ftr_PrimaryObject;
class gdy_DisplayRep;
class gdy_HitRecord;
class gsl_Point;
class gsl_Vector;

class gcu_GeomCommandObj : public mem_AllocationOperators {
public:
    // The kind filter bits.
    enum Kind : int {
        CELLS = 0x1,
        EDGES = 0x2,
        FACES = 0x4,
        VERTICES = 0x8,
        IP_EDGES = 0x10,
        DATUMS = 0x20,
        ELEMENTS = 0x40,
        ELEM_EDGES = 0x80,
        ELEM_FACES = 0x100,
        NODES = 0x200,
        REF_POINTS = 0x400,
    };
    // One row of the kind table: its filter bit, the words and arrays of the temporaries line
    // and of per-instance temporaries, and the kind whose temporary it uses (the interesting
    // points' edges use the edge temporary).
    struct Row {
        int bit;
        const char* word;
        const char* array;
        const char* instanceWord;
        const char* instanceArray;
        int temp;
    };

    static constexpr int kAssemblyForm = 128;
    static constexpr int kPartForm = 129;

    gcu_GeomCommandObj();
    gcu_GeomCommandObj(const gcu_GeomCommandObj&) = delete;
    gcu_GeomCommandObj& operator=(const gcu_GeomCommandObj&) = delete;
    virtual ~gcu_GeomCommandObj();

    // The writer's form: 129 the part form here; a derived writer answering 128 uses the
    // assembly form.
    virtual int Type() const { return kPartForm; }
    // The name of a part instance in instance paths (empty here).
    virtual cow_String GetPartInstName(unsigned instance) const;
    virtual cow_String GetDPartInstName(unsigned instance) const;
    // The command defining the root temporary (empty here).
    virtual cow_String GetPrimObjString() const;

    // Process-wide switch for other libraries; nothing here reads it.
    static bool& UseIndex();

    // How the Puts of PutPick find the current scene's primary object: by default the current
    // part scene's (null puts it back); when it answers null, mesh hits are not written.
    using PrimaryObjectLookup = const ftr_PrimaryObject* (*)();
    static void SetPrimaryObjectLookup(PrimaryObjectLookup lookup);

    int KindFilter() const { return m_Filter; }
    void SetKindFilter(int kinds) { m_Filter = kinds; }
    // The root temporary's name (R of every path; empty until a derived writer sets it).
    std::string RootName() const { return m_Root ? m_Root->Name() : std::string(); }
    // The current name of a kind temporary (one of the Kind bits; empty before its first line).
    std::string TemporaryName(int kind) const;

    // --- temporaries
    cow_String GetTemporaries(int kinds);
    cow_String GetTemporariesNoClear();
    // Sends the line to the command layer; answers the kind temporary's name for exactly one of
    // 0x1, 0x2, 0x4, 0x8, the empty text otherwise.
    cow_String CreateTemporaries(int kinds);
    void UpdateTempFilterForFace(const gdy_HitRecord* hit);
    void UpdateTempFilterForEdge(const gdy_HitRecord* hit);
    void UpdateTempFilterForPoint(const gdy_HitRecord* hit);
    void UpdateTempFilterForCell(const gdy_HitRecord* hit);

    // --- single entities
    bool PutCell(omu_PrimTuple& out, const gdy_HitRecord* hit, const ftr_EvaluatedRep& rep, const gdy_DisplayRep* drep,
                 const cow_String& keyword = cow_String());
    bool PutEdge(omu_PrimTuple& out, const gdy_HitRecord* hit, const ftr_EvaluatedRep& rep, const gdy_DisplayRep* drep,
                 const cow_String& keyword = cow_String());
    bool PutVertex(omu_PrimTuple& out, const gdy_HitRecord* hit, const ftr_EvaluatedRep& rep,
                   const gdy_DisplayRep* drep, const cow_String& keyword = cow_String());
    bool PutFace(omu_PrimTuple& out, const gdy_HitRecord* hit, const ftr_EvaluatedRep& rep, const gdy_DisplayRep* drep,
                 bool withNormal, const cow_String& keyword = cow_String());
    // Any geometry entity; answers what the entity's Put answered.
    bool PutGC(omu_PrimTuple& out, const gdy_HitRecord* hit, const ftr_EvaluatedRep& rep, const gdy_DisplayRep* drep,
               const cow_String& keyword = cow_String());
    // As PutGC, but the definition of a new per-instance temporary is handed back in command
    // (empty when none), neither sent nor queued.
    bool GetGC(omu_PrimTuple& out, const gdy_HitRecord* hit, const ftr_EvaluatedRep& rep, const gdy_DisplayRep* drep,
               cow_String& command, const cow_String& keyword = cow_String());
    bool PutDatum(omu_PrimTuple& out, const gdy_HitRecord* hit, const gdy_DisplayRep* drep,
                  const cow_String& keyword = cow_String());
    bool PutDatumPoint(omu_PrimTuple& out, const gdy_HitRecord* hit, const gdy_DisplayRep* drep,
                       const cow_String& keyword = cow_String());
    bool PutDatumAxis(omu_PrimTuple& out, const gdy_HitRecord* hit, const gdy_DisplayRep* drep,
                      const cow_String& keyword = cow_String());
    bool PutDatumPlane(omu_PrimTuple& out, const gdy_HitRecord* hit, const gdy_DisplayRep* drep,
                       const cow_String& keyword = cow_String());
    bool PutDatumCsys(omu_PrimTuple& out, const gdy_HitRecord* hit, const gdy_DisplayRep* drep,
                      const cow_String& keyword = cow_String());
    bool PutRefPoint(omu_PrimTuple& out, const gdy_HitRecord* hit, const gdy_DisplayRep* drep,
                     const cow_String& keyword = cow_String());
    bool PutNode(omu_PrimTuple& out, const gdy_HitRecord* hit, const ftr_PrimaryObject& owner,
                 const cow_String& keyword = cow_String());
    bool PutElement(omu_PrimTuple& out, const gdy_HitRecord* hit, const ftr_PrimaryObject& owner,
                    const cow_String& keyword = cow_String());
    bool PutElemEdge(omu_PrimTuple& out, const gdy_HitRecord* hit, const ftr_PrimaryObject& owner,
                     const cow_String& keyword = cow_String());
    bool PutElemFace(omu_PrimTuple& out, const gdy_HitRecord* hit, const ftr_PrimaryObject& owner,
                     const cow_String& keyword = cow_String());
    // An interesting point: R.InterestingPoint(edge=<the edge's element>, rule=MIDDLE|CENTER).
    bool PutIP(omu_PrimTuple& out, const gdy_HitRecord* hit, const ftr_EvaluatedRep& rep, const gdy_DisplayRep* drep,
               const cow_String& keyword = cow_String());
    // Any kind of hit; the definitions of new per-instance temporaries are appended to commands.
    bool PutPick(omu_PrimTuple& out, const gdy_HitRecord* hit, const ftr_EvaluatedRep& rep, const gdy_DisplayRep* drep,
                 cow_List<cow_String>& commands, const cow_String& keyword = cow_String());

    // --- several entities and plain values
    bool PutPoint(omu_PrimTuple& out, const gdy_HitRecord* hit, const ftr_PrimaryObject& owner,
                  const gdy_DisplayRep* drep, const cow_String& keyword);
    bool PutLine(omu_PrimTuple& out, const gdy_HitRecord* hit, const cow_String& keyword);
    bool PutPlane(omu_PrimTuple& out, const gdy_HitRecord* hit, bool withNormal, const cow_String& keyword);
    bool PutCellTuple(omu_PrimTuple& out, int count, const gdy_HitRecord** hits, const ftr_EvaluatedRep& rep,
                      const gdy_DisplayRep* drep, const cow_String& keyword = cow_String());
    bool PutEdgeTuple(omu_PrimTuple& out, int count, const gdy_HitRecord** hits, const ftr_EvaluatedRep& rep,
                      const gdy_DisplayRep* drep, const cow_String& keyword = cow_String());
    bool PutVertexTuple(omu_PrimTuple& out, int count, const gdy_HitRecord** hits, const ftr_EvaluatedRep& rep,
                        const gdy_DisplayRep* drep, const cow_String& keyword = cow_String());
    bool PutFaceTuple(omu_PrimTuple& out, int count, const gdy_HitRecord** hits, const ftr_EvaluatedRep& rep,
                      const gdy_DisplayRep* drep, bool withNormal, const cow_String& keyword = cow_String());
    bool PutDotTuple(omu_PrimTuple& out, int count, const gdy_HitRecord** hits, const ftr_EvaluatedRep& rep,
                     const gdy_DisplayRep* drep);
    void PutGCList(omu_PrimTuple& out, int count, const brp_HitRecord** hits, const ftr_EvaluatedRep& rep,
                   const gdy_DisplayRep* drep, const cow_String& keyword);
    bool PutNodeTuple(omu_PrimTuple& out, const int* indices, int count, unsigned instance,
                      const ftr_PrimaryObject& owner, const cow_String& keyword);
    bool PutElementTuple(omu_PrimTuple& out, const std::vector<const gdy_HitRecord*>& hits,
                         const ftr_PrimaryObject& owner, const cow_String& keyword);
    // K=(R.instances['I1'],R.instances['I2'],); the keyword is required.
    bool PutInstanceTuple(omu_PrimTuple& out, const cow_List<cow_String>& instanceNames, const cow_String& keyword);
    void PutPoint(omu_PrimTuple& out, const gsl_Point& point, const cow_String& keyword);
    void PutVector(omu_PrimTuple& out, const gsl_Vector& vector, const cow_String& keyword);

protected:
    // Takes the root temporary over (the derived writer names the owning object with it).
    void SetRootTemporary(omu_TempVariable* root) { m_Root.reset(root); }
    // The hit's 0-based entity number in its instance's display geometry; false without one.
    bool GetGeomJournalNum(const brp_HitRecord* hit, const gdy_DisplayRep* drep, int& number) const;
    // The hit's component point (in the assembly's frame) and, when asked for on a two-sided
    // face, its normal, as formatted tuples: (point[, normal]) positionally, or under the
    // keywords as the text of a findAt argument list. False when the component is not found.
    bool GetGeomPosition(const brp_HitRecord* hit, const ftr_EvaluatedRep& rep, bool withNormal,
                         omu_PrimTuple& position) const;
    bool GetGeomPosition(const cow_String& pointKeyword, const brp_HitRecord* hit, const ftr_EvaluatedRep& rep,
                         const cow_String& normalKeyword, bool withNormal, std::string& arguments) const;
    // name = array.findAt(p1, ..., p255) + array.findAt(...) ...: at most 255 points per call.
    static cow_String CreateGeomSequence(const cow_List<omu_PrimTuple>& points, const cow_String& name,
                                         const cow_String& array);

private:
    // How a per-instance definition is delivered.
    enum class Delivery { Default, Deferred };

    bool PutGeometry(omu_PrimTuple& out, const gdy_HitRecord* hit, const ftr_EvaluatedRep& rep,
                     const gdy_DisplayRep* drep, int entityType, bool withNormal, const cow_String& keyword);
    bool PutMesh(omu_PrimTuple& out, const gdy_HitRecord* hit, int entityType, const cow_String& keyword);
    bool PutDatumOfType(omu_PrimTuple& out, const gdy_HitRecord* hit, int datumType, const cow_String& keyword);
    bool PutGeometryTuple(omu_PrimTuple& out, int count, const gdy_HitRecord** hits, const ftr_EvaluatedRep& rep,
                          const gdy_DisplayRep* drep, int entityType, bool withNormal, const cow_String& keyword);
    bool DispatchGC(omu_PrimTuple& out, const gdy_HitRecord* hit, const ftr_EvaluatedRep& rep,
                    const gdy_DisplayRep* drep, const cow_String& keyword);
    // The name of the kind's temporary for the instance (Algorithms of the per-instance
    // temporaries); may define a new one.
    std::string InstanceTemporary(const Row& row, unsigned instance);
    void Deliver(const std::string& command);
    std::string InstancePath(unsigned instance) const;

    int m_Filter = 0;
    std::unique_ptr<omu_TempVariable> m_Root;
    // Kind temporaries by row of the kind table (the interesting-point row shares the edge's).
    std::map<int, std::unique_ptr<omu_TempVariable>> m_Temps;
    // Per kind: instance id -> that instance's number (1, 2, ... in order of first writing).
    std::map<int, std::map<unsigned, int>> m_Tables;
    bool m_Immediate = true;
    bool m_ClearTables = true;
    std::vector<std::string> m_Pending;
    Delivery m_Delivery = Delivery::Default;
    std::string m_Deferred;
};
