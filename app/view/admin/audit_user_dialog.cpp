/*
 * Builds the user picker of the activity log and waits for its answer as a coroutine. The list
 * holds one fixed row for no filter, then one row per user in the order of the vector, and the
 * search hides rows without ever removing them, so that a row number always leads back to its
 * user. A click or an activation stores the choice in the coroutine and accepts the dialog; the
 * coroutine then resumes, disposes of the dialog and returns what was stored.
 */
#include "view/admin/audit_user_dialog.h"

#include "view/admin/audit_texts.h"
#include "widgets/accessibility.h"
#include "widgets/app_style.h"
#include "widgets/kit_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// Holds the 36 high disc and the row's margins of 4 above and below, 44 in all, with 12 to spare.
constexpr int RowHeight = 56;

// The user's initial in a disc of the accent colour.
QPixmap initialDisc(const QString &letter, const QColor &accent, const QFont &font)
{
    // The size is in logical pixels: the pixmap has 72 × 72 real ones and a ratio of 2, so the
    // drawing below still counts in 36 and stays sharp on dense screens.
    constexpr int Size = 36;
    QPixmap pixmap(Size * 2, Size * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QColor disc = accent;
    disc.setAlphaF(0.16);
    p.setPen(Qt::NoPen);
    p.setBrush(disc);
    p.drawEllipse(QRectF(0, 0, Size, Size));
    QFont bold = font;
    bold.setWeight(QFont::Bold);
    p.setFont(bold);
    p.setPen(accent);
    p.drawText(QRectF(0, 0, Size, Size), Qt::AlignCenter, letter);
    return pixmap;
}

QWidget *userRow(const UserDto &user, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(6, 4, 6, 4);
    h->setSpacing(12);
    auto *disc = new QLabel(row);
    disc->setPixmap(
        initialDisc(audittext::userInitial(user), row->palette().color(QPalette::Highlight), row->font()));
    h->addWidget(disc);
    auto *texts = new QVBoxLayout();
    texts->setSpacing(0);
    auto *name = new QLabel(row);
    setLiteralText(name, audittext::userName(user));
    QFont bold = name->font();
    bold.setWeight(QFont::DemiBold);
    name->setFont(bold);
    auto *detail = new QLabel(row);
    setLiteralText(detail, audittext::userDetail(user));
    setStyleRole(detail, StyleRole::Muted);
    texts->addWidget(name);
    texts->addWidget(detail);
    h->addLayout(texts, 1);
    // The widget lies over its list item and would take the clicks; letting them through is what
    // makes the list emit itemClicked.
    row->setAttribute(Qt::WA_TransparentForMouseEvents);
    return row;
}

} // namespace

QCoro::Task<std::optional<std::optional<int>>> chooseAuditUser(QWidget *parent, std::vector<UserDto> users,
                                                               std::optional<int> current)
{
    const QString name = QStringLiteral("auditUserDialog");
    QPointer<KitDialog> dialog = new KitDialog(parent, name, QStringLiteral("Filtrer par utilisateur"));
    dialog->setFixedSize(480, 400);

    auto *search = new QLineEdit(dialog);
    search->setObjectName(name + QStringLiteral(".search"));
    search->setPlaceholderText(QStringLiteral("Rechercher (nom, prénom, email)"));
    setInputLabel(search, search->placeholderText());
    search->setClearButtonEnabled(true);
    nameFieldButtons(search);
    dialog->body()->addWidget(search);

    auto *list = new QListWidget(dialog);
    list->setObjectName(name + QStringLiteral(".list"));
    setInputLabel(list, QStringLiteral("Utilisateurs"));
    setStyleRole(list, StyleRole::ChoiceList);
    list->setCursor(Qt::PointingHandCursor);
    auto *all = new QListWidgetItem(QStringLiteral("Tous les utilisateurs"), list);
    // The invalid QVariant marks the row that stands for no filter; the handler below tells it
    // from a user's id by isValid().
    all->setData(Qt::UserRole, QVariant());
    all->setSizeHint(QSize(0, 44));
    if (!current) list->setCurrentItem(all);
    for (const UserDto &user : users) {
        auto *item = new QListWidgetItem(list);
        // Every user passed in must have an id, since it is read here without a check.
        item->setData(Qt::UserRole, *user.id);
        // What a screen reader says of the row, and what a test reads.
        item->setData(Qt::AccessibleTextRole, audittext::userName(user));
        // An item widget does not give its row a height, so the hint must; the width of 0 leaves
        // the width to the list.
        item->setSizeHint(QSize(0, RowHeight));
        list->setItemWidget(item, userRow(user, list));
        if (current && user.id == current) list->setCurrentItem(item);
    }
    dialog->body()->addWidget(list, 1);

    auto *none = new QLabel(dialog);
    none->setObjectName(name + QStringLiteral(".none"));
    setLiteralText(none, QStringLiteral("Aucun utilisateur trouvé"));
    setStyleRole(none, StyleRole::Muted);
    none->setAlignment(Qt::AlignCenter);
    none->hide();
    dialog->body()->addWidget(none);

    // The lambda keeps its own copy of the users, in the order the rows were added. Row i belongs
    // to users[i - 1]: row 3 is tested against users[2]. Sorting the list or inserting another
    // fixed row would break this match.
    QObject::connect(search, &QLineEdit::textChanged, list, [list, none, users](const QString &text) {
        bool any = false;
        // Row 0 is "Tous les utilisateurs", always offered.
        for (int i = 1; i < list->count(); ++i) {
            const bool match = audittext::userMatches(users[size_t(i - 1)], text);
            list->item(i)->setHidden(!match);
            any = any || match;
        }
        none->setVisible(!any);
    });

    std::optional<std::optional<int>> chosen;
    auto take = [&chosen, dialog](QListWidgetItem *item) {
        // One gesture can emit both itemClicked and itemActivated; the first to arrive fills the
        // choice and the second is ignored.
        if (!item || !dialog || chosen) return;
        const QVariant id = item->data(Qt::UserRole);
        // The conditional yields a std::optional<int>, so the outer optional is filled in both
        // cases: id 12 gives 12, the fixed row gives a filled outer with an empty inner.
        chosen = id.isValid() ? std::optional<int>(id.toInt()) : std::nullopt;
        dialog->accept();
    };
    QObject::connect(list, &QListWidget::itemClicked, dialog, take);
    QObject::connect(list, &QListWidget::itemActivated, dialog, take);
    dialog->addButton(QStringLiteral("Fermer"), QDialogButtonBox::RejectRole, QStringLiteral("close"));
    search->setFocus();

    const int answer = co_await awaitAnswer(dialog);
    // The dialog may have been destroyed with its parent during the wait, which the QPointer shows
    // by being null.
    if (dialog) dialog->deleteLater();
    if (answer != QDialog::Accepted) co_return std::nullopt;
    co_return chosen;
}
