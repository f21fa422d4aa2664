#pragma once
// The one way vexcord-cli prints JSON: a whole document for listings, one compact object a
// line for event streams.

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>

namespace vx::cli {

// Indented, on stdout, ended by a newline.
void PrintJson(const QJsonObject& object);
void PrintJson(const QJsonArray& array);

// One line, no newline: an event of a stream.
QByteArray JsonLine(const QJsonObject& object);

} // namespace vx::cli
