# Seeds and mesh controls set from Python on picks: what the meshers then read from the part's
# edges, faces and cells, and the refusals of bad picks and values.
import math

import pytest

import cae


def rounded_count(length, size):
    # The element count a seed by size gives an edge: its length over the size, rounded, at least one.
    return max(1, math.floor(length / size + 0.5))


def length(edge):
    return edge.getSize(printResults=False)


@pytest.mark.parametrize("size", [2.0, 3.5, 4.4, 20.0])
def test_the_part_seed_reaches_every_edge(cube_cyl, size):
    cube_cyl.seed_part(size)
    for edge in cube_cyl.edges:
        seed = cube_cyl.edge_seed(edge)
        assert (seed["kind"], seed["size"], seed["constraint"]) == ("part", size, "free")
        assert seed["elements"] == rounded_count(length(edge), size)


def test_edge_seeds_by_number_size_and_bias_override_the_part_seed_on_their_edges_only(cube_cyl):
    edges = cube_cyl.edges
    cube_cyl.seed_part(3.0, deviation_factor=0.1, min_size_factor=0.2)
    cube_cyl.seed_edge_by_number(edges[0:2], 7, constraint="fixed")
    cube_cyl.seed_edge_by_size([edges[2], edges[4]], 0.5, deviation_factor=0.05)
    cube_cyl.seed_edge_biased(edges[3], 6, 2.5)
    got = [cube_cyl.edge_seed(e) for e in edges]
    for seed in got[0:2]:
        assert (seed["kind"], seed["number"], seed["elements"], seed["constraint"]) == ("by_number", 7, 7, "fixed")
    for i in (2, 4):
        assert (got[i]["kind"], got[i]["size"], got[i]["deviation_factor"]) == ("by_size", 0.5, 0.05)
        assert got[i]["elements"] == rounded_count(length(edges[i]), 0.5)
    assert (got[3]["kind"], got[3]["number"], got[3]["ratio"], got[3]["elements"]) == ("biased", 6, 2.5, 6)
    for seed in got[5:]:
        assert (seed["kind"], seed["size"], seed["deviation_factor"], seed["min_size_factor"]) == ("part", 3.0, 0.1, 0.2)
    # Deleting an edge's seeds gives it the part's again; the other edge keeps its own.
    cube_cyl.delete_edge_seeds(edges[0])
    assert cube_cyl.edge_seed(edges[0])["kind"] == "part"
    assert cube_cyl.edge_seed(edges[1])["kind"] == "by_number"
    summary = cube_cyl.controls_summary
    assert "Part seed  : 1" in summary and "Edge seed  : 3" in summary and "Del edge   : 1" in summary


def test_features_get_names_of_their_kind_unless_named(cube_cyl):
    assert cube_cyl.seed_part(2.0).name == "Part seeds-1"
    assert cube_cyl.seed_edge_by_number(cube_cyl.edges[0], 3).name == "Edge seeds-1"
    assert cube_cyl.seed_edge_by_number(cube_cyl.edges[1], 3).name == "Edge seeds-2"
    assert cube_cyl.seed_edge_by_number(cube_cyl.edges[2], 3, name="Top").name == "Top"
    with pytest.raises(ValueError, match="already has a feature named 'Top'"):
        cube_cyl.seed_edge_by_number(cube_cyl.edges[3], 4, name="Top")
    assert cube_cyl.edge_seed(cube_cyl.edges[3])["kind"] == "part"  # the refused seed left nothing


def test_mesh_style_and_element_types_on_faces_and_cells(cube_cyl):
    assert cube_cyl.mesh_controls(cube_cyl.cells[0])["elem_shape"] is None
    cube_cyl.set_mesh_controls(cube_cyl.cells, elem_shape="hex", technique="sweep_rev")
    cube_cyl.set_mesh_controls(cube_cyl.faces[0:2], elem_shape="quad", technique="map", algorithm="medial_axis", growth_ratio=1.2)
    assert cube_cyl.mesh_controls(cube_cyl.cells[0]) == {
        "elem_shape": "hex", "technique": "sweep_rev", "algorithm": None, "growth_ratio": 0.0}
    assert cube_cyl.mesh_controls(cube_cyl.faces[1]) == {
        "elem_shape": "quad", "technique": "map", "algorithm": "medial_axis", "growth_ratio": 1.2}
    assert cube_cyl.mesh_controls(cube_cyl.faces[2])["elem_shape"] is None
    cube_cyl.set_element_type(cube_cyl.cells, tet="C3D10", line_quad_hex="C3D8R")
    types = cube_cyl.element_types(cube_cyl.cells[0])
    assert (types["tet"], types["line_quad_hex"]) == ("C3D10", "C3D8R")


@pytest.mark.parametrize(
    "call, error, message",
    [
        (lambda p: p.seed_edge_by_number(p.faces[0], 3), TypeError, "edges must be edges, not faces"),
        (lambda p: p.seed_edge_by_number(p.edges[0:1] + p.edges[1:2], 0), ValueError, "at least 1"),
        (lambda p: p.seed_edge_by_number([p.edges[0], p.vertices[0]], 3), TypeError, "not vertices"),
        (lambda p: p.seed_edge_by_number("edge 1", 3), TypeError, "not str"),
        (lambda p: p.seed_edge_by_number(p.edges[0:0], 3), ValueError, "holds no edge"),
        (lambda p: p.seed_edge_by_size(p.edges[0], -1.0), ValueError, "size must be positive"),
        (lambda p: p.seed_edge_by_size(p.edges[0], 1.0, deviation_factor=1.5), ValueError, "between 0 and 1"),
        (lambda p: p.seed_edge_biased(p.edges[0], 4, 1.0), ValueError, "not 1"),
        (lambda p: p.seed_part(2.0, constraint="loose"), ValueError, "'loose' is not one of 'free', 'finer', 'fixed'"),
        (lambda p: p.seed_part(0.0), ValueError, "size must be positive"),
        (lambda p: p.set_mesh_controls(p.faces, elem_shape="tet"), ValueError, "does not fit faces"),
        (lambda p: p.set_mesh_controls(p.cells, elem_shape="tet", technique="woven"), ValueError, "technique 'woven'"),
        (lambda p: p.set_mesh_controls(p.edges, elem_shape="line"), TypeError, "regions must be faces or cells"),
        (lambda p: p.set_element_type(p.cells), ValueError, "at least one element type"),
        (lambda p: p.set_element_type(p.cells, tet="C3D10_WITH_A_LONG_NAME"), ValueError, "1 to 15 characters"),
        (lambda p: p.edge_seed(p.edges[0:2]), ValueError, "give one entity, not 2"),
    ],
)
def test_bad_picks_and_values_are_refused_with_nothing_changed(cube_cyl, call, error, message):
    before = cube_cyl.controls_summary
    with pytest.raises(error, match=message):
        call(cube_cyl)
    assert cube_cyl.controls_summary == before


def test_a_pick_of_another_part_is_refused(cube_cyl, box):
    with pytest.raises(ValueError, match="another part"):
        cube_cyl.seed_edge_by_number(box.edges[0], 3)
    with pytest.raises(ValueError, match="another part"):
        box.set_mesh_controls(cube_cyl.cells, elem_shape="tet")
