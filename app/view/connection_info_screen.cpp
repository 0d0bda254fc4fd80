/*
 * Shows the signed-in user, the program's version and the state of the session token on three
 * cards, with a button that leads to the settings. The constructor builds the labels with a
 * placeholder, and opened() fills them in. The session and the version are read under separate
 * catches, so a failure of one still lets the other be shown.
 */
#include "view/connection_info_screen.h"

#include "platform/platform.h"
#include "view/screens.h"
#include "widgets/accessibility.h"
#include "widgets/navigation_stack.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The card is created without a parent, and so may be its content and trailing widget: adding the
// row to the card's layout makes them its children. The content takes the spare width, the
// trailing widget keeps its own.
QFrame *section(const QString &heading, QWidget *content, QWidget *trailing = nullptr)
{
    auto *card = new QFrame();
    card->setProperty("role", "card");
    auto *v = new QVBoxLayout(card);
    v->setContentsMargins(24, 18, 24, 18);
    auto *title = new QLabel(heading, card);
    title->setStyleSheet(QStringLiteral("font-size: 12.5pt; font-weight: 600;"));
    v->addWidget(title);
    auto *row = new QHBoxLayout();
    row->addWidget(content, 1);
    if (trailing) row->addWidget(trailing, 0, Qt::AlignVCenter);
    v->addLayout(row);
    return card;
}

QLabel *valueLabel(const char *name)
{
    auto *l = new QLabel(QStringLiteral("…"));
    l->setObjectName(QLatin1String(name));
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    l->setWordWrap(true);
    return l;
}

} // namespace

ConnectionInfoScreen::ConnectionInfoScreen(QWidget *parent)
    : Screen(QStringLiteral("Infos de connexion"), parent)
{
    setObjectName(QStringLiteral("connectionInfo"));
    user_ = valueLabel("connectionInfo.user");
    version_ = valueLabel("connectionInfo.version");
    token_ = valueLabel("connectionInfo.token");
    // Undoes the mouse selection that valueLabel has just switched on; the token line is for
    // reading, not copying.
    token_->setTextInteractionFlags(Qt::NoTextInteraction);

    auto *settings = new QPushButton();
    setLiteralText(settings, QStringLiteral("Mises à jour & Paramètres"));
    settings->setObjectName(QStringLiteral("connectionInfo.settings"));
    connect(settings, &QPushButton::clicked, this, [this] {
        // Outside a navigation stack there is no navigator, and the click does nothing.
        if (navigator()) navigator()->push(createSettingsScreen());
    });

    auto *content = new QWidget();
    auto *v = new QVBoxLayout(content);
    v->setContentsMargins(24, 24, 24, 24);
    v->setSpacing(16);
    v->addWidget(section(QStringLiteral("Utilisateur"), user_));
    v->addWidget(section(QStringLiteral("Application"), version_, settings));
    v->addWidget(section(QStringLiteral("Token JWT"), token_));
    v->addStretch(1);
    auto *column = new QWidget();
    auto *h = new QHBoxLayout(column);
    // The scroll area stretches the column to the window, while the content stops at 760 pixels
    // and is centred in what is left.
    content->setMaximumWidth(760);
    h->addWidget(content);
    auto *scroll = new QScrollArea();
    scroll->setWidgetResizable(true);
    scroll->setWidget(column);
    setBody(scroll);
}

QString ConnectionInfoScreen::maskToken(const QString &token)
{
    // Just the length goes into the text: a token of 120 characters gives "(jeton présent, 120
    // caractères)".
    return QStringLiteral("•••••••••••• (jeton présent, %1 caractères)").arg(token.size());
}

QCoro::Task<> ConnectionInfoScreen::opened()
{
    // Declared outside the try so that what was read before an exception is kept: if the claims
    // fail, the token already read is still reported.
    std::optional<QString> token;
    std::optional<JwtClaims> claims;
    try {
        token = co_await auth_.getStoredToken();
        claims = co_await auth_.getCurrentUserClaims();
    } catch (const std::exception &e) {
        qDebug("connection info: session unreadable: %s", e.what());
    }

    // Reached without claims both when there is no session and when reading it failed.
    if (!claims) {
        user_->setText(QStringLiteral("Non connecté"));
    } else {
        QStringList lines{QStringLiteral("Email: ") + claims->email,
                          QStringLiteral("Rôle: ") + claims->typeuser.value_or(QStringLiteral("-"))};
        // The expiry line appears when the claims carry one, converted to the local time zone.
        if (claims->expiry)
            lines << QStringLiteral("Expire le: ") +
                         claims->expiry->toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
        user_->setText(lines.join(u'\n'));
    }

    QString version;
    try {
        const VersionInfo &info = platform::versionInfo();
        version = info.version();
        // Version 1.4.0 with build 27 reads "1.4.0+27"; an empty build number adds no plus sign.
        if (!info.buildNumber().isEmpty()) version += u'+' + info.buildNumber();
    } catch (const std::exception &) {
    }
    version_->setText(QStringLiteral("Version: ") +
                      (version.isEmpty() ? QStringLiteral("(non disponible)") : version));
    // A missing token and an empty one read the same.
    token_->setText(token && !token->isEmpty() ? maskToken(*token) : QStringLiteral("(non chargé)"));
}
