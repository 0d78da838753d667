/*
 * Moves through and edits a DataSet from a row of buttons. A click goes to press, which runs act
 * and then the click handler under one guard, and act calls the matching DataSet method. Nothing
 * on that path refreshes the buttons: the set's changed signal runs updateEnabled, which works out
 * again what can be pressed and where the bar's focus goes. The text tables and the button array
 * share one index, the numeric value of NavButton.
 */
#include "gui/toolkit/navigator.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace ktb {

namespace {
// The three tables must follow the order of NavButton. An entry left out at the end would compile
// and be a null pointer.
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

DBNavigator::DBNavigator(DataSet& set, const Guard& guard, QWidget* parent)
    : QWidget(parent), set_(set), guard_(guard) {
    // The bar takes the focus from its label and hands it to its first button shown.
    setFocusPolicy(Qt::TabFocus);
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
        b->setFocusPolicy(Qt::TabFocus);
        connect(b, &QToolButton::clicked, this, [this, nb] { press(nb); });
        buttons_[static_cast<std::size_t>(i)] = b;
        layout->addWidget(b);
    }
    connect(&set_, &DataSet::changed, this, &DBNavigator::updateEnabled);
    // No changed signal has come yet, so the first state is worked out here.
    updateEnabled();
}

void DBNavigator::setVisibleButtons(const std::set<NavButton>& buttons) {
    for (int i = 0; i < kNavButtonCount; ++i)
        buttons_[static_cast<std::size_t>(i)]->setVisible(buttons.count(static_cast<NavButton>(i)) > 0);
    // The button that takes the bar's focus may just have been hidden, so it is chosen again.
    updateEnabled();
}

std::set<NavButton> DBNavigator::visibleButtons() const {
    std::set<NavButton> out;
    // isHidden reads the button's own flag; isVisible would be false for every button while the
    // bar is off the screen.
    for (int i = 0; i < kNavButtonCount; ++i)
        if (!buttons_[static_cast<std::size_t>(i)]->isHidden()) out.insert(static_cast<NavButton>(i));
    return out;
}

void DBNavigator::setHints(const QStringList& hints) {
    // A call replaces all earlier hints: after {"A", ""} the first button shows A and the others
    // their built-in text.
    for (int i = 0; i < kNavButtonCount; ++i) {
        const QString h =
            i < hints.size() && !hints[i].isEmpty() ? hints[i] : builtInHint(static_cast<NavButton>(i));
        buttons_[static_cast<std::size_t>(i)]->setToolTip(h);
        buttons_[static_cast<std::size_t>(i)]->setAccessibleName(h);
    }
}

void DBNavigator::updateEnabled() {
    const bool active = set_.active();
    const bool editing = active && set_.editing();
    const bool rows = active && !set_.isEmpty();
    // Positions count from 0: with 3 records, position 2 gives 2 + 1 < 3, false, so Next and Last
    // go off; position 0 turns off First and Prior.
    const int pos = rows ? set_.recNo() : 0;
    const int count = rows ? set_.recordCount() : 0;
    const bool browse = rows && !editing;
    const bool eof = set_.eof();
    const bool live = set_.live();
    auto set = [this](NavButton b, bool on) { button(b)->setEnabled(on); };
    set(NavButton::First, browse && pos > 0);
    set(NavButton::Prior, browse && pos > 0);
    set(NavButton::Next, browse && pos + 1 < count && !eof);
    set(NavButton::Last, browse && pos + 1 < count && !eof);
    set(NavButton::Insert, browse && live);
    set(NavButton::Delete, browse && live);
    set(NavButton::Edit, browse && live);
    set(NavButton::Post, editing);
    set(NavButton::Cancel, editing);
    set(NavButton::Refresh, browse);
    // The bar's label gives the focus to the first button shown that can be pressed.
    QToolButton* target = nullptr;
    // The first button shown is only a fallback, replaced once by the first one both shown and
    // enabled: with First and Prior off and Next on, Next is taken. With none shown the proxy is
    // null.
    for (QToolButton* b : buttons_)
        if (!b->isHidden() && (!target || (b->isEnabled() && !target->isEnabled()))) target = b;
    setFocusProxy(target);
}

void DBNavigator::act(NavButton b) {
    switch (b) {
    case NavButton::First:
        set_.first();
        break;
    case NavButton::Prior:
        set_.prior();
        break;
    case NavButton::Next:
        set_.next();
        break;
    case NavButton::Last:
        set_.last();
        break;
    case NavButton::Insert:
        set_.insert();
        break;
    case NavButton::Delete:
        set_.remove();
        break;
    case NavButton::Edit:
        set_.edit();
        break;
    case NavButton::Post:
        set_.post();
        break;
    case NavButton::Cancel:
        set_.cancel();
        break;
    case NavButton::Refresh:
        set_.reopen();
        break;
    }
}

// An exception from act skips the handler, which so hears only of actions that ran to their end.
// The button's enabled state is not checked here, so a direct caller must see to it.
void DBNavigator::press(NavButton b) {
    guard_.run([this, b] {
        act(b);
        if (onClick_) onClick_(b);
    });
}

} // namespace ktb
