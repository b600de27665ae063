// Writes the program's icon: one .ico file holding a 32 x 32 and a 16 x 16
// image in the 16 standard colours. The picture is a logger's sheet: a page
// with a blue heading band, the ruled rows of a table and a red trace of
// values rising across it.
//
// usage: quarnel-make-icon OUTPUT.ico

#include <cstdint>
#include <cstdio>
#include <cstdlib>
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
    void Frame(int left, int top, int right, int bottom, int colour) {
        Fill(left, top, right, top, colour);
        Fill(left, bottom, right, bottom, colour);
        Fill(left, top, left, bottom, colour);
        Fill(right, top, right, bottom, colour);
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

private:
    int m_size;
    std::vector<int> m_pixels;
};

Picture DrawLarge() {
    Picture p(32);
    p.Fill(5, 2, 28, 31, kGrey);  // shadow
    p.Fill(4, 1, 27, 30, kWhite);
    p.Frame(4, 1, 27, 30, kBlack);
    p.Fill(6, 3, 25, 7, kNavy);
    for (int y = 11; y <= 27; y += 4) {
        p.Fill(6, y, 25, y, kSilver);
    }
    p.Fill(12, 9, 12, 28, kSilver);
    const Point trace[] = {{6, 25}, {10, 20}, {14, 22}, {18, 14}, {22, 16}, {25, 10}};
    for (size_t i = 0; i + 1 < std::size(trace); ++i) {
        p.Line(trace[i], trace[i + 1], kRed);
        p.Line({trace[i].x, trace[i].y + 1}, {trace[i + 1].x, trace[i + 1].y + 1}, kRed);
    }
    return p;
}

Picture DrawSmall() {
    Picture p(16);
    p.Fill(3, 1, 14, 15, kGrey);
    p.Fill(2, 0, 13, 14, kWhite);
    p.Frame(2, 0, 13, 14, kBlack);
    p.Fill(3, 1, 12, 3, kNavy);
    for (int y = 6; y <= 12; y += 3) {
        p.Fill(3, y, 12, y, kSilver);
    }
    const Point trace[] = {{3, 12}, {6, 8}, {8, 10}, {12, 5}};
    for (size_t i = 0; i + 1 < std::size(trace); ++i) {
        p.Line(trace[i], trace[i + 1], kRed);
    }
    return p;
}

void PutWord(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(v & 0xFF);
    out.push_back((v >> 8) & 0xFF);
}
void PutDword(std::vector<uint8_t>& out, uint32_t v) {
    PutWord(out, v & 0xFFFF);
    PutWord(out, v >> 16);
}

// One image as the icon format stores it: a bitmap header whose height counts
// both bitmaps, the palette, the colour bitmap (4 bits a pixel) and the
// transparency mask (1 bit a pixel), each bottom-up with rows padded to 4 bytes.
std::vector<uint8_t> EncodeImage(const Picture& p) {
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

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.ico\n", argv[0]);
        return 2;
    }
    const Picture pictures[] = {DrawLarge(), DrawSmall()};
    std::vector<std::vector<uint8_t>> images;
    for (const Picture& p : pictures) {
        images.push_back(EncodeImage(p));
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

    FILE* out = std::fopen(argv[1], "wb");
    if (out == nullptr || std::fwrite(file.data(), 1, file.size(), out) != file.size() ||
        std::fclose(out) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
