# The seeds and mesh controls set from Python stand in the mesh the part job makes: the part seed's
# size, an edge seed's count of elements along its edge, a face's element shape; and the example
# script runs end to end.
import os
import pathlib
import subprocess
import sys

import numpy as np
import pytest

import cae
from conftest import SOURCE, part_path


def nodes_on_edge(part, mesh, edge):
    """The surface nodes on a straight edge of the part."""
    a, b = (np.array(part.vertices[i].pointOn[0]) for i in edge.getVertices())
    c = mesh.coordinates[: mesh.surface_node_count].astype(float)
    t = (c - a) @ (b - a) / np.dot(b - a, b - a)
    off = np.linalg.norm(c - a - np.outer(t, b - a), axis=1)
    return int(((t > -1e-6) & (t < 1 + 1e-6) & (off < 1e-4)).sum())


@pytest.mark.parametrize("edge, number", [(0, 7), (0, 11), (2, 8)])
def test_an_edge_seed_by_number_is_the_count_along_its_edge(cube_cyl, edge, number):
    cube_cyl.seed_part(3.0)
    assert cube_cyl.edge_seed(cube_cyl.edges[edge])["elements"] != number, "the part seed alone gives another count"
    cube_cyl.seed_edge_by_number(cube_cyl.edges[edge], number, constraint="fixed")
    result = cube_cyl.generate_mesh()
    assert result.done, result.error
    assert result.element_size == 3.0, "the part seed gives the size"
    assert nodes_on_edge(cube_cyl, cube_cyl.mesh, cube_cyl.edges[edge]) == number + 1


def test_the_options_size_stands_for_its_run_only(cube_cyl):
    cube_cyl.seed_part(3.0)
    assert cube_cyl.generate_mesh(element_size=5.0).element_size == 5.0
    assert cube_cyl.generate_mesh().element_size == 3.0
    assert cube_cyl.edge_seed(cube_cyl.edges[0])["size"] == 3.0


@pytest.mark.parametrize("road, face, shape", [("free", 0, "quad"), ("free", 3, "quad_tri"), ("quad", 1, "tri")])
def test_a_faces_element_shape_decides_its_road(cube_cyl, road, face, shape):
    cube_cyl.set_mesh_controls(cube_cyl.faces[face], elem_shape=shape)
    result = cube_cyl.generate_mesh(road=road)
    assert result.done, result.error
    quad_faces = set(cube_cyl.mesh.quad_faces)
    if shape == "tri":
        assert face + 1 not in quad_faces and len(quad_faces) >= 3
    else:
        assert quad_faces == {face + 1}


@pytest.mark.parametrize("tet, order, element", [(None, 0, "C3D4"), ("C3D10", 0, "C3D10"), ("C3D10", 1, "C3D4")])
def test_the_cells_element_type_gives_the_order_written(cube_cyl, tmp_path, tet, order, element):
    if tet:
        cube_cyl.set_element_type(cube_cyl.cells, tet=tet)
    result = cube_cyl.generate_mesh()
    deck = tmp_path / "part.inp"
    written = cube_cyl.mesh.export(str(deck), order=order)
    assert f"*ELEMENT, TYPE={element}" in deck.read_text()
    assert (written["nodes"] > result.volume_nodes) == (element == "C3D10")


def test_the_example_script_meshes_and_writes_its_deck(tmp_path):
    deck = tmp_path / "example.inp"
    script = SOURCE / "examples" / "python" / "mesh_part.py"
    run = subprocess.run([sys.executable, str(script), part_path("s11o_cube_cyl.stp"), str(deck)],
                         capture_output=True, text=True, timeout=300, env=dict(os.environ))
    assert run.returncode == 0, run.stderr
    assert "tetrahedra at size" in run.stdout and "0 below 0.2" in run.stdout
    text = deck.read_text()
    assert "*NSET, NSET=Top" in text and "*ELEMENT, TYPE=C3D4" in text
