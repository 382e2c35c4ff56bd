/*
 * Keeps one side value for each member of a geometry set, in four arrays indexed like the base
 * class's descriptor arrays. The base class builds, appends, recovers and deletes the members, and
 * each method here wraps that work with the matching change to the sides. Order matters: when
 * members are added the base goes first, because its new sizes bound the sides, and when they are
 * deleted the sides go first, because the descriptors tell which to drop.
 */
#include "rgn/ftr/impl/rgnF_SidedSet.h"

#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_Record.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/cls/cls_xp1DArrayList.h"
#include "app/gdy/gdy_HitRecord.h"
#include "geu/impl/geu_CellDescriptor.h"
#include "geu/impl/geu_EdgeDescriptor.h"
#include "geu/impl/geu_FaceDescriptor.h"
#include "geu/impl/geu_VtxDescriptor.h"

namespace {

// The order must match the Kind values, since reading and writing pair entry k with m_Sides[k].
const cls_FieldHandle kSideFields[] = {cls_FieldHandle(0, "_vertSurfType"), cls_FieldHandle(1, "_edgeSurfType"),
                                       cls_FieldHandle(2, "_faceSurfType"), cls_FieldHandle(3, "_cellSurfType")};

// A null hit array counts as empty, so callers may leave out a kind.
int Length(const rgnF_HitArray* hits) { return hits ? hits->length() : 0; }

}  // namespace

rgnF_SidedSet::rgnF_SidedSet(ftr_FeatureList* list, const rgnF_HitArray* vertices, const rgnF_HitArray* edges,
                             const rgnF_HitArray* faces, const rgnF_HitArray* cells, const std::string& name,
                             cax_MigrationType split, cax_MigrationType merge)
    : rgnF_GeomSet(list, vertices, edges, faces, cells, nullptr, name, split, merge, rgnF_GEOMETRY, rgnF_NameMap()) {
    // Added after the base constructor, which is given the geometry bit alone; the result is 1 | 8
    // = 9.
    m_SetTypeBits |= rgnF_SURFACE;
    AppendSides(vertices, VERTICES, m_Vertices.size());
    AppendSides(edges, EDGES, m_Edges.size());
    AppendSides(faces, FACES, m_Faces.size());
    AppendSides(cells, CELLS, m_Cells.size());
}

rgnF_SidedSet::rgnF_SidedSet(const rgnF_SidedSet& other) : rgnF_GeomSet(other), m_OwnUid(other.m_OwnUid) {
    // The base is already copied, so these are the new object's member counts. Surplus sides in
    // the source are cut off, and a shorter source array is copied as it is.
    const std::size_t counts[] = {m_Vertices.size(), m_Edges.size(), m_Faces.size(), m_Cells.size()};
    for (int k = 0; k < 4; ++k) {
        const std::vector<int>& from = other.m_Sides[static_cast<std::size_t>(k)];
        m_Sides[static_cast<std::size_t>(k)].assign(from.begin(), from.begin() + static_cast<std::ptrdiff_t>(
                                                                                     std::min(counts[k], from.size())));
    }
}

rgnF_SidedSet::rgnF_SidedSet(const cls_ReadVisitor& visitor)
    : rgnF_GeomSet(cls_ReadVisitor(visitor)), m_OwnUid(visitor.GetUid()) {
    for (int k = 0; k < 4; ++k) {
        const cls_xp1DArrayListUint sides(cls_ReadVisitor(visitor, kSideFields[k]));
        // Sides are stored as unsigned values and converted back to int here.
        for (unsigned s : sides.Items()) m_Sides[static_cast<std::size_t>(k)].push_back(static_cast<int>(s));
    }
}

rgnF_SidedSet::~rgnF_SidedSet() = default;

void rgnF_SidedSet::AppendSides(const rgnF_HitArray* hits, Kind kind, std::size_t upTo) {
    // The bound is the descriptor count after the base has added its members. Example: with 2
    // sides held, 3 hits and a bound of 4, only the first two hits add a side.
    for (int i = 0; i < Length(hits) && m_Sides[kind].size() < upTo; ++i) {
        // The cast is unchecked, so every non-null hit has to be a gdy_HitRecord.
        const auto* hit = static_cast<const gdy_HitRecord*>(hits->at(i));
        // A null hit still takes a slot, which keeps later sides at their index.
        m_Sides[kind].push_back(hit ? hit->GetSurfType() : gdy_HitRecord::kNoSurfType);
    }
}

void rgnF_SidedSet::AppendRecords(ftr_FeatureList* list, const rgnF_HitArray& vertices, const rgnF_HitArray& edges,
                                  const rgnF_HitArray& faces, const rgnF_HitArray& cells) {
    // Must run before the AppendSides calls, which read the grown descriptor sizes as their
    // limits.
    rgnF_GeomSet::AppendRecords(list, &vertices, &edges, &faces, &cells, rgnF_NameMap());
    AppendSides(&vertices, VERTICES, m_Vertices.size());
    AppendSides(&edges, EDGES, m_Edges.size());
    AppendSides(&faces, FACES, m_Faces.size());
    AppendSides(&cells, CELLS, m_Cells.size());
}

void rgnF_SidedSet::RecoverInput(rgnF_Recovered& out, bool includeLocked, int instanceKey) {
    RecoverMembers(out, includeLocked, instanceKey, false, [this](Kind kind, int i) {
        const std::vector<int>& sides = m_Sides[kind];
        // A member without a recorded side is recovered as having none, whereas GetFlip answers 0
        // for the same case.
        return static_cast<std::size_t>(i) < sides.size() ? sides[static_cast<std::size_t>(i)]
                                                           : gdy_HitRecord::kNoSurfType;
    });
}

bool rgnF_SidedSet::DeleteInstanceEntities(const omi_BlkBitVect& instances) {
    // Nothing is touched when the set refers to none of the given instances.
    if (!InstanceSet().Intersects(instances)) return false;
    auto keep = [&](const auto& descriptors, Kind kind) {
        std::vector<int> kept;
        const std::vector<int>& sides = m_Sides[kind];
        for (std::size_t i = 0; i < sides.size(); ++i) {
            const auto* d = i < descriptors.size() ? descriptors[i].get() : nullptr;
            // Example: descriptors on instances 3, 5, 3 with sides 1, 2, 1 keep only side 2 when
            // instance 3 goes. A side whose descriptor is null or absent stays.
            if (!d || !instances.Test(static_cast<int>(d->PartInst()))) kept.push_back(sides[i]);
        }
        m_Sides[kind] = std::move(kept);
    };
    keep(m_Vertices, VERTICES);
    keep(m_Edges, EDGES);
    keep(m_Faces, FACES);
    keep(m_Cells, CELLS);
    // Runs last because the filter above still needs the old descriptors, index for index.
    return rgnF_GeomSet::DeleteInstanceEntities(instances);
}

int rgnF_SidedSet::KindOf(gml_CompType kind) {
    switch (kind) {
        case CELL_TYPE: return CELLS;
        case FACE_TYPE: return FACES;
        // Edges are addressed through their coedges; a kind not listed here gives -1, which
        // callers must test before indexing.
        case COEDGE_TYPE: return EDGES;
        case VERTEX_TYPE: return VERTICES;
        default: return -1;
    }
}

int rgnF_SidedSet::GetFlip(gml_CompType kind, int index) const {
    const int k = KindOf(kind);
    if (k < 0 || index < 0) return 0;
    const std::vector<int>& sides = m_Sides[static_cast<std::size_t>(k)];
    return static_cast<std::size_t>(index) < sides.size() ? sides[static_cast<std::size_t>(index)] : 0;
}

void rgnF_SidedSet::UpdateSurfType(gml_CompType kind, const omu_Varray<int>& values) {
    const int k = KindOf(kind);
    if (k < 0) return;
    std::vector<int>& sides = m_Sides[static_cast<std::size_t>(k)];
    sides.clear();
    // The count is not compared with the descriptors, so the caller must pass one value per
    // member, in member order, to keep the arrays parallel.
    for (int v : values) sides.push_back(v);
}

void rgnF_SidedSet::DBWrite(const cls_WriteVisitor& visitor) const {
    if (!visitor.StartWrite(TypeId(), m_OwnUid)) return;
    {
        cls_WriteVisitor base(visitor, rgnF_GeomSet::TypeId());
        rgnF_GeomSet::DBWrite(base);
    }
    for (int k = 0; k < 4; ++k) {
        const std::vector<int>& sides = m_Sides[static_cast<std::size_t>(k)];
        // Each list gets its own visitor for its field, ended before the next list starts.
        cls_WriteVisitor list(visitor, kSideFields[k]);
        // The list uids are members, so writing the same object again reuses them; a copied set
        // has its own.
        cls_xp1DArrayListUint(std::vector<unsigned>(sides.begin(), sides.end()), m_ListUids[static_cast<std::size_t>(k)])
            .DBWrite(list);
    }
}

void rgnF_SidedSet::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    cls_ClassMetadata& md =
        registrar.AddClassMD(new cls_TypeAdapter<rgnF_SidedSet>("rgnF_SidedSet", ClassVersion(), rgnF_GeomSet::TypeId()));
    // All four fields are registered as objects of the unsigned list type, matching what DBWrite
    // puts there.
    for (const cls_FieldHandle& field : kSideFields) md.AddAttribute(field, cls_AttrObject, cls_ListTypeId, cls_CollUintList);
}
