/*
 * Measures and filters interleaved samples with chains of second-order sections. aWeighting and
 * butterworth4 design the sections, filtered runs them over each channel through a Chain, and the
 * public functions turn the result into a level, a share of energy or a new signal. Coefficients
 * are computed for kRate, so samples at another rate would be filtered at the wrong frequencies.
 */
#include "loudness.hpp"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace content_builder {

namespace {

struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
};

// Runs biquads in series over one channel, keeping their state across calls.
class Chain {
public:
    explicit Chain(std::vector<Biquad> sections) : sections_(std::move(sections)), state_(sections_.size()) {}

    // Each section's output is the next one's input. The two state values hold what earlier
    // samples still add to the next outputs, so samples must come in order and from one channel
    // only.
    double step(double x) {
        for (std::size_t i = 0; i < sections_.size(); ++i) {
            const Biquad& q = sections_[i];
            State& s = state_[i];
            const double y = q.b0 * x + s.z1;
            s.z1 = q.b1 * x - q.a1 * y + s.z2;
            s.z2 = q.b2 * x - q.a2 * y;
            x = y;
        }
        return x;
    }

private:
    struct State {
        double z1 = 0, z2 = 0;
    };
    std::vector<Biquad> sections_;
    std::vector<State> state_;
};

// Bilinear transform of (n2 s^2 + n1 s + n0) / (d2 s^2 + d1 s + d0).
Biquad bilinear(double n2, double n1, double n0, double d2, double d1, double d0) {
    // Puts s = c (1 - z^-1) / (1 + z^-1) into the fraction and multiplies out (1 + z^-1)^2.
    // Dividing by a0 makes the leading denominator coefficient 1, which Chain::step takes for
    // granted.
    const double c = 2.0 * kRate;
    const double a0 = d2 * c * c + d1 * c + d0;
    Biquad q;
    q.b0 = (n2 * c * c + n1 * c + n0) / a0;
    q.b1 = (2.0 * n0 - 2.0 * n2 * c * c) / a0;
    q.b2 = (n2 * c * c - n1 * c + n0) / a0;
    q.a1 = (2.0 * d0 - 2.0 * d2 * c * c) / a0;
    q.a2 = (d2 * c * c - d1 * c + d0) / a0;
    return q;
}

// Gain of the whole chain at one frequency, from its transfer function at z^-1 = e^(-jw); no
// signal is run.
double magnitude(const std::vector<Biquad>& chain, double hz) {
    const std::complex<double> z1 = std::polar(1.0, -2.0 * std::numbers::pi * hz / kRate);
    const std::complex<double> z2 = z1 * z1;
    std::complex<double> h = 1.0;
    for (const Biquad& q : chain) {
        h *= (q.b0 + q.b1 * z1 + q.b2 * z2) / (1.0 + q.a1 * z1 + q.a2 * z2);
    }
    return std::abs(h);
}

// The A-weighting curve of IEC 61672 (poles at 20.6 Hz, 107.7 Hz, 737.9 Hz and 12.2 kHz), unity at 1 kHz.
std::vector<Biquad> aWeighting() {
    const double w1 = 2.0 * std::numbers::pi * 20.598997;
    const double w2 = 2.0 * std::numbers::pi * 107.65265;
    const double w3 = 2.0 * std::numbers::pi * 737.86223;
    const double w4 = 2.0 * std::numbers::pi * 12194.217;
    std::vector<Biquad> chain = {bilinear(1, 0, 0, 1, 2 * w1, w1 * w1),
                                 bilinear(1, 0, 0, 1, w2 + w3, w2 * w3),
                                 bilinear(0, 0, 1, 1, 2 * w4, w4 * w4)};
    // The raw sections are far from unity, the last one above all with its numerator of 1. Scaling
    // the numerator of one section scales the whole chain without moving its poles.
    const double g = 1.0 / magnitude(chain, 1000.0);
    chain[0].b0 *= g;
    chain[0].b1 *= g;
    chain[0].b2 *= g;
    return chain;
}

// Audio EQ cookbook sections; two with these Q values make a fourth-order Butterworth.
Biquad cookbook(double hz, double q, bool high) {
    const double w = 2.0 * std::numbers::pi * hz / kRate;
    const double alpha = std::sin(w) / (2.0 * q);
    const double c = std::cos(w);
    const double a0 = 1.0 + alpha;
    Biquad b;
    // At 0 Hz the low-pass numerator and denominator both add up to 2 (1 - c) / a0, a gain of 1;
    // the high-pass numerator adds up to 0, so a constant offset is removed.
    b.b0 = (high ? (1.0 + c) : (1.0 - c)) / 2.0 / a0;
    b.b1 = (high ? -(1.0 + c) : (1.0 - c)) / a0;
    b.b2 = b.b0;
    b.a1 = -2.0 * c / a0;
    b.a2 = (1.0 - alpha) / a0;
    return b;
}

std::vector<Biquad> butterworth4(double hz, bool high) {
    // A section's gain at `hz` equals its Q, and the two multiply to 0.707, so the level there is
    // 3 dB down.
    return {cookbook(hz, 0.54119610, high), cookbook(hz, 1.30656296, high)};
}

// Filters every channel; a loop first runs its last seconds through the filter, so the state at
// its head is the state its tail leaves behind.
std::vector<float> filtered(const Samples& in, const std::vector<Biquad>& sections, bool loop) {
    const std::size_t ch = static_cast<std::size_t>(in.channels);
    const std::size_t frames = in.frames();
    std::vector<float> out(in.data.size());
    // A loop shorter than the warm-up runs through once in full. Without a loop, warm is 0 and the
    // filter starts from rest.
    const std::size_t warm = loop ? std::min<std::size_t>(frames, 4 * kRate) : 0;
    for (std::size_t c = 0; c < ch; ++c) {
        // A new chain per channel, so no state leaks from one channel into the next.
        Chain chain(sections);
        for (std::size_t i = frames - warm; i < frames; ++i) {
            chain.step(in.data[i * ch + c]);
        }
        for (std::size_t i = 0; i < frames; ++i) {
            out[i * ch + c] = static_cast<float>(chain.step(in.data[i * ch + c]));
        }
    }
    return out;
}

double energy(const std::vector<float>& data) {
    double s = 0;
    for (float v : data) {
        s += static_cast<double>(v) * v;
    }
    return s;
}

} // namespace

double aWeightedDb(const Samples& samples, bool loop) {
    Samples weighted;
    weighted.channels = samples.channels;
    weighted.data = filtered(samples, aWeighting(), loop);
    const std::size_t window = kRate / 20;
    const std::size_t ch = static_cast<std::size_t>(samples.channels);
    // A mean square, not an amplitude, hence the division by 10 rather than 20.
    const double floor = std::pow(10.0, -70.0 / 10.0);
    double sum = 0.0;
    std::size_t count = 0;
    for (std::size_t start = 0; start < weighted.frames(); start += window) {
        const std::size_t end = std::min(weighted.frames(), start + window);
        double s = 0.0;
        for (std::size_t i = start * ch; i < end * ch; ++i) {
            s += static_cast<double>(weighted.data[i]) * weighted.data[i];
        }
        const std::size_t n = (end - start) * ch;
        // Windows are gated one by one before averaging, so pauses do not pull the level down: one
        // second at -20 dB and one of silence give -20, not -23. The energy is weighed by sample
        // count because the last window may be shorter.
        if (n > 0 && s / static_cast<double>(n) > floor) {
            sum += s;
            count += n;
        }
    }
    // Nothing above the floor gives -120, where the logarithm would have divided by zero.
    return count == 0 ? -120.0 : 10.0 * std::log10(sum / static_cast<double>(count));
}

double energyShareBelow(const Samples& samples, double hz) {
    const double total = energy(samples.data);
    // Silence has no share to speak of, and dividing by its energy would give NaN.
    if (total <= 0.0) {
        return 0.0;
    }
    return std::min(1.0, energy(filtered(samples, butterworth4(hz, false), false)) / total);
}

void highpass(Samples& samples, double hz, bool loop) {
    if (hz > 0.0 && samples.frames() > 0) {
        samples.data = filtered(samples, butterworth4(hz, true), loop);
    }
}

} // namespace content_builder
