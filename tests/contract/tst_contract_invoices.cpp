// The studio's invoicing through the real screens, offscreen, against a real
// kelumo-server process with demo data: the administrator sells a member a
// credit pack, invoices it from the member's credit history, finds it in the
// invoice list and opens, reads and saves its PDF; the member then finds the
// same invoice in his own list and opens its PDF.

#include "demo_sessions.h"
#include "pdf/pdf_reader.h"
#include "server_process.h"
#include "services/auth_service.h"
#include "services/decomptes_service.h"
#include "services/errors.h"
#include "services/societes_service.h"
#include "services/tarifs_service.h"
#include "services/typecours_service.h"
#include "services/users_service.h"
#include "test_env.h"
#include "view/billing/invoice_params_dialog.h"
#include "view/billing/invoices_list_screen.h"
#include "view/billing/member_decomptes_history_screen.h"
#include "view/billing/member_invoices_screen.h"
#include "view/billing/pdf_preview_screen.h"
#include "view/billing/purchase_credits_screen.h"
#include "widgets/choice_list.h"
#include "widgets/data_table.h"
#include "widgets/lazy_card_list.h"
#include "widgets/navigation_stack.h"
#include "widgets/notices.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

using namespace std::chrono_literals;

const QString AdminEmail = QStringLiteral("admin@kelumo.demo");
// Chloé Martin, a member of Studio Lumière only.
const QString MemberEmail = QStringLiteral("membre03@kelumo.demo");
// Compared with the "Tiers" column of the staff list and searched for in the text of the PDF,
// accents included.
const QString MemberName = QStringLiteral("Chloé Martin");
const QString Studio = QStringLiteral("Studio Lumière");
const QString PackName = QStringLiteral("Carte 10 cours Pilates");

// An unreadable file gives an empty array, which can't equal the bytes of a real PDF, so the
// comparison in the test fails with no separate check.
QByteArray invoiceFileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A stack with a home screen under the screens the test pushes.
struct InvoiceFlowStack
{
    // The home screen stays at depth 1, so a depth of 1 later means that the pushed screens are
    // gone.
    NavigationStack stack;
    InvoiceFlowStack()
    {
        stack.resize(1200, 800);
        stack.show(new Screen(QStringLiteral("Accueil")));
        stack.QWidget::show();
    }
    QString notices() const { return stack.notices()->history().join(QStringLiteral(" | ")); }
    // Looks for one entry equal to the whole text. To find a fragment inside some notice, search
    // the joined text of notices() instead.
    bool noticed(const QString &text) const { return stack.notices()->history().contains(text); }
};

// The visible row of a list screen whose record passes `match`, or -1.
template <typename Row, typename Match> int visibleRowOf(ListModel<Row> *model, Match match)
{
    // Counts through the visible rows, so the result can go straight to rowAt(), index() or
    // clickRowAction(). It holds only until the model changes; after a reload the row has to be
    // searched again.
    for (int r = 0; r < model->visibleCount(); ++r)
        if (match(model->rowAt(r))) return r;
    return -1;
}

// The action is reached by its rectangle in the table and not as a button of its own, so the click
// goes to the view's viewport at the centre of that rectangle. An empty rectangle means that the
// row shows no such action, and its name becomes the failure message.
template <typename Row> void clickRowAction(ListScreen<Row> *screen, int row, const QString &name)
{
    const QRect rect = screen->table()->actionRect(row, name);
    QVERIFY2(!rect.isEmpty(), qPrintable(name));
    QTest::mouseClick(screen->table()->view()->viewport(), Qt::LeftButton, {}, rect.center());
}

} // namespace

// Runs one long scenario in which the sale feeds the history, the history the invoice, and the
// invoice both lists, so a step cannot be moved ahead of the one before it. As sessions_ refers to
// server_ and to the fake secure store, those two are declared first.
class TestContractInvoices : public QObject
{
    Q_OBJECT

    ServerProcess server_;
    FakePlatform fakes_ = FakePlatform::install();
    DemoSessions sessions_{server_, *fakes_.secure};
    std::unique_ptr<FakeNavigationHost> navigation_;
    QTemporaryDir folders_;

    // Checks the preview of an invoice: a PDF titled after its number, whose
    // text names the member and the amount.
    static void checkPreview(PdfPreviewScreen *preview, int number, const QString &amount)
    {
        // For number 12 the title is "invoice_12.pdf" and the text must hold "Facture #12". The
        // amount comes already formatted, so "170.00" is searched for as "Total à payer: 170.00
        // €".
        QCOMPARE(preview->title(), QStringLiteral("invoice_%1.pdf").arg(number));
        // The signature is checked before parsing, so that an error page received in place of a
        // PDF shows its first 16 bytes in the message.
        QVERIFY2(preview->bytes().startsWith("%PDF"), preview->bytes().left(16).constData());
        const ReadPdf pdf(preview->bytes());
        QVERIFY(pdf.ok());
        const QString text = pdf.allText();
        QVERIFY2(text.contains(MemberName), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Facture #%1").arg(number)), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Total à payer: %1 €").arg(amount)), qPrintable(text));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(folders_.isValid());
        const QString failure = server_.start();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        server_.pointClientHere();
        navigation_ = std::make_unique<FakeNavigationHost>();
        // The download and temporary folders are moved under a directory that disappears with the
        // test object, so saving a PDF leaves nothing in the user's own folders. Both are created
        // here, before a screen can write to them.
        fakes_.folders->downloads = folders_.filePath(QStringLiteral("Téléchargements"));
        fakes_.folders->temp = folders_.filePath(QStringLiteral("tmp"));
        QVERIFY(QDir().mkpath(fakes_.folders->downloads) && QDir().mkpath(fakes_.folders->temp));
        // This first sign-in records the member's claims, which idOf() reads later; the
        // administrator follows and is the current account when the test begins.
        QVERIFY(sessions_.signInAs(MemberEmail));
        QVERIFY(sessions_.signInAs(AdminEmail));
    }

    void cleanupTestCase()
    {
        // The navigation host goes while the server still runs, the reverse of the order in
        // initTestCase.
        navigation_.reset();
        server_.stop();
    }

    // Two packs sold, invoiced from the history, found in the staff list and
    // in the member's own, with a PDF that names him and the amount.
    void soldPackIsInvoicedAndReadByTheMember()
    {
        QVERIFY(sessions_.signInAs(AdminEmail));
        const int memberId = sessions_.idOf(MemberEmail);
        const auto companies = run(SocietesService().mineList());
        const auto lumiere = std::find_if(companies.begin(), companies.end(),
                                          [](const SocieteDto &s) { return s.nom == Studio; });
        QVERIFY(lumiere != companies.end() && lumiere->id);
        const int societeId = *lumiere->id;
        const auto types = run(TypeCoursService().list(societeId));
        const auto pilates = std::find_if(types.begin(), types.end(), [](const TypeCoursDto &t) {
            return t.nom == QStringLiteral("Pilates");
        });
        QVERIFY(pilates != types.end() && pilates->id);
        // The purchase screen names its fields after the course type, so for type 4 the price list
        // is "purchase.tarif.4".
        const QString typeKey = QString::number(*pilates->id);
        const UserDto member = run(UsersService().getById(memberId));
        // Makes sure that the id from the token's claims leads to the expected account before
        // anything is sold to it.
        QCOMPARE(member.email, MemberEmail);
        // Kept whole and not just counted, because the new movement is recognised below by an id
        // that is not in this list.
        const auto before = run(DecomptesService().list(memberId, societeId));

        InvoiceFlowStack ui;

        // 1. The sale: two packs of ten at the pack's price.
        auto *purchase = new PurchaseCreditsScreen(societeId, member);
        bool sold = false;
        connect(purchase, &Screen::finished, this, [&] { sold = true; });
        ui.stack.push(purchase);
        ChoiceList *tarif = nullptr;
        // The pointer is assigned again on each try, since the list may not exist until the screen
        // has loaded its data. It must also be enabled before a choice is made.
        QTRY_VERIFY_WITH_TIMEOUT((tarif = purchase->findChild<ChoiceList *>("purchase.tarif." + typeKey)) &&
                                     tarif->isEnabled(),
                                 15000);
        // The label may go on after the pack's name, so only its start is compared. A result above
        // 0 rules out both -1, when nothing matches, and the first entry.
        const int pack = tarif->findText(PackName, Qt::MatchStartsWith);
        QVERIFY2(pack > 0, qPrintable(tarif->itemText(1)));
        tarif->setCurrentIndex(pack);
        // Setting the index from code does not count as a user's choice, so the activation is sent
        // by hand for the screen to fill in the price.
        emit tarif->activated(pack);
        auto *price = purchase->findChild<QLineEdit *>("purchase.prix." + typeKey);
        // Nobody typed this price: it shows that the screen took it from the chosen pack. It is
        // for one pack, so two come to 170.00.
        QCOMPARE(price->text(), QStringLiteral("85.00"));
        auto *quantity = purchase->findChild<QLineEdit *>("purchase.quantite." + typeKey);
        QVERIFY(quantity->isEnabled());
        // The key typed next replaces the selected text; without the selection, a "1" already
        // there would become "12" or "21".
        quantity->selectAll();
        QTest::keyClicks(quantity, QStringLiteral("2"));
        // The quantity counts packs and not credits: 2 packs of 10 courses make 20 credits, while
        // the total is 2 x 85.00 = 170.00.
        QCOMPARE(purchase->findChild<QLabel *>("purchase.help." + typeKey)->text(),
                 QStringLiteral("x 10 cours = 20 crédits"));
        QCOMPARE(purchase->findChild<QLabel *>(QStringLiteral("purchase.total"))->text(),
                 QStringLiteral("Total: 170.00 €"));
        purchase->findChild<QAction *>(QStringLiteral("purchase.save"))->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(sold, 15000);
        QVERIFY2(ui.noticed(QStringLiteral("Achat(s) enregistrés")), qPrintable(ui.notices()));
        QTRY_COMPARE(ui.stack.depth(), 1);

        const auto after = run(DecomptesService().list(memberId, societeId));
        // Two packs of one type are stored as a single movement of 20 credits, not as two
        // movements of 10.
        QCOMPARE(after.size(), before.size() + 1);
        // The new movement is the one whose id was absent before the sale, so the order in which
        // the server lists them does not matter.
        const auto bought = std::find_if(after.begin(), after.end(), [&](const DecompteDto &d) {
            return std::none_of(before.begin(), before.end(),
                                [&](const DecompteDto &b) { return b.id == d.id; });
        });
        QVERIFY(bought != after.end() && bought->id);
        QCOMPARE(bought->quantite, 20);
        QCOMPARE(bought->montant, std::optional<double>(170.0));
        QCOMPARE(bought->typeCoursId, pilates->id);
        QVERIFY(!bought->invoiced);
        const int boughtId = *bought->id;

        // 2. The history: the purchase chosen, "Créer facture", the dialog's
        // proposed number accepted.
        auto *history = new MemberDecomptesHistoryScreen(societeId, member, invoiceParamsDialog());
        ui.stack.push(history);
        QTRY_COMPARE_WITH_TIMEOUT(history->model()->state(), ListModelBase::State::Rows, 15000);
        QTRY_VERIFY(!history->isBusy());
        const auto isBought = [&](const DecompteLedgerEntry &e) { return e.movement.id == boughtId; };
        int row = visibleRowOf(history->model(), isBought);
        QVERIFY(row >= 0);
        // Selecting is offered while the movement has no invoice; the same check is reversed once
        // the invoice exists.
        QVERIFY(history->model()->actionOffered(row, QStringLiteral("select")));
        auto *create = history->findChild<QAction *>(QStringLiteral("decomptes.create"));
        // With nothing selected the action is shown but disabled, and choosing the purchase must
        // be what enables it.
        QVERIFY(create && create->isVisible() && !create->isEnabled());
        clickRowAction(history, row, QStringLiteral("select"));
        // The selection holds ids of movements, not row numbers, so it can be compared with the
        // purchase directly.
        QCOMPARE(history->selection(), std::vector<int>{boughtId});
        QVERIFY(create->isEnabled());
        create->trigger();
        InvoiceParamsDialog *dialog = nullptr;
        // The dialog is a child of the history screen and is searched for until it is both created
        // and visible.
        QTRY_VERIFY((dialog = history->findChild<InvoiceParamsDialog *>()) && dialog->isVisible());
        auto *numberField = dialog->findChild<QLineEdit *>(QStringLiteral("invoiceParams.number"));
        // The proposed number is filled in after the dialog opens, so an empty field only means
        // that it has not arrived yet.
        QTRY_VERIFY_WITH_TIMEOUT(!numberField->text().isEmpty(), 15000);
        // toInt() gives 0 for text that is no number, and the check for at least 1 then fails with
        // that text as its message.
        const int number = numberField->text().toInt();
        QVERIFY2(number >= 1, qPrintable(numberField->text()));
        QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("invoiceParams.jnl"))->text(),
                 QStringLiteral("VEN"));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("invoiceParams.create")),
                          Qt::LeftButton);
        // The notice carries the invoice's id, which the test does not know yet, so only its
        // beginning and end are compared here. The exact text is checked once the id has been read
        // from the history.
        QTRY_VERIFY_WITH_TIMEOUT(std::any_of(ui.stack.notices()->history().begin(),
                                             ui.stack.notices()->history().end(),
                                             [](const QString &n) {
                                                 return n.startsWith(QStringLiteral("Facture #")) &&
                                                        n.endsWith(QStringLiteral(" créée"));
                                             }),
                                 15000);
        // Read again: the purchase is invoiced and leads to its invoice.
        QTRY_VERIFY_WITH_TIMEOUT((row = visibleRowOf(history->model(), isBought)) >= 0 &&
                                     history->model()->actionOffered(row, QStringLiteral("invoice")),
                                 15000);
        QVERIFY(!history->model()->actionOffered(row, QStringLiteral("select")));
        // The column is found by its heading, so moving columns does not break the test. This cell
        // shows the invoice's number, whereas the notice above shows its id; the two may differ.
        QCOMPARE(
            history->model()
                ->data(history->model()->index(row, history->model()->columnOf(QStringLiteral("Facture"))))
                .toString(),
            QStringLiteral("Facture #%1").arg(number));
        // The row now offers "invoice", so its entry has an invoice to read. From here on this id,
        // not the number, finds the invoice in both lists.
        const int invoiceId = history->model()->rowAt(row).invoice->id;
        QVERIFY2(ui.noticed(QStringLiteral("Facture #%1 créée").arg(invoiceId)), qPrintable(ui.notices()));
        // Searches the joined text, so the word is caught inside a notice of any wording.
        QVERIFY2(!ui.notices().contains(QStringLiteral("indisponibles")), qPrintable(ui.notices()));
        ui.stack.pop(history);

        // 3. The staff list: the invoice with the member and the amount; its PDF
        // read back and saved into the downloads folder.
        auto *list = new InvoicesListScreen();
        ui.stack.push(list);
        // Any state but Loading will do at this point: the list may still be set to another
        // company, where having no rows is no failure.
        QTRY_VERIFY_WITH_TIMEOUT(list->model()->state() != ListModelBase::State::Loading, 15000);
        // The company is chosen only when the choice is shown and the filter is not already on the
        // studio; otherwise the list is used as it stands.
        if (ChoiceList *scope = list->scopeChoice();
            scope->isVisible() && list->societeFilter() != societeId) {
            const int entry = scope->findText(Studio, Qt::MatchStartsWith);
            QVERIFY(entry >= 0);
            scope->setCurrentIndex(entry);
            emit scope->activated(entry);
        }
        QTRY_COMPARE(list->societeFilter(), std::optional<int>(societeId));
        const auto isInvoice = [&](const DocHeadDto &h) { return h.id == invoiceId; };
        // The row is searched for only in the Rows state, so a reload caused by the new filter is
        // waited out, and the invoice itself must be present, not just some rows.
        QTRY_VERIFY_WITH_TIMEOUT(list->model()->state() == ListModelBase::State::Rows &&
                                     (row = visibleRowOf(list->model(), isInvoice)) >= 0,
                                 15000);
        // Takes row by reference and so reads the row found just above; columns are again named by
        // their headings.
        const auto cell = [&](const QString &column) {
            return list->model()->data(list->model()->index(row, list->model()->columnOf(column))).toString();
        };
        QCOMPARE(cell(QStringLiteral("Numéro")), QString::number(number));
        QCOMPARE(cell(QStringLiteral("Tiers")), MemberName);
        QCOMPARE(cell(QStringLiteral("Total (€)")), QStringLiteral("170.00"));
        QCOMPARE(cell(QStringLiteral("Date")), QDate::currentDate().toString(Qt::ISODate));
        clickRowAction(list, row, QStringLiteral("pdf"));
        PdfPreviewScreen *preview = nullptr;
        // The cast gives null while another screen is on top, so this waits for the preview to be
        // pushed and keeps its pointer in the same step.
        QTRY_VERIFY_WITH_TIMEOUT((preview = qobject_cast<PdfPreviewScreen *>(ui.stack.top())), 15000);
        checkPreview(preview, number, QStringLiteral("170.00"));
        // A failed check inside checkPreview() returns from that function only, so the test has to
        // stop itself before it uses the preview further.
        if (QTest::currentTestFailed()) return;

        const QString saved = fakes_.folders->downloads + QStringLiteral("/invoice_%1.pdf").arg(number);
        preview->findChild<QAction *>(QStringLiteral("pdfPreview.download"))->trigger();
        // The notice ends with the full path, so this also proves that the fake downloads folder
        // was used and that the file took the invoice's name.
        QTRY_VERIFY2(ui.noticed(QStringLiteral("PDF enregistré: ") + saved), qPrintable(ui.notices()));
        // The saved file must match the previewed document byte for byte; an empty or partly
        // written file fails here.
        QCOMPARE(invoiceFileBytes(saved), preview->bytes());
        // The fake records the addresses it is asked to open, which shows that the saved file was
        // handed over for viewing.
        QVERIFY(fakes_.urls->opened.contains(QUrl::fromLocalFile(saved)));
        // The screens are popped from the top down: the preview lies above the list that opened
        // it.
        ui.stack.pop(preview);
        ui.stack.pop(list);

        // 4. The member: the invoice in "Mes factures", and its PDF.
        QVERIFY(sessions_.signInAs(MemberEmail));
        auto *mine = new MemberInvoicesScreen();
        ui.stack.push(mine);
        QTRY_VERIFY_WITH_TIMEOUT(!mine->isLoading(), 15000);
        // Loading also ends when the request fails, so the error text is checked before the
        // invoices are searched.
        QVERIFY2(mine->errorText().isEmpty(), qPrintable(mine->errorText()));
        QVERIFY(std::any_of(mine->shown().begin(), mine->shown().end(), isInvoice));
        // Cards are built as they are needed, so those up to the last index, count - 1, are built
        // now; a card further down could otherwise not be found by name.
        mine->cards()->buildUpTo(mine->cards()->count() - 1);
        const QString card = QStringLiteral("memberInvoices.card.%1").arg(invoiceId);
        // Reads one label of the card, "memberInvoices.card.5.title" for invoice 5 and the key
        // "title". A missing label gives "<absent>", so the comparison fails with a readable text
        // instead of using a null pointer.
        const auto cardText = [&](const char *key) {
            auto *label = mine->findChild<QLabel *>(card + u'.' + QLatin1String(key));
            return label ? label->text() : QStringLiteral("<absent>");
        };
        QVERIFY(mine->findChild<QWidget *>(card));
        QCOMPARE(cardText("title"), QStringLiteral("Facture #%1").arg(number));
        QCOMPARE(cardText("total"), QStringLiteral("Total: 170.00 €"));
        auto *pdf = mine->findChild<QPushButton *>(card + QStringLiteral(".pdf"));
        QVERIFY(pdf && pdf->isVisible());
        QTest::mouseClick(pdf, Qt::LeftButton);
        // The variable still holds the preview popped earlier, but each try overwrites it, and it
        // stays null until the member's own preview is on top.
        QTRY_VERIFY_WITH_TIMEOUT((preview = qobject_cast<PdfPreviewScreen *>(ui.stack.top())), 15000);
        checkPreview(preview, number, QStringLiteral("170.00"));
        // The stack is the same since the sale, so this covers the notices of the administrator's
        // steps as well as the member's.
        QVERIFY2(!ui.notices().contains(QStringLiteral("Impossible")), qPrintable(ui.notices()));
    }
};

// Provides main() with an application object, which the widgets need. The moc file is included
// after it because the Q_OBJECT class is declared in this source and not in a header.
QTEST_MAIN(TestContractInvoices)
#include "tst_contract_invoices.moc"
