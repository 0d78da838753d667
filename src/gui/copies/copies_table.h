#pragma once
// The rows of a table of copies copied to the clipboard, or saved as CSV, the same way in each window.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QTableView;

namespace ktb {

class Session;

// A cell of the model's row and column; with `csv`, as a CSV file holds it.
using CellText = std::function<QString(int row, int column, bool csv)>;

// The model's rows chosen in `view`, in the order it shows them; every row when none is chosen and `all`.
std::vector<int> chosen_rows(const QTableView& view, bool all);

// The cells of `columns` of each row, TAB between them, a line each, on the clipboard.
void copy_rows(const std::vector<int>& rows, const std::vector<int>& columns, const CellText& cell);

// Asks for a CSV file and writes `header`, then the cells of `columns` of each row, as RFC 4180 has it; tells
// the person when it is written. Nothing when the person cancels.
void save_rows(Session& session, const QStringList& header, const std::vector<int>& rows,
               const std::vector<int>& columns, const CellText& cell);

} // namespace ktb
