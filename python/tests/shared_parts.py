# The shared parts, read, meshed and exported from Python and by the main job on the same
# options: the same counts, quality figures and exported nodes and elements, or the same failure.
# Each test file of the groups below is a ctest entry of its own, so that the groups run side by
# side, the parts the main job takes longest on in groups of their own.
import os
import pathlib
import re
import subprocess

import pytest

import cae

PARTS = pathlib.Path(os.environ.get("CAE_PARTS_DIR", pathlib.Path(__file__).resolve().parents[3] / "shared" / "parts"))
BUILD = pathlib.Path(os.environ.get("CAE_BUILD_DIR", os.getcwd()))

GROUPS = {
    "a": ["s11o_cube_cyl.stp", "components/Balun_Johanson_0896BM15A0001.step", "components/Finder_34.81.step",
          "i14o_s7.step", "s12o_cube_rounded_1.stp", "components/Pin_D1.1mm_L8.5mm_W2.5mm_FlatFork.step",
          "components/L_0201_0603Metric.step", "s09o_bridge.step",
          "components/Bosch_LGA-8_2.5x2.5mm_P0.65mm_ClockwisePinNumbering.step",
          "components/Filter_Mini-Circuits_FV1206-5.step", "i02o_m2.step"],
    "b": ["components/R_Axial_Shunt_L22.2mm_W9.5mm_PS14.30mm_P25.40mm.step",
          "components/D_DO-35_SOD27_P5.08mm_Vertical_AnodeUp.step", "i01o_m1.step",
          "components/PhoenixContact_MSTBA_2,5_6-G-5,08_1x06_P5.08mm_Horizontal.step",
          "components/RV_Disc_D21.5mm_W8.4mm_P10mm.step",
          "components/PhoenixContact_GMSTB_2,5_6-GF-7,62_1x06_P7.62mm_Horizontal_ThreadedFlange.step",
          "components/QFN-12-1EP_3x3mm_P0.5mm_EP1.65x1.65mm.step"],
    "c": ["components/MagneticBuzzer_StarMicronics_HMB-06_HMB-12.step", "components/PinHeader_2x12_P2.54mm_Vertical.step",
          "components/Crystal_HC33-U_Horizontal_1EP_style1.step", "components/Converter_ACDC_TRACO_TMLM-04_THT.step",
          "components/BGA-100_11.0x11.0mm_Layout10x10_P1.0mm_Ball0.5mm_Pad0.4mm_NSMD.step"],
    "d": ["components/LQFP-32_7x7mm_P0.8mm.step", "components/microSD_HC_Hirose_DM3D-SF.step",
          "components/LEM_LTSR-NP.step", "components/AG12864E.step"],
    "e": ["components/TSSOP-30_4.4x7.8mm_P0.5mm.step",
          "components/TerminalBlock_Phoenix_MKDS-1,5-4_1x04_P5.00mm_Horizontal.step",
          "components/CP_EIA-3528-21_Kemet-B.step"],
    "f": ["components/SW_DIP_SPSTx09_Slide_KingTek_DSHP09TJ_W5.25mm_P1.27mm_JPin.step",
          "components/PinSocket_1x14_P1.00mm_Vertical_SMD_Pin1Left.step",
          "components/PinSocket_1x13_P1.27mm_Vertical_SMD_Pin1Right.step",
          "components/BarrelJack_CUI_PJ-063AH_Horizontal.step"],
    "long": ["components/DSUB-44-HD_Male_Horizontal_P2.29x1.98mm_EdgePinOffset9.40mm.step",
             "components/Johanson_2450AT43F0100.step"],
}


def params(group):
    return [pytest.param(p, id=pathlib.Path(p).stem) for p in GROUPS[group]]


def _figure(pattern, text, cast=float):
    m = re.search(pattern, text)
    assert m, f"no {pattern!r} in the main job's output: {text[-1500:]}"
    return tuple(cast(g) for g in m.groups())


def main_job(part, out):
    """The main job's figures on the part, and the deck it exported (None when it failed)."""
    deck = out / "main.inp"
    run = subprocess.run([str(BUILD / "part_mesh"), str(part), "--out", str(out), "--export", str(deck)],
                         capture_output=True, text=True, timeout=600)
    text = run.stdout + run.stderr
    error = re.search(r"^error: ([^:]+): (.*)$", text, re.M)
    if error:
        return {"error": error.groups()}, None
    # A solid whose own faces cross, rebuilt by the job before it meshed again: a part the host
    # holds is not rebuilt under it, so its job ends where the main job's first run did.
    if re.search(r"^  solid \d+: its own faces crossed; rebuilt", text, re.M):
        return {"rebuilt": True}, None
    assert run.returncode == 0, text[-2000:]
    figures = {}
    figures["triangles"], figures["quads"], figures["tetrahedra"], figures["nodes"], figures["surface"] = _figure(
        r"mesh: (\d+) triangles, (\d+) quads, (\d+) tetrahedra; (\d+) nodes \((\d+) on the surface\)", text, int)
    # As the main job prints them: the least scaled Jacobian to three significant digits, the mean
    # to three decimals, the angle to two.
    figures["min"], figures["mean"], figures["below"] = _figure(
        r"quality: scaled Jacobian min ([-\d.e]+), mean ([-\d.]+), (\d+) below 0.2", text, str)
    (figures["angle"],) = _figure(r"smallest triangle angle ([\d.]+) deg", text, str)
    (figures["size"],) = _figure(r"at element size ([\d.e+-]+):", text)
    # The sharp faces as the summary lists them: face, whether its corner forces the angle, and
    # whether it is narrower than the smallest size.
    sharp = re.search(r"^sharp triangles: below [\d.]+ deg on \d+ faces?[^:]*: (.*)$", text, re.M)
    figures["sharp"] = {}
    if sharp:
        for face, notes in re.findall(r"face (\d+) \((?:-?nan|[\d.]+) deg([^)]*)\)", sharp.group(1)):
            figures["sharp"][int(face)] = ("its corner" in notes, "narrower than the smallest size" in notes)
    return figures, deck


def mesh_block(deck):
    """The deck's nodes and elements: every line before its first set."""
    lines = []
    for line in pathlib.Path(deck).read_text().splitlines():
        if line.startswith(("*NSET", "*ELSET", "*SURFACE")):
            break
        lines.append(line)
    return lines


def check_part(name, tmp_path):
    part_file = PARTS / name
    if not part_file.exists():
        pytest.skip(f"{part_file} is absent (set CAE_PARTS_DIR to the shared parts)")
    figures, deck = main_job(part_file, tmp_path)
    part = cae.read_step(str(part_file))
    try:
        result = part.generate_mesh()
        if "rebuilt" in figures:
            assert not result.done and result.failed_stage in ("surface mesh", "surface check"), result.error
            assert "cross" in result.error, result.error
            assert part.mesh is None
            return
        if "error" in figures:
            stage, message = figures["error"]
            assert not result.done and result.failed_stage == stage, (figures["error"], result.error)
            assert result.error.startswith(message[:60]), (message, result.error)
            assert part.mesh is None
            return
        assert result.done, f"{result.failed_stage}: {result.error}"
        assert f"{result.element_size:.6g}" == f"{figures['size']:.6g}"
        mine = (result.triangles, result.quads, result.tetrahedra, result.volume_nodes, result.surface_nodes)
        assert mine == tuple(figures[k] for k in ("triangles", "quads", "tetrahedra", "nodes", "surface")), (mine, figures)
        q = result.quality
        assert f"{q.min_scaled_jacobian:.3g}" == figures["min"]
        assert f"{q.mean_scaled_jacobian:.3f}" == figures["mean"]
        assert q.tets_below_02 == int(figures["below"]) and q.inverted == 0
        assert f"{q.smallest_triangle_angle:.2f}" == figures["angle"]
        assert {f.face: (f.corner_forced, f.narrow) for f in q.sharp_faces} == figures["sharp"]
        exported = tmp_path / "python.inp"
        written = part.mesh.export(str(exported))
        assert written["nodes"] == result.volume_nodes
        assert written["elements"] == result.triangles + result.quads + result.tetrahedra
        assert mesh_block(exported) == mesh_block(deck), "the decks' nodes and elements differ"
    finally:
        part.close()
