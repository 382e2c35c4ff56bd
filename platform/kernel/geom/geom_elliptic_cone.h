// An Open CASCADE surface for elliptic cones and elliptic cylinders, which the engine lacks:
//   P(U, V) = O + (1 + k V) (R cos U X + r sin U Y) + c V Z,   R >= r > 0,
// U periodic in [0, 2 pi), V unbounded. Kernel sources only (pulls in Open CASCADE headers).
#pragma once

#include <Geom_Surface.hxx>
#include <gp_Ax3.hxx>

class geom_EllipticCone;
DEFINE_STANDARD_HANDLE(geom_EllipticCone, Geom_Surface)

class geom_EllipticCone : public Geom_Surface {
public:
    geom_EllipticCone(const gp_Ax3& pos, double major, double minor, double k, double c);

    const gp_Ax3& Position() const { return pos_; }
    double MajorRadius() const { return R_; }
    double MinorRadius() const { return r_; }
    // k and c of the equation: the growth of the radii and the advance along the axis per unit
    // of V.
    double RadiusGrowth() const { return k_; }
    double AxialAdvance() const { return c_; }

    void UReverse() override;
    double UReversedParameter(const double U) const override;
    void VReverse() override;
    double VReversedParameter(const double V) const override;
    void Bounds(double& U1, double& U2, double& V1, double& V2) const override;
    Standard_Boolean IsUClosed() const override { return Standard_True; }
    Standard_Boolean IsVClosed() const override { return Standard_False; }
    Standard_Boolean IsUPeriodic() const override { return Standard_True; }
    Standard_Boolean IsVPeriodic() const override { return Standard_False; }
    Handle(Geom_Curve) UIso(const double U) const override;
    Handle(Geom_Curve) VIso(const double V) const override;
    GeomAbs_Shape Continuity() const override { return GeomAbs_CN; }
    Standard_Boolean IsCNu(const Standard_Integer) const override { return Standard_True; }
    Standard_Boolean IsCNv(const Standard_Integer) const override { return Standard_True; }
    void D0(const double U, const double V, gp_Pnt& P) const override;
    void D1(const double U, const double V, gp_Pnt& P, gp_Vec& D1U, gp_Vec& D1V) const override;
    void D2(const double U, const double V, gp_Pnt& P, gp_Vec& D1U, gp_Vec& D1V, gp_Vec& D2U,
            gp_Vec& D2V, gp_Vec& D2UV) const override;
    void D3(const double U, const double V, gp_Pnt& P, gp_Vec& D1U, gp_Vec& D1V, gp_Vec& D2U,
            gp_Vec& D2V, gp_Vec& D2UV, gp_Vec& D3U, gp_Vec& D3V, gp_Vec& D3UUV,
            gp_Vec& D3UVV) const override;
    gp_Vec DN(const double U, const double V, const Standard_Integer Nu,
              const Standard_Integer Nv) const override;
    void Transform(const gp_Trsf& T) override;
    Handle(Geom_Geometry) Copy() const override;

    DEFINE_STANDARD_RTTIEXT(geom_EllipticCone, Geom_Surface)

private:
    gp_Vec E(double U, int n) const;  // n-th U-derivative of R cos U X + r sin U Y
    gp_Ax3 pos_;
    double R_, r_, k_, c_;
};
