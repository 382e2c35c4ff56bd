/*
 * Builds lofted bodies by three routes that share RunLoft as their outer frame. The tangent-law
 * route hands section coedges and laws straight to the lofting interface, while the section and
 * guided routes first turn the sections into wire bodies and feed those to the skinning interface.
 * Inside the frame a step reports trouble by raising, so the callers see only true or false and a
 * null result. The skinning routes need their steps in order: create, align, minimize twist, add
 * guides if there are some, break up, build. Their wires are made before the frame and deleted
 * after it, whatever the outcome.
 */
#include "aci/impl/aci_Loft.h"

#include <cstring>
#include <string>
#include <vector>

#include "aci/impl/aci_BodyOpFrame.h"
#include "aci/impl/aci_BodyServices.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_CellAttach.h"
#include "aci/impl/aci_Edge.h"
#include "aci/impl/aci_GeometricModel.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_LoftSweep.h"
#include "aci/impl/aci_SaveFile.h"
#include "cax/impl/cax_Vector.h"
#include "kernel/cells/ct_api.h"
#include "kernel/entity_list.h"
#include "kernel/journal.h"
#include "kernel/kernel_api.h"
#include "kernel/query/query_api.h"
#include "kernel/ops_bool/bool_api.h"
#include "kernel/ops_build/build_api.h"
#include "kernel/ops_build/law.h"
#include "kernel/ops_build/skin_interface.h"
#include "kernel/ops_build/skin_options.h"
#include "kernel/options.h"
#include "kernel/topology.h"

namespace {

// Radians per degree: 90 * kDegree gives 1.5707963.
constexpr double kDegree = 0.017453292519943295;

// Stores the kernel's error number before the message step raises. It does not return, so code
// after a call may rely on the tested condition.
[[noreturn]] void FailWithKernelError(const outcome& r, const char* message) {
    aci_StoreAcisError(r.error_number());
    aci_FailStep(message);
}

// The version the lofts' kernel calls run at.
AcisOptions LoftCallOptions() {
    const AcisVersion& inUse = aci_GetAcisApiVersion();
    // A version below 17.0.0 drops to 11.0.0, and others are used as they are: 16.0.0 gives
    // 11.0.0, 17.0.0 stays 17.0.0.
    return inUse < AcisVersion(17, 0, 0) ? AcisOptions(AcisVersion(11, 0, 0)) : AcisOptions(inUse);
}

// Deletes the lofting or skinning interface on every way out of the bracket.
template <class T>
struct InterfaceGuard {
    // Null until a create call fills it by reference, so an exit before that deletes nothing.
    T* obj = nullptr;
    ~InterfaceGuard() {
        if (obj) api_delete_sli(obj);
    }
};

// Clears the list after the deletions so that no pointer to a deleted body stays in it.
void DeleteBodies(ENTITY_LIST& bodies) {
    aci_CallFrame frame;
    for (ENTITY* b : bodies) api_del_entity(b);
    bodies.clear();
}

int FaceCount(BODY* body) {
    int faces = 0;
    aci_CountEntities(body, nullptr, nullptr, &faces, nullptr);
    return faces;
}

// Spur edges are removed only if the tagging went through. The outcome stays local, so a failure
// here is not passed on to the loft.
void TagAndCleanSeams(BODY* body) {
    outcome r;
    if (aci_TagSeamEdges(r, body, 0).ok()) aci_RemoveSpurEdges(r, body);
}

// Steps 7 to 10 of the section and guided lofts after the build.
void FinishLoft(AcisSkinningInterface*& si, BODY*& body, bool solid, const char* sheetFailure) {
    // The interface is deleted as soon as the body is built. When the build fails, the raise
    // leaves that to the caller's InterfaceGuard.
    const outcome built = api_build_body_sli(si, body);
    // A good outcome with a null body counts as a failure too, and so does a body without faces
    // two lines on.
    if (!built.ok() || !body) FailWithKernelError(built, "Failed to create lofted body");
    api_delete_sli(si);
    if (FaceCount(body) == 0) aci_FailStep("Failed to create lofted body");
    if (solid) {
        std::vector<err_mess_type> warnings;
        get_warnings(warnings);
        // Only the first warning is looked at. Its number is stored in any case, but just the two
        // texts below stop the loft; with another warning the solid is still accepted.
        if (!warnings.empty()) {
            aci_StoreAcisError(warnings.front());
            const char* text = build_err_text(warnings.front());
            if (std::strcmp(text, "Lofting G1 discontinuous sections, result will have gaps at vertices") == 0)
                aci_FailStep("Lofted body will have gaps at vertices");
            if (std::strcmp(text, "A solid body could not be made") == 0) aci_FailStep(text);
        }
        // A solid must yield at least one cell; attaching cells without an error is not enough.
        if (!api_ct_attach(body).ok() || aci_GetNumberOfCells(body) == 0) aci_FailStep("Failed to create solid lofted body");
    } else {
        // A sheet has its faces made double-sided instead of getting cells.
        const outcome sheet = api_body_to_2d(body);
        if (!sheet.ok()) FailWithKernelError(sheet, sheetFailure);
    }
    TagAndCleanSeams(body);
    if (aci_GetDebugFlag() > 0) {
        aci_DebugPrint("Saving lofted body to file");
        aci_DebugSaveEntity("loft.sat", body);
    }
}

// A preview: the loft's edges united into one wire body.
void BuildPreview(AcisSkinningInterface*& si, BODY*& body) {
    // Either kernel call failing ends the preview with the same message. The interface must
    // outlive the edge building, so it is deleted last.
    ENTITY_LIST edges;
    if (!api_build_edges_sli(si, edges).ok() || !api_unite_edges(edges, body).ok()) aci_FailStep("Cannot build wires");
    api_delete_sli(si);
}

// The frame of every loft: the cell check off around the bracket, empty cells removed after a
// successful one, no body handed back after a failed one.
template <class F>
bool RunLoft(BODY** result, F&& steps) {
    BODY* body = nullptr;
    // This switch is not scoped, so it has to be paired with the call after the bracket. Run
    // returns after a failed step as well, and the check therefore comes back on either way.
    aci_SetCellValidityCheck(0);
    aci_KernelBracket bracket(aci_KernelBracket::Modify);
    bracket.Run([&](outcome&) { steps(body); });
    aci_SetCellValidityCheck(1);
    // The rollback has undone whatever the steps built, so the pointer they left behind must not
    // reach the caller.
    if (bracket.Failed()) body = nullptr;
    else aci_RemoveEmptyCells(body);
    if (result) *result = body;
    return !bracket.Failed();
}

// The cast relies on the list holding nothing but the wire bodies from aci_BuildLoftSections.
// Order is kept, so index i stays section i.
std::vector<BODY*> AsBodies(ENTITY_LIST& wires) {
    std::vector<BODY*> out;
    for (ENTITY* e : wires) out.push_back(static_cast<BODY*>(e));
    return out;
}

}  // namespace

skin_options aci_TangentLoftSkinOptions(bool mapping, bool solid) {
    skin_options o;
    o.set_arc_length(FALSE);
    o.set_no_twist(mapping ? FALSE : TRUE);
    o.set_align(TRUE);
    o.set_simplify(TRUE);
    o.set_perpendicular(FALSE);
    o.set_solid(solid);
    o.set_closed(FALSE);
    return o;
}

// Fills one record per section, creates the lofting interface from them, adds the mapping curves,
// rescales the tangent factors and builds. Both directions and magnitudes may be null: no
// directions means no laws, no magnitudes means a factor of 1.0 for each section. With
// mappingCount above zero, mappingPoints needs that many rows of 3 * count reals.
bool aci_Loft(ENTITY** sections, int count, const cax_Vector* directions, const double* magnitudes,
              const double* const* mappingPoints, int mappingCount, BODY** result, bool solid) {
    if (!sections || count < 1) {
        aci_StoreErrorMessage("Loft failed");
        if (result) *result = nullptr;
        return false;
    }
    // These vectors stand outside the lambda because the records point into them and because the
    // laws have to be released after the bracket, on success and failure alike.
    std::vector<ENTITY_LIST> coedges(static_cast<std::size_t>(count));
    std::vector<std::vector<COEDGE*>> arrays(static_cast<std::size_t>(count));
    std::vector<std::vector<law*>> laws(static_cast<std::size_t>(count));
    std::vector<Loft_Connected_Coedge_List> records(static_cast<std::size_t>(count));
    const bool ok = RunLoft(result, [&](BODY*& body) {
        // The tangent-law loft runs under the loft kernel version (cax_Modeling_SetLoftApiVersion).
        int major = 0, minor = 0;
        aci_GetLoftApiVersion(&major, &minor);
        // The span lasts until the lambda is left, so the version applies to the calls below and
        // not to the work RunLoft does afterwards.
        acis_version_span loftVersion(AcisVersion(major, minor, 0));
        const cax_Vector zero{0, 0, 0};
        for (int i = 0; i < count; ++i) {
            const std::size_t k = static_cast<std::size_t>(i);
            api_get_coedges(sections[i], coedges[k]);
            for (ENTITY* c : coedges[k]) arrays[k].push_back(static_cast<COEDGE*>(c));
            // A missing or zero direction leaves laws[k] empty, which later gives the record a
            // null law list.
            if (directions && !cax_Vector_Are_Identical(directions[i], zero)) {
                double ux = 0, uy = 0, uz = 0;
                // Only the direction counts: (0, 0, 5) and (0, 0, 1) give the same laws. The
                // strength comes from magnitudes.
                cax_Vector_Get_Unit_Values(directions[i], &ux, &uy, &uz);
                for (COEDGE* c : arrays[k]) {
                    // Laws are reference counted. Each outer law takes its own reference to the
                    // inner ones, so the remove calls below drop just the creating references and
                    // the domain law keeps the chain alive.
                    law* x = new constant_law(ux);
                    law* y = new constant_law(uy);
                    law* z = new constant_law(uz);
                    law* v = new vector_law(x, y, z);
                    // One law per coedge, pushed in coedge order, so laws[k] and arrays[k] match
                    // by index. The domain is that coedge's own parameter range.
                    laws[k].push_back(new domain_law(v, SPAinterval(c->start_param(), c->end_param())));
                    x->remove();
                    y->remove();
                    z->remove();
                    v->remove();
                }
            }
            // The record borrows the arrays, so arrays[k] and laws[k] must not grow from here on.
            records[k].n_list = static_cast<int>(arrays[k].size());
            records[k].coedge_list = arrays[k].data();
            records[k].cross_tg_attr = 1;
            records[k].tangent_factor = magnitudes ? magnitudes[i] : 1.0;
            records[k].law_list = laws[k].empty() ? nullptr : laws[k].data();
        }
        skin_options options = aci_TangentLoftSkinOptions(mappingCount > 0, solid);
        InterfaceGuard<AcisLoftingInterface> li;
        outcome err = api_create_li(count, records.data(), li.obj, &options);
        // The loop stops at the first curve that is refused, and err then carries that error past
        // the remaining steps.
        for (int m = 0; err.ok() && m < mappingCount; ++m) {
            std::vector<SPAposition> points;
            // Row m holds the points one after another, three reals per section: section 2 reads
            // indexes 6, 7 and 8.
            for (int i = 0; i < count; ++i)
                points.emplace_back(mappingPoints[m][3 * i], mappingPoints[m][3 * i + 1], mappingPoints[m][3 * i + 2]);
            err = api_add_mapping_curve_sli(li.obj, count, points.data());
        }
        if (err.ok()) {
            api_breakup_wires_sli(li.obj, 0, count - 1);
            double scale = 1.0;
            // The estimated scale multiplies each section's factor before all are set again: a
            // magnitude of 2.0 with a scale of 1.5 becomes 3.0.
            err = api_estimate_tangent_factor_scale_li(li.obj, scale);
            std::vector<double> factors;
            for (int i = 0; i < count; ++i) factors.push_back((magnitudes ? magnitudes[i] : 1.0) * scale);
            if (err.ok()) err = api_set_tangent_factors_li(li.obj, factors.data());
        }
        bool failed = false;
        // An earlier error skips the build and is taken over as its outcome, so one test below
        // covers all the steps.
        const outcome built = err.ok() ? api_build_body_sli(li.obj, body) : err;
        if (!built.ok() || !body) {
            aci_StoreErrorMessage("Loft failed");
            if (aci_GetDebugFlag() > 1) aci_DebugPrint("Failed loft");
            // The failure is only noted here, because the interface is to be deleted before the
            // error is raised.
            failed = true;
        }
        const outcome deleted = li.obj ? api_delete_sli(li.obj) : outcome(0);
        if (!deleted.ok() || (!body && !failed)) {
            aci_StoreErrorMessage("Loft failed");
            if (aci_GetDebugFlag() > 1) aci_DebugPrint("Failed loft shutdown");
            failed = true;
        }
        if (failed) aci_RaiseApiError();
        // From here on the body is not null, as a null one has set failed and raised above.
        if (FaceCount(body) == 0) aci_FailStep("Sweep failure: profile and/or path are too small");
        if (solid) {
            const outcome cells = api_ct_attach(body);
            if (!cells.ok()) FailWithKernelError(cells, "sweep operation failed");
        } else {
            api_body_to_2d(body);
        }
        TagAndCleanSeams(body);
    });
    // Drops the last reference held here to each domain law. It must follow the bracket, since the
    // lofting interface uses the laws while it is at work.
    for (std::vector<law*>& l : laws)
        for (law* d : l) d->remove();
    return ok;
}

// Checks the record, builds the section wires, then skins them. The checks come first so that a
// bad record costs no kernel work.
bool aci_NewLoft(const aci_LoftRecord& record) {
    // Cleared first, so the early returns below also leave the caller with null.
    if (record.result) *record.result = nullptr;
    // The record is const, so the conversion to radians works on copies.
    double startAngle = record.startAngle;
    double endAngle = record.endAngle;
    if (record.startKind == 3) startAngle *= kDegree;
    if (record.endKind == 3) endAngle *= kDegree;
    // Either both ends have a condition or neither has: kinds 0 and 3 are refused, kinds 1 and 3
    // go through.
    if (record.startKind != record.endKind && (record.startKind == 0 || record.endKind == 0)) {
        aci_StoreErrorMessage("Inconsistent tangent definitions");
        return false;
    }
    if (record.count < 2) {
        aci_StoreErrorMessage("At least two sections must be defined");
        return false;
    }
    ENTITY_LIST wires;
    // The list can hold wires even after a failure, for instance when the sections were built but
    // touch each other, so it is emptied here too.
    if (!aci_BuildLoftSections(record.count, record.sections, wires)) {
        DeleteBodies(wires);
        return false;
    }
    std::vector<BODY*> bodies = AsBodies(wires);
    // Read once, so that starting and ending the journal agree. Only level 2 exactly turns it on.
    const bool debug2 = aci_GetDebugFlag() == 2;
    AcisOptions ao = LoftCallOptions();
    const bool ok = RunLoft(record.result, [&](BODY*& body) {
        if (debug2) {
            aci_SetSatFileHeader();
            api_set_journal_name("LOFT_TANGENT", &ao);
            api_start_journal(&ao);
            for (std::size_t i = 0; i < bodies.size(); ++i)
                aci_WriteEntitySat(("wire-" + std::to_string(i) + ".sat").c_str(), bodies[i]);
        }
        skin_options options;
        options.set_solid(record.solid);
        InterfaceGuard<AcisSkinningInterface> si;
        const int n = static_cast<int>(bodies.size());
        // Without end conditions the short form is used. Otherwise the angles, by now in radians,
        // and the magnitudes go in, with zero vectors in the two vector places.
        const outcome made = record.startKind == 0 && record.endKind == 0
                                 ? api_create_si(n, bodies.data(), si.obj, &options, &ao)
                                 : api_create_si(n, bodies.data(), si.obj, &options, startAngle, endAngle,
                                                 record.startMagnitude, record.endMagnitude, SPAvector(0, 0, 0),
                                                 SPAvector(0, 0, 0), &ao);
        if (!made.ok()) aci_FailStep("Cannot create section");
        // Alignment and twist are settled on the section wires as they came; breaking them up
        // comes after and works on that result.
        if (!api_align_wires_sli(si.obj, 0, 0, &ao).ok()) aci_FailStep("Cannot align wires");
        if (!api_minimize_twist_wires_sli(si.obj, 0, 0, &ao).ok()) aci_FailStep("Cannot minmize twist");
        if (!api_breakup_wires_sli(si.obj, 0, 0, &ao).ok()) aci_FailStep("Cannot breakup wires");
        if (record.preview) BuildPreview(si.obj, body);
        else FinishLoft(si.obj, body, record.solid, "Failed to make lofted shell");
    });
    // Ended outside the bracket, so a loft that failed midway closes its journal as well.
    if (debug2) api_end_journal(&ao);
    // The wires were made before RunLoft's bracket, so its rollback does not cover them and they
    // need deleting by hand.
    DeleteBodies(wires);
    return ok;
}

// Builds the section wires, reduces each path to one joined edge, then skins with those edges as
// guides. No end angles or magnitudes are passed on this route.
bool aci_NewLoftUsingEntities(int count, ENTITY_LIST* sections, BODY** result, bool solid, int pathCount,
                              ENTITY_LIST* paths, bool virtualGuides, bool preview) {
    if (result) *result = nullptr;
    ENTITY_LIST wires;
    if (!aci_BuildLoftSections(count, sections, wires)) {
        DeleteBodies(wires);
        return false;
    }
    std::vector<BODY*> bodies = AsBodies(wires);
    const bool debug2 = aci_GetDebugFlag() == 2;
    AcisOptions ao = LoftCallOptions();
    const bool ok = RunLoft(result, [&](BODY*& body) {
        if (debug2) {
            aci_SetSatFileHeader();
            api_set_journal_name("LOFT_PATH", &ao);
            api_start_journal(&ao);
        }
        std::vector<EDGE*> guides;
        for (int p = 0; p < pathCount; ++p) {
            ENTITY_LIST edges;
            // Null entries, other entities and coedges without an edge are skipped. The list holds
            // an edge once, even if two of its coedges are in the path.
            for (ENTITY* c : paths[p])
                if (c && is_COEDGE(c) && static_cast<COEDGE*>(c)->edge()) edges.add(static_cast<COEDGE*>(c)->edge());
            int made = 0;
            BODY** pathWires = nullptr;
            const bool sorted = aci_Edge::SortAndMakeWires(edges, made, pathWires, true, false, nullptr);
            // Only the array is freed by the delete below, not the wire bodies it lists.
            BODY* wire = sorted && made > 0 ? pathWires[0] : nullptr;
            delete[] pathWires;
            if (!wire) aci_FailStep("Failed to make path");
            if (made > 1) aci_FailStep("Path is branched.\nPath must be formed of edges which make a simple connected chain");
            ENTITY_LIST wireEdges;
            api_get_edges(wire, wireEdges);
            std::vector<EDGE*> copies;
            for (ENTITY* e : wireEdges) {
                // The guide is joined from copies, because the wire that owns these edges is
                // deleted right after the loop.
                EDGE* copy = aci_Edge::Copy(static_cast<EDGE*>(e), false);
                if (!copy) aci_FailStep("Failed to copy edge for path");
                copies.push_back(copy);
            }
            api_delent(wire);
            EDGE* joined = copies.empty() ? nullptr : copies.front();
            // Joins from the front, one edge at a time: four copies take three calls, and a single
            // copy is used as it is.
            for (std::size_t i = 1; joined && i < copies.size(); ++i) {
                EDGE* next = nullptr;
                const outcome r = api_combine_edges(joined, copies[i], next);
                if (!r.ok() || !next) FailWithKernelError(r, "Failed to combine edge for path");
                joined = next;
            }
            if (!joined) aci_FailStep("Failed to combine edge for path");
            guides.push_back(joined);
        }
        skin_options options;
        options.set_solid(solid);
        options.set_virtualGuides(virtualGuides);
        InterfaceGuard<AcisSkinningInterface> si;
        if (!api_create_si(static_cast<int>(bodies.size()), bodies.data(), si.obj, &options, &ao).ok())
            aci_FailStep("Cannot create wires");
        if (!api_align_wires_sli(si.obj, 0, 0, &ao).ok()) aci_FailStep("Cannot align wires");
        if (!api_minimize_twist_wires_sli(si.obj, 0, 0, &ao).ok()) aci_FailStep("Cannot minmize twist");
        // Guides go in after the twist step and before the wires are broken up.
        for (EDGE* guide : guides) {
            const outcome r = api_add_guide_curve_si(si.obj, guide, &ao);
            if (!r.ok()) FailWithKernelError(r, "Cannot set guide curve");
        }
        if (!api_breakup_wires_sli(si.obj, 0, 0, &ao).ok()) aci_FailStep("Cannot breakup wires");
        if (preview) {
            BuildPreview(si.obj, body);
            if (aci_GetDebugFlag() > 0) {
                aci_DebugPrint("Saving preview lofted body to file");
                aci_DebugSaveEntity("preview_loft.sat", body);
            }
        } else {
            FinishLoft(si.obj, body, solid, "Failed to create shell lofted body");
        }
    });
    if (debug2) api_end_journal(&ao);
    DeleteBodies(wires);
    return ok;
}

// Measures the gap between the two end sections and derives the defaults from it. The four outputs
// are also inputs: for kind 3 the values passed in are used. On failure they stay as they were.
bool aci_ComputeLoftDefaultTangent(ENTITY_LIST& first, ENTITY_LIST& last, int startKind, double* startAngle,
                                   double* startMagnitude, int endKind, double* endAngle, double* endMagnitude) {
    if (startKind == 0 || endKind == 0) return true;
    ENTITY_LIST sections[2];
    for (ENTITY* e : first) sections[0].add(e);
    for (ENTITY* e : last) sections[1].add(e);
    ENTITY_LIST wires;
    if (!aci_BuildLoftSections(2, sections, wires)) {
        DeleteBodies(wires);
        return false;
    }
    double distance = 0.0;
    // A failed step inside ends the bracket with a bad outcome, which is tested once the wires are
    // deleted.
    const outcome measured = aci_InQueryBracket([&](outcome&) {
        for (ENTITY* w : wires) {
            if (!aci_IsBodyPlanar(static_cast<BODY*>(w), 0.00001))
                aci_FailStep("Loft with non-planar end sections may not define end conditions");
        }
        SPAposition a, b;
        const outcome r = api_entity_entity_distance(wires[0], wires[1], a, b, distance);
        // A distance of zero is refused, since both default magnitudes are multiples of it and
        // would vanish.
        if (!r.ok() || distance == 0.0)
            aci_FailStep("Computation of loft magnitudes failed, use Path or specify None for tangency");
    });
    DeleteBodies(wires);
    if (!measured.ok()) return false;
    // Kind 1 gives a right angle in radians and kind 2 gives zero, both of which aci_NewLoft takes
    // unconverted. Another kind keeps the given angle, so a kind-3 angle remains in degrees.
    auto angle = [](int kind, double given) { return kind == 1 ? 1.5707963267948966 : kind == 2 ? 0.0 : given; };
    // Kind 3 scales the distance by the given value over 25: distance 50 and value 10 give 20.
    // Other kinds use the distance itself, here 50.
    auto magnitude = [&](int kind, double given) { return kind == 3 ? distance * given / 25.0 : distance; };
    *startAngle = angle(startKind, *startAngle);
    *endAngle = angle(endKind, *endAngle);
    *startMagnitude = magnitude(startKind, *startMagnitude);
    *endMagnitude = magnitude(endKind, *endMagnitude);
    return true;
}
