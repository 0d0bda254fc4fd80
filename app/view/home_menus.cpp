/*
 * Describes the home menus as data: modulesForRole() gives a role its modules, each with its
 * texts, an icon and a list of entries. The small helpers make the entries, and an entry carries
 * the function that opens its screen, so building a menu creates no screen. The module functions
 * shared between roles take flags that leave entries out. openModule() passes the entries of one
 * module to a SuperSubMenuScreen.
 */
#include "view/home_menus.h"

#include "view/admin/audit_logs_screen.h"
#include "view/admin/subscription_plans_list_screen.h"
#include "view/billing/tarifs_list_screen.h"
#include "view/calendar/member_calendar_screen.h"
#include "view/cours/cours_available_screen.h"
#include "view/cours/cours_calendar_screen.h"
#include "view/cours/cours_list_screen.h"
#include "view/billing/member_decomptes_history_screen.h"
#include "view/billing/invoices_list_screen.h"
#include "view/billing/member_invoices_screen.h"
#include "view/cours/typecours_list_screen.h"
#include "view/home_flows.h"
#include "view/people/coachs_list_screen.h"
#include "view/people/members_screen.h"
#include "view/people/users_list_screen.h"
#include "view/salles/salles_list_screen.h"
#include "view/screens.h"
#include "view/societes/societe_form_screen.h"
#include "view/societes/societes_list_screen.h"
#include "view/super_sub_menu_screen.h"
#include "widgets/navigation_stack.h"

namespace {

// Entries whose screen is not part of this build yet stay visible but disabled.
MenuEntry soon(const char *label, Icon icon)
{
    // The empty last member is a missing action: there is no function to call for this entry. The
    // label arrives as plain bytes and is decoded as UTF-8 to keep its accents.
    return {QString::fromUtf8(label), icon, {}};
}

// An entry that pushes a new screen made by `make` over the sub-menu.
template <typename Make> MenuEntry opens(const char *label, Icon icon, Make make)
{
    // `make` is copied into the entry and called on each opening, so it must return a new screen
    // every time. It is called only when there is a navigator to push onto; otherwise no screen is
    // made that nobody would take over.
    return {QString::fromUtf8(label), icon, [make](Screen *from) {
                if (from->navigator()) from->navigator()->push(make());
            }};
}

// "Ma societe": the form of the administrator's own company, chosen among his.
MenuEntry ownSocieteEntry()
{
    return {QStringLiteral("Ma societe"), Icon::Business, [](Screen *from) {
                // opens() does not fit here, because the form needs a company that is known only
                // after a read and perhaps a dialog. The flow runs as work of `from` and calls the
                // lambda once the company is settled.
                from->run(openOwnSociete(
                    from, [](const SocieteDto &societe) { return new SocieteFormScreen(societe); }));
            }};
}

// "Mes decomptes": the member's own credit history, in a company of his.
MenuEntry ownDecomptesEntry()
{
    return {QStringLiteral("Mes decomptes"), Icon::History, [](Screen *from) {
                // The flow supplies both the company id and the user's record, so the lambda
                // captures nothing.
                from->run(openOwnDecomptes(from, [](int societeId, const UserDto &me) {
                    return new MemberDecomptesHistoryScreen(societeId, me);
                }));
            }};
}

MenuEntry settingsEntry()
{
    // Goes through a factory function, so this menu does not need to name the class of the
    // settings screen.
    return opens("Paramètres & Mises à jour", Icon::Settings, [] { return createSettingsScreen(); });
}

ModuleMenu centre(bool withCoachs)
{
    ModuleMenu m{
        QStringLiteral("Gestion du centre"), QStringLiteral("Membres, coachs et salles"), Icon::Groups, {}};
    m.entries.push_back(opens("Membres", Icon::Groups, [] { return new MembersScreen(); }));
    // With the flag the order is Membres, Coachs, Salles; without it the other two keep their
    // places.
    if (withCoachs) m.entries.push_back(opens("Coachs", Icon::Sports, [] { return new CoachsListScreen(); }));
    m.entries.push_back(opens("Salles", Icon::Room, [] { return new SallesListScreen(); }));
    return m;
}

ModuleMenu planning(bool withTypes)
{
    ModuleMenu m{QStringLiteral("Cours & planning"),
                 QStringLiteral("Cours, calendrier et types de cours"),
                 Icon::Event,
                 {}};
    m.entries.push_back(opens("Cours", Icon::Event, [] { return new CoursListScreen(); }));
    m.entries.push_back(opens("Calendrier", Icon::Calendar, [] { return new CoursCalendarScreen(); }));
    // The types come last, so leaving them out for coaches does not move the other entries.
    if (withTypes)
        m.entries.push_back(
            opens("Types de cours", Icon::Category, [] { return new TypeCoursListScreen(); }));
    return m;
}

ModuleMenu training()
{
    // All four entries are made by soon(), so this module can be opened but leads no further.
    return {QStringLiteral("Entrainement & exercices"),
            QStringLiteral("Exercices, plans et parcours"),
            Icon::Fitness,
            {soon("Exercices", Icon::Fitness), soon("Plans d'entrainement", Icon::Assignment),
             soon("Parcours exercices", Icon::Route), soon("Assigner parcours", Icon::Assignment)}};
}

// Used for the two administrator roles. A coach gets a smaller finance module, written out in
// modulesForRole(), with the invoices alone.
ModuleMenu finances()
{
    return {QStringLiteral("Abonnements & finances"),
            QStringLiteral("Abonnements, tarifs et factures"),
            Icon::Euro,
            {opens("Abonnements", Icon::Membership, [] { return new SubscriptionPlansListScreen(); }),
             opens("Tarifs", Icon::Euro, [] { return new TarifsListScreen(); }),
             opens("Factures", Icon::Receipt, [] { return new InvoicesListScreen(); })}};
}

} // namespace

// Roles are compared exactly and each branch returns a complete list, so nothing is inherited from
// one role to the next: a module added for Admin does not appear for SuperAdmin unless it is added
// there too. Modules and entries are returned in the order written here.
std::vector<ModuleMenu> modulesForRole(Role role)
{
    if (role == Role::SuperAdmin)
        return {centre(true),
                planning(true),
                training(),
                finances(),
                {QStringLiteral("Administration"),
                 QStringLiteral("Sociétés, utilisateurs, journal et paramètres"),
                 Icon::Business,
                 {opens("Sociétés", Icon::Business, [] { return new SocietesListScreen(); }),
                  opens("Utilisateurs", Icon::Groups, [] { return new UsersListScreen(); }),
                  opens("Journal d’activité", Icon::History, [] { return new AuditLogsScreen(); }),
                  settingsEntry()}}};
    // The first four modules equal those of SuperAdmin. The last one differs: it offers the
    // administrator's own company in place of the lists of companies and users and the activity
    // log.
    if (role == Role::Admin)
        return {centre(true),
                planning(true),
                training(),
                finances(),
                {QStringLiteral("Parametres"),
                 QStringLiteral("Votre société et l'application"),
                 Icon::Settings,
                 {ownSocieteEntry(), settingsEntry()}}};
    // Both flags are false, which leaves out the coach list and the course types: two entries
    // remain in each of the first two modules.
    if (role == Role::Coach)
        return {centre(false),
                planning(false),
                training(),
                {QStringLiteral("Finances"),
                 QStringLiteral("Factures"),
                 Icon::Receipt,
                 {opens("Factures", Icon::Receipt, [] { return new InvoicesListScreen(); })}}};
    // A client shares no module with the other roles. The last entry needs a company and therefore
    // comes from ownDecomptesEntry(), while the invoices open directly.
    if (role == Role::Client)
        return {{QStringLiteral("Mes cours"),
                 QStringLiteral("Cours disponibles et calendrier"),
                 Icon::Event,
                 {opens("Cours disponibles", Icon::Event, [] { return new CoursAvailableScreen(); }),
                  opens("Mon calendrier", Icon::Calendar, [] { return new MemberCalendarScreen(); })}},
                {QStringLiteral("Mes entrainements"),
                 QStringLiteral("Exercices et parcours"),
                 Icon::Fitness,
                 {soon("Exercices", Icon::Fitness), soon("Mes parcours", Icon::Route)}},
                {QStringLiteral("Mon compte"),
                 QStringLiteral("Factures et décomptes"),
                 Icon::Person,
                 {opens("Mes factures", Icon::Receipt, [] { return new MemberInvoicesScreen(); }),
                  ownDecomptesEntry()}}};
    // A role without a branch above gets no modules, so callers must cope with an empty list.
    return {};
}

void openModule(Screen *from, const ModuleMenu &module)
{
    // Without a navigator the call does nothing. The sub-menu receives the title, the icon and the
    // entries, but not the module's second text.
    if (from->navigator())
        from->navigator()->push(new SuperSubMenuScreen(module.title, module.icon, module.entries));
}
