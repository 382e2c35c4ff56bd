/*
 * Saves and restores curves, surfaces and parameter-space curves. A curve or surface record is a
 * type name, the data that define the shape, and then its parameter map; the reader builds the
 * object from the first two and sets the map on it afterwards. Each writer and its reader go
 * through the same values in the same order, so a change to one needs the same change in the
 * other. Spline shapes travel as Open CASCADE text, whose counts are checked before the engine
 * parses it. Records nest: a pcurve may hold a surface, and a surface a defining curve.
 */
#include "kernel/io/geom_records.h"

#include <GeomTools.hxx>
#include <Standard_Failure.hxx>

#include <cctype>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/geom/geom_occ.h"
#include "kernel/io/io_context.h"
#include "kernel/io/io_errors.h"
#include "kernel/io/record_io.h"
#include "kernel/geom/tolerances.h"

namespace {

// Later tests such as a == 0.0 or r <= 0.0 are false for a NaN, so they rely on this check having
// come first.
double read_finite() {
    const double v = read_real();
    if (!std::isfinite(v)) kernel_io_error(kernel_io_err::BAD_GEOMETRY, "non-finite value");
    return v;
}

SPAposition read_finite_position() {
    const SPAposition p = read_position();
    for (int k = 0; k < 3; ++k)
        if (!std::isfinite(p[k])) kernel_io_error(kernel_io_err::BAD_GEOMETRY, "non-finite position");
    return p;
}

SPAvector read_finite_vector() {
    const SPAvector v = read_vector();
    for (int k = 0; k < 3; ++k)
        if (!std::isfinite(v[k])) kernel_io_error(kernel_io_err::BAD_GEOMETRY, "non-finite vector");
    return v;
}

// Expects a finite vector, since a NaN length would pass the comparison. A vector shorter than the
// rounding tolerance gives no usable direction.
SPAunit_vector as_unit(const SPAvector& v) {
    if (v.len() < kernel_tol::rounding) kernel_io_error(kernel_io_err::BAD_GEOMETRY, "zero direction");
    return SPAunit_vector(v.x(), v.y(), v.z());
}

// --- Open CASCADE's geometry text, checked before it is parsed: every count it announces must
// fit in the text, so that a damaged count cannot make the reader allocate or loop without end.
std::vector<std::string> tokens_of(const std::string& text) {
    // The words a stream would extract (split at the C locale's white space), without one.
    std::vector<std::string> t;
    // isspace is defined for unsigned char values, so a negative char has to be converted first.
    auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    // The inner loops do the advancing. Text that ends in white space leaves start equal to i at
    // the end, and the test below then adds no empty word.
    for (std::size_t i = 0, n = text.size(); i < n;) {
        while (i < n && space(text[i])) ++i;
        const std::size_t start = i;
        while (i < n && !space(text[i])) ++i;
        if (i > start) t.emplace_back(text, start, i - start);
    }
    return t;
}

// The whole word must be a number: "12" passes, "12x" and "1.5" do not. An index past the end is
// simply false, so callers may probe ahead without testing the size. strtol clamps a number too
// large for a long, and the range tests on degrees and counts then refuse it.
bool tok_int(const std::vector<std::string>& t, std::size_t i, long& v) {
    if (i >= t.size()) return false;
    char* end = nullptr;
    v = std::strtol(t[i].c_str(), &end, 10);
    return end == t[i].c_str() + t[i].size();
}

// Checks one curve (dim 2 or 3) starting at token i; gives the index after its header part.
bool check_curve_text(const std::vector<std::string>& t, std::size_t i, int dim, int depth) {
    long type = 0;
    // Trimmed and offset curves call this again for their basis. With a start at depth 0, up to
    // four of them may be wrapped round a basis curve; the limit keeps damaged text from driving
    // the recursion deep.
    if (depth > 4 || !tok_int(t, i, type)) return false;
    const long n = static_cast<long>(t.size());
    switch (type) {
    case 1: case 2: case 3: case 4: case 5:
        return static_cast<long>(i) + 1 + 2 * dim <= n;
    case 6: {   // Bezier: rational degree poles
        long rational = 0, degree = 0;
        if (!tok_int(t, i + 1, rational) || !tok_int(t, i + 2, degree)) return false;
        // A curve of degree d has d + 1 poles, with a weight for each when rational. A 3-D cubic
        // needs 3 + 4 * 3 = 15 words, or 19 with weights. 25 is the highest degree Open CASCADE
        // takes.
        return degree >= 1 && degree <= 25 && static_cast<long>(i) + 3 + (degree + 1) * (dim + (rational ? 1 : 0)) <= n;
    }
    case 7: {   // B-spline: rational periodic degree nbpoles nbknots poles knots
        long rational = 0, periodic = 0, degree = 0, np = 0, nk = 0;
        if (!tok_int(t, i + 1, rational) || !tok_int(t, i + 2, periodic) || !tok_int(t, i + 3, degree) ||
            !tok_int(t, i + 4, np) || !tok_int(t, i + 5, nk))
            return false;
        // No count can exceed the number of words, and testing that first keeps the products in
        // the next line small.
        if (degree < 1 || degree > 25 || np < 2 || nk < 2 || np > n || nk > n) return false;
        // Each knot comes with its multiplicity, hence 2 * nk. A plain 3-D cubic with 4 poles and
        // 2 knots needs 6 + 12 + 4 = 22 words.
        return static_cast<long>(i) + 6 + np * (dim + (rational ? 1 : 0)) + 2 * nk <= n;
    }
    case 8:   // trimmed: u1 u2, basis
        return check_curve_text(t, i + 3, dim, depth + 1);
    case 9:   // offset: value (and direction in 3-D), basis
        // The basis starts after the type and the value, and in 3-D after three direction words
        // more.
        return check_curve_text(t, i + (dim == 3 ? 5 : 2), dim, depth + 1);
    default:
        return false;
    }
}

bool check_bspline_surface_text(const std::vector<std::string>& t) {
    long type = 0, ur = 0, vr = 0, up = 0, vp = 0, ud = 0, vd = 0, nu = 0, nv = 0, nku = 0, nkv = 0;
    // Other surface types are turned away here, before the engine sees the text.
    if (!tok_int(t, 0, type) || type != 9) return false;
    if (!tok_int(t, 1, ur) || !tok_int(t, 2, vr) || !tok_int(t, 3, up) || !tok_int(t, 4, vp) || !tok_int(t, 5, ud) ||
        !tok_int(t, 6, vd) || !tok_int(t, 7, nu) || !tok_int(t, 8, nv) || !tok_int(t, 9, nku) || !tok_int(t, 10, nkv))
        return false;
    const long n = static_cast<long>(t.size());
    if (ud < 1 || ud > 25 || vd < 1 || vd > 25 || nu < 2 || nv < 2 || nu > n || nv > n || nku < 2 || nkv < 2 ||
        nku > n || nkv > n)
        return false;
    // Eleven header words, then the grid of poles, with weights when either direction is rational,
    // then knots with multiplicities. A plain patch of degree 1 by 1 with 2 by 2 poles and 2 knots
    // each way needs 11 + 12 + 8 = 31 words.
    return 11 + nu * nv * (3 + ((ur || vr) ? 1 : 0)) + 2 * (nku + nkv) <= n;
}

// The engine's text of a geometry, written only when the save writes a file: the pass that
// finds what a save reaches runs every save without one and needs only the pointers, and the
// text costs more than the rest of a record.
template <class H>
std::string occ_text(const H& h) {
    const io_save_context* c = current_io_save();
    if (!c || !c->file) return std::string();
    std::ostringstream os;
    // Seventeen significant digits are enough for a double to read back as the same value.
    os.precision(17);
    GeomTools::Write(h, os);
    return os.str();
}

Handle(Geom_BSplineCurve) read_bspline_curve_text(const std::string& text) {
    const std::vector<std::string> t = tokens_of(text);
    long type = 0;
    // check_curve_text alone would also pass lines, conics and trimmed curves, so the type is
    // tested here as well.
    if (!tok_int(t, 0, type) || type != 7 || !check_curve_text(t, 0, 3, 0))
        kernel_io_error(kernel_io_err::BAD_GEOMETRY, "B-spline curve data");
    Handle(Geom_Curve) c;
    try {
        std::istringstream is(text);
        GeomTools::Read(c, is);
    } catch (const Standard_Failure&) {
        // Leaves a null handle, so that a parser failure and a curve of the wrong type both meet
        // the one test below; DownCast gives null for either.
        c.Nullify();
    }
    Handle(Geom_BSplineCurve) b = Handle(Geom_BSplineCurve)::DownCast(c);
    if (b.IsNull()) kernel_io_error(kernel_io_err::BAD_GEOMETRY, "B-spline curve data");
    return b;
}

Handle(Geom_BSplineSurface) read_bspline_surface_text(const std::string& text) {
    if (!check_bspline_surface_text(tokens_of(text)))
        kernel_io_error(kernel_io_err::BAD_GEOMETRY, "B-spline surface data");
    Handle(Geom_Surface) s;
    try {
        std::istringstream is(text);
        GeomTools::Read(s, is);
    } catch (const Standard_Failure&) {
        // As for curves, a failed parse ends in the null test after the cast.
        s.Nullify();
    }
    Handle(Geom_BSplineSurface) b = Handle(Geom_BSplineSurface)::DownCast(s);
    if (b.IsNull()) kernel_io_error(kernel_io_err::BAD_GEOMETRY, "B-spline surface data");
    return b;
}

Handle(Geom2d_Curve) read_curve2d_text(const std::string& text) {
    // Any 2-D type the check knows is accepted, trimmed and offset curves included, so there is no
    // cast to one class as for the 3-D splines.
    if (!check_curve_text(tokens_of(text), 0, 2, 0)) kernel_io_error(kernel_io_err::BAD_GEOMETRY, "2-D curve data");
    Handle(Geom2d_Curve) c;
    try {
        std::istringstream is(text);
        GeomTools::Read(c, is);
    } catch (const Standard_Failure&) {
        c.Nullify();
    }
    if (c.IsNull()) kernel_io_error(kernel_io_err::BAD_GEOMETRY, "2-D curve data");
    return c;
}

// Runs a constructor of our equations, turning its failures into a file error.
template <class F>
auto guarded(F&& f) -> decltype(f()) {
    // Bad data that pass the readers' own tests can still be refused by a constructor. The caller
    // then sees the same BAD_GEOMETRY error as for other damage; exceptions of other classes pass
    // through.
    try {
        return f();
    } catch (const geom_error&) {
        kernel_io_error(kernel_io_err::BAD_GEOMETRY, "equation data");
    } catch (const Standard_Failure&) {
        kernel_io_error(kernel_io_err::BAD_GEOMETRY, "equation data");
    }
}

void write_curve_map(const curve& c) {
    const geom_curve_impl& m = c.impl();
    write_real(m.a);
    write_real(m.b);
    write_logical(m.has_start, "no_start", "start");
    // Written even when has_start is false, so that the map has one fixed layout.
    write_real(m.start);
}

void read_curve_map(curve& c) {
    // Declarators are evaluated from left to right, so a is read before b. As arguments of one
    // function call, the order of the two reads would be open.
    const double a = read_finite(), b = read_finite();
    const logical has_start = read_logical("no_start", "start");
    const double start = read_finite();
    // A zero scale would send every parameter to the same value. All tests come before the first
    // assignment, so a bad map leaves the curve as it was.
    if (a == 0.0) kernel_io_error(kernel_io_err::BAD_GEOMETRY, "zero parameter scale");
    geom_curve_impl& m = c.impl();
    m.a = a;
    m.b = b;
    m.has_start = has_start;
    m.start = start;
}

void write_surface_map(const surface& s) {
    const geom_surface_impl& m = s.impl();
    write_logical(m.swap, "no_swap", "swap");
    write_real(m.su);
    write_real(m.ou);
    write_real(m.sv);
    write_real(m.ov);
    write_real(m.nsign);
    write_interval(m.u_lim);
    write_interval(m.v_lim);
}

void read_surface_map(surface& s) {
    const logical swap = read_logical("no_swap", "swap");
    // The order of these names is the order in the file; it must match write_surface_map.
    const double su = read_finite(), ou = read_finite(), sv = read_finite(), ov = read_finite();
    const double nsign = read_finite();
    const SPAinterval ul = read_interval(), vl = read_interval();
    // Comparing exactly suits nsign, which is a sign and has to be 1 or -1. Neither scale may be
    // zero, as the map could not be inverted.
    if (su == 0.0 || sv == 0.0 || (nsign != 1.0 && nsign != -1.0))
        kernel_io_error(kernel_io_err::BAD_GEOMETRY, "surface parameter map");
    geom_surface_impl& m = s.impl();
    m.swap = swap;
    m.su = su;
    m.ou = ou;
    m.sv = sv;
    m.ov = ov;
    m.nsign = nsign;
    m.u_lim = ul;
    m.v_lim = vl;
}

}  // namespace

// --- curves ----------------------------------------------------------------------------------
void write_curve_data(const curve& c) {
    // The name comes first because read_curve_data picks its branch by it.
    write_string(c.type_name());
    if (const auto* s = dynamic_cast<const straight*>(&c)) {
        write_position(s->root_point());
        // A reversed curve stores the opposite of its present direction. No reversed flag is
        // written: beyond this vector, the reader has just the map at the end of the record to go
        // by.
        write_vector(c.reversed() ? -s->direction() : s->direction());
        write_real(s->param_scale());
    } else if (const auto* e = dynamic_cast<const ellipse*>(&c)) {
        write_position(e->centre());
        // The normal is turned back for a reversed ellipse in the same way as a straight's
        // direction.
        write_vector(c.reversed() ? -e->normal() : e->normal());
        write_vector(e->major_axis());
        write_real(e->radius_ratio());
    } else if (const auto* ic = dynamic_cast<const intcurve*>(&c)) {
        write_int(ic->cur()->form);
        // Converting to the base handle makes the template call the GeomTools::Write meant for 3-D
        // curves. In a pass without a file the text is empty, but the string is still written, so
        // the sequence of values stays the same.
        write_string(occ_text(Handle(Geom_Curve)(ic->cur()->h)));
    }
    write_curve_map(c);
}

curve* read_curve_data() {
    const std::string type = read_std_string();
    // Owns the curve until the map has been read; release then hands it to the caller, who must
    // delete it.
    std::unique_ptr<curve> c;
    if (type == "straight") {
        const SPAposition root = read_finite_position();
        const SPAunit_vector dir = as_unit(read_finite_vector());
        const double scale = read_finite();
        c.reset(guarded([&] { return new straight(root, dir, scale); }));
    } else if (type == "ellipse") {
        const SPAposition centre = read_finite_position();
        const SPAunit_vector normal = as_unit(read_finite_vector());
        // Keeps its length, unlike the normal, since the ellipse takes its size from it.
        const SPAvector major = read_finite_vector();
        const double ratio = read_finite();
        c.reset(guarded([&] { return new ellipse(centre, normal, major, ratio); }));
    } else if (type == "intcurve") {
        const int form = read_int();
        const Handle(Geom_BSplineCurve) h = read_bspline_curve_text(read_std_string());
        bs3_curve bs = bs3_curve_from_occ(h);
        // A form outside -1 to 2 becomes -1: 2 stays, 7 does not. It is put on the bs3_curve
        // before the intcurve is built from it.
        bs->form = form < -1 || form > 2 ? -1 : form;
        c.reset(guarded([&] { return new intcurve(bs); }));
        bs3_curve_delete(bs);
    } else {
        // Must raise, since c is still null here and read_curve_map would dereference it.
        kernel_io_error(kernel_io_err::BAD_GEOMETRY, "unknown curve type");
    }
    read_curve_map(*c);
    return c.release();
}

// --- surfaces --------------------------------------------------------------------------------
void write_surface_data(const surface& s) {
    write_string(s.type_name());
    if (const auto* p = dynamic_cast<const plane*>(&s)) {
        write_position(p->root_point());
        // As with a straight, a reversed plane stores the opposite of its present normal.
        write_vector(s.reversed() ? -p->normal() : p->normal());
        write_vector(p->u_deriv());
    } else if (const auto* k = dynamic_cast<const cone*>(&s)) {
        write_position(k->base_centre());
        write_vector(k->axis());
        write_vector(k->major_axis());
        write_real(k->radius_ratio());
        // Both sine and cosine are stored, as either one alone would leave the sign of the other
        // unknown.
        write_real(k->sine_angle());
        write_real(k->cosine_angle());
    } else if (const auto* sp = dynamic_cast<const sphere*>(&s)) {
        write_position(sp->centre());
        write_real(sp->radius());
        write_vector(sp->uv_oridir());
        write_vector(sp->pole_dir());
    } else if (const auto* t = dynamic_cast<const torus*>(&s)) {
        write_position(t->centre());
        write_vector(t->normal());
        write_real(t->major_radius());
        write_real(t->minor_radius());
        write_vector(t->uv_oridir());
    } else if (const auto* b = dynamic_cast<const spline*>(&s)) {
        write_string(occ_text(Handle(Geom_Surface)(b->sur()->h)));
        // The kind itself is not written here, because the reader finds it from the type name. A
        // plain spline gets no curve flag at all, and the reader has to skip it in the same case.
        if (b->kind() != plain_spline) {
            write_logical(b->def_curve() != nullptr, "no_curve", "curve");
            // A complete curve record, with its own type name and map, sits inside the surface's
            // record before the surface's map.
            if (b->def_curve()) write_curve_data(*b->def_curve());
        }
    }
    write_surface_map(s);
}

surface* read_surface_data() {
    const std::string type = read_std_string();
    std::unique_ptr<surface> s;
    if (type == "plane") {
        const SPAposition root = read_finite_position();
        const SPAunit_vector n = as_unit(read_finite_vector());
        // Not made a unit vector, so the length of the u derivative survives.
        const SPAvector u = read_finite_vector();
        s.reset(guarded([&] { return new plane(root, n, u); }));
    } else if (type == "cone") {
        const SPAposition c = read_finite_position();
        const SPAunit_vector axis = as_unit(read_finite_vector());
        const SPAvector major = read_finite_vector();
        // Read in the order written: ratio, sine, cosine.
        const double ratio = read_finite(), sine = read_finite(), cosine = read_finite();
        s.reset(guarded([&] { return new cone(c, axis, major, ratio, sine, cosine); }));
    } else if (type == "sphere") {
        const SPAposition c = read_finite_position();
        const double r = read_finite();
        const SPAunit_vector o = as_unit(read_finite_vector());
        const SPAunit_vector pole = as_unit(read_finite_vector());
        // The finite test has already refused a NaN, so this leaves positive radii alone.
        if (r <= 0.0) kernel_io_error(kernel_io_err::BAD_GEOMETRY, "sphere radius");
        s.reset(guarded([&] { return new sphere(c, r, o, pole); }));
    } else if (type == "torus") {
        const SPAposition c = read_finite_position();
        const SPAunit_vector n = as_unit(read_finite_vector());
        const double major = read_finite(), minor = read_finite();
        const SPAunit_vector o = as_unit(read_finite_vector());
        s.reset(guarded([&] { return new torus(c, n, major, minor, o); }));
    } else if (const int kind = spline_kind_of_name(type.c_str()); kind >= 0) {
        // spline_kind_of_name gives a negative number for a name that is no spline's, and such a
        // name falls through to the error below.
        const Handle(Geom_BSplineSurface) h = read_bspline_surface_text(read_std_string());
        std::unique_ptr<curve> def;
        // The order of the condition matters: for a plain spline read_logical must not run, or it
        // would take the swap flag that begins the surface's map.
        if (kind != plain_spline && read_logical("no_curve", "curve")) def.reset(read_curve_data());
        bs3_surface bs = bs3_surface_from_occ(h);
        // The curve is lent to the constructor: def keeps ownership and frees it at the end of
        // this branch.
        s.reset(guarded([&] { return new spline(bs, static_cast<spline_kind>(kind), def.get()); }));
        bs3_surface_delete(bs);
    } else {
        kernel_io_error(kernel_io_err::BAD_GEOMETRY, "unknown surface type");
    }
    // Set last, on the finished surface; after that the caller owns the result.
    read_surface_map(*s);
    return s.release();
}

// --- pcurves ---------------------------------------------------------------------------------
void write_pcurve_data(const pcurve& p) {
    // An undefined pcurve is this one flag and nothing more.
    write_logical(!p.undefined(), "undefined", "defined");
    if (p.undefined()) return;
    write_string(occ_text(p.impl().h));
    write_real(p.impl().a);
    write_real(p.impl().b);
    write_logical(p.surf() != nullptr, "no_surface", "surface");
    // The whole surface goes into the pcurve's record, with its map and any defining curve.
    if (p.surf()) write_surface_data(*p.surf());
}

void read_pcurve_data(pcurve& p) {
    if (!read_logical("undefined", "defined")) {
        // Replaces whatever p held before, so no old curve or surface stays behind.
        p = pcurve();
        return;
    }
    const Handle(Geom2d_Curve) h = read_curve2d_text(read_std_string());
    const double a = read_finite(), b = read_finite();
    // Refused before the surface is read and before p is touched.
    if (a == 0.0) kernel_io_error(kernel_io_err::BAD_GEOMETRY, "zero parameter scale");
    std::unique_ptr<surface> surf;
    if (read_logical("no_surface", "surface")) surf.reset(read_surface_data());
    // p is assigned once all its data have been read, so an error on the way leaves it as it was.
    // surf is lent and is freed when this function ends.
    p = guarded([&] { return make_pcurve_from_occ(h, surf.get()); });
    // The scale and offset have to follow the assignment above, which replaces the whole pcurve
    // and would overwrite them.
    p.impl().a = a;
    p.impl().b = b;
}
