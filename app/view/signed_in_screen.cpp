/*
 * Fills one label from the claims that auth_ returns and adds a title action that ends the
 * session. Both steps are coroutines: load() starts in the constructor and writes the label when
 * the claims arrive, logout() replaces the whole stack with the login screen.
 */
#include "view/signed_in_screen.h"

#include "view/screens.h"
#include "widgets/icons.h"
#include "widgets/navigation_stack.h"

#include <QAction>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

Screen *createHomeScreen() { return new SignedInScreen(); }

SignedInScreen::SignedInScreen(QWidget *parent) : Screen(QStringLiteral("Kelumo"), parent)
{
    setObjectName(QStringLiteral("signedIn"));
    auto *logout = new QAction(icons::themed(QStringLiteral("logout"), palette().color(QPalette::WindowText)),
                               QStringLiteral("Se déconnecter"));
    logout->setObjectName(QStringLiteral("signedIn.logout"));
    logout->setToolTip(QStringLiteral("Se déconnecter"));
    // this-> is required, since the plain name means the QAction declared above.
    connect(logout, &QAction::triggered, this, [this] { this->logout(); });
    addTitleAction(logout);

    auto *body = new QWidget();
    auto *v = new QVBoxLayout(body);
    who_ = new QLabel(body);
    who_->setObjectName(QStringLiteral("signedIn.who"));
    who_->setAlignment(Qt::AlignCenter);
    who_->setStyleSheet(QStringLiteral("font-size: 14pt;"));
    v->addWidget(who_);
    setBody(body);
    load();
}

QCoro::Task<> SignedInScreen::load()
{
    QPointer self(this);
    std::optional<JwtClaims> claims;
    try {
        // A failed read leaves claims empty and so shows the same text as an expired session.
        claims = co_await auth_.getCurrentUserClaims();
    } catch (const std::exception &) {
    }
    if (!self) co_return;
    if (claims)
        who_->setText(QStringLiteral("Connecté en tant que %1 (%2)")
                          .arg(claims->email, claims->typeuser.value_or(QStringLiteral("rôle inconnu"))));
    else who_->setText(QStringLiteral("Session expirée. Veuillez vous reconnecter."));
}

QCoro::Task<> SignedInScreen::logout()
{
    QPointer self(this);
    try {
        // A failed sign-out call does not keep the user here; the login screen opens either way.
        co_await auth_.logout();
    } catch (const std::exception &) {
    }
    if (self && navigator()) navigator()->replaceAll(createLoginScreen());
}
