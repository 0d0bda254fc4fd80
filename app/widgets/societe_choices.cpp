/*
 * Turns records into choices labelled like "Name (id:7)", skipping those without an id.
 */
#include "widgets/societe_choices.h"

QList<Choice> societeChoices(const std::vector<SocieteDto> &list)
{
    QList<Choice> choices;
    for (const SocieteDto &s : list)
        if (s.id) choices.append({*s.id, s.nom + QStringLiteral(" (id:%1)").arg(*s.id)});
    return choices;
}
