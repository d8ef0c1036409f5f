// The fonts views and dialogs ask for by the family names their layouts were made
// with. Each name maps to an installed family with the same metrics (the setup script
// installs them), asked for by its own name, so a text measures the same whatever
// other fonts the machine has.
#pragma once

#include <QFont>
#include <QString>

inline QString InstalledFamily(const QString& family) {
  if (family == QLatin1String("Arial") || family == QLatin1String("MS Sans Serif"))
    return QStringLiteral("Liberation Sans");
  if (family == QLatin1String("Courier New")) return QStringLiteral("Liberation Mono");
  return family;
}

// `pointSize` in points; the other sizes stay the font's defaults.
inline QFont NamedFont(const QString& family, int pointSize) {
  QFont font(InstalledFamily(family), pointSize);
  font.setStyleHint(family == QLatin1String("Courier New") ? QFont::TypeWriter : QFont::SansSerif);
  return font;
}

// A font of `pixels` height and `weight`, as the views' own drawing asks for it.
inline QFont NamedPixelFont(const QString& family, int pixels, QFont::Weight weight) {
  QFont font = NamedFont(family, 8);
  font.setPixelSize(pixels);
  font.setWeight(weight);
  return font;
}
