// The text devices a listing or a printout goes to: the text file and the printer.
#include "core/base/text_file_device.h"
#include "core/base/text_lines.h"
#include "core/texts/localized_error.h"
#include "gui/toolkit/printer_device.h"
#include "gui/toolkit/printer_font.h"
#include "support/fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QPrinter>
#include <gtest/gtest.h>

namespace ktb::test {
namespace {

// A file that cannot be opened gives a marker text instead of an empty array, so a missing file
// cannot pass for an empty one in a comparison.
QByteArray bytes_of(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// The expected bytes are built beside the writing, with for_each_line cutting the texts into
// lines. The test therefore checks prefixes, order and line ends, and takes the cutting rule
// itself from for_each_line.
TEST(TextFileDevice, WritesEachLineOfATextAfterItsPrefix) {
    TempDir dir;
    const QString path = dir.file(QStringLiteral("lines.txt"));
    // Enough to fill many pieces of the writing thread, with lines longer than a piece among them.
    std::vector<std::string> texts = random_texts(5, 20'000, 100);
    // This text mixes CRLF and LF ends around a very long line. It stays at index 7000, which
    // leaves 1 when divided by 3, so its lines get the TAB; the one at 9000 leaves 0 and goes out
    // without a prefix.
    texts.insert(texts.begin() + 7000, "x\r\n" + std::string(300'000, 'y') + "\nz");
    texts.insert(texts.begin() + 9000, std::string(600'000, 'w'));
    QByteArray want;
    {
        TextFileDevice f(path);
        for (std::size_t i = 0; i < texts.size(); ++i) {
            // No prefix, the listing's TAB, and one longer than the writer copies in one step.
            const std::string prefix = i % 3 == 0   ? ""
                                       : i % 3 == 1 ? "\t"
                                                    : "a prefix of more than 16 bytes\t";
            // A numbered line goes before each text, so single lines and blocks of lines alternate
            // and a change in their order would show.
            f.write_line(std::to_string(i));
            want += QByteArray::number(static_cast<qulonglong>(i)) + "\r\n";
            f.write_lines(prefix, texts[i]);
            for_each_line(texts[i], [&](std::string_view line) {
                want += QByteArray::fromStdString(prefix + std::string(line) + "\r\n");
            });
        }
        // The file has to be closed before it is read back, since nothing stands under its name
        // until then.
        f.close();
    }
    const QByteArray got = bytes_of(path);
    // The sizes are compared first, as two short numbers. The contents are compared inside
    // EXPECT_TRUE, because EXPECT_EQ would print both arrays, each over 900,000 bytes, on a
    // mismatch.
    ASSERT_EQ(got.size(), want.size());
    EXPECT_TRUE(got == want);
}

// Each call writes 1000 lines of 53 bytes (TAB, 50 letters, CR LF), so 53,000 bytes. The second
// call brings the total to 106,000, past the cap of 100,000. The error may come out of write_lines
// or of close; the test accepts both.
TEST(TextFileDevice, AFailedWriteOfLinesIsTheErrorAndLeavesNothing) {
    TempDir dir;
    const QString path = dir.file(QStringLiteral("list.txt"));
    const std::string text = std::string(50, 'x') + "\r\n";
    std::string many;
    for (int i = 0; i < 1000; ++i)
        many += text;
    {
        FileSizeCap cap(100'000);
        ASSERT_TRUE(cap.ok());
        try {
            TextFileDevice f(path);
            for (int i = 0; i < 1000; ++i)
                f.write_lines("\t", many);
            f.close();
            FAIL() << "no error";
        } catch (const LocalizedError& e) {
            EXPECT_TRUE(e.text(Language::English).contains(QStringLiteral("too large"), Qt::CaseInsensitive));
        }
    }
    // Hidden files are listed too, so a partial file under a name with a leading dot would also be
    // found.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST(TextFileDevice, WritesUtf8LinesEndingInCrLf) {
    TempDir dir;
    const QString path = dir.file(QStringLiteral("list.txt"));
    TextFileDevice f(path);
    f.write_line(QString::fromUtf8("Catégories\tN°"));
    // An empty view still makes a line, seen below as a CR LF with nothing before it.
    f.write_line(std::string_view());
    f.write_line(std::string_view("x"));
    // Nothing stands under the name before the file is closed.
    EXPECT_FALSE(QFile::exists(path));
    f.close();
    EXPECT_EQ(bytes_of(path), QByteArray("Cat\xc3\xa9gories\tN\xc2\xb0\r\n\r\nx\r\n"));
}

// The folder in the path does not exist. FAIL follows the constructor directly, so the error has
// to come from there and not from a later write or close.
TEST(TextFileDevice, AFileThatCannotBeCreatedIsAnErrorNamingIt) {
    TempDir dir;
    const QString path = dir.file(QStringLiteral("no such folder/list.txt"));
    try {
        TextFileDevice f(path);
        FAIL() << "no error";
    } catch (const LocalizedError& e) {
        const QString text = e.text(Language::English);
        // The text is compared up to the opening bracket; what follows it is left unchecked here.
        EXPECT_TRUE(text.startsWith(path + QStringLiteral(": this file cannot be written (")))
            << text.toStdString();
    }
}

TEST(TextFileDevice, AFailedWriteLeavesTheOlderFileWholeAndNothingBeside) {
    TempDir dir;
    const QString path = dir.file(QStringLiteral("list.txt"));
    {
        // The inner block destroys the QFile, which closes it and flushes its text to disk before
        // the device starts on the same path.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("older listing\r\n");
    }
    // A line takes 202 bytes with its CR LF, so 495 lines make 99,990 bytes and the 496th passes
    // the cap, long before the 10,000 are written.
    const std::string line(200, 'x');
    {
        FileSizeCap cap(100'000);
        ASSERT_TRUE(cap.ok());
        try {
            TextFileDevice f(path);
            for (int i = 0; i < 10'000; ++i)
                f.write_line(line);
            f.close();
            FAIL() << "no error";
        } catch (const LocalizedError& e) {
            const QString text = e.text(Language::English);
            EXPECT_TRUE(text.startsWith(path + QStringLiteral(": this file cannot be written (")));
            EXPECT_TRUE(text.contains(QStringLiteral("too large"), Qt::CaseInsensitive))
                << text.toStdString();
        }
    }
    EXPECT_EQ(bytes_of(path), QByteArray("older listing\r\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"list.txt"});
}

TEST(TextFileDevice, ReplacesAFileKeepingItsPermissionsAndTheLinkToIt) {
    TempDir dir;
    const QString path = dir.file(QStringLiteral("list.txt"));
    const QString link = dir.file(QStringLiteral("link.txt"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("older listing\r\n");
    }
    const auto mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(path, mode));
    ASSERT_TRUE(QFile::link(path, link));
    // The device is given the link, not the file. The new text must reach the file behind it, and
    // the link must still be a link afterwards.
    TextFileDevice f(link);
    f.write_line(std::string_view("new"));
    f.close();
    EXPECT_EQ(bytes_of(path), QByteArray("new\r\n"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    // Owner, group and others; the bits for the user running the test repeat the owner's.
    constexpr int kOwnerGroupOthers = 0x7077;
    // The mask leaves out Qt's user bits, 0x0700. The mode set above is 0x6040: read and write for
    // the owner, read for the group.
    EXPECT_EQ(QFile::permissions(path) & kOwnerGroupOthers, mode & kOwnerGroupOthers);
    // The two entries are the file and its link; a third would be something left over from the
    // writing.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 2);
}

// ---- the printer ---------------------------------------------------------------------------------------

class Printing : public ::testing::Test {
protected:
    Printing() : printer(QPrinter::HighResolution) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
    }
    // A fixed-pitch font, as the font dialog offers them.
    static QFont courier(qreal points = 12) {
        PrinterFont f;
        f.set_family(QStringLiteral("courier"));
        QFont sized(QStringLiteral("courier"));
        sized.setPointSizeF(points);
        f.set(sized);
        return f.font();
    }
    // The text lines of the printout, without the page ends.
    QStringList printed() {
        // Taking out the form feeds joins the pages into one run of lines, and dropping the empty
        // lines at the end makes the last entry the last text printed.
        QString text = pdf_text(pdf);
        text.remove(u'\f');
        QStringList lines = text.split(u'\n');
        while (!lines.isEmpty() && lines.back().isEmpty())
            lines.pop_back();
        return lines;
    }
    // The order of these members matters: pdf is made from dir, and as members are destroyed in
    // reverse order, the printer is gone before the temporary folder is.
    TempDir dir;
    QString pdf = dir.file(QStringLiteral("out.pdf"));
    QPrinter printer;
};

TEST_F(Printing, TabsStopEveryEightCharactersFromTheLeftEdge) {
    // Eight characters of 0.6 em at 12 points are 57.6 points, or 0.8 inch: 960 units at 1200 dpi.
    // The tolerance is a tenth of an inch.
    PrinterDevice device(printer, courier());
    // On a high-resolution printer the stop lies eight characters in, not eight times further.
    EXPECT_NEAR(device.tab_width(), 8 * 0.6 * 12 * printer.resolution() / 72.0, 0.1 * printer.resolution());
    device.write_line(std::string_view("abcdefghijklmnop"));
    device.write_line(std::string_view("a\tb"));
    device.write_line(std::string_view("abcdefg\tc"));
    device.write_line(std::string_view("abcdefgh\td"));
    device.write_line(std::string_view("\t\te"));
    device.close();
    // The words come in printing order: the 16 letters are 0, then a and b are 1 and 2, abcdefg
    // and c are 3 and 4, abcdefgh and d are 5 and 6, and e is 7.
    const std::vector<PdfWord> words = pdf_words(pdf);
    ASSERT_EQ(words.size(), 8u);
    const double left = words[0].x_min;
    // The first word has 16 letters of equal width, so a sixteenth of its width is one column.
    const double cw = (words[0].x_max - words[0].x_min) / 16;
    // The column, counted from 0 at the left edge, where a word begins.
    const auto column = [&](std::size_t i) { return (words[i].x_min - left) / cw; };
    EXPECT_NEAR(column(2), 8, 0.1);  // b
    EXPECT_NEAR(column(4), 8, 0.1);  // c
    EXPECT_NEAR(column(6), 16, 0.1); // d: "abcdefgh" ends on a stop, the TAB goes on to the next one
    EXPECT_NEAR(column(7), 16, 0.1); // e
    EXPECT_EQ(words[7].text, QStringLiteral("e")) << words[7].text.toStdString();
}

TEST_F(Printing, ALineWiderThanThePageGoesOnAtTheStartOfTheNext) {
    PrinterDevice device(printer, courier());
    // At 12 points 300 characters of 7.2 points take 30 inches. The pieces must add up to 300
    // again, so that nothing is lost or printed twice where the line is cut.
    const std::string wide(300, 'x');
    device.write_line(std::string_view(wide));
    device.write_line(std::string_view("after"));
    device.close();
    const QStringList lines = printed();
    qsizetype xs = 0;
    int xlines = 0;
    for (const QString& l : lines) {
        if (!l.contains(u'x')) continue;
        ++xlines;
        xs += l.count(u'x');
        EXPECT_LT(l.trimmed().size(), 300);
    }
    EXPECT_EQ(xs, 300);
    EXPECT_GE(xlines, 3) << lines.join(u'\n').toStdString();
    EXPECT_EQ(lines.back().trimmed(), QStringLiteral("after"));
}

TEST_F(Printing, ANewPageBeginsWhenThePageIsFull) {
    PrinterDevice device(printer, courier());
    for (int i = 1; i <= 150; ++i)
        device.write_line(QStringLiteral("line %1").arg(i));
    device.close();
    // The raw text is read here because printed() removes the form feeds that are counted.
    // trimmed() also strips one standing before the first line of a page.
    const QString text = pdf_text(pdf);
    EXPECT_GE(text.count(u'\f'), 2); // a form feed ends each page
    QStringList numbers;
    for (const QString& l : text.split(u'\n'))
        if (l.contains(QStringLiteral("line "))) numbers << l.trimmed();
    ASSERT_EQ(numbers.size(), 150);
    EXPECT_EQ(numbers.front(), QStringLiteral("line 1"));
    EXPECT_EQ(numbers.back(), QStringLiteral("line 150"));
}

TEST_F(Printing, AnUnopenablePrinterIsAnError) {
    // This replaces the name the fixture set, before the device is made, and the constructor
    // itself must report the failure.
    printer.setOutputFileName(dir.file(QStringLiteral("no such folder/out.pdf")));
    try {
        PrinterDevice device(printer, courier());
        FAIL() << "no error";
    } catch (const LocalizedError& e) {
        EXPECT_EQ(e.key(), Msg::cannot_print);
        EXPECT_TRUE(e.text(Language::English).contains(QStringLiteral("no such folder/out.pdf")));
    }
}

TEST_F(Printing, AJobLeftUnclosedLeavesNoFile) {
    {
        // The inner block ends the device's life without a close, so its destructor has to drop
        // the job before the file is looked for.
        PrinterDevice device(printer, courier());
        device.write_line(std::string_view("half a listing"));
    }
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST(PrinterFont, KeepsNameAndSizeOnly) {
    PrinterFont f;
    // This copy is kept to show that set_family changes the name and leaves the size, whereas set
    // takes both from the font given and drops bold, italic and underline.
    const QFont standard = f.font();
    EXPECT_GT(standard.pointSizeF(), 0);
    f.set_family(QStringLiteral("courier"));
    EXPECT_EQ(f.font().family(), QStringLiteral("courier"));
    EXPECT_EQ(f.font().pointSizeF(), standard.pointSizeF()); // the size stays
    EXPECT_TRUE(QFontInfo(f.font()).fixedPitch());
    QFont chosen(QStringLiteral("DejaVu Sans Mono"));
    chosen.setPointSizeF(9);
    chosen.setBold(true);
    chosen.setItalic(true);
    chosen.setUnderline(true);
    f.set(chosen);
    const QFont now = f.font();
    EXPECT_EQ(now.family(), QStringLiteral("DejaVu Sans Mono"));
    EXPECT_EQ(now.pointSizeF(), 9);
    EXPECT_FALSE(now.bold());
    EXPECT_FALSE(now.italic());
    EXPECT_FALSE(now.underline());
    // A size given in pixels is taken as on a 96 dpi screen.
    QFont pixels(QStringLiteral("DejaVu Sans Mono"));
    // A QFont sized in pixels has no point size of its own (pointSizeF gives -1), so it must be
    // converted: 16 * 72 / 96 = 12 points.
    pixels.setPixelSize(16);
    f.set(pixels);
    EXPECT_EQ(f.font().pointSizeF(), 12);
}

// What the person sees in the font dialog at its first opening: the system's Courier, upright and of normal
// weight, 16 pixels high on a 96 dpi screen; whichever fonts are installed.
TEST(PrinterFont, TheFontDialogOpensOnCourierUpright) {
    QFont courier(QStringLiteral("Courier"));
    courier.setStyleHint(QFont::TypeWriter);
    // QFontInfo tells which family the system really uses for Courier, so the expected name
    // follows the machine the test runs on.
    const QString system_courier = QFontInfo(courier).family();
    const QFont start = font_dialog_start();
    EXPECT_EQ(start.family(), system_courier);
    EXPECT_EQ(start.pointSizeF(), 12);
    EXPECT_TRUE(QFontDatabase::families().contains(start.family())) << start.family().toStdString();

    QFontDialog dialog;
    // Qt's own dialog is asked for, so that the font read back has gone through its lists of
    // families and styles. An italic or bold style picked there would show in the checks below.
    dialog.setOptions(QFontDialog::MonospacedFonts | QFontDialog::DontUseNativeDialog);
    dialog.setCurrentFont(start);
    const QFont shown = dialog.currentFont();
    EXPECT_EQ(shown.family(), system_courier);
    EXPECT_FALSE(shown.italic()) << QFontDatabase::styleString(shown).toStdString();
    EXPECT_EQ(shown.weight(), QFont::Normal) << QFontDatabase::styleString(shown).toStdString();
    EXPECT_EQ(shown.pointSizeF(), 12);
    EXPECT_TRUE(QFontInfo(shown).fixedPitch());
}

} // namespace
} // namespace ktb::test
