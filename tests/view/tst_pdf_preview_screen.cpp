/*
 * Runs the PDF preview screen against fake folders, a fake file chooser and a fake URL opener.
 * Each test builds a PreviewFixture, which pushes the screen onto a navigation stack, then
 * triggers its actions or clicks its buttons. Results are read back from the files on disk, the
 * calls the fakes recorded and the notice history. Outcomes that may need the event loop are
 * awaited with the QTRY macros before the plain comparisons that depend on them.
 */
#include "pdf/invoice_pdf.h"
#include "test_env.h"
#include "view/billing/pdf_preview_screen.h"
#include "widgets/navigation_stack.h"
#include "widgets/notices.h"

#include <QAction>
#include <QBuffer>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPdfDocument>
#include <QPdfView>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// A three-page invoice, as the builder makes it.
QByteArray threePages()
{
    DocHeadDto head;
    head.id = 12;
    head.thirdName = QStringLiteral("Alice Leroy");
    // The row count is what brings the layout to three pages. Two tests compare with 3, so a
    // change of row height or page layout may need another number here.
    std::vector<DocDetDto> lines(70);
    for (size_t i = 0; i < lines.size(); ++i)
        lines[i].artName = QStringLiteral("Article %1").arg(i + 1);
    return InvoicePdfBuilder::render(head, lines, {});
}

// Gives -1 while the file is absent or unreadable, so a caller can poll until the print is
// complete. firstPage is in points and stays untouched when loading fails.
int pagesOf(const QString &path, QSizeF *firstPage = nullptr)
{
    QPdfDocument doc;
    if (doc.load(path) != QPdfDocument::Error::None) return -1;
    if (firstPage) *firstPage = doc.pagePointSize(0);
    return doc.pageCount();
}

// Members are destroyed in reverse order, so the stack goes before the folder and the environment
// it was used with.
struct PreviewFixture
{
    TestEnv env;
    QTemporaryDir dir;
    NavigationStack stack;
    PdfPreviewScreen *screen;

    explicit PreviewFixture(const QString &title = QStringLiteral("invoice_12.pdf"),
                            QByteArray bytes = threePages())
    {
        env.fakes.folders->downloads = dir.filePath(QStringLiteral("Téléchargements"));
        env.fakes.folders->temp = dir.filePath(QStringLiteral("tmp"));
        // QTemporaryDir creates only its root. Both subfolders must exist, because the download
        // test writes an old copy into one of them.
        QDir().mkpath(env.fakes.folders->downloads);
        QDir().mkpath(env.fakes.folders->temp);
        stack.resize(1100, 800);
        stack.show(new Screen(QStringLiteral("Accueil")));
        // The stack's own show(), which takes a screen, hides the QWidget one, hence the qualified
        // call. Without it the isVisible() checks would fail.
        stack.QWidget::show();
        screen = new PdfPreviewScreen(std::move(bytes), title);
        stack.push(screen);
    }
    QAction *action(const char *name) const
    {
        return screen->findChild<QAction *>(QString::fromLatin1(name));
    }
    QToolButton *button(const char *name) const
    {
        return screen->findChild<QToolButton *>(QString::fromLatin1(name));
    }
    QStringList notices() const { return stack.notices()->history(); }
    // A hidden dialog counts as none, so tests can wait for closing as well as opening, even if
    // the object lives on.
    QPrintDialog *printDialog() const
    {
        QPrintDialog *d = screen->findChild<QPrintDialog *>(QStringLiteral("pdfPreview.printDialog"));
        return d && d->isVisible() ? d : nullptr;
    }
};

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestPdfPreviewScreen : public QObject
{
    Q_OBJECT
private slots:
    void showsThePagesAndZooms()
    {
        PreviewFixture f;
        QCOMPARE(f.screen->title(), QStringLiteral("invoice_12.pdf"));
        QCOMPARE(f.screen->document()->pageCount(), 3);
        QVERIFY(f.screen->view()->isVisible());
        auto *zoom = f.screen->findChild<QLabel *>(QStringLiteral("pdfPreview.zoom"));
        QCOMPARE(zoom->text(), QStringLiteral("100 %"));
        QTest::mouseClick(f.button("pdfPreview.zoomIn"), Qt::LeftButton);
        QCOMPARE(f.screen->view()->zoomFactor(), 1.25);
        QCOMPARE(zoom->text(), QStringLiteral("125 %"));
        // The step is a factor, not an addition: 1.25 / 1.25 gives 100 %, and 1 / 1.25 gives 80 %.
        // Steps of 25 points would end at 75 %.
        QTest::mouseClick(f.button("pdfPreview.zoomOut"), Qt::LeftButton);
        QTest::mouseClick(f.button("pdfPreview.zoomOut"), Qt::LeftButton);
        QCOMPARE(zoom->text(), QStringLiteral("80 %"));
        QTest::mouseClick(f.button("pdfPreview.fitWidth"), Qt::LeftButton);
        QCOMPARE(f.screen->view()->zoomMode(), QPdfView::ZoomMode::FitToWidth);
        // Every control speaks.
        for (QWidget *w : f.screen->findChildren<QWidget *>())
            if (w->objectName().startsWith(u"pdfPreview.") &&
                (qobject_cast<QToolButton *>(w) || qobject_cast<QComboBox *>(w)))
                QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(w->objectName()));
    }

    void download_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("hasDownloads");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("name kept") << "invoice_12.pdf" << true << "invoice_12.pdf";
        // Each refused character becomes one underscore: the two spaces, the é and the degree sign
        // make four.
        QTest::newRow("spaces and accents replaced")
            << "Facture Léa n°3.pdf" << true << "Facture_L_a_n_3.pdf";
        QTest::newRow("no downloads folder: temporary") << "invoice_7.pdf" << false << "invoice_7.pdf";
        // The three slashes are replaced and the dots kept, which leaves a single file name inside
        // the folder.
        QTest::newRow("no folder climbing") << "../../etc/x.pdf" << true << ".._.._etc_x.pdf";
    }
    void download()
    {
        QFETCH(QString, title);
        QFETCH(bool, hasDownloads);
        QFETCH(QString, fileName);
        PreviewFixture f(title);
        // Cleared after the screen is built, so the row passes only if the folder is looked up
        // when the download runs.
        if (!hasDownloads) f.env.fakes.folders->downloads.clear();
        const QString path =
            (hasDownloads ? f.env.fakes.folders->downloads : f.env.fakes.folders->temp) + u'/' + fileName;
        QFile old(path); // an earlier copy is replaced
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("ancien contenu, plus long que rien");
        // Closing flushes the old text now; flushed later, it could overwrite the downloaded
        // bytes.
        old.close();
        f.action("pdfPreview.download")->trigger();
        // The two checks below do not retry, so the file must be written and opened by the time
        // this notice is seen.
        QTRY_COMPARE(f.notices(), QStringList{QStringLiteral("PDF enregistré: ") + path});
        QCOMPARE(fileBytes(path), f.screen->bytes());
        QCOMPARE(f.env.fakes.urls->opened, QList<QUrl>{QUrl::fromLocalFile(path)});
    }

    void downloadThatFailsSaysWhy()
    {
        PreviewFixture f;
        // The parent folder does not exist either, and the download is expected to fail rather
        // than create it.
        f.env.fakes.folders->downloads = f.dir.filePath(QStringLiteral("absent/dossier"));
        f.action("pdfPreview.download")->trigger();
        QTRY_COMPARE(f.notices().size(), 1);
        QVERIFY2(f.notices().first().startsWith(QStringLiteral("Échec sauvegarde: Impossible d’écrire ")),
                 qPrintable(f.notices().first()));
        QVERIFY(f.env.fakes.urls->opened.isEmpty());
    }

    void shareSavesACopyWhereChosen()
    {
        PreviewFixture f(QStringLiteral("Facture 12.pdf"));
        const QString chosen = f.dir.filePath(QStringLiteral("envoi/copie.pdf"));
        QDir().mkpath(f.dir.filePath(QStringLiteral("envoi")));
        f.env.fakes.files->answer = chosen;
        f.action("pdfPreview.share")->trigger();
        // Sharing opens the folder that holds the copy, whereas a download opens the file itself.
        QTRY_COMPARE(f.env.fakes.urls->opened,
                     QList<QUrl>{QUrl::fromLocalFile(f.dir.filePath(QStringLiteral("envoi")))});
        QCOMPARE(f.env.fakes.files->asked, QStringList{QStringLiteral("Facture_12.pdf")});
        QCOMPARE(fileBytes(chosen), f.screen->bytes());

        // Cancelled, or refused by the disk: nothing written, nothing said.
        f.env.fakes.files->answer = std::nullopt;
        QTest::mouseClick(f.button("pdfPreview.bar.share"), Qt::LeftButton);
        f.env.fakes.files->answer = f.dir.filePath(QStringLiteral("absent/copie.pdf"));
        f.action("pdfPreview.share")->trigger();
        // Three requests: the saved copy, the cancelled one and the refused one.
        QTRY_COMPARE(f.env.fakes.files->asked.size(), 3);
        // An absence cannot be polled for, so late effects get a short time to appear before the
        // counts are compared.
        QTest::qWait(50);
        QCOMPARE(f.env.fakes.urls->opened.size(), 1);
        QCOMPARE(f.notices(), QStringList{QStringLiteral("PDF enregistré: ") + chosen});
    }

    void printsThePagesOnTheChosenPaper()
    {
        PreviewFixture f;
        // Index 1 must be Letter here and landscape below, so reordering either list breaks the
        // checks on the layout.
        f.screen->findChild<QComboBox *>(QStringLiteral("pdfPreview.format"))->setCurrentIndex(1);
        f.screen->findChild<QComboBox *>(QStringLiteral("pdfPreview.orientation"))->setCurrentIndex(1);
        f.action("pdfPreview.print")->trigger();
        QTRY_VERIFY(f.printDialog());
        QPrinter *printer = f.printDialog()->printer();
        const QPageLayout layout = printer->pageLayout();
        QCOMPARE(layout.pageSize().id(), QPageSize::Letter);
        QCOMPARE(layout.orientation(), QPageLayout::Landscape);
        // 72 points are one inch on each side.
        QCOMPARE(layout.margins(QPageLayout::Point), QMarginsF(72, 72, 72, 72));
        // The dialog's choice: a file, at a resolution a test can afford.
        const QString out = f.dir.filePath(QStringLiteral("imprime.pdf"));
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(out);
        printer->setResolution(96);
        f.printDialog()->done(QDialog::Accepted);
        QSizeF paper;
        QTRY_COMPARE(pagesOf(out, &paper), 3);
        // Letter is 8.5 by 11 inches, or 612 by 792 points; landscape swaps the two.
        QCOMPARE(paper.toSize(), QSize(792, 612));

        // Cancelled: nothing printed.
        QFile::remove(out);
        QTest::mouseClick(f.button("pdfPreview.bar.print"), Qt::LeftButton);
        QTRY_VERIFY(f.printDialog());
        f.printDialog()->reject();
        QTRY_VERIFY(!f.printDialog());
        QTest::qWait(50);
        QVERIFY(!QFile::exists(out));
        QVERIFY(f.notices().isEmpty());
    }

    void bytesThatAreNoPdf()
    {
        PreviewFixture f(QStringLiteral("invoice_9.pdf"), QByteArray("<html>erreur</html>"));
        auto *error = f.screen->findChild<QLabel *>(QStringLiteral("pdfPreview.error"));
        QVERIFY(error && error->isVisible());
        QCOMPARE(error->text(), QStringLiteral("Ce document PDF ne peut pas être affiché."));
        QVERIFY(!f.action("pdfPreview.print")->isEnabled());
        QVERIFY(!f.action("pdfPreview.share")->isEnabled());
        // Saving needs only the raw bytes, so it stays available when the document cannot be
        // displayed.
        QVERIFY(f.action("pdfPreview.download")->isEnabled());
    }
};

QTEST_MAIN(TestPdfPreviewScreen)
#include "tst_pdf_preview_screen.moc"
