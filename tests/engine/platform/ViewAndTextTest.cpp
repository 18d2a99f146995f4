// The left-handed view and projection, the built-in meshes' winding, UTF-8 decoding and the
// real glyph metrics the front end gives the UI.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/runtime/Game.h"
#include "engine/platform/FontLibrary.h"
#include "engine/platform/PrimitiveMeshes.h"
#include "engine/platform/SceneRenderer.h"
#include "engine/platform/Utf8.h"

namespace engine::test {
namespace {

// Pins down the conventions that drawing and text layout depend on: which way the axes and depth
// run on screen, which way the built-in triangles wind, how bytes become code points, and how
// large glyphs are. Each test builds its own objects, so nothing carries over between them. Ndc
// projects a world point and divides by w, which gives usable coordinates only for points in front
// of the camera; the check for a point behind it reads w undivided.
Vector3 Ndc(const ViewProjection& v, Vector3 world) {
  const Vector4 c = v.viewProjection * Vector4(world, 1);
  return Vector3(c) / c.w;
}

TEST(ViewProjection, CameraLooksAlongPlusZWithXRightAndYUp) {
  Game game;
  GameObject* cam = game.CreateObject("Camera");
  const ViewProjection v = ViewProjection::Of(*cam->transform(), 60, 0.3f, 100, 16.0f / 9.0f);
  EXPECT_NEAR(Ndc(v, {0, 0, 5}).x, 0, 1e-5f);
  EXPECT_NEAR(Ndc(v, {0, 0, 5}).y, 0, 1e-5f);
  EXPECT_GT(Ndc(v, {1, 0, 5}).x, 0) << "+X is right";
  EXPECT_GT(Ndc(v, {0, 1, 5}).y, 0) << "+Y is up";
  EXPECT_NEAR(Ndc(v, {0, 0, 0.3f}).z, -1, 1e-4f) << "near plane";
  EXPECT_NEAR(Ndc(v, {0, 0, 100}).z, 1, 1e-4f) << "far plane";
  EXPECT_GT(Ndc(v, {0, 0, 50}).z, Ndc(v, {0, 0, 5}).z);
  // Ndc is not used here: dividing by a negative w would flip x and y and could make a point
  // behind the camera look as if it were on screen.
  const Vector4 behind = v.viewProjection * Vector4(0, 0, -5, 1);
  EXPECT_LT(behind.w, 0) << "behind the camera is clipped";
  // 60° vertical: a point at 30° up sits on the top edge.
  EXPECT_NEAR(Ndc(v, {0, std::tan(30 * kDeg2Rad) * 10, 10}).y, 1, 1e-4f);
  // Turned 90° about Y (yaw right), it looks along +X.
  cam->transform()->SetEulerAngles({0, 90, 0});
  const ViewProjection turned = ViewProjection::Of(*cam->transform(), 60, 0.3f, 100, 1);
  EXPECT_NEAR(Ndc(turned, {5, 0, 0}).x, 0, 1e-5f);
  EXPECT_LT(Ndc(turned, {5, 0, 0}).z, 1);
  EXPECT_GT(Ndc(turned, {5, 0, -1}).x, 0) << "-Z is to the right when facing +X";
}

TEST(PrimitiveMeshes, FrontFacesWindClockwiseFromOutsideAndSizesMatch) {
  struct Case {
    PrimitiveMesh mesh;
    Vector3 min, max;
  };
  const Case cases[] = {{PrimitiveMesh::Cube, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
                        {PrimitiveMesh::Sphere, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
                        {PrimitiveMesh::Capsule, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
                        {PrimitiveMesh::Cylinder, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
                        {PrimitiveMesh::Plane, {-5, 0, -5}, {5, 0, 5}},
                        {PrimitiveMesh::Quad, {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}}};
  for (const Case& c : cases) {
    const MeshGeometry g = BuildPrimitiveMesh(c.mesh);
    ASSERT_FALSE(g.indices.empty());
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(g.boundsMin[k], c.min[k], 1e-3f) << int(c.mesh);
      EXPECT_NEAR(g.boundsMax[k], c.max[k], 1e-3f) << int(c.mesh);
    }
    // Each triangle's winding normal (what a clockwise-front rasteriser sees) agrees with
    // its vertex normals: pointing out of the mesh.
    int wrong = 0;
    for (std::size_t i = 0; i + 2 < g.indices.size(); i += 3) {
      const MeshVertex &a = g.vertices[g.indices[i]], &b = g.vertices[g.indices[i + 1]], &d = g.vertices[g.indices[i + 2]];
      // For the corners (-0.5, -0.5, 0), (-0.5, 0.5, 0), (0.5, 0.5, 0), clockwise as seen from -Z,
      // the edges are (0, 1, 0) and (1, 1, 0) and the cross product is (0, 0, -1), towards the
      // viewer.
      const Vector3 n = Cross(b.position - a.position, d.position - a.position);
      // The length is twice the triangle's area, so a collapsed triangle has no direction to test
      // and is passed over.
      if (Magnitude(n) < 1e-9f) continue;
      // Only the sign matters, so the summed normals need no scaling; a right angle or a zero sum
      // counts as wrong.
      wrong += Dot(n, a.normal + b.normal + d.normal) <= 0;
    }
    EXPECT_EQ(wrong, 0) << int(c.mesh);
  }
  // The quad faces a camera that looks along +Z.
  EXPECT_EQ(BuildPrimitiveMesh(PrimitiveMesh::Quad).vertices[0].normal, Vector3(0, 0, -1));
}

TEST(Utf8, DecodesAndReplacesMalformedBytesOneForOne) {
  // \r\n comes out as a single \n, so five code points go in and four come out.
  EXPECT_EQ(DecodeUtf8("a中\r\n😀"), (std::vector<char32_t>{U'a', U'中', U'\n', U'😀'}));
  struct Case {
    const char* name;
    std::string bytes;
    std::size_t count;
  };
  // Every count equals the length in bytes, so a bad sequence is not collapsed into one mark: the
  // overlong slash gives two, and \xF4\x90\x80\x80, which would be U+110000, gives four.
  const Case cases[] = {{"lone continuation", "\x80", 1},      {"truncated", "\xE4\xB8", 2},
                        {"overlong slash", "\xC0\xAF", 2},     {"surrogate", "\xED\xA0\x80", 3},
                        {"past U+10FFFF", "\xF4\x90\x80\x80", 4}, {"bad byte", "\xFF", 1}};
  for (const Case& c : cases) {
    const auto cps = DecodeUtf8(c.bytes);
    EXPECT_EQ(cps, std::vector<char32_t>(c.count, kReplacementChar)) << c.name;
  }
}

TEST(FontLibrary, RealMetricsForLatinAndChinese) {
  FontLibrary fonts;
  ASSERT_TRUE(fonts.Open()) << fonts.error();
  const Vector2 latin = fonts.Measure("iiii", "Default", 20), wide = fonts.Measure("中中中中", "Default", 20);
  EXPECT_GT(wide.x, latin.x * 1.5f);
  // Four glyphs at size 20 make 80, with a tenth allowed either way.
  EXPECT_NEAR(wide.x, 80, 8) << "CJK glyphs are about a font size wide";
  EXPECT_FLOAT_EQ(fonts.Measure("中\n中", "Arial", 20).y, 2 * fonts.LineHeight("Arial", 20));
  EXPECT_GT(fonts.LineHeight("", 20), 19);
  EXPECT_EQ(fonts.Measure("", "Default", 20), Vector2(0, 0));
  EXPECT_EQ(fonts.Measure("abc", "Default", 0), Vector2(0, 0));
  // Sizes past the largest drawn one scale instead of failing.
  EXPECT_NEAR(fonts.Measure("中", "", 1024).x, 4 * fonts.Measure("中", "", 256).x, 1);
  const GlyphBitmap g = fonts.Rasterize(U'中', 32);
  EXPECT_GT(g.width, 16);
  EXPECT_GT(g.height, 16);
  // A space has no ink, so code that uses Rasterize must accept a bitmap with an empty alpha.
  EXPECT_TRUE(fonts.Rasterize(U' ', 32).alpha.empty());
  // A font that cannot open says why.
  FontLibrary missing;
  FontLocation nowhere;
  nowhere.file = "/no/such/font.ttc";
  EXPECT_FALSE(missing.Open(nowhere));
  EXPECT_NE(missing.error().find("/no/such/font.ttc"), std::string::npos);
  EXPECT_EQ(missing.Measure("ab", "", 10), TextMeasurer().Measure("ab", "", 10)) << "falls back to the headless metric";
}

}  // namespace
}  // namespace engine::test
