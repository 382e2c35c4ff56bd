# The shared parts of group b from Python and by the main job (shared_parts.py).
import pytest

from shared_parts import check_part, params


@pytest.mark.parametrize("name", params("b"))
def test_meshes_as_the_main_job_does(name, tmp_path):
    check_part(name, tmp_path)
