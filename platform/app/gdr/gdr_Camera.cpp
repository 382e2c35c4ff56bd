/*
 * Maps between model and window coordinates through three perpendicular unit axes. SetView checks
 * and stores the directions, then Frame derives the right and up axes that the projections rely
 * on. Project does the mapping in doubles, and the visibility tests use its float form,
 * ProjectToWindow; GetRay runs the x and y mapping backwards. The setters keep the old value on
 * unusable input, so the pixel size stays above 0 and can be divided by.
 */
#include "app/gdr/gdr_Camera.h"

#include <cmath>

namespace {

double Dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

bool Normalise(double v[3]) {
    const double n = std::sqrt(Dot(v, v));
    // Written as a negation so that a NaN length is refused too. On failure the vector is left
    // untouched.
    if (!(n > 0.0) || !std::isfinite(n)) return false;
    for (int i = 0; i < 3; ++i) v[i] /= n;
    return true;
}

}  // namespace

void gdr_Camera::SetView(const g3d_Point& center, const g3d_Vector& toward, const g3d_Vector& up) {
    if (std::isfinite(center.X()) && std::isfinite(center.Y()) && std::isfinite(center.Z()))
        m_Center = g3d_Point(center.X(), center.Y(), center.Z());
    double t[3] = {toward.X(), toward.Y(), toward.Z()}, u[3] = {up.X(), up.Y(), up.Z()};
    // Both directions are saved because a valid new one can still be parallel to the other, and
    // then the pair has to go back together.
    const double savedT[3] = {m_Toward[0], m_Toward[1], m_Toward[2]};
    const double savedU[3] = {m_UpHint[0], m_UpHint[1], m_UpHint[2]};
    if (Normalise(t))
        for (int i = 0; i < 3; ++i) m_Toward[i] = t[i];
    if (Normalise(u))
        for (int i = 0; i < 3; ++i) m_UpHint[i] = u[i];
    // An up along the line of sight gives no frame: keep what was there.
    if (std::fabs(Dot(m_Toward, m_UpHint)) > 1.0 - 1e-9) {
        for (int i = 0; i < 3; ++i) {
            m_Toward[i] = savedT[i];
            m_UpHint[i] = savedU[i];
        }
    }
    Frame();
}

void gdr_Camera::Frame() {
    // right = up x toward, then up = toward x right: a right-handed window frame.
    const double* u = m_UpHint;
    const double* t = m_Toward;
    m_Right[0] = u[1] * t[2] - u[2] * t[1];
    m_Right[1] = u[2] * t[0] - u[0] * t[2];
    m_Right[2] = u[0] * t[1] - u[1] * t[0];
    // The up hint need not be square to the line of sight, so this product can be shorter than 1.
    // The next one multiplies two perpendicular unit vectors and needs no scaling.
    Normalise(m_Right);
    m_Up[0] = t[1] * m_Right[2] - t[2] * m_Right[1];
    m_Up[1] = t[2] * m_Right[0] - t[0] * m_Right[2];
    m_Up[2] = t[0] * m_Right[1] - t[1] * m_Right[0];
}

void gdr_Camera::SetPixelSize(double modelLengthPerPixel) {
    if (modelLengthPerPixel > 0.0 && std::isfinite(modelLengthPerPixel)) m_Pixel = modelLengthPerPixel;
}

void gdr_Camera::SetWindow(int width, int height) {
    if (width >= 1) m_Width = width;
    if (height >= 1) m_Height = height;
}

void gdr_Camera::Project(double x, double y, double z, double out[3]) const {
    const double d[3] = {x - m_Center.X(), y - m_Center.Y(), z - m_Center.Z()};
    // With the default camera the model point (10, 20, 5) lands at (410, 320) with depth -5,
    // negative because it is nearer to the viewer than the centre's plane.
    out[0] = 0.5 * m_Width + Dot(d, m_Right) / m_Pixel;
    out[1] = 0.5 * m_Height + Dot(d, m_Up) / m_Pixel;
    out[2] = -Dot(d, m_Toward);
}

g3d_Point gdr_Camera::ProjectToWindow(const g3d_Point& model) const {
    // A weight of 0 is read as 1, so the coordinates are then used as they stand.
    const double w = model.W() != 0.0f ? model.W() : 1.0;
    double out[3];
    Project(model.X() / w, model.Y() / w, model.Z() / w, out);
    return {float(out[0]), float(out[1]), float(out[2])};
}

g3d_Ray gdr_Camera::GetRay(const g3d_Point& window) const {
    // Offsets from the window's middle, in model lengths. With the default camera, window point
    // (410, 320) gives the origin (10, 20, 0) and the direction (0, 0, -1).
    const double a = (window.X() - 0.5 * m_Width) * m_Pixel, b = (window.Y() - 0.5 * m_Height) * m_Pixel;
    const g3d_Point origin(float(m_Center.X() + a * m_Right[0] + b * m_Up[0]),
                           float(m_Center.Y() + a * m_Right[1] + b * m_Up[1]),
                           float(m_Center.Z() + a * m_Right[2] + b * m_Up[2]));
    return {origin, g3d_Vector(float(-m_Toward[0]), float(-m_Toward[1]), float(-m_Toward[2]))};
}

bool gdr_Camera::IsPointVisible(const g3d_Point& model) const {
    const g3d_Point w = ProjectToWindow(model);
    return w.X() >= 0.0f && w.X() <= float(m_Width) && w.Y() >= 0.0f && w.Y() <= float(m_Height);
}

bool gdr_Camera::IsSphereVisible(const g3d_Sphere& sphere) const {
    if (sphere.IsEmpty()) return false;
    const g3d_Point w = ProjectToWindow(sphere.Center());
    const double r = sphere.Radius() / m_Pixel;
    // The nearest window point to the projected centre lies within the projected radius.
    const double nx = std::fmin(std::fmax(double(w.X()), 0.0), double(m_Width));
    const double ny = std::fmin(std::fmax(double(w.Y()), 0.0), double(m_Height));
    const double dx = w.X() - nx, dy = w.Y() - ny;
    // A centre inside the window has distance 0 and passes. One that projects 3 pixels left of and
    // 4 below the bottom left corner needs a radius of at least 5 pixels.
    return dx * dx + dy * dy <= r * r;
}
