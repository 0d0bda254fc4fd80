#pragma once

#include "services/societes_service.h"
#include "services/users_service.h"

#include <QCoro/QCoroTask>
#include <functional>
#include <optional>

class QWidget;
class Screen;

// Offers the companies in the dialog `title`, each written `label(company)`;
// gives the one chosen, or nothing when the dialog is closed.
QCoro::Task<std::optional<SocieteDto>> pickSociete(QWidget *parent, QString title,
                                                   std::vector<SocieteDto> list,
                                                   std::function<QString(const SocieteDto &)> label);

// The "my own ..." flows of the home menus. Each is given the screen it opens,
// so that it only decides which company and which record that screen gets.
// Each runs as work of `from` (from->run(...)), which keeps `from` alive
// until the flow ends.

// The user's companies: none shows "Aucune société associée" and gives nothing;
// one is taken at once; several are offered in "Choisir une société". Raises
// when the list cannot be read. Gives nothing once `from` has closed.
QCoro::Task<std::optional<SocieteDto>> chooseOwnSociete(Screen *from);
// The same choice among companies already read.
QCoro::Task<std::optional<SocieteDto>> chooseAmongOwn(Screen *from, std::vector<SocieteDto> mine);

// "Ma societe": the form of the chosen company. A failing company list ends
// the flow silently.
using SocieteFormFactory = std::function<Screen *(const SocieteDto &)>;
QCoro::Task<> openOwnSociete(Screen *from, SocieteFormFactory form);

// "Mes decomptes": the user's credit history in the chosen company.
using DecomptesHistoryFactory = std::function<Screen *(int societeId, const UserDto &)>;
QCoro::Task<> openOwnDecomptes(Screen *from, DecomptesHistoryFactory history);

// "Mon profil": the user's own record in the member form; "Profil mis à jour"
// when the form comes back with a saved record.
using ProfileFormFactory = std::function<Screen *(const UserDto &)>;
QCoro::Task<> openOwnProfile(Screen *from, ProfileFormFactory form);
