/*
 * Takes rows of a table view and writes their cells as text, to the clipboard or to a CSV file.
 * chosen_rows gives the row numbers; copy_rows and save_rows then ask the caller's CellText for
 * each cell, so neither knows the model, and only save_rows asks for the CSV form.
 */
#include "gui/copies/copies_table.h"

#include "core/base/csv.h"
#include "core/base/text_file_device.h"
#include "core/texts/caption.h"
#include "gui/listings/printout.h"
#include "gui/session/session.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QTableView>
#include <algorithm>

namespace ktb {

namespace {

constexpr Words kCsvFilter = {"CSV files|*.csv", "Fichiers CSV|*.csv"};

// A cell as one field of a line of tab-separated text: a TAB or a line break in it would start another.
QString tab_field(QString text) {
    for (QChar& c : text)
        if (c == u'\t' || c == u'\n' || c == u'\r') c = u' ';
    return text;
}

} // namespace

std::vector<int> chosen_rows(const QTableView& view, bool all) {
    std::vector<int> out;
    for (const QModelIndex& index : view.selectionModel()->selectedRows())
        out.push_back(index.row());
    if (out.empty() && all)
        for (int row = 0; row < view.model()->rowCount(); ++row)
            out.push_back(row);
    // The selection need not come in table order: rows picked as 7, then 2, leave here as 2, 7.
    std::sort(out.begin(), out.end());
    return out;
}

void copy_rows(const std::vector<int>& rows, const std::vector<int>& columns, const CellText& cell) {
    QString text;
    for (const int row : rows) {
        QStringList cells;
        for (const int column : columns)
            cells << tab_field(cell(row, column, false));
        text += cells.join(u'\t') + u'\n';
    }
    // With no rows the clipboard keeps what it held.
    if (!text.isEmpty()) QGuiApplication::clipboard()->setText(text);
}

void save_rows(Session& session, const QStringList& header, const std::vector<int>& rows,
               const std::vector<int>& columns, const CellText& cell) {
    const Language lng = session.language();
    FileDialogOptions options;
    options.filter = words(kCsvFilter, lng);
    options.default_suffix = QStringLiteral("csv");
    const auto chosen = session.dialogs().saveFile(options);
    if (!chosen) return;
    QString name = *chosen;
    // Only the last part of the path is looked at: /a.b/copies becomes /a.b/copies.csv, while
    // copies.txt stays.
    if (!QFileInfo(name).fileName().contains(u'.')) name += QStringLiteral(".csv");
    // Comes after the suffix is added, so that the name checked is the name written.
    if (session.catalogue().isOpen()) refuse_catalogue_file(session, name);
    TextFileDevice file(name);
    std::string line;
    // `field_of` gets a position in `columns`, not a column, so that the header, which is matched
    // to the columns by position, and the rows go through the same code.
    const auto write = [&](const auto& field_of) {
        line.clear();
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (i > 0) line += ',';
            append_csv_field(line, field_of(i).toStdString());
        }
        file.write_line(std::string_view(line));
    };
    write([&](std::size_t i) { return header.value(static_cast<qsizetype>(i)); });
    for (const int row : rows)
        write([&](std::size_t i) { return cell(row, columns[i], true); });
    file.close();
    session.dialogs().message(session.msg(Msg::text_done), Icon::Information, Buttons::Ok);
}

} // namespace ktb
