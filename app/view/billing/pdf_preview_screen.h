#pragma once

#include "widgets/screen.h"

#include <QByteArray>
#include <QPageLayout>
#include <QString>
#include <memory>

class QBuffer;
class QComboBox;
class QLabel;
class QPdfDocument;
class QPdfView;
class QPrinter;
class QToolButton;

// A PDF document shown page after page, with zoom, and saved ("Télécharger"),
// shared or printed. The title is also the name the file is saved under.
class PdfPreviewScreen : public Screen
{
    Q_OBJECT
public:
    PdfPreviewScreen(QByteArray bytes, QString title, QWidget *parent = nullptr);
    ~PdfPreviewScreen() override;

    // The title with every character other than an ASCII letter, a digit,
    // "_", "-" or "." replaced by "_".
    static QString fileNameFor(const QString &title);
    // Every page of `document` drawn as an image at the printer's resolution
    // (at most 600 dpi), fitted into the printer's page. False when the
    // printer cannot be painted on.
    static bool printPages(QPdfDocument &document, QPrinter &printer);

    // The page format and orientation chosen in the bar, with its margins
    // (A4: 2 cm, Letter: 1 inch); they only place the pages on the paper.
    QPageLayout printLayout() const;
    QPdfDocument *document() const { return document_; }
    QPdfView *view() const { return view_; }
    const QByteArray &bytes() const { return bytes_; }

private:
    QCoro::Task<> download();
    QCoro::Task<> share();
    QCoro::Task<> print();
    void zoomBy(double factor);
    void fitWidth();
    void showZoom();

    QByteArray bytes_;
    std::unique_ptr<QBuffer> buffer_;
    QPdfDocument *document_;
    QPdfView *view_;
    QLabel *zoom_;
    QComboBox *format_;
    QComboBox *orientation_;
    double zoomFactor_ = 1.0;
    bool printing_ = false;
};
