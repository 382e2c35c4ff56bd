# A part stored from Python reads back with its features; a part the main job stored reads in
# Python with the job's seeds.
import os
import pathlib
import subprocess

import pytest

import cae
from conftest import part_path

BUILD = pathlib.Path(os.environ.get("CAE_BUILD_DIR", pathlib.Path(__file__).resolve().parents[2] / "build"))


def indices(seq):
    return [x.index for x in seq]


def dressed(part):
    part.seed_part(2.5, deviation_factor=0.1)
    part.seed_edge_by_number(part.edges[0], 7, constraint="fixed")
    part.seed_edge_biased(part.edges[1], 5, 3.0)
    part.create_set("Top", faces=part.faces.findAt(((5, 5, 10),)), vertices=part.vertices[0:2])
    part.create_surface("Bottom", faces=part.faces.findAt(((5, 5, 0),)), side="side2")
    part.set_mesh_controls(part.cells, elem_shape="tet", technique="free")
    part.set_element_type(part.cells, tet="C3D10")
    part.datum_point(coordinates=(1, 2, 3))
    part.datum_plane(principal="xz", offset=2)
    return part


def facts(part):
    """What a part's features give, in a form two parts can be compared by."""
    return {
        "summary": part.summary,
        "seeds": [part.edge_seed(e) for e in part.edges],
        "sets": {n: (indices(s.faces), indices(s.vertices)) for n, s in part.sets.items()},
        "surfaces": {n: (indices(s.faces), s.sides) for n, s in part.surfaces.items()},
        "style": part.mesh_controls(part.cells[0]),
        "types": part.element_types(part.cells[0]),
        "datums": sorted((d.type_name, d.pointOn) for d in part.datums.values()),
        "controls": part.controls_summary,
    }


def test_everything_set_on_a_part_comes_back(box, tmp_path):
    before = facts(dressed(box))
    path = str(tmp_path / "box.mdb")
    box.save(path)
    back = cae.open_part(path, name="Back")
    try:
        assert back.path == "mdb.models['Model-1'].parts['Back']"
        assert facts(back) == before
        assert back.edge_seed(back.edges[0])["constraint"] == "fixed"
        # The read part takes new features as the first did.
        back.create_set("More", faces=back.faces[0])
        assert sorted(back.sets) == ["More", "Top"]
    finally:
        back.close()


def test_saving_again_replaces_the_part_and_keeps_other_roots(box, tmp_path):
    job = _job_database(tmp_path)
    dressed(box).save(job)
    roots = _roots(job)
    assert {"part", "part controls", "surface mesh", "volume mesh", "associated mesh"} <= roots
    back = cae.open_part(job)
    assert back.summary == box.summary and sorted(back.sets) == ["Top"]
    back.close()


def test_the_main_jobs_database_reads_with_its_seeds(tmp_path):
    job = _job_database(tmp_path, size=3.0)
    part = cae.open_part(job)
    fresh = cae.read_step(part_path("s11o_cube_cyl.stp"))
    try:
        assert part.summary == fresh.summary
        seeds = [part.edge_seed(e) for e in part.edges]
        assert {(s["kind"], s["size"]) for s in seeds} == {("part", 3.0)}
        fresh.seed_part(3.0, deviation_factor=seeds[0]["deviation_factor"], min_size_factor=seeds[0]["min_size_factor"])
        assert [s["elements"] for s in seeds] == [fresh.edge_seed(e)["elements"] for e in fresh.edges]
        assert [f.pointOn for f in part.faces] == [f.pointOn for f in fresh.faces]
    finally:
        part.close()
        fresh.close()


@pytest.mark.parametrize(
    "make, message",
    [
        (lambda d: str(d / "missing.mdb"), "does not exist"),
        (lambda d: part_path("s11o_cube_cyl.stp"), "is not a model database"),
        (lambda d: str(d), "does not exist"),
    ],
)
def test_what_is_no_stored_part_is_refused(tmp_path, make, message):
    with pytest.raises(cae.Error, match=message):
        cae.open_part(make(tmp_path))


def test_a_database_without_a_part_and_a_folder_are_refused(box, tmp_path):
    with pytest.raises(cae.Error, match="is a folder"):
        box.save(str(tmp_path))
    not_a_database = tmp_path / "text.mdb"
    not_a_database.write_text("plain text\n")
    with pytest.raises(cae.Error, match="could not be stored"):
        box.save(str(not_a_database))
    assert not_a_database.read_text() == "plain text\n"


def _job_database(folder, size=None):
    program = BUILD / "part_mesh"
    if not program.exists():
        pytest.skip(f"the main job is not built ({program})")
    out = folder / "job"
    args = [str(program), part_path("s11o_cube_cyl.stp"), "--out", str(out)]
    if size:
        args += ["--size", str(size)]
    subprocess.run(args, check=True, capture_output=True, timeout=300)
    return str(out / "s11o_cube_cyl.mdb")


def _roots(path):
    listing = subprocess.run([str(BUILD / "part_mesh"), "--list", path], check=True, capture_output=True, text=True).stdout
    return {line.split('"')[1] for line in listing.splitlines() if line.startswith("root ")}
