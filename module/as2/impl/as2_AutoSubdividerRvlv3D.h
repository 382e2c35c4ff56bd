#pragma once
// as2_AutoSubdividerRvlv3D: the automatic subdivider for the faces of a part of revolution,
// given the axis (a direction and a point on it). From every face that touches the axis it first
// cuts the strip along the axis, straight and parallel to it, through the point of the face's
// medial axis nearest the axis (or a vertex near that distance); the pieces that touch the axis
// become no-transition faces and the others are subdivided by the planar machinery.

#include <vector>

#include "app/gsl/gsl_Point.h"
#include "app/gsl/gsl_Vector.h"
#include "as2/impl/as2_AutoSubdivider2D.h"

class dtr_DelTri;

class as2_AutoSubdividerRvlv3D : public as2_AutoSubdivider2D {
public:
    // Copies the direction (normalised) and the point.
    as2_AutoSubdividerRvlv3D(const gsl_Vector* axisDirection, const gsl_Point* axisPoint);
    ~as2_AutoSubdividerRvlv3D() override;

    // Posts a milestone per face ("Finished auto-partition face", i of count, "faces"); the first
    // failure ends the call as in the planar driver ("Error: failed to auto-partition" when the
    // strip along the axis of a face cannot be found).
    void ApplyAutoPartition(const gml_FaceGI* const* faces, int count, int splitLimit) override;

    const gsl_Vector& AxisDirection() const { return m_AxisDirection; }
    const gsl_Point& AxisPoint() const { return m_AxisPoint; }

    // ---- steps of one face ----------------------------------------------------------------------
    void PartitionRevolvedFace(const gml_FaceGI* face, int count, int number);
    // The pieces of the face that do not touch the axis (the face itself when it does not); the
    // pieces that do are appended to the no-transition faces.
    std::vector<const gml_FaceGI*> SplitAlongAxis(const gml_FaceGI* face);
    // The triangle whose circumcentre is nearest the axis along the face's axis coedges, and that
    // distance; null when there is none. Throws when the face has no coedge on the axis.
    dtr_DelTri* AxisStripTriangle(const gml_FaceGI* face, const max_MedialAxis& axis, double& distance);
    // Moves the point to the face's vertex whose axis distance is nearest d, among those strictly
    // between 0.5 d and 1.33 d; unchanged when there is none.
    void SnapToVertexNearAxisDistance(const gml_FaceGI* face, gsl_Point& point, double d) const;
    // Splits the face by a straight line through the point, parallel to the axis and longer than
    // the model's extent.
    void SplitParallelToAxis(const gml_FaceGI* face, const gsl_Point& point);
    // A vertex of the face lies on the axis.
    bool TouchesAxis(const gml_FaceGI* face) const;
    double AxisDistance(const gsl_Point& p) const;

private:
    gsl_Vector m_AxisDirection;
    gsl_Point m_AxisPoint;
    bool m_SubdivideRest = true;
};
