#pragma once
// The record navigator bar: ten buttons over the data source, each shown or hidden as the view wants.
#include "core/catalogue/data_set.h"
#include "gui/toolkit/guarded.h"

#include <QStringList>
#include <QWidget>
#include <array>
#include <functional>
#include <set>

class QToolButton;

namespace ktb {

enum class NavButton { First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel, Refresh };
inline constexpr int kNavButtonCount = 10;

class DBNavigator : public QWidget {
    Q_OBJECT
public:
    DBNavigator(DataSet& set, const Guard& guard, QWidget* parent = nullptr);

    void setVisibleButtons(const std::set<NavButton>& buttons);
    std::set<NavButton> visibleButtons() const;
    // One hint per button in order; an empty or missing entry keeps the button's built-in hint.
    void setHints(const QStringList& hints);
    QToolButton* button(NavButton b) const { return buttons_[static_cast<std::size_t>(b)]; }
    // Carries out the button's action, as a click does, then reports the click to the handler.
    void press(NavButton b);
    void setClickHandler(std::function<void(NavButton)> handler) { onClick_ = std::move(handler); }

private:
    void updateEnabled();
    void act(NavButton b);

    DataSet& set_;
    const Guard& guard_;
    std::array<QToolButton*, kNavButtonCount> buttons_{};
    std::function<void(NavButton)> onClick_;
};

QString builtInHint(NavButton b);

} // namespace ktb
