/*
 * Builds a row of buttons that drive a DataSource. A click goes through press() and the guard to
 * act(), which calls the matching source method; the source's refresh then emits dataChanged(),
 * and updateEnabled() sets which buttons can be used next. The optional onClick_ callback runs
 * last, once the action has succeeded. Buttons, glyphs, names and hints are all indexed by the
 * NavButton value.
 */
#include "toolkit/navigator.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace ktb {

namespace {
// The entries of these three arrays must stand in the order of the NavButton values. An array left
// too short would still compile and end in null pointers.
constexpr std::array<const char*, kNavButtonCount> kGlyphs{"|◀", "◀", "▶", "▶|", "+",
                                                           "−",  "▲", "✔", "✘",  "⟳"};
constexpr std::array<const char*, kNavButtonCount> kNames{"First",  "Prior", "Next", "Last",   "Insert",
                                                          "Delete", "Edit",  "Post", "Cancel", "Refresh"};
constexpr std::array<const char*, kNavButtonCount> kBuiltIn{
    "First record",  "Prior record", "Next record", "Last record", "Insert record",
    "Delete record", "Edit record",  "Post edit",   "Cancel edit", "Refresh data"};
} // namespace

QString builtInHint(NavButton b) {
    return QString::fromUtf8(kBuiltIn[static_cast<std::size_t>(b)]);
}

DBNavigator::DBNavigator(DataSource& source, const Guard& guard, QWidget* parent)
    : QWidget(parent), source_(source), guard_(guard) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int i = 0; i < kNavButtonCount; ++i) {
        auto* b = new QToolButton(this);
        const auto nb = static_cast<NavButton>(i);
        b->setObjectName(
            QStringLiteral("nav_%1").arg(QString::fromLatin1(kNames[static_cast<std::size_t>(i)])));
        b->setText(QString::fromUtf8(kGlyphs[static_cast<std::size_t>(i)]));
        b->setToolTip(builtInHint(nb));
        b->setAccessibleName(builtInHint(nb));
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        // A click does not move the keyboard focus here, so the control being edited keeps it; Tab
        // still reaches the buttons.
        b->setFocusPolicy(Qt::TabFocus);
        connect(b, &QToolButton::clicked, this, [this, nb] { press(nb); });
        buttons_[static_cast<std::size_t>(i)] = b;
        layout->addWidget(b);
    }
    connect(&source_, &DataSource::dataChanged, this, &DBNavigator::updateEnabled);
    // The source may already have a query, in which case no signal would come to set the first
    // state.
    updateEnabled();
}

void DBNavigator::setVisibleButtons(const std::set<NavButton>& buttons) {
    for (int i = 0; i < kNavButtonCount; ++i)
        buttons_[static_cast<std::size_t>(i)]->setVisible(buttons.count(static_cast<NavButton>(i)) > 0);
    // The bar's label gives the focus to the first button shown.
    for (QToolButton* b : buttons_)
        if (!b->isHidden()) {
            setFocusProxy(b);
            break;
        }
    updateEnabled();
}

// Asks isHidden() because isVisible() is also false for each button as long as the bar itself is
// not on screen.
std::set<NavButton> DBNavigator::visibleButtons() const {
    std::set<NavButton> out;
    for (int i = 0; i < kNavButtonCount; ++i)
        if (!buttons_[static_cast<std::size_t>(i)]->isHidden()) out.insert(static_cast<NavButton>(i));
    return out;
}

// Hints go by button position. A missing or empty one falls back to the built-in text: with three
// hints, the buttons from index 3 on keep theirs.
void DBNavigator::setHints(const QStringList& hints) {
    for (int i = 0; i < kNavButtonCount; ++i) {
        const QString h =
            i < hints.size() && !hints[i].isEmpty() ? hints[i] : builtInHint(static_cast<NavButton>(i));
        buttons_[static_cast<std::size_t>(i)]->setToolTip(h);
        buttons_[static_cast<std::size_t>(i)]->setAccessibleName(h);
    }
}

// Runs after every refresh of the source, so the buttons follow each move, edit and post. With no
// query, or a closed one, all of them are disabled.
void DBNavigator::updateEnabled() {
    const Query* q = source_.query();
    const bool active = q && q->active();
    const bool editing = active && q->editing();
    const bool rows = active && !q->isEmpty();
    // The position counts from 0. With 5 records, position 4 turns Next and Last off, as 4 + 1 < 5
    // is false, and position 0 turns First and Prior off.
    const int pos = rows ? q->recNo() : 0;
    const int count = rows ? q->recordCount() : 0;
    // Moving and changing are barred while a record is in editing; only Post and Cancel are then
    // open. browse also implies a non-null q, which the q->eof() and q->live() tests below depend
    // on.
    const bool browse = rows && !editing;
    auto set = [this](NavButton b, bool on) { button(b)->setEnabled(on); };
    set(NavButton::First, browse && pos > 0);
    set(NavButton::Prior, browse && pos > 0);
    set(NavButton::Next, browse && pos + 1 < count && !q->eof());
    set(NavButton::Last, browse && pos + 1 < count && !q->eof());
    set(NavButton::Insert, browse && q->live());
    set(NavButton::Delete, browse && q->live());
    set(NavButton::Edit, browse && q->live());
    set(NavButton::Post, editing);
    set(NavButton::Cancel, editing);
    set(NavButton::Refresh, browse);
}

void DBNavigator::act(NavButton b) {
    switch (b) {
    case NavButton::First:
        source_.first();
        break;
    case NavButton::Prior:
        source_.prior();
        break;
    case NavButton::Next:
        source_.next();
        break;
    case NavButton::Last:
        source_.last();
        break;
    case NavButton::Insert:
        source_.insert();
        break;
    case NavButton::Delete:
        source_.remove();
        break;
    case NavButton::Edit:
        source_.edit();
        break;
    case NavButton::Post:
        source_.post();
        break;
    case NavButton::Cancel:
        source_.cancel();
        break;
    case NavButton::Refresh:
        // Refresh reopens the query, whereas the source's own refresh() would only reload the
        // controls from the rows it has.
        source_.reopen();
        break;
    }
}

void DBNavigator::press(NavButton b) {
    // An error thrown by act() ends the handler inside the guard, so onClick_ is not told of an
    // action that failed, such as a refused post.
    guard_.run([this, b] {
        act(b);
        if (onClick_) onClick_(b);
    });
}

} // namespace ktb
