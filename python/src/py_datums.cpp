// Datums of a part from Python: points, axes, planes and coordinate systems as datum features of
// the part's list on its geometry, and the part's datum repository ("datums") of their
// scripting objects.
#include <optional>
#include <string>

#include "app/dtu/dtu_DatumCsys.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/gsl/gsl_References.h"
#include "app/omu/omu_Shortcut.h"
#include "brp/impl/brp_DatumInterfaceObj.h"
#include "brp/impl/brp_EvaluatedDatum.h"
#include "dtm/ftr/impl/dtmF_Enums.h"
#include "dtm/ftr/impl/dtmF_FeatDatumAxis.h"
#include "dtm/ftr/impl/dtmF_FeatDatumCsys.h"
#include "dtm/ftr/impl/dtmF_FeatDatumPlane.h"
#include "dtm/ftr/impl/dtmF_FeatDatumPoint.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_VertexGI.h"
#include "gmu/impl/gmu_Dot.h"
#include "gmu/impl/gmu_Plane.h"
#include "gmu/impl/gmu_StLine.h"
#include "py_picks.h"

namespace cae_py {

namespace {

// Exactly one of the ways a datum may be given.
void OneOf(std::initializer_list<bool> given, const char* what) {
    // Counts the ways given, so none (n = 0) fails just as two do: a call with both coordinates
    // and an edge reaches n = 2 and raises ValueError. The callers run this before they read a
    // pick or create an object.
    int n = 0;
    for (bool g : given) n += g ? 1 : 0;
    if (n != 1) throw py::value_error(std::string("give exactly one of ") + what);
}

// T and kind must be chosen together, because the cast at the end is unchecked: VERTEX goes with
// gml_VertexGI, EDGE with gml_CoedgeGI and FACE with gml_FaceGI. A new kind needs its matching
// class here.
template <class T>
const T* The(PartState& s, const py::object& value, brp_HitRecord::brp_CType kind, const char* what) {
    const Pick pick = ReadPick(s, value, {kind}, what);
    // Refuses an empty pick as well as one of several entities, so the index 0 below exists.
    if (pick.components.Size() != 1)
        throw py::value_error(std::string(what) + ": give one entity, not " + std::to_string(pick.components.Size()));
    return static_cast<const T*>(pick.components[0].Component());
}

gsl_Point Point3(const py::sequence& xyz, const char* what) {
    // The length is checked before the items are read, so a pair or a list of four raises
    // ValueError naming the argument.
    if (py::len(xyz) != 3) throw py::value_error(std::string(what) + " takes three coordinates");
    return gsl_Point(xyz[0].cast<double>(), xyz[1].cast<double>(), xyz[2].cast<double>());
}

// The shared last step of the datum methods: the part's state files the new feature under the
// name, with the stem passed beside it, and the result goes back to Python tied to that same
// state.
Feature Add(const Part& p, ftr_Feature* feature, const std::string& name, const char* stem) {
    return Feature{p.state, p.state->AddFeature(feature, name, stem)};
}

}  // namespace

// Rank 5 has to stay above the rank of the source that adds Part, since the lookup below raises if
// the class is not in the module yet.
CAE_PY_BINDINGS(datums, 5) {
    // Borrows the Python type already registered and adds to it; constructing a py::class_<Part>
    // afresh would try to register the type twice.
    py::class_<Part> part = py::reinterpret_borrow<py::class_<Part>>(m.attr("Part"));
    part.def_property_readonly(
        "datums",
        [](const Part& p) {
            PartState& s = p.Open();
            // Each read of the property makes a new repository object, addressed by the part's
            // script path with ".datums" added. Wrap takes the object over, and the part's state
            // as its owner makes calls on it raise cae.DeletedError once the part is closed.
            return Wrap(new brp_DatumDictIntObj(omu_Shortcut(cow_String((s.Path() + ".datums").c_str())), s.ScriptOwner(),
                                                kPartInstance),
                        p.state);
        },
        "The part's datums by the id of their feature.");
    part.def(
        "datum_point",
        [](const Part& p, std::optional<py::sequence> coordinates, const py::object& vertex, const py::object& edge,
           double parameter, std::optional<py::sequence> offset, const std::string& name) {
            PartState& s = p.Open();
            // parameter and offset are left out of the count: they refine a way of placing the
            // point and do not choose one.
            OneOf({coordinates.has_value(), !vertex.is_none(), !edge.is_none()}, "coordinates, vertex or edge");
            ftr_FeatureList& list = s.List();
            gsl_Dot* dot = nullptr;
            // Typed coordinates need no geometry, so this dot is a plain gsl_Dot whose method and
            // owner are set by hand. The other two branches build a gmu_Dot from a reference to
            // the picked entity and the feature list.
            if (coordinates) {
                dot = new gsl_Dot();
                dot->SetPoint(Point3(*coordinates, "coordinates"));
                dot->SetMethod(gsl_DOT_COORDINATES);
                dot->SetOwnerId(kPartInstance);
            } else if (!vertex.is_none()) {
                dot = new gmu_Dot({kPartInstance, The<gml_VertexGI>(s, vertex, brp_HitRecord::VERTEX, "vertex")}, list);
            } else {
                // Written as a negated range so that NaN is refused too: both comparisons are
                // false for it. The ends 0 and 1 are accepted. With coordinates or a vertex the
                // parameter is not read, so its value is not checked there.
                if (!(parameter >= 0.0 && parameter <= 1.0))
                    throw py::value_error("parameter must lie in [0, 1], not " + std::to_string(parameter));
                dot = new gmu_Dot({kPartInstance, The<gml_CoedgeGI>(s, edge, brp_HitRecord::EDGE, "edge")}, parameter, list);
            }
            ftr_Feature* feature = nullptr;
            // Tests whether an offset was given, not its size: (0, 0, 0) still takes the
            // constructor with displacements.
            if (offset) {
                const gsl_Point d = Point3(*offset, "offset");
                feature = new dtmF_FeatDatumPoint(&list, dot, d.X(), d.Y(), d.Z(), kPartInstance);
            } else {
                feature = new dtmF_FeatDatumPoint(&list, dot, kPartInstance);
            }
            return Add(p, feature, name, "Datum pt");
        },
        py::kw_only(), py::arg("coordinates") = py::none(), py::arg("vertex") = py::none(), py::arg("edge") = py::none(),
        py::arg("parameter") = 0.5, py::arg("offset") = py::none(), py::arg("name") = "",
        "A datum point at coordinates, at a vertex, or along an edge at a normalised parameter; offset "
        "moves it by (dx, dy, dz).");
    part.def(
        "datum_axis",
        [](const Part& p, std::optional<std::string> principal, const py::object& edge, const py::object& face,
           const std::string& name) {
            PartState& s = p.Open();
            OneOf({principal.has_value(), !edge.is_none(), !face.is_none()}, "principal, edge or face");
            ftr_FeatureList& list = s.List();
            if (principal) {
                // The match is exact and case-sensitive. 'y' fails the first test and gives
                // dtmF_YAXIS, while 'Y' or an empty string falls through to dtmF_UNKNOWNAXIS,
                // which serves as the marker for the error below.
                const dtmF_PrincipalAxis axis = *principal == "x" ? dtmF_XAXIS : *principal == "y" ? dtmF_YAXIS
                                                : *principal == "z" ? dtmF_ZAXIS : dtmF_UNKNOWNAXIS;
                if (axis == dtmF_UNKNOWNAXIS) throw py::value_error("principal '" + *principal + "' is not one of 'x', 'y', 'z'");
                return Add(p, new dtmF_FeatDatumAxis(&list, dtmF_PrincipalAxisEnm(axis), kPartInstance), name, "Datum axis");
            }
            // The principal case has returned and OneOf let exactly one way through, so if edge is
            // None here, face was given.
            gsl_StLine* line =
                !edge.is_none()
                    ? static_cast<gsl_StLine*>(new gmu_StLine({kPartInstance, The<gml_CoedgeGI>(s, edge, brp_HitRecord::EDGE, "edge")}, list, false))
                    : new gmu_StLine({kPartInstance, The<gml_FaceGI>(s, face, brp_HitRecord::FACE, "face")}, list, false);
            return Add(p, new dtmF_FeatDatumAxis(&list, line, kPartInstance), name, "Datum axis");
        },
        py::kw_only(), py::arg("principal") = py::none(), py::arg("edge") = py::none(), py::arg("face") = py::none(),
        py::arg("name") = "",
        "A datum axis: a principal axis, along a straight edge, or the axis of a cylindrical or conical face.");
    part.def(
        "datum_plane",
        [](const Part& p, std::optional<std::string> principal, const py::object& face, double offset,
           const std::string& name) {
            PartState& s = p.Open();
            OneOf({principal.has_value(), !face.is_none()}, "principal or face");
            ftr_FeatureList& list = s.List();
            if (principal) {
                // The letters must come in this order: 'xz' is found, but 'zx' ends as
                // dtmF_UNKNOWNPLANE and raises.
                const dtmF_PrincipalPlane plane = *principal == "xy" ? dtmF_XYPLANE : *principal == "yz" ? dtmF_YZPLANE
                                                  : *principal == "xz" ? dtmF_XZPLANE : dtmF_UNKNOWNPLANE;
                if (plane == dtmF_UNKNOWNPLANE)
                    throw py::value_error("principal '" + *principal + "' is not one of 'xy', 'yz', 'xz'");
                // The offset goes to the feature in both cases, and its default of 0.0 leaves the
                // plane where the principal plane or the face lies.
                return Add(p, new dtmF_FeatDatumPlane(&list, dtmF_PrincipalPlaneEnm(plane), offset, kPartInstance), name,
                           "Datum plane");
            }
            // The plane is built from the face alone; the offset is not applied to it but handed
            // to the feature on the next line.
            auto* plane = new gmu_Plane({kPartInstance, The<gml_FaceGI>(s, face, brp_HitRecord::FACE, "face")}, list, false, true);
            return Add(p, new dtmF_FeatDatumPlane(&list, plane, offset, kPartInstance), name, "Datum plane");
        },
        py::kw_only(), py::arg("principal") = py::none(), py::arg("face") = py::none(), py::arg("offset") = 0.0,
        py::arg("name") = "", "A datum plane: a principal plane or a planar face, moved along its normal by the offset.");
    part.def(
        "datum_csys",
        [](const Part& p, const py::object& edge1, const py::object& edge2, const std::string& name) {
            PartState& s = p.Open();
            ftr_FeatureList& list = s.List();
            // Both edges or neither is the rule here, which OneOf cannot express, so the two None
            // tests stand in its place.
            if (edge1.is_none() && edge2.is_none())
                return Add(p, new dtmF_FeatDatumCsys(&list, kPartInstance, dtu_CSYS_CARTESIAN), name, "Datum csys");
            // The case of two missing edges has already returned, so this is true just when one
            // edge is given without the other.
            if (edge1.is_none() || edge2.is_none()) throw py::value_error("give both edges, or neither for the global frame");
            // The order carries meaning: the first line gives the X direction, so swapping the
            // edges gives another system. A braced list is evaluated left to right, so a bad edge1
            // is reported before edge2 is read.
            gsl_StLine* lines[2] = {
                new gmu_StLine({kPartInstance, The<gml_CoedgeGI>(s, edge1, brp_HitRecord::EDGE, "edge1")}, list, false),
                new gmu_StLine({kPartInstance, The<gml_CoedgeGI>(s, edge2, brp_HitRecord::EDGE, "edge2")}, list, false)};
            return Add(p, new dtmF_FeatDatumCsys(&list, lines, kPartInstance, dtu_CSYS_CARTESIAN), name, "Datum csys");
        },
        py::kw_only(), py::arg("edge1") = py::none(), py::arg("edge2") = py::none(), py::arg("name") = "",
        "A cartesian datum system: the global frame, or from two straight edges that meet (origin where "
        "they meet, X along the first).");
}

}  // namespace cae_py
