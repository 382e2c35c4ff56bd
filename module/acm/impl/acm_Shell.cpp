// Shell primitives, N-sided patches and shells from faces.
#include "acm/impl/acm_Shell.h"

#include <vector>

#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_Face.h"
#include "aci/impl/aci_InterfaceState.h"
#include "acm/impl/acm_ShellSupport.h"
#include "app/aio/aio_Streams.h"
#include "cax/impl/cax_KernelValues.h"
#include "kernel/entity_list.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/ops_bool/bool_api.h"
#include "kernel/ops_build/build_api.h"
#include "kernel/ops_local/local_api.h"
#include "kernel/topology.h"
#include "aci/impl/aci_BodyKinds.h"

using namespace acm_shell;

namespace {

// The body's sheet from one face just made (both primitives share these steps and messages).
BODY* SheetOfFace(FACE* face) {
    // Only the text message is stored if either step fails, without the kernel error number that
    // Require adds in other operations.
    BODY* body = nullptr;
    RequireMessageOnly(api_mk_by_faces(nullptr, 1, &face, body), "failed to make body from face - error:\t");
    RequireMessageOnly(api_body_to_2d(body), "failed to convert into double-sided sheet - error:\t");
    return body;
}

// Runs the body of a primitive in an API bracket without update; *out gets the body on success.
template <class F>
bool MakeInBracket(BODY** out, F&& make) {
    // The result is cleared before anything can fail, and set again only once the bracket has
    // succeeded. A raise inside make() leaves made null and the bracket failed, so the caller sees
    // false and a null body.
    if (out) *out = nullptr;
    BODY* made = nullptr;
    aci_KernelBracket bracket(aci_KernelBracket::ModifyNoUpdate);
    bracket.Run([&](outcome&) { made = make(); });
    if (bracket.Failed() || !made) return false;
    if (out) *out = made;
    return true;
}

// The curve parameter of an edge parameter (edge parameters run in the edge's sense).
double CurveParam(const EDGE* edge, double t) { return edge->sense() == REVERSED ? -t : t; }

// The direction along the coedge at the edge parameter t.
SPAvector CoedgeTangent(const COEDGE* coedge, double t) {
    // The curve's own direction must be negated once if the edge is reversed and once more if the
    // coedge is reversed against the edge. The two cancel when both are REVERSED, so comparing the
    // senses is enough.
    const EDGE* edge = coedge->edge();
    SPAvector d = edge->geometry()->equation().eval_direction(CurveParam(edge, t));
    if (coedge->sense() != edge->sense()) d = -d;
    return d;
}

// A wire may hang on the first shell of the first lump or directly on the body, so both places are
// tried, the shell first.
WIRE* FirstWire(BODY* body) {
    if (!body) return nullptr;
    if (body->lump() && body->lump()->shell() && body->lump()->shell()->wire()) return body->lump()->shell()->wire();
    return body->wire();
}

// Whether every copied edge other than `skip` lies on the surface within 0.0001 at its seven
// interior eighths.
bool HoldsEdges(const surface& surf, int count, EDGE* const* edges, int skip) {
    // For an edge running from 0 to 8 the samples are at 1, 2, ... 7; the end points are not
    // tested. An edge without geometry fails the whole surface. With a single edge that is also
    // skipped, nothing is tested and the answer is true.
    for (int i = 0; i < count; ++i) {
        if (i == skip) continue;
        const EDGE* e = edges[i];
        if (!e || !e->geometry()) return false;
        const double t0 = e->start_param(), t1 = e->end_param();
        const curve& c = e->geometry()->equation();
        for (int j = 1; j <= 7; ++j) {
            const SPAposition p = c.eval_position(CurveParam(e, t0 + j * (t1 - t0) / 8.0));
            SPAposition foot;
            surf.point_perp(p, foot);
            if ((p - foot).len() > 0.0001) return false;
        }
    }
    return true;
}

}  // namespace

bool acm_Shell::MakeConeShell(const cax_Point& centre, const cax_Vector& axis, const cax_Vector& majorAxis,
                              double radiusRatio, double sine, double cosine, double startAngle, double endAngle,
                              double height, BODY** body) {
    return MakeInBracket(body, [&]() {
        FACE* face = nullptr;
        // The major axis keeps its length because the kernel takes the base radius from it,
        // whereas the axis only gives a direction. A sine of 0 with a cosine of 1 gives a
        // cylinder.
        RequireMessageOnly(api_make_cnface(Acis(centre), UnitAcis(axis), Acis(majorAxis), radiusRatio, sine, cosine,
                                           Radians(startAngle), Radians(endAngle), height, face),
                           "failed to create a conical face - error:\t");
        return SheetOfFace(face);
    });
}

bool acm_Shell::MakeSphereShell(const cax_Point& centre, const cax_Vector& originDir, const cax_Vector& poleDir,
                                double radius, double angle1, double angle2, double angle3, double angle4,
                                BODY** body) {
    return MakeInBracket(body, [&]() {
        FACE* face = nullptr;
        // The radius is passed on its own, so both directions can be reduced to unit vectors.
        RequireMessageOnly(api_make_spface(Acis(centre), radius, UnitAcis(originDir), UnitAcis(poleDir),
                                           Radians(angle1), Radians(angle2), Radians(angle3), Radians(angle4), face),
                           "failed to create a spherical face - error:\t");
        return SheetOfFace(face);
    });
}

// The first surface that fits wins, so the order of the coedges can decide the result.
// copiedEdges[i] must be the copy of the edge of coedges[i], since index a is used to leave out
// the edge that already borders the candidate face. The surface returned belongs to the model face
// and is not a copy.
const surface* acm_Shell::FindBestFitSurface(int count, EDGE* const* copiedEdges, COEDGE* const* coedges) {
    for (int a = 0; a < count; ++a) {
        COEDGE* first = coedges[a];
        COEDGE* c = first;
        // Around the partner ring from the coedge itself; a coedge outside any loop ends the walk.
        for (int guard = 0; c && guard < 100000; ++guard) {
            LOOP* loop = c->loop();
            if (!loop) break;
            FACE* face = loop->face();
            if (face && face->geometry()) {
                const surface& surf = face->geometry()->equation();
                if (HoldsEdges(surf, count, copiedEdges, a)) {
                    if (DebugLevelIs(1)) aio_cout << "Best fit surface has been found for N-sided patch." << "\n";
                    return &surf;
                }
            }
            // A null partner, as on a free edge, ends the walk, as does coming back to the first
            // coedge. The guard count stops a ring that never returns to it.
            c = c->partner();
            if (c == first) break;
        }
    }
    return nullptr;
}

bool acm_Shell::WireConformsToSurfaceNormal(BODY* wire, const surface& surf) {
    WIRE* w = FirstWire(wire);
    COEDGE* first = w ? w->coedge() : nullptr;
    COEDGE* previous = first ? first->previous() : nullptr;
    // The corner test needs a coedge that ends where the first one starts; an open wire has no
    // such corner.
    if (!previous || previous->end() != first->start()) {
        aci_StoreErrorMessage("ERROR: coedges of wire body do not form a closed loop.");
        return false;
    }
    const EDGE* e1 = first->edge();
    const EDGE* e0 = previous->edge();
    // Both tangents are taken at the shared vertex: the start of the first coedge and the end of
    // the previous one. A REVERSED coedge starts at its edge's end parameter, hence the swapped
    // choice.
    const SPAvector t1 = CoedgeTangent(first, first->sense() == REVERSED ? e1->end_param() : e1->start_param());
    const SPAvector t0 = CoedgeTangent(previous, previous->sense() == REVERSED ? e0->start_param() : e0->end_param());
    const SPAvector normal = surf.point_normal(first->start()->position());
    // Here * is the cross product and % the dot product. Tangents (1,0,0) then (0,1,0) give
    // (0,0,1): true for a normal of +z, false for -z. Collinear tangents give 0 and count as
    // conforming.
    return (t0 * t1) % normal >= 0.0;
}

bool acm_Shell::ShellNCoedgesInterpolate(COEDGE* const* coedges, int count, const cax_Transform* transform,
                                         BODY** body) {
    if (body) *body = nullptr;
    if (!coedges || count < 1 || count > kMaxPatchCoedges) {
        aci_StoreErrorMessage("Error: an N-sided patch takes from 1 to 127 coedges");
        return false;
    }
    std::vector<EDGE*> copies(static_cast<size_t>(count), nullptr);
    return MakeInBracket(body, [&]() {
        for (int i = 0; i < count; ++i) {
            EDGE* edge = coedges[i] ? coedges[i]->edge() : nullptr;
            // The wire is built from copies, so covering, reversing and transforming it leave the
            // model's edges alone.
            Require(api_edge(edge, copies[i]), "Error: failed to copy edge - error:\t");
        }
        const surface* surf = FindBestFitSurface(count, copies.data(), coedges);
        BODY* wire = nullptr;
        Require(api_make_ewire(count, copies.data(), wire), "Error: failed to make wire from copied edge - error:\t");
        // With no fitting surface the direction check is skipped, and the null surf leaves the
        // choice of surface to the kernel.
        if (surf && !WireConformsToSurfaceNormal(wire, *surf)) {
            Require(api_reverse_body(wire), "Error: failed to reverse wire sense - error:\t");
            if (DebugLevelIs(1)) aio_cout << "Wire sense reversed." << "\n";
            // Reversing flips the sign of a real corner, so a second failure means the wire cannot
            // be matched. An open wire ends here too, as it fails both checks.
            if (!WireConformsToSurfaceNormal(wire, *surf))
                Abandon("Error: failed to make wire conform with surface normal\n");
        }
        ENTITY_LIST faces;
        Require(api_cover_wires(wire, surf, faces), "Error: failed to cover wire - error:\t");
        // The tool must be exactly one face, so a cover that yields none or several is abandoned.
        if (faces.iteration_count() != 1) Abandon("Error: failed to construct face by wire cover \n");
        Require(api_body_to_2d(wire), "Error: failed to convert into double-sided sheet - error:\t");
        Require(aci_ApplyTransform(wire, transform), "Error: failed to transform body - error:\t");
        // Setting a null body transform moves the transform just applied into the geometry, so the
        // shape stays in place and the body carries no transform of its own.
        Require(api_change_body_trans(wire, nullptr), "Error: failed to transform body - error:\t");
        return wire;
    });
}

bool acm_Shell::MakeShellFromFaces(int count, FACE* const* faces, const cax_Transform* transforms, BODY** body) {
    return MakeInBracket(body, [&]() {
        BODY* shell = nullptr;
        const outcome made = api_body(shell);
        // Handled by hand because this step stores the kernel error number without a text message.
        if (!made.ok()) {
            aci_StoreAcisError(made.error_number());
            aci_RaiseApiError();
        }
        for (int i = 0; i < count; ++i) {
            // A null array with a positive count, or a face that cannot be copied, abandons the
            // whole operation rather than leaving that face out.
            BODY* copy = faces ? aci_Face::CopyToBody(faces[i]) : nullptr;
            if (!copy) aci_RaiseApiError();
            Require(aci_ApplyTransform(copy, transforms ? &transforms[i] : nullptr),
                    "Error: failed to transform body - error:\t");
            // The copy is the tool and shell the blank: the union ends up in shell and the kernel
            // consumes the copy, so copy must not be used afterwards. Starting from an empty body
            // lets the first face go through the same step as the rest.
            Require(api_unite(copy, shell), "failed to unite shells - error:\t");
        }
        return shell;
    });
}
