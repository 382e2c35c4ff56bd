// Searches of the geometry sequences: "findAt", "getSequenceFromMask", "getClosest" and the
// member "pointsOn" (brp_GeomSeqIntObj.cpp). Points a script gives are in the owner's frame and
// are taken into the part's frame by the inverse of the instance placement; points given back
// are mapped out again.
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/cmdC/cmdC_WIP.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/gdy/gdy_CommandSequence.h"
#include "app/gsl/gsl_BBox.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/gsl/gsl_OctreeBBox.h"
#include "app/gsl/gsl_Vector.h"
#include "app/omi/omi_BlkBitVect.h"
#include "app/omu/omu_Arguments.h"
#include "app/omu/omu_PrimDictionary.h"
#include "app/omu/omu_PrimValues.h"
#include "app/omu/omu_ValueErrorException.h"
#include "brp/impl/brp_GeomSeqIntObj.h"
#include "brp/impl/brp_Utils.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VirtualCompIntegrator.h"

namespace {

void Report(const char* text) { cmdC_WIP::Get().Error(atr_String(text), 0); }

// Three numbers of a tuple; false when it is not one.
bool ThreeNumbers(const omu_Primitive* value, double xyz[3]) {
    // The cast also yields null for a null value, so an absent argument is refused here without a
    // test of its own.
    const auto* t = dynamic_cast<const omu_PrimTuple*>(value);
    if (!t || t->Size() != 3) return false;
    t->Begin();
    return t->Get(xyz[0]) && t->Get(xyz[1]) && t->Get(xyz[2]) && t->End();
}

// One requested point in the owner's frame, with the text it contributes to the "findAt" call. A
// zero normal stands for none given.
struct PointSpec {
    gsl_Point point;
    gsl_Vector normal{0, 0, 0};
    std::string text;
};

// One requested point from its coordinates and optional normal; false when either is no tuple of
// three numbers.
bool ReadSpec(const omu_Primitive* coordinates, const omu_Primitive* normal, PointSpec& spec) {
    double c[3], n[3];
    if (!ThreeNumbers(coordinates, c)) return false;
    spec.point = gsl_Point(c[0], c[1], c[2]);
    // With coordinate text C the result is "(C,)", and with a normal N "(C,N,)". The trailing
    // comma keeps a lone entry a tuple when the script is read again.
    spec.text = "(" + std::string(coordinates->AsString().CStr()) + ",";
    if (normal) {
        if (!ThreeNumbers(normal, n)) return false;
        spec.normal = gsl_Vector(n[0], n[1], n[2]);
        spec.text += std::string(normal->AsString().CStr()) + ",";
    }
    spec.text += ")";
    return true;
}

// Prints through a script tuple, so a warning shows the point in the same notation a script uses.
std::string PointText(const gsl_Point& p) {
    omu_PrimTuple t(3);
    t.Set(0, new omu_PrimFloat(p.X()));
    t.Set(1, new omu_PrimFloat(p.Y()));
    t.Set(2, new omu_PrimFloat(p.Z()));
    return t.AsString().CStr();
}

}  // namespace

// Collects what "findAt" searches. Edges are searched as coedges, so a place in this list is not
// the edge's index; FindAt takes the number from the hit record instead. An ignored sequence
// without an integrator gets no candidates.
void brp_GeomSeqIntObj::Candidates(const gml_GeometricModel& model, omu_ObjVarray<gml_GeometricComponent>& out) const {
    gml_VirtualCompIntegrator* integrator = model.GetVirtualCompIntegrator();
    switch (m_Kind) {
        case brp_HitRecord::FACE: model.GetGMComps(FACE_TYPE, out); break;
        case brp_HitRecord::CELL: model.GetGMComps(CELL_TYPE, out); break;
        case brp_HitRecord::VERTEX:
            if (!m_Ignored) model.GetGMComps(VERTEX_TYPE, out);
            else if (integrator)
                for (gml_GeometricComponent* c : integrator->SoftVertices()) out.append(c);
            break;
        case brp_HitRecord::EDGE:
            if (!m_Ignored) model.GetGMComps(COEDGE_TYPE, out);
            else if (integrator)
                for (gml_GeometricComponent* c : integrator->SoftCoedges()) out.append(c);
            break;
        default: break;
    }
}

// Tries the single form first and falls back to the list form when that does not read as a point.
// The single form returns an element or None, the list form a sequence. Arguments are read in full
// before the model is looked at, so a bad argument raises its error even on an empty sequence.
omu_Primitive* brp_GeomSeqIntObj::FindAt(omu_Arguments& args) const {
    // Looked up ahead of the parsing, since both forms accept it. Warnings stay on unless the
    // value is an integer 0; the flag variables read later are not consulted.
    const omu_Primitive* warnValue = args.FindKeyword("printWarning");
    const bool printWarning = !warnValue || !dynamic_cast<const omu_PrimInt*>(warnValue) ||
                              static_cast<const omu_PrimInt*>(warnValue)->Value() != 0;
    // Single form: coordinates and an optional normal. List form: every positional argument a
    // tuple (coordinates[, normal]).
    std::vector<PointSpec> specs;
    bool single = false;
    std::string listText;
    {
        args.Begin("findAt");
        const omu_PrimTuple* coordinates = nullptr;
        const omu_PrimTuple* normal = nullptr;
        bool flag = true;
        bool read = false;
        try {
            args.Get("coordinates", coordinates);
            args.Optional();
            args.Get("normal", normal);
            args.Get("printWarning", flag);
            args.End();
            read = true;
        } catch (const omu_ValueErrorException&) {
            read = false;
        }
        PointSpec spec;
        // A successful read is not enough: the tuple of a list item also passes as "coordinates",
        // and only ReadSpec finds that it is not three numbers. In that case the list form gets
        // its turn.
        if (read && ReadSpec(coordinates, normal, spec)) {
            single = true;
            specs.push_back(spec);
        }
    }
    if (!single) {
        args.Alternative();
        const std::size_t n = args.PositionalCount();
        if (n == 0) {
            // Nothing positional: the keywords read as the single form, for the reader to report.
            double x = 0;
            args.Get("coordinates", x);
            args.End();
            return new omu_PrimNone;
        }
        listText = "(";
        for (std::size_t i = 0; i < n; ++i) {
            const omu_PrimTuple* item = nullptr;
            const std::string name = "point" + std::to_string(i + 1);
            args.Get(name.c_str(), item);
            PointSpec spec;
            if (!item || item->Size() < 1 || item->Size() > 2 || !ReadSpec(item->Get(0), item->Get(1), spec))
                throw omu_ValueErrorException(
                    atr_String(("findAt: " + name + " should be a tuple of coordinates and an optional normal").c_str()));
            listText += spec.text;
            // One point with text "(C,)" gives "((C,))", two give "((C1,),(C2,),)". The sequence
            // constructor puts ".findAt" in front.
            if (n > 1) listText += ",";
            specs.push_back(spec);
        }
        listText += ")";
        args.Optional();
        bool flag = true;
        args.Get("printWarning", flag);
        args.End();
    }

    // No entry means no instance to search, which is an ordinary miss and gives None. Several
    // instances are reported as an error, because the placement below belongs to a single one.
    if (m_Ids.NumEntries() == 0) return new omu_PrimNone;
    if (m_Ids.NumEntries() > 1) {
        Report("findAt cannot be used for sequences that span multiple instances");
        return nullptr;
    }
    const int instanceId = m_Ids.Entry(0).Key();
    const ftr_EvaluatedRep* rep = brp_OwnerRep(m_Owner);
    const gml_GeometricModel* model = brp_ConstGetGM(rep, static_cast<unsigned>(instanceId));
    if (!model) return new omu_PrimNone;
    omu_ObjVarray<gml_GeometricComponent> candidates;
    Candidates(*model, candidates);
    const gsl_Matrix inverse = rep->GetTransform(static_cast<unsigned>(instanceId)).InverseRigidTransform();

    cow_List<int> found;
    for (const PointSpec& spec : specs) {
        gsl_Point p = spec.point;
        // The search runs in the part's frame, while spec.point keeps the script's coordinates for
        // the warning and for the element.
        p.Transform(inverse);
        const gml_GeometricComponent* component = candidates.length() ? gml_GetMatchingComponent(candidates, p, 0) : nullptr;
        std::unique_ptr<brp_HitRecord> hit(component ? brp_CreateHitRecord(static_cast<unsigned>(instanceId), component)
                                                     : nullptr);
        if (!hit) {
            if (printWarning) {
                std::string text = "findAt could not find a geometric entity at %s";
                text.replace(text.find("%s"), 2, PointText(spec.point));
                cmdC_WIP::Get().Warning(atr_String(text.c_str()));
            }
            // A missed point does not end the list form: the remaining points are still searched,
            // and the missed one adds no index.
            continue;
        }
        // Hit numbers are 1-based and sequence indices 0-based: entity number 5 becomes index 4.
        const int index = static_cast<int>(hit->Index()) - 1;
        if (single)
            return brp_MakeGeomObj(m_Owner, brp_MakeSeqHit(m_Kind, instanceId, index, m_Ignored), spec.point,
                                   m_Kind == brp_HitRecord::FACE ? spec.normal : gsl_Vector(0, 0, 0));
        found.Append(index);
    }
    // Reached in the single form only when its one point was missed.
    if (single) return new omu_PrimNone;
    omu_ListArrayInt ids;
    ids.Append(omu_IntAndArrayInt(instanceId, found));
    // The text names every requested point, including those that found nothing, while the ids hold
    // only the matches.
    return brp_MakeGeomSeq(m_Owner, m_Kind, cow_String(listText), ids, m_Ignored);
}

// The bits are not compared with this sequence or with the model's count. An index without an
// entity shows up only when its element is made: bit 3 without an entity then raises the index
// error with "4".
omu_Primitive* brp_GeomSeqIntObj::GetSequenceFromMask(omu_Arguments& args) const {
    args.Begin("getSequenceFromMask");
    const omu_PrimTuple* mask = nullptr;
    args.Get("mask", mask);
    args.End();
    cow_List<cow_String> strings;
    for (std::size_t i = 0; i < mask->Size(); ++i) {
        const auto* s = dynamic_cast<const omu_PrimString*>(mask->Get(i));
        if (!s) throw omu_ValueErrorException(atr_String("getSequenceFromMask: mask should be a tuple of strings"));
        strings.Append(cow_String(s->Value()));
    }
    omi_BlkBitVect bits;
    gdy_GetMaskFromString(strings, bits);  // a malformed mask raises the value error
    cow_List<int> indices;
    // Bit numbers are used as 0-based indices unchanged, the same convention as the mask form of
    // MyRepr.
    for (int b = bits.First(); b >= 0; b = bits.Next(b)) indices.Append(b);
    // A sequence over several instances reads the mask against its first one.
    const int instanceId = m_Ids.NumEntries() ? m_Ids.Entry(0).Key() : 1000;
    omu_ListArrayInt ids;
    ids.Append(omu_IntAndArrayInt(instanceId, indices));
    const std::string text = ".getSequenceFromMask(" + std::string(mask->AsString().CStr()) + ",)";
    // The text becomes the suffix of the new sequence, so in the mask form it prints the call as
    // it was made.
    return brp_MakeGeomSeq(m_Owner, m_Kind, ids, cow_String(text), m_Ignored);
}

// Gives a dictionary from the point's position in the input to a pair of element and closest
// point. Candidates are sorted into an octree once, and each point is then measured only against
// those near it.
omu_Primitive* brp_GeomSeqIntObj::GetClosest(omu_Arguments& args) const {
    args.Begin("getClosest");
    const omu_PrimTuple* coordinates = nullptr;
    double tolerance = -1.0;
    args.Get("coordinates", coordinates);
    args.Optional();
    args.Get("searchTolerance", tolerance);
    args.End();
    std::vector<gsl_Point> points;
    for (std::size_t i = 0; i < coordinates->Size(); ++i) {
        double xyz[3];
        if (!ThreeNumbers(coordinates->Get(i), xyz))
            throw omu_ValueErrorException(atr_String("getClosest: coordinates should be a tuple of points of three numbers"));
        points.emplace_back(xyz[0], xyz[1], xyz[2]);
    }

    if (m_Ids.NumEntries() == 0) return new omu_PrimNone;
    if (m_Ids.NumEntries() > 1) {
        Report("closest point cannot be used for sequences that span multiple instances");
        return nullptr;
    }
    const int instanceId = m_Ids.Entry(0).Key();
    const ftr_EvaluatedRep* rep = brp_OwnerRep(m_Owner);
    const gml_GeometricModel* model = brp_ConstGetGM(rep, static_cast<unsigned>(instanceId));
    // Cells are not searched and give None, as does an instance without a model.
    if (!model || m_Kind == brp_HitRecord::CELL) return new omu_PrimNone;

    cow_List<gml_InstanceGC> candidates;
    GetComponents(candidates);
    // Left out, or given as -1, the tolerance becomes half the size of the model's box: a size of
    // 10 gives 5.
    if (tolerance == -1.0) tolerance = 0.5 * model->GetBBox().Size();
    gsl_OctreeBBox octree(model->GetBBox(), 5, 0, true);
    std::vector<gsl_BBox> boxes;
    boxes.reserve(static_cast<std::size_t>(candidates.Size()));
    for (int i = 0; i < candidates.Size(); ++i) {
        // The id entered in the octree is the candidate's index, so boxes and candidates must stay
        // in step.
        boxes.push_back(candidates[i].Component()->GetBBox());
        octree.Classify(i, boxes.back(), tolerance, true);
    }

    const gsl_Matrix placement = rep->GetTransform(static_cast<unsigned>(instanceId));
    const gsl_Matrix inverse = placement.InverseRigidTransform();
    auto* out = new omu_PrimDictionary;
    std::vector<int> near;
    std::vector<std::pair<double, int>> byBox;
    for (std::size_t k = 0; k < points.size(); ++k) {
        gsl_Point p = points[k];
        p.Transform(inverse);
        // The point goes in as a box without extent; the ids in near are only possible matches,
        // and the distances below decide.
        octree.Intersect(gsl_BBox(p, p), tolerance, near);
        // The nearest entity closer than the tolerance, of equal ones the one entered first. An
        // entity lies no nearer than its box (the octree's sorting relies on that too): taken
        // nearest box first, the search ends at the first box farther than the best distance
        // found, so a point is measured against the few entities round it however many the
        // octree's cell holds.
        byBox.clear();
        for (int id : near) byBox.emplace_back(boxes[static_cast<std::size_t>(id)].Distance(p), id);
        std::sort(byBox.begin(), byBox.end());
        double best = tolerance;
        int bestId = -1;
        gsl_Point bestPoint;
        for (const auto& [boxDistance, id] : byBox) {
            // The test is strict so that a box exactly at the best distance is still examined.
            // With id 7 at distance 2, an entity with id 3 whose box is also at 2 can still win
            // the tie.
            if (boxDistance > best) break;
            gsl_Point c;
            if (!candidates[id].Component()->GetClosestPoint(p, c)) continue;
            const double d = p.GetDistance(c);
            // The check on bestId keeps the tolerance exclusive: best starts as the tolerance, and
            // an entity exactly that far away must not count as a tie with nothing found.
            if (d < best || (d == best && bestId >= 0 && id < bestId)) {
                best = d;
                bestId = id;
                bestPoint = c;
            }
        }
        // A point without a match gets no entry, and the other keys keep their numbers: if the
        // second of three points fails, the keys are "0" and "2".
        if (bestId < 0) continue;
        const gml_GeometricComponent* component = candidates[bestId].Component();
        std::unique_ptr<brp_HitRecord> created(brp_CreateHitRecord(static_cast<unsigned>(instanceId), component));
        // Only the number is taken from the created record. The hit is rebuilt so that it carries
        // this sequence's kind and ignored flag, which choose the element class.
        const brp_HitRecord hit = brp_MakeSeqHit(m_Kind, instanceId, static_cast<int>(created->Index()) - 1, m_Ignored);
        gsl_Vector normal(0, 0, 0);
        if (m_Kind == brp_HitRecord::FACE) {
            // The normal is evaluated at the point still in the part's frame and only then turned
            // into the owner's frame.
            static_cast<const gml_FaceGI*>(component)->EvaluateNormal(normal, bestPoint);
            normal = normal.RotateAndTransform(placement);
        }
        gsl_Point global = bestPoint;
        global.Transform(placement);
        auto* pair = new omu_PrimTuple(2);
        pair->Set(0, brp_MakeGeomObj(m_Owner, hit, global, normal));
        pair->Set(1, brp_PointTuple(global));
        out->Put(std::to_string(k), pair);
    }
    return out;
}
