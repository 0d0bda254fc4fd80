#pragma once

#include "widgets/screen.h"

#include <QByteArray>

// Shows a PDF document and lets the user save, share or print it; the title
// is also the file's name.
class PdfPreviewScreen : public Screen
{
    Q_OBJECT
public:
    PdfPreviewScreen(QByteArray bytes, QString title, QWidget *parent = nullptr);

private:
    QByteArray bytes_;
};
