/*
 * Turns sets of viewer picks into node hits, bounding entities, typed records, boxes, names and
 * region flags, or into larger picks. Work goes hit by hit: the instance id finds a geometric
 * model or mesh, the record kind and code choose the treatment, and ForEachEntry feeds the entity
 * indices to a lambda. The box takes its mesh part from the node conversion, and removing
 * lower-dimension entities subtracts what the bounding query returns. The two expansions at the
 * end take their feature list from the current scene and leave the output untouched when there is
 * none.
 */
#include "psl/impl/psl_HitUtils.h"

#include <cstdio>
#include <string>

#include "app/bme/bme_FEMList.h"
#include "app/bme/bme_Mesh.h"
#include "app/bmg/bmg_FEMListSetFromComposite.h"
#include "app/bmg/bmg_HitRecord.h"
#include "app/dtf/dtf_HitRecord.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/gdy/gdy_SingleCompHit.h"
#include "app/gsl/gsl_References.h"
#include "app/mem/mem_Alloc.h"
#include "app/gdy/gdy_CompositeEditor.h"
#include "app/omi/omi_BlkBitVect.h"
#include "app/ses/sesC_PickGC.h"
#include "app/uti/uti_FormatMap.h"
#include "brp/impl/brp_HitRecord.h"
#include "brp/impl/brp_RefHitRecord.h"
#include "brp/impl/brp_Utils.h"
#include "dtm/ftr/impl/dtmF_Dot.h"
#include "gcu/impl/gcu_Scene.h"
#include "gcu/impl/gcu_Utils.h"
#include "gml/impl/gml_CellGI.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_TopologyQuery.h"
#include "gml/impl/gml_VertexGI.h"
#include "gmu/impl/gmu_Dot.h"
#include "ipe/impl/ipe_HitRecord.h"
#include "mes/impl/mes_MeshAccess.h"
#include "mes/impl/mes_MeshRef.h"
#include "ref/impl/ref_Dot.h"

namespace {

// Null stands for an instance without a model, so callers test the result before using it.
const gml_GeometricModel* ModelOf(const ftr_FeatureList& list, unsigned instance) {
    return brp_ConstGetGM(&list.ConstEvaluatedRep(), instance);
}

// Takes plain ints because callers pass on codes read from other hits as well as enumerators.
// Nothing here deletes the new hit; both callers hand it to an output set.
gdy_BitVecCompHit* NewHit(int kind, int code, unsigned instance) {
    return new gdy_BitVecCompHit(static_cast<gdy_HitRecType>(kind), static_cast<gdy_CompHitType>(code), gdy_SURF_NONE,
                                 instance);
}

// A new hit of the code holding every set bit.
void AddBits(gdy_CompositeHitSet& out, int kind, int code, unsigned instance, const omi_BlkBitVect& bits) {
    // There is no test for empty bits: a vector without set bits still hands over a hit holding no
    // entities.
    gdy_BitVecCompHit* hit = NewHit(kind, code, instance);
    // First and Next give a negative index once no set bit is left, so 0 is a valid entity index
    // and must not end the loop.
    for (int i = bits.First(); i >= 0; i = bits.Next(i)) hit->AddHit(i);
    out.AddCompositeHit(hit);
}

// The entity indices of a hit in its own order.
template <class F>
void ForEachEntry(const gdy_CompositeHit& hit, F&& f) {
    // Entries for which GetEntry returns false are skipped, so f may run fewer than NumHits times.
    // It runs before this function returns, which lets callers capture their locals by reference.
    for (int k = 0; k < hit.NumHits(); ++k) {
        int index = 0;
        gsl_Point point;
        if (hit.GetEntry(k, index, point)) f(index, point);
    }
}

std::string Indexed(const char* kind, int index) {
    // The longest text built here, "Vertex[-2147483648]", needs 20 bytes with its terminator;
    // snprintf would cut a longer one instead of overrunning the buffer.
    char text[48];
    std::snprintf(text, sizeof text, "%s[%d]", kind, index);
    return text;
}

}  // namespace

// The output must be a different set from the input, since the loop rereads the input's hit count
// while the output grows.
void psl_HitSetToNodes(const gdy_CompositeHitSet& in, gdy_CompositeHitSet& out, const ftr_FeatureList& list) {
    for (int h = 0; h < in.NumCompositeHits(); ++h) {
        const gdy_CompositeHit& hit = *in.GetNthHit(h);
        if (hit.HitRecType() != gdy_HITREC_MESH) continue;
        gdy_BitVecCompHit* nodes = NewHit(gdy_HITREC_MESH, gdy_COMPHIT_NODES, hit.InstanceId());
        // Picked nodes are copied index by index without looking up the mesh, so they survive even
        // when the instance has none.
        if (hit.CompHitType() == gdy_COMPHIT_NODES) {
            ForEachEntry(hit, [&](int i, const gsl_Point&) { nodes->AddHit(i); });
        } else if (const bme_Mesh* mesh = mes_ConstGetMesh(list, static_cast<int>(hit.InstanceId()))) {
            // Two node lists are kept apart: picked only receives the node part of the hit's
            // conversion, while nodeList collects the nodes derived from elements, faces or edges
            // and is the one read afterwards.
            bme_FEMNodeList nodeList(mesh), picked(mesh);
            bme_FEMElemList elements(mesh);
            bme_FEMFaceList faces(mesh);
            bme_FEMEdgeList edges(mesh);
            bmg_FEMListSetFromComposite(hit, 1, picked, elements, faces, edges);
            switch (static_cast<int>(hit.CompHitType())) {
                case gdy_COMPHIT_ELEMENTS:
                    nodeList.SetFromElemList(elements);
                    break;
                case gdy_COMPHIT_ALL_ELEMENTS:
                    // The whole mesh is meant whatever the conversion put in the list, so every
                    // element is set before the nodes are taken.
                    elements.SetAll();
                    nodeList.SetFromElemList(elements);
                    break;
                case gdy_COMPHIT_ELEMENT_FACES:
                    nodeList.SetFromFaceList(faces);
                    break;
                case gdy_COMPHIT_ELEMENT_EDGES:
                    nodeList.SetFromEdgeList(edges);
                    break;
                default:
                    break;
            }
            // Going through a list makes a node shared by neighbouring elements count once: two
            // quadrilaterals with a common edge give 6 nodes, not 8.
            for (int i = nodeList.First(); i >= 0; i = nodeList.Next(i)) nodes->AddHit(i);
        }
        // Reached for every mesh hit, so one without a mesh, or with a code the switch does not
        // know, still adds a node hit, holding no nodes.
        out.AddCompositeHit(nodes);
    }
}

void psl_ConvertHitsetToVarray(const gdy_CompositeHitSet& in, omu_Varray<void*>& records) {
    for (int h = 0; h < in.NumCompositeHits(); ++h) {
        const gdy_CompositeHit& hit = *in.GetNthHit(h);
        const gdy_CompositeHitCTX context = hit.Context();
        // The entry's own point is dropped; the geometry and mesh records get a zero and a
        // default-built point in its place.
        ForEachEntry(hit, [&](int index, const gsl_Point&) {
            const auto i = static_cast<unsigned>(index);
            // Held as the base pointer, and stored as void* from that type. Readers must cast back
            // to gdy_HitRecord* and not straight to a derived record, as the two addresses may
            // differ.
            gdy_HitRecord* record = nullptr;
            switch (static_cast<int>(hit.HitRecType())) {
                case gdy_HITREC_GEOMETRY:
                    record = new brp_HitRecord(context, i, 0.0f, g3d_Point());
                    break;
                case gdy_HITREC_DATUM: {
                    // Codes 14 to 17 name points, axes, planes and coordinate systems.
                    const int code = static_cast<int>(hit.CompHitType());
                    // Subtracting 13 maps codes 14 to 17 onto types 1 to 4, so code 16 gives 3. A
                    // code outside that range gets type 1, the same as code 14.
                    const auto type = static_cast<dtu_DatumType>(code >= 14 && code <= 17 ? code - 13 : 1);
                    record = new dtf_HitRecord(type, i, hit.InstanceId());
                    break;
                }
                case gdy_HITREC_MESH:
                    record = new bmg_HitRecord(context, i, 0.0, g3d_Point());
                    break;
                case gdy_HITREC_IP:
                    record = new ipe_HitRecord(hit.InstanceId(), 1, i, 0.0f);
                    break;
                case gdy_HITREC_REFPOINT:
                    record = new brp_RefHitRecord(context, i, 0.0f);
                    break;
                default:
                    break;
            }
            // Appended even when null, which keeps the positions in the array in step with the
            // entities walked.
            records.append(record);
        });
    }
}

// Picked entities themselves are not copied to the output. Vertex hits add nothing, as no case
// handles them.
void psl_GetLowerDimEntities(const ftr_FeatureList& list, const gdy_CompositeHitSet& in, gdy_CompositeHitSet& out) {
    for (int h = 0; h < in.NumCompositeHits(); ++h) {
        const gdy_CompositeHit& hit = *in.GetNthHit(h);
        const gml_GeometricModel* model = ModelOf(list, hit.InstanceId());
        if (!model) continue;
        const gml_TopologyQuery query(model);
        const int kind = hit.HitRecType();
        const unsigned instance = hit.InstanceId();
        // New hits keep the record kind and instance of the hit they came from, so they can later
        // be matched against the input set.
        auto add = [&](int code, const omi_BlkBitVect& bits) { AddBits(out, kind, code, instance, bits); };
        switch (static_cast<int>(hit.CompHitType())) {
            case 8: {
                // The two arrays run in parallel: position k pairs a model component type with the
                // hit code for it. Change them together, along with the loop's 4.
                const gml_CompType kinds[] = {CELL_TYPE, FACE_TYPE, COEDGE_TYPE, VERTEX_TYPE};
                const int codes[] = {gdy_COMPHIT_CELLS, gdy_COMPHIT_FACES, gdy_COMPHIT_EDGES, gdy_COMPHIT_VERTICES};
                for (int k = 0; k < 4; ++k) {
                    // Declared inside the loop so that the ids of one kind do not carry over into
                    // the next.
                    omi_BlkBitVect bits;
                    const auto& comps = model->GetComps(kinds[k]);
                    // The bit set is the component's viewer id, not its position c in the array;
                    // null slots are passed over.
                    for (int c = 0; c < comps.length(); ++c)
                        if (comps.at(c)) bits.Set(static_cast<int>(comps.at(c)->GetGdyGCId()));
                    add(codes[k], bits);
                }
                break;
            }
            case gdy_COMPHIT_CELLS:
                // All three lower dimensions are asked of the cell directly, with no second pass
                // over its faces. A plain box cell gives 6 faces, 12 edges and 8 vertices.
                ForEachEntry(hit, [&](int cell, const gsl_Point&) {
                    omi_BlkBitVect faces, edges, vertices;
                    query.CellFaces(static_cast<unsigned>(cell), faces);
                    query.CellEdges(static_cast<unsigned>(cell), edges);
                    query.CellVertices(static_cast<unsigned>(cell), vertices);
                    add(gdy_COMPHIT_FACES, faces);
                    add(gdy_COMPHIT_EDGES, edges);
                    add(gdy_COMPHIT_VERTICES, vertices);
                });
                break;
            case gdy_COMPHIT_FACES:
                ForEachEntry(hit, [&](int face, const gsl_Point&) {
                    omi_BlkBitVect edges, vertices;
                    query.FaceEdges(static_cast<unsigned>(face), edges);
                    query.FaceVertices(static_cast<unsigned>(face), vertices);
                    add(gdy_COMPHIT_EDGES, edges);
                    add(gdy_COMPHIT_VERTICES, vertices);
                });
                break;
            case gdy_COMPHIT_EDGES:
                ForEachEntry(hit, [&](int edge, const gsl_Point&) {
                    omi_BlkBitVect vertices;
                    query.EdgeVertices(static_cast<unsigned>(edge), vertices);
                    add(gdy_COMPHIT_VERTICES, vertices);
                });
                break;
            default:
                break;
        }
    }
}

void psl_RemoveLowerDimEntities(const ftr_FeatureList& list, gdy_CompositeHitSet& set) {
    // The bounding entities go to a separate set first, because the input is still being read
    // while they are found. With a face and one of its edges picked, the edge goes and the face
    // stays; two adjacent faces both stay.
    gdy_CompositeHitSet lower;
    psl_GetLowerDimEntities(list, set, lower);
    set.SubtractCompositeHitSet(lower);
}

gsl_BBox psl_GetBBox(const gdy_CompositeHitSet& in, const ftr_FeatureList& list) {
    // Stays as default-built when no pick contributes, for example when only vertices are picked.
    gsl_BBox result;
    gdy_CompositeHitSet nodes;
    psl_HitSetToNodes(in, nodes, list);
    const ftr_EvaluatedRep& rep = list.ConstEvaluatedRep();
    for (int h = 0; h < nodes.NumCompositeHits(); ++h) {
        const gdy_CompositeHit& hit = *nodes.GetNthHit(h);
        const bme_Mesh* mesh = mes_ConstGetMesh(list, static_cast<int>(hit.InstanceId()));
        if (!mesh) continue;
        // One box per hit, in the instance's own coordinates, because the transform applied below
        // differs from instance to instance.
        gsl_BBox box;
        ForEachEntry(hit, [&](int node, const gsl_Point&) {
            float x, y, z;
            // A node the mesh has no coordinates for is left out; x, y and z are read only after
            // the call succeeds.
            if (mesh->GetNodeData().GetNodalCoord(static_cast<unsigned>(node), x, y, z)) box.Add(gsl_Point(x, y, z));
        });
        // An empty box has no extent to transform, so it is skipped and not added.
        if (!box.IsEmpty()) result.Add(box.Transform(rep.GetTransform(hit.InstanceId())));
    }
    // The second pass reads the original set, since the node conversion dropped its geometry hits.
    for (int h = 0; h < in.NumCompositeHits(); ++h) {
        const gdy_CompositeHit& hit = *in.GetNthHit(h);
        if (hit.CompHitType() == gdy_COMPHIT_VERTICES || hit.HitRecType() != gdy_HITREC_GEOMETRY) continue;
        if (!ModelOf(list, hit.InstanceId())) continue;
        const gdy_CompositeHitCTX context = hit.Context();
        gsl_BBox box;
        ForEachEntry(hit, [&](int index, const gsl_Point&) {
            const brp_HitRecord record(context, static_cast<unsigned>(index), 0.0f, g3d_Point());
            // An index that no longer resolves to a component adds nothing to the box.
            if (const gml_GeometricComponent* gc = brp_GetGC(rep, record)) box.Add(gc->GetBBox());
        });
        if (!box.IsEmpty()) result.Add(box.Transform(rep.GetTransform(hit.InstanceId())));
    }
    return result;
}

cow_String psl_GetFullPointName(const ftr_FeatureList& list, gsl_Dot& point, const ftr_PrimaryObject* primary) {
    // Must come first: the vertex, label and coordinates read below belong to the regenerated
    // reference, which is also why the point is not const.
    if (!point.Regenerate(&list)) return cow_String("XXXXXX");
    const int method = point.GetMethod();
    // These three methods have two effects below: a gmu_Dot is named by coordinates even if it has
    // a vertex, and the instance name is not put in front.
    const bool onEdgeOrRule = method == 7 || method == 8 || method == 9;
    std::string name;
    const std::uint32_t type = point.DynTypeId();
    if (type == dtmF_Dot::TypeId() || type == ref_Dot::TypeId()) {
        name = ftr_Accessor<ftr_Feature>::GetName(list, point.GetEntityId());
    } else if (type == mes_Dot::TypeId()) {
        name = Indexed("Node", point.GetNodeLabel());
    } else if (type == gmu_Dot::TypeId() && !onEdgeOrRule && static_cast<gmu_Dot&>(point).GetVertex()) {
        // The component index starts at 1 and the displayed one at 0, so index 5 reads
        // "Vertex[4]".
        name = Indexed("Vertex", static_cast<gmu_Dot&>(point).GetVertex()->GetGCIndex() - 1);
    } else {
        // The fallback for all that has no better name, including a gmu_Dot without a vertex. The
        // text has the form "(x,y,z)" without blanks, its digits set by the "geometryFormat"
        // entry.
        const uti_NumFormat& format = uti_FormatMap::Get("geometryFormat");
        const gsl_Point& p = point.GetPoint();
        name.append("(").append(format.FormatDigits(p.X())).append(",").append(format.FormatDigits(p.Y()));
        name.append(",").append(format.FormatDigits(p.Z())).append(")");
    }
    if (primary && primary->Kind() == 128 && !onEdgeOrRule) {
        const std::string instance = ftr_Accessor<ftr_Feature>::GetName(list, point.GetInstanceId());
        // The test keeps a nameless instance from leaving a leading blank. An instance called
        // "Bolt-1" gives "Bolt-1 Vertex[4]".
        if (!instance.empty()) name.insert(0, instance + ' ');
    }
    return cow_String(name.c_str());
}

void psl_UnderlyingRegionTypesFromHits(const ftr_FeatureList& list, const gdy_CompositeHitSet& in, bool& solid,
                                       bool& shell, bool& wire, bool& refPoint, bool& undecided) {
    solid = shell = wire = refPoint = undecided = false;
    const ftr_EvaluatedRep& rep = list.ConstEvaluatedRep();
    // The three tests are independent and the flags only ever go up, so one coedge can set several
    // and a vertex gathers the kinds of all its coedges.
    auto coedgeKind = [&](const gml_CoedgeGI& c, bool& s, bool& sh, bool& w) {
        const bool isWire = c.IsWire(), isShell = c.IsShell(), isSolid = c.IsPureSolid(true);
        w = w || isWire;
        sh = sh || isShell;
        s = s || isSolid;
        if (!isWire && !isShell && !isSolid) undecided = true;
    };
    // The undecided flag is checked between hits only. The remaining entries of the hit that
    // raised it are still examined and can set further flags, so the others may be partial once it
    // is true.
    for (int h = 0; h < in.NumCompositeHits() && !undecided; ++h) {
        const gdy_CompositeHit& hit = *in.GetNthHit(h);
        // Mesh, datum and other hits match neither branch and leave the flags as they are.
        if (hit.HitRecType() == gdy_HITREC_REFPOINT) {
            refPoint = true;
        } else if (hit.HitRecType() == gdy_HITREC_GEOMETRY) {
            const gdy_CompositeHitCTX context = hit.Context();
            ForEachEntry(hit, [&](int index, const gsl_Point&) {
                const brp_HitRecord record(context, static_cast<unsigned>(index), 0.0f, g3d_Point());
                const gml_GeometricComponent* gc = brp_GetGC(rep, record);
                if (!gc) return;
                bool s = false, sh = false, w = false;
                switch (gc->CompType()) {
                    case VERTEX_TYPE: {
                        // A vertex with no coedges sets no flag at all, not even undecided, unlike
                        // a cell without faces.
                        int n = 0;
                        const gml_CoedgeGI** coedges = static_cast<const gml_VertexGI*>(gc)->Coedges(n);
                        for (int k = 0; k < n; ++k)
                            if (coedges[k]) coedgeKind(*coedges[k], s, sh, w);
                        // The array belongs to this function and goes back through mem_Free; the
                        // coedges it points to stay with the model.
                        mem_Free(coedges);
                        break;
                    }
                    case COEDGE_TYPE:
                        coedgeKind(*static_cast<const gml_CoedgeGI*>(gc), s, sh, w);
                        break;
                    // A face is shell or solid, never both and never undecided: without a shell
                    // owner it counts as solid. The conditional picks which flag is assigned.
                    case FACE_TYPE:
                        (static_cast<const gml_FaceGI*>(gc)->HasShellOwner() ? sh : s) = true;
                        break;
                    case CELL_TYPE: {
                        int n = 0;
                        // Each face is judged by itself, so a cell with both sorts of face reports
                        // shell and solid together.
                        const gml_FaceGI** faces = gml_GetCellFaces(static_cast<const gml_CellGI*>(gc), n);
                        for (int k = 0; k < n; ++k)
                            if (faces[k]) (faces[k]->HasShellOwner() ? sh : s) = true;
                        if (n == 0) undecided = true;
                        mem_Free(faces);
                        break;
                    }
                    default:
                        break;
                }
                // The locals hold one entity's result and are merged with "or", so a later entity
                // cannot clear what an earlier one found.
                solid = solid || s;
                shell = shell || sh;
                wire = wire || w;
            });
        }
    }
}

int psl_ExpandSetPick(const gdy_CompositeHitSet& in, gdy_CompositeHitSet& out) {
    if (in.NumCompositeHits() == 0) return 0;
    const gcu_Scene* scene = gcu_GetCurrentScene(true);
    const ftr_PrimaryObject* primary = scene ? scene->GetPrimaryObject() : nullptr;
    const ftr_FeatureList* list = primary ? primary->ConstGetFeatureList() : nullptr;
    // A non-null list implies a non-null scene and primary object, so scene is used below without
    // another test.
    if (list) {
        for (int h = 0; h < in.NumCompositeHits(); ++h) {
            const gdy_CompositeHit& hit = *in.GetNthHit(h);
            if (hit.HitRecType() != gdy_HITREC_GEOMETRY) continue;
            if (const gml_GeometricModel* model = ModelOf(*list, hit.InstanceId()))
                brp_HitsByReinforcementName(*model, hit, scene->GetDisplayRepresentation(), out);
        }
    }
    // Counts what came in, not what was expanded: three mesh hits return 3 with nothing added to
    // the output.
    return in.NumCompositeHits();
}

void psl_PropagateHitsByAngle(double angle, const gdy_SingleCompHit& hit, int compHitCode, gdy_CompositeHitSet& out,
                              const sesC_PickGC& context) {
    const gcu_Scene* scene = gcu_GetCurrentScene(true);
    const ftr_PrimaryObject* primary = scene ? scene->GetPrimaryObject() : nullptr;
    const ftr_FeatureList* list = primary ? primary->ConstGetFeatureList() : nullptr;
    if (!list) return;
    // The seed's own code is tested here, not compHitCode, which is passed on separately as the
    // kind to grow over.
    if (hit.CompHitType() != gdy_COMPHIT_FACES && hit.CompHitType() != gdy_COMPHIT_EDGES) return;
    const gml_GeometricModel* model = ModelOf(*list, hit.InstanceId());
    if (!model) return;
    // The growth stays on the entities the display group shows of the kind; without a group
    // every entity is shown and the list stays empty, which does not restrict it.
    omu_Varray<cax_ENTITY> shown;
    // The cast gives null if the scene's editor is of another type.
    const auto* editor = dynamic_cast<const gdy_CompositeEditor*>(scene->GetEditor("brp_DisplayEditor"));
    if (const std::vector<int>* ids = psl_DisplayedEntitiesOfKind(editor, hit.InstanceId(), compHitCode)) {
        // The ids pass through a bit vector because brp_GetAcisEntities takes them in that form.
        omi_BlkBitVect bits;
        for (int id : *ids) bits.Set(id);
        brp_GetAcisEntities(&bits, compHitCode, *model, shown);
    }
    // Both start as true, then the pick context fills them in. Mind the order: GetPickThruFlags
    // takes exterior first, while the growth call takes interior first, and as both are bool the
    // compiler would not notice a swap.
    bool exterior = true, interior = true;
    context.GetPickThruFlags(exterior, interior);
    brp_propagateHitsByAngle(*model, angle, hit, interior, exterior, context.GetFilters().reinforcementsOnly,
                             scene->GetDisplayRepresentation(), compHitCode, out, shown);
}
