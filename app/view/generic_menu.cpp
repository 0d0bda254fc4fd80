/*
 * Builds a centred, scrollable column of large buttons and connects them to the screens they open.
 * The constructor collects pairs of label and icon from the session's role, then makes a button of
 * each and picks its action by comparing the label, so the texts also serve as keys. resizeEvent()
 * later fits the column and the buttons kept in buttons_ to the new width. The click handlers hold
 * `from` as a plain pointer, so it must be alive whenever a button is clicked.
 */
#include "view/generic_menu.h"

#include "services/session.h"
#include "view/cours/cours_available_screen.h"
#include "view/billing/member_decomptes_history_screen.h"
#include "view/billing/member_invoices_screen.h"
#include "view/calendar/member_calendar_screen.h"
#include "view/home_flows.h"
#include "view/people/member_form_screen.h"
#include "widgets/accessibility.h"
#include "widgets/icons.h"
#include "widgets/navigation_stack.h"

#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

GenericMenu::GenericMenu(Screen *from, const Session &session)
{
    setObjectName(QStringLiteral("genericMenu"));
    column_ = new QWidget();
    auto *v = new QVBoxLayout(column_);
    v->setContentsMargins(0, 32, 0, 32);
    v->setSpacing(14);
    v->addStretch(1);

    std::vector<std::pair<QString, Icon>> items; // label, icon
    // A client gets these six entries plus the one added below, seven in all; any other role gets
    // a single button.
    if (session.hasRoleIgnoringCase(Role::Client))
        items = {{QStringLiteral("Mon profil"), Icon::Person},
                 {QStringLiteral("Mon calendrier"), Icon::Calendar},
                 {QStringLiteral("Mes parcours"), Icon::Route},
                 {QStringLiteral("Cours disponibles"), Icon::Event},
                 {QStringLiteral("Mon historique de décomptes"), Icon::History},
                 {QStringLiteral("Mes factures"), Icon::Receipt}};
    items.push_back({QStringLiteral("Exercices"), Icon::Fitness});

    int index = 0;
    // Object names follow the position and not the label: "Exercices" is genericMenu.button6 for a
    // client and genericMenu.button0 for anybody else.
    for (const auto &[label, icon] : items) {
        auto *button =
            new QPushButton(icons::themed(icon, palette().color(QPalette::WindowText)), QString(), column_);
        setLiteralText(button, label);
        button->setObjectName(QStringLiteral("genericMenu.button%1").arg(index++));
        // These texts must match the list above exactly. A label changed in one place only falls
        // through to the last branch and its button is disabled. The accented label is compared as
        // UTF-16, because QLatin1String would read each byte of its UTF-8 form as a character of
        // its own.
        if (label == QLatin1String("Mon profil")) {
            connect(button, &QPushButton::clicked, this, [from] {
                // The flow is a coroutine that reads the user's record first, so it is handed to
                // run() instead of pushing a screen directly.
                from->run(openOwnProfile(from, [](const UserDto &me) { return new MemberFormScreen(me); }));
            });
        } else if (label == QLatin1String("Mon calendrier")) {
            connect(button, &QPushButton::clicked, this, [from] {
                if (from->navigator()) from->navigator()->push(new MemberCalendarScreen());
            });
        } else if (label == QLatin1String("Cours disponibles")) {
            connect(button, &QPushButton::clicked, this, [from] {
                if (from->navigator()) from->navigator()->push(new CoursAvailableScreen());
            });
        } else if (label == u"Mon historique de décomptes") {
            connect(button, &QPushButton::clicked, this, [from] {
                from->run(openOwnDecomptes(from, [](int societeId, const UserDto &me) {
                    return new MemberDecomptesHistoryScreen(societeId, me);
                }));
            });
        } else if (label == u"Mes factures") {
            connect(button, &QPushButton::clicked, this, [from] {
                if (from->navigator()) from->navigator()->push(new MemberInvoicesScreen());
            });
        } else {
            // The screens behind these buttons come with their modules.
            button->setEnabled(false);
            button->setToolTip(QStringLiteral("Bientôt disponible"));
        }
        button->setMinimumHeight(56);
        v->addWidget(button);
        buttons_.push_back(button);
    }
    v->addStretch(1);

    auto *outer = new QWidget();
    auto *h = new QHBoxLayout(outer);
    // Equal stretches on both sides keep the fixed-width column in the middle.
    h->addStretch(1);
    h->addWidget(column_);
    h->addStretch(1);
    auto *scroll = new QScrollArea(this);
    // Lets `outer` grow with the viewport, which gives the stretches room to share; content taller
    // than the viewport scrolls.
    scroll->setWidgetResizable(true);
    scroll->setWidget(outer);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
}

int GenericMenu::fontSizeFor(int width)
{
    // Upper bounds are inclusive: 360 gives 14, 361 gives 16, 720 gives 18 and 721 gives 20.
    if (width <= 360) return 14;
    if (width <= 480) return 16;
    if (width <= 720) return 18;
    return 20;
}

void GenericMenu::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Two thirds of the width, but at least 200: a width of 600 gives 400, while 240 would give
    // 160 and is raised to 200. At 600 the text is 18 px and the icons 22.
    column_->setFixedWidth(std::max(200, event->size().width() * 2 / 3));
    const int size = fontSizeFor(event->size().width());
    for (QPushButton *b : buttons_) {
        b->setStyleSheet(QStringLiteral("font-size: %1px; text-align: left; padding-left: 20px;").arg(size));
        b->setIconSize({size + 4, size + 4});
    }
}
