"""Reads a mesh file with an independent reader and prints what it found, a fact a line:
points N / coords SUM (sum of x + 2y + 3z) / cells TYPE COUNT / minvolume V (tetrahedra,
corner volume in the reader's node order) / midnodes WORST (largest distance of a mid-side
node from its edge's midpoint, in the reader's order) / volumes N and shared M (the solid
elements' volume entities as the file tags them, and the nodes used by the solids of two or
more of them) / set NAME (point sets, cell sets and physical names).

usage: readback.py meshio FILE | readback.py gmsh FILE WORKDIR
The gmsh road has the gmsh program read FILE and write it again as MSH 2.2 text, which meshio
then reads: what comes out is what gmsh understood."""
import os
import subprocess
import sys

import meshio
import numpy as np

EDGES = {"tetra10": [(0, 1), (1, 2), (2, 0), (0, 3), (1, 3), (2, 3)],
         "triangle6": [(0, 1), (1, 2), (2, 0)],
         "quad8": [(0, 1), (1, 2), (2, 3), (3, 0)]}
CORNERS = {"tetra10": 4, "triangle6": 3, "quad8": 4}


def main():
    reader, path = sys.argv[1], sys.argv[2]
    if reader == "gmsh":
        out = os.path.join(sys.argv[3], os.path.basename(path) + ".gmsh.msh")
        subprocess.run(["gmsh", path, "-0", "-format", "msh22", "-save_all", "-o", out],
                       check=True, stdout=subprocess.DEVNULL)
        path = out
    mesh = meshio.read(path)
    p = mesh.points
    print("points", len(p))
    print("coords %.6f" % float(np.sum(p[:, 0] + 2 * p[:, 1] + 3 * p[:, 2])))
    counts = {}
    worst_mid = 0.0
    min_volume = None
    for block in mesh.cells:
        counts[block.type] = counts.get(block.type, 0) + len(block.data)
        d = block.data
        if block.type in ("tetra", "tetra10"):
            a, b, c, e = p[d[:, 0]], p[d[:, 1]], p[d[:, 2]], p[d[:, 3]]
            v = np.einsum("ij,ij->i", np.cross(b - a, c - a), e - a) / 6.0
            min_volume = float(v.min()) if min_volume is None else min(min_volume, float(v.min()))
        if block.type in EDGES:
            for k, (i, j) in enumerate(EDGES[block.type]):
                mid = d[:, CORNERS[block.type] + k]
                gap = np.linalg.norm(p[mid] - 0.5 * (p[d[:, i]] + p[d[:, j]]), axis=1)
                worst_mid = max(worst_mid, float(gap.max()))
    tag_key = "gmsh:geometrical" if "gmsh:geometrical" in mesh.cell_data else "entity" if "entity" in mesh.cell_data else None
    if tag_key:
        owners = {}
        for block, tags in zip(mesh.cells, mesh.cell_data[tag_key]):
            if block.type not in ("tetra", "tetra10"):
                continue
            for row, tag in zip(block.data, tags):
                for n in row:
                    owners.setdefault(int(n), set()).add(int(tag))
        print("volumes", len(set().union(*owners.values())) if owners else 0)
        print("shared", sum(1 for o in owners.values() if len(o) > 1))
    for t in sorted(counts):
        print("cells", t, counts[t])
    if min_volume is not None:
        print("minvolume %.6g" % min_volume)
    print("midnodes %.6g" % worst_mid)
    names = set(getattr(mesh, "point_sets", {}) or {}) | set(getattr(mesh, "cell_sets", {}) or {})
    names |= set((mesh.field_data or {}).keys())
    for n in sorted(names):
        print("set", n)


main()
