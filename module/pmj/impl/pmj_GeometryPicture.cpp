/*
 * Records in a gdr_Renderer what the viewer's display editors draw for a part, then turns the
 * recording into an SVG file and a set of counts. DrawGeometry loads the display data, colours the
 * edges and marks the seams, and only then runs the passes: faces, edges, interesting-point
 * markers. The counts come partly from the recording and partly from the model itself. The file is
 * written before the call returns or by a thread working on PictureWrite::Work, and in that second
 * case a failed write surfaces only through Finish.
 */
#include "pmj/impl/pmj_GeometryPicture.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include "app/gdr/gdr_Primitives.h"
#include "app/gdr/gdr_Renderer.h"
#include "app/gdr/gdr_SvgWriter.h"
#include "app/gdy/gdy_DisplayRep.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/omu/omu_Varray.h"
#include "app/ses/sesC_DisplayOptions.h"
#include "brp/impl/brp_Body.h"
#include "brp/impl/brp_DisplayEditor.h"
#include "brp/impl/brp_DisplayGeom.h"
#include "brp/impl/brp_HitRecord.h"
#include "brp/impl/brp_PDO.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "ipe/impl/ipe_IPEditor.h"
#include "ipe/impl/ipe_IPRuleEnm.h"
#include "pmj/impl/pmj_PartJob.h"

namespace {

// Six significant digits, so 12.3456789 reads 12.3457. Anything under 1e-12 in size, negative zero
// included, prints as a plain 0 rather than as rounding noise such as -3e-17.
std::string Coordinate(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", std::fabs(v) < 1e-12 ? 0.0 : v);
    return text;
}

// The model's interesting points in their order, and whether the centre of every circular edge
// is among them.
void ListInterestingPoints(const gml_GeometricModel& model, GeometryPictureFacts& facts) {
    facts.interestingPoints = model.GetNumIPs();
    std::vector<gsl_Point> centres;
    // Points are numbered from 1. A number without a point is skipped but stays in the total, so
    // the list can hold fewer entries than interestingPoints.
    for (int n = 1; n <= facts.interestingPoints; ++n) {
        const gml_Interesting_point* ip = model.FindInterestingPoint(n);
        if (!ip) continue;
        const char* rule = ipe_RuleName(ip->kind);
        if (ip->kind == cax_IP_CENTER) {
            ++facts.centres;
            centres.push_back(ip->point);
        }
        char entry[160];
        std::snprintf(entry, sizeof entry, "%s#%d %s (%s, %s, %s)", facts.pointList.empty() ? "" : "; ", n,
                      rule ? rule : "OTHER", Coordinate(ip->point.X()).c_str(), Coordinate(ip->point.Y()).c_str(),
                      Coordinate(ip->point.Z()).c_str());
        facts.pointList.append(entry);
    }
    // An edge counts as circular when ArcCenter yields a centre. The match is counted by edge, not
    // by point: two concentric circles in one plane with a single centre point give circularEdges
    // 2, centres 1, centresFound 2.
    for (unsigned e = 1; e <= static_cast<unsigned>(model.NumberOfEdges()); ++e) {
        const gml_CoedgeGI* coedge = model.GetCoedge(model.EdgeToCoedge(e));
        gsl_Point centre;
        if (!coedge || !coedge->ArcCenter(centre)) continue;
        ++facts.circularEdges;
        for (const gsl_Point& c : centres)
            if (c.GetDistance(centre) < 1e-9) {
                // Stopping at the first match keeps an edge from counting twice when two points
                // share its centre, so centresFound never exceeds circularEdges.
                ++facts.centresFound;
                break;
            }
    }
}

}  // namespace

// Owns everything the writing thread touches. The flag `written` is a plain bool without a lock:
// the thread sets it, and others may read it only after the join.
struct PictureWrite::Work {
    std::string path;
    std::unique_ptr<gdr_Renderer> renderer;
    gdr_SvgWriter writer;
    std::ofstream out;
    bool written = false;
    std::thread thread;
};

PictureWrite::~PictureWrite() {
    // Destroying a std::thread that is still joinable ends the program, and the thread still uses
    // the Work, so the join must come before the members go.
    if (m && m->thread.joinable()) m->thread.join();
}

void PictureWrite::Finish() {
    if (!m) return;
    if (m->thread.joinable()) m->thread.join();
    // Taking the Work out of m first frees it even when the throw follows, and makes a second
    // Finish return at once: a failure is reported one time.
    const std::unique_ptr<Work> done = std::move(m);
    if (!done->written) throw JobError("could not write " + done->path);
}

GeometryPictureFacts DrawGeometry(gml_GeometricModel& model, const std::string& path,
                                  std::unique_ptr<PictureWrite>* later) {
    // One instance number ties the display data, the hit records and both editors' calls together,
    // so it must be the same in all of them.
    constexpr unsigned kPart = 1000;
    // The display representation of the part: its display geometry with the one displayed body.
    gdy_DisplayRep rep;
    auto* geom = new brp_DisplayGeom(static_cast<int>(kPart), 0, &rep);
    geom->AddBody(new brp_Body(&model, gsl_Matrix::Identity(), static_cast<int>(kPart)));
    rep.AddDisplayData(kPart, geom);

    // The viewer's colours: a light body on a white page, edges in a dark colour of their own.
    brp_DisplayEditor editor;
    brp_ColorGC colors(g3d_Color(0.72f, 0.8f, 0.9f, 1));
    colors.SetRegularColor(1, g3d_Color(0.1f, 0.15f, 0.3f, 1));
    editor.SetColorGC(colors);
    sesC_DisplayOptions options;
    options.SetRenderStyle(sesC_DisplayOptions::kShaded);
    options.SetEdgesOnShaded(false);
    editor.SetDisplayOptions(options);
    g3d_Sphere extent;
    editor.LoadPage(static_cast<int>(kPart), rep, extent);
    brp_PDO* pdo = editor.GetBrpPDO(static_cast<int>(kPart));
    if (!pdo || !pdo->GetBody()) throw JobError("the part has no displayed body");

    GeometryPictureFacts facts;
    omi_BlkBitVect seams;
    omu_Varray<void*> edges;
    for (unsigned e = 1; e <= static_cast<unsigned>(model.NumberOfEdges()); ++e) {
        // The void* holds the address of the gdy_HitRecord base, so it may only be cast back to
        // that type.
        edges.append(static_cast<gdy_HitRecord*>(new brp_HitRecord(brp_HitRecord::EDGE, kPart, 1, e, 116)));
        const gml_CoedgeGI* coedge = model.GetCoedge(model.EdgeToCoedge(e));
        // Bits are set by edge number, which starts at 1, so the bit count is the number of seams.
        if (coedge && coedge->IsSeam()) seams.Set(static_cast<int>(e));
    }
    pdo->Color(edges, 1, false);
    pdo->SetSeamEdges(seams);
    pdo->DraftGC().lineWidth = 2.0f;   // seams are drawn 1 wide: thinner than the true edges
    facts.seams = seams.Count();

    auto drawn = std::make_unique<gdr_Renderer>();
    gdr_Renderer& r = *drawn;
    r.SetBackgroundColor(g3d_Color(1, 1, 1, 1));
    editor.Paint(r, static_cast<int>(kPart));
    editor.Draft(r, static_cast<int>(kPart));
    ListInterestingPoints(model, facts);
    // The interesting points as a pick step that asks for them shows them: markers over the edges.
    ipe_IPEditor points;
    points.LoadPage(static_cast<int>(kPart), rep, extent);
    points.SetDisplaySwitch(true);
    // The marker count is a difference, so markers recorded by the passes before this one would
    // not be taken for interesting points.
    const std::size_t before = r.Markers().size();
    points.Draft(r, static_cast<int>(kPart));
    facts.markers = static_cast<int>(r.Markers().size() - before);
    for (int f = 1; f <= model.NumberOfFaces(); ++f)
        if (const gml_FaceGI* face = model.GetFace(f); face && face->IsSolidInside()) ++facts.insideFaces;
    for (const gdr_Batch& b : r.Batches()) {
        if (b.primitive == gdr_Primitives::kTriangles) ++facts.faceBatches;
        if (b.primitive == gdr_Primitives::kLineStrip) ++facts.edgeBatches;
    }
    gdr_SvgWriter writer;
    writer.SetTitle("the part as the viewer shows it");
    writer.AddLegendLine(std::to_string(facts.faceBatches) + " faces shaded, " + std::to_string(facts.edgeBatches) +
                         " edges drawn (" + std::to_string(facts.seams) + " seams, thin)");
    writer.AddLegendLine(std::to_string(facts.markers) + " interesting points marked, " + std::to_string(facts.centres) +
                         " of them centres of circular edges");
    facts.path = path;
    if (!later) {
        if (!writer.Write(r, path)) throw JobError("could not write " + path);
        return facts;
    }
    auto work = std::make_unique<PictureWrite::Work>();
    // Opened on the caller's thread, so that a bad path throws from this call; an earlier file at
    // the path is emptied here.
    work->out.open(path, std::ios::binary | std::ios::trunc);
    if (!work->out) throw JobError("could not write " + path);
    work->path = path;
    work->renderer = std::move(drawn);
    work->writer = writer;
    auto pending = std::make_unique<PictureWrite>();
    pending->m = std::move(work);
    // Refers to the Work on the heap, whose address stays the same when `pending` is moved into
    // *later; a reference to the local `pending` would dangle once this function returns.
    PictureWrite::Work& w = *pending->m;
    w.thread = std::thread([&w] {
        // An exception leaving a thread's function would end the program, so it becomes written =
        // false for Finish to report.
        try {
            w.writer.WriteSvg(*w.renderer, w.out);
            // Flushed before the stream is tested, so that a failure showing only when the buffer
            // goes out, such as a full disk, still clears `written`.
            w.out.flush();
            w.written = static_cast<bool>(w.out);
        } catch (...) {
            w.written = false;
        }
        w.out.close();
        // Frees the recording as soon as the text is out instead of holding it until Finish.
        w.renderer.reset();
    });
    *later = std::move(pending);
    // The facts are complete here even though the file may still be being written.
    return facts;
}
