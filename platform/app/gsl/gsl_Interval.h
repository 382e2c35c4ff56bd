#pragma once
// A closed interval of reals [low, high] (a parameter range). Not normalised: low may exceed
// high when a caller sets it so.

class gsl_Interval {
public:
    gsl_Interval() = default;
    gsl_Interval(double low, double high) : m_Low(low), m_High(high) {}

    double Low() const { return m_Low; }
    double High() const { return m_High; }
    void Set(double low, double high) {
        m_Low = low;
        m_High = high;
    }
    double Length() const { return m_High - m_Low; }
    bool Contains(double t) const { return t >= m_Low && t <= m_High; }

private:
    double m_Low = 0.0;
    double m_High = 0.0;
};
