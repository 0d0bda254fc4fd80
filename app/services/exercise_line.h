#pragma once

#include "services/json_read.h"

#include <QString>
#include <optional>

// The values of one exercise line, whether it belongs to a training plan or
// to a course: a copy of a catalogue exercise or a line written by hand.
// Plan lines and course lines read and write them alike; only the key of
// their owner differs.
struct ExerciseLine
{
    std::optional<int> id;
    int societeId = 0;
    int ordre = 0; // position, counted from 0
    std::optional<int> exerciceId;
    QString titre;
    std::optional<QString> description;
    std::optional<double> dureeMinutes;
    std::optional<double> pauseMinutes;
    std::optional<int> repetitions;
    std::optional<int> series;
    std::optional<QString> videoUrl;

protected:
    // Reads the line; its owner's id, under `ownerKey`, goes to `owner`.
    static ExerciseLine readLine(const Json &j, const char *what, const char *ownerKey, int &owner);
    // Writes the line with its owner between the company and the position.
    Json writeLine(const char *ownerKey, int owner) const;
};
