/*
 * Chooses a colour for a label by looking for keywords in it. The three public functions differ
 * only in their tables and fallback colours; pick() does the search for all of them.
 */
#include "view/menu_accents.h"

#include <initializer_list>
#include <utility>

namespace {

using Rule = std::pair<std::initializer_list<const char *>, QRgb>;

// Rules are tried in order and the first match wins: "Cours & planning" takes the colour of
// "cours" although "planning" is in the next rule.
QColor pick(const QString &label, std::initializer_list<Rule> rules, QRgb otherwise)
{
    // Only letters change case; "sociétés" keeps its accent and so does not contain "societ".
    const QString lower = label.toLower();
    for (const auto &[keywords, colour] : rules)
        for (const char *k : keywords)
            if (lower.contains(QLatin1String(k))) return QColor::fromRgba(colour);
    return QColor::fromRgba(otherwise);
}

} // namespace

QColor accents::forTile(const QString &label)
{
    return pick(label,
                {{{"gestion", "cours"}, 0xFF017B8C},
                 {{"planning", "entrainement"}, 0xFFC23619},
                 {{"finance", "compte"}, 0xFF9A8700},
                 {{"admin", "parametre"}, 0xFFBD9D95}},
                0xFF00A0AE);
}

QColor accents::forStatistic(const QString &label)
{
    return pick(label,
                {{{"membre", "facture"}, 0xFF14CDE2},
                 {{"coach", "decompte"}, 0xFFFF7D5A},
                 {{"societ", "restant"}, 0xFFC9AB00},
                 {{"cours", "session"}, 0xFFD71F2A}},
                0xFF1F5FEA);
}

// Keywords also match inside words: "Parcours exercices" contains "cours", so it gets 0xFF017B8C
// before "exercice" is tried.
QColor accents::forSubMenu(const QString &label)
{
    return pick(label,
                {{{"gestion", "cours"}, 0xFF017B8C},
                 {{"planning", "entrainement", "exercice"}, 0xFFC23619},
                 {{"finance", "facture", "decompte"}, 0xFF9A8700},
                 {{"admin", "parametre"}, 0xFFBD9D95}},
                0xFF00A0AE);
}
