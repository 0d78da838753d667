// The help file as the viewer shows it: every link leads somewhere, every section is in both languages and
// in the contents, and the guide names the menus and keys as the program shows them.
#include "gui/app/main_texts.h"
#include "gui/help/help_commands.h"
#include "gui/help/help_viewer.h"
#include "support/harness.h"

#include <QAction>
#include <QFile>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <set>

namespace ktb::test {
namespace {

// One paragraph of the shown document: its heading level (0 for none), the anchors it holds, the places it
// links to and its text.
struct Paragraph {
    int heading = 0;
    QStringList names;
    QStringList links;
    QString text;
};

// Lists the blocks in document order, so an index into the result is also a position on the page;
// the tests cut the page into halves by such indexes.
std::vector<Paragraph> paragraphs(const QTextDocument& doc) {
    std::vector<Paragraph> out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        Paragraph p;
        p.heading = b.blockFormat().headingLevel();
        p.text = b.text();
        // A fragment is a run of text with one character format, and anchors and links are kept in
        // that format. A link whose formatting changes midway can thus be listed more than once.
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            p.names += f.anchorNames();
            // An anchor that merely names a place has no address and is not a link.
            if (f.isAnchor() && !f.anchorHref().isEmpty()) p.links += f.anchorHref();
        }
        out.push_back(p);
    }
    return out;
}

// Opens the help by Index and reads the shown page once for each test. The paragraphs from `en` up
// to `fr` are the English half, those from `fr` to the end the French one.
class HelpFile : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QFile::copy(QStringLiteral(KTB_BUILD_DIR "/KTB32.HLP"),
                                h.dir().file(QString::fromLatin1(kHelpFile))));
        h.trigger("mnu_idx");
        h.expectScriptDone("Index");
        page = paragraphs(*h.program().help.viewer().browser().document());
        // The viewer also shows a message in place of a missing file; that short text must not be
        // taken for the guide.
        ASSERT_GT(page.size(), 100u) << "the help file is not shown";
        en = at("en");
        fr = at("fr");
        ASSERT_LT(en, fr) << "the English half comes first";
    }

    // The paragraph that holds the anchor `name`; the end of the page when none does.
    std::size_t at(const QString& name) const {
        // The first match wins, which is enough because another test requires each anchor to be
        // unique. After a failure the returned size makes the loops of the callers end at once.
        for (std::size_t i = 0; i < page.size(); ++i)
            if (page[i].names.contains(name)) return i;
        ADD_FAILURE() << "no anchor " << name.toStdString();
        return page.size();
    }

    // The places linked to between the heading that holds `name` and the next heading.
    std::set<QString> contentsUnder(const QString& name) const {
        std::set<QString> out;
        // A heading of any level ends the list. With the named heading at 4 and the next at 10,
        // paragraphs 5 to 9 are read.
        for (std::size_t i = at(name) + 1; i < page.size() && page[i].heading == 0; ++i)
            for (const QString& l : page[i].links)
                out.insert(l);
        return out;
    }

    // The anchors of the section headings from paragraph `from` up to `to`, in order.
    QStringList sections(std::size_t from, std::size_t to) const {
        QStringList out;
        for (std::size_t i = from; i < to; ++i)
            if (page[i].heading == 2) out += page[i].names;
        return out;
    }

    QString text(std::size_t from, std::size_t to) const {
        QStringList lines;
        for (std::size_t i = from; i < to; ++i)
            lines += page[i].text;
        // The line breaks keep a caption from being found across the edge of two paragraphs.
        return lines.join(u'\n');
    }

    Harness h;
    std::vector<Paragraph> page;
    std::size_t en = 0, fr = 0;
};

TEST_F(HelpFile, EveryLinkLeadsToAnAnchorOfTheFile) {
    std::set<QString> names;
    for (const Paragraph& p : page)
        for (const QString& n : p.names)
            EXPECT_TRUE(names.insert(n).second) << "anchor twice: " << n.toStdString();
    ASSERT_TRUE(names.count(QStringLiteral("Sommaire")));
    int links = 0;
    for (const Paragraph& p : page)
        for (const QString& l : p.links) {
            ++links;
            EXPECT_TRUE(l.startsWith(u'#')) << "a link out of the file: " << l.toStdString();
            // Drops the '#', so "#en-scan" is looked up as "en-scan".
            EXPECT_TRUE(names.count(l.mid(1))) << "a link to no anchor: " << l.toStdString();
        }
    // Without this the loop would pass on a page that has no links.
    EXPECT_GT(links, 50);
}

TEST_F(HelpFile, EachHalfHasTheSameSectionsAndEveryContentsListsThem) {
    const QStringList english = sections(en, fr), french = sections(fr, page.size());
    ASSERT_GE(english.size(), 12);
    // The loop below indexes both lists with one counter, so their sizes have to agree first.
    ASSERT_EQ(english.size(), french.size());
    for (qsizetype i = 0; i < english.size(); ++i) {
        ASSERT_TRUE(english[i].startsWith(QLatin1String("en-"))) << english[i].toStdString();
        // Cuts the language prefix: "en-scan" and "fr-scan" both leave "scan", and must stand at
        // the same position.
        EXPECT_EQ(english[i].mid(3), french[i].mid(3)) << "the halves differ at section " << i + 1;
    }
    auto links = [](const QStringList& anchors) {
        std::set<QString> out;
        for (const QString& a : anchors)
            out.insert(u'#' + a);
        return out;
    };
    std::set<QString> both = links(english);
    both.merge(links(french));
    both.insert({QStringLiteral("#en"), QStringLiteral("#fr")});
    // The sets must be equal, so a section missing from the contents fails as much as a link too
    // many.
    EXPECT_EQ(contentsUnder(QStringLiteral("Sommaire")), both);
    std::set<QString> ownEnglish = links(english), ownFrench = links(french);
    // The contents of a half also link back to the common contents at the top.
    ownEnglish.insert(QStringLiteral("#Sommaire"));
    ownFrench.insert(QStringLiteral("#Sommaire"));
    EXPECT_EQ(contentsUnder(QStringLiteral("en")), ownEnglish);
    EXPECT_EQ(contentsUnder(QStringLiteral("fr")), ownFrench);
}

TEST_F(HelpFile, EachHalfNamesEveryMenuItemAndLabelAsTheWindowShowsIt) {
    const QString english = text(en, fr), french = text(fr, page.size());
    for (const Caption& c : main_window_captions()) {
        // A caption without a text of its own for a language falls back to the design text. The
        // '&' is taken out because the guide writes captions without access key marks.
        const QString us = QString::fromUtf8(c.us ? c.us : c.design).remove(u'&');
        const QString fr_ = QString::fromUtf8(c.fr ? c.fr : c.design).remove(u'&');
        EXPECT_TRUE(english.contains(us)) << c.component << ": " << us.toStdString();
        EXPECT_TRUE(french.contains(fr_)) << c.component << ": " << fr_.toStdString();
    }
}

TEST_F(HelpFile, EachHalfGivesEveryShortcutAsTheMenuShowsIt) {
    struct Half {
        const char* code;
        std::size_t from, to;
    };
    const Half halves[] = {{"US", en, fr}, {"FR", fr, page.size()}};
    for (const Half& half : halves) {
        // Set before the shortcuts are read, so that each half is compared with the menu in its
        // own language.
        h.session().set_language(QString::fromLatin1(half.code));
        const QString shown = text(half.from, half.to);
        int shortcuts = 0;
        for (const QAction* a : h.main().findChildren<QAction*>()) {
            // The search goes through all levels below the window, so actions without a shortcut
            // or with a name not beginning "mnu_", in either case, are passed over.
            if (a->shortcut().isEmpty() ||
                !a->objectName().startsWith(QLatin1String("mnu_"), Qt::CaseInsensitive))
                continue;
            ++shortcuts;
            const QString keys = a->shortcut().toString(QKeySequence::NativeText);
            EXPECT_TRUE(shown.contains(keys))
                << half.code << " " << a->objectName().toStdString() << ": " << keys.toStdString();
        }
        // Keeps the test from passing when the filter above lets few or no actions through.
        EXPECT_GE(shortcuts, 12) << half.code;
    }
}

} // namespace
} // namespace ktb::test
