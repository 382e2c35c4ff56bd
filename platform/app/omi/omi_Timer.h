/*
 * Adds up the stretches between Start and Stop on a steady clock, which changes to the system time
 * don't affect.
 */
#pragma once
// Wall-clock stopwatch. Starts running on construction.

#include <chrono>

class omi_Timer {
public:
    omi_Timer() { Start(); }
    void Start() {
        m_Start = Clock::now();
        m_Running = true;
    }
    void Stop() {
        // Only a running stretch is added, so a second Stop changes nothing.
        if (m_Running) m_Accumulated += Clock::now() - m_Start;
        m_Running = false;
    }
    void Reset() {
        m_Accumulated = Clock::duration::zero();
        Start();
    }
    // Seconds measured so far (running time included).
    double Elapsed() const {
        auto d = m_Accumulated;
        if (m_Running) d += Clock::now() - m_Start;
        return std::chrono::duration<double>(d).count();
    }

private:
    using Clock = std::chrono::steady_clock;
    // Start of the current stretch; it counts only while m_Running is true.
    Clock::time_point m_Start;
    Clock::duration m_Accumulated = Clock::duration::zero();
    bool m_Running = false;
};
