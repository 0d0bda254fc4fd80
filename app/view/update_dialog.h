#pragma once

#include "services/app_update_service.h"

#include <QCoro/QCoroTask>

class QWidget;
class Screen;

// "Mise à jour disponible": offers to open the download address. Awaited; it
// ends when the user has answered.
QCoro::Task<> showUpdateDialog(Screen *screen, AppUpdateInfo info);

// Opens an address in the browser; false when it is not one or cannot be opened.
bool openExternalUrl(const QString &url);
