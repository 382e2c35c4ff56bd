/*
 * Sketches the largest planar face of a body and checks that the sketch gives the face back. The
 * face's edges are copied into the sketch plane and turned into curves, the sketch is solved, and
 * the area of the sheet made from its section is compared with the face's. The resulting facts own
 * the sketch, so SketchLargestPlanarFace comes first; the storing and auto-constraining steps
 * return at once without a sketch. Each of those repeats the solve and the section, and is judged
 * against the first sheet area.
 */
#include "face_sketch.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <set>

#include "aci/impl/aci_Handles.h"
#include "app/bas/bas_Mdb.h"
#include "aci/impl/aci_caxEdgeBuild.h"
#include "aci/impl/aci_caxEntity.h"
#include "app/gsl/gsl_Matrix.h"
#include "cax/impl/cax_GslConvert.h"
#include "gml/impl/gml_ToolGeometry.h"
#include "kernel/entity_list.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/topology.h"
#include "skc/impl/skc_AutoConstraint.h"
#include "skc/impl/skc_AutoDimension.h"
#include "skc/impl/skc_Constraint.h"
#include "skc/impl/skc_DimAng.h"
#include "skc/impl/skc_DimDist.h"
#include "skc/impl/skc_DimHor.h"
#include "skc/impl/skc_DimObl.h"
#include "skc/impl/skc_DimRad.h"
#include "skc/impl/skc_DimVer.h"
#include "skc/impl/skc_Enums.h"
#include "skc/impl/skc_Functions.h"
#include "skc/impl/skc_Geom.h"
#include "skc/impl/skc_GeomFactory.h"
#include "skc/impl/skc_Sketch.h"
#include "skc/impl/skc_StoredCompare.h"

namespace {

// A failed measurement gives -1. Such a face cannot win the search for the largest, and such a
// sheet counts as no section in the comparisons below.
double Area(ENTITY* entity) {
    cax_ENTITY e = CaxEntity(entity);
    double area = 0.0;
    return cax_Entity_GetArea(&e, &area, 1e-9) == 0 ? area : -1.0;
}

// The planar face of largest area (the first of equal ones); null when there is none.
FACE* LargestPlanarFace(BODY* body, double& area) {
    ENTITY_LIST faces;
    api_get_faces(body, faces);
    FACE* largest = nullptr;
    area = 0.0;
    for (ENTITY* e : faces) {
        auto* f = static_cast<FACE*>(e);
        // A face can lack geometry, so that is tested before its surface kind.
        if (!f->geometry() || !is_PLANE(f->geometry())) continue;
        const double a = Area(f);
        // The small relative margin keeps rounding from deciding between equal faces: after an
        // area of 4, another must exceed it by more than 4e-12 to take over.
        if (a > area * (1.0 + 1e-12)) largest = f, area = a;
    }
    return largest;
}

// Sketch (u, v, w) to model: u and v in the face's plane, w along its normal, the origin at the
// plane's root point.
gsl_Matrix PlaneFrame(const FACE* face) {
    // The cast relies on the caller passing a planar face, which LargestPlanarFace has already
    // checked.
    const plane& p = static_cast<const PLANE*>(face->geometry())->def();
    const SPAunit_vector normal = p.normal();
    const double n[3] = {normal.x(), normal.y(), normal.z()};
    // Starts from the x axis, or from the y axis when the normal lies close to x. The projection
    // below then keeps a length of at least about 0.43, so the division by it is well conditioned.
    const double pick[3] = {std::fabs(n[0]) > 0.9 ? 0.0 : 1.0, std::fabs(n[0]) > 0.9 ? 1.0 : 0.0, 0.0};
    const double dot = pick[0] * n[0] + pick[1] * n[1] + pick[2] * n[2];
    // Removes the part of the chosen axis that lies along the normal, which leaves a direction in
    // the plane.
    double u[3] = {pick[0] - dot * n[0], pick[1] - dot * n[1], pick[2] - dot * n[2]};
    const double length = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    for (double& c : u) c /= length;
    // The normal crossed with u, which makes u, v and the normal right-handed. For the normal (0,
    // 0, 1), u is (1, 0, 0) and v is (0, 1, 0).
    const double v[3] = {n[1] * u[2] - n[2] * u[1], n[2] * u[0] - n[0] * u[2], n[0] * u[1] - n[1] * u[0]};
    const SPAposition o = p.root_point();
    // Written row by row: the columns are u, v, the normal and the origin, so multiplying a sketch
    // point gives a model point.
    const double rows[16] = {u[0], v[0], n[0], o.x(), u[1], v[1], n[1], o.y(), u[2], v[2], n[2], o.z(), 0, 0, 0, 1};
    return gsl_Matrix(rows);
}

// The kind of a dimension as the summary names it.
std::string DimensionKind(const skc_Dim& d) {
    // The first matching class wins. A radial dimension names its own type, since that class
    // covers more than one.
    if (const auto* r = dynamic_cast<const skc_DimRad*>(&d)) return skc_DimRadDimTypeName(r->GetDimType());
    if (dynamic_cast<const skc_DimAng*>(&d)) return "ANGULAR";
    if (dynamic_cast<const skc_DimDist*>(&d)) return "DISTANCE";
    if (dynamic_cast<const skc_DimHor*>(&d)) return "HORIZONTAL";
    if (dynamic_cast<const skc_DimVer*>(&d)) return "VERTICAL";
    if (dynamic_cast<const skc_DimObl*>(&d)) return "OBLIQUE";
    return "OTHER";
}

// "KIND n, KIND m" in the kinds' order, or "none".
std::string ByKind(const std::map<std::string, int>& counts) {
    // The map sorts its keys, so the text does not depend on the order in which kinds were
    // counted: two angular and one distance give "ANGULAR 2, DISTANCE 1".
    std::string out;
    for (const auto& [kind, n] : counts) out += (out.empty() ? "" : ", ") + kind + " " + std::to_string(n);
    return out.empty() ? "none" : out;
}

// Nine significant digits take at most 16 characters, well inside the buffer.
std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

}  // namespace

// Without a face area the difference is 1, which fails the tolerance and avoids a division by
// zero. A face of 200 with a sheet of 199.9 gives 0.0005.
double FaceSketchFacts::RelativeDifference() const {
    return faceArea > 0.0 ? std::fabs(sheetArea - faceArea) / faceArea : 1.0;
}

// Equal counts of made curves and edges show that no edge was skipped; the area alone could miss a
// small one.
bool FaceSketchFacts::Matches() const {
    return planarFace && made == edges && solved && section && RelativeDifference() <= 1e-6;
}

std::string FaceSketchFacts::Summary() const {
    if (!planarFace) return "the part has no planar face";
    char text[512];
    // The strings built inside the argument list live until the whole call ends, so the pointers
    // taken from them stay valid while the text is formatted.
    std::snprintf(text, sizeof text,
                  "largest planar face (area %.9g, %d edge%s) sketched as %d curve%s, %d vert%s, %d constraint%s, "
                  "%d degree%s of freedom%s; section %s, sheet area %.9g: relative difference %.1e (%s 1e-6)",
                  faceArea, edges, edges == 1 ? "" : "s", curves, curves == 1 ? "" : "s", vertices,
                  vertices == 1 ? "ex" : "ices", constraints, constraints == 1 ? "" : "s", freedom,
                  freedom == 1 ? "" : "s", solved ? "" : " (NOT solved)",
                  section ? "made" : ("NOT made, failure " + std::to_string(failure)).c_str(), sheetArea,
                  RelativeDifference(), RelativeDifference() <= 1e-6 ? "within" : "NOT within");
    // The picture's text is added outside the fixed buffer, so the length of its path cannot cut
    // the summary short.
    return picture.path.empty() ? std::string(text) : std::string(text) + "; " + picture.Summary();
}

FaceSketchFacts SketchLargestPlanarFace(cax_BODY body, const std::string& picturePath) {
    FaceSketchFacts facts;
    FACE* face = LargestPlanarFace(static_cast<BODY*>(body.body), facts.faceArea);
    // With no planar face the facts go back without a sketch, which the later steps test for.
    if (!face) return facts;
    facts.planarFace = true;
    const gsl_Matrix frame = PlaneFrame(face);
    std::shared_ptr<skc_Sketch> sketch(skc_CreateSketchWithXYAxis(&frame));
    facts.sketch = sketch;
    skc_Sketch& s = *sketch;
    // The face's edges are in model coordinates, so they need the inverse of the sketch's own
    // transform to lie in its plane.
    cax_Transform toSketch = GslToCax(s.GetInverseTransform());
    skc_GeomFactory factory(&s, skc_NotBackground);
    ENTITY_LIST edges;
    api_get_edges(face, edges);
    facts.edges = edges.count();
    for (ENTITY* e : edges) {
        cax_EDGE original = CaxEdge(static_cast<EDGE*>(e));
        cax_EDGE copy{nullptr};
        // An edge that cannot be copied is skipped, not fatal; made then stays below edges, and
        // Matches reports it.
        if (cax_Edge_Copy(&original, 0, &copy) != 0 || !copy.edge) continue;
        // Works on a copy, because transforming the original edge would move the part. A curve is
        // made only from a copy that was transformed, and a negative result is not counted.
        if (cax_Edge_Transform(&copy, &toSketch) == 0 && factory.CreateGeomFromEdge(copy, skc_DrawType::FG) >= 0)
            ++facts.made;
        cax_Edge_Delete(&copy);
    }
    // An overdefined sketch does not count as solved, even when the evaluation itself succeeds.
    facts.solved = s.Evaluate(skc_FullEvaluation) && !s.IsOverdefined();
    // Filled because the call asks for them; only the degrees of freedom are kept.
    int redundant = -1, over = -1;
    s.GetDegreesofFreedom(facts.freedom, redundant, over);
    facts.curves = s.NmrGeoms(false);
    facts.vertices = s.NmrVertices();
    facts.constraints = s.NmrConstraints(true);
    gml_BaseSketch::Failure failure = gml_BaseSketch::NoFailure;
    facts.section = s.MakeSection(&failure);
    facts.failure = static_cast<int>(failure);
    // A shell is asked for only after the section was made; otherwise the pointer is null and the
    // sheet area is left as it was.
    std::unique_ptr<gml_ToolGeometry> sheet(facts.section ? s.ShellFromSketch() : nullptr);
    if (sheet) facts.sheetArea = Area(static_cast<ENTITY*>(sheet->GetCaxBody().body));
    facts.picture = DrawSketchPicture(s, picturePath);
    return facts;
}

// Compares with the state before writing, not with an ideal: a sketch that was unsolved then must
// be unsolved after reading as well.
bool FaceSketchFacts::StoredMatches() const {
    if (!stored || !storedSame || readSolved != solved) return false;
    // A section that could not be made before writing cannot be made after reading either.
    if (sheetArea <= 0.0) return readSheetArea <= 0.0;
    // Much tighter than the face comparison, since the same curves are measured twice: for an area
    // of 200 the two may differ by 2e-7.
    return std::fabs(readSheetArea - sheetArea) <= 1e-9 * sheetArea;
}

std::string FaceSketchFacts::StoredSummary() const {
    if (!sketch) return "no sketch to store";
    if (!stored) return "NOT stored: " + storedDifference;
    char text[512];
    // Four cases: no section before or after, a section that appears only after reading, an equal
    // area and a different one. An area of zero or less stands for no section.
    const std::string area = sheetArea <= 0.0 ? (readSheetArea <= 0.0 ? std::string("no section, as before writing")
                                                                        : std::string("a section NOT made before writing"))
                                              : "sheet area " + Number(readSheetArea) +
                                                    (StoredMatches() ? " (equal to the area before writing)"
                                                                     : " (NOT equal to the area before writing)");
    std::snprintf(text, sizeof text, "stored in the model database and read back: %s; evaluated%s, %s",
                  storedSame ? "every stored value equal" : ("DIFFERENT: " + storedDifference).c_str(),
                  readSolved ? "" : " (NOT solved)", area.c_str());
    return text;
}

void StoreFaceSketch(FaceSketchFacts& facts, const std::string& database) {
    if (!facts.sketch) return;
    bas_Mdb::Open(database)->Save("face sketch", *facts.sketch);
    // Set only once the save has returned, so an exception from it leaves the flag unset.
    facts.stored = true;
    // Opens the database again and loads a second sketch, owned here; the original stays untouched
    // for the comparison.
    std::unique_ptr<skc_Sketch> read(bas_Mdb::Open(database)->LoadRoot<skc_Sketch>("face sketch"));
    if (!read) {
        facts.storedDifference = "the sketch was not read back";
        return;
    }
    facts.storedSame = skc_SameStoredValues(*facts.sketch, *read, &facts.storedDifference);
    // The sketch read back is solved afresh, under the same two conditions as the original, before
    // its section is made.
    facts.readSolved = read->Evaluate(skc_FullEvaluation) && !read->IsOverdefined();
    gml_BaseSketch::Failure failure = gml_BaseSketch::NoFailure;
    std::unique_ptr<gml_ToolGeometry> sheet(read->MakeSection(&failure) ? read->ShellFromSketch() : nullptr);
    if (sheet) facts.readSheetArea = Area(static_cast<ENTITY*>(sheet->GetCaxBody().body));
}

// Constrains and dimensions the sketch in place, then records what was added and whether the shape
// held. The sketch held by the facts is changed, so a later save stores the added relations too.
void AutoConstrainFaceSketch(FaceSketchFacts& facts) {
    if (!facts.sketch) return;
    skc_Sketch& s = *facts.sketch;
    int redundant = -1, over = -1;
    s.GetDegreesofFreedom(facts.freedomBefore, redundant, over);
    // The ids present beforehand are remembered, because the run adds to the same sketch; an id
    // not in these sets is new.
    std::set<int> constraintsBefore, dimensionsBefore;
    for (int id : s.GetConstraintIds(true)) constraintsBefore.insert(id);
    for (int id : s.GetDimensionIds()) dimensionsBefore.insert(id);

    // Every curve, the axes included: the section's position is dimensioned to them.
    cow_List<int> curves = s.GetGeomIds(true);
    cow_Map<int, cow_List<int>> groups;
    // All curves form one group under key 0, so they are handled together.
    groups.Insert(0, curves);
    skc_AutoConstraint& constrainer = omi_Singleton<skc_AutoConstraint>::Instance();
    skc_AutoDimension& dimensioner = omi_Singleton<skc_AutoDimension>::Instance();
    // The two tools are singletons that outlive this call, so the sketch is lent for the run and
    // taken back with null; otherwise they would keep a pointer to a sketch that may be gone.
    constrainer.SetSketch(&s);
    const bool constrained = constrainer.AutoConstrain(groups, &curves);
    constrainer.SetSketch(nullptr);
    dimensioner.SetSketch(&s);
    const bool dimensioned = dimensioner.AutoDimension(groups, &curves);
    dimensioner.SetSketch(nullptr);
    // The evaluation runs only when both steps succeeded, so a false value can come from any of
    // the three.
    facts.autoRun = constrained && dimensioned && s.Evaluate(skc_FullEvaluation);
    s.GetDegreesofFreedom(facts.freedomAfter, redundant, over);

    std::map<std::string, int> constraintKinds, dimensionKinds;
    for (int id : s.GetConstraintIds(true))
        if (!constraintsBefore.count(id)) {
            ++constraintKinds[skc_ConstraintTypeName(s.ConstGetConstraint(id)->GetType())];
            ++facts.autoConstraintCount;
        }
    for (int id : s.GetDimensionIds()) {
        const skc_Dim* d = s.ConstGetDimension(id);
        // Counted before older ids are skipped, so an earlier dimension that is now invalid shows
        // up too.
        if (d->GetStatus() == skc_RelationStatus::INVALID) ++facts.invalidDimensions;
        if (dimensionsBefore.count(id)) continue;
        ++dimensionKinds[DimensionKind(*d)];
        ++facts.autoDimensionCount;
    }
    // Looks at every curve, the axes included, whether or not the run added a relation to it.
    for (int id : s.GetGeomIds(true))
        if (s.ConstGetGeom(id)->GetStatus() == skc_Status::OD) ++facts.overDefinedCurves;
    facts.autoConstraints = ByKind(constraintKinds);
    facts.autoDimensions = ByKind(dimensionKinds);

    gml_BaseSketch::Failure failure = gml_BaseSketch::NoFailure;
    // Made again from the constrained sketch: if a relation moved a curve, the new area can show
    // it.
    std::unique_ptr<gml_ToolGeometry> sheet(s.MakeSection(&failure) ? s.ShellFromSketch() : nullptr);
    if (sheet) facts.autoSheetArea = Area(static_cast<ENTITY*>(sheet->GetCaxBody().body));
}

// A section that existed before must keep its area to one part in 1e9, and one that did not exist
// must still be absent. One invalid dimension or overdefined curve is enough to fail.
bool FaceSketchFacts::AutoMatches() const {
    if (!autoRun || invalidDimensions != 0 || overDefinedCurves != 0) return false;
    if (sheetArea <= 0.0) return autoSheetArea <= 0.0;
    return std::fabs(autoSheetArea - sheetArea) <= 1e-9 * sheetArea;
}

std::string FaceSketchFacts::AutoSummary() const {
    if (!sketch) return "no sketch to constrain";
    char text[1024];
    // Words the same area test as AutoMatches but apart from its other conditions, so the text can
    // say "unchanged" while the run as a whole still fails.
    const std::string area =
        sheetArea <= 0.0 ? (autoSheetArea <= 0.0 ? std::string("no section, as before")
                                                 : std::string("a section NOT made before"))
                         : "sheet area " + Number(autoSheetArea) +
                               (std::fabs(autoSheetArea - sheetArea) <= 1e-9 * sheetArea ? " (unchanged)"
                                                                                         : " (CHANGED)");
    std::snprintf(text, sizeof text,
                  "%s: %d constraint%s made (%s), %d dimension%s made (%s); degrees of freedom %d before, %d after; "
                  "%d dimension%s INVALID, %d curve%s OD; %s",
                  autoRun ? "constrained and dimensioned automatically" : "automatic run NOT completed",
                  autoConstraintCount, autoConstraintCount == 1 ? "" : "s", autoConstraints.c_str(), autoDimensionCount,
                  autoDimensionCount == 1 ? "" : "s", autoDimensions.c_str(), freedomBefore, freedomAfter,
                  invalidDimensions, invalidDimensions == 1 ? "" : "s", overDefinedCurves,
                  overDefinedCurves == 1 ? "" : "s", area.c_str());
    return text;
}
