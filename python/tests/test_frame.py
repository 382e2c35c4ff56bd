# The module's frame: the start at import, a part read from STEP, its geometry sequences as Python
# sequences, and the library's errors as Python exceptions.
import pytest

import cae
from conftest import part_path


def test_import_starts_the_library_once():
    assert cae.components > 50
    import importlib

    again = importlib.import_module("cae")
    assert again is cae and again.components == cae.components


def test_part_counts_match_the_model_summary(cube_cyl):
    assert cube_cyl.summary == "solid part(1 cell, 8 solid faces, 14 edges, 10 vertices)"
    assert [len(cube_cyl.vertices), len(cube_cyl.edges), len(cube_cyl.faces), len(cube_cyl.cells)] == [10, 14, 8, 1]
    assert repr(cube_cyl.faces) == "mdb.models['Model-1'].parts['Part-1'].faces"


def test_sequences_index_slice_and_iterate_as_python_does(cube_cyl):
    faces = cube_cyl.faces
    items = list(faces)
    assert [f.index for f in items] == list(range(8))
    assert faces[-1].index == 7 and faces[-8].index == 0
    assert [f.index for f in faces[2:5]] == [2, 3, 4]
    assert [f.index for f in faces[::3]] == [0, 3, 6]
    assert [f.index for f in faces[5:2:-1]] == [5, 4, 3]
    assert len(faces[6:100]) == 2 and len(faces[4:4]) == 0
    assert [f.index for f in faces[0:2] + faces[6:7]] == [0, 1, 6]
    for bad in (8, -9, 1000):
        with pytest.raises(IndexError):
            faces[bad]


def test_a_face_found_at_its_own_point_is_the_face(cube_cyl):
    for face in cube_cyl.faces:
        (point,) = face.pointOn
        assert cube_cyl.faces.findAt(point) == face
        assert cube_cyl.faces.findAt(coordinates=point).index == face.index


@pytest.mark.parametrize(
    "path, message",
    [
        ("/nonexistent/part.stp", "does not exist"),
        ("/", "is a folder"),
        (__file__, "is damaged or is not a STEP file"),
    ],
)
def test_bad_paths_raise_the_library_message(path, message):
    with pytest.raises(cae.Error, match=message):
        cae.read_step(path)


def test_unknown_names_and_wrong_arguments_raise_python_errors(cube_cyl):
    face = cube_cyl.faces[0]
    with pytest.raises(AttributeError, match="no attribute 'noSuchThing'"):
        face.noSuchThing
    with pytest.raises(TypeError):
        cube_cyl.faces.findAt(object())


def test_objects_of_a_closed_part_raise_instead_of_reading_it():
    part = cae.read_step(part_path("s11o_cube_cyl.stp"))
    faces, face = part.faces, part.faces[3]
    part.close()
    assert part.closed
    for use in (lambda: len(faces), lambda: face.pointOn, lambda: faces[0], lambda: part.edges, lambda: part.summary):
        with pytest.raises(cae.DeletedError, match="closed or deleted"):
            use()
    part.close()  # a second close does nothing


def test_objects_keep_their_part_alive_until_it_is_closed():
    faces = cae.read_step(part_path("s11o_cube_cyl.stp")).faces  # the part object itself is gone
    import gc

    gc.collect()
    assert len(faces) == 8 and faces[7].index == 7


def test_dir_lists_the_script_names_of_an_object(cube_cyl):
    assert {"findAt", "getSequenceFromMask", "getClosest", "pointsOn"} <= set(dir(cube_cyl.faces))
    names = dir(cube_cyl.faces[0])
    assert {"pointOn", "index", "getSize", "getNormal"} <= set(names)
    assert "__len__" in dir(cube_cyl.faces) and "type_name" in names


def test_sequences_join_only_with_their_own_kind_and_part(cube_cyl, box):
    with pytest.raises(cae.Error, match="Geometry sequences of different types cannot be concatenated"):
        cube_cyl.faces[0:1] + cube_cyl.edges[0:1]
    with pytest.raises(cae.Error, match="Geometry sequences with different parents cannot be concatenated"):
        cube_cyl.faces[0:1] + box.faces[0:1]
    with pytest.raises(TypeError):
        cube_cyl.faces[0:1] + [1, 2]


def test_features_are_listed_in_the_order_they_were_made(box):
    made = [box.seed_part(2.0), box.create_set("A", faces=box.faces[0]), box.datum_point(coordinates=(0, 0, 1))]
    assert [(f.name, f.id) for f in box.features] == [(f.name, f.id) for f in made]
