// The cell as an engine solid, its mass properties, and the check of a lump's cells.
#include "kernel/cells/ct_internal.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include <BOPAlgo_MakerVolume.hxx>
#include <BRepClass3d_SolidClassifier.hxx>
#include <BRepGProp.hxx>
#include <BRep_Builder.hxx>
#include <GProp_GProps.hxx>
#include <GProp_PrincipalProps.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopTools_ListIteratorOfListOfShape.hxx>
#include <TopAbs.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <gp_Pnt.hxx>

#include "kernel/api_bracket.h"
#include "kernel/occ/occ_convert.h"
#include "kernel/helpers/entity_checks.h"
#include "kernel/helpers/topo_edit.h"
#include "kernel/options.h"
#include "kernel/geom/tolerances.h"

namespace ct_detail {

namespace {

// The relative accuracy of the volume the check asks for: enough to tell a positive volume
// from none, cheaper than a caller's measurement.
constexpr double kCheckAccuracy = 1e-4;

}  // namespace

// --- the cell as an Open CASCADE solid ---------------------------------------------------------
TopoDS_Solid cell_solid(CELL3D* cell, occ_body_converter& conv) {
    // Each cell shell becomes one shell of the solid, so a cell with an inner void gets an outer
    // shell and a shell for the void. An empty cell shell is left out.
    BRep_Builder bb;
    TopoDS_Solid so;
    bb.MakeSolid(so);
    for (CSHELL* s = cell->cshell(); s; s = s->next()) {
        TopoDS_Shell sh;
        bb.MakeShell(sh);
        bool any = false;
        for (CFACE* cf = s->cface(); cf; cf = cf->next()) {
            if (!is_live(cf->face())) sys_error(kernel_err::BAD_TOPOLOGY, cell);
            TopoDS_Face tf = conv.to_face(cf->face(), true);
            // A FORWARD cell face has the cell behind its face, so the face normal already points
            // out of the cell. A REVERSED one has the cell in front and is flipped, which gives an
            // internal face opposite orientations in the solids of its two cells.
            bb.Add(sh, cf->sense() == REVERSED ? tf.Reversed() : tf);
            any = true;
        }
        if (!any) continue;
        // BRep_Builder does not work out closedness, so the flag is set by hand, on the premise
        // that the faces of a cell shell enclose a region.
        sh.Closed(Standard_True);
        bb.Add(so, sh);
    }
    return so;
}

void check_cell3d(CELL3D* cell) {
    check_live(cell);
    // A cell without shells is one that an attachment has emptied. It bounds nothing, so the
    // functions that classify, measure, copy or vacate a cell call this first.
    if (!cell->cshell()) sys_error(kernel_err::BAD_TOPOLOGY, cell);
}

cell_props props_of(CELL3D* cell, double req) {
    occ_body_converter conv;
    TopoDS_Solid so = cell_solid(cell, conv);
    GProp_GProps g;
    // A zero or negative request falls back to the kernel's default integration accuracy.
    const double eps = req > 0 ? req : kernel_tol::integration;
    cell_props p;
    try {
        p.accy = std::fabs(BRepGProp::VolumeProperties(so, g, eps));
    } catch (const Standard_Failure&) {
        sys_error(kernel_err::API_FAILED, cell);
    }
    // The volume is signed: a solid whose faces point inward comes out negative, and check_lump
    // relies on that sign.
    p.volume = g.Mass();
    // With no volume there is no centre of mass to speak of, so the other properties keep their
    // initial values. A negative volume still goes through.
    if (std::fabs(p.volume) > 0) {
        const gp_Pnt c = g.CentreOfMass();
        p.centroid = SPAposition(c.X(), c.Y(), c.Z());
        // Open CASCADE gives this matrix about the centre of mass, which is why
        // api_ct_cell_mass_pr has to shift it to the root point. gp_Mat counts from 1, so m(1, 1)
        // goes to element (0, 0).
        const gp_Mat m = g.MatrixOfInertia();
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k) p.inertia_c.set_element(r, k, m(r + 1, k + 1));
        const GProp_PrincipalProps pp = g.PrincipalProperties();
        double ix = 0, iy = 0, iz = 0;
        pp.Moments(ix, iy, iz);
        p.moments[0] = ix;
        p.moments[1] = iy;
        p.moments[2] = iz;
        // The axes are stored in the order of the moments: axes[i] belongs to moments[i].
        const gp_Vec a1 = pp.FirstAxisOfInertia(), a2 = pp.SecondAxisOfInertia(), a3 = pp.ThirdAxisOfInertia();
        p.axes[0] = SPAunit_vector(a1.X(), a1.Y(), a1.Z());
        p.axes[1] = SPAunit_vector(a2.X(), a2.Y(), a2.Z());
        p.axes[2] = SPAunit_vector(a3.X(), a3.Y(), a3.Z());
    }
    return p;
}

// --- the check --------------------------------------------------------------------------------
void fault(ENTITY* ent, ENTITY_LIST* bad, FILE* report, const char* text, int& n) {
    // The fault is counted even when the caller gave neither a list nor a file, so the return
    // value of check_lump holds in every case.
    ++n;
    if (bad && ent) bad->add(ent);
    if (report) std::fprintf(report, "cellular topology: %s\n", text);
}

int check_lump(LUMP* lump, ENTITY_LIST* bad, FILE* report, bool skip_emptied, ENTITY_LIST* positive) {
    int n = 0;
    ATTRIB_CELL* a = find_cell_attrib(lump);
    // A lump without cells is not a fault.
    if (!a) return 0;
    ATTRIB* second = find_next_attrib(a, ATTRIB_CT_TYPE, ATTRIB_CELL_TYPE);
    if (second) fault(lump, bad, report, "lump with more than one cell attribute", n);
    std::set<const FACE*> lump_faces;
    for (FACE* f : topo_edit::lump_faces(lump)) lump_faces.insert(f);
    // Counts how many cell faces lie on each face over all cells of the lump; the loop at the end
    // compares the counts with the sidedness of the faces.
    std::map<const FACE*, int> uses;
    int guard = 0;
    for (CELL* c = a->cell(); c; c = c->next()) {
        // A list linked back into itself would never reach null, so the walk gives up after a
        // million cells and reports that as a fault.
        if (++guard > 1000000) {
            fault(lump, bad, report, "cell list does not end", n);
            break;
        }
        if (c->is_deleted()) {
            fault(lump, bad, report, "deleted cell in the list", n);
            continue;
        }
        if (c->lump() != lump) fault(c, bad, report, "cell of another lump", n);
        auto check_cface = [&](CFACE* cf, CELL* owner) {
            FACE* f = cf->face();
            // A face that is gone or belongs to another lump is reported and left out of the
            // counts, and the tests below, which read the face, are skipped.
            if (!is_live(f) || !lump_faces.count(f)) {
                fault(owner, bad, report, "cell face without a face of the lump", n);
                return;
            }
            ++uses[f];
            ATTRIB_FACECFACE* fa = find_cface_attrib(f);
            const bool fwd = cf->sense() == FORWARD;
            // For a 3-D cell the slot must match the sense: FORWARD goes with the back slot,
            // REVERSED with the front one. A 2-D cell may be named by either slot.
            if (!fa || (is_CELL3D(owner) && (fwd ? fa->back_cface() : fa->front_cface()) != cf) ||
                (is_CELL2D(owner) && fa->front_cface() != cf && fa->back_cface() != cf))
                fault(owner, bad, report, "face attribute does not name the cell face", n);
            if (is_CELL3D(owner)) {
                if (is_sheet(f)) fault(owner, bad, report, "sheet face bounding a 3-D cell", n);
                // A single-sided face has material only behind it, so a 3-D cell can use it only
                // in the FORWARD sense.
                if (f->sides() == SINGLE_SIDED && !fwd) fault(owner, bad, report, "cell in front of a single-sided face", n);
            }
        };
        if (is_CELL3D(c)) {
            auto* c3 = static_cast<CELL3D*>(c);
            if (!c3->cshell()) {
                if (skip_emptied) continue;   // emptied by this attachment, for the caller to remove
                fault(c, bad, report, "3-D cell without a cell shell", n);
                continue;
            }
            for (CSHELL* s = c3->cshell(); s; s = s->next()) {
                if (s->cell() != c3) fault(c, bad, report, "cell shell of another cell", n);
                if (!s->cface()) fault(c, bad, report, "cell shell without a cell face", n);
                for (CFACE* cf = s->cface(); cf; cf = cf->next()) {
                    if (cf->cshell() != s) fault(c, bad, report, "cell face of another shell", n);
                    check_cface(cf, c);
                }
            }
            // Invalid cells are not measured, so they are neither reported for their volume nor
            // listed as positive.
            if (c->valid()) {
                const cell_props p = props_of(c3, kCheckAccuracy);
                // Written as a negated comparison so that a volume that is not a number is a fault
                // too.
                if (!(p.volume > 0)) fault(c, bad, report, "3-D cell without a positive volume", n);
                else if (positive) positive->add(c);
            }
        } else if (is_CELL2D(c)) {
            auto* c2 = static_cast<CELL2D*>(c);
            if (!c2->cface()) fault(c, bad, report, "2-D cell without a cell face", n);
            for (CFACE* cf = c2->cface(); cf; cf = cf->next()) check_cface(cf, c);
        } else {
            fault(c, bad, report, "cell of an unknown kind", n);
        }
    }
    for (FACE* f : topo_edit::lump_faces(lump)) {
        const int u = uses.count(f) ? uses[f] : 0;
        // An internal face has material on both sides, so two uses are right, whether by two cells
        // or twice by one cell as a fin. No use at all is accepted as well; exactly one means that
        // a side has lost its cell.
        if (is_internal(f) && u == 1) fault(lump, bad, report, "internal face with a cell on one side only", n);
        if (f->sides() == SINGLE_SIDED && u > 1) fault(lump, bad, report, "single-sided face bounding two cells", n);
    }
    return n;
}

}  // namespace ct_detail
