/*
 * Declares the file and image choosers, whose awaited answer is an empty optional when the user
 * cancels.
 */
#pragma once

#include "platform/platform.h"

// Desktop implementations that show a dialog.

class DialogFileSelector : public FileSelector
{
public:
    QCoro::Task<std::optional<QString>> saveFileName(QString suggestedName, QString filter) override;
    QCoro::Task<std::optional<QString>> openFileName(QString filter) override;
};

class DialogImagePicker : public ImagePicker
{
public:
    QCoro::Task<std::optional<QByteArray>> pickImage() override;
};
