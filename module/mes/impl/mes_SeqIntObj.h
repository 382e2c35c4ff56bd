#pragma once
// "MeshSequence": the nodes, element edges, element faces or elements of the meshes of one part
// or of the instances of one assembly, held as entity codes grouped by instance id (node and
// element codes are positions from 0, a face code is element x 8 + face, an edge code
// element x 32 + face x 4 + edge). Either every entity of one kind of one mesh (whole-mesh: it
// follows the mesh when that is remeshed) or an explicit list as slices, concatenations, label
// and mask lookups give. Items are handed out as the viewer's hit records of the entities
// (kind, instance id, code, no side); the item objects are made from those.
//
// Errors a script should see ("Empty sequence", ...) are reported through cmdC_WIP::Error at
// level 0 and the operation gives no result.
#include <memory>
#include <optional>
#include <vector>

#include "app/bme/bme_Types.h"
#include "app/bmg/bmg_HitRecord.h"
#include "app/omu/omu_IdSeqIntObj.h"
#include "app/omu/omu_Varray.h"
#include "mes/impl/mes_ItemIntObj.h"

class bme_Mesh;
class ftr_FeatureList;
class gdy_CompositeHitSet;
class gsl_Point;
class omi_BlkBitVect;


class mes_SeqIntObj : public omu_IdSeqIntObj {
public:
    static const char* TypeName() { return "MeshSequence"; }

    // An explicit sequence over the entries.
    mes_SeqIntObj(mes_Owner owner, bme_CType kind, omu_ListArrayInt entries);
    // The whole-mesh sequence of one instance's mesh, with its own script path.
    mes_SeqIntObj(omu_Shortcut own, mes_Owner owner, unsigned instanceId, bme_CType kind);
    mes_SeqIntObj(const mes_SeqIntObj& other);
    ~mes_SeqIntObj() override;
    omu_Primitive* Copy() const override { return new mes_SeqIntObj(*this); }

    bme_CType Kind() const { return m_Kind; }
    bool WholeMesh() const { return m_WholeMesh; }
    const mes_Owner& Owner() const { return m_Owner; }
    // The script type of the items: "MeshNode", "MeshEdge", "MeshFace" or "MeshElement".
    const char* ItemTypeName() const;

    // Live length: whole-mesh sequences answer the mesh's present counts (0 without a mesh).
    int Length() const override;
    // The record of the item at a position (negative from the end); nullopt when its mesh is
    // missing. Range errors throw (omu_IdSeqIntObj::ConvertSubscrIndex).
    std::optional<bmg_HitRecord> ItemRecord(int position) const;
    std::unique_ptr<mes_SeqIntObj> SliceSeq(int i, int j) const;
    // Null unless the other is a sequence of the same owner and kind.
    std::unique_ptr<mes_SeqIntObj> ConcatSeq(const mes_SeqIntObj* other) const;

    // The sequence protocol: item objects and new sequences (null: no object).
    omu_Primitive* Index(int position) const override;
    omu_Primitive* Slice(int i, int j) const override { return SliceSeq(i, j).release(); }
    omu_Primitive* Repeat(int) const override { return nullptr; }
    omu_Primitive* Concat(const omu_SeqIntObj& other) const override;
    // Removes duplicate codes (the position is not used); 0.
    int Remove(int position) override;
    int RemoveSlice(int, int) override { return 0; }

    // Position of the entity of the record; nullopt (reported) when not there or not supported.
    std::optional<int> GetIndex(const bmg_HitRecord& item) const;
    // The entities with the labels in order (labels the mesh lacks skipped); null when reported.
    std::unique_ptr<mes_SeqIntObj> SequenceFromLabels(const std::vector<int>& labels) const;
    std::optional<bmg_HitRecord> GetFromLabel(int label) const;
    // The entities a mask selects, in increasing code order. A malformed mask is reported.
    std::unique_ptr<mes_SeqIntObj> GetSequenceFromMask(const cow_List<cow_String>& mask) const;

    cow_String FullRepr() const override;
    cow_String MyRepr() const;
    void GetInstanceIds(cow_List<int>& ids) const { m_Ids.GetKeys(ids); }
    void GetMeshIds(int instanceId, omi_BlkBitVect& bits) const;

    // For each point (model coordinates) the record of the nearest entity whose box lies within
    // 1 % of the mesh's size; nullopt where none.
    std::vector<std::optional<bmg_HitRecord>> FindAt(const std::vector<gsl_Point>& points) const;
    // Run lengths of like element classes; throws omu_AttributeErrorException on a sequence of
    // another kind; nullopt when an entry with codes has no mesh.
    std::optional<std::vector<int>> GetClassSizes(bool compress) const;

    // Pick data: one composite hit per item; face hits with their side; one new record per item
    // (the caller owns them); flat records of four integers per item from start.
    void GetCompositeHits(gdy_CompositeHitSet& hits) const;
    void GetFaceCompositeHits(gdy_CompositeHitSet& hits, const cow_List<int>& secondSides) const;
    void GetHitRecords(omu_Varray<void*>& records, int surfType) const;
    int PopulatePickData(omu_Varray<int>& data, int start, int& space, int& dim) const;

private:
    friend struct mes_SeqHandlers;
    // Calls f(position, instance id, code) for every item in order, walking the entries once
    // (mapping each position on its own would cost the sequence's length per item); f returns
    // false to stop.
    template <class F>
    void ForEachItem(F f) const {
        int position = 0;
        for (int e = 0; e < m_Ids.NumEntries(); ++e) {
            const omu_IntAndArrayInt& entry = m_Ids.Entry(e);
            for (int k = 0; k < entry.Size(); ++k, ++position)
                if (!f(position, entry.Key(), entry.Ids()[k])) return;
        }
    }
    void Describe();
    // Whether index lookups serve the kind (nodes and elements); reports when not.
    bool IndexSupported() const;
    const ftr_FeatureList* OwnerFeatureList() const;
    const bme_Mesh* FindMesh(int instanceId) const;
    bool NeedsRebuild() const;
    // A fresh whole-mesh sequence of the same mesh when this one needs rebuilding, else null.
    std::unique_ptr<mes_SeqIntObj> Rebuilt() const;
    cow_String CollectionPath(int instanceId) const;
    int GetIndexFromLabel(int label, const bme_Mesh& mesh) const;
    // Checks for the label lookups; the mesh of the first entry, null when reported.
    const bme_Mesh* LabelMesh() const;
    bool EntityNodes(const bme_Mesh& mesh, int code, std::vector<int>& nodes) const;
    int ItemSurfType(int code) const;

    mes_Owner m_Owner;
    bme_CType m_Kind;
    bool m_WholeMesh = false;
    int m_BuiltCount = 0;
};
