# Datums made from Python as datum features on the part's geometry, read back through the part's
# datum repository.
import pytest

import cae


def close(a, b):
    return all(x == pytest.approx(y, abs=1e-9) for x, y in zip(a, b))


def test_datum_points_at_coordinates_vertices_and_along_edges(box):
    at = box.datum_point(coordinates=(1, 2, 3))
    corner = box.datum_point(vertex=box.vertices.findAt((10, 10, 10)), offset=(1, 0, 0))
    edge = box.edges.findAt((10, 0, 7.5))
    along = box.datum_point(edge=edge, parameter=0.25)
    datums = box.datums
    assert sorted(datums.keys()) == sorted([at.id, corner.id, along.id])
    assert datums[at.id].type_name == "DatumPoint"
    assert close(datums[at.id].pointOn, (1, 2, 3))
    assert close(datums[corner.id].pointOn, (11, 10, 10))
    x, y, z = datums[along.id].pointOn
    assert (x, y) == (10.0, 0.0) and z in (pytest.approx(2.5), pytest.approx(7.5))
    assert repr(datums[at.id]) == f"{box.path}.datums[{at.id}]"


def test_datum_planes_and_axes(box):
    xy = box.datum_plane(principal="xy", offset=4)
    top = box.datum_plane(face=box.faces.findAt((5, 5, 10)), offset=1)
    z = box.datum_axis(principal="z")
    edge_axis = box.datum_axis(edge=box.edges.findAt((0, 0, 2.5)))
    d = box.datums
    assert d[xy.id].type_name == "DatumPlane" and close(d[xy.id].normal, (0, 0, 1)) and d[xy.id].pointOn[2] == 4.0
    assert close(d[top.id].normal, (0, 0, 1)) and d[top.id].pointOn[2] == pytest.approx(11.0)
    assert d[z.id].type_name == "DatumAxis" and close(d[z.id].direction, (0, 0, 1))
    assert abs(d[edge_axis.id].direction[2]) == pytest.approx(1.0)
    assert d[edge_axis.id].pointOn[:2] == (0.0, 0.0)


def test_a_coordinate_system_and_its_axes(box):
    frame = box.datum_csys()
    system = box.datums[frame.id]
    assert system.type_name == "DatumCsys"
    assert close(system.pointOn, (0, 0, 0))
    assert repr(system.axis1) == f"{box.path}.datums[{frame.id}].axis1"
    # From two straight edges that meet at the corner (10, 10, 10).
    a, b = box.edges.findAt((10, 10, 2.5)), box.edges.findAt((2.5, 10, 10))
    corner = box.datums[box.datum_csys(edge1=a, edge2=b).id]
    assert close(corner.pointOn, (10, 10, 10))


def test_a_cylinder_axis(cube_cyl):
    cylinder = next(f for f in cube_cyl.faces if _radius(f))
    axis = cube_cyl.datums[cube_cyl.datum_axis(face=cylinder).id]
    assert abs(axis.direction[2]) == pytest.approx(1.0)


def _radius(face):
    try:
        return face.getRadius()
    except cae.Error:
        return None


@pytest.mark.parametrize(
    "call, error, message",
    [
        (lambda p: p.datum_point(), ValueError, "exactly one of coordinates, vertex or edge"),
        (lambda p: p.datum_point(coordinates=(1, 2)), ValueError, "three coordinates"),
        (lambda p: p.datum_point(coordinates=(1, 2, 3), vertex=p.vertices[0]), ValueError, "exactly one"),
        (lambda p: p.datum_point(vertex=p.edges[0]), TypeError, "vertex must be vertices, not edges"),
        (lambda p: p.datum_point(edge=p.edges[0], parameter=1.5), ValueError, r"\[0, 1\]"),
        (lambda p: p.datum_plane(principal="xw"), ValueError, "'xw' is not one of"),
        (lambda p: p.datum_plane(face=p.faces[0:2]), ValueError, "give one entity, not 2"),
        (lambda p: p.datum_axis(principal="w"), ValueError, "'w' is not one of"),
        (lambda p: p.datum_csys(edge1=p.edges[0]), ValueError, "give both edges"),
    ],
)
def test_bad_datums_are_refused_with_nothing_added(box, call, error, message):
    with pytest.raises(error, match=message):
        call(box)
    assert len(box.datums) == 0


def test_a_datum_the_geometry_cannot_give_is_refused(box):
    # Two parallel edges do not meet: the system cannot be built, and nothing is kept.
    with pytest.raises(cae.Error, match="could not be built"):
        box.datum_csys(edge1=box.edges.findAt((0, 0, 2.5)), edge2=box.edges.findAt((10, 10, 2.5)))
    assert len(box.datums) == 0
