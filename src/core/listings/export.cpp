/*
 * Writes a catalogue to a sink as CSV, as CSV rows of entries, or as JSON lines. One walk over the
 * view drives it: each record is turned into text by the helper of its format and handed on before
 * the next is read, so the output is never held whole. The two formats that show entries also load
 * the record's scan and leave out entries whose contents line no longer stands. Bytes that are not
 * UTF-8 go out twice, as readable text and in base64.
 */
#include "core/listings/export.h"

#include "core/base/csv.h"
#include "core/base/text_lines.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>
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

bool is_utf8(std::string_view bytes) {
    // Stateless makes a character cut off at the end an error too, instead of waiting for more
    // bytes.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder converts only when its result becomes a QString, so this unused string is what
    // makes hasError() meaningful.
    const QString ignored = decoder(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    return !decoder.hasError();
}

// The bytes in base64, for a name that is not UTF-8: the text beside it has lost them.
std::string base64(std::string_view bytes) {
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())).toBase64().toStdString();
}

// Puts `bytes` under `key` as text, and whole under `key`_bytes when the text cannot hold them.
void put_bytes(QJsonObject& o, const QString& key, std::string_view bytes) {
    // An empty value leaves out both keys.
    if (bytes.empty()) return;
    o.insert(key, text_of(bytes));
    // A label of the bytes 41 FF gives "label" as A and U+FFFD, and "label_bytes" as "Qf8=".
    if (!is_utf8(bytes)) o.insert(key + QStringLiteral("_bytes"), QString::fromStdString(base64(bytes)));
}

// Contents lines are joined as stored, without passing through QString as the other fields do.
void append_csv_row(std::string& out, const Row& row, std::string_view contents) {
    for (int pos = 0; pos < kFieldCount; ++pos) {
        if (pos > 0) out += ',';
        if (pos != DSC) {
            append_csv_field(out, utf8(row.text(pos)));
            continue;
        }
        std::string joined;
        // A flag rather than a test for an empty `joined`: after an empty first line, the second
        // still needs its LF, so "" and "x" give LF and x.
        bool first = true;
        for_each_line(contents, [&](std::string_view line) {
            if (!std::exchange(first, false)) joined += '\n';
            joined.append(line);
        });
        append_csv_field(out, joined);
    }
    out += "\r\n";
}

// An integer field has three outcomes: a number when it holds one, null when it is empty, and its
// text as a string when it holds something else. Readers must therefore accept a string in a
// number's place.
QJsonValue json_field(const Row& row, int pos) {
    if (!is_integer_field(pos)) return row.text(pos);
    if (const auto& value = row.integer(pos)) return QJsonValue(static_cast<qint64>(*value));
    const QString other = row.text(pos);
    return other.isEmpty() ? QJsonValue() : QJsonValue(other);
}

// Compact output has no line breaks, and those within strings are escaped; the one-object-a-line
// format rests on this.
QByteArray compact(const QJsonObject& o) {
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// `kind` and `edited` are always present; the other keys appear only when the scan has a value for
// them.
QJsonObject json_medium(const StoredScan& scan) {
    const Medium& m = scan.medium;
    QJsonObject o;
    put_bytes(o, QStringLiteral("source"), m.source);
    o.insert(QStringLiteral("kind"), QString::fromLatin1(kind_name(m.kind)));
    if (!m.filesystem.empty()) o.insert(QStringLiteral("filesystem"), text_of(m.filesystem));
    put_bytes(o, QStringLiteral("label"), m.label);
    if (!m.uuid.empty()) o.insert(QStringLiteral("uuid"), text_of(m.uuid));
    if (m.scanned) o.insert(QStringLiteral("scanned"), QString::fromStdString(iso_8601(*m.scanned)));
    o.insert(QStringLiteral("edited"), scan.edited);
    return o;
}

// One entry as a JSON object; a figure the scan did not have is left out.
QByteArray json_entry(const Entries& entries, std::size_t i) {
    const Entry e = entries[i];
    QJsonObject o;
    const std::string path = entry_path(entries, i);
    o.insert(QStringLiteral("path"), text_of(path));
    if (!is_utf8(path)) o.insert(QStringLiteral("path_bytes"), QString::fromStdString(base64(path)));
    o.insert(QStringLiteral("kind"), QString::fromLatin1(kind_name(e.kind)));
    if (e.size) o.insert(QStringLiteral("size"), QJsonValue(static_cast<qint64>(*e.size)));
    if (e.modified) o.insert(QStringLiteral("modified"), QString::fromStdString(iso_8601(*e.modified)));
    if (e.hash) o.insert(QStringLiteral("hash"), QString::fromStdString(hash_hex(*e.hash)));
    put_bytes(o, QStringLiteral("target"), e.target);
    return compact(o);
}

QByteArray json_line(const Row& row, std::string_view contents, const std::optional<StoredScan>& scan) {
    QJsonObject o;
    for (int pos = 0; pos < kFieldCount; ++pos) {
        const QString name = QString::fromLatin1(kFieldNames[static_cast<std::size_t>(pos)]);
        if (pos != DSC) {
            o.insert(name, json_field(row, pos));
            continue;
        }
        QJsonArray lines;
        for_each_line(contents, [&](std::string_view line) { lines.append(text_of(line)); });
        o.insert(name, lines);
    }
    // Inserted for every record, null without a scan, so the object is never empty and the comma
    // put before "entries" below is always valid.
    o.insert(QStringLiteral("medium"), scan ? QJsonValue(json_medium(*scan)) : QJsonValue());
    QByteArray line = compact(o);
    // Without a scan the "entries" key is missing altogether, which differs from the empty array
    // of a scan with no standing entry.
    if (scan) {
        // The entries go after the rest, each made apart: a medium of a million entries is never a tree of
        // a million JSON values at once.
        line.chop(1);
        // The closing brace was cut off to go on inside the object: {"medium":{...}} becomes
        // {"medium":{...},"entries":[...]}.
        line += ",\"entries\":[";
        bool first = true;
        for (std::size_t i = 0; i < scan->entries.size(); ++i) {
            // `line` runs parallel to `entries`; a negative value marks an entry whose contents
            // line is gone. The comma hangs on `first`, not on the index, since the skipped
            // entries may be the leading ones.
            if (scan->line[i] < 0) continue;
            if (!std::exchange(first, false)) line += ',';
            line += json_entry(scan->entries, i);
        }
        line += "]}";
    }
    line += '\n';
    return line;
}

void append_entry_rows(std::string& out, const Row& row, const StoredScan& scan) {
    const std::string num = utf8(row.text(NUM));
    for (std::size_t i = 0; i < scan.entries.size(); ++i) {
        if (scan.line[i] < 0) continue;
        const Entry e = scan.entries[i];
        const std::string path = entry_path(scan.entries, i);
        const bool plain = is_utf8(path);
        // The order must match the header that write_export() sends for CsvEntries. A figure the
        // scan lacks becomes an empty field, so each row keeps its seven columns, and the last is
        // filled only when the path is not UTF-8.
        const std::string fields[] = {
            num,
            plain ? path : utf8(text_of(path)),
            kind_name(e.kind),
            e.size ? std::to_string(*e.size) : std::string(),
            e.modified ? iso_8601(*e.modified) : std::string(),
            e.hash ? hash_hex(*e.hash) : std::string(),
            plain ? std::string() : base64(path),
        };
        for (std::size_t f = 0; f < std::size(fields); ++f) {
            if (f > 0) out += ',';
            append_csv_field(out, fields[f]);
        }
        out += "\r\n";
    }
}

} // namespace

void write_export(ExportFormat format, Catalogue& catalogue, ViewKind view, const ExportSink& out,
                  const WithoutEntries& without_entries) {
    // Reused from record to record, so the sink must use or copy a piece before it returns.
    std::string text;
    if (format == ExportFormat::Csv) {
        for (int pos = 0; pos < kFieldCount; ++pos)
            text.append(pos > 0 ? "," : "").append(kFieldNames[static_cast<std::size_t>(pos)]);
        text += "\r\n";
        out(text);
    } else if (format == ExportFormat::CsvEntries) {
        out("NUM,path,kind,size,modified,hash,path_bytes\r\n");
    }
    // The contents are asked for in every format: Csv and Json write them, and scan_of() needs
    // them for the entries.
    catalogue.walk(view, true, [&](const WalkedRecord& r) {
        if (format == ExportFormat::Csv) {
            text.clear();
            append_csv_row(text, r.row, r.contents);
            out(text);
            // Plain CSV stops here, so it neither loads scans nor calls `without_entries`.
            return;
        }
        const std::optional<StoredScan> scan = catalogue.scan_of(r.row.id, r.contents);
        if (!scan && without_entries) without_entries(r.row);
        if (format == ExportFormat::CsvEntries) {
            // A record without a scan gives no rows here, while Json still writes its line.
            if (!scan) return;
            text.clear();
            append_entry_rows(text, r.row, *scan);
            out(text);
        } else {
            const QByteArray line = json_line(r.row, r.contents, scan);
            out(std::string_view(line.constData(), static_cast<std::size_t>(line.size())));
        }
    });
}

} // namespace ktb
