// The fonts of dialog templates on this system. The Taiwanese Ming faces the
// templates name are not installed on Linux and fontconfig has no alias for
// them, so they resolve to AR PL UMing TW and then to any other face that
// holds Traditional Chinese.
#pragma once

#include <QFont>
#include <QSize>
#include <QStringList>

namespace uiqt {

// The families to try for `face`, in order: the face itself, then the Ming
// stand-ins, then every installed face that writes Traditional Chinese.
QStringList FontFamiliesFor(const QString& face);

// The font of a template: face, size in points, weight (0: normal), italic.
QFont TemplateFont(const QString& face, int pointSize, int weight = 0, bool italic = false);

// The dialog base units of a font: the average width of its Latin letters
// and its height, in pixels. One horizontal dialog unit is a quarter of the
// first, one vertical unit an eighth of the second.
QSize DialogBaseUnits(const QFont& font);

}  // namespace uiqt
