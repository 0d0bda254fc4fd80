/*
 * Lays out the sign-in form and runs the sign-in. The constructor builds the card and the benefits
 * row, then opened() prefills what was remembered. submit(), reached from the button or from
 * Return in the password field, validates, logs in, stores the credentials and replaces the whole
 * navigation stack with the home screen. busy_ keeps one attempt running at a time; setBusy() and
 * setPasswordHidden() change each flag together with the widgets that show it.
 */
#include "view/login_screen.h"

#include "services/errors.h"
#include "view/screens.h"
#include "widgets/accessibility.h"
#include "widgets/busy_indicator.h"
#include "widgets/icons.h"
#include "widgets/navigation_stack.h"
#include "widgets/toggle_switch.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

namespace {

QLabel *fieldError(const QString &name, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    l->setProperty("role", "fieldError");
    l->hide();
    return l;
}

// An empty message clears the error: the label hides and the field loses its invalid mark.
void showFieldError(QLineEdit *field, QLabel *label, const QString &message)
{
    label->setText(message);
    label->setVisible(!message.isEmpty());
    field->setProperty("invalid", !message.isEmpty());
    // A style sheet does not look again at a dynamic property by itself; unpolish and polish make
    // the field take the look of the new `invalid` value.
    field->style()->unpolish(field);
    field->style()->polish(field);
}

} // namespace

Screen *createLoginScreen()
{
    return new LoginScreen();
}

LoginScreen::LoginScreen(QWidget *parent) : Screen({}, parent)
{
    setObjectName(QStringLiteral("login"));
    setTitleBarVisible(false);

    auto *content = new QWidget();
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 32, 24, 32);
    column->setSpacing(28);
    // The equal stretches above and below centre the form when the window is tall enough.
    column->addStretch(1);
    column->addWidget(buildCard(), 0, Qt::AlignHCenter);
    column->addWidget(buildBenefits(), 0, Qt::AlignHCenter);
    column->addStretch(1);

    auto *scroll = new QScrollArea();
    scroll->setObjectName(QStringLiteral("login.scroll"));
    // Lets the content grow to the height of the view, which gives the stretches room to work; in
    // a small window it scrolls instead.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    setBody(scroll);

    // Gives the button its arrow and the spinner its colour. It uses submit_ and submitBusy_, so
    // buildCard() must have run.
    setBusy(false);
}

QWidget *LoginScreen::buildCard()
{
    auto *card = new QFrame();
    card->setProperty("role", "card");
    card->setMaximumWidth(620);
    card->setMinimumWidth(340);
    card->setFixedWidth(480);
    card->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto *v = new QVBoxLayout(card);
    v->setContentsMargins(48, 40, 48, 36);
    v->setSpacing(6);

    auto *brand = new QLabel(QStringLiteral("KELUMO"), card);
    brand->setObjectName(QStringLiteral("login.brand"));
    brand->setAlignment(Qt::AlignHCenter);
    brand->setStyleSheet(QStringLiteral("font-size: 30pt; font-weight: 800; letter-spacing: 6px;"));
    auto *subtitle = new QLabel(QStringLiteral("Bienvenue dans votre studio\npremium"), card);
    subtitle->setObjectName(QStringLiteral("login.subtitle"));
    subtitle->setAlignment(Qt::AlignHCenter);
    subtitle->setProperty("role", "muted");
    subtitle->setStyleSheet(QStringLiteral("font-size: 12.5pt;"));
    v->addWidget(brand);
    v->addWidget(subtitle);
    v->addSpacing(26);

    email_ = new QLineEdit(card);
    email_->setObjectName(QStringLiteral("login.email"));
    email_->setPlaceholderText(QStringLiteral("nom@exemple.com"));
    email_->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    email_->setMinimumHeight(44);
    emailError_ = fieldError(QStringLiteral("login.emailError"), card);
    v->addWidget(fieldLabel(QStringLiteral("ADRESSE EMAIL"), email_, card));
    v->addWidget(email_);
    v->addWidget(emailError_);
    v->addSpacing(12);

    password_ = new QLineEdit(card);
    password_->setObjectName(QStringLiteral("login.password"));
    password_->setPlaceholderText(QStringLiteral("........"));
    password_->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    password_->setMinimumHeight(44);
    togglePassword_ = password_->addAction(QIcon(), QLineEdit::TrailingPosition);
    togglePassword_->setObjectName(QStringLiteral("login.togglePassword"));
    nameFieldButtons(password_);
    connect(togglePassword_, &QAction::triggered, this, [this] { setPasswordHidden(!passwordHidden_); });
    connect(password_, &QLineEdit::returnPressed, this, [this] { run(submit()); });
    passwordError_ = fieldError(QStringLiteral("login.passwordError"), card);
    v->addWidget(fieldLabel(QStringLiteral("MOT DE PASSE"), password_, card));
    v->addWidget(password_);
    v->addWidget(passwordError_);
    // A new QLineEdit shows its text in clear, so this sets the hidden mode; it also needs
    // togglePassword_ to exist already.
    setPasswordHidden(true);
    v->addSpacing(10);

    auto *row = new QHBoxLayout();
    remember_ = new ToggleSwitch(card);
    remember_->setObjectName(QStringLiteral("login.remember"));
    auto *rememberLabel = new QLabel(QStringLiteral("Se souvenir de moi"), card);
    labelInput(rememberLabel, remember_);
    auto *forgot = new QPushButton(QStringLiteral("Oublie ?"), card);
    forgot->setObjectName(QStringLiteral("login.forgot"));
    forgot->setProperty("kind", "text");
    forgot->setCursor(Qt::PointingHandCursor);
    row->addWidget(remember_);
    row->addSpacing(8);
    row->addWidget(rememberLabel);
    row->addStretch(1);
    row->addWidget(forgot);
    v->addLayout(row);
    v->addSpacing(18);

    submit_ = new QPushButton(card);
    submit_->setObjectName(QStringLiteral("login.submit"));
    // While busy the button shows a spinner instead of its label: it keeps its name.
    setLiteralText(submit_, QStringLiteral("Se connecter"));
    submit_->setProperty("kind", "primary");
    submit_->setLayoutDirection(Qt::RightToLeft); // arrow after the label
    submit_->setIconSize({20, 20});
    submit_->setMinimumHeight(48);
    submit_->setCursor(Qt::PointingHandCursor);
    submit_->setStyleSheet(QStringLiteral("font-size: 12pt;"));
    submitBusy_ = new BusyIndicator(submit_, 24);
    submitBusy_->setRunning(false);
    // The layout sits on the button itself and centres the spinner where the label was; setBusy()
    // empties the label so the two do not overlap.
    auto *submitLayout = new QHBoxLayout(submit_);
    submitLayout->addWidget(submitBusy_, 0, Qt::AlignCenter);
    connect(submit_, &QPushButton::clicked, this, [this] { run(submit()); });
    v->addWidget(submit_);
    v->addSpacing(16);

    auto *signup =
        new QLabel(QStringLiteral("Pas encore de compte ? <b>S'inscrire<br>gratuitement</b>"), card);
    signup->setObjectName(QStringLiteral("login.signup"));
    signup->setAlignment(Qt::AlignHCenter);
    signup->setProperty("role", "muted");
    signup->setTextFormat(Qt::RichText);
    v->addWidget(signup);
    return card;
}

QWidget *LoginScreen::buildBenefits()
{
    auto *row = new QWidget();
    row->setObjectName(QStringLiteral("login.benefits"));
    auto *h = new QHBoxLayout(row);
    h->setSpacing(48);
    // The accented captions are plain char literals, hence fromUtf8() below; each entry becomes an
    // icon over two lines, such as DONNÉES above SÉCURISÉES.
    const struct
    {
        Icon icon;
        const char *line1;
        const char *line2;
    } items[] = {{Icon::Premium, "PREMIUM", "QUALITÉ"},
                 {Icon::Shield, "DONNÉES", "SÉCURISÉES"},
                 {Icon::Bolt, "ACCÈS", "INSTANTANÉ"}};
    const QColor muted = palette().color(QPalette::Highlight);
    for (const auto &item : items) {
        auto *box = new QVBoxLayout();
        box->setSpacing(6);
        auto *icon = new QLabel(row);
        icon->setPixmap(icons::themed(item.icon, muted, 26).pixmap(26, 26));
        icon->setAlignment(Qt::AlignHCenter);
        auto *caption = new QLabel(
            QStringLiteral("%1\n%2").arg(QString::fromUtf8(item.line1), QString::fromUtf8(item.line2)), row);
        caption->setAlignment(Qt::AlignHCenter);
        caption->setProperty("role", "muted");
        caption->setStyleSheet(QStringLiteral("font-size: 8.5pt; font-weight: 700; letter-spacing: 1px;"));
        box->addWidget(icon);
        box->addWidget(caption);
        h->addLayout(box);
    }
    return row;
}

// Keeps flag, echo mode, icon and tooltip in step. Icon and tooltip announce what a click will do,
// not the present state: Eye while the password is hidden, EyeOff while it shows.
void LoginScreen::setPasswordHidden(bool hidden)
{
    passwordHidden_ = hidden;
    password_->setEchoMode(hidden ? QLineEdit::Password : QLineEdit::Normal);
    const QColor c = palette().color(QPalette::PlaceholderText);
    togglePassword_->setIcon(icons::themed(hidden ? Icon::Eye : Icon::EyeOff, c, 20));
    togglePassword_->setToolTip(hidden ? QStringLiteral("Afficher le mot de passe")
                                       : QStringLiteral("Masquer le mot de passe"));
}

// Text and icon go away while busy so the spinner stands alone, and come back after. Only the
// button is disabled; the fields stay editable, which is why submit() copies their values first.
void LoginScreen::setBusy(bool busy)
{
    busy_ = busy;
    submit_->setEnabled(!busy);
    if (busy)
        submit_->setText(QString());
    else
        setLiteralText(submit_, QStringLiteral("Se connecter"));
    submit_->setIcon(
        busy ? QIcon()
             : icons::themed(Icon::ArrowForward, submit_->palette().color(QPalette::HighlightedText), 20));
    submitBusy_->setColor(submit_->palette().color(QPalette::HighlightedText));
    submitBusy_->setRunning(busy);
}

// Checks both fields before answering, so both messages can show at once, and clears those that no
// longer apply.
bool LoginScreen::validate()
{
    static const QRegularExpression emailPattern(QStringLiteral(R"(^[^@\s]+@[^@\s]+\.[^@\s]+$)"));
    // Trimmed exactly as in submit(), so what is checked is what is sent. The password is not
    // trimmed: one made of spaces counts as filled in.
    const QString email = email_->text().trimmed();
    QString emailMessage;
    if (email.isEmpty())
        emailMessage = QStringLiteral("Email requis");
    else if (!emailPattern.match(email).hasMatch())
        emailMessage = QStringLiteral("Email invalide");
    const QString passwordMessage =
        password_->text().isEmpty() ? QStringLiteral("Mot de passe requis") : QString();
    showFieldError(email_, emailError_, emailMessage);
    showFieldError(password_, passwordError_, passwordMessage);
    return emailMessage.isEmpty() && passwordMessage.isEmpty();
}

QCoro::Task<> LoginScreen::opened()
{
    try {
        const RememberedCredentials c = co_await auth_.loadRememberedCredentials();
        remember_->setChecked(c.remember);
        // Each value is optional on its own; a missing one leaves its field as it is.
        if (c.email) email_->setText(*c.email);
        if (c.password) password_->setText(*c.password);
    } catch (const std::exception &e) {
        // Nothing remembered can be read: the form simply starts empty.
        qDebug("login: remembered credentials unreadable: %s", e.what());
    }
}

QCoro::Task<> LoginScreen::submit()
{
    // The disabled button cannot get here twice, but Return in the password field still can.
    if (busy_) co_return;
    if (!validate()) co_return;
    setBusy(true);
    // Copied before the first co_await: the fields can still be edited during the login, and the
    // credentials saved must be those that were accepted.
    const QString email = email_->text().trimmed();
    const QString password = password_->text();
    const bool remember = remember_->isChecked();
    try {
        co_await auth_.login(email, password);
        // Runs only once login() has succeeded, so refused credentials are not stored here. The
        // switch is passed on even when off.
        co_await auth_.saveRememberedCredentials(email, password, remember);
        if (navigator()) navigator()->replaceAll(createHomeScreen());
    } catch (const std::exception &e) {
        notify(noticeText(e));
    }
    // Also reached after a failure, so the user can correct the form and try again.
    setBusy(false);
}
