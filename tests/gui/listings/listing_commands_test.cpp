// File > Print: the four listing commands in the whole program, with the person's answers scripted.
#include "gui/listings/listing_commands.h"
#include "gui/toolkit/gauge.h"
#include "gui/toolkit/printer_font.h"
#include "support/harness.h"

#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <map>
#include <set>

namespace ktb::test {
namespace {

const QString kTextDone = QStringLiteral("Text file created");
const QString kPrintDone = QStringLiteral("Print completed");

// Stored out of number order, with numbers, names and sizes of every width.
const std::vector<RecordSpec> kDisks = {
    full(123, QString::fromUtf8("Photos été à Noël"), "jpg", 1474560, 1024, "a.jpg\r\nb.jpg\r\n", 1),
    full(7, "A", "x", 1, 2, {}, 0),
    full(4500, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123", "0123456789", 700000, 65536, {}, 1),
    full(12, "Letters 1998", "doc", 1424, 356, "letters\\jan.doc\r\n", 0),
};

// Splits at CR LF alone, so a listing written with lone line feeds would come back as one line and
// fail the counts. The empty piece after the last line end is dropped, but blank lines inside the
// listing stay. A file that cannot be opened gives one odd entry that shows up in the failure
// text.
QStringList file_lines(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {QStringLiteral("<unreadable>")};
    QStringList lines = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.back().isEmpty()) lines.pop_back();
    return lines;
}

// The fonts a PDF file uses, by name, without the subset mark.
QStringList pdf_font_names(const QString& pdf) {
    QStringList names;
    const QStringList lines = pdf_fonts(pdf).split(u'\n');
    for (qsizetype i = 2; i < lines.size(); ++i) {
        QString name = lines[i].section(u' ', 0, 0, QString::SectionSkipEmpty);
        if (name.isEmpty()) continue;
        // ABCDEF+Courier gives Courier. Without a plus sign indexOf gives -1, so mid(0) keeps the
        // whole name.
        names << name.mid(name.indexOf(u'+') + 1);
    }
    // A font listed twice would make two equal printouts compare as different; the order of first
    // appearance stays.
    names.removeDuplicates();
    return names;
}

// The fonts a PDF names when Qt writes in `f`: the same names as a printout in `f`, whichever font this
// machine gives for the family and however the PDF spells its name.
QStringList pdf_names_of(const QFont& f) {
    const TempDir dir;
    const QString pdf = dir.file(QStringLiteral("font.pdf"));
    {
        // The writer and the painter live in a block of their own because the PDF is complete only
        // once both are gone; the painter, made last, goes first.
        QPdfWriter writer(pdf);
        QPainter painter(&writer);
        painter.setFont(f);
        // Something has to be drawn, as setting a font on the painter does not by itself put that
        // font in the file.
        painter.drawText(QPointF(100, 100), QStringLiteral("Letters 1998"));
    }
    return pdf_font_names(pdf);
}

QFont font_of(const char* family, qreal points) {
    QFont f(QString::fromLatin1(family));
    f.setPointSizeF(points);
    return f;
}

// Each test starts on a new Harness with the four records of kDisks. The view then stands on
// number 7, the lowest, so a test in which no listing was made expects 7 to be shown still.
class ListingCommandsTest : public ::testing::Test {
protected:
    void SetUp() override { path = h.openNew(QStringLiteral("disks.db"), kDisks); }

    // The view stands on its last record, the window shows it, and the gauge is hidden again.
    void expectEndedOnLast(std::int64_t num) {
        // recNo counts from 0: with four records the last one is at 3.
        EXPECT_EQ(h.cursor().recNo(), h.cursor().recordCount() - 1);
        EXPECT_EQ(h.shownNumber(), QString::number(num));
        const auto* gauge = h.main().findChild<ProgressGauge*>(QStringLiteral("gge_process"));
        // An ASSERT in a helper leaves the helper, not the test that called it; here it keeps the
        // two reads below from a null gauge.
        ASSERT_NE(gauge, nullptr);
        EXPECT_FALSE(gauge->isVisible());
        EXPECT_EQ(gauge->value(), 100);
    }
    void expectNothingWritten() {
        // The catalogue stands in the same folder, so the names are narrowed to the two kinds a
        // listing can have. A test that puts an older list.txt there itself cannot use this
        // helper.
        EXPECT_EQ(
            QDir(h.dir().path()).entryList({QStringLiteral("*.txt"), QStringLiteral("*.pdf")}, QDir::Files),
            QStringList());
    }
    QString file(const char* name) const { return h.dir().file(QString::fromUtf8(name)); }

    Harness h;
    QString path;
};

TEST_F(ListingCommandsTest, GeneralTextFileOfTheFullView) {
    // A file of that name is replaced without a question.
    {
        QFile old(file("list.txt"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // The old file has 100 lines of 48 bytes, 4800 in all, far more than the new listing, so a
        // file written over without being cut would show extra lines below.
        old.write(QByteArray("an older file, longer than the listing will be\r\n").repeated(100));
    }
    // The answers are laid down before the command is triggered, because it asks its questions
    // while it runs. The name is typed without an extension, and the listing is looked for in
    // list.txt, the file made above.
    h.dialogs().expectSave(file("list")).expectMessage(kTextDone, Icon::Information, Buttons::Ok);
    h.trigger("mnu_tge");
    h.expectScriptDone("mnu_tge");
    const QStringList lines = file_lines(file("list.txt"));
    ASSERT_EQ(lines.size(), 11) << lines.join(u'\n').toStdString();
    EXPECT_EQ(lines[0], h.dir().path() + QStringLiteral("disks"));
    EXPECT_EQ(lines[3],
              QStringLiteral("  Nb  Files                          Types          Capacity       Available"));
    EXPECT_EQ(lines[5],
              QStringLiteral("    7 A                              x                     1\t           2"));
    EXPECT_TRUE(lines[6].startsWith(QStringLiteral("   12 Letters 1998 ")));
    EXPECT_TRUE(lines[7].startsWith(QStringLiteral("  123 Photos")));
    EXPECT_TRUE(lines[8].startsWith(QStringLiteral(" 4500 ABCDEF")));
    // The totals of the four records: 1474560 + 1 + 700000 + 1424 = 2175985 for the capacity, and
    // 1024 + 2 + 65536 + 356 = 66918 for the available space.
    EXPECT_EQ(lines[10],
              QStringLiteral("    4 ****************************** **********      2175985\t       66918"));
    expectEndedOnLast(4500);
}

TEST_F(ListingCommandsTest, TheSaveDialogAsksForATextFile) {
    h.dialogs().expectSave(std::nullopt);
    h.trigger("mnu_tdt");
    // back() must not be called on an empty list, so a dialog that was not opened has to end the
    // test here.
    ASSERT_FALSE(h.dialogs().fileOptions().empty());
    EXPECT_EQ(h.dialogs().fileOptions().back().filter, QStringLiteral("Text file|*.txt"));
    EXPECT_EQ(h.dialogs().fileOptions().back().default_suffix, QStringLiteral("txt"));
    h.expectScriptDone("cancelled save");
    // Cancel writes nothing, shows nothing and leaves the view where it was.
    expectNothingWritten();
    EXPECT_EQ(h.shownNumber(), QStringLiteral("7"));
}

TEST_F(ListingCommandsTest, DetailedTextFileOfTheSelectionViewInFrench) {
    h.trigger("mnu_fr");
    // The selection view holds the marked records, 123 and 4500; 7 and 12 must not appear in the
    // listing.
    h.catalogue().open_selection_view();
    h.dialogs()
        .expectSave(file("détail.lst"))
        .expectMessage(QStringLiteral("Fichier texte créé"), Icon::Information, Buttons::Ok);
    h.trigger("mnu_tdt");
    h.expectScriptDone("mnu_tdt");
    const QStringList lines = file_lines(file("détail.lst")); // a name with an extension keeps it
    ASSERT_EQ(lines.size(), 12) << lines.join(u'\n').toStdString();
    EXPECT_EQ(lines[3], QString::fromUtf8(
                            "  N°  Fichiers                       Catégories     Capacité      Disponible"));
    EXPECT_TRUE(lines[5].startsWith(QStringLiteral("  123 Photos")));
    EXPECT_EQ(lines[6], QStringLiteral("\ta.jpg"));
    EXPECT_EQ(lines[7], QStringLiteral("\tb.jpg"));
    EXPECT_EQ(lines[8], QString());
    EXPECT_TRUE(lines[9].startsWith(QStringLiteral(" 4500 ABCDEF")));
    // Each record's contents are followed by a blank line. Record 4500 has no contents, so its
    // blank line comes directly after the record.
    EXPECT_EQ(lines[10], QString());
    // The totals cover the view and not the whole catalogue: 1474560 + 700000 = 2174560, and 1024
    // + 65536 = 66560.
    EXPECT_EQ(lines[11],
              QStringLiteral("    2 ****************************** **********      2174560\t       66560"));
    EXPECT_TRUE(h.catalogue().sel_view());
    expectEndedOnLast(4500);
}

TEST(TxtExtension, IsAddedWhenTheFileNameHasNone) {
    // What follows the last slash decides. With a dot in it, even as its first character as in
    // .listing, the name stays as it is; with none, .txt is put at the end.
    const std::pair<const char*, const char*> cases[] = {
        {"list", "list.txt"},
        {"/home/me/list", "/home/me/list.txt"},
        {"/home/jean.dupont/list", "/home/jean.dupont/list.txt"}, // a dotted folder is no extension
        {"/home/me/list.lst", "/home/me/list.lst"},
        {"/home/me/list.txt", "/home/me/list.txt"},
        {"/home/me/.listing", "/home/me/.listing"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(with_txt_extension(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

TEST_F(ListingCommandsTest, AFileThatCannotBeCreatedGivesTheErrorBoxAndNothingElse) {
    const QString name = file("no such folder/list.txt");
    // The expected text stops at the open bracket, so the reason given inside the brackets is not
    // compared.
    h.dialogs().expectSave(name).expectError(name + QStringLiteral(": this file cannot be written ("));
    h.trigger("mnu_tge");
    h.expectScriptDone("unwritable");
    expectNothingWritten();
    EXPECT_EQ(h.shownNumber(), QStringLiteral("7"));
}

TEST_F(ListingCommandsTest, AFullDiskLeavesTheOlderFileAndNoHalfListing) {
    // Enough records that the listing outgrows the cap while it is written.
    std::vector<RecordSpec> many;
    // One record's contents are 40 lines of 27 characters, 1080 in all; 400 records make 432,000,
    // over twice the cap of 200,000 set below.
    const QString contents = QStringLiteral("some\\file\\on\\the\\disk.txt\r\n").repeated(40);
    for (int i = 1; i <= 400; ++i)
        many.push_back(full(i, QStringLiteral("disk %1").arg(i), "bin", 1440, 0, contents));
    const QString big = h.openNew(QStringLiteral("big.db"), many);
    {
        QFile old(file("list.txt"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("older listing\r\n");
    }
    h.dialogs()
        .expectSave(file("list.txt"))
        .expectError(file("list.txt") + QStringLiteral(": this file cannot"));
    {
        // The cap is set after openNew because the catalogue itself is larger than that, and its
        // block ends before the results are read back.
        FileSizeCap cap(200'000);
        ASSERT_TRUE(cap.ok());
        h.trigger("mnu_tdt");
    }
    h.expectScriptDone("full disk");
    QFile f(file("list.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("older listing\r\n"));
    // The pattern also takes in longer names such as list.txt with something added, so a
    // half-written file left beside the old one would be seen.
    EXPECT_EQ(QDir(h.dir().path()).entryList({QStringLiteral("list*")}, QDir::Files | QDir::Hidden),
              QStringList{"list.txt"});
    EXPECT_EQ(stored_records(big), many);
}

TEST_F(ListingCommandsTest, ADamagedCatalogueGivesTheDamagedErrorAndNoListing) {
    std::vector<RecordSpec> records;
    for (int i = 1; i <= 100; ++i)
        records.push_back(full(i, {}, {}, 1440, 0, QStringLiteral("docs\\file%1.txt").arg(i)));
    const QString garbled = h.dir().file(QStringLiteral("garbled.db"));
    make_catalogue(garbled, records);
    // The damage is in the contents, so the test uses the detailed listing, the one that prints
    // them. The error expected names the catalogue and not list.txt, as the reading failed and not
    // the writing.
    garble_ids(garbled, "contents", {{40, 90}}); // the contents of 41 to 89 would seem to be missing
    h.openCatalogue(garbled);
    h.dialogs()
        .expectSave(file("list.txt"))
        .expectError(garbled + QStringLiteral(": this catalogue file is damaged"));
    h.trigger("mnu_tdt");
    h.expectScriptDone("detailed listing");
    expectNothingWritten();
}

TEST_F(ListingCommandsTest, AListingNeverGoesOverTheOpenCatalogue) {
    h.dialogs().expectSave(path).expectError(QStringLiteral("it is the open catalogue"));
    h.trigger("mnu_tge");
    // Printing to a file is a second way to name the catalogue as the place to write. No answer
    // for the font is laid down, as the refusal comes before that question.
    h.dialogs().expectPrintToFile(path).expectError(QStringLiteral("it is the open catalogue"));
    h.trigger("mnu_pge");
    h.expectScriptDone("over the catalogue");
    EXPECT_EQ(stored_records(path), kDisks);
}

// ---- on paper ---------------------------------------------------------------------------------------

TEST_F(ListingCommandsTest, APaperListingLinesUpItsColumns) {
    const QString pdf = file("listing.pdf");
    h.dialogs()
        .expectPrintToFile(pdf)
        .expectFont(font_of("Courier", 10))
        .expectMessage(kPrintDone, Icon::Information, Buttons::Ok);
    h.trigger("mnu_pge");
    h.expectScriptDone("mnu_pge");
    expectEndedOnLast(4500);
    EXPECT_EQ(pdf_font_names(pdf), pdf_names_of(font_of("Courier", 10)));

    // The text as laid out on the page: in every record line the capacity and the available space end in
    // the same columns.
    const QString text = pdf_text(pdf);
    // The second group takes name and category together, from the first letter of the one to the
    // last of the other, which is how the one-letter name A fits a pattern that needs two
    // characters. The totals line fits it too and is left out by its stars.
    const QRegularExpression record(QStringLiteral(R"(^\s*(\d+) (\S.*\S)\s+(\d+)\s+(\d+)\s*$)"));
    std::set<qsizetype> bas_starts, cap_ends, dsp_ends;
    int records = 0;
    for (const QString& l : text.split(u'\n')) {
        const auto m = record.match(l);
        if (!m.hasMatch() || l.contains(u'*')) continue;
        ++records;
        bas_starts.insert(m.capturedStart(2));
        cap_ends.insert(m.capturedEnd(3));
        dsp_ends.insert(m.capturedEnd(4));
    }
    EXPECT_EQ(records, 4) << text.toStdString();
    // Each set gathers the different columns met, so a size of 1 means that the four records
    // agree, whatever the width of their numbers and names.
    EXPECT_EQ(bas_starts.size(), 1u) << text.toStdString();
    EXPECT_EQ(cap_ends.size(), 1u) << text.toStdString();
    EXPECT_EQ(dsp_ends.size(), 1u) << text.toStdString();

    // Where the words stand: under the header's words, and the available space after the TAB ending in
    // column 76 counted from the left edge, as with tab stops every eight characters.
    const std::vector<PdfWord> words = pdf_words(pdf);
    const auto find = [&](const char* w) {
        const auto it = std::find_if(words.begin(), words.end(),
                                     [&](const PdfWord& p) { return p.text == QLatin1String(w); });
        return it == words.end() ? PdfWord{} : *it;
    };
    const PdfWord files = find("Files"), capacity = find("Capacity"), available = find("Available");
    const double left = words.front().x_min; // the catalogue's name starts at the left edge
    // In a fixed-pitch font the five letters of "Files" are five columns wide, so a fifth of the
    // word is the unit for the checks below. It must not be zero, as the column check divides by
    // it.
    const double cw = (files.x_max - files.x_min) / 5;
    ASSERT_GT(cw, 0);
    // Rounding the height lets the words of one line share a key. Words less than one column width
    // below the header's height are passed over, which leaves out the header itself.
    std::map<int, std::vector<PdfWord>> rows; // by height on the page
    for (const PdfWord& w : words)
        if (w.y_min > capacity.y_min + cw) rows[static_cast<int>(std::lround(w.y_min))].push_back(w);
    // Counted so that the test cannot pass by finding no row to check.
    int checked = 0;
    for (auto& [y, row] : rows) {
        // A record has five words or more: number, name, category and two sizes.
        if (row.size() < 4) continue;
        std::sort(row.begin(), row.end(),
                  [](const PdfWord& a, const PdfWord& b) { return a.x_min < b.x_min; });
        // With the row sorted from left to right, the two sizes are its last words, however many
        // words the name has.
        const PdfWord& cap = row[row.size() - 2];
        const PdfWord& dsp = row.back();
        EXPECT_NEAR(cap.x_max, capacity.x_max, cw / 4) << cap.text.toStdString();
        EXPECT_NEAR(dsp.x_max, available.x_max, cw / 4) << dsp.text.toStdString();
        // The capacity ends in column 60, the TAB goes on to the next stop at 64, and the
        // available space fills 12 columns: 64 + 12 = 76.
        EXPECT_NEAR((dsp.x_max - left) / cw, 76, 0.25) << dsp.text.toStdString();
        ++checked;
    }
    EXPECT_EQ(checked, 5); // the four records and the totals
}

TEST_F(ListingCommandsTest, CancelInThePrintDialogPrintsNothing) {
    h.dialogs().expectPrint(false);
    h.trigger("mnu_pdt");
    h.expectScriptDone("cancelled print");
    expectNothingWritten();
    EXPECT_EQ(h.shownNumber(), QStringLiteral("7"));
}

TEST_F(ListingCommandsTest, TheFontDialogStartsOnCourierAndProposesTheFontChosenLast) {
    const QString first = file("first.pdf"), second = file("second.pdf");
    h.dialogs()
        .expectPrintToFile(first)
        .expectFont(font_of("DejaVu Sans Mono", 9))
        .expectMessage(kPrintDone, Icon::Information, Buttons::Ok)
        .expectPrintToFile(second)
        .expectFont(std::nullopt)
        .expectMessage(kPrintDone, Icon::Information, Buttons::Ok);
    h.trigger("mnu_pdt");
    h.trigger("mnu_pge");
    // These are the fonts the dialogs started on, one for each printout, the cancelled one
    // included.
    const std::vector<QFont> proposed = h.dialogs().initialFonts();
    h.expectScriptDone("two printouts");
    ASSERT_EQ(proposed.size(), 2u);
    EXPECT_EQ(proposed[0], font_dialog_start()); // the system's Courier, upright
    EXPECT_EQ(proposed[0].pointSizeF(), 12);     // 16 pixels on the screen
    EXPECT_EQ(proposed[1].family(), QStringLiteral("DejaVu Sans Mono"));
    // A cancelled font dialog leaves the printer in the font set by the printout before.
    EXPECT_EQ(pdf_font_names(second), pdf_names_of(font_of("DejaVu Sans Mono", 9)));
    // Cancelling the font dialog does not cancel the printout.
    EXPECT_TRUE(pdf_text(second).contains(QStringLiteral("Letters 1998")));
}

TEST_F(ListingCommandsTest, ACancelledFontDialogPrintsInThePrintersFontOrInCourier) {
    const QString general = file("general.pdf"), detailed = file("detailed.pdf");
    // Read before the printouts, since the detailed one below changes the printer's font.
    const QFont standard = h.session().printer_font().font();
    h.dialogs()
        .expectPrintToFile(general)
        .expectFont(std::nullopt)
        .expectMessage(kPrintDone, Icon::Information, Buttons::Ok)
        .expectPrintToFile(detailed)
        .expectFont(std::nullopt)
        .expectMessage(kPrintDone, Icon::Information, Buttons::Ok);
    // The same cancelled font dialog has two results: the general listing prints in the font the
    // printer has, and the detailed listing sets Courier first.
    h.trigger("mnu_pge");
    h.trigger("mnu_pdt");
    h.expectScriptDone("cancelled fonts");
    EXPECT_EQ(pdf_font_names(general), pdf_names_of(standard));
    QFont courier(QStringLiteral("courier"));
    // The hint makes Qt look for another fixed-pitch font where the machine has no Courier.
    courier.setStyleHint(QFont::TypeWriter);
    EXPECT_EQ(pdf_font_names(detailed), pdf_names_of(courier));
    EXPECT_TRUE(QFontInfo(courier).fixedPitch());
    // The detailed printout holds the contents lines.
    EXPECT_TRUE(pdf_text(detailed).contains(QStringLiteral("letters\\jan.doc")));
    // The printer keeps Courier, at the size it had, for the printouts after.
    EXPECT_EQ(h.session().printer_font().font().family(), QStringLiteral("courier"));
    // The family changes and the size does not, so the size is compared with the one read at the
    // start.
    EXPECT_EQ(h.session().printer_font().font().pointSizeF(), standard.pointSizeF());
}

} // namespace
} // namespace ktb::test
