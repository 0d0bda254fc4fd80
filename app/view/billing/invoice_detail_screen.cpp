/*
 * Shows one invoice on a stack of three pages: busy, error and content. The constructor builds
 * them all and starts on the busy page; opened() then calls load(), which reads the invoice,
 * completes it into a payload, stores that and has show() fill the labels and the table. A failure
 * leads to the error page, whose retry runs load() again. The PDF action follows the same states:
 * it is enabled only once a payload is there, and disabled while a PDF is being opened.
 */
#include "view/billing/invoice_detail_screen.h"

#include "services/errors.h"
#include "view/billing/invoice_pdf_opener.h"
#include "view/billing/invoice_texts.h"
#include "widgets/accessibility.h"
#include "widgets/app_style.h"
#include "widgets/busy_indicator.h"
#include "widgets/data_table.h"
#include "widgets/error_state.h"
#include "widgets/icons.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

using DetailModel = ListModel<InvoiceDetailLine>;

// A missing amount reads as zero here, whereas a missing VAT rate is shown as "—" by its own
// column.
QString detailMoney(const std::optional<double> &value)
{
    return invoicetext::money(value.value_or(0));
}

// The numeric helper gives the five figure columns the same alignment, so only title, text and
// width differ. "Article" alone has no width set.
std::vector<DetailModel::Column> detailColumns()
{
    const auto numeric = [](QString title, std::function<QVariant(const InvoiceDetailLine &)> text,
                            int width) {
        return DetailModel::Column{.title = std::move(title),
                                   .text = std::move(text),
                                   .alignment = DetailModel::Numeric,
                                   .width = width};
    };
    return {
        {.title = QStringLiteral("#"),
         .text = [](const InvoiceDetailLine &l) { return QVariant(l.position); },
         .width = 56},
        {.title = QStringLiteral("Article"),
         .text = [](const InvoiceDetailLine &l) { return QVariant(invoicetext::orDash(l.line.artName)); }},
        numeric(
            QStringLiteral("Qté"),
            [](const InvoiceDetailLine &l) { return QVariant(l.line.qty.value_or(0)); }, 80),
        numeric(
            QStringLiteral("PU (€)"),
            [](const InvoiceDetailLine &l) { return QVariant(detailMoney(l.line.unitPrice)); }, 110),
        numeric(
            QStringLiteral("TVA %"),
            [](const InvoiceDetailLine &l) {
                // A rate of 0 is a real rate, so a missing one must not look like it.
                return QVariant(l.line.vatPc ? invoicetext::money(*l.line.vatPc) : QStringLiteral("—"));
            },
            90),
        numeric(
            QStringLiteral("Montant HT (€)"),
            [](const InvoiceDetailLine &l) { return QVariant(detailMoney(l.line.amount)); }, 150),
        numeric(
            QStringLiteral("TTC (€)"),
            [](const InvoiceDetailLine &l) { return QVariant(detailMoney(l.line.amtVatInc)); }, 120),
    };
}

// A card of one party: an icon and a title over its lines, "—" without any.
QFrame *partyCard(const QString &name, Icon icon, QLabel *&title, QLabel *&lines, QWidget *parent)
{
    // The card owns both labels; title and lines merely hand their pointers back to the caller,
    // which fills in the texts later.
    auto *card = new QFrame(parent);
    card->setObjectName(name);
    setStyleRole(card, StyleRole::Card);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(18, 14, 18, 14);
    row->setSpacing(14);
    auto *mark = new QLabel(card);
    mark->setObjectName(name + QStringLiteral(".icon"));
    mark->setPixmap(icons::themed(icon, card->palette().color(QPalette::Highlight), 28).pixmap(28, 28));
    row->addWidget(mark, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout();
    texts->setSpacing(6);
    title = new QLabel(card);
    title->setObjectName(name + QStringLiteral(".title"));
    setStyleRole(title, StyleRole::CardTitle);
    texts->addWidget(title);
    lines = new QLabel(card);
    lines->setObjectName(name + QStringLiteral(".lines"));
    // Plain text shows a name containing "<" or "&" as it is, and keeps the line breaks that
    // showPartyLines() puts between the lines.
    lines->setTextFormat(Qt::PlainText);
    lines->setTextInteractionFlags(Qt::TextSelectableByMouse);
    texts->addWidget(lines);
    texts->addStretch(1);
    row->addLayout(texts, 1);
    return card;
}

// Joins the lines into the one label of the card: two lines become a text with a single break
// between them, and an empty list becomes "—" so that the card is never blank.
void showPartyLines(QLabel *label, const QStringList &lines)
{
    setLiteralText(label, lines.isEmpty() ? QStringLiteral("—") : lines.join(u'\n'));
}

} // namespace

InvoiceDetailScreen::InvoiceDetailScreen(int invoiceId, QWidget *parent)
    : Screen(QStringLiteral("Facture"), parent), invoiceId_(invoiceId)
{
    setObjectName(QStringLiteral("invoiceDetail"));
    pdf_ = new QAction(icons::themed(Icon::Receipt, palette().color(QPalette::WindowText)),
                       QStringLiteral("PDF"), this);
    pdf_->setObjectName(QStringLiteral("invoiceDetail.pdf"));
    pdf_->setToolTip(QStringLiteral("PDF"));
    // The slot cannot wait for a coroutine, so the task is handed to run(), as the retry below
    // does with load().
    connect(pdf_, &QAction::triggered, this, [this] { run(openPdf()); });
    addTitleAction(pdf_);

    pages_ = new QStackedWidget(this);
    auto *busyPage = new QWidget(pages_);
    auto *busyLayout = new QVBoxLayout(busyPage);
    busy_ = new BusyIndicator(busyPage, 40);
    busy_->setObjectName(QStringLiteral("invoiceDetail.busy"));
    busyLayout->addWidget(busy_, 0, Qt::AlignCenter);
    // This page must be added first: the busy state is selected by index 0, the two other pages by
    // their pointers.
    pages_->addWidget(busyPage);

    error_ = new ErrorState(QString(), QStringLiteral("invoiceDetail.error"), pages_);
    error_->setRetryVisible(true);
    connect(error_, &ErrorState::retryRequested, this, [this] { run(load()); });
    pages_->addWidget(error_);

    content_ = new QWidget(pages_);
    auto *column = new QVBoxLayout(content_);
    column->setContentsMargins(24, 16, 24, 16);
    column->setSpacing(10);
    heading_ = new QLabel(content_);
    heading_->setObjectName(QStringLiteral("invoiceDetail.heading"));
    setStyleRole(heading_, StyleRole::StatValue);
    column->addWidget(heading_);
    date_ = new QLabel(content_);
    date_->setObjectName(QStringLiteral("invoiceDetail.date"));
    setStyleRole(date_, StyleRole::Muted);
    column->addWidget(date_);

    auto *cards = new QHBoxLayout();
    cards->setSpacing(16);
    // A local is enough for this title, which is set once below; the issuer's title is a member
    // because show() chooses its text for each invoice.
    QLabel *customerTitle = nullptr;
    cards->addWidget(partyCard(QStringLiteral("invoiceDetail.issuer"), Icon::Business, issuerTitle_,
                               issuerLines_, content_),
                     1);
    cards->addWidget(partyCard(QStringLiteral("invoiceDetail.customer"), Icon::Person, customerTitle,
                               customerLines_, content_),
                     1);
    setLiteralText(customerTitle, QStringLiteral("Client"));
    column->addSpacing(6);
    column->addLayout(cards);
    column->addSpacing(6);

    // The model belongs to the screen and starts without rows; show() replaces them all on each
    // successful load.
    linesModel_ = new DetailModel(this);
    linesModel_->setColumns(detailColumns());
    lines_ = new DataTable(linesModel_, QStringLiteral("invoiceDetail.lines"), content_);
    lines_->setEmptyText(QStringLiteral("Aucune ligne"));
    column->addWidget(lines_, 1);

    total_ = new QLabel(content_);
    total_->setObjectName(QStringLiteral("invoiceDetail.total"));
    total_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setStyleRole(total_, StyleRole::CardTitle);
    column->addWidget(total_);
    pages_->addWidget(content_);

    setBody(pages_);
    // The same state as at the start of load(), and in line with loading_ being true from
    // construction: until opened() runs, the screen shows the busy page and not an empty invoice.
    pdf_->setEnabled(false);
    busy_->setRunning(true);
    pages_->setCurrentIndex(0);
}

QCoro::Task<> InvoiceDetailScreen::opened()
{
    co_await load();
}

QCoro::Task<> InvoiceDetailScreen::load()
{
    // The whole busy state is set before the first co_await, so it is in place while the server is
    // asked. A retry needs it as much as the first load, as it starts from the error page.
    loading_ = true;
    setBusy(true);
    busy_->setRunning(true);
    pages_->setCurrentIndex(0);
    pdf_->setEnabled(false);
    try {
        // Two steps have to succeed, reading the invoice and completing it into the payload.
        // payload_ is assigned only after both, so a failure in either never leaves a half-read
        // invoice behind.
        InvoiceDetail invoice = co_await InvoicesService().getById(invoiceId_);
        InvoicePayload payload = co_await loadInvoicePayload(std::move(invoice));
        payload_ = std::move(payload);
        // Reads the stored payload, the local one having been moved from. The labels are filled
        // before the content page is brought forward.
        show(*payload_);
        pages_->setCurrentWidget(content_);
        pdf_->setEnabled(true);
    } catch (const std::exception &e) {
        // The PDF action stays disabled here, as it was set before the reading began.
        error_->setText(QStringLiteral("Erreur: ") + noticeText(e));
        pages_->setCurrentWidget(error_);
    }
    // Reached after a success and after a caught error alike, so that neither leaves the screen
    // busy.
    loading_ = false;
    busy_->setRunning(false);
    setBusy(false);
}

void InvoiceDetailScreen::show(const InvoicePayload &payload)
{
    const DocHeadDto &h = payload.head;
    setLiteralText(heading_, invoicetext::heading(h));
    setLiteralText(date_, QStringLiteral("Date: ") + invoicetext::dateOrDash(h.date));
    // A payload with a coach was issued by him; otherwise the issuer is the company.
    setLiteralText(issuerTitle_, payload.coach ? QStringLiteral("Coach") : QStringLiteral("Société"));
    showPartyLines(issuerLines_, payload.issuerLines());
    showPartyLines(customerLines_, payload.customerLines());
    std::vector<InvoiceDetailLine> rows;
    rows.reserve(payload.lines.size());
    // Positions are counted here in the order of the payload, not read from the lines: three lines
    // are numbered 1, 2 and 3.
    int position = 1;
    for (const DocDetDto &line : payload.lines)
        rows.push_back({position++, line});
    linesModel_->setRows(std::move(rows));
    // The amount comes from the invoice's head; it is not added up from the rows, so it need not
    // equal the sum of the displayed figures.
    setLiteralText(total_,
                   QStringLiteral("Total à payer: ") + invoicetext::money(h.toPay) + QStringLiteral(" €"));
}

QCoro::Task<> InvoiceDetailScreen::openPdf()
{
    // The action's enabled state serves as the lock: a second request arriving while the invoice
    // loads or a PDF is being opened ends here.
    if (!pdf_->isEnabled()) co_return;
    pdf_->setEnabled(false);
    co_await openInvoicePdf(this, invoiceId_);
    // Enabled again only if an invoice is loaded, which keeps the rule that the action needs a
    // payload.
    pdf_->setEnabled(payload_.has_value());
}
