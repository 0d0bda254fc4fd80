/*
 * Declares the sign-in screen and the state its coroutines share: the two flags mirror what the
 * button and the password field show, so change them through setBusy() and setPasswordHidden().
 */
#pragma once

#include "services/auth_service.h"
#include "widgets/screen.h"

#include <QCoro/QCoroTask>

class BusyIndicator;
class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class ToggleSwitch;

// Where every user signs in, optionally remembering his e-mail and password.
class LoginScreen : public Screen
{
    Q_OBJECT
public:
    explicit LoginScreen(QWidget *parent = nullptr);

    bool isBusy() const { return busy_; }

protected:
    QCoro::Task<> opened() override;

private:
    QCoro::Task<> submit();
    bool validate();
    void setBusy(bool busy);
    void setPasswordHidden(bool hidden);
    QWidget *buildCard();
    QWidget *buildBenefits();

    AuthService auth_;
    // Set in buildCard(), which the constructor calls; nothing may use these widget pointers
    // before that.
    QLineEdit *email_;
    QLineEdit *password_;
    QAction *togglePassword_;
    QLabel *emailError_;
    QLabel *passwordError_;
    ToggleSwitch *remember_;
    QPushButton *submit_;
    BusyIndicator *submitBusy_;
    bool busy_ = false;
    bool passwordHidden_ = true;
};
