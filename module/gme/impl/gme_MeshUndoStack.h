#pragma once
// The mesh undo stack: one process-wide, size-limited cache of undo steps, newest first, keyed
// by a part's feature list and mesh key (the instance id the list holds the mesh under). The
// application wraps each mesh edit in a gme_MeshUndoObject and posts it; the stack finds,
// performs and re-files undo and redo steps, evicts the oldest entries when full, and drops a
// part's entries when its mesh is replaced without undo, deleted or destroyed. It never looks
// inside an undo object: the object reports its size (CacheSize) in whatever unit the
// application also uses for the maximum.
#include <cstdint>

#include "app/atr/atr_String.h"
#include "app/cow/cow_List.h"
#include "app/mem/mem_AllocationOperators.h"
#include "app/omi/omi_Singleton.h"
#include "app/omu/omu_Varray.h"

class ftr_FeatureList;
class gme_Mesh;

class gme_MeshUndoObject : public mem_AllocationOperators {
public:
    gme_MeshUndoObject(const gme_MeshUndoObject&) = delete;
    gme_MeshUndoObject& operator=(const gme_MeshUndoObject&) = delete;
    virtual ~gme_MeshUndoObject();

    // Performs the step on the list's mesh; true on success. The base flips the redo flag
    // (unless the object is uncached) and succeeds: an override calls it once its change is done.
    virtual bool Undo(ftr_FeatureList* featureList);
    // The cache this object occupies, in the stack's size unit.
    virtual double CacheSize() const = 0;
    // Called by Post just before the object is filed, with the mesh the step belongs to.
    virtual void PrePost(const gme_Mesh* mesh);

    bool IsUncached() const { return m_Uncached; }
    bool IsRedo() const { return m_Redo; }
    const atr_String& Label() const { return m_Label; }
    unsigned Key() const { return m_Key; }

protected:
    // Uncached unless the stack is enabled with a maximum above 0.
    gme_MeshUndoObject(const atr_String& label, unsigned key);

private:
    bool m_Uncached;
    bool m_Redo = false;
    atr_String m_Label;
    unsigned m_Key;
};

class gme_MeshUndoStack : public omi_SingletonBase<gme_MeshUndoStack> {
public:
    static gme_MeshUndoStack& Instance() { return omi_Singleton<gme_MeshUndoStack>::Instance(); }
    static void Destroy() { omi_Singleton<gme_MeshUndoStack>::DestroyInstance(); }

    // Takes the object over: files it (true), finds it already filed (true) or deletes it
    // (false). Filing a step ends the part's redo chain.
    bool Post(gme_MeshUndoObject* object, const ftr_FeatureList* featureList, const gme_Mesh* mesh);
    // Performs the newest undo (redo) step of the list whose key is among the given ones.
    bool Undo(ftr_FeatureList* featureList, unsigned key);
    bool Undo(ftr_FeatureList* featureList, const cow_List<int>& keys);
    bool Redo(ftr_FeatureList* featureList, unsigned key);
    bool Redo(ftr_FeatureList* featureList, const cow_List<int>& keys);
    // Whether such a step is held; its label is assigned to `label` when it is.
    bool HasUndo(const ftr_FeatureList* featureList, unsigned key, atr_String& label) const;
    bool HasUndo(const ftr_FeatureList* featureList, const cow_List<int>& keys, atr_String& label) const;
    bool HasRedo(const ftr_FeatureList* featureList, unsigned key, atr_String& label) const;
    bool HasRedo(const ftr_FeatureList* featureList, const cow_List<int>& keys, atr_String& label) const;
    // Makes room for `size` more units by evicting the oldest entries; a size above the maximum
    // (plus slack) empties the cache and fails.
    bool Reserve(float size);
    // Negative sizes are ignored; a lower maximum evicts the oldest entries.
    void SetMaxCacheSize(float size);
    // Switching clears the cache.
    void EnableCache(bool on);
    // Drops every entry of the part.
    void ClearCache(const ftr_FeatureList* featureList, unsigned key);
    // Drops every entry of the part whose first entry recorded this mesh.
    void ClearCache(const gme_Mesh* mesh);
    void ClearAllCache();
    // Maximum 0 and disabled; a non-empty cache is emptied.
    void Reset();

    int NumEntries() const { return m_Objects.length(); }
    const gme_MeshUndoObject* Entry(int index) const { return m_Objects.at(index); }
    const ftr_FeatureList* EntryFeatureList(int index) const { return m_FeatureLists.at(index); }
    const gme_Mesh* EntryMesh(int index) const { return m_Meshes.at(index); }
    float CurrentSize() const { return m_CurrentSize; }
    float MaxSize() const { return m_MaxSize; }
    bool IsEnabled() const { return m_Enabled; }
    bool IsBusy() const { return m_Busy; }

    // Both the slack added to the maximum and the least usable maximum.
    static constexpr double kSlack = 0.1;

private:
    friend class omi_Singleton<gme_MeshUndoStack>;
    friend class omi_SingletonBase<gme_MeshUndoStack>;
    gme_MeshUndoStack();
    ~gme_MeshUndoStack();

    int FindUndo(const ftr_FeatureList* featureList, const cow_List<int>& keys, bool redo) const;
    bool UndoOrRedo(ftr_FeatureList* featureList, const cow_List<int>& keys, bool redo);
    void ClearCacheInternal(const ftr_FeatureList* featureList, unsigned key, bool redoOnly);
    bool RebindMesh(const ftr_FeatureList* featureList, unsigned key, const gme_Mesh* mesh);
    void RemoveAt(int index);
    bool MakeRoom();

    omu_ObjVarray<gme_MeshUndoObject> m_Objects;
    omu_ObjVarray<const ftr_FeatureList> m_FeatureLists;
    omu_ObjVarray<const gme_Mesh> m_Meshes;
    bool m_Enabled = false;
    bool m_Blocked = false;
    float m_CurrentSize = 0.0f;
    float m_MaxSize = 0.0f;
    bool m_Clearing = false;
    bool m_Busy = false;
};

// A caller-side holder of one pending undo object. Post hands it to the stack and empties the
// holder whatever the stack did with it; an object never posted is deleted with the holder.
class gme_MeshUndoWrapper {
public:
    gme_MeshUndoWrapper() = default;
    explicit gme_MeshUndoWrapper(gme_MeshUndoObject* object) : m_Object(object) {}
    gme_MeshUndoWrapper(const gme_MeshUndoWrapper&) = delete;
    gme_MeshUndoWrapper& operator=(const gme_MeshUndoWrapper&) = delete;
    ~gme_MeshUndoWrapper() { Clear(); }

    // Replaces (and deletes) the pending object.
    void Set(gme_MeshUndoObject* object);
    gme_MeshUndoObject* Get() const { return m_Object; }
    bool IsEmpty() const { return m_Object == nullptr; }
    // Posts the pending object with the part's new mesh; false when the holder is empty.
    bool Post(const ftr_FeatureList* featureList, const gme_Mesh* mesh);
    // Deletes the pending object, if any.
    void Clear();

private:
    gme_MeshUndoObject* m_Object = nullptr;
};
