/*
 * Drives a stack of pages (spinner, error, empty text, cards) from loading_, error_ and shown_. On
 * opening, start() reads the session and the member's companies, then hands over to
 * loadInvoices(), which fetches the invoices and sorts them into invoices_. From there refilter()
 * copies the matches of the search into shown_ and resets the cards, and showState() picks the
 * page. Choosing a company enters again at loadInvoices(); typing in the search enters at
 * refilter() and asks the server nothing. Both loads draw a number from loads_, and an answer
 * whose number is no longer the newest is dropped.
 */
#include "view/billing/member_invoices_screen.h"

#include "services/errors.h"
#include "services/list_model.h"
#include "view/billing/invoice_detail_screen.h"
#include "view/billing/invoice_pdf_opener.h"
#include "view/billing/invoice_texts.h"
#include "widgets/accessibility.h"
#include "widgets/app_style.h"
#include "widgets/busy_indicator.h"
#include "widgets/choice_list.h"
#include "widgets/error_state.h"
#include "widgets/icons.h"
#include "widgets/lazy_card_list.h"
#include "widgets/navigation_stack.h"
#include "widgets/search_card.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

QLabel *cardText(QWidget *card, const QString &key, const QString &text)
{
    auto *label = new QLabel(card);
    // The name is built on the card's own, as in memberInvoices.card.7.title, so a card must be
    // named before its texts are made.
    label->setObjectName(card->objectName() + u'.' + key);
    setLiteralText(label, text);
    return label;
}

} // namespace

MemberInvoicesScreen::MemberInvoicesScreen(QWidget *parent) : Screen(QStringLiteral("Mes factures"), parent)
{
    setObjectName(QStringLiteral("memberInvoices"));
    refresh_ = new QAction(icons::themed(Icon::Refresh, palette().color(QPalette::WindowText)),
                           QStringLiteral("Rafraîchir"), this);
    refresh_->setObjectName(QStringLiteral("memberInvoices.refresh"));
    refresh_->setToolTip(QStringLiteral("Rafraîchir"));
    // F5 stands for pulling the list down.
    refresh_->setShortcut(QKeySequence::Refresh);
    // F5 works while the focus is in a widget the action was added to or in one of its children,
    // hence addAction() on the screen itself.
    refresh_->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(refresh_);
    connect(refresh_, &QAction::triggered, this, [this] {
        if (loading_) return;
        // Only a member's own invoices are ever asked for.
        run(session_.is(Role::Client) ? loadInvoices() : start());
    });
    addTitleAction(refresh_);

    auto *body = new QWidget(this);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(24, 16, 24, 16);
    column->setSpacing(14);

    // "Société" above the search: a choice among several companies, the name of one.
    societeRow_ = new QWidget(body);
    auto *row = new QHBoxLayout(societeRow_);
    row->setContentsMargins(0, 0, 0, 0);
    auto *societeLabel = new QLabel(societeRow_);
    setLiteralText(societeLabel, QStringLiteral("Société"));
    societeChoice_ = new ChoiceList(QStringLiteral("memberInvoices.societe"), societeRow_);
    societeChoice_->setNoneEntry(QStringLiteral("Toutes mes sociétés"));
    labelInput(societeLabel, societeChoice_);
    societeText_ = new QLabel(societeRow_);
    societeText_->setObjectName(QStringLiteral("memberInvoices.societeText"));
    societeText_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(societeLabel);
    row->addWidget(societeChoice_, 1);
    row->addWidget(societeText_, 1);
    societeRow_->hide();
    column->addWidget(societeRow_);
    connect(societeChoice_, &ChoiceList::valueChosen, this, [this](const QVariant &value) {
        // The none entry comes as an invalid QVariant and empties selected_. There is no test of
        // loading_ here: a choice made during a load starts a newer one, and the older answer is
        // dropped by its number.
        selected_ = value.isValid() ? std::optional<int>(value.toInt()) : std::nullopt;
        run(loadInvoices());
    });
    search_ = new SearchCard(QStringLiteral("Rechercher (numéro, date, émetteur)"),
                             QStringLiteral("memberInvoices.search"), body);
    setInputLabel(search_->field(), QStringLiteral("Rechercher (numéro, date, émetteur)"));
    connect(search_, &SearchCard::textChanged, this, [this] { refilter(); });
    column->addWidget(search_);

    pages_ = new QStackedWidget(body);
    auto *busyPage = new QWidget(pages_);
    auto *busyLayout = new QVBoxLayout(busyPage);
    busy_ = new BusyIndicator(busyPage, 40);
    busy_->setObjectName(QStringLiteral("memberInvoices.busy"));
    busyLayout->addWidget(busy_, 0, Qt::AlignCenter);
    // The busy page must be added first, because showState() picks it by index 0 and the others by
    // pointer.
    pages_->addWidget(busyPage);

    errorState_ = new ErrorState(QString(), QStringLiteral("memberInvoices.error"), pages_);
    errorState_->setRetryVisible(true);
    errorState_->actionButton()->setIcon(
        icons::themed(Icon::Refresh, palette().color(QPalette::ButtonText), 18));
    // Retrying goes back to the session, since the error shown may come from there or from the
    // companies, not only from the invoices.
    connect(errorState_, &ErrorState::retryRequested, this, [this] { run(start()); });
    pages_->addWidget(errorState_);

    emptyState_ = new EmptyState(QStringLiteral("Aucune facture trouvée"), Icon::Receipt,
                                 QStringLiteral("memberInvoices.empty"), pages_);
    pages_->addWidget(emptyState_);

    cards_ = new LazyCardList(QStringLiteral("memberInvoices.cards"), pages_);
    cards_->setMaximumCardWidth(880);
    pages_->addWidget(cards_);
    column->addWidget(pages_, 1);
    setBody(body);
    showState();
}

QCoro::Task<> MemberInvoicesScreen::opened()
{
    co_await start();
}

QCoro::Task<> MemberInvoicesScreen::start()
{
    // Taken before the first wait and compared after each one. If this load is 3 and another
    // starts meanwhile, loads_ becomes 4 and load 3 leaves without touching the fields, not even
    // loading_, which by then belongs to load 4.
    const int load = ++loads_;
    loading_ = true;
    error_.clear();
    showState();
    try {
        Session session = co_await Session::readOrNone();
        if (load != loads_) co_return;
        session_ = std::move(session);
        if (!session_.isSignedIn()) {
            error_ = QStringLiteral("Utilisateur non authentifié");
        } else if (!session_.is(Role::Client)) {
            error_ = QStringLiteral("Fonction réservée aux membres");
        } else {
            std::vector<SocieteDto> mine = co_await SocietesService().mineList();
            if (load != loads_) co_return;
            societes_ = std::move(mine);
            // A single company is selected at once, because offerSocietes() then shows a plain
            // name with nothing to pick. An earlier choice survives a new start().
            if (!selected_ && societes_.size() == 1 && societes_.front().id) selected_ = societes_.front().id;
            offerSocietes();
            // loadInvoices() takes a newer number and looks after its own errors, loading_ and the
            // page, so start() has to leave right after it. The closing lines serve only the
            // refusals and failures met above.
            co_await loadInvoices();
            co_return;
        }
    } catch (const std::exception &e) {
        if (load != loads_) co_return;
        error_ = noticeText(e);
    }
    loading_ = false;
    showState();
}

void MemberInvoicesScreen::offerSocietes()
{
    // A company without an id cannot be asked for and is left out. The pointers lead into
    // societes_, which must not change while this method runs.
    std::vector<const SocieteDto *> withId;
    for (const SocieteDto &s : societes_)
        if (s.id) withId.push_back(&s);
    QList<Choice> choices;
    for (const SocieteDto *s : withId)
        choices.append({*s->id, s->nom + QStringLiteral(" (id:") + QString::number(*s->id) + u')'});
    societeChoice_->setChoices(choices);
    societeChoice_->setValue(selected_ ? QVariant(*selected_) : QVariant());
    // Several companies give the list, exactly one gives its name as text, and none hides the
    // whole row.
    const bool several = withId.size() > 1;
    const bool one = withId.size() == 1;
    societeChoice_->setVisible(several);
    setLiteralText(societeText_, one ? withId.front()->nom : QString());
    societeText_->setVisible(one);
    societeRow_->setVisible(several || one);
}

QCoro::Task<> MemberInvoicesScreen::loadInvoices()
{
    const int load = ++loads_;
    loading_ = true;
    showState();
    try {
        std::vector<DocHeadDto> list = co_await InvoicesService().list(200, session_.userId(), selected_);
        if (load != loads_) co_return;
        // Strictly greater puts the newest first, and the stable sort leaves invoices of one date
        // in the order the service gave them.
        std::stable_sort(list.begin(), list.end(), [](const DocHeadDto &a, const DocHeadDto &b) {
            return invoicetext::sortDate(a.date) > invoicetext::sortDate(b.date);
        });
        invoices_ = std::move(list);
        error_.clear();
    } catch (const std::exception &e) {
        if (load != loads_) co_return;
        // invoices_ keeps its earlier content on a failure. The cards are still rebuilt from it
        // below, but showState() puts the error before them.
        error_ = noticeText(e);
    }
    loading_ = false;
    refilter();
}

void MemberInvoicesScreen::refilter()
{
    const QString needle = sortText(search_->text().trimmed());
    shown_.clear();
    // One match among number, issuer and date is enough. A missing issuer counts as an empty text,
    // which no typed needle matches.
    for (const DocHeadDto &h : invoices_)
        if (needle.isEmpty() || invoicetext::numberText(h).contains(needle) ||
            sortText(h.issuerName.value_or(QString())).contains(needle) ||
            invoicetext::date(h.date).contains(needle))
            shown_.push_back(h);
    // A card is made from its index in shown_, so whoever changes shown_ must reset the list with
    // the new size; otherwise an index could mean another invoice or lie past the end.
    cards_->reset(int(shown_.size()), [this](int index) { return makeCard(index); });
    showState();
}

void MemberInvoicesScreen::showState()
{
    setBusy(loading_);
    refresh_->setEnabled(!loading_);
    busy_->setRunning(loading_);
    // The order of the tests matters: loading hides an earlier error, and an error hides the cards
    // of an earlier load. A search without a match and a member without invoices end on the same
    // empty page.
    if (loading_) {
        pages_->setCurrentIndex(0);
    } else if (!error_.isEmpty()) {
        errorState_->setText(error_);
        pages_->setCurrentWidget(errorState_);
    } else if (shown_.empty()) {
        pages_->setCurrentWidget(emptyState_);
    } else {
        pages_->setCurrentWidget(cards_);
    }
}

QWidget *MemberInvoicesScreen::makeCard(int index)
{
    const DocHeadDto &h = shown_[size_t(index)];
    // The buttons below capture this copy, because h refers into shown_, which the next refilter()
    // empties and fills again.
    const int id = h.id;
    auto *card = new QFrame();
    card->setObjectName(QStringLiteral("memberInvoices.card.%1").arg(id));
    setStyleRole(card, StyleRole::Card);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(18, 12, 18, 12);
    row->setSpacing(14);
    auto *mark = new QLabel(card);
    mark->setPixmap(
        icons::themed(Icon::Receipt, card->palette().color(QPalette::Highlight), 28).pixmap(28, 28));
    row->addWidget(mark, 0, Qt::AlignVCenter);

    auto *texts = new QVBoxLayout();
    texts->setSpacing(2);
    QLabel *title = cardText(card, QStringLiteral("title"), invoicetext::heading(h));
    setStyleRole(title, StyleRole::CardTitle);
    texts->addWidget(title);
    texts->addWidget(
        cardText(card, QStringLiteral("date"), QStringLiteral("Date: ") + invoicetext::dateOrDash(h.date)));
    texts->addWidget(
        cardText(card, QStringLiteral("total"),
                 QStringLiteral("Total: ") + invoicetext::money(h.toPay) + QStringLiteral(" €")));
    if (h.issuerName && !h.issuerName->isEmpty()) {
        QLabel *issuer =
            cardText(card, QStringLiteral("issuer"), QStringLiteral("Établie par ") + *h.issuerName);
        setStyleRole(issuer, StyleRole::Muted);
        texts->addWidget(issuer);
    }
    row->addLayout(texts, 1);

    auto *details =
        new QPushButton(icons::themed(Icon::Eye, palette().color(QPalette::ButtonText), 18), QString(), card);
    details->setObjectName(card->objectName() + QStringLiteral(".details"));
    setLiteralText(details, QStringLiteral("Voir détails"));
    connect(details, &QPushButton::clicked, this, [this, id] { run(openDetail(id)); });
    auto *pdf = new QPushButton(card);
    pdf->setObjectName(card->objectName() + QStringLiteral(".pdf"));
    setLiteralText(pdf, QStringLiteral("PDF"));
    setInputLabel(pdf, QStringLiteral("PDF de la ") + invoicetext::heading(h));
    connect(pdf, &QPushButton::clicked, this, [this, id] { run(openPdf(id)); });
    row->addWidget(details, 0, Qt::AlignVCenter);
    row->addWidget(pdf, 0, Qt::AlignVCenter);
    return card;
}

QCoro::Task<> MemberInvoicesScreen::openDetail(int invoiceId)
{
    // Outside a navigation stack there is nowhere to push the detail, and the click does nothing.
    if (!navigator()) co_return;
    co_await navigator()->push(new InvoiceDetailScreen(invoiceId));
}

QCoro::Task<> MemberInvoicesScreen::openPdf(int invoiceId)
{
    co_await openInvoicePdf(this, invoiceId);
}
