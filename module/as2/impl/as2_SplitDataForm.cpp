/*
 * Fills, compares and prints a candidate cut between two positions on a face. Positions are copied
 * out of the triangulation points when the record is filled, so later changes to a point do not
 * reach it, while the other objects are kept as plain pointers that must outlive their use. The
 * constructors with a free end leave the second triangulation point null, and Set returns a reused
 * record to the two-point form.
 */
#include "as2/impl/as2_SplitDataForm.h"

#include "app/gsl/gsl_Functions.h"
#include "app/pnt/pnt_DebugPrint.h"
#include "app/typ/typ_DebugFlags.h"
#include "dtr/impl/dtr_DelPoint.h"

as2_SplitDataForm::as2_SplitDataForm(dtr_DelPoint* start, dtr_DelPoint* end, const gml_FaceGI* face,
                                     const gml_CoedgeGI* startCoedge, const gml_CoedgeGI* endCoedge,
                                     const gml_VertexGI* startVertex, const gml_VertexGI* endVertex,
                                     dtr_DelEdge* delEdge, double bsqm, double penalty) {
    Set(start, end, face, startCoedge, endCoedge, startVertex, endVertex, delEdge, bsqm, penalty);
}

as2_SplitDataForm::as2_SplitDataForm(dtr_DelPoint* start, const gsl_Point& end, const gml_FaceGI* face,
                                     const gml_CoedgeGI* startCoedge, const gml_CoedgeGI* endCoedge,
                                     const gml_VertexGI* startVertex, const gml_VertexGI* endVertex,
                                     dtr_DelEdge* delEdge, double bsqm, double penalty)
    : m_End(end),
      m_StartCoedge(startCoedge),
      m_EndCoedge(endCoedge),
      m_StartVertex(startVertex),
      m_EndVertex(endVertex),
      m_Face(face),
      m_DelEdge(delEdge),
      m_DPoint1(start),
      m_BSQM(bsqm),
      m_Penalty(penalty),
      m_NonDelaunayEnd(true) {
    if (start != nullptr) m_Start = start->GetPosition3D();
}

// The non-Delaunay-end flag stays false here although the end is a free position, so code that
// needs the end point must test GetDPoint2 for null as well.
as2_SplitDataForm::as2_SplitDataForm(dtr_DelPoint* start, const gsl_Point& end, const gml_FaceGI* face,
                                     double penalty)
    : m_End(end), m_Face(face), m_DPoint1(start), m_Penalty(penalty) {
    if (start != nullptr) m_Start = start->GetPosition3D();
}

void as2_SplitDataForm::Set(dtr_DelPoint* start, dtr_DelPoint* end, const gml_FaceGI* face,
                            const gml_CoedgeGI* startCoedge, const gml_CoedgeGI* endCoedge,
                            const gml_VertexGI* startVertex, const gml_VertexGI* endVertex, dtr_DelEdge* delEdge,
                            double bsqm, double penalty) {
    // A null point resets the position to a default gsl_Point, so a refilled record does not keep
    // the position of its former use.
    m_Start = start != nullptr ? start->GetPosition3D() : gsl_Point();
    m_End = end != nullptr ? end->GetPosition3D() : gsl_Point();
    m_StartCoedge = startCoedge;
    m_EndCoedge = endCoedge;
    m_StartVertex = startVertex;
    m_EndVertex = endVertex;
    m_Face = face;
    m_DelEdge = delEdge;
    m_DPoint1 = start;
    m_DPoint2 = end;
    m_BSQM = bsqm;
    m_Penalty = penalty;
    // Needed when the record being refilled was built with a free end, since the flag would
    // otherwise survive.
    m_NonDelaunayEnd = false;
}

// Direction counts: a cut from A to B differs from the one from B to A. With the 0.001 tolerance,
// BSQM values 0.2000 and 0.2004 match but 0.200 and 0.210 do not, so equality is not transitive
// and cannot serve as a hash or ordering key.
bool as2_SplitDataForm::operator==(const as2_SplitDataForm& other) const {
    if (this == &other) return true;
    return m_Start == other.m_Start && m_End == other.m_End && gsl_RealEqual(m_BSQM, other.m_BSQM, 0.001) &&
           gsl_RealEqual(m_Penalty, other.m_Penalty, 0.001) && m_StartCoedge == other.m_StartCoedge &&
           m_EndCoedge == other.m_EndCoedge && m_StartVertex == other.m_StartVertex &&
           m_EndVertex == other.m_EndVertex && m_Face == other.m_Face;
}

void as2_SplitDataForm::Print() const {
    if (typ_DebugFlags::GetDebugFlags(805) < 2) return;
    pnt_PrettyPrint::StartDebug("as2/impl/as2_SplitDataForm", __LINE__);
    pnt_debugPrint << "Start gsl_Point (" << m_Start.X() << "," << m_Start.Y() << "," << m_Start.Z() << ")"
                   << "  end gsl_Point (" << m_End.X() << "," << m_End.Y() << "," << m_End.Z() << ")"
                   << "BSQM: " << m_BSQM << "   Penalty: " << m_Penalty << "\n";
    pnt_PrettyPrint::EndDebug();
}
