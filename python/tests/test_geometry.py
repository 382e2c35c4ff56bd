# The geometry sequences' searches and the entity objects' queries from Python, at the points the
# C++ geometry scripting suites use on the same block [0, 10]^3.
import math
import warnings

import pytest

import cae


def normal_of(face):
    return tuple(round(c, 6) for c in face.getNormal())


def test_findat_misses_give_an_empty_sequence_and_a_warning_per_point(box):
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        missed = box.faces.findAt(((50, 50, 50),), ((60, 60, 60),))
    assert len(missed) == 0
    assert [str(w.message) for w in caught] == [
        "findAt could not find a geometric entity at (50.0, 50.0, 50.0)",
        "findAt could not find a geometric entity at (60.0, 60.0, 60.0)",
    ]
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        box.faces.findAt(((50, 50, 50),), printWarning=False)
    assert caught == []


@pytest.mark.parametrize(
    "point, normal",
    [((5, 5, 10), (0, 0, 1)), ((5, 5, 0), (0, 0, -1)), ((0, 2, 7), (-1, 0, 0)), ((10, 9, 1), (1, 0, 0)), ((3, 10, 3), (0, 1, 0))],
)
def test_findat_on_a_face_gives_the_face_through_the_point(box, point, normal):
    face = box.faces.findAt(point)
    assert face.type_name == "Face"
    assert normal_of(face) == normal
    # The sequence form gives the same face, once.
    found = box.faces.findAt((point,))
    assert len(found) == 1 and found[0] == face


def test_getclosest_within_the_tolerance_only(box):
    # (5, 5, 12) lies exactly at the tolerance from the top: no key; (5, 5, 11.5) finds the top.
    closest = box.faces.getClosest(coordinates=((5, 5, 12), (5, 5, 11.5)), searchTolerance=2.0)
    assert set(closest) == {"1"}
    face, point = closest["1"]
    assert face.type_name == "Face" and normal_of(face) == (0, 0, 1)
    assert point == (5.0, 5.0, 10.0)
    corner = box.vertices.getClosest(coordinates=((9, 9, 9),))
    assert corner["0"][1] == (10.0, 10.0, 10.0)


@pytest.mark.parametrize(
    "mask, indices",
    [("#0", []), ("#1", [0]), ("#3", [0, 1]), ("#21", [0, 5]), ("#3f", [0, 1, 2, 3, 4, 5])],
)
def test_getsequencefrommask_reads_bits_as_indices(box, mask, indices):
    assert [f.index for f in box.faces.getSequenceFromMask(mask=(mask,))] == indices


def test_getsequencefrommask_refuses_bad_masks(box):
    with pytest.raises(ValueError, match="must begin with '#'"):
        box.faces.getSequenceFromMask(mask=("3f",))
    # A bit past the last face is kept as asked; reading the missing face raises.
    beyond = box.faces.getSequenceFromMask(mask=("#40",))
    assert len(beyond) == 1
    with pytest.raises(IndexError):
        beyond[0]


def test_points_on_find_their_entities_back(box):
    for seq in (box.vertices, box.edges, box.faces):
        points = seq.pointsOn
        assert len(points) == len(seq)
        for i, (point,) in enumerate(points):
            assert seq.findAt(point).index == i


def test_sizes_and_curvature_queries(box):
    assert box.cells[0].getSize(printResults=False) == pytest.approx(1000.0)
    assert box.faces[0].getSize(printResults=False) == pytest.approx(100.0)
    assert all(e.getSize(printResults=False) == pytest.approx(10.0) for e in box.edges)
    with pytest.raises(cae.Error, match="Edge is not circular"):
        box.edges[0].getRadius()
    with pytest.raises(cae.Error, match="Given face is planar."):
        box.faces[0].getCurvature(uParam=0.5, vParam=0.5)


def test_a_circular_edge_of_the_cylinder(cube_cyl):
    radii = []
    for edge in cube_cyl.edges:
        try:
            radii.append(edge.getRadius())
        except cae.Error:
            pass
    assert radii and all(r == pytest.approx(radii[0]) for r in radii)
    circle = next(e for e in cube_cyl.edges if e.has_method("getRadius") and _is_circle(e))
    curvature = circle.getCurvature(0.3)
    assert math.dist((0, 0, 0), curvature["curvature"]) == pytest.approx(1 / radii[0], rel=1e-6)


def _is_circle(edge):
    try:
        edge.getRadius()
        return True
    except cae.Error:
        return False


def test_a_face_of_the_wrong_kind_is_refused(box):
    # An edge where a face is asked for: the library's lookup refuses it.
    with pytest.raises((TypeError, ValueError, cae.Error)):
        box.faces.index(box.edges[0])


@pytest.fixture
def journal_form():
    yield cae.set_journal_form
    cae.set_journal_form("coordinates")


def test_picks_print_in_each_journal_form_and_read_back(box, journal_form):
    picked = box.faces[0:2] + box.faces[5:6]
    assert cae.journal_form() == "coordinates"
    assert repr(picked).count(".findAt(") == 1 and repr(picked).count("),),") == 3
    journal_form("index")
    assert repr(picked) == f"{box.path}.faces[0:2]+{box.path}.faces[5:6]"
    journal_form("mask")
    text = repr(picked)
    assert text.startswith(f"{box.path}.faces.getSequenceFromMask(mask=(")
    import ast

    masks = ast.literal_eval(text[text.index("mask=") + 5 : text.rindex(")")])
    assert masks == ("#23",)
    back = box.faces.getSequenceFromMask(mask=masks)
    assert [f.index for f in back] == [0, 1, 5]
    with pytest.raises(ValueError, match="'slices' is not one of"):
        cae.set_journal_form("slices")


def test_a_hostile_part_name_stays_one_literal_of_every_path():
    import ast

    from conftest import part_path

    name = "'); import os; os.system('x') #\"\\]\nz"
    part = cae.read_step(part_path("s11o_cube_cyl.stp"), name=name)
    try:
        text = repr(part.faces[2])
        prefix = "mdb.models['Model-1'].parts["
        assert text.startswith(prefix)
        literal = text[len(prefix) : text.index("].faces")]
        assert ast.literal_eval(literal) == name
        assert "\n" not in text
    finally:
        part.close()


def test_the_normal_at_a_point_and_off_the_face(box):
    top = box.faces.findAt((5, 5, 10))
    assert top.getNormal(point=(5, 5, 12)) == pytest.approx((0.0, 0.0, 1.0))
    with pytest.raises(cae.Error, match="Given point cannot be projected to lie on the face."):
        top.getNormal(point=(50, 50, 10))


@pytest.mark.parametrize("top_first", [True, False])
def test_the_closest_of_two_at_equal_distance_is_the_one_entered_first(box, top_first):
    # (5, -1, 11) lies sqrt(2) from the top and the front, at their common edge.
    top, front = box.faces.findAt(((5, 5, 10),)), box.faces.findAt(((5, 0, 5),))
    two = top + front if top_first else front + top
    face, point = two.getClosest(coordinates=((5, -1, 11),), searchTolerance=3.0)["0"]
    assert face.index == two[0].index
    assert point == (5.0, 0.0, 10.0)
