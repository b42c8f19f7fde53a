/*
 * Tests the drawing layer from single textures up to whole frames, reading real pixels back from
 * an off-screen display. Most tests build a Scene, add a camera and meshes with the helpers below,
 * run a frame so the world is up to date, then capture and compare. Others call the Renderer
 * directly with triangles in output pixels. Captures and read-backs count rows from the top, while
 * pixelAt and camera coordinates count from the bottom. With an orthographic size of 5 the view is
 * 10 units high, so a 400 pixel output has 40 pixels to a unit.
 */
#include "presentation_fixture.hpp"

#include <SDL.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

using namespace engine;
using presentation_test::pixelAt;
using presentation_test::Scene;

namespace {

// Corners run clockwise from the top left as the camera sees them, and both triangles keep that
// winding, so the computed normals point along -z towards the camera. Tests that overwrite
// vertices, normals or uv depend on this corner order.
MeshPtr quadMesh(float half, Color color) {
    auto mesh = std::make_shared<Mesh>();
    const Vec3 v[] = {{-half, half, 0}, {half, half, 0}, {half, -half, 0}, {-half, -half, 0}};
    const Vec2 uv[] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    const int tri[] = {0, 1, 3, 1, 2, 3};
    const Color c[] = {color, color, color, color};
    mesh->setVertices(v);
    mesh->setUV(uv);
    mesh->setTriangles(tri);
    mesh->setColors(c);
    mesh->recalculateNormals();
    return mesh;
}

SceneObject& addCamera(Scene& s, Color background) {
    auto& o = s.harness.world().createObject("Main Camera");
    // Ten units back on z, looking along +z at meshes placed at z = 0.
    o.transform().localPosition = {0, 0, -10};
    auto& cam = o.addComponent<Camera>();
    cam.orthographicSize = 5;
    cam.backgroundColor = background;
    return o;
}

SceneObject& addMesh(Scene& s, const char* name, MeshPtr mesh, const char* shader) {
    auto& o = s.harness.world().createObject(name);
    o.addComponent<MeshFilter>().mesh = std::move(mesh);
    auto& r = o.addComponent<MeshRenderer>();
    r.shader = shader;
    return o;
}

TEST(Texture, PngBytesRoundTripAndDecodingTakesThePictureSize) {
    auto t = Texture::create(3, 2, {10, 20, 30, 255});
    // A half-transparent pixel shows that colour survives unchanged beside its alpha, as it would
    // not if it were multiplied by it.
    t->setPixel(2, 1, {200, 100, 50, 128});
    const auto png = t->encodePNG();
    ASSERT_GT(png.size(), 8u);
    // A PNG begins with the byte 0x89 and then the letters PNG.
    EXPECT_EQ(png[1], 'P');
    // Starts at 200 x 200 so that the check for 3 x 2 proves the decoded size replaced it.
    Texture decoded(200, 200);
    ASSERT_TRUE(decoded.loadImage(png));
    EXPECT_EQ(decoded.width(), 3);
    EXPECT_EQ(decoded.height(), 2);
    EXPECT_EQ(decoded.pixel(0, 0), (Color32{10, 20, 30, 255}));
    EXPECT_EQ(decoded.pixel(2, 1), (Color32{200, 100, 50, 128}));

    const std::uint8_t junk[] = {1, 2, 3, 4};
    std::string error;
    EXPECT_FALSE(decoded.loadImage(junk, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(decoded.width(), 3) << "a failed decode keeps the old picture";
}

// A picture drawn as one quad over the whole output.
void drawWhole(Renderer& r, const Texture& picture, int w, int h) {
    // Output coordinates start at the top left with y downwards, and v = 0 is the picture's top
    // row.
    const RenderVertex v[] = {{0, 0, {255, 255, 255, 255}, 0, 0},
                              {static_cast<float>(w), 0, {255, 255, 255, 255}, 1, 0},
                              {static_cast<float>(w), static_cast<float>(h), {255, 255, 255, 255}, 1, 1},
                              {0, static_cast<float>(h), {255, 255, 255, 255}, 0, 1}};
    const int idx[] = {0, 1, 2, 0, 2, 3};
    r.drawTriangles(&picture, v, idx, BlendMode::Opaque);
}

TEST(Texture, APictureFileLetsItsPixelsGoOnceDrawnAndReadsThemAgainWhenAsked) {
    Scene s(40, 40);
    Renderer& r = s.display->renderer();
    const auto file = s.harness.dataFolder() / "two.png";
    auto painted = Texture::create(4, 4, {200, 40, 10, 255});
    painted->setPixel(3, 3, {0, 90, 250, 255});
    ASSERT_TRUE(painted->savePNG(file));

    auto picture = Texture::loadFile(file);
    ASSERT_TRUE(picture && picture->hasSource());
    // A null target selects the display's own output.
    r.setTarget(nullptr);
    drawWhole(r, *picture, 40, 40);
    // Drawing uploads the pixels, and the copy in memory can go because the file can supply it
    // again.
    EXPECT_FALSE(picture->pixelsResident()) << "the renderer holds the only copy";
    auto shot = Texture::create(40, 40);
    ASSERT_TRUE(r.readPixels({0, 0, 40, 40}, *shot));
    // Each of the 4 texels covers 10 output pixels, so (2, 2) lies in texel (0, 0) and (38, 38)
    // further down in texel (3, 3).
    EXPECT_EQ(shot->pixel(2, 2), (Color32{200, 40, 10, 255}));

    EXPECT_EQ(picture->pixel(3, 3), (Color32{0, 90, 250, 255})) << "read again from the file";
    EXPECT_TRUE(picture->pixelsResident());

    // A changed picture no longer matches its file: it keeps its pixels and is drawn as changed.
    picture->setPixel(0, 0, {10, 250, 10, 255});
    // The link to the file is cut by the change; dropping the pixels now would lose it, since the
    // file still has the old ones.
    EXPECT_FALSE(picture->hasSource());
    drawWhole(r, *picture, 40, 40);
    EXPECT_TRUE(picture->pixelsResident());
    ASSERT_TRUE(r.readPixels({0, 0, 40, 40}, *shot));
    EXPECT_EQ(shot->pixel(2, 2), (Color32{10, 250, 10, 255}));
    EXPECT_EQ(shot->pixel(38, 38), (Color32{0, 90, 250, 255}));
}

TEST(Texture, APictureWhoseFileChangedOrWentAfterDrawingReadsAsTransparent) {
    Scene s(20, 20);
    const auto file = s.harness.dataFolder() / "gone.png";
    const auto bigger = Texture::create(8, 8, {1, 2, 3, 255});
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    // Three ways the file can fail a second reading: absent, readable but 8 x 8 in place of 4 x 4,
    // and cut to 20 bytes, which ends inside the PNG header.
    const Case cases[] = {
        {"removed",
         [&] {
             std::filesystem::remove(file);
         }},
        {"another size",
         [&] {
             ASSERT_TRUE(bigger->savePNG(file));
         }},
        {"truncated",
         [&] {
             std::filesystem::resize_file(file, 20);
         }},
    };
    for (const auto& c : cases) {
        // Written anew for each case, because the case before has removed or spoilt it.
        ASSERT_TRUE(Texture::create(4, 4, {200, 40, 10, 255})->savePNG(file));
        auto picture = Texture::loadFile(file);
        ASSERT_TRUE(picture);
        drawWhole(s.display->renderer(), *picture, 20, 20);
        // Without this the reads below could be answered from memory and never touch the changed
        // file.
        ASSERT_FALSE(picture->pixelsResident());
        c.change();
        // The size stays known without the pixels, so callers' layout does not shift when the file
        // is lost.
        EXPECT_EQ(picture->width(), 4) << c.what;
        EXPECT_EQ(picture->pixel(1, 1), (Color32{0, 0, 0, 0})) << c.what;
        // Encoding also needs the pixels, and must still give a picture when they cannot be read
        // again.
        EXPECT_EQ(picture->encodePNG().empty(), false) << c.what;
    }
}

TEST(Assets, BuiltinPicturesExistAndPathsStayInsideTheContent) {
    Scene s;
    for (const char* name : {"white", "rounded", "circle", "soft", "noise", "sand", "dash"}) {
        EXPECT_TRUE(Assets::builtin(name)) << name;
    }
    // A path that climbs out, an absolute one and a missing one each give a null texture.
    EXPECT_FALSE(Assets::texture("../outside.png"));
    EXPECT_TRUE(s.harness.loggedSubstring("the path leaves the content folder"));
    EXPECT_FALSE(Assets::texture("/etc/passwd"));
    EXPECT_FALSE(Assets::texture("missing/picture.png"));
}

TEST(Camera, ProjectsWorldPointsToPixelsFromTheBottomLeft) {
    Scene s(200, 400);
    auto& cam = *addCamera(s, {}).getComponent<Camera>();
    s.harness.frame();
    const Vec3 centre = cam.worldToScreenPoint({0, 0, 0});
    // The world origin falls on the middle of 200 x 400, and z is the distance from the camera at
    // -10.
    EXPECT_FLOAT_EQ(centre.x, 100);
    EXPECT_FLOAT_EQ(centre.y, 200);
    EXPECT_FLOAT_EQ(centre.z, 10);
    // 2.5 * 40 + 100 = 200 and 5 * 40 + 200 = 400, the view's very corner.
    const Vec3 topRight = cam.worldToScreenPoint({2.5f, 5, 0});
    EXPECT_FLOAT_EQ(topRight.x, 200);
    EXPECT_FLOAT_EQ(topRight.y, 400);
    // The way back: (50 - 100) / 40 = -1.25 and (100 - 200) / 40 = -2.5. The z given is the
    // distance from the camera, not a world z.
    const Vec3 back = cam.screenToWorldPoint({50, 100, 10});
    EXPECT_NEAR(back.x, -1.25f, 1e-5);
    EXPECT_NEAR(back.y, -2.5f, 1e-5);
}

TEST(Render, MeshesDrawWithVertexColoursOverTheCameraBackground) {
    Scene s(200, 400);
    addCamera(s, {0, 0, 1, 1});
    addMesh(s, "Quad", quadMesh(1, {1, 0, 0, 1}), "Unlit/Texture");
    s.harness.frame();
    auto shot = s.shot();
    // The quad covers 80 x 80 pixels around the centre, so (10, 10) is well outside it.
    EXPECT_EQ(pixelAt(*shot, {100, 200}), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(*shot, {10, 10}), (Color32{0, 0, 255, 255}));
}

TEST(Render, CullingMaskAndLayersChooseWhatACameraSees) {
    Scene s(200, 400);
    auto& cam = *addCamera(s, {0, 0, 0, 1}).getComponent<Camera>();
    auto& quad = addMesh(s, "Quad", quadMesh(1, {1, 1, 1, 1}), "Unlit/Texture");
    quad.getComponent<MeshRenderer>()->layer = 4;
    // Each layer is one bit of the mask: first every layer but 4, then 4 alone.
    cam.cullingMask = ~(1u << 4);
    s.harness.frame();
    EXPECT_EQ(pixelAt(*s.shot(), {100, 200}), (Color32{0, 0, 0, 255}));
    cam.cullingMask = 1u << 4;
    // Captured with no frame in between, so the capture itself must draw with the new mask.
    EXPECT_EQ(pixelAt(*s.shot(), {100, 200}), (Color32{255, 255, 255, 255}));
}

TEST(Render, LitSurfacesAreBrighterFacingTheLight) {
    Scene s(200, 400);
    addCamera(s, {0, 0, 0, 1});
    auto mesh = quadMesh(2, {1, 1, 1, 1});
    // Left half faces the camera, right half turns away: a groove's wall.
    mesh->normals = {{0, 0, -1}, {0.95f, 0, -0.31f}, {0.95f, 0, -0.31f}, {0, 0, -1}};
    // The quad is 4 units wide and covers x 20 to 180; the pixels read below lie just inside its
    // left and right edges, close to the corner normals set above.
    addMesh(s, "Sand", mesh, "Lit/Diffuse");
    auto& light = s.harness.world().createObject("Light");
    light.transform().localEulerAngles = {0, 0, 0}; // shining along +z, into the screen
    // Light along +z meets the normal (0, 0, -1) fully, but (0.95, 0, -0.31) only by its z share
    // of 0.31.
    light.addComponent<Light>().ambient = {0.2f, 0.2f, 0.2f, 1};
    s.harness.frame();
    auto shot = s.shot();
    const auto left = pixelAt(*shot, {25, 200});
    const auto right = pixelAt(*shot, {175, 200});
    EXPECT_GT(left.r, right.r + 80);
    EXPECT_GT(right.r, 90) << "the ambient share and the partial facing still light it";
}

TEST(Render, RenderTargetsAreDrawnIntoAndReadBack) {
    Scene s(200, 400);
    auto& camObject = addCamera(s, {0, 1, 0, 1});
    auto& cam = *camObject.getComponent<Camera>();
    cam.targetTexture = Texture::createRenderTarget(50, 100);
    addMesh(s, "Quad", quadMesh(1, {1, 0, 0, 1}), "Unlit/Texture");
    s.harness.frame();
    // Rendered on request, so the target is filled whether or not the headless frame drew.
    cam.render();
    s.display->renderer().setTarget(cam.targetTexture.get());
    auto copy = Texture::create(10, 10);
    // At 10 pixels a unit the quad covers x 15 to 35 and y 40 to 60 of the target, and the
    // rectangle read lies wholly inside.
    EXPECT_TRUE(s.display->renderer().readPixels({20, 45, 10, 10}, *copy));
    // The target is global to the renderer and must be put back, or later drawing would go into
    // the camera's texture.
    s.display->renderer().setTarget(nullptr);
    EXPECT_EQ(copy->pixel(5, 5), (Color32{255, 0, 0, 255}));
    // The camera measures itself by its target of 50 x 100, not by the 200 pixel wide display.
    EXPECT_EQ(cam.pixelWidth(), 50);
    EXPECT_FLOAT_EQ(cam.aspect(), 0.5f);
}

TEST(Render, RenderTargetsDrawnLargerAreFilteredLikePictures) {
    Scene s(200, 100);
    Renderer& r = s.display->renderer();
    // Two texels, black and white, stretched over the whole output: filtered, the middle is grey.
    auto drawStretched = [&](FilterMode mode) {
        auto target = Texture::createRenderTarget(2, 1);
        target->setFilterMode(mode);
        r.setTarget(target.get());
        // The whole target turns white, then the quad below blackens its left texel.
        r.clear({1, 1, 1, 1});
        const RenderVertex left[] = {
            {0, 0, {0, 0, 0, 255}}, {1, 0, {0, 0, 0, 255}}, {1, 1, {0, 0, 0, 255}}, {0, 1, {0, 0, 0, 255}}};
        const int quad[] = {0, 1, 2, 0, 2, 3};
        r.drawTriangles(nullptr, left, quad, BlendMode::Opaque);
        r.setTarget(nullptr);
        r.clear({1, 0, 0, 1});
        const Color32 white{255, 255, 255, 255};
        const RenderVertex screen[] = {
            {0, 0, white, 0, 0}, {200, 0, white, 1, 0}, {200, 100, white, 1, 1}, {0, 100, white, 0, 1}};
        r.drawTriangles(target.get(), screen, quad, BlendMode::Opaque);
        auto row = Texture::create(200, 1);
        EXPECT_TRUE(r.readPixels({0, 50, 200, 1}, *row));
        return row;
    };
    const auto smooth = drawStretched(FilterMode::Bilinear);
    // The texel centres land at x = 50 and x = 150: before the first the row is black, past the
    // second white, and between them it ramps, with about 90 at x = 85.
    EXPECT_LT(smooth->pixel(5, 0).r, 30);
    EXPECT_GT(smooth->pixel(194, 0).r, 225);
    for (int x : {85, 100, 115}) {
        EXPECT_GT(smooth->pixel(x, 0).r, 30) << "at " << x << " the two texels blend";
        EXPECT_LT(smooth->pixel(x, 0).r, 225) << "at " << x << " the two texels blend";
    }
    const auto sharp = drawStretched(FilterMode::Point);
    // Unfiltered, the change is a step at x = 100, between the two pixels checked.
    EXPECT_EQ(sharp->pixel(85, 0).r, 0) << "an unfiltered target keeps its texels";
    EXPECT_EQ(sharp->pixel(115, 0).r, 255);
}

TEST(Render, AGridOfCellsAtFractionalPixelsLeavesNoSeams) {
    Scene s(200, 400);
    Renderer& r = s.display->renderer();
    r.setTarget(nullptr);
    r.clear({0, 0, 0, 1});
    // A picture cut in cells, drawn smaller than the output (as a wider camera sees it): the cell
    // edges fall between pixels and the software renderer takes each cell for a rectangle copy.
    auto picture = Texture::create(8, 8, {255, 255, 255, 255});
    constexpr int cols = 4, rows = 8;
    // Cells are 166.7 / 4 = 41.675 pixels wide and 333.4 / 8 = 41.675 high, so the first inner
    // edge falls at x = 58.275.
    const float x0 = 16.6f, y0 = 33.3f, w = 166.7f, h = 333.4f;
    std::vector<RenderVertex> v;
    std::vector<int> idx;
    for (int j = 0; j <= rows; ++j) {
        for (int i = 0; i <= cols; ++i) {
            const float u = static_cast<float>(i) / cols, t = static_cast<float>(j) / rows;
            // Neighbouring cells share their corner vertices, so both sides of an edge have
            // exactly the same coordinates.
            v.push_back({x0 + w * u, y0 + h * t, {255, 255, 255, 255}, u, t});
        }
    }
    for (int j = 0; j < rows; ++j) {
        for (int i = 0; i < cols; ++i) {
            // Corner indices in a grid of cols + 1 vertices per row: for j = 1, i = 2 they are a =
            // 7, b = 8, d = 12 and e = 13, with d and e one row below.
            const int a = j * (cols + 1) + i, b = a + 1, d = a + cols + 1, e = d + 1;
            idx.insert(idx.end(), {a, b, e, a, e, d});
        }
    }
    r.drawTriangles(picture.get(), v, idx, BlendMode::Alpha);
    auto shot = Texture::create(200, 400);
    ASSERT_TRUE(r.readPixels({0, 0, 200, 400}, *shot));
    int dark = 0;
    // The grid spans x 16.6 to 183.3 and y 33.3 to 366.7; the loops stay inside, since pixels on
    // the outer rim may rightly be partly covered.
    for (int y = 35; y < 365; ++y) {
        for (int x = 18; x < 182; ++x) {
            // The ground is black and the picture opaque white, so a gap shows dark, while an
            // overlap stays white and passes.
            dark += shot->pixel(x, y).r < 250 ? 1 : 0;
        }
    }
    EXPECT_EQ(dark, 0) << "no pixel between the cells is left undrawn";
}

TEST(Render, AScreenSizedPictureAtFullResolutionDrawsWhole) {
    // A tall screen's worth of triangle and picture was beyond the software rasteriser: it read
    // outside the picture and crashed. Quarters of distinct colours show each part lands right.
    constexpr int w = 1080, h = 1920;
    Scene s(w, h);
    Renderer& r = s.display->renderer();
    r.setTarget(nullptr);
    r.clear({0, 0, 0, 1});
    auto picture = Texture::create(w, h, {255, 0, 0, 255});
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Top left is red, top right blue, bottom left yellow and bottom right cyan; none is
            // black, the clear colour.
            const bool right = x >= w / 2, low = y >= h / 2;
            picture->setPixel(x, y,
                              {static_cast<std::uint8_t>(right ? 0 : 255),
                               static_cast<std::uint8_t>(low ? 255 : 0),
                               static_cast<std::uint8_t>(right ? 255 : 0), 255});
        }
    }
    const Color32 white{255, 255, 255, 255};
    const std::vector<RenderVertex> corners = {
        {0, 0, white, 0, 0}, {w, 0, white, 1, 0}, {w, h, white, 1, 1}, {0, h, white, 0, 1}};
    struct Case {
        const char* what;
        std::vector<int> indices;
    };
    // Triangle 0, 1, 3 covers the upper left half up to the diagonal, and the second case adds the
    // other half.
    for (const Case& c : {Case{"one triangle", {0, 1, 3}}, Case{"the water's quad", {0, 1, 3, 1, 2, 3}}}) {
        r.clear({0, 0, 0, 1});
        r.drawTriangles(picture.get(), corners, c.indices, BlendMode::Alpha);
        auto shot = Texture::create(w, h);
        ASSERT_TRUE(r.readPixels({0, 0, w, h}, *shot));
        // These three points satisfy x / w + y / h < 1, so the single triangle reaches them too:
        // for (700, 100) the sum is about 0.70.
        EXPECT_EQ(shot->pixel(100, 100), (Color32{255, 0, 0, 255})) << c.what;
        EXPECT_EQ(shot->pixel(700, 100), (Color32{0, 0, 255, 255})) << c.what;
        EXPECT_EQ(shot->pixel(100, 1100), (Color32{255, 255, 0, 255})) << c.what;
        // The fourth quarter's point lies beyond the diagonal and is drawn only when both
        // triangles are given.
        if (c.indices.size() == 6) {
            EXPECT_EQ(shot->pixel(1000, 1800), (Color32{0, 255, 255, 255})) << c.what;
            int undrawn = 0;
            // Every seventh pixel both ways samples about one in 49. Black there can only be the
            // clear colour showing through.
            for (int y = 0; y < h; y += 7) {
                for (int x = 0; x < w; x += 7) {
                    undrawn += shot->pixel(x, y) == Color32{0, 0, 0, 255} ? 1 : 0;
                }
            }
            EXPECT_EQ(undrawn, 0) << "the parts meet without gaps";
        }
    }
}

TEST(Render, WaterShowsItsPictureMirroredBelowTheWaterLine) {
    Scene s(200, 400);
    addCamera(s, {0, 0, 0, 1});
    // The captured picture: red above, blue below (drawn by a second camera into a target).
    auto& capture = s.harness.world().createObject("Capture");
    // A hundred units to the side, out of the main camera's 5 unit wide view, so the captured sky
    // does not appear directly on screen.
    capture.transform().localPosition = {100, 0, -10};
    auto& cam = capture.addComponent<Camera>();
    cam.targetTexture = Texture::createRenderTarget(50, 100);
    cam.cullingMask = 1u << 3;
    auto top = quadMesh(5, {1, 0, 0, 1});
    for (auto& v : top->vertices) {
        // Pulls the lower edge up to y = 0, so the red fills just the upper half of the capture.
        v.y = v.y > 0 ? 5.0f : 0.0f;
    }
    auto& sky = addMesh(s, "Sky", top, "Unlit/Texture");
    sky.transform().localPosition = {100, 0, 0};
    sky.getComponent<MeshRenderer>()->layer = 3;
    auto& water = addMesh(s, "Water", quadMesh(5, {1, 1, 1, 1}), "Unlit/WaterShader");
    auto* filter = water.getComponent<MeshFilter>();
    // Replaces the quad's own mapping: here v grows downwards, from 0 at the top edge to 1 at the
    // bottom.
    filter->mesh->uv = {{0, 0}, {1, 0}, {1, 1}, {0, 1}}; // top left, top right, bottom right, bottom left
    auto& r = *water.getComponent<MeshRenderer>();
    r.sharedMaterial()->mainTexture = cam.targetTexture;
    // Without distortion the mirror image is still, and single pixels can be compared.
    r.material->setFloat("_ReflDistort", 0);
    // The line is measured in v from the top: 0.501 of 400 rows puts it at about y = 199.6 from
    // the bottom, a hair below the middle.
    r.material->setFloat("_WaterHeight", 0.501f);
    s.harness.frame();
    auto shot = s.shot();
    EXPECT_EQ(pixelAt(*shot, {100, 300}), (Color32{0, 0, 0, 255})) << "nothing above the water line";
    // y = 100 is v = 0.75, about 0.249 below the line; mirrored, it reads v of about 0.252, inside
    // the red half.
    const auto below = pixelAt(*shot, {100, 100});
    EXPECT_GT(below.r, 150) << "the upper half of the picture shows below the line";
    EXPECT_LT(below.b, 40);
}

TEST(Render, WaterKeepsToWhatItsCameraSawAndFadesAtTheShore) {
    Scene s(200, 400);
    addCamera(s, {0, 0, 0, 1});
    // A wider capture, as the water's own camera is: the sky covers only the screen's width and
    // the upper half, so past the sides and below the line the picture is black.
    auto& capture = s.harness.world().createObject("Capture");
    capture.transform().localPosition = {100, 0, -10};
    auto& cam = capture.addComponent<Camera>();
    // 12 units over 120 rows is 10 pixels a unit; the 5 unit wide sky fills 50 of the 60 columns
    // and leaves 5 black ones on each side.
    cam.orthographicSize = 6;
    cam.backgroundColor = {0, 0, 0, 1};
    cam.targetTexture = Texture::createRenderTarget(60, 120);
    cam.cullingMask = 1u << 3;
    auto top = quadMesh(1, {1, 1, 1, 1});
    for (auto& v : top->vertices) {
        v.x = v.x > 0 ? 2.5f : -2.5f;
        v.y = v.y > 0 ? 5.0f : 0.0f;
    }
    auto& sky = addMesh(s, "Sky", top, "Unlit/Texture");
    sky.transform().localPosition = {100, 0, 0};
    sky.getComponent<MeshRenderer>()->layer = 3;
    auto plane = quadMesh(1, {1, 1, 1, 1});
    // 6 x 12 units, the same extent as the capture camera's view, so the picture maps onto the
    // plane at its true size. It reaches past the screen, which shows only 5 x 10.
    plane->vertices = {{-3, 6, 0}, {3, 6, 0}, {3, -6, 0}, {-3, -6, 0}};
    plane->uv = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    auto& water = addMesh(s, "Water", plane, "Unlit/WaterShader");
    auto& r = *water.getComponent<MeshRenderer>();
    r.sharedMaterial()->mainTexture = cam.targetTexture;
    r.material->setFloat("_ReflDistort", 0);
    r.material->setFloat("_WaterHeight", 0.501f);
    s.harness.frame();
    auto shot = s.shot();
    // Deeper water is darker by design: each row is compared with its own middle.
    EXPECT_GT(pixelAt(*shot, {100, 196}).r, 235) << "no dark seam along the line";
    for (float y : {196.0f, 150.0f, 100.0f, 20.0f}) {
        const int middle = pixelAt(*shot, {100, y}).r;
        // The outermost columns on either side, where the black margins of the capture would bleed
        // in first; 8 levels of difference are allowed.
        for (float x : {0.0f, 1.0f, 198.0f, 199.0f}) {
            EXPECT_GE(pixelAt(*shot, {x, y}).r, middle - 8) << "no dark seam at " << x << ", " << y;
        }
    }
    // The shore three units (120 pixels) below the line: dry below it, fading into it.
    r.material->setFloat("_WaterBottom", 0.75f);
    s.harness.frame();
    shot = s.shot();
    EXPECT_GT(pixelAt(*shot, {100, 180}).r, 235);
    // The shore at v = 0.75 is world y = 6 - 9 = -3, or pixel row 80. Row 88 is inside the fade
    // just above it and must be neither dry nor full.
    const auto nearShore = pixelAt(*shot, {100, 88});
    EXPECT_GT(nearShore.r, 10);
    EXPECT_LT(nearShore.r, 200);
    EXPECT_EQ(pixelAt(*shot, {100, 60}), (Color32{0, 0, 0, 255})) << "no water past the shore";
}

TEST(Render, NormalsFollowTheSurfaceAndBadTrianglesAreSkipped) {
    Mesh m;
    // Clockwise as seen from -z: the edges (1, 0, 0) and (0, -1, 0) have the cross product (0, 0,
    // -1).
    const Vec3 v[] = {{0, 0, 0}, {1, 0, 0}, {0, -1, 0}};
    const int tri[] = {0, 1, 2};
    m.setVertices(v);
    m.setTriangles(tri);
    m.recalculateNormals();
    EXPECT_NEAR(m.normals[0].z, -1, 1e-6) << "clockwise seen from the camera faces it";
    // Index 7 is past the three vertices. The indices are stored as given, valid() reports them,
    // and later steps must cope.
    const int bad[] = {0, 1, 7};
    m.setTriangles(bad);
    EXPECT_FALSE(m.valid());
    m.recalculateNormals(); // no read past the vertices
    // There is still one normal per vertex, although no triangle could contribute to them.
    EXPECT_EQ(m.normals.size(), 3u);
}

TEST(Particles, EmitAtTheirRateFadeAndStopOnRequest) {
    Scene s;
    auto& o = s.harness.world().createObject("Sparks");
    auto& ps = o.addComponent<ParticleSystem>();
    ps.rate = 20;
    ps.lifetime = 1;
    s.harness.advance(0.5);
    // 20 a second for half a second makes 10; the margin of 1 allows for where the frame steps
    // fall.
    EXPECT_NEAR(ps.particleCount(), 10, 1);
    ps.Stop();
    EXPECT_FALSE(ps.isPlaying());
    s.harness.advance(1.5);
    // Stop ends the emission but leaves living particles to finish; 1.5 seconds outlast their
    // lifetime of 1.
    EXPECT_EQ(ps.particleCount(), 0);
    ps.Play();
    s.harness.advance(0.25);
    // Play starts emission again after a Stop; about five should be out by now.
    EXPECT_GT(ps.particleCount(), 0);
}

TEST(Display, HeadlessScreenshotsAreWrittenAsPng) {
    Scene s(120, 200);
    addCamera(s, {0.2f, 0.4f, 0.6f, 1});
    const auto path = s.harness.dataFolder() / "shots" / "frame.png";
    bool written = false;
    s.display->requestScreenshot(path, [&](bool ok) { written = ok; });
    // The request is only noted until a frame runs, which must write the file and call back before
    // it returns.
    s.harness.frame();
    ASSERT_TRUE(written);
    auto t = Texture::loadFile(path);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->width(), 120);
    // 0.2, 0.4 and 0.6 of 255 are 51, 102 and 153.
    EXPECT_EQ(t->pixel(60, 100), (Color32{51, 102, 153, 255}));
}

TEST(Display, AWorldReadbackIsTheFramesWorldWithoutTheInterface) {
    Scene s(120, 200);
    addCamera(s, {0, 0, 1, 1});
    addMesh(s, "Quad", quadMesh(2, {1, 0, 0, 1}), "Unlit/Texture");
    // An opaque white image far larger than the canvas hides the world completely in the finished
    // picture.
    s.rect(s.canvas(), "Veil", {0, 0}, {4000, 4000}).addComponent<Image>().setColor({1, 1, 1, 1});
    TexturePtr world, outside;
    int served = 0;
    // At 20 pixels a unit the quad covers x 20 to 100 and y 60 to 140, so the rectangle read is
    // red throughout.
    s.display->requestWorldReadback({40, 80, 40, 40}, [&](TexturePtr t) { world = std::move(t), ++served; });
    // This rectangle lies wholly outside the 120 x 200 output: its callback must still run, with a
    // null texture.
    s.display->requestWorldReadback({500, 500, 10, 10},
                                    [&](TexturePtr t) { outside = std::move(t), ++served; });
    s.harness.frame(); // headless and not drawing every frame: a pending read-back draws it
    ASSERT_EQ(served, 2);
    ASSERT_TRUE(world);
    EXPECT_EQ(world->width(), 40);
    for (const auto& [x, y] : {std::pair{0, 0}, {39, 39}, {20, 20}}) {
        EXPECT_EQ(world->pixel(x, y), (Color32{255, 0, 0, 255})) << "the mesh, not the veil over it";
    }
    EXPECT_FALSE(outside);
    EXPECT_EQ(pixelAt(*s.shot(), {60, 100}), (Color32{255, 255, 255, 255})) << "the interface is drawn after";
    s.harness.frame();
    EXPECT_EQ(served, 2) << "each request is served once";
}

TEST(Display, AResizedHeadlessOutputDrawsWholeAtItsNewSize) {
    Scene s(120, 200);
    addCamera(s, {0.2f, 0.4f, 0.6f, 1});
    s.harness.frame();
    for (const SizeI size : {SizeI{90, 160}, SizeI{300, 500}}) {
        // No frame runs between the resize and the capture, so the capture has to draw at the new
        // size itself.
        s.display->resize(size.w, size.h);
        const auto shot = s.shot();
        ASSERT_EQ(shot->width(), size.w);
        ASSERT_EQ(shot->height(), size.h);
        // Opposite corners and the middle: leftovers of the old size, or a region not yet drawn,
        // would show at a corner first.
        for (const auto& [x, y] : {std::pair{0, 0}, {size.w - 1, size.h - 1}, {size.w / 2, size.h / 2}}) {
            EXPECT_EQ(shot->pixel(x, y), (Color32{51, 102, 153, 255})) << size.w << "x" << size.h;
        }
    }
}

TEST(Display, APortraitFrameFitsAnyWindowCentred) {
    struct Case {
        SizeI output;
        RectI frame;
    };
    // For 1200 x 700 the height decides: 700 * 9 / 16 = 393.75 rounds to 394, with (1200 - 394) /
    // 2 = 403 on the left. For 540 x 1500 the width decides and 270 rows remain above and below.
    // At 1 x 1 the width of 0.56 rounds up to 1 and does not vanish.
    const Case cases[] = {
        {{540, 960}, {0, 0, 540, 960}},    // the frame's own shape
        {{1200, 700}, {403, 0, 394, 700}}, // wide: bands at the sides
        {{540, 1500}, {0, 270, 540, 960}}, // tall: above and below
        {{1, 1}, {0, 0, 1, 1}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fitFrame(c.output, 1080.0f / 1920.0f), c.frame) << c.output.w << "x" << c.output.h;
    }
}

TEST(Display, AWideOutputShowsTheWholeFrameWithSoftSidesAndTouchesLandInIt) {
    // Built by hand because Scene offers no letterboxing. The display is declared after the
    // harness, so it is destroyed first, while the application still exists.
    engine::testing::Harness h({.contentFolder = ULO_BUILT_CONTENT_DIR});
    Display display(h.app(),
                    {.width = 400, .height = 200, .renderEveryFrame = true, .letterboxHeadless = true});
    auto& camera = h.world().createObject("Camera");
    camera.transform().localPosition = {0, 0, -10};
    camera.addComponent<Camera>().backgroundColor = {0.8f, 0.6f, 0.2f, 1};
    h.frame();
    const RectI frame = display.frame();
    // 200 * 9 / 16 = 112.5 rounds to 113, and the left band of (400 - 113) / 2 = 143.5 is cut to
    // 143.
    EXPECT_EQ(frame, (RectI{143, 0, 113, 200}));
    EXPECT_EQ(Screen::width(), 113) << "the scenes see the portrait frame";
    EXPECT_EQ(Screen::height(), 200);
    const auto picture = display.capture();
    EXPECT_EQ(picture->width(), 113) << "pictures are of the frame";

    h.frame();
    auto row = Texture::create(400, 1);
    // Reads the whole output here, bands included, which capture() leaves out.
    display.renderer().setTarget(nullptr);
    ASSERT_TRUE(display.renderer().readPixels({0, 100, 400, 1}, *row));
    // Column 142 is the last one of the left band, 0 the window's edge, and 200 lies within the
    // frame.
    const Color32 seam = row->pixel(142, 0), rim = row->pixel(0, 0), inside = row->pixel(200, 0);
    EXPECT_EQ(inside, (Color32{204, 153, 51, 255}));
    EXPECT_NEAR(seam.r, inside.r, 6) << "the fill starts with the frame's own edge colour";
    EXPECT_LT(rim.r, seam.r - 60) << "and fades towards the window's edge";
    EXPECT_GT(rim.r, 30);

    EXPECT_EQ(display.outputToFrame({143, 200}), (Vec2{0, 0})) << "the frame's bottom left";
    // The output counts y from the top and the frame from the bottom: 200 - 143 = 57 and 200 - 50
    // = 150.
    EXPECT_EQ(display.outputToFrame({200, 50}), (Vec2{57, 150}));
}

TEST(Display, OnlyMinimisingOrHidingTheWindowSendsTheApplicationAway) {
    using Change = WindowPresence::Change;
    // It remembers whether the window is away and reports only the transitions, so the order of
    // the events below matters.
    WindowPresence p;
    EXPECT_EQ(p.onWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST), Change::None)
        << "another window took the keyboard";
    EXPECT_EQ(p.onWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), Change::None);
    EXPECT_EQ(p.onWindowEvent(SDL_WINDOWEVENT_MINIMIZED), Change::ToBackground);
    EXPECT_EQ(p.onWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST), Change::None);
    EXPECT_EQ(p.onWindowEvent(SDL_WINDOWEVENT_HIDDEN), Change::None) << "already away";
    EXPECT_EQ(p.onWindowEvent(SDL_WINDOWEVENT_RESTORED), Change::ToForeground);
    EXPECT_EQ(p.onWindowEvent(SDL_WINDOWEVENT_RESTORED), Change::None) << "a restore from maximised";
    // Hiding counts the same as minimising, and showing brings the application back just as
    // restoring does.
    EXPECT_EQ(p.onWindowEvent(SDL_WINDOWEVENT_HIDDEN), Change::ToBackground);
    EXPECT_EQ(p.onWindowEvent(SDL_WINDOWEVENT_SHOWN), Change::ToForeground);
}

} // namespace
