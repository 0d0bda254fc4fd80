#include "view/home_menus.h"

#include "view/cours/typecours_list_screen.h"
#include "view/home_flows.h"
#include "view/people/coachs_list_screen.h"
#include "view/people/members_screen.h"
#include "view/people/users_list_screen.h"
#include "view/societes/societe_form_screen.h"
#include "view/societes/societes_list_screen.h"
#include "view/screens.h"
#include "view/super_sub_menu_screen.h"
#include "widgets/navigation_stack.h"

namespace {

// Entries whose screen is not part of this build yet stay visible but disabled.
MenuEntry soon(const char *label, const char *icon) { return {QString::fromUtf8(label), QLatin1String(icon), {}}; }

// An entry that pushes a new screen made by `make` over the sub-menu.
template <typename Make> MenuEntry opens(const char *label, const char *icon, Make make)
{
    return {QString::fromUtf8(label), QLatin1String(icon), [make](Screen *from) {
                if (from->navigator()) from->navigator()->push(make());
            }};
}

// "Ma societe": the form of the administrator's own company, chosen among his.
MenuEntry ownSocieteEntry()
{
    return {QStringLiteral("Ma societe"), QStringLiteral("business"), [](Screen *from) {
                from->run(openOwnSociete(from, [](const SocieteDto &societe) { return new SocieteFormScreen(societe); }));
            }};
}

MenuEntry settingsEntry()
{
    return opens("Paramètres & Mises à jour", "settings", [] { return createSettingsScreen(); });
}

ModuleMenu centre(bool withCoachs)
{
    ModuleMenu m{QStringLiteral("Gestion du centre"), QStringLiteral("Membres, coachs et salles"), QStringLiteral("groups"), {}};
    m.entries.push_back(opens("Membres", "groups", [] { return new MembersScreen(); }));
    if (withCoachs) m.entries.push_back(opens("Coachs", "sports", [] { return new CoachsListScreen(); }));
    m.entries.push_back(soon("Salles", "room"));
    return m;
}

ModuleMenu planning(bool withTypes)
{
    ModuleMenu m{QStringLiteral("Cours & planning"), QStringLiteral("Cours, calendrier et types de cours"), QStringLiteral("event"), {}};
    m.entries.push_back(soon("Cours", "event"));
    m.entries.push_back(soon("Calendrier", "calendar"));
    if (withTypes) m.entries.push_back(opens("Types de cours", "category", [] { return new TypeCoursListScreen(); }));
    return m;
}

ModuleMenu training()
{
    return {QStringLiteral("Entrainement & exercices"),
            QStringLiteral("Exercices, plans et parcours"),
            QStringLiteral("fitness"),
            {soon("Exercices", "fitness"), soon("Plans d'entrainement", "assignment"), soon("Parcours exercices", "route"),
             soon("Assigner parcours", "assignment")}};
}

ModuleMenu finances()
{
    return {QStringLiteral("Abonnements & finances"),
            QStringLiteral("Abonnements, tarifs et factures"),
            QStringLiteral("euro"),
            {soon("Abonnements", "membership"), soon("Tarifs", "euro"), soon("Factures", "receipt")}};
}

} // namespace

std::vector<ModuleMenu> modulesForRole(const QString &role)
{
    if (role == QLatin1String("SuperAdmin"))
        return {centre(true), planning(true), training(), finances(),
                {QStringLiteral("Administration"),
                 QStringLiteral("Sociétés, utilisateurs, journal et paramètres"),
                 QStringLiteral("business"),
                 {opens("Sociétés", "business", [] { return new SocietesListScreen(); }), opens("Utilisateurs", "groups", [] { return new UsersListScreen(); }), soon("Journal d’activité", "history"),
                  settingsEntry()}}};
    if (role == QLatin1String("Admin"))
        return {centre(true), planning(true), training(), finances(),
                {QStringLiteral("Parametres"),
                 QStringLiteral("Votre société et l'application"),
                 QStringLiteral("settings"),
                 {ownSocieteEntry(), settingsEntry()}}};
    if (role == QLatin1String("Coach"))
        return {centre(false), planning(false), training(),
                {QStringLiteral("Finances"), QStringLiteral("Factures"), QStringLiteral("receipt"), {soon("Factures", "receipt")}}};
    if (role == QLatin1String("Client"))
        return {{QStringLiteral("Mes cours"),
                 QStringLiteral("Cours disponibles et calendrier"),
                 QStringLiteral("event"),
                 {soon("Cours disponibles", "event"), soon("Mon calendrier", "calendar")}},
                {QStringLiteral("Mes entrainements"),
                 QStringLiteral("Exercices et parcours"),
                 QStringLiteral("fitness"),
                 {soon("Exercices", "fitness"), soon("Mes parcours", "route")}},
                {QStringLiteral("Mon compte"),
                 QStringLiteral("Factures et décomptes"),
                 QStringLiteral("person"),
                 {soon("Mes factures", "receipt"), soon("Mes decomptes", "history")}}};
    return {};
}

void openModule(Screen *from, const ModuleMenu &module)
{
    if (from->navigator()) from->navigator()->push(new SuperSubMenuScreen(module.title, module.icon, module.entries));
}
