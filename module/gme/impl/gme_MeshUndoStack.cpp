/*
 * Keeps a bounded cache of reversible mesh steps, each tied to a feature list and a key, newest
 * first. Post files a step once Reserve has evicted old entries and MakeRoom has grown the arrays.
 * Undo and redo take the newest matching entry out, run it and post it again with its direction
 * flipped. Objects, feature lists and meshes sit in three parallel arrays under one index, beside
 * a running size total. The stack owns what it holds, and caches nothing until it is both enabled
 * and given a size.
 */
#include "gme/impl/gme_MeshUndoStack.h"

#include <new>

#include "app/ftr/ftr_FeatureList.h"
#include "app/nex/nex_DynamicCast.h"
#include "app/nex/nex_OutOfMemoryException.h"
#include "gme/impl/gme_Mesh.h"

namespace {
const char kSource[] = "module/gme/impl/gme_MeshUndoStack";
// The line an out-of-memory failure inside an undo step is reported at.
constexpr int kUndoOutOfMemoryLine = 454;

// Keys travel as int and are compared as unsigned, so a key too large for int still matches after
// the round trip through OneKey.
bool HasKey(const cow_List<int>& keys, unsigned key) {
    for (int i = 0; i < keys.Size(); ++i)
        if (static_cast<unsigned>(keys[i]) == key) return true;
    return false;
}

cow_List<int> OneKey(unsigned key) { return cow_List<int>{static_cast<int>(key)}; }
}  // namespace

// ---------------------------------------------------------------------------------------------
// gme_MeshUndoObject

gme_MeshUndoObject::gme_MeshUndoObject(const atr_String& label, unsigned key) : m_Label(label), m_Key(key) {
    const gme_MeshUndoStack& stack = gme_MeshUndoStack::Instance();
    // Sampled when the step is created: one built while the stack is off or has no size is marked
    // uncached, and Post deletes it instead of filing it.
    m_Uncached = !(stack.IsEnabled() && stack.MaxSize() > 0.0f);
}

gme_MeshUndoObject::~gme_MeshUndoObject() = default;

bool gme_MeshUndoObject::Undo(ftr_FeatureList*) {
    // Flipping the flag is what lets FindUndo offer the same object for the opposite direction
    // next time.
    if (!m_Uncached) m_Redo = !m_Redo;
    return true;
}

void gme_MeshUndoObject::PrePost(const gme_Mesh*) {}

// ---------------------------------------------------------------------------------------------
// gme_MeshUndoStack

gme_MeshUndoStack::gme_MeshUndoStack() { Reset(); }

gme_MeshUndoStack::~gme_MeshUndoStack() { ClearAllCache(); }

void gme_MeshUndoStack::RemoveAt(int index) {
    m_Objects.remove(index);
    m_FeatureLists.remove(index);
    m_Meshes.remove(index);
}

// Index 0 is the newest entry, so the first hit is the latest step in the wanted direction for any
// of the keys. Returns -1 when nothing fits, and also while the cached total is below kSlack.
int gme_MeshUndoStack::FindUndo(const ftr_FeatureList* featureList, const cow_List<int>& keys, bool redo) const {
    if (!m_Enabled || m_CurrentSize < kSlack || !featureList || keys.IsEmpty()) return -1;
    for (int i = 0; i < m_Objects.length(); ++i) {
        const gme_MeshUndoObject* object = m_Objects.at(i);
        if (m_FeatureLists.at(i) == featureList && object->IsRedo() == redo && HasKey(keys, object->Key())) return i;
    }
    return -1;
}

bool gme_MeshUndoStack::HasUndo(const ftr_FeatureList* featureList, const cow_List<int>& keys,
                                atr_String& label) const {
    const int index = FindUndo(featureList, keys, false);
    if (index < 0) return false;
    label = m_Objects.at(index)->Label();
    return true;
}

bool gme_MeshUndoStack::HasRedo(const ftr_FeatureList* featureList, const cow_List<int>& keys,
                                atr_String& label) const {
    const int index = FindUndo(featureList, keys, true);
    if (index < 0) return false;
    label = m_Objects.at(index)->Label();
    return true;
}

bool gme_MeshUndoStack::HasUndo(const ftr_FeatureList* featureList, unsigned key, atr_String& label) const {
    return HasUndo(featureList, OneKey(key), label);
}

bool gme_MeshUndoStack::HasRedo(const ftr_FeatureList* featureList, unsigned key, atr_String& label) const {
    return HasRedo(featureList, OneKey(key), label);
}

bool gme_MeshUndoStack::Undo(ftr_FeatureList* featureList, const cow_List<int>& keys) {
    return UndoOrRedo(featureList, keys, false);
}

bool gme_MeshUndoStack::Redo(ftr_FeatureList* featureList, const cow_List<int>& keys) {
    return UndoOrRedo(featureList, keys, true);
}

bool gme_MeshUndoStack::Undo(ftr_FeatureList* featureList, unsigned key) { return Undo(featureList, OneKey(key)); }

bool gme_MeshUndoStack::Redo(ftr_FeatureList* featureList, unsigned key) { return Redo(featureList, OneKey(key)); }

// Makes space for size, evicting from the back regardless of which feature list an entry belongs
// to. A request above the whole limit empties the stack and fails.
bool gme_MeshUndoStack::Reserve(float size) {
    if (!m_Enabled || m_Blocked || m_MaxSize < kSlack) return false;
    const float limit = static_cast<float>(m_MaxSize + kSlack);
    if (size > limit) {
        ClearAllCache();
        return false;
    }
    // With a limit of 100, a total of 80 and a request of 30, only 20 is free; dropping a last
    // entry of 15 leaves 35 free and the loop stops.
    while (!m_Objects.isEmpty() && limit - m_CurrentSize < size) {
        const int last = m_Objects.length() - 1;
        gme_MeshUndoObject* oldest = m_Objects.at(last);
        m_CurrentSize = static_cast<float>(m_CurrentSize - oldest->CacheSize());
        RemoveAt(last);
        delete oldest;
    }
    // Repeated float subtraction can leave a small remainder, so an empty stack restarts from
    // exactly zero.
    if (m_Objects.isEmpty()) m_CurrentSize = 0.0f;
    return true;
}

bool gme_MeshUndoStack::MakeRoom() {
    // Grown before anything is inserted, so the three arrays never differ in length.
    try {
        for (omu_BaseVarray* array : {static_cast<omu_BaseVarray*>(&m_Objects), static_cast<omu_BaseVarray*>(&m_FeatureLists),
                                      static_cast<omu_BaseVarray*>(&m_Meshes)})
            if (array->length() == array->capacity())
                array->reserve(array->capacity() ? array->capacity() * 2 : omu_BaseVarray::kInitialCapacity);
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const nex_OutOfMemoryException&) {
        return false;
    }
    return true;
}

// Points every entry of the part at its current mesh, because ClearCache(mesh) finds a part by
// comparing these pointers.
bool gme_MeshUndoStack::RebindMesh(const ftr_FeatureList* featureList, unsigned key, const gme_Mesh* mesh) {
    bool matched = false;
    for (int i = 0; i < m_Objects.length(); ++i) {
        if (m_FeatureLists.at(i) == featureList && m_Objects.at(i)->Key() == key) {
            m_Meshes.set(i, mesh);
            matched = true;
        }
    }
    return matched;
}

// Takes ownership of object: on true the stack holds it, on false it has been deleted, so the
// caller must not touch it afterwards.
bool gme_MeshUndoStack::Post(gme_MeshUndoObject* object, const ftr_FeatureList* featureList, const gme_Mesh* mesh) {
    if (!object) return false;
    const unsigned key = object->Key();
    if (object->IsUncached() || !featureList) {
        // An uncached step leaves no entry to go back through, so the older entries of the same
        // part are dropped with it.
        if (featureList) ClearCache(featureList, key);
        delete object;
        return false;
    }
    RebindMesh(featureList, key, mesh);
    // findFirst gives the length when nothing is found; an object already filed is neither
    // inserted nor counted twice.
    if (m_Objects.findFirst(object) < m_Objects.length()) return true;
    const double size = object->CacheSize();
    if (!Reserve(static_cast<float>(size))) {
        ClearCache(featureList, key);
        delete object;
        return false;
    }
    if (!MakeRoom()) {
        ClearCache(featureList, key);
        delete object;
        return false;
    }
    ClearCacheInternal(featureList, key, true);  // a new step ends the part's redo chain
    object->PrePost(mesh);
    m_Objects.insert(0, object);
    m_FeatureLists.insert(0, featureList);
    m_Meshes.insert(0, mesh);
    // The same CacheSize() is subtracted when the entry leaves, so it must not change while the
    // entry is filed.
    m_CurrentSize = static_cast<float>(m_CurrentSize + size);
    return true;
}

bool gme_MeshUndoStack::UndoOrRedo(ftr_FeatureList* featureList, const cow_List<int>& keys, bool redo) {
    const int index = FindUndo(featureList, keys, redo);
    if (index < 0) return false;
    // The entry leaves the arrays while it runs: whatever the step does to the stack (posting,
    // evicting, clearing everything) cannot delete it or count its size a second time.
    gme_MeshUndoObject* entry = m_Objects.at(index);
    // Copied now because the entry may be deleted before the key is needed again.
    const unsigned key = entry->Key();
    m_CurrentSize = static_cast<float>(m_CurrentSize - entry->CacheSize());
    RemoveAt(index);
    if (m_Objects.isEmpty()) m_CurrentSize = 0.0f;
    // While this is set ClearCacheInternal returns at once, so posting the flipped entry spares
    // the part's other redo steps. After undoing B and then A, both remain redoable, with A in
    // front and so redone first.
    m_Busy = true;

    // A step that ran out of memory is a failed step whose failure the caller must see: the
    // part's entries go (the step may have half-happened) and the stack stays usable.
    auto dropPart = [&] {
        // Must come before ClearCache, which would otherwise do nothing.
        m_Busy = false;
        delete entry;
        ClearCache(featureList, key);
    };
    bool done = false;
    try {
        done = entry->Undo(featureList);
    } catch (const std::bad_alloc&) {
        dropPart();
        nex_OutOfMemoryException().Throw(kSource, kUndoOutOfMemoryLine);
    } catch (const nex_OutOfMemoryException&) {
        dropPart();
        throw;
    } catch (...) {
        // Any other exception stops here and counts as a failed step: the part's entries go and
        // the caller gets false.
        done = false;
    }
    if (!done) {
        dropPart();
        return false;
    }
    // Read after the step has run, since the step may have replaced the mesh.
    const bme_Mesh* current = featureList->ConstGetMesh(key);
    const gme_Mesh* mesh =
        nex_canDynamicCastPtr<gme_Mesh>(current) ? static_cast<const gme_Mesh*>(current) : nullptr;
    Post(entry, featureList, mesh);  // files it again at the front, flipped
    m_Busy = false;
    return true;
}

void gme_MeshUndoStack::ClearCacheInternal(const ftr_FeatureList* featureList, unsigned key, bool redoOnly) {
    if (m_Clearing || m_Busy || !featureList || m_Objects.isEmpty()) return;
    m_Clearing = true;
    // Kept entries move up in place, in their order; matching ones are deleted.
    const int count = m_Objects.length();
    // Clearing A from A, B, A, C moves B to slot 0 and C to slot 1, then cuts the length to 2.
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        gme_MeshUndoObject* object = m_Objects.at(i);
        const bool match =
            m_FeatureLists.at(i) == featureList && object->Key() == key && (!redoOnly || object->IsRedo());
        if (match) {
            m_CurrentSize = static_cast<float>(m_CurrentSize - object->CacheSize());
            // Emptied before the delete so that no slot refers to an object being destroyed.
            // m_Clearing turns away nested clears meanwhile.
            m_Objects.set(i, nullptr);
            delete object;
            continue;
        }
        if (kept != i) {
            m_Objects.set(kept, object);
            m_FeatureLists.set(kept, m_FeatureLists.at(i));
            m_Meshes.set(kept, m_Meshes.at(i));
        }
        ++kept;
    }
    while (m_Objects.length() > kept) RemoveAt(m_Objects.length() - 1);
    if (m_Objects.isEmpty()) m_CurrentSize = 0.0f;
    m_Clearing = false;
}

void gme_MeshUndoStack::ClearCache(const ftr_FeatureList* featureList, unsigned key) {
    if (featureList) ClearCacheInternal(featureList, key, false);
}

void gme_MeshUndoStack::ClearCache(const gme_Mesh* mesh) {
    // During a sweep slots can be null, and the key lookup below would dereference one.
    if (!mesh || m_Clearing) return;
    const int index = m_Meshes.findFirst(mesh);
    if (index >= m_Meshes.length()) return;
    ClearCacheInternal(m_FeatureLists.at(index), m_Objects.at(index)->Key(), false);
}

// Works even while a step is running; that step's entry is outside the arrays and survives.
void gme_MeshUndoStack::ClearAllCache() {
    m_Clearing = true;
    while (!m_Objects.isEmpty()) {
        gme_MeshUndoObject* object = m_Objects.last();
        RemoveAt(m_Objects.length() - 1);
        delete object;
    }
    m_CurrentSize = 0.0f;
    m_Clearing = false;
}

void gme_MeshUndoStack::EnableCache(bool on) {
    // Only a real change of state empties the stack; repeating the current setting keeps the
    // entries.
    if (on != m_Enabled) ClearAllCache();
    m_Enabled = on;
    m_Blocked = false;
}

void gme_MeshUndoStack::SetMaxCacheSize(float size) {
    if (size < 0.0f) return;
    m_Blocked = false;
    // Must run before m_MaxSize changes, as Reserve measures against the old limit. Going from 100
    // to 40 reserves 60, which evicts until at most 40 plus kSlack remains.
    if (m_MaxSize > size) Reserve(m_MaxSize - size);
    m_MaxSize = size;
}

// Leaves the stack switched off, so EnableCache and SetMaxCacheSize are both needed before steps
// are cached again.
void gme_MeshUndoStack::Reset() {
    m_MaxSize = 0.0f;
    m_Enabled = false;
    m_Blocked = false;
    if (m_CurrentSize > 0.0f) ClearAllCache();
}

// ---------------------------------------------------------------------------------------------
// gme_MeshUndoWrapper

void gme_MeshUndoWrapper::Set(gme_MeshUndoObject* object) {
    // Setting the held object again must not delete it.
    if (object == m_Object) return;
    Clear();
    m_Object = object;
}

bool gme_MeshUndoWrapper::Post(const ftr_FeatureList* featureList, const gme_Mesh* mesh) {
    if (!m_Object) return false;
    gme_MeshUndoObject* object = m_Object;
    // Ownership passes on before the call, since Post may delete the object and Clear would then
    // delete it again.
    m_Object = nullptr;
    return gme_MeshUndoStack::Instance().Post(object, featureList, mesh);
}

void gme_MeshUndoWrapper::Clear() {
    delete m_Object;
    m_Object = nullptr;
}
