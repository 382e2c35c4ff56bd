# The shared parts of group f from Python and by the main job (shared_parts.py).
import pytest

from shared_parts import check_part, params


@pytest.mark.parametrize("name", params("f"))
def test_meshes_as_the_main_job_does(name, tmp_path):
    check_part(name, tmp_path)
