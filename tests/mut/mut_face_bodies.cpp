/*
 * Builds small kernel bodies for tests out of plain numbers: flat sheet faces from a list of
 * boundary pieces, single faces on several kinds of surface, and two ready-made solids. A piece
 * becomes an edge, the edges become a wire, and covering that wire gives the face. A null edge or
 * face is passed on as a null body, so a caller tests only the final pointer. The public body
 * builders call Start first, because the kernel must be running before geometry is made.
 */
#include "mut_face_bodies.h"

#include <cmath>

#include "aci/impl/aci_AttribRegistry.h"
#include "fixtures/kernel_fixtures.h"
#include "fixtures/model_start.h"
#include "kernel/kernel_api.h"
#include "kernel/ops_build/build_api.h"

namespace mut_test {

namespace {

EDGE* SplineEdge(const Piece& p) {
    std::vector<SPAposition> pts{SPAposition(p.fromX, p.fromY, 0)};
    for (const auto& q : p.through) pts.emplace_back(q.first, q.second, 0);
    pts.emplace_back(p.toX, p.toY, 0);
    const int n = static_cast<int>(pts.size());
    bs3_curve bs = nullptr;
    if (p.polyline) {
        // A degree 1 curve over n control points needs n + 2 knots, so the first and last values
        // are doubled: three points give 0, 0, 1, 2, 2. The control points then lie on the curve
        // itself.
        std::vector<double> knots{0.0};
        for (int i = 0; i < n; ++i) knots.push_back(i);
        knots.push_back(n - 1);
        bs = bs3_curve_from_ctrlpts(1, FALSE, FALSE, FALSE, n, pts.data(), nullptr, 1e-9,
                                    static_cast<int>(knots.size()), knots.data(), 1e-9);
    } else {
        bs = bs3_curve_interp(n, pts.data());
    }
    EDGE* e = nullptr;
    return bs && api_mk_ed_bs3_curve(bs, e).ok() ? e : nullptr;
}

EDGE* MakeEdge(const Piece& p) {
    EDGE* e = nullptr;
    // Through points win over `arc`: a piece with both set becomes a spline.
    if (!p.through.empty()) return SplineEdge(p);
    if (!p.arc) return api_mk_ed_line(SPAposition(p.fromX, p.fromY, 0), SPAposition(p.toX, p.toY, 0), e).ok() ? e : nullptr;
    const double a0 = std::atan2(p.fromY - p.centreY, p.fromX - p.centreX);
    const double a1 = std::atan2(p.toY - p.centreY, p.toX - p.centreX);
    // Counter-clockwise about +z, or about -z for a clockwise arc.
    const double sign = p.clockwise ? -1.0 : 1.0;
    // The span must be positive. For the clockwise arc (10, 7) to (7, 10) about (10, 10), a0 is
    // -90 and a1 is 180 degrees, so the span starts at -270 and one full turn makes it 90. Equal
    // end points give 0 and so a full circle.
    double span = sign * (a1 - a0);
    while (span <= 1e-9) span += 2 * M_PI;
    // The radius comes from the start point alone; `to` sets only the end angle, so it must lie at
    // the same distance from the centre or the edge will miss the next piece.
    const SPAvector major(p.fromX - p.centreX, p.fromY - p.centreY, 0);
    return api_mk_ed_ellipse(SPAposition(p.centreX, p.centreY, 0), SPAunit_vector(0, 0, sign), major, 1.0, 0.0, span, e)
                   .ok()
               ? e
               : nullptr;
}

// A null new transform leaves the body with none of its own, so the geometry holds the final
// coordinates.
BODY* Settled(BODY* body) { return body && api_change_body_trans(body, nullptr).ok() ? body : nullptr; }

BODY* InBody(FACE* face) {
    BODY* body = nullptr;
    return face && api_mk_by_faces(nullptr, 1, &face, body).ok() ? Settled(body) : nullptr;
}

}  // namespace

void Start() { kernel_fixtures::start_modeller_with_attributes(false); }

Piece Arc(double fromX, double fromY, double toX, double toY, double centreX, double centreY, bool clockwise) {
    Piece p{fromX, fromY, toX, toY};
    p.arc = true;
    p.centreX = centreX;
    p.centreY = centreY;
    p.clockwise = clockwise;
    return p;
}

std::vector<Piece> Polygon(const std::vector<std::pair<double, double>>& corners) {
    std::vector<Piece> out;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const auto& a = corners[i];
        // The modulo joins the last corner back to the first, so callers don't repeat it.
        const auto& b = corners[(i + 1) % corners.size()];
        out.push_back(Piece{a.first, a.second, b.first, b.second});
    }
    return out;
}

BODY* BoundaryBody(const std::vector<Piece>& boundary) {
    Start();
    std::vector<EDGE*> edges;
    for (const Piece& p : boundary) {
        EDGE* e = MakeEdge(p);
        if (!e) return nullptr;
        edges.push_back(e);
    }
    BODY* wire = nullptr;
    ENTITY_LIST faces;
    if (!api_make_ewire(static_cast<int>(edges.size()), edges.data(), wire).ok() ||
        !api_cover_wires(wire, nullptr, faces).ok())
        return nullptr;
    return Settled(wire);
}

BODY* SurfaceFace(int which) {
    Start();
    const SPAposition o(0, 0, 0);
    const SPAunit_vector z(0, 0, 1);
    // Cosine for the cones' sine of 0.5, as 0.25 + 0.75 = 1.
    const double pi = M_PI, cosine = std::sqrt(0.75);
    FACE* f = nullptr;
    switch (which) {
        case 0: api_make_cnface(o, z, SPAvector(2, 0, 0), 1.0, 0.0, 1.0, 0, pi, 3, f); break;
        case 1: api_make_cnface(o, z, SPAvector(2, 0, 0), 1.0, 0.5, cosine, 0, pi, 1, f); break;
        case 2: api_make_cnface(o, z, SPAvector(2, 0, 0), 0.5, 0.0, 1.0, 0, pi, 3, f); break;
        case 3: api_make_cnface(o, z, SPAvector(2, 0, 0), 0.5, 0.5, cosine, 0, pi, 1, f); break;
        case 4: api_make_trface(o, z, 3, 1, SPAposition(4, 0, 0), 0, pi, 0, pi, f); break;
        case 5: api_make_trface(o, z, 1, 2, SPAposition(3, 0, 0), 0, pi / 2, 0, pi, f); break;
        case 6: api_make_trface(o, z, 2, 2, SPAposition(4, 0, 0), 0, pi / 2, 0, pi, f); break;
        case 7: api_make_spface(o, 2, SPAunit_vector(1, 0, 0), z, -1, 1, 0, pi, f); break;
        case 8: api_face_plane(o, 2, 2, nullptr, f); break;
        default: {
            // A filling surface over a wire that does not lie in a plane.
            const SPAposition pts[5] = {{0, 0, 0}, {4, 0, 1}, {4, 4, 0}, {0, 4, 1}, {0, 0, 0}};
            BODY* wire = nullptr;
            ENTITY_LIST faces;
            if (!api_make_wire(nullptr, 5, pts, wire).ok() || !api_cover_wires(wire, nullptr, faces).ok()) return nullptr;
            return Settled(wire);
        }
    }
    return InBody(f);
}

BODY* Block() {
    Start();
    return Settled(kernel_fixtures::make_block(0, 10));
}

BODY* PlateWithHole() {
    Start();
    return Settled(kernel_fixtures::make_plate_with_hole());
}

}  // namespace mut_test
