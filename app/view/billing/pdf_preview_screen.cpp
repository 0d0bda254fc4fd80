/*
 * Shows a PDF held in memory and lets it be saved, shared and printed. The constructor opens a
 * buffer over bytes_, loads document_ from it and gives that to view_; if loading fails, an error
 * text takes the view's place and view_ stays null. Saving and sharing write the bytes as they
 * came, while printing renders each page of document_ to an image, so the format and orientation
 * boxes affect printing alone. zoomBy() and fitWidth() change the view, and showZoom() brings the
 * label into line afterwards.
 */
#include "view/billing/pdf_preview_screen.h"

#include "platform/platform.h"
#include "services/errors.h"
#include "widgets/accessibility.h"
#include "widgets/app_style.h"
#include "widgets/icons.h"

#include <QAction>
#include <QBuffer>
#include <QComboBox>
#include <QCoro/QCoroSignal>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfView>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// A step in multiplies by this and a step out divides by it, so the two cancel out until a limit
// is met: 100 % goes to 125 % and then 156 %, but from the upper limit of 400 % a step out gives
// 320 %.
constexpr double kPreviewZoomStep = 1.25;
constexpr double kPreviewZoomMin = 0.25;
constexpr double kPreviewZoomMax = 4.0;
// Beyond this, a page image only grows (an A4 page at 600 dpi is already 140 MB).
constexpr int kPreviewPrintMaxDpi = 600;

// Writes the whole file, replacing one that is there; raises with the reason otherwise.
void writePreviewFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // The flush is tested as well because QFile buffers what it writes, so an error such as a full
    // disk may show only then. The tests stop at the first failure, and errorString() gives its
    // reason.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() ||
        !file.flush())
        throw KelumoError(QStringLiteral("Impossible d’écrire %1 (%2)").arg(path, file.errorString()));
    file.close();
}

} // namespace

// The buffer reads bytes_ in place, without a copy, so bytes_ must not change as long as the
// document is open.
PdfPreviewScreen::PdfPreviewScreen(QByteArray bytes, QString title, QWidget *parent)
    : Screen(title, parent), bytes_(std::move(bytes)), buffer_(std::make_unique<QBuffer>(&bytes_)),
      document_(new QPdfDocument(this))
{
    setObjectName(QStringLiteral("pdfPreview"));
    const QColor ink = palette().color(QPalette::WindowText);
    const auto titleAction = [&](const QString &text, Icon icon, const QString &key) {
        auto *a = new QAction(icons::themed(icon, ink), text, this);
        a->setObjectName(QStringLiteral("pdfPreview.") + key);
        a->setToolTip(text);
        addTitleAction(a);
        return a;
    };
    connect(titleAction(QStringLiteral("Télécharger"), Icon::FileDownload, QStringLiteral("download")),
            &QAction::triggered, this, [this] { run(download()); });
    connect(titleAction(QStringLiteral("Partager"), Icon::Share, QStringLiteral("share")),
            &QAction::triggered, this, [this] { run(share()); });
    connect(titleAction(QStringLiteral("Imprimer"), Icon::Print, QStringLiteral("print")),
            &QAction::triggered, this, [this] { run(print()); });

    // The preview's own bar: zoom, then printing and sharing with the paper's
    // format and orientation.
    auto *bar = new QWidget();
    bar->setObjectName(QStringLiteral("pdfPreview.bar"));
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(12, 6, 12, 6);
    const auto barButton = [&](const QString &text, Icon icon, const QString &key) {
        auto *b = new QToolButton();
        b->setObjectName(QStringLiteral("pdfPreview.") + key);
        b->setIcon(icons::themed(icon, ink));
        b->setToolTip(text);
        b->setAutoRaise(true);
        nameAfterToolTip(b);
        barLayout->addWidget(b);
        return b;
    };
    connect(barButton(QStringLiteral("Zoom arrière"), Icon::ZoomOut, QStringLiteral("zoomOut")),
            &QToolButton::clicked, this, [this] { zoomBy(1 / kPreviewZoomStep); });
    zoom_ = new QLabel();
    zoom_->setObjectName(QStringLiteral("pdfPreview.zoom"));
    zoom_->setMinimumWidth(48);
    zoom_->setAlignment(Qt::AlignCenter);
    barLayout->addWidget(zoom_);
    connect(barButton(QStringLiteral("Zoom avant"), Icon::ZoomIn, QStringLiteral("zoomIn")),
            &QToolButton::clicked, this, [this] { zoomBy(kPreviewZoomStep); });
    auto *fit = new QToolButton();
    fit->setObjectName(QStringLiteral("pdfPreview.fitWidth"));
    setLiteralText(fit, QStringLiteral("Pleine largeur"));
    fit->setAutoRaise(true);
    barLayout->addWidget(fit);
    connect(fit, &QToolButton::clicked, this, [this] { fitWidth(); });
    barLayout->addStretch(1);

    auto *formatLabel = new QLabel();
    setLiteralText(formatLabel, QStringLiteral("Format"));
    setStyleRole(formatLabel, StyleRole::Muted);
    barLayout->addWidget(formatLabel);
    format_ = new QComboBox();
    format_->setObjectName(QStringLiteral("pdfPreview.format"));
    // The order of the entries is relied upon: printLayout() takes index 1 as Letter here and
    // index 1 of the next box as landscape.
    format_->addItems({QStringLiteral("A4"), QStringLiteral("Letter")});
    setInputLabel(format_, QStringLiteral("Format"));
    formatLabel->setBuddy(format_);
    barLayout->addWidget(format_);
    auto *orientationLabel = new QLabel();
    setLiteralText(orientationLabel, QStringLiteral("Orientation"));
    setStyleRole(orientationLabel, StyleRole::Muted);
    barLayout->addWidget(orientationLabel);
    orientation_ = new QComboBox();
    orientation_->setObjectName(QStringLiteral("pdfPreview.orientation"));
    orientation_->addItems({QStringLiteral("Portrait"), QStringLiteral("Paysage")});
    setInputLabel(orientation_, QStringLiteral("Orientation"));
    orientationLabel->setBuddy(orientation_);
    barLayout->addWidget(orientation_);
    connect(barButton(QStringLiteral("Imprimer"), Icon::Print, QStringLiteral("bar.print")),
            &QToolButton::clicked, this, [this] { run(print()); });
    connect(barButton(QStringLiteral("Partager"), Icon::Share, QStringLiteral("bar.share")),
            &QToolButton::clicked, this, [this] { run(share()); });

    view_ = new QPdfView();
    view_->setObjectName(QStringLiteral("pdfPreview.view"));
    view_->setAccessibleName(title);
    view_->setPageMode(QPdfView::PageMode::MultiPage);
    view_->setPageSpacing(12);
    view_->setDocumentMargins(QMargins(16, 16, 16, 16));

    auto *body = new QWidget();
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    auto *divider = new QWidget();
    divider->setFixedHeight(1);
    setStyleRole(divider, StyleRole::Divider);
    layout->addWidget(divider);

    // The buffer has to be open before the document reads from it. All its bytes are in memory
    // already, so the status can be tested straight after load().
    buffer_->open(QIODevice::ReadOnly);
    document_->load(buffer_.get());
    if (document_->status() == QPdfDocument::Status::Error) {
        // Bytes that are no PDF: say so, and leave nothing to save or print.
        auto *error = new QLabel();
        error->setObjectName(QStringLiteral("pdfPreview.error"));
        setLiteralText(error, QStringLiteral("Ce document PDF ne peut pas être affiché."));
        error->setAlignment(Qt::AlignCenter);
        setStyleRole(error, StyleRole::StateText);
        layout->addWidget(error, 1);
        // From here on view_ is null, which the zoom methods test for. Disabling the bar also
        // disables every button and box in it.
        delete view_;
        view_ = nullptr;
        bar->setEnabled(false);
        // No pointer to the title actions was kept, so they are found by the names titleAction
        // gave them; a key changed there must change here too.
        for (QAction *a : findChildren<QAction *>())
            if (a->objectName() == QLatin1String("pdfPreview.print") ||
                a->objectName() == QLatin1String("pdfPreview.share"))
                a->setEnabled(false);
    } else {
        view_->setDocument(document_);
        // The view heeds its zoom factor only in Custom mode, so the two are set together.
        view_->setZoomMode(QPdfView::ZoomMode::Custom);
        view_->setZoomFactor(zoomFactor_);
        layout->addWidget(view_, 1);
    }
    setBody(body);
    showZoom();
}

PdfPreviewScreen::~PdfPreviewScreen()
{
    // The view reads the document, which reads the buffer: they go first.
    delete view_;
    // Left to the screen's own clean-up of its children, the document would outlive buffer_, which
    // goes as a member before that. Deleting a child here takes it off the parent's list, so it is
    // not deleted twice, and after a failed load deleting the null view_ does nothing.
    delete document_;
}

QString PdfPreviewScreen::fileNameFor(const QString &title)
{
    // Each character outside this set becomes one underscore: "Facture n° 12/3.pdf" gives
    // "Facture_n__12_3.pdf". A slash in the title therefore cannot name a folder. No extension is
    // added, so the title has to bring its own.
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9_\\-\\.]"));
    QString name = title;
    return name.replace(unsafe, QStringLiteral("_"));
}

QPageLayout PdfPreviewScreen::printLayout() const
{
    const bool letter = format_->currentIndex() == 1;
    // In points, as the layout's unit says: 72 is one inch for Letter, 56.69 is 20 mm for A4.
    const double margin = letter ? 72 : 56.69;
    return QPageLayout(QPageSize(letter ? QPageSize::Letter : QPageSize::A4),
                       orientation_->currentIndex() == 1 ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(margin, margin, margin, margin), QPageLayout::Point);
}

bool PdfPreviewScreen::printPages(QPdfDocument &document, QPrinter &printer)
{
    QPainter painter;
    // begin() already opens the first page, so newPage() is called only from the second one on and
    // no blank page is left at the end.
    if (!painter.begin(&printer)) return false;
    const int dpi = printer.resolution();
    // Above the limit the image is rendered smaller and stretched when drawn. At 1200 dpi the
    // scale is 2, so a target 8000 pixels wide gets an image of 4000, with a quarter of the pixels
    // to hold in memory.
    const double scale = dpi > kPreviewPrintMaxDpi ? double(dpi) / kPreviewPrintMaxDpi : 1.0;
    // The painter's origin is the corner of the printable area, not of the paper, so the rectangle
    // is moved to 0,0; keeping its offset would count the margins twice.
    const QRectF area = printer.pageLayout().paintRectPixels(dpi).translated(
        -printer.pageLayout().paintRectPixels(dpi).topLeft());
    for (int page = 0; page < document.pageCount(); ++page) {
        if (page > 0 && !printer.newPage()) return false;
        // The page as large as the printable area allows, proportions kept.
        const QSizeF points = document.pagePointSize(page);
        // Points become printer pixels at 72 to the inch, then the size is shrunk or enlarged
        // until one side fills the area. A portrait page on landscape paper is thus bound by the
        // height, and the target below centres it in the width.
        const QSizeF fitted = (points * dpi / 72.0).scaled(area.size(), Qt::KeepAspectRatio);
        const QImage image = document.render(page, (fitted / scale).toSize());
        const QRectF target(area.x() + (area.width() - fitted.width()) / 2,
                            area.y() + (area.height() - fitted.height()) / 2, fitted.width(),
                            fitted.height());
        painter.fillRect(target, Qt::white); // pages render on a transparent ground
        painter.drawImage(target, image);
    }
    return painter.end();
}

QCoro::Task<> PdfPreviewScreen::download()
{
    try {
        const QString path = platform::folders().saveDir() + u'/' + fileNameFor(title());
        writePreviewFile(path, bytes_);
        // Reached only once the file is complete, since a failed write raises and goes to the
        // notice below.
        platform::urlOpener().open(QUrl::fromLocalFile(path));
        notify(QStringLiteral("PDF enregistré: ") + path);
    } catch (const std::exception &e) {
        notify(QStringLiteral("Échec sauvegarde: ") + displayText(e));
    }
    co_return;
}

// On the desktop, sharing is handing a copy over: saved where the user
// chooses, and its folder opened for him to attach or send it.
QCoro::Task<> PdfPreviewScreen::share()
{
    try {
        FileSelector &files = platform::fileSelector();
        // Named, not temporaries of the co_await: GCC 12 destroys those twice.
        const QString suggested = fileNameFor(title());
        const QString filter = QStringLiteral("Documents PDF (*.pdf)");
        const std::optional<QString> chosen = co_await files.saveFileName(suggested, filter);
        // A dismissed dialog ends the sharing quietly, with nothing written.
        if (!chosen || chosen->isEmpty()) co_return;
        writePreviewFile(*chosen, bytes_);
        platform::urlOpener().open(QUrl::fromLocalFile(QFileInfo(*chosen).absolutePath()));
        notify(QStringLiteral("PDF enregistré: ") + *chosen);
    } catch (const std::exception &e) {
        qDebug() << "[PdfPreviewScreen] share failed:" << e.what();
    }
}

QCoro::Task<> PdfPreviewScreen::print()
{
    // The title action and the bar's button both lead here, and the screen stays alive while the
    // dialog is open, so printing_ keeps a second dialog from starting. It must be reset on the
    // way out, or printing would stay blocked.
    if (printing_ || document_->status() != QPdfDocument::Status::Ready) co_return;
    printing_ = true;
    // A local of the coroutine, so it lives on across the wait below; the dialog holds a pointer
    // to it and writes the user's choices into it.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(printLayout());
    printer.setDocName(title());
    printer.setCreator(QStringLiteral("Kelumo"));
    auto *dialog = new QPrintDialog(&printer, this);
    dialog->setObjectName(QStringLiteral("pdfPreview.printDialog"));
    dialog->setWindowTitle(QStringLiteral("Imprimer"));
    dialog->open();
    const int result = co_await qCoro(dialog, &QDialog::finished);
    // The coroutine resumes out of the dialog's own finished signal, so the dialog may not be
    // deleted on the spot.
    dialog->deleteLater();
    // The pages are laid out from the printer and not from the boxes, because the user may have
    // changed the paper or resolution in the dialog.
    if (result == QDialog::Accepted && !printPages(*document_, printer))
        qDebug() << "[PdfPreviewScreen] the printer refused the document";
    printing_ = false;
}

void PdfPreviewScreen::zoomBy(double factor)
{
    if (!view_) return;
    zoomFactor_ = std::clamp(view_->zoomFactor() * factor, kPreviewZoomMin, kPreviewZoomMax);
    view_->setZoomMode(QPdfView::ZoomMode::Custom);
    view_->setZoomFactor(zoomFactor_);
    showZoom();
}

void PdfPreviewScreen::fitWidth()
{
    if (!view_) return;
    // zoomFactor_ is left alone, as the width now decides the scale; showZoom() then writes a word
    // instead of a percentage.
    view_->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    showZoom();
}

void PdfPreviewScreen::showZoom()
{
    if (view_ && view_->zoomMode() == QPdfView::ZoomMode::FitToWidth) {
        setLiteralText(zoom_, QStringLiteral("Largeur"));
        return;
    }
    setLiteralText(zoom_, QStringLiteral("%1 %").arg(qRound(zoomFactor_ * 100)));
}
