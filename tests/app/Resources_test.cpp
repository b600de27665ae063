// The program's resources: the icon file as its generator writes it and as
// the class library loads it, and the string table through CString.

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "platform/ui/Icon.h"
#include "platform/ui/ResourceModule.h"
#include "platform/ui/String.h"
#include "platform/ui/qt/IconQt.h"
#include "res/Resource.h"

namespace {

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(ResourcesTest, IconFileIsTheGeneratorsOutput) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fresh = dir.filePath(QStringLiteral("fresh.ico"));
    ASSERT_EQ(QProcess::execute(QStringLiteral(QUARNEL_MAKE_ICON), {fresh}), 0);
    const QByteArray committed = ReadFile(QStringLiteral(QUARNEL_ICON_FILE));
    ASSERT_FALSE(committed.isEmpty());
    EXPECT_EQ(ReadFile(fresh), committed);
}

TEST(ResourcesTest, IconHoldsA32And16PixelImageIn16Colours) {
    const std::span<const BYTE> ico = AfxFindIcon(IDR_MAINFRAME);
    ASSERT_GE(ico.size(), 6u + 2 * 16u);
    ASSERT_EQ(ico[4], 2);  // images in the group
    for (int i = 0; i < 2; ++i) {
        const BYTE* entry = ico.data() + 6 + 16 * i;
        EXPECT_EQ(entry[0], i == 0 ? 32 : 16);  // width
        EXPECT_EQ(entry[1], i == 0 ? 32 : 16);  // height
        EXPECT_EQ(entry[2], 16);                // colours
        EXPECT_EQ(entry[6], 4);                 // bits a pixel
    }
    const QList<QImage> images = uiqt::DecodeIco(ico);
    ASSERT_EQ(images.size(), 2);
    EXPECT_EQ(images[0].size(), QSize(32, 32));
    EXPECT_EQ(images[1].size(), QSize(16, 16));
    // Transparent round the page, opaque on it.
    EXPECT_EQ(qAlpha(images[0].pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(images[0].pixel(16, 16)), 255);

    HICON icon = AfxLoadIcon(IDR_MAINFRAME);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(AfxLoadIcon(IDR_MAINFRAME), icon);  // loaded once
    EXPECT_EQ(GetIconSize(icon, GetSystemMetrics(SM_CXSMICON)).cx, 16);
    EXPECT_EQ(AfxLoadIcon(IDR_MAINFRAME + 1), nullptr);
}

TEST(ResourcesTest, DamagedIconDataGivesNoImages) {
    const std::span<const BYTE> ico = AfxFindIcon(IDR_MAINFRAME);
    std::vector<BYTE> bytes(ico.begin(), ico.end());
    for (size_t cut : {size_t{5}, size_t{20}, size_t{60}, bytes.size() - 1}) {
        EXPECT_TRUE(uiqt::DecodeIco(std::span<const BYTE>(bytes.data(), cut)).isEmpty()) << cut;
    }
    bytes[6 + 12] = 0xFF;  // first image's offset far past the end
    EXPECT_TRUE(uiqt::DecodeIco(bytes).isEmpty());
}

TEST(ResourcesTest, StringsLoadByIdentifier) {
    CString text;
    EXPECT_TRUE(text.LoadString(IDS_ABOUTBOX));
    EXPECT_EQ(text, "關於 Quarnel(&A)...");
    EXPECT_FALSE(text.LoadString(IDS_ABOUTBOX + 1000));
    EXPECT_TRUE(text.IsEmpty());
}

}  // namespace
