#pragma once
// The viewer's camera and window: an orthographic view of the model. The window is `width` x
// `height` pixels with its origin at the bottom left, x to the right and y up; the model point
// `center` shows at the window's middle; `toward` points from the model to the viewer and `up`
// is the model direction shown upwards (made square to `toward`); one pixel spans `pixelSize`
// model lengths. Window depth is the distance behind the plane through `center` square to the
// line of sight: it grows away from the viewer.
//
// The default camera looks down the z axis (toward +z, up +y) at the origin over an 800 x 600
// window, one model length per pixel.
#include "app/g3d/g3d_Point.h"
#include "app/g3d/g3d_Ray.h"
#include "app/g3d/g3d_Sphere.h"
#include "app/g3d/g3d_Vector.h"

class gdr_Camera {
public:
    gdr_Camera() = default;

    // Sets the view; a zero or non-finite direction, a zero `up` along `toward`, a pixel size not
    // above 0 or a window under 1 pixel keep the previous value of that setting.
    void SetView(const g3d_Point& center, const g3d_Vector& toward, const g3d_Vector& up);
    void SetPixelSize(double modelLengthPerPixel);
    void SetWindow(int width, int height);

    const g3d_Point& Center() const { return m_Center; }
    double PixelSize() const { return m_Pixel; }
    int Width() const { return m_Width; }
    int Height() const { return m_Height; }

    // Window position (x, y) and depth (z) of a model point; w is 1.
    g3d_Point ProjectToWindow(const g3d_Point& model) const;
    // The line of sight through a window point (its x and y): it starts on the plane of depth 0
    // and runs away from the viewer, one model length per unit of its parameter.
    g3d_Ray GetRay(const g3d_Point& window) const;
    // Whether a model point falls inside the window (edges included).
    bool IsPointVisible(const g3d_Point& model) const;
    // Whether any of the sphere shows in the window; an empty sphere never does.
    bool IsSphereVisible(const g3d_Sphere& sphere) const;

    // The same in doubles, for the drawing and hit-testing code: window x, y and depth.
    void Project(double x, double y, double z, double out[3]) const;

private:
    void Frame();

    g3d_Point m_Center;
    double m_Toward[3] = {0, 0, 1};
    double m_UpHint[3] = {0, 1, 0};
    double m_Right[3] = {1, 0, 0};
    double m_Up[3] = {0, 1, 0};
    double m_Pixel = 1.0;
    int m_Width = 800;
    int m_Height = 600;
};
