// "MeshSequence": search by point, grouping by element class, and pick data for the viewer.
#include <string>

#include "app/bme/bme_ElementClass.h"
#include "app/bme/bme_ElementData.h"
#include "app/bme/bme_FEMList.h"
#include "app/bme/bme_Mesh.h"
#include "app/bme/bme_NodeData.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/gdy/gdy_CompositeHit.h"
#include "app/gsl/gsl_BBox.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/gsl/gsl_Point.h"
#include "app/omi/omi_BlkBitVect.h"
#include "app/omu/omu_AttributeErrorException.h"
#include "mes/impl/mes_MeshAccess.h"
#include "mes/impl/mes_SeqIntObj.h"

namespace {

// Finds the element's class and gives its shape, with the connectivity row through the out
// parameter. The row is written only once a class is found, so callers start it at null, and it is
// also null for a class without nodes; shape and row need separate tests.
const shp_Topology* ShapeOf(const bme_Mesh& mesh, unsigned element, const int** row) {
    if (element >= mesh.GetNumElems()) return nullptr;
    unsigned ci = 0, ii = 0;
    if (!mesh.GetElementData().GetClassAndElemIndex(element, ci, ii)) return nullptr;
    const bme_ElementClass* c = mesh.GetElementData().GetClass(ci);
    if (!c) return nullptr;
    *row = c->NumNodesPerElem() ? c->GetElemConnectivity(ii) : nullptr;
    return c->GetShape();
}

// Does no range check, so the caller must have tested the node number. Coordinates lie three
// floats to a node: node 5 starts at float 15. Widening before the multiplication keeps large node
// numbers from overflowing int.
gsl_Point NodePoint(const bme_Mesh& mesh, int node) {
    const float* xyz = mesh.GetNodeData().GetCoordArray() + 3 * static_cast<std::size_t>(node);
    return gsl_Point(xyz[0], xyz[1], xyz[2]);
}

}  // namespace

// Unpacks an item code by the sequence's kind and appends the mesh nodes it stands for. It does
// not clear the list, so a caller that reuses one must. False means the code names nothing in this
// mesh.
bool mes_SeqIntObj::EntityNodes(const bme_Mesh& mesh, int code, std::vector<int>& nodes) const {
    if (code < 0) return false;
    const unsigned c = static_cast<unsigned>(code);
    const int* row = nullptr;
    int local[64];
    switch (m_Kind) {
        case bme_NODE:
            if (c >= mesh.GetNumNodes()) return false;
            nodes.push_back(code);
            return true;
        case bme_ELEMENT: {
            if (c >= mesh.GetNumElems()) return false;
            unsigned ci = 0, ii = 0;
            if (!mesh.GetElementData().GetClassAndElemIndex(c, ci, ii)) return false;
            const bme_ElementClass* cls = mesh.GetElementData().GetClass(ci);
            // An element whose class has no nodes is still valid: the result is true with nothing
            // appended, which is why FindAt tests for an empty list as well.
            if (!cls || cls->NumNodesPerElem() < 1) return cls != nullptr;
            const int* r = cls->GetElemConnectivity(ii);
            nodes.insert(nodes.end(), r, r + cls->NumNodesPerElem());
            return true;
        }
        case bme_ELEMENT_FACE: {
            // A face code is element * 8 + face, so 43 is face 3 of element 5.
            const shp_Topology* shape = ShapeOf(mesh, c / 8, &row);
            const int face = static_cast<int>(c % 8);
            // The face index can run to 7 whatever the shape, so it is checked against the real
            // face count; the node count is checked because the local buffer holds 64 entries.
            if (!shape || !row || face >= shape->GetNumFaces() || shape->NumFaceNodes(face) > 64) return false;
            const int n = shape->FaceConnectivity(face, local);
            for (int i = 0; i < n; ++i) nodes.push_back(row[local[i]]);
            return true;
        }
        case bme_ELEMENT_EDGE: {
            // An edge code is element * 32 + face * 4 + edge: 173 is element 5 with 13 left over,
            // hence face 3 and edge 1.
            const shp_Topology* shape = ShapeOf(mesh, c / 32, &row);
            const int face = static_cast<int>(c / 4 % 8), edge = static_cast<int>(c % 4);
            if (!shape || !row || face >= shape->GetNumFaces() || edge >= shape->NumFaceEdges(face)) return false;
            const int n = shape->EdgeConnectivity(face, edge, local);
            // The shape numbers nodes within the element; the row turns these into mesh node
            // numbers.
            for (int i = 0; i < n; ++i) nodes.push_back(row[local[i]]);
            return true;
        }
        default: return false;
    }
}

// For each point, keeps the item whose centroid is nearest among those whose bounding box meets a
// small box round the point. The result has one place per point in the same order, which the
// script handler relies on when it indexes it.
std::vector<std::optional<bmg_HitRecord>> mes_SeqIntObj::FindAt(const std::vector<gsl_Point>& points) const {
    struct Best {
        // An instance of -1 means that no candidate has been met yet.
        int instance = -1, code = -1;
        double d2 = -1.0;
    };
    std::vector<Best> best(points.size());
    const ftr_FeatureList* list = OwnerFeatureList();
    // Without a feature list the loop does not run and all places come back empty.
    for (int e = 0; list && e < m_Ids.NumEntries(); ++e) {
        const omu_IntAndArrayInt& entry = m_Ids.Entry(e);
        const bme_Mesh* mesh = mes_ConstGetMesh(*list, entry.Key());
        if (!mesh) continue;
        const gsl_Matrix placement = list->EvaluatedRep().GetTransform(static_cast<unsigned>(entry.Key()));
        const bool identity = placement.IsIdentity();
        gsl_BBox all;
        // All nodes of the mesh count here, not just those of the sequence, so the tolerance does
        // not depend on what was selected. If Size gives 200, the tolerance is 2 and a point at x
        // = 10 is probed from 8 to 12.
        for (unsigned n = 0; n < mesh->GetNumNodes(); ++n) all.Add(NodePoint(*mesh, static_cast<int>(n)));
        const double tol = 0.01 * all.Transform(placement).Size();
        std::vector<int> nodes;
        for (int k = 0; k < entry.Size(); ++k) {
            const int code = entry.Ids()[k];
            nodes.clear();
            if (!EntityNodes(*mesh, code, nodes) || nodes.empty()) continue;
            gsl_BBox box;
            double sx = 0, sy = 0, sz = 0;
            for (int n : nodes) {
                if (n < 0 || static_cast<unsigned>(n) >= mesh->GetNumNodes()) continue;
                const gsl_Point p = NodePoint(*mesh, n);
                box.Add(p);
                sx += p.X(), sy += p.Y(), sz += p.Z();
            }
            // Box and centroid are gathered in the mesh's own coordinates and moved here, since
            // the points and the tolerance belong to the placed position.
            if (!identity) box = box.Transform(placement);
            const double cnt = static_cast<double>(nodes.size());
            gsl_Point centroid(sx / cnt, sy / cnt, sz / cnt);
            if (!identity) centroid = placement.Transform(centroid);
            for (std::size_t p = 0; p < points.size(); ++p) {
                const gsl_Point& q = points[p];
                gsl_BBox near;
                near.Add(gsl_Point(q.X() - tol, q.Y() - tol, q.Z() - tol));
                near.Add(gsl_Point(q.X() + tol, q.Y() + tol, q.Z() + tol));
                // The box test only admits candidates; the ranking below goes by centroid
                // distance.
                if (!near.Intersect(box)) continue;
                const double dx = centroid.X() - q.X(), dy = centroid.Y() - q.Y(), dz = centroid.Z() - q.Z();
                const double d2 = dx * dx + dy * dy + dz * dz;
                // On equal distances the earlier item stays, so ties are settled by sequence
                // order. Squared distances rank the same as distances and need no root.
                if (best[p].instance >= 0 && best[p].d2 <= d2) continue;
                best[p] = {entry.Key(), code, d2};
            }
        }
    }
    std::vector<std::optional<bmg_HitRecord>> out;
    for (const Best& b : best) {
        if (b.instance < 0) out.emplace_back(std::nullopt);
        else out.emplace_back(bmg_HitRecord(m_Kind, static_cast<unsigned>(b.instance), static_cast<std::uint32_t>(b.code)));
    }
    return out;
}

// Lists the lengths of runs of elements of one class, entry by entry; a run does not continue from
// one instance into the next. With compress, neighbouring classes of the same element type share a
// run.
std::optional<std::vector<int>> mes_SeqIntObj::GetClassSizes(bool compress) const {
    if (m_Kind != bme_ELEMENT)
        throw omu_AttributeErrorException::NoAttribute(TypeString(), "_getClassSizes");
    std::vector<int> runs;
    for (int e = 0; e < m_Ids.NumEntries(); ++e) {
        const omu_IntAndArrayInt& entry = m_Ids.Entry(e);
        const bme_Mesh* mesh = FindMesh(entry.Key());
        if (!mesh) {
            // Items without a mesh cannot be classified, so the whole result is given up; an entry
            // without items does no harm and is passed over.
            if (entry.Size()) return std::nullopt;
            continue;
        }
        const bme_ElementData& data = mesh->GetElementData();
        // An entry as long as the mesh is taken as the whole mesh, and the class counts are used
        // without walking the ids. Counts 10, 5 and 3 with types A, A and B give 15, 3 compressed
        // and 10, 5, 3 otherwise.
        if (static_cast<unsigned>(entry.Size()) == mesh->GetNumElems()) {
            int running = 0;
            cow_String previous;
            for (unsigned ci = 0; ci < data.GetNumClasses(); ++ci) {
                const bme_ElementClass* cls = data.GetClass(ci);
                const int count = static_cast<int>(cls->GetNumElems());
                if (!compress) {
                    runs.push_back(count);
                } else if (running == 0 || cls->GetElemType() == previous) {
                    running += count;
                } else {
                    runs.push_back(running);
                    running = count;
                }
                previous = cls->GetElemType();
            }
            // The loop stores a run when the type changes, so the last one is still pending here.
            if (compress && running != 0) runs.push_back(running);
            continue;
        }
        omi_BlkBitVect elems;  // duplicates collapse; codes outside the mesh are skipped
        for (int k = 0; k < entry.Size(); ++k) {
            const int c = entry.Ids()[k];
            if (c >= 0 && static_cast<unsigned>(c) < mesh->GetNumElems()) elems.Set(c);
        }
        int run = 0;
        unsigned prevClass = 0;
        // The walk follows the bit vector, not the order of the ids in the sequence. Elements of
        // classes 0, 0, 1, 2 with types A, A, A, B give 3, 1 compressed and 2, 1, 1 otherwise.
        for (int c = elems.First(); c >= 0; c = elems.Next(c)) {
            unsigned ci = 0, ii = 0;
            data.GetClassAndElemIndex(static_cast<unsigned>(c), ci, ii);
            if (run == 0) {
                run = 1;
            } else if (ci == prevClass ||
                       (compress && data.GetClass(ci)->GetElemType() == data.GetClass(prevClass)->GetElemType())) {
                ++run;
            } else {
                runs.push_back(run);
                run = 1;
            }
            // Updated after merges too, so the next element is compared with its direct
            // predecessor.
            prevClass = ci;
        }
        if (run) runs.push_back(run);
    }
    return runs;
}

// Takes the side number from the low part of the code: face code 43 gives 103 and edge code 173
// gives 101. Other kinds have no side and get a fixed value.
int mes_SeqIntObj::ItemSurfType(int code) const {
    if (m_Kind == bme_ELEMENT_FACE) return 100 + code % 8;
    if (m_Kind == bme_ELEMENT_EDGE) return 100 + code % 4;
    return 116;
}

// Packs the items into one hit per stretch of items with the same instance: instances 3, 3, 7 give
// two hits, the first with two codes. A kind without a composite type leaves the set as it was.
void mes_SeqIntObj::GetCompositeHits(gdy_CompositeHitSet& hits) const {
    const int type = bmg_CompTypeFromCType(m_Kind);
    if (type == 0) return;
    gdy_CompositeHit* hit = nullptr;
    ForEachItem([&](int, int instanceId, int code) {
        if (!hit || hit->InstanceId() != static_cast<unsigned>(instanceId)) {
            hit = new gdy_BitVecCompHit(gdy_HITREC_MESH, static_cast<gdy_CompHitType>(type),
                                        gdy_SURF_NONE, static_cast<unsigned>(instanceId));
            // The hit goes into the set before its codes are filled in, so this relies on the set
            // keeping that very object alive during the walk.
            hits.AddHit(hit);
        }
        hit->AddHit(code);
        return true;
    });
}

// Makes a separate hit for each face, because the surface type belongs to the hit and can differ
// from face to face. Sequences of other kinds add nothing.
void mes_SeqIntObj::GetFaceCompositeHits(gdy_CompositeHitSet& hits, const cow_List<int>& secondSides) const {
    if (bmg_CompTypeFromCType(m_Kind) != gdy_COMPHIT_ELEMENT_FACES) return;
    ForEachItem([&](int, int instanceId, int code) {
        const bme_Mesh* mesh = FindMesh(instanceId);
        const int* row = nullptr;
        // The sign is tested before the cast, as a negative code would turn into a huge unsigned
        // element number.
        const shp_Topology* shape = mesh && code >= 0 ? ShapeOf(*mesh, static_cast<unsigned>(code) / 8, &row) : nullptr;
        if (!shape) return true;  // no mesh, or a code outside it: no hit
        int surf = 100 + code % 8;
        // For a two-dimensional shape the side replaces the face number: side 2 when the code is
        // in secondSides, side 1 otherwise.
        if (shape->GetDimension() == 2) {
            surf = gdy_SURF_SIDE1;
            for (int k = 0; k < secondSides.Size(); ++k)
                if (secondSides[k] == code) surf = gdy_SURF_SIDE2;
        }
        auto* hit = new gdy_BitVecCompHit(gdy_HITREC_MESH, gdy_COMPHIT_ELEMENT_FACES,
                                          static_cast<gdy_SurfType>(surf), static_cast<unsigned>(instanceId));
        hit->AddHit(code);
        hits.AddHit(hit);
        return true;
    });
}

// Appends one newly allocated record per valid item. They are stored as void pointers, so whoever
// deletes them must cast back to bmg_HitRecord first.
void mes_SeqIntObj::GetHitRecords(omu_Varray<void*>& records, int surfType) const {
    ForEachItem([&](int, int instanceId, int code) {
        const bme_Mesh* mesh = FindMesh(instanceId);
        if (!mesh) return false;
        const unsigned c = static_cast<unsigned>(code);
        // The limit follows the code packing: a mesh of 10 elements takes face codes 0 to 79 and
        // edge codes 0 to 319.
        const unsigned limit = m_Kind == bme_NODE ? mesh->GetNumNodes()
                               : m_Kind == bme_ELEMENT ? mesh->GetNumElems()
                               : mesh->GetNumElems() * (m_Kind == bme_ELEMENT_FACE ? 8u : 32u);
        if (code < 0 || c >= limit) return true;  // a code outside the mesh names nothing
        bmg_HitRecord* record = nullptr;
        // Only a whole element combined with a surface type needs the encoded surface form below;
        // the rest is described by kind and code.
        if (m_Kind != bme_ELEMENT || surfType == gdy_SURF_NONE) {
            record = new bmg_HitRecord(bmg_GetMeshHitRecord(m_Kind, c, mesh, static_cast<unsigned>(instanceId)));
            record->SetSurfType(surfType);
        } else {
            const int* row = nullptr;
            const shp_Topology* shape = ShapeOf(*mesh, c, &row);
            bool flag = false;
            if (shape) {
                const int dim = shape->GetDimension();
                // Set for one-dimensional, planar and axisymmetric shapes. A two-dimensional shape
                // in 3D space sets it for surface types 100 to 103 only, so 102 does and 104 does
                // not.
                flag = dim == 1 || shape->SpaceDimension() == 2 || shape->IsAxisymmetric() ||
                       (surfType >= 100 && surfType <= 103 && dim == 2 && shape->SpaceDimension() == 3);
            }
            record = new bmg_HitRecord(bmg_GetMeshSurfHitRecord(bmg_EncodedSurface(surfType, c, flag), mesh,
                                                                static_cast<unsigned>(instanceId)));
        }
        records.append(record);
        return true;
    });
}

// Writes four integers per item from start on and returns the position after the last. With start
// 8 and three items, the third fills 16 to 19 and the result is 20. An empty sequence returns
// start and leaves space and dim alone.
int mes_SeqIntObj::PopulatePickData(omu_Varray<int>& data, int start, int& space, int& dim) const {
    const int n = omu_IdSeqIntObj::Length();
    if (n == 0) return start;
    gdy_CompositeHitSet hits;
    // These hits serve only to update space and dim; the pick data itself comes from the walk
    // below.
    GetCompositeHits(hits);
    if (const ftr_FeatureList* list = OwnerFeatureList()) mes_UpdateSpaceAndDim(hits, *list, space, dim);
    ForEachItem([&](int i, int instanceId, int code) {
        const int values[4] = {m_Kind, instanceId, code, ItemSurfType(code)};
        for (int k = 0; k < 4; ++k) {
            // Grows the array with zeros up to the slot, then overwrites, so entries already there
            // from start on are replaced.
            const int at = start + 4 * i + k;
            while (data.length() <= at) data.append(0);
            data.set(at, values[k]);
        }
        return true;
    });
    return start + 4 * n;
}
