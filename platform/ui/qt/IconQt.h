// The Qt side of icons: the images behind an HICON.
#pragma once

#include <QIcon>
#include <QImage>
#include <span>

#include "platform/ui/Icon.h"

namespace uiqt {

// Every image of an .ico file (palette and true-colour bitmaps, PNG entries);
// empty when the data is not an icon file.
QList<QImage> DecodeIco(std::span<const BYTE> data);

QIcon ToQIcon(HICON hIcon);
// The image nearest in size to `size`; null for a null handle.
QImage IconImage(HICON hIcon, int size);

}  // namespace uiqt
