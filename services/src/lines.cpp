/*
 * Turns a list of points into textured triangles on the UI canvas. VectorLine holds the points and
 * settings and owns the scene object that setParent() makes; its draw() refills the LineGraphic on
 * that object, whose own draw() hands the stored triangles to the painter. A change to the points,
 * colour or width therefore shows only after VectorLine::draw() has run again, and before
 * setParent() that call does nothing.
 */
#include "services/lines.hpp"

#include "engine/world.hpp"

#include <algorithm>
#include <cmath>

namespace services {

using engine::Vec2;

namespace {

// A vector too short to have a direction gives zero rather than a division by almost nothing.
Vec2 normalised(Vec2 v) {
    const float len = v.length();
    return len > 1e-9f ? v * (1.0f / len) : Vec2{0, 0};
}

// A quarter turn: (1, 0) becomes (0, 1).
Vec2 perpendicular(Vec2 d) {
    return {-d.y, d.x};
}

float dot(Vec2 a, Vec2 b) {
    return a.x * b.x + a.y * b.y;
}

// Adds the quad between two cross-sections, cut where the texture repeats so that every piece
// reads inside one repeat (the renderer does not wrap texture coordinates).
void addPiece(LineGraphic& g, Vec2 aLeft, Vec2 aRight, Vec2 bLeft, Vec2 bRight, float u0, float u1) {
    // The position along the quad, from 0 to 1. With u0 = 0.5 and u1 = 2.25 the cuts fall at 0.286
    // and 0.857, giving three pieces that read 0.5 to 1, 0 to 1 and 0 to 0.25.
    float from = 0;
    while (from < 1) {
        const float uStart = engine::lerp(u0, u1, from);
        // After a cut, rounding can leave uStart just under the whole number; the small addition
        // puts the piece in the repeat that begins there.
        const float repeat = std::floor(uStart + 1e-5f);
        float to = 1;
        if (u1 != u0) {
            const float boundary = u1 > u0 ? repeat + 1 : repeat;
            const float t = (boundary - u0) / (u1 - u0);
            // A cut has to lie clearly beyond from, otherwise the loop could stand still on the
            // same boundary.
            if (t > from + 1e-5f && t < 1) {
                to = t;
            }
        }
        const float ua = engine::lerp(u0, u1, from) - repeat, ub = engine::lerp(u0, u1, to) - repeat;
        // Pieces share no vertices, since a cut needs u = 1 for the piece before it and u = 0 for
        // the one after.
        const int base = static_cast<int>(g.vertices.size());
        g.vertices.push_back(engine::lerp(aLeft, bLeft, from));
        g.vertices.push_back(engine::lerp(aRight, bRight, from));
        g.vertices.push_back(engine::lerp(aLeft, bLeft, to));
        g.vertices.push_back(engine::lerp(aRight, bRight, to));
        g.uvs.push_back({ua, 1});
        g.uvs.push_back({ua, 0});
        g.uvs.push_back({ub, 1});
        g.uvs.push_back({ub, 0});
        for (int i : {0, 1, 2, 1, 3, 2}) {
            g.indices.push_back(base + i);
        }
        from = to;
    }
}

} // namespace

void LineGraphic::draw(engine::UiPainter& painter) {
    const engine::Color c = drawColor();
    if (c.a <= 0 || indices.empty()) {
        return;
    }
    painter.triangles(texture.get(), geometry_.toCanvas, vertices, uvs, indices, c);
}

VectorLine::VectorLine(std::string name, std::vector<Vec2> points, engine::TexturePtr texture, float width,
                       LineType type, Joins joins)
    : name_(std::move(name)), points_(std::move(points)), texture_(std::move(texture)), width_(width),
      type_(type), joins_(joins) {}

VectorLine::~VectorLine() {
    // The object may already be gone, so the handle is asked first.
    if (auto* o = object_.get()) {
        o->world().destroy(*o);
    }
}

// The first call creates the object in the parent's world; later calls move that same object.
engine::SceneObject& VectorLine::setParent(engine::SceneObject& uiParent) {
    engine::SceneObject* o = object_.get();
    if (!o) {
        o = &uiParent.world().createObject(name_, &uiParent);
        o->rect().isRect = true;
        o->rect().sizeDelta = {0, 0};
        o->addComponent<LineGraphic>();
        object_ = engine::Handle<engine::SceneObject>(o);
    } else {
        o->setParent(&uiParent);
    }
    return *o;
}

// A cubic Bezier curve from a1 to a2, pulled towards c1 and c2. It replaces the points with
// segments + 1 new ones, both ends included; halfway, the ends weigh 0.125 each and the controls
// 0.375 each.
void VectorLine::makeCurve(Vec2 a1, Vec2 c1, Vec2 a2, Vec2 c2, int segments) {
    segments = std::max(1, segments);
    points_.resize(static_cast<std::size_t>(segments) + 1);
    for (int i = 0; i <= segments; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(segments);
        const float u = 1 - t;
        points_[static_cast<std::size_t>(i)] =
            a1 * (u * u * u) + c1 * (3 * u * u * t) + c2 * (3 * u * t * t) + a2 * (t * t * t);
    }
}

void VectorLine::draw() {
    engine::SceneObject* o = object_.get();
    LineGraphic* g = o ? o->getComponent<LineGraphic>() : nullptr;
    if (!g) {
        return;
    }
    g->texture = texture_;
    g->setColor(color);
    g->vertices.clear();
    g->uvs.clear();
    g->indices.clear();
    // Checked after the clearing above, so a line that has lost its points or width disappears
    // instead of keeping its old triangles.
    if (points_.size() < 2 || width_ <= 0) {
        return;
    }
    const float aspect =
        texture_ ? static_cast<float>(texture_->width()) / static_cast<float>(std::max(1, texture_->height()))
                 : 1.0f;
    const float repeatLength = std::max(1e-4f, width_ * aspect * textureScale);
    const float half = width_ * 0.5f;

    auto strip = [&](std::size_t first, std::size_t last) {
        // Points of this run, ends stretched by the cap length.
        // Scratch kept between draws: lines are redrawn every frame.
        static thread_local std::vector<Vec2> pts, left, right;
        pts.assign(points_.begin() + static_cast<std::ptrdiff_t>(first),
                   points_.begin() + static_cast<std::ptrdiff_t>(last) + 1);
        // Equal neighbours have no direction between them. A run whose points all coincide draws
        // nothing, even with a cap length.
        pts.erase(std::unique(pts.begin(), pts.end()), pts.end());
        if (pts.size() < 2) {
            return;
        }
        if (capLength != 0) {
            pts.front() = pts.front() - normalised(pts[1] - pts[0]) * capLength;
            pts.back() = pts.back() + normalised(pts.back() - pts[pts.size() - 2]) * capLength;
        }
        const std::size_t n = pts.size();
        left.resize(n);
        right.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            const Vec2 dIn = i > 0 ? normalised(pts[i] - pts[i - 1]) : normalised(pts[1] - pts[0]);
            const Vec2 dOut = i + 1 < n ? normalised(pts[i + 1] - pts[i]) : dIn;
            Vec2 side = perpendicular(dIn);
            float reach = half;
            if (joins_ == Joins::Weld && i > 0 && i + 1 < n) {
                const Vec2 mitre = normalised(perpendicular(dIn) + perpendicular(dOut));
                const float cosine = dot(mitre, perpendicular(dIn));
                // Lengthening by 1 / cosine keeps the line's width through a bend: a right angle
                // has cosine 0.707 and a reach of 1.41 halves. Below 0.25 the corner would shoot
                // out more than four halves, so it falls back to the incoming segment's side; a
                // full reversal, with a mitre of zero, ends there too.
                if (cosine > 0.25f) {
                    side = mitre;
                    reach = half / cosine;
                }
            }
            left[i] = pts[i] + side * reach;
            right[i] = pts[i] - side * reach;
        }
        float distance = 0;
        for (std::size_t i = 0; i + 1 < n; ++i) {
            const float len = (pts[i + 1] - pts[i]).length();
            const float u0 = distance / repeatLength + textureOffset;
            const float u1 = (distance + len) / repeatLength + textureOffset;
            if (joins_ == Joins::Weld) {
                addPiece(*g, left[i], right[i], left[i + 1], right[i + 1], u0, u1);
            } else {
                // Without welding, each segment has square ends of its own and takes nothing from
                // the mitred sides.
                const Vec2 side = perpendicular(normalised(pts[i + 1] - pts[i])) * half;
                addPiece(*g, pts[i] + side, pts[i] - side, pts[i + 1] + side, pts[i + 1] - side, u0, u1);
            }
            distance += len;
        }
    };
    if (type_ == LineType::Continuous) {
        strip(0, points_.size() - 1);
    } else {
        // Points are taken in pairs, and an odd last one is left out: five points draw 0-1 and
        // 2-3. Texture distance starts again for each pair.
        for (std::size_t i = 0; i + 1 < points_.size(); i += 2) {
            strip(i, i + 1);
        }
    }
}

} // namespace services
