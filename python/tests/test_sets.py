# Named sets and surfaces made from picks: the members they find on the part, by kind, with a
# surface's sides; the refusals of empty, duplicate and mixed picks.
import pytest

import cae


def is_cylinder(face):
    try:
        face.getRadius()
        return True
    except cae.Error:
        return False


def indices(seq):
    return [x.index for x in seq]


def test_a_set_holds_each_kind_it_was_made_of(box):
    top = box.faces.findAt(((5, 5, 10),))
    s = box.create_set("Picked", faces=top + box.faces.findAt(((0, 5, 5),)), edges=box.edges[0], vertices=box.vertices[2:4],
                       cells=box.cells)
    assert sorted(indices(s.faces)) == sorted(indices(top) + [box.faces.findAt((0, 5, 5)).index])
    assert indices(s.edges) == [0]
    assert indices(s.vertices) == [2, 3]
    assert len(s.cells) == 1 and not s.is_surface
    assert s.sides == {}
    assert list(box.sets) == ["Picked"] and box.surfaces == {}
    # Found again by the part after other features regenerate the list; mesh controls, which
    # stand on entities too, are no sets.
    box.seed_part(2.0)
    box.seed_edge_by_number(box.edges[3], 4)
    box.set_mesh_controls(box.cells, elem_shape="tet")
    assert list(box.sets) == ["Picked"] and box.surfaces == {}
    assert indices(box.sets["Picked"].vertices) == [2, 3]


def test_sets_of_cylinders_and_surfaces_of_planes_hold_those_faces(cube_cyl):
    # As the main job's regions: the cylindrical faces as a set, the planes as a surface.
    cylinders = [f for f in cube_cyl.faces if is_cylinder(f)]
    planes = [f for f in cube_cyl.faces if not is_cylinder(f)]
    assert cylinders and planes
    cube_cyl.create_set("Cylinders", faces=cylinders)
    cube_cyl.create_surface("Planes", faces=planes, side="side1")
    assert sorted(indices(cube_cyl.sets["Cylinders"].faces)) == sorted(indices(cylinders))
    surface = cube_cyl.surfaces["Planes"]
    assert surface.is_surface
    assert sorted(indices(surface.faces)) == sorted(indices(planes))
    assert surface.sides == {"faces": ["side1"] * len(planes)}


@pytest.mark.parametrize("side, expected", [(None, "none"), ("side1", "side1"), ("side2", "side2")])
def test_a_surface_keeps_the_side_of_its_members(box, side, expected):
    surface = box.create_surface("S", faces=box.faces[0:2], edges=box.edges[5], side=side)
    assert surface.sides == {"faces": [expected, expected], "edges": [expected]}
    assert indices(surface.edges) == [5]


@pytest.mark.parametrize(
    "call, error, message",
    [
        (lambda p: p.create_set("Empty"), ValueError, "would have no member"),
        (lambda p: p.create_set("Empty", faces=p.faces[0:0]), ValueError, "would have no member"),
        (lambda p: p.create_set("", faces=p.faces), ValueError, "needs a name"),
        (lambda p: p.create_set("Mixed", faces=[p.faces[0], p.edges[0]]), TypeError, "faces must be faces, not edges"),
        (lambda p: p.create_set("Wrong", cells=p.faces), TypeError, "cells must be cells, not faces"),
        (lambda p: p.create_surface("Cells", faces=p.cells), TypeError, "faces must be faces, not cells"),
        (lambda p: p.create_surface("S", faces=p.faces, side="outside"), ValueError, "side 'outside'"),
    ],
)
def test_refused_sets_leave_nothing(box, call, error, message):
    with pytest.raises(error, match=message):
        call(box)
    assert box.sets == {} and box.surfaces == {}


def test_a_second_region_of_the_same_name_is_refused(box):
    box.create_set("A", faces=box.faces[0])
    with pytest.raises(ValueError, match="already has a feature named 'A'"):
        box.create_surface("A", faces=box.faces[1])
    assert list(box.sets) == ["A"] and box.surfaces == {}


def test_a_set_of_a_closed_part_raises(box):
    s = box.create_set("A", faces=box.faces[0])
    box.close()
    with pytest.raises(cae.DeletedError):
        s.faces
