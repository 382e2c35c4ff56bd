# Shared fixtures of the module's tests: the source tree's parts, and the module imported from
# the build folder (ctest sets PYTHONPATH and CAE_SOURCE_DIR).
import os
import pathlib

import pytest

SOURCE = pathlib.Path(os.environ.get("CAE_SOURCE_DIR", pathlib.Path(__file__).resolve().parents[2]))
PARTS = SOURCE / "examples" / "parts"


def part_path(name):
    return str(PARTS / name)


@pytest.fixture
def cube_cyl():
    """The cube with a cylinder on top (8 faces, 14 edges, 10 vertices, one cell)."""
    import cae

    part = cae.read_step(part_path("s11o_cube_cyl.stp"))
    yield part
    part.close()


HERE = pathlib.Path(__file__).resolve().parent


@pytest.fixture
def box():
    """The block [0, 10]^3 (six faces, twelve edges, eight vertices), as the C++ geometry
    scripting suites' box."""
    import cae

    part = cae.read_step(str(HERE / "parts" / "box10.step"), name="Box")
    yield part
    part.close()
