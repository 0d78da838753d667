/*
 * Turns the records of a walk into CSV or JSON text and hands each one to the sink as a single
 * piece, so the whole export is not gathered here. Each row passes with its contents through
 * append_csv_row or json_line. CSV sends its header before the walk starts, so an empty view still
 * yields that piece, while JSON then yields nothing.
 */
#include "core/listings/export.h"

#include "core/base/csv.h"
#include "core/base/text_lines.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <string>
#include <utility>

namespace ktb {

namespace {

std::string utf8(const QString& text) {
    return text.toStdString();
}

QString text_of(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

void append_csv_row(std::string& out, const Row& row, std::string_view contents) {
    for (int pos = 0; pos < kFieldCount; ++pos) {
        if (pos > 0) out += ',';
        if (pos != DSC) {
            append_csv_field(out, utf8(row.text(pos)));
            continue;
        }
        // Lines "a" and "b" become "a\nb": the LF goes before each line but the first, so none
        // trails.
        std::string joined;
        bool first = true;
        for_each_line(contents, [&](std::string_view line) {
            if (!std::exchange(first, false)) joined += '\n';
            joined.append(line);
        });
        append_csv_field(out, joined);
    }
    out += "\r\n";
}

QJsonValue json_field(const Row& row, int pos) {
    if (!is_integer_field(pos)) return row.text(pos);
    // The cast picks QJsonValue's qint64 constructor; std::int64_t may be a different type of the
    // same size, which would be ambiguous.
    if (const auto& value = row.integer(pos)) return QJsonValue(static_cast<qint64>(*value));
    // A number field holding other text is exported as a JSON string, so that nothing stored is
    // lost; without text it becomes null.
    const QString other = row.text(pos);
    return other.isEmpty() ? QJsonValue() : QJsonValue(other);
}

QByteArray json_line(const Row& row, std::string_view contents) {
    QJsonObject o;
    for (int pos = 0; pos < kFieldCount; ++pos) {
        const QString name = QString::fromLatin1(kFieldNames[static_cast<std::size_t>(pos)]);
        if (pos != DSC) {
            // QJsonObject sorts its keys, so the order of insertion does not show in the output.
            o.insert(name, json_field(row, pos));
            continue;
        }
        QJsonArray lines;
        for_each_line(contents, [&](std::string_view line) { lines.append(text_of(line)); });
        o.insert(name, lines);
    }
    // Compact form has no line breaks and escapes those inside strings, which keeps one object to
    // a line.
    QByteArray line = QJsonDocument(o).toJson(QJsonDocument::Compact);
    line += '\n';
    return line;
}

} // namespace

void write_export(ExportFormat format, Catalogue& catalogue, ViewKind view, const ExportSink& out) {
    std::string text;
    if (format == ExportFormat::Csv) {
        for (int pos = 0; pos < kFieldCount; ++pos)
            text.append(pos > 0 ? "," : "").append(kFieldNames[static_cast<std::size_t>(pos)]);
        text += "\r\n";
        out(text);
    }
    catalogue.walk(view, true, [&](const WalkedRecord& r) {
        if (format == ExportFormat::Csv) {
            text.clear();
            append_csv_row(text, r.row, r.contents);
            out(text);
        } else {
            const QByteArray line = json_line(r.row, r.contents);
            // The view points into `line`, which ends with this call: a sink that keeps the text
            // must copy it.
            out(std::string_view(line.constData(), static_cast<std::size_t>(line.size())));
        }
    });
}

} // namespace ktb
