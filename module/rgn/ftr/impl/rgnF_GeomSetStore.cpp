// The stored record of a geometry set: the rgnF_Set record, the two rules by name, the two flags,
// the five descriptor lists (a null slot stored as a null entry of its kind), the three
// exclusion lists and the reinforcement names flattened into keys, value sizes and values.
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ListReader.h"
#include "app/cls/cls_ListWriter.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_Record.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/cls/cls_xp1DArrayList.h"
#include "cax/impl/cax_PrimEnums.h"
#include "geu/impl/geu_CellDescriptor.h"
#include "geu/impl/geu_EdgeDescriptor.h"
#include "geu/impl/geu_FaceDescriptor.h"
#include "geu/impl/geu_FeatureDescriptor.h"
#include "geu/impl/geu_VtxDescriptor.h"
#include "rgn/ftr/impl/rgnF_GeomSet.h"

namespace {

// Field handles of the current record, shared by writing, reading and the class metadata. An index
// or name changed here changes the stored layout, which then needs a new class version and an
// upgrade step.
const cls_FieldHandle kVtx(0, "_vtx_descriptors");
const cls_FieldHandle kEdge(1, "_edge_descriptors");
const cls_FieldHandle kFace(2, "_face_descriptors");
const cls_FieldHandle kCell(3, "_cell_descriptors");
const cls_FieldHandle kSplit(4, "_how_to_split");
const cls_FieldHandle kMerge(5, "_how_to_merge");
const cls_FieldHandle kRefPoint(6, "_ref_point_descriptors");
const cls_FieldHandle kVertExcl(7, "_vertIsExcluded");
const cls_FieldHandle kEdgeExcl(8, "_edgeIsExcluded");
const cls_FieldHandle kFaceExcl(9, "_faceIsExcluded");
const cls_FieldHandle kBodySet(10, "_is_bodySet");
const cls_FieldHandle kMapped(11, "_is_Mapped");
const cls_FieldHandle kKeys(12, "_reinfNamesKeys");
const cls_FieldHandle kValues(13, "_reinfNamesValues");
const cls_FieldHandle kValSizes(14, "_reinfNamesValSizes");

template <class T>
void WriteDescriptors(const cls_WriteVisitor& owner, const cls_FieldHandle& field, const cls_Uid& uid,
                      const std::vector<std::unique_ptr<T>>& items) {
    cls_WriteVisitor list(owner, field);
    // When StartWrite declines, no entry of the list is written.
    if (!list.StartWrite(cls_ListTypeId, uid)) return;
    list.CheckCollectionType(cls_CollObjectList);
    cls_ListWriter writer(list);
    // Null slots are written too, so every descriptor keeps its position. The exclusion flags and
    // the reinforcement names refer to members by that position.
    for (const auto& d : items) writer.WriteObject(d.get(), T::TypeId());
}

template <class T>
std::vector<std::unique_ptr<T>> ReadDescriptors(const cls_ReadVisitor& owner, const cls_FieldHandle& field) {
    std::vector<std::unique_ptr<T>> items;
    cls_ReadVisitor list(owner, field);
    cls_ListReader reader(list);
    // Reserves the stored count, then takes the entries in stored order; each becomes owned by its
    // slot.
    items.reserve(reader.Count());
    while (reader.More()) items.emplace_back(reader.NextObject<T>());
    return items;
}

// The flags are ints in memory but are stored as an unsigned list. The braces pick the
// iterator-range constructor, since iterators do not convert to unsigned.
std::vector<unsigned> AsUnsigned(const std::vector<int>& values) { return {values.begin(), values.end()}; }

}  // namespace

void rgnF_GeomSet::DBWrite(const cls_WriteVisitor& visitor) const {
    // Nothing is written, not even the base record, when the visitor declines this uid.
    if (!visitor.StartWrite(TypeId(), m_OwnUid)) return;
    {
        // The base record has a visitor of its own, and the enclosing block ends that visitor
        // before the fields of this class are written.
        cls_WriteVisitor base(visitor, rgnF_Set::TypeId());
        rgnF_Set::DBWrite(base);
    }
    // The rules are stored by name, so a record does not depend on the numeric values of the enum.
    visitor.Write(kSplit, cax_MigrationType_Enum(m_HowToSplit).AsString());
    visitor.Write(kMerge, cax_MigrationType_Enum(m_HowToMerge).AsString());
    visitor.Write(kBodySet, m_IsBodySet);
    visitor.Write(kMapped, m_IsMapped);
    // Each list is a collection with its own uid: slots 0 to 4 for the descriptors, 5 to 7 for the
    // exclusion flags, 8 for the keys, 9 for the values and 10 for the sizes. No two lists may
    // share a slot.
    WriteDescriptors(visitor, kVtx, m_ListUids[0], m_Vertices);
    WriteDescriptors(visitor, kEdge, m_ListUids[1], m_Edges);
    WriteDescriptors(visitor, kFace, m_ListUids[2], m_Faces);
    WriteDescriptors(visitor, kCell, m_ListUids[3], m_Cells);
    WriteDescriptors(visitor, kRefPoint, m_ListUids[4], m_RefPoints);
    const cls_FieldHandle* exclusions[] = {&kVertExcl, &kEdgeExcl, &kFaceExcl};
    for (int k = 0; k < 3; ++k) {
        cls_WriteVisitor list(visitor, *exclusions[k]);
        cls_xp1DArrayListUint(AsUnsigned(m_Excluded[static_cast<std::size_t>(k)]), m_ListUids[5 + static_cast<std::size_t>(k)])
            .DBWrite(list);
    }
    // The map is flattened into three lists. For example, names A and B under key 0, an empty list
    // under key 3 and C under key 5 give keys 0, 3, 5, sizes 2, 0, 1 and values A, B, C.
    std::vector<int> keys, sizes;
    std::vector<std::string> values;
    for (const auto& [key, names] : m_Names) {
        keys.push_back(key);
        sizes.push_back(names.Size());
        for (int i = 0; i < names.Size(); ++i) values.emplace_back(names[i].CStr());
    }
    {
        cls_WriteVisitor list(visitor, kKeys);
        cls_xp1DArrayListInt(keys, m_ListUids[8]).DBWrite(list);
    }
    {
        cls_WriteVisitor list(visitor, kValSizes);
        // The sizes use uid slot 10 and the values slot 9, although the sizes are written first.
        cls_xp1DArrayListInt(sizes, m_ListUids[10]).DBWrite(list);
    }
    {
        cls_WriteVisitor list(visitor, kValues);
        cls_xp1DArrayListString(values, m_ListUids[9]).DBWrite(list);
    }
}

// Rebuilds a set from its record. Absent rules are read as "0" and absent flags as false, so the
// body flag defaults to false here although a newly built set starts with true. Nothing is
// captured, which sends the first regeneration through the descriptors.
rgnF_GeomSet::rgnF_GeomSet(const cls_ReadVisitor& visitor)
    : rgnF_Set(cls_ReadVisitor(visitor)),
      m_HowToSplit(cax_MigrationType_Enum(visitor.Read(kSplit, cow_String("0"))).Get()),
      m_HowToMerge(cax_MigrationType_Enum(visitor.Read(kMerge, cow_String("0"))).Get()),
      m_IsBodySet(visitor.Read(kBodySet, false)),
      m_IsMapped(visitor.Read(kMapped, false)),
      m_OwnUid(visitor.GetUid()) {
    m_Vertices = ReadDescriptors<geu_VtxDescriptor>(visitor, kVtx);
    m_Edges = ReadDescriptors<geu_EdgeDescriptor>(visitor, kEdge);
    m_Faces = ReadDescriptors<geu_FaceDescriptor>(visitor, kFace);
    m_Cells = ReadDescriptors<geu_CellDescriptor>(visitor, kCell);
    m_RefPoints = ReadDescriptors<geu_FeatureDescriptor>(visitor, kRefPoint);
    // The record of this class has no field for the instance set, so its bits are derived from the
    // members. Null slots are skipped, and id 1000 gets no bit.
    auto note = [this](const auto& array) {
        for (const auto& d : array)
            if (d && d->PartInst() != 1000u) m_InstanceSet.Set(static_cast<int>(d->PartInst()));
    };
    note(m_Vertices);
    note(m_Edges);
    note(m_Faces);
    note(m_Cells);
    // Reference points give their instance through InstanceId instead of PartInst, so they need a
    // loop of their own.
    for (const auto& r : m_RefPoints)
        if (r && r->InstanceId() != 1000u) m_InstanceSet.Set(static_cast<int>(r->InstanceId()));
    const cls_FieldHandle* exclusions[] = {&kVertExcl, &kEdgeExcl, &kFaceExcl};
    for (int k = 0; k < 3; ++k) {
        // The list keeps its stored length, which may be shorter than the descriptor array. The
        // fourth slot, for cells, is not stored and stays empty.
        const cls_xp1DArrayListUint flags(cls_ReadVisitor(visitor, *exclusions[k]));
        m_Excluded[static_cast<std::size_t>(k)].assign(flags.Items().begin(), flags.Items().end());
    }
    // Keys, sizes and values are read whole before any name is taken, so that a sizes list that
    // asks for more names than stored fails (out of range) before the set holds a name.
    const cls_xp1DArrayListInt keys{cls_ReadVisitor(visitor, kKeys)};
    const cls_xp1DArrayListInt sizes{cls_ReadVisitor(visitor, kValSizes)};
    const cls_xp1DArrayListString values{cls_ReadVisitor(visitor, kValues)};
    cow_List<int> sizeList;
    for (int s : sizes.Items()) sizeList.Append(s);
    cow_List<cow_String> valueList;
    for (const std::string& v : values.Items()) valueList.Append(cow_String(v.c_str()));
    rgnF_NameMap names;
    // Position in the flat value list, carried on from key to key. With sizes 2, 0, 1 the first
    // key takes values 0 and 1, the second none and the third value 2.
    int next = 0;
    for (std::size_t i = 0; i < keys.Count(); ++i) {
        const int size = sizeList[static_cast<int>(i)];
        cow_List<cow_String> list;
        for (int k = 0; k < size; ++k) list.Append(valueList[next++]);
        // A key with size 0 is still inserted, so an empty list survives writing and reading.
        names.Insert(keys.Items()[i], list);
    }
    // Assigned only after every key has been read, so a failure above leaves the member without
    // partial names.
    m_Names = names;
}

void rgnF_GeomSet::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    // The attributes must cover the same handles that DBWrite writes, and each collection code has
    // to match the list class used there for that field. The handles carry the indices, so the
    // order of these calls need not follow them: the sizes, index 14, come before the values,
    // index 13.
    registrar.AddClassMD(new cls_TypeAdapter<rgnF_GeomSet>("rgnF_GeomSet", ClassVersion(), rgnF_Set::TypeId()))
        .AddAttribute(kVtx, cls_AttrObject, cls_ListTypeId, cls_CollObjectList)
        .AddAttribute(kEdge, cls_AttrObject, cls_ListTypeId, cls_CollObjectList)
        .AddAttribute(kFace, cls_AttrObject, cls_ListTypeId, cls_CollObjectList)
        .AddAttribute(kCell, cls_AttrObject, cls_ListTypeId, cls_CollObjectList)
        .AddAttribute(kSplit, cls_AttrEnumName, 0, cls_CollNone)
        .AddAttribute(kMerge, cls_AttrEnumName, 0, cls_CollNone)
        .AddAttribute(kRefPoint, cls_AttrObject, cls_ListTypeId, cls_CollObjectList)
        .AddAttribute(kVertExcl, cls_AttrObject, cls_ListTypeId, 57)
        .AddAttribute(kEdgeExcl, cls_AttrObject, cls_ListTypeId, 57)
        .AddAttribute(kFaceExcl, cls_AttrObject, cls_ListTypeId, 57)
        .AddAttribute(kBodySet, cls_AttrBool, 0, cls_CollNone)
        .AddAttribute(kMapped, cls_AttrBool, 0, cls_CollNone)
        .AddAttribute(kKeys, cls_AttrObject, cls_ListTypeId, 54)
        .AddAttribute(kValSizes, cls_AttrObject, cls_ListTypeId, 54)
        .AddAttribute(kValues, cls_AttrObject, cls_ListTypeId, 55);
}
