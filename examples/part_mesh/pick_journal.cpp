/*
 * Turns two picks on a stored part into journal text and checks that text against the model.
 * JournalPicks builds display data, chooses a face and an edge, and sends the same two hit records
 * through one PartWriter while only the global journal form changes. FirstPoint parses the
 * coordinate texts back into points, whose distances from the picked geometry are then measured.
 * Last, a reference point is added to the model, saved as a ref_Dot, loaded again and compared.
 * The first failed check names the difference.
 */
#include "pick_journal.h"

#include <cmath>
#include <memory>
#include <regex>
#include <stdexcept>

#include "app/bas/bas_Mdb.h"
#include "app/cmdC/cmdK_CommandDeliveryRole.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/gdy/gdy_DisplayRep.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/gsl/gsl_Segment.h"
#include "app/omu/omu_PrimExpr.h"
#include "app/omu/omu_PrimValues.h"
#include "app/ses/sesC_JournalOptions.h"
#include "brp/impl/brp_EvaluatedGeom.h"
#include "brp/impl/brp_FormatData.h"
#include "brp/impl/brp_HitRecord.h"
#include "brp/impl/brp_RefHitRecord.h"
#include "brp/impl/brp_Utils.h"
#include "gcu/impl/gcu_GeomCommandObj.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "ref/impl/ref_Dot.h"

namespace {

constexpr unsigned kPart = 1000;
const char* const kRoot = "reference point";

// The writer of the part's picks: its root is the part in the model database's script names
// (the part's name quoted, whatever file it came from).
class PartWriter : public gcu_GeomCommandObj {
public:
    explicit PartWriter(const std::string& part) {
        const std::string path = "mdb.models['Model-1'].parts[" + omu_PrimString::Quote(part) + "]";
        m_Root = new omu_TempVariable(new omu_PrimExpr(path), "part");
        SetRootTemporary(m_Root);
    }
    // The command defining the root temporary.
    std::string RootDefinition() const { return m_Root->Definition(); }

private:
    omu_TempVariable* m_Root;   // owned by the base
};

// Restores the journal form when the stage ends.
struct FormScope {
    FormScope() : old(sesC_JournalOptions::GetReplayGeometry()) {}
    ~FormScope() { sesC_JournalOptions::SetReplayGeometry(old); }
    int old;
};

// The text of the one item the Put appended (empty when it appended nothing).
std::string Written(PartWriter& writer, const gdy_HitRecord* hit, const ftr_FeatureList& list,
                    const gdy_DisplayRep& display) {
    omu_PrimTuple out;
    cow_List<cow_String> commands;
    // Success needs exactly one non-null item; other outcomes become an empty string, which the
    // caller reports as a pick not written.
    if (!writer.PutPick(out, hit, list.ConstEvaluatedRep(), &display, commands) || out.Size() != 1 || !out.Get(0))
        return std::string();
    return out.Get(0)->AsString().CStr();
}

// The first point of a findAt text, and whether each of its numbers is written as the format
// writes it.
bool FirstPoint(const std::string& text, gsl_Point& point, bool& digits) {
    std::smatch m;
    // Signs, digits, dots and exponents form one run, so 1.5e-05 stays a single number.
    static const std::regex number(R"(([-+0-9.eE]+))");
    // The optional second bracket accepts a lone point as well as a sequence of points: findAt((1,
    // 2, 3)) and findAt(((1, 2, 3), )) both yield 1, 2, 3.
    if (!std::regex_search(text, m, std::regex(R"(findAt\((?:coordinates=)?\(\(?([^()]*)\))"))) return false;
    const std::string inside = m[1];
    double xyz[3];
    int n = 0;
    for (auto it = std::sregex_iterator(inside.begin(), inside.end(), number); it != std::sregex_iterator() && n < 3;
         ++it, ++n) {
        const std::string s = (*it)[1];
        xyz[n] = std::stod(s);
        // The parsed value is formatted again and compared as text, so 2.50 fails if the format
        // writes 2.5. The result is combined with the earlier ones, so one mismatch sticks.
        digits = digits && brp_FormatData::Get().FormatDigits(xyz[n]) == s;
    }
    // With fewer than three numbers the point is left untouched, though digits may already have
    // been cleared.
    if (n != 3) return false;
    point = gsl_Point(xyz[0], xyz[1], xyz[2]);
    return true;
}

}  // namespace

PickJournalFacts JournalPicks(const std::string& database, const std::string& partName) {
    PickJournalFacts facts;
    std::shared_ptr<bas_Mdb> mdb = bas_Mdb::Open(database);
    auto* model = mdb->LoadRoot<gml_GeometricModel>("part");
    if (!model) throw std::runtime_error("the database holds no part");
    ftr_FeatureList list;
    list.EvaluatedRep().SetGeom(kPart, new brp_EvaluatedGeom(kPart, model));
    gdy_DisplayRep display;
    gsl_BBox shown;
    brp_EvaluatedGeom::Cast(list.EvaluatedRep().GetGeom(kPart))
        ->AppendDisplayData(display, list, kPart, shown, list.ConstEvaluatedRep().GetTransform(kPart));

    // The picks: the largest face by area, the longest edge by the length of its first coedge.
    for (int f = 1; f <= model->NumberOfFaces(); ++f)
        if (const double area = model->GetFace(f)->GetArea(1e-6); area > facts.faceArea) {
            // Only a strictly larger area replaces the choice, so the lowest-numbered of equal
            // faces stays: areas 4, 9, 9 give face 2.
            facts.faceArea = area;
            facts.face = f;
        }
    // facts.edge keeps the edge number for the report, while this keeps the coedge number, which
    // the hit record and the distance checks need.
    int coedge = 0;
    for (int e = 1; e <= model->NumberOfEdges(); ++e) {
        const int c = model->EdgeToCoedge(static_cast<unsigned>(e));
        if (c <= 0) continue;
        if (const double length = model->GetCoedge(c)->EdgeLength(); length > facts.edgeLength) {
            facts.edgeLength = length;
            facts.edge = e;
            coedge = c;
        }
    }
    if (facts.face == 0 || coedge == 0) {
        facts.difference = "the part has no face or no edge to pick";
        return facts;
    }
    std::unique_ptr<brp_HitRecord> faceHit(brp_CreateHitRecord(kPart, model->GetFace(facts.face)));
    std::unique_ptr<brp_HitRecord> edgeHit(brp_CreateHitRecord(kPart, model->GetCoedge(coedge)));

    // Declared before the first SetReplayGeometry, so the caller's form also comes back after an
    // early return or an exception.
    FormScope scope;
    PartWriter writer(partName);
    cmdK_CommandDeliveryRole::ClearJournal();
    facts.root = writer.RootDefinition();
    facts.temporaries = writer.GetTemporaries(gcu_GeomCommandObj::FACES | gcu_GeomCommandObj::EDGES).CStr();
    sesC_JournalOptions::SetReplayGeometry(sesC_GEOMETRY_INDEX);
    facts.faceByIndex = Written(writer, faceHit.get(), list, display);
    facts.edgeByIndex = Written(writer, edgeHit.get(), list, display);
    sesC_JournalOptions::SetReplayGeometry(sesC_GEOMETRY_COORDINATES);
    facts.faceByPoint = Written(writer, faceHit.get(), list, display);
    facts.edgeByPoint = Written(writer, edgeHit.get(), list, display);

    // The points lie on what was picked.
    const gsl_BBox box = model->GetBBox();
    const double size = box.Min().GetDistance(box.Max());
    // The box diagonal sets the scale: a diagonal of 100 lets a point lie 0.01 off its face or
    // edge.
    facts.tolerance = 1e-4 * size;
    facts.digits = true;
    gsl_Point onFace, onEdge;
    if (FirstPoint(facts.faceByPoint, onFace, facts.digits)) {
        double d = -1.0;
        // faceDistance keeps its -1 when no point was read or this call fails, and the final
        // checks treat a negative distance as a miss.
        if (model->GetFace(facts.face)->GetDistanceFromPoint(onFace, gsl_Matrix::Identity(), d)) facts.faceDistance = d;
    }
    if (FirstPoint(facts.edgeByPoint, onEdge, facts.digits)) {
        // The foot on the edge's curve, and near the edge's polyline (a point on the curve
        // beyond the edge's ends is not on the edge).
        const gml_CoedgeGI& edge = *model->GetCoedge(coedge);
        gsl_Point foot;
        edge.EvaluatePosition(foot, edge.EvaluateParameter(onEdge));
        // Starts out twice the box diagonal long, so a segment that GetMinimumDistance leaves as
        // it is fails the test below.
        gsl_Segment shortest(onEdge, gsl_Point(onEdge.X() + 2 * size, onEdge.Y(), onEdge.Z()));
        edge.GetMinimumDistance(onEdge, gsl_Matrix::Identity(), shortest);
        // This bound is looser than the tolerance because a polyline's chords stray from a curved
        // edge: with a diagonal of 100 it allows 1, while the foot on the curve must still lie
        // within 0.01.
        if (shortest.Start().GetDistance(shortest.End()) < 1e-2 * size) facts.edgeDistance = onEdge.GetDistance(foot);
    }

    // The reference point at the box's centre, picked on the part and kept as its reference.
    cow_List<int> ids;
    model->GetRefPointsIds(ids);
    facts.refPoint = 1;
    // One above the highest id in use: ids 1, 2 and 5 give 6, and a model without reference points
    // gives 1.
    for (int i = 0; i < ids.Size(); ++i) facts.refPoint = std::max(facts.refPoint, ids[i] + 1);
    const gsl_Point centre(0.5 * (box.Min().X() + box.Max().X()), 0.5 * (box.Min().Y() + box.Max().Y()),
                           0.5 * (box.Min().Z() + box.Max().Z()));
    facts.centre[0] = centre.X();
    facts.centre[1] = centre.Y();
    facts.centre[2] = centre.Z();
    // The point has to be in the model before the ref_Dot is built, since the dot is given the id
    // and the representation but not the coordinates.
    if (!model->AppendRefPoint(centre, facts.refPoint, -1, "centre", "")) {
        facts.difference = "the kernel refused the reference point";
        return facts;
    }
    const ref_Dot dot(brp_RefHitRecord(facts.refPoint, static_cast<int>(kPart), 0.0f), &list.ConstEvaluatedRep());
    mdb->Save({{kRoot, [&dot](const cls_WriteVisitor& v) { dot.DBWrite(v); }}});
    std::unique_ptr<ref_Dot> back(bas_Mdb::Open(database)->LoadRoot<ref_Dot>(kRoot));
    // The null test guards the rest of the chain. Both the original and the reloaded point are
    // compared with the centre.
    facts.refPointBack = back && back->DynTypeId() == ref_Dot::TypeId() && back->GetMethod() == dot.GetMethod() &&
                         back->GetEntityId() == dot.GetEntityId() && back->GetInstanceId() == dot.GetInstanceId() &&
                         back->NumParentIds() == 1 && back->GetParentId(0) == static_cast<unsigned>(facts.refPoint) &&
                         back->GetPoint() == centre && dot.GetPoint() == centre && back->Uid() == dot.Uid();

    // Empty texts are tested first because they also leave the distances at -1, and would
    // otherwise be reported as points off the geometry.
    if (facts.faceByIndex.empty() || facts.edgeByIndex.empty() || facts.faceByPoint.empty() || facts.edgeByPoint.empty())
        facts.difference = "a pick was not written";
    else if (facts.faceDistance < 0 || facts.faceDistance > facts.tolerance)
        facts.difference = "the face's point is not on the face";
    else if (facts.edgeDistance < 0 || facts.edgeDistance > facts.tolerance)
        facts.difference = "the edge's point is not on the edge";
    else if (!facts.digits)
        facts.difference = "a coordinate is not in the writer's number format";
    else if (!facts.refPointBack)
        facts.difference = "the reference point did not read back equal";
    return facts;
}
