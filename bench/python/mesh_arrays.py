"""Times the mesh's large-data paths from Python, run by hand (Google Benchmark cannot time Python):

    PYTHONPATH=build/python /usr/bin/python3 bench/python/mesh_arrays.py [REFINE ...]

The cube with a cylinder on top is meshed at the default size halved REFINE times (default 2 3:
about 21 000 and 150 000 nodes; 4 passes a million), and on each mesh it times, best of five:
- all node coordinates as a NumPy array (the module's view) beside the same coordinates read
  node by node through the mesh scripting objects (on a sample, scaled to every node) and beside
  NumPy's own copy of the view;
- a box search over the middle eighth of the part's box: the module's nodes_in_box beside the
  same search by NumPy on the coordinates (a boolean mask and np.nonzero).
The goals: all coordinates of 1 M nodes in at most 50 ms, a box search over 1 M nodes in at most
100 ms (scaled linearly from the largest mesh run when it has fewer nodes).
"""
import pathlib
import sys
import time

import numpy as np

import cae

PART = pathlib.Path(__file__).resolve().parents[2] / "examples" / "parts" / "s11o_cube_cyl.stp"


def best(work, repeat=5):
    times = []
    for _ in range(repeat):
        start = time.perf_counter()
        work()
        times.append(time.perf_counter() - start)
    return min(times)


def run(refine):
    part = cae.read_step(str(PART))
    start = time.perf_counter()
    result = part.generate_mesh(refine=refine)
    meshed = time.perf_counter() - start
    assert result.done, result.error
    mesh = part.mesh
    n = result.volume_nodes
    view = best(lambda: mesh.coordinates)
    copy = best(lambda: np.array(mesh.coordinates))
    sample = min(n, 2000)
    nodes = mesh.nodes
    by_object = best(lambda: [nodes[i].coordinates for i in range(sample)], repeat=1) * n / sample
    c = mesh.coordinates
    low, high = c.min(0), c.max(0)
    lower, upper = low + 0.25 * (high - low), low + 0.75 * (high - low)
    search = best(lambda: mesh.nodes_in_box(lower.tolist(), upper.tolist()))
    numpy_search = best(lambda: np.nonzero(np.all((c >= lower) & (c <= upper), axis=1))[0])
    found = len(mesh.nodes_in_box(lower.tolist(), upper.tolist()))
    per_million = 1e6 / n
    print(f"refine {refine}: {n} nodes, {result.tetrahedra} tetrahedra (meshed in {meshed:.1f} s)")
    print(f"  coordinates: view {view * 1e3:.3f} ms, NumPy copy {copy * 1e3:.2f} ms, node by node "
          f"{by_object * 1e3:.0f} ms (estimated); per 1 M nodes the view takes {view * per_million * 1e3:.3f} ms")
    print(f"  box search ({found} nodes found): nodes_in_box {search * 1e3:.2f} ms, NumPy {numpy_search * 1e3:.2f} ms"
          f" (ratio {search / numpy_search:.2f}); per 1 M nodes {search * per_million * 1e3:.1f} ms")
    part.close()


if __name__ == "__main__":
    for refine in [int(a) for a in sys.argv[1:]] or [2, 3]:
        run(refine)
