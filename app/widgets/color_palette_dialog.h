#pragma once

#include <QColor>
#include <QCoro/QCoroTask>
#include <QList>
#include <optional>

// The twenty fixed colours of the palette, in their order: red, pink, purple,
// deep purple, indigo, blue, light blue, cyan, teal, green, light green, lime,
// yellow, amber, orange, deep orange, brown, grey, blue grey, black.
const QList<QColor> &paletteColors();

// A palette of the fixed colours as blocks; the one matching `initial` starts
// highlighted (blue when there is none). Answers the highlighted colour on the
// confirm button, nothing on "Annuler". Named "colorPalette", with
// "colorPalette.swatch<i>", "colorPalette.ok" and "colorPalette.cancel".
QCoro::Task<std::optional<QColor>> pickPaletteColor(QWidget *parent, std::optional<QColor> initial,
                                                    QString title = QStringLiteral("Choisir une couleur"),
                                                    QString confirmLabel = QStringLiteral("Sélectionner"));
