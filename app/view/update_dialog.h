#pragma once

#include "services/app_update_service.h"

#include <QCoro/QCoroTask>

class QWidget;
class Screen;

// "Mise à jour disponible": offers to open the download address. Awaited; it
// ends when the user has answered.
QCoro::Task<> showUpdateDialog(Screen *screen, AppUpdateInfo info);
