// The QMorph mesher's debug picture: the mesh, its boundary and segments, the fronts and the
// current front edge as a one-page PostScript file, projected onto the coordinate plane the mesh
// faces most.
#include <cmath>
#include <cstdio>

#include "app/aio/aio_Streams.h"
#include "app/gsl/gsl_BBox.h"
#include "app/pnt/pnt_DebugPrint.h"
#include "tri/impl/tri_QMorphMesher.h"

// Draws in layers, each stroked before the next: boundary and linked nodes, element edges, green
// fronts, then the current front edge in red, so later layers paint over earlier ones. A null path
// means mesh.ps, and without a mesh nothing on disk is touched. Any old file is removed before the
// range check, so a mesh of zero width or height leaves a file holding only the header lines.
void tri_QMorphMesher::WritePostScript(const char* path) const {
    if (!path) path = "mesh.ps";
    if (!m_Mesh) return;
    std::remove(path);
    aio_ofstream out(path);
    const btr_Mesh* mesh = TriMesh();
    gsl_BBox box;
    // Only boundary nodes size the page. With none, the box stays empty, the extents below become
    // 0 and the range check ends the drawing.
    for (int n = 0; n <= LastNode(); ++n)
        if (Node(n) && m_Mesh->NodeInfo(n) && m_Mesh->NodeType(n) == bgm_BOUNDARY_NODE) box.Add(NodeCoord(n));
    double sum[3] = {0.0, 0.0, 0.0};
    for (int e = 0; e <= LastElement(); ++e) {
        if (!Element(e)) continue;
        const gsl_Vector u = mesh->UnitNormal(e);
        sum[0] += u.GetX() * u.Length();
        sum[1] += u.GetY() * u.Length();
        sum[2] += u.GetZ() * u.Length();
    }
    // The axis with the largest summed normal is dropped. Sums of (0.1, -5, 2) give ay the lead,
    // so h = 0 and v = 2 draw x against z. The tests are strict, so a tie for the largest keeps
    // x-y.
    const double ax = std::fabs(sum[0]), ay = std::fabs(sum[1]), az = std::fabs(sum[2]);
    int h = 0, v = 1;
    if (ax > ay && ax > az) {
        h = 1;
        v = 2;
    } else if (ay > az && ay > ax) {
        h = 0;
        v = 2;
    }
    const bool empty = box.IsEmpty();
    const double hmin = empty ? 0.0 : box.Min()[h], hmax = empty ? 0.0 : box.Max()[h];
    const double vmin = empty ? 0.0 : box.Min()[v], vmax = empty ? 0.0 : box.Max()[v];
    const double w = hmax - hmin, ht = vmax - vmin;
    // The factor 1.2 leaves a margin of a tenth of the extent on each side, matching the origin
    // offset of 0.1 further down.
    const double w1 = 1.2 * w, h1 = 1.2 * ht;
    out << "%!PS-Adobe-3.0\n";
    out << "% Postscript file written by Quad Morph mesher\n";
    out << "% Bounds: " << hmin << ", " << vmin << " -> " << hmax << ", " << vmax << "\n";
    out << "%\n";
    // Both values are divisors below, so a mesh that projects to a line or a point has no scale.
    if (w1 == 0.0 || h1 == 0.0) {
        pnt_debugPrint << "FAILED to write postscript file: invalid range" << std::endl;
        return;
    }
    double s;
    // The page is 612 by 792 points. A mesh wider than high is turned by 90 degrees, so its width
    // runs along the 792 side. With w = 10 and ht = 5, w1 = 12 and h1 = 6, giving s = min(102, 66)
    // = 66. The smaller ratio makes both directions fit.
    if (w1 > h1) {
        out << "612  0  translate  90 rotate\n";
        s = std::min(612.0 / h1, 792.0 / w1);
    } else {
        s = std::min(792.0 / h1, 612.0 / w1);
    }
    // The translation is written after the scale, so PostScript reads it in mesh units. Node
    // coordinates can then be written unscaled.
    const double oh = hmin - 0.1 * w, ov = vmin - 0.1 * ht;
    out << s << "   " << s << "  scale\n";
    out << -oh << "   " << -ov << "  translate \n";
    out << "%\n% Definitions\n%\n";
    // Line widths are scaled too, so 1 / s comes out one point wide whatever the mesh size.
    out << "/baseWidth " << 1.0 / s << " def\n";
    out << "/red {1.0 0.0 0.0} def\n/green {0.0 1.0 0.0} def\n/blue {0.0 0.0 1.0} def\n/black {0.0 0.0 0.0} def\n";
    out << "/drawQuad { newpath moveto lineto lineto lineto closepath } def\n";
    out << "/drawTri { newpath moveto lineto lineto closepath } def\n";
    out << "/markNode { \n  gsave\n  baseWidth setlinewidth\n  red setrgbcolor\n"
        << "  5.0 baseWidth mul \n  0. 360. arc \n  stroke \n  grestore\n} def\n";
    out << "/markLine { \n  gsave\n  baseWidth 0.5 mul setlinewidth\n"
        << "  blue setrgbcolor\n  3 index 3 index moveto\n  lineto\n  stroke\n"
        << "  grestore\n} def\n";
    out << "%\n% ============ Define the node positions =========\n% \n";
    // Each node becomes a procedure that pushes its two projected coordinates, so later paths read
    // "n12 moveto". These definitions must precede every path that uses them.
    for (int n = 0; n <= LastNode(); ++n) {
        if (!Node(n) || !m_Mesh->NodeInfo(n)) continue;
        const gsl_Point& p = NodeCoord(n);
        out << "/n" << n << " { " << p[h] << " " << p[v] << " } def\n";
    }
    out << "%\n% ============= Draw Boundary Edges ===============\n%\n";
    out << "baseWidth setlinewidth \n";
    // The node where the pen stands. A side starting there needs no moveto: 3 to 4 followed by 4
    // to 7 stays one connected path.
    int last = -1;
    for (int e = 0; e <= LastElement(); ++e) {
        if (!Element(e) || !QElemInfo(e)) continue;
        for (int k = 0; k < 3; ++k) {
            // A side without a neighbour is a boundary side; it runs from node k to node k + 1 of
            // the element.
            if (m_Mesh->AdjElem(e, k) >= 0) continue;
            const int a = ElemNode(e, k), b = ElemNode(e, (k + 1) % 3);
            if (a != last) out << "n" << a << " moveto ";
            out << "n" << b << " lineto\n";
            last = b;
        }
    }
    for (int n = 0; n <= LastNode(); ++n) {
        const bgm_NodeInfo* info = Node(n) ? m_Mesh->NodeInfo(n) : nullptr;
        if (!info) continue;
        for (int i = 0; i < info->NumLinkedNodes(); ++i)
            out << "n" << n << " moveto " << "n" << info->LinkedNode(i) << " lineto \n";
    }
    out << "  stroke \n";
    out << "%\n% ============== Draw Element Edges ================\n%\n";
    out << "0.5 baseWidth mul setlinewidth\n";
    // The stroke above cleared the current path, so the first edge here must begin with a moveto.
    last = -1;
    for (int e = 0; e <= LastElement(); ++e) {
        const tri_QMorphElemInfo* info = QElemInfo(e);
        if (!Element(e) || !info) continue;
        // The lower-numbered half draws the whole quad: of the pair 5 and 9, element 5 writes it
        // and 9 is skipped. The shared diagonal does not appear.
        if (info->Paired() && info->Partner() < e) continue;
        int corners[4] = {-1, -1, -1, -1};
        if (!ElemConnect(e, corners)) continue;
        const int m = info->Paired() ? 4 : 3;
        for (int k = 0; k < m; ++k) {
            const int a = corners[k], b = corners[(k + 1) % m];
            if (!Node(a)) pnt_debugPrint << "Warning: Elem " << e << " contains a bad node!" << std::endl;
            // Neighbours run through a shared edge in opposite directions, so drawing only
            // ascending pairs draws it once. The quad 4, 9, 7, 2 draws 4-9 and 2-4 and leaves 9-7
            // and 7-2 to its neighbours; boundary edges skipped here are already in the boundary
            // layer.
            if (b < a) continue;
            if (a != last) out << "n" << a << " moveto ";
            out << "n" << b << " lineto ";
            last = b;
        }
        // A PostScript comment runs to the end of its line, so the newline after the corner list
        // must come before the next drawing operator.
        out << "% Elem " << e;
        if (info->Paired()) out << "/" << info->Partner();
        out << ": ";
        for (int k = 0; k < m; ++k) out << (k ? "->" : "") << corners[k];
        out << "\n";
    }
    out << "  stroke \n";
    out << "%\n% ================ Draw Front Edges ================\n%\n";
    out << "baseWidth setlinewidth \n";
    out << "green setrgbcolor\n";
    for (int j = 0; j < m_Fronts.length(); ++j) {
        const tri_QMorphFront* front = m_Fronts.at(j);
        if (!front) continue;
        out << "% ---- Front " << j << " (" << front->Count() << " edges) ----\n";
        const tri_QMorphFrontEdge* edge = front->Current();
        if (!edge) continue;
        out << "n" << edge->Node() << "  moveto \n";
        // The walk follows Prev from the current edge. Count bounds it on a closed front, and a
        // missing Prev ends it early on an open one.
        for (int k = 0; k < front->Count() && edge && edge->Prev(); ++k, edge = edge->Prev())
            out << "n" << edge->EndNode() << "  lineto \n";
    }
    out << "  stroke \n";
    out << "black setrgbcolor\n";
    const tri_QMorphFront* current = Front(m_CurrentFront);
    if (m_NumFronts > 0 && current && current->Count() > 0 && current->Current() && current->Current()->Prev()) {
        const tri_QMorphFrontEdge* edge = current->Current();
        out << "%\n% ======== Draw Current Front Edge in Red ======\n%\n";
        out << "baseWidth setlinewidth \n";
        out << "red setrgbcolor\n";
        out << "n" << edge->Node() << "  moveto \n";
        out << "n" << edge->EndNode() << "  lineto \n";
        out << "  stroke \n";
        out << "black setrgbcolor\n";
    }
    out << "%\n%\n showpage\n";
    out.close();
    pnt_debugPrint << "Wrote postscript file " << path << std::endl;
}
