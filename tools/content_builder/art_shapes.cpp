/*
 * Draws a wood or a starry sky as SVG markup from a JSON recipe. A hash of the recipe seeds one
 * random stream, and the helpers take their numbers from it in turn, so adding, dropping or moving
 * a draw changes the shapes that come after it. Stars are written out directly; trees are first
 * placed, then sorted by foot and only then drawn by the helper of their kind. Missing or mistyped
 * members of the recipe surface as JSON exceptions.
 */
#include "art_shapes.hpp"

#include "bed_events.hpp"
#include "media.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace content_builder {

namespace {

using nlohmann::json;

struct Range {
    double lo = 0, hi = 0;
};

Range range(const json& recipe, const char* key) {
    const json& r = recipe.at(key);
    return {r.at(0).get<double>(), r.at(1).get<double>()};
}

std::string num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

double pick(SeededRandom& rnd, Range r) {
    return rnd.uniform(r.lo, r.hi);
}

// Feet spread over the width in even slots, each moved within its slot, then shuffled in depth
// order: the wood covers its ground without a visible rhythm.
std::vector<double> spreadOver(SeededRandom& rnd, Range x, int count) {
    // The width is divided by at least 1, so a count of 0 gives an empty list and no division by
    // zero. With x from 0 to 100 and 4 feet the slots are 25 wide and the first foot falls between
    // 2.5 and 22.5; neighbours stay at least a fifth of a slot, here 5, apart.
    std::vector<double> out;
    const double slot = (x.hi - x.lo) / std::max(1, count);
    for (int i = 0; i < count; ++i) {
        out.push_back(x.lo + slot * (i + rnd.uniform(0.1, 0.9)));
    }
    for (std::size_t i = out.size(); i > 1; --i) {
        std::swap(out[i - 1], out[rnd.below(i)]);
    }
    return out;
}

std::string pine(SeededRandom& rnd, double x, double foot, double h, const std::string& fill,
                 const std::string& snow) {
    const double w = h * rnd.uniform(0.36, 0.5);
    const double lean = rnd.uniform(-0.05, 0.05) * h;
    std::string out = "<rect x=\"" + num(x - h * 0.025) + "\" y=\"" + num(foot - h * 0.14) + "\" width=\"" +
                      num(h * 0.05) + "\" height=\"" + num(h * 0.16) + "\" fill=\"" + fill + "\"/>";
    const int tiers = 3 + static_cast<int>(rnd.below(2));
    // Tiers go from the ground up. Before the random factors, a tree 100 high with 3 tiers has
    // bases 10, 36.7 and 63.3 above the foot and tips 52, 75.3 and 98.7 above it: a tier starts
    // below the tip of the one under it, so no gap shows, and the last tip ends near the full
    // height.
    for (int t = 0; t < tiers; ++t) {
        const double f = static_cast<double>(t) / tiers;
        const double base = foot - h * (0.1 + 0.8 * f);
        const double top = base - h * (0.42 - 0.1 * f) * rnd.uniform(0.9, 1.1);
        const double half = w * (1.0 - 0.7 * f) * rnd.uniform(0.44, 0.56);
        const double tipX = x + lean * (f + 0.3);
        const double sag = h * 0.03;
        out += "<path d=\"M" + num(tipX) + " " + num(top) + " L" + num(x + half) + " " + num(base) + " Q" +
               num(x) + " " + num(base - sag) + " " + num(x - half * rnd.uniform(0.9, 1.05)) + " " +
               num(base + rnd.uniform(-sag, sag)) + " Z\" fill=\"" + fill + "\"/>";
        if (!snow.empty()) {
            out += "<path d=\"M" + num(tipX) + " " + num(top) + " L" + num(tipX + half * 0.35) + " " +
                   num(top + (base - top) * 0.35) + " Q" + num(tipX) + " " + num(top + (base - top) * 0.28) +
                   " " + num(tipX - half * 0.33) + " " + num(top + (base - top) * 0.36) + " Z\" fill=\"" +
                   snow + "\" fill-opacity=\"0.85\"/>";
        }
    }
    return out;
}

std::string oak(SeededRandom& rnd, double x, double foot, double h, const std::string& fill,
                const std::string& trunk) {
    const double lean = rnd.uniform(-0.06, 0.06) * h;
    std::string out = "<path d=\"M" + num(x - h * 0.04) + " " + num(foot) + " Q" + num(x + lean * 0.3) + " " +
                      num(foot - h * 0.3) + " " + num(x + lean - h * 0.02) + " " + num(foot - h * 0.6) +
                      " L" + num(x + lean + h * 0.02) + " " + num(foot - h * 0.6) + " Q" +
                      num(x + lean * 0.3 + h * 0.03) + " " + num(foot - h * 0.3) + " " + num(x + h * 0.04) +
                      " " + num(foot) + " Z\" fill=\"" + trunk + "\"/>";
    const int blobs = 4 + static_cast<int>(rnd.below(3));
    const double crownY = foot - h * 0.66;
    for (int b = 0; b < blobs; ++b) {
        const double a = rnd.uniform(0.0, 6.283);
        // The offset is stretched sideways and flattened, so the crown is wider than high: centres
        // stay within 0.26 h to the side and 0.16 h up or down. With the largest radius the top
        // can reach 0.66 + 0.16 + 0.24 = 1.06 h.
        const double d = rnd.uniform(0.0, 0.2) * h;
        out += "<circle cx=\"" + num(x + lean + std::cos(a) * d * 1.3) + "\" cy=\"" +
               num(crownY + std::sin(a) * d * 0.8) + "\" r=\"" + num(h * rnd.uniform(0.15, 0.24)) +
               "\" fill=\"" + fill + "\"/>";
    }
    return out;
}

std::string stars(SeededRandom& rnd, const json& recipe) {
    const Range x = range(recipe, "x");
    const Range y = range(recipe, "y");
    const Range r = range(recipe, "r");
    const Range opacity = range(recipe, "opacity");
    const std::string fill = recipe.at("fill").get<std::string>();
    std::string out;
    const int count = recipe.at("count").get<int>();
    for (int i = 0; i < count; ++i) {
        const double cx = pick(rnd, x);
        const double cy = pick(rnd, y);
        // Most stars are faint and small, a few bright.
        const double size = r.lo + (r.hi - r.lo) * std::pow(rnd.uniform(0.0, 1.0), 2.2);
        const double o = pick(rnd, opacity);
        // The halo is written before its star, so the star is painted over it.
        if (rnd.below(10) == 0) {
            out += "<circle cx=\"" + num(cx) + "\" cy=\"" + num(cy) + "\" r=\"" + num(size * 4) +
                   "\" fill=\"" + fill + "\" fill-opacity=\"" + num(o * 0.12) + "\"/>";
        }
        out += "<circle cx=\"" + num(cx) + "\" cy=\"" + num(cy) + "\" r=\"" + num(size) + "\" fill=\"" +
               fill + "\" fill-opacity=\"" + num(o) + "\"/>";
    }
    return out;
}

struct Tree {
    double x, foot, h;
};

} // namespace

std::string shapesSvg(const json& recipe) {
    const std::string kind = recipe.at("kind").get<std::string>();
    // dump() writes object keys in sorted order, so rearranging the recipe's members keeps the
    // seed, while changing a value, even the fill colour, gives a new seed and a new layout.
    SeededRandom rnd(std::stoull(hashHex(recipe.dump()), nullptr, 16));
    if (kind == "stars") {
        return stars(rnd, recipe);
    }
    if (kind != "pines" && kind != "oaks") {
        throw std::runtime_error("unknown kind of shapes \"" + kind + "\"");
    }
    const int count = recipe.at("count").get<int>();
    const Range height = range(recipe, "height");
    const Range feet = range(recipe, "y");
    std::vector<Tree> trees;
    for (double x : spreadOver(rnd, range(recipe, "x"), count)) {
        trees.push_back({x, pick(rnd, feet), pick(rnd, height)});
    }
    // Those standing lower on the ground are nearer: drawn last.
    std::sort(trees.begin(), trees.end(), [](const Tree& a, const Tree& b) { return a.foot < b.foot; });
    const std::string fill = recipe.at("fill").get<std::string>();
    std::string out;
    // The helpers draw from rnd in the sorted order, so sorting differently would also change each
    // tree's shape. Without "snow" the pines get no caps; without "trunk" the oaks use the fill
    // for it.
    for (const Tree& t : trees) {
        out += kind == "pines" ? pine(rnd, t.x, t.foot, t.h, fill, recipe.value("snow", std::string()))
                               : oak(rnd, t.x, t.foot, t.h, fill, recipe.value("trunk", fill));
    }
    return out;
}

} // namespace content_builder
