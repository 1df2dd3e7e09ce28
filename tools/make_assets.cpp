// Glimmerloom asset generator.
//
// Writes every texture and model the editor opens at start into data/, relative
// to the current directory (run it from the repository root, or pass the root
// as the only argument). Everything is procedural and seeded, so two runs give
// byte-identical files.

#include <stb_image_write.h>

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr int kJpegQuality = 90;

std::string g_root = ".";
int g_failures = 0;

// ---------------------------------------------------------------------------
// Small math helpers

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
float Lerp(float a, float b, float t) { return a + (b - a) * t; }
float SmoothStep(float e0, float e1, float x) {
    const float t = Clamp01((x - e0) / (e1 - e0));
    return t * t * (3.0f - 2.0f * t);
}

struct Rgb {
    float r, g, b;
};
Rgb Mix(const Rgb& a, const Rgb& b, float t) {
    return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t)};
}
Rgb Scale(const Rgb& a, float s) { return {a.r * s, a.g * s, a.b * s}; }

// ---------------------------------------------------------------------------
// Deterministic hashing and noise

uint32_t Hash(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}
uint32_t Hash3(int x, int y, uint32_t seed) {
    return Hash(static_cast<uint32_t>(x) * 0x9e3779b1U ^ Hash(static_cast<uint32_t>(y) + seed * 0x85ebca6bU));
}
// Uniform float in [0, 1) from lattice coordinates.
float Lattice(int x, int y, uint32_t seed) { return static_cast<float>(Hash3(x, y, seed) >> 8) / 16777216.0f; }

// Small sequential generator for scattering things (sparkles, dots).
struct Rng {
    uint32_t state;
    float Next() {
        state = state * 1664525U + 1013904223U;
        return static_cast<float>(Hash(state) >> 8) / 16777216.0f;
    }
    float Range(float lo, float hi) { return Lerp(lo, hi, Next()); }
};

int Wrap(int i, int period) {
    if (period <= 0) return i;
    const int m = i % period;
    return m < 0 ? m + period : m;
}

// Value noise on a lattice; periodX / periodY > 0 make it tile with that many
// cells (0 leaves that axis unbounded).
float ValueNoise(float x, float y, uint32_t seed, int periodX = 0, int periodY = 0) {
    const float fx = std::floor(x), fy = std::floor(y);
    const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    float tx = x - fx, ty = y - fy;
    tx = tx * tx * tx * (tx * (tx * 6.0f - 15.0f) + 10.0f);
    ty = ty * ty * ty * (ty * (ty * 6.0f - 15.0f) + 10.0f);
    const int x0 = Wrap(ix, periodX), x1 = Wrap(ix + 1, periodX);
    const int y0 = Wrap(iy, periodY), y1 = Wrap(iy + 1, periodY);
    const float a = Lattice(x0, y0, seed), b = Lattice(x1, y0, seed);
    const float c = Lattice(x0, y1, seed), d = Lattice(x1, y1, seed);
    return Lerp(Lerp(a, b, tx), Lerp(c, d, tx), ty);
}

// Fractal sum of value noise, normalised to [0, 1]. With periods given, every
// octave doubles them so the sum still tiles.
float Fbm(float x, float y, int octaves, uint32_t seed, int periodX = 0, int periodY = 0, float gain = 0.5f) {
    float sum = 0.0f, amp = 1.0f, norm = 0.0f;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * ValueNoise(x, y, seed + static_cast<uint32_t>(o) * 101U, periodX, periodY);
        norm += amp;
        amp *= gain;
        x *= 2.0f;
        y *= 2.0f;
        periodX *= 2;
        periodY *= 2;
    }
    return sum / norm;
}

// ---------------------------------------------------------------------------
// Images

struct Image {
    int w = 0, h = 0, comp = 0;
    std::vector<float> px;  // comp floats per pixel, row-major, 0..1

    Image(int width, int height, int channels) : w(width), h(height), comp(channels) {
        px.assign(static_cast<size_t>(w) * h * comp, 0.0f);
    }
    float* At(int x, int y) { return &px[(static_cast<size_t>(y) * w + x) * comp]; }
    void SetRgb(int x, int y, const Rgb& c) {
        float* p = At(x, y);
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
    }
    std::vector<unsigned char> Bytes() const {
        std::vector<unsigned char> out(px.size());
        for (size_t i = 0; i < px.size(); ++i)
            out[i] = static_cast<unsigned char>(std::lround(Clamp01(px[i]) * 255.0f));
        return out;
    }
};

std::string OutPath(const std::string& rel) { return g_root + "/" + rel; }

void Report(const std::string& rel, bool ok) {
    if (!ok) {
        std::fprintf(stderr, "make_assets: could not write %s\n", rel.c_str());
        ++g_failures;
        return;
    }
    std::error_code ec;
    const auto size = std::filesystem::file_size(OutPath(rel), ec);
    std::printf("  %-32s %7llu bytes\n", rel.c_str(), ec ? 0ULL : static_cast<unsigned long long>(size));
}

void WritePng(const std::string& rel, const Image& img) {
    const auto bytes = img.Bytes();
    const bool ok =
        stbi_write_png(OutPath(rel).c_str(), img.w, img.h, img.comp, bytes.data(), img.w * img.comp) != 0;
    Report(rel, ok);
}

void WriteJpg(const std::string& rel, const Image& img) {
    const auto bytes = img.Bytes();
    const bool ok = stbi_write_jpg(OutPath(rel).c_str(), img.w, img.h, img.comp, bytes.data(), kJpegQuality) != 0;
    Report(rel, ok);
}

// A centred sprite: f(x, y) with x right, y up, both in [-1, 1] across the
// image, sampled 4x4 per pixel so thin features stay smooth.
using SpriteFn = std::function<float(float, float)>;

// Multiplied into every sprite so it reaches pure black well before the
// border: additive blending then never shows the quad's edges.
float BorderWindow(float x, float y) {
    const float r = std::sqrt(x * x + y * y);
    const float edge = std::max(std::fabs(x), std::fabs(y));
    return (1.0f - SmoothStep(0.78f, 0.95f, r)) * (1.0f - SmoothStep(0.86f, 0.94f, edge));
}

std::vector<float> RenderSprite(int size, const SpriteFn& fn, bool window = true) {
    constexpr int kSub = 4;
    std::vector<float> out(static_cast<size_t>(size) * size, 0.0f);
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            float acc = 0.0f;
            for (int sy = 0; sy < kSub; ++sy) {
                for (int sx = 0; sx < kSub; ++sx) {
                    const float x = ((px + (sx + 0.5f) / kSub) / size) * 2.0f - 1.0f;
                    const float y = 1.0f - ((py + (sy + 0.5f) / kSub) / size) * 2.0f;
                    float v = fn(x, y);
                    if (window) v *= BorderWindow(x, y);
                    acc += v;
                }
            }
            out[static_cast<size_t>(py) * size + px] = Clamp01(acc / (kSub * kSub));
        }
    }
    return out;
}

// Greyscale intensity -> RGB image, optionally tinted (tint stays near white so
// the emitter colour still decides the hue).
Image GreyToRgb(int size, const std::vector<float>& v, Rgb tint = {1.0f, 1.0f, 1.0f}) {
    Image img(size, size, 3);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) img.SetRgb(x, y, Scale(tint, v[static_cast<size_t>(y) * size + x]));
    return img;
}

// ---------------------------------------------------------------------------
// Sprite building blocks (all take coordinates in [-1, 1])

float Radius(float x, float y) { return std::sqrt(x * x + y * y); }
float Gauss(float d, float width) { return std::exp(-(d * d) / (width * width)); }

// Thin ray from the centre along angle `ang`, tapering with distance.
float Ray(float x, float y, float ang, float length, float width) {
    const float dx = std::cos(ang), dy = std::sin(ang);
    const float along = x * dx + y * dy;
    if (along <= 0.0f) return 0.0f;
    const float across = std::fabs(-x * dy + y * dx);
    const float t = along / length;
    if (t >= 1.0f) return 0.0f;
    const float taper = (1.0f - t) * (1.0f - t);
    return Gauss(across, width * (0.35f + 0.65f * (1.0f - t))) * taper;
}

// Small four-pointed twinkle centred at (cx, cy).
float Twinkle(float x, float y, float cx, float cy, float size) {
    const float dx = (x - cx) / size, dy = (y - cy) / size;
    const float core = Gauss(Radius(dx, dy), 0.18f);
    const float h = Gauss(dy, 0.035f) * std::pow(Clamp01(1.0f - std::fabs(dx)), 2.0f);
    const float v = Gauss(dx, 0.035f) * std::pow(Clamp01(1.0f - std::fabs(dy)), 2.0f);
    const float halo = 0.25f * Gauss(Radius(dx, dy), 0.45f);
    return core + 0.9f * (h + v) + halo;
}

// ---------------------------------------------------------------------------
// Particle textures

constexpr int kSprite = 128;

void MakeDefaultParticle() {
    // White everywhere, the falloff lives in alpha: additive src*alpha+dest
    // gives a glow, and ordinary alpha blending gives the same glow without a
    // dark fringe.
    const auto a = RenderSprite(kSprite, [](float x, float y) {
        const float r = Radius(x, y);
        return 0.85f * std::exp(-5.0f * r * r) + 0.15f * (1.0f - SmoothStep(0.0f, 0.9f, r));
    });
    Image img(kSprite, kSprite, 4);
    for (int y = 0; y < kSprite; ++y) {
        for (int x = 0; x < kSprite; ++x) {
            float* p = img.At(x, y);
            p[0] = p[1] = p[2] = 1.0f;
            p[3] = a[static_cast<size_t>(y) * kSprite + x];
        }
    }
    WritePng("data/TEXTURE/shadow000.png", img);
}

void MakeEffects() {
    struct Effect {
        const char* name;
        SpriteFn fn;
        Rgb tint;
    };
    const Rgb white{1.0f, 1.0f, 1.0f};

    const std::vector<Effect> effects = {
        // 1: soft glow.
        {"effect001.jpg",
         [](float x, float y) {
             const float r = Radius(x, y);
             return std::exp(-4.5f * r * r);
         },
         white},
        // 2: hard-edged ring with a faint inner fill.
        {"effect002.jpg",
         [](float x, float y) {
             const float r = Radius(x, y);
             const float ring = SmoothStep(0.52f, 0.54f, r) * (1.0f - SmoothStep(0.70f, 0.72f, r));
             const float inner = 0.18f * SmoothStep(0.1f, 0.53f, r) * (1.0f - SmoothStep(0.52f, 0.54f, r));
             const float glow = 0.25f * Gauss(r - 0.62f, 0.16f);
             return std::max(ring, inner + glow);
         },
         white},
        // 3: thin ring with a soft glow on both sides.
        {"effect003.jpg",
         [](float x, float y) {
             const float r = Radius(x, y);
             return Gauss(r - 0.68f, 0.025f) + 0.35f * Gauss(r - 0.68f, 0.09f);
         },
         white},
        // 4: spark, bright core with six thin rays of uneven length.
        {"effect004.jpg",
         [](float x, float y) {
             const float r = Radius(x, y);
             float v = Gauss(r, 0.10f) + 0.35f * Gauss(r, 0.28f);
             const float lengths[6] = {0.95f, 0.62f, 0.85f, 0.70f, 0.92f, 0.58f};
             for (int i = 0; i < 6; ++i) {
                 const float ang = kPi / 2.0f + i * (2.0f * kPi / 6.0f) + 0.15f;
                 v += Ray(x, y, ang, lengths[i], 0.022f);
             }
             return v;
         },
         white},
        // 5: five-pointed star, bright centre, soft edge and glow.
        {"effect005.jpg",
         [](float x, float y) {
             const float r = Radius(x, y);
             const float ang = std::atan2(y, x) - kPi / 2.0f;  // a point straight up
             const float seg = 2.0f * kPi / 5.0f;
             float a = std::fmod(ang, seg);
             if (a < 0.0f) a += seg;
             const float phi = std::min(a, seg - a);  // angle from the nearest point
             // Straight edge from the point (outer, 0) to the inner corner.
             const float outer = 0.84f, inner = 0.36f;
             const float px = outer, py = 0.0f;
             const float qx = inner * std::cos(seg * 0.5f), qy = inner * std::sin(seg * 0.5f);
             const float ex = qx - px, ey = qy - py;
             const float bound = (px * ey - py * ex) / (std::cos(phi) * ey - std::sin(phi) * ex);
             const float fill = 1.0f - SmoothStep(bound - 0.03f, bound + 0.01f, r);
             const float shade = 0.55f + 0.45f * (1.0f - Clamp01(r / bound));
             return fill * shade + 0.3f * Gauss(r, 0.35f) + 0.6f * Gauss(r, 0.1f);
         },
         white},
        // 6: cross flare, long horizontal and vertical streaks.
        {"effect006.jpg",
         [](float x, float y) {
             const float r = Radius(x, y);
             const float h = Gauss(y, 0.022f) * std::pow(Clamp01(1.0f - std::fabs(x)), 1.5f);
             const float v = Gauss(x, 0.022f) * std::pow(Clamp01(1.0f - std::fabs(y)), 1.5f);
             const float hw = 0.25f * Gauss(y, 0.08f) * std::pow(Clamp01(1.0f - std::fabs(x)), 3.0f);
             const float vw = 0.25f * Gauss(x, 0.08f) * std::pow(Clamp01(1.0f - std::fabs(y)), 3.0f);
             return h + 0.75f * v + hw + vw + Gauss(r, 0.09f) + 0.3f * Gauss(r, 0.3f);
         },
         white},
        // 7: smoke puff, noisy soft blob, greyish.
        {"effect007.jpg",
         [](float x, float y) {
             const float r = Radius(x, y);
             const float n = Fbm(x * 3.0f + 10.0f, y * 3.0f + 10.0f, 5, 7001U);
             const float blob = 1.0f - SmoothStep(0.15f, 0.78f, r + (n - 0.5f) * 0.45f);
             const float detail = 0.55f + 0.6f * Fbm(x * 6.0f + 3.0f, y * 6.0f + 5.0f, 4, 7002U);
             return 0.72f * blob * detail;
         },
         {0.92f, 0.92f, 0.92f}},
        // 8: flame, a tongue rising from a hot base.
        {"effect008.jpg",
         [](float x, float y) {
             // Distort upwards with noise so the tip flickers.
             const float n = Fbm(x * 2.5f + 4.0f, y * 2.0f - 3.0f, 4, 8001U) - 0.5f;
             const float fx = x + n * 0.5f * Clamp01(y + 0.6f);
             const float fy = y + 0.25f;  // base sits a little below centre
             // Width shrinks towards the top: a teardrop.
             const float width = fy < 0.0f ? 0.42f * std::sqrt(Clamp01(1.0f - (fy * fy) / 0.16f))
                                           : 0.42f * std::pow(Clamp01(1.0f - fy / 0.9f), 0.8f);
             if (width <= 1e-4f) return 0.0f;
             const float d = std::fabs(fx) / width;
             const float body = 1.0f - SmoothStep(0.25f, 1.05f, d);
             const float heat = Clamp01(1.0f - fy / 0.95f);
             const float core = Gauss(Radius(fx * 1.5f, fy + 0.02f), 0.2f);
             const float grain = 0.75f + 0.5f * Fbm(x * 8.0f, y * 5.0f - 7.0f, 3, 8002U);
             const float glow = 0.18f * Gauss(Radius(x * 1.2f, y + 0.05f), 0.45f);
             return body * (0.25f + 0.55f * heat) * grain + 0.35f * core + glow;
         },
         white},
        // 9: ring of twelve dots.
        {"effect009.jpg",
         [](float x, float y) {
             float v = 0.0f;
             for (int i = 0; i < 12; ++i) {
                 const float ang = i * (2.0f * kPi / 12.0f);
                 const float cx = 0.62f * std::cos(ang), cy = 0.62f * std::sin(ang);
                 const float d = Radius(x - cx, y - cy);
                 v += (1.0f - SmoothStep(0.055f, 0.085f, d)) + 0.3f * Gauss(d, 0.12f);
             }
             return v;
         },
         white},
        // 10: lens flare, glow with a halo ring and a faint outer ring.
        {"effect010.jpg",
         [](float x, float y) {
             const float r = Radius(x, y);
             const float glow = Gauss(r, 0.12f) + 0.4f * Gauss(r, 0.3f);
             const float halo = 0.45f * Gauss(r - 0.58f, 0.05f) + 0.15f * Gauss(r - 0.58f, 0.14f);
             const float outer = 0.12f * Gauss(r - 0.82f, 0.03f);
             return glow + halo + outer;
         },
         white},
        // 11: cluster of small twinkles.
        {"effect011.jpg",
         [](float x, float y) {
             static const auto sparkles = [] {
                 std::vector<std::array<float, 3>> s;
                 s.push_back({0.0f, 0.0f, 0.55f});
                 Rng rng{1101U};
                 while (s.size() < 9) {
                     const float ang = rng.Range(0.0f, 2.0f * kPi);
                     const float rad = rng.Range(0.25f, 0.62f);
                     const float cx = rad * std::cos(ang), cy = rad * std::sin(ang);
                     bool clear = true;
                     for (const auto& o : s)
                         if (Radius(cx - o[0], cy - o[1]) < 0.22f) clear = false;
                     if (clear) s.push_back({cx, cy, rng.Range(0.14f, 0.3f)});
                 }
                 return s;
             }();
             float v = 0.0f;
             for (const auto& s : sparkles) v += Twinkle(x, y, s[0], s[1], s[2]);
             return v;
         },
         white},
        // 12: soft diamond.
        {"effect012.jpg",
         [](float x, float y) {
             const float d = std::fabs(x) + std::fabs(y);
             const float body = 1.0f - SmoothStep(0.35f, 0.78f, d);
             return body * (0.7f + 0.3f * (1.0f - Clamp01(d / 0.78f))) + 0.35f * Gauss(d, 0.2f);
         },
         white},
    };

    for (const auto& e : effects) {
        const auto v = RenderSprite(kSprite, e.fn);
        WriteJpg(std::string("data/TEXTURE/") + e.name, GreyToRgb(kSprite, v, e.tint));
    }
}

void MakeShine() {
    constexpr int kSize = 256;
    // Fixed set of faint rays with varied length and strength.
    struct R {
        float ang, len, gain;
    };
    static const auto rays = [] {
        std::vector<R> out;
        Rng rng{4242U};
        constexpr int kCount = 16;
        for (int i = 0; i < kCount; ++i) {
            const float ang = i * (2.0f * kPi / kCount) + rng.Range(-0.08f, 0.08f);
            out.push_back({ang, rng.Range(0.55f, 0.95f), rng.Range(0.12f, 0.3f)});
        }
        return out;
    }();
    const auto v = RenderSprite(kSize, [](float x, float y) {
        const float r = Radius(x, y);
        const float core = 1.6f * Gauss(r, 0.09f);
        const float halo = 0.55f * std::exp(-3.2f * r);
        float rv = 0.0f;
        for (const auto& ray : rays) rv += ray.gain * Ray(x, y, ray.ang, ray.len, 0.012f);
        return core + halo + rv;
    });
    WriteJpg("data/TEXTURE/shine000.jpg", GreyToRgb(kSize, v));
}

// ---------------------------------------------------------------------------
// Scene textures

void MakeGround() {
    // One tile of concrete per ground block: tileable noise, a thin bevel and a
    // dark line on every edge, so neighbouring tiles meet in a clear grid.
    constexpr int kSize = 256;
    Image img(kSize, kSize, 3);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const float u = static_cast<float>(x) / kSize, v = static_cast<float>(y) / kSize;
            const float coarse = Fbm(u * 4.0f, v * 4.0f, 5, 301U, 4, 4);
            const float fine = ValueNoise(u * 64.0f, v * 64.0f, 302U, 64, 64);
            const float stains = SmoothStep(0.55f, 0.75f, Fbm(u * 3.0f, v * 3.0f, 3, 303U, 3, 3));
            float g = 0.50f + (coarse - 0.5f) * 0.16f + (fine - 0.5f) * 0.06f - stains * 0.06f;
            const int edge = std::min({x, y, kSize - 1 - x, kSize - 1 - y});
            if (edge < 2) {
                g = 0.20f + (fine - 0.5f) * 0.04f;  // joint
            } else if (edge < 5) {
                // Bevel: lit on the top/left rims, shaded on the bottom/right.
                const bool lit = (x == edge || y == edge);
                g += lit ? 0.06f : -0.07f;
            }
            img.SetRgb(x, y, {g * 1.0f, g * 0.99f, g * 0.96f});
        }
    }
    WriteJpg("data/TEXTURE/wall000.jpg", img);
}

void MakeBricks() {
    // Running-bond bricks: 4 across, 8 rows, alternate rows offset by half a
    // brick, so the pattern tiles both ways.
    constexpr int kSize = 256, kBrickW = 64, kBrickH = 32, kMortar = 3;
    Image img(kSize, kSize, 3);
    const Rgb mortar{0.66f, 0.64f, 0.60f};
    const Rgb brickA{0.58f, 0.26f, 0.17f}, brickB{0.47f, 0.22f, 0.16f};
    for (int y = 0; y < kSize; ++y) {
        const int row = y / kBrickH;
        const int offset = (row % 2) * (kBrickW / 2);
        const int yy = y % kBrickH;
        for (int x = 0; x < kSize; ++x) {
            const int xs = (x + offset) % kSize;
            const int col = xs / kBrickW;
            const int xx = xs % kBrickW;
            const float u = static_cast<float>(x) / kSize, v = static_cast<float>(y) / kSize;
            const float grain = ValueNoise(u * 96.0f, v * 96.0f, 402U, 96, 96);
            const float mott = Fbm(u * 8.0f, v * 8.0f, 4, 403U, 8, 8);
            Rgb c;
            if (yy < kMortar || xx < kMortar) {
                c = Scale(mortar, 0.9f + 0.2f * grain);
            } else {
                const float pick = Lattice(Wrap(col, kSize / kBrickW), row, 401U);
                c = Mix(brickA, brickB, pick);
                c = Scale(c, 0.82f + 0.3f * mott + 0.1f * (grain - 0.5f));
                // Slight shading just inside the mortar for depth.
                const int inX = xx - kMortar, inY = yy - kMortar;
                const int outX = kBrickW - 1 - xx, outY = kBrickH - 1 - yy;
                if (inY < 2 || inX < 2) c = Scale(c, 0.8f);
                if (outY < 1 || outX < 1) c = Scale(c, 1.1f);
            }
            img.SetRgb(x, y, c);
        }
    }
    WriteJpg("data/TEXTURE/field.jpg", img);
}

void MakeSky() {
    // u goes round the horizon (must wrap), v runs from the apex (0) down to
    // the horizon (1).
    constexpr int kW = 512, kH = 256;
    Image img(kW, kH, 3);
    const Rgb top{0.06f, 0.20f, 0.55f}, mid{0.26f, 0.50f, 0.85f}, low{0.80f, 0.89f, 0.97f};
    constexpr int kCellsX = 8, kCellsY = 4;
    for (int y = 0; y < kH; ++y) {
        const float v = (y + 0.5f) / kH;
        const Rgb base = v < 0.6f ? Mix(top, mid, SmoothStep(0.0f, 0.6f, v))
                                  : Mix(mid, low, std::pow((v - 0.6f) / 0.4f, 1.3f));
        for (int x = 0; x < kW; ++x) {
            const float u = (x + 0.5f) / kW;
            // Warp lightly for wispier clouds; the warp itself wraps in u.
            const float wx = Fbm(u * 4.0f, v * 2.0f, 3, 503U, 4, 0) - 0.5f;
            const float n = Fbm(u * kCellsX + wx * 0.8f, v * kCellsY, 6, 501U, kCellsX, 0, 0.55f);
            // Fewer clouds near the apex, where the texture is pinched.
            const float density = SmoothStep(0.05f, 0.45f, v) * (1.0f - 0.35f * SmoothStep(0.85f, 1.0f, v));
            float cloud = SmoothStep(0.48f, 0.72f, n) * density;
            const float shade = Fbm(u * 16.0f, v * 8.0f, 3, 502U, 16, 0);
            const Rgb cloudCol = Scale(Rgb{0.97f, 0.97f, 1.0f}, 0.82f + 0.18f * shade);
            img.SetRgb(x, y, Mix(base, cloudCol, cloud * 0.9f));
        }
    }
    WriteJpg("data/TEXTURE/sky000.jpeg", img);
}

void MakeBlobShadow() {
    // Drawn with reverse subtraction (dest - src): white darkens the ground the
    // most, black leaves it untouched.
    const auto v = RenderSprite(kSprite, [](float x, float y) {
        const float r = Radius(x, y) / 0.92f;
        const float t = 1.0f - SmoothStep(0.0f, 1.0f, r);
        return t * t * (0.75f + 0.25f * t) * 1.15f;
    }, false);
    WriteJpg("data/TEXTURE/shadow000.jpg", GreyToRgb(kSprite, v));
}

void MakeTextFade() {
    constexpr int kSize = 64;
    Image img(kSize, kSize, 4);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const float t = static_cast<float>(x) / (kSize - 1);
            float* p = img.At(x, y);
            p[0] = p[1] = p[2] = 0.0f;
            p[3] = 0.6f * (1.0f - SmoothStep(0.0f, 1.0f, t));
        }
    }
    WritePng("data/TEXTURE/fade000.png", img);
}

void MakeGraphBackground() {
    constexpr int kW = 256, kH = 128, kStep = 16;
    Image img(kW, kH, 3);
    for (int y = 0; y < kH; ++y) {
        const float v = static_cast<float>(y) / (kH - 1);
        const Rgb base = Mix(Rgb{0.13f, 0.16f, 0.22f}, Rgb{0.07f, 0.08f, 0.12f}, v);
        const bool major = (y % (kStep * 2)) == kStep * 2 - 1;
        const bool minor = (y % kStep) == kStep - 1;
        for (int x = 0; x < kW; ++x) {
            Rgb c = base;
            if (major)
                c = Mix(c, Rgb{0.35f, 0.42f, 0.52f}, 0.55f);
            else if (minor)
                c = Mix(c, Rgb{0.30f, 0.36f, 0.46f}, 0.35f);
            if (x == 0 || y == 0 || x == kW - 1 || y == kH - 1) c = Rgb{0.32f, 0.38f, 0.48f};
            img.SetRgb(x, y, c);
        }
    }
    WriteJpg("data/TEXTURE/background.jpg", img);
}

// ---------------------------------------------------------------------------
// Tank model

void MakeCamouflage() {
    constexpr int kSize = 256;
    Image img(kSize, kSize, 3);
    // Light tones: the hull material's diffuse colour multiplies them again.
    const Rgb olive{0.60f, 0.62f, 0.40f}, green{0.36f, 0.44f, 0.26f}, brown{0.50f, 0.40f, 0.27f},
        black{0.16f, 0.17f, 0.14f};
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const float u = static_cast<float>(x) / kSize, v = static_cast<float>(y) / kSize;
            const float a = Fbm(u * 4.0f, v * 4.0f, 5, 601U, 4, 4);
            const float b = Fbm(u * 5.0f, v * 5.0f, 5, 602U, 5, 5);
            const float c = Fbm(u * 6.0f, v * 6.0f, 4, 603U, 6, 6);
            Rgb col = olive;
            col = Mix(col, green, SmoothStep(0.52f, 0.55f, a));
            col = Mix(col, brown, SmoothStep(0.56f, 0.59f, b));
            col = Mix(col, black, SmoothStep(0.64f, 0.67f, c));
            const float grain = ValueNoise(u * 128.0f, v * 128.0f, 604U, 128, 128);
            img.SetRgb(x, y, Scale(col, 0.95f + 0.1f * grain));
        }
    }
    WriteJpg("data/MODEL/tank_body.jpg", img);
}

struct Vec3 {
    float x, y, z;
};
Vec3 Sub(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

struct Vertex {
    Vec3 p, n;
    float u, v;
};
struct Face {
    int a, b, c, material;
};

struct MeshBuilder {
    std::vector<Vertex> verts;
    std::vector<Face> faces;

    // Box from `lo` to `hi`, four vertices per side so every side keeps its
    // own flat normal. Texture coordinates are planar in model units (scale
    // 1/24, offset so the whole tank stays inside 0..1), so the pattern keeps
    // the same size on every side.
    void AddBox(Vec3 lo, Vec3 hi, int material) {
        struct Side {
            Vec3 n;
            std::array<Vec3, 4> c;  // clockwise seen from outside (left-handed)
        };
        const float x0 = lo.x, y0 = lo.y, z0 = lo.z, x1 = hi.x, y1 = hi.y, z1 = hi.z;
        const Side sides[6] = {
            {{0, 0, -1}, {{{x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0}}}},  // back (-z)
            {{0, 0, 1}, {{{x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}, {x0, y0, z1}}}},   // front (+z)
            {{-1, 0, 0}, {{{x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0}, {x0, y0, z0}}}},  // left (-x)
            {{1, 0, 0}, {{{x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}}}},   // right (+x)
            {{0, 1, 0}, {{{x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1}, {x1, y1, z0}}}},   // top (+y)
            {{0, -1, 0}, {{{x0, y0, z1}, {x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}}}},  // bottom (-y)
        };
        for (const Side& s : sides) {
            const int base = static_cast<int>(verts.size());
            for (const Vec3& p : s.c) {
                float a, b;
                if (s.n.x != 0.0f) {
                    a = p.z * -s.n.x;
                    b = p.y;
                } else if (s.n.y != 0.0f) {
                    a = p.x;
                    b = p.z * s.n.y;
                } else {
                    a = p.x * s.n.z;
                    b = p.y;
                }
                verts.push_back({p, s.n, (a + 12.0f) / 24.0f, (12.0f - b) / 24.0f});
            }
            faces.push_back({base, base + 1, base + 2, material});
            faces.push_back({base, base + 2, base + 3, material});
        }
    }

    // Every triangle must wind clockwise seen from outside: in a left-handed
    // frame that means (b - a) x (c - a) points along the outward normal.
    bool WindingOk() const {
        for (const Face& f : faces) {
            const Vec3 n = Cross(Sub(verts[f.b].p, verts[f.a].p), Sub(verts[f.c].p, verts[f.a].p));
            if (Dot(n, verts[f.a].n) <= 0.0f) return false;
        }
        return true;
    }
};

struct MaterialDef {
    const char* name;
    float r, g, b, a, power;
    float sr, sg, sb;
    float er, eg, eb;
    const char* texture;  // nullptr: untextured
};

// printf-style append, for writing the text model.
__attribute__((format(printf, 2, 3))) void Append(std::string& s, const char* fmt, ...) {
    char buf[256];
    va_list args;
    va_start(args, fmt);
    const int n = std::vsnprintf(buf, sizeof buf, fmt, args);
    va_end(args);
    if (n > 0) s.append(buf, std::min(static_cast<size_t>(n), sizeof buf - 1));
}

void MakeTank() {
    enum { kHull, kTurret, kTracks, kBarrel };
    const MaterialDef materials[] = {
        {"HullMaterial", 0.78f, 0.80f, 0.62f, 1.0f, 12.0f, 0.25f, 0.25f, 0.22f, 0.0f, 0.0f, 0.0f,
         "data/MODEL/tank_body.jpg"},
        {"TurretMaterial", 0.30f, 0.34f, 0.18f, 1.0f, 16.0f, 0.30f, 0.30f, 0.26f, 0.0f, 0.0f, 0.0f, nullptr},
        {"TrackMaterial", 0.07f, 0.07f, 0.07f, 1.0f, 4.0f, 0.10f, 0.10f, 0.10f, 0.0f, 0.0f, 0.0f, nullptr},
        {"BarrelMaterial", 0.22f, 0.24f, 0.20f, 1.0f, 30.0f, 0.50f, 0.50f, 0.50f, 0.0f, 0.0f, 0.0f, nullptr},
    };

    // Units: about 27 long (z forward, barrel included), 14 wide, 10 high.
    MeshBuilder m;
    m.AddBox({-4.5f, 1.0f, -10.0f}, {4.5f, 4.0f, 10.0f}, kHull);    // lower hull between the tracks
    m.AddBox({-7.0f, 4.0f, -10.5f}, {7.0f, 6.0f, 10.0f}, kHull);    // upper hull over the tracks
    m.AddBox({-7.2f, 0.0f, -11.0f}, {-4.5f, 4.0f, 11.0f}, kTracks);  // left track
    m.AddBox({4.5f, 0.0f, -11.0f}, {7.2f, 4.0f, 11.0f}, kTracks);    // right track
    m.AddBox({-4.0f, 6.0f, -5.0f}, {4.0f, 9.0f, 3.0f}, kTurret);     // turret
    m.AddBox({-1.3f, 9.0f, -3.5f}, {1.3f, 9.8f, -0.9f}, kTurret);    // hatch
    m.AddBox({-0.55f, 7.0f, 3.0f}, {0.55f, 8.1f, 16.0f}, kBarrel);   // barrel
    m.AddBox({-1.0f, 6.6f, 2.5f}, {1.0f, 8.5f, 4.5f}, kTurret);      // mantlet

    if (!m.WindingOk()) {
        std::fprintf(stderr, "make_assets: tank winding is not clockwise\n");
        ++g_failures;
        return;
    }

    // Lists in the text format separate items with ',' and end with ';'.
    const auto sep = [](size_t i, size_t n) { return i + 1 < n ? "," : ";"; };
    const size_t nv = m.verts.size(), nf = m.faces.size(), nm = std::size(materials);
    std::string s;
    Append(s, "xof 0303txt 0032\n\n");
    Append(s, "// Glimmerloom sample model: a small tank built from boxes.\n");
    Append(s, "// Left-handed, y up, z forward; triangles wind clockwise seen from outside.\n\n");
    Append(s, "Mesh TankMesh {\n %zu;\n", nv);
    for (size_t i = 0; i < nv; ++i) {
        const Vec3& p = m.verts[i].p;
        Append(s, " %.6f;%.6f;%.6f;%s\n", double(p.x), double(p.y), double(p.z), sep(i, nv));
    }
    Append(s, " %zu;\n", nf);
    for (size_t i = 0; i < nf; ++i)
        Append(s, " 3;%d,%d,%d;%s\n", m.faces[i].a, m.faces[i].b, m.faces[i].c, sep(i, nf));

    Append(s, "\n MeshNormals {\n  %zu;\n", nv);
    for (size_t i = 0; i < nv; ++i) {
        const Vec3& n = m.verts[i].n;
        Append(s, "  %.6f;%.6f;%.6f;%s\n", double(n.x), double(n.y), double(n.z), sep(i, nv));
    }
    Append(s, "  %zu;\n", nf);
    for (size_t i = 0; i < nf; ++i)
        Append(s, "  3;%d,%d,%d;%s\n", m.faces[i].a, m.faces[i].b, m.faces[i].c, sep(i, nf));
    Append(s, " }\n");

    Append(s, "\n MeshTextureCoords {\n  %zu;\n", nv);
    for (size_t i = 0; i < nv; ++i)
        Append(s, "  %.6f;%.6f;%s\n", double(m.verts[i].u), double(m.verts[i].v), sep(i, nv));
    Append(s, " }\n");

    Append(s, "\n MeshMaterialList {\n  %zu;\n  %zu;\n", nm, nf);
    for (size_t i = 0; i < nf; ++i) Append(s, "  %d%s\n", m.faces[i].material, sep(i, nf));
    for (const MaterialDef& mat : materials) {
        Append(s, "\n  Material %s {\n", mat.name);
        Append(s, "   %.6f;%.6f;%.6f;%.6f;;\n", double(mat.r), double(mat.g), double(mat.b), double(mat.a));
        Append(s, "   %.6f;\n", double(mat.power));
        Append(s, "   %.6f;%.6f;%.6f;;\n", double(mat.sr), double(mat.sg), double(mat.sb));
        Append(s, "   %.6f;%.6f;%.6f;;\n", double(mat.er), double(mat.eg), double(mat.eb));
        if (mat.texture) Append(s, "\n   TextureFilename {\n    \"%s\";\n   }\n", mat.texture);
        Append(s, "  }\n");
    }
    Append(s, " }\n}\n");

    const std::string rel = "data/MODEL/tank000.x";
    std::FILE* fp = std::fopen(OutPath(rel).c_str(), "wb");
    bool ok = fp != nullptr;
    if (fp) {
        ok = std::fwrite(s.data(), 1, s.size(), fp) == s.size();
        ok = (std::fclose(fp) == 0) && ok;
    }
    Report(rel, ok);
    std::printf("  tank: %zu vertices, %zu triangles, %zu materials\n", m.verts.size(), m.faces.size(),
                std::size(materials));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) g_root = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(OutPath("data/TEXTURE"), ec);
    std::filesystem::create_directories(OutPath("data/MODEL"), ec);
    if (ec) {
        std::fprintf(stderr, "make_assets: cannot create data folders under %s: %s\n", g_root.c_str(),
                     ec.message().c_str());
        return 1;
    }
    stbi_write_png_compression_level = 9;

    std::printf("Writing assets under %s/data\n", g_root.c_str());
    MakeDefaultParticle();
    MakeEffects();
    MakeShine();
    MakeGround();
    MakeBricks();
    MakeSky();
    MakeBlobShadow();
    MakeTextFade();
    MakeGraphBackground();
    MakeCamouflage();
    MakeTank();

    if (g_failures) {
        std::fprintf(stderr, "make_assets: %d file(s) failed\n", g_failures);
        return 1;
    }
    return 0;
}
