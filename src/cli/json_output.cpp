/*
 * Prints the command-line tool's JSON: indented documents for listings, and compact single objects
 * for event streams.
 */
#include "cli/json_output.h"

#include <QJsonDocument>
#include <cstdio>

namespace vx::cli {
namespace {

void printIndented(const QJsonDocument& document) {
    // trimmed drops the newline that toJson ends with, so exactly one newline follows.
    const QByteArray text = document.toJson(QJsonDocument::Indented).trimmed();
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout);
    std::fputc('\n', stdout);
}

} // namespace

void PrintJson(const QJsonObject& object) {
    printIndented(QJsonDocument(object));
}

void PrintJson(const QJsonArray& array) {
    printIndented(QJsonDocument(array));
}

QByteArray JsonLine(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace vx::cli
