#pragma once
// "GeomSequence": many vertices, edges, faces or cells of one part or of the instances of the
// root assembly, held as 0-based entity indices grouped by instance id. Either the live array of
// one kind of one instance (its length is the present count, and it prints as its array path,
// e.g. "mdb.models['M'].parts['P'].edges") or an explicit list as indexing, slicing,
// concatenation and the searches give. Element objects are made on request from the owner and
// a hit record, at a point of the entity in the owner's frame.
//
// Script text by journal form (sesC_JournalOptions::GetRecoverGeometry): 0 by coordinates,
// "findAt" calls of at most 254 elements each; 1 by index, runs "path[a:b]" of ascending indices;
// 2 by mask, "path.getSequenceFromMask(mask=(...),)" per instance, "path[0:0]" for an instance
// without elements. Parts joined by "+". A sequence made by "findAt" or "getSequenceFromMask"
// keeps printing that call while the form it was made in stays current.
//
// Errors a script should see go through cmdC_WIP::Error at level 0 and the operation gives no
// object; an entity that no longer exists raises omu_IndexErrorException carrying its 1-based
// number; an array path of an instance whose feature was deleted, or of a sequence that spans no
// single instance, raises omu_AccessErrorException.
#include <memory>
#include <vector>

#include "app/cow/cow_List.h"
#include "app/omu/omu_IdSeqIntObj.h"
#include "app/omu/omu_Varray.h"
#include "brp/impl/brp_GeomInterfaceObj.h"
#include "gml/impl/gml_InstanceGC.h"

class gdy_CompositeHitSet;
class gml_GeometricComponent;
class gsl_Matrix;
class omu_Arguments;

class brp_GeomSeqIntObj : public omu_IdSeqIntObj {
public:
    using Kind = brp_HitRecord::brp_CType;
    static const char* TypeName() { return "GeomSequence"; }
    // Largest number of elements of one "findAt" call of the coordinate form.
    static constexpr int kFindAtChunk = 254;

    // An explicit list.
    brp_GeomSeqIntObj(const brp_Owner& owner, Kind kind, omu_ListArrayInt ids, bool ignored);
    // An explicit list printing as its array path + name in every form (a mask lookup).
    brp_GeomSeqIntObj(const brp_Owner& owner, Kind kind, omu_ListArrayInt ids, const cow_String& name, bool flag,
                      bool ignored);
    // The result of a "findAt" list: prints as its array path + ".findAt" + text in form 0.
    brp_GeomSeqIntObj(const brp_Owner& owner, Kind kind, const cow_String& findAtText, omu_ListArrayInt ids,
                      bool ignored);
    // The live array of every entity of the kind of one instance.
    brp_GeomSeqIntObj(const omu_Shortcut& arrayPath, const brp_Owner& owner, int instanceId, Kind kind, bool ignored);
    brp_GeomSeqIntObj(const brp_GeomSeqIntObj&) = default;
    ~brp_GeomSeqIntObj() override;
    omu_Primitive* Copy() const override { return new brp_GeomSeqIntObj(*this); }

    const brp_Owner& Owner() const { return m_Owner; }
    Kind EntityKind() const { return m_Kind; }
    bool Ignored() const { return m_Ignored; }
    bool Live() const { return m_Live; }

    cow_String FullRepr() const override;
    int Length() const override;
    omu_Primitive* Index(int position) const override;
    omu_Primitive* Slice(int i, int j) const override;
    omu_Primitive* Repeat(int) const override { return nullptr; }
    omu_Primitive* Concat(const omu_SeqIntObj& other) const override;
    int Remove(int) override { return 0; }
    int RemoveSlice(int, int) override { return 0; }

    // The compact text that follows the array path of the first element (the caller writes it).
    cow_String Repr() const;
    cow_String MyRepr() const;
    cow_String ArrayName() const { return m_ArrayName; }
    // The array path of the instance (-1: the sequence's single instance).
    cow_String ArrayPath(int instanceId = -1) const;

    // "index": the position of the geometry object argument; null (reported) otherwise.
    omu_Primitive* GetIndex(omu_Arguments& args) const;
    // Every element object in position order (the caller owns them).
    std::vector<std::unique_ptr<omu_Primitive>> GetGeomIntObjs() const;
    void GetInstanceIds(cow_List<int>& ids) const { m_Ids.GetKeys(ids); }
    // The existing components with their instances, in position order.
    void GetComponents(cow_List<gml_InstanceGC>& components) const;
    // The sequence as a hit set: per instance one hit of the kind on the side (a gdy_SurfType)
    // holding every position's entity number (index + 1).
    void GetCompositeHits(gdy_CompositeHitSet& hits, int side) const;
    // Sets bit index + 1 for every index of the instance.
    void GetGeomIds(int instanceId, omi_BlkBitVect& bits) const;

    // The searches: "findAt", "getSequenceFromMask", "pointsOn" and "getClosest".
    omu_Primitive* FindAt(omu_Arguments& args) const;
    omu_Primitive* GetSequenceFromMask(omu_Arguments& args) const;
    omu_Primitive* PointsOn() const;
    omu_Primitive* GetClosest(omu_Arguments& args) const;

    // The component of an entity index of the instance; null when it no longer exists.
    const gml_GeometricComponent* Component(int instanceId, int index) const;

private:
    void SetArrayName(const cow_String& name, bool wholeArray, int form, bool prefixWithArrayPath);
    // The count of entities of the kind in the instance's model now (0 without one).
    int CurrentCount(int instanceId) const;
    // A fresh live array when this live one no longer matches its model, else null.
    std::unique_ptr<brp_GeomSeqIntObj> Refreshed() const;
    // The candidate components of "findAt" on the instance's model.
    void Candidates(const gml_GeometricModel& model, omu_ObjVarray<gml_GeometricComponent>& out) const;
    // One element at an index of the instance: raises omu_IndexErrorException when gone.
    omu_Primitive* Element(int instanceId, int index) const;
    // The element object of the hit's existing component placed by the instance's transform, at
    // the component's point in the part's frame.
    omu_Primitive* MakeElement(const brp_HitRecord& hit, const gml_GeometricComponent& component,
                               const gsl_Matrix& placement, const gsl_Point& inPart) const;
    // The number of entries of the id list, counting only those with ids.
    int InstanceCount() const;

    brp_Owner m_Owner;
    Kind m_Kind;
    bool m_Ignored = false;
    cow_String m_Suffix;
    bool m_Live = false;
    bool m_SuffixFinal = false;
    bool m_WholeArray = false;
    cow_String m_ArrayName;
    cow_String m_InstancesPath;
    int m_CachedForm = 0;
    cow_String m_CachedPath;
    mutable cow_String m_LastArrayPath;
};

// The element object of an entity: a vertex or ignored vertex, an edge or ignored edge (by the
// record's ignored flag), a face (with its side vector) or a cell.
omu_Primitive* brp_MakeGeomObj(const brp_Owner& owner, const brp_HitRecord& hit, const gsl_Point& point,
                               const gsl_Vector& side);
// A new sequence of the array class of the kind ("VertexArray", "EdgeArray", "FaceArray"; cells
// are plain geometry sequences).
brp_GeomSeqIntObj* brp_MakeGeomSeq(const brp_Owner& owner, brp_HitRecord::brp_CType kind, omu_ListArrayInt ids,
                                   bool ignored);
brp_GeomSeqIntObj* brp_MakeGeomSeq(const brp_Owner& owner, brp_HitRecord::brp_CType kind, omu_ListArrayInt ids,
                                   const cow_String& name, bool ignored);
brp_GeomSeqIntObj* brp_MakeGeomSeq(const brp_Owner& owner, brp_HitRecord::brp_CType kind, const cow_String& findAt,
                                   omu_ListArrayInt ids, bool ignored);
brp_GeomSeqIntObj* brp_MakeGeomSeq(const omu_Shortcut& arrayPath, const brp_Owner& owner, int instanceId,
                                   brp_HitRecord::brp_CType kind, bool ignored);
