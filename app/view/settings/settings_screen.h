#pragma once

#include "services/app_update_service.h"
#include "widgets/screen.h"

#include <QCoro/QCoroTask>

class BusyIndicator;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

// "Paramètres de l'application": the installed version, the update manifest
// address, and an update check on demand.
class SettingsScreen : public Screen
{
    Q_OBJECT
public:
    explicit SettingsScreen(QWidget *parent = nullptr);

    // The refusal of an address, or an empty text when it may be saved.
    static QString validateManifestUrl(const QString &text);

private:
    void load();
    void save();
    void resetUrl();
    QCoro::Task<> check();
    void showResult();

    QStackedWidget *pages_;
    QLabel *version_;
    QLineEdit *url_;
    QLabel *urlError_;
    QPushButton *checkButton_;
    BusyIndicator *checkBusy_;
    QVBoxLayout *resultBox_;
    QFrame *resultCard_ = nullptr;
    bool checking_ = false;
    std::optional<AppUpdateInfo> result_;
    std::optional<QString> error_;
};
