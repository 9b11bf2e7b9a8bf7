// A CPU reference of what the renderer's GL calls draw: textured or plain convex quads
// (fans of two triangles) sampled at pixel centres, nearest texels, black texels dropped,
// colour modulated by the vertex colour, then one of the four blend modes. Screen
// coordinates are those of the callers (y downward).
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

struct RefVertex
{
    double x, y; // screen, y downward
    double s, t; // 0-1 over the texture, t downward
};

struct RefImage
{
    int width = 0, height = 0;         // texture size
    std::vector<std::uint8_t> indexes; // rows top first; 0 transparent
    std::uint8_t At(double s, double t) const
    {
        int c = std::clamp(static_cast<int>(std::floor(s * width)), 0, width - 1);
        int r = std::clamp(static_cast<int>(std::floor(t * height)), 0, height - 1);
        return indexes[static_cast<std::size_t>(r) * width + c];
    }
};

struct RefScreen
{
    int w, h;
    std::vector<int> rgb;
    const std::uint8_t* palette; // 4 bytes an entry
    RefScreen(int width, int height, const std::uint8_t* pal)
        : w(width), h(height), rgb(static_cast<std::size_t>(width) * height * 3, 0), palette(pal)
    {
    }
    // Blend modes: 1 opaque, 2 additive, 3 multiply, 4 alpha.
    void Put(int x, int y, const int* c, int alpha, int blend)
    {
        if (x < 0 || y < 0 || x >= w || y >= h)
            return;
        for (int k = 0; k < 3; ++k)
        {
            int& d = rgb[(static_cast<std::size_t>(y) * w + x) * 3 + k];
            if (blend == 1)
                d = c[k];
            else if (blend == 2)
                d = std::min(255, d + c[k]);
            else if (blend == 3)
                d = (d * c[k] + 127) / 255;
            else
                d = (c[k] * alpha + d * (255 - alpha) + 127) / 255;
        }
    }
    // A fan of four vertices; `image` null draws the vertex colour alone. A pixel whose centre
    // lies in either triangle is drawn once.
    void Quad(const std::array<RefVertex, 4>& v, const RefImage* image, std::array<int, 3> colour, int alpha,
              int blend)
    {
        double minX = v[0].x, maxX = v[0].x, minY = v[0].y, maxY = v[0].y;
        for (const RefVertex& p : v)
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x), minY = std::min(minY, p.y),
            maxY = std::max(maxY, p.y);
        const int x0 = std::max(0, static_cast<int>(std::floor(minX))),
                  x1 = std::min(w - 1, static_cast<int>(std::ceil(maxX)));
        const int y0 = std::max(0, static_cast<int>(std::floor(minY))),
                  y1 = std::min(h - 1, static_cast<int>(std::ceil(maxY)));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
            {
                double s = 0, t = 0;
                if (!Inside(v[0], v[1], v[2], x + 0.5, y + 0.5, &s, &t) &&
                    !Inside(v[0], v[2], v[3], x + 0.5, y + 0.5, &s, &t))
                    continue;
                int out[3] = {colour[0], colour[1], colour[2]};
                if (image)
                {
                    const std::uint8_t i = image->At(s, t);
                    if (i == 0)
                        continue;
                    for (int k = 0; k < 3; ++k)
                        out[k] = (palette[i * 4 + k] * colour[k] + 127) / 255;
                }
                Put(x, y, out, alpha, blend);
            }
    }
    void Fill(int x1, int y1, int x2, int y2, int index, int alpha, int blend = 4)
    {
        const int c[3] = {palette[index * 4], palette[index * 4 + 1], palette[index * 4 + 2]};
        for (int y = std::max(0, std::min(y1, y2)); y < std::min(h, std::max(y1, y2)); ++y)
            for (int x = std::max(0, std::min(x1, x2)); x < std::min(w, std::max(x1, x2)); ++x)
                Put(x, y, c, alpha, blend);
    }

  private:
    static bool Inside(const RefVertex& a, const RefVertex& b, const RefVertex& c, double px, double py, double* s,
                       double* t)
    {
        const double area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        if (area == 0)
            return false;
        const double wa = ((b.x - px) * (c.y - py) - (b.y - py) * (c.x - px)) / area;
        const double wb = ((c.x - px) * (a.y - py) - (c.y - py) * (a.x - px)) / area;
        const double wc = 1 - wa - wb;
        if (wa < 0 || wb < 0 || wc < 0)
            return false;
        *s = wa * a.s + wb * b.s + wc * c.s;
        *t = wa * a.t + wb * b.t + wc * c.t;
        return true;
    }
};

// Pixels that differ by more than `tolerance` in any channel.
inline int RefCountDiffering(const std::vector<std::uint8_t>& got, const RefScreen& ref, int tolerance)
{
    int n = 0;
    for (std::size_t p = 0; p + 2 < got.size(); p += 3)
        for (int k = 0; k < 3; ++k)
            if (std::abs(got[p + k] - ref.rgb[p + k]) > tolerance)
            {
                ++n;
                break;
            }
    return n;
}
