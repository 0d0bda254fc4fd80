/*
 * Reads and writes the fields shared by exercise lines that belong to different kinds of owner.
 * The owner's id is not kept in the line: readLine hands it back through a reference and writeLine
 * takes it as an argument. Both must be given the same ownerKey for a line to return to its owner.
 */
#include "services/exercise_line.h"

ExerciseLine ExerciseLine::readLine(const Json &j, const char *what, const char *ownerKey, int &owner)
{
    using namespace json;
    requireObject(j, what);
    ExerciseLine l;
    l.id = readOptTruncatedInt(j, "id");
    // A missing company, owner or position becomes 0, and writeLine then sends that 0, so absence
    // does not survive a round trip.
    l.societeId = readOptTruncatedInt(j, "societeId").value_or(0);
    owner = readOptTruncatedInt(j, ownerKey).value_or(0);
    l.ordre = readOptTruncatedInt(j, "ordre").value_or(0);
    l.exerciceId = readOptTruncatedInt(j, "exerciceId");
    l.titre = readString(j, "titre");
    l.description = readOptString(j, "description");
    l.dureeMinutes = readLenientDouble(j, "dureeMinutes");
    l.pauseMinutes = readLenientDouble(j, "pauseMinutes");
    l.repetitions = readOptTruncatedInt(j, "repetitions");
    l.series = readOptTruncatedInt(j, "series");
    l.videoUrl = readOptString(j, "videoUrl");
    return l;
}

Json ExerciseLine::writeLine(const char *ownerKey, int owner) const
{
    using namespace json;
    Json j = Json::object();
    putOpt(j, "id", id);
    put(j, "societeId", societeId);
    put(j, ownerKey, owner);
    put(j, "ordre", ordre);
    putOpt(j, "exerciceId", exerciceId);
    put(j, "titre", titre);
    putOpt(j, "description", description);
    putOpt(j, "dureeMinutes", dureeMinutes);
    putOpt(j, "pauseMinutes", pauseMinutes);
    putOpt(j, "repetitions", repetitions);
    putOpt(j, "series", series);
    putOpt(j, "videoUrl", videoUrl);
    return j;
}
