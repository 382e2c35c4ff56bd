#pragma once
// A feature of a feature list: the base of every regenerable feature (region, datum and mesh
// features, part instances). It holds the feature's id (drawn from its list), name, feature
// type, parent ids (each permanent or not), named numeric parameters, time stamps, state word,
// flag byte, regeneration message, suppression and failure, and, for the geometric model, its
// maps of replaced persistent ids (0 cells, 1 faces, 2 coedges, 3 vertices) and two lists of
// hit records naming its entities.
//
// Lifecycle: a feature constructed on a list is in create mode until the first regeneration
// that follows; the list's regeneration driver sets the state word to 1 after it (a feature read
// from the model database reads state 1). Subclasses implement Regenerate and, when stored,
// write this base record first (DBWrite through a visitor for TypeId()).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/bmg/bmg_HitRecord.h"
#include "app/cls/cls_Uid.h"
#include "app/cow/cow_List.h"
#include "app/ftr/ftr_HashTable.h"
#include "app/ftr/ftr_PersId.h"
#include "app/gsl/gsl_Matrix.h"

class cls_ClassRegistrar;
class cls_ReadVisitor;
class cls_WriteVisitor;
class dep_Graph;
class ftr_EvaluatedRep;
class ftr_FeatureList;
class uti_BitSet;

using ftr_PersIdMap = HashTable<ftr_PersId, cow_List<ftr_PersId>>;

// The time stamps a feature (and a list) keeps: 0 the feature's geometry, 2 its attributes, 3
// its instances, 4 its meshes (1 is not used by the features).
enum ftr_TimeStamp : int {
    ftr_TS_GEOMETRY = 0,
    ftr_TS_UNUSED = 1,
    ftr_TS_ATTRIBUTES = 2,
    ftr_TS_INSTANCES = 3,
    ftr_TS_MESH = 4,
};

// A named numeric parameter of a feature.
struct ftr_Param {
    std::string name;
    std::string label;
    double value = 0.0;
    int kind = 0;
};

class ftr_Feature {
public:
    static constexpr int kPersIdMapKinds = 4;
    static constexpr int kNumTimeStamps = 5;
    // Feature type of part instances.
    static constexpr int kInstanceType = 55;

    // A feature on a list: a fresh id from the list (none for a null list) and a fresh uid.
    explicit ftr_Feature(ftr_FeatureList* list);
    // A copy of every field, id and uid included (the list gives a copy it takes a fresh id
    // when the id is taken); the list pointer is kept, the create mode is not.
    ftr_Feature(const ftr_Feature& other);
    // Reads the base record; the list is set when the list takes the feature.
    explicit ftr_Feature(const cls_ReadVisitor& visitor);
    ftr_Feature& operator=(const ftr_Feature& other);

    // Slots 0 to 39.
    virtual ~ftr_Feature();
    // Called by the list before the feature is deleted; false refuses nothing here.
    virtual bool PreDelete(bool fromList, bool regenerate);
    // A new copy of the feature (null: this kind is not copied).
    virtual ftr_Feature* Copy() const;
    virtual void DeleteOrRewireMesh(ftr_FeatureList* list);
    virtual bool HasFixInSpaceParam() const;
    // Renames the feature; its list re-keys its id map.
    virtual void SetName(std::string name);
    virtual void Suppress(bool suppress);
    virtual bool IsDetachable() const;
    virtual bool IsDisplayable() const;
    virtual bool AllowOnInvalidGeometry() const;
    virtual void Resume();
    virtual bool IsOk(bool okFlag) const;
    virtual std::string GetNoModParamErrString() const;
    // The modelling space of the part (that of instance 1000's theory; 0 without a list).
    virtual int GetSpace() const;
    virtual bool IsSketchPlacementConstrained() const;
    virtual bool EditableInLockedList() const;
    virtual bool IsOutOfDate() const;
    virtual void SetOutOfDate(bool outOfDate);
    // Advances the stamps a change of the feature touches (the geometry stamp here).
    virtual void UpdateTimeStamps();
    // Instance stamps: the stamps a part instance keeps for what it holds.
    virtual void UpdateInstanceTimeStamp(int stamp);
    virtual double GetInstanceTimestamp(int stamp) const;
    // Keeps the parameters, parents, name and suppression for a later Restore.
    virtual void Backup();
    virtual void Restore();
    virtual bool Regenerate(ftr_FeatureList* list, bool force) = 0;
    // Adds the feature's node: its parents in order, flag true.
    virtual void AddToGraph(dep_Graph& graph) const;
    virtual std::string GetDescription() const;
    virtual std::string GetSpecDescription() const;
    // New copies of the entity records of the two lists, appended; the caller deletes them.
    virtual void GetFeatureEntities(std::vector<bmg_HitRecord*>& first, std::vector<bmg_HitRecord*>& second) const;
    // The instance the feature edits (the part itself here).
    virtual unsigned GetEditedInstance(bool flag) const;
    // Adds the instances the feature edits (none here) to the set.
    virtual void GetEditedInstances(bool flag, uti_BitSet& instances) const;
    virtual bool WillRegenerateChangeGeometry() const;
    // Appended to the name in the list's id map, so features of different families may share
    // a name.
    virtual std::string IdMapSuffix() const;
    virtual bool OkToDeletePartMeshOnCreation() const;
    virtual int GetAcisVersion() const;
    virtual void SetAcisVersion(int version);
    virtual std::uint32_t DynTypeId() const;
    // Whether the feature is kept in the list's history and whether it may be rolled back to
    // (both true for every feature so far).
    virtual bool IsHistoryFeature() const;
    virtual bool IsRollbackTarget() const;
    virtual const std::string& GetRegenerationMessage() const;
    virtual void DBWrite(const cls_WriteVisitor& visitor) const;

    unsigned GetID() const { return m_Id; }
    const std::string& GetName() const { return m_Name; }
    ftr_FeatureList* GetFeatureList() const { return m_List; }
    const cls_Uid& Uid() const { return m_Uid; }
    int GetFeatureType() const { return m_FeatureType; }
    void SetFeatureType(int type) { m_FeatureType = type; }
    bool IsA(int type) const { return m_FeatureType == type; }

    // Parents, counted from 1; an index of 0 or above the count throws nex_TextException.
    void AppendParentID(unsigned id, bool permanent);
    void ClearNonPermanentParents();
    int NmrParentIDs() const { return static_cast<int>(m_Parents.size()); }
    unsigned GetNthParentID(int n) const;
    bool IsNthParentPermanent(int n) const;

    // Parameters: AddParam replaces a parameter of the same name; GetParamByName throws
    // nex_TextException for an unknown name.
    void AddParam(const std::string& name, const std::string& label, double value, int kind);
    ftr_Param& GetParamByName(const std::string& name);
    const ftr_Param& GetParamByName(const std::string& name) const;
    bool HasParam(const std::string& name) const;
    // "name (label) = value" lines, one per parameter.
    std::string DisplayParams() const;

    // Stamps: UpdateTimeStamp advances one stamp to a new time of the list's clock.
    void UpdateTimeStamp(int stamp, bool flag = false);
    double GetTimeStamp(int stamp) const;

    int GetState() const { return m_State; }
    void SetState(int state) { m_State = state; }
    std::uint8_t GetFlags() const { return m_Flags; }
    void SetFlags(std::uint8_t flags) { m_Flags = flags; }
    void SetRegenerationMessage(std::string message) { m_Message = std::move(message); }

    bool IsSuppressed() const { return m_Suppressed; }
    // Landed spelling of Suppress, kept for the mesh tools.
    void SetSuppressed(bool suppressed) { Suppress(suppressed); }
    bool IsFailed() const { return m_Failed; }
    void SetFailed(bool failed) { m_Failed = failed; }
    // True only during the regeneration that directly follows construction.
    bool InCreateMode() const { return m_InCreateMode; }
    bool CreatePending() const { return m_CreatePending; }

    // The evaluated representation of the feature's list (null without a list).
    const ftr_EvaluatedRep* EvaluatedRep() const;
    // The placement of an instance in the list (identity for 1000, 0 and without a list).
    gsl_Matrix GetTransform(unsigned instanceId) const;

    // Persistent-id maps: the map of the kind, or null when never created or out of range.
    ftr_PersIdMap* GetPersIdMap(int kind) const;
    ftr_PersIdMap* CreatePersIdMap(int kind);
    void AddFeatureEntity(int list, const bmg_HitRecord& record);

    // Component 769, class 1.
    static constexpr std::uint32_t TypeId() { return 769u * 65536u + 1u; }
    static constexpr std::uint32_t ClassVersion() { return 800u; }
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

protected:
    // The list sets these when it takes, renumbers or regenerates a feature.
    friend class ftr_FeatureList;
    void AttachToList(ftr_FeatureList* list, unsigned id) {
        m_List = list;
        m_Id = id;
    }
    void BeginRegeneration();
    void EndRegeneration();

    int m_State = 0;
    std::uint8_t m_Flags = 0;

private:
    struct Parent {
        unsigned id;
        bool permanent;
    };
    struct Snapshot {
        std::string name;
        bool suppressed;
        std::vector<Parent> parents;
        std::vector<ftr_Param> params;
    };
    void CheckParentIndex(int n) const;

    ftr_FeatureList* m_List = nullptr;
    unsigned m_Id = 0;
    std::string m_Name;
    int m_FeatureType = 0;
    std::vector<Parent> m_Parents;
    std::vector<ftr_Param> m_Params;
    double m_Stamps[kNumTimeStamps] = {};
    double m_InstanceStamps[kNumTimeStamps] = {};
    std::string m_Message;
    bool m_Suppressed = false;
    bool m_Failed = false;
    bool m_OutOfDate = false;
    bool m_CreatePending = false;
    bool m_InCreateMode = false;
    std::unique_ptr<Snapshot> m_Backup;
    cls_Uid m_Uid;
    std::vector<bmg_HitRecord> m_Entities[2];
    std::unique_ptr<ftr_PersIdMap> m_PersIdMaps[kPersIdMapKinds];
};
