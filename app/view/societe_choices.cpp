/*
 * Builds the text by which a company is shown, such as "Alpha (id:7)", and the choice entries
 * carrying it.
 */
#include "view/societe_choices.h"

QString societeLabel(const SocieteDto &societe)
{
    return societe.nom + QStringLiteral(" (id:") +
           (societe.id ? QString::number(*societe.id) : QStringLiteral("null")) + u')';
}

QList<Choice> societeChoices(const std::vector<SocieteDto> &list)
{
    QList<Choice> choices;
    for (const SocieteDto &s : list)
        if (s.id) choices.append({*s.id, societeLabel(s)});
    return choices;
}
