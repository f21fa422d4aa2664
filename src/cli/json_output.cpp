#include "cli/json_output.h"

#include <QJsonDocument>
#include <cstdio>

namespace vx::cli {
namespace {

QByteArray indented(const QJsonDocument& document) {
    return document.toJson(QJsonDocument::Indented).trimmed();
}

void print(const QByteArray& text) {
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout);
    std::fputc('\n', stdout);
}

} // namespace

QByteArray JsonText(const QJsonObject& object) {
    return indented(QJsonDocument(object));
}

QByteArray JsonText(const QJsonArray& array) {
    return indented(QJsonDocument(array));
}

QByteArray JsonLine(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

void PrintJson(const QJsonObject& object) {
    print(JsonText(object));
}

void PrintJson(const QJsonArray& array) {
    print(JsonText(array));
}

} // namespace vx::cli
