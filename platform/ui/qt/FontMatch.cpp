/*
 * Builds the font of a dialog template from an ordered list of fallback families, and measures a
 * font in the pixel units that dialog layouts scale by.
 */
#include "platform/ui/qt/FontMatch.h"

#include <QFontDatabase>
#include <QFontMetrics>

namespace uiqt {

QStringList FontFamiliesFor(const QString& face) {
    QStringList families;
    if (!face.isEmpty()) {
        families << face;
    }
    families << QStringLiteral("AR PL UMing TW") << QStringLiteral("AR PL UMing HK")
             << QStringLiteral("AR PL New Sung");
    for (const QString& family : QFontDatabase::families(QFontDatabase::TraditionalChinese)) {
        // A family already listed keeps its earlier, higher place.
        if (!families.contains(family)) {
            families << family;
        }
    }
    return families;
}

QFont TemplateFont(const QString& face, int pointSize, int weight, bool italic) {
    QFont font;
    font.setFamilies(FontFamiliesFor(face));
    // QFont rejects point sizes of zero or less, so those become 9.
    font.setPointSize(pointSize > 0 ? pointSize : 9);
    // Template weights run 0 to 1000 like the platform's; 0 means normal.
    font.setWeight(weight > 0 ? static_cast<QFont::Weight>(std::clamp(weight, 1, 1000))
                              : QFont::Normal);
    font.setItalic(italic);
    return font;
}

QSize DialogBaseUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    // The string holds 52 letters, so dividing by 26 gives twice the average; adding 1 and halving
    // rounds it. An advance of 390 gives 15, then 16 / 2 = 8.
    const int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return QSize((letters / 26 + 1) / 2, metrics.height());
}

}  // namespace uiqt
