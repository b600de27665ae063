/*
 * Turns icon resources into images and draws them. AfxLoadIcon finds the resource, has DecodeIco
 * split it into images and keeps the result in a map by resource number, so that a handle is a
 * pointer to an entry of that map. The drawing and measuring functions go through IconImage, which
 * picks the image nearest to a wanted width. A null handle is accepted throughout and ends as an
 * empty icon, a null image or a zero size.
 */
#include "platform/ui/qt/IconQt.h"

#include <QPixmap>
#include <cstdlib>
#include <map>
#include <memory>

#include "platform/ui/DrawSurface.h"
#include "platform/ui/ResourceModule.h"
#include "platform/ui/qt/WidgetHandles.h"

// What a handle points to: the decoded images for drawing by pixel, and the same pictures as a
// QIcon for Qt widgets.
struct HICON__ {
    QList<QImage> images;
    QIcon icon;
};

namespace uiqt {
namespace {

// Little-endian: the bytes 34 12 give 0x1234. The caller must have checked that both bytes lie
// within the span.
uint32_t Read16(std::span<const BYTE> d, size_t at) {
    return d[at] | (d[at + 1] << 8);
}
uint32_t Read32(std::span<const BYTE> d, size_t at) {
    return Read16(d, at) | (Read16(d, at + 2) << 16);
}

// A bitmap entry: header, palette, colour rows, then the 1-bit mask rows, both
// bottom-up and padded to 4 bytes. Gives a null image for anything malformed.
QImage DecodeBitmap(std::span<const BYTE> d) {
    // Every fixed header field read below lies within these 40 bytes.
    if (d.size() < 40 || Read32(d, 0) < 40) {
        return {};
    }
    const int width = static_cast<int32_t>(Read32(d, 4));
    // The stored height counts the colour rows and the mask rows together, so 64 means a picture
    // 32 high.
    const int height = static_cast<int32_t>(Read32(d, 8)) / 2;
    const int bits = static_cast<int>(Read16(d, 14));
    if (width <= 0 || height <= 0 || width > 256 || height > 256 || Read32(d, 16) != 0 ||
        (bits != 1 && bits != 4 && bits != 8 && bits != 32)) {
        return {};
    }
    // A colour count of 0 stands for the full palette, 16 colours at 4 bits. Pictures of 32 bits
    // have none.
    const size_t paletteSize = bits <= 8 ? (Read32(d, 32) != 0 ? Read32(d, 32) : 1u << bits) : 0;
    const size_t paletteAt = Read32(d, 0);
    const size_t colourAt = paletteAt + 4 * paletteSize;
    // Rounds a row up to whole 4-byte units: 20 pixels at 4 bits are 80 bits, (80 + 31) / 32 = 3
    // units, 12 bytes. The mask row for the same width takes 4.
    const size_t colourRow = (static_cast<size_t>(width) * bits + 31) / 32 * 4;
    const size_t maskRow = (static_cast<size_t>(width) + 31) / 32 * 4;
    const size_t maskAt = colourAt + colourRow * height;
    // Checked before the first pixel is read, since the loops below index the data without further
    // tests. The mask rows must be present at 32 bits too.
    if (paletteSize > 256 || maskAt + maskRow * height > d.size()) {
        return {};
    }

    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        const size_t row = colourAt + colourRow * (height - 1 - y);
        const size_t mask = maskAt + maskRow * (height - 1 - y);
        for (int x = 0; x < width; ++x) {
            QRgb rgb;
            if (bits == 32) {
                const size_t p = row + 4 * x;
                rgb = qRgba(d[p + 2], d[p + 1], d[p], d[p + 3]);
            } else {
                const size_t bitAt = static_cast<size_t>(x) * bits;
                // The leftmost pixel sits in the highest bits. At 4 bits, x = 3 starts at bit 12:
                // byte 1, shifted by 8 - 4 - 4 = 0, the low half.
                const int index =
                    (d[row + bitAt / 8] >> (8 - bits - bitAt % 8)) & ((1 << bits) - 1);
                // A palette may be shorter than its bit depth allows, so an index can point past
                // its end.
                if (static_cast<size_t>(index) >= paletteSize) {
                    return {};
                }
                const size_t p = paletteAt + 4 * index;
                rgb = qRgb(d[p + 2], d[p + 1], d[p]);
            }
            // A set mask bit makes the pixel transparent. Pictures of 32 bits carry their own
            // alpha and ignore it.
            const bool clear = (d[mask + x / 8] & (0x80 >> (x % 8))) != 0;
            image.setPixel(x, y, clear && bits != 32 ? qRgba(0, 0, 0, 0) : rgb);
        }
    }
    return image;
}

// The map owns the icons. Each sits in its own allocation, so handles given out earlier stay valid
// when others are added.
std::map<UINT, std::unique_ptr<HICON__>>& LoadedIcons() {
    static std::map<UINT, std::unique_ptr<HICON__>> icons;
    return icons;
}

}  // namespace

// All or nothing: one bad entry makes the whole result empty, so a caller has only to test for an
// empty list.
QList<QImage> DecodeIco(std::span<const BYTE> d) {
    QList<QImage> images;
    if (d.size() < 6 || Read16(d, 0) != 0 || Read16(d, 2) != 1) {
        return images;
    }
    const size_t count = Read16(d, 4);
    for (size_t i = 0; i < count; ++i) {
        const size_t entry = 6 + 16 * i;
        if (entry + 16 > d.size()) {
            return {};
        }
        const size_t size = Read32(d, entry + 8);
        const size_t offset = Read32(d, entry + 12);
        // The offset is tested first so that the subtraction can't wrap, and no sum of two file
        // values is needed. In 1000 bytes, offset 900 leaves room for a size up to 100.
        if (offset > d.size() || size > d.size() - offset) {
            return {};
        }
        const std::span<const BYTE> data = d.subspan(offset, size);
        QImage image;
        if (size >= 8 && data[0] == 0x89 && data[1] == 'P') {
            image = QImage::fromData(data.data(), static_cast<int>(size), "PNG");
        } else {
            image = DecodeBitmap(data);
        }
        if (image.isNull()) {
            return {};
        }
        images << image;
    }
    return images;
}

QIcon ToQIcon(HICON hIcon) {
    return hIcon != nullptr ? hIcon->icon : QIcon();
}

QImage IconImage(HICON hIcon, int size) {
    if (hIcon == nullptr || hIcon->images.isEmpty()) {
        return {};
    }
    const QImage* best = &hIcon->images.front();
    for (const QImage& image : hIcon->images) {
        // Only a strictly closer width replaces the choice, so on a tie the earlier image wins:
        // for 32, with 16 listed before 48, it is 16.
        if (std::abs(image.width() - size) < std::abs(best->width() - size)) {
            best = &image;
        }
    }
    return *best;
}

}  // namespace uiqt

int GetSystemMetrics(int nIndex) {
    switch (nIndex) {
        case SM_CXICON:
        case SM_CYICON:
            return 32;
        case SM_CXSMICON:
        case SM_CYSMICON:
            return 16;
        default:
            return 0;
    }
}

HICON AfxLoadIcon(UINT nIDResource) {
    auto& loaded = uiqt::LoadedIcons();
    if (auto it = loaded.find(nIDResource); it != loaded.end()) {
        return it->second.get();
    }
    QList<QImage> images = uiqt::DecodeIco(AfxFindIcon(nIDResource));
    // A failure is not stored, so the next call for the same number looks it up again.
    if (images.isEmpty()) {
        return nullptr;
    }
    auto icon = std::make_unique<HICON__>();
    for (const QImage& image : images) {
        icon->icon.addPixmap(QPixmap::fromImage(image));
    }
    icon->images = std::move(images);
    // The pointer must be taken before the move below, which leaves `icon` null.
    HICON handle = icon.get();
    loaded.emplace(nIDResource, std::move(icon));
    return handle;
}

SIZE GetIconSize(HICON hIcon, int size) {
    const QImage image = uiqt::IconImage(hIcon, size);
    return SIZE{image.width(), image.height()};
}

// Draws the image at its own size, without scaling, with (x, y) as its top left corner. Pixels of
// zero alpha are skipped, which leaves the background there.
BOOL DrawIcon(HDC hDC, int x, int y, HICON hIcon) {
    DrawSurface* surface = DrawSurface::FromHdc(hDC);
    const QImage image = uiqt::IconImage(hIcon, GetSystemMetrics(SM_CXICON));
    if (surface == nullptr || image.isNull()) {
        return FALSE;
    }
    // Pixel by pixel through the surface, so that any device context (a
    // painter or a recording) receives the picture; it is drawn only while
    // the window is minimised, and is 32 x 32.
    for (int row = 0; row < image.height(); ++row) {
        for (int col = 0; col < image.width(); ++col) {
            const QRgb pixel = image.pixel(col, row);
            if (qAlpha(pixel) != 0) {
                surface->FillRect(RECT{x + col, y + row, x + col + 1, y + row + 1},
                                  RGB(qRed(pixel), qGreen(pixel), qBlue(pixel)));
            }
        }
    }
    return TRUE;
}

namespace uiqt {

// A resource that can't be loaded passes through as a null handle and gives a null image.
QImage ResourceIcon(UINT nOrdinal) {
    return IconImage(AfxLoadIcon(nOrdinal), GetSystemMetrics(SM_CXICON));
}

}  // namespace uiqt
