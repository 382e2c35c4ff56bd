"""A part from STEP to a solver deck: seeds and controls on picks, the part mesh job, the mesh
read back as nodes and elements, its quality, and the deck with a named set.

    PYTHONPATH=build/python /usr/bin/python3 examples/python/mesh_part.py [PART.step] [OUT.inp]
"""
import pathlib
import sys

import cae

here = pathlib.Path(__file__).resolve().parent
step = sys.argv[1] if len(sys.argv) > 1 else str(here.parent / "parts" / "s11o_cube_cyl.stp")
deck = sys.argv[2] if len(sys.argv) > 2 else "mesh_part.inp"

with cae.read_step(step, name="Bracket") as part:
    print(part.summary)
    points = [v.pointOn[0] for v in part.vertices]
    low, high = [min(p[k] for p in points) for k in range(3)], [max(p[k] for p in points) for k in range(3)]
    size = 0.08 * sum((h - l) ** 2 for l, h in zip(low, high)) ** 0.5
    part.seed_part(size, deviation_factor=0.1)                 # the global seed, curved edges finer
    part.seed_edge_by_number(part.edges[0:1], 12)              # one edge at twelve elements
    part.set_mesh_controls(part.faces[0:1], elem_shape="quad")  # one face quad-dominant
    top = max(range(len(part.faces)), key=lambda i: part.faces[i].pointOn[0][2])
    part.create_set("Top", faces=part.faces[top:top + 1])      # a named set, written with the deck

    def progress(stage, text, done, total):
        if total > 0 and done == total:
            print(f"  {stage}: {text} {done}/{total}")

    result = part.generate_mesh(progress=progress)
    if not result.done:
        sys.exit(f"meshing failed in the {result.failed_stage} stage: {result.error}")
    mesh = part.mesh
    print(f"{result.volume_nodes} nodes, {result.triangles} triangles, {result.quads} quads, "
          f"{result.tetrahedra} tetrahedra at size {result.element_size:.3g}")
    quality = mesh.check_quality(below=0.2)
    print(f"scaled Jacobian: min {quality['min_scaled_jacobian']:.3f}, mean "
          f"{quality['mean_scaled_jacobian']:.3f}, {quality['below']} below 0.2")
    base = mesh.nodes_in_box(low, (high[0], high[1], low[2] + 1e-6 * size))
    print(f"{len(base)} nodes on the base; the first at {base[0].coordinates}")
    element = mesh.elements[0]
    print(f"element {element.label} ({element.type}) on nodes {element.connectivity}")
    print(f"coordinates as an array: {mesh.coordinates.shape} {mesh.coordinates.dtype}")
    written = mesh.export(deck)
    print(f"wrote {written['path']}: {written['nodes']} nodes, {written['elements']} elements")
