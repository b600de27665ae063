// Writes the program's icon. The picture is a logger's sheet: a page with a blue
// heading band, the ruled rows of a table and a red trace of values rising across it.
//
//   quarnel-make-icon OUTPUT.ico         the window's icon: a 32 x 32 and a 16 x 16 image
//   quarnel-make-icon --png SIZE OUT.png one square PNG image for the desktop's icon theme
//   quarnel-make-icon --svg OUT.svg      the scalable picture
//   quarnel-make-icon --bmp W H OUT.bmp  the installer's pictures: the icon on white, at the
//                                        top of a tall one (164 x 314, its welcome page), at
//                                        the right end of a wide one (150 x 57, its heading)
//
// Every size is drawn on its own pixel grid in the 16 standard colours, without
// smoothing, so that each stays crisp: 16 and 32 pixels are drawn by hand, the other
// sizes scale one of those two designs and round every edge to whole pixels.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The 16-colour palette in its usual order, as blue, green, red.
constexpr uint8_t kPalette[16][3] = {
    {0, 0, 0},     {0, 0, 128},     {0, 128, 0},     {0, 128, 128},   {128, 0, 0}, {128, 0, 128},
    {128, 128, 0}, {192, 192, 192}, {128, 128, 128}, {0, 0, 255},     {0, 255, 0}, {0, 255, 255},
    {255, 0, 0},   {255, 0, 255},   {255, 255, 0},   {255, 255, 255},
};
enum Colour : int {
    kBlack = 0,
    kNavy = 4,
    kSilver = 7,
    kGrey = 8,
    kRed = 9,
    kWhite = 15,
    kClear = -1,
};

struct Point {
    int x, y;
};
struct Rect {
    int left, top, right, bottom;  // inclusive pixel coordinates on the design's grid
};

// One design, on its own square grid of `grid` pixels.
struct Design {
    int grid;
    Rect shadow;
    Rect page;  // white, with a black frame on its edge
    Rect band;
    int ruleLeft, ruleRight, ruleFirst, ruleLast, ruleStep;
    bool column;  // a vertical rule left of the values
    int columnX, columnTop, columnBottom;
    Point trace[6];
    int tracePoints;
    int traceWidth;  // pixels at the design's own size
};

constexpr Design kLarge = {
    .grid = 32,
    .shadow = {5, 2, 28, 31},
    .page = {4, 1, 27, 30},
    .band = {6, 3, 25, 7},
    .ruleLeft = 6,
    .ruleRight = 25,
    .ruleFirst = 11,
    .ruleLast = 27,
    .ruleStep = 4,
    .column = true,
    .columnX = 12,
    .columnTop = 9,
    .columnBottom = 28,
    .trace = {{6, 25}, {10, 20}, {14, 22}, {18, 14}, {22, 16}, {25, 10}},
    .tracePoints = 6,
    .traceWidth = 2,
};

constexpr Design kSmall = {
    .grid = 16,
    .shadow = {3, 1, 14, 15},
    .page = {2, 0, 13, 14},
    .band = {3, 1, 12, 3},
    .ruleLeft = 3,
    .ruleRight = 12,
    .ruleFirst = 6,
    .ruleLast = 12,
    .ruleStep = 3,
    .column = false,
    .columnX = 0,
    .columnTop = 0,
    .columnBottom = 0,
    .trace = {{3, 12}, {6, 8}, {8, 10}, {12, 5}},
    .tracePoints = 4,
    .traceWidth = 1,
};

class Picture {
public:
    explicit Picture(int size) : m_size(size), m_pixels(size * size, kClear) {}

    int Size() const { return m_size; }
    int At(int x, int y) const { return m_pixels[y * m_size + x]; }

    void Set(int x, int y, int colour) {
        if (x >= 0 && y >= 0 && x < m_size && y < m_size) {
            m_pixels[y * m_size + x] = colour;
        }
    }
    void Fill(int left, int top, int right, int bottom, int colour) {
        for (int y = top; y <= bottom; ++y) {
            for (int x = left; x <= right; ++x) {
                Set(x, y, colour);
            }
        }
    }
    void Fill(const Rect& r, int colour) { Fill(r.left, r.top, r.right, r.bottom, colour); }
    void Frame(const Rect& r, int width, int colour) {
        Fill(r.left, r.top, r.right, r.top + width - 1, colour);
        Fill(r.left, r.bottom - width + 1, r.right, r.bottom, colour);
        Fill(r.left, r.top, r.left + width - 1, r.bottom, colour);
        Fill(r.right - width + 1, r.top, r.right, r.bottom, colour);
    }
    void Line(Point a, Point b, int colour) {
        const int dx = std::abs(b.x - a.x), sx = a.x < b.x ? 1 : -1;
        const int dy = -std::abs(b.y - a.y), sy = a.y < b.y ? 1 : -1;
        int err = dx + dy;
        for (;;) {
            Set(a.x, a.y, colour);
            if (a.x == b.x && a.y == b.y) {
                return;
            }
            const int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                a.x += sx;
            }
            if (e2 <= dx) {
                err += dx;
                a.y += sy;
            }
        }
    }
    // Every pixel whose centre lies within width / 2 of the segment: a thick line
    // with round ends, hard-edged.
    void ThickLine(double ax, double ay, double bx, double by, double width, int colour) {
        const double r = width / 2;
        const int x0 = static_cast<int>(std::floor(std::min(ax, bx) - r));
        const int x1 = static_cast<int>(std::ceil(std::max(ax, bx) + r));
        const int y0 = static_cast<int>(std::floor(std::min(ay, by) - r));
        const int y1 = static_cast<int>(std::ceil(std::max(ay, by) + r));
        const double lx = bx - ax, ly = by - ay, length2 = lx * lx + ly * ly;
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                const double px = x + 0.5, py = y + 0.5;
                double t = length2 > 0 ? ((px - ax) * lx + (py - ay) * ly) / length2 : 0;
                t = std::min(1.0, std::max(0.0, t));
                const double ex = ax + t * lx - px, ey = ay + t * ly - py;
                if (ex * ex + ey * ey <= r * r) {
                    Set(x, y, colour);
                }
            }
        }
    }

private:
    int m_size;
    std::vector<int> m_pixels;
};

// The design at its own size, pixel by pixel as drawn by hand: the trace is one
// Bresenham line, doubled one pixel lower where the design is two pixels wide.
Picture DrawNative(const Design& d) {
    Picture p(d.grid);
    p.Fill(d.shadow, kGrey);
    p.Fill(d.page, kWhite);
    p.Frame(d.page, 1, kBlack);
    p.Fill(d.band, kNavy);
    for (int y = d.ruleFirst; y <= d.ruleLast; y += d.ruleStep) {
        p.Fill(d.ruleLeft, y, d.ruleRight, y, kSilver);
    }
    if (d.column) {
        p.Fill(d.columnX, d.columnTop, d.columnX, d.columnBottom, kSilver);
    }
    for (int i = 0; i + 1 < d.tracePoints; ++i) {
        for (int w = 0; w < d.traceWidth; ++w) {
            p.Line({d.trace[i].x, d.trace[i].y + w}, {d.trace[i + 1].x, d.trace[i + 1].y + w},
                   kRed);
        }
    }
    return p;
}

// The design at another size: every edge of the grid moves to the nearest whole
// pixel, lines keep a width of at least one pixel.
Picture DrawScaled(const Design& d, int size) {
    const double s = static_cast<double>(size) / d.grid;
    const auto edge = [s](int v) { return static_cast<int>(std::lround(v * s)); };
    const auto scale = [&](const Rect& r) {
        return Rect{edge(r.left), edge(r.top), edge(r.right + 1) - 1, edge(r.bottom + 1) - 1};
    };
    const int line = std::max(1, size / 64);

    Picture p(size);
    p.Fill(scale(d.shadow), kGrey);
    p.Fill(scale(d.page), kWhite);
    p.Frame(scale(d.page), line, kBlack);
    p.Fill(scale(d.band), kNavy);
    const int left = edge(d.ruleLeft), right = edge(d.ruleRight + 1) - 1;
    for (int y = d.ruleFirst; y <= d.ruleLast; y += d.ruleStep) {
        const int top = edge(y);
        p.Fill(left, top, right, top + line - 1, kSilver);
    }
    if (d.column) {
        const int x = edge(d.columnX);
        p.Fill(x, edge(d.columnTop), x + line - 1, edge(d.columnBottom + 1) - 1, kSilver);
    }
    // The design's trace runs through pixel centres; its width is measured in the
    // design's pixels, the doubled line standing a half pixel lower.
    const double lower = (d.traceWidth - 1) / 2.0;
    const double width = std::max(1.0, std::round(d.traceWidth * s * 0.75));
    for (int i = 0; i + 1 < d.tracePoints; ++i) {
        p.ThickLine((d.trace[i].x + 0.5) * s, (d.trace[i].y + 0.5 + lower) * s,
                    (d.trace[i + 1].x + 0.5) * s, (d.trace[i + 1].y + 0.5 + lower) * s, width,
                    kRed);
    }
    return p;
}

Picture Draw(int size) {
    const Design& d = size < kLarge.grid ? kSmall : kLarge;
    return size == d.grid ? DrawNative(d) : DrawScaled(d, size);
}

void PutWord(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(v & 0xFF);
    out.push_back((v >> 8) & 0xFF);
}
void PutDword(std::vector<uint8_t>& out, uint32_t v) {
    PutWord(out, v & 0xFFFF);
    PutWord(out, v >> 16);
}
void PutBigEndian(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back((v >> shift) & 0xFF);
    }
}

// One image as the icon format stores it: a bitmap header whose height counts
// both bitmaps, the palette, the colour bitmap (4 bits a pixel) and the
// transparency mask (1 bit a pixel), each bottom-up with rows padded to 4 bytes.
std::vector<uint8_t> EncodeIcoImage(const Picture& p) {
    const int n = p.Size();
    const int colourRow = (n / 2 + 3) / 4 * 4;
    const int maskRow = (n / 8 + 3) / 4 * 4;
    std::vector<uint8_t> out;
    PutDword(out, 40);
    PutDword(out, n);
    PutDword(out, 2 * n);
    PutWord(out, 1);
    PutWord(out, 4);
    PutDword(out, 0);
    PutDword(out, (colourRow + maskRow) * n);
    PutDword(out, 0);
    PutDword(out, 0);
    PutDword(out, 16);
    PutDword(out, 0);
    for (const auto& c : kPalette) {
        out.insert(out.end(), {c[0], c[1], c[2], 0});
    }
    for (int y = n - 1; y >= 0; --y) {
        std::vector<uint8_t> row(colourRow, 0);
        for (int x = 0; x < n; ++x) {
            const int c = p.At(x, y) == kClear ? kBlack : p.At(x, y);
            row[x / 2] |= x % 2 == 0 ? c << 4 : c;
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    for (int y = n - 1; y >= 0; --y) {
        std::vector<uint8_t> row(maskRow, 0);
        for (int x = 0; x < n; ++x) {
            if (p.At(x, y) == kClear) {
                row[x / 8] |= 0x80 >> (x % 8);
            }
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

std::vector<uint8_t> EncodeIco() {
    const Picture pictures[] = {Draw(32), Draw(16)};
    std::vector<std::vector<uint8_t>> images;
    for (const Picture& p : pictures) {
        images.push_back(EncodeIcoImage(p));
    }

    std::vector<uint8_t> file;
    PutWord(file, 0);
    PutWord(file, 1);  // icon
    PutWord(file, static_cast<uint32_t>(images.size()));
    uint32_t offset = 6 + 16 * static_cast<uint32_t>(images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        file.push_back(static_cast<uint8_t>(pictures[i].Size()));
        file.push_back(static_cast<uint8_t>(pictures[i].Size()));
        file.push_back(16);  // colours
        file.push_back(0);
        PutWord(file, 1);  // planes
        PutWord(file, 4);  // bits a pixel
        PutDword(file, static_cast<uint32_t>(images[i].size()));
        PutDword(file, offset);
        offset += static_cast<uint32_t>(images[i].size());
    }
    for (const auto& image : images) {
        file.insert(file.end(), image.begin(), image.end());
    }
    return file;
}

uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0) {
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) {
            crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
        }
    }
    return ~crc;
}

void PutChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    PutBigEndian(out, static_cast<uint32_t>(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    PutBigEndian(out, Crc32(out.data() + start, out.size() - start));
}

// A zlib stream of stored (uncompressed) blocks: the bytes do not depend on any
// compressor's version, so the committed images stay equal to fresh ones.
std::vector<uint8_t> StoredZlib(const std::vector<uint8_t>& raw) {
    std::vector<uint8_t> out = {0x78, 0x01};
    size_t pos = 0;
    do {
        const size_t n = std::min<size_t>(raw.size() - pos, 65535);
        out.push_back(pos + n == raw.size() ? 1 : 0);
        PutWord(out, static_cast<uint32_t>(n));
        PutWord(out, static_cast<uint32_t>(~n & 0xFFFF));
        out.insert(out.end(), raw.begin() + pos, raw.begin() + pos + n);
        pos += n;
    } while (pos < raw.size());
    uint32_t a = 1, b = 0;
    for (const uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    PutBigEndian(out, (b << 16) | a);
    return out;
}

// A PNG with a palette of the colours the picture uses, the transparent one first,
// at 4 bits a pixel.
std::vector<uint8_t> EncodePng(const Picture& p) {
    const int n = p.Size();
    int index[16];
    std::vector<int> used;
    for (int c = 0; c < 16; ++c) {
        index[c] = -1;
    }
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            const int c = p.At(x, y);
            if (c != kClear && index[c] < 0) {
                index[c] = 0;
            }
        }
    }
    used.push_back(kClear);
    for (int c = 0; c < 16; ++c) {
        if (index[c] == 0) {
            index[c] = static_cast<int>(used.size());
            used.push_back(c);
        }
    }

    std::vector<uint8_t> header;
    PutBigEndian(header, n);
    PutBigEndian(header, n);
    header.insert(header.end(), {4, 3, 0, 0, 0});  // 4 bits, palette, no interlace
    std::vector<uint8_t> palette, alpha;
    for (const int c : used) {
        const uint8_t* bgr = kPalette[c == kClear ? kWhite : c];
        palette.insert(palette.end(), {bgr[2], bgr[1], bgr[0]});
        alpha.push_back(c == kClear ? 0 : 255);
    }
    std::vector<uint8_t> raw;
    for (int y = 0; y < n; ++y) {
        raw.push_back(0);  // no filter
        std::vector<uint8_t> row((n + 1) / 2, 0);
        for (int x = 0; x < n; ++x) {
            const int c = p.At(x, y);
            const int i = c == kClear ? 0 : index[c];
            row[x / 2] |= x % 2 == 0 ? i << 4 : i;
        }
        raw.insert(raw.end(), row.begin(), row.end());
    }

    std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    PutChunk(file, "IHDR", header);
    PutChunk(file, "PLTE", palette);
    PutChunk(file, "tRNS", alpha);
    PutChunk(file, "IDAT", StoredZlib(raw));
    PutChunk(file, "IEND", {});
    return file;
}

std::string Hex(int colour) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", kPalette[colour][2], kPalette[colour][1],
                  kPalette[colour][0]);
    return text;
}

// The large design as vector shapes on its 32-unit grid, drawn as the scaled
// images draw it: a pixel (x, y) is the unit square from (x, y) to (x + 1, y + 1),
// frame and rules are half a unit wide, the trace three quarters of its width.
std::vector<uint8_t> EncodeSvg() {
    const Design& d = kLarge;
    constexpr double kLine = 0.5;
    std::string svg;
    const auto rect = [&svg](double x, double y, double w, double h, int colour) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "  <rect x=\"%g\" y=\"%g\" width=\"%g\" height=\"%g\" fill=\"%s\"/>\n", x, y,
                      w, h, Hex(colour).c_str());
        svg += text;
    };
    const auto fill = [&rect](const Rect& r, int colour) {
        rect(r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1, colour);
    };
    svg +=
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"32\" "
        "viewBox=\"0 0 32 32\">\n";
    fill(d.shadow, kGrey);
    fill(d.page, kBlack);
    rect(d.page.left + kLine, d.page.top + kLine, d.page.right - d.page.left + 1 - 2 * kLine,
         d.page.bottom - d.page.top + 1 - 2 * kLine, kWhite);
    fill(d.band, kNavy);
    for (int y = d.ruleFirst; y <= d.ruleLast; y += d.ruleStep) {
        rect(d.ruleLeft, y, d.ruleRight - d.ruleLeft + 1, kLine, kSilver);
    }
    if (d.column) {
        rect(d.columnX, d.columnTop, kLine, d.columnBottom - d.columnTop + 1, kSilver);
    }
    char stroke[120];
    std::snprintf(stroke, sizeof stroke,
                  "  <polyline fill=\"none\" stroke=\"%s\" stroke-width=\"%g\" "
                  "stroke-linejoin=\"round\" stroke-linecap=\"round\" points=\"",
                  Hex(kRed).c_str(), d.traceWidth * 0.75);
    svg += stroke;
    const double lower = (d.traceWidth - 1) / 2.0;
    for (int i = 0; i < d.tracePoints; ++i) {
        char point[40];
        std::snprintf(point, sizeof point, "%s%g,%g", i ? " " : "", d.trace[i].x + 0.5,
                      d.trace[i].y + 0.5 + lower);
        svg += point;
    }
    svg += "\"/>\n</svg>\n";
    return {svg.begin(), svg.end()};
}

// A 24-bit BMP, as the installer's wizard reads it: the icon at the largest size of the
// 16-pixel steps that leaves a margin, the rest white.
std::vector<uint8_t> EncodeBmp(int width, int height) {
    constexpr int kMargin = 18;
    const bool bBanner = width > 2 * height;
    const int room = std::min(width, height) - (bBanner ? 8 : 2 * kMargin);
    const int size = std::clamp(room / 16 * 16, 16, 128);
    const Picture icon = Draw(size);
    const int left = bBanner ? width - size - (height - size) / 2 : (width - size) / 2;
    const int top = bBanner ? (height - size) / 2 : kMargin * 2;
    const int rowBytes = (width * 3 + 3) / 4 * 4;
    const uint32_t pixelBytes = static_cast<uint32_t>(rowBytes * height);

    std::vector<uint8_t> file = {'B', 'M'};
    PutDword(file, 14 + 40 + pixelBytes);
    PutDword(file, 0);
    PutDword(file, 14 + 40);
    PutDword(file, 40);
    PutDword(file, static_cast<uint32_t>(width));
    PutDword(file, static_cast<uint32_t>(height));  // bottom row first
    PutWord(file, 1);
    PutWord(file, 24);
    PutDword(file, 0);  // no compression
    PutDword(file, pixelBytes);
    PutDword(file, 2835);  // 72 dots an inch
    PutDword(file, 2835);
    PutDword(file, 0);
    PutDword(file, 0);
    for (int y = height - 1; y >= 0; --y) {
        std::vector<uint8_t> row(static_cast<size_t>(rowBytes), 0);
        for (int x = 0; x < width; ++x) {
            int c = kWhite;
            if (x >= left && x < left + size && y >= top && y < top + size) {
                const int at = icon.At(x - left, y - top);
                c = at == kClear ? kWhite : at;
            }
            std::memcpy(&row[static_cast<size_t>(x) * 3], kPalette[c], 3);
        }
        file.insert(file.end(), row.begin(), row.end());
    }
    return file;
}

bool WriteFile(const char* path, const std::vector<uint8_t>& bytes) {
    FILE* out = std::fopen(path, "wb");
    if (out == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() ||
        std::fclose(out) != 0) {
        std::perror(path);
        return false;
    }
    return true;
}

int Usage(const char* program) {
    std::fprintf(stderr,
                 "usage: %s OUTPUT.ico\n"
                 "       %s --png SIZE OUTPUT.png   (SIZE 8 to 1024)\n"
                 "       %s --svg OUTPUT.svg\n"
                 "       %s --bmp WIDTH HEIGHT OUTPUT.bmp   (each 32 to 1024)\n",
                 program, program, program, program);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<uint8_t> bytes;
    const char* path = nullptr;
    if (argc == 2 && argv[1][0] != '-') {
        bytes = EncodeIco();
        path = argv[1];
    } else if (argc == 4 && std::strcmp(argv[1], "--png") == 0) {
        char* end = nullptr;
        const long size = std::strtol(argv[2], &end, 10);
        if (*end != '\0' || size < 8 || size > 1024) {
            return Usage(argv[0]);
        }
        bytes = EncodePng(Draw(static_cast<int>(size)));
        path = argv[3];
    } else if (argc == 5 && std::strcmp(argv[1], "--bmp") == 0) {
        char* endWidth = nullptr;
        char* endHeight = nullptr;
        const long width = std::strtol(argv[2], &endWidth, 10);
        const long height = std::strtol(argv[3], &endHeight, 10);
        if (*endWidth != '\0' || *endHeight != '\0' || width < 32 || width > 1024 || height < 32 ||
            height > 1024) {
            return Usage(argv[0]);
        }
        bytes = EncodeBmp(static_cast<int>(width), static_cast<int>(height));
        path = argv[4];
    } else if (argc == 3 && std::strcmp(argv[1], "--svg") == 0) {
        bytes = EncodeSvg();
        path = argv[2];
    } else {
        return Usage(argv[0]);
    }
    return WriteFile(path, bytes) ? 0 : 1;
}
