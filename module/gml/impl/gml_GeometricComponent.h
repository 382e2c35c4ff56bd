#pragma once
// gml_GeometricComponent: base of the interface objects of a geometric model (cells, faces,
// coedges, vertices). Each stands for one kernel entity of the model's body; the entity's back
// pointer names the current object and the original one it descends from. The object owns its
// display mesh and its chain of transient attributes; the model owns the object.
//
// Indices: the 1-based position in the model's array of the kind, 0 before the object is
// appended and -1 while a regeneration has detached it. The old index is the index copied at the
// last synchronisation of indices (0 for an object made since).

#include <cstdint>

#include "aci/impl/aci_Handles.h"
#include "app/cls/cls_Uid.h"
#include "app/mem/mem_AllocationOperators.h"
#include "cax/impl/cax_Types.h"
#include "gml/impl/gml_Types.h"

class att_Attrib;
class cls_ReadVisitor;
class cls_WriteVisitor;
class gml_GeometricModel;
class gsl_BBox;
class gsl_Point;
struct cax_DisplayMesh;

class gml_GeometricComponent : public mem_AllocationOperators {
public:
    // Stores the model and the entity, takes the original object from the entity's back pointer
    // (null when there is none) and makes the back pointer name this object as current, keeping
    // that original. A null entity gets no back pointer.
    gml_GeometricComponent(gml_GeometricModel& model, cax_ENTITY entity);
    gml_GeometricComponent(const gml_GeometricComponent&) = delete;
    gml_GeometricComponent& operator=(const gml_GeometricComponent&) = delete;

    // --- virtual operations, in their fixed order
    // A new object of the same kind over `entity` in `model`.
    virtual gml_GeometricComponent* Clone(gml_GeometricModel& model, cax_ENTITY entity) const = 0;
    // Deletes the display mesh and the attribute chain; leaves the back pointer alone.
    virtual ~gml_GeometricComponent();
    virtual int GetGdyType() const;
    virtual int GetGdyGCId() const;   // the component index
    virtual void SetOriginalGC(gml_GeometricComponent* original, bool alsoChildren);
    virtual void RewireDisplayMesh();   // nothing
    // The kernel box of the entity (empty when there is none).
    virtual cax_BBox GetCaxBox() const;
    virtual gsl_BBox GetBBox() const;   // GetCaxBox as a gsl_ box
    virtual void CopyBBox(const gml_GeometricComponent* other);   // nothing
    virtual unsigned TypeMask() const;   // 0
    virtual gml_CompType CompType() const;   // INVALID_COMP_TYPE
    // The feature id decoded from the entity's modification mark (0 without one).
    virtual int GetModOpId(bool base = false) const;
    // The raw value of the entity's modification mark (0 without one).
    virtual int GetMaskedModOpId(bool base = false) const;
    virtual cax_PersId GetPersId() const;
    virtual cax_PersId GetParentPersId() const;
    // Takes the other's persistent id and parent persistent id.
    virtual void CopyPersIds(const gml_GeometricComponent* other);
    virtual bool IsVirtual() const;       // false
    virtual bool IsComposite() const;     // false
    virtual bool IsBodyCandidate() const; // false
    // A point of the component; the base gives the centre of its box.
    virtual gsl_Point GetArbitraryPointIn() const;
    // 0 inside, 1 outside, 2 on the boundary; a null point is outside. The base answers 1.
    virtual int PointContainment(const gsl_Point* point) const;
    // Centroid and measure (length, area or volume); the base has none and answers false.
    virtual bool GetMassProp(gsl_Point& centroid, double& measure, double tol) const;
    // The point of the entity nearest to `point`; false when the kernel finds none.
    virtual bool GetClosestPoint(const gsl_Point& point, gsl_Point& closest) const;
    virtual std::uint32_t DynTypeId() const;
    // Writes the base part of the record (the seven stored fields) under the base's own uid.
    virtual void DBWrite(const cls_WriteVisitor& visitor) const;

    static constexpr std::uint32_t TypeId() { return 0x032E0007u; }

    // --- index, entity, model
    int GetGCIndex() const { return m_Index; }
    void SetGCIndex(int index) { m_Index = index; }
    int GetOldGCIndex() const { return m_OldIndex; }
    void SetOldGCIndex(int index) { m_OldIndex = index; }
    void SetCaxEntity(cax_ENTITY entity) { m_Entity = entity; }
    cax_ENTITY CaxRepresentation() const { return m_Entity; }
    gml_GeometricModel* Model() const { return m_Model; }

    // --- persistent ids and state
    void SetPersId(const cax_PersId& id) { m_PersId = id; }
    void SetParentPersId(const cax_PersId& id) { m_ParentPersId = id; }
    bool IsCurrent() const { return m_IsCurrent; }
    void SetCurrent(bool current) { m_IsCurrent = current; }
    int GetFeatureId() const { return m_FeatureId; }
    void SetFeatureId(int id) { m_FeatureId = id; }

    // --- display mesh (owned)
    cax_DisplayMesh* GetDisplayMesh() const { return m_DisplayMesh; }
    // Takes the mesh, deleting the one held before (unless it is the same).
    void SetDisplayMesh(cax_DisplayMesh* mesh);
    // The slot itself, for the flat-interface calls that fill it.
    cax_DisplayMesh** DisplayMeshSlot() { return &m_DisplayMesh; }
    // Deletes the display mesh and sets it null.
    void RemoveFacets();
    // Replaces the display mesh by a copy of the other's (none when the other has none).
    void CopyDisplayMesh(const gml_GeometricComponent* other);

    // --- original object and back pointers
    gml_GeometricComponent* PtrOriginalGC() const { return m_OriginalGC; }
    // The current (original false) or original (true) object named by the entity's back
    // pointer, or null.
    static gml_GeometricComponent* GetFromBackPointer(cax_ENTITY entity, bool original);

    // --- transient attributes (owned chain)
    att_Attrib* GetAttrib() const { return m_Attrib; }
    void SetAttribHook(att_Attrib* head) { m_Attrib = head; }

    const cls_Uid& BaseUid() const { return m_BaseUid; }

    // The number of interface objects alive in the process (made and not yet deleted), so that
    // tests can tell whether an edit loses or leaks components.
    static int LiveCount();

protected:
    // Completes a clone a derived class made over a new entity: this object's display mesh
    // (rewired to the copy), this object as the copy's original, and its persistent ids.
    gml_GeometricComponent* FinishClone(gml_GeometricComponent* copy) const;

    // Reads the base part of a stored record: the ids, the current flag, the feature id and the
    // index. Model, entity, original object and attribute chain stay empty; the uid is the
    // record's.
    explicit gml_GeometricComponent(const cls_ReadVisitor& visitor);

private:
    static void CountLive(int delta);

    cax_DisplayMesh* m_DisplayMesh = nullptr;
    gml_GeometricModel* m_Model = nullptr;
    cax_ENTITY m_Entity{nullptr};
    int m_Index = 0;
    int m_OldIndex = 0;
    gml_GeometricComponent* m_OriginalGC = nullptr;
    cax_PersId m_PersId{0, 0};
    cax_PersId m_ParentPersId{0, 0};
    bool m_IsCurrent = true;
    int m_FeatureId = 0;
    att_Attrib* m_Attrib = nullptr;
    cls_Uid m_BaseUid;
};

// The first attribute of the type on the component's chain, or null.
att_Attrib* gml_FindAttrib(const gml_GeometricComponent* component, int type);
