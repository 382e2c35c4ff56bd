/*
 * Turns picks and command arguments into point, line and plane references, and answers questions
 * about picked geometry and mesh. The makers that take a hit record test its class, then its type,
 * and then look the entity up through the feature list or the display representation; null means
 * that no reference could be made. The argument form of psl_CreateGslDot asks FindObject for one
 * object kind after another and ends with typed coordinates. The remaining functions copy and
 * delete record arrays, count edges in a plane, find the node behind a point and collect
 * neighbouring faces.
 */
#include "psl/impl/psl_Utils.h"

#include "app/atr/atr_Translate.h"
#include "app/bme/bme_FEMList.h"
#include "app/bmg/bmg_FEMListSetFromComposite.h"
#include "app/bmg/bmg_HitRecord.h"
#include "app/dtf/dtf_HitRecord.h"
#include "app/dtu/dtu_DatumCsys.h"
#include "app/dtu/dtu_DatumPlane.h"
#include "app/dtu/dtu_DatumPoint.h"
#include "app/dtu/dtu_GetDatum.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/gsl/gsl_References.h"
#include "app/nex/nex_TextException.h"
#include "app/omu/omu_Arguments.h"
#include "app/omu/omu_InterfaceObj.h"
#include "app/omu/omu_PrimValues.h"
#include "app/omu/omu_ValueErrorException.h"
#include "brp/impl/brp_HitRecord.h"
#include "brp/impl/brp_RefHitRecord.h"
#include "brp/impl/brp_RefPtIntObj.h"
#include "brp/impl/brp_Utils.h"
#include "brp/impl/brp_VertexInterfaceObj.h"
#include "dtm/ftr/impl/dtmF_Dot.h"
#include "dtm/ftr/impl/dtmF_Plane.h"
#include "dtm/ftr/impl/dtmF_StLine.h"
#include "gcu/impl/gcu_Utils.h"
#include "app/omi/omi_BlkBitVect.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"
#include "gmu/impl/gmu_Dot.h"
#include "gmu/impl/gmu_Plane.h"
#include "gmu/impl/gmu_StLine.h"
#include "ipe/impl/ipe_HitRecord.h"
#include "mes/impl/mes_ItemIntObj.h"
#include "mes/impl/mes_MeshAccess.h"
#include "mes/impl/mes_MeshRef.h"
#include "msh/impl/msh_DiscreteVertex.h"
#include "msh/impl/msh_Mesh.h"
#include "ref/impl/ref_Dot.h"

// The set is not in the initializer list, so it starts default-constructed and receives the other
// record's hits in the body.
psl_HitSetRecord::psl_HitSetRecord(const psl_HitSetRecord& other) : gdy_HitRecord(other) {
    m_Set.AddCompositeHitSet(other.m_Set);
}

psl_HitSetRecord::~psl_HitSetRecord() = default;

namespace {

// The mesh of an instance and its placement; null when the list has no mesh for it.
const bme_Mesh* MeshOf(const ftr_FeatureList& list, unsigned instance, gsl_Matrix& transform) {
    // On this early return the caller's matrix keeps the value it had, so the transform may be
    // used only after a non-null result.
    if (!list.MeshExists(instance)) return nullptr;
    transform = list.ConstEvaluatedRep().GetTransform(instance);
    return mes_ConstGetMesh(list, static_cast<int>(instance));
}

// The argument as an interface object of the type: the keyword's value, or with an empty
// keyword the next positional argument; null when absent or of another kind. Positional
// reading starts again afterwards, ready for the next kind.
const omu_InterfaceObj* FindObject(omu_Arguments& args, const cow_String& keyword, const char* typeName) {
    if (!keyword.IsEmpty()) {
        const auto* found = dynamic_cast<const omu_InterfaceObj*>(args.FindKeyword(keyword.c_str()));
        // The cast accepts an interface object of whatever kind, so IsA must still confirm the
        // requested type.
        return found && found->IsA(typeName) ? found : nullptr;
    }
    const omu_InterfaceObj* found = nullptr;
    // A value error from the reader counts as no match instead of ending the command, so the
    // caller can go on to ask for another kind.
    try {
        args.Begin();
        args.Optional();
        omu_InterfaceObj* object = nullptr;
        if (args.Get("", typeName, object)) found = object;
    } catch (const omu_ValueErrorException&) {
        found = nullptr;
    }
    args.Alternative();
    return found;
}

// Three coordinates given as a tuple; null when there is none. Refused coordinates throw.
gsl_Dot* CoordinateDot(omu_Arguments& args, const cow_String& keyword) {
    double x = 0, y = 0, z = 0;
    if (!gcu_ReadCoordinates(args, keyword, x, y, z)) return nullptr;
    // The limit (and the refusal of NaN and infinities) is the one every reader of typed
    // coordinates shares.
    if (!gcu_CoordinateInRange(x) || !gcu_CoordinateInRange(y) || !gcu_CoordinateInRange(z))
        nex_TextException(atr_translate("Coordinates out of range.")).Throw("psl/impl/psl_Utils", psl_kCoordinateRangeLine);
    auto* dot = new gsl_Dot();
    dot->SetPoint(gsl_Point(x, y, z));
    return dot;
}

// The interesting point an interesting-point record names, in its instance's model.
const gml_Interesting_point* InterestingPointOf(const ftr_FeatureList& list, const ipe_HitRecord& hit) {
    // An instance without a geometric model gives null, which the caller treats as no point.
    const gml_GeometricModel* model = brp_ConstGetGM(&list.ConstEvaluatedRep(), hit.InstanceId());
    return model ? model->FindInterestingPoint(static_cast<int>(hit.Number())) : nullptr;
}

}  // namespace

// The record's class picks the branch and a match is final: a geometry hit that is not a vertex
// returns null without a look at the later branches. The display representation serves only the
// geometry and datum branches; the mesh, interesting point and reference point branches work from
// the list and its evaluated representation.
gsl_Dot* psl_CreateGslDot(const ftr_FeatureList* list, const gdy_DisplayRep* rep, const gdy_HitRecord* hit) {
    if (!hit || !list) return nullptr;
    if (const auto* geom = dynamic_cast<const brp_HitRecord*>(hit)) {
        if (geom->Type() != brp_HitRecord::VERTEX) return nullptr;
        const gml_VertexIGC vertex = brp_GetVertex(rep, geom);
        // A vertex that cannot be found shows as an empty component, and no dot may be built on
        // it.
        return vertex.Component() ? new gmu_Dot(vertex, *list) : nullptr;
    }
    if (const auto* datum = dynamic_cast<const dtf_HitRecord*>(hit)) {
        // dtu_GetDatum needs a representation by reference, so a null one has to be caught before
        // the call.
        const dtu_Datum* d = rep ? dtu_GetDatum(*datum, *rep) : nullptr;
        if (!d) return nullptr;
        // The type is read from the datum that was found, and it decides which static_cast is
        // valid. An axis or a plane has no dot here and ends in null.
        if (d->Type() == dtu_DATUM_POINT)
            return new dtmF_Dot(static_cast<const dtu_DatumPoint&>(*d), datum->GetInstanceId());
        if (d->Type() == dtu_DATUM_CSYS)
            return new dtmF_Dot(static_cast<const dtu_DatumCsys&>(*d), datum->GetInstanceId());
        return nullptr;
    }
    if (const auto* mesh = dynamic_cast<const bmg_HitRecord*>(hit)) {
        // Mesh records are told apart by number: 1000 gives a dot here, 1001 a line in
        // psl_CreateGslLine and 1002 a plane in psl_CreateGslPlane.
        if (mesh->Type() != 1000) return nullptr;
        gsl_Matrix transform;
        const bme_Mesh* m = MeshOf(*list, mesh->InstanceId(), transform);
        return m ? new mes_Dot(*mesh, *m, transform, true) : nullptr;
    }
    if (const auto* ip = dynamic_cast<const ipe_HitRecord*>(hit)) {
        const gml_Interesting_point* point = InterestingPointOf(*list, *ip);
        return point ? new gmu_Dot(point, ip->InstanceId(), *list) : nullptr;
    }
    if (const auto* refPoint = dynamic_cast<const brp_RefHitRecord*>(hit))
        return new ref_Dot(*refPoint, &list->ConstEvaluatedRep());
    return nullptr;
}

// Follows the pattern of the dot version for geometry edges, datum axes, datum coordinate systems
// and mesh records. Interesting points and reference points match no branch and end in null.
gsl_StLine* psl_CreateGslLine(const ftr_FeatureList* list, const gdy_DisplayRep* rep, const gdy_HitRecord* hit) {
    if (!hit || !list) return nullptr;
    if (const auto* geom = dynamic_cast<const brp_HitRecord*>(hit)) {
        if (geom->Type() != brp_HitRecord::EDGE) return nullptr;
        const gml_CoedgeIGC coedge = brp_GetCoedge(rep, geom);
        return coedge.Component() ? new gmu_StLine(coedge, *list, false) : nullptr;
    }
    if (const auto* datum = dynamic_cast<const dtf_HitRecord*>(hit)) {
        // The type comes from the record itself and the datum is not looked up, so this branch
        // works without a display representation.
        const dtu_DatumType type = datum->GetDatumType();
        return type == dtu_DATUM_AXIS || type == dtu_DATUM_CSYS ? new dtmF_StLine(*list, *datum, false) : nullptr;
    }
    if (const auto* mesh = dynamic_cast<const bmg_HitRecord*>(hit)) {
        if (mesh->Type() != 1001) return nullptr;
        gsl_Matrix transform;
        const bme_Mesh* m = MeshOf(*list, mesh->InstanceId(), transform);
        return m ? new mes_StLine(*mesh, *m, transform, false) : nullptr;
    }
    return nullptr;
}

// The flag a is handed to whichever plane is built, while b reaches only the plane of a geometry
// face.
gsl_Plane* psl_CreateGslPlane(const ftr_FeatureList* list, const gdy_DisplayRep* rep, const gdy_HitRecord* hit,
                              bool a, bool b) {
    if (!hit || !list) return nullptr;
    if (const auto* geom = dynamic_cast<const brp_HitRecord*>(hit)) {
        if (geom->Type() != brp_HitRecord::FACE) return nullptr;
        const gml_FaceIGC face = brp_GetFace(rep, geom);
        return face.Component() ? new gmu_Plane(face, *list, a, b) : nullptr;
    }
    if (const auto* datum = dynamic_cast<const dtf_HitRecord*>(hit)) {
        if (datum->GetDatumType() != dtu_DATUM_PLANE || !rep) return nullptr;
        const dtu_Datum* d = dtu_GetDatum(*datum, *rep);
        // The record's own type was tested before the lookup; the found datum is tested again
        // because the static_cast below depends on it.
        if (!d || d->Type() != dtu_DATUM_PLANE) return nullptr;
        return new dtmF_Plane(static_cast<const dtu_DatumPlane&>(*d), list, datum->GetInstanceId(), a);
    }
    if (const auto* mesh = dynamic_cast<const bmg_HitRecord*>(hit)) {
        if (mesh->Type() != 1002) return nullptr;
        gsl_Matrix transform;
        const bme_Mesh* m = MeshOf(*list, mesh->InstanceId(), transform);
        return m ? new mes_Plane(*mesh, *m, transform, a) : nullptr;
    }
    return nullptr;
}

// Tries a vertex, a mesh node, a reference point and then plain coordinates. The first object that
// matches settles the result even if it cannot be resolved: a vertex that is not in the model
// returns null and does not fall through to the coordinates.
gsl_Dot* psl_CreateGslDot(const ftr_PrimaryObject* primary, omu_Arguments& args, const cow_String& keyword) {
    if (!primary) return nullptr;
    const ftr_FeatureList* list = primary->ConstGetFeatureList();
    if (!list) return nullptr;
    const ftr_EvaluatedRep& rep = list->ConstEvaluatedRep();
    if (const auto* vertex = dynamic_cast<const brp_VertexInterfaceObj*>(
            FindObject(args, keyword, brp_VertexInterfaceObj::TypeName()))) {
        const brp_HitRecord hit = vertex->Hit();
        const gml_VertexGI* gi = brp_GetVertexGI(&rep, hit);
        return gi ? new gmu_Dot(gml_VertexIGC(hit.InstanceId(), gi), *list) : nullptr;
    }
    if (const auto* node = dynamic_cast<const mes_ItemIntObj*>(FindObject(args, keyword, "MeshNode"))) {
        gsl_Matrix transform;
        const bme_Mesh* mesh = MeshOf(*list, node->InstanceId(), transform);
        return mesh ? new mes_Dot(node->Record(), *mesh, transform, true) : nullptr;
    }
    if (const auto* refPoint =
            dynamic_cast<const brp_RefPtIntObj*>(FindObject(args, keyword, brp_RefPtIntObj::TypeName())))
        return new ref_Dot(refPoint->Hit(), &rep);
    return CoordinateDot(args, keyword);
}

// Counts coedges whose two end vertices lie on the plane. What runs between the ends is not
// tested, so a curved edge that leaves the plane and returns to it counts too. Counting stops once
// the threshold is passed: with a threshold of 100 the largest result is 101, with exceeded set.
int psl_GetApproxNumberOfCoplanarEdges(const ftr_EvaluatedRep& rep, const gsl_Plane& plane, int threshold,
                                       bool& exceeded, int featureLimit) {
    exceeded = false;
    const std::vector<unsigned>& ids = rep.GetIds();
    int count = 0;
    for (unsigned id : ids) {
        const gml_GeometricModel* model = brp_ConstGetGM(&rep, id);
        if (!model) continue;
        const int coedges = model->GetComps(COEDGE_TYPE).length();
        // A single instance cannot contribute more than its number of coedges, so 40 coedges
        // against a threshold of 50 settle the question at once. The 0 returned is then a shortcut
        // and not a real count. With several instances the test is off, because small models may
        // add up to more than the threshold.
        if (ids.size() == 1 && coedges < threshold) return 0;
        const gsl_Matrix transform = rep.GetTransform(id);
        for (int c = 1; c <= coedges; ++c) {
            const gml_CoedgeGI* coedge = model->GetCoedge(c);
            if (!coedge) continue;
            const gml_VertexGI* start = coedge->StartVertex();
            const gml_VertexGI* end = coedge->EndVertex();
            if (!start || !end) continue;
            // A limit of -1 turns this filter off. Otherwise the coedge and both its vertices need
            // an id below the limit: with a limit of 5, an id of 4 passes and an id of 5 drops the
            // edge.
            if (featureLimit != -1 &&
                (coedge->GetModOpId(true) >= featureLimit || start->GetModOpId(true) >= featureLimit ||
                 end->GetModOpId(true) >= featureLimit))
                continue;
            // Both coedges of an edge between solid faces would count it twice.
            if (coedge->IsSolid() && !coedge->IncreasingParameter()) continue;
            gsl_Point a, b;
            start->GetCoords(a);
            end->GetCoords(b);
            // The ends are moved by the instance's transform before they meet the plane, so the
            // plane has to be given in placed coordinates. An end lies on the plane when it
            // coincides with its own projection onto it.
            a = transform.Transform(a);
            b = transform.Transform(b);
            if (a.IsOn(a.ProjectOnPlane(plane.PointOn(), plane.Normal())) &&
                b.IsOn(b.ProjectOnPlane(plane.PointOn(), plane.Normal()))) {
                if (++count > threshold) {
                    exceeded = true;
                    return count;
                }
            }
        }
    }
    // Passing the threshold already returned from inside the loop, so this gives true only for a
    // negative threshold, where even a count of 0 is above it.
    exceeded = count > threshold;
    return count;
}

// Handles points made from a model vertex or from a mesh node, and answers false for other kinds.
// The instance is written in either case, the node only when the result is true.
bool psl_GetNode(const ftr_FeatureList& list, const gsl_Dot& point, int& instance, int& node, bool label) {
    instance = static_cast<int>(point.GetInstanceId());
    const bme_Mesh* mesh = mes_ConstGetMesh(list, instance);
    if (point.GetMethod() == gsl_DOT_MODEL_VERTEX) {
        const auto* vertexDot = dynamic_cast<const gmu_Dot*>(&point);
        // Casting a null mesh gives null, so an instance without a mesh is also turned away by the
        // test below.
        const auto* partMesh = dynamic_cast<const msh_Mesh*>(mesh);
        if (!vertexDot || !partMesh || !vertexDot->GetVertex()) return false;
        const auto* discrete =
            dynamic_cast<const msh_DiscreteVertex*>(partMesh->GetDiscreteEntity(vertexDot->GetVertex(), true));
        if (!discrete) return false;
        node = static_cast<int>(discrete->NodeIndex());
        return true;
    }
    if (point.GetMethod() == gsl_DOT_MESH_NODE && mesh) {
        // The point holds the node's index; a label has to be looked up in the mesh's node data.
        node = label ? mesh->GetNodeData().NodeLabelFromIndex(point.GetEntityId())
                     : static_cast<int>(point.GetEntityId());
        return true;
    }
    return false;
}

// Keeps geometry, reference point, datum and hit set records, and drops null, mesh and interesting
// point records, so the result may be shorter than the source. Copies are appended to what the
// target already holds, and psl_DeleteHitRecords can release them.
void psl_CopyRegionHitRecords(const omu_Varray<void*>& from, omu_Varray<void*>& to) {
    for (int i = 0; i < from.length(); ++i) {
        // The array holds untyped pointers and this cast checks nothing, so each entry must have
        // been stored as a gdy_HitRecord pointer.
        const auto* record = static_cast<const gdy_HitRecord*>(from.at(i));
        if (!record || dynamic_cast<const bmg_HitRecord*>(record) || dynamic_cast<const ipe_HitRecord*>(record))
            continue;
        if (dynamic_cast<const brp_HitRecord*>(record) || dynamic_cast<const brp_RefHitRecord*>(record) ||
            dynamic_cast<const dtf_HitRecord*>(record) || dynamic_cast<const psl_HitSetRecord*>(record))
            to.append(record->CopyRecord());
    }
}

// Null entries do no harm to delete, but a record must not appear twice or be owned elsewhere.
// Clearing the array afterwards leaves no pointers to deleted records behind.
void psl_DeleteHitRecords(omu_Varray<void*>& records) {
    for (int i = 0; i < records.length(); ++i) delete static_cast<gdy_HitRecord*>(records.at(i));
    records.clear();
}

// Adds to the neighbours without clearing them first. Geometry face hits are followed through the
// model and element face hits through the mesh; hits of other kinds add nothing.
void psl_FindNeighboringFaces(const ftr_FeatureList& list, const gdy_CompositeHitSet& picks,
                              gdy_CompositeHitSet& neighbours) {
    const ftr_EvaluatedRep& rep = list.ConstEvaluatedRep();
    for (int h = 0; h < picks.NumCompositeHits(); ++h) {
        const gdy_CompositeHit& hit = *picks.GetNthHit(h);
        if (hit.IsEmpty()) continue;
        const gdy_CompositeHitCTX context = hit.Context();
        if (hit.HitRecType() == gdy_HITREC_GEOMETRY && hit.CompHitType() == gdy_COMPHIT_FACES) {
            for (int k = 0; k < hit.NumHits(); ++k) {
                int index = 0;
                gsl_Point point;
                if (!hit.GetEntry(k, index, point)) continue;
                // The lookup works on a hit record, so one is rebuilt from the hit's context and
                // the entry's index, with depth and point narrowed to single precision.
                const brp_HitRecord record(context, static_cast<unsigned>(index), static_cast<float>(hit.Depth()),
                                           g3d_Point(static_cast<float>(point.X()), static_cast<float>(point.Y()),
                                                     static_cast<float>(point.Z())));
                const auto* face = dynamic_cast<const gml_FaceGI*>(brp_GetGC(rep, record));
                if (!face) continue;
                // The vector is new for each picked face, so one face's neighbours do not carry
                // over into the next face's hit.
                omi_BlkBitVect connected;
                gml_GetConnectedFaces(face, true, true, 0.02, connected);
                neighbours.AddBitVecHit(context, connected);
            }
        } else if (hit.HitRecType() == gdy_HITREC_MESH && hit.CompHitType() == gdy_COMPHIT_ELEMENT_FACES) {
            const bme_Mesh* mesh = list.MeshExists(hit.InstanceId())
                                       ? mes_ConstGetMesh(list, static_cast<int>(hit.InstanceId()))
                                       : nullptr;
            if (!mesh) continue;
            bme_FEMNodeList pickedNodes(mesh), nodes(mesh);
            bme_FEMElemList elements(mesh);
            bme_FEMFaceList picked(mesh), around(mesh);
            bme_FEMEdgeList edges(mesh);
            bmg_FEMListSetFromComposite(hit, 1, pickedNodes, elements, picked, edges);
            // The search widens through the nodes: the picked faces give their nodes, the nodes
            // give the faces around them, and subtracting the picked faces leaves the neighbours.
            nodes.SetFromFaceList(picked);
            around.SetFromNodeList(nodes);
            around -= picked;
            for (int f = around.First(); f >= 0; f = around.Next(f)) {
                // The surface type depends on the face number's remainder by 8, so face 19 gets
                // 100 + 3 = 103. It is fixed when the hit is constructed, which is why each face
                // gets a hit of its own.
                auto* face = new gdy_BitVecCompHit(gdy_HITREC_MESH, gdy_COMPHIT_ELEMENT_FACES,
                                                   static_cast<gdy_SurfType>(100 + f % 8), hit.InstanceId());
                face->AddHit(f);
                // Nothing here deletes the hit after this call; the set is left holding it.
                neighbours.AddCompositeHit(face);
            }
        }
    }
}
