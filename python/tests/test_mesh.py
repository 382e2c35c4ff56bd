# The part meshed through the part mesh job: its result, its mesh as the mesh scripting objects
# and as NumPy views, the searches by box and sphere, quality, export, progress, Ctrl-C and the
# errors.
import os
import signal
import threading

import meshio
import numpy as np
import pytest

import cae
from conftest import part_path


@pytest.fixture(scope="module")
def meshed():
    """The cube with a cylinder on top, meshed at the job's default size."""
    part = cae.read_step(part_path("s11o_cube_cyl.stp"))
    result = part.generate_mesh()
    assert result.done, result.error
    yield part, result, part.mesh
    part.close()


def test_the_mesh_objects_hold_the_results_counts(meshed):
    part, result, mesh = meshed
    assert (len(mesh.nodes), len(mesh.elements)) == (result.volume_nodes, result.tetrahedra)
    assert mesh.coordinates.shape == (result.volume_nodes, 3)
    assert mesh.connectivity.shape == (result.tetrahedra, 4)
    assert mesh.surface_node_count == result.surface_nodes
    assert len(mesh.surface_triangles) == result.triangles and len(mesh.surface_quads) == result.quads
    assert set(mesh.triangle_faces) == set(range(1, result.faces + 1)), "every face has triangles"
    # The tetrahedra fill the part.
    c = mesh.coordinates.astype(float)
    a, b, d, e = (c[mesh.connectivity[:, k]] for k in range(4))
    volumes = np.einsum("ij,ij->i", b - a, np.cross(d - a, e - a)) / 6.0
    assert volumes.min() > 0
    assert volumes.sum() == pytest.approx(result.tet_volume, rel=1e-5)


def test_nodes_and_elements_agree_with_the_arrays(meshed):
    _, _, mesh = meshed
    coordinates, connectivity = mesh.coordinates, mesh.connectivity
    for i in (0, 1, len(mesh.nodes) // 2, len(mesh.nodes) - 1):
        node = mesh.nodes[i]
        assert node.label == i + 1
        assert node.coordinates == pytest.approx(tuple(coordinates[i]))
    for i in (0, len(mesh.elements) // 3, len(mesh.elements) - 1):
        element = mesh.elements[i]
        assert element.label == i + 1 and str(element.type) == "C3D4"
        assert tuple(element.connectivity) == tuple(connectivity[i])
    labels = [5, 1, 17]
    assert [n.label for n in mesh.nodes.sequenceFromLabels(labels)] == labels
    assert mesh.nodes.getFromLabel(label=9).coordinates == pytest.approx(tuple(coordinates[8]))
    assert [e.label for e in mesh.elements[3:7]] == [4, 5, 6, 7]
    with pytest.raises(IndexError):
        mesh.nodes[len(mesh.nodes)]


def test_element_faces_are_shared_by_two_tetrahedra_inside_and_one_on_the_surface(meshed):
    _, result, mesh = meshed
    boundary = result.triangles + 2 * result.quads
    assert len(mesh.elementFaces) == (4 * result.tetrahedra + boundary) // 2
    element = mesh.elements[0]
    faces = element.getElemFaces()
    assert len(faces) == 4
    corners = set(element.connectivity)
    sharing = []
    for face in faces:
        nodes = face.getNodes()
        assert len(nodes) == 3 and {n.label - 1 for n in nodes} <= corners
        sharing.append(len(face.getElements()))
    assert set(sharing) <= {1, 2}
    # The dictionary by code: element x 8 + face.
    for f, face in enumerate(faces):
        assert [n.label for n in mesh.elemFaces[8 * 0 + f].getNodes()] == [n.label for n in face.getNodes()]
    assert len(mesh.elemEdges[32 * 0].getNodes()) == 2


BOXES = [
    ("lower half", (0.0, 0.0, 0.0), (0.5, 1.0, 1.0)),
    ("a thin slab", (0.0, 0.0, 0.45), (1.0, 1.0, 0.55)),
    ("the whole part", (-0.01, -0.01, -0.01), (1.01, 1.01, 1.01)),
    ("outside", (2.0, 2.0, 2.0), (3.0, 3.0, 3.0)),
]


def _scaled(mesh, lo, hi):
    c = mesh.coordinates
    low, high = c.min(0), c.max(0)
    return low + np.array(lo) * (high - low), low + np.array(hi) * (high - low)


@pytest.mark.parametrize("what, lo, hi", BOXES, ids=[b[0] for b in BOXES])
def test_box_searches_answer_what_the_coordinates_say(meshed, what, lo, hi):
    _, _, mesh = meshed
    lower, upper = _scaled(mesh, lo, hi)
    c = mesh.coordinates
    inside = np.all((c >= lower.astype(np.float32)) & (c <= upper.astype(np.float32)), axis=1)
    found = mesh.nodes_in_box(lower.tolist(), upper.tolist())
    assert [n.label for n in found] == list(np.nonzero(inside)[0] + 1)
    elements = mesh.elements_in_box(lower=tuple(lower), upper=tuple(upper))
    assert [e.label for e in elements] == list(np.nonzero(inside[mesh.connectivity].all(axis=1))[0] + 1)


@pytest.mark.parametrize("fraction", [0.0, 0.1, 0.3, 2.0])
def test_sphere_searches_answer_what_the_coordinates_say(meshed, fraction):
    _, _, mesh = meshed
    c = mesh.coordinates.astype(float)
    center = c.mean(0)
    radius = fraction * np.linalg.norm(c.max(0) - c.min(0))
    inside = ((c - center) ** 2).sum(1) <= radius * radius
    assert [n.label for n in mesh.nodes_in_sphere(tuple(center), radius)] == list(np.nonzero(inside)[0] + 1)
    elements = mesh.elements_in_sphere(center=tuple(center), radius=radius)
    assert len(elements) == int(inside[mesh.connectivity].all(axis=1).sum())


@pytest.mark.parametrize(
    "call, error",
    [
        (lambda m: m.nodes_in_box((1, 1, 1), (0, 0, 0)), "lower corner"),
        (lambda m: m.nodes_in_box((0, 0), (1, 1)), "three numbers"),
        (lambda m: m.nodes_in_sphere((0, 0, 0), -1.0), "radius"),
    ],
)
def test_bad_search_arguments_raise(meshed, call, error):
    with pytest.raises(ValueError, match=error):
        call(meshed[2])


def test_arrays_are_read_only_views_that_outlive_the_part():
    part = cae.read_step(part_path("s11o_cube_cyl.stp"))
    part.generate_mesh()
    mesh = part.mesh
    coordinates, connectivity = mesh.coordinates, mesh.connectivity
    assert not coordinates.flags.owndata and not coordinates.flags.writeable
    assert mesh.coordinates.__array_interface__["data"][0] == coordinates.__array_interface__["data"][0], "no copy"
    with pytest.raises(ValueError):
        coordinates[0, 0] = 1.0
    copy = coordinates.copy()
    part.close()
    del mesh
    assert np.array_equal(coordinates, copy), "the array keeps its mesh alive"
    assert connectivity.max() == len(copy) - 1


def test_a_mesh_of_a_closed_or_remeshed_part_raises():
    part = cae.read_step(part_path("s11o_cube_cyl.stp"))
    assert part.mesh is None
    part.generate_mesh()
    first, nodes = part.mesh, part.mesh.nodes
    part.generate_mesh(refine=1)
    with pytest.raises(cae.DeletedError, match="replaced"):
        first.coordinates
    mesh = part.mesh
    assert len(mesh.nodes) > 356 and len(nodes) == len(mesh.nodes), "a whole-mesh sequence follows the new mesh"
    part.close()
    for use in (lambda: mesh.nodes, lambda: mesh.coordinates, lambda: len(nodes), lambda: part.mesh):
        with pytest.raises(cae.DeletedError):
            use()


def test_the_quality_check_gives_the_jobs_figures(meshed):
    _, result, mesh = meshed
    summary = mesh.check_quality()
    assert summary["tetrahedra"] == result.tetrahedra
    assert summary["min_scaled_jacobian"] == pytest.approx(result.quality.min_scaled_jacobian)
    assert summary["mean_scaled_jacobian"] == pytest.approx(result.quality.mean_scaled_jacobian)
    assert summary["inverted"] == result.quality.inverted == 0
    assert summary["below"] == result.quality.tets_below_02
    jacobians = mesh.scaled_jacobians()
    assert jacobians.shape == (result.tetrahedra,)
    assert mesh.check_quality(below=np.median(jacobians))["below"] == int((jacobians < np.median(jacobians)).sum())


@pytest.mark.parametrize("extension, cell", [(".inp", "tetra"), (".vtu", "tetra"), (".msh", "tetra")])
def test_exports_read_back_with_the_meshs_counts(meshed, tmp_path, extension, cell):
    _, result, mesh = meshed
    path = tmp_path / ("part" + extension)
    written = mesh.export(str(path))
    assert written["path"] == str(path) and written["nodes"] == result.volume_nodes
    back = meshio.read(str(path))
    assert len(back.points) == result.volume_nodes
    assert sum(len(b.data) for b in back.cells if b.type == cell) == result.tetrahedra
    second = mesh.export(str(tmp_path / ("second" + extension)), order=2)
    assert second["nodes"] > written["nodes"]


@pytest.mark.parametrize(
    "path, message",
    [("part.xyz", ".xyz"), ("/nonexistent/folder/part.inp", "nonexistent")],
)
def test_bad_export_paths_raise_the_writers_message(meshed, tmp_path, path, message):
    with pytest.raises(cae.Error, match=message):
        meshed[2].export(path if path.startswith("/") else str(tmp_path / path))


def test_progress_follows_the_stages_in_order():
    part = cae.read_step(part_path("s11o_cube_cyl.stp"))
    calls = []
    result = part.generate_mesh(progress=lambda stage, text, done, total: calls.append((stage, text, done, total)))
    stages = []
    for stage, *_ in calls:
        if not stages or stages[-1] != stage:
            stages.append(stage)
    assert stages == list(result.times)
    faces = [(done, total) for stage, text, done, total in calls if stage == "surface mesh" and total > 0]
    assert faces and faces[-1] == (result.faces, result.faces)
    part.close()


def test_an_error_in_the_progress_callback_ends_the_job_and_is_raised():
    part = cae.read_step(part_path("s11o_cube_cyl.stp"))

    def fail(stage, text, done, total):
        if stage == "volume mesh":
            raise ZeroDivisionError("from the callback")

    with pytest.raises(ZeroDivisionError, match="from the callback"):
        part.generate_mesh(progress=fail)
    assert part.mesh is None
    assert part.generate_mesh().done, "the part meshes again after the callback's error"
    part.close()


def test_ctrl_c_ends_the_job_cleanly_and_the_part_meshes_again():
    part = cae.read_step(part_path("s11o_cube_cyl.stp"))
    full = part.generate_mesh(refine=2)
    assert full.done
    stages, sent = [], []

    def progress(stage, *_):
        # Ctrl-C from another thread once the surface is under way: the signal lands while the job
        # works, and the job's next poll (or the next callback) raises it.
        stages.append(stage)
        if stage == "surface mesh" and not sent:
            sent.append(threading.Thread(target=lambda: os.kill(os.getpid(), signal.SIGINT)))
            sent[0].start()

    with pytest.raises(KeyboardInterrupt):
        part.generate_mesh(refine=2, progress=progress)
    sent[0].join()
    assert "surface mesh" in stages and "volume mesh" not in stages, "the job ended in the stage under way"
    assert part.mesh is None
    again = part.generate_mesh(refine=2)
    assert again.done and again.tetrahedra == full.tetrahedra
    part.close()


def test_a_second_job_while_one_runs_is_refused():
    part = cae.read_step(part_path("s11o_cube_cyl.stp"))
    other = cae.read_step(part_path("s11o_cube_cyl.stp"), name="Other")
    refused = []

    def progress(stage, *_):
        if stage == "surface mesh" and not refused:
            # The callback runs in the job's thread; a second thread tries a job of its own.
            def second():
                try:
                    other.generate_mesh()
                except cae.Error as e:
                    refused.append(str(e))

            worker = threading.Thread(target=second)
            worker.start()
            worker.join()

    assert part.generate_mesh(progress=progress).done
    assert refused and "already running" in refused[0]
    assert other.mesh is None and other.generate_mesh().done
    part.close()
    other.close()


@pytest.mark.parametrize(
    "options, error",
    [
        (dict(tet_mesher="delaunay3d"), "ghs, tgrid or auto"),
        (dict(refine=9), "0 to 6"),
        (dict(road="delaunay"), "host holds"),
        (dict(element_size=-1.0), "positive length"),
    ],
)
def test_options_the_job_refuses_raise_its_message(options, error):
    part = cae.read_step(part_path("s11o_cube_cyl.stp"))
    with pytest.raises(cae.Error, match=error):
        part.generate_mesh(**options)
    assert part.mesh is None
    part.close()


def test_an_unknown_road_is_a_value_error():
    part = cae.read_step(part_path("s11o_cube_cyl.stp"))
    with pytest.raises(ValueError, match="free, quad"):
        part.generate_mesh(road="hexes")
    part.close()


def _smallest_angles(coordinates, corners):
    """The smallest corner angle, in degrees, of each triangle given by its corners' rows."""
    p = coordinates[corners].astype(float)
    least = np.full(len(corners), 180.0)
    for k in range(3):
        u, v = p[:, (k + 1) % 3] - p[:, k], p[:, (k + 2) % 3] - p[:, k]
        cos = np.einsum("ij,ij->i", u, v) / (np.linalg.norm(u, axis=1) * np.linalg.norm(v, axis=1))
        least = np.minimum(least, np.degrees(np.arccos(np.clip(cos, -1.0, 1.0))))
    return least


@pytest.mark.parametrize("road", ["free", "quad"])
def test_the_result_names_the_faces_of_sharp_triangles(box, road):
    """The faces below the sharp angle with their smallest angles, as the arrays give them; a
    part all in quads has its halves' smallest angle, and no triangle's."""
    result = box.generate_mesh(road=road)
    assert result.done, result.error
    quality, mesh = result.quality, box.mesh
    assert quality.sharp_angle == 5.0
    # The part and its tetrahedra: the box's faces are flat, so the two agree.
    assert result.part_volume == pytest.approx(1000.0, rel=1e-9)
    assert result.tet_volume == pytest.approx(result.part_volume, rel=1e-6)
    assert list(result.cell_volumes) == [], "one cell: the part's volumes are its"
    if result.triangles:
        angles = _smallest_angles(mesh.coordinates, np.asarray(mesh.surface_triangles))
        assert quality.smallest_triangle_angle == pytest.approx(angles.min(), abs=1e-3)
        faces = np.asarray(mesh.triangle_faces)
        below = {int(f): angles[faces == f].min() for f in np.unique(faces[angles < quality.sharp_angle])}
        if not result.quads:
            assert {s.face: s.smallest_angle for s in quality.sharp_faces} == pytest.approx(below, abs=1e-3)
    else:
        assert quality.smallest_triangle_angle == 180.0
    if result.quads:
        assert 0.0 < quality.smallest_quad_half_angle <= 60.0
    else:
        assert quality.smallest_quad_half_angle == 180.0
    least = min(quality.smallest_triangle_angle, quality.smallest_quad_half_angle)
    assert bool(quality.sharp_faces) == (least < quality.sharp_angle)
